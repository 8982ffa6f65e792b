// Painting text into a drawing context of any pixel format: glyph coverage
// in one colour and filled boxes. Full coverage writes the colour; partial
// coverage blends it over what is there (a palette screen takes the colour
// where the coverage is at least half). Everything is cut to the context's
// clip rectangle.
#pragma once

#include "blit/core/pixel_format.h"
#include "display/draw_context.h"
#include "platform/os/font_engine.h"

// The glyph with its top-left corner at (x, y).
void PaintGlyph(const CDrawContext& dc, int x, int y, const os::GlyphImage& glyph, ColorRef color);
// The rectangle filled with the colour.
void PaintBox(const CDrawContext& dc, const Rect& box, ColorRef color);
