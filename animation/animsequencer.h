// Animations: sequences of type 1 whose tracks animate cells, collisions, particle generators
// and nested animations. AnimResource is the editable form ("asq.xml"), an editable sequence
// that also names the texture its cells read; AnimSequencer plays one, loads its texture,
// records the kind of each track and counts the primitives, and carries the animation's
// placement and tint for the animation unit that draws it.
#pragma once

#include "foundation/types.h"
#include "object/typeinfo.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"

class TextureResource;

class AnimSequencer : public Sequencer {
 public:
  enum eTrackType {
    eTrackOther = 0,
    eTrackCell = 1,
    eTrackCollision = 2,
    eTrackGenerator = 3,
    eTrackSequencer = 4,
  };
  // The counts are 8-bit. Direct tracks stay within 255 of each kind; a nested animation is
  // taken only while the totals with it stay within the four totals.
  static const u32 kMaxDirectCount = 255;
  static const u32 kMaxTotalSequencer = 127;
  static const u32 kMaxTotalCell = 255;
  static const u32 kMaxTotalCollision = 255;
  static const u32 kMaxTotalGenerator = 127;

  explicit AnimSequencer(AllocatorBase* allocator);
  ~AnimSequencer() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // "Resource", "Position", "Orientation", "Color".
  void makePropertyList(PropertyList& list) override;
  // "Resource" (an AnimResource), "Seek", "Play", "Stop", "Position", "Orientation", "Color".
  void makeControlList(List<ControlBase>& list) override;
  // A generator track advances its particles by the delta; other tracks as for any player.
  void applyObjectDependedTask(sTrackData* track, sFixed delta) override;

  // Only a sequence of type 1 binds; anything else, or null, leaves the binding as it is. The
  // caller keeps its own reference.
  void setResource(SequencerResource* resource);
  SequencerResource* getResource() const { return Sequencer::getResource(); }
  // The kinds and counts anew from the tracks as they stand, nested players included. The
  // binding computes them; an owner calls it again after a rebuild of the tracks.
  void recount();

  TextureResource* getTexture() const { return mpTexture; }
  sPointTemplate<int> const& getPosition() const { return mPosition; }
  void setPosition(sPointTemplate<int> const& position) { mPosition = position; }
  sFixed getOrientation() const { return mOrientation; }
  void setOrientation(sFixed orientation) { mOrientation = orientation; }
  sColor getColor() const { return mColor; }
  void setColor(sColor color) { mColor = color; }

  unsigned int getAnimSequencerNum() const { return mSequencerNum; }
  unsigned int getAnimCellNum() const { return mCellNum; }
  unsigned int getAnimCollisionNum() const { return mCollisionNum; }
  unsigned int getAnimGeneratorNum() const { return mGeneratorNum; }
  // 0 for an index past the kinds recorded.
  unsigned int getTrackType(unsigned int index) const;
  // The build count of the tracks that the kinds were taken from.
  u32 getCountedBuild() const { return mCountedBuild; }

  static UniqueTypeInfo<AnimSequencer> mTypeInfo;

 private:
  AnimSequencer(const AnimSequencer&) = delete;
  AnimSequencer& operator=(const AnimSequencer&) = delete;

  void freeKinds();

  sPointTemplate<int> mPosition;
  sColor mColor;
  sFixed mOrientation;
  TextureResource* mpTexture;
  u8* mpTrackKinds;
  u32 mKindNum;
  u32 mCountedBuild;
  u8 mSequencerNum;
  u8 mCellNum;
  u8 mCollisionNum;
  u8 mGeneratorNum;
};

template <>
inline ObjectBase* makeTypeInstance<AnimSequencer>() {
  return new AnimSequencer(nullptr);
}

class AnimResource : public SequencerResourceIntermediate {
 public:
  AnimResource();
  ~AnimResource() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // The editable sequence's properties, then "texture".
  void makePropertyList(PropertyList& list) override;
  // As an editable sequence, starting without a texture; the texture read from the file leaves
  // it unmodified.
  bool load(Stream& stream) override;
  const char* getExtension() const override;
  const char* getFilter() const override;

  TextureResource* getTexture() const { return mpTexture; }
  // Holds the texture (the caller keeps its own reference) and names it in the sequence's
  // type-dependent data: its resource path and a NUL, or nothing for null.
  void setTexture(TextureResource* texture);

  static UniqueTypeInfo<AnimResource> mTypeInfo;

 private:
  TextureResource* mpTexture;
};
