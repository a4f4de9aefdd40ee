// The view system's inspector list of the game views, made here because UIList lives above the
// engine. The view dialog, made of editors, is registered by the editors.
#include "engine/upcalls.h"
#include "engine/viewsystem.h"
#include "ui/uilist.h"

namespace {

void makeViewList(ViewSystem* views, List<UIBase>& list) {
  UIList* table =
      new UIList(views, &ViewSystem::eventSelectList, &ViewSystem::eventDecideList, false);
  // The game views lie next to each other in one array.
  table->setObjectArray(&views->getView(ViewSystem::kFirstGameView), ViewSystem::kGameViewNum);
  table->addColumn("Name", ePropertyString, 48, UIList::eColumnAlignmentCenter);
  table->addColumn("Enable", ePropertyBool, 48, UIList::eColumnAlignmentCenter);
  table->addColumn("Grid", ePropertyBool, 48, UIList::eColumnAlignmentCenter);
  table->addColumn("Viewport", ePropertyRect, 96, UIList::eColumnAlignmentLeft);
  table->addColumn("Projection", ePropertyRect, 112, UIList::eColumnAlignmentLeft);
  table->setSize(sSize(354, 82));
  list.addLast(table);
}

struct sViewListRegistration {
  sViewListRegistration() { ViewEditors::setListMaker(makeViewList); }
} gViewListRegistration;

}  // namespace
