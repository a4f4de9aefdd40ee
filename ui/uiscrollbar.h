// A horizontal or vertical scroll bar: a decrement and an increment spin button at its ends
// and a thumb between them whose length shows the visible range against the span from the
// minimum to the maximum. Forms and lists use it to scroll their contents.
#pragma once

#include "ui/uibase.h"

class UIButton;
class UISpinButton;

class UIScrollBar : public UIBase {
 public:
  enum eBarDirection { eBarDirectionHorizontal = 0, eBarDirectionVertical = 1 };
  static const unsigned int kThickness = 12;
  static const unsigned int kMinimumLength = 24;
  static const int kMinimumThumb = 4;

  explicit UIScrollBar(eBarDirection direction);

  eBarDirection getDirection() const { return mDirection; }
  // Clamped to [minimum, maximum].
  void setBarPosition(int position);
  int getBarPosition() const { return mPosition; }
  // Pulls the position back so that position + range does not pass the maximum, but not
  // below the minimum.
  void setBarRange(unsigned int range);
  unsigned int getBarRange() const { return mRange; }
  void setMinimum(int minimum);
  void setMaximum(int maximum);
  int getMinimum() const { return mMinimum; }
  int getMaximum() const { return mMaximum; }
  void decrement();
  void increment();
  void notifySpinButton(UIButton* button);
  // The thumb in the bar's coordinates; (0, 0, 0, 0) when the whole span is visible or the
  // span is below 5.
  sRect getBarRegion() const;

  UISpinButton* getDecrementButton() const { return mpDecrementButton; }
  UISpinButton* getIncrementButton() const { return mpIncrementButton; }

  void update(float delta) override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;
  void eventMouseWheel(sPoint const& amount) override;

 private:
  // Length along the axis and thickness across it.
  int getLength() const;
  int getThickness() const;

  eBarDirection mDirection;
  s32 mPosition;
  u32 mRange;
  s32 mMinimum;
  s32 mMaximum;
  bool mGrabbed;
  s32 mGrabPosition;
  UISpinButton* mpDecrementButton;  // children
  UISpinButton* mpIncrementButton;
};
