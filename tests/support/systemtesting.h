// Helpers of the engine system tests: scripted HID keyboards, window mouse and key events, and a
// system that records its phases and declares whatever dependencies a test gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/system.h"
#include "platform/eventloop.h"
#include "platform/hid.h"

namespace testing_systems {

// A mouse event of the window at content pixel (x, y).
inline platform::sWindowEvent mouseEvent(platform::eWindowEventKind kind, int x, int y,
                                         std::uint32_t button = 0) {
  platform::sWindowEvent event = {};
  event.kind = kind;
  event.hasLocation = true;
  event.x = x;
  event.y = y;
  event.button = button;
  return event;
}

// A key event of the window for the HID usage.
inline platform::sWindowEvent keyEvent(platform::eWindowEventKind kind, std::uint32_t usage) {
  platform::sWindowEvent event = {};
  event.kind = kind;
  event.key = usage;
  return event;
}

// Turns scripting on with no device; add keyboards with addKeyboard.
inline void useScriptedHID() {
  platform::HIDReleaseDeviceList();
  platform::clearScriptedHIDDevices();
  platform::setScriptedHIDForTesting(true);
}

inline void restoreHID() {
  platform::HIDReleaseDeviceList();
  platform::clearScriptedHIDDevices();
  platform::setScriptedHIDForTesting(false);
}

// A keyboard (usage page 1, usage 6) with one input element per usage 0 to 255.
inline int addKeyboard() {
  int device = platform::addScriptedHIDDevice(1, 6);
  for (long usage = 0; usage < 256; ++usage)
    platform::addScriptedHIDElement(device, usage, platform::kHIDElementTypeInput);
  return device;
}

class RecordingSystem : public System {
  QUORVEL_TYPEINFO_NAMED(RecordingSystem, "RecordingSystem", "System",
                         TypeInfo::eAttributeSingleton)

 public:
  RecordingSystem(const char* name, std::vector<std::string>* log) : mName(name), mpLog(log) {}

  void destroy() override {
    record("destroy");
    delete this;
  }
  void preprocess() override { record("preprocess"); }
  void update() override { record("update"); }
  void postprocess() override { record("postprocess"); }
  void setup() override {
    record("setup");
    if (mSetup) mSetup(this);
  }

  const std::string& getName() const { return mName; }
  // Run by setup(), where real systems declare their dependencies.
  std::function<void(RecordingSystem*)> mSetup;

 private:
  void record(const char* what) {
    if (mpLog) mpLog->push_back(mName + " " + what);
  }

  std::string mName;
  std::vector<std::string>* mpLog;
};

// The names in a resolved order: a recording system's own name, else its type's.
inline std::vector<std::string> names(const List<System>& order) {
  std::vector<std::string> out;
  for (LinkIterator<System> it = order.begin(); it != order.end(); ++it) {
    RecordingSystem* recording = dynamic_cast<RecordingSystem*>(*it);
    out.push_back(recording ? recording->getName() : std::string((*it)->getTypeInfo()->getName()));
  }
  return out;
}

}  // namespace testing_systems
