// The general-purpose and block allocators against glibc malloc/free on the same request
// sequences. Each benchmark step frees a random slot when it is taken and fills it otherwise,
// so about half the slots are live and frees come in random order. After the runs, the
// time of each allocator is printed as a ratio to malloc's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// Keeps the throughput of every run so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end() && !run.error_occurred) {
        mRates[run.benchmark_name()] = rate->second.value;
      }
    }
  }

  void printRatios() const {
    std::printf("\nTime per request as a ratio to glibc malloc/free (below 1 is faster):\n");
    for (const auto& entry : mRates) {
      std::string name = entry.first;
      std::size_t cut = name.find('_', 3);
      if (cut == std::string::npos) continue;
      std::size_t end = name.find('/', cut);
      std::string peer = name.substr(cut + 1, end - cut - 1);
      if (peer == "malloc") continue;
      std::string mallocName = name.substr(0, cut + 1) + "malloc" + name.substr(end);
      auto other = mRates.find(mallocName);
      if (other == mRates.end() || entry.second <= 0) continue;
      std::printf("  %-44s %6.2f\n", name.c_str(), other->second / entry.second);
    }
  }

private:
  std::map<std::string, double> mRates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
