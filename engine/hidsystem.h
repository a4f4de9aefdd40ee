// Owns the platform's list of HID devices and hands out the devices of a given kind; the
// keyboard system takes its keyboards from it. Its constructor creates and registers the mouse
// and keyboard systems, so both come before it in registration order. No frame work of its own;
// destroyed last of all systems, after its users.
#pragma once

#include "engine/system.h"
#include "foundation/vector.h"
#include "platform/hid.h"

class HIDSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(HIDSystem, "System")

 public:
  // No device list at all is a fatal error with an empty message.
  static HIDSystem* create();
  static HIDSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // Destroyed after the mouse system, then after the keyboard system.
  void setup() override;

  // Appends every valid device of the list whose usage page and usage match, in list order;
  // true when one was appended.
  bool getDeviceList(Vector<platform::recDevice>& devices, int usagePage, int usage);

 private:
  HIDSystem();
  ~HIDSystem() override;

  static HIDSystem* mpInstance;
};
