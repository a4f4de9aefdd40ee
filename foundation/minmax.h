// The smaller, the larger, and a value bounded to a range, for every numeric type the system
// edits or computes with. Each type compares with its own operator< and operator>.
#pragma once

// When the two compare equal or cannot be ordered (a NaN on either side) the second argument
// is returned: that decides the sign of a zero result and what a NaN gives.
template <typename T>
inline T minimum(T a, T b) {
  return a < b ? a : b;
}
template <typename T>
inline T maximum(T a, T b) {
  return a > b ? a : b;
}

// The lower bound first, the upper last: with low above high the result is high.
template <typename T>
inline T clamp(T value, T low, T high) {
  return minimum(maximum(value, low), high);
}
