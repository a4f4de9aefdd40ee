// Fills the inspector seam of the object model with the compound, colour and texture editors
// that the classes below the editors ask for in their own inspector lists.
#include "editors/uicolorcontrol.h"
#include "editors/uiresourcecontrol.h"
#include "object/upcalls.h"

namespace {

UIBase* makeColor(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UIColorControl(property, options.readOnly, options.index);
}

UIBase* makeTextureResource(PropertyBase* property, const InspectorWidgets::sOptions& options) {
  return new UITextureResourceControl(property, options.readOnly, options.index);
}

struct sInspectorRegistration {
  sInspectorRegistration() {
    InspectorWidgets::setMaker(InspectorWidgets::eEditorColor, makeColor);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorTextureResource, makeTextureResource);
  }
};
const sInspectorRegistration gInspectorRegistration;

}  // namespace
