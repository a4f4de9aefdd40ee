/*
 * Shows objects as a scrolling table and named items as a drop-down list, both in 16-pixel rows
 * with a child scroll bar. Setting the objects turns each into a property list; painting then
 * looks up each column's property in the row and draws its value. Every region update recomputes
 * the bar from the row count and the current size, so changes to either reach the screen by that
 * path. Hit tests and painting share the bar position as a pixel offset, which counts as 0 while
 * the bar is hidden. The drop-down list reports through its loss of focus, not straight from the
 * click.
 */
#include "ui/uilist.h"

#include "engine/mousesystem.h"
#include "foundation/allocator.h"
#include "ui/uibutton.h"
#include "ui/uipainter.h"
#include "ui/uiscrollbar.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kPrimaryButton = 1;
const unsigned int kCommandKey = 4;
const unsigned int kKeyReturn = 13;
const unsigned int kKeyUp = 161;
const unsigned int kKeyDown = 163;

// The packed alignment has two bits and could hold 3; that value falls to the default and aligns
// left.
UIPainter::eAlignment cellAlignment(unsigned int alignment) {
  switch (alignment) {
    case UIList::eColumnAlignmentCenter:
      return UIPainter::eAlignmentCenterCenter;
    case UIList::eColumnAlignmentRight:
      return UIPainter::eAlignmentRightCenter;
    default:
      return UIPainter::eAlignmentLeftCenter;
  }
}

}  // namespace

// UIList

UIList::UIList(bool multiSelect, Deferred)
    : UIBase(0),
      mMultiSelect(multiSelect),
      mRowCount(0),
      mpSelectFunctor(nullptr),
      mpDecideFunctor(nullptr),
      mSelectRow(kNoRow),
      mpSelectFlags(nullptr),
      mpScrollBar(nullptr) {}

// The fields are set first and initialize() runs once. The constructor with callbacks also starts
// from Deferred, because setFunction() calls initialize() itself and a second call would add a
// second bar.
UIList::UIList(bool multiSelect) : UIList(multiSelect, Deferred()) { initialize(); }

UIList::~UIList() {
  clearRows();
  for (LinkIterator<Column> it = mColumns.begin(); it != mColumns.end(); ++it) delete *it;
  delete mpSelectFunctor;
  delete mpDecideFunctor;
}

// Each call creates and adds a new bar, so it must run once per list. The bar starts hidden;
// setScrollBarParam() shows it when the rows need it.
void UIList::initialize() {
  mRowCount = 0;
  mSelectRow = kNoRow;
  setMinimumSize(sSize(16, 16));
  mpScrollBar = new UIScrollBar(UIScrollBar::eBarDirectionVertical);
  mpScrollBar->hide();
  add(mpScrollBar);
  setBorderStyle(eBorderStyleConcave);
}

void UIList::addColumn(const char* name, unsigned int type, unsigned int width,
                       eColumnAlignment alignment) {
  // Columns start one pixel in, inside the border. After widths of 100 and 50 the third button
  // stands at x = 151.
  int x = 1;
  for (LinkIterator<Column> it = mColumns.begin(); it != mColumns.end(); ++it)
    x += static_cast<int>((*it)->getWidth());
  UIButton* button = new UIButton(this, &UIList::notifyColumnButton, name);
  button->setPosition(sPoint(x, 1));
  button->setSize(sSize(width, kRowHeight));
  add(button);
  mColumns.addLast(new Column(button, name, type, width, alignment));
}

// Leaves mRowCount and mSelectRow as they were, so a caller that goes on using the list must set
// both afterwards. The flags came from the global allocator and go back to it, not through delete.
void UIList::clearRows() {
  for (unsigned int i = 0; i < mRows.size(); ++i) delete mRows[i];
  mRows.clear();
  if (mpSelectFlags) AllocatorBase::getGlobalAllocator()->deallocate(mpSelectFlags);
  mpSelectFlags = nullptr;
}

void UIList::setObjectList(ObjectList* list) {
  clearRows();
  if (list) {
    const unsigned int count = list->size();
    if (mMultiSelect && count != 0) {
      mpSelectFlags = static_cast<unsigned char*>(
          AllocatorBase::getGlobalAllocator()->allocate(static_cast<int>(count), 8));
      for (unsigned int i = 0; i < count; ++i) mpSelectFlags[i] = 0;
    }
    mRows.reserve(count);
    for (LinkIterator<ObjectBase> it = list->begin(); it != list->end(); ++it) {
      PropertyList* row = new PropertyList();
      // A null object still gets an empty property list, which keeps row numbers equal to
      // positions in the object list.
      if (*it) (*it)->makePropertyList(*row);
      mRows.addLast(row);
    }
    mRowCount = count;
  } else {
    mRowCount = 0;
  }
  mSelectRow = kNoRow;
}

