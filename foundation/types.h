// Scalar names used throughout the runtime, and the small value types built on them: the 16.16
// fixed-point number, byte and float colours, points, sizes and rectangles. They are plain
// copyable values; the property system stores and edits them by type code and the sequencer
// animates them component by component through operator[].
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

typedef std::int8_t s8;
typedef std::int16_t s16;
typedef std::int32_t s32;
typedef std::int64_t s64;
typedef std::uint8_t u8;
typedef std::uint16_t u16;
typedef std::uint32_t u32;
typedef std::uint64_t u64;
typedef float f32;
typedef double f64;

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8, "IEEE float sizes expected");

// Every default constructor below leaves the value unset; code that needs a known value uses
// the named constants, which are constant-initialised so that static initialisers in other
// files can use them.

// ---------------------------------------------------------------------------------------------
// A signed 16.16 fixed-point number: positions, scales, angles in degrees, sequence frames.
// Sums and differences wrap like the 32-bit word they are; conversions into it saturate.
struct sFixed {
  s32 mValue;  // the value times 65536

  sFixed() = default;
  // value shifted left by shift: sFixed(1, 16) is 1.0, sFixed(raw, 0) takes a raw word.
  constexpr sFixed(int value, unsigned int shift) : mValue(shiftSaturated(value, shift)) {}
  // value times 65536, truncated toward zero.
  constexpr sFixed(float value) : mValue(fromFloat(value)) {}

  sFixed& operator=(float value) {
    mValue = fromFloat(value);
    return *this;
  }
  sFixed& operator=(int value) {
    mValue = shiftSaturated(value, 16);
    return *this;
  }

  // The integer part rounds toward minus infinity: -0.5 gives -1.
  constexpr operator int() const { return mValue >> 16; }
  constexpr operator float() const { return static_cast<float>(mValue) / 65536.0f; }

  constexpr sFixed operator+(sFixed const& other) const {
    return raw(wrapAdd(mValue, other.mValue));
  }
  constexpr sFixed operator-(sFixed const& other) const {
    return raw(wrapSub(mValue, other.mValue));
  }
  constexpr sFixed operator+(float other) const { return *this + sFixed(other); }
  constexpr sFixed operator-(float other) const { return *this - sFixed(other); }
  constexpr sFixed operator-() const { return raw(wrapSub(0, mValue)); }
  sFixed& operator+=(sFixed const& other) { return *this = *this + other; }
  sFixed& operator-=(sFixed const& other) { return *this = *this - other; }
  sFixed& operator+=(float other) { return *this = *this + other; }
  sFixed& operator-=(float other) { return *this = *this - other; }

  // The 64-bit product shifted back by 16 bits, kept to the low 32.
  constexpr sFixed operator*(sFixed const& other) const {
    return raw(low32((static_cast<s64>(mValue) * other.mValue) >> 16));
  }
  sFixed& operator*=(sFixed const& other) { return *this = *this * other; }
  // The dividend widened and scaled by 65536 before the division; the divisor must not be 0.
  constexpr sFixed operator/(sFixed const& other) const {
    return raw(low32((static_cast<s64>(mValue) * 65536) / other.mValue));
  }

  // The magnitude; Min has none that fits and stays Min.
  constexpr sFixed abs() const { return mValue < 0 ? -*this : *this; }

  constexpr bool operator==(sFixed const& other) const { return mValue == other.mValue; }
  constexpr bool operator!=(sFixed const& other) const { return mValue != other.mValue; }
  constexpr bool operator<(sFixed const& other) const { return mValue < other.mValue; }
  constexpr bool operator<=(sFixed const& other) const { return mValue <= other.mValue; }
  constexpr bool operator>(sFixed const& other) const { return mValue > other.mValue; }
  constexpr bool operator>=(sFixed const& other) const { return mValue >= other.mValue; }

  static const sFixed Zero;
  static const sFixed One;
  static const sFixed Half;
  static const sFixed Min;
  static const sFixed Max;

