// Card-move requests, per kind: the ticks each takes and what the sprites
// are asked to do.
#include "engine/flow/card_requests.h"

#include <gtest/gtest.h>

#include "engine/cards/card_names.h"
#include "engine/flow/screen_event_fixture.h"

namespace engine {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kToken = card::kInsectToken;

class CardRequests : public testing::ScreenEventTest {
 protected:
  // Ticks until the request is done.
  int run() {
    // Counts the calls that found a request pending, the finishing one included.
    int ticks = 0;
    // The limit turns a request that never ends into a test failure instead of a hang.
    while (ticks < 100) {
      screen.tick();
      if (!duel_run_move_request(duel)) return ticks;
      ++ticks;
    }
    ADD_FAILURE() << "the request did not end";
    return ticks;
  }
  u16 card(CardNumber number) { return index_of(number); }
};

TEST_F(CardRequests, MoveFromTheGraveyardPlaysTheArrivalFirst) {
  board.grave(0, {kGolem, card::kNormalPyre1350, card::kNormalWyrm300});
  // The middle card, not what the pile shows.
  duel_request_card_move(duel, card(card::kNormalPyre1350), make_location_word(0, LOC_GRAVEYARD, 1, false, true),
                         make_location_word(0, LOC_HAND, 0, false, true));
  // Step 0 takes one tick and steps 1-15 take fifteen; the travel and its end come after. The
  // bound is a minimum because busy sprites add ticks.
  EXPECT_GE(run(), 17);
  EXPECT_EQ(screen.count(Show::PileArrive), 1);
  EXPECT_EQ(screen.count(Show::PlaceSprite), 1);
  EXPECT_EQ(screen.moves, 1);
}

TEST_F(CardRequests, MoveOfTheShownGraveyardCardTravelsAtOnce) {
  board.grave(0, {kGolem});
  // Index 1 equals the graveyard count of 1, and the card is also the one on the pile, so
  // grave_pile_shows holds.
  duel_request_card_move(duel, card(kGolem), make_location_word(0, LOC_GRAVEYARD, 1, false, true),
                         make_location_word(0, LOC_HAND, 0));
  // The first tick jumps to step 16, the second starts the travel and the third finds it finished.
  EXPECT_EQ(run(), 3);
  EXPECT_EQ(screen.count(Show::PileArrive), 0);
  EXPECT_EQ(screen.moves, 1);
}

TEST_F(CardRequests, MovesFromAnEmptyPlaceShowNothing) {
  const LocationWord from = make_location_word(1, 0, 2), to = make_location_word(1, LOC_GRAVEYARD, 1);
  duel_request_card_move(duel, card(kGolem), from, to);
  // One tick to reach the travel step and one to find no sprite there. The direct move below looks
  // for the sprite in its first step and ends at once.
  EXPECT_EQ(run(), 2);
  duel_request_card_move_direct(duel, card(kGolem), from, to);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen.moves, 0);
  EXPECT_TRUE(screen.shown.empty());
}

TEST_F(CardRequests, MoveWaitsForTheSprites) {
  const LocationWord from = make_location_word(0, 0, 1);
  screen.sprites[from] = card(kGolem);
  // The sprites are already busy when the request arrives, so it is held at the travel step before
  // anything moves.
  screen.sprite_ticks = 6;
  duel_request_card_move(duel, card(kGolem), from, make_location_word(0, LOC_HAND, 0));
  EXPECT_GE(run(), 6);
  EXPECT_EQ(screen.moves, 1);
}

TEST_F(CardRequests, TokenGoingToAPileLosesItsSpriteAndNothingTravels) {
  const LocationWord from = make_location_word(0, 0, 3);
  screen.sprites[from] = card(kToken);
  duel_request_card_move(duel, card(kToken), from, make_location_word(0, LOC_GRAVEYARD, 1));
  run();
  // The direct move recognises the token by the sprite's card, the move above by the card index in
  // the request.
  duel_request_card_move_direct(duel, card(kToken), from, make_location_word(0, LOC_REMOVED, 1));
  run();
  EXPECT_EQ(screen.removed, 2);
  EXPECT_EQ(screen.moves, 0);
}

TEST_F(CardRequests, BothTurnKindsTurnTheZoneSprite) {
  for (int kind : {CARD_REQUEST_TURN, CARD_REQUEST_TURN_2}) {
    SCOPED_TRACE(kind);
    screen.shown.clear();
    duel_request_card_turn(duel, kind, make_card_turn(1, 3, true, false));
    EXPECT_EQ(card_request_kind(duel), kind);
    EXPECT_EQ(run(), 2);
    ASSERT_EQ(screen.count(Show::RetargetSprite), 1);
    // The place is unpacked from the turn value, so this checks make_card_turn and step_turn
    // against each other.
    EXPECT_EQ(screen.last(Show::RetargetSprite)->at, make_location_word(1, 3, 0, true, false));
  }
}

TEST_F(CardRequests, AppearAndSwap) {
  duel_request_card_appear(duel, card(kGolem), make_location_word(0, 0, 4));
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(screen.last(Show::PlaceSprite)->card_index, card(kGolem));
  const LocationWord a = make_location_word(0, 0, 1), b = make_location_word(1, 0, 2);
  duel_request_card_swap(duel, a, b);
  run();
  EXPECT_EQ(screen.swaps, 0);  // no sprites there
  // Both places need a sprite before step_swap asks for the exchange.
  screen.sprites[a] = 1;
  screen.sprites[b] = 2;
  duel_request_card_swap(duel, a, b);
  run();
  EXPECT_EQ(screen.swaps, 1);
}

TEST_F(CardRequests, ANewRequestReplacesThePendingOne) {
  duel_request_card_move(duel, card(kGolem), make_location_word(0, 0, 1), make_location_word(0, 0, 2));
  // One step takes the first request to step 16, so the step of 0 expected below shows that the
  // replacement starts afresh.
  duel_run_move_request(duel);
  duel_request_card_appear(duel, card(kGolem), make_location_word(0, 0, 4));
  EXPECT_EQ(card_request_kind(duel), CARD_REQUEST_APPEAR);
  EXPECT_EQ(card_request_step(duel), 0);
  EXPECT_TRUE(card_request_pending(duel));
}

TEST_F(CardRequests, KindsOutsideOneToSixAreNoRequest) {
  // The pending bit is set in all three words, with kinds 0, 7 and 127, so it is the kind check
  // that turns them away.
  for (u16 word : {u16{1}, u16{7 << 1 | 1}, u16{0x7F << 1 | 1}}) {
    duel.rec.screen_link.move_request = word;
    EXPECT_EQ(duel_run_move_request(duel), 0);
    EXPECT_EQ(duel.rec.screen_link.move_request, word);
  }
}

}  // namespace
}  // namespace engine
