/*
 * Checks how a list of object pointers is written, read back and freed in its two modes. With
 * setContentStability(false) the list owns its members: reading deletes the old ones and makes new
 * ones from the tags. With stable contents it fills the members it already has and deletes none.
 * The mode can change only while a list is empty, so the classes holding owning lists set it in
 * their constructors. Small holder classes go through XmlDocument, either written and read back or
 * read from hand-made text, and the tests compare traces, entries and the number of live keys.
 */
#include "object/objectlist.h"

#include <gtest/gtest.h>

#include <string>

#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "tests/object/xmltesting.h"

// Counts its living objects: each constructor here adds one and the destructor takes one away, so
// a member that is leaked or deleted shows as a difference.
class ListKey : public ObjectBase {
  QUORVEL_TYPEINFO(ListKey, "ObjectBase")
  ListKey() { ++sAlive; }
  explicit ListKey(int time) : mTime(time) { ++sAlive; }
  ~ListKey() override { --sAlive; }
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Time", &mTime, 0));
  }
  int mTime = 0;
  // Not reset between tests. A test takes the value at its start and compares with that.
  static inline int sAlive = 0;
};

// Has the same Time property as ListKey, so when its value stays unread the reason is the class
// and not a missing property.
class ListMarker : public ObjectBase {
  QUORVEL_TYPEINFO(ListMarker, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Time", &mTime, 0));
  }
  int mTime = 0;
};

// A known class of which no object can be made. An owning list reports it just like an unknown
// name and leaves the entry null.
class AbstractKey : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(AbstractKey, "ObjectBase")
};

// Holds one owning list and one list of members it keeps itself, as the sequence models do.
class ListTrack : public ObjectBase {
  QUORVEL_TYPEINFO(ListTrack, "ObjectBase")
  ListTrack() { mKeys.setContentStability(false); }
  void makePropertyList(PropertyList& list) override {
    // The list itself is a member filled in place, so its tag says stable="true" even though its
    // elements are written with stable="false". The two settings are independent.
    list.add(new ObjectProperty("Keys", &mKeys, 0));
    list.add(new ObjectProperty("Fixed", &mFixed, 0));
  }
  // Owns its members: they are deleted with the track, so only objects made with new may stay in
  // it.
  ObjectList mKeys;
  // Keeps the default, stable contents. It does not delete its members, so tests can put local
  // variables in it.
  ObjectList mFixed;
};

// Two owners of lists read from one document.
class ListPair : public ObjectBase {
  QUORVEL_TYPEINFO(ListPair, "ObjectBase")
  ListPair() {
    // Both lists own what they read, so one object in both would be deleted twice.
    mFirst.setContentStability(false);
    mSecond.setContentStability(false);
  }
  void makePropertyList(PropertyList& list) override {
    list.add(new ObjectProperty("First", &mFirst, 0));
    list.add(new ObjectProperty("Second", &mSecond, 0));
  }
  ObjectList mFirst;
  ObjectList mSecond;
};

// Shares one list between two references.
class ListHolder : public ObjectBase {
  QUORVEL_TYPEINFO(ListHolder, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ObjectProperty("A", &mpA, false, 0));
    list.add(new ObjectProperty("B", &mpB, false, 0));
  }
  // Not deleted by the holder; a test that loads one frees the list itself.
  ObjectList* mpA = nullptr;
  ObjectList* mpB = nullptr;
};

