/*
 * Runs popup menus and the menu bar: keeps their items in order, paints them, tracks the hover
 * item and turns clicks and keys into actions. A handler finds its item by row, by region or from
 * the hover item, then either opens the item's sub menu or runs its functor and closes the chain
 * through endChain. The open item links one popup to the next, because getSubMenu answers from it,
 * and initialize cuts that link along with the hover. An item's index equals its place in the
 * array, which placement and key movement rely on. Painting needs a live UISystem, the source of
 * its colours.
 */
#include "ui/uimenu.h"

#include <cstring>

#include "ui/uimessage.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// UI key codes the menus answer.
const unsigned int kKeyReturn = 13;
const unsigned int kKeyEscape = 27;
const unsigned int kKeyUp = 161;
const unsigned int kKeyDown = 163;

// Menus answer the left button alone.
const unsigned int kButtonLeft = 1;

// Counts bytes and takes one font width for each, so text must not be null and the font is treated
// as fixed-width.
int textWidth(const char* text) {
  return static_cast<int>(std::strlen(text)) * static_cast<int>(UIPainter::getFontSize().width);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIMenu::Item

UIMenu::Item::Item(const char* name, FunctorIntermediate<void, void>* functor, UIMenu* subMenu,
                   eItemAttribute attribute, bool enabled, bool checked, unsigned int index)
    : mpFunctor(functor),
      mpName(name),
      mpSubMenu(subMenu),
      mEnabled(enabled),
      mChecked(checked),
      mAttribute(attribute),
      mIndex(index) {}

// Deleting the sub menu runs its own destructor, so a whole tree of menus goes down with its root.
// A functor or sub menu must therefore belong to one item alone.
UIMenu::Item::~Item() {
  delete mpFunctor;
  delete mpSubMenu;
}

// A normal item built with its mark set keeps it through this call; the radio pass in checkItem is
// what clears it.
void UIMenu::Item::setCheck(bool checked) {
  if (mAttribute == eItemAttributeCheck || mAttribute == eItemAttributeRadio) mChecked = checked;
}

void UIMenu::Item::occurEvent() {
  if (mpFunctor) (*mpFunctor)();
}

// ---------------------------------------------------------------------------------------------
// UIMenu

UIMenu::UIMenu() : UIBase(0), mItems(0), mpOpenItem(nullptr), mpHoverItem(nullptr) { initialize(); }

UIMenu::~UIMenu() {
  // While every item still stands, so the UI system walks a whole chain.
  if (UISystem* ui = UISystem::getInstance()) ui->notifyInvalidate(this);
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) delete *it;
  mItems.clear();
}

// Check marks and enabled flags survive this; only the passing state of the last showing is
// dropped.
void UIMenu::initialize() {
  mpOpenItem = nullptr;
  mpHoverItem = nullptr;
  setBorderStyle(eBorderStyleFrame);
}

UIMenu::Item* UIMenu::addItem(const char* name, FunctorIntermediate<void, void>* functor,
                              UIMenu* subMenu, eItemAttribute attribute, bool enabled,
                              bool checked) {
  // The size before the append is the new item's own position, so the third item gets index 2.
  Item* item = new Item(name, functor, subMenu, attribute, enabled, checked, mItems.size());
  mItems.addLast(item);
  // Measured afresh over all items at each append. A separator's name does not widen the menu, yet
  // its row counts in the height.
  int longest = 0;
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) {
    Item* each = *it;
    if (each->getAttribute() == eItemAttributeSeparator || !each->getName()) continue;
    const int width = textWidth(each->getName());
    if (width > longest) longest = width;
  }
  // Three items give a height of 3 * 14 + 8 = 50: 4 pixels above the first row and 4 below the
  // last.
  setSize(sSize(static_cast<unsigned int>(longest + kExtraWidth),
                mItems.size() * kItemHeight + kExtraHeight));
  return item;
}

// The attribute is not looked at, so a separator that was given a name can be found too. The
// comparison is case-sensitive.
UIMenu::Item* UIMenu::findItem(const char* name) const {
  if (!name) return nullptr;
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) {
    Item* item = *it;
    if (item->getName() && std::strcmp(item->getName(), name) == 0) return item;
  }
  return nullptr;
}

// Goes through checkItem, not setCheck, so that checking a radio item by name clears the others as
// a click does.
void UIMenu::setItemCheck(const char* name, bool checked) {
  if (Item* item = findItem(name)) checkItem(item, checked);
}

