// The editable sequence: every edit keeps the tree and the playable records in the same order,
// and marks the resource only when something changed.
#include <gtest/gtest.h>

#include "tests/sequencer/sequencertesting.h"

namespace {

using Frames = std::vector<u32>;
typedef SequencerResource SR;

class SequenceModel : public SequenceFixture {
 protected:
  // Keys at 10, 20 and 30 on the u16 lane, values 100, 200, 300.
  void threeKeys() {
    // Creates track "T" too if it is absent, so this works on a new sequence as well as after
    // removeAll. On a sequence that holds the lane already, the keys join the ones there.
    addPuppetLanes({"u16"});
    addKey<unsigned short>("u16", 10, 100);
    addKey<unsigned short>("u16", 20, 200);
    addKey<unsigned short>("u16", 30, 300);
  }
  // The u16 values of the records in order.
  Frames recordValues() const {
    Frames values;
    // The record is used without a null check, so the "u16" lane has to exist before this is
    // called. A lane without keys gives an empty list.
    SR::sLaneRecord* record = mpSequence->findNativeLane("T", "u16");
    for (u32 k = 0; k < record->keyCount; ++k) {
      u16 value;
      // Keys lie keyStride bytes apart, and a u16 value starts at byte 2 of its record, behind the
      // packed frame and interpolation type. Copying the bytes avoids reading through a cast
      // pointer.
      std::memcpy(&value, record->keys + k * record->keyStride + 2, 2);
      values.push_back(value);
    }
    return values;
  }
  // Building a sequence sets the marks as well, so tests call this between the setup and the edit
  // they examine. The edit generation has no such reset here: tests read it beforehand and
  // compare.
  void clearMarks() {
    mpSequence->clearModify();
    mpSequence->clearUpdate();
  }
};

TEST_F(SequenceModel, NewAndEmptiedSequencesHaveTheirRanges) {
  EXPECT_EQ(mpSequence->getAttribute(), 9u);
  EXPECT_EQ(mpSequence->getSequenceType(), SR::eSequenceNormal);
  EXPECT_EQ(mpSequence->getStartFrame(), 0u);
  EXPECT_EQ(mpSequence->getEndFrame(), 120u);
  EXPECT_EQ(mpSequence->getFPS(), 60u);
  EXPECT_EQ(mpSequence->getTrackArray(), nullptr);
  EXPECT_EQ(mpSequence->getMarkerArray(), nullptr);
  EXPECT_STREQ(mpSequence->getExtension(), "seq.xml");
  EXPECT_STREQ(mpSequence->getFilter(), "seq.xml|Intermediate Sequence");
  EXPECT_EQ(mpSequence->getNativeType(), SR::getStaticTypeInfo());

  threeKeys();
  mpSequence->addMarker("A", 5);
  // Set to something other than the type of a new sequence, so that the last check can tell a type
  // kept by removeAll from one set back to normal. The frame rate is kept too, but the end frame
  // falls from 120 to 0.
  mpSequence->setSequenceType(SR::eSequenceAnimation);
  mpSequence->removeAll();
  EXPECT_EQ(mpSequence->getTrackList().size(), 0u);
  EXPECT_EQ(mpSequence->getMarkerList().size(), 0u);
  // The lists belong to the tree and the two counts to the records. Both sides have to be emptied
  // together.
  EXPECT_EQ(mpSequence->getTrackNum(), 0u);
  EXPECT_EQ(mpSequence->getMarkerNum(), 0u);
  EXPECT_EQ(mpSequence->getEndFrame(), 0u);
  EXPECT_EQ(mpSequence->getFPS(), 60u);
  EXPECT_EQ(mpSequence->getSequenceType(), SR::eSequenceAnimation);
}

TEST_F(SequenceModel, KeysStaySortedInTreeAndRecords) {
  addPuppetLanes({"u16"});
  // Added last frame first, so the second key has to go in front and the third into the middle.
  // The values are ten times the frames, which shows at once if a record was shifted without its
  // value.
  addKey<unsigned short>("u16", 30, 300);
  addKey<unsigned short>("u16", 10, 100);
  addKey<unsigned short>("u16", 20, 200);
  EXPECT_EQ(treeFrames("u16"), (Frames{10, 20, 30}));
  EXPECT_EQ(recordFrames("u16"), (Frames{10, 20, 30}));
  EXPECT_EQ(recordValues(), (Frames{100, 200, 300}));
  for (LinkIterator<ObjectBase> it = mpSequence->findLane("T", "u16")->key_list.begin();
       it != mpSequence->findLane("T", "u16")->key_list.end(); ++it) {
    EXPECT_EQ(static_cast<SequencerKey*>(*it)->getLaneName(), "u16");
  }
}

TEST_F(SequenceModel, MovingAKeyCarriesItsRecord) {
  struct Case {
    u32 from, to;
    Frames frames;
    Frames values;
  };
  // A move takes the value along. In the first row, key 10 with value 100 passes key 20 and lands
  // before 30, so the values read 200, 100, 300. The last three rows are moves that must be
  // refused or have no effect.
  const Case kCases[] = {
      {10, 25, {20, 25, 30}, {200, 100, 300}},
      {30, 15, {10, 15, 20}, {100, 300, 200}},
      {10, 20, {10, 20, 30}, {100, 200, 300}},  // another key is there: nothing moves
      {20, 20, {10, 20, 30}, {100, 200, 300}},
      {11, 40, {10, 20, 30}, {100, 200, 300}},  // no key at 11
  };
  for (const Case& c : kCases) {
    // Drops the track with its lane, so threeKeys builds the same start for each row and no
    // earlier move carries over.
    mpSequence->removeAll();
    threeKeys();
    clearMarks();
    mpSequence->moveKey("T", "u16", c.from, c.to);
    EXPECT_EQ(treeFrames("u16"), c.frames) << c.from << " to " << c.to;
    EXPECT_EQ(recordFrames("u16"), c.frames) << c.from << " to " << c.to;
    EXPECT_EQ(recordValues(), c.values) << c.from << " to " << c.to;
    // The expected mark follows from the row: if the frames equal the starting 10, 20, 30, nothing
    // moved and the resource must stay unmarked.
    EXPECT_EQ(mpSequence->isModified(), c.frames != (Frames{10, 20, 30}))
        << c.from << " to " << c.to;
  }
}

TEST_F(SequenceModel, EditsThatChangeNothingLeaveTheMarks) {
  threeKeys();
  clearMarks();
  // The generation tells an edit apart from no edit even for a reader that does not look at the
  // two marks, so it must stand still through the whole run of calls below.
  const u32 generation = mpSequence->getEditGeneration();
  addPuppetLanes({"u16"});                                       // the lane exists
  mpSequence->addKey("T", "u16", 20, SR::eInterpolateConstant);  // the frame holds a key
  mpSequence->addKey("T", "nolane", 5, SR::eInterpolateConstant);
  mpSequence->removeKey("T", "u16", 21);
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), AutoString());
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "");
  mpSequence->moveTrackForward("T");  // first already
  mpSequence->moveTrackToLast("T");   // and last
  // 60 is the rate a new sequence starts with, so this stores what is there already.
  mpSequence->setFPS(60);
  mpSequence->setMarkerName("none", "other");
  EXPECT_FALSE(mpSequence->isModified());
  EXPECT_FALSE(mpSequence->isUpdated());
  EXPECT_EQ(mpSequence->getEditGeneration(), generation);
  EXPECT_EQ(treeFrames("u16"), (Frames{10, 20, 30}));
  EXPECT_EQ(mpSequence->getTrackNum(), 1u);
  EXPECT_EQ(mpSequence->getTrackList().size(), 1u);

  // A real change at the end proves that marks and generation do react; without it the checks
  // above would also pass if nothing were ever marked.
  mpSequence->setFPS(30);
  EXPECT_TRUE(mpSequence->isModified());
  EXPECT_TRUE(mpSequence->isUpdated());
  EXPECT_NE(mpSequence->getEditGeneration(), generation);

  // Setters given what is stored, each beside the nearest edit that does change something.
  typedef SequencerResourceIntermediate SRI;
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // get the sequence as their argument.
    void (*edit)(SRI*);
    bool changes;
  };
  // The rows rely on the scene built in the loop below: the values they call "its" are the ones
  // set there, so a change to that setup needs the same change here.
  const Case kCases[] = {
      {"u16 key to its value",
       [](SRI* s) {
         unsigned short v = 200;
         s->setKeyParameter("T", "u16", 20, &v);
       },
       false},
      {"u16 key to another value",
       [](SRI* s) {
         unsigned short v = 201;
         s->setKeyParameter("T", "u16", 20, &v);
       },
       true},
      {"f32 key to its 0",
       [](SRI* s) {
         float v = 0.0f;
         s->setKeyParameter("T", "f32", 5, &v);
       },
       false},
      {"f32 key to -0, other bits",
       [](SRI* s) {
         // 0.0f == -0.0f is true, so comparing the floats would miss this edit. The setter has to
         // compare the stored bits, where the sign differs.
         float v = -0.0f;
         s->setKeyParameter("T", "f32", 5, &v);
       },
       true},
      {"color key to its value",
       [](SRI* s) {
         sColor v{1, 2, 3, 4};
         s->setKeyParameter("T", "color", 5, &v);
       },
       false},
      {"color key to another alpha",
       [](SRI* s) {
         // Only the last of the four components differs, so a comparison that stops short of the
         // full colour would fail here.
         sColor v{1, 2, 3, 5};
         s->setKeyParameter("T", "color", 5, &v);
       },
       true},
      {"key without a value",
       [](SRI* s) {
         // The key of a "Fire" lane has no room for a value. The number passed is ignored and must
         // not count as a change.
         unsigned int v = 1;
         s->setKeyParameter("T", "Fire", 5, &v);
       },
       false},
      {"key to its interpolation",
       [](SRI* s) { s->setKeyInterpolateType("T", "u16", 20, SR::eInterpolateLinear); }, false},
      {"key to another interpolation",
       [](SRI* s) { s->setKeyInterpolateType("T", "u16", 20, SR::eInterpolateHermite); }, true},
      {"key to its frame", [](SRI* s) { s->moveKey("T", "u16", 20, 20); }, false},
      {"key to the next frame", [](SRI* s) { s->moveKey("T", "u16", 20, 21); }, true},
      {"marker to its frame", [](SRI* s) { s->moveMarker("A", 50); }, false},
      {"last marker of a frame to it", [](SRI* s) { s->moveMarker("C", 10); }, false},
      {"first marker of a frame to it, behind the other", [](SRI* s) { s->moveMarker("B", 10); },
       true},
      {"marker to another frame", [](SRI* s) { s->moveMarker("A", 51); }, true},
      {"marker to its type", [](SRI* s) { s->setMarkerType("A", 1); }, false},
      {"marker to another type", [](SRI* s) { s->setMarkerType("A", 2); }, true},
      {"marker to its count", [](SRI* s) { s->setMarkerCount("A", 2); }, false},
      {"marker to another count", [](SRI* s) { s->setMarkerCount("A", 3); }, true},
      {"marker to its reset", [](SRI* s) { s->setMarkerReset("A", true); }, false},
      {"marker to no reset", [](SRI* s) { s->setMarkerReset("A", false); }, true},
      {"marker to its target frame", [](SRI* s) { s->setMarkerTargetFrame("A", 7); }, false},
      {"marker to another target frame", [](SRI* s) { s->setMarkerTargetFrame("A", 8); }, true},
      {"marker to its target name", [](SRI* s) { s->setMarkerTargetName("A", "B"); }, false},
      {"marker to another target name", [](SRI* s) { s->setMarkerTargetName("A", "C"); }, true},
      // D jumps nowhere, so its index went stale when E came in front: the same name
      // refreshes it.
      {"stale index of its target name", [](SRI* s) { s->setMarkerTargetName("D", "C"); }, true},
  };
  for (const Case& c : kCases) {
    mpSequence->removeAll();
    threeKeys();
    addPuppetLanes({"f32", "color", "Fire"});
    addKey<float>("f32", 5, 0.0f);
    addKey<sColor>("color", 5, sColor{1, 2, 3, 4});
    mpSequence->addKey("T", "Fire", 5, SR::eInterpolateTrigger);
    mpSequence->addMarker("B", 10);
    // A move puts a marker behind the others of its target frame. C is last at frame 10 already,
    // so moving it there changes nothing, while B would go behind C and swap the order.
    mpSequence->addMarker("C", 10);  // behind B
    mpSequence->addMarker("A", 50);
    mpSequence->setMarkerType("A", 1);
    mpSequence->setMarkerTargetName("A", "B");
    mpSequence->setMarkerCount("A", 2);
    mpSequence->setMarkerReset("A", true);
    mpSequence->setMarkerTargetFrame("A", 7);
    mpSequence->addMarker("D", 60);
    mpSequence->setMarkerTargetName("D", "C");
    // The order was B, C, A, D, which gives D the target index 1 for C. E at frame 0 pushes C to
    // index 2, but D has type 0 and keeps the 1. Setting the name "C" again writes 2, which is a
    // change although the name is the same.
    mpSequence->addMarker("E", 0);
    // Has to come after the last setup call and before the generation is read, so that only the
    // edit of this row is measured.
    clearMarks();
    const u32 before = mpSequence->getEditGeneration();
    c.edit(mpSequence);
    // The two marks and the generation must agree: an edit sets all three, a repeated value sets
    // none.
    EXPECT_EQ(mpSequence->isModified(), c.changes) << c.what;
    EXPECT_EQ(mpSequence->isUpdated(), c.changes) << c.what;
    EXPECT_EQ(mpSequence->getEditGeneration() != before, c.changes) << c.what;
  }
}

