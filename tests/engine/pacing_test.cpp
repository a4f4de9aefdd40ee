#include "engine/application.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace {

// Ticks are nanoseconds (time base 1/1). With the rates 60, 20 and 240:
const std::uint64_t kFrame = 16666666;    // ticks per frame
const std::uint64_t kShortest = 4166666;  // ticks per maximum-rate frame
const std::uint64_t kLongest = 50000000;  // ticks per minimum-rate frame
const std::uint64_t kStart = 1000000000000ull;
const std::uint64_t kMs = 1000000;

std::uint64_t gNow = 0;
std::vector<std::uint32_t> gSleeps;

std::uint64_t fakeClock() { return gNow; }
void fakeSleep(std::uint32_t milliseconds) { gSleeps.push_back(milliseconds); }

class PacedApplication : public Application {
 public:
  explicit PacedApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float delta) override {
    deltas.push_back(delta);
    frames.push_back(getCurrentFrame());
    // What the frame itself takes counts against the sleep.
    gNow += frameCost;
  }
  using Application::checkInterval;

  // Clears the record of earlier ticks, then ticks at the given clock reading.
  void tickAt(std::uint64_t now) {
    deltas.clear();
    frames.clear();
    gSleeps.clear();
    gNow = now;
    checkInterval();
  }

  std::vector<float> deltas;
  std::vector<std::uint32_t> frames;
  std::uint64_t frameCost = 0;
};

const Application::sInitializer kVariable = {"Quorvel", 64, 48, 60, 20, 240};
const Application::sInitializer kFixed = {"Quorvel", 64, 48, 60, 60, 60};

struct Pacing : testing::Test {
  void SetUp() override {
    platform::setClockForTesting(fakeClock);
    platform::setSleepForTesting(fakeSleep);
  }
  void TearDown() override {
    platform::setClockForTesting(nullptr);
    platform::setSleepForTesting(nullptr);
  }
};

float deltaOf(std::uint64_t elapsed) {
  return static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(kFrame));
}

TEST_F(Pacing, FirstTickOnlyStartsTheClocks) {
  for (const Application::sInitializer* init : {&kVariable, &kFixed}) {
    PacedApplication app(init);
    app.tickAt(kStart);
    EXPECT_TRUE(app.deltas.empty());
    EXPECT_TRUE(gSleeps.empty());
    EXPECT_EQ(app.getCurrentFrame(), 0u);
    EXPECT_EQ(app.getAverageFrameRate(), 0.0f);
  }
}

TEST_F(Pacing, VariableRateTickAfterTheLastFrame) {
  struct Case {
    std::uint64_t after;  // ticks since the last frame started
    bool frame;
    float delta;
    std::vector<std::uint32_t> sleeps;
  };
  const Case kCases[] = {
      {1 * kMs, false, 0.0f, {2}},  // 3.17 ms left: 3 whole, less 1
      {2 * kMs, false, 0.0f, {1}},
      {3 * kMs, false, 0.0f, {}},  // 1 whole millisecond left, less 1
      {kShortest - 1, false, 0.0f, {}},
      {kShortest, true, deltaOf(kShortest), {3}},  // about 0.25; the next slot is 4.17 ms away
      {kFrame, true, 1.0f, {3}},
      {kLongest, true, deltaOf(kLongest), {3}},   // about 3.0
      {100 * kMs, true, deltaOf(kLongest), {3}},  // counted as 50 ms at most
  };
  for (const Case& c : kCases) {
    PacedApplication app(&kVariable);
    app.tickAt(kStart);
    app.tickAt(kStart + c.after);
    EXPECT_EQ(gSleeps, c.sleeps) << c.after;
    if (!c.frame) {
      EXPECT_TRUE(app.deltas.empty()) << c.after;
      EXPECT_EQ(app.getCurrentFrame(), 0u) << c.after;
      continue;
    }
    ASSERT_EQ(app.deltas.size(), 1u) << c.after;
    EXPECT_EQ(app.deltas[0], c.delta) << c.after;
    EXPECT_EQ(app.getDeltaTime(), c.delta) << c.after;
    EXPECT_EQ(app.frames[0], 1u) << "the frame number is counted before update";
  }
  EXPECT_NEAR(deltaOf(kShortest), 0.25f, 1e-6f);
  EXPECT_NEAR(deltaOf(kLongest), 3.0f, 1e-6f);
}

