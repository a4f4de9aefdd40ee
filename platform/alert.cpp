#include "platform/alert.h"

#include <SDL.h>
#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::atomic<bool> gAlertsEnabled{true};

// The boxes on screen, each shown by a process of its own that leads a process group (the
// box itself may be a further program that it starts): a signal that ends the program ends
// them with it.
const int kMaxShownBoxes = 16;
std::atomic<pid_t> gShownBoxes[kMaxShownBoxes];

bool isDisplayPresent() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void setSignalAction(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// SIGINT or SIGTERM while a box is shown: the message is on standard error already, so the
// program ends at once, as the signal ends a program that does not catch it.
void onEndSignalWhileShown(int signal) {
  for (std::atomic<pid_t>& box : gShownBoxes) {
    const pid_t group = box.load();
    if (group > 0) kill(-group, SIGKILL);
  }
  setSignalAction(signal, SIG_DFL);
  // Held until this handler returns; then it ends the process.
  raise(signal);
}

// In the box's process: the program is gone, and the box with everything it started goes too.
void onProgramEnded(int) { kill(0, SIGKILL); }

void showBox(const char* title, const char* message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
}

int takeSlot(pid_t group) {
  for (int i = 0; i < kMaxShownBoxes; ++i) {
    pid_t none = 0;
    if (gShownBoxes[i].compare_exchange_strong(none, group)) return i;
  }
  return -1;
}

}  // namespace

void showStopAlert(const char* title, const char* message) {
  if (!gAlertsEnabled.load() || !isDisplayPresent()) return;
  const pid_t program = getpid();
  setSignalAction(SIGINT, onEndSignalWhileShown);
  setSignalAction(SIGTERM, onEndSignalWhileShown);
  const pid_t box = fork();
  if (box < 0) {
    showBox(title, message);
    return;
  }
  if (box == 0) {
    setpgid(0, 0);
    setSignalAction(SIGINT, SIG_DFL);
    setSignalAction(SIGTERM, onProgramEnded);
    // The program ignores SIGPIPE (see the window) for itself only: a box program started
    // from here (zenity) gets the signal's usual meaning.
    setSignalAction(SIGPIPE, SIG_DFL);
    // However the program ends (a kill, an abort elsewhere), the box does not stay behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != program) _exit(0);
    showBox(title, message);
    _exit(0);
  }
  setpgid(box, box);
  const int slot = takeSlot(box);
  int status = 0;
  while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
  }
  if (slot >= 0) gShownBoxes[slot].store(0);
}

void setStopAlertsEnabled(bool enabled) { gAlertsEnabled.store(enabled); }

bool areStopAlertsEnabled() { return gAlertsEnabled.load(); }

}  // namespace platform
