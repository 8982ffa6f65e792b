#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_fixture.h"
#include "engine/actions/battle.h"
#include "engine/actions/list_moves.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace effects::testing {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;  // umbral, level 2, 650/700
constexpr CardNumber kSentinel = card::kNormalPyre1350;  // blaze, level 3, 1350/800
constexpr CardNumber kCrusher = card::kNormalSorcerer1550;  // blaze, level 6, 1550/1350
constexpr CardNumber kRam = card::kNormalWyrm1350;  // umbral, level 4, 1350/1300
constexpr CardNumber kHerald = card::kNormalKnight800;  // blaze, level 3, 800/600
constexpr CardNumber kFlipper = card::kFlipDestroysMonster;  // a flip effect monster, 1850/1650
constexpr CardNumber kEffect = card::kRiseBouncesFoeMonster;  // an effect monster without flip effect
constexpr CardNumber kBigFlipper = card::kFlipLife3000Debt5000;  // flip: its player gains 3000; DEF 2350
constexpr CardNumber kTrap = card::kDestroyBothLoseAtk;  // a normal trap
constexpr CardNumber kSpell = card::kDestroyAllFoeMonsters;  // a normal spell

using Removals = ResolveTest;

// ---- the highest or lowest ATK ---------------------------------------------------------------

TEST_F(Removals, TheHighestOrLowestAtkIsDestroyedAndATieIsPickedByAHuman) {
  struct Case {
    CardNumber card;
    int destroyed_zone;
  };
  // 685 takes face-up attack-position monsters only, 1001 any face-up one.
  for (const Case c : {Case{card::kDestroyFoeStrongestAtk, 2}, Case{card::kDestroyLowestAtkFoe, 3}}) {
    fresh_board();
    board.monster(kCpu, 0, kCrusher, Pos::Defence);  // the strongest, but not in attack position
    board.monster(kCpu, 1, kGolem, Pos::Defence, Face::Down);
    board.monster(kCpu, 2, kSentinel);
    board.monster(kCpu, 3, kHerald);
    ChainLink link = link_of(c.card, kHuman, LOC_HAND);
    EXPECT_EQ(resolve(c.card, link), 1) << c.card;
    for (int zone = 0; zone < 4; ++zone)
      EXPECT_EQ(zone_is_empty(duel, kCpu, zone), zone == c.destroyed_zone) << c.card << " zone " << zone;
  }

  // Two of equal highest ATK: the CPU destroys the first.
  fresh_board();
  board.monster(kHuman, 1, kSentinel);
  board.monster(kHuman, 3, kRam);
  ChainLink cpu = link_of(card::kDestroyFoeStrongestAtk, kCpu, LOC_HAND);
  EXPECT_EQ(resolve(card::kDestroyFoeStrongestAtk, cpu), 1);
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 1));
  EXPECT_EQ(zone_number(kHuman, 3), kRam);

  // A human is asked: a weaker monster is refused, a cancel shows the prompt
  // again, the confirmed one of the tied monsters is highlighted and destroyed.
  fresh_board();
  board.monster(kCpu, 0, kSentinel);
  board.monster(kCpu, 2, kGolem);
  board.monster(kCpu, 4, kRam);
  ChainLink human = link_of(card::kDestroyFoeStrongestAtk, kHuman, LOC_HAND);
  EXPECT_EQ(resolve(card::kDestroyFoeStrongestAtk, human, {wait(), pick(kCpu, 2), cancel(), wait(), pick(kCpu, 4)}), 5);
  EXPECT_EQ(zone_number(kCpu, 0), kSentinel);
  EXPECT_EQ(zone_number(kCpu, 2), kGolem);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 4));
  EXPECT_EQ(posted(EVT_CARD_HIGHLIGHT).size(), 1u);
}

