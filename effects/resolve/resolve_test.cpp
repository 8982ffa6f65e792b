/*
 * Runs the resolution callbacks of single cards on small boards built by hand and checks what they
 * leave behind in zones, piles, life points and posted events. A test places cards, builds a chain
 * link with link_of() or targeting(), hands it to resolve() and then reads the duel back. Targets
 * are named when the link is built, so the order of placing, linking and changing the board is
 * part of what several tests express. Table tests call fresh_board() per case to keep leftovers of
 * one case out of the next. The last two tests walk resolve_slots() instead of naming cards, so a
 * newly listed callback falls under them without an edit here.
 */
#include <gtest/gtest.h>

#include <set>

#include "effects/cards/card_rule_table.h"
#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_fixture.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_stats.h"
#include "engine/state/trigger_list.h"
#include "engine/state/zone_links.h"

namespace effects::testing {
namespace {

// The printed stats of these cards are used as plain numbers further down: the 1550 of kCrusher is
// subtracted from 8000 in the card 939 test and is part of the sum halved in the card 731 test.
// Swapping a constant for another card means working those results out again.
constexpr CardNumber kGolem = card::kNormalSorcerer650;  // umbral sorcerer, 650/700
constexpr CardNumber kSentinel = card::kNormalPyre1350;  // blaze pyre, 1350/800
constexpr CardNumber kCrusher = card::kNormalSorcerer1550;  // sorcerer, 1550/1350
constexpr CardNumber kRam = card::kNormalWyrm1350;  // level 4, 1350/1300
constexpr CardNumber kKnight = card::kNormalKnight800;  // a type-1 monster, 800/600
constexpr CardNumber kFlipper = card::kFlipDestroysMonster;  // a flip effect monster
constexpr CardNumber kEffect = card::kRiseBouncesFoeMonster;  // an effect monster without flip effect
constexpr CardNumber kTrap = card::kDestroyBothLoseAtk;  // a normal trap
constexpr CardNumber kSpell = card::kDestroyAllFoeMonsters;  // a normal spell
constexpr CardNumber kTypeLock = card::kKnightsToDefence;  // continuous spell: type-1 monsters keep defence position

using Steps = ResolveTest;

// ---- the shared discipline --------------------------------------------------------------

TEST_F(Steps, NegatedLinksEndWithoutEffectExceptTheMachinesThatRunWhenNegated) {
  // acts tells whether the callback still does its work on a negated link. In either case the link
  // has to end after one step.
  struct Case {
    CardNumber card;
    bool acts;
  };
  for (const Case c : {Case{card::kLoweredDestroysFoe, false}, Case{card::kRiseBouncesFoeMonster, false}, Case{card::kUnstoppableBounce, true},
                       Case{card::kFlipChangesPosition, true}}) {
    fresh_board();
    board.monster(kCpu, 2, kSentinel);
    ChainLink link = targeting(c.card, kHuman, LOC_HAND, {{kCpu, 2}});
    link.info |= chain_info::kNegated;
    EXPECT_EQ(resolve(c.card, link), 1) << c.card;
    // Two kinds of change count here: the monster is no longer in its zone, or it still is but now
    // lies in defence position. Checking the number alone would miss a callback that only turns
    // its target.
    const bool changed = zone_number(kCpu, 2) != kSentinel || defence(kCpu, 2);
    EXPECT_EQ(changed, c.acts) << c.card;
  }
}

TEST_F(Steps, ALostTargetIsNeverReplacedByTheCardNowInItsZone) {
  // The target left and another monster took its zone; another was taken by
  // the other side; the third is still there.
  board.monster(kCpu, 0, kSentinel);
  board.monster(kCpu, 1, kGolem);
  // Both links are built while their targets still stand in place. Everything after this changes
  // the board under links that already exist, which is the situation being tested.
  ChainLink replaced = targeting(card::kLoweredDestroysFoe, kHuman, LOC_HAND, {{kCpu, 0}});
  ChainLink moved = targeting(card::kLoweredDestroysFoe, kHuman, LOC_HAND, {{kCpu, 1}});
  zone_clear(duel, kCpu, 0);
  board.monster(kCpu, 0, kCrusher);
  // The card word is copied out before the zone is cleared, and the same word is then placed on
  // the other side. What arrives there is therefore the very card the link named, not just another
  // one with the same number.
  const CardWord golem = zone_record(duel, kCpu, 1).card;
  zone_clear(duel, kCpu, 1);
  zone_place_monster(duel, kHuman, 1, golem, false, true);

  EXPECT_EQ(resolve(card::kLoweredDestroysFoe, replaced), 1);
  EXPECT_EQ(resolve(card::kLoweredDestroysFoe, moved), 1);
  EXPECT_EQ(zone_number(kCpu, 0), kCrusher);
  EXPECT_EQ(zone_number(kHuman, 1), kGolem);
  EXPECT_TRUE(pile(kCpu, LOC_GRAVEYARD).empty());
  EXPECT_TRUE(pile(kHuman, LOC_GRAVEYARD).empty());

  // This link is built after kCrusher took the zone, so its target is current. Its success shows
  // that the first link failed because its target was stale, not because kCrusher or zone 0 could
  // not be hit.
  ChainLink kept = targeting(card::kLoweredDestroysFoe, kHuman, LOC_HAND, {{kCpu, 0}});
  EXPECT_EQ(resolve(card::kLoweredDestroysFoe, kept), 1);
  EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD), std::vector<CardNumber>{kCrusher});
}