bool UIMenu::isItemChecked(const char* name) const {
  Item* item = findItem(name);
  return item && item->isChecked();
}

void UIMenu::setItemEnable(const char* name, bool enabled) {
  if (Item* item = findItem(name)) item->setEnable(enabled);
}

bool UIMenu::isItemEnabled(const char* name) const {
  Item* item = findItem(name);
  return item && item->isEnabled();
}

// Unlike getSubMenu, this answers for an item that is neither open nor enabled.
UIMenu* UIMenu::findSubMenu(const char* name) const {
  Item* item = findItem(name);
  return item ? item->getSubMenu() : nullptr;
}

void UIMenu::checkItem(Item* item, bool checked) {
  if (item->getAttribute() != eItemAttributeRadio) {
    item->setCheck(checked);
    return;
  }
  // A click passes the opposite of the present mark, so clicking a checked radio item arrives here
  // with false and the choice stands.
  if (!checked) return;
  // Past setCheck: a checked item of any kind loses its mark, a normal one included.
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) (*it)->mChecked = false;
  // Has to follow the loop, which cleared this item as well.
  item->setCheck(true);
}

UIMenu* UIMenu::getSubMenu() const {
  if (!mpOpenItem || !mpOpenItem->isEnabled()) return nullptr;
  return mpOpenItem->getSubMenu();
}

void UIMenu::openSubMenu(Item* item) {
  // Recorded before the sub menu is tested: an item without one still replaces the earlier open
  // item, and getSubMenu then answers null.
  mpOpenItem = item;
  UIMenu* subMenu = item->getSubMenu();
  if (!subMenu) return;
  const sPoint position = getPosition();
  const int width = static_cast<int>(getSize().width);
  const int subWidth = static_cast<int>(subMenu->getSize().width);
  const int subHeight = static_cast<int>(subMenu->getSize().height);
  const sRect view = UISystem::getInstance()->getUIViewRect();
  // A menu at (100, 50), 80 wide, with the item at index 2 gives x = 100 + 80 - 4 = 176 and y = 50
  // + 28 + 4 = 82, level with the item's row.
  sPoint place(position.x + width - kSubMenuOverlap,
               position.y + kItemHeight * static_cast<int>(item->getIndex()) + kItemTop);
  // Too far right: the sub menu moves to the left side with the same overlap. If it is 60 wide in
  // the case above, x becomes 100 - 60 + 4 = 44.
  if (place.x + subWidth > view.right) place.x = position.x - subWidth + kSubMenuOverlap;
  if (place.y + subHeight > view.bottom) place.y = position.y - subHeight + kItemHeight;
  // Without the reset, an open item left from the last showing would bring its own sub menu
  // straight back into the chain.
  subMenu->initialize();
  subMenu->setPosition(place);
}

UIMenu::Item* UIMenu::getItemAt(int y) const {
  // Needed because integer division rounds toward zero: y = 3 would give (3 - 4) / 14 = 0 and hit
  // the first row. Row 0 covers y 4 to 17, row 1 starts at 18, and the gap below the last row
  // fails the size test.
  if (y < kItemTop) return nullptr;
  const unsigned int row = static_cast<unsigned int>((y - kItemTop) / kItemHeight);
  return row < mItems.size() ? mItems[row] : nullptr;
}

void UIMenu::endChain() {
  // The pressed menu holds the focus; were it kept, the next Return would reach the menu
  // again and repeat the choice after the chain has closed.
  UISystem* ui = UISystem::getInstance();
  if (!ui) return;
  UIBase* focus = ui->getFocus();
  // Focus held by anything other than a popup, the menu bar included, is left alone.
  if (focus && dynamic_cast<UIMenu*>(focus)) {
    // The local pointer keeps the element reachable for the message once the system's focus is
    // cleared.
    ui->setFocus(nullptr);
    focus->sendMessage(UIDefocusMessage(), nullptr);
  }
  ui->notifyMenuEnd();
}

void UIMenu::eventMouseMove(sPoint const& position) {
  // Over the gaps above and below the rows the last hover item stays, so Return still acts on it.
  // Separators and disabled items can be hovered as well.
  if (Item* item = getItemAt(position.y)) mpHoverItem = item;
}