// With no rows setSelectRow() returns at once. Otherwise passing kNoRow also clears the marks of a
// multi-select list.
void UIList::refresh() {
  setSelectRow(kNoRow);
  mpScrollBar->setBarPosition(0);
  setScrollBarParam();
}

bool UIList::isSelected(unsigned int row) const {
  if (mMultiSelect) return mpSelectFlags && row < mRowCount && mpSelectFlags[row] != 0;
  return row == mSelectRow;
}

// A row past the end is ignored, not clamped: with 5 rows, asking for row 5 leaves row 4 selected.
// The Down key relies on this to stop at the last row. In a multi-select list the given row
// becomes the one marked row.
void UIList::setSelectRow(unsigned int row) {
  if (mRowCount == 0) return;
  if (row != kNoRow && row >= mRowCount) return;
  mSelectRow = row;
  if (mMultiSelect && mpSelectFlags) {
    for (unsigned int i = 0; i < mRowCount; ++i) mpSelectFlags[i] = 0;
    if (row != kNoRow) mpSelectFlags[row] = 1;
  }
}

// Changes the mark alone; mSelectRow, which Return decides on, stays where it was.
void UIList::setSelect(unsigned int row, bool selected) {
  if (!mMultiSelect || !mpSelectFlags || row >= mRowCount) return;
  mpSelectFlags[row] = selected ? 1 : 0;
}

void UIList::selectRow(unsigned int row) {
  if (mRowCount == 0) return;
  if (mMultiSelect && mpSelectFlags)
    for (unsigned int i = 0; i < mRowCount; ++i) mpSelectFlags[i] = 0;
  if (row == kNoRow) {
    mSelectRow = kNoRow;
  } else if (row < mRowCount) {
    mSelectRow = row;
    if (mMultiSelect && mpSelectFlags) mpSelectFlags[row] = 1;
    // Runs last, so the callback already sees the new selection and marks.
    if (mpSelectFunctor) (*mpSelectFunctor)(row);
  }
}

// Moves mSelectRow but leaves the marks of a multi-select list alone. Return with nothing selected
// arrives here as kNoRow and runs no callback.
void UIList::decideRow(unsigned int row) {
  if (mRowCount == 0) return;
  if (row == kNoRow) {
    mSelectRow = kNoRow;
  } else if (row < mRowCount) {
    mSelectRow = row;
    if (mpDecideFunctor) (*mpDecideFunctor)(row);
  }
}

// The column buttons need a callback and get this one; pressing a header does nothing.
void UIList::notifyColumnButton(UIButton*) {}

int UIList::getScrollOffset() const {
  return mpScrollBar->isVisible() ? mpScrollBar->getBarPosition() : 0;
}

// A point at y = 40 with no scrolling gives 23 / 16 = row 1; scrolled by 32 it gives 55 / 16 = row
// 3. A negative y wraps when made unsigned, so -7 gives 268435455, which the callers' range checks
// reject. The division also keeps the result from ever equalling kNoRow.
unsigned int UIList::getRowAt(sPoint const& point) const {
  const int y = point.y - kHeaderHeight + getScrollOffset();
  return static_cast<unsigned int>(y) / kRowHeight;
}

// For a height of 100 the rows have 82 pixels: 5 rows take 80 and hide the bar, 6 take 96 and show
// it with maximum 95 and range 81.
void UIList::setScrollBarParam() {
  if (mRowCount == 0) {
    if (mpScrollBar->isVisible()) mpScrollBar->hide();
    return;
  }
  const int w = static_cast<int>(getSize().width);
  const int v = static_cast<int>(getSize().height) - 18;
  // 64 bits wide, since 16 times a large row count can exceed 32 bits.
  const s64 rows = static_cast<s64>(kRowHeight) * mRowCount;
  if (rows >= v) {
    // The height is held at 0 because a negative value would become huge as unsigned. The size
    // must be set before the position, which uses the width read back from the bar.
    mpScrollBar->setSize(sSize(0, v < 0 ? 0 : static_cast<unsigned int>(v)));
    mpScrollBar->setPosition(
        sPoint(w - static_cast<int>(mpScrollBar->getSize().width) - 1, kHeaderHeight));
    // The position restarts at 0 just when the bar appears; a bar already shown keeps its place
    // through the repeated layout.
    if (!mpScrollBar->isVisible()) {
      mpScrollBar->setBarPosition(0);
      mpScrollBar->show();
    }
  } else if (mpScrollBar->isVisible()) {
    mpScrollBar->hide();
  }
  mpScrollBar->setMaximum(static_cast<int>(rows - 1));
  // A list lower than its header and one row has nothing to show.
  mpScrollBar->setBarRange(v > 0 ? static_cast<unsigned int>(v - 1) : 0);
}

