#include "object/workmemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "foundation/allocator.h"
#include "foundation/debug.h"

namespace {

std::atomic<AllocatorBase*> gpAllocator{nullptr};

// Each block records its source in front of it, so a block given back after the allocator was
// changed still reaches the right heap.
struct alignas(16) sBlockHeader {
  AllocatorBase* source;
};
static_assert(sizeof(sBlockHeader) == 16, "work blocks stay 16-aligned");

}  // namespace

namespace WorkMemory {

void setAllocator(AllocatorBase* allocator) { gpAllocator.store(allocator); }

AllocatorBase* getAllocator() { return gpAllocator.load(); }

namespace {

void* allocateBlock(unsigned int size, AllocatorBase* allocator) {
  size_t total = sizeof(sBlockHeader) + size;
  void* raw = nullptr;
  if (allocator != nullptr && total <= 0x7FFFFFFFu) {
    raw = allocator->allocate(static_cast<int>(total), 16);
  }
  if (raw == nullptr) {
    // The temporary allocator traced its refusal; the C heap takes over.
    allocator = nullptr;
    raw = std::malloc(total);
    if (raw == nullptr) DEV_ERROR("Not enough memory.");
  }
  sBlockHeader* header = static_cast<sBlockHeader*>(raw);
  header->source = allocator;
  return header + 1;
}

}  // namespace

void* allocate(unsigned int size) { return allocateBlock(size, gpAllocator.load()); }

void* allocateFromHeap(unsigned int size) { return allocateBlock(size, nullptr); }

bool isFromHeap(void const* block) {
  return (static_cast<sBlockHeader const*>(block) - 1)->source == nullptr;
}

void deallocate(void* block) {
  if (block == nullptr) return;
  sBlockHeader* header = static_cast<sBlockHeader*>(block) - 1;
  if (header->source != nullptr) {
    header->source->deallocate(header);
  } else {
    std::free(header);
  }
}

}  // namespace WorkMemory

namespace {

const unsigned int kChunkSize = 64 * 1024;

}  // namespace

WorkArena::WorkArena() : mpChunks(nullptr), mHeapOnly(false) {}

void* WorkArena::allocateChunk(unsigned int size) {
  if (mHeapOnly) return WorkMemory::allocateFromHeap(size);
  void* chunk = WorkMemory::allocate(size);
  // A large tree meets the allocator's refusal once, not at every chunk.
  if (WorkMemory::isFromHeap(chunk) && WorkMemory::getAllocator() != nullptr) mHeapOnly = true;
  return chunk;
}

WorkArena::~WorkArena() {
  while (mpChunks != nullptr) {
    sChunk* next = mpChunks->next;
    WorkMemory::deallocate(mpChunks);
    mpChunks = next;
  }
}

void* WorkArena::allocate(unsigned int size, unsigned int align) {
  const unsigned int header = static_cast<unsigned int>((sizeof(sChunk) + 15) & ~size_t(15));
  if (mpChunks != nullptr) {
    unsigned int start = (mpChunks->used + align - 1) & ~(align - 1);
    if (start <= mpChunks->size && size <= mpChunks->size - start) {
      mpChunks->used = start + size;
      return reinterpret_cast<char*>(mpChunks) + start;
    }
  }
  DEV_CHECK(size <= 0x7FFFFFFFu, "Not enough memory.");
  if (size > kChunkSize - header) {
    // A piece larger than a chunk gets a chunk of its own behind the current one, whose free
    // rest stays in use.
    sChunk* chunk = static_cast<sChunk*>(allocateChunk(header + size));
    chunk->size = header + size;
    chunk->used = chunk->size;
    if (mpChunks != nullptr) {
      chunk->next = mpChunks->next;
      mpChunks->next = chunk;
    } else {
      chunk->next = nullptr;
      mpChunks = chunk;
    }
    return reinterpret_cast<char*>(chunk) + header;
  }
  sChunk* chunk = static_cast<sChunk*>(allocateChunk(kChunkSize));
  chunk->size = kChunkSize;
  chunk->used = header + size;
  chunk->next = mpChunks;
  mpChunks = chunk;
  return reinterpret_cast<char*>(chunk) + header;
}

char* WorkArena::copyText(char const* text, unsigned int length) {
  char* copy = static_cast<char*>(allocate(length + 1, 1));
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
