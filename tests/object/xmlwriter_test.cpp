#include "object/xmlwriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "object/objectbase.h"
#include "object/stream.h"
#include "platform/filesystem.h"
#include "tests/support/conformingxml.h"
#include "tests/support/filetesting.h"
#include "tests/support/memorystreams.h"

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\"?>\n\n";

// Writes the document to a file and gives back the file's text.
std::string written(XmlWriter& writer, const TestFolder& folder) {
  const std::string path = folder.path("out.xml");
  TextFileStream stream(path.c_str(), 1);
  EXPECT_TRUE(writer.write(&stream));
  return TestFolder::readFile(path);
}

// 20000 items: a document of several 64 KiB blocks.
void addManyItems(XmlWriter& writer) {
  for (int i = 0; i < 20000; ++i) {
    writer.openTag("Item");
    writer.addAttribute("value", "0123456789");
    writer.closeTag();
  }
}

TEST(XmlWriterTest, TrivialRoot) {
  TestFolder folder;
  XmlWriter writer("Root");
  EXPECT_EQ(written(writer, folder), kDeclaration + "<Root />\n");
}

TEST(XmlWriterTest, AttributesAndChildren) {
  TestFolder folder;
  XmlWriter writer("Root");
  writer.addAttribute("a", "1");
  writer.openTag("c");
  writer.closeTag();
  EXPECT_EQ(written(writer, folder), kDeclaration +
                                         "<Root a=\"1\" >\n"
                                         "\t<c />\n"
                                         "</Root>\n");
}

TEST(XmlWriterTest, NestingIndentsOneTabPerLevel) {
  TestFolder folder;
  XmlWriter writer("Quorvel");
  writer.addAttribute(AutoString("typeinfo"), AutoString("Quorvel"));
  writer.addAttribute("stable", "true");
  writer.openTag(AutoString("UISystem"));
  writer.addAttribute("type", "Object");
  writer.openTag("FontColor");
  writer.addAttribute("type", "color");
  writer.addAttribute("red", "255");
  writer.closeTag();
  writer.openTag("Deep");
  writer.openTag("Deeper");
  writer.closeTag();
  writer.closeTag();
  writer.closeTag();
  writer.openTag("JobSystem");
  writer.addAttribute("a", "1");
  writer.addAttribute("a", "2");  // names may repeat
  writer.closeTag();
  EXPECT_EQ(written(writer, folder), kDeclaration +
                                         "<Quorvel typeinfo=\"Quorvel\" stable=\"true\" >\n"
                                         "\t<UISystem type=\"Object\" >\n"
                                         "\t\t<FontColor type=\"color\" red=\"255\" />\n"
                                         "\t\t<Deep >\n"
                                         "\t\t\t<Deeper />\n"
                                         "\t\t</Deep>\n"
                                         "\t</UISystem>\n"
                                         "\t<JobSystem a=\"1\" a=\"2\" />\n"
                                         "</Quorvel>\n");
}

