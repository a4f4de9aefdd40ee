/*
 * Checks how the system manager orders its systems for the preprocess, update, postprocess and
 * destroy phases and then runs them. The fixture makes a fresh manager; the tests register
 * recording systems in it, or the real job and HID systems, declare dependencies between them and
 * call order(). What follows is compared either with the order lists or with the log that the
 * recording systems share. Dependencies and flags count only from the next order() on, so they
 * have to be set before it. The manager takes over the systems it is given, so the tests never
 * delete them.
 */
#include "engine/systemmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hidsystem.h"
#include "engine/jobsystem.h"
#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "tests/support/systemtesting.h"

namespace {

using testing_systems::names;
using testing_systems::RecordingSystem;
// The lists below stand in parentheses inside the EXPECT macros, because the preprocessor would
// otherwise split the braces at their commas.
typedef std::vector<std::string> Names;

// Makes a manager per test. The tests may destroy or replace it themselves as long as mpManager is
// not used while it dangles.
class SystemManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_systems::useScriptedHID();
    testing_systems::addKeyboard();
    mpManager = SystemManager::create();
  }
  // A test may already have destroyed the manager, so destroy() has to be harmless when there is
  // no instance. The order is the reverse of SetUp(): the systems go before the HID is restored.
  void TearDown() override {
    SystemManager::destroy();
    testing_systems::restoreHID();
  }

  // Gives back the system so that the test can declare its dependencies. The pointer is good only
  // until the manager is destroyed.
  RecordingSystem* add(const char* name, bool preprocess, bool update, bool postprocess) {
    RecordingSystem* system = new RecordingSystem(name, &mLog);
    system->setProcessEnable(preprocess, update, postprocess);
    mpManager->addSystem(system);
    return system;
  }

  SystemManager* mpManager;
  // The systems keep its address. As a fixture member it outlives TearDown(), so the destroy calls
  // made there can still write to it.
  std::vector<std::string> mLog;
};

// The ten systems of the program: the job, mouse, keyboard and HID systems are the real ones;
// the others declare what theirs declare in their setup().
TEST_F(SystemManagerTest, TheProgramsSystemsResolveToTheirOrders) {
  mpManager->addSystem(JobSystem::create(65536, 4));
  RecordingSystem* resource = add("ResourceSystem", false, true, false);
  RecordingSystem* render = add("RenderSystem", true, true, true);
  RecordingSystem* unit = add("UnitSystem", true, true, true);
  mpManager->addSystem(HIDSystem::create());
  RecordingSystem* view = add("ViewSystem", true, true, true);
  RecordingSystem* ui = add("UISystem", true, true, true);
  RecordingSystem* tool = add("ToolSystem", true, false, true);

  // The setups are assigned once all systems exist, because the lambdas copy the pointers they
  // capture. None of them runs before setup() below.
  resource->mSetup = [=](RecordingSystem* s) { s->addDestroyDependency(render); };
  render->mSetup = [=](RecordingSystem* s) {
    s->addPostprocessDependency(tool);
    s->addDestroyDependency(tool);
  };
  unit->mSetup = [](RecordingSystem* s) { s->addUpdateDependency(HIDSystem::getInstance()); };
  view->mSetup = [=](RecordingSystem* s) { s->addUpdateDependency(unit); };
  ui->mSetup = [](RecordingSystem* s) {
    s->addUpdateDependency(MouseSystem::getInstance());
    s->addUpdateDependency(KeyboardSystem::getInstance());
  };
  tool->mSetup = [=](RecordingSystem* s) { s->addPreprocessDependency(render); };

  // Eight systems are added by hand, yet ten are expected: creating the HID system also registers
  // the mouse and keyboard systems. They land at 4 and 5, ahead of the HID system itself at 6,
  // since they are added before create() returns.
  ASSERT_EQ(mpManager->getSystemNum(), 10u);
  EXPECT_EQ(std::string(mpManager->getSystem(4)->getTypeInfo()->getName()), "MouseSystem");
  EXPECT_EQ(std::string(mpManager->getSystem(5)->getTypeInfo()->getName()), "KeyboardSystem");
  EXPECT_EQ(std::string(mpManager->getSystem(6)->getTypeInfo()->getName()), "HIDSystem");

  mpManager->setup();
  // The mouse and keyboard systems are destroyed after the tool overlay; the real one is not
  // made here (it needs the render system), so the stand-in is named to them.
  MouseSystem::getInstance()->addDestroyDependency(tool);
  KeyboardSystem::getInstance()->addDestroyDependency(tool);
  // Must follow the two calls above; a dependency declared after order() would not show in the
  // destroy order.
  mpManager->order();

  EXPECT_EQ(names(mpManager->getPreprocessOrder()),
            (Names{"RenderSystem", "UnitSystem", "ViewSystem", "UISystem", "ToolSystem"}));
  // The four systems that wait for nothing come first. Then the unit system is placed, because the
  // HID system is not part of the update order and so counts as met. The view system is passed
  // over right after it, the UI system is placed, and the view system follows in the next pass.
  EXPECT_EQ(names(mpManager->getUpdateOrder()),
            (Names{"ResourceSystem", "RenderSystem", "MouseSystem", "KeyboardSystem", "UnitSystem",
                   "UISystem", "ViewSystem"}));
  // Render is registered before the tool system but waits for it, so it moves to the end.
  EXPECT_EQ(names(mpManager->getPostprocessOrder()),
            (Names{"UnitSystem", "ViewSystem", "UISystem", "ToolSystem", "RenderSystem"}));
  // Five systems that wait for nothing lead. The first pass over the rest places render, passes
  // over mouse, places keyboard and passes over HID. The second places resource and passes over
  // mouse again; mouse and HID then need a pass each.
  EXPECT_EQ(names(mpManager->getDestroyOrder()),
            (Names{"JobSystem", "UnitSystem", "ViewSystem", "UISystem", "ToolSystem",
                   "RenderSystem", "KeyboardSystem", "ResourceSystem", "MouseSystem",
                   "HIDSystem"}));

  // Destroying the manager must also clear the instances of the real systems, or the next test
  // would find stale ones.
  SystemManager::destroy();
  EXPECT_EQ(SystemManager::getInstance(), nullptr);
  EXPECT_EQ(JobSystem::getInstance(), nullptr);
  EXPECT_EQ(MouseSystem::getInstance(), nullptr);
  EXPECT_EQ(KeyboardSystem::getInstance(), nullptr);
  EXPECT_EQ(HIDSystem::getInstance(), nullptr);
}

