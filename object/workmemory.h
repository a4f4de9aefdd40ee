// Scratch memory of the file readers and writers (streams, the XML tree, the binary data
// reader and writer). The application hands its temporary allocator over at start-up; until
// then, and once that allocator refuses a block, the C heap serves, so a large document never
// ends in a crash. Every block goes back to where it came from.
#pragma once

class AllocatorBase;

namespace WorkMemory {

// Set by the application when it makes its temporary allocator; null hands every block to
// the C heap. The allocator must outlive every block taken from it.
void setAllocator(AllocatorBase* allocator);
AllocatorBase* getAllocator();

// A block of at least size bytes aligned to 16; never null.
void* allocate(unsigned int size);
// The same from the C heap, for a user that found the allocator exhausted.
void* allocateFromHeap(unsigned int size);
// Whether a block of allocate came from the C heap.
bool isFromHeap(void const* block);
// Gives back a block of allocate; null does nothing.
void deallocate(void* block);

}  // namespace WorkMemory

// Bump arena over work-memory chunks for many small, equally short-lived pieces (the tags and
// texts of one XML tree). Everything goes back at once when the arena is destroyed.
class WorkArena {
 public:
  WorkArena();
  ~WorkArena();
  WorkArena(WorkArena const&) = delete;
  WorkArena& operator=(WorkArena const&) = delete;

  // Never null; align is a power of two up to 16.
  void* allocate(unsigned int size, unsigned int align = 8);
  // A NUL-terminated copy of length bytes of text.
  char* copyText(char const* text, unsigned int length);

 private:
  struct sChunk {
    sChunk* next;
    unsigned int size;
    unsigned int used;
  };
  void* allocateChunk(unsigned int size);

  sChunk* mpChunks;
  bool mHeapOnly;  // the allocator refused once; it is not asked again
};