TEST_F(Pacing, ClampedFrameDropsTheLostTimeAndTheNextIsMeasuredFromItsTick) {
  PacedApplication app(&kVariable);
  app.tickAt(kStart);
  const std::uint64_t stalled = kStart + 100 * kMs;
  app.tickAt(stalled);
  ASSERT_EQ(app.deltas.size(), 1u);
  EXPECT_EQ(app.deltas[0], deltaOf(kLongest));
  app.tickAt(stalled + kShortest - 1);
  EXPECT_TRUE(app.deltas.empty());
  app.tickAt(stalled + kShortest);
  ASSERT_EQ(app.deltas.size(), 1u);
  EXPECT_EQ(app.deltas[0], deltaOf(kShortest));
  EXPECT_EQ(app.getCurrentFrame(), 2u);
}

TEST_F(Pacing, TheFramesOwnDurationCountsAgainstTheSleep) {
  struct Case {
    std::uint64_t cost;
    std::vector<std::uint32_t> sleeps;
  };
  const Case kCases[] = {
      {0, {3}},
      {2 * kMs, {1}},  // 2.17 ms left
      {3 * kMs, {}},
      {5 * kMs, {}},  // overran the shortest interval
  };
  for (const Case& c : kCases) {
    PacedApplication app(&kVariable);
    app.frameCost = c.cost;
    app.tickAt(kStart);
    app.tickAt(kStart + kShortest);
    ASSERT_EQ(app.deltas.size(), 1u);
    EXPECT_EQ(gSleeps, c.sleeps) << c.cost;
  }
}

TEST_F(Pacing, AverageIsTheMeanOfEach32Samples) {
  PacedApplication app(&kVariable);
  app.tickAt(kStart);
  // Intervals that differ frame to frame; two batches of 32.
  std::vector<std::uint64_t> intervals;
  for (int i = 0; i < 64; ++i)
    intervals.push_back(i % 3 == 0 ? kShortest : (i % 3 == 1 ? kFrame : 30 * kMs));
  std::uint64_t now = kStart;
  float firstAverage = 0.0f;
  for (int batch = 0; batch < 2; ++batch) {
    float sum = 0.0f;
    for (int i = 0; i < 32; ++i) {
      std::uint64_t interval = intervals[batch * 32 + i];
      sum += 60.0f / deltaOf(interval);
      now += interval;
      app.tickAt(now);
      ASSERT_EQ(app.deltas.size(), 1u);
      if (i < 31) {
        // Unchanged until the 32nd sample of the batch.
        EXPECT_EQ(app.getAverageFrameRate(), firstAverage) << batch << " " << i;
      }
    }
    EXPECT_EQ(app.getAverageFrameRate(), sum / 32.0f) << batch;
    firstAverage = app.getAverageFrameRate();
  }
  EXPECT_EQ(app.getCurrentFrame(), 64u);
}

TEST_F(Pacing, SamplesOfTheShortestAndLongestFramesAverage240And20) {
  struct Case {
    std::uint64_t interval;
    float average;
  };
  const Case kCases[] = {{kShortest, 240.0f},
                         {kFrame, 60.0f},
                         {kLongest, 20.0f},
                         {100 * kMs, 20.0f}};
  for (const Case& c : kCases) {
    PacedApplication app(&kVariable);
    app.tickAt(kStart);
    for (int i = 1; i <= 32; ++i) app.tickAt(kStart + i * c.interval);
    EXPECT_NEAR(app.getAverageFrameRate(), c.average, c.average * 1e-5f) << c.interval;
  }
}

