/*
 * Holds the callbacks that the layers above register and forwards the engine's calls to them.
 * Window size listeners sit in a packed array, a view drawer slot holds one function with its
 * target, and the other points are bare function pointers that a later set replaces. The
 * forwarders test for an unfilled point, which then yields nothing, null or, for the quit
 * question, true. Targets are kept as plain pointers, so each must leave or clear before it is
 * destroyed.
 */
#include "engine/upcalls.h"

#include "foundation/debug.h"

namespace {

// Constant-initialised: registrations from static initialisers find them ready.
struct sListener {
  WindowSizeListeners::Listener listener;
  void* target;
};
sListener gListeners[WindowSizeListeners::kListenerNum];
unsigned int gListenerNum;

struct sDrawer {
  ViewDrawers::Drawer drawer;
  void* target;
};
sDrawer gDrawers[ViewDrawers::eSlotNum];

ToolWindows::ResourceTypeOf gResourceTypeOf;
ToolWindows::ViewerMaker gViewerMaker;
ToolWindows::ManagedResourceOf gManagedResourceOf;

ViewEditors::ListMaker gViewListMaker;
ViewEditors::DialogOpener gViewDialogOpener;

QuitQuestions::Asker gQuitAsker;

}  // namespace

void WindowSizeListeners::join(Listener listener, void* target) {
  // The target alone identifies an entry: joining again with another function keeps the first one,
  // and succeeds even when the table is full.
  for (unsigned int i = 0; i < gListenerNum; ++i)
    if (gListeners[i].target == target) return;
  DEV_CHECK(gListenerNum < kListenerNum, "Too many window size listeners.");
  gListeners[gListenerNum].listener = listener;
  gListeners[gListenerNum].target = target;
  ++gListenerNum;
}

void WindowSizeListeners::leave(void* target) {
  for (unsigned int i = 0; i < gListenerNum; ++i) {
    if (gListeners[i].target != target) continue;
    // The others keep their order.
    for (unsigned int j = i + 1; j < gListenerNum; ++j) gListeners[j - 1] = gListeners[j];
    // With A, B and C joined, B leaving moves C from index 2 to 1 and the count drops to 2.
    --gListenerNum;
    return;
  }
}

void WindowSizeListeners::notify(sSize const& size) {
  // A listener must not leave during its call: the entries close up and the next one would be
  // skipped.
  for (unsigned int i = 0; i < gListenerNum; ++i)
    gListeners[i].listener(gListeners[i].target, size);
}

void ViewDrawers::set(eSlot slot, Drawer drawer, void* target) {
  gDrawers[slot].drawer = drawer;
  gDrawers[slot].target = drawer ? target : nullptr;
}

void ViewDrawers::clear(eSlot slot, void* target) {
  // A former owner's late clear must not remove the drawer that replaced its own.
  if (gDrawers[slot].target != target) return;
  gDrawers[slot].drawer = nullptr;
  gDrawers[slot].target = nullptr;
}

void ViewDrawers::draw(eSlot slot, DrawContext* context) {
  if (gDrawers[slot].drawer) gDrawers[slot].drawer(gDrawers[slot].target, context);
}

void ToolWindows::set(ResourceTypeOf resourceTypeOf, ViewerMaker viewerMaker) {
  gResourceTypeOf = resourceTypeOf;
  gViewerMaker = viewerMaker;
}

const TypeInfo* ToolWindows::getResourceType(ObjectBase* tool) {
  return gResourceTypeOf ? gResourceTypeOf(tool) : nullptr;
}

ObjectBase* ToolWindows::makeViewer() { return gViewerMaker ? gViewerMaker() : nullptr; }

void ToolWindows::setManagedResourceOf(ManagedResourceOf managedResourceOf) {
  gManagedResourceOf = managedResourceOf;
}

ResourceBase* ToolWindows::getManagedResource(ObjectBase* tool) {
  // A null tool is stopped here, whereas getResourceType passes its tool on untested.
  return gManagedResourceOf && tool ? gManagedResourceOf(tool) : nullptr;
}

// Overwrites both pointers, so a null argument also drops what the single setters stored.
void ViewEditors::set(ListMaker listMaker, DialogOpener dialogOpener) {
  gViewListMaker = listMaker;
  gViewDialogOpener = dialogOpener;
}

void ViewEditors::setListMaker(ListMaker listMaker) { gViewListMaker = listMaker; }

void ViewEditors::setDialogOpener(DialogOpener dialogOpener) { gViewDialogOpener = dialogOpener; }

void ViewEditors::makeList(ViewSystem* views, List<UIBase>& list) {
  if (gViewListMaker) gViewListMaker(views, list);
}

void ViewEditors::openDialog(ViewSystem* views, unsigned int view, const char* title) {
  if (gViewDialogOpener) gViewDialogOpener(views, view, title);
}

void QuitQuestions::set(Asker asker) { gQuitAsker = asker; }

bool QuitQuestions::ask() { return gQuitAsker ? gQuitAsker() : true; }