namespace {

// The cast is not checked, so use it only for entries that are a ListKey or null. Null stays null.
ListKey* key(const ObjectList& list, unsigned int i) { return static_cast<ListKey*>(list[i]); }

// The head takes id 1, and the Keys and Fixed tags take 2 and 3. The elements in most documents
// below therefore start at 4 or higher.
const char kTrackHead[] = "<Root typeinfo=\"ListTrack\" id=\"1\" stable=\"true\">";
// Without this tag each reading of a track would also trace "Property Fixed not found."
const char kFixedEmpty[] =
    "<Fixed type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"3\" list_count=\"0\" "
    "stable=\"true\"/>";

// A track whose Keys tag carries the given attributes after its type and the given children.
std::string trackDocument(const std::string& keysAttributes, const std::string& elements) {
  // The attributes go in as they are. An empty string gives a Keys tag without "list_count".
  return std::string(kTrackHead) +
         "<Keys type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"2\" " + keysAttributes +
         " stable=\"true\">" + elements + "</Keys>" + kFixedEmpty + "</Root>";
}

// The index i is part of the tag's name and says which entry is meant, while id identifies the
// object. With (0, "ListKey", 4, 8) the tag is element0 with id 4 and a Time of 8.
std::string keyElement(int i, const char* typeName, int id, int time) {
  return "<element" + std::to_string(i) + " typeinfo=\"" + typeName + "\" id=\"" +
         std::to_string(id) + "\" stable=\"false\"><Time type=\"s32\" count=\"0\" value=\"" +
         std::to_string(time) + "\"/></element" + std::to_string(i) + ">";
}

TEST(ObjectListTest, GapsAreWrittenAndReadBackAsNullEntries) {
  ListTrack saved;
  saved.mKeys.addLast(new ListKey(5));
  saved.mKeys.addLast(nullptr);
  saved.mKeys.addLast(new ListKey(9));
  XmlDocument document;
  const std::string text = document.write(&saved);
  EXPECT_NE(text.find("typeinfo=\"ObjectList\" id=\""), std::string::npos) << text;
  EXPECT_NE(text.find("list_count=\"3\" stable=\"true\" >"), std::string::npos) << text;
  EXPECT_NE(text.find("<element0 typeinfo=\"ListKey\""), std::string::npos) << text;
  // The null entry has no tag of its own. It is known from the count of 3 and from the numbers in
  // the names, which go from 0 to 2.
  EXPECT_EQ(text.find("<element1 "), std::string::npos) << text;
  EXPECT_NE(text.find("<element2 typeinfo=\"ListKey\""), std::string::npos) << text;

  ListTrack loaded;
  loaded.mKeys.addLast(new ListKey(1));  // deleted by the reading
  // Counts the two saved keys and the one put in above. Reading deletes that one and makes two new
  // ones, hence alive + 1 at the end.
  const int alive = ListKey::sAlive;
  // Reads what write left in the document, so no text is passed.
  document.read(&loaded);
  ASSERT_EQ(loaded.mKeys.size(), 3u);
  ASSERT_NE(key(loaded.mKeys, 0), nullptr);
  EXPECT_EQ(key(loaded.mKeys, 0)->mTime, 5);
  EXPECT_EQ(loaded.mKeys[1], nullptr);
  ASSERT_NE(key(loaded.mKeys, 2), nullptr);
  EXPECT_EQ(key(loaded.mKeys, 2)->mTime, 9);
  EXPECT_NE(loaded.mKeys[0], saved.mKeys[0]);
  EXPECT_EQ(ListKey::sAlive, alive + 1);
}

TEST(ObjectListTest, OwningListDeletesItsMembers) {
  const int before = ListKey::sAlive;
  {
    ObjectList list;
    list.setContentStability(false);
    list.addLast(new ListKey);
    list.addLast(nullptr);
    list.addLast(new ListKey);
    // Setting the count does not cut the list at the end. It drops all entries, deleting them
    // here, and fills up with nulls: from key, null, key a count of 1 leaves a single null.
    list.setCount(1);
    EXPECT_EQ(ListKey::sAlive, before);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], nullptr);
    // Sets the entry at the current index, which is 0 as nothing has changed it.
    list.setObject(new ListKey);
    ListKey* kept = static_cast<ListKey*>(list.getObject());
    // The old entry must be compared with the new one before it is deleted, or the list would keep
    // a pointer to freed memory.
    list.setObject(kept);  // the same member again is not deleted
    EXPECT_EQ(ListKey::sAlive, before + 1);
    list.setObject(new ListKey);  // the replaced one is
    EXPECT_EQ(ListKey::sAlive, before + 1);
    // Left in the list on purpose, so that its destructor has two keys to delete.
    list.addLast(new ListKey);
  }
  EXPECT_EQ(ListKey::sAlive, before);
}

TEST(ObjectListTest, RemoveAndClearOnlyUnlink) {
  ListKey a;
  ListKey b;
  const int alive = ListKey::sAlive;
  ObjectList list;
  list.setContentStability(false);
  list.addLast(&a);
  list.addLast(&b);
  // The keys are local variables, so deleting one here would be an error even though the list is
  // an owning one.
  list.remove(&a);
  EXPECT_EQ(list.size(), 1u);
  // Needed before the list goes out of scope, because its destructor would delete b.
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ListKey::sAlive, alive);
  list.setContentStability(true);  // allowed again once empty
}