 private:
  static constexpr s32 kMinRaw = -2147483647 - 1;
  static constexpr s32 kMaxRaw = 2147483647;

  static constexpr sFixed raw(s32 value) { return sFixed(value, 0); }
  static constexpr s32 low32(s64 value) { return static_cast<s32>(static_cast<u32>(value)); }
  static constexpr s32 wrapAdd(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b));
  }
  static constexpr s32 wrapSub(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b));
  }
  // A whole number that does not fit the word gives Min or Max instead of overflowing.
  static constexpr s32 shiftSaturated(int value, unsigned int shift) {
    if (value == 0) return 0;
    if (shift >= 32) return value < 0 ? kMinRaw : kMaxRaw;
    const s64 shifted = static_cast<s64>(value) * (static_cast<s64>(1) << shift);
    if (shifted < kMinRaw) return kMinRaw;
    if (shifted > kMaxRaw) return kMaxRaw;
    return static_cast<s32>(shifted);
  }
  // A float beyond the range gives Min or Max instead of an undefined conversion; NaN has no
  // side to saturate to and gives 0.
  static constexpr s32 fromFloat(float value) {
    const double scaled = static_cast<double>(value) * 65536.0;  // exact in double
    if (scaled != scaled) return 0;
    if (scaled <= -2147483649.0) return kMinRaw;
    if (scaled >= 2147483648.0) return kMaxRaw;
    return static_cast<s32>(scaled);
  }
};
static_assert(sizeof(sFixed) == 4 && std::is_trivially_copyable<sFixed>::value,
              "sFixed is one 32-bit word");

inline constexpr sFixed sFixed::Zero{0, 0};
inline constexpr sFixed sFixed::One{65536, 0};
inline constexpr sFixed sFixed::Half{32768, 0};
inline constexpr sFixed sFixed::Min{-2147483647 - 1, 0};
inline constexpr sFixed sFixed::Max{2147483647, 0};

// ---------------------------------------------------------------------------------------------
// A colour as four bytes: red, green, blue, alpha in memory order.
struct sColor {
  u8 red;
  u8 green;
  u8 blue;
  u8 alpha;

  sColor() = default;
  constexpr sColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
      : red(r), green(g), blue(b), alpha(a) {}

  // Component i: 0 red, 1 green, 2 blue, 3 alpha.
  u8& operator[](int i) { return i == 0 ? red : i == 1 ? green : i == 2 ? blue : alpha; }
  u8 const& operator[](int i) const {
    return i == 0 ? red : i == 1 ? green : i == 2 ? blue : alpha;
  }

  // The four bytes in memory order as one word: red is the low byte on little-endian hosts.
  operator unsigned int() const {
    u32 word;
    std::memcpy(&word, this, sizeof word);
    return word;
  }

  static const sColor Red;
  static const sColor Green;
  static const sColor Blue;
  static const sColor Yellow;
  static const sColor Cyan;
  static const sColor Magenta;
  static const sColor White;
  static const sColor Black;
  static const sColor Gray;
  static const sColor LightGray;
  static const sColor DarkGray;
};
static_assert(sizeof(sColor) == 4, "sColor is four bytes");

inline constexpr sColor sColor::Red{255, 0, 0, 255};
inline constexpr sColor sColor::Green{0, 255, 0, 255};
inline constexpr sColor sColor::Blue{0, 0, 255, 255};
inline constexpr sColor sColor::Yellow{255, 255, 0, 255};
inline constexpr sColor sColor::Cyan{0, 255, 255, 255};
inline constexpr sColor sColor::Magenta{255, 0, 255, 255};
inline constexpr sColor sColor::White{255, 255, 255, 255};
inline constexpr sColor sColor::Black{0, 0, 0, 255};
inline constexpr sColor sColor::Gray{191, 191, 191, 255};
inline constexpr sColor sColor::LightGray{211, 211, 211, 255};
inline constexpr sColor sColor::DarkGray{105, 105, 105, 255};

// A colour as four floats, nominally 0 to 1: red, green, blue, alpha.
struct sColorF {
  float red;
  float green;
  float blue;
  float alpha;

