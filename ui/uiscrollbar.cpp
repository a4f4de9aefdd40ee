/*
 * Keeps a position between a minimum and a maximum and moves it by spin button steps, half-page
 * presses beside the thumb, thumb drags and the wheel. The press, drag and wheel handlers end in
 * setBarPosition, whose clamp holds the limits, and getBarRegion turns position, range and limits
 * into the thumb rectangle that painting and hit testing share. A drag starts in eventMouseDown,
 * which remembers the position at the grab, runs through eventMouseMove and ends in eventMouseUp.
 */
#include "ui/uiscrollbar.h"

#include "ui/uibutton.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// Buttons arrive as a bit mask and are compared whole, so a press of two buttons at once, mask 3,
// neither grabs nor pages.
const unsigned int kPrimaryButton = 1;
// A smaller span has no thumb: minimum 0 and maximum 4 give a span of 4 and an empty region.
const unsigned int kMinimumSpan = 5;

}  // namespace

UIScrollBar::UIScrollBar(eBarDirection direction)
    : UIBase(0),
      mDirection(direction),
      mPosition(0),
      mRange(0),
      mMinimum(0),
      mMaximum(0),
      mGrabbed(false),
      mGrabPosition(0),
      mpDecrementButton(nullptr),
      mpIncrementButton(nullptr) {
  const bool vertical = direction == eBarDirectionVertical;
  setMinimumSize(vertical ? sSize(kThickness, kMinimumLength) : sSize(kMinimumLength, kThickness));
  mpDecrementButton =
      new UISpinButton(vertical ? UISpinButton::eDirectionUp : UISpinButton::eDirectionLeft, this,
                       &UIScrollBar::notifySpinButton);
  mpIncrementButton =
      new UISpinButton(vertical ? UISpinButton::eDirectionDown : UISpinButton::eDirectionRight,
                       this, &UIScrollBar::notifySpinButton);
  mpDecrementButton->setSize(sSize(kThickness, kThickness));
  mpIncrementButton->setSize(sSize(kThickness, kThickness));
  add(mpDecrementButton);
  add(mpIncrementButton);
}

// The limits are inclusive: with 0 to 100, -5 becomes 0, 100 stays and 130 becomes 100. The range
// plays no part here.
void UIScrollBar::setBarPosition(int position) {
  if (position < mMinimum) {
    mPosition = mMinimum;
  } else if (position <= mMaximum) {
    mPosition = position;
  } else {
    mPosition = mMaximum;
  }
}

void UIScrollBar::setBarRange(unsigned int range) {
  mRange = range;
  // 64 bits keep the sum and the difference from wrapping. With 0 to 100, position 90 and range
  // 30, the end 120 passes 100 and the position becomes 70; range 150 would give -50, which is
  // raised to 0.
  const s64 last = static_cast<s64>(mMaximum) - static_cast<s64>(range);
  if (static_cast<s64>(mPosition) + static_cast<s64>(range) > static_cast<s64>(mMaximum))
    mPosition = last < mMinimum ? mMinimum : static_cast<s32>(last);
}

void UIScrollBar::setMinimum(int minimum) {
  mMinimum = minimum;
  setBarPosition(mPosition);
}

void UIScrollBar::setMaximum(int maximum) {
  mMaximum = maximum;
  setBarPosition(mPosition);
}

void UIScrollBar::decrement() {
  if (mPosition > mMinimum) --mPosition;
}

void UIScrollBar::increment() {
  if (mPosition < mMaximum) ++mPosition;
}

void UIScrollBar::notifySpinButton(UIButton* button) {
  if (!button) return;
  if (button == mpDecrementButton) {
    decrement();
  } else if (button == mpIncrementButton) {
    increment();
  }
}

int UIScrollBar::getLength() const {
  return static_cast<int>(mDirection == eBarDirectionVertical ? getSize().height : getSize().width);
}

int UIScrollBar::getThickness() const {
  return static_cast<int>(mDirection == eBarDirectionVertical ? getSize().width : getSize().height);
}

sRect UIScrollBar::getBarRegion() const {
  // Subtracted as unsigned, which gives the true distance even between limits whose signed
  // difference would overflow.
  const u32 span = static_cast<u32>(mMaximum) - static_cast<u32>(mMinimum);
  // A range that covers the span leaves nothing to scroll. The test also keeps a zero span out of
  // the divisions below.
  if (!(mRange < span) || span < kMinimumSpan) return sRect(0, 0, 0, 0);
  const int length = getLength();
  const int thickness = getThickness();
  // Products in 64 bits: a span near 2^31 times a track of hundreds passes 32.
  const u64 track = length > 2 * thickness ? static_cast<u64>(length - 2 * thickness) : 0;
  const u64 start = static_cast<u32>(mPosition) - static_cast<u32>(mMinimum);
  const u64 end = start + mRange;
  // A bar 100 long and 12 thick has a track of 76. With span 200, position 50 and range 40, the
  // thumb runs from 19 + 12 = 31 to 34 + 12 = 46.
  int from = static_cast<int>(start * track / span) + thickness;
  int to = static_cast<int>(end * track / span) + thickness;
  // A large span would shrink the thumb to nothing. If widening it passes the bar's end, it is
  // moved back: 14 long and 12 thick, 12 to 16 becomes 10 to 14.
  if (to - from < kMinimumThumb) {
    to = from + kMinimumThumb;
    if (to > length) {
      to = length;
      from = length - kMinimumThumb;
    }
  }
  if (mDirection == eBarDirectionVertical) return sRect(0, from, thickness, to);
  return sRect(from, 0, to, thickness);
}