// Cuts the header buttons at the right edge. In a list 100 wide with three columns of 60, the
// first button keeps 60, the second at x = 61 gets 38, and the third at x = 121 gets an empty
// size.
void UIList::updateButtonLayout() {
  const int w = static_cast<int>(getSize().width);
  int x = 1;
  for (LinkIterator<Column> it = mColumns.begin(); it != mColumns.end(); ++it) {
    Column* column = *it;
    const int width = static_cast<int>(column->getWidth());
    UIButton* button = column->getButton();
    button->setPosition(sPoint(x, 1));
    if (w <= x) {
      button->setSize(sSize(0, 0));
    } else if (x + width >= w - 1) {
      button->setSize(sSize(static_cast<unsigned int>(w - x - 1), kRowHeight));
    } else {
      button->setSize(sSize(static_cast<unsigned int>(width), kRowHeight));
    }
    x += width;
  }
}

// The bar and the buttons are children, so they are placed before the base class updates the
// regions.
void UIList::updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) {
  setScrollBarParam();
  updateButtonLayout();
  UIBase::updateRegion(parentAbsRegion, parentDrawRegion);
}

void UIList::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  painter->drawRect(sRect(0, 0, w, h), ui->ClientRegionColor);

  const int offset = getScrollOffset();
  // Rows above the visible ones are skipped by count, so painting does not grow with them.
  unsigned int first = 0;
  // Starts one row early: offset 40 gives 40 / 16 - 1 = row 1, whose rectangle from -7 to 9 is
  // then skipped as hidden by the header. The test for more than one row height keeps the
  // subtraction from going below 0.
  if (offset > kRowHeight) first = static_cast<unsigned int>(offset / kRowHeight - 1);
  sRect rect(1, kHeaderHeight + kRowHeight * static_cast<int>(first) - offset, w - 1,
             kHeaderHeight + kRowHeight * static_cast<int>(first + 1) - offset);
  for (unsigned int row = first; row < mRowCount; ++row) {
    if (rect.bottom > 16) drawRow(painter, mRows[row], rect, row, isSelected(row));
    rect.top += kRowHeight;
    rect.bottom += kRowHeight;
    if (rect.top >= h) break;
  }

  if (mRowCount != 0) {
    // Each line lies on the last pixel of its row: unscrolled, row 0 spans 17 to 33 and its line
    // is at 32. Drawing after the rows keeps a selected row's fill from covering it.
    int y = 32 + kRowHeight * static_cast<int>(first) - offset;
    for (unsigned int row = first; row < mRowCount && y < h; ++row, y += kRowHeight)
      if (y > 16) painter->drawLine(sPoint(1, y), sPoint(w, y), sColor::Gray);
  }

  // Starts at 0, not 1 as the buttons do, so the line falls on a column's last pixel: a width of
  // 60 puts it at x = 60 and the next button at 61.
  int x = 0;
  for (LinkIterator<Column> c = mColumns.begin(); c != mColumns.end(); ++c) {
    x += static_cast<int>((*c)->getWidth());
    painter->drawLine(sPoint(x, 1), sPoint(x, h), sColor::Gray);
  }
  drawBorder(painter);
}

