#include "platform/alert.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::atomic<bool> gAlertsEnabled{true};

bool isDisplayPresent() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void showStopAlert(const char* title, const char* message) {
  if (!gAlertsEnabled.load() || !isDisplayPresent()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
}

void setStopAlertsEnabled(bool enabled) { gAlertsEnabled.store(enabled); }

bool areStopAlertsEnabled() { return gAlertsEnabled.load(); }

}  // namespace platform