TEST_F(Pacing, FixedRateFollowsWallTimeAndSkipsStalledFrames) {
  PacedApplication app(&kFixed);
  app.tickAt(kStart);
  // A stall of five frame times: one frame, numbered five higher, delta 1.0.
  app.tickAt(kStart + 5 * kFrame + 100);
  ASSERT_EQ(app.deltas.size(), 1u);
  EXPECT_EQ(app.deltas[0], 1.0f);
  EXPECT_EQ(app.frames[0], 5u);
  EXPECT_EQ(app.getAverageFrameRate(), 60.0f);
  EXPECT_EQ(app.getDeltaTime(), 1.0f);
  EXPECT_EQ(gSleeps, std::vector<std::uint32_t>({15}));  // 16.67 ms to the next slot
  // Same slot: no frame, sleep to the next one.
  app.tickAt(kStart + 5 * kFrame + 1 * kMs);
  EXPECT_TRUE(app.deltas.empty());
  EXPECT_EQ(gSleeps, std::vector<std::uint32_t>({14}));
  app.tickAt(kStart + 6 * kFrame);
  ASSERT_EQ(app.deltas.size(), 1u);
  EXPECT_EQ(app.getCurrentFrame(), 6u);
  // A frame that runs into the next slot leaves no sleep.
  app.frameCost = kFrame;
  app.tickAt(kStart + 7 * kFrame);
  ASSERT_EQ(app.deltas.size(), 1u);
  EXPECT_TRUE(gSleeps.empty());
}

// Without an initializer the rates are 60, 15 and 120.
TEST_F(Pacing, NoInitializerPacesBetween15And120) {
  const std::uint64_t kShortest120 = 8333333;
  const std::uint64_t kLongest15 = 66666666;
  struct Case {
    std::uint64_t after;
    bool frame;
    float delta;
  };
  const Case kCases[] = {
      {kShortest, false, 0.0f},
      {kShortest120 - 1, false, 0.0f},
      {kShortest120, true, deltaOf(kShortest120)},  // about 0.5
      {100 * kMs, true, deltaOf(kLongest15)},       // about 4.0
  };
  for (const Case& c : kCases) {
    PacedApplication app(nullptr);
    app.tickAt(kStart);
    app.tickAt(kStart + c.after);
    ASSERT_EQ(app.deltas.size(), c.frame ? 1u : 0u) << c.after;
    if (c.frame) {
      EXPECT_EQ(app.deltas[0], c.delta) << c.after;
    }
  }
  EXPECT_NEAR(deltaOf(kLongest15), 4.0f, 1e-6f);
}

TEST_F(Pacing, InitializerRatesAreClampedAroundTheNominalRate) {
  struct Case {
    Application::sInitializer init;
    std::uint64_t after;  // ticks after the first tick
    bool frame;
    float delta;
  };
  const Case kCases[] = {
      // Minimum 90 and maximum 30 both become 60: fixed rate.
      {{"Q", 64, 48, 60, 90, 30}, 5 * kFrame, true, 1.0f},
      {{"Q", 64, 48, 60, 90, 30}, kFrame - 1, false, 0.0f},
      // Minimum 90 becomes 60: no frame counts longer than one nominal frame.
      {{"Q", 64, 48, 60, 90, 240}, 100 * kMs, true, 1.0f},
      {{"Q", 64, 48, 60, 90, 240}, kShortest, true, deltaOf(kShortest)},
      // Maximum 30 becomes 60: frames at most at the nominal rate.
      {{"Q", 64, 48, 60, 20, 30}, 10 * kMs, false, 0.0f},
      {{"Q", 64, 48, 60, 20, 30}, kFrame, true, 1.0f},
      {{"Q", 64, 48, 60, 20, 30}, 100 * kMs, true, deltaOf(kLongest)},
  };
  for (const Case& c : kCases) {
    PacedApplication app(&c.init);
    app.tickAt(kStart);
    app.tickAt(kStart + c.after);
    ASSERT_EQ(app.deltas.size(), c.frame ? 1u : 0u)
        << c.init.minimumFrameRate << "/" << c.init.maximumFrameRate;
    if (c.frame) {
      EXPECT_EQ(app.deltas[0], c.delta) << c.after;
    }
  }
}

}  // namespace
