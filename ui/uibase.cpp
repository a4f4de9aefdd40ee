/*
 * Implements the common element of the UI tree: ownership of children, geometry, status flags, hit
 * testing and message dispatch. updateRegion passes positions and clipping down from parent to
 * child, and painting and hit testing read the regions it stored, so it has to run after geometry
 * changes and before either of them. sendMessage turns a message into a state change or handler
 * call, then hands it down to the children if it is a broadcast and up to the parent if the
 * handler delegated it. Whether something floating lies below an element is kept as a flag that
 * travels up the tree, so that clipped branches can be skipped.
 */
#include "ui/uibase.h"

#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

// The find key starts as the element's own address, so findKey finds an element by its pointer
// until another key is set. The minimum size of zero means no lower limit.
UIBase::UIBase(unsigned int attribute)
    : mpParent(nullptr),
      mChildren(0),
      mpMenu(nullptr),
      mCursor(eCursorArrow),
      mPosition(0, 0),
      mSize(0, 0),
      mAbsRegion(0, 0, 0, 0),
      mDrawRegion(0, 0, 0, 0),
      mAttribute(attribute),
      mStatus(kInitialStatus),
      mBorderStyle(eBorderStyleNone),
      mBorderColor(sColor::Black),
      mDragging(false),
      mDragButton(0),
      mDragBeginPosition(0, 0),
      mDragAmount(0, 0),
      mMinimumSize(0, 0),
      mDelegate(false),
      mpFindKey(this) {}

// Deletes the children and the menu, but does not unlink the element from its own parent. Whoever
// deletes a child directly must call remove() first, or the parent keeps a dangling pointer.
UIBase::~UIBase() {
  // Told first, while the children and the menu still exist. The UI system may already be gone,
  // hence the test.
  if (UISystem* ui = UISystem::getInstance()) ui->notifyInvalidate(this);
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it) delete *it;
  mChildren.clear();
  delete mpMenu;
  mpMenu = nullptr;
}

// Takes ownership of the menu and deletes the previous one; null just drops the old menu.
void UIBase::setMenu(UIMenu* menu) {
  if (mpMenu) {
    // The notice has to come before the delete, while the pointer is still valid.
    if (UISystem* ui = UISystem::getInstance()) ui->notifyMenuChange(mpMenu);
    delete mpMenu;
  }
  mpMenu = menu;
}

// ---------------------------------------------------------------------------------------------
// Per-frame operations

void UIBase::update(float delta) {
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it)
    (*it)->update(delta);
}

void UIBase::updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) {
  // This element comes first, because the children are placed against the two regions stored here.
  placeRegion(parentAbsRegion, parentDrawRegion);
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it)
    (*it)->updateRegion(mAbsRegion, mDrawRegion);
}

void UIBase::placeRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) {
  // With a parent at (100, 100), a position of (10, 10) and a size of 50 by 50, the region is
  // (110, 110) to (160, 160). If the parent's draw region ends at x = 150, the draw region of a
  // normal child ends there too.
  mAbsRegion =
      sRect(sPoint(parentAbsRegion.left + mPosition.x, parentAbsRegion.top + mPosition.y), mSize);
  if (isFloating()) {
    // A floating element may reach outside its parent and is cut only by the view. This path needs
    // a living UI system.
    mDrawRegion = mAbsRegion & UISystem::getInstance()->getUIViewRect();
  } else {
    mDrawRegion = mAbsRegion & parentDrawRegion;
  }
}

// Returns the deepest visible element under the point, or null. Children are visited in list order
// and a later hit replaces an earlier one, which matches painting, where later siblings are drawn
// on top.
UIBase* UIBase::intersect(sPoint const& point, sRect const& clip) {
  if (!isVisible()) return nullptr;
  const bool floating = isFloating();
  sRect region = mAbsRegion;
  bool overlaps = true;
  if (!floating) {
    // The overlap operator gives (0, 0, 0, 0) for rectangles apart, which would still hold the
    // pixel (0, 0): an element outside its clip is not hit.
    overlaps = mAbsRegion.left < clip.right && clip.left < mAbsRegion.right &&
               mAbsRegion.top < clip.bottom && clip.top < mAbsRegion.bottom;
    region = mAbsRegion & clip;
  }
  UIBase* result = (overlaps && region.intersect(point)) ? this : nullptr;
  // A miss normally ends the search for the whole branch, but a floating descendant can lie
  // outside this element and has to be tried anyway.
  if (result || (mStatus & eStatusFloatingBelow)) {
    UIBase* floatingHit = nullptr;
    for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it) {
      UIBase* child = *it;
      UIBase* hit = child->intersect(point, region);
      if (!hit) continue;
      // Hits from a branch with something floating are kept apart, so that a normal sibling later
      // in the list cannot replace them.
      if (child->isFloating() || (child->mStatus & eStatusFloatingBelow)) {
        floatingHit = hit;
      } else {
        result = hit;
      }
    }
    if (floatingHit) result = floatingHit;
  }
  return result;
}

