// The engine's playback handlers: a hand-written event played on a board of
// real cards until its handler finishes, the screen answering card moves at
// once and recording them.
#include "engine/flow/event_playback.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/cards/card_names.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/headless.h"
#include "engine/state/board_fixture.h"
#include "engine/state/board_queries.h"

namespace engine {
namespace {

using testing::BoardBuilder;
using testing::Face;
using testing::Pos;

constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kSentinel = card::kNormalPyre1350;
// A monster that returns to its owner's extra deck where the other two go back to a hand or deck;
// the zone return test depends on that.
constexpr CardNumber kFusion = card::kAbsorbsFoeMonster;

// One card movement as the screen was asked to show it, copied out of the screen link because the
// next request overwrites the link.
struct Move {
  u16 card;
  LocationWord from, to;
  u16 kind;
  // The card indexes of the two zones of a swap while it is animated.
  u16 from_index = 0, to_index = 0;
};

class RecordingScreen : public HeadlessScreen {
 public:
  std::vector<Move> moves;
  // play lowers this by one before each handler call, so a handler that waits on
  // any_duel_effect_alive sees the effect end after a known number of calls.
  int effect_frames = 0;  // frames an effect stays alive

  bool any_duel_effect_alive() const override { return effect_frames > 0; }
  // Records a request just posted.
  void record_request(const Duel& duel) {
    const ScreenLink& link = duel.rec.screen_link;
    // A request that has left step 0 was already recorded on an earlier call; without this check a
    // movement that stays pending over several ticks would be counted more than once.
    if (!card_request_pending(duel) || card_request_step(duel) != 0) return;
    Move m{static_cast<u16>(link.move_card), link.move_from, link.move_to, static_cast<u16>(card_request_kind(duel))};
    // Read while the swap is still pending, because the zones are hidden only for the length of
    // the animation. Afterwards the same lookups would find the exchanged cards.
    if (m.kind == CARD_REQUEST_SWAP) {
      m.from_index = loc_get_card_index(duel, location_word_player(m.from), location_word_location(m.from),
                                        location_word_index(m.from));
      m.to_index =
          loc_get_card_index(duel, location_word_player(m.to), location_word_location(m.to), location_word_index(m.to));
    }
    moves.push_back(m);
  }
};

class PlaybackTest : public ::testing::Test {
 protected:
  PlaybackTest() {
    // The duel keeps pointers to the fixture's own members. They are declared before duel, so they
    // are built before it and destroyed after it.
    duel.io = DuelServices{&testing::real_cards(), &screen, &shell, &rules, nullptr, &screen, nullptr};
  }

  // Plays one event to its end; returns the handler calls it took.
  // The same with a card number in the first parameter.
  int play(u16 code, int player, CardNumber p1, u16 p2 = 0, u16 p3 = 0) {
    return play(code, player, card_number_value(p1), p2, p3);
  }
  // Writes the event straight into events.current, past the queue, the replay log and the validity
  // check of the pump. A test must therefore pass parameters that already have their final form,
  // with card numbers in place of card indexes. Setting play_step to the running bit alone also
  // clears the step and counter bits, so the handler starts at step 0 with a count of 0.
  int play(u16 code, int player, u16 p1 = 0, u16 p2 = 0, u16 p3 = 0) {
    duel.rec.events.current = DuelEvent{event_code_word(code, player), p1, p2, p3};
    duel.rec.events.play_step = play_step::kRunning;
    // The limit turns a handler that never clears its running bit into a test failure instead of
    // an endless loop.
    for (int calls = 1; calls <= 500; ++calls) {
      if (screen.effect_frames > 0) --screen.effect_frames;
      evt_dispatch(duel);
      screen.record_request(duel);
      // Runs the posted card movement to its end within the same tick, so the handler finds it
      // finished on its next call. The recording has to come first, while the request is still
      // pending.
      while (duel_run_move_request(duel)) {
      }
      if (!play_step_running(duel)) return calls;
    }
    // FAIL would return without a value, which a function returning int cannot do, so the failure
    // is added and the limit is returned.
    ADD_FAILURE() << "event " << code << " did not finish";
    return 500;
  }

