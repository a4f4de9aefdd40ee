/*
 * Checks type records, copying between objects by their published properties, and the making of
 * editor widgets. A class publishes members by adding descriptors that hold the members'
 * addresses; copyProperties pairs the descriptors of two objects by name and type, while
 * makeUIList passes the descriptors from makeControlList to the editor factory. The factory's
 * makers and the count of deleted properties are global, so tests set or reset them before use and
 * clear the makers afterwards.
 */
#include "object/objectbase.h"

#include <gtest/gtest.h>

#include "foundation/allocator.h"
#include "object/control.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "object/upcalls.h"
#include "tests/object/propertytesting.h"

namespace {

// Shared by the tests of makeUIList, which set it to 0 before the call they measure.
int gDeletedProperties = 0;
// Counts its own destruction, which shows whether a control that is deleted takes its property
// with it.
template <typename T>
class CountedProperty : public ReferenceProperty<T> {
 public:
  using ReferenceProperty<T>::ReferenceProperty;
  ~CountedProperty() override { ++gDeletedProperties; }
};

}  // namespace

// Publishes one property for each of several value types, so that a single copy exercises them
// all. The descriptors point into this object, so a list must not be used after the object is
// gone.
class CopyShape : public ObjectBase {
  QUORVEL_TYPEINFO(CopyShape, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("Speed", &mSpeed, 0));
    list.add(new ReferenceProperty<bool>("Visible", &mVisible, 0));
    list.add(new ReferenceProperty<sFixed>("Scale", &mScale, 0));
    list.add(new ReferenceProperty<AutoString>("Label", &mLabel, 0));
    list.add(new ReferenceProperty<const char*>("Kind", &mpKind, 0));
    list.add(new ReferenceProperty<sRect>("Bounds", &mBounds, 0));
    // An array property of three elements; a copy handles the current one, which is element 0
    // unless another is selected.
    list.add(new ReferenceProperty<unsigned int>("Layers", mLayers, 3));
  }
  int mSpeed = 0;
  bool mVisible = false;
  sFixed mScale = sFixed::Zero;
  AutoString mLabel;
  const char* mpKind = "shape";
  sRect mBounds = sRect::Zero;
  unsigned int mLayers[3] = {0, 0, 0};
};

// Publishes its base's properties first, then its own.
class CopyCircle : public CopyShape {
  QUORVEL_TYPEINFO(CopyCircle, "CopyShape")
  void makePropertyList(PropertyList& list) override {
    // The call to the base comes first and so fixes the order: the seven properties of the shape
    // take indexes 0 to 6, and "Radius" gets 7.
    CopyShape::makePropertyList(list);
    list.add(new ReferenceProperty<float>("Radius", &mRadius, 0));
  }
  float mRadius = 0;
};

// "Speed" of another type: not a match.
class CopyRunner : public ObjectBase {
  QUORVEL_TYPEINFO(CopyRunner, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<unsigned int>("Speed", &mSpeed, 0));
    list.add(new ReferenceProperty<bool>("Visible", &mVisible, 0));
  }
  unsigned int mSpeed = 0;
  bool mVisible = false;
};

// Publishes nothing, for the cases where one side of a copy, or the list of controls, is empty.
class CopyEmpty : public ObjectBase {
  QUORVEL_TYPEINFO(CopyEmpty, "ObjectBase")
};

// Two of the three controls hold a counted property and the trigger holds none, so deleting all
// the controls raises the count by 2.
class Inspected : public ObjectBase {
  QUORVEL_TYPEINFO(Inspected, "ObjectBase")
  void makeControlList(List<ControlBase>& list) override {
    list.addLast(new PropertyControl(new CountedProperty<int>("Speed", &mSpeed, 0)));
    list.addLast(new PropertyControl(new CountedProperty<float>("Weight", &mWeight, 0)));
    list.addLast(new TriggerControl<void>("Reset", this, &Inspected::reset));
  }
  void reset() {}
  int mSpeed = 0;
  float mWeight = 0;
};

