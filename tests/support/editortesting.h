// Which editor classes a test program links: the class of every editor the factory makes for a
// sample descriptor of each kind. Editor classes come and go with the editor sources built in,
// so tests of the lists that use them expect an editor only where its class is there.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <set>
#include <string>
#include <typeinfo>

#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "ui/uibase.h"

namespace testing_editors {

// The editor's class as written in the code ("UIColorControl").
inline std::string className(const ObjectBase* widget) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*widget).name(), nullptr, nullptr, &status);
  std::string text = status == 0 ? name : typeid(*widget).name();
  std::free(name);
  return text;
}

inline const std::set<std::string>& factoryClasses() {
  static const std::set<std::string> classes = [] {
    std::set<std::string> names;
    bool flag = false;
    unsigned char number = 0;
    sSize size(0, 0);
    sPoint point(0, 0);
    sRect rect(0, 0, 0, 0);
    sColor color(0, 0, 0, 0);
    sTexcoord texcoord(0, 0);
    sVector vector(sFixed::Zero, sFixed::Zero);
    AutoString text;
    static const PropertyControl::sEnumInfo kRows[] = {{"A", 0}};
    static const PropertyControl::sMaskInfo kMasks[] = {{"A", 1}};
    ControlBase* samples[] = {
        new PropertyControl(new ReferenceProperty<bool>("Sample", &flag, 0)),
        new PropertyControl(new ReferenceProperty<unsigned char>("Sample", &number, 0)),
        new PropertyControl(new ReferenceProperty<unsigned char>("Sample", &number, 0), kRows, 1),
        new PropertyControl(new ReferenceProperty<unsigned char>("Sample", &number, 0), kMasks, 1),
        new PropertyControl(new ReferenceProperty<sSize>("Sample", &size, 0)),
        new PropertyControl(new ReferenceProperty<sPoint>("Sample", &point, 0)),
        new PropertyControl(new ReferenceProperty<sRect>("Sample", &rect, 0)),
        new PropertyControl(new ReferenceProperty<sColor>("Sample", &color, 0)),
        new PropertyControl(new ReferenceProperty<sTexcoord>("Sample", &texcoord, 0)),
        new PropertyControl(new ReferenceProperty<sVector>("Sample", &vector, 0)),
        new PropertyControl(new ReferenceProperty<AutoString>("Sample", &text, 0)),
    };
    for (ControlBase* sample : samples) {
      if (UIBase* editor = Utils::makeUIFromControl(sample)) {
        names.insert(className(editor));
        delete editor;
      }
      delete sample;
    }
    return names;
  }();
  return classes;
}

inline bool linked(const std::string& editorClass) {
  return factoryClasses().count(editorClass) != 0;
}

}  // namespace testing_editors
