/*
 * Drives windows through construction, layout, mouse dragging and the queues of the UI system, and
 * checks the results as rectangle text, positions and an event log. Spy windows and elements write
 * their events into one shared log, so a test can assert the exact order of calls. A window given
 * to the UI system is only queued at first; a frame moves it into the list, settles which window
 * is active and carries out removals. Tests of a lone window build it on the stack and never add
 * it, because the UI system deletes the windows it holds.
 */
#include "ui/uiwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/uiinputtesting.h"
#include "ui/uisystem.h"

namespace {

using namespace testing_ui;

class UIWindowTest : public UIInputFixture {
 protected:
  // The attribute bits, as the cases below show them: 1 gives a title bar, 2 allows moving, 4
  // allows sizing and 8 makes the window modal. The default 7 is thus an ordinary movable and
  // sizable window. The UI system does not know the new window until the test passes it to
  // addWindow.
  SpyWindow* makeWindow(const char* name, unsigned int attribute = 7, UIWindow* owner = nullptr,
                        sPoint position = sPoint(100, 100), sSize size = sSize(200, 150)) {
    SpyWindow* window = new SpyWindow(name, &mLog, attribute, owner);
    window->setPosition(position);
    window->setSize(size);
    return window;
  }
  // With a title bar the client region starts at (2, 20), so in a window at (100, 100) this client
  // covers (112, 130) to (162, 180) on the screen.
  SpyElement* addClient(UIWindow* window, const char* name) {
    SpyElement* client = new SpyElement(name, &mLog);
    client->setPosition(sPoint(10, 10));
    client->setSize(sSize(50, 50));
    window->addClient(client);
    return client;
  }
  // Timer lines are dropped so that the rest of the log can be compared as a whole, however many
  // frames ran.
  Log events() const {
    Log out;
    for (const std::string& line : mLog)
      if (line.find(" timer ") == std::string::npos) out.push_back(line);
    return out;
  }
  // The list runs from front to back, so the first entry is the topmost window.
  std::vector<UIWindow*> windows() const {
    std::vector<UIWindow*> out;
    for (LinkIterator<UIWindow> it = mpUI->getWindowList().begin();
         it != mpUI->getWindowList().end(); ++it)
      out.push_back(*it);
    return out;
  }