  // The low and high halves of a card carried by an event.
  u16 carry_low(CardWord card) const {
    // Does by hand what evt_post does for the codes that carry a card: the index in the low 12
    // bits gives way to the card number and bits 12 to 15 stay. If index 5 had the number 0x28A,
    // the word 0x00031005 would give 0x128A here and 0x0003 from carry_high.
    return static_cast<u16>((card & 0xF000) | card_number_value(card_number_of(duel, card_word_index(card))));
  }
  static u16 carry_high(CardWord card) { return static_cast<u16>(card >> 16); }

  CardNumber number_at(int player, int location, int index) const {
    // Index 0 means that no card is there, so it must not be looked up as a card.
    const u16 index_there = loc_get_card_index(duel, player, location, index);
    return index_there == 0 ? kNoCard : card_number_of(duel, index_there);
  }
  const PlayerBlock& pb(int p) const { return duel.rec.player(p); }

  RecordingScreen screen;
  MemoryShell shell;
  NoRules rules;
  Duel duel;
  // Bound to the duel member by reference, so it must be declared after it.
  BoardBuilder board{duel};
};

TEST_F(PlaybackTest, DrawMovesCardsOneByOneIntoTheNextHandIndex) {
  // Twenty rounds of two cards make a deck of 40, which leaves 35 after drawing five.
  for (int i = 0; i < 20; ++i) board.deck(0, {kGolem, kSentinel});
  const CardWord top = pb(0).deck[0];
  play(EVT_DRAW, 0, 0, 5);
  EXPECT_EQ(pb(0).hand_count, 5);
  EXPECT_EQ(pb(0).deck_count, 35);
  EXPECT_EQ(pb(0).hand[0], top);
  ASSERT_EQ(screen.moves.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(screen.moves[i].from, make_location_word(0, LOC_DECK, 0));
    // The hand grows by one as each card arrives, so the destination index runs from 0 to 4 while
    // the source stays deck index 0, the top.
    EXPECT_EQ(screen.moves[i].to, make_location_word(0, LOC_HAND, i, false, true));
  }
}

TEST_F(PlaybackTest, DrawFromAnEmptyDeckOnlySetsTheLossFlag) {
  // The shortage is only noted in the player's loss flags; no movement is requested, since there
  // is no card to show.
  play(EVT_DRAW, 1, 0, 1);
  EXPECT_TRUE(pb(1).loss_flags & loss_flag::kDeckedOut);
  EXPECT_TRUE(screen.moves.empty());
}

TEST_F(PlaybackTest, MillStopsWhenTheDeckRunsOut) {
  board.deck(0, {kGolem, kSentinel});
  // Asks for three cards from a deck of two, so the handler has to end early rather than wait for
  // a third.
  play(EVT_DECK_TOP_TO_GRAVE, 0, 3, 0, 1);
  EXPECT_EQ(pb(0).deck_count, 0);
  ASSERT_EQ(pb(0).graveyard_count, 2);
  // Cards join the end of the graveyard list: the golem milled first is at index 0, the sentinel
  // at index 1.
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 1), kSentinel);
  EXPECT_TRUE(pb(0).graveyard[0] & card_word_bits::kExtraCauseMark);
}

TEST_F(PlaybackTest, MillToTheRemovedPileWaitsForEffects) {
  board.deck(1, {kGolem});
  screen.effect_frames = 10;
  const int calls = play(EVT_DECK_TOP_REMOVE, 1, 1);
  // The count drops before each call, so the effect is still alive on calls 1 to 9 (9 down to 1
  // frames left) and gone on call 10, the first on which the handler can finish.
  EXPECT_GE(calls, 10);
  EXPECT_EQ(pb(1).removed_count, 1);
}

