/*
 * Hands out memory from one heap by moving two ends toward each other: a size of zero or more
 * takes from the front, a negative size from the back. Both ends are packed in one atomic word, so
 * reserve() works out a new pair from a snapshot and allocate() publishes it in one step. Blocks
 * are not given back singly; clear() reopens the whole heap.
 */
#include "foundation/allocator.h"
#include "foundation/debug.h"

InstantAllocator::InstantAllocator(unsigned int size, const char* name, AllocatorBase* parent,
                                   bool threadSafe)
    : AllocatorBase(size, name, parent, threadSafe), mEnds(0) {
  clear();
}

InstantAllocator::~InstantAllocator() {}

// Works out the ends after a request, or false when the request does not fit between them.
// The padding that aligns the pointer lies inside the reservation, so the front never hands
// out a byte twice and the back never rounds past its old end.
bool InstantAllocator::reserve(u64 ends, int size, unsigned int align, u64* next,
                               u32* offset) const {
  // Widened before the negation, so the most negative int does not overflow.
  u64 amount = size < 0 ? 0 - static_cast<s64>(size) : static_cast<u64>(size);
  std::uintptr_t mask = align > 1 ? static_cast<std::uintptr_t>(align) - 1 : 0;
  if (mask) amount = (amount + mask) & ~static_cast<u64>(mask);
  std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(mpHeap);
  u32 front = frontOf(ends);
  u32 back = backOf(ends);

  if (size >= 0) {
    // Aligns the address, not the offset, as the heap may start unaligned. With an aligned heap,
    // front 5, size 20 and align 16 give amount 32, start 16, end 48.
    u64 start = ((heap + front + mask) & ~mask) - heap;
    u64 end = start + amount;
    if (end > back) return false;
    *offset = static_cast<u32>(start);
    *next = pack(static_cast<u32>(end), back);
  } else {
    if (amount > back) return false;
    std::uintptr_t low = (heap + back - static_cast<std::uintptr_t>(amount)) & ~mask;
    // Rounding down can cross the front even when the amount alone fits.
    if (low < heap + front) return false;
    *offset = static_cast<u32>(low - heap);
    *next = pack(front, *offset);
  }
  return true;
}

void* InstantAllocator::allocate(int size, unsigned int align) {
  u64 ends = mEnds.load(std::memory_order_acquire);
  u64 next = 0;
  u32 offset = 0;
  if (mThreadSafe) {
    // A failed exchange reloads ends, so the next round reserves from the current pair.
    do {
      if (!reserve(ends, size, align, &next, &offset)) {
        dev_assert("This allocator do not have enough memory.", __FILE__, __LINE__);
      }
    } while (!mEnds.compare_exchange_weak(ends, next, std::memory_order_acq_rel,
                                          std::memory_order_acquire));
  } else {
    if (!reserve(ends, size, align, &next, &offset)) {
      dev_assert("This allocator do not have enough memory.", __FILE__, __LINE__);
    }
    mEnds.store(next, std::memory_order_relaxed);
  }
  return static_cast<char*>(mpHeap) + offset;
}

void InstantAllocator::deallocate(void*) {}

// Later requests reuse the memory of blocks handed out before.
void InstantAllocator::clear() { mEnds.store(pack(0, mHeapSize), std::memory_order_release); }

unsigned int InstantAllocator::getUsedSize() const {
  u64 ends = mEnds.load(std::memory_order_acquire);
  return frontOf(ends) + (mHeapSize - backOf(ends));
}

unsigned int InstantAllocator::getUsedSizeFw() const {
  return frontOf(mEnds.load(std::memory_order_acquire));
}
