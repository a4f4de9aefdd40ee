// The object tree of an editable sequence: tracks (one animated object each), their lanes (one
// bound control each, with its keys) and the markers. The editable resource owns them and
// changes them only through its edit operations, which keep the playable records in step.
#pragma once

#include <cstddef>

#include "engine/resourcebase.h"
#include "foundation/autostring.h"
#include "foundation/types.h"
#include "object/objectbase.h"
#include "object/objectlist.h"

class SequencerKey;

// Tree objects come from the resource allocator, like the records made from them.
#define QUORVEL_SEQUENCER_ALLOCATION_                               \
  static void* operator new(std::size_t size) {                     \
    return ResourceBase::allocate(static_cast<unsigned int>(size)); \
  }                                                                 \
  static void operator delete(void* pointer) { ResourceBase::deallocate(pointer); }

class SequencerLane : public ObjectBase {
  QUORVEL_TYPEINFO(SequencerLane, "ObjectBase")

 public:
  SequencerLane();
  ~SequencerLane() override;

  // "control_type", "control_name", "key_type", "key_stride", "key_typeid",
  // "key_interpolate_num", "key_list".
  void makePropertyList(PropertyList& list) override;

  // The key at that frame, else null.
  SequencerKey* findKey(u32 frame) const;
  // The last key at or before the frame; null when there is none.
  SequencerKey* findKeyBlock(u32 frame) const;

  QUORVEL_SEQUENCER_ALLOCATION_

  u32 control_type;
  AutoString control_name;
  u32 key_type;
  u32 key_stride;
  u32 key_typeid;
  u32 key_interpolate_num;
  // Owns its keys, sorted by frame, one per frame.
  ObjectList key_list;
};

class SequencerTrack : public ObjectBase {
  QUORVEL_TYPEINFO(SequencerTrack, "ObjectBase")

 public:
  SequencerTrack();
  ~SequencerTrack() override;

  // "track_name", "object_type_id", "lane_list".
  void makePropertyList(PropertyList& list) override;

  // The first lane bound to a control of that name; null for a name without text.
  SequencerLane* findLane(AutoString const& name) const;

  QUORVEL_SEQUENCER_ALLOCATION_

  AutoString track_name;
  u32 object_type_id;
  // Owns its lanes.
  ObjectList lane_list;
};

class SequencerMarker : public ObjectBase {
  QUORVEL_TYPEINFO(SequencerMarker, "ObjectBase")

 public:
  enum eMarkerType { eMarkerTarget = 0, eMarkerJumpTarget = 1, eMarkerJumpFrame = 2 };

  SequencerMarker();
  ~SequencerMarker() override;

  // "marker_name", "frame", "marker_type", "initial_count", "reset", "target_frame",
  // "target_marker_name".
  void makePropertyList(PropertyList& list) override;
  // An editor on each of those fields, in the same order, all editable; the frames are kept
  // within 0 to 4095.
  void makeUIList(List<UIBase>& list) override;

  QUORVEL_SEQUENCER_ALLOCATION_

  AutoString marker_name;
  AutoString target_marker_name;
  u8 marker_type;
  u8 initial_count;
  u16 frame;
  u16 target_frame;
  bool reset;
};
