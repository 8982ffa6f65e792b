#include "tools/gen_assets/svg_template.h"

#include <gtest/gtest.h>

#include "tools/gen_assets/picture_files.h"
#include "tools/gen_assets/svg_render.h"

namespace {

std::uint8_t Red(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }
std::uint8_t Green(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }

// A vertical gradient on the left, a keyed disc on the right, a red word below.
constexpr const char* kPicture = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="64">
  <linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#{{top}}"/>
  </linearGradient>
  <rect width="32" height="32" fill="url(#g)"/>
  <circle cx="64" cy="16" r="12" fill="#2080C0"/>
  <text x="2" y="60" font-family="Liberation Sans" font-weight="bold" font-size="26" fill="#FF0000">{{word}}</text>
</svg>)svg";

TEST(SvgRender, GradientKeyedShapeAndTextGiveTheirPixels) {
  TemplateFields fields;
  fields.Set("top", "FFFFFF");
  fields.SetText("word", "WAX");
  std::string error;
  auto image = RenderTemplate(kPicture, fields, "test.svg", &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 96);
  ASSERT_EQ(image->height, 64);
  // The gradient: row y is about (y + 0.5) / 32 of the way to white.
  for (int y : {0, 8, 16, 31}) {
    const int expected = (2 * y + 1) * 255 / 64;
    const std::uint32_t p = image->At(16, y);
    EXPECT_EQ(AlphaOf(p), 255u);
    EXPECT_NEAR(Red(p), expected, 3) << "row " << y;
    EXPECT_EQ(Red(p), Green(p));
  }
  // The disc: its colour inside, nothing outside, soft only at its rim.
  EXPECT_EQ(image->At(64, 16), Argb(255, 0x20, 0x80, 0xC0));
  EXPECT_EQ(AlphaOf(image->At(40, 2)), 0u);
  EXPECT_EQ(AlphaOf(image->At(95, 31)), 0u);
  // The word: red ink in its box, none above it.
  int red = 0;
  for (int y = 36; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t p = image->At(x, y);
      if (AlphaOf(p) == 255 && Red(p) == 255 && Green(p) == 0) ++red;
    }
  }
  EXPECT_GT(red, 150);

  // Keyed: the rim becomes hard and the background the key.
  RgbaImage keyed(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) keyed.At(x, y) = image->At(48 + x, y);
  }
  ASSERT_TRUE(ApplyColorKey(keyed, kDefaultKeyRgb, "test.svg", &error)) << error;
  for (const std::uint32_t p : keyed.pixels) EXPECT_TRUE(p == 0x00FF00FF || AlphaOf(p) == 255);
  EXPECT_EQ(keyed.At(16, 16), Argb(255, 0x20, 0x80, 0xC0));
  EXPECT_EQ(keyed.At(16, 4), Argb(255, 0x20, 0x80, 0xC0));  // inside the rim (radius 12 about y = 16)
  EXPECT_EQ(keyed.At(16, 3), 0x00FF00FFu);                  // outside it
}

TEST(SvgTemplate, MessagesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"<svg>\n<rect fill=\"{{colour}}\"/>\n</svg>", "a.svg:2: unknown field {{colour}}"},
      {"<svg>\n\n<rect fill=\"{{colour\"/>\n</svg>", "a.svg:3: \"{{\" without \"}}\""},
      {"<svg>\n<g transform=\"scale({{fit:name}} 1)\"/>", "a.svg:2: malformed {{fit:name}}"},
      {"<svg>\n<g transform=\"scale({{fit:name:130:0}} 1)\"/>", "a.svg:2: malformed {{fit:name:130:0}}"},
      {"<svg>\n<g transform=\"scale({{fit:name:130:1.5}} 1)\"/>", "a.svg:2: malformed {{fit:name:130:1.5}}"},
      // A slot may not let its caption shrink past reading.
      {"<svg>\n<g transform=\"scale({{fit:name:130:0.3}} 1)\"/>",
       "a.svg:2: malformed {{fit:name:130:0.3}}: use {{fit:ID:WIDTH}}, {{fit:ID:WIDTH:LEAST}} (LEAST from 0.5 to 1)"},
      {"<svg>{{bad name}}</svg>", "a.svg:1: malformed slot {{bad name}}"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(RenderTemplate(c.text, {}, "a.svg", &error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // The library's own parse errors keep the source's lines: a value with
  // newlines moves no line.
  TemplateFields fields;
  fields.Set("shapes", "<rect/>\n<rect/>\n<rect/>");
  std::string error;
  EXPECT_FALSE(RenderTemplate("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">{{shapes}}\n<rect>\n</svg>",
                              fields, "b.svg", &error));
  EXPECT_EQ(error.rfind("b.svg:3: ", 0), 0u) << error;
  EXPECT_FALSE(RenderSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50%\" height=\"4\"/>", "c.svg", &error));
  EXPECT_NE(error.find("c.svg: the svg element needs a width and a height"), std::string::npos) << error;
}

TEST(SvgTemplate, FitSlotsSqueezeOnlyWhatIsTooWide) {
  const char* text = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="20">
<g transform="scale({{fit:t:100}} 1)"><text id="t" x="0" y="15" font-family="Liberation Sans" font-size="14" fill="#000000">{{word}}</text></g>
</svg>)svg";
  auto inkRight = [&](const std::string& word) {
    TemplateFields fields;
    fields.SetText("word", word);
    std::string error;
    const auto image = RenderTemplate(text, fields, "fit.svg", &error);
    EXPECT_TRUE(image) << error;
    int right = -1;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        if (AlphaOf(image->At(x, y)) > 0) right = std::max(right, x);
      }
    }
    return right;
  };
  EXPECT_LT(inkRight("Ox"), 30);                        // short words keep their size
  EXPECT_LE(inkRight("A much longer title than fits"), 101);  // long ones are squeezed into 100 pixels
  EXPECT_GE(inkRight("A much longer title than fits"), 95);
}