TEST_F(Removals, Card1532DestroysAFaceUpMonsterOfTheCostsLevel) {
  // The CPU takes the opponent's first before its own.
  board.monster(kCpu, 0, card::kBanishCountDestroys);
  board.monster(kCpu, 1, kSentinel);
  board.monster(kHuman, 2, kHerald);
  board.monster(kHuman, 3, kGolem);
  board.monster(kHuman, 4, kSentinel, Pos::Defence, Face::Down);
  ChainLink link = link_of(card::kBanishCountDestroys, kCpu, 0, SOURCE_ON_FIELD);
  link_work(link, 1) = 1;  // the cost was paid
  link_work(link, 2) = 3;  // three cards removed: level 3
  EXPECT_EQ(resolve(card::kBanishCountDestroys, link), 1);
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 2));
  EXPECT_EQ(zone_number(kCpu, 1), kSentinel);
  EXPECT_EQ(zone_number(kHuman, 4), kSentinel);

  // Declined cost, or no monster of that level: nothing.
  link = link_of(card::kBanishCountDestroys, kCpu, 0, SOURCE_ON_FIELD);
  link_work(link, 2) = 3;
  EXPECT_EQ(resolve(card::kBanishCountDestroys, link), 1);
  EXPECT_EQ(zone_number(kCpu, 1), kSentinel);
  link_work(link, 1) = 1;
  link_work(link, 2) = 5;
  EXPECT_EQ(resolve(card::kBanishCountDestroys, link), 1);
  EXPECT_EQ(zone_number(kCpu, 1), kSentinel);

  // A human points at one of either side.
  fresh_board();
  board.monster(kHuman, 0, card::kBanishCountDestroys);
  board.monster(kHuman, 1, kSentinel);
  board.monster(kCpu, 1, kGolem);
  ChainLink human = link_of(card::kBanishCountDestroys, kHuman, 0, SOURCE_ON_FIELD);
  link_work(human, 1) = 1;
  link_work(human, 2) = 3;
  EXPECT_EQ(resolve(card::kBanishCountDestroys, human, {wait(), pick(kCpu, 1), pick(kHuman, 1)}), 3);
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 1));
  EXPECT_EQ(zone_number(kCpu, 1), kGolem);
}

// ---- scans ------------------------------------------------------------------------------------

TEST_F(Removals, Card660DestroysStrongMonstersLooksAtSetOnesAndEmptiesTheHandOfThem) {
  board.monster(kCpu, 0, kCrusher);                          // 1550: destroyed
  board.monster(kCpu, 1, kSentinel);                         // 1350: stays
  board.monster(kCpu, 2, kFlipper, Pos::Defence, Face::Down);  // 1850 printed: looked at, destroyed
  board.monster(kCpu, 3, kGolem, Pos::Defence, Face::Down);  // looked at, turned back
  // Two strong monsters in a row: the index stays on the card that moved up.
  board.hand(kCpu, {kSpell, kCrusher, kFlipper, kGolem});
  ChainLink link = link_of(card::kPurgeFoeStrongMonsters, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kPurgeFoeStrongMonsters, link), 0);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 0));
  EXPECT_EQ(zone_number(kCpu, 1), kSentinel);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 2));
  EXPECT_EQ(zone_number(kCpu, 3), kGolem);
  EXPECT_FALSE(face_up(kCpu, 3));
  EXPECT_EQ(pile(kCpu, LOC_HAND), (std::vector<CardNumber>{kSpell, kGolem}));
  EXPECT_EQ(count_of(pile(kCpu, LOC_GRAVEYARD), kCrusher), 2);
  EXPECT_EQ(count_of(pile(kCpu, LOC_GRAVEYARD), kFlipper), 2);
  EXPECT_EQ(posted(EVT_HAND_REVEAL).size(), 4u);
  EXPECT_EQ(posted(EVT_CARD_HIGHLIGHT).size(), 4u);
  EXPECT_TRUE(player_has_card_link(duel, kCpu, card::kPurgeFoeStrongMonsters)) << "what he draws is watched";
}

// ---- flips and looks --------------------------------------------------------------------------

