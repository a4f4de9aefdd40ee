/*
 * Builds the keyboard state of one frame from two sources, the HID devices and the application's
 * key events. The constructor fetches the device list, and each update() walks the elements of
 * those devices. It first keeps the last held set, then gathers the new one, lets the key events
 * override it, and last compares the two for presses and releases. The queries read the results
 * until the next update(), so they give the same answer throughout a frame.
 */
#include "engine/keyboardsystem.h"

#include "engine/application.h"
#include "engine/hidsystem.h"
#include "engine/toolsystem.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "object/property.h"
#include "object/upcalls.h"

KeyboardSystem* KeyboardSystem::mpInstance = nullptr;

namespace {

const int kUsagePageGenericDesktop = 1;
const int kUsageKeyboard = 6;

}  // namespace

KeyboardSystem* KeyboardSystem::create(HIDSystem* hidSystem) {
  // Only the call that makes the instance uses hidSystem; later calls return the existing one.
  if (!mpInstance) mpInstance = new KeyboardSystem(hidSystem);
  return mpInstance;
}

QUORVEL_SINGLETON_DESTROY_FINDABLE(KeyboardSystem)

KeyboardSystem::KeyboardSystem(HIDSystem* hidSystem) : mDevices(0) {
  for (unsigned int w = 0; w < kWordNum; ++w) {
    mPreviousKey[w] = 0;
    mKeyOn[w] = 0;
    mKeyTrgOn[w] = 0;
    mKeyTrgOff[w] = 0;
  }
  if (!hidSystem->getDeviceList(mDevices, kUsagePageGenericDesktop, kUsageKeyboard))
    DEV_ERROR("Keyboard device not found.");
  setProcessEnable(false, true, false);
  DEV_TRACE("KeyboardSystem : start.\n");
}

KeyboardSystem::~KeyboardSystem() { DEV_TRACE("KeyboardSystem : end.\n"); }

void KeyboardSystem::setup() { addDestroyDependency(ToolSystem::getInstance()); }

void KeyboardSystem::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions readOnly = {true, 0, ~0u, 0, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorArray,
                        new ReferenceProperty<u32>("KeyOn", mKeyOn, kWordNum), readOnly);
  InspectorWidgets::add(list, InspectorWidgets::eEditorArray,
                        new ReferenceProperty<u32>("KeyTrgOn", mKeyTrgOn, kWordNum), readOnly);
  InspectorWidgets::add(list, InspectorWidgets::eEditorArray,
                        new ReferenceProperty<u32>("KeyTrgOff", mKeyTrgOff, kWordNum), readOnly);
}

void KeyboardSystem::update() {
  for (unsigned int w = 0; w < kWordNum; ++w) {
    mPreviousKey[w] = mKeyOn[w];
    // The poll below only sets bits, so without this a released key would stay held.
    mKeyOn[w] = 0;
  }
  // Every element with a usage below 256 and a value counts, whatever its page, so the
  // keyboards merge into one set.
  const int mask = platform::kHIDElementTypeIO;
  for (unsigned int d = 0; d < mDevices.size(); ++d) {
    platform::recDevice* device = mDevices[d];
    for (platform::recElement* element = platform::HIDGetFirstDeviceElement(device, mask); element;
         element = platform::HIDGetNextDeviceElement(element, mask)) {
      long value = platform::HIDGetElementValue(device, element);
      long usage = element->usage;
      // The range test keeps the word index within 0 to 7. Usage 225, for example, sets bit 1 of
      // word 7.
      if (usage >= 0 && usage < static_cast<long>(kKeyCodeNum) && value != 0)
        mKeyOn[usage / 32] |= 1u << (usage % 32);
    }
  }
  // Keys typed between two polls are told by the window's key events.
  static_assert(kWordNum == Application::kKeyWordNum, "One key set for both.");
  if (Application* application = Application::getInstance()) {
    u32 decided[kWordNum];
    u32 on[kWordNum];
    application->takeKeySample(decided, on);
    // A decided bit drops the polled value and takes the one in on; the other keys keep what the
    // poll found.
    for (unsigned int w = 0; w < kWordNum; ++w) mKeyOn[w] = (mKeyOn[w] & ~decided[w]) | on[w];
  }
  for (unsigned int w = 0; w < kWordNum; ++w) {
    // With 0x30 before and 0x50 now, changed is 0x60, so 0x40 was pressed and 0x20 released.
    u32 changed = mKeyOn[w] ^ mPreviousKey[w];
    mKeyTrgOn[w] = changed & mKeyOn[w];
    mKeyTrgOff[w] = changed & mPreviousKey[w];
  }
}

int KeyboardSystem::lowestBit(const u32* set) {
  for (unsigned int w = 0; w < kWordNum; ++w) {
    // A word that passes has a bit set, so the inner loop is sure to return.
    if (!set[w]) continue;
    for (unsigned int b = 0; b < 32; ++b) {
      if ((set[w] >> b) & 1u) return static_cast<int>(w * 32 + b);
    }
  }
  return -1;
}
