/*
 * Checks the bitmap reader with files built in memory. One parameterised suite loads every
 * supported depth in both row orders, draws it into 32-bit and RGB565 contexts and tries the
 * straight copy. Another feeds the loader damaged files, most of them one good 8-bit file with a
 * single field changed, and expects a refusal with nothing loaded. The single tests at the end
 * cover clipping, pitch, answer codes and the file-name check.
 */
#include "display/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/testing/picture_files.h"

namespace {

using picturetest::BmpFile;
using picturetest::Bytes;
using picturetest::MakeBmp;
using picturetest::MemoryStream;
using picturetest::Put32;

// Three rows of two pixels, top row first.
const std::vector<std::uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
// Entries 1 to 5 and then 0 repeat kColours in order, so the 8-bit case expects the same picture
// from indices.
const std::vector<std::uint32_t> kPalette16 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF,
                                               0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112,
                                               0x131415, 0x161718, 0x191A1B, 0x1C1D1E};

// The file, the colours it must give top row first.
struct DepthCase {
  std::string name;
  BmpFile file;
  std::vector<std::uint32_t> expected;
};

// Builds each depth twice, with positive and negative height. The pixels are given top row first
// both times, so the expected colours are the same and a row order mixed up in decoding shows as a
// mismatch.
std::vector<DepthCase> DepthCases() {
  std::vector<DepthCase> cases;
  for (const int sign : {1, -1}) {
    const char* upright = sign > 0 ? "bottom_up" : "top_down";
    auto named = [&](const char* depth) { return std::string(depth) + "_" + upright; };
    cases.push_back({named("bits24"), BmpFile{2, 3 * sign, 24, {}, kColours}, kColours});
    cases.push_back({named("bits32"), BmpFile{2, 3 * sign, 32, {}, kColours}, kColours});
    cases.push_back({named("bits8"), BmpFile{2, 3 * sign, 8, kPalette16, {1, 2, 3, 4, 5, 0}},
                     {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000}});
    // Nine pixels a row: the last nibble and bit of a row are read too.
    std::vector<std::uint32_t> nibbles, fromNibbles;
    for (std::uint32_t i = 0; i < 18; ++i) {
      // Counts down from 15 and wraps after 16 pixels: the second row starts at i = 9 with index
      // 6, and the last pixel, i = 17, has index 14. Neighbouring nibbles differ, so swapped
      // halves of a byte would show.
      nibbles.push_back(15 - i % 16);
      fromNibbles.push_back(kPalette16[15 - i % 16]);
    }
    cases.push_back({named("bits4"), BmpFile{9, 2 * sign, 4, kPalette16, nibbles}, fromNibbles});
    std::vector<std::uint32_t> bits, fromBits;
    for (std::uint32_t i = 0; i < 18; ++i) {
      // Both nine-pixel rows start with a set bit, as 9 is a multiple of 3; their first byte,
      // 10010010, differs from its mirror image, so a reversed bit order would show.
      bits.push_back(i % 3 == 0 ? 1 : 0);
      fromBits.push_back(i % 3 == 0 ? 0xABCDEF : 0x102030);
    }
    cases.push_back({named("bits1"), BmpFile{9, 2 * sign, 1, {0x102030, 0xABCDEF}, bits}, fromBits});
  }
  return cases;
}

class PictureDepths : public ::testing::TestWithParam<DepthCase> {};

