/*
 * Checks a string class whose copies share one text buffer and whose memory comes from an
 * allocator set for the whole class. Most tests are tables: a row holds a label, an action and the
 * expected text or value, and the label is printed when the row fails. Rows that make or edit a
 * string run through the expectCases helpers, which check both text and length. The null string
 * and the empty text "" are kept apart throughout, since many operations treat them differently.
 * The death tests at the end cover misuse that must stop the process with a given message.
 */
#include "foundation/autostring.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "foundation/allocator.h"

namespace {

// Every test gets a fresh "String" allocator and must give back every buffer it made.
class AutoStringTest : public testing::Test {
 protected:
  // The class must have no allocator when this runs, because setting a second one is fatal. That
  // is why TearDown has to clear it after each test.
  void SetUp() override {
    // FullAllocatorIsFatalNotABufferInNull relies on this size: its text must not fit in 64 * 1024
    // bytes.
    mpAllocator = new GPAllocator(64 * 1024, "String", nullptr, 32, true);
    AutoString::setAllocator(mpAllocator);
  }
  void TearDown() override {
    // With no allocator set there is nothing to measure, and calling getUsedSize through the null
    // pointer would be undefined behaviour.
    if (AutoString::getAllocator()) {
      // 32 is the used size expected when no string holds a buffer. A missing release leaves the
      // figure higher, so every test also checks for leaks without further code.
      EXPECT_EQ(AutoString::getAllocator()->getUsedSize(), 32u) << "a buffer was not released";
    }
    // Must come after the measurement above, which needs the allocator alive.
    AutoString::deleteAllocator();
  }

