// The class allocator of properties and control descriptors is set once per process, so these
// tests run in order in a program of their own: first without it, then with the "Property"
// block allocator the application makes.
#include <gtest/gtest.h>

#include "foundation/allocator.h"
#include "object/control.h"
#include "object/property.h"
#include "tests/object/propertytesting.h"

namespace {

struct Owner {
  unsigned int get() const { return mValue; }
  void set(unsigned int value) { mValue = value; }
  void fire() {}
  void fireWith(unsigned int) {}
  unsigned int mValue = 0;
};

BlockAllocator* makePropertyAllocator(unsigned int count) {
  return new BlockAllocator(PropertyBase::AllocatorBlockSize, count, "Property", nullptr, true);
}

}  // namespace

TEST(PropertyAllocator, GlobalHeapUntilOneIsSet) {
  ASSERT_EQ(PropertyBase::getAllocator(), nullptr);
  unsigned int value = 0;
  PropertyBase* property = new ReferenceProperty<unsigned int>("Value", &value, 0);
  ControlBase* control = new PropertyControl(property);
  delete control;
  PropertyBase::operator delete(nullptr);
  ControlBase::operator delete(nullptr);
}

TEST(PropertyAllocator, EveryKindTakesOneBlock) {
  BlockAllocator* allocator = makePropertyAllocator(PropertyBase::AllocatorBlockCount);
  PropertyBase::setAllocator(allocator);
  ASSERT_EQ(PropertyBase::getAllocator(), allocator);
  EXPECT_EQ(allocator->getBlockSize(), PropertyBase::AllocatorBlockSize);
  const char* heap = static_cast<const char*>(allocator->getHeap());

  struct Store {
    bool b;
    signed char s8;
    short s16;
    int s32;
    long long s64;
    unsigned char u8;
    unsigned short u16;
    unsigned int u32;
    unsigned long long u64;
    float f32;
    double f64;
    sSize size;
    sPoint point;
    sRect rect;
    sColor color;
    sColorF colorf;
    sTexcoord texcoord;
    sFixed fixed;
    sVector vector;
    AutoString string;
    const char* constString;
  } store{};
  Owner owner;

  PropertyBase* properties[] = {
      new ReferenceProperty<bool>("B", &store.b, 0),
      new ReferenceProperty<signed char>("S8", &store.s8, 0),
      new ReferenceProperty<short>("S16", &store.s16, 0),
      new ReferenceProperty<int>("S32", &store.s32, 0),
      new ReferenceProperty<long long>("S64", &store.s64, 0),
      new ReferenceProperty<unsigned char>("U8", &store.u8, 0),
      new ReferenceProperty<unsigned short>("U16", &store.u16, 0),
      new ReferenceProperty<unsigned int>("U32", &store.u32, 0),
      new ReferenceProperty<unsigned long long>("U64", &store.u64, 0),
      new ReferenceProperty<float>("F32", &store.f32, 0),
      new ReferenceProperty<double>("F64", &store.f64, 0),
      new ReferenceProperty<sSize>("Size", &store.size, 0),
      new ReferenceProperty<sPoint>("Point", &store.point, 0),
      new ReferenceProperty<sRect>("Rect", &store.rect, 0),
      new ReferenceProperty<sColor>("Color", &store.color, 0),
      new ReferenceProperty<sColorF>("ColorF", &store.colorf, 0),
      new ReferenceProperty<sTexcoord>("Texcoord", &store.texcoord, 0),
      new ReferenceProperty<sFixed>("Fixed", &store.fixed, 0),
      new ReferenceProperty<sVector>("Vector", &store.vector, 0),
      new ReferenceProperty<AutoString>("String", &store.string, 0),
      new ReferenceProperty<const char*>("ConstString", &store.constString, 0),
      new IndirectProperty<unsigned int>("Indirect", &owner, &Owner::get, &Owner::set, 0),
  };
  const unsigned int propertyCount = sizeof(properties) / sizeof(properties[0]);
  for (PropertyBase* property : properties) property->addRef();
  EXPECT_EQ(allocator->getUsedSize(), propertyCount * PropertyBase::AllocatorBlockSize);
  for (PropertyBase* property : properties) {
    const char* block = reinterpret_cast<const char*>(property);
    EXPECT_GE(block, heap);
    EXPECT_LT(block, heap + allocator->getHeapSize());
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
  ControlBase* copy = controls[1]->duplicate();
  EXPECT_EQ(allocator->getUsedSize(),
            (propertyCount + controlCount + 1) * PropertyBase::AllocatorBlockSize);

  delete copy;
  for (ControlBase* control : controls) delete control;
  for (PropertyBase* property : properties) property->release();
  EXPECT_EQ(allocator->getUsedSize(), 0u);
}

TEST(PropertyAllocatorDeathTest, SecondAllocatorStops) {
  EXPECT_DEATH(
      {
        PropertyBase::setAllocator(makePropertyAllocator(4));
        PropertyBase::setAllocator(makePropertyAllocator(4));
      },
      "Allocator already set\\.");
}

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
