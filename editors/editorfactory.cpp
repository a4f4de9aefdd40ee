// Fills the object model's editor seams with the editor classes.
#include "editors/uicolorcontrol.h"
#include "editors/uicompoundcontrol.h"
#include "editors/uicontrol.h"
#include "editors/uiflagcontrol.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "editors/uitriggercontrol.h"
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

UIBase* makeFlagGroup(ControlBase* control) {
  PropertyControl* descriptor = static_cast<PropertyControl*>(control);
  PropertyBase* property = descriptor->getProperty();
  // A descriptor may carry a flag table for a bool, which the group does not take.
  if (property->getType() == ePropertyBool) return nullptr;
  return new UIFlagGroupControl(property, descriptor->getMaskInfo(), descriptor->getArrayNum(),
                                false, UIControl::kCurrentIndex);
}

UIBase* makeEnum(ControlBase* control) {
  PropertyControl* descriptor = static_cast<PropertyControl*>(control);
  return new UIEnumControl(descriptor->getProperty(), descriptor->getEnumInfo(),
                           descriptor->getArrayNum(), false, UIControl::kCurrentIndex);
}

UIBase* makeFlag(ControlBase* control) {
  return new UIFlagControl(static_cast<PropertyControl*>(control)->getProperty(), 0xFFFFFFFFu,
                           false, UIControl::kCurrentIndex);
}

template <class Editor>
UIBase* makeCompound(ControlBase* control) {
  return new Editor(static_cast<PropertyControl*>(control)->getProperty(), false,
                    UIControl::kCurrentIndex);
}

UIBase* makeResource(ControlBase* control) {
  return new UIResourceControl(static_cast<PropertyControl*>(control)->getProperty(), false,
                               UIControl::kCurrentIndex);
}

// The seam hands over every descriptor that is not a property's, invalidated ones too: those
// get no editor.
UIBase* makeTrigger(ControlBase* control) {
  if (control->getType() != ControlBase::eControlTrigger) return nullptr;
  return new UITriggerControl(static_cast<TriggerControlBase*>(control), false,
                              UIControl::eModeDecimal);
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

UIBase* makeTexture(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UITextureControl(property, options.index);
}

UIBase* makePoint(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UIPointControl(property, options.readOnly, options.index);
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
    EditorFactory::setPropertyMaker(23, makeResource);
    EditorFactory::setTriggerMaker(makeTrigger);
    EditorFactory::setMaskMaker(makeFlagGroup);
    EditorFactory::setEnumMaker(makeEnum);
    EditorFactory::setPropertyMaker(1, makeFlag);
    EditorFactory::setPropertyMaker(12, makeCompound<UISizeControl>);
    EditorFactory::setPropertyMaker(13, makeCompound<UIPointControl>);
    EditorFactory::setPropertyMaker(14, makeCompound<UIRectControl>);
    EditorFactory::setPropertyMaker(17, makeCompound<UITexcoordControl>);
    EditorFactory::setPropertyMaker(19, makeCompound<UIVectorControl>);
    EditorFactory::setPropertyMaker(15, makeCompound<UIColorControl>);
    EditorFactory::setPropertyMaker(16, makeCompound<UIColorControl>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, makeParameter);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorRangedParameter, makeRangedParameter);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorPoint, makePoint);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorArray, makeArray);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorTexture, makeTexture);
  }
};
const sRegistration gRegistration;

}  // namespace
