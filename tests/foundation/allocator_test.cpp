/*
 * Fixes the exact offsets, sizes, traces and fatal messages of a general-purpose heap, an
 * allocator that grows from both ends and a pool of equal blocks. Most tests make a small
 * allocator of their own, so that positions can be worked out by hand and compared as offsets from
 * the heap start. The general-purpose heap and the pool end the program when they are destroyed
 * with blocks still out, so the tests give everything back first. Fatal cases run as death tests,
 * in a child process that leaves the allocator here as it was.
 */
#include "foundation/allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/process.h"

namespace {

// An empty heap of this size is one 32-byte header followed by 4064 free bytes, the figure that
// many cases below build on.
const unsigned int kHeapSize = 4096;

char* heapOf(const AllocatorBase& allocator) { return static_cast<char*>(allocator.getHeap()); }

// The result is signed, so a pointer below the heap start shows as a negative offset.
std::ptrdiff_t offsetOf(const AllocatorBase& allocator, const void* pointer) {
  return static_cast<const char*>(pointer) - heapOf(allocator);
}

// The header of a block handed out by a general-purpose allocator: the word before the
// pointer holds the header's offset from the heap start plus one.
const GPAllocator::sHeader* headerOf(const GPAllocator& allocator, const void* pointer) {
  u32 reference;
  // Copied byte by byte, so the read does not depend on how the word is aligned.
  std::memcpy(&reference, static_cast<const char*>(pointer) - 4, sizeof(reference));
  return reinterpret_cast<const GPAllocator::sHeader*>(heapOf(allocator) + reference - 1);
}

// Walks the blocks of a general-purpose allocator and checks them against the blocks the
// test holds: the blocks tile the heap, no two free blocks touch, every held block is one
// used block of at least its size, and the used size is what the free areas leave.
void expectHeapMatches(const GPAllocator& allocator, const std::map<char*, unsigned int>& held) {
  char* heap = heapOf(allocator);
  // Turns the held pointers into a lookup by header for the walk. Two pointers that lead to the
  // same header leave one entry, and the count at the end then differs.
  std::map<const GPAllocator::sHeader*, char*> usedHeaders;
  for (const auto& block : held) usedHeaders[headerOf(allocator, block.first)] = block.first;

  unsigned int at = 0;
  unsigned int freeArea = 0;
  unsigned int usedBlocks = 0;
  bool previousFree = false;
  while (at < allocator.getHeapSize()) {
    const GPAllocator::sHeader* header = reinterpret_cast<const GPAllocator::sHeader*>(heap + at);
    unsigned int end = at + 32 + header->size;
    // Has to hold before the walk goes on, since a damaged size would lead it out of the heap.
    ASSERT_LE(end, allocator.getHeapSize()) << "block at " << at;
    auto used = usedHeaders.find(header);
    if (used == usedHeaders.end()) {
      // A block that the test does not hold must be marked free, so a block the allocator forgot
      // to release fails here.
      EXPECT_EQ(header->usedMark, 0u) << "block at " << at;
      EXPECT_FALSE(previousFree) << "free blocks touch at " << at;
      // A free block keeps at least 32 bytes behind its header; smaller remains stay with the
      // block in use.
      EXPECT_GE(header->size, 32u);
      freeArea += header->size;
      previousFree = true;
    } else {
      // The mark is the header's own offset plus one, so it is not zero even for the block at the
      // heap start.
      EXPECT_EQ(header->usedMark, at + 1);
      char* pointer = used->second;
      // Alignment may move the pointer up from the end of the header, so only the limits of the
      // block are checked, not the exact place.
      EXPECT_GE(pointer, heap + at + 32);
      EXPECT_LE(pointer + held.at(pointer), heap + end);
      ++usedBlocks;
      previousFree = false;
    }
    at = end;
  }
  EXPECT_EQ(at, allocator.getHeapSize());
  EXPECT_EQ(usedBlocks, held.size());
  // The headers count as used, those of free blocks included, which is why an empty heap reports
  // 32.
  EXPECT_EQ(allocator.getUsedSize(), allocator.getHeapSize() - freeArea);
}

}  // namespace