TEST_F(SequenceModel, RangeSettersKeepFramesAndRateInBounds) {
  // Set while the end frame is still 120. The start is limited to 4095, the largest 12-bit number,
  // and is not pulled back to the end.
  mpSequence->setStartFrame(5000);
  mpSequence->setEndFrame(9000);
  EXPECT_EQ(mpSequence->getStartFrame(), 4095u);
  EXPECT_EQ(mpSequence->getEndFrame(), 4095u);
  // The rate is clamped at both ends, to 1 through 240, so a rate of 0 is not stored.
  mpSequence->setFPS(0);
  EXPECT_EQ(mpSequence->getFPS(), 1u);
  mpSequence->setFPS(1000);
  EXPECT_EQ(mpSequence->getFPS(), 240u);
}

TEST_F(SequenceModel, LanesTakeTheRowOfTheirValueType) {
  struct Case {
    const char* control;
    u32 keyType;
    const TypeInfo* keyClass;
    u32 stride, parts;
  };
  // The stride covers the frame header and the value. An s64 value starts at byte 4 and takes 8,
  // which gives 12; a u8 value fits into the first 4. The parts are the values interpolated on
  // their own: 4 for a colour, 2 for a vector, none for a flag. A null class marks a type that can
  // have a lane but no keys.
  const Case kCases[] = {
      {"Fire", 129, SequencerUniqueKey<void>::getStaticTypeInfo(), 4, 0},
      {"Count", 133, SequencerUniqueKey<unsigned int>::getStaticTypeInfo(), 8, 1},
      {"flag", 1, SequencerUniqueKey<bool>::getStaticTypeInfo(), 4, 0},
      {"u8", 6, SequencerUniqueKey<unsigned char>::getStaticTypeInfo(), 4, 1},
      {"s64", 5, SequencerUniqueKey<s64>::getStaticTypeInfo(), 12, 1},
      {"u64", 9, SequencerUniqueKey<u64>::getStaticTypeInfo(), 12, 1},
      {"color", 15, SequencerUniqueKey<sColor>::getStaticTypeInfo(), 8, 4},
      {"colorf", 16, SequencerUniqueKey<sColorF>::getStaticTypeInfo(), 20, 4},
      {"rect", 14, SequencerUniqueKey<sRect>::getStaticTypeInfo(), 20, 4},
      {"texcoord", 17, SequencerUniqueKey<sTexcoord>::getStaticTypeInfo(), 8, 2},
      {"vector", 19, SequencerUniqueKey<sVector>::getStaticTypeInfo(), 12, 2},
      {"text", 20, nullptr, 0, 0},
  };
  for (const Case& c : kCases) {
    addPuppetLanes({c.control});
    SequencerLane* lane = mpSequence->findLane("T", c.control);
    ASSERT_NE(lane, nullptr) << c.control;
    EXPECT_EQ(lane->key_type, c.keyType) << c.control;
    EXPECT_EQ(lane->key_typeid, c.keyClass != nullptr ? c.keyClass->getID() : 0u) << c.control;
    EXPECT_EQ(lane->key_stride, c.stride) << c.control;
    EXPECT_EQ(lane->key_interpolate_num, c.parts) << c.control;
    // Fetched after the lane was added and used again after addKey below. Adding a key may replace
    // the key array but must leave the lane record itself in place.
    SR::sLaneRecord* record = mpSequence->findNativeLane("T", c.control);
    ASSERT_NE(record, nullptr) << c.control;
    EXPECT_EQ(record->keyStride, c.stride) << c.control;
    EXPECT_EQ(record->interpolateNum, c.parts) << c.control;
    // Records carry no lane name, only its hash, and the hash must equal that of the control's
    // name.
    EXPECT_EQ(record->nameHash, AutoString(c.control).hash()) << c.control;
    // For "text" there is no key class, so the call adds neither a record nor a tree key. The
    // other rows get exactly one of each.
    mpSequence->addKey("T", c.control, 3, SR::eInterpolateConstant);
    EXPECT_EQ(record->keyCount, c.keyClass != nullptr ? 1u : 0u) << c.control;
    SequencerKey* key = mpSequence->findKey("T", c.control, 3);
    if (c.keyClass != nullptr) {
      ASSERT_NE(key, nullptr) << c.control;
      EXPECT_EQ(key->getTypeInfo(), c.keyClass) << c.control;
    } else {
      EXPECT_EQ(key, nullptr) << c.control;
    }
  }
}

