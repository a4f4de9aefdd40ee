// Object documents: an object's tag with "typeinfo", "id" and "stable", its property tags, and
// the sharing of objects by id within one document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/objectbase.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "tests/support/filetesting.h"

class DocLeaf : public ObjectBase {
  // The string is the name of the base class; DocLeaf itself is the name that appears as
  // "typeinfo" in the tags.
  QUORVEL_TYPEINFO(DocLeaf, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<sColor>("Color", &mColor, 0));
    list.add(new ReferenceProperty<AutoString>("Name", &mName, 0));
  }
  // All zero at the start, so a colour that was read can be told from one that was not.
  sColor mColor = sColor(0, 0, 0, 0);
  AutoString mName;
};

// Counts the times its properties are read.
class DocNode : public ObjectBase {
  QUORVEL_TYPEINFO(DocNode, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Speed", &mSpeed, 0));
    list.add(new ObjectProperty("Link", &mpLink, false, 0));
  }
  void deserialize(XmlReader* reader) override {
    // Counted before the base class reads the properties, so a node counts even if nothing in its
    // tag matches. A reference resolved by id alone does not come through here.
    ++sReads;
    ObjectBase::deserialize(reader);
  }
  int mSpeed = 0;
  // The node does not delete its link. Tests that load nodes free each of them by hand, which also
  // lets links form a ring.
  DocNode* mpLink = nullptr;
  // One count for the whole class, so a test sets it to zero before the load it wants to measure.
  static inline int sReads = 0;
};

class DocRoot : public ObjectBase {
  QUORVEL_TYPEINFO(DocRoot, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Speed", &mSpeed, 0));
    // The address of a member: the leaf is filled where it stands and its tag says stable="true".
    list.add(new ObjectProperty("Leaf", &mLeaf, 0));
    // The address of a pointer, with false: the tag says stable="false", and reading may make a
    // new object and store it in the pointer.
    list.add(new ObjectProperty("First", &mpFirst, false, 0));
    list.add(new ObjectProperty("Second", &mpSecond, false, 0));
  }
  int mSpeed = 0;
  DocLeaf mLeaf;
  DocNode* mpFirst = nullptr;
  DocNode* mpSecond = nullptr;
};

// Holds one object and publishes it under two names.
class DocPair : public ObjectBase {
  QUORVEL_TYPEINFO(DocPair, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    // Listed before A and B, so the shared node and its id are already known to the reader when
    // the leaf is read.
    list.add(new ObjectProperty("Shared", &mpShared, false, 0));
    list.add(new ObjectProperty("A", &mLeaf, 0));
    list.add(new ObjectProperty("B", &mLeaf, 0));
  }
  DocLeaf mLeaf;
  DocNode* mpShared = nullptr;
};

// Has Speed in common with DocRoot and a Weight that DocRoot lacks, to show that properties are
// matched by name and not by class.
class DocOther : public ObjectBase {
  QUORVEL_TYPEINFO(DocOther, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Speed", &mSpeed, 0));
    list.add(new ReferenceProperty<float>("Weight", &mWeight, 0));
  }
  // Neither zero nor a value the tests write, so a Speed that was read stands out.
  int mSpeed = -1;
  float mWeight = 2.5f;
};

// Adds no properties, so its tag has no children and is written as a single closed tag.
class DocEmpty : public ObjectBase {
  QUORVEL_TYPEINFO(DocEmpty, "ObjectBase")
};

// Its typeinfo is known by name, yet no object can be made from it. Reading such a root gives
// null.
class DocAbstract : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(DocAbstract, "ObjectBase")
};

