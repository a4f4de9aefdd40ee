/*
 * Checks the id-to-pointer map against a std::map that undergoes the same operations. Steps are
 * carried out on both by apply, and expectMatches then compares size, capacity, walking order and
 * lookups, including lookups of ids that are not stored. Fixed sequences and a seeded run share
 * this path. Separate tests cover the insertion index, growth after the storage is freed, and the
 * calls that must end the program.
 */
#include "foundation/map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

int gItems[512];
// The value stored under an id.
int* valueOf(unsigned int id) { return &gItems[id % 512]; }

struct Model {
  // Keeps ids ascending, which is also the order the tested map must be walked in.
  std::map<unsigned int, int*> entries;
  unsigned int capacity = 0;
};

void expectMatches(const Map<int>& map, const Model& model, const std::string& where) {
  ASSERT_EQ(map.size(), model.entries.size()) << where;
  EXPECT_EQ(map.empty(), model.entries.empty()) << where;
  EXPECT_EQ(map.getCapacity(), model.capacity) << where;
  std::vector<int*> walked;
  for (Map<int>::Iterator it = map.begin(); it != map.end(); ++it) walked.push_back(*it);
  std::vector<int*> expected;
  for (const auto& entry : model.entries) expected.push_back(entry.second);
  EXPECT_EQ(walked, expected) << where;
  // Every id around and between the stored ones, both ends included.
  unsigned int top = model.entries.empty() ? 4 : model.entries.rbegin()->first + 2;
  // Id 0 is never stored, and the loop runs two past the highest id, so misses are tried on both
  // sides and in each gap.
  for (unsigned int id = 0; id <= top; ++id) {
    auto found = model.entries.find(id);
    EXPECT_EQ(map.find(id), found == model.entries.end() ? nullptr : found->second)
        << where << ", id " << id;
  }
  EXPECT_EQ(map.find(0xFFFFFFFFu), nullptr) << where;
}

enum eOp { Add, AddRun, Remove, Reserve };
// Add / Remove: id. AddRun: count ids from first, stepping by step (negative steps go down).
// Reserve: size.
struct Step {
  // An Add must name a nonzero id that is not present, as the map treats anything else as fatal. A
  // Remove may name a missing id.
  eOp op;
  unsigned int first;
  unsigned int count = 1;
  int step = 1;
};

