#include <cstring>

#include "foundation/allocator.h"
#include "foundation/debug.h"

namespace {

const u32 kHeaderSize = sizeof(GPAllocator::sHeader);
// Sizes are rounded to this granule; a block is split only when this much would remain.
const u32 kGranule = 32;
const u32 kSplitMinimum = 64;
const unsigned int kListWords = (GPAllocator::kListNum + 63) / 64;

char* alignDown(char* pointer, unsigned int alignment) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(pointer);
  return reinterpret_cast<char*>(value & ~(static_cast<std::uintptr_t>(alignment) - 1));
}

unsigned int highestBit(u64 value) {
  return 63u - static_cast<unsigned int>(__builtin_clzll(value));
}

// The list a free area of this many bytes is kept in: every area in list n is at least
// lowerBound(n) bytes.
unsigned int listOf(u64 area) {
  u64 granules = area / kGranule;
  if (granules < GPAllocator::kExactLists) return static_cast<unsigned int>(granules);
  unsigned int power = highestBit(granules);  // 6 or more
  unsigned int step = static_cast<unsigned int>(granules >> (power - 4)) & 15u;
  return GPAllocator::kExactLists + (power - 6) * 16 + step;
}

u64 lowerBound(unsigned int list) {
  if (list < GPAllocator::kExactLists) return static_cast<u64>(list) * kGranule;
  unsigned int power = 6 + (list - GPAllocator::kExactLists) / 16;
  u64 step = (list - GPAllocator::kExactLists) % 16;
  return ((16 + step) << (power - 4)) * kGranule;
}

// The first list whose every area is at least this many bytes.
unsigned int firstListAbove(u64 need) {
  unsigned int list = listOf(need);
  if (list < GPAllocator::kListNum && lowerBound(list) < need) ++list;
  return list;
}

// A short wait in a spin loop, which leaves the core's resources to its other work.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Holds an allocator's lock for a scope when the allocator is thread-safe. A thread that
// finds it held waits longer and longer between attempts, so the waiters leave the lock's
// line to the holder, and gives its processor away after a while, as the holder may need it.
class ScopedLock {
 public:
  ScopedLock(SpinLock& lock, bool enabled) : mLock(lock), mEnabled(enabled) {
    if (!mEnabled) return;
    unsigned int wait = 1;
    for (unsigned int attempt = 0; !mLock.tryLock(); ++attempt) {
      if (attempt == kAttemptsBeforeYield) {
        Thread::yield();
        attempt = 0;
        wait = 1;
        continue;
      }
      for (unsigned int i = 0; i < wait; ++i) spinPause();
      if (wait < kLongestWait) wait *= 2;
    }
  }
  ~ScopedLock() {
    if (mEnabled) mLock.unlock();
  }

 private:
  static const unsigned int kAttemptsBeforeYield = 16;
  static const unsigned int kLongestWait = 1024;

  SpinLock& mLock;
  bool mEnabled;
};

}  // namespace

GPAllocator::GPAllocator(unsigned int size, const char* name, AllocatorBase* parent, int threshold,
                         bool threadSafe)
    : AllocatorBase(size, name, parent, threadSafe),
      mCheckLeakAtEnd(true),
      mFreeArea(0),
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

GPAllocator::sHeader* GPAllocator::upperOf(sHeader* header) const {
  char* end = blockEnd(header);
  if (end >= static_cast<char*>(mpHeap) + mHeapSize) return nullptr;
  return reinterpret_cast<sHeader*>(end);
}

void GPAllocator::setLowerOfUpper(sHeader* header) {
  if (sHeader* upper = upperOf(header)) upper->lower = referenceOf(header);
}

void GPAllocator::makeSingleFreeBlock() {
  std::memset(mListHeads, 0, sizeof(mListHeads));
  std::memset(mListBits, 0, sizeof(mListBits));
  mFreeArea = 0;
  sHeader* block = static_cast<sHeader*>(mpHeap);
  std::memset(block, 0, kHeaderSize);
  block->size = mHeapSize - kHeaderSize;
  linkFree(block);
}

void GPAllocator::linkFree(sHeader* block) {
  unsigned int list = listOf(block->size);
  u32 reference = referenceOf(block);
  block->prev = 0;
  block->next = mListHeads[list];
  block->usedMark = 0;
  if (sHeader* next = headerAt(block->next)) next->prev = reference;
  mListHeads[list] = reference;
  mListBits[list / 64] |= u64(1) << (list % 64);
  mFreeArea += block->size;
}

void GPAllocator::unlinkFree(sHeader* block) {
  unsigned int list = listOf(block->size);
  if (sHeader* prev = headerAt(block->prev)) {
    prev->next = block->next;
  } else {
    mListHeads[list] = block->next;
    if (block->next == 0) mListBits[list / 64] &= ~(u64(1) << (list % 64));
  }
  if (sHeader* next = headerAt(block->next)) next->prev = block->prev;
  block->prev = 0;
  block->next = 0;
  mFreeArea -= block->size;
}

bool GPAllocator::fits(sHeader* block, u32 roundedSize, unsigned int alignment, bool back) const {
  char* start = reinterpret_cast<char*>(block) + kHeaderSize;
  char* end = blockEnd(block);
  if (back) {
    if (static_cast<u64>(end - start) < roundedSize) return false;
    return alignDown(end - roundedSize, alignment) >= start;
  }
  char* candidate = static_cast<char*>(AllocatorBase::align(start, alignment));
  return candidate <= end && static_cast<u64>(end - candidate) >= roundedSize;
}

