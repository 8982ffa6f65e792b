// zantri_reward_preview: the game started on a duel (as with -duel: the
// player against the CPU) that the player wins once its board has rested a
// few seconds: the CPU's life points are set to 0 and the duel ends by its
// own win check. The match-end scene follows as after any won duel, with the
// replay question and then the card reward screen, for looking at them in
// the real window.
//
//   zantri_reward_preview [-win ...] [--again] [--three] [--after FRAMES]
//
// --again: the reward gauge stands at 19 and every card of the edition is
// owned when the rewards begin, so the gauge overflows with no new card and
// the draw-again question comes (kept in memory only; the commit reloads the
// system file first). --three: the rewards of a won match (three cards;
// the duel counts as a match's from the rewards on). --after: the duel frames before the win (300).
#include <cstdlib>
#include <cstring>

#include "engine/cards/card_db.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/duel.h"
#include "platform/app/application.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "game/command_line.h"
#include "game/game.h"
#include "game/game_app.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "game/screens/match_end/match_end_scene.h"

namespace {

bool g_again = false;
bool g_three = false;
std::uint32_t g_afterFrames = 300;

void OwnTheEdition() {
  g_SaveBlock.reward_gauge() = 19;
  for (int card = 1; card <= LastCardIndex(); ++card) {
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & GetOpponentBit()) != 0) {
      EnsureOwnedCount(static_cast<std::uint16_t>(card), 1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--again") == 0) g_again = true;
    if (std::strcmp(argv[i], "--three") == 0) g_three = true;
    if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc) {
      g_afterFrames = static_cast<std::uint32_t>(std::atoi(argv[i + 1]));
    }
  }
  StoreWinMainArgs(argc, argv);
  ReadCommandLineSwitches();
  g_DuelSwitch = {engine::SETUP_SINGLE, {}};
  GameRunOptions options;
  std::uint32_t duelFrames = 0;
  bool prepared = false;
  options.beforeFrame = [&](CGame& game, std::uint32_t) {
    CSceneManager* manager = game.GetSceneManager();
    const int scene = manager != nullptr ? manager->GetCurrentId() : -1;
    if (scene == SCENE_DUEL && ++duelFrames == g_afterFrames) {
      engine::DuelRecords& rec = game.GetDuel().rec;
      rec.player(1 - rec.local_player()).life_points = 0;
    }
    // Just before the reward screen is made (the result's record reloads
    // the system file before that).
    auto* end = manager != nullptr ? dynamic_cast<CMatchEndScene*>(manager->GetCurrent()) : nullptr;
    if (end != nullptr && !prepared && end->GetState() == CMatchEndScene::kStateRewards) {
      prepared = true;
      if (g_again) OwnTheEdition();
      if (g_three) game.GetDuelSetup().mode = engine::SETUP_MATCH;
    }
    return true;
  };
  SetGameRunOptions(std::move(options));
  CGameApp app;
  app.Execute();
  return 0;
}
