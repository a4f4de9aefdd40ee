// Two panes stacked or side by side with a 4-pixel bar between them that the left button drags.
// One pane, the base pane, has the split size: its extent along the axis plus the bar. The
// sequence and animation editors build their layouts from nested splitters.
#pragma once

#include "foundation/types.h"
#include "ui/uibase.h"

class UISplitter : public UIBase {
 public:
  enum eSplitDirection {
    eSplitDirectionStacked = 0,     // the split size is a height
    eSplitDirectionSideBySide = 1,  // the split size is a width
  };
  enum eSplitBase {
    eSplitBaseFirst = 0,   // the split size belongs to the first pane
    eSplitBaseSecond = 1,  // to the second
  };

  static const unsigned int kBarSize = 4;
  static const unsigned int kMinimumSplitSize = 8;

  // Owns both panes, added as children in this order; a split size below 8 becomes 8.
  UISplitter(UIBase* first, UIBase* second, eSplitDirection direction, unsigned int splitSize,
             eSplitBase base);

  unsigned int getSplitSize() const { return mSplitSize; }
  eSplitDirection getDirection() const {
    return static_cast<eSplitDirection>(mSplit & kDirectionBit);
  }
  eSplitBase getBase() const { return static_cast<eSplitBase>((mSplit & kBaseBit) >> 1); }
  UIBase* getFirstPane() const { return mpFirst; }
  UIBase* getSecondPane() const { return mpSecond; }

  // Lays the panes out, then updates them.
  void update(float delta) override;
  // A left-button drag moves the split, taking effect at the next update; any other move goes
  // to the parent.
  void eventMouseMove(sPoint const& position) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
  void eventKeyUp(unsigned int keyCode, unsigned int combinationKey) override;
  void eventCustom(UIMessage const& message) override;

 private:
  static const u32 kDirectionBit = 1;
  static const u32 kBaseBit = 2;

  void layout();

  u32 mSplit;  // bit 0 direction, bit 1 base
  u32 mSplitSize;
  UIBase* mpFirst;   // owned as a child
  UIBase* mpSecond;  // owned as a child
};
