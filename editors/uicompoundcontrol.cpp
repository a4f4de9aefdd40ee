/*
 * Edits small structures as a framed group with one numeric field per member. A field's property
 * calls the editor's getter or setter, which passes a member pointer to readMember or writeMember;
 * these fetch the whole structure from the editor's property, and a write stores it back with one
 * member replaced. The classes differ in value type, accessors and labels, while type check,
 * layout and painting are shared helpers that take the field array and its length. A constructor
 * has to check the type, fill the array and then call initializeFields, which lays the fields out
 * at once.
 */
#include "editors/uicompoundcontrol.h"

#include "editors/uitextcontrol.h"
#include "foundation/debug.h"
#include "object/property.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// One member of the whole value at the editor's element.
template <typename V, typename M>
M readMember(const UIControl* editor, M V::*member) {
  // V is deduced from the member pointer, so &sSize::width makes this read an sSize. The property
  // has to hold that type, which checkType established in the constructor.
  return editor->getProperty()->getByType<V>(editor->getIndex()).*member;
}

// The editor's element becomes the property's current one and stays so; the whole value is
// read there, the member replaced, and the value written back at the current index.
template <typename V, typename M>
void writeMember(const UIControl* editor, M V::*member, M value) {
  // M is deduced from both the member and the value, so a setter's parameter must have exactly the
  // member's type or the call does not compile.
  PropertyBase* property = editor->getProperty();
  // This has to come before the write at the current index. Without it, an editor of element 3
  // would read element 3 and store the result over whichever element was current.
  if (editor->getIndex() != UIControl::kCurrentIndex) property->setIndex(editor->getIndex());
  V whole = property->getByType<V>(editor->getIndex());
  whole.*member = value;
  property->setByType<V>(whole, UIControl::kCurrentIndex);
}

// A numeric field over the whole range of the member's type, on a property of the editor's
// getter and setter.
template <class C, typename M>
UINumericControl* makeField(C* editor, const char* name, M (C::*getter)() const,
                            void (C::*setter)(M), bool readOnly) {
  // The new property keeps the editor's pointer for its callbacks, so it must not be used after
  // the editor is gone. It stands for one value, hence kCurrentIndex; the editor's element index
  // is applied in readMember and writeMember.
  return new UINumericControl(new IndirectProperty<M>(name, editor, getter, setter, 0), readOnly,
                              UIControl::eModeDecimal, UIControl::kCurrentIndex);
}

// Runs first in the constructors, because the accessors read the property as a fixed structure
// type without testing it again.
void checkType(const UIControl* editor, unsigned int code) {
  DEV_CHECK(editor->getProperty()->getType() == code, "Property type missmatch.");
}

// The minimum size holds count fields and the frame (extra pixels); the fields become children
// in member order and are laid out.
void initializeFields(UIControl* editor, UINumericControl* const* fields, int count, int extra) {
  // The first field's height stands for all of them, as they are the same kind of control.
  const int height = static_cast<int>(fields[0]->getMinimumSize().height);
  // The callers pass 28 extra pixels for two fields and 32 for four, 2 more per added row, which
  // matches rows 18 apart holding 16-pixel fields. With a field minimum of 16, two fields need 2 *
  // 16 + 28 = 60 pixels.
  editor->setMinimumSize(sSize(80, count * height + extra));
  // Starts from the minimum size and may widen it for the label, so it follows setMinimumSize and
  // comes before the layout, which depends on the width.
  editor->setDefaultSize();
  for (int n = 0; n < count; ++n) editor->add(fields[n]);
  // Although called during construction, this reaches the concrete editor's align, since that
  // class's constructor body is already running. It reads mpFields, which must be filled by then.
  editor->align();
}

