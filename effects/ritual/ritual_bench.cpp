// The ritual tribute test over a full hand: whether one card may be tributed
// next, with 40 other candidates to complete the ritual from.
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/ritual/ritual.h"
#include "engine/state/board_lists.h"
#include "engine/state/fake_card_lookup.h"

namespace {

using namespace engine;
using namespace effects;

// Levels 1-6 in turn: many subsets come close to the ritual's level.
std::vector<u8> candidate_levels(int count) {
  std::vector<u8> levels;
  for (int i = 0; i < count; ++i) levels.push_back(static_cast<u8>(1 + i % 6));
  return levels;
}

void LevelsComplete(benchmark::State& state) {
  const std::vector<u8> levels = candidate_levels(static_cast<int>(state.range(0)));
  int remaining = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(eff_ritual_levels_complete(levels, remaining, 255));
    remaining = remaining % 12 + 1;
  }
}
BENCHMARK(LevelsComplete)->Arg(8)->Arg(40)->Unit(benchmark::kMicrosecond);

// The psion ritual spell (its monster, level 8) with the monster, 40 monsters of
// levels 1-6 in the hand and five on the field.
void TributeFitsOverAFullHand(benchmark::State& state) {
  FakeCardLookup cards;
  cards.add_card(card::kRitualPsion8, PrintedCard{kTypeSpell, 8, 0, 7, kSubtypeRitual, 0, 0});
  const u16 monster = cards.add_card(card::kRitualPsion2850, PrintedCard{1, 1, 8, kKindRitual, 0, 2500, 2000});
  std::vector<u16> by_level;
  for (int level = 1; level <= 6; ++level)
    by_level.push_back(cards.add_card(test_card_number(static_cast<u16>(100 + level)), PrintedCard{1, 1, level, 0, 0, 1000, 1000}));
  Duel duel;
  duel.io.cards = &cards;
  int serial = 1;
  const auto card = [&](u16 index) { return make_card_word(index, 0, serial++); };
  hand_add(duel, 0, card(monster));
  for (int i = 0; i < 40; ++i) hand_add(duel, 0, card(by_level[static_cast<std::size_t>(i % 6)]));
  for (int zone = 0; zone < 4; ++zone) zone_place_monster(duel, 0, zone, card(by_level[5]), false, true);
  ChainLink link{};
  link.card = cards.number_to_index(card::kRitualPsion8);
  link_set_location(link, 0, 5);
  int hand_index = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(eff_ritual_tribute_fits(duel, link, 0, LOC_HAND, hand_index, {8, kNoTributeYet}));
    hand_index = hand_index % 40 + 1;
  }
}
BENCHMARK(TributeFitsOverAFullHand)->Unit(benchmark::kMicrosecond);

}  // namespace
