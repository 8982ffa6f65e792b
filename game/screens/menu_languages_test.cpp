// The whole game in other languages: the language switch of the command line
// decides the game texts, the main menu's pictures, the text boxes and the
// font sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/generated_data.h"
#include "display/text/text_image.h"
#include "display/text/text_markup.h"
#include "engine/cards/card_db.h"
#include "platform/app/application.h"
#include "platform/files/image_table.h"
#include "platform/os/codepage.h"
#include "shell/core/scene_ids.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/language/language.h"
#include "shell/save/save_block.h"
#include "game/screens/bust_up/bust_up_scene.h"

namespace {

// Menu 1 stands still with the pointer on its first row from this frame on.
constexpr std::uint32_t kMenuSettled = 72;

// The picture at the end of the intro of a run with these switches.
std::vector<std::uint32_t> MenuOne(const std::string& switches, const std::string& hidden = "") {
  GameHarness game(switches);
  game.StartAt(SCENE_MAIN_MENU);
  if (!hidden.empty()) game.HideData(hidden);
  game.Run(kMenuSettled);
  return game.Screen();
}

// The smallest rectangle holding every pixel where the pictures differ
// (right and bottom exclusive); empty when they are equal.
struct Box {
  int left = 800, top = 600, right = 0, bottom = 0;
  bool Empty() const { return right <= left; }
};
Box Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  Box box;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x);
      if (a[i] == b[i]) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// "-Lger": German texts, and menu 1 drawn from its "g" pictures, which differ
// from the English ones only where the words are: inside the menu's panel.
TEST(MenuLanguages, GermanLoadsTheGPicturesAndGermanTexts) {
  std::string endTurn, damage;
  char letter = 0;
  {
    GameHarness game("-win -Lger");
    game.StartAt(SCENE_MAIN_MENU);
    game.AfterFrame([&](CGame&, std::uint32_t frame) {
      if (frame != 1) return;
      letter = g_LanguageLetter;
      endTurn = card_get_dlg_text(230);
      damage = card_get_dlg_text(185);
    });
    game.Run(2);
  }
  EXPECT_EQ(letter, 'G');
  EXPECT_EQ(endTurn, "Deinen Spielzug beenden?");
  EXPECT_EQ(damage, "Du erh\xE4ltst Kampfschaden.");  // code page 1252

  const auto german = MenuOne("-win -Lger");
  const auto english = MenuOne("-win -Leng");
  const Box words = Difference(german, english);
  ASSERT_FALSE(words.Empty()) << "the German menu shows the English pictures";
  // Menu 1's panel: 280 x 270 at (260, 225).
  EXPECT_GE(words.left, 260);
  EXPECT_GE(words.top, 225);
  EXPECT_LE(words.right, 540);
  EXPECT_LE(words.bottom, 495);
  // Without its "g" picture the panel falls back to the "e" one: the words
  // change, and nothing else.
  const Box fallback = Difference(MenuOne("-win -Lger", "Vask/y/title/menu1_g.zga"), german);
  ASSERT_FALSE(fallback.Empty());
  EXPECT_GE(fallback.left, 260);
  EXPECT_LE(fallback.bottom, 495);
}

// "-Ljpn": Japanese texts in code page 932, the character-wrapping text box
// and fonts two points larger.
TEST(MenuLanguages, JapaneseWrapsByCharacterWithLargerFonts) {
  bool checked = false;
  GameHarness game("-win -Ljpn");
  game.StartAt(SCENE_MAIN_MENU);
  game.AfterFrame([&](CGame&, std::uint32_t frame) {
    if (frame != 1) return;
    checked = true;
    EXPECT_EQ(GetLanguageIndex(), LANG_JAPANESE);
    EXPECT_EQ(g_LanguageLetter, 'J');
    EXPECT_EQ(FontSizeForLanguage(12), 14);
    EXPECT_EQ(os::TextCodePage(), os::CodePage::kJapanese);
    // ターンを終了しますか？
    EXPECT_EQ(os::DecodeToUtf8(os::CodePage::kJapanese, card_get_dlg_text(230)),
              "\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\xB3\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE"
              "\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F");

    // A long text without a single space wraps between its characters (its
    // line breaks are no characters).
    const char* text = card_get_dlg_text(221);
    std::string characters = text;
    for (std::size_t at; (at = characters.find("<BR>")) != std::string::npos;) characters.erase(at, 4);
    CLinkedPtr<CMarkupState> state;
    CreateMarkupState(state);
    state->widthLimit = 160;
    state->SetBaseSize(FontSizeForLanguage(14));
    state->SetText(text);
    CTextBoxRef box;
    box.SetState(*state);
    box.Layout();
    std::set<int> rows;
    std::size_t runs = 0;
    for (const auto& run : const_cast<TextRuns&>(box.GetRuns())) {
      rows.insert(run.pointer->top);
      ++runs;
    }
    EXPECT_EQ(runs, os::DecodeToUtf32(os::CodePage::kJapanese, characters).size()) << "one run per character";
    EXPECT_GE(rows.size(), 3u);

    // The Japanese type name of type 1 through a text label in the Gothic
    // face: three inked glyphs, each its own (no missing-glyph boxes).
    const std::string name = card_get_type_name(1);
    ASSERT_EQ(os::DecodeToUtf8(os::CodePage::kJapanese, name), "\xE9\xA8\x8E\xE5\xA3\xAB\xE6\x97\x8F");  // 騎士族
    std::set<std::vector<std::uint32_t>> glyphs;
    for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
      CTextImage image;
      image.label.SetFace(2);
      image.label.SetFontSize(FontSizeForLanguage(20));
      image.label.SetText(name.substr(i, 2));
      ASSERT_EQ(image.RenderPlain(), 0);
      int w = 0, h = 0;
      image.GetSize(&w, &h);
      std::vector<std::uint32_t> pixels;
      int ink = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          pixels.push_back(image.Surface().GetPixel(x, y) & 0xFFFFFF);
          ink += pixels.back() != 0;
        }
      }
      EXPECT_GT(ink, 40) << "character " << i / 2;
      glyphs.insert(pixels);
    }
    EXPECT_EQ(glyphs.size(), 3u);
  });
  game.Run(2);
  EXPECT_TRUE(checked);
}


