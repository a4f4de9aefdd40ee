/*
 * Keeps units in a live list with a waiting list on either side, and runs them by one shared order
 * list. A unit added or marked for removal during a pass leaves the order list as it is;
 * preprocess merges the newcomers and lays the order out again. update and draw then walk that
 * order, directly or split into jobs. postprocess moves marked units aside, and they stay
 * allocated because the order list still names them. The next preprocess must therefore come
 * before the postprocess that deletes them.
 */
#include "animation/unitsystem.h"

#include "animation/unitbase.h"
#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/hidsystem.h"
#include "engine/jobsystem.h"
#include "engine/rendersystem.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "ui/uilist.h"

UnitSystem* UnitSystem::mpInstance = nullptr;

namespace {

const char* const kPassNames[UnitSystem::kPassNum] = {"Pass0", "Pass1", "Pass2", "Pass3",
                                                      "Pass4", "Pass5", "Pass6", "Pass7"};
const char kUnused[] = "Unused";
// Shared by the groups without a name, so a search for it yields the lowest unnamed index. Once
// group 0 is named, units still carrying this hash go to group 1; with all sixteen named they
// match no group and are neither updated nor drawn.
const u32 kUnnamedHash = 0xFFFFFFFFu;

// Rooms reserved at construction so that normal frames do not allocate; none is a limit.
const unsigned int kUnitRoom = 1024;
const unsigned int kPendingRoom = 256;
// Must hold the units plus the nulls that close the levels: 1024 units and at most 16 levels need
// 1040 entries.
const unsigned int kOrderRoom = 2048;
const unsigned int kGroupUnitRoom = 256;

// Adapter for the view drawer slot, which takes a plain function and an untyped pointer. The
// constructor registers it with the system itself as that pointer, so the cast gets back the type
// that went in.
void drawUnits(void* system, DrawContext* context) {
  static_cast<UnitSystem*>(system)->draw(context);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pass

UnitSystem::Pass::Pass() : mName(nullptr), mEnable(false), mParallel(false), mpCallback(nullptr) {}

// The callback is not freed here: setPassCallback frees it on replacement and UnitSystem::destroy
// at the end.
UnitSystem::Pass::~Pass() {}

// The names and types here match the columns that makeUIList sets up for the pass table.
void UnitSystem::Pass::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<const char*>("Name", &mName, 0));
  list.add(new ReferenceProperty<bool>("Enable", &mEnable, 0));
  list.add(new ReferenceProperty<bool>("Parallel", &mParallel, 0));
  list.add(new IndirectProperty<bool>("Callback", this, &Pass::hasCallback, &Pass::setCallback, 0));
}

// ---------------------------------------------------------------------------------------------
// UnitSystem

UnitSystem* UnitSystem::create() {
  // The constructor stores the new object in mpInstance, so the result of new is not needed here.
  if (!mpInstance) new UnitSystem();
  return mpInstance;
}

// The dirty flag starts true so that the first preprocess builds the group order even if no
// dependency is ever added. The room of 32 for that order covers the longest chain: 16 groups on
// 16 levels, each level closed by a null.
UnitSystem::UnitSystem()
    : mDelta(1.0f),
      mPriorityGroupDirty(true),
      mUnitList(kUnitRoom),
      mAddUnitList(kPendingRoom),
      mRemoveUnitList(kPendingRoom),
      mOrderList(kOrderRoom),
      mPriorityGroupOrder(kPriorityGroupNum * 2) {
  DEV_CHECK(mpInstance == nullptr, "UnitSystem already instanced.");
  mpInstance = this;
  for (unsigned int i = 0; i < kPassNum; ++i) mPasses[i].mName = kPassNames[i];
  mPasses[0].mEnable = true;
  mPasses[0].mParallel = true;
  for (sPriorityGroup& group : mPriorityGroups) {
    group.name = kUnused;
    group.hash = kUnnamedHash;
    group.units.reserve(kGroupUnitRoom);
  }
  for (const char*& name : mCategoryNames) name = kUnused;
  setProcessEnable(true, true, true);
  ViewDrawers::set(ViewDrawers::eSlotUnits, drawUnits, this);
  DEV_TRACE("UnitSystem : start.\n");
}

