/*
 * Gives the program monotonic nanosecond time, sleep and processor counts from system calls. The
 * clock and the sleep each look at an atomic hook first and use the system only while that hook is
 * null; the processor counts have no hook.
 */
#include "platform/clock.h"

#include <errno.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<ClockFunction> gClock{nullptr};
std::atomic<SleepFunction> gSleep{nullptr};

// Splits so that tv_nsec stays below one billion: 1500000000 ns becomes 1 s and 500000000 ns.
timespec toTimespec(std::uint64_t ns) {
  timespec t;
  t.tv_sec = static_cast<time_t>(ns / 1000000000ull);
  t.tv_nsec = static_cast<long>(ns % 1000000000ull);
  return t;
}

std::uint64_t realTicks() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull +
         static_cast<std::uint64_t>(t.tv_nsec);
}

}  // namespace

std::uint64_t monotonicTicks() {
  ClockFunction clock = gClock.load();
  return clock ? clock() : realTicks();
}

void clockTimeBase(std::uint64_t* numerator, std::uint64_t* denominator) {
  *numerator = 1;
  *denominator = 1;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
  // The hook is loaded once, so the pointer tested is the one called even if another thread clears
  // it meanwhile.
  if (SleepFunction sleep = gSleep.load()) {
    sleep(milliseconds);
    return;
  }
  // Sleeps to an absolute deadline so signals cannot shorten the wait.
  timespec deadline =
      toTimespec(realTicks() + static_cast<std::uint64_t>(milliseconds) * 1000000ull);
  // clock_nanosleep returns its error instead of setting errno; after EINTR the same deadline is
  // simply used again.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

std::uint32_t processorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<std::uint32_t>(n) : 1u;
}

std::uint32_t usableProcessorCount() {
  const std::uint32_t all = processorCount();
  cpu_set_t set;
  CPU_ZERO(&set);
  // When the affinity cannot be read, the online count stands in.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return all;
  const int usable = CPU_COUNT(&set);
  return usable > 0 && static_cast<std::uint32_t>(usable) < all ? static_cast<std::uint32_t>(usable)
                                                                : all;
}

void setClockForTesting(ClockFunction clock) { gClock.store(clock); }
void setSleepForTesting(SleepFunction sleep) { gSleep.store(sleep); }

}  // namespace platform