TEST_F(Removals, Card684FlipsThenDestroysOrSetsAgainByDef) {
  board.monster(kCpu, 0, kFlipper, Pos::Defence, Face::Down);
  ChainLink weak = targeting(card::kFlipUpDestroyDef2000, kHuman, LOC_HAND, {{kCpu, 0}});
  EXPECT_GT(resolve(card::kFlipUpDestroyDef2000, weak), 0);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 0)) << "DEF 1650 is destroyed";
  EXPECT_EQ(queued_effects().size(), 1u) << "its flip effect applies";

  // Card 461 runs its own effect at once (its player gains 3000) and, with
  // DEF 2350, is set again.
  fresh_board();
  board.monster(kCpu, 1, kBigFlipper, Pos::Defence, Face::Down);
  ChainLink strong = targeting(card::kFlipUpDestroyDef2000, kHuman, LOC_HAND, {{kCpu, 1}});
  EXPECT_GT(resolve(card::kFlipUpDestroyDef2000, strong), 0);
  EXPECT_EQ(zone_number(kCpu, 1), kBigFlipper);
  EXPECT_FALSE(face_up(kCpu, 1));
  EXPECT_TRUE(defence(kCpu, 1));
  EXPECT_EQ(life(kCpu), 8000 + 3000);
  EXPECT_TRUE(queued_effects().empty());

  // A face-up target is left alone.
  fresh_board();
  board.monster(kCpu, 0, kFlipper, Pos::Defence);
  ChainLink open = targeting(card::kFlipUpDestroyDef2000, kHuman, LOC_HAND, {{kCpu, 0}});
  EXPECT_EQ(resolve(card::kFlipUpDestroyDef2000, open), 1);
  EXPECT_EQ(zone_number(kCpu, 0), kFlipper);
}

TEST_F(Removals, Card1545JudgesTheSetCardThenGoesBackIntoTheDeck) {
  constexpr CardNumber kReadyTrap = card::kBurn500PerFoeMonster;  // may be activated at any time once set a turn
  enum class Then { Activated, Destroyed, SetAgain };
  struct Case {
    CardNumber target;
    bool spared_mark;
    Then then;
  };
  const Case cases[] = {
      {kReadyTrap, false, Then::Activated},
      {kTrap, false, Then::Destroyed},   // a trap that cannot be activated now
      {kSpell, false, Then::SetAgain},   // not a trap
      {kTrap, true, Then::SetAgain},     // card 689 spared the set traps
      {kReadyTrap, true, Then::SetAgain},
  };
  for (const Case& c : cases) {
    fresh_board().deck(kHuman, {kRam});
    board.spell(kHuman, 5, card::kProbesSetCard);
    board.spell(kCpu, 7, c.target, Face::Down).state |= zone_state::kReady;
    ChainLink link = targeting(card::kProbesSetCard, kHuman, 5, {{kCpu, 7}});
    if (c.spared_mark) link.info |= kSetTrapsSpared;
    EXPECT_GT(resolve(card::kProbesSetCard, link), 0);
    EXPECT_EQ(duel.rec.chain.pending_count, c.then == Then::Activated ? 1 : 0) << c.target;
    if (c.then == Then::Activated) {
      EXPECT_EQ(zone_number(kCpu, 7), c.target);
      EXPECT_TRUE(face_up(kCpu, 7));
      EXPECT_EQ(duel.rec.chain.pending[0].card, index_of(c.target));
      EXPECT_EQ(link_location_player(duel.rec.chain.pending[0]), kCpu);
    } else if (c.then == Then::Destroyed) {
      EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD), std::vector<CardNumber>{c.target});
    } else {
      EXPECT_EQ(zone_number(kCpu, 7), c.target);
      EXPECT_FALSE(face_up(kCpu, 7)) << c.target;
    }
    EXPECT_TRUE(zone_is_empty(duel, kHuman, 5));
    EXPECT_EQ(count_of(pile(kHuman, LOC_DECK), card::kProbesSetCard), 1);
    EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);
  }

  // The target gone: 1545 still goes back; negated: it stays.
  fresh_board();
  board.spell(kHuman, 5, card::kProbesSetCard);
  board.spell(kCpu, 7, kTrap, Face::Down);
  ChainLink lost = targeting(card::kProbesSetCard, kHuman, 5, {{kCpu, 7}});
  zone_clear(duel, kCpu, 7);
  board.spell(kCpu, 7, kSpell, Face::Down);
  EXPECT_GT(resolve(card::kProbesSetCard, lost), 0);
  EXPECT_FALSE(face_up(kCpu, 7));
  EXPECT_EQ(count_of(pile(kHuman, LOC_DECK), card::kProbesSetCard), 1);
  fresh_board();
  board.spell(kHuman, 5, card::kProbesSetCard);
  ChainLink negated = targeting(card::kProbesSetCard, kHuman, 5, {});
  negated.info |= chain_info::kNegated;
  EXPECT_EQ(resolve(card::kProbesSetCard, negated), 1);
  EXPECT_EQ(zone_number(kHuman, 5), card::kProbesSetCard);
}

