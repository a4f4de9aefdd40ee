#include "object/xmlreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/debug.h"
#include "object/objectbase.h"
#include "object/stream.h"
#include "object/xmlwriter.h"
#include "tests/support/filetesting.h"

namespace {

// The tree in one line: name{attribute=value,...}[children], "/" for a self-closing tag.
std::string dump(const XmlReader::sTag* tag) {
  std::string text;
  for (; tag != nullptr; tag = tag->next) {
    if (!text.empty()) text += ' ';
    text += tag->name;
    if (tag->firstAttribute != nullptr) {
      text += '{';
      for (const XmlReader::sAttribute* a = tag->firstAttribute; a != nullptr; a = a->next) {
        if (a != tag->firstAttribute) text += ',';
        text += std::string(a->name) + "=" + a->value;
      }
      text += '}';
    }
    if (tag->selfClosing) {
      text += '/';
    } else {
      text += '[' + dump(tag->firstChild) + ']';
    }
  }
  return text;
}

class XmlReaderTest : public testing::Test {
 protected:
  // Parses the text from a file.
  void parse(XmlReader& reader, const std::string& text) {
    const std::string path = mFolder.path("in.xml");
    TestFolder::writeFile(path, text);
    TextFileStream stream(path.c_str(), 0);
    reader.parse(&stream);
  }
  std::string parsed(const std::string& text) {
    XmlReader reader;
    parse(reader, text);
    return dump(reader.getFirstTag());
  }