  sColorF() = default;
  constexpr sColorF(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}
  // Each byte divided by 255.
  constexpr sColorF(sColor color)
      : red(color.red / 255.0f),
        green(color.green / 255.0f),
        blue(color.blue / 255.0f),
        alpha(color.alpha / 255.0f) {}

  float& operator[](int i) { return i == 0 ? red : i == 1 ? green : i == 2 ? blue : alpha; }
  float const& operator[](int i) const {
    return i == 0 ? red : i == 1 ? green : i == 2 ? blue : alpha;
  }

  // Each component times 255, truncated toward zero, low 8 bits kept: not clamped, so a
  // component above 1 wraps.
  operator sColor() const {
    return sColor(toByte(red), toByte(green), toByte(blue), toByte(alpha));
  }

  sColorF operator*(sColorF const& other) const {
    return sColorF(red * other.red, green * other.green, blue * other.blue, alpha * other.alpha);
  }

  static const sColorF Red;
  static const sColorF Green;
  static const sColorF Blue;
  static const sColorF Yellow;
  static const sColorF Cyan;
  static const sColorF Magenta;
  static const sColorF White;
  static const sColorF Black;
  static const sColorF Gray;
  static const sColorF LightGray;
  static const sColorF DarkGray;

 private:
  // A product beyond the 32-bit range, or NaN, gives 0 (the low byte of the processor's own
  // out-of-range result) rather than an undefined conversion.
  static u8 toByte(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
    return static_cast<u8>(static_cast<u32>(static_cast<s32>(scaled)));
  }
};
static_assert(sizeof(sColorF) == 16, "sColorF is four floats");

inline constexpr sColorF sColorF::Red{sColor::Red};
inline constexpr sColorF sColorF::Green{sColor::Green};
inline constexpr sColorF sColorF::Blue{sColor::Blue};
inline constexpr sColorF sColorF::Yellow{sColor::Yellow};
inline constexpr sColorF sColorF::Cyan{sColor::Cyan};
inline constexpr sColorF sColorF::Magenta{sColor::Magenta};
inline constexpr sColorF sColorF::White{sColor::White};
inline constexpr sColorF sColorF::Black{sColor::Black};
inline constexpr sColorF sColorF::Gray{sColor::Gray};
inline constexpr sColorF sColorF::LightGray{sColor::LightGray};
inline constexpr sColorF sColorF::DarkGray{sColor::DarkGray};

// ---------------------------------------------------------------------------------------------
// A 2-D point or vector. Instances: int (screen points), unsigned short (texture coordinates
// in texels) and sFixed (positions and vectors). The arithmetic differs per instance: the
// texture coordinate only adds.
template <typename T>
struct sPointTemplate;

// Constants that only some instances have.
template <typename T>
struct sPointConstants {};
template <>
struct sPointConstants<sFixed> {
  static const sPointTemplate<sFixed> One;
};

template <typename T>
struct sPointTemplate : sPointConstants<T> {
  // Which instances have which operations.
  template <typename U>
  using IfArithmetic = typename std::enable_if<!std::is_same<U, unsigned short>::value, int>::type;
  template <typename U>
  using IfTexcoord = typename std::enable_if<std::is_same<U, unsigned short>::value, int>::type;
  template <typename U>
  using IfFixed = typename std::enable_if<std::is_same<U, sFixed>::value, int>::type;

  T x;
  T y;

  sPointTemplate() = default;
  constexpr sPointTemplate(T px, T py) : x(px), y(py) {}

  // 0 x, 1 y.
  T& operator[](int i) { return i == 0 ? x : y; }
  T const& operator[](int i) const { return i == 0 ? x : y; }

