#include "foundation/allocator.h"

#include <cstdlib>

#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "platform/process.h"

AllocatorBase::AllocatorBase(unsigned int size, const char* name, AllocatorBase* parent,
                             bool threadSafe)
    : mpRaw(nullptr),
      mpHeap(nullptr),
      mHeapSize(size),
      mThreadSafe(threadSafe),
      mpName(name),
      mpParent(parent) {
  if (parent) {
    // A size past the signed range would read as a request for the parent's back end.
    if (size <= 0x7FFFFFFFu) mpRaw = parent->allocate(static_cast<int>(size), 128);
    mpHeap = mpRaw;
  } else {
    mpRaw = std::malloc(static_cast<std::size_t>(size) + 127);
    if (mpRaw) mpHeap = align128(mpRaw);
  }
  DEV_CHECK(mpHeap != nullptr, "Not enough memory.");
}

AllocatorBase::~AllocatorBase() {
  // Strings must never give a buffer back into a heap that is gone.
  AutoString::forgetAllocator(this);
  if (mpParent) {
    mpParent->deallocate(mpRaw);
  } else {
    std::free(mpRaw);
  }
}

namespace {

class GlobalAllocator : public GPAllocator {
 public:
  GlobalAllocator() : GPAllocator(134217728u, "Global", nullptr, 32, true) {}
  ~GlobalAllocator() override { mCheckLeakAtEnd = platform::hasMainReturned(); }
};

}  // namespace

AllocatorBase* AllocatorBase::getGlobalAllocator() {
  // Made on first use (thread-safe local static) and destroyed after main returns, after
  // every static object that was made before it asked for it.
  static GlobalAllocator sGlobal;
  return &sGlobal;
}

void* AllocatorBase::allocateForClass(AllocatorBase* classAllocator, unsigned int size,
                                      unsigned int alignment) {
  AllocatorBase* allocator = classAllocator ? classAllocator : getGlobalAllocator();
  void* block = allocator->allocate(static_cast<int>(size), alignment);
  DEV_CHECK(block, "Not enough memory.");
  return block;
}

void AllocatorBase::deallocateForClass(AllocatorBase* classAllocator, void* pointer) {
  if (!pointer) return;
  if (classAllocator && classAllocator->holds(pointer)) {
    classAllocator->deallocate(pointer);
  } else {
    getGlobalAllocator()->deallocate(pointer);
  }
}
