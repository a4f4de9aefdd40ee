/*
 * Checks the registry of class records: how records link to their bases, how they are found by
 * name or hash, what they can instantiate and which misuse ends the process. The records at
 * namespace scope, and those behind the classes declared here, register themselves when
 * constructed during static initialisation, so the tests find them in place. The tests share that
 * one registry and depend on it staying unchanged. Whatever would overfill, collide with or
 * release it therefore runs inside EXPECT_DEATH, whose statement executes in a child process.
 */
#include "object/typeinfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "foundation/utils.h"
#include "object/objectbase.h"

namespace {

// Static records of this file register in declaration order, so the two first children come
// before their base and must be adopted by it; the third attaches directly.
TypeInfo gChildA("RegistryChildA", "RegistryBase");
TypeInfo gChildB("RegistryChildB", "RegistryBase");
// A named array rather than a literal, so that a test can compare its address with that of the
// name the registry hands back.
const char kBaseName[] = "RegistryBase";
TypeInfo gBase(kBaseName, "ObjectBase");
TypeInfo gChildC("RegistryChildC", "RegistryBase");
TypeInfo gGrandChild("RegistryGrandChild", "RegistryChildC");
// Its base name is registered nowhere, so this record stays unattached for the whole run and the
// tests over the whole registry have to allow for it.
TypeInfo gOrphan("RegistryOrphan", "RegistryNeverRegistered");
TypeInfo gCollisionTarget("CollisionTarget", nullptr);

// Differs from "CollisionTarget" but has the same CRC-32/MPEG-2.
const char kCollidingName[] = "Collide_fh8aC";

}  // namespace

// Classes declared through the macro, one per form.
class RegistryShape : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(RegistryShape, "ObjectBase")
  virtual int corners() const = 0;
};

class RegistrySquare : public RegistryShape {
  QUORVEL_TYPEINFO(RegistrySquare, "RegistryShape")
  int corners() const override { return 4; }
};

class RegistryManager : public ObjectBase {
  QUORVEL_TYPEINFO_SINGLETON(RegistryManager, "ObjectBase")
  static RegistryManager* create() { return new RegistryManager; }

 private:
  RegistryManager() {}
};

// The specialisation must be declared before anything instantiates the general template for this
// class, which has no default constructor. Its definition has to wait until the class is complete,
// hence the split around the class.
class RegistryViewer;
template <>
inline ObjectBase* makeTypeInstance<RegistryViewer>();

// Made by its record with its one pointer null.
class RegistryViewer : public ObjectBase {
  QUORVEL_TYPEINFO(RegistryViewer, "ObjectBase")
  explicit RegistryViewer(int* target) : mpTarget(target) {}
  int* mpTarget;
};

template <>
inline ObjectBase* makeTypeInstance<RegistryViewer>() {
  return new RegistryViewer(nullptr);
}

// Spells out by hand what the other classes get from a macro: the virtual getter gives the record
// of the object's real class, the static one needs no object.
class RegistryCell : public ObjectBase {
 public:
  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }
  static UniqueTypeInfo<RegistryCell> mTypeInfo;
};
UniqueTypeInfo<RegistryCell> RegistryCell::mTypeInfo("RegistryCell", "ObjectBase");

// The links form a tree: getOffshoot gives the first child and getLoop the next sibling. A and B
// wait for the base, which adopts them as B, A; C registers later and goes in front, giving C, B,
// A.
TEST(TypeRegistry, RecordsRegisteredBeforeTheirBaseAreAdopted) {
  EXPECT_EQ(gChildA.getBase(), &gBase);
  EXPECT_EQ(gChildB.getBase(), &gBase);
  EXPECT_EQ(gChildC.getBase(), &gBase);
  EXPECT_EQ(gChildA.getBaseID(), gBase.getID());
  // Adopted records come in reverse registration order, later attachments in front of them.
  EXPECT_EQ(gBase.getOffshoot(), &gChildC);
  EXPECT_EQ(gChildC.getLoop(), &gChildB);
  EXPECT_EQ(gChildB.getLoop(), &gChildA);
  EXPECT_EQ(gChildA.getLoop(), nullptr);
  EXPECT_EQ(gGrandChild.getBase(), &gChildC);
  EXPECT_EQ(gChildC.getOffshoot(), &gGrandChild);
  EXPECT_EQ(gGrandChild.getOffshoot(), nullptr);
  EXPECT_TRUE(gBase.isDerivedFrom("ObjectBase"));
}

