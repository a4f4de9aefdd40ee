#include "animation/unitsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "animation/unitbase.h"
#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "foundation/functor.h"
#include "foundation/utils.h"
#include "tests/animation/unittesting.h"
#include "tests/support/rendertesting.h"

namespace {

using testing_units::RecordingUnit;

const unsigned int kThreads = 8;

class UnitSystemTest : public testing_render::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    JobSystem::create(65536, kThreads);
    mpUnits = UnitSystem::create();
    testing_units::gUpdateClock = 0;
    testing_units::gDeleted = 0;
  }
  void TearDown() override {
    if (UnitSystem::getInstance()) UnitSystem::getInstance()->destroy();
    JobSystem::getInstance()->destroy();
    RenderFixture::TearDown();
  }

  RecordingUnit* add(const char* group = nullptr) {
    RecordingUnit* unit = new RecordingUnit;
    if (group) unit->setPriorityGroup(Utils::hash(group));
    mpUnits->addUnit(unit);
    return unit;
  }

  // The unit system's share of one frame.
  void frame() {
    mpUnits->preprocess();
    mpUnits->update();
    mpUnits->postprocess();
  }

  // The order list as indices into units, -1 for each level's closing null.
  static std::vector<int> orderOf(const Vector<UnitBase>& order,
                                  const std::vector<RecordingUnit*>& units) {
    std::vector<int> out;
    for (UnitBase* unit : order) {
      if (!unit) {
        out.push_back(-1);
        continue;
      }
      out.push_back(static_cast<int>(std::find(units.begin(), units.end(), unit) - units.begin()));
    }
    return out;
  }

  UnitSystem* mpUnits = nullptr;
};

TEST_F(UnitSystemTest, StartsWithEightPassesAndSixteenUnusedGroups) {
  for (unsigned int i = 0; i < UnitSystem::kPassNum; ++i) {
    const UnitSystem::Pass& pass = mpUnits->getPass(i);
    EXPECT_EQ(std::string(pass.mName), "Pass" + std::to_string(i));
    EXPECT_EQ(pass.mEnable, i == 0) << i;
    EXPECT_EQ(pass.mParallel, i == 0) << i;
    EXPECT_FALSE(pass.hasCallback());
  }
  for (unsigned int i = 0; i < UnitSystem::kPriorityGroupNum; ++i) {
    EXPECT_STREQ(mpUnits->getPriorityGroup(i).name, "Unused");
    EXPECT_EQ(mpUnits->getPriorityGroup(i).hash, 0xFFFFFFFFu);
    EXPECT_STREQ(mpUnits->getCategoryName(i), "Unused");
  }
  EXPECT_EQ(mpUnits->getDeltaTime(), 1.0f);
}

// Nothing named: every new unit is in group 0, and all sixteen groups form level 0.
TEST_F(UnitSystemTest, UnitsWithoutAGroupJoinGroupZeroInLevelZero) {
  std::vector<RecordingUnit*> units = {add(), add(), add()};
  EXPECT_TRUE(mpUnits->getUnitList().empty());
  mpUnits->preprocess();
  const Vector<UnitSystem::sPriorityGroup>& groups = mpUnits->getPriorityGroupOrder();
  ASSERT_EQ(groups.size(), UnitSystem::kPriorityGroupNum + 1);
  for (unsigned int i = 0; i < UnitSystem::kPriorityGroupNum; ++i)
    EXPECT_EQ(groups[i], &mpUnits->getPriorityGroup(i)) << i;
  EXPECT_EQ(groups[UnitSystem::kPriorityGroupNum], nullptr);
  EXPECT_EQ(orderOf(mpUnits->getOrderList(), units), (std::vector<int>{0, 1, 2, -1}));
  EXPECT_EQ(mpUnits->getPriorityGroup(0).units.size(), 3u);
  for (RecordingUnit* unit : units) EXPECT_EQ(unit->getSystemStatus() & 1u, 0u);
}

