// The outcome table's judgement of single effects, on outcomes as the duels
// report them: what agrees with a card's text and what says something else
// (another side, a change no row names); and the outcome watch, which tells
// two effects shown back to back apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_fixture.h"
#include "engine/state/board_lists.h"
#include "sim/card_outcome_table.h"
#include "sim/duel_sim.h"

namespace duel_sim {
namespace {

namespace card = engine::card;

constexpr int kLocDeck = 13;
constexpr int kLocHand = 11;
constexpr int kLocGrave = 14;
constexpr int kSpellZone = 5;

CardSpot in_deck(int side, int index, int count) {
  return {.side = static_cast<std::int8_t>(side), .location = kLocDeck, .index = static_cast<std::uint8_t>(index),
          .count = static_cast<std::uint8_t>(count)};
}
CardSpot in(int side, int location) { return {.side = static_cast<std::int8_t>(side), .location = static_cast<std::int8_t>(location)}; }
CardSpot in_monster_zone(int side, bool face_up, bool defence) {
  return {.side = static_cast<std::int8_t>(side), .location = 0, .face_up = face_up, .defence = defence};
}
CardSpot in_spell_zone(int side) { return {.side = static_cast<std::int8_t>(side), .location = kSpellZone, .face_up = true}; }

// A card of the owner moved; `number` says which card.
CardMove move(int owner, CardSpot from, CardSpot to, engine::u16 number = 1) {
  return {.index = 1, .number = number, .handle = 2, .owner = owner, .from = from, .to = to};
}

CardOutcome outcome(engine::u16 number, int player, std::array<int, 2> life, std::vector<CardMove> moves,
                    std::array<int, 2> life_after = {4000, 4000}) {
  CardOutcome o;
  o.number = number;
  o.player = o.side = player;
  o.resolved = o.changed = true;
  o.life = life;
  o.life_after = life_after;
  o.moves = std::move(moves);
  return o;
}

// The most life points a player holds, and his life points before a gain
// that stops there.
constexpr int kMostLifePoints = 65535;
constexpr int kLifeBeforeTheGain = 64900;

TEST(CardOutcomeTable, JudgesEachEffectByWhatTheTextNames) {
  struct Case {
    const char* what;
    CardOutcome seen;
    bool fault;
    bool shows;
  };
  CardOutcome equip_follows = outcome(card::kDestroyAllFoeMonsters, 0, {0, 0},
                                      {move(1, in_monster_zone(1, true, false), in(1, kLocGrave)),
                                       move(1, in_spell_zone(1), in(1, kLocGrave))});
  equip_follows.moves[1].link_left = true;
  CardOutcome turned = outcome(card::kBurn200PerFoeHandCard, 0, {-600, 0}, {});
  turned.one_player_card = true;
  CardOutcome set_face_up = outcome(card::kGraveSummonSpell, 0, {0, 0},
                                    {move(0, in(0, kLocGrave), in_monster_zone(0, true, true))});
  set_face_up.face_up_sets = true;
  const Case cases[] = {
      {"496: a hand card under the deck",
       outcome(card::kLoweredReturnsHand, 1, {0, 0}, {move(1, in(1, kLocHand), in_deck(1, 9, 10))}), false, true},
      {"496: a hand card on top of the deck",
       outcome(card::kLoweredReturnsHand, 1, {0, 0}, {move(1, in(1, kLocHand), in_deck(1, 0, 10))}), true, false},
      {"496: the deck's only card is its bottom too",
       outcome(card::kLoweredReturnsHand, 0, {0, 0}, {move(0, in(0, kLocHand), in_deck(0, 0, 1))}), false, true},
      {"338: 500 to its player", outcome(card::kGainLife500, 1, {0, 500}, {}), false, true},
      {"338: 500 to the opponent", outcome(card::kGainLife500, 1, {500, 0}, {}), true, false},
      {"337: 200 to the player named, either of them", outcome(card::kGiveLife200, 0, {0, 200}, {}), false, true},
      {"343: 500 damage, cut short at 0", outcome(card::kBurn500, 0, {0, -300}, {}, {4000, 0}), false, true},
      {"343: 300 damage with life points left", outcome(card::kBurn500, 0, {0, -300}, {}), true, false},
      {"1093: a gain stops at the most life points",
       outcome(card::kBlocksOpponent, 1, {kMostLifePoints - kLifeBeforeTheGain, 0}, {}, {kMostLifePoints, 4000}),
       false, true},
      {"1149: the monsters go to the hand",
       outcome(card::kBounceAllResetFaceDown, 0, {0, 0}, {move(1, in_monster_zone(1, true, false), in(1, kLocHand))}),
       false, true},
      {"1149: a monster back in the hand and set again face down",
       outcome(card::kBounceAllResetFaceDown, 0, {0, 0},
               {move(1, in_monster_zone(1, true, false), in_monster_zone(1, false, true))}),
       false, true},
      {"1149: a monster face up in attack position again",
       outcome(card::kBounceAllResetFaceDown, 0, {0, 0},
               {move(1, in_monster_zone(1, false, true), in_monster_zone(1, true, false))}),
       true, false},
      {"1163: summoned face up from the deck",
       outcome(card::kFlipShuffleAllResummon, 0, {0, 0}, {move(0, in_deck(0, 3, 20), in_monster_zone(0, true, true))}),
       true, false},
      {"1163: summoned face down in defence",
       outcome(card::kFlipShuffleAllResummon, 0, {0, 0}, {move(0, in_deck(0, 3, 20), in_monster_zone(0, false, true))}),
       false, true},
      {"1159: face up in defence while sets are made face up", set_face_up, false, true},
      {"1159: face up in defence", outcome(card::kGraveSummonSpell, 0, {0, 0},
                                           {move(0, in(0, kLocGrave), in_monster_zone(0, true, true))}),
       true, false},
      // Another side.
      {"336: the opponent's monster destroyed",
       outcome(card::kDestroyAllFoeMonsters, 0, {0, 0}, {move(1, in_monster_zone(1, true, false), in(1, kLocGrave))}), false,
       true},
      {"336: its own player's monster destroyed",
       outcome(card::kDestroyAllFoeMonsters, 0, {0, 0}, {move(0, in_monster_zone(0, true, false), in(0, kLocGrave))}), true,
       false},
      {"1068: the gain goes to the opponent", outcome(card::kEquipTakesFoeControl, 0, {0, 1000}, {}), false, true},
      {"1068: the gain goes to its player", outcome(card::kEquipTakesFoeControl, 0, {1000, 0}, {}), true, false},
      {"1031: either player's summon, its own player's too",
       outcome(card::kTributeNegateSummon, 0, {0, 0}, {move(0, in_monster_zone(0, true, false), in(0, kLocGrave))}),
       false, true},
      {"1039 turned on its own player by a reflecting card", turned, false, true},
      // A change no row names.
      {"47: a graveyard card moved is no deck search",
       outcome(card::kBattleLossSearchAtk1500, 0, {0, 0}, {move(0, in(0, kLocGrave), in(0, kLocHand))}), true, false},
      {"101: a card back from the graveyard with a gain of life points",
       outcome(card::kFlipTrapFromGrave, 0, {500, 0}, {move(0, in(0, kLocGrave), in(0, kLocHand))}), true, true},
      {"1420: its upkeep paid", outcome(card::kAtkUpDefDown1000, 0, {-1000, 0}, {}), false, true},
      {"1420: an upkeep of another amount", outcome(card::kAtkUpDefDown1000, 0, {-500, 0}, {}), true, false},
      {"1016 has no row: a card it moved", outcome(card::kQuickDef500, 0, {0, 0},
                                                   {move(0, in(0, kLocHand), in(0, kLocGrave))}),
       true, false},
      {"1016 has no row: life points it changed", outcome(card::kQuickDef500, 0, {0, -100}, {}), true, false},
      // The changes that are not the card's own doing.
      {"1016 itself to the graveyard once it resolved",
       outcome(card::kQuickDef500, 0, {0, 0}, {move(0, in_spell_zone(0), in(0, kLocGrave), card::kQuickDef500)}),
       false, false},
      {"336: the equip card of the monster it destroyed follows it", equip_follows, false, true},
  };
  for (const Case& c : cases) {
    const OutcomeRule* rule = outcome_rule(c.seen.number);
    const std::string fault = outcome_fault(rule, c.seen);
    EXPECT_EQ(!fault.empty(), c.fault) << c.what << ": " << fault;
    EXPECT_EQ(rule && outcome_shows(*rule, c.seen), c.shows) << c.what;
  }
}

// Every row names something on the board, and each card once.
TEST(CardOutcomeTable, EveryRowNamesAChangeOfItsCardOnce) {
  std::vector<engine::u16> numbers;
  for (const OutcomeRule& rule : outcome_rules()) {
    const bool moves = std::ranges::any_of(rule.moves, [](const char* m) { return m != nullptr; });
    EXPECT_TRUE(rule.life.given() || moves) << "card " << rule.number;
    numbers.push_back(rule.number);
  }
  std::ranges::sort(numbers);
  EXPECT_EQ(std::ranges::adjacent_find(numbers), numbers.end());
}

// Two effects shown back to back outside the chain (two copies of the
// counting ward paying out in one check) are two outcomes, each with its
// own gain.
TEST(OutcomeWatch, TellsTwoEffectsShownBackToBackApart) {
  ASSERT_TRUE(load_cards());
  engine::HeadlessDuel headless(cards());
  engine::Duel& duel = headless.duel;
  engine::testing::BoardBuilder board(duel);
  board.spell(0, kSpellZone, card::kGainLifeAfterDraws);
  board.spell(0, kSpellZone + 1, card::kGainLifeAfterDraws);
  std::vector<CardOutcome> seen;
  OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                     [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).life_points); });
  const auto show = engine::DuelEvent{engine::EVT_ACTIVATE, card::kGainLifeAfterDraws, kSpellZone, 0};
  const auto gain = engine::DuelEvent{engine::EVT_LP_GAIN, 500, 0, 0};
  watch.posted(duel, show, 0);
  watch.posted(duel, gain, 1);
  watch.posted(duel, show, 2);
  watch.posted(duel, gain, 3);
  // The events played one a frame, as the engine plays them.
  engine::u16& life = duel.rec.player(0).life_points;
  watch.reached(duel, 0);
  watch.reached(duel, 1);
  life += 500;
  watch.reached(duel, 2);
  watch.reached(duel, 3);
  life += 500;
  watch.reached(duel, 4);
  watch.settled(duel);
  ASSERT_EQ(seen.size(), 2u);
  for (const CardOutcome& o : seen) {
    EXPECT_EQ(o.number, card::kGainLifeAfterDraws);
    EXPECT_EQ(o.life[0], 500);
    EXPECT_EQ(outcome_fault(outcome_rule(o.number), o), "");
  }
}

