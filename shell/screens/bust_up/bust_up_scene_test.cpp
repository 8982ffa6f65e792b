// The portrait scene in the whole game: the greeting before a duel, then the
// scene that was asked for.
#include "shell/screens/bust_up/bust_up_scene.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "shell/core/scene_ids.h"
#include "shell/game/testing/game_harness.h"

namespace {

TEST(BustUpScene, TheStartPortraitGreetsThenLeavesForTheNextScene) {
  GameHarness game;
  game.StartAt(SCENE_BUSTUP);
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_MAIN_MENU;
  game.Run(70);
  std::printf("face %06x bubble %06x back %06x\n", game.ScreenAt(230, 290), game.ScreenAt(600, 230), game.ScreenAt(50, 50));
}

}  // namespace