TEST(TypeRegistry, RecordWhoseBaseNeverComesKeepsWaiting) {
  EXPECT_EQ(gOrphan.getBase(), nullptr);
  // The hash of the awaited name is kept while the base pointer is null; this is what tells a
  // waiting record from a root.
  EXPECT_EQ(gOrphan.getBaseID(), Utils::hash("RegistryNeverRegistered"));
  EXPECT_FALSE(gOrphan.isDerivedFrom("ObjectBase"));
  EXPECT_TRUE(gOrphan.isDerivedFrom(gOrphan));
}

TEST(TypeRegistry, RootRecordHasNoBase) {
  const TypeInfo* root = TypeInfo::find("ObjectBase");
  ASSERT_EQ(root, &ObjectBase::mUniqueTypeInfo);
  EXPECT_EQ(root->getBase(), nullptr);
  EXPECT_EQ(root->getBaseID(), 0xFFFFFFFFu);
  EXPECT_EQ(root->getAttribute(), 0u);
  EXPECT_EQ(root->getID(), Utils::hash("ObjectBase"));
  EXPECT_EQ(root->newInstance(), nullptr);
}

TEST(TypeRegistry, NameIsTheRegistrysOwnCopy) {
  EXPECT_STREQ(gBase.getName(), kBaseName);
  // Compares addresses, not text: the line before has already shown that the characters agree.
  EXPECT_NE(gBase.getName(), kBaseName);
}

TEST(TypeRegistry, FindByIdAndByName) {
  EXPECT_EQ(TypeInfo::find(Utils::hash("RegistryChildB")), &gChildB);
  EXPECT_EQ(TypeInfo::find("RegistryChildB"), &gChildB);
  EXPECT_EQ(TypeInfo::find("NoSuchClass"), nullptr);
  EXPECT_EQ(TypeInfo::find(Utils::hash("NoSuchClass")), nullptr);
  // Readers pass the text of a missing attribute.
  EXPECT_EQ(TypeInfo::find(static_cast<const char*>(nullptr)), nullptr);
}

TEST(TypeRegistry, IsDerivedFrom) {
  struct Case {
    const TypeInfo* record;
    const char* base;
    bool derived;
  };
  const Case kCases[] = {
      {&gChildA, "RegistryChildA", true}, {&gChildA, "RegistryBase", true},
      {&gChildA, "ObjectBase", true},     {&gGrandChild, "RegistryBase", true},
      {&gBase, "RegistryChildA", false},  {&gChildA, "RegistryChildB", false},
      {&gChildA, "NoSuchClass", false},   {&ObjectBase::mUniqueTypeInfo, "RegistryBase", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.record->isDerivedFrom(c.base), c.derived) << c.record->getName() << " " << c.base;
    EXPECT_EQ(c.record->isDerivedFrom(Utils::hash(c.base)), c.derived) << c.base;
    // For "NoSuchClass" this is null, so that row also covers the pointer overload with no record,
    // which must answer false.
    const TypeInfo* base = TypeInfo::find(c.base);
    EXPECT_EQ(c.record->isDerivedFrom(base), c.derived) << c.base;
  }
  EXPECT_TRUE(gChildA.isDerivedFrom(gBase));
  EXPECT_FALSE(gChildA.isDerivedFrom(static_cast<const TypeInfo*>(nullptr)));
}

