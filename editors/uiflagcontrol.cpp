/*
 * Shows parts of a property's numeric value as check boxes or as a named choice, and writes a
 * change straight back to the property. The value itself is not kept here: painting, toggling and
 * opening the list read it from the property at that moment. In a group, the boxes work on small
 * properties that call back into the group, which alone touches the real one and merges the 32
 * bits they see into it. The enumeration field keeps its values in an array parallel to the list's
 * items, so one row index serves both. Opening the list begins an edit, and the list's callback
 * writes the row and ends it.
 */
#include "editors/uiflagcontrol.h"

#include "foundation/debug.h"
#include "object/property.h"
#include "ui/uibutton.h"
#include "ui/uiform.h"
#include "ui/uilist.h"
#include "ui/uimessage.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kPrimaryButton = 1;
const unsigned int kKeyReturn = 13;
const int kLabelHeight = 16;

// Bool, the integers, f32, f64 and fixed.
bool isFlagType(unsigned int code) {
  // The range test relies on the enumerators from bool to f64 being contiguous; fixed lies outside
  // that run and is tested by itself.
  return (code >= ePropertyBool && code <= ePropertyF64) || code == ePropertyFixed;
}

// The types whose value reads and writes as a number: bool and the integers.
bool hasNumericValue(unsigned int code) { return code >= ePropertyBool && code <= ePropertyU64; }

// The mask as a 64-bit word widened with zeros, so that its complement keeps the upper bits.
long long wideMask(unsigned int mask) {
  // Mask 0x80000000 becomes 0x0000000080000000, whose complement 0xFFFFFFFF7FFFFFFF still covers
  // the upper half. A signed 32-bit step on the way would spread the top bit upwards.
  return static_cast<long long>(static_cast<unsigned long long>(mask));
}

}  // namespace

// --- UIFlagControl ---------------------------------------------------------------------------

UIFlagControl::UIFlagControl(PropertyBase* property, unsigned int mask, bool readOnly,
                             unsigned int index)
    : UIControl(property, readOnly, index, 0), mMask(mask) {
  DEV_CHECK(isFlagType(property->getType()), "Property type missmatch.");
  setMinimumSize(sSize(64, 16));
  setDefaultSize();
}

bool UIFlagControl::isChecked() const {
  // One common bit is enough: mask 6 over value 4 gives 4, so the box is checked although bit 1 is
  // clear.
  return (getProperty()->getNumeric(getIndex()) & wideMask(mMask)) != 0;
}

// Works on the whole mask at once, so a partly set mask does not come back after two toggles: with
// mask 6, value 4 goes to 0 and then to 6.
void UIFlagControl::toggle() {
  PropertyBase* property = getProperty();
  const long long value = property->getNumeric(getIndex());
  const long long mask = wideMask(mMask);
  const bool checked = (value & mask) != 0;
  if (property->getType() == ePropertyBool) {
    // True reads as all bits set: clearing the mask's bits would leave the others and keep it
    // true, so a checked bool is written false outright.
    property->setNumeric(checked ? 0 : (value | mask), getIndex());
    return;
  }
  // With mask 0x05 and value 0x15 the box is checked and 0x10 is written; the next toggle gives
  // 0x15 again. Bit 4 lies outside the mask and survives both.
  property->setNumeric(checked ? (value & ~mask) : (value | mask), getIndex());
}

void UIFlagControl::eventMouseDown(sPoint const&, unsigned int button) {
  // Mouse messages reach disabled elements too; a read-only box must not change.
  if (button != kPrimaryButton || !isEnabled()) return;
  toggle();
  // Sent after the write, so a receiver that reads the property finds the new value.
  sendMessage(UIEndEditMessage(), this);
}

// A key pressed without a combination key ends the edit, but Return alone changes the value first.
void UIFlagControl::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (combinationKey != 0) return;
  if (keyCode == kKeyReturn) toggle();
  sendMessage(UIEndEditMessage(), this);
}

