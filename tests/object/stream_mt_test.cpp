// Saves of one target from several threads at once: every one completes, the target ends up
// whole as one of them wrote it, and no temporary file stays behind.
#include "object/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/filetesting.h"

namespace {

TEST(StreamThreads, ConcurrentSavesOfOneTargetAllCompleteAndLeaveNoTemporaryFile) {
  TestFolder folder;
  const std::string path = folder.path("shared.xml");
  const int kThreads = 8;
  const int kSaves = 25;
  auto contentOf = [](int thread, int save) {
    return std::string(1000 + thread * 10 + save, static_cast<char>('a' + thread));
  };
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int s = 0; s < kSaves; ++s) {
        const std::string content = contentOf(t, s);
        BinaryFileStream stream(path.c_str(), 1);
        stream.write(content.data(), static_cast<unsigned int>(content.size()));
        if (!stream.close()) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  const std::string result = TestFolder::readFile(path);
  bool whole = false;
  for (int t = 0; t < kThreads && !whole; ++t) {
    for (int s = 0; s < kSaves && !whole; ++s) whole = result == contentOf(t, s);
  }
  EXPECT_TRUE(whole) << result.size();
  EXPECT_EQ(folder.list(), std::vector<std::string>{"shared.xml"});
}

}  // namespace
