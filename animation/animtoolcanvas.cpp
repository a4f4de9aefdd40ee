/*
 * Turns keys, menu choices and mouse drags on the animation canvas into scrolling, zooming and
 * edits of the selected preview object. A view pixel is the canvas centre plus zoom times the
 * animation coordinate, and the mouse code inverts that mapping. A mouse press chooses a drag mode
 * and stores an origin, each move applies the drag amount to that origin, and a release clears the
 * mode. Mode, pan key, display switches and zoom share one state word, so every change has to mask
 * out its own bits.
 */
#include <algorithm>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "animation/animtoolscroll.h"
#include "foundation/functor.h"
#include "ui/uimenu.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kPrimaryButton = 1;
const unsigned int kKeySpace = 32;
const unsigned int kKeyPlus = 43;
const unsigned int kKeyMinus = 45;
const unsigned int kKeyF = 70;
const unsigned int kKeyLeft = 160;
const unsigned int kKeyUp = 161;
const unsigned int kKeyRight = 162;
const unsigned int kKeyDown = 163;
const unsigned int kKeyHome = 166;
// Half the handle of a generator or nested animation, in view pixels.
const int kHandleReach = 16;

typedef AnimationForm::AnimationView AnimationView;
typedef Functor<AnimationView, void, void> ViewAction;

