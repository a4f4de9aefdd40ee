// The stop alert of the fatal diagnostics: a modal box, shown only where a display exists
// and alerts are on. Tests turn alerts off. The box is shown by a process of its own that
// never outlives the program, and SIGINT or SIGTERM while it is up ends the program at once;
// after it the program is meant to stop, so those signals keep that meaning.
#pragma once

namespace platform {

void showStopAlert(const char* title, const char* message);
void setStopAlertsEnabled(bool enabled);
bool areStopAlertsEnabled();

}  // namespace platform
