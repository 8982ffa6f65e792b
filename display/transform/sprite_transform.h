// Transformed sprites: a picture turned about its vertical axis in
// perspective, turned by quarter turns, or rotated and zoomed about a centre,
// drawn as a textured quad through CSurface's polygon operations (opaque or
// keyed) or the alpha quad. The front ends keep nothing and lock nothing
// themselves; the polygon operation clips, locks and draws, and its result
// (0 drawn or nothing visible, 1 a surface cannot be locked, 2 the pair of
// formats has no rasteriser) is theirs. A null surface answers 1.
//
// Angles are in 1/512 of a turn (128 a quarter turn, only the low nine bits
// count), clockwise on the screen, except for the quarter-turn pair, which
// takes degrees (90, 180 or 270; anything else draws upright). Scales are
// 16.16 fixed point (65536 = 1.0); a negative scale mirrors.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "blit/polygon/rotate_scale.h"
#include "display/surface.h"

// The translucent textured polygon: the source mapped onto the destination
// polygon and mixed in with the opacity alpha (its low byte; 0 keeps the
// destination, 255 is full weight, scaled by the texel's own alpha where the
// source has one), texels of the source's key skipped. alpha 256 or more
// draws what CSurface::BltPolygonKeyed draws. Points, clip, flag and count as
// CSurface::BltPolygon.
int BltQuadAlpha(CSurface* dst, CSurface* src, int alpha, const Point* srcPoints, const Point* dstPoints,
                 const Rect* clip, int flag, int count);

// The corners of each transform for a picture of w x h: source corners
// top-left, top-right, bottom-right, bottom-left (inclusive texels), and the
// destination corners where they land. False when nothing is to be drawn.

// Turned about the vertical centre line through (x, y): the width shrinks
// with the cosine (mirrored between a quarter and three quarters of a turn)
// and the vertical edges taper with the sine. The odd pixel of an even size
// goes left and up. False only when a corner leaves the 32-bit range.
bool PerspectiveTurnQuad(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t angle,
                         RotatedQuad* quad);

// Turned by `degrees` into the box whose top-left corner is (x, y): 90 turns
// the top edge down the right side, 270 up the left side, 180 upside down.
// Scale 0 keeps the picture's size. False only when a corner leaves the
// 32-bit range.
bool QuarterTurnQuad(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t degrees,
                     std::int32_t scale, RotatedQuad* quad);

// The source's clip rectangle `part` stretched over the picture's full size
// scaled by (scaleX, scaleY) and turned about (x, y), its centre; the odd
// pixel goes right and down. False when a scale or a scaled extent (one less
// than the size, scaled) is 0, or a corner leaves the 32-bit range.
bool RotoZoomQuad(std::int32_t w, std::int32_t h, const Rect& part, std::int32_t x, std::int32_t y,
                  std::int32_t angle, std::int32_t scaleX, std::int32_t scaleY, RotatedQuad* quad);

// The whole picture centred on (x, y), turned in perspective, keyed.
int BltPerspectiveTurn(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle);

// The whole picture turned by quarter turns into the box at (x, y), keyed or opaque.
int BltRotated90Keyed(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t degrees,
                      std::int32_t scale);
int BltRotated90(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t degrees,
                 std::int32_t scale);

// The source's clip rectangle rotated and zoomed about (x, y), keyed or
// opaque; clip null: the destination's. 0 without drawing when the scales
// leave nothing.
int BltRotoZoomKeyed(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                     std::int32_t scaleX, std::int32_t scaleY, const Rect* clip = nullptr);
int BltRotoZoom(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                std::int32_t scaleX, std::int32_t scaleY, const Rect* clip = nullptr);

// The same with an opacity: 256 or more draws as BltRotoZoomKeyed with no
// clip; below, its low byte goes to BltQuadAlpha (-1 blends as 255).
int BltRotoZoomAlpha(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                     std::int32_t scaleX, std::int32_t scaleY, std::int32_t opacity);
