// Menus driven through the UI system's input step: context menus, the popup chain, the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/functor.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uimenu.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

using namespace testing_ui;

const long kUsageReturn = 0x28;
const long kUsageEscape = 0x29;
const long kUsageDown = 0x51;

// Menu actions record their names.
class Actions {
 public:
  void leaf() { mLog.push_back("leaf"); }
  void other() { mLog.push_back("other"); }
  FunctorIntermediate<void, void>* make(void (Actions::*member)()) {
    return new Functor<Actions, void, void>(this, member);
  }
  Log mLog;
};

class UIMenuInputTest : public UIInputFixture {
 protected:
  // A window at (100, 100) of 200 x 150 with a client spy at window pixels (112, 130) to
  // (162, 180); its title bar at y 100 to 116 is the window itself.
  SpyWindow* addWindow(const char* name, UIMainMenu* bar = nullptr, int x = 100, int y = 100,
                       unsigned int width = 200, unsigned int height = 150) {
    SpyWindow* window = new SpyWindow(name, &mLog);
    window->setPosition(sPoint(x, y));
    window->setSize(sSize(width, height));
    SpyElement* client = new SpyElement((std::string(name) + ".c").c_str(), &mLog);
    client->setPosition(sPoint(10, 10));
    client->setSize(sSize(50, 50));
    window->addClient(client);
    if (bar) window->setMainMenu(bar);
    mpUI->addWindow(window);
    frame();
    return window;
  }

  // "More" opening "Leaf", then "Other".
  UIMenu* makeNestedMenu() {
    UIMenu* inner = new UIMenu();
    inner->addItem("Leaf", mActions.make(&Actions::leaf));
    UIMenu* menu = new UIMenu();
    menu->addItem("More", nullptr, inner);
    menu->addItem("Other", mActions.make(&Actions::other));
    return menu;
  }

  // "File" with "Close" closing the window.
  static UIMainMenu* makeBar(UIWindow* closing) {
    UIMenu* file = new UIMenu();
    if (closing)
      file->addItem("Close", new Functor<UIWindow, void, void>(closing, &UIWindow::close));
    else
      file->addItem("Close");
    UIMainMenu* bar = new UIMainMenu();
    bar->addItem("File", file);
    return bar;
  }

  void tap(long usage) {
    holdKeys({usage});
    frame();
    holdKeys({});
    frame();
  }
  void rightClick(int x, int y) {
    press(x, y, platform::eMouseButtonSecondary);
    frame();
    release(x, y, platform::eMouseButtonSecondary);
    frame();
  }

  Log mLog;
  Actions mActions;
};

TEST_F(UIMenuInputTest, TheWindowsContextMenuOpensOnTheSecondaryButtonOverTheWindowItself) {
  SpyWindow* window = addWindow("A");
  UIMenu* menu = window->getMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getSize().width, 72u);
  EXPECT_EQ(menu->getSize().height, 64u);
  EXPECT_TRUE(menu->isItemEnabled("Minimize"));
  EXPECT_TRUE(menu->isItemEnabled("Close"));

  // The primary button and the client area open nothing.
  click(150, 105);
  rightClick(120, 140);
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);

  rightClick(150, 105);
  EXPECT_EQ(mpUI->getPopupMenu(), menu);
  EXPECT_EQ(menu->getPosition().x, 150);
  EXPECT_EQ(menu->getPosition().y, 105);
  EXPECT_EQ(menu->getBorderStyle(), UIBase::eBorderStyleFrame);

  // "Close" through the menu closes the window.
  click(150 + 10, 105 + 4 + 3 * 14 + 2);
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  EXPECT_TRUE(mpUI->getWindowList().empty());
}

TEST_F(UIMenuInputTest, AContextMenuIsFlippedAtTheRightAndBottomEdges) {
  // The title bar at y 700 to 716, left of the system buttons.
  SpyWindow* window = addWindow("A", nullptr, 900, 700, 124, 68);
  rightClick(970, 710);
  UIMenu* menu = window->getMenu();
  ASSERT_EQ(mpUI->getPopupMenu(), menu);
  EXPECT_EQ(menu->getPosition().x, 970 - 72);
  EXPECT_EQ(menu->getPosition().y, 710 - 64);
}

TEST_F(UIMenuInputTest, TheOwnerOnlyWindowHasTheMenuDisabledWithoutActions) {
  UIWindow* window = new UIWindow(nullptr);
  UIMenu* menu = window->getMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->getItemNum(), 4u);
  EXPECT_EQ(menu->getItem(2)->getAttribute(), UIMenu::eItemAttributeSeparator);
  for (const char* name : {"Minimize", "Maximize", "Close"})
    EXPECT_FALSE(menu->isItemEnabled(name)) << name;
  delete window;
}

TEST_F(UIMenuInputTest, KeysReachTheDeepestMenuOfTheChain) {
  SpyWindow* window = addWindow("A");
  UIMenu* menu = makeNestedMenu();
  UIMenu* inner = menu->getItem(0)->getSubMenu();
  window->setMenu(menu);
  click(120, 140);
  ASSERT_NE(mpUI->getFocus(), nullptr);
  rightClick(150, 105);
  ASSERT_EQ(mpUI->getPopupMenu(), menu);
  mLog.clear();

  tap(kUsageDown);
  EXPECT_EQ(menu->getHoverItem(), menu->getItem(0));
  tap(kUsageReturn);
  EXPECT_EQ(menu->getSubMenu(), inner);
  EXPECT_EQ(mpUI->getDeepestMenu(), inner);
  tap(kUsageDown);
  EXPECT_EQ(inner->getHoverItem(), inner->getItem(0));
  EXPECT_EQ(menu->getHoverItem(), menu->getItem(0)) << "the root kept its hover";
  holdKeys({kUsageReturn});
  frame();
  EXPECT_EQ(mActions.mLog, Log({"leaf"}));
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  // No key down reached the focus element or the window.
  for (const std::string& line : mLog) EXPECT_EQ(line.find("keydown"), std::string::npos) << line;
}