TEST(GPAllocator, FreshHeapAndFirstBlocksGiveTheFigures) {
  GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(allocator.getHeap()) % 128, 0u);
  EXPECT_EQ(allocator.getUsedSize(), 32u);

  void* small = allocator.allocate(1, 4);  // from the back
  // One byte is rounded up to 32, so the block ends at the heap's end with its header at 4032.
  EXPECT_EQ(offsetOf(allocator, small), static_cast<std::ptrdiff_t>(kHeapSize - 32));
  // The header of the remaining free block, the new header and the 32-byte block: 3 * 32 = 96.
  EXPECT_EQ(allocator.getUsedSize(), 96u);
  allocator.deallocate(small);
  EXPECT_EQ(allocator.getUsedSize(), 32u);

  void* large = allocator.allocate(100, 4);  // from the front
  EXPECT_EQ(offsetOf(allocator, large), 32);
  // Right behind its header, the word before the pointer is the header's used mark.
  EXPECT_EQ(static_cast<const void*>(&headerOf(allocator, large)->usedMark + 1), large);
  // 100 bytes round up to 128, which with two headers of 32 gives 192.
  EXPECT_EQ(allocator.getUsedSize(), 192u);
  allocator.deallocate(large);
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}

TEST(GPAllocator, ThresholdAndSignChooseTheEnd) {
  struct Case {
    int size;
    bool fromBack;
    u32 requested;
  };
  // Up to the threshold of 32 a request goes to the back, above it to the front, and a negative
  // size goes to the back whatever its amount. The header keeps the amount as asked, without sign
  // or rounding.
  const Case kCases[] = {
      {32, true, 32},  {33, false, 33},     {0, true, 0},
      {-64, true, 64}, {-1000, true, 1000}, {1000, false, 1000},
  };
  for (const Case& c : kCases) {
    GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
    void* pointer = allocator.allocate(c.size, 4);
    ASSERT_NE(pointer, nullptr) << c.size;
    const GPAllocator::sHeader* header = headerOf(allocator, pointer);
    EXPECT_EQ(header->side, c.fromBack ? 1u : 0u) << c.size;
    EXPECT_EQ(header->requestedSize, c.requested) << c.size;
    // With one block in an otherwise empty heap, the half it lies in tells the end it was taken
    // from.
    EXPECT_EQ(offsetOf(allocator, pointer) > static_cast<std::ptrdiff_t>(kHeapSize / 2), c.fromBack)
        << c.size;
    allocator.deallocate(pointer);
  }
}

TEST(GPAllocator, CallNumbersCountEveryRequestIncludingFailures) {
  GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
  void* first = allocator.allocate(10, 4);
  testing::internal::CaptureStderr();
  // A megabyte cannot fit in 4096 bytes. The failed call still uses up number 2, so the next block
  // carries 3.
  EXPECT_EQ(allocator.allocate(1 << 20, 4), nullptr);
  testing::internal::GetCapturedStderr();
  void* third = allocator.allocate(10, 4);
  EXPECT_EQ(headerOf(allocator, first)->callNumber, 1u);
  EXPECT_EQ(headerOf(allocator, third)->callNumber, 3u);
  allocator.deallocate(first);
  allocator.deallocate(third);
}

TEST(GPAllocator, BlockIsUsedWholeWhenLessThan64BytesWouldRemain) {
  // The one free area is 4064 bytes; these requests leave 32 and 64 bytes behind them.
  struct Case {
    int size;
    unsigned int usedAfter;
  };
  // A remainder of 32 bytes would hold a header and nothing else, so 4032 takes the whole heap.
  // After 4000 the 64 bytes left become a free block of 32, and 4096 - 32 counts as used.
  const Case kCases[] = {{4032, kHeapSize}, {-4032, kHeapSize}, {4000, kHeapSize - 32}};
  for (const Case& c : kCases) {
    GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
    void* pointer = allocator.allocate(c.size, 4);
    ASSERT_NE(pointer, nullptr) << c.size;
    EXPECT_EQ(allocator.getUsedSize(), c.usedAfter) << c.size;
    // The size 4000 is a lower bound that holds for all three cases.
    expectHeapMatches(allocator, {{static_cast<char*>(pointer), 4000}});
    allocator.deallocate(pointer);
    EXPECT_EQ(allocator.getUsedSize(), 32u) << c.size;
  }
}