TEST(ObjectListTest, StableListNeverDeletes) {
  ListKey a;
  const int alive = ListKey::sAlive;
  {
    ObjectList list;
    list.addLast(&a);
    // Drops the entry for a without deleting it. The key added after it is still in the list when
    // the destructor runs.
    list.setCount(2);
    list.addLast(&a);
  }
  EXPECT_EQ(ListKey::sAlive, alive);
}

TEST(ObjectListTest, MisuseIsFatal) {
  // The statement runs in a child process, so its fatal end does not stop the tests. A null entry
  // is enough to make the list count as not empty.
  EXPECT_DEATH(
      {
        ObjectList list;
        list.addLast(nullptr);
        list.setContentStability(false);
      },
      "List is not empty\\.");
  // The current index is 0, but an empty list has no entry there.
  EXPECT_DEATH(
      {
        ObjectList list;
        list.setObject(nullptr);
      },
      "Index overflow\\.");
  // With one entry only index 0 is valid, so 1 is the first value out of range.
  EXPECT_DEATH(
      {
        ObjectList list;
        list.addLast(nullptr);
        PropertyList properties;
        list.makePropertyList(properties);
        properties.find("index", ePropertyU32)->setNumeric(1, ~0u);
        list.getObject();
      },
      "Index overflow\\.");
}

TEST(ObjectListTest, PropertiesSelectAMemberByIndex) {
  ListKey a;
  ListKey b;
  ListKey c;
  ObjectList list;
  list.addLast(&a);
  list.addLast(&b);
  PropertyList properties;
  list.makePropertyList(properties);
  std::string names;
  for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it)
    names += std::string((*it)->getName()) + ":" + (*it)->getTypeName() + " ";
  // The names "index" and "member" each occur twice, which is why the lookups below give a type as
  // well.
  EXPECT_EQ(names,
            "count:u32 stable contents:bool index:u32 member:Object index:u32 member:Object ");

  PropertyBase* index = properties.find("index", ePropertyU32);
  PropertyBase* member = properties.find("member", ePropertyObject);
  // The member property has no entry of its own. It refers to the one at the list's current index
  // at the time it is used, so index 1 makes it b.
  index->setNumeric(1, ~0u);
  EXPECT_EQ(static_cast<ObjectBase*>(*member), &b);
  *member = static_cast<ObjectBase*>(&c);
  // The assignment replaced the entry in the list. Since its contents are stable, b was only
  // unlinked.
  EXPECT_EQ(list[1], &c);
  EXPECT_FALSE(static_cast<ObjectPropertyIntermediate*>(member)->isStableObject());

  PropertyBase* count = properties.find("count", ePropertyU32);
  EXPECT_EQ(count->getNumeric(~0u), 2);
  // Works as setCount does: the two members are dropped and four null entries take their place, so
  // entry 0 no longer holds a.
  count->setNumeric(4, ~0u);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], nullptr);
}

TEST(ObjectListTest, StableContentsAreReadInPlace) {
  ListKey a(1);
  ListMarker m;
  ListKey c(3);
  ListTrack loaded;
  // One entry for each outcome: a matches its tag, m is of another class, the tag for c has no id,
  // and the last entry is null.
  loaded.mFixed.addLast(&a);
  loaded.mFixed.addLast(&m);
  loaded.mFixed.addLast(&c);
  loaded.mFixed.addLast(nullptr);
  auto element = [](int i, const char* type, const char* id, int time) {
    std::string tag = "<element" + std::to_string(i) + " typeinfo=\"" + type + "\" ";
    // A null id leaves the attribute out altogether, which is what element2 needs.
    if (id) tag += std::string("id=\"") + id + "\" ";
    return tag + "stable=\"true\"><Time type=\"s32\" count=\"0\" value=\"" + std::to_string(time) +
           "\"/></element" + std::to_string(i) + ">";
  };
  const std::string text =
      std::string(kTrackHead) +
      "<Keys type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"2\" list_count=\"0\" stable=\"true\"/>"
      "<Fixed type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"3\" list_count=\"4\" stable=\"true\">" +
      element(0, "ListKey", "10", 100) + element(1, "ListKey", "11", 200) +
      element(2, "ListKey", nullptr, 300) + element(3, "ListKey", "13", 400) + "</Fixed></Root>";
  XmlDocument document;
  const std::string traces = document.readTraces(&loaded, text);
  // A failure skips one entry and the reading goes on with the next. Entry 0 gives no trace
  // because it is read: its Time becomes 100.
  EXPECT_EQ(traces, "TypeID mismatch.\nelement2 id not found.\nContent is NULL.\n");
  EXPECT_EQ(a.mTime, 100);
  EXPECT_EQ(m.mTime, 0);
  EXPECT_EQ(c.mTime, 3);
  EXPECT_EQ(loaded.mFixed.size(), 4u);
}

