// Animation players: only animation sequences bind; the kinds of the tracks and the counts of
// primitives, nested animations included and bounded; the texture the sequence names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "engine/textureresource.h"
#include "tests/animation/tracktesting.h"
#include "tests/sequencer/sequencertesting.h"
#include "tests/support/resourcetesting.h"

namespace {

typedef SequencerResource SR;
using testing_tracks::addTracks;

class AnimationPlayers : public ResourceFixture {
 protected:
  // The kinds are 1 for a cell, 2 for a collision, 3 for a generator, 4 for a nested animation and
  // 0 for anything else. Asking for more tracks than exist is allowed and yields 0.
  static std::vector<unsigned int> kinds(const AnimSequencer& player, unsigned int count) {
    std::vector<unsigned int> result;
    for (unsigned int i = 0; i < count; ++i) result.push_back(player.getTrackType(i));
    return result;
  }
  static std::vector<unsigned int> counts(const AnimSequencer& player) {
    // The expected lists in the tests follow this order: nested animations, cells, collisions,
    // generators.
    return {player.getAnimSequencerNum(), player.getAnimCellNum(), player.getAnimCollisionNum(),
            player.getAnimGeneratorNum()};
  }
  static void addNestedTrack(SequencerResourceIntermediate* sequence, const char* path) {
    addNestedPlayerTrack<AnimSequencer>(sequence, AnimResource::getStaticTypeInfo(), path);
  }
};

TEST_F(AnimationPlayers, KindsAndCountsFollowTheTracks) {
  AnimResource* animation = new AnimResource;
  EXPECT_EQ(animation->getSequenceType(), SR::eSequenceAnimation);
  animation->addTrack(AnimCell::getStaticTypeInfo(), "c1");
  animation->addTrack(AnimCell::getStaticTypeInfo(), "c2");
  animation->addTrack(AnimCollision::getStaticTypeInfo(), "k");
  animation->addTrack(Puppet::getStaticTypeInfo(), "p");
  AnimSequencer player(nullptr);
  EXPECT_EQ(player.getTrackType(0), 0u);
  player.setResource(animation);
  EXPECT_EQ(player.getResource(), animation);
  // The puppet track is of no animation kind, and index 4 lies past the four tracks, so both read
  // 0.
  EXPECT_EQ(kinds(player, 5), (std::vector<unsigned int>{1, 1, 2, 0, 0}));
  EXPECT_EQ(counts(player), (std::vector<unsigned int>{0, 2, 1, 0}));
  // With a resource system and no texture named, the player gets a new empty texture.
  EXPECT_NE(player.getTexture(), nullptr);

  // A plain sequence, or none, changes nothing.
  SequencerResourceIntermediate* plain = new SequencerResourceIntermediate;
  // The plain sequence has a cell track too, so it is refused for the type of the sequence and not
  // for its content.
  plain->addTrack(AnimCell::getStaticTypeInfo(), "c");
  player.setResource(plain);
  player.setResource(nullptr);
  EXPECT_EQ(player.getResource(), animation);
  EXPECT_EQ(counts(player), (std::vector<unsigned int>{0, 2, 1, 0}));
  plain->release();
  animation->release();
}

TEST_F(AnimationPlayers, NestedAnimationsAddTheirCounts) {
  {
    // The inner animation is saved and its stream closed within this block, so the player can load
    // it by name when the outer one is bound.
    AnimResource inner;
    for (const char* name : {"a", "b", "c"}) inner.addTrack(AnimCell::getStaticTypeInfo(), name);
    inner.addTrack(AnimGenerator::getStaticTypeInfo(), "g");
    TextFileStream stream(intermediatePath("inner.asq.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(inner.save(stream));
  }
  AnimResource* outer = new AnimResource;
  outer->addTrack(AnimCell::getStaticTypeInfo(), "own");
  addNestedTrack(outer, "inner");
  AnimSequencer player(nullptr);
  testing::internal::CaptureStderr();
  player.setResource(outer);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(kinds(player, 2), (std::vector<unsigned int>{1, 4}));
  // The nested animation itself counts once. Its three cells join the outer one to make 4, and its
  // generator is the only one.
  EXPECT_EQ(counts(player), (std::vector<unsigned int>{1, 4, 0, 1}));
  outer->release();
}

// Direct tracks count up to 255 of each kind; the lower total of 127 generators bounds only
// what nested animations add.
TEST_F(AnimationPlayers, TracksPastTheLimitsAreTracedAndNotCounted) {
  struct Case {
    int cells;
    int generators;
    std::vector<unsigned int> counts;
    const char* trace;  // null: none
  };
  // 256 is the first number past the limit for direct tracks. In the last case 128 generators
  // exceed the nested total of 127 and are still all counted, because they are direct tracks.
  const Case kCases[] = {
      {256, 0, {0, 255, 0, 0}, "Too many cell.\n"},
      {0, 130, {0, 0, 0, 130}, nullptr},
      {0, 256, {0, 0, 0, 255}, "Too many generator.\n"},
      {256, 128, {0, 255, 0, 128}, "Too many cell.\n"},
  };
  for (const Case& c : kCases) {
    AnimResource* animation = new AnimResource;
    // Cells are added before generators, so the first c.cells tracks are cells; the check of the
    // kinds below relies on this.
    addTracks(animation, AnimCell::getStaticTypeInfo(), "c", c.cells);
    addTracks(animation, AnimGenerator::getStaticTypeInfo(), "g", c.generators);
    AnimSequencer player(nullptr);
    testing::internal::CaptureStderr();
    player.setResource(animation);
    const std::string traces = testing::internal::GetCapturedStderr();
    const std::string what = std::to_string(c.cells) + " cells, " + std::to_string(c.generators);
    EXPECT_EQ(counts(player), c.counts) << what;
    if (c.trace != nullptr) {
      EXPECT_NE(traces.find(c.trace), std::string::npos) << what;
    } else {
      EXPECT_EQ(traces.find("Too many"), std::string::npos) << what;
    }
    // The tracks past a limit are of no kind; the counted ones keep theirs.
    const unsigned int cellsKept = c.counts[1], generatorsKept = c.counts[3];
    for (unsigned int t = 0; t < static_cast<unsigned int>(c.cells + c.generators); ++t) {
      const bool cell = t < static_cast<unsigned int>(c.cells);
      // The index counts within the track's own kind. With 256 cells and 128 generators, track 255
      // is the cell past the limit and expects 0, while track 256 is generator 0 and expects 3.
      const unsigned int index = cell ? t : t - c.cells;
      const unsigned int expected =
          cell ? (index < cellsKept ? 1u : 0u) : (index < generatorsKept ? 3u : 0u);
      ASSERT_EQ(player.getTrackType(t), expected) << what << ", track " << t;
    }
    animation->release();
  }
}

// A nested animation is taken only while the generators with it stay within 127.
TEST_F(AnimationPlayers, NestedGeneratorsStayWithinTheirTotal) {
  {
    AnimResource inner;
    addTracks(&inner, AnimGenerator::getStaticTypeInfo(), "g", 10);
    TextFileStream stream(intermediatePath("ten.asq.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(inner.save(stream));
  }
  struct Case {
    int own;
    unsigned int kind;
    std::vector<unsigned int> counts;
  };
  // 117 + 10 = 127 just fits. 118 + 10 = 128 does not, and the nested animation is then left out
  // as a whole: its track is of kind 0 and none of its ten generators count.
  const Case kCases[] = {
      {117, 4, {1, 0, 0, 127}},
      {118, 0, {0, 0, 0, 118}},
  };
  for (const Case& c : kCases) {
    AnimResource* outer = new AnimResource;
    addTracks(outer, AnimGenerator::getStaticTypeInfo(), "g", c.own);
    addNestedTrack(outer, "ten");
    AnimSequencer player(nullptr);
    testing::internal::CaptureStderr();
    player.setResource(outer);
    const std::string traces = testing::internal::GetCapturedStderr();
    // The nested track was added after the outer animation's own generators, so its index equals
    // their number.
    EXPECT_EQ(player.getTrackType(static_cast<unsigned int>(c.own)), c.kind) << c.own;
    EXPECT_EQ(counts(player), c.counts) << c.own;
    // The trace has to appear exactly when the nested animation is refused.
    EXPECT_EQ(traces.find("Too many generator.\n") != std::string::npos, c.kind == 0) << c.own;
    outer->release();
  }
}

TEST_F(AnimationPlayers, TheTextureIsNamedInTheTypeDependentData) {
  TextureResource* texture = new TextureResource;
  texture->setPath("intermediate/chara/face.tga");
  AnimResource* animation = new AnimResource;
  animation->setTexture(texture);
  // One reference is the test's and the other the animation's.
  EXPECT_EQ(texture->getRef(), 2);
  // The stored name drops the intermediate folder and the extension, leaving ten characters and
  // the terminating zero. The comparison of 11 bytes includes that zero.
  ASSERT_EQ(animation->getTypeDependentDataSize(), 11u);
  EXPECT_EQ(std::memcmp(animation->getTypeDependentData(), "chara/face", 11), 0);
  // Cleared so that the modified state found below can only come from taking the texture away.
  animation->clearModify();
  animation->setTexture(nullptr);
  EXPECT_EQ(texture->getRef(), 1);
  EXPECT_EQ(animation->getTypeDependentDataSize(), 0u);
  // Without a texture there is no data at all, not an empty string.
  EXPECT_EQ(animation->getTypeDependentData(), nullptr);
  EXPECT_TRUE(animation->isModified());
  animation->release();
  texture->release();
}

// Setting the texture already held, with no other holder, keeps it alive and named.
TEST_F(AnimationPlayers, SettingTheHeldTextureAgainKeepsIt) {
  TextureResource* texture = new TextureResource;
  texture->setPath("intermediate/chara/face.tga");
  AnimResource* animation = new AnimResource;
  animation->setTexture(texture);
  // The animation is now the only holder. If the setter let go of the old texture before taking
  // the new one, the count would drop from 1 to 0 and the texture would be destroyed while being
  // set.
  texture->release();
  ASSERT_EQ(texture->getRef(), 1);
  animation->setTexture(animation->getTexture());
  EXPECT_EQ(animation->getTexture(), texture);
  EXPECT_EQ(texture->getRef(), 1);
  ASSERT_EQ(animation->getTypeDependentDataSize(), 11u);
  EXPECT_EQ(std::memcmp(animation->getTypeDependentData(), "chara/face", 11), 0);
  animation->release();
}

// A file without a texture read into an animation that held one leaves it none, so a later save
// does not write the old texture back.
TEST_F(AnimationPlayers, AReloadWithoutTextureForgetsTheOldOne) {
  {
    // A file with a track but no texture, read below into the animation that holds one.
    AnimResource plain;
    plain.addTrack(AnimCell::getStaticTypeInfo(), "c");
    TextFileStream stream(intermediatePath("plain.asq.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(plain.save(stream));
  }
  TextureResource* texture = new TextureResource;
  texture->setPath("intermediate/chara/face.tga");
  AnimResource* animation = new AnimResource;
  animation->setTexture(texture);
  const std::string held = intermediatePath("held.asq.xml");
  {
    TextFileStream stream(held.c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(animation->save(stream));
  }
  // Shows that the name does get written while the texture is held; without this, its absence at
  // the end would prove nothing.
  ASSERT_NE(TestFolder::readFile(held).find("chara/face"), std::string::npos);
  {
    TextFileStream stream(intermediatePath("plain.asq.xml").c_str(), FileStream::eModeRead);
    ASSERT_TRUE(animation->load(stream));
  }
  EXPECT_EQ(animation->getTexture(), nullptr);
  EXPECT_EQ(animation->getTypeDependentDataSize(), 0u);
  EXPECT_EQ(animation->getTypeDependentData(), nullptr);
  // Only the test's reference is left, so the load gave back the animation's.
  EXPECT_EQ(texture->getRef(), 1);
  EXPECT_EQ(animation->getTrackNum(), 1u);
  // Dropping the texture during the load does not leave the animation marked as modified.
  EXPECT_FALSE(animation->isModified());
  {
    // Written over the earlier file, which contained the texture's name.
    TextFileStream stream(held.c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(animation->save(stream));
  }
  EXPECT_EQ(TestFolder::readFile(held).find("chara/face"), std::string::npos);
  animation->release();
  texture->release();
}

}  // namespace

namespace {

TEST_F(AnimationPlayers, GeneratorTracksAdvanceWithThePlayHead) {
  AnimResource* animation = new AnimResource;
  animation->setEndFrame(100);
  animation->addTrack(AnimGenerator::getStaticTypeInfo(), "g");
  AnimSequencer player(nullptr);
  player.setResource(animation);
  AnimGenerator* generator = player.getTrackArray()[0].object->cast<AnimGenerator>();
  ASSERT_NE(generator, nullptr);
  generator->setMaxParticleNum(4);
  // A life of 100 keeps the particle alive well past the three frames played.
  generator->setLifeDuration(100);
  generator->generate(1);
  player.play();
  // The generator is not updated directly here, so its particle can only age through the player.
  // The age equals the player's step, and 3.0 has an exact fixed-point value, so no tolerance is
  // needed.
  player.update(sFixed(3.0f));
  EXPECT_TRUE(generator->getParticle(0).isAlive());
  EXPECT_EQ(float(generator->getParticle(0).age), 3.0f);
  animation->release();
}

}  // namespace
