#include "ui/upcalls.h"

namespace {

// Constant-initialised: the registration from a static initialiser finds them ready.
GameViewControls::ElementOf gElementOf;
GameViewControls::ViewOf gViewOf;
GameViewControls::Drawer gDrawer;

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