TEST(ObjectListTest, StableContentsOfAnotherCountAreNotRead) {
  ListKey a(1);
  ListTrack loaded;
  loaded.mFixed.addLast(&a);
  const std::string text =
      std::string(kTrackHead) +
      "<Keys type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"2\" list_count=\"0\" stable=\"true\"/>"
      "<Fixed type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"3\" list_count=\"2\" stable=\"true\">"
      "<element0 typeinfo=\"ListKey\" id=\"5\" stable=\"true\"><Time type=\"s32\" count=\"0\" value=\"7\"/>"
      "</element0></Fixed></Root>";
  XmlDocument document;
  // The tag says 2 and the list has 1. Although element0 would fit the member, nothing is read, so
  // a keeps its Time of 1.
  EXPECT_EQ(document.readTraces(&loaded, text), "Object count mismatch.\n");
  EXPECT_EQ(a.mTime, 1);
}

TEST(ObjectListTest, OwningListTracesWhatItCannotRead) {
  struct Case {
    std::string attributes;
    std::string elements;
    const char* traces;
    unsigned int size;
    int firstTime;  // -1: entry 0 stays null
  };
  // A missing or negative count gives an empty list. Otherwise the list gets its size first, and
  // an element that cannot be read leaves its entry null. Elements past the count, like element1
  // with a count of 1, are ignored without a trace.
  const Case kCases[] = {
      {"", keyElement(0, "ListKey", 4, 8), "count not found.\n", 0, -1},
      {"list_count=\"2\"", std::string("<element0 typeinfo=\"ListKey\" stable=\"false\"/>"),
       "element0 id not found.\n", 2, -1},
      {"list_count=\"2\"", keyElement(0, "Flywheel", 4, 8), "typeinfo not found.\n", 2, -1},
      {"list_count=\"2\"", keyElement(0, "AbstractKey", 4, 8), "typeinfo not found.\n", 2, -1},
      {"list_count=\"1\"", keyElement(0, "ListKey", 4, 8) + keyElement(1, "ListKey", 5, 9), "", 1,
       8},
      // One id twice: the object has its owner already and is not taken again.
      {"list_count=\"2\"", keyElement(0, "ListKey", 4, 8) + keyElement(1, "ListKey", 4, 9),
       "element1 id already read.\n", 2, 8},
      // A count beyond what the document holds does not size the list.
      {"list_count=\"4000000000\"", keyElement(0, "ListKey", 4, 8),
       "list_count 4000000000 exceeds the document.\n", XmlReader::kMinListAllowance, 8},
      {"list_count=\"-3\"", keyElement(0, "ListKey", 4, 8), "", 0, -1},
  };
  for (const Case& c : kCases) {
    // Taken before the inner block, whose end destroys the list and with it the keys that were
    // read.
    const int alive = ListKey::sAlive;
    {
      ListTrack loaded;
      // An old member, so that the size checks also show it is gone after the reading, even when
      // no new one could be made.
      loaded.mKeys.addLast(new ListKey(1));
      XmlDocument document;
      const std::string traces =
          document.readTraces(&loaded, trackDocument(c.attributes, c.elements));
      EXPECT_EQ(traces, c.traces) << c.elements;
      ASSERT_EQ(loaded.mKeys.size(), c.size) << c.elements;
      if (c.size == 0) continue;
      if (c.firstTime < 0) {
        EXPECT_EQ(loaded.mKeys[0], nullptr) << c.elements;
      } else {
        ASSERT_NE(loaded.mKeys[0], nullptr) << c.elements;
        EXPECT_EQ(key(loaded.mKeys, 0)->mTime, c.firstTime) << c.elements;
      }
      // The cases put an object in entry 0 at most, so the rest must be null, including those
      // added up to the allowance.
      for (unsigned int i = 1; i < loaded.mKeys.size(); ++i)
        EXPECT_EQ(loaded.mKeys[i], nullptr) << c.elements << " entry " << i;
    }
    EXPECT_EQ(ListKey::sAlive, alive) << c.elements;
  }
}