// Takes 64 bits so that the sum of an origin and a drag cannot overflow before it is limited: 600
// gives 511 and -600 gives -512.
int clampPosition(s64 value) {
  return static_cast<int>(std::min<s64>(std::max<s64>(value, AnimationView::kPositionMin),
                                        AnimationView::kPositionMax));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnimationForm

AnimationForm::AnimationForm(AnimToolAccess* tool)
    : UIForm(eFormAttributeScrollBar), mpTool(tool), mpView(nullptr) {
  mpView = new AnimationView(this, tool);
  mpView->setPosition(sPoint(0, 0));
  mpView->setSize(sSize(AnimationView::kCanvasSize, AnimationView::kCanvasSize));
  addClient(mpView);
  // The client region has to match the view's size for scrolling to reach the whole canvas;
  // setZoom changes the two together.
  setClientRegion(sRect(0, 0, AnimationView::kCanvasSize, AnimationView::kCanvasSize));
}

// ---------------------------------------------------------------------------------------------
// AnimationForm::AnimationView

AnimationView::AnimationView(AnimationForm* form, AnimToolAccess* tool)
    : UIBase(0),
      mpTool(tool),
      mpForm(form),
      mBackgroundColor(sColor::Black),
      mDragOrigin(0, 0),
      mState(kStateGrid | kStateCurve | (1u << kZoomShift)) {
  // The items marked at the start mirror the initial state word and background colour. The Grid
  // and Curve handlers only flip a bit, so a different starting mark would disagree with what is
  // drawn.
  UIMenu* menu = new UIMenu();
  menu->addItem("Grid", new ViewAction(this, &AnimationView::eventGrid), nullptr,
                UIMenu::eItemAttributeCheck, true, true);
  menu->addItem("Curve", new ViewAction(this, &AnimationView::eventCurve), nullptr,
                UIMenu::eItemAttributeCheck, true, true);
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("BGBlack", new ViewAction(this, &AnimationView::eventBGBlack), nullptr,
                UIMenu::eItemAttributeRadio, true, true);
  menu->addItem("BGRed", new ViewAction(this, &AnimationView::eventBGRed), nullptr,
                UIMenu::eItemAttributeRadio, true, false);
  menu->addItem("BGGreen", new ViewAction(this, &AnimationView::eventBGGreen), nullptr,
                UIMenu::eItemAttributeRadio, true, false);
  menu->addItem("BGBlue", new ViewAction(this, &AnimationView::eventBGBlue), nullptr,
                UIMenu::eItemAttributeRadio, true, false);
  menu->addItem("BGWhite", new ViewAction(this, &AnimationView::eventBGWhite), nullptr,
                UIMenu::eItemAttributeRadio, true, false);
  setMenu(menu);
}

sPoint AnimationView::getCenter() const {
  return sPoint(static_cast<int>(getSize().width / 2), static_cast<int>(getSize().height / 2));
}

ObjectBase* AnimationView::getSelectObject() const {
  ObjectBase* object = mpTool ? mpTool->getSelectedTrackObject() : nullptr;
  if (!object) return nullptr;
  // Tracks of any other class, which files may hold, are left alone.
  if (object->cast<AnimPrimitive>() || object->cast<AnimSequencer>()) return object;
  return nullptr;
}

// Zoom 0 and zooms above the maximum are ignored, leaving size, scroll position and state as they
// were.
void AnimationView::setZoom(unsigned int zoom) {
  const unsigned int previous = getZoom();
  if (zoom == 0 || zoom > kMaxZoom || previous == 0) return;
  // Read before the region changes, because rescaling needs the scroll position that belonged to
  // the previous zoom.
  const sPoint scroll = mpForm->getScrollBarPosition();
  const unsigned int side = static_cast<unsigned int>(kCanvasSize) * zoom;
  setSize(sSize(side, side));
  mpForm->setClientRegion(sRect(0, 0, static_cast<int>(side), static_cast<int>(side)));
  mpForm->updateClientRegion();
  mpForm->setScrollBarPosition(
      animtool_scroll::rezoomed(scroll, mpForm->getScrollBarRange(), previous, zoom));
  // The old zoom bits are cleared first, since or-ing alone would mix two zooms. From 0x70 (grid,
  // curve, zoom 1), zoom 3 gives 0x30 | 0xC0 = 0xF0.
  mState = (mState & ~(kZoomMask << kZoomShift)) | (zoom << kZoomShift);
}

// ---------------------------------------------------------------------------------------------
// Keys

void AnimationView::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  // Keys are handled in two passes: the first switch changes the view and works without a
  // selection, the second needs a selected object.
  const unsigned int zoom = getZoom();
  switch (keyCode) {
    case kKeyPlus:
      if (zoom < kMaxZoom) setZoom(zoom + 1);
      break;
    case kKeyMinus:
      if (zoom > 1) setZoom(zoom - 1);
      break;
    case kKeySpace:
      mState |= kStatePanKey;
      break;
    case kKeyHome:
      // Skipped during a drag, because a pan computes its scroll position from the origin stored
      // at the press and the next move would undo the jump.
      if (!isDragging()) {
        const sSize range = mpForm->getScrollBarRange();
        mpForm->setScrollBarPosition(sPoint(
            animtool_scroll::toScroll((static_cast<s64>(getSize().width) - range.width) / 2),
            animtool_scroll::toScroll((static_cast<s64>(getSize().height) - range.height) / 2)));
      }
      break;
    default:
      break;
  }

  ObjectBase* object = getSelectObject();
  if (!object) return;
  AnimPrimitive* primitive = object->cast<AnimPrimitive>();
  AnimSequencer* nested = primitive ? nullptr : object->cast<AnimSequencer>();
  // getSelectObject returns only primitives and nested players, so nested is not null whenever
  // primitive is.
  sPoint position = primitive ? primitive->getPosition() : nested->getPosition();
  sSize size = primitive ? primitive->getSize() : sSize(0, 0);
  const unsigned int z = getZoom();
  // Anything other than a collision moves by one unit even with Shift held.
  const bool resize = (combinationKey & UISystem::eCombinationShift) != 0 && primitive &&
                      object->cast<AnimCollision>();

  switch (keyCode) {
    case kKeyF: {
      // Adding 512 turns an animation coordinate into a canvas pixel at zoom 1: position 0 becomes
      // 512, the middle of the canvas.
      mpForm->setScrollBarPosition(animtool_scroll::centredOn(static_cast<s64>(position.x) + 512,
                                                              static_cast<s64>(position.y) + 512, z,
                                                              mpForm->getScrollBarRange()));
      break;
    }
    // Resizing keeps the collision's top-left corner, position - size / 2, where it is.
    // Shrinking a side already 0 changes nothing: the size is unsigned.
    case kKeyLeft:
      if (!resize) {
        position.x -= 1;
      } else if (size.width != 0) {
        // Halving rounds down, so the half size drops only when an even side shrinks. Position 20
        // with width 10 has its edge at 15; width 9 needs position 19 to keep it there, and width
        // 8 then needs no further move.
        if (size.width % 2 == 0) position.x -= 1;
        size.width -= 1;
      }
      break;
    case kKeyRight:
      if (!resize) {
        position.x += 1;
      } else {
        // The reverse of shrinking: the half size grows only when an odd side does, so position 19
        // with width 9 becomes 20 with width 10, the edge staying at 15.
        if (size.width % 2 == 1) position.x += 1;
        size.width += 1;
      }
      break;
    case kKeyUp:
      if (!resize) {
        position.y -= 1;
      } else if (size.height != 0) {
        // Up shortens and Down lengthens the box, with the same parity rule as for the width.
        if (size.height % 2 == 0) position.y -= 1;
        size.height -= 1;
      }
      break;
    case kKeyDown:
      if (!resize) {
        position.y += 1;
      } else {
        if (size.height % 2 == 1) position.y += 1;
        size.height += 1;
      }
      break;
    default:
      break;
  }
  // Runs for every key once an object is selected; keys that are not arrows write the values back
  // unchanged.
  if (primitive) {
    primitive->setPosition(position);
    primitive->setSize(size);
  } else {
    nested->setPosition(position);
  }
}

