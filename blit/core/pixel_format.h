// Pixel-format codes with their exact layouts, the alpha companions and the
// conversions between colour references (0x00BBGGRR) and native pixel values.
#pragma once

#include <cstdint>

enum PixelFormat : std::int32_t {
  PF_NO_SURFACE = -1,  // what the classifier answers for a missing surface
  PF_NONE = 0,         // a surface without pixels
  PF_UNRECOGNISED = 1,
  PF_PAL8 = 2,
  PF_RGB565 = 3,
  PF_RGB555 = 4,
  PF_RGB888 = 5,
  PF_BGR888 = 6,
  PF_XRGB8888 = 7,
  PF_XBGR8888 = 8,
  // 9 is not used.
  PF_RGB565A4 = 10,
  PF_RGB555A4 = 11,
  PF_ARGB8888 = 12,
  PF_ABGR8888 = 13,
};

// A colour reference: 0x00BBGGRR, red in the low byte; -1 (kNoColor) is none.
using ColorRef = std::uint32_t;
inline constexpr ColorRef kNoColor = 0xFFFFFFFFu;

constexpr ColorRef MakeColorRef(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

// Codes 2 to 8: what a screen surface can have.
constexpr bool IsDisplayFormat(std::int32_t f) { return f >= PF_PAL8 && f <= PF_XBGR8888; }
// Codes 10 to 13: only heap buffers have them.
constexpr bool IsAlphaFormat(std::int32_t f) { return f >= PF_RGB565A4 && f <= PF_ABGR8888; }

// The alpha format with the same colour layout as a display format
// (PF_PAL8 screens use RGB555 images); PF_NONE for any other code.
constexpr PixelFormat AlphaCompanion(std::int32_t f) {
  switch (f) {
    case PF_PAL8:
    case PF_RGB555: return PF_RGB555A4;
    case PF_RGB565: return PF_RGB565A4;
    case PF_RGB888:
    case PF_XRGB8888: return PF_ARGB8888;
    case PF_BGR888:
    case PF_XBGR8888: return PF_ABGR8888;
    default: return PF_NONE;
  }
}

// True when an alpha-format source may be blended by its per-pixel alpha onto
// a destination of this format: the same colour layout, display or alpha.
constexpr bool IsAlphaBlendPair(std::int32_t dst, std::int32_t src) {
  if (!IsAlphaFormat(src)) return false;
  if (dst == src) return true;
  return dst != PF_PAL8 && AlphaCompanion(dst) == src;
}

// 0 for codes without a pixel layout.
constexpr int BytesPerPixel(std::int32_t f) {
  switch (f) {
    case PF_PAL8: return 1;
    case PF_RGB565:
    case PF_RGB555: return 2;
    case PF_RGB888:
    case PF_BGR888: return 3;
    case PF_XRGB8888:
    case PF_XBGR8888:
    case PF_RGB565A4:
    case PF_RGB555A4:
    case PF_ARGB8888:
    case PF_ABGR8888: return 4;
    default: return 0;
  }
}

// The code without its prefix ("RGB565"), or "UNRECOGNISED" / "NONE".
const char* PixelFormatName(std::int32_t f);

// Every code that has a pixel layout, display formats first.
inline constexpr PixelFormat kPixelFormats[] = {
    PF_PAL8,     PF_RGB565,  PF_RGB555,   PF_RGB888,   PF_BGR888,   PF_XRGB8888,
    PF_XBGR8888, PF_RGB565A4, PF_RGB555A4, PF_ARGB8888, PF_ABGR8888,
};
