/*
 * Drives text and number fields with key codes and checks the edited buffer, the value written to
 * the bound variable and the events sent to the parents. A test binds a local variable through a
 * property, gives it to a field, focuses the field, sends keys and, where the typed text must
 * reach the variable, leaves the field again. Focus selects the whole text, so the first character
 * typed replaces it. Further tests cover hexadecimal display, label layout, the choice of editor
 * for a descriptor and arrays of editors.
 */
#include "editors/uitextcontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uicontrol.h"
#include "foundation/allocator.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "tests/ui/uitesting.h"
#include "ui/uiform.h"

namespace {

using testing_ui::Log;
using testing_ui::SpyElement;
using testing_ui::UIFixture;

class TextControlTest : public UIFixture {
 protected:
  // The string allocator is installed only when none is set, so later tests in the same process
  // reuse the first one. It is set before the base set-up and is not taken down with the fixture.
  void SetUp() override {
    // Edit buffers and labels are strings; the allocator stays for the whole program.
    if (!AutoString::getAllocator())
      AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    UIFixture::SetUp();
  }
};

// Keys of the UI's key table.
const unsigned int kBackspace = 8, kReturn = 13, kDelete = 127, kLeft = 160, kUp = 161,
                   kRight = 162, kDown = 163, kHome = 166, kEnd = 167;
const unsigned int kShift = 1;

// One call of eventKeyDown. Letters come as their upper-case codes, and the shift bit in the
// combination decides the case: 65 with shift types "A", 66 without it types "b".
struct sKey {
  unsigned int code;
  unsigned int combination;
};

// Puts the whole edit state on one line, so a table row can compare it at once. A buffer without
// characters may return a null pointer, which would be undefined behaviour in std::string, so it
// is shown as "(null)". A selection of -1,-1 means none.
std::string state(const UITextControl& field) {
  const char* text = field.getBuffer().c_str();
  return std::string(text ? text : "(null)") + " caret " + std::to_string(field.getCaret()) +
         " sel " + std::to_string(field.getSelectStart()) + "," +
         std::to_string(field.getSelectEnd()) + " first " + std::to_string(field.getFirstVisible());
}

TEST_F(TextControlTest, KeyScriptsEditTheBuffer) {
  struct sCase {
    const char* start;
    unsigned int width;
    std::vector<sKey> keys;
    const char* expected;
  };
  // In the third row End puts the caret at 3, two shifted Lefts select [1, 3), and key 88 replaces
  // "bc" with "x", giving "ax" and caret 2. Space, plus, colon, comma and slash are ignored and
  // even leave the selection alone. With eight visible characters, a caret at 9 scrolls to 9 - 8 =
  // 1 and one at 11 to 3.
  const sCase cases[] = {
      {"abc", 64, {{kEnd, 0}}, "abc caret 3 sel -1,-1 first 0"},
      {"abc", 64, {{kEnd, 0}, {kLeft, kShift}, {kLeft, kShift}}, "abc caret 1 sel 1,3 first 0"},
      {"abc",
       64,
       {{kEnd, 0}, {kLeft, kShift}, {kLeft, kShift}, {88, 0}},
       "ax caret 2 sel -1,-1 first 0"},
      {"abc", 64, {{kEnd, 0}, {kLeft, 0}, {kHome, kShift}}, "abc caret 0 sel 0,2 first 0"},
      {"abc", 64, {{kHome, 0}, {kRight, kShift}, {kRight, kShift}}, "abc caret 2 sel 0,2 first 0"},
      {"abc", 64, {{kHome, 0}, {kEnd, kShift}}, "abc caret 3 sel 0,3 first 0"},
      {"abc", 64, {{32, 0}, {43, 0}, {58, 0}, {44, 0}, {47, 0}}, "abc caret 3 sel 0,3 first 0"},
      {"abc", 64, {{65, kShift}, {66, 0}, {66, 4}}, "Abb caret 3 sel -1,-1 first 0"},
      {"abc",
       64,
       {{92, kShift}, {93, kShift}, {92, 0}, {45, 0}, {46, 0}},
       "_|\\-. caret 5 sel -1,-1 first 0"},
      {"abc", 64, {{kBackspace, 0}}, "(null) caret 0 sel -1,-1 first 0"},
      {"abc", 64, {{kHome, 0}, {kDelete, 0}}, "bc caret 0 sel -1,-1 first 0"},
      {"abc", 64, {{kEnd, 0}, {kDelete, 0}, {kBackspace, 0}}, "ab caret 2 sel -1,-1 first 0"},
      {"abc", 64, {{kHome, 0}, {kBackspace, 0}, {kLeft, kShift}}, "abc caret 0 sel -1,-1 first 0"},
      // 50 pixels show 8 characters: typing past them scrolls with the caret.
      {"abc",
       50,
       {{49, 0}, {50, 0}, {51, 0}, {52, 0}, {53, 0}, {54, 0}, {55, 0}, {56, 0}, {57, 0}},
       "123456789 caret 9 sel -1,-1 first 1"},
      {"abcdefghijk", 50, {}, "abcdefghijk caret 11 sel 0,11 first 3"},
      {"abcdefghijk", 50, {{kHome, 0}}, "abcdefghijk caret 0 sel -1,-1 first 0"},
  };
  for (const sCase& c : cases) {
    AutoString value(c.start);
    // The field keeps reading and writing the variable through this property, so the variable is
    // declared first and outlives the field.
    PropertyBase* property = new ReferenceProperty<AutoString>("Text", &value, 0);
    UITextControl field(property, false, UIControl::eModeDecimal, ~0u);
    // The width has to be known before the focus: focusing puts the caret at the end of the text
    // and scrolls to it, as the row with eleven characters and no keys shows.
    field.setSize(sSize(c.width, 16));
    field.eventFocus();
    for (const sKey& key : c.keys) field.eventKeyDown(key.code, key.combination);
    EXPECT_EQ(c.expected, state(field)) << c.start << " " << c.keys.size() << " keys";
  }
}

// Leaving copies the buffer to the property and resets the caret, the selection and the scroll
// position, while the buffer keeps its text. An empty buffer is not written.
TEST_F(TextControlTest, LeavingWritesTheTextOrNothing) {
  AutoString value("abc");
  PropertyBase* property = new ReferenceProperty<AutoString>("Text", &value, 0);
  UITextControl field(property, false, UIControl::eModeDecimal, ~0u);
  field.eventFocus();
  field.eventKeyDown(88, kShift);
  field.eventDefocus();
  EXPECT_EQ(AutoString("X"), value);
  EXPECT_EQ("X caret 0 sel -1,-1 first 0", state(field));
  // All deleted: the old value stays.
  field.eventFocus();
  // The focus has selected the whole text again, so one Backspace empties the buffer.
  field.eventKeyDown(kBackspace, 0);
  field.eventDefocus();
  EXPECT_EQ(AutoString("X"), value);
}

// Writes the text typed over the whole selection into a field of the type and mode.
template <typename T>
T typed(const char* text, T start, UIControl::eMode mode) {
  // The start value differs from the expected result wherever a write is expected, so a field that
  // wrote nothing would be noticed.
  T value = start;
  PropertyBase* property = new ReferenceProperty<T>("Value", &value, 0);
  UINumericControl field(property, false, mode, ~0u);
  field.eventFocus();
  // Without any key the buffer would count as untouched. Backspace deletes the selected text,
  // which makes this a real edit that ends with an empty buffer.
  if (*text == '\0') field.eventKeyDown(kBackspace, 0);
  for (const char* p = text; *p; ++p) {
    char c = *p;
    // Lower-case letters are sent as their upper-case codes without shift, which types them in
    // lower case: 'f' is 102 and goes out as 70.
    if (c >= 'a' && c <= 'z')
      field.eventKeyDown(static_cast<unsigned int>(c - 32), 0);
    else if (c == '+')
      continue;
    else
      field.eventKeyDown(static_cast<unsigned int>(c), 0);
  }
  // Typed text reaches the variable only here, so the value must be read after this call.
  field.eventDefocus();
  return value;
}

// Decimal text is clamped to the type, while hexadecimal text gives its low bits: "ffffff80" ends
// in 80, which is -128 in a signed char. Reading stops at the first character that doesn't fit, so
// "12ab" is 12 and "1.5e0x" is 1.5.
TEST_F(TextControlTest, TypedTextIsReadByTypeAndMode) {
  const UIControl::eMode dec = UIControl::eModeDecimal, hex = UIControl::eModeHexadecimal;
  EXPECT_EQ(255, typed<unsigned char>("300", 1, dec));
  EXPECT_EQ(-1, typed<signed char>("ff", 1, hex));
  EXPECT_EQ(-128, typed<signed char>("ffffff80", 1, hex));
  EXPECT_EQ(12, typed<int>("12ab", 1, dec));
  EXPECT_EQ(0u, typed<unsigned long long>("-5", 1, dec));
  EXPECT_EQ(-5, typed<long long>("-5", 1, dec));
  EXPECT_EQ(0, typed<int>("0x", 1, hex));
  EXPECT_EQ(255, typed<int>("0xff", 1, hex));
  // Words for infinity don't count as numbers, so the result is 0 and not the largest float.
  EXPECT_EQ(0.0f, typed<float>("inf", 1.0f, dec));
  // Text without a leading number is still an edit and writes 0, whereas the empty text in the
  // next check leaves the 7.
  EXPECT_EQ(0, typed<int>("abc", 7, dec));
  EXPECT_EQ(7, typed<int>("", 7, dec));
  EXPECT_EQ(9223372036854775807ll, typed<long long>("99999999999999999999", 1, dec));
  EXPECT_EQ(18446744073709551615ull, typed<unsigned long long>("99999999999999999999", 1, dec));
  EXPECT_EQ(1.5, typed<double>("1.5e0x", 0.0, dec));
  // 1e39 is finite as a double but too large for a float, so it becomes the largest finite float
  // instead of infinity.
  EXPECT_EQ(3.4028235e38f, typed<float>("1e39", 0.0f, dec));
  EXPECT_EQ(-3.4028235e38f, typed<float>("-1e300", 0.0f, dec));
  EXPECT_EQ(sFixed(2.5f), typed<sFixed>("2.5", sFixed(0.0f), dec));
}

// A decimal number beyond what the field's type holds takes the nearest end of that range; a
// negative one in an unsigned field is its lowest value, not the low bits of the number.
TEST_F(TextControlTest, TypedNumbersBeyondTheTypeTakeTheNearestEnd) {
  const UIControl::eMode dec = UIControl::eModeDecimal;
  // One text with the value expected for each integer width, unsigned and signed.
  struct Case {
    const char* text;
    unsigned int u32;
    int s32;
    unsigned int u8;
    int s8;
    unsigned int u16;
    int s16;
  };
  // 4294967301 is 2^32 + 5, so a conversion that only kept the low 32 bits would give 5; the table
  // asks for the upper limit. In "1x-2.5a" the reading ends at the "x", and the later number has
  // no effect.
  const Case kCases[] = {
      {"-5", 0u, -5, 0u, -5, 0u, -5},
      {"-0", 0u, 0, 0u, 0, 0u, 0},
      {"99999999999", 4294967295u, 2147483647, 255u, 127, 65535u, 32767},
      {"-99999999999", 0u, -2147483647 - 1, 0u, -128, 0u, -32768},
      {"4294967301", 4294967295u, 2147483647, 255u, 127, 65535u, 32767},
      {"abc", 0u, 0, 0u, 0, 0u, 0},
      {"1x", 1u, 1, 1u, 1, 1u, 1},
      {"1x-2.5a", 1u, 1, 1u, 1, 1u, 1},
      {"4294967295", 4294967295u, 2147483647, 255u, 127, 65535u, 32767},
  };
  // No row expects 7, so the start value can't be mistaken for a written result.
  for (const Case& c : kCases) {
    EXPECT_EQ(c.u32, typed<unsigned int>(c.text, 7u, dec)) << c.text;
    EXPECT_EQ(c.s32, typed<int>(c.text, 7, dec)) << c.text;
    EXPECT_EQ(c.u8, typed<unsigned char>(c.text, 7, dec)) << c.text;
    EXPECT_EQ(c.s8, typed<signed char>(c.text, 7, dec)) << c.text;
    EXPECT_EQ(c.u16, typed<unsigned short>(c.text, 7, dec)) << c.text;
    EXPECT_EQ(c.s16, typed<short>(c.text, 7, dec)) << c.text;
  }
  // Hexadecimal text stays the bits of the type's width.
  EXPECT_EQ(-1, typed<signed char>("ff", 1, UIControl::eModeHexadecimal));
}

// The field must tell an untouched buffer from an edited one. Writing the displayed text back
// would lose digits that the text doesn't show. The parent still gets a complete pair of edit
// events.
TEST_F(TextControlTest, FocusAndLeaveWithoutTypingWritesNothing) {
  sFixed fixed(1, 0);  // 1/65536, which "%f" would round to 0
  PropertyBase* property = new ReferenceProperty<sFixed>("Fixed", &fixed, 0);
  Log log;
  SpyElement parent("parent", &log);
  UINumericControl* field = new UINumericControl(property, false, UIControl::eModeDecimal, ~0u);
  parent.add(field);
  field->eventFocus();
  field->eventDefocus();
  EXPECT_EQ(sFixed(1, 0), fixed);
  EXPECT_EQ((Log{"parent beginedit", "parent endedit"}), log);
}

// Signed types below 64 bits are widened to 32 bits with their sign, so -128 in a signed char
// shows eight digits, "ffffff80". Typing that text in hexadecimal mode gives -128 again. There are
// no leading zeros, and a float ignores the mode.
TEST_F(TextControlTest, HexadecimalDisplay) {
  char buffer[PropertyBase::StringBufferSize];
  auto show = [&](PropertyBase* property) {
    UITextControl field(property, false, UIControl::eModeHexadecimal, ~0u);
    // The text is copied into a string before the field, which lives only inside this call, is
    // destroyed.
    return std::string(field.getPropertyString(buffer));
  };
  signed char s8 = -128;
  long long s64 = -128;
  int zero = 0;
  unsigned short u16 = 0xbeef;
  signed char minusOne = -1;
  unsigned long long u64 = ~0ull;
  float f = 1.5f;
  EXPECT_EQ("ffffff80", show(new ReferenceProperty<signed char>("a", &s8, 0)));
  EXPECT_EQ("ffffffffffffff80", show(new ReferenceProperty<long long>("a", &s64, 0)));
  EXPECT_EQ("0", show(new ReferenceProperty<int>("a", &zero, 0)));
  EXPECT_EQ("beef", show(new ReferenceProperty<unsigned short>("a", &u16, 0)));
  EXPECT_EQ("ffffffff", show(new ReferenceProperty<signed char>("a", &minusOne, 0)));
  EXPECT_EQ("ffffffffffffffff", show(new ReferenceProperty<unsigned long long>("a", &u64, 0)));
  EXPECT_EQ("1.500000", show(new ReferenceProperty<float>("a", &f, 0)));
}

TEST_F(TextControlTest, LongTextOfADoubleFitsTheBuffer) {
  double big = 1e300;
  PropertyBase* property = new ReferenceProperty<double>("Big", &big, 0);
  UINumericControl field(property, false, UIControl::eModeDecimal, ~0u);
  field.eventFocus();
  // 1e300 has 301 digits before the point; the point and six decimals make 308 characters.
  EXPECT_EQ(field.getBuffer().size(), 308u);
  // Up adds 1, far less than the distance between neighbouring doubles at this size, so the value
  // stays exactly 1e300.
  field.eventKeyDown(kUp, 0);
  EXPECT_EQ(1e300, big);
}

// Sends a single step key and reads the variable without leaving the field: a step writes the
// property at once, unlike typed text.
template <typename T>
T stepped(T start, unsigned int key) {
  T value = start;
  PropertyBase* property = new ReferenceProperty<T>("Value", &value, 0);
  UINumericControl field(property, false, UIControl::eModeDecimal, ~0u);
  field.eventFocus();
  field.eventKeyDown(key, 0);
  return value;
}

// At a limit the step must keep the value instead of wrapping: 127 + 1 in a signed char would
// become -128, and 0 - 1 in an unsigned type its maximum. The last two checks show the ordinary
// step of 1.
TEST_F(TextControlTest, StepsStopAtEachTypesLimits) {
  EXPECT_EQ(127, stepped<signed char>(127, kUp));
  EXPECT_EQ(-128, stepped<signed char>(-128, kDown));
  EXPECT_EQ(32767, stepped<short>(32767, kUp));
  EXPECT_EQ(2147483647, stepped<int>(2147483647, kUp));
  EXPECT_EQ(-2147483647 - 1, stepped<int>(-2147483647 - 1, kDown));
  EXPECT_EQ(9223372036854775807ll, stepped<long long>(9223372036854775807ll, kUp));
  EXPECT_EQ(255, stepped<unsigned char>(255, kUp));
  EXPECT_EQ(0, stepped<unsigned short>(0, kDown));
  EXPECT_EQ(4294967295u, stepped<unsigned int>(4294967295u, kUp));
  EXPECT_EQ(0u, stepped<unsigned int>(0u, kDown));
  EXPECT_EQ(~0ull, stepped<unsigned long long>(~0ull, kUp));
  EXPECT_EQ(0ull, stepped<unsigned long long>(0ull, kDown));
  EXPECT_EQ(sFixed::Max, stepped<sFixed>(sFixed::Max, kUp));
  EXPECT_EQ(2.5f, stepped<float>(1.5f, kUp));
  EXPECT_EQ(41, stepped<int>(42, kDown));
}

TEST_F(TextControlTest, RangeBindsStepsNotTyping) {
  unsigned char value = 200;
  PropertyBase* property = new ReferenceProperty<unsigned char>("Value", &value, 0);
  // Bounds given as long long are read through the u8 member.
  UINumericControl field(property, 0ll, 200ll, false, UIControl::eModeDecimal, ~0u);
  field.eventFocus();
  // The value is already at the upper bound of 200, so the step leaves it there although an
  // unsigned char could hold 201.
  field.eventKeyDown(kUp, 0);
  EXPECT_EQ(200, value);
  // Types "250" over the old text. Had the digits been appended to "200", the number would have
  // been clamped to 255. The result is above the bound of 200 but fits the type, and typing is
  // limited only by the type.
  field.eventKeyDown(50, 0);
  field.eventKeyDown(53, 0);
  field.eventKeyDown(48, 0);
  field.eventDefocus();
  EXPECT_EQ(250, value);
}

// Focus opens the first edit. The step and the leave then send end, begin and end, so a step is
// closed as an edit of its own. The editing flag is already set when an ancestor hears the begin,
// and already cleared when it hears the end.
TEST_F(TextControlTest, AncestorsSeeEachEditWithTheFlagSet) {
  int value = 5;
  PropertyBase* property = new ReferenceProperty<int>("Value", &value, 0);
  Log log;
  SpyElement root("root", &log);
  SpyElement* middle = new SpyElement("middle", &log);
  // Without delegation the events would stop at the middle element and the root would log nothing.
  middle->delegateOn("beginedit");
  middle->delegateOn("endedit");
  root.add(middle);
  UIParameterControl* parameter =
      new UIParameterControl(property, false, UIControl::eModeDecimal, ~0u, 0);
  middle->add(parameter);
  UINumericControl* field = static_cast<UINumericControl*>(parameter->getField());
  std::vector<bool> flags;
  middle->mDuring = [&](SpyElement*) { flags.push_back(parameter->isEditing()); };
  middle->mDuringHandler = "beginedit";
  field->eventFocus();
  // Switched after the focus, so the callback records one flag from the begin and then one from
  // each of the two ends.
  middle->mDuringHandler = "endedit";
  field->eventKeyDown(kUp, 0);
  field->eventDefocus();
  EXPECT_EQ(6, value);
  EXPECT_EQ((Log{"middle beginedit", "root beginedit", "middle endedit", "root endedit",
                 "middle beginedit", "root beginedit", "middle endedit", "root endedit"}),
            log);
  EXPECT_EQ((std::vector<bool>{true, false, false}), flags);
}

TEST_F(TextControlTest, ParameterLabelAndLayout) {
  int values[12] = {};
  PropertyBase* property = new ReferenceProperty<int>("Values", values, 12);
  // An editor for one array element is labelled with its index. With ~0u as the index the editor
  // stands for the property as a whole: the label takes no width and the field sits 16 pixels
  // down.
  UIParameterControl element(property, false, UIControl::eModeDecimal, 3, 0);
  EXPECT_EQ(30u, element.getLabelWidth());
  EXPECT_EQ(AutoString("[3]"), element.getName());
  UIParameterControl whole(property, false, UIControl::eModeDecimal, ~0u, 0);
  EXPECT_EQ(0u, whole.getLabelWidth());
  EXPECT_EQ(16, whole.getField()->getPosition().y);
  int nameless = 0;
  UITextControl field(new ReferenceProperty<int>(&nameless, 0), false, UIControl::eModeDecimal,
                      ~0u);
  EXPECT_TRUE(field.getName().empty());
  EXPECT_EQ(16u, field.getSize().width);
}

TEST_F(TextControlTest, NumericFieldRefusesOtherTypes) {
  sPoint point(0, 0);
  PropertyBase* property = new ReferenceProperty<sPoint>("Point", &point, 0);
  // EXPECT_DEATH runs its statement in a child process, so no field in this process takes the
  // property. The test holds its own reference until the release below.
  property->addRef();
  EXPECT_DEATH(UINumericControl(property, false, UIControl::eModeDecimal, ~0u),
               "Invalid property type.");
  property->release();
}

TEST_F(TextControlTest, FactoryMakesTheEditorOfTheDescriptor) {
  int s32 = 0;
  bool flag = false;
  AutoString text("a");
  const char* constText = "b";
  float f = 0.0f;
  static const PropertyControl::sMaskInfo kMasks[] = {{"A", 1}, {"B", 2}};
  struct sCase {
    const char* what;
    PropertyControl* control;
    // Null stands for a descriptor that gets no editor. EXPECT_STREQ treats two null pointers as
    // equal, so those rows need no branch of their own.
    const char* editor;  // "parameter", "text" or null
  };
  PropertyControl* invalidated = new PropertyControl(new ReferenceProperty<int>("I", &s32, 0));
  invalidated->invalidate();
  const sCase cases[] = {
      {"s32", new PropertyControl(new ReferenceProperty<int>("S32", &s32, 0)), "parameter"},
      {"f32", new PropertyControl(new ReferenceProperty<float>("F32", &f, 0)), "parameter"},
      {"ranged", new PropertyControl(new ReferenceProperty<int>("R", &s32, 0), 1, 9), "parameter"},
      {"string", new PropertyControl(new ReferenceProperty<AutoString>("S", &text, 0)), "text"},
      {"const string", new PropertyControl(new ReferenceProperty<const char*>("C", &constText, 0)),
       nullptr},
      {"bool with a flag table",
       new PropertyControl(new ReferenceProperty<bool>("B", &flag, 0), kMasks, 2), nullptr},
      {"invalidated", invalidated, nullptr},
  };
  for (const sCase& c : cases) {
    UIBase* editor = Utils::makeUIFromControl(c.control);
    const char* made = nullptr;
    if (dynamic_cast<UIParameterControl*>(editor)) made = "parameter";
    if (dynamic_cast<UITextControl*>(editor)) made = "text";
    EXPECT_STREQ(c.editor, made) << c.what;
    if (UIParameterControl* parameter = dynamic_cast<UIParameterControl*>(editor)) {
      const UINumericControl* field = static_cast<UINumericControl*>(parameter->getField());
      // The bounds of the descriptor must reach the field unchanged: 1 and 9 in the ranged row,
      // the descriptor's own defaults in the others.
      EXPECT_EQ(c.control->getMinimum().mS64, field->getMinimum().mS64) << c.what;
      EXPECT_EQ(c.control->getMaximum().mS64, field->getMaximum().mS64) << c.what;
    }
    // The editor belongs to the caller, and deleting null is allowed for the rows without one.
    delete editor;
    delete c.control;
  }
}

// An array property gets one editor per element, and a plain property, whose count is 0, still
// gets one. Read-only shows as a disabled array and as a number field without a slide button.
TEST_F(TextControlTest, ArrayMakesOneEditorPerElement) {
  unsigned int values[8] = {};
  PropertyBase* property = new ReferenceProperty<unsigned int>("Keys", values, 8);
  UIControlArray array(property, true, UIControl::eModeDecimal);
  EXPECT_EQ(8u, array.getElementCount());
  EXPECT_FALSE(array.isEnabled());
  int plain = 0;
  UIControlArray single(new ReferenceProperty<int>("Plain", &plain, 0), false,
                        UIControl::eModeDecimal);
  EXPECT_EQ(1u, single.getElementCount());
  UIParameterControl readOnly(property, true, UIControl::eModeDecimal, 0, 0);
  EXPECT_EQ(nullptr, static_cast<UINumericControl*>(readOnly.getField())->getSlideButton());
}

TEST_F(TextControlTest, ArrayHeightFollowsItsEditors) {
  unsigned int values[8] = {};
  UIControlArray array(new ReferenceProperty<unsigned int>("Keys", values, 8), true,
                       UIControl::eModeDecimal);
  // Only the width is kept. The height of 0 is replaced by the height of the form's client region
  // plus 24 pixels, 16 of which lie above the form.
  array.setSize(sSize(200, 0));
  const sRect client = array.getForm()->getClientRegion();
  EXPECT_GT(client.bottom - client.top, 0);
  EXPECT_EQ(static_cast<unsigned int>(client.bottom - client.top) + 24, array.getSize().height);
  EXPECT_EQ(200u, array.getSize().width);
  EXPECT_EQ(8, array.getForm()->getPosition().x);
  EXPECT_EQ(16, array.getForm()->getPosition().y);
}

TEST_F(TextControlTest, LabelledEditorsNeedANamedProperty) {
  int value = 0;
  PropertyBase* property = new ReferenceProperty<int>(&value, 0);
  property->addRef();
  // The name check has to end the process before the null painter is used. Only editors with a
  // label need a name; a bare text field accepts a property without one.
  EXPECT_DEATH(
      UIParameterControl(property, false, UIControl::eModeDecimal, ~0u, 0).eventPaint(nullptr),
      "Nameless property.");
  EXPECT_DEATH(UIControlArray(property, false, UIControl::eModeDecimal).eventPaint(nullptr),
               "Nameless property.");
  property->release();
}

}  // namespace
