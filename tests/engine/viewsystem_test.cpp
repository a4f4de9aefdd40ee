/*
 * Checks the start state of the views, the order of the update, the hooks to the UI layer, the
 * published properties and the grid line counts. A test that needs an instance builds a ViewWorld
 * first and then creates the ViewSystem, which it destroys again while the application still
 * exists. The UI hooks are replaced by recorders that write to a global string, so the test that
 * registers them also takes them back. The grid test calls static functions only and needs no
 * instance.
 */
#include "engine/viewsystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engine/application.h"
#include "engine/memorymanager.h"
#include "engine/systemmanager.h"
#include "engine/upcalls.h"
#include "foundation/autostring.h"
#include "object/property.h"
#include "object/propertylist.h"

// Stands in for the unit system, which the view system finds by its type name.
class FakeUnitSystem : public System {
  QUORVEL_TYPEINFO_NAMED(FakeUnitSystem, "UnitSystem", "System", TypeInfo::eAttributeSingleton)

 public:
  // Deletes the object itself, so an instance has to come from new and its pointer is dead after
  // this call.
  void destroy() override { delete this; }
};

namespace {

class TestApplication : public Application {
 public:
  explicit TestApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

// An application of the given size with the string allocator the view names need.
struct ViewWorld {
  explicit ViewWorld(u32 width, u32 height) {
    // SDL reads this variable when its video part starts, so it has to be set before the
    // application is built. The offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Kept as a member because the application gets its address: it stays valid until the
    // destructor has deleted the application.
    initializer = {"Quorvel", width, height, 60, 20, 240};
    application = new TestApplication(&initializer);
    // Has to be in place before ViewSystem::create(), which gives the game views their names.
    AutoString::setAllocator(MemoryManager::getInstance()->createAllocator(2097152, "String"));
  }
  // Deletes the application alone; a view system made in this world is destroyed by its test
  // beforehand.
  ~ViewWorld() { delete application; }
  Application::sInitializer initializer;
  TestApplication* application;
};

std::string rectText(sRect const& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

TEST(ViewSystem, ViewsStartWithTheWindowAndTheGameViewsCentredOnTheOrigin) {
  ViewWorld world(1024, 768);
  // The capture encloses create() alone, so the start line must be all that it writes.
  testing::internal::CaptureStderr();
  ViewSystem* views = ViewSystem::create();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ViewSystem : start.\n");
  struct Case {
    const char* name;
    bool enable;
    const char* projection;
  };
  // Row i belongs to view i. Views 0, 5 and 6 have no name and show window coordinates; of the
  // four game views only GAME0, at index 1, starts enabled.
  const Case kCases[] = {
      {nullptr, true, "0,0,1024,768"},       {"GAME0", true, "-512,-384,512,384"},
      {"GAME1", false, "-512,-384,512,384"}, {"GAME2", false, "-512,-384,512,384"},
      {"GAME3", false, "-512,-384,512,384"}, {nullptr, true, "0,0,1024,768"},
      {nullptr, true, "0,0,1024,768"},
  };
  for (unsigned int i = 0; i < ViewSystem::kViewNum; ++i) {
    const ViewSystem::View& view = views->getView(i);
    EXPECT_EQ(view.mIndex, i);
    // EXPECT_STREQ tells a null pointer from an empty string, so a view without a name must return
    // null here.
    EXPECT_STREQ(view.mName.c_str(), kCases[i].name) << i;
    EXPECT_EQ(views->getEnable(i), kCases[i].enable) << i;
    EXPECT_FALSE(views->getGrid(i)) << i;
    EXPECT_EQ(rectText(views->getViewport(i)), "0,0,1024,768") << i;
    EXPECT_EQ(rectText(views->getProjection(i)), kCases[i].projection) << i;
  }
  EXPECT_TRUE(views->isPreprocessEnable() && views->isUpdateEnable() &&
              views->isPostprocessEnable());
  testing::internal::CaptureStderr();
  views->destroy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ViewSystem : end.\n");
  EXPECT_EQ(ViewSystem::getInstance(), nullptr);
}

TEST(ViewSystem, GameProjectionsKeepTheWindowSizeWithTheCornerAtMinusHalf) {
  struct Case {
    u32 width;
    u32 height;
    const char* projection;
  };
  // Half the size is rounded down for the left and top edges, and the full size is added to them:
  // 1001 wide gives -500 and -500 + 1001 = 501, 767 high gives -383 and 384.
  const Case kCases[] = {{800, 600, "-400,-300,400,300"}, {1001, 767, "-500,-383,501,384"}};
  for (const Case& c : kCases) {
    ViewWorld world(c.width, c.height);
    ViewSystem* views = ViewSystem::create();
    EXPECT_EQ(rectText(views->getProjection(3)), c.projection);
    EXPECT_EQ(rectText(views->getViewport(3)),
              "0,0," + std::to_string(c.width) + "," + std::to_string(c.height));
    views->destroy();
  }
}

TEST(ViewSystem, SetupPutsTheUpdateAfterTheUnitSystemWhenOneIsRegistered) {
  ViewWorld world(1024, 768);
  ViewSystem* views = ViewSystem::create();
  // Without a unit system there is nothing to wait for.
  views->setup();
  EXPECT_TRUE(views->getUpdateDependency().empty());
  FakeUnitSystem* units = new FakeUnitSystem;
  SystemManager::getInstance()->addSystem(units);
  // The lookup happens anew in each setup() call, so a second call after the registration is
  // enough to pick the unit system up.
  views->setup();
  ASSERT_EQ(views->getUpdateDependency().size(), 1u);
  EXPECT_EQ(*views->getUpdateDependency().begin(), units);
  // Only the update waits for the units; the other phases keep no dependency.
  EXPECT_TRUE(views->getPreprocessDependency().empty());
  EXPECT_TRUE(views->getPostprocessDependency().empty());
  EXPECT_TRUE(views->getDestroyDependency().empty());
  // The manager resolved no destroy order, so it would not destroy it.
  units->destroy();
  views->destroy();
}

// Stand-ins for the UI layer's list and dialog: a line per call, a token for the list.
std::string gViewEditorCalls;
// Only its address is used, as a list entry that the test counts without looking through the
// pointer.
char gListToken;
void makeViewList(ViewSystem* views, List<UIBase>& list) {
  gViewEditorCalls += std::string("list ") + views->getView(1).mName.c_str() + ";";
  list.addLast(reinterpret_cast<UIBase*>(&gListToken));
}
// Records whether the system passed in is the current instance, besides the view number and the
// title.
void openViewDialog(ViewSystem* views, unsigned int view, const char* title) {
  gViewEditorCalls += "dialog " + std::to_string(view) + " " + title + " " +
                      (views == ViewSystem::getInstance() ? "of the system;" : "of another;");
}

// List rows count the game views from 0, so row r opens view r + 1: row 1 is view 2 (GAME1) and
// row 3 is view 4 (GAME3).
TEST(ViewSystem, TheInspectorListAndTheViewDialogComeFromTheViewEditors) {
  ViewWorld world(1024, 768);
  ViewSystem* views = ViewSystem::create();
  List<UIBase> widgets;
  // Without the UI layer there is no list and a chosen row opens nothing.
  views->makeUIList(widgets);
  views->eventDecideList(1);
  EXPECT_TRUE(widgets.empty());
  ViewEditors::set(makeViewList, openViewDialog);
  gViewEditorCalls.clear();
  views->makeUIList(widgets);
  // Selecting a row and ending an edit reach neither recorder, so the expected text holds no entry
  // for them.
  views->eventSelectList(0);
  views->eventDecideList(1);
  views->eventDecideList(3);
  views->eventViewEditEnd(nullptr);
  EXPECT_EQ(widgets.size(), 1u);
  EXPECT_EQ(gViewEditorCalls,
            "list GAME0;dialog 2 GAME1 of the system;dialog 4 GAME3 of the system;");
  // The registration does not belong to this view system, so it is undone by hand.
  ViewEditors::set(nullptr, nullptr);
  views->destroy();
}

TEST(ViewSystem, ASecondInstanceIsFatal) {
  ViewWorld world(64, 48);
  ViewSystem* views = ViewSystem::create();
  EXPECT_EQ(ViewSystem::create(), views);
  // The death test runs its statement in a child process, so the instance here survives and can
  // still be destroyed.
  EXPECT_DEATH(new ViewSystem(), "ViewSystem already instanced\\.");
  views->destroy();
}

TEST(ViewSystem, AViewPublishesItsFieldsAndTheSystemNothing) {
  ViewWorld world(1024, 768);
  ViewSystem* views = ViewSystem::create();
  {
    PropertyList none;
    views->makePropertyList(none);
    EXPECT_EQ(none.size(), 0u);
  }
  PropertyList list;
  views->getView(2).makePropertyList(list);
  struct Case {
    const char* name;
    unsigned int type;
  };
  const Case kCases[] = {
      {"Name", 20}, {"Enable", 1}, {"Grid", 1}, {"Viewport", 14}, {"Projection", 14}};
  // An assertion rather than an expectation, because the loop below indexes kCases by list
  // position.
  ASSERT_EQ(list.size(), 5u);
  unsigned int i = 0;
  for (LinkIterator<PropertyBase> it = list.begin(); it != list.end(); ++it, ++i) {
    EXPECT_STREQ((*it)->getName(), kCases[i].name);
    EXPECT_EQ((*it)->getType(), kCases[i].type) << kCases[i].name;
  }
  // The properties act on the view itself: an edit shows at the next update.
  list.find("Enable", 1)->setByType<bool>(true, ~0u);
  list.find("Grid", 1)->setByType<bool>(true, ~0u);
  list.find("Projection", 14)->setByType<sRect>(sRect(0, 0, 10, 10), ~0u);
  EXPECT_TRUE(views->getEnable(2));
  EXPECT_TRUE(views->getGrid(2));
  EXPECT_EQ(rectText(views->getProjection(2)), "0,0,10,10");
  // Names count game views from 0, so view 2 is GAME1.
  EXPECT_STREQ(list.find("Name", 20)->getByType<AutoString>(~0u).c_str(), "GAME1");
  views->destroy();
}

TEST(ViewSystem, GridLinesLieEveryThirtyTwoUnitsStrictlyInsideTheProjection) {
  struct Case {
    sRect projection;
    unsigned int columns;
    unsigned int rows;
  };
  // The first line lies 32 units after the left or top edge, and a line on the far edge does not
  // count: 0 to 32 has none, 0 to 33 has one. From 32000 the columns are 32032 to 32736, which
  // makes 23, as 32768 is out of range.
  const Case kCases[] = {
      {sRect(-512, -384, 512, 384), 31, 23},
      {sRect(-500, -384, 500, 384), 31, 23},  // 1000 wide: x = -468 to 492
      {sRect(0, 0, 32, 32), 0, 0},
      {sRect(0, 0, 33, 64), 1, 1},
      {sRect(0, 0, 0, 0), 0, 0},
      {sRect(10, 10, -10, -10), 0, 0},
      // Only lines with a placeable coordinate (the sFixed range) are drawn.
      {sRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 2048, 2048},
      {sRect(INT_MAX - 40, INT_MAX - 40, INT_MAX, INT_MAX), 0, 0},
      {sRect(32000, 0, 40000, 1), 23, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ViewSystem::getGridColumnNum(c.projection), c.columns) << rectText(c.projection);
    EXPECT_EQ(ViewSystem::getGridRowNum(c.projection), c.rows) << rectText(c.projection);
  }
}

}  // namespace