TEST_F(Steps, AMachineThatPostsAndReturnsAStepEndsAfterItsEventsHavePlayed) {
  board.monster(kCpu, 0, kSentinel);
  board.monster(kCpu, 3, kGolem, Pos::Defence, Face::Down);
  board.monster(kHuman, 0, kCrusher);
  ChainLink link = link_of(card::kDestroyAllFoeMonsters, kHuman, LOC_HAND);
  // The callback is called directly here rather than through resolve(), to look at the duel
  // between two steps. That makes the test responsible for the step word: it has to hold the start
  // step now and the returned step before the second call.
  duel.rec.chain.effect_step = kEffectStepStart;
  EXPECT_EQ(record(card::kDestroyAllFoeMonsters).resolve(duel, link, nullptr), kEffectStepStart - 1);
  EXPECT_EQ(zone_number(kCpu, 0), kSentinel) << "the destruction is played as events";
  // The first call only posted the destruction, so the zones empty here. Without this the second
  // call would still end with 0, but the checks on the empty zones would fail.
  play_events();
  duel.rec.chain.effect_step = kEffectStepStart - 1;
  EXPECT_EQ(record(card::kDestroyAllFoeMonsters).resolve(duel, link, nullptr), 0);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 0));
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 3));
  EXPECT_EQ(zone_number(kHuman, 0), kCrusher);
}

TEST_F(Steps, TheCounterAndFlagsKeepTheLowBytesOfTheirWords) {
  duel.rec.chain.effect_step = 0x0080;
  duel.rec.chain.effect_flags = 0x4200;
  // The counter shares a word with the step and sits in its high byte, so 0x0080 becomes 0x0780:
  // the step still reads 128 and the counter 7. The flags take the low byte of their own word,
  // 0x4200 becoming 0x4203, which leaves 0x42 above them.
  set_resolve_counter(duel, 7);
  set_resolve_flags(duel, 3);
  EXPECT_EQ(resolve_step(duel), 128);
  EXPECT_EQ(resolve_counter(duel), 7);
  EXPECT_EQ(resolve_flags(duel), 3);
  EXPECT_EQ(duel.rec.chain.effect_flags >> 8, 0x42) << "the cost step is left alone";
}

// ---- destruction, banishing, returning ------------------------------------------------------

TEST_F(Steps, OneTargetRowsTestTheirCardBeforeActing) {
  // destination is read only when acts is true, so the 0 in the sparing rows carries no meaning.
  // Zones below 5 are filled as monster zones, the others as spell and trap zones.
  struct Case {
    CardNumber card;
    CardNumber target;
    Face face;
    int zone;
    bool acts;
    int destination;
    bool copy_on_own_side = false;  // a copy of the target stands first on the player's own field
  };
  const Case cases[] = {
      {card::kRiseBouncesFoeMonster, kSentinel, Face::Up, 1, true, LOC_HAND},
      {card::kLoweredDestroysFoe, kSentinel, Face::Up, 1, true, LOC_GRAVEYARD},
      {card::kLoweredDestroysFoe, kSentinel, Face::Up, 1, true, LOC_GRAVEYARD, true},
      {card::kSummonDestroysKnight, kKnight, Face::Up, 1, true, LOC_GRAVEYARD},
      {card::kSummonDestroysKnight, kSentinel, Face::Up, 1, false, 0},  // not type 1
      {card::kSummonDestroysKnight, kKnight, Face::Down, 1, false, 0},  // face-down
      {card::kDestroyFaceUpTrap, kTrap, Face::Up, 6, true, LOC_GRAVEYARD},
      {card::kDestroyFaceUpTrap, kSpell, Face::Up, 6, false, 0},
      {card::kDestroyFaceUpTrap, kTrap, Face::Down, 6, false, 0},
  };
  for (const Case& c : cases) {
    fresh_board();
    if (c.zone < 5) {
      board.monster(kCpu, c.zone, c.target, c.face == Face::Up ? Pos::Attack : Pos::Defence, c.face);
    } else {
      board.spell(kCpu, c.zone, c.target, c.face);
    }
    // The copy goes to zone 0 of the link's player while the target stands in zone 1 of the other
    // side. A callback that searched the field for the target's number, starting with its own
    // player, would find the copy first.
    if (c.copy_on_own_side) board.monster(kHuman, 0, c.target);
    ChainLink link = targeting(c.card, kHuman, LOC_HAND, {{kCpu, c.zone}});
    resolve(c.card, link);
    EXPECT_EQ(zone_is_empty(duel, kCpu, c.zone), c.acts) << c.card << " on " << c.target;
    // The pile is looked up on the CPU's side, since the card goes to the side it stood on and not
    // to the player who resolves the link. Comparing the whole pile also rules out a second card
    // arriving with it.
    if (c.acts) {
      EXPECT_EQ(pile(kCpu, c.destination), std::vector<CardNumber>{c.target}) << c.card;
    }
    if (c.copy_on_own_side) {
      EXPECT_EQ(zone_number(kHuman, 0), c.target) << c.card << " hit the copy of its target";
      EXPECT_TRUE(pile(kHuman, c.destination).empty()) << c.card;
    }
  }
}

