// The sample content under resources/intermediate: each file loads through the resource system
// of the program and plays (the sequence in a player, the animation in a unit over the list),
// with the values between the keys that the keys give, and the generator writes the committed
// files again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/animsequencer.h"
#include "engine/quorvel.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertrack.h"
#include "tests/program/programtesting.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;

namespace {

typedef SequencerResource SR;

using testing_program::committedContent;
const char* const kSampleFiles[] = {"sample.seq.xml", "sample.asq.xml", "sample.aml.xml"};

// The cubic through a and b with the tangents m0 and m1, at t from 0 to 1.
double hermite(double a, double b, double m0, double m1, double t) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * a + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * b +
         (t3 - t2) * m1;
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }
double clampByte(double v) { return std::min(255.0, std::max(0.0, v)); }

class SampleContent : public testing_program::SampleProgram {
 protected:
  static std::string nativePath(const char* file) { return mpFolder->native(file).string(); }
};

// The cell's position and colour at a frame of the sample sequence, from its keys: position
// (0,0) LINEAR at 0, (400,200) HERMITE at 40, (800,100) LINEAR at 80, (0,0) LINEAR at 119;
// colour red HERMITE at 0, green HERMITE at 60, blue half alpha LINEAR at 119. A HERMITE
// segment's tangent at a key is the difference to the LINEAR key before or after it, and half
// the difference between the neighbours around a HERMITE key.
void expectedCell(double f, double position[2], double colour[4]) {
  if (f <= 40) {
    position[0] = lerp(0, 400, f / 40);
    position[1] = lerp(0, 200, f / 40);
  } else if (f <= 80) {
    position[0] = hermite(400, 800, 400 - 0, 0 - 800, (f - 40) / 40);
    position[1] = hermite(200, 100, 200 - 0, 0 - 100, (f - 40) / 40);
  } else {
    position[0] = lerp(800, 0, (f - 80) / 39);
    position[1] = lerp(100, 0, (f - 80) / 39);
  }
  const double red[4] = {255, 0, 0, 255};
  const double green[4] = {0, 255, 0, 255};
  const double blue[4] = {0, 0, 255, 128};
  for (int i = 0; i < 4; ++i) {
    const double tangent = 0.5 * (blue[i] - red[i]);
    colour[i] = f <= 60 ? hermite(red[i], green[i], 0, tangent, f / 60)
                        : hermite(green[i], blue[i], tangent, 0, (f - 60) / 59);
    colour[i] = clampByte(colour[i]);
  }
}

TEST_F(SampleContent, SequenceMovesAndTintsACellAndJumpsBackOnce) {
  SequencerResourceIntermediate* sequence =
      mpResources->createResource<SequencerResourceIntermediate>("sample");
  ASSERT_NE(sequence, nullptr) << mStartTraces;
  EXPECT_EQ(sequence->getStartFrame(), 0u);
  EXPECT_EQ(sequence->getEndFrame(), 119u);
  ASSERT_EQ(sequence->getTrackNum(), 1u);
  EXPECT_EQ(sequence->getTrackArray()[0].laneCount, 2u);
  ASSERT_EQ(sequence->getMarkerNum(), 2u);
  ASSERT_NE(sequence->findMarker("Back"), nullptr);
  EXPECT_EQ(sequence->findMarker("Back")->marker_type, SR::eMarkerJumpTarget);
  {
    Sequencer player(nullptr);
    player.setResource(sequence);
    ASSERT_EQ(player.getTrackNum(), 1u);
    ASSERT_NE(player.getTrackArray()[0].object, nullptr);
    AnimCell* cell = player.getTrackArray()[0].object->cast<AnimCell>();
    ASSERT_NE(cell, nullptr);
    player.play();
    // Steps of one frame; the jump at 100 returns to "Loop" at 20 once, the second pass goes
    // on to the end, where the player stops.
    struct Case {
      u32 steps;
      u32 frame;
    };
    const Case kCases[] = {{10, 10},   {30, 30},   {55, 55},  {60, 60},  {70, 70},
                           {90, 90},   {99, 99},   {100, 20}, {105, 25}, {179, 99},
                           {180, 100}, {190, 110}, {260, 119}};
    u32 steps = 0;
    for (const Case& c : kCases) {
      for (; steps < c.steps; ++steps) player.update(1.0f);
      EXPECT_EQ(static_cast<int>(player.getCurrentFrame()), static_cast<int>(c.frame)) << c.steps;
      double position[2];
      double colour[4];
      expectedCell(c.frame, position, colour);
      const sPoint p = cell->getPosition();
      EXPECT_NEAR(p.x, position[0], 1.0) << "frame " << c.frame;
      EXPECT_NEAR(p.y, position[1], 1.0) << "frame " << c.frame;
      const sColor k = cell->getColor();
      EXPECT_NEAR(k.red, colour[0], 1.0) << "frame " << c.frame;
      EXPECT_NEAR(k.green, colour[1], 1.0) << "frame " << c.frame;
      EXPECT_NEAR(k.blue, colour[2], 1.0) << "frame " << c.frame;
      EXPECT_NEAR(k.alpha, colour[3], 1.0) << "frame " << c.frame;
    }
    EXPECT_FALSE(player.isPlaying());
  }
  sequence->release();
}

