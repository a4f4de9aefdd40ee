/*
 * Checks the path of the resources folder, which lies beside the executable unless an override is
 * set. The path is written to the caller's buffer, and the result says whether it fitted. The
 * override stays until it is set to null, which the fixture does after each test.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ResourcesFolder : testing::Test {
  void TearDown() override { platform::setResourcesFolderForTesting(nullptr); }
};

TEST_F(ResourcesFolder, IsTheResourcesFolderBesideTheExecutable) {
  char text[1024];
  ASSERT_TRUE(platform::getResourcesFolder(text, sizeof(text)));
  std::string folder = text;
  EXPECT_EQ(folder, std::string(QUORVEL_BINARY_DIR) + "/tests/resources");
}

TEST_F(ResourcesFolder, OverrideIsMadeAbsoluteWithoutTrailingSlash) {
  struct Case {
    const char* given;
    bool absolute;
    const char* ending;
  };
  const Case kCases[] = {
      {"/data/game", true, "/data/game"},
      {"/data/game/", true, "/data/game"},
      {"content", false, "/content"},
  };
  for (const Case& c : kCases) {
    platform::setResourcesFolderForTesting(c.given);
    char text[1024];
    ASSERT_TRUE(platform::getResourcesFolder(text, sizeof(text))) << c.given;
    std::string folder = text;
    EXPECT_EQ(folder[0], '/') << c.given;
    if (c.absolute) {
      EXPECT_EQ(folder, c.ending);
    } else {
      // What precedes a relative folder depends on where the test runs, so only the ending is
      // compared. The size check also keeps the subtraction below from wrapping around.
      ASSERT_GT(folder.size(), std::string(c.ending).size());
      EXPECT_EQ(folder.substr(folder.size() - std::string(c.ending).size()), c.ending);
    }
  }
}

TEST_F(ResourcesFolder, PathThatDoesNotFitIsRefused) {
  const std::string path = "/" + std::string(9, 'a');  // 10 characters
  platform::setResourcesFolderForTesting(path.c_str());
  char text[16] = "unchanged";
  // Ten characters and the terminator need 11 bytes, so 11 is just enough; with 10 the call fails
  // and leaves an empty string, not a cut path.
  EXPECT_TRUE(platform::getResourcesFolder(text, 11));
  EXPECT_EQ(std::string(text), path);
  EXPECT_FALSE(platform::getResourcesFolder(text, 10));
  EXPECT_EQ(text[0], '\0');
}

}  // namespace
