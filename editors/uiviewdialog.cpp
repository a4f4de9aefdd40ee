#include "editors/uiviewdialog.h"

#include "engine/upcalls.h"
#include "ui/uibutton.h"
#include "ui/uisystem.h"

ViewSystem::UIViewDialog::UIViewDialog(unsigned int view, AutoString title, ViewSystem* target,
                                       void (ViewSystem::*callback)(UIDialog*),
                                       UIWindow* ownerWindow)
    : UIDialog(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeModal, true,
               false, false, "", eButtonSetOk, target, callback, ownerWindow),
      mView(view) {
  setTitle(title);
  setSize(sSize(kWidth, kHeight));
  getOkButton()->setPosition(sPoint(96, 138));
  getOkButton()->setSize(sSize(48, 16));
}

namespace {

void openViewDialog(ViewSystem* views, unsigned int view, const char* title) {
  UISystem::getInstance()->addWindow(new ViewSystem::UIViewDialog(
      view, AutoString(title), views, &ViewSystem::eventViewEditEnd, nullptr));
}

struct sViewDialogRegistration {
  sViewDialogRegistration() { ViewEditors::setDialogOpener(openViewDialog); }
} gViewDialogRegistration;

}  // namespace
