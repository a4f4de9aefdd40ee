#include "ui/uimenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/uitesting.h"
#include "ui/uimessage.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::Log;
using testing_ui::SpyElement;

// Passed as the code of key messages. The key tests hold only while these values match the ones
// the menus act on.
const unsigned int kReturn = 13;
const unsigned int kEscape = 27;
const unsigned int kUp = 161;
const unsigned int kDown = 163;

// The owner of menu actions: each action records its name.
class Actions {
 public:
  void minimize() { mLog.push_back("minimize"); }
  void maximize() { mLog.push_back("maximize"); }
  void close() { mLog.push_back("close"); }
  void other() { mLog.push_back("other"); }

  // The functor keeps a pointer to this object, so the Actions must outlive every menu that can
  // still run it. The tests pass the result straight into addItem and never delete it themselves.
  FunctorIntermediate<void, void>* make(void (Actions::*member)()) {
    return new Functor<Actions, void, void>(this, member);
  }

  // One entry per run, in order, so a test can tell an action that ran twice from one that ran
  // once.
  Log mLog;
};

// Counts deletions, to see what a menu owns.
class CountedMenu : public UIMenu {
 public:
  explicit CountedMenu(int* deleted) : mpDeleted(deleted) {}
  ~CountedMenu() override { ++*mpDeleted; }

 private:
  // Borrowed, and written to in the destructor: the int has to be declared before the menu that
  // owns this one, so that it is still there when the menus go.
  int* mpDeleted;
};

class UIMenuTest : public testing_ui::UIFixture {
 protected:
  // The base fixture comes first because arm() goes through mpUI.
  void SetUp() override {
    UIFixture::SetUp();
    arm();
  }

  // The UI system's popup is a stand-in menu; observe() records what a handler did to it: the
  // chain ended, or a drop-down became the popup. Then the stand-in is put back.
  void arm() { mpUI->notifyMainMenuSelect(&mStandIn); }
  // A message that leaves the popup alone logs nothing, so an empty mChain means the chain was
  // neither ended nor started.
  void observe() {
    if (!UISystem::getInstance()) return;
    UIMenu* popup = mpUI->getPopupMenu();
    if (!popup) {
      mChain.push_back("end");
    } else if (popup != &mStandIn) {
      mChain.push_back("select");
      mpSelected = popup;
    }
    // Without this, a popup cleared by one message would be logged as "end" again after the next,
    // even if that one did nothing.
    arm();
  }

  // The window's context menu: "Minimize", "Maximize", a separator, "Close".
  void fillWindowMenu(UIMenu& menu, bool enabled = true) {
    // The indices are 0, 1, 2 for the separator and 3, with row tops at 4, 18, 32 and 46. The
    // tables of the mouse, key and placement tests rely on this order.
    menu.addItem("Minimize", mActions.make(&Actions::minimize), nullptr,
                 UIMenu::eItemAttributeNormal, enabled);
    menu.addItem("Maximize", mActions.make(&Actions::maximize), nullptr,
                 UIMenu::eItemAttributeNormal, enabled);
    menu.addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
    menu.addItem("Close", mActions.make(&Actions::close), nullptr, UIMenu::eItemAttributeNormal,
                 enabled);
  }

  // Coordinates are relative to the element, not the window: a menu at (100, 50) is still hit in
  // its first row by (10, 5). No press is sent first; the release alone makes the choice. Button 1
  // is the left one.
  void release(UIBase& element, int x, int y, unsigned int button = 1) {
    element.sendMessage(UIMouseUpMessage(sPoint(x, y), button), nullptr);
    observe();
  }
  void key(UIBase& element, unsigned int code, unsigned int combination = 0) {
    element.sendMessage(UIKeyDownMessage(code, combination), nullptr);
    observe();
  }
  void press(UIBase& element, int x, int y, unsigned int button) {
    element.sendMessage(UIMouseDownMessage(sPoint(x, y), button), nullptr);
    observe();
  }
  // The row's top in the menu: 4, 18, 32, ...
  static int rowY(unsigned int row) { return 4 + 14 * static_cast<int>(row); }