// ---- banishing ---------------------------------------------------------------------------------

// Both sides played by the CPU, their requests answered as in a duel.
class CpuRemovals : public ResolveTest {
 protected:
  CpuRemovals() { both_cpu(); }
};

TEST_F(CpuRemovals, Cards1157And1158RemoveTheCardAndItsCopiesInBothDecks) {
  struct Case {
    CardNumber card;
    CardNumber target;
    int zone;
    bool copies_follow;
  };
  const Case cases[] = {
      {card::kRemoveSetMonsterCopies, kFlipper, 2, true},  // a monster with a flip effect
      {card::kRemoveSetMonsterCopies, kEffect, 2, false},  // no flip effect
      {card::kRemoveSetSpellZoneCard, kTrap, 7, true},     // a trap
      {card::kRemoveSetSpellZoneCard, kSpell, 7, false},   // a spell
  };
  for (const Case& c : cases) {
    fresh_board().deck(kHuman, {c.target, kRam, c.target}).deck(kCpu, {c.target, kGolem});
    both_cpu();
    if (c.zone < 5) {
      board.monster(kCpu, c.zone, c.target, Pos::Defence, Face::Down);
    } else {
      board.spell(kCpu, c.zone, c.target, Face::Down);
    }
    ChainLink link = targeting(c.card, kHuman, LOC_HAND, {{kCpu, c.zone}});
    EXPECT_GT(resolve(c.card, link), 0) << c.card;
    EXPECT_TRUE(zone_is_empty(duel, kCpu, c.zone));
    EXPECT_EQ(count_of(pile(kCpu, LOC_REMOVED), c.target), c.copies_follow ? 2 : 1) << c.card << " " << c.target;
    EXPECT_EQ(count_of(pile(kHuman, LOC_REMOVED), c.target), c.copies_follow ? 2 : 0);
    EXPECT_EQ(pile(kHuman, LOC_DECK).size(), c.copies_follow ? 1u : 3u);
    EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), c.copies_follow ? 2u : 0u);
  }
}

TEST_F(Removals, TheMonstersOfTheBattleLeaveWhereTheyAre) {
  // 255 after a battle in which the defender was destroyed: the attacker
  // from its zone, the defender from the battle's copy.
  board.monster(kHuman, 1, card::kBanishesBothBattlers);
  board.monster(kCpu, 2, kSentinel);
  BattleRecord& b = duel.rec.battle;
  b.flags =
      battle_flag::kDefenderPlayer | 1u << battle_flag::kAttackerZoneShift | 2u << battle_flag::kDefenderZoneShift;
  const auto side_flags = [&](int player, int zone) {
    return static_cast<u16>(player | zone << battle_side::kZoneShift |
                            card_word_handle(zone_record(duel, player, zone).card) << battle_side::kHandleShift);
  };
  b.sides[kHuman].flags = side_flags(kHuman, 1);
  b.sides[kCpu].flags = side_flags(kCpu, 2) | battle_side::kDestroyed;
  evt_post(duel, event_code_word(EVT_BATTLE_LEAVE_ZONE, kCpu), 2, 1);
  play_events();
  ChainLink link = link_of(card::kBanishesBothBattlers, kHuman, 1, SOURCE_ON_FIELD);
  link.info |= chain_info::kNegated;  // runs when negated
  EXPECT_EQ(resolve(card::kBanishesBothBattlers, link), 1);
  EXPECT_EQ(pile(kHuman, LOC_REMOVED), std::vector<CardNumber>{card::kBanishesBothBattlers});
  EXPECT_EQ(pile(kCpu, LOC_REMOVED), std::vector<CardNumber>{kSentinel});
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 1));

  // 1049: the attacker returns to the hand while it still stands where it
  // attacked from; one that was replaced there, or destroyed, stays put.
  for (const bool replaced : {false, true}) {
    fresh_board();
    board.monster(kHuman, 0, kCrusher);
    board.monster(kCpu, 0, card::kBouncesAttacker);
    duel.rec.battle.sides[kHuman].flags = side_flags(kHuman, 0);
    if (replaced) {
      zone_clear(duel, kHuman, 0);
      board.monster(kHuman, 0, kRam);
    }
    ChainLink bounce = link_of(card::kBouncesAttacker, kCpu, 0, SOURCE_ON_FIELD);
    EXPECT_EQ(resolve(card::kBouncesAttacker, bounce), 1);
    EXPECT_EQ(zone_is_empty(duel, kHuman, 0), !replaced);
    EXPECT_EQ(pile(kHuman, LOC_HAND), replaced ? std::vector<CardNumber>{} : std::vector<CardNumber>{kCrusher});
  }
}

