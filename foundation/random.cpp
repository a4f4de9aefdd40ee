/*
 * Advances the generators and maps their output to fractions; each draw changes the state, so call
 * order matters.
 */
#include "foundation/random.h"

#include <cstring>

float Random::convertF32(unsigned int value) const {
  // For example, 0x80000000 gives bits 0x3FC00000, which is 1.5, so the result is 0.5.
  const u32 bits = (value >> 9) | 0x3F800000u;
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result - 1.0f;
}

sFixed Random::convertFixed(unsigned int value) const {
  return sFixed(static_cast<int>(value >> 16), 0);
}

unsigned int RandomLCG::randomU32() {
  mSeed = mSeed * 214013u + 2531011u;
  return mSeed;
}

unsigned int RandomXorShift::randomU32() {
  const u32 t = mX ^ (mX << 11);
  mX = mY;
  mY = mZ;
  mZ = mW;
  mW = mW ^ (mW >> 19) ^ (t ^ (t >> 8));
  return mW;
}