// After destroy the instance pointer is already null; the test matters when the system is deleted
// directly.
UnitSystem::~UnitSystem() {
  ViewDrawers::clear(ViewDrawers::eSlotUnits, this);
  if (mpInstance == this) mpInstance = nullptr;
}

// mpInstance stays set while the units and callbacks are deleted, so their destructors can still
// reach the system. It is cleared just before the system itself goes, and no member is touched
// after that.
void UnitSystem::destroy() {
  for (UnitBase* unit : mAddUnitList) delete unit;
  mAddUnitList.clear();
  for (UnitBase* unit : mRemoveUnitList) {
    // Taken out of the live list first, so that the loop over mUnitList below cannot delete the
    // same unit again.
    mUnitList.remove(unit);
    delete unit;
  }
  mRemoveUnitList.clear();
  for (UnitBase* unit : mUnitList) delete unit;
  mUnitList.clear();
  mOrderList.clear();
  for (Pass& pass : mPasses) {
    delete pass.mpCallback;
    pass.mpCallback = nullptr;
  }
  DEV_TRACE("UnitSystem : end.\n");
  UnitSystem* instance = mpInstance;
  mpInstance = nullptr;
  delete instance;
}

void UnitSystem::addUnit(UnitBase* unit) {
  DEV_CHECK(mUnitList.find(unit) == mUnitList.end(), "Unit already exists in mUnitList.");
  DEV_CHECK(mAddUnitList.find(unit) == mAddUnitList.end(), "Unit already exists in mAddUnitList.");
  DEV_CHECK(mRemoveUnitList.find(unit) == mRemoveUnitList.end(),
            "Unit already exists in mRemoveUnitList.");
  // Just the pending list grows here, so a unit may add others while a pass walks the order list;
  // the bit tells that the unit is not merged yet.
  unit->setSystemStatus(unit->getSystemStatus() | UnitBase::eSystemStatusPendingAdd);
  mAddUnitList.addLast(unit);
}

void UnitSystem::removeUnit(UnitBase* unit) {
  DEV_CHECK(mRemoveUnitList.find(unit) == mRemoveUnitList.end(),
            "Unit already exists in mRemoveUnitList.");
  // Marking changes no list, so a unit can be removed during a pass, and later passes and the
  // drawing of that frame still reach it. A second call before postprocess sets the same bit
  // again; after postprocess the check above fails.
  unit->setSystemStatus(unit->getSystemStatus() | UnitBase::eSystemStatusRemoving);
}

void UnitSystem::setPriorityGroupName(unsigned int index, const char* name) {
  const u32 hash = Utils::hash(name);
  // The group's own hash counts too, so giving a group the name it already has fails the check.
  // Dependencies hold pointers to groups, so a rename leaves the group order valid, but units with
  // the old hash stop matching at the next preprocess.
  DEV_CHECK(findPriorityGroup(hash) == nullptr, "PriorityGroup already exist or hash conflict.");
  mPriorityGroups[index].name = name;
  mPriorityGroups[index].hash = hash;
}

UnitSystem::sPriorityGroup* UnitSystem::findPriorityGroup(u32 hash) {
  for (sPriorityGroup& group : mPriorityGroups)
    if (group.hash == hash) return &group;
  return nullptr;
}

void UnitSystem::addPriorityGroupDependency(const char* group, const char* after) {
  sPriorityGroup* dependent = findPriorityGroup(Utils::hash(group));
  sPriorityGroup* first = findPriorityGroup(Utils::hash(after));
  if (!dependent || !first) return;
  // The same pair added twice is stored twice, which does not change the level. A group made to
  // run after itself can't be placed and trips the cycle check when the order is built.
  dependent->dependencies.addLast(first);
  mPriorityGroupDirty = true;
}

