/*
 * Drives the UI system with simulated mouse, keyboard and window events and checks the order in
 * which they reach windows and elements. Input is queued or set by the fixture's helpers, frame()
 * lets the system handle it, and the spies write what they receive into a shared log that is
 * compared as text. Time moves by advanceMs, which decides whether two presses make a double
 * click. Tests clear the log once their setup is done, and many click first because adding a
 * window activates it but focuses no element.
 */
#include "ui/uisystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/uiinputtesting.h"
#include "ui/uidesktop.h"
#include "ui/uiwindow.h"

namespace {

using namespace testing_ui;

class UIInputTest : public UIInputFixture {
 protected:
  // A window at (100, 100) of 200 x 150 whose client spy covers window pixels (112, 130) to
  // (162, 180), added and activated by one frame.
  SpyWindow* addWindowWithClient(const char* name, SpyElement** client, int x = 100) {
    SpyWindow* window = new SpyWindow(name, &mLog);
    window->setPosition(sPoint(x, 100));
    window->setSize(sSize(200, 150));
    *client = new SpyElement((std::string(name) + ".c").c_str(), &mLog);
    mNames.push_back(std::string(name) + ".c");
    (*client)->setPosition(sPoint(10, 10));
    (*client)->setSize(sSize(50, 50));
    window->addClient(*client);
    mpUI->addWindow(window);
    frame();
    return window;
  }

  // The program's window resized as the platform reports it.
  void resizeProgramWindow(std::uint32_t width, std::uint32_t height) {
    platform::sWindowEvent event = {};
    event.kind = platform::eWindowBoundsChanged;
    event.width = width;
    event.height = height;
    // The event is delivered during this call, so its effects can be checked without a frame.
    mpApplication->send(event);
  }

  // The lines of the log that hold any of the parts.
  static Log linesWith(const Log& log, std::initializer_list<const char*> parts) {
    // The parts are plain substrings, so the spaces in them matter: " down " matches a mouse press
    // but not "keydown".
    Log out;
    for (const std::string& line : log)
      for (const char* part : parts)
        if (line.find(part) != std::string::npos) {
          out.push_back(line);
          // A line that holds several of the parts is taken once.
          break;
        }
    return out;
  }

  // The presses, releases and double clicks of the log.
  Log buttonEvents() const { return linesWith(mLog, {" down ", " up ", " double "}); }

  // The log without the timer messages of every frame.
  Log events() const {
    // Timer lines depend on how many frames a test runs, which the expected logs should not.
    Log out;
    for (const std::string& line : mLog)
      if (line.find(" timer ") == std::string::npos) out.push_back(line);
    return out;
  }

