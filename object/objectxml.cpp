// Placeholder until the XML form lands.
#include "object/objectbase.h"

void ObjectBase::serialize(XmlWriter*, bool, unsigned int) {}

void ObjectBase::deserialize(XmlReader*) {}

void ObjectBase::serializeProperties(XmlWriter*) {}
