/*
 * Checks the properties that refer to objects, first through direct calls and then through their
 * XML form. Small reflective classes describe their members in makePropertyList, and the tests
 * wrap those members in object properties of three kinds: embedded or stable objects, whose
 * contents are copied; unstable slots, whose pointer is replaced; and indirect ones, which call
 * the owner's getter and setter. The XML tests write a root object, load the text into a second
 * root and compare the two. None of the properties owns the object it refers to, so a test that
 * loads an unstable reference deletes the new object itself.
 */
#include "object/objectproperty.h"

#include <gtest/gtest.h>

#include <string>

#include "object/propertylist.h"
#include "tests/object/xmltesting.h"

// Reflective classes of the tests; their records live for the whole run.
class Gear : public ObjectBase {
  QUORVEL_TYPEINFO(Gear, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Teeth", &mTeeth, 0));
    list.add(new ReferenceProperty<float>("Ratio", &mRatio, 0));
  }
  // Counts destroyed gears of any kind, BigGear included. The counter is static and also rises
  // when locals of other tests go out of scope, so a test must reset it just before the part it
  // measures.
  ~Gear() override { ++sDeleted; }
  int mTeeth = 0;
  float mRatio = 0;
  static inline int sDeleted = 0;
};

// Inherits Gear's property list unchanged; it serves as the derived class that a Gear slot has to
// accept.
class BigGear : public Gear {
  QUORVEL_TYPEINFO(BigGear, "Gear")
};

// Shares only the name and type of Teeth with Gear and does not derive from it. Properties can
// therefore be copied from a Pulley to a Gear, while a Gear slot must refuse a pointer to one.
class Pulley : public ObjectBase {
  QUORVEL_TYPEINFO(Pulley, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Teeth", &mTeeth, 0));
  }
  int mTeeth = 0;
};

// Has type information but cannot be created, so the reader has to treat it like an unknown class
// even in a slot typed ObjectBase.
class AbstractPart : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(AbstractPart, "ObjectBase")
};

// An owner of every kind of object reference.
class Machine : public ObjectBase {
  QUORVEL_TYPEINFO(Machine, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    // The address of an object makes an embedded reference. The address of a pointer needs the
    // extra flag: true for a stable slot, whose object is filled in place, false for a slot whose
    // pointer may be replaced.
    list.add(new ObjectProperty("Embedded", &mEmbedded, 0));
    list.add(new ObjectProperty("Stable", &mpStable, true, 0));
    list.add(new ObjectProperty("First", &mpFirst, false, 0));
    list.add(new ObjectProperty("Second", &mpSecond, false, 0));
    list.add(new IndirectObjectProperty("Any", this, &Machine::getAny, &Machine::setAny, 0));
  }
  ObjectBase* getAny() const { return mpAny; }
  void setAny(ObjectBase* object) {
    mpAny = object;
    // Lets a test tell a call of the setter from a direct write to mpAny.
    ++mSetterCalls;
  }
  Gear mEmbedded;
  Gear* mpStable = nullptr;
  Gear* mpFirst = nullptr;
  // Typed as the base class, so it takes a Pulley where mpFirst accepts only a Gear or a class
  // derived from it.
  ObjectBase* mpSecond = nullptr;
  ObjectBase* mpAny = nullptr;
  int mSetterCalls = 0;
};

// Refers to itself through a shared reference.
class Loop : public ObjectBase {
  QUORVEL_TYPEINFO(Loop, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ObjectProperty("Self", &mpSelf, false, 0));
    list.add(new ReferenceProperty<int>("Value", &mValue, 0));
  }
  Loop* mpSelf = nullptr;
  int mValue = 0;
};

