// The two sequence files: the native file byte for byte, refusals of damaged ones, the XML
// form, its clean-up of what a file may hold, and the round trips between them.
#include <gtest/gtest.h>

#include <cfloat>

#include "engine/resourceproperty.h"
#include "tests/object/xmltesting.h"
#include "tests/sequencer/sequencertesting.h"

namespace {

// Builds small sequences through the model's editing calls, writes them as native bytes or XML
// text, and compares the result with bytes and text put together by hand. The other direction
// feeds files to the readers, some of them altered at known offsets, and checks the load's answer,
// the traces on stderr and what the sequence holds afterwards. A native file is a 36-byte header,
// then eight-byte marker records, then the tracks with their lanes and keys, so the offsets used
// below follow from that order. Sequences returned by the read helpers carry a reference that the
// test releases.
typedef SequencerResource SR;

// Takes ints so that values above 0x7F need no cast at the call, and keeps zero bytes, which a
// string made from a literal would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}
// Copies the number as it lies in memory, so the expected files have the byte order of the
// machine, low byte first in the hand-written records below.
std::string word(u32 value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string half(u16 value) { return std::string(reinterpret_cast<const char*>(&value), 2); }
std::string header(u32 tracks, u32 markers, u32 data, u32 start = 0, u32 end = 120, u32 fps = 60) {
  // Nine words make 36 bytes. The version is at byte 4, the start frame at 12, the track count at
  // 24, the marker count at 28 and the data size at 32; the damaged files below are patched at
  // these places.
  return word(0x20514553) + word(0) + word(0) + word(start) + word(end) + word(fps) + word(tracks) +
         word(markers) + word(data);
}

class SequenceFiles : public SequenceFixture {
 protected:
  std::string native() { return nativeBytes(mpSequence, path("out.seq")); }
  // The bytes of the first key record of a lane.
  std::string keyRecord(const char* lane) {
    // Looks in track T, the one the puppet lanes go into, and needs a key in the lane: keys is
    // read without a check for an empty lane.
    SR::sLaneRecord* record = mpSequence->findNativeLane("T", lane);
    return std::string(reinterpret_cast<const char*>(record->keys), record->keyStride);
  }
};

TEST_F(SequenceFiles, KeyRecordsPerType) {
  addPuppetLanes({"u16", "s8", "f64", "Fire", "fixed"});
  addKey<unsigned short>("u16", 5, 300);
  // The first two bytes are the frame in twelve bits with the type above them: frame 5 and linear,
  // 1, give 0x1005. The value 300 is 0x012C and fits in the two bytes left.
  EXPECT_EQ(keyRecord("u16"), bytes({0x05, 0x10, 0x2C, 0x01}));
  addKey<signed char>("s8", 4097, -2, SR::eInterpolateHermite);
  // Frame 4097 is 0x1001, one more than twelve bits can hold, so the record keeps 1 and the type's
  // bits stay untouched. The value -2 is the single byte 0xFE, with a zero after it.
  EXPECT_EQ(keyRecord("s8"), bytes({0x01, 0x20, 0xFE, 0x00}));
  addKey<double>("f64", 0x123, 1.5, SR::eInterpolateConstant);
  double value = 1.5;
  // Eight bytes do not fit in the head, so they start at byte 4 and the two bytes before them are
  // zero. The record is twelve bytes long.
  EXPECT_EQ(keyRecord("f64"),
            bytes({0x23, 0x01, 0, 0}) + std::string(reinterpret_cast<const char*>(&value), 8));
  mpSequence->addKey("T", "Fire", 2, SR::eInterpolateLinear);
  EXPECT_EQ(keyRecord("Fire"), bytes({0x02, 0x10, 0, 0}));
  addKey<sFixed>("fixed", 1, sFixed::Half);
  // The fixed number has sixteen bits of fraction, so a half is 0x8000. Being four bytes wide it
  // goes after the head, like a float.
  EXPECT_EQ(keyRecord("fixed"), bytes({0x01, 0x10, 0, 0, 0x00, 0x80, 0, 0}));
}

// A resource class of the tests, for resource keys; it is never loaded.
class Prop : public ResourceBase {
  QUORVEL_TYPEINFO(Prop, "ResourceBase")
};

class PropHolder : public ObjectBase {
  QUORVEL_TYPEINFO(PropHolder, "ObjectBase")

 public:
  void makeControlList(List<ControlBase>& list) override {
    // The property points at this object's mpProp, so the holder has to outlive any use of the
    // control. Whoever asks for the list deletes the control.
    list.addLast(new PropertyControl(new ResourceProperty("Prop", ResourceBase::getStaticTypeInfo(),
                                                          &mpProp, 0),
                                     ResourceBase::getStaticTypeInfo()));
  }
  ResourceBase* mpProp = nullptr;
};

TEST_F(SequenceFiles, ResourceKeysHoldClassPathAndHash) {
  mpSequence->addTrack(PropHolder::getStaticTypeInfo(), "T");
  PropHolder holder;
  List<ControlBase> controls;
  holder.makeControlList(controls);
  mpSequence->addLane("T", *controls.begin());
  // The lane goes on working after this, so it must not depend on the control it was made from.
  delete *controls.begin();
  mpSequence->addKey("T", "Prop", 3, SR::eInterpolateLinear);
  SequencerUniqueKey<ResourceBase>* key =
      static_cast<SequencerUniqueKey<ResourceBase>*>(mpSequence->findKey("T", "Prop", 3));
  EXPECT_EQ(key->getInterpolateType(), SR::eInterpolateLinear);
  EXPECT_TRUE(key->isTriggerOnly());
  // A key without a resource: head, class id, 224 bytes of path and the hash of the path, 236
  // bytes in all. Both the id and the hash are 0xFFFFFFFF here.
  std::string none =
      bytes({0x03, 0x10, 0, 0}) + word(0xFFFFFFFF) + std::string(224, '\0') + word(0xFFFFFFFF);
  EXPECT_EQ(keyRecord("Prop"), none);

  struct Case {
    std::string path;
    bool stored;
  };
  // The path field has 224 bytes with its closing zero, so 223 characters are the longest that fit
  // and 224 are one too many. The long path comes after one that was stored, so its record has to
  // be cleared back to none, not left with the earlier path.
  const Case kCases[] = {{"native/chara/face.tex", true},
                         {"native/" + std::string(223, 'a') + ".tex", true},
                         {"native/" + std::string(224, 'a') + ".tex", false}};
  for (const Case& c : kCases) {
    Prop* prop = new Prop;
    prop->setPath(c.path.c_str());
    key->setResource(prop);
    // The key holds its own reference from setResource, so the test can give up the one from new
    // at once.
    prop->release();
    SR::sLaneRecord* lane = mpSequence->findNativeLane("T", "Prop");
    // The resource was set on the key object, and this call writes it into the lane's record.
    mpSequence->copyKeyParameter(lane->keys, key, 23);
    // Drops the seven characters of "native/" and the four of ".tex": the 21 characters of the
    // first path leave "chara/face".
    const std::string name = c.path.substr(7, c.path.size() - 11);
    std::string expected = none;
    if (c.stored) {
      expected = bytes({0x03, 0x10, 0, 0}) + word(Prop::getStaticTypeInfo()->getID()) + name +
                 std::string(224 - name.size(), '\0') + word(AutoString(name.c_str()).hash());
    }
    EXPECT_EQ(keyRecord("Prop"), expected) << name.size();
  }

  // Every type asked for is kept, in the key and its record; the key stays trigger-only.
  for (SR::eInterpolateType type : {SR::eInterpolateConstant, SR::eInterpolateLinear,
                                    SR::eInterpolateHermite, SR::eInterpolateTrigger}) {
    // The types run from 0 to 3, so the keys land on frames 10 to 13, clear of one another and of
    // the key at 3.
    const u32 frame = 10 + type;
    mpSequence->addKey("T", "Prop", frame, type);
    SequencerKey* added = mpSequence->findKey("T", "Prop", frame);
    ASSERT_NE(added, nullptr) << type;
    EXPECT_EQ(added->getInterpolateType(), type);
    EXPECT_TRUE(added->isTriggerOnly()) << type;
    const u8* record = static_cast<const u8*>(mpSequence->findNativeKey("T", "Prop", frame));
    ASSERT_NE(record, nullptr) << type;
    EXPECT_EQ(SR::getKeyInterpolateType(record), static_cast<u32>(type));
    EXPECT_EQ(SR::getKeyFrame(record), frame);
  }
}

TEST_F(SequenceFiles, EmptySequenceIsItsHeader) {
  mpSequence->setStartFrame(3);
  mpSequence->setEndFrame(90);
  mpSequence->setFPS(30);
  const std::string file = native();
  EXPECT_EQ(file, header(0, 0, 0, 3, 90, 30));
  ASSERT_EQ(file.size(), 36u);
  bool loaded = false;
  // Reading into a new sequence shows that start, end and rate come from the file and not from the
  // object that wrote it.
  SequencerResource* back = readNative(file, &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(back->getStartFrame(), 3u);
  EXPECT_EQ(back->getEndFrame(), 90u);
  EXPECT_EQ(back->getFPS(), 30u);
  EXPECT_EQ(back->getTrackNum(), 0u);
  back->release();
}

TEST_F(SequenceFiles, MarkersAndLanesInTheNativeFile) {
  mpSequence->addMarker("A", 60);
  mpSequence->setMarkerType("A", SR::eMarkerJumpTarget);
  mpSequence->setMarkerCount("A", 3);
  mpSequence->setMarkerReset("A", true);
  mpSequence->addMarker("B", 10);
  mpSequence->addMarker("C", 70);
  mpSequence->setMarkerType("C", SR::eMarkerJumpFrame);
  mpSequence->setMarkerTargetFrame("C", 5);
  // The target is given by name, but the record stores an index into the array sorted by frame.
  // With B at 10, A at 60 and C at 70, the name C becomes index 2.
  mpSequence->setMarkerTargetName("A", "C");
  addPuppetLanes({"f32", "Fire"});
  addKey<float>("f32", 1, 1.0f);
  addKey<float>("f32", 2, 2.0f);
  const std::string file = native();
  std::string expected = header(1, 3, 0);
  expected += half(10) + half(0) + half(0) + bytes({0, 0});
  // Marker A: frame 60 is 0x3C, the target frame is 0, the target index 2. The type byte is
  // jump-to-target, 1, with the reset bit 0x80 on top, and the count is 3.
  expected += bytes({0x3C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x81, 0x03});
  expected += half(70) + half(5) + half(0) + bytes({2, 0});
  expected += word(Puppet::getStaticTypeInfo()->getID()) + word(2);
  float one = 1.0f, two = 2.0f;
  // A lane is its control type, the hash of its name, the key count, the stride and the
  // interpolation number. A float key takes 8 bytes, 4 of head and 4 of value.
  expected += word(0) + word(AutoString("f32").hash()) + half(2) + bytes({8, 1});
  expected += bytes({1, 0x10, 0, 0}) + std::string(reinterpret_cast<char*>(&one), 4);
  expected += bytes({2, 0x10, 0, 0}) + std::string(reinterpret_cast<char*>(&two), 4);
  // Fire is an event, control type 1. A lane without keys still has its description in the file,
  // with a count of 0 and the stride of a bare head.
  expected += word(1) + word(AutoString("Fire").hash()) + half(0) + bytes({4, 0});
  EXPECT_EQ(file, expected);

  bool loaded = false;
  SequencerResource* back = readNative(file, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(back->getMarkerNum(), 3u);
  for (u32 m = 0; m < 3; ++m) {
    // A record is two words, so comparing both covers its fields along with the reset bit.
    EXPECT_EQ(back->getMarkerArray()[m].word0, mpSequence->getMarkerArray()[m].word0) << m;
    EXPECT_EQ(back->getMarkerArray()[m].word1, mpSequence->getMarkerArray()[m].word1) << m;
  }
  EXPECT_EQ(nativeBytes(back, path("again.seq")), file);
  back->release();
}

TEST_F(SequenceFiles, DamagedNativeFilesAreRefusedWhole) {
  addPuppetLanes({"f32"});
  addKey<float>("f32", 1, 1.0f);
  addKey<float>("f32", 2, 2.0f);
  mpSequence->addMarker("A", 3);
  const std::string good = native();
  struct Case {
    const char* what;
    std::string file;
  };
  std::string wrongVersion = good;
  wrongVersion[4] = 1;
  std::string unknownClass = good;
  // With one marker, the track's class id starts at 36 + 8 = 44. Its lane count is at 48 and the
  // lane at 52, which puts the key count at 60 and the stride at 62.
  unknownClass.replace(44, 4, word(0x0BADC1A5));
  std::string hugeKeys = good;
  hugeKeys.replace(60, 2, half(0xFFFF));
  std::string tinyStride = good;
  // A stride of 2 is shorter than the four-byte head that a key record starts with.
  tinyStride[62] = 2;
  std::string manyTracks = good;
  // A track takes at least eight bytes, and 0x40000000 times 8 is 0 in 32 bits, so a size check
  // done that way would let this count pass.
  manyTracks.replace(24, 4, word(0x40000000));
  std::string bigData = good;
  // Added to the 36 bytes of the header in 32 bits, this size wraps round to 20, less than the
  // file really has.
  bigData.replace(32, 4, word(0xFFFFFFF0));
  const Case kCases[] = {
      {"empty", ""},
      {"magic", "SEQX" + good.substr(4)},
      {"version", wrongVersion},
      {"class", unknownClass},
      {"short header", good.substr(0, 20)},
      {"short keys", good.substr(0, good.size() - 3)},
      {"key count", hugeKeys},
      {"stride", tinyStride},
      {"track count", manyTracks},
      {"data size", bigData},
  };
  for (const Case& c : kCases) {
    // Starts as true so that a reader which never sets the answer would fail the check.
    bool loaded = true;
    testing::internal::CaptureStderr();
    SequencerResource* back = readNative(c.file, &loaded);
    const std::string traces = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(back->getTrackNum(), 0u) << c.what;
    EXPECT_EQ(back->getMarkerNum(), 0u) << c.what;
    EXPECT_EQ(back->getTrackArray(), nullptr) << c.what;
    // An end frame of 0 and a rate of 60 are those of a new sequence, so nothing of the header is
    // taken over even when the damage lies behind it.
    EXPECT_EQ(back->getEndFrame(), 0u) << c.what;
    EXPECT_EQ(back->getFPS(), 60u) << c.what;
    EXPECT_EQ(traces, std::string(c.what) == "class" ? "Object not found.\n" : "") << c.what;
    back->release();
  }
}

// A marker record: frame, target frame, target index, type (with the reset bit), count.
std::string markerRecord(u16 frame, u16 targetFrame, u16 targetIndex, int type, int count) {
  // The caller puts the reset bit into type itself; type and count are each cut to one byte.
  return half(frame) + half(targetFrame) + half(targetIndex) + bytes({type, count});
}

// 60 bytes: markers at 0 and 3, then one back at 0 that jumps to frame 0 for ever. Walked in
// the order stored, passing 3 reaches it and every jump reaches 3 again.
std::string markersOutOfOrder() {
  // The stored frames are 0, 3, 0, so the last record is the one that breaks the order.
  return header(0, 3, 0, 0, 60) + markerRecord(0, 0, 0, 0, 0) + markerRecord(3, 0, 0, 0, 0) +
         markerRecord(0, 0, 0, SR::eMarkerJumpFrame, 0);
}

TEST_F(SequenceFiles, NativeMarkersOutOfFrameOrderAreRefused) {
  ASSERT_EQ(markersOutOfOrder().size(), 60u);
  struct Case {
    const char* what;
    std::string file;
    u32 markers;  // 0: refused
  };
  // The second case holds the same three records, sorted, and loads. The third shows that equal
  // frames are in order, with markers that jump to their own frame and to their own index.
  const Case kCases[] = {
      {"out of order", markersOutOfOrder(), 0},
      {"in order",
       header(0, 3, 0, 0, 60) + markerRecord(0, 0, 0, 0, 0) +
           markerRecord(0, 0, 0, SR::eMarkerJumpFrame, 0) + markerRecord(3, 0, 0, 0, 0),
       3},
      {"one frame",
       header(0, 2, 0, 0, 60) + markerRecord(5, 5, 0, SR::eMarkerJumpFrame, 0) +
           markerRecord(5, 0, 1, SR::eMarkerJumpTarget, 0),
       2},
  };
  for (const Case& c : kCases) {
    bool loaded = false;
    testing::internal::CaptureStderr();
    SequencerResource* back = readNative(c.file, &loaded);
    const std::string traces = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, c.markers != 0) << c.what;
    EXPECT_EQ(traces, c.markers != 0 ? "" : "SequencerMarker out of order.\n") << c.what;
    EXPECT_EQ(back->getMarkerNum(), c.markers) << c.what;
    // Loaded or refused, a player returns from every update.
    Sequencer player(nullptr);
    player.setResource(back);
    player.play();
    // There is no check after the loop: a jump that went round for ever would keep the test from
    // ending.
    for (int i = 0; i < 100; ++i) player.update(sFixed(7, 16));
    // The player lets go of the sequence before the test releases it.
    player.setResource(nullptr);
    back->release();
  }
}

TEST_F(SequenceFiles, NativeRangeIsKeptPlayable) {
  bool loaded = false;
  // Frames have twelve bits, so 5000 and 0xFFFFFFFF are brought down to 4095, and a rate of 0 is
  // raised to 1. Such a file is corrected and loads, unlike the damaged ones above.
  SequencerResource* back = readNative(header(0, 0, 0, 5000, 0xFFFFFFFF, 0), &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(back->getStartFrame(), 4095u);
  EXPECT_EQ(back->getEndFrame(), 4095u);
  EXPECT_EQ(back->getFPS(), 1u);
  back->release();
}

TEST_F(SequenceFiles, SaveAnswersFalseWhenTheDiskIsFull) {
  addPuppetLanes({"f32"});
  addKey<float>("f32", 1, 1.0f);
  const std::string file = path("full.seq");
  TestFolder::writeFile(file, "old");
  {
    // The whole file would take 64 bytes: 36 of header, 8 of track, 12 of lane and 8 of key. With
    // 40 the header still goes through and the failure comes in the middle.
    ShortBinaryStream stream(file.c_str(), 40);
    // The qualified name picks the native save of the base class; the plain call further down
    // writes the XML form.
    EXPECT_FALSE(mpSequence->SequencerResource::save(stream));
  }
  // Read after the stream's block has ended, so closing the stream must not replace the old file
  // either.
  EXPECT_EQ(TestFolder::readFile(file), "old");
  const std::string xml = path("full.seq.xml");
  TestFolder::writeFile(xml, "old");
  {
    ShortTextStream stream(xml.c_str(), 40);
    EXPECT_FALSE(mpSequence->save(stream));
  }
  EXPECT_EQ(TestFolder::readFile(xml), "old");
}

// Ids count the objects of the document from 1: the bytes are the same on every run.
const char kGolden[] = R"(<?xml version="1.0"?>

<SequencerResourceIntermediate typeinfo="SequencerResourceIntermediate" id="1" stable="false" >
	<start_frame type="u32" count="0" index="0" value="0" />
	<end_frame type="u32" count="0" index="0" value="30" />
	<fps type="u32" count="0" index="0" value="60" />
	<track_list type="Object" count="0" index="0" typeinfo="ObjectList" id="2" list_count="1" stable="true" >
		<element0 typeinfo="SequencerTrack" id="3" stable="false" >
			<track_name type="string" count="0" index="0" value="T" />
			<object_type_id type="u32" count="0" index="0" value="705224311" />
			<lane_list type="Object" count="0" index="0" typeinfo="ObjectList" id="4" list_count="2" stable="true" >
				<element0 typeinfo="SequencerLane" id="5" stable="false" >
					<control_type type="u32" count="0" index="0" value="0" />
					<control_name type="string" count="0" index="0" value="u8" />
					<key_type type="u32" count="0" index="0" value="6" />
					<key_stride type="u32" count="0" index="0" value="4" />
					<key_typeid type="u32" count="0" index="0" value="-422281544" />
					<key_interpolate_num type="u32" count="0" index="0" value="1" />
					<key_list type="Object" count="0" index="0" typeinfo="ObjectList" id="6" list_count="1" stable="true" >
						<element0 typeinfo="SequencerUniqueKey&lt;u8&gt;" id="7" stable="false" >
							<frame type="u16" count="0" index="0" value="4" />
							<interpolate_type type="u8" count="0" index="0" value="2" />
							<trigger_only type="u8" count="0" index="0" value="0" />
							<parameter type="u8" count="0" index="0" value="200" />
						</element0>
					</key_list>
				</element0>
				<element1 typeinfo="SequencerLane" id="8" stable="false" >
					<control_type type="u32" count="0" index="0" value="1" />
					<control_name type="string" count="0" index="0" value="Fire" />
					<key_type type="u32" count="0" index="0" value="129" />
					<key_stride type="u32" count="0" index="0" value="4" />
					<key_typeid type="u32" count="0" index="0" value="970846999" />
					<key_interpolate_num type="u32" count="0" index="0" value="0" />
					<key_list type="Object" count="0" index="0" typeinfo="ObjectList" id="9" list_count="1" stable="true" >
						<element0 typeinfo="SequencerUniqueKey&lt;void&gt;" id="10" stable="false" >
							<frame type="u16" count="0" index="0" value="9" />
							<interpolate_type type="u8" count="0" index="0" value="3" />
							<trigger_only type="u8" count="0" index="0" value="0" />
						</element0>
					</key_list>
				</element1>
			</lane_list>
		</element0>
	</track_list>
</SequencerResourceIntermediate>
)";

TEST_F(SequenceFiles, XmlDocument) {
  mpSequence->setEndFrame(30);
  addPuppetLanes({"u8", "Fire"});
  addKey<unsigned char>("u8", 4, 200, SR::eInterpolateHermite);
  mpSequence->addKey("T", "Fire", 9, SR::eInterpolateTrigger);
  // The sequence has no markers, and the expected text has no element for them. A changed element
  // name, attribute or order of members shows up here as a difference.
  EXPECT_EQ(xmlText(mpSequence), kGolden);
}

TEST_F(SequenceFiles, XmlRoundTripKeepsTreeAndMarkers) {
  addPuppetLanes({"u8", "colorf", "s64", "Count", "rect"});
  addKey<unsigned char>("u8", 4, 200, SR::eInterpolateHermite);
  // Added after the key at 4 but earlier in time, so the round trip also covers keys that were not
  // entered in frame order.
  addKey<unsigned char>("u8", 1, 7, SR::eInterpolateConstant);
  addKey<sColorF>("colorf", 3, sColorF(0.5f, 0.25f, 1.0f, 0.125f));
  // Needs more than 32 bits, so a reader that went through an int would lose part of it.
  addKey<long long>("s64", 2, -9000000000ll);
  addKey<unsigned int>("Count", 8, 77, SR::eInterpolateTrigger);
  addKey<sRect>("rect", 6, sRect(-1, 2, 300, 400));
  mpSequence->addMarker("A", 12);
  mpSequence->addMarker("B", 2);
  mpSequence->setMarkerType("A", SR::eMarkerJumpTarget);
  mpSequence->setMarkerTargetName("A", "B");
  mpSequence->setMarkerCount("A", 4);
  const std::string text = xmlText(mpSequence);
  SequencerResourceIntermediate* back = readXml(text);
  // Filling the tree from a file must not count as an edit.
  EXPECT_FALSE(back->isModified());
  EXPECT_EQ(xmlText(back), text);
  // The records are rebuilt as the edits made them.
  EXPECT_EQ(nativeBytes(back, path("a.seq")), nativeBytes(mpSequence, path("b.seq")));
  EXPECT_EQ(back->findMarker("A")->target_marker_name, "B");
  // B at 2 sorts before A at 12, so the name read from the file has to become index 0 in the
  // rebuilt record.
  EXPECT_EQ(SR::getMarkerTargetIndex(*back->findNativeMarker("A")), 0u);
  EXPECT_EQ(back->findKey("T", "u8", 4)->getLaneName(), "u8");
  back->release();
}

// Key values at awkward points: the text a file holds reads back to values that write the same
// text, and the records they make are the same, save after save.
TEST_F(SequenceFiles, XmlKeyValuesStayPutSaveAfterSave) {
  addPuppetLanes({"vector", "fixed", "f32", "f64", "colorf"});
  // In steps of 1/65536 the first number is 65634 steps and the second is minus one step. Their
  // texts of six decimals lie slightly short of those values, so a reader that cut instead of
  // rounding would lose a step with each save.
  addKey<sVector>("vector", 1, sVector(sFixed(1.0015f), sFixed(-0.0000153f)));
  addKey<sVector>("vector", 2, sVector(sFixed::Max, sFixed::Min));
  addKey<sFixed>("fixed", 1, sFixed(1, 0));
  addKey<float>("f32", 1, -0.0000153f);
  addKey<double>("f64", 1, 1.0015);
  addKey<sColorF>("colorf", 1, sColorF(1.0015f, -0.0000153f, FLT_MAX, 0.1f));
  const std::string text = xmlText(mpSequence);
  // A text of six decimals read into a vector, as older files hold it.
  std::string older = text;
  // The text 1.001495 is 65633.98 steps and 1.0015 is 65634.3. Both round to 65634, so the older
  // text comes out as the newer one after a single save.
  const std::size_t at = older.find("x=\"1.001495\"");
  ASSERT_NE(at, std::string::npos) << text;
  older.replace(at, 13, "x=\"1.0015\"");
  const std::string made = nativeBytes(mpSequence, path("made.seq"));
  // Either start has to give the same text on the first save, and the second pass shows that it
  // then stays there.
  for (const std::string& start : {text, older}) {
    SequencerResourceIntermediate* once = readXml(start);
    const std::string first = xmlText(once);
    EXPECT_EQ(first, text);
    SequencerResourceIntermediate* twice = readXml(first);
    EXPECT_EQ(xmlText(twice), first);
    // Compared with the records of the edited sequence, which never went through text, so a loss
    // on the first reading would show as well.
    EXPECT_EQ(nativeBytes(twice, path("twice.seq")), made);
    twice->release();
    once->release();
  }
}

// The clean-up of what a file may hold: every track, lane and key is checked.
TEST_F(SequenceFiles, XmlCleanUpDropsWhatDoesNotFit) {
  addPuppetLanes({"u8"});
  for (u32 frame = 1; frame <= 5; ++frame)
    addKey<unsigned char>("u8", frame, static_cast<u8>(frame));
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "Second");
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "Third");
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "Fourth");
  std::string text = xmlText(mpSequence);
  // Replaces one occurrence, counted from 0 by nth. The ASSERT leaves just the lambda, so after a
  // miss the test runs on with the text unchanged.
  auto replace = [&text](const std::string& from, const std::string& to, int nth = 0) {
    std::size_t at = text.find(from);
    while (nth-- > 0 && at != std::string::npos) at = text.find(from, at + 1);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  const std::string puppetId = std::to_string(Puppet::getStaticTypeInfo()->getID());
  // Second and Third name classes that are not registered; Fourth stays.
  replace("value=\"" + puppetId + "\"", "value=\"12345\"", 1);
  // Again 1: Second no longer has the id, so the occurrences left are T, Third and Fourth, and
  // number 1 is now Third.
  replace("value=\"" + puppetId + "\"", "value=\"12346\"", 1);
  // Keys 1 to 5: an unknown class, another key class, a frame beyond 4095, then 4 twice. The
  // file's stride is not taken.
  replace("SequencerUniqueKey&lt;u8&gt;", "SequencerUniqueKey&lt;nothing&gt;");
  // Key 1 has lost its class name by now, so the first match is key 2.
  replace("SequencerUniqueKey&lt;u8&gt;", "SequencerUniqueKey&lt;u16&gt;");
  const std::string frame = "<frame type=\"u16\" count=\"0\" index=\"0\" value=";
  replace(frame + "\"3\"", frame + "\"5000\"");
  replace(frame + "\"5\"", frame + "\"4\"");
  replace("<key_stride type=\"u32\" count=\"0\" index=\"0\" value=\"4\"",
          "<key_stride type=\"u32\" count=\"0\" index=\"0\" value=\"400\"");
  std::string traces;
  SequencerResourceIntermediate* back = readXml(text, &traces);
  // The first two lines come from reading keys 1 and 2. The clean-up then reports the keys of T in
  // order, and after them the tracks Second and Third.
  EXPECT_EQ(traces,
            "typeinfo not found.\n"
            "parameter type missmatch.\n"
            "Null SequencerKey detected.\n"
            "SequencerKey of another type dropped.\n"
            "SequencerKey frame 5000 dropped.\n"
            "SequencerKey frame 4 repeated.\n"
            "Invalid typeinfo detected.\n"
            "Invalid typeinfo detected.\n");
  ASSERT_EQ(back->getTrackList().size(), 2u);
  EXPECT_NE(back->findTrack("T"), nullptr);
  EXPECT_NE(back->findTrack("Fourth"), nullptr);
  SequencerLane* lane = back->findLane("T", "u8");
  // The file said 400. The stride comes from the lane's key type, 4 bytes for a u8, since the
  // records are laid out with it.
  EXPECT_EQ(lane->key_stride, 4u);
  ASSERT_EQ(lane->key_list.size(), 1u);
  SequencerUniqueKey<unsigned char>* kept =
      static_cast<SequencerUniqueKey<unsigned char>*>(lane->key_list[0]);
  EXPECT_EQ(kept->getFrame(), 4u);
  // Key 5 was moved to frame 4 but still carries the value 5, so a 4 here tells which of the two
  // was kept.
  EXPECT_EQ(kept->value(), 4u);  // the first key of the frame stays
  EXPECT_EQ(back->findNativeLane("T", "u8")->keyStride, 4);
  back->release();
}

// Files that hold no sequence of this class are refused, as a missing file: one of another
// root, an empty one, and one beyond the size whose reading could exhaust the string heap. A
// file of exactly that size still loads.
TEST_F(SequenceFiles, FilesOfNoSequenceOrTooLargeAreRefused) {
  addPuppetLanes({"u8"});
  const std::string own = xmlText(mpSequence);
  std::string other = own;
  // Both tags are renamed so that the markup stays well formed. The typeinfo attribute keeps the
  // old class name, so the refusal has to come from the name of the root element.
  for (const char* from : {"<SequencerResourceIntermediate", "</SequencerResourceIntermediate"}) {
    std::size_t at = other.find(from);
    other.replace(at, std::strlen(from),
                  std::string(from).substr(0, from[1] == '/' ? 2 : 1) + "AnimResource");
  }
  const unsigned int limit = SequencerResourceIntermediate::kMaxFileSize;
  // Spaces after the document are ignored by the reader.
  const std::string atLimit = own + std::string(limit - own.size(), ' ');
  struct sCase {
    const char* what;
    std::string text;
    bool loads;
    const char* trace;
  };
  const sCase cases[] = {
      {"another root", other, false, "refused: no SequencerResourceIntermediate in it.\n"},
      {"empty", "", false, "refused: no SequencerResourceIntermediate in it.\n"},
      {"at the limit", atLimit, true, ""},
      {"beyond the limit", atLimit + " ", false, "refused: larger than 1048576 bytes.\n"},
  };
  for (const sCase& c : cases) {
    const std::string file = path("in.seq.xml");
    std::string trace;
    bool loaded = false;
    SequencerResourceIntermediate* back = readXml(c.text, &trace, &loaded);
    EXPECT_EQ(loaded, c.loads) << c.what;
    EXPECT_EQ(back->getTrackList().size(), c.loads ? 1u : 0u) << c.what;
    if (!c.loads) {
      EXPECT_EQ(back->getEndFrame(), 0u) << c.what;
      EXPECT_NE(trace.find(file + " " + c.trace), std::string::npos) << c.what << trace;
    }
    back->release();
  }
}

// Malformed markup loads nothing, as a missing file: the load answers false, the sequence stays
// empty and the trace names the place where reading stopped.
TEST_F(SequenceFiles, MalformedXmlIsRefusedWhole) {
  addPuppetLanes({"u8"});
  addKey<unsigned char>("u8", 4, 200, SR::eInterpolateLinear);
  const std::string text = xmlText(mpSequence);
  const std::string file = path("broken.seq.xml");
  // The cut leaves the opening elements whole, end_frame among them, so the 0 checked below means
  // that values read before the break are dropped too.
  TestFolder::writeFile(file, text.substr(0, text.size() / 2));
  SequencerResourceIntermediate* back = new SequencerResourceIntermediate;
  testing::internal::CaptureStderr();
  {
    TextFileStream stream(file.c_str(), FileStream::eModeRead);
    EXPECT_FALSE(back->load(stream));
  }
  const std::string traces = testing::internal::GetCapturedStderr();
  // The trace gives the file name with the position in brackets behind it. The bracket is matched
  // and the numbers are not, so the test does not hang on where the cut falls.
  EXPECT_NE(traces.find(file + "("), std::string::npos) << traces;
  EXPECT_EQ(back->getTrackList().size(), 0u);
  EXPECT_EQ(back->getEndFrame(), 0u);
  back->release();
}

}  // namespace
