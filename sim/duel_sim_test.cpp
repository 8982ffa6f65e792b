#include "engine/cards/card_names.h"
#include "sim/duel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "effects/decide/sourced_rules.h"
#include "engine/actions/action_words.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_rules.h"
#include "engine/state/record_numbers.h"
#include "platform/os/fake/update_goldens.h"
#include "sim/card_decks.h"

namespace duel_sim {
namespace {

using namespace engine;

class DuelSimTest : public ::testing::Test {
 protected:
  DuelSimTest() {
    EXPECT_TRUE(load_cards());
    options.decks[0] = options.decks[1] = test_deck(cards());
  }
  SimOptions options;
};

TEST_F(DuelSimTest, TheTestDeckHoldsFortyCardsWithSpellsAndTraps) {
  const DeckSlot& deck = options.decks[0];
  ASSERT_EQ(deck.main_count, 40);
  int spells = 0, traps = 0;
  for (int i = 0; i < deck.main_count; ++i) {
    const int type = cards().printed(deck.main[static_cast<std::size_t>(i)]).type;
    spells += type == kTypeSpell;
    traps += type == kTypeTrap;
  }
  EXPECT_EQ(spells, 8);
  EXPECT_EQ(traps, 8);
}

TEST_F(DuelSimTest, RandomDecksKeepTheDeckRulesAndFollowTheirSeed) {
  std::map<u16, int> seen;
  int piece_decks = 0;
  const DeckPools pools = deck_pools(cards());  // one set of pools deals the same decks
  for (std::uint32_t seed = 1; seed <= 64; ++seed) {
    for (int side = 0; side < 2; ++side) {
      const DeckSlot deck = random_deck(cards(), seed, side);
      EXPECT_EQ(deck, random_deck(cards(), seed, side));
      EXPECT_EQ(deck, random_deck(cards(), pools, seed, side));
      ASSERT_EQ(deck.main_count, 40);
      EXPECT_LE(deck.extra_count, 6);
      std::map<CardNumber, int> copies;
      for (int i = 0; i < deck.main_count; ++i) {
        const u16 index = deck.main[static_cast<std::size_t>(i)];
        EXPECT_NE(cards().printed(index).kind, kKindFusion);
        EXPECT_NE(card_get_pack_bits(index), 0) << "a token in a deck";
        ++copies[cards().index_to_number(index)];
        ++seen[index];
      }
      for (int i = 0; i < deck.extra_count; ++i) {
        const u16 index = deck.extra[static_cast<std::size_t>(i)];
        EXPECT_EQ(cards().printed(index).kind, kKindFusion);
        ++copies[cards().index_to_number(index)];
      }
      const auto piece = [](CardNumber number) { return std::ranges::find(kPieceCards, number) != kPieceCards.end(); };
      for (const auto& [number, count] : copies) EXPECT_LE(count, piece(number) ? 1 : 3) << number;
      piece_decks += std::ranges::all_of(kPieceCards, [&](CardNumber number) { return copies.count(number) > 0; });
    }
  }
  EXPECT_NE(random_deck(cards(), 1, 0), random_deck(cards(), 1, 1));
  EXPECT_GT(seen.size(), 1000u);  // drawn from the whole set
  EXPECT_GT(piece_decks, 0);
}

TEST_F(DuelSimTest, ARunSumsUpWhatItsDuelsDid) {
  RunSummary summary;
  DuelReport a, b;
  a.reason = "five-pieces";
  a.result = DUEL_RESULT_WIN;
  a.counts = {5, 2, 1};
  a.counts.side_activations = {4, 1};
  b.reason = "deck-out";
  b.result = DUEL_RESULT_DRAW;
  b.counts = {3, 0, 0};
  b.counts.side_activations = {0, 3};
  summary.add(a);
  summary.add(b);
  EXPECT_EQ(summary_line(summary),
            "duels=2 activations=8 chain-links=2 special-summons=1 fusions=0 rituals=0 ends: life-points=0 deck-out=1 "
            "five-pieces=1 "
            "letters=0 no-progress=0 surrender=0 none=0 draws=1 wins: p0=1 p1=0 activations: p0=4 p1=4");
}

TEST_F(DuelSimTest, ADuelEndsWithTheInvariantsKeptAndItsReplayGivesTheSameBoards) {
  options.seed = 3;
  options.keep_digests = true;
  const DuelReport report = run_duel(options);
  EXPECT_EQ(report.failure, "");
  EXPECT_NE(report.result, DUEL_RESULT_NONE);
  EXPECT_EQ(report.reason, "life-points");
  EXPECT_GT(report.turns, 0);
  EXPECT_EQ(report.events, report.log.size());
  ASSERT_FALSE(report.settled.empty());
  EXPECT_EQ(report.settled.back().events, report.events);
  std::size_t at = 0;
  EXPECT_EQ(check_replay(options, report, at), "");
  EXPECT_EQ(at, report.events);
}

TEST_F(DuelSimTest, ATamperedLogIsCaughtByTheReplayCheck) {
  options.seed = 4;
  options.keep_digests = true;
  DuelReport report = run_duel(options);
  ASSERT_EQ(report.failure, "");
  // Drop a set spell's event: the replay's boards part from the live ones there.
  std::size_t dropped = report.log.size();
  for (std::size_t i = 0; i < report.log.size() && dropped == report.log.size(); ++i)
    if ((report.log[i].code & 0x7FFF) == EVT_SPELL_FROM_HAND_W) dropped = i;
  ASSERT_LT(dropped, report.log.size());
  report.log.erase(report.log.begin() + static_cast<std::ptrdiff_t>(dropped));
  std::size_t at = 0;
  EXPECT_NE(check_replay(options, report, at), "");
  EXPECT_EQ(at, dropped + 1);
}

TEST_F(DuelSimTest, ATickBoundTooSmallIsReportedAsADuelThatDidNotEnd) {
  options.seed = 5;
  options.max_ticks = 50;
  const DuelReport report = run_duel(options);
  EXPECT_EQ(report.failure, "no end within 50 ticks");
  EXPECT_EQ(report.result, DUEL_RESULT_NONE);
}

TEST_F(DuelSimTest, ACpuSideEndsItsDuelsReplaysAndBeatsARandomSide) {
  options.keep_digests = true;
  for (int cpu = 0; cpu < 2; ++cpu) {
    SCOPED_TRACE(::testing::Message() << "the CPU plays side " << cpu);
    options.sides[cpu] = Side::Cpu;
    options.sides[cpu ^ 1] = Side::Random;
    int cpu_wins = 0;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      options.seed = seed;
      const DuelReport report = run_duel(options);
      ASSERT_EQ(report.failure, "") << "seed " << seed;
      std::size_t at = 0;
      ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
      cpu_wins += report.result == (cpu == 0 ? DUEL_RESULT_WIN : DUEL_RESULT_LOSS) ? 1 : 0;
    }
    EXPECT_GE(cpu_wins, 8);
  }
}

// Decks of fusion and ritual spells with their monsters and materials: the
// CPU, the random sides and a human at the pointer fusion and ritual summon
// in whole duels, which end and replay.
TEST_F(DuelSimTest, FusionAndRitualDecksSummonInWholeDuels) {
  DeckSlot deck;
  const auto add = [&](std::array<u16, DeckSlot{}.main.size()>& list, u16& count, CardNumber number, int copies) {
    for (int i = 0; i < copies; ++i) list[count++] = cards().number_to_index(number);
  };
  for (CardNumber number : {card::kFusionSummonSpell, card::kFusionSummonSpellAlt, card::kRitualSummonsFoeHolder,
                     card::kHoldsAttachedFoe, card::kNormalWyrm300, card::kCoinTossBoardWipe,
                     card::kNormalSorcerer650, card::kNormalStone1550, card::kDiscardFetchesCopies,
                     card::kNormalWyrm1350})
    add(deck.main, deck.main_count, number, 3);
  for (CardNumber number : {card::kRitualStorm7, card::kRitualStorm2500, card::kRitualStone8, card::kRitualStone2850,
                     card::kNormalPyre1350})
    add(deck.main, deck.main_count, number, 2);
  for (CardNumber number : {card::kFusionPsion2650, card::kFusionUndead2950, card::kFusionTerraPyre1800})
    deck.extra[deck.extra_count++] = cards().number_to_index(number);
  ASSERT_EQ(deck.main_count, 40);
  options.decks[0] = options.decks[1] = deck;
  options.keep_digests = true;
  DuelCounts total;
  for (const auto& [sides, pointer] : {std::pair{std::array{Side::Cpu, Side::Random}, false},
                                       std::pair{std::array{Side::Random, Side::Random}, false},
                                       std::pair{std::array{Side::Random, Side::Random}, true}}) {
    options.sides[0] = sides[0];
    options.sides[1] = sides[1];
    options.pointer0 = pointer;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      options.seed = seed;
      const DuelReport report = run_duel(options);
      ASSERT_EQ(report.failure, "") << "seed " << seed;
      std::size_t at = 0;
      ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
      total.fusions += report.counts.fusions;
      total.rituals += report.counts.rituals;
    }
  }
  EXPECT_GT(total.fusions, 0u);
  EXPECT_GT(total.rituals, 0u);
}