namespace {

// What the writer puts before the root tag, blank line included; the expected texts start with it.
const std::string kDeclaration = "<?xml version=\"1.0\"?>\n\n";

// Each test gets its own fixture, and so its own folder object and trace. The helpers use three
// different file names, so a test can save, look and load without one text replacing another.
class ObjectDocumentTest : public testing::Test {
 protected:
  // Writes the object as the root of a document and gives back the file's text.
  std::string save(ObjectBase& object, const char* rootName) {
    XmlWriter writer(rootName);
    // The true marks the root as stable, which is why every saved root carries stable="true".
    object.serialize(&writer, true, 0);
    const std::string path = mFolder.path("doc.xml");
    TextFileStream stream(path.c_str(), 1);
    EXPECT_TRUE(writer.write(&stream));
    return TestFolder::readFile(path);
  }
  // Reads the root of that name from the text into the object (or a new one); the trace goes
  // to mTrace.
  ObjectBase* load(const std::string& text, ObjectBase* object, const char* rootName) {
    const std::string path = mFolder.path("load.xml");
    TestFolder::writeFile(path, text);
    XmlReader reader;
    TextFileStream stream(path.c_str(), 0);
    reader.parse(&stream);
    // Capturing starts after the parsing, so mTrace holds only what the reading of properties
    // reports. It must be ended before the return, since Google Test allows one capture of stderr
    // at a time.
    testing::internal::CaptureStderr();
    // Gives back the given object even when its tag is missing; with a null object it gives the
    // new one, or null if none could be made.
    ObjectBase* result = reader.read(object, rootName);
    mTrace = testing::internal::GetCapturedStderr();
    return result;
  }
  // The tags of a document, for looking at its attributes.
  void parse(XmlReader& reader, const std::string& text) {
    const std::string path = mFolder.path("look.xml");
    TestFolder::writeFile(path, text);
    // The stream ends with this method while the caller goes on using the reader, so the reader
    // works on the tags it has parsed and not on the stream.
    TextFileStream stream(path.c_str(), 0);
    reader.parse(&stream);
  }

