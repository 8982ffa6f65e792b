/*
 * Builds the game's scenes by id from one table of maker functions, where the id is the index.
 * Makers that need the running game fetch its services when the scene is made and hand over the
 * stage or callbacks; the others just construct their scene. Replacing an entry changes what later
 * lookups in the table find.
 */
#include "game/scene_factory.h"

#include <array>

#include "deck/deck_edit_scene.h"
#include "deck/deck_swap_scene.h"
#include "deck/list/card_list_scene.h"
#include "duel_screen/duel_scene.h"
#include "lan/connect/lan_connect_scene.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "game/game_services.h"
#include "game/movie_scene.h"
#include "game/title_scene.h"
#include "game/screens/bust_up/bust_up_scene.h"
#include "game/screens/ending_scene.h"
#include "game/screens/janken_scene.h"
#include "game/screens/main_menu_scene.h"
#include "game/screens/match_end/match_end_scene.h"
#include "game/screens/tutorial/tutorial_scene.h"

namespace {

std::unique_ptr<CScene> MakeCardList(int) {
  auto scene = std::make_unique<CCardListScene>();
  if (CGameServices* game = GameServices()) scene->SetStage(game->GetStage());
  return scene;
}

std::unique_ptr<CScene> MakeDeckEdit(int) {
  auto scene = std::make_unique<CDeckEditScene>();
  if (CGameServices* game = GameServices()) {
    scene->SetStage(game->GetStage());
    // The deck path is read now, but loading and writing run only when the scene calls them. Both
    // lambdas keep the raw services pointer, so the services must outlive those calls.
    scene->SetOwnDeckFile({[game] { return game->LoadOwnDeckChecked(); }, [game] { return game->WriteOwnDeck(); },
                           game->OwnDeckPath()});
  }
  return scene;
}

std::unique_ptr<CScene> MakeDeckSwap(int) {
  auto scene = std::make_unique<CDeckSwapScene>();
  if (CGameServices* game = GameServices()) {
    scene->SetStage(game->GetStage());
    scene->SetNextDuel([game] { return game->SetupDuel(engine::SETUP_MATCH_NEXT_ROUND, ""); });
  }
  return scene;
}

template <class Scene>
std::unique_ptr<CScene> Make(int) {
  return std::make_unique<Scene>();
}

// Order matters: each entry must sit at its scene id's value, and a shorter list would still
// compile, leaving empty entries at the end.
std::array<SceneMaker, kSceneCount> g_makers = {
    Make<CTitleScene>,  // SCENE_TITLE
    Make<CMovieScene>,  // SCENE_MOVIE
    Make<CMainMenuScene>,  // SCENE_MAIN_MENU
    duel_screen::MakeDuelScene,  // SCENE_DUEL
    Make<CMatchEndScene>,  // SCENE_MATCH_END
    MakeCardList,  // SCENE_CARD_LIST
    Make<CBustUpScene>,  // SCENE_BUSTUP
    Make<CJankenScene>,  // SCENE_JANKEN
    MakeDeckEdit,  // SCENE_DECK_EDIT
    Make<CTutorialScene>,  // SCENE_TUTORIAL
    MakeDeckSwap,  // SCENE_DECK_SWAP
    MakeLanConnectScene,  // SCENE_LAN_CONNECT
    Make<CEndingScene>,  // SCENE_ENDING
};

}  // namespace

// The span views the table itself, so it also shows entries replaced later.
std::span<const SceneMaker> GameSceneMakers() { return g_makers; }

void ReplaceGameSceneMaker(int id, SceneMaker maker) {
  // The id is tested before the cast, which would turn -1 into a huge index; a refused id or null
  // maker leaves the table unchanged.
  if (IsSceneId(id) && maker != nullptr) g_makers[static_cast<std::size_t>(id)] = maker;
}

std::unique_ptr<CSceneFactory> CreateGameSceneFactory(CGame* game) {
  return std::make_unique<CSceneFactory>(game, GameSceneMakers());
}