// A table of seeds where player 0 is a human played through the pointer
// alone: every duel ends with the invariants kept and replays to the same
// boards, and over the table the human summons, sets, flips, changes
// positions and attacks by pointing and confirming.
TEST_F(DuelSimTest, PointerDuelsEndKeepTheInvariantsReplayAndTheHumanActsThroughThePointer) {
  options.pointer0 = true;
  options.keep_digests = true;
  std::map<std::uint16_t, int> human_events;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    options.seed = seed;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    EXPECT_NE(report.result, DUEL_RESULT_NONE) << "seed " << seed;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
    for (const DuelEvent& e : report.log)
      if (event_player(e) == 0) ++human_events[event_code(e)];
  }
  for (const std::uint16_t code : {EVT_MONSTER_FROM_HAND_W, EVT_SPELL_FROM_HAND_W, EVT_POSITION_CHANGE, EVT_SUMMON})
    EXPECT_GT(human_events[code], 0) << "event " << code;
  EXPECT_GT(human_events[EVT_ATTACK] + human_events[EVT_DIRECT_ATTACK], 0);
}

// The human at the pointer as player 1 against the CPU as player 0, on
// random decks: the duels end and replay, the result reads from player 0's
// side, the human acts through the pointer, the CPU activates cards of its
// own table, and the run counts the rule slots that ran.
TEST_F(DuelSimTest, APointerSideOfPlayer1PlaysTheCpuAndTheRunCountsTheSlotsThatRan) {
  options.sides[0] = Side::Cpu;
  options.sides[1] = Side::Pointer;
  options.keep_digests = true;
  SlotCoverage coverage;
  options.coverage = &coverage;
  ASSERT_EQ(pointer_player(options), 1);
  std::map<std::uint16_t, int> events[2];
  int cpu_wins = 0;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    options.seed = seed;
    for (int side = 0; side < 2; ++side) options.decks[side] = random_deck(cards(), seed, side);
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
    cpu_wins += report.result == DUEL_RESULT_WIN;
    for (const DuelEvent& e : report.log) ++events[event_player(e)][event_code(e)];
  }
  EXPECT_GE(cpu_wins, 8);
  EXPECT_GT(events[1][EVT_MONSTER_FROM_HAND_W], 0);
  EXPECT_GT(events[0][EVT_ACTIVATE], 0);
  std::size_t resolutions = 0;
  for (const auto& [number, counts] : coverage.cards) resolutions += counts.resolutions;
  EXPECT_GT(resolutions, 0u);
  const std::string report = coverage_report(coverage);
  EXPECT_NE(report.find("card=1010 condition="), std::string::npos);
  EXPECT_NE(report.find("records with a resolve slot; never:"), std::string::npos);
}

