#include "ui/uiwindow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/jobsystem.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uibutton.h"
#include "ui/uisystem.h"

namespace {

class UIWindowPaintTest : public testing_ui::UIPaintFixture {
 protected:
  UIWindow* makeWindow(int x, int y) {
    UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 4, nullptr);
    window->setPosition(sPoint(x, y));
    window->setSize(sSize(200, 150));
    mpUI->addWindow(window);
    return window;
  }
};

TEST_F(UIWindowPaintTest, TheActiveWindowsTitleBarAndTheWindowBehindIt) {
  makeWindow(100, 100);
  paintFrame();
  beginFrame();
  // Title bar at window (2, 2) to (198, 18), the client region (2, 20) to (198, 136) painted
  // with form attribute 4, the frame between them in the window colour.
  EXPECT_EQ(pixel(100 + 60, 100 + 10), text(mpUI->ActiveTitleBarColor));
  EXPECT_EQ(pixel(100 + 60, 100 + 60), text(mpUI->ClientRegionColor));
  EXPECT_EQ(pixel(100 + 60, 100 + 140), text(mpUI->WindowColor));
  // A second window in front takes the activation; the first one's bar is dimmed where it
  // still shows.
  makeWindow(150, 200);
  paintFrame();
  beginFrame();
  EXPECT_EQ(pixel(100 + 40, 100 + 10), text(mpUI->DeactiveTitleBarColor));
  EXPECT_EQ(pixel(150 + 40, 200 + 10), text(mpUI->ActiveTitleBarColor));
  // The front window covers the one behind it where they overlap.
  EXPECT_EQ(pixel(160, 230), text(mpUI->ClientRegionColor));
}

TEST_F(UIWindowPaintTest, TheCloseButtonPaintsItsCrossInTheFontColour) {
  UIWindow* window = makeWindow(100, 100);
  paintFrame();
  beginFrame();
  const sPoint button = window->getCloseButton()->getPosition();
  ASSERT_EQ(button.x, 184);
  // On the diagonal of the cross, and the button face next to it.
  EXPECT_EQ(pixel(100 + button.x + 7, 100 + button.y + 7), text(mpUI->FontColor));
  EXPECT_EQ(pixel(100 + button.x + 7, 100 + button.y + 3), text(mpUI->WindowColor));
}

TEST_F(UIWindowPaintTest, TransformViewScalesIntoAGameViewAndSurvivesAnEmptyViewport) {
  mpViews->setViewport(1, sRect(0, 0, 512, 384));
  mpViews->setProjection(1, sRect(0, 0, 1024, 768));
  sPoint p = mpUI->transformView(sPoint(256, 192), 1);
  EXPECT_EQ(p.x, 512);
  EXPECT_EQ(p.y, 384);
  p = mpUI->transformView(sPoint(256, 192), 5);
  EXPECT_EQ(p.x, 256);
  // Truncation toward zero left of the viewport.
  mpViews->setProjection(1, sRect(0, 0, 100, 100));
  p = mpUI->transformView(sPoint(-3, 10), 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 2);
  // No width or no height: the projection's left-top.
  mpViews->setViewport(2, sRect(10, 10, 10, 50));
  mpViews->setProjection(2, sRect(100, 200, 300, 400));
  p = mpUI->transformView(sPoint(50, 50), 2);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
  mpViews->setViewport(2, sRect(10, 10, 60, 10));
  p = mpUI->transformView(sPoint(50, 50), 2);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
}

}  // namespace
