/*
 * Fills a modal dialog with four editors for one view and registers the function that opens it.
 * Each editor works through a property that points at a field of the view itself, so edits need no
 * copying back when the dialog closes. The opener is handed to ViewEditors during static
 * initialization.
 */
#include "editors/uiviewdialog.h"

#include "engine/upcalls.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "ui/uibutton.h"
#include "ui/uisystem.h"

ViewSystem::UIViewDialog::UIViewDialog(unsigned int view, AutoString title, ViewSystem* target,
                                       void (ViewSystem::*callback)(UIDialog*),
                                       UIWindow* ownerWindow)
    : UIDialog(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeModal, true,
               false, false, "", eButtonSetOk, target, callback, ownerWindow),
      mView(view) {
  setTitle(title);
  // A reference, not a copy: the properties below keep addresses inside this view, so it must not
  // move while the dialog is open.
  View& edited = target->getView(view);
  // The factory's editors of a bool and of a rectangle are the editable check box on all bits
  // and the four-field rectangle editor.
  UIBase* enable = addEditor(new ReferenceProperty<bool>("Enable", &edited.mEnable, 0));
  UIBase* grid = addEditor(new ReferenceProperty<bool>("Grid", &edited.mGrid, 0));
  UIBase* viewport = addEditor(new ReferenceProperty<sRect>("Viewport", &edited.mViewport, 0));
  UIBase* projection =
      addEditor(new ReferenceProperty<sRect>("Projection", &edited.mProjection, 0));
  // Each placed from the regions of those placed before it; a missing editor takes no room.
  const sRect none(0, 0, 0, 0);
  // Each position is set before the region is read, since the next editor starts from that
  // region's edges. The flags share the top row; the rectangles share the row that begins at the
  // grid editor's bottom.
  if (enable) enable->setPosition(sPoint(0, 0));
  const sRect enableRegion = enable ? enable->getRelRegion() : none;
  if (grid) grid->setPosition(sPoint(enableRegion.right, 0));
  const sRect gridRegion = grid ? grid->getRelRegion() : none;
  if (viewport) viewport->setPosition(sPoint(0, gridRegion.bottom));
  const sRect viewportRegion = viewport ? viewport->getRelRegion() : none;
  if (projection) projection->setPosition(sPoint(viewportRegion.right, gridRegion.bottom));
  setSize(sSize(kWidth, kHeight));
  getOkButton()->setPosition(sPoint(96, 138));
  getOkButton()->setSize(sSize(48, 16));
}

UIBase* ViewSystem::UIViewDialog::addEditor(PropertyBase* property) {
  // The descriptor is a local that ends with this call, so the editor has to work without it
  // afterwards.
  PropertyControl control(property);
  UIBase* editor = Utils::makeUIFromControl(&control);
  if (editor) addClient(editor);
  return editor;
}

namespace {

void openViewDialog(ViewSystem* views, unsigned int view, const char* title) {
  UISystem::getInstance()->addWindow(new ViewSystem::UIViewDialog(view, AutoString(title), views,
                                                                  &ViewSystem::eventViewEditEnd,
                                                                  nullptr));
}

// Constructing the single object below does the registration; it has no other role.
struct sViewDialogRegistration {
  sViewDialogRegistration() { ViewEditors::setDialogOpener(openViewDialog); }
} gViewDialogRegistration;

}  // namespace
