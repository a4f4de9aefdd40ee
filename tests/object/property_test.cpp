/*
 * Checks properties over plain values: how they are typed, indexed, counted, converted and kept in
 * lists. Most tests put a property over a local variable, write through one channel (typed access,
 * text or a 64-bit number) and look at the variable or read it back through another. The channels
 * differ in what they accept: typed access stops the program on a wrong type, while text and
 * numbers are ignored by types that have no such conversion. Later tests repeat this for
 * properties that call an owner's getter and setter, and the last ones cover lookup and reference
 * counts in PropertyList.
 */
#include "object/property.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/utils.h"
#include "object/propertylist.h"
#include "tests/object/propertytesting.h"

namespace {

// A plain property over its own variable, holding the one reference of a list.
template <typename T>
struct Held {
  // The property stores the address of value, so value is declared before it and the holder must
  // not be copied: a copy would point into the original and release the same property twice.
  explicit Held(T initial)
      : value(initial), property(new ReferenceProperty<T>("Value", &value, 0)) {
    property->addRef();
  }
  ~Held() { property->release(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  T value;
  PropertyBase* property;
};

// Keeps a copy of the text, because the pointer returned by getString may lead into the buffer or
// the value, and both are gone once textOf returns.
struct Text {
  std::string text;
  bool isNull;
  bool inBuffer;
};

template <typename T>
Text textOf(T value) {
  Held<T> held(value);
  char buffer[PropertyBase::StringBufferSize];
  // With no zero byte left in the buffer, a conversion that forgot its terminator would show as
  // trailing characters.
  std::memset(buffer, 'x', sizeof(buffer));
  const char* result = held.property->getString(buffer, ~0u);
  // A null result becomes an empty string here, so isNull is what tells the two apart.
  return Text{result ? result : "", result == nullptr, result == buffer};
}

// Writes text through a property and returns what the variable holds afterwards. Callers pick an
// initial value that differs from the expected one when a change has to be visible.
template <typename T>
T afterSetString(T initial, const char* text) {
  Held<T> held(initial);
  held.property->setString(text);
  return held.value;
}

template <typename T>
long long numericOf(T value) {
  Held<T> held(value);
  return held.property->getNumeric(~0u);
}

// The counterpart for the numeric channel; types without a numeric form come back with their
// initial value.
template <typename T>
T afterSetNumeric(T initial, long long number) {
  Held<T> held(initial);
  held.property->setNumeric(number, ~0u);
  return held.value;
}

// Builds a value from its raw integer, which counts steps of 1/65536: rawFixed(1) is the smallest
// positive value and rawFixed(65536) equals 1.
sFixed rawFixed(int raw) { return sFixed(raw, 0); }

}  // namespace

TEST(PropertyBase, NewPropertyState) {
  int value = 0;
  ReferenceProperty<int> plain("Speed", &value, 0);
  EXPECT_EQ(plain.getType(), 4u);
  EXPECT_STREQ(plain.getTypeName(), "s32");
  // A count of 0 marks a plain variable as opposed to an array; later tests rely on setIndex being
  // ignored for it.
  EXPECT_EQ(plain.getCount(), 0u);
  EXPECT_EQ(plain.getIndex(), 0u);
  EXPECT_EQ(plain.getReferenceCount(), 0u);
  EXPECT_EQ(plain.getNameHash(), Utils::hash("Speed"));
  EXPECT_STREQ(plain.getName(), "Speed");

  int values[8] = {};
  EXPECT_EQ(ReferenceProperty<int>("Array", values, 8).getCount(), 8u);
  // The count keeps its low 12 bits.
  EXPECT_EQ(ReferenceProperty<int>("Array", values, 4096).getCount(), 0u);
  // 4096 is 0x1000 and loses its only set bit, so such an array looks like a plain property; 4097
  // keeps just the 1. The largest count kept whole is 4095.
  EXPECT_EQ(ReferenceProperty<int>("Array", values, 4097).getCount(), 1u);
}

TEST(PropertyBase, TypeCodesAndNames) {
  struct Case {
    unsigned int code;
    const char* name;
  };
  // The macro makes one row for each type in the shared list, in list order. The codes must come
  // out as 1 to 21 in that order, so a type inserted in the middle would shift every code after
  // it.
  const Case kCases[] = {
#define ROW(T) {PropertyBase::getPropertyType<T>(), PropertyBase::getTypeNameTemplate<T>()},
      QUORVEL_PROPERTY_VALUE_TYPES(ROW)
#undef ROW
  };
  const char* const kNames[] = {"bool",   "s8",     "s16",         "s32",    "s64",      "u8",
                                "u16",    "u32",    "u64",         "f32",    "f64",      "size",
                                "point",  "rect",   "color",       "colorf", "texcoord", "fixed",
                                "vector", "string", "const string"};
  // Stops the test before the loop if the list has changed its length, since the loop indexes both
  // tables up to 21.
  ASSERT_EQ(sizeof(kCases) / sizeof(kCases[0]), 21u);
  for (unsigned int i = 0; i < 21; ++i) {
    EXPECT_EQ(kCases[i].code, i + 1) << kNames[i];
    EXPECT_STREQ(kCases[i].name, kNames[i]);
  }
  // The names s64 and u64 stand for share the classes of long long and unsigned long long.
  EXPECT_EQ(PropertyBase::getPropertyType<s64>(), 5u);
  EXPECT_EQ(PropertyBase::getPropertyType<u64>(), 9u);
  // The two pointer codes come directly after the 21 value types.
  EXPECT_EQ(PropertyBase::getPropertyType<ObjectBase*>(), 22u);
  EXPECT_EQ(PropertyBase::getPropertyType<ResourceBase*>(), 23u);
  EXPECT_STREQ(PropertyBase::getTypeNameTemplate<ObjectBase*>(), "Object");
  EXPECT_STREQ(PropertyBase::getTypeNameTemplate<ResourceBase*>(), "Resource");
}

TEST(PropertyBase, SetIndexOnPlainAndArrayProperties) {
  int value = 0;
  ReferenceProperty<int> plain("Plain", &value, 0);
  // On a plain property any index is ignored. The range check applies to arrays only.
  plain.setIndex(5);
  EXPECT_EQ(plain.getIndex(), 0u);

  int values[8] = {};
  ReferenceProperty<int> array("Array", values, 8);
  array.setIndex(5);
  EXPECT_EQ(array.getIndex(), 5u);
  // The index shares a word with the code and the count.
  EXPECT_EQ(array.getType(), 4u);
  EXPECT_EQ(array.getCount(), 8u);
  // 7 is the last valid index for a count of 8.
  array.setIndex(7);
  EXPECT_EQ(array.getIndex(), 7u);
}

TEST(PropertyBaseDeathTest, SetIndexBeyondTheCountStops) {
  int values[8] = {};
  ReferenceProperty<int> array("Array", values, 8);
  EXPECT_DEATH(array.setIndex(8), "Invalid index\\.");
  // ~0u means the current element when passed to get or set, but setIndex gives it no special
  // meaning and treats it as out of range.
  EXPECT_DEATH(array.setIndex(~0u), "Invalid index\\.");
}

TEST(PropertyBase, LastReleaseDeletesTheProperty) {
  // Static, because a member function of a local class cannot use an ordinary local variable of
  // the enclosing function.
  static int deleted = 0;
  struct Counted : ReferenceProperty<int> {
    using ReferenceProperty<int>::ReferenceProperty;
    ~Counted() override { ++deleted; }
  };
  int value = 0;
  PropertyBase* property = new Counted("Counted", &value, 0);
  property->addRef();
  property->addRef();
  property->release();
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(property->getReferenceCount(), 1u);
  // The count goes from 1 to 0 and the property deletes itself; the pointer must not be used after
  // this.
  property->release();
  EXPECT_EQ(deleted, 1);
}

TEST(PropertyTypedAccess, ReadsAndWritesTheAddressedElement) {
  int values[3] = {10, 20, 30};
  ReferenceProperty<int> array("Array", values, 3);
  // The calls below go through the base class, where the requested type is compared with the
  // property's code.
  PropertyBase& property = array;
  EXPECT_EQ(property.getByType<int>(2), 30);
  property.setByType<int>(25, 1);
  EXPECT_EQ(values[1], 25);

  // Conversion and assignment take no index, so they work on the element chosen here.
  property.setIndex(2);
  const int current = property;
  EXPECT_EQ(current, 30);
  // Assignment writes the current element and gives the value back.
  EXPECT_EQ(property = 99, 99);
  EXPECT_EQ(values[2], 99);
  EXPECT_EQ(values[1], 25);
  // The same operators on the concrete kind.
  array = 98;
  EXPECT_EQ(values[2], 98);
  EXPECT_EQ(static_cast<int>(array), 98);

  s64 wide = -5;
  ReferenceProperty<s64> s64Property("Wide", &wide, 0);
  EXPECT_EQ(s64Property.getType(), 5u);
  EXPECT_EQ(s64Property.getByType<long long>(~0u), -5);
  s64Property.setByType<s64>(7, ~0u);
  EXPECT_EQ(wide, 7);
}

TEST(PropertyTypedAccess, WritesReachStorageOfEitherSpellingOfTheType) {
  // long and long long share the s64 classes; either storage takes either spelling.
  long long longLong = 0;
  // The shift by 40 further down needs a platform whose long is 64 bits wide.
  long plainLong = 0;
  ReferenceProperty<long long> longLongProperty("A", &longLong, 0);
  ReferenceProperty<long> plainLongProperty("B", &plainLong, 0);
  PropertyBase* properties[] = {&longLongProperty, &plainLongProperty};
  for (PropertyBase* property : properties) {
    property->setByType<long>(-3, ~0u);
    EXPECT_EQ(property->getByType<long long>(~0u), -3) << property->getName();
    // The value has its only set bit above the lower 32, so a write of just half the storage would
    // leave 0.
    property->setByType<long long>(1ll << 40, 0);
    EXPECT_EQ(property->getByType<long>(0), 1l << 40) << property->getName();
  }
  EXPECT_EQ(longLong, 1ll << 40);
  EXPECT_EQ(plainLong, 1l << 40);

  AutoString label("old");
  ReferenceProperty<AutoString> labelProperty("Label", &label, 0);
  AutoString given("new");
  static_cast<PropertyBase&>(labelProperty).setByType<AutoString>(given, ~0u);
  EXPECT_EQ(label, "new");
  EXPECT_EQ(label.c_str(), given.c_str());  // one shared buffer
}

TEST(PropertyTypedAccess, ConstStringIsNotWritableThroughTheTypedInterface) {
  const char* text = "kept";
  ReferenceProperty<const char*> constString("Text", &text, 0);
  // For const char* this call does nothing at all, although reading the same type works. The
  // pointer can still be replaced with set on the concrete property.
  constString.setByType<const char*>("other", ~0u);
  EXPECT_STREQ(text, "kept");
  EXPECT_STREQ(constString.getByType<const char*>(~0u), "kept");
  // Not even checked against the type.
  int number = 3;
  ReferenceProperty<int> s32("Number", &number, 0);
  // Any other type that differs from int stops the program here; const char* returns before the
  // comparison is made.
  s32.setByType<const char*>("other", ~0u);
  EXPECT_EQ(number, 3);
}

TEST(PropertyTypedAccessDeathTest, MismatchedTypesStop) {
  int value = 0;
  ReferenceProperty<int> s32("Number", &value, 0);
  PropertyBase& property = s32;
  // The reader's text has no full stop, the writer's has one.
  EXPECT_DEATH(property.getByType<short>(~0u), "Type missmatch\n");
  EXPECT_DEATH(property.setByType<short>(1, ~0u), "Type missmatch\\.\n");
  // The literal's suffix decides the type, so the unsigned 1u is refused by an int property.
  EXPECT_DEATH(property = 1u, "Type missmatch\\.\n");
  EXPECT_DEATH((void)static_cast<unsigned int>(property), "Type missmatch\n");
}

TEST(PropertyConversions, GetStringByType) {
  struct Case {
    const char* label;
    Text result;
    const char* expected;
    bool inBuffer;
  };
  const char* const literal = "literal";
  // Every result is computed while the table is built. The last column tells whether the text was
  // formatted into the caller's buffer; bool and the two string types return text that exists
  // elsewhere. Unsigned 32 and 64-bit values are printed as signed, so all bits set gives -1.
  const Case kCases[] = {
      {"bool true", textOf(true), "true", false},
      {"bool false", textOf(false), "false", false},
      {"s8", textOf<signed char>(-128), "-128", true},
      {"s16", textOf<short>(-32768), "-32768", true},
      {"s32", textOf<int>(INT_MIN), "-2147483648", true},
      {"s64", textOf<long long>(LLONG_MIN), "-9223372036854775808", true},
      {"u8", textOf<unsigned char>(255), "255", true},
      {"u16", textOf<unsigned short>(65535), "65535", true},
      {"u32 all bits", textOf<unsigned int>(0xFFFFFFFFu), "-1", true},
      {"u32 high bit", textOf<unsigned int>(0x80000000u), "-2147483648", true},
      {"u64 all bits", textOf<unsigned long long>(~0ull), "-1", true},
      {"f32", textOf(1.5f), "1.500000", true},
      {"f64", textOf(-0.25), "-0.250000", true},
      {"size", textOf(sSize(640, 480)), "(640,480)", true},
      {"size through %d", textOf(sSize(0xFFFFFFFFu, 2)), "(-1,2)", true},
      {"point", textOf(sPoint(-3, 7)), "(-3,7)", true},
      {"rect", textOf(sRect(-1, 2, 3, 4)), "(-1,2,3,4)", true},
      {"color", textOf(sColor(255, 128, 0, 255)), "(255,128,0,255)", true},
      {"colorf", textOf(sColorF(1.0f, 0.5f, 0.0f, 1.0f)), "(1.000000,0.500000,0.000000,1.000000)",
       true},
      {"texcoord", textOf(sTexcoord(65535, 0)), "(65535,0)", true},
      {"fixed", textOf(sFixed(1.5f)), "1.500000", true},
      {"fixed min", textOf(sFixed::Min), "-32768.000000", true},
      {"vector", textOf(sVector(sFixed(1.5f), sFixed(-2.0f))), "(1.500000,-2.000000)", true},
      {"string", textOf(AutoString("hello")), "hello", false},
      {"const string", textOf(literal), "literal", false},
  };
  for (const Case& c : kCases) {
    // Without this check a null result would look like an empty text in the comparison below.
    EXPECT_FALSE(c.result.isNull) << c.label;
    EXPECT_EQ(c.result.text, c.expected) << c.label;
    EXPECT_EQ(c.result.inBuffer, c.inBuffer) << c.label;
  }
}

TEST(PropertyConversions, TextsThatPointAtTheValue) {
  AutoString held("shared");
  ReferenceProperty<AutoString> string("Name", &held, 0);
  char buffer[PropertyBase::StringBufferSize];
  // No copy is made, so the returned pointer is good only as long as the string keeps this text.
  EXPECT_EQ(string.getString(buffer, ~0u), held.c_str());

  const char* literal = "literal";
  ReferenceProperty<const char*> constString("Text", &literal, 0);
  EXPECT_EQ(constString.getString(buffer, ~0u), literal);

  // No text at all gives a null result.
  AutoString none;
  ReferenceProperty<AutoString> empty("Name", &none, 0);
  // A default-constructed string has no text, and the caller gets null rather than an empty
  // string, even though a buffer was supplied.
  EXPECT_EQ(empty.getString(buffer, ~0u), nullptr);
  const char* nothing = nullptr;
  ReferenceProperty<const char*> nullText("Text", &nothing, 0);
  EXPECT_EQ(nullText.getString(buffer, ~0u), nullptr);
}

TEST(PropertyConversions, LongestTextsAreWrittenWhole) {
  // An f64 of the greatest magnitude is 317 characters with "%f", four float colour components
  // of the greatest magnitude 193; none is cut.
  const Text f64 = textOf(-DBL_MAX);
  // One sign, 309 digits, the point and six decimals add up to 317.
  EXPECT_EQ(f64.text.size(), 317u);
  EXPECT_EQ(f64.text.substr(0, 5), "-1797");
  // Position 310 follows the sign and the 309 digits, so this is the whole fraction and shows that
  // the end was not cut off.
  EXPECT_EQ(f64.text.substr(310), ".000000");

  const Text colorf = textOf(sColorF(-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX));
  // Each component takes a sign, 39 digits and seven characters for the fraction, 47 in all. Four
  // of them make 188, and three commas and two parentheses bring that to 193.
  EXPECT_EQ(colorf.text.size(), 193u);
  EXPECT_EQ(colorf.text.back(), ')');

  const Text f32 = textOf(-FLT_MAX);
  EXPECT_EQ(f32.text, "-340282346638528859811704183484516925440.000000");
  // Strictly less, because the terminating zero needs a place too.
  EXPECT_LT(f64.text.size(), PropertyBase::StringBufferSize);
}

TEST(PropertyConversions, SetStringParsesIntoTheValue) {
  struct BoolCase {
    const char* text;
    bool expected;
  };
  // Only the exact text "true" gives true. Each case starts from the opposite value, so the write
  // has to happen even where the result is false.
  const BoolCase kBools[] = {
      {"true", true}, {"True", false}, {"1", false}, {"", false}, {"true ", false}};
  for (const BoolCase& c : kBools)
    EXPECT_EQ(afterSetString(!c.expected, c.text), c.expected) << c.text;

  struct IntCase {
    const char* text;
    int expected;
  };
  // The results are those of a 64-bit parse cut to its low 32 bits. 4294967297 is 2^32 + 1 and
  // leaves 1; the twenty nines stop at LLONG_MAX, whose lower half is all ones and reads as -1.
  const IntCase kInts[] = {
      {"12abc", 12},    {"   42", 42}, {"abc", 0}, {"-7", -7}, {"99999999999999999999", -1},
      {"4294967297", 1}};
  // Starting from 5 shows that "abc" really writes 0 instead of leaving the value alone.
  for (const IntCase& c : kInts) EXPECT_EQ(afterSetString<int>(5, c.text), c.expected) << c.text;

  // Small types keep the low bits without clamping: 300 - 256 is 44, and 40000 - 65536 is -25536
  // for the short below.
  EXPECT_EQ(afterSetString<signed char>(0, "300"), 44);
  EXPECT_EQ(afterSetString<signed char>(0, "-1"), -1);
  EXPECT_EQ(afterSetString<unsigned char>(0, "-1"), 255);
  EXPECT_EQ(afterSetString<short>(0, "40000"), -25536);
  EXPECT_EQ(afterSetString<unsigned short>(0, "65536"), 0);
  EXPECT_EQ(afterSetString<unsigned int>(0, "-1"), 0xFFFFFFFFu);
  EXPECT_EQ(afterSetString<long long>(0, "-9223372036854775808"), LLONG_MIN);
  EXPECT_EQ(afterSetString<unsigned long long>(0, "-1"), ~0ull);
  EXPECT_EQ(afterSetString(0.0f, "2.5"), 2.5f);
  EXPECT_EQ(afterSetString(0.0, "0.125"), 0.125);
  // The text fits a double but not a float, so the result is infinity rather than the greatest
  // float.
  EXPECT_TRUE(std::isinf(afterSetString(0.0f, "1e300")));
  EXPECT_EQ(afterSetString(sFixed::Zero, "2.25"), sFixed(2.25f));
  EXPECT_EQ(afterSetString(AutoString("old"), "new"), "new");
}

TEST(PropertyConversions, FixedTextSaturates) {
  struct Case {
    const char* text;
    sFixed expected;
  };
  // Unlike the integers, fixed values clamp at both ends, and text that is not a number gives
  // zero. In steps of 1/65536, 0.000007 is about 0.46 and rounds to 0, 0.000008 is about 0.52 and
  // rounds to 1, and 1.0015 is about 65634.3.
  const Case kCases[] = {
      {"40000", sFixed::Max},      {"-40000", sFixed::Min},     {"1e30", sFixed::Max},
      {"-1e300", sFixed::Min},     {"32768", sFixed::Max},      {"-32768", sFixed::Min},
      {"nan", sFixed::Zero},       {"0.000007", sFixed::Zero},  {"0.000008", rawFixed(1)},
      {"-0.000008", rawFixed(-1)}, {"1.0015", rawFixed(65634)},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(afterSetString(sFixed::One, c.text), c.expected) << c.text;
  }
  // Max written as text reads back as Max, not Min.
  const Text max = textOf(sFixed::Max);
  EXPECT_EQ(afterSetString(sFixed::Zero, max.text.c_str()), sFixed::Max) << max.text;
  // Text is read to the nearest value, so six decimals bring back the smallest one.
  const Text smallest = textOf(rawFixed(1));
  // 1/65536 is printed as 0.000015, which is about 0.98 steps. Truncating would turn it into 0;
  // rounding restores the 1.
  EXPECT_EQ(afterSetString(sFixed::One, smallest.text.c_str()), rawFixed(1)) << smallest.text;
}

TEST(PropertyConversions, OneWayTypesIgnoreText) {
  const sColor color(255, 128, 0, 255);
  const sColor colorAfter = afterSetString(color, "(1,2,3,4)");
  // Compares the packed colour, so a change in any of the four components would be seen.
  EXPECT_EQ(static_cast<unsigned int>(colorAfter), static_cast<unsigned int>(color));
  EXPECT_FALSE(afterSetString(sPoint(1, 2), "(3,4)") != sPoint(1, 2));
  EXPECT_FALSE(afterSetString(sRect(1, 2, 3, 4), "(5,6,7,8)") != sRect(1, 2, 3, 4));
  EXPECT_EQ(afterSetString(sSize(1, 2), "(3,4)").width, 1u);
  EXPECT_EQ(afterSetString(sTexcoord(1, 2), "(3,4)").x, 1);
  EXPECT_FALSE(afterSetString(sVector(sFixed::One, sFixed::Half), "(0,0)") !=
               sVector(sFixed::One, sFixed::Half));
  EXPECT_EQ(afterSetString(sColorF(0.5f, 0.5f, 0.5f, 1.0f), "(0,0,0,0)").red, 0.5f);
  const char* literal = "kept";
  // Both sides are pointers, so this tests that the address is the same, not merely the text.
  EXPECT_EQ(afterSetString(literal, "other"), literal);
}

TEST(PropertyConversions, SetStringWithNullTextChangesNothing) {
  // The initial values here are neither zero nor empty, so null treated like an empty text would
  // be noticed.
  EXPECT_EQ(afterSetString(true, nullptr), true);
  EXPECT_EQ(afterSetString(17, nullptr), 17);
  EXPECT_EQ(afterSetString(sFixed::One, nullptr), sFixed::One);
  EXPECT_EQ(afterSetString(AutoString("kept"), nullptr), "kept");
}

TEST(PropertyConversions, TextRoundTripRestoresTheBits) {
  // Starts the second property from a default value, so the original can come back only by way of
  // its text.
  auto roundTrip = [](auto value) {
    const Text text = textOf(value);
    return afterSetString(decltype(value)(), text.text.c_str()) == value;
  };
  EXPECT_TRUE(roundTrip(true));
  EXPECT_TRUE(roundTrip(false));
  EXPECT_TRUE(roundTrip(static_cast<signed char>(-128)));
  EXPECT_TRUE(roundTrip(static_cast<short>(32767)));
  EXPECT_TRUE(roundTrip(INT_MIN));
  EXPECT_TRUE(roundTrip(LLONG_MIN));
  EXPECT_TRUE(roundTrip(LLONG_MAX));
  EXPECT_TRUE(roundTrip(static_cast<unsigned char>(200)));
  EXPECT_TRUE(roundTrip(static_cast<unsigned short>(65535)));
  // Written as -1 because of the signed format; parsing wraps that back to the same 32 bits. The
  // same holds for the 64-bit values below.
  EXPECT_TRUE(roundTrip(0xFFFFFFFFu));
  EXPECT_TRUE(roundTrip(0x80000000u));
  EXPECT_TRUE(roundTrip(~0ull));
  EXPECT_TRUE(roundTrip(0x8000000000000000ull));
  EXPECT_TRUE(roundTrip(AutoString("text")));
  // The round trip is exact only because 1.5 and 2.25 need no more than six decimals.
  EXPECT_TRUE(roundTrip(1.5f));
  EXPECT_TRUE(roundTrip(sFixed(2.25f)));
}

TEST(PropertyConversions, NumericChannel) {
  struct Case {
    const char* label;
    long long numeric;
    long long expected;
  };
  const char* literal = "text";
  // True is -1, all bits set, not 1. A u32 is widened without its sign, so all bits set gives
  // 4294967295 here although its text is -1; the u64 has no wider type to go to and becomes -1.
  // Floating point, fixed, compound and string types have no numeric form and give 0.
  const Case kCases[] = {
      {"bool true", numericOf(true), -1},
      {"bool false", numericOf(false), 0},
      {"s8", numericOf<signed char>(-1), -1},
      {"s16", numericOf<short>(-300), -300},
      {"s32", numericOf<int>(INT_MIN), INT_MIN},
      {"s64", numericOf<long long>(LLONG_MIN), LLONG_MIN},
      {"u8", numericOf<unsigned char>(255), 255},
      {"u16", numericOf<unsigned short>(65535), 65535},
      {"u32", numericOf<unsigned int>(0xFFFFFFFFu), 4294967295ll},
      {"u64", numericOf<unsigned long long>(~0ull), -1},
      {"f32", numericOf(1.5f), 0},
      {"f64", numericOf(2.0), 0},
      {"point", numericOf(sPoint(1, 2)), 0},
      {"fixed", numericOf(sFixed::One), 0},
      {"string", numericOf(AutoString("12")), 0},
      {"const string", numericOf(literal), 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.numeric, c.expected) << c.label;

  // Narrowing keeps the low bits, as with text: 300 becomes 44, and 0x1FFFFFFFF loses its 33rd
  // bit.
  EXPECT_EQ(afterSetNumeric<signed char>(0, 300), 44);
  EXPECT_EQ(afterSetNumeric<unsigned short>(0, -1), 65535);
  EXPECT_EQ(afterSetNumeric<unsigned int>(0, 0x1FFFFFFFFll), 0xFFFFFFFFu);
  EXPECT_EQ(afterSetNumeric<unsigned long long>(0, -1), ~0ull);
  EXPECT_EQ(afterSetNumeric<long long>(0, LLONG_MIN), LLONG_MIN);
  // Any nonzero number counts as true, not just the -1 that getNumeric returns.
  EXPECT_EQ(afterSetNumeric(false, 2), true);
  EXPECT_EQ(afterSetNumeric(true, 0), false);
  // For types without a numeric form the write is ignored; the value is not set to 0.
  EXPECT_EQ(afterSetNumeric(1.5f, 7), 1.5f);
  EXPECT_EQ(afterSetNumeric(sFixed::One, 7), sFixed::One);
  EXPECT_EQ(afterSetNumeric(AutoString("kept"), 7), "kept");
  EXPECT_FALSE(afterSetNumeric(sPoint(1, 2), 7) != sPoint(1, 2));
}

TEST(PropertyConversions, ElementIndexesReachOneElement) {
  int values[3] = {1, 2, 3};
  ReferenceProperty<int> array("Array", values, 3);
  array.setIndex(1);
  char buffer[PropertyBase::StringBufferSize];
  // An index passed to a call applies to that call alone; the current index stays at 1, as checked
  // below.
  EXPECT_STREQ(array.getString(buffer, 2), "3");
  EXPECT_EQ(array.getNumeric(0), 1);
  EXPECT_EQ(array.getIndex(), 1u);
  EXPECT_STREQ(array.getString(buffer, ~0u), "2");
  array.setNumeric(30, 2);
  EXPECT_EQ(values[2], 30);
  // Text goes to the current element.
  array.setString("20");
  EXPECT_EQ(values[1], 20);
  EXPECT_EQ(values[0], 1);
}

TEST(PropertyConversions, UndefinedPropertyIsNeutral) {
  // The base behaviour, which kinds without conversions of their own keep.
  struct Undefined : PropertyBase {
    Undefined() : PropertyBase(0, "Undefined", 0) {}
  };
  // Used through a base pointer to reach the virtual functions. No reference is taken, so it is
  // deleted directly instead of released.
  PropertyBase* undefined = new Undefined;
  char buffer[PropertyBase::StringBufferSize];
  EXPECT_STREQ(undefined->getTypeName(), "undefined");
  EXPECT_EQ(undefined->getString(buffer, ~0u), nullptr);
  EXPECT_EQ(undefined->getNumeric(~0u), 0);
  undefined->setString("1");
  undefined->setNumeric(1, ~0u);
  delete undefined;
}

// ----------------------------------------------------------------------------------------------

TEST(ReferenceProperty, PlainPropertyReachesTheVariable) {
  float speed = 1.0f;
  ReferenceProperty<float> property("Speed", &speed, 0);
  // A plain property has a single variable, so ~0u and 0 both lead to it.
  property.set(2.0f, ~0u);
  EXPECT_EQ(speed, 2.0f);
  EXPECT_EQ(property.get(~0u), 2.0f);
  property.set(3.0f, 0);
  EXPECT_EQ(speed, 3.0f);
  EXPECT_EQ(property.get(0), 3.0f);
}

TEST(ReferenceProperty, ArrayUsesCurrentOrExplicitIndex) {
  unsigned int keys[8] = {0, 10, 20, 30, 40, 50, 60, 70};
  ReferenceProperty<unsigned int> property("KeyOn", keys, 8);
  property.setIndex(3);
  // ~0u selects the current element, 3, while an explicit 5 reads past it without moving it.
  // Writing below follows the same rule.
  EXPECT_EQ(property.get(~0u), 30u);
  EXPECT_EQ(property.get(5), 50u);
  EXPECT_EQ(property.getIndex(), 3u);
  property.set(33, ~0u);
  property.set(55, 5);
  EXPECT_EQ(keys[3], 33u);
  EXPECT_EQ(keys[5], 55u);
  EXPECT_EQ(property.getIndex(), 3u);
}

TEST(ReferenceProperty, ConstStringHoldsThePointerItself) {
  const char* text = "first";
  const char* other = "second";
  ReferenceProperty<const char*> property("Text", &text, 0);
  EXPECT_EQ(property.get(~0u), text);
  // Stores the pointer without copying characters, so the text must outlive its use through the
  // variable.
  property.set(other, ~0u);
  EXPECT_EQ(text, other);
}

TEST(ReferenceProperty, StringIsShared) {
  AutoString owned("before");
  ReferenceProperty<AutoString> property("Name", &owned, 0);
  const AutoString given("after");
  property.set(given, ~0u);
  // Equal addresses show that the string shares its buffer after the assignment rather than
  // duplicating it.
  EXPECT_EQ(owned.c_str(), given.c_str());
  EXPECT_EQ(property.get(~0u).c_str(), given.c_str());
}

TEST(ReferenceProperty, WithoutAName) {
  unsigned int value = 4;
  ReferenceProperty<unsigned int> property(&value, 0);
  EXPECT_EQ(property.getName(), nullptr);
  // A missing name has a fixed hash of its own, and the value remains reachable without a name.
  EXPECT_EQ(property.getNameHash(), 0xFFFFFFFFu);
  EXPECT_EQ(property.get(~0u), 4u);
}

namespace {

// An owner that counts the calls it gets, so the tests can prove that an access went through its
// functions and not around them.
class Gauge {
 public:
  virtual ~Gauge() {}
  unsigned int getLevel() const {
    ++mGets;
    return mLevel;
  }
  // Clamps, so what is read back is what the owner keeps.
  void setLevel(unsigned int level) {
    ++mSets;
    mLastSet = level;
    // For 500, mLastSet is 500 and mLevel is 100, which separates what was passed from what is
    // kept.
    mLevel = level > 100 ? 100 : level;
  }
  virtual int getScale() const { return 1; }
  virtual void setScale(int scale) { mScale = scale; }

  unsigned int mLevel = 0;
  unsigned int mLastSet = 0;
  // Mutable because the getter that counts is const.
  mutable int mGets = 0;
  int mSets = 0;
  int mScale = 0;
};

// Overrides both functions with visibly different results: the base returns 1 and stores the scale
// as given.
class DoubledGauge : public Gauge {
 public:
  int getScale() const override { return 2; }
  void setScale(int scale) override { mScale = scale * 2; }
};

}  // namespace

TEST(IndirectProperty, CallsTheOwnersGetterAndSetter) {
  Gauge gauge;
  IndirectProperty<unsigned int> property("Level", &gauge, &Gauge::getLevel, &Gauge::setLevel, 0);
  property.set(42, 7);
  EXPECT_EQ(gauge.mSets, 1);
  EXPECT_EQ(gauge.mLastSet, 42u);
  // The index means nothing to an indirect property, so even an arbitrary one gives the level. The
  // check after it requires exactly one getter call.
  EXPECT_EQ(property.get(12345), 42u);
  EXPECT_EQ(gauge.mGets, 1);
  EXPECT_EQ(property.getIndex(), 0u);

  property.set(500, ~0u);
  EXPECT_EQ(gauge.mLastSet, 500u);
  EXPECT_EQ(property.get(~0u), 100u);

  // The typed and untyped access go the same way.
  PropertyBase& base = property;
  // The suffix matters: through the base class the type must be that of the property, and a plain
  // 7 would stop as an int.
  base = 7u;
  EXPECT_EQ(gauge.mLevel, 7u);
  char buffer[PropertyBase::StringBufferSize];
  EXPECT_STREQ(base.getString(buffer, ~0u), "7");
  // The text is parsed first and then handed to the setter, so the owner's clamping applies here
  // as well.
  base.setString("300");
  EXPECT_EQ(gauge.mLevel, 100u);
}

TEST(IndirectProperty, VirtualMembersOfTheBaseReachTheOverride) {
  DoubledGauge gauge;
  // The member pointers name the base functions, but calling a virtual function through one
  // dispatches on the object: get gives 2 and setting 5 stores 10.
  IndirectProperty<int> property("Scale", &gauge, &Gauge::getScale, &Gauge::setScale, 0);
  EXPECT_EQ(property.get(~0u), 2);
  property.set(5, ~0u);
  EXPECT_EQ(gauge.mScale, 10);
}

TEST(IndirectProperty, ListOfIndirectPropertiesLeavesTheOwnerAlone) {
  Gauge gauge;
  gauge.mLevel = 9;
  {
    // Going out of scope, the list deletes the property but not the gauge, which is a local, and
    // no setter call is made on the way.
    PropertyList list;
    list.add(
        new IndirectProperty<unsigned int>("Level", &gauge, &Gauge::getLevel, &Gauge::setLevel, 0));
  }
  EXPECT_EQ(gauge.mLevel, 9u);
  EXPECT_EQ(gauge.mSets, 0);
}

namespace {
// The value types the owners reach through accessors.
class Panel {
 public:
  bool getShown() const { return mShown; }
  void setShown(bool shown) { mShown = shown; }
  sFixed getZoom() const { return mZoom; }
  void setZoom(sFixed zoom) { mZoom = zoom; }
  sSize getExtent() const { return mExtent; }
  void setExtent(sSize extent) { mExtent = extent; }
  AutoString getTitle() const { return mTitle; }
  void setTitle(AutoString title) { mTitle = title; }
  const char* getKind() const { return mpKind; }
  void setKind(const char* kind) { mpKind = kind; }

  bool mShown = false;
  sFixed mZoom = sFixed::One;
  sSize mExtent = sSize::Zero;
  AutoString mTitle;
  const char* mpKind = "panel";
};
}  // namespace

TEST(IndirectProperty, ValueTypesThroughAccessors) {
  Panel panel;
  char buffer[PropertyBase::StringBufferSize];
  IndirectProperty<bool> shown("Shown", &panel, &Panel::getShown, &Panel::setShown, 0);
  // Starts from false, so the change shows that the text reached the setter.
  shown.setString("true");
  EXPECT_TRUE(panel.mShown);
  EXPECT_EQ(shown.getNumeric(~0u), -1);

  IndirectProperty<sFixed> zoom("Zoom", &panel, &Panel::getZoom, &Panel::setZoom, 0);
  zoom.setString("2.5");
  EXPECT_EQ(panel.mZoom, sFixed(2.5f));

  IndirectProperty<sSize> extent("Extent", &panel, &Panel::getExtent, &Panel::setExtent, 0);
  extent.setByType(sSize(3, 4), ~0u);
  EXPECT_STREQ(extent.getString(buffer, ~0u), "(3,4)");

  // The getter returns a copy that shares its text with the string the owner keeps.
  IndirectProperty<AutoString> title("Title", &panel, &Panel::getTitle, &Panel::setTitle, 0);
  title.setString("Inspector");
  EXPECT_EQ(panel.mTitle, "Inspector");
  // The getter's return value is a temporary. The pointer stays good because mTitle holds the same
  // buffer; text owned by the temporary alone would be gone by now.
  EXPECT_EQ(title.getString(buffer, ~0u), panel.mTitle.c_str());

  IndirectProperty<const char*> kind("Kind", &panel, &Panel::getKind, &Panel::setKind, 0);
  EXPECT_EQ(kind.getString(buffer, ~0u), panel.mpKind);
  // Neither text nor typed access writes a const string, so the setter is not reached and the kind
  // stays "panel".
  kind.setString("other");
  kind.setByType<const char*>("other", ~0u);
  EXPECT_STREQ(panel.mpKind, "panel");
}

namespace {
struct Resource {
  virtual ~Resource() {}
};
struct Sheet : Resource {};
// Its functions know only the derived pointer type, which makes a conversion necessary before code
// that works with the base can use them.
struct SheetOwner {
  Sheet* getSheet() const { return mpSheet; }
  void setSheet(Sheet* sheet) { mpSheet = sheet; }
  Sheet* mpSheet = nullptr;
};
}  // namespace

TEST(Accessors, ProxyAccessorPresentsTheBasePointer) {
  SheetOwner owner;
  Sheet sheet;
  // The template arguments are the owner, the type its functions use and the type shown outside.
  // Set converts the base pointer to the derived one, and get converts back.
  ProxyAccessor<SheetOwner, Sheet*, Resource*> accessor(&owner, &SheetOwner::getSheet,
                                                        &SheetOwner::setSheet);
  AccessorBase<Resource*>& base = accessor;
  // Null passes through the conversion as null.
  EXPECT_EQ(base.get(3), nullptr);
  base.set(&sheet, 9);
  EXPECT_EQ(owner.mpSheet, &sheet);
  EXPECT_EQ(base.get(~0u), static_cast<Resource*>(&sheet));
  base.setIndex(4);
  EXPECT_EQ(base.getIndex(), 0u);
}

TEST(Accessors, AccessorIgnoresTheIndex) {
  Gauge gauge;
  Accessor<Gauge, unsigned int> accessor(&gauge, &Gauge::getLevel, &Gauge::setLevel);
  accessor.set(12, 5);
  EXPECT_EQ(accessor.get(6), 12u);
  // There is one value behind the getter and setter, so the accessor stores no index and keeps
  // reporting 0.
  accessor.setIndex(3);
  EXPECT_EQ(accessor.getIndex(), 0u);
}

// ----------------------------------------------------------------------------------------------

TEST(PropertyList, FindMatchesNameHashAndType) {
  sVector position(sFixed::One, sFixed::One);
  sVector scale(sFixed::Half, sFixed::Half);
  sVector shadow(sFixed::Zero, sFixed::Zero);
  PropertyList list;
  EXPECT_TRUE(list.empty());
  // 19 is the type code of sVector, and 18, used below, that of sFixed. Searching an empty list
  // gives null.
  EXPECT_EQ(list.find("Scale", 19), nullptr);
  PropertyBase* positionProperty = new ReferenceProperty<sVector>("Position", &position, 0);
  PropertyBase* scaleProperty = new ReferenceProperty<sVector>("Scale", &scale, 0);
  PropertyBase* shadowProperty = new ReferenceProperty<sVector>("Scale", &shadow, 0);
  list.add(positionProperty);
  list.add(scaleProperty);
  list.add(shadowProperty);
  // A property starts with no references and add takes one, which makes the list its only holder.
  EXPECT_EQ(scaleProperty->getReferenceCount(), 1u);
  EXPECT_EQ(list.find("Position", 19), positionProperty);
  // The first of two entries with the same name and type.
  EXPECT_EQ(list.find("Scale", 19), scaleProperty);
  EXPECT_EQ(list.find(Utils::hash("Scale"), 19), scaleProperty);
  // The name matches, but the type does not, and both are required.
  EXPECT_EQ(list.find("Scale", 18), nullptr);
  EXPECT_EQ(list.find("Rotation", 19), nullptr);
  EXPECT_EQ(list.size(), 3u);
}

TEST(PropertyList, DestructionReleasesEachEntry) {
  static int deleted = 0;
  struct Counted : ReferenceProperty<int> {
    using ReferenceProperty<int>::ReferenceProperty;
    ~Counted() override { ++deleted; }
  };
  int value = 0;
  // The reference taken here stands beside the one the list adds, so this property survives the
  // list.
  PropertyBase* kept = new Counted("Kept", &value, 0);
  kept->addRef();
  {
    PropertyList list;
    list.add(new Counted("Dropped", &value, 0));
    list.add(kept);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
  }
  // "Dropped" had only the list's reference and is deleted with it; "Kept" goes from 2 back to 1.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  kept->release();
  EXPECT_EQ(deleted, 2);
}
