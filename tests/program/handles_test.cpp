// The handles of a selected coordinate unit in the program's own frames: made in the unit
// update, taken in by the UI system, drawn over game view 1, and dragged with mouse events
// sent as the window sends them, all in the phase orders the program resolves.
#include <gtest/gtest.h>

#include <string>

#include "animation/coordinateunit.h"
#include "animation/unitsystem.h"
#include "editors/uigameviewcontrol.h"
#include "engine/quorvel.h"
#include "tests/program/programtesting.h"
#include "tests/support/systemtesting.h"
#include "ui/uisystem.h"

namespace {

using testing_program::kMainInitializer;
using testing_program::pixel;

sVector fixedPoint(int x, int y) { return sVector(sFixed(x, 16), sFixed(y, 16)); }

std::string text(sVector const& v) {
  return std::to_string(static_cast<float>(v.x)) + "," + std::to_string(static_cast<float>(v.y));
}

class ProgramHandles : public testing::Test {
 protected:
  void SetUp() override { testing::internal::CaptureStderr(); }
  void TearDown() override {
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  }
  static void send(Application& application, platform::eWindowEventKind kind, int x, int y,
                   unsigned int button = 0) {
    Application::eventHandler(testing_systems::mouseEvent(kind, x, y, button), &application);
  }

  testing_program::EmptyResources mResources;
};

TEST_F(ProgramHandles, ASelectedUnitsHandlesShowAndDragInTheProgramsFrames) {
  Quorvel application(&kMainInitializer);
  application.setup();
  CoordinateUnit* unit = new CoordinateUnit;
  unit->setView(1u << 1);
  unit->setSelect(true);
  UnitSystem::getInstance()->addUnit(unit);
  application.update(1.0f);
  application.update(1.0f);
  ASSERT_EQ(UISystem::getInstance()->getGameViewControlList().size(), 2u);
  // View 1's origin is the window's centre: the centre square there, the arrows above and
  // to the right, the direction arrow (angle 0) up beyond the position's.
  EXPECT_EQ(pixel(512, 384), "191,191,191");
  EXPECT_EQ(pixel(512, 384 - 60), "255,0,0");
  EXPECT_EQ(pixel(512 + 60, 384), "0,255,0");
  EXPECT_EQ(pixel(512, 384 - 92), "255,255,0");

  send(application, platform::eMouseMoved, 512, 384);
  send(application, platform::eMouseDown, 512, 384, platform::eMouseButtonPrimary);
  application.update(1.0f);
  ASSERT_EQ(UISystem::getInstance()->getCapture(), unit->getPositionHandle());
  EXPECT_EQ(pixel(512, 384), "255,255,255");
  send(application, platform::eMouseDragged, 540, 370);
  application.update(1.0f);
  send(application, platform::eMouseDragged, 517, 381);
  application.update(1.0f);
  send(application, platform::eMouseUp, 517, 381, platform::eMouseButtonPrimary);
  application.update(1.0f);
  EXPECT_EQ(text(unit->getPosition()), text(fixedPoint(5, -3)));
  application.update(1.0f);
  // The handles moved with the unit.
  EXPECT_EQ(pixel(517, 381), "191,191,191");

  unit->setSelect(false);
  application.update(1.0f);
  EXPECT_TRUE(UISystem::getInstance()->getGameViewControlList().empty());
  application.update(1.0f);
  EXPECT_NE(pixel(517, 381), "191,191,191");
}

}  // namespace
