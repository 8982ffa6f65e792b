// The rotate-and-scale blit on surfaces: a rectangle of the source scaled by
// a 16.16 factor and turned by an angle in 1/512 turns (clockwise on the
// screen) about one of five anchors (RotateAnchor), drawn as an opaque
// textured quad through CSurface::BltPolygon.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "blit/polygon/rotate_scale.h"
#include "display/image.h"
#include "display/surface.h"

// (x, y) is where the source rectangle's top-left corner lands before
// turning; the scaled rectangle's corners are the centres of its outer
// pixels, so at scale 1.0 it covers one pixel more each way. srcRect null:
// the source's clip rectangle (its whole picture). Returns 0 when the scale
// or a scaled side is 0 (nothing drawn), 1 without a source to size, else
// what CSurface::BltPolygon answers.
int BltRotateScale(CSurface& dst, CImage* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                   std::int32_t scale, std::int32_t anchor, const Rect* srcRect = nullptr,
                   const Rect* clip = nullptr);
