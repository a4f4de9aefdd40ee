#include "ui/uisplitter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/uitesting.h"
#include "ui/uimessage.h"

namespace {

using testing_ui::Log;
using testing_ui::SpyElement;

typedef UISplitter::eSplitDirection Direction;
typedef UISplitter::eSplitBase Base;
const Direction kStacked = UISplitter::eSplitDirectionStacked;
const Direction kSideBySide = UISplitter::eSplitDirectionSideBySide;
const Base kFirst = UISplitter::eSplitBaseFirst;
const Base kSecond = UISplitter::eSplitBaseSecond;

// "x,y wxh" of a pane.
std::string paneText(const UIBase* pane) {
  return std::to_string(pane->getPosition().x) + "," + std::to_string(pane->getPosition().y) + " " +
         std::to_string(pane->getSize().width) + "x" + std::to_string(pane->getSize().height);
}

class UISplitterTest : public testing_ui::UIFixture {
 protected:
  void TearDown() override {
    delete mpParent;
    UIFixture::TearDown();
  }

  // A splitter of the size under a recording parent, laid out once.
  UISplitter* make(Direction direction, Base base, unsigned int split, sSize size,
                   sSize firstMinimum = sSize(0, 0), sSize secondMinimum = sSize(0, 0)) {
    delete mpParent;
    mLog.clear();
    mpParent = new SpyElement("parent", &mLog);
    mpFirst = new SpyElement("first", nullptr);
    mpSecond = new SpyElement("second", nullptr);
    mpFirst->setMinimumSize(firstMinimum);
    mpSecond->setMinimumSize(secondMinimum);
    UISplitter* splitter = new UISplitter(mpFirst, mpSecond, direction, split, base);
    splitter->setSize(size);
    mpParent->add(splitter);
    mpParent->setSize(size);
    layout(mpParent);
    splitter->update(1.0f);
    return splitter;
  }

  // Presses the splitter at from and moves to to, in its own coordinates, then lays it out.
  static void drag(UISplitter* splitter, sPoint from, sPoint to, unsigned int button = 1) {
    splitter->sendMessage(UIMouseDownMessage(from, button), nullptr);
    splitter->sendMessage(UIMouseMoveMessage(to), nullptr);
    splitter->sendMessage(UIMouseUpMessage(to, button), nullptr);
    splitter->update(1.0f);
  }