  TestFolder mFolder;
};

TEST_F(XmlReaderTest, DocumentsGiveTheirTree) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case kCases[] = {
      {"<?xml version=\"1.0\"?>\n\n<Root />\n", "Root/"},
      {"<?xml version=\"1.0\"?>\n\n<Root a=\"1\" >\n\t<c />\n</Root>\n", "Root{a=1}[c/]"},
      {"", ""},
      {"no tags at all", ""},
      {"before <a>text <b/> between</a> after", "a[b/]"},
      {"<?pi anything at all?><?other?><a/>", "a/"},
      {"<a/><b/>", "a/ b/"},
      {"< a\n/>", "a/"},  // names are words, read after spaces
      {"<a><b><c/></b><d x=\"1\"/></a>", "a[b[c/] d{x=1}/]"},
      // Spaces, line feeds and TABs around "=" and inside the quotes before the value; one
      // space before the closing quote.
      {"<a x = \n \"12\" y=\" \t-0.5 \"/>", "a{x=12,y=-0.5}/"},
      {"<a v=\"path/to/file_1\" w=\"<\" z=\"+.>\"/>", "a{v=path/to/file_1,w=<,z=+.>}/"},
      // A carriage return is a space like the others: CRLF files read as their LF twins.
      {"<a x=\"1\"\ry=\"2\"/>", "a{x=1,y=2}/"},
      {"<a x=\"1\"\ry=\"p/q\">\r</a>", "a{x=1,y=p/q}[]"},
      {"<a\r/>", "a/"},
      {"<a x\r=\r\"\r1\r\"/>", "a{x=1}/"},
      {"<?xml version=\"1.0\"?>\r\n\r\n<Root a=\"1\"\r\n b=\"2\" >\r\n\t<c />\r\n</Root\r\n>\r\n",
       "Root{a=1,b=2}[c/]"},
      // Comments between tags are skipped, whatever they hold.
      {"<!-- comment --><a/>", "a/"},
      {"<a><!-- <b/> </a> --></a><!---->", "a[]"},
      {"<!-- - -- ---><a/><!--\n-->", "a/"},
      {"<a>x</a><b/>", "a[] b/"},
      // An end tag closes the open tag whatever follows its name.
      {"<a></a junk>", "a[]"},
      {"<a></a\n>", "a[]"},
      {"<a >\n</a >", "a[]"},
      // A byte 255 ends the text like the end of the file.
      {"<a/>\xFF<b", "a/"},
      // Values the writer can write: any character but the double quote.
      {"<a v=\"a, (b) c\"/>", "a{v=a, (b) c}/"},
      {"<a v=\"\"/>", "a{v=}/"},
      {"<a v=\"   \"/>", "a{v=}/"},
      {"<a v=\"const string\"/>", "a{v=const string}/"},
      {"<a v=\"&amp;&quot;&#32;x&#9;&#10;&#255;\"/>", "a{v=&\" x\t\n\xFF}/"},
      {"<a v=\"&lt;&gt;&apos;&lt &LT; &bogus; & &#; &#0; &#256; &#12\"/>",
       "a{v=<>'&lt &LT; &bogus; & &#; &#0; \xC4\x80 &#12}/"},
      // Files written before the angle brackets were escaped.
      {"<a typeinfo=\"SequencerUniqueKey<sPoint>\"/>", "a{typeinfo=SequencerUniqueKey<sPoint>}/"},
      {"<a v=\"in\tside\r\nkept\"/>", "a{v=in\tside\r\nkept}/"},
      {"<a v=\"one space goes\r\"/>", "a{v=one space goes}/"},
  };
  for (const Case& c : kCases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST_F(XmlReaderTest, CharacterReferencesGiveTheirBytes) {
  struct Case {
    const char* value;  // as it stands between the quotes
    const char* bytes;
  };
  const Case kCases[] = {
      // Up to 255, decimal or hexadecimal: the byte itself, as files have always held them.
      {"&#255;", "\xFF"},
      {"&#32;x&#32;", " x "},
      {"&#9;&#10;&#13;", "\t\n\r"},
      {"&#1;&#127;&#233;", "\x01\x7F\xE9"},
      {"&#x41;&#X41;&#x6a;&#x6A;&#xff;", "AAjj\xFF"},
      {"&#000000065;&#x0000000041;", "AA"},
      // The private-use characters of the bytes XML cannot carry.
      {"&#xEF01;&#xef7f;&#xEFFF;", "\x01\x7F\xFF"},
      {"&#xEFFF;&#xEFFE;&#xEFC3;(", "\xFF\xFE\xC3("},
      {"&#61185;&#61439;", "\x01\xFF"},
      // Any other character: its UTF-8 form.
      {"&#256;&#x100;", "\xC4\x80\xC4\x80"},
      {"&#x7FF;&#x800;", "\xDF\xBF\xE0\xA0\x80"},
      {"&#26085;&#x672C;", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"&#xEEFF;&#xF000;", "\xEE\xBB\xBF\xEF\x80\x80"},
      {"&#xFFFE;", "\xEF\xBF\xBE"},
      {"&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"&#x10FFFF;&#1114111;", "\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF"},
      // What is no character stays as it is.
      {"&#xEF00;&#61184;", "&#xEF00;&#61184;"},
      {"&#x0;&#0;&#00;", "&#x0;&#0;&#00;"},
      {"&#xD800;&#xDFFF;&#55296;", "&#xD800;&#xDFFF;&#55296;"},
      {"&#x110000;&#1114112;", "&#x110000;&#1114112;"},
      {"&#99999999999999999999;&#xFFFFFFFFFFFFFFFF41;",
       "&#99999999999999999999;&#xFFFFFFFFFFFFFFFF41;"},
      {"&#x;&#X;&#xG1;&#x 41;&#-1;&#12a;&#x41 ;&#;", "&#x;&#X;&#xG1;&#x 41;&#-1;&#12a;&#x41 ;&#;"},
      // A reference cut by the end of the value.
      {"x&#x1F600", "x&#x1F600"},
      {"x&#1114111", "x&#1114111"},
      {"x&#x", "x&#x"},
      {"x&#", "x&#"},
      {"x&", "x&"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(parsed(std::string("<a v=\"") + c.value + "\"/>"),
              std::string("a{v=") + c.bytes + "}/")
        << c.value;
  }
}

TEST_F(XmlReaderTest, MarkupOutsideTheGrammarIsRefusedWithWhereReadingStopped) {
  struct Case {
    const char* text;
    const char* message;
    unsigned int line;
    unsigned int column;
  };
  const Case kCases[] = {
      {"<!DOCTYPE a><a/>", "Invalid tag.", 1, 2},
      {"<![CDATA[x]]><a/>", "Invalid tag.", 1, 2},
      {"<a/><!-- never closed ->", "Invalid tag.", 1, 25},
      {"<>", "Invalid tag.", 1, 2},
      {"</>", "Invalid tag.", 1, 3},
      {"<", "Invalid tag.", 1, 2},
      {"<a", "Invalid tag.", 1, 3},
      {"<a x=\"1\"", "Invalid tag.", 1, 9},
      {"<a / >", "Invalid tag.", 1, 5},
      {"<a/ >", "Invalid tag.", 1, 4},
      // Prefixed names.
      {"<a:b/>", "Invalid tag.", 1, 3},
      {"<a></a:b>", "Invalid tag.", 1, 7},
      {"<a x:y=\"1\"/>", "Invalid attribute format.", 1, 5},
      {"<a x \"1\"/>", "Invalid attribute format.", 1, 6},
      {"<a x/>", "Invalid attribute format.", 1, 5},
      {"<a x=1/>", "Invalid attribute format.", 1, 6},
      {"<a x='1'/>", "Invalid attribute format.", 1, 6},
      {"<a x=\"1/>", "Invalid attribute format.", 1, 10},
      // The text ending inside the quotes: nothing read is an empty value.
      {"<a x=\"", "Invalid attribute value.", 1, 7},
      {"<a x=\" \n", "Invalid attribute value.", 2, 1},
      {"<a x=\"12", "Invalid attribute format.", 1, 9},
      {"</a>", "Invalid end tag.", 1, 4},
      {"<a></b>", "Invalid end tag.", 1, 7},
      {"<a><b></a>", "Invalid end tag.", 1, 10},
      {"<a/></a>", "Invalid end tag.", 1, 8},
      {"<ab></a>", "Invalid end tag.", 1, 8},
      {"<a></ab>", "Invalid end tag.", 1, 8},
      {"<a>", "Unclosed tag exists.", 1, 4},
      {"<a>\n<b/>\n", "Unclosed tag exists.", 3, 1},
      {"<a>\xFF</a>", "Unclosed tag exists.", 1, 4},
      // Lines are counted across names and values ended in place.
      {"<Root\n\ta=\"1\"\n\tb=\"2 \n\">\n\t<c d=\"3\"\n/>\n\t<e f='4'/>\n</Root>\n",
       "Invalid attribute format.", 7, 7},
      {"<a\nb='1'/>", "Invalid attribute format.", 2, 3},
      {"<a\r\n x='1'/>", "Invalid attribute format.", 2, 4},
  };
  const std::string path = mFolder.path("in.xml");
  for (const Case& c : kCases) {
    TestFolder::writeFile(path, c.text);
    XmlReader reader;
    testing::internal::CaptureStderr();
    bool parsed = true;
    {
      TextFileStream stream(path.c_str(), 0);
      parsed = reader.parse(&stream);
    }
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_EQ(trace, path + "(" + std::to_string(c.line) + "," + std::to_string(c.column) +
                         ") : " + c.message + "\n")
        << c.text;
    // Nothing of a refused text is used.
    EXPECT_EQ(reader.getFirstTag(), nullptr) << c.text;
    // The user's notice says the same.
    EXPECT_EQ(std::string(FailReason::get()), "line " + std::to_string(c.line) + ", column " +
                                                  std::to_string(c.column) + ": " + c.message)
        << c.text;
  }
}

TEST_F(XmlReaderTest, ARefusedDocumentLeavesTheTreeAsItWas) {
  XmlReader reader;
  parse(reader, "<First a=\"1\"/>");
  testing::internal::CaptureStderr();
  const std::string path = mFolder.path("second.xml");
  TestFolder::writeFile(path, "<Root typeinfo=\"Unknown\"><Inner/></Root><Second>");
  {
    TextFileStream stream(path.c_str(), 0);
    EXPECT_FALSE(reader.parse(&stream));
  }
  EXPECT_EQ(dump(reader.getFirstTag()), "First{a=1}/");
  // Reading the refused root reads nothing and creates nothing.
  EXPECT_EQ(reader.read(nullptr, "Root"), nullptr);
  EXPECT_FALSE(reader.openTag("Second"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), path + "(1,49) : Unclosed tag exists.\n");
  // A document parsed after it joins the tree as usual.
  parse(reader, "<Third/>");
  EXPECT_EQ(dump(reader.getFirstTag()), "First{a=1}/ Third/");
}

// The text comes in a first piece, the rest in one read and one that finds the end, never a
// call per character.
TEST_F(XmlReaderTest, TheTextIsReadInOneGo) {
  class CountingStream : public TextFileStream {
   public:
    using TextFileStream::TextFileStream;
    unsigned int read(char* buffer, unsigned int n) override {
      ++mReads;
      return TextFileStream::read(buffer, n);
    }
    int getChar() override {
      ++mChars;
      return TextFileStream::getChar();
    }
    void backforward() override { ++mChars; }
    int mReads = 0;
    int mChars = 0;
  };
  std::string text = "<?xml version=\"1.0\"?>\n\n<Root>";
  for (int i = 0; i < 5000; ++i) text += "<Key index=\"" + std::to_string(i) + "\"/>";
  text += "</Root>";
  const std::string path = mFolder.path("whole.xml");
  TestFolder::writeFile(path, text);
  CountingStream stream(path.c_str(), 0);
  XmlReader reader;
  EXPECT_TRUE(reader.parse(&stream));
  ASSERT_GT(text.size(), 64u * 1024);
  EXPECT_EQ(stream.mReads, 3);
  EXPECT_EQ(stream.mChars, 0);
  EXPECT_TRUE(stream.eof());
  ASSERT_TRUE(reader.openTag("Root"));
  EXPECT_EQ(reader.findTag("index", "4999"), "Key");
}

TEST_F(XmlReaderTest, EveryTextTheWriterWritesReadsBack) {
  std::string allBytes;
  for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string kValues[] = {
      "",
      " ",
      "\t\n ",
      "plain",
      " lead and trail ",
      "a, (b) \"quoted\" & <tagged/>",
      "&amp; &quot; &#32; &",
      "const string",
      "-0.5",
      "-9223372036854775808",
      "caf\xC3\xA9 \xE2\x82\xAC",
      "line\r\nbreaks\n",
      "\r\nlead and trail\r",
      "\r",
      "ends in a quote\"",
      "\"",
      allBytes,
  };
  XmlWriter writer("Root");
  int i = 0;
  for (const std::string& value : kValues) {
    writer.openTag(("v" + std::to_string(i++)).c_str());
    writer.addAttribute("value", value.c_str());
    writer.addAttribute("second", "after");
    writer.closeTag();
  }
  const std::string path = mFolder.path("round.xml");
  {
    TextFileStream stream(path.c_str(), 1);
    ASSERT_TRUE(writer.write(&stream));
  }
  XmlReader reader;
  TextFileStream stream(path.c_str(), 0);
  reader.parse(&stream);
  ASSERT_TRUE(reader.openTag("Root"));
  i = 0;
  for (const std::string& value : kValues) {
    ASSERT_TRUE(reader.openTag(("v" + std::to_string(i++)).c_str()));
    AutoString text = reader.getAttribute("value");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::string(text.c_str()), value);
    EXPECT_STREQ(reader.getAttributeText("second"), "after");
    reader.closeTag();
  }
}

// Every byte alone, at the start, in the middle and at the end of a value.
TEST_F(XmlReaderTest, EveryByteInEveryPlaceReadsBack) {
  std::vector<std::string> values;
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    for (const std::string& value : {byte, byte + "ab", "a" + byte + "b", "ab" + byte})
      values.push_back(value);
  }
  XmlWriter writer("Root");
  for (std::size_t i = 0; i < values.size(); ++i) {
    writer.openTag(("v" + std::to_string(i)).c_str());
    writer.addAttribute("value", values[i].c_str());
    writer.closeTag();
  }
  const std::string path = mFolder.path("bytes.xml");
  {
    TextFileStream stream(path.c_str(), 1);
    ASSERT_TRUE(writer.write(&stream));
  }
  XmlReader reader;
  TextFileStream stream(path.c_str(), 0);
  ASSERT_TRUE(reader.parse(&stream));
  ASSERT_TRUE(reader.openTag("Root"));
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(reader.openTag(("v" + std::to_string(i)).c_str()));
    const char* text = reader.getAttributeText("value");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), values[i]) << i;
    reader.closeTag();
  }
}