void UIMenu::eventMouseUp(sPoint const& position, unsigned int button) {
  if (button != kButtonLeft) return;
  Item* item = getItemAt(position.y);
  if (!item) return;
  // A disabled item closes the chain without running its action, while a release outside the rows
  // leaves the chain open.
  if (!item->isEnabled()) {
    endChain();
    return;
  }
  // Tested before the mark and the action, so a click on an item with a sub menu neither toggles
  // it nor runs its functor.
  if (item->getSubMenu()) {
    openSubMenu(item);
    return;
  }
  // The mark changes before the action runs, so an action that asks isItemChecked reads the new
  // state.
  checkItem(item, !item->isChecked());
  // The action may delete this menu (a new context menu set on its owner): nothing of the
  // menu is touched after it.
  item->occurEvent();
  endChain();
}

void UIMenu::moveHover(bool down) {
  const unsigned int count = mItems.size();
  // Nothing to move to: the keys do nothing in a menu without items.
  if (count == 0) return;
  if (!mpHoverItem) {
    // Separators included.
    mpHoverItem = mItems[down ? 0 : count - 1];
    return;
  }
  const unsigned int index = mpHoverItem->getIndex();
  if (down) {
    // There is no wrap-around: the search for the next entry that is not a separator stops at the
    // end of the menu.
    for (unsigned int i = index + 1; i < count; ++i) {
      if (mItems[i]->getAttribute() != eItemAttributeSeparator) {
        mpHoverItem = mItems[i];
        return;
      }
    }
    // Reached when nothing but separators follow, or nothing at all. With four items, the last a
    // separator, Down from index 2 lands on 3 and then stays there.
    mpHoverItem = mItems[count - 1];
  } else {
    // The test comes before the decrement, so index 3 visits 2, 1, 0, and index 0 skips the loop
    // instead of wrapping the unsigned counter.
    for (unsigned int i = index; i-- > 0;) {
      if (mItems[i]->getAttribute() != eItemAttributeSeparator) {
        mpHoverItem = mItems[i];
        return;
      }
    }
    mpHoverItem = mItems[0];
  }
}

void UIMenu::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (combinationKey != 0) return;
  switch (keyCode) {
    case kKeyReturn: {
      Item* item = mpHoverItem;
      // With no hover item, Return closes the chain just as Escape does.
      if (!item || !item->isEnabled()) {
        endChain();
      } else if (item->getSubMenu()) {
        openSubMenu(item);
      } else {
        // Return leaves the check marks as they are.
        item->occurEvent();
        endChain();
      }
      break;
    }
    case kKeyEscape:
      endChain();
      break;
    case kKeyUp:
      moveHover(false);
      break;
    case kKeyDown:
      moveHover(true);
      break;
    default:
      break;
  }
}