// A after B after C, whatever their indices: C in level 0, B in 1, A in 2; the groups without
// a dependency (C and the unnamed ones) come first in index order.
TEST_F(UnitSystemTest, OrderListPlacesAAfterBAfterC) {
  mpUnits->setPriorityGroupName(0, "A");
  mpUnits->setPriorityGroupName(1, "B");
  mpUnits->setPriorityGroupName(2, "C");
  mpUnits->addPriorityGroupDependency("A", "B");
  mpUnits->addPriorityGroupDependency("B", "C");
  // Missing groups are ignored.
  mpUnits->addPriorityGroupDependency("A", "Nowhere");
  mpUnits->addPriorityGroupDependency("Nowhere", "C");
  std::vector<RecordingUnit*> units = {add("A"), add("B"), add("C"), add("A"),
                                       add("C"), add("D"), add()};
  mpUnits->preprocess();
  // "D" names no group and is left out; the last joins group 3, the first unnamed one.
  EXPECT_EQ(orderOf(mpUnits->getOrderList(), units),
            (std::vector<int>{2, 4, 6, -1, 1, -1, 0, 3, -1}));
  const Vector<UnitSystem::sPriorityGroup>& groups = mpUnits->getPriorityGroupOrder();
  ASSERT_EQ(groups.size(), 19u);
  EXPECT_EQ(groups[0], mpUnits->findPriorityGroup(Utils::hash("C")));
  EXPECT_EQ(groups[14], nullptr);  // C and the thirteen unnamed groups
  EXPECT_EQ(groups[15], mpUnits->findPriorityGroup(Utils::hash("B")));
  EXPECT_EQ(groups[16], nullptr);
  EXPECT_EQ(groups[17], mpUnits->findPriorityGroup(Utils::hash("A")));
  EXPECT_EQ(groups[18], nullptr);

  // A parallel pass finishes each level before the next starts.
  mpUnits->update();
  EXPECT_LT(std::max(units[2]->mUpdateTick, units[4]->mUpdateTick), units[1]->mUpdateTick);
  EXPECT_LT(units[1]->mUpdateTick, std::min(units[0]->mUpdateTick, units[3]->mUpdateTick));
  EXPECT_EQ(units[5]->mUpdated, 0u);

  // Without the dependencies every named group is back in level 0.
  mpUnits->removePriorityGroupDependency("A", "B");
  mpUnits->removePriorityGroupDependency("B", "C");
  mpUnits->preprocess();
  EXPECT_EQ(orderOf(mpUnits->getOrderList(), units), (std::vector<int>{0, 3, 1, 2, 4, 6, -1}));
}

// More units in a level than a batch holds: none is skipped, and the first level is done
// before any unit of the second starts.
TEST_F(UnitSystemTest, TwoLevelsOf2500UnitsUpdateOnceInLevelOrder) {
  mpUnits->setPriorityGroupName(4, "Early");
  mpUnits->setPriorityGroupName(3, "Late");
  mpUnits->addPriorityGroupDependency("Late", "Early");
  std::vector<RecordingUnit*> early;
  std::vector<RecordingUnit*> late;
  for (int i = 0; i < 2500; ++i) {
    late.push_back(add("Late"));
    early.push_back(add("Early"));
  }
  mpUnits->preprocess();
  mpUnits->update();
  unsigned int lastEarly = 0;
  unsigned int firstLate = ~0u;
  for (RecordingUnit* unit : early) {
    ASSERT_EQ(unit->mUpdated, 1u);
    lastEarly = std::max(lastEarly, unit->mUpdateTick);
  }
  for (RecordingUnit* unit : late) {
    ASSERT_EQ(unit->mUpdated, 1u);
    firstLate = std::min(firstLate, unit->mUpdateTick);
  }
  EXPECT_LT(lastEarly, firstLate);
  EXPECT_EQ(testing_units::gUpdateClock.load(), 5000u);
  EXPECT_EQ(early[0]->mDelta, mpApplication->getDeltaTime());
}