  // The spies report through a pointer to this log, so it has to outlive each window that can
  // still write to it.
  Log mLog;
};

// ---------------------------------------------------------------------------------------------
// The window by itself

TEST_F(UIWindowTest, TheTypeIsAnAbstractObjectBaseWithTheCloseShortcut) {
  const TypeInfo* type = UIWindow::getStaticTypeInfo();
  EXPECT_STREQ(type->getName(), "UIWindow");
  EXPECT_STREQ(type->getBase()->getName(), "ObjectBase");
  EXPECT_EQ(type->getAttribute(), 1u);
  EXPECT_EQ(type->newInstance(), nullptr);
  UIWindow window(nullptr);
  EXPECT_EQ(window.findShortcut(131, 2), &UIWindow::mShortcutTable[0]);
  // The combination has to match exactly: 3 includes the bit of 2 and still finds nothing.
  EXPECT_EQ(window.findShortcut(131, 3), nullptr);
  EXPECT_EQ(window.findShortcut(131, 0), nullptr);
  EXPECT_EQ(window.findShortcut(130, 2), nullptr);
}

TEST_F(UIWindowTest, ConstructionPlacesAndBuildsTheButtons) {
  UIWindow window(UIWindow::eStyleConvex, 7, true, true, true, 1, nullptr);
  // The minimum size takes effect at the first setSize.
  EXPECT_EQ(rectText(window.getRelRegion()), "16,16,16,16");
  EXPECT_EQ(window.getMinimumSize().width, 64u);
  EXPECT_EQ(window.getMinimumSize().height, 64u);
  EXPECT_EQ(window.getBorderStyle(), UIBase::eBorderStyleConvex);
  ASSERT_NE(window.getNormalizeButton(), nullptr);
  EXPECT_FALSE(window.getNormalizeButton()->isVisible());
  // Children after the client holder: close, minimize, maximize, normalize.
  std::vector<int> types;
  for (LinkIterator<UIBase> it = window.getChildrenBegin(); it != window.getChildrenEnd(); ++it)
    if (UISystemButton* button = dynamic_cast<UISystemButton*>(*it))
      types.push_back(button->getButtonType());
  EXPECT_EQ(types, (std::vector<int>{3, 1, 0, 2}));
  EXPECT_EQ(rectText(window.getCloseButton()->getRelRegion()), "0,0,14,14");

  UIWindow bare(nullptr);
  EXPECT_EQ(bare.getWindowAttribute(), 0u);
  EXPECT_EQ(bare.getCloseButton(), nullptr);
  // The one child is the client holder, as no button was asked for.
  EXPECT_EQ(bare.getChildCount(), 1u);
  EXPECT_EQ(bare.getBorderStyle(), UIBase::eBorderStyleConvex);
}

TEST_F(UIWindowTest, TheLayoutFollowsTheAttributeAndSize) {
  struct Case {
    unsigned int attribute;
    bool close, minimize, maximize;
    const char* client;
    const char* titleText;
  };
  // In a window of 200 by 150, bit 1 moves the client's top from 2 to 20 to make room for the
  // title bar, and bit 4 moves its bottom from 148 to 136 to make room for the grip.
  const Case kCases[] = {
      {7, true, true, true, "2,20,198,136", "4,4,168,16"},
      {1, true, false, false, "2,20,198,148", "4,4,182,16"},
      {4, false, true, false, "2,2,198,136", "4,4,154,16"},
      {0, false, false, false, "2,2,198,148", "4,4,196,16"},
  };
  for (const Case& c : kCases) {
    UIWindow window(UIWindow::eStyleConvex, c.attribute, c.close, c.minimize, c.maximize, 0,
                    nullptr);
    window.setSize(sSize(200, 150));
    window.resetLayout();
    EXPECT_EQ(rectText(window.getClientRegion()), c.client) << c.attribute;
    EXPECT_EQ(rectText(window.getTitleTextRegion()), c.titleText) << c.attribute;
    if (c.close) {
      EXPECT_EQ(window.getCloseButton()->getPosition().x, 184);
      EXPECT_EQ(window.getCloseButton()->getPosition().y, 3);
    }
    // Each button has a fixed slot counted from the right edge. Minimize sits at 200 - 44 = 156
    // with or without the other two.
    if (c.minimize) {
      EXPECT_EQ(window.getMinimizeButton()->getPosition().x, 156);
    }
    if (c.maximize) {
      EXPECT_EQ(window.getMaximizeButton()->getPosition().x, 170);
    }
  }
  UIWindow window(UIWindow::eStyleConvex, 7, true, true, true, 0, nullptr);
  window.setSize(sSize(200, 150));
  EXPECT_EQ(rectText(window.getTitleRegion()), "2,2,198,18");
  EXPECT_EQ(rectText(window.getGripRegion()), "184,134,200,150");
}

TEST_F(UIWindowTest, NoWindowTopLiesAbove16) {
  UIWindow window(nullptr);
  window.setPosition(sPoint(5, 3));
  EXPECT_EQ(window.getPosition().x, 5);
  EXPECT_EQ(window.getPosition().y, 16);
  window.setPosition(sPoint(5, 17));
  EXPECT_EQ(window.getPosition().y, 17);
}

// ---------------------------------------------------------------------------------------------
// Moving and sizing by mouse

TEST_F(UIWindowTest, DraggingTheTitleMovesTheWindowWithItsTopKeptAt16) {
  SpyWindow* window = makeWindow("w");
  mpUI->addWindow(window);
  frame();
  press(150, 105);  // title bar at window (50, 5)
  frame();
  // The cursor is 30 right of and 20 below the press, so (100, 100) becomes (130, 120).
  drag(180, 125);
  frame();
  EXPECT_EQ(window->getPosition().x, 130);
  EXPECT_EQ(window->getPosition().y, 120);
  // The cursor is now 100 above the press, which would put the top at 100 - 100 = 0, so the limit
  // of 16 takes over.
  drag(180, 5);
  frame();
  EXPECT_EQ(window->getPosition().y, 16);
  release(180, 5);
  frame();
  EXPECT_EQ(window->getWindowStatus() &
                (UIWindow::eWindowStatusMoving | UIWindow::eWindowStatusSizing),
            0u);
}

TEST_F(UIWindowTest, AWindowMovableWithoutATitleBarDoesNotMove) {
  // Attribute 2 allows moving but gives no title bar, and a press where the bar would be must not
  // start a move.
  SpyWindow* window = makeWindow("w", 2);
  mpUI->addWindow(window);
  frame();
  press(150, 105);
  frame();
  drag(180, 125);
  frame();
  EXPECT_EQ(window->getPosition().x, 100);
  EXPECT_EQ(window->getPosition().y, 100);
}

TEST_F(UIWindowTest, SizingStopsAt64AndAtTheViewsEdge) {
  SpyWindow* window = makeWindow("w");
  mpUI->addWindow(window);
  frame();
  press(295, 245);  // grip at window (195, 145)
  frame();
  // The cursor is 295 left of and 245 above the press, so both sides would turn negative (200 -
  // 295 and 150 - 245) and the minimum applies.
  drag(0, 0);
  frame();
  EXPECT_EQ(window->getSize().width, 64u);
  EXPECT_EQ(window->getSize().height, 64u);
  // The amount counts from the press and from the size at that moment, so the 64 reached in
  // between plays no part.
  drag(5000, 5000);
  frame();
  // As if the cursor were on the last pixel column and row: 1023 - 295, 767 - 245 more.
  EXPECT_EQ(window->getSize().width, 200u + 728u);
  EXPECT_EQ(window->getSize().height, 150u + 522u);
  // The layout follows the new size of 928 by 672: 928 - 2 = 926 on the right and 672 - 14 = 658
  // at the bottom.
  EXPECT_EQ(rectText(window->getClientRegion()), "2,20,926,658");
  EXPECT_EQ(window->getCloseButton()->getPosition().x, 928 - 16);
  release(5000, 5000);
  frame();
}

TEST_F(UIWindowTest, TheCloseButtonClosesTheWindow) {
  SpyWindow* window = makeWindow("w");
  mpUI->addWindow(window);
  frame();
  mLog.clear();
  // The middle of the 14 by 14 close button, which lies at (184, 3) in the window.
  click(100 + 184 + 7, 100 + 3 + 7);
  EXPECT_EQ(events(), (Log{"w close", "w destroy", "w deactive", "w deleted"}));
  EXPECT_TRUE(mpUI->getWindowList().empty());
}

// ---------------------------------------------------------------------------------------------
// The window queues

TEST_F(UIWindowTest, TwoWindowsQueuedInOneFrameLeaveTheSecondInFrontAndActive) {
  SpyWindow* first = makeWindow("A");
  SpyWindow* second = makeWindow("B");
  mpUI->addWindow(first);
  mpUI->addWindow(second);
  // A null window is ignored and must not disturb the two queued before it.
  mpUI->addWindow(nullptr);
  EXPECT_TRUE(mpUI->getWindowList().empty());
  frame();
  EXPECT_EQ(windows(), (std::vector<UIWindow*>{second, first}));
  EXPECT_EQ(mpUI->getActiveWindow(), second);
  // Both windows are created before one is activated, so A never gets an active event that would
  // be taken back at once.
  EXPECT_EQ(events(), (Log{"A create", "B create", "B active"}));
  EXPECT_NE(second->getWindowStatus() & UIWindow::eWindowStatusActive, 0u);
}

TEST_F(UIWindowTest, AModalWindowIsFrontedEveryFrameAndGivesActivationToItsOwner) {
  SpyWindow* tool = makeWindow("T");
  mpUI->addWindow(tool);
  frame();
  // Title bar plus modal, owned by the tool window.
  SpyWindow* dialog = makeWindow("D", 1 | 8, tool);
  mpUI->addWindow(dialog);
  frame();
  SpyWindow* later = makeWindow("L");
  mpUI->addWindow(later);
  frame();
  // The later window was added last, yet the dialog stays in front of it because it is modal.
  EXPECT_EQ(windows(), (std::vector<UIWindow*>{dialog, later, tool}));
  EXPECT_EQ(mpUI->getActiveWindow(), dialog);
  EXPECT_EQ(mpUI->getModalList().size(), 1u);
  mLog.clear();
  mpUI->removeWindow(dialog);
  // The second removal of the same window must have no effect; the log below shows each event
  // once.
  mpUI->removeWindow(dialog);
  frame();
  EXPECT_EQ(events(), (Log{"D destroy", "D deactive", "T active", "D deleted"}));
  EXPECT_EQ(mpUI->getActiveWindow(), tool);
  EXPECT_TRUE(mpUI->getModalList().empty());
  // The owner is brought to the front along with its activation, ahead of the later window.
  EXPECT_EQ(windows(), (std::vector<UIWindow*>{tool, later}));
}

TEST_F(UIWindowTest, RemovingTheActiveWindowWithoutOwnerLeavesNoneUntilTheNextFrame) {
  SpyWindow* back = makeWindow("A");
  SpyWindow* front = makeWindow("B");
  mpUI->addWindow(back);
  mpUI->addWindow(front);
  frame();
  mpUI->removeWindow(front);
  // The phases are stepped by hand to see the state between them: postprocess carries out the
  // removal, and the next preprocess picks the window now in front.
  mpUI->postprocess();
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
  mpUI->preprocess();
  EXPECT_EQ(mpUI->getActiveWindow(), back);
}

TEST_F(UIWindowTest, RemovingAWindowDropsTheFocusWithAMessageAndTheCaptureSilently) {
  SpyWindow* window = makeWindow("w");
  SpyElement* client = addClient(window, "c");
  mpUI->addWindow(window);
  frame();
  press(120, 140);
  frame();
  ASSERT_EQ(mpUI->getFocus(), client);
  ASSERT_EQ(mpUI->getCapture(), client);
  mLog.clear();
  mpUI->removeWindow(window);
  mpUI->postprocess();
  // The client loses the focus with an event while the window is still there. Losing the capture
  // leaves no line in the log.
  EXPECT_EQ(events(), (Log{"w destroy", "c destroy", "c defocus", "w deactive", "w deleted"}));
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  // The element that held the capture is gone by now, and the release must still pass through a
  // frame.
  release(120, 140);
  frame();
}

TEST_F(UIWindowTest, AWindowAddedAndRemovedInOneFrameIsDeletedWithoutBeingAdded) {
  SpyWindow* window = makeWindow("w");
  mpUI->addWindow(window);
  mpUI->removeWindow(window);
  frame();
  // Without a create event there is no active or deactive either, but destroy is still sent before
  // the deletion.
  EXPECT_EQ(events(), (Log{"w destroy", "w deleted"}));
  EXPECT_TRUE(mpUI->getWindowList().empty());
  frame();
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
}

TEST_F(UIWindowTest, AWindowAndItsDialogRemovedTogetherNeverActivateTheDeletedOwner) {
  SpyWindow* tool = makeWindow("T");
  mpUI->addWindow(tool);
  frame();
  SpyWindow* dialog = makeWindow("D", 1 | 8, tool);
  mpUI->addWindow(dialog);
  frame();
  mLog.clear();
  mpUI->removeWindow(tool);
  mpUI->removeWindow(dialog);
  frame();
  // The owner goes first, so when the dialog's turn comes there must be no "T active" line. T has
  // no deactive because the dialog was the active window.
  EXPECT_EQ(events(), (Log{"T destroy", "T deleted", "D destroy", "D deactive", "D deleted"}));
  EXPECT_EQ(mpUI->getActiveWindow(), nullptr);
  EXPECT_TRUE(mpUI->getWindowList().empty());
}

TEST_F(UIWindowTest, ActivatingAWindowStillQueuedListsItOnce) {
  SpyWindow* window = makeWindow("w");
  mpUI->addWindow(window);
  // Activation must not insert the window ahead of its queue entry, or the frame would list it
  // twice.
  mpUI->setActiveWindow(window);
  EXPECT_TRUE(mpUI->getWindowList().empty());
  frame();
  EXPECT_EQ(windows(), (std::vector<UIWindow*>{window}));
  EXPECT_EQ(mpUI->getActiveWindow(), window);
}

TEST_F(UIWindowTest, WindowsStillQueuedAreDeletedWithTheUISystem) {
  SpyWindow* shown = makeWindow("S");
  mpUI->addWindow(shown);
  frame();
  mpUI->addWindow(makeWindow("Q"));
  mLog.clear();
  testing::internal::CaptureStderr();
  mpUI->destroy();
  testing::internal::GetCapturedStderr();
  // The queued window was never shown and is simply deleted, while the shown one goes through the
  // full sequence.
  EXPECT_EQ(events(), (Log{"Q deleted", "S destroy", "S deactive", "S deleted"}));
}

}  // namespace
