// What the desktop opens, driven through injected mouse and key events: its context menu, its
// shortcuts from anywhere and the "Tool select" picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/resourceinfowindow.h"
#include "editors/systeminfowindow.h"
#include "editors/uiobjectdialog.h"
#include "object/propertylist.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uidesktop.h"
#include "ui/uimenu.h"

namespace {

using namespace testing_ui;

// A window with a shortcut of its own on the key with Option and Command.
class ShortcutWindow : public UIWindow {
 public:
  explicit ShortcutWindow(unsigned int keyCode)
      : UIWindow(eStyleConvex, 7, true, true, true, 0, nullptr),
        mShortcut(keyCode, 6, &ShortcutWindow::hit) {
    setPosition(sPoint(600, 400));
    setSize(sSize(200, 200));
  }
  UIShortcutBase* findShortcut(unsigned int keyCode, unsigned int combinationKey) const override {
    if (mShortcut.identify(keyCode, combinationKey))
      return const_cast<UIShortcut<ShortcutWindow>*>(&mShortcut);
    return UIWindow::findShortcut(keyCode, combinationKey);
  }
  void hit() { ++mHits; }

  int mHits = 0;

 private:
  UIShortcut<ShortcutWindow> mShortcut;
};

class DesktopTest : public UIInputFixture {
 protected:
  // The class names of the shown windows, front first.
  std::vector<std::string> windows() const {
    std::vector<std::string> names;
    for (UIWindow* window : mpUI->getWindowList())
      names.push_back(window->getTypeInfo()->getName());
    return names;
  }
  UIWindow* front() const {
    return mpUI->getWindowList().empty() ? nullptr : *mpUI->getWindowList().begin();
  }
  void rightClick(int x, int y) {
    press(x, y, platform::eMouseButtonSecondary);
    frame();
    release(x, y, platform::eMouseButtonSecondary);
    frame();
  }
  // Opens the desktop's menu on a bare spot and clicks the entry of that row.
  void choose(unsigned int item) {
    rightClick(40, 600);
    UIMenu* menu = mpUI->getDesktop()->getMenu();
    ASSERT_EQ(mpUI->getPopupMenu(), menu);
    click(menu->getPosition().x + 10, menu->getPosition().y + UIMenu::kItemTop +
                                          UIMenu::kItemHeight * static_cast<int>(item) + 7);
    advanceMs(1000);
    // The window a menu entry adds comes in with the next frame.
    frame();
  }
  void shortcut(std::initializer_list<long> usages) {
    holdKeys(usages);
    frame();
    holdKeys({});
    frame();
    frame();
  }
};

typedef std::vector<std::string> Names;

TEST_F(DesktopTest, ContextMenuHoldsTheEntriesInOrder) {
  UIMenu* menu = mpUI->getDesktop()->getMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->getItemNum(), 8u);
  const char* const kNames[] = {"SystemManager",  "ResourceManager", "UnitManager",
                                "TextureManager", nullptr,           "Tool",
                                nullptr,          "Change Wallpaper"};
  for (unsigned int i = 0; i < 8; ++i) {
    const UIMenu::Item* item = menu->getItem(i);
    if (!kNames[i]) {
      EXPECT_EQ(item->getAttribute(), UIMenu::eItemAttributeSeparator) << i;
      continue;
    }
    EXPECT_STREQ(item->getName(), kNames[i]);
    EXPECT_TRUE(item->isEnabled()) << kNames[i];
  }
}

TEST_F(DesktopTest, MenuEntriesOpenTheirWindows) {
  struct Case {
    unsigned int item;
    Names opened;
  };
  const Case kCases[] = {
      {0, {"SystemInfoWindow"}},
      {1, {"ResourceInfoWindow"}},
      {2, {}},  // the unit manager is not built yet
      {3, {}},  // only closes the menu
  };
  for (const Case& c : kCases) {
    choose(c.item);
    EXPECT_EQ(mpUI->getPopupMenu(), nullptr) << c.item;
    EXPECT_EQ(windows(), c.opened) << c.item;
    for (UIWindow* window : mpUI->getWindowList()) mpUI->removeWindow(window);
    frame();
  }
}

