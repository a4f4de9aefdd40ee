// The registry as the program has it: every class of every layer and of the application
// registered before main, each under its stored name with its base and attribute.
#include <gtest/gtest.h>

#include <string>

#include "engine/renderobject.h"
#include "engine/resourcebase.h"
#include "engine/textureresource.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/objectbase.h"
#include "object/typeinfo.h"

namespace {

// Compares a hand-written table of classes with the TypeInfo records that exist when the tests
// start, in both directions: each row is looked up as a record, and each record is looked up as a
// row. The table gives the expected base, attribute and presence, and the counts are derived from
// it. The last two tests go past the records, creating objects through them and casting one along
// its registered bases. The tests only read the registry, so they need no order among themselves.
struct RegisteredClass {
  const char* name;
  const char* base;
  unsigned int attribute;
  bool built;  // the class exists in this build, so its record must be there
};

// All classes of the program. Names are stored data and must stay exactly as they are.
const RegisteredClass kProgramClasses[] = {
    {"ObjectBase", nullptr, 0, true},
    {"ResourceBase", "ObjectBase", 1, true},
    {"System", "ObjectBase", 1, true},
    {"MemoryManager", "ObjectBase", 2, true},
    {"SystemManager", "ObjectBase", 2, true},
    {"ObjectList", "ObjectBase", 0, true},
    {"UIWindow", "ObjectBase", 1, true},
    {"Application", "ObjectBase", 1, true},
    {"Texture", "ObjectBase", 0, true},
    {"SequencerMarker", "ObjectBase", 0, true},
    {"SequencerKey", "ObjectBase", 1, true},
    {"SequencerLane", "ObjectBase", 0, true},
    {"SequencerTrack", "ObjectBase", 0, true},
    {"UnitBase", "ObjectBase", 1, true},
    {"Sequencer", "ObjectBase", 0, true},
    {"AnimPrimitive", "ObjectBase", 0, true},
    {"RenderSystem", "System", 2, true},
    {"ViewSystem", "System", 2, true},
    {"UISystem", "System", 2, true},
    // Registered as a system although its class derives from Application.
    {"Quorvel", "System", 2, true},
    {"JobSystem", "System", 2, true},
    {"ToolSystem", "System", 2, true},
    {"ResourceSystem", "System", 2, true},
    {"UnitSystem", "System", 2, true},
    {"HIDSystem", "System", 2, true},
    {"MouseSystem", "System", 2, true},
    {"KeyboardSystem", "System", 2, true},
    {"SystemInfoWindow", "UIWindow", 0, true},
    {"ToolBase", "UIWindow", 1, true},
    {"TextureViewerWindow", "UIWindow", 0, true},
    {"ResourceInfoWindow", "UIWindow", 0, true},
    {"UnitInfoWindow", "UIWindow", 0, true},
    {"SequencerTool", "ToolBase", 0, true},
    {"ResourceViewerWindow", "ToolBase", 0, true},
    {"UnitViewerWindow", "ToolBase", 0, true},
    {"AnimTool", "SequencerTool", 0, true},
    {"SequencerResource", "ResourceBase", 0, true},
    {"TextureResource", "ResourceBase", 0, true},
    {"AnimationList", "ResourceBase", 0, true},
    {"SequencerResourceIntermediate", "SequencerResource", 0, true},
    {"AnimResource", "SequencerResourceIntermediate", 0, true},
    {"TextureResourceTGA", "TextureResource", 0, true},
    {"TextureResourceBMP", "TextureResource", 0, true},
    {"AnimationListIntermediate", "AnimationList", 0, true},
    {"AnimSequencer", "Sequencer", 0, true},
    {"AnimCell", "AnimPrimitive", 0, true},
    {"AnimCollision", "AnimPrimitive", 0, true},
    {"AnimGenerator", "AnimPrimitive", 0, true},
    {"CoordinateUnit", "UnitBase", 0, true},
    {"AnimationUnit", "CoordinateUnit", 0, true},
    {"SequencerUniqueKey<void>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<bool>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<u8>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<u16>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<u32>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<u64>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<s8>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<s16>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<s32>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<s64>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<f32>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<f64>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sFixed>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sPoint>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sSize>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sRect>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sColor>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sColorF>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sTexcoord>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<sVector>", "SequencerKey", 0, true},
    {"SequencerUniqueKey<ResourceBase>", "SequencerKey", 0, true},
};

// Linear search by exact text; going through std::string compares characters, where two char
// pointers would compare addresses. Gives null for a name outside the table, and the name passed
// in must not be null.
const RegisteredClass* findClass(const char* name) {
  for (const RegisteredClass& c : kProgramClasses) {
    if (std::string(c.name) == name) return &c;
  }
  return nullptr;
}

}  // namespace