  Log mLog;
  std::vector<std::string> mNames;
};

// ---------------------------------------------------------------------------------------------
// Key codes

TEST_F(UIInputTest, UsagesGiveTheirKeyCodes) {
  struct Case {
    unsigned int usage;
    unsigned int code;
  };
  // The usages are USB HID keyboard usages, and 0 means that the key has no code. Several usages
  // may share one code, as the two Enter keys 0x28 and 0x58 both give 13. F12 (0x45) and F13
  // (0x68) are far apart as usages, yet their codes 139 and 140 follow each other. The modifiers
  // 0xE0 and 0xE7 give 0 because they are reported through the combination key. 0xFFFFFFFF is
  // accepted with 0 although it is above 255.
  const Case kCases[] = {
      {0x04, 65},  {0x1D, 90},  {0x1E, 49},  {0x27, 48},  {0x28, 13},  {0x2E, 0},   {0x2F, 0},
      {0x30, 0},   {0x34, 0},   {0x35, 58},  {0x4F, 162}, {0x50, 160}, {0x51, 163}, {0x52, 161},
      {0x58, 13},  {0x62, 48},  {0x63, 44},  {0x64, 93},  {0x87, 92},  {0x89, 93},  {0x3A, 128},
      {0x45, 139}, {0x68, 140}, {0x6A, 142}, {0xE0, 0},   {0xE7, 0},   {0xFF, 0},   {0xFFFFFFFF, 0},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(mpUI->transferKeyCode(c.usage), c.code) << std::hex << c.usage;
}

TEST_F(UIInputTest, AUsageAbove255IsFatal) {
  // The death test runs the call in a child process, so the fixture survives it. The text is
  // matched against what that process writes to its error output.
  EXPECT_DEATH(mpUI->transferKeyCode(256), "Invalid key code.");
}

TEST_F(UIInputTest, TheKeyDownNamesItsKey) {
  struct Case {
    long usage;
    const char* name;  // null: no text
  };
  // Having a code does not imply having a name: usage 0x64 has code 93 in the table above but
  // gives no text.
  const Case kCases[] = {
      {0x43, "F10"}, {0x6A, "F15"},    {0x3A, "F1"},         {0x2A, "BackSpace"},
      {0x29, "ESC"}, {0x4C, "Delete"}, {0x50, "Left Arrow"}, {0x49, "Insert"},
      {0x04, "A"},   {0x64, nullptr},  {0x2E, nullptr},
  };
  for (const Case& c : kCases) {
    // All keys are let go for a frame first, so that the next one counts as newly pressed.
    holdKeys({});
    frame();
    holdKeys({c.usage});
    frame();
    AutoString name = mpUI->getKeyDown();
    if (c.name) {
      EXPECT_STREQ(name.c_str(), c.name) << c.usage;
    } else {
      EXPECT_TRUE(name.empty()) << c.usage;
    }
  }
}

TEST_F(UIInputTest, ModifiersFormTheCombinationKey) {
  SpyElement* client = nullptr;
  addWindowWithClient("w", &client);
  mLog.clear();
  holdKeys({kUsageLeftShift});
  frame();
  EXPECT_EQ(mpUI->getCombinationKey(), 1u);
  EXPECT_TRUE(events().empty()) << "a modifier alone sends no key";
  holdKeys({kUsageLeftShift, kUsageA});
  frame();
  // holdKeys sets the whole set of held keys, so this lets go of Shift and A while Control and
  // Command go down.
  holdKeys({kUsageLeftControl, kUsageLeftGUI});
  frame();
  holdKeys({kUsageLeftControl, kUsageLeftGUI, kUsageS});
  frame();
  // Control and Command share the value 4, and holding both does not add up to more.
  EXPECT_EQ(mpUI->getCombinationKey(), 4u);
  holdKeys({});
  frame();
  // A key message carries the modifiers of the moment it is sent: A goes down with Shift (1) but
  // comes up with Control and Command held (4). The window gets the keys itself because no element
  // has the focus.
  EXPECT_EQ(events(), (Log{"w keydown 65 1", "w keyup 65 4", "w keydown 83 4", "w keyup 83 0"}));
}

TEST_F(UIInputTest, OfKeysPressedTogetherOnlyTheLowestUsageCounts) {
  // Both keys go down in the same frame. Listing 0x05 first shows that the order of the list does
  // not matter.
  holdKeys({0x05, 0x04});
  frame();
  EXPECT_EQ(mpUI->getKeyDownCode(), 65u);
  holdKeys({});
  frame();
  EXPECT_EQ(mpUI->getKeyUpCode(), 65u);
}

// ---------------------------------------------------------------------------------------------
// Input between two frames

TEST_F(UIInputTest, APressAndReleaseWithinOneFrameReachTheElementForEveryButton) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  click(120, 140);  // activates and focuses
  for (unsigned int button : {platform::eMouseButtonPrimary, platform::eMouseButtonSecondary,
                              platform::eMouseButtonTertiary}) {
    // The pause is longer than the double click time, so the press cannot pair with an earlier
    // one.
    advanceMs(1000);
    mLog.clear();
    press(120, 140, button);
    release(120, 140, button);
    frame();
    frame();
    // The element is told the mask of the button.
    const std::string b = std::to_string(1u << (button - 1));
    EXPECT_EQ(buttonEvents(), (Log{"w.c down (8,10) " + b, "w.c up (8,10) " + b})) << button;
  }
}

TEST_F(UIInputTest, ADoubleClickWithinOneFrameOrOneFramePairIsDownUpDoubleUp) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  click(120, 140);
  for (bool oneFrame : {true, false}) {
    advanceMs(1000);
    mLog.clear();
    // With oneFrame set, all four events are waiting before the first frame runs, and none of them
    // may be merged or lost.
    press(120, 140);
    release(120, 140);
    if (!oneFrame) frame();
    press(120, 140);
    release(120, 140);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(buttonEvents(), (Log{"w.c down (8,10) 1", "w.c up (8,10) 1", "w.c double (8,10) 1",
                                   "w.c up (8,10) 1"}))
        << (oneFrame ? "one frame" : "two frames");
  }
}

