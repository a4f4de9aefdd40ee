// Keys of the editable sequence: one object per key, with its frame, its interpolation type and
// a value of its lane's type. One class per value type (SequencerUniqueKey<T>), registered
// under the names that sequence files store; the family table says for each value type which
// key class a lane takes and how its keys lie in the playable records.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/resourcebase.h"
#include "foundation/autostring.h"
#include "foundation/types.h"
#include "object/objectbase.h"

class ControlBase;

class SequencerKey : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(SequencerKey, "ObjectBase")

 public:
  SequencerKey();
  ~SequencerKey() override;

  // "frame", "interpolate_type", "trigger_only".
  void makePropertyList(PropertyList& list) override;
  // A numeric editor on "frame" (0 to 4095) and a choice of the interpolation type, read-only
  // on a trigger-only key.
  void makeUIList(List<UIBase>& list) override;

  // The value, in this order after the operations of ObjectBase.
  virtual void setParameter(const void* value) = 0;
  // Null for a key without a value.
  virtual void* getParameter() = 0;
  virtual void copyParameter(void* destination) const = 0;
  virtual unsigned int getParameterSize() const = 0;

  u16 getFrame() const { return mFrame; }
  void setFrame(u16 frame) { mFrame = frame; }
  u8 getInterpolateType() const { return mInterpolateType; }
  void setInterpolateType(u8 type) { mInterpolateType = type; }
  bool isTriggerOnly() const { return mTriggerOnly != 0; }
  void setTriggerOnly(bool triggerOnly) { mTriggerOnly = triggerOnly ? 1 : 0; }
  AutoString const& getLaneName() const { return mLaneName; }
  void setLaneName(AutoString const& name) { mLaneName = name; }

  // From the resource allocator, like the records the key is copied into.
  static void* operator new(std::size_t size) {
    return ResourceBase::allocate(static_cast<unsigned int>(size));
  }
  static void operator delete(void* pointer) { ResourceBase::deallocate(pointer); }

 protected:
  u16 mFrame;
  u8 mInterpolateType;
  u8 mTriggerOnly;
  AutoString mLaneName;
};

// One row of the key family: what a lane of a value type gets. A property lane and a trigger
// lane of one value type share the row.
struct sSequencerKeyRow {
  unsigned int propertyType;  // 0 for none
  unsigned int triggerType;   // 0 for none
  unsigned int keyStride;
  unsigned int interpolateNum;
  unsigned int valueOffset;  // where the value lies in a key record
  unsigned int valueSize;
  const TypeInfo* (*keyType)();
};

// The row of a property type code (1 to 19, 23) or trigger argument code (129 to 141); null for
// the codes without keys (20 to 22 and unknown ones).
const sSequencerKeyRow* findSequencerKeyRow(unsigned int keyType);

// The type code a lane bound to the control reads its keys with: the property's type or the
// trigger's argument; 0 for a control of neither kind or a property control without a property.
unsigned int sequencerKeyType(const ControlBase* control);

template <typename T>
class SequencerUniqueKey : public SequencerKey {
 public:
  SequencerUniqueKey() : mParameter() {}

  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }
  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  // The key's three properties, then "parameter".
  void makePropertyList(PropertyList& list) override;
  // The key's two editors, then the factory's editor of the value, named after the lane.
  void makeUIList(List<UIBase>& list) override;

  void setParameter(const void* value) override { std::memcpy(&mParameter, value, sizeof(T)); }
  void* getParameter() override { return &mParameter; }
  void copyParameter(void* destination) const override {
    std::memcpy(destination, &mParameter, sizeof(T));
  }
  unsigned int getParameterSize() const override { return sizeof(T); }

  T& value() { return mParameter; }

  static UniqueTypeInfo<SequencerUniqueKey<T>> mTypeInfo;

 private:
  T mParameter;
};

// The trigger without argument: no value.
template <>
class SequencerUniqueKey<void> : public SequencerKey {
 public:
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }
  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }

  void setParameter(const void*) override {}
  void* getParameter() override { return nullptr; }
  void copyParameter(void*) const override {}
  unsigned int getParameterSize() const override { return 0; }

  static UniqueTypeInfo<SequencerUniqueKey<void>> mTypeInfo;
};

