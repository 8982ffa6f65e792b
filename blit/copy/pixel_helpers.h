// Small pixel stores shared by the copies, the clear, the keyed copies and the
// additive, subtractive and polygon blitters. Each takes the destination
// pixel's address first and writes exactly the bytes it names.
#pragma once

#include <cstdint>
#include <cstring>

namespace blit {

// One PF_RGB565A4 or PF_RGB555A4 pixel outside a surface.
struct Pixel565A4 {
  std::uint16_t colour = 0;
  std::uint8_t alpha = 0;  // 0 .. 15
};

// Bytes 0-1 the colour word, byte 2 the alpha; byte 3 is left as it was.
inline void StorePixel565A4(std::uint8_t* d, const Pixel565A4& p) {
  std::memcpy(d, &p.colour, 2);
  d[2] = p.alpha;
}

// An opaque pixel of the colour word at `word`.
inline void MakePixel565A4(Pixel565A4& p, const std::uint8_t* word) {
  std::memcpy(&p.colour, word, 2);
  p.alpha = 15;
}

// Both copy one 3-byte pixel; only the order of the writes differs.
inline void CopyPixel24Desc(std::uint8_t* d, const std::uint8_t* s) { d[2] = s[2], d[1] = s[1], d[0] = s[0]; }
inline void CopyPixel24Asc(std::uint8_t* d, const std::uint8_t* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }

// Bytes 0, 1, 2 := a, b, c.
inline void StorePixel24(std::uint8_t* d, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  d[0] = a, d[1] = b, d[2] = c;
}
// Bytes 2, 1, 0 := a, b, c.
inline void StorePixel24Rev(std::uint8_t* d, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  d[2] = a, d[1] = b, d[0] = c;
}
// Bytes 0, 1, 2 := the value's low three bytes.
inline void StorePixel24FromInt(std::uint8_t* d, std::uint32_t v) { std::memcpy(d, &v, 3); }

// A PF_ARGB8888 pixel of alpha 255: bytes b, g, r, 255.
inline void StorePixelArgbOpaque(std::uint8_t* d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint32_t w = std::uint32_t{b} | std::uint32_t{g} << 8 | std::uint32_t{r} << 16 | 0xFF000000u;
  std::memcpy(d, &w, 4);
}
// A PF_ABGR8888 pixel of alpha 255: bytes r, g, b, 255.
inline void StorePixelAbgrOpaque(std::uint8_t* d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  StorePixelArgbOpaque(d, b, g, r);
}
// A PF_XBGR8888 pixel with a zero top byte: bytes r, g, b, 0.
inline void StorePixelXbgr(std::uint8_t* d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint32_t w = std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16;
  std::memcpy(d, &w, 4);
}

}  // namespace blit