TEST_F(DesktopTest, ManagerShortcutsWorkFromAnywhere) {
  // Option with Command, and Option with Control (one bit), open the managers while another
  // window is active; other modifiers open nothing.
  ShortcutWindow* other = new ShortcutWindow(84);  // T, not S
  mpUI->addWindow(other);
  frame();
  ASSERT_EQ(mpUI->getActiveWindow(), other);

  shortcut({kUsageLeftAlt, kUsageLeftGUI, kUsageS});
  EXPECT_EQ(windows(), (Names{"SystemInfoWindow", "UIWindow"}));
  shortcut({kUsageLeftAlt, kUsageLeftControl, 0x15});  // R
  EXPECT_EQ(windows(), (Names{"ResourceInfoWindow", "SystemInfoWindow", "UIWindow"}));
  shortcut({kUsageLeftAlt, kUsageLeftShift, kUsageS});
  shortcut({kUsageLeftGUI, kUsageS});
  shortcut({kUsageLeftAlt, kUsageLeftGUI, 0x18});  // U: no unit manager yet
  EXPECT_EQ(windows().size(), 3u);
  EXPECT_EQ(other->mHits, 0);
}

TEST_F(DesktopTest, AnActiveWindowsOwnShortcutWins) {
  ShortcutWindow* other = new ShortcutWindow(83);
  mpUI->addWindow(other);
  frame();
  shortcut({kUsageLeftAlt, kUsageLeftGUI, kUsageS});
  EXPECT_EQ(other->mHits, 1);
  EXPECT_EQ(windows(), (Names{"UIWindow"}));
}

// The rows of the "Tool select" picker the desktop opened, by class name.
unsigned int rowOf(UIPlaneObjectDialog* picker, const char* name) {
  for (unsigned int i = 0; i < picker->getList()->getRowCount(); ++i) {
    char buffer[PropertyBase::StringBufferSize];
    if (std::string(picker->getList()
                        ->getRow(i)
                        ->find("TypeName", ePropertyString)
                        ->getString(buffer, ~0u)) == name)
      return i;
  }
  return UIList::kNoRow;
}

TEST_F(DesktopTest, ToolSelectOpensTheChosenToolOnly) {
  struct Case {
    bool chooseRow;
    bool ok;
    Names opened;
  };
  // Cancelled, or Ok with no class chosen: nothing opens.
  const Case kCases[] = {
      {true, false, {}},
      {false, true, {}},
      {true, true, {"ResourceViewerWindow"}},
  };
  for (const Case& c : kCases) {
    choose(5);
    UIPlaneObjectDialog* picker = static_cast<UIPlaneObjectDialog*>(front());
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(picker->getTitle().c_str(), "Tool select");
    const unsigned int row = rowOf(picker, "ResourceViewerWindow");
    ASSERT_NE(row, UIList::kNoRow);
    const sRect list = picker->getList()->getAbsRegion();
    if (c.chooseRow)
      click(list.left + 40, list.top + UIList::kHeaderHeight + 16 * static_cast<int>(row) + 8);
    advanceMs(1000);
    UIButton* button = c.ok ? picker->getOkButton() : picker->getCancelButton();
    const sRect r = button->getAbsRegion();
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    advanceMs(1000);
    frame();
    EXPECT_EQ(windows(), c.opened) << c.chooseRow << c.ok;
    for (UIWindow* window : mpUI->getWindowList()) mpUI->removeWindow(window);
    frame();
  }
}

TEST_F(DesktopTest, ToolSelectListsTheToolClassesAndADecidedOneOpens) {
  mpUI->getDesktop()->lanchTool();
  frame();
  ASSERT_FALSE(mpUI->getWindowList().empty());
  UIPlaneObjectDialog* picker = static_cast<UIPlaneObjectDialog*>(front());
  EXPECT_STREQ(picker->getTitle().c_str(), "Tool select");
  EXPECT_STREQ(picker->getRootType()->getName(), "ToolBase");
  EXPECT_EQ(picker->getOwnerWindow(), nullptr);
  const unsigned int viewer = rowOf(picker, "ResourceViewerWindow");
  ASSERT_NE(viewer, UIList::kNoRow);
  const sRect list = picker->getList()->getAbsRegion();
  const int y = list.top + UIList::kHeaderHeight + 16 * static_cast<int>(viewer) + 8;
  click(list.left + 40, y);
  advanceMs(50);
  click(list.left + 40, y);
  frame();
  ASSERT_EQ(mpUI->getWindowList().size(), 1u);
  UIWindow* tool = *mpUI->getWindowList().begin();
  EXPECT_STREQ(tool->getTypeInfo()->getName(), "ResourceViewerWindow");
  EXPECT_STREQ(tool->getTitle().c_str(), "ResourceViewer");
}

}  // namespace
