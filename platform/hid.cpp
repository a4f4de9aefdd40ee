/*
 * Keeps a list of input devices and reads their element values, either from SDL's keyboard state
 * or from devices scripted by tests. HIDBuildDeviceList turns the chosen source into records; the
 * walk functions then hand out pointers into these, and HIDGetElementValue goes back to the source
 * for the current value. gRecords owns the records while gList holds the ones still listed, so a
 * record can leave the list and stay in memory until the release.
 */
#include "platform/hid.h"

#include <SDL.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

struct Device;

// Adds to the public record what the walk needs to continue from an element alone: its device and
// its position there. The functions taking a recElement cast it back to this type, so they accept
// only pointers this code handed out.
struct Element : recElement {
  Device* owner;
  unsigned int index;
};

struct Device : recDevice {
  int script;  // index of the scripted device, -1 for SDL's keyboard
  // Cleared on unplugging, so that a walk resumed from an element the caller still holds ends at
  // once.
  bool present;
  std::vector<Element> elements;
};

struct ScriptedElement {
  long usage;
  int type;
  long value;
};

// The tests' description of a device, separate from the records built from it. Its position in
// gScript is the index the test functions take, so unplugging only clears a flag and leaves the
// other indices alone.
struct ScriptedDevice {
  long usagePage;
  long usage;
  bool plugged;
  std::vector<ScriptedElement> elements;
};

const long kUsagePageGenericDesktop = 1;
const long kUsageKeyboard = 6;
const long kUsagePageKeyboard = 7;
const unsigned int kKeyboardUsages = 256;

bool gScripted = false;
std::vector<ScriptedDevice> gScript;

// The built list. Devices unplugged after the build leave gList but stay allocated until the
// release, so callers that kept a record can still ask whether it is valid.
bool gBuilt = false;
std::vector<Device*> gList;
std::vector<std::unique_ptr<Device>> gRecords;

Device* makeKeyboard() {
  std::unique_ptr<Device> device(new Device);
  device->usagePage = kUsagePageGenericDesktop;
  device->usage = kUsageKeyboard;
  device->script = -1;
  device->present = true;
  // Sized once and not changed later, because callers hold pointers to these elements and a
  // reallocation would leave them dangling.
  device->elements.resize(kKeyboardUsages);
  for (unsigned int u = 0; u < kKeyboardUsages; ++u) {
    Element& e = device->elements[u];
    e.usagePage = kUsagePageKeyboard;
    e.usage = static_cast<long>(u);
    e.type = kHIDElementTypeInput;
    // Stays right after the move into gRecords, which passes on ownership but leaves the Device at
    // its address.
    e.owner = device.get();
    e.index = u;
  }
  gRecords.push_back(std::move(device));
  return gRecords.back().get();
}

Device* makeScripted(int script) {
  const ScriptedDevice& s = gScript[static_cast<size_t>(script)];
  std::unique_ptr<Device> device(new Device);
  device->usagePage = s.usagePage;
  device->usage = s.usage;
  device->script = script;
  device->present = true;
  device->elements.resize(s.elements.size());
  for (size_t i = 0; i < s.elements.size(); ++i) {
    Element& e = device->elements[i];
    e.usagePage = 0;
    e.usage = s.elements[i].usage;
    e.type = s.elements[i].type;
    e.owner = device.get();
    e.index = static_cast<unsigned int>(i);
  }
  gRecords.push_back(std::move(device));
  return gRecords.back().get();
}

// Example: page 1 with usage 0 matches the keyboard, whereas page 7 does not, as that is the page
// of its elements.
bool matches(const Device* device, unsigned int usagePage, unsigned int usage) {
  return (usagePage == 0 || device->usagePage == static_cast<long>(usagePage)) &&
         (usage == 0 || device->usage == static_cast<long>(usage));
}

// Compares addresses without reading through the argument, so a record that has left the list can
// still be asked about. Records may be few, so a linear search serves.
Device* findInList(const recDevice* device, size_t* position) {
  for (size_t i = 0; i < gList.size(); ++i) {
    if (gList[i] == device) {
      if (position) *position = i;
      return gList[i];
    }
  }
  return nullptr;
}

Element* findFrom(Device* device, unsigned int first, int typeMask) {
  if (!device || !device->present) return nullptr;
  for (unsigned int i = first; i < device->elements.size(); ++i) {
    // Kinds are bits: an input element (2) passes the IO mask (14), while a collection (16) does
    // not.
    if (device->elements[i].type & typeMask) return &device->elements[i];
  }
  return nullptr;
}

}  // namespace

