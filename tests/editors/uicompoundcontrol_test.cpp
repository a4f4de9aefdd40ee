/*
 * Exercises the editors of small structs (size, point, rectangle, texture coordinate, vector),
 * which show one numeric field per member. A field reads and writes its member through the
 * editor's property, and the tests check the result in the plain variable behind it, which must
 * outlive the editor. Typing goes through a shared helper, while focus and key events are sent by
 * hand where their order matters. An editor is bound either to a fixed element of an array
 * property or, with index ~0u, to whichever element the property currently points at. Tests with
 * an ancestor element check when edits are announced.
 */
#include "editors/uicompoundcontrol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "foundation/allocator.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "tests/editors/editortyping.h"
#include "tests/ui/uitesting.h"

namespace {

using testing_ui::Log;
using testing_ui::SpyElement;
using testing_ui::UIFixture;

// Key codes as eventKeyDown receives them; kUp raises a numeric field by one step and kDown lowers
// it.
const unsigned int kUp = 161, kDown = 163;

class CompoundControlTest : public UIFixture {
 protected:
  // SetUp runs before each test, so only the first one to run finds no allocator and creates it.
  // Replacing it later would leave strings that outlive a test with memory from another allocator.
  void SetUp() override {
    // Edit buffers and labels are strings; the allocator stays for the whole program.
    if (!AutoString::getAllocator())
      AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    UIFixture::SetUp();
  }
};

using testing_editors::type;

std::string shown(UINumericControl* field) {
  char buffer[PropertyBase::StringBufferSize];
  // The text is copied into the returned string before the local buffer goes away, so callers may
  // keep it.
  return field->getPropertyString(buffer);
}

// The fields of an editor, as its children in order.
std::vector<UINumericControl*> fieldsOf(UIControl& editor) {
  // The cast in the loop is unchecked, so this works only for editors whose children are all
  // numeric fields. UIColorControl also has sliders among its children and must not be passed
  // here.
  std::vector<UINumericControl*> fields;
  for (LinkIterator<UIBase> it = editor.getChildrenBegin(); it != editor.getChildrenEnd(); ++it)
    fields.push_back(static_cast<UINumericControl*>(*it));
  return fields;
}

TEST_F(CompoundControlTest, EachEditorHoldsOneLabelledFieldPerMember) {
  sSize size(1, 2);
  sPoint point(3, 4);
  sRect rect(5, 6, 7, 8);
  sTexcoord texcoord(9, 10);
  sVector vector(sFixed(11, 16), sFixed(12, 16));
  struct sCase {
    UIControl* editor;
    unsigned int height;
    std::vector<std::string> names;
    unsigned int fieldType;
  };
  // Heights follow from the rows: 16 above, 18 per field and 8 below, so two fields give 16 + 36 +
  // 8 = 60 and four give 96.
  const sCase cases[] = {
      {new UISizeControl(new ReferenceProperty<sSize>("Size", &size, 0), false, ~0u),
       60,
       {"Width", "Height"},
       ePropertyU32},
      {new UIPointControl(new ReferenceProperty<sPoint>("Point", &point, 0), false, ~0u),
       60,
       {"X", "Y"},
       ePropertyS32},
      {new UIRectControl(new ReferenceProperty<sRect>("Rect", &rect, 0), false, ~0u),
       96,
       {"Left", "Top", "Right", "Bottom"},
       ePropertyS32},
      {new UITexcoordControl(new ReferenceProperty<sTexcoord>("UV", &texcoord, 0), false, ~0u),
       60,
       {"U", "V"},
       ePropertyU16},
      {new UIVectorControl(new ReferenceProperty<sVector>("Vector", &vector, 0), false, ~0u),
       60,
       {"X", "Y"},
       ePropertyFixed},
  };
  // The members were filled with 1 to 12 in the order of the cases, and next runs on across
  // editors. A field bound to the wrong member therefore shows a number that does not fit its
  // place.
  const char* const values[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  unsigned int next = 0;
  for (const sCase& c : cases) {
    const char* what = c.editor->getProperty()->getName();
    EXPECT_EQ(80u, c.editor->getSize().width) << what;
    EXPECT_EQ(c.height, c.editor->getSize().height) << what;
    std::vector<UINumericControl*> fields = fieldsOf(*c.editor);
    ASSERT_EQ(c.names.size(), fields.size()) << what;
    // Widening the editor from 80 to 130 and updating it makes the fields follow: 130 less 24 on
    // the left and 8 on the right is 98.
    c.editor->setSize(sSize(130, c.height));
    c.editor->update(0.0f);
    for (unsigned int n = 0; n < fields.size(); ++n) {
      EXPECT_EQ(c.names[n], fields[n]->getProperty()->getName()) << what;
      EXPECT_EQ(c.fieldType, fields[n]->getProperty()->getType()) << what;
      EXPECT_EQ(24, fields[n]->getPosition().x) << what;
      EXPECT_EQ(static_cast<int>(16 + 18 * n), fields[n]->getPosition().y) << what;
      EXPECT_EQ(98u, fields[n]->getSize().width) << what;
      EXPECT_EQ(16u, fields[n]->getSize().height) << what;
      // Fixed-point fields print six decimals, so 11 is shown as 11.000000 while the integer
      // fields print bare digits.
      if (c.fieldType == ePropertyFixed)
        EXPECT_EQ(std::string(values[next]) + ".000000", shown(fields[n])) << what;
      else
        EXPECT_EQ(values[next], shown(fields[n])) << what;
      ++next;
    }
    delete c.editor;
  }
}

TEST_F(CompoundControlTest, AFieldWritesItsMemberAndKeepsTheOthers) {
  struct sCase {
    const char* what;
    // The editor is made by a function so that it exists only during its own round, and value
    // reads the variable again after the typing.
    std::function<UIControl*()> make;
    unsigned int field;
    const char* typed;
    std::function<std::string()> value;
  };
  sSize size(10, 20);
  sPoint point(1, 2);
  sRect rect(1, 2, 3, 4);
  sTexcoord texcoord(5, 6);
  sVector vector(sFixed(1, 16), sFixed(2, 16));
  // long long holds each member type used here, signed or unsigned, so one helper serves them all.
  auto text = [](long long a, long long b) { return std::to_string(a) + "," + std::to_string(b); };
  const sCase cases[] = {
      {"height",
       [&] { return new UISizeControl(new ReferenceProperty<sSize>("S", &size, 0), false, ~0u); },
       1, "300", [&] { return text(size.width, size.height); }},
      {"y",
       [&] {
         return new UIPointControl(new ReferenceProperty<sPoint>("P", &point, 0), false, ~0u);
       },
       1, "-5", [&] { return text(point.x, point.y); }},
      {"right",
       [&] { return new UIRectControl(new ReferenceProperty<sRect>("R", &rect, 0), false, ~0u); },
       2, "77", [&] { return text(rect.left, rect.top) + "," + text(rect.right, rect.bottom); }},
      {"u",
       [&] {
         return new UITexcoordControl(new ReferenceProperty<sTexcoord>("T", &texcoord, 0), false,
                                      ~0u);
       },
       0, "65535", [&] { return text(texcoord.x, texcoord.y); }},
      {"vector x",
       [&] {
         return new UIVectorControl(new ReferenceProperty<sVector>("V", &vector, 0), false, ~0u);
       },
       0, "0.5", [&] { return text(vector.x.mValue, vector.y.mValue); }},
  };
  // One entry per case, in the same order, so a new case needs its text here too. Vectors are
  // given as raw values with 16 fraction bits: 0.5 is 32768 and the untouched 2 is 131072.
  const char* const written[] = {"10,300", "1,-5", "1,2,77,4", "65535,6", "32768,131072"};
  for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const sCase& c = cases[i];
    UIControl* editor = c.make();
    // The typed values reach past narrower types: 300 does not fit in 8 bits, -5 needs a sign, and
    // 65535 is the largest 16-bit value.
    type(fieldsOf(*editor)[c.field], c.typed);
    EXPECT_EQ(written[i], c.value()) << c.what;
    delete editor;
  }
}

TEST_F(CompoundControlTest, AWriteOnAnElementLeavesTheCurrentIndexThere) {
  sSize sizes[4] = {sSize(1, 1), sSize(2, 2), sSize(3, 3), sSize(4, 4)};
  PropertyBase* property = new ReferenceProperty<sSize>("Sizes", sizes, 4);
  UISizeControl editor(property, false, 2);
  EXPECT_EQ(AutoString("[2]"), editor.getName());
  // Building an editor for element 2 leaves the property's index at 0. It is the write below that
  // moves it.
  EXPECT_EQ(0u, property->getIndex());
  EXPECT_EQ(3u, editor.getWidth());
  type(editor.getField(0), "300");
  EXPECT_EQ(300u, sizes[2].width);
  EXPECT_EQ(3u, sizes[2].height);
  EXPECT_EQ(2u, property->getIndex());
  for (int i : {0, 1, 3}) {
    EXPECT_EQ(static_cast<unsigned int>(i + 1), sizes[i].width) << i;
    EXPECT_EQ(static_cast<unsigned int>(i + 1), sizes[i].height) << i;
  }
  // An editor of the current index writes where the index stands.
  UISizeControl current(property, false, ~0u);
  // This lands in element 2 only because the typing above left the index there, so the order of
  // the two edits matters.
  current.setHeight(9);
  EXPECT_EQ(9u, sizes[2].height);
}

TEST_F(CompoundControlTest, UpStepsAVectorMemberByOneWhole) {
  sVector vector(sFixed(1, 16), sFixed(-2, 16));
  UIVectorControl editor(new ReferenceProperty<sVector>("V", &vector, 0), false, ~0u);
  UINumericControl* x = editor.getField(0);
  // The field is given focus before the keys, since it is edited as the focused element would be.
  x->eventFocus();
  x->eventKeyDown(kUp, 0);
  // Checked before focus is lost: a step is written at once. One whole is 65536 in the raw value,
  // so 1 becomes 2, and the two steps down then lead to 0.
  EXPECT_EQ(2 * 65536, vector.x.mValue);
  EXPECT_EQ(-2 * 65536, vector.y.mValue);
  x->eventKeyDown(kDown, 0);
  x->eventKeyDown(kDown, 0);
  x->eventDefocus();
  EXPECT_EQ(0, vector.x.mValue);
  EXPECT_EQ(-2 * 65536, vector.y.mValue);
}

TEST_F(CompoundControlTest, FieldsShowTheLiveValue) {
  sRect rect(1, 2, 3, 4);
  UIRectControl editor(new ReferenceProperty<sRect>("R", &rect, 0), false, ~0u);
  // The variable is changed behind the editor's back, with no notification or update, so the field
  // has to read the property each time it is asked.
  rect.bottom = -40;
  EXPECT_EQ("-40", shown(editor.getField(3)));
  EXPECT_EQ(-40, editor.getBottom());
}

TEST_F(CompoundControlTest, AncestorsSeeTheFieldsEditsWithTheFlagSet) {
  sPoint point(0, 0);
  Log log;
  SpyElement root("root", &log);
  UIPointControl* editor =
      new UIPointControl(new ReferenceProperty<sPoint>("P", &point, 0), false, ~0u);
  root.add(editor);
  std::vector<bool> flags;
  root.mDuring = [&](SpyElement*) { flags.push_back(editor->isEditing()); };
  root.mDuringHandler = "beginedit";
  UINumericControl* y = editor->getField(1);
  y->eventFocus();
  // Moved after the focus and before the key: the start must be announced by eventFocus itself, or
  // the true flag would never be recorded.
  root.mDuringHandler = "endedit";
  y->eventKeyDown('7', 0);
  y->eventDefocus();
  EXPECT_EQ(7, point.y);
  // The key press adds no entry of its own; one visit to the field is one edit.
  EXPECT_EQ((Log{"root beginedit", "root endedit"}), log);
  EXPECT_EQ((std::vector<bool>{true, false}), flags);
}

TEST_F(CompoundControlTest, ReadOnlyFieldsTakeNoFocusAndHaveNoSlide) {
  sTexcoord texcoord(0, 0);
  UITexcoordControl editor(new ReferenceProperty<sTexcoord>("T", &texcoord, 0), true, ~0u);
  EXPECT_FALSE(editor.isEnabled());
  // Read-only has to reach the fields as well as the editor, because they are separate elements
  // that could otherwise take focus.
  for (UINumericControl* field : fieldsOf(editor)) {
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(nullptr, field->getSlideButton());
  }
}

TEST_F(CompoundControlTest, OtherTypesAndNamelessPropertiesAreFatal) {
  int number = 0;
  PropertyBase* wrong = new ReferenceProperty<int>("N", &number, 0);
  // The reference taken here belongs to the test and is returned after the checks. The editors are
  // built only in the child processes of EXPECT_DEATH.
  wrong->addRef();
  EXPECT_DEATH(UISizeControl(wrong, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UIPointControl(wrong, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UIRectControl(wrong, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UITexcoordControl(wrong, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UIVectorControl(wrong, false, ~0u), "Property type missmatch.");
  wrong->release();
  // A point is not a vector, nor a texture coordinate.
  sPoint point(0, 0);
  PropertyBase* nameless = new ReferenceProperty<sPoint>(&point, 0);
  nameless->addRef();
  // This property also lacks a name, yet the message must be the one about its type. Having x and
  // y members is not enough; the type code has to match.
  EXPECT_DEATH(UIVectorControl(nameless, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UIPointControl(nameless, false, ~0u).eventPaint(nullptr), "Nameless property.");
  nameless->release();
}

TEST_F(CompoundControlTest, TheFactoryMakesTheEditorOfEachCompoundCode) {
  sSize size(0, 0);
  sPoint point(0, 0);
  sRect rect(0, 0, 0, 0);
  sTexcoord texcoord(0, 0);
  sVector vector(sFixed::Zero, sFixed::Zero);
  struct sCase {
    PropertyControl* control;
    // Each case brings its own check because dynamic_cast needs the expected class at compile
    // time.
    std::function<bool(UIBase*)> isExpected;
  };
  const sCase cases[] = {
      {new PropertyControl(new ReferenceProperty<sSize>("S", &size, 0)),
       [](UIBase* e) { return dynamic_cast<UISizeControl*>(e) != nullptr; }},
      {new PropertyControl(new ReferenceProperty<sPoint>("P", &point, 0)),
       [](UIBase* e) { return dynamic_cast<UIPointControl*>(e) != nullptr; }},
      {new PropertyControl(new ReferenceProperty<sRect>("R", &rect, 0)),
       [](UIBase* e) { return dynamic_cast<UIRectControl*>(e) != nullptr; }},
      {new PropertyControl(new ReferenceProperty<sTexcoord>("T", &texcoord, 0)),
       [](UIBase* e) { return dynamic_cast<UITexcoordControl*>(e) != nullptr; }},
      {new PropertyControl(new ReferenceProperty<sVector>("V", &vector, 0)),
       [](UIBase* e) { return dynamic_cast<UIVectorControl*>(e) != nullptr; }},
  };
  for (const sCase& c : cases) {
    UIBase* editor = Utils::makeUIFromControl(c.control);
    EXPECT_TRUE(c.isExpected(editor)) << c.control->getName();
    UIControl* control = static_cast<UIControl*>(editor);
    EXPECT_TRUE(control->isEnabled());
    // ~0u means that an editor from the factory follows the property's current index and is not
    // tied to one element.
    EXPECT_EQ(~0u, control->getIndex());
    delete editor;
    delete c.control;
  }
}

}  // namespace