  // Lets tests read the used size directly. A test that deletes this allocator must put a new one
  // here and in the class.
  AllocatorBase* mpAllocator = nullptr;
};

using AutoStringDeathTest = AutoStringTest;

// The text of a string for comparison, with the null string shown apart from "".
std::string shown(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// The null string and "" both have size 0, so only the text check tells them apart. The size check
// in turn catches a length that does not match the text.
void expectText(const AutoString& result, const char* expected, const char* what) {
  EXPECT_EQ(shown(result.c_str()), shown(expected)) << what;
  EXPECT_EQ(result.size(), expected ? std::string(expected).size() : 0u) << what;
}

// A string made by an expression.
struct MadeCase {
  const char* what;
  // A function rather than a ready string, so the string is made when its row is checked and not
  // while the table is being built.
  std::function<AutoString()> make;
  const char* expected;  // null: the null string
};

// A string made from a start text (null: the null string), then changed in place.
struct EditCase {
  const char* what;
  // Passed to the const char* constructor, so a null start also relies on that constructor giving
  // the null string.
  const char* start;
  std::function<void(AutoString&)> edit;
  const char* expected;
};

// N is deduced from the array, so a row can be added without changing a count. The string from
// make() is a temporary that dies at the end of the statement, before the next row runs.
template <size_t N>
void expectCases(const MadeCase (&cases)[N]) {
  for (const MadeCase& c : cases) expectText(c.make(), c.expected, c.what);
}

template <size_t N>
void expectCases(const EditCase (&cases)[N]) {
  for (const EditCase& c : cases) {
    // A new string for each row, so one edit cannot affect the next.
    AutoString s(c.start);
    c.edit(s);
    expectText(s, c.expected, c.what);
  }
}

}  // namespace

TEST_F(AutoStringTest, ConstructionAndAssignment) {
  // The casts give nullptr the type const char*, which selects the text overload. A NUL character
  // gives "", not the null string.
  const MadeCase kMade[] = {
      {"default", [] { return AutoString(); }, nullptr},
      {"null text", [] { return AutoString(static_cast<const char*>(nullptr)); }, nullptr},
      {"empty text", [] { return AutoString(""); }, ""},
      {"text", [] { return AutoString("abc"); }, "abc"},
      {"char", [] { return AutoString('x'); }, "x"},
      {"NUL char", [] { return AutoString('\0'); }, ""},
  };
  expectCases(kMade);
  // In the "own tail" row the source points into the buffer being replaced: "bc" is the end of
  // "abc". The assignment has to copy the new text before it lets the old buffer go.
  // Self-assignment must likewise keep the text.
  const EditCase kAssigned[] = {
      {"= text", "a", [](AutoString& s) { s = "bc"; }, "bc"},
      {"= null text", "a", [](AutoString& s) { s = static_cast<const char*>(nullptr); }, nullptr},
      {"= own tail", "abc", [](AutoString& s) { s = s.c_str() + 1; }, "bc"},
      {"= char", "ab", [](AutoString& s) { s = 'z'; }, "z"},
      {"= string", "ab", [](AutoString& s) { s = AutoString("q"); }, "q"},
      {"= null string", "ab", [](AutoString& s) { s = AutoString::Null; }, nullptr},
      {"= self", "ab", [](AutoString& s) { s = s; }, "ab"},
  };
  expectCases(kAssigned);
}

// empty() asks whether the string is null, not whether its length is 0, and the bool conversion is
// its opposite. Code that wants to know if there are characters must look at size().
TEST_F(AutoStringTest, EmptyMeansNullNotEmptyText) {
  EXPECT_TRUE(AutoString().empty());
  EXPECT_FALSE(static_cast<bool>(AutoString()));
  EXPECT_TRUE(AutoString::Null.empty());
  AutoString emptyText("");
  EXPECT_FALSE(emptyText.empty());
  EXPECT_TRUE(static_cast<bool>(emptyText));
  EXPECT_EQ(emptyText.size(), 0u);
  EXPECT_STREQ(emptyText.c_str(), "");
  EXPECT_EQ(AutoString().c_str(), nullptr);
}

TEST_F(AutoStringTest, Comparisons) {
  AutoString null;
  AutoString emptyText("");
  AutoString abc("abc");
  // Shares the buffer of abc, while AutoString("abc") in the table has its own, so equality is
  // tested both for the same buffer and for equal text in two buffers.
  AutoString shared(abc);
  struct Case {
    const char* what;
    bool result;
    bool expected;
  };
  // Equality with null depends on the operand types. A null string equals the literal "" and
  // another null string, but not AutoString("") and not a null const char*. isEqual differs again:
  // two null pointers are equal there, and null and "" are not.
  const Case kCases[] = {
      {"null == \"\"", null == "", true},
      {"null == null text", null == static_cast<const char*>(nullptr), false},
      {"null == AutoString(\"\")", null == emptyText, false},
      {"null == null", null == AutoString(), true},
      {"\"\" == \"\"", emptyText == "", true},
      {"abc == shared", abc == shared, true},
      {"abc == separate abc", abc == AutoString("abc"), true},
      {"abc == abd", abc == AutoString("abd"), false},
      {"abc == null", abc == null, false},
      {"abc == \"abc\"", abc == "abc", true},
      {"abc == \"ab\"", abc == "ab", false},
      {"abc == null text", abc == static_cast<const char*>(nullptr), false},
      {"abc != \"ab\"", abc != "ab", true},
      {"null != emptyText", null != emptyText, true},
      {"isEqual(null, null)", AutoString::isEqual(nullptr, nullptr), true},
      {"isEqual(null, \"\")", AutoString::isEqual(nullptr, ""), false},
      {"isEqual(\"a\", \"a\")", AutoString::isEqual("a", "a"), true},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST_F(AutoStringTest, Searches) {
  AutoString path("a/b/c");
  AutoString abab("abab");
  AutoString null;
  struct Case {
    const char* what;
    unsigned int result;
    unsigned int expected;
  };
  // The result that means "not found".
  const unsigned int kNone = 0xFFFFFFFFu;
  // The second argument is the lowest index a match may have, for findLast as well. In "a/b/c" the
  // slashes are at 1 and 3, so findLast from 3 gives 3 and from 4 gives none. In "aaa" the last
  // "aa" is reported at 0; the overlapping one at 1 does not count. An empty pattern is found at
  // the start index by findFirst but not at all by findLast. The terminating NUL cannot be found.
  const Case kCases[] = {
      {"findFirst / 0", path.findFirst('/', 0), 1},
      {"findFirst / 2", path.findFirst('/', 2), 3},
      {"findFirst / 4", path.findFirst('/', 4), kNone},
      {"findFirst / 5", path.findFirst('/', 5), kNone},
      {"findFirst NUL", path.findFirst('\0', 0), kNone},
      {"findLast / 0", path.findLast('/', 0), 3},
      {"findLast / 3", path.findLast('/', 3), 3},
      {"findLast / 4", path.findLast('/', 4), kNone},
      {"findFirst ab 1", abab.findFirst(AutoString("ab"), 1), 2},
      {"findFirst ba 0", abab.findFirst(AutoString("ba"), 0), 1},
      {"findFirst x", abab.findFirst(AutoString("x"), 0), kNone},
      {"findFirst empty", abab.findFirst(AutoString(""), 2), 2},
      {"findLast ab", abab.findLast(AutoString("ab"), 0), 2},
      {"findLast ab 3", abab.findLast(AutoString("ab"), 3), kNone},
      {"findLast aa in aaa", AutoString("aaa").findLast(AutoString("aa"), 0), 0},
      {"findLast empty pattern", abab.findLast(AutoString(""), 0), kNone},
      {"null findFirst", null.findFirst('a', 0), kNone},
      {"null findLast", null.findLast('a', 0), kNone},
      {"null findFirst pattern", null.findFirst(AutoString("a"), 0), kNone},
      {"null findLast pattern", null.findLast(AutoString("a"), 0), kNone},
      {"null pattern", abab.findFirst(null, 0), kNone},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST_F(AutoStringTest, Edits) {
  // substr cuts the count to what is left. With start 2 and count 0xFFFFFFFF, a 32-bit sum would
  // wrap to 1, so the limit cannot rest on start + count alone. A start equal to the length gives
  // the null string, while a count of 0 inside the text gives "".
  const MadeCase kMade[] = {
      {"substr 1 2", [] { return AutoString("abcd").substr(1, 2); }, "bc"},
      {"substr rest", [] { return AutoString("abcd").substr(2, 0xFFFFFFFFu); }, "cd"},
      {"substr past end", [] { return AutoString("abcd").substr(3, 10); }, "d"},
      {"substr at end", [] { return AutoString("abcd").substr(4, 1); }, nullptr},
      {"substr none", [] { return AutoString("abcd").substr(1, 0); }, ""},
      {"substr of null", [] { return AutoString().substr(0, 1); }, nullptr},
      {"+ string", [] { return AutoString("a") + AutoString("b"); }, "ab"},
      {"null + string", [] { return AutoString() + AutoString("b"); }, "b"},
      {"string + null", [] { return AutoString("a") + AutoString(); }, "a"},
      {"+ text", [] { return AutoString("a") + "bc"; }, "abc"},
      {"null + text", [] { return AutoString() + "bc"; }, "bc"},
      {"+ char", [] { return AutoString("a") + 'z'; }, "az"},
      {"null + char", [] { return AutoString() + 'z'; }, "z"},
  };
  expectCases(kMade);
  // An insert position past the end appends, and removing all characters leaves the null string,
  // not "". Several rows use the string as its own source: inserting "ab" into itself at 1 gives a
  // + ab + b, "aabb". There, as in += and format with own text, the old characters must stay
  // readable until the new text is built. A failed format leaves "", not the old text.
  const EditCase kEdits[] = {
      {"insert char past end", "ab", [](AutoString& s) { s.insert(10, 'x'); }, "abx"},
      {"insert char front", "ab", [](AutoString& s) { s.insert(0, 'x'); }, "xab"},
      {"insert char middle", "ab", [](AutoString& s) { s.insert(1, 'x'); }, "axb"},
      {"insert char in null", nullptr, [](AutoString& s) { s.insert(5, 'x'); }, "x"},
      {"insert text", "ab", [](AutoString& s) { s.insert(1, AutoString("XY")); }, "aXYb"},
      {"insert text past end", "ab", [](AutoString& s) { s.insert(9, AutoString("XY")); }, "abXY"},
      {"insert text in null", nullptr, [](AutoString& s) { s.insert(3, AutoString("XY")); }, "XY"},
      {"insert null text", "ab", [](AutoString& s) { s.insert(0, AutoString()); }, "ab"},
      {"insert self", "ab", [](AutoString& s) { s.insert(1, s); }, "aabb"},
      {"remove middle", "abcd", [](AutoString& s) { s.remove(1, 2); }, "ad"},
      {"remove past end", "abcd", [](AutoString& s) { s.remove(2, 3); }, "ab"},
      {"remove first", "abcd", [](AutoString& s) { s.remove(0, 1); }, "bcd"},
      {"remove all", "abcd", [](AutoString& s) { s.remove(0, 4); }, nullptr},
      {"remove more than all", "abcd", [](AutoString& s) { s.remove(0, 9); }, nullptr},
      {"remove keeps the front", "abcd", [](AutoString& s) { s.remove(2, 10); }, "ab"},
      {"remove at end", "abcd", [](AutoString& s) { s.remove(4, 1); }, "abcd"},
      {"remove nothing", "abcd", [](AutoString& s) { s.remove(1, 0); }, "abcd"},
      {"remove in null", nullptr, [](AutoString& s) { s.remove(0, 1); }, nullptr},
      {"indent", "x", [](AutoString& s) { s.indent(2); }, "\t\tx"},
      {"indent null", nullptr, [](AutoString& s) { s.indent(3); }, "\t\t\t"},
      {"indent 0", "x", [](AutoString& s) { s.indent(0); }, "x"},
      {"indent null 0", nullptr, [](AutoString& s) { s.indent(0); }, nullptr},
      {"+= string", "ab", [](AutoString& s) { s += AutoString("cd"); }, "abcd"},
      {"+= self", "ab", [](AutoString& s) { s += s; }, "abab"},
      {"+= null string", "ab", [](AutoString& s) { s += AutoString(); }, "ab"},
      {"+= empty string", "ab", [](AutoString& s) { s += AutoString(""); }, "ab"},
      {"null += string", nullptr, [](AutoString& s) { s += AutoString("cd"); }, "cd"},
      {"null += null", nullptr, [](AutoString& s) { s += AutoString(); }, nullptr},
      {"+= text", "a", [](AutoString& s) { s += "bc"; }, "abc"},
      {"+= own text", "ab", [](AutoString& s) { s += s.c_str(); }, "abab"},
      {"null += text", nullptr, [](AutoString& s) { s += "bc"; }, "bc"},
      {"null += null text", nullptr, [](AutoString& s) { s += static_cast<const char*>(nullptr); },
       nullptr},
      {"+= char", "a", [](AutoString& s) { s += 'b'; }, "ab"},
      {"null += char", nullptr, [](AutoString& s) { s += 'b'; }, "b"},
      {"format", "old", [](AutoString& s) { s.format("%d-%s", 12, "x"); }, "12-x"},
      {"format own text", "ab", [](AutoString& s) { s.format("%s%s", s.c_str(), s.c_str()); },
       "abab"},
      // A wide character outside the "C" locale's range makes the formatting fail.
      {"format that fails", "old", [](AutoString& s) { s.format("ab%ls", L"\u00e9"); }, ""},
  };
  expectCases(kEdits);
}

// 1023 characters is the longest result format keeps. A text of exactly that length comes through
// whole, and one of 2000 is cut to 1023 without an error.
TEST_F(AutoStringTest, FormatKeeps1023Characters) {
  std::string text(1023, 'y');
  AutoString s;
  s.format("%s", text.c_str());
  EXPECT_EQ(s.size(), 1023u);
  EXPECT_EQ(std::string(s.c_str()), text);
  std::string longer(2000, 'z');
  s.format("%s", longer.c_str());
  EXPECT_EQ(s.size(), 1023u);
}

TEST_F(AutoStringTest, CopiesShareOneBufferUntilAnEdit) {
  AutoString first("shared");
  AutoString second(first);
  // Equal pointers, not just equal text, show that the buffer is shared.
  EXPECT_EQ(first.c_str(), second.c_str());
  AutoString third;
  third = second;
  EXPECT_EQ(third.c_str(), first.c_str());
  // The edit must move second to a buffer of its own. first and third go on sharing the old one,
  // as the last check confirms.
  second += "!";
  EXPECT_STREQ(first.c_str(), "shared");
  EXPECT_STREQ(second.c_str(), "shared!");
  EXPECT_EQ(third.c_str(), first.c_str());
}

TEST_F(AutoStringTest, CopyAddsOneReferenceAndDestructionReleasesIt) {
  // Made with new so that the test decides when the original dies, after both copies are gone.
  AutoString* first = new AutoString("text");
  // Covers the object itself and its text. The copies below live on the stack, so any growth could
  // only come from a second text buffer.
  unsigned int usedWithOne = mpAllocator->getUsedSize();
  {
    AutoString copy(*first);
    AutoString assigned;
    assigned = *first;
    EXPECT_EQ(mpAllocator->getUsedSize(), usedWithOne);  // no text was copied
  }
  // Drops the last reference. If a copy had left its own behind, the buffer would stay allocated
  // and the check in TearDown would fail.
  delete first;
}

TEST_F(AutoStringTest, WritableIndexGivesAPrivateCopy) {
  AutoString first("abc");
  AutoString second(first);
  // The writable index cannot know whether the caller will write, so the string gets its own
  // buffer before the reference is handed out.
  second[1] = 'X';
  EXPECT_STREQ(first.c_str(), "abc");
  EXPECT_STREQ(second.c_str(), "aXc");
  // Reading through a const reference picks the read-only operator.
  const AutoString& constant = first;
  EXPECT_EQ(constant[2], 'c');
  // Kept for comparison only and not read afterwards, since the next write replaces the buffer. A
  // pointer from c_str() must therefore not be used after a writable index, even on an unshared
  // string.
  const char* before = second.c_str();
  second[0] = 'Y';  // also when no one else shares it
  EXPECT_NE(second.c_str(), before);
  EXPECT_STREQ(second.c_str(), "YXc");
}

// The null string and "" have the same hash although they do not compare equal, so the hash cannot
// tell them apart. Upper and lower case give different hashes.
TEST_F(AutoStringTest, HashIsTheNameHash) {
  EXPECT_EQ(AutoString("123456789").hash(), 0x0376E6E7u);
  EXPECT_EQ(AutoString().hash(), 0xFFFFFFFFu);
  EXPECT_EQ(AutoString("").hash(), 0xFFFFFFFFu);
  EXPECT_NE(AutoString("a").hash(), AutoString("A").hash());
}

TEST_F(AutoStringTest, ObjectsMadeWithNewComeFromTheClassAllocator) {
  unsigned int before = mpAllocator->getUsedSize();
  AutoString* single = new AutoString("x");
  EXPECT_GT(mpAllocator->getUsedSize(), before);
  AutoString* array = new AutoString[3];
  // Gives one element a buffer while the others stay null, so delete[] must run the destructors
  // for the used size to return to its old value.
  array[1] = "y";
  delete[] array;
  delete single;
  EXPECT_EQ(mpAllocator->getUsedSize(), before);

  // Stack storage with the alignment the object needs. A class with its own operator new hides the
  // global placement form, so it has to offer one itself for the next line to compile.
  alignas(AutoString) unsigned char place[sizeof(AutoString)];
  AutoString* placed = new (place) AutoString("z");
  EXPECT_STREQ(placed->c_str(), "z");
  // Placement storage is not deleted, so the destructor is called by hand to give back the text
  // buffer.
  placed->~AutoString();
}

TEST_F(AutoStringTest, DestroyedAllocatorIsForgotten) {
  { AutoString s("gone soon"); }
  // Deletes the object directly instead of calling deleteAllocator, so the class must still notice
  // and drop its pointer.
  delete mpAllocator;  // as the memory manager does at shutdown
  EXPECT_EQ(AutoString::getAllocator(), nullptr);
  AutoString null;  // a null string needs no allocator
  EXPECT_TRUE(null.empty());
  // Nothing is left set, so a new allocator may be set.
  mpAllocator = new GPAllocator(4096, "String", nullptr, 32, true);
  // Would stop the process with "Allocator already set." if the old pointer were still in place.
  // It also gives TearDown an allocator to measure.
  AutoString::setAllocator(mpAllocator);
}

// The suite name ends in DeathTest, which makes GoogleTest run these tests before the others. The
// fixture is the same.
TEST_F(AutoStringDeathTest, NullStringHasNoWritableCharacter) {
  AutoString null;
  // The statement runs in a child process, so the test itself goes on. The anchors demand that
  // nothing else is printed, and the digit pattern accepts any source line number.
  EXPECT_DEATH(null[0] = 'x', "^foundation/autostring\\.cpp\\([0-9]+\\) : Buffer is NULL\\.\n$");
}

TEST_F(AutoStringDeathTest, SecondAllocatorIsRefused) {
  // SetUp has already set an allocator, so offering this one is the second call. It is refused in
  // the child process, and the fixture's allocator stays set here.
  GPAllocator other(4096, "Other", nullptr, 32, false);
  EXPECT_DEATH(AutoString::setAllocator(&other),
               "^foundation/autostring\\.cpp\\([0-9]+\\) : Allocator already set\\.\n$");
}

TEST_F(AutoStringDeathTest, StringWithoutAllocatorIsFatal) {
  EXPECT_DEATH(
      {
        AutoString::deleteAllocator();
        AutoString s("x");
      },
      "Allocator is not set\\.");
}

TEST_F(AutoStringDeathTest, FullAllocatorIsFatalNotABufferInNull) {
  // 70 * 1024 is 71680 characters, and the terminating NUL makes the 71681 bytes named in the
  // message, more than the 65536 the allocator was given. Two reports are expected in order: the
  // allocator's, with no line break after it, then the string's own. Construction must stop there
  // and not go on with a null buffer.
  std::string text(70 * 1024, 'x');
  EXPECT_DEATH(AutoString s(text.c_str()),
               "^Heap allocation failed\\.\\(String:size = 71681\\)"
               "foundation/autostring\\.cpp\\([0-9]+\\) : Not enough memory\\.\n$");
}