TEST(GPAllocator, FreeingInAnyOrderMergesBackToOneBlock) {
  // The first and third blocks lie at the front, the second and fourth at the back, so these
  // orders free blocks with a used or a free neighbour on either side. In the first order, blocks
  // 0 and 1 stay separate at the two ends, block 2 joins block 0 to the middle, and block 3 closes
  // the rest.
  const int kOrders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
  for (const auto& order : kOrders) {
    GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
    void* blocks[4] = {allocator.allocate(100, 4), allocator.allocate(8, 4),
                       allocator.allocate(300, 4), allocator.allocate(-20, 4)};
    std::map<char*, unsigned int> held;
    // Eight is the smallest of the four requests, so it is a valid lower bound for each block.
    for (void* block : blocks) held[static_cast<char*>(block)] = 8;
    expectHeapMatches(allocator, held);
    for (int index : order) {
      allocator.deallocate(blocks[index]);
      held.erase(static_cast<char*>(blocks[index]));
      // Walking the heap after every release catches a missed merge at the step where it happens.
      expectHeapMatches(allocator, held);
    }
    EXPECT_EQ(allocator.getUsedSize(), 32u);
  }
}

TEST(GPAllocator, NullIsIgnoredOnDeallocate) {
  GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
  allocator.deallocate(nullptr);
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}

TEST(GPAllocator, FailedRequestTracesSignedSizeAndLeavesTheAllocatorUsable) {
  struct Case {
    int size;
    const char* trace;
  };
  // The trace keeps the sign of the request. 4065 is one byte more than the largest free area.
  const Case kCases[] = {
      {5000, "Heap allocation failed.(Test:size = 5000)"},
      {-5000, "Heap allocation failed.(Test:size = -5000)"},
      {4065, "Heap allocation failed.(Test:size = 4065)"},
  };
  for (const Case& c : kCases) {
    GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(allocator.allocate(c.size, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.trace);
    // Asks for the whole free area from the same end, which works only if the failure took
    // nothing.
    void* pointer = allocator.allocate(c.size > 0 ? 4064 : -4064, 4);
    EXPECT_NE(pointer, nullptr);
    allocator.deallocate(pointer);
  }
}

TEST(GPAllocator, HonoursAlignmentAndNeverGoesBelowItsMinimum) {
  GPAllocator allocator(4 * kHeapSize + 40, "Test", nullptr, 32, false);
  // The values below the minimum must be raised to it, and 256 goes beyond the 128 that the heap
  // start itself guarantees, so an offset alone cannot decide the alignment.
  const unsigned int kAligns[] = {0, 1, 4, 8, 16, 64, 128, 256};
  std::map<char*, unsigned int> held;
  for (unsigned int align : kAligns) {
    for (int size : {1, 40, -3, -40}) {
      char* pointer = static_cast<char*>(allocator.allocate(size, align));
      ASSERT_NE(pointer, nullptr);
      unsigned int expected =
          align > GPAllocator::kMinimumAlignment ? align : GPAllocator::kMinimumAlignment;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer) % expected, 0u) << align << " " << size;
      held[pointer] = size < 0 ? -size : size;
    }
  }
  expectHeapMatches(allocator, held);
  for (const auto& block : held) allocator.deallocate(block.first);
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}

TEST(GPAllocator, RandomSequenceMatchesTheModel) {
  GPAllocator allocator(64 * 1024, "Test", nullptr, 32, false);
  // A fixed seed gives the same sequence in every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Sorted by address. Each release picks a random entry, so the order of release has no relation
  // to the order of allocation.
  std::map<char*, unsigned int> held;  // pointer -> size written
  std::map<char*, unsigned char> fill;
  testing::internal::CaptureStderr();
  for (int step = 0; step < 4000; ++step) {
    if (held.empty() || random() % 3 != 0) {
      // Zero is among the sizes: such a block has no content to check, but still has to be given
      // back.
      int size = static_cast<int>(random() % 600);
      if (random() % 2) size = -size;
      unsigned int align = 1u << (random() % 8);
      char* pointer = static_cast<char*>(allocator.allocate(size, align));
      if (!pointer) continue;  // full for now
      unsigned int length = size < 0 ? -size : size;
      unsigned char value = static_cast<unsigned char>(random());
      std::memset(pointer, value, length);
      held[pointer] = length;
      fill[pointer] = value;
    } else {
      auto it = held.begin();
      std::advance(it, random() % held.size());
      // Every byte is compared before the release, so a write by a neighbouring block or by the
      // allocator is noticed.
      for (unsigned int i = 0; i < it->second; ++i) {
        ASSERT_EQ(static_cast<unsigned char>(it->first[i]), fill[it->first]) << "overwritten";
      }
      allocator.deallocate(it->first);
      // The fill goes first, because erasing the iterator's entry ends the key it refers to.
      fill.erase(it->first);
      held.erase(it);
    }
    // The walk visits the whole heap, so it is done only now and then.
    if (step % 100 == 0) expectHeapMatches(allocator, held);
  }
  // Drops the traces of requests that found the heap full; they are expected here.
  testing::internal::GetCapturedStderr();
  expectHeapMatches(allocator, held);
  for (const auto& block : held) allocator.deallocate(block.first);
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}

