// An object with one property of every type code: the values of the codes 1 to 21 with their
// reference properties, for the property tests, the XML tests and the XML fuzz target. The
// values can be published under other names (the fuzz target names them after their types).
#pragma once

#include "foundation/autostring.h"
#include "foundation/types.h"
#include "object/objectbase.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/propertylist.h"

struct sEveryTypeValues {
  static const unsigned int kValueNum = 21;
  // The names of EveryType, in type-code order.
  static constexpr const char* kNames[kValueNum] = {"Bool",       "S8",    "S16",    "S32",
                                                    "S64",        "U8",    "U16",    "U32",
                                                    "U64",        "F32",   "F64",    "Size",
                                                    "Point",      "Rect",  "Color",  "ColorF",
                                                    "Texcoord",   "Fixed", "Vector", "String",
                                                    "ConstString"};

  // One reference property per value, in type-code order, under the given names.
  void addProperties(PropertyList& list, const char* const* names = kNames) {
    list.add(new ReferenceProperty<bool>(names[0], &mBool, 0));
    list.add(new ReferenceProperty<signed char>(names[1], &mS8, 0));
    list.add(new ReferenceProperty<short>(names[2], &mS16, 0));
    list.add(new ReferenceProperty<int>(names[3], &mS32, 0));
    list.add(new ReferenceProperty<long long>(names[4], &mS64, 0));
    list.add(new ReferenceProperty<unsigned char>(names[5], &mU8, 0));
    list.add(new ReferenceProperty<unsigned short>(names[6], &mU16, 0));
    list.add(new ReferenceProperty<unsigned int>(names[7], &mU32, 0));
    list.add(new ReferenceProperty<unsigned long long>(names[8], &mU64, 0));
    list.add(new ReferenceProperty<float>(names[9], &mF32, 0));
    list.add(new ReferenceProperty<double>(names[10], &mF64, 0));
    list.add(new ReferenceProperty<sSize>(names[11], &mSize, 0));
    list.add(new ReferenceProperty<sPoint>(names[12], &mPoint, 0));
    list.add(new ReferenceProperty<sRect>(names[13], &mRect, 0));
    list.add(new ReferenceProperty<sColor>(names[14], &mColor, 0));
    list.add(new ReferenceProperty<sColorF>(names[15], &mColorF, 0));
    list.add(new ReferenceProperty<sTexcoord>(names[16], &mTexcoord, 0));
    list.add(new ReferenceProperty<sFixed>(names[17], &mFixed, 0));
    list.add(new ReferenceProperty<sVector>(names[18], &mVector, 0));
    list.add(new ReferenceProperty<AutoString>(names[19], &mString, 0));
    list.add(new ReferenceProperty<const char*>(names[20], &mpConstString, 0));
  }

  bool mBool = false;
  signed char mS8 = 0;
  short mS16 = 0;
  int mS32 = 0;
  long long mS64 = 0;
  unsigned char mU8 = 0;
  unsigned short mU16 = 0;
  unsigned int mU32 = 0;
  unsigned long long mU64 = 0;
  float mF32 = 0;
  double mF64 = 0;
  sSize mSize = sSize(0, 0);
  sPoint mPoint = sPoint(0, 0);
  sRect mRect = sRect::Zero;
  sColor mColor = sColor(0, 0, 0, 0);
  sColorF mColorF = sColorF(0, 0, 0, 0);
  sTexcoord mTexcoord = sTexcoord(0, 0);
  sFixed mFixed = sFixed::Zero;
  sVector mVector = sVector(sFixed::Zero, sFixed::Zero);
  AutoString mString;
  const char* mpConstString = "fixed text";
};

// The values above, then "Object" (a shared object slot, type code 22, owning what it holds)
// and "Array" (three ints).
class EveryType : public ObjectBase, public sEveryTypeValues {
  QUORVEL_TYPEINFO(EveryType, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    addProperties(list);
    list.add(new ObjectProperty("Object", &mpObject, false, 0));
    list.add(new ReferenceProperty<int>("Array", mArray, 3));
  }
  ~EveryType() override { delete mpObject; }

  ObjectBase* mpObject = nullptr;
  int mArray[3] = {0, 0, 0};
};
