// One-line text editors: the text field, the numeric field with its range, steps and slide, and
// the labelled field that holds either.
#pragma once

#include "editors/uicontrol.h"
#include "object/control.h"

class UIButton;
class UISlideButton;

class UITextControl : public UIControl {
 public:
  UITextControl(PropertyBase* property, bool readOnly, UIControl::eMode mode, unsigned int index);

  // The property's text at the index; the result may be the property's own text instead of the
  // buffer, which must hold PropertyBase::StringBufferSize bytes.
  const char* getPropertyString(char* buffer) const;
  // The buffer takes the property's text, all of it selected, the caret at its end.
  void selectAll();
  // Writes the buffer to the property, read by the property's type.
  void apply();

  void eventFocus() override;
  void eventDefocus() override;
  void eventPaint(UIPainter* painter) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
  void eventBeginEdit() override;
  void eventEndEdit() override;

  int getCaret() const { return mCaret; }
  int getFirstVisible() const { return mFirstVisible; }
  int getSelectStart() const { return mSelectStart; }
  int getSelectEnd() const { return mSelectEnd; }
  const AutoString& getBuffer() const { return mBuffer; }
  UIControl::eMode getMode() const { return mMode; }

 protected:
  // Null for the empty text.
  void setBuffer(const char* text) { mBuffer = (text && *text) ? AutoString(text) : AutoString(); }

 private:
  int getVisibleCount() const;
  int getLength() const { return static_cast<int>(mBuffer.size()); }
  void clearSelection() { mSelectStart = mSelectEnd = -1; }
  bool hasSelection() const { return mSelectStart != mSelectEnd; }
  void deleteSelection();
  void type(char c);
  void scroll();

  s32 mCaret;
  s32 mFirstVisible;
  s32 mSelectStart;
  s32 mSelectEnd;
  AutoString mBuffer;
  UIControl::eMode mMode;
  AutoString mBeginText;  // the text the edit began with: leaving it unchanged writes nothing
};

class UINumericControl : public UITextControl {
 public:
  // The whole range of the property's type.
  UINumericControl(PropertyBase* property, bool readOnly, UIControl::eMode mode,
                   unsigned int index);
  // The bounds are stored in the member of type T and read through the property's.
  template <typename T>
  UINumericControl(PropertyBase* property, T minimum, T maximum, bool readOnly,
                   UIControl::eMode mode, unsigned int index);

  uNumeric getNumeric() const;
  void setNumeric(uNumeric value);
  void addNumeric(float delta);
  void notifySlideButton(UIButton* button);

  const uNumeric& getMinimum() const { return mMinimum; }
  const uNumeric& getMaximum() const { return mMaximum; }
  UISlideButton* getSlideButton() const { return mpSlideButton; }

  void eventSize() override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
  void eventBeginEdit() override;

 private:
  void initializeSlideButton(bool readOnly);
  void checkType(bool fixedOnly) const;

  uNumeric mMinimum;
  uNumeric mMaximum;
  uNumeric mStart;
  UISlideButton* mpSlideButton;  // a child; null when read-only
};

class UIParameterControl : public UIControl {
 public:
  UIParameterControl(PropertyBase* property, bool readOnly, UIControl::eMode mode,
                     unsigned int index, unsigned int attribute);
  template <typename T>
  UIParameterControl(PropertyBase* property, T minimum, T maximum, bool readOnly,
                     UIControl::eMode mode, unsigned int index, unsigned int attribute);

  UITextControl* getField() const { return mpField; }
  unsigned int getLabelWidth() const { return mLabelWidth; }

  void eventPaint(UIPainter* painter) override;
  void eventEndEdit() override;
  void align() override;

 private:
  void init();

  u32 mLabelWidth;
  UITextControl* mpField;  // a child
};
