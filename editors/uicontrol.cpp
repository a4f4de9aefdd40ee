/*
 * Provides what property editors share, namely the counted hold on the property, the label, the
 * default size and the editing flag, and groups one editor per element for array properties.
 * UIControlArray picks an editor class from the property's type and places the editors in a form.
 * A size event compares the element count with the one last built, rebuilds the form if it
 * differs, then fits the group's height to the laid-out editors.
 */
#include "editors/uicontrol.h"

#include "editors/uicolorcontrol.h"
#include "editors/uicompoundcontrol.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "foundation/debug.h"
#include "object/property.h"
#include "ui/uiform.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

UIControl::UIControl(PropertyBase* property, bool readOnly, unsigned int index,
                     unsigned int attribute)
    : UIBase(attribute), mpProperty(property), mIndex(index), mEditing(false) {
  if (readOnly) disable();
  setBorderStyle(eBorderStyleNone);
  // The reference is given back in the destructor; an editor without a property is allowed, so
  // both test for null.
  if (mpProperty) mpProperty->addRef();
}

UIControl::~UIControl() {
  if (mpProperty) mpProperty->release();
}

AutoString UIControl::getName() const {
  if (!mpProperty || !mpProperty->getName()) return AutoString();
  if (mIndex != kCurrentIndex) {
    AutoString name;
    name.format("[%d]", static_cast<int>(mIndex));
    return name;
  }
  return AutoString(mpProperty->getName());
}

void UIControl::setDefaultSize() {
  sSize size = getMinimumSize();
  AutoString name = getName();
  if (!name.empty()) {
    // The two extra characters leave room around the label: "[12]" needs 4 + 2 = 6 character
    // widths.
    const unsigned int width = UIPainter::kFontWidth * (name.size() + 2);
    if (size.width < width) size.width = width;
  }
  setSize(size);
}

void UIControl::update(float delta) {
  UIBase::update(delta);
  // Child positions that align computes are set again on each update, so moving such a child from
  // outside does not last.
  align();
}

void UIControl::eventBeginEdit() {
  // The flag is set before delegate() here and cleared after it in eventEndEdit, so isEditing() is
  // true during both calls.
  mEditing = true;
  delegate();
}

void UIControl::eventEndEdit() {
  delegate();
  mEditing = false;
}

UIControlArray::UIControlArray(PropertyBase* property, bool readOnly, UIControl::eMode mode)
    : UIBase(0), mpProperty(property), mpForm(nullptr), mElementCount(0), mMode(mode) {
  mpProperty->addRef();
  // Must precede createArray, which takes the elements' read-only state from isEnabled().
  if (readOnly) disable();
  setAttribute(eAttributeLayout);
  mpForm = new UIForm(2);
  add(mpForm);
  createArray();
  setMinimumSize(sSize(64, 32));
  setSize(sSize(64, 32));
}

UIControlArray::~UIControlArray() { mpProperty->release(); }

UIBase* UIControlArray::makeElementEditor(unsigned int index, bool readOnly) const {
  switch (mpProperty->getType()) {
    case ePropertySize:
      return new UISizeControl(mpProperty, readOnly, index);
    case ePropertyPoint:
      return new UIPointControl(mpProperty, readOnly, index);
    case ePropertyRect:
      return new UIRectControl(mpProperty, readOnly, index);
    case ePropertyTexcoord:
      return new UITexcoordControl(mpProperty, readOnly, index);
    case ePropertyVector:
      return new UIVectorControl(mpProperty, readOnly, index);
    case ePropertyColor:
    case ePropertyColorF:
      return new UIColorControl(mpProperty, readOnly, index);
    case ePropertyObject:
      return new UIObjectControl(mpProperty, readOnly, index);
    case ePropertyResource:
      return new UIResourceControl(mpProperty, readOnly, index);
    default:
      // A label "[i]" and a numeric or text field.
      return new UIParameterControl(mpProperty, readOnly, mMode, index, 0);
  }
}

void UIControlArray::createArray() {
  const bool readOnly = !isEnabled();
  unsigned int count = mpProperty->getCount();
  // An empty property still gets one editor, for index 0.
  if (count < 1) count = 1;
  mElementCount = count;
  for (unsigned int i = 0; i < count; ++i) mpForm->addClient(makeElementEditor(i, readOnly));
}

void UIControlArray::eventSize() {
  unsigned int count = mpProperty->getCount();
  // The same lower limit as in createArray; without it a count of 0 would differ from the stored 1
  // and rebuild the form on every size event.
  if (count < 1) count = 1;
  if (count != mElementCount) {
    mpForm->remove();
    delete mpForm;
    mpForm = new UIForm(2);
    add(mpForm);
    createArray();
  }
  const sSize size = getSize();
  mpForm->setPosition(sPoint(8, 16));
  mpForm->setSize(sSize(size.width - 16, size.height - 24));
  const sSize formSize = mpForm->getSize();
  mpForm->setClientRegion(sRect(0, 0, formSize.width, formSize.height));
  // Lays the editors out now, with no time passing, so that the region read next reflects the new
  // width.
  mpForm->update(0.0f);
  sRect r = mpForm->getClientExistRegion();
  r.right = formSize.width;
  mpForm->setSize(sSize(r.right - r.left, r.bottom - r.top));
  mpForm->setClientRegion(r);
  // Inside the size event setSize only stores the size.
  setSize(sSize(size.width, (r.bottom - r.top) + 24));
  UIBase::eventSize();
}

void UIControlArray::eventPaint(UIPainter* painter) {
  DEV_CHECK(mpProperty->getName() != nullptr, "Nameless property.");
  const sSize size = getSize();
  painter->drawGroup(sRect(0, 0, size.width, size.height), mpProperty->getName(),
                     UISystem::getInstance()->FontColor);
}
