/*
 * Shows client elements inside a region of a form, optionally flowing them into rows and scrolling
 * them. Clients are children of an inner holder, not of the form, so the holder can shift and clip
 * them while the scroll bars stay in place. Every update runs updateClientRegion first: it
 * arranges the clients, decides which bars are needed, and gives the holder its place, size and
 * scroll offset. The holder's updateRegion then applies that offset to the children, and wheel
 * input on the holder goes to the bars, whose positions are read at the next update.
 */
#include "ui/uiform.h"

#include "ui/uipainter.h"
#include "ui/uiscrollbar.h"
#include "ui/uisystem.h"

// ---------------------------------------------------------------------------------------------
// UIForm::UIClientHolder

UIForm::UIClientHolder::UIClientHolder(UIForm* form)
    : UIBase(0), mpForm(form), mClientPosition(0, 0) {}

// Moves the children's origin by the scroll offset but passes on the holder's own draw region
// unshifted, so scrolled clients are cut off at the holder's edges. With an offset of -30 a client
// at 50 appears at 20.
void UIForm::UIClientHolder::updateRegion(sRect const& parentAbsRegion,
                                          sRect const& parentDrawRegion) {
  placeRegion(parentAbsRegion, parentDrawRegion);
  sRect shifted = getAbsRegion();
  shifted.translateRel(mClientPosition);
  const sRect draw = getDrawRegion();
  for (LinkIterator<UIBase> it = getChildrenBegin(); it != getChildrenEnd(); ++it)
    (*it)->updateRegion(shifted, draw);
}

void UIForm::UIClientHolder::eventMouseWheel(sPoint const& amount) {
  // The bars exist only when the form was built with this attribute, so the test must come before
  // they are used.
  if (!(mpForm->getFormAttribute() & eFormAttributeScrollBar)) {
    delegate();
    return;
  }
  if (amount.x != 0) mpForm->getHorizontalBar()->sendMessage(UIMouseWheelMessage(amount), this);
  if (amount.y != 0) mpForm->getVerticalBar()->sendMessage(UIMouseWheelMessage(amount), this);
}

// The holder takes no part in these events and passes them on, so that it does not swallow what
// its clients leave unhandled.
void UIForm::UIClientHolder::eventKeyDown(unsigned int, unsigned int) { delegate(); }
void UIForm::UIClientHolder::eventKeyUp(unsigned int, unsigned int) { delegate(); }
void UIForm::UIClientHolder::eventBeginEdit() { delegate(); }
void UIForm::UIClientHolder::eventEndEdit() { delegate(); }
void UIForm::UIClientHolder::eventCustom(UIMessage const&) { delegate(); }

// ---------------------------------------------------------------------------------------------
// UIForm

UIForm::UIForm(unsigned int formAttribute)
    : UIBase(0),
      mpClientHolder(nullptr),
      mClientRegion(0, 0, 0, 0),
      mLastSize(0, 0),
      mFormAttribute(formAttribute),
      mFormStatus(0),
      mLineGap(0),
      mpHorizontalBar(nullptr),
      mpVerticalBar(nullptr) {
  if (formAttribute & eFormAttributeScrollBar) {
    mpHorizontalBar = new UIScrollBar(UIScrollBar::eBarDirectionHorizontal);
    mpVerticalBar = new UIScrollBar(UIScrollBar::eBarDirectionVertical);
    add(mpHorizontalBar);
    add(mpVerticalBar);
    // Both start hidden; updateClientRegion shows a bar once the content is larger than the
    // region.
    mpHorizontalBar->sendMessage(UIHideMessage(), nullptr);
    mpVerticalBar->sendMessage(UIHideMessage(), nullptr);
  }
  mpClientHolder = new UIClientHolder(this);
  add(mpClientHolder);
}

void UIForm::addClient(UIBase* client) { mpClientHolder->add(client); }

void UIForm::removeClient() { mpClientHolder->removeChildren(); }

void UIForm::setScrollBarPosition(sPoint const& position) {
  if (mpHorizontalBar) mpHorizontalBar->setBarPosition(position.x);
  if (mpVerticalBar) mpVerticalBar->setBarPosition(position.y);
}

sPoint UIForm::getScrollBarPosition() const {
  return sPoint(mpHorizontalBar ? mpHorizontalBar->getBarPosition() : 0,
                mpVerticalBar ? mpVerticalBar->getBarPosition() : 0);
}

sSize UIForm::getScrollBarRange() const {
  return sSize(mpHorizontalBar ? mpHorizontalBar->getBarRange() : 0,
               mpVerticalBar ? mpVerticalBar->getBarRange() : 0);
}

// Turns the clients' extent from the holder's coordinates into the form's. The scroll offset is
// not added.
sRect UIForm::getClientExistRegion() const {
  sRect region = mpClientHolder->getChildrenRegion();
  region.translateRel(mpClientHolder->getPosition());
  return region;
}

// Places clients left to right and returns the extent they need. A layout client gets a row of its
// own at full width. Others wrap when client and gap no longer fit: at width 100 with a gap of 4,
// clients 40 wide go to 0 and 44, and the third, needing 88 + 44 = 132, starts a new row. A client
// wider than the width still gets placed, and the returned width then exceeds the one given, which
// updateClientRegion relies on.
sSize UIForm::alignClient(unsigned int width) {
  sRect extent(0, 0, 0, 0);
  sPoint cursor(0, 0);
  for (LinkIterator<UIBase> it = mpClientHolder->getChildrenBegin();
       it != mpClientHolder->getChildrenEnd(); ++it) {
    UIBase* client = *it;
    if (client->getAttribute() & eAttributeLayout) {
      const bool first = it == mpClientHolder->getChildrenBegin();
      client->setPosition(sPoint(0, first ? extent.bottom : extent.bottom + mLineGap));
      client->setSize(sSize(width, client->getSize().height));
      extent |= client->getRelRegion();
      cursor = sPoint(0, extent.bottom + kFlowGap);
      continue;
    }
    const unsigned int clientWidth = client->getSize().width;
    if (static_cast<unsigned int>(cursor.x) + clientWidth + kFlowGap > width) {
      client->setPosition(sPoint(0, extent.bottom + kFlowGap));
      cursor = sPoint(static_cast<int>(clientWidth) + kFlowGap, extent.bottom + kFlowGap);
    } else {
      client->setPosition(cursor);
      cursor.x += static_cast<int>(clientWidth) + kFlowGap;
    }
    extent |= client->getRelRegion();
  }
  return sSize(static_cast<unsigned int>(extent.right), static_cast<unsigned int>(extent.bottom));
}

