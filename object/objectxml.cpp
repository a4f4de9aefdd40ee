// The XML form of an object: its tag carries "typeinfo", "id" and "stable", and one child tag
// per property. A stable object is written in full wherever it is held; a shared one in full
// only where the writer meets it first, and by its id alone afterwards.
#include <cstdio>

#include "foundation/debug.h"
#include "object/objectbase.h"
#include "object/propertylist.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"

void ObjectBase::serialize(XmlWriter* writer, bool stable, unsigned int) {
  writer->addAttribute("typeinfo", getTypeInfo()->getName());
  unsigned int id = writer->getObjectId(this);
  char text[16];
  std::snprintf(text, sizeof(text), "%u", id);
  writer->addAttribute("id", text);
  if (stable) {
    writer->addAttribute("stable", "true");
    serializeProperties(writer);
    return;
  }
  writer->addAttribute("stable", "false");
  if (writer->findObject(id) == nullptr) {
    // Registered before its properties are written, so a reference back to it from inside
    // them is written by id and the walk ends.
    writer->registerObject(this, id);
    serializeProperties(writer);
  }
}

void ObjectBase::serializeProperties(XmlWriter* writer) {
  PropertyList list;
  makePropertyList(list);
  for (LinkIterator<PropertyBase> it = list.begin(); it != list.end(); ++it) {
    PropertyBase* property = *it;
    writer->openTag(property->getName());
    property->serialize(writer);
    writer->closeTag();
  }
}

void ObjectBase::deserialize(XmlReader* reader) {
  if (!reader->enterObject()) return;
  PropertyList list;
  makePropertyList(list);
  for (LinkIterator<PropertyBase> it = list.begin(); it != list.end(); ++it) {
    PropertyBase* property = *it;
    if (reader->openTag(property->getName())) {
      property->deserialize(reader);
      reader->closeTag();
    } else {
      DEV_TRACE("Property %s not found.\n",
                property->getName() != nullptr ? property->getName() : "");
    }
  }
  reader->leaveObject();
}