// Goes from table to registry, so it finds missing or wrong records but not surplus ones; the next
// two tests cover those.
TEST(ProgramRegistry, ClassesAreRegisteredWithTheirBases) {
  // The count is written out by hand, so adding or removing a row means changing this number too.
  ASSERT_EQ(sizeof(kProgramClasses) / sizeof(kProgramClasses[0]), 71u);
  for (const RegisteredClass& c : kProgramClasses) {
    const TypeInfo* record = TypeInfo::find(c.name);
    if (!record) {
      // A missing record fails only for a row marked built; a row with built false is skipped
      // here.
      EXPECT_FALSE(c.built) << c.name << " is not registered";
      continue;
    }
    EXPECT_EQ(record->getAttribute(), c.attribute) << c.name;
    // Only the root row has a null base. Its record must carry the base ID 0xFFFFFFFF, and there
    // is no parent list to search, hence the continue.
    if (!c.base) {
      EXPECT_EQ(record->getBase(), nullptr) << c.name;
      EXPECT_EQ(record->getBaseID(), 0xFFFFFFFFu) << c.name;
      continue;
    }
    // Fatal, because the lines below dereference the base.
    ASSERT_NE(record->getBase(), nullptr) << c.name << " waits for " << c.base;
    EXPECT_STREQ(record->getBase()->getName(), c.base) << c.name;
    bool listed = false;
    // getOffshoot gives the first derived record and getLoop the next one under the same base,
    // ending at null. The list holds direct children: "AnimTool" is sought under "SequencerTool",
    // not under "ToolBase".
    for (const TypeInfo* child = record->getBase()->getOffshoot(); child;
         child = child->getLoop()) {
      listed = listed || child == record;
    }
    EXPECT_TRUE(listed) << c.name << " is missing from the derived list of " << c.base;
  }
}

// The registry holds the built classes and nothing else: the whole list once every class is
// built, and the eleven systems under "System".
TEST(ProgramRegistry, HoldsExactlyTheBuiltClasses) {
  unsigned int built = 0;
  unsigned int systems = 0;
  for (const RegisteredClass& c : kProgramClasses) {
    if (!c.built) continue;
    ++built;
    // The null test must come first: the root row has no base, and building a std::string from
    // null is undefined.
    if (c.base && std::string(c.base) == "System") ++systems;
  }
  // Together with the lookup of every built name in the test above, equal counts leave no room for
  // an extra record.
  EXPECT_EQ(TypeInfo::getDataBaseSize(), built);
  const TypeInfo* system = TypeInfo::find("System");
  ASSERT_NE(system, nullptr);
  unsigned int derived = 0;
  for (const TypeInfo* child = system->getOffshoot(); child; child = child->getLoop()) ++derived;
  EXPECT_EQ(derived, systems);
  // Fixed number beside the derived one: a system dropped from both the table and the registry
  // would still pass the comparison above.
  EXPECT_EQ(systems, 11u);
}

TEST(ProgramRegistry, NoRecordIsUnknownOrWaiting) {
  for (unsigned int i = 0; i < TypeInfo::getDataBaseSize(); ++i) {
    const TypeInfo* record = TypeInfo::getTypeInfo(i);
    EXPECT_NE(findClass(record->getName()), nullptr)
        << record->getName() << " is not a program class";
    // A record without a base is accepted only if its base ID says it has none; any other ID with
    // a null base means the base was never linked.
    EXPECT_TRUE(record->getBase() != nullptr || record->getBaseID() == 0xFFFFFFFFu)
        << record->getName() << " waits for a base that is not registered";
  }
}

TEST(ProgramRegistry, OnlyPlainClassesMakeInstances) {
  // Windows keep their titles as strings; the allocator stays for the whole program.
  if (!AutoString::getAllocator())
    AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
  unsigned int made = 0;
  for (unsigned int i = 0; i < TypeInfo::getDataBaseSize(); ++i) {
    const TypeInfo* record = TypeInfo::getTypeInfo(i);
    // ObjectBase has attribute 0 like the creatable classes yet makes no instance, so it is
    // singled out by the address of its record. Attributes 1 and 2 must both give null.
    if (record->getAttribute() != 0 || record == &ObjectBase::mUniqueTypeInfo) {
      EXPECT_EQ(record->newInstance(), nullptr) << record->getName();
      continue;
    }
    // Files create every other class by name: the object must be complete and of that class.
    ObjectBase* object = record->newInstance();
    ASSERT_NE(object, nullptr) << record->getName();
    // Compares record addresses, so an object that reports its base's record fails even though it
    // was created.
    EXPECT_EQ(object->getTypeInfo(), record) << record->getName();
    // Deleted before the next record is tried, so instances do not pile up in the allocators.
    delete object;
    ++made;
  }
  // ObjectList, Texture and the three texture resources at least.
  EXPECT_GE(made, 5u);
}

TEST(ProgramRegistry, CastFollowsTheRegisteredBases) {
  ObjectBase* object = TextureResourceTGA::getStaticTypeInfo()->newInstance();
  ASSERT_NE(object, nullptr);
  // The expected address comes from the compiler's own conversion, down to the real class and then
  // up to ResourceBase, so the registry's cast is checked against it. The downcast is valid
  // because the object was made from the TextureResourceTGA record.
  ResourceBase* resource = static_cast<TextureResourceTGA*>(object);
  EXPECT_EQ(object->cast<ResourceBase>(), resource);
  EXPECT_NE(object->cast<TextureResource>(), nullptr);
  EXPECT_NE(object->cast<TextureResourceTGA>(), nullptr);
  // A sibling under TextureResource must be refused, and so must Texture below, which shares only
  // ObjectBase with the object.
  EXPECT_EQ(object->cast<TextureResourceBMP>(), nullptr);
  EXPECT_EQ(object->cast<Texture>(), nullptr);
  delete object;
}