TEST_F(UIInputTest, KeysDownAndUpBetweenTwoFramesReachTheFocusInTheOrderTyped) {
  struct Case {
    const char* what;
    std::vector<std::pair<bool, long>> keys;  // down, usage
    Log expected;
  };
  // Presses keep their order and so do releases, but a release may come after the next key's
  // press: tapping S and then A gives both keydowns before both keyups. The roll-over shows that
  // S, typed first, is not overtaken by the lower usage of A. In the shortcut Shift is already up
  // when the release of A is sent, hence 1 and then 0.
  const Case kCases[] = {
      {"a tap", {{true, kUsageA}, {false, kUsageA}}, {"w.c keydown 65 0", "w.c keyup 65 0"}},
      {"two taps",
       {{true, kUsageS}, {false, kUsageS}, {true, kUsageA}, {false, kUsageA}},
       {"w.c keydown 83 0", "w.c keydown 65 0", "w.c keyup 83 0", "w.c keyup 65 0"}},
      {"rolled over, the higher usage first",
       {{true, kUsageS}, {true, kUsageA}, {false, kUsageS}, {false, kUsageA}},
       {"w.c keydown 83 0", "w.c keydown 65 0", "w.c keyup 83 0", "w.c keyup 65 0"}},
      {"a shortcut",
       {{true, kUsageLeftShift}, {true, kUsageA}, {false, kUsageA}, {false, kUsageLeftShift}},
       {"w.c keydown 65 1", "w.c keyup 65 0"}},
  };
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  click(120, 140);
  for (const Case& k : kCases) {
    mLog.clear();
    for (const auto& key : k.keys) {
      if (key.first)
        keyDown(key.second);
      else
        keyUp(key.second);
    }
    // Four events at most are waiting, so five frames leave one to spare.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(linesWith(events(), {" key"}), k.expected) << k.what;
  }
}

// A key typed right after a click, both between two frames, reaches what the click focused.
TEST_F(UIInputTest, AKeyTypedRightAfterAClickReachesTheElementClicked) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  mLog.clear();
  // Nothing has the focus yet. Were the key handled before the click, it would go to the window
  // and be logged under "w" instead of "w.c".
  press(120, 140);
  release(120, 140);
  keyDown(kUsageA);
  keyUp(kUsageA);
  for (int i = 0; i < 4; ++i) frame();
  // The part "focus" has no leading space, so it also matches "defocus" and an unwanted loss of
  // focus would show.
  EXPECT_EQ(linesWith(events(), {" key", "focus"}),
            (Log{"w.c focus", "w.c keydown 65 0", "w.c keyup 65 0"}));
}

// ---------------------------------------------------------------------------------------------
// Routing