TEST_F(PlaybackTest, WholeGraveyardBackToTheDeckLeavesTheOldestOnTop) {
  board.grave(0, {kGolem, kSentinel, card::kNormalWyrm300});
  // No count is passed, and the whole graveyard goes. The order below is what results from taking
  // the newest card first and putting each on top: wyrm, then sentinel, then golem.
  play(EVT_GRAVE_TOP_TO_DECK, 0);
  EXPECT_EQ(pb(0).graveyard_count, 0);
  ASSERT_EQ(pb(0).deck_count, 3);
  EXPECT_EQ(number_at(0, LOC_DECK, 0), kGolem);
  EXPECT_EQ(number_at(0, LOC_DECK, 1), kSentinel);
  EXPECT_EQ(number_at(0, LOC_DECK, 2), card::kNormalWyrm300);
}

TEST_F(PlaybackTest, ZoneMoveKeepsTheRecordAndItsHoldersFollow) {
  ZoneRecord& source = board.monster(0, 1, kGolem);
  source.zone_flags |= zone_flag::kPositionLockedThisTurn;
  source.counter = 7;
  board.card_link(0, 1, kSentinel);
  board.monster(1, 0, kSentinel);
  // Two links to the same source zone that differ only in kind, stored as entries 0 and 1 of the
  // holder's record, so the checks can tell which kind is redirected by the move.
  board.link(1, 0, make_zone_ref(0, 1), LINK_HOLD).link(1, 0, make_zone_ref(0, 1), LINK_EQUIP);
  // Copied now because source refers to the zone's record in place, and that zone is empty after
  // the move.
  const u16 serial = source.placement_serial;
  // Marks the source zone. The mask has to be zero afterwards: the mark is dropped and does not
  // travel to the new zone.
  duel.rec.state.destroy_mask = 1u << 1;

  play(EVT_ZONE_MOVE, 0, make_zone_ref(0, 1), make_zone_ref(1, 3));
  EXPECT_TRUE(zone_is_empty(duel, 0, 1));
  const ZoneRecord& moved = zone_record(duel, 1, 3);
  EXPECT_EQ(number_at(1, 3, 0), kGolem);
  EXPECT_EQ(moved.counter, 7);
  EXPECT_EQ(moved.placement_serial, serial);
  EXPECT_EQ(moved.link_count, 1);
  // Not everything in the record travels: the counter, the serial and the card's own link do,
  // while the position lock of this turn is taken off.
  EXPECT_FALSE(moved.zone_flags & zone_flag::kPositionLockedThisTurn);
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
  EXPECT_EQ(zone_record(duel, 1, 0).link_value[0], make_zone_ref(1, 3));  // the hold follows
  EXPECT_EQ(zone_record(duel, 1, 0).link_value[1], make_zone_ref(0, 1));  // the equip link does not
}

TEST_F(PlaybackTest, ZoneSwapExchangesCardsAndLinksAndHidesBothDuringTheMove) {
  board.monster(0, 0, kGolem);
  board.monster(1, 2, kSentinel);
  board.monster(0, 4, card::kNormalWyrm300);
  // Both kinds of link must follow their card. Each names one side of the swap, so after it the
  // two values have changed places.
  board.link(0, 4, make_zone_ref(0, 0), LINK_HOLD).link(0, 4, make_zone_ref(1, 2), LINK_CARD_HOLD_6);
  play(EVT_ZONE_SWAP, 0, make_zone_ref(0, 0), make_zone_ref(1, 2));
  EXPECT_EQ(number_at(0, 0, 0), kSentinel);
  EXPECT_EQ(number_at(1, 2, 0), kGolem);
  EXPECT_EQ(zone_record(duel, 0, 4).link_value[0], make_zone_ref(1, 2));
  EXPECT_EQ(zone_record(duel, 0, 4).link_value[1], make_zone_ref(0, 0));
  ASSERT_EQ(screen.moves.size(), 1u);
  EXPECT_EQ(screen.moves[0].kind, 6);
  // Zero at both ends while the request was pending means that neither zone showed a card during
  // the animation, although both hold one once the event is done.
  EXPECT_EQ(screen.moves[0].from_index, 0);
  EXPECT_EQ(screen.moves[0].to_index, 0);
}

