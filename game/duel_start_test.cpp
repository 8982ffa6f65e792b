// Duels started from the command line, run through the whole game: the
// switches, the duel scene over the game's one duel, and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "display/surface.h"
#include "duel_screen/duel_scene.h"
#include "shell/core/scene_ids.h"
#include "game/command_line.h"
#include "game/game.h"
#include "engine/state/card_db_lookup.h"
#include "platform/os/files.h"
#include "game/testing/game_harness.h"
#include "game/screens/main_menu_scene.h"
#include "shell/save/deck_slots.h"
#include "shell/save/save_archive.h"

namespace {

TEST(DuelSwitch, EachSwitchIsAWholeArgumentAndTheLastWins) {
  const struct {
    std::vector<std::string> args;
    DuelSwitch expected;
  } cases[] = {
      {{}, {}},
      {{"-win", "-duel"}, {0, ""}},
      {{"-autoduel"}, {7, ""}},
      {{"-replay", "saves/my duel.vdr", "-win"}, {4, "saves/my duel.vdr"}},
      {{"-replay"}, {}},
      {{"-autoduel", "-duel"}, {0, ""}},
      {{"-duelx", "x-autoduel"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDuelSwitch(c.args), c.expected) << c.args.size();
}

// The whole duel of two CPU sides: the board at (230, 0), then the main menu
// once the duel is over. Nobody touched anything during the duel, yet the
// demonstration duel waits its whole idle time from the menu's arrival.
TEST(DuelStart, AnAutomaticDuelShowsTheBoardAndLeavesForTheMainMenuAtItsEnd) {
  GameHarness game("-win -autoduel");
  bool boardSeen = false;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    if (frame == 5) {
      // The board's heart at the centre of the screen; the column left of
      // the board is the card detail window's, with a card (or its back).
      CSurface& shown = g.GetDisplay().GetBackBuffer();
      boardSeen = shown.GetPixel(CDuelScene::kBoardX + 295, 300) != 0 && shown.GetPixel(100, 200) != 0;
    }
  });
  game.StopOnEntering(SCENE_DUEL);
  game.Run(60000);
  const std::vector<int> scenes = game.SceneChanges();
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.front(), SCENE_DUEL);
  EXPECT_TRUE(boardSeen);
  ASSERT_GE(scenes.size(), 2u) << "the duel ended within the frames";
  EXPECT_EQ(scenes[1], SCENE_MAIN_MENU);
  ASSERT_EQ(scenes.size(), 3u) << "the demonstration duel follows the idle menu";
  const std::vector<int>& frames = game.Scenes();
  const auto menuAt = std::find(frames.begin(), frames.end(), SCENE_MAIN_MENU) - frames.begin();
  const auto demoAt = static_cast<std::ptrdiff_t>(frames.size()) - 1;
  EXPECT_GE(demoAt - menuAt, static_cast<std::ptrdiff_t>(CMainMenuScene::kDemoIdleFrames));
}

// A duel the command line asks for that cannot start: the title screen,
// after a box that says why, naming the file by its path on the system.
TEST(DuelStart, ADuelThatCannotStartIsToldNamingItsFileAndTheTitleFollows) {
  const std::filesystem::path notReplay =
      std::filesystem::temp_directory_path() / ("zantri-not-a-replay-" + std::to_string(std::random_device{}()) + ".vdr");
  std::ofstream(notReplay) << "a letter, not a replay";
  // A folder named as a replay, and a replay of a later version (magic,
  // stamp, version 1301).
  const std::filesystem::path folder = notReplay.string() + ".folder.vdr";
  std::filesystem::create_directory(folder);
  const std::filesystem::path newer = notReplay.string() + ".newer.vdr";
  std::ofstream(newer, std::ios::binary) << std::string("ZNR\0", 4) << std::string(8, '\0')
                                         << std::string("\x15\x05\0\0", 4) << std::string(16, '\0');
  struct Case {
    const char* name;
    std::string switches;
    std::function<void(GameHarness&)> before;
    std::string told;  // {deck}: the own deck file
  };
  const Case cases[] = {
      {"a replay that is not there", "-win -replay /nowhere/none.vdr", {}, "\"/nowhere/none.vdr\" was not found"},
      {"a file that is not a replay", "-win -replay " + notReplay.string(), {},
       "\"" + notReplay.string() + "\" could not be played: it is damaged, or it is not a replay"},
      {"a folder", "-win -replay " + folder.string(), {}, "\"" + folder.string() + "\" is a folder, not a file"},
      {"a replay of a newer version", "-win -replay " + newer.string(), {},
       "\"" + newer.string() + "\" was recorded by a newer version of the game"},
      {"an own deck that breaks the deck rules", "-win -duel",
       [](GameHarness& game) {
         // The saved deck cut to 39 cards.
         game.AfterFrame([](CGame& g, std::uint32_t frame) {
           if (frame != 0) return;
           g_DeckSlots[0].main_count = 39;
           g.WriteOwnDeck();
         });
         game.Run(1);
         game.AfterFrame({});
       },
       "{deck}\" breaks the deck rules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    if (c.before) c.before(game);
    game.SetSwitches(c.switches);
    game.Run(3);
    ASSERT_FALSE(game.SceneChanges().empty());
    EXPECT_EQ(game.SceneChanges().front(), SCENE_TITLE);
    ASSERT_EQ(game.Boxes().size(), 1u);
    std::string told = c.told;
    if (told.starts_with("{deck}")) told.replace(0, 6, "\"" + game.CommonFile("deck.vdc"));
    EXPECT_NE(game.Boxes()[0].text.find(told), std::string::npos) << game.Boxes()[0].text;
  }
  std::filesystem::remove(notReplay);
  std::filesystem::remove(folder);
  std::filesystem::remove(newer);
}

// A replay file named by its host path, as a player types it, is read.
TEST(DuelStart, AReplayFileNamedOnTheHostPlaysInTheDuelScene) {
  struct OpenRules final : DeckRules {
    bool TrimDeckToCollection(DeckRecord&) override { return false; }
    int GetCardCopyLimit(std::uint16_t) const override { return 3; }
    void SetupStarterDeck(DeckRecord&) override {}
  } rules;
  DeckSlots decks{};
  for (DeckRecord& deck : decks) {
    deck.main_count = 40;
    for (std::size_t i = 0; i < 40; ++i) deck.main[i] = static_cast<std::uint16_t>(1 + i % 20);
  }
  const engine::DatabaseCardLookup cards;
  SaveArchive archive(cards, rules, decks);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zantri-replay-" + std::to_string(std::random_device{}()) + ".vdr");
  const auto programPath = os::ToProgramPath(file.string());
  ASSERT_TRUE(programPath.has_value());
  ASSERT_EQ(archive.WriteReplayFile(*programPath, InstallStamp{}, ReplayHeader{}), 0);

  GameHarness game("-win -replay " + file.string());
  game.Run(3);
  std::filesystem::remove(file);
  ASSERT_FALSE(game.SceneChanges().empty());
  EXPECT_EQ(game.SceneChanges().front(), SCENE_DUEL);
}

}  // namespace