TEST_F(SequenceModel, RemovingTheLastRecordLeavesNoArray) {
  threeKeys();
  mpSequence->removeKey("T", "u16", 20);
  EXPECT_EQ(recordFrames("u16"), (Frames{10, 30}));
  // The lane itself stays when its keys go. Its record must then hold a count of 0 together with a
  // null pointer, not a pointer to an empty array.
  mpSequence->removeAllKey("T", "u16");
  SR::sLaneRecord* record = mpSequence->findNativeLane("T", "u16");
  EXPECT_EQ(record->keyCount, 0u);
  EXPECT_EQ(record->keys, nullptr);
  // The same rule one level up: taking the last lane leaves the track with null lanes, and taking
  // the last track leaves the sequence with a null track array.
  mpSequence->removeLane("T", "u16");
  EXPECT_EQ(mpSequence->findNativeTrack("T")->lanes, nullptr);
  mpSequence->removeTrack("T");
  EXPECT_EQ(mpSequence->getTrackArray(), nullptr);
  EXPECT_EQ(mpSequence->getTrackNum(), 0u);
}

TEST_F(SequenceModel, TrackAndLaneMovesSwapRecords) {
  // Three different classes, so the type id in a record shows which track it belongs to. With
  // equal types a swap that forgot the records would go unnoticed.
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "A");
  mpSequence->addTrack(SequencerMarker::getStaticTypeInfo(), "B");
  mpSequence->addTrack(SequencerLane::getStaticTypeInfo(), "C");
  // Besides returning the names in tree order, each call compares the type id of the track record
  // at the same index, so every order check below also covers the records.
  auto order = [this]() {
    std::string names;
    for (u32 t = 0; t < mpSequence->getTrackNum(); ++t) {
      SequencerTrack* track = static_cast<SequencerTrack*>(mpSequence->getTrackList()[t]);
      names += track->track_name.c_str();
      EXPECT_EQ(mpSequence->getTrackArray()[t].typeId, track->object_type_id);
    }
    return names;
  };
  mpSequence->moveTrackToLast("A");
  EXPECT_EQ(order(), "BCA");
  // Forward means towards the front: A goes from index 2 to 1. Backward, used further down, goes
  // the other way.
  mpSequence->moveTrackForward("A");
  EXPECT_EQ(order(), "BAC");
  mpSequence->moveTrackToFirst("C");
  EXPECT_EQ(order(), "CBA");
  mpSequence->moveTrackBackward("C");
  EXPECT_EQ(order(), "BCA");
  EXPECT_EQ(mpSequence->getTrackIndex(mpSequence->findTrack("A")), 2u);
  // 0xFFFFFFFF is the answer for a track that is not in the list, so callers must test for it
  // before using the index.
  EXPECT_EQ(mpSequence->getTrackIndex(nullptr), 0xFFFFFFFFu);

  addPuppetLanes({"u8", "u16", "s32"});
  // From u8, u16, s32 this gives s32, u8, u16; the backward move then swaps u8 with u16.
  mpSequence->moveLaneToFirst("T", "s32");
  mpSequence->moveLaneBackward("T", "u8");
  SR::sTrackRecord* track = mpSequence->findNativeTrack("T");
  const char* expected[] = {"s32", "u16", "u8"};
  for (u32 l = 0; l < 3; ++l) {
    EXPECT_EQ(track->lanes[l].nameHash, AutoString(expected[l]).hash()) << l;
    SequencerLane* lane = static_cast<SequencerLane*>(mpSequence->findTrack("T")->lane_list[l]);
    EXPECT_EQ(lane->control_name, expected[l]) << l;
  }
}

