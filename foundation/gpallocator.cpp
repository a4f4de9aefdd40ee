#include <cstring>

#include "foundation/allocator.h"
#include "foundation/debug.h"

namespace {

const u32 kHeaderSize = sizeof(GPAllocator::sHeader);
// Sizes are rounded to this granule; a block is split only when this much would remain.
const u32 kGranule = 32;
const u32 kSplitMinimum = 64;
const u32 kPrioritySeed = 0x9E3779B9u;

char* alignDown(char* pointer, unsigned int alignment) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(pointer);
  return reinterpret_cast<char*>(value & ~(static_cast<std::uintptr_t>(alignment) - 1));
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
      mRoot(0),
      mPriorityState(kPrioritySeed),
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
  mRoot = 0;
  mFreeArea = 0;
  sHeader* block = static_cast<sHeader*>(mpHeap);
  std::memset(block, 0, kHeaderSize);
  block->size = mHeapSize - kHeaderSize;
  linkFree(block);
}

u32 GPAllocator::largestIn(u32 tree) const { return tree ? headerAt(tree)->largest : 0; }

void GPAllocator::refresh(sHeader* node) const {
  u32 largest = node->size;
  u32 left = largestIn(node->left);
  u32 right = largestIn(node->right);
  if (left > largest) largest = left;
  if (right > largest) largest = right;
  node->largest = largest;
}

// Every key of the low tree lies below every key of the high tree.
u32 GPAllocator::merge(u32 lowTree, u32 highTree) {
  if (!lowTree) return highTree;
  if (!highTree) return lowTree;
  sHeader* low = headerAt(lowTree);
  sHeader* high = headerAt(highTree);
  if (low->priority > high->priority) {
    low->right = merge(low->right, highTree);
    refresh(low);
    return lowTree;
  }
  high->left = merge(lowTree, high->left);
  refresh(high);
  return highTree;
}

// The nodes below the key into one tree, the others into the other.
void GPAllocator::split(u32 tree, u32 key, u32* lowTree, u32* highTree) {
  if (!tree) {
    *lowTree = 0;
    *highTree = 0;
    return;
  }
  sHeader* node = headerAt(tree);
  if (tree < key) {
    split(node->right, key, &node->right, highTree);
    *lowTree = tree;
  } else {
    split(node->left, key, lowTree, &node->left);
    *highTree = tree;
  }
  refresh(node);
}

void GPAllocator::linkFree(sHeader* block) {
  // xorshift: any sequence serves, as placement depends on the free blocks, not on the shape.
  u32 priority = mPriorityState;
  priority ^= priority << 13;
  priority ^= priority >> 17;
  priority ^= priority << 5;
  mPriorityState = priority;

  const u32 key = referenceOf(block);
  block->priority = priority;
  block->usedMark = 0;
  u32* link = &mRoot;
  while (*link) {
    sHeader* node = headerAt(*link);
    if (node->priority < priority) break;
    if (node->largest < block->size) node->largest = block->size;
    link = key < *link ? &node->left : &node->right;
  }
  split(*link, key, &block->left, &block->right);
  refresh(block);
  *link = key;
  mFreeArea += block->size;
}

u32 GPAllocator::erase(u32 tree, u32 key) {
  sHeader* node = headerAt(tree);
  if (tree == key) return merge(node->left, node->right);
  if (key < tree) {
    node->left = erase(node->left, key);
  } else {
    node->right = erase(node->right, key);
  }
  refresh(node);
  return tree;
}

void GPAllocator::unlinkFree(sHeader* block) {
  mRoot = erase(mRoot, referenceOf(block));
  block->left = 0;
  block->right = 0;
  mFreeArea -= block->size;
}

void GPAllocator::refreshFrom(u32 tree, u32 key) {
  sHeader* node = headerAt(tree);
  if (tree != key) refreshFrom(key < tree ? node->left : node->right, key);
  refresh(node);
}

void GPAllocator::grewInPlace(sHeader* block) {
  const u32 key = referenceOf(block);
  for (u32 tree = mRoot;;) {
    sHeader* node = headerAt(tree);
    if (node->largest < block->size) node->largest = block->size;
    if (tree == key) return;
    tree = key < tree ? node->left : node->right;
  }
}