TEST_F(XmlReaderTest, Navigation) {
  XmlReader reader;
  parse(reader,
        "<Root kind=\"top\">"
        "<child n=\"1\"/><other typeinfo=\"T\"/><child n=\"2\"/>"
        "<nested><inner id=\"7\"/></nested>"
        "</Root><Second/>");
  EXPECT_FALSE(reader.openTag("child"));  // not at the top level
  EXPECT_EQ(reader.findTag("typeinfo", "T"), AutoString::Null);
  ASSERT_TRUE(reader.openTag(AutoString("Root")));
  EXPECT_EQ(reader.getAttribute("kind"), "top");
  EXPECT_TRUE(reader.getAttribute("missing").empty());
  EXPECT_EQ(reader.getAttributeText("missing"), nullptr);
  EXPECT_EQ(reader.findTag("typeinfo", "T"), "other");
  EXPECT_EQ(reader.findTag("n", "2"), "child");
  EXPECT_TRUE(reader.findTag("n", "3").empty());
  // Two children of one name: the first always wins.
  ASSERT_TRUE(reader.openTag("child"));
  EXPECT_EQ(reader.getAttribute("n"), "1");
  EXPECT_FALSE(reader.openTag("child"));  // a missing tag leaves the current one
  EXPECT_EQ(reader.getAttribute("n"), "1");
  reader.closeTag();
  ASSERT_TRUE(reader.openTag("child"));
  EXPECT_EQ(reader.getAttribute("n"), "1");
  reader.closeTag();
  ASSERT_TRUE(reader.openTag("nested"));
  ASSERT_TRUE(reader.openTag("inner"));
  EXPECT_EQ(reader.getAttribute("id"), "7");
  reader.closeTag();
  reader.closeTag();
  reader.closeTag();
  // Back at the top level.
  EXPECT_TRUE(reader.openTag("Second"));
  reader.closeTag();
}

