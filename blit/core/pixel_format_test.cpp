/*
 * Pins down the bit-level rules of the pixel formats with hand-worked values. The first tests
 * cover conversion between colour references and native pixels, then the pairing of display
 * formats with alpha formats. The rest exercise the traits types directly: decoding, encoding,
 * byte-exact stores, key tests and the runtime lookup from a format code to its traits. Expected
 * values are literals rather than results computed by the same shifts, so a changed layout shows
 * up here.
 */
#include "blit/core/pixel_format.h"

#include <gtest/gtest.h>

#include <array>

#include "blit/core/colour_convert.h"
#include "blit/core/pixel_traits.h"

namespace {

// One conversion: color is a 0x00BBGGRR reference, and native is the expected pixel, or -1 where
// there is no answer.
struct NativeCase {
  PixelFormat format;
  ColorRef color;
  std::int32_t native;
};

TEST(ColorToNative, FollowsEachLayout) {
  // The value 0x00123456 has blue 0x12, green 0x34 and red 0x56. Formats with red in the high byte
  // therefore give 0x563412, while those with red in the low byte keep the number unchanged.
  // PF_PAL8 passes the value through, and kNoColor gives -1 even for a valid format.
  const NativeCase cases[] = {
      {PF_RGB565, 0x00FFFFFF, 0xFFFF},      {PF_RGB555, 0x00FFFFFF, 0x7FFF},
      {PF_XRGB8888, 0x00FFFFFF, 0xFFFFFF},  {PF_XRGB8888, 0x000000FF, 0xFF0000},
      {PF_XBGR8888, 0x000000FF, 0x0000FF},  {PF_RGB888, 0x00123456, 0x563412},
      {PF_BGR888, 0x00123456, 0x123456},    {PF_ARGB8888, 0x00123456, 0x563412},
      {PF_ABGR8888, 0x00123456, 0x123456},  {PF_RGB565A4, 0x00FFFFFF, 0xFFFF},
      {PF_RGB555A4, 0x00FFFFFF, 0x7FFF},    {PF_RGB565, 0x0000FF00, 0x07E0},
      {PF_PAL8, 0x00ABCDEF, 0x00ABCDEF},    {PF_UNRECOGNISED, 0x00FFFFFF, -1},
      {PF_NONE, 0, -1},                     {PF_RGB565, kNoColor, -1},
  };
  for (const NativeCase& c : cases) {
    EXPECT_EQ(ColorToNative(c.format, c.color), c.native)
        << PixelFormatName(c.format) << " " << std::hex << c.color;
  }
}

TEST(NativeToColor, LeavesDroppedBitsZero) {
  // Green is 63 here and becomes 63 << 2 = 252 (0xFC), not 255.
  EXPECT_EQ(NativeToColor(PF_RGB565, 0x07E0), 0x0000FC00u);
  EXPECT_EQ(NativeToColor(PF_RGB555, 0x7FFF), 0x00F8F8F8u);
  // The alpha nibble in bits 16-19 must not leak into the colour.
  EXPECT_EQ(NativeToColor(PF_RGB565A4, 0x000FF800), 0x000000F8u);
  EXPECT_EQ(NativeToColor(PF_XBGR8888, 0xAA123456), 0x00123456u);
  EXPECT_EQ(NativeToColor(PF_XRGB8888, 0xAA123456), 0x00563412u);
  EXPECT_EQ(NativeToColor(PF_PAL8, 0x12), 0u);
  EXPECT_EQ(NativeToColor(PF_UNRECOGNISED, 0x1234), 0u);
}

TEST(PixelFormat, CompanionsAndPairs) {
  EXPECT_EQ(AlphaCompanion(PF_PAL8), PF_RGB555A4);
  EXPECT_EQ(AlphaCompanion(PF_RGB555), PF_RGB555A4);
  EXPECT_EQ(AlphaCompanion(PF_RGB565), PF_RGB565A4);
  EXPECT_EQ(AlphaCompanion(PF_RGB888), PF_ARGB8888);
  EXPECT_EQ(AlphaCompanion(PF_XRGB8888), PF_ARGB8888);
  EXPECT_EQ(AlphaCompanion(PF_BGR888), PF_ABGR8888);
  EXPECT_EQ(AlphaCompanion(PF_XBGR8888), PF_ABGR8888);
  EXPECT_EQ(AlphaCompanion(PF_ARGB8888), PF_NONE);

  EXPECT_TRUE(IsAlphaBlendPair(PF_RGB565, PF_RGB565A4));
  EXPECT_TRUE(IsAlphaBlendPair(PF_RGB565A4, PF_RGB565A4));
  EXPECT_TRUE(IsAlphaBlendPair(PF_XRGB8888, PF_ARGB8888));
  // A palette screen has a companion for its images, yet per-pixel blending onto it is refused.
  EXPECT_FALSE(IsAlphaBlendPair(PF_PAL8, PF_RGB555A4));
  EXPECT_FALSE(IsAlphaBlendPair(PF_RGB555, PF_RGB565A4));
  EXPECT_FALSE(IsAlphaBlendPair(PF_XBGR8888, PF_ARGB8888));
  EXPECT_FALSE(IsAlphaBlendPair(PF_RGB565, PF_RGB565));
}

// Decoding shifts channels up without filling low bits; encoding keeps the
// top bits; 4-bit alpha widens to a << 4 and narrows by >> 4.
TEST(PixelTraits, DecodeAndEncodeFollowTheConversionRule) {
  using namespace blit;
  EXPECT_EQ(Rgb565::Decode(0xFFFF), (Rgba{248, 252, 248, 255}));
  EXPECT_EQ(Rgb555::Decode(0xFFFF), (Rgba{248, 248, 248, 255}));  // bit 15 ignored
  // Byte 3 is noise: only the nibble 15 survives, widened to 15 << 4 = 240.
  EXPECT_EQ(Rgb565A4::Decode(0xFF0FFFFF), (Rgba{248, 252, 248, 240}));
  EXPECT_EQ(Rgb555A4::Decode(0x001F0000), (Rgba{0, 0, 0, 240}));  // only the low 4 bits count
  EXPECT_EQ(Rgb555A4::Decode(0x00080000).a, 128);
  EXPECT_EQ(Argb8888::Encode(Rgba{1, 2, 3, 4}), 0x04010203u);
  EXPECT_EQ(Abgr8888::Encode(Rgba{1, 2, 3, 4}), 0x04030201u);
  EXPECT_EQ(Xrgb8888::Encode(Rgba{1, 2, 3, 4}), 0x00010203u);  // pad 0
  EXPECT_EQ(Rgb565A4::Encode(Rgba{255, 255, 255, 255}), 0x000FFFFFu);
  // Narrowing truncates: 239 >> 4 is 14, and 15 needs at least 240.
  EXPECT_EQ(Rgb565A4::Encode(Rgba{0, 0, 0, 239}) >> 16, 14u);
  // Five-bit green 31 decodes to 248, and 248 >> 2 = 62 leaves bit 5 clear.
  EXPECT_EQ(Rgb565::Encode(Rgb555::Decode(0xFFFF)), 0xFFDF);  // green's low bit 0
}

TEST(PixelTraits, StoresTouchOnlyTheirBytes) {
  using namespace blit;
  std::array<std::uint8_t, 5> bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // The 0x0A in the top byte must not reach memory, so bytes[3] keeps its 0xEE.
  Rgb565A4::Store(bytes.data(), 0x0A0B1234);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{0x34, 0x12, 0x0B, 0xEE, 0xEE}));
  Rgb888::Store(bytes.data(), 0xFF010203);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{0x03, 0x02, 0x01, 0xEE, 0xEE}));
  EXPECT_EQ(Rgb888::Load(bytes.data()), 0x010203u);
}