TEST(ObjectListTest, MembersOfAnotherClassThanTheListTakesAreNeverMade) {
  struct Case {
    const char* typeName;
    const char* traces;
    bool made;
  };
  const Case kCases[] = {{"ListKey", "", true}, {"ListMarker", "typeinfo not found.\n", false}};
  for (const Case& c : kCases) {
    ListTrack loaded;
    // Must be set before the reading, as it decides which classes the list makes.
    loaded.mKeys.setMemberType(ListKey::getStaticTypeInfo());
    XmlDocument document;
    const std::string traces =
        document.readTraces(&loaded,
                            trackDocument("list_count=\"1\"", keyElement(0, c.typeName, 4, 8)));
    // ListMarker is a known class, yet the trace is the one for an unknown name. The entry exists
    // and stays null.
    EXPECT_EQ(traces, c.traces) << c.typeName;
    ASSERT_EQ(loaded.mKeys.size(), 1u) << c.typeName;
    EXPECT_EQ(loaded.mKeys[0] != nullptr, c.made) << c.typeName;
  }
}

TEST(ObjectListTest, TheListsOfADocumentShareOneBoundOnTheirCounts) {
  // Each of three tracks states a count far beyond the document: between them all, the lists
  // get no more entries than the document allows (3 of them taken by the outer list).
  std::string tracks;
  for (int i = 0; i < 3; ++i) {
    // Ids from 10 for the tracks and from 20 for their lists keep all objects of the document
    // apart.
    tracks +=
        "<element" + std::to_string(i) + " typeinfo=\"ListTrack\" id=\"" + std::to_string(10 + i) +
        "\" stable=\"false\"><Keys type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"" +
        std::to_string(20 + i) + "\" list_count=\"1000000000\" stable=\"true\"/></element" +
        std::to_string(i) + ">";
  }
  ListTrack loaded;
  XmlDocument document;
  const std::string traces =
      document.readTraces(&loaded, trackDocument("list_count=\"3\"", tracks));
  std::string expected;
  for (int i = 0; i < 3; ++i)
    expected += "list_count 1000000000 exceeds the document.\nProperty Fixed not found.\n";
  EXPECT_EQ(traces, expected);
  ASSERT_EQ(loaded.mKeys.size(), 3u);
  // The lists draw on one allowance in the order of reading. The outer one takes 3, the first
  // inner one gets all that is left, and the other two get nothing.
  const unsigned int kSizes[] = {XmlReader::kMinListAllowance - 3, 0, 0};
  for (unsigned int i = 0; i < 3; ++i) {
    ASSERT_NE(loaded.mKeys[i], nullptr) << i;
    EXPECT_EQ(static_cast<ListTrack*>(loaded.mKeys[i])->mKeys.size(), kSizes[i]) << i;
  }
}

TEST(ObjectListTest, NullEntriesWithoutTagsReadBackAsWritten) {
  // Far more entries than tags: the null entries at the end are written as the count alone.
  ListTrack saved;
  // Makes 5000 null entries. Only entry 0 is then set, so the document holds a single element tag,
  // and the bound on counts must still let it through.
  saved.mKeys.setCount(5000);
  saved.mKeys.setObject(new ListKey(2));  // at the current index, 0
  XmlDocument document;
  document.write(&saved);
  ListTrack loaded;
  document.read(&loaded);
  ASSERT_EQ(loaded.mKeys.size(), 5000u);
  ASSERT_NE(loaded.mKeys[0], nullptr);
  EXPECT_EQ(key(loaded.mKeys, 0)->mTime, 2);
  EXPECT_EQ(loaded.mKeys[4999], nullptr);
}

