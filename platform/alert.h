// The stop alert of the fatal diagnostics: a modal box, shown only where a display exists
// and alerts are on. Tests turn alerts off.
#pragma once

namespace platform {

void showStopAlert(const char* title, const char* message);
void setStopAlertsEnabled(bool enabled);
bool areStopAlertsEnabled();

}  // namespace platform
