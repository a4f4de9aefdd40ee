// Where GPAllocator places blocks: front requests take the first free block that fits from the
// lowest address, back requests the first from the highest. Long random sequences run on the
// allocator and on a plain model of that rule (one address-ordered free list searched from
// either end), which must agree after every step.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/allocator.h"

namespace {

const std::uintptr_t kHeaderSize = 32;
const std::uintptr_t kSplitMinimum = 64;

std::uintptr_t alignUp(std::uintptr_t value, std::uintptr_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}
std::uintptr_t alignDown(std::uintptr_t value, std::uintptr_t alignment) {
  return value & ~(alignment - 1);
}

// A block as the headers show it, in address order.
struct sBlock {
  std::uintptr_t header;
  std::uintptr_t size;
  bool used;
  u32 callNumber;
  u32 requestedSize;
  u32 side;

  bool operator==(const sBlock& other) const {
    if (header != other.header || size != other.size || used != other.used) return false;
    return !used || (callNumber == other.callNumber && requestedSize == other.requestedSize &&
                     side == other.side);
  }
};

std::ostream& operator<<(std::ostream& out, const sBlock& block) {
  out << "{header " << block.header << ", size " << block.size;
  if (block.used) {
    out << ", call " << block.callNumber << ", requested " << block.requestedSize << ", side "
        << block.side;
  } else {
    out << ", free";
  }
  return out << "}";
}

// The placement rule on addresses alone: one free list in address order, searched from the
// lowest address for front requests and from the highest for back ones.
class PlacementModel {
 public:
  PlacementModel(const GPAllocator& allocator, int threshold)
      : mHeap(reinterpret_cast<std::uintptr_t>(allocator.getHeap())),
        mHeapSize(allocator.getHeapSize()),
        mThreshold(threshold) {
    clear();
  }

  void clear() {
    mFree.clear();
    mUsed.clear();
    mFree[mHeap] = mHeapSize - kHeaderSize;
  }

  // The returned pointer, 0 when nothing fits (after the failure's trace).
  std::uintptr_t allocate(int size, unsigned int align) {
    const std::uint64_t magnitude =
        size < 0 ? 0 - static_cast<std::int64_t>(size) : static_cast<std::uint64_t>(size);
    const std::uintptr_t rounded = magnitude == 0 ? 32 : (magnitude + 31) & ~std::uint64_t(31);
    const std::uintptr_t alignment = align > 16 ? align : 16;
    ++mCallCount;
    std::uintptr_t pointer = size > mThreshold ? front(rounded, alignment, magnitude)
                                               : back(rounded, alignment, magnitude);
    if (!pointer) {
      mTrace += "Heap allocation failed.(Model:size = " + std::to_string(size) + ")";
    }
    return pointer;
  }

  void deallocate(std::uintptr_t pointer) {
    auto found = mUsed.find(pointer);
    ASSERT_NE(found, mUsed.end());
    std::uintptr_t header = found->second.header;
    std::uintptr_t size = found->second.size;
    mUsed.erase(found);

    auto above = mFree.lower_bound(header);
    if (above != mFree.begin()) {
      auto below = std::prev(above);
      if (below->first + kHeaderSize + below->second == header) {
        header = below->first;
        size += kHeaderSize + below->second;
        mFree.erase(below);
      }
    }
    if (above != mFree.end() && header + kHeaderSize + size == above->first) {
      size += kHeaderSize + above->second;
      mFree.erase(above);
    }
    mFree[header] = size;
  }

  unsigned int getUsedSize() const {
    std::uintptr_t freeArea = 0;
    for (const auto& block : mFree) freeArea += block.second;
    return static_cast<unsigned int>(mHeapSize - freeArea);
  }

  std::vector<sBlock> blocks() const {
    std::map<std::uintptr_t, sBlock> all;
    for (const auto& block : mFree) {
      all[block.first] = {block.first - mHeap, block.second, false, 0, 0, 0};
    }
    for (const auto& block : mUsed) {
      const sUsed& used = block.second;
      all[used.header] = {used.header - mHeap, used.size,          true,
                          used.callNumber,     used.requestedSize, used.side};
    }
    std::vector<sBlock> result;
    for (const auto& block : all) result.push_back(block.second);
    return result;
  }