TEST_F(SequenceModel, KeyRecordsFollowParameterAndInterpolationEdits) {
  addPuppetLanes({"f32", "flag"});
  addKey<float>("f32", 7, 2.5f, SR::eInterpolateHermite);
  // The interpolation type shares the header of the record with the frame, so writing it must
  // leave frame 7 and the value 2.5 as they were.
  mpSequence->setKeyInterpolateType("T", "f32", 7, SR::eInterpolateTrigger);
  const u8* record = static_cast<const u8*>(mpSequence->findNativeKey("T", "f32", 7));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(SR::getKeyFrame(record), 7u);
  EXPECT_EQ(SR::getKeyInterpolateType(record), 3u);
  float value;
  std::memcpy(&value, record + 4, 4);
  EXPECT_EQ(value, 2.5f);
  // The lookup takes exact frames only. It does not fall back to the key before, as
  // findMarkerBlock does for markers.
  EXPECT_EQ(mpSequence->findNativeKey("T", "f32", 8), nullptr);

  // A flag is stored as 1 only for the byte 1. The byte 2 gives 0, unlike the usual rule that
  // anything but zero is true.
  for (u8 byte : {u8(0), u8(1), u8(2)}) {
    mpSequence->addKey("T", "flag", 1, SR::eInterpolateConstant);
    mpSequence->setKeyParameter("T", "flag", 1, &byte);
    const u8* flag = static_cast<const u8*>(mpSequence->findNativeKey("T", "flag", 1));
    EXPECT_EQ(flag[2], byte == 1 ? 1 : 0) << int(byte);
    // Removed at the end of each round so that the next byte goes into a new key, not over the
    // value of the round before.
    mpSequence->removeKey("T", "flag", 1);
  }
}

