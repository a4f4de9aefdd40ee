#include <cstdlib>

#include "foundation/allocator.h"
#include "foundation/debug.h"

static_assert(BlockAllocator::kBlockAlignment % alignof(void*) == 0 &&
                  BlockAllocator::kBlockAlignment >= sizeof(void*),
              "A block must be able to hold and align a pointer");
static_assert(BlockAllocator::kBlockAlignment % alignof(std::max_align_t) == 0,
              "Blocks hold objects of any fundamental alignment");

namespace {

// The block size as asked rounded up to the block alignment; 0 still makes a real block.
u64 roundedBlockSize(unsigned int blockSize) {
  const u64 mask = BlockAllocator::kBlockAlignment - 1;
  u64 rounded = (static_cast<u64>(blockSize) + mask) & ~mask;
  return rounded == 0 ? BlockAllocator::kBlockAlignment : rounded;
}

unsigned int heapSizeFor(unsigned int blockSize, unsigned int count) {
  u64 size = roundedBlockSize(blockSize) * count;
  // A heap past 32 bits cannot be described, let alone obtained.
  if (size > 0xFFFFFFFFu) dev_assert("Not enough memory.", __FILE__, __LINE__);
  return static_cast<unsigned int>(size);
}

class ScopedSpin {
public:
  ScopedSpin(SpinLock& lock, bool enabled) : mLock(lock), mEnabled(enabled) {
    if (mEnabled) mLock.lock();
  }
  ~ScopedSpin() {
    if (mEnabled) mLock.unlock();
  }

private:
  SpinLock& mLock;
  bool mEnabled;
};

}  // namespace

BlockAllocator::BlockAllocator(unsigned int blockSize, unsigned int count, const char* name,
                               AllocatorBase* parent, bool threadSafe)
    : AllocatorBase(heapSizeFor(blockSize, count), name, parent, threadSafe),
      mBlockSize(static_cast<unsigned int>(roundedBlockSize(blockSize))),
      mCount(count),
      mppStackBase(nullptr),
      mppStackTop(nullptr) {
  u64 stackSize = static_cast<u64>(count) * sizeof(void*);
  void* storage = nullptr;
  if (mpParent) {
    if (stackSize <= 0x7FFFFFFFu) {
      storage = mpParent->allocate(static_cast<int>(stackSize), alignof(void*));
    }
  } else {
    storage = std::malloc(stackSize ? stackSize : 1);
  }
  if (!storage) DEV_ERROR("Not enough memory.");
  mppStackBase = static_cast<void**>(storage);
  fillStack();
}

BlockAllocator::~BlockAllocator() {
  if (static_cast<unsigned int>(mppStackTop - mppStackBase) != mCount) {
    DEV_TRACE("%s : leak detected.\n", mpName);
    dev_assert("Memory leak detected.", __FILE__, __LINE__);
  }
  if (mpParent) {
    mpParent->deallocate(mppStackBase);
  } else {
    std::free(mppStackBase);
  }
}

// Pushes block 0 first, so blocks are handed out from the top of the heap downward.
void BlockAllocator::fillStack() {
  char* heap = static_cast<char*>(mpHeap);
  mppStackTop = mppStackBase;
  for (unsigned int i = 0; i < mCount; ++i) {
    *mppStackTop++ = heap + static_cast<u64>(i) * mBlockSize;
  }
}

void* BlockAllocator::allocate(int size, unsigned int) {
  u64 magnitude = size < 0 ? 0 - static_cast<s64>(size) : static_cast<u64>(size);
  if (magnitude > mBlockSize) {
    dev_assert("Requested size is larger than block size.", __FILE__, __LINE__);
  }
  void* block = nullptr;
  {
    ScopedSpin hold(mLock, mThreadSafe);
    if (mppStackTop != mppStackBase) block = *--mppStackTop;
  }
  if (!block) DEV_TRACE("BlockAllocator : Stack underflow.\n");
  return block;
}

void BlockAllocator::deallocate(void* block) {
  if (!block) return;
  std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(mpHeap);
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
  if (at < heap || at >= heap + mHeapSize || (at - heap) % mBlockSize != 0) {
    dev_assert("Deallocation block does not exist.", __FILE__, __LINE__);
  }
  ScopedSpin hold(mLock, mThreadSafe);
  // With every block already free, this one was given back twice: a push would write past
  // the stack.
  if (static_cast<unsigned int>(mppStackTop - mppStackBase) == mCount) {
    dev_assert("Deallocation block does not exist.", __FILE__, __LINE__);
  }
  *mppStackTop++ = block;
}

void BlockAllocator::clear() {
  if (static_cast<unsigned int>(mppStackTop - mppStackBase) != mCount) {
    dev_assert("Memory leak detected.", __FILE__, __LINE__);
  }
  fillStack();
}

unsigned int BlockAllocator::getUsedSize() const {
  // Taken under the lock: the statistics overlay reads it while job threads allocate.
  ScopedSpin hold(mLock, mThreadSafe);
  return mBlockSize * (mCount - static_cast<unsigned int>(mppStackTop - mppStackBase));
}
