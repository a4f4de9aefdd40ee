#include "object/objectproperty.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"

namespace {

bool isText(char const* text, char const* expected) {
  return text != nullptr && std::strcmp(text, expected) == 0;
}

}  // namespace

ObjectPropertyIntermediate::ObjectPropertyIntermediate(const char* name, unsigned int count)
    : PropertyBase(ePropertyObject, name, count) {}

const char* ObjectPropertyIntermediate::getTypeName() const {
  return getTypeNameTemplate<ObjectBase*>();
}

const char* ObjectPropertyIntermediate::getString(char*, unsigned int index) const {
  ObjectBase* object = get(index);
  return object != nullptr ? object->getTypeInfo()->getName() : "null";
}

const TypeInfo* ObjectPropertyIntermediate::getAcceptedType() const {
  return &ObjectBase::mUniqueTypeInfo;
}

void ObjectPropertyIntermediate::writeUniqueAttributes(XmlWriter* writer) {
  ObjectBase* object = get(~0u);
  if (object != nullptr) object->serialize(writer, isStableObject(), 0);
}

void ObjectPropertyIntermediate::readUniqueAttributes(XmlReader* reader) {
  if (isStableObject()) {
    readStable(reader);
  } else {
    readShared(reader);
  }
}

void ObjectPropertyIntermediate::readStable(XmlReader* reader) {
  if (!isText(reader->getAttributeText("stable"), "true")) {
    DEV_TRACE("%s stability missmatch.\n", getTraceName());
    return;
  }
  // A stable slot that holds nothing has nothing to read into.
  ObjectBase* object = get(~0u);
  if (object == nullptr ||
      !isText(reader->getAttributeText("typeinfo"), object->getTypeInfo()->getName())) {
    DEV_TRACE("%s typeinfo missmatch.\n", getTraceName());
    return;
  }
  object->deserialize(reader);
}

void ObjectPropertyIntermediate::readShared(XmlReader* reader) {
  if (!isText(reader->getAttributeText("stable"), "false")) {
    DEV_TRACE("%s stability missmatch.\n", getTraceName());
    return;
  }
  char const* idText = reader->getAttributeText("id");
  if (idText == nullptr) {
    DEV_TRACE("%s id not found.\n", getTraceName());
    return;
  }
  unsigned int id = static_cast<unsigned int>(std::strtoll(idText, nullptr, 10));
  const TypeInfo* accepted = getAcceptedType();
  if (ObjectBase* shared = reader->findObject(id)) {
    // Read once already; a slot of a narrower class does not take an object of another.
    if (!shared->getTypeInfo()->isDerivedFrom(accepted)) {
      DEV_TRACE("%s typeinfo missmatch.\n", getTraceName());
      return;
    }
    set(shared, ~0u);
    return;
  }
  char const* typeName = reader->getAttributeText("typeinfo");
  const TypeInfo* type = typeName != nullptr ? TypeInfo::find(typeName) : nullptr;
  if (type == nullptr) {
    DEV_TRACE("%s typeinfo not found.\n", getTraceName());
    return;
  }
  if (!type->isDerivedFrom(accepted)) {
    DEV_TRACE("%s typeinfo missmatch.\n", getTraceName());
    return;
  }
  // An abstract class is never asked for an instance; a class that gives none reads as unknown.
  ObjectBase* object =
      (type->getAttribute() & TypeInfo::eAttributeAbstract) ? nullptr : type->newInstance();
  if (object == nullptr) {
    DEV_TRACE("%s typeinfo not found.\n", getTraceName());
    return;
  }
  // Registered before its properties are read, so a reference back to it resolves to it.
  reader->registerObject(object, id);
  set(object, ~0u);
  object->deserialize(reader);
}

ObjectProperty::ObjectProperty(const char* name, ObjectBase* object, unsigned int count)
    : ObjectPropertyIntermediate(name, count),
      mpEmbedded(object),
      mpSlot(nullptr),
      mpSlotAccess(nullptr),
      mStable(true) {}

ObjectBase* ObjectProperty::get(unsigned int) const {
  if (mpEmbedded != nullptr) return mpEmbedded;
  if (mpSlot != nullptr) return mpSlotAccess->get(mpSlot);
  return nullptr;
}

void ObjectProperty::set(ObjectBase* value, unsigned int) {
  if (mpEmbedded != nullptr || (mpSlot != nullptr && mStable)) {
    // Copied into the held object; with nothing to copy from or into, nothing happens.
    ObjectBase* held = get(0);
    if (held != nullptr && value != nullptr && value != held) held->copyProperties(value);
    return;
  }
  if (mpSlot == nullptr) return;
  // The slot is typed: an object of another class would be stored as one it is not.
  if (value != nullptr && !value->getTypeInfo()->isDerivedFrom(mpSlotAccess->type())) return;
  mpSlotAccess->set(mpSlot, value);
}

const TypeInfo* ObjectProperty::getAcceptedType() const {
  if (mpSlot != nullptr) return mpSlotAccess->type();
  return ObjectPropertyIntermediate::getAcceptedType();
}
