/*
 * Checks the properties that expose a resource reference, both the kind that writes a slot
 * directly and the kind that goes through an owner's getter and setter. The first half sets and
 * reads values and follows the reference counts; the second half writes holders to XML and reads
 * them back through the resource system. Counts are compared exactly, so each test must balance
 * its references, including the ones the fixture holds on t and u.
 */
#include "engine/resourceproperty.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/systemmanager.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "tests/object/xmltesting.h"
#include "tests/support/resourcetesting.h"

// An owner of both kinds of resource reference.
class NoteHolder : public ObjectBase {
  QUORVEL_TYPEINFO(NoteHolder, "ObjectBase")
  ~NoteHolder() override {
    // The properties don't release what they point at when they end, so the holder gives back both
    // references here.
    if (mpNote) mpNote->release();
    if (mpIndirect) mpIndirect->release();
  }
  void makePropertyList(PropertyList& list) override {
    // This property gets the address of the slot and counts references itself; the indirect one
    // below sees only the getter and setter, so setIndirect has to do the counting.
    list.add(new ResourceProperty("Note", NoteResource::getStaticTypeInfo(), &mpNote, 0));
    list.add(new IndirectResourceProperty("Indirect", this, &NoteHolder::getIndirect,
                                          &NoteHolder::setIndirect, 0));
  }
  NoteResource* getIndirect() const { return mpIndirect; }
  // Keeps one reference of its own, as owners of indirect resource properties do.
  void setIndirect(NoteResource* note) {
    ++mSetterCalls;
    // The new note is referenced before the old one is released. If both are the same note and
    // this holder has the last reference, the opposite order would free it while it is being
    // stored.
    if (note) note->addRef();
    if (mpIndirect) mpIndirect->release();
    mpIndirect = note;
  }
  ResourceBase* mpNote = nullptr;
  NoteResource* mpIndirect = nullptr;
  int mSetterCalls = 0;
};

namespace {

// Holds one reference each on t and u, so their counts start at 1 in every test. The file
// sprites/hero is written but not loaded, which leaves its count to the tests that use it.
class ResourcePropertyTest : public ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    writeNative("t", 1);
    writeNative("u", 2);
    writeNative("sprites/hero", 3);
    mpT = note("t");
    mpU = note("u");
  }
  void TearDown() override {
    // Neither pointer is checked for null, so a test that releases one early must load it again
    // before it ends.
    mpT->release();
    mpU->release();
    ResourceFixture::TearDown();
  }
  NoteResource* mpT = nullptr;
  NoteResource* mpU = nullptr;
};

// Keeps a property alive for a scope. The cast in operator-> is unchecked, so only resource
// properties may be used through it.
struct Held {
  explicit Held(PropertyBase* made) : property(made) { property->addRef(); }
  ~Held() { property->release(); }
  ResourcePropertyIntermediate* operator->() const {
    return static_cast<ResourcePropertyIntermediate*>(property);
  }
  PropertyBase* property;
};

