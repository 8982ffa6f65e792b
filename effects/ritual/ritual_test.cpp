/*
 * Checks the ritual table against the real card data, the subset test on levels against a plain
 * recursive search, and the activation condition and tribute test on small boards. The search is
 * the yardstick: random hands and a hand-worked case list both go through it and through the
 * function under test. The board tests share a fixture that puts a level-8 ritual spell in spell
 * zone 5 and builds a link to that place. They then add monsters and hand cards step by step, so
 * later expectations in a test depend on the cards placed before them.
 */
#include "effects/ritual/ritual.h"

#include <random>
#include <set>
#include <vector>

#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

// The sixteen rituals as the card set prints them.
TEST(RitualTable, NamesEachSpellsMonsterAndLevel) {
  const auto& cards = real_cards();
  std::set<CardNumber> spells;
  int count = 0;
  for (RitualEntry entry : g_RitualTable) {
    // The loop stops at the entry without a spell, so the count below also proves that no such
    // entry stands among the real rituals.
    if (ritual_spell(entry) == kNoCard) break;
    ++count;
    SCOPED_TRACE(ritual_spell(entry));
    // insert reports false for a spell already seen; two rows with one spell would make a lookup
    // by spell ambiguous.
    EXPECT_TRUE(spells.insert(ritual_spell(entry)).second);
    const PrintedCard spell = cards.printed(cards.number_to_index(ritual_spell(entry)));
    const PrintedCard monster = cards.printed(cards.number_to_index(ritual_monster(entry)));
    EXPECT_EQ(spell.type, kTypeSpell);
    EXPECT_EQ(spell.subtype, kSubtypeRitual);
    EXPECT_EQ(monster.kind, kKindRitual);
    EXPECT_GE(ritual_level(entry), 1);
  }
  EXPECT_EQ(count, kRitualCount);
  EXPECT_EQ(ritual_spell(g_RitualTable.back()), kNoCard);
  EXPECT_EQ(ritual_level(g_RitualTable[0]), 7);
  EXPECT_EQ(ritual_monster(g_RitualTable[14]), card::kHoldsAttachedFoe);
  EXPECT_EQ(ritual_level(g_RitualTable[14]), 1);
}

// The subset test as first written: indexes from the last down, recursing
// while the level is not reached.
bool levels_complete_by_search(const std::vector<u8>& levels, int k, int remaining, int smallest) {
  // Each pass takes the level at j as the next tribute and lets only lower indexes follow, so no
  // card is used twice. For {2, 2, 2} with 5 remaining: 2 leaves 3, 2 leaves 1, and the last 2
  // reaches it because 2 < 1 + 2.
  for (int j = k; j >= 0; --j) {
    const int c = levels[static_cast<std::size_t>(j)];
    if (c >= remaining) {
      // The excess must stay below the smallest earlier tribute, or that one could be left out. A
      // level that overshoots too far is passed over rather than recursed on, since further
      // tributes would only add to the excess.
      if (c < remaining + smallest) return true;
    } else if (j > 0 && levels_complete_by_search(levels, j - 1, remaining - c, std::min(smallest, c))) {
      // A level of 0 goes in as the new smallest, and then no c can be both at least remaining and
      // below remaining + 0. That is how zeros never complete a sum.
      return true;
    }
  }
  return false;
}

TEST(RitualLevels, AgreeWithTheSearchOnRandomHands) {
  // The fixed seed makes a failure repeatable; the message names the round.
  std::mt19937 random(45);
  std::uniform_int_distribution<int> size(0, 14), level(0, 8), remaining(1, 20);
  const int smallest_values[] = {1, 2, 3, 4, 6, 8, 255};
  int yes = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<u8> levels(static_cast<std::size_t>(size(random)));
    for (u8& l : levels) l = static_cast<u8>(level(random));
    const int r = remaining(random);
    const int s = smallest_values[round % std::size(smallest_values)];
    // An empty hand passes -1 as the last index, so the search loop does not run and answers no.
    const bool expected = levels_complete_by_search(levels, static_cast<int>(levels.size()) - 1, r, s);
    ASSERT_EQ(eff_ritual_levels_complete(levels, r, s) != 0, expected)
        << "round " << round << ", remaining " << r << ", smallest " << s;
    yes += expected;
  }
  EXPECT_GT(yes, 800);  // both answers are well represented
  EXPECT_LT(yes, 3200);
}

