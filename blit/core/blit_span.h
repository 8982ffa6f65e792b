// One axis of a blit's rectangles while its set-up clips them, in 64 bits so
// that no product or sum of caller coordinates can overflow.
#pragma once

#include <algorithm>
#include <cstdint>

#include "blit/core/geometry.h"

struct BlitSpan {
  std::int64_t lo;
  std::int64_t hi;
  bool Empty() const { return lo >= hi; }
};

// The part of a span inside the bounds.
inline BlitSpan CutSpan(BlitSpan s, const BlitSpan& bounds) {
  return BlitSpan{std::max(s.lo, bounds.lo), std::min(s.hi, bounds.hi)};
}

// The rectangle of a horizontal and a vertical span.
inline Rect SpanRect(const BlitSpan& h, const BlitSpan& v) {
  return Rect{static_cast<std::int32_t>(h.lo), static_cast<std::int32_t>(v.lo), static_cast<std::int32_t>(h.hi),
              static_cast<std::int32_t>(v.hi)};
}