// An effect shown outside the chain ends with its last event: the discard
// down to the hand limit that the duel asks for as that event is played,
// and makes in its next step, is not the card's (615's show at the end of
// the turn moved no hand card).
TEST(OutcomeWatch, AShownEffectEndsBeforeTheDuelsNextStep) {
  ASSERT_TRUE(load_cards());
  engine::HeadlessDuel headless(cards());
  engine::Duel& duel = headless.duel;
  engine::testing::BoardBuilder board(duel);
  board.hand(0, {card::kQuickDef500});
  std::vector<CardOutcome> seen;
  OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                     [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).hand_count); });
  watch.posted(duel, engine::DuelEvent{engine::EVT_ACTIVATE, card::kHalfThenDouble, 4, 0}, 0);
  watch.reached(duel, 0);
  // The frame that plays the show asks for the discard.
  duel.rec.state.request.state = engine::request_state::kPending | engine::REQ_DISCARD << engine::request_state::kKindShift;
  watch.reached(duel, 1);
  watch.reached(duel, 1);
  // The next step discards the card and posts its move.
  const engine::CardWord discarded = duel.rec.player(0).hand[0];
  ASSERT_GE(engine::hand_remove_card(duel, 0, discarded), 0);
  ASSERT_TRUE(engine::grave_add(duel, discarded));
  duel.rec.events.count = 1;
  watch.posted(duel, engine::DuelEvent{engine::EVT_MOVE_BY_SERIAL, 0, 0, 0}, 1);
  watch.reached(duel, 2);
  watch.settled(duel);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].number, card::kHalfThenDouble);
  EXPECT_TRUE(seen[0].moves.empty()) << describe_outcome(seen[0]);
}

}  // namespace
}  // namespace duel_sim
