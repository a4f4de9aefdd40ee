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
