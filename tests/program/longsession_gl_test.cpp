// The program's frame holds its work through a long session: both editors playing and stopping
// every 3 s over the sample content, 20 coordinate units, thousands of frames. Every cycle of a
// toggle after the players stopped at their ends replays the same commands, vertices and about
// the same state changes over as many UI elements as the first one did. (The frames' cost is
// measured by bench/longsession_bench.)
#include <gtest/gtest.h>

#include <string>

#include "engine/quorvel.h"
#include "tests/program/longsession.h"
#include "tests/program/programtesting.h"

namespace {

using testing_program::LongSession;

class LongSessionRun : public testing::Test {
 protected:
  void SetUp() override {
    testing_program::copySampleContent(mResources);
    testing_systems::useScriptedHID();
    mKeyboard = testing_systems::addKeyboard();
    testing::internal::CaptureStderr();
    mpApplication = new Quorvel(&testing_program::kMainInitializer);
    mpApplication->setup();
  }
  void TearDown() override {
    delete mpApplication;
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
    testing_systems::restoreHID();
  }

  // The work of one toggle cycle of frames.
  LongSession::sWork cycle() {
    LongSession::sWork sum;
    for (unsigned int i = 0; i < LongSession::kToggleFrames; ++i) sum += mSession.frame();
    return sum;
  }

  testing_program::EmptyResources mResources;
  LongSession mSession;
  Quorvel* mpApplication = nullptr;
  int mKeyboard = 0;
};

TEST_F(LongSessionRun, EveryToggleCycleReplaysTheSameWork) {
  std::string error;
  ASSERT_TRUE(mSession.start(mpApplication, mKeyboard, &error)) << error;
  // The players reach their ends in the first cycles; the overlay's frame number has four
  // digits from frame 1,000 to 9,999.
  for (unsigned int i = 0; i < 4; ++i) cycle();
  EXPECT_EQ(mSession.getSequenceTool()->getCurrentFrame(), 119u);
  const LongSession::sWork first = cycle();
  LongSession::sWork last;
  for (unsigned int i = 0; i < 8; ++i) last = cycle();
  EXPECT_GT(first.draws, 0u);
  EXPECT_EQ(last.commands, first.commands);
  EXPECT_EQ(last.draws, first.draws);
  EXPECT_EQ(last.vertices, first.vertices);
  // The job threads record into contexts in their own order, and records of equal keys keep
  // it through the sort: a few changes move between runs of the same frame, growth does not.
  EXPECT_LE(last.stateChanges, first.stateChanges + first.stateChanges / 200);
  EXPECT_GE(last.stateChanges + last.stateChanges / 200, first.stateChanges);
  EXPECT_EQ(last.elements, first.elements);
  EXPECT_LT(mpApplication->getCurrentFrame(), 10000u);
}

}  // namespace
