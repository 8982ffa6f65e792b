/*
 * Checks a label's measure, its drawing and the functions that shorten texts, against a fake font
 * engine whose glyphs are plain boxes. At height 16 a box advances 8 pixels and has ink in the
 * first 7 columns and 12 rows, and the expected numbers follow from that. Drawing tests paint into
 * a zeroed bitmap in memory and read single pixels back as colours, so the same expectations serve
 * several pixel formats. The code page is Western unless a test puts another in force for a while.
 */
#include "display/text/text_label.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blit/core/colour_convert.h"
#include "platform/os/fake/fake_font_engine.h"
#include "platform/os/fake/scoped_code_page.h"

namespace {

// A bitmap of any format with a drawing context over it; every byte 0.
struct Canvas {
  // Rows follow each other without padding, so the stride is exactly the width in bytes.
  Canvas(int w, int h, std::int32_t format)
      : bytes(static_cast<std::size_t>(w) * h * BytesPerPixel(format)),
        dc(MakeDrawContext(PixelBuffer{1, bytes.data(), w * BytesPerPixel(format), Rect{0, 0, w, h}}, format)) {}
  std::uint32_t Native(int x, int y) const {
    // Only the pixel's own bytes are copied over the zero; on a little-endian host they are the
    // low ones, so narrow formats read back as plain numbers.
    std::uint32_t v = 0;
    std::memcpy(&v, dc.pixels.Row(y) + x * BytesPerPixel(dc.format), BytesPerPixel(dc.format));
    return v;
  }
  ColorRef Color(int x, int y) const { return NativeToColor(dc.format, Native(x, y)); }

