/*
 * Checks how the mouse system turns successive samples into held, pressed and released buttons and
 * a wheel amount. A sample is a position, a button mask and a running wheel total; most tests pass
 * it straight to takeSnapshot, and one lets update fetch it from an Application that has been sent
 * window events. Each snapshot is compared with the one before it, so the order of the samples
 * decides the results. The fixture creates a new mouse system for every test, which therefore
 * starts from zero.
 */
#include "engine/mousesystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/application.h"
#include "platform/eventloop.h"
#include "tests/support/inspectortesting.h"
#include "tests/support/systemtesting.h"

namespace {

class MouseSystemTest : public testing::Test {
 protected:
  // No Application exists here, so the tests feed takeSnapshot. A test that calls update makes an
  // application first, since that is where update gets its sample.
  void SetUp() override { mpMouse = MouseSystem::create(nullptr); }
  void TearDown() override { mpMouse->destroy(); }

  MouseSystem* mpMouse;
};

TEST_F(MouseSystemTest, TakesPartInTheUpdatePhaseOnly) {
  EXPECT_EQ(MouseSystem::getInstance(), mpMouse);
  EXPECT_EQ(MouseSystem::create(nullptr), mpMouse);
  EXPECT_FALSE(mpMouse->isPreprocessEnable());
  EXPECT_TRUE(mpMouse->isUpdateEnable());
  EXPECT_FALSE(mpMouse->isPostprocessEnable());
}

TEST_F(MouseSystemTest, EveryGetterIsZeroBeforeTheFirstUpdate) {
  EXPECT_EQ(mpMouse->getPosition().x, 0);
  EXPECT_EQ(mpMouse->getPosition().y, 0);
  EXPECT_EQ(mpMouse->getButtonOn(), 0u);
  // Before the first sample this is plain 0, not the complement of the held mask. After a snapshot
  // without buttons it has all 32 bits set.
  EXPECT_EQ(mpMouse->getButtonOff(), 0u);
  EXPECT_EQ(mpMouse->getButtonTrgOn(), 0u);
  EXPECT_EQ(mpMouse->getButtonTrgOff(), 0u);
  EXPECT_EQ(mpMouse->getWheelAmount().x, 0);
  EXPECT_EQ(mpMouse->getWheelAmount().y, 0);
}

// The three lists run in parallel, one entry per update. The length of samples drives the loop, so
// pressed and released must be as long.
struct ButtonCase {
  const char* what;
  std::vector<u32> samples;  // the application's button mask at each update
  std::vector<u32> pressed;
  std::vector<u32> released;
};

// The third case goes through the masks 1, 3, 2, 0. From 1 to 3 bit 2 is new and reported as
// pressed; from 3 to 2 bit 1 is released while 2 stays held; from 2 to 0 bit 2 is released.
TEST_F(MouseSystemTest, SamplesGiveHeldPressedAndReleased) {
  const ButtonCase kCases[] = {
      {"primary pressed and held", {1, 1, 1}, {1, 0, 0}, {0, 0, 0}},
      {"primary released for one update", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"secondary joins the held primary", {1, 3, 2, 0}, {1, 2, 0, 0}, {0, 0, 1, 2}},
      {"all three at once", {7, 0}, {7, 0}, {0, 7}},
      {"two samples without buttons leave no trace", {0, 0}, {0, 0}, {0, 0}},
  };
  const sPointTemplate<int> origin(0, 0);
  for (const ButtonCase& c : kCases) {
    // Clears the buttons left by the previous case. The first case ends with 1 held and the second
    // begins with 1, which without this snapshot would not count as a press.
    mpMouse->takeSnapshot(origin, 0, origin);
    for (size_t i = 0; i < c.samples.size(); ++i) {
      mpMouse->takeSnapshot(origin, c.samples[i], origin);
      EXPECT_EQ(mpMouse->getButtonOn(), c.samples[i]) << c.what << ", update " << i;
      EXPECT_EQ(mpMouse->getButtonOff(), ~c.samples[i]) << c.what << ", update " << i;
      EXPECT_EQ(mpMouse->getButtonTrgOn(), c.pressed[i]) << c.what << ", update " << i;
      EXPECT_EQ(mpMouse->getButtonTrgOff(), c.released[i]) << c.what << ", update " << i;
    }
  }
}

TEST_F(MouseSystemTest, ButtonOffHasEveryOtherBitSet) {
  mpMouse->takeSnapshot(sPointTemplate<int>(0, 0), 1, sPointTemplate<int>(0, 0));
  EXPECT_EQ(mpMouse->getButtonOff(), 0xFFFFFFFEu);
}

// The totals passed in keep running and the amount is what changed since the last snapshot. Going
// from (0,3) to (-2,1) gives (-2,-2), and repeating a total gives 0. The first amount equals its
// total because a new mouse system starts at zero.
TEST_F(MouseSystemTest, WheelAmountIsTheDifferenceOfTheLastTwoUpdates) {
  struct Sample {
    int totalX, totalY, amountX, amountY;
  };
  const Sample kSamples[] = {{0, 3, 0, 3}, {0, 3, 0, 0}, {-2, 1, -2, -2}, {-2, 1, 0, 0}};
  const sPointTemplate<int> position(5, 7);
  for (const Sample& s : kSamples) {
    mpMouse->takeSnapshot(position, 0, sPointTemplate<int>(s.totalX, s.totalY));
    EXPECT_EQ(mpMouse->getWheelAmount().x, s.amountX);
    EXPECT_EQ(mpMouse->getWheelAmount().y, s.amountY);
    EXPECT_EQ(mpMouse->getPosition().x, 5);
    EXPECT_EQ(mpMouse->getPosition().y, 7);
  }
}

// Stands in for a running program: send hands an event straight to the application's event
// handler, with the application itself as the handler's user pointer, so neither a window nor an
// event loop has to run.
class SampledApplication : public Application {
 public:
  SampledApplication() : Application(&kInitializer) {}
  void setup() override {}
  void update(float) override {}

