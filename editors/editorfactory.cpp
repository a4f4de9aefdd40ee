// Fills the object model's editor seams with the editors built so far. Flag, enumeration,
// compound, colour, resource, object and trigger editors register with their classes.
#include "editors/uicolorcontrol.h"
#include "editors/uicontrol.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "editors/uitriggercontrol.h"
#include "object/control.h"
#include "object/property.h"
#include "object/upcalls.h"

namespace {

// The cast is unchecked, so this maker may only be registered under codes whose descriptors are
// PropertyControl objects. The range comes from the descriptor; the fixed arguments make the
// editor writable, decimal and on the current index.
UIBase* makeNumeric(ControlBase* control) {
  PropertyControl* descriptor = static_cast<PropertyControl*>(control);
  return new UIParameterControl(descriptor->getProperty(), descriptor->getMinimum(),
                                descriptor->getMaximum(), false, UIControl::eModeDecimal,
                                UIControl::kCurrentIndex, 0);
}

UIBase* makeText(ControlBase* control) {
  return new UITextControl(static_cast<PropertyControl*>(control)->getProperty(), false,
                           UIControl::eModeDecimal, UIControl::kCurrentIndex);
}

// Registered for codes 15 and 16 alike and not told which one it serves, so any difference between
// the two has to come from the property.
UIBase* makeColor(ControlBase* control) {
  return new UIColorControl(static_cast<PropertyControl*>(control)->getProperty(), false,
                            UIControl::kCurrentIndex);
}

UIBase* makeResource(ControlBase* control) {
  return new UIResourceControl(static_cast<PropertyControl*>(control)->getProperty(), false,
                               UIControl::kCurrentIndex);
}

// The seam hands over every descriptor that is not a property's, invalidated ones too: those
// get no editor.
UIBase* makeTrigger(ControlBase* control) {
  // The check has to come before the cast below, because static_cast does not verify that the
  // control really is a TriggerControlBase.
  if (control->getType() != ControlBase::eControlTrigger) return nullptr;
  return new UITriggerControl(static_cast<TriggerControlBase*>(control), false,
                              UIControl::eModeDecimal);
}

// options.mode is converted without a range check, so callers must store a value of
// UIControl::eMode in it.
UIBase* makeParameter(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UIParameterControl(property, options.readOnly,
                                static_cast<UIControl::eMode>(options.mode), options.index,
                                options.attribute);
}

UIBase* makeRangedParameter(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UIParameterControl(property, options.minimum, options.maximum, options.readOnly,
                                static_cast<UIControl::eMode>(options.mode), options.index,
                                options.attribute);
}

// Takes over only the index; the read-only flag, mode and attribute in the options have no effect
// on this editor.
UIBase* makeTexture(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UITextureControl(property, options.index);
}

// Passes on neither index nor attribute, unlike the parameter makers.
UIBase* makeArray(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UIControlArray(property, options.readOnly,
                            static_cast<UIControl::eMode>(options.mode));
}

// The constructor of gRegistration fills the seams during static initialization, so no start-up
// code has to call it.
struct sRegistration {
  sRegistration() {
    // These codes share one maker: 18 gives makeNumeric, for example, while 12 gets no maker here.
    // A code added to the list must belong to a property that UIParameterControl can edit.
    static const unsigned int kNumericCodes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18};
    for (unsigned int code : kNumericCodes) EditorFactory::setPropertyMaker(code, makeNumeric);
    EditorFactory::setPropertyMaker(20, makeText);
    EditorFactory::setPropertyMaker(15, makeColor);
    EditorFactory::setPropertyMaker(16, makeColor);
    EditorFactory::setPropertyMaker(23, makeResource);
    EditorFactory::setTriggerMaker(makeTrigger);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, makeParameter);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorRangedParameter, makeRangedParameter);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorArray, makeArray);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorTexture, makeTexture);
  }
};
// Nothing refers to this object by name. If the linker takes this code from a static library and
// needs nothing else from it, the object is dropped and the seams stay empty.
const sRegistration gRegistration;

}  // namespace
