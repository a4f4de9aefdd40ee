// Placeholder until the XML form lands.
#include "object/property.h"

void PropertyBase::writeCommonAttributes(XmlWriter*) {}

void PropertyBase::serialize(XmlWriter*) {}

void PropertyBase::deserialize(XmlReader*) {}

template <typename T>
void PropertyBase::writeUniqueAttributesTemplate(XmlWriter*) {}

template <typename T>
void PropertyBase::readUniqueAttributesTemplate(XmlReader*) {}

#define INSTANTIATE_XML_TEMPLATES(T)                                       \
  template void PropertyBase::writeUniqueAttributesTemplate<T>(XmlWriter*); \
  template void PropertyBase::readUniqueAttributesTemplate<T>(XmlReader*);
QUORVEL_PROPERTY_VALUE_TYPES(INSTANTIATE_XML_TEMPLATES)
