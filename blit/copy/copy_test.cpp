#include "blit/copy/copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blit/copy/convert.h"
#include "blit/core/cpu_level.h"
#include "blit/core/palette_map.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_ops.h"

namespace {

using blittest::BlitCase;
using blittest::TestSurface;

struct Pair {
  std::int32_t dst;
  std::int32_t src;
};

std::string PairName(const ::testing::TestParamInfo<Pair>& info) {
  return std::string(PixelFormatName(info.param.dst)) + "_from_" + PixelFormatName(info.param.src);
}

// A palette of a few greys and primaries, so that the 8-bit screen's map is not all zero.
void BuildTestPalette() {
  std::vector<PaletteEntry> palette;
  for (int i = 0; i < 8; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 36);
    palette.push_back({v, v, v});
    palette.push_back({v, 0, 0});
    palette.push_back({0, v, 0});
    palette.push_back({0, 0, v});
  }
  BuildPaletteMap(palette);
}

std::vector<Pair> CopyPairs() {
  std::vector<Pair> pairs;
  for (std::int32_t d : kPixelFormats) {
    for (std::int32_t s : kPixelFormats) {
      if (blittest::ReferenceBltDraws(d, s)) pairs.push_back({d, s});
    }
  }
  return pairs;
}

class CopyPair : public ::testing::TestWithParam<Pair> {
 protected:
  static void SetUpTestSuite() { BuildTestPalette(); }
};

TEST_P(CopyPair, MatchesTheReferenceOverTheSweep) {
  const Pair p = GetParam();
  for (bool plainRegisters : {false, true}) {
    DisableByteShuffleForTest(plainRegisters);
    EXPECT_TRUE(blittest::SweepAgainstReference(blit::CopyBlt, blittest::ReferenceConvert(p.dst, p.src), p.dst,
                                                p.src, 7, 150))
        << plainRegisters;
  }
  DisableByteShuffleForTest(false);
}

INSTANTIATE_TEST_SUITE_P(Blt, CopyPair, ::testing::ValuesIn(CopyPairs()), PairName);

// The 4-bit-alpha formats onto themselves in every register width the
// processor may offer (byte-masked 512-bit lines, 256-bit and 128-bit
// registers): rows of one pixel to several of the widest steps and a
// remainder, on rows of odd pitches (source and destination rows then start
// at different bytes of a word and of a line); a surface onto itself one
// pixel to the left, where each line is read before it is written; and one
// pixel to the right, where the row meets its own source from behind and
// the pixels go one by one.
TEST(Copy, AlphaWordFormatsOntoThemselvesInEveryRegisterWidth) {
  struct Shape {
    int width, height, srcPad, dstPad;
  };
  for (std::int32_t f : {PF_RGB565A4, PF_RGB555A4}) {
    for (int narrowed = 0; narrowed <= 2; ++narrowed) {
      DisableAvx512BwForTest(narrowed >= 1);
      DisableAvx2ForTest(narrowed >= 2);
      for (const Shape shape : {Shape{53, 5, 0, 0}, Shape{53, 5, 5, 2}, Shape{1, 4, 3, 0}, Shape{16, 3, 1, 6},
                                Shape{17, 3, 0, 7}, Shape{33, 4, 9, 5}}) {
        const TestSurface src(f, shape.width, shape.height, 3, shape.srcPad);
        const TestSurface dst(f, shape.width, shape.height, 4, shape.dstPad);
        BlitCase shifted;
        shifted.x = 3;
        for (const BlitCase& c : {BlitCase{}, shifted})
          EXPECT_TRUE(blittest::MatchesReference(blit::CopyBlt, blittest::ReferenceConvert(f, f), dst, src, c))
              << PixelFormatName(f) << " narrowed " << narrowed << " " << shape.width << "x" << shape.height
              << " pitches padded by " << shape.srcPad << " and " << shape.dstPad << " " << c.Describe();
      }
      TestSurface left(f, 70, 2, 7, 3);
      std::vector<std::uint32_t> moved;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 70; ++x)
          moved.push_back((left.Raw(x, y) & 0xFF000000u) | (left.Raw(x < 69 ? x + 1 : x, y) & 0x00FFFFFFu));
      const Rect fromSecond{1, 0, 70, 2};
      BlitArgs toLeft;
      toLeft.dst = left.View();
      toLeft.src = left.View();
      toLeft.srcRect = &fromSecond;
      EXPECT_EQ(blit::CopyBlt(toLeft), kBlitDone);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 70; ++x)
          EXPECT_EQ(left.Raw(x, y), moved[static_cast<std::size_t>(y * 70 + x)])
              << PixelFormatName(f) << " narrowed " << narrowed << " to the left at " << x << "," << y;
      EXPECT_TRUE(blittest::SweepAgainstReference(blit::CopyBlt, blittest::ReferenceConvert(f, f), f, f, 5, 40))
          << PixelFormatName(f) << " narrowed " << narrowed;

      TestSurface self(f, 40, 2, 6, 0);
      std::vector<std::uint32_t> expected;
      for (int y = 0; y < 2; ++y) {
        std::uint32_t previous = 0;
        for (int x = 0; x < 40; ++x) {
          std::uint32_t pixel = self.Raw(x, y);
          // Forward, pixel by pixel: each pixel takes the colour its left
          // neighbour has just received; byte 3 stays.
          if (x > 0) pixel = (pixel & 0xFF000000u) | (previous & 0x00FFFFFFu);
          expected.push_back(pixel);
          previous = pixel;
        }
      }
      const Rect row{0, 0, 39, 2};
      BlitArgs args;
      args.dst = self.View();
      args.src = self.View();
      args.x = 1;
      args.srcRect = &row;
      EXPECT_EQ(blit::CopyBlt(args), kBlitDone);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 40; ++x) {
          EXPECT_EQ(self.Raw(x, y), expected[static_cast<std::size_t>(y * 40 + x)])
              << PixelFormatName(f) << " narrowed " << narrowed << " at " << x << "," << y;
        }
    }
  }
  DisableAvx512BwForTest(false);
  DisableAvx2ForTest(false);
}