namespace {

// A property held by a test as a list would hold it.
struct Held {
  // A new property has no references. Taking one here makes the release in the destructor the last
  // one, which deletes the property.
  explicit Held(PropertyBase* made) : property(made) { property->addRef(); }
  ~Held() { property->release(); }
  ObjectPropertyIntermediate* operator->() const {
    // The cast is unchecked: only object properties may be put into this holder.
    return static_cast<ObjectPropertyIntermediate*>(property);
  }
  PropertyBase* property;
};

// The ratios used with it, such as 0.25 and 2.5, are exact in binary and in six decimals, so
// values that went through text can be compared with plain equality.
Gear gear(int teeth, float ratio) {
  Gear g;
  g.mTeeth = teeth;
  g.mRatio = ratio;
  return g;
}

TEST(ObjectPropertyTest, EmbeddedObjectCopiesWhatIsSetIntoItself) {
  Gear a;
  Gear b;
  b.mTeeth = 12;
  b.mRatio = 1.5f;
  Held p(new ObjectProperty("Gear", &a, 1));
  EXPECT_EQ(p->getType(), static_cast<unsigned int>(ePropertyObject));
  EXPECT_STREQ(p->getTypeName(), "Object");
  EXPECT_EQ(p->getCount(), 1u);
  EXPECT_TRUE(p->isStableObject());
  // The index has no effect on an embedded object: ~0u here and 0 at the end reach the same gear,
  // and get returns the address of a after each set.
  p->set(&b, ~0u);
  EXPECT_EQ(p->get(~0u), &a);
  EXPECT_EQ(a.mTeeth, 12);
  EXPECT_EQ(a.mRatio, 1.5f);
  // Only matching names and types are copied: a Pulley's Teeth, nothing else.
  Pulley c;
  c.mTeeth = 30;
  // Pulley has no Ratio, so a keeps the 1.5 it got from b while Teeth goes from 12 to 30.
  p->set(&c, ~0u);
  EXPECT_EQ(a.mTeeth, 30);
  EXPECT_EQ(a.mRatio, 1.5f);
  // Nothing to copy from.
  p->set(nullptr, ~0u);
  EXPECT_EQ(a.mTeeth, 30);
  EXPECT_EQ(p->get(0), &a);
}

TEST(ObjectPropertyTest, StableSlotCopiesAndUnstableSlotTakesThePointer) {
  Gear a;
  Gear b;
  b.mTeeth = 7;
  Gear* slot = &a;
  {
    Held p(new ObjectProperty("Gear", &slot, true, 0));
    EXPECT_TRUE(p->isStableObject());
    p->set(&b, ~0u);
    EXPECT_EQ(slot, &a);
    EXPECT_EQ(a.mTeeth, 7);
  }
  // a and b outlive the check at the end, so any increase from here on could only come from the
  // property deleting one of them.
  Gear::sDeleted = 0;
  {
    Held p(new ObjectProperty("Gear", &slot, false, 0));
    EXPECT_FALSE(p->isStableObject());
    p->set(&b, ~0u);
    EXPECT_EQ(slot, &b);
    EXPECT_EQ(p->get(~0u), &b);
    p->set(nullptr, ~0u);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(p->get(~0u), nullptr);
  }
  // Neither the replaced object nor the held one is deleted, also not with the property.
  EXPECT_EQ(Gear::sDeleted, 0);
}

TEST(ObjectPropertyTest, StableSlotThatHoldsNothingStaysEmpty) {
  Gear* slot = nullptr;
  Gear b;
  // With no object behind the stable slot there is nothing to copy into. The property neither
  // takes the given pointer nor creates a gear.
  Held p(new ObjectProperty("Gear", &slot, true, 0));
  p->set(&b, ~0u);
  EXPECT_EQ(slot, nullptr);
}

TEST(ObjectPropertyTest, TypedSlotRefusesAnObjectOfAnotherClass) {
  Gear* slot = nullptr;
  Pulley pulley;
  BigGear big;
  // The slot's class comes from the type of the pointer, here Gear. A refused object leaves the
  // slot as it was, without stopping the program.
  Held p(new ObjectProperty("Gear", &slot, false, 0));
  p->set(&pulley, ~0u);
  EXPECT_EQ(slot, nullptr);
  p->set(&big, ~0u);
  EXPECT_EQ(slot, &big);
}

TEST(ObjectPropertyTest, StringNamesTheHeldClass) {
  Gear* slot = nullptr;
  Held p(new ObjectProperty("Gear", &slot, false, 0));
  char buffer[PropertyBase::StringBufferSize];
  EXPECT_STREQ(p->getString(buffer, ~0u), "null");
  BigGear big;
  slot = &big;
  // The text follows the class of the object held, not the declared class of the slot.
  EXPECT_STREQ(p->getString(buffer, ~0u), "BigGear");
  EXPECT_EQ(p->getNumeric(~0u), 0);
}

TEST(ObjectPropertyTest, TypedAccessReachesGetAndSet) {
  Gear* slot = nullptr;
  Gear a;
  Held p(new ObjectProperty("Gear", &slot, false, 0));
  *p.property = static_cast<ObjectBase*>(&a);
  EXPECT_EQ(slot, &a);
  EXPECT_EQ(static_cast<ObjectBase*>(*p.property), &a);
  EXPECT_EQ(p.property->getByType<ObjectBase*>(0), &a);
}

TEST(ObjectPropertyDeathTest, TypedAccessOfAnotherCodeStops) {
  int number = 0;
  // Both properties live on the stack and take no reference, so no release ever tries to delete
  // them.
  ReferenceProperty<int> s32("Number", &number, 0);
  Gear* slot = nullptr;
  ObjectProperty object("Gear", &slot, false, 0);
  // The reader's text has no full stop, the writer's has one.
  EXPECT_DEATH(s32.getByType<ObjectBase*>(~0u), "Type missmatch\n");
  // The pattern is a regular expression; the escaped full stop matches only a real one, where a
  // bare one would match any character.
  EXPECT_DEATH(s32.setByType<ObjectBase*>(nullptr, ~0u), "Type missmatch\\.\n");
  EXPECT_DEATH(object.getByType<int>(~0u), "Type missmatch\n");
}

TEST(ObjectPropertyTest, IndirectPropertyHandsEverythingToTheOwner) {
  Machine owner;
  Gear a;
  Held p(new IndirectObjectProperty("Any", &owner, &Machine::getAny, &Machine::setAny, 0));
  EXPECT_FALSE(p->isStableObject());
  p->set(&a, 5);
  EXPECT_EQ(owner.mpAny, &a);
  EXPECT_EQ(owner.mSetterCalls, 1);
  EXPECT_EQ(p->get(123), &a);
  // The count is 0, so setIndex is ignored rather than rejected, just as the indexes 5 and 123
  // above are.
  p->setIndex(5);
  EXPECT_EQ(p->getIndex(), 0u);
}

TEST(ObjectPropertyTest, CopyPropertiesCopiesIntoEmbeddedAndStableObjects) {
  Gear stableFrom = gear(8, 0.5f);
  Gear stableTo;
  Gear shared;
  Machine from;
  from.mEmbedded.mTeeth = 40;
  from.mpStable = &stableFrom;
  from.mpFirst = &shared;
  Machine to;
  // Needed for the copy: an empty stable slot in the target would stay empty and nothing of
  // stableFrom would arrive.
  to.mpStable = &stableTo;
  to.copyProperties(&from);
  EXPECT_EQ(to.mEmbedded.mTeeth, 40);
  EXPECT_EQ(to.mpStable, &stableTo);
  EXPECT_EQ(stableTo.mTeeth, 8);
  // An unstable slot takes the pointer.
  EXPECT_EQ(to.mpFirst, &shared);
}

// ---- XML form --------------------------------------------------------------------------------

TEST(ObjectPropertyXmlTest, EmbeddedAndStableObjectsAreReadInPlace) {
  Gear stable = gear(9, 0.25f);
  Machine saved;
  saved.mEmbedded = gear(3, 2.5f);
  saved.mpStable = &stable;
  XmlDocument document;
  const std::string text = document.write(&saved);
  // The text searched for ends at the id attribute, which leaves the value of the id open.
  EXPECT_NE(text.find("<Embedded type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"Gear\" id="),
            std::string::npos)
      << text;
  // The three are the root, Embedded and Stable. First, Second and Any hold nothing and so write
  // no stable attribute.
  EXPECT_EQ(occurrences(text, "stable=\"true\""), 3) << text;

  Gear target;
  Machine loaded;
  // The reader fills the object it finds in a stable slot, so one must be in place before reading.
  loaded.mpStable = &target;
  document.read(&loaded);
  EXPECT_EQ(loaded.mEmbedded.mTeeth, 3);
  EXPECT_EQ(loaded.mEmbedded.mRatio, 2.5f);
  EXPECT_EQ(loaded.mpStable, &target);
  EXPECT_EQ(target.mTeeth, 9);
  EXPECT_EQ(target.mRatio, 0.25f);
}

TEST(ObjectPropertyXmlTest, AReferenceWithoutObjectWritesOnlyTheCommonAttributes) {
  Machine saved;
  XmlDocument document;
  const std::string text = document.write(&saved);
  // The closing of the tag is part of the match, which rules out a typeinfo, id or stable
  // attribute after the index.
  EXPECT_NE(text.find("<First type=\"Object\" count=\"0\" index=\"0\" />"), std::string::npos)
      << text;
}

TEST(ObjectPropertyXmlTest, SharedObjectIsWrittenOnceAndReadAsOne) {
  Gear shared = gear(21, 3.0f);
  Machine saved;
  saved.mpFirst = &shared;
  saved.mpSecond = &shared;
  XmlDocument document;
  const std::string text = document.write(&saved);
  // Writing the shared gear again for Second would give 3.
  EXPECT_EQ(occurrences(text, "<Teeth "), 2) << text;  // the embedded gear and the shared one

  Machine loaded;
  document.read(&loaded);
  ASSERT_NE(loaded.mpFirst, nullptr);
  EXPECT_EQ(loaded.mpSecond, loaded.mpFirst);
  EXPECT_EQ(loaded.mpFirst->mTeeth, 21);
  EXPECT_EQ(loaded.mpFirst->mRatio, 3.0f);
  // Both slots hold the one object the reader created, and Machine deletes neither, so exactly one
  // delete is due.
  delete loaded.mpFirst;
}

TEST(ObjectPropertyXmlTest, ObjectReferringToItselfEndsTheWalk) {
  Loop saved;
  saved.mpSelf = &saved;
  saved.mValue = 5;
  XmlDocument document;
  // The chain is root, then saved, then saved again. The writer must stop at the second meeting,
  // or it would never end.
  Loop* root = new Loop;
  root->mpSelf = &saved;  // the root is stable; its Self is the shared object
  document.write(root);
  delete root;

  Loop loaded;
  document.read(&loaded);
  ASSERT_NE(loaded.mpSelf, nullptr);
  // The loaded object closes the same circle on itself; a reader that made a new object for each
  // mention would give two different pointers here.
  EXPECT_EQ(loaded.mpSelf->mpSelf, loaded.mpSelf);
  EXPECT_EQ(loaded.mpSelf->mValue, 5);
  delete loaded.mpSelf;
}

TEST(ObjectPropertyXmlTest, ProblemsOfTheTagAreTracedAndKeepThePrevious) {
  const char* kHead = "<Root typeinfo=\"Machine\" id=\"1\" stable=\"true\">";
  struct Case {
    const char* tag;
    const char* trace;
  };
  // Each row spoils one thing in a tag that would otherwise load. The registered but abstract
  // AbstractPart gives the same trace as the unregistered Flywheel.
  const Case kCases[] = {
      {"<Embedded type=\"Object\" count=\"0\" typeinfo=\"Gear\" id=\"2\" stable=\"false\"/>",
       "Embedded stability missmatch.\n"},
      {"<Embedded type=\"Object\" count=\"0\" typeinfo=\"Pulley\" id=\"2\" stable=\"true\"/>",
       "Embedded typeinfo missmatch.\n"},
      {"<Stable type=\"Object\" count=\"0\" typeinfo=\"Gear\" id=\"2\" stable=\"true\"/>",
       "Stable typeinfo missmatch.\n"},  // the stable slot holds nothing to read into
      {"<First type=\"Object\" count=\"0\" typeinfo=\"Gear\" id=\"2\" stable=\"true\"/>",
       "First stability missmatch.\n"},
      {"<First type=\"Object\" count=\"0\" typeinfo=\"Gear\" stable=\"false\"/>",
       "First id not found.\n"},
      {"<First type=\"Object\" count=\"0\" typeinfo=\"Flywheel\" id=\"2\" stable=\"false\"/>",
       "First typeinfo not found.\n"},
      {"<First type=\"Object\" count=\"0\" id=\"2\" stable=\"false\"/>",
       "First typeinfo not found.\n"},
      {"<First type=\"Object\" count=\"0\" typeinfo=\"Pulley\" id=\"2\" stable=\"false\"/>",
       "First typeinfo missmatch.\n"},  // a Gear slot takes no Pulley
      {"<Second type=\"Object\" count=\"0\" typeinfo=\"AbstractPart\" id=\"2\" stable=\"false\"/>",
       "Second typeinfo not found.\n"},
      {"<First type=\"Object\" count=\"1\" typeinfo=\"Gear\" id=\"2\" stable=\"false\"/>",
       "First counts missmatch.\n"},
  };
  for (const Case& c : kCases) {
    // Every row starts from fresh objects whose values differ from the defaults, so a slot cleared
    // or a gear reset before the tag was rejected would show.
    Gear previous = gear(1, 1.0f);
    Machine loaded;
    loaded.mEmbedded = gear(4, 4.0f);
    loaded.mpFirst = &previous;
    XmlDocument document;
    const std::string traces = document.readTraces(&loaded, std::string(kHead) + c.tag + "</Root>");
    // A search, not a comparison, so further traces beside the expected one do not fail the row.
    EXPECT_NE(traces.find(c.trace), std::string::npos) << c.tag << "\n" << traces;
    EXPECT_EQ(loaded.mEmbedded.mTeeth, 4) << c.tag;
    EXPECT_EQ(loaded.mpFirst, &previous) << c.tag;
    EXPECT_EQ(loaded.mpStable, nullptr) << c.tag;
    EXPECT_EQ(loaded.mpSecond, nullptr) << c.tag;
  }
}

TEST(ObjectPropertyXmlTest, IdReadEarlierIsSharedOnlyWithASlotThatTakesItsClass) {
  // The Pulley read for Second has id 7; First, a Gear slot, must not take it.
  const std::string text =
      "<Root typeinfo=\"Machine\" id=\"1\" stable=\"true\">"
      "<Second type=\"Object\" count=\"0\" typeinfo=\"Pulley\" id=\"7\" stable=\"false\"/>"
      "<First type=\"Object\" count=\"0\" typeinfo=\"Pulley\" id=\"7\" stable=\"false\"/>"
      "<Any type=\"Object\" count=\"0\" typeinfo=\"Pulley\" id=\"7\" stable=\"false\"/>"
      "</Root>";
  // Second comes before First in the text, so id 7 already stands for a Pulley when the Gear slot
  // asks for it. Sharing by id alone would put that Pulley behind a Gear pointer.
  Machine loaded;
  XmlDocument document;
  const std::string traces = document.readTraces(&loaded, text);
  ASSERT_NE(loaded.mpSecond, nullptr);
  EXPECT_EQ(loaded.mpFirst, nullptr);
  EXPECT_NE(traces.find("First typeinfo missmatch.\n"), std::string::npos) << traces;
  EXPECT_EQ(loaded.mpAny, loaded.mpSecond);
  // The indirect property passes the shared object to the owner's setter, and does so once.
  EXPECT_EQ(loaded.mSetterCalls, 1);
  delete loaded.mpSecond;
}

}  // namespace
