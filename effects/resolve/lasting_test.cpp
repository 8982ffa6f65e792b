/*
 * Resolves one chain link at a time on a hand-built board and checks what stays behind: equip
 * links, the field code, marks on zones and players, counters and swapped control. A test places
 * cards, builds a ChainLink with targeting or link_of, passes it to resolve, then reads back
 * zones, piles and posted events. The tests work through the fixture's shared duel, board and
 * shell, so those with several cases call fresh_board before each one, and the loops that count
 * events also clear the shell log.
 */
#include <gtest/gtest.h>

#include "effects/resolve/resolve_fixture.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects::testing {
namespace {

// The stat checks below repeat these cards' numbers as literals (1350, 800, +700, +200), so
// swapping a card here means changing those sums too.
constexpr CardNumber kSentinel = card::kNormalPyre1350;  // pyre, 1350/800
constexpr CardNumber kCrusher = card::kNormalSorcerer1550;  // 1550/1350
constexpr CardNumber kRam = card::kNormalWyrm1350;  // 1350/1300
constexpr CardNumber kPlating = card::kEquipBoth700Returns;  // equip spell: +700/+700 to any monster
constexpr CardNumber kEquipTrap = card::kEquipPerMonster800;
constexpr CardNumber kPyreField = card::kFieldPyreStoneSylvanAvian;  // field spell: +200 to pyres
constexpr CardNumber kOtherField = card::kFieldSorcererSeraphTidal;

using Lasting = ResolveTest;

// ---- equips ---------------------------------------------------------------------------------

TEST_F(Lasting, AnEquipChangesTheStatsAsTheyAreComputedAndLeavesWithItsMonster) {
  board.monster(kHuman, 1, kSentinel);
  board.spell(kHuman, 5, kPlating);
  ChainLink link = targeting(kPlating, kHuman, 5, {{kHuman, 1}});
  EXPECT_GT(resolve(kPlating, link), 0);
  EXPECT_EQ(zone_find_link_holder(duel, kHuman, 5), make_zone_ref(kHuman, 1));
  // The bonus is added when the stat is read: 1350 + 700 = 2050 attack, and 800 + 700 = 1500
  // defence.
  EXPECT_EQ(zone_get_atk(duel, kHuman, 1), 1350 + 700);
  EXPECT_EQ(zone_get_def(duel, kHuman, 1), 800 + 700);
  EXPECT_FALSE(link.info & chain_info::kToGrave);

  // Only the monster's zone is named for destruction. The equip in zone 5 has to follow through
  // its link, which is why two cards are expected in the graveyard once the events have been
  // played.
  zone_destroy_one(duel, link_of(card::kLoweredDestroysFoe, kCpu, LOC_HAND), kHuman, 1);
  play_events();
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 1));
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 5)) << "the equip card leaves with its monster";
  EXPECT_EQ(pile(kHuman, LOC_GRAVEYARD).size(), 2u);
}

TEST_F(Lasting, AnEquipThatCannotAttachGoesToTheGraveyardAfterResolving) {
  struct Case {
    const char* what;
    CardNumber card;
    bool target_left;
    bool negated;
    bool attaches;
  };
  const Case cases[] = {
      {"the target left the field", kPlating, true, false, false},
      {"a negated equip spell still attaches", kPlating, false, true, true},
      {"a negated equip trap does not", kEquipTrap, false, true, false},
      {"an equip trap", kEquipTrap, false, false, true},
  };
  for (const Case& c : cases) {
    // Each case needs a clean board, or the monster and equip link from the case before would
    // still be in place.
    fresh_board();
    board.monster(kHuman, 1, kSentinel);
    board.spell(kHuman, 5, c.card);
    ChainLink link = targeting(c.card, kHuman, 5, {{kHuman, 1}});
    if (c.negated) link.info |= chain_info::kNegated;
    // Another monster takes over the same zone, so the zone is occupied when the equip resolves.
    // The case passes only if the equip notices that its original target is gone, not merely that
    // the zone is filled.
    if (c.target_left) {
      zone_clear(duel, kHuman, 1);
      board.monster(kHuman, 1, kCrusher);
    }
    resolve(c.card, link);
    // A negative holder means that no link exists. The next check ties kToGrave to the opposite
    // result, so an equip either attaches or is marked for the graveyard, never both or neither.
    EXPECT_EQ(zone_find_link_holder(duel, kHuman, 5) >= 0, c.attaches) << c.what;
    EXPECT_EQ((link.info & chain_info::kToGrave) != 0, !c.attaches) << c.what;
  }
}

