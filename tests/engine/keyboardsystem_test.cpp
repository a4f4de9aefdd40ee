/*
 * Runs the keyboard system against scripted HID devices and checks the three key sets it keeps:
 * held, newly pressed and newly released. The fixture sets up two keyboards and the systems over
 * them; poll then writes key values into the devices and calls update, and the tests read the
 * result through the getters and the check queries. Pressed and released come from comparing one
 * update with the one before, so the order of the polls in a test is part of what it expects.
 * Several tests bypass poll to script a device directly, add one late or remove one.
 */
#include "engine/keyboardsystem.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/hidsystem.h"
#include "engine/mousesystem.h"
#include "engine/systemmanager.h"
#include "tests/support/inspectortesting.h"
#include "tests/support/systemtesting.h"

namespace {

const long kA = 4;
const long kB = 5;
const long kLeftShift = 225;

// Two keyboards; the first also has elements above the key range, which the poll passes by.
class KeyboardSystemTest : public testing::Test {
 protected:
  // The devices have to be scripted before the systems are created, because the keyboard system
  // takes its keyboards when it is constructed. It is not created by name here: it exists once
  // HIDSystem::create has returned, as does the mouse system that TearDown destroys.
  void SetUp() override {
    testing_systems::useScriptedHID();
    mFirst = testing_systems::addKeyboard();
    mSecond = testing_systems::addKeyboard();
    platform::addScriptedHIDElement(mFirst, 256, platform::kHIDElementTypeInput);
    platform::addScriptedHIDElement(mFirst, 1000, platform::kHIDElementTypeFeature);
    SystemManager::create();
    HIDSystem::create();
    mpKeyboard = KeyboardSystem::getInstance();
  }
  void TearDown() override {
    KeyboardSystem::getInstance()->destroy();
    MouseSystem::getInstance()->destroy();
    HIDSystem::getInstance()->destroy();
    SystemManager::destroy();
    testing_systems::restoreHID();
  }

  // Holds exactly the given (keyboard, usage) keys, then polls.
  void poll(const std::vector<std::pair<int, long>>& held) {
    for (int device : {mFirst, mSecond}) {
      // Setting these usages to 0 on both devices is what makes a key missing from held count as
      // let go. A test that holds another usage through poll needs it added here, or the key stays
      // down in later polls.
      for (long usage : {kA, kB, 231L, kLeftShift, 256L, 1000L})
        platform::setScriptedHIDValue(device, usage, 0);
    }
    // The first of each pair is used as the device handle itself, so the 0 and 1 in the tables
    // rely on the two keyboards of SetUp having the handles 0 and 1.
    for (const auto& key : held) platform::setScriptedHIDValue(key.first, key.second, 1);
    mpKeyboard->update();
  }

