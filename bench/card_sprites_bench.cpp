// One frame of the duel screen's card sprites on a full board: 10 zone
// sprites (5 monsters a side, some face down, some in defence), two hands of
// 7 and the 8 piles; the sprites' update, the manager's step and the drawing
// into the 800x600 back buffer (the board picture is left out).
#include <benchmark/benchmark.h>

#include "duel_screen/board_geometry.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_db_lookup.h"
#include "shell/core/stage.h"
#include "shell/core/task.h"

namespace {

using duel_screen::CCardSpriteManager;

void StageFullBoard(engine::Duel& duel, duel_screen::CBoardGeometry& geometry, CCardSpriteManager& sprites) {
  int serial = 1;
  auto card = [&](int player, int index) {
    return engine::make_card_word(static_cast<engine::u16>(index), player, serial++);
  };
  for (int player = 0; player < 2; ++player) {
    for (int zone = 0; zone < 5; ++zone) {
      const bool defence = zone % 2 == 1, faceUp = zone != 3;
      engine::zone_place_monster(duel, player, zone, card(player, 1 + zone + 5 * player), defence, faceUp);
      sprites.PlaceSprite(1 + zone + 5 * player, engine::make_location_word(player, 0, zone, defence, faceUp));
    }
    for (int i = 0; i < 7; ++i) {
      engine::hand_add(duel, player, card(player, 20 + i));
      sprites.PlaceSprite(20 + i, engine::make_location_word(player, engine::LOC_HAND, i, false, player == 0));
      geometry.InsertHandSlot(player);
    }
    for (int i = 0; i < 20; ++i) engine::deck_append_bottom(duel, player, card(player, 40 + i));
    for (int i = 0; i < 3; ++i) engine::extra_append(duel, player, card(player, 60 + i));
    for (int i = 0; i < 4; ++i) engine::grave_add(duel, card(player, 70 + i));
  }
  sprites.RefreshPiles();
}

void BM_CardSpritesFullBoardFrame(benchmark::State& state) {
  duel_screen::testing::DuelScreenHarness harness;
  if (!harness.Ready()) {
    state.SkipWithError("the built data tree or card tables are missing (set ZANTRI_DATA_DIR to a built data tree)");
    return;
  }
  engine::DatabaseCardLookup cards;
  engine::Duel duel;
  duel.io.cards = &cards;
  duel_screen::CBoardGeometry geometry;
  CCardSpriteManager sprites(duel, geometry);
  geometry.SetLargeCardWidth(duel_screen::CCardPictures::LargeSize().width);
  StageFullBoard(duel, geometry, sprites);
  sprites.View().focused = sprites.GetSprite(0, 0, 2);
  for (auto _ : state) {
    ++g_FrameCounter;
    geometry.UpdateHandLayout(0, 3);
    UpdateTasks(TASK_GROUP_SCREEN);
    sprites.Step();
    DrawTasks(&harness.BackBuffer(), TASK_GROUP_SCREEN);
  }
}
BENCHMARK(BM_CardSpritesFullBoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
