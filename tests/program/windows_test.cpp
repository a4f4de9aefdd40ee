// Every window a user can reach, in the program's own frames and driven only by the window's
// mouse events and the keyboard: each opens the way a user opens it, draws, moves by its title,
// resizes by its grip and closes by its close box, and the program ends without a leak report.
// The class allocators are set once a process, so the suite shares one program; its last test
// ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation/coordinateunit.h"
#include "animation/unitinfowindow.h"
#include "animation/unitsystem.h"
#include "editors/resourceinfowindow.h"
#include "editors/toolbase.h"
#include "editors/uiobjectdialog.h"
#include "editors/uiresourcecontrol.h"
#include "engine/resourcesystem.h"
#include "object/typeinfo.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "tests/program/programtesting.h"
#include "ui/uidesktop.h"
#include "ui/uilist.h"
#include "ui/uimenu.h"
#include "ui/uiscrollbar.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

using namespace testing_program;

class ProgramWindows : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    spResources = new ResourcesCopy;
    spInput = new Input;
    testing::internal::CaptureStderr();
    spApp = new Quorvel(&kMainInitializer);
    spApp->setup();
    testing::internal::GetCapturedStderr();
    frame();
  }
  static void TearDownTestSuite() {
    endProgram();
    delete spInput;
    spInput = nullptr;
    delete spResources;
    spResources = nullptr;
  }
  static std::string endProgram() {
    if (!spApp) return std::string();
    testing::internal::CaptureStderr();
    delete spApp;
    spApp = nullptr;
    return testing::internal::GetCapturedStderr();
  }

  static void frame() { spApp->update(1.0f); }
  static UISystem* ui() { return UISystem::getInstance(); }

  // Press and release over two frames, the cursor moved there first.
  static void click(int x, int y, unsigned int button = platform::eMouseButtonPrimary) {
    spInput->send(*spApp, platform::eMouseMoved, x, y);
    spInput->send(*spApp, platform::eMouseDown, x, y, button);
    frame();
    spInput->send(*spApp, platform::eMouseUp, x, y, button);
    frame();
    // Far from the last click: the next one is no double click.
    spInput->advanceMs(1000);
  }
  static void drag(sPoint from, sPoint to) {
    spInput->send(*spApp, platform::eMouseMoved, from.x, from.y);
    spInput->send(*spApp, platform::eMouseDown, from.x, from.y, platform::eMouseButtonPrimary);
    frame();
    spInput->send(*spApp, platform::eMouseDragged, (from.x + to.x) / 2, (from.y + to.y) / 2);
    frame();
    spInput->send(*spApp, platform::eMouseDragged, to.x, to.y);
    frame();
    spInput->send(*spApp, platform::eMouseUp, to.x, to.y, platform::eMouseButtonPrimary);
    frame();
    spInput->advanceMs(1000);
  }
  static void doubleClick(int x, int y) {
    spInput->send(*spApp, platform::eMouseMoved, x, y);
    for (int i = 0; i < 2; ++i) {
      spInput->send(*spApp, platform::eMouseDown, x, y, platform::eMouseButtonPrimary);
      frame();
      spInput->send(*spApp, platform::eMouseUp, x, y, platform::eMouseButtonPrimary);
      frame();
      spInput->advanceMs(50);
    }
    spInput->advanceMs(1000);
  }
  // Option+Control and the key for one frame, then all keys up.
  static void shortcut(long usage) {
    spInput->holdKeys({kUsageLeftAlt, kUsageLeftControl, usage});
    frame();
    spInput->holdKeys({});
    frame();
  }

  // The entry of the desktop's context menu, opened by the right button on the empty desktop.
  static void chooseFromDesktopMenu(const char* entry) {
    const sPoint at(40, 600);
    click(at.x, at.y, platform::eMouseButtonSecondary);
    UIMenu* menu = ui()->getPopupMenu();
    ASSERT_NE(menu, nullptr) << "no context menu on the desktop";
    ASSERT_EQ(menu, ui()->getDesktop()->getMenu());
    for (unsigned int i = 0; i < menu->getItemNum(); ++i) {
      const char* name = menu->getItem(i)->getName();
      if (!name || std::strcmp(name, entry) != 0) continue;
      const sPoint position = menu->getPosition();
      click(position.x + UIMenu::kTextLeft,
            position.y + UIMenu::kItemTop + UIMenu::kItemHeight * static_cast<int>(i) + 7);
      EXPECT_EQ(ui()->getPopupMenu(), nullptr);
      return;
    }
    FAIL() << "no entry " << entry;
  }

  // The window the last action opened: the one in front that was not there before.
  static UIWindow* openedSince(std::vector<UIWindow*> const& before) {
    frame();
    UIWindow* opened = nullptr;
    for (LinkIterator<UIWindow> it = ui()->getWindowList().begin();
         it != ui()->getWindowList().end(); ++it) {
      bool old = false;
      for (UIWindow* w : before) old = old || w == *it;
      if (!old && !opened) opened = *it;
    }
    return opened;
  }
  static std::vector<UIWindow*> windows() {
    std::vector<UIWindow*> list;
    for (LinkIterator<UIWindow> it = ui()->getWindowList().begin();
         it != ui()->getWindowList().end(); ++it)
      list.push_back(*it);
    return list;
  }
  static bool isOpen(UIWindow* window) {
    for (UIWindow* w : windows())
      if (w == window) return true;
    return false;
  }

  static void clickCloseBox(UIWindow* window) {
    ASSERT_NE(window->getCloseButton(), nullptr);
    const sPoint at = window->getPosition();
    // Made active by a click on its title first.
    click(at.x + 40, at.y + 8);
    EXPECT_EQ(ui()->getActiveWindow(), window);
    const sPoint box = window->getCloseButton()->getPosition();
    click(at.x + box.x + 7, at.y + box.y + 7);
    frame();
  }

  // The first element of the class under the element, depth first.
  template <class T>
  static T* findElement(UIBase* element) {
    if (T* found = dynamic_cast<T*>(element)) return found;
    for (LinkIterator<UIBase> it = element->getChildrenBegin(); it != element->getChildrenEnd();
         ++it) {
      if (T* found = findElement<T>(*it)) return found;
    }
    return nullptr;
  }

  // The tool picker of the desktop's "Tool" entry, open in front.
  static UIPlaneObjectDialog* openToolPicker() {
    const std::vector<UIWindow*> before = windows();
    chooseFromDesktopMenu("Tool");
    return dynamic_cast<UIPlaneObjectDialog*>(openedSince(before));
  }
  // The classes the picker lists, each found by selecting its row with a click.
  static std::vector<std::string> pickerRows(UIPlaneObjectDialog* picker) {
    std::vector<std::string> names;
    UIList* list = picker->getList();
    for (unsigned int row = 0; row < list->getRowCount(); ++row) {
      click(list->getAbsRegion().left + 40, rowY(list, row));
      const TypeInfo* type = picker->getSelecteTypeInfo();
      names.push_back(type ? type->getName() : "");
    }
    return names;
  }
  static int rowY(UIList* list, unsigned int row) {
    return list->getAbsRegion().top + UIList::kHeaderHeight +
           UIList::kRowHeight * static_cast<int>(row) + UIList::kRowHeight / 2;
  }
  // Picks the class in a new picker by a double click on its row.
  static void pickTool(const char* typeName) {
    UIPlaneObjectDialog* picker = openToolPicker();
    ASSERT_NE(picker, nullptr);
    const std::vector<std::string> rows = pickerRows(picker);
    for (unsigned int row = 0; row < rows.size(); ++row) {
      if (rows[row] != typeName) continue;
      doubleClick(picker->getList()->getAbsRegion().left + 40, rowY(picker->getList(), row));
      EXPECT_FALSE(isOpen(picker));
      return;
    }
    FAIL() << typeName << " is not in the picker";
  }

  // The class of the window, or the title of a window whose class is not registered apart.
  static std::string describe(UIWindow* window) {
    const std::string type = window->getTypeInfo()->getName();
    return type == "UIWindow" ? std::string(window->getTitle().c_str()) : type;
  }

  // The title bar's colour at its left end, below the border.
  static std::string titleAt(sPoint const& position) {
    return pixel(position.x + 3, position.y + 10);
  }

  // Opens the window with the action, then draws, moves, resizes and closes it by the mouse.
  static void exercise(const char* typeName, const std::function<void()>& open,
                       const std::function<void(UIWindow*)>& opened = nullptr) {
    SCOPED_TRACE(typeName);
    const std::vector<UIWindow*> before = windows();
    open();
    UIWindow* window = openedSince(before);
    ASSERT_NE(window, nullptr) << "nothing opened";
    EXPECT_EQ(describe(window), typeName);
    if (opened) opened(window);
    // Somewhere on the desktop's left half, clear of the others, and made active by a click
    // on its title.
    window->setPosition(sPoint(60, 60));
    frame();
    click(60 + 40, 60 + 8);
    EXPECT_EQ(ui()->getActiveWindow(), window);
    const std::string title = colorText(ui()->ActiveTitleBarColor);
    EXPECT_EQ(titleAt(window->getPosition()), title);

    // By the title, between its left end and the title-bar buttons.
    const sPoint start = window->getPosition();
    drag(sPoint(start.x + 40, start.y + 8), sPoint(start.x + 40 + 120, start.y + 8 + 50));
    EXPECT_EQ(window->getPosition().x, start.x + 120);
    EXPECT_EQ(window->getPosition().y, start.y + 50);
    EXPECT_EQ(titleAt(window->getPosition()), title);
    EXPECT_NE(titleAt(start), title);

    if (window->getWindowAttribute() & UIWindow::eWindowAttributeSizable) {
      const sPoint at = window->getPosition();
      const sSize size = window->getSize();
      const sPoint grip(at.x + static_cast<int>(size.width) - 4,
                        at.y + static_cast<int>(size.height) - 4);
      drag(grip, sPoint(grip.x + 40, grip.y + 30));
      EXPECT_EQ(window->getSize().width, size.width + 40);
      EXPECT_EQ(window->getSize().height, size.height + 30);
      // The close box follows the right edge.
      ASSERT_NE(window->getCloseButton(), nullptr);
      EXPECT_EQ(window->getCloseButton()->getPosition().x,
                static_cast<int>(window->getSize().width) - 16);
    }

    const sPoint at = window->getPosition();
    clickCloseBox(window);
    EXPECT_FALSE(isOpen(window));
    EXPECT_NE(titleAt(at), title);
  }

  static inline ResourcesCopy* spResources = nullptr;
  static inline Input* spInput = nullptr;
  static inline Quorvel* spApp = nullptr;
};

