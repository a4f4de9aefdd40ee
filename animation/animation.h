// The animation primitives: small reflective objects that the sequence player creates by type,
// one per track of an animation, and whose controls the lanes key over time. A cell is a
// textured sprite, a collision a box for the game, a generator emits particles. Animation units
// and the animation editor read their values to draw them and to build bounding volumes.
#pragma once

#include <cstddef>

#include "animation/boundingbox.h"
#include "foundation/allocator.h"
#include "foundation/random.h"
#include "foundation/types.h"
#include "object/objectbase.h"
#include "object/typeinfo.h"

class AnimPrimitive : public ObjectBase {
 public:
  AnimPrimitive();
  ~AnimPrimitive() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // Pixels in the space of the animation; the centre of a cell's or collision's box.
  sPoint getPosition() const { return mPosition; }
  void setPosition(sPoint const& position) { mPosition = position; }
  sSize getSize() const { return mSize; }
  void setSize(sSize const& size) { mSize = size; }

  // Every primitive and the generators' particle buffers come from here. Set once ("Allocator
  // already set." on a second call); until then the global heap serves. Blocks are 16-byte
  // aligned, so any member fits.
  static void setAllocator(AllocatorBase* allocator);
  static AllocatorBase* getAllocator() { return mpAllocator; }
  static void* allocate(unsigned int size);
  static void deallocate(void* pointer);

  static void* operator new(std::size_t size);
  static void operator delete(void* pointer);

  static const unsigned int kAllocationAlignment = 16;
  static UniqueTypeInfo<AnimPrimitive> mTypeInfo;

 protected:
  sPoint mPosition;
  sSize mSize;

 private:
  static AllocatorBase* mpAllocator;
};

// A rectangle of the animation's texture, from UV to UV + Size, drawn centred on Position.
class AnimCell : public AnimPrimitive {
 public:
  enum eAttribute { eAttributeVisible = 1, eAttributeHFlip = 2, eAttributeVFlip = 4 };
  // 3 fits the bits but names no mode; units then leave the draw context's mode as it was.
  enum eBlendMode { eBlendModeModulate = 0, eBlendModeAdd = 1, eBlendModeSubtract = 2 };

  AnimCell();
  ~AnimCell() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // "Position", "UV", "Size", "Color", "Attribute", "BlendMode".
  void makePropertyList(PropertyList& list) override;
  void makeControlList(List<ControlBase>& list) override;

  sTexcoord getUV() const { return mUV; }
  void setUV(sTexcoord uv) { mUV = uv; }
  sColor getColor() const { return mColor; }
  void setColor(sColor color) { mColor = color; }
  // Bits 0-2 of the packed word; the setter keeps the value's low three bits.
  unsigned int getAttribute() const { return mBits & kAttributeMask; }
  void setAttribute(unsigned int attribute);
  // Bits 3-4; the setter keeps the value's low two bits.
  unsigned int getBlendMode() const { return (mBits >> kBlendModeShift) & kBlendModeMask; }
  void setBlendMode(unsigned int mode);

  static UniqueTypeInfo<AnimCell> mTypeInfo;

 private:
  static const u32 kAttributeMask = 0x7;
  static const u32 kBlendModeShift = 3;
  static const u32 kBlendModeMask = 0x3;

  sTexcoord mUV;
  sColor mColor;
  u32 mBits;
};

// A box for the game's collision tests; its Attribute is the game's, stored and keyed as is.
class AnimCollision : public AnimPrimitive {
 public:
  AnimCollision();
  ~AnimCollision() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // "Position", "Size", "Attribute".
  void makePropertyList(PropertyList& list) override;
  void makeControlList(List<ControlBase>& list) override;

  unsigned int getAttribute() const { return mAttribute; }
  void setAttribute(unsigned int attribute) { mAttribute = attribute; }

  static UniqueTypeInfo<AnimCollision> mTypeInfo;

 private:
  u32 mAttribute;
};

// Emits particles: textured quads born around the generator that move, grow or shrink, fade in
// and out over a fixed life and die. Every random choice comes from its own generator, reseeded
// by each reset, so an animation played from a reset repeats exactly. Particle positions are
// relative to the generator's Position.
class AnimGenerator : public AnimPrimitive {
 public:
  enum ePlacementMode { ePlacementDisc = 0, ePlacementUniformlyDisc = 1 };
  enum eVelocityMode {
    eVelocityRandom = 0,
    eVelocityPositionDependent = 1,
    eVelocityDirectional = 2
  };
  enum eBlendMode { eBlendModeModulate = 0, eBlendModeAdd = 1, eBlendModeSubtract = 2 };

  // flags bits.
  enum eParticleFlag {
    eParticleAlive = 0x1,
    eParticlePhaseShift = 1,
    eParticlePhaseMask = 0x6,
    eParticleMirrorX = 0x8,   // left to right
    eParticleMirrorY = 0x10,  // top to bottom
  };
  // 0 born and not yet updated, 1 appearing, 2 steady, 3 disappearing.
  enum ePhase { ePhaseBorn = 0, ePhaseAppearing = 1, ePhaseSteady = 2, ePhaseDisappearing = 3 };

  struct sParticle {
    u32 flags;
    sVector position;      // relative to the generator
    sVector velocity;      // per step
    sVector acceleration;  // per step
    f32 alpha;             // 0 to 1, multiplied into the colour's alpha
    sTexcoord uv;
    sSize size;
    // The quad drawn reaches scale x size from the position on each side.
    sFixed scale;
    sFixed age;  // frames