TEST_F(Lasting, Card1257WithoutItsEquipInTheDeckSendsNothingAndStillShuffles) {
  // This deck holds no kControlTether, so the search finds nothing, yet resolve must still return
  // a positive result and post one shuffle.
  fresh_board().deck(kHuman, {kRam, kCrusher});
  board.monster(kHuman, 0, card::kDeathStealsViaTether);
  board.monster(kHuman, 1, kSentinel);
  ChainLink link = targeting(card::kDeathStealsViaTether, kHuman, 0, {{kHuman, 1}}, SOURCE_ON_FIELD);
  EXPECT_GT(resolve(card::kDeathStealsViaTether, link), 0);
  EXPECT_TRUE(pile(kHuman, LOC_GRAVEYARD).empty());
  EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);

  fresh_board().deck(kHuman, {kRam, card::kControlTether});
  board.monster(kHuman, 0, card::kDeathStealsViaTether);
  board.monster(kHuman, 1, kSentinel);
  link = targeting(card::kDeathStealsViaTether, kHuman, 0, {{kHuman, 1}}, SOURCE_ON_FIELD);
  EXPECT_GT(resolve(card::kDeathStealsViaTether, link), 0);
  EXPECT_EQ(zone_number(kHuman, 5), card::kControlTether);
  // The tether is linked to the targeted monster in zone 1, not to the effect's own monster in
  // zone 0.
  EXPECT_EQ(zone_find_link_holder(duel, kHuman, 5), make_zone_ref(kHuman, 1));
  EXPECT_EQ(pile(kHuman, LOC_DECK), std::vector<CardNumber>{kRam});
}

// ---- field cards ----------------------------------------------------------------------------

TEST_F(Lasting, AFieldCardReplacesTheOpponentsAndChangesTheFieldUnlessItIsTheSameCard) {
  for (CardNumber opponents : {kOtherField, kPyreField}) {
    fresh_board();
    board.monster(kHuman, 1, kSentinel);
    board.monster(kCpu, 2, kCrusher, Pos::Defence, Face::Down);
    board.spell(kCpu, kFieldZone, opponents);
    board.spell(kHuman, kFieldZone, kPyreField);
    // The field code is set by hand to match the opponent's card. With kPyreField on both sides
    // the code is already right, so no change event is expected; with kOtherField it changes once.
    duel.rec.state.field_state = static_cast<u16>(card_field_code(opponents));
    ChainLink link = link_of(kPyreField, kHuman, kFieldZone);
    link.info |= chain_info::kNegated;  // field cards resolve when negated
    EXPECT_GT(resolve(kPyreField, link), 0);
    EXPECT_TRUE(zone_is_empty(duel, kCpu, kFieldZone)) << opponents;
    EXPECT_EQ(posted(EVT_FIELD_CHANGE).size(), opponents == kPyreField ? 0u : 1u) << opponents;
    EXPECT_EQ(duel.rec.state.field_state & field_state::kFieldCodeMask, card_field_code(kPyreField));
    EXPECT_GE(zone_find_link_to(duel, kHuman, 1, kHuman, kFieldZone), 0) << "face-up monsters are marked";
    EXPECT_LT(zone_find_link_to(duel, kCpu, 2, kHuman, kFieldZone), 0) << "set monsters are not";
    EXPECT_EQ(zone_get_atk(duel, kHuman, 1), 1350 + 200);
    // The second pass expects zero change events, so the one logged by the first pass must not
    // carry over.
    shell.log.clear();
  }
}

// ---- links and flags ------------------------------------------------------------------------

