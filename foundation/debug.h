// The three diagnostics of the runtime: a formatted trace on standard error, a fatal
// assertion and a fatal platform error. Both fatal calls show the stop alert and abort.
#pragma once

[[gnu::format(printf, 1, 2)]] void DEV_TRACE(const char* format, ...);
[[noreturn]] void dev_assert(const char* message, const char* file, unsigned int line);
[[noreturn]] void DEV_ERROR(const char* message);

// Sees every fatal assertion first, with its message, source file and line. A hook that
// returns lets the assertion stop the program as usual; one that does not return (a fuzzing
// harness that takes the assertion as the refusal of one input) replaces the stop. Null, the
// default, is no hook. Fatal errors are never handed to it.
typedef void (*AssertHook)(const char* message, const char* file, unsigned int line);
void setAssertHook(AssertHook hook);

// Checks a condition in place; a false one stops with the message, this file and line.
#define DEV_CHECK(condition, message)                            \
  do {                                                           \
    if (!(condition)) dev_assert((message), __FILE__, __LINE__); \
  } while (0)

// Why the last open or save of a file on this thread failed, in a few words for the user
// ("Permission denied", "larger than 1048576 bytes"). The streams, readers and resource checks
// note it where they trace the failure, the last note replacing the one before; the notice of
// a failed open or save shows it. A user's action clears it first, so that what the notice
// shows belongs to that action. Each thread has its own.
namespace FailReason {
void clear();
[[gnu::format(printf, 1, 2)]] void note(const char* format, ...);
// Empty when nothing was noted since the last clear.
const char* get();
}  // namespace FailReason
