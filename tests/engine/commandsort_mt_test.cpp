#include "engine/commandsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/jobsystem.h"
#include "foundation/random.h"

namespace {

typedef RenderSystem::sCommand sCommand;

// Records and the two entry arrays of one sort.
struct Entries {
  explicit Entries(unsigned int count) : records(count), first(count), second(count) {
    for (unsigned int i = 0; i < count; ++i) first[i] = &records[i];
  }
  std::vector<sCommand> records;
  std::vector<sCommand*> first;
  std::vector<sCommand*> second;
};

// Keys with many ties, among them keys with bit 31 set and the end key.
u32 tiedKey(RandomLCG& random) {
  static const u32 kKeys[] = {0u,          1u,          0x00010000u, 0x10000000u,
                              0x7FFFFFFFu, 0x80000000u, 0xF0000000u, 0xFFFFFFFFu};
  return kKeys[(random.randomU32() >> 16) % (sizeof(kKeys) / sizeof(kKeys[0]))];
}

// The array that holds the result: the second after the first pass, then one flip per merge.
bool resultInSecond(unsigned int count) {
  if (count <= 4) return true;
  bool second = true;
  for (unsigned int width = 4; width < count; width *= 2) second = !second;
  return second;
}

class CommandSortTest : public testing::Test {
 protected:
  void TearDown() override {
    if (JobSystem::getInstance()) JobSystem::getInstance()->destroy();
  }
  // Sorts with the given thread count (0: no job system) and compares with std::stable_sort.
  void expectStableSort(unsigned int count, unsigned int threads, u32 seed) {
    Entries entries(count);
    RandomLCG random(seed);
    for (sCommand& record : entries.records) record = {RenderSystem::eCommandDraw, tiedKey(random)};
    std::vector<sCommand*> expected = entries.first;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const sCommand* a, const sCommand* b) { return a->key < b->key; });

    JobSystem* jobs = nullptr;
    if (threads) {
      jobs =
          JobSystem::getInstance() ? JobSystem::getInstance() : JobSystem::create(65536, threads);
      jobs->setJobThreadNum(threads);
    }
    sCommand** result = CommandSort::sort(entries.first.data(), entries.second.data(), count, jobs);
    EXPECT_EQ(result, resultInSecond(count) ? entries.second.data() : entries.first.data())
        << count << " entries, " << threads << " threads";
    const std::vector<sCommand*> sorted(result, result + count);
    EXPECT_EQ(sorted, expected) << count << " entries, " << threads << " threads";
  }
};

TEST_F(CommandSortTest, MatchesStableSortForSmallAndFullSizesOnEveryThreadCount) {
  const unsigned int kThreads[] = {0, 1, 2, 4, 16};
  for (unsigned int threads : kThreads) {
    for (unsigned int count = 1; count <= 70; ++count)
      expectStableSort(count, threads, count * 7 + threads);
    expectStableSort(16383, threads, 11);
    expectStableSort(16384, threads, 12);
  }
}

// Keys that differ in every byte, keys that share some bytes, and all keys equal, at sizes
// on both sides of where the sort changes its method.
TEST_F(CommandSortTest, MatchesStableSortForAnyKeys) {
  struct Case {
    u32 mask;  // the key bits that vary
    u32 base;
  };
  const Case kCases[] = {{0xFFFFFFFFu, 0},
                         {0xF0FF0000u, 0x00000007u},
                         {0x0000FF00u, 0x80000000u},
                         {0x00000003u, 0xFFFFFF00u},
                         {0, 0x12345678u}};
  const unsigned int kCounts[] = {63, 64, 65, 127, 128, 129, 1000, 4097};
  for (const Case& c : kCases) {
    for (unsigned int count : kCounts) {
      Entries entries(count);
      RandomLCG random(count ^ c.mask);
      for (sCommand& record : entries.records)
        record = {RenderSystem::eCommandDraw, c.base | (random.randomU32() & c.mask)};
      std::vector<sCommand*> expected = entries.first;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const sCommand* a, const sCommand* b) { return a->key < b->key; });
      sCommand** result =
          CommandSort::sort(entries.first.data(), entries.second.data(), count, nullptr);
      EXPECT_EQ(result, resultInSecond(count) ? entries.second.data() : entries.first.data())
          << count << " entries, mask " << std::hex << c.mask;
      EXPECT_EQ(std::vector<sCommand*>(result, result + count), expected)
          << count << " entries, mask " << std::hex << c.mask;
    }
  }
}

TEST_F(CommandSortTest, ResultArrayAlternatesWithTheNumberOfMergePasses) {
  struct Case {
    unsigned int count;
    bool second;
  };
  // One entry is copied into the second array; five take one merge pass back into the first.
  const Case kCases[] = {{1, true}, {4, true},  {5, false},  {8, false},
                         {9, true}, {16, true}, {17, false}, {16384, true}};
  for (const Case& c : kCases) {
    Entries entries(c.count);
    for (unsigned int i = 0; i < c.count; ++i) entries.records[i] = {1, c.count - i};
    sCommand** result =
        CommandSort::sort(entries.first.data(), entries.second.data(), c.count, nullptr);
    EXPECT_EQ(result, c.second ? entries.second.data() : entries.first.data()) << c.count;
    for (unsigned int i = 1; i < c.count; ++i) EXPECT_LE(result[i - 1]->key, result[i]->key);
  }
}

TEST_F(CommandSortTest, FourEntryNetworkOrdersEveryPatternStably) {
  // Every assignment of keys 0 to 3 to four places, ties included.
  for (unsigned int pattern = 0; pattern < 256; ++pattern) {
    sCommand records[4];
    sCommand* source[4];
    for (unsigned int i = 0; i < 4; ++i) {
      records[i] = {1, (pattern >> (2 * i)) & 3u};
      source[i] = &records[i];
    }
    for (unsigned int remaining = 1; remaining <= 4; ++remaining) {
      sCommand* target[4] = {nullptr, nullptr, nullptr, nullptr};
      CommandSort::sortCommandEach4(target, source, remaining);
      std::vector<sCommand*> expected(source, source + remaining);
      std::stable_sort(expected.begin(), expected.end(),
                       [](const sCommand* a, const sCommand* b) { return a->key < b->key; });
      EXPECT_EQ(std::vector<sCommand*>(target, target + remaining), expected)
          << "pattern " << pattern << ", " << remaining << " entries";
    }
  }
}

TEST_F(CommandSortTest, MergeCopiesAShortLastRunAndTakesTheLeftRunFirstOnTies) {
  sCommand records[6] = {{1, 5}, {1, 7}, {1, 5}, {1, 6}, {1, 7}, {1, 0}};
  sCommand* source[6];
  for (int i = 0; i < 6; ++i) source[i] = &records[i];
  sCommand* target[6] = {};
  // Width 8 over 3 remaining entries: no more than half a width, copied unchanged.
  CommandSort::sortCommandEach(target, source + 3, 8, 3);
  EXPECT_EQ(target[0], source[3]);
  EXPECT_EQ(target[1], source[4]);
  EXPECT_EQ(target[2], source[5]);
  // Runs {5, 7} and {5, 6}: the left 5 comes first.
  CommandSort::sortCommandEach(target, source, 4, 4);
  EXPECT_EQ(target[0], source[0]);
  EXPECT_EQ(target[1], source[2]);
  EXPECT_EQ(target[2], source[3]);
  EXPECT_EQ(target[3], source[1]);
}

}  // namespace