void UIList::drawRow(UIPainter* painter, PropertyList* row, sRect const& rect, unsigned int index,
                     bool selected) {
  if (!row) return;
  UISystem* ui = UISystem::getInstance();
  if (selected) painter->drawRect(rect, ui->ClientRegionSelectColor);
  const sColor color = selected ? ui->ClientSelectFontColor : ui->ClientFontColor;
  int left = rect.left;
  int sum = 0;
  unsigned int position = 0;
  // A cell ends at the sum of the widths and the next begins rect.left further on, leaving the
  // column line's pixel free. A row without the named property leaves that cell blank and the
  // later cells keep their places.
  for (LinkIterator<Column> it = mColumns.begin(); it != mColumns.end(); ++it, ++position) {
    Column* column = *it;
    if (left >= rect.right) break;
    sum += static_cast<int>(column->getWidth());
    int right = sum;
    if (right > rect.right - 1) right = rect.right - 1;
    PropertyBase* property = row->find(column->getName(), column->getType());
    if (property)
      drawColumn(painter, property, sRect(left, rect.top, right, rect.bottom),
                 column->getAlignment(), index, position, color);
    left = rect.left + sum;
  }
}

// A bool shows a check when true and nothing when false, whatever the alignment. The row and
// column numbers are unused here but let an override tell cells apart.
void UIList::drawColumn(UIPainter* painter, PropertyBase* property, sRect const& rect,
                        unsigned int alignment, unsigned int, unsigned int, sColor color) {
  if (property->getType() == ePropertyBool) {
    if (property->getByType<bool>(~0u)) painter->drawCheck(rect, color);
    return;
  }
  char buffer[PropertyBase::StringBufferSize];
  const char* text = property->getString(buffer, ~0u);
  if (text) painter->drawString(rect, text, color, cellAlignment(alignment));
}

void UIList::eventMouseDown(sPoint const& position, unsigned int button) {
  if (!(button & kPrimaryButton)) return;
  const unsigned int row = getRowAt(position);
  if (!mMultiSelect) {
    selectRow(row);
    return;
  }
  // selectRow() clears the marks before it checks the range, so a press below the last row must
  // stop here for the marks to survive.
  if (row >= mRowCount) return;
  UISystem* ui = UISystem::getInstance();
  if (ui && (ui->getCombinationKey() & kCommandKey) && mpSelectFlags) {
    // Toggles this mark and leaves mSelectRow and the other marks alone. The callback runs for
    // unmarking too, so it has to ask isSelected() which of the two happened.
    mpSelectFlags[row] = mpSelectFlags[row] ? 0 : 1;
    if (mpSelectFunctor) (*mpSelectFunctor)(row);
  } else {
    selectRow(row);
  }
}

void UIList::eventMouseDoubleClick(sPoint const& position, unsigned int button) {
  if (button & kPrimaryButton) decideRow(getRowAt(position));
}

// The arrows go through setSelectRow(), so they move the selection without a callback and without
// scrolling.
void UIList::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (combinationKey != 0) {
    delegate();
    return;
  }
  switch (keyCode) {
    case kKeyReturn:
      decideRow(mSelectRow);
      break;
    case kKeyDown:
      setSelectRow(mSelectRow == kNoRow ? 0 : mSelectRow + 1);
      break;
    case kKeyUp:
      // With no selection, kNoRow - 1 is still past the last row, so setSelectRow() ignores it.
      if (mSelectRow != 0) setSelectRow(mSelectRow - 1);
      break;
    default:
      delegate();
      break;
  }
}

// A visible bar takes the wheel, and a purely horizontal movement is then dropped; without a bar
// the event is passed on.
void UIList::eventMouseWheel(sPoint const& amount) {
  if (!mpScrollBar->isVisible()) {
    delegate();
    return;
  }
  if (amount.y != 0) mpScrollBar->sendMessage(UIMouseWheelMessage(amount), this);
}

// UIPulldownList

// The bar of a pull-down list scrolls it without taking the focus from it, so that the list
// neither closes on a press of its bar nor loses its keys to it. It answers the hits of its spin
// buttons itself, stepping on the press.
class UIPulldownList::ListBar : public UIScrollBar {
 public:
  // The list paints one level up and its children on the level below, under its fill. Floating
  // too, the bar and its buttons paint on the list's level, after the fill.
  ListBar() : UIScrollBar(eBarDirectionVertical) {
    setAttribute(eAttributeFloating);
    getDecrementButton()->setAttribute(eAttributeFloating);
    getIncrementButton()->setAttribute(eAttributeFloating);
    updateFloatingStatus();
  }

