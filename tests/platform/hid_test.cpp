/*
 * Checks the list of HID devices, first the default one and then lists made of scripted devices
 * that the tests add themselves. A test builds the list with a usage page and usage as filter,
 * walks devices and elements with first/next calls until null, and reads element values. The list,
 * the scripted devices and the switch between the two sources last beyond a single test, so the
 * fixture resets them after each one.
 */
#include "platform/hid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

class HidTest : public testing::Test {
 protected:
  // Without this reset a scripted device would carry over, and the test that expects no list from
  // an empty script would find one.
  void TearDown() override {
    HIDReleaseDeviceList();
    clearScriptedHIDDevices();
    setScriptedHIDForTesting(false);
  }
};

// Collects the usages in walk order, so callers check order, gaps and the mask in one comparison;
// a walk that starts with null gives an empty vector.
std::vector<long> walkUsages(recDevice* device, int mask) {
  std::vector<long> usages;
  for (recElement* e = HIDGetFirstDeviceElement(device, mask); e;
       e = HIDGetNextDeviceElement(e, mask))
    usages.push_back(e->usage);
  return usages;
}

TEST_F(HidTest, SdlListIsOneKeyboardWithTheKeyboardUsages) {
  ASSERT_TRUE(HIDBuildDeviceList(0, 0));
  ASSERT_TRUE(HIDHaveDeviceList());
  recDevice* keyboard = HIDGetFirstDevice();
  ASSERT_NE(keyboard, nullptr);
  // In the HID usage tables page 1 is generic desktop, where usage 6 is a keyboard and 2 a mouse.
  EXPECT_EQ(keyboard->usagePage, 1);
  EXPECT_EQ(keyboard->usage, 6);
  EXPECT_EQ(HIDGetNextDevice(keyboard), nullptr);
  EXPECT_TRUE(HIDIsValidDevice(keyboard));

  std::vector<long> usages = walkUsages(keyboard, kHIDElementTypeIO);
  ASSERT_EQ(usages.size(), 256u);
  // Usage u must sit at index u, so a gap, a repeat or another order fails.
  for (long u = 0; u < 256; ++u) EXPECT_EQ(usages[static_cast<size_t>(u)], u);
  // Without a focused window no key is down.
  for (recElement* e = HIDGetFirstDeviceElement(keyboard, kHIDElementTypeIO); e;
       e = HIDGetNextDeviceElement(e, kHIDElementTypeIO))
    EXPECT_EQ(HIDGetElementValue(keyboard, e), 0) << e->usage;

  HIDReleaseDeviceList();
  EXPECT_FALSE(HIDHaveDeviceList());
  EXPECT_EQ(HIDGetFirstDevice(), nullptr);
}

TEST_F(HidTest, ScriptedDevicesAreListedInOrderAndFiltered) {
  setScriptedHIDForTesting(true);
  addScriptedHIDDevice(1, 2);  // a mouse
  addScriptedHIDDevice(1, 6);
  addScriptedHIDDevice(1, 6);

  // Zero for both page and usage filters nothing: the mouse and both keyboards are listed, in the
  // order they were added.
  ASSERT_TRUE(HIDBuildDeviceList(0, 0));
  recDevice* first = HIDGetFirstDevice();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->usage, 2);
  recDevice* second = HIDGetNextDevice(first);
  ASSERT_NE(second, nullptr);
  recDevice* third = HIDGetNextDevice(second);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(HIDGetNextDevice(third), nullptr);

  // Built again with no release between. The filter drops the mouse, so the first device is now a
  // keyboard and the other keyboard follows it.
  ASSERT_TRUE(HIDBuildDeviceList(1, 6));
  recDevice* keyboard = HIDGetFirstDevice();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->usage, 6);
  EXPECT_NE(HIDGetNextDevice(keyboard), nullptr);

  // A filter that matches nothing makes the build fail and also drops the list of the build
  // before, rather than keeping the two keyboards.
  EXPECT_FALSE(HIDBuildDeviceList(1, 5));
  EXPECT_FALSE(HIDHaveDeviceList());
}

TEST_F(HidTest, NoScriptedDeviceMeansNoList) {
  setScriptedHIDForTesting(true);
  EXPECT_FALSE(HIDBuildDeviceList(0, 0));
  EXPECT_FALSE(HIDHaveDeviceList());
  EXPECT_EQ(HIDGetFirstDevice(), nullptr);
}

TEST_F(HidTest, ElementWalkHonoursTheKindMaskAndValuesAreLive) {
  setScriptedHIDForTesting(true);
  int d = addScriptedHIDDevice(1, 6);
  addScriptedHIDElement(d, 1, kHIDElementTypeCollection);
  addScriptedHIDElement(d, 4, kHIDElementTypeInput);
  addScriptedHIDElement(d, 5, kHIDElementTypeOutput);
  addScriptedHIDElement(d, 6, kHIDElementTypeFeature);
  ASSERT_TRUE(HIDBuildDeviceList(0, 0));
  recDevice* device = HIDGetFirstDevice();

  // The IO mask covers input, output and feature elements but not collections, so usage 1 is left
  // out here and appears only under its own mask.
  EXPECT_EQ(walkUsages(device, kHIDElementTypeIO), (std::vector<long>{4, 5, 6}));
  EXPECT_EQ(walkUsages(device, kHIDElementTypeInput), (std::vector<long>{4}));
  EXPECT_EQ(walkUsages(device, kHIDElementTypeCollection), (std::vector<long>{1}));

  recElement* a = HIDGetFirstDeviceElement(device, kHIDElementTypeInput);
  EXPECT_EQ(HIDGetElementValue(device, a), 0);
  // The element is fetched once and the list is not rebuilt, so the changed value must come
  // through the same pointer.
  setScriptedHIDValue(d, 4, 1);
  EXPECT_EQ(HIDGetElementValue(device, a), 1);
  setScriptedHIDValue(d, 4, 0);
  EXPECT_EQ(HIDGetElementValue(device, a), 0);
}

TEST_F(HidTest, UnpluggedDeviceLeavesTheList) {
  setScriptedHIDForTesting(true);
  int a = addScriptedHIDDevice(1, 6);
  int b = addScriptedHIDDevice(1, 6);
  addScriptedHIDElement(a, 4, kHIDElementTypeInput);
  addScriptedHIDElement(b, 4, kHIDElementTypeInput);
  setScriptedHIDValue(a, 4, 1);
  ASSERT_TRUE(HIDBuildDeviceList(0, 0));
  recDevice* first = HIDGetFirstDevice();
  recDevice* second = HIDGetNextDevice(first);
  // Taken while the device is still plugged in, to try the old pointers after its removal.
  recElement* key = HIDGetFirstDeviceElement(first, kHIDElementTypeIO);

  removeScriptedHIDDevice(a);
  EXPECT_FALSE(HIDIsValidDevice(first));
  EXPECT_TRUE(HIDIsValidDevice(second));
  EXPECT_EQ(HIDGetFirstDevice(), second);
  EXPECT_EQ(HIDGetFirstDeviceElement(first, kHIDElementTypeIO), nullptr);
  EXPECT_EQ(HIDGetNextDeviceElement(key, kHIDElementTypeIO), nullptr);
  // The value was set to 1 before the removal, so 0 shows that the old state is no longer
  // reported.
  EXPECT_EQ(HIDGetElementValue(first, key), 0);

  // A rebuilt list no longer has it.
  ASSERT_TRUE(HIDBuildDeviceList(0, 0));
  recDevice* only = HIDGetFirstDevice();
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(HIDGetNextDevice(only), nullptr);
}

}  // namespace
