// Drives the whole program in process, frame by frame, as a user would: mouse events sent as
// the window sends them, keys on a scripted HID keyboard, and the replayed frame's pixels read
// back from the offscreen context. The content folder is a fresh temporary one holding the
// repository's images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "editors/resourceinfowindow.h"
#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "engine/quorvel.h"
#include "platform/clock.h"
#include "platform/eventloop.h"
#include "platform/hid.h"
#include "tests/program/programtesting.h"
#include "tests/support/rendertesting.h"
#include "tests/support/systemtesting.h"
#include "ui/uibase.h"
#include "ui/uidesktop.h"
#include "ui/uimenu.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace testing_program {

namespace fs = std::filesystem;

class ProgramDriver : public testing::Test {
 protected:
  // Frames on a settable clock, each one nominal frame long; else frames of the caller's own
  // timing (the event loop's).
  virtual bool ownClock() const { return true; }
  static void noSleep(std::uint32_t) {}

  void SetUp() override {
    if (ownClock()) {
      clockNs() = 1000000000ull;
      platform::setClockForTesting(testClock);
      platform::setSleepForTesting(noSleep);
    }
    const fs::path repository = fs::path(QUORVEL_SOURCE_DIR) / "resources" / "intermediate";
    for (const char* image : {"gradient.tga", "palette.bmp"})
      fs::copy_file(repository / image, mResources.intermediate(image));
    testing_systems::useScriptedHID();
    mKeyboard = testing_systems::addKeyboard();
    testing::internal::CaptureStderr();
    mpApplication = makeProgram();
    mpApplication->setup();
    // The first tick only starts the frame clock.
    if (ownClock()) Application::eventLoop(mpApplication);
    frame();
    frame();
  }
  void TearDown() override {
    delete mpApplication;
    mpApplication = nullptr;
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
    testing_systems::restoreHID();
    platform::setClockForTesting(nullptr);
    platform::setSleepForTesting(nullptr);
  }

  virtual Quorvel* makeProgram() { return new Quorvel(&kMainInitializer); }

  fs::path intermediate(const char* name) const { return mResources.intermediate(name); }

