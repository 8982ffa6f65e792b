#include "display/image32.h"

#include <gtest/gtest.h>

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
  image.Surface().Row(1)[2] = 0x80FFFFFF;
  ASSERT_EQ(image.Clear(nullptr), 0);
  EXPECT_EQ(image.Surface().GetPixel(2, 1), 0u);
  EXPECT_EQ(image.GetAlpha(2, 1), 0);  // now the key colour (black)
  EXPECT_EQ(image.SetColorKeyRgb(1, 2, 3), 0);
  EXPECT_EQ(image.Surface().GetColorKey(), 0x010203u);
  EXPECT_EQ(image.GetAlpha(2, 1), 255);
  EXPECT_EQ(image.SetColorKeyAt(3, 0), 1);
  EXPECT_EQ(image.Create(0, 5, true), 1);
  EXPECT_EQ(image.LoadPair("a.bmp", "b.bmp"), 1);
  image.Release();
  image.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
}

TEST(Image32, ChoosesTheBitmapVariantByTheProcessorLevel) {
  const std::pair<std::int32_t, bool> cases[] = {
      {CPU_LEVEL_NO_CPUID, false}, {CPU_LEVEL_NO_MMX, false}, {CPU_LEVEL_MMX, true}, {CPU_LEVEL_MMX_CMOV, true}};
  for (const auto& [level, mmx] : cases) {
    ForceCpuLevelForTest(level);
    CImage32 image;
    EXPECT_EQ(dynamic_cast<CSurface32Mmx*>(&image.Surface()) != nullptr, mmx) << level;
    EXPECT_EQ(dynamic_cast<CSurface32Plain*>(&image.Surface()) != nullptr, !mmx) << level;
  }
  ForceCpuLevelForTest(CPU_LEVEL_UNKNOWN);
}

// Until the 32-bit blitters are built, every slot that reaches them answers 1.
TEST(Image32, BlitterSlotsAnswerOneForNow) {
  CImage32 a, b;
  ASSERT_EQ(a.Create(2, 2, false), 0);
  ASSERT_EQ(b.Create(2, 2, false), 0);
  EXPECT_EQ(a.BltKeyed(&b, 0, 0), 1);
  EXPECT_EQ(a.Blt(&b, 0, 0), 1);
  EXPECT_EQ(a.BltAlphaKeyed(&b, 0, 0, 128), 1);
  EXPECT_EQ(a.BltAlpha(&b, 0, 0, 128), 1);
  EXPECT_EQ(a.BltSrcAlphaOpacity(&b, 0, 0, 128), 1);
  EXPECT_EQ(a.BltSrcAlpha(&b, 0, 0), 1);
  EXPECT_EQ(a.DrawSrcAlpha(&b, 0, 0, 255), 1);
  EXPECT_EQ(a.Draw(&b, 0, 0, 128), 1);
  EXPECT_EQ(a.DrawOpaque(&b, 0, 0), 1);
  EXPECT_EQ(a.Mosaic(2), 1);
  EXPECT_EQ(a.Invert(), 1);
  EXPECT_EQ(a.AlphaRamp(&b, 0, 255, 0, 255, nullptr), 1);
  EXPECT_EQ(a.ScaleAlpha(128, nullptr), 1);
  EXPECT_EQ(a.CopyScaledAlpha(&b, 128, nullptr), 1);
  EXPECT_EQ(a.ScaleBrightness(128, nullptr), 1);
  EXPECT_EQ(a.InvertAlpha(nullptr), 1);
}

TEST(Image32, SurfacesTakeItsPixelsAndGiveThemBack) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(16, 16, PF_RGB565), 0);
  CImage32 image;
  ASSERT_EQ(image.Create(2, 1, false), 0);
  image.Surface().Row(0)[0] = 0x10FF0000;
  image.Surface().Row(0)[1] = 0xF00000FF;

  // Without alpha the image is opaque; with it, its alpha narrows to four bits.
  CSurface opaque, alpha;
  ASSERT_EQ(opaque.Create(2, 1, true), 0);
  ASSERT_EQ(opaque.BltFromImage32(image, 0, 0), 0);
  EXPECT_EQ(opaque.GetAlpha(0, 0), 240);
  *image.Surface().AlphaFlag() = 1;
  ASSERT_EQ(alpha.Create(2, 1, true), 0);
  ASSERT_EQ(alpha.BltFromImage32(image, 0, 0), 0);
  EXPECT_EQ(alpha.GetAlpha(0, 0), 16);
  EXPECT_EQ(alpha.GetAlpha(1, 0), 240);
  EXPECT_EQ(alpha.GetPixel(1, 0), MakeColorRef(0, 0, 0xF8));

  CImage32 back;
  EXPECT_EQ(alpha.CopyToImage32(back, 0, 0), 1);  // no pixels
  ASSERT_EQ(back.Create(2, 1, false), 0);
  ASSERT_EQ(alpha.CopyToImage32(back, 0, 0), 0);
  EXPECT_EQ(back.Surface().GetPixel(0, 0), 0x10F80000u);
  EXPECT_EQ(back.Surface().GetPixel(1, 0), 0xF00000F8u);

  CImage32 empty;
  EXPECT_EQ(alpha.BltFromImage32(empty, 0, 0), 1);
}

}  // namespace
