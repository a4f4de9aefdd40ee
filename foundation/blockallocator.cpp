#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/allocator.h"
#include "foundation/debug.h"
#include "platform/thread.h"

static_assert(BlockAllocator::kBlockAlignment % alignof(void*) == 0 &&
                  BlockAllocator::kBlockAlignment >= sizeof(void*),
              "A block must be able to hold and align a pointer");
static_assert(BlockAllocator::kBlockAlignment % alignof(std::max_align_t) == 0,
              "Blocks hold objects of any fundamental alignment");

namespace {

// A thread's stack holds this many blocks; it takes and gives back half of them at a time, so
// a thread that allocates and frees around one level reaches the shared stack rarely.
const unsigned int kCacheBlocks = 64;
const unsigned int kCacheMove = kCacheBlocks / 2;
// Allocators one thread keeps a stack for; beyond them its requests use the shared stack.
const unsigned int kThreadCaches = 8;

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

// Guards every allocator's list of thread stacks and each stack's link to its allocator, so a
// thread that ends and an allocator that is destroyed never miss each other. Never destroyed:
// allocators and threads may end after every static object.
std::mutex& registryLock() {
  static std::mutex* sLock = new std::mutex();
  return *sLock;
}

std::atomic<u64> gNextSerial(1);

// What an allocator's owner word holds besides the serial of the thread that owns it.
const u64 kNoOwnerYet = 1;
const u64 kShared = 2;
std::atomic<u64> gNextThreadSerial(3);

// Whether the process barrier that ending an ownership needs is there; asked once.
bool processBarrierReady() {
  static const bool sReady = platform::registerProcessBarrier();
  return sReady;
}

}  // namespace

// The calling thread's serial as an owner, 0 until it first claims an allocator, so no owner
// word ever matches it before. Never reused: an allocator whose owner has ended is never
// taken for another thread's.
thread_local u64 tThreadSerial = 0;

// One thread's stack of free blocks of one allocator. Only its thread pushes and pops, but
// under its own lock, which others take only to count it, empty it or take a block from it.
struct alignas(64) BlockAllocator::sThreadCache {
  SpinLock lock;
  unsigned int count = 0;
  BlockAllocator* allocator = nullptr;  // null once the allocator is gone (registry lock)
  sThreadCache* next = nullptr;         // in the allocator's list (registry lock)
  void* blocks[kCacheBlocks];
};

// A thread's table of its stacks, by allocator serial (0: free slot). Plain data, so reaching
// it costs no initialisation check; the guard below gives the stacks back when the thread ends.
struct sCacheEntry {
  u64 serial;
  BlockAllocator::sThreadCache* cache;
};
thread_local sCacheEntry tCacheEntries[kThreadCaches];
thread_local bool tCachesClosed = false;

struct BlockAllocatorThreadCaches {
  bool armed = false;
  ~BlockAllocatorThreadCaches() {
    tCachesClosed = true;
    std::lock_guard<std::mutex> hold(registryLock());
    for (sCacheEntry& entry : tCacheEntries) {
      if (entry.serial == 0) continue;
      BlockAllocator::sThreadCache* cache = entry.cache;
      if (BlockAllocator* allocator = cache->allocator) {
        cache->lock.lock();
        allocator->spillCache(cache, cache->count);
        cache->lock.unlock();
        BlockAllocator::sThreadCache** link = &allocator->mpCaches;
        while (*link != cache) link = &(*link)->next;
        *link = cache->next;
      }
      delete cache;
      entry = sCacheEntry{0, nullptr};
    }
  }
};
thread_local BlockAllocatorThreadCaches tCacheGuard;

