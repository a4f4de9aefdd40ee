// A virtual X display for the tests that need a real one: Xvfb started on a free display
// number and ended by its process id. Tests skip when Xvfb (or another program they run, as
// findOnPath finds it) is not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// The program's path on PATH, empty when it is not installed.
inline std::string findOnPath(const char* name) {
  const char* search = std::getenv("PATH");
  const std::string folders = search != nullptr ? search : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string path = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(path.c_str(), X_OK) == 0) return path;
    start = end + 1;
  }
  return "";
}

class VirtualDisplay {
 public:
  // The server's path on PATH, empty when it is not installed.
  static std::string findServer() { return findOnPath("Xvfb"); }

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
      // Only the server's built-in fonts: which fonts a machine has installed must not decide
      // how SDL shows a message box (its own X11 box needs a scalable font, else it starts
      // zenity), so every machine shows the alert the same way.
      execl(server.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
            "-nolisten", "tcp", "-fp", "built-ins", static_cast<char*>(nullptr));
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

// Starts the program in its folder with its standard error in dir/run.log, on the display (SDL's
// offscreen driver when it is empty), with binFolder first on the path; returns once the
// program has been executed, with its process id (-1 when it could not be started).
inline int startProgram(const std::string& dir, const char* program, const std::string& display,
                        const std::string& binFolder, const std::string& lsanSuppressions) {
  // Closed by the exec: the parent returns once the program has started.
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(started[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int log = open("run.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int devNull = open("/dev/null", O_WRONLY);
    if (log < 0 || devNull < 0) _exit(126);
    dup2(log, STDERR_FILENO);
    dup2(devNull, STDOUT_FILENO);
    if (display.empty()) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
      setenv("DISPLAY", display.c_str(), 1);
      setenv("LSAN_OPTIONS", ("suppressions=" + lsanSuppressions).c_str(), 1);
    }
    setenv("PATH", (binFolder + ":" + std::getenv("PATH")).c_str(), 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(started[1]);
  char ignored;
  while (read(started[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  close(started[0]);
  return child;
}

// The exit status as the shell gives it (128 + the signal of a killed program), -1 when
// the program did not end within 20 s (it is then killed).
inline int waitForProgramEnd(int program) {
  int status = 0;
  if (!waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 20000)) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
    return -1;
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

inline void terminateProgram(int program) { kill(program, SIGTERM); }