// Surfaces whose rows follow one another directly: a whole surface moves as
// one run (a large one in several pieces and a part of one), part of one row
// by row.
TEST(Copy, SameFormatOntoRowsWithoutPadding) {
  for (std::int32_t f : kPixelFormats) {
    if (f == PF_PAL8) continue;
    for (const Size size : {Size{19, 7}, Size{1031, 173}}) {
      const TestSurface src(f, size.width, size.height, 3, 0), dst(f, size.width, size.height, 4, 0);
      BlitCase part;
      part.x = 2;
      for (const BlitCase& c : {BlitCase{}, part}) {
        EXPECT_TRUE(blittest::MatchesReference(blit::CopyBlt, blittest::ReferenceConvert(f, f), dst, src, c))
            << PixelFormatName(f) << " " << size.width << "x" << size.height << " " << c.Describe();
      }
    }
  }
}

// A surface copied onto itself one row down goes row by row from the top, as
// it always has: every row ends up as the first.
TEST(Copy, OntoItselfOneRowDownGoesRowByRow) {
  TestSurface s(PF_XRGB8888, 5, 4, 9, 0);
  std::vector<std::uint32_t> first;
  for (int x = 0; x < 5; ++x) first.push_back(s.Raw(x, 0));
  BlitArgs args;
  args.dst = s.View();
  args.src = s.View();
  args.y = 1;
  const Rect top{0, 0, 5, 3};
  args.srcRect = &top;
  EXPECT_EQ(blit::CopyBlt(args), kBlitDone);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.Raw(x, y), first[static_cast<std::size_t>(x)]) << x << "," << y;
}

TEST(Copy, ResultOfEveryPair) {
  EXPECT_TRUE(blittest::MatchesResultTable(blit::CopyBlt, blittest::ReferenceBltResult));
}

TEST(Copy, EntersTheOperationTable) {
  EXPECT_EQ(GetBlitOperation(BlitOp::Blt), &blit::CopyBlt);
  EXPECT_EQ(GetFillOperation(FillOp::Clear), &blit::ClearFill);
  EXPECT_EQ(GetBlitOperation(BlitOp::FromImage32), &blit::CopyFromImage32);
  EXPECT_EQ(GetBlitOperation(BlitOp::ToImage32), &blit::CopyToImage32);
}

std::uint32_t CopyOne(std::int32_t dst, std::int32_t src, std::uint32_t srcRaw) {
  return blittest::BlitOnePixel(blit::CopyBlt, dst, src, 0xDDDDDDDD, srcRaw);
}

