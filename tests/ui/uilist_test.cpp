/*
 * Drives lists in two ways: by direct calls on a list laid out by hand, and by scripted mouse and
 * key input over whole frames on a list shown in a window. The lists call back into an Owner,
 * whose log shows which actions ran a callback and in what order. Tests delete the lists they
 * allocate and never show; a list given to a window is left to it. The clock moves only through
 * advanceMs(), so a test decides whether two clicks are close enough to form a double click.
 */
#include "ui/uilist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/objectlist.h"
#include "object/property.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uiscrollbar.h"
#include "ui/uisystem.h"

namespace {

using namespace testing_ui;

const long kUsageReturn = 0x28;
const long kUsageDown = 0x51;
const long kUsageUp = 0x52;

// A row object with a name and a flag.
class Row : public ObjectBase {
 public:
  Row() : mName("row"), mFlag(false) {}
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<AutoString>("Name", &mName, 1));
    list.add(new ReferenceProperty<bool>("Flag", &mFlag, 1));
  }
  AutoString mName;
  bool mFlag;
};

// Callbacks record "select n" and "decide n".
class Owner {
 public:
  void select(unsigned int row) { mLog.push_back("select " + std::to_string(row)); }
  void decide(unsigned int row) { mLog.push_back("decide " + std::to_string(row)); }
  void chosen() { mLog.push_back("chosen"); }
  Log mLog;
};

class UIListTest : public UIInputFixture {
 protected:
  void TearDown() override {
    for (Row* row : mRows) delete row;
    UIInputFixture::TearDown();
  }

  // Refills the one mObjects, so the returned address is the same on every call and a list given
  // it earlier sees the new rows. Replaced Row objects stay in mRows until TearDown.
  ObjectList* rows(unsigned int count) {
    mObjects.clear();
    for (unsigned int i = 0; i < count; ++i) {
      mRows.push_back(new Row());
      mObjects.addLast(mRows.back());
    }
    return &mObjects;
  }
  // A list of the size at the window's origin, laid out.
  UIList* makeList(bool multi, unsigned int count, unsigned int width = 150,
                   unsigned int height = 100) {
    // Two columns of 100 are wider than the default list of 150, so the second is cut at the right
    // edge.
    UIList* list = new UIList(&mOwner, &Owner::select, &Owner::decide, multi);
    list->addColumn("Name", ePropertyString, 100, UIList::eColumnAlignmentLeft);
    list->addColumn("Flag", ePropertyBool, 100, UIList::eColumnAlignmentCenter);
    list->setSize(sSize(width, height));
    list->setObjectList(rows(count));
    layout(list);
    return list;
  }
  // A window at (100, 100) holding the list; returns the list's absolute origin.
  sPoint showInWindow(UIBase* element) {
    // The qualified name picks the fixture's function, which this one hides; a plain call would
    // recurse. It runs two frames, so the position is read after the window has been laid out.
    UIInputFixture::showInWindow(element);
    return element->getAbsPosition();
  }
  static void layout(UIBase* root) {
    const sRect window(0, 0, 1024, 768);
    root->updateRegion(window, window);
  }
  // One frame with the key held and one with it released make a single stroke, so the same key can
  // be tapped again at once. holdKeys() also releases any modifier held before.
  void tap(long usage) {
    holdKeys({usage});
    frame();
    holdKeys({});
    frame();
  }

  std::vector<Row*> mRows;
  ObjectList mObjects;
  Owner mOwner;
};

// The border and header leave 82 of the 100 pixels, from y = 17 to 99. Five rows of 16 need 80 and
// fit; six need 96, so the bar appears, with maximum 96 - 1 and range 82 - 1.
TEST_F(UIListTest, TheBarAppearsOnceTheRowsFillTheVisibleHeight) {
  UIList* five = makeList(false, 5);
  EXPECT_FALSE(five->getScrollBar()->isVisible());
  delete five;

  UIList* six = makeList(false, 6);
  UIScrollBar* bar = six->getScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->getMaximum(), 95);
  EXPECT_EQ(bar->getBarRange(), 81u);
  EXPECT_EQ(rectText(bar->getRelRegion()), "137,17,149,99");
  delete six;
}

