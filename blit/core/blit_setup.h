// Turns a blit's arguments (position, optional source rectangle, optional
// destination size, optional clip) into the clipped rectangles and the
// integer stepping that a worker follows when it stretches.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "blit/core/pixel_buffer.h"

// Nearest-neighbour stepping along one axis. Before each destination pixel
// (row) the error grows by the remainder; when it is then >= 0 the source
// moves one more pixel (row) and the error drops by the denominator. After the
// pixel (row) the source moves by the whole step.
struct BlitAxisStep {
  std::int32_t error = 0;        // the error start, for every row alike
  std::int32_t remainder = 0;    // source length mod destination length
  std::int32_t denominator = 0;  // the whole destination length
  std::int32_t step = 0;         // source length div destination length
};

struct BlitSetup {
  std::uint8_t unscaled = 0;  // the destination has the source's size
  Rect src;                   // after clipping
  Rect dst;                   // after clipping
  Rect clip;                  // the clip actually used
  BlitAxisStep x;             // meaningful only when scaled
  BlitAxisStep y;
};

// 0 when there is something to draw, 1 when nothing is left (the set-up is
// then incomplete). Only reads the two buffers. The source rectangle is cut to
// the source's clip rectangle as well: unscaled, the destination moves with it;
// scaled, the part of the source that exists is what gets stretched.
int SetupBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
              BlitSetup* out, const Rect* srcRect, const Size* dstSize, const Rect* clip);
