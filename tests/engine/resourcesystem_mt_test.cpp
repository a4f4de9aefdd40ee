// Resources shared between threads: the lookup of one thread and the last release of another.
#include "engine/resourcesystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/resourcetesting.h"

namespace {

class ResourceSystemThreadTest : public ResourceFixture {};

// Every round drops the last reference on some thread while others look the path up: a
// resource found in the map is never one being freed, and every one freed leaves the map.
TEST_F(ResourceSystemThreadTest, LookupAndLastReleaseNeverOverlap) {
  writeNative("shared", 5);
  const int alive = NoteResource::sAlive;
  const unsigned int kThreads = 4;
  const int kRounds = 300;
  std::atomic<int> wrong(0);
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, &wrong] {
      for (int i = 0; i < kRounds; ++i) {
        NoteResource* resource = note("shared");
        if (resource == nullptr || resource->mValue != 5 || resource->getRef() < 1) ++wrong;
        if (resource != nullptr) resource->release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
  EXPECT_EQ(NoteResource::sAlive, alive);
}

// Many threads ask for one missing native file at once: it is made once and shared.
TEST_F(ResourceSystemThreadTest, ConcurrentConversionsGiveOneResource) {
  writeText("made", 8);
  const unsigned int kThreads = 4;
  std::vector<NoteResource*> results(kThreads, nullptr);
  std::vector<std::thread> threads;
  testing::internal::CaptureStderr();
  for (unsigned int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, &results, t] { results[t] = note("made"); });
  }
  for (std::thread& thread : threads) thread.join();
  testing::internal::GetCapturedStderr();
  ASSERT_NE(results[0], nullptr);
  for (NoteResource* resource : results) EXPECT_EQ(resource, results[0]);
  EXPECT_EQ(results[0]->getRef(), static_cast<int>(kThreads));
  EXPECT_EQ(results[0]->mValue, 8);
  for (NoteResource* resource : results) resource->release();
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
}

}  // namespace
