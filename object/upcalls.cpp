#include "object/upcalls.h"

#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/control.h"

namespace {

// Constant-initialised, so makers registered from any static initialiser find them ready.
struct sMakers {
  EditorFactory::Maker trigger;
  EditorFactory::Maker mask;
  EditorFactory::Maker enumeration;
  EditorFactory::Maker property[EditorFactory::kTypeCodeNum];
};
sMakers gMakers;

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