// Update-phase cases over recording systems. A dependency is an index into the case's systems,
// kNull, or kUnregistered (a system that exists but was never added).
const int kNull = -1;
// Both markers are negative, so they cannot be mistaken for an index.
const int kUnregistered = -2;
struct OrderCase {
  const char* what;
  std::vector<bool> updateEnable;
  // Entry i holds what system i waits for, so it needs as many entries as updateEnable.
  std::vector<std::vector<int>> dependency;
  Names order;
};

// A system can be placed once each of its dependencies is placed, null, unregistered or switched
// off for the phase. The expected orders fit a first round that takes the systems with no declared
// dependency at all, followed by passes over the rest in which placing one system skips the one
// right behind it. That is why a system with only a null dependency still comes after one with
// none.
TEST_F(SystemManagerTest, UpdateOrderFollowsThePassOverRule) {
  const OrderCase kCases[] = {
      {"independent systems keep registration order",
       {true, true, true},
       {{}, {}, {}},
       {"0", "1", "2"}},
      // 1 is placed, 2 passed over, 3 placed; 2 only in the next pass.
      {"the system after a placed one waits a pass",
       {true, true, true, true},
       {{}, {0}, {0}, {0}},
       {"0", "1", "3", "2"}},
      {"a null dependency is met", {true, true}, {{kNull}, {}}, {"1", "0"}},
      {"an unregistered dependency is met", {true, true}, {{kUnregistered}, {}}, {"1", "0"}},
      {"a system with its flag off is left out and counts as met",
       {false, true, true},
       {{}, {0}, {1}},
       {"1", "2"}},
      {"a chain against registration order", {true, true, true}, {{1}, {2}, {}}, {"2", "1", "0"}},
      {"all dependencies must be placed", {true, true, true}, {{1, 2}, {}, {1}}, {"1", "2", "0"}},
  };
  for (const OrderCase& c : kCases) {
    // Each case needs an empty manager, as the systems of the previous case would otherwise join
    // its order.
    SystemManager::destroy();
    mpManager = SystemManager::create();
    RecordingSystem unregistered("unregistered", nullptr);
    std::vector<RecordingSystem*> systems;
    for (size_t i = 0; i < c.updateEnable.size(); ++i) {
      // Named by its index, so that the expected orders read as indexes.
      systems.push_back(new RecordingSystem(std::to_string(i).c_str(), nullptr));
      systems.back()->setProcessEnable(true, c.updateEnable[i], true);
      mpManager->addSystem(systems.back());
    }
    // A second loop, because a system may wait for one registered later, as 0 does for 1 in the
    // chain.
    for (size_t i = 0; i < systems.size(); ++i) {
      for (int d : c.dependency[i]) {
        System* dependency = d == kNull ? nullptr : d == kUnregistered ? &unregistered : systems[d];
        systems[i]->addUpdateDependency(dependency);
      }
    }
    mpManager->order();
    EXPECT_EQ(names(mpManager->getUpdateOrder()), c.order) << c.what;
  }
}

