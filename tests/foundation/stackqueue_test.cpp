/*
 * Runs the pointer stack and the pointer queue through tables of steps and compares them with a
 * standard container that receives the same pushes and pops. The last number of a step is the
 * capacity expected after it, so the tables also fix when each container grows. Every sequence
 * starts with a fresh container, and its steps build on one another. The death tests cover
 * underflow and reserves too small for the contents.
 */
#include "foundation/queue.h"
#include "foundation/stack.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The containers hold pointers, so the tests compare addresses in this array and do not read the
// values. No sequence pushes 256 items, so an address occurs once per sequence.
int gItems[256];

enum eOp { Push, Pop, Clear, Reserve };
// count: how many pushes or pops, or the size to reserve. capacity: expected afterwards.
struct Step {
  eOp op;
  unsigned int count;
  unsigned int capacity;
};
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// A full stack doubles on the next push: the 17th item takes 16 to 32 and the 33rd takes 32 to 64.
// Pops do not shrink it. In the last sequence reserve(3) fits the three items exactly, so the next
// push makes 6.
const Sequence kStackSequences[] = {
    {"doubling from 16", {{Push, 16, 16}, {Push, 1, 32}, {Push, 16, 64}, {Pop, 33, 64}}},
    {"pops in reverse order between pushes",
     {{Push, 5, 16}, {Pop, 2, 16}, {Push, 3, 16}, {Pop, 6, 16}, {Push, 1, 16}}},
    {"clear keeps the capacity", {{Push, 20, 32}, {Clear, 0, 32}, {Push, 2, 32}}},
    {"reserve sets the size; 0 keeps one slot",
     {{Reserve, 0, 1},
      {Push, 1, 1},
      {Push, 1, 2},
      {Push, 1, 4},
      {Reserve, 3, 3},
      {Push, 1, 6},
      {Pop, 4, 6},
      {Reserve, 0, 1},
      {Push, 3, 4}}},
};

TEST(Stack, MatchesModelOverOperationSequences) {
  for (const Sequence& sequence : kStackSequences) {
    Stack<int> stack;
    std::vector<int*> model;
    unsigned int next = 0;
    EXPECT_EQ(stack.getCapacity(), 16u);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const Step& s = sequence.steps[i];
      std::string where = std::string(sequence.name) + ", step " + std::to_string(i);
      switch (s.op) {
        case Push:
          // The item number runs on across steps, so an item pushed after a pop differs from the
          // one that held its slot before, and a stale slot would be noticed.
          for (unsigned int n = 0; n < s.count; ++n, ++next) {
            stack.push(&gItems[next % 256]);
            model.push_back(&gItems[next % 256]);
          }
          break;
        case Pop:
          for (unsigned int n = 0; n < s.count; ++n) {
            EXPECT_EQ(stack.pop(), model.back()) << where;
            model.pop_back();
          }
          break;
        case Clear:
          stack.clear();
          model.clear();
          break;
        case Reserve:
          stack.reserve(s.count);
          break;
      }
      EXPECT_EQ(stack.getCapacity(), s.capacity) << where;
      EXPECT_EQ(stack.empty(), model.empty()) << where;
    }
    // What is left comes off in reverse order.
    while (!model.empty()) {
      EXPECT_EQ(stack.pop(), model.back()) << sequence.name;
      model.pop_back();
    }
    EXPECT_TRUE(stack.empty()) << sequence.name;
  }
}

TEST(StackDeathTest, UnderflowAndTooSmallReserveAreFatal) {
  Stack<int> stack;
  // Seventeen pushes force one growth from 16, so the order and the underflow are checked on
  // storage that has been replaced.
  for (int k = 0; k < 17; ++k) stack.push(&gItems[k]);
  for (int k = 16; k >= 0; --k) ASSERT_EQ(stack.pop(), &gItems[k]);
  EXPECT_DEATH(stack.pop(), "foundation/stack\\.h\\([0-9]+\\) : Stack underflow\\.");
  stack.push(&gItems[0]);
  stack.push(&gItems[1]);
  // Two items are held, so room for one would lose an item.
  EXPECT_DEATH(stack.reserve(1),
               "foundation/stack\\.h\\([0-9]+\\) : Not enough size to copy elements\\.");
}