// A block of the first list whose every block fits; else any block that fits, from the list
// the size falls in and, when the alignment may have cost it the fit, from every list. Null
// only when no free block fits at all.
GPAllocator::sHeader* GPAllocator::findFit(u32 roundedSize, unsigned int alignment,
                                           bool back) const {
  // Headers lie on 16-byte bounds at least; a larger alignment may skip up to this much.
  const u64 slack = alignment > kMinimumAlignment ? alignment - kMinimumAlignment : 0;
  const u64 need = roundedSize + slack;
  unsigned int list = firstListAbove(need);
  for (unsigned int word = list / 64; list < kListNum && word < kListWords; ++word) {
    u64 bits = mListBits[word];
    if (word == list / 64) bits &= ~u64(0) << (list % 64);
    if (bits != 0) {
      sHeader* block = headerAt(mListHeads[word * 64 + __builtin_ctzll(bits)]);
      if (fits(block, roundedSize, alignment, back)) return block;
      break;
    }
  }
  unsigned int first = slack != 0 ? 0 : listOf(need);
  unsigned int last = listOf(need);
  for (unsigned int scan = first; scan <= last && scan < kListNum; ++scan) {
    for (sHeader* block = headerAt(mListHeads[scan]); block; block = headerAt(block->next)) {
      if (fits(block, roundedSize, alignment, back)) return block;
    }
  }
  if (slack == 0) return nullptr;
  for (unsigned int scan = last + 1; scan < kListNum; ++scan) {
    for (sHeader* block = headerAt(mListHeads[scan]); block; block = headerAt(block->next)) {
      if (fits(block, roundedSize, alignment, back)) return block;
    }
  }
  return nullptr;
}

void* GPAllocator::allocate(int size, unsigned int align) {
  u64 magnitude = size < 0 ? 0 - static_cast<s64>(size) : static_cast<u64>(size);
  u32 rounded =
      magnitude == 0 ? kGranule : static_cast<u32>((magnitude + kGranule - 1) & ~u64(kGranule - 1));
  unsigned int alignment = align > kMinimumAlignment ? align : kMinimumAlignment;

  void* result = nullptr;
  {
    ScopedLock hold(mLock.lock, mThreadSafe);
    ++mCallCount;
    const bool back = !(size > mThreshold);
    if (sHeader* block = findFit(rounded, alignment, back)) {
      unlinkFree(block);
      result = back ? takeBack(block, rounded, alignment, static_cast<u32>(magnitude))
                    : takeFront(block, rounded, alignment, static_cast<u32>(magnitude));
    }
  }
  if (!result) DEV_TRACE("Heap allocation failed.(%s:size = %d)", mpName, size);
  return result;
}

// At the block's start; the rest of the block stays free in its place.
void* GPAllocator::takeFront(sHeader* block, u32 roundedSize, unsigned int alignment,
                             u32 requestedSize) {
  char* start = reinterpret_cast<char*>(block) + kHeaderSize;
  char* end = blockEnd(block);
  char* candidate = static_cast<char*>(AllocatorBase::align(start, alignment));
  u64 left = static_cast<u64>(end - candidate) - roundedSize;
  if (left >= kSplitMinimum) {
    sHeader* rest = reinterpret_cast<sHeader*>(candidate + roundedSize);
    std::memset(rest, 0, kHeaderSize);
    rest->size = static_cast<u32>(end - (reinterpret_cast<char*>(rest) + kHeaderSize));
    rest->lower = referenceOf(block);
    block->size = static_cast<u32>(reinterpret_cast<char*>(rest) - start);
    setLowerOfUpper(rest);
    linkFree(rest);
  }
  return markUsed(block, candidate, requestedSize, 0);
}

// At the block's end; the front part of the block stays free in its place.
void* GPAllocator::takeBack(sHeader* block, u32 roundedSize, unsigned int alignment,
                            u32 requestedSize) {
  char* start = reinterpret_cast<char*>(block) + kHeaderSize;
  char* end = blockEnd(block);
  char* candidate = alignDown(end - roundedSize, alignment);
  if (static_cast<u64>(candidate - start) < kSplitMinimum) {
    return markUsed(block, candidate, requestedSize, 1);
  }
  sHeader* used = reinterpret_cast<sHeader*>(candidate - kHeaderSize);
  std::memset(used, 0, kHeaderSize);
  used->size = static_cast<u32>(end - candidate);
  used->lower = referenceOf(block);
  block->size = static_cast<u32>(reinterpret_cast<char*>(used) - start);
  setLowerOfUpper(used);
  linkFree(block);
  return markUsed(used, candidate, requestedSize, 1);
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

  ScopedLock hold(mLock.lock, mThreadSafe);
  sHeader* merged = block;
  sHeader* lower = headerAt(block->lower);
  if (lower && lower->usedMark == 0) {
    unlinkFree(lower);
    lower->size += kHeaderSize + block->size;
    merged = lower;
  }
  sHeader* upper = upperOf(merged);
  if (upper && upper->usedMark == 0) {
    unlinkFree(upper);
    merged->size += kHeaderSize + upper->size;
  }
  setLowerOfUpper(merged);
  linkFree(merged);
}

unsigned int GPAllocator::getUsedSize() const {
  // Taken under the lock: the statistics overlay reads it while job threads allocate.
  ScopedLock hold(mLock.lock, mThreadSafe);
  return mHeapSize - mFreeArea;
}

void GPAllocator::checkLeak() {
  // Walks every block, also when none is free, so a full heap is reported too.
  char* heap = static_cast<char*>(mpHeap);
  char* heapEnd = heap + mHeapSize;
  unsigned int reported = 0;
  for (char* at = heap; at < heapEnd;) {
    sHeader* block = reinterpret_cast<sHeader*>(at);
    if (block->usedMark != 0) {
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
