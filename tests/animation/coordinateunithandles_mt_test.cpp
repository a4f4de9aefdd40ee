// The handles of selected coordinate units through whole frames in the program's phase order:
// made in the units' update jobs and taken in by the UI system before its input step, kept at
// the unit's position and views, dragged with injected mouse events into the unit's fields,
// and taken down when the unit is deselected or deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/coordinateunit.h"
#include "animation/unitsystem.h"
#include "editors/uigameviewcontrol.h"
#include "engine/viewsystem.h"
#include "object/property.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::UIInputFixture;

sVector fixedPoint(int x, int y) { return sVector(sFixed(x, 16), sFixed(y, 16)); }

std::string text(sVector const& v) {
  return std::to_string(static_cast<float>(v.x)) + "," + std::to_string(static_cast<float>(v.y));
}

class CoordinateUnitHandles : public UIInputFixture {
 protected:
  unsigned int jobThreads() const override { return 4; }

  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpViews = ViewSystem::create();
    mpUnits = UnitSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    // Units before the UI system, as the program's destroy order has it.
    testing::internal::CaptureStderr();
    mpUnits->destroy();
    mpViews->destroy();
    testing::internal::GetCapturedStderr();
    UIInputFixture::TearDown();
  }

  CoordinateUnit* addUnit(unsigned int views) {
    CoordinateUnit* unit = new CoordinateUnit;
    unit->setView(views);
    unit->setSelect(true);
    mpUnits->addUnit(unit);
    return unit;
  }
  // Input, units and the UI in the program's orders.
  void unitFrame() {
    MouseSystem::getInstance()->update();
    KeyboardSystem::getInstance()->update();
    mpUnits->preprocess();
    mpUI->preprocess();
    mpUnits->update();
    mpUI->update();
    mpUnits->postprocess();
    mpUI->postprocess();
  }
  unsigned int handleNum() const { return mpUI->getGameViewControlList().size(); }

  ViewSystem* mpViews = nullptr;
  UnitSystem* mpUnits = nullptr;
};

TEST_F(CoordinateUnitHandles, HandlesFollowTheSelectedUnitsPositionAndViews) {
  CoordinateUnit* unit = addUnit(6);
  unit->setPosition(sVector(sFixed(10.75f), sFixed(-3.5f)));
  unitFrame();
  ASSERT_EQ(handleNum(), 2u);
  UIPositionControl* position = unit->getPositionHandle();
  UIDirectionControl* direction = unit->getDirectionHandle();
  ASSERT_NE(position, nullptr);
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(*mpUI->getGameViewControlList().begin(), position);
  EXPECT_STREQ(position->getProperty()->getName(), "Position");
  EXPECT_STREQ(direction->getProperty()->getName(), "Direction");
  // The integer parts round towards minus infinity.
  for (UIControl* handle : {static_cast<UIControl*>(position), static_cast<UIControl*>(direction)})
    EXPECT_EQ(testing_ui::SpyElement::point(handle->getPosition()), "(10,-4)");
  EXPECT_EQ(position->getView(), 6u);
  EXPECT_EQ(direction->getView(), 6u);

  unit->setView(8);
  unit->setPosition(fixedPoint(-30, 40));
  unitFrame();
  EXPECT_EQ(position->getView(), 8u);
  EXPECT_EQ(direction->getView(), 8u);
  EXPECT_EQ(testing_ui::SpyElement::point(position->getPosition()), "(-30,40)");
  EXPECT_EQ(handleNum(), 2u);

  unit->setSelect(false);
  unitFrame();
  EXPECT_EQ(handleNum(), 0u);
  EXPECT_EQ(unit->getPositionHandle(), nullptr);
  EXPECT_EQ(unit->getDirectionHandle(), nullptr);
  // Selected again: new handles.
  unit->setSelect(true);
  unitFrame();
  EXPECT_EQ(handleNum(), 2u);
}

TEST_F(CoordinateUnitHandles, DraggingTheHandlesWritesTheUnit) {
  // View 1 shows (-512, -384) to (512, 384) over the window: the unit's origin is at its centre.
  CoordinateUnit* unit = addUnit(2);
  unit->setOrientation(sFixed(90, 16));
  unitFrame();
  press(512, 384);
  unitFrame();
  ASSERT_EQ(mpUI->getCapture(), unit->getPositionHandle());
  drag(517, 381);
  unitFrame();
  release(517, 381);
  unitFrame();
  EXPECT_EQ(text(unit->getPosition()), text(fixedPoint(5, -3)));
  EXPECT_EQ(testing_ui::SpyElement::point(unit->getPositionHandle()->getPosition()), "(5,-3)");

  // Past the position handle's right arrow the direction handle, turned to 90, is hit.
  press(617, 381);
  unitFrame();
  ASSERT_EQ(mpUI->getCapture(), unit->getDirectionHandle());
  drag(617, 481);
  unitFrame();
  release(617, 481);
  unitFrame();
  EXPECT_NEAR(static_cast<float>(unit->getOrientation()), 135.0f, 0.01f);
  EXPECT_EQ(text(unit->getPosition()), text(fixedPoint(5, -3)));
}

TEST_F(CoordinateUnitHandles, UnitsInParallelJobsRegisterAndRemoveTheirHandles) {
  std::vector<CoordinateUnit*> units;
  for (int i = 0; i < 200; ++i) units.push_back(addUnit(2));
  unitFrame();
  EXPECT_EQ(handleNum(), 400u);
  for (CoordinateUnit* unit : units) unit->setSelect(false);
  unitFrame();
  EXPECT_EQ(handleNum(), 0u);
}

TEST_F(CoordinateUnitHandles, ADeletedSelectedUnitTakesItsHandlesDown) {
  CoordinateUnit* unit = addUnit(2);
  unitFrame();
  ASSERT_EQ(handleNum(), 2u);
  // Deleted in the middle of a drag of its handle.
  press(512, 384);
  unitFrame();
  ASSERT_EQ(mpUI->getCapture(), unit->getPositionHandle());
  unit->kill();
  unitFrame();
  unitFrame();
  EXPECT_EQ(handleNum(), 0u);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  drag(530, 390);
  unitFrame();
  release(530, 390);
  unitFrame();

  // Handles still in the queue go too (AddressSanitizer: no leak, no use after the unit).
  CoordinateUnit* loose = new CoordinateUnit;
  loose->setSelect(true);
  loose->update(1.0f);
  EXPECT_EQ(handleNum(), 0u);
  delete loose;
  mpUI->executeGameViewControlQueue();
  EXPECT_EQ(handleNum(), 0u);
}

TEST_F(CoordinateUnitHandles, WithoutAUISystemASelectedUnitMakesNoHandles) {
  mpUI->destroy();
  mpUI = nullptr;
  CoordinateUnit unit;
  unit.setSelect(true);
  testing::internal::CaptureStderr();
  unit.update(1.0f);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(unit.getPositionHandle(), nullptr);
  EXPECT_EQ(unit.getDirectionHandle(), nullptr);
}

}  // namespace
