// Textured polygons: a source picture mapped onto a convex polygon of the
// destination, opaque, transparent or translucent. All three are entered into
// the operation table (PolygonOp::Polygon, PolygonOp::PolygonKeyed and
// PolygonOp::QuadAlpha); surfaces reach them through CSurface::BltPolygon,
// CSurface::BltPolygonKeyed and CSurface::BltPolygonAlpha.
//
// The transparent polygon keys a source of a display format, and an alpha
// source drawn into its own format, on the source's native key; an alpha
// source drawn onto its display companion is blended by each texel's alpha.
//
// The translucent polygon (the alpha quad) skips texels equal to the source's
// native key and mixes the others in with the opacity args.alpha, of which
// only the low byte counts (0 keeps the destination); the texel's own alpha
// scales it where the source has one (QuadAlphaTexel). An opacity of 256 or
// more draws the transparent polygon instead.
//
// Results: 0 when drawn, also when nothing is visible, when the picture or the
// clip is empty, when the polygon cannot be drawn (fewer than two points, no
// height, not convex) or a source point lies outside the source, and when both
// formats are equal but have no rasteriser; 2 for two different formats that
// form no pair. A caller's clip is cut to the destination's clip rectangle.
#pragma once

#include "blit/core/operations.h"
#include "blit/polygon/scan_convert.h"

namespace blit {

int DrawPolygon(const PolygonArgs& args);
int DrawPolygonKeyed(const PolygonArgs& args);
int DrawQuadAlpha(const PolygonArgs& args);

// The scan-conversion input of a call, or false when the call draws nothing
// (no points or pixels, an empty clip, a source point outside the source).
bool ShapeOfPolygonCall(const PolygonArgs& args, PolygonShape* shape);

}  // namespace blit
