// What the two sequence file targets share: a track class with a property of every animated
// type and triggers of several argument types (named as in the tests, so the corpus files of
// the tests play here too), a byte sink for the native form, and a run of a player over what
// was read, whose reads of the records the sanitizers watch.
#pragma once

#include <string>

#include "object/control.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresource.h"

namespace fuzzing {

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
    PropertyList properties;
    makePropertyList(properties);
    for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it) {
      list.addLast(new PropertyControl(*it));
    }
    list.addLast(new TriggerControl<void>("Fire", this, &Puppet::fire));
    list.addLast(new TriggerControl<unsigned int>("Count", this, &Puppet::count));
    list.addLast(new TriggerControl<float>("Scale", this, &Puppet::scale));
    list.addLast(new TriggerControl<bool>("Switch", this, &Puppet::flip));
  }
  void fire() { ++mFired; }
  void count(unsigned int n) { mFired += n; }
  void scale(float f) { mF32 = f; }
  void flip(bool on) { mFlag = on; }

  unsigned int mFired = 0;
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

// A binary stream that collects what is written.
class BinarySink : public Stream, public BinaryStreamAccessor {
 public:
  BinarySink() : Stream("sink") {}
  int seek(int, unsigned int) override { return 0; }
  unsigned int getLength() const override { return static_cast<unsigned int>(mBytes.size()); }
  TextStreamAccessor* getTextAccessor() override { return nullptr; }
  BinaryStreamAccessor* getBinaryAccessor() override { return this; }
  unsigned int getPosition() const override { return getLength(); }
  bool close() override { return true; }
  void discard() override {}
  unsigned int read(void*, unsigned int) override { return 0; }
  unsigned int write(void const* data, unsigned int n) override {
    mBytes.append(static_cast<const char*>(data), n);
    return n;
  }
  std::string mBytes;
};

// Binds a player, plays through the whole range with steps of several sizes and seeks.
inline void play(SequencerResource* sequence) {
  Sequencer player(nullptr);
  player.setResource(sequence);
  player.play();
  const float steps[] = {0.25f, 1.0f, 7.5f, 0.0f, 33.0f};
  for (int i = 0; i < 64 && player.isPlaying(); ++i) player.update(sFixed(steps[i % 5]));
  player.seek(0);
  player.seek(sequence->getEndFrame());
  player.setResource(nullptr);
}

}  // namespace fuzzing
