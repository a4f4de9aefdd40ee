// Helpers of the sequence tests: an object with a property of every animated type and triggers
// that log their calls, a sequence built around it, and the two files written and read through
// real streams in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/control.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertrack.h"
#include "tests/support/filetesting.h"

// The track object of the tests. Its triggers append "name value" to the log.
class Puppet : public ObjectBase {
  QUORVEL_TYPEINFO(Puppet, "ObjectBase")

 public:
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<bool>("flag", &mFlag, 0));
    list.add(new ReferenceProperty<signed char>("s8", &mS8, 0));
    list.add(new ReferenceProperty<short>("s16", &mS16, 0));
    list.add(new ReferenceProperty<int>("s32", &mS32, 0));
    list.add(new ReferenceProperty<long long>("s64", &mS64, 0));
    list.add(new ReferenceProperty<unsigned char>("u8", &mU8, 0));
    list.add(new ReferenceProperty<unsigned short>("u16", &mU16, 0));
    list.add(new ReferenceProperty<unsigned int>("u32", &mU32, 0));
    list.add(new ReferenceProperty<unsigned long long>("u64", &mU64, 0));
    list.add(new ReferenceProperty<float>("f32", &mF32, 0));
    list.add(new ReferenceProperty<double>("f64", &mF64, 0));
    list.add(new ReferenceProperty<sSize>("size", &mSize, 0));
    list.add(new ReferenceProperty<sPoint>("point", &mPoint, 0));
    list.add(new ReferenceProperty<sRect>("rect", &mRect, 0));
    list.add(new ReferenceProperty<sColor>("color", &mColor, 0));
    list.add(new ReferenceProperty<sColorF>("colorf", &mColorF, 0));
    list.add(new ReferenceProperty<sTexcoord>("texcoord", &mTexcoord, 0));
    list.add(new ReferenceProperty<sFixed>("fixed", &mFixed, 0));
    list.add(new ReferenceProperty<sVector>("vector", &mVector, 0));
    list.add(new ReferenceProperty<AutoString>("text", &mText, 0));
  }
  void makeControlList(List<ControlBase>& list) override {
    PropertyList properties;
    makePropertyList(properties);
    for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it) {
      list.addLast(new PropertyControl(*it));
    }
    list.addLast(new TriggerControl<void>("Fire", this, &Puppet::fire));
    list.addLast(new TriggerControl<unsigned int>("Count", this, &Puppet::count));
    list.addLast(new TriggerControl<float>("Scale", this, &Puppet::scale));
    list.addLast(new TriggerControl<bool>("Switch", this, &Puppet::flip));
  }

  void fire() { log().push_back("Fire"); }
  void count(unsigned int n) { log().push_back("Count " + std::to_string(n)); }
  void scale(float f) { log().push_back("Scale " + std::to_string(f)); }
  void flip(bool on) { log().push_back(on ? "Switch on" : "Switch off"); }

  static std::vector<std::string>& log() {
    static std::vector<std::string> calls;
    return calls;
  }

  bool mFlag = false;
  signed char mS8 = 0;
  short mS16 = 0;
  int mS32 = 0;
  long long mS64 = 0;
  unsigned char mU8 = 0;
  unsigned short mU16 = 0;
  unsigned int mU32 = 0;
  unsigned long long mU64 = 0;
  float mF32 = 0;
  double mF64 = 0;
  sSize mSize{0, 0};
  sPoint mPoint{0, 0};
  sRect mRect{0, 0, 0, 0};
  sColor mColor{0, 0, 0, 0};
  sColorF mColorF{0, 0, 0, 0};
  sTexcoord mTexcoord{0, 0};
  sFixed mFixed = sFixed::Zero;
  sVector mVector{sFixed::Zero, sFixed::Zero};
  AutoString mText;
};

// The control of the puppet with that name; the caller deletes it.
inline ControlBase* puppetControl(const char* name) {
  Puppet puppet;
  List<ControlBase> controls;
  puppet.makeControlList(controls);
  ControlBase* found = nullptr;
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
    if (found == nullptr && std::string((*it)->getName()) == name) {
      found = *it;
    } else {
      delete *it;
    }
  }
  return found;
}

