/*
 * Checks functors, heap objects that bind an object to one of its member functions, and the fixed
 * pool their memory comes from. Tests create them with new, call them through a base that names
 * only the argument and return types, and delete them through base pointers. The pool is shared by
 * the whole process, so a test that left a functor alive would upset the block counts of later
 * ones.
 */
#include "foundation/functor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Each void member leaves its mark in a field of its own, so a test can tell which one ran and
// with what argument.
class Counter {
 public:
  virtual ~Counter() {}
  void tick() { ++mTicks; }
  void add(unsigned int amount) { mTotal += amount; }
  void remember(Counter* other) { mpOther = other; }
  bool isOdd(unsigned int value) { return value % 2 == 1; }
  virtual void hit() { mHits += 1; }
  virtual unsigned int scale(unsigned int value) { return value; }

  int mTicks = 0;
  unsigned int mTotal = 0;
  Counter* mpOther = nullptr;
  int mHits = 0;
};

// Gives results that differ from the base, so a call that missed the override would show.
class DoubleCounter : public Counter {
 public:
  void hit() override { mHits += 2; }
  unsigned int scale(unsigned int value) override { return 2 * value; }
};

unsigned int blocksInUse() {
  return FunctorBase::mAllocator.getUsedSize() / FunctorBase::mAllocator.getBlockSize();
}

TEST(Functor, CallsTheBoundMemberOfEachSignature) {
  Counter counter;
  FunctorIntermediate<void, void>* tick =
      new Functor<Counter, void, void>(&counter, &Counter::tick);
  FunctorIntermediate<unsigned int, void>* add =
      new Functor<Counter, unsigned int, void>(&counter, &Counter::add);
  FunctorIntermediate<Counter*, void>* remember =
      new Functor<Counter, Counter*, void>(&counter, &Counter::remember);
  FunctorIntermediate<unsigned int, bool>* isOdd =
      new Functor<Counter, unsigned int, bool>(&counter, &Counter::isOdd);
  (*tick)();
  (*tick)();
  (*add)(40);
  (*add)(2);
  (*remember)(&counter);
  EXPECT_EQ(counter.mTicks, 2);
  EXPECT_EQ(counter.mTotal, 42u);
  EXPECT_EQ(counter.mpOther, &counter);
  EXPECT_TRUE((*isOdd)(7));
  EXPECT_FALSE((*isOdd)(8));
  delete tick;
  delete add;
  delete remember;
  delete isOdd;
  EXPECT_EQ(blocksInUse(), 0u);
}

TEST(Functor, VirtualMemberRunsTheOverrideOfTheObject) {
  DoubleCounter counter;
  Counter* base = &counter;
  FunctorIntermediate<void, void>* hit = new Functor<Counter, void, void>(base, &Counter::hit);
  FunctorIntermediate<unsigned int, unsigned int>* scale =
      new Functor<Counter, unsigned int, unsigned int>(base, &Counter::scale);
  (*hit)();
  EXPECT_EQ(counter.mHits, 2);
  EXPECT_EQ((*scale)(21), 42u);
  delete hit;
  delete scale;
}

TEST(Functor, DuplicateIsIndependentAndCallsTheSameMember) {
  Counter counter;
  FunctorIntermediate<unsigned int, void>* original =
      new Functor<Counter, unsigned int, void>(&counter, &Counter::add);
  FunctorIntermediate<unsigned int, void>* copy = original->duplicate();
  EXPECT_NE(copy, original);
  EXPECT_EQ(blocksInUse(), 2u);
  delete original;
  (*copy)(5);
  EXPECT_EQ(counter.mTotal, 5u);
  // Held as a plain FunctorBase, the copy no longer shows its argument type, so it must be cast
  // back to the same intermediate type before the call.
  FunctorBase* again = copy->duplicate();
  delete copy;
  (*static_cast<FunctorIntermediate<unsigned int, void>*>(again))(6);
  EXPECT_EQ(counter.mTotal, 11u);
  delete again;
  EXPECT_EQ(blocksInUse(), 0u);
}

TEST(Functor, PoolGivesTheLastReturnedBlockFirstAndRefillsCompletely) {
  Counter counter;
  FunctorBase* first = new Functor<Counter, void, void>(&counter, &Counter::tick);
  // Only the address is kept, for comparison after the delete. The second functor has another
  // signature, which shows that different kinds share the same blocks.
  void* block = first;
  delete first;
  FunctorBase* second = new Functor<Counter, unsigned int, void>(&counter, &Counter::add);
  EXPECT_EQ(static_cast<void*>(second), block);
  delete second;

  std::vector<FunctorBase*> all;
  for (unsigned int i = 0; i < FunctorBase::kBlockCount; ++i)
    all.push_back(new Functor<Counter, void, void>(&counter, &Counter::tick));
  EXPECT_EQ(blocksInUse(), FunctorBase::kBlockCount);
  for (FunctorBase* functor : all) delete functor;
  EXPECT_EQ(blocksInUse(), 0u);
  // Every block came back, so the pool can be refilled to the last one.
  all.clear();
  // A block lost in the first round would make this loop run out of memory, which is fatal.
  for (unsigned int i = 0; i < FunctorBase::kBlockCount; ++i)
    all.push_back(new Functor<Counter, void, void>(&counter, &Counter::tick));
  for (FunctorBase* functor : all) delete functor;
  EXPECT_EQ(blocksInUse(), 0u);
}

TEST(FunctorDeathTest, ExhaustedPoolIsFatal) {
  Counter counter;
  // The loop makes one functor more than the pool holds. The lambda keeps the commas between
  // template arguments out of the macro, which would split on them. The death test runs in a child
  // process, so the pool here stays untouched.
  auto exhaust = [&counter] {
    for (unsigned int i = 0; i <= FunctorBase::kBlockCount; ++i)
      new Functor<Counter, void, void>(&counter, &Counter::tick);
  };
  EXPECT_DEATH(exhaust(),
               "^BlockAllocator : Stack underflow\\.\n"
               "foundation/functor\\.cpp\\([0-9]+\\) : Not enough memory\\.\n$");
}

TEST(FunctorDeathTest, FunctorAliveAtExitIsReportedAsLeak) {
  Counter counter;
  auto leakAndExit = [&counter] {
    new Functor<Counter, void, void>(&counter, &Counter::tick);
    // exit runs the destructors of static objects. EXPECT_DEATH does not accept an exit status of
    // 0, so the leak check itself must end the process with a failure.
    std::exit(0);
  };
  EXPECT_DEATH(leakAndExit(), "Functor : leak detected\\.\n.*: Memory leak detected\\.");
}

}  // namespace