  // One frame of the program: one nominal frame, a sequence frame at 60 frames a second.
  void frame() {
    if (!ownClock()) {
      mpApplication->update(1.0f);
      return;
    }
    clockNs() += 1000000000ull / 60;
    Application::eventLoop(mpApplication);
  }
  void frames(unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) frame();
  }

  void send(platform::eWindowEventKind kind, int x, int y, unsigned int button = 0) {
    Application::eventHandler(testing_systems::mouseEvent(kind, x, y, button), mpApplication);
  }
  void click(sPoint const& p, unsigned int button = platform::eMouseButtonPrimary) {
    send(platform::eMouseMoved, p.x, p.y);
    frame();
    send(platform::eMouseDown, p.x, p.y, button);
    frame();
    send(platform::eMouseUp, p.x, p.y, button);
    frame();
    // Windows that the click opened are added in the next frame.
    frame();
  }
  // A press at from, the pointer dragged to to in two steps, and the release there.
  void drag(sPoint const& from, sPoint const& to) {
    send(platform::eMouseMoved, from.x, from.y);
    frame();
    send(platform::eMouseDown, from.x, from.y, platform::eMouseButtonPrimary);
    frame();
    send(platform::eMouseDragged, (from.x + to.x) / 2, (from.y + to.y) / 2);
    frame();
    send(platform::eMouseDragged, to.x, to.y);
    frame();
    send(platform::eMouseUp, to.x, to.y, platform::eMouseButtonPrimary);
    frame();
  }
  // Wheel steps over the point, positive up.
  void wheel(sPoint const& p, int steps) {
    send(platform::eMouseMoved, p.x, p.y);
    platform::sWindowEvent event =
        testing_systems::mouseEvent(platform::eMouseWheelMoved, p.x, p.y);
    event.wheelAxis = platform::eWheelAxisVertical;
    event.wheelDelta = steps;
    Application::eventHandler(event, mpApplication);
    frame();
    frame();
  }
  void rightClick(sPoint const& p) { click(p, platform::eMouseButtonSecondary); }
  static sPoint centre(UIBase const* element) {
    sRect const& r = element->getAbsRegion();
    return sPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void click(UIBase const* element) {
    ASSERT_NE(element, nullptr);
    click(centre(element));
  }

  // The usages held for one frame, then all released for one.
  void tap(std::initializer_list<long> usages) {
    for (long usage : usages) platform::setScriptedHIDValue(mKeyboard, usage, 1);
    frame();
    for (long usage = 0; usage < 256; ++usage) platform::setScriptedHIDValue(mKeyboard, usage, 0);
    frame();
  }
  // Letters (capitals with Shift), digits and '.'.
  void typeText(const std::string& text) {
    for (char c : text) {
      if (c >= 'a' && c <= 'z') {
        tap({0x04 + (c - 'a')});
      } else if (c >= 'A' && c <= 'Z') {
        tap({kUsageLeftShift, 0x04 + (c - 'A')});
      } else if (c >= '1' && c <= '9') {
        tap({0x1E + (c - '1')});
      } else if (c == '0') {
        tap({0x27});
      } else if (c == '.') {
        tap({0x37});
      } else {
        ADD_FAILURE() << "no key for " << c;
      }
    }
  }
  // Clicks the field, replaces its text and ends the edit with Return.
  void typeInto(UIBase const* field, const std::string& text) {
    click(field);
    typeText(text);
    tap({kUsageReturn});
  }

  UISystem* ui() const { return UISystem::getInstance(); }
  // The open popup's item of that name.
  void chooseFromPopup(const char* name) {
    UIMenu* menu = ui()->getPopupMenu();
    while (menu && menu->getSubMenu()) menu = menu->getSubMenu();
    ASSERT_NE(menu, nullptr) << "no menu open for " << name;
    sRect const& r = menu->getAbsRegion();
    for (unsigned int i = 0; i < menu->getItemNum(); ++i) {
      UIMenu::Item* item = menu->getItem(i);
      if (!item->getName() || std::string(item->getName()) != name) continue;
      // The middle of the item's row.
      int top = 0;
      while (top < static_cast<int>(menu->getSize().height) && menu->getItemAt(top) != item) ++top;
      int bottom = top;
      while (menu->getItemAt(bottom + 1) == item) ++bottom;
      click(sPoint(r.left + UIMenu::kTextLeft + 4, r.top + (top + bottom) / 2));
      return;
    }
    ADD_FAILURE() << "no item " << name;
  }
  // The active window's bar item, then the item of its drop-down.
  void chooseFromBar(const char* menuName, const char* itemName) {
    UIMainMenu* bar = ui()->getMainMenu();
    ASSERT_NE(bar, nullptr) << "no menu bar for " << menuName;
    for (unsigned int i = 0; i < bar->getItemNum(); ++i) {
      UIMainMenu::Item* item = bar->getItem(i);
      if (std::string(item->getName()) != menuName) continue;
      sRect const& r = item->getRegion();
      click(sPoint(bar->getAbsRegion().left + (r.left + r.right) / 2,
                   bar->getAbsRegion().top + (r.top + r.bottom) / 2));
      chooseFromPopup(itemName);
      return;
    }
    ADD_FAILURE() << "no bar menu " << menuName;
  }

  // The newest window of the class.
  template <class T>
  T* findWindow() const {
    T* found = nullptr;
    for (UIWindow* window : ui()->getWindowList())
      if (T* w = dynamic_cast<T*>(window)) found = w;
    return found;
  }
  template <class T>
  static T* findElement(UIBase* root, std::function<bool(T*)> test = nullptr) {
    if (!root) return nullptr;
    if (T* t = dynamic_cast<T*>(root))
      if (!test || test(t)) return t;
    for (LinkIterator<UIBase> it = root->getChildrenBegin(); it != root->getChildrenEnd(); ++it)
      if (T* t = findElement<T>(*it, test)) return t;
    return nullptr;
  }

  // Types the name into the newest picker or file dialog and confirms it with its Ok button.
  template <class Dialog>
  void answerDialog(const std::string& name) {
    Dialog* dialog = findWindow<Dialog>();
    ASSERT_NE(dialog, nullptr);
    click(dialog->getNameField());
    typeText(name);
    click(dialog->getOkButton());
    frame();
  }
  // A free spot of the desktop, beside the windows that the runs open.
  const sPoint kDesktopSpot = sPoint(900, 700);

  // The tool of that class through the desktop's context menu and its "Tool select" picker.
  void openToolFromPicker(const char* toolClass) {
    rightClick(kDesktopSpot);
    chooseFromPopup("Tool");
    answerDialog<UIPlaneObjectDialog>(toolClass);
  }
  // The resource manager's "New" on that resource class: the class's tool opens on the new,
  // unsaved resource; the manager is closed through its window menu.
  void makeNewResource(const char* resourceClass) {
    rightClick(kDesktopSpot);
    chooseFromPopup("ResourceManager");
    ResourceInfoWindow* manager = findWindow<ResourceInfoWindow>();
    ASSERT_NE(manager, nullptr);
    chooseFromBar("File", "New");
    answerDialog<UIPlaneObjectDialog>(resourceClass);
    // The tool opens over the manager: moved aside by its title bar, it uncovers it.
    UIWindow* tool = ui()->getActiveWindow();
    ASSERT_NE(tool, manager);
    const sPoint title(tool->getAbsRegion().left + 100, tool->getAbsRegion().top + 8);
    drag(title, sPoint(title.x + 480, title.y));
    rightClick(sPoint(manager->getAbsRegion().left + 40, manager->getAbsRegion().top + 8));
    chooseFromPopup("Close");
    EXPECT_EQ(findWindow<ResourceInfoWindow>(), nullptr);
  }

  // The replayed frame's pixel, from the window's top left.
  static std::string pixel(sPoint const& p) { return testing_program::pixel(p.x, p.y); }

  // The whole replayed frame, rows from the bottom, to read pixels of later.
  static std::vector<unsigned char> snapshot() { return testing_render::readWindow(); }
  static std::string pixel(std::vector<unsigned char> const& frame, sPoint const& p) {
    const unsigned char* rgba = &frame[((767 - p.y) * 1024 + p.x) * 4];
    return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
  }

  EmptyResources mResources;
  Quorvel* mpApplication = nullptr;
  int mKeyboard = 0;
};

}  // namespace testing_program