  TestFolder mFolder;
  // Replaced by each load, so it must be checked before the next one.
  std::string mTrace;
};

TEST_F(ObjectDocumentTest, RootWithStablePropertiesGolden) {
  DocRoot root;
  root.mSpeed = 12;
  root.mLeaf.mColor = sColor(255, 128, 0, 255);
  root.mLeaf.mName = "leaf";
  // Ids are given in the order of writing: the root is 1 and the leaf inside it 2. The null
  // references First and Second take no id, and their tags stay without "typeinfo", "id" and
  // "stable".
  EXPECT_EQ(
      save(root, "DocRoot"),
      kDeclaration +
          "<DocRoot typeinfo=\"DocRoot\" id=\"1\" stable=\"true\" >\n"
          "\t<Speed type=\"s32\" count=\"0\" index=\"0\" value=\"12\" />\n"
          "\t<Leaf type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"DocLeaf\" id=\"2\" stable=\"true\" >\n"
          "\t\t<Color type=\"color\" count=\"0\" index=\"0\" red=\"255\" green=\"128\" blue=\"0\" alpha=\"255\" />\n"
          "\t\t<Name type=\"string\" count=\"0\" index=\"0\" value=\"leaf\" />\n"
          "\t</Leaf>\n"
          "\t<First type=\"Object\" count=\"0\" index=\"0\" />\n"
          "\t<Second type=\"Object\" count=\"0\" index=\"0\" />\n"
          "</DocRoot>\n");

  DocRoot back;
  EXPECT_EQ(load(save(root, "DocRoot"), &back, "DocRoot"), &back);
  // A shared reference that holds nothing is written without a "stable" to read back.
  EXPECT_EQ(mTrace, "First stability missmatch.\nSecond stability missmatch.\n");
  EXPECT_EQ(back.mSpeed, 12);
  EXPECT_EQ(unsigned(back.mLeaf.mColor), unsigned(sColor(255, 128, 0, 255)));
  EXPECT_EQ(back.mLeaf.mName, "leaf");
  EXPECT_EQ(back.mpFirst, nullptr);
}

// The first reference writes the node in full and the second only its id. On reading, that id
// leads back to the object made for the first one.
TEST_F(ObjectDocumentTest, ASharedObjectIsWrittenOnceAndReadAsOne) {
  DocNode node;
  node.mSpeed = 5;
  DocRoot root;
  root.mpFirst = &node;
  root.mpSecond = &node;
  const std::string text = save(root, "DocRoot");

  XmlReader look;
  parse(look, text);
  ASSERT_TRUE(look.openTag("DocRoot"));
  ASSERT_TRUE(look.openTag("First"));
  const AutoString id = look.getAttribute("id");
  EXPECT_EQ(look.getAttribute("stable"), "false");
  EXPECT_EQ(look.getAttribute("typeinfo"), "DocNode");
  EXPECT_TRUE(look.openTag("Speed"));  // in full
  look.closeTag();
  // Two closes, one out of Speed and one out of First, bring the reader back to the root, where
  // Second can be opened.
  look.closeTag();
  ASSERT_TRUE(look.openTag("Second"));
  EXPECT_EQ(look.getAttribute("id"), id);
  EXPECT_EQ(look.getAttribute("stable"), "false");
  EXPECT_FALSE(look.openTag("Speed"));  // by id only
  look.closeTag();

  DocNode::sReads = 0;
  DocRoot back;
  load(text, &back, "DocRoot");
  // Only one trace although two references lead to the node, because its properties are read once.
  EXPECT_EQ(mTrace, "Link stability missmatch.\n");  // the node's empty link
  ASSERT_NE(back.mpFirst, nullptr);
  EXPECT_NE(back.mpFirst, &node);
  EXPECT_EQ(back.mpSecond, back.mpFirst);
  EXPECT_EQ(back.mpFirst->mSpeed, 5);
  EXPECT_EQ(DocNode::sReads, 1);
  // One delete is enough: both references hold the same node, and a second would free it twice.
  delete back.mpFirst;
}

TEST_F(ObjectDocumentTest, ReferencesBackToAnObjectEndTheWalk) {
  // A node that refers to itself, and two nodes that refer to each other.
  DocNode self;
  self.mSpeed = 1;
  self.mpLink = &self;
  DocNode a;
  DocNode b;
  a.mSpeed = 2;
  b.mSpeed = 3;
  a.mpLink = &b;
  b.mpLink = &a;
  DocRoot root;
  root.mpFirst = &self;
  root.mpSecond = &a;
  // A node must be known to the writer before its properties are written. Otherwise self would be
  // written inside its own Link, and that one inside the next, without end.
  const std::string text = save(root, "DocRoot");

  XmlReader look;
  parse(look, text);
  ASSERT_TRUE(look.openTag("DocRoot"));
  ASSERT_TRUE(look.openTag("First"));
  const AutoString selfId = look.getAttribute("id");
  ASSERT_TRUE(look.openTag("Link"));
  EXPECT_EQ(look.getAttribute("id"), selfId);
  EXPECT_FALSE(look.openTag("Speed"));

  DocRoot back;
  load(text, &back, "DocRoot");
  // Every link here refers to a node, so no Link tag lacks its "stable".
  EXPECT_EQ(mTrace, "");
  ASSERT_NE(back.mpFirst, nullptr);
  // Holds only if the reader registers a new node under its id before reading its properties, as
  // the Link tag is read in the middle of that.
  EXPECT_EQ(back.mpFirst->mpLink, back.mpFirst);
  EXPECT_EQ(back.mpFirst->mSpeed, 1);
  DocNode* a2 = back.mpSecond;
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(a2->mpLink, nullptr);
  EXPECT_EQ(a2->mpLink->mpLink, a2);
  EXPECT_EQ(a2->mSpeed, 2);
  EXPECT_EQ(a2->mpLink->mSpeed, 3);
  // The partner goes first, since its address is stored in a2 and cannot be read after a2 is
  // deleted.
  delete a2->mpLink;
  delete a2;
  delete back.mpFirst;
}

TEST_F(ObjectDocumentTest, StableObjectsAreWrittenInFullAtEveryPlace) {
  DocPair pair;
  pair.mLeaf.mName = "twice";
  const std::string text = save(pair, "DocPair");
  XmlReader look;
  parse(look, text);
  ASSERT_TRUE(look.openTag("DocPair"));
  // A and B are the same leaf in memory. Unlike a shared node, it has its Name tag in both places.
  for (const char* name : {"A", "B"}) {
    ASSERT_TRUE(look.openTag(name)) << name;
    EXPECT_EQ(look.getAttribute("stable"), "true") << name;
    EXPECT_TRUE(look.openTag("Name")) << name;
    look.closeTag();
    look.closeTag();
  }
}

TEST_F(ObjectDocumentTest, AStableObjectIsFilledInPlaceWhateverItsId) {
  // The stable tag carries the id of the shared node read before it; the id is not looked up.
  const std::string text =
      "<DocPair typeinfo=\"DocPair\" id=\"1\" stable=\"true\">"
      "<Shared type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"DocNode\" id=\"7\" stable=\"false\">"
      "<Speed type=\"s32\" count=\"0\" index=\"0\" value=\"4\"/></Shared>"
      "<A type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"DocLeaf\" id=\"7\" stable=\"true\">"
      "<Name type=\"string\" count=\"0\" index=\"0\" value=\"in place\"/></A>"
      "</DocPair>";
  // Had id 7 been looked up, A would have found a DocNode where a DocLeaf belongs. B has no tag
  // here, so the leaf keeps the name it got from A.
  DocPair pair;
  load(text, &pair, "DocPair");
  ASSERT_NE(pair.mpShared, nullptr);
  EXPECT_EQ(pair.mpShared->mSpeed, 4);
  EXPECT_EQ(pair.mLeaf.mName, "in place");
  // The reader made this node and nothing else deletes it.
  delete pair.mpShared;
}

TEST_F(ObjectDocumentTest, MissingPropertiesAreTracedAndKeepTheirValues) {
  // Tags in another order, an unknown tag, a repeated tag (the first wins), no Speed tag.
  const std::string text =
      "<DocLeaf typeinfo=\"DocLeaf\" id=\"1\" stable=\"true\">"
      "<Unknown type=\"s32\" count=\"0\" index=\"0\" value=\"1\"/>"
      "<Name type=\"string\" count=\"0\" index=\"0\" value=\"first\"/>"
      "<Name type=\"string\" count=\"0\" index=\"0\" value=\"second\"/>"
      "</DocLeaf>";
  DocLeaf leaf;
  // Differs from the default colour, so the check below tells a value that was kept from one that
  // was reset.
  leaf.mColor = sColor(1, 2, 3, 4);
  load(text, &leaf, "DocLeaf");
  // Only the missing property is reported. The unknown tag and the second Name pass without a
  // trace.
  EXPECT_EQ(mTrace, "Property Color not found.\n");
  EXPECT_EQ(unsigned(leaf.mColor), unsigned(sColor(1, 2, 3, 4)));
  EXPECT_EQ(leaf.mName, "first");
}

TEST_F(ObjectDocumentTest, PropertyTagsAreReadInAnyOrder) {
  // The tags in the reverse of the property list: Name before Color.
  const std::string text =
      "<DocLeaf typeinfo=\"DocLeaf\" id=\"1\" stable=\"true\">"
      "<Name type=\"string\" count=\"0\" index=\"0\" value=\"second\"/>"
      "<Color type=\"color\" count=\"0\" index=\"0\" red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\"/>"
      "</DocLeaf>";
  DocLeaf leaf;
  load(text, &leaf, "DocLeaf");
  // Both tags are found by name, so the other order is not even traced.
  EXPECT_EQ(mTrace, "");
  EXPECT_EQ(unsigned(leaf.mColor), unsigned(sColor(1, 2, 3, 4)));
  EXPECT_EQ(leaf.mName, "second");
}

TEST_F(ObjectDocumentTest, ADocumentReadIntoAnotherClassFillsWhatMatches) {
  DocRoot root;
  root.mSpeed = 77;
  DocOther other;
  // The root tag says "DocRoot", but a given object is filled without its class being compared.
  // The tags DocOther has no property for are passed over silently.
  EXPECT_EQ(load(save(root, "DocRoot"), &other, "DocRoot"), &other);
  EXPECT_EQ(other.mSpeed, 77);
  EXPECT_EQ(other.mWeight, 2.5f);
  EXPECT_EQ(mTrace, "Property Weight not found.\n");
}

TEST_F(ObjectDocumentTest, ReadingARootCreatesItFromItsTypeinfo) {
  DocRoot root;
  root.mSpeed = 3;
  // The root is named Game, so the class can only come from "typeinfo" and not from the tag's
  // name.
  const std::string text = save(root, "Game");
  ObjectBase* created = load(text, nullptr, "Game");
  ASSERT_NE(created, nullptr);
  DocRoot* typed = created->cast<DocRoot>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->mSpeed, 3);
  delete created;

