/*
 * Pins down the value types to exact results: fixed-point numbers with 16 fraction bits, byte and
 * float colours, points, sizes and rectangles. Tables pair inputs with expected raw integers or
 * components, so an error in rounding, saturation or wrap-around shows as a plain mismatch. Part
 * of the work happens at compile time, where static_assert checks which operators a type has or
 * lacks and that constants work in constant expressions. The vector tests rely on the fixed-point
 * rules tested before them.
 */
#include "foundation/types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// A shift of 0 takes the value as the raw bits, so raw(65536) is 1 and raw(1) is the smallest
// step, 1/65536.
sFixed raw(s32 value) { return sFixed(value, 0); }

// Comparing bits is stricter than == on floats, which treats 0.0 and -0.0 as equal. The copy
// through memcpy avoids reading a float through a pointer to another type.
u32 bitsOf(float value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Which operators an instance has: the texture coordinate has fewer than the others.
template <typename T, typename = void>
struct HasMinus : std::false_type {};
// Chosen when the expression compiles: decltype(void(...)) is then void and matches the default
// second argument. If it does not compile, the substitution fails without an error and the false
// version above stays. The other traits work the same way.
template <typename T>
struct HasMinus<T, decltype(void(std::declval<T>() - std::declval<T>()))> : std::true_type {};
template <typename T, typename = void>
struct HasNegate : std::false_type {};
template <typename T>
struct HasNegate<T, decltype(void(-std::declval<T>()))> : std::true_type {};
template <typename T, typename = void>
struct HasAddAssign : std::false_type {};
// The left operand is declared as T& so that it is an lvalue, as it would be in a real a += b.
template <typename T>
struct HasAddAssign<T, decltype(void(std::declval<T&>() += std::declval<T>()))> : std::true_type {};
template <typename T, typename = void>
struct HasNotEqual : std::false_type {};
template <typename T>
struct HasNotEqual<T, decltype(void(std::declval<T>() != std::declval<T>()))> : std::true_type {};
template <typename T, typename = void>
struct HasPointProduct : std::false_type {};
// Both operands are of type T, so a product with a scalar, such as sPoint times int, does not
// count.
template <typename T>
struct HasPointProduct<T, decltype(void(std::declval<T>() * std::declval<T>()))> : std::true_type {
};
template <typename T, typename = void>
struct HasLength : std::false_type {};
template <typename T>
struct HasLength<T, decltype(void(std::declval<T>().length()))> : std::true_type {};

static_assert(HasMinus<sPoint>::value && HasNegate<sPoint>::value && HasAddAssign<sPoint>::value &&
                  HasNotEqual<sPoint>::value,
              "int points have the full arithmetic");
static_assert(!HasPointProduct<sPoint>::value && !HasLength<sPoint>::value,
              "only sFixed points multiply componentwise and have a length");
static_assert(HasMinus<sVector>::value && HasPointProduct<sVector>::value &&
                  HasLength<sVector>::value,
              "sFixed points have the full arithmetic");
static_assert(!HasMinus<sTexcoord>::value && !HasNegate<sTexcoord>::value &&
                  !HasAddAssign<sTexcoord>::value && !HasNotEqual<sTexcoord>::value &&
                  !HasPointProduct<sTexcoord>::value,
              "texture coordinates only add");

// The named constants are usable while other files run their static initialisers.
constexpr sFixed kHalf = sFixed::Half;
constexpr sColor kGray = sColor::Gray;
constexpr sColorF kDarkGray = sColorF::DarkGray;
constexpr sRect kMaxRect = sRect::Max;
constexpr sVector kOne = sVector::One;
static_assert(kHalf.mValue == 32768 && kGray.red == 191 && kDarkGray.alpha == 1.0f &&
                  kMaxRect.bottom == 2147483647 && kOne.y.mValue == 65536,
              "constants are constant-initialised");

TEST(FixedConstants, HaveTheirRawValues) {
  struct Case {
    sFixed value;
    s32 raw;
  };
  // Min is written as -2147483647 - 1 because 2147483648 does not fit an int and the minus sign
  // would be applied too late. The range runs from -32768 to 1/65536 below 32768.
  const Case kCases[] = {
      {sFixed::Zero, 0},         {sFixed::One, 65536},
      {sFixed::Half, 32768},     {sFixed::Min, -2147483647 - 1},
      {sFixed::Max, 2147483647},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.value.mValue, c.raw);
}

TEST(FixedConstruction, ShiftsWholeNumbersAndSaturatesWhatDoesNotFit) {
  struct Case {
    int value;
    unsigned int shift;
    s32 raw;
  };
  // The raw result is value * 2^shift, held to the 32-bit range: 3 with shift 15 is 98304, or 1.5.
  // The range is lopsided, so -1 with shift 31 is exactly Min while 1 with shift 31 is one too
  // large and becomes Max. Shifts of 32 and more, undefined for a plain int shift, must still
  // saturate by sign and leave 0 at 0.
  const Case kCases[] = {
      {1, 16, 65536},
      {3, 15, 98304},
      {-1, 15, -32768},
      {123456, 0, 123456},
      {-7, 0, -7},
      {32767, 16, 32767 << 16},
      {-32768, 16, -2147483647 - 1},
      {32768, 16, 2147483647},
      {-32769, 16, -2147483647 - 1},
      {1, 31, 2147483647},
      {-1, 31, -2147483647 - 1},
      {5, 40, 2147483647},
      {-5, 32, -2147483647 - 1},
      {0, 40, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(sFixed(c.value, c.shift).mValue, c.raw) << c.value << " << " << c.shift;
  }
}

TEST(FixedConstruction, TruncatesFloatsTowardZeroAndSaturates) {
  struct Case {
    float value;
    s32 raw;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // 2.7 * 65536 is about 176947.2, so the raw value is 176947; for -2.7 it is -176947, where
  // rounding down would give -176948. NaN has no nearest value and becomes 0.
  const Case kCases[] = {
      {2.7f, 176947},
      {-2.7f, -176947},
      {0.5f, 32768},
      {-0.5f, -32768},
      {1.0f / 65536.0f, 1},
      {0.9f / 65536.0f, 0},
      {-0.9f / 65536.0f, 0},
      {32767.998046875f, 0x7FFFFF80},  // the largest float below 32768 still fits
      {-32768.0f, -2147483647 - 1},    // exactly Min
      {32768.0f, 2147483647},
      {-32768.01f, -2147483647 - 1},
      {1e30f, 2147483647},
      {-1e30f, -2147483647 - 1},
      {inf, 2147483647},
      {-inf, -2147483647 - 1},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(sFixed(c.value).mValue, c.raw) << c.value;
    sFixed assigned;
    // Assignment is a separate path from the constructor and must follow the same rules.
    assigned = c.value;
    EXPECT_EQ(assigned.mValue, c.raw) << c.value;
  }
}

TEST(FixedConstruction, AssigningAnIntMakesAWholeNumberOrSaturates) {
  struct Case {
    int value;
    s32 raw;
  };
  // The int is a whole number and not a raw value: 5 becomes 5 * 65536. For 40000 the product
  // 2621440000 exceeds 2147483647, so the result is Max.
  const Case kCases[] = {
      {0, 0},
      {5, 5 << 16},
      {-3, -3 * 65536},
      {32767, 32767 << 16},
      {-32768, -2147483647 - 1},
      {32768, 2147483647},
      {40000, 2147483647},
      {-40000, -2147483647 - 1},
      {std::numeric_limits<int>::min(), -2147483647 - 1},
  };
  for (const Case& c : kCases) {
    sFixed f;
    f = c.value;
    EXPECT_EQ(f.mValue, c.raw) << c.value;
  }
}

TEST(FixedConversion, IntegerPartRoundsTowardMinusInfinity) {
  struct Case {
    s32 raw;
    int whole;
    float real;
  };
  // The whole part is the raw value shifted right by 16, so -98304 (-1.5) gives -2. Max shows a
  // difference between the conversions: as an int it is 32767, but a float has 24 significant
  // bits, so 2147483647 rounds up and reads as 32768.
  const Case kCases[] = {
      {-32768, -1, -0.5f},           {98304, 1, 1.5f},
      {-1, -1, -1.0f / 65536.0f},    {65535, 0, 65535.0f / 65536.0f},
      {-65536, -1, -1.0f},           {-98304, -2, -1.5f},
      {2147483647, 32767, 32768.0f}, {-2147483647 - 1, -32768, -32768.0f},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(int(raw(c.raw)), c.whole) << c.raw;
    EXPECT_EQ(float(raw(c.raw)), c.real) << c.raw;
  }
}

TEST(FixedArithmetic, ProductsFloorAndQuotientsTruncate) {
  struct Case {
    const char* what;
    sFixed result;
    s32 raw;
  };
  // A product is the 64-bit product shifted right by 16; a quotient is the dividend shifted left
  // by 16, then divided. So 1 / 3 is 4294967296 / 196608 = 21845. Max * Max is 2^62 - 2^32 + 1,
  // which shifts to 2^46 - 2^16, and its low 32 bits are -65536. Multiplication and division do
  // not saturate as the constructors do.
  const Case kCases[] = {
      {"3 * 0.5", sFixed(3, 16) * sFixed(1, 15), 98304},
      {"1 / 3", sFixed(1, 16) / sFixed(3, 16), 21845},
      {"-1 / 3", sFixed(-1, 16) / sFixed(3, 16), -21845},  // toward zero
      {"-1.5 * 0.5", sFixed(-3, 15) * sFixed::Half, -49152},
      {"tiny * tiny", raw(1) * raw(1), 0},
      {"-tiny * tiny", raw(-1) * raw(1), -1},  // the shift floors
      {"2 / 0.5", sFixed(2, 16) / sFixed::Half, 4 << 16},
      {"Max * Max", sFixed::Max * sFixed::Max, -65536},             // low 32 bits
      {"Max / tiny", sFixed::Max / raw(1), -65536},                 // low 32 bits
      {"Min / -1", sFixed::Min / sFixed(-1, 16), -2147483647 - 1},  // 32768 wraps to Min
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result.mValue, c.raw) << c.what;
  sFixed f = sFixed(3, 16);
  f *= sFixed::Half;
  EXPECT_EQ(f.mValue, 98304);
}

TEST(FixedArithmetic, SumsWrapAndFloatsConvertFirst) {
  struct Case {
    const char* what;
    sFixed result;
    s32 raw;
  };
  // Sums wrap modulo 2^32, so one step above Max is Min. A float operand is truncated to fixed
  // point before the sum: 1 - 2.7f is 65536 - 176947 = -111411.
  const Case kCases[] = {
      {"1 + 0.5", sFixed::One + sFixed::Half, 98304},
      {"1 - 0.5", sFixed::One - sFixed::Half, 32768},
      {"1 + 0.5f", sFixed::One + 0.5f, 98304},
      {"1 - 2.7f", sFixed::One - 2.7f, 65536 - 176947},
      {"Max + tiny", sFixed::Max + raw(1), -2147483647 - 1},
      {"Min - tiny", sFixed::Min - raw(1), 2147483647},
      {"-1", -sFixed::One, -65536},
      {"-Min", -sFixed::Min, -2147483647 - 1},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result.mValue, c.raw) << c.what;

  sFixed f = sFixed::One;
  f += sFixed::Half;
  EXPECT_EQ(f.mValue, 98304);
  f -= sFixed::One;
  EXPECT_EQ(f.mValue, 32768);
  // Adding and then subtracting 2.7f returns exactly to 32768, because both convert to the same
  // 176947 and no rounding happens in between.
  f += 2.7f;
  EXPECT_EQ(f.mValue, 32768 + 176947);
  f -= 2.7f;
  EXPECT_EQ(f.mValue, 32768);
}

TEST(FixedArithmetic, AbsKeepsMinAndComparisonsAreSigned) {
  EXPECT_EQ(sFixed(-3, 15).abs().mValue, 98304);
  EXPECT_EQ(sFixed(3, 15).abs().mValue, 98304);
  // Min has no positive counterpart, so its absolute value wraps back to Min. A caller cannot rely
  // on abs() being non-negative.
  EXPECT_EQ(sFixed::Min.abs(), sFixed::Min);

  EXPECT_TRUE(sFixed::Min < sFixed::Zero);
  // Compared as unsigned, the raw -1 would be the largest value and this would fail.
  EXPECT_TRUE(raw(-1) < raw(0));
  EXPECT_TRUE(sFixed::Max > sFixed::Min);
  EXPECT_TRUE(sFixed::Half <= sFixed::Half && sFixed::Half >= sFixed::Half);
  EXPECT_FALSE(sFixed::Half < sFixed::Half);
  EXPECT_TRUE(sFixed::Half != sFixed::One && sFixed(1, 16) == sFixed::One);
}

TEST(ColorConstants, HaveTheirBytesAndFloats) {
  struct Case {
    sColor color;
    sColorF colorF;
    u8 r, g, b;
  };
  const Case kCases[] = {
      {sColor::Red, sColorF::Red, 255, 0, 0},
      {sColor::Green, sColorF::Green, 0, 255, 0},
      {sColor::Blue, sColorF::Blue, 0, 0, 255},
      {sColor::Yellow, sColorF::Yellow, 255, 255, 0},
      {sColor::Cyan, sColorF::Cyan, 0, 255, 255},
      {sColor::Magenta, sColorF::Magenta, 255, 0, 255},
      {sColor::White, sColorF::White, 255, 255, 255},
      {sColor::Black, sColorF::Black, 0, 0, 0},
      {sColor::Gray, sColorF::Gray, 191, 191, 191},
      {sColor::LightGray, sColorF::LightGray, 211, 211, 211},
      {sColor::DarkGray, sColorF::DarkGray, 105, 105, 105},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.color.red, c.r);
    EXPECT_EQ(c.color.green, c.g);
    EXPECT_EQ(c.color.blue, c.b);
    EXPECT_EQ(c.color.alpha, 255);
    EXPECT_EQ(c.colorF.alpha, 1.0f);
    // The float constants equal the byte constants converted, bit for bit.
    const sColorF converted(c.color);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bitsOf(c.colorF[i]), bitsOf(converted[i])) << i;
  }
  // The loop above compares the constants with the conversion, so an error shared by both would
  // pass it. These bit patterns are independent of either: 191 / 255 is about 0.7490196, which is
  // 0x3F3FBFC0.
  EXPECT_EQ(bitsOf(sColorF::Gray.red), 0x3F3FBFC0u);
  EXPECT_EQ(bitsOf(sColorF::LightGray.green), 0x3F53D3D4u);
  EXPECT_EQ(bitsOf(sColorF::DarkGray.blue), 0x3ED2D2D3u);
  EXPECT_EQ(sColorF::Red.red, 1.0f);
  EXPECT_EQ(sColorF::Red.green, 0.0f);
}

TEST(Color, WordIsTheBytesInMemoryOrderAndComponentsAreReferences) {
  sColor c(0x11, 0x22, 0x33, 0x44);
  // On a little-endian machine the first byte in memory is the lowest, so 11 22 33 44 reads as
  // 0x44332211.
  EXPECT_EQ(static_cast<unsigned int>(c), 0x44332211u);  // red is the low byte
  c[0] = 0xAA;
  c[3] = 0x01;
  EXPECT_EQ(c.red, 0xAA);
  EXPECT_EQ(c.alpha, 0x01);
  // Reading through a const reference selects the const form of operator[]; the writes above used
  // the other one.
  const sColor& constColor = c;
  EXPECT_EQ(constColor[1], 0x22);
  EXPECT_EQ(constColor[2], 0x33);
}

TEST(ColorF, ConvertsToBytesByTruncationWithoutClamping) {
  struct Case {
    float component;
    u8 byte;
  };
  // A component is multiplied by 255, truncated, and cut to its low byte: 1.5 gives 382, then 382
  // - 256 = 126, and -0.5 gives -127, then 129. An overbright colour thus comes out darker, so
  // code that wants a limit must apply it first. 191 / 255 must return to 191 and not slip to 190.
  const Case kCases[] = {
      {1.0f, 255},
      {0.0f, 0},
      {191.0f / 255.0f, 191},
      {0.999f, 254},  // 254.745 truncated
      {1.5f, 126},    // 382 wraps
      {-0.5f, 129},   // -127 wraps
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e20f, 0},  // no integer: 0
  };
  for (const Case& c : kCases) {
    const sColor b = sColorF(c.component, c.component, c.component, c.component);
    EXPECT_EQ(b.red, c.byte) << c.component;
    EXPECT_EQ(b.alpha, c.byte) << c.component;
  }
  const sColor gray = sColorF::Gray;
  EXPECT_EQ(static_cast<unsigned int>(gray), static_cast<unsigned int>(sColor::Gray));
}