TEST_F(UIInputTest, APressInAnInactiveWindowFocusesPressesThenActivates) {
  SpyElement* a = nullptr;
  SpyElement* b = nullptr;
  SpyWindow* first = addWindowWithClient("A", &a, 100);
  SpyWindow* second = addWindowWithClient("B", &b, 400);
  // B was added last and is the active window, so this click gives its client the focus and
  // activates nothing.
  click(412, 130);
  ASSERT_EQ(mpUI->getFocus(), b);
  mLog.clear();
  press(120, 140);
  frame();
  // The press is delivered to the client before its window is activated, and the activation then
  // takes the focus away again. A click that activates a window therefore leaves no element
  // focused.
  EXPECT_EQ(events(), (Log{"A.c move (8,10)", "B.c defocus", "A.c focus", "A.c down (8,10) 1",
                           "A.c defocus", "B deactive", "A active"}));
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(mpUI->getActiveWindow(), first);
  // The active window stands first in the window list.
  EXPECT_EQ(*mpUI->getWindowList().begin(), first);
  EXPECT_EQ(second->getWindowStatus() & UIWindow::eWindowStatusActive, 0u);
}

TEST_F(UIInputTest, DoubleClicksNeedOneButtonOnOneElementWithin250Milliseconds) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  click(120, 140);  // activates and focuses
  struct Case {
    unsigned int gap;
    unsigned int secondButton;
    const char* second;
  };
  // The limit is exclusive: 249 milliseconds after the first press still make a double click, 250
  // do not. A different button gives a plain press however short the gap is.
  const Case kCases[] = {
      {249, platform::eMouseButtonPrimary, "w.c double (8,10) 1"},
      {250, platform::eMouseButtonPrimary, "w.c down (8,10) 1"},
      {10, platform::eMouseButtonSecondary, "w.c down (8,10) 2"},
  };
  for (const Case& k : kCases) {
    advanceMs(1000);
    click(120, 140);
    advanceMs(k.gap);
    mLog.clear();
    press(120, 140, k.secondButton);
    frame();
    release(120, 140, k.secondButton);
    frame();
    // An empty log has to stop the test here, because the next line reads its first entry.
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events()[0], k.second) << k.gap;
  }
}

TEST_F(UIInputTest, ATripleClickIsDownDoubleDown) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  click(120, 140);
  advanceMs(1000);
  mLog.clear();
  for (int i = 0; i < 3; ++i) {
    click(120, 140);
    // The third press comes just 100 milliseconds after the second, well within the limit. It is a
    // plain press all the same, since a double click uses up the press before it.
    advanceMs(100);
  }
  Log presses;
  for (const std::string& line : events())
    if (line.find(" down") != std::string::npos || line.find(" double") != std::string::npos)
      presses.push_back(line);
  EXPECT_EQ(presses, (Log{"w.c down (8,10) 1", "w.c double (8,10) 1", "w.c down (8,10) 1"}));
}

TEST_F(UIInputTest, TheCaptureTakesMovesAndTheReleaseButNoOtherPressNorKeysAtItsEnd) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  click(120, 140);
  advanceMs(1000);
  press(120, 140);
  frame();
  mLog.clear();
  // The client holds the capture, so it gets the move in its own coordinates: 500 - 112 = 388 and
  // 600 - 130 = 470.
  drag(500, 600);  // far outside the element and the window
  frame();
  press(500, 600, platform::eMouseButtonSecondary);
  frame();
  // A goes down in the same frame as the release that ends the capture, and its keydown is not
  // delivered. Its keyup in the next frame is, which is why the log holds a keyup without a
  // keydown.
  holdKeys({kUsageA});
  release(500, 600);
  frame();
  holdKeys({});
  frame();
  EXPECT_EQ(events(), (Log{"w.c move (388,470)", "w.c up (388,470) 1", "w.c keyup 65 0"}));
}