// The same card is run for both players: kDestroyAllFoeMonsters empties the CPU's zone 0 when the
// human resolves it and the human's zone 0 when the CPU does. A callback with a fixed side would
// pass only one of the two rows.
TEST_F(Steps, ZoneSetsAreRelativeToTheLinksPlayer) {
  struct Case {
    CardNumber card;
    int player;
    std::vector<std::pair<int, int>> emptied;
  };
  const Case cases[] = {
      {card::kDestroyAllFoeMonsters, kHuman, {{kCpu, 0}}},
      {card::kDestroyAllFoeMonsters, kCpu, {{kHuman, 0}}},
      {card::kDestroyAllMonsters, kHuman, {{kHuman, 0}, {kCpu, 0}}},
      {card::kDestroyFoeSpellTraps, kCpu, {{kHuman, 5}}},
      {card::kDestroySpellTrapAndField, kHuman, {{kHuman, 5}, {kCpu, 5}}},
      {card::kDiscardFiveWipeField, kHuman, {{kHuman, 0}, {kHuman, 5}, {kCpu, 0}, {kCpu, 5}}},
  };
  for (const Case& c : cases) {
    fresh_board();
    for (int p = 0; p < 2; ++p) {
      board.monster(p, 0, kGolem);
      board.spell(p, 5, kSpell, Face::Down);
    }
    ChainLink link = link_of(c.card, c.player, LOC_HAND);
    // Two steps, because the first posts the events and the second runs once they have played and
    // ends the link.
    EXPECT_EQ(resolve(c.card, link), 2) << c.card;
    for (int p = 0; p < 2; ++p)
      for (int z : {0, 5}) {
        // All four filled zones are compared with the list, the ones that must stay as well as the
        // ones that must go. Destroying too much fails here just like destroying too little.
        const bool emptied = std::ranges::count(c.emptied, std::pair{p, z}) > 0;
        EXPECT_EQ(zone_is_empty(duel, p, z), emptied) << c.card << " player " << p << " zone " << z;
      }
  }
}

TEST_F(Steps, CardReturningSpellsAndTrapsLeavesItsOwnZone) {
  board.spell(kHuman, 5, card::kReturnSpellZonesToHand);
  board.spell(kHuman, 6, kSpell, Face::Down);
  board.spell(kCpu, 7, kTrap, Face::Down);
  // The link's location is 5, the zone of the resolving card itself. That zone is left out, while
  // the other cards return to the hand of the side they stood on.
  ChainLink link = link_of(card::kReturnSpellZonesToHand, kHuman, 5);
  resolve(card::kReturnSpellZonesToHand, link);
  EXPECT_EQ(zone_number(kHuman, 5), card::kReturnSpellZonesToHand);
  EXPECT_EQ(pile(kHuman, LOC_HAND), std::vector<CardNumber>{kSpell});
  EXPECT_EQ(pile(kCpu, LOC_HAND), std::vector<CardNumber>{kTrap});
}

TEST_F(Steps, SeveralTargetsActOnTheValidOnesOrOnNoneForCard1005) {
  // 1005 with one of its three targets gone destroys nothing.
  board.monster(kHuman, 0, kGolem);
  board.monster(kHuman, 1, kRam);
  board.monster(kCpu, 2, kSentinel);
  ChainLink all_three = targeting(card::kDestroyTwoOwnOneFoe, kHuman, LOC_HAND, {{kHuman, 0}, {kHuman, 1}, {kCpu, 2}});
  ChainLink one_lost = all_three;
  // The target is removed after the links were built. The other two are still valid, yet both must
  // stay, because this card acts on its three targets together or not at all.
  zone_clear(duel, kHuman, 1);
  resolve(card::kDestroyTwoOwnOneFoe, one_lost);
  EXPECT_EQ(zone_number(kHuman, 0), kGolem);
  EXPECT_EQ(zone_number(kCpu, 2), kSentinel);

  board.monster(kHuman, 1, kRam);
  // With the board whole again, a new link names three present targets and all of them go. Without
  // this half, a callback that never destroyed anything would pass the test.
  ChainLink fresh = targeting(card::kDestroyTwoOwnOneFoe, kHuman, LOC_HAND, {{kHuman, 0}, {kHuman, 1}, {kCpu, 2}});
  resolve(card::kDestroyTwoOwnOneFoe, fresh);
  for (auto [p, z] : {std::pair{kHuman, 0}, {kHuman, 1}, {kCpu, 2}}) EXPECT_TRUE(zone_is_empty(duel, p, z));
}