TEST_F(UIListTest, HeadersAreCutAtTheRightEdge) {
  UIList* list = makeList(false, 0);
  list->addColumn("Third", ePropertyString, 50, UIList::eColumnAlignmentRight);
  // makeList() laid the list out before the third column existed. That column would start at 1 +
  // 100 + 100 = 201, past the inner edge at 149, so its button gets no size.
  layout(list);
  EXPECT_EQ(rectText(list->getColumn(0)->getButton()->getRelRegion()), "1,1,101,17");
  EXPECT_EQ(rectText(list->getColumn(1)->getButton()->getRelRegion()), "101,1,149,17");
  EXPECT_EQ(list->getColumn(2)->getButton()->getSize().width, 0u);
  EXPECT_EQ(list->getColumn(2)->getButton()->getSize().height, 0u);
  delete list;
}

TEST_F(UIListTest, ColumnWordsKeepTwelveBitsOfWidth) {
  // 4096 is the first value beyond twelve bits, so 7 is left of the width, and the excess must not
  // spill into type or alignment.
  UIList::Column column(nullptr, "x", ePropertyRect, 4096 + 7, UIList::eColumnAlignmentRight);
  EXPECT_EQ(column.getType(), static_cast<unsigned int>(ePropertyRect));
  EXPECT_EQ(column.getWidth(), 7u);
  EXPECT_EQ(column.getAlignment(), 2u);
}

// The row is (y - 17 + scroll) / 16, rounded down: y = 20 at scroll 40 gives 43 / 16, row 2.
TEST_F(UIListTest, TheRowUnderAPointFollowsTheScrollPosition) {
  UIList* list = makeList(false, 20);
  const struct {
    int y;
    int scroll;
    unsigned int row;
  } cases[] = {{17, 0, 0}, {32, 0, 0}, {33, 0, 1}, {99, 0, 5}, {17, 16, 1}, {20, 40, 2}};
  for (const auto& c : cases) {
    list->getScrollBar()->setBarPosition(c.scroll);
    EXPECT_EQ(list->getRowAt(sPoint(10, c.y)), c.row) << c.y << " " << c.scroll;
  }
  // The header gives a row no list has.
  list->getScrollBar()->setBarPosition(0);
  // 5 - 17 is -12, which as an unsigned 32-bit value divided by 16 gives 0x0FFFFFFF.
  EXPECT_GE(list->getRowAt(sPoint(10, 5)), 0x0FFFFFFFu);
  delete list;
}

TEST_F(UIListTest, SelectionCallsRunTheirCallbacksByTheirRules) {
  UIList* list = makeList(false, 3);
  list->setSelectRow(2);
  list->setSelectRow(3);  // beyond the rows: nothing
  EXPECT_EQ(list->getSelectRow(), 2u);
  list->selectRow(1);
  list->selectRow(7);  // beyond the rows: nothing more
  list->decideRow(0);
  // kNoRow clears the selection without a callback, which is why the log below ends with "decide
  // 0".
  list->decideRow(UIList::kNoRow);
  EXPECT_EQ(list->getSelectRow(), UIList::kNoRow);
  EXPECT_EQ(mOwner.mLog, (Log{"select 1", "decide 0"}));
  EXPECT_TRUE(list->isSelected(UIList::kNoRow));

  // Replacing the rows clears the selection; refresh scrolls back.
  list->setSelectRow(1);
  list->setObjectList(rows(30));
  EXPECT_EQ(list->getSelectRow(), UIList::kNoRow);
  layout(list);
  list->getScrollBar()->setBarPosition(40);
  // Setting rows again, even through the same ObjectList, keeps the scroll position; refresh() is
  // what resets it.
  list->setObjectList(rows(30));
  EXPECT_EQ(list->getScrollBar()->getBarPosition(), 40);
  list->refresh();
  EXPECT_EQ(list->getScrollBar()->getBarPosition(), 0);

  // Without rows nothing moves.
  list->setObjectList(nullptr);
  list->selectRow(0);
  list->setSelectRow(0);
  EXPECT_EQ(list->getSelectRow(), UIList::kNoRow);
  EXPECT_EQ(mOwner.mLog.size(), 2u);
  delete list;
}