TEST(GPAllocator, TheOnlyFreeBlockThatFitsIsFound) {
  // One hole below a guard block and the rest of the heap in use: the request must find the
  // hole, also when the hole is barely larger or its alignment costs it most of its slack.
  struct Case {
    int hole;
    int request;
    unsigned int align;
  };
  // In the case of 600 and 128 the hole runs from offset 32 to 640. The first multiple of 128 in
  // it is 128, and the request rounded to 512 then ends at 640, with no byte to spare. 2112 is
  // what 2100 rounds up to, an exact fit.
  const Case kCases[] = {
      {2100, 2080, 16}, {2100, 2112, 16}, {96, 70, 16},   {5000, 4900, 16},
      {600, 500, 128},  {700, 64, 256},   {-90, -70, 16}, {-3000, -2990, 16},
  };
  for (const Case& c : kCases) {
    GPAllocator allocator(64 * 1024, "Test", nullptr, 32, false);
    void* hole = allocator.allocate(c.hole, 16);
    // Taken from the same end as the hole, so it lies between the hole and the rest and keeps the
    // two from merging.
    void* guard = allocator.allocate(c.hole < 0 ? -64 : 64, 16);
    // Everything else, whole.
    void* rest =
        allocator.allocate(-static_cast<int>(allocator.getHeapSize() - allocator.getUsedSize()),
                           16);
    // The request above asked for exactly the one free area left, so from here the hole is the
    // only room.
    ASSERT_NE(rest, nullptr) << c.hole;
    const GPAllocator::sHeader* holeHeader = headerOf(allocator, hole);
    allocator.deallocate(hole);
    char* pointer = static_cast<char*>(allocator.allocate(c.request, c.align));
    ASSERT_NE(pointer, nullptr) << c.hole << " " << c.request;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer) % c.align, 0u);
    const GPAllocator::sHeader* header = headerOf(allocator, pointer);
    // The header must be the hole's own even when alignment moves the pointer further up, because
    // the skipped bytes stay part of the block.
    EXPECT_EQ(header, holeHeader) << c.hole << " " << c.request;
    allocator.deallocate(pointer);
    allocator.deallocate(guard);
    allocator.deallocate(rest);
    EXPECT_EQ(allocator.getUsedSize(), 32u);
  }
}

TEST(GPAllocator, ClearMakesOneFreeBlockAndKeepsCounting) {
  GPAllocator allocator(kHeapSize, "Test", nullptr, 32, false);
  allocator.deallocate(allocator.allocate(100, 4));
  // Allowed only because the block was given back; with one in use, clear is fatal.
  allocator.clear();
  EXPECT_EQ(allocator.getUsedSize(), 32u);
  void* pointer = allocator.allocate(100, 4);
  EXPECT_EQ(offsetOf(allocator, pointer), 32);
  // The count goes on after the clear: call 1 was before it, so this one is 2.
  EXPECT_EQ(headerOf(allocator, pointer)->callNumber, 2u);
  allocator.deallocate(pointer);
}

TEST(GPAllocator, HeapComesFromTheParentAndGoesBack) {
  GPAllocator parent(64 * 1024, "Parent", nullptr, 32, false);
  {
    GPAllocator child(kHeapSize, "Child", &parent, 32, false);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(child.getHeap()) % 128, 0u);
    // The parent pays for the child's heap as for any block of its own, with header and alignment
    // on top.
    EXPECT_GE(parent.getUsedSize(), kHeapSize);
    child.deallocate(child.allocate(10, 4));
  }
  // The child's destructor ran at the end of the inner scope and gave its heap back.
  EXPECT_EQ(parent.getUsedSize(), 32u);
}

