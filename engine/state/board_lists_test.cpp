// Hand, deck, extra deck, graveyard and removed pile on real cards.
#include "engine/state/board_lists.h"

#include <gtest/gtest.h>

#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"
#include "engine/state/deck.h"

namespace engine {
namespace {

using testing::BoardTest;
using testing::Face;
using testing::Pos;

constexpr CardNumber kGolem = card::kNormalSorcerer650;   // a normal monster
constexpr CardNumber kSentinel = card::kNormalPyre1350;   // another
constexpr CardNumber kFusion = card::kAbsorbsFoeMonster;  // a fusion monster
constexpr CardNumber kToken = card::kInsectToken;

class BoardListsTest : public BoardTest {};

// Entry 0 is the top in both directions: the insert puts the new card there and the draw takes
// from there. The whole card word is compared, so another copy of the same card in the hand would
// fail the test.
TEST_F(BoardListsTest, DeckTopInsertDrawsBackAndBottomAppendGoesLast) {
  board.deck(0, {kGolem, kGolem});
  const CardWord top = board.card(kSentinel, 0);
  ASSERT_TRUE(deck_insert_top(duel, 0, top));
  deck_draw_to_hand(duel, 0);
  ASSERT_EQ(duel.rec.player(0).hand_count, 1);
  EXPECT_EQ(duel.rec.player(0).hand[0], top);

  const CardWord bottom = board.card(kSentinel, 0);
  deck_append_bottom(duel, 0, bottom);
  EXPECT_EQ(duel.rec.player(0).deck[duel.rec.player(0).deck_count - 1], bottom);
}

// The player passed to an add does not decide where the card ends up. The fusion monster belongs
// to player 0, so adding it to player 1's hand answers true, yet that hand stays empty and player
// 0's extra deck grows.
TEST_F(BoardListsTest, AddsRouteFusionMonstersAndPilesToTheOwner) {
  const CardWord fusion = board.card(kFusion, 0);
  EXPECT_TRUE(hand_add(duel, 1, fusion));
  EXPECT_EQ(duel.rec.player(1).hand_count, 0);
  ASSERT_EQ(duel.rec.player(0).extra_deck_count, 1);
  EXPECT_EQ(duel.rec.player(0).extra_deck[0], fusion);

  // The monster stands on player 0's side but belongs to player 1, so the zone empties on one side
  // and the graveyard grows on the other.
  board.monster(0, 2, kGolem, Pos::Attack, Face::Up, /*owner=*/1);
  zone_to_grave(duel, 0, 2);
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 0);
  EXPECT_EQ(duel.rec.player(1).graveyard_count, 1);
  EXPECT_TRUE(zone_is_empty(duel, 0, 2));
}

TEST_F(BoardListsTest, TokensVanishWhenTheyLeaveTheField) {
  board.monster(0, 1, kToken);
  zone_to_grave(duel, 0, 1);
  EXPECT_TRUE(zone_is_empty(duel, 0, 1));
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 0);
  EXPECT_FALSE(hand_add(duel, 0, board.card(kToken, 0)));
  EXPECT_FALSE(removed_add(duel, board.card(kToken, 0), 0));
  // A card word of 0 is no card at all, which an add refuses just as it refuses a token.
  EXPECT_FALSE(grave_add(duel, 0));
}

TEST_F(BoardListsTest, ClearedHandSlotKeepsTheCountUntilCompacted) {
  board.hand(0, {kGolem, kSentinel, kGolem});
  // Clearing leaves a hole at entry 0 and keeps the count at 3, so the indexes of the other two
  // cards stay valid until hand_compact closes the gap and keeps their order.
  hand_clear_slot(duel, 0, 0);
  EXPECT_EQ(duel.rec.player(0).hand_count, 3);
  EXPECT_EQ(hand_count_number(duel, 0, kGolem), 1);  // the emptied entry matches no number
  hand_compact(duel, 0);
  EXPECT_EQ(duel.rec.player(0).hand_count, 2);
  EXPECT_EQ(number_at(0, LOC_HAND, 0), kSentinel);
  EXPECT_EQ(number_at(0, LOC_HAND, 1), kGolem);
  hand_clear_slot(duel, 0, 7);  // past the count: nothing
  EXPECT_EQ(duel.rec.player(0).hand_count, 2);
}

TEST_F(BoardListsTest, OldDuelsMatchCardsByIndexNewDuelsByInstance) {
  board.grave(0, {kGolem, kSentinel, kGolem});
  // This copy has the card index of the two in the graveyard but is a different instance, so whole
  // words never match while indexes do. Version 1000 still counts as old here.
  const CardWord other_instance = board.card(kGolem, 0);
  EXPECT_EQ(grave_remove_card(duel, 0, other_instance), 0);

  duel.rec.setup.version = 1000;
  ASSERT_EQ(grave_remove_card(duel, 0, other_instance), 1);
  ASSERT_EQ(duel.rec.player(0).graveyard_count, 2);
  // The newest copy went; the oldest stays.
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kGolem);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 1), kSentinel);
}

