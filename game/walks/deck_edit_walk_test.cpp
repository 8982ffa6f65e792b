// The deck construction screen in the running game (fake window, scripted
// input): a trunk card looked at, a deck card sent to the trunk with the
// keys, and back to the main menu, which writes the deck file and keeps the
// seen mark in the system file; and with a trunk file's collection in use,
// which writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deck/deck_edit_scene.h"
#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/save/install_identity.h"
#include "shell/save/save_notices.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"

namespace {

// Screen points: trunk slot 0 (its 70 per cent picture), the first card of
// the main row, the back button.
constexpr int kSlot0X = 700, kSlot0Y = 60;
constexpr int kMain0X = 262 + 26, kMain0Y = 23 + 38;
constexpr int kBackX = 146 + 33, kBackY = 24 + 17;
constexpr int kSaveX = 6 + 33, kSaveY = 24 + 17;
constexpr int kLoadX = 76 + 33, kLoadY = 24 + 17;
// The file selector (470 x 262) centred on the screen: its OK button and
// the second row of its list.
constexpr int kSelectorX = 400 - 235, kSelectorY = 300 - 131;
constexpr int kSelectorOkX = kSelectorX + 125 + 50, kSelectorOkY = kSelectorY + 218 + 17;
constexpr int kSelectorRow1X = kSelectorX + 80, kSelectorRow1Y = kSelectorY + 76 + 17 + 8;
constexpr std::uint8_t kDown = 208;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteOwnDeckOf(int mainCards) {
  CGame* game = g_Game;
  ASSERT_EQ(game->LoadOwnDeckChecked(), 0);
  g_DeckSlots[0].main_count = static_cast<std::uint8_t>(mainCards);
  ASSERT_EQ(game->WriteOwnDeck(), 0);
}

struct Seen {
  int scene = -1;
  bool running = false;
  std::int32_t effect = 0;
  bool marker0 = false;
  std::size_t main = 0;
};

TEST(DeckEditWalk, BackWritesTheDeckFileAndTheSeenMarksAndReturnsToTheMenu) {
  GameHarness game;
  game.StartAt(SCENE_DECK_EDIT);
  // A deck file of 41 main cards, and no card looked at yet.
  game.At(0, [](GameHarness&) {
    WriteOwnDeckOf(41);
    ReloadModifySave([](SaveBlock& block) {
      for (std::size_t card = 0; card <= LastCardIndex(); ++card) {
        block.set_card_count(card, static_cast<std::uint16_t>(block.card_count(card) & ~collection_word::kSeen));
      }
    });
  });
  game.Click(10, kSlot0X, kSlot0Y);
  // Decide held and down: the first main card goes to the trunk.
  game.MoveMouse(20, kMain0X, kMain0Y);
  game.Key(24, GameHarness::kReturn, 4);
  game.Key(25, kDown, 1);
  constexpr std::uint32_t kBack = 60;
  game.Click(kBack, kBackX, kBackY);

  std::vector<Seen> seen;
  int looked = -1, notLooked = -1;
  std::uint16_t lookedWord = 0, notLookedWord = 0;
  int savedMain = -1;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    Seen s;
    s.scene = g.GetSceneManager() ? g.GetSceneManager()->GetCurrentId() : -1;
    s.running = g.GetStage()->IsRunning();
    s.effect = g.GetStage()->GetEffectId();
    if (CDeckEditScene* scene = g_DeckEditScene) {
      CDeckEditor& editor = scene->Editor();
      s.marker0 = editor.NewMarker(0) != nullptr;
      s.main = editor.GetRow(DECK_ROW_MAIN).sprites.size();
      if (frame == 5) {
        looked = editor.GetRow(DECK_ROW_TRUNK).sprites[0]->GetCard();
        notLooked = editor.GetRow(DECK_ROW_TRUNK).sprites[1]->GetCard();
      }
    }
    seen.push_back(s);
    if (frame == kBack + 5) {
      ReloadSystemFile();
      lookedWord = g_SaveBlock.card_count(static_cast<std::size_t>(looked));
      notLookedWord = g_SaveBlock.card_count(static_cast<std::size_t>(notLooked));
      ASSERT_EQ(g.LoadOwnDeckChecked(), 0);
      savedMain = g_DeckSlots[0].main_count;
    }
  });
  game.Run(kBack + 6);
  ASSERT_EQ(seen.size(), kBack + 6);
  ASSERT_GT(looked, 0);

  EXPECT_EQ(seen[5].scene, SCENE_DECK_EDIT);
  EXPECT_EQ(seen[5].main, 41u);
  EXPECT_TRUE(seen[5].marker0) << "a card never looked at blinks";
  EXPECT_FALSE(seen[12].marker0) << "until it is clicked";
  EXPECT_EQ(seen[40].main, 40u);
  EXPECT_EQ(seen[kBack - 1].scene, SCENE_DECK_EDIT);
  EXPECT_EQ(seen[kBack + 1].scene, SCENE_MAIN_MENU);
  EXPECT_TRUE(seen[kBack + 1].running);
  EXPECT_EQ(seen[kBack + 1].effect, 19);
  // The files: the deck as it was left, the clicked card's mark.
  EXPECT_EQ(savedMain, 40);
  EXPECT_TRUE(lookedWord & collection_word::kSeen);
  EXPECT_FALSE(notLookedWord & collection_word::kSeen);
}

