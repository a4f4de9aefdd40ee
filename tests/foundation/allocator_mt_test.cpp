// Thread-safe allocators and shared strings used from several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/autostring.h"

namespace {

const int kThreads = 8;

// Runs body(0) to body(kThreads - 1) at once and returns when all have ended, so the caller can
// then read what they wrote without a lock. Each thread gets its own copy of the body; lambdas
// that capture by reference still share the test's variables.
template <typename Body>
void runThreads(Body body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(body, i);
  for (std::thread& thread : threads) thread.join();
}

// A block in a thread's hands together with the byte it was filled with, so that its content can
// be checked later.
struct Held {
  unsigned char* pointer;
  unsigned int size;
  unsigned char value;
};

// A single differing byte means that somebody else wrote into the block, as happens when two
// threads hold the same memory.
bool keptItsContent(const Held& block) {
  for (unsigned int i = 0; i < block.size; ++i) {
    if (block.pointer[i] != block.value) return false;
  }
  return true;
}

// Takes 48-byte blocks and gives them back at random, at most `most` held at once, each filled
// with the thread's own byte; counts every block that did not keep its content.
void churnBlocks(BlockAllocator& allocator, unsigned int seed, int steps, size_t most, int index,
                 std::atomic<int>& damaged) {
  // A seed per thread repeats the same draws in every run; only the interleaving of the threads
  // varies.
  std::mt19937 random(seed);
  std::vector<Held> held;
  for (int step = 0; step < steps; ++step) {
    // At the limit no number is drawn and a block is given back. With nothing held and an even
    // draw, the step does nothing.
    if (held.size() < most && random() % 2) {
      unsigned char* pointer = static_cast<unsigned char*>(allocator.allocate(48, 4));
      if (!pointer) continue;
      // Adding one keeps the byte from being zero and makes it different for each thread.
      Held block = {pointer, 48, static_cast<unsigned char>(index + 1)};
      std::memset(block.pointer, block.value, block.size);
      held.push_back(block);
    } else if (!held.empty()) {
      // Checked before the block goes back, since afterwards another thread may rightly overwrite
      // it.
      if (!keptItsContent(held.back())) damaged.fetch_add(1);
      allocator.deallocate(held.back().pointer);
      held.pop_back();
    }
  }
  // Gives back what is left, so that the callers can expect a used size of zero.
  for (const Held& block : held) {
    if (!keptItsContent(block)) damaged.fetch_add(1);
    allocator.deallocate(block.pointer);
  }
}

}  // namespace