TEST(Copy, ConversionsThatAreEasyToGetWrong) {
  EXPECT_EQ(CopyOne(PF_RGB888, PF_RGB565, 0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(CopyOne(PF_RGB888, PF_RGB555, 0x7FFF), 0xF8F8F8u);
  EXPECT_EQ(CopyOne(PF_RGB555, PF_RGB555, 0x8001), 0x8001u);  // bit 15 kept
  EXPECT_EQ(CopyOne(PF_RGB565, PF_RGB555, 0x8001), 0x0001u);  // and lost on the way to 565
  EXPECT_EQ(CopyOne(PF_RGB555, PF_RGB565, 0xFFFF), 0x7FFFu);
  // Byte 3 of a 4-bit-alpha destination keeps its value; alpha 0x1F counts as 15.
  EXPECT_EQ(CopyOne(PF_RGB565A4, PF_RGB555A4, 0x001F7FFF), 0xDD0FFFDFu);
  EXPECT_EQ(CopyOne(PF_ARGB8888, PF_RGB555A4, 0x001F0000), 0xF0000000u);
  EXPECT_EQ(CopyOne(PF_ARGB8888, PF_RGB565A4, 0x00080000), 0x80000000u);
  EXPECT_EQ(CopyOne(PF_RGB565A4, PF_ARGB8888, 0xEF000000), 0xDD0E0000u);
  EXPECT_EQ(CopyOne(PF_RGB565A4, PF_ARGB8888, 0xF0000000), 0xDD0F0000u);
  EXPECT_EQ(CopyOne(PF_RGB555, PF_RGB555A4, 0x000F8000), 0x0000u);            // bit 15 cleared
  EXPECT_EQ(CopyOne(PF_RGB555A4, PF_RGB555, 0x8421), 0xDD0F8421u);            // the word as it is
  EXPECT_EQ(CopyOne(PF_XRGB8888, PF_XRGB8888, 0x7F010203), 0x7F010203u);      // pad kept
  EXPECT_EQ(CopyOne(PF_XRGB8888, PF_ARGB8888, 0x7F010203), 0x00010203u);
  EXPECT_EQ(CopyOne(PF_ARGB8888, PF_XRGB8888, 0x7F010203), 0xFF010203u);
  EXPECT_EQ(CopyOne(PF_ARGB8888, PF_BGR888, 0x010203), 0xFF030201u);
  EXPECT_EQ(CopyOne(PF_ABGR8888, PF_ARGB8888, 0x7F010203), 0x7F030201u);
}

TEST(Copy, ColourlessSourceDrawsNothing) {
  EXPECT_EQ(blittest::BlitOnePixel(blit::CopyBlt, PF_RGB565, PF_PAL8, 0x1234, 0x56), 0x1234u);
}

// --- clear ------------------------------------------------------------------

// What the clear writes for a native value, written from the format table.
std::uint32_t ClearedValue(std::int32_t format, std::uint32_t c) {
  switch (format) {
    case PF_RGB565A4:
    case PF_RGB555A4: return c & 0xFFFF;
    case PF_ARGB8888:
    case PF_ABGR8888: return c & 0xFFFFFF;
    default: return c;
  }
}

// With padded rows, rows of an odd pitch (whose pixels start at every byte
// of a word), and rows that follow one another directly (a rectangle as
// wide as the surface is then filled as one run).
TEST(Clear, FillsTheClippedRectangleInEveryFormat) {
  const auto rects = blittest::FillRectCases(Size{23, 13});
  for (std::int32_t f : blittest::AllTestFormats()) {
    for (const int padBytes : {12, 5, 0}) {
      for (std::uint32_t c : {0u, 0x12345678u, 0xFFFFFFFFu}) {
        for (const auto& r : rects) {
          TestSurface actual(f, 23, 13, 5, padBytes), expected = actual;
          const Rect* rect = r ? &*r : nullptr;
          EXPECT_EQ(blit::ClearFill(FillArgs{actual.View(0, c), rect, 0}), kBlitDone);
          if (f != PF_PAL8 && f != PF_UNRECOGNISED) {
            blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), rect,
                                    blittest::ReferenceClearPixel(f, ClearedValue(f, c)));
          }
          EXPECT_EQ(actual.FirstDifference(expected), "")
              << PixelFormatName(f) << " value " << c << " row padding " << padBytes;
          EXPECT_TRUE(actual.GuardsIntact());
        }
      }
    }
  }
}

