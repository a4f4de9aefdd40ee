/*
 * Checks the two static registries through which lower layers call upwards: the listeners for the
 * window size and the drawers of the view slots. Both hold a function with an untyped target, and
 * the target pointer is also the identity by which an entry is found again. The entries outlive a
 * test, so each test must take out what it put in, above all when the target is a local variable.
 */
#include "engine/upcalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/application.h"
#include "engine/memorymanager.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "platform/eventloop.h"

namespace {

std::string gCalls;

// Writes the target's letter before the size, so the collected string shows who was called and in
// which order.
void first(void* target, sSize const& size) {
  gCalls += *static_cast<const char*>(target);
  gCalls += std::to_string(size.width) + "x" + std::to_string(size.height) + " ";
}

const char kA = 'a';
const char kB = 'b';
const char kC = 'c';

TEST(WindowSizeListeners, CallInJoinOrderAndKeepItWhenOneLeaves) {
  gCalls.clear();
  WindowSizeListeners::join(first, const_cast<char*>(&kA));
  WindowSizeListeners::join(first, const_cast<char*>(&kB));
  WindowSizeListeners::join(first, const_cast<char*>(&kC));
  // A second join of the same target changes nothing.
  WindowSizeListeners::join(first, const_cast<char*>(&kA));
  WindowSizeListeners::notify(sSize(800u, 600u));
  EXPECT_EQ(gCalls, "a800x600 b800x600 c800x600 ");
  gCalls.clear();
  WindowSizeListeners::leave(const_cast<char*>(&kB));
  // Leaving twice is allowed: a target that is no longer in the list is ignored.
  WindowSizeListeners::leave(const_cast<char*>(&kB));
  WindowSizeListeners::notify(sSize(640u, 480u));
  EXPECT_EQ(gCalls, "a640x480 c640x480 ");
  WindowSizeListeners::leave(const_cast<char*>(&kA));
  WindowSizeListeners::leave(const_cast<char*>(&kC));
  gCalls.clear();
  WindowSizeListeners::notify(sSize(1u, 1u));
  EXPECT_EQ(gCalls, "");
}

TEST(WindowSizeListeners, OneTooManyIsFatal) {
  // One target more than the list can hold. Each has its own address, since joining the same
  // target again would not fill a place.
  static char targets[WindowSizeListeners::kListenerNum + 1];
  EXPECT_DEATH(
      {
        for (char& target : targets) WindowSizeListeners::join(first, &target);
      },
      "Too many window size listeners\\.");
}

// The hooks are empty because the test hands events to eventHandler itself.
class TestApplication : public Application {
 public:
  explicit TestApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

// A listener that joins after the view system, as the UI system does, sees the window views
// already at the new size.
void afterViews(void*, sSize const& size) {
  gCalls.clear();
  // Without a view system only the size is written, which the second half of the test relies on.
  if (ViewSystem* views = ViewSystem::getInstance()) {
    const sRect viewport = views->getViewport(5);
    gCalls = std::to_string(viewport.right) + "," + std::to_string(viewport.bottom);
  }
  gCalls += " for " + std::to_string(size.width) + "x" + std::to_string(size.height);
}

TEST(WindowSizeListeners, TheShellsResizeReachesTheViewsBeforeLaterListeners) {
  // SDL reads this variable when it starts its video part, so it must be set before the
  // application is made.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const Application::sInitializer initializer = {"Quorvel", 1024, 768, 60, 20, 240};
  TestApplication application(&initializer);
  AutoString::setAllocator(MemoryManager::getInstance()->createAllocator(2097152, "String"));
  ViewSystem* views = ViewSystem::create();
  int later = 0;
  WindowSizeListeners::join(afterViews, &later);
  gCalls.clear();
  platform::sWindowEvent event = {};
  event.kind = platform::eWindowBoundsChanged;
  event.width = 800;
  event.height = 600;
  Application::eventHandler(event, &application);
  EXPECT_EQ(gCalls, "800,600 for 800x600");
  // The destroyed view system has left: a later resize reaches only what remains.
  views->destroy();
  gCalls.clear();
  event.width = 640;
  // Only the width was changed, so the height is still 600.
  Application::eventHandler(event, &application);
  EXPECT_EQ(gCalls, " for 640x600");
  WindowSizeListeners::leave(&later);
}

int gDrawn = 0;
void countDraw(void* target, DrawContext*) { gDrawn += *static_cast<int*>(target); }

// An empty slot draws nothing, so the units and overlay slots add 1 + 10 = 11 and the controls
// slot adds none. Clearing works only with the target that fills the slot: &ten cannot empty the
// units slot, which still adds 1 afterwards.
TEST(ViewDrawers, ASlotDrawsWhatFillsItUntilItsOwnerClearsIt) {
  int one = 1;
  int ten = 10;
  gDrawn = 0;
  ViewDrawers::draw(ViewDrawers::eSlotUnits, nullptr);
  EXPECT_EQ(gDrawn, 0);
  ViewDrawers::set(ViewDrawers::eSlotUnits, countDraw, &one);
  ViewDrawers::set(ViewDrawers::eSlotOverlay, countDraw, &ten);
  ViewDrawers::draw(ViewDrawers::eSlotUnits, nullptr);
  ViewDrawers::draw(ViewDrawers::eSlotGameViewControls, nullptr);
  ViewDrawers::draw(ViewDrawers::eSlotOverlay, nullptr);
  EXPECT_EQ(gDrawn, 11);
  // Another owner's clear leaves the slot as it is.
  ViewDrawers::clear(ViewDrawers::eSlotUnits, &ten);
  ViewDrawers::clear(ViewDrawers::eSlotOverlay, &ten);
  gDrawn = 0;
  ViewDrawers::draw(ViewDrawers::eSlotUnits, nullptr);
  ViewDrawers::draw(ViewDrawers::eSlotOverlay, nullptr);
  EXPECT_EQ(gDrawn, 1);
  ViewDrawers::clear(ViewDrawers::eSlotUnits, &one);
}

}  // namespace