TEST(GPAllocator, GlobalAllocatorIsMadeOnceWithItsFigures) {
  AllocatorBase* global = AllocatorBase::getGlobalAllocator();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(AllocatorBase::getGlobalAllocator(), global);
  EXPECT_STREQ(global->getName(), "Global");
  // The figure is 128 * 1024 * 1024 bytes.
  EXPECT_EQ(global->getHeapSize(), 134217728u);
  EXPECT_TRUE(global->isThreadSafe());
  // Other code in the process may hold blocks of the global heap, so the test compares with this
  // value and not with 32.
  unsigned int before = global->getUsedSize();
  void* pointer = global->allocate(1000, 4);
  EXPECT_GT(global->getUsedSize(), before);
  global->deallocate(pointer);
  EXPECT_EQ(global->getUsedSize(), before);
}

TEST(AllocatorBase, AlignRoundsUpToPowersOfTwo) {
  struct Case {
    unsigned int value, alignment, expected;
  };
  // A value that is already a multiple stays as it is, one more goes to the next: 129 becomes 256.
  // An alignment of 1 changes nothing.
  const Case kCases[] = {{0, 4, 0}, {1, 4, 4}, {4, 4, 4}, {5, 8, 8}, {129, 128, 256}, {7, 1, 7}};
  for (const Case& c : kCases) {
    EXPECT_EQ(AllocatorBase::align(c.value, c.alignment), c.expected) << c.value;
  }
  // An address for arithmetic only, which is not read from. It is a multiple of 128 and of 16, so
  // the results are simple offsets.
  char* base = reinterpret_cast<char*>(0x1000);
  EXPECT_EQ(AllocatorBase::align128(base + 1), base + 128);
  EXPECT_EQ(AllocatorBase::align(static_cast<void*>(base + 3), 16), base + 16);
}

// The destructor at the end of the braces does the check. The third block was given back and must
// not be listed, which the anchors at both ends of the pattern make sure of.
TEST(GPAllocatorDeathTest, LeaksAreTracedInAddressOrderThenFatal) {
  // The back block is taken first, so call numbers run against the address order.
  EXPECT_DEATH(
      {
        GPAllocator allocator(kHeapSize, "Leaky", nullptr, 32, false);
        allocator.allocate(10, 4);
        allocator.allocate(100, 4);
        void* freed = allocator.allocate(200, 4);
        allocator.deallocate(freed);
      },
      "^Leaky : leak detected\\(call no = 2,size = 100\\)\\.\n"
      "Leaky : leak detected\\(call no = 1,size = 10\\)\\.\n"
      "foundation/gpallocator\\.cpp\\([0-9]+\\) : Memory leak detected\\.\n$");
}

// 4064 bytes take the whole free area, so the search for leaks has to work without a single free
// block to start from.
TEST(GPAllocatorDeathTest, LeakIsReportedWhenNoBlockIsFree) {
  EXPECT_DEATH(
      {
        GPAllocator allocator(kHeapSize, "Full", nullptr, 32, false);
        allocator.allocate(4064, 4);
      },
      "^Full : leak detected\\(call no = 1,size = 4064\\)\\.\n.*Memory leak detected\\.");
}