// Both decks of this seed hold a card that returns itself to the deck every
// turn, and neither side can attack through the other's defence: the duel
// went round for ever. It ends in a draw once no side has lost life points
// or thinned its deck for long enough, and its replay ends the same way.
TEST_F(DuelSimTest, ACpuDuelThatGoesRoundWithoutProgressEndsInADrawAndReplays) {
  constexpr std::uint32_t kEndlessSeed = 2015113;
  options.seed = kEndlessSeed;
  options.sides[0] = options.sides[1] = Side::Cpu;
  for (int side = 0; side < 2; ++side) options.decks[side] = random_deck(cards(), options.seed, side);
  options.keep_digests = true;
  const DuelReport report = run_duel(options);
  ASSERT_EQ(report.failure, "");
  EXPECT_EQ(report.result, DUEL_RESULT_DRAW);
  EXPECT_EQ(report.reason, "no-progress");
  EXPECT_LT(report.turns, 200);
  std::size_t at = 0;
  EXPECT_EQ(check_replay(options, report, at), "") << "event " << at;
}

// Each end reason the tool prints, on a duel that ends so, beside how the
// duel ended as its events show it: the events of a surrender and of the
// special wins, the duel's end event, and the life points and decks when it
// was played (a deck may run empty in a duel that ends otherwise: only its
// player's loss shows a deck-out).
TEST_F(DuelSimTest, EachEndReasonIsHowTheDuelEnded) {
  struct Case {
    const char* reason;
    Side sides[2];
    std::uint32_t seed;
    engine::CardNumber deck_around{};  // both decks built around the card, else random decks
    int max_ticks = 200000;
  };
  const Case cases[] = {
      {"life-points", {Side::Random, Side::Random}, 2000000},
      {"deck-out", {Side::Random, Side::Random}, 2000001},
      {"five-pieces", {Side::Random, Side::Random}, 2000003},
      {"letters", {Side::Random, Side::Random}, 4, card::kFourLettersWin},
      {"no-progress", {Side::Cpu, Side::Cpu}, 2015113},
      {"surrender", {Side::Pointer, Side::Random}, 33},
      {"surrender", {Side::Random, Side::Pointer}, 35},
      {"none", {Side::Random, Side::Random}, 5, kNoCard, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reason << ", seed " << c.seed);
    options.seed = c.seed;
    options.sides[0] = c.sides[0];
    options.sides[1] = c.sides[1];
    options.max_ticks = c.max_ticks;
    for (int side = 0; side < 2; ++side)
      options.decks[side] = c.deck_around != kNoCard ? deck_around(cards(), c.deck_around) : random_deck(cards(), c.seed, side);
    struct Seen {
      bool surrender = false, pieces = false, letters = false, end = false, fallen = false;
      bool empty_deck[2] = {false, false};
    } seen;
    options.on_event = [&](const Duel& duel, const DuelEvent& e) {
      const u16 code = event_code(e);
      seen.surrender |= code == EVT_SURRENDER;
      seen.pieces |= code == EVT_ORMATH_WIN;
      seen.letters |= code == EVT_TESK_WIN;
      if (code != EVT_DUEL_END) return;
      seen.end = true;
      for (int p = 0; p < 2; ++p) {
        seen.fallen |= duel.rec.player(p).life_points == 0;
        seen.empty_deck[p] = duel.rec.player(p).deck_count == 0;
      }
    };
    const DuelReport report = run_duel(options);
    const int loser = report.result == DUEL_RESULT_WIN ? 1 : report.result == DUEL_RESULT_LOSS ? 0 : -1;
    const char* shown = !seen.end                               ? "none"
                        : seen.surrender                        ? "surrender"
                        : seen.pieces                           ? "five-pieces"
                        : seen.letters                          ? "letters"
                        : seen.fallen                           ? "life-points"
                        : loser >= 0 && seen.empty_deck[loser]  ? "deck-out"
                        : report.result == DUEL_RESULT_DRAW     ? "no-progress"
                                                                : "an end of no kind";
    EXPECT_EQ(shown, std::string(c.reason)) << "the board meant for the case ends otherwise";
    EXPECT_EQ(report.reason, shown);
    EXPECT_NE(report_line(report).find(std::string(" reason=") + shown + " "), std::string::npos);
  }
}

