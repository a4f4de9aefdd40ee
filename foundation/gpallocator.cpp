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

// Each node keeps the largest size of either subtree, so a search decides from the node alone.
u32 GPAllocator::largestIn(u32 tree) const {
  if (!tree) return 0;
  const sHeader* node = headerAt(tree);
  u32 largest = node->size;
  if (node->leftLargest > largest) largest = node->leftLargest;
  if (node->rightLargest > largest) largest = node->rightLargest;
  return largest;
}

// Every key of the low tree lies below every key of the high tree.
u32 GPAllocator::merge(u32 lowTree, u32 highTree) {
  if (!lowTree) return highTree;
  if (!highTree) return lowTree;
  sHeader* low = headerAt(lowTree);
  sHeader* high = headerAt(highTree);
  if (low->priority > high->priority) {
    low->right = merge(low->right, highTree);
    low->rightLargest = largestIn(low->right);
    return lowTree;
  }
  high->left = merge(lowTree, high->left);
  high->leftLargest = largestIn(high->left);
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
    node->rightLargest = largestIn(node->right);
    *lowTree = tree;
  } else {
    split(node->left, key, lowTree, &node->left);
    node->leftLargest = largestIn(node->left);
    *highTree = tree;
  }
}

void GPAllocator::linkFree(sHeader* block) {
  // xorshift: any sequence serves, as placement depends on the free blocks, not on the shape.
  u32 priority = mPriorityState;
  priority ^= priority << 13;
  priority ^= priority >> 17;
  priority ^= priority << 5;
  mPriorityState = priority;

  const u32 key = referenceOf(block);
  const u32 size = block->size;
  block->priority = priority;
  block->usedMark = 0;
  u32* link = &mRoot;
  while (*link) {
    sHeader* node = headerAt(*link);
    if (node->priority < priority) break;
    if (key < *link) {
      if (node->leftLargest < size) node->leftLargest = size;
      link = &node->left;
    } else {
      if (node->rightLargest < size) node->rightLargest = size;
      link = &node->right;
    }
  }
  split(*link, key, &block->left, &block->right);
  block->leftLargest = largestIn(block->left);
  block->rightLargest = largestIn(block->right);
  *link = key;
  mFreeArea += size;
}

u32 GPAllocator::erase(u32 tree, u32 key) {
  sHeader* node = headerAt(tree);
  if (tree == key) return merge(node->left, node->right);
  if (key < tree) {
    node->left = erase(node->left, key);
    node->leftLargest = largestIn(node->left);
  } else {
    node->right = erase(node->right, key);
    node->rightLargest = largestIn(node->right);
  }
  return tree;
}

u32* GPAllocator::raiseLargestTo(u32 key, u32 size) {
  u32* link = &mRoot;
  while (*link != key) {
    sHeader* node = headerAt(*link);
    if (key < *link) {
      if (node->leftLargest < size) node->leftLargest = size;
      link = &node->left;
    } else {
      if (node->rightLargest < size) node->rightLargest = size;
      link = &node->right;
    }
  }
  return link;
}

void GPAllocator::takePlace(sHeader* block, const sHeader* node) {
  block->left = node->left;
  block->right = node->right;
  block->leftLargest = node->leftLargest;
  block->rightLargest = node->rightLargest;
  block->priority = node->priority;
  block->usedMark = 0;
}

void GPAllocator::grewInPlace(sHeader* block) { raiseLargestTo(referenceOf(block), block->size); }