  void send(platform::eWindowEventKind kind, int x, int y, u32 button, int wheel) {
    platform::sWindowEvent event = testing_systems::mouseEvent(kind, x, y, button);
    // The wheel fields are filled in for button events too; those pass a delta of 0.
    event.wheelAxis = platform::eWheelAxisVertical;
    event.wheelDelta = wheel;
    eventHandler(event, this);
  }

  static const sInitializer kInitializer;
};
const Application::sInitializer SampledApplication::kInitializer = {"Quorvel", 1024, 768,
                                                                    60,        20,   240};

// The snapshot is taken from what the window's event handler kept in the application.
TEST_F(MouseSystemTest, UpdateSamplesTheApplicationsMouseState) {
  SampledApplication application;
  application.send(platform::eMouseDown, 10, 20, platform::eMouseButtonPrimary, 0);
  // The wheel events carry no button, yet the primary button must stay held: only a mouse-up event
  // lets it go. Two wheel events fall between updates, so their deltas add up to 2 + 1 = 3, and
  // the position is that of the last event.
  application.send(platform::eMouseWheelMoved, 10, 20, 0, 2);
  application.send(platform::eMouseWheelMoved, 30, 40, 0, 1);
  mpMouse->update();
  EXPECT_EQ(mpMouse->getPosition().x, 30);
  EXPECT_EQ(mpMouse->getPosition().y, 40);
  EXPECT_EQ(mpMouse->getButtonOn(), 1u);
  EXPECT_EQ(mpMouse->getButtonTrgOn(), 1u);
  EXPECT_EQ(mpMouse->getWheelAmount().x, 0);
  EXPECT_EQ(mpMouse->getWheelAmount().y, 3);

  application.send(platform::eMouseUp, 30, 40, platform::eMouseButtonPrimary, 0);
  mpMouse->update();
  EXPECT_EQ(mpMouse->getButtonOn(), 0u);
  EXPECT_EQ(mpMouse->getButtonTrgOff(), 1u);
  // No wheel event came since the last update, so the total is unchanged and the amount falls back
  // to 0.
  EXPECT_EQ(mpMouse->getWheelAmount().y, 0);
}

TEST_F(MouseSystemTest, TheInspectorShowsPositionButtonsAndWheelTotalReadOnly) {
  testing_inspector::InspectorRecorder recorder;
  // The only snapshot follows a state without buttons, so the mask 5 is shown both as held and as
  // pressed.
  mpMouse->takeSnapshot(sPoint(3, 4), 5, sPoint(6, 7));
  List<UIBase> widgets;
  mpMouse->makeUIList(widgets);
  EXPECT_EQ(widgets.size(), 4u);
  const std::vector<std::string> kLines = {
      "point Position code 13 count 0 value (3,4) read-only mode 0 index current attribute 0",
      "parameter ButtonOn code 8 count 0 value 5 read-only mode 0 index current attribute 0",
      "parameter ButtonTrgOn code 8 count 0 value 5 read-only mode 0 index current attribute 0",
      "point WheelAmount code 13 count 0 value (6,7) read-only mode 0 index current attribute 0"};
  EXPECT_EQ(recorder.lines(), kLines);
}

TEST_F(MouseSystemTest, TracesItsStartAndEnd) {
  testing::internal::CaptureStderr();
  // The capture begins after SetUp has created the mouse system, so the end line comes first in
  // the expected text.
  mpMouse->destroy();
  EXPECT_EQ(MouseSystem::getInstance(), nullptr);
  // Besides producing the start line, this gives TearDown a live instance to destroy in place of
  // the one already gone.
  mpMouse = MouseSystem::create(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MouseSystem : end.\nMouseSystem : start.\n");
}

}  // namespace
