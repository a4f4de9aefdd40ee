// Signal numbers for the layers above, which include no operating-system header: the tests of
// fatal stops expect the abort signal through these.
#pragma once

#include <csignal>

namespace platform {

inline constexpr int kSignalAbort = SIGABRT;

}  // namespace platform