TEST_F(UIInputTest, AModalWindowBlocksPressesElsewhereButNotItsKeys) {
  SpyElement* a = nullptr;
  SpyElement* m = nullptr;
  SpyWindow* plain = addWindowWithClient("A", &a, 100);
  SpyWindow* modal = new SpyWindow("M", &mLog, 1 | 8);
  // The modal window is placed clear of the plain one, so the presses below really fall outside
  // it.
  modal->setPosition(sPoint(600, 100));
  modal->setSize(sSize(200, 150));
  mpUI->addWindow(modal);
  frame();
  (void)m;
  EXPECT_EQ(mpUI->getActiveWindow(), modal);
  mLog.clear();
  advanceMs(1000);
  press(120, 140);  // the plain window
  frame();
  release(120, 140);
  holdKeys({kUsageA});
  frame();
  press(10, 700);  // the desktop
  frame();
  // The plain window's client still sees the mouse move; what the modal window holds back are the
  // presses and releases.
  EXPECT_EQ(events(), (Log{"A.c move (8,10)", "M keydown 65 0"}));
  EXPECT_EQ(mpUI->getActiveWindow(), modal);
  // Raising the plain window by code does not last: the modal one is fronted again.
  mpUI->setActiveWindow(plain);
  frame();
  EXPECT_EQ(mpUI->getActiveWindow(), modal);
}

TEST_F(UIInputTest, OptionF4ClosesTheActiveWindowAndOptionShiftF4DoesNot) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  // The modifiers go down a frame ahead of F4, so that F4 is the new key of its own frame.
  holdKeys({kUsageLeftAlt, kUsageLeftShift});
  frame();
  holdKeys({kUsageLeftAlt, kUsageLeftShift, kUsageF4});
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
  // F4 and Shift are let go before the log is cleared, so the next F4 is a new press and its
  // messages stand alone in the log.
  holdKeys({kUsageLeftAlt});
  frame();
  mLog.clear();
  holdKeys({kUsageLeftAlt, kUsageF4});
  frame();
  // The key reaches the window first, then the shortcut closes it at the end of the frame.
  EXPECT_EQ(events(), (Log{"w keydown 131 2", "w close", "w destroy", "w.c destroy", "w deactive",
                           "w deleted"}));
  // The window and its client are deleted by now, so their pointers must not be used any more.
  EXPECT_TRUE(mpUI->getWindowList().empty());
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
}

TEST_F(UIInputTest, TheCursorIsSetOnTheFirstFrameAndOnlyOnChange) {
  SpyElement* c = nullptr;
  addWindowWithClient("w", &c);
  EXPECT_EQ(cursorCalls(), (std::vector<unsigned int>{0}));
  c->setCursor(UIBase::eCursorResizeUpDown);
  moveTo(120, 140);
  frame();
  // A second frame, and a move within the same element, must not set the cursor again.
  frame();
  moveTo(121, 140);
  frame();
  // The mouse stays still here: a change of the element's cursor is noticed by the next frame
  // without a move.
  c->setCursor(UIBase::eCursorPointingHand);
  frame();
  c->setCursor(UIBase::eCursorArrow2);
  frame();  // 1 shows the arrow too, so it is a change of kind
  moveTo(10, 700);
  frame();
  EXPECT_EQ(cursorCalls(), (std::vector<unsigned int>{0, 21, 10, 0, 0}));
}

TEST_F(UIInputTest, APressOnTheDesktopDeactivatesAndDefocuses) {
  SpyElement* c = nullptr;
  SpyWindow* window = addWindowWithClient("w", &c);
  click(120, 140);
  mLog.clear();
  advanceMs(1000);
  // This point lies outside the window, on the bare desktop.
  press(10, 700);
  frame();
  // The focused element is told before its window is deactivated.
  EXPECT_EQ(events(), (Log{"w.c defocus", "w deactive"}));
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  (void)window;
}