// A resource to hand to a resource property. Its interpolation is always TRIGGER; the
// resource travels through setResource and getResource, not through the parameter calls.
template <>
class SequencerUniqueKey<ResourceBase> : public SequencerKey {
 public:
  SequencerUniqueKey();
  ~SequencerUniqueKey() override;

  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }
  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  // The key's three properties, then "resource" and "resource_typeid".
  void makePropertyList(PropertyList& list) override;
  // The key's two editors, then a resource editor on "resource".
  void makeUIList(List<UIBase>& list) override;

  void setParameter(const void*) override {}
  void* getParameter() override { return nullptr; }
  void copyParameter(void*) const override {}
  unsigned int getParameterSize() const override { return 0; }

  // Takes a reference on the new resource before it releases the old one, so setting the
  // resource the key holds keeps it alive.
  void setResource(ResourceBase* resource);
  ResourceBase* getResource() const { return mpResource; }
  void setResourceTypeID(u32 id) { mResourceTypeID = id; }
  u32 getResourceTypeID() const { return mResourceTypeID; }

  static UniqueTypeInfo<SequencerUniqueKey<ResourceBase>> mTypeInfo;

 private:
  ResourceBase* mpResource;
  u32 mResourceTypeID;
};

// The value types of the family, with the names the registry and files use. The 64-bit keys are
// those of the runtime's u64 and s64 (unsigned long and long here).
#define QUORVEL_SEQUENCER_KEY_TYPES(X)          \
  X(bool, "SequencerUniqueKey<bool>")           \
  X(unsigned char, "SequencerUniqueKey<u8>")    \
  X(unsigned short, "SequencerUniqueKey<u16>")  \
  X(unsigned int, "SequencerUniqueKey<u32>")    \
  X(u64, "SequencerUniqueKey<u64>")             \
  X(signed char, "SequencerUniqueKey<s8>")      \
  X(short, "SequencerUniqueKey<s16>")           \
  X(int, "SequencerUniqueKey<s32>")             \
  X(s64, "SequencerUniqueKey<s64>")             \
  X(float, "SequencerUniqueKey<f32>")           \
  X(double, "SequencerUniqueKey<f64>")          \
  X(sFixed, "SequencerUniqueKey<sFixed>")       \
  X(sPoint, "SequencerUniqueKey<sPoint>")       \
  X(sSize, "SequencerUniqueKey<sSize>")         \
  X(sRect, "SequencerUniqueKey<sRect>")         \
  X(sColor, "SequencerUniqueKey<sColor>")       \
  X(sColorF, "SequencerUniqueKey<sColorF>")     \
  X(sTexcoord, "SequencerUniqueKey<sTexcoord>") \
  X(sVector, "SequencerUniqueKey<sVector>")

// The property type codes of the family with their value types, bool (1) aside.
#define QUORVEL_SEQUENCER_PROPERTY_TYPES(X) \
  X(2, signed char)                         \
  X(3, short)                               \
  X(4, int)                                 \
  X(5, long long)                           \
  X(6, unsigned char)                       \
  X(7, unsigned short)                      \
  X(8, unsigned int)                        \
  X(9, unsigned long long)                  \
  X(10, float)                              \
  X(11, double)                             \
  X(12, sSize)                              \
  X(13, sPoint)                             \
  X(14, sRect)                              \
  X(15, sColor)                             \
  X(16, sColorF)                            \
  X(17, sTexcoord)                          \
  X(18, sFixed)                             \
  X(19, sVector)

// Each key class's record is defined once, in the key source file, under its stored name.
#define QUORVEL_SEQUENCER_KEY_RECORD_(T, Name) \
  template <>                                  \
  UniqueTypeInfo<SequencerUniqueKey<T>> SequencerUniqueKey<T>::mTypeInfo;
QUORVEL_SEQUENCER_KEY_TYPES(QUORVEL_SEQUENCER_KEY_RECORD_)
#undef QUORVEL_SEQUENCER_KEY_RECORD_
#define QUORVEL_SEQUENCER_KEY_EXTERN_(T, Name) extern template class SequencerUniqueKey<T>;
QUORVEL_SEQUENCER_KEY_TYPES(QUORVEL_SEQUENCER_KEY_EXTERN_)
#undef QUORVEL_SEQUENCER_KEY_EXTERN_
