/*
 * Converts floating and fixed values to text and back. The float and double writers parse their
 * own "%f" text and switch to more digits if the bits differ, so writers and parsers must be
 * changed together.
 */
#include "object/numbertext.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
bool sameBits(T a, T b) {
  // Comparing bits tells -0.0 from 0.0, which == does not.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

namespace NumberText {

// 0.1f stays "0.100000", but 1e-7f would read back as 0 from "0.000000" and is written with nine
// significant digits.
char* formatFloat(float value, char* buffer, unsigned int size) {
  std::snprintf(buffer, size, "%f", static_cast<double>(value));
  // A NaN reads back as some NaN whatever is written.
  if (!std::isnan(value) && !sameBits(parseFloat(buffer), value))
    std::snprintf(buffer, size, "%.9g", static_cast<double>(value));
  return buffer;
}

char* formatDouble(double value, char* buffer, unsigned int size) {
  std::snprintf(buffer, size, "%f", value);
  if (!std::isnan(value) && !sameBits(parseDouble(buffer), value))
    std::snprintf(buffer, size, "%.17g", value);
  return buffer;
}

char* formatFixed(sFixed value, char* buffer, unsigned int size) {
  // Exact in a double; six decimals stay within 1/131072 of it.
  std::snprintf(buffer, size, "%f", static_cast<double>(value.mValue) / 65536.0);
  return buffer;
}

float parseFloat(char const* text) {
  const double value = std::strtod(text, nullptr);
  // Checked before the cast, as converting an out-of-range double to float is undefined.
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

double parseDouble(char const* text) { return std::strtod(text, nullptr); }

sFixed parseFixed(char const* text) {
  const double scaled = std::strtod(text, nullptr) * 65536.0;
  // NaN fails both range tests below and would reach lround, so it is caught first.
  if (scaled != scaled) return sFixed::Zero;
  if (scaled <= -2147483648.0) return sFixed::Min;
  if (scaled >= 2147483647.0) return sFixed::Max;
  // Rounding restores what six decimals lose: a raw value of 1 is written "0.000015", scales to
  // 0.98304 and becomes 1 again.
  return sFixed(static_cast<int>(std::lround(scaled)), 0);
}

}  // namespace NumberText
