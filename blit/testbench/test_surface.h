// A pixel buffer for blitter tests: rows padded beyond their pixels, guard
// bytes before the first row and after the last, all filled with a known
// pattern, so that a write outside the rectangle shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blit/core/operations.h"
#include "blit/testbench/reference.h"

namespace blittest {

class TestSurface {
 public:
  static constexpr std::uint8_t kGuardByte = 0xA5;
  static constexpr int kGuardBytes = 64;

  // Pixels from a generator seeded with `seed` (0: all zero). Codes without
  // a layout (PF_UNRECOGNISED) get four bytes a pixel.
  TestSurface(std::int32_t format, int w, int h, std::uint32_t seed = 1, int padBytes = 12);

  std::int32_t Format() const { return m_format; }
  int Width() const { return m_w; }
  int Height() const { return m_h; }
  int Bytes() const { return m_bytes; }
  PixelBuffer Pixels() const;
  // The view a locked surface hands to an operation, with the given native key
  // and clear value.
  SurfaceView View(std::uint32_t colorKey = 0, std::uint32_t clearValue = 0) const;

  std::uint8_t* At(int x, int y);
  const std::uint8_t* At(int x, int y) const;
  Rgba Get(int x, int y) const { return Decode(m_format, At(x, y)); }
  std::uint32_t Raw(int x, int y) const { return ReadRaw(m_format, At(x, y)); }
  void SetRaw(int x, int y, std::uint32_t value) { WriteRaw(m_format, value, At(x, y)); }

  // Guards and row padding still hold the pattern.
  bool GuardsIntact() const;
  // The whole memory, guards and padding included.
  const std::vector<std::uint8_t>& Memory() const { return m_memory; }
  // Where two surfaces of the same shape first differ, or "" when they do not.
  std::string FirstDifference(const TestSurface& other) const;

 private:
  std::int32_t m_format;
  int m_w, m_h, m_bytes, m_pitch;
  std::vector<std::uint8_t> m_memory;
};

}  // namespace blittest