  // The int and sFixed points.
  template <typename U = T, IfArithmetic<U> = 0>
  sPointTemplate operator+(sPointTemplate const& other) const {
    return sPointTemplate(x + other.x, y + other.y);
  }
  template <typename U = T, IfArithmetic<U> = 0>
  sPointTemplate operator-(sPointTemplate const& other) const {
    return sPointTemplate(x - other.x, y - other.y);
  }
  template <typename U = T, IfArithmetic<U> = 0>
  sPointTemplate operator-() const {
    return sPointTemplate(-x, -y);
  }
  template <typename U = T, IfArithmetic<U> = 0>
  sPointTemplate& operator+=(sPointTemplate const& other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  template <typename U = T, IfArithmetic<U> = 0>
  bool operator!=(sPointTemplate const& other) const {
    return x != other.x || y != other.y;
  }
  // Both components times a scalar of the component type.
  template <typename U = T, IfArithmetic<U> = 0>
  sPointTemplate operator*(T scalar) const {
    return sPointTemplate(x * scalar, y * scalar);
  }

  // The texture coordinate: sums kept to 16 bits.
  template <typename U = T, IfTexcoord<U> = 0>
  sPointTemplate operator+(sPointTemplate const& other) const {
    return sPointTemplate(static_cast<unsigned short>(x + other.x),
                          static_cast<unsigned short>(y + other.y));
  }

  // The sFixed point: componentwise product, dot product, length and direction.
  template <typename U = T, IfFixed<U> = 0>
  sPointTemplate operator*(sPointTemplate const& other) const {
    return sPointTemplate(x * other.x, y * other.y);
  }
  template <typename U = T, IfFixed<U> = 0>
  sFixed dot(sPointTemplate const& other) const {
    return x * other.x + y * other.y;
  }
  // Computed on the float values, in single precision.
  template <typename U = T, IfFixed<U> = 0>
  float length() const {
    const float fx = x;
    const float fy = y;
    return std::sqrt(fx * fx + fy * fy);
  }
  // Each component divided by the length in float. Callers never pass (0, 0); if one did, the
  // NaN quotients would convert to 0.
  template <typename U = T, IfFixed<U> = 0>
  sPointTemplate normalize() const {
    const float len = length();
    return sPointTemplate(sFixed(static_cast<float>(x) / len), sFixed(static_cast<float>(y) / len));
  }

  static const sPointTemplate Zero;
};

template <typename T>
inline constexpr sPointTemplate<T> sPointTemplate<T>::Zero{T(0), T(0)};
inline constexpr sPointTemplate<sFixed> sPointConstants<sFixed>::One{sFixed::One, sFixed::One};

// ---------------------------------------------------------------------------------------------
// A width and a height. Limit, the largest extent, is part of the type's name only.
template <typename T, T Limit>
struct sSizeTemplate {
  T width;
  T height;

  sSizeTemplate() = default;
  constexpr sSizeTemplate(T w, T h) : width(w), height(h) {}

  // 0 width, 1 height.
  T& operator[](int i) { return i == 0 ? width : height; }
  T const& operator[](int i) const { return i == 0 ? width : height; }

  static const sSizeTemplate Zero;
};

template <typename T, T Limit>
inline constexpr sSizeTemplate<T, Limit> sSizeTemplate<T, Limit>::Zero{0, 0};

// ---------------------------------------------------------------------------------------------
// A rectangle of signed edges T with extents S. right and bottom are edge coordinates, so the
// width is right - left. Extents are computed in S, so they wrap rather than overflow.
template <typename T, typename S, T MinValue, T MaxValue>
struct sRectTemplate {
  typedef sPointTemplate<T> Point;
  typedef sSizeTemplate<S, static_cast<S>(MaxValue)> Size;

  T left;
  T top;
  T right;
  T bottom;