void UnitSystem::removePriorityGroupDependency(const char* group, const char* after) {
  sPriorityGroup* dependent = findPriorityGroup(Utils::hash(group));
  sPriorityGroup* first = findPriorityGroup(Utils::hash(after));
  if (!dependent || !first) return;
  dependent->dependencies.remove(first);
  mPriorityGroupDirty = true;
}

void UnitSystem::setCategoryName(unsigned int index, const char* name) {
  mCategoryNames[index] = name;
}

void UnitSystem::setPassName(unsigned int index, const char* name) { mPasses[index].mName = name; }

void UnitSystem::setPassCallback(unsigned int index, PassCallback* callback) {
  // Null takes the callback away, and update then skips the call.
  delete mPasses[index].mpCallback;
  mPasses[index].mpCallback = callback;
}

void UnitSystem::setup() { addUpdateDependency(HIDSystem::getInstance()); }

// The merge comes first so that new units already run in this frame, and the group order comes
// before the order list, which is laid out from it.
void UnitSystem::preprocess() {
  for (UnitBase* unit : mAddUnitList) {
    mUnitList.addLast(unit);
    unit->setSystemStatus(unit->getSystemStatus() &
                          ~static_cast<u32>(UnitBase::eSystemStatusPendingAdd));
  }
  mAddUnitList.clear();
  if (mPriorityGroupDirty) {
    buildPriorityGroupOrder();
    mPriorityGroupDirty = false;
  }
  buildOrderList();
}

// Sorts the groups into levels, where a group's level lies after those of its dependencies. If
// group 2 runs after 5 and group 3 after 2, level 0 takes the other fourteen groups, level 1 takes
// 2 and level 2 takes 3: 16 groups and 3 nulls.
void UnitSystem::buildPriorityGroupOrder() {
  mPriorityGroupOrder.clear();
  // The level each group was placed in; -1 while it waits.
  int level[kPriorityGroupNum];
  unsigned int pending[kPriorityGroupNum];
  unsigned int pendingNum = 0;
  for (unsigned int i = 0; i < kPriorityGroupNum; ++i) {
    if (mPriorityGroups[i].dependencies.empty()) {
      mPriorityGroupOrder.addLast(&mPriorityGroups[i]);
      level[i] = 0;
    } else {
      pending[pendingNum++] = i;
      level[i] = -1;
    }
  }
  mPriorityGroupOrder.addLast(nullptr);
  for (int current = 1; pendingNum != 0; ++current) {
    // Only groups placed in an earlier level count as placed while this level is built.
    unsigned int kept = 0;
    unsigned int placed = 0;
    for (unsigned int p = 0; p < pendingNum; ++p) {
      const sPriorityGroup& group = mPriorityGroups[pending[p]];
      bool ready = true;
      for (sPriorityGroup* dependency : group.dependencies) {
        // The dependencies point into mPriorityGroups, so the difference is the group's index. The
        // test against current keeps group 3 above out of level 1, though 2 was placed a moment
        // earlier; otherwise the two could run at the same time.
        const int at = level[dependency - mPriorityGroups];
        if (at < 0 || at >= current) ready = false;
      }
      if (ready) {
        mPriorityGroupOrder.addLast(&mPriorityGroups[pending[p]]);
        level[pending[p]] = current;
        ++placed;
      } else {
        // Compacts the waiting groups in place; kept does not pass p, so no unread entry is
        // overwritten.
        pending[kept++] = pending[p];
      }
    }
    // A cycle would leave its groups waiting for ever.
    DEV_CHECK(placed != 0, "PriorityGroup dependency is cyclic.");
    pendingNum = kept;
    mPriorityGroupOrder.addLast(nullptr);
  }
}