TEST(GPAllocatorThreads, RandomRequestsFromSeveralThreadsKeepEveryBlockIntact) {
  GPAllocator allocator(1024 * 1024, "Shared", nullptr, 32, true);
  const int kSteps = 3000;
  std::atomic<bool> done(false);
  std::atomic<int> damaged(0);
  // Counts failed requests too, because the allocator numbers those as well.
  std::atomic<unsigned int> calls(0);
  // The statistics overlay reads the used size while the others allocate.
  std::thread reader([&] {
    while (!done.load()) EXPECT_LE(allocator.getUsedSize(), allocator.getHeapSize());
  });
  runThreads([&](int index) {
    std::mt19937 random(100 + index);
    std::vector<Held> held;
    for (int step = 0; step < kSteps; ++step) {
      // Two steps in three allocate, so the heap fills up over time and some requests may return
      // null.
      if (held.empty() || random() % 3 != 0) {
        // Sizes run from 16 to 1015 bytes, and about half are made negative so that both ends of
        // the heap are worked at once.
        int size = static_cast<int>(16 + random() % 1000);
        if (random() % 2) size = -size;
        calls.fetch_add(1);
        unsigned char* pointer = static_cast<unsigned char*>(allocator.allocate(size, 16));
        if (!pointer) continue;
        // The fill changes with thread and step and is cut to a byte: thread 2 at step 200 gives
        // 62 + 200 = 262, stored as 6.
        Held block = {pointer, static_cast<unsigned int>(size < 0 ? -size : size),
                      static_cast<unsigned char>(index * 31 + step)};
        std::memset(block.pointer, block.value, block.size);
        held.push_back(block);
      } else {
        // A random pick frees blocks in mixed order, which leaves holes that the allocator has to
        // merge. The last entry then fills the gap in the list.
        std::size_t at = random() % held.size();
        if (!keptItsContent(held[at])) damaged.fetch_add(1);
        allocator.deallocate(held[at].pointer);
        held[at] = held.back();
        held.pop_back();
      }
    }
    for (const Held& block : held) {
      if (!keptItsContent(block)) damaged.fetch_add(1);
      allocator.deallocate(block.pointer);
    }
  });
  // Set only after the workers have ended, so the reader overlaps their whole run; without it the
  // join below would wait for ever.
  done.store(true);
  reader.join();
  EXPECT_EQ(damaged.load(), 0);
  // With every block back, the heap is one free block again and only its 32-byte header counts as
  // used.
  EXPECT_EQ(allocator.getUsedSize(), 32u);
  // One more call: the call count missed none of the concurrent ones.
  void* last = allocator.allocate(100, 4);
  u32 reference;
  // The word before the block holds the header's offset plus one, so a value of 1 means the header
  // at the heap start.
  std::memcpy(&reference, static_cast<char*>(last) - 4, sizeof(reference));
  const GPAllocator::sHeader* header = reinterpret_cast<const GPAllocator::sHeader*>(
      static_cast<char*>(allocator.getHeap()) + reference - 1);
  EXPECT_EQ(header->callNumber, calls.load() + 1);
  allocator.deallocate(last);
}

TEST(BlockAllocatorThreads, NoBlockIsHandedToTwoThreadsAtOnce) {
  // Eight threads with at most 20 blocks each hold 160 together, so the 256 blocks do not run out.
  const unsigned int kCount = 256;
  BlockAllocator allocator(48, kCount, "Property", nullptr, true);
  std::atomic<bool> done(false);
  std::atomic<int> damaged(0);
  std::thread reader([&] {
    while (!done.load()) EXPECT_LE(allocator.getUsedSize(), 48u * kCount);
  });
  runThreads([&](int index) { churnBlocks(allocator, 200 + index, 5000, 20, index, damaged); });
  done.store(true);
  reader.join();
  EXPECT_EQ(damaged.load(), 0);
  EXPECT_EQ(allocator.getUsedSize(), 0u);
}

TEST(BlockAllocatorThreads, BlocksFreedOnAnotherThreadAreAllStillHandedOut) {
  const unsigned int kCount = 300;
  BlockAllocator allocator(48, kCount, "Property", nullptr, true);
  // Contention first, so the allocator keeps blocks on the threads as well.
  runThreads([&](int) {
    // Eight threads hold at most one block each here, far below the 300 available.
    for (int step = 0; step < 20000; ++step) allocator.deallocate(allocator.allocate(48, 4));
  });
  // A thread that takes and gives back every block, and stays alive holding what it cached.
  std::atomic<bool> freed(false);
  std::atomic<bool> finish(false);
  std::thread holder([&] {
    std::vector<void*> blocks;
    for (unsigned int i = 0; i < kCount; ++i) blocks.push_back(allocator.allocate(48, 4));
    for (void* block : blocks) allocator.deallocate(block);
    // Signals only after the last block went back, so the main thread finds all 300 free although
    // this thread lives on.
    freed.store(true);
    while (!finish.load()) std::this_thread::yield();
  });
  while (!freed.load()) std::this_thread::yield();
  // Blocks that a thread has cached count as free, not as used.
  EXPECT_EQ(allocator.getUsedSize(), 0u);
  testing::internal::CaptureStderr();
  std::vector<void*> mine;
  // All 300 must be obtainable while the holder is still alive; the empty trace below shows that
  // no request ran dry.
  for (unsigned int i = 0; i < kCount; ++i) mine.push_back(allocator.allocate(48, 4));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // std::unique removes neighbouring duplicates only, so the pointers are sorted first.
  std::sort(mine.begin(), mine.end());
  EXPECT_EQ(std::unique(mine.begin(), mine.end()), mine.end());
  EXPECT_EQ(std::count(mine.begin(), mine.end(), nullptr), 0);
  EXPECT_EQ(allocator.getUsedSize(), 48u * kCount);
  testing::internal::CaptureStderr();
  // One request more than there are blocks returns null with a trace and does not end the program.
  EXPECT_EQ(allocator.allocate(48, 4), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "BlockAllocator : Stack underflow.\n");
  for (void* block : mine) allocator.deallocate(block);
  // The holder waits for this flag, so it has to be set before the join.
  finish.store(true);
  holder.join();

  // Everything is back, whichever thread holds it: clear restores the hand-out order.
  EXPECT_EQ(allocator.getUsedSize(), 0u);
  allocator.clear();
  char* heap = static_cast<char*>(allocator.getHeap());
  void* top = allocator.allocate(48, 4);
  // The highest block comes first after a clear: 48 * 299 = 14352 bytes into the heap.
  EXPECT_EQ(top, heap + 48 * (kCount - 1));
  allocator.deallocate(top);
}