TEST(XmlWriterTest, ValuesAreEscapedSoTheReaderGetsThemBack) {
  struct Case {
    const char* value;
    const char* text;
  };
  const Case kCases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a b,c(d)", "a b,c(d)"},
      {"<tag>/", "&lt;tag&gt;/"},
      {"SequencerUniqueKey<sPoint>", "SequencerUniqueKey&lt;sPoint&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"fish & chips", "fish &amp; chips"},
      {"&amp;", "&amp;amp;"},
      {"const string", "const string"},
      {" lead", "&#32;lead"},
      {"trail ", "trail&#32;"},
      {"\tboth\n", "&#9;both&#10;"},
      {"   ", "&#32;&#32;&#32;"},
      {"\rcr\r", "&#13;cr&#13;"},
      // TAB, LF and CR inside a value too: a parser would read them as spaces.
      {"in\tside\nkept", "in&#9;side&#10;kept"},
      {"in\r\nside", "in&#13;&#10;side"},
      {" \t ", "&#32;&#9;&#32;"},
      {"a \tb", "a &#9;b"},
      {"del\x7F", "del&#127;"},
      // Controls XML has no place for: the private-use character of the byte.
      {"\x01", "&#xEF01;"},
      {"a\x08\x0B\x0C\x0E\x1F", "a&#xEF08;&#xEF0B;&#xEF0C;&#xEF0E;&#xEF1F;"},
      // Valid UTF-8 stays as it is, the C1 controls and U+FFFD included.
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC2\x80\xC2\x9F\xEF\xBF\xBD", "\xC2\x80\xC2\x9F\xEF\xBF\xBD"},
      {"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
      // Bytes of no valid character, each on its own; the scan goes on at the next byte.
      {"\xFF\xFE\xC3(", "&#xEFFF;&#xEFFE;&#xEFC3;("},
      {"\xFF", "&#xEFFF;"},
      {"\x80x\xBF", "&#xEF80;x&#xEFBF;"},
      {"\xC3", "&#xEFC3;"},                                      // cut by the end
      {"\xE6\x97", "&#xEFE6;&#xEF97;"},                          // cut by the end
      {"\xE6\x97x", "&#xEFE6;&#xEF97;x"},                        // cut by a character
      {"\xC0\xAF\xC1\xBF", "&#xEFC0;&#xEFAF;&#xEFC1;&#xEFBF;"},  // overlong
      {"\xE0\x80\xAF", "&#xEFE0;&#xEF80;&#xEFAF;"},              // overlong
      {"\xF0\x8F\xBF\xBF", "&#xEFF0;&#xEF8F;&#xEFBF;&#xEFBF;"},  // overlong
      {"\xED\xA0\x80", "&#xEFED;&#xEFA0;&#xEF80;"},              // a surrogate
      {"\xF4\x90\x80\x80", "&#xEFF4;&#xEF90;&#xEF80;&#xEF80;"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", "&#xEFF5;&#xEF80;&#xEF80;&#xEF80;"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "&#xEFEF;&#xEFBF;&#xEFBE;&#xEFEF;&#xEFBF;&#xEFBF;"},
      {"\xE9t\xC3\xA9", "&#xEFE9;t\xC3\xA9"},
  };
  TestFolder folder;
  for (const Case& c : kCases) {
    XmlWriter writer("R");
    writer.addAttribute("v", c.value);
    EXPECT_EQ(written(writer, folder), kDeclaration + "<R v=\"" + c.text + "\" />\n") << c.value;
  }
}

// The document of one tag with the value in "v", written into memory.
std::string documentOf(const std::string& value) {
  XmlWriter writer("R");
  writer.addAttribute("v", value.c_str());
  std::string text;
  testing_streams::TextMemoryStream stream(&text);
  EXPECT_TRUE(writer.write(&stream));
  return text;
}

// A conforming parser takes every value and reads valid UTF-8, TAB, LF and CR as they were.
TEST(XmlWriterTest, ConformingParsersReadTheValuesAsGiven) {
  const char* const kValues[] = {
      "\xC3\xA9",
      "\xE6\x97\xA5\xE6\x9C\xAC",
      "\xF0\x9F\x98\x80 smile",
      "\xC2\x85\xC2\xA0\xE2\x80\xA8",
      "\t",
      "\n",
      "\r",
      "a\tb\nc\rd\r\n",
      " \t lead and trail \n ",
      "   ",
      "del\x7F",
      "<a> & \"b\" 'c'",
  };
  for (const char* value : kValues) {
    const std::string text = documentOf(value);
    EXPECT_EQ(testing_xml::wellFormedError(text), "") << text;
    EXPECT_EQ(testing_xml::firstAttribute(text, "v"), value) << text;
  }
}

// Every byte at the start, in the middle and at the end of a value, and alone: the document is
// well-formed, and a byte XML cannot carry reads as the private-use character U+EF00 + byte.
TEST(XmlWriterTest, EveryByteInEveryPlaceIsWellFormed) {
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const bool carried = b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x7F);
    const unsigned int code = 0xEF00u + static_cast<unsigned int>(b);
    const std::string read = carried ? std::string(1, byte)
                                     : std::string{static_cast<char>(0xE0 | (code >> 12)),
                                                   static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                                                   static_cast<char>(0x80 | (code & 0x3F))};
    struct Place {
      std::string value;
      std::string read;
    };
    const Place kPlaces[] = {
        {std::string(1, byte), read},
        {byte + std::string("ab"), read + "ab"},
        {"a" + std::string(1, byte) + "b", "a" + read + "b"},
        {"ab" + std::string(1, byte), "ab" + read},
    };
    for (const Place& place : kPlaces) {
      const std::string text = documentOf(place.value);
      ASSERT_EQ(testing_xml::wellFormedError(text), "") << b << ": " << text;
      EXPECT_EQ(testing_xml::firstAttribute(text, "v"), place.read) << b << ": " << text;
    }
  }
}

TEST(XmlWriterTest, LargeDocumentsAreWrittenWhole) {
  TestFolder folder;
  XmlWriter writer("Root");
  std::string expected = kDeclaration + "<Root >\n";
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "item" + std::to_string(i);
    writer.openTag(name.c_str());
    writer.addAttribute("value", std::to_string(i * 31).c_str());
    writer.closeTag();
    expected += "\t<" + name + " value=\"" + std::to_string(i * 31) + "\" />\n";
  }
  expected += "</Root>\n";
  EXPECT_EQ(written(writer, folder), expected);
}

