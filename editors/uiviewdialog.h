// The dialog that edits one game view: its enable and grid flags and its viewport and projection
// rectangles, each editor bound straight to the view's field so that an edit shows at once.
// Opened by choosing a row of the view system's list of game views.
#pragma once

#include "engine/viewsystem.h"
#include "ui/uidialog.h"

class PropertyBase;

class ViewSystem::UIViewDialog : public UIDialog {
 public:
  static const unsigned int kWidth = 168;
  static const unsigned int kHeight = 176;

  // Title bar, movable, modal, with a close box and the Ok button; closing calls the target's
  // callback.
  UIViewDialog(unsigned int view, AutoString title, ViewSystem* target,
               void (ViewSystem::*callback)(UIDialog*), UIWindow* ownerWindow);

  unsigned int getView() const { return mView; }

 private:
  // The factory's editor of the property, added as a client; null when there is none.
  UIBase* addEditor(PropertyBase* property);

  u32 mView;
};