// The first thread to use an allocator has it to itself until another thread comes: the
// second one goes on from the same stack, in the same order, whether the first still runs or
// has ended.
TEST(BlockAllocatorThreads, ASecondThreadGoesOnFromTheFirstOnesStack) {
  for (bool firstEnds : {false, true}) {
    BlockAllocator allocator(48, 6, "Property", nullptr, true);
    char* heap = static_cast<char*>(allocator.getHeap());
    void* kept = nullptr;
    auto first = [&] {
      // Takes block 5, the topmost of six, and keeps it. The next line takes block 4 and returns
      // it, so block 4 is on top for the second thread.
      kept = allocator.allocate(48, 4);
      allocator.deallocate(allocator.allocate(48, 4));
    };
    auto second = [&] {
      void* block = allocator.allocate(48, 4);
      EXPECT_EQ(block, heap + 4 * 48) << firstEnds;
      // Two blocks of 48 bytes are out: the one kept by the first thread and this one.
      EXPECT_EQ(allocator.getUsedSize(), 96u) << firstEnds;
      allocator.deallocate(block);
    };
    if (firstEnds) {
      std::thread(first).join();
      second();
    } else {
      first();
      std::thread(second).join();
    }
    EXPECT_EQ(kept, heap + 5 * 48) << firstEnds;
    // The first thread's requests now share the stack with the second's.
    void* next = allocator.allocate(48, 4);
    EXPECT_EQ(next, heap + 4 * 48) << firstEnds;
    EXPECT_EQ(allocator.getUsedSize(), 96u) << firstEnds;
    allocator.deallocate(next);
    allocator.deallocate(kept);
    EXPECT_EQ(allocator.getUsedSize(), 0u) << firstEnds;
  }
}

// A thread that comes while the owner is inside a request (or reads the used size then)
// waits until it is out: no block is handed to both, none is lost.
TEST(BlockAllocatorThreads, OwnershipEndsSafelyWhileTheOwnerWorks) {
  const unsigned int kCount = 64;
  for (bool readsFirst : {false, true}) {
    // An allocator changes from one owner to sharing only once, so each round makes a new one, and
    // the varying delay below moves that moment through the owner's run.
    for (int round = 0; round < 100; ++round) {
      BlockAllocator allocator(48, kCount, "Property", nullptr, true);
      std::atomic<bool> started(false);
      std::atomic<int> damaged(0);
      auto work = [&](int index) {
        // Even seeds go to the owner and odd ones to the intruder, so no two runs draw the same
        // numbers.
        churnBlocks(allocator, 400 + round * 2 + index, 2000, 8, index, damaged);
      };
      std::thread owner([&] {
        // A request before the signal makes this thread the first user for certain.
        allocator.deallocate(allocator.allocate(48, 4));
        started.store(true);
        work(0);
      });
      std::thread intruder([&] {
        while (!started.load()) std::this_thread::yield();
        // Somewhere in the owner's run.
        for (int spin = round * 37 % 500; spin > 0; --spin) std::this_thread::yield();
        // Lets the reading of the used size, rather than a request, be the intruder's first
        // contact with the allocator.
        if (readsFirst) {
          EXPECT_LE(allocator.getUsedSize(), 48u * kCount);
        }
        work(1);
      });
      owner.join();
      intruder.join();
      // Stops at the first bad round and prints which one it was.
      ASSERT_EQ(damaged.load(), 0) << readsFirst << " " << round;
      ASSERT_EQ(allocator.getUsedSize(), 0u) << readsFirst << " " << round;
    }
  }
}