// Seeds whose duels once broke, each with what broke: between random-legal
// sides on random decks, or between the sides given on decks built around a
// card. Each ends, keeps every card in one place and replays.
TEST_F(DuelSimTest, SeedsThatOnceBrokeEndAndReplay) {
  struct Case {
    std::uint32_t seed;
    const char* what;
    Side sides[2] = {Side::Random, Side::Random};
    engine::CardNumber deck_around{};  // both decks built around the card, else random decks
    // The new cards (tokens) outnumber the serials left after the dealt
    // cards: the serials begin again at 1.
    bool serials_run_round = false;
  };
  const Case cases[] = {
      // 960 stopped an attack after 1529 made another battle, whose destroyed
      // monster stayed in the battle's copy until the next battle overwrote it.
      {2006043, "a monster lost from a stopped battle's copy (event 603)"},
      {2019939, "a monster lost from a stopped battle's copy (event 412)"},
      {2007732, "a monster left in a stopped battle's copy"},
      {2012148, "a monster left in a stopped battle's copy"},
      // A token of each standby phase: the serials ran round past 127 and
      // a token took the handle of a dealt card of its owner.
      {4201445765u, "a new token took a live card's handle (event 2164)", {Side::Cpu, Side::Cpu}, card::kOwnSummonBan,
       true},
  };
  options.keep_digests = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seed << ": " << c.what);
    options.seed = c.seed;
    options.sides[0] = c.sides[0];
    options.sides[1] = c.sides[1];
    for (int side = 0; side < 2; ++side)
      options.decks[side] = c.deck_around != kNoCard ? deck_around(cards(), c.deck_around) : random_deck(cards(), c.seed, side);
    int most_serials = 0;  // the most serials a player gave
    options.on_event = [&](const Duel& duel, const DuelEvent&) {
      for (int p = 0; p < 2; ++p) most_serials = std::max<int>(most_serials, duel.rec.player(p).next_card_serial);
    };
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "event " << report.failed_event;
    EXPECT_NE(report.result, DUEL_RESULT_NONE);
    EXPECT_EQ(most_serials > 128, c.serials_run_round) << "the duel no longer shows what it is kept for";
    std::size_t at = 0;
    EXPECT_EQ(check_replay(options, report, at), "") << "event " << at;
  }
}

// Duels around the lock card, in which a side once acted under its lock (a
// trap answered an attack, between CPU sides): no spell or
// trap is played from the hand, set or activated while the lock holds, and
// each move of a side the rules play passes the check of moves. Planted, a
// random-legal side that sets a spell or trap under the lock: the check
// names its move.
TEST_F(DuelSimTest, UnderTheLockNoSidePlaysASpellOrTrapAndTheCheckCatchesOneThatDoes) {
  struct Case {
    std::uint32_t seed;
    Side sides[2];
    bool planted;
  };
  const Case cases[] = {
      {3913000004u, {Side::Cpu, Side::Cpu}, false},
      {3913000004u, {Side::Cpu, Side::Random}, false},
      {3913000004u, {Side::Cpu, Side::Random}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seed << (c.planted ? ", planted" : ""));
    options.seed = c.seed;
    options.sides[0] = c.sides[0];
    options.sides[1] = c.sides[1];
    options.decks[0] = options.decks[1] = deck_around(cards(), card::kSpellTrapLock);
    int locked_events = 0;  // events played under the lock
    std::vector<std::string> acts;  // spells and traps played or activated under it
    options.on_event = [&](const Duel& duel, const DuelEvent& e) {
      if (!engine::duel_spell_trap_lock_holds(duel)) return;
      ++locked_events;
      const u16 code = event_code(e);
      if (code == engine::EVT_SPELL_FROM_HAND_W) acts.push_back("from the hand: card " + std::to_string(e.param1));
      const engine::ChainState& chain = duel.rec.chain;
      for (int i = 0; i < std::min<int>(chain.link_count, engine::kChainCapacity); ++i) {
        const engine::ChainLink& link = chain.links[static_cast<std::size_t>(i)];
        if (!duel.facts().is_monster(link.card & engine::card_word_bits::kIndexMask) &&
            engine::link_source_kind(link) == engine::SOURCE_CARD && code == engine::EVT_ACTIVATE)
          acts.push_back("activated: card " + std::to_string(e.param1));
      }
    };
    options.after_turn_step = nullptr;
    if (c.planted) {
      options.after_turn_step = [](Duel& duel, int player) {
        if (!engine::duel_spell_trap_lock_holds(duel) || (duel.rec.state.action_mask & engine::action_bits::kChosen))
          return;
        const engine::PlayerBlock& pb = duel.rec.player(player);
        for (int i = 0; i < pb.hand_count; ++i) {
          const engine::CardWord card = pb.hand[static_cast<std::size_t>(i)];
          if (duel.facts().is_monster(engine::card_word_index(card))) continue;
          engine::record_chosen_action(duel, {engine::card_word_index(card), player, engine::LOC_HAND, i,
                                              engine::card_word_handle(card)});
          engine::set_action_step(duel, 0);
          duel.rec.state.action_mask = static_cast<u16>(engine::action_bits::kChosen | engine::action_bits::kExecute |
                                                        engine::ACT_SET << engine::action_bits::kCodeShift);
          return;
        }
      };
    }
    const DuelReport report = run_duel(options);
    if (c.planted) {
      EXPECT_NE(report.failure.find("a move the action menu does not offer: set of card"), std::string::npos)
          << report.failure;
      continue;
    }
    ASSERT_EQ(report.failure, "") << "event " << report.failed_event;
    EXPECT_GT(locked_events, 0) << "the duel no longer shows what it is kept for";
    EXPECT_EQ(acts, std::vector<std::string>{});
  }
  options.on_event = nullptr;
  options.after_turn_step = nullptr;
}