TEST_F(Steps, Card585DestroysOnlyTheTargetsThatStillPassItsFilter) {
  board.monster(kHuman, 0, card::kFlipDestroysTwoSet);
  board.spell(kCpu, 5, kSpell, Face::Down);
  board.spell(kCpu, 6, kTrap, Face::Down);
  ChainLink link = targeting(card::kFlipDestroysTwoSet, kHuman, 0, {{kCpu, 5}, {kCpu, 6}}, SOURCE_ON_FIELD);
  // The state bit is set directly, so the trap stays the same card in the same zone and remains a
  // target the link can find. Only the card's own filter can reject it now, and unlike card 1005
  // it still destroys the other target.
  zone_record(duel, kCpu, 6).state |= zone_state::kFaceUp;  // turned face up since
  resolve(card::kFlipDestroysTwoSet, link);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 5));
  EXPECT_EQ(zone_number(kCpu, 6), kTrap);
}

TEST_F(Steps, PeeksDestroyOnlyWhatTheirRuleNames) {
  // spared_mark sets bit 4 of the link's info word before it resolves. The look still happens
  // then, but even a card that fits the rule is kept.
  struct Case {
    CardNumber card;
    CardNumber target;
    Face face;
    bool spared_mark;
    bool destroyed;
  };
  const Case cases[] = {
      {card::kFlipTrapHunterReptile, kTrap, Face::Down, false, true},
      {card::kFlipTrapHunterReptile, kSpell, Face::Down, false, false},
      {card::kFlipTrapHunterReptile, kTrap, Face::Up, false, true},
      {card::kFlipTrapHunterReptile, kSpell, Face::Up, false, false},
      {card::kFlipTrapHunterReptile, kTrap, Face::Down, true, false},  // marked by card 689: turned back, nothing destroyed
      {card::kFlipTrapHunterBrute, kTrap, Face::Down, true, false},
      {card::kFlipDestroysNonTrap, kTrap, Face::Down, false, false},
      {card::kFlipDestroysNonTrap, kSpell, Face::Down, false, true},
      {card::kDestroySpellZoneNonTrap, kTrap, Face::Up, false, false},
      {card::kDestroySpellZoneNonTrap, kSpell, Face::Up, false, true},
  };
  for (const Case& c : cases) {
    fresh_board();
    // The flip events read below must come from this case alone, otherwise an earlier look would
    // make a face-up case appear to have flipped its card.
    shell.log.clear();
    board.spell(kCpu, 7, c.target, c.face);
    ChainLink link = targeting(c.card, kHuman, LOC_HAND, {{kCpu, 7}});
    if (c.spared_mark) link.info |= 1u << 4;
    resolve(c.card, link);
    EXPECT_EQ(zone_is_empty(duel, kCpu, 7), c.destroyed) << c.card << " on " << c.target;
    const auto flips = posted(EVT_CARD_FLIP);
    if (c.face == Face::Down) {
      // front() and back() on an empty list are undefined, so this has to be an ASSERT. It leaves
      // the whole test, and the remaining rows are then not run.
      ASSERT_FALSE(flips.empty()) << c.card;
      EXPECT_EQ(flips.front().param2, 1) << "the look shows the face";
      if (!c.destroyed) {
        EXPECT_EQ(flips.back().param2, 0) << "a spared card is turned back";
      }
      if (!c.destroyed) {
        EXPECT_FALSE(face_up(kCpu, 7));
      }
    } else {
      EXPECT_TRUE(flips.empty()) << "a face-up card is judged without a look";
    }
  }
}

TEST_F(Steps, Card1337LooksOverThreeStepsAndDestroysOnlyAnEffectMonster) {
  for (const CardNumber set : {kEffect, kGolem}) {
    fresh_board();
    board.monster(kCpu, 1, set, Pos::Defence, Face::Down);
    ChainLink link = targeting(card::kFlipDestroysSetEffect, kHuman, LOC_HAND, {{kCpu, 1}});
    link.info |= chain_info::kNegated;  // it runs when negated
    // Three steps are expected for both monsters: the sequence is equally long whether the look
    // ends in destruction or in turning the card back.
    EXPECT_EQ(resolve(card::kFlipDestroysSetEffect, link), 3);
    EXPECT_EQ(zone_is_empty(duel, kCpu, 1), set == kEffect) << set;
    if (set == kGolem) {
      EXPECT_FALSE(face_up(kCpu, 1));
    }
  }
}