UIShortcutBase* UIBase::findShortcut(unsigned int, unsigned int) const { return nullptr; }

// ---------------------------------------------------------------------------------------------
// Handlers of the base

void UIBase::eventCreate() {}
void UIBase::eventDestroy() {}
void UIBase::eventClose() {}
void UIBase::eventShow() {}
void UIBase::eventHide() {}
void UIBase::eventMove() {}
void UIBase::eventSize() {}
void UIBase::eventMaximize() {}
void UIBase::eventMinimize() {}
void UIBase::eventNormalize() {}
void UIBase::eventActive() {}
void UIBase::eventDeactive() {}
void UIBase::eventFocus() {}
void UIBase::eventDefocus() {}
void UIBase::eventEnable() {}
void UIBase::eventDisable() {}
void UIBase::eventTimer(float) {}
void UIBase::eventPaint(UIPainter*) {}
void UIBase::eventMouseMove(sPoint const&) {}
void UIBase::eventMouseDown(sPoint const&, unsigned int) {}
void UIBase::eventMouseUp(sPoint const&, unsigned int) {}
// The wheel and edit messages go on to the parent by default. An override that does not call
// delegate() keeps the message to itself.
void UIBase::eventMouseWheel(sPoint const&) { delegate(); }
void UIBase::eventMouseDoubleClick(sPoint const&, unsigned int) {}
void UIBase::eventKeyDown(unsigned int, unsigned int) {}
void UIBase::eventKeyUp(unsigned int, unsigned int) {}
void UIBase::eventBeginEdit() { delegate(); }
void UIBase::eventEndEdit() { delegate(); }
void UIBase::eventCustom(UIMessage const&) {}

// ---------------------------------------------------------------------------------------------
// Dispatch

void UIBase::paintRule(UIPainter* painter, bool& stop) {
  if (!isVisible()) {
    // Stopping the broadcast hides the whole branch, floating descendants included.
    stop = true;
    return;
  }
  if (mDrawRegion.getWidth() != 0 && mDrawRegion.getHeight() != 0) {
    // The origin is the element's own position, so handlers paint in local coordinates while the
    // draw region clips them.
    painter->setRegion(mDrawRegion, getAbsPosition());
    if (isFloating()) {
      // Raises only this element's own painting; the priority is lowered again before the
      // broadcast goes on to other elements.
      painter->increasePriority();
      eventPaint(painter);
      painter->decreasePriority();
    } else {
      eventPaint(painter);
    }
    return;
  }
  // Clipped away: only a floating descendant may still show.
  if (!(mStatus & eStatusFloatingBelow)) stop = true;
}

