// The player: play head and steps, markers and their counts, interpolation of every segment
// type, triggers, rebuilding after edits, and nested players.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/sequencer/sequencertesting.h"

namespace {

typedef SequencerResource SR;

sFixed frames(float value) { return sFixed(value); }

class Player : public SequenceFixture {
 protected:
  void bind() { mPlayer.setResource(mpSequence); }
  Puppet* puppet() { return puppetOf(mPlayer); }
  // Seeks to a whole frame, or steps from there by the rest.
  void at(float frame) {
    mPlayer.seek(static_cast<unsigned int>(frame));
    const float rest = frame - std::floor(frame);
    if (rest != 0.0f) {
      mPlayer.play();
      mPlayer.update(frames(rest));
      mPlayer.stop();
    }
  }

  Sequencer mPlayer{nullptr};
};

TEST_F(Player, StepsFollowTheSequenceRate) {
  struct Case {
    u32 fps;
    s32 raw;
  };
  for (const Case& c : {Case{30, 0x8000}, Case{60, 0x10000}, Case{120, 0x20000}}) {
    mpSequence->setFPS(c.fps);
    bind();
    mPlayer.play();
    mPlayer.update(1.0f);
    EXPECT_EQ(mPlayer.getCurrentFrame().mValue, c.raw) << c.fps;
  }
}

TEST_F(Player, PlayingStopsAtTheEndFrame) {
  mpSequence->setEndFrame(10);
  bind();
  mPlayer.play();
  for (int i = 0; i < 10; ++i) mPlayer.update(frames(1.5f));
  EXPECT_FALSE(mPlayer.isPlaying());
  EXPECT_EQ(mPlayer.getCurrentFrame(), frames(10));
}

TEST_F(Player, UnboundPlayerDoesNothing) {
  mPlayer.play();
  mPlayer.update(1.0f);
  mPlayer.update(frames(3));
  mPlayer.seek(5);
  EXPECT_FALSE(mPlayer.isPlaying());
  EXPECT_EQ(mPlayer.getCurrentFrame(), sFixed::Zero);
  EXPECT_EQ(mPlayer.getTrackNum(), 0u);
}

TEST_F(Player, JumpFrameCarriesTheRestOfTheStep) {
  mpSequence->addMarker("Loop", 60);
  mpSequence->setMarkerType("Loop", SR::eMarkerJumpFrame);
  mpSequence->setMarkerTargetFrame("Loop", 0);
  bind();
  mPlayer.seek(59);
  mPlayer.play();
  mPlayer.update(frames(0.5f));
  mPlayer.update(frames(1.0f));
  EXPECT_EQ(mPlayer.getCurrentFrame(), frames(0.5f));
  // Without a limit it loops for as long as it plays.
  for (int i = 0; i < 300; ++i) mPlayer.update(frames(1.0f));
  EXPECT_TRUE(mPlayer.isPlaying());
  EXPECT_LT(mPlayer.getCurrentFrame(), frames(60));
}

TEST_F(Player, AStepPastEveryFrameLeavesTheMarkersBehind) {
  mpSequence->setEndFrame(4095);
  mpSequence->addMarker("A", 10);
  mpSequence->addMarker("B", 20);
  bind();
  mPlayer.play();
  mPlayer.update(sFixed(10000, 16));
  EXPECT_FALSE(mPlayer.isPlaying());
  EXPECT_EQ(mPlayer.getCurrentFrame(), frames(4095));
  EXPECT_EQ(SR::getMarkerFrame(*mPlayer.getCurrentMarker()), 20u);
}

TEST_F(Player, CountLimitsJumpsWithAndWithoutReset) {
  struct Case {
    bool reset;
    const char* jumps;  // per pass through the marker: J jumped, . went through
  };
  const Case kCases[] = {{false, "JJ...."}, {true, "JJ.JJ.JJ"}};
  for (const Case& c : kCases) {
    mpSequence->removeAllMarker();
    mpSequence->addMarker("Back", 20);
    mpSequence->setMarkerType("Back", SR::eMarkerJumpFrame);
    mpSequence->setMarkerTargetFrame("Back", 10);
    mpSequence->setMarkerCount("Back", 2);
    mpSequence->setMarkerReset("Back", c.reset);
    bind();
    std::string seen;
    for (std::size_t pass = 0; pass < std::strlen(c.jumps); ++pass) {
      mPlayer.seek(19);
      mPlayer.play();
      mPlayer.update(frames(1.5f));
      seen += mPlayer.getCurrentFrame() == frames(10.5f) ? 'J' : '.';
    }
    EXPECT_EQ(seen, c.jumps) << (c.reset ? "reset" : "no reset");
  }
}

TEST_F(Player, JumpTargetMakesItsTargetCurrent) {
  mpSequence->addMarker("Start", 10);
  mpSequence->addMarker("Again", 40);
  mpSequence->setMarkerType("Again", SR::eMarkerJumpTarget);
  mpSequence->setMarkerTargetName("Again", "Start");
  bind();
  mPlayer.seek(39);
  mPlayer.play();
  mPlayer.update(frames(2.0f));
  EXPECT_EQ(mPlayer.getCurrentFrame(), frames(11));
  ASSERT_NE(mPlayer.getCurrentMarker(), nullptr);
  EXPECT_EQ(SR::getMarkerFrame(*mPlayer.getCurrentMarker()), 10u);
  // Start counted no pass of its own; Again counted one.
  EXPECT_EQ(mPlayer.getPassCounters()[0], 0u);
  EXPECT_EQ(mPlayer.getPassCounters()[1], 1u);
}

TEST_F(Player, LinearAndHermiteSegments) {
  addPuppetLanes({"s32", "u8", "f32", "fixed"});
  addKey<int>("s32", 0, 10);
  addKey<int>("s32", 10, 20);
  addKey<unsigned char>("u8", 0, 20);
  addKey<unsigned char>("u8", 10, 10);
  addKey<float>("f32", 0, 0.0f, SR::eInterpolateHermite);
  addKey<float>("f32", 10, 10.0f, SR::eInterpolateHermite);
  addKey<float>("f32", 20, 0.0f, SR::eInterpolateHermite);
  addKey<sFixed>("fixed", 0, frames(0), SR::eInterpolateLinear);
  addKey<sFixed>("fixed", 10, frames(10), SR::eInterpolateHermite);
  addKey<sFixed>("fixed", 20, frames(10), SR::eInterpolateHermite);
  bind();
  at(5);
  EXPECT_EQ(puppet()->mS32, 15);
  EXPECT_EQ(puppet()->mU8, 15);
  EXPECT_FLOAT_EQ(puppet()->mF32, 5.0f);
  at(2.5f);
  EXPECT_EQ(puppet()->mS32, 12);  // 12.5 truncated
  // The HERMITE segment after a LINEAR one starts with that slope (10 per segment) and ends
  // flat at the last key: 10 + (10 t^3 - 20 t^2 + 10 t) at t = 0.5 is 11.25.
  at(15);
  const float d = 0.0f, m0 = 10.0f, t = 0.5f;
  const float expected = 10.0f + ((-2 * d + m0) * t * t * t + (3 * d - 2 * m0) * t * t + m0 * t);
  EXPECT_NEAR(static_cast<float>(puppet()->mFixed), expected, 1.0f / 65536);
  at(30);
  EXPECT_EQ(puppet()->mS32, 20);  // the last key holds
  EXPECT_EQ(puppet()->mU8, 10);
}

TEST_F(Player, BeforeTheFirstKeyItsValueHolds) {
  addPuppetLanes({"s16", "u32"});
  addKey<short>("s16", 10, 5, SR::eInterpolateLinear);
  addKey<short>("s16", 20, 15, SR::eInterpolateLinear);
  addKey<unsigned int>("u32", 10, 9, SR::eInterpolateTrigger);
  bind();
  puppet()->mU32 = 0;
  mPlayer.play();
  for (int i = 0; i < 3; ++i) mPlayer.update(frames(1));
  EXPECT_EQ(puppet()->mS16, 5);
  EXPECT_EQ(puppet()->mU32, 0u);  // a TRIGGER first key waits to be passed
  for (int i = 0; i < 12; ++i) mPlayer.update(frames(1));
  EXPECT_EQ(puppet()->mS16, 10);
  EXPECT_EQ(puppet()->mU32, 9u);
}

TEST_F(Player, CompoundValuesInterpolatePerPart) {
  addPuppetLanes({"color", "point", "f64", "s64"});
  addKey<sColor>("color", 0, sColor(0, 100, 200, 255));
  addKey<sColor>("color", 10, sColor(100, 0, 200, 55));
  addKey<sPoint>("point", 0, sPoint(-10, 10));
  addKey<sPoint>("point", 10, sPoint(10, -10));
  addKey<double>("f64", 0, 0.25, SR::eInterpolateConstant);
  addKey<double>("f64", 10, 8.0);
  addKey<long long>("s64", 0, -4000000000ll);
  addKey<long long>("s64", 10, 4000000000ll);
  bind();
  at(5);
  EXPECT_EQ(puppet()->mColor.red, 50);
  EXPECT_EQ(puppet()->mColor.green, 50);
  EXPECT_EQ(puppet()->mColor.blue, 200);
  EXPECT_EQ(puppet()->mColor.alpha, 155);
  EXPECT_EQ(puppet()->mPoint.x, 0);
  EXPECT_EQ(puppet()->mPoint.y, 0);
  EXPECT_EQ(puppet()->mF64, 0.25);  // CONSTANT keeps the stored double exactly
  EXPECT_EQ(puppet()->mS64, 0);
}

TEST_F(Player, OvershootSaturatesIntegerParts) {
  addPuppetLanes({"u8"});
  addKey<unsigned char>("u8", 0, 0, SR::eInterpolateHermite);
  addKey<unsigned char>("u8", 10, 255, SR::eInterpolateLinear);
  addKey<unsigned char>("u8", 11, 0, SR::eInterpolateLinear);
  bind();
  // The end tangent (-255 per frame over ten frames) overshoots 255 before frame 10.
  at(9.5f);
  EXPECT_EQ(puppet()->mU8, 255);
}

TEST_F(Player, TriggerKeyOfAPropertyActsWhenPassed) {
  addPuppetLanes({"s16"});
  addKey<short>("s16", 10, 7, SR::eInterpolateTrigger);
  bind();  // a zero step at frame 0 applies it at once
  EXPECT_EQ(puppet()->mS16, 7);
  puppet()->mS16 = 0;
  mPlayer.play();
  mPlayer.update(frames(1));  // 0 to 1: before the key, nothing
  EXPECT_EQ(puppet()->mS16, 0);
  mPlayer.seek(9);
  EXPECT_EQ(puppet()->mS16, 7);  // zero steps apply it wherever the key lies
  puppet()->mS16 = 0;
  mPlayer.play();
  mPlayer.update(frames(1));  // 9 to 10 passes it
  EXPECT_EQ(puppet()->mS16, 7);
  puppet()->mS16 = 0;
  mPlayer.update(frames(1));  // done: applied like a CONSTANT key from now on
  EXPECT_EQ(puppet()->mS16, 7);
}

TEST_F(Player, TriggersFireOncePerPass) {
  addPuppetLanes({"Count"});
  addKey<unsigned int>("Count", 10, 5, SR::eInterpolateTrigger);
  bind();
  mPlayer.play();
  for (int i = 0; i < 20; ++i) mPlayer.update(frames(1));
  EXPECT_EQ(Puppet::log(), (std::vector<std::string>{"Count 5"}));
  mPlayer.seek(10);
  EXPECT_EQ(Puppet::log().size(), 2u);
  mPlayer.seek(3);
  mPlayer.play();
  for (int i = 0; i < 8; ++i) mPlayer.update(frames(1));
  EXPECT_EQ(Puppet::log().size(), 3u);
}

TEST_F(Player, OneStepOverTwoTriggerKeysFiresTheLast) {
  addPuppetLanes({"Count", "Fire", "Switch"});
  addKey<unsigned int>("Count", 10, 10, SR::eInterpolateTrigger);
  addKey<unsigned int>("Count", 11, 11, SR::eInterpolateTrigger);
  mpSequence->addKey("T", "Fire", 11, SR::eInterpolateTrigger);
  addKey<bool>("Switch", 10, true, SR::eInterpolateTrigger);
  bind();
  mPlayer.seek(9);
  mPlayer.play();
  mPlayer.update(frames(0.5f));
  Puppet::log().clear();
  mPlayer.update(frames(2.0f));  // 9.5 to 11.5
  EXPECT_EQ(Puppet::log(), (std::vector<std::string>{"Count 11", "Fire", "Switch on"}));
}

TEST_F(Player, EditsAreReplayedAtTheCurrentFrame) {
  addPuppetLanes({"s32"});
  addKey<int>("s32", 0, 10, SR::eInterpolateConstant);
  bind();
  mPlayer.seek(5);
  EXPECT_EQ(puppet()->mS32, 10);
  const u32 builds = mPlayer.getBuildCount();
  const int edited = 42;
  mpSequence->setKeyParameter("T", "s32", 0, &edited);
  mpSequence->clearUpdate();  // the frame passed: only the generation tells
  mPlayer.update(sFixed::Zero);
  EXPECT_EQ(mPlayer.getBuildCount(), builds + 1);
  EXPECT_EQ(mPlayer.getCurrentFrame(), frames(5));
  EXPECT_EQ(puppet()->mS32, 42);
  mPlayer.update(sFixed::Zero);
  EXPECT_EQ(mPlayer.getBuildCount(), builds + 1);
}

// Each frame the sequence is edited after the player stepped, and the marks are cleared in
// between: the player must never read a freed array (the address sanitizer watches).
TEST_F(Player, EveryFramesEditIsPlayedSafely) {
  addPuppetLanes({"s32", "Count"});
  bind();
  mPlayer.play();
  for (u32 frame = 0; frame < 60; ++frame) {
    mPlayer.update(frames(1));
    if (!mPlayer.isPlaying()) mPlayer.play();
    mpSequence->clearUpdate();
    // Ahead of the play head, so the next step passes them.
    addKey<int>("s32", frame + 2, static_cast<int>(frame + 2));
    addKey<unsigned int>("Count", frame + 2, frame + 2, SR::eInterpolateTrigger);
    if (frame % 3 == 0) mpSequence->removeKey("T", "s32", frame);
    mpSequence->addMarker(AutoString(std::to_string(frame).c_str()), frame + 3);
    mpSequence->clearUpdate();
  }
  EXPECT_EQ(puppet()->mS32, 60);
  EXPECT_EQ(Puppet::log().size(), 59u);
}

TEST_F(Player, SeeksFindTheLastKeyAtOrBeforeTheFrame) {
  addPuppetLanes({"s32", "u16"});
  mpSequence->setEndFrame(400);
  for (u32 frame = 3; frame < 300; frame += 3) {
    addKey<int>("s32", frame, static_cast<int>(frame), SR::eInterpolateConstant);
    addKey<unsigned short>("u16", frame, static_cast<u16>(frame), SR::eInterpolateConstant);
  }
  // A native file may hold keys out of order: the walk from the first key stops at the first
  // later one, and the search must give what the walk gives.
  SR::sLaneRecord* lane = mpSequence->findNativeLane("T", "u16");
  SR::writeWord(lane->keys + 10 * lane->keyStride, 0x10000 * 33 + 290);  // frame 290, value 33
  bind();
  struct Case {
    u32 frame;
    int s32;
    unsigned short u16;
  };
  const Case kCases[] = {{0, 3, 3},       {3, 3, 3},       {4, 3, 3},
                         {32, 30, 30},    {33, 33, 30},    {34, 33, 30},
                         {298, 297, 297}, {400, 297, 297}, {150, 150, 30}};
  for (const Case& c : kCases) {
    mPlayer.seek(c.frame);
    EXPECT_EQ(puppet()->mS32, c.s32) << c.frame;
    EXPECT_EQ(puppet()->mU16, c.u16) << c.frame;
  }
}

TEST_F(Player, TracksOfUnknownOrRefusedClassesStayEmpty) {
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "A");
  mpSequence->addTrack(TypeInfo::find("ResourceSystem"), "B");  // a system is never made
  mpSequence->addTrack(Puppet::getStaticTypeInfo(), "C");
  // A native file of another program can name a class this one lacks.
  mpSequence->getTrackArray()[0].typeId = 0x12345678u;
  bind();
  ASSERT_EQ(mPlayer.getTrackNum(), 3u);
  EXPECT_EQ(mPlayer.getTrackArray()[0].object, nullptr);
  EXPECT_EQ(mPlayer.getTrackArray()[1].object, nullptr);
  EXPECT_NE(puppetOf(mPlayer, 2), nullptr);
}

