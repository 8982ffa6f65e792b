/*
 * Checks how a text label becomes an image: plain renders on black, smooth renders whose alpha is
 * the glyph coverage, and the vertical forms of both. Most tests install a fake font engine with
 * box-shaped glyphs, so sizes and single pixels can be worked out by hand; one test runs without
 * it. Vertical renders are compared pixel by pixel with the same label drawn across in the "@"
 * face. The surface tests set a headless display mode first, render once, then change the mode and
 * expect the content to be there without another render call.
 */
#include "display/text/text_image.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "blit/core/colour_convert.h"
#include "display/headless_display.h"
#include "platform/app/application.h"
#include "platform/os/fake/fake_font_engine.h"
#include "platform/os/fake/scoped_code_page.h"

namespace {

class TextImageTest : public ::testing::Test {
 protected:
  // A label of the box font without a shadow, in white.
  static CTextLabel Plain(const std::string& text) {
    // The white is the label's default text colour; it is not set here.
    CTextLabel label;
    label.SetText(text);
    label.SetShadowColor(kNoColor);
    return label;
  }
  static Size SizeOf(const CImage& image) {
    Size s;
    image.GetSize(&s.width, &s.height);
    return s;
  }

  os::FakeFontEngine fonts;
  // Declared after fonts, so it is destroyed before the engine it refers to.
  os::ScopedFontEngine scope{fonts};
  os::ScopedTextCodePage page{os::CodePage::kWestern};
};

TEST_F(TextImageTest, PlainRenderIsKeyedOnBlackAtTheMeasuredSize) {
  CTextImage image;
  image.label.SetText("AB");
  ASSERT_EQ(image.RenderPlain(), 0);
  // Two advances of 8 plus the margin of 4, by the font height plus 3. The shadow offset of 2 adds
  // nothing, because the margin already holds it.
  EXPECT_EQ(SizeOf(image), (Size{16 + 4, 16 + 3}));
  EXPECT_FALSE(image.HasAlpha());
  EXPECT_EQ(image.Surface().GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  // The second box covers x 8..14 and y 0..11; moved by (2, 2) its last pixel is (16, 13).
  EXPECT_EQ(image.Surface().GetPixel(16, 13) & 0xFFFFFF, 0x808080u);  // the second box's shadow
  EXPECT_EQ(image.Surface().GetPixel(19, 0), 0u);

  // The draw offset moves the text within the same size.
  CTextImage moved;
  moved.label = image.label;
  moved.offsetX = 1;
  ASSERT_EQ(moved.RenderPlain(), 0);
  EXPECT_EQ(SizeOf(moved), SizeOf(image));
  // One pixel of offset leaves column 0 without ink, so it keeps the black key.
  EXPECT_EQ(moved.Surface().GetPixel(0, 0), 0u);
  EXPECT_EQ(moved.Surface().GetPixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TextImageTest, AnEmptyTextOrNoFontRendersOnePixel) {
  // The first round has an empty text with a working engine, the second a text with a failing one.
  // Measure returns 1 for both.
  for (bool failing : {false, true}) {
    fonts.SetFailing(failing);
    CTextImage image;
    image.label.SetText(failing ? "A" : "");
    for (int (CTextImage::*render)() : {&CTextImage::RenderPlain, &CTextImage::RenderSmooth2,
                                        &CTextImage::RenderSmooth4}) {
      EXPECT_EQ((image.*render)(), 0);
      EXPECT_EQ(SizeOf(image), (Size{1, 1}));
      EXPECT_EQ(image.Surface().GetPixel(0, 0) & 0xFFFFFF, 0u);
    }
  }
}

TEST_F(TextImageTest, VerticalPlainRenderIsTheUprightOneTurnedClockwise) {
  // Four half-width and two full-width characters at height 7: 30 x 10.
  os::ScopedTextCodePage japanese(os::CodePage::kJapanese);
  CTextLabel label;
  label.SetText("AAAA\x82\xa0\x82\xa0");
  label.SetFontSize(7);
  // Two different offsets, so that a swapped axis or a wrong sign in the turned shadow changes
  // pixels.
  label.SetShadowOffset(1, 2);
  int w = 0, h = 0;
  label.Measure(w, h);
  ASSERT_EQ(w, 30);
  ASSERT_EQ(h, 10);

  CTextImage down;
  down.label = label;
  down.SetVertical(true);
  ASSERT_EQ(down.RenderPlain(), 0);
  EXPECT_EQ(SizeOf(down), (Size{10, 30}));
  EXPECT_FALSE(down.HasAlpha());
  // The label is as it was.
  EXPECT_EQ(down.label.FaceName(), "Courier New");
  EXPECT_EQ(down.label.ShadowDx(), 1);
  EXPECT_EQ(down.label.ShadowDy(), 2);
  // Measure above opened the plain face, so only the last request belongs to the render.
  EXPECT_EQ(fonts.Opened().back().face, "@Courier New");

  // The same label drawn across in the vertical face, its shadow offset
  // turned to (dy, -dx).
  CTextImage across;
  across.label = label;
  across.label.SetFaceName("@Courier New");
  // A clockwise turn takes an offset (a, b) to (-b, a), so (2, -1) here ends as the (1, 2) of the
  // vertical label.
  across.label.SetShadowOffset(2, -1);
  ASSERT_EQ(across.RenderPlain(), 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 30; ++x) {
      // Row y of the image across becomes column 9 - y, read downwards: (0, 0) lands at (9, 0) and
      // (29, 0) at (9, 29).
      ASSERT_EQ(down.Surface().GetPixel(9 - y, x), across.Surface().GetPixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(TextImageTest, AFaceAlreadyVerticalIsNotPrefixedAgain) {
  CTextImage image;
  image.label.SetText("A");
  image.label.SetFaceName("@Arial");
  image.SetVertical(true);
  ASSERT_EQ(image.RenderPlain(), 0);
  ASSERT_EQ(image.RenderSmooth2(), 0);
  for (const os::FontRequest& request : fonts.Opened()) EXPECT_EQ(request.face, "@Arial");
  EXPECT_EQ(image.label.FaceName(), "@Arial");
}

TEST_F(TextImageTest, SmoothRenderIsTextColourWithCoverageAsAlpha) {
  // At 2x the box of "A" is 15 x 24 big pixels: columns 0..6 of the image
  // are whole, column 7 half covered. The 2x label measures 20 x 35, so the
  // covered area is 10 x 17 of the image's 12 x 19.
  CTextImage image;
  image.label = Plain("A");
  // The label takes 0x00BBGGRR while the surface holds red in the high colour byte, so this is
  // read back as 0x996633.
  image.label.SetTextColor(0x336699);
  ASSERT_EQ(image.RenderSmooth2(), 0);
  // The size is that of the normal measure, 8 + 4 by 16 + 3. The margins do not grow with the
  // scale, which is why the 2x label covers less than the whole image.
  ASSERT_EQ(SizeOf(image), (Size{12, 19}));
  EXPECT_TRUE(image.HasAlpha());
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 10; ++x) {
      const std::uint32_t p = image.Surface().GetPixel(x, y);
      // The colour is the same even where alpha is 0; only the alpha byte carries the shape.
      ASSERT_EQ(p & 0xFFFFFF, 0x996633u) << x << "," << y;
      // The 24 big rows fill 12 image rows. Column 7 holds big columns 14 and 15, of which only 14
      // has ink: 2 of 4 samples, 255 / 2 = 127.
      const unsigned expected = y >= 12 || x > 7 ? 0 : x == 7 ? 127 : 255;
      ASSERT_EQ(p >> 24, expected) << x << "," << y;
    }
    EXPECT_EQ(image.Surface().GetPixel(10, y), 0u);
    EXPECT_EQ(image.Surface().GetPixel(11, y), 0u);
  }
  EXPECT_EQ(image.Surface().GetPixel(0, 17), 0u);
  EXPECT_EQ(image.Surface().GetPixel(0, 18), 0u);
  // The label's style is restored.
  EXPECT_EQ(image.label.TextColor(), 0x336699u);
  EXPECT_EQ(image.label.ShadowColor(), kNoColor);
  EXPECT_EQ(image.label.Quality(), PROOF_QUALITY);
  EXPECT_EQ(image.label.FontHeight(), 16);
  EXPECT_EQ(image.label.LinePitch(), 20);

  // At 4x the box is 31 big pixels wide: column 7 is covered 3 of 4.
  CTextImage fine;
  fine.label = Plain("A");
  ASSERT_EQ(fine.RenderSmooth4(), 0);
  EXPECT_EQ(fine.Surface().GetPixel(6, 0) >> 24, 255u);
  // Column 7 holds big columns 28..31 and the ink ends at 30, so 3 columns of 4 rows give 12 of 16
  // samples, an alpha of 191.
  EXPECT_EQ(fine.Surface().GetPixel(7, 0) >> 24, 255u * 12 / 16);
  EXPECT_EQ(fine.Surface().GetPixel(8, 0) >> 24, 0u);
}

TEST_F(TextImageTest, SmoothShadowIsComposedUnderTheText) {
  CTextImage image;
  image.label.SetText("A");
  image.label.SetTextColor(0xFFFFFF);
  image.label.SetShadowColor(0x0000FF);  // red
  ASSERT_EQ(image.RenderSmooth2(), 0);
  const CSurface32& s = image.Surface();
  // Text alpha 255: the shadow does not show.
  EXPECT_EQ(s.GetPixel(3, 3), 0xFFFFFFFFu);
  // Text alpha 0 over the shadow (x 2..8, column 9 half): the shadow unchanged.
  EXPECT_EQ(s.GetPixel(8, 5), 0xFFFF0000u);
  EXPECT_EQ(s.GetPixel(9, 5), 0x7FFF0000u);
  // Half text over the whole shadow: F = 255 * 128 / 255, G = 255.
  const unsigned d = 127, f = 255 * (255 - d) / 255, g = d + f;
  // White and red both have full red, so that byte stays 0xFF. Green and blue come from the text
  // alone, 255 * 127 / 255 = 127, and the pixel is 0xFFFF7F7F.
  const unsigned mixedGreen = 255 * d / g;
  EXPECT_EQ(s.GetPixel(7, 5), g << 24 | 0xFF0000 | mixedGreen << 8 | mixedGreen);
  // Neither: nothing.
  EXPECT_EQ(s.GetPixel(0, 15) >> 24, 0u);
  EXPECT_EQ(image.label.ShadowColor(), 0x0000FFu);
}

TEST_F(TextImageTest, VerticalSmoothRenderIsTheUprightOneTurned) {
  CTextLabel label;
  // Lines of different lengths make the image asymmetric, so a mirrored or wrongly turned result
  // cannot match.
  label.SetText("AB\nC");
  label.SetShadowColor(0x00FF00);
  label.SetShadowOffset(2, 1);
  CTextImage down;
  down.label = label;
  down.vertical = true;
  ASSERT_EQ(down.RenderSmooth2(), 0);
  CTextImage across;
  across.label = label;
  across.label.SetFaceName("@Courier New");
  // The offset (2, 1) turned to (dy, -dx), as in the plain vertical test.
  across.label.SetShadowOffset(1, -2);
  ASSERT_EQ(across.RenderSmooth2(), 0);
  const Size a = SizeOf(across);
  ASSERT_EQ(SizeOf(down), (Size{a.height, a.width}));
  EXPECT_TRUE(down.HasAlpha());
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      ASSERT_EQ(down.Surface().GetPixel(a.height - 1 - y, x), across.Surface().GetPixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(down.label.ShadowDx(), 2);
  EXPECT_EQ(down.label.ShadowDy(), 1);
}

// The installed fonts: every face index draws Latin and Japanese text inside
// its box; plain renders hold the text colour and black only.
TEST(TextImageFreeTypeTest, EveryFaceDrawsLatinAndJapanese) {
  struct Case {
    os::CodePage page;
    const char* text;
  };
  const Case cases[] = {
      {os::CodePage::kWestern, "Vexen's Morvane, 1234"},
      {os::CodePage::kJapanese, "\x83\x4a\x81\x5b\x83\x68\x82\xf0\x88\xf8\x82\xad ABC"},
  };
  for (const Case& c : cases) {
    os::ScopedTextCodePage page(c.page);
    // Index 6 is one past the face table and gives the empty face name, which must still draw.
    for (int face = 0; face <= 6; ++face) {
      SCOPED_TRACE(std::string(c.text) + " face " + std::to_string(face));
      CTextImage image;
      image.label.SetText(c.text);
      image.label.SetFace(face);
      image.label.SetShadowColor(kNoColor);
      image.label.SetTextColor(0x00FFFF);
      ASSERT_EQ(image.RenderPlain(), 0);
      int w = 0, h = 0;
      image.GetSize(&w, &h);
      // Advances differ from face to face, so the width has only a lower bound; the height depends
      // on the font height alone.
      EXPECT_GT(w, 20 * 5);
      EXPECT_EQ(h, 16 + 3);
      std::set<std::uint32_t> colours;
      int ink = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const std::uint32_t p = image.Surface().GetPixel(x, y) & 0xFFFFFF;
          colours.insert(p);
          ink += p != 0;
        }
      }
      // A third colour would mean that blended edges got into a plain render.
      EXPECT_EQ(colours, (std::set<std::uint32_t>{0, 0xFFFF00}));
      EXPECT_GT(ink, 100);

      CTextImage smooth;
      smooth.label = image.label;
      ASSERT_EQ(smooth.RenderSmooth4(), 0);
      std::set<std::uint32_t> alphas;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) alphas.insert(smooth.Surface().GetPixel(x, y) >> 24);
      }
      // A mask without graded edges would hold only the alphas 0 and 255.
      EXPECT_GT(alphas.size(), 8u);
    }
  }
}

class TextSurfaceTest : public TextImageTest {
 protected:
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void Mode(std::int32_t format) { ASSERT_EQ(display.SetMode(64, 48, format), 0); }

