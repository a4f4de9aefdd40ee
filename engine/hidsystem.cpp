/*
 * Builds the platform's device list once, on construction, and answers each query by walking that
 * list and filtering it by usage; the list is released in the destructor.
 */
#include "engine/hidsystem.h"

#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "engine/systemmanager.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"

HIDSystem* HIDSystem::mpInstance = nullptr;

HIDSystem* HIDSystem::create() {
  if (!mpInstance) mpInstance = new HIDSystem();
  return mpInstance;
}

QUORVEL_SINGLETON_DESTROY_FINDABLE(HIDSystem)

HIDSystem::HIDSystem() {
  platform::HIDBuildDeviceList(0, 0);
  if (!platform::HIDHaveDeviceList()) DEV_ERROR("");
  // Registered here, before the application registers the HID system itself.
  SystemManager* manager = SystemManager::getInstance();
  // The device list must already be built here, as both systems receive this object while they are
  // created. mpInstance is set only after this constructor returns, so until then getInstance()
  // still gives null.
  manager->addSystem(MouseSystem::create(this));
  manager->addSystem(KeyboardSystem::create(this));
  setProcessEnable(false, false, false);
  DEV_TRACE("HIDSystem : start.\n");
}

HIDSystem::~HIDSystem() {
  platform::HIDReleaseDeviceList();
  DEV_TRACE("HIDSystem : end.\n");
}

void HIDSystem::setup() {
  // The device list outlives the systems that read it.
  addDestroyDependency(MouseSystem::getInstance());
  addDestroyDependency(KeyboardSystem::getInstance());
}

bool HIDSystem::getDeviceList(Vector<platform::recDevice>& devices, int usagePage, int usage) {
  bool found = false;
  for (platform::recDevice* device = platform::HIDGetFirstDevice(); device;
       device = platform::HIDGetNextDevice(device)) {
    // Usage page 1 with usage 6, for example, selects keyboards; validity is asked only of devices
    // that match both.
    if (device->usagePage == usagePage && device->usage == usage &&
        platform::HIDIsValidDevice(device)) {
      devices.addLast(device);
      found = true;
    }
  }
  // Entries already in the vector stay, so false does not mean it is empty.
  return found;
}
