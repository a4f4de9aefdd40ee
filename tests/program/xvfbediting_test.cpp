// The built program on a virtual X display, driven from outside as a user drives it: xdotool
// presses the buttons and keys over its window, the window's pixels are read back, the window
// is closed as a window manager closes it, and what the program saved is read back through the
// object model afterwards. Each run uses a copy of the program beside a copy of the
// repository's resources in a temporary folder. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/quorvel.h"
#include "engine/resourcesystem.h"
#include "platform/resources.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "tests/support/testfolder.h"
// Last: Xlib's macros must not meet the project's headers.
#include "tests/platform/xdotesting.h"
#include "tests/platform/xvfbtesting.h"

namespace fs = std::filesystem;

namespace {

// The theme of the committed settings and the frame's clearing colour.
const sWindowPixel kDesktop = {76, 76, 76};
const sWindowPixel kMenu = {224, 224, 224};
const sWindowPixel kWindow = {0, 0, 255};
const sWindowPixel kActiveTitle = {0, 0, 128};
const sWindowPixel kWhite = {255, 255, 255};

// Rows of the desktop's context menu, 14 pixels high below a 3-pixel margin.
enum eDesktopEntry {
  eEntrySystemManager = 0,
  eEntryResourceManager = 1,
  eEntryUnitManager = 2,
  eEntryTool = 5,
};
int menuRow(int top, int entry) { return top + 10 + 14 * entry; }

class ProgramUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (XWindowDriver::findXdotool().empty()) GTEST_SKIP() << "xdotool is not installed";
    mFolder = mTemporary.root();
    const fs::path program = fs::path(QUORVEL_BINARY_DIR) / "quorvel";
    ASSERT_TRUE(fs::exists(program)) << "no program at " << program;
    fs::copy_file(program, mFolder / "quorvel");
    fs::permissions(mFolder / "quorvel", fs::perms::owner_all, fs::perm_options::add);
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "resources", mFolder / "resources",
             fs::copy_options::recursive);
    mpDisplay.reset(new VirtualDisplay);
    ASSERT_FALSE(mpDisplay->getName().empty()) << "Xvfb did not start";
    // Under X, SDL's D-Bus connection stays open until the process ends; a sanitizer build's
    // leak checker must not count it.
    TestFolder::writeFile((mFolder / "lsan.supp").string(), "leak:libdbus-1.so\n");
    mProgram = startProgram(mFolder.string(), "./quorvel", mpDisplay->getName(),
                            (mFolder / "bin").string(), (mFolder / "lsan.supp").string());
    ASSERT_GT(mProgram, 0);
    mpDriver.reset(new XWindowDriver(mpDisplay->getName()));
    ASSERT_TRUE(mpDriver->isConnected());
    ASSERT_TRUE(
        waitFor([&] { return runLog().find("Application : execute.\n") != std::string::npos; },
                30000))
        << runLog();
    ASSERT_TRUE(mpDriver->findWindow("Quorvel", 10000)) << runLog();
    // The first frames are drawn.
    ASSERT_FALSE(
        mpDriver
            ->waitForImage([](const WindowImage& image) { return image.at(500, 500) == kDesktop; },
                           10000)
            .empty());
  }

  void TearDown() override {
    if (mProgram > 0) {
      terminateProgram(mProgram);
      waitForProgramEnd(mProgram);
    }
    mpDriver.reset();
    mpDisplay.reset();
  }

  // The window closed as a window manager closes it; the exit status (-1 when it did not end).
  int closeWindowAndWait() {
    mpDriver->requestClose();
    const int status = waitForProgramEnd(mProgram);
    mProgram = -1;
    return status;
  }

  std::string runLog() const { return TestFolder::readFile((mFolder / "run.log").string()); }

  // The desktop's context menu at (x, y), its entry chosen.
  void chooseFromDesktopMenu(int x, int y, int entry) {
    mpDriver->click(x, y, 3);
    const WindowImage menu = mpDriver->waitForImage(
        [&](const WindowImage& image) { return image.at(x + 5, y + 5) == kMenu; }, 5000);
    ASSERT_EQ(menu.at(x + 5, y + 5), kMenu) << "no context menu\n" << runLog();
    mpDriver->click(x + 30, menuRow(y, entry));
  }

  TestFolder mTemporary;
  fs::path mFolder;
  std::unique_ptr<VirtualDisplay> mpDisplay;
  std::unique_ptr<XWindowDriver> mpDriver;
  int mProgram = -1;
};

// The right button on the desktop opens its context menu, whose entries open the manager
// windows; Alt+Ctrl+R opens the resource manager over them. Closing the window ends the program
// normally.
TEST_F(ProgramUnderXvfb, TheDesktopMenuAndShortcutsOpenTheManagerWindows) {
  chooseFromDesktopMenu(600, 400, eEntrySystemManager);
  // A new window opens at the top left, below the main menu bar, its title bar active.
  WindowImage image = mpDriver->waitForImage(
      [](const WindowImage& image) { return image.at(100, 20) == kActiveTitle; }, 5000);
  EXPECT_EQ(image.at(100, 20), kActiveTitle) << runLog();
  EXPECT_GT(image.count(16, 34, 272, 272, kWindow), 1000);
  EXPECT_EQ(image.at(600, 400), kDesktop) << "the menu stayed open";

  // The resource manager opens in the same place, its empty list over the system information's
  // blue client region.
  EXPECT_EQ(image.at(150, 200), kWindow);
  mpDriver->press("ctrl+alt+r");
  image =
      mpDriver->waitForImage([](const WindowImage& image) { return image.at(150, 200) == kWhite; },
                             5000);
  EXPECT_EQ(image.at(150, 200), kWhite) << runLog();
  EXPECT_EQ(closeWindowAndWait(), 0) << runLog();
  const std::string trace = runLog();
  EXPECT_NE(trace.find("Application : end.\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
}

}  // namespace