TEST_F(XmlReaderTest, ObjectRegistryIgnoresIdsItCannotTake) {
  class Thing : public ObjectBase {};
  Thing a;
  Thing b;
  XmlReader reader;
  EXPECT_EQ(reader.findObject(5), nullptr);
  reader.registerObject(&a, 5);
  reader.registerObject(&b, 5);  // an id taken twice in a file keeps the first object
  reader.registerObject(&b, 0);  // id 0 is no id
  EXPECT_EQ(reader.findObject(5), &a);
  EXPECT_EQ(reader.findObject(0), nullptr);
}

TEST_F(XmlReaderTest, ListEntriesComeOutOfOneAllowanceOfTheDocument) {
  // A small document allows the minimum; a large one one entry per start tag.
  struct Case {
    unsigned int tags;
    unsigned int allowance;
  };
  const Case kCases[] = {{3, XmlReader::kMinListAllowance},
                         {XmlReader::kMinListAllowance + 1000,
                          XmlReader::kMinListAllowance + 1000}};
  for (const Case& c : kCases) {
    std::string text = "<Root>";
    for (unsigned int i = 1; i < c.tags; ++i) text += "<a/>";
    text += "</Root>";
    XmlReader reader;
    parse(reader, text);
    EXPECT_EQ(reader.takeListEntries(c.allowance - 1), c.allowance - 1) << c.tags;
    EXPECT_EQ(reader.takeListEntries(5), 1u) << c.tags;
    EXPECT_EQ(reader.takeListEntries(1), 0u) << c.tags;
    EXPECT_EQ(reader.takeListEntries(0), 0u) << c.tags;
  }
}

