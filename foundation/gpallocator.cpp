#include <cstring>

#include "foundation/allocator.h"
#include "foundation/debug.h"

namespace {

const u32 kHeaderSize = sizeof(GPAllocator::sHeader);
// Sizes are rounded to this granule; a block is split only when this much would remain.
const u32 kGranule = 32;
const u32 kSplitMinimum = 64;

char* alignDown(char* pointer, unsigned int alignment) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(pointer);
  return reinterpret_cast<char*>(value & ~(static_cast<std::uintptr_t>(alignment) - 1));
}

// Holds an allocator's lock for a scope when the allocator is thread-safe.
class ScopedLock {
public:
  ScopedLock(CriticalSection& lock, bool enabled) : mLock(lock), mEnabled(enabled) {
    if (mEnabled) mLock.enter();
  }
  ~ScopedLock() {
    if (mEnabled) mLock.leave();
  }

private:
  CriticalSection& mLock;
  bool mEnabled;
};

}  // namespace

GPAllocator::GPAllocator(unsigned int size, const char* name, AllocatorBase* parent,
                         int threshold, bool threadSafe)
    : AllocatorBase(size, name, parent, threadSafe),
      mCheckLeakAtEnd(true),
      mpFreeHead(nullptr),
      mpFreeTail(nullptr),
      mThreshold(threshold),
      mCallCount(0) {
  // Room for one header and the smallest free area; anything less breaks the block chain.
  DEV_CHECK(size >= kHeaderSize + kGranule, "Invalid size.");
  makeSingleFreeBlock();
}

GPAllocator::~GPAllocator() {
  if (mCheckLeakAtEnd) checkLeak();
}

GPAllocator::sHeader* GPAllocator::headerAt(u32 reference) const {
  if (reference == 0) return nullptr;
  return reinterpret_cast<sHeader*>(static_cast<char*>(mpHeap) + (reference - 1));
}

u32 GPAllocator::referenceOf(const sHeader* header) const {
  if (!header) return 0;
  return static_cast<u32>(reinterpret_cast<const char*>(header) - static_cast<char*>(mpHeap)) + 1;
}

char* GPAllocator::blockEnd(sHeader* header) const {
  return reinterpret_cast<char*>(header) + kHeaderSize + header->size;
}

void GPAllocator::makeSingleFreeBlock() {
  sHeader* block = static_cast<sHeader*>(mpHeap);
  std::memset(block, 0, kHeaderSize);
  block->size = mHeapSize - kHeaderSize;
  mpFreeHead = block;
  mpFreeTail = block;
}

void* GPAllocator::allocate(int size, unsigned int align) {
  u64 magnitude = size < 0 ? 0 - static_cast<s64>(size) : static_cast<u64>(size);
  u32 rounded = magnitude == 0 ? kGranule
                              : static_cast<u32>((magnitude + kGranule - 1) & ~u64(kGranule - 1));
  unsigned int alignment = align > kMinimumAlignment ? align : kMinimumAlignment;

  void* result;
  {
    ScopedLock hold(mLock, mThreadSafe);
    ++mCallCount;
    if (size > mThreshold) {
      result = searchFront(rounded, alignment, static_cast<u32>(magnitude));
    } else {
      result = searchBack(rounded, alignment, static_cast<u32>(magnitude));
    }
  }
  if (!result) DEV_TRACE("Heap allocation failed.(%s:size = %d)", mpName, size);
  return result;
}

// First fit from the lowest address; the rest of the block stays free in its place.
void* GPAllocator::searchFront(u32 roundedSize, unsigned int alignment, u32 requestedSize) {
  for (sHeader* block = mpFreeHead; block; block = headerAt(block->next)) {
    char* start = reinterpret_cast<char*>(block) + kHeaderSize;
    char* end = blockEnd(block);
    char* candidate = static_cast<char*>(AllocatorBase::align(start, alignment));
    if (candidate > end || static_cast<u64>(end - candidate) < roundedSize) continue;

    u64 left = static_cast<u64>(end - candidate) - roundedSize;
    if (left < kSplitMinimum) {
      unlink(block);
    } else {
      sHeader* rest = reinterpret_cast<sHeader*>(candidate + roundedSize);
      std::memset(rest, 0, kHeaderSize);
      rest->size = static_cast<u32>(end - (reinterpret_cast<char*>(rest) + kHeaderSize));
      block->size = static_cast<u32>(reinterpret_cast<char*>(rest) - start);
      linkBetween(rest, headerAt(block->prev), headerAt(block->next));
    }
    return markUsed(block, candidate, requestedSize, 0);
  }
  return nullptr;
}

