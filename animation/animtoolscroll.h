// Scroll arithmetic the animation editor's canvas and texture view share: positions computed
// wide and clamped to int (the bars clamp them to their range).
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/types.h"

namespace animtool_scroll {

inline int toScroll(s64 value) {
  return static_cast<int>(std::min<s64>(std::max<s64>(value, INT32_MIN), INT32_MAX));
}

// The position that keeps the middle of the visible range on the same content when the zoom
// goes from previous to zoom; range is the bars' range after the resize.
inline sPoint rezoomed(sPoint scroll, sSize range, unsigned int previous, unsigned int zoom) {
  const s64 rx = range.width / 2;
  const s64 ry = range.height / 2;
  return sPoint(toScroll((scroll.x + rx) * zoom / previous - rx),
                toScroll((scroll.y + ry) * zoom / previous - ry));
}

// The position that puts the unzoomed content point (x, y) in the middle of the visible range.
inline sPoint centredOn(s64 x, s64 y, s64 zoom, sSize range) {
  return sPoint(toScroll(x * zoom - range.width / 2), toScroll(y * zoom - range.height / 2));
}

}  // namespace animtool_scroll