// Every unit of the view is drawn once, into the view's context on the calling thread or into
// a pool context of the same state on the others.
TEST_F(UnitSystemTest, ThreeThousandUnitsAreDrawnOnceEachIntoContextsOfTheView) {
  std::vector<RecordingUnit*> units;
  for (int i = 0; i < 3000; ++i) units.push_back(add());
  RecordingUnit* hidden = add();
  hidden->setDraw(false);
  RecordingUnit* elsewhere = add();
  elsewhere->setView(1u << 2);
  mpUnits->preprocess();
  DrawContext* context = mpRender->popContext();
  context->setView(1);
  context->setDrawLevel(7, 3);
  mpUnits->draw(context);
  std::set<DrawContext*> contexts;
  for (RecordingUnit* unit : units) {
    ASSERT_EQ(unit->mDrawn, 1u);
    EXPECT_EQ(unit->mDrawView, 1u);
    EXPECT_EQ(unit->mDrawKey, context->getKey());
    contexts.insert(unit->mpDrawContext);
  }
  EXPECT_EQ(hidden->mDrawn, 0u);
  EXPECT_EQ(elsewhere->mDrawn, 0u);
  EXPECT_LE(contexts.size(), kThreads);
  JobSystem* jobs = JobSystem::getInstance();
  for (unsigned int i = 0; i < kThreads; ++i) EXPECT_EQ(jobs->getThreadUniqueData(i), nullptr) << i;
  // Drawing does not update.
  EXPECT_EQ(units[0]->mUpdated, 0u);
  mpRender->pushContext(context);

  // The same units in another view: only the one whose mask has it.
  context = mpRender->popContext();
  context->setView(2);
  mpUnits->draw(context);
  EXPECT_EQ(elsewhere->mDrawn, 1u);
  EXPECT_EQ(units[0]->mDrawn, 1u);
  mpRender->pushContext(context);
}

// The game views draw the units through the units' drawer slot, each with its own view.
TEST_F(UnitSystemTest, GameViewsDrawTheirUnits) {
  // The views' names are strings; the allocator goes with the application's memory manager.
  if (!AutoString::getAllocator())
    AutoString::setAllocator(MemoryManager::getInstance()->createAllocator(2097152, "String"));
  ViewSystem* views = ViewSystem::create();
  views->setEnable(2, true);
  RecordingUnit* first = add();
  RecordingUnit* both = add();
  both->setView((1u << 1) | (1u << 2));
  mpUnits->preprocess();
  views->update();
  EXPECT_EQ(first->mDrawn, 1u);
  EXPECT_EQ(first->mDrawView, 1u);
  EXPECT_EQ(both->mDrawn, 2u);
  EXPECT_EQ(both->mDrawView, 2u);
  // Without the unit system the slot is empty again.
  mpUnits->destroy();
  views->update();
  views->destroy();
}

TEST_F(UnitSystemTest, UpdateAndDrawBitsChooseWhatRuns) {
  RecordingUnit* both = add();
  RecordingUnit* updateOnly = add();
  updateOnly->setDraw(false);
  RecordingUnit* drawOnly = add();
  drawOnly->setUpdate(false);
  RecordingUnit* otherPass = add();
  otherPass->setUpdatePass(1u << 1);
  mpUnits->preprocess();
  mpUnits->update();
  DrawContext* context = mpRender->popContext();
  context->setView(1);
  mpUnits->draw(context);
  mpRender->pushContext(context);
  struct Case {
    RecordingUnit* unit;
    unsigned int updated;
    unsigned int drawn;
    const char* what;
  };
  const Case kCases[] = {
      {both, 1, 1, "default"},
      {updateOnly, 1, 0, "update without draw"},
      // Without the Update bit it is not in the order list, so it is not drawn either.
      {drawOnly, 0, 0, "draw without update"},
      {otherPass, 0, 1, "updated only in pass 1, which is disabled"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.unit->mUpdated, c.updated) << c.what;
    EXPECT_EQ(c.unit->mDrawn, c.drawn) << c.what;
  }
}

class PassCounter {
 public:
  unsigned int count() { return ++mCalls; }
  unsigned int mCalls = 0;
};