// First fit from the highest address; the front part of the block stays free in its place.
void* GPAllocator::searchBack(u32 roundedSize, unsigned int alignment, u32 requestedSize) {
  for (sHeader* block = mpFreeTail; block; block = headerAt(block->prev)) {
    char* start = reinterpret_cast<char*>(block) + kHeaderSize;
    char* end = blockEnd(block);
    if (static_cast<u64>(end - start) < roundedSize) continue;
    char* candidate = alignDown(end - roundedSize, alignment);
    if (candidate < start) continue;

    if (static_cast<u64>(candidate - start) < kSplitMinimum) {
      unlink(block);
      return markUsed(block, candidate, requestedSize, 1);
    }
    sHeader* used = reinterpret_cast<sHeader*>(candidate - kHeaderSize);
    std::memset(used, 0, kHeaderSize);
    used->size = static_cast<u32>(end - candidate);
    block->size = static_cast<u32>(reinterpret_cast<char*>(used) - start);
    return markUsed(used, candidate, requestedSize, 1);
  }
  return nullptr;
}

void GPAllocator::unlink(sHeader* block) {
  sHeader* prev = headerAt(block->prev);
  sHeader* next = headerAt(block->next);
  if (prev) prev->next = block->next; else mpFreeHead = next;
  if (next) next->prev = block->prev; else mpFreeTail = prev;
  block->prev = 0;
  block->next = 0;
}

// Links a free block between two neighbours of the list (either may be null).
void GPAllocator::linkBetween(sHeader* block, sHeader* prev, sHeader* next) {
  block->prev = referenceOf(prev);
  block->next = referenceOf(next);
  block->usedMark = 0;
  if (prev) prev->next = referenceOf(block); else mpFreeHead = block;
  if (next) next->prev = referenceOf(block); else mpFreeTail = block;
}

void* GPAllocator::markUsed(sHeader* block, char* pointer, u32 requestedSize, u32 side) {
  u32 reference = referenceOf(block);
  block->prev = 0;
  block->next = 0;
  block->requestedSize = requestedSize;
  block->callNumber = mCallCount;
  block->side = side;
  block->usedMark = reference;
  // The word before the caller's pointer leads back to the header.
  std::memcpy(pointer - 4, &reference, sizeof(reference));
  return pointer;
}

void GPAllocator::deallocate(void* pointer) {
  if (!pointer) return;
  u32 reference;
  std::memcpy(&reference, static_cast<char*>(pointer) - 4, sizeof(reference));
  sHeader* block = headerAt(reference);

  ScopedLock hold(mLock, mThreadSafe);
  // The free neighbours below and above, found from the end the block was taken from.
  sHeader* lower = nullptr;
  sHeader* upper = nullptr;
  if (block->side == 0) {
    upper = mpFreeHead;
    while (upper && upper < block) {
      lower = upper;
      upper = headerAt(upper->next);
    }
  } else {
    lower = mpFreeTail;
    while (lower && lower > block) {
      upper = lower;
      lower = headerAt(lower->prev);
    }
  }

  sHeader* merged;
  if (lower && blockEnd(lower) == reinterpret_cast<char*>(block)) {
    lower->size += kHeaderSize + block->size;
    block->usedMark = 0;
    merged = lower;
  } else {
    linkBetween(block, lower, upper);
    merged = block;
  }
  if (upper && blockEnd(merged) == reinterpret_cast<char*>(upper)) {
    merged->size += kHeaderSize + upper->size;
    unlink(upper);
  }
}

unsigned int GPAllocator::getUsedSize() const {
  // Taken under the lock: the statistics overlay reads it while job threads allocate.
  ScopedLock hold(mLock, mThreadSafe);
  unsigned int freeSize = 0;
  for (sHeader* block = mpFreeHead; block; block = headerAt(block->next)) freeSize += block->size;
  return mHeapSize - freeSize;
}

void GPAllocator::checkLeak() {
  // Walks every block, also when none is free, so a full heap is reported too.
  char* heap = static_cast<char*>(mpHeap);
  char* heapEnd = heap + mHeapSize;
  sHeader* cursor = mpFreeHead;
  unsigned int reported = 0;
  for (char* at = heap; at < heapEnd;) {
    sHeader* block = reinterpret_cast<sHeader*>(at);
    if (block == cursor) {
      cursor = headerAt(cursor->next);
    } else {
      DEV_TRACE("%s : leak detected(call no = %d,size = %d).\n", mpName,
                static_cast<int>(block->callNumber), static_cast<int>(block->requestedSize));
      ++reported;
    }
    at = blockEnd(block);
  }
  if (reported) dev_assert("Memory leak detected.", __FILE__, __LINE__);
}

void GPAllocator::clear() {
  checkLeak();
  makeSingleFreeBlock();
}