  // Must stay before dc, which is built over this memory. A copied Canvas would still draw into
  // the bytes of the one it was copied from.
  std::vector<std::uint8_t> bytes;
  CDrawContext dc;
};

class TextLabelTest : public ::testing::Test {
 protected:
  os::FakeFontEngine fonts;
  // Comes after fonts, so the engine outlives its registration.
  os::ScopedFontEngine scope{fonts};
  os::ScopedTextCodePage page{os::CodePage::kWestern};
};

struct MeasureCase {
  const char* name;
  std::string text;
  // A plain function pointer: the lambdas in the table can capture nothing.
  void (*style)(CTextLabel&);
  int w, h;
};

TEST_F(TextLabelTest, MeasureFollowsTheExtentsAndMargins) {
  // Box glyphs at height 16 advance 8 (bold 9); the default pitch is 20.
  const MeasureCase cases[] = {
      {"one line", "AB", [](CTextLabel&) {}, 16 + 4, 16 + 3},
      {"two lines A and B", "A\nB", [](CTextLabel&) {}, 8 + 4, 20 + 16 + 3},
      {"widest line counts", "A\nBCD\nE", [](CTextLabel&) {}, 24 + 4, 2 * 20 + 16 + 3},
      {"final newline leaves an empty line", "A\n", [](CTextLabel&) {}, 8 + 4, 20 + 16 + 3},
      {"italic adds height / 4", "AB", [](CTextLabel& l) { l.SetItalic(true); }, 16 + 4 + 4, 16 + 3},
      {"italic per line", "A\nB", [](CTextLabel& l) { l.SetItalic(true); }, 8 + 4 + 4, 20 + 16 + 3},
      {"font size sets the pitch", "A\nB",
       [](CTextLabel& l) { l.SetFontSize(24); }, 12 + 4, 24 + 24 + 3},
      {"pitch apart from height", "A\nB",
       [](CTextLabel& l) { l.SetLinePitch(30); }, 8 + 4, 30 + 16 + 3},
      {"bold advances", "AB", [](CTextLabel& l) { l.SetWeight(700); }, 18 + 4, 16 + 3},
      {"bold begins at 600", "AB", [](CTextLabel& l) { l.SetWeight(599); }, 16 + 4, 16 + 3},
      {"lines are cut at 255 bytes", std::string(300, 'x'), [](CTextLabel&) {}, 255 * 8 + 4, 16 + 3},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTextLabel label;
    label.SetText(c.text);
    c.style(label);
    // Starts at a value no measure gives, so an output left untouched is noticed.
    int w = -1, h = -1;
    EXPECT_EQ(label.Measure(w, h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(TextLabelTest, BytesBecomeCharactersThroughTheTextCodePage) {
  CTextLabel label;
  // Bold adds one pixel per character: two double-byte characters measure 2 * 17, four single
  // bytes 4 * 9.
  label.SetWeight(700);            // every character one pixel wider: counts them
  label.SetText("\x82\xa0\x82\xa2");  // two hiragana in code page 932
  int w = 0, h = 0;
  label.Measure(w, h);
  EXPECT_EQ(w, 4 * 9 + 4);
  os::ScopedTextCodePage japanese(os::CodePage::kJapanese);
  // The text is not set again: the same bytes measure differently because decoding happens at each
  // measure.
  label.Measure(w, h);
  EXPECT_EQ(w, 2 * 17 + 4);
  // A double-byte character is never split by the 255-byte cut.
  std::string line = "x";
  // The single x puts the ends of the pairs on odd counts, so 255 bytes hold it and exactly 127
  // pairs.
  for (int i = 0; i < 150; ++i) line += "\x82\xa0";
  label.SetText(line);
  label.Measure(w, h);
  EXPECT_EQ(w, 9 + 127 * 17 + 4);
}

// A text cut to a width: whole while it fits, else its longest beginning with
// "..." after it, never inside a double-byte character.
TEST_F(TextLabelTest, FitToWidthCutsBetweenCharactersAndEndsWithAnEllipsis) {
  const std::string hiragana = "\x82\xa0";
  std::string japanese = "x";
  for (int i = 0; i < 10; ++i) japanese += hiragana;
  // The dots take 24 pixels and the margin 4. In 200 pixels that leaves 172, room for 21 letters
  // of 8. The Japanese case leaves 15 pixels over, one less than another double-byte character
  // needs.
  const struct Case {
    const char* name;
    os::CodePage page;
    std::string text;
    int width;
    std::string shown;
  } cases[] = {
      // Box glyphs advance 8 (a double-byte one 16); the measure adds 4.
      {"fits exactly", os::CodePage::kWestern, "ABCDEFGHIJ", 10 * 8 + 4, "ABCDEFGHIJ"},
      {"a pixel too wide", os::CodePage::kWestern, "ABCDEFGHIJ", 10 * 8 + 3, "ABCDEF..."},
      {"four letters and the dots", os::CodePage::kWestern, "ABCDEFGHIJ", 7 * 8 + 4, "ABCD..."},
      {"a name the network allows", os::CodePage::kWestern, std::string(259, 'W'), 200, std::string(21, 'W') + "..."},
      {"room for the dots alone", os::CodePage::kWestern, "ABCDEFGHIJ", 3 * 8 + 4, "..."},
      {"not even the dots", os::CodePage::kWestern, "ABCDEFGHIJ", 10, "..."},
      {"double-byte characters stay whole", os::CodePage::kJapanese, japanese, 8 + 4 * 16 + 3 * 8 + 4 + 15,
       "x" + hiragana + hiragana + hiragana + hiragana + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the fixture's page for one case, since both the cut and the measure ask for the code
    // page in force.
    os::ScopedTextCodePage page(c.page);
    CTextLabel style;
    EXPECT_EQ(FitToWidth(style, c.text, c.width), c.shown);
  }
}

// Words naming a player: the words stay whole, the name gives way.
TEST_F(TextLabelTest, FitNameIntoTextCutsTheNameAndKeepsTheWords) {
  // In "the name cut" the words take 84 of 164 pixels. The 80 left hold seven letters and three
  // dots, and the fourth dot shown is the sentence's own. With no room left the name still becomes
  // "...", so that result is wider than asked.
  const struct Case {
    const char* name;
    std::string text, player;
    int width;
    std::string shown;
  } cases[] = {
      // "Wait for @." with @ the player: 10 letters and the name, 8 pixels each, 4 more.
      {"room enough", "Wait for @.", "Cara", 14 * 8 + 4, "Wait for Cara."},
      {"the name cut", "Wait for @.", std::string(259, 'W'), 20 * 8 + 4, "Wait for WWWWWWW...."},
      {"the name twice, each cut alike", "@ or @", "ABCDEFGH", 14 * 8 + 4, "AB... or AB..."},
      {"no room for the name", "Wait for @.", "Cara", 10 * 8 + 4, "Wait for ...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextLabel style;
    EXPECT_EQ(FitNameIntoText(style, c.text, "@", c.player, c.width), c.shown);
  }
}

TEST_F(TextLabelTest, NothingToMeasure) {
  CTextLabel label;
  // Values other than 0 show that a failed measure clears both outputs.
  int w = 5, h = 5;
  EXPECT_EQ(label.Measure(w, h), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  label.SetText("A");
  fonts.SetFailing(true);
  w = h = 5;
  EXPECT_EQ(label.Measure(w, h), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  Canvas canvas(8, 8, PF_XRGB8888);
  label.Draw(&canvas.dc, 0, 0);
  // Draw with no font must return without touching a single byte.
  EXPECT_EQ(canvas.bytes, std::vector<std::uint8_t>(canvas.bytes.size(), 0));
}

TEST_F(TextLabelTest, SettersAndTheirTables) {
  CTextLabel label;
  EXPECT_EQ(label.Quality(), PROOF_QUALITY);
  EXPECT_EQ(label.TextColor(), 0xFFFFFFu);
  EXPECT_EQ(label.ShadowColor(), 0x808080u);
  EXPECT_EQ(label.BackColor(), kNoColor);
  EXPECT_EQ(label.FontHeight(), 16);
  EXPECT_EQ(label.FaceName(), "Courier New");
  EXPECT_EQ(label.LinePitch(), 20);
  EXPECT_EQ(label.Weight(), 300);
  EXPECT_EQ(label.ShadowDx(), 2);
  EXPECT_EQ(label.ShadowDy(), 2);

  // In index order, where the last two are swapped against their enum values.
  const int qualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY, ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY};
  for (int i = 0; i < 5; ++i) {
    label.SetQuality(i);
    EXPECT_EQ(label.Quality(), qualities[i]);
  }
  // Both indexes lie outside the table, so the quality set last in the loop stays.
  label.SetQuality(7);
  label.SetQuality(-1);
  EXPECT_EQ(label.Quality(), NONANTIALIASED_QUALITY);

  label.SetFontSize(24);
  EXPECT_EQ(label.FontHeight(), 24);
  EXPECT_EQ(label.LinePitch(), 24);

  const char* faces[] = {"Courier New", "Arial", "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",
                         "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "MS Mincho",
                         "MS PMincho", "", ""};
  for (int i = 0; i < 8; ++i) {
    // Tries index 6, one past the table, and then -1. Unlike an unknown quality, an unknown face
    // does not keep the old one but clears the name.
    label.SetFace(i < 7 ? i : -1);
    EXPECT_EQ(label.FaceName(), faces[i]) << i;
  }
}

TEST_F(TextLabelTest, SetTextFIsBounded) {
  CTextLabel label;
  label.SetTextF("%d-%s", 42, "x");
  EXPECT_EQ(label.Text(), "42-x");
  label.SetTextF("%s", std::string(600, 'y').c_str());
  // The text is cut to 511 bytes without an error.
  EXPECT_EQ(label.Text(), std::string(511, 'y'));
  os::ScopedTextCodePage japanese(os::CodePage::kJapanese);
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\x82\xa0";
  label.SetTextF("%s", wide.c_str());
  // Byte 511 would be the first half of a character, so the cut steps back to 510.
  EXPECT_EQ(label.Text().size(), 510u);
}

TEST_F(TextLabelTest, DrawsTheShadowThenTheText) {
  // "A" at (10, 10): the text box is x 10..16, y 10..21, the shadow's two
  // pixels down and right.
  Canvas canvas(40, 40, PF_XRGB8888);
  CTextLabel label;
  label.SetText("A");
  label.Draw(&canvas.dc, 10, 10);
  EXPECT_EQ(canvas.Color(10, 10), 0xFFFFFFu);
  EXPECT_EQ(canvas.Color(16, 21), 0xFFFFFFu);
  // The shadow's ink covers x 12..18 and y 12..23, so this is its last pixel.
  EXPECT_EQ(canvas.Color(18, 23), 0x808080u);  // shadow only
  // Right of the text's ink and above the shadow, so neither pass reaches it.
  EXPECT_EQ(canvas.Color(17, 10), 0u);
  EXPECT_EQ(canvas.Color(19, 23), 0u);
  EXPECT_EQ(canvas.Color(12, 24), 0u);
  // The shadow and the text pass share one opened font.
  EXPECT_EQ(fonts.Opened().size(), 1u);

  // Two lines: the second one pitch lower.
  Canvas lines(40, 60, PF_XRGB8888);
  label.SetText("A\nB");
  label.SetShadowColor(kNoColor);
  label.Draw(&lines.dc, 0, 0);
  EXPECT_EQ(lines.Color(0, 20), 0xFFFFFFu);
  // The first line's ink ends at row 11 and the second begins at row 20, the pitch.
  EXPECT_EQ(lines.Color(0, 18), 0u);
}

TEST_F(TextLabelTest, NoColoursDrawNothingButStillMakeTheFont) {
  Canvas canvas(40, 40, PF_XRGB8888);
  CTextLabel label;
  label.SetText("A");
  label.SetTextColor(kNoColor);
  label.SetShadowColor(kNoColor);
  // A background alone shows nothing, because the box is painted only as part of a shadow or text
  // pass.
  label.SetBackColor(0x00FF00);
  label.Draw(&canvas.dc, 0, 0);
  EXPECT_EQ(canvas.bytes, std::vector<std::uint8_t>(canvas.bytes.size(), 0));
  EXPECT_EQ(fonts.Opened().size(), 1u);
  label.SetText("");
  label.Draw(&canvas.dc, 0, 0);
  EXPECT_EQ(fonts.Opened().size(), 1u);  // an empty text makes no font
}

TEST_F(TextLabelTest, AnOpaqueBackgroundIsPaintedOnceUnderTheShadow) {
  Canvas canvas(40, 40, PF_XRGB8888);
  CTextLabel label;
  label.SetText("A");
  label.SetBackColor(0x0000FF);
  label.Draw(&canvas.dc, 10, 10);
  // The shadow's box: x 12..19, y 12..27.
  EXPECT_EQ(canvas.Color(19, 12), 0x0000FFu);
  EXPECT_EQ(canvas.Color(19, 27), 0x0000FFu);
  // Inside the text's 8 x 16 cell but left of the shadow's box, which starts at x 12.
  EXPECT_EQ(canvas.Color(10, 24), 0u);  // the text's own box is not painted
  EXPECT_EQ(canvas.Color(17, 10), 0u);
  EXPECT_EQ(canvas.Color(20, 12), 0u);
  EXPECT_EQ(canvas.Color(11, 12), 0xFFFFFFu);  // the text over the box
  EXPECT_EQ(canvas.Color(18, 23), 0x808080u);  // the shadow over the box

  // Without a shadow the box is the text's.
  Canvas plain(40, 40, PF_XRGB8888);
  label.SetShadowColor(kNoColor);
  label.Draw(&plain.dc, 10, 10);
  EXPECT_EQ(plain.Color(17, 10), 0x0000FFu);
  // The last pixel of the cell at (10, 10): 10 + 8 - 1 and 10 + 16 - 1.
  EXPECT_EQ(plain.Color(17, 25), 0x0000FFu);
  EXPECT_EQ(plain.Color(18, 10), 0u);
  EXPECT_EQ(plain.Color(10, 26), 0u);
}

TEST_F(TextLabelTest, UnderlineAndStrikeOutSpanTheLine) {
  Canvas canvas(40, 40, PF_XRGB8888);
  CTextLabel label;
  label.SetText("A B");
  label.SetShadowColor(kNoColor);
  label.SetUnderline(true);
  label.SetStrikeOut(true);
  label.Draw(&canvas.dc, 0, 0);
  // Column 7 is the gap beside a box, and 8 and 15 belong to the space, so ink there can only come
  // from the two lines.
  for (int x : {0, 7, 8, 15, 23}) {
    EXPECT_EQ(canvas.Color(x, 12), 0xFFFFFFu) << x;  // underline at the ascent
    EXPECT_EQ(canvas.Color(x, 6), 0xFFFFFFu) << x;   // strike-out at half of it
  }
  // The extent is 3 * 8 = 24, so column 24 is the first one outside.
  EXPECT_EQ(canvas.Color(24, 12), 0u);
  // This pixel and the next lie in the space's cell just below the underline and just above the
  // strike-out, which shows that each is one row thick on that side.
  EXPECT_EQ(canvas.Color(10, 13), 0u);
  EXPECT_EQ(canvas.Color(10, 5), 0u);
}

TEST_F(TextLabelTest, MonoWritesTheColourAndGreyBlendsItInEveryFormat) {
  const ColorRef colour = 0x4080C0;
  for (PixelFormat format : kPixelFormats) {
    // A palette pixel is an index with no channels to blend; it is checked on its own below.
    if (format == PF_PAL8) continue;
    SCOPED_TRACE(PixelFormatName(format));
    // The colour as this format can hold it, after rounding to its channel bits.
    const ColorRef exact = NativeToColor(format, static_cast<std::uint32_t>(ColorToNative(format, colour)));
    CTextLabel label;
    label.SetText("A");
    label.SetShadowColor(kNoColor);
    label.SetTextColor(colour);
    Canvas mono(20, 20, format);
    label.Draw(&mono.dc, 0, 0);
    EXPECT_EQ(mono.Color(0, 0), exact);
    EXPECT_EQ(mono.Color(3, 3), exact);
    EXPECT_EQ(mono.Color(7, 0), 0u);

    // This is index 3, which the table turns into ANTIALIASED_QUALITY, not the enum value 3.
    label.SetQuality(3);  // anti-aliased: the box's rim has half coverage
    Canvas grey(20, 20, format);
    label.Draw(&grey.dc, 0, 0);
    EXPECT_EQ(grey.Color(3, 3), exact);
    const ColorRef rim = grey.Color(0, 0);
    for (int shift : {0, 8, 16}) {
      // Over a black bitmap half coverage halves each channel: 0xC0 gives 96, 0x80 gives 64 and
      // 0x40 gives 32. The tolerance of 8 takes up the rounding of narrow channels.
      const int half = (colour >> shift & 0xFF) / 2;
      EXPECT_NEAR(static_cast<int>(rim >> shift & 0xFF), half, 8) << shift;
    }
  }
  // A palette screen takes the colour's index.
  Canvas pal(20, 20, PF_PAL8);
  CTextLabel label;
  label.SetText("A");
  label.SetShadowColor(kNoColor);
  // On this format the number is stored as it is, as a palette index, not as a colour.
  label.SetTextColor(7);
  label.Draw(&pal.dc, 0, 0);
  EXPECT_EQ(pal.Native(1, 1), 7u);
}

TEST_F(TextLabelTest, DrawingStaysInsideTheClip) {
  Canvas canvas(20, 20, PF_XRGB8888);
  // The right and bottom edges are exclusive, so the last pixel that may change is (14, 14).
  canvas.dc.clip = Rect{5, 5, 15, 15};
  CTextLabel label;
  label.SetText("AAAA\nAAAA");
  label.SetBackColor(0x00FF00);
  // This draw crosses the left and top edges of the clip and of the bitmap; the next one crosses
  // the right and bottom edges.
  label.Draw(&canvas.dc, -6, -3);
  label.Draw(&canvas.dc, 12, 12);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (x < 5 || y < 5 || x >= 15 || y >= 15) {
        EXPECT_EQ(canvas.Color(x, y), 0u) << x << "," << y;
      }
    }
  }
  // Keeps the test from passing when nothing is drawn at all.
  EXPECT_NE(canvas.Color(5, 5), 0u);
}

}  // namespace