TEST(InstantAllocatorThreads, BothEndsGiveDisjointRangesUnderConcurrency) {
  struct Case {
    unsigned int heapSize;
    bool mixedAlignments;
  };
  const Case kCases[] = {{4 * 1024 * 1024, false}, {4 * 1024 * 1024, true}};
  for (const Case& c : kCases) {
    InstantAllocator allocator(c.heapSize, "CommandBuffer", nullptr, true);
    // Sized before the threads start, and each thread appends to its own inner list, so no lock is
    // needed.
    std::vector<std::vector<std::pair<char*, unsigned int>>> ranges(kThreads);
    runThreads([&](int index) {
      std::mt19937 random(300 + index);
      for (int step = 0; step < 2000; ++step) {
        // Amounts are 4 to 32 bytes. Even with 63 bytes of padding each, 16000 requests need about
        // 1.5 MB, so the 4 MB heap cannot run out.
        unsigned int amount = 4 * (1 + random() % 8);
        unsigned int align = c.mixedAlignments ? 1u << (random() % 7) : 4;
        int size = random() % 2 ? -static_cast<int>(amount) : static_cast<int>(amount);
        char* pointer = static_cast<char*>(allocator.allocate(size, align));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer) % align, 0u);
        ranges[index].push_back({pointer, amount});
      }
    });
    std::vector<std::pair<char*, unsigned int>> all;
    unsigned int total = 0;
    for (const auto& list : ranges) {
      for (const auto& range : list) {
        all.push_back(range);
        total += range.second;
      }
    }
    // Pairs sort by address first, so comparing each range with the one before it is enough to
    // find an overlap.
    std::sort(all.begin(), all.end());
    char* heap = static_cast<char*>(allocator.getHeap());
    ASSERT_GE(all.front().first, heap);
    ASSERT_LE(all.back().first + all.back().second, heap + c.heapSize);
    for (std::size_t i = 1; i < all.size(); ++i) {
      ASSERT_LE(all[i - 1].first + all[i - 1].second, all[i].first) << "overlap at " << i;
    }
    // Multiples of four at alignment 4 need no padding and the sums agree exactly; mixed
    // alignments may add some.
    if (!c.mixedAlignments)
      EXPECT_EQ(allocator.getUsedSize(), total);
    else
      EXPECT_GE(allocator.getUsedSize(), total);
  }
}

TEST(AutoStringThreads, BuffersAreSharedAndBuiltOnSeveralThreads) {
  GPAllocator* strings = new GPAllocator(1024 * 1024, "String", nullptr, 32, true);
  AutoString::setAllocator(strings);
  {
    // Lives in an inner scope so that its buffer is back before the used size is read at the end.
    AutoString shared("shared text");
    std::atomic<int> wrong(0);
    runThreads([&](int index) {
      for (int step = 0; step < 500; ++step) {
        AutoString copy(shared);
        AutoString other;
        other = copy;
        // Appending must give this string a buffer of its own: the copy still has to read as the
        // shared text afterwards.
        other += '!';
        AutoString built;
        built.format("%d:%d", index, step);
        // Joins temporaries, here with "shared", so that buffers are made and dropped on all
        // threads at once.
        built = built + other.substr(0, 6);
        if (copy != "shared text" || other != "shared text!") wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
  }
  EXPECT_EQ(strings->getUsedSize(), 32u);
  AutoString::deleteAllocator();
}