// The global heap is checked at the end of the process only after main returned: a program
// ended by exit() while it ran still holds its blocks, and that is no leak.
TEST(GPAllocatorDeathTest, GlobalHeapIsCheckedAtTheEndOnlyAfterMain) {
  // The empty pattern between the anchors demands that nothing at all is written.
  EXPECT_EXIT(
      {
        AllocatorBase::getGlobalAllocator()->allocate(100, 4);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^$");
  // The child does not return from main, so the flag is set by hand to stand for it. The call
  // number is left open, since earlier calls on the global heap count too.
  EXPECT_DEATH(
      {
        AllocatorBase::getGlobalAllocator()->allocate(100, 4);
        platform::setMainReturned();
        std::exit(0);
      },
      "Global : leak detected\\(call no = [0-9]+,size = 100\\)\\.\n.*Memory leak detected\\.");
}

TEST(GPAllocatorDeathTest, ClearWithABlockInUseIsFatal) {
  EXPECT_DEATH(
      {
        GPAllocator allocator(kHeapSize, "Busy", nullptr, 32, false);
        allocator.allocate(50, 4);
        allocator.clear();
      },
      "^Busy : leak detected\\(call no = 1,size = 50\\)\\.\n.*Memory leak detected\\.");
}

TEST(GPAllocatorDeathTest, HeapTheParentCannotGiveIsFatal) {
  GPAllocator parent(kHeapSize, "Parent", nullptr, 32, false);
  // The parent traces its failure first, then the child's constructor ends the program. 8192 bytes
  // are twice the parent's whole heap.
  EXPECT_DEATH({ GPAllocator child(kHeapSize * 2, "Child", &parent, 32, false); },
               "Heap allocation failed\\.\\(Parent:size = 8192\\).*Not enough memory\\.");
}

TEST(InstantAllocator, TwoEndsGiveTheFigures) {
  InstantAllocator allocator(1024, "Instant", nullptr, false);
  EXPECT_EQ(allocator.getUsedSize(), 0u);
  EXPECT_EQ(allocator.allocate(100, 4), allocator.getHeap());
  // Taken from the far end: 1024 - 100 = 924.
  EXPECT_EQ(offsetOf(allocator, allocator.allocate(-100, 4)), 924);
  // No headers are kept, so the used size is the plain sum of both ends; the line below reads the
  // front end alone.
  EXPECT_EQ(allocator.getUsedSize(), 200u);
  EXPECT_EQ(allocator.getUsedSizeFw(), 100u);
}

TEST(InstantAllocator, SameAlignmentRequestsAreContiguous) {
  InstantAllocator allocator(1024, "Instant", nullptr, false);
  char* first = static_cast<char*>(allocator.allocate(12, 4));
  char* second = static_cast<char*>(allocator.allocate(12, 4));
  EXPECT_EQ(second, first + 12);
  char* back = static_cast<char*>(allocator.allocate(-10, 4));
  char* lower = static_cast<char*>(allocator.allocate(-10, 4));
  // The back end rounds down: 1024 - 10 = 1014 becomes 1012, so the block takes 12 bytes and the
  // next one starts at 1000.
  EXPECT_EQ(back, heapOf(allocator) + 1012);
  EXPECT_EQ(lower, back - 12);
  EXPECT_EQ(allocator.getUsedSize(), 48u);
}

TEST(InstantAllocator, FillingTheGapExactlySucceeds) {
  for (bool threadSafe : {false, true}) {
    InstantAllocator allocator(1024, "Instant", nullptr, threadSafe);
    allocator.allocate(500, 4);
    allocator.allocate(-500, 4);
    // The gap is 1024 - 500 - 500 = 24 bytes, so this request makes the two ends meet.
    char* last = static_cast<char*>(allocator.allocate(24, 4));
    EXPECT_EQ(last, heapOf(allocator) + 500);
    EXPECT_EQ(allocator.getUsedSize(), 1024u);
  }
}

TEST(InstantAllocator, DeallocateKeepsAndClearReleasesEverything) {
  InstantAllocator allocator(1024, "Instant", nullptr, false);
  void* pointer = allocator.allocate(300, 4);
  allocator.allocate(-300, 4);
  // Gives nothing back: the used size stays at 600 until clear() resets both ends together.
  allocator.deallocate(pointer);
  EXPECT_EQ(allocator.getUsedSize(), 600u);
  allocator.clear();
  EXPECT_EQ(allocator.getUsedSize(), 0u);
  EXPECT_EQ(allocator.allocate(1024, 4), allocator.getHeap());
}

TEST(InstantAllocator, LargerAlignmentStaysInsideItsReservation) {
  for (bool threadSafe : {false, true}) {
    InstantAllocator allocator(1024, "Instant", nullptr, threadSafe);
    char* a = static_cast<char*>(allocator.allocate(3, 1));
    char* b = static_cast<char*>(allocator.allocate(16, 64));
    char* c = static_cast<char*>(allocator.allocate(4, 1));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
    EXPECT_GE(b, a + 3);
    // Only limits are checked around the aligned block, since padding may lie on either side of
    // it.
    EXPECT_GE(c, b + 16);

    char* d = static_cast<char*>(allocator.allocate(-3, 1));
    char* e = static_cast<char*>(allocator.allocate(-16, 64));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % 64, 0u);
    EXPECT_LE(e + 16, d);  // never rounds up into the block above it
    // Three bytes at alignment 1 need no padding, so this place is exact: 1024 - 3 = 1021.
    EXPECT_EQ(d, heapOf(allocator) + 1021);
  }
}

TEST(InstantAllocatorDeathTest, OneByteMoreThanTheGapIsFatal) {
  const char* kMessage =
      "instantallocator\\.cpp\\([0-9]+\\) : This allocator do not have enough memory\\.";
  for (bool threadSafe : {false, true}) {
    InstantAllocator allocator(1024, "Instant", nullptr, threadSafe);
    allocator.allocate(500, 1);
    // Leaves a gap of 24 bytes. Each end is then asked for 25, and for 2000, which exceeds the
    // whole heap and would show a bound check that wraps around.
    allocator.allocate(-500, 1);
    EXPECT_DEATH(allocator.allocate(25, 1), kMessage);
    EXPECT_DEATH(allocator.allocate(-25, 1), kMessage);
    EXPECT_DEATH(allocator.allocate(2000, 1), kMessage);
    EXPECT_DEATH(allocator.allocate(-2000, 1), kMessage);
    // Each failing request ran in its own child process, so all four started from these 1000
    // bytes.
    EXPECT_EQ(allocator.getUsedSize(), 1000u);
  }
}

TEST(BlockAllocator, BlocksComeFromTheTopDownThenRunOut) {
  BlockAllocator allocator(40, 3, "Block", nullptr, false);
  // 40 is rounded up to the next multiple of 16, so the three blocks lie at 0, 48 and 96.
  EXPECT_EQ(allocator.getBlockSize(), 48u);
  EXPECT_EQ(offsetOf(allocator, allocator.allocate(40, 4)), 96);
  EXPECT_EQ(offsetOf(allocator, allocator.allocate(1, 4)), 48);
  // The sign makes no difference in the pool, and a request may use the rounded size in full.
  EXPECT_EQ(offsetOf(allocator, allocator.allocate(-48, 4)), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(allocator.allocate(8, 4), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "BlockAllocator : Stack underflow.\n");
  // Blocks can go back in any order; here they are named by their place in the heap.
  for (int i = 0; i < 3; ++i) allocator.deallocate(heapOf(allocator) + 48 * i);
}

TEST(BlockAllocator, LastGivenBackIsFirstHandedOut) {
  BlockAllocator allocator(16, 4, "Block", nullptr, false);
  void* a = allocator.allocate(16, 4);
  void* b = allocator.allocate(16, 4);
  allocator.deallocate(a);
  EXPECT_EQ(allocator.allocate(16, 4), a);
  // The order of release decides: a goes back last and therefore comes out first.
  allocator.deallocate(b);
  allocator.deallocate(a);
  EXPECT_EQ(allocator.allocate(16, 4), a);
  EXPECT_EQ(allocator.allocate(16, 4), b);
  allocator.deallocate(a);
  allocator.deallocate(b);
}

TEST(BlockAllocator, UsedSizeCountsBlocksHandedOut) {
  BlockAllocator allocator(48, 5, "Block", nullptr, true);
  void* a = allocator.allocate(48, 4);
  void* b = allocator.allocate(48, 4);
  EXPECT_EQ(allocator.getUsedSize(), 96u);
  allocator.deallocate(a);
  allocator.deallocate(b);
  // A null pointer is ignored and must not lower the count below zero.
  allocator.deallocate(nullptr);
  EXPECT_EQ(allocator.getUsedSize(), 0u);
}

TEST(BlockAllocator, SizesRoundUpTo16AndBlocksAreAligned) {
  struct Case {
    unsigned int asked, block;
  };
  // Zero still makes blocks of 16 bytes, so every block has an address of its own.
  const Case kCases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {40, 48}, {48, 48}};
  for (const Case& c : kCases) {
    BlockAllocator allocator(c.asked, 2, "Block", nullptr, false);
    EXPECT_EQ(allocator.getBlockSize(), c.block) << c.asked;
    void* pointer = allocator.allocate(static_cast<int>(c.asked), 4);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer) % 16, 0u);
    allocator.deallocate(pointer);
  }
}