TEST_F(Removals, GraveyardPicksAreRemovedFromPlayOnePerCall) {
  // 1024 picked two of the opponent's graveyard and one of P's.
  board.grave(kCpu, {kGolem, kRam}).grave(kHuman, {kSentinel});
  ChainLink link = link_of(card::kRemoveFiveGraveCards, kHuman, LOC_HAND);
  for (auto [player, at] : {std::pair{kCpu, 0}, std::pair{kCpu, 1}, std::pair{kHuman, 0}})
    eff_add_target(link, card_word_handle(duel.rec.player(player).graveyard[static_cast<std::size_t>(at)]));
  EXPECT_EQ(resolve(card::kRemoveFiveGraveCards, link), 4) << "one call per pick, then the end";
  EXPECT_TRUE(pile(kCpu, LOC_GRAVEYARD).empty());
  EXPECT_TRUE(pile(kHuman, LOC_GRAVEYARD).empty());
  EXPECT_EQ(pile(kCpu, LOC_REMOVED).size(), 2u);
  EXPECT_EQ(pile(kHuman, LOC_REMOVED), std::vector<CardNumber>{kSentinel});

  // A pick that left the graveyard meanwhile is skipped.
  fresh_board().grave(kCpu, {kGolem, kRam});
  link = link_of(card::kRemoveTwoFoeGraveMonsters, kHuman, LOC_HAND);
  eff_add_target(link, card_word_handle(duel.rec.player(kCpu).graveyard[0]));
  eff_add_target(link, card_word_handle(duel.rec.player(kCpu).graveyard[1]));
  loc_banish_grave_card(duel, kCpu, duel.rec.player(kCpu).graveyard[0], 0);
  play_events();
  EXPECT_GT(resolve(card::kRemoveTwoFoeGraveMonsters, link), 0);
  EXPECT_TRUE(pile(kCpu, LOC_GRAVEYARD).empty());
  EXPECT_EQ(pile(kCpu, LOC_REMOVED).size(), 2u);

  // With a card-1551 link the picks are P's own monsters.
  fresh_board().grave(kCpu, {kGolem});
  board.card_link(kHuman, kPlayerRecordZone, card::kBanishFromField);
  board.monster(kHuman, 0, kRam);
  board.monster(kHuman, 1, kSentinel);
  link = targeting(card::kGraveyardShield, kHuman, LOC_HAND, {{kHuman, 1}});
  EXPECT_GT(resolve(card::kGraveyardShield, link), 0);
  EXPECT_EQ(zone_number(kHuman, 0), kRam);
  EXPECT_EQ(pile(kHuman, LOC_REMOVED), std::vector<CardNumber>{kSentinel});
  EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD), std::vector<CardNumber>{kGolem});

  // Card 1511 face up on the opponent's side forbids it.
  fresh_board().grave(kCpu, {kGolem});
  board.monster(kCpu, 0, card::kGraveyardShield);
  link = link_of(card::kRemoveTwoFoeGraveMonsters, kHuman, LOC_HAND);
  eff_add_target(link, card_word_handle(duel.rec.player(kCpu).graveyard[0]));
  EXPECT_EQ(resolve(card::kRemoveTwoFoeGraveMonsters, link), 1);
  EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD), std::vector<CardNumber>{kGolem});
}

