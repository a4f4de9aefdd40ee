/*
 * Runs the HID system against a scripted device list and checks its life cycle, its device search
 * and its failure on missing devices. Creating it also creates the mouse and keyboard systems and
 * registers those two with the system manager, so the manager must exist first. Devices have to be
 * added to the script before create is called.
 */
#include "engine/hidsystem.h"

#include <gtest/gtest.h>

#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "engine/systemmanager.h"
#include "engine/toolsystem.h"
#include "platform/signals.h"
#include "tests/support/systemtesting.h"

namespace {

class HIDSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_systems::useScriptedHID();
    SystemManager::create();
  }
  // A test may stop at any point or destroy the HID system itself, so each instance is checked
  // first. Keyboard and mouse go before the HID system, which lists them as its destroy
  // dependencies, and the manager goes after all three.
  void TearDown() override {
    if (KeyboardSystem::getInstance()) KeyboardSystem::getInstance()->destroy();
    if (MouseSystem::getInstance()) MouseSystem::getInstance()->destroy();
    if (HIDSystem::getInstance()) HIDSystem::getInstance()->destroy();
    SystemManager::destroy();
    testing_systems::restoreHID();
  }
};

TEST_F(HIDSystemTest, CreatesAndRegistersTheMouseAndKeyboardSystems) {
  testing_systems::addKeyboard();
  testing::internal::CaptureStderr();
  HIDSystem* hid = HIDSystem::create();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MouseSystem : start.\nKeyboardSystem : start.\nHIDSystem : start.\n");
  EXPECT_EQ(HIDSystem::getInstance(), hid);
  EXPECT_EQ(HIDSystem::create(), hid);

  SystemManager* manager = SystemManager::getInstance();
  // The HID system does not register itself, so the count is two, with the mouse first.
  ASSERT_EQ(manager->getSystemNum(), 2u);
  EXPECT_EQ(manager->getSystem(0), MouseSystem::getInstance());
  EXPECT_EQ(manager->getSystem(1), KeyboardSystem::getInstance());

  struct Flags {
    System* system;
    bool preprocess, update, postprocess;
  };
  const Flags kFlags[] = {
      {hid, false, false, false},
      {MouseSystem::getInstance(), false, true, false},
      {KeyboardSystem::getInstance(), false, true, false},
  };
  for (const Flags& f : kFlags) {
    EXPECT_EQ(f.system->isPreprocessEnable(), f.preprocess) << f.system->getTypeInfo()->getName();
    EXPECT_EQ(f.system->isUpdateEnable(), f.update) << f.system->getTypeInfo()->getName();
    EXPECT_EQ(f.system->isPostprocessEnable(), f.postprocess) << f.system->getTypeInfo()->getName();
  }

  // Mouse and keyboard are destroyed after the tool overlay (none exists here).
  for (System* input : {static_cast<System*>(MouseSystem::getInstance()),
                        static_cast<System*>(KeyboardSystem::getInstance())}) {
    // setup fills the dependency list. The tool system's entry is counted even though its instance
    // is null here.
    input->setup();
    ASSERT_EQ(input->getDestroyDependency().size(), 1u);
    EXPECT_EQ(input->getDestroyDependency()[0], ToolSystem::getInstance());
  }
  hid->setup();
  const List<System>& destroy = hid->getDestroyDependency();
  ASSERT_EQ(destroy.size(), 2u);
  EXPECT_EQ(destroy[0], MouseSystem::getInstance());
  EXPECT_EQ(destroy[1], KeyboardSystem::getInstance());

  EXPECT_TRUE(platform::HIDHaveDeviceList());
  testing::internal::CaptureStderr();
  hid->destroy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "HIDSystem : end.\n");
  EXPECT_EQ(HIDSystem::getInstance(), nullptr);
  EXPECT_FALSE(platform::HIDHaveDeviceList());
}

// The list matches on usage page and usage together: page 1 with usage 5 and page 12 with usage 6
// each miss in one half. Hits are appended in device order, so the first keyboard is the second
// device. A search without a hit returns false and leaves the vector as it was.
TEST_F(HIDSystemTest, DeviceListHandsOutTheDevicesOfOneKind) {
  platform::addScriptedHIDDevice(1, 2);
  testing_systems::addKeyboard();
  platform::addScriptedHIDDevice(1, 2);
  testing_systems::addKeyboard();
  HIDSystem* hid = HIDSystem::create();

  Vector<platform::recDevice> devices;
  EXPECT_TRUE(hid->getDeviceList(devices, 1, 6));
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0], platform::HIDGetNextDevice(platform::HIDGetFirstDevice()));
  // Appended behind what the vector holds.
  EXPECT_TRUE(hid->getDeviceList(devices, 1, 2));
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(devices[2], platform::HIDGetFirstDevice());
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(devices[i]->usagePage, 1);

  EXPECT_FALSE(hid->getDeviceList(devices, 1, 5));
  EXPECT_FALSE(hid->getDeviceList(devices, 12, 6));
  EXPECT_EQ(devices.size(), 4u);
}

void createWithoutDevices() { HIDSystem::create(); }

void createWithoutKeyboard() {
  platform::addScriptedHIDDevice(1, 2);
  HIDSystem::create();
}

// The end anchor means nothing may be printed after the manager's start line, not even the mouse
// system's. That line comes from SetUp, so the child process has to run the fixture again for the
// pattern to match. In the second case a page 1, usage 2 device is present, so only the keyboard
// is missing.
TEST_F(HIDSystemTest, MissingDevicesAreFatal) {
  // No device list at all: the error has no text.
  EXPECT_EXIT(createWithoutDevices(), testing::KilledBySignal(platform::kSignalAbort),
              "SystemManager : start\\.\n$");
  EXPECT_DEATH(createWithoutKeyboard(), "Keyboard device not found\\.");
}

}  // namespace
