#include "engine/resourceproperty.h"

#include "engine/resourcesystem.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"

namespace {

// The path as files store it: without its first folder part (so it names the same resource
// whichever tree it was loaded from) and without ".extension" at its last occurrence.
AutoString storedPath(ResourceBase const* resource) {
  AutoString path = resource->getPath();
  unsigned int slash = path.findFirst('/');
  if (slash != AutoString::NotFound) path = path.substr(slash + 1, AutoString::NotFound);
  if (const char* extension = resource->getExtension()) {
    unsigned int dot = path.findLast(AutoString(".") + extension);
    if (dot != AutoString::NotFound) path = path.substr(0, dot);
  }
  return path;
}

}  // namespace

ResourcePropertyIntermediate::ResourcePropertyIntermediate(const char* name, const TypeInfo* type,
                                                           unsigned int count)
    : PropertyBase(ePropertyResource, name, count), mpType(type) {
  if (type == nullptr || !type->isDerivedFrom(ResourceBase::getStaticTypeInfo()))
    dev_assert("Invalid TypeInfo.", __FILE__, __LINE__);
}

const char* ResourcePropertyIntermediate::getTypeName() const {
  return getTypeNameTemplate<ResourceBase*>();
}

const char* ResourcePropertyIntermediate::getString(char*, unsigned int index) const {
  ResourceBase* resource = get(index);
  if (resource == nullptr) return "null";
  // The text is the resource's own path buffer, valid while the resource lives.
  const char* path = resource->getPath().c_str();
  return path != nullptr ? path : "";
}

bool ResourcePropertyIntermediate::accepts(const ResourceBase* value) const {
  return value == nullptr || value->getTypeInfo()->isDerivedFrom(mpType);
}

void ResourcePropertyIntermediate::writeUniqueAttributes(XmlWriter* writer) {
  ResourceBase* resource = get(~0u);
  if (resource == nullptr) return;
  writer->addAttribute("typeinfo", resource->getTypeInfo()->getName());
  AutoString path = storedPath(resource);
  if (path) writer->addAttribute("path", path.c_str());
}

void ResourcePropertyIntermediate::readUniqueAttributes(XmlReader* reader) {
  char const* path = reader->getAttributeText("path");
  if (path == nullptr) return;
  char const* typeName = reader->getAttributeText("typeinfo");
  const TypeInfo* type = typeName != nullptr ? TypeInfo::find(typeName) : nullptr;
  if (type == nullptr) {
    DEV_TRACE("%s typeinfo not found.\n", getTraceName());
    return;
  }
  // The file's class must be one this property takes; the slot would keep it otherwise.
  if (!type->isDerivedFrom(mpType)) {
    DEV_TRACE("%s typeinfo missmatch.\n", getTraceName());
    return;
  }
  ResourceSystem* system = ResourceSystem::getInstance();
  ResourceBase* resource = system != nullptr ? system->createResource(path, type) : nullptr;
  if (resource == nullptr) {
    DEV_TRACE("Resource path=\"%s\" not found.\n", path);
    return;
  }
  // The property takes its own reference; the one createResource gave goes back.
  set(resource, ~0u);
  resource->release();
}

ResourceProperty::ResourceProperty(const char* name, const TypeInfo* type, ResourceBase** slot,
                                   unsigned int count)
    : ResourcePropertyIntermediate(name, type, count), mpSlot(slot) {}

ResourceBase* ResourceProperty::get(unsigned int index) const {
  return mpSlot[index == ~0u ? getIndex() : index];
}

void ResourceProperty::set(ResourceBase* value, unsigned int index) {
  ResourceBase*& slot = mpSlot[index == ~0u ? getIndex() : index];
  // Checked before anything is released, so setting the held resource never frees it.
  if (slot == value) return;
  if (!accepts(value)) return;
  if (slot != nullptr) {
    ResourceBase* previous = slot;
    slot = nullptr;
    previous->release();
  }
  slot = value;
  if (value != nullptr) value->addRef();
}

void IndirectResourceProperty::set(ResourceBase* value, unsigned int index) {
  if (mpAccessor->get(index) == value) return;
  if (!accepts(value)) return;
  mpAccessor->set(value, index);
}
