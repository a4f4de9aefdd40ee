// Handles over the game views through whole UI frames: mouse events injected as the window
// sends them reach a handle in the coordinates of the game view that holds the pointer, only
// in the game views 1 to 4 of the handle's mask, and the handles registered from job threads
// join and leave the UI system at the start of its next update.
#include <gtest/gtest.h>

#include <string>

#include "editors/uigameviewcontrol.h"
#include "engine/viewsystem.h"
#include "object/property.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uidesktop.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

using testing_ui::UIInputFixture;

sVector fixedPoint(int x, int y) { return sVector(sFixed(x, 16), sFixed(y, 16)); }

std::string text(sVector const& v) {
  return std::to_string(static_cast<float>(v.x)) + "," + std::to_string(static_cast<float>(v.y));
}

class GameViewInput : public UIInputFixture {
 protected:
  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpViews = ViewSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    // The UI system deletes the handles it holds; the properties they edit live here.
    testing::internal::CaptureStderr();
    mpUI->removeAllGameViewControl();
    mpViews->destroy();
    testing::internal::GetCapturedStderr();
    UIInputFixture::TearDown();
  }

  // A position handle over mValue at the point of the view coordinates, in the views of mask.
  UIPositionControl* addHandle(sPoint const& at, unsigned int mask, sVector* value = nullptr) {
    UIPositionControl* control = new UIPositionControl(
        new ReferenceProperty<sVector>("Position", value ? value : &mValue, 0));
    control->setPosition(at);
    control->setView(mask);
    mpUI->addGameViewControl(control);
    return control;
  }
  // Only the given game views enabled, each over the whole window with view 1's projection.
  void enableGameViews(unsigned int mask) {
    for (unsigned int view = 1; view <= 4; ++view) {
      mpViews->setEnable(view, (mask & (1u << view)) != 0);
      mpViews->setViewport(view, sRect(0, 0, 1024, 768));
      mpViews->setProjection(view, sRect(-512, -384, 512, 384));
    }
  }
  // What a press at the window point grabbed.
  UIBase* pressed(int x, int y) {
    press(x, y);
    frame();
    UIBase* capture = mpUI->getCapture();
    release(x, y);
    frame();
    return capture;
  }

  ViewSystem* mpViews = nullptr;
  sVector mValue = fixedPoint(0, 0);
};

TEST_F(GameViewInput, ADragMovesTheHandleInTheViewsCoordinates) {
  // View 2 shows twice the window's pixels: a drag by (5, -3) on the screen is (10, -6) there.
  enableGameViews(1u << 2);
  mpViews->setViewport(2, sRect(0, 0, 512, 384));
  mpViews->setProjection(2, sRect(0, 0, 1024, 768));
  mValue = fixedPoint(3, 4);
  UIPositionControl* handle = addHandle(sPoint(200, 100), 1u << 2);
  press(100, 50);
  frame();
  ASSERT_EQ(mpUI->getCapture(), handle);
  EXPECT_EQ(mpUI->getCaptureView(), 2u);
  EXPECT_EQ(handle->getDragMode(), UIPositionControl::eDragModeFree);
  EXPECT_TRUE(handle->isEditing());
  drag(140, 80);
  frame();
  drag(105, 47);
  frame();
  EXPECT_EQ(text(mValue), text(fixedPoint(13, -2)));
  release(105, 47);
  frame();
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  EXPECT_FALSE(handle->isEditing());
  EXPECT_EQ(text(mValue), text(fixedPoint(13, -2)));
}

TEST_F(GameViewInput, HandlesAreHitOnlyInTheGameViewsOfTheirMask) {
  struct sCase {
    const char* what;
    unsigned int enabled;  // game views enabled
    unsigned int mask;
    sPoint at;  // the handle, in view coordinates
    bool hit;   // by a press at the window's centre
  };
  const sCase cases[] = {
      {"its view", 1u << 1, 1u << 1, {0, 0}, true},
      {"another view's mask", 1u << 1, 1u << 2, {0, 0}, false},
      {"the other enabled view", (1u << 1) | (1u << 3), 1u << 3, {0, 0}, true},
      {"its view disabled", 1u << 2, (1u << 1) | (1u << 3), {0, 0}, false},
      // At the window's centre in the UI's view coordinates: view 5 never hands out handles.
      {"the UI's view", 0, 255, {512, 384}, false},
      {"the UI's view beside game views", 1u << 1, 1u << 5, {512, 384}, false},
      {"every view", 0x1E, 255, {0, 0}, true},
      {"not at the pointer", 1u << 1, 1u << 1, {100, 100}, false},
  };
  for (const sCase& c : cases) {
    enableGameViews(c.enabled);
    UIPositionControl* handle = addHandle(c.at, c.mask);
    UIBase* grabbed = pressed(512, 384);
    EXPECT_EQ(grabbed == handle, c.hit) << c.what;
    if (!c.hit) {
      EXPECT_EQ(grabbed, mpUI->getDesktop()) << c.what;
    }
    mpUI->removeGameViewControl(handle);
  }
}

TEST_F(GameViewInput, AViewportThatDoesNotHoldThePointerIsNotAsked) {
  enableGameViews(1u << 1);
  // View 1 shows only the top-left quarter, yet its projection would put the handle at the
  // pointer.
  mpViews->setViewport(1, sRect(0, 0, 511, 383));
  mpViews->setProjection(1, sRect(-512, -384, 0, 0));
  addHandle(sPoint(0, 0), 1u << 1);
  EXPECT_EQ(pressed(512, 384), mpUI->getDesktop());
  // Its edges belong to it.
  EXPECT_NE(pressed(511, 383), mpUI->getDesktop());
}

