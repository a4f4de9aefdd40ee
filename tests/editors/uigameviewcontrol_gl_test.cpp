// Handles drawn in the game views: what the UI system records for each enabled game view (only
// the views of a handle's mask, at the view's top level, the first registered handle last) and
// the pixels the replay shows, in the colours of each drag mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uigameviewcontrol.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "tests/support/rendertesting.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uimessage.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::UIPaintFixture;
typedef RenderSystem::sDrawCommand DrawCommand;

const unsigned int kLeft = 1;

class GameViewDrawing : public UIPaintFixture {
 protected:
  void TearDown() override {
    mpUI->removeAllGameViewControl();
    UIPaintFixture::TearDown();
  }
  UIPositionControl* addPosition(sPoint const& at, unsigned int mask) {
    UIPositionControl* control =
        new UIPositionControl(new ReferenceProperty<sVector>("Position", &mValue, 0));
    control->setPosition(at);
    control->setView(mask);
    mpUI->addGameViewControl(control);
    return control;
  }
  UIDirectionControl* addDirection(sPoint const& at, int degrees) {
    mAngle = sFixed(degrees, 16);
    UIDirectionControl* control =
        new UIDirectionControl(new ReferenceProperty<sFixed>("Direction", &mAngle, 0));
    control->setPosition(at);
    control->setView(1u << 1);
    mpUI->addGameViewControl(control);
    return control;
  }
  // The views draw their share of the frame; the frame closes.
  std::vector<const DrawCommand*> drawViews() {
    mpViews->update();
    endFrame();
    return drawRecords();
  }
  // The views draw, the frame is replayed.
  void showViews() {
    mpViews->update();
    runFrame();
  }
  static unsigned int viewOf(const DrawCommand* record) { return record->key >> 28; }
  static unsigned int levelOf(const DrawCommand* record) { return (record->key >> 16) & 0xFFF; }
  static std::string firstColor(const DrawCommand* record) {
    const auto* v = static_cast<const RenderSystem::sGLVertex*>(record->vertices);
    return std::to_string(v[0].color[0]) + "," + std::to_string(v[0].color[1]) + "," +
           std::to_string(v[0].color[2]);
  }

  sVector mValue = sVector(sFixed::Zero, sFixed::Zero);
  sFixed mAngle = sFixed::Zero;
};

TEST_F(GameViewDrawing, AHandleIsDrawnOnlyInTheViewsOfItsMaskAtTheTopLevel) {
  for (unsigned int view = 1; view <= 4; ++view) mpViews->setEnable(view, true);
  addPosition(sPoint(0, 0), 1u << 1);
  std::vector<unsigned int> views;
  for (const DrawCommand* record : drawViews()) {
    views.push_back(viewOf(record));
    EXPECT_EQ(levelOf(record), 4095u);
  }
  // The y arrow (line, head), the x arrow (line, head), the centre square.
  EXPECT_EQ(views, std::vector<unsigned int>(5, 1u));
}

TEST_F(GameViewDrawing, AHiddenHandleOrAnEmptyListDrawsNothing) {
  mpViews->setEnable(1, true);
  EXPECT_TRUE(drawViews().empty());
  beginFrame();
  addPosition(sPoint(0, 0), 255)->hide();
  EXPECT_TRUE(drawViews().empty());
}

TEST_F(GameViewDrawing, TheFirstRegisteredHandleIsDrawnLast) {
  mpViews->setEnable(1, true);
  addDirection(sPoint(0, 0), 0);
  addPosition(sPoint(0, 0), 1u << 1);
  const std::vector<const DrawCommand*> records = drawViews();
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(firstColor(records.front()), "255,0,0");   // the position's y arrow
  EXPECT_EQ(firstColor(records.back()), "255,255,0");  // the direction's head
  EXPECT_EQ(firstColor(records[records.size() - 2]), "255,255,0");
}

TEST_F(GameViewDrawing, ThePositionHandleShowsItsDragModeInItsColours) {
  // View 1's origin is the window's centre.
  mpViews->setEnable(1, true);
  UIPositionControl* handle = addPosition(sPoint(0, 0), 1u << 1);
  struct sCase {
    sPoint press;  // none when no button is held
    const char* centre;
    const char* up;
    const char* right;
  };
  const sCase cases[] = {
      {{1000, 1000}, "191,191,191", "255,0,0", "0,255,0"},
      {{0, 0}, "255,255,255", "255,0,0", "0,255,0"},
      {{0, -30}, "191,191,191", "255,128,128", "0,255,0"},
      {{30, 0}, "191,191,191", "255,0,0", "128,255,128"},
  };
  for (const sCase& c : cases) {
    if (c.press.x != 1000) handle->sendMessage(UIMouseDownMessage(c.press, kLeft), nullptr);
    showViews();
    beginFrame();
    EXPECT_EQ(pixel(512, 384), c.centre) << c.centre;
    // The heads, filled, at 60 from the position.
    EXPECT_EQ(pixel(512, 384 - 60), c.up) << c.up;
    EXPECT_EQ(pixel(512 + 60, 384), c.right) << c.right;
    handle->sendMessage(UIMouseUpMessage(c.press, kLeft), nullptr);
  }
}

TEST_F(GameViewDrawing, TheDirectionHandlePointsAlongItsAngle) {
  mpViews->setEnable(1, true);
  UIDirectionControl* handle = addDirection(sPoint(-100, 0), 90);
  showViews();
  beginFrame();
  // The head near the tip, 96 to the right.
  EXPECT_EQ(pixel(512 - 100 + 92, 384), "255,255,0");
  EXPECT_NE(pixel(512 - 100, 384 - 92), "255,255,0");
  handle->sendMessage(UIMouseDownMessage(sPoint(-50, 0), kLeft), nullptr);
  mAngle = sFixed(0, 16);
  showViews();
  beginFrame();
  EXPECT_EQ(pixel(512 - 100, 384 - 92), "255,255,128");
  handle->sendMessage(UIMouseUpMessage(sPoint(-50, 0), kLeft), nullptr);
}

}  // namespace
