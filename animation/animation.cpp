/*
 * Implements a sprite cell, a collision box and a particle generator on a common base that gives
 * them their memory, and exposes the values of each as properties and as editable controls. Most
 * of the logic is the generator's: reset() builds a zeroed slot array and restarts the random
 * sequence, update() advances the live particles and then hands the births that are due to
 * generate(), which fills free slots through giveBirth(). The slot array, the emission accumulator
 * and the random state belong together, so changing the slot count or the seed goes through
 * reset(). Modes and attributes are packed into one word per object and reached through masking
 * accessors.
 */
#include "animation/animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

UniqueTypeInfo<AnimPrimitive> AnimPrimitive::mTypeInfo("AnimPrimitive", "ObjectBase");
UniqueTypeInfo<AnimCell> AnimCell::mTypeInfo("AnimCell", "AnimPrimitive");
UniqueTypeInfo<AnimCollision> AnimCollision::mTypeInfo("AnimCollision", "AnimPrimitive");
UniqueTypeInfo<AnimGenerator> AnimGenerator::mTypeInfo("AnimGenerator", "AnimPrimitive");

AllocatorBase* AnimPrimitive::mpAllocator = nullptr;

namespace {

// The value the particle formulas take for pi.
const float kPi = 3.1415925f;

// These rows are separate bits that may be set together, for example Visible with HFlip as 1 | 2 =
// 3; the rows of the enum tables below exclude each other.
const PropertyControl::sMaskInfo kCellAttributes[] = {
    {"Visible", AnimCell::eAttributeVisible},
    {"HFlip", AnimCell::eAttributeHFlip},
    {"VFlip", AnimCell::eAttributeVFlip},
};
// Shared by cells and generators, so the numbers have to match the eBlendMode of both classes.
const PropertyControl::sEnumInfo kBlendModes[] = {
    {"MODULATE", 0},
    {"ADD", 1},
    {"SUBTRACT", 2},
};
const PropertyControl::sEnumInfo kPlacementModes[] = {
    {"DISC", AnimGenerator::ePlacementDisc},
    {"UNIFORMLY_DISC", AnimGenerator::ePlacementUniformlyDisc},
};
const PropertyControl::sEnumInfo kVelocityModes[] = {
    {"RANDOM", AnimGenerator::eVelocityRandom},
    {"POSITION_DEPENDENT", AnimGenerator::eVelocityPositionDependent},
    {"DIRECTIONAL", AnimGenerator::eVelocityDirectional},
};

// Takes the row count from the array's type, so a table and the count passed with it cannot drift
// apart when a row is added. A plain pointer does not compile here.
template <typename T, unsigned int N>
constexpr unsigned int rowsOf(const T (&)[N]) {
  return N;
}

// A whole number of pixels as sFixed; sizes beyond its range saturate.
sFixed toFixed(unsigned int value) {
  // The comparison is made while the value is still unsigned; a size of 40000 becomes 32767, and
  // the cast to int cannot turn a huge size negative.
  return sFixed(value > 32767u ? 32767 : static_cast<int>(value), 16);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnimPrimitive

AnimPrimitive::AnimPrimitive() : mPosition(0, 0), mSize(0, 0) {}

AnimPrimitive::~AnimPrimitive() {}

// Call this before the first primitive is created: deallocate() passes on whichever allocator is
// set at that moment, not the one a block was taken from.
void AnimPrimitive::setAllocator(AllocatorBase* allocator) {
  DEV_CHECK(mpAllocator == nullptr, "Allocator already set.");
  mpAllocator = allocator;
}

void* AnimPrimitive::allocate(unsigned int size) {
  return AllocatorBase::allocateForClass(mpAllocator, size, kAllocationAlignment);
}

void AnimPrimitive::deallocate(void* pointer) {
  AllocatorBase::deallocateForClass(mpAllocator, pointer);
}

// Derived primitives inherit this pair, so creating a cell or a generator comes through here too,
// with the size of the derived type.
void* AnimPrimitive::operator new(std::size_t size) {
  return allocate(static_cast<unsigned int>(size));
}

void AnimPrimitive::operator delete(void* pointer) { deallocate(pointer); }

// ---------------------------------------------------------------------------------------------
// AnimCell

AnimCell::AnimCell() : mUV(0, 0), mColor(sColor::White), mBits(eAttributeVisible) {}

AnimCell::~AnimCell() {}

void AnimCell::setAttribute(unsigned int attribute) {
  // Clears the three attribute bits before merging the new ones, which leaves the blend mode in
  // the same word untouched. An argument of 0xF is stored as 7.
  mBits = (mBits & ~kAttributeMask) | (attribute & kAttributeMask);
}

// The mode sits above the attribute bits: a visible cell (1) set to subtract (2) holds 1 | 2 << 3
// = 17. A mode of 5 is cut to its low two bits and becomes 1.
void AnimCell::setBlendMode(unsigned int mode) {
  mBits =
      (mBits & ~(kBlendModeMask << kBlendModeShift)) | ((mode & kBlendModeMask) << kBlendModeShift);
}

void AnimCell::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<sPoint>("Position", &mPosition, 0));
  list.add(new ReferenceProperty<sTexcoord>("UV", &mUV, 0));
  list.add(new ReferenceProperty<sSize>("Size", &mSize, 0));
  list.add(new ReferenceProperty<sColor>("Color", &mColor, 0));
  // Attribute and BlendMode share mBits, so they go through accessors; a direct reference would
  // let writing one overwrite the other.
  list.add(new IndirectProperty<unsigned int>("Attribute", this, &AnimCell::getAttribute,
                                              &AnimCell::setAttribute, 0));
  list.add(new IndirectProperty<unsigned int>("BlendMode", this, &AnimCell::getBlendMode,
                                              &AnimCell::setBlendMode, 0));
}

