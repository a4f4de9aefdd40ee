// The tag of one property: what PropertyBase::serialize writes for each type and what
// PropertyBase::deserialize takes back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "object/property.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "tests/support/filetesting.h"

namespace {

// Sends the tags through real files in a folder of the fixture, so the text is tested as it is
// stored. Each helper has its own file name, so one test can mix them without overwriting another
// helper's document.
class PropertyXmlTest : public testing::Test {
 protected:
  // The document with the property written into the tag P, without the declaration.
  std::string written(PropertyBase& property) {
    // The property adds its attributes to the tag that is already open, here the root, so the
    // result starts with P and not with the property's name.
    XmlWriter writer("P");
    property.serialize(&writer);
    const std::string path = mFolder.path("p.xml");
    // The second argument is 1 where a file is written and 0 where one is read.
    TextFileStream stream(path.c_str(), 1);
    EXPECT_TRUE(writer.write(&stream));
    // The declaration is cut off by its length, so it must match the writer's text exactly,
    // including the two line breaks.
    return TestFolder::readFile(path).substr(std::strlen("<?xml version=\"1.0\"?>\n\n"));
  }
  // Reads the property from a document whose root P holds the given attributes and children.
  // Returns the trace.
  std::string read(PropertyBase& property, const std::string& attributes,
                   const std::string& children = "") {
    const std::string path = mFolder.path("in.xml");
    // Without children the root closes itself; otherwise they go between the opening and closing
    // tags as given.
    TestFolder::writeFile(path,
                          "<P " + attributes + (children.empty() ? "/>" : ">" + children + "</P>"));
    XmlReader reader;
    TextFileStream stream(path.c_str(), 0);
    reader.parse(&stream);
    EXPECT_TRUE(reader.openTag("P"));
    // Capturing starts after the parsing and ends right after deserialize, so the returned trace
    // holds only what the property reported.
    testing::internal::CaptureStderr();
    property.deserialize(&reader);
    std::string trace = testing::internal::GetCapturedStderr();
    reader.closeTag();
    return trace;
  }
  // Writes one property and reads the document into another.
  void roundTrip(PropertyBase& from, PropertyBase& to) {
    // Writing and reading share nothing but the file, so whatever arrives in the second property
    // has passed through the text.
    XmlWriter writer("P");
    from.serialize(&writer);
    const std::string path = mFolder.path("round.xml");
    {
      // The inner scope destroys the writing stream before the same path is opened for reading.
      TextFileStream stream(path.c_str(), 1);
      // ASSERT_TRUE returns from the function and so needs one that returns void, which is why the
      // helpers that return a string use EXPECT_TRUE instead.
      ASSERT_TRUE(writer.write(&stream));
    }
    XmlReader reader;
    TextFileStream stream(path.c_str(), 0);
    reader.parse(&stream);
    ASSERT_TRUE(reader.openTag("P"));
    testing::internal::CaptureStderr();
    to.deserialize(&reader);
    // A round trip must also be silent, so each caller checks this without asking for it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }

  TestFolder mFolder;
};

// Writes value, checks the tag's attributes, reads them back into a fresh variable.
template <typename T>
void expectForm(std::function<std::string(PropertyBase&)> write,
                std::function<void(PropertyBase&, PropertyBase&)> roundTrip, T value, T blank,
                const std::string& attributes, std::function<bool(const T&, const T&)> same) {
  // The count of 0 makes this a single value and not an array, which the tag repeats as count="0".
  ReferenceProperty<T> from("Value", &value, 0);
  EXPECT_EQ(write(from), "<P " + attributes + " />\n") << attributes;
  // blank has to differ from value, or a read that did nothing would pass. That is why the false
  // case below starts from true.
  T back = blank;
  ReferenceProperty<T> to("Value", &back, 0);
  roundTrip(from, to);
  EXPECT_TRUE(same(back, value)) << attributes;
}

// Serves the types that have an operator ==. The structures pass a lambda that compares their
// components instead.
template <typename T>
bool equal(const T& a, const T& b) {
  return a == b;
}

TEST_F(PropertyXmlTest, EveryValueTypeIsWrittenAndReadBack) {
  // expectForm is a free function and cannot reach the fixture's helpers, so these two lambdas
  // carry them in.
  auto write = [this](PropertyBase& p) { return written(p); };
  auto trip = [this](PropertyBase& a, PropertyBase& b) { roundTrip(a, b); };
  // The part of the tag that is the same for each single value: no array, and so index 0.
  const std::string plain = "count=\"0\" index=\"0\" ";
  expectForm<bool>(write, trip, true, false, "type=\"bool\" " + plain + "value=\"true\"",
                   equal<bool>);
  expectForm<bool>(write, trip, false, true, "type=\"bool\" " + plain + "value=\"false\"",
                   equal<bool>);
  expectForm<signed char>(write, trip, -128, 0, "type=\"s8\" " + plain + "value=\"-128\"",
                          equal<signed char>);
  expectForm<short>(write, trip, -30000, 0, "type=\"s16\" " + plain + "value=\"-30000\"",
                    equal<short>);
  expectForm<int>(write, trip, 12, 0, "type=\"s32\" " + plain + "value=\"12\"", equal<int>);
  // Written as a subtraction because 9223372036854775808 alone does not fit in a long long, and
  // the minus sign is applied only afterwards.
  expectForm<long long>(write, trip, -9223372036854775807LL - 1, 0,
                        "type=\"s64\" " + plain + "value=\"-9223372036854775808\"",
                        equal<long long>);
  expectForm<unsigned char>(write, trip, 7, 0, "type=\"u8\" " + plain + "value=\"7\"",
                            equal<unsigned char>);
  expectForm<unsigned short>(write, trip, 65535, 0, "type=\"u16\" " + plain + "value=\"65535\"",
                             equal<unsigned short>);
  // An unsigned value with its top bit set is written as a negative number; 0xFFFFFFFF becomes -1
  // and has to come back with all bits set.
  expectForm<unsigned int>(write, trip, 0xFFFFFFFFu, 0, "type=\"u32\" " + plain + "value=\"-1\"",
                           equal<unsigned int>);
  expectForm<unsigned long long>(write, trip, ~0ull, 0, "type=\"u64\" " + plain + "value=\"-1\"",
                                 equal<unsigned long long>);
  expectForm<float>(write, trip, 1.5f, 0.0f, "type=\"f32\" " + plain + "value=\"1.500000\"",
                    equal<float>);
  expectForm<double>(write, trip, -0.25, 0.0, "type=\"f64\" " + plain + "value=\"-0.250000\"",
                     equal<double>);
  // sFixed(3, 15) is 3 shifted left by 15 bits, 98304, and 98304 / 65536 is 1.5.
  expectForm<sFixed>(write, trip, sFixed(3, 15), sFixed::Zero,
                     "type=\"fixed\" " + plain + "value=\"1.500000\"", equal<sFixed>);
  expectForm<sSize>(write, trip, sSize(640, 480), sSize::Zero,
                    "type=\"size\" " + plain + "width=\"640\" height=\"480\"",
                    [](const sSize& a, const sSize& b) {
                      return a.width == b.width && a.height == b.height;
                    });
  expectForm<sPoint>(write, trip, sPoint(-3, 9), sPoint::Zero,
                     "type=\"point\" " + plain + "x=\"-3\" y=\"9\"",
                     [](const sPoint& a, const sPoint& b) { return a.x == b.x && a.y == b.y; });
  expectForm<sRect>(write, trip, sRect(-1, 2, 3, 4), sRect::Zero,
                    "type=\"rect\" " + plain + "left=\"-1\" top=\"2\" right=\"3\" bottom=\"4\"",
                    [](const sRect& a, const sRect& b) { return !(a != b); });
  // The blank colour has 1 in each component, which none of the four written components equals, so
  // each has to be read.
  expectForm<sColor>(write, trip, sColor(255, 128, 0, 255), sColor(1, 1, 1, 1),
                     "type=\"color\" " + plain +
                         "red=\"255\" green=\"128\" blue=\"0\" alpha=\"255\"",
                     [](const sColor& a, const sColor& b) { return unsigned(a) == unsigned(b); });
  expectForm<sColorF>(
      write, trip, sColorF(0.5f, 1.0f, 0.0f, 0.25f), sColorF(9, 9, 9, 9),
      "type=\"colorf\" " + plain +
          "red=\"0.500000\" green=\"1.000000\" blue=\"0.000000\" alpha=\"0.250000\"",
      [](const sColorF& a, const sColorF& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
      });
  expectForm<sTexcoord>(write, trip, sTexcoord(65535, 12), sTexcoord::Zero,
                        "type=\"texcoord\" " + plain + "u=\"65535\" v=\"12\"",
                        [](const sTexcoord& a, const sTexcoord& b) {
                          return a.x == b.x && a.y == b.y;
                        });
  expectForm<sVector>(write, trip, sVector(sFixed(3, 15), sFixed(-2, 16)), sVector::Zero,
                      "type=\"vector\" " + plain + "x=\"1.500000\" y=\"-2.000000\"",
                      [](const sVector& a, const sVector& b) { return a.x == b.x && a.y == b.y; });
  // Blanks at either end are written as character references so that they survive reading, while
  // the inner ones stay as they are. Quotes and ampersands are escaped because the text stands
  // inside a quoted attribute.
  expectForm<AutoString>(write, trip, AutoString(" a \"quoted\" & spaced, text "), AutoString("x"),
                         "type=\"string\" " + plain +
                             "value=\"&#32;a &quot;quoted&quot; &amp; spaced, text&#32;\"",
                         [](const AutoString& a, const AutoString& b) { return a == b; });
  // An empty value attribute is still a value: it has to replace the "x". A tag with no value
  // attribute leaves the variable alone.
  expectForm<AutoString>(write, trip, AutoString(""), AutoString("x"),
                         "type=\"string\" " + plain + "value=\"\"",
                         [](const AutoString& a, const AutoString& b) { return a == b; });
}

TEST_F(PropertyXmlTest, LargeNumbersKeepTheirText) {
  // A number of this size must pass through the text whole; the double is expected back exactly.
  double big = 1e300;
  ReferenceProperty<double> from("Big", &big, 0);
  double back = 0;
  ReferenceProperty<double> to("Big", &back, 0);
  roundTrip(from, to);
  EXPECT_EQ(back, big);
  sColorF huge(1e20f, -3e38f, 0, 1);
  ReferenceProperty<sColorF> colorFrom("Huge", &huge, 0);
  sColorF colorBack(0, 0, 0, 0);
  ReferenceProperty<sColorF> colorTo("Huge", &colorBack, 0);
  roundTrip(colorFrom, colorTo);
  // The tolerance is one part in a million of the value, about eleven steps between neighbouring
  // floats at this size.
  EXPECT_NEAR(colorBack.red, 1e20f, 1e14f);
  EXPECT_NEAR(colorBack.green, -3e38f, 1e32f);
}

// Compares bytes because == would take -0.0 for 0.0. The length is given explicitly, so zero bytes
// inside the value do not end the string. It suits only types without padding, whose bytes could
// differ between equal values.
template <typename T>
std::string bitsOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Each value saved, read, saved and read again: the same bits and the same text every time.
TEST_F(PropertyXmlTest, FixedAndFloatValuesSurviveTwoSavesBitForBit) {
  // Follows the value through two saves: value is read into once, and once is read into twice. A
  // small loss that a single round might hide, or one that grows with each save, shows in the bits
  // or in the text.
  auto twoRounds = [this](auto value) {
    typedef decltype(value) T;
    ReferenceProperty<T> from("Value", &value, 0);
    const std::string first = written(from);
    T once = value;
    // Fills the target with a pattern so that a component the read skips cannot look right by
    // chance. The second round uses a different pattern. The cast to void* allows memset on class
    // types.
    std::memset(static_cast<void*>(&once), 0x5A, sizeof(T));
    ReferenceProperty<T> middle("Value", &once, 0);
    roundTrip(from, middle);
    T twice = once;
    std::memset(static_cast<void*>(&twice), 0xA5, sizeof(T));
    ReferenceProperty<T> last("Value", &twice, 0);
    roundTrip(middle, last);
    EXPECT_EQ(bitsOf(once), bitsOf(value)) << first;
    EXPECT_EQ(bitsOf(twice), bitsOf(value)) << first;
    // The text after two rounds must equal the text of the first save, so saving again does not
    // change a document.
    EXPECT_EQ(written(last), first);
  };
  // Covers rounding, negative zero, the largest and smallest normal values, a denormal, and both
  // infinities. 16777217 is 2^24 + 1, one past the range where a float holds every integer.
  const float kFloats[] = {1.0015f, -0.0000153f, 0.1f,        -0.0f, FLT_MAX,   -FLT_MAX,
                           FLT_MIN, 1e-45f,      16777217.0f, 3e38f, HUGE_VALF, -HUGE_VALF};
  for (float f : kFloats) {
    twoRounds(f);
    // Puts the same number in several components with different signs and sizes. Half of 1e-45f is
    // too small for a float and becomes zero.
    twoRounds(sColorF(f, -f, f * 0.5f, 1.0f));
  }
  // The same kinds of edge for double: 5e-324 is the smallest denormal, and 9007199254740993 is
  // 2^53 + 1, which a double cannot hold exactly.
  const double kDoubles[] = {1.0015,   -0.0000153, 0.1,    -0.0,  DBL_MAX,
                             -DBL_MAX, DBL_MIN,    5e-324, 1e300, 9007199254740993.0};
  for (double d : kDoubles) twoRounds(d);
  // The two-argument form with shift 0 sets the raw value, so sFixed(1, 0) is the smallest step,
  // 1/65536, and 0x7FFF0001 is 32767 and one such step.
  const sFixed kFixed[] = {sFixed(1.0015f),       sFixed(-0.0000153f),   sFixed::Min,
                           sFixed::Max,           sFixed(1, 0),          sFixed(-1, 0),
                           sFixed(0x7FFF0001, 0), sFixed(-0x7FFF0001, 0)};
  for (sFixed x : kFixed) {
    twoRounds(x);
    twoRounds(sVector(x, -x));
  }
}

// A vector read from text is saved with the value it was read as: the first save is stable.
TEST_F(PropertyXmlTest, VectorTextReadsToTheNearestValueAndStaysPut) {
  sVector vector(sFixed::Zero, sFixed::Zero);
  ReferenceProperty<sVector> property("Move", &vector, 0);
  EXPECT_EQ(read(property, "type=\"vector\" count=\"0\" x=\"1.0015\" y=\"-0.0000153\""), "");
  EXPECT_EQ(vector.x.mValue, 65634);  // 1.0015 * 65536 = 65634.30
  EXPECT_EQ(vector.y.mValue, -1);     // -1.003
  const std::string first = written(property);
  // The saved text is that of the stored value, not of the input: 65634 / 65536 is 1.001495 in six
  // decimals. Reading it gives 1.001495 * 65536 = 65633.98, which rounds to 65634 again, so
  // nothing moves.
  EXPECT_NE(first.find("x=\"1.001495\" y=\"-0.000015\""), std::string::npos) << first;
  sVector back(sFixed::Zero, sFixed::Zero);
  ReferenceProperty<sVector> again("Move", &back, 0);
  roundTrip(property, again);
  EXPECT_EQ(back.x, vector.x);
  EXPECT_EQ(back.y, vector.y);
  EXPECT_EQ(written(again), first);
}

TEST_F(PropertyXmlTest, ConstStringIsWrittenButNotRead) {
  const char* text = "built in";
  ReferenceProperty<const char*> property("Name", &text, 0);
  EXPECT_EQ(written(property),
            "<P type=\"const string\" count=\"0\" index=\"0\" value=\"built in\" />\n");
  // The tag fits the property and so leaves no trace, yet the pointer keeps its old text.
  EXPECT_EQ(read(property, "type=\"const string\" count=\"0\" value=\"changed\""), "");
  EXPECT_STREQ(text, "built in");
}

TEST_F(PropertyXmlTest, ArraysWriteOneTagPerElementAndKeepTheIndex) {
  int values[3] = {10, 20, 30};
  ReferenceProperty<int> property("Speeds", values, 3);
  // Set away from 0 to show that writing the elements, which moves the index, brings it back.
  property.setIndex(2);
  EXPECT_EQ(written(property),
            "<P type=\"s32\" count=\"3\" index=\"2\" >\n"
            "\t<element0 index=\"0\" value=\"10\" />\n"
            "\t<element1 index=\"1\" value=\"20\" />\n"
            "\t<element2 index=\"2\" value=\"30\" />\n"
            "</P>\n");
  EXPECT_EQ(property.getIndex(), 2u);

  int back[3] = {0, 0, 0};
  ReferenceProperty<int> to("Speeds", back, 3);
  to.setIndex(2);
  // The target gets all three elements although its index stood on the last one, so reading starts
  // at element 0 whatever the index was.
  roundTrip(property, to);
  EXPECT_EQ(back[0], 10);
  EXPECT_EQ(back[1], 20);
  EXPECT_EQ(back[2], 30);
  EXPECT_EQ(to.getIndex(), 2u);

  // A missing element is traced and the others are read.
  int partial[3] = {-1, -1, -1};
  ReferenceProperty<int> gaps("Speeds", partial, 3);
  // The index stands on the very element that is missing, and the tag names 0; it must still be 1
  // afterwards.
  gaps.setIndex(1);
  EXPECT_EQ(read(gaps, "type=\"s32\" count=\"3\" index=\"0\"",
                 "<element0 index=\"0\" value=\"5\"/><element2 index=\"2\" value=\"7\"/>"),
            "Speeds array index(1) not found.");
  EXPECT_EQ(partial[0], 5);
  EXPECT_EQ(partial[1], -1);
  EXPECT_EQ(partial[2], 7);
  EXPECT_EQ(gaps.getIndex(), 1u);
}

// An array of one element has no element tags: its value stands in the property's own tag as for a
// single value, and only the count of 1 tells them apart.
TEST_F(PropertyXmlTest, OneElementArraysUseThePropertyTag) {
  unsigned int values[1] = {4};
  ReferenceProperty<unsigned int> property("One", values, 1);
  EXPECT_EQ(written(property), "<P type=\"u32\" count=\"1\" index=\"0\" value=\"4\" />\n");
  EXPECT_EQ(read(property, "type=\"u32\" count=\"1\" value=\"9\""), "");
  EXPECT_EQ(values[0], 9u);
}

TEST_F(PropertyXmlTest, MismatchesAreTracedAndChangeNothing) {
  struct Case {
    const char* attributes;
    const char* trace;
  };
  // A missing type or count is a mismatch too. The twenty-digit count does not fit in 64 bits and
  // must not turn into the expected 0 by overflow.
  const Case kCases[] = {
      {"type=\"s16\" count=\"0\" value=\"5\"", "Speed type missmatch.\n"},
      {"count=\"0\" value=\"5\"", "Speed type missmatch.\n"},
      {"type=\"s32\" value=\"5\"", "Speed counts missmatch.\n"},
      {"type=\"s32\" count=\"4\" value=\"5\"", "Speed counts missmatch.\n"},
      {"type=\"s32\" count=\"99999999999999999999\" value=\"5\"", "Speed counts missmatch.\n"},
      {"type=\"s32\" count=\"0\"", ""},  // no value: nothing to read
  };
  for (const Case& c : kCases) {
    int speed = 12;
    ReferenceProperty<int> property("Speed", &speed, 0);
    // Made anew for each case, so a value changed by one tag cannot hide in the next.
    EXPECT_EQ(read(property, c.attributes), c.trace) << c.attributes;
    EXPECT_EQ(speed, 12) << c.attributes;
  }
  int speeds[3] = {1, 2, 3};
  ReferenceProperty<int> array("Speed", speeds, 3);
  // A wrong count on the array's tag has to keep its element tags from being read as well.
  EXPECT_EQ(read(array, "type=\"s32\" count=\"4\"", "<element0 value=\"9\"/>"),
            "Speed counts missmatch.\n");
  EXPECT_EQ(speeds[0], 1);
}

TEST_F(PropertyXmlTest, MissingComponentsKeepTheirValue) {
  sRect rect(1, 2, 3, 4);
  ReferenceProperty<sRect> property("Bounds", &rect, 0);
  // Only two of the four sides are given. The other two keep 2 and 3, so the structure is filled
  // from its present value and not from zero.
  EXPECT_EQ(read(property, "type=\"rect\" count=\"0\" left=\"-5\" bottom=\"40\""), "");
  EXPECT_EQ(rect.left, -5);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 3);
  EXPECT_EQ(rect.bottom, 40);
  // Component texts are cut to the component's width.
  sColor color(0, 0, 0, 0);
  ReferenceProperty<sColor> colorProperty("Color", &color, 0);
  // 300 keeps its low eight bits, 300 - 256 = 44, and -1 becomes 255. "12abc" is read up to the
  // first letter. There is no alpha, so it stays 0.
  EXPECT_EQ(read(colorProperty,
                 "type=\"color\" count=\"0\" red=\"300\" green=\"-1\" blue=\"12abc\""),
            "");
  EXPECT_EQ(color.red, 44);
  EXPECT_EQ(color.green, 255);
  EXPECT_EQ(color.blue, 12);
  EXPECT_EQ(color.alpha, 0);
  // A vector component is read to the nearest 16.16 value.
  sVector vector(sFixed::Zero, sFixed::Zero);
  ReferenceProperty<sVector> vectorProperty("Move", &vector, 0);
  // 0.00001 * 65536 is 0.655, which rounds to one step where cutting it off would give 0. The
  // expected -2.5 is -5 shifted left by 15 bits.
  EXPECT_EQ(read(vectorProperty, "type=\"vector\" count=\"0\" x=\"0.00001\" y=\"-2.5\""), "");
  EXPECT_EQ(vector.x, sFixed(1, 0));
  EXPECT_EQ(vector.y, sFixed(-5, 15));
  // Beyond the fixed range a component saturates, so Max written as text reads back as Max.
  EXPECT_EQ(read(vectorProperty, "type=\"vector\" count=\"0\" x=\"40000\" y=\"-1e30\""), "");
  EXPECT_EQ(vector.x, sFixed::Max);
  EXPECT_EQ(vector.y, sFixed::Min);
  sVector extremes(sFixed::Max, sFixed::Min);
  ReferenceProperty<sVector> extremesProperty("Move", &extremes, 0);
  sVector back(sFixed::Zero, sFixed::Zero);
  ReferenceProperty<sVector> backProperty("Move", &back, 0);
  // Here the text comes from the writer: the six decimals of both limits must lead back to the
  // same limits, and without a trace.
  roundTrip(extremesProperty, backProperty);
  EXPECT_EQ(back.x, sFixed::Max);
  EXPECT_EQ(back.y, sFixed::Min);
}

// A setter sees one write per structure read, and none when nothing of it is in the tag.
class Owner {
 public:
  sPoint getPoint() const { return mPoint; }
  void setPoint(sPoint point) {
    mPoint = point;
    // Counts the calls, since the stored point alone would not show whether it was set once or
    // once for each component.
    ++mWrites;
  }
  // Starts at neither 5 nor 6, so both components have to come from the tag.
  sPoint mPoint = sPoint(1, 1);
  int mWrites = 0;
};

TEST_F(PropertyXmlTest, StructuresAreStoredWithOneWrite) {
  Owner owner;
  IndirectProperty<sPoint> property("Where", &owner, &Owner::getPoint, &Owner::setPoint, 0);
  // Two components arrive but the setter runs once, so an owner never sees a point that is half
  // old and half new.
  EXPECT_EQ(read(property, "type=\"point\" count=\"0\" x=\"5\" y=\"6\""), "");
  EXPECT_EQ(owner.mWrites, 1);
  EXPECT_EQ(owner.mPoint.x, 5);
  EXPECT_EQ(owner.mPoint.y, 6);
  EXPECT_EQ(read(property, "type=\"point\" count=\"0\""), "");
  // Still 1 from the read before: with neither x nor y in the tag, the setter is not called even
  // to store the old value again.
  EXPECT_EQ(owner.mWrites, 1);
}

}  // namespace
