// Pictures as the generator handles them between rendering and writing:
// rows from the top, one 32-bit word 0xAARRGGBB per pixel with straight
// (not premultiplied) alpha. In memory the word's bytes are blue, green, red,
// alpha: the layout the blitters call PF_ARGB8888.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "blit/core/pixel_buffer.h"

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  RgbaImage() = default;
  RgbaImage(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  // The pixels as a blitter source or destination (the image must outlive
  // it). The view type has one pointer for both ends; a source is only read.
  PixelBuffer View() const {
    PixelBuffer view;
    view.valid = 1;
    view.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels.data()));
    view.pitch = width * 4;
    view.clip = {0, 0, width, height};
    return view;
  }
};

inline constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
inline constexpr std::uint32_t AlphaOf(std::uint32_t argb) { return argb >> 24; }
inline constexpr std::uint32_t RgbOf(std::uint32_t argb) { return argb & 0xFFFFFF; }