// The 64-bit keys are the classes of the runtime's u64 and s64 and keep all 64 bits, in the key
// and in its record.
TEST_F(SequenceModel, SixtyFourBitKeysHoldTheirWholeValue) {
  addPuppetLanes({"u64", "s64"});
  // The top bit is set and both halves differ, so a value cut to 32 bits or with swapped halves
  // cannot pass. The signed value below does the same for a negative number.
  const u64 unsignedValue = 0xFEDCBA9876543210ull;
  const s64 signedValue = -0x7EDCBA9876543210ll;
  addKey<u64>("u64", 4, unsignedValue);
  addKey<s64>("s64", 4, signedValue);
  SequencerKey* unsignedKey = mpSequence->findKey("T", "u64", 4);
  SequencerKey* signedKey = mpSequence->findKey("T", "s64", 4);
  ASSERT_NE(unsignedKey, nullptr);
  ASSERT_NE(signedKey, nullptr);
  // The casts further down are valid only for exactly these key classes, so a mismatch has to end
  // the test here.
  ASSERT_EQ(unsignedKey->getTypeInfo(), SequencerUniqueKey<u64>::getStaticTypeInfo());
  ASSERT_EQ(signedKey->getTypeInfo(), SequencerUniqueKey<s64>::getStaticTypeInfo());
  EXPECT_STREQ(unsignedKey->getTypeInfo()->getName(), "SequencerUniqueKey<u64>");
  EXPECT_STREQ(signedKey->getTypeInfo()->getName(), "SequencerUniqueKey<s64>");
  EXPECT_EQ(static_cast<SequencerUniqueKey<u64>*>(unsignedKey)->value(), unsignedValue);
  EXPECT_EQ(static_cast<SequencerUniqueKey<s64>*>(signedKey)->value(), signedValue);
  u64 stored = 0;
  // The value begins 4 bytes into the record, where a 64-bit number need not be aligned, so it is
  // copied out bytewise.
  std::memcpy(&stored, static_cast<const u8*>(mpSequence->findNativeKey("T", "u64", 4)) + 4, 8);
  EXPECT_EQ(stored, unsignedValue);
  s64 storedSigned = 0;
  std::memcpy(&storedSigned, static_cast<const u8*>(mpSequence->findNativeKey("T", "s64", 4)) + 4,
              8);
  EXPECT_EQ(storedSigned, signedValue);
}

