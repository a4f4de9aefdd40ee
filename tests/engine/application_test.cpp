/*
 * Tests the Application shell against the platform layer: construction and its fatal failures,
 * folder paths, mouse and key state, and the frame loop. The input tests bypass the loop: they
 * hand window events straight to Application::eventHandler, then read either the current state or
 * the samples taken from the waiting changes. The loop tests call execute and let
 * TestApplication's update count the frames and end the run. The resources folder, the clock, the
 * quit questions and the singleton managers belong to the process, so an override has to be put
 * back and an app has to be gone before the next one is made.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/systemmanager.h"
#include "engine/upcalls.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "foundation/fixedmath.h"
#include "object/workmemory.h"
#include "platform/clock.h"
#include "platform/eventloop.h"
#include "platform/gl.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "tests/support/systemtesting.h"

namespace {

// Title, width, height, then the nominal, minimum and maximum frame rates. Several expectations
// below derive from these numbers, such as the delta limits 60 / 240 = 0.25 and 60 / 20 = 3.
const Application::sInitializer kMainInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

// The smallest concrete Application. It records the delta of each update and can end a run from
// inside a chosen frame, so a test that calls execute gets control back without outside help.
class TestApplication : public Application {
 public:
  explicit TestApplication(const sInitializer* initializer = &kMainInitializer)
      : Application(initializer) {}
  void setup() override {}
  void update(float delta) override {
    // Recorded before the two checks, so the size already counts the current frame: closeAfter = 2
    // acts during the second update.
    deltas.push_back(delta);
    // The comparison is for equality, so the close is requested in one frame only; zero turns it
    // off. Unlike quitAfter, this goes the way of a window close, through the quit questions.
    if (closeAfter != 0 && deltas.size() == closeAfter)
      platform::injectWindowClose(getWindowHandle());
    // Ends the event loop directly, without the quit questions. It also stops a run whose close
    // request was refused.
    if (quitAfter != 0 && deltas.size() == quitAfter) platform::quitEventLoop();
  }
  std::vector<float> deltas;
  std::size_t quitAfter = 0;
  std::size_t closeAfter = 0;
};

struct ApplicationTest : testing::Test {
  // The folder override outlives the app that used it. Without this reset, the test of the default
  // folder would see the path left by an earlier test.
  void TearDown() override { platform::setResourcesFolderForTesting(nullptr); }
};

TEST_F(ApplicationTest, WindowOfMainsInitializerIsPlacedTitledAndSized) {
  TestApplication app;
  platform::Window* window = app.getWindowHandle();
  ASSERT_NE(window, nullptr);
  int left = 0;
  int top = 0;
  platform::getWindowContentPosition(window, &left, &top);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::getWindowContentSize(window, &width, &height);
  // The position is not part of the initializer; the shell itself places the content area at (100,
  // 100).
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 100);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
  EXPECT_STREQ(platform::getWindowTitle(window), "Quorvel");
  EXPECT_EQ(app.getWindowWidth(), 1024u);
  EXPECT_EQ(app.getWindowHeight(), 768u);
  EXPECT_EQ(app.getWindowSize().width, 1024u);
  EXPECT_EQ(app.getWindowSize().height, 768u);
  EXPECT_EQ(app.getFrameRate(), 60.0f);
  EXPECT_EQ(app.getProcessorNum(), platform::processorCount());
}

TEST_F(ApplicationTest, ConstructionMakesTheSingletonManagersAndSineTable) {
  // No manager may be left over from an earlier test. The inner scope then destroys the app before
  // the last two checks, which show that its destructor takes both managers down.
  EXPECT_EQ(MemoryManager::getInstance(), nullptr);
  {
    TestApplication app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_NE(MemoryManager::getInstance(), nullptr);
    EXPECT_NE(SystemManager::getInstance(), nullptr);
    // The table is asked for 90 and gives the sine of a right angle, so the argument is in
    // degrees; the tolerance allows for rounding of the stored value.
    EXPECT_NEAR(static_cast<float>(TrigonometricalFunction::getSin(90)), 1.0f, 0.001f);
    EXPECT_EQ(app.getTempAllocator(), nullptr);
    EXPECT_EQ(app.getCurrentFrame(), 0u);
    EXPECT_EQ(app.getAverageFrameRate(), 0.0f);
    EXPECT_EQ(app.getMouseButton(), 0u);
    EXPECT_EQ(app.getCursorPosition().x, 0);
    EXPECT_EQ(app.getCursorPosition().y, 0);
    EXPECT_EQ(app.getWheelAmount().y, 0);
  }
  EXPECT_EQ(MemoryManager::getInstance(), nullptr);
  EXPECT_EQ(SystemManager::getInstance(), nullptr);
}

TEST_F(ApplicationTest, IsRegisteredAsAnAbstractObject) {
  const TypeInfo* type = TypeInfo::find("Application");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type, Application::getStaticTypeInfo());
  EXPECT_EQ(type->getAttribute(), static_cast<unsigned int>(TypeInfo::eAttributeAbstract));
  ASSERT_NE(type->getBase(), nullptr);
  EXPECT_STREQ(type->getBase()->getName(), "ObjectBase");
  // An abstract type is registered for lookup and for its base, but has no factory result:
  // newInstance returns null instead of an object.
  EXPECT_EQ(type->newInstance(), nullptr);
}

TEST_F(ApplicationTest, StartAndEndTracesFrameTheManagers) {
  platform::setResourcesFolderForTesting("/data/game");
  // Capture starts before construction and ends after the inner scope has destroyed the app, so
  // the text holds both the start and the end traces.
  testing::internal::CaptureStderr();
  { TestApplication app; }
  std::string text = testing::internal::GetCapturedStderr();
  const char* kInOrder[] = {"Application : start.\n",   "Root path = /data/game.\n",
                            "MemoryManager : start.\n", "SystemManager : start.\n",
                            "SystemManager : end.\n",   "MemoryManager : end.\n",
                            "Application : end.\n"};
  // Each search starts just past the previous hit, so the lines must appear in this order, while
  // other output may stand between them. The managers end in the reverse of their starting order.
  std::size_t at = 0;
  for (const char* line : kInOrder) {
    std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << text;
    at = found + 1;
  }
  // The ordered search alone would accept output after the last line; comparing the tail shows
  // that nothing is traced once the application has ended.
  const std::string kLast = "Application : end.\n";
  ASSERT_GE(text.size(), kLast.size());
  EXPECT_EQ(text.substr(text.size() - kLast.size()), kLast);
}

TEST_F(ApplicationTest, FoldersAreTheResourcesFolderWithSlashThenTheTwoTrees) {
  platform::setResourcesFolderForTesting("/data/game");
  TestApplication app;
  EXPECT_STREQ(app.getRootPath(), "/data/game/");
  EXPECT_STREQ(app.getIntermediatePath(), "/data/game/intermediate/");
  EXPECT_STREQ(app.getNativePath(), "/data/game/native/");
}

TEST_F(ApplicationTest, FoldersDefaultBesideTheExecutable) {
  // No override is set here, so this depends on the fixture having cleared the one from the test
  // before.
  TestApplication app;
  std::string root = std::string(QUORVEL_BINARY_DIR) + "/tests/resources/";
  EXPECT_EQ(app.getRootPath(), root);
  EXPECT_EQ(app.getIntermediatePath(), root + "intermediate/");
  EXPECT_EQ(app.getNativePath(), root + "native/");
}

// The intermediate path is the longest: folder + "/intermediate/" and the NUL in 1024 bytes.
TEST_F(ApplicationTest, LongestFolderThatFitsIsKeptWhole) {
  // The slash and 1008 letters make 1009 characters; "/intermediate/" adds 14, which gives 1023
  // and leaves the last of the 1024 bytes for the NUL.
  std::string folder = "/" + std::string(1008, 'r');  // 1009 characters
  platform::setResourcesFolderForTesting(folder.c_str());
  TestApplication app;
  EXPECT_EQ(std::string(app.getIntermediatePath()), folder + "/intermediate/");
  EXPECT_EQ(std::string(app.getIntermediatePath()).size(), 1023u);
}

TEST_F(ApplicationTest, FolderThatDoesNotFitIsFatal) {
  // 1010 is the first length that fails: 1010 + 14 = 1024 leaves no byte for the NUL. 1023 and
  // 1024 lie at the edge for the folder alone, and 5000 is far past it.
  for (std::size_t length : {1010u, 1023u, 1024u, 5000u}) {
    std::string folder = "/" + std::string(length - 1, 'r');
    // The statement of a death test runs in a child process, so neither the folder override nor
    // the aborted app reaches the parent, and the loop can go on with the next length.
    EXPECT_DEATH(
        {
          platform::setResourcesFolderForTesting(folder.c_str());
          TestApplication app;
        },
        "Getting root path failed\\.$")
        << length;
  }
}

TEST_F(ApplicationTest, WindowThatCannotBeCreatedIsFatal) {
  // The variable is changed in the child process only; the tests that follow still open their
  // windows with the usual driver.
  EXPECT_DEATH(
      {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        TestApplication app;
      },
      "Application : CreateWindow failed\\.\n$");
}

// The timer and the window handler are one each; one installed already makes execute's fail.
void noTick(void*) {}
// These two do nothing: their only use is to occupy the single timer slot and the single handler
// slot before execute asks for them.
void noEvent(const platform::sWindowEvent&, void*) {}

TEST_F(ApplicationTest, TimerOrHandlerThatCannotBeInstalledIsFatal) {
  // The app is built first, so the failure comes from execute and not from the constructor. A
  // taken timer and a taken handler end in the same message, which is why both patterns are equal.
  EXPECT_DEATH(
      {
        TestApplication app;
        platform::installTimer(1.0, 1.0, noTick, nullptr);
        app.execute();
      },
      "Application : execute\\.\nApplication : InstallEventTimer failed\\.\n$");
  EXPECT_DEATH(
      {
        TestApplication app;
        platform::installWindowEventHandler(app.getWindowHandle(), noEvent, nullptr);
        app.execute();
      },
      "Application : execute\\.\nApplication : InstallEventTimer failed\\.\n$");
}

TEST_F(ApplicationTest, ZeroFrameRateIsFatal) {
  // Each initializer has one zero, in the nominal rate here and in the minimum rate below, so each
  // check is shown to work without the other.
  const Application::sInitializer kNoRate = {"Quorvel", 64, 48, 0, 20, 240};
  const Application::sInitializer kNoMinimum = {"Quorvel", 64, 48, 60, 0, 240};
  EXPECT_DEATH(TestApplication app(&kNoRate), "\\) : Invalid frame rate\\.");
  EXPECT_DEATH(TestApplication app(&kNoMinimum), "\\) : Invalid frame rate\\.");
}

TEST_F(ApplicationTest, NoInitializerGivesTheDefaultWindowAndRates) {
  // A null initializer is a valid argument: it selects 640 by 480 at a rate of 60 and is not an
  // error.
  TestApplication app(nullptr);
  EXPECT_EQ(app.getWindowWidth(), 640u);
  EXPECT_EQ(app.getWindowHeight(), 480u);
  EXPECT_EQ(app.getFrameRate(), 60.0f);
}

TEST_F(ApplicationTest, TempAllocatorIsSetOnceAndFeedsTheScratchMemory) {
  {
    TestApplication app;
    AllocatorBase* temp = MemoryManager::getInstance()->createAllocator(65536, "Temp");
    app.setTempAllocator(temp);
    EXPECT_EQ(app.getTempAllocator(), temp);
    EXPECT_EQ(WorkMemory::getAllocator(), temp);
    // The second call is fatal even with the same allocator. It dies in the child process, so the
    // parent's app still holds its allocator and ends normally.
    EXPECT_DEATH(app.setTempAllocator(temp), "\\) : TempAllocator already set\\.");
  }
  // The destructor must withdraw the allocator from WorkMemory, or the scratch memory would keep a
  // pointer into memory whose manager is gone.
  EXPECT_EQ(WorkMemory::getAllocator(), nullptr);
}

TEST_F(ApplicationTest, AbsoluteTimeIsTheCountInMillions) {
  // Static, so the lambda can use it without a capture and still convert to a plain function
  // pointer.
  static std::uint64_t now;
  platform::setClockForTesting([] { return now; });
  TestApplication app;
  // The division drops the remainder: 999999 gives 0, 1000000 gives 1 and 5999999999 gives 5999.
  // The last count does not fit in 32 bits, so a narrowed count would show.
  const std::uint64_t kCounts[] = {0, 999999, 1000000, 5999999999ull};
  for (std::uint64_t count : kCounts) {
    now = count;
    EXPECT_EQ(app.getAbsoluteCount(), count);
    EXPECT_EQ(app.getAbsoluteTime(), count / 1000000) << count;
  }
  // The fixture does not reset the clock, so the test has to; otherwise later tests would run with
  // time standing still at the last count.
  platform::setClockForTesting(nullptr);
}

using testing_systems::keyEvent;
using testing_systems::mouseEvent;

// The event carries the location (10, 10), so a wheel step also moves the cursor there, as the
// table of steps expects.
platform::sWindowEvent wheel(std::uint32_t axis, int delta) {
  platform::sWindowEvent event = mouseEvent(platform::eMouseWheelMoved, 10, 10);
  event.wheelAxis = axis;
  event.wheelDelta = delta;
  return event;
}

platform::sWindowEvent bounds(std::uint32_t width, std::uint32_t height) {
  platform::sWindowEvent event = {};
  event.kind = platform::eWindowBoundsChanged;
  event.width = width;
  event.height = height;
  return event;
}

// The coordinates are filled with a place the cursor is never expected at. A handler that read
// them without looking at hasLocation would move the cursor to (500, 500) and fail the step.
platform::sWindowEvent withoutLocation(platform::sWindowEvent event) {
  event.hasLocation = false;
  event.x = 500;
  event.y = 500;
  return event;
}

TEST_F(ApplicationTest, MouseStateFollowsTheWindowEvents) {
  using namespace platform;
  // One event and the whole state expected after it, so that a step also shows what its event must
  // leave alone.
  struct Step {
    sWindowEvent event;
    int x, y;
    std::uint32_t mask;
    int wheelX, wheelY;
    std::uint32_t width, height;
  };
  // The steps run on one app and build on each other, so a row cannot be moved or removed alone.
  // The mask has 1 for primary, 2 for secondary and 4 for tertiary: all three held give 7, and
  // releasing the secondary leaves 5. The clamp keeps the cursor on the last pixel: x = 1024 in a
  // window 1024 wide becomes 1023.
  const Step kSteps[] = {
      // Top-left pixel: cursor (0, 0), primary held, then released.
      {mouseEvent(eMouseDown, 0, 0, eMouseButtonPrimary), 0, 0, 1, 0, 0, 1024, 768},
      {mouseEvent(eMouseUp, 0, 0, eMouseButtonPrimary), 0, 0, 0, 0, 0, 1024, 768},
      // Secondary while primary is held; buttons the shell does not know change nothing.
      {mouseEvent(eMouseDown, 5, 6, eMouseButtonPrimary), 5, 6, 1, 0, 0, 1024, 768},
      {mouseEvent(eMouseDown, 5, 6, eMouseButtonSecondary), 5, 6, 3, 0, 0, 1024, 768},
      {mouseEvent(eMouseDown, 5, 6, eMouseButtonNone), 5, 6, 3, 0, 0, 1024, 768},
      {mouseEvent(eMouseDown, 5, 6, 4), 5, 6, 3, 0, 0, 1024, 768},
      {mouseEvent(eMouseDown, 5, 6, eMouseButtonTertiary), 5, 6, 7, 0, 0, 1024, 768},
      {mouseEvent(eMouseUp, 5, 6, eMouseButtonSecondary), 5, 6, 5, 0, 0, 1024, 768},
      {mouseEvent(eMouseUp, 5, 6, 4), 5, 6, 5, 0, 0, 1024, 768},
      // Moves are clamped to the window, drags are not.
      {mouseEvent(eMouseMoved, -5, -7), 0, 0, 5, 0, 0, 1024, 768},
      {mouseEvent(eMouseDragged, -5, -7), -5, -7, 5, 0, 0, 1024, 768},
      {mouseEvent(eMouseMoved, 1024, 768), 1023, 767, 5, 0, 0, 1024, 768},
      {mouseEvent(eMouseDragged, 2000, 900), 2000, 900, 5, 0, 0, 1024, 768},
      {mouseEvent(eMouseUp, 3000, -40, eMouseButtonPrimary), 1023, 0, 4, 0, 0, 1024, 768},
      {mouseEvent(eMouseUp, 1023, 767, eMouseButtonTertiary), 1023, 767, 0, 0, 0, 1024, 768},
      // Wheel sums per axis, never reset.
      {wheel(eWheelAxisVertical, 1), 10, 10, 0, 0, 1, 1024, 768},
      {wheel(eWheelAxisVertical, -3), 10, 10, 0, 0, -2, 1024, 768},
      {wheel(eWheelAxisHorizontal, 4), 10, 10, 0, 4, -2, 1024, 768},
      // Without a location the cursor stays; buttons and wheel still count.
      {withoutLocation(mouseEvent(eMouseDown, 0, 0, eMouseButtonPrimary)), 10, 10, 1, 4, -2, 1024,
       768},
      {withoutLocation(wheel(eWheelAxisVertical, 5)), 10, 10, 1, 4, 3, 1024, 768},
      // A resize stores the size, and the clamp follows it; a move changes nothing.
      {bounds(800, 600), 10, 10, 1, 4, 3, 800, 600},
      {mouseEvent(eMouseMoved, 900, 700), 799, 599, 1, 4, 3, 800, 600},
      {bounds(800, 600), 799, 599, 1, 4, 3, 800, 600},
      {bounds(1024, 600), 799, 599, 1, 4, 3, 1024, 600},
      {mouseEvent(eMouseMoved, 900, 700), 900, 599, 1, 4, 3, 1024, 600},
  };
  TestApplication app;
  int index = 0;
  for (const Step& s : kSteps) {
    // The app is passed as the handler's user pointer, and the state changes during the call, so
    // it can be read right after without running a loop.
    Application::eventHandler(s.event, &app);
    EXPECT_EQ(app.getCursorPosition().x, s.x) << "step " << index;
    EXPECT_EQ(app.getCursorPosition().y, s.y) << "step " << index;
    EXPECT_EQ(app.getMouseButton(), s.mask) << "step " << index;
    EXPECT_EQ(app.getWheelAmount().x, s.wheelX) << "step " << index;
    EXPECT_EQ(app.getWheelAmount().y, s.wheelY) << "step " << index;
    EXPECT_EQ(app.getWindowWidth(), s.width) << "step " << index;
    EXPECT_EQ(app.getWindowHeight(), s.height) << "step " << index;
    ++index;
  }
}

// What the events between two samples leave for each sample: a button changes once at most per
// sample, so no press or release between two samples is lost.
TEST_F(ApplicationTest, MouseSamplesShowEveryButtonChangeInTurn) {
  using namespace platform;
  struct Sample {
    std::uint32_t buttons;
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<sWindowEvent> events;  // all before the first sample
    std::vector<Sample> samples;
  };
  // While changes wait, a sample shows the position of the last change it took; once none wait, it
  // shows the current cursor. In the case of different buttons, both presses fit in the first
  // sample, giving 3 at (2, 2). The primary's release would be its second change, so it opens the
  // next sample, and the secondary's release joins it: 0 at (4, 4).
  const Case kCases[] = {
      {"a press alone shows at once where the cursor is now",
       {mouseEvent(eMouseDown, 5, 6, eMouseButtonPrimary), mouseEvent(eMouseDragged, 7, 8)},
       {{1, 7, 8}, {1, 7, 8}}},
      {"a tap: the press, then the release",
       {mouseEvent(eMouseDown, 5, 6, eMouseButtonPrimary),
        mouseEvent(eMouseUp, 5, 6, eMouseButtonPrimary)},
       {{1, 5, 6}, {0, 5, 6}, {0, 5, 6}}},
      {"a tap of the tertiary button",
       {mouseEvent(eMouseDown, 5, 6, eMouseButtonTertiary),
        mouseEvent(eMouseUp, 5, 6, eMouseButtonTertiary)},
       {{4, 5, 6}, {0, 5, 6}}},
      {"a double click takes four samples",
       {mouseEvent(eMouseDown, 5, 6, eMouseButtonPrimary),
        mouseEvent(eMouseUp, 5, 6, eMouseButtonPrimary),
        mouseEvent(eMouseDown, 5, 6, eMouseButtonPrimary),
        mouseEvent(eMouseUp, 5, 6, eMouseButtonPrimary)},
       {{1, 5, 6}, {0, 5, 6}, {1, 5, 6}, {0, 5, 6}, {0, 5, 6}}},
      {"the press shows where it happened while the release waits",
       {mouseEvent(eMouseDown, 5, 6, eMouseButtonPrimary), mouseEvent(eMouseDragged, 50, 60),
        mouseEvent(eMouseUp, 50, 60, eMouseButtonPrimary), mouseEvent(eMouseMoved, 70, 80)},
       {{1, 5, 6}, {0, 70, 80}}},
      {"different buttons change in one sample",
       {mouseEvent(eMouseDown, 1, 1, eMouseButtonPrimary),
        mouseEvent(eMouseDown, 2, 2, eMouseButtonSecondary),
        mouseEvent(eMouseUp, 3, 3, eMouseButtonPrimary),
        mouseEvent(eMouseUp, 4, 4, eMouseButtonSecondary)},
       {{3, 2, 2}, {0, 4, 4}}},
      {"a release and a new press of a held button",
       {mouseEvent(eMouseDown, 1, 1, eMouseButtonSecondary), mouseEvent(eMouseMoved, 1, 1),
        mouseEvent(eMouseUp, 1, 1, eMouseButtonSecondary),
        mouseEvent(eMouseDown, 1, 1, eMouseButtonSecondary)},
       {{2, 1, 1}, {0, 1, 1}, {2, 1, 1}}},
      {"buttons the shell does not know wait for nothing",
       {mouseEvent(eMouseDown, 1, 1, 4), mouseEvent(eMouseUp, 1, 1, eMouseButtonNone)},
       {{0, 1, 1}}},
  };
  for (const Case& c : kCases) {
    // A new app for each case starts with no changes waiting and no button held.
    TestApplication app;
    for (const sWindowEvent& e : c.events) Application::eventHandler(e, &app);
    int index = 0;
    for (const Sample& expected : c.samples) {
      // Values that no case expects, so an output the call failed to write would be noticed.
      sPoint position(-1, -1);
      std::uint32_t buttons = 99;
      app.takeMouseSample(&position, &buttons);
      EXPECT_EQ(buttons, expected.buttons) << c.what << ", sample " << index;
      EXPECT_EQ(position.x, expected.x) << c.what << ", sample " << index;
      EXPECT_EQ(position.y, expected.y) << c.what << ", sample " << index;
      ++index;
    }
  }
}

// A wait longer than the room for it loses the oldest changes, never the state they end in.
TEST_F(ApplicationTest, MouseChangesBeyondTheirRoomEndInTheLastState) {
  TestApplication app;
  for (int i = 0; i < 100; ++i) {
    Application::eventHandler(mouseEvent(platform::eMouseDown, i, 0, platform::eMouseButtonPrimary),
                              &app);
    Application::eventHandler(mouseEvent(platform::eMouseUp, i, 0, platform::eMouseButtonPrimary),
                              &app);
  }
  Application::eventHandler(mouseEvent(platform::eMouseDown, 200, 0,
                                       platform::eMouseButtonSecondary),
                            &app);
  sPoint position(0, 0);
  std::uint32_t buttons = 0;
  // Enough calls to drain everything even if nothing were dropped: 100 presses and 100 releases of
  // one button need 200 samples, and the secondary press, being another button, shares the last
  // one. The end state is therefore the same whatever the room is.
  for (int i = 0; i < 200; ++i) app.takeMouseSample(&position, &buttons);
  EXPECT_EQ(buttons, 2u);
  EXPECT_EQ(position.x, 200);
}

// Keys the same way, one key going down per sample; a key with a change waiting keeps its state
// until the change's turn.
TEST_F(ApplicationTest, KeySamplesShowEveryKeyChangeInTurn) {
  using namespace platform;
  // The keys marked in each output: decided holds those whose state the events settle for this
  // sample, on holds those that are down.
  struct Sample {
    std::vector<std::uint32_t> decided;
    std::vector<std::uint32_t> on;
  };
  struct Case {
    const char* what;
    std::vector<sWindowEvent> events;
    std::vector<Sample> samples;
  };
  const std::uint32_t kA = 4;
  const std::uint32_t kB = 5;
  // 225 = 7 * 32 + 1, so this key lies in word 7 while the other two lie in word 0, and the cases
  // cover more than the first word.
  const std::uint32_t kShift = 225;
  // A key is decided when it changes in this sample or still has a change waiting. Typing A then
  // B: the first sample has A down and B decided but up, since its press waits; the second takes
  // A's release together with B's press; the third takes B's release. After that nothing is
  // decided.
  const Case kCases[] = {
      {"no event decides nothing", {}, {{{}, {}}}},
      {"a key held by its events stays held",
       {keyEvent(eKeyDown, kA)},
       {{{kA}, {kA}}, {{}, {kA}}, {{}, {kA}}}},
      {"a tap: down, then up, then the keyboards' own",
       {keyEvent(eKeyDown, kA), keyEvent(eKeyUp, kA)},
       {{{kA}, {kA}}, {{kA}, {}}, {{}, {}}}},
      {"typed one after the other",
       {keyEvent(eKeyDown, kA), keyEvent(eKeyUp, kA), keyEvent(eKeyDown, kB), keyEvent(eKeyUp, kB)},
       {{{kA, kB}, {kA}}, {{kA, kB}, {kB}}, {{kB}, {}}, {{}, {}}}},
      {"rolled over: one key down per sample",
       {keyEvent(eKeyDown, kB), keyEvent(eKeyDown, kA), keyEvent(eKeyUp, kB), keyEvent(eKeyUp, kA)},
       {{{kA, kB}, {kB}}, {{kA, kB}, {kA}}, {{kA}, {}}, {{}, {}}}},
      {"a shortcut: the modifier, then the key with it",
       {keyEvent(eKeyDown, kShift), keyEvent(eKeyDown, kA), keyEvent(eKeyUp, kA),
        keyEvent(eKeyUp, kShift)},
       {{{kA, kShift}, {kShift}}, {{kA, kShift}, {kA, kShift}}, {{kA, kShift}, {}}, {{}, {}}}},
      {"repeated downs, ups of keys not down and codes above 255 wait for nothing",
       {keyEvent(eKeyUp, kB), keyEvent(eKeyDown, kA), keyEvent(eKeyDown, kA),
        keyEvent(eKeyDown, 256), keyEvent(eKeyUp, kA)},
       {{{kA}, {kA}}, {{kA}, {}}, {{}, {}}}},
  };
  for (const Case& c : kCases) {
    TestApplication app;
    for (const sWindowEvent& e : c.events) Application::eventHandler(e, &app);
    int index = 0;
    for (const Sample& expected : c.samples) {
      // Left uninitialized because takeKeySample has to write each word, including those without a
      // key; all of them are compared below.
      std::uint32_t decided[Application::kKeyWordNum];
      std::uint32_t on[Application::kKeyWordNum];
      app.takeKeySample(decided, on);
      std::uint32_t expectedDecided[Application::kKeyWordNum] = {};
      std::uint32_t expectedOn[Application::kKeyWordNum] = {};
      // Bit key % 32 of word key / 32: key 225 sets bit 1 of word 7.
      for (std::uint32_t key : expected.decided) expectedDecided[key / 32] |= 1u << (key % 32);
      for (std::uint32_t key : expected.on) expectedOn[key / 32] |= 1u << (key % 32);
      for (std::uint32_t w = 0; w < Application::kKeyWordNum; ++w) {
        EXPECT_EQ(decided[w], expectedDecided[w])
            << c.what << ", sample " << index << " word " << w;
        EXPECT_EQ(on[w], expectedOn[w]) << c.what << ", sample " << index << " word " << w;
      }
      ++index;
    }
  }
}

// The mouse and the keys take one sample a frame together; a sample holds changes of the buttons
// or of the keys only, so the order of a click and a key between two frames is kept.
TEST_F(ApplicationTest, ClicksAndKeysBetweenTwoFramesKeepTheirOrder) {
  using namespace platform;
  const std::uint32_t kA = 4;
  struct Sample {
    std::uint32_t buttons;
    bool keyOn;
    int x;
  };
  struct Case {
    const char* what;
    std::vector<sWindowEvent> events;
    std::vector<Sample> samples;
  };
  // In the first case the press and release take a sample each, at x = 5 and 6. The key's press
  // follows at 6, because the later move is not shown while a change waits; its release empties
  // the queue, so that sample already shows the cursor at 7. The second case starts at x = 0,
  // where the cursor is before the first mouse event.
  const Case kCases[] = {
      {"a click, then a key",
       {mouseEvent(eMouseDown, 5, 0, eMouseButtonPrimary),
        mouseEvent(eMouseUp, 6, 0, eMouseButtonPrimary), keyEvent(eKeyDown, kA),
        keyEvent(eKeyUp, kA), mouseEvent(eMouseMoved, 7, 0)},
       {{1, false, 5}, {0, false, 6}, {0, true, 6}, {0, false, 7}, {0, false, 7}}},
      {"a key, then a click",
       {keyEvent(eKeyDown, kA), mouseEvent(eMouseDown, 5, 0, eMouseButtonPrimary),
        keyEvent(eKeyUp, kA), mouseEvent(eMouseUp, 5, 0, eMouseButtonPrimary)},
       {{0, true, 0}, {1, true, 5}, {1, false, 5}, {0, false, 5}}},
  };
  for (const Case& c : kCases) {
    TestApplication app;
    for (const sWindowEvent& e : c.events) Application::eventHandler(e, &app);
    int index = 0;
    for (const Sample& expected : c.samples) {
      sPoint position(-1, -1);
      std::uint32_t buttons = 99;
      // Both calls are made in each round, mouse first, as one frame's sample. A turn that belongs
      // to the keys leaves the buttons as they were, and the reverse.
      app.takeMouseSample(&position, &buttons);
      std::uint32_t decided[Application::kKeyWordNum];
      std::uint32_t on[Application::kKeyWordNum];
      app.takeKeySample(decided, on);
      EXPECT_EQ(buttons, expected.buttons) << c.what << ", sample " << index;
      // Key 4 lies in word 0, so one word is enough here.
      EXPECT_EQ((on[0] >> kA) & 1u, expected.keyOn ? 1u : 0u) << c.what << ", sample " << index;
      EXPECT_EQ(position.x, expected.x) << c.what << ", sample " << index;
      ++index;
    }
  }
}

// The view names are strings; their allocator lives as long as the test program.
void ensureStringAllocator() {
  // The guard makes repeated calls harmless: the allocator is created on the first call only and
  // is never deleted, so strings that outlive a test keep their memory.
  static bool set = false;
  if (set) return;
  AutoString::setAllocator(new GPAllocator(1u << 20, "String", nullptr, 32, true));
  set = true;
}

bool sameRect(const sRect& a, const sRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ApplicationTest, ResizeResetsTheRendererAndTheWindowSizedViews) {
  ensureStringAllocator();
  TestApplication app;
  RenderSystem* render = RenderSystem::create();
  ViewSystem* views = ViewSystem::create();
  // A rectangle that matches neither window size, so a view that was reset can be told from one
  // that was left alone.
  const sRect kMarker(1, 2, 3, 4);
  for (unsigned int v = 0; v < ViewSystem::kViewNum; ++v) {
    views->setViewport(v, kMarker);
    views->setProjection(v, kMarker);
  }
  // A move keeps the size: nothing happens.
  Application::eventHandler(bounds(1024, 768), &app);
  // The event above repeats the initial 1024 by 768; even the views that follow the window must
  // keep the marker, since the size did not change.
  for (unsigned int v = 0; v < ViewSystem::kViewNum; ++v)
    EXPECT_TRUE(sameRect(views->getViewport(v), kMarker)) << v;

  Application::eventHandler(bounds(800, 600), &app);
  EXPECT_EQ(app.getWindowWidth(), 800u);
  EXPECT_EQ(app.getWindowHeight(), 600u);
  const sRect kContent(0, 0, 800, 600);
  for (unsigned int v = 0; v < ViewSystem::kViewNum; ++v) {
    // Only views 0, 5 and 6 cover the whole window. The others keep the rectangle set on them
    // through a resize.
    bool followsWindow = v == 0 || v == 5 || v == 6;
    const sRect& expected = followsWindow ? kContent : kMarker;
    EXPECT_TRUE(sameRect(views->getViewport(v), expected)) << v;
    EXPECT_TRUE(sameRect(views->getProjection(v), expected)) << v;
  }
  // The renderer's reset drew the GL viewport over the new size.
  GLint viewport[4] = {};
  // GL returns x, y, width and height, so the size stands in elements 2 and 3.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
  // The systems go in the reverse order of their creation, and both before the app, whose
  // destructor ends the managers.
  views->destroy();
  render->destroy();
}

TEST_F(ApplicationTest, ExecuteRunsFramesFromTheTimerAndReturnsZeroWhenTheLoopEnds) {
  TestApplication app;
  app.quitAfter = 3;
  // Injected before the loop runs: it waits until execute has installed the handler, and so proves
  // that path without a call to eventHandler.
  platform::injectWindowEvent(
      mouseEvent(platform::eMouseDown, 12, 34, platform::eMouseButtonSecondary));
  testing::internal::CaptureStderr();
  int result = app.execute();
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0);
  // Compared whole, so a normal run may trace nothing beyond this one line.
  EXPECT_EQ(text, "Application : execute.\n");
  EXPECT_EQ(app.getCurrentFrame(), 3u);
  ASSERT_EQ(app.deltas.size(), 3u);
  for (float delta : app.deltas) {
    // A delta of 1 is one frame at the nominal rate of 60. The maximum rate gives the lower limit,
    // 60 / 240 = 0.25, and the minimum rate the upper one, 60 / 20 = 3, however late a frame
    // comes.
    EXPECT_GE(delta, 0.25f);
    EXPECT_LE(delta, 3.0f);
  }
  // The injected event went through the installed handler (on a real display the pointer's
  // own events may move the cursor since).
  EXPECT_EQ(app.getMouseButton(), 2u);
}

// Closing the window asks the quit questions: with none set, or when they let it, the program
// ends after that frame; while they hold it back, frames go on.
int gQuitQuestionsAsked = 0;
bool gQuitAnswer = false;
// The asker takes no context argument, so the test sets the answer and reads the number of calls
// through the two globals.
bool answerQuit() {
  ++gQuitQuestionsAsked;
  return gQuitAnswer;
}

TEST_F(ApplicationTest, ClosingTheWindowEndsTheProgramOnlyWhenTheQuitQuestionsLetIt) {
  struct Case {
    QuitQuestions::Asker asker;
    bool answer;
    unsigned int frames;
    int asked;
  };
  // The window is closed in frame 2. Without an asker, or with a yes, the run ends at 2 frames.
  // With a no it goes on until quitAfter stops it at 8, and the question is still asked only once,
  // not again in each later frame.
  const Case cases[] = {{nullptr, false, 2, 0},
                        {answerQuit, true, 2, 1},
                        {answerQuit, false, 8, 1}};
  for (const Case& c : cases) {
    QuitQuestions::set(c.asker);
    gQuitQuestionsAsked = 0;
    gQuitAnswer = c.answer;
    TestApplication app;
    app.closeAfter = 2;
    app.quitAfter = 8;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.execute(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.getCurrentFrame(), c.frames) << c.answer;
    EXPECT_EQ(gQuitQuestionsAsked, c.asked) << c.answer;
  }
  // The asker belongs to the process, not to the app; left in place, it would answer for the tests
  // that follow.
  QuitQuestions::set(nullptr);
}

// The loop waits for each frame instead of ticking up to it: frames still come at the maximum
// rate, never faster, and the time between them is spent asleep.
TEST_F(ApplicationTest, FramesFollowTheMaximumRateBetweenWaits) {
  TestApplication app;
  app.quitAfter = 60;
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  // Processor time used by the process, as against the elapsed time above. The two stay far apart
  // only if the loop sleeps between frames.
  const std::clock_t processor = std::clock();
  app.execute();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double busy = static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC;
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(app.deltas.size(), 60u);
  // The first tick comes after 0.1 s and only starts the clocks; 60 frames of at least a
  // 240th of a second follow, and not far more: the bound leaves room for a loaded machine,
  // where waits end late.
  EXPECT_GE(seconds, 0.1 + 60.0 / 240.0);
  EXPECT_LT(seconds, 0.1 + 60.0 / 240.0 * 3.0);
  for (float delta : app.deltas) EXPECT_GE(delta, 0.25f);
  // A loop that polled for the next frame would keep the processor busy for nearly the whole run;
  // half of the elapsed time leaves room for the work of the frames themselves.
  EXPECT_LT(busy, seconds * 0.5);
}

}  // namespace