// Rows long enough for every register width's aligned stores, starting at
// each offset within a 64-byte line (an odd pitch starts them at every byte
// of a word too), with 512-, 256- and 128-bit registers: every pixel of the
// rectangle takes the value, nothing around it changes (byte 3 of the
// 4-bit-alpha formats included).
TEST(Clear, FillsLongRowsFromEveryStartWithEachRegisterWidth) {
  for (int narrowed = 0; narrowed <= 2; ++narrowed) {
    DisableAvx512BwForTest(narrowed >= 1);
    DisableAvx2ForTest(narrowed >= 2);
    for (std::int32_t f : {PF_RGB565, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_RGB555A4, PF_ARGB8888}) {
      for (const int padBytes : {0, 7 * 4, 5}) {
        for (int left = 0; left < 20; ++left) {
          TestSurface actual(f, 211, 3, 5, padBytes), expected = actual;
          const Rect rect{left, 0, 211 - left / 2, 3};
          EXPECT_EQ(blit::ClearFill(FillArgs{actual.View(0, 0x00A1B2C3u), &rect, 0}), kBlitDone);
          blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), &rect,
                                  blittest::ReferenceClearPixel(f, ClearedValue(f, 0x00A1B2C3u)));
          EXPECT_EQ(actual.FirstDifference(expected), "")
              << PixelFormatName(f) << " from " << left << " row padding " << padBytes << " narrowed " << narrowed;
          EXPECT_TRUE(actual.GuardsIntact());
        }
      }
    }
  }
  DisableAvx512BwForTest(false);
  DisableAvx2ForTest(false);
}

// Rows that follow one another directly make one run of several pages, the
// kind a whole-frame clear is: 2- and 4-byte formats end their run with a
// part of the eight-byte pattern (an odd width), 3-byte ones of several
// hundred kilobytes copy their first block over the rest, ending with a
// part of a block, and the 4-bit-alpha ones keep byte 3 of every pixel;
// nothing around the rectangle changes.
TEST(Clear, FillsRunsOfSeveralPagesWithPatternsOfUnequalBytes) {
  for (std::int32_t f : {PF_RGB565, PF_RGB555, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_XBGR8888, PF_ABGR8888,
                         PF_RGB565A4}) {
    struct Run {
      int height;
      Rect rect;
    };
    for (const Run run : {Run{11, {0, 0, 1031, 11}}, Run{11, {0, 3, 1031, 10}}, Run{173, {0, 0, 1031, 173}},
                          Run{173, {0, 2, 1031, 171}}}) {
      const Rect& rect = run.rect;
      TestSurface actual(f, 1031, run.height, 5, 0), expected = actual;
      EXPECT_EQ(blit::ClearFill(FillArgs{actual.View(0, 0x00A1B2C3u), &rect, 0}), kBlitDone);
      blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), &rect,
                              blittest::ReferenceClearPixel(f, ClearedValue(f, 0x00A1B2C3u)));
      EXPECT_EQ(actual.FirstDifference(expected), "") << PixelFormatName(f) << " from row " << rect.top;
      EXPECT_TRUE(actual.GuardsIntact());
    }
  }
}

TEST(Clear, AlphaFormatsClearToTransparent) {
  TestSurface s(PF_RGB565A4, 3, 1, 9);
  s.SetRaw(0, 0, 0xAB0F1234);
  EXPECT_EQ(blit::ClearFill(FillArgs{s.View(0, 0x5678), nullptr, 0}), kBlitDone);
  EXPECT_EQ(s.Raw(0, 0), 0xAB005678u);  // colour, alpha 0, byte 3 kept
  TestSurface a(PF_ARGB8888, 3, 1, 9);
  EXPECT_EQ(blit::ClearFill(FillArgs{a.View(0, 0), nullptr, 0}), kBlitDone);
  EXPECT_EQ(a.Raw(2, 0), 0u);
}

// --- 32-bit images ------------------------------------------------------------

// The image pixel drawn into a surface: a PF_XRGB8888 surface takes the
// image's four bytes whole, every other format the image's colour converted.
blittest::PixelRule FromImageRule(std::int32_t surface, std::int32_t image) {
  return [surface, image](std::uint8_t* d, const std::uint8_t* s) {
    if (surface == PF_XRGB8888) {
      std::memcpy(d, s, 4);
    } else {
      blittest::Encode(surface, blittest::Decode(image, s), d);
    }
  };
}

// The surface pixel copied into an image.
blittest::PixelRule ToImageRule(std::int32_t surface) {
  return [surface](std::uint8_t* d, const std::uint8_t* s) {
    if (surface == PF_XRGB8888) {
      std::memcpy(d, s, 4);
      return;
    }
    blittest::Rgba c = blittest::Decode(surface, s);
    if (!IsAlphaFormat(surface)) c.a = 0;
    blittest::Encode(PF_ARGB8888, c, d);
  };
}

