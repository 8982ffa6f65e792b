// The outcome table's judgement of single effects, on outcomes as the duels
// report them: what agrees with a card's text and what says something else
// (another side, a change no row names); and the outcome watch, which tells
// two effects shown back to back apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/activation_links.h"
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
CardMove move(int owner, CardSpot from, CardSpot to, engine::CardNumber number = card::kNormalSorcerer650) {
  return {.index = 1, .number = number, .handle = 2, .owner = owner, .from = from, .to = to};
}

CardOutcome outcome(engine::CardNumber number, int player, std::array<int, 2> life, std::vector<CardMove> moves,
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
  // The one-player cards: read from the other side only while a card that
  // turns them (the reflecting trap) resolved on their link.
  const auto one_player = [](CardOutcome o, bool turned) {
    o.one_player_card = true;
    o.turned = turned;
    return o;
  };
  const CardOutcome turned = one_player(outcome(card::kBurn200PerFoeHandCard, 0, {-600, 0}, {}), true);
  const auto draws = [](engine::CardNumber number, int cards) {
    std::vector<CardMove> moves;
    for (int i = 0; i < cards; ++i) moves.push_back(move(0, in_deck(0, 0, 20), in(0, kLocHand)));
    return outcome(number, 0, {0, 0}, std::move(moves));
  };
  // The harrier taken over by player 0 (its owner is player 1) attaches
  // itself from his zone to the attacker.
  const CardOutcome taken_harrier = outcome(card::kEquipsAttackerThenDestroys, 0, {0, 0},
                                            {move(1, in_monster_zone(0, true, true), in_spell_zone(0),
                                                  card::kEquipsAttackerThenDestroys)});
  // A monster summoned in attack position that goes to defence by its own
  // rule, in the step the life-gain card shows its gain.
  CardOutcome gain_and_own_move = outcome(card::kSummonsGiveLife500, 0, {500, 0},
                                          {move(1, in_monster_zone(1, true, false), in_monster_zone(1, true, true),
                                                card::kDefenceAttacker)});
  gain_and_own_move.resolved = false;
  CardOutcome gain_and_other_move = gain_and_own_move;
  gain_and_other_move.moves[0].number = card::kNormalWyrm1350;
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
      // Planted: a one-player card that acts on the other player with no
      // card that turns it, and one turned that still acts on its player.
      {"1039 on its own player with no card that turns it",
       one_player(outcome(card::kBurn200PerFoeHandCard, 0, {-600, 0}, {}), false), true, false},
      {"338: a heal turned on the opponent with no card that turns it",
       one_player(outcome(card::kGainLife500, 1, {500, 0}, {}), false), true, false},
      {"338 turned by a reflecting card: the opponent gains",
       one_player(outcome(card::kGainLife500, 1, {500, 0}, {}), true), false, true},
      {"338 turned by a reflecting card, yet its player gains",
       one_player(outcome(card::kGainLife500, 1, {0, 500}, {}), true), true, false},
      {"1010 turned: the opponent draws two",
       one_player(outcome(card::kDrawTwo, 1, {0, 0},
                          {move(0, in_deck(0, 0, 20), in(0, kLocHand)), move(0, in_deck(0, 1, 20), in(0, kLocHand))}),
                  true),
       false, true},
      // How many cards move: planted, a draw of two for one.
      {"1447: a draw of one", draws(card::kTrapDrawsOne, 1), false, true},
      {"1447: a draw of two for one", draws(card::kTrapDrawsOne, 2), true, true},
      {"1010: a draw of two", draws(card::kDrawTwo, 2), false, true},
      {"1010: a draw of three for two", draws(card::kDrawTwo, 3), true, true},
      {"590: five cards drawn", draws(card::kFlipHandResetFive, 5), false, true},
      {"590: six cards drawn", draws(card::kFlipHandResetFive, 6), true, true},
      {"198: every graveyard card back to the deck, however many",
       outcome(card::kMilledReturnsToDeck, 0, {0, 0},
               std::vector<CardMove>(9, move(0, in(0, kLocGrave), in_deck(0, 3, 20)))),
       false, true},
      {"735 taken over by its owner's opponent attaches itself from his zone", taken_harrier, false, true},
      {"165's gain, and the summoned 796 going to defence by its own rule", gain_and_own_move, false, true},
      {"165's gain, and another monster going to defence", gain_and_other_move, true, true},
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
  std::vector<engine::CardNumber> numbers;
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
  const auto show = engine::DuelEvent{engine::EVT_ACTIVATE, engine::card_number_value(card::kGainLifeAfterDraws), kSpellZone, 0};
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

// A one-player card's link is turned only by a card that turns it resolving
// on it, not negated: once (turned), twice (turned back), negated (not).
TEST(OutcomeWatch, AOnePlayerCardIsTurnedOnlyByACardThatTurnsItResolvingOnItsLink) {
  ASSERT_TRUE(load_cards());
  struct Case {
    const char* what;
    int reflections;
    bool negated;
    bool turned;
  };
  const Case cases[] = {
      {"no reflecting card", 0, false, false},
      {"one reflecting card", 1, false, true},
      {"two reflecting cards turn it back", 2, false, false},
      {"a negated reflecting card", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(1).life_points); });
    const auto link_of = [&](engine::CardNumber number, int player, int zone, engine::CardHandle handle) {
      return engine::placed_link(cards().number_to_index(number), player, zone, handle);
    };
    engine::ChainLink heal = link_of(card::kGainLife500, 0, kSpellZone, 4);
    duel.rec.chain.link_count = static_cast<engine::u16>(1 + c.reflections);
    for (int r = 0; r < c.reflections; ++r) {
      engine::ChainLink reflection = link_of(card::kReflectsPlayerEffect, 1, kSpellZone + r, static_cast<engine::CardHandle>(7 + 2 * r));
      if (c.negated) reflection.info |= engine::chain_info::kNegated;
      // Each resolves on the link beneath it: the last one on the heal.
      watch.resolution_begins(duel, reflection, &heal);
      watch.resolution_ends();
    }
    watch.resolution_begins(duel, heal, nullptr);
    duel.rec.player(1).life_points += 500;
    watch.resolution_ends();
    duel.rec.chain.link_count = 0;
    watch.settled(duel);
    const auto it = std::ranges::find(seen, card::kGainLife500, &CardOutcome::number);
    ASSERT_NE(it, seen.end());
    EXPECT_TRUE(it->one_player_card);
    EXPECT_EQ(it->turned, c.turned);
    // The opponent's gain is what the text says only while it is turned.
    EXPECT_EQ(outcome_fault(outcome_rule(it->number), *it).empty(), c.turned) << describe_outcome(*it);
  }
}

