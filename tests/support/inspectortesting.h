// Stand-in editors for the inspector lists that classes below the editors build: while a
// recorder lives, each editor's maker writes one line naming the editor, the property (name, type
// code, count, current value) and the options, and gives a token in place of the widget. The
// tokens are never used as widgets.
#pragma once

#include <string>
#include <vector>

#include "object/property.h"
#include "object/upcalls.h"

namespace testing_inspector {

class InspectorRecorder {
 public:
  InspectorRecorder() {
    lines().clear();
    InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, record<0>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorRangedParameter, record<1>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorPoint, record<2>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorArray, record<3>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorTexture, record<4>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorColor, record<5>);
    InspectorWidgets::setMaker(InspectorWidgets::eEditorTextureResource, record<6>);
  }
  ~InspectorRecorder() {
    for (unsigned int editor = 0; editor < InspectorWidgets::eEditorNum; ++editor)
      InspectorWidgets::setMaker(static_cast<InspectorWidgets::eEditor>(editor), nullptr);
  }
  InspectorRecorder(const InspectorRecorder&) = delete;
  InspectorRecorder& operator=(const InspectorRecorder&) = delete;

  static std::vector<std::string>& lines() {
    static std::vector<std::string> recorded;
    return recorded;
  }

 private:
  template <unsigned int Editor>
  static UIBase* record(PropertyBase* property, const InspectorWidgets::sOptions& options) {
    static const char* const kEditors[] = {"parameter", "ranged", "point",           "array",
                                           "texture",   "color",  "texture resource"};
    char buffer[PropertyBase::StringBufferSize];
    std::string line =
        std::string(kEditors[Editor]) + " " + property->getTraceName() + " code " +
        std::to_string(property->getType()) + " count " + std::to_string(property->getCount()) +
        " value " + property->getString(buffer, ~0u) + (options.readOnly ? " read-only" : "") +
        " mode " + std::to_string(options.mode) + " index " +
        (options.index == ~0u ? std::string("current") : std::to_string(options.index)) +
        " attribute " + std::to_string(options.attribute);
    if (Editor == InspectorWidgets::eEditorRangedParameter)
      line += " range " + std::to_string(options.minimum) + ".." + std::to_string(options.maximum);
    lines().push_back(line);
    static char token;
    return reinterpret_cast<UIBase*>(&token);
  }
};

}  // namespace testing_inspector
