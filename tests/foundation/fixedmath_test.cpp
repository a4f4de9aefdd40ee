/*
 * Checks the 16.16 sine and cosine in two forms, whole degrees read from a table of 1024 entries
 * and fractional degrees worked out with the float sine, and then a 3x3 matrix that scales, turns
 * and moves points. The helpers at the top work out the expected sines a second time, and the
 * comparisons allow no tolerance, so a difference of one 65536th fails. The table tests run in a
 * fixture because the shared table must be filled before it is read; the fractional-angle and
 * matrix tests use none.
 */
#include "foundation/fixedmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Reinterprets the bits instead of converting the number, which pins a constant to one exact
// float. memcpy does this without breaking the aliasing rules, as a pointer cast would.
float floatFromBits(u32 bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The table's own recipe, written out here: 2 pi as the float with bits 0x40C90FDA, the
// product before the division, the sine truncated toward zero to 16.16.
s32 expectedEntry(unsigned int i) {
  // The quarter turns are given outright, so these expectations do not depend on how std::sin
  // rounds. The others follow the formula: entry 2 is the sine of about 0.01227, which scales to
  // 804.2 and truncates to 804.
  if (i == 0 || i == 512) return 0;
  if (i == 256) return 65536;
  if (i == 768) return -65536;
  const float twoPi = floatFromBits(0x40C90FDAu);
  const float angle = static_cast<float>(i) * twoPi;
  return static_cast<s32>(std::trunc(static_cast<double>(std::sin(angle / 1024.0f)) * 65536.0));
}

// The entry an angle in whole degrees reads: at or below the angle for positive angles, the
// negated magnitude's mirror for negative ones.
unsigned int expectedIndex(long long degrees) {
  // The product below is 64 bits wide and does not wrap, so this helper suits ordinary angles; the
  // test of extreme angles repeats the calculation in 32 bits.
  const unsigned int magnitude = static_cast<unsigned int>(degrees < 0 ? -degrees : degrees);
  unsigned int index = static_cast<unsigned int>((magnitude * 1024ull / 360ull) % 1024ull);
  // For -30 the index 85 becomes 1024 - 85 = 939. Index 0 stays as it is, since its mirror would
  // be 1024, one past the last entry.
  if (degrees < 0 && index != 0) index = 1024 - index;
  return index;
}

// pi as the float with bits 0x40490FDA, the product before the division.
s32 expectedFixedSine(sFixed degrees) {
  const float pi = floatFromBits(0x40490FDAu);
  // The order of the float operations matters: each one rounds, so regrouping them could change
  // the last bit of the expected value.
  const float angle = static_cast<float>(degrees.mValue) / 65536.0f * pi;
  return static_cast<s32>(std::trunc(static_cast<double>(std::sin(angle / 180.0f)) * 65536.0));
}

// The table is filled once, before the first test of this suite, and the tests only read it.
class SineTable : public testing::Test {
 protected:
  static void SetUpTestSuite() { TrigonometricalFunction::initialize(); }
};

TEST_F(SineTable, EveryEntryFollowsTheRecipe) {
  for (unsigned int i = 0; i < 1024; ++i) {
    EXPECT_EQ(TrigonometricalFunction::mTable[i].mValue, expectedEntry(i)) << i;
  }
  // The constant is one unit in the last place below the float nearest to 2 pi.
  EXPECT_EQ(floatFromBits(0x40C90FDAu), 6.283185f);
}

TEST_F(SineTable, QuarterTurnsAreExact) {
  struct Case {
    int degrees;
    sFixed sine;
  };
  // 450 wraps round to 90, and -90 reads entry 768, the mirror of entry 256.
  const Case kCases[] = {
      {0, sFixed::Zero},   {90, sFixed::One},    {180, sFixed::Zero},  {270, -sFixed::One},
      {360, sFixed::Zero}, {-90, -sFixed::One},  {-180, sFixed::Zero}, {-270, sFixed::One},
      {450, sFixed::One},  {-360, sFixed::Zero},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(TrigonometricalFunction::getSin(c.degrees), c.sine) << c.degrees;
  EXPECT_EQ(TrigonometricalFunction::getCos(0), sFixed::One);
  EXPECT_EQ(TrigonometricalFunction::getCos(90), sFixed::Zero);
  EXPECT_EQ(TrigonometricalFunction::getCos(180), -sFixed::One);
}

TEST_F(SineTable, WholeDegreesReadTheEntryAtOrBelowTheAngle) {
  // One degree is entry 2 (1024/360 truncated): the sine of 0.703125 degrees.
  EXPECT_EQ(TrigonometricalFunction::getSin(1), TrigonometricalFunction::mTable[2]);
  EXPECT_EQ(TrigonometricalFunction::getSin(1).mValue, expectedEntry(2));
  EXPECT_EQ(TrigonometricalFunction::getSin(-30), -TrigonometricalFunction::getSin(30));
  // Three turns either way cover the wrap and the change of sign. The cosine is expected to be the
  // sine 90 degrees further on, so at -30 it reads the entry for 60, which is 170.
  for (int degrees = -1080; degrees <= 1080; ++degrees) {
    const unsigned int index = expectedIndex(degrees);
    EXPECT_EQ(TrigonometricalFunction::getSin(degrees).mValue, expectedEntry(index)) << degrees;
    EXPECT_EQ(TrigonometricalFunction::getCos(degrees).mValue,
              expectedEntry(expectedIndex(degrees + 90)))
        << degrees;
  }
}

TEST_F(SineTable, WholeDegreesRepeatEveryTurnAndNegativeAnglesMirror) {
  for (int degrees = 0; degrees < 720; ++degrees) {
    EXPECT_EQ(TrigonometricalFunction::getSin(degrees + 360),
              TrigonometricalFunction::getSin(degrees));
    EXPECT_EQ(TrigonometricalFunction::getSin(-degrees - 360),
              TrigonometricalFunction::getSin(-degrees));
    // A negative angle reads the entry mirrored about the full turn.
    const unsigned int index = expectedIndex(degrees);
    // One degree reads entry 2, so -1 reads entry 1022.
    EXPECT_EQ(TrigonometricalFunction::getSin(-degrees),
              TrigonometricalFunction::mTable[index == 0 ? 0 : 1024 - index]);
  }
}

TEST_F(SineTable, ExtremeAnglesStayInTheTable) {
  // The unsigned arithmetic wraps for huge angles; every angle still reads one of the entries.
  const int kAngles[] = {2147483647, -2147483647 - 1, 4194304, -4194304, 2147483600};
  for (int degrees : kAngles) {
    // The negation is done unsigned because the magnitude of the lowest int, 2147483648, does not
    // fit in an int.
    const u32 magnitude = degrees < 0 ? 0u - static_cast<u32>(degrees) : static_cast<u32>(degrees);
    // 4194304 times 1024 is 2 to the 32nd and wraps to 0, so entry 0 is expected, where the 64-bit
    // product in expectedIndex would lead to 864.
    u32 index = (magnitude * 1024u / 360u) & 1023u;
    if (degrees < 0 && index != 0) index = 1024 - index;
    EXPECT_EQ(TrigonometricalFunction::getSin(degrees).mValue, expectedEntry(index)) << degrees;
    (void)TrigonometricalFunction::getCos(degrees);
  }
}

TEST(FixedSine, FractionalDegreesGoThroughTheFloatSine) {
  const sFixed kAngles[] = {sFixed::Zero,    sFixed(30, 16),   sFixed(45, 16),
                            sFixed(90, 16),  sFixed(-45, 16),  sFixed(0.5f),
                            sFixed(123.25f), sFixed(-720, 16), sFixed(3, 15)};
  for (sFixed degrees : kAngles) {
    EXPECT_EQ(TrigonometricalFunction::getSin(degrees).mValue, expectedFixedSine(degrees))
        << float(degrees);
    // The 90 degrees are added in fixed point, before anything becomes a float.
    EXPECT_EQ(TrigonometricalFunction::getCos(degrees).mValue,
              expectedFixedSine(degrees + sFixed(90, 16)))
        << float(degrees);
  }
  // The sine here falls short of 1 by far less than a float can show, so it rounds to 1.0f and
  // truncation keeps the full 65536.
  EXPECT_EQ(TrigonometricalFunction::getSin(sFixed(90, 16)), sFixed::One);
  // The float cosine of 90 degrees is below one 65536th and truncates to 0.
  EXPECT_EQ(TrigonometricalFunction::getCos(sFixed(90, 16)), sFixed::Zero);
  EXPECT_EQ(floatFromBits(0x40490FDAu), 3.1415925f);
}

sFixed fx(int whole) { return sFixed(whole, 16); }

// Compares raw values, so an error in the last bit shows; the text and the entry number tell which
// check failed.
void expectMatrix(sMatrix const& m, const s32 (&raw)[9], const char* what) {
  const sFixed entries[9] = {m.m0, m.m1, m.m2, m.m3, m.m4, m.m5, m.m6, m.m7, m.m8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(entries[i].mValue, raw[i]) << what << " m" << i;
}

void expectPoint(sVector const& p, s32 x, s32 y, const char* what) {
  EXPECT_EQ(p.x.mValue, x) << what;
  EXPECT_EQ(p.y.mValue, y) << what;
}

// 1.0 as a raw 16.16 value. Fractions multiply before they divide: 5 * kOne / 2 is 163840, or 2.5,
// while 5 / 2 * kOne would lose the half.
const s32 kOne = 65536;

TEST(Matrix, IdentityAndEntryOrder) {
  expectMatrix(sMatrix::Identity, {kOne, 0, 0, 0, kOne, 0, 0, 0, kOne}, "Identity");
  const sMatrix m(fx(1), fx(2), fx(3), fx(4), fx(5), fx(6), fx(7), fx(8), fx(9));
  expectMatrix(m,
               {kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                9 * kOne},
               "row-major");
  const sMatrix copy(m);
  expectMatrix(copy,
               {kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                9 * kOne},
               "copy");
}

// Both orders are checked because products with Identity cannot tell left from right. The first
// entry of m * n is 1 * -1 + 2 * 2 + 3 * 0 = 3, that of n * m is -1 * 1 + 0.5 * 4 + 0 * 7 = 1.
TEST(Matrix, ProductPutsThisMatrixOnTheLeft) {
  const sMatrix m(fx(1), fx(2), fx(3), fx(4), fx(5), fx(6), fx(7), fx(8), fx(9));
  const sMatrix n(fx(-1), sFixed::Half, fx(0), fx(2), fx(1), fx(3), fx(0), fx(0), fx(1));
  expectMatrix(sMatrix::Identity * m,
               {kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                9 * kOne},
               "Identity * m");
  expectMatrix(m * sMatrix::Identity,
               {kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                9 * kOne},
               "m * Identity");
  // Row i of m times column j of n, worked by hand.
  expectMatrix(m * n,
               {3 * kOne, 5 * kOne / 2, 9 * kOne, 6 * kOne, 7 * kOne, 21 * kOne, 9 * kOne,
                23 * kOne / 2, 33 * kOne},
               "m * n");
  expectMatrix(n * m,
               {kOne, kOne / 2, 0, 27 * kOne, 33 * kOne, 39 * kOne, 7 * kOne, 8 * kOne, 9 * kOne},
               "n * m");
}

TEST(Matrix, TransformsPointsAndDirections) {
  const sVector unitX(sFixed::One, sFixed::Zero);
  expectPoint(sMatrix::Identity.transform(unitX), kOne, 0, "Identity");

  // cos 90 truncates to 0, sin 90 is exactly 1.
  const sMatrix turn(sVector::One, fx(90), sVector(fx(10), fx(20)));
  expectMatrix(turn, {0, -kOne, 10 * kOne, kOne, 0, 20 * kOne, 0, 0, kOne}, "turn");
  expectPoint(turn.transform(unitX), 10 * kOne, 21 * kOne, "turn (1, 0)");
  expectPoint(turn.transform(sVector(fx(0), fx(1))), 9 * kOne, 20 * kOne, "turn (0, 1)");
  expectPoint(turn.transformNormal(unitX), 0, kOne, "turn direction (1, 0)");

  // transform adds the third column and transformNormal leaves it out: for (1, -1) the x is 2 - 3
  // + 100 = 99 as a point and -1 as a direction.
  const sMatrix m(fx(2), fx(3), fx(100), fx(4), fx(5), fx(200), fx(0), fx(0), fx(1));
  expectPoint(m.transform(sVector(fx(1), fx(-1))), 99 * kOne, 199 * kOne, "translated");
  expectPoint(m.transformNormal(sVector(fx(1), fx(-1))), -kOne, -kOne, "no translation");
  expectPoint(m.transform(sVector(sFixed::Half, sFixed::Half)), kOne * 205 / 2, kOne * 409 / 2,
              "fractions");
}

// With the two steps swapped, the x axis would end at (0, 3) instead of (0, 2).
TEST(Matrix, ScaleAppliesBeforeTheRotation) {
  // Scale (2, 3), then a quarter turn: x runs along y and y against x.
  const sMatrix m(sVector(fx(2), fx(3)), fx(90), sVector::Zero);
  expectMatrix(m, {0, -3 * kOne, 0, 2 * kOne, 0, 0, 0, 0, kOne}, "scaled turn");
  expectPoint(m.transform(sVector(fx(1), fx(0))), 0, 2 * kOne, "x axis");
  expectPoint(m.transform(sVector(fx(0), fx(1))), -3 * kOne, 0, "y axis");

  // Without a rotation only the diagonal takes the scale.
  const sMatrix plain(sVector(fx(2), sFixed::Half), sFixed::Zero, sVector(fx(5), fx(-5)));
  expectMatrix(plain, {2 * kOne, 0, 5 * kOne, 0, kOne / 2, -5 * kOne, 0, 0, kOne}, "no rotation");
}

// The calls build on one matrix, so their order matters. setScale writes the diagonal without
// multiplying: the zeros left by the quarter turn become 4 and 1/2, while m1 and m3 keep the turn.
// setOrientation writes the diagonal too, so calling it last would replace the scale.
TEST(Matrix, SettersReplaceTheirEntriesOnly) {
  sMatrix m(fx(1), fx(2), fx(3), fx(4), fx(5), fx(6), fx(7), fx(8), fx(9));
  m.setOrientation(fx(90));
  expectMatrix(m, {0, -kOne, 3 * kOne, kOne, 0, 6 * kOne, 7 * kOne, 8 * kOne, 9 * kOne},
               "setOrientation");
  m.setTranslation(sVector(fx(-1), fx(-2)));
  expectMatrix(m, {0, -kOne, -kOne, kOne, 0, -2 * kOne, 7 * kOne, 8 * kOne, 9 * kOne},
               "setTranslation");
  m.setScale(sVector(fx(4), sFixed::Half));
  expectMatrix(m, {4 * kOne, -kOne, -kOne, kOne, kOne / 2, -2 * kOne, 7 * kOne, 8 * kOne, 9 * kOne},
               "setScale");
}

}  // namespace