// ---- destroy, then more ------------------------------------------------------------------------

TEST_F(Removals, Card1094DestroysThenAHumanMaySetASpellFromTheHand) {
  board.hand(kHuman, {kGolem, kSpell});
  board.spell(kCpu, 6, kTrap, Face::Down);
  ChainLink link = targeting(card::kDestroyThenSetFromHand, kHuman, LOC_HAND, {{kCpu, 6}});
  // Yes to the question: the human is asked for the hand card (the request
  // waits for his pointer; here its answer is given as the request gives it).
  const auto machine = record(card::kDestroyThenSetFromHand).resolve;
  EXPECT_EQ(resolve(card::kDestroyThenSetFromHand, link, {wait(), wait(), answer(1)}, 3), 0) << "waits for the request";
  EXPECT_TRUE(req_pending(duel));
  duel.rec.state.request = PlayerRequest{};
  duel.rec.state.request.result[0] = 1;  // the spell
  EXPECT_EQ(machine(duel, link, nullptr) & 0xFF, kResolveAfterEvents);
  play_events();
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 6));
  EXPECT_EQ(zone_number(kHuman, 5), kSpell);
  EXPECT_FALSE(face_up(kHuman, 5)) << "set";
  EXPECT_EQ(pile(kHuman, LOC_HAND), std::vector<CardNumber>{kGolem});

  // A no sets nothing; the CPU declines; nothing to set: no question.
  for (int player : {kHuman, kCpu}) {
    fresh_board().hand(player, {kSpell});
    ChainLink no = targeting(card::kDestroyThenSetFromHand, player, LOC_HAND, {});
    EXPECT_GT(resolve(card::kDestroyThenSetFromHand, no, {wait(), wait(), answer(0)}), 0);
    EXPECT_EQ(pile(player, LOC_HAND), std::vector<CardNumber>{kSpell});
  }
  fresh_board().hand(kHuman, {kGolem});
  ChainLink monsters_only = targeting(card::kDestroyThenSetFromHand, kHuman, LOC_HAND, {});
  EXPECT_EQ(resolve(card::kDestroyThenSetFromHand, monsters_only), 2);
}

TEST_F(CpuRemovals, Card1097DestroysTheFaceUpMonstersOfTheChosenAttribute) {
  // P's strongest monsters are blaze: the opponent CPU chooses blaze among
  // the two declared (P declares the attributes of his opponent's two
  // strongest, both blaze, and one more).
  board.monster(kHuman, 0, kCrusher);
  board.monster(kHuman, 1, kSentinel);
  board.monster(kHuman, 2, kRam);                            // umbral
  board.monster(kCpu, 0, kCrusher);
  board.monster(kCpu, 1, kHerald);
  board.monster(kCpu, 2, kSentinel, Pos::Defence, Face::Down);  // set: spared
  ChainLink link = link_of(card::kDestroyChosenAttribute, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kDestroyChosenAttribute, link), 0);
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 0));
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 1));
  EXPECT_EQ(zone_number(kHuman, 2), kRam);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 0));
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 1));
  EXPECT_EQ(zone_number(kCpu, 2), kSentinel);
}

// ---- the coin -------------------------------------------------------------------------------------