// Drawn into a 32-bit context (rows decoded in place) and into an RGB565
// one (through the converting copy).
TEST_P(PictureDepths, DecodeUprightWithAlphaZero) {
  const DepthCase& c = GetParam();
  const Bytes bytes = MakeBmp(c.file);
  MemoryStream stream(bytes);
  CPicture picture;
  ASSERT_EQ(picture.Load(stream), 0);
  int w = 0, h = 0;
  ASSERT_EQ(picture.GetSize(&w, &h), 0);
  ASSERT_EQ(w, c.file.width);
  ASSERT_EQ(h, std::abs(c.file.height));

  // The filler has no zero byte, so a pixel left undrawn or an alpha byte not cleared fails the
  // comparison.
  std::vector<std::uint32_t> xrgb(static_cast<std::size_t>(w * h), 0xEEEEEEEE);
  CDrawContext dc32 = MakeDrawContext(
      PixelBuffer{1, reinterpret_cast<std::uint8_t*>(xrgb.data()), w * 4, Rect{0, 0, w, h}}, PF_XRGB8888);
  ASSERT_EQ(picture.Draw(dc32), 0);
  EXPECT_EQ(xrgb, c.expected);

  std::vector<std::uint16_t> rgb565(static_cast<std::size_t>(w * h));
  CDrawContext dc16 = MakeDrawContext(
      PixelBuffer{1, reinterpret_cast<std::uint8_t*>(rgb565.data()), w * 2, Rect{0, 0, w, h}}, PF_RGB565);
  ASSERT_EQ(picture.Draw(dc16), 0);
  for (std::size_t i = 0; i < rgb565.size(); ++i) {
    const std::uint32_t c32 = c.expected[i];
    // Channels are cut, not rounded: 0x123456 has red 0x12 >> 3 = 2, green 0x34 >> 2 = 13 and blue
    // 0x56 >> 3 = 10, which pack to 0x11AA.
    const auto expected = static_cast<std::uint16_t>((c32 >> 19 & 31) << 11 | (c32 >> 10 & 63) << 5 | (c32 >> 3 & 31));
    EXPECT_EQ(rgb565[i], expected) << "pixel " << i;
  }

  // Only 24-bit bitmaps are copied straight.
  std::vector<std::uint32_t> copied(static_cast<std::size_t>(w * h));
  const int copy = picture.CopyPixels(copied.data(), w * 4);
  if (c.file.bits == 24) {
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(copied, c.expected);
  } else {
    EXPECT_EQ(copy, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PictureDepths, ::testing::ValuesIn(DepthCases()),
                         [](const auto& info) { return info.param.name; });

// A good 8 x 2 8-bit bitmap with a 4-entry palette, then one lie each.
Bytes GoodEightBit() { return MakeBmp(BmpFile{8, 2, 8, {1, 2, 3, 4}, std::vector<std::uint32_t>(16, 3)}); }

struct Broken {
  const char* name;
  Bytes bytes;
};

std::vector<Broken> BrokenBitmaps() {
  std::vector<Broken> cases;
  // Starts from a fresh good file for each case, so that a refusal comes from the one field
  // overwritten. Offsets count from the start of the file; width is 2 for the 16-bit fields.
  auto lie = [&](const char* name, std::size_t at, std::uint32_t value, int width = 4) {
    Bytes b = GoodEightBit();
    if (width == 4) {
      Put32(b, at, value);
    } else {
      // Two bytes only, low byte first: the plane count and the bit count are neighbours, and a
      // 4-byte write to the first would clear the second.
      b[at] = static_cast<std::uint8_t>(value);
      b[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    cases.push_back({name, b});
  };
  Bytes small = MakeBmp(BmpFile{1, 1, 24, {}, {0x808080}});
  small.resize(53);  // "BM" and 51 bytes more: too small for a bitmap
  cases.push_back({"fifty_three_bytes", small});
  Bytes notBm = GoodEightBit();
  notBm[1] = 'A';
  cases.push_back({"not_bm", notBm});
  lie("pixels_past_the_end", picturetest::kBmpPixelOffsetAt, 4000);
  lie("pixels_inside_the_header", picturetest::kBmpPixelOffsetAt, 20);
  lie("core_header", picturetest::kBmpInfoSizeAt, 12);
  lie("header_past_the_end", picturetest::kBmpInfoSizeAt, 0x7FFFFFF0);
  lie("width_zero", picturetest::kBmpWidthAt, 0);
  lie("width_negative", picturetest::kBmpWidthAt, 0xFFFFFFF8);
  lie("width_too_large", picturetest::kBmpWidthAt, 16385);
  lie("height_zero", picturetest::kBmpHeightAt, 0);
  lie("height_too_large", picturetest::kBmpHeightAt, 16385);
  lie("height_too_large_top_down", picturetest::kBmpHeightAt, static_cast<std::uint32_t>(-16385));
  // Rows are 8 bytes: three need 24, while the file holds two, 16 bytes.
  lie("rows_past_the_end", picturetest::kBmpHeightAt, 3);
  lie("two_planes", picturetest::kBmpPlanesAt, 2, 2);
  lie("sixteen_bits", picturetest::kBmpBitsAt, 16, 2);
  lie("seven_bits", picturetest::kBmpBitsAt, 7, 2);
  lie("run_length_compressed", picturetest::kBmpCompressionAt, 1);
  lie("bit_fields", picturetest::kBmpCompressionAt, 3);
  // One more than 8 bits can index, so the count itself is refused before the palette's extent is
  // looked at.
  lie("palette_larger_than_the_depth", picturetest::kBmpColorsUsedAt, 257);
  Bytes cut = GoodEightBit();
  cut.pop_back();  // the last row one byte short
  cases.push_back({"last_row_cut", cut});
  Bytes paletteCut = MakeBmp(BmpFile{1, 1, 8, {}, {0}});  // no palette entries: all 256 implied
  cases.push_back({"implied_palette_missing", paletteCut});
  return cases;
}

class BrokenBitmapsTest : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenBitmapsTest, AreRefusedWithNothingLoaded) {
  MemoryStream stream(GetParam().bytes);
  CPicture picture;
  // LoadBmp is asked directly, then through Load, which answers 1 only after the other two loaders
  // have declined as well.
  EXPECT_EQ(picture.LoadBmp(stream), 1);
  EXPECT_EQ(picture.Load(stream), 1);
  int w = -1, h = -1;
  EXPECT_EQ(picture.GetSize(&w, &h), 1);
  std::uint32_t pixel = 0;
  CDrawContext dc =
      MakeDrawContext(PixelBuffer{1, reinterpret_cast<std::uint8_t*>(&pixel), 4, Rect{0, 0, 1, 1}}, PF_XRGB8888);
  EXPECT_EQ(picture.Draw(dc), 1);
  EXPECT_EQ(picture.CopyPixels(&pixel, 4), 1);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, BrokenBitmapsTest, ::testing::ValuesIn(BrokenBitmaps()),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the cases above: were the unspoiled file refused for a reason of its own, the changed
// fields would prove nothing.
TEST(Picture, TheGoodFileOfTheBrokenOnesLoads) {
  MemoryStream stream(GoodEightBit());
  CPicture picture;
  EXPECT_EQ(picture.Load(stream), 0);
}

TEST(Picture, DrawStaysInsideTheClipAndCopyKeepsThePitch) {
  const Bytes bytes = MakeBmp(BmpFile{2, 3, 24, {}, kColours});
  MemoryStream stream(bytes);
  CPicture picture;
  ASSERT_EQ(picture.Load(stream), 0);

  // A 4 x 4 context clipped to columns 1-2 of rows 1-2: the picture at (0, 0)
  // shows its pixels (1, 1) and (1, 2) there.
  std::vector<std::uint32_t> pixels(16, 0x77);
  CDrawContext dc = MakeDrawContext(
      PixelBuffer{1, reinterpret_cast<std::uint8_t*>(pixels.data()), 16, Rect{0, 0, 4, 4}}, PF_XRGB8888);
  // With clip.left at 1 the direct row path is ruled out, so the picture goes through the blit
  // copy, which has to do the clipping.
  dc.clip = Rect{1, 1, 3, 3};
  ASSERT_EQ(picture.Draw(dc), 0);
  const std::vector<std::uint32_t> expected = {0x77, 0x77,     0x77, 0x77,  //
                                               0x77, 0x123456, 0x77, 0x77,  //
                                               0x77, 0x000000, 0x77, 0x77,  //
                                               0x77, 0x77,     0x77, 0x77};
  EXPECT_EQ(pixels, expected);

  // Rows of three words for a picture two wide: the pitch of 12 bytes steps over the third word,
  // which must keep its 0x99.
  std::vector<std::uint32_t> wide(3 * 3, 0x99);
  ASSERT_EQ(picture.CopyPixels(wide.data(), 12), 0);
  EXPECT_EQ(wide, (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x99, 0x0000FF, 0x123456, 0x99, 0xFFFFFF, 0, 0x99}));
}

TEST(Picture, UnloadedAndOtherFormsAnswerTheirCodes) {
  CPicture picture;
  MemoryStream nothing(Bytes{});
  EXPECT_EQ(picture.LoadOle(nothing), 1);
  EXPECT_EQ(picture.LoadPlugin(nothing), 1);
  std::uint32_t pixel = 0;
  EXPECT_EQ(picture.CopyPixels(&pixel, 4), 1);
  EXPECT_EQ(picture.Unload(), 0);

  // A palette context has no conversion from colours.
  const Bytes bytes = MakeBmp(BmpFile{1, 1, 24, {}, {0x808080}});
  MemoryStream stream(bytes);
  ASSERT_EQ(picture.Load(stream), 0);
  std::uint8_t index = 0;
  // Draw's direct path needs PF_XRGB8888, so this goes to CopyBlt, whose refusal Draw turns into
  // 1.
  CDrawContext dc = MakeDrawContext(PixelBuffer{1, &index, 1, Rect{0, 0, 1, 1}}, PF_PAL8);
  EXPECT_EQ(picture.Draw(dc), 1);
}

TEST(Picture, ZgaNamesInAnyCase) {
  EXPECT_TRUE(IsZgaFileName("glow.zga"));
  EXPECT_TRUE(IsZgaFileName("Vask\\y\\GLOW.ZGA"));
  EXPECT_TRUE(IsZgaFileName("a.b.Zga"));
  // A bare name without a dot has no extension, and in the next name only the part after the last
  // dot counts.
  EXPECT_FALSE(IsZgaFileName("zga"));
  EXPECT_FALSE(IsZgaFileName("glow.zga.bmp"));
  EXPECT_FALSE(IsZgaFileName("glow.zg"));
}

}  // namespace