TEST(ColorF, ProductIsComponentwiseAndComponentsAreReferences) {
  // The factors are powers of two, so the float products are exact and can be compared with
  // equality. Alpha is multiplied like the other components.
  const sColorF p = sColorF(0.5f, 1.0f, 0.25f, 2.0f) * sColorF(0.5f, 0.5f, 4.0f, 0.5f);
  EXPECT_EQ(p.red, 0.25f);
  EXPECT_EQ(p.green, 0.5f);
  EXPECT_EQ(p.blue, 1.0f);
  EXPECT_EQ(p.alpha, 1.0f);
  sColorF c = sColorF::Black;
  c[2] = 0.75f;
  EXPECT_EQ(c.blue, 0.75f);
}

TEST(Point, IntArithmeticIsComponentwise) {
  const sPoint a(3, -4), b(10, 20);
  struct Case {
    const char* what;
    sPoint result;
    int x, y;
  };
  const Case kCases[] = {
      {"a + b", a + b, 13, 16}, {"a - b", a - b, -7, -24},    {"-a", -a, -3, 4},
      {"a * 3", a * 3, 9, -12}, {"Zero", sPoint::Zero, 0, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.result.x, c.x) << c.what;
    EXPECT_EQ(c.result.y, c.y) << c.what;
  }
  sPoint sum = a;
  sum += b;
  // Points differ when either coordinate does. The two checks below change one coordinate each, so
  // an operator that required both to differ would fail.
  EXPECT_FALSE(sum != sPoint(13, 16));
  EXPECT_TRUE(sum != sPoint(13, 0));
  EXPECT_TRUE(sum != sPoint(0, 16));
  sum[0] = 7;
  sum[1] = 8;
  EXPECT_EQ(sum.x, 7);
  EXPECT_EQ(sum.y, 8);
}

