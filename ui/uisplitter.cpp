/*
 * Divides its area between two child panes, with the split size as the one value a drag changes.
 * eventMouseMove sets it from the pointer, and the next update turns it into positions and sizes
 * before the panes themselves are updated. Moves that are no drag, keys and custom messages are
 * passed on through delegate.
 */
#include "ui/uisplitter.h"

namespace {

const unsigned int kButtonLeft = 1;

}  // namespace

// Direction and base share one word: side by side with the second pane as base gives 1 | 2 = 3.
UISplitter::UISplitter(UIBase* first, UIBase* second, eSplitDirection direction,
                       unsigned int splitSize, eSplitBase base)
    : UIBase(0),
      mSplit((static_cast<u32>(direction) & kDirectionBit) |
             ((static_cast<u32>(base) << 1) & kBaseBit)),
      mSplitSize(splitSize < kMinimumSplitSize ? kMinimumSplitSize : splitSize),
      mpFirst(first),
      mpSecond(second) {
  add(first);
  add(second);
  setCursor(direction == eSplitDirectionSideBySide ? eCursorResizeLeftRight : eCursorResizeUpDown);
}

void UISplitter::update(float delta) {
  layout();
  UIBase::update(delta);
}

void UISplitter::layout() {
  const bool stacked = getDirection() == eSplitDirectionStacked;
  const unsigned int extent = stacked ? getSize().height : getSize().width;
  const unsigned int across = stacked ? getSize().width : getSize().height;
  const unsigned int s = mSplitSize;
  // A split size beyond the extent leaves the other pane nothing rather than a wrapped size.
  const unsigned int rest = extent > s ? extent - s : 0;
  // Dragged into a splitter shorter than the bar, the split size may be below it.
  const unsigned int base = s > kBarSize ? s - kBarSize : 0;
  // Along the axis: the first pane's extent, where the second begins, the second's extent.
  unsigned int firstExtent;
  unsigned int secondStart;
  unsigned int secondExtent;
  // With extent 200 and split size 80, the base pane gets 76, the bar 4 and the other pane 120. If
  // the second pane is the base, it starts at 120 + 4 = 124.
  if (getBase() == eSplitBaseFirst) {
    firstExtent = base;
    secondStart = s;
    secondExtent = rest;
  } else {
    firstExtent = rest;
    secondStart = rest + kBarSize;
    secondExtent = base;
  }
  mpFirst->setPosition(sPoint(0, 0));
  const int start = static_cast<int>(secondStart);
  if (stacked) {
    mpFirst->setSize(sSize(across, firstExtent));
    mpSecond->setPosition(sPoint(0, start));
    mpSecond->setSize(sSize(across, secondExtent));
  } else {
    mpFirst->setSize(sSize(firstExtent, across));
    mpSecond->setPosition(sPoint(start, 0));
    mpSecond->setSize(sSize(secondExtent, across));
  }
}

void UISplitter::eventMouseMove(sPoint const& position) {
  if (!isDragging() || getDragButton() != kButtonLeft) {
    delegate();
    return;
  }
  const bool stacked = getDirection() == eSplitDirectionStacked;
  const int d = stacked ? position.y : position.x;
  const unsigned int length = stacked ? getSize().height : getSize().width;
  UIBase* basePane = getBase() == eSplitBaseFirst ? mpFirst : mpSecond;
  // A drag stops at the base pane's minimum size plus the bar, except that the far end gives the
  // full length.
  const unsigned int smallest =
      (stacked ? basePane->getMinimumSize().height : basePane->getMinimumSize().width) + kBarSize;
  // Signed and wide, so that a negative pointer coordinate is not compared as a huge unsigned
  // number.
  const long long l = length;
  unsigned int s;
  if (getBase() == eSplitBaseFirst) {
    if (d < 0) {
      s = smallest;
    } else if (d >= l) {
      s = length;
    } else {
      s = static_cast<unsigned int>(d);
      if (s < smallest) s = smallest;
    }
  } else {
    if (d >= l) {
      s = smallest;
    } else if (d < 0) {
      s = length;
    } else {
      // Measured from the far end: in a length of 200, a pointer at 150 gives 50.
      s = static_cast<unsigned int>(l - d);
      if (s < smallest) s = smallest;
    }
  }
  mSplitSize = s;
}

void UISplitter::eventKeyDown(unsigned int, unsigned int) { delegate(); }
void UISplitter::eventKeyUp(unsigned int, unsigned int) { delegate(); }
void UISplitter::eventCustom(UIMessage const&) { delegate(); }