// An upkeep shown outside the chain keeps the payment of its own step: in
// the frame that plays its show (a CPU pays at once, even with an action of
// its still marked as running), or, when the show asks its player, as the
// first event after his answer. The controls: a payment a frame later that
// nothing asked for, and one posted after the player began an action, are
// the duel's next step's.
TEST(OutcomeWatch, AnUpkeepsPaymentIsItsOwnEventAfterItsShowOrItsQuestion) {
  ASSERT_TRUE(load_cards());
  struct Case {
    const char* what;
    bool asks;             // the show came with a question to its player
    bool chosen_at_show;   // an action was marked as running as it showed
    bool action_begun;     // the player began an action as the show played
    int frames_later;      // frames between the show played and the payment posted
    int life;              // the change the outcome holds
  };
  const Case cases[] = {
      {"a CPU pays in the frame that plays the show", false, false, false, 0, -1000},
      {"a CPU pays with an action still marked as running", false, true, false, 0, -1000},
      {"a human pays after answering the question", true, false, false, 2, -1000},
      {"a loss a frame later that nothing asked for", false, false, false, 1, 0},
      {"a loss after the player began an action", false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    engine::testing::BoardBuilder board(duel);
    board.spell(0, kSpellZone, card::kAtkUpDefDown1000);
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).life_points); });
    engine::u16& mask = duel.rec.state.action_mask;
    if (c.chosen_at_show) mask |= engine::action_bits::kChosen;
    duel.rec.message.dialog_pending = c.asks;
    watch.posted(duel, engine::DuelEvent{engine::EVT_ACTIVATE, engine::card_number_value(card::kAtkUpDefDown1000), kSpellZone, 0}, 0);
    watch.reached(duel, 0);
    // The frames that play the show and wait for the answer.
    if (c.action_begun) mask |= engine::action_bits::kChosen;
    for (int frame = 0; frame < c.frames_later; ++frame) watch.reached(duel, 1);
    duel.rec.message.dialog_pending = false;
    duel.rec.events.count = 1;
    watch.posted(duel, engine::DuelEvent{engine::EVT_LP_LOSS, 1000, 0, 1}, 1);
    watch.reached(duel, 1);
    duel.rec.player(0).life_points -= 1000;
    watch.reached(duel, 2);
    watch.settled(duel);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].number, card::kAtkUpDefDown1000);
    EXPECT_EQ(seen[0].life[0], c.life) << describe_outcome(seen[0]);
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
  watch.posted(duel, engine::DuelEvent{engine::EVT_ACTIVATE, engine::card_number_value(card::kHalfThenDouble), 4, 0}, 0);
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

