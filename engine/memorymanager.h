// Registry of the named allocators. It creates them on request, all carved from the "Global"
// heap, lists them for the statistics overlay, and deletes them in creation order when the
// program ends, which is when each one reports the blocks that were never given back.
#pragma once

#include "foundation/allocator.h"
#include "foundation/vector.h"
#include "object/objectbase.h"

class MemoryManager : public ObjectBase {
  QUORVEL_TYPEINFO_SINGLETON(MemoryManager, "ObjectBase")

 public:
  // Made by the Application constructor before anything uses a named allocator.
  static MemoryManager* create();
  static MemoryManager* getInstance() { return mpInstance; }
  // Deletes the manager and with it every allocator it created; after all systems are gone.
  static void destroy();

  // A second manager while one exists is fatal. Entry 0 is "Global", listed but not owned.
  MemoryManager();
  ~MemoryManager() override;

  // The allocators keep the name pointer itself: pass string literals.
  // General-purpose, small-block threshold 32, thread-safe.
  AllocatorBase* createAllocator(unsigned int size, const char* name);
  // Thread-safe.
  AllocatorBase* createBlockAllocator(unsigned int blockSize, unsigned int count, const char* name);

  unsigned int getAllocatorNum() const { return mAllocators.size(); }
  AllocatorBase* getAllocator(unsigned int index) const { return mAllocators[index]; }

 private:
  static const int kSmallBlockThreshold = 32;

  Vector<AllocatorBase> mAllocators;

  static MemoryManager* mpInstance;
};