TEST_F(UIMenuInputTest, APressInAWindowOrOnTheDesktopClosesTheChain) {
  SpyWindow* window = addWindow("A", makeBar(nullptr));
  rightClick(150, 105);
  ASSERT_NE(mpUI->getPopupMenu(), nullptr);
  // A press on the open menu keeps it.
  press(150 + 10, 105 + 1);
  frame();
  EXPECT_EQ(mpUI->getPopupMenu(), window->getMenu());
  release(150 + 10, 105 + 1);
  frame();
  click(120, 140);
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);

  // The bar's drop-down, then the desktop: no popup, no bar, no active window.
  click(4, 4);
  ASSERT_EQ(mpUI->getPopupMenu(), window->getMainMenu()->getItem(0)->getSubMenu());
  EXPECT_EQ(mpUI->getActiveWindow(), window);
  press(600, 500);
  frame();
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  EXPECT_EQ(mpUI->getMainMenu(), nullptr);
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
  release(600, 500);
  frame();
  // The next frame makes the front window active again, its bar with it.
  EXPECT_EQ(mpUI->getMainMenu(), window->getMainMenu());
}

TEST_F(UIMenuInputTest, TheActiveWindowsBarLiesAcrossTheTopAndOpensItsDropDowns) {
  UIMainMenu* bar = makeBar(nullptr);
  SpyWindow* window = addWindow("A", bar);
  ASSERT_EQ(mpUI->getMainMenu(), bar);
  EXPECT_EQ(bar->getPosition().x, 0);
  EXPECT_EQ(bar->getPosition().y, 0);
  EXPECT_EQ(bar->getSize().width, 1024u);
  EXPECT_EQ(bar->getSize().height, 16u);
  EXPECT_EQ(bar->getItem(0)->getRegion().right, 40);
  EXPECT_EQ(bar->getItem(0)->getRegion().bottom, 16);

  click(4, 4);
  UIMenu* file = bar->getItem(0)->getSubMenu();
  ASSERT_EQ(mpUI->getPopupMenu(), file);
  EXPECT_EQ(bar->getOpenItem(), bar->getItem(0));
  // Escape ends the chain and resets the bar.
  tap(kUsageEscape);
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  EXPECT_EQ(bar->getOpenItem(), nullptr);

  // A new bar replaces the one on show; null removes it.
  click(4, 4);
  UIMainMenu* next = makeBar(nullptr);
  window->setMainMenu(next);
  EXPECT_EQ(mpUI->getMainMenu(), next);
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  window->setMainMenu(nullptr);
  EXPECT_EQ(mpUI->getMainMenu(), nullptr);
  EXPECT_EQ(window->getMainMenu(), nullptr);
  click(4, 4);
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
}

TEST_F(UIMenuInputTest, AWindowClosedWithItsBarMenuOpenLeavesNothingBehind) {
  SpyWindow* window = addWindow("A", makeBar(nullptr));
  click(4, 4);
  ASSERT_NE(mpUI->getPopupMenu(), nullptr);
  mpUI->removeWindow(window);
  frame();
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  EXPECT_EQ(mpUI->getMainMenu(), nullptr);
  // Further frames over where the menus were touch nothing freed.
  moveTo(10, 20);
  frame();
  click(4, 4);

  // Closed by its own drop-down's choice.
  SpyWindow* second = new SpyWindow("B", &mLog);
  second->setPosition(sPoint(100, 100));
  second->setSize(sSize(200, 150));
  second->setMainMenu(makeBar(second));
  mpUI->addWindow(second);
  frame();
  click(4, 4);
  ASSERT_NE(mpUI->getPopupMenu(), nullptr);
  click(10, 16 + 4 + 2);
  EXPECT_TRUE(mpUI->getWindowList().empty());
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  EXPECT_EQ(mpUI->getMainMenu(), nullptr);
  frame();
}

TEST_F(UIMenuInputTest, ReturnAfterAMenuChoiceDoesNotRunItAgain) {
  SpyWindow* window = addWindow("A");
  window->setMenu(makeNestedMenu());
  rightClick(150, 105);
  // "Other", the second row.
  click(150 + 10, 105 + 4 + 14 + 2);
  EXPECT_EQ(mActions.mLog, Log({"other"}));
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  tap(kUsageReturn);
  EXPECT_EQ(mActions.mLog, Log({"other"}));
}

TEST_F(UIMenuInputTest, ReplacingTheOpenContextMenuClosesTheChain) {
  SpyWindow* window = addWindow("A");
  rightClick(150, 105);
  ASSERT_EQ(mpUI->getPopupMenu(), window->getMenu());
  window->setMenu(makeNestedMenu());
  EXPECT_EQ(mpUI->getPopupMenu(), nullptr);
  frame();
  rightClick(150, 105);
  EXPECT_EQ(mpUI->getPopupMenu(), window->getMenu());
}

}  // namespace
