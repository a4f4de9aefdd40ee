// Object properties (type code 22): how an object names another reflective object that it holds
// or points to. An embedded or stable reference is read in place and copied into; an unstable
// one takes the pointer, and the XML form shares such an object by its id in the document. No
// object property owns what it refers to.
#pragma once

#include <type_traits>

#include "object/objectbase.h"
#include "object/property.h"

// The record of a class, ObjectBase's included (it has no getStaticTypeInfo()).
template <class T>
const TypeInfo* staticTypeInfoOf() {
  if constexpr (std::is_same<T, ObjectBase>::value) {
    return &ObjectBase::mUniqueTypeInfo;
  } else {
    return T::getStaticTypeInfo();
  }
}

class ObjectPropertyIntermediate : public PropertyBase {
 public:
  ObjectPropertyIntermediate(const char* name, unsigned int count);

  // "Object".
  const char* getTypeName() const override;
  // The held object's own tag content, with isStableObject() as its stability.
  void writeUniqueAttributes(XmlWriter* writer) override;
  // Stable: the held object reads the tag in place. Unstable: the object of the tag's id, or a
  // new one of its class, is handed to set.
  void readUniqueAttributes(XmlReader* reader) override;
  // "null", or the held object's type name.
  const char* getString(char* buffer, unsigned int index) const override;

  virtual ObjectBase* get(unsigned int index) const = 0;
  virtual void set(ObjectBase* value, unsigned int index) = 0;
  virtual bool isStableObject() const = 0;
  // The class an object read from a file must be or derive from before it is handed to set.
  virtual const TypeInfo* getAcceptedType() const;

 private:
  void readStable(XmlReader* reader);
  void readShared(XmlReader* reader);
};

// A reference to an object the owner contains (embedded), or held in one of the owner's pointer
// variables (slot). Embedded objects and stable slots are copied into by set; an unstable slot
// takes the pointer. Object properties are plain or of count 1: every index reaches the one
// held object.
class ObjectProperty : public ObjectPropertyIntermediate {
 public:
  // Embedded: stable, the object belongs to the owner for the property's whole life.
  ObjectProperty(const char* name, ObjectBase* object, unsigned int count);
  // Through the owner's variable slot, of a class T derived from ObjectBase.
  template <class T>
  ObjectProperty(const char* name, T** slot, bool stable, unsigned int count)
      : ObjectPropertyIntermediate(name, count),
        mpEmbedded(nullptr),
        mpSlot(slot),
        mpSlotAccess(&SlotAccess<T>::kAccess),
        mStable(stable) {
    static_assert(std::is_base_of<ObjectBase, T>::value, "a slot holds a reflective object");
  }

  ObjectBase* get(unsigned int index) const override;
  // Embedded or stable: the held object copies value's matching properties. Unstable slot: the
  // slot takes value; the previous object is neither deleted nor told.
  void set(ObjectBase* value, unsigned int index) override;
  bool isStableObject() const override { return mStable; }
  const TypeInfo* getAcceptedType() const override;

 private:
  // The typed reads and writes of a slot of class T, so the conversions between T* and
  // ObjectBase* are the compiler's (a base at another offset included).
  struct sSlotAccess {
    ObjectBase* (*get)(void* slot);
    void (*set)(void* slot, ObjectBase* value);
    const TypeInfo* (*type)();
  };
  template <class T>
  struct SlotAccess {
    static ObjectBase* get(void* slot) { return *static_cast<T**>(slot); }
    static void set(void* slot, ObjectBase* value) {
      *static_cast<T**>(slot) = static_cast<T*>(value);
    }
    static const TypeInfo* type() { return staticTypeInfoOf<T>(); }
    static constexpr sSlotAccess kAccess = {&get, &set, &type};
  };

  ObjectBase* mpEmbedded;
  void* mpSlot;
  const sSlotAccess* mpSlotAccess;
  bool mStable;
};

// A reference through the owner's getter and setter; never stable, so whatever is read is
// handed to the setter. The accessor's current index (always 0) is the property's.
class IndirectObjectProperty : public AccessorProperty<ObjectPropertyIntermediate, ObjectBase*> {
 public:
  template <class C>
  IndirectObjectProperty(const char* name, C* owner,
                         typename Accessor<C, ObjectBase*>::Getter getter,
                         typename Accessor<C, ObjectBase*>::Setter setter, unsigned int count)
      : AccessorProperty(new Accessor<C, ObjectBase*>(owner, getter, setter), name, count) {}

  bool isStableObject() const override { return false; }
};

static_assert(sizeof(ObjectProperty) <= PropertyBase::AllocatorBlockSize &&
                  sizeof(IndirectObjectProperty) <= PropertyBase::AllocatorBlockSize,
              "object properties must fit one Property block");