TEST_F(UIListTest, PressesOffTheRowsSelectNothingInASingleSelectionList) {
  UIList* list = makeList(false, 2);
  const sPoint at = showInWindow(list);
  click(at.x + 10, at.y + 20);
  EXPECT_EQ(list->getSelectRow(), 0u);
  click(at.x + 10, at.y + 5);  // the header's button takes it
  EXPECT_EQ(list->getSelectRow(), 0u);
  // Below the last row: selectRow of a row beyond them changes nothing.
  click(at.x + 10, at.y + 80);
  EXPECT_EQ(list->getSelectRow(), 0u);
  EXPECT_EQ(mOwner.mLog, (Log{"select 0"}));
}

TEST_F(UIListTest, CommandClickTogglesOneRowOfAMultiSelectList) {
  UIList* list = makeList(true, 4);
  const sPoint at = showInWindow(list);
  click(at.x + 10, at.y + 20);  // row 0
  holdKeys({kUsageLeftGUI});
  // A second between presses keeps them from counting as a double click, which would decide
  // instead of select.
  advanceMs(1000);
  press(at.x + 10, at.y + 52);  // row 2
  frame();
  release(at.x + 10, at.y + 52);
  frame();
  EXPECT_TRUE(list->isSelected(0));
  EXPECT_TRUE(list->isSelected(2));
  // A toggle leaves the row of the last plain click as the select row; isSelected() tells the
  // state of each row.
  EXPECT_EQ(list->getSelectRow(), 0u);
  advanceMs(1000);
  press(at.x + 10, at.y + 20);  // row 0 again: off
  frame();
  release(at.x + 10, at.y + 20);
  frame();
  EXPECT_FALSE(list->isSelected(0));
  EXPECT_TRUE(list->isSelected(2));
  holdKeys({});
  advanceMs(1000);
  click(at.x + 10, at.y + 36);  // a plain click selects only row 1
  EXPECT_FALSE(list->isSelected(2));
  EXPECT_TRUE(list->isSelected(1));
  EXPECT_EQ(list->getSelectRow(), 1u);
  EXPECT_EQ(mOwner.mLog, (Log{"select 0", "select 2", "select 0", "select 1"}));
}

TEST_F(UIListTest, ArrowsMoveTheSelectionWithoutCallbacksAndReturnDecides) {
  UIList* list = makeList(false, 3);
  const sPoint at = showInWindow(list);
  // (80 - 17) / 16 is row 3, one past the last, so the click gives the list the keys but selects
  // nothing.
  click(at.x + 10, at.y + 80);  // below the rows: focus, no row
  tap(kUsageUp);
  EXPECT_EQ(list->getSelectRow(), UIList::kNoRow);
  tap(kUsageDown);
  EXPECT_EQ(list->getSelectRow(), 0u);
  tap(kUsageDown);
  tap(kUsageDown);
  tap(kUsageDown);
  EXPECT_EQ(list->getSelectRow(), 2u);
  tap(kUsageUp);
  EXPECT_EQ(list->getSelectRow(), 1u);
  EXPECT_TRUE(mOwner.mLog.empty());
  tap(kUsageReturn);
  EXPECT_EQ(mOwner.mLog, (Log{"decide 1"}));
}

TEST_F(UIListTest, ADoubleClickDecides) {
  UIList* list = makeList(false, 3);
  const sPoint at = showInWindow(list);
  click(at.x + 10, at.y + 40);
  // Close enough for a double click: the second press decides row 1 and logs no second select.
  advanceMs(100);
  click(at.x + 10, at.y + 40);
  EXPECT_EQ(mOwner.mLog, (Log{"select 1", "decide 1"}));
}

TEST_F(UIListTest, TheWheelScrollsOnlyWithTheBar) {
  UIList* list = makeList(false, 20);
  list->sendMessage(UIMouseWheelMessage(sPoint(0, -1)), nullptr);
  EXPECT_NE(list->getScrollBar()->getBarPosition(), 0);
  delete list;
}