void apply(Map<int>& map, Model& model, const Step& s) {
  switch (s.op) {
    case Add:
    case AddRun: {
      unsigned int count = s.op == Add ? 1 : s.count;
      for (unsigned int i = 0; i < count; ++i) {
        // The product is signed, and its conversion to unsigned wraps, so the sum also counts
        // down: first 40, step -2 and i = 3 give 34.
        unsigned int id = s.first + static_cast<unsigned int>(static_cast<int>(i) * s.step);
        // Tested before the entry goes in: a full map doubles, and one without storage goes to 16.
        if (model.entries.size() == model.capacity)
          model.capacity = model.capacity ? 2 * model.capacity : 16;
        map.add(valueOf(id), id);
        model.entries[id] = valueOf(id);
      }
      break;
    }
    case Remove:
      map.remove(s.first);
      model.entries.erase(s.first);
      break;
    case Reserve:
      map.reserve(s.first);
      model.capacity = s.first;
      break;
  }
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// In the doubling sequence 16 ids fill 16 places, id 170 makes it 32, the next 15 fill that and id
// 300 gives 64. In the last one, 9 entries stand in a reserve of 40; 32 more make 41, so the
// capacity becomes 80.
const Sequence kSequences[] = {
    {"ids added out of order are kept sorted; removal at both ends and of a missing id",
     {{Add, 5},
      {Add, 3},
      {Add, 9},
      {Add, 7},
      {Remove, 9},
      {Remove, 3},
      {Remove, 6},
      {Add, 9},
      {Add, 1},
      {Add, 6}}},
    {"growth doubles: 16, 32, 64",
     {{AddRun, 10, 16, 10}, {AddRun, 170, 1, 1}, {AddRun, 175, 15, 1}, {AddRun, 300, 1, 1}}},
    {"descending ids go in at the front",
     {{AddRun, 40, 20, -2}, {Remove, 2}, {Remove, 40}, {Remove, 21}, {Remove, 20}}},
    {"middle insertions at every place",
     {{Add, 1},
      {Add, 100},
      {Add, 50},
      {Add, 25},
      {Add, 75},
      {Add, 2},
      {Add, 99},
      {Add, 51},
      {Add, 49},
      {Add, 26},
      {Add, 74},
      {Add, 76},
      {Add, 24}}},
    {"the only entry removed, then min and max set afresh",
     {{Add, 8},
      {Remove, 8},
      {Remove, 8},
      {Add, 12},
      {Add, 4},
      {Remove, 12},
      {Remove, 4},
      {Add, 30}}},
    {"missing ids below, above and between change nothing",
     {{Add, 10},
      {Add, 20},
      {Add, 30},
      {Remove, 5},
      {Remove, 35},
      {Remove, 15},
      {Remove, 25},
      {Remove, 0}}},
    {"reserve sets the size exactly and doubling continues from it",
     {{AddRun, 1, 5, 1},
      {Reserve, 5},
      {Add, 6},
      {Reserve, 6},
      {Reserve, 40},
      {AddRun, 7, 3, 1},
      {AddRun, 10, 32, 1}}},
};

TEST(Map, MatchesModelOverOperationSequences) {
  for (const Sequence& sequence : kSequences) {
    Map<int> map;
    Model model;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const Step& s = sequence.steps[i];
      std::string where = std::string(sequence.name) + ", step " + std::to_string(i);
      apply(map, model, s);
      expectMatches(map, model, where);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(Map, FindNearestGivesTheEntryOrTheInsertionPlace) {
  Map<int> map;
  EXPECT_EQ(map.findNearest(5), 0u);
  // Added out of order, they are stored as 3, 5, 7, 9. Id 7 is found at index 2, while the missing
  // 8 gives 3, the place where it would go in.
  for (unsigned int id : {5u, 3u, 9u, 7u}) map.add(valueOf(id), id);
  struct Case {
    unsigned int id;
    unsigned int index;
  };
  const Case kCases[] = {{3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 3}, {9, 3}};
  for (const Case& c : kCases) EXPECT_EQ(map.findNearest(c.id), c.index) << c.id;
}

TEST(Map, EmptiedAndFreedMapGrowsAgainFromSixteen) {
  Map<int> map;
  for (unsigned int id = 1; id <= 3; ++id) map.add(valueOf(id), id);
  for (unsigned int id = 1; id <= 3; ++id) map.remove(id);
  // Removals alone keep the storage; reserving 0 is allowed since no entries are left, and the
  // next add must start over.
  map.reserve(0);
  EXPECT_EQ(map.getCapacity(), 0u);
  map.add(valueOf(7), 7);
  EXPECT_EQ(map.getCapacity(), 16u);
  EXPECT_EQ(map.find(7), valueOf(7));
}

TEST(Map, MatchesModelOverLongPseudoRandomRun) {
  Map<int> map;
  Model model;
  unsigned int seed = 2024;
  auto next = [&seed](unsigned int range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int i = 0; i < 3000; ++i) {
    unsigned int id = 1 + next(300);
    // Toggles the id: a stored one is removed, a missing one added, so an add never meets a
    // conflict. The zero count is harmless because apply uses 1 for Add.
    if (model.entries.count(id))
      apply(map, model, {Remove, id, 0, 0});
    else
      apply(map, model, {Add, id, 0, 0});
    // Removing ids that may be absent, too.
    if (next(3) == 0) apply(map, model, {Remove, 1 + next(300), 0, 0});
    expectMatches(map, model, "step " + std::to_string(i));
    if (testing::Test::HasFatalFailure()) return;
  }
  // Without a Reserve the capacity only doubles, so 256 means that more than 128 entries were held
  // at once, and never more than 256.
  EXPECT_EQ(map.getCapacity(), 256u);
}

TEST(MapDeathTest, RefusesReservedIdConflictsNullValuesAndSmallReserve) {
  Map<int> map;
  map.add(valueOf(3), 3);
  map.add(valueOf(5), 5);
  map.add(valueOf(9), 9);
  EXPECT_DEATH(map.add(valueOf(1), 0),
               "foundation/map\\.h\\([0-9]+\\) : ID number 0 is reserved\\.");
  // The lowest, a middle and the highest id, so a conflict must be noticed at both ends as well as
  // inside.
  for (unsigned int id : {3u, 5u, 9u})
    EXPECT_DEATH(map.add(valueOf(1), id), "foundation/map\\.h\\([0-9]+\\) : ID number conflict\\.")
        << id;
  // Id 4 is free, so only the null value can be the cause.
  EXPECT_DEATH(map.add(nullptr, 4),
               "foundation/map\\.h\\([0-9]+\\) : Null value cannot be added\\.");
  EXPECT_DEATH(map.reserve(2), "foundation/map\\.h\\([0-9]+\\) : Invalid size\\.");
}

}  // namespace
