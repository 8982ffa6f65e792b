// Duels started from the command line, run through the whole game: the
// switches, the duel scene over the game's one duel, and the way out.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/surface.h"
#include "duel_screen/duel_scene.h"
#include "shell/core/scene_ids.h"
#include "shell/game/command_line.h"
#include "shell/game/game.h"
#include "shell/game/testing/game_harness.h"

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
// once the duel is over.
TEST(DuelStart, AnAutomaticDuelShowsTheBoardAndLeavesForTheMainMenuAtItsEnd) {
  GameHarness game("-win -autoduel");
  bool boardSeen = false;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    if (frame == 5) {
      // The board's heart at the centre of the screen; the column left of
      // the board is the detail panel's, empty for now.
      CSurface& shown = g.GetDisplay().GetBackBuffer();
      boardSeen = shown.GetPixel(CDuelScene::kBoardX + 295, 300) != 0 && shown.GetPixel(100, 300) == 0;
    }
  });
  game.Run(60000);
  const std::vector<int> scenes = game.SceneChanges();
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.front(), SCENE_DUEL);
  EXPECT_TRUE(boardSeen);
  ASSERT_GE(scenes.size(), 2u) << "the duel ended within the frames";
  EXPECT_EQ(scenes[1], SCENE_MAIN_MENU);
}

TEST(DuelStart, AReplayThatCannotBeReadStartsAtTheTitle) {
  GameHarness game("-win -replay /nowhere/none.vdr");
  game.Run(3);
  ASSERT_FALSE(game.SceneChanges().empty());
  EXPECT_EQ(game.SceneChanges().front(), SCENE_TITLE);
}

}  // namespace
