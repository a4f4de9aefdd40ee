/*
 * Gives the sequence objects their starting values, publishes their fields as named properties and
 * looks up keys and lanes. A track holds lanes and a lane holds keys, each in an object list whose
 * member type is set in the constructor, and the lookups cast list items to that type without a
 * further check. The property lists and the marker's editors work on the addresses of the fields,
 * so the object has to outlive them. The key lookup by block depends on keys standing in frame
 * order.
 */
#include "sequencer/sequencertrack.h"

#include "editors/uitextcontrol.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "sequencer/sequencerkey.h"

SequencerLane::SequencerLane()
    : control_type(0),
      control_name(),
      key_type(0),
      key_stride(0),
      key_typeid(0),
      key_interpolate_num(0) {
  key_list.setContentStability(false);
  // findKey and findKeyBlock cast list items straight to SequencerKey, so the member type set here
  // and those casts have to change together.
  key_list.setMemberType(SequencerKey::getStaticTypeInfo());
}

SequencerLane::~SequencerLane() {}

void SequencerLane::makePropertyList(PropertyList& list) {
  // The property receives the field's address rather than a value, so the lane must stay alive
  // while the list's properties are in use.
  list.add(new ReferenceProperty<unsigned int>("control_type", &control_type, 0));
  list.add(new ReferenceProperty<AutoString>("control_name", &control_name, 0));
  list.add(new ReferenceProperty<unsigned int>("key_type", &key_type, 0));
  list.add(new ReferenceProperty<unsigned int>("key_stride", &key_stride, 0));
  list.add(new ReferenceProperty<unsigned int>("key_typeid", &key_typeid, 0));
  list.add(new ReferenceProperty<unsigned int>("key_interpolate_num", &key_interpolate_num, 0));
  list.add(new ObjectProperty("key_list", &key_list, 0));
}

SequencerKey* SequencerLane::findKey(u32 frame) const {
  // Compares frames one by one up to the first match and does not depend on the order of the keys;
  // an empty list falls through to null.
  for (LinkIterator<ObjectBase> it = key_list.begin(); it != key_list.end(); ++it) {
    SequencerKey* key = static_cast<SequencerKey*>(*it);
    if (key->getFrame() == frame) return key;
  }
  return nullptr;
}

SequencerKey* SequencerLane::findKeyBlock(u32 frame) const {
  SequencerKey* found = nullptr;
  for (LinkIterator<ObjectBase> it = key_list.begin(); it != key_list.end(); ++it) {
    SequencerKey* key = static_cast<SequencerKey*>(*it);
    // Keys stand in frame order, so the first one past the frame ends the search. With keys at 0,
    // 10 and 20, frame 15 stops at 20 and returns the key at 10; with a first key at 10, frame 5
    // returns null.
    if (key->getFrame() > frame) break;
    found = key;
  }
  return found;
}

SequencerTrack::SequencerTrack() : track_name(), object_type_id(31) {
  lane_list.setContentStability(false);
  lane_list.setMemberType(SequencerLane::getStaticTypeInfo());
}

SequencerTrack::~SequencerTrack() {}

void SequencerTrack::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<AutoString>("track_name", &track_name, 0));
  list.add(new ReferenceProperty<unsigned int>("object_type_id", &object_type_id, 0));
  list.add(new ObjectProperty("lane_list", &lane_list, 0));
}

SequencerLane* SequencerTrack::findLane(AutoString const& name) const {
  if (!name) return nullptr;
  for (LinkIterator<ObjectBase> it = lane_list.begin(); it != lane_list.end(); ++it) {
    SequencerLane* lane = static_cast<SequencerLane*>(*it);
    // The first match in list order wins, so a second lane with the same control name cannot be
    // reached through this lookup.
    if (lane != nullptr && lane->control_name == name) return lane;
  }
  return nullptr;
}

SequencerMarker::SequencerMarker()
    : marker_name(),
      target_marker_name(),
      marker_type(0),
      initial_count(0),
      frame(0),
      target_frame(0),
      reset(false) {}

SequencerMarker::~SequencerMarker() {}

void SequencerMarker::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<AutoString>("marker_name", &marker_name, 0));
  list.add(new ReferenceProperty<unsigned short>("frame", &frame, 0));
  list.add(new ReferenceProperty<unsigned char>("marker_type", &marker_type, 0));
  list.add(new ReferenceProperty<unsigned char>("initial_count", &initial_count, 0));
  list.add(new ReferenceProperty<bool>("reset", &reset, 0));
  list.add(new ReferenceProperty<unsigned short>("target_frame", &target_frame, 0));
  list.add(new ReferenceProperty<AutoString>("target_marker_name", &target_marker_name, 0));
}

void SequencerMarker::makeUIList(List<UIBase>& list) {
  // The table is static, so a pointer to it stays valid after this call returns. The count of 3
  // passed with it below has to follow the number of entries.
  static const PropertyControl::sEnumInfo kMarkerTypes[] = {{"TARGET", eMarkerTarget},
                                                            {"JUMP TARGET", eMarkerJumpTarget},
                                                            {"JUMP FRAME", eMarkerJumpFrame}};
  const UIControl::eMode decimal = UIControl::eModeDecimal;
  const unsigned int current = UIControl::kCurrentIndex;
  list.addLast(new UITextControl(new ReferenceProperty<AutoString>("marker_name", &marker_name, 0),
                                 false, decimal, current));
  list.addLast(new UIParameterControl(new ReferenceProperty<unsigned short>("frame", &frame, 0),
                                      0LL, 4095LL, false, decimal, current, 0));
  // The factory's editors of a value table and of a bool are the editable drop-down and the
  // check box on all 32 bits.
  PropertyControl type(new ReferenceProperty<unsigned char>("marker_type", &marker_type, 0),
                       kMarkerTypes, 3);
  // The property control is a local that ends with this function; what stays in the list is the
  // editor made from it. When the factory returns null nothing is added, so the list can be
  // shorter than the number of fields.
  if (UIBase* editor = Utils::makeUIFromControl(&type)) list.addLast(editor);
  // No range is passed here, unlike the two frame editors, which are given 0 to 4095 although
  // their 16-bit fields could hold more.
  list.addLast(new UIParameterControl(new ReferenceProperty<unsigned char>("initial_count",
                                                                           &initial_count, 0),
                                      false, decimal, current, 0));
  PropertyControl restart(new ReferenceProperty<bool>("reset", &reset, 0));
  if (UIBase* editor = Utils::makeUIFromControl(&restart)) list.addLast(editor);
  list.addLast(new UIParameterControl(new ReferenceProperty<unsigned short>("target_frame",
                                                                            &target_frame, 0),
                                      0LL, 4095LL, false, decimal, current, 0));
  list.addLast(new UITextControl(new ReferenceProperty<AutoString>("target_marker_name",
                                                                   &target_marker_name, 0),
                                 false, decimal, current));
}
