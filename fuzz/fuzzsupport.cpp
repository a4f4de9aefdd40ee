#include "fuzz/fuzzsupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "platform/alert.h"

namespace fuzzing {
namespace {

// Where faults are told: the standard error the process started with.
std::FILE* gpReport = nullptr;

void reportAndStop(const char* message, const char* file, unsigned int line) {
  // Returning lets the assertion stop the process: the fuzzer reports it with its stack.
  std::fprintf(gpReport, "Fatal assertion: %s(%u) : %s\n", file, line, message);
  std::fflush(gpReport);
}

// Large enough that every string of the biggest input fits many times over.
const unsigned int kStringHeapSize = 64u << 20;

}  // namespace

void initialize() {
  std::setlocale(LC_ALL, "C");
  platform::setStopAlertsEnabled(false);
  gpReport = stderr;
  if (std::getenv("QUORVEL_FUZZ_TRACES") == nullptr) {
    // The readers trace every item they skip; millions of inputs would drown the reports.
    if (std::FILE* quiet = std::fopen("/dev/null", "w")) stderr = quiet;
  }
  AutoString::setAllocator(
      new GPAllocator(kStringHeapSize, "String", AllocatorBase::getGlobalAllocator(), 32, true));
  // Before the global heap checks its blocks at exit; the string heap checks its own then,
  // so a string that the readers never gave back is reported too.
  std::atexit(AutoString::deleteAllocator);
  setAssertHook(reportAndStop);
}

void fail(const char* text) {
  std::fprintf(gpReport != nullptr ? gpReport : stderr, "Fuzz check failed: %s\n", text);
  std::fflush(gpReport != nullptr ? gpReport : stderr);
  __builtin_trap();
}

}  // namespace fuzzing
