// Units build and write properties on the job threads at once: every property object belongs to
// one thread, while the "Property" allocator and the type registry are shared.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "foundation/allocator.h"
#include "object/control.h"
#include "object/objectbase.h"
#include "object/propertylist.h"

namespace {

// Mixes plain values, a reference-counted string and an array, so that every thread works with
// several property types at once.
class Mover : public ObjectBase {
  QUORVEL_TYPEINFO(Mover, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Speed", &mSpeed, 0));
    list.add(new ReferenceProperty<sVector>("Position", &mPosition, 0));
    list.add(new ReferenceProperty<AutoString>("Name", &mName, 0));
    list.add(new ReferenceProperty<unsigned int>("Keys", mKeys, 4));
  }
  int mSpeed = 0;
  sVector mPosition = sVector::Zero;
  AutoString mName;
  unsigned int mKeys[4] = {0, 0, 0, 0};
};

}  // namespace

TEST(PropertyThreads, PropertiesAreBuiltAndWrittenOnManyThreadsAtOnce) {
  // Both allocators are installed before the movers and the threads exist.
  AutoString::setAllocator(new GPAllocator(4u << 20, "String", nullptr, 32, true));
  BlockAllocator* allocator =
      new BlockAllocator(PropertyBase::AllocatorBlockSize, PropertyBase::AllocatorBlockCount,
                         "Property", nullptr, true);
  PropertyBase::setAllocator(allocator);

  const Mover shared;
  const unsigned int kThreads = 8;
  const int kRounds = 2000;
  // Sized before the threads start and not resized while they run, so the references into it stay
  // valid. Each thread writes only its own elements of both vectors.
  std::vector<Mover> movers(kThreads);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      Mover& mover = movers[t];
      char buffer[PropertyBase::StringBufferSize];
      for (int round = 0; round < kRounds; ++round) {
        // Built and destroyed in every round: four properties, 2000 rounds and 8 threads make
        // 64,000 added to lists and released again.
        PropertyList list;
        mover.makePropertyList(list);
        PropertyBase* speed = list.find("Speed", ePropertyS32);
        speed->setByType<int>(round, ~0u);
        PropertyBase* keys = list.find("Keys", ePropertyU32);
        // Cycles through the four elements. The last round is 1999, and 1999 % 4 is 3, so mKeys[3]
        // must end as 1999.
        keys->setIndex(static_cast<unsigned int>(round) % 4);
        *keys = static_cast<unsigned int>(round);
        std::snprintf(buffer, sizeof(buffer), "mover%u", t);
        list.find("Name", ePropertyString)->setString(buffer);
        PropertyControl control(list.find("Position", ePropertyVector));
        if (control.getMaximum().mS64 != 9223372036854775807ll) ++failures[t];
        if (!shared.cast<Mover>() || TypeInfo::find("Mover") != Mover::getStaticTypeInfo()) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (unsigned int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0);
    EXPECT_EQ(movers[t].mSpeed, kRounds - 1);
    EXPECT_EQ(movers[t].mKeys[(kRounds - 1) % 4], static_cast<unsigned int>(kRounds - 1));
    char expected[32];
    std::snprintf(expected, sizeof(expected), "mover%u", t);
    EXPECT_EQ(movers[t].mName, expected);
  }
  // Every list is gone after the joins, so a block still in use would be a property that was never
  // released.
  EXPECT_EQ(allocator->getUsedSize(), 0u);
  // The movers hold strings, which must go before the string allocator does.
  movers.clear();
  AutoString::deleteAllocator();
}