TEST_F(XmlReaderTest, ObjectsNestAtMostTheDepthLimit) {
  XmlReader reader;
  for (unsigned int i = 0; i < XmlReader::kMaxObjectDepth; ++i) ASSERT_TRUE(reader.enterObject());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(reader.enterObject());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Object nested too deep.\n");
  reader.leaveObject();
  EXPECT_TRUE(reader.enterObject());
  for (unsigned int i = 0; i < XmlReader::kMaxObjectDepth; ++i) reader.leaveObject();
  EXPECT_DEATH(reader.leaveObject(), "No object is read\\.");
}

TEST_F(XmlReaderTest, AFailedStreamIsAnEmptyDocument) {
  testing::internal::CaptureStderr();
  TextFileStream stream(mFolder.path("missing.xml").c_str(), 0);
  testing::internal::GetCapturedStderr();
  XmlReader reader;
  reader.parse(&stream);
  EXPECT_EQ(reader.getFirstTag(), nullptr);
  EXPECT_FALSE(reader.openTag("Quorvel"));
}

TEST_F(XmlReaderTest, DeepNestingIsParsedAndFreedWithoutRecursion) {
  const int kDepth = 1000000;
  std::string text;
  text.reserve(kDepth * 7);
  for (int i = 0; i < kDepth; ++i) text += "<n>";
  for (int i = 0; i < kDepth; ++i) text += "</n>";
  testing::internal::CaptureStderr();
  {
    XmlReader reader;
    parse(reader, text);
    int depth = 0;
    while (reader.openTag("n")) ++depth;
    EXPECT_EQ(depth, kDepth);
  }
  // The tree outgrows the work allocator, which is asked once and then left alone.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Heap allocation failed.(Temp:size = 65552)");
}

