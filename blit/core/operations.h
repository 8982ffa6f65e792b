// The table through which a surface's drawing operations reach the blitter
// families. A surface locks its pixels and calls the operation with views of
// the locked buffers; each family enters its dispatchers (which pick one
// worker per pixel format or format pair) into the table. An operation no
// family has entered answers kBlitUnsupported.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "blit/core/pixel_buffer.h"
#include "blit/core/pixel_format.h"

// Results shared by every blit and fill.
inline constexpr int kBlitDone = 0;         // also when clipping leaves nothing
inline constexpr int kBlitNoPixels = 1;     // no pixels, a null source, a lock failure
inline constexpr int kBlitUnsupported = 2;  // the format or format pair has no worker

// A locked surface as the workers see it.
struct SurfaceView {
  PixelBuffer pixels;
  std::int32_t format = PF_NONE;
  std::uint32_t colorKey = 0;    // native key, alpha and pad bits 0
  std::uint32_t clearValue = 0;  // native clear value
};

// Two-surface operations: (destination, source, x, y, their own values,
// source rectangle or null, destination size or null, clip or null).
enum class BlitOp {
  Blt,
  BltKeyed,
  Blend,                 // values[0]: alpha
  BlendKeyed,            // values[0]: alpha
  BlendWeights,          // values[0]: source weight, values[1]: destination weight (low 8 bits each)
  BlendWeightsKeyed,     // as BlendWeights
  BlendSrcAlpha,
  BlendSrcAlphaOpacity,  // values[0]: opacity
  AlphaRamp,             // values: low, high, alpha at low, alpha at high
  CopyColourKeepAlpha,
  BlendPattern,          // table: 16 x 16 bytes
  Add,
  AddKeyed,
  Sub,
  SubKeyed,
  AddAlpha,              // values[0]: alpha
  AddKeyedAlpha,
  SubAlpha,
  SubKeyedAlpha,
  FromImage32,           // source: a 32-bit image's bitmap (PF_ARGB8888 layout)
  ToImage32,             // destination: a 32-bit image's bitmap
  Count,
};

struct BlitArgs {
  SurfaceView dst;
  SurfaceView src;
  std::int32_t x = 0;
  std::int32_t y = 0;
  const Rect* srcRect = nullptr;
  const Size* dstSize = nullptr;
  const Rect* clip = nullptr;
  std::int32_t values[4] = {0, 0, 0, 0};
  const std::uint8_t* table = nullptr;
};

// Single-surface operations on a rectangle or null (the whole surface).
enum class FillOp {
  Clear,    // fills with dst.clearValue
  Fade,     // value: level
  Mosaic,   // value: step
  Invert,
  AddFill,  // value: colour reference
  SubFill,  // value: colour reference
  Count,
};

struct FillArgs {
  SurfaceView dst;
  const Rect* rect = nullptr;
  std::int32_t value = 0;
};

// Texture-mapped polygons.
enum class PolygonOp {
  Polygon,
  PolygonKeyed,
  QuadAlpha,  // alpha: opacity
  Count,
};

struct PolygonArgs {
  SurfaceView dst;
  SurfaceView src;
  const Point* srcPoints = nullptr;
  const Point* dstPoints = nullptr;
  std::int32_t count = 0;
  const Rect* clip = nullptr;
  std::int32_t flag = 0;
  std::int32_t alpha = 0;
};

using BlitFn = int (*)(const BlitArgs&);
using FillFn = int (*)(const FillArgs&);
using PolygonFn = int (*)(const PolygonArgs&);

// Entering null removes an operation again (tests do that).
void SetBlitOperation(BlitOp op, BlitFn fn);
void SetFillOperation(FillOp op, FillFn fn);
void SetPolygonOperation(PolygonOp op, PolygonFn fn);

BlitFn GetBlitOperation(BlitOp op);
FillFn GetFillOperation(FillOp op);
PolygonFn GetPolygonOperation(PolygonOp op);

// Runs the operation, or answers kBlitUnsupported when no family entered it.
int RunBlitOperation(BlitOp op, const BlitArgs& args);
int RunFillOperation(FillOp op, const FillArgs& args);
int RunPolygonOperation(PolygonOp op, const PolygonArgs& args);

// A family enters its dispatchers with one of these per operation at namespace
// scope; the tables are constant-initialised, so the order of static
// initialisation does not matter.
struct BlitRegistration {
  BlitRegistration(BlitOp op, BlitFn fn) { SetBlitOperation(op, fn); }
  BlitRegistration(FillOp op, FillFn fn) { SetFillOperation(op, fn); }
  BlitRegistration(PolygonOp op, PolygonFn fn) { SetPolygonOperation(op, fn); }
};
