// Turns the raw mouse state that the window event handler keeps in the application into one
// snapshot per frame: cursor, buttons held, pressed and released since the last frame, and the
// wheel movement since the last frame. Everything that reacts to the mouse in a frame reads this
// snapshot, so all of it sees the same state. Created and registered by the HIDSystem.
#pragma once

#include "engine/system.h"
#include "foundation/types.h"

class HIDSystem;

class MouseSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(MouseSystem, "System")

 public:
  // The HID system is not used further.
  static MouseSystem* create(HIDSystem* hidSystem);
  static MouseSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // Destroyed after the tool overlay.
  void setup() override;
  // The inspector, read-only: "Position", "ButtonOn", "ButtonTrgOn" and "WheelAmount" (the
  // wheel total, not the difference).
  void makeUIList(List<UIBase>& list) override;
  // Samples the application's cursor, buttons and wheel.
  void update() override;

  sPointTemplate<int> getPosition() const { return mPosition; }
  // Bit 0 primary, bit 1 secondary, bit 2 tertiary.
  u32 getButtonOn() const { return mButtonOn; }
  // The complement of the held mask, bits above 2 included.
  u32 getButtonOff() const { return mButtonOff; }
  u32 getButtonTrgOn() const { return mButtonTrgOn; }
  u32 getButtonTrgOff() const { return mButtonTrgOff; }
  // The wheel movement between the last two updates, per axis, in the platform's units.
  sPointTemplate<int> getWheelAmount() const;

  // The snapshot from one raw sample; update() passes the application's.
  void takeSnapshot(const sPointTemplate<int>& position, u32 buttons,
                    const sPointTemplate<int>& wheelTotal);

 private:
  MouseSystem();
  ~MouseSystem() override;

  sPointTemplate<int> mPosition;
  u32 mButtonOn;
  u32 mButtonOff;
  u32 mButtonTrgOn;
  u32 mButtonTrgOff;
  u32 mPreviousButton;
  sPointTemplate<int> mPreviousWheel;
  sPointTemplate<int> mWheel;

  static MouseSystem* mpInstance;
};
