/*
 * Runs Vector beside a std::vector model and compares them after each step of scripted operation
 * sequences. Each script also states the capacity expected after the step, which pins growth by
 * 16, exact reserve, and storage kept by removal and clear. Separate tests cover what the scripts
 * cannot express: whether storage moves, how iterators calculate, and that reserving below the
 * element count is fatal.
 */
#include "foundation/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Vector<int> stores int pointers, so the tests compare only addresses and never read these
// values. An index used in a script must stay below 64.
int gItems[64];
int* item(int k) { return &gItems[k]; }

enum eOp { AddLast, AddLastRun, RemoveAt, RemoveEnd, RemoveElement, Clear, Reserve };
// at: an index, a run length or a capacity; k: the item used (or the first of a run).
struct Step {
  eOp op;
  int at;
  int k;
  unsigned int capacity;
};

// Scripts start from capacity 0, so the stated capacities can be traced. In the first, 16 items
// fill 16 places, the 17th makes 32 and the 33rd makes 48. In the last, a reserve of 3 followed by
// a fourth item gives 3 + 16 = 19.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Each step names the capacity the vector must have afterwards.
const Sequence kSequences[] = {
    {"linear growth by 16",
     {{AddLast, 0, 0, 16},
      {AddLastRun, 15, 1, 16},
      {AddLast, 0, 16, 32},
      {AddLastRun, 16, 17, 48}}},
    {"removal closes the gap and keeps the capacity",
     {{AddLastRun, 4, 0, 16},
      {RemoveAt, 1, 0, 16},
      {RemoveAt, 2, 0, 16},
      {RemoveEnd, 0, 0, 16},
      {RemoveAt, 0, 0, 16},
      {RemoveAt, 0, 0, 16},
      {AddLast, 0, 5, 16}}},
    {"removal by element, present, repeated and absent",
     {{AddLast, 0, 0, 16},
      {AddLast, 0, 1, 16},
      {AddLast, 0, 0, 16},
      {RemoveElement, 0, 9, 16},
      {RemoveElement, 0, 0, 16},
      {RemoveElement, 0, 1, 16},
      {RemoveElement, 0, 0, 16},
      {RemoveElement, 0, 0, 16}}},
    {"clear keeps the storage", {{AddLastRun, 20, 0, 32}, {Clear, 0, 0, 32}, {AddLast, 0, 30, 32}}},
    {"reserve sets the capacity exactly and growth continues from it",
     {{Reserve, 3, 0, 3},
      {AddLastRun, 3, 0, 3},
      {AddLast, 0, 3, 19},
      {Reserve, 4, 0, 4},
      {AddLast, 0, 4, 20},
      {Clear, 0, 0, 20},
      {Reserve, 0, 0, 0},
      {AddLast, 0, 5, 16}}},
};

