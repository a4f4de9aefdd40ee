// A virtual X display for the tests that need a real one: Xvfb started on a free display
// number and ended by its process id. Tests skip when Xvfb is not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

class VirtualDisplay {
 public:
  // The server's path on PATH, empty when it is not installed.
  static std::string findServer() {
    const char* search = std::getenv("PATH");
    std::string folders = search != nullptr ? search : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
      std::size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      const std::string path = folders.substr(start, end - start) + "/Xvfb";
      if (end > start && access(path.c_str(), X_OK) == 0) return path;
      start = end + 1;
    }
    return "";
  }

  VirtualDisplay() {
    const std::string server = findServer();
    if (server.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      close(fds[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
      }
      const std::string fd = std::to_string(fds[1]);
      execl(server.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) mName = ":" + number;
  }
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& getName() const { return mName; }

  // Ends the server as Ctrl-C on it would.
  void stop() {
    if (mPid <= 0) return;
    kill(mPid, SIGINT);
    int status;
    waitpid(mPid, &status, 0);
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
  std::string mName;
};

// Polls until the condition holds or the time is up; whether it held.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}