TEST_F(ProgramWindows, SystemManagerFromTheDesktopMenuAndTheShortcut) {
  exercise("SystemInfoWindow", [] { chooseFromDesktopMenu("SystemManager"); });
  exercise("SystemInfoWindow", [] { shortcut(kUsageS); });
}

TEST_F(ProgramWindows, ResourceManagerFromTheDesktopMenuAndTheShortcut) {
  exercise("ResourceInfoWindow", [] { chooseFromDesktopMenu("ResourceManager"); });
  exercise("ResourceInfoWindow", [] { shortcut(kUsageR); });
}

TEST_F(ProgramWindows, UnitManagerFromTheDesktopMenuAndTheShortcut) {
  exercise("UnitInfoWindow", [] { chooseFromDesktopMenu("UnitManager"); });
  exercise("UnitInfoWindow", [] { shortcut(kUsageU); });
}

// The shortcuts work from anywhere: with a tool window active, each opens its manager in front.
TEST_F(ProgramWindows, ShortcutsOpenTheManagersWhileAToolIsActive) {
  const std::vector<UIWindow*> before = windows();
  pickTool("SequencerTool");
  UIWindow* tool = openedSince(before);
  ASSERT_NE(tool, nullptr);
  tool->setPosition(sPoint(1024 - 8 - static_cast<int>(tool->getSize().width),
                           768 - 8 - static_cast<int>(tool->getSize().height)));
  frame();
  struct Case {
    long usage;
    const char* opens;
  };
  const Case kCases[] = {{kUsageS, "SystemInfoWindow"},
                         {kUsageR, "ResourceInfoWindow"},
                         {kUsageU, "UnitInfoWindow"}};
  for (const Case& c : kCases) {
    exercise(c.opens, [&] {
      click(tool->getPosition().x + 40, tool->getPosition().y + 8);
      ASSERT_EQ(ui()->getActiveWindow(), tool);
      shortcut(c.usage);
    });
  }
  clickCloseBox(tool);
  EXPECT_FALSE(isOpen(tool));
}