TEST_F(ResourcePropertyTest, SetMovesTheSlotsReference) {
  ResourceBase* slot = nullptr;
  Held p(new ResourceProperty("Note", NoteResource::getStaticTypeInfo(), &slot, 0));
  EXPECT_EQ(p->getType(), static_cast<unsigned int>(ePropertyResource));
  EXPECT_STREQ(p->getTypeName(), "Resource");
  EXPECT_EQ(p->getTypeInfo(), NoteResource::getStaticTypeInfo());
  SketchResource* sketch = mpSystem->createResource<SketchResource>(nullptr);
  struct Step {
    ResourceBase* value;
    ResourceBase* held;
    int refT;
    int refU;
  };
  // The steps build on each other: each starts with the slot as the previous one left it. The
  // counts include the fixture's own reference, so 2 means fixture plus slot.
  const Step kSteps[] = {
      {mpT, mpT, 2, 1},     // takes a reference
      {mpT, mpT, 2, 1},     // the same again changes nothing
      {mpU, mpU, 1, 2},     // the old one is released
      {sketch, mpU, 1, 2},  // another class is ignored
      {nullptr, nullptr, 1, 1},
  };
  for (const Step& step : kSteps) {
    // Capturing stderr shows that a value of the wrong class is ignored without a trace.
    testing::internal::CaptureStderr();
    p->set(step.value, ~0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(slot, step.held);
    EXPECT_EQ(p->get(~0u), step.held);
    EXPECT_EQ(mpT->getRef(), step.refT);
    EXPECT_EQ(mpU->getRef(), step.refU);
  }
  // The refused sketch gained no reference.
  EXPECT_EQ(sketch->getRef(), 1);
  sketch->release();
}

TEST_F(ResourcePropertyTest, ReleasingTheLastReferenceThroughSetFreesTheResource) {
  ResourceBase* slot = note("t");  // one reference of the owner's
  // With the fixture's reference gone, the slot holds the last one, so replacing the value has to
  // free the resource.
  mpT->release();
  mpT = nullptr;
  const int alive = NoteResource::sAlive;
  Held p(new ResourceProperty("Note", NoteResource::getStaticTypeInfo(), &slot, 0));
  p->set(mpU, ~0u);
  EXPECT_EQ(NoteResource::sAlive, alive - 1);
  // A freed resource must also leave the system's lookup, or a later request would find a dangling
  // entry.
  EXPECT_EQ(mpSystem->findResource(Utils::hash("native/t.note")), nullptr);
  p->set(nullptr, ~0u);
  // Loads t again for TearDown, which releases mpT.
  mpT = note("t");
}

TEST_F(ResourcePropertyTest, ArraySlotsAreAddressedByIndex) {
  ResourceBase* slots[64] = {};
  {
    // ResourceBase is the accepted class here, so a NoteResource passes as a derived one.
    Held p(new ResourceProperty("Notes", ResourceBase::getStaticTypeInfo(), slots, 64));
    p->set(mpT, 5);
    EXPECT_EQ(slots[5], mpT);
    EXPECT_EQ(slots[4], nullptr);
    EXPECT_EQ(slots[0], nullptr);
    // The index ~0u selects the current index: after setIndex(5), get(~0u) reads slots[5].
    p->setIndex(5);
    EXPECT_EQ(p->get(~0u), mpT);
    EXPECT_EQ(p->getByType<ResourceBase*>(~0u), mpT);
  }
  // The property's end leaves the slots' references to their owner.
  EXPECT_EQ(mpT->getRef(), 2);
  slots[5]->release();
}

TEST_F(ResourcePropertyTest, IndirectPropertyLeavesTheReferencesToTheOwner) {
  NoteHolder owner;
  SketchResource* sketch = mpSystem->createResource<SketchResource>(nullptr);
  Held p(new IndirectResourceProperty("Indirect", &owner, &NoteHolder::getIndirect,
                                      &NoteHolder::setIndirect, 0));
  EXPECT_EQ(p->getTypeInfo(), NoteResource::getStaticTypeInfo());
  p->set(mpT, ~0u);
  EXPECT_EQ(owner.mpIndirect, mpT);
  EXPECT_EQ(owner.mSetterCalls, 1);
  EXPECT_EQ(mpT->getRef(), 2);  // the owner's, not the property's
  p->set(mpT, ~0u);
  p->set(sketch, ~0u);
  // Still 1: neither the value already held nor one of another class reaches the setter. Clearing
  // with null does, which makes 2 further down.
  EXPECT_EQ(owner.mSetterCalls, 1);
  EXPECT_EQ(owner.mpIndirect, mpT);
  // A count of 0 means a single value, so the index stays 0.
  p->setIndex(3);
  EXPECT_EQ(p->getIndex(), 0u);
  p->set(nullptr, ~0u);
  EXPECT_EQ(owner.mSetterCalls, 2);
  EXPECT_EQ(mpT->getRef(), 1);
  sketch->release();
}

TEST_F(ResourcePropertyTest, StringIsThePath) {
  ResourceBase* slot = nullptr;
  Held p(new ResourceProperty("Note", NoteResource::getStaticTypeInfo(), &slot, 0));
  char buffer[PropertyBase::StringBufferSize];
  EXPECT_STREQ(p->getString(buffer, ~0u), "null");
  p->set(mpT, ~0u);
  EXPECT_STREQ(p->getString(buffer, ~0u), "native/t.note");
  // The slot is a bare pointer with no owner to clean up, so its reference is returned through the
  // property.
  p->set(nullptr, ~0u);
}

TEST_F(ResourcePropertyTest, AcceptedClassMustBeAResourceClass) {
  EXPECT_DEATH(ResourceProperty("Note", nullptr, nullptr, 0), "Invalid TypeInfo\\.");
  EXPECT_DEATH(ResourceProperty("Note", SystemManager::getStaticTypeInfo(), nullptr, 0),
               "Invalid TypeInfo\\.");
}

TEST(ResourcePropertyDeathTest, TypedAccessOfAnotherCodeStops) {
  int number = 0;
  ReferenceProperty<int> s32("Number", &number, 0);
  ResourceBase* slot = nullptr;
  ResourceProperty resource("Note", NoteResource::getStaticTypeInfo(), &slot, 0);
  // Unlike the other readers, the resource reader's text has the full stop.
  EXPECT_DEATH(s32.getByType<ResourceBase*>(~0u), "Type missmatch\\.\n");
  EXPECT_DEATH(s32.setByType<ResourceBase*>(nullptr, ~0u), "Type missmatch\\.\n");
  // The newline directly after the word in this pattern rules out a full stop, which the two
  // patterns above require.
  EXPECT_DEATH(resource.getByType<ObjectBase*>(~0u), "Type missmatch\n");
}

// ---- XML form --------------------------------------------------------------------------------

TEST_F(ResourcePropertyTest, PathIsWrittenWithoutItsTreeAndExtension) {
  NoteHolder saved;
  saved.mpNote = note("sprites/hero");
  NoteTextResource* text = mpSystem->createResource<NoteTextResource>(nullptr);
  saved.setIndirect(nullptr);
  XmlDocument document;
  std::string written = document.write(&saved);
  EXPECT_NE(written.find(
                "<Note type=\"Resource\" count=\"0\" index=\"0\" typeinfo=\"NoteResource\" "
                "path=\"sprites/hero\" />"),
            std::string::npos)
      << written;
  // An empty reference is written without the typeinfo and path attributes.
  EXPECT_NE(written.find("<Indirect type=\"Resource\" count=\"0\" index=\"0\" />"),
            std::string::npos)
      << written;

  // An intermediate with a two-part extension, cut at its last occurrence.
  ResourceBase* textSlot = text;
  // This holder only borrows the address of the test's pointer and releases nothing, so the test
  // releases text itself.
  struct TextHolder : ObjectBase {
    ResourceBase** slot;
    void makePropertyList(PropertyList& list) override {
      list.add(new ResourceProperty("Text", ResourceBase::getStaticTypeInfo(), slot, 0));
    }
  } holder;
  holder.slot = &textSlot;
  written = document.write(&holder);
  // The resource was created with a null name rather than loaded, and its path is written as
  // newfile.
  EXPECT_NE(written.find("typeinfo=\"NoteTextResource\" path=\"newfile\" />"), std::string::npos)
      << written;
  text->release();
}

TEST_F(ResourcePropertyTest, IntermediatePathIsCutAtTheLastOccurrenceOfItsExtension) {
  // A dot inside a folder name and a two-part extension: only ".note.txt" at the end goes.
  writeText("seq/v1.2/intro", 4);
  ResourceBase* slot = noteText("seq/v1.2/intro");
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->getPath() == "intermediate/seq/v1.2/intro.note.txt");
  struct TextHolder : ObjectBase {
    ResourceBase** slot;
    void makePropertyList(PropertyList& list) override {
      list.add(new ResourceProperty("Text", NoteTextResource::getStaticTypeInfo(), slot, 0));
    }
  } saved;
  saved.slot = &slot;
  XmlDocument document;
  const std::string written = document.write(&saved);
  // Cutting at the first dot would leave seq/v1, and cutting at the last dot would leave
  // intro.note; both would name something else.
  EXPECT_NE(written.find("typeinfo=\"NoteTextResource\" path=\"seq/v1.2/intro\" />"),
            std::string::npos)
      << written;

  // The stored path names the same resource again.
  ResourceBase* loadedSlot = nullptr;
  TextHolder loaded;
  loaded.slot = &loadedSlot;
  EXPECT_EQ(resourceLines(document.readTraces(&loaded)), "");
  // The system hands back the resource already loaded, so the pointers match and the count of 2 is
  // one for each slot.
  EXPECT_EQ(loadedSlot, slot);
  EXPECT_EQ(slot->getRef(), 2);
  loadedSlot->release();
  slot->release();
}