  // Returns the bar itself even when the point is over a spin button, so the buttons get no hits
  // of their own and eventMouseDown() must test their regions.
  UIBase* intersect(sPoint const& point, sRect const& clip) override {
    return UIScrollBar::intersect(point, clip) ? this : nullptr;
  }
  // The parent must be the list, as initialize() arranges. The list's eventDefocus() has let the
  // focus go without closing, and here the focus is handed back.
  void eventFocus() override {
    defocus();
    UIBase* list = getParent();
    if (UISystem* ui = UISystem::getInstance()) ui->setFocus(list);
    list->focus();
  }
  void eventMouseDown(sPoint const& position, unsigned int button) override {
    if (button == kPrimaryButton && isEnabled()) {
      if (getDecrementButton()->getRelRegion().intersect(position)) {
        decrement();
        return;
      }
      if (getIncrementButton()->getRelRegion().intersect(position)) {
        increment();
        return;
      }
    }
    UIScrollBar::eventMouseDown(position, button);
  }
};

UIPulldownList::UIPulldownList(Deferred)
    : UIBase(eAttributeFloating),
      mpFunctor(nullptr),
      mSelectItem(kNoItem),
      mpScrollBar(nullptr),
      mChoosing(false) {}

UIPulldownList::UIPulldownList() : UIPulldownList(Deferred()) { initialize(); }

UIPulldownList::~UIPulldownList() {
  for (LinkIterator<sItem> it = mItems.begin(); it != mItems.end(); ++it) delete *it;
  delete mpFunctor;
}

void UIPulldownList::initialize() {
  setAttribute(eAttributeFloating);
  setMinimumSize(sSize(16, 16));
  mSelectItem = kNoItem;
  mpScrollBar = new ListBar();
  mpScrollBar->hide();
  add(mpScrollBar);
  setBorderStyle(eBorderStyleFrame);
}

void UIPulldownList::addItem(const char* name) {
  sItem* item = new sItem;
  item->name = AutoString(name);
  // Taken before the item is added, so the index equals its position.
  item->index = mItems.size();
  mItems.addLast(item);
  setScrollBarParam();
  mSelectItem = kNoItem;
}

void UIPulldownList::removeItem(unsigned int index) {
  if (index >= mItems.size()) return;
  LinkIterator<sItem> at = mItems.begin() + static_cast<int>(index);
  delete *at;
  mItems.remove(at);
  unsigned int number = 0;
  // Painting compares the stored index with the highlight, while names are looked up by position,
  // so the two must agree. After removing item 1 of three, the old item 2 becomes 1.
  for (LinkIterator<sItem> it = mItems.begin(); it != mItems.end(); ++it) (*it)->index = number++;
  setScrollBarParam();
  mSelectItem = kNoItem;
}

void UIPulldownList::clearItem() {
  for (LinkIterator<sItem> it = mItems.begin(); it != mItems.end(); ++it) delete *it;
  mItems.clear();
  setScrollBarParam();
  mSelectItem = kNoItem;
}

AutoString UIPulldownList::getItemName(unsigned int index) const {
  if (index >= mItems.size()) return AutoString();
  return mItems[index]->name;
}

void UIPulldownList::setSelectItem(unsigned int index) {
  if (index != kNoItem && index >= mItems.size()) return;
  mSelectItem = index;
  if (index == kNoItem) return;
  // Counts whole rows. At height 82 five fit; highlighting item 7 from position 0 scrolls to 16 *
  // (7 - 5 + 1) = 48, which shows items 3 to 7. An item above the view is brought to its top
  // instead.
  const int visible = (static_cast<int>(getSize().height) - 2) / kRowHeight;
  if (visible <= 0 || !mpScrollBar->isVisible()) return;
  const int top = kRowHeight * static_cast<int>(index);
  const int position = mpScrollBar->getBarPosition();
  if (top < position) {
    mpScrollBar->setBarPosition(top);
  } else if (top + kRowHeight > position + kRowHeight * visible) {
    mpScrollBar->setBarPosition(kRowHeight * (static_cast<int>(index) - visible + 1));
  }
}

void UIPulldownList::selectItem(unsigned int index) {
  if (index == kNoItem) {
    mSelectItem = kNoItem;
    return;
  }
  if (index >= mItems.size()) return;
  mSelectItem = index;
  // Set around the loss of focus because a choosing click also lies inside the list, and
  // eventDefocus() would otherwise keep it open. The item is stored before that, so the functor
  // can read it.
  mChoosing = true;
  if (UISystem* ui = UISystem::getInstance()) ui->defocus();
  mChoosing = false;
}

