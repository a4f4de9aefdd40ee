// Animation players: only animation sequences bind; the kinds of the tracks and the counts of
// primitives, nested animations included and bounded; the texture the sequence names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "engine/textureresource.h"
#include "tests/sequencer/sequencertesting.h"
#include "tests/support/resourcetesting.h"

namespace {

typedef SequencerResource SR;

class AnimationPlayers : public ResourceFixture {
 protected:
  static std::vector<unsigned int> kinds(const AnimSequencer& player, unsigned int count) {
    std::vector<unsigned int> result;
    for (unsigned int i = 0; i < count; ++i) result.push_back(player.getTrackType(i));
    return result;
  }
  static std::vector<unsigned int> counts(const AnimSequencer& player) {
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
  EXPECT_EQ(kinds(player, 5), (std::vector<unsigned int>{1, 1, 2, 0, 0}));
  EXPECT_EQ(counts(player), (std::vector<unsigned int>{0, 2, 1, 0}));
  // With a resource system and no texture named, the player gets a new empty texture.
  EXPECT_NE(player.getTexture(), nullptr);

  // A plain sequence, or none, changes nothing.
  SequencerResourceIntermediate* plain = new SequencerResourceIntermediate;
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
  EXPECT_EQ(counts(player), (std::vector<unsigned int>{1, 4, 0, 1}));
  outer->release();
}

TEST_F(AnimationPlayers, TracksPastTheLimitsAreTracedAndNotCounted) {
  AnimResource* animation = new AnimResource;
  for (int i = 0; i < 256; ++i) {
    animation->addTrack(AnimCell::getStaticTypeInfo(), AutoString(std::to_string(i).c_str()));
  }
  for (int i = 0; i < 128; ++i) {
    animation->addTrack(AnimGenerator::getStaticTypeInfo(),
                        AutoString(("g" + std::to_string(i)).c_str()));
  }
  AnimSequencer player(nullptr);
  testing::internal::CaptureStderr();
  player.setResource(animation);
  const std::string traces = testing::internal::GetCapturedStderr();
  EXPECT_NE(traces.find("Too many cell.\n"), std::string::npos);
  EXPECT_NE(traces.find("Too many generator.\n"), std::string::npos);
  EXPECT_EQ(player.getTrackType(254), 1u);
  EXPECT_EQ(player.getTrackType(255), 0u);
  EXPECT_EQ(player.getTrackType(256 + 126), 3u);
  EXPECT_EQ(player.getTrackType(256 + 127), 0u);
  EXPECT_EQ(counts(player), (std::vector<unsigned int>{0, 255, 0, 127}));
  animation->release();
}

TEST_F(AnimationPlayers, TheTextureIsNamedInTheTypeDependentData) {
  TextureResource* texture = new TextureResource;
  texture->setPath("intermediate/chara/face.tga");
  AnimResource* animation = new AnimResource;
  animation->setTexture(texture);
  EXPECT_EQ(texture->getRef(), 2);
  ASSERT_EQ(animation->getTypeDependentDataSize(), 11u);
  EXPECT_EQ(std::memcmp(animation->getTypeDependentData(), "chara/face", 11), 0);
  animation->clearModify();
  animation->setTexture(nullptr);
  EXPECT_EQ(texture->getRef(), 1);
  EXPECT_EQ(animation->getTypeDependentDataSize(), 0u);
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
  texture->release();
  ASSERT_EQ(texture->getRef(), 1);
  animation->setTexture(animation->getTexture());
  EXPECT_EQ(animation->getTexture(), texture);
  EXPECT_EQ(texture->getRef(), 1);
  ASSERT_EQ(animation->getTypeDependentDataSize(), 11u);
  EXPECT_EQ(std::memcmp(animation->getTypeDependentData(), "chara/face", 11), 0);
  animation->release();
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
  generator->setLifeDuration(100);
  generator->generate(1);
  player.play();
  player.update(sFixed(3.0f));
  EXPECT_TRUE(generator->getParticle(0).isAlive());
  EXPECT_EQ(float(generator->getParticle(0).age), 3.0f);
  animation->release();
}

}  // namespace