TEST(DeckEditWalk, WithATrunkFilesCollectionBackWritesNothing) {
  GameHarness game;
  game.StartAt(SCENE_DECK_EDIT);
  std::string deckBefore, systemBefore;
  game.At(0, [&](GameHarness& h) {
    deckBefore = FileBytes(h.CommonFile("deck.vdc"));
    systemBefore = FileBytes(h.CommonFile("system.dat"));
    // Another installation's collection shown read-only (here the own file
    // read as a trunk file).
    ASSERT_EQ(g_SystemFile->LoadForeign(g_Game->GetCommonFolder() + std::string(kSystemFileName)), 0);
    ASSERT_TRUE(IsSystemFileForeign());
  });
  game.Click(10, kSlot0X, kSlot0Y);
  game.MoveMouse(20, kMain0X, kMain0Y);
  game.Key(24, GameHarness::kReturn, 4);
  game.Key(25, kDown, 1);
  game.Click(60, kBackX, kBackY);
  game.Run(64);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_DECK_EDIT, SCENE_MAIN_MENU}));
  ASSERT_FALSE(deckBefore.empty());
  ASSERT_FALSE(systemBefore.empty());
  EXPECT_EQ(FileBytes(game.CommonFile("deck.vdc")), deckBefore);
  EXPECT_EQ(FileBytes(game.CommonFile("system.dat")), systemBefore);
}