TEST_F(Steps, Card39WithoutAFaceUpTypeLockChangesNoPosition) {
  board.monster(kHuman, 0, kKnight, Pos::Defence);
  board.spell(kCpu, 6, kTypeLock, Face::Down);
  ChainLink link = link_of(card::kFlipBreaksKnightOath, kHuman, 0, SOURCE_ON_FIELD);
  EXPECT_EQ(resolve(card::kFlipBreaksKnightOath, link), 2);
  EXPECT_TRUE(defence(kHuman, 0));
  EXPECT_EQ(zone_number(kCpu, 6), kTypeLock);

  // The lock is turned face up in place, and this alone changes the outcome. The run now takes
  // three steps instead of two: the lock is destroyed and the knight, no longer held in defence
  // position, turns to attack.
  zone_record(duel, kCpu, 6).state |= zone_state::kFaceUp;
  ChainLink again = link_of(card::kFlipBreaksKnightOath, kHuman, 0, SOURCE_ON_FIELD);
  EXPECT_EQ(resolve(card::kFlipBreaksKnightOath, again), 3);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 6));
  EXPECT_FALSE(defence(kHuman, 0)) << "the freed knight changes to attack position";
}

TEST_F(Steps, Card1248SetsItsFlagEvenWhenNegated) {
  board.monster(kHuman, 0, kGolem);
  ChainLink link = targeting(card::kSweepLowerDefFoes, kHuman, LOC_HAND, {{kHuman, 0}});
  // The mark is set before resolving, so the status checked below cannot depend on the effect
  // being allowed to act. It is looked up for the link's own player.
  link.info |= chain_info::kNegated;
  resolve(card::kSweepLowerDefFoes, link);
  EXPECT_TRUE(player_status(duel, kHuman, turn_status::kCannotAttack));
}

TEST_F(Steps, TriggerMonsterMachinesTestTheMonsterStillThere) {
  // The monsters are picked by their stats: kSentinel with 1350 attack is destroyed by
  // kDestroySummoned1000Atk, while kKnight with 800 stays. The two cards named for 500 meet 700
  // defence and 800 attack and spare both.
  struct Case {
    CardNumber card;
    CardNumber monster;
    bool destroyed;
  };
  for (const Case c :
       {Case{card::kDestroySummonedDef500, kGolem, false}, Case{card::kDestroySummonedAtk500, kKnight, false},
        Case{card::kDestroySummoned1000Atk, kSentinel, true}, Case{card::kDestroySummoned1000Atk, kKnight, false}}) {
    fresh_board();
    board.monster(kCpu, 3, c.monster);
    const ZoneRecord& z = zone_record(duel, kCpu, 3);
    ChainLink link = link_of(c.card, kHuman, LOC_HAND);
    // The data word packs the monster that set off the link: its card handle, the side from bit 8
    // (1 for the CPU) and the zone from bit 9 (3). These must match the placement above, so moving
    // the monster means changing this line too.
    link.data = card_word_handle(z.card) | 1u << 8 | 3u << 9;
    resolve(c.card, link);
    EXPECT_EQ(zone_is_empty(duel, kCpu, 3), c.destroyed) << c.card << " on " << c.monster;
  }
}

TEST_F(Steps, Card939DestroysAndBothPlayersLoseTheTargetsAtk) {
  board.monster(kCpu, 2, kCrusher);
  board.spell(kHuman, 6, card::kDestroyBothLoseAtk, Face::Down);
  ChainLink link = targeting(card::kDestroyBothLoseAtk, kHuman, 6, {{kCpu, 2}});
  resolve(card::kDestroyBothLoseAtk, link);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 2));
  // Both players end at 6450, although the monster belonged to one side only.
  EXPECT_EQ(life(kCpu), 8000 - 1550);
  EXPECT_EQ(life(kHuman), 8000 - 1550);
}

TEST_F(Steps, Card1319BanishesAndLeavesAReturnLink) {
  board.monster(kHuman, 2, kCrusher);
  const CardWord card = zone_record(duel, kHuman, 2).card;
  ChainLink link = targeting(card::kRemoveUntilStandby, kHuman, LOC_HAND, {{kHuman, 2}});
  resolve(card::kRemoveUntilStandby, link);
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 2));
  EXPECT_EQ(pile(kHuman, LOC_REMOVED), std::vector<CardNumber>{kCrusher});
  // The pile of removed cards would look the same after a lasting banishment. The card link kept
  // for the player is what tells the two apart; the return itself is not played here.
  EXPECT_TRUE(player_has_card_link(duel, kHuman, kCrusher));
  (void)card;
}

