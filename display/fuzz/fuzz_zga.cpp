// Fuzz target: the "zga" reader on any bytes, raw or packed. What it accepts
// fills exactly the bitmap its header names.
#include <cstdlib>
#include <vector>

#include "display/surface32.h"
#include "display/testing/picture_files.h"
#include "platform/os/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picturetest::MemoryStream stream(data, size);
  CSurface32Plain surface;
  const int result = surface.ReadZga(stream);
  if (result != 0 && result != 2 && result != 3) std::abort();
  int w = 0, h = 0;
  surface.GetSize(&w, &h);
  if (result != 0) {
    if (surface.GetBits() != nullptr) std::abort();
    return 0;
  }
  if (w <= 0 || h <= 0) std::abort();
  // Every pixel is there to be read.
  std::uint32_t sum = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) sum += surface.Row(y)[x];
  }
  return static_cast<int>(sum & 0);
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 6 * 5; ++i) pixels.push_back(i % 7 == 0 ? 0 : 0x80FF0000u + i * 0x010203u);
  return {
      picturetest::MakeZga(6, 5, pixels, false),
      picturetest::MakeZga(6, 5, pixels, true),
      picturetest::MakeZga(1, 1, {0xFFFFFFFF}, true),
  };
}
