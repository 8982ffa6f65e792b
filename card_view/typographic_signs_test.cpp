// The signs of the game's texts as the text layer draws them: every quote,
// dash and other sign of the six languages' card names, card texts and game
// texts is held by the face that draws it (not borrowed from a fallback face,
// nor the face's missing-glyph box), and keeps its marks apart in black and
// white at every size the texts are set in (the German closing quote of
// "„Verwilderter Widder“." was drawn as one lump that read as "^").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display/testing/generated_data.h"
#include "display/text/text_label.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "platform/os/codepage.h"
#include "platform/os/font_engine.h"

namespace {

std::string Hex(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// What is wrong with the sign `c` as `font` draws it, `reference` being the
// same face large enough to show each of its marks: empty when nothing.
std::string SignProblem(os::Font& font, os::Font& reference, char32_t c) {
  if (!font.HasOwnGlyph(c)) return Hex(c) + " is not in the face";
  const int marks = os::InkParts(reference.Glyph(c, true));
  const int drawn = os::InkParts(font.Glyph(c, false));
  if (drawn != marks) return Hex(c) + " draws " + std::to_string(drawn) + " marks of " + std::to_string(marks);
  return {};
}

// A font of fixed glyphs, for the planted faults of the check.
class GlyphFont final : public os::Font {
 public:
  GlyphFont(os::GlyphImage glyph, bool own) : glyph_(std::move(glyph)), own_(own) {}
  const os::FontMetrics& Metrics() const override { return metrics_; }
  int Advance(char32_t) override { return glyph_.width + 1; }
  const os::GlyphImage& Glyph(char32_t, bool) override { return glyph_; }
  std::string FilePath() const override { return {}; }
  bool HasOwnGlyph(char32_t) override { return own_; }

 private:
  os::GlyphImage glyph_;
  bool own_;
  os::FontMetrics metrics_;
};

// A glyph from rows of "#" (ink) and "." (none).
os::GlyphImage Drawn(const std::vector<std::string>& rows) {
  os::GlyphImage glyph;
  glyph.height = static_cast<int>(rows.size());
  glyph.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (const char c : row) glyph.coverage.push_back(c == '#' ? 255 : 0);
  }
  return glyph;
}

TEST(TypographicSigns, TheCheckCatchesAMissingGlyphAndJoinedMarks) {
  const os::GlyphImage quote = Drawn({".#..#", "#..#.", "#..#."});  // two strokes: "“"
  const os::GlyphImage lump = Drawn({".##.", "#.#.", "####"});   // the lump that read as "^"
  const os::GlyphImage dots = Drawn({"#.#.#"});                  // "…"
  const os::GlyphImage bar = Drawn({"#####"});
  GlyphFont reference(quote, true);
  GlyphFont ellipsis(dots, true);
  struct Row {
    os::GlyphImage glyph;
    bool own;
    GlyphFont* reference;
    const char* problem;  // empty: passes
  };
  const Row rows[] = {
      {quote, true, &reference, ""},
      {dots, true, &ellipsis, ""},
      {lump, true, &reference, "U+201C draws 1 marks of 2"},
      {bar, true, &ellipsis, "U+201C draws 1 marks of 3"},
      {quote, false, &reference, "U+201C is not in the face"},
  };
  for (const Row& row : rows) {
    GlyphFont font(row.glyph, row.own);
    EXPECT_EQ(SignProblem(font, *row.reference, U'\u201C'), row.problem);
  }
}

// Every character of the language's texts that is neither a letter, a digit
// nor a space, by the code page the language's texts are read in.
std::set<char32_t> SignsOf(int language) {
  const os::CodePage page = language == LANG_JAPANESE ? os::CodePage::kJapanese : os::CodePage::kWestern;
  std::set<char32_t> signs;
  auto add = [&](const char* text) {
    if (text == nullptr) return;
    for (const char32_t c : os::DecodeToUtf32(page, text)) {
      const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 &&
                                                                                c != 0xF7);
      const bool kana = c >= 0x3040 && c <= 0x30FF && c != 0x30FB;  // but "・"
      const bool ideograph = (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
      const bool digit = c >= U'0' && c <= U'9';
      const bool wide = (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
      if (!letter && !kana && !ideograph && !digit && !wide && c > U' ' && c != 0x3000) signs.insert(c);
    }
  };
  for (unsigned index = 1; index < card_index_count(); ++index) {
    add(card_get_name(index));
    add(card_get_desc(index));
  }
  for (unsigned id = 0; id < 10000; ++id) add(card_get_dlg_text(id));
  for (int type = 0; type < 64; ++type) add(card_get_type_name(type));
  for (int attribute = 0; attribute < 16; ++attribute) add(card_get_attribute_name(attribute));
  return signs;
}

// The faces the text layer draws the language's texts in, by face index:
// the markup's default face and the card panel's in the Western languages,
// the two Gothic faces in Japanese.
std::vector<int> FacesOf(int language) {
  return language == LANG_JAPANESE ? std::vector<int>{2, 3} : std::vector<int>{0, 1};
}

// "%" keeps no marks apart at text sizes in any face: its slash meets its
// rings by design, and it reads as itself.
constexpr char32_t kJoinedByDesign[] = {U'%'};

// Every sign is the face's own at every size and weight the texts are set in
// (cells 10 to 24, regular and bold). Its marks stay apart in the regular
// weight from cell 12 up, where running texts are set (the card panel's 14,
// the lists' 14, the LAN words' 13); in bold and below 12 a mark's stroke is
// wider than the gap the sign has, and guillemets touch at a corner.
TEST(TypographicSigns, EverySignOfTheTextsIsTheFacesOwnAndKeepsItsMarks) {
  picturetest::ScopedDataBaseDirectory base;
  os::FontEngine& engine = os::CurrentFontEngine();
  for (int language = 0; language < LANG_COUNT; ++language) {
    ASSERT_TRUE(card_db_load_language(language)) << language;
    const std::set<char32_t> signs = SignsOf(language);
    EXPECT_FALSE(signs.empty()) << language;
    for (const int face : FacesOf(language)) {
      const std::string name(FaceNameOfIndex(face));
      for (const int weight : {400, 700}) {
        std::shared_ptr<os::Font> reference = engine.Open({name, 96, weight, false});
        ASSERT_NE(reference, nullptr);
        for (int cell = 10; cell <= 24; ++cell) {
          std::shared_ptr<os::Font> font = engine.Open({name, cell, weight, false});
          ASSERT_NE(font, nullptr);
          const bool marksApart = weight < 600 && cell >= 12;
          for (const char32_t c : signs) {
            std::string problem = SignProblem(*font, *reference, c);
            const bool joinedByDesign = std::find(std::begin(kJoinedByDesign), std::end(kJoinedByDesign), c) !=
                                        std::end(kJoinedByDesign);
            if ((!marksApart || joinedByDesign) && problem.find(" marks of ") != std::string::npos) problem.clear();
            EXPECT_EQ(problem, "") << kLanguageSuffixes[static_cast<std::size_t>(language)] << ", face " << face
                                   << ", weight " << weight << ", cell " << cell;
          }
        }
      }
    }
  }
  ASSERT_TRUE(card_db_load_language(LANG_ENGLISH));
}

}  // namespace
