// A settings file the program refuses at start, seen in its window: the first frame shows a
// notice naming the copy kept beside it, under a name that no earlier copy has, and Ok closes
// it; when no free name is left the notice says the file cannot be kept. (One program per
// run: the program's allocators are made once per process.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/program/programdriver.h"
#include "tests/support/testfolder.h"
#include "ui/uidialog.h"

namespace {

using namespace testing_program;

const char kRefused[] = "\x01\x02<<not xml";

class RefusedSettings : public ProgramDriver {
 protected:
  void SetUp() override {
    TestFolder::writeFile(intermediate("test.xml").string(), kRefused);
    TestFolder::writeFile(intermediate("test.xml.broken").string(), "older");
    ProgramDriver::SetUp();
  }
};

TEST_F(RefusedSettings, TheFirstFrameShowsANoticeNamingTheKeptCopy) {
  UINoticeDialog* notice = findWindow<UINoticeDialog>();
  ASSERT_NE(notice, nullptr);
  EXPECT_STREQ(notice->getText(),
               "Settings file refused. It is kept as intermediate/test.xml.broken.1.");
  EXPECT_EQ(ui()->getActiveWindow(), notice);
  EXPECT_EQ(TestFolder::readFile(intermediate("test.xml.broken").string()), "older");
  EXPECT_EQ(TestFolder::readFile(intermediate("test.xml.broken.1").string()), kRefused);
  EXPECT_FALSE(std::filesystem::exists(intermediate("test.xml")));

  // Drawn over the desktop until its Ok closes it.
  const sPoint inside = centre(notice);
  const std::string shown = pixel(inside);
  click(notice->getOkButton());
  frame();
  EXPECT_EQ(findWindow<UINoticeDialog>(), nullptr);
  EXPECT_NE(pixel(inside), shown);
}

UINoticeDialog* findNotice() {
  for (UIWindow* window : UISystem::getInstance()->getWindowList())
    if (UINoticeDialog* notice = dynamic_cast<UINoticeDialog*>(window)) return notice;
  return nullptr;
}

// Run in a child process: every name is taken, so the file stays where it is.
void startWithEveryNameTaken() {
  int result = 1;
  {
    EmptyResources resources;
    TestFolder::writeFile(resources.intermediate("test.xml").string(), kRefused);
    TestFolder::writeFile(resources.intermediate("test.xml.broken").string(), "taken");
    for (int n = 1; n < 1000; ++n) {
      const std::string name = "test.xml.broken." + std::to_string(n);
      TestFolder::writeFile(resources.intermediate(name.c_str()).string(), "taken");
    }
    Quorvel program(&kMainInitializer);
    program.setup();
    program.update(1.0f);
    if (UINoticeDialog* notice = findNotice()) {
      std::fprintf(stderr, "Notice: %s\n", notice->getText());
      result = 0;
    }
    // No copy kept before was replaced.
    for (int n = 1; n < 1000; ++n) {
      const std::string name = "test.xml.broken." + std::to_string(n);
      if (TestFolder::readFile(resources.intermediate(name.c_str()).string()) != "taken")
        result = 1;
    }
  }
  std::exit(result);
}

TEST(RefusedSettingsNotKept, TheNoticeSaysTheFileCannotBeKept) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_EXIT(startWithEveryNameTaken(), testing::ExitedWithCode(0),
              "Settings file refused\\.\n[^\n]*/intermediate/test\\.xml\n"
              "cannot be kept as\n[^\n]*/intermediate/test\\.xml\\.broken\\.999\nFile exists\n"
              "(.|\n)*Notice: Settings file refused\\. It cannot be kept as "
              "intermediate/test\\.xml\\.broken\\.999: File exists\\.\n");
}

}  // namespace