TEST_F(XmlReaderTest, LargeDocumentsStayOutOfTheStringAllocator) {
  // More text than the 2 MiB "String" allocator could hold, and a work allocator too small
  // for the tree: the C heap takes over and nothing fails.
  std::string text = "<Root>";
  const std::string value(100, 'v');
  for (int i = 0; i < 30000; ++i)
    text += "<Key index=\"" + std::to_string(i) + "\" value=\"" + value + "\"/>";
  text += "</Root>";
  ASSERT_GT(text.size(), 3u << 20);
  GPAllocator small(1u << 20, "SmallTemp", nullptr, 32, true);
  WorkMemory::setAllocator(&small);
  testing::internal::CaptureStderr();
  {
    XmlReader reader;
    parse(reader, text);
    ASSERT_TRUE(reader.openTag("Root"));
    ASSERT_TRUE(reader.openTag("Key"));
    EXPECT_EQ(reader.getAttribute("value"), value.c_str());
    reader.closeTag();
    EXPECT_EQ(reader.findTag("index", "29999"), "Key");
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  WorkMemory::setAllocator(FileFormsEnvironment::getTemp());
  EXPECT_NE(trace.find("Heap allocation failed.(SmallTemp"), std::string::npos);
  EXPECT_EQ(small.getUsedSize(), 32u);  // every block went back
}

TEST_F(XmlReaderTest, NavigationMisuseIsFatal) {
  EXPECT_DEATH(
      {
        XmlReader reader;
        reader.closeTag();
      },
      "No tag is opened\\.");
  EXPECT_DEATH(
      {
        XmlReader reader;
        reader.getAttribute("a");
      },
      "No tag is opened\\.");
  EXPECT_DEATH(
      {
        XmlReader reader;
        BinaryFileStream stream(mFolder.path("x").c_str(), 1);
        reader.parse(&stream);
      },
      "Stream don't have text accessor\\.");
}

}  // namespace