void UIScrollBar::update(float delta) {
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  // Both buttons are squares as wide as the bar is thick, placed again on each update to follow a
  // resize. A vertical bar of 12 by 100 has its increment button at y 88.
  if (mDirection == eBarDirectionVertical) {
    mpDecrementButton->setPosition(sPoint(0, 0));
    mpIncrementButton->setPosition(sPoint(0, h - w));
    mpDecrementButton->setSize(sSize(w, w));
    mpIncrementButton->setSize(sSize(w, w));
  } else {
    mpDecrementButton->setPosition(sPoint(0, 0));
    mpIncrementButton->setPosition(sPoint(w - h, 0));
    mpDecrementButton->setSize(sSize(h, h));
    mpIncrementButton->setSize(sSize(h, h));
  }
  UIBase::update(delta);
}

void UIScrollBar::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  painter->drawRect(sRect(getSize()), ui->ScrollBarBaseColor);
  if (!isEnabled()) return;
  const sRect thumb = getBarRegion();
  if (thumb.getWidth() == 0 && thumb.getHeight() == 0) return;
  painter->drawRect(thumb, ui->WindowColor);
  painter->drawConvexRect(thumb);
}

void UIScrollBar::eventMouseDown(sPoint const& position, unsigned int button) {
  if (!isEnabled() || button != kPrimaryButton) return;
  const sRect thumb = getBarRegion();
  const bool exists = thumb.getWidth() != 0 || thumb.getHeight() != 0;
  mGrabbed = exists && thumb.intersect(position);
  if (mGrabbed) {
    // A drag is measured from this position and not from move to move, so rounding does not add
    // up.
    mGrabPosition = mPosition;
    return;
  }
  // Half the range, rounded up: 10 gives 5 and 5 gives 3. It is widened first so that adding 1
  // cannot wrap.
  const s64 page = static_cast<s64>((static_cast<u64>(mRange) + 1) / 2);
  const bool forward = !exists || (mDirection == eBarDirectionVertical ? position.y >= thumb.top
                                                                       : position.x >= thumb.left);
  const s64 moved = static_cast<s64>(mPosition) + (forward ? page : -page);
  // Brought into 32 bits before the cast, which would otherwise turn a far overshoot into a
  // position at the wrong end.
  setBarPosition(static_cast<int>(moved < INT32_MIN   ? INT32_MIN
                                  : moved > INT32_MAX ? INT32_MAX
                                                      : moved));
}

void UIScrollBar::eventMouseMove(sPoint const&) {
  if (!isEnabled() || !mGrabbed || !isDragging() || getDragButton() != kPrimaryButton) return;
  const s64 track = getLength() - 2 * getThickness();
  // A bar too short for a track (a vertical bar at 24 pixels) has nothing to drag along.
  if (track <= 0) return;
  const s64 amount = mDirection == eBarDirectionVertical ? getDragAmount().y : getDragAmount().x;
  const s64 span = static_cast<s64>(mMaximum) - static_cast<s64>(mMinimum);
  // Dragging along the whole track crosses the whole span: with track 76 and span 200, 19 pixels
  // move the position by 50.
  const s64 moved = static_cast<s64>(mGrabPosition) + span * amount / track;
  setBarPosition(static_cast<int>(moved < INT32_MIN   ? INT32_MIN
                                  : moved > INT32_MAX ? INT32_MAX
                                                      : moved));
}

void UIScrollBar::eventMouseUp(sPoint const&, unsigned int button) {
  if (button == kPrimaryButton) mGrabbed = false;
}

void UIScrollBar::eventMouseWheel(sPoint const& amount) {
  if (!isEnabled()) return;
  const s64 delta = mDirection == eBarDirectionVertical ? amount.y : amount.x;
  // Subtracted, so a positive wheel amount scrolls towards the minimum.
  const s64 moved = static_cast<s64>(mPosition) - delta;
  setBarPosition(static_cast<int>(moved < INT32_MIN   ? INT32_MIN
                                  : moved > INT32_MAX ? INT32_MAX
                                                      : moved));
}
