// The HID device list that the keyboard systems poll: devices named by usage page and usage,
// each with elements read by usage. On SDL the list holds one keyboard (usage page 1, usage 6)
// whose elements are the keyboard usages 0 to 255, valued from SDL's keyboard state: SDL
// scancodes are HID keyboard usages, so only keys typed into the program's window count.
// Tests replace the list with scripted devices. Main thread only.
#pragma once

namespace platform {

// Element kinds, as bits of the masks the element walk takes.
enum {
  kHIDElementTypeInput = 1 << 1,
  kHIDElementTypeOutput = 1 << 2,
  kHIDElementTypeFeature = 1 << 3,
  kHIDElementTypeCollection = 1 << 4,
  kHIDElementTypeIO = kHIDElementTypeInput | kHIDElementTypeOutput | kHIDElementTypeFeature,
};

// What callers read of a device: its primary usage page and usage.
struct recDevice {
  long usagePage;
  long usage;
};

// What callers read of an element: its usage (and page and kind).
struct recElement {
  long usagePage;
  long usage;
  int type;
};

// Builds the list of the devices whose usage page and usage match; 0 matches any. A list
// built before is released first. True when the list holds a device.
bool HIDBuildDeviceList(unsigned int usagePage, unsigned int usage);
bool HIDHaveDeviceList();
// Disposes of the list and its records; records handed out before are dead afterwards.
void HIDReleaseDeviceList();

// The devices in list order; null at the end.
recDevice* HIDGetFirstDevice();
recDevice* HIDGetNextDevice(recDevice* device);
// True while the record is in the list (a removed device leaves it).
bool HIDIsValidDevice(const recDevice* device);

// The device's elements whose kind is in the mask, in order; null at the end or when the
// device is no longer in the list.
recElement* HIDGetFirstDeviceElement(recDevice* device, int typeMask);
recElement* HIDGetNextDeviceElement(recElement* element, int typeMask);
// The element's current value; 0 when it cannot be read.
long HIDGetElementValue(recDevice* device, recElement* element);

// Test hooks. While scripting is on, HIDBuildDeviceList builds its list from the scripted
// devices instead of SDL's keyboard. Values are read when the element is read, so a test
// changes them between polls.
void setScriptedHIDForTesting(bool scripted);
// Forgets every scripted device (a built list is not touched; release it first).
void clearScriptedHIDDevices();
// Returns the device's script index.
int addScriptedHIDDevice(long usagePage, long usage);
void addScriptedHIDElement(int device, long usage, int type);
// Sets the value of every element of that usage on the device.
void setScriptedHIDValue(int device, long usage, long value);
// Unplugs the device: it leaves the built list and its elements read as gone.
void removeScriptedHIDDevice(int device);

}  // namespace platform
