/*
 * Moves pixels between raw bytes, integers and 8-bit channels, and maps stretched destination
 * pixels back to source pixels. Decode and Encode switch on the format code and meet in Rgba, so a
 * conversion is one Decode followed by one Encode. No function keeps state or checks its pointers,
 * so the caller must pass memory for a whole pixel.
 */
#include "blit/testbench/reference.h"

#include <cstring>

namespace blittest {

namespace {

std::uint8_t U8(std::uint32_t v) { return static_cast<std::uint8_t>(v); }

Rgba Decode565(std::uint32_t w, std::uint8_t a) {
  return Rgba{U8((w >> 11 & 31) << 3), U8((w >> 5 & 63) << 2), U8((w & 31) << 3), a};
}
Rgba Decode555(std::uint32_t w, std::uint8_t a) {
  return Rgba{U8((w >> 10 & 31) << 3), U8((w >> 5 & 31) << 3), U8((w & 31) << 3), a};
}
std::uint32_t Encode565(Rgba c) { return (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3; }
std::uint32_t Encode555(Rgba c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3; }

}  // namespace

std::uint32_t ReadRaw(std::int32_t format, const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = BytesPerPixel(format) - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void WriteRaw(std::int32_t format, std::uint32_t value, std::uint8_t* p) {
  for (int i = 0; i < BytesPerPixel(format); ++i) p[i] = U8(value >> (8 * i));
}

std::uint32_t KeyBits(std::int32_t format) {
  switch (format) {
    case PF_PAL8: return 0xFF;
    case PF_RGB565:
    case PF_RGB555:
    case PF_RGB565A4:
    case PF_RGB555A4: return 0xFFFF;
    case PF_XRGB8888:
    case PF_XBGR8888: return 0xFFFFFFFF;
    // The 8-bit alpha formats land here too, so their alpha byte takes no part in a key test.
    default: return 0xFFFFFF;
  }
}

Rgba Decode(std::int32_t format, const std::uint8_t* p) {
  const std::uint32_t w = p[0] | p[1] << 8;
  switch (format) {
    case PF_RGB565: return Decode565(w, 255);
    case PF_RGB555: return Decode555(w, 255);
    // The cast drops the high nibble of byte 2: 0x0F gives 240, and so does 0xFF.
    case PF_RGB565A4: return Decode565(w, U8(p[2] << 4));
    case PF_RGB555A4: return Decode555(w, U8(p[2] << 4));
    case PF_RGB888:
    case PF_XRGB8888: return Rgba{p[2], p[1], p[0], 255};
    case PF_BGR888:
    case PF_XBGR8888: return Rgba{p[0], p[1], p[2], 255};
    case PF_ARGB8888: return Rgba{p[2], p[1], p[0], p[3]};
    case PF_ABGR8888: return Rgba{p[0], p[1], p[2], p[3]};
    default: return Rgba{0, 0, 0, 0};
  }
}

void Encode(std::int32_t format, Rgba c, std::uint8_t* p) {
  switch (format) {
    case PF_RGB565: WriteRaw(format, Encode565(c), p); break;
    case PF_RGB555: WriteRaw(format, Encode555(c), p); break;
    // Written as PF_RGB565, so WriteRaw stores two bytes only and byte 3 keeps its value.
    case PF_RGB565A4: WriteRaw(PF_RGB565, Encode565(c), p), p[2] = U8(c.a >> 4); break;
    case PF_RGB555A4: WriteRaw(PF_RGB555, Encode555(c), p), p[2] = U8(c.a >> 4); break;
    case PF_RGB888: p[0] = c.b, p[1] = c.g, p[2] = c.r; break;
    case PF_BGR888: p[0] = c.r, p[1] = c.g, p[2] = c.b; break;
    case PF_XRGB8888: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0; break;
    case PF_XBGR8888: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0; break;
    case PF_ARGB8888: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; break;
    case PF_ABGR8888: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; break;
    default: break;
  }
}

std::int32_t StretchSource(std::int32_t k, std::int32_t from, std::int32_t to) {
  const std::int64_t q = from / to, r = from % to;
  // An exact ratio needs its own branch: with r = 0 the formula below would give (1 * 4 - 1) / 2 =
  // 1 for k = 1, 4 to 2, instead of 2.
  if (r == 0) return static_cast<std::int32_t>(k * q);
  // The product is taken in 64 bits so that a large k times from cannot overflow.
  return static_cast<std::int32_t>((std::int64_t{k} * from + r - 1) / to);
}

}  // namespace blittest
