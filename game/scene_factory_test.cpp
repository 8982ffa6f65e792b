/*
 * Checks the table of scene makers and the factory built over it. The test walks the ids from 0 up
 * to kSceneCount, has the factory make each scene and compares its dynamic class with the one
 * expected for that id. A made scene must already carry the game pointer it was given, while its
 * manager must still be null. The ids just outside the range must give null rather than a scene.
 */
#include "game/scene_factory.h"

#include <gtest/gtest.h>

#include "deck/deck_edit_scene.h"
#include "deck/deck_swap_scene.h"
#include "deck/list/card_list_scene.h"
#include "duel_screen/duel_scene.h"
#include "lan/connect/lan_connect_scene.h"
#include "shell/core/scene_ids.h"
#include "game/movie_scene.h"
#include "game/title_scene.h"
#include "game/screens/ending_scene.h"
#include "game/screens/janken_scene.h"
#include "game/screens/main_menu_scene.h"
#include "game/screens/match_end/match_end_scene.h"
#include "game/screens/tutorial/tutorial_scene.h"
#include "game/screens/bust_up/bust_up_scene.h"

namespace {

TEST(GameSceneFactory, EveryIdMakesItsClassWithTheGameAndNoManager) {
  auto* game = reinterpret_cast<CGame*>(0x2000);  // only handed on, never used
  std::unique_ptr<CSceneFactory> factory = CreateGameSceneFactory(game);
  // Stops the test on a size mismatch, because the loop indexes the table directly.
  ASSERT_EQ(GameSceneMakers().size(), static_cast<std::size_t>(kSceneCount));
  for (int id = 0; id < kSceneCount; ++id) {
    // This maker needs a real game, which the made-up pointer is not, so the table entry is
    // compared by function address and nothing is created.
    if (id == SCENE_DUEL) {
      // The duel scene is made over the game's duel (the game lends it).
      EXPECT_EQ(GameSceneMakers()[SCENE_DUEL], &duel_screen::MakeDuelScene);
      continue;
    }
    std::unique_ptr<CScene> scene = factory->Create(id);
    // An ASSERT, since the casts and getters below go through this pointer.
    ASSERT_NE(scene, nullptr) << id;
    if (id == SCENE_TITLE) {
      EXPECT_NE(dynamic_cast<CTitleScene*>(scene.get()), nullptr);
    } else if (id == SCENE_MOVIE) {
      EXPECT_NE(dynamic_cast<CMovieScene*>(scene.get()), nullptr);
    } else if (id == SCENE_MAIN_MENU) {
      EXPECT_NE(dynamic_cast<CMainMenuScene*>(scene.get()), nullptr);
    } else if (id == SCENE_ENDING) {
      EXPECT_NE(dynamic_cast<CEndingScene*>(scene.get()), nullptr);
    } else if (id == SCENE_BUSTUP) {
      EXPECT_NE(dynamic_cast<CBustUpScene*>(scene.get()), nullptr);
    } else if (id == SCENE_JANKEN) {
      EXPECT_NE(dynamic_cast<CJankenScene*>(scene.get()), nullptr);
    } else if (id == SCENE_LAN_CONNECT) {
      EXPECT_NE(dynamic_cast<CLanConnectScene*>(scene.get()), nullptr);
    } else if (id == SCENE_CARD_LIST) {
      EXPECT_NE(dynamic_cast<CCardListScene*>(scene.get()), nullptr);
    } else if (id == SCENE_DECK_EDIT) {
      EXPECT_NE(dynamic_cast<CDeckEditScene*>(scene.get()), nullptr);
    } else if (id == SCENE_TUTORIAL) {
      EXPECT_NE(dynamic_cast<CTutorialScene*>(scene.get()), nullptr);
    } else if (id == SCENE_MATCH_END) {
      EXPECT_NE(dynamic_cast<CMatchEndScene*>(scene.get()), nullptr);
    } else if (id == SCENE_DECK_SWAP) {
      EXPECT_NE(dynamic_cast<CDeckSwapScene*>(scene.get()), nullptr);
    } else {
      // An id added to the list without a branch of its own here ends up in this failure.
      ADD_FAILURE() << "no screen's class for id " << id;
    }
    EXPECT_EQ(scene->GetGame(), game);
    EXPECT_EQ(scene->GetManager(), nullptr);
  }
  EXPECT_EQ(factory->Create(-1), nullptr);
  EXPECT_EQ(factory->Create(kSceneCount), nullptr);
}

}  // namespace
