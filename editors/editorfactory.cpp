// Fills the object model's editor seams with the editors built so far. Flag, enumeration,
// compound, colour, resource, object and trigger editors register with their classes.
#include "editors/uicolorcontrol.h"
#include "editors/uicontrol.h"
#include "editors/uitextcontrol.h"
#include "object/control.h"
#include "object/property.h"
#include "object/upcalls.h"

namespace {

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

UIBase* makeColor(ControlBase* control) {
  return new UIColorControl(static_cast<PropertyControl*>(control)->getProperty(), false,
                            UIControl::kCurrentIndex);
}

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

UIBase* makeArray(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UIControlArray(property, options.readOnly,
                            static_cast<UIControl::eMode>(options.mode));
}

struct sRegistration {
  sRegistration() {
    static const unsigned int kNumericCodes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18};
    for (unsigned int code : kNumericCodes) EditorFactory::setPropertyMaker(code, makeNumeric);
    EditorFactory::setPropertyMaker(20, makeText);
    EditorFactory::setPropertyMaker(15, makeColor);
    EditorFactory::setPropertyMaker(16, makeColor);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, makeParameter);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorRangedParameter, makeRangedParameter);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorArray, makeArray);
  }
};
const sRegistration gRegistration;

}  // namespace