  // observe() compares only its address, to tell an untouched popup from one that a handler set.
  UIMenu mStandIn;
  Actions mActions;
  Log mChain;
  // Set at each "select" and not cleared by an "end", so it is the last drop-down chosen.
  UIMenu* mpSelected = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Items and sizing

TEST_F(UIMenuTest, TheWindowMenuIs72By64) {
  UIMenu menu;
  fillWindowMenu(menu);
  // The longest name has 8 characters of 6 pixels, plus 24 beside it: 48 + 24 = 72. The height is
  // four rows of 14, the separator's included, plus 4 above and 4 below: 56 + 8 = 64.
  EXPECT_EQ(menu.getSize().width, 72u);
  EXPECT_EQ(menu.getSize().height, 64u);
  ASSERT_EQ(menu.getItemNum(), 4u);
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(menu.getItem(i)->getIndex(), i);
  EXPECT_EQ(menu.getBorderStyle(), UIBase::eBorderStyleFrame);
  EXPECT_EQ(menu.getOpenItem(), nullptr);
  EXPECT_EQ(menu.getHoverItem(), nullptr);
}

TEST_F(UIMenuTest, OnlyNamedItemsThatAreNotSeparatorsWidenTheMenu) {
  UIMenu menu;
  menu.addItem("Ab");
  // Two characters give 12 + 24 = 36, and one row gives 14 + 8 = 22.
  EXPECT_EQ(menu.getSize().width, 36u);
  EXPECT_EQ(menu.getSize().height, 22u);
  // A separator that carries a name, and an item without one, count only in the height.
  menu.addItem("A much longer name", nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu.addItem(nullptr);
  EXPECT_EQ(menu.getSize().width, 36u);
  EXPECT_EQ(menu.getSize().height, 50u);
  menu.addItem("Abcd", nullptr, nullptr, UIMenu::eItemAttributeCheck);
  // Four characters give 24 + 24 = 48. The check mark adds nothing, as its room is part of the 24.
  EXPECT_EQ(menu.getSize().width, 48u);
}

TEST_F(UIMenuTest, ItemsAreFoundByTheirFirstExactNameAndSubMenusAreNotSearched) {
  int deleted = 0;
  UIMenu menu;
  UIMenu* inner = new CountedMenu(&deleted);
  inner->addItem("Deep", nullptr, nullptr, UIMenu::eItemAttributeCheck);
  // A nameless item at index 0 makes every lookup by name step over a null name before it reaches
  // a match.
  menu.addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu.addItem("Open", nullptr, inner);
  menu.addItem("Open", nullptr, nullptr, UIMenu::eItemAttributeCheck);
  EXPECT_EQ(menu.findSubMenu("Open"), inner);
  EXPECT_EQ(menu.findSubMenu("Ope"), nullptr);
  // A null name finds nothing, not the nameless separator.
  EXPECT_EQ(menu.findSubMenu(nullptr), nullptr);
  menu.setItemEnable("Open", false);
  EXPECT_FALSE(menu.getItem(1)->isEnabled());
  EXPECT_TRUE(menu.getItem(2)->isEnabled());
  EXPECT_FALSE(menu.isItemEnabled("Open"));
  // The first "Open" is a normal item: its check does not take.
  menu.setItemCheck("Open", true);
  EXPECT_FALSE(menu.isItemChecked("Open"));
  EXPECT_FALSE(menu.getItem(2)->isChecked());
  // "Deep" is a check item, so the mark would take if the search went down into the sub menu.
  menu.setItemCheck("Deep", true);
  EXPECT_FALSE(inner->isItemChecked("Deep"));
  EXPECT_FALSE(menu.isItemEnabled("Missing"));
  // An unknown name is ignored here, and the question above answers false for it.
  menu.setItemEnable("Missing", false);
  EXPECT_EQ(deleted, 0);
}

TEST_F(UIMenuTest, AMenuDeletesItsSubMenusWithItsItems) {
  int deleted = 0;
  {
    UIMenu menu;
    UIMenu* inner = new CountedMenu(&deleted);
    // A second counted menu hangs below the first, so the count shows whether deletion reaches
    // down the whole tree.
    inner->addItem("Leaf", mActions.make(&Actions::other), new CountedMenu(&deleted));
    menu.addItem("Inner", mActions.make(&Actions::other), inner);
  }
  // Two menus and a count of two: each was deleted once, along with the item that held it.
  EXPECT_EQ(deleted, 2);
}

// ---------------------------------------------------------------------------------------------
// Check marks

TEST_F(UIMenuTest, CheckingARadioItemClearsEveryOtherCheckedItemOfTheMenu) {
  UIMenu menu;
  menu.addItem("Check", nullptr, nullptr, UIMenu::eItemAttributeCheck, true, true);
  menu.addItem("Radio1", nullptr, nullptr, UIMenu::eItemAttributeRadio, true, false);
  menu.addItem("Radio2", nullptr, nullptr, UIMenu::eItemAttributeRadio, true, true);
  // Stored as given, whatever the kind.
  menu.addItem("Plain", nullptr, nullptr, UIMenu::eItemAttributeNormal, true, true);
  struct Case {
    const char* name;
    bool check;
    const char* expected;  // Check, Radio1, Radio2, Plain
  };
  // The cases run in order on one menu, so each starts from the marks the one before left, and
  // moving a row changes what later rows expect. The start is 1011, since adding a checked radio
  // item clears nothing; "Radio1" turns that into 0100. Later "Radio2" turns 1100 into 0010.
  const Case kCases[] = {
      {"Radio1", true, "0100"},   // every checked item cleared, the plain one included
      {"Radio1", false, "0100"},  // unchecking a radio item does nothing
      {"Check", true, "1100"},    // a check item leaves the radio items alone
      {"Radio2", true, "0010"},  {"Check", true, "1010"},
      {"Check", false, "0010"},  {"Plain", true, "0010"},  // a normal item takes no check
  };
  for (const Case& c : kCases) {
    menu.setItemCheck(c.name, c.check);
    std::string marks;
    for (unsigned int i = 0; i < menu.getItemNum(); ++i)
      marks += menu.getItem(i)->isChecked() ? '1' : '0';
    EXPECT_EQ(marks, c.expected) << c.name << " " << c.check;
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST_F(UIMenuTest, AReleaseOnAnEnabledItemTogglesItsCheckRunsItsActionAndEndsTheChain) {
  UIMenu menu;
  menu.addItem("Grid", mActions.make(&Actions::other), nullptr, UIMenu::eItemAttributeCheck);
  menu.addItem("Solo", mActions.make(&Actions::other), nullptr, UIMenu::eItemAttributeRadio);
  // y = 17, the last pixel line of row 0.
  release(menu, 10, rowY(0) + 13);
  EXPECT_TRUE(menu.isItemChecked("Grid"));
  release(menu, 10, rowY(0));
  EXPECT_FALSE(menu.isItemChecked("Grid"));
  // Released to the side of the menu at the row's height: still the item.
  release(menu, 500, rowY(1) + 2);
  release(menu, -40, rowY(1) + 2);
  EXPECT_TRUE(menu.isItemChecked("Solo")) << "a radio item is not unchecked";
  // Four releases, four runs: the second one on "Solo" changes no mark but still runs the action
  // and ends the chain.
  EXPECT_EQ(mActions.mLog, Log(4, "other"));
  EXPECT_EQ(mChain, Log(4, "end"));
}

TEST_F(UIMenuTest, AReleaseAboveOrBelowTheRowsOrWithAnotherButtonDoesNothing) {
  UIMenu menu;
  fillWindowMenu(menu);
  struct Case {
    int y;
    unsigned int button;
  };
  // y 3 lies just above the first row and 60 just below the last, both still inside the menu's 64
  // pixels; -10 and 90 are outside it. The last three hit the enabled "Minimize" with buttons
  // other than the left one.
  const Case kCases[] = {{3, 1},       {-10, 1},     {rowY(4), 1}, {rowY(4) + 30, 1},
                         {rowY(0), 2}, {rowY(0), 3}, {rowY(0), 4}};
  for (const Case& c : kCases) release(menu, 10, c.y, c.button);
  EXPECT_TRUE(mActions.mLog.empty());
  EXPECT_TRUE(mChain.empty());
  // A move over no row leaves the hover where it was; separators take it.
  menu.sendMessage(UIMouseMoveMessage(sPoint(10, rowY(2) + 5)), nullptr);
  EXPECT_EQ(menu.getHoverItem(), menu.getItem(2));
  menu.sendMessage(UIMouseMoveMessage(sPoint(10, 2)), nullptr);
  menu.sendMessage(UIMouseMoveMessage(sPoint(10, rowY(4))), nullptr);
  EXPECT_EQ(menu.getHoverItem(), menu.getItem(2));
}

TEST_F(UIMenuTest, AReleaseOnADisabledItemOnlyEndsTheChain) {
  UIMenu menu;
  UIMenu* inner = new UIMenu();
  inner->addItem("Leaf");
  menu.addItem("Toggle", mActions.make(&Actions::other), nullptr, UIMenu::eItemAttributeCheck,
               false);
  // Being disabled outweighs having a sub menu: a release here ends the chain, while on an enabled
  // item it would open the sub menu and keep the chain.
  menu.addItem("More", nullptr, inner, UIMenu::eItemAttributeNormal, false);
  release(menu, 10, rowY(0) + 1);
  release(menu, 10, rowY(1) + 1);
  EXPECT_FALSE(menu.isItemChecked("Toggle"));
  EXPECT_TRUE(mActions.mLog.empty());
  EXPECT_EQ(menu.getOpenItem(), nullptr);
  EXPECT_EQ(menu.getSubMenu(), nullptr);
  EXPECT_EQ(mChain, Log(2, "end"));
}

TEST_F(UIMenuTest, ADisabledItemsSubMenuIsNeverShown) {
  UIMenu menu;
  UIMenu* inner = new UIMenu();
  inner->addItem("Leaf");
  menu.addItem("More", nullptr, inner, UIMenu::eItemAttributeNormal, false);
  // Called directly, this goes round the release handler, which does not open disabled items. The
  // item is recorded as open, yet getSubMenu() gives null.
  menu.openSubMenu(menu.getItem(0));
  EXPECT_EQ(menu.getOpenItem(), menu.getItem(0));
  EXPECT_EQ(menu.getSubMenu(), nullptr);
  menu.setItemEnable("More", true);
  // No second openSubMenu() is needed: the item stayed open, and getSubMenu() goes by whether it
  // is enabled at the time of the call.
  EXPECT_EQ(menu.getSubMenu(), inner);
  menu.setItemEnable("More", false);
  EXPECT_EQ(menu.getSubMenu(), nullptr);
}

TEST_F(UIMenuTest, AReleaseOnAnItemWithASubMenuOpensItAndKeepsTheChain) {
  UIMenu menu;
  UIMenu* inner = new UIMenu();
  inner->addItem("Leaf");
  // Leaves a hover item and, on the next line, another border style in the sub menu, so the checks
  // below can tell that opening resets both.
  inner->sendMessage(UIMouseMoveMessage(sPoint(5, 5)), nullptr);
  inner->setBorderStyle(UIBase::eBorderStyleNone);
  menu.addItem("More", mActions.make(&Actions::other), inner, UIMenu::eItemAttributeCheck);
  menu.setPosition(sPoint(100, 50));
  release(menu, 10, rowY(0) + 1);
  EXPECT_EQ(menu.getSubMenu(), inner);
  EXPECT_FALSE(menu.isItemChecked("More"));
  EXPECT_TRUE(mActions.mLog.empty());
  EXPECT_TRUE(mChain.empty());
  // Opened afresh, level with its item.
  EXPECT_EQ(inner->getHoverItem(), nullptr);
  EXPECT_EQ(inner->getBorderStyle(), UIBase::eBorderStyleFrame);
  // "More" makes the menu 24 + 24 = 48 wide, and the sub menu overlaps its right edge by 4.
  EXPECT_EQ(inner->getPosition().x, 100 + 48 - 4);
  // The menu's top at 50 plus the row's top at 4.
  EXPECT_EQ(inner->getPosition().y, 54);
}

TEST_F(UIMenuTest, SubMenusFlipAtTheRightAndBottomOfTheView) {
  // The window is 1024 x 768; the menu is 72 x 64, the sub menu 36 x 36 (two rows of "Ab").
  struct Case {
    int x;
    int y;
    unsigned int item;
    int subX;
    int subY;
  };
  // To the right, x is 100 + 72 - 4 = 168. From 956 that gives 1024, so the sub menu goes left
  // instead: 956 - 36 + 4 = 924. Moved up, y counts from the top of the menu and not from the
  // item's row: 714 - 36 + 14 = 692 for item 3, and 740 - 36 + 14 = 718 for item 0.
  const Case kCases[] = {
      {100, 100, 1, 168, 118},            // right of the menu, level with "Maximize"
      {916, 100, 1, 984, 118},            // 984 + 36 = 1020 fits
      {956, 100, 0, 924, 104},            // 1024 + 36 would pass the edge: to the left, 4 over
      {100, 714, 3, 168, 714 - 36 + 14},  // 714 + 46 + 36 passes the bottom: moved up
      {100, 690, 1, 168, 708},            // 708 + 36 = 744 fits
      {1000, 740, 0, 968, 718},           // both
  };
  for (const Case& c : kCases) {
    UIMenu menu;
    fillWindowMenu(menu);
    UIMenu* inner = new UIMenu();
    inner->addItem("Ab");
    inner->addItem("Cd");
    // Swap the chosen entry for one that carries the sub menu, at the same index.
    UIMenu holder;
    for (unsigned int i = 0; i < 4; ++i) {
      if (i == c.item) {
        holder.addItem("Sub", nullptr, inner);
      } else {
        holder.addItem(i == 2 ? nullptr : "Entry", nullptr, nullptr,
                       i == 2 ? UIMenu::eItemAttributeSeparator : UIMenu::eItemAttributeNormal);
      }
    }
    // "Entry" alone would make the holder 30 + 24 = 54 wide; the window menu's 72 by 64 is what
    // the table is reckoned with. Size and position must be set before openSubMenu(), which places
    // the sub menu from them.
    holder.setSize(menu.getSize());
    holder.setPosition(sPoint(c.x, c.y));
    holder.openSubMenu(holder.getItem(c.item));
    EXPECT_EQ(inner->getPosition().x, c.subX) << c.x << "," << c.y;
    EXPECT_EQ(inner->getPosition().y, c.subY) << c.x << "," << c.y;
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F(UIMenuTest, UpAndDownPassOverSeparatorsAndStopAtTheEnds) {
  UIMenu menu;
  fillWindowMenu(menu);
  struct Case {
    int from;  // the hover item's index, -1 for none
    unsigned int key;
    unsigned int to;
  };
  // Index 2 is the separator, so down from 1 gives 3 and up from 3 gives 1. With no hover item,
  // down starts at the first item and up at the last.
  const Case kCases[] = {
      {1, kDown, 3},  {3, kDown, 3}, {3, kUp, 1},   {1, kUp, 0}, {0, kUp, 0},
      {-1, kDown, 0}, {-1, kUp, 3},  {2, kDown, 3}, {2, kUp, 1},  // from a separator the mouse
                                                                  // chose
  };
  for (const Case& c : kCases) {
    // Clears the hover item left by the case before; the cases with -1 depend on it.
    menu.initialize();
    if (c.from >= 0) menu.sendMessage(UIMouseMoveMessage(sPoint(0, rowY(c.from))), nullptr);
    key(menu, c.key);
    ASSERT_NE(menu.getHoverItem(), nullptr);
    EXPECT_EQ(menu.getHoverItem()->getIndex(), c.to) << c.from << " " << c.key;
  }
}

TEST_F(UIMenuTest, AtTheEndsASeparatorIsTakenWhenNothingElseIs) {
  UIMenu menu;
  menu.addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu.addItem("Middle");
  menu.addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  // With no hover item, down takes item 0 as it is, though it is a separator and "Middle" follows.
  // The separator at index 2 is reached later because no other item lies beyond it.
  key(menu, kDown);
  EXPECT_EQ(menu.getHoverItem(), menu.getItem(0));
  key(menu, kDown);
  EXPECT_EQ(menu.getHoverItem(), menu.getItem(1));
  key(menu, kDown);
  EXPECT_EQ(menu.getHoverItem(), menu.getItem(2));
  key(menu, kUp);
  key(menu, kUp);
  EXPECT_EQ(menu.getHoverItem(), menu.getItem(0));
}

TEST_F(UIMenuTest, KeysInAnEmptyMenuDoNothingAndModifiedKeysAreIgnored) {
  // With no items there is no first or last one to move to, so the hover item has to stay null.
  UIMenu empty;
  for (unsigned int code : {kUp, kDown}) key(empty, code);
  EXPECT_EQ(empty.getHoverItem(), nullptr);
  UIMenu menu;
  fillWindowMenu(menu);
  // Unmodified, Return and Escape would end the chain and the arrows would set a hover item, so
  // the empty results below show that each modifier value blocks all four keys.
  for (unsigned int combination : {1u, 2u, 4u})
    for (unsigned int code : {kUp, kDown, kReturn, kEscape}) key(menu, code, combination);
  menu.sendMessage(UIKeyUpMessage(kEscape, 0), nullptr);
  key(menu, 'A');
  EXPECT_EQ(menu.getHoverItem(), nullptr);
  EXPECT_TRUE(mChain.empty());
  EXPECT_TRUE(mActions.mLog.empty());
}

TEST_F(UIMenuTest, ReturnRunsTheHoverItemWithoutTogglingItsCheck) {
  UIMenu menu;
  menu.addItem("Grid", mActions.make(&Actions::other), nullptr, UIMenu::eItemAttributeCheck);
  menu.addItem("Off", mActions.make(&Actions::close), nullptr, UIMenu::eItemAttributeNormal, false);
  key(menu, kDown);
  key(menu, kReturn);
  // A mouse release on this item would have toggled the mark as well.
  EXPECT_FALSE(menu.isItemChecked("Grid"));
  EXPECT_EQ(mActions.mLog, Log({"other"}));
  EXPECT_EQ(mChain, Log({"end"}));
  // On a disabled item, on nothing, and Escape: the chain ends and nothing runs.
  key(menu, kDown);
  // The second down stopped on "Off": disabled items can take the hover, and it is Return that
  // declines to run them.
  key(menu, kReturn);
  menu.initialize();
  key(menu, kReturn);
  key(menu, kEscape);
  EXPECT_EQ(mActions.mLog, Log({"other"}));
  // One end each for Return on "Grid", Return on "Off", Return with no hover item, and Escape.
  EXPECT_EQ(mChain, Log(4, "end"));
}

TEST_F(UIMenuTest, ReturnOnAnItemWithASubMenuOpensIt) {
  UIMenu menu;
  UIMenu* inner = new UIMenu();
  inner->addItem("Leaf");
  menu.addItem("More", nullptr, inner);
  // Return acts on the hover item, so one has to be chosen first.
  key(menu, kDown);
  key(menu, kReturn);
  EXPECT_EQ(menu.getSubMenu(), inner);
  EXPECT_TRUE(mChain.empty());
}

TEST_F(UIMenuTest, AMenuInFocusGivesItUpWhenItsChainEnds) {
  UIMenu menu;
  fillWindowMenu(menu);
  // Pressed, the menu took the focus.
  mpUI->setFocus(&menu);
  // The focus has two sides, the UI system's pointer and the menu's own status bit, and both are
  // checked after the chain ends.
  menu.sendMessage(UIFocusMessage(), nullptr);
  release(menu, 10, rowY(1) + 1);
  EXPECT_EQ(mActions.mLog, Log({"maximize"}));
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(menu.getStatus() & UIBase::eStatusFocus, 0u);
  // So Return after the choice reaches no menu and nothing runs again; an element of a window
  // in focus keeps it when a chain ends.
  // The root of the chain pressed, the keys chose in its sub menu: the root lets go as well.
  UIMenu root;
  UIMenu* inner = new UIMenu();
  inner->addItem("Leaf", mActions.make(&Actions::other));
  root.addItem("More", nullptr, inner);
  mpUI->setFocus(&root);
  root.sendMessage(UIFocusMessage(), nullptr);
  // Opens the sub menu, which ties it to the root, while the focus stays with the root. The keys
  // then go to the sub menu, so the end of the chain has to find its way back up.
  release(root, 10, rowY(0));
  key(*inner, kDown);
  key(*inner, kReturn);
  EXPECT_EQ(mActions.mLog, Log({"maximize", "other"}));
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(root.getStatus() & UIBase::eStatusFocus, 0u);
  Log log;
  SpyElement field("field", &log);
  mpUI->setFocus(&field);
  // This menu no longer has the focus, so ending its chain must leave the field's alone; the empty
  // log shows that the field was sent nothing.
  key(menu, kEscape);
  EXPECT_EQ(mpUI->getFocus(), &field);
  EXPECT_TRUE(log.empty());
  // The field is a local and the UI system outlives it, so the focus must not go on pointing at
  // it.
  mpUI->setFocus(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The bar

class UIMainMenuTest : public UIMenuTest {};

TEST_F(UIMainMenuTest, InitializeLaysTheItemsOutFromTheLeftAtTheBarsHeight) {
  UIMainMenu bar;
  bar.addItem("File", new UIMenu());
  bar.addItem("Edit", new UIMenu());
  bar.addItem(nullptr, nullptr);
  bar.addItem("View", nullptr);
  EXPECT_EQ(testing_ui::rectText(bar.getItem(0)->getRegion()), "0,0,0,0") << "until initialised";
  bar.setSize(sSize(1024, 16));
  bar.initialize();
  // Left, top, right, bottom. An item is its name at 6 pixels a character plus 16: "File" takes 24
  // + 16 = 40, and the nameless item just 16.
  const char* kRegions[] = {"0,0,40,16", "40,0,80,16", "80,0,96,16", "96,0,136,16"};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(testing_ui::rectText(bar.getItem(i)->getRegion()), kRegions[i]) << i;
    EXPECT_EQ(bar.getItem(i)->getIndex(), i);
  }
  EXPECT_EQ(bar.getBorderStyle(), UIBase::eBorderStyleFrame);
  struct Case {
    int x;
    int y;
    unsigned int index;
  };
  // Right and bottom edges count as inside, so x 40, shared by two items, goes to the left one. A
  // nameless item is never hit: 85 lies within it and gives kNoItem, and its edge at 96 falls to
  // "View".
  const Case kCases[] = {{0, 0, 0},
                         {40, 16, 0},
                         {41, 8, 1},
                         {85, 8, UIMainMenu::kNoItem},
                         {96, 8, 3},
                         {136, 16, 3},
                         {137, 8, UIMainMenu::kNoItem},
                         {20, 17, UIMainMenu::kNoItem},
                         {-1, 8, UIMainMenu::kNoItem}};
  for (const Case& c : kCases)
    EXPECT_EQ(bar.getMenuIndex(sPoint(c.x, c.y)), c.index) << c.x << "," << c.y;
}

TEST_F(UIMainMenuTest, ALeftPressOpensTheItemsDropDownAsTheChainsRoot) {
  UIMainMenu bar;
  // Despite the variable's name, this menu goes under "Tools", the second item, which spans x 40
  // to 86 (30 + 16 wide).
  UIMenu* file = new UIMenu();
  file->addItem("Open");
  file->sendMessage(UIMouseMoveMessage(sPoint(0, 5)), nullptr);
  bar.addItem("File", new UIMenu());
  bar.addItem("Tools", file);
  bar.addItem("Help", nullptr);
  bar.setSize(sSize(1024, 16));
  bar.initialize();
  for (unsigned int button : {2u, 3u, 4u}) press(bar, 50, 4, button);
  EXPECT_EQ(bar.getOpenItem(), nullptr);
  press(bar, 50, 4, 1);
  EXPECT_EQ(bar.getSubMenu(), file);
  EXPECT_EQ(mChain, Log({"select"}));
  EXPECT_EQ(mpSelected, file);
  // The left edge of "Tools" and the bottom of the 16-pixel bar. The hover item set before the
  // press is gone, as opening starts the drop-down afresh.
  EXPECT_EQ(file->getPosition().x, 40);
  EXPECT_EQ(file->getPosition().y, 16);
  EXPECT_EQ(file->getHoverItem(), nullptr);
  // An item without a drop-down is opened but gives the chain nothing.
  press(bar, 90, 4, 1);
  // x 90 falls in "Help", which starts at 86. It replaces "Tools" as the open item, but the popup
  // is left alone and so no second "select" is logged.
  EXPECT_EQ(bar.getOpenItem(), bar.getItem(2));
  EXPECT_EQ(bar.getSubMenu(), nullptr);
  EXPECT_EQ(mChain, Log({"select"}));
  // Re-initialised, the bar has nothing open.
  bar.initialize();
  EXPECT_EQ(bar.getOpenItem(), nullptr);
}

TEST_F(UIMainMenuTest, ReturnOpensTheItemTheMouseLastMovedOver) {
  UIMainMenu bar;
  UIMenu* edit = new UIMenu();
  bar.addItem("File", new UIMenu());
  bar.addItem("Edit", edit);
  bar.setSize(sSize(1024, 16));
  bar.initialize();
  // Nothing has been hovered yet, so Return has no item to open.
  key(bar, kReturn);
  EXPECT_EQ(bar.getOpenItem(), nullptr);
  bar.sendMessage(UIMouseMoveMessage(sPoint(45, 3)), nullptr);
  // x 500 is past the last item, which ends at 80; the hover stays on "Edit".
  bar.sendMessage(UIMouseMoveMessage(sPoint(500, 3)), nullptr);
  EXPECT_EQ(bar.getHoverItem(), bar.getItem(1));
  key(bar, kReturn, 1);
  EXPECT_EQ(bar.getOpenItem(), nullptr);
  // Only the key going down counts, and, as the case above shows, only without a modifier.
  bar.sendMessage(UIKeyUpMessage(kReturn, 0), nullptr);
  EXPECT_EQ(bar.getOpenItem(), nullptr);
  key(bar, kReturn);
  EXPECT_EQ(bar.getSubMenu(), edit);
  EXPECT_EQ(mpSelected, edit);
}

TEST_F(UIMainMenuTest, WithoutAUISystemMenusStillWork) {
  testing::internal::CaptureStderr();
  mpUI->destroy();
  mpUI = nullptr;
  testing::internal::GetCapturedStderr();
  UIMainMenu bar;
  UIMenu* file = new UIMenu();
  file->addItem("Close", mActions.make(&Actions::close));
  bar.addItem("File", file);
  bar.setSize(sSize(1024, 16));
  bar.initialize();
  bar.sendMessage(UIMouseDownMessage(sPoint(4, 4), 1), nullptr);
  // The release goes to the drop-down itself, and its action must run with no UI system to tell
  // that the chain has ended.
  release(*file, 4, rowY(0));
  EXPECT_EQ(mActions.mLog, Log({"close"}));
  EXPECT_TRUE(mChain.empty());
}

}  // namespace
