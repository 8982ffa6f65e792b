// Whole duels per second, headless, both sides random-legal or both played
// by the CPU player: on the vanilla test deck of the soak and on random decks
// from the whole card set, each with and without the replay check (the log
// played again and its board compared with the live duel's at every settled
// point). The board's invariants are not checked here: the figure is the
// engine's (and the CPU's). Only duels that end cleanly count; a duel whose
// report carries a failure (an engine fault, a duel that does not end) stops
// the row with its seed and failure, as a failed replay check does.
//
// An iteration is a round of the same duels, seeds 1 to kRoundSeeds: the
// library chooses how many rounds by time, so a faster build plays more
// rounds of the very same duels, never other ones.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/cards/card_files.h"
#include "sim/duel_sim.h"
#include "tools/tool_paths.h"

namespace {

enum Decks { kTestDeck = 0, kRandomDecks = 1 };

// The duels of one round: seeds 1 to 100.
constexpr std::uint32_t kRoundSeeds = 100;

void WholeDuels(benchmark::State& state) {
  if (!std::getenv("ZANTRI_DATA_DIR"))
    if (const auto beside = DataFolderBesideTool()) card_set_data_folder(*beside);
  if (!duel_sim::load_cards()) {
    state.SkipWithError("the card tables cannot be read (ZANTRI_DATA_DIR)");
    return;
  }
  const bool random_decks = state.range(0) == kRandomDecks;
  const bool replay = state.range(1) != 0;
  const duel_sim::Side side = state.range(2) != 0 ? duel_sim::Side::Cpu : duel_sim::Side::Random;
  duel_sim::SimOptions options;
  options.sides[0] = options.sides[1] = side;
  options.check_invariants = false;
  options.keep_digests = replay;
  const engine::DeckSlot test_deck = duel_sim::test_deck(duel_sim::cards());
  const duel_sim::DeckPools pools = duel_sim::deck_pools(duel_sim::cards());
  std::size_t duels = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    for (std::uint32_t seed = 1; seed <= kRoundSeeds; ++seed) {
      options.seed = seed;
      for (int side = 0; side < 2; ++side)
        options.decks[side] = random_decks ? duel_sim::random_deck(duel_sim::cards(), pools, seed, side) : test_deck;
      const duel_sim::DuelReport report = duel_sim::run_duel(options);
      std::string failure = report.failure;
      if (failure.empty() && replay) {
        std::size_t at = 0;
        failure = duel_sim::check_replay(options, report, at);
      }
      if (!failure.empty()) {
        state.SkipWithError(("seed " + std::to_string(seed) + ": " + failure).c_str());
        return;
      }
      ++duels;
      events += report.events;
      benchmark::DoNotOptimize(report.digest);
    }
  }
  state.counters["duels/s"] = benchmark::Counter(static_cast<double>(duels), benchmark::Counter::kIsRate);
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
// Arguments: the decks (0 the soak's vanilla test deck, 1 random decks), 1
// with the replay check, 0 without, and 1 for two CPU sides, 0 for two
// random-legal ones.
BENCHMARK(WholeDuels)
    ->ArgNames({"random_decks", "replay", "cpu"})
    ->ArgsProduct({{kTestDeck, kRandomDecks}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The CPU's soak at full length: 10,000 seeds on random decks, half CPU
// against CPU and half CPU against a random-legal side, each duel with its
// invariants checked after every event and its replay checked (the test
// suite plays the first thousand). Stops at the first duel that fails.
void CpuSoak(benchmark::State& state) {
  if (!std::getenv("ZANTRI_DATA_DIR"))
    if (const auto beside = DataFolderBesideTool()) card_set_data_folder(*beside);
  if (!duel_sim::load_cards()) {
    state.SkipWithError("the card tables cannot be read (ZANTRI_DATA_DIR)");
    return;
  }
  constexpr std::uint32_t kSeeds = 10000;
  const duel_sim::DeckPools pools = duel_sim::deck_pools(duel_sim::cards());
  std::size_t duels = 0;
  for (auto _ : state) {
    duel_sim::SimOptions options;
    options.keep_digests = true;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      options.seed = seed;
      options.sides[0] = duel_sim::Side::Cpu;
      options.sides[1] = seed % 2 == 0 ? duel_sim::Side::Cpu : duel_sim::Side::Random;
      for (int side = 0; side < 2; ++side) options.decks[side] = duel_sim::random_deck(duel_sim::cards(), pools, seed, side);
      const duel_sim::DuelReport report = duel_sim::run_duel(options);
      std::size_t at = 0;
      std::string failure = report.failure;
      if (failure.empty()) failure = duel_sim::check_replay(options, report, at);
      if (!failure.empty()) {
        state.SkipWithError(("seed " + std::to_string(seed) + ": " + failure).c_str());
        return;
      }
      ++duels;
    }
  }
  state.counters["duels"] = static_cast<double>(duels);
  state.counters["duels/s"] = benchmark::Counter(static_cast<double>(duels), benchmark::Counter::kIsRate);
}
BENCHMARK(CpuSoak)->Iterations(1)->Unit(benchmark::kSecond);