TEST_F(PlaybackTest, TurnStartReadiesSetCards) {
  for (bool guard : {false, true}) {
    SCOPED_TRACE(guard ? "with 1180" : "without 1180");
    Duel d;
    // The swap below exchanges whole duels, services included, so the new one needs them before it
    // becomes the fixture's duel.
    d.io = duel.io;
    BoardBuilder b(d);
    // The cleared state makes sure that a ready bit seen later was set by the event and not by the
    // builder.
    b.spell(0, 5, card::kPositionFreeze, Face::Down).state = 0;
    b.spell(1, 5, card::kPositionFreeze, Face::Down).state = 0;
    b.spell(1, 6, card::kTypeForAll, Face::Down);
    // In player 0's zone 7 this card keeps the opponent's card in zone 5 from becoming ready. It
    // does not hold back player 0's own copy of that card, nor the different card in player 1's
    // zone 6.
    if (guard) b.spell(0, 7, card::kSpellSetDelayNoDiscard);
    b.monster(0, 0, card::kCoinDoubleOrHalveAtk).state &= ~zone_state::kUseFlag;
    b.monster(0, 1, card::kZeroAttackerAtkTidal).state &= ~zone_state::kUseFlag;
    // play works on the member duel, so the prepared board is moved there. The builder b still
    // refers to d and must not be used for this board any more.
    std::swap(duel, d);
    play(EVT_TURN_START, 0);
    EXPECT_TRUE(zone_record(duel, 0, 5).state & zone_state::kReady);
    EXPECT_EQ((zone_record(duel, 1, 5).state & zone_state::kReady) != 0, !guard);
    EXPECT_TRUE(zone_record(duel, 1, 6).state & zone_state::kReady);
    EXPECT_TRUE(zone_record(duel, 0, 0).state & zone_state::kUseFlag);
    EXPECT_FALSE(zone_record(duel, 0, 1).state & zone_state::kUseFlag);  // open again only by a position change
  }
}

TEST_F(PlaybackTest, TurnEndClearsPerTurnBitsAndCountsDown) {
  // The flag words in this test pair a bit that ends with the turn with one that outlasts it.
  // Comparing the whole word afterwards catches both a bit left behind and a bit cleared by
  // mistake.
  board.monster(0, 0, kGolem).zone_flags |= zone_flag::kPositionLockedThisTurn | zone_flag::kEffectsPending;
  // Player 1 is given flags and graveyard marks although the event names player 0: the end of a
  // turn cleans up both sides.
  duel.rec.player(1).status_flags() |= status_flag::kCannotNormalSummon | status_flag::kHandShown;
  duel.rec.state.duel_flags = duel_flag::kFieldBonusesOff | duel_flag::kEquipLinksFrozen;
  board.grave(1, {kGolem});
  duel.rec.player(1).graveyard[0] |= card_word_bits::kTurnMarks;
  board.card_link(0, 0, kSentinel, LINK_LINGERING, 0, 0);
  play(EVT_TURN_END, 0);
  EXPECT_EQ(zone_record(duel, 0, 0).zone_flags, zone_flag::kEffectsPending);
  EXPECT_EQ(duel.rec.player(1).status_flags(), status_flag::kHandShown);
  EXPECT_EQ(duel.rec.state.duel_flags, duel_flag::kEquipLinksFrozen);
  EXPECT_EQ(duel.rec.player(1).graveyard[0] & card_word_bits::kTurnMarks, 0u);
  EXPECT_EQ(zone_record(duel, 0, 0).link_count, 0);
}

TEST_F(PlaybackTest, SummonedInItsOwnBattlePhaseMayStillAttack) {
  board.monster(1, 2, kGolem);
  // Zone 2 is marked as having attacked before the new monster arrives there. If the bit stayed
  // set, the newcomer would count as having attacked.
  duel.rec.player(1).attacked_mask = 1 << 2;
  duel.rec.state.turn_word = static_cast<u16>(1 | 3 << turn_word::kPhaseShift);
  play(EVT_SUMMONED, 1, 2, 5);
  const ZoneRecord& z = zone_record(duel, 1, 2);
  EXPECT_EQ(duel.rec.player(1).attacked_mask, 0);
  EXPECT_TRUE(z.card & card_word_bits::kSummonMark);
  EXPECT_TRUE(z.zone_flags & zone_flag::kSummonedWithFlag);
  EXPECT_FALSE(z.zone_flags & zone_flag::kSummonedWithoutFlag);
}