TEST_F(Lasting, Card1203RollsTheDieEvenWhenNegated) {
  for (bool negated : {false, true}) {
    fresh_board();
    board.monster(kHuman, 1, kSentinel);
    board.monster(kCpu, 1, kCrusher);
    board.spell(kHuman, 5, card::kDieBoostsOwnMonsters);
    ChainLink link = link_of(card::kDieBoostsOwnMonsters, kHuman, 5);
    if (negated) link.info |= chain_info::kNegated;
    // The generator state is saved before resolving; a different value afterwards shows that a
    // random number was drawn, even in the negated pass, where no monster gains a link.
    const u32 seed = duel.rec.random.x;
    resolve(card::kDieBoostsOwnMonsters, link);
    EXPECT_NE(duel.rec.random.x, seed) << "the die is rolled";
    EXPECT_EQ(posted(EVT_DICE_ROLL_2).size(), 1u);
    EXPECT_EQ(zone_record(duel, kHuman, 1).link_count, negated ? 0 : 1);
    EXPECT_EQ(zone_record(duel, kCpu, 1).link_count, 0) << "only P's monsters";
    shell.log.clear();
  }
}

TEST_F(Lasting, Card1528BringsOutTheNextLetterAndStopsAfterTheFourth) {
  for (int counter : {0, 4}) {
    fresh_board().deck(kHuman, {kRam, card::kFirstLetter, card::kSecondLetter});
    // The counter lives in bits of the zone's state word, so the starting value is shifted into
    // place and ORed in.
    board.spell(kHuman, 5, card::kFourLettersWin).state |= static_cast<u16>(counter << zone_state::kCounterShift);
    ChainLink link = link_of(card::kFourLettersWin, kHuman, 5, SOURCE_ON_FIELD);
    resolve(card::kFourLettersWin, link);
    if (counter == 0) {
      // Zone 5 holds the source card, so the letter lands in zone 6. With the counter at 0 the
      // first letter is picked although the second is also in the deck, and the counter moves to
      // 1.
      EXPECT_EQ(zone_number(kHuman, 6), card::kFirstLetter);
      EXPECT_EQ((zone_record(duel, kHuman, 5).state & zone_state::kCounterMask) >> zone_state::kCounterShift, 1);
    } else {
      EXPECT_TRUE(zone_is_empty(duel, kHuman, 6)) << "nothing after the fourth letter";
      EXPECT_EQ(pile(kHuman, LOC_DECK).size(), 3u);
    }
  }
}

TEST_F(Lasting, LinksAndFlagsAreWrittenForTheRightPlayer) {
  board.monster(kCpu, 1, kCrusher);
  board.monster(kHuman, 0, kRam);
  board.spell(kHuman, 5, card::kQuickAtk500);
  ChainLink mark = targeting(card::kQuickAtk500, kHuman, 5, {{kCpu, 1}});
  resolve(card::kQuickAtk500, mark);
  EXPECT_TRUE(zone_has_card_link(duel, kCpu, 1, card::kQuickAtk500));

  // The link belongs to kHuman, but the flag must land on kCpu.
  ChainLink flag = link_of(card::kFoeSkipsDraw, kHuman, LOC_HAND);
  resolve(card::kFoeSkipsDraw, flag);
  EXPECT_TRUE(player_status(duel, kCpu, turn_status::kSkipNextDraw)) << "the opponent's flag";
  EXPECT_FALSE(player_status(duel, kHuman, turn_status::kSkipNextDraw));

  ChainLink player = link_of(card::kPositionFreeze, kHuman, LOC_HAND);
  // Here the target word is a plain player number rather than a zone, and the link is written to
  // that player, not to the one who used the card.
  eff_add_target(player, static_cast<TargetWord>(kCpu));
  resolve(card::kPositionFreeze, player);
  EXPECT_TRUE(player_has_card_link(duel, kCpu, card::kPositionFreeze));
  EXPECT_FALSE(player_has_card_link(duel, kHuman, card::kPositionFreeze));
}

TEST_F(Lasting, Card640ExchangesItselfWithTheTarget) {
  board.monster(kHuman, 0, card::kFlipSwapsControl);
  board.monster(kCpu, 3, kCrusher);
  ChainLink link = targeting(card::kFlipSwapsControl, kHuman, 0, {{kCpu, 3}}, SOURCE_ON_FIELD);
  resolve(card::kFlipSwapsControl, link);
  // Each monster ends up in the exact zone the other one left: kHuman's zone 0 and kCpu's zone 3.
  EXPECT_EQ(zone_number(kHuman, 0), kCrusher);
  EXPECT_EQ(zone_number(kCpu, 3), card::kFlipSwapsControl);
}

}  // namespace
}  // namespace effects::testing
