// The property tags of the object XML form: every type code written and read back through one
// document, arrays, and the traces of tags that do not fit their property.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "tests/object/xmltesting.h"
#include "tests/support/everytype.h"

namespace {

// The attributes of one property tag as the writer puts them, after "<Name ".
struct Written {
  const char* property;
  // Compared as the start of the tag's text, so it may end early where what follows is not fixed.
  const char* attributes;
};

// Gives the integers their limits, where a wrong width or sign shows at once, and the fractions
// values that binary holds exactly, so that six decimals lose nothing. mpConstString is left as
// the constructor set it.
void fill(EveryType& o) {
  o.mBool = true;
  o.mS8 = -128;
  o.mS16 = -32768;
  o.mS32 = INT_MIN;
  o.mS64 = LLONG_MIN;
  o.mU8 = 255;
  o.mU16 = 65535;
  o.mU32 = 0xFFFFFFFFu;
  o.mU64 = ~0ull;
  o.mF32 = 1.5f;
  o.mF64 = -0.25;
  o.mSize = sSize(640, 480);
  o.mPoint = sPoint(-3, 4);
  o.mRect = sRect(-1, 2, 3, 4);
  o.mColor = sColor(255, 128, 0, 255);
  o.mColorF = sColorF(0.5f, 0.25f, 1.0f, 0.0f);
  o.mTexcoord = sTexcoord(65535, 7);
  o.mFixed = 2.25f;
  o.mVector = sVector(sFixed(1.5f), sFixed(-2.0f));
  o.mString = "hello";
  o.mArray[0] = 10;
  o.mArray[1] = 20;
  o.mArray[2] = 30;
  o.mpObject = new EveryType;
  // 99 tells the nested object from the outer one, whose mS32 is INT_MIN.
  static_cast<EveryType*>(o.mpObject)->mS32 = 99;
}

TEST(PropertyTagsTest, EveryTypeCodeIsWrittenAsItsAttributes) {
  EveryType saved;
  fill(saved);
  XmlDocument document;
  const std::string text = document.write(&saved);
  // The 32 and 64 bit unsigned types are written through a signed form, so 0xFFFFFFFF appears as
  // -1, while 255 and 65535 keep their digits. The Object entry stops at the opening quote of id,
  // since the number is not part of the check.
  const Written kWritten[] = {
      {"Bool", "type=\"bool\" count=\"0\" index=\"0\" value=\"true\" "},
      {"S8", "type=\"s8\" count=\"0\" index=\"0\" value=\"-128\" "},
      {"S16", "type=\"s16\" count=\"0\" index=\"0\" value=\"-32768\" "},
      {"S32", "type=\"s32\" count=\"0\" index=\"0\" value=\"-2147483648\" "},
      {"S64", "type=\"s64\" count=\"0\" index=\"0\" value=\"-9223372036854775808\" "},
      {"U8", "type=\"u8\" count=\"0\" index=\"0\" value=\"255\" "},
      {"U16", "type=\"u16\" count=\"0\" index=\"0\" value=\"65535\" "},
      {"U32", "type=\"u32\" count=\"0\" index=\"0\" value=\"-1\" "},
      {"U64", "type=\"u64\" count=\"0\" index=\"0\" value=\"-1\" "},
      {"F32", "type=\"f32\" count=\"0\" index=\"0\" value=\"1.500000\" "},
      {"F64", "type=\"f64\" count=\"0\" index=\"0\" value=\"-0.250000\" "},
      {"Size", "type=\"size\" count=\"0\" index=\"0\" width=\"640\" height=\"480\" "},
      {"Point", "type=\"point\" count=\"0\" index=\"0\" x=\"-3\" y=\"4\" "},
      {"Rect",
       "type=\"rect\" count=\"0\" index=\"0\" left=\"-1\" top=\"2\" right=\"3\" bottom=\"4\" "},
      {"Color",
       "type=\"color\" count=\"0\" index=\"0\" red=\"255\" green=\"128\" blue=\"0\" alpha=\"255\" "},
      {"ColorF",
       "type=\"colorf\" count=\"0\" index=\"0\" red=\"0.500000\" green=\"0.250000\" blue=\"1.000000\" alpha=\"0.000000\" "},
      {"Texcoord", "type=\"texcoord\" count=\"0\" index=\"0\" u=\"65535\" v=\"7\" "},
      {"Fixed", "type=\"fixed\" count=\"0\" index=\"0\" value=\"2.250000\" "},
      {"Vector", "type=\"vector\" count=\"0\" index=\"0\" x=\"1.500000\" y=\"-2.000000\" "},
      {"String", "type=\"string\" count=\"0\" index=\"0\" value=\"hello\" "},
      {"Object", "type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"EveryType\" id=\""},
      {"Array", "type=\"s32\" count=\"3\" index=\"0\" >"},
  };
  for (const Written& w : kWritten) {
    // The opening bracket and the blank after the name make the search match a whole tag name and
    // not the end of a longer one.
    const std::string tag = std::string("<") + w.property + " " + w.attributes;
    EXPECT_NE(text.find(tag), std::string::npos) << tag << "\n" << text;
  }
  // Array elements have tags of their own inside the property's tag, with the position both in the
  // name and in the index attribute.
  EXPECT_NE(text.find("<element0 index=\"0\" value=\"10\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<element2 index=\"2\" value=\"30\" />"), std::string::npos) << text;
}

// Loads into a second object, so a value that was never read would show up as that object's
// initial one.
TEST(PropertyTagsTest, EveryTypeCodeReadsBackUnchanged) {
  EveryType saved;
  fill(saved);
  XmlDocument document;
  document.write(&saved);
  EveryType loaded;
  const std::string traces = document.readTraces(&loaded);
  // The nested object's own Object property holds nothing, so its tag carries no stability.
  EXPECT_EQ(traces, "Object stability missmatch.\n");
  EXPECT_EQ(loaded.mBool, true);
  EXPECT_EQ(loaded.mS8, -128);
  EXPECT_EQ(loaded.mS16, -32768);
  EXPECT_EQ(loaded.mS32, INT_MIN);
  EXPECT_EQ(loaded.mS64, LLONG_MIN);
  EXPECT_EQ(loaded.mU8, 255);
  EXPECT_EQ(loaded.mU16, 65535);
  // The text was "-1"; reading it must give all 32 bits set again, and all 64 for the next value.
  EXPECT_EQ(loaded.mU32, 0xFFFFFFFFu);
  EXPECT_EQ(loaded.mU64, ~0ull);
  EXPECT_EQ(loaded.mF32, 1.5f);
  EXPECT_EQ(loaded.mF64, -0.25);
  EXPECT_EQ(loaded.mSize.width, 640u);
  EXPECT_EQ(loaded.mSize.height, 480u);
  EXPECT_EQ(loaded.mPoint.x, -3);
  EXPECT_EQ(loaded.mPoint.y, 4);
  // Written as a negated inequality so that the check uses the operator != of sRect.
  EXPECT_FALSE(loaded.mRect != sRect(-1, 2, 3, 4));
  // Compares all four components at once through the colour's conversion to unsigned int.
  EXPECT_EQ(static_cast<unsigned int>(loaded.mColor),
            static_cast<unsigned int>(sColor(255, 128, 0, 255)));
  EXPECT_EQ(loaded.mColorF.red, 0.5f);
  EXPECT_EQ(loaded.mColorF.green, 0.25f);
  EXPECT_EQ(loaded.mColorF.blue, 1.0f);
  EXPECT_EQ(loaded.mColorF.alpha, 0.0f);
  EXPECT_EQ(loaded.mTexcoord.x, 65535);
  EXPECT_EQ(loaded.mTexcoord.y, 7);
  EXPECT_EQ(loaded.mFixed, sFixed(2.25f));
  EXPECT_EQ(loaded.mVector.x, sFixed(1.5f));
  EXPECT_EQ(loaded.mVector.y, sFixed(-2.0f));
  EXPECT_TRUE(loaded.mString == "hello");
  // fill does not touch this member, so this is the text both objects started with.
  EXPECT_STREQ(loaded.mpConstString, "fixed text");
  // An assertion and not an expectation, because the next line follows the pointer.
  ASSERT_NE(loaded.mpObject, nullptr);
  EXPECT_EQ(static_cast<EveryType*>(loaded.mpObject)->mS32, 99);
  EXPECT_EQ(loaded.mArray[0], 10);
  EXPECT_EQ(loaded.mArray[1], 20);
  EXPECT_EQ(loaded.mArray[2], 30);
}

// An owner of one array whose current index the test sets.
class IndexedArray : public ObjectBase {
  QUORVEL_TYPEINFO(IndexedArray, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    PropertyBase* property = new ReferenceProperty<int>("Values", mValues, 3);
    // Set before the property joins the list, so that writing and reading start from the index the
    // test chose.
    property->setIndex(mIndex);
    list.add(property);
    mpLast = property;
    // The extra reference keeps the property alive after the list has gone, so lastIndex can still
    // ask it.
    property->addRef();
  }
  ~IndexedArray() override {
    // Gives back the reference taken in makePropertyList; the pointer is null if no list was ever
    // made.
    if (mpLast) mpLast->release();
  }
  // The index the property had when the list went.
  unsigned int lastIndex() const { return mpLast->getIndex(); }
  int mValues[3] = {0, 0, 0};
  unsigned int mIndex = 0;
  PropertyBase* mpLast = nullptr;
};

// Writing and reading go through all elements by moving the property's index, so they have to put
// it back afterwards.
TEST(PropertyTagsTest, ArraysKeepTheirCurrentIndex) {
  IndexedArray saved;
  saved.mValues[0] = 1;
  saved.mValues[1] = 2;
  saved.mValues[2] = 3;
  saved.mIndex = 2;
  XmlDocument document;
  const std::string text = document.write(&saved);
  EXPECT_NE(text.find("<Values type=\"s32\" count=\"3\" index=\"2\" >"), std::string::npos) << text;
  // Index 2 went into the tag, and the property still holds it once all three elements are
  // written.
  EXPECT_EQ(saved.lastIndex(), 2u);

  IndexedArray loaded;
  // Differs from the 2 in the document: the final check shows that the index attribute is not
  // taken over when reading.
  loaded.mIndex = 1;
  document.read(&loaded);
  EXPECT_EQ(loaded.mValues[0], 1);
  EXPECT_EQ(loaded.mValues[1], 2);
  EXPECT_EQ(loaded.mValues[2], 3);
  EXPECT_EQ(loaded.lastIndex(), 1u);
}

TEST(PropertyTagsTest, MissingElementIsTracedAndTheOthersRead) {
  IndexedArray loaded;
  // A value found nowhere in the document, so it proves that the element without a tag was left
  // alone.
  loaded.mValues[1] = 77;
  loaded.mIndex = 2;
  XmlDocument document;
  const std::string traces =
      document.readTraces(&loaded,
                          "<Root typeinfo=\"IndexedArray\" id=\"1\" stable=\"true\">"
                          "<Values type=\"s32\" count=\"3\" index=\"0\">"
                          "<element0 index=\"0\" value=\"5\"/><element2 index=\"2\" value=\"6\"/>"
                          "</Values></Root>");
  // The whole trace is compared: the gap is reported once, for index 1, and without a line break,
  // unlike the mismatch traces.
  EXPECT_EQ(traces, "Values array index(1) not found.");
  EXPECT_EQ(loaded.mValues[0], 5);
  EXPECT_EQ(loaded.mValues[1], 77);
  EXPECT_EQ(loaded.mValues[2], 6);
  // The index comes back to 2 even though one element was missing and the tag says 0.
  EXPECT_EQ(loaded.lastIndex(), 2u);
}

TEST(PropertyTagsTest, TagsOfAnotherTypeOrCountChangeNothing) {
  struct Case {
    const char* tag;
    const char* trace;
  };
  // A missing type or count attribute is treated like a wrong one. The last case has a fitting
  // type and count under another name, so the property is reported as not found.
  const Case kCases[] = {
      {"<Values type=\"s16\" count=\"3\"><element0 value=\"5\"/></Values>",
       "Values type missmatch.\n"},
      {"<Values count=\"3\"><element0 value=\"5\"/></Values>", "Values type missmatch.\n"},
      {"<Values type=\"s32\" count=\"4\"><element0 value=\"5\"/></Values>",
       "Values counts missmatch.\n"},
      {"<Values type=\"s32\"><element0 value=\"5\"/></Values>", "Values counts missmatch.\n"},
      {"<Other type=\"s32\" count=\"3\"/>", "Property Values not found.\n"},
  };
  for (const Case& c : kCases) {
    IndexedArray loaded;
    // Differs from the 5 in the tags, so a value read in spite of the mismatch would show.
    loaded.mValues[0] = 8;
    XmlDocument document;
    const std::string traces = document.readTraces(
        &loaded, std::string("<Root typeinfo=\"IndexedArray\" id=\"1\" stable=\"true\">") + c.tag +
                     "</Root>");
    EXPECT_EQ(traces, c.trace) << c.tag;
    EXPECT_EQ(loaded.mValues[0], 8) << c.tag;
  }
}

}  // namespace