TEST_F(PlaybackTest, BattleStopOnTheMachineWhoseTurnItIsNot) {
  // In a LAN duel the event clears the duel flags but leaves the battle word at 3 and the battle
  // step at 5 on this machine.
  duel.rec.state.turn_word = static_cast<u16>(turn_word::kLanDuel | 1 | 5 << turn_word::kBattleStepShift);
  duel.rec.state.duel_flags = duel_flag::kDamageStep | duel_flag::kAttackDeclared;
  duel.rec.player(0).battle_word = 3;
  play(EVT_BATTLE_STOP, 1);
  EXPECT_EQ(duel.rec.state.duel_flags, 0u);
  EXPECT_EQ(duel.rec.player(0).battle_word, 3);
  EXPECT_EQ(duel.rec.state.turn_word >> turn_word::kBattleStepShift, 5);

  // The same event without the LAN bit resets the rest too: the battle word goes to 0 and the
  // battle step to 12.
  duel.rec.state.turn_word &= ~turn_word::kLanDuel;
  play(EVT_BATTLE_STOP, 1);
  EXPECT_EQ(duel.rec.player(0).battle_word, 0);
  EXPECT_EQ(duel.rec.state.turn_word >> turn_word::kBattleStepShift, 12);
}

TEST_F(PlaybackTest, LifePointChangesClamp) {
  board.life(0, 2000).life(1, 60000);
  // 2000 - 3000 is below zero and stops at 0. On the other side 60000 + 10000 is 70000, which
  // would wrap to 4464 in 16 bits and stops at 65535 instead.
  duel_apply_lp_change(duel, 0, -3000);
  duel_apply_lp_change(duel, 1, 10000);
  EXPECT_EQ(pb(0).life_points, 0);
  EXPECT_EQ(pb(1).life_points, 65535);
}

TEST_F(PlaybackTest, ZoneToGraveMarksTheCardAndThePlayer) {
  board.monster(0, 3, kGolem);
  board.monster(0, 4, card::kInsectToken);
  // The token goes first, because the status set by the real monster would hide a token that
  // wrongly set it.
  play(EVT_ZONE_TO_GRAVE, 0, 4);
  EXPECT_FALSE(player_status(duel, 0, turn_status::kMonsterSentToGraveThisTurn));  // a token
  EXPECT_EQ(pb(0).graveyard_count, 0);
  play(EVT_ZONE_TO_GRAVE, 0, 3);
  EXPECT_TRUE(player_status(duel, 0, turn_status::kMonsterSentToGraveThisTurn));
  ASSERT_EQ(pb(0).graveyard_count, 1);
  EXPECT_TRUE(pb(0).graveyard[0] & card_word_bits::kLeftToGrave);
  ASSERT_EQ(screen.moves.size(), 2u);
  // The movement is aimed at graveyard index 1 although the card is stored at index 0. The token
  // before it was also shown moving, which makes two requests.
  EXPECT_EQ(screen.moves[1].to, make_location_word(0, LOC_GRAVEYARD, 1, false, true));
}

TEST_F(PlaybackTest, ZoneReturnsSendFusionMonstersToTheExtraDeck) {
  // Player 0 controls this monster but player 1 owns it, so it has to arrive in player 1's extra
  // deck even though the event says hand.
  board.monster(0, 0, kFusion, Pos::Attack, Face::Up, /*owner=*/1);
  board.monster(0, 1, kGolem).card |= card_word_bits::kSummonMark;
  board.monster(1, 1, card::kTidalToken);
  play(EVT_ZONE_TO_HAND, 0, 0);
  play(EVT_ZONE_TO_HAND, 0, 1);
  play(EVT_ZONE_TO_DECK, 1, 1);
  EXPECT_EQ(pb(1).extra_deck_count, 1);
  ASSERT_EQ(pb(0).hand_count, 1);
  // Marks gained on the field must not come along into the hand.
  EXPECT_FALSE(pb(0).hand[0] & card_word_bits::kSummonMark);
  EXPECT_EQ(pb(1).deck_count, 0);  // the token vanished
  EXPECT_EQ(screen.moves.size(), 2u);
}