// An editable sequence released at the end of the test.
class SequenceFixture : public testing::Test {
 protected:
  void SetUp() override {
    Puppet::log().clear();
    mpSequence = new SequencerResourceIntermediate;
  }
  void TearDown() override {
    if (mpSequence != nullptr) mpSequence->release();
  }

  // A track "T" of puppets and a lane for each named control.
  void addPuppetLanes(std::initializer_list<const char*> names) {
    if (!mpSequence->isExistTrack("T")) mpSequence->addTrack(Puppet::getStaticTypeInfo(), "T");
    for (const char* name : names) {
      ControlBase* control = puppetControl(name);
      mpSequence->addLane("T", control);
      delete control;
    }
  }
  template <typename T>
  void addKey(const char* lane, u32 frame, T value,
              SequencerResource::eInterpolateType type = SequencerResource::eInterpolateLinear) {
    mpSequence->addKey("T", lane, frame, type);
    mpSequence->setKeyParameter("T", lane, frame, &value);
  }

  // The frames of a lane's keys, from the tree and from the records.
  std::vector<u32> treeFrames(const char* lane) const {
    std::vector<u32> frames;
    SequencerLane* found = mpSequence->findLane("T", lane);
    for (LinkIterator<ObjectBase> it = found->key_list.begin(); it != found->key_list.end(); ++it)
      frames.push_back(static_cast<SequencerKey*>(*it)->getFrame());
    return frames;
  }
  std::vector<u32> recordFrames(const char* lane) const {
    std::vector<u32> frames;
    SequencerResource::sLaneRecord* record = mpSequence->findNativeLane("T", lane);
    for (u32 k = 0; record != nullptr && k < record->keyCount; ++k)
      frames.push_back(SequencerResource::getKeyFrame(record->keys + k * record->keyStride));
    return frames;
  }

  std::string path(const char* name) const { return mFolder.path(name); }

  // The native file of a sequence's records (an editable one saves its XML form instead).
  static std::string nativeBytes(SequencerResource* sequence, const std::string& file) {
    BinaryFileStream stream(file.c_str(), FileStream::eModeWrite);
    EXPECT_TRUE(sequence->SequencerResource::save(stream));
    return TestFolder::readFile(file);
  }
  // A playable sequence read from bytes; null when refused.
  SequencerResource* readNative(const std::string& bytes, bool* loaded = nullptr) {
    const std::string file = path("in.seq");
    TestFolder::writeFile(file, bytes);
    SequencerResource* sequence = new SequencerResource;
    BinaryFileStream stream(file.c_str(), FileStream::eModeRead);
    const bool ok = sequence->load(stream);
    if (loaded != nullptr) *loaded = ok;
    return sequence;
  }
  std::string xmlText(SequencerResourceIntermediate* sequence) {
    const std::string file = path("out.seq.xml");
    TextFileStream stream(file.c_str(), FileStream::eModeWrite);
    EXPECT_TRUE(sequence->save(stream));
    return TestFolder::readFile(file);
  }
  // Reads the text into a new editable sequence and gives the traces of the read.
  SequencerResourceIntermediate* readXml(const std::string& text, std::string* traces = nullptr) {
    const std::string file = path("in.seq.xml");
    TestFolder::writeFile(file, text);
    SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
    testing::internal::CaptureStderr();
    {
      TextFileStream stream(file.c_str(), FileStream::eModeRead);
      EXPECT_TRUE(sequence->load(stream));
    }
    std::string captured = testing::internal::GetCapturedStderr();
    if (traces != nullptr) *traces = captured;
    return sequence;
  }

  TestFolder mFolder;
  SequencerResourceIntermediate* mpSequence = nullptr;
};

// A player over the fixture's sequence whose first track object is a puppet.
inline Puppet* puppetOf(Sequencer& player, u32 track = 0) {
  if (player.getTrackNum() <= track) return nullptr;
  ObjectBase* object = player.getTrackArray()[track].object;
  return object != nullptr ? object->cast<Puppet>() : nullptr;
}
