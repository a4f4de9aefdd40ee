// Small deterministic generators of 32-bit numbers. RandomLCG is the one in use: each particle
// generator owns one and reseeds it on reset, so one seed always gives the same particles.
// They are plain values with no shared state; one owner draws from a generator at a time.
#pragma once

#include "foundation/types.h"

// Turns a 32-bit number into a fraction in [0, 1).
class Random {
 public:
  // The top 23 bits as the mantissa of a float in [1, 2), minus 1: steps of 2^-23.
  float convertF32(unsigned int value) const;
  // The top 16 bits as the fraction: steps of 1/65536.
  sFixed convertFixed(unsigned int value) const;
};

// Linear congruential: state = state * 214013 + 2531011 modulo 2^32.
class RandomLCG : public Random {
 public:
  RandomLCG(unsigned int seed) : mSeed(seed) {}

  void setSeed(unsigned int seed) { mSeed = seed; }

  // The new state, all 32 bits.
  unsigned int randomU32();
  float randomF32() { return convertF32(randomU32()); }
  sFixed randomFixed() { return convertFixed(randomU32()); }

 private:
  u32 mSeed;
};

// The published xorshift128 generator.
class RandomXorShift : public Random {
 public:
  // The published default state.
  RandomXorShift() : mX(123456789), mY(362436069), mZ(521288629), mW(88675123) {}
  RandomXorShift(unsigned int x, unsigned int y, unsigned int z, unsigned int w)
      : mX(x), mY(y), mZ(z), mW(w) {}

  unsigned int randomU32();
  float randomF32() { return convertF32(randomU32()); }
  sFixed randomFixed() { return convertFixed(randomU32()); }

 private:
  u32 mX;
  u32 mY;
  u32 mZ;
  u32 mW;
};