  int mFirst;
  int mSecond;
  KeyboardSystem* mpKeyboard;
};

// One poll and what the getters return after it. Each getter gives the lowest code in its set, or
// -1 when the set is empty.
struct Frame {
  std::vector<std::pair<int, long>> held;  // keyboard 0 or 1, usage
  int keyOn;
  int keyTrgOn;
  int keyTrgOff;
};
struct KeyCase {
  const char* what;
  std::vector<Frame> frames;
};

// In the second case A and B go down together, so the first poll reports 4 as held and pressed.
// The next holds B alone: 5 is held, nothing is pressed because B was down before, and 4 is
// released. Keys are merged over the keyboards before the comparison, which is why A held on both
// and let go on one gives no release.
TEST_F(KeyboardSystemTest, SamplesGiveHeldPressedAndReleased) {
  const KeyCase kCases[] = {
      {"A held, then let go",
       {{{{0, kA}}, 4, 4, -1}, {{{0, kA}}, 4, -1, -1}, {{}, -1, -1, 4}, {{}, -1, -1, -1}}},
      {"A and B together: the lowest is reported",
       {{{{0, kA}, {0, kB}}, 4, 4, -1}, {{{0, kB}}, 5, -1, 4}, {{}, -1, -1, 5}}},
      {"one key on two keyboards is one bit; letting go of one reports no release",
       {{{{0, kA}, {1, kA}}, 4, 4, -1}, {{{1, kA}}, 4, -1, -1}, {{}, -1, -1, 4}}},
      {"a key of the last word", {{{{1, 231}}, 231, 231, -1}, {{}, -1, -1, 231}}},
      {"usages of 256 and above are ignored", {{{{0, 256}, {0, 1000}}, -1, -1, -1}}},
      {"pressed and released between two polls leaves no trace", {{{}, -1, -1, -1}}},
  };
  for (const KeyCase& c : kCases) {
    // The first empty poll lets go of anything still held, and after the second the released set
    // is empty too, so a case starts from three empty sets.
    poll({});
    poll({});
    int frame = 0;
    for (const Frame& f : c.frames) {
      poll(f.held);
      EXPECT_EQ(mpKeyboard->getKeyOn(), f.keyOn) << c.what << ", frame " << frame;
      EXPECT_EQ(mpKeyboard->getKeyTrgOn(), f.keyTrgOn) << c.what << ", frame " << frame;
      EXPECT_EQ(mpKeyboard->getKeyTrgOff(), f.keyTrgOff) << c.what << ", frame " << frame;
      ++frame;
    }
  }
}

TEST_F(KeyboardSystemTest, CheckQueriesTestOneCodeEach) {
  // Keys from both keyboards land in the same sets, so the queries need no device.
  poll({{0, kA}, {1, kB}, {0, kLeftShift}});
  EXPECT_TRUE(mpKeyboard->checkKeyOn(kA));
  EXPECT_TRUE(mpKeyboard->checkKeyOn(kB));
  EXPECT_TRUE(mpKeyboard->checkKeyOn(kLeftShift));
  EXPECT_TRUE(mpKeyboard->checkKeyTrgOn(kB));
  EXPECT_FALSE(mpKeyboard->checkKeyOff(kA));
  EXPECT_TRUE(mpKeyboard->checkKeyOff(6));
  EXPECT_FALSE(mpKeyboard->checkKeyTrgOff(kA));

  poll({{0, kA}});
  // A was down in both polls, so it is neither pressed nor released, while B and left shift, now
  // missing, are released.
  EXPECT_FALSE(mpKeyboard->checkKeyTrgOn(kA));
  EXPECT_TRUE(mpKeyboard->checkKeyTrgOff(kB));
  EXPECT_TRUE(mpKeyboard->checkKeyTrgOff(kLeftShift));
  EXPECT_FALSE(mpKeyboard->checkKeyTrgOff(kA));

  poll({});
  for (unsigned int code = 0; code < 256; ++code) {
    EXPECT_TRUE(mpKeyboard->checkKeyOff(code)) << code;
    EXPECT_FALSE(mpKeyboard->checkKeyOn(code)) << code;
  }
}

// The getters report only the lowest code, so one key is down at a time. If usage 4 stayed held,
// getKeyOn would still return 4 when 5 is tried.
TEST_F(KeyboardSystemTest, EveryUsageMapsToItsOwnBit) {
  for (long usage = 0; usage < 256; ++usage) {
    platform::setScriptedHIDValue(mFirst, usage, 1);
    mpKeyboard->update();
    EXPECT_EQ(mpKeyboard->getKeyOn(), usage);
    EXPECT_EQ(mpKeyboard->getKeyTrgOn(), usage);
    platform::setScriptedHIDValue(mFirst, usage, 0);
    mpKeyboard->update();
    EXPECT_EQ(mpKeyboard->getKeyTrgOff(), usage);
  }
}

TEST_F(KeyboardSystemTest, AnyNonZeroValueCounts) {
  // A negative value counts as down as well, so the poll tests for non-zero and not for greater
  // than zero.
  platform::setScriptedHIDValue(mFirst, kA, -1);
  mpKeyboard->update();
  EXPECT_TRUE(mpKeyboard->checkKeyOn(kA));
}

// The poll walks the input, output and feature elements whatever their page; collections
// are passed by even when they carry a usage below 256 and a value.
TEST_F(KeyboardSystemTest, OutputAndFeatureElementsCountCollectionsDoNot) {
  struct Case {
    int type;
    bool counts;
  };
  const Case kCases[] = {{platform::kHIDElementTypeOutput, true},
                         {platform::kHIDElementTypeFeature, true},
                         {platform::kHIDElementTypeCollection, false}};
  for (const Case& c : kCases) {
    // The order matters: the device and its value first, then the device list, then a new keyboard
    // system, since an existing one would keep the keyboards it was constructed with.
    testing_systems::useScriptedHID();
    int device = platform::addScriptedHIDDevice(1, 6);
    platform::addScriptedHIDElement(device, 7, c.type);
    platform::setScriptedHIDValue(device, 7, 1);
    platform::HIDBuildDeviceList(0, 0);
    // This ends the instance mpKeyboard points to, so the rest of the test uses the local pointer.
    // TearDown asks getInstance and so destroys the one created last.
    KeyboardSystem::getInstance()->destroy();
    KeyboardSystem* keyboard = KeyboardSystem::create(HIDSystem::getInstance());
    keyboard->update();
    EXPECT_EQ(keyboard->checkKeyOn(7), c.counts) << c.type;
    EXPECT_EQ(keyboard->getKeyOn(), c.counts ? 7 : -1) << c.type;
  }
}

TEST_F(KeyboardSystemTest, KeyboardsAreTakenAtConstruction) {
  int late = testing_systems::addKeyboard();
  platform::setScriptedHIDValue(late, kA, 1);
  mpKeyboard->update();
  EXPECT_EQ(mpKeyboard->getKeyOn(), -1);

  // An unplugged keyboard contributes nothing: its key is released.
  poll({{1, kB}});
  // The scripted value of B is still 1 when the device goes. The key drops out of the held set all
  // the same, and the comparison with the last poll reports it as released.
  platform::removeScriptedHIDDevice(mSecond);
  mpKeyboard->update();
  EXPECT_EQ(mpKeyboard->getKeyOn(), -1);
  EXPECT_EQ(mpKeyboard->getKeyTrgOff(), kB);
}

TEST_F(KeyboardSystemTest, TheInspectorShowsTheThreeKeySetsReadOnly) {
  testing_inspector::InspectorRecorder recorder;
  List<UIBase> widgets;
  mpKeyboard->makeUIList(widgets);
  EXPECT_EQ(widgets.size(), 3u);
  const std::vector<std::string> kLines = {
      "array KeyOn code 8 count 8 value 0 read-only mode 0 index current attribute 0",
      "array KeyTrgOn code 8 count 8 value 0 read-only mode 0 index current attribute 0",
      "array KeyTrgOff code 8 count 8 value 0 read-only mode 0 index current attribute 0"};
  EXPECT_EQ(recorder.lines(), kLines);
}

// No update has run yet. Code 0 is a valid key, so an empty set has to be told apart by -1.
TEST_F(KeyboardSystemTest, FreshSetsAreEmpty) {
  EXPECT_EQ(mpKeyboard->getKeyOn(), -1);
  EXPECT_EQ(mpKeyboard->getKeyTrgOn(), -1);
  EXPECT_EQ(mpKeyboard->getKeyTrgOff(), -1);
  EXPECT_TRUE(mpKeyboard->checkKeyOff(0));
}

}  // namespace
