// The program's frame with every real system: what a phase leaves for a later one is done
// within the same frame, and the window's resize reaches every system that follows it.
#include <gtest/gtest.h>

#include <string>

#include "animation/unitbase.h"
#include "animation/unitsystem.h"
#include "editors/systeminfowindow.h"
#include "engine/drawcontext.h"
#include "engine/viewsystem.h"
#include "tests/program/programtesting.h"
#include "ui/uisystem.h"

namespace {

using namespace testing_program;

// Moves 20 pixels right in every update and draws an 8 x 8 red square where it is.
class StridingUnit : public UnitBase {
  QUORVEL_TYPEINFO_NAMED(StridingUnit, "StridingUnit", "UnitBase", TypeInfo::eAttributeNone)

 public:
  void update(float) override { mX += 20; }
  void draw(DrawContext* context) const override {
    context->setVertexDecl(DrawContext::eVertexDeclUntextured);
    context->setBlendMode(DrawContext::eBlendModeNone);
    DrawContext::sVertex* v = static_cast<DrawContext::sVertex*>(
        context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
    const int corners[4][2] = {{mX - 4, -4}, {mX + 4, -4}, {mX - 4, 4}, {mX + 4, 4}};
    for (int i = 0; i < 4; ++i) {
      v[i].x = sFixed(corners[i][0], 16);
      v[i].y = sFixed(corners[i][1], 16);
      v[i].color = sColor(255, 0, 0, 255);
    }
    context->flushVertices();
  }

  int mX = 0;
};

class ProgramFrame : public testing::Test {
 protected:
  void SetUp() override {
    testing::internal::CaptureStderr();
    mpApplication = new Quorvel(&kMainInitializer);
    mpApplication->setup();
  }
  void TearDown() override {
    delete mpApplication;
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  }

  ResourcesCopy mResources;
  Input mInput;
  Quorvel* mpApplication = nullptr;
};

// One test per process: the class allocators are set once.
TEST_F(ProgramFrame, EachPhaseSeesWhatTheEarlierOnesDidInTheSameFrame) {
  // Units: updated before the view system draws them, so a unit is drawn where this frame's
  // update put it (view 1's origin is the window's centre).
  StridingUnit* unit = new StridingUnit;
  unit->setView(1u << 1);
  UnitSystem::getInstance()->addUnit(unit);
  mpApplication->update(1.0f);
  EXPECT_EQ(unit->mX, 20);
  EXPECT_EQ(pixel(512 + 20, 384), "255,0,0");
  mpApplication->update(1.0f);
  EXPECT_EQ(pixel(512 + 40, 384), "255,0,0");
  EXPECT_NE(pixel(512 + 20, 384), "255,0,0");
  unit->kill();

  // Windows: a window queued before the frame is made in its preprocess and drawn in it; one
  // dragged by its title is drawn where this frame's input moved it.
  UISystem* ui = UISystem::getInstance();
  SystemInfoWindow* window = new SystemInfoWindow();
  window->setPosition(sPoint(100, 100));
  ui->addWindow(window);
  mpApplication->update(1.0f);
  const std::string title = colorText(ui->ActiveTitleBarColor);
  // Left of the title's text, below the border.
  EXPECT_EQ(pixel(100 + 3, 100 + 10), title);
  mInput.send(*mpApplication, platform::eMouseMoved, 100 + 150, 100 + 8);
  mInput.send(*mpApplication, platform::eMouseDown, 100 + 150, 100 + 8,
              platform::eMouseButtonPrimary);
  mpApplication->update(1.0f);
  mInput.send(*mpApplication, platform::eMouseDragged, 400 + 150, 300 + 8);
  mpApplication->update(1.0f);
  EXPECT_EQ(window->getPosition().x, 400);
  EXPECT_EQ(window->getPosition().y, 300);
  EXPECT_EQ(pixel(400 + 3, 300 + 10), title);
  EXPECT_NE(pixel(100 + 3, 100 + 10), title);

  // A resize of the program's window, mid-drag: the views over the whole window follow it and
  // the UI lets go of the active window, the focus and the capture.
  ASSERT_EQ(ui->getActiveWindow(), window);
  ASSERT_NE(ui->getCapture(), nullptr);
  platform::sWindowEvent resized = {};
  resized.kind = platform::eWindowBoundsChanged;
  resized.width = 800;
  resized.height = 600;
  Application::eventHandler(resized, mpApplication);
  EXPECT_EQ(ui->getActiveWindow(), nullptr);
  EXPECT_EQ(ui->getFocus(), nullptr);
  EXPECT_EQ(ui->getCapture(), nullptr);
  ViewSystem* views = ViewSystem::getInstance();
  for (unsigned int view : {0u, 5u, 6u}) {
    EXPECT_EQ(views->getViewport(view).getWidth(), 800u) << view;
    EXPECT_EQ(views->getViewport(view).getHeight(), 600u) << view;
  }
  mInput.send(*mpApplication, platform::eMouseUp, 400 + 150, 300 + 8,
              platform::eMouseButtonPrimary);
  mpApplication->update(1.0f);
  resized.width = 1024;
  resized.height = 768;
  Application::eventHandler(resized, mpApplication);
  mpApplication->update(1.0f);
  EXPECT_EQ(window->getPosition().x, 400);
}

}  // namespace