TEST(TypeRegistry, EnumerationVisitsEveryRecordOnce) {
  const unsigned int size = TypeInfo::getDataBaseSize();
  std::set<const TypeInfo*> seen;
  for (unsigned int i = 0; i < size; ++i) {
    const TypeInfo* record = TypeInfo::getTypeInfo(i);
    EXPECT_TRUE(seen.insert(record).second) << record->getName();
    EXPECT_EQ(TypeInfo::find(record->getName()), record);
  }
  EXPECT_EQ(seen.size(), size);
  for (const TypeInfo* record : {&gChildA, &gBase, &gOrphan, &ObjectBase::mUniqueTypeInfo}) {
    EXPECT_EQ(seen.count(record), 1u) << record->getName();
  }
  // This file's records were reached in declaration order.
  unsigned int a = size, b = size;
  // Both indices start at size, meaning not found. The counts above have shown both records to be
  // present, so the comparison below cannot pass merely because the base was missed.
  for (unsigned int i = 0; i < size; ++i) {
    if (TypeInfo::getTypeInfo(i) == &gChildA) a = i;
    if (TypeInfo::getTypeInfo(i) == &gBase) b = i;
  }
  EXPECT_LT(a, b);
}

TEST(TypeRegistry, MacroRecordsCarryNameBaseAndAttribute) {
  struct Case {
    const TypeInfo* record;
    const char* name;
    const char* base;
    unsigned int attribute;
  };
  const Case kCases[] = {
      {RegistryShape::getStaticTypeInfo(), "RegistryShape", "ObjectBase", 1},
      {RegistrySquare::getStaticTypeInfo(), "RegistrySquare", "RegistryShape", 0},
      {RegistryManager::getStaticTypeInfo(), "RegistryManager", "ObjectBase", 2},
      {RegistryViewer::getStaticTypeInfo(), "RegistryViewer", "ObjectBase", 0},
      {RegistryCell::getStaticTypeInfo(), "RegistryCell", "ObjectBase", 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TypeInfo::find(c.name), c.record) << c.name;
    // An assertion that ends the test, because the next line dereferences the base.
    ASSERT_NE(c.record->getBase(), nullptr) << c.name;
    EXPECT_STREQ(c.record->getBase()->getName(), c.base) << c.name;
    EXPECT_EQ(c.record->getAttribute(), c.attribute) << c.name;
  }
}

TEST(TypeRegistry, NewInstanceMakesOnlyInstantiableClasses) {
  EXPECT_EQ(RegistryShape::getStaticTypeInfo()->newInstance(), nullptr);
  EXPECT_EQ(RegistryManager::getStaticTypeInfo()->newInstance(), nullptr);
  // A bare record has no C++ class behind it, so there is nothing to make.
  EXPECT_EQ(gBase.newInstance(), nullptr);

  for (const TypeInfo* record :
       {RegistrySquare::getStaticTypeInfo(), RegistryViewer::getStaticTypeInfo(),
        RegistryCell::getStaticTypeInfo()}) {
    ObjectBase* object = record->newInstance();
    ASSERT_NE(object, nullptr) << record->getName();
    // Asking through the virtual getter proves that the object is of the record's own class and
    // not of a base.
    EXPECT_EQ(object->getTypeInfo(), record) << record->getName();
    delete object;
  }
  ObjectBase* viewer = TypeInfo::find("RegistryViewer")->newInstance();
  EXPECT_EQ(static_cast<RegistryViewer*>(viewer)->mpTarget, nullptr);
  delete viewer;
  delete RegistryManager::create();
}

TEST(TypeRegistryDeathTest, RegisteringANameTwiceIsACollision) {
  EXPECT_DEATH({ TypeInfo again("RegistryBase", "ObjectBase"); }, "TypeInfo collision detected\\.");
  // Another name with the same hash collides the same way.
  ASSERT_EQ(Utils::hash(kCollidingName), Utils::hash("CollisionTarget"));
  EXPECT_DEATH({ TypeInfo again(kCollidingName, nullptr); }, "TypeInfo collision detected\\.");
}

