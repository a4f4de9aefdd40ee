#include "object/objectbase.h"

#include <cstddef>

#include "foundation/allocator.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"

TypeInfo ObjectBase::mUniqueTypeInfo("ObjectBase", nullptr, TypeInfo::eAttributeNone);

namespace {

// Objects may hold SSE values and long doubles.
constexpr unsigned int kObjectAlignment = alignof(std::max_align_t);

// The typed copy of one value, on the current element of both properties.
template <typename T>
void copyValue(PropertyBase* source, PropertyBase* destination) {
  destination->setByType<T>(source->getByType<T>(~0u), ~0u);
}

}  // namespace

ObjectBase::~ObjectBase() {}

const TypeInfo* ObjectBase::getTypeInfo() const { return &mUniqueTypeInfo; }

void ObjectBase::makePropertyList(PropertyList&) {}

void ObjectBase::makeControlList(List<ControlBase>&) {}

void ObjectBase::makeUIList(List<UIBase>& list) {
  List<ControlBase> controls;
  makeControlList(controls);
  // Every descriptor made for the call is deleted before it returns, with or without a widget.
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
    if (UIBase* widget = Utils::makeUIFromControl(*it)) list.addLast(widget);
    delete *it;
  }
}

void ObjectBase::copyProperties(ObjectBase* source) {
  PropertyList destinationList;
  makePropertyList(destinationList);
  if (destinationList.empty()) return;
  PropertyList sourceList;
  source->makePropertyList(sourceList);
  if (sourceList.empty()) return;

  for (LinkIterator<PropertyBase> it = sourceList.begin(); it != sourceList.end(); ++it) {
    PropertyBase* from = *it;
    PropertyBase* to = destinationList.find(from->getNameHash(), from->getType());
    if (!to) continue;
    // Matching includes the type code, so the typed access cannot mismatch. Every value type
    // is copied; a "const string" cannot be written and is left as it is.
    switch (from->getType()) {
      case ePropertyBool:
        copyValue<bool>(from, to);
        break;
      case ePropertyS8:
        copyValue<signed char>(from, to);
        break;
      case ePropertyS16:
        copyValue<short>(from, to);
        break;
      case ePropertyS32:
        copyValue<int>(from, to);
        break;
      case ePropertyS64:
        copyValue<long long>(from, to);
        break;
      case ePropertyU8:
        copyValue<unsigned char>(from, to);
        break;
      case ePropertyU16:
        copyValue<unsigned short>(from, to);
        break;
      case ePropertyU32:
        copyValue<unsigned int>(from, to);
        break;
      case ePropertyU64:
        copyValue<unsigned long long>(from, to);
        break;
      case ePropertyF32:
        copyValue<float>(from, to);
        break;
      case ePropertyF64:
        copyValue<double>(from, to);
        break;
      case ePropertySize:
        copyValue<sSize>(from, to);
        break;
      case ePropertyPoint:
        copyValue<sPoint>(from, to);
        break;
      case ePropertyRect:
        copyValue<sRect>(from, to);
        break;
      case ePropertyColor:
        copyValue<sColor>(from, to);
        break;
      case ePropertyColorF:
        copyValue<sColorF>(from, to);
        break;
      case ePropertyTexcoord:
        copyValue<sTexcoord>(from, to);
        break;
      case ePropertyFixed:
        copyValue<sFixed>(from, to);
        break;
      case ePropertyVector:
        copyValue<sVector>(from, to);
        break;
      case ePropertyString:
        copyValue<AutoString>(from, to);
        break;
      // An embedded or stable object copies the given object's properties into itself.
      case ePropertyObject:
        copyValue<ObjectBase*>(from, to);
        break;
      // Resources stay as they are: sharing one changes its references.
      default:
        break;
    }
  }
}

// The allocator traces an exhausted heap and gives null, on which no object can be built.
void* ObjectBase::operator new(std::size_t size) {
  void* block =
      AllocatorBase::getGlobalAllocator()->allocate(static_cast<int>(size), kObjectAlignment);
  DEV_CHECK(block, "Not enough memory.");
  return block;
}

void* ObjectBase::operator new[](std::size_t size) { return ObjectBase::operator new(size); }

void ObjectBase::operator delete(void* pointer) {
  AllocatorBase::getGlobalAllocator()->deallocate(pointer);
}

void ObjectBase::operator delete[](void* pointer) { ObjectBase::operator delete(pointer); }