// Markers: order, records and target indices after every edit.
class SequenceMarkers : public SequenceModel {
 protected:
  std::string order() const {
    std::string names;
    for (LinkIterator<ObjectBase> it = mpSequence->getMarkerList().begin();
         it != mpSequence->getMarkerList().end(); ++it) {
      names += static_cast<SequencerMarker*>(*it)->marker_name.c_str();
    }
    return names;
  }
  // The marker has to exist, as the record found is dereferenced directly. The result is a
  // position in the marker array, or 0xFFFF for a jump without a target.
  u32 targetIndex(const char* name) const {
    return SR::getMarkerTargetIndex(*mpSequence->findNativeMarker(name));
  }
};

TEST_F(SequenceMarkers, AddedMarkersAreSortedByFrame) {
  mpSequence->addMarker("A", 50);
  mpSequence->addMarker("B", 10);
  EXPECT_EQ(order(), "BA");
  ASSERT_EQ(mpSequence->getMarkerNum(), 2u);
  const SR::sMarkerRecord* records = mpSequence->getMarkerArray();
  EXPECT_EQ(SR::getMarkerFrame(records[0]), 10u);
  EXPECT_EQ(SR::getMarkerFrame(records[1]), 50u);
  for (u32 m = 0; m < 2; ++m) {
    EXPECT_EQ(SR::getMarkerType(records[m]), 0u);
    EXPECT_EQ(SR::getMarkerCount(records[m]), 0u);
    EXPECT_FALSE(SR::getMarkerReset(records[m]));
    // A new marker has target index 0, not 0xFFFF. The index means something only once the marker
    // has a type that jumps.
    EXPECT_EQ(SR::getMarkerTargetIndex(records[m]), 0u);
  }
  // Gives the last marker at or before the frame: for 30 that is B at 10. Frame 5 lies before the
  // first marker, so there is none.
  EXPECT_EQ(mpSequence->findMarkerBlock(30)->marker_name, "B");
  EXPECT_EQ(mpSequence->findMarkerBlock(5), nullptr);
  EXPECT_EQ(mpSequence->findMarker(50u)->marker_name, "A");
}

