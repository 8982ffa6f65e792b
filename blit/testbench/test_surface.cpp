/*
 * Lays out one block of memory as front guard, padded rows and back guard, and reports where it
 * was disturbed. The constructor fills it, Pixels and View hand out pointers into it, and
 * GuardsIntact and FirstDifference inspect it after an operation has run.
 */
#include "blit/testbench/test_surface.h"

#include <random>
#include <sstream>

namespace blittest {

TestSurface::TestSurface(std::int32_t format, int w, int h, std::uint32_t seed, int padBytes)
    : m_format(format), m_w(w), m_h(h) {
  m_bytes = BytesPerPixel(format) ? BytesPerPixel(format) : 4;
  m_pitch = w * m_bytes + padBytes;
  // The pattern goes over everything first and the pixels are written on top, so padding and
  // guards need no filling of their own.
  m_memory.assign(static_cast<std::size_t>(kGuardBytes * 2 + m_pitch * h), kGuardByte);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y) {
    // Padding draws nothing from the generator, so one seed gives the same pixels whatever
    // padBytes is.
    for (int x = 0; x < w * m_bytes; ++x) At(0, y)[x] = seed ? static_cast<std::uint8_t>(random()) : 0;
  }
}

PixelBuffer TestSurface::Pixels() const {
  // The buffer points into m_memory and is valid only while this surface lives.
  return PixelBuffer{1, const_cast<std::uint8_t*>(m_memory.data()) + kGuardBytes, m_pitch, Rect{0, 0, m_w, m_h}};
}

SurfaceView TestSurface::View(std::uint32_t colorKey, std::uint32_t clearValue) const {
  return SurfaceView{Pixels(), m_format, colorKey, clearValue};
}

std::uint8_t* TestSurface::At(int x, int y) {
  return m_memory.data() + kGuardBytes + static_cast<std::ptrdiff_t>(y) * m_pitch + x * m_bytes;
}

const std::uint8_t* TestSurface::At(int x, int y) const { return const_cast<TestSurface*>(this)->At(x, y); }

bool TestSurface::GuardsIntact() const {
  for (int i = 0; i < kGuardBytes; ++i) {
    if (m_memory[i] != kGuardByte || m_memory[m_memory.size() - 1 - i] != kGuardByte) return false;
  }
  for (int y = 0; y < m_h; ++y) {
    for (int i = m_w * m_bytes; i < m_pitch; ++i) {
      if (At(0, y)[i] != kGuardByte) return false;
    }
  }
  return true;
}

std::string TestSurface::FirstDifference(const TestSurface& other) const {
  // Both surfaces must have equal memory sizes, as the other one is indexed without a check.
  for (std::size_t i = 0; i < m_memory.size(); ++i) {
    if (m_memory[i] == other.m_memory[i]) continue;
    std::ostringstream out;
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(i) - kGuardBytes;
    if (offset < 0 || offset >= static_cast<std::ptrdiff_t>(m_pitch) * m_h) {
      out << "guard byte " << offset;
    } else {
      // With a pitch of 44 and four bytes a pixel, offset 50 is row 1, column 6: pixel (1, 1),
      // byte 2.
      const int y = static_cast<int>(offset / m_pitch), column = static_cast<int>(offset % m_pitch);
      if (column >= m_w * m_bytes) {
        out << "row padding of row " << y;
      } else {
        out << "pixel (" << column / m_bytes << ", " << y << ") byte " << column % m_bytes;
      }
    }
    out << ": " << int(m_memory[i]) << " vs " << int(other.m_memory[i]);
    return out.str();
  }
  return "";
}

}  // namespace blittest
