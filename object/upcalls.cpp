#include "object/upcalls.h"

#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"

namespace {

// Constant-initialised, so makers registered from any static initialiser find them ready.
struct sMakers {
  EditorFactory::Maker trigger;
  EditorFactory::Maker mask;
  EditorFactory::Maker enumeration;
  EditorFactory::Maker property[EditorFactory::kTypeCodeNum];
};
sMakers gMakers;

InspectorWidgets::Maker gInspectorMakers[InspectorWidgets::eEditorNum];

}  // namespace

void EditorFactory::setTriggerMaker(Maker maker) { gMakers.trigger = maker; }

void EditorFactory::setMaskMaker(Maker maker) { gMakers.mask = maker; }

void EditorFactory::setEnumMaker(Maker maker) { gMakers.enumeration = maker; }

void EditorFactory::setPropertyMaker(unsigned int typeCode, Maker maker) {
  DEV_CHECK(typeCode < kTypeCodeNum, "Invalid property type.");
  gMakers.property[typeCode] = maker;
}

UIBase* Utils::makeUIFromControl(ControlBase* control) {
  EditorFactory::Maker maker = nullptr;
  if (control->getType() != ControlBase::eControlProperty) {
    maker = gMakers.trigger;
  } else {
    const PropertyControl* descriptor = static_cast<const PropertyControl*>(control);
    const unsigned int typeCode = descriptor->getProperty()->getType();
    if (descriptor->getMaskInfo())
      maker = gMakers.mask;
    else if (descriptor->getEnumInfo())
      maker = gMakers.enumeration;
    else if (typeCode < EditorFactory::kTypeCodeNum)
      maker = gMakers.property[typeCode];
  }
  return maker ? maker(control) : nullptr;
}

void InspectorWidgets::setMaker(eEditor editor, Maker maker) { gInspectorMakers[editor] = maker; }

void InspectorWidgets::add(List<UIBase>& list, eEditor editor, PropertyBase* property,
                           const sOptions& options) {
  Maker maker = gInspectorMakers[editor];
  // Held across the making, so a widget that takes and drops its reference cannot free it early;
  // the release deletes it when no widget kept one.
  property->addRef();
  if (maker) {
    if (UIBase* widget = maker(property, options)) list.addLast(widget);
  }
  property->release();
}
