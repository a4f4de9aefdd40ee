/*
 * Checks the life of the memory manager: it starts with the global allocator as its first entry,
 * gets named allocators added behind it, and on destruction gives their heaps back or stops the
 * program if one of them leaked. There is one manager at a time, so each test creates and destroys
 * its own, while the global allocator outlives them all. Fatal cases run inside EXPECT_DEATH, in a
 * child process.
 */
#include "engine/memorymanager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoryManagerTest, GlobalIsListedFirst) {
  testing::internal::CaptureStderr();
  MemoryManager* manager = MemoryManager::create();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MemoryManager : start.\n");
  EXPECT_EQ(MemoryManager::getInstance(), manager);
  // A second create returns the same manager and does not count as another user: the single
  // destroy below is enough to clear the instance.
  EXPECT_EQ(MemoryManager::create(), manager);
  ASSERT_EQ(manager->getAllocatorNum(), 1u);
  EXPECT_EQ(manager->getAllocator(0), AllocatorBase::getGlobalAllocator());
  EXPECT_STREQ(manager->getAllocator(0)->getName(), "Global");

  testing::internal::CaptureStderr();
  MemoryManager::destroy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MemoryManager : end.\n");
  EXPECT_EQ(MemoryManager::getInstance(), nullptr);
}

TEST(MemoryManagerTest, NamedAllocatorsComeFromGlobalAndGoAtTheEnd) {
  AllocatorBase* global = AllocatorBase::getGlobalAllocator();
  // The global allocator is shared with the rest of the program and may already be in use, so its
  // usage is compared with this value and not with zero.
  unsigned int globalBefore = global->getUsedSize();
  MemoryManager* manager = MemoryManager::create();

  struct Named {
    const char* name;
    bool block;
    unsigned int size;
    unsigned int count;
  };
  const Named kAllocators[] = {
      {"String", false, 2097152, 0},    {"Temp", false, 16777216, 0},
      {"Property", true, 48, 65536},    {"System", false, 16777216, 0},
      {"Resource", false, 33554432, 0}, {"Unit", false, 16777216, 0},
  };
  for (const Named& n : kAllocators) {
    AllocatorBase* a = n.block ? manager->createBlockAllocator(n.size, n.count, n.name)
                               : manager->createAllocator(n.size, n.name);
    // This compares pointers, not text: the allocator keeps the name pointer it was given, so the
    // name has to outlive it.
    EXPECT_EQ(a->getName(), n.name);
    EXPECT_TRUE(a->isThreadSafe()) << n.name;
    EXPECT_EQ(a->getHeapSize(), n.block ? n.size * n.count : n.size) << n.name;
  }
  // Six named allocators plus "Global" at index 0, so entry i of the table is found at i + 1.
  ASSERT_EQ(manager->getAllocatorNum(), 7u);
  for (unsigned int i = 0; i < 6; ++i)
    EXPECT_STREQ(manager->getAllocator(i + 1)->getName(), kAllocators[i].name);
  // The heaps are carved out of "Global".
  EXPECT_GE(global->getUsedSize(), globalBefore + 2097152u + 3 * 16777216u + 33554432u);

  // Small requests of the general-purpose kind come from the back, large ones from the front.
  AllocatorBase* string = manager->getAllocator(1);
  // 32 bytes still count as small and 33 as large, so the first block ends up at the higher
  // address. Both are given back below because a leak would be fatal in destroy.
  char* small = static_cast<char*>(string->allocate(32, 16));
  char* large = static_cast<char*>(string->allocate(33, 16));
  EXPECT_GT(small, large);
  string->deallocate(small);
  string->deallocate(large);

  MemoryManager::destroy();
  EXPECT_EQ(global->getUsedSize(), globalBefore);
  void* stillThere = global->allocate(100, 16);
  EXPECT_NE(stillThere, nullptr);
  global->deallocate(stillThere);
}

// In the death tests' children.
void leakFromFirstOfTwo() {
  // Both allocations are left unfreed on purpose. Their sizes differ, so the 100 in the message
  // shows which allocator was reported.
  MemoryManager* manager = MemoryManager::create();
  manager->createAllocator(65536, "First")->allocate(100, 16);
  manager->createAllocator(65536, "Second")->allocate(200, 16);
  MemoryManager::destroy();
}

// The clean allocator comes first, so destroy has to get past it before it finds the unfreed
// block.
void leakBlock() {
  MemoryManager* manager = MemoryManager::create();
  manager->createAllocator(65536, "Clean");
  manager->createBlockAllocator(48, 4, "Blocks")->allocate(48, 16);
  MemoryManager::destroy();
}

TEST(MemoryManagerTest, LeaksStopTheProgramInCreationOrder) {
  // The first allocator is deleted first: its leak is the one reported.
  EXPECT_DEATH(leakFromFirstOfTwo(),
               "First : leak detected\\(call no = 1,size = 100\\)\\.\n.*Memory leak detected\\.");
  EXPECT_DEATH(leakBlock(), "Blocks : leak detected\\.\n.*Memory leak detected\\.");
}

TEST(MemoryManagerTest, SecondManagerIsFatal) {
  MemoryManager::create();
  // The constructor stops only the child process, so the manager here is still alive and has to be
  // destroyed afterwards.
  EXPECT_DEATH(new MemoryManager(), "MemoryManager already instanced\\.");
  MemoryManager::destroy();
}

}  // namespace
