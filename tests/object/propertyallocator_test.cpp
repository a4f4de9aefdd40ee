// The class allocator of properties and control descriptors is set once per process, so these
// tests run in order in a program of their own: first without it, then with the "Property"
// block allocator the application makes.
#include <gtest/gtest.h>

#include "foundation/allocator.h"
#include "object/control.h"
#include "object/property.h"
#include "tests/object/propertytesting.h"
#include "tests/support/everytype.h"

namespace {

// Gives IndirectProperty its getter and setter and TriggerControl its actions. Only the blocks
// these take are measured, so the actions stay empty.
struct Owner {
  unsigned int get() const { return mValue; }
  void set(unsigned int value) { mValue = value; }
  void fire() {}
  void fireWith(unsigned int) {}
  unsigned int mValue = 0;
};

// The block size is fixed and only the count varies: the full pool for the normal test, four
// blocks or one for the death tests.
BlockAllocator* makePropertyAllocator(unsigned int count) {
  return new BlockAllocator(PropertyBase::AllocatorBlockSize, count, "Property", nullptr, true);
}

}  // namespace

// Needs a process in which setAllocator has not yet been called, which the first assertion checks.
// The death tests do not disturb this, because EXPECT_DEATH runs its statement in a child process.
TEST(PropertyAllocator, GlobalHeapUntilOneIsSet) {
  ASSERT_EQ(PropertyBase::getAllocator(), nullptr);
  unsigned int value = 0;
  PropertyBase* property = new ReferenceProperty<unsigned int>("Value", &value, 0);
  ControlBase* control = new PropertyControl(property);
  delete control;
  // Called by hand because a delete expression on a null pointer need not reach the operator. Both
  // operators have to accept null while there is no allocator to ask.
  PropertyBase::operator delete(nullptr);
  ControlBase::operator delete(nullptr);
}

TEST(PropertyAllocator, EveryKindTakesOneBlock) {
  BlockAllocator* allocator = makePropertyAllocator(PropertyBase::AllocatorBlockCount);
  PropertyBase::setAllocator(allocator);
  ASSERT_EQ(PropertyBase::getAllocator(), allocator);
  EXPECT_EQ(allocator->getBlockSize(), PropertyBase::AllocatorBlockSize);
  const char* heap = static_cast<const char*>(allocator->getHeap());

  // The properties keep pointers into store and owner, so both are declared first and outlive
  // them.
  sEveryTypeValues store;
  Owner owner;

  PropertyBase* properties[] = {
      new ReferenceProperty<bool>("B", &store.mBool, 0),
      new ReferenceProperty<signed char>("S8", &store.mS8, 0),
      new ReferenceProperty<short>("S16", &store.mS16, 0),
      new ReferenceProperty<int>("S32", &store.mS32, 0),
      new ReferenceProperty<long long>("S64", &store.mS64, 0),
      new ReferenceProperty<unsigned char>("U8", &store.mU8, 0),
      new ReferenceProperty<unsigned short>("U16", &store.mU16, 0),
      new ReferenceProperty<unsigned int>("U32", &store.mU32, 0),
      new ReferenceProperty<unsigned long long>("U64", &store.mU64, 0),
      new ReferenceProperty<float>("F32", &store.mF32, 0),
      new ReferenceProperty<double>("F64", &store.mF64, 0),
      new ReferenceProperty<sSize>("Size", &store.mSize, 0),
      new ReferenceProperty<sPoint>("Point", &store.mPoint, 0),
      new ReferenceProperty<sRect>("Rect", &store.mRect, 0),
      new ReferenceProperty<sColor>("Color", &store.mColor, 0),
      new ReferenceProperty<sColorF>("ColorF", &store.mColorF, 0),
      new ReferenceProperty<sTexcoord>("Texcoord", &store.mTexcoord, 0),
      new ReferenceProperty<sFixed>("Fixed", &store.mFixed, 0),
      new ReferenceProperty<sVector>("Vector", &store.mVector, 0),
      new ReferenceProperty<AutoString>("String", &store.mString, 0),
      new ReferenceProperty<const char*>("ConstString", &store.mpConstString, 0),
      new IndirectProperty<unsigned int>("Indirect", &owner, &Owner::get, &Owner::set, 0),
  };
  const unsigned int propertyCount = sizeof(properties) / sizeof(properties[0]);
  // The test takes a reference of its own, so that deleting the controls built on entries 3 and 7
  // cannot end those properties before the loop at the end releases them.
  for (PropertyBase* property : properties) property->addRef();
  // With 22 properties the pool must hold exactly 22 blocks. A kind that went to the global heap
  // would leave the sum short.
  EXPECT_EQ(allocator->getUsedSize(), propertyCount * PropertyBase::AllocatorBlockSize);
  for (PropertyBase* property : properties) {
    const char* block = reinterpret_cast<const char*>(property);
    EXPECT_GE(block, heap);
    EXPECT_LT(block, heap + allocator->getHeapSize());
    // A remainder of zero means the pointer is the start of a block, not a place inside one.
    EXPECT_EQ((block - heap) % PropertyBase::AllocatorBlockSize, 0) << property->getName();
  }

  const PropertyControl::sMaskInfo masks[2] = {{"A", 1}, {"B", 2}};
  ControlBase* controls[] = {
      new PropertyControl(properties[3]),
      new PropertyControl(properties[7], masks, 2),
      new TriggerControl<void>("Fire", &owner, &Owner::fire),
      new TriggerControl<unsigned int>("FireWith", &owner, &Owner::fireWith),
  };
  const unsigned int controlCount = sizeof(controls) / sizeof(controls[0]);
  // The duplicate has to take a block of its own, so the count becomes 22 + 4 + 1 = 27 blocks.
  ControlBase* copy = controls[1]->duplicate();
  EXPECT_EQ(allocator->getUsedSize(),
            (propertyCount + controlCount + 1) * PropertyBase::AllocatorBlockSize);

  delete copy;
  for (ControlBase* control : controls) delete control;
  // This drops the reference taken above, the last one left, so each property gives its block back
  // and the used size falls to zero.
  for (PropertyBase* property : properties) property->release();
  EXPECT_EQ(allocator->getUsedSize(), 0u);
}

// Both calls belong to the same child process: the first must succeed there and the second must
// end it with the message.
TEST(PropertyAllocatorDeathTest, SecondAllocatorStops) {
  EXPECT_DEATH(
      {
        PropertyBase::setAllocator(makePropertyAllocator(4));
        PropertyBase::setAllocator(makePropertyAllocator(4));
      },
      "Allocator already set\\.");
}

// The pool has one block. "First" takes it and "Second" finds none, so the pool's message comes
// first and the process stops before a constructor runs on a null address. The ".*" lets the
// second message carry a prefix.
TEST(PropertyAllocatorDeathTest, ExhaustedPoolStopsInsteadOfBuildingOnNull) {
  EXPECT_DEATH(
      {
        PropertyBase::setAllocator(makePropertyAllocator(1));
        unsigned int value = 0;
        new ReferenceProperty<unsigned int>("First", &value, 0);
        new ReferenceProperty<unsigned int>("Second", &value, 0);
      },
      "BlockAllocator : Stack underflow\\.\n.*Not enough memory\\.");
}
