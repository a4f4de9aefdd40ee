// Root of every reflective class: systems, resources, render objects, UI elements, sequence data,
// units and the application. It holds no data; it gives generic code the object's type record,
// its properties, its control descriptors, its inspector widgets and its XML form, and on top of
// them copying of properties and the type-tested downcast cast<T>.
#pragma once

#include <cstddef>

#include "foundation/list.h"
#include "object/typeinfo.h"

class PropertyList;
class ControlBase;
class UIBase;
class XmlWriter;
class XmlReader;

class ObjectBase {
 public:
  ObjectBase() {}
  virtual ~ObjectBase();

  // The virtual operations, in this order; derived classes put their own after them.
  virtual const TypeInfo* getTypeInfo() const;
  virtual void makePropertyList(PropertyList& list);
  virtual void makeControlList(List<ControlBase>& list);
  // One inspector widget per control descriptor; the caller owns what is appended.
  virtual void makeUIList(List<UIBase>& list);
  // The writer's current tag is the object's tag, opened by the caller. The element index is the
  // object's position in an object list, ignored here.
  virtual void serialize(XmlWriter* writer, bool stable, unsigned int index);
  virtual void deserialize(XmlReader* reader);

  // One tag per property of makePropertyList, in list order.
  void serializeProperties(XmlWriter* writer);
  // Copies into this object the values of the source's properties that match one of this
  // object's by name hash and type code.
  void copyProperties(ObjectBase* source);

  // This object as T when its class is T or derived from T, else null.
  template <class T>
  T* cast() {
    return getTypeInfo()->isDerivedFrom(T::getStaticTypeInfo()) ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* cast() const {
    return getTypeInfo()->isDerivedFrom(T::getStaticTypeInfo()) ? static_cast<const T*>(this)
                                                                : nullptr;
  }

  // From the "Global" allocator. Families with an allocator of their own replace these.
  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void operator delete(void* pointer);
  static void operator delete[](void* pointer);

  static TypeInfo mUniqueTypeInfo;
};