TEST(Point, TexcoordSumsKeepSixteenBits) {
  // Each coordinate wraps at 65536 separately: 65535 + 2 gives 1, and 100 + 65500 = 65600 gives
  // 64. No carry passes from x to y.
  const sTexcoord sum = sTexcoord(65535, 100) + sTexcoord(2, 65500);
  EXPECT_EQ(sum.x, 1);
  EXPECT_EQ(sum.y, 64);
  sTexcoord t = sTexcoord::Zero;
  t[1] = 9;
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 9);
}

TEST(Point, FixedVectorProductsDotLengthAndDirection) {
  const sVector a(sFixed(3, 16), sFixed(4, 16));
  const sVector scaled = a * sFixed::Half;
  EXPECT_EQ(scaled.x.mValue, 98304);
  EXPECT_EQ(scaled.y.mValue, 2 << 16);
  // Componentwise: 3 * 0.5 = 1.5 and 4 * -2 = -8. The dot product further down sums such products
  // into one number.
  const sVector product = a * sVector(sFixed::Half, sFixed(-2, 16));
  EXPECT_EQ(product.x.mValue, 98304);
  EXPECT_EQ(product.y.mValue, -8 * 65536);
  EXPECT_EQ(a.dot(sVector(sFixed(2, 16), sFixed::Half)).mValue, 8 << 16);  // 6 + 2
  EXPECT_EQ(a.length(), 5.0f);
  // Divides (3, 4) by its length 5. 0.6 * 65536 is 39321.6 and 0.8 * 65536 is 52428.8; both lose
  // their fraction, so a normalised vector can be slightly shorter than 1.
  const sVector n = a.normalize();
  EXPECT_EQ(n.x.mValue, 39321);  // 0.6 truncated
  EXPECT_EQ(n.y.mValue, 52428);  // 0.8 truncated
  EXPECT_EQ(sVector::One.x, sFixed::One);
  EXPECT_EQ(sVector::One.y, sFixed::One);
  EXPECT_EQ(sVector::Zero.x, sFixed::Zero);
  const sVector neg = -a;
  EXPECT_EQ(neg.x.mValue, -3 * 65536);
  EXPECT_FALSE((a - a) != sVector::Zero);
}

