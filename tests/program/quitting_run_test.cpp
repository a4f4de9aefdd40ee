// The built program under a virtual X display, driven from outside with xdotool as a user
// would: a new sequence from the resource manager, modified through its editor's menu, then
// SIGTERM. The signal waits on no question: the program traces the unsaved sequence's path and
// ends normally. The program runs from a copy beside a copy of the repository's resources.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/platform/xvfbtesting.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;

namespace {

// Window pixels of the program's default layout, as the in-process runs find them: the
// desktop's context menu opened at (900, 700) lies from (900, 580) upwards of the pointer, the
// resource manager and the editors open at (16, 16) with their menu bar across the top, and the
// class picker is centred.
const char* kScript = R"(
W=$(xdotool search --sync --name '^Quorvel$' | head -1)
press() { xdotool mousemove --window "$W" "$1" "$2"; sleep 0.2; xdotool mousedown "$3"; sleep 0.15
          xdotool mouseup "$3"; sleep 0.4; }
key() { xdotool keydown "$1"; sleep 0.08; xdotool keyup "$1"; sleep 0.08; }
typed() {
  for ((i = 0; i < ${#1}; ++i)); do
    c=${1:i:1}
    if [[ $c == [A-Z] ]]; then
      xdotool keydown shift; sleep 0.05; key "${c,,}"; xdotool keyup shift; sleep 0.05
    else
      key "$c"
    fi
  done
}
press 900 700 3                 # the desktop's context menu
press 916 605 1                 # "ResourceManager"
press 20 8 1                    # its "File"
press 16 27 1                   # "New"
press 480 466 1                 # the picker's name field
typed SequencerResourceIntermediate
press 632 466 1                 # Ok: the sequence editor opens on the new sequence
press 66 8 1                    # the editor's "Marker"
press 56 27 1                   # "Add Marker"
)";

TEST(QuittingRun, TerminateWithAModifiedSequenceTracesItsPathAndExitsZero) {
  if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
  if (findOnPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  TestFolder temporary;
  const fs::path folder = temporary.root();
  const fs::path program = fs::path(QUORVEL_BINARY_DIR) / "quorvel";
  ASSERT_TRUE(fs::exists(program)) << "no program at " << program;
  fs::copy_file(program, folder / "quorvel");
  fs::permissions(folder / "quorvel", fs::perms::owner_all, fs::perm_options::add);
  fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "resources", folder / "resources",
           fs::copy_options::recursive);
  fs::create_directories(folder / "bin");
  const fs::path suppressions = folder / "lsan.supp";
  TestFolder::writeFile(suppressions, "leak:libdbus-1.so\n");
  TestFolder::writeFile(folder / "drive.sh", kScript);

  VirtualDisplay display;
  ASSERT_FALSE(display.getName().empty()) << "Xvfb did not start";
  const int pid = startProgram(folder.string(), "./quorvel", display.getName(),
                               (folder / "bin").string(), suppressions.string());
  const auto trace = [&] { return TestFolder::readFile(folder / "run.log"); };
  ASSERT_TRUE(
      waitFor([&] { return trace().find("Application : execute.\n") != std::string::npos; }, 30000))
      << trace();
  const std::string drive =
      "DISPLAY=" + display.getName() + " bash '" + (folder / "drive.sh").string() + "'";
  EXPECT_EQ(std::system(drive.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  terminateProgram(pid);
  const int status = waitForProgramEnd(pid);
  const std::string log = trace();
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Unsaved resource.(intermediate/newfile.seq.xml)\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("leak"), std::string::npos) << log;
  // Nothing was saved without being asked.
  EXPECT_FALSE(fs::exists(folder / "resources" / "intermediate" / "newfile.seq.xml"));
  // The program's last line; a sanitizer build's leak checker may add its note of the
  // suppressed D-Bus connection after it.
  const std::string kLast = "Application : end.\n";
  const std::size_t last = log.rfind(kLast);
  ASSERT_NE(last, std::string::npos) << log;
  const std::string after = log.substr(last + kLast.size());
  EXPECT_TRUE(after.empty() || after.find("Suppressions used:") != std::string::npos) << after;
}

}  // namespace