// A folder where the own deck file belongs, as a player meets it: the start
// names it; leaving deck construction names it again as the reason the
// deck was not saved (not a folder that cannot be written to); and the
// game's end says the deck built in the run is lost only when the deck was
// changed (shown and left as it was, it is the starter deck, whose order
// the screen's sorted rows change).
TEST(DeckEditWalk, AFolderWhereTheDeckFileBelongsIsNamedOnLeavingAndTheEndSaysWhatIsLost) {
  const struct {
    const char* name;
    bool changed;
  } cases[] = {{"entered and left", false}, {"a card sent to the trunk", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    ASSERT_EQ(game.Run(1), 0);
    const std::string deck = game.CommonFile("deck.vdc");
    std::filesystem::remove(deck);
    std::filesystem::create_directory(deck);
    game.StartAt(SCENE_DECK_EDIT);
    if (c.changed) {
      game.MoveMouse(20, kMain0X, kMain0Y);
      game.Key(24, GameHarness::kReturn, 4);
      game.Key(25, kDown, 1);
    }
    constexpr std::uint32_t kBack = 60;
    game.Click(kBack, kBackX, kBackY);
    std::string warning;
    game.AfterFrame([&](CGame&, std::uint32_t frame) {
      if (frame != kBack + 3 || g_DeckEditScene == nullptr || g_DeckEditScene->Popups().Size() != 1) return;
      if (const auto* popup = dynamic_cast<const CWarningPopup*>(g_DeckEditScene->Popups()[0])) {
        warning = popup->GetText();
      }
    });
    // The run ends with the window closed: the game's last try to save.
    ASSERT_EQ(game.Run(kBack + 10), 0);
    const std::string folder = NoticeText(notice_text::kFileIsAFolder, {deck});
    EXPECT_NE(warning.find(folder), std::string::npos) << warning;
    EXPECT_NE(warning.find(NoticeText(notice_text::kNothingSavedOverFolder)), std::string::npos) << warning;
    EXPECT_EQ(warning.find(NoticeText(notice_text::kDeckFileNotSaved, {deck})), std::string::npos) << warning;
    ASSERT_FALSE(game.Boxes().empty());
    const std::string& end = game.Boxes().back().text;
    EXPECT_NE(end.find(folder), std::string::npos) << end;
    EXPECT_EQ(end.find(NoticeText(notice_text::kDeckLostThereAtQuit)) != std::string::npos, c.changed) << end;
    EXPECT_EQ(end.find(NoticeText(notice_text::kStarterDeckNotSavedAtQuit, {deck})) != std::string::npos, !c.changed)
        << end;
    EXPECT_TRUE(std::filesystem::is_directory(deck)) << "never written over";
  }
}

// Save exports the deck into a file of the common folder; after a change,
// Load imports it back and the rows show the exported deck again.
TEST(DeckEditWalk, AnExportedDeckImportsBackIntoTheRows) {
  GameHarness game;
  game.StartAt(SCENE_DECK_EDIT);
  std::vector<int> exported, changed, imported;
  std::string typed;
  const auto selector = []() -> CFileSelector* {
    if (g_DeckEditScene == nullptr || g_DeckEditScene->Popups().IsEmpty()) return nullptr;
    return dynamic_cast<CFileSelector*>(g_DeckEditScene->Popups()[0]);
  };
  const auto mainCards = [] {
    std::vector<int> cards;
    for (const auto& sprite : g_DeckEditScene->Editor().GetRow(DECK_ROW_MAIN).sprites) cards.push_back(sprite->GetCard());
    std::sort(cards.begin(), cards.end());
    return cards;
  };
  // Save, a name typed, OK; the success notice's OK by the decide key.
  game.Click(10, kSaveX, kSaveY);
  game.At(30, [&](GameHarness&) {
    CFileSelector* open = selector();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetMode(), FILE_MODE_DECK_EXPORT);
    open->NameBox().SetText("walk");
    exported = mainCards();
  });
  game.Click(32, kSelectorOkX, kSelectorOkY);
  game.Key(60, GameHarness::kReturn, 1);
  // The first main card to the trunk.
  game.MoveMouse(100, kMain0X, kMain0Y);
  game.Key(104, GameHarness::kReturn, 4);
  game.Key(105, kDown, 1);
  game.At(130, [&](GameHarness&) {
    EXPECT_EQ(selector(), nullptr);
    changed = mainCards();
  });
  // Load, the second name of the list ("deck", "walk"), OK.
  game.Click(132, kLoadX, kLoadY);
  game.Click(160, kSelectorRow1X, kSelectorRow1Y);
  game.At(164, [&](GameHarness&) {
    if (CFileSelector* open = selector()) typed = open->NameBox().GetText();
  });
  game.Click(166, kSelectorOkX, kSelectorOkY);
  game.At(300, [&](GameHarness&) { imported = mainCards(); });
  game.Run(301);
  EXPECT_EQ(game.SceneChanges(), std::vector<int>{SCENE_DECK_EDIT});
  EXPECT_TRUE(std::ifstream(game.CommonFile("walk.vdc")).good());
  ASSERT_GE(exported.size(), 40u);
  EXPECT_EQ(changed.size(), exported.size() - 1);
  EXPECT_EQ(typed, "walk");
  EXPECT_EQ(imported, exported);
}

}  // namespace