TEST(Size, ComponentsAndZero) {
  sSize s(640, 480);
  EXPECT_EQ(s[0], 640u);
  EXPECT_EQ(s[1], 480u);
  s[1] = 2147483647u;
  EXPECT_EQ(s.height, 2147483647u);
  EXPECT_EQ(sSize::Zero.width, 0u);
  EXPECT_EQ(sSize::Zero.height, 0u);
}

// Failures are reported at the lines in here, so the label is what identifies the case that called
// it.
void expectRect(sRect const& r, int left, int top, int right, int bottom, const char* what) {
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.right, right) << what;
  EXPECT_EQ(r.bottom, bottom) << what;
}

TEST(Rect, ConstructorsAndConstants) {
  struct Case {
    const char* what;
    sRect r;
    int l, t, rr, b;
  };
  // A point with a size adds the extent to the corner: -5 + 30 = 25 and 7 + 40 = 47. Two points
  // are taken as they come, without sorting: in that row bottom 3 stays above top 7.
  const Case kCases[] = {
      {"edges", sRect(1, 2, 3, 4), 1, 2, 3, 4},
      {"size", sRect(sSize(30, 40)), 0, 0, 30, 40},
      {"two extents", sRect(30u, 40u), 0, 0, 30, 40},
      {"point and size", sRect(sPoint(-5, 7), sSize(30, 40)), -5, 7, 25, 47},
      {"two points", sRect(sPoint(-5, 7), sPoint(2, 3)), -5, 7, 2, 3},
      {"Zero", sRect::Zero, 0, 0, 0, 0},
      {"Max", sRect::Max, 0, 0, 2147483647, 2147483647},
  };
  for (const Case& c : kCases) expectRect(c.r, c.l, c.t, c.rr, c.b, c.what);
}