TEST(RitualLevels, Cases) {
  struct Case {
    std::vector<u8> levels;
    int remaining, smallest;
    int expected;
  };
  const Case cases[] = {
      {{}, 4, 255, 0},
      {{4}, 4, 255, 1},
      {{4}, 4, 1, 1},            // exactly reached: nothing is superfluous
      {{5}, 4, 1, 0},            // one over, but a level-1 tribute was made
      {{5}, 4, 2, 1},
      {{1, 4}, 4, 255, 1},       // the 4 alone; never 4 + 1
      {{1, 1, 1}, 3, 255, 1},
      {{2, 2, 2}, 5, 255, 1},    // 2 + 2 + 2 = 6: one over, below 2
      {{0, 0, 4}, 4, 255, 1},    // level 0 never counts
      {{0}, 1, 255, 0},
      {{3, 3}, 5, 2, 1},
      {{3, 3}, 5, 1, 0},
      {{8}, 1, 255, 1},          // 7 over, but below the level 8 itself
      {{8}, 1, 7, 0},            // 7 over: the earlier level-7 tribute would be superfluous
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "remaining " << c.remaining << ", smallest " << c.smallest);
    // The search is held to the same expected values, so a mistake in the yardstick shows here and
    // not only as a disagreement on random hands.
    const bool search = levels_complete_by_search(c.levels, static_cast<int>(c.levels.size()) - 1, c.remaining,
                                                  c.smallest);
    EXPECT_EQ(eff_ritual_levels_complete(c.levels, c.remaining, c.smallest), c.expected);
    EXPECT_EQ(search, c.expected != 0);
  }
  // Kept out of the case list because the search would say yes here: 4 is at least 0 and below 0 +
  // 255.
  EXPECT_EQ(eff_ritual_levels_complete(std::vector<u8>{4}, 0, 255), 0);  // nothing left to reach
}

class Ritual : public BoardTest {
 protected:
  // Ritual spell 669 of player 0 in spell zone 5: monster 363, level 8.
  Ritual() { board.spell(0, 5, card::kRitualPsion8); }

  // The link names zone 5 whichever spell is passed; a test whose spell stands elsewhere must set
  // the location again.
  ChainLink link(CardNumber spell = card::kRitualPsion8) const {
    ChainLink l{};
    l.card = index_of(spell);
    link_set_location(l, 0, 5);
    return l;
  }
  int condition(CardNumber spell = card::kRitualPsion8) {
    // The condition takes the link by mutable reference, so every call gets a new one.
    ChainLink l = link(spell);
    return eff_ritual_condition(duel, l, nullptr, 0);
  }
  int fits(int side, int location, int index, RitualProgress progress = {8, kNoTributeYet}) {
    return eff_ritual_tribute_fits(duel, link(), side, location, index, progress);
  }
};

TEST_F(Ritual, IndexesBySpell) {
  EXPECT_EQ(eff_ritual_index(duel, index_of(card::kRitualStorm7)), 0);
  EXPECT_EQ(eff_ritual_index(duel, index_of(card::kRitualEightLevels)), 15);
  EXPECT_EQ(eff_ritual_index(duel, index_of(card::kRitualPsion2850)), -1);
  // Index 0 means no card, and it must not match the closing entry, which has no spell either.
  EXPECT_EQ(eff_ritual_index(duel, 0), -1);
}

TEST_F(Ritual, ConditionNeedsTheMonsterAndEnoughLevels) {
  board.monster(0, 0, card::kNormalWyrm1350);  // level 4
  EXPECT_EQ(condition(), 0) << "no ritual monster in the hand";
  board.hand(0, {card::kRitualPsion2850});
  EXPECT_EQ(condition(), 0) << "4 of 8";
  board.hand(0, {card::kNormalPsion2500});  // level 7
  EXPECT_EQ(condition(), 1);
  // The 7 is the other hand card alone; the level 8 of the monster to be summoned is left out.
  // With the 4 on the field the total is 11.
  EXPECT_EQ(eff_ritual_hand_levels(duel, 0, index_of(card::kRitualPsion2850)), 7);
  EXPECT_EQ(eff_ritual_field_levels(duel, 0), 4);
}

TEST_F(Ritual, OpponentsMonstersCountOnlyWhenTheyMayBeTributedFaceUp) {
  board.hand(0, {card::kRitualPsion2850});
  board.monster(1, 0, card::kNormalMachine2250);  // level 8, the opponent's
  EXPECT_EQ(eff_ritual_field_levels(duel, 0), 0) << "not his to tribute";
  board.card_link(1, 0, card::kTributeLoan, LINK_LINGERING, 0);  // card 1220 lets player 0 tribute it
  EXPECT_EQ(eff_ritual_field_levels(duel, 0), 8);
  EXPECT_EQ(condition(), 1);
  // The loan stays attached, so turning the monster face down is the sole reason for the drop from
  // 8 to 0.
  zone_record(duel, 1, 0).state &= static_cast<u16>(~zone_state::kFaceUp);
  EXPECT_EQ(eff_ritual_field_levels(duel, 0), 0);
  EXPECT_EQ(condition(), 0);
}