  // Declared before the display, so it exists first and is destroyed last.
  ScopedThreadContext context;
  CHeadlessDisplay display;
};

TEST_F(TextSurfaceTest, ShowsItsTextAgainAfterAModeChange) {
  Mode(PF_RGB565);
  CTextSurface plain;
  plain.label = Plain("AB");
  plain.label.SetTextColor(0x0000FF);
  ASSERT_EQ(plain.RenderPlain(), 0);
  EXPECT_EQ(plain.mode, TEXT_RENDER_PLAIN);
  CTextSurface smooth;
  smooth.label = Plain("AB");
  // Render picks the kind of render from this field, while RenderPlain sets it itself.
  smooth.mode = TEXT_RENDER_SMOOTH4;
  ASSERT_EQ(smooth.Render(), 0);
  EXPECT_TRUE(smooth.HasAlpha());
  CTextSurface vertical;
  vertical.label = Plain("AB");
  vertical.vertical = true;
  ASSERT_EQ(vertical.RenderPlain(), 0);

  // Nothing in this loop renders: what is read after each Mode call is what the surfaces restored
  // by themselves.
  for (std::int32_t format : {PF_XRGB8888, PF_RGB555, PF_BGR888}) {
    SCOPED_TRACE(PixelFormatName(format));
    Mode(format);
    EXPECT_EQ(plain.GetFormat(), format);
    int w = 0, h = 0;
    plain.GetSize(&w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 19);
    // Formats with few bits per channel cannot hold every colour, so the expected value makes the
    // same trip through the format.
    EXPECT_EQ(plain.GetPixel(1, 1), NativeToColor(format, ColorToNative(format, 0x0000FF)));
    EXPECT_EQ(plain.GetPixel(19, 1), 0u);
    EXPECT_EQ(plain.mode, TEXT_RENDER_PLAIN);

    EXPECT_EQ(smooth.GetFormat(), AlphaCompanion(format));
    EXPECT_GE(smooth.GetAlpha(1, 1), 240);  // four bits of alpha in 16-bit formats
    EXPECT_EQ(smooth.GetAlpha(1, 17), 0);
    EXPECT_EQ(smooth.mode, TEXT_RENDER_SMOOTH4);

    vertical.GetSize(&w, &h);
    EXPECT_EQ(w, 19);
    EXPECT_EQ(h, 20);
    // The upright pixel (0, 0) turns to column 19 - 1 - 0 = 18 of row 0.
    EXPECT_EQ(vertical.GetPixel(18, 0), NativeToColor(format, ColorToNative(format, 0xFFFFFF)));
  }
}

TEST_F(TextSurfaceTest, ModeNoneRendersNothing) {
  Mode(PF_RGB565);
  CTextSurface surface;
  surface.label = Plain("A");
  EXPECT_EQ(surface.Render(), 0);
  int w = 0, h = 0;
  surface.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
  // With the initial mode Render returns success before a font is asked for.
  EXPECT_EQ(fonts.Opened().size(), 0u);
}

}  // namespace
