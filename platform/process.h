// How the process ends: whether main returned, for the checks that run at the end of a
// program only when it ended normally.
#pragma once

namespace platform {

// Called by main as it returns. A process that ends otherwise (exit while it runs) has not.
void setMainReturned();
bool hasMainReturned();

}  // namespace platform
