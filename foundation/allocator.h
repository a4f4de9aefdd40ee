// Named allocators: every allocator owns one heap, taken at construction from its parent (or
// from the C library) and carved by its own policy. The "Global" general-purpose allocator is
// the parent of every named allocator; the instant kind serves memory that lives one frame or
// one batch, the block kind fixed-size objects (properties, functors).
#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/multithread.h"
#include "foundation/types.h"

// Interface and heap owner of the three kinds. A negative size given to allocate asks for the
// back end of the heap; its magnitude is the size. Every kind accepts it.
class AllocatorBase {
 public:
  AllocatorBase(unsigned int size, const char* name, AllocatorBase* parent, bool threadSafe);
  virtual ~AllocatorBase();

  virtual void* allocate(int size, unsigned int align) = 0;
  virtual void deallocate(void* pointer) = 0;
  virtual void clear() = 0;
  virtual unsigned int getUsedSize() const = 0;

  const char* getName() const { return mpName; }
  void* getHeap() const { return mpHeap; }
  unsigned int getHeapSize() const { return mHeapSize; }
  bool isThreadSafe() const { return mThreadSafe; }

  // Rounds up to a multiple of a power-of-two alignment.
  static unsigned int align(unsigned int value, unsigned int alignment) {
    return (value + alignment - 1) & (0u - alignment);
  }
  static void* align(void* pointer, unsigned int alignment) {
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(pointer);
    std::uintptr_t mask = static_cast<std::uintptr_t>(alignment) - 1;
    return reinterpret_cast<void*>((value + mask) & ~mask);
  }
  static void* align128(void* pointer) { return align(pointer, 128); }

  // The process-wide "Global" allocator (128 MiB, thread-safe), made on first use and
  // destroyed after main returns. The MemoryManager lists it but does not own it.
  // It is checked for leaks at the end of the process only when main returned: a program
  // ended from elsewhere while it ran (exit) still holds blocks that are no leak.
  static AllocatorBase* getGlobalAllocator();

  // What the class families with an allocator of their own (set once, the global heap until
  // then) share: a block from the class allocator or, while none is set, the global heap
  // ("Not enough memory." when neither has room); and its return to the heap it came from, so
  // blocks made before the class allocator was set go back to the global heap.
  static void* allocateForClass(AllocatorBase* classAllocator, unsigned int size,
                                unsigned int alignment);
  static void deallocateForClass(AllocatorBase* classAllocator, void* pointer);

  bool holds(const void* pointer) const {
    const char* heap = static_cast<const char*>(mpHeap);
    const char* block = static_cast<const char*>(pointer);
    return block >= heap && block < heap + mHeapSize;
  }

 protected:
  void* mpRaw;   // what is given back at destruction
  void* mpHeap;  // mpRaw rounded up to 128
  unsigned int mHeapSize;
  bool mThreadSafe;
  const char* mpName;  // the caller's text, not copied
  AllocatorBase* mpParent;

 private:
  AllocatorBase(const AllocatorBase&) = delete;
  AllocatorBase& operator=(const AllocatorBase&) = delete;
};

// General-purpose allocator: an address-ordered sequence of blocks, each behind a 32-byte
// header. Requests above the threshold take the first free block that fits from the lowest
// address and are placed at its start, the others (all negative sizes included) the first from
// the highest address and are placed at its end, so the two kinds gather at the two ends of the
// heap. Free neighbours merge; a block is split only when 64 bytes or more would remain.
//
// The free blocks form a tree ordered by address (a treap), each node knowing the largest area
// in either of its subtrees, so either search descends to its first fit without walking the
// free blocks; a freed block finds its neighbours from the headers: the one above follows its
// area, the one below is named in its header.
class GPAllocator : public AllocatorBase {
 public:
  GPAllocator(unsigned int size, const char* name, AllocatorBase* parent, int threshold,
              bool threadSafe);
  ~GPAllocator() override;

  // Null, after the trace "Heap allocation failed.(%s:size = %d)", when no free block fits.
  // Blocks are aligned as asked, never below kMinimumAlignment.
  void* allocate(int size, unsigned int align) override;
  void deallocate(void* pointer) override;
  // Runs the leak check, then makes the whole heap one free block again.
  void clear() override;
  // The heap size less the areas of the free blocks (free headers count as used).
  unsigned int getUsedSize() const override;
  // Traces every block still in use, in address order, then stops with "Memory leak detected.".
  void checkLeak();

  static const unsigned int kMinimumAlignment = 16;