void UnitSystem::buildOrderList() {
  mOrderList.clear();
  for (sPriorityGroup& group : mPriorityGroups) group.units.clear();
  for (UnitBase* unit : mUnitList) {
    // Tested once a frame. A unit without this bit is missing from the order list and so is not
    // drawn either, whatever its draw bit says.
    if (!(unit->getStatus() & UnitBase::eStatusUpdate)) continue;
    if (sPriorityGroup* group = findPriorityGroup(unit->getPriorityGroup()))
      group->units.addLast(unit);
  }
  for (sPriorityGroup* group : mPriorityGroupOrder) {
    if (!group) {
      // Empty levels get their null too. With A and B on level 0 and C on level 1 the list is A,
      // B, null, C, null, which runPass cuts into the runs [0, 2) and [3, 4).
      mOrderList.addLast(nullptr);
      continue;
    }
    for (UnitBase* unit : group->units) mOrderList.addLast(unit);
  }
}

void UnitSystem::update() {
  // Read once, so that the passes of a frame share one time step.
  mDelta = Application::getInstance()->getDeltaTime();
  for (unsigned int p = 0; p < kPassNum; ++p) {
    if (!mPasses[p].mEnable) continue;
    runPass(p);
    // Runs on the calling thread once the pass's jobs are done; a disabled pass skips its callback
    // as well.
    if (mPasses[p].mpCallback) (*mPasses[p].mpCallback)();
  }
}

void UnitSystem::runPass(unsigned int index) {
  // A unit's update pass is a mask: the value 5 runs it in passes 0 and 2.
  const u32 bit = 1u << index;
  JobSystem* jobs = JobSystem::getInstance();
  if (!mPasses[index].mParallel || !jobs) {
    for (UnitBase* unit : mOrderList)
      if (unit && (unit->getUpdatePass() & bit)) unit->update(mDelta);
    return;
  }
  // One batch per level: a level starts only once the previous one is done.
  const unsigned int count = mOrderList.size();
  unsigned int begin = 0;
  for (unsigned int i = 0; i < count; ++i) {
    if (mOrderList[i]) continue;
    addRangeJobs(jobs, begin, i, bit, false);
    jobs->executeJob();
    begin = i + 1;
  }
  // The list as built ends with a null, so begin equals count here and nothing more is queued; a
  // last run without a closing null would be taken up here.
  addRangeJobs(jobs, begin, count, bit, false);
  jobs->executeJob();
}

// The units of a run are split evenly by count; each job walks its share in order, so with one
// thread the units run in order-list order as they would one job each.
void UnitSystem::addRangeJobs(JobSystem* jobs, unsigned int begin, unsigned int end, u32 bit,
                              bool draw) {
  if (begin >= end) return;
  const unsigned int units = end - begin;
  // With one thread and 100 units this gives 16 jobs, the first four taking [0, 6), [6, 12), [12,
  // 18) and [18, 25). The cap at kRangeNum keeps j inside mRanges, and the cap at units leaves no
  // job empty.
  unsigned int jobNum = jobs->getJobThreadNum() * kJobsPerThread;
  if (jobNum > kRangeNum) jobNum = kRangeNum;
  if (jobNum > units) jobNum = units;
  for (unsigned int j = 0; j < jobNum; ++j) {
    sRange& range = mRanges[j];
    // The product is taken in 64 bits so that it can't overflow. One job's end is the same
    // expression as the next one's begin, so the shares meet without gap or overlap.
    range.begin = begin + static_cast<unsigned int>(static_cast<u64>(units) * j / jobNum);
    range.end = begin + static_cast<unsigned int>(static_cast<u64>(units) * (j + 1) / jobNum);
    range.bit = bit;
    if (draw) {
      jobs->addJob(
          new JobSystem::ThreadUniqueJob<UnitSystem>(this, &UnitSystem::drawRange, &range));
    } else {
      jobs->addJob(new JobSystem::Job<UnitSystem>(this, &UnitSystem::updateRange, &range));
    }
  }
}

