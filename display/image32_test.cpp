/*
 * Checks the 32-bit image in three steps: its state after creation, clearing and release, the
 * bitmap variant it picks, and its drawing methods. The drawing methods are compared pixel by
 * pixel with the same operation called directly on the bitmap of an identical twin. The last test
 * passes pixels through a 16-bit display surface and back to pin down what the narrower formats
 * lose. Tests that force a processor level have to do so before building an image, since the
 * constructor makes the choice, and reset the level at the end.
 */
#include "display/image32.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "blit/core/cpu_level.h"
#include "display/headless_display.h"
#include "display/surface.h"

namespace {

TEST(Image32, IsKindTwoMadeClearWithoutAlpha) {
  CImage32 image;
  EXPECT_EQ(image.GetKind(), IMAGE_KIND_ARGB32);
  ASSERT_EQ(image.Create(3, 2, false), 0);
  EXPECT_FALSE(image.HasAlpha());
  EXPECT_FALSE(image.IsLoaded());
  int w = 0, h = 0;
  image.GetSize(&w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.Surface().GetPixel(x, y), 0u);
  }
  // Marks the last pixel, so that Clear has something to remove; Create had left them all 0.
  image.Surface().Row(1)[2] = 0x80FFFFFF;
  ASSERT_EQ(image.Clear(nullptr), 0);
  EXPECT_EQ(image.Surface().GetPixel(2, 1), 0u);
  EXPECT_EQ(image.GetAlpha(2, 1), 0);  // now the key colour (black)
  EXPECT_EQ(image.SetColorKeyRgb(1, 2, 3), 0);
  EXPECT_EQ(image.Surface().GetColorKey(), 0x010203u);
  // The pixel is still 0, but the key has moved away from black, so the same pixel now counts as
  // opaque.
  EXPECT_EQ(image.GetAlpha(2, 1), 255);
  // x = 3 is one past the last column of an image 3 wide.
  EXPECT_EQ(image.SetColorKeyAt(3, 0), 1);
  EXPECT_EQ(image.Create(0, 5, true), 1);
  // CImage32 does not override LoadPair, so the answer is the base class's fixed 1 and no file is
  // needed.
  EXPECT_EQ(image.LoadPair("a.bmp", "b.bmp"), 1);
  image.Release();
  image.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
}

TEST(Image32, ChoosesTheBitmapVariantByTheProcessorLevel) {
  const std::pair<std::int32_t, bool> cases[] = {
      {CPU_LEVEL_NO_CPUID, false}, {CPU_LEVEL_NO_MMX, false}, {CPU_LEVEL_MMX, true}, {CPU_LEVEL_MMX_CMOV, true}};
  for (const auto& [level, mmx] : cases) {
    // Comes before the image is built: a level forced later would not change the variant.
    ForceCpuLevelForTest(level);
    CImage32 image;
    // The two casts together require exactly one variant to match, so neither class may derive
    // from the other.
    EXPECT_EQ(dynamic_cast<CSurface32Mmx*>(&image.Surface()) != nullptr, mmx) << level;
    EXPECT_EQ(dynamic_cast<CSurface32Plain*>(&image.Surface()) != nullptr, !mmx) << level;
  }
  // Replaces the last forced level, which would otherwise carry over into later tests.
  ForceCpuLevelForTest(CPU_LEVEL_UNKNOWN);
}