void UIMenu::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const int width = static_cast<int>(getSize().width);
  painter->drawRect(sRect(getSize()), ui->MenuColor);
  drawBorder(painter);
  // The loop header advances y, so the continue for separators still moves down one row and the
  // painted rows match those of getItemAt.
  int y = kItemTop;
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it, y += kItemHeight) {
    Item* item = *it;
    if (item->getAttribute() == eItemAttributeSeparator) {
      painter->drawLine(sPoint(kTextLeft, y + 6), sPoint(width - 8, y + 6),
                        ui->MenuDisableFontColor);
      continue;
    }
    const bool hover = item == mpHoverItem;
    // Painted before the text and marks so that they lie on top; the 2-pixel inset keeps it off
    // the frame.
    if (hover) painter->drawRect(sRect(2, y, width - 2, y + kItemHeight), ui->MenuSelectColor);
    // Disabled wins over hover: such an item gets the select bar behind it but keeps the disabled
    // font colour.
    const sColor color = !item->isEnabled() ? ui->MenuDisableFontColor
                         : hover            ? ui->MenuSelectFontColor
                                            : ui->MenuFontColor;
    if (item->getName()) painter->drawString(sPoint(kTextLeft, y), item->getName(), color);
    if (item->getSubMenu()) {
      painter->drawTriangle(sPoint(width - 6, y + 4), sPoint(width - 2, y + 7),
                            sPoint(width - 6, y + 10), color);
    }
    // Both marks fit between x 3 and 9, left of the text at 12: a filled square for radio items, a
    // tick for other kinds.
    if (item->isChecked()) {
      if (item->getAttribute() == eItemAttributeRadio) {
        painter->drawRect(sRect(3, y + 4, 9, y + 10), color);
      } else {
        painter->drawLine(sPoint(4, y + 7), sPoint(6, y + 9), color);
        painter->drawLine(sPoint(6, y + 9), sPoint(9, y + 3), color);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// UIMainMenu::Item

UIMainMenu::Item::Item(const char* name, UIMenu* subMenu, unsigned int index)
    : mRegion(0, 0, 0, 0), mpName(name), mpSubMenu(subMenu), mIndex(index) {}

UIMainMenu::Item::~Item() { delete mpSubMenu; }

// ---------------------------------------------------------------------------------------------
// UIMainMenu

UIMainMenu::UIMainMenu() : UIBase(0), mItems(0), mpOpenItem(nullptr), mpHoverItem(nullptr) {
  initialize();
}

UIMainMenu::~UIMainMenu() {
  if (UISystem* ui = UISystem::getInstance()) ui->notifyInvalidate(this);
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) delete *it;
  mItems.clear();
}

// The bar is not resized here, and the new item's region stays empty, out of reach of the
// pointer's usual positions, until it is laid out.
UIMainMenu::Item* UIMainMenu::addItem(const char* name, UIMenu* subMenu) {
  Item* item = new Item(name, subMenu, mItems.size());
  mItems.addLast(item);
  return item;
}

void UIMainMenu::initialize() {
  mpOpenItem = nullptr;
  mpHoverItem = nullptr;
  // The bar must have its size before this runs, since the regions take their height from it.
  const int height = static_cast<int>(getSize().height);
  int x = 0;
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) {
    Item* item = *it;
    // A name 30 pixels wide gives a region of 46, and the next item starts at x 46. An item
    // without a name still takes 16 pixels, a gap that is neither painted nor hit.
    const int width = (item->getName() ? textWidth(item->getName()) : 0) + kExtraWidth;
    item->setRegion(sRect(x, 0, x + width, height));
    x += width;
  }
  setBorderStyle(eBorderStyleFrame);
}

void UIMainMenu::openSubMenu(Item* item) {
  mpOpenItem = item;
  UIMenu* subMenu = item->getSubMenu();
  // The item is already the open one and is painted as selected, but the UI system is not told, as
  // there is no popup to show.
  if (!subMenu) return;
  subMenu->initialize();
  // The region's corner is used as the popup's position unchanged, which fits a bar whose own
  // corner lies at (0, 0).
  subMenu->setPosition(sPoint(item->getRegion().left, item->getRegion().bottom));
  // Comes last, so the UI system receives a menu that is already reset and placed.
  if (UISystem* ui = UISystem::getInstance()) ui->notifyMainMenuSelect(subMenu);
}

UIMenu* UIMainMenu::getSubMenu() const { return mpOpenItem ? mpOpenItem->getSubMenu() : nullptr; }

// Neighbouring regions share an edge, and the first match wins: with a first region from 0 to 46,
// x 46 belongs to the left item.
UIMainMenu::Item* UIMainMenu::getItemAt(sPoint const& point) const {
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) {
    Item* item = *it;
    if (item->getName() && item->getRegion().intersect(point)) return item;
  }
  return nullptr;
}

unsigned int UIMainMenu::getMenuIndex(sPoint const& point) const {
  Item* item = getItemAt(point);
  return item ? item->getIndex() : kNoItem;
}

void UIMainMenu::eventMouseMove(sPoint const& position) {
  if (Item* item = getItemAt(position)) mpHoverItem = item;
}

// The bar opens on the press, whereas a popup's items act on the release.
void UIMainMenu::eventMouseDown(sPoint const& position, unsigned int button) {
  if (button != kButtonLeft) return;
  if (Item* item = getItemAt(position)) openSubMenu(item);
}

// The pointer is what sets the hover item, so Return does nothing until it has crossed a named
// item since the last initialize.
void UIMainMenu::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (combinationKey == 0 && keyCode == kKeyReturn && mpHoverItem) openSubMenu(mpHoverItem);
}

void UIMainMenu::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  painter->drawRect(sRect(getSize()), ui->MenuColor);
  for (ArrayIterator<Item> it = mItems.begin(); it != mItems.end(); ++it) {
    Item* item = *it;
    if (!item->getName()) continue;
    if (item == mpOpenItem) {
      painter->drawRect(item->getRegion(), ui->MenuSelectColor);
      painter->drawString(item->getRegion(), item->getName(), ui->MenuSelectFontColor,
                          UIPainter::eAlignmentCenterCenter);
    } else {
      painter->drawString(item->getRegion(), item->getName(), ui->MenuFontColor,
                          UIPainter::eAlignmentCenterCenter);
    }
  }
  // Drawn after the items, because the open item's fill spans the full height of the bar and would
  // cover the frame.
  drawBorder(painter);
}