TEST(TypeRegistryDeathTest, LookupOfACollidingNameStops) {
  // The capital C matters: a lookup stops with "Collision", a registration with "collision". The
  // child record below has a fresh name of its own and stops while looking up its base, hence the
  // capital there too.
  EXPECT_DEATH(TypeInfo::find(kCollidingName), "TypeInfo Collision detected\\.");
  EXPECT_DEATH(gChildA.isDerivedFrom(kCollidingName), "TypeInfo Collision detected\\.");
  EXPECT_DEATH({ TypeInfo child("RegistryCollidingChild", kCollidingName); },
               "TypeInfo Collision detected\\.");
}

TEST(TypeRegistryDeathTest, NamesBeyondTheNameBufferStop) {
  // All names with their terminators may fill one byte less than the buffer.
  const std::string name(TypeInfo::NameBufferSize - 1, 'n');
  // The name's characters and its terminator take exactly NameBufferSize bytes, one more than may
  // be used.
  EXPECT_DEATH({ TypeInfo huge(name.c_str(), nullptr); }, "TypeInfo name buffer overflow\\.");

  // The names are packed one after the other, so the bytes used are their lengths and NULs.
  std::size_t used = 0;
  for (unsigned int i = 0; i < TypeInfo::getDataBaseSize(); ++i) {
    used += std::strlen(TypeInfo::getTypeInfo(i)->getName()) + 1;
  }
  // Leaves room for the terminator as well. With a buffer of 100 bytes and 40 used, the name gets
  // 58 characters, 59 bytes with its NUL, which brings the total to the permitted 99. The "fitted"
  // output proves that this one was accepted and that the following "x" caused the stop.
  const std::string fitting(TypeInfo::NameBufferSize - 1 - used - 1, 'f');
  EXPECT_DEATH(
      {
        new TypeInfo(fitting.c_str(), nullptr);
        std::fputs("fitted\n", stderr);
        new TypeInfo("x", nullptr);
      },
      "fitted\n.*TypeInfo name buffer overflow\\.");
}

TEST(TypeRegistryDeathTest, The65537thRecordStops) {
  // Names that differ only within four bytes have distinct CRC-32s, so none collides on the way.
  EXPECT_DEATH(
      {
        char name[] = "Overflow....";
        for (unsigned int i = TypeInfo::getDataBaseSize(); i <= TypeInfo::DataBaseCapacity; ++i) {
          // Writes the low 16 bits of i as four letters from a to p, lowest digit first: 0x0123
          // gives "Overflowdcba". At 65536 the letters wrap round to "aaaa", which is still unused
          // because the loop starts above zero. The one array can be reused since the registry
          // copies each name.
          for (int digit = 0; digit < 4; ++digit) {
            name[8 + digit] = static_cast<char>('a' + ((i >> (4 * digit)) & 15));
          }
          if (i == TypeInfo::DataBaseCapacity) std::fputs("full\n", stderr);
          // Allocated and never deleted, because destroying a record would release the registry in
          // the middle of the filling.
          new TypeInfo(name, nullptr);
        }
      },
      "full\n.*TypeInfo database overflow\\.");
}

// The inner braces end the record's lifetime before the lookup. The id passed is arbitrary, as the
// stop comes before any search could matter.
TEST(TypeRegistryDeathTest, LookupAfterTheRegistryIsReleasedStops) {
  // The first record destroyed releases the registry, as at exit.
  EXPECT_DEATH(
      {
        { TypeInfo temporary("RegistryTemporary", nullptr); }
        TypeInfo::find(1u);
      },
      "Database is not constructed\\.");
}

TEST(TypeRegistry, EveryRecordFindsItsBase) {
  // Apart from this file's deliberate orphan, no record of the object model waits for a base.
  for (unsigned int i = 0; i < TypeInfo::getDataBaseSize(); ++i) {
    const TypeInfo* record = TypeInfo::getTypeInfo(i);
    if (record == &gOrphan) continue;
    // A null base is accepted only together with the id 0xFFFFFFFF, the mark of a record declared
    // without a base. A misspelt base name in a class declaration leaves a null base with an
    // ordinary hash and fails here.
    EXPECT_TRUE(record->getBase() != nullptr || record->getBaseID() == 0xFFFFFFFFu)
        << record->getName() << " waits for a base that is not registered";
  }
}