TEST_F(GameViewInput, TheFirstRegisteredWinsInAViewAndALaterViewWinsOverAnEarlier) {
  enableGameViews((1u << 1) | (1u << 2));
  UIPositionControl* first = addHandle(sPoint(0, 0), 1u << 1);
  UIPositionControl* second = addHandle(sPoint(0, 0), 1u << 1);
  EXPECT_EQ(pressed(512, 384), first);
  UIPositionControl* inView2 = addHandle(sPoint(0, 0), 1u << 2);
  EXPECT_EQ(pressed(512, 384), inView2);
  mpUI->removeGameViewControl(first);
  mpUI->removeGameViewControl(inView2);
  EXPECT_EQ(pressed(512, 384), second);
}

TEST_F(GameViewInput, AWindowOverTheHandleTakesThePress) {
  enableGameViews(1u << 1);
  UIPositionControl* handle = addHandle(sPoint(0, 0), 1u << 1);
  UIWindow* window = new testing_ui::SpyWindow("window", nullptr);
  window->setPosition(sPoint(480, 360));
  window->setSize(sSize(100, 100));
  mpUI->addWindow(window);
  frame();
  UIBase* grabbed = pressed(512, 384);
  EXPECT_NE(grabbed, handle);
  EXPECT_NE(grabbed, mpUI->getDesktop());
  EXPECT_EQ(handle->getDragMode(), 0u);
}

TEST_F(GameViewInput, AHandleRemovedDuringItsDragLeavesNoCapture) {
  enableGameViews(1u << 1);
  UIPositionControl* handle = addHandle(sPoint(0, 0), 1u << 1);
  press(512, 384);
  frame();
  ASSERT_EQ(mpUI->getCapture(), handle);
  mpUI->removeGameViewControl(handle);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  drag(530, 390);
  frame();
  release(530, 390);
  frame();
  EXPECT_EQ(text(mValue), text(fixedPoint(0, 0)));
  EXPECT_TRUE(mpUI->getGameViewControlList().empty());
}

TEST_F(GameViewInput, QueuedHandlesJoinAndLeaveAtTheStartOfTheNextUpdate) {
  enableGameViews(1u << 1);
  sVector other = fixedPoint(0, 0);
  UIPositionControl* a =
      new UIPositionControl(new ReferenceProperty<sVector>("Position", &mValue, 0));
  UIPositionControl* b =
      new UIPositionControl(new ReferenceProperty<sVector>("Position", &other, 0));
  a->setView(1u << 1);
  b->setView(1u << 1);
  mpUI->queueAddGameViewControl(a);
  mpUI->queueAddGameViewControl(b);
  EXPECT_TRUE(mpUI->getGameViewControlList().empty());
  // Joined before this frame's input: the press grabs the first queued.
  EXPECT_EQ(pressed(512, 384), a);
  ASSERT_EQ(mpUI->getGameViewControlList().size(), 2u);
  EXPECT_EQ(*mpUI->getGameViewControlList().begin(), a);
  mpUI->queueRemoveGameViewControl(a);
  mpUI->queueRemoveGameViewControl(a);
  ASSERT_EQ(mpUI->getGameViewControlList().size(), 2u);
  EXPECT_EQ(pressed(512, 384), b);
  ASSERT_EQ(mpUI->getGameViewControlList().size(), 1u);
  EXPECT_EQ(*mpUI->getGameViewControlList().begin(), b);
  // Added and removed in one round: deleted, never listed.
  sVector third = fixedPoint(0, 0);
  UIPositionControl* c =
      new UIPositionControl(new ReferenceProperty<sVector>("Position", &third, 0));
  mpUI->queueAddGameViewControl(c);
  mpUI->queueRemoveGameViewControl(c);
  mpUI->executeGameViewControlQueue();
  EXPECT_EQ(mpUI->getGameViewControlList().size(), 1u);
  // A queued one removed at once is deleted and leaves the queue.
  UIPositionControl* d =
      new UIPositionControl(new ReferenceProperty<sVector>("Position", &third, 0));
  mpUI->queueAddGameViewControl(d);
  mpUI->removeGameViewControl(d);
  mpUI->executeGameViewControlQueue();
  EXPECT_EQ(mpUI->getGameViewControlList().size(), 1u);
  // Null is ignored everywhere.
  mpUI->addGameViewControl(nullptr);
  mpUI->queueAddGameViewControl(nullptr);
  mpUI->queueRemoveGameViewControl(nullptr);
  mpUI->removeGameViewControl(nullptr);
  mpUI->executeGameViewControlQueue();
  EXPECT_EQ(mpUI->getGameViewControlList().size(), 1u);
}

TEST_F(GameViewInput, TheUISystemDeletesTheHandlesItHoldsAndQueues) {
  // Run under AddressSanitizer: none leaks, none is deleted twice.
  addHandle(sPoint(0, 0), 1u << 1);
  sVector other = fixedPoint(0, 0);
  UIPositionControl* queued =
      new UIPositionControl(new ReferenceProperty<sVector>("Position", &other, 0));
  mpUI->queueAddGameViewControl(queued);
  mpUI->queueRemoveGameViewControl(queued);
  testing::internal::CaptureStderr();
  mpUI->destroy();
  testing::internal::GetCapturedStderr();
  mpUI = UISystem::create();
}

}  // namespace