// Each slot reaches its bitmap operation: the slot on one image gives the
// pixels of the operation called directly on a twin, the constant-alpha
// slots with their weight pairs (128: 0x7F7F7F and 0x808080; DrawSrcAlpha
// at 255: 0 and 0xFFFFFF).
TEST(Image32, SlotsReachTheirBitmapOperations) {
  constexpr int kW = 9, kH = 7;
  CImage32 source;
  ASSERT_EQ(source.Create(kW, kH, false), 0);
  // A fixed seed gives the same source pixels on each run, so a failure can be repeated.
  std::mt19937 random(113);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) source.Surface().Row(y)[x] = static_cast<std::uint32_t>(random());
  // Column 3, row 2 lies inside the part rectangle below, so the keyed blits that use the
  // rectangle meet this pixel too.
  source.Surface().Row(2)[3] = 0x00123456;  // the key, skipped by the keyed forms
  source.SetColorKeyRgb(0x12, 0x34, 0x56);
  *source.Surface().AlphaFlag() = 1;
  CImage* src = &source;
  // The part is 7 x 5 and the grown size 11 x 9, so using both stretches the source. Placed at (1,
  // 2), the result reaches past the 9 x 7 destination, which brings clipping in as well.
  const Rect part{1, 1, 8, 6};
  const Size grown{11, 9};

  using Slot = std::function<int(CImage32&)>;
  using Direct = std::function<int(CSurface32&)>;
  // One operation in two forms. The target is a parameter because fresh images are made for each
  // case and level, while the source and rectangles are captured by reference and have to outlive
  // the table.
  struct Case {
    const char* name;
    Slot slot;
    Direct direct;
  };
  // The direct forms spell out what the slot has to work out. For DrawAnchored, a 9 x 7 source
  // centred on (5, 4) starts at (5 - 4, 4 - 3) = (1, 1).
  const Case cases[] = {
      {"BltKeyed", [&](CImage32& i) { return i.BltKeyed(src, 1, 2, &part, &grown); },
       [&](CSurface32& s) { return s.CopyKeyed(src, 1, 2, &part, &grown, nullptr); }},
      {"Blt", [&](CImage32& i) { return i.Blt(src, -2, 1); },
       [&](CSurface32& s) { return s.Copy(src, -2, 1, nullptr, nullptr, nullptr); }},
      {"BltAlphaKeyed", [&](CImage32& i) { return i.BltAlphaKeyed(src, 0, 0, 128); },
       [&](CSurface32& s) { return s.WeightKeyed(src, 0, 0, 0x7F7F7F, 0x808080, nullptr, nullptr, nullptr); }},
      {"BltWeightedKeyed", [&](CImage32& i) { return i.BltWeightedKeyed(src, 2, 0, 0x102030, 0xF0E0D0, &part); },
       [&](CSurface32& s) { return s.WeightKeyed(src, 2, 0, 0x102030, 0xF0E0D0, &part, nullptr, nullptr); }},
      {"BltAlpha", [&](CImage32& i) { return i.BltAlpha(src, 0, 0, 128); },
       [&](CSurface32& s) { return s.Weight(src, 0, 0, 0x7F7F7F, 0x808080, nullptr, nullptr, nullptr); }},
      {"BltWeighted", [&](CImage32& i) { return i.BltWeighted(src, 1, 1, 0x405060, 0x302010, nullptr, &grown); },
       [&](CSurface32& s) { return s.Weight(src, 1, 1, 0x405060, 0x302010, nullptr, &grown, nullptr); }},
      {"BltSrcAlphaOpacity", [&](CImage32& i) { return i.BltSrcAlphaOpacity(src, 0, 0, 128); },
       [&](CSurface32& s) { return s.SrcAlphaWeighted(src, 0, 0, 0x7F7F7F, 0x808080, nullptr, nullptr, nullptr); }},
      {"BltSrcAlphaWeighted", [&](CImage32& i) { return i.BltSrcAlphaWeighted(src, 0, 1, 0x0000FF, 0xFF0000); },
       [&](CSurface32& s) { return s.SrcAlphaWeighted(src, 0, 1, 0x0000FF, 0xFF0000, nullptr, nullptr, nullptr); }},
      {"BltSrcAlpha", [&](CImage32& i) { return i.BltSrcAlpha(src, 3, 2); },
       [&](CSurface32& s) { return s.SrcAlpha(src, 3, 2, nullptr, nullptr, nullptr); }},
      {"DrawSrcAlpha", [&](CImage32& i) { return i.DrawSrcAlpha(src, 1, 0, 255); },
       [&](CSurface32& s) { return s.SrcAlphaWeighted(src, 1, 0, 0, 0xFFFFFF, nullptr, nullptr, nullptr); }},
      {"Mosaic", [&](CImage32& i) { return i.Mosaic(3, &part); }, [&](CSurface32& s) { return s.Mosaic(3, &part); }},
      {"Invert", [&](CImage32& i) { return i.Invert(&part); }, [&](CSurface32& s) { return s.InvertRgb(&part); }},
      {"Draw", [&](CImage32& i) { return i.Draw(src, 0, 0, 100); },
       [&](CSurface32& s) { return s.Draw(src, 0, 0, 100, nullptr, nullptr, nullptr); }},
      {"DrawOpaque", [&](CImage32& i) { return i.DrawOpaque(src, 2, 2); },
       [&](CSurface32& s) { return s.DrawOpaque(src, 2, 2, nullptr, nullptr, nullptr); }},
      {"DrawAnchored", [&](CImage32& i) { return i.DrawAnchored(src, 5, 4, ANCHOR_CENTRE, 100); },
       [&](CSurface32& s) { return s.Draw(src, 5 - kW / 2, 4 - kH / 2, 100, nullptr, nullptr, nullptr); }},
      {"AlphaRamp", [&](CImage32& i) { return i.AlphaRamp(src, 40, 200, 10, 250, &part); },
       [&](CSurface32& s) { return s.AlphaRamp(src, 40, 200, 10, 250, &part); }},
      {"ScaleAlpha", [&](CImage32& i) { return i.ScaleAlpha(77, nullptr); },
       [&](CSurface32& s) { return s.ScaleAlpha(77, nullptr); }},
      {"CopyScaledAlpha", [&](CImage32& i) { return i.CopyScaledAlpha(src, 200, &part); },
       [&](CSurface32& s) { return s.CopyScaledAlpha(src, 200, &part); }},
      {"ScaleBrightness", [&](CImage32& i) { return i.ScaleBrightness(99, &part); },
       [&](CSurface32& s) { return s.ScaleBrightness(99, &part); }},
      {"InvertAlpha", [&](CImage32& i) { return i.InvertAlpha(nullptr); },
       [&](CSurface32& s) { return s.InvertAlpha(nullptr); }},
  };
  // Runs the whole table once with the plain bitmap and once with the MMX one, so both variants go
  // through the same checks.
  for (const std::int32_t level : {CPU_LEVEL_NO_MMX, CPU_LEVEL_MMX}) {
    ForceCpuLevelForTest(level);
    for (const Case& c : cases) {
      // Built inside the loops, so that both twins get the variant of the forced level and no case
      // sees what an earlier one drew.
      CImage32 viaSlot, direct;
      ASSERT_EQ(viaSlot.Create(kW, kH, false), 0);
      ASSERT_EQ(direct.Create(kW, kH, false), 0);
      std::mt19937 fill(7);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const std::uint32_t p = static_cast<std::uint32_t>(fill());
          // One random number per pixel goes to both twins. The check for changes further down
          // replays this sequence, so the seed and the row-by-row order must stay the same in both
          // places.
          viaSlot.Surface().Row(y)[x] = direct.Surface().Row(y)[x] = p;
        }
      }
      // Both results are checked because two calls that failed without drawing would leave equal
      // pixels and pass the comparison.
      EXPECT_EQ(c.slot(viaSlot), 0) << c.name;
      EXPECT_EQ(c.direct(direct.Surface()), 0) << c.name;
      bool changed = false;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          ASSERT_EQ(viaSlot.Surface().GetPixel(x, y), direct.Surface().GetPixel(x, y))
              << c.name << " at " << x << "," << y << " level " << level;
        }
      }
      // Starting again from seed 7 reproduces the pixels from before the operation without keeping
      // a copy. At least one must differ, or equal twins would prove nothing.
      std::mt19937 again(7);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) changed |= direct.Surface().GetPixel(x, y) != static_cast<std::uint32_t>(again());
      EXPECT_TRUE(changed) << c.name << " drew nothing";
    }
  }
  ForceCpuLevelForTest(CPU_LEVEL_UNKNOWN);
}

