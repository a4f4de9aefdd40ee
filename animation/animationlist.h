// Animation lists: up to 64 animations under fixed slot numbers, so that a unit switches
// between them by number. AnimationList is the playable form ("aml", a small binary file of
// slot records naming playable sequences); AnimationListIntermediate the editable one
// ("aml.xml"), whose slots hold animation sequence resources.
#pragma once

#include "engine/resourcebase.h"
#include "foundation/types.h"
#include "object/typeinfo.h"

class SequencerResource;
class AnimResource;

class AnimationList : public ResourceBase {
 public:
  static const u32 kSlotNum = 64;
  static const u32 kMagic = 0x4C4D4E41;  // "ANML"
  static const u32 kHeaderSize = 12;
  // The longest name a record may hold, its zero byte left out.
  static const u32 kMaxNameLength = 255;

  AnimationList();
  ~AnimationList() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // The binary form: a header ("ANML", 0, the record count), then per occupied slot in slot
  // order its index and its sequence's resource path with a zero byte.
  bool load(Stream& stream) override;
  bool save(Stream& stream) override;
  const char* getExtension() const override;
  const char* getFilter() const override;
  const TypeInfo* getIntermediateType() const override;

  // A resource editor over the slots at the property's current element. The property names
  // no resource class, so it takes none: only emptying a slot goes through.
  void makeUIList(List<UIBase>& list) override;

  // The resource in the slot, or null; no reference is added.
  SequencerResource* getAnimation(unsigned int index) const;
  // Releases every slot and marks the list modified.
  void removeAll();

  static UniqueTypeInfo<AnimationList> mTypeInfo;

 protected:
  void releaseSlots();

  // Each holds one reference on a sequence (an animation sequence in the editable form).
  ResourceBase* mpAnimations[kSlotNum];
};

class AnimationListIntermediate : public AnimationList {
 public:
  AnimationListIntermediate();
  ~AnimationListIntermediate() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // "AnimationList": the 64 slots, each the path of its animation sequence.
  void makePropertyList(PropertyList& list) override;
  // An array editor over the "AnimationList" property: one resource editor per slot.
  void makeUIList(List<UIBase>& list) override;
  // The XML form; a refused text loads nothing and answers false.
  bool load(Stream& stream) override;
  bool save(Stream& stream) override;
  const char* getExtension() const override;
  const char* getFilter() const override;
  const TypeInfo* getNativeType() const override;

  // Holds the animation (one more reference) in place of what the slot held; not null.
  void setAnimation(unsigned int index, AnimResource* animation);

  static UniqueTypeInfo<AnimationListIntermediate> mTypeInfo;
};
