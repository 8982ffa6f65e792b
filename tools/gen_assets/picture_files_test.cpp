/*
 * Pins the picture files down from both sides: small images are compared with byte lists written
 * out by hand, and larger or damaged ones go through the readers. The packed form is also unpacked
 * directly with LzssDecoder, so an error shared by EncodeZga and DecodeZga would not go unnoticed.
 * The colour key tests cover the alpha cut, each reason for refusal and a colour that only just
 * passes.
 */
#include "tools/gen_assets/picture_files.h"

#include <gtest/gtest.h>

#include "platform/files/little_endian.h"
#include "platform/files/lzss.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PictureFiles, BitmapBytesAreTheFormatsOwn) {
  // 2 x 2: rows of 6 bytes padded to 8, stored bottom row first, blue green red.
  RgbaImage image(2, 2);
  image.At(0, 0) = Argb(255, 0x10, 0x20, 0x30);
  image.At(1, 0) = Argb(255, 0x40, 0x50, 0x60);
  image.At(0, 1) = Argb(255, 0x70, 0x80, 0x90);
  image.At(1, 1) = Argb(0, 0xA0, 0xB0, 0xC0);  // alpha is dropped
  // The size is 54 header bytes plus 2 rows of 8, which makes 70. The pixel with alpha 0 still
  // appears with its full colour, C0 B0 A0.
  const Bytes expected = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                // file header: size 70, pixels at 54
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,              // info: 40 bytes, 2 x 2, 1 plane, 24 bits
      0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // BI_RGB, 16 bytes of pixels
      0, 0, 0, 0,                                                    // no colour table
      0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0, 0, 0,                      // bottom row
      0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0,                      // top row
  };
  EXPECT_EQ(EncodeBmp24(image), expected);
}

TEST(PictureFiles, ZgaRawWhenPackingDoesNotPay) {
  RgbaImage image(2, 1);
  // Two different pixels leave nothing to gain from packing, so the flag must be 0 and both
  // lengths 8.
  image.At(0, 0) = 0x80112233;
  image.At(1, 0) = 0xFF445566;
  const Bytes expected = {
      'Z', 'G', 'A', 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,  // signature, width 2, height 1, raw
      8, 0, 0, 0, 8, 0, 0, 0,                                // 8 bytes unpacked, 8 stored
      0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF,        // blue, green, red, alpha
  };
  EXPECT_EQ(EncodeZga(image), expected);
}

TEST(PictureFiles, ZgaPackedWhenSmallerAndItUnpacksToThePixels) {
  // One colour nearly throughout packs well; the single odd pixel shows that positions survive the
  // packing.
  RgbaImage image(64, 32, 0x40FF8000);
  image.At(5, 7) = 0xFF010203;
  const Bytes zga = EncodeZga(image);
  ASSERT_GT(zga.size(), kZgaHeaderSize);
  EXPECT_EQ(LoadLe32(&zga[12]), 1u);
  EXPECT_EQ(LoadLe32(&zga[16]), 64u * 32 * 4);
  EXPECT_EQ(LoadLe32(&zga[20]), zga.size() - kZgaHeaderSize);
  // The whole file must stay below a quarter of the 8192 raw bytes, that is below 2048.
  EXPECT_LT(zga.size(), 64u * 32 * 4 / 4);
  Bytes pixels(64 * 32 * 4);
  std::uint8_t* out = pixels.data();
  ASSERT_EQ(LzssDecoder().Decode(zga.data() + kZgaHeaderSize, zga.size() - kZgaHeaderSize, &out, pixels.size(), false),
            LzssDecoder::kDone);
  // Pixel (5, 7) is number 7 * 64 + 5 = 453 from the top row, so its bytes start at 1812.
  EXPECT_EQ(LoadLe32(&pixels[(7 * 64 + 5) * 4]), 0xFF010203u);
  EXPECT_EQ(LoadLe32(&pixels[0]), 0x40FF8000u);
  const auto back = DecodeZga(zga);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, image.pixels);
}

TEST(PictureFiles, OpaquePicturesLieOverBlack) {
  // Alpha 128 is just over half, and the results come out as exact halves: 200, 100 and 50 become
  // 100, 50 and 25.
  RgbaImage image(1, 1, Argb(128, 200, 100, 50));
  FlattenOpaque(image);
  EXPECT_EQ(image.At(0, 0), Argb(255, 100, 50, 25));
}