void GPAllocator::replaceFree(sHeader* old, sHeader* block) {
  const u32 oldKey = referenceOf(old);
  const u32 key = referenceOf(block);
  const bool grew = block->size >= old->size;
  u32* link = &mRoot;
  while (*link != oldKey) {
    sHeader* node = headerAt(*link);
    if (grew && node->largest < block->size) node->largest = block->size;
    link = oldKey < *link ? &node->left : &node->right;
  }
  block->left = old->left;
  block->right = old->right;
  block->priority = old->priority;
  block->usedMark = 0;
  *link = key;
  // The nodes above keep their order: no free block lies between the two.
  if (grew) {
    refresh(block);
  } else {
    refreshFrom(mRoot, key);
  }
  mFreeArea += block->size;
  mFreeArea -= old->size;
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

// The lowest block large enough fits unless the alignment costs it the fit; only then are the
// larger ones after it tried in address order.
GPAllocator::sHeader* GPAllocator::findFront(u32 roundedSize, unsigned int alignment) const {
  u32 tree = mRoot;
  if (largestIn(tree) < roundedSize) return nullptr;
  sHeader* node;
  for (;;) {
    node = headerAt(tree);
    if (largestIn(node->left) >= roundedSize) {
      tree = node->left;
    } else if (node->size >= roundedSize) {
      break;
    } else {
      tree = node->right;
    }
  }
  if (fits(node, roundedSize, alignment, false)) return node;
  return lowestFit(mRoot, roundedSize, alignment);
}

GPAllocator::sHeader* GPAllocator::findBack(u32 roundedSize, unsigned int alignment) const {
  u32 tree = mRoot;
  if (largestIn(tree) < roundedSize) return nullptr;
  sHeader* node;
  for (;;) {
    node = headerAt(tree);
    if (largestIn(node->right) >= roundedSize) {
      tree = node->right;
    } else if (node->size >= roundedSize) {
      break;
    } else {
      tree = node->left;
    }
  }
  if (fits(node, roundedSize, alignment, true)) return node;
  return highestFit(mRoot, roundedSize, alignment);
}

GPAllocator::sHeader* GPAllocator::lowestFit(u32 tree, u32 roundedSize,
                                             unsigned int alignment) const {
  if (largestIn(tree) < roundedSize) return nullptr;
  sHeader* node = headerAt(tree);
  if (sHeader* found = lowestFit(node->left, roundedSize, alignment)) return found;
  if (fits(node, roundedSize, alignment, false)) return node;
  return lowestFit(node->right, roundedSize, alignment);
}

GPAllocator::sHeader* GPAllocator::highestFit(u32 tree, u32 roundedSize,
                                              unsigned int alignment) const {
  if (largestIn(tree) < roundedSize) return nullptr;
  sHeader* node = headerAt(tree);
  if (sHeader* found = highestFit(node->right, roundedSize, alignment)) return found;
  if (fits(node, roundedSize, alignment, true)) return node;
  return highestFit(node->left, roundedSize, alignment);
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
    if (size > mThreshold) {
      if (sHeader* block = findFront(rounded, alignment)) {
        result = takeFront(block, rounded, alignment, static_cast<u32>(magnitude));
      }
    } else if (sHeader* block = findBack(rounded, alignment)) {
      result = takeBack(block, rounded, alignment, static_cast<u32>(magnitude));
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
  if (left < kSplitMinimum) {
    unlinkFree(block);
    return markUsed(block, candidate, requestedSize, 0);
  }
  sHeader* rest = reinterpret_cast<sHeader*>(candidate + roundedSize);
  std::memset(rest, 0, kHeaderSize);
  rest->size = static_cast<u32>(end - (reinterpret_cast<char*>(rest) + kHeaderSize));
  rest->lower = referenceOf(block);
  replaceFree(block, rest);
  block->size = static_cast<u32>(reinterpret_cast<char*>(rest) - start);
  setLowerOfUpper(rest);
  return markUsed(block, candidate, requestedSize, 0);
}

// At the block's end; the front part of the block stays free in its place.
void* GPAllocator::takeBack(sHeader* block, u32 roundedSize, unsigned int alignment,
                            u32 requestedSize) {
  char* start = reinterpret_cast<char*>(block) + kHeaderSize;
  char* end = blockEnd(block);
  char* candidate = alignDown(end - roundedSize, alignment);
  if (static_cast<u64>(candidate - start) < kSplitMinimum) {
    unlinkFree(block);
    return markUsed(block, candidate, requestedSize, 1);
  }
  sHeader* used = reinterpret_cast<sHeader*>(candidate - kHeaderSize);
  std::memset(used, 0, kHeaderSize);
  used->size = static_cast<u32>(end - candidate);
  used->lower = referenceOf(block);
  const u32 remaining = static_cast<u32>(reinterpret_cast<char*>(used) - start);
  mFreeArea -= block->size - remaining;
  block->size = remaining;
  refreshFrom(mRoot, referenceOf(block));
  setLowerOfUpper(used);
  return markUsed(used, candidate, requestedSize, 1);
}

void* GPAllocator::markUsed(sHeader* block, char* pointer, u32 requestedSize, u32 side) {
  u32 reference = referenceOf(block);
  block->left = 0;
  block->right = 0;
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
  sHeader* lower = headerAt(block->lower);
  sHeader* upper = upperOf(block);
  const bool lowerFree = lower && lower->usedMark == 0;
  const bool upperFree = upper && upper->usedMark == 0;
  if (lowerFree) {
    // The lower block grows over this one, and over the upper one when that is free too.
    u32 grown = kHeaderSize + block->size;
    if (upperFree) {
      unlinkFree(upper);
      grown += kHeaderSize + upper->size;
    }
    lower->size += grown;
    mFreeArea += grown;
    grewInPlace(lower);
    setLowerOfUpper(lower);
  } else if (upperFree) {
    block->size += kHeaderSize + upper->size;
    replaceFree(upper, block);
    setLowerOfUpper(block);
  } else {
    linkFree(block);
  }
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
