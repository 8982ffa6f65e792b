// Fuzz target: the bitmap reader on any bytes. What it accepts is drawn into
// a 32-bit and a 16-bit context (one of them clipped) and copied out, so every
// row it promised to be inside the data is read.
#include <cstdlib>
#include <vector>

#include "display/picture.h"
#include "display/testing/picture_files.h"
#include "platform/os/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picturetest::MemoryStream stream(data, size);
  CPicture picture;
  if (picture.Load(stream) != 0) return 0;
  int w = 0, h = 0;
  if (picture.GetSize(&w, &h) != 0 || w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) std::abort();
  std::vector<std::uint32_t> xrgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  CDrawContext whole = MakeDrawContext(
      PixelBuffer{1, reinterpret_cast<std::uint8_t*>(xrgb.data()), w * 4, Rect{0, 0, w, h}}, PF_XRGB8888);
  if (picture.Draw(whole) != 0) std::abort();
  std::vector<std::uint16_t> small(16 * 16);
  CDrawContext clipped =
      MakeDrawContext(PixelBuffer{1, reinterpret_cast<std::uint8_t*>(small.data()), 32, Rect{0, 0, 16, 16}}, PF_RGB565);
  clipped.clip = Rect{3, 2, 11, 9};
  if (picture.Draw(clipped) != 0) std::abort();
  const int copy = picture.CopyPixels(xrgb.data(), w * 4);
  if (copy != 0 && copy != 3) std::abort();
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  using picturetest::BmpFile;
  const std::vector<std::uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  const std::vector<std::uint32_t> indices = {0, 1, 1, 0, 1, 0};
  return {
      picturetest::MakeBmp(BmpFile{3, 2, 24, {}, colours}),
      picturetest::MakeBmp(BmpFile{2, -3, 32, {}, colours}),
      picturetest::MakeBmp(BmpFile{3, 2, 8, {0x102030, 0x405060}, indices}),
      picturetest::MakeBmp(BmpFile{3, -2, 4, {0x102030, 0x405060}, indices}),
      picturetest::MakeBmp(BmpFile{6, 1, 1, {0x102030, 0x405060}, indices}),
  };
}