std::vector<Pair> ImagePairs() {
  std::vector<Pair> pairs;
  for (std::int32_t f : kPixelFormats) {
    if (f == PF_PAL8) continue;
    pairs.push_back({f, PF_ARGB8888});
    pairs.push_back({f, PF_XRGB8888});
  }
  return pairs;
}

class FromImage : public ::testing::TestWithParam<Pair> {};

TEST_P(FromImage, MatchesTheTableOverTheSweep) {
  const Pair p = GetParam();
  EXPECT_TRUE(blittest::SweepAgainstReference(blit::CopyFromImage32, FromImageRule(p.dst, p.src), p.dst, p.src, 3,
                                              100));
}

INSTANTIATE_TEST_SUITE_P(Image32, FromImage, ::testing::ValuesIn(ImagePairs()), PairName);

class ToImage : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ToImage, MatchesTheTableOverTheSweep) {
  EXPECT_TRUE(blittest::SweepAgainstReference(blit::CopyToImage32, ToImageRule(GetParam()), PF_ARGB8888,
                                              GetParam(), 4, 100));
}

INSTANTIATE_TEST_SUITE_P(Image32, ToImage, ::testing::ValuesIn(std::vector<std::int32_t>(
                                               std::begin(kPixelFormats) + 1, std::end(kPixelFormats))),
                         [](const auto& info) { return std::string(PixelFormatName(info.param)); });

TEST(Image32, ResultsForMissingPixelsAndFormatsWithoutConversion) {
  TestSurface surface(PF_RGB565, 4, 4, 1), image(PF_ARGB8888, 4, 4, 2);
  BlitArgs from;
  from.dst = surface.View();
  from.src = image.View();
  from.src.pixels.valid = 0;
  EXPECT_EQ(blit::CopyFromImage32(from), kBlitNoPixels);
  BlitArgs to;
  to.dst = image.View();
  to.src = surface.View();
  to.dst.pixels.valid = 0;
  EXPECT_EQ(blit::CopyToImage32(to), kBlitNoPixels);

  TestSurface pal(PF_PAL8, 4, 4, 1);
  const TestSurface palBefore = pal, imageBefore = image;
  from.dst = pal.View();
  from.src = image.View();
  EXPECT_EQ(blit::CopyFromImage32(from), kBlitDone);
  to.dst = image.View();
  to.src = pal.View();
  EXPECT_EQ(blit::CopyToImage32(to), kBlitDone);
  EXPECT_EQ(pal.FirstDifference(palBefore), "");
  EXPECT_EQ(image.FirstDifference(imageBefore), "");
}

TEST(Image32, AlphaSurfaceSurvivesTheRoundTrip) {
  TestSurface surface(PF_RGB565A4, 6, 3, 11), image(PF_ARGB8888, 6, 3, 0);
  for (int x = 0; x < 6; ++x) surface.At(x, 0)[2] = static_cast<std::uint8_t>(x * 3);  // alphas 0 .. 15
  TestSurface back = surface;
  BlitArgs to;
  to.dst = image.View();
  to.src = surface.View();
  EXPECT_EQ(blit::CopyToImage32(to), kBlitDone);
  BlitArgs from;
  from.dst = back.View();
  from.src = image.View();
  EXPECT_EQ(blit::CopyFromImage32(from), kBlitDone);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(back.Raw(x, y) & 0xFFFFFF, surface.Raw(x, y) & 0x0FFFFF);
  }
  EXPECT_EQ(image.At(5, 0)[3], 240);
}

// --- named workers and helpers ---------------------------------------------------

TEST(NamedWorkers, MatchTheDispatchedCopy) {
  struct Named {
    int (*worker)(const PixelBuffer&, const PixelBuffer&, std::int32_t, std::int32_t, const Rect*, const Size*,
                  const Rect*);
    Pair pair;
  };
  for (const Named& n : {Named{blit::BltArgb8888To555A4, {PF_RGB555A4, PF_ARGB8888}},
                         Named{blit::BltArgb8888ToAbgr8888, {PF_ABGR8888, PF_ARGB8888}},
                         Named{blit::BltCopy32, {PF_ARGB8888, PF_ARGB8888}},
                         Named{blit::BltCopy32, {PF_XBGR8888, PF_XBGR8888}}}) {
    const auto run = [&n](const BlitArgs& a) {
      return n.worker(a.src.pixels, a.dst.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip);
    };
    EXPECT_TRUE(blittest::SweepAgainstReference(run, blittest::ReferenceConvert(n.pair.dst, n.pair.src),
                                                n.pair.dst, n.pair.src, 5, 60));
  }
}

}  // namespace
