// Whole duels per second, headless, both sides random-legal on random decks.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/cards/card_files.h"
#include "tools/duel_sim/duel_sim.h"
#include "tools/tool_paths.h"

namespace {

void WholeDuels(benchmark::State& state) {
  if (!std::getenv("ZANTRI_DATA_DIR"))
    if (const auto beside = DataFolderBesideTool()) card_set_data_folder(*beside);
  if (!duel_sim::load_cards()) {
    state.SkipWithError("the card tables cannot be read (ZANTRI_DATA_DIR)");
    return;
  }
  duel_sim::SimOptions options;
  options.check_invariants = state.range(0) != 0;
  std::uint32_t seed = 1;
  std::size_t events = 0;
  for (auto _ : state) {
    options.seed = seed++;
    for (int side = 0; side < 2; ++side) options.decks[side] = duel_sim::random_deck(duel_sim::cards(), options.seed, side);
    const duel_sim::DuelReport report = duel_sim::run_duel(options);
    events += report.events;
    benchmark::DoNotOptimize(report.digest);
  }
  state.counters["duels/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
// Argument: 1 with the board checked after every event, 0 without.
BENCHMARK(WholeDuels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
