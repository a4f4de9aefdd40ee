// The engine system that owns every unit. Each frame it merges the units added since the last
// frame, lays them out in an order derived from priority groups and their dependencies, runs up
// to eight update passes over that order (a parallel pass runs the units of one priority-group
// level concurrently as one batch of jobs, level after level), draws the units of each game view
// when the view system asks, and deletes removed units one frame after their removal was seen,
// never in the middle of a frame.
#pragma once

#include "engine/jobsystem.h"
#include "engine/system.h"
#include "foundation/functor.h"
#include "foundation/list.h"
#include "foundation/vector.h"

class DrawContext;
class PropertyList;
class UnitBase;

class UnitSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(UnitSystem, "System")

 public:
  typedef FunctorIntermediate<void, unsigned int> PassCallback;

  // One update pass: "Pass0" to "Pass7". Pass 0 is enabled and parallel, the others disabled
  // and serial; none has a callback.
  class Pass : public ObjectBase {
   public:
    Pass();
    ~Pass() override;

    // "Name", "Enable", "Parallel", "Callback" (true while one is set; writing it does nothing).
    void makePropertyList(PropertyList& list) override;

    bool hasCallback() const { return mpCallback != nullptr; }
    void setCallback(bool) {}

    const char* mName;  // the caller's text, not copied
    bool mEnable;
    bool mParallel;
    PassCallback* mpCallback;  // owned

   private:
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
  };

  // A unit belongs to the group whose hash is its priority-group field. Unnamed groups keep
  // the hash 0xFFFFFFFF, a new unit's field, so such a unit joins the first unnamed group.
  struct sPriorityGroup {
    const char* name;  // the caller's text, not copied
    u32 hash;
    Vector<sPriorityGroup> dependencies;  // the groups this one runs after
    Vector<UnitBase> units;               // this frame's units of the group, in mUnitList order
  };

  static const unsigned int kPassNum = 8;
  static const unsigned int kPriorityGroupNum = 16;
  static const unsigned int kCategoryNum = 16;

  static UnitSystem* create();
  static UnitSystem* getInstance() { return mpInstance; }
  // Deletes every unit (pending, removed and live), the pass callbacks, then the system.
  void destroy() override;

  // A second instance while one exists is the fatal "UnitSystem already instanced.".
  UnitSystem();
  ~UnitSystem() override;

  // Takes ownership; the unit joins the frame at the next preprocess. A unit the system already
  // knows is fatal, naming the list it is in.
  void addUnit(UnitBase* unit);
  // Marks the unit; the postprocess of this frame takes it out, the next one deletes it.
  void removeUnit(UnitBase* unit);
  // The units of the context's view, one job each, into one draw context per thread.
  void draw(DrawContext* context);

  // Indices below 16; the system does not test them. A hash another group has is fatal.
  void setPriorityGroupName(unsigned int index, const char* name);
  sPriorityGroup* findPriorityGroup(u32 hash);
  // Groups missing by name are ignored.
  void addPriorityGroupDependency(const char* group, const char* after);
  void removePriorityGroupDependency(const char* group, const char* after);
  void setCategoryName(unsigned int index, const char* name);
  const char* getCategoryName(unsigned int index) const { return mCategoryNames[index]; }
  // Indices below 8.
  void setPassName(unsigned int index, const char* name);
  void setPassEnable(unsigned int index, bool enable) { mPasses[index].mEnable = enable; }
  void setPassParallel(unsigned int index, bool parallel) { mPasses[index].mParallel = parallel; }
  // Owns the functor and deletes the one it replaces.
  void setPassCallback(unsigned int index, PassCallback* callback);
  const Pass& getPass(unsigned int index) const { return mPasses[index]; }

  // The update runs after the HID system's.
  void setup() override;
  // Merges the added units, rebuilds the group order when the dependencies changed and the
  // order list every frame.
  void preprocess() override;
  // The enabled passes, 0 to 7.
  void update() override;
  // Deletes the units removed a frame ago, then takes out those removed this frame.
  void postprocess() override;

  // Nothing is saved with the settings.
  void makePropertyList(PropertyList& list) override;
  // The inspector's list of the eight passes; selecting or deciding a row does nothing.
  void makeUIList(List<UIBase>& list) override;

  const List<UnitBase>& getUnitList() const { return mUnitList; }
  const Vector<UnitBase>& getAddUnitList() const { return mAddUnitList; }
  const Vector<UnitBase>& getRemoveUnitList() const { return mRemoveUnitList; }
  // The units in update order, a null entry closing each level.
  const Vector<UnitBase>& getOrderList() const { return mOrderList; }
  // The groups in level order, a null entry closing each level.
  const Vector<sPriorityGroup>& getPriorityGroupOrder() const { return mPriorityGroupOrder; }
  const sPriorityGroup& getPriorityGroup(unsigned int index) const {
    return mPriorityGroups[index];
  }
  float getDeltaTime() const { return mDelta; }

 private:
  UnitSystem(const UnitSystem&) = delete;
  UnitSystem& operator=(const UnitSystem&) = delete;

  // A run of the order list that one job updates or draws: the units from begin up to end
  // (no null among them) with the pass bit or the view bit.
  struct sRange {
    unsigned int begin;
    unsigned int end;
    u32 bit;
  };
  // Jobs per thread in one batch: enough to even out units of unequal cost, and threads that
  // get a core late or lose it for a while on a busy machine.
  static const unsigned int kJobsPerThread = 16;
  static const unsigned int kRangeNum = JobSystem::kMaxThreadNum * kJobsPerThread;

  void buildPriorityGroupOrder();
  void buildOrderList();
  void runPass(unsigned int index);
  // Queues the run [begin, end) of the order list as up to kJobsPerThread jobs per thread.
  void addRangeJobs(JobSystem* jobs, unsigned int begin, unsigned int end, u32 bit, bool draw);
  // Job bodies.
  void updateRange(void* range);
  void drawRange(void* range, void* context);

  Pass mPasses[kPassNum];
  float mDelta;
  bool mPriorityGroupDirty;
  List<UnitBase> mUnitList;
  Vector<UnitBase> mAddUnitList;
  Vector<UnitBase> mRemoveUnitList;
  Vector<UnitBase> mOrderList;
  sPriorityGroup mPriorityGroups[kPriorityGroupNum];
  Vector<sPriorityGroup> mPriorityGroupOrder;
  const char* mCategoryNames[kCategoryNum];
  // The runs of the batch being run; a batch ends before the next one's are made.
  sRange mRanges[kRangeNum];

  static UnitSystem* mpInstance;
};