TEST(Rect, ExtentsAndComponents) {
  sRect r(-10, 5, 30, 25);
  EXPECT_EQ(r.getWidth(), 40u);
  EXPECT_EQ(r.getHeight(), 20u);
  EXPECT_EQ(r.getSize().width, 40u);
  EXPECT_EQ(r.getSize().height, 20u);
  EXPECT_EQ(r.getTranslate().x, -10);
  EXPECT_EQ(r.getTranslate().y, 5);
  EXPECT_EQ(sRect::Max.getWidth(), 2147483647u);
  // The widest rectangle's width is computed without signed overflow.
  EXPECT_EQ(sRect(-2147483647 - 1, 0, 2147483647, 0).getWidth(), 4294967295u);
  for (int i = 0; i < 4; ++i) r[i] = i * 10;
  expectRect(r, 0, 10, 20, 30, "operator[]");
  EXPECT_FALSE(r != sRect(0, 10, 20, 30));
  // Changes one edge at a time, so a comparison that skipped an edge would miss one of the four
  // turns.
  for (int i = 0; i < 4; ++i) {
    sRect other = r;
    other[i] += 1;
    EXPECT_TRUE(r != other) << i;
  }
}

TEST(Rect, IntersectionNeedsStrictOverlap) {
  struct Case {
    sRect a, b;
    int l, t, r, bottom;
  };
  // The result takes the larger left and top and the smaller right and bottom. Without overlap it
  // is the zero rectangle and not an empty one in place: edges meeting at x = 10 give 0, 0, 0, 0,
  // so the position is lost.
  const Case kCases[] = {
      {sRect(0, 0, 10, 10), sRect(10, 0, 20, 10), 0, 0, 0, 0},  // touching: no overlap
      {sRect(0, 0, 10, 10), sRect(0, 10, 10, 20), 0, 0, 0, 0},
      {sRect(0, 0, 10, 10), sRect(5, 5, 20, 20), 5, 5, 10, 10},
      {sRect(5, 5, 20, 20), sRect(0, 0, 10, 10), 5, 5, 10, 10},
      {sRect(0, 0, 10, 10), sRect(2, 3, 4, 5), 2, 3, 4, 5},  // contained
      {sRect(-20, -20, -10, -10), sRect(0, 0, 10, 10), 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    expectRect(c.a & c.b, c.l, c.t, c.r, c.bottom, "&");
    sRect inPlace = c.a;
    inPlace &= c.b;
    expectRect(inPlace, c.l, c.t, c.r, c.bottom, "&=");
  }
}

TEST(Rect, UnionTakesTheOuterEdgesEvenOfZero) {
  struct Case {
    sRect a, b;
    int l, t, r, bottom;
  };
  // A zero rectangle counts as the point 0, 0 and not as "nothing": joined with 2, 2, 4, 4 it
  // pulls the corner to 0, 0. A running union should therefore start from the first real
  // rectangle.
  const Case kCases[] = {
      {sRect(0, 0, 10, 10), sRect::Zero, 0, 0, 10, 10},
      {sRect(2, 2, 4, 4), sRect::Zero, 0, 0, 4, 4},
      {sRect(2, 2, 4, 4), sRect(-1, 3, 3, 9), -1, 2, 4, 9},
  };
  for (const Case& c : kCases) {
    sRect r = c.a;
    r |= c.b;
    expectRect(r, c.l, c.t, c.r, c.bottom, "|=");
  }
}

TEST(Rect, PointTestIncludesBothEdges) {
  struct Case {
    int x, y;
    bool inside;
  };
  const Case kCases[] = {
      {10, 10, true}, {0, 0, true}, {5, 10, true}, {11, 0, false}, {-1, 5, false}, {5, 11, false},
  };
  // The right and bottom edges count as inside, so 10, 10 hits this rectangle and would also hit a
  // neighbour that starts at 10. The intersection above treats the same contact as no overlap.
  const sRect r(0, 0, 10, 10);
  for (const Case& c : kCases)
    EXPECT_EQ(r.intersect(sPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(Rect, TranslationsKeepTheExtent) {
  // This rectangle is 3 wide and 6 high. The absolute move puts its corner on 5, 5, so the far
  // edges become 8 and 11; the relative move adds 5 to every edge and gives 6, 7, 9, 13.
  sRect r(1, 2, 4, 8);
  r.translateAbs(sPoint(5, 5));
  expectRect(r, 5, 5, 8, 11, "translateAbs");
  r = sRect(1, 2, 4, 8);
  r.translateRel(sPoint(5, 5));
  expectRect(r, 6, 7, 9, 13, "translateRel");
  r.translateRel(sPoint(-10, -20));
  expectRect(r, -4, -13, -1, -7, "translateRel back");
}

}  // namespace