TEST_F(BoardListsTest, FullListsRefuseTheAddAndStayWithinTheirCapacity) {
  for (int i = 0; i < kHandCapacity; ++i) ASSERT_TRUE(hand_add(duel, 0, board.card(kGolem, 0)));
  EXPECT_FALSE(hand_add(duel, 0, board.card(kGolem, 0)));
  EXPECT_EQ(duel.rec.player(0).hand_count, kHandCapacity);

  for (int i = 0; i < kGraveyardCapacity; ++i) ASSERT_TRUE(grave_add(duel, board.card(kGolem, 1)));
  EXPECT_FALSE(grave_add(duel, board.card(kGolem, 1)));
  EXPECT_EQ(duel.rec.player(1).graveyard_count, kGraveyardCapacity);

  for (int i = 0; i < kExtraDeckCapacity; ++i) ASSERT_TRUE(extra_append(duel, 1, board.card(kFusion, 1)));
  // The refusal comes from the full extra deck, to which a fusion monster is routed; nothing has
  // been put into player 1's hand.
  EXPECT_FALSE(hand_add(duel, 1, board.card(kFusion, 1)));
  EXPECT_EQ(duel.rec.player(1).extra_deck_count, kExtraDeckCapacity);

  for (int i = 0; i < kDeckCapacity; ++i) ASSERT_TRUE(deck_insert_top(duel, 1, board.card(kGolem, 1)));
  EXPECT_FALSE(deck_insert_top(duel, 1, board.card(kSentinel, 1)));
  EXPECT_NE(number_at(1, LOC_DECK, 0), kSentinel);
}

TEST_F(BoardListsTest, RemovalsPastTheCountReportNothing) {
  board.grave(0, {kGolem}).deck(0, {kGolem}).removed(0, kGolem);
  CardWord out = 0;
  // Index 1 is the first one past a list of one card, and -1 covers the other end. The final check
  // on out shows that a failed take leaves the caller's variable as it was.
  EXPECT_EQ(deck_take_at(duel, 0, 1, out), 0);
  EXPECT_EQ(grave_take_card(duel, 0, 1, out), 0);
  EXPECT_EQ(grave_remove_at(duel, 0, -1), 0);
  EXPECT_EQ(removed_remove_at(duel, 0, 1), 0);
  EXPECT_EQ(out, 0u);
}

TEST_F(BoardListsTest, GraveyardCardMovesToTheTopKeepingTheOthersInOrder) {
  board.grave(0, {kGolem, kSentinel, card::kNormalWyrm300, card::kNormalSorcerer1550});
  grave_move_to_top(duel, 0, index_of(kSentinel));
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kGolem);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 1), card::kNormalWyrm300);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 2), card::kNormalSorcerer1550);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 3), kSentinel);
  // Positions count from 1, so entry 3 is position 4.
  EXPECT_EQ(grave_position_of(duel, 0, duel.rec.player(0).graveyard[3]), 4);
}

TEST_F(BoardListsTest, RemovedMonstersCountHiddenCardsOnlyWhenAsked) {
  // The third card is no monster and is left out of both counts, which gives 1 without the
  // face-down card and 2 with it.
  board.removed(0, kGolem).removed(0, kSentinel, removed_mark::kFaceDown).removed(0, card::kFieldFiendUpWyrmDown);
  EXPECT_EQ(removed_count_monsters(duel, 0, false), 1);
  EXPECT_EQ(removed_count_monsters(duel, 0, true), 2);
  ASSERT_EQ(removed_remove_card(duel, 0, duel.rec.player(0).removed[0]), 1);
  EXPECT_EQ(duel.rec.player(0).removed_marks[0], removed_mark::kFaceDown);  // the marks move with the cards
}

TEST_F(BoardListsTest, ShownOrTinyHandsAreNotShuffled) {
  board.hand(0, {kGolem});
  EXPECT_EQ(hand_shuffle(duel, 0), 0);
  board.hand(0, {kSentinel});
  duel.rec.player(0).status_flags() |= status_flag::kHandShown;
  // A refused shuffle must not advance the random state, or every later random result in the duel
  // would change.
  const u32 before = duel.rec.random.x;
  EXPECT_EQ(hand_shuffle(duel, 0), 0);
  EXPECT_EQ(duel.rec.random.x, before);
  duel.rec.player(0).status_flags() = 0;
  EXPECT_EQ(hand_shuffle(duel, 0), 1);
}

TEST_F(BoardListsTest, ShuffleOrderDependsOnTheVersionAndOldCpuDecksKeepThePiecesNearTheTop) {
  // Each call builds its own duel, so version and seed are the only differences between two
  // results.
  const auto shuffled = [&](u16 version, u32 seed) {
    Duel d;
    d.io.cards = &testing::real_cards();
    testing::BoardBuilder b(d);
    d.rec.setup.version = version;
    d.rec.random.seed(seed);
    d.rec.duel_mode = duel_mode::cpu_bit(1);
    for (int i = 0; i < 4; ++i)
      b.deck(1, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer1550,
                 card::kNormalWyrm1350, card::kNormalBrute100, card::kNormalUndead350, card::kNormalPsion2500, card::kPairBoostPyre,
                 card::kNormalPsion1550});
    // The single piece goes in last, at entry 40 of 41, so finding it in the top 20 afterwards is
    // the work of the shuffle.
    b.deck(1, {card::kNormalKnight800});
    deck_shuffle(d, 1, 8);
    return d.rec.player(1);
  };
  const PlayerBlock new_order = shuffled(1100, 7);
  const PlayerBlock old_order = shuffled(900, 7);
  EXPECT_NE(new_order.deck, old_order.deck);
  EXPECT_EQ(shuffled(1100, 7).deck, new_order.deck);
  // It stays -1 if the shuffle loses the card, which the first of the two checks below catches.
  int piece_at = -1;
  for (int i = 0; i < old_order.deck_count; ++i)
    if (card_number_of(duel, card_word_index(old_order.deck[i])) == card::kNormalKnight800) piece_at = i;
  EXPECT_GE(piece_at, 0);
  EXPECT_LT(piece_at, 20);
}

}  // namespace
}  // namespace engine
