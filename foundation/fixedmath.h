// Fixed-point trigonometry and 2-D transforms. Sines and cosines of whole degrees come from a
// table that the application fills once at start-up (the UI's circles); fractional degrees go
// through sinf (animation). sMatrix composes the scale, rotation and translation of cells and
// bounding boxes and maps points and directions with them.
#pragma once

#include "foundation/types.h"

// Angles are in degrees. Lookups before initialize() read an all-zero table.
class TrigonometricalFunction {
 public:
  // Fills the table; the Application constructor calls it before any lookup.
  static void initialize();

  // From the table: the entry at or below the angle, 1024 entries per turn.
  static sFixed getSin(int degrees);
  static sFixed getCos(int degrees);
  // Computed in float.
  static sFixed getSin(sFixed degrees);
  static sFixed getCos(sFixed degrees);

  static constexpr unsigned int kTableSize = 1024;
  // Entry i is the sine of i * 360 / 1024 degrees.
  static sFixed mTable[kTableSize];
};

// A 3x3 matrix in row-major order. A point (x, y) maps to (m0 x + m1 y + m2, m3 x + m4 y + m5);
// the bottom row is (0, 0, 1) in every matrix the system builds.
struct sMatrix {
  sFixed m0, m1, m2;
  sFixed m3, m4, m5;
  sFixed m6, m7, m8;

  sMatrix() = default;
  constexpr sMatrix(sFixed e0, sFixed e1, sFixed e2, sFixed e3, sFixed e4, sFixed e5, sFixed e6,
                    sFixed e7, sFixed e8)
      : m0(e0), m1(e1), m2(e2), m3(e3), m4(e4), m5(e5), m6(e6), m7(e7), m8(e8) {}
  // The point is scaled first, then rotated by degrees, then moved to position.
  sMatrix(sVector const& scale, sFixed degrees, sVector const& position);

  // The rotation part; the other entries are unchanged.
  void setOrientation(sFixed degrees);
  void setTranslation(sVector const& position);
  // Replaces m0 and m4; nothing is multiplied.
  void setScale(sVector const& scale);

  // This matrix on the left.
  sMatrix operator*(sMatrix const& other) const;

  sVector transform(sVector const& point) const;
  // A direction: no translation.
  sVector transformNormal(sVector const& direction) const;

  static const sMatrix Identity;
};
static_assert(sizeof(sMatrix) == 9 * sizeof(sFixed), "sMatrix is nine plain entries");

inline constexpr sMatrix sMatrix::Identity{sFixed::One,  sFixed::Zero, sFixed::Zero,
                                           sFixed::Zero, sFixed::One,  sFixed::Zero,
                                           sFixed::Zero, sFixed::Zero, sFixed::One};
