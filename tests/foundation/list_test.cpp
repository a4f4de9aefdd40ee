/*
 * Drives the linked list and a plain vector through the same operations and demands that they
 * agree after each step. A Step is carried out on both by apply, which also checks the iterator
 * that a removal returns, and expectMatches then compares contents, links and capacity. Fixed
 * sequences aim at chosen edge cases, while a seeded run mixes operations at random. The remaining
 * tests pin down what the model cannot show: which node is reused, how iterators step, who owns
 * the elements and which reserve is fatal.
 */
#include "foundation/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Only the addresses matter; the ints are never read. The highest index comes from the
// pseudo-random run: item 127 plus a run offset of at most 18 gives 145, inside the 160 entries.
int gItems[160];
int* item(int k) { return &gItems[k]; }

// A list and the plain model it must match: the elements in order and the capacity that
// growth by 16 (or an exact reserve) gives.
struct Model {
  std::vector<int*> elements;
  unsigned int capacity = 0;

  // Call this before the element goes into the vector, because it compares the size before
  // insertion with the capacity. With 16 elements and capacity 16 it moves to 32; called after the
  // insertion it would see 17 and miss the growth.
  void takeNode() {
    if (capacity == 0) {
      capacity = 16;
    } else if (elements.size() == capacity) {
      capacity += 16;
    }
  }
};

void expectMatches(const List<int>& list, const Model& model, const std::string& where) {
  // Fatal, because the index loop below reads the vector at positions taken from the list's size.
  // ASSERT leaves only this function, so callers test HasFatalFailure themselves.
  ASSERT_EQ(list.size(), model.elements.size()) << where;
  EXPECT_EQ(list.empty(), model.elements.empty()) << where;
  EXPECT_EQ(list.getCapacity(), model.capacity) << where;
  std::vector<int*> forward;
  for (LinkIterator<int> it = list.begin(); it != list.end(); ++it) forward.push_back(*it);
  EXPECT_EQ(forward, model.elements) << where;
  // Walks the previous links separately, since a broken one would not show in the forward walk.
  // Inserting at the front turns the tail-to-head walk back into head order for the comparison.
  std::vector<int*> backward;
  for (ReverseLinkIterator<int> it = list.rbegin(); it != list.rend(); ++it)
    backward.insert(backward.begin(), *it);
  EXPECT_EQ(backward, model.elements) << where;
  for (unsigned int i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], model.elements[i]) << where;
  if (!list.empty()) {
    // The outer links must be null, so a stale link left at either end by a removal or insertion
    // is caught.
    EXPECT_EQ(list.begin().getNode()->previous(), nullptr) << where;
    EXPECT_EQ(list.rbegin().getNode()->next(), nullptr) << where;
  }
}

LinkIterator<int> forwardAt(const List<int>& list, int index) {
  return index < 0 ? list.end() : list.begin() + index;
}

// index counts from the last element; negative is rend().
ReverseLinkIterator<int> reverseAt(const List<int>& list, int index) {
  ReverseLinkIterator<int> it = list.rbegin();
  if (index < 0) return list.rend();
  for (int i = 0; i < index; ++i) ++it;
  return it;
}

// The order matters to the pseudo-random run: it draws values up to Clear, which keeps Reserve
// out, and treats InsertFront to ReverseRemove as the block of operations that need a position.
enum eOp {
  AddFirst,
  AddLast,
  AddLastRun,
  InsertFront,
  InsertBackFront,
  ReverseInsertFront,
  ReverseInsertBackFront,
  Remove,
  ReverseRemove,
  RemoveElement,
  Clear,
  Reserve
};

// at: a position (from the head for forward operations, from the tail for reverse ones,
// negative for the end position), a run length, or a capacity. k: the item used.
struct Step {
  eOp op;
  int at;
  int k;
};