TEST(ObjectBase, CastTestsTheClass) {
  CopyCircle circle;
  // The casts start from the base type, so the answer has to come from the object's type record
  // and not from the static type of the pointer.
  ObjectBase* object = &circle;
  EXPECT_EQ(object->cast<CopyCircle>(), &circle);
  EXPECT_EQ(object->cast<CopyShape>(), static_cast<CopyShape*>(&circle));
  EXPECT_EQ(object->cast<CopyRunner>(), nullptr);
  CopyShape shape;
  // A cast down fails when the object is only a shape, even though the classes are related.
  EXPECT_EQ(static_cast<ObjectBase*>(&shape)->cast<CopyCircle>(), nullptr);
  const ObjectBase* constant = &circle;
  EXPECT_EQ(constant->cast<CopyShape>(), static_cast<const CopyShape*>(&circle));
  EXPECT_EQ(constant->cast<CopyRunner>(), nullptr);
}

TEST(ObjectBase, RootRecord) {
  // Declares no type record of its own, so it reports the one inherited from the root.
  struct Plain : ObjectBase {};
  Plain plain;
  EXPECT_EQ(plain.getTypeInfo(), &ObjectBase::mUniqueTypeInfo);
  // The macro names the base as a string, and getBase must lead from it to the record of that
  // class.
  EXPECT_EQ(CopyShape::getStaticTypeInfo()->getBase(), &ObjectBase::mUniqueTypeInfo);
  EXPECT_EQ(CopyCircle().getTypeInfo(), CopyCircle::getStaticTypeInfo());
}

TEST(ObjectBase, DerivedListHoldsTheBasePropertiesFirst) {
  CopyCircle circle;
  PropertyList list;
  circle.makePropertyList(list);
  // An assertion that stops the test, because index 7 is read below.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_STREQ((*list.begin())->getName(), "Speed");
  EXPECT_STREQ(list[7]->getName(), "Radius");
}

TEST(ObjectBase, CopyPropertiesCopiesMatchingNameAndType) {
  CopyShape source;
  source.mSpeed = 12;
  source.mVisible = true;
  source.mScale = sFixed::Half;
  source.mLabel = "copied";
  source.mpKind = "source";
  source.mBounds = sRect(1, 2, 3, 4);
  source.mLayers[0] = 5;
  // The classes differ on purpose: descriptors are matched, not classes, so a shape can fill the
  // shape part of a circle.
  CopyCircle destination;
  destination.mRadius = 2.0f;
  destination.copyProperties(&source);
  EXPECT_EQ(destination.mSpeed, 12);
  EXPECT_TRUE(destination.mVisible);
  EXPECT_EQ(destination.mScale, sFixed::Half);
  EXPECT_EQ(destination.mLabel, "copied");
  EXPECT_FALSE(destination.mBounds != sRect(1, 2, 3, 4));
  // The current element only; a "const string" cannot be written.
  EXPECT_EQ(destination.mLayers[0], 5u);
  EXPECT_STREQ(destination.mpKind, "shape");
  // What the source lacks stays.
  EXPECT_EQ(destination.mRadius, 2.0f);
}

TEST(ObjectBase, CopyPropertiesSkipsAnotherTypeOfTheSameName) {
  CopyShape source;
  source.mSpeed = 12;
  source.mVisible = true;
  CopyRunner destination;
  // The source offers an int of 12 under the same name as this unsigned int, so 3 must stay.
  // "Visible" comes after it in the list and is still copied: a mismatch skips one property and
  // does not end the copy.
  destination.mSpeed = 3;
  destination.copyProperties(&source);
  EXPECT_EQ(destination.mSpeed, 3u);
  EXPECT_TRUE(destination.mVisible);

  CopyEmpty empty;
  CopyShape untouched;
  untouched.mSpeed = 8;
  // With nothing published by the source, no property finds a partner and the 8 stays.
  untouched.copyProperties(&empty);
  EXPECT_EQ(untouched.mSpeed, 8);
  // The opposite case, a destination with nothing to write to; the call just has to return.
  empty.copyProperties(&source);
}