// The screen `frames` frames after starting at `scene` with these switches.
std::vector<std::uint32_t> SceneScreen(const std::string& switches, int scene, std::uint32_t frames) {
  GameHarness game(switches);
  game.StartAt(scene);
  game.Run(frames);
  return game.Screen();
}

// The words of the portrait scene (name plate, greeting bubble) and of the
// deck construction screen (row names, kind bar) come in the language: in
// German and in Japanese they differ from the English ones, and from each
// other, inside the rectangle that holds them.
TEST(MenuLanguages, PortraitAndDeckScreenWordsComeInTheLanguage) {
  struct Case {
    int scene;
    std::uint32_t frames;
    Box words;  // where the words stand
  };
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_MAIN_MENU;
  // The greeting at frame 70: Pell in the hall, the bubble at (410, 150), the
  // name plate at (440, 480). The deck screen once its rows are dealt: its
  // words are all over it (buttons, kind bar, row names, the trunk's NEW marks).
  const Case cases[] = {{SCENE_BUSTUP, 70, {410, 150, 800, 580}}, {SCENE_DECK_EDIT, 90, {0, 0, 800, 600}}};
  for (const Case& c : cases) {
    const auto english = SceneScreen("-win -Leng", c.scene, c.frames);
    const auto german = SceneScreen("-win -Lger", c.scene, c.frames);
    const auto japanese = SceneScreen("-win -Ljpn", c.scene, c.frames);
    for (const auto* other : {&german, &japanese}) {
      const Box box = Difference(*other, english);
      ASSERT_FALSE(box.Empty()) << "scene " << c.scene << ": English words in another language";
      EXPECT_GE(box.left, c.words.left) << "scene " << c.scene;
      EXPECT_GE(box.top, c.words.top) << "scene " << c.scene;
      EXPECT_LE(box.right, c.words.right) << "scene " << c.scene;
      EXPECT_LE(box.bottom, c.words.bottom) << "scene " << c.scene;
    }
    EXPECT_FALSE(Difference(german, japanese).Empty()) << "scene " << c.scene;
  }
}


// A highlighted row of menu 1 or 2 has a small ornament at either end of its
// bar; in every language the row's words stay between the two (their dark
// outline never reaches into the ornaments' columns).
TEST(MenuLanguages, HighlightedRowsKeepTheirWordsBetweenTheOrnaments) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
  picturetest::ScopedDataBaseDirectory base;
  constexpr int kRows = 5, kRowStep = 50, kTextTop = 12, kTextBottom = 40;
  constexpr int kOrnamentColumns[2][2] = {{16, 32}, {228, 244}};
  for (const char letter : std::string("jegfis")) {
    for (const std::string menu : {"menu1", "menu2"}) {
      const std::string name = "Vask/y/title/" + menu + "_glow0_" + letter + ".zga";
      CSurface picture;
      ASSERT_EQ(picture.Load(name, 0), 0) << name;
      for (int row = 0; row < kRows; ++row) {
        int touching = 0;
        for (const auto& columns : kOrnamentColumns) {
          for (int x = columns[0]; x < columns[1]; ++x) {
            for (int y = row * kRowStep + kTextTop; y < row * kRowStep + kTextBottom; ++y) {
              const ColorRef c = picture.GetPixel(x, y);
              if (picture.GetAlpha(x, y) > 160 && (c & 0xFF) < 0xA0) ++touching;
            }
          }
        }
        EXPECT_EQ(touching, 0) << name << " row " << row;
      }
    }
  }
}

}  // namespace