TEST(Image32, SurfacesTakeItsPixelsAndGiveThemBack) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  // A 16-bit mode, so that the surfaces below hold fewer bits per channel than the image and the
  // loss can be seen.
  ASSERT_EQ(display.SetMode(16, 16, PF_RGB565), 0);
  CImage32 image;
  ASSERT_EQ(image.Create(2, 1, false), 0);
  // The alphas 0x10 and 0xF0 are multiples of 16, so four bits hold them exactly: 1 and 15, read
  // back as 16 and 240.
  image.Surface().Row(0)[0] = 0x10FF0000;
  image.Surface().Row(0)[1] = 0xF00000FF;

  // Without alpha the image is opaque; with it, its alpha narrows to four bits.
  CSurface opaque, alpha;
  ASSERT_EQ(opaque.Create(2, 1, true), 0);
  ASSERT_EQ(opaque.BltFromImage32(image, 0, 0), 0);
  // The image's alpha flag is still off, so the stored 0x10 is ignored and the pixel counts as
  // opaque; 240 is the highest value four bits give back, 15 * 16.
  EXPECT_EQ(opaque.GetAlpha(0, 0), 240);
  *image.Surface().AlphaFlag() = 1;
  ASSERT_EQ(alpha.Create(2, 1, true), 0);
  ASSERT_EQ(alpha.BltFromImage32(image, 0, 0), 0);
  EXPECT_EQ(alpha.GetAlpha(0, 0), 16);
  EXPECT_EQ(alpha.GetAlpha(1, 0), 240);
  // Blue keeps five bits: 255 >> 3 is 31, and 31 << 3 is 248, or 0xF8.
  EXPECT_EQ(alpha.GetPixel(1, 0), MakeColorRef(0, 0, 0xF8));

  CImage32 back;
  // The target has to be created first: the copy does not give it a size of its own.
  EXPECT_EQ(alpha.CopyToImage32(back, 0, 0), 1);  // no pixels
  ASSERT_EQ(back.Create(2, 1, false), 0);
  ASSERT_EQ(alpha.CopyToImage32(back, 0, 0), 0);
  // The way back widens the values but cannot restore lost bits: the red that went in as 0xFF
  // returns as 0xF8, while the alpha 0x10 comes through whole.
  EXPECT_EQ(back.Surface().GetPixel(0, 0), 0x10F80000u);
  EXPECT_EQ(back.Surface().GetPixel(1, 0), 0xF00000F8u);

  // An image that was never created has no pixels to give, and the surface reports 1 as a blit
  // does.
  CImage32 empty;
  EXPECT_EQ(alpha.BltFromImage32(empty, 0, 0), 1);
}

}  // namespace
