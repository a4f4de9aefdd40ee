/*
 * Turns the application's mouse sample into a per-frame snapshot. update() fetches the sample and
 * hands it to takeSnapshot(), which works out the button edges against the buttons of the previous
 * snapshot. The wheel arrives as a running total, so the last two totals are kept and
 * getWheelAmount() subtracts them.
 */
#include "engine/mousesystem.h"

#include "engine/application.h"
#include "engine/toolsystem.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "object/property.h"
#include "object/upcalls.h"

MouseSystem* MouseSystem::mpInstance = nullptr;

MouseSystem* MouseSystem::create(HIDSystem*) {
  if (!mpInstance) mpInstance = new MouseSystem();
  return mpInstance;
}

QUORVEL_SINGLETON_DESTROY_FINDABLE(MouseSystem)

MouseSystem::MouseSystem()
    : mPosition(0, 0),
      mButtonOn(0),
      mButtonOff(0),
      mButtonTrgOn(0),
      mButtonTrgOff(0),
      mPreviousButton(0),
      mPreviousWheel(0, 0),
      mWheel(0, 0) {
  setProcessEnable(false, true, false);
  DEV_TRACE("MouseSystem : start.\n");
}

MouseSystem::~MouseSystem() { DEV_TRACE("MouseSystem : end.\n"); }

void MouseSystem::setup() { addDestroyDependency(ToolSystem::getInstance()); }

void MouseSystem::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions readOnly = {true, 0, ~0u, 0, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorPoint,
                        new ReferenceProperty<sPoint>("Position", &mPosition, 0), readOnly);
  InspectorWidgets::add(list, InspectorWidgets::eEditorParameter,
                        new ReferenceProperty<u32>("ButtonOn", &mButtonOn, 0), readOnly);
  InspectorWidgets::add(list, InspectorWidgets::eEditorParameter,
                        new ReferenceProperty<u32>("ButtonTrgOn", &mButtonTrgOn, 0), readOnly);
  InspectorWidgets::add(list, InspectorWidgets::eEditorPoint,
                        new ReferenceProperty<sPoint>("WheelAmount", &mWheel, 0), readOnly);
}

void MouseSystem::update() {
  Application* application = Application::getInstance();
  sPoint position(0, 0);
  u32 buttons = 0;
  // The application must exist by now, as the pointer is used without a test.
  application->takeMouseSample(&position, &buttons);
  takeSnapshot(position, buttons, application->getWheelAmount());
}

void MouseSystem::takeSnapshot(const sPointTemplate<int>& position, u32 buttons,
                               const sPointTemplate<int>& wheelTotal) {
  mPosition = position;
  mButtonOn = buttons;
  mButtonOff = ~buttons;
  // Going from mask 1 to mask 2 gives 2 here, and 1 for the released mask below.
  mButtonTrgOn = (mPreviousButton ^ buttons) & buttons;
  mButtonTrgOff = mPreviousButton & ~buttons;
  // Must follow both edge masks, which still need the old buttons.
  mPreviousButton = buttons;
  // mWheel still holds the last total here; swapping these two lines would make the difference
  // always zero.
  mPreviousWheel = mWheel;
  mWheel = wheelTotal;
}

sPointTemplate<int> MouseSystem::getWheelAmount() const {
  // Totals of 5 and then 8 give 3. Reading does not use the movement up, so every caller in a
  // frame gets the same amount.
  return sPointTemplate<int>(mWheel.x - mPreviousWheel.x, mWheel.y - mPreviousWheel.y);
}
