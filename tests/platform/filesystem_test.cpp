// The rename that never replaces a file, with the system's own rename and with the link and
// unlink that stand in for it where a file system has none.
#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testfolder.h"

namespace {

// The parameter drives the switch that marks the system's own rename as unsupported, so the same
// cases run once for each way of renaming.
class RenameWithoutReplacing : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { platform::setNoReplaceRenameUnsupportedForTesting(GetParam()); }
  void TearDown() override { platform::setNoReplaceRenameUnsupportedForTesting(false); }

  TestFolder mFolder;
};

TEST_P(RenameWithoutReplacing, MovesToAFreeNameAndRefusesATakenOrMissingOne) {
  struct Case {
    const char* name;
    bool target;  // a file under the new name before the rename
    bool source;
    bool renamed;
    int error;
  };
  const Case kCases[] = {
      {"a free name", false, true, true, 0},
      {"a taken name", true, true, false, EEXIST},
      {"no file to rename", false, false, false, ENOENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string from = mFolder.path("from");
    const std::string to = mFolder.path("to");
    // The cases share one folder. The first leaves "to" behind, which the third expects to be
    // absent, so both names are cleared first; removing a missing file is no error.
    std::filesystem::remove(from);
    std::filesystem::remove(to);
    if (c.source) TestFolder::writeFile(from, "refused");
    if (c.target) TestFolder::writeFile(to, "kept before");
    // Cleared so that a value left by an earlier call cannot pass for the one the rename sets.
    errno = 0;
    EXPECT_EQ(platform::renameWithoutReplacing(from.c_str(), to.c_str()), c.renamed);
    if (c.renamed) {
      // The whole listing is compared, so a "from" still there after a link without its unlink
      // fails too.
      EXPECT_EQ(mFolder.list(), std::vector<std::string>{"to"});
      EXPECT_EQ(TestFolder::readFile(to), "refused");
      continue;
    }
    EXPECT_EQ(errno, c.error);
    // Nothing changed.
    EXPECT_EQ(std::filesystem::exists(from), c.source);
    if (c.source) {
      EXPECT_EQ(TestFolder::readFile(from), "refused");
    }
    if (c.target) {
      EXPECT_EQ(TestFolder::readFile(to), "kept before");
    } else {
      EXPECT_FALSE(std::filesystem::exists(to));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OwnRenameAndLink, RenameWithoutReplacing, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("LinkAndUnlink")
                                             : std::string("OwnRename");
                         });

}  // namespace
