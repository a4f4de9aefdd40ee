// Polls every keyboard once per frame, through HID, into three 256-bit sets indexed by HID
// usage: keys held, pressed this frame and released this frame. Several keyboards merge into
// one set. The user interface turns these into key codes and shortcuts.
#pragma once

#include "engine/system.h"
#include "foundation/types.h"
#include "foundation/vector.h"
#include "platform/hid.h"

class HIDSystem;

class KeyboardSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(KeyboardSystem, "System")

 public:
  // The HID usage of a keyboard element, 0 to 255 (4 is the A key, the modifiers 224 to 231).
  typedef unsigned int eKeyCode;
  static const unsigned int kKeyCodeNum = 256;

  // Takes the keyboards (usage page 1, usage 6) once, here; none is the fatal error
  // "Keyboard device not found.".
  static KeyboardSystem* create(HIDSystem* hidSystem);
  static KeyboardSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // Destroyed after the tool overlay.
  void setup() override;
  // The inspector, read-only: the key sets "KeyOn", "KeyTrgOn" and "KeyTrgOff", 8 words each.
  void makeUIList(List<UIBase>& list) override;
  // Polls the keyboards; the application's key events decide the keys they changed since the
  // last poll, so a key typed between two polls is not lost.
  void update() override;

  // The code must be below 256.
  bool checkKeyOn(eKeyCode code) const { return testBit(mKeyOn, code); }
  bool checkKeyOff(eKeyCode code) const { return !testBit(mKeyOn, code); }
  bool checkKeyTrgOn(eKeyCode code) const { return testBit(mKeyTrgOn, code); }
  bool checkKeyTrgOff(eKeyCode code) const { return testBit(mKeyTrgOff, code); }
  // The lowest code in the set, or -1 when it is empty.
  int getKeyOn() const { return lowestBit(mKeyOn); }
  int getKeyTrgOn() const { return lowestBit(mKeyTrgOn); }
  int getKeyTrgOff() const { return lowestBit(mKeyTrgOff); }

 private:
  static const unsigned int kWordNum = kKeyCodeNum / 32;

  explicit KeyboardSystem(HIDSystem* hidSystem);
  ~KeyboardSystem() override;

  static bool testBit(const u32* set, eKeyCode code) {
    return (set[code / 32] >> (code % 32)) & 1u;
  }
  static int lowestBit(const u32* set);

  Vector<platform::recDevice> mDevices;  // the kit's records, not owned
  u32 mPreviousKey[kWordNum];
  u32 mKeyOn[kWordNum];
  u32 mKeyTrgOn[kWordNum];
  u32 mKeyTrgOff[kWordNum];

  static KeyboardSystem* mpInstance;
};