// Needs no null test, because runPass cuts its runs at the nulls.
void UnitSystem::updateRange(void* data) {
  const sRange& range = *static_cast<const sRange*>(data);
  for (unsigned int i = range.begin; i < range.end; ++i) {
    UnitBase* unit = mOrderList[i];
    if (unit->getUpdatePass() & range.bit) unit->update(mDelta);
  }
}

void UnitSystem::drawRange(void* data, void* context) {
  const sRange& range = *static_cast<const sRange*>(data);
  DrawContext* target = static_cast<DrawContext*>(context);
  for (unsigned int i = range.begin; i < range.end; ++i) {
    const UnitBase* unit = mOrderList[i];
    // The draw batch spans the whole order list, so the nulls between levels do turn up here. The
    // bit of the range is a view bit in this case, not a pass bit.
    if (unit && (unit->getStatus() & UnitBase::eStatusDraw) && (unit->getView() & range.bit))
      unit->draw(target);
  }
}

void UnitSystem::draw(DrawContext* context) {
  const u32 viewBit = 1u << context->getView();
  JobSystem* jobs = JobSystem::getInstance();
  if (!jobs) {
    for (UnitBase* unit : mOrderList)
      if (unit && (unit->getStatus() & UnitBase::eStatusDraw) && (unit->getView() & viewBit))
        unit->draw(context);
    return;
  }
  // The calling thread draws into the view's context, every other thread into a pool context
  // with the same state. Drawing has no level barriers: the whole order list is one batch.
  RenderSystem* render = RenderSystem::getInstance();
  const unsigned int threadNum = jobs->getJobThreadNum();
  jobs->setThreadUniqueData(0, context);
  for (unsigned int i = 1; i < threadNum; ++i) {
    DrawContext* copy = render->popContext();
    copy->duplicate(context);
    jobs->setThreadUniqueData(i, copy);
  }
  addRangeJobs(jobs, 0, mOrderList.size(), viewBit, true);
  jobs->executeJob();
  // The pool contexts go back only after executeJob, when no job draws into them any more.
  // Clearing the slots keeps a later batch from finding a context of this view.
  for (unsigned int i = 1; i < threadNum; ++i) {
    render->pushContext(static_cast<DrawContext*>(jobs->getThreadUniqueData(i)));
    jobs->setThreadUniqueData(i, nullptr);
  }
  jobs->setThreadUniqueData(0, nullptr);
}

void UnitSystem::postprocess() {
  // Deleting before collecting gives the one-frame delay. In the other order a unit would be freed
  // while the order list still points to it.
  for (UnitBase* unit : mRemoveUnitList) delete unit;
  mRemoveUnitList.clear();
  for (LinkIterator<UnitBase> it = mUnitList.begin(); it != mUnitList.end();) {
    UnitBase* unit = *it;
    if (unit->getSystemStatus() & UnitBase::eSystemStatusRemoving) {
      mRemoveUnitList.addLast(unit);
      // remove yields the iterator to go on from, so only the other branch advances.
      it = mUnitList.remove(it);
    } else {
      ++it;
    }
  }
}

void UnitSystem::makePropertyList(PropertyList&) {}

void UnitSystem::makeUIList(List<UIBase>& list) {
  UIList* table = new UIList(false);
  // The rows are the live Pass objects, not copies. The column widths add up to 304, 2 less than
  // the table's width.
  table->setObjectArray(mPasses, kPassNum);
  table->addColumn("Name", ePropertyConstString, 96, UIList::eColumnAlignmentCenter);
  table->addColumn("Enable", ePropertyBool, 64, UIList::eColumnAlignmentCenter);
  table->addColumn("Parallel", ePropertyBool, 64, UIList::eColumnAlignmentCenter);
  table->addColumn("Callback", ePropertyBool, 80, UIList::eColumnAlignmentCenter);
  table->setSize(sSize(306, 146));
  list.addLast(table);
}