TEST_F(SequenceMarkers, JumpTargetsFollowTheirTargetByName) {
  mpSequence->addMarker("A", 50);
  mpSequence->addMarker("B", 10);
  mpSequence->setMarkerType("A", 1);
  // Changing the type to 1 works out the index anew. With no target name yet, it turns from 0 into
  // 0xFFFF.
  EXPECT_EQ(targetIndex("A"), 0xFFFFu);
  mpSequence->setMarkerTargetName("A", "B");
  EXPECT_EQ(targetIndex("A"), 0u);
  // B moves behind A: A's record keeps pointing at B.
  mpSequence->moveMarker("B", 60);
  EXPECT_EQ(order(), "AB");
  EXPECT_EQ(SR::getMarkerFrame(*mpSequence->findNativeMarker("B")), 60u);
  EXPECT_EQ(targetIndex("A"), 1u);
  // A marker added in front shifts B again.
  mpSequence->addMarker("C", 0);
  EXPECT_EQ(order(), "CAB");
  // C, A, B now stand at 0, 1, 2. The name is what A keeps; the index is worked out again from it
  // whenever the order changes.
  EXPECT_EQ(targetIndex("A"), 2u);
  mpSequence->removeMarker("C");
  EXPECT_EQ(targetIndex("A"), 1u);

  // Names are unique because targets are found by them. The rename is refused, and A must not end
  // up with itself as its target.
  mpSequence->setMarkerName("B", "A");  // taken
  EXPECT_EQ(mpSequence->findMarker("A")->target_marker_name, "B");
  // A rename is carried into the markers that point at the old name. No marker changes its place,
  // so the index stays 1.
  mpSequence->setMarkerName("B", "D");
  EXPECT_EQ(mpSequence->findMarker("A")->target_marker_name, "D");
  EXPECT_EQ(targetIndex("A"), 1u);
  // With the target gone, the index must become 0xFFFF; left at 1 it would point past the single
  // record that remains.
  mpSequence->removeMarker("D");
  EXPECT_EQ(targetIndex("A"), 0xFFFFu);
}

TEST_F(SequenceMarkers, FieldSettersWriteTheRecord) {
  mpSequence->addMarker("A", 50);
  mpSequence->setMarkerType("A", 2);
  mpSequence->setMarkerCount("A", 3);
  mpSequence->setMarkerReset("A", true);
  // The target frame keeps its low 12 bits, so 4097 becomes 4097 - 4096 = 1. It wraps round, where
  // the start and end frames of the sequence stop at 4095.
  mpSequence->setMarkerTargetFrame("A", 4097);
  // Refers into the marker array, which removeAllMarker drops, so the reads through it all come
  // before that call.
  const SR::sMarkerRecord& record = *mpSequence->findNativeMarker("A");
  EXPECT_EQ(SR::getMarkerType(record), 2u);
  EXPECT_EQ(SR::getMarkerCount(record), 3u);
  EXPECT_TRUE(SR::getMarkerReset(record));
  EXPECT_EQ(SR::getMarkerTargetFrame(record), 1u);
  EXPECT_EQ(SR::getMarkerFrame(record), 50u);
  mpSequence->removeAllMarker();
  EXPECT_EQ(mpSequence->getMarkerArray(), nullptr);
  EXPECT_EQ(mpSequence->getMarkerNum(), 0u);
}

}  // namespace