TEST_F(Removals, Card15RightCallDestroysTheOpponentsMonstersWrongCallItsOwn) {
  // The CPU calls; seeds are tried until both results were seen.
  bool seen[2] = {false, false};
  for (u32 seed = 1; seed < 40 && !(seen[0] && seen[1]); ++seed) {
    fresh_board();
    duel.rec.random.seed(seed);
    board.monster(kCpu, 0, card::kCoinTossBoardWipe);
    board.monster(kCpu, 1, kCrusher);
    board.monster(kHuman, 0, kSentinel);
    ChainLink link = link_of(card::kCoinTossBoardWipe, kCpu, 0, SOURCE_ON_FIELD);
    EXPECT_GT(resolve(card::kCoinTossBoardWipe, link), 0);
    ASSERT_EQ(posted(EVT_COIN_TOSS).size(), 1u);
    const DuelEvent toss = posted(EVT_COIN_TOSS)[0];
    const bool right = toss.param1 == toss.param2;
    seen[right ? 1 : 0] = true;
    if (right) {
      EXPECT_TRUE(zone_is_empty(duel, kHuman, 0));
      EXPECT_EQ(zone_number(kCpu, 1), kCrusher);
      EXPECT_EQ(life(kCpu), 8000);
    } else {
      EXPECT_EQ(zone_number(kHuman, 0), kSentinel);
      EXPECT_TRUE(zone_is_empty(duel, kCpu, 0));
      EXPECT_TRUE(zone_is_empty(duel, kCpu, 1));
      EXPECT_EQ(life(kCpu), 8000 - duel_half_down(400 + 1550));
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(Removals, Card15LetsAHumanTributeCard34ToSummonCard1202AndTakeASpell) {
  board.monster(kHuman, 0, card::kCoinTossBoardWipe);
  board.monster(kHuman, 1, card::kEffectlessComboBrute);
  board.monster(kCpu, 0, kSentinel);
  board.deck(kHuman, {kRam, card::kEffectOnlySummon, kSpell});
  screen.decide_choice = [](Duel& d, int, int) { set_choice_cursor(d, 0); };
  // The toss comes first from the duel's generator: call what it will show.
  DuelRecords probe = duel.rec;
  const u16 call = static_cast<u16>(duel_rand_below(probe, 2));
  ChainLink link = link_of(card::kCoinTossBoardWipe, kHuman, 0, SOURCE_ON_FIELD);
  // The call; yes to the tribute; the prompt's OK; the pointer on card 34.
  EXPECT_GT(resolve(card::kCoinTossBoardWipe, link, {wait(), answer(call), wait(), answer(1), pick(kHuman, 1)}), 0);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 0));
  EXPECT_EQ(count_of(pile(kHuman, LOC_GRAVEYARD), card::kEffectlessComboBrute), 1);
  EXPECT_EQ(count_of(pile(kHuman, LOC_GRAVEYARD), card::kCoinTossBoardWipe), 0);
  EXPECT_EQ(zone_number(kHuman, 1), card::kEffectOnlySummon) << "summoned into the freed zone";
  EXPECT_EQ(pile(kHuman, LOC_HAND), std::vector<CardNumber>{kSpell});
  EXPECT_EQ(pile(kHuman, LOC_DECK), std::vector<CardNumber>{kRam});
  EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);
}

// The words a human reads while a resolving card asks for a pick name the
// pick: the monster tributed, the monster hidden among the decoys.
TEST_F(Removals, ThePickPromptsOfResolvingCardsNameThePick) {
  const std::string viper(duel.cards().card_name(index_of(card::kEffectlessComboBrute)));
  board.monster(kHuman, 0, card::kCoinTossBoardWipe);
  board.monster(kHuman, 1, card::kEffectlessComboBrute);
  board.monster(kCpu, 0, kSentinel);
  board.deck(kHuman, {kRam, card::kEffectOnlySummon, kSpell});
  DuelRecords probe = duel.rec;
  const u16 call = static_cast<u16>(duel_rand_below(probe, 2));
  ChainLink wipe = link_of(card::kCoinTossBoardWipe, kHuman, 0, SOURCE_ON_FIELD);
  // The call and yes to the tribute: the pick of the tribute waits.
  EXPECT_EQ(resolve(card::kCoinTossBoardWipe, wipe, {wait(), answer(call), wait(), answer(1)}, 8), 0);
  EXPECT_EQ(message(), "Select the " + viper + " to tribute.");

  fresh_board();
  board.spell(kHuman, 5, card::kBattleDecoys);
  board.monster(kHuman, 0, kSentinel);
  board.deck(kHuman, {card::kControlFoeUntilTurnEnd, card::kCoinTossRefillHand});
  duel.rec.state.turn_word = static_cast<u16>(kCpu | PHASE_BATTLE << turn_word::kPhaseShift);
  ChainLink decoys = link_of(card::kBattleDecoys, kHuman, 5);
  EXPECT_EQ(resolve(card::kBattleDecoys, decoys, {}, 3), 0) << "the pick of the hidden monster waits";
  EXPECT_EQ(message(), "Select one of your monsters.");
}

}  // namespace
}  // namespace effects::testing
