// The base of every property editor, and the framed group that edits each element of an array.
#pragma once

#include "foundation/autostring.h"
#include "ui/uibase.h"

class PropertyBase;
class UIForm;

class UIControl : public UIBase {
 public:
  // How numbers are shown and read as text.
  enum eMode { eModeDecimal = 0, eModeHexadecimal = 1 };

  static const unsigned int kCurrentIndex = 0xFFFFFFFFu;

  // Takes one reference on the property when there is one; a read-only editor is disabled.
  UIControl(PropertyBase* property, bool readOnly, unsigned int index, unsigned int attribute);
  ~UIControl() override;

  PropertyBase* getProperty() const { return mpProperty; }
  unsigned int getIndex() const { return mIndex; }
  bool isEditing() const { return mEditing; }
  // The label: null without a property name, "[i]" for element i, else the name.
  AutoString getName() const;
  // The minimum size, widened to hold the label and two more characters.
  void setDefaultSize();

  void update(float delta) override;
  void eventBeginEdit() override;
  void eventEndEdit() override;
  // Lays the children out; run every frame.
  virtual void align() {}

 private:
  PropertyBase* mpProperty;
  u32 mIndex;
  bool mEditing;
};

// One editor per element of the property, as the clients of a form in flow layout.
class UIControlArray : public UIBase {
 public:
  UIControlArray(PropertyBase* property, bool readOnly, UIControl::eMode mode);
  ~UIControlArray() override;

  void createArray();
  void eventSize() override;
  void eventPaint(UIPainter* painter) override;

  PropertyBase* getProperty() const { return mpProperty; }
  UIForm* getForm() const { return mpForm; }
  unsigned int getElementCount() const { return mElementCount; }

 private:
  // The editor of one element, by the property's type code.
  UIBase* makeElementEditor(unsigned int index, bool readOnly) const;

  PropertyBase* mpProperty;
  UIForm* mpForm;
  u32 mElementCount;
  UIControl::eMode mMode;
};
