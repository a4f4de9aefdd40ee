// Helpers of the UI tests: an element that records the handlers it runs, and an application
// with the UI system over a 1024 x 768 window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "ui/uibase.h"
#include "ui/uisystem.h"

namespace testing_ui {

// "name handler" lines in the order the handlers ran.
typedef std::vector<std::string> Log;

// Every handler override turns its arguments into text and hands it to record(), which logs it and
// then runs the optional reactions. Base handlers are not called directly. Several spies can share
// one Log, which then shows the order across elements.
class SpyElement : public UIBase {
 public:
  // The log is kept as a raw pointer, so it must outlive the last handler the element runs,
  // eventDestroy included. Null turns logging off but keeps the delegating and the mDuring hook.
  SpyElement(const char* name, Log* log, unsigned int attribute = 0)
      : UIBase(attribute), mName(name), mpLog(log) {}

  // Handlers in this set call delegate() after recording.
  void delegateOn(const std::string& handler) { mDelegating.push_back(handler); }
  void stopDelegating() { mDelegating.clear(); }
  // Runs inside the named handler, after recording.
  std::function<void(SpyElement*)> mDuring;
  // Compared with the first word of the recorded text, so use "down", not "down (3,4) 1".
  std::string mDuringHandler;

  void eventCreate() override { record("create"); }
  void eventDestroy() override { record("destroy"); }
  void eventClose() override { record("close"); }
  void eventShow() override { record("show"); }
  void eventHide() override { record("hide"); }
  void eventMove() override { record("move"); }
  void eventSize() override { record("size"); }
  void eventActive() override { record("active"); }
  void eventDeactive() override { record("deactive"); }
  void eventFocus() override { record("focus"); }
  void eventDefocus() override { record("defocus"); }
  void eventEnable() override { record("enable"); }
  void eventDisable() override { record("disable"); }
  // std::to_string prints six decimals: a delta of 0.5 is logged as "timer 0.500000".
  void eventTimer(float delta) override { record("timer " + std::to_string(delta)); }
  void eventPaint(UIPainter*) override { record("paint"); }
  // Shares its first word with eventMove, so delegating or hooking "move" acts on both handlers.
  // In the log they differ by the point.
  void eventMouseMove(sPoint const& p) override { record("move " + point(p)); }
  void eventMouseDown(sPoint const& p, unsigned int b) override {
    record("down " + point(p) + " " + std::to_string(b));
  }
  void eventMouseUp(sPoint const& p, unsigned int b) override {
    record("up " + point(p) + " " + std::to_string(b));
  }
  void eventMouseWheel(sPoint const& amount) override { record("wheel " + point(amount)); }
  void eventMouseDoubleClick(sPoint const& p, unsigned int b) override {
    record("double " + point(p) + " " + std::to_string(b));
  }
  void eventKeyDown(unsigned int key, unsigned int combination) override {
    record("keydown " + std::to_string(key) + " " + std::to_string(combination));
  }
  void eventKeyUp(unsigned int key, unsigned int combination) override {
    record("keyup " + std::to_string(key) + " " + std::to_string(combination));
  }
  void eventBeginEdit() override { record("beginedit"); }
  void eventEndEdit() override { record("endedit"); }
  // Only the message type is logged; a test that needs the payload has to look at it elsewhere.
  void eventCustom(UIMessage const& message) override {
    record("custom " + std::to_string(message.getType()));
  }

  static std::string point(sPoint const& p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  }

 private:
  // The order is fixed: log, delegate, then mDuring, so an entry precedes anything its reactions
  // cause to be logged.
  void record(const std::string& what) {
    if (mpLog) mpLog->push_back(mName + " " + what);
    // Cuts "down (3,4) 1" to "down". Without a space find() gives npos and the whole text is kept.
    const std::string handler = what.substr(0, what.find(' '));
    // A name added twice delegates twice. The list must not change while this loop runs.
    for (const std::string& d : mDelegating)
      if (d == handler) delegate();
    // An empty std::function throws when called, hence the first test.
    if (mDuring && mDuringHandler == handler) mDuring(this);
  }

  std::string mName;
  Log* mpLog;
  std::vector<std::string> mDelegating;
};

// setup() and update() do nothing, so the tests drive the UI system themselves.
class UITestApplication : public Application {
 public:
  explicit UITestApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

// The static local lives until the program ends, so the returned pointer stays valid for every
// application built from it.
inline const Application::sInitializer* uiInitializer() {
  static const Application::sInitializer initializer = {"Quorvel", 1024, 768, 60, 20, 240};
  return &initializer;
}

// The application and the UI system; the start trace is kept.
class UIFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the application exists, so that SDL finds the driver name whenever it starts
    // video; the 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    mpApplication = new UITestApplication(uiInitializer());
    // Starts after the application is built, which keeps the application's own output out of
    // mStartTrace.
    testing::internal::CaptureStderr();
    mpUI = UISystem::create();
    mStartTrace = testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    // Asks for the current instance because a test may have destroyed the one in mpUI. The
    // application is deleted only after the UI system has ended.
    if (UISystem::getInstance()) UISystem::getInstance()->destroy();
    mEndTrace = testing::internal::GetCapturedStderr();
    delete mpApplication;
  }

  // Regions as the UI system computes them for a root, over the window.
  static void layout(UIBase* root) {
    // Must agree with the window size in uiInitializer().
    const sRect window(0, 0, 1024, 768);
    root->updateRegion(window, window);
  }

  UITestApplication* mpApplication = nullptr;
  UISystem* mpUI = nullptr;
  std::string mStartTrace;
  std::string mEndTrace;
};

// Prints edges, not a size: a 24 x 68 area at (1000, 700) reads "1000,700,1024,768".
inline std::string rectText(sRect const& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace testing_ui
