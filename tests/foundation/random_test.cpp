/*
 * Checks the generators against fixed outputs and ties their float and fixed-point draws to their
 * integer draws. The plain Random objects serve as converters: a u32 drawn from one generator is
 * converted and compared with the draw of a twin that started from the same state. Twins must
 * advance in step, one draw per turn, or the comparison loses its meaning.
 */
#include "foundation/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RandomConversion, FloatTakesTheTopTwentyThreeBits) {
  const Random r;
  struct Case {
    u32 value;
    float fraction;
  };
  // The result is (value >> 9) / 2^23: 0x40000000 >> 9 is 2097152, and 2097152 / 8388608 is 0.25.
  // The largest input ends one step below 1.
  const Case kCases[] = {
      {0u, 0.0f},
      {0xFFFFFFFFu, 1.0f - std::ldexp(1.0f, -23)},
      {0x80000000u, 0.5f},
      {0x000001FFu, 0.0f},  // the low nine bits are dropped
      {0x00000200u, std::ldexp(1.0f, -23)},
      {0x40000000u, 0.25f},
  };
  for (const Case& c : kCases) EXPECT_EQ(r.convertF32(c.value), c.fraction) << c.value;
}

TEST(RandomConversion, FixedTakesTheTopSixteenBits) {
  const Random r;
  struct Case {
    u32 value;
    s32 raw;
  };
  // The raw value is the input shifted right by 16, so 0x8000FFFF gives 32768, which is one half.
  const Case kCases[] = {
      {0u, 0}, {0xFFFFFFFFu, 65535}, {0x8000FFFFu, 32768}, {0x0000FFFFu, 0}, {0x00010000u, 1},
  };
  for (const Case& c : kCases) EXPECT_EQ(r.convertFixed(c.value).mValue, c.raw) << c.value;
}

TEST(RandomLCG, FirstValuesFromASeed) {
  struct Case {
    u32 seed;
    u32 values[4];
  };
  // Arithmetic is modulo 2^32, so seed 0xFFFFFFFF acts as -1 and yields 2531011 - 214013 = 2316998
  // first.
  const Case kCases[] = {
      {0u, {2531011u, 505908858u, 3539360597u, 159719620u}},  // 2531011 * 214013 + 2531011, ...
      {12345u, {2644521496u, 1255958651u, 3837989202u, 1449997005u}},
      {0xFFFFFFFFu, {2316998u, 1948984945u, 2368614256u, 730189939u}},
  };
  for (const Case& c : kCases) {
    RandomLCG lcg(c.seed);
    for (u32 expected : c.values) EXPECT_EQ(lcg.randomU32(), expected) << c.seed;
  }
}

TEST(RandomLCG, SameSeedSameSequenceAndSetSeedRestarts) {
  RandomLCG first(77), second(77);
  std::vector<u32> drawn;
  for (int i = 0; i < 100; ++i) {
    drawn.push_back(first.randomU32());
    EXPECT_EQ(second.randomU32(), drawn.back());
  }
  first.setSeed(77);
  for (u32 value : drawn) EXPECT_EQ(first.randomU32(), value);
}

TEST(RandomLCG, FloatsAndFractionsComeFromTheSameSequence) {
  RandomLCG numbers(4242), floats(4242), fractions(4242);
  const Random r;
  for (int i = 0; i < 1000; ++i) {
    const u32 next = numbers.randomU32();
    const float f = floats.randomF32();
    const sFixed x = fractions.randomFixed();
    EXPECT_EQ(f, r.convertF32(next));
    EXPECT_EQ(x.mValue, static_cast<s32>(next >> 16));
    EXPECT_TRUE(f >= 0.0f && f < 1.0f) << f;
    EXPECT_TRUE(x >= sFixed::Zero && x < sFixed::One) << x.mValue;
  }
}

TEST(RandomXorShift, DefaultStateGivesThePublishedSequence) {
  RandomXorShift xs;
  const u32 kExpected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};
  for (u32 expected : kExpected) EXPECT_EQ(xs.randomU32(), expected);
}

TEST(RandomXorShift, GivenStateAndConversions) {
  RandomXorShift xs(1, 2, 3, 4);
  // For the first value, t = 1 ^ (1 << 11) = 2049 and t >> 8 = 8, so 4 ^ 2049 ^ 8 = 2061.
  const u32 kExpected[] = {2061u, 6175u, 4u, 8224u};
  for (u32 expected : kExpected) EXPECT_EQ(xs.randomU32(), expected);

  RandomXorShift numbers, floats, fractions;
  const Random r;
  for (int i = 0; i < 100; ++i) {
    const u32 next = numbers.randomU32();
    EXPECT_EQ(floats.randomF32(), r.convertF32(next));
    EXPECT_EQ(fractions.randomFixed().mValue, static_cast<s32>(next >> 16));
  }
}

}  // namespace
