// Fills the desktop's seam with the windows of the editors: the system information window and
// the resource manager.
#include "editors/resourceinfowindow.h"
#include "editors/systeminfowindow.h"
#include "ui/uidesktop.h"

namespace {

UIWindow* makeSystemManager() { return new SystemInfoWindow(); }

UIWindow* makeResourceManager() { return new ResourceInfoWindow(); }

struct sRegistration {
  sRegistration() {
    DesktopWindows::setSystemManager(makeSystemManager);
    DesktopWindows::setResourceManager(makeResourceManager);
  }
};
const sRegistration gRegistration;

}  // namespace
