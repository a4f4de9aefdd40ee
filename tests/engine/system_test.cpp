/*
 * Checks what every engine system inherits from its base: the switches for the three phases, four
 * dependency lists, a lock, and allocation through one allocator shared by the class. That
 * allocator can be set only once per process, so the test that sets it runs in a child process and
 * the others see none.
 */
#include "engine/system.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/systemtesting.h"

namespace {

using testing_systems::RecordingSystem;

TEST(SystemTest, FreshSystemTakesPartEverywhereWithNoDependencies) {
  RecordingSystem system("s", nullptr);
  EXPECT_TRUE(system.isPreprocessEnable());
  EXPECT_TRUE(system.isUpdateEnable());
  EXPECT_TRUE(system.isPostprocessEnable());
  EXPECT_TRUE(system.getPreprocessDependency().empty());
  EXPECT_TRUE(system.getUpdateDependency().empty());
  EXPECT_TRUE(system.getPostprocessDependency().empty());
  EXPECT_TRUE(system.getDestroyDependency().empty());
  EXPECT_TRUE(System::getStaticTypeInfo()->isDerivedFrom("ObjectBase"));
  EXPECT_EQ(System::getStaticTypeInfo()->getAttribute(), 1u);
}

TEST(SystemTest, DependenciesKeepTheirOrderNullsAndDuplicates) {
  RecordingSystem system("s", nullptr), a("a", nullptr), b("b", nullptr);
  system.addUpdateDependency(&a);
  system.addUpdateDependency(nullptr);
  system.addUpdateDependency(&b);
  system.addUpdateDependency(&a);
  system.addPreprocessDependency(&b);
  system.addPostprocessDependency(&a);
  system.addDestroyDependency(&b);

  // Entries are kept just as they were added, with neither nulls nor repeats filtered out, so
  // whoever walks the list must cope with both.
  const List<System>& update = system.getUpdateDependency();
  ASSERT_EQ(update.size(), 4u);
  EXPECT_EQ(update[0], &a);
  EXPECT_EQ(update[1], nullptr);
  EXPECT_EQ(update[2], &b);
  EXPECT_EQ(update[3], &a);
  EXPECT_EQ(system.getPreprocessDependency()[0], &b);
  EXPECT_EQ(system.getPostprocessDependency()[0], &a);
  EXPECT_EQ(system.getDestroyDependency()[0], &b);

  system.setProcessEnable(false, true, false);
  EXPECT_FALSE(system.isPreprocessEnable());
  EXPECT_TRUE(system.isUpdateEnable());
  EXPECT_FALSE(system.isPostprocessEnable());

  // One call empties all four lists.
  system.clearDependency();
  EXPECT_TRUE(system.getPreprocessDependency().empty());
  EXPECT_TRUE(system.getUpdateDependency().empty());
  EXPECT_TRUE(system.getPostprocessDependency().empty());
  EXPECT_TRUE(system.getDestroyDependency().empty());
}

TEST(SystemTest, LockIsReentrantAndExcludesOtherThreads) {
  RecordingSystem system("s", nullptr);
  system.lock();
  system.lock();
  // A plain bool is enough: it is written under the lock, first read while this thread holds the
  // lock, and read again after the join.
  bool entered = false;
  std::thread other([&] {
    system.lock();
    entered = true;
    system.unlock();
  });
  system.unlock();
  // Still held once: the other thread waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The pause gives the other thread time to try the lock. If it starts late, a broken lock might
  // go unnoticed, but a working one cannot fail here.
  EXPECT_FALSE(entered);
  system.unlock();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(SystemTest, WithoutAnAllocatorTheGlobalHeapServes) {
  // Holds only while no test sets the class allocator in this process.
  ASSERT_EQ(System::getAllocator(), nullptr);
  RecordingSystem system("s", nullptr);
  void* memory = system.allocate(100);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 8, 0u);
  // Touches the last of the 100 bytes asked for.
  static_cast<char*>(memory)[99] = 1;
  system.deallocate(memory);
  system.deallocate(nullptr);
}

// Runs in the death test's child, where the class allocator may be set.
void useClassAllocatorThenSetItAgain() {
  GPAllocator allocator(65536, "System", nullptr, 32, true);
  System::setAllocator(&allocator);
  // The checks abort without a message, so a failed one does not print the text the death test
  // expects, and that test fails.
  if (System::getAllocator() != &allocator) std::abort();
  RecordingSystem a("a", nullptr);
  RecordingSystem b("b", nullptr);
  unsigned int before = allocator.getUsedSize();
  void* p = a.allocate(100);
  if (reinterpret_cast<std::uintptr_t>(p) % System::kAllocationAlignment != 0) std::abort();
  if (allocator.getUsedSize() <= before) std::abort();
  // Freed through another system than the one that allocated it, which works because the allocator
  // belongs to the class and not to the instance.
  b.deallocate(p);
  if (allocator.getUsedSize() != before) std::abort();
  // Setting it again is fatal even with the same allocator; this is the death the test waits for.
  System::setAllocator(&allocator);
}

TEST(SystemTest, TheClassAllocatorIsSetOnceAndServesEverySystem) {
  EXPECT_DEATH(useClassAllocatorThenSetItAgain(), "Allocator already set\\.");
}

}  // namespace
