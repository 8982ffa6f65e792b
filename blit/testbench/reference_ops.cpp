/*
 * Models the converting copy and the clear as operations on argument structs. The copy first asks
 * the pair matrix for its result code, then walks the rectangle with the rule ReferenceConvert
 * picks for the pair; the clear does the same with a fill rule. The matrix functions touch no
 * pixels, so tests can use them as the expected results for other blitters.
 */
#include "blit/testbench/reference_ops.h"

#include <cstring>

#include "blit/core/palette_map.h"
#include "blit/testbench/harness.h"

namespace blittest {

namespace {

// The range test counts every code from PF_RGB565 to PF_XBGR8888 as a colour format, so it depends
// on the order of the codes.
bool IsColourSource(std::int32_t f) { return (f >= PF_RGB565 && f <= PF_XBGR8888) || IsAlphaFormat(f); }
bool IsRedFirst(std::int32_t f) { return f == PF_BGR888 || f == PF_XBGR8888; }

// Bytes an equal-layout copy moves: the colour word and alpha byte of the
// 16-bit alpha formats, every byte otherwise.
int CopiedBytes(std::int32_t f) { return f == PF_RGB565A4 || f == PF_RGB555A4 ? 3 : BytesPerPixel(f); }

}  // namespace

bool ReferenceBltDraws(std::int32_t dst, std::int32_t src) {
  if (!IsColourSource(src)) return false;
  if (dst == PF_PAL8) return src == PF_RGB555;
  if (dst >= PF_RGB565 && dst <= PF_XBGR8888) return true;
  if (!IsAlphaFormat(dst)) return false;
  if (IsAlphaFormat(src)) return true;
  // An opaque source reaches its own alpha companion, and red-first sources also reach
  // PF_ARGB8888.
  return AlphaCompanion(src) == dst || (IsRedFirst(src) && dst == PF_ARGB8888);
}

int ReferenceBltResult(std::int32_t dst, std::int32_t src) {
  // The source is tested before the destination, so a source without colours answers done even for
  // an unrecognised destination.
  if (!IsColourSource(src)) return kBlitDone;
  return ReferenceBltDraws(dst, src) ? kBlitDone : kBlitUnsupported;
}

PixelRule ReferenceConvert(std::int32_t dst, std::int32_t src) {
  if (dst == src) {
    const int n = CopiedBytes(dst);
    return [n](std::uint8_t* d, const std::uint8_t* s) { std::memcpy(d, s, n); };
  }
  if (dst == PF_PAL8) {
    // The mask drops bit 15, which keeps the index within 0 to 32767.
    return [](std::uint8_t* d, const std::uint8_t* s) { *d = g_PaletteMap555[(s[0] | s[1] << 8) & 0x7FFF]; };
  }
  if ((src == PF_RGB565 || src == PF_RGB555) && dst == AlphaCompanion(src)) {
    // The colour word as it is (bit 15 included), opaque.
    return [](std::uint8_t* d, const std::uint8_t* s) { d[0] = s[0], d[1] = s[1], d[2] = 15; };
  }
  return [dst, src](std::uint8_t* d, const std::uint8_t* s) { Encode(dst, Decode(src, s), d); };
}

FillRule ReferenceClearPixel(std::int32_t format, std::uint32_t nativeValue) {
  const int n = CopiedBytes(format);
  return [n, nativeValue](std::uint8_t* d) {
    for (int i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(nativeValue >> (8 * i));
  };
}

int ReferenceBltOperation(const BlitArgs& a) {
  const int result = ReferenceBltResult(a.dst.format, a.src.format);
  // A pair can be accepted and still draw nothing; it returns here before any pixel is touched.
  if (result != kBlitDone || !ReferenceBltDraws(a.dst.format, a.src.format)) return result;
  // The walk's answer is ignored, so a blit clipped away entirely also reports kBlitDone.
  ReferenceWalk(a.dst.pixels, BytesPerPixel(a.dst.format), a.src.pixels, BytesPerPixel(a.src.format), a.x, a.y,
                a.srcRect, a.dstSize, a.clip, ReferenceConvert(a.dst.format, a.src.format));
  return kBlitDone;
}

int ReferenceClearOperation(const FillArgs& a) {
  // A format without a size is refused before its pixel memory is used.
  if (BytesPerPixel(a.dst.format) == 0) return kBlitUnsupported;
  ReferenceFill(a.dst.pixels, BytesPerPixel(a.dst.format), a.rect,
                ReferenceClearPixel(a.dst.format, a.dst.clearValue));
  return kBlitDone;
}

void InstallReferenceBlitters() {
  SetBlitOperation(BlitOp::Blt, ReferenceBltOperation);
  SetFillOperation(FillOp::Clear, ReferenceClearOperation);
}

}  // namespace blittest
