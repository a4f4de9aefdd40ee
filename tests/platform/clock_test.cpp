/*
 * Checks the platform clock against the standard library: the unit and rate of its ticks, the
 * length of its sleeps, the processor counts, and the hooks that swap in a fake clock and sleep.
 * The two fakes work through globals, one holding the time to report and one summing the sleeps
 * asked for, so the hook test sets both before it reads anything back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::uint64_t gFakeNow = 0;
std::uint64_t fakeClock() { return gFakeNow; }
std::uint32_t gSlept = 0;
void fakeSleep(std::uint32_t milliseconds) { gSlept += milliseconds; }

TEST(Clock, TimeBaseIsOneToOne) {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 0;
  platform::clockTimeBase(&numerator, &denominator);
  EXPECT_EQ(numerator, 1u);
  EXPECT_EQ(denominator, 1u);
}

TEST(Clock, TicksAreMonotonicNanoseconds) {
  std::uint64_t before = platform::monotonicTicks();
  auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::uint64_t after = platform::monotonicTicks();
  auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - wallBefore);
  ASSERT_GE(after, before);
  EXPECT_GE(after - before, 20000000u);
  // The first tick reading comes just before wallBefore, so the ticks may span slightly more than
  // the wall interval; the extra millisecond covers that gap.
  EXPECT_LE(after - before, static_cast<std::uint64_t>(wall.count()) + 1000000u);
}

TEST(Clock, SleepWaitsAtLeastTheWholeMilliseconds) {
  for (std::uint32_t ms : {1u, 5u, 12u}) {
    std::uint64_t before = platform::monotonicTicks();
    platform::sleepMilliseconds(ms);
    EXPECT_GE(platform::monotonicTicks() - before, ms * 1000000ull) << ms;
  }
}

TEST(Clock, ProcessorCountIsThatOfTheMachine) {
  unsigned int expected = std::thread::hardware_concurrency();
  EXPECT_GE(platform::processorCount(), 1u);
  // The standard lets hardware_concurrency return 0 when the count is unknown; there is then
  // nothing to compare with.
  if (expected) {
    EXPECT_EQ(platform::processorCount(), expected);
  }
}

TEST(Clock, TestHooksReplaceClockAndSleepUntilRestored) {
  platform::setClockForTesting(fakeClock);
  platform::setSleepForTesting(fakeSleep);
  gFakeNow = 42;
  EXPECT_EQ(platform::monotonicTicks(), 42u);
  gSlept = 0;
  std::uint64_t realBefore = std::chrono::steady_clock::now().time_since_epoch().count();
  platform::sleepMilliseconds(1000);
  EXPECT_EQ(gSlept, 1000u);
  EXPECT_LT(std::chrono::steady_clock::now().time_since_epoch().count() - realBefore, 500000000);
  // Null puts the real function back. A fake left in place would hold the time at 42 for later
  // tests in the process.
  platform::setClockForTesting(nullptr);
  platform::setSleepForTesting(nullptr);
  EXPECT_GT(platform::monotonicTicks(), 42u);
}

TEST(Clock, UsableProcessorsAreAtLeastOneAndAtMostAll) {
  const std::uint32_t usable = platform::usableProcessorCount();
  EXPECT_GE(usable, 1u);
  EXPECT_LE(usable, platform::processorCount());
}

}  // namespace
