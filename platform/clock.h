// Monotonic clock, whole-millisecond sleep and the processor count. Tests can replace the
// clock and the sleep.
#pragma once

#include <cstdint>

namespace platform {

// Clock ticks; the time base is 1/1, so a tick is a nanosecond.
std::uint64_t monotonicTicks();
void clockTimeBase(std::uint64_t* numerator, std::uint64_t* denominator);

// Waits at least the given number of whole milliseconds on the monotonic clock.
void sleepMilliseconds(std::uint32_t milliseconds);

std::uint32_t processorCount();
// The processors this process may run on (its affinity), at least 1 and at most the count.
std::uint32_t usableProcessorCount();

// Test hooks; null restores the real function.
typedef std::uint64_t (*ClockFunction)();
typedef void (*SleepFunction)(std::uint32_t milliseconds);
void setClockForTesting(ClockFunction clock);
void setSleepForTesting(SleepFunction sleep);

}  // namespace platform