// A serial pass runs the order list on the calling thread, level boundaries aside; a pass
// runs its callback even with no unit of its own, a disabled pass does not.
TEST_F(UnitSystemTest, SerialPassesRunInOrderAndCallTheirCallbacks) {
  mpUnits->setPriorityGroupName(0, "Second");
  mpUnits->setPriorityGroupName(1, "First");
  mpUnits->addPriorityGroupDependency("Second", "First");
  std::vector<RecordingUnit*> units = {add("Second"), add("First"), add("Second"), add("First")};
  for (RecordingUnit* unit : units) unit->setUpdatePass(1u << 2);
  mpUnits->setPassEnable(2, true);
  PassCounter enabled;
  PassCounter empty;
  PassCounter disabled;
  mpUnits->setPassCallback(2, new Functor<PassCounter, void, unsigned int>(&enabled,
                                                                           &PassCounter::count));
  mpUnits->setPassCallback(0, new Functor<PassCounter, void, unsigned int>(&empty,
                                                                           &PassCounter::count));
  mpUnits->setPassCallback(5, new Functor<PassCounter, void, unsigned int>(&disabled,
                                                                           &PassCounter::count));
  // The replaced functor is deleted.
  mpUnits->setPassCallback(5, new Functor<PassCounter, void, unsigned int>(&disabled,
                                                                           &PassCounter::count));
  EXPECT_TRUE(mpUnits->getPass(5).hasCallback());
  frame();
  EXPECT_LT(units[1]->mUpdateTick, units[3]->mUpdateTick);
  EXPECT_LT(units[3]->mUpdateTick, units[0]->mUpdateTick);
  EXPECT_LT(units[0]->mUpdateTick, units[2]->mUpdateTick);
  EXPECT_EQ(enabled.mCalls, 1u);
  EXPECT_EQ(empty.mCalls, 1u);
  EXPECT_EQ(disabled.mCalls, 0u);
}

// Killed in frame N: updated for the rest of N, out of the list at the end of N, deleted at the
// end of N + 1.
TEST_F(UnitSystemTest, AKilledUnitLeavesAtTheEndOfItsFrameAndIsDeletedOneFrameLater) {
  RecordingUnit* first = add();
  RecordingUnit* second = add();
  RecordingUnit* stays = add();
  mpUnits->preprocess();
  first->kill();
  second->kill();
  first->kill();  // twice before the postprocess is harmless
  EXPECT_FALSE(first->isEnable());
  mpUnits->update();
  EXPECT_EQ(first->mUpdated, 1u);
  mpUnits->postprocess();
  EXPECT_EQ(mpUnits->getUnitList().size(), 1u);
  EXPECT_EQ(mpUnits->getRemoveUnitList().size(), 2u);
  EXPECT_EQ(testing_units::gDeleted.load(), 0u);

  mpUnits->preprocess();
  EXPECT_EQ(mpUnits->getOrderList().size(), 2u);  // stays and the level's null
  mpUnits->update();
  EXPECT_EQ(first->mUpdated, 1u);
  EXPECT_EQ(second->mUpdated, 1u);
  EXPECT_EQ(stays->mUpdated, 2u);
  mpUnits->postprocess();
  EXPECT_EQ(testing_units::gDeleted.load(), 2u);
  EXPECT_TRUE(mpUnits->getRemoveUnitList().empty());
}

TEST_F(UnitSystemTest, AUnitAddedAndKilledInOneFramePlaysOneFrame) {
  RecordingUnit* unit = add();
  unit->kill();
  EXPECT_EQ(unit->getSystemStatus(), 3u);
  frame();
  EXPECT_EQ(unit->mUpdated, 1u);
  EXPECT_EQ(mpUnits->getRemoveUnitList().size(), 1u);
  EXPECT_EQ(testing_units::gDeleted.load(), 0u);
  frame();
  EXPECT_EQ(testing_units::gDeleted.load(), 1u);
}

// Pending, removed and live units all go with the system.
TEST_F(UnitSystemTest, DestroyDeletesEveryUnit) {
  add();
  add()->kill();
  add();
  frame();
  add();
  mpUnits->destroy();
  EXPECT_EQ(UnitSystem::getInstance(), nullptr);
  EXPECT_EQ(testing_units::gDeleted.load(), 4u);
}

}  // namespace