TEST(Vector, MatchesModelOverOperationSequences) {
  for (const Sequence& sequence : kSequences) {
    Vector<int> vector(0);
    std::vector<int*> model;
    EXPECT_EQ(vector.getCapacity(), 0u);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const Step& s = sequence.steps[i];
      // Names the script and step in failure messages, since the checks below are shared by all
      // scripts.
      std::string where = std::string(sequence.name) + ", step " + std::to_string(i);
      switch (s.op) {
        case AddLast:
          vector.addLast(item(s.k));
          model.push_back(item(s.k));
          break;
        case AddLastRun:
          for (int r = 0; r < s.at; ++r) {
            vector.addLast(item(s.k + r));
            model.push_back(item(s.k + r));
          }
          break;
        case RemoveAt: {
          ArrayIterator<int> next = vector.remove(vector.begin() + s.at);
          model.erase(model.begin() + s.at);
          // The returned iterator keeps the removed element's index, where its successor now
          // stands.
          EXPECT_EQ(next - vector.begin(), s.at) << where;
          // After the last element is removed the result is end(), which must not be dereferenced.
          if (s.at < static_cast<int>(model.size()))
            EXPECT_EQ(*next, model[s.at]) << where;
          else
            EXPECT_TRUE(next == vector.end()) << where;
          break;
        }
        case RemoveEnd:
          // Removing end() must change nothing, so the model is left alone and the shared checks
          // confirm it.
          EXPECT_TRUE(vector.remove(vector.end()) == vector.end()) << where;
          break;
        case RemoveElement: {
          // Only the first match goes: from items 0, 1, 0, removing item 0 leaves 1, 0.
          auto found = std::find(model.begin(), model.end(), item(s.k));
          ArrayIterator<int> next = vector.remove(item(s.k));
          if (found == model.end()) {
            EXPECT_TRUE(next == vector.end()) << where;
            break;
          }
          // The index is taken before the erase, which invalidates the found iterator.
          int index = static_cast<int>(found - model.begin());
          model.erase(found);
          EXPECT_EQ(next - vector.begin(), index) << where;
          break;
        }
        case Clear:
          vector.clear();
          model.clear();
          break;
        case Reserve:
          // The model needs no counterpart, because reserve must not alter the elements.
          vector.reserve(static_cast<unsigned int>(s.at));
          break;
      }
      EXPECT_EQ(vector.getCapacity(), s.capacity) << where;
      // A size mismatch ends the test here, since the index loop below would otherwise read past
      // the end of the model.
      ASSERT_EQ(vector.size(), model.size()) << where;
      EXPECT_EQ(vector.empty(), model.empty()) << where;
      EXPECT_EQ(vector.end() - vector.begin(), static_cast<int>(model.size())) << where;
      std::vector<int*> walked;
      for (ArrayIterator<int> it = vector.begin(); it != vector.end(); ++it) walked.push_back(*it);
      EXPECT_EQ(walked, model) << where;
      for (unsigned int index = 0; index < vector.size(); ++index)
        EXPECT_EQ(vector[index], model[index]) << where;
    }
  }
}

TEST(Vector, ReserveAtCurrentCapacityStillReallocates) {
  Vector<int> vector;
  for (int k = 0; k < 5; ++k) vector.addLast(item(k));
  ArrayIterator<int> before = vector.begin();
  vector.reserve(vector.getCapacity());
  // The old iterator is only compared, never dereferenced, as the storage it points into has been
  // replaced.
  EXPECT_TRUE(vector.begin() != before);
  EXPECT_EQ(vector.getCapacity(), 16u);
  for (unsigned int k = 0; k < 5; ++k) EXPECT_EQ(vector[k], item(k));
}

TEST(Vector, ClearedVectorRefillsWithoutReallocating) {
  Vector<int> vector;
  vector.addLast(item(0));
  ArrayIterator<int> before = vector.begin();
  vector.clear();
  vector.addLast(item(1));
  // An equal begin() shows that the second item went into the storage kept by clear().
  EXPECT_TRUE(vector.begin() == before);
  EXPECT_EQ(vector[0], item(1));
}

TEST(Vector, IteratorArithmetic) {
  Vector<int> vector;
  for (int k = 0; k < 5; ++k) vector.addLast(item(k));
  ArrayIterator<int> it = vector.begin();
  EXPECT_EQ(*++it, item(1));
  EXPECT_EQ(*--it, item(0));
  EXPECT_EQ(*(it + 3), item(3));
  EXPECT_EQ(*(vector.end() - 1), item(4));
  EXPECT_EQ(vector.end() - vector.begin(), 5);
  // The distance is signed, so swapped operands give a negative count.
  EXPECT_EQ(vector.begin() - vector.end(), -5);
  EXPECT_TRUE(vector.find(item(2)) == vector.begin() + 2);
  EXPECT_TRUE(vector.find(item(9)) == vector.end());
  // Reaches the subscript operator through a const reference, which needs a const overload.
  const Vector<int>& constant = vector;
  EXPECT_EQ(constant[4], item(4));
}

TEST(VectorDeathTest, ReserveBelowCountIsFatal) {
  Vector<int> vector;
  for (int k = 0; k < 3; ++k) vector.addLast(item(k));
  // The death test runs the call in a child process, so this vector keeps its 3 items. The pattern
  // accepts any line number in the message.
  EXPECT_DEATH(vector.reserve(2), "foundation/vector\\.h\\([0-9]+\\) : Invalid size\\.");
}

}  // namespace