void alignFields(const UIControl* editor, UINumericControl* const* fields, int count) {
  // The 32 pixels are 24 for the label column and 8 for the right margin, so an 80-pixel editor
  // has 48-pixel fields. As align runs again on each update, the fields follow a resized editor.
  const int width = static_cast<int>(editor->getSize().width) - 32;
  for (int n = 0; n < count; ++n) {
    fields[n]->setPosition(sPoint(24, 16 + 18 * n));
    fields[n]->setSize(sSize(width, 16));
  }
}

void paintFields(const UIControl* editor, UIPainter* painter, const char* const* labels,
                 int count) {
  // Tests the property's name itself: the editor's getName returns an empty string for a nameless
  // property, even when the editor has an element index.
  DEV_CHECK(editor->getProperty()->getName() != nullptr, "Nameless property.");
  const sColor color = UISystem::getInstance()->FontColor;
  const sSize size = editor->getSize();
  painter->drawGroup(sRect(0, 0, size.width, size.height), editor->getName(), color);
  // The rows repeat the 16 + 18 * n of alignFields, and a label ends at x = 24, where its field
  // starts; change both places together.
  for (int n = 0; n < count; ++n)
    painter->drawString(sRect(sPoint(8, 16 + 18 * n), sSize(16, 16)), labels[n], color,
                        UIPainter::eAlignmentLeftCenter);
}

// Each table follows the order in which the constructor fills mpFields, since label n is painted
// beside field n. The point and vector editors share kPointLabels.
const char* const kSizeLabels[2] = {"W:", "H:"};
const char* const kPointLabels[2] = {"X:", "Y:"};
const char* const kRectLabels[4] = {"L:", "T:", "R:", "B:"};
const char* const kTexcoordLabels[2] = {"U:", "V:"};

}  // namespace

// --- UISizeControl ---------------------------------------------------------------------------

UISizeControl::UISizeControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpFields() {
  checkType(this, ePropertySize);
  mpFields[0] =
      makeField(this, "Width", &UISizeControl::getWidth, &UISizeControl::setWidth, readOnly);
  mpFields[1] =
      makeField(this, "Height", &UISizeControl::getHeight, &UISizeControl::setHeight, readOnly);
  // The count here, in align and in eventPaint must match the length of mpFields and of the label
  // table, because the helpers receive bare pointers.
  initializeFields(this, mpFields, 2, 28);
}

unsigned int UISizeControl::getWidth() const { return readMember(this, &sSize::width); }
void UISizeControl::setWidth(unsigned int value) { writeMember(this, &sSize::width, value); }
unsigned int UISizeControl::getHeight() const { return readMember(this, &sSize::height); }
void UISizeControl::setHeight(unsigned int value) { writeMember(this, &sSize::height, value); }

void UISizeControl::align() { alignFields(this, mpFields, 2); }
void UISizeControl::eventPaint(UIPainter* painter) { paintFields(this, painter, kSizeLabels, 2); }

// --- UIPointControl --------------------------------------------------------------------------

UIPointControl::UIPointControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpFields() {
  checkType(this, ePropertyPoint);
  mpFields[0] = makeField(this, "X", &UIPointControl::getX, &UIPointControl::setX, readOnly);
  mpFields[1] = makeField(this, "Y", &UIPointControl::getY, &UIPointControl::setY, readOnly);
  initializeFields(this, mpFields, 2, 28);
}

int UIPointControl::getX() const { return readMember(this, &sPoint::x); }
void UIPointControl::setX(int value) { writeMember(this, &sPoint::x, value); }
int UIPointControl::getY() const { return readMember(this, &sPoint::y); }
void UIPointControl::setY(int value) { writeMember(this, &sPoint::y, value); }

void UIPointControl::align() { alignFields(this, mpFields, 2); }
void UIPointControl::eventPaint(UIPainter* painter) { paintFields(this, painter, kPointLabels, 2); }

// --- UIRectControl ---------------------------------------------------------------------------

