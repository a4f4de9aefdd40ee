// The stop alert under a real (virtual) display. The box is stood in for by a "zenity" of the
// test's own first on the path, which SDL starts to show it: it notes its process id and stays
// up until it is ended, or goes at once as a box the user dismissed.
#include "platform/alert.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/eventloop.h"
#include "tests/platform/xvfbtesting.h"

namespace fs = std::filesystem;

namespace {

// Running and not yet a zombie.
bool isAlive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

class StopAlert : public testing::Test {
 protected:
  void SetUp() override {
    if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
    mDisplay.reset(new VirtualDisplay);
    ASSERT_FALSE(mDisplay->getName().empty()) << "Xvfb did not start";
    std::random_device random;
    mFolder = fs::temp_directory_path() / ("quorvel-alert-" + std::to_string(random()));
    fs::create_directories(mFolder);
    const fs::path box = mFolder / "zenity";
    std::ofstream(box)
        << "#!/bin/sh\ngrep '^SigIgn:' /proc/$$/status > \"$QUORVEL_BOX\".signals\n"
           "echo $$ > \"$QUORVEL_BOX\".new && mv \"$QUORVEL_BOX\".new \"$QUORVEL_BOX\"\n"
           "[ \"$QUORVEL_BOX_STAYS\" = 1 ] || exit 0\nexec sleep 600\n";
    fs::permissions(box, fs::perms::owner_all);
  }
  void TearDown() override {
    // What a failed case left running goes before the display.
    for (pid_t pid : mStarted) {
      if (isAlive(pid)) kill(pid, SIGKILL);
      int status;
      waitpid(pid, &status, WNOHANG);
    }
    mDisplay.reset();
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
  }

  // A program that shows the alert the way a fatal error does while its event loop catches
  // the end signals (and ignores SIGPIPE, as it does once its window is open); it exits with
  // status 3 once the alert returns.
  pid_t startProgram(bool boxStays) {
    const pid_t program = fork();
    if (program == 0) {
      signal(SIGPIPE, SIG_IGN);
      unsetenv("SDL_VIDEODRIVER");
      setenv("DISPLAY", mDisplay->getName().c_str(), 1);
      setenv("PATH", (mFolder.string() + ":" + std::getenv("PATH")).c_str(), 1);
      setenv("QUORVEL_BOX", boxFile().c_str(), 1);
      setenv("QUORVEL_BOX_STAYS", boxStays ? "1" : "0", 1);
      platform::catchEndSignals();
      platform::setStopAlertsEnabled(true);
      platform::showStopAlert("Assertion", "engine/system.cpp(12) : System already instanced.");
      _exit(3);
    }
    mStarted.push_back(program);
    return program;
  }

  std::string boxFile() const { return (mFolder / "box.pid").string(); }

  // The signals the box ignores, as the hexadecimal mask of /proc/PID/status.
  unsigned long long boxIgnoredSignals() const {
    std::ifstream in(boxFile() + ".signals");
    std::string name;
    std::string mask;
    in >> name >> mask;
    return mask.empty() ? ~0ull : std::stoull(mask, nullptr, 16);
  }

  // The box's process id once it is up, else 0.
  pid_t waitForBox() const {
    if (!waitFor([&] { return fs::exists(boxFile()); }, 10000)) return 0;
    pid_t pid = 0;
    std::ifstream(boxFile()) >> pid;
    if (pid > 0) mStarted.push_back(pid);
    return pid;
  }

  std::unique_ptr<VirtualDisplay> mDisplay;
  fs::path mFolder;
  mutable std::vector<pid_t> mStarted;  // the programs and boxes of the test
};

TEST_F(StopAlert, EndSignalsWhileShownEndTheProgramAndTheBoxAtOnce) {
  for (int signal : {SIGTERM, SIGINT}) {
    fs::remove(boxFile());
    const pid_t program = startProgram(true);
    const pid_t box = waitForBox();
    ASSERT_NE(box, 0) << "no box was shown";
    EXPECT_TRUE(isAlive(box));
    kill(program, signal);
    int status = 0;
    ASSERT_TRUE(waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 5000))
        << "the program did not end on signal " << signal;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(waitFor([&] { return !isAlive(box); }, 5000)) << "the box outlived the program";
  }
}

TEST_F(StopAlert, TheBoxNeverOutlivesAKilledProgram) {
  const pid_t program = startProgram(true);
  const pid_t box = waitForBox();
  ASSERT_NE(box, 0) << "no box was shown";
  kill(program, SIGKILL);
  int status = 0;
  waitpid(program, &status, 0);
  EXPECT_TRUE(waitFor([&] { return !isAlive(box); }, 5000)) << "the box outlived the program";
}

TEST_F(StopAlert, ADismissedBoxLetsTheProgramGoOn) {
  const pid_t program = startProgram(false);
  EXPECT_NE(waitForBox(), 0) << "no box was shown";
  int status = 0;
  ASSERT_TRUE(waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 10000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

// The program ignores SIGPIPE; the box it starts is another program and keeps the usual one.
TEST_F(StopAlert, TheBoxDoesNotInheritTheIgnoredBrokenPipeSignal) {
  const pid_t program = startProgram(false);
  ASSERT_NE(waitForBox(), 0) << "no box was shown";
  int status = 0;
  ASSERT_TRUE(waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 10000));
  const unsigned long long ignored = boxIgnoredSignals();
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << std::hex << ignored;
}

}  // namespace