  // The failure traces so far, with the name "Model".
  const std::string& trace() const { return mTrace; }

 private:
  struct sUsed {
    std::uintptr_t header;
    std::uintptr_t size;
    u32 callNumber;
    u32 requestedSize;
    u32 side;
  };

  std::uintptr_t front(std::uintptr_t rounded, std::uintptr_t alignment, std::uint64_t magnitude) {
    for (auto it = mFree.begin(); it != mFree.end(); ++it) {
      const std::uintptr_t header = it->first;
      const std::uintptr_t start = header + kHeaderSize;
      const std::uintptr_t end = start + it->second;
      const std::uintptr_t candidate = alignUp(start, alignment);
      if (candidate > end || end - candidate < rounded) continue;
      mFree.erase(it);
      std::uintptr_t size = end - start;
      if (end - candidate - rounded >= kSplitMinimum) {
        const std::uintptr_t rest = candidate + rounded;
        mFree[rest] = end - (rest + kHeaderSize);
        size = rest - start;
      }
      mUsed[candidate] = {header, size, mCallCount, static_cast<u32>(magnitude), 0};
      return candidate;
    }
    return 0;
  }

  std::uintptr_t back(std::uintptr_t rounded, std::uintptr_t alignment, std::uint64_t magnitude) {
    for (auto it = mFree.rbegin(); it != mFree.rend(); ++it) {
      const std::uintptr_t header = it->first;
      const std::uintptr_t start = header + kHeaderSize;
      const std::uintptr_t end = start + it->second;
      if (end - start < rounded) continue;
      const std::uintptr_t candidate = alignDown(end - rounded, alignment);
      if (candidate < start) continue;
      if (candidate - start < kSplitMinimum) {
        mFree.erase(header);
        mUsed[candidate] = {header, end - start, mCallCount, static_cast<u32>(magnitude), 1};
      } else {
        const std::uintptr_t used = candidate - kHeaderSize;
        it->second = used - start;
        mUsed[candidate] = {used, end - candidate, mCallCount, static_cast<u32>(magnitude), 1};
      }
      return candidate;
    }
    return 0;
  }

