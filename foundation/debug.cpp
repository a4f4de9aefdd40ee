#include "foundation/debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/alert.h"

void DEV_TRACE(const char* format, ...) {
  // Texts longer than the buffer are cut; the system's own stay well within it.
  char text[1024];
  text[0] = '\0';
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::fputs(text, stderr);
}

namespace {

std::atomic<AssertHook> gAssertHook{nullptr};

}  // namespace

void setAssertHook(AssertHook hook) { gAssertHook.store(hook); }

void dev_assert(const char* message, const char* file, unsigned int line) {
  if (AssertHook hook = gAssertHook.load()) hook(message, file, line);
  char text[512];
  std::snprintf(text, sizeof(text), "%s(%d) : %s\n", file, static_cast<int>(line), message);
  // Standard error first: a headless run never waits on a box and never loses the text.
  std::fputs(text, stderr);
  std::fflush(stderr);
  char shown[512];
  std::snprintf(shown, sizeof(shown), "%s(%d) : %s", file, static_cast<int>(line), message);
  platform::showStopAlert("Assertion", shown);
  std::abort();
}

void DEV_ERROR(const char* message) {
  std::fputs(message, stderr);
  std::fflush(stderr);
  platform::showStopAlert("Error", message);
  std::abort();
}

namespace {

thread_local char tFailReason[256] = "";

}  // namespace

void FailReason::clear() { tFailReason[0] = '\0'; }

void FailReason::note(const char* format, ...) {
  // Formatted aside first: an argument may be the reason noted before.
  char text[sizeof(tFailReason)];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::memcpy(tFailReason, text, sizeof(text));
}

const char* FailReason::get() { return tFailReason; }
