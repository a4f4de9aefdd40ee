// The sequence player. Bound to a playable sequence, it makes one object per track, binds each
// lane to a control of that object by type and name hash, and on every step moves its play
// head, writes interpolated values into the bound properties, fires the bound triggers and acts
// on the markers it passes (counting passes, jumping). It is reflective itself, so a sequence
// can drive another player as one of its track objects.
#pragma once

#include <cstddef>

#include "foundation/allocator.h"
#include "foundation/list.h"
#include "foundation/types.h"
#include "object/objectbase.h"
#include "object/typeinfo.h"
#include "sequencer/sequencerresource.h"

class ControlBase;
class PropertyBase;
class Sequencer;
template <>
inline ObjectBase* makeTypeInstance<Sequencer>();

class Sequencer : public ObjectBase {
  QUORVEL_TYPEINFO(Sequencer, "ObjectBase")

 public:
  struct sLaneData {
    ControlBase* control;  // the player's own copy; null = idle
    u8* keys;              // in the resource's key block, read in place
    u32 keyCount;
    u8 keyStride;
    // The control's type and, for a property, its property: a step reads them here, in the
    // lane's own cache line, rather than from the control.
    u8 controlType;
    // The key frames never decrease, so a search from the first key may bisect.
    bool ordered;
    u8* currentKey;  // null = to be found at the next application
    // Bits 0-15 next key frame (kNoFrame for none), 16-19 segment type, 20 done.
    u32 state;
    f32 inverseSpan;
    f32* parameters;  // six floats per interpolated part; null without parts
    // The resource key whose request gave nothing or was refused: not asked again until the
    // lane is in another key.
    u8* refusedKey;
    PropertyBase* property;
  };
  struct sTrackData {
    ObjectBase* object;
    sLaneData* lanes;
    u32 laneCount;
    // The object is a player, which steps with this one.
    bool nested;
  };

  static constexpr u32 kStateNextFrameMask = 0xFFFFu;
  static constexpr u32 kStateTypeShift = 16;
  static constexpr u32 kStateDone = 1u << 20;
  // Players bound inside players (a sequence driving a player) nest at most this deep.
  static constexpr u32 kMaxNesting = 16;
  // Markers one update passes at most, the nested players' passes counted in: a walk that
  // jumps without end (markers out of order, made in memory) stops there.
  static constexpr u32 kMaxMarkerPasses = 1024;

  explicit Sequencer(AllocatorBase* allocator);
  ~Sequencer() override;

  // "Resource".
  void makePropertyList(PropertyList& list) override;
  // "Resource" (a SequencerResource), "Seek", "Play", "Stop".
  void makeControlList(List<ControlBase>& list) override;
  // Called per track after its lanes, with the sub-step's delta: a nested player steps.
  virtual void applyObjectDependedTask(sTrackData* track, sFixed delta);

  // The caller keeps its own reference; the player takes one. Binding applies the start frame.
  void setResource(SequencerResource* resource);
  SequencerResource* getResource() const { return mpResource; }
  void play();
  void stop() { mPlaying = false; }
  bool isPlaying() const { return mPlaying; }
  sFixed getCurrentFrame() const { return mCurrentFrame; }
  // Moves the play head (clamped into the range) and applies it.
  void seek(unsigned int frame);
  void seekWithoutApplySequence(unsigned int frame);
  // Elapsed time in nominal frames of the application.
  void update(float elapsed);
  void update(sFixed delta);
  void resetMarkerCount();
  void clearCurrentMarker();
  void clearCurrentKey();

  u32 getTrackNum() const { return mTrackNum; }
  sTrackData* getTrackArray() const { return mpTrackArray; }
  // How many times the player built its tracks: owners see that it rebuilt.
  u32 getBuildCount() const { return mBuildCount; }
  const SequencerResource::sMarkerRecord* getCurrentMarker() const { return mpCurrentMarker; }
  const u8* getPassCounters() const { return mpPassCounters; }

  void* allocate(unsigned int size);
  void deallocate(void* pointer);

  // The per-lane work.
  void applyPropertyControl(sLaneData* lane);
  void applyTriggerControl(sLaneData* lane);
  bool checkKeyUpdate(sLaneData const* lane) const;
  u8* getCurrentKey(sLaneData const* lane) const;
  void updateLaneInterpolateData(sLaneData* lane);
  void applyTrigger(ControlBase* control, const u8* key);

 protected:
  void updateCurrentMarker();
  // The play head on the frame clamped into the range, previous frame with it; markers and
  // keys are looked up again from there.
  void moveTo(u32 frame);
  sFixed applyMarker(sFixed target);
  void applySequence(sFixed delta);
  void applyTrackSequence(sFixed delta);
  void build();
  void deleteAllTrack();
  // Rebuilds when the resource changed since the tracks were built.
  void refreshIfEdited();
  int currentFrameIndex() const { return static_cast<int>(mCurrentFrame); }

  AllocatorBase* mpAllocator;
  sTrackData* mpTrackArray;
  u8* mpPassCounters;
  u32 mTrackNum;
  u32 mMarkerNum;
  sFixed mCurrentFrame;
  sFixed mPreviousFrame;
  const SequencerResource::sMarkerRecord* mpCurrentMarker;
  sFixed mNextMarkerFrame;
  bool mPlaying;
  SequencerResource* mpResource;
  u32 mBuiltGeneration;
  u32 mBuildCount;
};

template <>
inline ObjectBase* makeTypeInstance<Sequencer>() {
  return new Sequencer(nullptr);
}