void UIBase::sendMessage(UIMessage const& message, UIBase* sender) {
  // Handlers can send messages to this same element, so the flag is saved, cleared for this
  // dispatch and put back at the end.
  const bool savedDelegate = mDelegate;
  mDelegate = false;
  bool stop = false;

  switch (message.getType()) {
    case UIMessage::eTypeCreate:
      // State messages go through functions that check a status flag, so a repeated one does not
      // reach the handler. Destroy and close have no such flag and call their handlers each time.
      create();
      break;
    case UIMessage::eTypeDestroy:
      eventDestroy();
      break;
    case UIMessage::eTypeClose:
      eventClose();
      break;
    case UIMessage::eTypeShow:
      show();
      break;
    case UIMessage::eTypeHide:
      hide();
      break;
    case UIMessage::eTypeTimer:
      eventTimer(static_cast<UITimerMessage const&>(message).getDeltaTime());
      break;
    case UIMessage::eTypePaint:
      paintRule(static_cast<UIPaintMessage const&>(message).getPainter(), stop);
      break;
    case UIMessage::eTypeActive:
      active();
      break;
    case UIMessage::eTypeDeactive:
      deactive();
      break;
    case UIMessage::eTypeFocus:
      focus();
      break;
    case UIMessage::eTypeDefocus:
      defocus();
      break;
    case UIMessage::eTypeEnable:
      enable();
      break;
    case UIMessage::eTypeDisable:
      disable();
      break;
    case UIMessage::eTypeKeyDown: {
      UIKeyMessage const& key = static_cast<UIKeyMessage const&>(message);
      eventKeyDown(key.getKeyCode(), key.getCombinationKey());
      break;
    }
    case UIMessage::eTypeKeyUp: {
      UIKeyMessage const& key = static_cast<UIKeyMessage const&>(message);
      eventKeyUp(key.getKeyCode(), key.getCombinationKey());
      break;
    }
    case UIMessage::eTypeMouseMove: {
      sPoint const& position = static_cast<UIMouseMoveMessage const&>(message).getPosition();
      // The amount is taken in absolute coordinates, so it stays right when the element itself
      // moves during the drag. Pressed at (50, 5) in an element at (100, 100), the drag begins at
      // (150, 105); a cursor at (180, 125) gives (30, 20) wherever the element is by then.
      if (mDragging) mDragAmount = getAbsPosition() + position - mDragBeginPosition;
      eventMouseMove(position);
      break;
    }
    case UIMessage::eTypeMouseDown:
    case UIMessage::eTypeMouseDoubleClick: {
      UIMouseButtonMessage const& mouse = static_cast<UIMouseButtonMessage const&>(message);
      // The drag amount keeps its value until the first move of this drag.
      mDragging = true;
      mDragButton = mouse.getButton();
      mDragBeginPosition = getAbsPosition() + mouse.getPosition();
      if (message.getType() == UIMessage::eTypeMouseDown) {
        eventMouseDown(mouse.getPosition(), mouse.getButton());
      } else {
        eventMouseDoubleClick(mouse.getPosition(), mouse.getButton());
      }
      break;
    }
    case UIMessage::eTypeMouseUp: {
      UIMouseButtonMessage const& mouse = static_cast<UIMouseButtonMessage const&>(message);
      // The handler runs before the flag is cleared, so it can still see the drag it ends. A
      // release of any button ends it.
      eventMouseUp(mouse.getPosition(), mouse.getButton());
      mDragging = false;
      break;
    }
    case UIMessage::eTypeMouseWheel:
      eventMouseWheel(static_cast<UIMouseWheelMessage const&>(message).getAmount());
      break;
    case UIMessage::eTypeBeginEdit:
      eventBeginEdit();
      break;
    case UIMessage::eTypeEndEdit:
      eventEndEdit();
      break;
    default:
      eventCustom(message);
      break;
  }

  // Children follow after the element itself, so in painting they end up over their parent. Only
  // the paint rule sets stop.
  if (!stop && message.isBroadcast()) {
    for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it)
      (*it)->sendMessage(message, sender);
  }
  // The parent runs its own full dispatch and may delegate in turn, so the message climbs until a
  // handler keeps it or the root is reached. The sender stays the original one.
  if (mDelegate && mpParent) mpParent->sendMessage(message, sender);
  // A nested dispatch on this element neither loses nor leaks the flag of the outer one.
  mDelegate = savedDelegate;
}

// ---------------------------------------------------------------------------------------------
// Tree

void UIBase::add(UIBase* child) {
  // The child goes last and is thus painted over its older siblings. It must not still belong to
  // another parent, because nothing here detaches it.
  mChildren.addLast(child);
  child->mpParent = this;
  updateFloatingStatus();
}

// Only unlinks; the caller then owns the element. Without a parent it does nothing.
void UIBase::remove() {
  if (!mpParent) return;
  UIBase* parent = mpParent;
  parent->mChildren.remove(this);
  // Runs after the unlinking, so that the removed child no longer counts.
  parent->updateFloatingStatus();
  mpParent = nullptr;
}

void UIBase::removeChildren() {
  while (!mChildren.empty()) {
    UIBase* child = *mChildren.begin();
    // Unlinking is what shortens the list; without it the loop would meet the deleted child again.
    child->remove();
    delete child;
  }
}

// The argument is only compared and never dereferenced, so this can tell whether a pointer still
// belongs to the tree.
UIBase* UIBase::find(UIBase const* element) {
  if (element == this) return this;
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it)
    if (UIBase* found = (*it)->find(element)) return found;
  return nullptr;
}

// Searches depth first, the element before its children, so with duplicate keys the first in that
// order wins.
UIBase* UIBase::findKey(void const* key) {
  if (mpFindKey == key) return this;
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it)
    if (UIBase* found = (*it)->findKey(key)) return found;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Geometry