// Applies one step to both, checking what remove returns against the model.
void apply(List<int>& list, Model& model, const Step& s, const std::string& where) {
  std::vector<int*>& m = model.elements;
  // Size before the step. The reverse cases need it to turn a position counted from the tail into
  // a vector index.
  const int size = static_cast<int>(m.size());
  switch (s.op) {
    case AddFirst:
      model.takeNode();
      list.addFirst(item(s.k));
      m.insert(m.begin(), item(s.k));
      break;
    case AddLast:
      model.takeNode();
      list.addLast(item(s.k));
      m.push_back(item(s.k));
      break;
    case AddLastRun:
      for (int i = 0; i < s.at; ++i) {
        model.takeNode();
        list.addLast(item(s.k + i));
        m.push_back(item(s.k + i));
      }
      break;
    case InsertFront:
    case InsertBackFront: {
      // Taken before the insertion, which may grow the pool, so the list must honour a position
      // obtained before growth.
      LinkIterator<int> at = forwardAt(list, s.at);
      // At end() both append.
      int place = s.at < 0 ? size : (s.op == InsertFront ? s.at : s.at + 1);
      model.takeNode();
      if (s.op == InsertFront)
        list.insertFront(at, item(s.k));
      else
        list.insertBackFront(at, item(s.k));
      // With three elements, InsertFront at 1 gives place 1, InsertBackFront at 1 gives place 2,
      // and a negative position gives place 3 for both.
      m.insert(m.begin() + place, item(s.k));
      break;
    }
    case ReverseInsertFront:
    case ReverseInsertBackFront: {
      ReverseLinkIterator<int> at = reverseAt(list, s.at);
      // With five elements, position 0 is index 4: ReverseInsertFront then places at 5, after the
      // last element, and ReverseInsertBackFront at 4, before it. Front is thus meant in the
      // direction of the walk. For a negative position the index is not used.
      int index = size - 1 - s.at;
      // At rend() both put the element first.
      int place = s.at < 0 ? 0 : (s.op == ReverseInsertFront ? index + 1 : index);
      model.takeNode();
      if (s.op == ReverseInsertFront)
        list.insertFront(at, item(s.k));
      else
        list.insertBackFront(at, item(s.k));
      m.insert(m.begin() + place, item(s.k));
      break;
    }
    case Remove: {
      // Removal returns the follower. Once the vector has erased its element, that follower sits
      // at the same index, or is end() if the last element went. Removing at end() must change
      // nothing.
      LinkIterator<int> next = list.remove(forwardAt(list, s.at));
      if (s.at < 0) {
        EXPECT_TRUE(next == list.end()) << where;
        break;
      }
      m.erase(m.begin() + s.at);
      if (s.at == static_cast<int>(m.size()))
        EXPECT_TRUE(next == list.end()) << where;
      else
        EXPECT_EQ(*next, m[s.at]) << where;
      break;
    }
    case ReverseRemove: {
      // The returned iterator goes on towards the head, so it must stand on the element before the
      // removed one, or at rend() when the head itself was removed.
      ReverseLinkIterator<int> previous = list.remove(reverseAt(list, s.at));
      if (s.at < 0) {
        EXPECT_TRUE(previous == list.rend()) << where;
        break;
      }
      int index = size - 1 - s.at;
      m.erase(m.begin() + index);
      if (index == 0)
        EXPECT_TRUE(previous == list.rend()) << where;
      else
        EXPECT_EQ(*previous, m[index - 1]) << where;
      break;
    }
    case RemoveElement: {
      // Removes just the occurrence nearest the head, as std::find does on the vector. An element
      // that is not there yields end() and leaves the list as it was.
      LinkIterator<int> next = list.remove(item(s.k));
      auto found = std::find(m.begin(), m.end(), item(s.k));
      if (found == m.end()) {
        EXPECT_TRUE(next == list.end()) << where;
        break;
      }
      found = m.erase(found);
      if (found == m.end())
        EXPECT_TRUE(next == list.end()) << where;
      else
        EXPECT_EQ(*next, *found) << where;
      break;
    }
    case Clear:
      // The model's capacity stays untouched here, so expectMatches also proves that clearing does
      // not shrink the pool.
      list.clear();
      m.clear();
      break;
    case Reserve:
      list.reserve(static_cast<unsigned int>(s.at));
      // Exact in both directions, without rounding to 16. The size must not exceed it, since a
      // smaller reserve is fatal.
      model.capacity = static_cast<unsigned int>(s.at);
      break;
  }
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Capacities follow from the steps. In the first sequence 16 additions fill 16 nodes, the 17th
// raises the capacity to 32, 15 more fill that, and the final addFirst is the 33rd and gives 48.
// Where each insertion kind must grow the pool, a Reserve to the current count fills it again
// first: after 17 elements, Reserve 17 makes the next insertion grow to 33.
const Sequence kSequences[] = {
    {"growth points 16, 32, 48",
     {{AddLastRun, 16, 0}, {AddLast, 0, 16}, {AddLastRun, 15, 17}, {AddFirst, 0, 32}}},
    {"removed nodes are reused before the pool grows",
     {{AddLastRun, 16, 0},
      {Remove, 3, 0},
      {Remove, 0, 0},
      {ReverseRemove, 0, 0},
      {AddLast, 0, 40},
      {AddFirst, 0, 41},
      {InsertFront, 5, 42},
      {AddLast, 0, 43}}},
    {"insertions next to iterators and at the end positions",
     {{AddLast, 0, 0},
      {AddLast, 0, 1},
      {InsertFront, 0, 2},
      {InsertBackFront, 0, 3},
      {ReverseInsertFront, 0, 4},
      {ReverseInsertBackFront, 0, 5},
      {InsertFront, -1, 6},
      {InsertBackFront, -1, 7},
      {ReverseInsertFront, -1, 8},
      {ReverseInsertBackFront, -1, 9},
      {InsertBackFront, 9, 10},
      {ReverseInsertBackFront, 10, 11}}},
    {"insertions into an empty list",
     {{InsertFront, -1, 0},
      {Clear, 0, 0},
      {InsertBackFront, -1, 1},
      {Clear, 0, 0},
      {ReverseInsertFront, -1, 2},
      {Clear, 0, 0},
      {ReverseInsertBackFront, -1, 3}}},
    {"each insertion kind grows a full pool",
     {{AddLastRun, 16, 0},
      {InsertFront, 4, 20},
      {Reserve, 17, 0},
      {InsertBackFront, 16, 21},
      {Reserve, 18, 0},
      {ReverseInsertFront, 0, 22},
      {Reserve, 19, 0},
      {ReverseInsertBackFront, 18, 23},
      {Reserve, 20, 0},
      {AddFirst, 0, 24}}},
    {"removal at both ends and at the end positions",
     {{AddLastRun, 4, 0},
      {Remove, -1, 0},
      {ReverseRemove, -1, 0},
      {Remove, 3, 0},
      {ReverseRemove, 2, 0},
      {Remove, 0, 0},
      {ReverseRemove, 0, 0},
      {AddLast, 0, 5}}},
    {"removal by element",
     {{AddLast, 0, 0},
      {AddLast, 0, 1},
      {AddLast, 0, 0},
      {RemoveElement, 0, 9},
      {RemoveElement, 0, 0},
      {RemoveElement, 0, 0},
      {RemoveElement, 0, 1},
      {RemoveElement, 0, 1}}},
    {"clear keeps the pool, reserve sets it exactly",
     {{AddLastRun, 20, 0},
      {Clear, 0, 0},
      {AddLastRun, 3, 50},
      {Reserve, 3, 0},
      {AddFirst, 0, 60},
      {Reserve, 19, 0},
      {Reserve, 4, 0},
      {Clear, 0, 0},
      {Reserve, 0, 0},
      {AddLast, 0, 61}}},
};

TEST(List, MatchesModelOverOperationSequences) {
  for (const Sequence& sequence : kSequences) {
    // Starts without a pool, which matches the model's initial capacity of 0, so the first
    // insertion has to create one.
    List<int> list(0);
    Model model;
    EXPECT_EQ(list.getCapacity(), 0u) << sequence.name;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      std::string where = std::string(sequence.name) + ", step " + std::to_string(i);
      apply(list, model, sequence.steps[i], where);
      expectMatches(list, model, where);
      // A size mismatch would make later steps index the vector wrongly, so the whole test stops
      // here.
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(List, MatchesModelOverLongPseudoRandomRun) {
  List<int> list;
  Model model;
  // A fixed seed makes every run identical, so a failing step number can be reproduced.
  unsigned int seed = 12345;
  auto next = [&seed](unsigned int range) {
    // Unsigned arithmetic wraps by definition. The upper bits are used because the low bits of
    // such a generator repeat with short periods.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % range);
  };
  for (int i = 0; i < 3000; ++i) {
    const int size = static_cast<int>(model.elements.size());
    // Braced initialisers are evaluated left to right, so the operation is always drawn before the
    // item and the sequence does not depend on the compiler.
    Step s{static_cast<eOp>(next(Clear + 1)), 0, next(128)};
    // Long enough to pass through several pools, short enough to check every step in full.
    if (size > 70) s.op = next(2) ? Remove : ReverseRemove;
    // A clear at its full share would keep the list short, so seven in eight become removals of a
    // random item, which may be absent.
    if (s.op == Clear && next(8) != 0) s.op = RemoveElement;
    if (s.op == AddLastRun) s.at = next(20);
    // Draws from -1 to size - 1, so the end position is included; an empty list leaves only -1.
    if (s.op >= InsertFront && s.op <= ReverseRemove) s.at = size ? next(size + 1) - 1 : -1;
    std::string where = "step " + std::to_string(i);
    apply(list, model, s, where);
    expectMatches(list, model, where);
    if (testing::Test::HasFatalFailure()) return;
  }
  // Nothing here shrinks the pool, so this proves that the list held more than 32 elements at some
  // point.
  EXPECT_GT(list.getCapacity(), 32u);
}

TEST(List, RemovedNodeIsTheNextOneUsed) {
  List<int> list;
  list.addLast(item(0));
  list.addLast(item(1));
  list.addLast(item(2));
  // Node addresses are compared because the elements alone cannot tell a reused node from a fresh
  // one.
  sLinkNode<int>* nodeOfB = list.find(item(1)).getNode();
  list.remove(item(1));
  list.addLast(item(3));
  EXPECT_EQ(list.rbegin().getNode(), nodeOfB);
  // The reused node lies between the others in the pool, yet its element comes last: order follows
  // the links, not the memory.
  EXPECT_EQ(list[0], item(0));
  EXPECT_EQ(list[1], item(2));
  EXPECT_EQ(list[2], item(3));
}

TEST(List, FreeNodesAreReusedLastRemovedFirst) {
  List<int> list;
  for (int k = 0; k < 4; ++k) list.addLast(item(k));
  sLinkNode<int>* nodeOfB = list.find(item(1)).getNode();
  sLinkNode<int>* nodeOfC = list.find(item(2)).getNode();
  list.remove(item(1));
  list.remove(item(2));
  // The free chain is a pile: C's node went on top of B's, so it comes back first.
  list.addFirst(item(10));
  list.addFirst(item(11));
  EXPECT_EQ(list.find(item(10)).getNode(), nodeOfC);
  EXPECT_EQ(list.find(item(11)).getNode(), nodeOfB);
  EXPECT_EQ(list.getCapacity(), 16u);
}

TEST(List, ReserveCompactsOrKeepsNodes) {
  List<int> list;
  for (int k = 0; k < 5; ++k) list.addFirst(item(k));
  std::vector<sLinkNode<int>*> before;
  // Records where the nodes lie; the element pointers would be equal even if the nodes had moved.
  for (LinkIterator<int> it = list.begin(); it != list.end(); ++it) before.push_back(it.getNode());

  list.reserve(16);  // the current capacity: nothing moves
  std::vector<sLinkNode<int>*> same;
  for (LinkIterator<int> it = list.begin(); it != list.end(); ++it) same.push_back(it.getNode());
  EXPECT_EQ(same, before);

  // Added at the front, so list order and pool order differ until a reserve compacts them.
  list.reserve(8);
  // After a real change of capacity the nodes must lie side by side in list order, so the k-th
  // element is in the k-th node.
  sLinkNode<int>* nodeZero = list.begin().getNode();
  int k = 0;
  for (LinkIterator<int> it = list.begin(); it != list.end(); ++it, ++k)
    EXPECT_EQ(it.getNode(), nodeZero + k);
}

TEST(List, ClearMakesNodeZeroTheNextOneUsed) {
  List<int> list;
  list.addLast(item(0));
  sLinkNode<int>* nodeZero = list.begin().getNode();
  // Pushes the first node to the tail, so that clear cannot pass merely by handing out the head's
  // node again.
  for (int k = 1; k < 10; ++k) list.addFirst(item(k));
  list.clear();
  EXPECT_EQ(list.getCapacity(), 16u);
  list.addLast(item(20));
  EXPECT_EQ(list.begin().getNode(), nodeZero);
}

TEST(List, IteratorStepsByCountsAndStopsAtEnd) {
  List<int> list;
  for (int k = 0; k < 3; ++k) list.addLast(item(k));
  // Positions are indexes from the head; -1 is end().
  struct Case {
    int from;
    char op;
    int n;
    int expected;
  };
  // Covers counts that overshoot, which stop at end(), negative counts, which reverse the
  // direction, and starts at end(), which stay there. For example, 2 - (-1) steps forward off the
  // last element and gives end().
  const Case kCases[] = {
      {0, '+', 5, -1}, {0, '+', 2, 2},   {0, '+', 0, 0},  {1, '+', -1, 0},  {1, '-', 1, 0},
      {2, '-', 5, -1}, {2, '-', -1, -1}, {0, '-', -1, 1}, {-1, '+', 1, -1}, {-1, '-', 1, -1},
      {0, 'p', 3, -1}, {2, 'm', 2, 0},   {1, 'p', -1, 0}, {0, 'm', -2, 2},
  };
  for (const Case& c : kCases) {
    LinkIterator<int> from = forwardAt(list, c.from);
    LinkIterator<int> result;
    switch (c.op) {
      case '+':
        result = from + c.n;
        break;
      case '-':
        result = from - c.n;
        break;
      case 'p':
        result = (from += c.n);
        break;
      case 'm':
        result = (from -= c.n);
        break;
    }
    LinkIterator<int> expected = forwardAt(list, c.expected);
    EXPECT_TRUE(result == expected) << c.from << c.op << c.n;
    // += and -= move the iterator itself; + and - leave it.
    LinkIterator<int> moved = (c.op == 'p' || c.op == 'm') ? expected : forwardAt(list, c.from);
    EXPECT_TRUE(from == moved) << c.from << c.op << c.n;
  }
}

TEST(List, SingleStepsAndDistances) {
  List<int> list;
  for (int k = 0; k < 4; ++k) list.addLast(item(k));
  LinkIterator<int> end = list.end();
  // The end position is a fixed point: stepping back from it does not reach the last element.
  // Stepping back from the first element leads to end() as well.
  EXPECT_TRUE(--end == list.end());
  LinkIterator<int> first = list.begin();
  EXPECT_TRUE(--first == list.end());
  ReverseLinkIterator<int> rend = list.rend();
  EXPECT_TRUE(++rend == list.rend());
  EXPECT_TRUE(--rend == list.rend());
  ReverseLinkIterator<int> last = list.rbegin();
  EXPECT_EQ(*--(++last), item(3));

  EXPECT_EQ((list.begin() + 3) - list.begin(), 3);
  EXPECT_EQ(list.begin() - list.begin(), 0);
  // Reverse iterators count from the tail, both in distances and in getIndex below. Of four
  // elements the head therefore has reverse index 3, and either end position has index 4, the
  // size.
  EXPECT_EQ(reverseAt(list, 2) - list.rbegin(), 2);

  EXPECT_EQ(list.getIndex(list.begin()), 0u);
  EXPECT_EQ(list.getIndex(list.begin() + 2), 2u);
  EXPECT_EQ(list.getIndex(list.end()), 4u);
  EXPECT_EQ(list.getIndex(list.rbegin()), 0u);
  EXPECT_EQ(list.getIndex(reverseAt(list, 3)), 3u);
  EXPECT_EQ(list.getIndex(list.rend()), 4u);
}

TEST(List, FindGivesOccurrenceNearestTheHead) {
  List<int> list;
  list.addLast(item(0));
  list.addLast(item(1));
  list.addLast(item(0));
  EXPECT_EQ(list.getIndex(list.find(item(0))), 0u);
  EXPECT_TRUE(list.find(item(2)) == list.end());
}

TEST(List, AssigningThroughIteratorReplacesElement) {
  List<int> list;
  list.addLast(item(0));
  list.addLast(item(1));
  LinkIterator<int> second = list.begin() + 1;
  // Assigning an element pointer writes into the node instead of moving the iterator, and the
  // expression yields that pointer.
  EXPECT_EQ(second = item(7), item(7));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], item(7));
}

TEST(List, DestructionLeavesElementsAlive) {
  // Counts destructor calls, so a list that deleted its elements would lower the counter.
  struct Tracked {
    int* alive;
    ~Tracked() { --*alive; }
  };
  int alive = 2;
  Tracked* a = new Tracked{&alive};
  Tracked* b = new Tracked{&alive};
  {
    List<Tracked> list;
    list.addLast(a);
    list.addLast(b);
    list.clear();
    // Leaves one element in the list when the scope ends, so the destructor is checked as well as
    // clear.
    list.addLast(a);
  }
  EXPECT_EQ(alive, 2);
  delete a;
  delete b;
}

TEST(ListDeathTest, ReserveBelowCountIsFatal) {
  List<int> list;
  for (int k = 0; k < 3; ++k) list.addLast(item(k));
  // The statement runs in a child process. The pattern accepts any line number, so edits to the
  // header do not break it.
  EXPECT_DEATH(list.reserve(2), "foundation/list\\.h\\([0-9]+\\) : Invalid size\\.");
}

}  // namespace