TEST(PictureFiles, KeyedPicturesCutAlphaAtHalf) {
  RgbaImage image(4, 1);
  image.At(0, 0) = Argb(0, 1, 2, 3);
  // 127 and 128 stand on either side of the cut: the first becomes the key with alpha 0, the
  // second turns fully opaque with its colour kept.
  image.At(1, 0) = Argb(127, 10, 20, 30);
  image.At(2, 0) = Argb(128, 10, 20, 30);
  image.At(3, 0) = Argb(255, 40, 50, 60);
  std::string error;
  ASSERT_TRUE(ApplyColorKey(image, kDefaultKeyRgb, "k.svg", &error)) << error;
  EXPECT_EQ(image.At(0, 0), 0x00FF00FFu);
  EXPECT_EQ(image.At(1, 0), 0x00FF00FFu);
  EXPECT_EQ(image.At(2, 0), Argb(255, 10, 20, 30));
  EXPECT_EQ(image.At(3, 0), Argb(255, 40, 50, 60));
  const auto bmp = DecodeBmp24(EncodeBmp24(image));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(RgbOf(bmp->At(0, 0)), 0xFF00FFu);  // the loader's key is this pixel
}

TEST(PictureFiles, KeyedPicturesRefusePixelsThatWouldVanish) {
  struct Case {
    const char* what;
    std::uint32_t topLeft;
    std::uint32_t other;
    std::uint32_t key;
    const char* message;  // part of the expected message
  };
  // Each picture is two pixels wide, the top-left one and one other. FA 02 FB loses its low bits
  // in RGB565 and becomes the key. F8 06 F8 stays apart there, since 6 bits of green keep 06 as 1,
  // but 5 bits make it 0 and it meets the key in RGB555.
  const Case cases[] = {
      {"an opaque top-left pixel", Argb(255, 9, 9, 9), Argb(0, 0, 0, 0), kDefaultKeyRgb, "top-left pixel"},
      {"a stray key pixel", Argb(0, 0, 0, 0), Argb(255, 255, 0, 255), kDefaultKeyRgb, "pixel (1, 0) has the key"},
      {"the key on an RGB565 screen", Argb(0, 0, 0, 0), Argb(255, 0xFA, 0x02, 0xFB), kDefaultKeyRgb, "(RGB565)"},
      {"the key on an RGB555 screen", Argb(0, 0, 0, 0), Argb(255, 0xF8, 0x06, 0xF8), kDefaultKeyRgb, "(RGB555)"},
      {"another key colour", Argb(0, 0, 0, 0), Argb(255, 0, 0xFF, 0), 0x00FF00, "has the key colour #00FF00"},
  };
  for (const Case& c : cases) {
    RgbaImage image(2, 1);
    image.At(0, 0) = c.topLeft;
    image.At(1, 0) = c.other;
    std::string error;
    EXPECT_FALSE(ApplyColorKey(image, c.key, "emblem.svg", &error)) << c.what;
    EXPECT_NE(error.find("emblem.svg"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  // Near the key but apart on every screen: accepted.
  RgbaImage near(2, 1);
  // F0 keeps 30 of 31 in five bits and 10 stays above 0, so no channel meets the key's. The
  // top-left pixel is left as constructed and has to count as transparent.
  near.At(1, 0) = Argb(255, 0xF0, 0x10, 0xF0);
  std::string error;
  EXPECT_TRUE(ApplyColorKey(near, kDefaultKeyRgb, "near.svg", &error)) << error;
}

TEST(PictureFiles, ReadersRefuseOtherFiles) {
  // One byte less than a bitmap header.
  EXPECT_FALSE(DecodeBmp24(Bytes(53, 'B')));
  Bytes bmp = EncodeBmp24(RgbaImage(3, 3));
  // Leaves 35 of the 36 pixel bytes, so only two whole rows of 12 remain for a height of 3.
  bmp.resize(bmp.size() - 1);  // one byte short of the last row
  EXPECT_FALSE(DecodeBmp24(bmp));
  Bytes zga = EncodeZga(RgbaImage(2, 1));
  // 2 x 1 x 4 is 8, so the reader must refuse on the header alone, whichever way the pixels are
  // stored.
  StoreLe32(&zga[16], 9);  // a length that is not w x h x 4
  EXPECT_FALSE(DecodeZga(zga));
}

}  // namespace
