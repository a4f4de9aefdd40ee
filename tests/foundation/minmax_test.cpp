/*
 * Pins down how minimum, maximum and clamp choose between their arguments. Ordinary values check
 * that each type is compared in its own width and signedness. Equal and unordered values then fix
 * which argument is returned, something that plain equality cannot always show.
 */
#include "foundation/minmax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/types.h"

namespace {

TEST(MinMax, ClampAppliesTheLowerBoundFirst) {
  struct Case {
    int value, low, high, result;
  };
  // For 5 with low 10 and high 0, the lower bound raises it to 10 and the upper one cuts it to 0.
  // The opposite order would end at 10.
  const Case kCases[] = {
      {-7, 0, 100, 0}, {250, 0, 100, 100}, {42, 0, 100, 42},
      {0, 0, 100, 0},  {100, 0, 100, 100}, {5, 10, 0, 0},  // low above high: always high
      {-5, 10, 0, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(clamp(c.value, c.low, c.high), c.result) << c.value;
}

TEST(MinMax, EachTypeUsesItsOwnOrdering) {
  EXPECT_EQ(minimum<unsigned int>(0u, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(maximum<unsigned int>(0u, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(maximum<signed char>(-128, 127), 127);
  EXPECT_EQ(minimum<signed char>(-128, 127), -128);
  EXPECT_EQ(minimum<unsigned char>(0, 255), 0);
  EXPECT_EQ(maximum<short>(-32768, 32767), 32767);
  EXPECT_EQ(maximum<unsigned short>(0, 65535), 65535);
  EXPECT_EQ(minimum<long long>(-1, 0x7FFFFFFFFFFFFFFFll), -1);
  // The whole 64-bit value takes part, not its low half.
  EXPECT_EQ(maximum<unsigned long long>(0xFFFFFFFFull, 0x100000000ull), 0x100000000ull);
  // Read as signed, the first value would be -1 and win.
  EXPECT_EQ(minimum<unsigned long long>(0xFFFFFFFFFFFFFFFFull, 1ull), 1ull);
  EXPECT_EQ(minimum(1.5, -2.5), -2.5);
  EXPECT_EQ(maximum(1.5f, -2.5f), 1.5f);
  EXPECT_EQ(minimum(sFixed(-1, 16), sFixed::Half), sFixed(-1, 16));
  EXPECT_EQ(maximum(sFixed::Min, sFixed::Max), sFixed::Max);
}

TEST(MinMax, EqualOrUnorderedArgumentsGiveTheSecond) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The two zeros compare equal, so only the sign bit reveals which was returned.
  EXPECT_TRUE(std::signbit(minimum(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(minimum(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(maximum(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(maximum(-0.0, 0.0)));
  // Every ordering comparison with NaN is false, so the second argument comes back, whether it is
  // the number or the NaN.
  EXPECT_EQ(minimum(nan, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(minimum(1.0, nan)));
  EXPECT_EQ(maximum(nan, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(maximum(1.0, nan)));
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(minimum(nanF, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(maximum(1.0f, nanF)));

  // Equal sFixed words cannot be told apart by value; a tag beside the word shows which is kept.
  struct Tagged {
    sFixed value;
    int tag;
    bool operator<(Tagged const& o) const { return value < o.value; }
    bool operator>(Tagged const& o) const { return value > o.value; }
  };
  EXPECT_EQ(minimum(Tagged{sFixed::Half, 1}, Tagged{sFixed::Half, 2}).tag, 2);
  EXPECT_EQ(maximum(Tagged{sFixed::Half, 1}, Tagged{sFixed::Half, 2}).tag, 2);
}

}  // namespace
