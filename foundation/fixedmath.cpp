#include "foundation/fixedmath.h"

#include <cmath>

namespace {
// The constants the stored tables and animations were made with: each is one unit in the last
// place below the float nearest to 2 pi and pi (bits 0x40C90FDA and 0x40490FDA).
constexpr float kTwoPi = 6.283185f;
constexpr float kPi = 3.1415925f;
}  // namespace

sFixed TrigonometricalFunction::mTable[TrigonometricalFunction::kTableSize];

void TrigonometricalFunction::initialize() {
  for (unsigned int i = 0; i < kTableSize; ++i) {
    // The product first, then the division: the order fixes the low bits of each entry.
    mTable[i] = sFixed(std::sin(static_cast<float>(i) * kTwoPi / 1024.0f));
  }
  // The quarter turns are exact.
  mTable[0] = sFixed::Zero;
  mTable[256] = sFixed::One;
  mTable[512] = sFixed::Zero;
  mTable[768] = -sFixed::One;
}

sFixed TrigonometricalFunction::getSin(int degrees) {
  // Unsigned arithmetic: the division truncates toward the entry at or below the angle.
  if (degrees >= 0) {
    return mTable[(static_cast<u32>(degrees) * 1024u / 360u) & (kTableSize - 1)];
  }
  u32 index = ((0u - static_cast<u32>(degrees)) * 1024u / 360u) & (kTableSize - 1);
  // The sine of a negative angle is minus the sine of its magnitude.
  if (index != 0) index = kTableSize - index;
  return mTable[index];
}

sFixed TrigonometricalFunction::getCos(int degrees) {
  // Wraps like the 32-bit angle it is instead of overflowing near the largest int.
  return getSin(static_cast<int>(static_cast<u32>(degrees) + 90u));
}

sFixed TrigonometricalFunction::getSin(sFixed degrees) {
  return sFixed(std::sin(static_cast<float>(degrees) * kPi / 180.0f));
}

sFixed TrigonometricalFunction::getCos(sFixed degrees) { return getSin(degrees + sFixed(90, 16)); }

sMatrix::sMatrix(sVector const& scale, sFixed degrees, sVector const& position) {
  setOrientation(degrees);
  setTranslation(position);
  // Each column takes the scale of its axis, so a scaled and rotated shape keeps its
  // proportions; with a scale of (1, 1) or no rotation only m0 and m4 change.
  m0 = m0 * scale.x;
  m3 = m3 * scale.x;
  m1 = m1 * scale.y;
  m4 = m4 * scale.y;
  m6 = sFixed::Zero;
  m7 = sFixed::Zero;
  m8 = sFixed::One;
}

void sMatrix::setOrientation(sFixed degrees) {
  const sFixed sine = TrigonometricalFunction::getSin(degrees);
  const sFixed cosine = TrigonometricalFunction::getCos(degrees);
  m0 = cosine;
  m1 = -sine;
  m3 = sine;
  m4 = cosine;
}

void sMatrix::setTranslation(sVector const& position) {
  m2 = position.x;
  m5 = position.y;
}

void sMatrix::setScale(sVector const& scale) {
  m0 = scale.x;
  m4 = scale.y;
}

sMatrix sMatrix::operator*(sMatrix const& o) const {
  // Each entry sums its three products in the order of the shared index.
  return sMatrix((m0 * o.m0 + m1 * o.m3) + m2 * o.m6, (m0 * o.m1 + m1 * o.m4) + m2 * o.m7,
                 (m0 * o.m2 + m1 * o.m5) + m2 * o.m8, (m3 * o.m0 + m4 * o.m3) + m5 * o.m6,
                 (m3 * o.m1 + m4 * o.m4) + m5 * o.m7, (m3 * o.m2 + m4 * o.m5) + m5 * o.m8,
                 (m6 * o.m0 + m7 * o.m3) + m8 * o.m6, (m6 * o.m1 + m7 * o.m4) + m8 * o.m7,
                 (m6 * o.m2 + m7 * o.m5) + m8 * o.m8);
}

sVector sMatrix::transform(sVector const& p) const {
  return sVector((m0 * p.x + m1 * p.y) + m2, (m3 * p.x + m4 * p.y) + m5);
}

sVector sMatrix::transformNormal(sVector const& p) const {
  return sVector(m0 * p.x + m1 * p.y, m3 * p.x + m4 * p.y);
}