TEST(BlockAllocator, ClearRestoresTheHandOutOrder) {
  BlockAllocator allocator(32, 3, "Block", nullptr, false);
  void* a = allocator.allocate(32, 4);
  void* b = allocator.allocate(32, 4);
  allocator.deallocate(a);
  allocator.deallocate(b);
  // Without the clear the block at 32, given back last, would be next; the clear puts the one at
  // 64 on top again.
  allocator.clear();
  EXPECT_EQ(offsetOf(allocator, allocator.allocate(32, 4)), 64);
  allocator.deallocate(heapOf(allocator) + 64);
}

TEST(BlockAllocator, HeapAndStackComeFromTheParentAndGoBack) {
  GPAllocator parent(64 * 1024, "Parent", nullptr, 32, false);
  {
    BlockAllocator allocator(48, 100, "Block", &parent, true);
    // The parent gives 48 * 100 = 4800 bytes for the blocks and one pointer for each entry of the
    // free stack.
    EXPECT_GE(parent.getUsedSize(), 48u * 100 + 100 * sizeof(void*));
    allocator.deallocate(allocator.allocate(48, 4));
  }
  EXPECT_EQ(parent.getUsedSize(), 32u);
}

TEST(BlockAllocatorDeathTest, MisuseIsFatal) {
  BlockAllocator allocator(40, 3, "Block", nullptr, false);
  char* heap = heapOf(allocator);
  const char* kNoBlock = "blockallocator\\.cpp\\([0-9]+\\) : Deallocation block does not exist\\.";
  // The limit is the rounded size of 48, not the 40 that was asked for, and it applies to the
  // amount without its sign.
  EXPECT_DEATH(allocator.allocate(49, 4), "Requested size is larger than block size\\.");
  EXPECT_DEATH(allocator.allocate(-49, 4), "Requested size is larger than block size\\.");
  // One block has to be out during the next checks, so that they fail on the address and not
  // because the pool is full.
  void* block = allocator.allocate(40, 4);
  // The three addresses are inside a block, one block past the end (144) and one block before the
  // start.
  EXPECT_DEATH(allocator.deallocate(static_cast<char*>(block) + 8), kNoBlock);
  EXPECT_DEATH(allocator.deallocate(heap + 3 * 48), kNoBlock);
  EXPECT_DEATH(allocator.deallocate(heap - 48), kNoBlock);
  allocator.deallocate(block);
  // Every block is free: one more would be written past the free stack.
  EXPECT_DEATH(allocator.deallocate(block), kNoBlock);
}