// ---- life points ------------------------------------------------------------------------------

TEST_F(Steps, AmountsGoToThePlayerTheRowNames) {
  struct Case {
    CardNumber card;
    u16 work;  // work word 3: the chosen player or an amount
    int human;
    int cpu;
  };
  // Both players start at 8000. The CPU's three hand cards cost it 3 x 200, leaving 7400, and its
  // two monsters 2 x 500, leaving 7000. The 1234 is subtracted in full, so the work word holds the
  // finished amount and is not halved again. Where the word is 0 the damage still lands on the
  // CPU, so it is not read as a choice of the human, who is player 0.
  const Case cases[] = {
      {card::kBurn200, kCpu, 8000, 7800},
      {card::kBurn200, kHuman, 7800, 8000},
      {card::kGiveLife200, kHuman, 8200, 8000},
      {card::kGainLife1000, kCpu, 8000, 9000},
      {card::kBurn300, kCpu, 8000, 7700},
      {card::kTributeBurnHalfAtk, 1234, 8000, 6766},
      {card::kFlipPay2000Burn1000, 0, 8000, 7000},
      {card::kTwoTributeBurn1200, 0, 8000, 6800},
      {card::kBurn200PerFoeHandCard, kCpu, 8000, 7400},  // 200 per card in the chosen player's hand
      {card::kBurn500PerFoeMonster, 0, 8000, 7000},      // 500 per monster of the opponent
  };
  for (const Case& c : cases) {
    fresh_board().hand(kCpu, {kGolem, kGolem, kGolem});
    board.monster(kCpu, 0, kGolem);
    board.monster(kCpu, 1, kSentinel);
    ChainLink link = link_of(c.card, kHuman, LOC_HAND);
    link.targets[0] = c.work;
    resolve(c.card, link);
    EXPECT_EQ(life(kHuman), c.human) << c.card;
    EXPECT_EQ(life(kCpu), c.cpu) << c.card;
  }
}

TEST_F(Steps, Card265AgainstAnEmptyBackRowPostsNothing) {
  // A monster stands on the other side to show that only spell and trap zones are counted.
  board.monster(kCpu, 0, kGolem);
  ChainLink link = link_of(card::kFlipBurnPerFoeSpellTrap, kHuman, 0, SOURCE_ON_FIELD);
  resolve(card::kFlipBurnPerFoeSpellTrap, link);
  EXPECT_EQ(life(kCpu), 8000);
  // Life alone would not prove this, since a posted loss of 0 would also leave 8000.
  EXPECT_TRUE(posted(EVT_LP_LOSS).empty());
}

TEST_F(Steps, Card1140GivesOneGainPerCopyInTheGraveyard) {
  fresh_board().grave(kHuman, {card::kGain1000OnDamage, card::kGain1000OnDamage});
  ChainLink link = link_of(card::kGain1000OnDamage, kHuman, 5);
  resolve(card::kGain1000OnDamage, link);
  const auto gains = posted(EVT_LP_GAIN);
  // The gain arrives as three events, 1000 for the card and 500 for each of the two copies, not as
  // one sum of 2000. The ASSERT protects the indexing below.
  ASSERT_EQ(gains.size(), 3u);
  EXPECT_EQ(gains[0].param1, 1000);
  EXPECT_EQ(gains[1].param1, 500);
  EXPECT_EQ(gains[2].param1, 500);
  EXPECT_EQ(life(kHuman), 10000);
}

TEST_F(Steps, Card731OutsideItsPlayersStandbyOnlyClearsItsUseFlag) {
  board.monster(kHuman, 0, card::kSelfWipeBurnsHalfAtk);
  board.monster(kHuman, 1, kCrusher);
  ChainLink link = link_of(card::kSelfWipeBurnsHalfAtk, kHuman, 0, SOURCE_ON_FIELD);
  resolve(card::kSelfWipeBurnsHalfAtk, link);  // main phase 1
  // The use flag is given back even though the effect does not run, and the monster beside the
  // card stays.
  EXPECT_EQ(posted(EVT_ZONE_USE_FLAG).size(), 1u);
  EXPECT_EQ(zone_number(kHuman, 1), kCrusher);

  // The whole turn word is overwritten: the phase field becomes 1 and all other bits 0, which
  // makes it the human's turn.
  duel.rec.state.turn_word = static_cast<u16>(1 << turn_word::kPhaseShift);  // player 0's standby
  ChainLink standby = link_of(card::kSelfWipeBurnsHalfAtk, kHuman, 0, SOURCE_ON_FIELD);
  resolve(card::kSelfWipeBurnsHalfAtk, standby);
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 0));
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 1));
  // The sum is halved once, not its parts: 300 + 1550 is 1850, half of that is 925, and the CPU is
  // left with 7075.
  EXPECT_EQ(life(kCpu), 8000 - duel_half_up(300 + 1550));
}

