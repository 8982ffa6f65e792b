// The quadrilateral of a rotate-and-scale blit: a source rectangle scaled by
// a 16.16 factor and turned by an angle (1/512 turns, clockwise on the
// screen) about one of five anchors of the scaled rectangle.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"

enum RotateAnchor : std::int32_t {
  ROTATE_TOP_LEFT = 0,
  ROTATE_TOP_RIGHT = 1,
  ROTATE_BOTTOM_LEFT = 2,
  ROTATE_BOTTOM_RIGHT = 3,
  ROTATE_CENTRE = 4,
};

// a * b / c with a 64-bit product, rounded to the nearest integer, halves away
// from zero; 0 when c is 0 or the quotient does not fit 32 bits.
std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c);
// The same, but -1 when c is 0 or the quotient does not fit 32 bits (the
// sprite front ends' arithmetic, whose divisors are never 0).
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

struct RotatedQuad {
  Point src[4];  // texel corners, inclusive: top-left, top-right, bottom-right, bottom-left
  Point dst[4];  // the turned destination corners in the same order
};

// The corners for drawing `srcRect` (w x h) with its top-left corner at
// (x, y) before turning. The unturned corners (x, y) .. (x + e, y + f), with
// e and f the scaled sides, are the centres of the outer pixels. False when
// the scale or a scaled side is 0, the rectangle is empty, or a corner falls
// outside the 32-bit range; an anchor
// outside 0..4 turns about the top-left corner.
bool RotateScaleQuad(const Rect& srcRect, std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t scale,
                     std::int32_t anchor, RotatedQuad* quad);
