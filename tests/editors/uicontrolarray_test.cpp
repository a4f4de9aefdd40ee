// The array editor's element editors: one per element, chosen by the property's type, each on
// its own element and read-only with the array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uicontrol.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/resourceproperty.h"
#include "foundation/allocator.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "tests/support/editortesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uiform.h"

namespace {

// Builds a UIControlArray over one property after another and compares the editors it made with an
// expected list. A table pairs each property with a read-only flag and the lines wanted; the test
// builds the array, elementEditors turns the children of its form into text, and the two lists are
// compared. Because a line holds class, index, label and enabled state, one comparison covers the
// choice of editor, the order and the read-only handling.
class ControlArrayTest : public testing_ui::UIFixture {
 protected:
  void SetUp() override {
    // The allocator belongs to AutoString as a whole, not to one test, so the first SetUp installs
    // it and later ones keep it: strings made from it may still exist. It comes before
    // UIFixture::SetUp so that strings made there can use it.
    if (!AutoString::getAllocator())
      AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    UIFixture::SetUp();
  }
};

// "Class index label" of each element editor, "read-only" for a disabled one.
std::vector<std::string> elementEditors(const UIControlArray& array) {
  std::vector<std::string> lines;
  UIBase* holder = array.getForm()->getClientHolder();
  // Lines follow the holder's own child order, so the comparison also fixes the order of the
  // editors.
  for (LinkIterator<UIBase> it = holder->getChildrenBegin(); it != holder->getChildrenEnd(); ++it) {
    UIControl* editor = dynamic_cast<UIControl*>(*it);
    // A child that is not a UIControl is skipped, so the list counts editors alone.
    if (!editor) continue;
    std::string line = testing_editors::className(editor) + " " +
                       std::to_string(editor->getIndex()) + " " + editor->getName().c_str();
    if (!editor->isEnabled()) line += " read-only";
    lines.push_back(line);
  }
  return lines;
}

TEST_F(ControlArrayTest, EachElementGetsTheEditorOfItsType) {
  // The properties below are given pointers to these locals, which therefore have to stay in scope
  // until the loop over the cases has ended.
  unsigned int numbers[3] = {};
  int plain = 0;
  AutoString texts[2];
  ResourceBase* resources[2] = {};
  ObjectBase* objects[2] = {};
  sColor colours[2] = {sColor::Red, sColor::Blue};
  sColorF coloursF[2] = {sColorF(0, 0, 0, 0), sColorF(1, 1, 1, 1)};
  sSize sizes[2] = {};
  sPoint points[2] = {};
  sRect rects[2] = {};
  sTexcoord texcoords[2] = {};
  sVector vectors[2] = {};
  struct sCase {
    PropertyBase* property;
    bool readOnly;
    // The exact lines elementEditors should return, in order; their number is also the expected
    // element count.
    std::vector<std::string> editors;
  };
  const sCase cases[] = {
      {new ReferenceProperty<unsigned int>("Numbers", numbers, 3),
       false,
       {"UIParameterControl 0 [0]", "UIParameterControl 1 [1]", "UIParameterControl 2 [2]"}},
      {new ReferenceProperty<unsigned int>("Numbers", numbers, 3),
       true,
       {"UIParameterControl 0 [0] read-only", "UIParameterControl 1 [1] read-only",
        "UIParameterControl 2 [2] read-only"}},
      // A plain value is element 0.
      {new ReferenceProperty<int>("Plain", &plain, 0), false, {"UIParameterControl 0 [0]"}},
      {new ReferenceProperty<AutoString>("Texts", texts, 2),
       false,
       {"UIParameterControl 0 [0]", "UIParameterControl 1 [1]"}},
      {new ResourceProperty("Resources", ResourceBase::getStaticTypeInfo(), resources, 2),
       false,
       {"UIResourceControl 0 [0]", "UIResourceControl 1 [1]"}},
      {new ResourceProperty("Resources", ResourceBase::getStaticTypeInfo(), resources, 2),
       true,
       {"UIResourceControl 0 [0] read-only", "UIResourceControl 1 [1] read-only"}},
      {new ReferenceProperty<sColor>("Colours", colours, 2),
       false,
       {"UIColorControl 0 [0]", "UIColorControl 1 [1]"}},
      {new ReferenceProperty<sColorF>("Colours", coloursF, 2),
       true,
       {"UIColorControl 0 [0] read-only", "UIColorControl 1 [1] read-only"}},
      {new ObjectProperty("Objects", objects, false, 2),
       false,
       {"UIObjectControl 0 [0]", "UIObjectControl 1 [1]"}},
      {new ReferenceProperty<sSize>("Sizes", sizes, 2),
       false,
       {"UISizeControl 0 [0]", "UISizeControl 1 [1]"}},
      {new ReferenceProperty<sPoint>("Points", points, 2),
       true,
       {"UIPointControl 0 [0] read-only", "UIPointControl 1 [1] read-only"}},
      {new ReferenceProperty<sRect>("Rects", rects, 2),
       false,
       {"UIRectControl 0 [0]", "UIRectControl 1 [1]"}},
      {new ReferenceProperty<sTexcoord>("Texcoords", texcoords, 2),
       false,
       {"UITexcoordControl 0 [0]", "UITexcoordControl 1 [1]"}},
      {new ReferenceProperty<sVector>("Vectors", vectors, 2),
       false,
       {"UIVectorControl 0 [0]", "UIVectorControl 1 [1]"}},
  };
  for (const sCase& c : cases) {
    // A new array for each case, destroyed at the end of the pass, so no editor carries over into
    // the next one.
    UIControlArray array(c.property, c.readOnly, UIControl::eModeDecimal);
    // EXPECT rather than ASSERT: a wrong case is reported under its property's name and the
    // remaining ones still run.
    EXPECT_EQ(array.getElementCount(), c.editors.size()) << c.property->getName();
    EXPECT_EQ(elementEditors(array), c.editors) << c.property->getName();
  }
}

}  // namespace
