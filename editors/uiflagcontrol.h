// Editors of properties whose numeric value is read as bits or as one of a set of named values:
// the check box over a bit mask, the framed group of check boxes of a flag table, and the field
// that picks a named value from a pull-down list.
#pragma once

#include "editors/uicontrol.h"
#include "foundation/functor.h"
#include "object/control.h"

class UIButton;
class UIForm;
class UIPulldownButton;
class UIPulldownList;

// Checked when any bit of the mask is set in the value; a click or Return toggles the bits.
class UIFlagControl : public UIControl {
 public:
  // Bool, the integers, f32, f64 and fixed; the last three have no numeric value, so their box
  // is never checked and a toggle writes nothing.
  UIFlagControl(PropertyBase* property, unsigned int mask, bool readOnly, unsigned int index);

  unsigned int getMask() const { return mMask; }
  bool isChecked() const;
  // Clears the mask's bits when one is set, else sets them; every other bit is kept.
  void toggle();

  void eventPaint(UIPainter* painter) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  u32 mMask;
};

// One check box per row of a flag table, all over the same property, in a flow-layout form.
class UIFlagGroupControl : public UIControl {
 public:
  // The descriptor's rows, passed as they are.
  typedef PropertyControl::sMaskInfo sMaskInfo;

  // The integers and fixed; the table's names must outlive the group.
  UIFlagGroupControl(PropertyBase* property, sMaskInfo const* table, unsigned int count,
                     bool readOnly, unsigned int index);

  // The low 32 bits of the value: what the check boxes read and write.
  unsigned int getNumeric() const;
  // The low 32 bits become the value; the upper 32 bits of a 64-bit property are kept.
  void setNumeric(unsigned int value);

  UIForm* getForm() const { return mpForm; }

  void eventSize() override;
  void eventPaint(UIPainter* painter) override;

 private:
  UIForm* mpForm;  // a child holding the check boxes
};

// Shows the name of the row whose value the property holds and opens a pull-down list of the
// rows; leaving the list writes the highlighted row's value.
class UIEnumControl : public UIControl {
 public:
  typedef PropertyControl::sEnumInfo sEnumInfo;
  typedef FunctorIntermediate<unsigned int, void> Listener;

  // Bool, the integers, f32, f64 and fixed; the last three are never matched or written. The
  // values are copied, the names must outlive the editor.
  UIEnumControl(PropertyBase* property, sEnumInfo const* table, unsigned int count, bool readOnly,
                unsigned int index);
  // The listener is told the index of each row chosen, after its value was written.
  template <class T>
  UIEnumControl(PropertyBase* property, sEnumInfo const* table, unsigned int count, T* object,
                void (T::*function)(unsigned int), bool readOnly, unsigned int index)
      : UIControl(property, readOnly, index, 0),
        mpButton(nullptr),
        mpList(nullptr),
        mpValues(nullptr),
        mpListener(new Functor<T, unsigned int, void>(object, function)) {
    initialize(property, table, count);
  }
  ~UIEnumControl() override;

  // The selected row's name; null when no row is selected.
  AutoString getItemName() const;
  UIPulldownButton* getButton() const { return mpButton; }
  UIPulldownList* getList() const { return mpList; }

  // Opens the list under the field on the row of the current value.
  void notifyPulldown(UIButton* button);
  // The list lost the focus: its selected row, if any, is written.
  void notifySelect();

  void eventSize() override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  void initialize(PropertyBase* property, sEnumInfo const* table, unsigned int count);
  // The first row whose value is the property's low 32 bits, or none.
  unsigned int findValueRow() const;

  UIPulldownButton* mpButton;  // a child
  UIPulldownList* mpList;      // a child, hidden between uses
  u32* mpValues;               // owned, one per row
  Listener* mpListener;        // owned, may be null
};