TEST(XmlWriterTest, DeepNestingIsWrittenWithoutRecursion) {
  TestFolder folder;
  const int kDepth = 3000;  // the indentation grows with the square of the depth
  XmlWriter writer("Root");
  for (int i = 0; i < kDepth; ++i) writer.openTag("n");
  for (int i = 0; i < kDepth; ++i) writer.closeTag();
  const std::string text = written(writer, folder);
  // Each level n holds n tabs twice (its opening and end tags), the innermost once.
  size_t expectedSize = kDeclaration.size() + std::string("<Root >\n</Root>\n").size();
  for (size_t level = 1; level <= kDepth; ++level) {
    expectedSize += level == kDepth ? level + std::string("<n />\n").size()
                                    : 2 * level + std::string("<n >\n</n>\n").size();
  }
  EXPECT_EQ(text.size(), expectedSize);
  EXPECT_EQ(text.substr(text.size() - 8), "</Root>\n");
}

TEST(XmlWriterTest, ObjectRegistryAndIds) {
  class Thing : public ObjectBase {};
  Thing a;
  Thing b;
  XmlWriter writer("Root");
  EXPECT_EQ(writer.findObject(1), nullptr);
  const unsigned int idA = writer.getObjectId(&a);
  const unsigned int idB = writer.getObjectId(&b);
  EXPECT_NE(idA, 0u);
  EXPECT_NE(idA, idB);
  EXPECT_EQ(writer.getObjectId(&a), idA);
  writer.registerObject(&a, idA);
  EXPECT_EQ(writer.findObject(idA), &a);
  EXPECT_EQ(writer.findObject(idB), nullptr);
  // Many objects keep distinct, stable numbers.
  static Thing many[1000];
  std::vector<unsigned int> ids;
  for (Thing& thing : many) ids.push_back(writer.getObjectId(&thing));
  for (size_t i = 0; i < 1000; ++i) EXPECT_EQ(writer.getObjectId(&many[i]), ids[i]);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  writer.closeTag();
}

TEST(XmlWriterTest, AnInterruptedSaveKeepsThePreviousFile) {
  TestFolder folder;
  const std::string path = folder.path("test.xml");
  TestFolder::writeFile(path, "previous settings");
  XmlWriter writer("Quorvel");
  addManyItems(writer);
  ShortTextStream stream(path.c_str(), 70000);
  EXPECT_FALSE(writer.write(&stream));
  // The document goes out in blocks of 64 KiB: the second one falls short, and nothing is
  // written after it.
  EXPECT_EQ(stream.getWrites(), 2u);
  EXPECT_EQ(TestFolder::readFile(path), "previous settings");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"test.xml"});
}

// The settings and every document saved through the writer: a disk that fills up part-way is
// reported to the caller and in the trace, and the previous file stays.
TEST(XmlWriterTest, AFullDiskFailsTheSaveWithItsPath) {
  TestFolder folder;
  const std::string path = folder.path("test.xml");
  TestFolder::writeFile(path, "previous settings");
  XmlWriter writer("Quorvel");
  addManyItems(writer);
  platform::setSaveFailureForTesting(platform::eSaveWrite, ENOSPC, 1);
  testing::internal::CaptureStderr();
  bool written;
  {
    TextFileStream stream(path.c_str(), 1);
    written = writer.write(&stream);
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  platform::clearSaveFailuresForTesting();
  EXPECT_FALSE(written);
  EXPECT_EQ(trace, "Save failed: " + path + "\n" + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(TestFolder::readFile(path), "previous settings");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"test.xml"});
}

TEST(XmlWriterTest, AStreamThatFailedToOpenReportsAFailure) {
  TestFolder folder;
  testing::internal::CaptureStderr();
  TextFileStream stream(folder.path("missing/test.xml").c_str(), 1);
  testing::internal::GetCapturedStderr();
  XmlWriter writer("Root");
  EXPECT_FALSE(writer.write(&stream));
}

TEST(XmlWriterDeathTest, MisuseIsFatal) {
  TestFolder folder;
  const std::string path = folder.path("death.xml");
  EXPECT_DEATH(
      {
        XmlWriter writer("Root");
        TextFileStream stream(path.c_str(), 1);
        writer.write(&stream);
        writer.write(&stream);
      },
      "Root has already closed\\.");
  EXPECT_DEATH(
      {
        XmlWriter writer("Root");
        writer.openTag("open");
        TextFileStream stream(path.c_str(), 1);
        writer.write(&stream);
      },
      "Unclosed tag found\\.");
  EXPECT_DEATH(
      {
        XmlWriter writer("Root");
        writer.closeTag();
        writer.closeTag();
      },
      "Unclosed tag not found\\.");
  EXPECT_DEATH(
      {
        XmlWriter writer("Root");
        BinaryFileStream stream(path.c_str(), 1);
        writer.write(&stream);
      },
      "Stream don't have text accessor\\.");
  EXPECT_DEATH(
      {
        XmlWriter writer("Root");
        writer.openTag("a");
      },
      "Unclosed tag found\\.");
}

}  // namespace
