// Sequences through the resource system: a missing native file made from its XML file, and
// resource lanes that bind players to sequences, also to the sequence that contains them.
#include <gtest/gtest.h>

#include "tests/sequencer/sequencertesting.h"
#include "tests/support/resourcetesting.h"

namespace {

typedef SequencerResource SR;

class SequenceResources : public ResourceFixture {
 protected:
  // Without a path the system names the resource itself: the first is "newfile", the next
  // "newfile0". The tests rely on these names to let sequences refer to each other. The caller
  // owns one reference and releases it.
  SequencerResourceIntermediate* newSequence() {
    return mpSystem->createResource<SequencerResourceIntermediate>(nullptr);
  }
  static void addPlayerTrack(SequencerResourceIntermediate* sequence, const char* path) {
    addNestedPlayerTrack<Sequencer>(sequence, SequencerResourceIntermediate::getStaticTypeInfo(),
                                    path);
  }
  // Gives null when there is no track, when the track has no object or when that object is not a
  // Sequencer, so tests can follow a chain of players down to its end.
  static Sequencer* nestedPlayer(Sequencer& player) {
    if (player.getTrackNum() == 0) return nullptr;
    ObjectBase* object = player.getTrackArray()[0].object;
    return object != nullptr ? object->cast<Sequencer>() : nullptr;
  }
};

TEST_F(SequenceResources, MissingNativeFileIsMadeFromTheXmlFile) {
  // Made with new and not through the system, so it does not count among the system's resources
  // when their number is checked below.
  SequencerResourceIntermediate* source = new SequencerResourceIntermediate;
  source->addTrack(Puppet::getStaticTypeInfo(), "T");
  ControlBase* control = puppetControl("f32");
  source->addLane("T", control);
  // The lane does not take over the control, so it is deleted here.
  delete control;
  source->addKey("T", "f32", 4, SR::eInterpolateLinear);
  source->addMarker("M", 9);
  {
    // The inner block closes the stream before the sequence is requested, so the loader finds a
    // complete file.
    TextFileStream stream(intermediatePath("walk.seq.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(source->save(stream));
  }
  testing::internal::CaptureStderr();
  SequencerResource* native = mpSystem->createResource<SequencerResource>("walk");
  const std::string traces = testing::internal::GetCapturedStderr();
  ASSERT_NE(native, nullptr) << traces;
  // Compares the exact class: an intermediate sequence is a SequencerResource too and would pass a
  // looser check.
  EXPECT_EQ(native->getTypeInfo(), SR::getStaticTypeInfo());
  EXPECT_EQ(native->getPath(), "native/walk.seq");
  ASSERT_EQ(native->getTrackNum(), 1u);
  EXPECT_EQ(native->getTrackArray()[0].lanes[0].keyCount, 1u);
  EXPECT_EQ(native->getMarkerNum(), 1u);
  EXPECT_TRUE(TestFolder::exists(nativePath("walk.seq")));
  // The intermediate was loaded only for the conversion and is gone again.
  EXPECT_EQ(mpSystem->getResourceNum(), 1u);
  native->release();
  source->release();
}

TEST_F(SequenceResources, ASequenceIsNeverBoundInsideItself) {
  SequencerResourceIntermediate* sequence = newSequence();
  ASSERT_NE(sequence, nullptr);
  // "newfile" is the path the system gave to this very sequence, so its resource lane asks for the
  // sequence that contains it.
  addPlayerTrack(sequence, "newfile");
  {
    Sequencer player(nullptr);
    player.setResource(sequence);
    Sequencer* nested = nestedPlayer(player);
    ASSERT_NE(nested, nullptr);
    // The nested player is created, but its request is refused, so it stays without a sequence.
    // This happens within setResource, before anything is played.
    EXPECT_EQ(nested->getResource(), nullptr);
    // One reference is the test's own and one the player's. A third would mean that the refused
    // request kept one.
    EXPECT_EQ(sequence->getRef(), 2);
    // The refused request is not repeated while the lane stays in that key.
    player.play();
    for (int i = 0; i < 5; ++i) player.update(sFixed(1, 16));
    EXPECT_EQ(nested->getResource(), nullptr);
    EXPECT_EQ(sequence->getRef(), 2);
  }
  EXPECT_EQ(sequence->getRef(), 1);
  sequence->release();
}

TEST_F(SequenceResources, SequencesThatContainEachOtherStopAtTheFirstRepeat) {
  SequencerResourceIntermediate* first = newSequence();
  SequencerResourceIntermediate* second = newSequence();
  ASSERT_NE(second, nullptr);
  // The tracks below refer to each other by path, so the test depends on this name and stops if it
  // is different.
  ASSERT_EQ(second->getPath(), "intermediate/newfile0.seq.xml");
  addPlayerTrack(first, "newfile0");
  addPlayerTrack(second, "newfile");
  {
    Sequencer player(nullptr);
    player.setResource(first);
    Sequencer* inner = nestedPlayer(player);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getResource(), second);
    // The chain runs first, second, first: the inner player gets the second sequence, whose own
    // lane asks for the first again. That one is already being played further out, so the
    // innermost player stays empty.
    Sequencer* innermost = nestedPlayer(*inner);
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(innermost->getResource(), nullptr);
    // The inner player holds its sequence already: further steps ask for nothing.
    const int references = second->getRef();
    player.play();
    for (int i = 0; i < 3; ++i) player.update(sFixed(1, 16));
    EXPECT_EQ(second->getRef(), references);
  }
  EXPECT_EQ(first->getRef(), 1);
  EXPECT_EQ(second->getRef(), 1);
  first->release();
  second->release();
}

// A seq.xml whose resource key names its own file, and two that name each other, load once
// each: the request made while the file is still loading is refused and the key stays empty.
TEST_F(SequenceResources, FilesThatNameThemselvesLoadOnce) {
  // The text of a resource key that names nothing. It must match what save writes character by
  // character, as it is searched for and replaced below.
  const std::string empty = "<resource type=\"Resource\" count=\"0\" index=\"0\" />";
  const auto writeNaming = [&](const char* file, const char* named) {
    SequencerResourceIntermediate* source = newSequence();
    addPlayerTrack(source, named);
    {
      TextFileStream stream(intermediatePath(file).c_str(), FileStream::eModeWrite);
      ASSERT_TRUE(source->save(stream));
    }
    // Released before any file is loaded, so the final count of resources is not raised by the
    // sources.
    source->release();
    std::string text = TestFolder::readFile(intermediatePath(file));
    const std::size_t at = text.find(empty);
    // The path put into the key record does not reach the XML text, so the reference is written
    // into the text by hand. If the empty element is not found, the test stops before it writes a
    // wrong file.
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, empty.size(),
                 "<resource type=\"Resource\" count=\"0\" index=\"0\" "
                 "typeinfo=\"SequencerResourceIntermediate\" path=\"" +
                     std::string(named) + "\" />");
    TestFolder::writeFile(intermediatePath(file), text);
  };
  writeNaming("self.seq.xml", "self");
  writeNaming("ping.seq.xml", "pong");
  writeNaming("pong.seq.xml", "ping");
  for (const char* name : {"self", "ping"}) {
    testing::internal::CaptureStderr();
    SequencerResourceIntermediate* loaded =
        mpSystem->createResource<SequencerResourceIntermediate>(name);
    const std::string traces = testing::internal::GetCapturedStderr();
    ASSERT_NE(loaded, nullptr) << traces;
    // The message names the file requested first. For "ping" the load goes on to "pong", which
    // asks for "ping" while that is still loading, and there the request is refused.
    EXPECT_NE(traces.find(intermediatePath(std::string(name) + ".seq.xml") +
                          " refused: it is loading already or nests too deep.\n"),
              std::string::npos)
        << traces;
    EXPECT_EQ(loaded->getTrackList().size(), 1u);
    loaded->release();
  }
  // Releasing "ping" must let go of "pong" as well. If the two held each other, their references
  // would never reach zero and the count would stay above 0.
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
}

}  // namespace