TEST_F(Steps, Card461FromTheGraveyardCostsLifeWithoutADamageTrigger) {
  chain_begin_trigger_batch(duel);
  ChainLink off_field = link_of(card::kFlipLife3000Debt5000, kHuman, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  resolve(card::kFlipLife3000Debt5000, off_field);
  EXPECT_EQ(life(kHuman), 3000);
  // This has to be read before the next link resolves, because the burn adds triggers to the same
  // list. The loss from 8000 to 3000 was real but recorded none.
  EXPECT_EQ(trigger_list_count(duel.rec.triggers), 0);
  // The counter-check: 200 points of ordinary effect damage do record a trigger, so the 0 above
  // was not the result of a batch that records nothing.
  ChainLink damage = link_of(card::kBurn200, kCpu, LOC_HAND);  // effect damage does trigger
  resolve(card::kBurn200, damage);
  EXPECT_EQ(life(kHuman), 2800);
  EXPECT_GT(trigger_list_count(duel.rec.triggers), 0);
  // The same card with SOURCE_ON_FIELD gains 3000 instead of losing 5000, ending at 5800. The
  // location given is the hand, so the gain does not require a field location in the link.
  ChainLink flipped = link_of(card::kFlipLife3000Debt5000, kHuman, LOC_HAND, SOURCE_ON_FIELD);
  resolve(card::kFlipLife3000Debt5000, flipped);
  EXPECT_EQ(life(kHuman), 2800 + 3000);
}

// ---- positions and looks -------------------------------------------------------------------------

TEST_F(Steps, Card319FlipsASetDefenceMonsterAndLeavesAnAttackerAlone) {
  board.monster(kCpu, 0, kFlipper, Pos::Defence, Face::Down);
  board.monster(kCpu, 1, kSentinel);
  ChainLink set = targeting(card::kForceFoeToAttackPos, kHuman, LOC_HAND, {{kCpu, 0}});
  resolve(card::kForceFoeToAttackPos, set);
  EXPECT_TRUE(face_up(kCpu, 0));
  EXPECT_FALSE(defence(kCpu, 0));
  // Turning the monster up only queues its flip effect; it has not resolved at this point.
  EXPECT_EQ(queued_effects().size(), 1u) << "its flip effect is queued";

  ChainLink attacker = targeting(card::kForceFoeToAttackPos, kHuman, LOC_HAND, {{kCpu, 1}});
  // Cleared so that the empty log below speaks for this link only: a monster already in attack
  // position gets no event at all, not even one without visible effect.
  shell.log.clear();
  resolve(card::kForceFoeToAttackPos, attacker);
  EXPECT_FALSE(defence(kCpu, 1));
  EXPECT_TRUE(shell.log.empty());
}

TEST_F(Steps, Card1177KeepsATypeOneDefenderWhileTheTypeLockIsInForce) {
  // The lock stands face up on the human's side, yet it holds the CPU's knight. The two monsters
  // of other types swap positions as usual, one in each direction.
  board.spell(kHuman, 5, kTypeLock);
  board.monster(kCpu, 0, kKnight, Pos::Defence);
  board.monster(kCpu, 1, kSentinel, Pos::Defence);
  board.monster(kCpu, 2, kGolem);
  ChainLink link = link_of(card::kChangeFoePositions, kHuman, LOC_HAND);
  resolve(card::kChangeFoePositions, link);
  EXPECT_TRUE(defence(kCpu, 0));
  EXPECT_FALSE(defence(kCpu, 1));
  EXPECT_TRUE(defence(kCpu, 2));
}

TEST_F(Steps, Card1064MarksOnlyTheMonstersItReallyChanged) {
  board.monster(kHuman, 0, kGolem);
  board.monster(kCpu, 0, kSentinel, Pos::Defence, Face::Down);
  board.spell(kCpu, 5, kSpell);  // a spell source may not touch a protected monster
  ChainLink link = link_of(card::kStandbyFlipAllPositions, kHuman, LOC_HAND);
  resolve(card::kStandbyFlipAllPositions, link);
  EXPECT_TRUE(defence(kHuman, 0));
  EXPECT_TRUE(face_up(kCpu, 0));
  EXPECT_FALSE(defence(kCpu, 0));
  // One monster went from attack to defence and the other from face-down defence to face-up
  // attack; both count as changed. The empty zone 1 checked next must stay unmarked, which catches
  // a callback that flags whole rows.
  for (int p = 0; p < 2; ++p) EXPECT_TRUE(zone_record(duel, p, 0).zone_flags & zone_flag::kPositionLockedThisTurn) << p;
  EXPECT_FALSE(zone_record(duel, kCpu, 1).zone_flags & zone_flag::kPositionLockedThisTurn);
}

TEST_F(Steps, LooksAtSetCardsChangeNothing) {
  board.spell(kHuman, 5, kTrap, Face::Down);
  board.spell(kCpu, 6, kSpell, Face::Down);
  board.monster(kCpu, 1, kGolem, Pos::Defence, Face::Down);
  ChainLink opponent_only = link_of(card::kPay1000LookFoeSetCards, kHuman, LOC_HAND);
  resolve(card::kPay1000LookFoeSetCards, opponent_only);
  // A set, so neither the order of the looks nor the number of flips per card matters, only which
  // places were shown.
  std::set<std::pair<int, int>> shown;
  for (const DuelEvent& e : posted(EVT_CARD_FLIP)) shown.insert({event_player(e), e.param1});
  EXPECT_EQ(shown, (std::set<std::pair<int, int>>{{kCpu, 1}, {kCpu, 6}})) << "nothing on its own side";
  EXPECT_FALSE(face_up(kCpu, 1));
  EXPECT_FALSE(face_up(kCpu, 6));

  // 579 against its own player's set card does nothing and keeps its use flag.
  shell.log.clear();
  board.monster(kHuman, 0, card::kStandbyPeekFaceDown);
  // The target is the human's own set trap. The log must stay empty, so not even a use flag event
  // may be posted, in contrast to the look at the CPU's card below.
  ChainLink own = targeting(card::kStandbyPeekFaceDown, kHuman, 0, {{kHuman, 5}}, SOURCE_ON_FIELD);
  resolve(card::kStandbyPeekFaceDown, own);
  EXPECT_TRUE(shell.log.empty());
  ChainLink other = targeting(card::kStandbyPeekFaceDown, kHuman, 0, {{kCpu, 6}}, SOURCE_ON_FIELD);
  resolve(card::kStandbyPeekFaceDown, other);
  EXPECT_EQ(posted(EVT_ZONE_USE_FLAG).size(), 1u);
  EXPECT_FALSE(face_up(kCpu, 6));
}

// ---- every machine --------------------------------------------------------------------------------

TEST_F(Steps, EveryResolveMachineIsRegisteredOnceInItsCardsSlot) {
  std::set<CardNumber> seen;
  for (const ResolveSlot& s : resolve_slots()) {
    // insert() reports false for a number already present, which catches a card listed twice. The
    // next check ties the list to the rule table: the card's record must hold the same function.
    EXPECT_TRUE(seen.insert(s.card).second) << s.card << " twice";
    EXPECT_EQ(record(s.card).resolve, s.fn) << s.card;
  }
  // A lower bound, so new callbacks do not break it. It also keeps an empty list from passing, as
  // the loop above would then check nothing.
  EXPECT_GE(seen.size(), 80u);
}

// Every machine ends, for either player, negated or not, on a board with
// cards everywhere and its targets on every kind of card.
TEST_F(Steps, EveryMachineEndsOnABusyBoard) {
  // Four runs per callback, with the board rebuilt for each, since the previous run may have
  // emptied it.
  for (const ResolveSlot& s : resolve_slots())
    for (int player : {kHuman, kCpu})
      for (bool negated : {false, true}) {
        fresh_board().hand(kHuman, {kGolem, kSpell}).hand(kCpu, {kRam}).grave(kHuman, {s.card}).deck(kHuman, {kGolem});
        board.monster(kHuman, 0, kFlipper, Pos::Defence, Face::Down);
        board.monster(kHuman, 1, kKnight);
        board.monster(kCpu, 0, kCrusher);
        board.monster(kCpu, 1, kEffect, Pos::Defence, Face::Down);
        board.spell(kHuman, 5, kTrap, Face::Down);
        board.spell(kCpu, 6, kSpell, Face::Down);
        board.spell(kCpu, 7, kTypeLock);
        // The targets depend on the player: the human's link names kCrusher, the face-down kEffect
        // and his own kKnight, the CPU's link the face-down kFlipper, kKnight and its own kEffect.
        // Callbacks thus also meet targets their card could not have chosen.
        ChainLink link =
            targeting(s.card, player, LOC_HAND, {{opponent_of(player), 0}, {opponent_of(player), 1}, {player, 1}});
        if (negated) link.info |= chain_info::kNegated;
        // A human's look at a hand card waits for his pick (tested on its own).
        if (s.card == card::kLookOneFoeHandCard && player == kHuman && !negated) continue;
        // Only reaching an end is checked here, not what happened to the board; the tests above
        // cover results.
        EXPECT_GT(resolve(s.card, link, {}, 20), 0) << s.card << " player " << player << " negated " << negated;
      }
}

}  // namespace
}  // namespace effects::testing