// A double click on a row of the manager opens the tool of its resource, or the viewer of its
// unit.
TEST_F(ProgramWindows, ToolsFromTheRowsOfTheManagers) {
  SequencerResourceIntermediate* sequence =
      ResourceSystem::getInstance()->createResource<SequencerResourceIntermediate>("sample");
  ASSERT_NE(sequence, nullptr);
  CoordinateUnit* unit = new CoordinateUnit;
  UnitSystem::getInstance()->addUnit(unit);
  frame();

  struct Case {
    const char* entry;
    const char* opens;
  };
  const Case kCases[] = {{"ResourceManager", "SequencerTool"}, {"UnitManager", "UnitViewerWindow"}};
  for (const Case& c : kCases) {
    const std::vector<UIWindow*> before = windows();
    chooseFromDesktopMenu(c.entry);
    UIWindow* manager = openedSince(before);
    ASSERT_NE(manager, nullptr) << c.entry;
    // In the bottom right corner, away from where the tools are tried.
    manager->setPosition(sPoint(1024 - 8 - static_cast<int>(manager->getSize().width),
                                768 - 8 - static_cast<int>(manager->getSize().height)));
    frame();
    UIList* list = nullptr;
    if (ResourceInfoWindow* resources = dynamic_cast<ResourceInfoWindow*>(manager))
      list = resources->getList();
    if (UnitInfoWindow* units = dynamic_cast<UnitInfoWindow*>(manager)) list = units->getUnitList();
    ASSERT_NE(list, nullptr) << c.entry;
    ASSERT_EQ(list->getRowCount(), 1u) << c.entry;
    exercise(
        c.opens, [&] { doubleClick(list->getAbsRegion().left + 20, rowY(list, 0)); },
        [&](UIWindow* window) {
          // The unit viewer is a tool window too, over no resource.
          if (UnitViewerWindow* viewer = dynamic_cast<UnitViewerWindow*>(window)) {
            EXPECT_EQ(viewer->getUnit(), unit);
          } else if (ToolBase* tool = dynamic_cast<ToolBase*>(window)) {
            EXPECT_EQ(tool->getManagedResource(), sequence);
          }
        });
    clickCloseBox(manager);
    EXPECT_FALSE(isOpen(manager)) << c.entry;
  }
  unit->kill();
  sequence->release();
  frame();
  frame();
}

