// The general-purpose and block allocators against glibc malloc/free on the same request
// sequences. Each benchmark step frees a random slot when it is taken and fills it otherwise,
// so about half the slots are live and frees come in random order. After the runs, the
// time of each allocator is printed as a ratio to malloc's.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "foundation/allocator.h"

namespace {

const unsigned int kSlots = 256;
const unsigned int kSteps = 8192;  // the sequence repeats after this many steps

struct sStep {
  unsigned int slot;
  int size;
};

// The same sequence for every allocator; each thread has its own.
std::vector<sStep> makeSteps(unsigned int seed, int minimum, int maximum) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<unsigned int> slot(0, kSlots - 1);
  std::uniform_int_distribution<int> size(minimum, maximum);
  std::vector<sStep> steps(kSteps);
  for (sStep& step : steps) step = {slot(random), size(random)};
  return steps;
}

struct MallocPeer {
  void* allocate(int size) { return std::malloc(static_cast<std::size_t>(size)); }
  void deallocate(void* pointer) { std::free(pointer); }
};

struct AllocatorPeer {
  AllocatorBase* mpAllocator;
  void* allocate(int size) { return mpAllocator->allocate(size, 16); }
  void deallocate(void* pointer) { mpAllocator->deallocate(pointer); }
};

template <typename Peer>
void runSteps(benchmark::State& state, Peer peer, int minimum, int maximum) {
  std::vector<sStep> steps = makeSteps(1000 + state.thread_index(), minimum, maximum);
  std::vector<void*> slots(kSlots, nullptr);
  unsigned int at = 0;
  for (auto _ : state) {
    const sStep& step = steps[at];
    at = (at + 1) % kSteps;
    void*& slot = slots[step.slot];
    if (slot) {
      peer.deallocate(slot);
      slot = nullptr;
    } else {
      slot = peer.allocate(step.size);
      if (!slot) {
        state.SkipWithError("allocation failed");
        break;
      }
      // Touch the block as a caller would.
      *static_cast<char*>(slot) = 1;
    }
    benchmark::DoNotOptimize(slot);
  }
  for (void* slot : slots) {
    if (slot) peer.deallocate(slot);
  }
  state.SetItemsProcessed(state.iterations());
}

// Shared by all threads, like the named allocators of the running system.
AllocatorBase* mixedAllocator() {
  static GPAllocator sAllocator(64u * 1024 * 1024, "Bench", nullptr, 32, true);
  return &sAllocator;
}

AllocatorBase* blockAllocator() {
  static BlockAllocator sAllocator(48, 8 * kSlots, "Property", nullptr, true);
  return &sAllocator;
}

void BM_Mixed_GPAllocator(benchmark::State& state) {
  runSteps(state, AllocatorPeer{mixedAllocator()}, 16, 4096);
}
void BM_Mixed_malloc(benchmark::State& state) { runSteps(state, MallocPeer(), 16, 4096); }
void BM_Block48_BlockAllocator(benchmark::State& state) {
  runSteps(state, AllocatorPeer{blockAllocator()}, 48, 48);
}
void BM_Block48_malloc(benchmark::State& state) { runSteps(state, MallocPeer(), 48, 48); }

BENCHMARK(BM_Mixed_GPAllocator)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Mixed_malloc)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Block48_BlockAllocator)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Block48_malloc)->Threads(1)->Threads(8)->UseRealTime();

// The largest ratio to malloc each run may have, by what it requests and on how many threads.
double goalOf(const std::string& name) {
  const bool eight = name.find("threads:8") != std::string::npos;
  if (name.find("Mixed") != std::string::npos) return eight ? 5.0 : 1.2;
  if (name.find("Block48") != std::string::npos) return eight ? 3.0 : 0.5;
  return 0;
}

// Time per request is the inverse of the rate, so malloc's rate over ours is our time over its.
void printRatios(const bench::Runs& runs) {
  std::printf("\nTime per request as a ratio to glibc malloc/free (below 1 is faster):\n");
  for (const auto& entry : runs.all()) {
    bench::sRunName parts;
    if (!bench::splitRunName(entry.first, &parts) || parts.side == "malloc") continue;
    const bench::sRun* peer = runs.find("BM_" + parts.what + "_malloc" + parts.arguments);
    const double ownRate = entry.second.counter("items_per_second");
    const double peerRate = peer ? peer->counter("items_per_second") : 0;
    if (ownRate <= 0 || peerRate <= 0) continue;
    const double ratio = peerRate / ownRate;
    const double goal = goalOf(entry.first);
    std::printf("  %-44s %6.2f", entry.first.c_str(), ratio);
    if (goal > 0) std::printf("  goal <= %.1f: %s", goal, bench::goalText(ratio <= goal));
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runBenchmarks(printRatios);
  benchmark::Shutdown();
  return 0;
}
