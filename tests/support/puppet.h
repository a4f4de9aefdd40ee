// The track object of the sequence tests and fuzz targets: a property of every animated type
// and triggers of several argument types. Stored sequences name these properties and triggers,
// so the names stay as they are. The triggers append "name value" to the log.
#pragma once

#include <string>
#include <vector>

#include "foundation/autostring.h"
#include "object/control.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/propertylist.h"

// Offers a set of plain fields to sequence code in two forms: a property list that names each
// field, and a control list that wraps those same properties and adds four triggers. The control
// list is built from the property list, so a property added there becomes a control as well.
// Properties are given the addresses of the fields and triggers the object itself, so neither list
// is usable once the object is gone. The triggers leave no trace in the fields, only in a log that
// all instances share.
class Puppet : public ObjectBase {
  QUORVEL_TYPEINFO(Puppet, "ObjectBase")

 public:
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<bool>("flag", &mFlag, 0));
    list.add(new ReferenceProperty<signed char>("s8", &mS8, 0));
    list.add(new ReferenceProperty<short>("s16", &mS16, 0));
    list.add(new ReferenceProperty<int>("s32", &mS32, 0));
    list.add(new ReferenceProperty<long long>("s64", &mS64, 0));
    list.add(new ReferenceProperty<unsigned char>("u8", &mU8, 0));
    list.add(new ReferenceProperty<unsigned short>("u16", &mU16, 0));
    list.add(new ReferenceProperty<unsigned int>("u32", &mU32, 0));
    list.add(new ReferenceProperty<unsigned long long>("u64", &mU64, 0));
    list.add(new ReferenceProperty<float>("f32", &mF32, 0));
    list.add(new ReferenceProperty<double>("f64", &mF64, 0));
    list.add(new ReferenceProperty<sSize>("size", &mSize, 0));
    list.add(new ReferenceProperty<sPoint>("point", &mPoint, 0));
    list.add(new ReferenceProperty<sRect>("rect", &mRect, 0));
    list.add(new ReferenceProperty<sColor>("color", &mColor, 0));
    list.add(new ReferenceProperty<sColorF>("colorf", &mColorF, 0));
    list.add(new ReferenceProperty<sTexcoord>("texcoord", &mTexcoord, 0));
    list.add(new ReferenceProperty<sFixed>("fixed", &mFixed, 0));
    list.add(new ReferenceProperty<sVector>("vector", &mVector, 0));
    list.add(new ReferenceProperty<AutoString>("text", &mText, 0));
  }
  void makeControlList(List<ControlBase>& list) override {
    // Built through makePropertyList so that the controls keep the names and order of the
    // properties.
    PropertyList properties;
    makePropertyList(properties);
    for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it) {
      list.addLast(new PropertyControl(*it));
    }
    // The template argument is the parameter type of the bound method, with void for a method that
    // takes none.
    list.addLast(new TriggerControl<void>("Fire", this, &Puppet::fire));
    list.addLast(new TriggerControl<unsigned int>("Count", this, &Puppet::count));
    list.addLast(new TriggerControl<float>("Scale", this, &Puppet::scale));
    list.addLast(new TriggerControl<bool>("Switch", this, &Puppet::flip));
  }

  void fire() { log().push_back("Fire"); }
  void count(unsigned int n) { log().push_back("Count " + std::to_string(n)); }
  // std::to_string prints six decimals, so scale(0.5f) logs "Scale 0.500000".
  void scale(float f) { log().push_back("Scale " + std::to_string(f)); }
  void flip(bool on) { log().push_back(on ? "Switch on" : "Switch off"); }

  // The log outlives the objects and grows until a caller clears it through the returned
  // reference. A test that compares the whole log has to start from an empty one.
  static std::vector<std::string>& log() {
    static std::vector<std::string> calls;
    return calls;
  }

  bool mFlag = false;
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
  sSize mSize{0, 0};
  sPoint mPoint{0, 0};
  sRect mRect{0, 0, 0, 0};
  sColor mColor{0, 0, 0, 0};
  sColorF mColorF{0, 0, 0, 0};
  sTexcoord mTexcoord{0, 0};
  sFixed mFixed = sFixed::Zero;
  sVector mVector{sFixed::Zero, sFixed::Zero};
  AutoString mText;
};
