// Fills the desktop's seam with the windows of the editors: the system information window, the
// resource manager and the picker of the tool classes.
#include "editors/resourceinfowindow.h"
#include "editors/systeminfowindow.h"
#include "editors/toolbase.h"
#include "editors/uiobjectdialog.h"
#include "ui/uidesktop.h"
#include "ui/upcalls.h"

namespace {

UIWindow* makeSystemManager() { return new SystemInfoWindow(); }

UIWindow* makeResourceManager() { return new ResourceInfoWindow(); }

UIWindow* makeToolPicker(UIDesktop* desktop) {
  return new UIPlaneObjectDialog("Tool select", desktop, &UIDesktop::notifySelectTool,
                                 ToolBase::getStaticTypeInfo(), nullptr);
}

const TypeInfo* pickedTool(UIDialog* picker) {
  return static_cast<UIPlaneObjectDialog*>(picker)->getSelecteTypeInfo();
}

struct sRegistration {
  sRegistration() {
    DesktopWindows::setSystemManager(makeSystemManager);
    DesktopWindows::setResourceManager(makeResourceManager);
    DesktopWindows::setToolPicker(makeToolPicker, pickedTool);
  }
};
const sRegistration gRegistration;

}  // namespace
