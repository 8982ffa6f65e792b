#include "tools/gen_assets/svg_captions.h"

#include <gtest/gtest.h>

#include "tools/gen_assets/svg_markup.h"
#include "tools/gen_assets/svg_template.h"

namespace {

// A plate from x 8 to 112 with a caption on it in bold 20 px: "VERLORE" ends
// at about x 106, "VERLOREN" at about x 120.
constexpr const char* kPlate = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="40">
  <rect id="plate" x="8" y="8" width="104" height="28" fill="#203040"/>
  <text x="10" y="30" font-family="Liberation Sans" font-weight="bold" font-size="20" fill="#ffffff"
        data-box="plate">{{word}}</text>
</svg>)svg";

std::optional<RgbaImage> Render(const char* svg, const std::string& word, std::string* error) {
  TemplateFields fields;
  fields.SetText("word", word);
  return RenderTemplate(svg, fields, "plate.svg", error);
}

// The build fails on a word one letter too wide for its box, naming the
// caption, where it stands and by how much it overflows.
TEST(Captions, AWordOneLetterTooWideForItsBoxFails) {
  std::string error;
  EXPECT_TRUE(Render(kPlate, "VERLORE", &error)) << error;
  EXPECT_FALSE(Render(kPlate, "VERLOREN", &error));
  EXPECT_EQ(error,
            "plate.svg:3: caption \"VERLOREN\" overflows its box (\"plate\", 104 px x 28 px) by 8 px: 8 px on the "
            "right (its ink is 110 px x 15 px)");
  // Without a box of its own the picture is the box: the word fits there.
  std::string unboxed = kPlate;
  unboxed.replace(unboxed.find("data-box=\"plate\""), 16, "");
  EXPECT_TRUE(Render(unboxed.c_str(), "VERLOREN", &error)) << error;
  EXPECT_FALSE(Render(unboxed.c_str(), "VERLOREN UND WEG", &error));
  EXPECT_NE(error.find("caption \"VERLOREN UND WEG\" overflows its box (the picture, 160 px x 40 px) by "),
            std::string::npos)
      << error;
}

// A caption takes its font from the elements around it: a fit measures it in
// that font, so that a long word is squeezed into its box, and the check
// measures the finished picture (a banner's word set in a serif bold on its
// group was measured in the default font and ran off both ends).
TEST(Captions, InheritedFontsAreMeasuredAsDrawn) {
  const char* banner = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="60">
  <rect id="ribbon" x="20" y="0" width="200" height="60" fill="none"/>
  <g font-family="Liberation Serif" font-weight="bold" font-size="32" letter-spacing="4">
    <g transform="translate(120 0) scale({{fit:title:200}} 1)">
      <text id="title" x="{{centre:title}}" y="48" data-box="ribbon">{{word}}</text>
    </g>
  </g>
</svg>)svg";
  std::string error;
  for (const char* word : {"WON", "MATCH VERLOREN", "¡PARTIDA GANADA!"}) {
    EXPECT_TRUE(Render(banner, word, &error)) << word << ": " << error;
  }
  // Without the fit the long words run past the ribbon on both sides.
  std::string unfitted = banner;
  unfitted.replace(unfitted.find("{{fit:title:200}}"), 17, "1");
  EXPECT_FALSE(Render(unfitted.c_str(), "MATCH VERLOREN", &error));
  EXPECT_NE(error.find("on the left, "), std::string::npos) << error;
  EXPECT_NE(error.find("on the right"), std::string::npos) << error;
}

TEST(Captions, WhatShowsNothingIsPassedOverAndABoxMustExist) {
  // A strip's cell past its view, a hidden text and an empty word.
  const char* passed = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <style>.hidden { display: none }</style>
  <text x="60" y="16" font-family="Liberation Sans" font-size="16">{{word}}</text>
  <text class="hidden" x="0" y="16" font-family="Liberation Sans" font-size="16">{{word}} {{word}}</text>
  <text x="0" y="16" font-family="Liberation Sans" font-size="16">{{empty}}</text>
</svg>)svg";
  TemplateFields fields;
  fields.SetText("word", "+-+-+");
  fields.SetText("empty", "");
  std::string error;
  EXPECT_TRUE(RenderTemplate(passed, fields, "passed.svg", &error)) << error;

  const char* lost = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <text x="0" y="16" font-size="8" data-box="plate">{{word}}</text></svg>)svg";
  EXPECT_FALSE(RenderTemplate(lost, fields, "lost.svg", &error));
  EXPECT_EQ(error, "lost.svg:2: data-box=\"plate\" names no element of the picture");
  // A box whose id a gradient took first has no outline to hold anything.
  const char* taken = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <linearGradient id="plate"><stop offset="0" stop-color="#000000"/></linearGradient>
  <rect id="plate" width="40" height="20" fill="url(#plate)"/>
  <text x="0" y="16" font-size="8" data-box="plate">{{word}}</text></svg>)svg";
  EXPECT_FALSE(RenderTemplate(taken, fields, "taken.svg", &error));
  EXPECT_NE(error.find("taken.svg:4: data-box=\"plate\" names an element without an outline"), std::string::npos)
      << error;
}

TEST(Captions, CaptionsAreTheTextsThatShowFields) {
  const std::string text =
      "<svg>\n<text id=\"t\" data-box=\"b\">{{word}}</text>\n<text>fixed</text>\n"
      "<text x=\"{{centre:u}}\"><tspan>{{this.title}}</tspan></text><textPath>{{word}}</textPath>\n</svg>";
  std::vector<Caption> captions;
  const std::string marked = MarkCaptions(text, &captions);
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0].id, "t");
  EXPECT_EQ(captions[0].box, "b");
  EXPECT_EQ(captions[1].box, "");
  EXPECT_EQ(LineAt(text, captions[1].offset), 4);
  // The second is given an id; no line moves.
  const std::string given = std::string("<text id=\"").append(captions[1].id).append("\" x=");
  EXPECT_NE(marked.find(given), std::string::npos) << marked;
  EXPECT_EQ(std::count(marked.begin(), marked.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
}

TEST(SvgMarkup, ReadsTagsAttributesAndWords) {
  const std::string document =
      "<?xml version=\"1.0\"?><svg a=\"1\"><!-- <g> --><g font-size=\"9\" x='a>b'><rect/>"
      "<g><text id=\"t\">x</text></g></g></svg>";
  const auto open = OpenElementsAt(document, document.find("<text"));
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[0], "<svg a=\"1\"");
  EXPECT_EQ(TagAttribute(open[1], "font-size"), "9");
  EXPECT_EQ(TagAttribute(open[1], "x"), "a>b");
  EXPECT_FALSE(TagAttribute(open[2], "x"));

  const std::pair<const char*, const char*> words[] = {
      {"MATCH  VERLOREN", "MATCH VERLOREN"},
      {" <tspan>Tom</tspan> &amp; <tspan>Jerry</tspan> ", "Tom & Jerry"},
      {"&#161;PARTIDA&#x21;", "\xC2\xA1PARTIDA!"},
      {"a &unknown; b", "a &unknown; b"},
  };
  for (const auto& [markup, readable] : words) EXPECT_EQ(ReadableText(markup), readable) << markup;
}

}  // namespace