TEST_F(UIInputTest, AResizeOfTheProgramWindowDropsFocusCaptureAndActivation) {
  SpyElement* c = nullptr;
  SpyWindow* window = addWindowWithClient("w", &c);
  press(120, 140);
  frame();
  ASSERT_EQ(mpUI->getCapture(), c);
  mLog.clear();
  resizeProgramWindow(800, 600);
  // The capture ends with a release sent by the system itself, at the last mouse position and with
  // the mask 255 instead of the bit of one button. It comes before the loss of focus and
  // activation, so the element can finish its drag first.
  EXPECT_EQ(events(), (Log{"w.c up (8,10) 255", "w.c defocus", "w deactive"}));
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
  // The loss of activation does not last: after the button is let go, the next frame makes the
  // window active again.
  release(120, 140);
  frame();
  EXPECT_EQ(mpUI->getActiveWindow(), window);
}

// A shrink of the program's window moves back the windows that no press could reach any more,
// so that their title bars are inside (whole, where they fit); the others stay.
TEST_F(UIInputTest, AShrinkMovesBackOnlyTheWindowsLeftOutside) {
  struct Case {
    const char* name;
    unsigned int attribute;
    sPoint at;
    sSize size;
    sPoint after;
  };
  // The screen shrinks to 640 by 480. "below" is moved so that it fits whole: 640 - 300 = 340 and
  // 480 - 200 = 280. "right of it" changes in x alone, to 640 - 100 = 540. A window too large to
  // fit goes to (0, 16). "title partly in" still shows 40 pixels of its title and stays, whereas
  // "frame only in" shows 2 pixels and is moved.
  const Case kCases[] = {
      {"below", 7, sPoint(516, 590), sSize(300, 200), sPoint(340, 280)},
      {"inside", 7, sPoint(100, 100), sSize(200, 150), sPoint(100, 100)},
      {"title partly in", 7, sPoint(600, 300), sSize(200, 150), sPoint(600, 300)},
      {"right of it", 7, sPoint(700, 40), sSize(100, 100), sPoint(540, 40)},
      {"larger than it", 7, sPoint(700, 500), sSize(800, 600), sPoint(0, 16)},
      {"no title bar", 0, sPoint(650, 100), sSize(100, 100), sPoint(540, 100)},
      {"frame only in", 7, sPoint(638, 100), sSize(100, 100), sPoint(540, 100)},
  };
  std::vector<SpyWindow*> windows;
  for (const Case& c : kCases) {
    SpyWindow* window = new SpyWindow(c.name, &mLog, c.attribute);
    window->setPosition(c.at);
    window->setSize(c.size);
    mpUI->addWindow(window);
    // The windows are kept in the order of kCases, since the checks below pair them by index.
    windows.push_back(window);
  }
  frame();
  resizeProgramWindow(640, 480);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_EQ(windows[i]->getPosition().x, kCases[i].after.x) << kCases[i].name;
    EXPECT_EQ(windows[i]->getPosition().y, kCases[i].after.y) << kCases[i].name;
  }
  // The moved window's title bar takes a drag again, once the one covering it is closed.
  mpUI->removeWindow(windows[4]);
  frame();
  SpyWindow* below = windows[0];
  // The point is (400, 288), within the title bar and clear of the other windows that remain.
  const sPoint title(below->getPosition().x + 60, below->getPosition().y + 8);
  moveTo(title.x, title.y);
  frame();
  press(title.x, title.y);
  frame();
  // The window follows the mouse by the same distance: 340 - 50 = 290 and 280 - 100 = 180.
  drag(title.x - 50, title.y - 100);
  frame();
  release(title.x - 50, title.y - 100);
  frame();
  EXPECT_EQ(below->getPosition().x, 290);
  EXPECT_EQ(below->getPosition().y, 180);
  // Growing the window moves nothing.
  resizeProgramWindow(1024, 768);
  EXPECT_EQ(below->getPosition().x, 290);
  EXPECT_EQ(windows[1]->getPosition().x, 100);
  // The window does not return to its x of 700 from before the shrink.
  EXPECT_EQ(windows[3]->getPosition().x, 540);
}

}  // namespace
