/*
 * Turns mouse presses and releases into functor calls, draws the buttons, and lays out the
 * children of a titled group. A press sinks the border; the release runs the click functor if it
 * lands inside, then raises the border, and painting shows whichever style is set. The variants
 * paint through paintButton and add their own sign. The slide button also sends its target
 * begin-edit and end-edit messages around a drag.
 */
#include "ui/uibutton.h"

#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// The left button alone; a chord with any other button neither presses nor clicks.
const unsigned int kPrimaryButton = 1;

bool holds(sSize const& size, sPoint const& point) { return sRect(size).intersect(point); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIButton

UIButton::UIButton() : UIBase(0), mpFunctor(nullptr), mpCaption(nullptr) {
  setBorderStyle(eBorderStyleConvex);
}

UIButton::~UIButton() { delete mpFunctor; }

// Takes ownership of functor; null leaves the button without an action. Without the early return,
// setting the current functor again would delete it and then keep the dead pointer.
void UIButton::setClickFunctor(ClickFunctor* functor) {
  if (functor == mpFunctor) return;
  delete mpFunctor;
  mpFunctor = functor;
}

void UIButton::eventMouseDown(sPoint const&, unsigned int button) {
  if (button == kPrimaryButton) setBorderStyle(eBorderStyleConcave);
}

void UIButton::eventMouseUp(sPoint const& position, unsigned int button) {
  // The functor runs before the border is reset, so a click handler must leave the button alive
  // until it returns.
  if (mpFunctor && button == kPrimaryButton && holds(getSize(), position)) (*mpFunctor)(this);
  setBorderStyle(eBorderStyleConvex);
}

void UIButton::paintButton(UIPainter* painter, const char* caption) {
  UISystem* ui = UISystem::getInstance();
  const sRect rect(getSize());
  painter->drawRect(rect, ui->WindowColor);
  drawBorder(painter);
  if (caption) painter->drawString(rect, caption, ui->FontColor, UIPainter::eAlignmentCenterCenter);
}

void UIButton::eventPaint(UIPainter* painter) { paintButton(painter, mpCaption); }

// ---------------------------------------------------------------------------------------------
// UISpinButton and UIPulldownButton

UISpinButton::UISpinButton(eDirection direction) : UIButton(), mDirection(direction) {}

void UISpinButton::eventPaint(UIPainter* painter) {
  paintButton(painter, nullptr);
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  const int l = 0, t = 0, r = w, b = h;
  const sColor color = UISystem::getInstance()->FontColor;
  // Each triangle stays 3 pixels inside the edges: on a 16 by 16 button, left has its tip at (3,
  // 8) and its base from (13, 3) to (13, 13).
  switch (mDirection) {
    case eDirectionLeft:
      painter->drawTriangle(sPoint(l + 3, t + h / 2), sPoint(r - 3, t + 3), sPoint(r - 3, b - 3),
                            color);
      break;
    case eDirectionRight:
      painter->drawTriangle(sPoint(r - 3, t + h / 2), sPoint(l + 3, t + 3), sPoint(l + 3, b - 3),
                            color);
      break;
    case eDirectionUp:
      painter->drawTriangle(sPoint(l + w / 2, t + 3), sPoint(l + 3, b - 3), sPoint(r - 3, b - 3),
                            color);
      break;
    case eDirectionDown:
      painter->drawTriangle(sPoint(l + w / 2, b - 3), sPoint(l + 3, t + 3), sPoint(r - 3, t + 3),
                            color);
      break;
  }
}

UIPulldownButton::UIPulldownButton() : UIButton() {}

void UIPulldownButton::eventPaint(UIPainter* painter) {
  paintButton(painter, nullptr);
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  painter->drawTriangle(sPoint(w / 2, h - 3), sPoint(3, 3), sPoint(w - 3, 3),
                        UISystem::getInstance()->FontColor);
}

// ---------------------------------------------------------------------------------------------
// UISlideButton

UISlideButton::UISlideButton() : UIButton(), mpSlideFunctor(nullptr), mpTarget(nullptr) {}

UISlideButton::~UISlideButton() { delete mpSlideFunctor; }

int UISlideButton::getSlideAmount() const { return isDragging() ? getDragAmount().y : 0; }

void UISlideButton::eventMouseDown(sPoint const& position, unsigned int button) {
  UIButton::eventMouseDown(position, button);
  // Sent for every mouse button, as is the end-edit on release, so the two stay paired.
  if (mpTarget) mpTarget->sendMessage(UIBeginEditMessage(), this);
}

void UISlideButton::eventMouseUp(sPoint const& position, unsigned int button) {
  UIButton::eventMouseUp(position, button);
  if (mpTarget) mpTarget->sendMessage(UIEndEditMessage(), this);
}

void UISlideButton::eventMouseMove(sPoint const&) {
  // Moves without a drag get here too; the functor then reads 0 from getSlideAmount.
  if (mpSlideFunctor) (*mpSlideFunctor)(this);
}

void UISlideButton::eventPaint(UIPainter* painter) { paintButton(painter, "~"); }

// ---------------------------------------------------------------------------------------------
// UIGroup

UIGroup::UIGroup(const char* title) : UIBase(0), mpTitle(title) {}

// Children flow left to right in rows, and the bottom of extent tells where the next row can
// start. With width 100 and three children of 40 by 20, two go to (0, 16) and (42, 16); the third
// would need 84 + 40 + 2 = 126, so it wraps to (0, 38), and the group becomes 100 by 58. Hidden
// children take up room as well.
void UIGroup::align(unsigned int width) {
  sRect extent(0, 0, 0, kTitleHeight);
  sPoint cursor(0, kTitleHeight);
  for (LinkIterator<UIBase> it = getChildrenBegin(); it != getChildrenEnd(); ++it) {
    UIBase* child = *it;
    if (child->getAttribute() & eAttributeLayout) {
      // A layout child fills a whole row at the full width, with no gap above it.
      child->setPosition(sPoint(0, extent.bottom));
      child->setSize(sSize(width, child->getSize().height));
      extent |= child->getRelRegion();
      cursor = sPoint(0, extent.bottom + kGap);
      continue;
    }
    const unsigned int childWidth = child->getSize().width;
    // The trailing gap counts: at width 100 a child of 98 fits an empty row, one of 99 wraps.
    if (static_cast<unsigned int>(cursor.x) + childWidth + kGap > width) {
      child->setPosition(sPoint(0, extent.bottom + kGap));
      cursor = sPoint(static_cast<int>(childWidth) + kGap, extent.bottom + kGap);
    } else {
      child->setPosition(cursor);
      cursor.x += static_cast<int>(childWidth) + kGap;
    }
    extent |= child->getRelRegion();
  }
  const unsigned int extentWidth = static_cast<unsigned int>(extent.right);
  // The handlers below pass the group's own width, so a wide child can widen the group, but
  // nothing here narrows it again.
  setSize(
      sSize(extentWidth > width ? extentWidth : width, static_cast<unsigned int>(extent.bottom)));
}

void UIGroup::update(float delta) {
  // Placed again on each update, so children added or resized since the last one fall into line.
  align(getSize().width);
  UIBase::update(delta);
}

void UIGroup::eventCreate() { align(getSize().width); }

void UIGroup::eventSize() {
  align(getSize().width);
  UIBase::eventSize();
}

void UIGroup::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const sRect bar(2, 2, static_cast<int>(getSize().width) - 2, kTitleHeight);
  painter->drawRect(bar, ui->ActiveTitleBarColor);
  if (mpTitle)
    painter->drawString(bar, mpTitle, ui->ActiveTitleFontColor, UIPainter::eAlignmentLeftCenter);
}

void UIGroup::eventKeyDown(unsigned int, unsigned int) { delegate(); }
void UIGroup::eventKeyUp(unsigned int, unsigned int) { delegate(); }
void UIGroup::eventCustom(UIMessage const&) { delegate(); }