void GPAllocator::replaceFree(sHeader* old, sHeader* block) {
  u32* link = raiseLargestTo(referenceOf(old), block->size);
  takePlace(block, old);
  *link = referenceOf(block);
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

// In address order: the left subtree, the node, the right subtree. A subtree is entered only
// when it holds a block large enough; one whose blocks fail only by their alignment is left
// again for the next in order.
char* GPAllocator::takeFront(u32* link, u32 roundedSize, unsigned int alignment,
                             u32 requestedSize) {
  sHeader* node = headerAt(*link);
  if (node->leftLargest >= roundedSize) {
    if (char* pointer = takeFront(&node->left, roundedSize, alignment, requestedSize)) {
      node->leftLargest = largestIn(node->left);
      return pointer;
    }
  }
  if (node->size >= roundedSize && fits(node, roundedSize, alignment, false)) {
    return useFront(link, node, roundedSize, alignment, requestedSize);
  }
  if (node->rightLargest >= roundedSize) {
    if (char* pointer = takeFront(&node->right, roundedSize, alignment, requestedSize)) {
      node->rightLargest = largestIn(node->right);
      return pointer;
    }
  }
  return nullptr;
}

char* GPAllocator::takeBack(u32* link, u32 roundedSize, unsigned int alignment, u32 requestedSize) {
  sHeader* node = headerAt(*link);
  if (node->rightLargest >= roundedSize) {
    if (char* pointer = takeBack(&node->right, roundedSize, alignment, requestedSize)) {
      node->rightLargest = largestIn(node->right);
      return pointer;
    }
  }
  if (node->size >= roundedSize && fits(node, roundedSize, alignment, true)) {
    return useBack(link, node, roundedSize, alignment, requestedSize);
  }
  if (node->leftLargest >= roundedSize) {
    if (char* pointer = takeBack(&node->left, roundedSize, alignment, requestedSize)) {
      node->leftLargest = largestIn(node->left);
      return pointer;
    }
  }
  return nullptr;
}

// The first block in address order that is large enough, with the path to it. A request
// whose alignment that block fails takes the slower search; so does one past a path of more
// than kPathLength nodes, which a tree of random priorities all but never grows.
char* GPAllocator::takeFirstFront(u32 roundedSize, unsigned int alignment, u32 requestedSize) {
  sHeader* path[kPathLength];
  bool wentLeft[kPathLength];
  unsigned int depth = 0;
  u32 tree = mRoot;
  sHeader* node;
  for (;;) {
    node = headerAt(tree);
    const bool goLeft = node->leftLargest >= roundedSize;
    if (!goLeft && node->size >= roundedSize) break;
    if (depth == kPathLength) return takeFront(&mRoot, roundedSize, alignment, requestedSize);
    path[depth] = node;
    wentLeft[depth] = goLeft;
    ++depth;
    tree = goLeft ? node->left : node->right;
  }
  if (!fits(node, roundedSize, alignment, false)) {
    return takeFront(&mRoot, roundedSize, alignment, requestedSize);
  }
  u32* link = &mRoot;
  if (depth > 0) link = wentLeft[depth - 1] ? &path[depth - 1]->left : &path[depth - 1]->right;
  char* pointer = useFront(link, node, roundedSize, alignment, requestedSize);
  // The sizes above change only up to the first that stays the same.
  while (depth > 0) {
    --depth;
    sHeader* parent = path[depth];
    u32& largest = wentLeft[depth] ? parent->leftLargest : parent->rightLargest;
    const u32 now = largestIn(wentLeft[depth] ? parent->left : parent->right);
    if (largest == now) break;
    largest = now;
  }
  return pointer;
}

void* GPAllocator::allocate(int size, unsigned int align) {
  u64 magnitude = size < 0 ? 0 - static_cast<s64>(size) : static_cast<u64>(size);
  u32 rounded =
      magnitude == 0 ? kGranule : static_cast<u32>((magnitude + kGranule - 1) & ~u64(kGranule - 1));
  unsigned int alignment = align > kMinimumAlignment ? align : kMinimumAlignment;

  char* result = nullptr;
  {
    ScopedLock hold(mLock.lock, mThreadSafe);
    ++mCallCount;
    if (largestIn(mRoot) >= rounded) {
      result = size > mThreshold
                   ? takeFirstFront(rounded, alignment, static_cast<u32>(magnitude))
                   : takeBack(&mRoot, rounded, alignment, static_cast<u32>(magnitude));
    }
  }
  if (!result) DEV_TRACE("Heap allocation failed.(%s:size = %d)", mpName, size);
  return result;
}

// At the block's start; the rest of the block stays free in its place.
char* GPAllocator::useFront(u32* link, sHeader* block, u32 roundedSize, unsigned int alignment,
                            u32 requestedSize) {
  char* start = reinterpret_cast<char*>(block) + kHeaderSize;
  char* end = blockEnd(block);
  char* candidate = static_cast<char*>(AllocatorBase::align(start, alignment));
  u64 left = static_cast<u64>(end - candidate) - roundedSize;
  if (left < kSplitMinimum) {
    *link = merge(block->left, block->right);
    mFreeArea -= block->size;
    return markUsed(block, candidate, requestedSize, 0);
  }
  // The rest takes the block's place in the tree.
  sHeader* rest = reinterpret_cast<sHeader*>(candidate + roundedSize);
  takePlace(rest, block);
  rest->size = static_cast<u32>(end - (reinterpret_cast<char*>(rest) + kHeaderSize));
  rest->lower = referenceOf(block);
  *link = referenceOf(rest);
  const u32 usedSize = static_cast<u32>(reinterpret_cast<char*>(rest) - start);
  mFreeArea -= block->size - rest->size;
  block->size = usedSize;
  setLowerOfUpper(rest);
  return markUsed(block, candidate, requestedSize, 0);
}

// At the block's end; the front part of the block stays free in its place.
char* GPAllocator::useBack(u32* link, sHeader* block, u32 roundedSize, unsigned int alignment,
                           u32 requestedSize) {
  char* start = reinterpret_cast<char*>(block) + kHeaderSize;
  char* end = blockEnd(block);
  char* candidate = alignDown(end - roundedSize, alignment);
  if (static_cast<u64>(candidate - start) < kSplitMinimum) {
    *link = merge(block->left, block->right);
    mFreeArea -= block->size;
    return markUsed(block, candidate, requestedSize, 1);
  }
  sHeader* used = reinterpret_cast<sHeader*>(candidate - kHeaderSize);
  std::memset(used, 0, kHeaderSize);
  used->size = static_cast<u32>(end - candidate);
  used->lower = referenceOf(block);
  const u32 remaining = static_cast<u32>(reinterpret_cast<char*>(used) - start);
  mFreeArea -= block->size - remaining;
  block->size = remaining;
  setLowerOfUpper(used);
  return markUsed(used, candidate, requestedSize, 1);
}

char* GPAllocator::markUsed(sHeader* block, char* pointer, u32 requestedSize, u32 side) {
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
      mRoot = erase(mRoot, referenceOf(upper));
      grown += kHeaderSize + upper->size;
      mFreeArea -= upper->size;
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
