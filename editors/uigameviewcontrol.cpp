/*
 * Draws draggable handles for a position and for an angle, and turns mouse movement into new
 * property values. A press on the left button begins an edit, moves write the property at once,
 * and the release ends the edit. The position handle adds the whole drag distance to the value
 * saved at the press, while the direction handle needs no saved value and takes its angle from
 * where the pointer is. Hit tests and drawing both start from the control's position in view
 * coordinates, so the shapes they use have to agree. A static object registers the functions
 * through which the UI system reaches the controls.
 */
#include "editors/uigameviewcontrol.h"

#include <cmath>

#include "foundation/debug.h"
#include "foundation/fixedmath.h"
#include "object/property.h"
#include "ui/uimessage.h"
#include "ui/uipainter.h"
#include "ui/upcalls.h"

namespace {

const unsigned int kLeftButton = 1;
// Arrow length and where the heads begin, in view units.
const int kArrowLength = 64;
// The head takes the last 8 of the arrow's 64 units and is 3 wide to each side, the same half
// width as the arrows' hit rectangles.
const int kArrowHeadBase = 56;
const int kArrowHeadHalf = 3;
// The direction arrow: its tip, its head's corners, and the box its hit test takes around it.
const int kDirectionLength = 96;
const int kDirectionHeadBase = 88;
const int kDirectionHeadHalf = 4;
const int kDirectionBoxOffset = 48;
const int kDirectionBoxHalfAcross = 4;
const int kDirectionBoxHalfAlong = 96;
// The degrees of the dragged direction come from radians with this value of pi.
const float kDirectionPi = 3.1415925f;

const sColor kPositionYDragColor{255, 128, 128, 255};
const sColor kPositionXDragColor{128, 255, 128, 255};
const sColor kDirectionDragColor{255, 255, 128, 255};

// Takes the rectangle by value, so the shared static shapes passed in stay relative to the
// position.
sRect moved(sRect rect, sPoint const& by) {
  rect.translateRel(by);
  return rect;
}

sVector toFixed(sPoint const& point) { return sVector(sFixed(point.x, 16), sFixed(point.y, 16)); }

sPoint toWhole(sVector const& point) {
  return sPoint(static_cast<int>(point.x), static_cast<int>(point.y));
}

// The UI system reaches the controls through these.
UIBase* elementOf(UIGameViewControl* control) { return control; }
unsigned int viewOf(const UIGameViewControl* control) { return control->getView(); }
void drawControl(UIGameViewControl* control, UIPainter* painter) { control->draw(painter); }

// The constructor of the file-scope object below runs during static initialization and hands over
// the three functions as pointers, so their user needs no definition of the control classes.
struct sGameViewControlRegistration {
  sGameViewControlRegistration() { GameViewControls::set(elementOf, viewOf, drawControl); }
} gGameViewControlRegistration;

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIGameViewControl

UIGameViewControl::UIGameViewControl(PropertyBase* property)
    : UIControl(property, false, kCurrentIndex, 0), mView(kAllViews) {}

UIGameViewControl::~UIGameViewControl() {}

// ---------------------------------------------------------------------------------------------
// UIPositionControl

sRect UIPositionControl::mCenterCube(-8, -8, 8, 8);
// The lengths repeat kArrowLength, with negative y for up. Change them together, or the arrow
// drawn and the area that takes the mouse drift apart.
sRect UIPositionControl::mUpArrow(-3, -64, 3, 0);
sRect UIPositionControl::mRightArrow(0, -3, 64, 3);

UIPositionControl::UIPositionControl(PropertyBase* property)
    : UIGameViewControl(property),
      mStartValue(sFixed::Zero, sFixed::Zero),
      mDragMode(eDragModeNone) {
  DEV_CHECK(property->getType() == ePropertyVector, "Invalid property type.");
}

UIPositionControl::~UIPositionControl() {}

UIBase* UIPositionControl::intersect(sPoint const& point, sRect const&) {
  if (!isVisible()) return nullptr;
  const sPoint& p = getPosition();
  // The three parts are tested as one shape here; which of them was hit is decided again in
  // eventMouseDown.
  if (moved(mCenterCube, p).intersect(point) || moved(mUpArrow, p).intersect(point) ||
      moved(mRightArrow, p).intersect(point))
    return this;
  return nullptr;
}

void UIPositionControl::eventMouseDown(sPoint const& point, unsigned int button) {
  if (button != kLeftButton) {
    mDragMode = eDragModeNone;
    return;
  }
  sendMessage(UIBeginEditMessage(), this);
  // Kept unchanged through the drag as the base to which each move adds its distance.
  mStartValue = getProperty()->getByType<sVector>(getIndex());
  const sPoint& p = getPosition();
  // The square comes first because both arrows start inside it: five units above the position lies
  // in the square and in the up arrow, and has to move freely. The last branch tests nothing,
  // since a press that passed intersect and missed the other two is on the right arrow.
  if (moved(mCenterCube, p).intersect(point)) {
    mDragMode = eDragModeFree;
  } else if (moved(mUpArrow, p).intersect(point)) {
    mDragMode = eDragModeY;
  } else {
    mDragMode = eDragModeX;
  }
}

void UIPositionControl::eventMouseMove(sPoint const&) {
  if (mDragMode == eDragModeNone) return;
  // The whole distance from the press each time, never a step on the last value.
  const sVector amount = toFixed(getDragAmount());
  sVector value = mStartValue;
  // Each test excludes the other axis, so free mode passes both. From (100, 50) with a drag of
  // (10, 7), free gives (110, 57), X gives (110, 50) and Y gives (100, 57).
  if (mDragMode != eDragModeY) value.x += amount.x;
  if (mDragMode != eDragModeX) value.y += amount.y;
  getProperty()->setByType<sVector>(value, getIndex());
}

void UIPositionControl::eventMouseUp(sPoint const&, unsigned int) {
  if (mDragMode == eDragModeNone) return;
  // The mode is reset after the message, so a receiver can still ask which part was dragged.
  sendMessage(UIEndEditMessage(), this);
  mDragMode = eDragModeNone;
}

void UIPositionControl::draw(UIPainter* painter) {
  const sPoint& p = getPosition();
  const sColor yColor = mDragMode == eDragModeY ? kPositionYDragColor : sColor::Red;
  // At position (100, 100) the tip is (100, 36) and the head's corners are (97, 44) and (103, 44).
  const sPoint yTip(p.x, p.y - kArrowLength);
  painter->drawLine(yTip, p, yColor);
  painter->drawTriangle(yTip, sPoint(p.x - kArrowHeadHalf, p.y - kArrowHeadBase),
                        sPoint(p.x + kArrowHeadHalf, p.y - kArrowHeadBase), yColor);
  const sColor xColor = mDragMode == eDragModeX ? kPositionXDragColor : sColor::Green;
  const sPoint xTip(p.x + kArrowLength, p.y);
  painter->drawLine(p, xTip, xColor);
  painter->drawTriangle(xTip, sPoint(p.x + kArrowHeadBase, p.y - kArrowHeadHalf),
                        sPoint(p.x + kArrowHeadBase, p.y + kArrowHeadHalf), xColor);
  // Drawn last, so the square covers the inner ends of both arrows.
  painter->drawRect(moved(mCenterCube, p),
                    mDragMode == eDragModeFree ? sColor::White : sColor::Gray);
}

// ---------------------------------------------------------------------------------------------
// UIDirectionControl

UIDirectionControl::UIDirectionControl(PropertyBase* property) : UIGameViewControl(property) {
  DEV_CHECK(property->getType() == ePropertyFixed, "Invalid property type.");
}

UIDirectionControl::~UIDirectionControl() {}

// The box turns with the arrow: rather than rotating a rectangle, the point's offset from the
// box's centre is measured along the arrow's two unit axes. At angle 0 across is (1, 0) and along
// is (0, -1); at 90 they are (0, 1) and (1, 0).
UIBase* UIDirectionControl::intersect(sPoint const& point, sRect const&) {
  if (!isVisible()) return nullptr;
  const sFixed angle = getProperty()->getByType<sFixed>(getIndex());
  const sVector across(TrigonometricalFunction::getCos(angle),
                       TrigonometricalFunction::getSin(angle));
  const sFixed turned = angle - sFixed(90, 16);
  // The direction the arrow is drawn in.
  const sVector along(TrigonometricalFunction::getCos(turned),
                      TrigonometricalFunction::getSin(turned));
  const sVector center = toFixed(getPosition()) + along * sFixed(kDirectionBoxOffset, 16);
  const sVector d = toFixed(point) - center;
  // At angle 0 and position (100, 100) the centre is (100, 52). Point (103, 40) is 3 across and 12
  // along, a hit; (105, 40) is 5 across and misses.
  return d.dot(across).abs() <= sFixed(kDirectionBoxHalfAcross, 16) &&
                 d.dot(along).abs() <= sFixed(kDirectionBoxHalfAlong, 16)
             ? this
             : nullptr;
}

void UIDirectionControl::eventMouseDown(sPoint const&, unsigned int button) {
  if (button == kLeftButton) sendMessage(UIBeginEditMessage(), this);
}

// The arrow turns to face the pointer, so the place where it was grabbed along its length does not
// matter.
void UIDirectionControl::eventMouseMove(sPoint const& point) {
  if (!isDragging()) return;
  const sPoint d = point - getPosition();
  float angle;
  // The 90 added turns atan2's zero, positive x, into this property's 90. An offset of (10, -10)
  // gives 45, and (-10, -10) gives -45, not 315, because fmod keeps the sign.
  if (d.x != 0) {
    // In (-90, 270].
    angle = std::fmod(90.0f + std::atan2(static_cast<float>(d.y), static_cast<float>(d.x)) *
                                  180.0f / kDirectionPi,
                      360.0f);
  } else {
    // Straight above is 0 and straight below is 180; a pointer exactly on the position counts as
    // below.
    angle = d.y >= 0 ? 180.0f : 0.0f;
  }
  getProperty()->setByType<sFixed>(sFixed(angle), kCurrentIndex);
}

void UIDirectionControl::eventMouseUp(sPoint const&, unsigned int) {
  if (isDragging()) sendMessage(UIEndEditMessage(), this);
}

void UIDirectionControl::draw(UIPainter* painter) {
  const sPoint& p = getPosition();
  // The arrow is laid out pointing to negative y around the origin, then turned by the angle and
  // moved to the position. At 90 degrees and (100, 100) the local tip (0, -96) lands at (196,
  // 100), which matches the along axis in intersect.
  const sMatrix transform(sVector(sFixed::One, sFixed::One),
                          getProperty()->getByType<sFixed>(getIndex()), toFixed(p));
  const sPoint tip =
      toWhole(transform.transform(sVector(sFixed::Zero, sFixed(-kDirectionLength, 16))));
  const sPoint left = toWhole(transform.transform(
      sVector(sFixed(-kDirectionHeadHalf, 16), sFixed(-kDirectionHeadBase, 16))));
  const sPoint right = toWhole(transform.transform(
      sVector(sFixed(kDirectionHeadHalf, 16), sFixed(-kDirectionHeadBase, 16))));
  const sColor color = isDragging() ? kDirectionDragColor : sColor::Yellow;
  painter->drawLine(p, tip, color);
  painter->drawTriangle(tip, left, right, color);
}