BlockAllocator::BlockAllocator(unsigned int blockSize, unsigned int count, const char* name,
                               AllocatorBase* parent, bool threadSafe)
    : AllocatorBase(heapSizeFor(blockSize, count), name, parent, threadSafe),
      mBlockSize(static_cast<unsigned int>(roundedBlockSize(blockSize))),
      mCount(count),
      mSizeSpan(u64(2) * mBlockSize),
      mOwner(kNoOwnerYet),
      mOwnerBusy(0),
      mppStackBase(nullptr),
      mppStackTop(nullptr),
      mppStackEnd(nullptr),
      mBlockShift(0),
      mOddInverse(1),
      mOddLimit(0),
      mSerial(gNextSerial.fetch_add(1, std::memory_order_relaxed)),
      mpCaches(nullptr),
      mUseCaches(false) {
  u64 odd = mBlockSize;
  while ((odd & 1) == 0) {
    odd >>= 1;
    ++mBlockShift;
  }
  // Newton's iteration doubles the correct low bits of the inverse modulo 2^64 each step.
  u64 inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  mOddInverse = inverse;
  mOddLimit = ~u64(0) / mBlockSize;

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
  mppStackEnd = mppStackBase + count;
  fillStack();
}

BlockAllocator::~BlockAllocator() {
  if (mThreadSafe) settleOwnership();
  unsigned int freeBlocks;
  {
    std::lock_guard<std::mutex> hold(registryLock());
    freeBlocks = countFreeBlocks();
    // The threads' stacks stay with their threads, which free them when they end.
    for (sThreadCache* cache = mpCaches; cache; cache = cache->next) cache->allocator = nullptr;
    mpCaches = nullptr;
  }
  if (freeBlocks != mCount) {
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

// A thread that finds the shared stack's lock held turns the threads' stacks on.
void BlockAllocator::lockShared() {
  if (!mThreadSafe || mLock.tryLock()) return;
  lockContended();
}

bool BlockAllocator::settleOwnership() const {
  u64 owner = mOwner.load(std::memory_order_acquire);
  if (owner == kShared) return false;
  if (owner == tThreadSerial) return true;
  if (owner == kNoOwnerYet) {
    if (tThreadSerial == 0) tThreadSerial = gNextThreadSerial.fetch_add(1);
    // Without the barrier the owner's requests would need a locked instruction anyway.
    const u64 claim = processBarrierReady() ? tThreadSerial : kShared;
    if (mOwner.compare_exchange_strong(owner, claim, std::memory_order_acq_rel)) {
      return claim != kShared;
    }
    if (owner == kShared) return false;
  }
  revokeOwnership();
  return false;
}

// Under the shared lock, so a thread that sees the ownership ended and takes the lock finds
// the owner out of its request.
void BlockAllocator::revokeOwnership() const {
  LockGuard<SpinLock> hold(mLock);
  if (mOwner.exchange(kShared, std::memory_order_acq_rel) == kShared) return;
  // The owner marks itself busy and then reads its word again with no fence between: after
  // the barrier either its mark is seen here or it sees the word ended.
  if (!platform::processBarrier()) DEV_ERROR("Could not run the process barrier.");
  for (;;) {
    for (int attempt = 0; attempt < 15; ++attempt) {
      if (mOwnerBusy.load(std::memory_order_acquire) == 0) return;
    }
    platform::yieldThread();
  }
}

void BlockAllocator::lockContended() {
  mUseCaches.store(true, std::memory_order_relaxed);
  mLock.lock();
}

unsigned int BlockAllocator::countFreeBlocks() const {
  // Every stack held at once, so no block moving between two of them is counted twice or not
  // at all. Owners take their own stack's lock before the shared one, and so does this.
  unsigned int freeBlocks = 0;
  for (sThreadCache* cache = mpCaches; cache; cache = cache->next) {
    cache->lock.lock();
    freeBlocks += cache->count;
  }
  {
    LockGuard<SpinLock> hold(mLock, mThreadSafe);
    freeBlocks += getSharedFreeCount();
  }
  for (sThreadCache* cache = mpCaches; cache; cache = cache->next) cache->lock.unlock();
  return freeBlocks;
}

BlockAllocator::sThreadCache* BlockAllocator::getThreadCache() {
  for (sCacheEntry& entry : tCacheEntries) {
    if (entry.serial == mSerial) return entry.cache;
  }
  return attachThreadCache();
}

BlockAllocator::sThreadCache* BlockAllocator::attachThreadCache() {
  // A thread that is ending gives its stacks back and keeps to the shared stack from then on.
  if (tCachesClosed) return nullptr;
  // Reached first here, so the guard is made (and will run) before any stack exists.
  tCacheGuard.armed = true;
  std::lock_guard<std::mutex> hold(registryLock());
  sCacheEntry* slot = nullptr;
  for (sCacheEntry& entry : tCacheEntries) {
    if (entry.serial != 0 && entry.cache->allocator == nullptr) {
      // Its allocator is gone.
      delete entry.cache;
      entry = sCacheEntry{0, nullptr};
    }
    if (entry.serial == 0 && slot == nullptr) slot = &entry;
  }
  if (slot == nullptr) return nullptr;
  sThreadCache* cache = new sThreadCache();
  cache->allocator = this;
  cache->next = mpCaches;
  mpCaches = cache;
  *slot = sCacheEntry{mSerial, cache};
  return cache;
}

// The top blocks of the shared stack, in their order, under the cache's lock.
void BlockAllocator::refillCache(sThreadCache* cache) {
  mLock.lock();
  unsigned int number = getSharedFreeCount();
  if (number > kCacheMove) number = kCacheMove;
  mppStackTop -= number;
  std::memcpy(cache->blocks, mppStackTop, number * sizeof(void*));
  cache->count = number;
  mLock.unlock();
}

// The cache's lowest blocks onto the shared stack, in their order, under the cache's lock.
void BlockAllocator::spillCache(sThreadCache* cache, unsigned int number) {
  mLock.lock();
  // More free blocks than blocks: one was given back twice, and the push would write past
  // the stack.
  if (getSharedFreeCount() + number > mCount) {
    dev_assert("Deallocation block does not exist.", __FILE__, __LINE__);
  }
  std::memcpy(mppStackTop, cache->blocks, number * sizeof(void*));
  mppStackTop += number;
  mLock.unlock();
  cache->count -= number;
  std::memmove(cache->blocks, cache->blocks + number, cache->count * sizeof(void*));
}

// Any free block left: the shared stack's top (another thread may have given some back
// since), else the top of some thread's stack.
void* BlockAllocator::takeFromAnyStack() {
  std::lock_guard<std::mutex> hold(registryLock());
  void* block = nullptr;
  mLock.lock();
  if (mppStackTop != mppStackBase) block = *--mppStackTop;
  mLock.unlock();
  for (sThreadCache* cache = mpCaches; cache && !block; cache = cache->next) {
    cache->lock.lock();
    if (cache->count != 0) block = cache->blocks[--cache->count];
    cache->lock.unlock();
  }
  return block;
}

template <class Request>
bool BlockAllocator::asOwner(Request request) {
  const u64 self = tThreadSerial;
  if (__builtin_expect(mOwner.load(std::memory_order_relaxed) != self, 0)) return false;
  mOwnerBusy.store(1, std::memory_order_relaxed);
  // The store stays before the second read; the processor's order is the barrier's work.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const bool owned = __builtin_expect(mOwner.load(std::memory_order_acquire) == self, 1);
  if (owned) request();
  mOwnerBusy.store(0, std::memory_order_release);
  return owned;
}

void* BlockAllocator::allocate(int size, unsigned int) {
  // -mBlockSize..mBlockSize moved up by mBlockSize: one unsigned comparison for both signs.
  if (static_cast<u64>(static_cast<s64>(size) + mBlockSize) > mSizeSpan) {
    dev_assert("Requested size is larger than block size.", __FILE__, __LINE__);
  }
  void* block = nullptr;
  if (asOwner([&] {
        if (mppStackTop != mppStackBase) block = *--mppStackTop;
      })) {
    return block ? block : reportUnderflow();
  }
  return allocateUnowned(size);
}

void BlockAllocator::reportNoBlock(unsigned int line) {
  dev_assert("Deallocation block does not exist.", __FILE__, line);
}

void* BlockAllocator::reportUnderflow() {
  DEV_TRACE("BlockAllocator : Stack underflow.\n");
  return nullptr;
}

void* BlockAllocator::allocateUnowned(int size) {
  if (useThreadCaches()) return allocateFromCache();
  if (mThreadSafe && settleOwnership()) return BlockAllocator::allocate(size, 0);
  // The shared stack: everything but the pop itself is out of line, so this stays a leaf.
  if (mThreadSafe && !mLock.tryLock()) lockContended();
  void* block = mppStackTop != mppStackBase ? *--mppStackTop : nullptr;
  unlockShared();
  if (!block) DEV_TRACE("BlockAllocator : Stack underflow.\n");
  return block;
}

void* BlockAllocator::allocateFromCache() {
  void* block = nullptr;
  if (sThreadCache* cache = getThreadCache()) {
    cache->lock.lock();
    if (cache->count == 0) refillCache(cache);
    if (cache->count != 0) block = cache->blocks[--cache->count];
    cache->lock.unlock();
    if (!block) block = takeFromAnyStack();
  } else {
    lockShared();
    if (mppStackTop != mppStackBase) block = *--mppStackTop;
    unlockShared();
  }
  if (!block) DEV_TRACE("BlockAllocator : Stack underflow.\n");
  return block;
}

void BlockAllocator::deallocate(void* block) {
  // Below the heap (null too) the offset wraps past its size.
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(mpHeap);
  if (__builtin_expect(offset >= mHeapSize || !isBlockStart(offset), 0)) {
    if (!block) return;
    reportNoBlock(__LINE__);
  }
  if (asOwner([&] {
        if (__builtin_expect(mppStackTop == mppStackEnd, 0)) reportNoBlock(__LINE__);
        *mppStackTop++ = block;
      })) {
    return;
  }
  deallocateUnowned(block);
}

void BlockAllocator::deallocateUnowned(void* block) {
  if (useThreadCaches()) {
    deallocateToCache(block);
    return;
  }
  if (mThreadSafe && settleOwnership()) {
    BlockAllocator::deallocate(block);
    return;
  }
  if (mThreadSafe && !mLock.tryLock()) lockContended();
  // With every block already free, this one was given back twice: a push would write past
  // the stack.
  if (mppStackTop == mppStackEnd) {
    dev_assert("Deallocation block does not exist.", __FILE__, __LINE__);
  }
  *mppStackTop++ = block;
  unlockShared();
}

void BlockAllocator::deallocateToCache(void* block) {
  if (sThreadCache* cache = getThreadCache()) {
    cache->lock.lock();
    if (cache->count == kCacheBlocks) spillCache(cache, kCacheMove);
    cache->blocks[cache->count++] = block;
    cache->lock.unlock();
    return;
  }
  lockShared();
  if (getSharedFreeCount() == mCount) {
    dev_assert("Deallocation block does not exist.", __FILE__, __LINE__);
  }
  *mppStackTop++ = block;
  unlockShared();
}

void BlockAllocator::clear() {
  if (mThreadSafe) settleOwnership();
  std::lock_guard<std::mutex> hold(registryLock());
  if (countFreeBlocks() != mCount) dev_assert("Memory leak detected.", __FILE__, __LINE__);
  for (sThreadCache* cache = mpCaches; cache; cache = cache->next) {
    cache->lock.lock();
    cache->count = 0;
    cache->lock.unlock();
  }
  LockGuard<SpinLock> holdStack(mLock, mThreadSafe);
  fillStack();
}

unsigned int BlockAllocator::getUsedSize() const {
  // Taken under the locks: the statistics overlay reads it while job threads allocate.
  if (mThreadSafe) settleOwnership();
  std::lock_guard<std::mutex> hold(registryLock());
  return mBlockSize * (mCount - countFreeBlocks());
}