TEST_F(SampleContent, SequenceConvertsToItsNativeForm) {
  testing::internal::CaptureStderr();
  SequencerResource* native = mpResources->createResource<SequencerResource>("sample");
  const std::string traces = testing::internal::GetCapturedStderr();
  ASSERT_NE(native, nullptr) << traces;
  EXPECT_EQ(native->getTypeInfo(), SR::getStaticTypeInfo());
  EXPECT_EQ(native->getTrackNum(), 1u);
  EXPECT_EQ(native->getMarkerNum(), 2u);
  EXPECT_TRUE(TestFolder::exists(nativePath("sample.seq")));
  native->release();
}

TEST_F(SampleContent, AnimationListPlaysTwoCellsACollisionAndSparks) {
  AnimationListIntermediate* list =
      mpResources->createResource<AnimationListIntermediate>("sample");
  ASSERT_NE(list, nullptr) << mStartTraces;
  ASSERT_NE(list->getAnimation(0), nullptr);
  for (u32 slot = 1; slot < AnimationList::kSlotNum; ++slot)
    EXPECT_EQ(list->getAnimation(slot), nullptr) << slot;
  AnimResource* animation = list->getAnimation(0)->cast<AnimResource>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->getPath(), "intermediate/sample.asq.xml");
  ASSERT_NE(animation->getTexture(), nullptr);
  // The texture named "gradient" is the image converted to its native form on the way.
  EXPECT_STREQ(animation->getTexture()->getPath().c_str(), "native/gradient.tex");

  AnimationUnit* unit = new AnimationUnit;
  unit->setAnimationList(list);
  unit->setCurrentAnimation(0);
  AnimSequencer* player = unit->getSequencer(0);
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->getTrackNum(), 4u);
  EXPECT_EQ(player->getAnimCellNum(), 2u);
  EXPECT_EQ(player->getAnimCollisionNum(), 1u);
  EXPECT_EQ(player->getAnimGeneratorNum(), 1u);
  EXPECT_EQ(player->getTexture(), animation->getTexture());
  AnimCell* left = player->getTrackArray()[0].object->cast<AnimCell>();
  AnimCell* right = player->getTrackArray()[1].object->cast<AnimCell>();
  AnimCollision* body = player->getTrackArray()[2].object->cast<AnimCollision>();
  AnimGenerator* sparks = player->getTrackArray()[3].object->cast<AnimGenerator>();
  ASSERT_TRUE(left != nullptr && right != nullptr && body != nullptr && sparks != nullptr);

  // The cells swing out from 16 to 32 pixels off the centre by frame 30 and back by 59; the
  // box widens with them.
  struct Case {
    u32 frame;
    double offset;
    double width;
  };
  const Case kCases[] = {{15, 24, 80},
                         {30, 32, 96},
                         {45, lerp(32, 16, 15.0 / 29), lerp(96, 64, 15.0 / 29)}};
  u32 frame = 0;
  for (const Case& c : kCases) {
    for (; frame < c.frame; ++frame) unit->update(1.0f);
    ASSERT_EQ(unit->getCurrentFrame(), c.frame);
    EXPECT_NEAR(left->getPosition().x, -c.offset, 1.0) << c.frame;
    EXPECT_NEAR(right->getPosition().x, c.offset, 1.0) << c.frame;
    EXPECT_EQ(left->getPosition().y, 0) << c.frame;
    EXPECT_NEAR(body->getSize().width, c.width, 1.0) << c.frame;
    EXPECT_EQ(body->getSize().height, 32u) << c.frame;
  }
  // The keys at frame 0 hold through the animation.
  EXPECT_EQ(left->getUV().x, 0);
  EXPECT_EQ(right->getUV().x, 32);
  EXPECT_EQ(right->getSize().width, 32u);
  EXPECT_EQ(right->getAttribute(), static_cast<unsigned int>(AnimCell::eAttributeVisible));
  EXPECT_EQ(body->getAttribute(), 1u);
  EXPECT_EQ(sparks->getMaxParticleNum(), 32u);
  EXPECT_EQ(sparks->getRandomSeed(), 12345u);
  EXPECT_EQ(sparks->getGenerateRate(), sFixed(0.5f));
  EXPECT_EQ(sparks->getLifeDuration(), 40u);
  // Half a spark a frame, each living 40 frames: some are alive after 45 frames, never all.
  u32 alive = 0;
  for (u32 i = 0; i < sparks->getMaxParticleNum(); ++i)
    if (sparks->getParticle(i).isAlive()) ++alive;
  EXPECT_GT(alive, 10u);
  EXPECT_LE(alive, 23u);
  delete unit;
  list->release();
}

TEST(SampleContentFiles, TheGeneratorWritesTheCommittedFilesAgain) {
  TestFolder folder;
  const std::string root = folder.path("resources");
  fs::create_directories(root + "/intermediate");
  fs::create_directories(root + "/native");
  fs::copy_file(committedContent("gradient.tga"), root + "/intermediate/gradient.tga");
  const std::string program = std::string(QUORVEL_BINARY_DIR) + "/tests/make_content";
  const std::string command =
      "'" + program + "' '" + root + "' > '" + folder.path("log") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << TestFolder::readFile(folder.path("log"));
  for (const char* file : kSampleFiles) {
    const std::string made = TestFolder::readFile(root + "/intermediate/" + file);
    EXPECT_FALSE(made.empty()) << file;
    EXPECT_TRUE(made == TestFolder::readFile(committedContent(file))) << file;
  }
}

}  // namespace
