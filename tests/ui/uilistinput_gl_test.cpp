// The pull-down list in the running UI, painted into the offscreen context and read back: a
// list with more items than fit shows its own scroll bar over its rows, and a wheel or a drag
// on the bar scrolls the rows it paints.
#include <gtest/gtest.h>

#include <string>

#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "tests/ui/uiinputtesting.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uilist.h"
#include "ui/uiscrollbar.h"

namespace {

using namespace testing_ui;

class UIPulldownPaintTest : public UIInputFixture {
 protected:
  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpApplication->setTempAllocator(
        MemoryManager::getInstance()->createAllocator(16777216, "Temp"));
    mpRender = RenderSystem::create();
    mpViews = ViewSystem::create();
    mpTools = ToolSystem::create();
    testing::internal::GetCapturedStderr();
    // Each part of the list paints in a colour of its own.
    mpUI->ClientRegionColor = sColor{200, 40, 40, 255};
    mpUI->ClientRegionSelectColor = sColor{40, 200, 40, 255};
    mpUI->ScrollBarBaseColor = sColor{40, 40, 200, 255};
    mpUI->WindowColor = sColor{200, 200, 40, 255};
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    if (UISystem::getInstance()) UISystem::getInstance()->destroy();
    mpTools->destroy();
    mpViews->destroy();
    mpRender->destroy();
    testing::internal::GetCapturedStderr();
    UIInputFixture::TearDown();
  }

  // One frame of input and the UI's phases, drawn and replayed.
  void paintFrame() {
    mpRender->preprocess();
    mpTools->preprocess();
    MouseSystem::getInstance()->update();
    KeyboardSystem::getInstance()->update();
    mpUI->preprocess();
    mpUI->update();
    mpUI->draw();
    mpUI->postprocess();
    mpTools->postprocess();
    mpRender->postprocess();
    mpRender->executeCommand();
  }
  // Thirty items in a list eight rows high, the first highlighted, open in a window.
  UIPulldownList* openList() {
    UIPulldownList* list = new UIPulldownList();
    for (int i = 0; i < 30; ++i) list->addItem(("Item" + std::to_string(i)).c_str());
    list->setSize(sSize(100, 130));
    showInWindow(list, sPoint(10, 10));
    mpUI->focus(list);
    list->setSelectItem(0);
    paintFrame();
    return list;
  }
  // The window point in the middle of the bar's thumb.
  static sPoint thumbCentre(UIScrollBar* bar) {
    const sRect thumb = bar->getBarRegion();
    const sPoint at = bar->getAbsPosition();
    return sPoint(at.x + (thumb.left + thumb.right) / 2, at.y + (thumb.top + thumb.bottom) / 2);
  }

  RenderSystem* mpRender = nullptr;
  ViewSystem* mpViews = nullptr;
  ToolSystem* mpTools = nullptr;
};

TEST_F(UIPulldownPaintTest, ItsScrollBarIsPaintedOverTheRows) {
  UIPulldownList* list = openList();
  UIScrollBar* bar = list->getScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const sPoint origin = list->getAbsPosition();
  const sPoint barAt = bar->getAbsPosition();
  EXPECT_EQ(barAt.x - origin.x, 88);
  const sRect thumb = bar->getBarRegion();
  ASSERT_GT(thumb.getHeight(), 4);
  const sPoint centre = thumbCentre(bar);
  // The highlighted first row, the other rows, the thumb and the track below it.
  EXPECT_EQ(pixelText(origin.x + 60, origin.y + 9), colorText(mpUI->ClientRegionSelectColor));
  EXPECT_EQ(pixelText(origin.x + 60, origin.y + 60), colorText(mpUI->ClientRegionColor));
  EXPECT_EQ(pixelText(centre.x, centre.y), colorText(mpUI->WindowColor));
  EXPECT_EQ(pixelText(barAt.x + 6, barAt.y + thumb.bottom + 10),
            colorText(mpUI->ScrollBarBaseColor));
  // The highlight ends where the bar starts: its up button covers the row.
  EXPECT_EQ(pixelText(barAt.x - 2, origin.y + 9), colorText(mpUI->ClientRegionSelectColor));
  EXPECT_NE(pixelText(barAt.x + 6, origin.y + 9), colorText(mpUI->ClientRegionSelectColor));
}

TEST_F(UIPulldownPaintTest, AWheelOrADragOnTheBarScrollsTheRows) {
  struct Case {
    const char* what;
    bool wheel;
  };
  const Case kCases[] = {{"wheel", true}, {"drag", false}};
  UIPulldownList* list = openList();
  UIScrollBar* bar = list->getScrollBar();
  const sPoint origin = list->getAbsPosition();
  for (const Case& c : kCases) {
    const sPoint before = thumbCentre(bar);
    ASSERT_EQ(bar->getBarPosition(), 0) << c.what;
    if (c.wheel) {
      moveTo(before.x, before.y);
      platform::sWindowEvent wheel =
          testing_systems::mouseEvent(platform::eMouseWheelMoved, before.x, before.y);
      wheel.wheelAxis = platform::eWheelAxisVertical;
      wheel.wheelDelta = -40;
      mpApplication->send(wheel);
      paintFrame();
    } else {
      press(before.x, before.y);
      paintFrame();
      drag(before.x, before.y + 40);
      paintFrame();
      release(before.x, before.y + 40);
      paintFrame();
    }
    paintFrame();
    const int position = bar->getBarPosition();
    EXPECT_GE(position, 32) << c.what;
    EXPECT_TRUE(list->isVisible()) << c.what;
    EXPECT_EQ(list->getSelectItem(), 0u) << c.what;
    // The first row has gone up out of the list; the thumb has moved down.
    EXPECT_EQ(pixelText(origin.x + 60, origin.y + 9), colorText(mpUI->ClientRegionColor)) << c.what;
    const sPoint after = thumbCentre(bar);
    EXPECT_GT(after.y, before.y) << c.what;
    EXPECT_EQ(pixelText(after.x, after.y), colorText(mpUI->WindowColor)) << c.what;
    EXPECT_EQ(pixelText(before.x, bar->getAbsPosition().y + 14),
              colorText(mpUI->ScrollBarBaseColor))
        << c.what;
    // Back at the top, the highlight shows again.
    list->setSelectItem(0);
    paintFrame();
    EXPECT_EQ(bar->getBarPosition(), 0) << c.what;
    EXPECT_EQ(pixelText(origin.x + 60, origin.y + 9), colorText(mpUI->ClientRegionSelectColor))
        << c.what;
    advanceMs(1000);
  }
}

}  // namespace
