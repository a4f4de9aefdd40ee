/*
 * Holds the function pointers through which the user interface reaches the layers above it, and
 * forwards each call to the registered one. The setters simply overwrite, so the latest
 * registration counts. The forwarding calls test for null first and answer null, 0 or nothing at
 * all.
 */
#include "ui/upcalls.h"

namespace {

// Constant-initialised: the registration from a static initialiser finds them ready.
GameViewControls::ElementOf gElementOf;
GameViewControls::ViewOf gViewOf;
GameViewControls::Drawer gDrawer;

// Without an initialiser these start as null, which the calls below read as unregistered. A
// dynamic initialiser here could wipe out a registration that ran earlier.
DesktopWindows::WindowMaker gSystemManagerMaker;
DesktopWindows::WindowMaker gResourceManagerMaker;
DesktopWindows::WindowMaker gUnitManagerMaker;
DesktopWindows::ToolPickerMaker gToolPickerMaker;
DesktopWindows::PickedTool gPickedTool;

}  // namespace

void GameViewControls::set(ElementOf elementOf, ViewOf viewOf, Drawer drawer) {
  gElementOf = elementOf;
  gViewOf = viewOf;
  gDrawer = drawer;
}

UIBase* GameViewControls::getElement(UIGameViewControl* control) {
  return gElementOf ? gElementOf(control) : nullptr;
}

unsigned int GameViewControls::getView(const UIGameViewControl* control) {
  return gViewOf ? gViewOf(control) : 0;
}

void GameViewControls::draw(UIGameViewControl* control, UIPainter* painter) {
  if (gDrawer) gDrawer(control, painter);
}

void DesktopWindows::setSystemManager(WindowMaker maker) { gSystemManagerMaker = maker; }
void DesktopWindows::setResourceManager(WindowMaker maker) { gResourceManagerMaker = maker; }
void DesktopWindows::setUnitManager(WindowMaker maker) { gUnitManagerMaker = maker; }
// Maker and reader are set as a pair, since getPickedTool hands the reader a picker that this
// maker built.
void DesktopWindows::setToolPicker(ToolPickerMaker maker, PickedTool picked) {
  gToolPickerMaker = maker;
  gPickedTool = picked;
}

UIWindow* DesktopWindows::makeSystemManager() {
  return gSystemManagerMaker ? gSystemManagerMaker() : nullptr;
}
UIWindow* DesktopWindows::makeResourceManager() {
  return gResourceManagerMaker ? gResourceManagerMaker() : nullptr;
}
UIWindow* DesktopWindows::makeUnitManager() {
  return gUnitManagerMaker ? gUnitManagerMaker() : nullptr;
}
UIWindow* DesktopWindows::makeToolPicker(UIDesktop* desktop) {
  return gToolPickerMaker ? gToolPickerMaker(desktop) : nullptr;
}
const TypeInfo* DesktopWindows::getPickedTool(UIDialog* picker) {
  return gPickedTool ? gPickedTool(picker) : nullptr;
}