// Mirrors makePropertyList() with the same names and order, adding name tables for the two packed
// values. A property added to one has to be added to the other by hand.
void AnimCell::makeControlList(List<ControlBase>& list) {
  list.addLast(new PropertyControl(new ReferenceProperty<sPoint>("Position", &mPosition, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sTexcoord>("UV", &mUV, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sSize>("Size", &mSize, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sColor>("Color", &mColor, 0)));
  list.addLast(new PropertyControl(new IndirectProperty<unsigned int>("Attribute", this,
                                                                      &AnimCell::getAttribute,
                                                                      &AnimCell::setAttribute, 0),
                                   kCellAttributes, rowsOf(kCellAttributes)));
  list.addLast(new PropertyControl(new IndirectProperty<unsigned int>("BlendMode", this,
                                                                      &AnimCell::getBlendMode,
                                                                      &AnimCell::setBlendMode, 0),
                                   kBlendModes, rowsOf(kBlendModes)));
}

// ---------------------------------------------------------------------------------------------
// AnimCollision

AnimCollision::AnimCollision() : mAttribute(0) {}

AnimCollision::~AnimCollision() {}

void AnimCollision::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<sPoint>("Position", &mPosition, 0));
  list.add(new ReferenceProperty<sSize>("Size", &mSize, 0));
  // The attribute has a whole word to itself, so it is referenced directly, without masking.
  list.add(new ReferenceProperty<unsigned int>("Attribute", &mAttribute, 0));
}

void AnimCollision::makeControlList(List<ControlBase>& list) {
  list.addLast(new PropertyControl(new ReferenceProperty<sPoint>("Position", &mPosition, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sSize>("Size", &mSize, 0)));
  list.addLast(
      new PropertyControl(new ReferenceProperty<unsigned int>("Attribute", &mAttribute, 0)));
}

// ---------------------------------------------------------------------------------------------
// AnimGenerator

AnimGenerator::AnimGenerator()
    : mModeBits(kRandomFlipBit),
      mDirection(0.0f),
      mDirectionRange(0.0f),
      mSpeed(0.0f),
      mSpeedRange(0.0f),
      mGravity(sVector::Zero),
      mScale(1.0f),
      mScaleRange(0.0f),
      mColor(sColor::White),
      mUV(0, 0),
      mInnerRadius(0),
      mOuterRadius(0),
      mScaleRate(sFixed::Zero),
      mLifeDuration(60),
      mAppearanceTime(0),
      mDisappearanceTime(0),
      mMaxParticleNum(16),
      mGenerateRate(sFixed::One),
      mAccumulator(sFixed::Zero),
      mRandom(0x12345678u),
      mRandomSeed(0x12345678u),
      mBounds(sAABB::Zero),
      mCenterOffset(sVector::Zero),
      mpParticles(nullptr) {
  // Needs the slot count and the seed, and mpParticles already null because reset() starts by
  // freeing the old array.
  reset();
}

AnimGenerator::~AnimGenerator() { freeParticles(); }

void AnimGenerator::freeParticles() {
  deallocate(mpParticles);
  mpParticles = nullptr;
}

// Also reallocates when the slot count is unchanged, so a reference obtained from getParticle()
// does not survive a reset. With a count of zero the array stays null, and the loops over the
// slots do not run.
void AnimGenerator::reset() {
  freeParticles();
  if (mMaxParticleNum) {
    const unsigned int bytes = mMaxParticleNum * static_cast<unsigned int>(sizeof(sParticle));
    mpParticles = static_cast<sParticle*>(allocate(bytes));
    // Zeroed flags lack the alive bit, which is what marks each slot as free for generate().
    std::memset(static_cast<void*>(mpParticles), 0, bytes);
  }
  mAccumulator = sFixed::Zero;
  // Restarts from the stored seed, not from where the sequence had got to, so the same calls after
  // a reset draw the same numbers.
  mRandom.setSeed(mRandomSeed);
}

// The new count is stored before reset() because reset() sizes the array from it. Setting the same
// count returns early and keeps the living particles.
void AnimGenerator::setMaxParticleNum(unsigned char count) {
  if (count == mMaxParticleNum) return;
  mMaxParticleNum = count;
  reset();
}

void AnimGenerator::setRandomSeed(unsigned int seed) {
  if (seed == mRandomSeed) return;
  mRandomSeed = seed;
  reset();
}

void AnimGenerator::setPlacementMode(unsigned int mode) {
  // Only the lowest bit is kept, so 2 selects the same placement as 0.
  mModeBits = (mModeBits & ~kPlacementMask) | (mode & kPlacementMask);
}

void AnimGenerator::setVelocityMode(unsigned int mode) {
  mModeBits =
      (mModeBits & ~(kVelocityMask << kVelocityShift)) | ((mode & kVelocityMask) << kVelocityShift);
}

void AnimGenerator::setBlendMode(unsigned int mode) {
  mModeBits = (mModeBits & ~(kBlendMask << kBlendShift)) | ((mode & kBlendMask) << kBlendShift);
}

void AnimGenerator::setRandomFlip(bool flip) {
  // Affects later births only, since the mirror bits are copied into each particle when it is
  // born.
  mModeBits = flip ? (mModeBits | kRandomFlipBit) : (mModeBits & ~kRandomFlipBit);
}

void AnimGenerator::generate(unsigned int n) {
  // Live slots are passed over without using up n. With 16 slots, 14 of them alive, a request for
  // 5 gives 2 births and the other 3 are dropped, not queued.
  for (unsigned int i = 0; i < mMaxParticleNum && n != 0; ++i) {
    if (mpParticles[i].isAlive()) continue;
    giveBirth(mpParticles[i]);
    --n;
  }
}

// The draws come in a fixed order (placement, direction, speed, scale, flips), so one seed and
// one sequence of calls always give the same particles.
void AnimGenerator::giveBirth(sParticle& particle) {
  // How many numbers are drawn depends on the modes: position-dependent velocity takes none for
  // direction, and flips take one only when enabled. Changing a mode in mid-run therefore shifts
  // the draws of every later birth.
  std::memset(static_cast<void*>(&particle), 0, sizeof(particle));
  const float inner = static_cast<float>(mInnerRadius);
  const float outer = static_cast<float>(mOuterRadius);
  float px = 0.0f;
  float py = 0.0f;
  if (getPlacementMode() == ePlacementDisc) {
    // The difference is taken in float: an outer radius below the inner one gives radii
    // between the two, not ones of thousands of millions of pixels from a wrapped difference.
    const float r = inner + (outer - inner) * mRandom.randomF32();
    const float a = 2.0f * kPi * mRandom.randomF32();
    px = std::cos(a) * r;
    py = std::sin(a) * r;
  } else if (mOuterRadius != 0) {
    // Drawing the squared radius evenly makes the density even over the ring's area, where the
    // plain disc above crowds particles towards the inner edge. With radii 30 and 50, k * k is
    // 0.36, so a draw of 0 gives 30, 0.5 gives about 41.2 and 1 gives 50. The test for a zero
    // outer radius protects this division and leaves the particle at the centre.
    const float k = inner / outer;
    const float r = outer * std::sqrt((1.0f - k * k) * mRandom.randomF32() + k * k);
    const float a = 2.0f * kPi * mRandom.randomF32();
    px = std::cos(a) * r;
    py = std::sin(a) * r;
  }
  particle.position = sVector(sFixed(px), sFixed(py));

  float dx = 0.0f;
  float dy = 0.0f;
  switch (getVelocityMode()) {
    case eVelocityRandom: {
      const float a = 2.0f * kPi * mRandom.randomF32();
      dx = std::cos(a);
      dy = std::sin(a);
      break;
    }
    case eVelocityPositionDependent: {
      const float length = particle.position.length();
      // A particle born exactly on the centre has no outward direction; it keeps (0, 0) and starts
      // at rest instead of dividing by a zero length. One at (3, 4) has length 5 and heads along
      // (0.6, 0.8).
      if (particle.position.x != sFixed::Zero || particle.position.y != sFixed::Zero) {
        dx = static_cast<float>(particle.position.x) / length;
        dy = static_cast<float>(particle.position.y) / length;
      }
      break;
    }
    // The range reaches to both sides of the direction, in degrees: direction 90 with range 30 and
    // a draw of 0.25 gives 90 - 30 + 15 = 75. Speed and scale below spread the same way.
    case eVelocityDirectional: {
      const float a =
          (mDirection - mDirectionRange + 2.0f * mDirectionRange * mRandom.randomF32()) * kPi /
          180.0f;
      dx = std::cos(a);
      dy = std::sin(a);
      break;
    }
    // The two bits can also hold 3, which names no mode; such a particle starts at rest and moves
    // only through gravity.
    default:
      break;
  }
  // The speed is taken as sFixed, the product with the direction in float.
  const float speed = sFixed(mSpeed - mSpeedRange + 2.0f * mSpeedRange * mRandom.randomF32());
  // A range larger than the speed lets the speed go negative, which sends the particle backwards:
  // speed 2 with range 3 spans -1 to 5.
  particle.velocity = sVector(sFixed(dx * speed), sFixed(dy * speed));
  particle.acceleration = mGravity;
  // Halved because the quad reaches Size x scale to each side of the position: Size 32 at Scale 1
  // is stored as 0.5, reaches 16 each way and is drawn 32 wide.
  particle.scale = sFixed(0.5f * (mScale - mScaleRange + 2.0f * mScaleRange * mRandom.randomF32()));
  u32 flags = eParticleAlive;
  if (getRandomFlip()) {
    // One word serves both axes, one bit each, so a flip costs a single draw.
    const u32 word = mRandom.randomU32();
    if (word & 0x80000000u) flags |= eParticleMirrorX;
    if (word & 0x40000000u) flags |= eParticleMirrorY;
  }
  particle.uv = mUV;
  particle.size = mSize;
  particle.age = sFixed::Zero;
  particle.alpha = 0.0f;
  particle.flags = flags;  // phase 0: born
}

void AnimGenerator::sParticle::getCorners(sVector& leftTop, sVector& rightBottom) const {
  const sFixed hx = sFixed(static_cast<int>(std::min(size.width, 0x7FFFFFFFu)), 16) * scale;
  const sFixed hy = sFixed(static_cast<int>(std::min(size.height, 0x7FFFFFFFu)), 16) * scale;
  leftTop = sVector(position.x - hx, position.y - hy);
  rightBottom = sVector(position.x + hx, position.y + hy);
  // Swapping only the positions, while the texture coordinates stay put, is what mirrors the
  // image. An unmirrored particle at x 0 reaching 16 runs from -16 to 16, a mirrored one from 16
  // to -16.
  if (flags & eParticleMirrorX) std::swap(leftTop.x, rightBottom.x);
  if (flags & eParticleMirrorY) std::swap(leftTop.y, rightBottom.y);
}

void AnimGenerator::update(sFixed delta) {
  // Rebuilt from the particles that survive this update; with none left, the bounds stay zero.
  mBounds = sAABB::Zero;
  const int life = mLifeDuration;
  for (unsigned int i = 0; i < mMaxParticleNum; ++i) {
    sParticle& particle = mpParticles[i];
    if (!particle.isAlive()) continue;
    particle.age += delta;
    // Tested before moving, so a dying particle is neither moved nor counted in the bounds, and
    // its slot can be refilled by the emission below. With a life of 60 and a delta of 1, a
    // particle is shown for ages 1 to 59.
    if (static_cast<int>(particle.age) >= life) {
      particle.flags &= ~static_cast<u32>(eParticleAlive);
      continue;
    }
    // Once per update, whatever the delta.
    particle.position += particle.velocity;
    // Follows the move, so a step uses the velocity from before it: velocity 2 with acceleration 1
    // moves by 2, then 3, then 4.
    particle.velocity += particle.acceleration;
    particle.scale += mScaleRate;
    const int t = particle.age;
    unsigned int phase;
    // With life 60, appearance 10 and disappearance 20, alpha is 0.5 at age 5, 1 from age 10 to 39
    // and 10 / 20 = 0.5 at age 50. A time of zero skips its branch, so neither division sees a
    // zero. If the two fades overlap, the appearing one wins.
    if (t < mAppearanceTime) {
      phase = ePhaseAppearing;
      particle.alpha = static_cast<float>(particle.age) / mAppearanceTime;
    } else if (t < life - mDisappearanceTime) {
      phase = ePhaseSteady;
      particle.alpha = 1.0f;
    } else {
      phase = ePhaseDisappearing;
      particle.alpha = static_cast<float>(life - t) / mDisappearanceTime;
    }
    particle.flags =
        (particle.flags & ~static_cast<u32>(eParticlePhaseMask)) | (phase << eParticlePhaseShift);
    // The quad drawn reaches Size x scale to each side of the position.
    const sVector half(toFixed(particle.size.width) * particle.scale,
                       toFixed(particle.size.height) * particle.scale);
    mBounds = mBounds.merge(sAABB(particle.position - half, particle.position + half));
  }
  mCenterOffset = mBounds.getCenter() - sVector(sFixed(mPosition.x, 16), sFixed(mPosition.y, 16));
  // Runs after the loop, so newborns are not aged or added to the bounds in the update that made
  // them.
  mAccumulator += mGenerateRate * delta;
  if (mAccumulator >= sFixed::One) {
    generate(static_cast<unsigned int>(static_cast<int>(mAccumulator)));
    // Keeps the fraction for the next update: at 2.5 births a frame the raw value 0x28000 yields 2
    // births and leaves 0x8000, or 0.5, so the next frame yields 3. Whole births are spent even
    // when no slot was free.
    mAccumulator = sFixed(mAccumulator.mValue & 0xFFFF, 0);
  }
}

// makeControlList() picks entries out of this list by position, so inserting or reordering the
// first seven means changing the indices there.
void AnimGenerator::makePropertyList(PropertyList& list) {
  // Goes through the setter because the array must be rebuilt with the count; writing the field
  // directly would let the loops run past the old array.
  list.add(new IndirectProperty<unsigned char>("MaxParticleNum", this,
                                               &AnimGenerator::getMaxParticleNum,
                                               &AnimGenerator::setMaxParticleNum, 0));
  list.add(new ReferenceProperty<sFixed>("GenerateRate", &mGenerateRate, 0));
  list.add(new IndirectProperty<unsigned int>("RandomSeed", this, &AnimGenerator::getRandomSeed,
                                              &AnimGenerator::setRandomSeed, 0));
  list.add(new ReferenceProperty<sPoint>("Position", &mPosition, 0));
  list.add(new IndirectProperty<unsigned int>("PlacementMode", this,
                                              &AnimGenerator::getPlacementMode,
                                              &AnimGenerator::setPlacementMode, 0));
  list.add(new IndirectProperty<unsigned int>("VelocityMode", this, &AnimGenerator::getVelocityMode,
                                              &AnimGenerator::setVelocityMode, 0));
  list.add(new IndirectProperty<unsigned int>("BlendMode", this, &AnimGenerator::getBlendMode,
                                              &AnimGenerator::setBlendMode, 0));
  list.add(new IndirectProperty<bool>("RandomFlip", this, &AnimGenerator::getRandomFlip,
                                      &AnimGenerator::setRandomFlip, 0));
  list.add(new ReferenceProperty<sColor>("Color", &mColor, 0));
  list.add(new ReferenceProperty<sTexcoord>("UV", &mUV, 0));
  list.add(new ReferenceProperty<sSize>("Size", &mSize, 0));
  list.add(new ReferenceProperty<float>("Direction", &mDirection, 0));
  list.add(new ReferenceProperty<float>("DirectionRange", &mDirectionRange, 0));
  list.add(new ReferenceProperty<float>("Speed", &mSpeed, 0));
  list.add(new ReferenceProperty<float>("SpeedRange", &mSpeedRange, 0));
  list.add(new ReferenceProperty<sVector>("Gravity", &mGravity, 0));
  list.add(new ReferenceProperty<float>("Scale", &mScale, 0));
  list.add(new ReferenceProperty<float>("ScaleRange", &mScaleRange, 0));
  list.add(new ReferenceProperty<unsigned int>("InnerRadius", &mInnerRadius, 0));
  list.add(new ReferenceProperty<unsigned int>("OuterRadius", &mOuterRadius, 0));
  list.add(new ReferenceProperty<unsigned short>("LifeDuration", &mLifeDuration, 0));
  list.add(new ReferenceProperty<unsigned short>("AppearanceTime", &mAppearanceTime, 0));
  list.add(new ReferenceProperty<unsigned short>("DisappearanceTime", &mDisappearanceTime, 0));
  list.add(new ReferenceProperty<sFixed>("ScaleRate", &mScaleRate, 0));
}

void AnimGenerator::makeControlList(List<ControlBase>& list) {
  PropertyList properties;
  makePropertyList(properties);
  for (unsigned int i = 0; i < properties.size(); ++i) {
    PropertyBase* property = properties[i];
    // Lanes bind to the control's name, which differs from the saved property's.
    if (i == 1) property = new ReferenceProperty<sFixed>("GenerataionRate", &mGenerateRate, 0);
    // Positions 4, 5 and 6 are PlacementMode, VelocityMode and BlendMode in makePropertyList();
    // they get name tables and the rest are shown as plain values.
    if (i == 4) {
      list.addLast(new PropertyControl(property, kPlacementModes, rowsOf(kPlacementModes)));
    } else if (i == 5) {
      list.addLast(new PropertyControl(property, kVelocityModes, rowsOf(kVelocityModes)));
    } else if (i == 6) {
      list.addLast(new PropertyControl(property, kBlendModes, rowsOf(kBlendModes)));
    } else {
      list.addLast(new PropertyControl(property));
    }
  }
  // The triggered births come on top of the rate's and leave the accumulator alone.
  list.addLast(new TriggerControl<unsigned int>("Generate", this, &AnimGenerator::generate));
  list.addLast(new TriggerControl<void>("Reset", this, &AnimGenerator::reset));
}