// The mouse position is converted to the UI view before it is compared with the absolute region,
// whose edges count as inside. The bar lies within the list's region, so one test covers both.
bool UIPulldownList::isPressedInside() const {
  MouseSystem* mouse = MouseSystem::getInstance();
  UISystem* ui = UISystem::getInstance();
  if (!mouse || !ui || !mouse->getButtonTrgOn() || !isVisible()) return false;
  const sPoint point = ui->transformView(sPoint(mouse->getPosition()), UIPainter::kUIView);
  sRect const& region = getAbsRegion();
  return region.left <= point.x && point.x <= region.right && region.top <= point.y &&
         point.y <= region.bottom;
}

void UIPulldownList::eventDefocus() {
  // A press on the list or its bar moves the focus between the two; the list stays open.
  if (!mChoosing && isPressedInside()) return;
  // Runs on every closing loss of focus, not just after a choice, so the functor may find an item
  // merely highlighted by the mouse, or kNoItem. The list is still visible while it runs.
  if (mpFunctor) (*mpFunctor)();
  hide();
}

// The first row starts below the one-pixel border: y = 40 scrolled by 16 gives 55 / 16 = item 3.
// An unscrolled y of 0 wraps to a number past the end.
unsigned int UIPulldownList::getItemAt(sPoint const& point) const {
  int y = point.y - 1;
  if (mpScrollBar->isVisible()) y += mpScrollBar->getBarPosition();
  return static_cast<unsigned int>(y) / kRowHeight;
}

void UIPulldownList::setScrollBarParam() {
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  const s64 rows = static_cast<s64>(kRowHeight) * mItems.size();
  // The 2 is the border above and below. At height 82 five items fit exactly and hide the bar; a
  // sixth shows it, with maximum 95 and range 80.
  if (h < rows + 2) {
    mpScrollBar->setSize(sSize(0, static_cast<unsigned int>(h)));
    mpScrollBar->setPosition(sPoint(w - static_cast<int>(mpScrollBar->getSize().width), 0));
    if (!mpScrollBar->isVisible()) {
      mpScrollBar->setBarPosition(0);
      mpScrollBar->show();
    }
  } else if (mpScrollBar->isVisible()) {
    mpScrollBar->hide();
  }
  // Without the test an empty list would set a maximum of -1.
  mpScrollBar->setMaximum(mItems.empty() ? 0 : static_cast<int>(rows - 1));
  mpScrollBar->setBarRange(h >= 2 ? static_cast<unsigned int>(h - 2) : 0);
}

void UIPulldownList::updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) {
  setScrollBarParam();
  UIBase::updateRegion(parentAbsRegion, parentDrawRegion);
}

void UIPulldownList::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  painter->drawRect(sRect(0, 0, w, h), ui->ClientRegionColor);
  int top = 1 - (mpScrollBar->isVisible() ? mpScrollBar->getBarPosition() : 0);
  for (LinkIterator<sItem> it = mItems.begin(); it != mItems.end(); ++it, top += kRowHeight) {
    if (top >= h) break;
    if (top + kRowHeight <= 0) continue;
    sItem* item = *it;
    const sPoint text(4, top + 2);
    if (item->index == mSelectItem) {
      painter->drawRect(sRect(1, top, w, top + kRowHeight), ui->ClientRegionSelectColor);
      painter->drawString(text, item->name, ui->ClientSelectFontColor);
    } else {
      painter->drawString(text, item->name, ui->ClientFontColor);
    }
  }
  drawBorder(painter);
}

// A press below the last item is ignored by selectItem(), and the list stays open.
void UIPulldownList::eventMouseDown(sPoint const& position, unsigned int button) {
  if (button & kPrimaryButton) selectItem(getItemAt(position));
}

// The highlight follows the mouse and stays on the last item passed when the pointer is below them
// all. Reaching a row cut off at the bottom scrolls it into view.
void UIPulldownList::eventMouseMove(sPoint const& position) {
  if (position.y > 0) setSelectItem(getItemAt(position));
}

// Unlike UIList, unused keys and combinations end here and are not delegated. Return with no
// highlight leaves the list open.
void UIPulldownList::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (combinationKey != 0) return;
  switch (keyCode) {
    case kKeyReturn:
      selectItem(mSelectItem);
      break;
    case kKeyDown:
      setSelectItem(mSelectItem == kNoItem ? 0 : mSelectItem + 1);
      break;
    case kKeyUp:
      if (mSelectItem != 0) setSelectItem(mSelectItem - 1);
      break;
    default:
      break;
  }
}