TEST_F(SystemManagerTest, DestroyTakesEverySystemWhateverItsFlags) {
  RecordingSystem* a = add("a", false, false, false);
  RecordingSystem* b = add("b", true, true, true);
  a->addDestroyDependency(b);
  mpManager->order();
  EXPECT_EQ(names(mpManager->getPreprocessOrder()), (Names{"b"}));
  EXPECT_EQ(names(mpManager->getUpdateOrder()), (Names{"b"}));
  // The destroy order includes a although its three flags are off; the flags only select for the
  // other phases.
  EXPECT_EQ(names(mpManager->getDestroyOrder()), (Names{"b", "a"}));

  SystemManager::destroy();
  EXPECT_EQ(mLog, (Names{"b destroy", "a destroy"}));
  EXPECT_EQ(SystemManager::getInstance(), nullptr);
}

TEST_F(SystemManagerTest, PhasesRunInTheirOrdersAndSetupInRegistrationOrder) {
  RecordingSystem* a = add("a", true, true, true);
  RecordingSystem* b = add("b", true, false, true);
  RecordingSystem* c = add("c", true, true, false);
  a->mSetup = [=](RecordingSystem* s) {
    s->addPreprocessDependency(b);
    s->addUpdateDependency(c);
  };
  c->mSetup = [=](RecordingSystem* s) { s->addPreprocessDependency(b); };

  mpManager->setup();
  mpManager->order();
  // Flags changed after ordering change nothing until the next order().
  b->setProcessEnable(true, true, true);
  // Preprocess starts with b, which waits for nothing; a is placed next and c, right behind it,
  // one pass later. In the update, b is absent because its flag was off when order() ran.
  mpManager->preprocess();
  mpManager->update();
  mpManager->postprocess();
  EXPECT_EQ(mLog,
            (Names{"a setup", "b setup", "c setup", "b preprocess", "a preprocess", "c preprocess",
                   "c update", "a update", "a postprocess", "b postprocess"}));

  // order() empties and refills every order.
  mLog.clear();
  mpManager->order();
  mpManager->update();
  // Now b takes part and comes first with c, as neither has an update dependency; a still waits
  // for c.
  EXPECT_EQ(mLog, (Names{"b update", "c update", "a update"}));
}

TEST_F(SystemManagerTest, SystemRegisteredAfterOrderingTakesNoPart) {
  add("a", true, true, true);
  mpManager->order();
  add("late", true, true, true);
  mpManager->update();
  // The late system is registered but in no list yet, so update() does not reach it.
  EXPECT_EQ(mLog, (Names{"a update"}));
  mpManager->order();
  EXPECT_EQ(names(mpManager->getUpdateOrder()), (Names{"a", "late"}));
}

// The settings file's content: one embedded, stable object property per system, in
// registration order, named after the system's type, count 1.
TEST_F(SystemManagerTest, PropertyListHoldsEverySystemAsAStableObject) {
  mpManager->addSystem(JobSystem::create(65536, 1));
  mpManager->addSystem(HIDSystem::create());
  PropertyList list;
  mpManager->makePropertyList(list);
  const char* const kNames[] = {"JobSystem", "MouseSystem", "KeyboardSystem", "HIDSystem"};
  // Stops the test on a wrong size, since the loop below indexes kNames by position.
  ASSERT_EQ(list.size(), 4u);
  unsigned int i = 0;
  for (LinkIterator<PropertyBase> it = list.begin(); it != list.end(); ++it, ++i) {
    PropertyBase* property = *it;
    EXPECT_STREQ(property->getName(), kNames[i]);
    EXPECT_EQ(property->getType(), 22u) << kNames[i];
    EXPECT_EQ(property->getCount(), 1u) << kNames[i];
    ObjectPropertyIntermediate* object = static_cast<ObjectPropertyIntermediate*>(property);
    EXPECT_TRUE(object->isStableObject()) << kNames[i];
    EXPECT_EQ(object->get(0), mpManager->getSystem(i)) << kNames[i];
  }
  // The destroy order is filled here too, so this has to run before TearDown() destroys the
  // manager.
  mpManager->order();
}

TEST_F(SystemManagerTest, TracesItsStartAndEnd) {
  // Removes the fixture's manager first, so that the capture holds exactly one start and one end.
  SystemManager::destroy();
  testing::internal::CaptureStderr();
  SystemManager::create();
  SystemManager::destroy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "SystemManager : start.\nSystemManager : end.\n");
  mpManager = SystemManager::create();
  // A second create() hands back the existing instance instead of failing, unlike the constructor.
  EXPECT_EQ(SystemManager::create(), mpManager);
}

// Death tests run their statement in a child process, so a and b never reach the manager of this
// process. With each waiting for the other, neither can be placed, and order() has to stop instead
// of looping.
TEST_F(SystemManagerTest, FatalErrors) {
  EXPECT_DEATH(new SystemManager(), "SystemManager already instanced\\.");
  EXPECT_DEATH(
      {
        RecordingSystem* a = add("a", true, true, true);
        RecordingSystem* b = add("b", true, true, true);
        a->addUpdateDependency(b);
        b->addUpdateDependency(a);
        mpManager->order();
      },
      "System dependency cycle detected\\.");
}

}  // namespace