TEST_F(Player, LaneOfAnotherLayoutStaysIdle) {
  addPuppetLanes({"s32"});
  addKey<int>("s32", 0, 10);
  // The class now has a u8 named "s32" would read these 8-byte keys as 4-byte ones.
  mpSequence->findNativeLane("T", "s32")->keyStride = 4;
  bind();
  EXPECT_EQ(mPlayer.getTrackArray()[0].lanes[0].control, nullptr);
  EXPECT_EQ(puppet()->mS32, 0);
}

// Players inside players: a sequence whose track object is a player.
// Marker records as a file or an edit in memory may leave them; the player's walk over them
// must end within each update.
TEST_F(Player, EveryMarkerOrderPlaysWithBoundedWorkPerUpdate) {
  struct sMarker {
    u32 frame;
    u32 type;
    u32 target;  // frame or index
    u32 count;
  };
  struct Case {
    const char* what;
    std::vector<sMarker> markers;
    bool cut;  // the walk reaches its bound
  };
  const Case kCases[] = {
      {"out of order",
       {{0, SR::eMarkerTarget, 0, 0},
        {3, SR::eMarkerTarget, 0, 0},
        {0, SR::eMarkerJumpFrame, 0, 0}},
       true},
      {"duplicates", {{5, SR::eMarkerJumpFrame, 5, 0}, {5, SR::eMarkerJumpTarget, 0, 0}}, false},
      {"jump to itself", {{5, SR::eMarkerJumpTarget, 0, 0}}, false},
      {"frame to itself", {{5, SR::eMarkerJumpFrame, 5, 0}}, false},
      {"back and forth", {{2, SR::eMarkerJumpFrame, 8, 0}, {8, SR::eMarkerJumpFrame, 2, 0}}, false},
  };
  addPuppetLanes({"Fire", "s32"});
  addKey<int>("s32", 0, 0);
  addKey<int>("s32", 60, 600);
  mpSequence->addKey("T", "Fire", 4, SR::eInterpolateTrigger);
  mpSequence->setEndFrame(60);
  for (const Case& c : kCases) {
    mpSequence->removeAllMarker();
    for (std::size_t m = 0; m < c.markers.size(); ++m)
      mpSequence->addMarker(("M" + std::to_string(m)).c_str(), static_cast<u32>(m + 1));
    ASSERT_EQ(mpSequence->getMarkerNum(), c.markers.size());
    for (std::size_t m = 0; m < c.markers.size(); ++m) {
      SR::sMarkerRecord& record = mpSequence->getMarkerArray()[m];
      SR::setMarkerFrame(record, c.markers[m].frame);
      SR::setMarkerType(record, c.markers[m].type);
      SR::setMarkerTargetFrame(record, c.markers[m].target);
      SR::setMarkerTargetIndex(record, c.markers[m].target);
      SR::setMarkerCount(record, c.markers[m].count);
    }
    bind();
    mPlayer.play();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10000; ++i) {
      if (!mPlayer.isPlaying()) {
        mPlayer.seek(0);
        mPlayer.play();
      }
      mPlayer.update(frames(i % 7 == 0 ? 33.0f : 1.0f));
      EXPECT_LE(mPlayer.getCurrentFrame(), frames(60)) << c.what;
      EXPECT_GE(mPlayer.getCurrentFrame(), sFixed::Zero) << c.what;
      Puppet::log().clear();
    }
    const std::string traces = testing::internal::GetCapturedStderr();
    EXPECT_EQ(traces.find("Marker passes cut at frame") != std::string::npos, c.cut) << c.what;
    Puppet::log().clear();
  }
}

