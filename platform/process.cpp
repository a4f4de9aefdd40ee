/*
 * Holds one process-wide atomic flag that starts false and is never cleared here.
 */
#include "platform/process.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> gMainReturned{false};

}  // namespace

void setMainReturned() { gMainReturned.store(true); }

bool hasMainReturned() { return gMainReturned.load(); }

}  // namespace platform