// A pulldown has no header, so its rows start at y = 1, and 66 pixels hold four rows of 16 and the
// border.
class UIPulldownTest : public UIListTest {
 protected:
  // Ten items in a list four rows high (66 pixels), shown with the focus.
  UIPulldownList* makePulldown(sPoint* at) {
    UIPulldownList* list = new UIPulldownList(&mOwner, &Owner::chosen);
    for (unsigned int i = 0; i < 10; ++i) list->addItem(kNames[i]);
    list->setSize(sSize(80, 66));
    *at = showInWindow(list);
    mpUI->focus(list);
    return list;
  }
  static constexpr const char* kNames[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
};

TEST_F(UIPulldownTest, ItemsAreNumberedAndCopied) {
  UIPulldownList list;
  char name[] = "first";
  list.addItem(name);
  list.addItem("second");
  list.addItem("third");
  name[0] = 'F';
  EXPECT_STREQ(list.getItemName(0).c_str(), "first");
  list.setSelectItem(2);
  // Removing an item drops the selection, even of another item, and moves the later ones down:
  // "third" goes from 2 to 1.
  list.removeItem(0);
  EXPECT_EQ(list.getSelectItem(), UIPulldownList::kNoItem);
  EXPECT_EQ(list.getItemCount(), 2u);
  EXPECT_STREQ(list.getItemName(1).c_str(), "third");
  EXPECT_EQ(list.getItemName(5).c_str(), nullptr);
  EXPECT_TRUE(list.isFloating());
  list.clearItem();
  EXPECT_EQ(list.getItemCount(), 0u);
}

TEST_F(UIPulldownTest, DownScrollsOneRowAtATimePastTheFourthRow) {
  sPoint at;
  UIPulldownList* list = makePulldown(&at);
  UIScrollBar* bar = list->getScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->getMaximum(), 159);
  EXPECT_EQ(bar->getBarRange(), 64u);
  std::vector<int> positions;
  for (int i = 0; i < 7; ++i) {
    tap(kUsageDown);
    positions.push_back(bar->getBarPosition());
  }
  EXPECT_EQ(list->getSelectItem(), 6u);
  // The list scrolls just far enough to show the highlighted item. Item 4 ends at 80, which needs
  // 80 - 64 = 16; item 6 ends at 112, which needs 48. Going up, item 2 starts at 32, so the bar
  // returns there.
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 0, 16, 32, 48}));
  for (int i = 0; i < 4; ++i) tap(kUsageUp);
  EXPECT_EQ(list->getSelectItem(), 2u);
  EXPECT_EQ(bar->getBarPosition(), 32);
  EXPECT_TRUE(mOwner.mLog.empty());
  EXPECT_TRUE(list->isVisible());
}

TEST_F(UIPulldownTest, ReturnHidesTheListAndRunsTheFunctorOnce) {
  sPoint at;
  UIPulldownList* list = makePulldown(&at);
  tap(kUsageDown);
  tap(kUsageReturn);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(list->getSelectItem(), 0u);
  EXPECT_EQ(mOwner.mLog, (Log{"chosen"}));
}

TEST_F(UIPulldownTest, AClickHidesTheListAndRunsTheFunctorOnce) {
  sPoint at;
  UIPulldownList* list = makePulldown(&at);
  // Moving alone highlights: (20 - 1) / 16 is item 1. The click at y = 36 then picks item 2.
  moveTo(at.x + 10, at.y + 20);
  frame();
  EXPECT_EQ(list->getSelectItem(), 1u);
  click(at.x + 10, at.y + 36);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(list->getSelectItem(), 2u);
  EXPECT_EQ(mOwner.mLog, (Log{"chosen"}));
}

TEST_F(UIPulldownTest, APressOnTheBarScrollsWithoutClosing) {
  sPoint at;
  UIPulldownList* list = makePulldown(&at);
  UIScrollBar* bar = list->getScrollBar();
  const sPoint down = bar->getIncrementButton()->getAbsPosition();
  click(down.x + 4, down.y + 4);
  EXPECT_TRUE(list->isVisible());
  // The button steps by one pixel, not by a row.
  EXPECT_EQ(bar->getBarPosition(), 1);
  EXPECT_TRUE(mOwner.mLog.empty());
  // Keys still reach the list; a choice then ends it once.
  tap(kUsageDown);
  EXPECT_EQ(list->getSelectItem(), 0u);
  advanceMs(1000);
  click(at.x + 10, at.y + 20);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(mOwner.mLog, (Log{"chosen"}));
}

TEST_F(UIPulldownTest, APressElsewhereEndsTheListWithTheHighlight) {
  sPoint at;
  UIPulldownList* list = makePulldown(&at);
  tap(kUsageDown);
  // The point lies outside the 80 by 66 list but inside the window; the highlighted item 0 becomes
  // the choice.
  click(at.x + 200, at.y + 150);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(list->getSelectItem(), 0u);
  EXPECT_EQ(mOwner.mLog, (Log{"chosen"}));
}

}  // namespace
