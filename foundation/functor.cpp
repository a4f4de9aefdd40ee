#include "foundation/functor.h"

#include "foundation/debug.h"

BlockAllocator FunctorBase::mAllocator(FunctorBase::kBlockSize, FunctorBase::kBlockCount, "Functor",
                                       AllocatorBase::getGlobalAllocator(), true);

void* FunctorBase::operator new(std::size_t size) {
  void* block = mAllocator.allocate(static_cast<int>(size), BlockAllocator::kBlockAlignment);
  // The pool has traced its underflow; constructing into null would corrupt memory.
  DEV_CHECK(block != nullptr, "Not enough memory.");
  return block;
}

void FunctorBase::operator delete(void* block) { mAllocator.deallocate(block); }
