// Helpers of the UI tests that drive whole frames: mouse events through the application's
// window event handler, keys on a scripted HID keyboard, a settable clock, recorded cursor
// calls, and a window that logs its handlers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/hidsystem.h"
#include "engine/jobsystem.h"
#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "engine/systemmanager.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "tests/support/systemtesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uiwindow.h"

namespace testing_ui {

// A window that logs as SpyElement does and still runs the window's own handlers.
class SpyWindow : public UIWindow {
 public:
  SpyWindow(const char* name, Log* log, unsigned int windowAttribute = 7, UIWindow* owner = nullptr)
      : UIWindow(eStyleConvex, windowAttribute, true, true, true, 0, owner),
        mName(name),
        mpLog(log) {}
  ~SpyWindow() override { record("deleted"); }

  void eventCreate() override {
    record("create");
    UIWindow::eventCreate();
  }
  void eventDestroy() override { record("destroy"); }
  void eventActive() override {
    record("active");
    UIWindow::eventActive();
  }
  void eventDeactive() override {
    record("deactive");
    UIWindow::eventDeactive();
  }
  void eventFocus() override { record("focus"); }
  void eventDefocus() override { record("defocus"); }
  void eventMouseMove(sPoint const& p) override {
    record("move " + SpyElement::point(p));
    UIWindow::eventMouseMove(p);
  }
  void eventMouseDown(sPoint const& p, unsigned int b) override {
    record("down " + SpyElement::point(p) + " " + std::to_string(b));
    UIWindow::eventMouseDown(p, b);
  }
  void eventMouseUp(sPoint const& p, unsigned int b) override {
    record("up " + SpyElement::point(p) + " " + std::to_string(b));
    UIWindow::eventMouseUp(p, b);
  }
  void eventMouseDoubleClick(sPoint const& p, unsigned int b) override {
    record("double " + SpyElement::point(p) + " " + std::to_string(b));
  }
  void eventKeyDown(unsigned int key, unsigned int combination) override {
    record("keydown " + std::to_string(key) + " " + std::to_string(combination));
  }
  void eventKeyUp(unsigned int key, unsigned int combination) override {
    record("keyup " + std::to_string(key) + " " + std::to_string(combination));
  }
  void eventClose() override {
    record("close");
    UIWindow::eventClose();
  }

 private:
  void record(const std::string& what) {
    if (mpLog) mpLog->push_back(mName + " " + what);
  }

  std::string mName;
  Log* mpLog;
};

class InputApplication : public UITestApplication {
 public:
  InputApplication() : UITestApplication(uiInitializer()) {}
  void send(platform::sWindowEvent const& event) { eventHandler(event, this); }
};

// The application, HID with one scripted keyboard, the mouse and keyboard systems, one job
// thread (or the count given) and the UI system. frame() runs one frame of input and the UI's
// three phases.
class UIInputFixture : public testing::Test {
 protected:
  static std::uint64_t& clockNs() {
    static std::uint64_t ns = 0;
    return ns;
  }
  static std::uint64_t clock() { return clockNs(); }
  static std::vector<unsigned int>& cursorCalls() {
    static std::vector<unsigned int> calls;
    return calls;
  }
  static void recordCursor(std::uint32_t theme) { cursorCalls().push_back(theme); }

  virtual unsigned int jobThreads() const { return 1; }

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Key names and titles are strings; the allocator stays for the whole program.
    if (!AutoString::getAllocator())
      AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    clockNs() = 1000000000ull;
    platform::setClockForTesting(clock);
    cursorCalls().clear();
    platform::setThemeCursorForTesting(recordCursor);
    testing_systems::useScriptedHID();
    mKeyboardDevice = testing_systems::addKeyboard();
    testing::internal::CaptureStderr();
    mpApplication = new InputApplication();
    SystemManager::create();
    HIDSystem::create();
    mpJobs = JobSystem::create(65536, jobThreads());
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    if (UISystem::getInstance()) UISystem::getInstance()->destroy();
    mpJobs->destroy();
    KeyboardSystem::getInstance()->destroy();
    MouseSystem::getInstance()->destroy();
    HIDSystem::getInstance()->destroy();
    SystemManager::destroy();
    delete mpApplication;
    testing::internal::GetCapturedStderr();
    testing_systems::restoreHID();
    platform::setThemeCursorForTesting(nullptr);
    platform::setClockForTesting(nullptr);
  }

  void advanceMs(unsigned int ms) { clockNs() += static_cast<std::uint64_t>(ms) * 1000000ull; }

  // Mouse events reach the application as the window would send them.
  void moveTo(int x, int y) {
    mPointer = sPoint(x, y);
    mpApplication->send(testing_systems::mouseEvent(platform::eMouseMoved, x, y));
  }
  void press(int x, int y, unsigned int button = platform::eMouseButtonPrimary) {
    mPointer = sPoint(x, y);
    mpApplication->send(testing_systems::mouseEvent(platform::eMouseDown, x, y, button));
  }
  void release(int x, int y, unsigned int button = platform::eMouseButtonPrimary) {
    mPointer = sPoint(x, y);
    mpApplication->send(testing_systems::mouseEvent(platform::eMouseUp, x, y, button));
  }
  void drag(int x, int y) {
    mPointer = sPoint(x, y);
    mpApplication->send(testing_systems::mouseEvent(platform::eMouseDragged, x, y));
  }
  // Key events of the window, as the platform sends them between frames.
  void keyDown(long usage) {
    mpApplication->send(
        testing_systems::keyEvent(platform::eKeyDown, static_cast<std::uint32_t>(usage)));
  }
  void keyUp(long usage) {
    mpApplication->send(
        testing_systems::keyEvent(platform::eKeyUp, static_cast<std::uint32_t>(usage)));
  }
  // The usages held from now on, all others released.
  void holdKeys(std::initializer_list<long> usages) {
    for (long usage = 0; usage < 256; ++usage)
      platform::setScriptedHIDValue(mKeyboardDevice, usage, 0);
    for (long usage : usages) platform::setScriptedHIDValue(mKeyboardDevice, usage, 1);
  }

  // The input systems sample, then the UI's phases run.
  void frame() {
    MouseSystem::getInstance()->update();
    KeyboardSystem::getInstance()->update();
    mpUI->preprocess();
    mpUI->update();
    mpUI->postprocess();
  }
  // A window "W" at (100, 100), 400 by 300, holding the element as a client (placed at the point
  // of the client area, if one is given), after two frames.
  SpyWindow* showInWindow(UIBase* element) {
    SpyWindow* window = new SpyWindow("W", nullptr);
    window->setPosition(sPoint(100, 100));
    window->setSize(sSize(400, 300));
    window->addClient(element);
    mpUI->addWindow(window);
    frame();
    frame();
    return window;
  }
  SpyWindow* showInWindow(UIBase* element, sPoint const& at) {
    element->setPosition(at);
    return showInWindow(element);
  }
  // A press and release on the point over two frames.
  void click(int x, int y) {
    press(x, y);
    frame();
    release(x, y);
    frame();
  }

  InputApplication* mpApplication = nullptr;
  JobSystem* mpJobs = nullptr;
  UISystem* mpUI = nullptr;
  int mKeyboardDevice = 0;
  sPoint mPointer = sPoint(0, 0);
};

// Usages of the HID keyboard page.
const long kUsageA = 0x04;
const long kUsageS = 0x16;
const long kUsageF4 = 0x3D;
const long kUsageLeftControl = 0xE0;
const long kUsageLeftShift = 0xE1;
const long kUsageLeftAlt = 0xE2;
const long kUsageLeftGUI = 0xE3;

}  // namespace testing_ui