// Used from one thread, the thread-safe kind hands out, runs out, reuses and catches a block
// given back twice just as the plain kind does.
TEST(BlockAllocatorDeathTest, OneThreadSeesTheSameStackWhetherThreadSafeOrNot) {
  const char* kNoBlock = "blockallocator\\.cpp\\([0-9]+\\) : Deallocation block does not exist\\.";
  for (bool threadSafe : {false, true}) {
    SCOPED_TRACE(threadSafe);
    BlockAllocator allocator(40, 2, "Block", nullptr, threadSafe);
    void* top = allocator.allocate(40, 4);
    void* bottom = allocator.allocate(-40, 4);
    EXPECT_EQ(offsetOf(allocator, top), 48);
    EXPECT_EQ(offsetOf(allocator, bottom), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(allocator.allocate(40, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BlockAllocator : Stack underflow.\n");
    EXPECT_EQ(allocator.getUsedSize(), 96u);
    allocator.deallocate(top);
    EXPECT_EQ(allocator.allocate(40, 4), top);
    // Given back in this order, top is the last one and lies on top of the stack, so the repeated
    // release below meets a full pool.
    allocator.deallocate(bottom);
    allocator.deallocate(top);
    EXPECT_EQ(allocator.getUsedSize(), 0u);
    EXPECT_DEATH(allocator.deallocate(top), kNoBlock);
    EXPECT_DEATH(allocator.allocate(49, 4), "Requested size is larger than block size\\.");
  }
}

// The anchored pattern allows the fatal message alone, without the named line that the destructor
// writes first.
TEST(BlockAllocatorDeathTest, ClearWithBlocksOutIsFatalWithoutTrace) {
  EXPECT_DEATH(
      {
        BlockAllocator allocator(16, 2, "Block", nullptr, false);
        allocator.allocate(16, 4);
        allocator.clear();
      },
      "^foundation/blockallocator\\.cpp\\([0-9]+\\) : Memory leak detected\\.\n$");
}

// The trace names the allocator but no call or size, since pool blocks carry no header to read
// them from.
TEST(BlockAllocatorDeathTest, DestructionWithBlocksOutTracesThenIsFatal) {
  EXPECT_DEATH(
      {
        BlockAllocator allocator(16, 2, "Property", nullptr, false);
        allocator.allocate(16, 4);
      },
      "^Property : leak detected\\.\n"
      "foundation/blockallocator\\.cpp\\([0-9]+\\) : Memory leak detected\\.\n$");
}
