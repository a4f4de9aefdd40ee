// A typed property write (setByType) through a ReferenceProperty and through an IndirectProperty,
// against storing into the member directly. Prints the time per write and its ratio to the
// direct store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "object/property.h"

namespace {

class Owner {
 public:
  unsigned int getValue() const { return mValue; }
  void setValue(unsigned int value) { mValue = value; }
  unsigned int mValue = 0;
};

void BM_Write_Direct(benchmark::State& state) {
  Owner owner;
  Owner* target = &owner;
  benchmark::DoNotOptimize(target);
  unsigned int value = 0;
  for (auto _ : state) {
    target->mValue = ++value;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The property is reached as generic code reaches it: through a PropertyBase pointer the
// compiler cannot see through.
void writeThrough(benchmark::State& state, PropertyBase* property) {
  benchmark::DoNotOptimize(property);
  unsigned int value = 0;
  for (auto _ : state) {
    property->setByType<unsigned int>(++value, ~0u);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Write_ReferenceProperty(benchmark::State& state) {
  Owner owner;
  PropertyBase* property = new ReferenceProperty<unsigned int>("Value", &owner.mValue, 0);
  property->addRef();
  writeThrough(state, property);
  property->release();
}

void BM_Write_IndirectProperty(benchmark::State& state) {
  Owner owner;
  PropertyBase* property =
      new IndirectProperty<unsigned int>("Value", &owner, &Owner::getValue, &Owner::setValue, 0);
  property->addRef();
  writeThrough(state, property);
  property->release();
}

BENCHMARK(BM_Write_Direct);
BENCHMARK(BM_Write_ReferenceProperty);
BENCHMARK(BM_Write_IndirectProperty);

// Keeps the rate of every run so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end() && !run.error_occurred && rate->second.value > 0) {
        mNanoseconds[run.benchmark_name()] = 1e9 / rate->second.value;
      }
    }
  }

  void printRatios() const {
    auto direct = mNanoseconds.find("BM_Write_Direct");
    if (direct == mNanoseconds.end()) return;
    std::printf("\nns per write, and as a ratio to the direct member store:\n");
    for (const char* name :
         {"BM_Write_Direct", "BM_Write_ReferenceProperty", "BM_Write_IndirectProperty"}) {
      auto entry = mNanoseconds.find(name);
      if (entry == mNanoseconds.end()) continue;
      std::printf("  %-28s %8.3f ns  %6.2f\n", name, entry->second, entry->second / direct->second);
    }
  }

 private:
  std::map<std::string, double> mNanoseconds;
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