void UIForm::updateClientRegion() {
  const sRect whole(getSize());
  // Rectangles apart give (0, 0, 0, 0).
  sRect region = whole & mClientRegion;
  const bool bars = (mFormAttribute & eFormAttributeScrollBar) != 0;
  if (mFormAttribute & eFormAttributeFlowLayout) {
    unsigned int width = region.getWidth();
    const sSize needed = alignClient(width);
    if (bars) {
      // A client is wider than the region, so the rows are laid out again at the needed width and
      // layout clients stretch across the whole scrollable content.
      if (width < needed.width) {
        alignClient(needed.width);
      } else if (region.getHeight() < needed.height) {
        // Too tall, so a vertical bar will take part of the width and the rows are laid out in
        // what remains. The test keeps the unsigned subtraction from wrapping below 0. A client
        // that fitted before may now be too wide, hence the further pass.
        width = width > static_cast<unsigned int>(kBarReserve) ? width - kBarReserve : 0;
        const sSize narrowed = alignClient(width);
        if (narrowed.width > width) alignClient(narrowed.width);
      }
    }
  }
  if (bars) {
    sRect extent = mpClientHolder->getChildrenRegion();
    extent.translateRel(region.getTranslate());
    mFormStatus &= ~static_cast<u32>(eFormStatusHorizontalBar | eFormStatusVerticalBar);
    // One bar can make the other necessary. With a region of 200 by 100, a bar of 14 and content
    // of 195 by 120, the vertical bar cuts the width to 186, and 195 then needs a horizontal bar
    // too.
    bool vertical = extent.bottom > region.bottom;
    if (vertical) region.right -= kBarReserve;
    const bool horizontal = extent.right > region.right;
    if (horizontal) region.bottom -= kBarReserve;
    // The horizontal bar's 14 pixels may hide the last rows: test again so they stay reachable.
    if (horizontal && !vertical && extent.bottom > region.bottom) {
      vertical = true;
      region.right -= kBarReserve;
    }
    sPoint offset(0, 0);
    if (horizontal) {
      mFormStatus |= eFormStatusHorizontalBar;
      mpHorizontalBar->setPosition(sPoint(region.left, region.bottom));
      mpHorizontalBar->setSize(sSize(region.getWidth(), UIScrollBar::kThickness));
      mpHorizontalBar->setMinimum(0);
      // The maximum is the full content width and the range the visible part, both measured from
      // the region's left edge.
      mpHorizontalBar->setMaximum(extent.right - region.left);
      mpHorizontalBar->setBarRange(region.getWidth());
      mpHorizontalBar->sendMessage(UIShowMessage(), nullptr);
      // Negative because moving the bar forward moves the content back. A hidden bar leaves the
      // offset at 0, whatever position it still holds.
      offset.x = -mpHorizontalBar->getBarPosition();
    } else {
      mpHorizontalBar->sendMessage(UIHideMessage(), nullptr);
    }
    if (vertical) {
      mFormStatus |= eFormStatusVerticalBar;
      mpVerticalBar->setPosition(sPoint(region.right, region.top));
      mpVerticalBar->setSize(sSize(UIScrollBar::kThickness, region.getHeight()));
      mpVerticalBar->setMinimum(0);
      mpVerticalBar->setMaximum(extent.bottom - region.top);
      mpVerticalBar->setBarRange(region.getHeight());
      mpVerticalBar->sendMessage(UIShowMessage(), nullptr);
      offset.y = -mpVerticalBar->getBarPosition();
    } else {
      mpVerticalBar->sendMessage(UIHideMessage(), nullptr);
    }
    mpClientHolder->setClientPosition(offset);
  }
  // The region has already lost the space of the shown bars, so clients are not drawn beneath
  // them.
  mpClientHolder->setPosition(region.getTranslate());
  mpClientHolder->setSize(region.getSize());
}

void UIForm::update(float delta) {
  // Done at every update, so changes to clients or bar positions take effect without a separate
  // notice.
  updateClientRegion();
  UIBase::update(delta);
}

// Lets the region's right and bottom edges follow the form: growing from 300 to 340 moves the
// right edge by 40. The casts make shrinking a negative step instead of an unsigned wrap. Sizes
// set before creation are recorded but do not move the region, so the first step afterwards is
// measured from the latest size.
void UIForm::eventSize() {
  const sSize size = getSize();
  if ((mFormAttribute & eFormAttributeFollowSize) && (getStatus() & eStatusCreated)) {
    mClientRegion.right += static_cast<int>(size.width) - static_cast<int>(mLastSize.width);
    mClientRegion.bottom += static_cast<int>(size.height) - static_cast<int>(mLastSize.height);
  }
  mLastSize = size;
}

void UIForm::eventPaint(UIPainter* painter) {
  if (mFormAttribute & eFormAttributePaintClient)
    painter->drawRect(mClientRegion, UISystem::getInstance()->ClientRegionColor);
}