  // Links and marks are 32-bit references, the header's offset from the heap start plus one
  // (0 is "none"), so the header keeps its 32 bytes with 64-bit pointers. A free block is a
  // node of the tree and holds its links in the words a used block keeps for its request.
  struct sHeader {
    u32 left;   // free blocks only: the subtree of the free blocks below this one
    u32 right;  // free blocks only: the subtree of the free blocks above this one
    u32 size;   // bytes from the end of this header to the end of the block
    union {
      u32 requestedSize;  // used blocks
      u32 leftLargest;    // free blocks: the largest size in the left subtree, 0 if none
    };
    union {
      u32 callNumber;    // used blocks
      u32 rightLargest;  // free blocks: the largest size in the right subtree, 0 if none
    };
    union {
      u32 side;      // used blocks: 0 front, 1 back
      u32 priority;  // free blocks: no node has a higher one than its parent
    };
    u32 lower;  // the block that ends where this one starts, 0 for the first
    // The header's own reference while in use, 0 while free. It is the header's last word,
    // so for a pointer right behind the header it is also the word before that pointer.
    u32 usedMark;
  };
  static_assert(sizeof(sHeader) == 32, "The block header is 32 bytes");
  static_assert(offsetof(sHeader, usedMark) == sizeof(sHeader) - 4,
                "The used mark is the header's last word");

 protected:
  bool mCheckLeakAtEnd;  // the destructor runs checkLeak

 private:
  sHeader* headerAt(u32 reference) const;
  u32 referenceOf(const sHeader* header) const;
  char* blockEnd(sHeader* header) const;
  // The block that starts where this one ends, null at the heap end.
  sHeader* upperOf(sHeader* header) const;
  void setLowerOfUpper(sHeader* header);
  void makeSingleFreeBlock();
  bool fits(sHeader* block, u32 roundedSize, unsigned int alignment, bool back) const;
  // Take the lowest (highest) free block that fits out of the subtree at the link, or what
  // the request leaves of it, and return the caller's pointer; null when none fits.
  char* takeFirstFront(u32 roundedSize, unsigned int alignment, u32 requestedSize);
  char* takeFront(u32* link, u32 roundedSize, unsigned int alignment, u32 requestedSize);
  char* takeBack(u32* link, u32 roundedSize, unsigned int alignment, u32 requestedSize);
  char* useFront(u32* link, sHeader* block, u32 roundedSize, unsigned int alignment,
                 u32 requestedSize);
  char* useBack(u32* link, sHeader* block, u32 roundedSize, unsigned int alignment,
                u32 requestedSize);
  char* markUsed(sHeader* block, char* pointer, u32 requestedSize, u32 side);

  // The tree of free blocks, ordered by address; subtrees are named by their root's reference.
  u32 largestIn(u32 tree) const;
  u32 merge(u32 lowTree, u32 highTree);
  void split(u32 tree, u32 key, u32* lowTree, u32* highTree);
  u32 erase(u32 tree, u32 key);
  void linkFree(sHeader* block);
  // The link that holds the free node of that key, each node above it told of a block of
  // that size below.
  u32* raiseLargestTo(u32 key, u32 size);
  // The block takes the node's place in the tree: its links, their sizes and its priority.
  void takePlace(sHeader* block, const sHeader* node);
  // After a free block grew in place.
  void grewInPlace(sHeader* block);
  // A larger block takes the place of a free node with no free block between the two.
  void replaceFree(sHeader* old, sHeader* block);

  static const unsigned int kPathLength = 64;

  u32 mRoot;
  u32 mPriorityState;  // the generator of node priorities
  unsigned int mFreeArea;
  int mThreshold;
  unsigned int mCallCount;
  // Alone on its cache line: threads waiting for the lock read it in a loop, which must not
  // take the lines the holder writes away from it. Padded rather than aligned, so the
  // allocator keeps the ordinary alignment of new and delete.
  struct sPaddedLock {
    char before[64];
    SpinLock lock;
    char after[64 - sizeof(SpinLock)];
  };
  mutable sPaddedLock mLock;
};

// Two-ended bump allocator: the front grows up from the heap start, the back down from the
// heap end; nothing is given back singly, clear() releases everything at once.
class InstantAllocator : public AllocatorBase {
 public:
  InstantAllocator(unsigned int size, const char* name, AllocatorBase* parent, bool threadSafe);
  ~InstantAllocator() override;

  // Exhaustion is the fatal "This allocator do not have enough memory.".
  void* allocate(int size, unsigned int align) override;
  void deallocate(void* pointer) override;
  // Only when no other thread uses the allocator.
  void clear() override;
  unsigned int getUsedSize() const override;
  unsigned int getUsedSizeFw() const;

 private:
  // Both ends live in one word (front low, back high) so a front and a back request can
  // never overlap: a new pair is tested before it is committed.
  static u64 pack(u32 front, u32 back) { return static_cast<u64>(back) << 32 | front; }
  static u32 frontOf(u64 ends) { return static_cast<u32>(ends); }
  static u32 backOf(u64 ends) { return static_cast<u32>(ends >> 32); }
  bool reserve(u64 ends, int size, unsigned int align, u64* next, u32* offset) const;

  std::atomic<u64> mEnds;
};