TEST(PixelTraits, KeyTestsCompareTheColourBits) {
  using namespace blit;
  EXPECT_TRUE(Argb8888::IsKey(0x7F123456, 0x00123456));       // alpha ignored
  EXPECT_FALSE(Xrgb8888::IsKey(0x01123456, 0x00123456));      // pad compared
  EXPECT_TRUE(Rgb565A4::IsKey(0x000F1234, 0x1234));           // colour word only
  EXPECT_TRUE(Rgb888::IsKey(0x123456, 0x00123456));
}

TEST(PixelTraits, VisitFindsEveryColourFormat) {
  int visited = 0;
  for (PixelFormat f : kPixelFormats) {
    bool ok = blit::VisitColourFormat(f, [&](auto t) {
      // The visitor receives a traits object whose type carries the format, so both constants can
      // be checked against the runtime code.
      EXPECT_EQ(decltype(t)::kFormat, f);
      EXPECT_EQ(decltype(t)::kBytes, BytesPerPixel(f));
      ++visited;
    });
    EXPECT_EQ(ok, f != PF_PAL8);
  }
  // The list has eleven codes, and only PF_PAL8 has no colour channels.
  EXPECT_EQ(visited, 10);
  EXPECT_FALSE(blit::VisitColourFormat(PF_UNRECOGNISED, [](auto) {}));
}

}  // namespace
