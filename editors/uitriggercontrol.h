// The editor of a trigger descriptor: a button captioned with the trigger's name that fires it,
// followed by a numeric field for its argument when the trigger takes a number. A trigger whose
// argument no field can edit gets an empty editor that fires nothing.
#pragma once

#include "editors/uicontrol.h"
#include "object/control.h"

class UIButton;
class UINumericControl;

class UITriggerControl : public UIControl {
 public:
  UITriggerControl(TriggerControlBase* trigger, bool readOnly, UIControl::eMode mode);
  // Deletes the copy of the descriptor.
  ~UITriggerControl() override;

  // Fires the trigger with the argument the field last wrote (0 before any).
  void apply(UIButton* button);

  // Null for an argument type without an editor.
  TriggerControlBase* getControl() const { return mpControl; }
  UINumericControl* getField() const { return mpField; }
  UIButton* getButton() const { return mpButton; }

 private:
  TriggerControlBase* mpControl;  // owned copy
  UINumericControl* mpField;      // a child, or null
  UIButton* mpButton;             // a child, or null
  uNumeric mArgument;             // in the member of the argument's type
};
