// The deck editor's rows built with their default sorts: every card of the
// tables owned, a 40-card deck and a full side deck in slot 0. And one frame
// of the deck construction screen (its update and draw) with full rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "deck/deck_edit_scene.h"
#include "deck/editor/deck_editor.h"
#include "display/headless_display.h"
#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/save/save_block.h"

namespace {

// The headless screen over the built data tree, every card of every edition
// owned three times, deck slot 0 empty.
struct DeckBench {
  explicit DeckBench(benchmark::State& state) {
    display.SetMode(800, 600, PF_XRGB8888);
    ready = card_db_load_language(LANG_ENGLISH);
    if (!ready) {
      state.SkipWithError("no card tables (set ZANTRI_DATA_DIR to a built data tree)");
      return;
    }
    ResetSaveBlock();
    g_OpponentCharacter = 2;  // every edition
    for (std::size_t card = 1; card <= LastCardIndex(); ++card) g_SaveBlock.set_card_count(card, 3);
    g_DeckSlots[0] = {};
  }
  ScopedThreadContext context;
  CHeadlessDisplay display;
  picturetest::ScopedDataBaseDirectory base;
  bool ready = false;
};

void BM_InitListsAllCardsOwned(benchmark::State& state) {
  DeckBench bench(state);
  if (!bench.ready) return;
  DeckRecord& deck = g_DeckSlots[0];
  for (std::uint16_t i = 0; i < 40; ++i) deck.main[deck.main_count++] = static_cast<std::uint16_t>(1 + i * 27);
  for (std::uint16_t i = 0; i < 15; ++i) deck.side[deck.side_count++] = static_cast<std::uint16_t>(5 + i * 61);
  CDeckEditor editor;
  for (auto _ : state) {
    editor.InitLists(EDIT_MODE_BUILD, true);
    benchmark::DoNotOptimize(editor.GetRow(DECK_ROW_TRUNK).shown.size());
  }
  state.SetItemsProcessed(state.iterations() * LastCardIndex());
}
BENCHMARK(BM_InitListsAllCardsOwned)->Unit(benchmark::kMillisecond);

// 80 main, 15 side and 15 extra cards, the ten trunk slots filled, nothing
// moving: what every frame of a full deck costs.
void BM_DeckEditSceneFrameFullRows(benchmark::State& state) {
  DeckBench bench(state);
  if (!bench.ready) return;
  DeckRecord& deck = g_DeckSlots[0];
  std::vector<std::uint16_t> monsters, fusions;
  for (unsigned card = 1; card <= LastCardIndex(); ++card) {
    (card_get_kind(card) == 2 ? fusions : monsters).push_back(static_cast<std::uint16_t>(card));
  }
  for (std::size_t i = 0; i < 80; ++i) deck.main[deck.main_count++] = monsters[i / 2];
  for (std::size_t i = 0; i < 15; ++i) deck.side[deck.side_count++] = monsters[100 + i];
  for (std::size_t i = 0; i < 15; ++i) deck.extra[deck.extra_count++] = fusions[i % fusions.size()];
  CDeckEditScene scene;
  scene.Enter();
  CSurface& target = bench.display.GetBackBuffer();
  scene.Frame(&target);  // the pictures load
  for (auto _ : state) {
    scene.Frame(&target);
    benchmark::ClobberMemory();
  }
  state.counters["cards"] = static_cast<double>(scene.Editor().GetRow(DECK_ROW_MAIN).sprites.size() +
                                                scene.Editor().GetRow(DECK_ROW_SIDE).sprites.size() +
                                                scene.Editor().GetRow(DECK_ROW_EXTRA).sprites.size());
}
BENCHMARK(BM_DeckEditSceneFrameFullRows)->Unit(benchmark::kMillisecond);

}  // namespace