// A summon the player begins as his next action is not the doing of the
// effect shown before it: the frame that plays the show already holds the
// next flip summon, whose flip is played after the show. So it is whether no
// summon ran as the effect showed (Brass Oath, 1552, shown as a monster came
// face up) or another one did (a level 2 monster's flip summon, which the
// bane of low flips, 686, ends in the frame the next one begins).
TEST(OutcomeWatch, ASummonThatFollowsAShownEffectIsNotItsDoing) {
  ASSERT_TRUE(load_cards());
  struct Case {
    engine::CardNumber shown;
    bool summon_at_show;
  };
  for (const Case c : {Case{card::kNoAttackOnSummonTurn, false}, Case{card::kLowFlipBane, true}}) {
    SCOPED_TRACE(c.shown);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    engine::testing::BoardBuilder board(duel);
    board.spell(0, kSpellZone, c.shown);
    engine::ZoneRecord& flipped =
        board.monster(1, 0, card::kNormalWyrm1350, engine::testing::Pos::Defence, engine::testing::Face::Down);
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(1).zones[0].state); });
    engine::SummonRecord& summon = duel.rec.summon;
    const auto flip_summon = [&](int zone) {
      summon.state = engine::summon_state::kPending | engine::SUMMON_FLIP << engine::summon_state::kKindShift;
      summon.target = 1u | static_cast<engine::u32>(zone) << engine::summon_target::kZoneShift;
    };
    if (c.summon_at_show) flip_summon(1);
    watch.posted(duel, engine::DuelEvent{engine::EVT_EFFECT_SHOW, engine::card_number_value(c.shown), 1, 0}, 0);
    watch.reached(duel, 0);
    // The frame that plays the show ends the summon that ran and begins the
    // flip summon the player chose next.
    flip_summon(0);
    watch.reached(duel, 1);
    watch.settled(duel);
    // Its next step turns the monster face up.
    duel.rec.events.count = 1;
    watch.posted(duel, engine::DuelEvent{engine::EVT_POSITION_CHANGE, 0, 1, 1}, 1);
    flipped.state = static_cast<engine::u16>((flipped.state | engine::zone_state::kFaceUp) & ~engine::zone_state::kDefence);
    watch.reached(duel, 2);
    summon.state = 0;
    watch.settled(duel);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, c.shown);
    EXPECT_TRUE(seen[0].moves.empty()) << describe_outcome(seen[0]);
  }
}

}  // namespace
}  // namespace duel_sim
