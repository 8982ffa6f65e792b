#include "platform/os/font_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/os/fake/fake_font_engine.h"

namespace os {
namespace {

const std::string kGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
const std::string kPGothic = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// The name of the file itself (distributions link alias names to the fonts).
std::string FileName(const std::string& path) {
  return std::filesystem::canonical(path).filename().string();
}

int InkOf(const GlyphImage& g) {
  int ink = 0;
  for (std::uint8_t c : g.coverage) ink += c != 0;
  return ink;
}

int WidthOf(Font& font, std::u32string_view text) {
  int w = 0;
  for (char32_t c : text) w += font.Advance(c);
  return w;
}

class FreeTypeTest : public ::testing::Test {
 protected:
  std::unique_ptr<FontEngine> engine_ = MakeFreeTypeFontEngine();
};

TEST_F(FreeTypeTest, EveryFaceNameResolvesToItsFile) {
  struct Case {
    std::string face;
    int weight;
    bool italic;
    const char* file;
  };
  const Case cases[] = {
      {"Courier New", 300, false, "LiberationMono-Regular.ttf"},
      {"courier new", 300, false, "LiberationMono-Regular.ttf"},
      {"Arial", 400, false, "LiberationSans-Regular.ttf"},
      {"Arial", 700, false, "LiberationSans-Bold.ttf"},
      {"Arial", 400, true, "LiberationSans-Italic.ttf"},
      {"Arial", 600, true, "LiberationSans-BoldItalic.ttf"},
      {kGothic, 300, false, "ipag.ttf"},
      // The second byte of a double-byte character is not a letter: "S" (0x53)
      // after a lead byte is not "s".
      {"\x82\x6c\x82\x72\x20\x83\x73\x83\x56\x83\x62\x83\x4e", 300, false, "DejaVuSans.ttf"},
      {"@" + kGothic, 300, false, "ipag.ttf"},
      {kPGothic, 300, false, "ipagp.ttf"},
      {"MS Mincho", 300, false, "ipam.ttf"},
      {"MS PMincho", 300, false, "ipamp.ttf"},
      {"", 300, false, "DejaVuSans.ttf"},
      {"Some Other Face", 300, false, "DejaVuSans.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    std::shared_ptr<Font> font = engine_->Open({c.face, 16, c.weight, c.italic});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FileName(font->FilePath()), c.file);
  }
}

TEST_F(FreeTypeTest, PositiveHeightIsTheCellAndNegativeTheEm) {
  for (const std::string& face : {std::string("Courier New"), std::string("Arial"), kGothic}) {
    SCOPED_TRACE(face);
    for (int h : {8, 12, 16, 24, 37}) {
      const FontMetrics& m = engine_->Open({face, h, 400, false})->Metrics();
      EXPECT_EQ(m.height, h);
      EXPECT_EQ(m.ascent + m.descent, h);
      EXPECT_GT(m.ascent, m.descent);
      EXPECT_GE(m.underlineTop, m.ascent - 1);
      EXPECT_LT(m.underlineTop + m.underlineThickness, h + 1);
      EXPECT_GT(m.strikeOutTop, 0);
      EXPECT_LT(m.strikeOutTop, m.ascent);
    }
    // An em of 16 pixels makes a taller cell than a cell of 16.
    EXPECT_GT(engine_->Open({face, -16, 400, false})->Metrics().height, 16);
  }
}

TEST_F(FreeTypeTest, EveryFaceDrawsLatinAndJapanese) {
  const std::string faces[] = {"Courier New", "Arial", kGothic, kPGothic, "MS Mincho", "MS PMincho", "", "@" + kGothic};
  for (const std::string& face : faces) {
    SCOPED_TRACE(face);
    std::shared_ptr<Font> font = engine_->Open({face, 20, 400, false});
    ASSERT_NE(font, nullptr);
    for (char32_t c : {U'A', U'g', U'\u3042', U'\u6F22', U'\uFF21'}) {
      SCOPED_TRACE(static_cast<unsigned>(c));
      EXPECT_GT(font->Advance(c), 0);
      for (bool grey : {false, true}) {
        const GlyphImage& g = font->Glyph(c, grey);
        EXPECT_GT(InkOf(g), 4);
        // Inside the cell, near enough (a descender or an accent may reach out a little).
        EXPECT_GE(g.y, -2);
        EXPECT_LE(g.y + g.height, 22);
      }
    }
  }
}

// A text's picture starts at its cell's top, so a glyph that rises above the
// cell loses its top rows there: at small sizes hinting lifts the accents of
// capitals (the É of "Échap" lost its accent). Every face, size and weight
// keeps the accented capitals of the Western languages inside the cell, with
// their ink.
TEST_F(FreeTypeTest, AccentedCapitalsStayInsideTheirCell) {
  const std::u32string capitals = U"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
                                  U"\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D9\u00DA\u00DB\u00DC\u00DD";
  const std::string faces[] = {"Courier New", "Arial", "", kGothic, kPGothic, "MS Mincho"};
  for (const std::string& face : faces) {
    for (int weight : {400, 700}) {
      for (int h = 9; h <= 24; ++h) {
        std::shared_ptr<Font> font = engine_->Open({face, h, weight, false});
        ASSERT_NE(font, nullptr);
        for (char32_t c : capitals) {
          for (bool grey : {false, true}) {
            SCOPED_TRACE(face + ", weight " + std::to_string(weight) + ", cell " + std::to_string(h) + ", U+" +
                         std::to_string(static_cast<unsigned>(c)) + (grey ? ", grey" : ", mono"));
            const GlyphImage& g = font->Glyph(c, grey);
            EXPECT_GE(g.y, 0);
            EXPECT_LE(g.y + g.height, h);
            EXPECT_GT(InkOf(g), 4);
          }
        }
      }
    }
  }
}

// At small sizes a face's own hinting joined the two strokes of a quote in
// black and white into one lump (the German closing quote read as "^"): the
// engine draws such a glyph as another hinting keeps it, with its marks apart
// and its advance unchanged.
TEST_F(FreeTypeTest, MonoQuotesKeepTheirTwoStrokes) {
  for (int cell : {12, 13, 14, 15}) {
    std::shared_ptr<Font> font = engine_->Open({"Arial", cell, 400, false});
    ASSERT_NE(font, nullptr);
    for (char32_t c : {U'\u201C', U'\u201D', U'\u201E'}) {
      SCOPED_TRACE("cell " + std::to_string(cell) + ", U+" + std::to_string(static_cast<unsigned>(c)));
      const GlyphImage& g = font->Glyph(c, false);
      EXPECT_EQ(InkParts(g), 2);
      EXPECT_LE(g.x + g.width, font->Advance(c) + 1);
    }
  }
}

TEST_F(FreeTypeTest, MonoHoldsTwoValuesAndGreyMore) {
  std::shared_ptr<Font> font = engine_->Open({"Arial", 24, 400, false});
  std::set<int> mono, grey;
  for (char32_t c : std::u32string_view(U"Awg\u3042")) {
    for (std::uint8_t v : font->Glyph(c, false).coverage) mono.insert(v);
    for (std::uint8_t v : font->Glyph(c, true).coverage) grey.insert(v);
  }
  EXPECT_EQ(mono, (std::set<int>{0, 255}));
  EXPECT_GT(grey.size(), 8u);
}

TEST_F(FreeTypeTest, BoldIsWiderAndItalicKeepsTheUprightAdvances) {
  for (const std::string& face : {std::string("Arial"), std::string("Courier New"), kGothic}) {
    SCOPED_TRACE(face);
    std::shared_ptr<Font> regular = engine_->Open({face, 16, 400, false});
    std::shared_ptr<Font> bold = engine_->Open({face, 16, 700, false});
    std::shared_ptr<Font> italic = engine_->Open({face, 16, 400, true});
    // A fixed-pitch face keeps its pitch in bold.
    if (face != "Courier New") {
      EXPECT_GT(WidthOf(*bold, U"Hello world"), WidthOf(*regular, U"Hello world"));
    }
    EXPECT_GT(InkOf(bold->Glyph(U'H', false)), InkOf(regular->Glyph(U'H', false)));
    EXPECT_EQ(WidthOf(*italic, U"Hello"), WidthOf(*regular, U"Hello"));
  }
  // A face without a bold file is emboldened by one pixel: one more pixel of advance.
  EXPECT_EQ(engine_->Open({kGothic, 16, 700, false})->Advance(U'A'),
            engine_->Open({kGothic, 16, 400, false})->Advance(U'A') + 1);
}

TEST_F(FreeTypeTest, VerticalFaceTurnsFullWidthCharactersInSquareCells) {
  std::shared_ptr<Font> across = engine_->Open({kGothic, 20, 400, false});
  std::shared_ptr<Font> down = engine_->Open({"@" + kGothic, 20, 400, false});
  EXPECT_EQ(down->Advance(U'\u3042'), 20);
  EXPECT_EQ(down->Advance(U'A'), across->Advance(U'A'));
  const GlyphImage& upright = across->Glyph(U'\u4E00', false);  // one horizontal stroke
  const GlyphImage& turned = down->Glyph(U'\u4E00', false);
  EXPECT_GT(upright.width, 3 * upright.height);
  EXPECT_EQ(turned.width, upright.height);
  EXPECT_EQ(turned.height, upright.width);
  EXPECT_GE(turned.y, 0);
  EXPECT_LE(turned.y + turned.height, 20);
  // Latin stays as it is.
  EXPECT_EQ(down->Glyph(U'A', false).coverage, across->Glyph(U'A', false).coverage);
}

TEST_F(FreeTypeTest, FontsAreCachedBySpec) {
  std::shared_ptr<Font> a = engine_->Open({"Arial", 16, 400, false});
  EXPECT_EQ(engine_->Open({"Arial", 16, 400, false}), a);
  EXPECT_NE(engine_->Open({"Arial", 17, 400, false}), a);
  // Many other sizes push it out of the bounded cache; it opens again.
  for (int h = 30; h < 80; ++h) engine_->Open({"Arial", h, 400, false});
  std::shared_ptr<Font> again = engine_->Open({"Arial", 16, 400, false});
  EXPECT_NE(again, a);
  EXPECT_EQ(again->Advance(U'W'), a->Advance(U'W'));
}

TEST(FakeFontEngineTest, BoxesWithExactMetrics) {
  FakeFontEngine engine;
  std::shared_ptr<Font> font = engine.Open({"Arial", 16, 400, false});
  EXPECT_EQ(font->Metrics().height, 16);
  EXPECT_EQ(font->Metrics().ascent, 12);
  EXPECT_EQ(font->Advance(U'A'), 8);
  EXPECT_EQ(font->Advance(U'\u3042'), 16);
  EXPECT_EQ(engine.Open({"Arial", 16, 700, false})->Advance(U'A'), 9);
  const GlyphImage& grey = font->Glyph(U'A', true);
  EXPECT_EQ(grey.width, 7);
  EXPECT_EQ(grey.height, 12);
  EXPECT_EQ(grey.At(0, 0), 128);
  EXPECT_EQ(grey.At(3, 5), 255);
  EXPECT_EQ(InkOf(font->Glyph(U' ', false)), 0);
  engine.SetFailing(true);
  EXPECT_EQ(engine.Open({"Arial", 16, 400, false}), nullptr);
  EXPECT_EQ(engine.Opened().size(), 3u);
}

TEST(FontEngineTest, InstalledEngineIsUsedUntilRemoved) {
  FakeFontEngine fake;
  {
    ScopedFontEngine scope(fake);
    EXPECT_EQ(&CurrentFontEngine(), &fake);
  }
  EXPECT_NE(&CurrentFontEngine(), &fake);
}

}  // namespace
}  // namespace os
