// Base of every engine system. The SystemManager drives the systems through setup, the three
// frame phases (preprocess, update, postprocess) and destruction; each system says here in
// which frame phases it takes part and which systems must come before it in each phase and at
// destruction. It also carries a lock for state that job threads share, and all systems share
// one class-wide allocator for their working memory.
#pragma once

#include "foundation/allocator.h"
#include "foundation/list.h"
#include "foundation/multithread.h"
#include "object/objectbase.h"

class System : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(System, "ObjectBase")

 public:
  System();
  ~System() override;

  // After the operations of ObjectBase, in this order.
  // Each system deletes itself and clears its singleton pointer.
  virtual void destroy() = 0;
  virtual void preprocess();
  virtual void update();
  virtual void postprocess();
  // Systems declare their dependencies here, once every system of the application exists.
  virtual void setup();

  // Derived constructors switch off the phases in which they have nothing to do.
  void setProcessEnable(bool preprocess, bool update, bool postprocess);
  bool isPreprocessEnable() const { return mPreprocessEnable; }
  bool isUpdateEnable() const { return mUpdateEnable; }
  bool isPostprocessEnable() const { return mPostprocessEnable; }

  // This system's phase then runs after the given system's. No check for duplicates or null:
  // a null entry (a system that did not exist) counts as met when the orders are resolved.
  void addPreprocessDependency(System* system) { mPreprocessDependency.addLast(system); }
  void addUpdateDependency(System* system) { mUpdateDependency.addLast(system); }
  void addPostprocessDependency(System* system) { mPostprocessDependency.addLast(system); }
  void addDestroyDependency(System* system) { mDestroyDependency.addLast(system); }
  const List<System>& getPreprocessDependency() const { return mPreprocessDependency; }
  const List<System>& getUpdateDependency() const { return mUpdateDependency; }
  const List<System>& getPostprocessDependency() const { return mPostprocessDependency; }
  const List<System>& getDestroyDependency() const { return mDestroyDependency; }
  void clearDependency();

  // Re-entrant; any thread. Never held across a frame phase.
  void lock() { mCriticalSection.enter(); }
  void unlock() { mCriticalSection.leave(); }

  // Set once ("System" allocator); until then the global heap serves.
  static void setAllocator(AllocatorBase* allocator);
  static AllocatorBase* getAllocator() { return mpAllocator; }
  // Working memory from the class-wide allocator. Objects are built in it, so blocks are
  // aligned for any member (16 bytes).
  void* allocate(unsigned int size);
  void deallocate(void* pointer);

  static const unsigned int kAllocationAlignment = 16;

 private:
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  bool mPreprocessEnable;
  bool mUpdateEnable;
  bool mPostprocessEnable;
  List<System> mPreprocessDependency;
  List<System> mUpdateDependency;
  List<System> mPostprocessDependency;
  List<System> mDestroyDependency;
  CriticalSection mCriticalSection;

  static AllocatorBase* mpAllocator;
};