  struct Case {
    const char* text;
    const char* trace;
  };
  const Case kCases[] = {
      {"<Game id=\"1\"/>", "Game typeinfo not found.\n"},
      {"<Game typeinfo=\"Nope\"/>", "Game undefined typeinfo \"Nope\".\n"},
      // An abstract class gives no object, and nothing is read.
      {"<Game typeinfo=\"DocAbstract\"><Speed/></Game>", ""},
      {"<Other typeinfo=\"DocRoot\"/>", ""},  // no tag of that name
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(load(c.text, nullptr, "Game"), nullptr) << c.text;
    EXPECT_EQ(mTrace, c.trace) << c.text;
  }
  // A given object is returned as it is when its tag is missing.
  DocRoot given;
  // Unlike the cases above, where no object was given and the result was null.
  EXPECT_EQ(load("<Other/>", &given, "Game"), &given);
}

TEST_F(ObjectDocumentTest, DeeplyNestedSharedObjectsStopAtTheDepthLimit) {
  // A chain of links far deeper than any stack would take.
  const int kDepth = 20000;
  std::string text = "<Chain typeinfo=\"DocNode\" id=\"1\" stable=\"true\">";
  for (int i = 0; i < kDepth; ++i) {
    // Node n of the chain, counting the root as 1, has Speed n and id n. For i = 0 the root gets
    // Speed 1, and the Link opened after it has id 2.
    text += "<Speed type=\"s32\" count=\"0\" index=\"0\" value=\"" + std::to_string(i + 1) +
            "\"/><Link type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"DocNode\" id=\"" +
            std::to_string(i + 2) + "\" stable=\"false\">";
  }
  for (int i = 0; i < kDepth; ++i) text += "</Link>";
  text += "</Chain>";
  DocNode root;
  load(text, &root, "Chain");
  // One trace for the whole document, as nothing below the node past the limit is visited.
  EXPECT_EQ(mTrace, "Object nested too deep.\n");
  // The root and every node down to the limit are read; the node past it is made but left
  // empty, so the chain ends there.
  unsigned int nodes = 1;
  DocNode* last = &root;
  while (last->mpLink != nullptr) {
    // Checked only for nodes that have a link. The last one was not filled and keeps Speed 0, as
    // checked after the loop.
    EXPECT_EQ(last->mSpeed, static_cast<int>(nodes));
    last = last->mpLink;
    ++nodes;
  }
  EXPECT_EQ(nodes, XmlReader::kMaxObjectDepth + 1);
  EXPECT_EQ(last->mSpeed, 0);
  // A loop and not a recursion, starting after the root, which is a local variable. The next node
  // is fetched before its holder is deleted.
  for (DocNode* node = root.mpLink; node != nullptr;) {
    DocNode* next = node->mpLink;
    delete node;
    node = next;
  }
}