    bool isAlive() const { return (flags & eParticleAlive) != 0; }
    unsigned int getPhase() const { return (flags & eParticlePhaseMask) >> eParticlePhaseShift; }
    // Alive and past its birth: the game and the editor draw it.
    bool isDrawn() const { return isAlive() && getPhase() != ePhaseBorn; }
    // The corners of the quad drawn, relative to the generator; a mirrored axis swaps them.
    void getCorners(sVector& leftTop, sVector& rightBottom) const;
  };

  AnimGenerator();
  ~AnimGenerator() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // Saved under "GenerateRate"; the control, which lanes bind to, is "GenerataionRate".
  void makePropertyList(PropertyList& list) override;
  // The 24 property controls, then the triggers "Generate" (u32) and "Reset".
  void makeControlList(List<ControlBase>& list) override;

  // Empties every slot, clears the accumulator and restarts the random sequence.
  void reset();
  // Births in the free slots, in index order, until n were born or no slot is free.
  void generate(unsigned int n);
  // Ages, moves and fades the live particles, recomputes the bounds, then emits what the rate
  // owes. Particles born here are first moved by the next update.
  void update(sFixed delta);

  // The setters reset the generator, but only when the value changes.
  unsigned char getMaxParticleNum() const { return mMaxParticleNum; }
  void setMaxParticleNum(unsigned char count);
  unsigned int getRandomSeed() const { return mRandomSeed; }
  void setRandomSeed(unsigned int seed);

  unsigned int getPlacementMode() const { return mModeBits & kPlacementMask; }
  void setPlacementMode(unsigned int mode);
  unsigned int getVelocityMode() const { return (mModeBits >> kVelocityShift) & kVelocityMask; }
  void setVelocityMode(unsigned int mode);
  unsigned int getBlendMode() const { return (mModeBits >> kBlendShift) & kBlendMask; }
  void setBlendMode(unsigned int mode);
  bool getRandomFlip() const { return (mModeBits & kRandomFlipBit) != 0; }
  void setRandomFlip(bool flip);

  sColor getColor() const { return mColor; }
  void setColor(sColor color) { mColor = color; }
  sTexcoord getUV() const { return mUV; }
  void setUV(sTexcoord uv) { mUV = uv; }
  unsigned int getInnerRadius() const { return mInnerRadius; }
  void setInnerRadius(unsigned int radius) { mInnerRadius = radius; }
  unsigned int getOuterRadius() const { return mOuterRadius; }
  void setOuterRadius(unsigned int radius) { mOuterRadius = radius; }
  f32 getDirection() const { return mDirection; }
  void setDirection(f32 degrees) { mDirection = degrees; }
  f32 getDirectionRange() const { return mDirectionRange; }
  void setDirectionRange(f32 degrees) { mDirectionRange = degrees; }
  f32 getSpeed() const { return mSpeed; }
  void setSpeed(f32 speed) { mSpeed = speed; }
  f32 getSpeedRange() const { return mSpeedRange; }
  void setSpeedRange(f32 range) { mSpeedRange = range; }
  sVector getGravity() const { return mGravity; }
  void setGravity(sVector gravity) { mGravity = gravity; }
  f32 getScale() const { return mScale; }
  void setScale(f32 scale) { mScale = scale; }
  f32 getScaleRange() const { return mScaleRange; }
  void setScaleRange(f32 range) { mScaleRange = range; }
  sFixed getScaleRate() const { return mScaleRate; }
  void setScaleRate(sFixed rate) { mScaleRate = rate; }
  unsigned short getLifeDuration() const { return mLifeDuration; }
  void setLifeDuration(unsigned short frames) { mLifeDuration = frames; }
  unsigned short getAppearanceTime() const { return mAppearanceTime; }
  void setAppearanceTime(unsigned short frames) { mAppearanceTime = frames; }
  unsigned short getDisappearanceTime() const { return mDisappearanceTime; }
  void setDisappearanceTime(unsigned short frames) { mDisappearanceTime = frames; }
  sFixed getGenerateRate() const { return mGenerateRate; }
  void setGenerateRate(sFixed rate) { mGenerateRate = rate; }

  // Slot index below getMaxParticleNum().
  const sParticle& getParticle(unsigned int index) const { return mpParticles[index]; }
  // The box around the live particles after the last update, relative to the generator, with
  // each particle's drawn half extents (Size x scale).
  sAABB getBoundingBox() const { return mBounds; }
  // The centre of the bounds minus Position.
  sVector getCenterOffset() const { return mCenterOffset; }

  static UniqueTypeInfo<AnimGenerator> mTypeInfo;

 private:
  static const u32 kPlacementMask = 0x1;
  static const u32 kVelocityShift = 1;
  static const u32 kVelocityMask = 0x3;
  static const u32 kRandomFlipBit = 0x8;
  static const u32 kBlendShift = 4;
  static const u32 kBlendMask = 0x3;

  // The particle array is owned.
  AnimGenerator(const AnimGenerator&) = delete;
  AnimGenerator& operator=(const AnimGenerator&) = delete;

  void giveBirth(sParticle& particle);
  void freeParticles();

  u32 mModeBits;
  f32 mDirection;
  f32 mDirectionRange;
  f32 mSpeed;
  f32 mSpeedRange;
  sVector mGravity;
  f32 mScale;
  f32 mScaleRange;
  sColor mColor;
  sTexcoord mUV;
  u32 mInnerRadius;
  u32 mOuterRadius;
  sFixed mScaleRate;
  u16 mLifeDuration;
  u16 mAppearanceTime;
  u16 mDisappearanceTime;
  u8 mMaxParticleNum;
  sFixed mGenerateRate;
  sFixed mAccumulator;  // emission owed but not made yet
  RandomLCG mRandom;
  u32 mRandomSeed;
  sAABB mBounds;
  sVector mCenterOffset;
  sParticle* mpParticles;  // mMaxParticleNum slots, from the primitive allocator
};