// Holds one shape in place and points at another through an unstable slot.
class CopyScene : public ObjectBase {
  QUORVEL_TYPEINFO(CopyScene, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    // The two descriptors differ in what they are bound to: this one to an object that is part of
    // the scene, the next to a pointer that may change.
    list.add(new ObjectProperty("Hero", &mHero, 0));
    list.add(new ObjectProperty("Target", &mpTarget, false, 0));
  }
  CopyShape mHero;
  CopyShape* mpTarget = nullptr;
};

TEST(ObjectBase, CopyPropertiesCopiesIntoHeldObjects) {
  CopyShape target;
  CopyScene source;
  source.mHero.mSpeed = 21;
  source.mHero.mLabel = "hero";
  // After the copy both scenes point at this one shape. Neither deletes it, and it is declared
  // first so that it outlives them.
  source.mpTarget = &target;
  CopyScene destination;
  destination.copyProperties(&source);
  // The embedded object takes the values, recursively; the slot takes the pointer.
  EXPECT_EQ(destination.mHero.mSpeed, 21);
  EXPECT_EQ(destination.mHero.mLabel, "hero");
  EXPECT_EQ(destination.mpTarget, &target);
}

TEST(ObjectBase, MakeUIListDeletesEveryDescriptor) {
  Inspected inspected;
  gDeletedProperties = 0;
  List<UIBase> widgets;
  inspected.makeUIList(widgets);
  // No editor is made without the editor factory; the descriptors and their properties are gone.
  EXPECT_TRUE(widgets.empty());
  // One for "Speed" and one for "Weight": a control is deleted even when no widget came of it.
  EXPECT_EQ(gDeletedProperties, 2);

  CopyEmpty empty;
  empty.makeUIList(widgets);
  EXPECT_TRUE(widgets.empty());
}

// Stand-in editors: the widget is the address of a token naming the maker.
char gWidgetTokens[2];
// The results serve as addresses to compare. No UIBase lives there, so nothing may be called or
// deleted through them.
UIBase* makeIntegerEditor(ControlBase*) { return reinterpret_cast<UIBase*>(&gWidgetTokens[0]); }
UIBase* makeTriggerEditor(ControlBase*) { return reinterpret_cast<UIBase*>(&gWidgetTokens[1]); }

TEST(ObjectBase, MakeUIListAppendsTheFactorysWidgetsInDescriptorOrder) {
  // Only int properties and triggers get a maker, which leaves the float without one.
  EditorFactory::setPropertyMaker(ePropertyS32, makeIntegerEditor);
  EditorFactory::setTriggerMaker(makeTriggerEditor);
  Inspected inspected;
  gDeletedProperties = 0;
  List<UIBase> widgets;
  inspected.makeUIList(widgets);
  // "Weight" (f32) has no editor here: it is left out, its descriptor deleted all the same.
  ASSERT_EQ(widgets.size(), 2u);
  // "Speed" comes first and "Reset" second, as in makeControlList; the skipped "Weight" leaves no
  // gap between them.
  EXPECT_EQ(*widgets.begin(), reinterpret_cast<UIBase*>(&gWidgetTokens[0]));
  EXPECT_EQ(*++widgets.begin(), reinterpret_cast<UIBase*>(&gWidgetTokens[1]));
  EXPECT_EQ(gDeletedProperties, 2);
  // The makers would outlast this test, and the test above expects that none are set.
  EditorFactory::setPropertyMaker(ePropertyS32, nullptr);
  EditorFactory::setTriggerMaker(nullptr);
}

TEST(ObjectBase, AllocatesFromTheGlobalAllocator) {
  AllocatorBase* global = AllocatorBase::getGlobalAllocator();
  const unsigned int before = global->getUsedSize();
  ObjectBase* object = new CopyShape;
  // Asks only that the used size grows, since the exact amount depends on the allocator.
  EXPECT_GT(global->getUsedSize(), before);
  // The block must suit a member of any ordinary alignment, as memory from the standard operator
  // new does.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % alignof(std::max_align_t), 0u);
  delete object;
  // The array forms of new and delete have to use the same allocator as the single ones.
  CopyEmpty* objects = new CopyEmpty[3];
  EXPECT_GT(global->getUsedSize(), before);
  delete[] objects;
  // An exact match this time: the single shape and the array must both have been returned in full.
  EXPECT_EQ(global->getUsedSize(), before);
}