TEST_F(PlaybackTest, HandCardsToPilesWithTheirFlags) {
  board.hand(0, {kGolem, kSentinel, card::kNormalWyrm300});
  // The first parameter is the hand index, so the middle card goes, and the flags 0x21 leave it
  // with both marks checked below.
  play(EVT_HAND_TO_GRAVE, 0, 1, 1, 0x21);
  ASSERT_EQ(pb(0).graveyard_count, 1);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kSentinel);
  EXPECT_TRUE(pb(0).graveyard[0] & card_word_bits::kLeftToGrave);
  EXPECT_TRUE(pb(0).graveyard[0] & card_word_bits::kExtraCauseMark);
  EXPECT_EQ(pb(0).hand_count, 2);

  // With the sentinel gone the golem is at index 0 and the wyrm at index 1; after this event only
  // the wyrm is left.
  play(EVT_HAND_TO_REMOVED, 0, 0, 1, 0x10);
  ASSERT_EQ(pb(0).removed_count, 1);
  EXPECT_TRUE(pb(0).removed[0] & card_word_bits::kLeftRemoved);

  play(EVT_HAND_TO_GRAVE, 0, 0, 0, 0);  // param2 0: nothing
  EXPECT_EQ(pb(0).hand_count, 1);
  play(EVT_HAND_TO_DECK, 0, 0, 1);
  EXPECT_EQ(pb(0).hand_count, 0);
  EXPECT_EQ(number_at(0, LOC_DECK, 0), card::kNormalWyrm300);
}

TEST_F(PlaybackTest, HandExchange) {
  board.hand(0, {kGolem}).hand(1, {kSentinel, card::kNormalWyrm300});
  // Each parameter is an index into one hand, player 0's first. The cards trade places, so both
  // hand counts stay as they were.
  play(EVT_HAND_EXCHANGE, 0, 0, 1);
  ASSERT_EQ(pb(0).hand_count, 1);
  ASSERT_EQ(pb(1).hand_count, 2);
  EXPECT_EQ(number_at(0, LOC_HAND, 0), card::kNormalWyrm300);
  EXPECT_EQ(number_at(1, LOC_HAND, 1), kGolem);
  ASSERT_EQ(screen.moves.size(), 2u);
  EXPECT_EQ(screen.moves[0].card, 1);  // the card stays hidden
}

TEST_F(PlaybackTest, CarriedCardsBetweenDeckGraveyardHandAndPiles) {
  board.deck(0, {kGolem, kSentinel});
  const CardWord sentinel = pb(0).deck[1];
  play(EVT_DECK_TO_HAND, 0, carry_low(sentinel), carry_high(sentinel));
  ASSERT_EQ(pb(0).hand_count, 1);
  EXPECT_EQ(pb(0).hand[0], sentinel);

  // The sentinel has left the deck, and the golem is still its first card. The word is copied, so
  // it can name the card after the deck no longer holds it.
  const CardWord golem = pb(0).deck[0];
  play(EVT_DECK_TO_GRAVE, 0, carry_low(golem), carry_high(golem));
  EXPECT_EQ(pb(0).graveyard_count, 1);
  // The halves taken in the deck name the golem in each later pile as well, so the handlers must
  // recognise it there from those same values.
  play(EVT_GRAVE_TO_REMOVED, 0, carry_low(golem), carry_high(golem));
  EXPECT_EQ(pb(0).removed_count, 1);
  play(EVT_REMOVED_TO_GRAVE, 0, carry_low(golem), carry_high(golem));
  play(EVT_GRAVE_TO_HAND, 0, carry_low(golem), carry_high(golem));
  EXPECT_EQ(pb(0).hand_count, 2);
  EXPECT_EQ(pb(0).graveyard_count, 0);

  const u16 moves = static_cast<u16>(screen.moves.size());
  // The golem is in the hand by now. An event that names a card its pile does not hold has to
  // finish without requesting a movement.
  play(EVT_DECK_TO_HAND, 0, carry_low(golem), carry_high(golem));  // not in the deck: nothing
  EXPECT_EQ(screen.moves.size(), moves);
}

