/*
 * Tests the scroll bar alone and then as part of a scrolling form. The bar turns a position
 * between its minimum and maximum into a thumb on the track between its two spin buttons, and
 * turns presses, drags and the wheel back into positions. At an update the form compares its
 * clients with its client region, shows the bars it needs and gives them their maximum and range;
 * the bar positions, negated, become the clients' offset. The form tests therefore call update
 * before they look at bars or offsets. The last test sends a wheel event through the whole UI
 * system.
 */
#include "ui/uiscrollbar.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/ui/uiinputtesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uibutton.h"
#include "ui/uiform.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

using namespace testing_ui;

// The geometry types have no equality; they are compared as text.
std::string text(sRect const& r) { return rectText(r); }
std::string text(sPoint const& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string text(sSize const& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

class UIScrollBarTest : public UIFixture {
 protected:
  // A vertical bar 12 x 124 (track 100) over [minimum, maximum] with the range, at position.
  static void setUp(UIScrollBar& bar, int minimum, int maximum, unsigned int range, int position,
                    unsigned int length = 124) {
    // The position goes in before the range: setting the position clamps it to the bounds alone,
    // and setting the range then pulls it back until position plus range fits. 90 with a range of
    // 30 under a maximum of 100 becomes 70.
    bar.setSize(sSize(12, length));
    bar.setMinimum(minimum);
    bar.setMaximum(maximum);
    bar.setBarPosition(position);
    bar.setBarRange(range);
  }
  // Hands the message straight to the bar, so no hit test picks the element and the point is in
  // the bar's own coordinates.
  static void mouse(UIScrollBar& bar, UIMessage const& message) {
    bar.sendMessage(message, nullptr);
  }
};

TEST_F(UIScrollBarTest, ConstructionGivesSizesAndSpinButtons) {
  UIScrollBar vertical(UIScrollBar::eBarDirectionVertical);
  UIScrollBar horizontal(UIScrollBar::eBarDirectionHorizontal);
  // The least length is room for the two 12-pixel spin buttons and no track.
  EXPECT_EQ(text(vertical.getMinimumSize()), text(sSize(12, 24)));
  EXPECT_EQ(text(horizontal.getMinimumSize()), text(sSize(24, 12)));
  EXPECT_EQ(vertical.getDecrementButton()->getDirection(), UISpinButton::eDirectionUp);
  EXPECT_EQ(vertical.getIncrementButton()->getDirection(), UISpinButton::eDirectionDown);
  EXPECT_EQ(horizontal.getDecrementButton()->getDirection(), UISpinButton::eDirectionLeft);
  EXPECT_EQ(horizontal.getIncrementButton()->getDirection(), UISpinButton::eDirectionRight);
  EXPECT_EQ(vertical.getBarPosition(), 0);
  EXPECT_EQ(vertical.getBarRange(), 0u);
  // The update places the buttons at both ends.
  vertical.setSize(sSize(12, 100));
  horizontal.setSize(sSize(80, 12));
  vertical.update(0.0f);
  horizontal.update(0.0f);
  EXPECT_EQ(text(vertical.getIncrementButton()->getPosition()), text(sPoint(0, 88)));
  EXPECT_EQ(text(horizontal.getIncrementButton()->getPosition()), text(sPoint(68, 0)));
  EXPECT_EQ(text(horizontal.getDecrementButton()->getRelRegion()), text(sRect(0, 0, 12, 12)));
}

TEST_F(UIScrollBarTest, PositionMinimumMaximumAndRangeClamp) {
  struct Case {
    int minimum, maximum;
    unsigned int range;
    int position;  // set before the range
    int expected;
  };
  const Case cases[] = {
      {0, 100, 0, -5, 0},      // below the minimum
      {0, 100, 0, 150, 100},   // above the maximum
      {0, 100, 0, 100, 100},   // at the maximum
      {0, 100, 30, 90, 70},    // the range pulls the position back
      {0, 100, 30, 70, 70},    // exactly fits
      {10, 100, 200, 50, 10},  // a range beyond the span: the minimum
      {-50, 50, 20, -60, -50},
  };
  for (const Case& c : cases) {
    UIScrollBar bar(UIScrollBar::eBarDirectionVertical);
    setUp(bar, c.minimum, c.maximum, c.range, c.position);
    EXPECT_EQ(bar.getBarPosition(), c.expected)
        << c.minimum << " " << c.maximum << " " << c.range << " " << c.position;
  }
  // New bounds re-clamp the position.
  UIScrollBar bar(UIScrollBar::eBarDirectionVertical);
  setUp(bar, 0, 100, 0, 80);
  bar.setMaximum(50);
  EXPECT_EQ(bar.getBarPosition(), 50);
  // Here the minimum passes the maximum of 50, and the minimum wins.
  bar.setMinimum(60);
  EXPECT_EQ(bar.getBarPosition(), 60);
}

TEST_F(UIScrollBarTest, TheThumbTable) {
  struct Case {
    int minimum, maximum;
    unsigned int range;
    int position;
    unsigned int length;
    sRect expected;
  };
  // The thumb's start and length are the position and range scaled by track over span. Span 5 with
  // range 1 gives 100 * 1 / 5 = 20 pixels, from 12 to 32; range 1 of 1000 would give 0 and is made
  // 4.
  const Case cases[] = {
      {0, 100, 50, 0, 124, sRect(0, 12, 12, 62)},
      {0, 100, 50, 50, 124, sRect(0, 62, 12, 112)},
      {0, 100, 100, 0, 124, sRect(0, 0, 0, 0)},      // range equal to the span
      {0, 100, 150, 0, 124, sRect(0, 0, 0, 0)},      // range beyond it
      {0, 4, 1, 0, 124, sRect(0, 0, 0, 0)},          // span below 5
      {0, 5, 1, 0, 124, sRect(0, 12, 12, 32)},       // span 5 has one
      {0, 1000, 1, 500, 124, sRect(0, 62, 12, 66)},  // 4 pixels at least
      // Lengthened from its start, even over the increment button.
      {0, 1000, 1, 999, 124, sRect(0, 111, 12, 115)},
      // Products beyond 32 bits.
      {0, 2000000000, 1000000000, 1000000000, 124, sRect(0, 62, 12, 112)},
  };
  for (const Case& c : cases) {
    UIScrollBar bar(UIScrollBar::eBarDirectionVertical);
    setUp(bar, c.minimum, c.maximum, 0, c.position, c.length);
    bar.setBarRange(c.range);
    // Set once more after the range, so that the thumb is taken at the table's position even if
    // the range pulled it back.
    bar.setBarPosition(c.position);
    EXPECT_EQ(text(bar.getBarRegion()), text(c.expected))
        << c.maximum << " " << c.range << " " << c.position << " " << c.length;
  }
  // A thumb made 4 long past the bar's end is put against it (a bar thinner than 4).
  UIScrollBar thin(UIScrollBar::eBarDirectionVertical);
  // Without the lower minimum size the bar would be held at 12 wide. The buttons are as long as
  // the bar is wide, so the track is 50 - 2 * 2 = 46 and the thumb would run from 48 to 52; it is
  // moved back to start at 46.
  thin.setMinimumSize(sSize(0, 0));
  thin.setSize(sSize(2, 50));
  thin.setMaximum(1000);
  thin.setBarPosition(1000);
  EXPECT_EQ(text(thin.getBarRegion()), text(sRect(0, 46, 2, 50)));

  UIScrollBar horizontal(UIScrollBar::eBarDirectionHorizontal);
  horizontal.setSize(sSize(124, 12));
  horizontal.setMaximum(100);
  horizontal.setBarRange(50);
  horizontal.setBarPosition(50);
  EXPECT_EQ(text(horizontal.getBarRegion()), text(sRect(62, 0, 112, 12)));
}

TEST_F(UIScrollBarTest, PressesPageByHalfTheRangeAndSpinButtonsStepByOne) {
  UIScrollBar bar(UIScrollBar::eBarDirectionVertical);
  setUp(bar, 0, 100, 21, 40);  // thumb from 52 to 73
  // 90 is past the thumb's end at 73, so this pages forward. Half of an odd range is rounded up:
  // 21 gives 11, and 40 becomes 51. The press at 20 is before the thumb and takes the same 11
  // back.
  mouse(bar, UIMouseDownMessage(sPoint(6, 90), 1));
  mouse(bar, UIMouseUpMessage(sPoint(6, 90), 1));
  EXPECT_EQ(bar.getBarPosition(), 51);
  mouse(bar, UIMouseDownMessage(sPoint(6, 20), 1));
  mouse(bar, UIMouseUpMessage(sPoint(6, 20), 1));
  EXPECT_EQ(bar.getBarPosition(), 40);
  // Other buttons and a disabled bar do nothing.
  mouse(bar, UIMouseDownMessage(sPoint(6, 90), 2));
  EXPECT_EQ(bar.getBarPosition(), 40);
  bar.disable();
  mouse(bar, UIMouseDownMessage(sPoint(6, 90), 1));
  EXPECT_EQ(bar.getBarPosition(), 40);
  bar.enable();
  // Paging stops at the bounds; a press on the thumb grabs it instead.
  bar.setBarPosition(5);
  // The thumb now starts at 17, so 5 is before it, and 5 - 11 stops at 0. The thumb then covers 12
  // to 33, and the next press, at 20, meets it.
  mouse(bar, UIMouseDownMessage(sPoint(6, 5), 1));
  EXPECT_EQ(bar.getBarPosition(), 0);
  mouse(bar, UIMouseDownMessage(sPoint(6, 20), 1));
  EXPECT_EQ(bar.getBarPosition(), 0);

  bar.notifySpinButton(bar.getDecrementButton());
  EXPECT_EQ(bar.getBarPosition(), 0);
  bar.notifySpinButton(bar.getIncrementButton());
  bar.notifySpinButton(bar.getIncrementButton());
  EXPECT_EQ(bar.getBarPosition(), 2);
  bar.notifySpinButton(bar.getDecrementButton());
  EXPECT_EQ(bar.getBarPosition(), 1);
  // A position set directly may reach the maximum itself, although a range of 21 would leave 79 as
  // the end. The range pulls the position back when the range is set, not here.
  bar.setBarPosition(100);
  bar.increment();
  EXPECT_EQ(bar.getBarPosition(), 100);

  // Without a thumb every press pages forward.
  UIScrollBar whole(UIScrollBar::eBarDirectionVertical);
  // The range is wider than the span, so there is no thumb. Half of 150 is 75, which the maximum
  // of 100 allows.
  setUp(whole, 0, 100, 150, 0);
  mouse(whole, UIMouseDownMessage(sPoint(6, 20), 1));
  EXPECT_EQ(whole.getBarPosition(), 75);
}

TEST_F(UIScrollBarTest, DraggingTheThumbScalesByTheSpanOverTheTrack) {
  UIScrollBar bar(UIScrollBar::eBarDirectionVertical);
  setUp(bar, 0, 200, 50, 0);  // thumb from 12 to 37
  layout(&bar);
  mouse(bar, UIMouseDownMessage(sPoint(6, 20), 1));
  EXPECT_EQ(bar.getBarPosition(), 0);  // a grab, no page
  // Ten pixels on a track of 100 for a span of 200 move the position by 10 * 200 / 100 = 20.
  mouse(bar, UIMouseMoveMessage(sPoint(6, 30)));
  EXPECT_EQ(bar.getBarPosition(), 20);
  mouse(bar, UIMouseMoveMessage(sPoint(6, 13)));
  EXPECT_EQ(bar.getBarPosition(), 0);  // clamped at the minimum
  // Far outside the bar the drag still goes on until the button is released, and it stops at the
  // maximum, not at 200 - 50.
  mouse(bar, UIMouseMoveMessage(sPoint(6, 500)));
  EXPECT_EQ(bar.getBarPosition(), 200);
  mouse(bar, UIMouseUpMessage(sPoint(6, 500), 1));
  // Released: moves do nothing.
  mouse(bar, UIMouseMoveMessage(sPoint(6, 30)));
  EXPECT_EQ(bar.getBarPosition(), 200);
}

TEST_F(UIScrollBarTest, ADragOnABarWithoutTrackLeavesThePosition) {
  UIScrollBar bar(UIScrollBar::eBarDirectionVertical);
  bar.setSize(sSize(12, 10));  // held at its minimum of 24: a track of 0
  EXPECT_EQ(text(bar.getSize()), text(sSize(12, 24)));
  bar.setMaximum(100);
  bar.setBarRange(0);
  bar.setBarPosition(40);
  layout(&bar);
  const sRect thumb = bar.getBarRegion();
  // The thumb keeps its least length even on a track of 0, so it can still be grabbed. The drag
  // scale would be a span of 100 over 0 pixels, hence the position must stay as it is.
  ASSERT_EQ(thumb.getHeight(), 4u);
  mouse(bar, UIMouseDownMessage(sPoint(6, thumb.top), 1));
  mouse(bar, UIMouseMoveMessage(sPoint(6, thumb.top + 5)));
  EXPECT_EQ(bar.getBarPosition(), 40);
}

TEST_F(UIScrollBarTest, TheWheelMovesAgainstItsAmountAlongTheAxis) {
  UIScrollBar vertical(UIScrollBar::eBarDirectionVertical);
  setUp(vertical, 0, 100, 10, 50);
  // A vertical bar takes the y part and leaves the 7 in x alone: 50 - 3 = 47, then 47 + 5 = 52.
  mouse(vertical, UIMouseWheelMessage(sPoint(7, 3)));
  EXPECT_EQ(vertical.getBarPosition(), 47);
  mouse(vertical, UIMouseWheelMessage(sPoint(0, -5)));
  EXPECT_EQ(vertical.getBarPosition(), 52);
  // Minus INT_MIN does not fit in an int, so the amount cannot simply be negated as an int on the
  // way to the maximum.
  mouse(vertical, UIMouseWheelMessage(sPoint(0, INT_MIN)));
  EXPECT_EQ(vertical.getBarPosition(), 100);
  UIScrollBar horizontal(UIScrollBar::eBarDirectionHorizontal);
  horizontal.setSize(sSize(124, 12));
  horizontal.setMaximum(100);
  horizontal.setBarPosition(50);
  // A horizontal bar takes the x part: 50 + 4 = 54, with the 9 in y left alone.
  mouse(horizontal, UIMouseWheelMessage(sPoint(-4, 9)));
  EXPECT_EQ(horizontal.getBarPosition(), 54);
  // A disabled bar ignores the wheel, as it ignores presses.
  horizontal.disable();
  mouse(horizontal, UIMouseWheelMessage(sPoint(-4, 9)));
  EXPECT_EQ(horizontal.getBarPosition(), 54);
  horizontal.enable();
  mouse(horizontal, UIMouseWheelMessage(sPoint(4, 0)));
  EXPECT_EQ(horizontal.getBarPosition(), 50);
}

// ---------------------------------------------------------------------------------------------
// The form's bars

class UIFormBarTest : public UIFixture {
 protected:
  // The element is created with new and left to the form; the tests do not delete it.
  static UIBase* client(UIForm& form, sSize size, sPoint position = sPoint(0, 0)) {
    UIBase* element = new UIBase(0);
    element->setPosition(position);
    element->setSize(size);
    form.addClient(element);
    return element;
  }
  static void setUp(UIForm& form, sSize size, sRect region) {
    form.setSize(size);
    form.setClientRegion(region);
  }
};

TEST_F(UIFormBarTest, BarsAreHiddenChildrenOnlyWithAttributeOne) {
  // Without the attribute the client holder is the one child, the scroll calls have no effect, and
  // a client position set by hand survives the update even with a client larger than the region.
  UIForm plain(0);
  EXPECT_EQ(plain.getHorizontalBar(), nullptr);
  EXPECT_EQ(plain.getChildCount(), 1u);
  EXPECT_EQ(text(plain.getScrollBarPosition()), text(sPoint(0, 0)));
  plain.setScrollBarPosition(sPoint(5, 5));
  setUp(plain, sSize(100, 100), sRect(0, 0, 100, 100));
  client(plain, sSize(300, 300));
  plain.setClientPosition(sPoint(-7, -9));
  plain.update(0.0f);
  EXPECT_EQ(plain.getFormStatus(), 0u);
  EXPECT_EQ(text(plain.getClientPosition()), text(sPoint(-7, -9)));

  UIForm form(UIForm::eFormAttributeScrollBar);
  ASSERT_NE(form.getHorizontalBar(), nullptr);
  EXPECT_EQ(form.getHorizontalBar()->getDirection(), UIScrollBar::eBarDirectionHorizontal);
  EXPECT_EQ(form.getVerticalBar()->getDirection(), UIScrollBar::eBarDirectionVertical);
  EXPECT_FALSE(form.getHorizontalBar()->isVisible());
  EXPECT_FALSE(form.getVerticalBar()->isVisible());
  EXPECT_EQ(form.getChildCount(), 3u);
  UIBase* last = nullptr;
  for (LinkIterator<UIBase> it = form.getChildrenBegin(); it != form.getChildrenEnd(); ++it)
    last = *it;
  EXPECT_EQ(last, form.getClientHolder());
}

TEST_F(UIFormBarTest, ClientsThatFillShowNoBarAndOnePixelMoreBringsTheVertical) {
  UIForm form(UIForm::eFormAttributeScrollBar);
  setUp(form, sSize(120, 120), sRect(10, 10, 110, 110));
  UIBase* c = client(form, sSize(100, 100));
  form.update(0.0f);
  EXPECT_EQ(form.getFormStatus(), 0u);
  EXPECT_FALSE(form.getVerticalBar()->isVisible());
  EXPECT_EQ(text(form.getClientHolder()->getRelRegion()), text(sRect(10, 10, 110, 110)));

  // 101 high: the vertical bar takes 14 pixels, and the 100-wide client then also needs the
  // horizontal one.
  c->setSize(sSize(86, 101));
  form.update(0.0f);
  EXPECT_EQ(form.getFormStatus(), static_cast<unsigned int>(UIForm::eFormStatusVerticalBar));
  UIScrollBar* v = form.getVerticalBar();
  EXPECT_TRUE(v->isVisible());
  // Of the 14 pixels the bar itself covers 12, from 96 to 108; the last 2 before the region's edge
  // at 110 stay free.
  EXPECT_EQ(text(v->getRelRegion()), text(sRect(96, 10, 108, 110)));
  EXPECT_EQ(v->getMaximum(), 101);
  EXPECT_EQ(v->getBarRange(), 100u);
  EXPECT_EQ(text(form.getClientHolder()->getRelRegion()), text(sRect(10, 10, 96, 110)));

  c->setSize(sSize(100, 101));
  form.update(0.0f);
  EXPECT_EQ(form.getFormStatus(), 3u);
  UIScrollBar* h = form.getHorizontalBar();
  EXPECT_EQ(text(h->getRelRegion()), text(sRect(10, 96, 96, 108)));
  EXPECT_EQ(h->getMaximum(), 100);
  EXPECT_EQ(h->getBarRange(), 86u);
  EXPECT_EQ(text(form.getScrollBarRange()), text(sSize(86, 86)));

  // Scrolled: the holder's children shift by minus the positions.
  form.setScrollBarPosition(sPoint(10, 12));
  form.update(0.0f);
  EXPECT_EQ(text(form.getScrollBarPosition()), text(sPoint(10, 12)));
  EXPECT_EQ(text(form.getClientPosition()), text(sPoint(-10, -12)));
  // Once all fits again the bars hide and the offset returns to 0.
  c->setSize(sSize(20, 20));
  form.update(0.0f);
  EXPECT_EQ(form.getFormStatus(), 0u);
  EXPECT_FALSE(h->isVisible());
  EXPECT_EQ(text(form.getClientPosition()), text(sPoint(0, 0)));
}

TEST_F(UIFormBarTest, WhenTheHorizontalBarTakesItsRoomTheVerticalTestIsMadeAgain) {
  UIForm form(UIForm::eFormAttributeScrollBar);
  setUp(form, sSize(100, 100), sRect(0, 0, 100, 100));
  // Fits in height, but once the horizontal bar takes 14 pixels its last 4 rows are under it.
  client(form, sSize(150, 90));
  form.update(0.0f);
  EXPECT_EQ(form.getFormStatus(), 3u);
  EXPECT_EQ(text(form.getVerticalBar()->getRelRegion()), text(sRect(86, 0, 98, 86)));
  EXPECT_EQ(form.getVerticalBar()->getMaximum(), 90);
  EXPECT_EQ(form.getVerticalBar()->getBarRange(), 86u);
  // The next update's range keeps the last rows in view at the end.
  form.setScrollBarPosition(sPoint(0, 100));
  form.update(0.0f);
  EXPECT_EQ(form.getScrollBarPosition().y, 4);
  EXPECT_EQ(text(form.getClientPosition()), text(sPoint(0, -4)));
}

TEST_F(UIFormBarTest, FlowLayoutPutsThreeFortyPixelClientsInARowOf126) {
  UIForm form(UIForm::eFormAttributeScrollBar | UIForm::eFormAttributeFlowLayout);
  setUp(form, sSize(126, 100), sRect(0, 0, 126, 100));
  UIBase* clients[4];
  for (UIBase*& c : clients) c = client(form, sSize(40, 20));
  form.update(0.0f);
  // Clients stand 2 pixels apart: the third ends at 124, while a fourth in the same row would end
  // at 166.
  EXPECT_EQ(text(clients[0]->getPosition()), text(sPoint(0, 0)));
  EXPECT_EQ(text(clients[1]->getPosition()), text(sPoint(42, 0)));
  EXPECT_EQ(text(clients[2]->getPosition()), text(sPoint(84, 0)));
  EXPECT_EQ(text(clients[3]->getPosition()), text(sPoint(0, 22)));
  EXPECT_EQ(form.getFormStatus(), 0u);

  // Too tall: the clients are aligned to 14 pixels less, which takes the third to a new row.
  for (UIBase* c : clients) c->setSize(sSize(40, 50));
  form.update(0.0f);
  EXPECT_EQ(text(clients[2]->getPosition()), text(sPoint(0, 52)));
  EXPECT_EQ(text(clients[3]->getPosition()), text(sPoint(42, 52)));
  EXPECT_EQ(form.getFormStatus(), static_cast<unsigned int>(UIForm::eFormStatusVerticalBar));
  EXPECT_EQ(form.getVerticalBar()->getMaximum(), 102);
}

TEST_F(UIFormBarTest, TheHolderSendsTheWheelToTheBars) {
  UIForm form(UIForm::eFormAttributeScrollBar);
  setUp(form, sSize(100, 100), sRect(0, 0, 100, 100));
  client(form, sSize(300, 300));
  form.update(0.0f);
  form.setScrollBarPosition(sPoint(50, 50));
  // The holder splits the amount, y to the vertical bar and x to the horizontal one, and the bar
  // subtracts its part. The positions change at once, with no update between.
  form.getClientHolder()->sendMessage(UIMouseWheelMessage(sPoint(0, 10)), nullptr);
  EXPECT_EQ(text(form.getScrollBarPosition()), text(sPoint(50, 40)));
  form.getClientHolder()->sendMessage(UIMouseWheelMessage(sPoint(-5, 0)), nullptr);
  EXPECT_EQ(text(form.getScrollBarPosition()), text(sPoint(55, 40)));
  form.getClientHolder()->sendMessage(UIMouseWheelMessage(sPoint(1, 1)), nullptr);
  EXPECT_EQ(text(form.getScrollBarPosition()), text(sPoint(54, 39)));
}

// Through the UI system: the wheel over a client climbs to the holder, which scrolls the form.
class UIFormBarInputTest : public UIInputFixture {};

TEST_F(UIFormBarInputTest, TheWheelOverAClientScrollsTheWindow) {
  UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, false, false, 1, nullptr);
  window->setPosition(sPoint(100, 100));
  window->setSize(sSize(200, 150));
  UIBase* client = new UIBase(0);
  client->setSize(sSize(150, 400));
  window->addClient(client);
  mpUI->addWindow(window);
  // This frame lays the window out and finds the 400-high client too tall for it; the scroll
  // position is set once the bar is shown.
  frame();
  ASSERT_TRUE(window->getVerticalBar()->isVisible());
  window->setScrollBarPosition(sPoint(0, 100));
  frame();
  moveTo(150, 150);
  platform::sWindowEvent wheel = testing_systems::mouseEvent(platform::eMouseWheelMoved, 150, 150);
  wheel.wheelAxis = platform::eWheelAxisVertical;
  wheel.wheelDelta = 3;
  mpApplication->send(wheel);
  frame();
  const int moved = window->getScrollBarPosition().y;
  // Only the direction is checked: a positive amount moves towards the start. How far one wheel
  // step goes is left open.
  EXPECT_LT(moved, 100);
  // The holder's children follow at the same update.
  EXPECT_EQ(window->getClientPosition().y, -moved);
}

}  // namespace
