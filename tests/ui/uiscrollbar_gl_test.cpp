/*
 * Checks by reading painted pixels that a window's scroll bar draws its thumb over its track, and
 * that a message dialog centres its text. Each test builds a window or dialog, adds it to the UI
 * system, paints a frame and compares pixels, as colour text, with the system's own colours. A
 * change to a widget shows only once another frame is painted, so the pixels are read after
 * paintFrame and beginFrame.
 */
#include "ui/uiscrollbar.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/jobsystem.h"
#include "tests/ui/uipainttesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uidialog.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::rectText;

class UIScrollPaintTest : public testing_ui::UIPaintFixture {};

class Opener {
 public:
  void closed(UIDialog*) {}
};

TEST_F(UIScrollPaintTest, AFormsVerticalBarPaintsItsTrackAndThumb) {
  // With equal colours the thumb could not be told from the track.
  ASSERT_NE(text(mpUI->ScrollBarBaseColor), text(mpUI->WindowColor));
  UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, false, false, 1 | 4, nullptr);
  window->setPosition(sPoint(100, 100));
  window->setSize(sSize(200, 150));
  UIBase* client = new UIBase(0);
  client->setSize(sSize(400, 400));
  window->addClient(client);
  mpUI->addWindow(window);
  paintFrame();
  beginFrame();
  // The client region (2, 20, 198, 136) loses 14 pixels each way: the vertical bar at (184, 20),
  // 12 x 102, its thumb from 12 to 31 along the 78-pixel track.
  UIScrollBar* bar = window->getVerticalBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_EQ(bar->getPosition().x, 184);
  EXPECT_EQ(rectText(bar->getBarRegion()), "0,12,12,31");
  // Row 20 of the bar is inside the thumb; row 60 is below it, still on the track, which ends at
  // 90.
  EXPECT_EQ(pixel(100 + 190, 120 + 20), text(mpUI->WindowColor));
  EXPECT_EQ(pixel(100 + 190, 120 + 60), text(mpUI->ScrollBarBaseColor));
  // Disabled: no thumb.
  bar->disable();
  paintFrame();
  beginFrame();
  EXPECT_EQ(pixel(100 + 190, 120 + 20), text(mpUI->ScrollBarBaseColor));
}

TEST_F(UIScrollPaintTest, TheMessageDialogDrawsItsTextCentredInTheFontColour) {
  Opener opener;
  UIMessageDialog* dialog = new UIMessageDialog("Causion", "Resource is modified.Do you save it?",
                                                2, &opener, &Opener::closed);
  mpUI->addWindow(dialog);
  paintFrame();
  beginFrame();
  const sPoint at = dialog->getPosition();
  const int w = static_cast<int>(dialog->getSize().width);
  int inRow = 0, aboveRow = 0;
  for (int x = 0; x < w; ++x) {
    for (int y = 32; y < 44; ++y)
      if (pixel(at.x + x, at.y + y) == text(mpUI->FontColor)) ++inRow;
    // Row 29 is above the text and must stay free of its colour.
    if (pixel(at.x + x, at.y + 29) == text(mpUI->FontColor)) ++aboveRow;
  }
  EXPECT_GT(inRow, 50);
  EXPECT_EQ(aboveRow, 0);
  // Nothing left of the centred text.
  EXPECT_EQ(pixel(at.x + 10, at.y + 38), text(mpUI->WindowColor));
}

}  // namespace