  sRectTemplate() = default;
  constexpr sRectTemplate(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
  constexpr sRectTemplate(Size const& size)
      : left(0), top(0), right(static_cast<T>(size.width)), bottom(static_cast<T>(size.height)) {}
  constexpr sRectTemplate(S width, S height)
      : left(0), top(0), right(static_cast<T>(width)), bottom(static_cast<T>(height)) {}
  constexpr sRectTemplate(Point const& position, Size const& size)
      : left(position.x),
        top(position.y),
        right(add(position.x, size.width)),
        bottom(add(position.y, size.height)) {}
  constexpr sRectTemplate(Point const& leftTop, Point const& rightBottom)
      : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

  bool operator!=(sRectTemplate const& other) const {
    return left != other.left || top != other.top || right != other.right || bottom != other.bottom;
  }

  // 0 left, 1 top, 2 right, 3 bottom.
  T& operator[](int i) { return i == 0 ? left : i == 1 ? top : i == 2 ? right : bottom; }
  T const& operator[](int i) const {
    return i == 0 ? left : i == 1 ? top : i == 2 ? right : bottom;
  }

  S getWidth() const { return static_cast<S>(right) - static_cast<S>(left); }
  S getHeight() const { return static_cast<S>(bottom) - static_cast<S>(top); }
  Size getSize() const { return Size(getWidth(), getHeight()); }
  Point getTranslate() const { return Point(left, top); }

  // The overlap, or Zero. Rectangles that only touch do not overlap.
  sRectTemplate operator&(sRectTemplate const& other) const {
    if (left < other.right && other.left < right && top < other.bottom && other.top < bottom) {
      return sRectTemplate(left > other.left ? left : other.left, top > other.top ? top : other.top,
                           right < other.right ? right : other.right,
                           bottom < other.bottom ? bottom : other.bottom);
    }
    return Zero;
  }
  sRectTemplate& operator&=(sRectTemplate const& other) { return *this = *this & other; }

  // The box around both. An empty rectangle is not special: Zero pulls the box to the origin.
  sRectTemplate& operator|=(sRectTemplate const& other) {
    if (other.left < left) left = other.left;
    if (other.top < top) top = other.top;
    if (other.right > right) right = other.right;
    if (other.bottom > bottom) bottom = other.bottom;
    return *this;
  }

  // Both edges included.
  bool intersect(Point const& point) const {
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
  }

  // Moves the left/top corner to point, keeping width and height.
  void translateAbs(Point const& point) {
    const S width = getWidth();
    const S height = getHeight();
    left = point.x;
    top = point.y;
    right = add(point.x, width);
    bottom = add(point.y, height);
  }
  // Moves both corners by point.
  void translateRel(Point const& point) {
    left = add(left, static_cast<S>(point.x));
    top = add(top, static_cast<S>(point.y));
    right = add(right, static_cast<S>(point.x));
    bottom = add(bottom, static_cast<S>(point.y));
  }

  static const sRectTemplate Zero;
  static const sRectTemplate Max;

 private:
  static constexpr T add(T edge, S extent) { return static_cast<T>(static_cast<S>(edge) + extent); }
};

template <typename T, typename S, T MinValue, T MaxValue>
inline constexpr sRectTemplate<T, S, MinValue, MaxValue>
    sRectTemplate<T, S, MinValue, MaxValue>::Zero{0, 0, 0, 0};
template <typename T, typename S, T MinValue, T MaxValue>
inline constexpr sRectTemplate<T, S, MinValue, MaxValue>
    sRectTemplate<T, S, MinValue, MaxValue>::Max{0, 0, MaxValue, MaxValue};

// ---------------------------------------------------------------------------------------------
// The names of the instances; the property codes "point", "size", "rect", "texcoord" and
// "vector" store these.
typedef sPointTemplate<int> sPoint;
typedef sSizeTemplate<unsigned int, 2147483647u> sSize;
typedef sRectTemplate<int, unsigned int, -2147483647 - 1, 2147483647> sRect;
typedef sPointTemplate<unsigned short> sTexcoord;
typedef sPointTemplate<sFixed> sVector;

static_assert(sizeof(sPoint) == 8 && sizeof(sTexcoord) == 4 && sizeof(sVector) == 8,
              "points are two plain components");
static_assert(sizeof(sSize) == 8 && sizeof(sRect) == 16, "sizes and rectangles are plain");
static_assert(std::is_trivial<sVector>::value && std::is_trivial<sRect>::value &&
                  std::is_trivial<sColorF>::value,
              "value types are trivial: they copy as bytes and sit in unions");
