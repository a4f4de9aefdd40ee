// Functors made, called, duplicated and deleted on several threads at once: they all share the
// one "Functor" pool, whose spin lock keeps its free blocks consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/functor.h"

namespace {

class Tally {
 public:
  void add(unsigned int amount) { mTotal.fetch_add(amount, std::memory_order_relaxed); }
  std::atomic<unsigned int> mTotal{0};
};

TEST(FunctorThreads, ThreadsShareThePoolWithoutLosingBlocks) {
  const int kThreads = 8;
  const int kRounds = 2000;
  // Each thread holds up to this many at once, so the threads together stay within the pool.
  const unsigned int kHeld = FunctorBase::kBlockCount / (2 * kThreads);
  Tally tally;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&tally, kHeld] {
      std::vector<FunctorIntermediate<unsigned int, void>*> held;
      for (int round = 0; round < kRounds; ++round) {
        held.push_back(new Functor<Tally, unsigned int, void>(&tally, &Tally::add));
        held.push_back(held.back()->duplicate());
        if (held.size() >= kHeld) {
          for (FunctorIntermediate<unsigned int, void>* functor : held) {
            (*functor)(1);
            delete functor;
          }
          held.clear();
        }
      }
      for (FunctorIntermediate<unsigned int, void>* functor : held) {
        (*functor)(1);
        delete functor;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(tally.mTotal.load(), static_cast<unsigned int>(kThreads * kRounds * 2));
  EXPECT_EQ(FunctorBase::mAllocator.getUsedSize(), 0u);
}

}  // namespace
