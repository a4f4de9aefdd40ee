// A typed property write (setByType) through a ReferenceProperty and through an IndirectProperty,
// against storing into the member directly. Prints the time per write and its ratio to the
// direct store. A plain call of the owner's setter, which an IndirectProperty's write cannot do
// without, is measured beside them as the least such a write can cost.
#include <cstdio>
#include <string>

#include "bench/benchsupport.h"
#include "object/property.h"

namespace {

class Owner {
 public:
  unsigned int getValue() const { return mValue; }
  // Out of line, as an owner's setter reached through a property is.
  [[gnu::noinline]] void setValue(unsigned int value) { mValue = value; }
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

void BM_Write_SetterCall(benchmark::State& state) {
  Owner owner;
  Owner* target = &owner;
  benchmark::DoNotOptimize(target);
  unsigned int value = 0;
  for (auto _ : state) {
    target->setValue(++value);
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
BENCHMARK(BM_Write_SetterCall);
BENCHMARK(BM_Write_ReferenceProperty);
BENCHMARK(BM_Write_IndirectProperty);

// From the rate, so on the CPU time the table's items_per_second is measured on.
void printRatios(const bench::Runs& runs) {
  const bench::sRun* direct = runs.find("BM_Write_Direct");
  if (direct == nullptr || direct->counter("items_per_second") <= 0) return;
  const double directNanoseconds = 1e9 / direct->counter("items_per_second");
  std::printf("\nns per write, and as a ratio to the direct member store:\n");
  for (const char* name : {"BM_Write_Direct", "BM_Write_SetterCall", "BM_Write_ReferenceProperty",
                           "BM_Write_IndirectProperty"}) {
    const bench::sRun* run = runs.find(name);
    if (run == nullptr || run->counter("items_per_second") <= 0) continue;
    const double nanoseconds = 1e9 / run->counter("items_per_second");
    const double ratio = nanoseconds / directNanoseconds;
    std::printf("  %-28s %8.3f ns  %6.2f", name, nanoseconds, ratio);
    // A typed write through a property may cost at most three direct stores.
    if (run != direct && std::string(name) != "BM_Write_SetterCall")
      std::printf("  goal <= 3: %s", bench::goalText(ratio <= 3));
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