bool HIDBuildDeviceList(unsigned int usagePage, unsigned int usage) {
  // Every build starts from nothing, so it ends the life of all device and element pointers from
  // the previous one.
  HIDReleaseDeviceList();
  gBuilt = true;
  if (gScripted) {
    for (size_t i = 0; i < gScript.size(); ++i) {
      if (!gScript[i].plugged) continue;
      Device* device = makeScripted(static_cast<int>(i));
      // A device that does not match still gets a record in gRecords but is not listed, so the
      // public functions do not reach it.
      if (matches(device, usagePage, usage)) gList.push_back(device);
    }
  } else {
    Device* device = makeKeyboard();
    if (matches(device, usagePage, usage)) gList.push_back(device);
  }
  return !gList.empty();
}

bool HIDHaveDeviceList() { return gBuilt && !gList.empty(); }

void HIDReleaseDeviceList() {
  gList.clear();
  gRecords.clear();
  gBuilt = false;
}

recDevice* HIDGetFirstDevice() { return gList.empty() ? nullptr : gList.front(); }

recDevice* HIDGetNextDevice(recDevice* device) {
  size_t position = 0;
  // A device that is no longer listed has no position, so the walk ends there instead of going on
  // with its neighbour.
  if (!findInList(device, &position) || position + 1 >= gList.size()) return nullptr;
  return gList[position + 1];
}

bool HIDIsValidDevice(const recDevice* device) { return findInList(device, nullptr) != nullptr; }

recElement* HIDGetFirstDeviceElement(recDevice* device, int typeMask) {
  return findFrom(findInList(device, nullptr), 0, typeMask);
}

recElement* HIDGetNextDeviceElement(recElement* element, int typeMask) {
  if (!element) return nullptr;
  // The element is read before any check, so it must come from the current build. Its device may
  // be unplugged, though: the record still exists and findFrom then returns null.
  Element* e = static_cast<Element*>(element);
  return findFrom(e->owner, e->index + 1, typeMask);
}

long HIDGetElementValue(recDevice* device, recElement* element) {
  Device* d = findInList(device, nullptr);
  if (!d || !element) return 0;
  Element* e = static_cast<Element*>(element);
  // An element of another device reads as 0, even if both devices are listed.
  if (e->owner != d) return 0;
  if (d->script < 0) {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // SDL's array is indexed by scancode, which equals the usage, and count is its length; a
    // pressed key reads as 1.
    if (!state || e->usage < 0 || e->usage >= count) return 0;
    return state[e->usage];
  }
  const ScriptedDevice& s = gScript[static_cast<size_t>(d->script)];
  // The value is looked up by position in the script, not copied at build time, which is why a
  // change shows at the next read.
  return e->index < s.elements.size() ? s.elements[e->index].value : 0;
}

void setScriptedHIDForTesting(bool scripted) { gScripted = scripted; }

void clearScriptedHIDDevices() { gScript.clear(); }

int addScriptedHIDDevice(long usagePage, long usage) {
  ScriptedDevice s;
  s.usagePage = usagePage;
  s.usage = usage;
  s.plugged = true;
  gScript.push_back(s);
  return static_cast<int>(gScript.size() - 1);
}

void addScriptedHIDElement(int device, long usage, int type) {
  ScriptedElement e;
  e.usage = usage;
  e.type = type;
  e.value = 0;
  // Extends the script only. A device already built keeps its elements, so the new one appears
  // after the next build.
  gScript[static_cast<size_t>(device)].elements.push_back(e);
}

void setScriptedHIDValue(int device, long usage, long value) {
  for (ScriptedElement& e : gScript[static_cast<size_t>(device)].elements) {
    if (e.usage == usage) e.value = value;
  }
}

void removeScriptedHIDDevice(int device) {
  gScript[static_cast<size_t>(device)].plugged = false;
  for (size_t i = 0; i < gList.size(); ++i) {
    // The script index links the record to its description. A build makes one record per scripted
    // device, so the search can stop at the first hit; the record itself stays in gRecords.
    if (gList[i]->script == device) {
      gList[i]->present = false;
      gList.erase(gList.begin() + static_cast<long>(i));
      break;
    }
  }
}

}  // namespace platform