// The CPU's first turn of a duel: no summon before the battle (no battle is
// possible), so no battle or main-phase-2 banner, and its summon comes after.
TEST_F(DuelSimTest, OnTheFirstTurnTheCpuSummonsWithoutABattlePhase) {
  options.sides[0] = options.sides[1] = Side::Cpu;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    options.seed = seed;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "");
    std::map<std::uint16_t, int> first_turn;
    for (const DuelEvent& e : report.log) {
      if (event_code(e) == EVT_TURN_CHANGE) break;
      ++first_turn[event_code(e)];
    }
    EXPECT_EQ(first_turn[EVT_PHASE_MAIN1], 1);
    EXPECT_EQ(first_turn[EVT_PHASE_BATTLE] + first_turn[EVT_PHASE_MAIN2], 0);
    EXPECT_EQ(first_turn[EVT_MONSTER_FROM_HAND_W], 1);
  }
}

TEST_F(DuelSimTest, TheReportLineNamesSeedResultReasonTurnsEventsDigestAndEachSidesActivations) {
  DuelReport report;
  report.seed = 12;
  report.result = DUEL_RESULT_LOSS;
  report.reason = "deck-out";
  report.turns = 70;
  report.events = 640;
  report.digest = 0xABCDEF;
  report.counts.side_activations = {7, 2};
  EXPECT_EQ(report_line(report),
            "seed=12 result=p1-wins reason=deck-out turns=70 events=640 digest=0000000000abcdef activations=7/2");
}

// ---- the board invariants ------------------------------------------------------------

class BoardCheckTest : public DuelSimTest {
 protected:
  BoardCheckTest() : headless(cards()) {
    duel().rec.setup.version = 1100;
    duel().rec.decks[0] = duel().rec.decks[1] = options.decks[0];
    duel_init(duel());
    dealt = dealt_cards(duel().rec);
  }
  Duel& duel() { return headless.duel; }
  PlayerBlock& player(int p) { return duel().rec.player(p); }
  HeadlessDuel headless;
  DealtCards dealt;
};

TEST_F(BoardCheckTest, AFreshBoardKeepsEveryInvariant) {
  EXPECT_EQ(check_board(duel().rec, dealt), "");
  int cards = 0;
  for (std::uint16_t index : dealt.index) cards += index != 0;
  EXPECT_EQ(cards, 80);
}