TEST(ObjectListTest, DeeplyNestedOwnedMembersAreReadAndFreedWithinTheDepthLimit) {
  // Tracks owning tracks through their key lists, far deeper than any stack would take.
  const int kDepth = 20000;
  std::string open;
  std::string close;
  for (int i = 0; i < kDepth; ++i) {
    // Each turn adds a key list with id 2i + 2 and a track with id 2i + 3: for i = 0 these are 2
    // and 3, for i = 1 they are 4 and 5.
    open += "<Keys type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"" +
            std::to_string(2 * i + 2) +
            "\" list_count=\"1\" stable=\"true\"><element0 typeinfo=\"ListTrack\" id=\"" +
            std::to_string(2 * i + 3) + "\" stable=\"false\">";
    close += "</element0></Keys>";
  }
  const std::string text = std::string(kTrackHead) + open + close + kFixedEmpty + "</Root>";
  {
    // At the end of this block every key list deletes its track, which destroys the next list, and
    // so on. Freeing recurses along the whole chain, so the limit on reading bounds it too.
    ListTrack loaded;
    XmlDocument document;
    const std::string traces = document.readTraces(&loaded, text);
    // Counted and not compared as a whole, because the inner tracks also trace their missing Fixed
    // tags.
    EXPECT_EQ(occurrences(traces, "Object nested too deep.\n"), 1);
    // Each track and each key list is one level: the track past the limit stays empty.
    unsigned int tracks = 1;
    // Follows entry 0 down to the first track whose key list is empty, which is the one that was
    // made but not filled.
    for (ListTrack* track = &loaded; track->mKeys.size() > 0;) {
      track = static_cast<ListTrack*>(track->mKeys[0]);
      ASSERT_NE(track, nullptr) << tracks;
      ++tracks;
    }
    // A track and its list use two levels, so half the limit is filled tracks, and the empty one
    // comes on top.
    EXPECT_EQ(tracks, XmlReader::kMaxObjectDepth / 2 + 1);
  }
}

TEST(ObjectListTest, TwoOwningListsNeverOwnOneObject) {
  const std::string text =
      "<Root typeinfo=\"ListPair\" id=\"1\" stable=\"true\">"
      "<First type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"2\" list_count=\"1\" stable=\"true\">" +
      keyElement(0, "ListKey", 9, 1) +
      "</First>"
      "<Second type=\"Object\" count=\"0\" typeinfo=\"ObjectList\" id=\"3\" list_count=\"1\" stable=\"true\">" +
      keyElement(0, "ListKey", 9, 2) + "</Second></Root>";
  const int alive = ListKey::sAlive;
  {
    ListPair loaded;
    XmlDocument document;
    // Both elements have id 9. First is read before Second and takes the object, so Second gets a
    // null entry and the Time of 2 is not read.
    EXPECT_EQ(document.readTraces(&loaded, text), "element0 id already read.\n");
    ASSERT_NE(loaded.mFirst[0], nullptr);
    EXPECT_EQ(static_cast<ListKey*>(loaded.mFirst[0])->mTime, 1);
    EXPECT_EQ(loaded.mSecond[0], nullptr);
  }
  // Would not hold if both lists had taken the key and deleted it.
  EXPECT_EQ(ListKey::sAlive, alive);
}

TEST(ObjectListTest, SharedListIsOneObjectWithItsMembersWrittenEachTime) {
  ListKey a(4);
  ObjectList shared;
  // The list has stable contents by default, so a local variable can be a member.
  shared.addLast(&a);
  ListHolder saved;
  saved.mpA = &shared;
  saved.mpB = &shared;
  XmlDocument document;
  const std::string text = document.write(&saved);
  // An ordinary shared object is written by id alone the second time. A list writes its elements
  // under both A and B.
  EXPECT_EQ(occurrences(text, "<element0 "), 2) << text;

  ListHolder loaded;
  // A list the reader makes has stable contents and no members, so the members in its tag
  // do not match it.
  EXPECT_EQ(document.readTraces(&loaded), "Object count mismatch.\n");
  ASSERT_NE(loaded.mpA, nullptr);
  // The second reference finds the list by its id, so there is one list and one delete at the end.
  EXPECT_EQ(loaded.mpB, loaded.mpA);
  EXPECT_EQ(loaded.mpA->size(), 0u);
  delete loaded.mpA;
}

}  // namespace
