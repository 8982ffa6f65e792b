// The ending: its two scroll speeds, the riders on the credits and leaving.
#include "game/screens/ending_scene.h"

#include <gtest/gtest.h>

#include "shell/core/scene_ids.h"
#include "game/testing/game_harness.h"

namespace {

// The cases sit around the wraps: at c = 400 the credits reach 600 and start over, while the
// background does so only at c = 1200. An odd c rounds down, as 3 * 3 / 2 gives 4.
TEST(EndingScroll, BackgroundAndCreditsMoveAtTheirTwoSpeeds) {
  const struct {
    int c;
    int background;
    int credits;
  } cases[] = {{1, 0, 1}, {2, 1, 3}, {3, 1, 4}, {399, 199, 598}, {400, 200, 0}, {1199, 599, 598}, {1200, 0, 0}};
  for (const auto& k : cases) {
    EXPECT_EQ(CEndingScene::BackgroundOffset(k.c), k.background) << "c " << k.c;
    EXPECT_EQ(CEndingScene::CreditsOffset(k.c), k.credits) << "c " << k.c;
  }
}

TEST(EndingScroll, ARiderLeavingTheTopIsDrawnAgainFromTheBottom) {
  const CEndingScene::RiderRows leaving = CEndingScene::RiderRowsAt(100, 150);
  EXPECT_EQ(leaving.first, -50);
  EXPECT_TRUE(leaving.twice);
  EXPECT_EQ(leaving.second, 550);
  // Row 0 is the border case: the rider touches the top edge without crossing it, so one drawing
  // is enough.
  const CEndingScene::RiderRows inside = CEndingScene::RiderRowsAt(100, 100);
  EXPECT_EQ(inside.first, 0);
  EXPECT_FALSE(inside.twice);
}

TEST(EndingScene, ARightClickHeldFromBeforeDoesNothingALaterOneReturnsToTheMenu) {
  GameHarness game;
  game.StartAt(SCENE_ENDING);
  // A missing rider is left out.
  game.HideData("Vask/y/ending/rider_moon.zga");
  // The first click comes at the scene's start, where Enter has locked the mouse; the one at frame
  // 30 is meant to count.
  game.Click(0, 400, 300, true);
  game.Click(30, 400, 300, true);
  game.Run(60);
  const std::vector<int>& scenes = game.Scenes();
  EXPECT_EQ(scenes[0], SCENE_ENDING);
  // Frame 29 is the last one before the second click.
  EXPECT_EQ(scenes[29], SCENE_ENDING) << "the press held from before did not count";
  EXPECT_EQ(scenes.back(), SCENE_MAIN_MENU);
  EXPECT_NE(game.ScreenAt(400, 300), 0u);
}

}  // namespace