// The system manager shows every system's inspector; the tool overlay's font texture there opens
// in a texture viewer on a double click.
TEST_F(ProgramWindows, TextureViewerFromATextureInTheSystemManager) {
  const std::vector<UIWindow*> before = windows();
  chooseFromDesktopMenu("SystemManager");
  UIWindow* manager = openedSince(before);
  ASSERT_NE(manager, nullptr);
  // Sized to the whole window by its grip, so that the last system's inspector shows.
  manager->setPosition(sPoint(0, 16));
  frame();
  const sSize size = manager->getSize();
  drag(sPoint(static_cast<int>(size.width) - 4, 16 + static_cast<int>(size.height) - 4),
       sPoint(1020, 764));
  UITextureControl* texture = findElement<UITextureControl>(manager);
  ASSERT_NE(texture, nullptr);
  // The wheel over the window scrolls it down to the texture.
  for (int turn = 0; turn < 100 && texture->getAbsRegion().bottom >= 760; ++turn) {
    platform::sWindowEvent wheel =
        testing_systems::mouseEvent(platform::eMouseWheelMoved, 1012, 400);
    wheel.wheelAxis = platform::eWheelAxisVertical;
    wheel.wheelDelta = -20;
    Application::eventHandler(wheel, spApp);
    frame();
  }
  const sRect region = texture->getAbsRegion();
  ASSERT_LT(region.bottom, 760) << "the texture is out of sight";
  exercise("TextureViewerWindow", [&] {
    doubleClick(region.left + 32, region.top + 48);
    // The manager made small again and moved to a corner, out of the viewer's way.
    drag(sPoint(1020, 764), sPoint(300, 300));
    drag(sPoint(100, 24), sPoint(100 + 700, 24 + 460));
  });
  clickCloseBox(manager);
  EXPECT_FALSE(isOpen(manager));
}

// Every tool class is listed, and each one picked opens with no resource.
TEST_F(ProgramWindows, ToolsFromTheToolPicker) {
  const std::vector<UIWindow*> before = windows();
  UIPlaneObjectDialog* picker = openToolPicker();
  ASSERT_NE(picker, nullptr);
  std::vector<std::string> rows = pickerRows(picker);
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> tools;
  for (const char* tool : {"AnimTool", "ResourceViewerWindow", "SequencerTool", "UnitViewerWindow"})
    if (TypeInfo::find(tool)) tools.push_back(tool);
  EXPECT_EQ(rows, tools);
  // Closed without a choice, it opens nothing.
  clickCloseBox(picker);
  EXPECT_FALSE(isOpen(picker));
  EXPECT_EQ(windows(), before);

  for (const std::string& tool : tools) exercise(tool.c_str(), [&] { pickTool(tool.c_str()); });
}

TEST_F(ProgramWindows, WallpaperFileDialogFromTheDesktopMenu) {
  exercise("Texture open", [] { chooseFromDesktopMenu("Change Wallpaper"); });
}

// Last: ends the program the suite shares.
TEST_F(ProgramWindows, TheProgramEndsWithoutALeakReport) {
  EXPECT_TRUE(windows().empty());
  const std::string trace = endProgram();
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Unsaved"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Application : end.\n"), std::string::npos) << trace;
}

}  // namespace
