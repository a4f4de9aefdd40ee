#include "engine/mousesystem.h"

#include "engine/application.h"
#include "engine/toolsystem.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"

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

void MouseSystem::update() {
  Application* application = Application::getInstance();
  takeSnapshot(application->getCursorPosition(), application->getMouseButton(),
               application->getWheelAmount());
}

void MouseSystem::takeSnapshot(const sPointTemplate<int>& position, u32 buttons,
                               const sPointTemplate<int>& wheelTotal) {
  mPosition = position;
  mButtonOn = buttons;
  mButtonOff = ~buttons;
  mButtonTrgOn = (mPreviousButton ^ buttons) & buttons;
  mButtonTrgOff = mPreviousButton & ~buttons;
  mPreviousButton = buttons;
  mPreviousWheel = mWheel;
  mWheel = wheelTotal;
}

sPointTemplate<int> MouseSystem::getWheelAmount() const {
  return sPointTemplate<int>(mWheel.x - mPreviousWheel.x, mWheel.y - mPreviousWheel.y);
}