// A ring of n nodes holds n - 1 items, because head and tail on the same node mean empty. So
// reserve(4) is just enough for three items and the next push makes it 8, while reserve(1) leaves
// a ring that holds nothing and becomes 2 on its first push.
const Sequence kQueueSequences[] = {
    {"a ring of 16 holds 15; the 16th push doubles it first",
     {{Push, 15, 16}, {Push, 1, 32}, {Pop, 16, 32}, {Push, 31, 32}, {Push, 1, 64}}},
    {"the tail wraps past the end of the ring",
     {{Push, 10, 16}, {Pop, 8, 16}, {Push, 10, 16}, {Pop, 11, 16}, {Push, 14, 16}}},
    {"growing with the head away from node 0 keeps the order",
     {{Push, 10, 16}, {Pop, 8, 16}, {Push, 13, 16}, {Push, 1, 32}, {Pop, 3, 32}, {Push, 20, 64}}},
    {"reserve makes a ring of that size; one above the count is enough",
     {{Push, 5, 16},
      {Pop, 2, 16},
      {Reserve, 4, 4},
      {Push, 1, 8},
      {Reserve, 100, 100},
      {Pop, 4, 100},
      {Reserve, 1, 1},
      {Push, 1, 2}}},
    {"a ring freed by reserve(0) starts again at 16",
     {{Reserve, 0, 0}, {Push, 1, 16}, {Pop, 1, 16}, {Reserve, 0, 0}, {Push, 16, 32}}},
};

TEST(Queue, MatchesModelOverOperationSequences) {
  for (const Sequence& sequence : kQueueSequences) {
    Queue<int> queue;
    std::deque<int*> model;
    unsigned int next = 0;
    EXPECT_EQ(queue.getCapacity(), 16u);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const Step& s = sequence.steps[i];
      std::string where = std::string(sequence.name) + ", step " + std::to_string(i);
      switch (s.op) {
        case Push:
          for (unsigned int n = 0; n < s.count; ++n, ++next) {
            queue.push(&gItems[next % 256]);
            model.push_back(&gItems[next % 256]);
          }
          break;
        case Pop:
          for (unsigned int n = 0; n < s.count; ++n) {
            EXPECT_EQ(queue.pop(), model.front()) << where;
            model.pop_front();
          }
          break;
        case Clear:
          break;
        case Reserve:
          queue.reserve(s.count);
          break;
      }
      EXPECT_EQ(queue.getCapacity(), s.capacity) << where;
      // Stops the test on a mismatch, since a later pop would take from a model or a queue that is
      // already out of step.
      ASSERT_EQ(queue.size(), model.size()) << where;
      EXPECT_EQ(queue.empty(), model.empty()) << where;
      std::deque<int*> walked;
      // Walks from the oldest item to the newest without removing any, so the order is checked
      // after each step, including across the wrap and after growth.
      for (LinkIterator<int> it = queue.begin(); it != queue.end(); ++it) walked.push_back(*it);
      EXPECT_EQ(walked, model) << where;
    }
  }
}

TEST(QueueDeathTest, UnderflowAndTooSmallReserveAreFatal) {
  Queue<int> queue;
  // Each death check runs in its own child process, so the queue here is unchanged by it and the
  // three items pushed next are its whole content.
  EXPECT_DEATH(queue.pop(), "foundation/queue\\.h\\([0-9]+\\) : Queue underflow\\.");
  for (int k = 0; k < 3; ++k) queue.push(&gItems[k]);
  EXPECT_DEATH(queue.reserve(2), "foundation/queue\\.h\\([0-9]+\\) : Invalid size\\.");
  EXPECT_DEATH(queue.reserve(0), "foundation/queue\\.h\\([0-9]+\\) : Invalid size\\.");
  // A ring of three nodes would hold three elements with tail on head: an empty queue.
  EXPECT_DEATH(queue.reserve(3), "foundation/queue\\.h\\([0-9]+\\) : Invalid size\\.");
}

}  // namespace
