// Screen effects: one frame of a screen transition or picture effect, built
// only from the image interface's copies and blends (restricted by source
// rectangles or by one-row and one-column clips) and CSurface::Fade. They
// keep nothing between calls except what DrawFadeHalves leaves in the two
// layers it is given; the caller advances the progress from frame to frame.
//
// Where an effect copies a region "in place" it draws the source at (0, 0)
// through a clip, so the source's pixel (x, y) lands on the destination's
// pixel (x, y): the callers pass pictures of the destination's size. The
// interpolating effects (disc, zoomed rectangle) work on the 800 x 600
// screen, centred on (400, 300), with 500 the radius of the circle through
// its corners.
//
// A null image answers 1 (no pixels) and draws nothing.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "display/image.h"
#include "display/image_factory.h"

// Picture a shown in a horizontal band that opens from the middle row over
// picture b, both placed with their top-left corner at (x, y); the band's
// edges are softened over 32 rows of a blended in (alpha 0 on the row
// farthest from the band up to 248 next to it). Progress 0..255 animates
// (at 0 only the soft edges show a across the middle); below 0 nothing is
// drawn (0); 256 and above copies a whole and answers that copy's result.
// The band's height follows b's size. Otherwise 0.
int BltBandReveal(CImage* dst, CImage* a, CImage* b, int x, int y, int progress);

// A full-screen picture src (800 x 600) faded by level (0 or less black,
// 256 or more full brightness), the fade spread over two calls. `shown`
// holds the last complete faded picture, `work` the one being faded (the
// stage's layers 1 and 2); an empty handle gets a new stage layer. Without
// secondHalf, src is copied into work and its upper half faded; with it,
// work's lower half is faded and work becomes the shown picture (the two
// handles change places, no pixels are copied). Every call
// ends by copying the shown picture into dst, so dst always shows the last
// complete picture; at level 0 or below dst is cleared instead (and, with
// secondHalf, the shown layer too), at 256 or above src is copied (and, with
// secondHalf, into the shown layer too). Answers the result of the last
// operation on dst, or 1 without drawing when a layer cannot be made.
// Callers alternate secondHalf every frame and change the level only every
// second frame.
int DrawFadeHalves(CImage* dst, ImageHandle& shown, ImageHandle& work, CImage* src, int level, bool secondHalf);
// DrawFadeHalves in its two steps: the layers' step (0, or 1 when a layer
// cannot be made), then what dst shows after it.
int StepFadeHalves(ImageHandle& shown, ImageHandle& work, CImage* src, int level, bool secondHalf);
int DrawFadeHalvesShown(CImage* dst, CImage* shown, CImage* src, int level);

// The disc of src around (cx, cy) of radius r copied in place, interpolated
// by zoom from the circle of radius 500 around (400, 300) (zoom 0: the whole
// screen) to the given circle (zoom 256). One row copy and its mirror below
// the centre per row. A negative diameter draws nothing. 0.
int BltDisc(CImage* dst, CImage* src, int cx, int cy, int r, int zoom);

// The rectangle of src centred on (cx, cy) with the given half sizes copied
// in place, interpolated by zoom from the whole 800 x 600 screen (zoom 0) to
// the given rectangle (zoom 256). 0.
int BltZoomRect(CImage* dst, CImage* src, int cx, int cy, int halfWidth, int halfHeight, int zoom);

// src copied in place along the line from `from` to `to`: one strip a row
// high and 2 x (width / 2) wide centred on each point of the line, the line
// walked along its longer axis (along y when the two are equal) from its end
// with the smaller coordinate there, so both directions draw the same. 0.
int BltThickLine(CImage* dst, CImage* src, const Point& from, const Point& to, int width);

// src wiped in from the left at (x, y), its colour key transparent, behind a
// soft edge a quarter of its width wide whose alpha falls from 255 at the
// solid part towards 0 at the front. Progress 0..256 moves the front from
// the left edge until the whole picture stands; 0 or less draws nothing. 0.
int BltWipeSoft(CImage* dst, CImage* src, int x, int y, int progress);