void UIBase::setPosition(sPoint const& position) {
  mPosition = position;
  // A setPosition from inside eventMove only stores.
  if (mStatus & eStatusMoving) return;
  // The handler is called even when the position has not changed.
  mStatus |= eStatusMoving;
  eventMove();
  mStatus &= ~static_cast<u32>(eStatusMoving);
}

void UIBase::setSize(sSize const& size) {
  mSize = size;
  // Each side is limited on its own: with a minimum of 64 by 64, a request for 10 by 100 gives 64
  // by 100. This comes before the nesting test, so a size set from inside eventSize is limited
  // too. Changing the minimum alone does not resize the element.
  if (mSize.width < mMinimumSize.width) mSize.width = mMinimumSize.width;
  if (mSize.height < mMinimumSize.height) mSize.height = mMinimumSize.height;
  if (mStatus & eStatusSizing) return;
  mStatus |= eStatusSizing;
  eventSize();
  mStatus &= ~static_cast<u32>(eStatusSizing);
}

// The union is in this element's coordinates and includes hidden children; without children it is
// (0, 0, 0, 0).
sRect UIBase::getChildrenRegion() const {
  sRect region(0, 0, 0, 0);
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it)
    region |= (*it)->getRelRegion();
  return region;
}

// ---------------------------------------------------------------------------------------------
// State

void UIBase::create() {
  if (mStatus & eStatusCreated) return;
  // Set before the handler, so a create message sent from inside eventCreate does not run it
  // again. The other state functions below use the same order.
  mStatus |= eStatusCreated;
  eventCreate();
}

void UIBase::show() {
  if (mStatus & eStatusVisible) return;
  mStatus |= eStatusVisible;
  // The ancestors' flags are brought up to date before the handler runs.
  updateFloatingStatus();
  eventShow();
}

void UIBase::hide() {
  if (!(mStatus & eStatusVisible)) return;
  mStatus &= ~static_cast<u32>(eStatusVisible);
  updateFloatingStatus();
  eventHide();
}

void UIBase::active() {
  if (mStatus & eStatusActive) return;
  mStatus |= eStatusActive;
  eventActive();
}

void UIBase::deactive() {
  if (!(mStatus & eStatusActive)) return;
  mStatus &= ~static_cast<u32>(eStatusActive);
  eventDeactive();
}

void UIBase::focus() {
  if (mStatus & eStatusFocus) return;
  mStatus |= eStatusFocus;
  eventFocus();
}

void UIBase::defocus() {
  if (!(mStatus & eStatusFocus)) return;
  mStatus &= ~static_cast<u32>(eStatusFocus);
  eventDefocus();
}

// Changes this element's own flag only; children follow only if the message is a broadcast.
void UIBase::enable() {
  if (mStatus & eStatusEnabled) return;
  mStatus |= eStatusEnabled;
  eventEnable();
}

void UIBase::disable() {
  if (!(mStatus & eStatusEnabled)) return;
  mStatus &= ~static_cast<u32>(eStatusEnabled);
  eventDisable();
}

void UIBase::updateFloatingStatus() {
  bool below = false;
  for (LinkIterator<UIBase> it = mChildren.begin(); it != mChildren.end(); ++it) {
    // One level is enough, because a child's own flag already stands for everything beneath it. A
    // floating grandchild marks the child, and the child's flag then marks this element.
    if ((*it)->isFloating() || ((*it)->mStatus & eStatusFloatingBelow)) {
      below = true;
      break;
    }
  }
  if (below) {
    mStatus |= eStatusFloatingBelow;
  } else {
    mStatus &= ~static_cast<u32>(eStatusFloatingBelow);
  }
  // Goes up to the root even when the flag here did not change.
  if (mpParent) mpParent->updateFloatingStatus();
}

// ---------------------------------------------------------------------------------------------
// Appearance

void UIBase::drawBorder(UIPainter* painter) {
  // Built from the size alone, to fit the local origin set by the paint rule. The base eventPaint
  // is empty, so a derived handler has to call this function to get a border.
  const sRect rect(mSize);
  switch (mBorderStyle) {
    // Only the frame style uses the border colour.
    case eBorderStyleFrame:
      painter->drawFrame(rect, mBorderColor);
      break;
    case eBorderStyleConvex:
      painter->drawConvexRect(rect);
      break;
    case eBorderStyleConcave:
      painter->drawConcaveRect(rect);
      break;
    case eBorderStyleNone:
      break;
  }
}