// Every fit slot refuses a text that it would have to scale below the least
// that still reads: 0.5 unless the slot asks for more, squeezed sideways or
// shrunk whole. The message names the template's line, the caption's words,
// its element and the scale; texts that fit, or need less, pass.
TEST(SvgTemplate, FitSlotsRefuseToScaleBelowTheirLeast) {
  constexpr const char* kTemplate = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="40">

<g transform="translate(0 30) scale(SLOT)"><text id="t" x="0" y="0" font-family="Liberation Sans" font-size="14" fill="#000000">{{word}}</text></g>
</svg>)svg";
  // "Eighty px!" is about 60 px wide, "A much longer title than fits" about
  // 168 px, and the band text over five times as wide as 60 px.
  const std::string band = "Unentschieden, Unentschieden, Unentschieden, Unentschieden";
  struct Row {
    const char* slot;
    std::string word;
    const char* failure;  // nothing: it renders
  };
  const Row rows[] = {
      {"{{fit:t:60}} 1", "Ox", nullptr},
      {"{{fit:t:60}} 1", "Eighty px!", nullptr},                       // squeezed, above half its width
      {"{{fit:t:120}} 1", "A much longer title than fits", nullptr},   // 0.716
      {"{{fit:t:60}}", "Eighty px!", nullptr},                         // shrunk whole, above half its size
      {"{{fit:t:60}} 1", "A much longer title than fits", "at a scale of 0.358"},
      {"{{fit:t:60}} 1", band, "below the least 0.5 that still reads"},
      {"{{fit:t:60}}", band, "below the least 0.5 that still reads"},  // shrunk whole
      {"{{fit:t:120:0.8}} 1", "A much longer title than fits", "below the least 0.8 that still reads"},
  };
  for (const Row& row : rows) {
    std::string text = kTemplate;
    text.replace(text.find("SLOT"), 4, row.slot);
    TemplateFields fields;
    fields.SetText("word", row.word);
    std::string error;
    const bool rendered = RenderTemplate(text, fields, "least.svg", &error).has_value();
    if (row.failure == nullptr) {
      EXPECT_TRUE(rendered) << row.slot << " " << row.word << ": " << error;
      continue;
    }
    EXPECT_FALSE(rendered) << row.slot << " " << row.word;
    EXPECT_EQ(error.rfind("least.svg:3: caption \"" + row.word + "\" (t) is ", 0), 0u) << error;
    EXPECT_NE(error.find(row.failure), std::string::npos) << error;
  }
}

// A centre slot centres a text on its origin, squeezed by a fit or not: the
// ink lies evenly about x 100 for a short word and a long one.
TEST(SvgTemplate, CentreSlotsCentreTextsInsideAFit) {
  const char* text = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="30">
<g transform="translate(100 22) scale({{fit:t:150}} 1)"><text id="t" x="{{centre:t}}" y="0" font-family="Liberation Sans" font-size="18" fill="#000000">{{word}}</text></g>
</svg>)svg";
  for (const char* word : {"Ox", "A title wider than its box"}) {
    TemplateFields fields;
    fields.SetText("word", word);
    std::string error;
    const auto image = RenderTemplate(text, fields, "centre.svg", &error);
    ASSERT_TRUE(image) << error;
    int left = image->width, right = -1;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        if (AlphaOf(image->At(x, y)) > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_NEAR(left + right, 200, 3) << word << ": " << left << ".." << right;
    EXPECT_LE(right - left, 152) << word;
  }
  std::string error;
  EXPECT_FALSE(RenderTemplate("<svg>\n<text x=\"{{centre:}}\"/>", {}, "a.svg", &error));
  EXPECT_NE(error.find("a.svg:2: malformed {{centre:}}"), std::string::npos) << error;
}

TEST(SvgTemplate, TextIsEscapedAndNumbersAreShort) {
  EXPECT_EQ(XmlEscape("Tom & \"Jerry\" <3 'x'"), "Tom &amp; &quot;Jerry&quot; &lt;3 &apos;x&apos;");
  EXPECT_EQ(SvgNumber(2.0), "2");
  EXPECT_EQ(SvgNumber(-0.0001), "0");
  EXPECT_EQ(SvgNumber(1.23456), "1.235");
}

}  // namespace
