/*
 * Builds a one-row editor for a trigger descriptor and fires the trigger when its button is
 * pressed. The constructor reads the argument code, copies the descriptor and lays out the button,
 * with a numeric field to its right when the code is a number. The field writes straight into
 * mArgument through a property, and apply later reads the same union member back, so both switches
 * over the code must agree. An unsupported code leaves all three pointers null.
 */
#include "editors/uitriggercontrol.h"

#include <cstring>

#include "editors/uitextcontrol.h"
#include "foundation/types.h"
#include "object/property.h"
#include "ui/uibutton.h"
#include "ui/uipainter.h"

namespace {

// The numeric codes run without a gap from 131 to 141, and the constructor tests them as a range.
// A new number type needs a code inside that range and a case in both makeArgumentProperty and
// apply.
enum eArgument {
  eArgumentNone = 129,
  eArgumentU8 = 131,
  eArgumentU16 = 132,
  eArgumentU32 = 133,
  eArgumentU64 = 134,
  eArgumentS8 = 135,
  eArgumentS16 = 136,
  eArgumentS32 = 137,
  eArgumentS64 = 138,
  eArgumentF32 = 139,
  eArgumentF64 = 140,
  eArgumentFixed = 141,
};

const int kButtonMargin = 16;
const unsigned int kFieldWidth = 64;
const sSize kEmptySize(96, 16);

// The property the field edits: the argument word seen as the code's type.
PropertyBase* makeArgumentProperty(unsigned int code, const char* name, uNumeric& argument) {
  // Each property holds the address of a member of the caller's union, so the union has to stay in
  // place for as long as the field can write to it.
  switch (code) {
    case eArgumentU8:
      return new ReferenceProperty<unsigned char>(name, &argument.mU8, 0);
    case eArgumentU16:
      return new ReferenceProperty<unsigned short>(name, &argument.mU16, 0);
    case eArgumentU32:
      return new ReferenceProperty<unsigned int>(name, &argument.mU32, 0);
    case eArgumentU64:
      return new ReferenceProperty<unsigned long long>(name, &argument.mU64, 0);
    case eArgumentS8:
      return new ReferenceProperty<signed char>(name, &argument.mS8, 0);
    case eArgumentS16:
      return new ReferenceProperty<short>(name, &argument.mS16, 0);
    case eArgumentS32:
      return new ReferenceProperty<int>(name, &argument.mS32, 0);
    case eArgumentS64:
      return new ReferenceProperty<long long>(name, &argument.mS64, 0);
    case eArgumentF32:
      return new ReferenceProperty<float>(name, &argument.mF32, 0);
    case eArgumentF64:
      return new ReferenceProperty<double>(name, &argument.mF64, 0);
    case eArgumentFixed:
      return new ReferenceProperty<sFixed>(name, &argument.mFixed, 0);
    default:
      return nullptr;
  }
}

// The codes 134 and 138 each stand for two C++ types of one width: the descriptor's own class
// is looked up rather than assumed.
template <typename T>
bool fire(ControlBase* control, T argument) {
  // The cast yields null when the descriptor is of another class; false then tells the caller that
  // nothing fired and another type may be tried.
  TriggerControl<T>* trigger = dynamic_cast<TriggerControl<T>*>(control);
  if (trigger == nullptr) return false;
  trigger->trigger(argument);
  return true;
}

}  // namespace

UITriggerControl::UITriggerControl(TriggerControlBase* trigger, bool readOnly,
                                   UIControl::eMode mode)
    : UIControl(nullptr, readOnly, kCurrentIndex, 0),
      mpControl(nullptr),
      mpField(nullptr),
      mpButton(nullptr) {
  const unsigned int code = trigger->getArgumentType();
  const bool takesNumber = code >= eArgumentU8 && code <= eArgumentFixed;
  if (code != eArgumentNone && !takesNumber) {
    setMinimumSize(kEmptySize);
    setSize(kEmptySize);
    return;
  }
  // The copy lets the button work after the caller's descriptor is gone. The name is read from the
  // copy for the same reason.
  mpControl = static_cast<TriggerControlBase*>(trigger->duplicate());
  const char* name = mpControl->getName();
  // A five-letter name gives 5 * kFontWidth + 16 pixels; a null name leaves the margin alone, 16.
  const int buttonWidth =
      UIPainter::kFontWidth * static_cast<int>(name ? std::strlen(name) : 0) + kButtonMargin;
  mpButton = new UIButton(this, &UITriggerControl::apply, name);
  add(mpButton);
  mpButton->setPosition(sPoint(0, 0));
  if (!takesNumber) {
    const sSize size(static_cast<unsigned int>(buttonWidth), 16);
    mpButton->setSize(size);
    setMinimumSize(size);
    setSize(size);
    return;
  }
  mpField = new UINumericControl(makeArgumentProperty(code, name, mArgument), readOnly, mode,
                                 kCurrentIndex);
  add(mpField);
  // The field's minimum height sets the row's height, and the button is stretched to match. With a
  // button 56 wide, the field starts at x 56 and the editor is 56 + 64 = 120 wide.
  const unsigned int height = mpField->getMinimumSize().height;
  mpButton->setSize(sSize(static_cast<unsigned int>(buttonWidth), height));
  mpField->setPosition(sPoint(buttonWidth, 0));
  mpField->setSize(sSize(kFieldWidth, height));
  const sSize size(static_cast<unsigned int>(buttonWidth) + kFieldWidth, height);
  setMinimumSize(size);
  setSize(size);
}

UITriggerControl::~UITriggerControl() { delete mpControl; }

void UITriggerControl::apply(UIButton*) {
  if (mpControl == nullptr) return;
  switch (mpControl->getArgumentType()) {
    case eArgumentNone:
      if (TriggerControl<void>* trigger = dynamic_cast<TriggerControl<void>*>(mpControl))
        trigger->trigger();
      break;
    case eArgumentU8:
      fire<unsigned char>(mpControl, mArgument.mU8);
      break;
    case eArgumentU16:
      fire<unsigned short>(mpControl, mArgument.mU16);
      break;
    case eArgumentU32:
      fire<unsigned int>(mpControl, mArgument.mU32);
      break;
    case eArgumentU64:
      // Only one of the two casts can succeed, so the trigger fires at most once.
      if (!fire<unsigned long long>(mpControl, mArgument.mU64))
        fire<unsigned long>(mpControl, static_cast<unsigned long>(mArgument.mU64));
      break;
    case eArgumentS8:
      fire<signed char>(mpControl, mArgument.mS8);
      break;
    case eArgumentS16:
      fire<short>(mpControl, mArgument.mS16);
      break;
    case eArgumentS32:
      fire<int>(mpControl, mArgument.mS32);
      break;
    case eArgumentS64:
      if (!fire<long long>(mpControl, mArgument.mS64))
        fire<long>(mpControl, static_cast<long>(mArgument.mS64));
      break;
    case eArgumentF32:
      fire<float>(mpControl, mArgument.mF32);
      break;
    case eArgumentF64:
      fire<double>(mpControl, mArgument.mF64);
      break;
    case eArgumentFixed:
      fire<sFixed>(mpControl, mArgument.mFixed);
      break;
    default:
      break;
  }
}
