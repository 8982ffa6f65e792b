// Link lists: writers, clean-ups, countdown, re-keying, searches, control.
#include "engine/cards/card_names.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"

#include <gtest/gtest.h>

#include "engine/state/board_fixture.h"

namespace engine {
namespace {

using testing::BoardTest;

// Checks the link lists by storing links on a small board, running one writer, clean-up or search,
// and reading the records back. Most tests work on the record at player 0, zone 0, and some add a
// second record or the player's own record to see how far a clean-up reaches. Expected counts
// depend on the links stored earlier in the same test, so the order of the steps matters.
constexpr CardNumber kGolem = card::kNormalSorcerer650;

// GoogleTest builds a new fixture for each test, so links stored by one test never reach the next.
class ZoneLinksTest : public BoardTest {
 protected:
  ZoneLinksTest() { board.monster(0, 0, kGolem); }
  const ZoneRecord& monster() const { return duel.rec.player(0).zones[0]; }
  // Must name the same place as the constructor and monster(), or the writers would change one
  // record while the checks read another.
  static constexpr ZoneRef kHere = make_zone_ref(0, 0);
};

TEST_F(ZoneLinksTest, PositionLinkRemovalTakesAllOrOnlyTheFirst) {
  const u16 key = make_zone_ref(1, 6);
  board.link(0, 0, key, LINK_CARD_HOLD_6).link(0, 0, key, LINK_CARD_HOLD_7).link(0, 0, key, LINK_LINGERING);
  // Only one of the two holds goes, so 3 links become 2. The LINK_HOLD added next makes 3 again,
  // and the call with `all` set then takes both remaining holds.
  zone_remove_position_link(duel, kHere, key, false);
  EXPECT_EQ(monster().link_count, 2);
  board.link(0, 0, key, LINK_HOLD);
  zone_remove_position_link(duel, kHere, key, true);
  ASSERT_EQ(monster().link_count, 1);
  EXPECT_EQ(link_kind(monster().link_info[0]), LINK_LINGERING);  // a card link with an equal value stays
}

TEST_F(ZoneLinksTest, MarkerLinksAreFoundByMarkerOnly) {
  board.link(0, 0, 0x8005, LINK_LINGERING);
  // The stored value is 0x8005, so this match on 0x8000 is not a test for equality. The removal by
  // 0x8000 below takes the same link.
  EXPECT_EQ(zone_find_card_link_marker(duel, 0, 0, 0x8000), 0);
  EXPECT_FALSE(zone_has_card_link_marker(duel, 0, 0, 0x4000));
  for (CardNumber number : {card::kNormalWyrm1350, test_card_number(0x8005), kGolem}) EXPECT_LT(zone_find_card_link(duel, 0, 0, number), 0);
  zone_remove_card_link(duel, kHere, 0x8000, true);
  EXPECT_EQ(monster().link_count, 0);
}

TEST_F(ZoneLinksTest, LeavingAPositionDropsPositionLinksButNotCardLinks) {
  board.monster(1, 3, kGolem);
  const u16 position = make_zone_ref(1, 3);
  board.link(0, 0, position, LINK_MONSTER_HOLD).link(0, 0, position, LINK_LINGERING);
  // This link sits in the other player's own record, so the clean-up has to reach beyond the
  // monster zones of one side.
  board.link(1, kPlayerRecordZone, position, LINK_HOLD, 2);
  zone_remove_links_to_position(duel, 1, 3);
  ASSERT_EQ(monster().link_count, 1);
  EXPECT_EQ(link_kind(monster().link_info[0]), LINK_LINGERING);
  EXPECT_EQ(zone_record(duel, 1, kPlayerRecordZone).link_count, 0);
}

TEST_F(ZoneLinksTest, TurnEndCountdown) {
  board.card_link(0, 0, card::kNormalPyre1350, LINK_LINGERING_COUNTDOWN, 0, /*turns=*/2);
  board.link(0, 0, make_zone_ref(1, 5), LINK_CARD_HOLD_6);
  board.link(0, 0, 0, LINK_EMPTY);
  board.card_link(1, kPlayerRecordZone, card::kNormalPyre1350, LINK_LINGERING, 0, 0);
  // The list starts with three links: the empty one goes at the first turn end, and the one stored
  // with 2 turns lasts through two ends and goes at the third.
  const int expected_counts[] = {2, 2, 1};  // after turn ends 1, 2, 3
  for (int end = 0; end < 3; ++end) {
    duel_count_down_links(duel);
    EXPECT_EQ(monster().link_count, expected_counts[end]) << "turn end " << end + 1;
  }
  EXPECT_EQ(link_kind(monster().link_info[0]), LINK_CARD_HOLD_6);
  EXPECT_EQ(zone_record(duel, 1, kPlayerRecordZone).link_count, 0);
}

TEST_F(ZoneLinksTest, RetargetingMovesHoldsButNotEquipLinks) {
  const u16 old_position = make_zone_ref(1, 6);
  const u16 new_position = make_zone_ref(1, 8);
  for (int kind : {LINK_EQUIP, LINK_HOLD, LINK_CARD_HOLD_6, LINK_CARD_HOLD_7, LINK_MONSTER_HOLD})
    board.link(0, 0, old_position, kind);
  zone_retarget_links(duel, old_position, new_position);
  // In the order of the kinds stored above: LINK_MONSTER_HOLD keeps the old place just as
  // LINK_EQUIP does, and the three between them move.
  const u16 expected[] = {old_position, new_position, new_position, new_position, old_position};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(monster().link_value[i], expected[i]) << "link " << i;
}

TEST_F(ZoneLinksTest, PositionChangeDropsItsOwnHoldsAndOthersMonsterHolds) {
  board.monster(1, 1, kGolem);
  board.link(0, 0, make_zone_ref(1, 5), LINK_CARD_HOLD_6).link(0, 0, make_zone_ref(1, 5), LINK_CARD_HOLD_7);
  board.link(1, 1, kHere, LINK_MONSTER_HOLD);
  ZoneRecord& z = zone_record(duel, 0, 0);
  // Sets the counter bits beside the face-up bit, so the check below shows that the reset clears
  // the former and keeps the latter.
  z.state = static_cast<u16>(zone_state::kFaceUp | zone_state::kCounterMask);
  zone_reset_on_position_change(duel, 0, 0);
  // Of the two card holds just one is dropped.
  EXPECT_EQ(z.link_count, 1);
  EXPECT_EQ(z.state, zone_state::kFaceUp);
  EXPECT_EQ(zone_record(duel, 1, 1).link_count, 0);
}

// A monster whose effect is used once per battle position may act again
// after its position changes; another keeps its use flag as it was.
TEST_F(ZoneLinksTest, PositionChangeOpensTheUseOfAMonsterUsedOncePerPosition) {
  // The flag is cleared on both monsters first, so finding it set afterwards can only come from
  // the position change.
  board.monster(0, 1, card::kZeroAttackerAtkTidal).state &= ~zone_state::kUseFlag;
  board.monster(0, 2, kGolem).state &= ~zone_state::kUseFlag;
  zone_reset_on_position_change(duel, 0, 1);
  zone_reset_on_position_change(duel, 0, 2);
  EXPECT_TRUE(zone_record(duel, 0, 1).state & zone_state::kUseFlag);
  EXPECT_FALSE(zone_record(duel, 0, 2).state & zone_state::kUseFlag);
}

TEST_F(ZoneLinksTest, FullListRefusesTheStore) {
  // Equal links are not merged: each store takes an entry of its own, which is how one card fills
  // the list.
  for (int i = 0; i < kZoneLinkCapacity; ++i) board.card_link(0, 0, card::kNormalPyre1350);
  EXPECT_FALSE(zone_store_link(duel, kHere, 7, LINK_LINGERING));
  EXPECT_EQ(monster().link_count, kZoneLinkCapacity);
  // Valid indexes end at kZoneLinkCapacity - 1. The count below still finds every original link,
  // so the call overwrote none.
  zone_set_link(duel, kHere, kZoneLinkCapacity, 7, LINK_LINGERING);  // no index past the list
  EXPECT_EQ(zone_count_card_links(duel, 0, 0, card::kNormalPyre1350), kZoneLinkCapacity);
}

TEST_F(ZoneLinksTest, LaterControlLinksOverrideEarlierOnes) {
  board.spell(0, 5, card::kEquipTakesFoeControl);
  board.monster(1, 2, card::kBanishesBeasts);
  board.equip(0, 0, 0, 5).equip(0, 0, 1, 2);
  // The later link's source stands on player 1's side and the earlier one's on player 0's, so 1
  // shows that the later link decides.
  EXPECT_EQ(zone_controller(duel, 0, 0), 1);
  duel.rec.state.duel_flags |= duel_flag::kEquipLinksFrozen;
  // The links are still stored, but while the flag is set they no longer move control, and the
  // monster's own side answers.
  EXPECT_EQ(zone_controller(duel, 0, 0), 0);
}

TEST_F(ZoneLinksTest, RevealLinksShowDeckCards) {
  board.deck(0, {card::kNormalPyre1350, card::kNormalWyrm300});
  const CardWord second = duel.rec.player(0).deck[1];
  EXPECT_FALSE(loc_is_visible(duel, 0, LOC_DECK, 1));
  // The link carries the handle of one particular card, so the other deck card stays hidden.
  board.card_link(0, kPlayerRecordZone, card::kFlipShuffleIntoFoeDeck, 13, card_word_handle(second));
  EXPECT_EQ(player_find_reveal_link(duel, 0, second), 1);
  EXPECT_TRUE(loc_is_visible(duel, 0, LOC_DECK, 1));
  EXPECT_FALSE(loc_is_visible(duel, 0, LOC_DECK, 0));
}

}  // namespace
}  // namespace engine