// Fixed-size blocks from a stack of free blocks; the first allocation returns the highest
// block. Out of blocks: the trace "BlockAllocator : Stack underflow.\n" and null.
//
// A thread-safe one belongs at first to the first thread that uses it, whose requests take
// neither its lock nor any locked instruction; the first request (or used-size query, clear,
// destruction) from another thread ends that for good, once the owner is out of its request,
// and from then on every request takes the lock. Without the process barrier that waiting
// needs, the lock is taken from the first request on.
//
// Once two threads have met at its lock, a thread-safe one keeps a small stack of free blocks
// per thread on top of the shared one, so a thread's requests touch no line another thread
// writes: seen from one thread the two stacks are one, in the same last-in first-out order. A
// thread that finds both empty takes a block from another thread's stack before it reports
// the underflow, and a thread's stack goes back to the shared one when the thread ends.
class BlockAllocator : public AllocatorBase {
 public:
  BlockAllocator(unsigned int blockSize, unsigned int count, const char* name,
                 AllocatorBase* parent, bool threadSafe);
  ~BlockAllocator() override;

  // One block; align is ignored (every block is aligned to kBlockAlignment).
  void* allocate(int size, unsigned int align) override;
  void deallocate(void* block) override;
  void clear() override;
  unsigned int getUsedSize() const override;

  unsigned int getBlockSize() const { return mBlockSize; }
  unsigned int getCount() const { return mCount; }

  static const unsigned int kBlockAlignment = 16;

  struct sThreadCache;

 private:
  friend struct BlockAllocatorThreadCaches;

  void fillStack();
  bool useThreadCaches() const { return mThreadSafe && mUseCaches.load(std::memory_order_relaxed); }
  void lockShared();
  void unlockShared() {
    if (mThreadSafe) mLock.unlock();
  }
  bool isBlockStart(std::uintptr_t offset) const {
    // Multiplied by the odd factor's inverse, a multiple of the block size turns into its
    // block number shifted up by mBlockShift; rotated back, every other offset lands above
    // the largest block number.
    const u64 product = static_cast<u64>(offset) * mOddInverse;
    return (product >> mBlockShift | product << ((64 - mBlockShift) & 63)) <= mOddLimit;
  }
  unsigned int getSharedFreeCount() const {
    return static_cast<unsigned int>(mppStackTop - mppStackBase);
  }
  // Every free block, the threads' stacks included; under the lock of the cache registry.
  unsigned int countFreeBlocks() const;
  sThreadCache* getThreadCache();
  sThreadCache* attachThreadCache();
  void refillCache(sThreadCache* cache);
  void spillCache(sThreadCache* cache, unsigned int number);
  void* takeFromAnyStack();
  // True when the calling thread owns the allocator, claiming it if nobody does yet; when
  // another thread owns it, ends the ownership for good and returns false.
  bool settleOwnership() const;
  // Runs the request on the shared stack without the lock when the calling thread owns the
  // allocator, marked busy meanwhile: false, having run nothing, when it does not.
  template <class Request>
  bool asOwner(Request request);
  void revokeOwnership() const;
  // Out of line, so that the owner's request and one on the shared stack stay leaves.
  [[gnu::noinline]] void* allocateUnowned(int size);
  [[gnu::noinline]] void deallocateUnowned(void* block);
  [[gnu::noinline]] void lockContended();
  // The trace, and null.
  [[gnu::noinline, gnu::cold]] static void* reportUnderflow();
  // "Deallocation block does not exist.", from the given line.
  [[noreturn, gnu::noinline, gnu::cold]] static void reportNoBlock(unsigned int line);
  [[gnu::noinline]] void* allocateFromCache();
  [[gnu::noinline]] void deallocateToCache(void* block);

  unsigned int mBlockSize;  // as asked, rounded up to kBlockAlignment
  unsigned int mCount;
  u64 mSizeSpan;  // twice the block size: sizes from minus to plus the block size fit
  // The owning thread's serial; kNoOwnerYet, or kShared once the ownership has ended.
  mutable std::atomic<u64> mOwner;
  // Nonzero while the owner is inside a request; only the owner writes it.
  mutable std::atomic<u32> mOwnerBusy;
  mutable SpinLock mLock;
  void** mppStackBase;
  void** mppStackTop;  // next free slot; the free blocks are below it
  void** mppStackEnd;  // the top of a stack that holds every block
  // Block starts are tested without a division, by the block size's odd factor and power of
  // two.
  unsigned int mBlockShift;
  u64 mOddInverse;
  u64 mOddLimit;  // the largest quotient of a 64-bit value by the block size
  // Never reused, so a thread's table never mistakes a new allocator at an old address for
  // the old one.
  u64 mSerial;
  sThreadCache* mpCaches;        // the threads' stacks, under the lock of the cache registry
  std::atomic<bool> mUseCaches;  // set for good at the first contention
};