TEST_F(PlaybackTest, GraveyardCopyOfANumberBackToTheDeck) {
  board.grave(0, {kGolem, kSentinel});
  duel.rec.player(0).graveyard[0] |= card_word_bits::kLeftToGrave;
  // This code names the card by number alone, and the mark from its trip to the graveyard is
  // removed on the way into the deck.
  play(EVT_GRAVE_TO_DECK_BOTTOM, 0, kGolem);
  ASSERT_EQ(pb(0).deck_count, 1);
  EXPECT_FALSE(pb(0).deck[0] & card_word_bits::kLeftToGrave);
  play(EVT_GRAVE_TO_DECK_TOP, 0, 3);  // none in the graveyard
  EXPECT_EQ(pb(0).deck_count, 1);
}

TEST_F(PlaybackTest, DeckCardToZone) {
  board.deck(1, {kGolem, kSentinel});
  const CardWord card = pb(1).deck[1];
  play(EVT_DECK_TO_ZONE, 1, carry_low(card), carry_high(card), 7);
  EXPECT_EQ(number_at(1, 7, 0), kSentinel);
  // Zone numbers count the spell zones from 5, while the screen's location word counts them from
  // 0: zone 7 becomes index 7 - 5 = 2.
  EXPECT_EQ(screen.moves.at(0).to, make_location_word(1, LOC_SPELL_ZONE, 2, false, true));
}

TEST_F(PlaybackTest, BoardWordEvents) {
  board.monster(0, 2, kGolem);
  play(EVT_ZONE_COUNTER, 0, 2, 5, 0);
  // With 1 as the third parameter the value is added to what is there: 5 + 3 = 8.
  play(EVT_ZONE_COUNTER, 0, 2, 3, 1);
  EXPECT_EQ(zone_record(duel, 0, 2).counter, 8);
  // Only the part that fits the counter bits is kept: 0x13 reads back as 3.
  play(EVT_COUNTER_SET, 0, 2, 0x13);
  EXPECT_EQ((zone_record(duel, 0, 2).state & zone_state::kCounterMask) >> zone_state::kCounterShift, 3);
  play(EVT_LINK_ADD, 0, make_zone_ref(1, 5), make_zone_ref(0, 2), LINK_HOLD);
  play(EVT_LINK_ADD, 0, make_zone_ref(1, 5), make_zone_ref(0, 2), LINK_HOLD);
  // Two equal links were added to zone 2, the zone named by the second reference. Removing takes
  // out one of them and not each match, so one is left for the two steps that follow.
  play(EVT_LINK_REMOVE, 0, make_zone_ref(1, 5), make_zone_ref(0, 2), 0x0102);
  EXPECT_EQ(zone_record(duel, 0, 2).link_count, 1);
  play(EVT_LINK_SET, 0, 2, 0, 0);
  EXPECT_EQ(zone_record(duel, 0, 2).link_info[0], 0);
  play(EVT_LINK_CLEAR, 0, 2);
  EXPECT_EQ(zone_record(duel, 0, 2).link_count, 0);
  play(EVT_RULE_FLAG_17, 0, 1);
  EXPECT_TRUE(duel.rec.state.duel_flags & duel_flag::kFieldBonusesOff);
  play(EVT_ZONE_USE_FLAG, 0, 2, 0, 0);
  EXPECT_FALSE(zone_record(duel, 0, 2).state & zone_state::kUseFlag);
  play(EVT_ATTACK_DONE, 0, 2);
  // The mask has one bit for each zone, so zone 2 gives the value 4.
  EXPECT_EQ(pb(0).attacked_mask, 1 << 2);
  play(EVT_ZONE_CLEAR_CARD, 0, 2);
  EXPECT_TRUE(zone_is_empty(duel, 0, 2));
}

}  // namespace
}  // namespace engine
