/*
 * Gives a derived system its defaults, with all three frame phases on, empty hooks and no
 * dependencies, and serves working memory from the shared allocator or the heap.
 */
#include "engine/system.h"

#include "foundation/debug.h"

AllocatorBase* System::mpAllocator = nullptr;

System::System()
    : mPreprocessEnable(true),
      mUpdateEnable(true),
      mPostprocessEnable(true),
      mPreprocessDependency(0),
      mUpdateDependency(0),
      mPostprocessDependency(0),
      mDestroyDependency(0) {}

System::~System() {}

void System::preprocess() {}

void System::update() {}

void System::postprocess() {}

void System::setup() {}

void System::setProcessEnable(bool preprocess, bool update, bool postprocess) {
  // All three flags are replaced together, so ResourceSystem's (false, true, false) leaves it the
  // update phase alone.
  mPreprocessEnable = preprocess;
  mUpdateEnable = update;
  mPostprocessEnable = postprocess;
}

void System::clearDependency() {
  mPreprocessDependency.clear();
  mUpdateDependency.clear();
  mPostprocessDependency.clear();
  mDestroyDependency.clear();
}

void System::setAllocator(AllocatorBase* allocator) {
  DEV_CHECK(mpAllocator == nullptr, "Allocator already set.");
  mpAllocator = allocator;
}

void* System::allocate(unsigned int size) {
  if (mpAllocator) return mpAllocator->allocate(static_cast<int>(size), kAllocationAlignment);
  return new char[size];
}

void System::deallocate(void* pointer) {
  // The branch follows the allocator set now, not the one that made the block, so setAllocator
  // must come before the first allocate.
  if (mpAllocator) {
    mpAllocator->deallocate(pointer);
  } else if (pointer) {
    delete[] static_cast<char*>(pointer);
  }
}
