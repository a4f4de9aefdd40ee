// Helpers of the sequence tests: an object with a property of every animated type and triggers
// that log their calls, a sequence built around it, and the two files written and read through
// real streams in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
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
#include "tests/support/puppet.h"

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
  // Reads the text into a new editable sequence and gives the traces of the read. Without
  // loaded the load must succeed; with it the result is given there.
  SequencerResourceIntermediate* readXml(const std::string& text, std::string* traces = nullptr,
                                         bool* loaded = nullptr) {
    const std::string file = path("in.seq.xml");
    TestFolder::writeFile(file, text);
    SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
    testing::internal::CaptureStderr();
    {
      TextFileStream stream(file.c_str(), FileStream::eModeRead);
      const bool ok = sequence->load(stream);
      if (loaded != nullptr) {
        *loaded = ok;
      } else {
        EXPECT_TRUE(ok);
      }
    }
    std::string captured = testing::internal::GetCapturedStderr();
    if (traces != nullptr) *traces = captured;
    return sequence;
  }

  TestFolder mFolder;
  SequencerResourceIntermediate* mpSequence = nullptr;
};

// A track "N" of players of class Player whose "Resource" lane names the resource of the given
// class and path at frame 0, written into the key record as the editor writes it.
template <class Player>
void addNestedPlayerTrack(SequencerResourceIntermediate* sequence, const TypeInfo* resourceType,
                          const char* path) {
  typedef SequencerResource SR;
  sequence->addTrack(Player::getStaticTypeInfo(), "N");
  Player player(nullptr);
  List<ControlBase> controls;
  player.makeControlList(controls);
  sequence->addLane("N", *controls.begin());
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  sequence->addKey("N", "Resource", 0, SR::eInterpolateTrigger);
  u8* key = static_cast<u8*>(sequence->findNativeKey("N", "Resource", 0));
  ASSERT_NE(key, nullptr);
  SR::writeWord(key + 4, resourceType->getID());
  std::memset(key + SR::kResourcePathOffset, 0, SR::kResourcePathSize);
  std::memcpy(key + SR::kResourcePathOffset, path, std::strlen(path) + 1);
  SR::writeWord(key + SR::kResourceHashOffset, AutoString(path).hash());
}

// A player over the fixture's sequence whose first track object is a puppet.
inline Puppet* puppetOf(Sequencer& player, u32 track = 0) {
  if (player.getTrackNum() <= track) return nullptr;
  ObjectBase* object = player.getTrackArray()[track].object;
  return object != nullptr ? object->cast<Puppet>() : nullptr;
}