TEST_F(ObjectDocumentTest, AFailedStreamLeavesEveryValue) {
  DocRoot root;
  root.mSpeed = 9;
  testing::internal::CaptureStderr();
  // Opening a file that does not exist may print to stderr. The capture keeps that out of the
  // test's output, and its text is dropped.
  TextFileStream stream(mFolder.path("missing.xml").c_str(), 0);
  testing::internal::GetCapturedStderr();
  XmlReader reader;
  reader.parse(&stream);
  EXPECT_EQ(reader.read(&root, "DocRoot"), &root);
  EXPECT_EQ(root.mSpeed, 9);
}

TEST_F(ObjectDocumentTest, SerializeWritesASharedObjectOnceAndAStableOneAlways) {
  DocNode node;
  DocEmpty empty;
  XmlWriter writer("Root");
  for (int i = 0; i < 2; ++i) {
    writer.openTag("Shared");
    // In the first round this writes the node in full, in the second only its attributes, because
    // the writer already knows the object.
    node.serialize(&writer, false, 0);
    writer.closeTag();
    writer.openTag("Stable");
    node.serialize(&writer, true, 0);
    writer.closeTag();
  }
  writer.openTag("Empty");
  // Gets id 2 although four writes went before it: ids count objects and not calls. The 3 leaves
  // no mark in the expected tag.
  empty.serialize(&writer, true, 3);
  writer.closeTag();
  const std::string path = mFolder.path("twice.xml");
  {
    TextFileStream stream(path.c_str(), 1);
    ASSERT_TRUE(writer.write(&stream));
  }
  // Starts after the tag's name, so the same text serves Shared and Stable. The "%s" is a plain
  // marker that fill replaces.
  const std::string full =
      "typeinfo=\"DocNode\" id=\"1\" stable=\"%s\" >\n"
      "\t\t<Speed type=\"s32\" count=\"0\" index=\"0\" value=\"0\" />\n"
      "\t\t<Link type=\"Object\" count=\"0\" index=\"0\" />\n";
  auto fill = [&full](const char* stable) {
    // Works on a copy, so the marker is still in the template for the next call.
    std::string text = full;
    text.replace(text.find("%s"), 2, stable);
    return text;
  };
  EXPECT_EQ(TestFolder::readFile(path),
            kDeclaration + "<Root >\n" + "\t<Shared " + fill("false") + "\t</Shared>\n" +
                "\t<Stable " + fill("true") + "\t</Stable>\n" +
                "\t<Shared typeinfo=\"DocNode\" id=\"1\" stable=\"false\" />\n" + "\t<Stable " +
                fill("true") + "\t</Stable>\n" +
                "\t<Empty typeinfo=\"DocEmpty\" id=\"2\" stable=\"true\" />\n" + "</Root>\n");
}

}  // namespace