TEST_F(ResourcePropertyTest, ReadingAsksTheSystemAndKeepsOneReference) {
  NoteHolder saved;
  saved.mpNote = note("sprites/hero");
  saved.setIndirect(mpU);
  XmlDocument document;
  document.write(&saved);
  // A borrowed pointer: it adds no reference, so the count below is made up of the holders' own.
  NoteResource* hero = static_cast<NoteResource*>(saved.mpNote);

  NoteHolder loaded;
  EXPECT_EQ(document.readTraces(&loaded), "");
  EXPECT_EQ(loaded.mpNote, hero);
  EXPECT_EQ(loaded.mpIndirect, mpU);
  // saved and loaded hold one each; the system's returned reference went back.
  EXPECT_EQ(hero->getRef(), 2);
  // One each for the fixture, saved and loaded.
  EXPECT_EQ(mpU->getRef(), 3);
}

TEST_F(ResourcePropertyTest, ProblemsOfTheTagAreTracedAndKeepThePrevious) {
  const char* kHead = "<Root typeinfo=\"NoteHolder\" id=\"1\" stable=\"true\">";
  // Added to every document so that the Note tag is the only part that varies.
  const char* kIndirect = "<Indirect type=\"Resource\" count=\"0\"/>";
  struct Case {
    const char* tag;
    const char* trace;  // the last line traced; null: nothing traced
  };
  // A tag without a path is accepted silently. An absent or unknown class name counts as not
  // found, while a known class other than NoteResource is a mismatch, even its base ResourceBase.
  // The last two rows have a valid class but a path that yields no resource.
  const Case kCases[] = {
      {"<Note type=\"Resource\" count=\"0\" typeinfo=\"NoteResource\"/>", nullptr},
      {"<Note type=\"Resource\" count=\"0\" typeinfo=\"Flute\" path=\"u\"/>",
       "Note typeinfo not found.\n"},
      {"<Note type=\"Resource\" count=\"0\" path=\"u\"/>", "Note typeinfo not found.\n"},
      {"<Note type=\"Resource\" count=\"0\" typeinfo=\"SketchResource\" path=\"u\"/>",
       "Note typeinfo missmatch.\n"},
      {"<Note type=\"Resource\" count=\"0\" typeinfo=\"ResourceBase\" path=\"u\"/>",
       "Note typeinfo missmatch.\n"},
      {"<Note type=\"Resource\" count=\"0\" typeinfo=\"NoteResource\" path=\"missing\"/>",
       "Resource path=\"missing\" not found.\n"},
      {"<Note type=\"Resource\" count=\"0\" typeinfo=\"NoteResource\" path=\"../u\"/>",
       "Resource ../u refused: outside the content folders.\nResource path=\"../u\" not found.\n"},
  };
  for (const Case& c : kCases) {
    NoteHolder loaded;
    loaded.mpNote = mpT;
    // The slot is filled by hand, so the reference that the holder's destructor will release is
    // added by hand too.
    mpT->addRef();
    XmlDocument document;
    const std::string traces =
        document.readTraces(&loaded, std::string(kHead) + c.tag + kIndirect + "</Root>");
    if (c.trace == nullptr) {
      EXPECT_EQ(traces, "") << c.tag;
    } else {
      const std::string last(c.trace);
      // Other lines may come before the expected text, so only the end is compared. Without this
      // guard, a shorter trace would make the unsigned subtraction wrap and substr throw.
      ASSERT_GE(traces.size(), last.size()) << c.tag << "\n" << traces;
      EXPECT_EQ(traces.substr(traces.size() - last.size()), last) << c.tag << "\n" << traces;
    }
    EXPECT_EQ(loaded.mpNote, mpT) << c.tag;
    // The fixture and the holder: a failed read neither drops the old reference nor adds one.
    EXPECT_EQ(mpT->getRef(), 2) << c.tag;
  }
}

}  // namespace