class NestedPlayer : public Player {
 protected:
  void SetUp() override {
    Player::SetUp();
    mpInner = new SequencerResourceIntermediate;
    mpInner->addTrack(Puppet::getStaticTypeInfo(), "T");
    ControlBase* control = puppetControl("s32");
    mpInner->addLane("T", control);
    delete control;
    for (u32 frame : {0u, 10u}) {
      mpInner->addKey("T", "s32", frame, SR::eInterpolateLinear);
      int value = static_cast<int>(frame) * 10;
      mpInner->setKeyParameter("T", "s32", frame, &value);
    }
    mpSequence->addTrack(Sequencer::getStaticTypeInfo(), "T");
  }
  void TearDown() override {
    mPlayer.setResource(nullptr);
    mpInner->release();
    Player::TearDown();
  }
  Sequencer* inner() { return static_cast<Sequencer*>(mPlayer.getTrackArray()[0].object); }

  SequencerResourceIntermediate* mpInner = nullptr;
};

TEST_F(NestedPlayer, InnerPlayerStepsWithTheOuterAndSeesEdits) {
  bind();
  inner()->setResource(mpInner);
  inner()->play();
  mPlayer.play();
  for (int i = 0; i < 5; ++i) mPlayer.update(frames(1));
  Puppet* innerPuppet = puppetOf(*inner());
  ASSERT_NE(innerPuppet, nullptr);
  EXPECT_EQ(innerPuppet->mS32, 50);

  // Edited while the outer player is stopped: the inner one rebuilds when it is stepped again.
  mPlayer.stop();
  mPlayer.update(frames(1));
  int value = 1000;
  mpInner->setKeyParameter("T", "s32", 10, &value);
  mpInner->addKey("T", "s32", 20, SR::eInterpolateConstant);
  mpInner->clearUpdate();
  mPlayer.update(frames(1));
  mPlayer.play();
  mPlayer.update(frames(1));
  EXPECT_EQ(puppetOf(*inner())->mS32, 600);
}

}  // namespace
