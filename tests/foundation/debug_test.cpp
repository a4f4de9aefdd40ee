#include "foundation/debug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/alert.h"

TEST(DebugTrace, WritesTextUnchangedWithoutPrefixOrNewline) {
  struct Case {
    const char* format;
    const char* arg;
    const char* expected;
  };
  const Case kCases[] = {
      {"RenderSystem : start.\n", nullptr, "RenderSystem : start.\n"},
      {"Property %s not found.\n", "a%sb", "Property a%sb not found.\n"},
      {"no newline", nullptr, "no newline"},
  };
  for (const Case& c : kCases) {
    testing::internal::CaptureStderr();
    if (c.arg)
      DEV_TRACE(c.format, c.arg);
    else
      DEV_TRACE("%s", c.format);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.format;
  }
}

TEST(DebugTrace, CutsAt1023Characters) {
  std::string longText(3000, 'x');
  testing::internal::CaptureStderr();
  DEV_TRACE("%s", longText.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(1023, 'x'));
}

// The last note stands until cleared, formatted once (a note may quote the one before), cut to
// its buffer; another thread's notes are its own.
TEST(FailReason, KeepsTheLastNoteOfItsOwnThread) {
  FailReason::clear();
  EXPECT_STREQ(FailReason::get(), "");
  FailReason::note("larger than %u bytes", 1048576u);
  EXPECT_STREQ(FailReason::get(), "larger than 1048576 bytes");
  FailReason::note("%s, again", FailReason::get());
  EXPECT_STREQ(FailReason::get(), "larger than 1048576 bytes, again");
  std::thread other([] {
    EXPECT_STREQ(FailReason::get(), "");
    FailReason::note("Permission denied");
  });
  other.join();
  EXPECT_STREQ(FailReason::get(), "larger than 1048576 bytes, again");
  FailReason::note("%s", std::string(1000, 'x').c_str());
  EXPECT_EQ(std::string(FailReason::get()), std::string(255, 'x'));
  FailReason::clear();
  EXPECT_STREQ(FailReason::get(), "");
}

TEST(DebugDeathTest, AssertionWritesFileLineAndMessage) {
  EXPECT_DEATH(dev_assert("Invalid size.", "foundation/list.h", 205),
               "^foundation/list\\.h\\(205\\) : Invalid size\\.\n$");
}

TEST(DebugDeathTest, CheckMacroNamesItsOwnSource) {
  EXPECT_DEATH(DEV_CHECK(1 + 1 == 3, "Stack underflow."),
               "tests/foundation/debug_test\\.cpp\\([0-9]+\\) : Stack underflow\\.");
}

TEST(DebugDeathTest, ErrorWritesMessageWithoutNewline) {
  EXPECT_DEATH(DEV_ERROR("Getting root path failed."), "^Getting root path failed\\.$");
}

// With alerts on but no display the stop still writes its text and ends: nothing waits.
TEST(DebugDeathTest, HeadlessStopWithAlertsOnNeverWaits) {
  EXPECT_DEATH(
      {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::setStopAlertsEnabled(true);
        dev_assert("Invalid size.", "foundation/list.h", 205);
      },
      "^foundation/list\\.h\\(205\\) : Invalid size\\.\n$");
  EXPECT_DEATH(
      {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::setStopAlertsEnabled(true);
        DEV_ERROR("Texture creation failed.\n");
      },
      "^Texture creation failed\\.\n$");
}

namespace {

// Says what it was given on standard error, then returns.
void tellingHook(const char* message, const char* file, unsigned int line) {
  std::fprintf(stderr, "hook %s %u %s\n", file, line, message);
}

void exitingHook(const char*, const char*, unsigned int) { std::exit(3); }

}  // namespace

// A hook that returns only looks, before anything is written: the assertion still stops.
TEST(DebugDeathTest, AHookThatReturnsSeesTheAssertionWhichStillStops) {
  EXPECT_DEATH(
      {
        setAssertHook(tellingHook);
        dev_assert("Invalid tag.", "object/xmlreader.cpp", 56);
      },
      "^hook object/xmlreader\\.cpp 56 Invalid tag\\.\nobject/xmlreader\\.cpp\\(56\\) : Invalid tag\\.\n$");
}

// One that does not return takes the place of the stop: no text, its own end.
TEST(DebugDeathTest, AHookThatDoesNotReturnReplacesTheStop) {
  EXPECT_EXIT(
      {
        setAssertHook(exitingHook);
        dev_assert("Invalid tag.", "object/xmlreader.cpp", 56);
      },
      testing::ExitedWithCode(3), "^$");
}

// Fatal errors are platform failures, never a refusal: they stop whatever hook is set, and
// clearing the hook restores the plain stop of assertions.
TEST(DebugDeathTest, ErrorsAndAClearedHookStopAsBefore) {
  EXPECT_DEATH(
      {
        setAssertHook(exitingHook);
        DEV_ERROR("Not enough memory.");
      },
      "^Not enough memory\\.$");
  EXPECT_DEATH(
      {
        setAssertHook(exitingHook);
        setAssertHook(nullptr);
        dev_assert("Invalid size.", "foundation/list.h", 205);
      },
      "^foundation/list\\.h\\(205\\) : Invalid size\\.\n$");
}