  Log mLog;
  SpyElement* mpParent = nullptr;
  SpyElement* mpFirst = nullptr;
  SpyElement* mpSecond = nullptr;
};

TEST_F(UISplitterTest, ASplitSizeBelowEightBecomesEight) {
  const unsigned int kSizes[][2] = {{0, 8}, {5, 8}, {7, 8}, {8, 8}, {9, 9}};
  for (const auto& s : kSizes) {
    UISplitter* splitter = make(kStacked, kFirst, s[0], sSize(100, 100));
    EXPECT_EQ(splitter->getSplitSize(), s[1]) << s[0];
  }
}

TEST_F(UISplitterTest, ThePanesAreChildrenInOrderAndTheCursorFollowsTheDirection) {
  UISplitter* stacked = make(kStacked, kSecond, 50, sSize(100, 100));
  EXPECT_EQ(stacked->getAttribute(), 0u);
  EXPECT_EQ(stacked->getDirection(), kStacked);
  EXPECT_EQ(stacked->getBase(), kSecond);
  EXPECT_EQ(stacked->getCursor(), UIBase::eCursorResizeUpDown);
  ASSERT_EQ(stacked->getChildCount(), 2u);
  EXPECT_EQ(*stacked->getChildrenBegin(), mpFirst);
  EXPECT_EQ(stacked->getFirstPane(), mpFirst);
  EXPECT_EQ(stacked->getSecondPane(), mpSecond);
  UISplitter* side = make(kSideBySide, kFirst, 50, sSize(100, 100));
  EXPECT_EQ(side->getCursor(), UIBase::eCursorResizeLeftRight);
  EXPECT_EQ(side->getBase(), kFirst);
}

TEST_F(UISplitterTest, TheLayoutPutsTheBaseSizeOnItsPaneAndTheBarBetween) {
  struct Case {
    Direction direction;
    Base base;
    unsigned int split;
    sSize size;
    const char* first;
    const char* second;
  };
  const Case kCases[] = {
      // The bar covers y 46 to 49.
      {kStacked, kFirst, 50, sSize(120, 200), "0,0 120x46", "0,50 120x150"},
      // The bar covers x 200 to 203.
      {kSideBySide, kSecond, 100, sSize(300, 80), "0,0 200x80", "204,0 96x80"},
      {kStacked, kSecond, 100, sSize(120, 300), "0,0 120x200", "0,204 120x96"},
      {kSideBySide, kFirst, 50, sSize(300, 80), "0,0 46x80", "50,0 250x80"},
      // A split size beyond the extent: the other pane gets nothing, not a wrapped size.
      {kStacked, kFirst, 150, sSize(120, 100), "0,0 120x146", "0,150 120x0"},
      {kSideBySide, kSecond, 150, sSize(100, 80), "0,0 0x80", "4,0 146x80"},
      {kSideBySide, kFirst, 100, sSize(100, 80), "0,0 96x80", "100,0 0x80"},
  };
  for (const Case& c : kCases) {
    make(c.direction, c.base, c.split, c.size);
    EXPECT_EQ(paneText(mpFirst), c.first) << c.direction << c.base << " " << c.split;
    EXPECT_EQ(paneText(mpSecond), c.second) << c.direction << c.base << " " << c.split;
  }
}

TEST_F(UISplitterTest, APointOnTheBarHitsTheSplitterItself) {
  UISplitter* stacked = make(kStacked, kFirst, 50, sSize(120, 200));
  layout(mpParent);
  struct Case {
    int y;
    UIBase* hit;
  };
  // Hit rectangles hold their bottom edge: the first pane takes y 46, the second y 50.
  const Case kCases[] = {{45, mpFirst}, {47, stacked}, {49, stacked}, {50, mpSecond}};
  for (const Case& c : kCases)
    EXPECT_EQ(mpParent->intersect(sPoint(60, c.y), sRect::Max), c.hit) << c.y;
  UISplitter* side = make(kSideBySide, kSecond, 100, sSize(300, 80));
  layout(mpParent);
  EXPECT_EQ(mpParent->intersect(sPoint(202, 40), sRect::Max), side);
  EXPECT_EQ(mpParent->intersect(sPoint(205, 40), sRect::Max), mpSecond);
}

TEST_F(UISplitterTest, ThePanesMinimumSizesStillApply) {
  make(kStacked, kFirst, 50, sSize(120, 200), sSize(0, 0), sSize(0, 180));
  EXPECT_EQ(paneText(mpSecond), "0,50 120x180");
}

TEST_F(UISplitterTest, DragsPastBothEndsStopAtTheMinimumAndTheWholeExtent) {
  struct Case {
    Direction direction;
    Base base;
    int to;  // y or x of the move, in the splitter
    unsigned int split;
  };
  // 200 along the axis; the base pane is at least 20 long.
  const Case kCases[] = {
      {kStacked, kFirst, -30, 24},  // above the top: the first pane as small as it may be
      {kStacked, kFirst, 10, 24},
      {kStacked, kFirst, 100, 100},
      {kStacked, kFirst, 199, 199},
      {kStacked, kFirst, 200, 200},  // below the bottom: the whole height less the bar
      {kStacked, kFirst, 900, 200},
      {kSideBySide, kSecond, 900, 24},  // beyond the far edge: the second pane at its minimum
      {kSideBySide, kSecond, 200, 24},
      {kSideBySide, kSecond, 190, 24},
      {kSideBySide, kSecond, 50, 150},
      {kSideBySide, kSecond, 0, 200},
      {kSideBySide, kSecond, -1, 200},  // before the near edge: the whole width less the bar
  };
  for (const Case& c : kCases) {
    const sSize minimum = c.direction == kStacked ? sSize(0, 20) : sSize(20, 0);
    UISplitter* splitter =
        make(c.direction, c.base, 60, sSize(200, 200), c.base == kFirst ? minimum : sSize(0, 0),
             c.base == kSecond ? minimum : sSize(0, 0));
    const sPoint to = c.direction == kStacked ? sPoint(100, c.to) : sPoint(c.to, 100);
    drag(splitter, sPoint(100, 100), to);
    EXPECT_EQ(splitter->getSplitSize(), c.split) << c.direction << " " << c.to;
  }
  // The drag takes effect at the next update.
  UISplitter* splitter = make(kStacked, kFirst, 60, sSize(200, 200));
  splitter->sendMessage(UIMouseDownMessage(sPoint(10, 58), 1), nullptr);
  splitter->sendMessage(UIMouseMoveMessage(sPoint(10, 300)), nullptr);
  EXPECT_EQ(paneText(mpSecond), "0,60 200x140");
  splitter->update(1.0f);
  EXPECT_EQ(paneText(mpFirst), "0,0 200x196");
  EXPECT_EQ(paneText(mpSecond), "0,200 200x0");
}

TEST_F(UISplitterTest, MovesWithoutALeftDragKeysAndCustomMessagesGoToTheParent) {
  UISplitter* splitter = make(kStacked, kFirst, 60, sSize(200, 200));
  mLog.clear();
  splitter->sendMessage(UIMouseMoveMessage(sPoint(10, 100)), nullptr);
  drag(splitter, sPoint(10, 58), sPoint(10, 120), 2);
  drag(splitter, sPoint(10, 58), sPoint(10, 130), 3);
  splitter->sendMessage(UIKeyDownMessage('A', 1), nullptr);
  splitter->sendMessage(UIKeyUpMessage('A', 1), nullptr);
  splitter->sendMessage(UIMessage(40, false), nullptr);
  EXPECT_EQ(splitter->getSplitSize(), 60u);
  EXPECT_EQ(mLog, Log({"parent move (10,100)", "parent move (10,120)", "parent move (10,130)",
                       "parent keydown 65 1", "parent keyup 65 1", "parent custom 40"}));
}

}  // namespace
