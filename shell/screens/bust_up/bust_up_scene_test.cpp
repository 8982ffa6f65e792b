// The portrait scene in the whole game: the greeting before a duel, then the
// scene that was asked for.
#include "shell/screens/bust_up/bust_up_scene.h"

#include <gtest/gtest.h>

#include "shell/core/scene_ids.h"
#include "shell/game/testing/game_harness.h"

namespace {

TEST(BustUpScene, TheStartPortraitGreetsThenLeavesForTheNextScene) {
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_MAIN_MENU;
  GameHarness game;
  game.StartAt(SCENE_BUSTUP);
  game.Run(70);
  // Pell stands in the hall: her face (skin) at the left, the bubble's cream.
  const std::uint32_t face = game.ScreenAt(60 + 170, 140 + 215);
  EXPECT_GT(face >> 16 & 0xFF, 0xC0u) << std::hex << face;
  EXPECT_GT(game.ScreenAt(410 + 200, 150 + 140) & 0xFF, 0xB0u);
  EXPECT_EQ(game.Scenes().back(), SCENE_BUSTUP);

  game.Run(260);
  const std::vector<int> changes = game.SceneChanges();
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[0], SCENE_BUSTUP);
  EXPECT_EQ(changes[1], SCENE_MAIN_MENU);
  // A voice of the three greetings was asked for (once in each run).
  int greetings = 0;
  for (const auto& sound : game.Sounds()) greetings += sound.id >= 0x10000025 && sound.id <= 0x10000027;
  EXPECT_EQ(greetings, 2);
}

TEST(BustUpScene, ANextSceneThatIsThePortraitItselfGoesToTheMainMenu) {
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_BUSTUP;
  GameHarness game;
  game.StartAt(SCENE_BUSTUP);
  game.Run(260);
  EXPECT_EQ(game.Scenes().back(), SCENE_MAIN_MENU);
  g_PortraitNextScene = SCENE_MAIN_MENU;
}

}  // namespace