  std::uintptr_t mHeap;
  std::uintptr_t mHeapSize;
  int mThreshold;
  u32 mCallCount = 0;
  std::map<std::uintptr_t, std::uintptr_t> mFree;  // header -> area
  std::map<std::uintptr_t, sUsed> mUsed;           // returned pointer -> block
  std::string mTrace;
};

// The blocks of the allocator, walked through the headers.
std::vector<sBlock> blocksOf(const GPAllocator& allocator) {
  const char* heap = static_cast<const char*>(allocator.getHeap());
  std::vector<sBlock> result;
  for (std::uintptr_t at = 0; at < allocator.getHeapSize();) {
    const GPAllocator::sHeader* header = reinterpret_cast<const GPAllocator::sHeader*>(heap + at);
    const bool used = header->usedMark != 0;
    result.push_back({at, header->size, used, used ? header->callNumber : 0,
                      used ? header->requestedSize : 0, used ? header->side : 0});
    at += kHeaderSize + header->size;
  }
  return result;
}

struct sRound {
  unsigned int heapSize;
  int threshold;
  unsigned int seed;
};

// Sizes from 0 to 8192 of either sign, with a share of small ones and of ones too large.
int randomSize(std::mt19937& random, unsigned int heapSize) {
  const unsigned int kind = random() % 16;
  int size;
  if (kind < 6) {
    size = static_cast<int>(random() % 200);
  } else if (kind < 15) {
    size = static_cast<int>(random() % 8193);
  } else if (random() % 4 == 0) {
    size = INT_MIN;
  } else {
    size = static_cast<int>(heapSize / 2 + random() % heapSize);
  }
  if (size != INT_MIN && random() % 3 == 0) size = -size;
  return size;
}

unsigned int randomAlignment(std::mt19937& random) {
  const unsigned int kAlignments[] = {0, 1, 4, 16, 16, 16, 16, 32, 64, 128, 256, 4096};
  return kAlignments[random() % (sizeof(kAlignments) / sizeof(kAlignments[0]))];
}

void runRound(const sRound& round, int steps) {
  SCOPED_TRACE("heap " + std::to_string(round.heapSize) + ", threshold " +
               std::to_string(round.threshold) + ", seed " + std::to_string(round.seed));
  GPAllocator allocator(round.heapSize, "Model", nullptr, round.threshold, false);
  PlacementModel model(allocator, round.threshold);
  const std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(allocator.getHeap());
  std::mt19937 random(round.seed);
  std::vector<std::uintptr_t> held;

  testing::internal::CaptureStderr();
  auto request = [&](int size, unsigned int align) {
    const std::uintptr_t expected = model.allocate(size, align);
    const std::uintptr_t pointer =
        reinterpret_cast<std::uintptr_t>(allocator.allocate(size, align));
    EXPECT_EQ(pointer ? pointer - heap : 0, expected ? expected - heap : 0)
        << "size " << size << ", align " << align;
    if (pointer) held.push_back(pointer);
    return pointer != 0 && pointer == expected;
  };

  for (int step = 0; step < steps && !testing::Test::HasFailure(); ++step) {
    const unsigned int action = random() % 100;
    if (action < 2) {
      // Fill the heap until a request fails.
      for (int i = 0; i < 10000 && request(randomSize(random, round.heapSize) % 600, 16); ++i) {
      }
    } else if (action < 3 && held.empty()) {
      allocator.clear();
      model.clear();
    } else if (held.empty() || action < 55) {
      request(randomSize(random, round.heapSize), randomAlignment(random));
    } else {
      const std::size_t at = random() % held.size();
      const std::uintptr_t pointer = held[at];
      held[at] = held.back();
      held.pop_back();
      model.deallocate(pointer);
      allocator.deallocate(reinterpret_cast<void*>(pointer));
    }
    EXPECT_EQ(allocator.getUsedSize(), model.getUsedSize()) << "step " << step;
    // The whole layout, headers included; on a crowded heap only now and then, as the
    // offsets and used sizes above already catch a difference at once.
    if (held.size() < 200 || step % 25 == 0) {
      EXPECT_EQ(blocksOf(allocator), model.blocks()) << "step " << step;
    }
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  if (!testing::Test::HasFailure()) {
    EXPECT_EQ(trace, model.trace());
  }

  for (std::uintptr_t pointer : held) allocator.deallocate(reinterpret_cast<void*>(pointer));
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}

}  // namespace

TEST(GPAllocatorPlacement, RandomSequencesPlaceEveryBlockAsTheAddressOrderedFirstFit) {
  // Heaps of several sizes (some not a multiple of 16, so the last block ends unaligned) and
  // thresholds that send every request to one end, split them, or send negative ones forward.
  const sRound kRounds[] = {
      {4096, 32, 1},
      {64 * 1024, 32, 2},
      {256 * 1024 + 40, 32, 3},
      {64 * 1024 + 8, 32, 4},
      {96 * 1024 + 7, 0, 5},
      {128 * 1024, -1, 6},
      {64 * 1024, -3000, 7},
      {64 * 1024, 1000, 8},
      {64 * 1024, 4096, 9},
      {64 * 1024, INT_MAX, 10},
      {64 * 1024, INT_MIN, 11},
      {1024 * 1024, 32, 12},
  };
  for (const sRound& round : kRounds) runRound(round, 6000);
}

TEST(GPAllocatorPlacement, ManySeedsOnTheDefaultThreshold) {
  for (unsigned int seed = 100; seed < 140; ++seed) {
    runRound({32 * 1024 + 16 * (seed % 5), 32, seed}, 1500);
    if (testing::Test::HasFailure()) break;
  }
}

// The audit's case: a hole of 64 bytes higher up must not win over the first block that fits.
TEST(GPAllocatorPlacement, FrontRequestSplitsTheLowestBlockThatFits) {
  GPAllocator allocator(4096, "Audit", nullptr, 32, false);
  char* heap = static_cast<char*>(allocator.getHeap());
  char* first = static_cast<char*>(allocator.allocate(1024, 16));
  char* second = static_cast<char*>(allocator.allocate(64, 16));
  char* third = static_cast<char*>(allocator.allocate(64, 16));
  char* fourth = static_cast<char*>(allocator.allocate(64, 16));
  EXPECT_EQ(first - heap, 32);
  EXPECT_EQ(third - heap, 1184);
  allocator.deallocate(first);
  allocator.deallocate(third);

  const unsigned int before = allocator.getUsedSize();
  char* fifth = static_cast<char*>(allocator.allocate(64, 16));
  EXPECT_EQ(fifth - heap, 32);                      // not 1184, the exact hole further up
  EXPECT_EQ(allocator.getUsedSize(), before + 96);  // its 64 bytes and the rest's header
  char* sixth = static_cast<char*>(allocator.allocate(64, 16));
  EXPECT_EQ(sixth - heap, 128);

  allocator.deallocate(second);
  allocator.deallocate(fourth);
  allocator.deallocate(fifth);
  allocator.deallocate(sixth);
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}

TEST(GPAllocatorPlacementDeathTest, LeaksOfTheAuditCaseAreReportedInAddressOrder) {
  EXPECT_DEATH(
      {
        GPAllocator allocator(4096, "Audit", nullptr, 32, false);
        void* first = allocator.allocate(1024, 16);
        allocator.allocate(64, 16);
        void* third = allocator.allocate(64, 16);
        allocator.allocate(64, 16);
        allocator.deallocate(first);
        allocator.deallocate(third);
        allocator.allocate(64, 16);
        allocator.allocate(64, 16);
      },
      "^Audit : leak detected\\(call no = 5,size = 64\\)\\.\n"
      "Audit : leak detected\\(call no = 6,size = 64\\)\\.\n"
      "Audit : leak detected\\(call no = 2,size = 64\\)\\.\n"
      "Audit : leak detected\\(call no = 4,size = 64\\)\\.\n"
      "foundation/gpallocator\\.cpp\\([0-9]+\\) : Memory leak detected\\.\n$");
}

// Blocks whose size fits but whose alignment does not are passed over in address order: from
// the lowest address for a front request, from the highest for a back one.
TEST(GPAllocatorPlacement, BlocksThatFitOnlyBySizeArePassedOverInAddressOrder) {
  GPAllocator allocator(64 * 1024, "Align", nullptr, 32, false);
  // Holes of 320 bytes between guards, 448 bytes apart, so their starts fall at every
  // distance from the next multiple of 1024.
  std::vector<std::uintptr_t> holes;
  std::vector<void*> guards;
  for (int i = 0; i < 12; ++i) {
    holes.push_back(reinterpret_cast<std::uintptr_t>(allocator.allocate(320, 16)));
    guards.push_back(allocator.allocate(64, 16));
  }
  // The rest of the heap, whole.
  guards.push_back(
      allocator.allocate(-static_cast<int>(allocator.getHeapSize() - allocator.getUsedSize()), 16));
  ASSERT_NE(guards.back(), nullptr);
  for (std::uintptr_t hole : holes) allocator.deallocate(reinterpret_cast<void*>(hole));

  // 224 bytes at 1024 fit a hole only when its start lies at most 96 bytes below a multiple.
  std::uintptr_t lowest = 0;
  std::uintptr_t highest = 0;
  for (std::uintptr_t start : holes) {
    if (alignUp(start, 1024) + 224 <= start + 320 && lowest == 0) lowest = alignUp(start, 1024);
    if (alignDown(start + 320 - 224, 1024) >= start) highest = alignDown(start + 320 - 224, 1024);
  }
  ASSERT_NE(lowest, 0u);
  void* front = allocator.allocate(200, 1024);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(front), lowest);
  allocator.deallocate(front);
  void* back = allocator.allocate(-200, 1024);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(back), highest);
  allocator.deallocate(back);
  for (void* guard : guards) allocator.deallocate(guard);
  EXPECT_EQ(allocator.getUsedSize(), 32u);
}