void UIFlagControl::eventPaint(UIPainter* painter) {
  DEV_CHECK(getProperty()->getName() != nullptr, "Nameless property.");
  UISystem* ui = UISystem::getInstance();
  const sSize size = getSize();
  const int middle = static_cast<int>(size.height) / 2;
  // A 12 by 12 square centred on the height: at height 16 the middle is 8 and the box runs from 2
  // to 14. The label starts at 14, two units to its right.
  const sRect box(0, middle - 6, 12, middle + 6);
  painter->drawRect(box, ui->ClientRegionColor);
  if (isChecked()) painter->drawCheck(box, ui->ClientFontColor);
  painter->drawConcaveRect(box);
  painter->drawString(sRect(14, 0, size.width, size.height), getName(), ui->FontColor,
                      UIPainter::eAlignmentLeftCenter);
}

// --- UIFlagGroupControl ----------------------------------------------------------------------

UIFlagGroupControl::UIFlagGroupControl(PropertyBase* property, sMaskInfo const* table,
                                       unsigned int count, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpForm(nullptr) {
  const unsigned int code = property->getType();
  // A bool has no separate bits to spread over several boxes, so it is refused here although a
  // single check box takes it.
  DEV_CHECK(isFlagType(code) && code != ePropertyBool, "Property type missmatch.");
  mpForm = new UIForm(UIForm::eFormAttributeFlowLayout);
  for (unsigned int i = 0; i < count; ++i) {
    // The box's property carries the row's name, which the box paints as its label, and forwards
    // to the group's getNumeric and setNumeric. The boxes therefore share one value, and the
    // group's own index picks the element.
    PropertyBase* bits =
        new IndirectProperty<unsigned int>(table[i].mpName, this, &UIFlagGroupControl::getNumeric,
                                           &UIFlagGroupControl::setNumeric, 0);
    mpForm->addClient(new UIFlagControl(bits, table[i].mMask, readOnly, kCurrentIndex));
  }
  add(mpForm);
  setAttribute(eAttributeLayout);
  setMinimumSize(sSize(64, 32));
  setDefaultSize();
}

unsigned int UIFlagGroupControl::getNumeric() const {
  return static_cast<unsigned int>(getProperty()->getNumeric(getIndex()));
}

void UIFlagGroupControl::setNumeric(unsigned int value) {
  PropertyBase* property = getProperty();
  // The boxes see 32 bits; the upper half of an s64 or u64 stays as it was. Narrower types
  // take their low bits, so keeping the upper half changes nothing for them.
  const long long upper = property->getNumeric(getIndex()) & ~wideMask(0xFFFFFFFFu);
  // With 0x100000005 in a 64-bit property and 7 from the boxes, upper is 0x100000000 and
  // 0x100000007 is written.
  property->setNumeric(upper | wideMask(value), getIndex());
}

// The size is fitted to the form before the base class handles the event, so the base works with
// the adjusted size.
void UIFlagGroupControl::eventSize() {
  // Inside the size event setSize only stores the size.
  setSize(fitGroupForm(mpForm, getSize()));
  UIBase::eventSize();
}

void UIFlagGroupControl::eventPaint(UIPainter* painter) {
  DEV_CHECK(getProperty()->getName() != nullptr, "Nameless property.");
  const sSize size = getSize();
  painter->drawGroup(sRect(0, 0, size.width, size.height), getName(),
                     UISystem::getInstance()->FontColor);
}

// --- UIEnumControl ---------------------------------------------------------------------------

UIEnumControl::UIEnumControl(PropertyBase* property, sEnumInfo const* table, unsigned int count,
                             bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0),
      mpButton(nullptr),
      mpList(nullptr),
      mpValues(nullptr),
      mpListener(nullptr) {
  // Both constructors end here; the other one differs in setting a listener first.
  initialize(property, table, count);
}

UIEnumControl::~UIEnumControl() {
  delete[] mpValues;
  delete mpListener;
}

void UIEnumControl::initialize(PropertyBase* property, sEnumInfo const* table, unsigned int count) {
  DEV_CHECK(isFlagType(property->getType()), "Property type missmatch.");
  // An empty table still gets one slot, so the array pointer is never null after this.
  mpValues = new u32[count > 0 ? count : 1];
  mpList = new UIPulldownList(this, &UIEnumControl::notifySelect);
  // Item i of the list and mpValues[i] must stay the same row: findValueRow and notifySelect use
  // one index for both.
  for (unsigned int i = 0; i < count; ++i) {
    mpList->addItem(table[i].mpName);
    mpValues[i] = table[i].mValue;
  }
  mpList->setSelectItem(0);
  add(mpList);
  // Shown only while open.
  mpList->hide();
  mpButton = new UIPulldownButton(this, &UIEnumControl::notifyPulldown);
  add(mpButton);
  // A named property needs two lines of 16, the label above the field.
  setMinimumSize(sSize(64, property->getName() ? 32 : 16));
  setDefaultSize();
  setBorderStyle(eBorderStyleNone);
}

unsigned int UIEnumControl::findValueRow() const {
  PropertyBase* property = getProperty();
  if (!hasNumericValue(property->getType())) return UIPulldownList::kNoItem;
  // Comparing 32 bits lets a signed -1 match a row holding 0xFFFFFFFF. Where two rows share a
  // value, the first is found.
  const unsigned int value = static_cast<unsigned int>(property->getNumeric(getIndex()));
  const unsigned int count = mpList->getItemCount();
  for (unsigned int i = 0; i < count; ++i)
    if (mpValues[i] == value) return i;
  return UIPulldownList::kNoItem;
}

AutoString UIEnumControl::getItemName() const {
  const unsigned int selected = mpList->getSelectItem();
  if (selected == UIPulldownList::kNoItem) return AutoString();
  return mpList->getItemName(selected);
}

// Called by the button and, with null, by the mouse and key handlers; the argument is not used.
void UIEnumControl::notifyPulldown(UIButton*) {
  // The button and the field take presses also when read-only; a read-only field stays shut.
  if (!isEnabled()) return;
  const sSize size = getSize();
  mpList->setPosition(sPoint(0, static_cast<int>(size.height)));
  // A value that matches no row selects none, so leaving the list without a choice writes nothing.
  mpList->setSelectItem(findValueRow());
  mpList->setSize(sSize(size.width, UIPulldownList::kRowHeight * mpList->getItemCount() + 2));
  mpList->sendMessage(UIShowMessage(), this);
  if (UISystem* ui = UISystem::getInstance()) ui->focus(mpList);
  sendMessage(UIBeginEditMessage(), this);
}

void UIEnumControl::notifySelect() {
  const unsigned int selected = mpList->getSelectItem();
  if (selected != UIPulldownList::kNoItem && selected < mpList->getItemCount()) {
    // The row's value replaces the whole number, widened with zeros: choosing 2 over 0x100000005
    // leaves 2, unlike the group, which keeps the upper half.
    if (hasNumericValue(getProperty()->getType()))
      getProperty()->setNumeric(wideMask(mpValues[selected]), getIndex());
    if (mpListener) (*mpListener)(selected);
  }
  // Sent even when no row was selected, to close the edit that notifyPulldown began.
  sendMessage(UIEndEditMessage(), this);
}

void UIEnumControl::eventSize() {
  const sSize size = getSize();
  const int top = getProperty()->getName() ? kLabelHeight : 0;
  const unsigned int buttonWidth = mpButton->getMinimumSize().width;
  mpButton->setSize(sSize(buttonWidth, size.height - top));
  // The button's size is read back after setSize, so it meets the right edge with the width it
  // really has: 16 wide in a field of 100, it starts at 84.
  mpButton->setPosition(
      sPoint(static_cast<int>(size.width) - static_cast<int>(mpButton->getSize().width), top));
  UIBase::eventSize();
}

void UIEnumControl::eventMouseDown(sPoint const&, unsigned int button) {
  if (button == kPrimaryButton) notifyPulldown(nullptr);
}

void UIEnumControl::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (keyCode == kKeyReturn && combinationKey == 0) notifyPulldown(nullptr);
}

void UIEnumControl::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const sSize size = getSize();
  sRect r(0, 0, size.width, size.height);
  if (getProperty()->getName()) {
    painter->drawString(sPoint(0, 0), getName(), ui->FontColor);
    r.top += kLabelHeight;
  }
  painter->drawRect(r, ui->ClientRegionColor);
  painter->drawConcaveRect(r);
  // The row comes from the property, not from the list's selection, so a value changed elsewhere
  // shows at the next paint. Without a match the field stays empty.
  const unsigned int row = findValueRow();
  if (row == UIPulldownList::kNoItem) return;
  r.left += 2;
  painter->drawString(r, mpList->getItemName(row), ui->ClientFontColor,
                      UIPainter::eAlignmentLeftCenter);
}