void AnimationView::eventKeyUp(unsigned int keyCode, unsigned int combinationKey) {
  if (keyCode == kKeySpace && combinationKey == 0) mState &= ~kStatePanKey;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void AnimationView::eventMouseDown(sPoint const& position, unsigned int button) {
  // Cleared first, so a press that hits nothing leaves no mode behind for the moves that follow.
  mState &= ~kDragModeMask;
  if (button != kPrimaryButton || !mpTool || !mpTool->getPreviewPlayer()) return;
  if (mState & kStatePanKey) {
    // For a pan the origin is a scroll position; in the other modes it is a point in animation
    // coordinates. This branch precedes the selection test, so panning needs no selected object.
    mDragOrigin = mpForm->getScrollBarPosition();
    mState |= eDragPan;
    return;
  }
  ObjectBase* object = getSelectObject();
  if (!object) return;
  const sPoint c = getCenter();
  const s64 z = getZoom();
  if (AnimCell* cell = object->cast<AnimCell>()) {
    const sPoint p = cell->getPosition();
    const sSize s = cell->getSize();
    // The cell's edges in view pixels, both inclusive. At zoom 2 the centre is 1024, so a cell at
    // 10 with width 8 spans 1024 + 2 * 6 = 1036 to 1024 + 2 * 14 = 1052.
    const s64 left = c.x + z * (static_cast<s64>(p.x) - s.width / 2);
    const s64 right = c.x + z * (static_cast<s64>(p.x) + s.width / 2);
    const s64 top = c.y + z * (static_cast<s64>(p.y) - s.height / 2);
    const s64 bottom = c.y + z * (static_cast<s64>(p.y) + s.height / 2);
    if (position.x >= left && position.x <= right && position.y >= top && position.y <= bottom) {
      mDragOrigin = p;
      mState |= eDragCell;
    }
  } else if (object->cast<AnimCollision>()) {
    // A collision is drawn afresh from wherever the press lands, with no hit test. The press point
    // becomes one corner: at zoom 2, pixel 1044 gives (1044 - 1024) / 2 = 10. The box itself
    // changes only on the first move.
    mDragOrigin =
        sPoint(static_cast<int>((position.x - c.x) / z), static_cast<int>((position.y - c.y) / z));
    mState |= eDragCollision;
  } else {
    AnimGenerator* generator = object->cast<AnimGenerator>();
    AnimSequencer* nested = object->cast<AnimSequencer>();
    if (!generator && !nested) return;
    const sPoint p = generator ? generator->getPosition() : nested->getPosition();
    // The distance is measured in view pixels, so the handle keeps its size at every zoom: 16
    // pixels away hits, 17 misses.
    const s64 dx = position.x - (c.x + z * p.x);
    const s64 dy = position.y - (c.y + z * p.y);
    if (dx >= -kHandleReach && dx <= kHandleReach && dy >= -kHandleReach && dy <= kHandleReach) {
      mDragOrigin = p;
      mState |= generator ? eDragGenerator : eDragSequencer;
    }
  }
}

void AnimationView::eventMouseMove(sPoint const&) {
  if (!isDragging() || getDragButton() != kPrimaryButton) return;
  const unsigned int mode = getDragMode();
  if (mode == eDragNone) return;
  const sPoint amount = getDragAmount();
  if (mode == eDragPan) {
    // Subtracting makes the canvas follow the mouse: dragging right lowers the scroll position.
    mpForm->setScrollBarPosition(mDragOrigin - amount);
    return;
  }
  ObjectBase* object = getSelectObject();
  if (!object) return;
  const int z = static_cast<int>(getZoom());
  // The amount is added to the stored origin, not to the current position, so the remainders lost
  // in the division do not build up. At zoom 4, a drag of 7 pixels moves by 1.
  const sPoint q(clampPosition(static_cast<s64>(mDragOrigin.x) + amount.x / z),
                 clampPosition(static_cast<s64>(mDragOrigin.y) + amount.y / z));
  // The object's class decides what the drag does, not the mode it started in.
  if (AnimCollision* collision = object->cast<AnimCollision>()) {
    // The box spans the press point and the current point. From 10 to 25 the size is 15 and the
    // position 35 / 2 = 17, so the left edge is 17 - 7 = 10. The absolute value lets the drag go
    // either way, as sizes are unsigned.
    const s64 dx = static_cast<s64>(q.x) - mDragOrigin.x;
    const s64 dy = static_cast<s64>(q.y) - mDragOrigin.y;
    collision->setSize(sSize(static_cast<unsigned int>(dx < 0 ? -dx : dx),
                             static_cast<unsigned int>(dy < 0 ? -dy : dy)));
    collision->setPosition(sPoint(static_cast<int>((static_cast<s64>(mDragOrigin.x) + q.x) / 2),
                                  static_cast<int>((static_cast<s64>(mDragOrigin.y) + q.y) / 2)));
  } else if (AnimPrimitive* primitive = object->cast<AnimPrimitive>()) {
    // The collision test has to come first: a collision is a primitive too and would only be moved
    // here.
    primitive->setPosition(q);
  } else if (AnimSequencer* nested = object->cast<AnimSequencer>()) {
    nested->setPosition(q);
  }
}

// Releasing any button ends the drag. Nothing is left to commit, since each move has already
// written to the object or the scroll bars.
void AnimationView::eventMouseUp(sPoint const&, unsigned int) { mState &= ~kDragModeMask; }
