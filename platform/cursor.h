// The mouse cursor's shape, chosen by theme number: 0 arrow, 21 resize up and down, 17 resize
// left and right, 10 pointing hand, 9 and 8 the open and closed hand (shown as the pointing
// hand). Main thread only.
#pragma once

#include <cstdint>

namespace platform {

// An unknown number shows the arrow. Each shape is made once, on first use; without a video
// subsystem nothing is shown.
void SetThemeCursor(std::uint32_t themeCursor);

// Test hook: while set, receives every call instead of the system; null restores it.
typedef void (*ThemeCursorFunction)(std::uint32_t themeCursor);
void setThemeCursorForTesting(ThemeCursorFunction function);

}  // namespace platform