UIRectControl::UIRectControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpFields() {
  checkType(this, ePropertyRect);
  mpFields[0] = makeField(this, "Left", &UIRectControl::getLeft, &UIRectControl::setLeft, readOnly);
  mpFields[1] = makeField(this, "Top", &UIRectControl::getTop, &UIRectControl::setTop, readOnly);
  mpFields[2] =
      makeField(this, "Right", &UIRectControl::getRight, &UIRectControl::setRight, readOnly);
  mpFields[3] =
      makeField(this, "Bottom", &UIRectControl::getBottom, &UIRectControl::setBottom, readOnly);
  initializeFields(this, mpFields, 4, 32);
}

int UIRectControl::getLeft() const { return readMember(this, &sRect::left); }
// An edge is stored on its own and the opposite one stays put, so this resizes the rectangle
// instead of moving it: left going from 10 to 14 with right at 50 shrinks the width from 40 to 36.
void UIRectControl::setLeft(int value) { writeMember(this, &sRect::left, value); }
int UIRectControl::getTop() const { return readMember(this, &sRect::top); }
void UIRectControl::setTop(int value) { writeMember(this, &sRect::top, value); }
int UIRectControl::getRight() const { return readMember(this, &sRect::right); }
void UIRectControl::setRight(int value) { writeMember(this, &sRect::right, value); }
int UIRectControl::getBottom() const { return readMember(this, &sRect::bottom); }
void UIRectControl::setBottom(int value) { writeMember(this, &sRect::bottom, value); }

void UIRectControl::align() { alignFields(this, mpFields, 4); }
void UIRectControl::eventPaint(UIPainter* painter) { paintFields(this, painter, kRectLabels, 4); }

// --- UITexcoordControl -----------------------------------------------------------------------

UITexcoordControl::UITexcoordControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpFields() {
  checkType(this, ePropertyTexcoord);
  // The accessors make M an unsigned short, so the field covers 0 to 65535.
  mpFields[0] = makeField(this, "U", &UITexcoordControl::getU, &UITexcoordControl::setU, readOnly);
  mpFields[1] = makeField(this, "V", &UITexcoordControl::getV, &UITexcoordControl::setV, readOnly);
  initializeFields(this, mpFields, 2, 28);
}

unsigned short UITexcoordControl::getU() const { return readMember(this, &sTexcoord::x); }
void UITexcoordControl::setU(unsigned short value) { writeMember(this, &sTexcoord::x, value); }
unsigned short UITexcoordControl::getV() const { return readMember(this, &sTexcoord::y); }
void UITexcoordControl::setV(unsigned short value) { writeMember(this, &sTexcoord::y, value); }

void UITexcoordControl::align() { alignFields(this, mpFields, 2); }
void UITexcoordControl::eventPaint(UIPainter* painter) {
  paintFields(this, painter, kTexcoordLabels, 2);
}

// --- UIVectorControl -------------------------------------------------------------------------

UIVectorControl::UIVectorControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpFields() {
  checkType(this, ePropertyVector);
  // The accessors use sFixed, so the field's property is an IndirectProperty<sFixed> and the value
  // passes through without a conversion to int here.
  mpFields[0] = makeField(this, "X", &UIVectorControl::getX, &UIVectorControl::setX, readOnly);
  mpFields[1] = makeField(this, "Y", &UIVectorControl::getY, &UIVectorControl::setY, readOnly);
  initializeFields(this, mpFields, 2, 28);
}

sFixed UIVectorControl::getX() const { return readMember(this, &sVector::x); }
void UIVectorControl::setX(sFixed value) { writeMember(this, &sVector::x, value); }
sFixed UIVectorControl::getY() const { return readMember(this, &sVector::y); }
void UIVectorControl::setY(sFixed value) { writeMember(this, &sVector::y, value); }

void UIVectorControl::align() { alignFields(this, mpFields, 2); }
void UIVectorControl::eventPaint(UIPainter* painter) {
  paintFields(this, painter, kPointLabels, 2);
}