TEST_F(BoardCheckTest, EachBrokenBoardIsNamed) {
  struct Case {
    const char* name;
    void (*breaks)(PlayerBlock& p0, PlayerBlock& p1);
    const char* expected;
  };
  const Case cases[] = {
      {"card copied into the hand",
       [](PlayerBlock& p0, PlayerBlock&) { p0.hand[p0.hand_count++] = p0.deck[0]; },
       "a card twice: deck of player 0 at 0"},  // the hand is read first
      {"card lost from the deck",
       [](PlayerBlock& p0, PlayerBlock&) { --p0.deck_count; },
       "a card in no place: handle of player 0 at"},
      {"card in a zone and in the deck",
       [](PlayerBlock&, PlayerBlock& p1) { p1.zones[3].card = p1.deck[5]; },
       "a card twice: zone of player 1 at 3"},
      {"card turned into another",
       [](PlayerBlock& p0, PlayerBlock&) { p0.deck[2] = (p0.deck[2] & ~0xFFFu) | ((p0.deck[2] & 0xFFFu) + 1); },
       "a card changed: deck of player 0 at 2"},
      {"empty entry inside the count",
       [](PlayerBlock& p0, PlayerBlock&) { p0.graveyard_count = 1; },
       "an empty entry inside the count: graveyard of player 0 at 0"},
      {"count past the list",
       [](PlayerBlock&, PlayerBlock& p1) { p1.extra_deck_count = 16; },
       "count past its list: extra deck of player 1"},
      {"zone links past their capacity",
       [](PlayerBlock& p0, PlayerBlock&) { p0.zones[7].link_count = 33; },
       "zone links past 32: zone of player 0 at 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DuelRecords saved = duel().rec;
    c.breaks(player(0), player(1));
    EXPECT_EQ(check_board(duel().rec, dealt).rfind(c.expected, 0), 0u) << check_board(duel().rec, dealt);
    duel().rec = saved;
  }
}

// Life points are a 16-bit count: gains may carry them to 65535.
TEST_F(BoardCheckTest, LifePointsUpTo65535AreSound) {
  for (u16 points : {u16{0}, u16{0x8000}, u16{0xFFFF}}) {
    player(1).life_points = points;
    EXPECT_EQ(check_board(duel().rec, dealt), "") << points;
  }
}

TEST_F(BoardCheckTest, StaleEntriesPastACountAreNotCards) {
  player(0).deck_count = 39;
  player(0).hand[0] = player(0).deck[39];
  player(0).hand_count = 1;
  EXPECT_EQ(check_board(duel().rec, dealt), "");
}

TEST_F(BoardCheckTest, TheDigestFollowsTheCountedCardsOnly) {
  const std::uint64_t digest = board_digest(duel().rec);
  player(1).hand[5] = player(1).deck[0];  // past the hand's count
  EXPECT_EQ(board_digest(duel().rec), digest);
  player(1).life_points = 7000;
  EXPECT_NE(board_digest(duel().rec), digest);
}

TEST_F(BoardCheckTest, TheDigestCoversTheDuelFlagsAndTheFieldCode) {
  const std::uint64_t digest = board_digest(duel().rec);
  duel().rec.state.duel_flags |= duel_flag::kFieldBonusesOff;
  const std::uint64_t flagged = board_digest(duel().rec);
  EXPECT_NE(flagged, digest);
  duel().rec.state.field_state = 3;
  EXPECT_NE(board_digest(duel().rec), flagged);
}

// The live win check writes the special wins' flags before the end events
// that make a replay write them: the digests between leave those out.
TEST_F(BoardCheckTest, TheSettledDigestLeavesTheSpecialWinsOutAndNotTheDeckOut) {
  const std::uint64_t settled = board_digest(duel().rec, Decision::Left);
  const std::uint64_t full = board_digest(duel().rec);
  player(1).loss_flags |= loss_flag::kFivePieces | loss_flag::kLetterWin;
  EXPECT_EQ(board_digest(duel().rec, Decision::Left), settled);
  EXPECT_NE(board_digest(duel().rec), full);
  player(1).loss_flags |= loss_flag::kDeckedOut;
  EXPECT_NE(board_digest(duel().rec, Decision::Left), settled);
}

// ---- golden event log ----------------------------------------------------------------

std::string log_text(const std::vector<DuelEvent>& log) {
  std::ostringstream out;
  char line[40];
  for (const DuelEvent& e : log) {
    std::snprintf(line, sizeof line, "%04x %04x %04x %04x\n", e.code, e.param1, e.param2, e.param3);
    out << line;
  }
  return out.str();
}

// Fixed decks and seed: the event log is the same bytes in every run. When
// the engine's play changes on purpose, rewrite the file with
// ZANTRI_UPDATE_GOLDENS=1, as the golden pictures.
TEST_F(DuelSimTest, AFixedSeedAndFixedDecksGiveAByteIdenticalEventLog) {
  options.seed = 2024;
  const DuelReport first = run_duel(options);
  const DuelReport second = run_duel(options);
  ASSERT_EQ(first.failure, "");
  ASSERT_EQ(first.log.size(), second.log.size());
  EXPECT_EQ(std::memcmp(first.log.data(), second.log.data(), first.log.size() * sizeof(DuelEvent)), 0);

  const std::string path = std::string(ZANTRI_GOLDEN_DIR) + "/seed2024.log";
  const std::string text = log_text(first.log);
  if (UpdatingGoldens()) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_TRUE(golden.str() == text) << "the event log of seed 2024 changed; " << path;
}

// The duel in which the CPU summoned card::kLoneHandNoTribute with one
// tribute while it held other cards (seed 3910000002, both sides CPU on the
// deck built around the card), and the duels beside it: each ends with every
// CPU move one the rules offer a player, and the card never comes with a
// single tribute (none while it is alone in the hand, else two).
TEST_F(DuelSimTest, TheCpuSummonsTheLoneCardOnlyAsItsRulesAllow) {
  constexpr CardNumber kLoneCard = card::kLoneHandNoTribute;
  options.decks[0] = options.decks[1] = deck_around(cards(), kLoneCard);
  options.sides[0] = options.sides[1] = Side::Cpu;
  options.keep_digests = true;
  int summons = 0;
  for (std::uint32_t seed = 3910000000; seed < 3910000040; ++seed) {
    options.seed = seed;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
    // The summon's reaction names the card and, for a normal summon, its tributes.
    for (const DuelEvent& e : report.log) {
      if (event_code(e) != EVT_REACTION_CARD || event_number(e, 1) != kLoneCard) continue;
      ++summons;
      EXPECT_NE(e.param3, 1) << "seed " << seed;
    }
  }
  EXPECT_GT(summons, 0);
}

// The engine's play over a spread of duels, pinned by a hash of each event
// log: the test deck and random decks from the whole card set, random-legal,
// CPU and pointer sides. Work on the engine's speed must leave every line as it is;
// when the play changes on purpose, rewrite the file with
// ZANTRI_UPDATE_GOLDENS=1.
TEST_F(DuelSimTest, FixedSeedsGiveTheEventLogsPinnedByTheirHashes) {
  const auto fnv = [](const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
  };
  struct Case {
    const char* name;
    bool random_decks;
    Side sides[2];
    std::uint32_t seeds;
  };
  const Case cases[] = {
      {"test-deck random,random", false, {Side::Random, Side::Random}, 8},
      {"test-deck cpu,random", false, {Side::Cpu, Side::Random}, 2},
      {"random-decks random,random", true, {Side::Random, Side::Random}, 12},
      {"random-decks cpu,random", true, {Side::Cpu, Side::Random}, 3},
      {"random-decks random,cpu", true, {Side::Random, Side::Cpu}, 3},
      // A human at the pointer acts on every frame: the steps the rules take
      // shape his play as much as what they decide.
      {"random-decks pointer,random", true, {Side::Pointer, Side::Random}, 2},
      {"random-decks cpu,pointer", true, {Side::Cpu, Side::Pointer}, 2},
  };
  std::ostringstream lines;
  for (const Case& c : cases) {
    options.sides[0] = c.sides[0];
    options.sides[1] = c.sides[1];
    for (std::uint32_t seed = 1; seed <= c.seeds; ++seed) {
      options.seed = seed;
      for (int side = 0; side < 2; ++side)
        options.decks[side] = c.random_decks ? random_deck(cards(), seed, side) : test_deck(cards());
      const DuelReport report = run_duel(options);
      ASSERT_EQ(report.failure, "") << c.name << " seed " << seed;
      char line[96];
      std::snprintf(line, sizeof line, "%s seed=%u events=%zu log=%016llx\n", c.name, seed, report.log.size(),
                    static_cast<unsigned long long>(fnv(log_text(report.log))));
      lines << line;
    }
  }
  const std::string path = std::string(ZANTRI_GOLDEN_DIR) + "/log_hashes.txt";
  if (UpdatingGoldens()) std::ofstream(path, std::ios::binary) << lines.str();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(golden.str(), lines.str()) << "an event log of a fixed seed changed; " << path;
}

// ---- the random-legal side through the CPU hooks ------------------------------------

// A whole duel between two given sources on the test decks.
struct SourcedDuel {
  SourcedDuel(effects::DecisionSource& side0, effects::DecisionSource& side1, const DeckSlot& deck,
              std::vector<CardNumber> kept0 = {})
      : headless(cards()), rules(side0, side1) {
    rules.keep_in_hand(0, std::move(kept0));
    fill_duel_steps(steps);
    Duel& duel = headless.duel;
    duel.io.rules = &rules;
    duel.io.steps = &steps;
    headless.screen.setup_mode = SETUP_TWO_CPU;
    duel.rec.decks[0] = duel.rec.decks[1] = deck;
    duel_start(duel, 0, 0, 9);
    int frames = 0;
    while (!duel_frame(duel) && ++frames < 100000) {
    }
  }
  HeadlessDuel headless;
  FlowSteps steps;
  effects::SourcedRules rules;
};

TEST_F(DuelSimTest, AScriptedSideSetsItsSpellsAndTrapsAndEndsItsTurns) {
  // Side 0 takes the last main-phase option (a spell's or trap's set while
  // one is offered); side 1 always ends at once.
  struct SetLast : effects::DecisionSource {
    int pick(effects::Question question, int, int count) override {
      if (question == effects::Question::MainAction) ++main_questions;
      return question == effects::Question::MainAction && count > 1 ? count - 1 : 0;
    }
    int main_questions = 0;
  } setter;
  effects::ScriptedSource ender;
  SourcedDuel sim(setter, ender, options.decks[0]);
  ASSERT_NE(duel_get_result(sim.headless.duel), DUEL_RESULT_NONE);
  int sets[2] = {};
  for (const DuelEvent& e : sim.headless.shell.log)
    if ((e.code & 0x7FFF) == EVT_SPELL_FROM_HAND_W) ++sets[e.code >> 15];
  EXPECT_GE(sets[0], 5);  // the zones filled up
  EXPECT_EQ(sets[1], 0);
  EXPECT_GT(setter.main_questions, 0);
  for (const auto& asked : ender.asked) {
    EXPECT_EQ(asked.player, 1);
    if (asked.question == effects::Question::MainAction) {
      EXPECT_GE(asked.count, 1);
    }
  }
}

TEST_F(DuelSimTest, ASideThatSummonsAndAttacksWinsByLifePoints) {
  // Side 0 takes the first option after the end (the battle when it may
  // attack, else its first summon) and attacks with its first ready monster;
  // side 1 only ends its turns.
  struct Attacker : effects::DecisionSource {
    int pick(effects::Question question, int, int count) override {
      ++asked[static_cast<int>(question)];
      switch (question) {
        case effects::Question::MainAction:
        case effects::Question::Attacker: return count > 1 ? 1 : 0;
        case effects::Question::AttackTarget: return count - 1;
        default: return 0;
      }
    }
    std::map<int, int> asked;
  } attacker;
  effects::ScriptedSource ender;
  SourcedDuel sim(attacker, ender, options.decks[0]);
  const DuelRecords& rec = sim.headless.duel.rec;
  EXPECT_EQ(duel_get_result(sim.headless.duel), DUEL_RESULT_WIN);
  EXPECT_EQ(rec.player(1).life_points, 0);
  EXPECT_EQ(rec.player(0).life_points, 8000);
  EXPECT_GT(attacker.asked[static_cast<int>(effects::Question::Attacker)], 0);
  int summons = 0, direct_attacks = 0;
  for (const DuelEvent& e : sim.headless.shell.log) {
    summons += e.code == EVT_SUMMON;
    direct_attacks += e.code == EVT_DIRECT_ATTACK;
  }
  EXPECT_GT(summons, 1);
  EXPECT_GT(direct_attacks, 1);
  for (const auto& asked : ender.asked) EXPECT_EQ(asked.player, 1);
}

TEST_F(DuelSimTest, ASideKeepsItsKeptCardsInHand) {
  // Side 0 would summon and attack, but keeps every monster of its deck;
  // side 1 only ends its turns. Nothing of side 0 comes out of its hand but
  // by a discard at the hand limit, which leaves kept cards for last.
  struct Attacker : effects::DecisionSource {
    int pick(effects::Question question, int, int count) override {
      return question == effects::Question::MainAction && count > 1 ? 1 : 0;
    }
  } attacker;
  effects::ScriptedSource ender;
  std::vector<CardNumber> monsters;
  const DeckSlot& deck = options.decks[0];
  for (int i = 0; i < deck.main_count; ++i)
    if (cards().is_monster(deck.main[static_cast<std::size_t>(i)]))
      monsters.push_back(cards().index_to_number(deck.main[static_cast<std::size_t>(i)]));
  SourcedDuel sim(attacker, ender, deck, monsters);
  int summons = 0, spell_sets = 0;
  for (const DuelEvent& e : sim.headless.shell.log) {
    summons += e.code == EVT_SUMMON || e.code == EVT_MONSTER_FROM_HAND_W;
    spell_sets += e.code == EVT_SPELL_FROM_HAND_W;
  }
  EXPECT_EQ(summons, 0);
  EXPECT_GT(spell_sets, 0);  // what it does not keep, it plays
}

TEST_F(DuelSimTest, TheMainPhaseOffersSummonsOnlyWhileTheNormalSummonIsUnused) {
  HeadlessDuel headless(cards());
  FlowSteps steps;
  fill_duel_steps(steps);
  Duel& duel = headless.duel;
  duel.io.steps = &steps;
  duel.rec.decks[0] = duel.rec.decks[1] = options.decks[0];
  duel_init(duel);
  // A hand of one level-4 monster and one level-7 monster, no monster on the field.
  PlayerBlock& pb = duel.rec.player(0);
  auto move_to_hand = [&](int min_level, int max_level) {
    for (int i = 0; i < pb.deck_count; ++i) {
      const int level = cards().printed(card_word_index(pb.deck[i])).level;
      if (!cards().is_monster(card_word_index(pb.deck[i])) || level < min_level || level > max_level) continue;
      pb.hand[pb.hand_count++] = pb.deck[i];
      std::copy(pb.deck.begin() + i + 1, pb.deck.begin() + pb.deck_count, pb.deck.begin() + i);
      --pb.deck_count;
      return;
    }
    FAIL() << "no monster of level " << min_level;
  };
  move_to_hand(1, 4);
  move_to_hand(7, 12);
  // Player 0's main phase 1, where the menu offers what a hand holds.
  duel.rec.state.turn_word = static_cast<u16>(PHASE_MAIN1 << turn_word::kPhaseShift);
  using effects::MainActionKind;
  const std::vector<effects::MainAction> offered = effects::main_phase_actions(duel, 0, true);
  // The level-7 monster has no tributes: neither its summon nor its set.
  EXPECT_EQ(offered, (std::vector<effects::MainAction>{
                         {MainActionKind::End}, {MainActionKind::Summon, 0}, {MainActionKind::SetMonster, 0}}));
  pb.status_flags() |= 1u << turn_status::kNormalSummonUsed;
  EXPECT_EQ(effects::main_phase_actions(duel, 0, true), (std::vector<effects::MainAction>{{MainActionKind::End}}));
}

}  // namespace
}  // namespace duel_sim