TEST_F(Ritual, NoRitualWhileSummonsOrTributesAreBarred) {
  board.hand(0, {card::kRitualPsion2850, card::kNormalPsion2500});
  board.monster(0, 0, card::kNormalWyrm1350);
  ASSERT_EQ(condition(), 1);
  board.spell(1, 6, card::kTributeLock);  // no tributes while in force
  EXPECT_EQ(condition(), 0);
  // The lock is taken away first, so the next refusal can come only from the summon flag.
  zone_clear(duel, 1, 6);
  duel.rec.player(0).status_flags() |= status_flag::kCannotSpecialSummon;
  EXPECT_EQ(condition(), 0);
}

TEST_F(Ritual, WithoutAFreeZoneTheFirstTributeIsAnOwnMonster) {
  board.hand(0, {card::kRitualPsion2850, card::kNormalPsion2500});  // the level-7 card alone is short by 1
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) board.monster(0, zone, zone == 0 ? card::kNormalWyrm300 : card::kNormalMachine2250);  // 1, then 8s
  EXPECT_EQ(condition(), 1);
  EXPECT_EQ(fits(0, LOC_HAND, 1), 0) << "a hand card leaves no zone for the summon";
  // A level 8 reaches the ritual's level by itself and vacates its own zone for the summon.
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 1), 1);
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 0), 1) << "1 + 7 from the hand";
}

TEST_F(Ritual, TheOnlyCopyOfTheMonsterIsNoTribute) {
  board.hand(0, {card::kRitualPsion2850, card::kNormalMachine2250});
  // Its level 8 would be enough, so the refusal comes from the summon needing this copy.
  EXPECT_EQ(fits(0, LOC_HAND, 0), 0);
  EXPECT_EQ(fits(0, LOC_HAND, 1), 1);
  board.hand(0, {card::kRitualPsion2850});
  EXPECT_EQ(fits(0, LOC_HAND, 0), 1) << "a second copy remains for the summon";
}

TEST_F(Ritual, NoTributeIsSuperfluous) {
  board.hand(0, {card::kRitualPsion2850});
  board.monster(0, 0, card::kNormalWyrm1350);         // level 4
  board.monster(0, 1, card::kEffectlessTonicTarget);  // level 4
  board.monster(0, 2, card::kNormalWyrm300);          // level 1
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 0), 1);
  // Tributing the 1 first leaves 7 with smallest 1. One 4 is short, and 4 + 4 = 8 is over by 1,
  // which is not below 1.
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 2), 0) << "4 + 4 reach 8 without it";
  const RitualProgress after_a_four{4, 4};
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 1, after_a_four), 1);
  // After a 4, the 1 would leave 3; the next 4 is over by 1, again not below the smallest tribute
  // of 1.
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 2, after_a_four), 0);
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 3), 0) << "an empty zone";
  EXPECT_EQ(fits(0, LOC_GRAVEYARD, 0), 0);
  EXPECT_EQ(fits(1, LOC_HAND, 0), 0) << "only his own hand";
}

TEST_F(Ritual, LevelOneRitualTakesAnyOneMonster) {
  board.spell(0, 6, card::kRitualSummonsFoeHolder);
  board.hand(0, {card::kHoldsAttachedFoe});
  board.monster(0, 0, card::kNormalSorcerer1550);  // level 6
  ChainLink l = link(card::kRitualSummonsFoeHolder);
  link_set_location(l, 0, 6);
  EXPECT_EQ(eff_ritual_condition(duel, l, nullptr, 0), 1);
  // Level 6 is 5 over the required 1, yet below the 6 itself, so the single tribute is not
  // superfluous.
  EXPECT_EQ(eff_ritual_tribute_fits(duel, l, 0, LOC_MONSTER_ZONE, 0, {1, kNoTributeYet}), 1);
}

TEST_F(Ritual, DecoysInMonsterZonesAreNoTributes) {
  board.hand(0, {card::kRitualPsion2850, card::kNormalPsion2500});
  zone_place_monster(duel, 0, 0, board.card(card::kControlFoeUntilTurnEnd, 0), true, false);  // a spell set as a decoy
  EXPECT_EQ(fits(0, LOC_MONSTER_ZONE, 0), 0);
  EXPECT_EQ(fits(0, LOC_HAND, 1), 0) << "7 alone is short, the decoy adds nothing";
}

}  // namespace
}  // namespace effects::testing
