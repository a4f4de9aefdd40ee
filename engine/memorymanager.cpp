/*
 * Keeps one list of allocators, with the global one at the front and the created ones behind it in
 * order of creation. Both create methods take their memory from the global allocator and append
 * the result, which the manager goes on owning.
 */
#include "engine/memorymanager.h"

#include "foundation/debug.h"
#include "foundation/singleton.h"

MemoryManager* MemoryManager::mpInstance = nullptr;

QUORVEL_SINGLETON_CREATE(MemoryManager)
QUORVEL_SINGLETON_DESTROY(MemoryManager)

MemoryManager::MemoryManager() : mAllocators(0) {
  QUORVEL_SINGLETON_CLAIM(MemoryManager);
  DEV_TRACE("MemoryManager : start.\n");
  // This has to be the first entry, because the destructor skips index 0 and deletes the rest.
  mAllocators.addLast(AllocatorBase::getGlobalAllocator());
}

MemoryManager::~MemoryManager() {
  // In creation order; each destructor runs its allocator's leak check. "Global" lives on
  // until the program's static objects go.
  for (unsigned int i = 1; i < mAllocators.size(); ++i) delete mAllocators[i];
  mAllocators.clear();
  DEV_TRACE("MemoryManager : end.\n");
}

AllocatorBase* MemoryManager::createAllocator(unsigned int size, const char* name) {
  AllocatorBase* allocator =
      new GPAllocator(size, name, AllocatorBase::getGlobalAllocator(), kSmallBlockThreshold, true);
  // Listing it is what gets it deleted with the manager, so callers must not delete it.
  mAllocators.addLast(allocator);
  return allocator;
}

AllocatorBase* MemoryManager::createBlockAllocator(unsigned int blockSize, unsigned int count,
                                                   const char* name) {
  AllocatorBase* allocator =
      new BlockAllocator(blockSize, count, name, AllocatorBase::getGlobalAllocator(), true);
  mAllocators.addLast(allocator);
  return allocator;
}
