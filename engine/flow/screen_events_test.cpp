// The events the duel screen presents, played by the engine on boards of real
// cards: the calls and ticks each takes and the records it leaves.
#include "engine/flow/screen_events.h"

#include <gtest/gtest.h>

#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/life_points.h"
#include "engine/flow/screen_event_fixture.h"

namespace engine {
namespace {

using testing::Face;
using testing::Played;
using testing::Pos;
using testing::ScreenEventTest;

constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kSentinel = card::kNormalPyre1350;
constexpr CardNumber kFieldSpell = card::kFieldPyreStoneSylvanAvian;
constexpr CardNumber kToken = card::kInsectToken;

// The tests share one pattern: they set up a board, post events with play(code, player, p1, p2,
// p3), then read the records through duel.rec, pb, zone and number_at, and what was presented
// through screen. A test that plays several events does so on the same duel, so later events see
// what earlier ones changed.
class ScreenEvents : public ScreenEventTest {};

// The values in p1 to p3 go to play unchanged, for player 0. The calls field is the exact number
// expected, not a limit.
struct CallCase {
  const char* what;
  u16 code;
  u16 p1, p2, p3;
  int calls;
};

TEST_F(ScreenEvents, HandlerCallsOnAnIdleScreen) {
  board.hand(0, {kGolem});
  // The cases run in order on one duel that is not reset between them. A wait takes one call more
  // than its frames, so 0 gives 1 and 15 gives 16, but 200 gives 128 instead of 201.
  const CallCase cases[] = {
      {"wait 0 frames", EVT_WAIT_FRAMES, 0, 0, 0, 1},
      {"wait 15 frames", EVT_WAIT_FRAMES, 15, 0, 0, 16},
      {"a wait the step cannot count", EVT_WAIT_FRAMES, 200, 0, 0, 128},
      {"chain add", EVT_CHAIN_ADD, 1, 1, 0, 5},
      {"duel end without a result", EVT_DUEL_END, 3, 0, 0, 2},
      {"field flash highlight", EVT_CARD_HIGHLIGHT, 0, 4, 1, 15},
      {"highlight of an empty zone", EVT_CARD_HIGHLIGHT, 0, 3, 0, 1},
      {"roulette of one card", EVT_HAND_ROULETTE, 0, 0, 0, 1},
      {"life-point loss", EVT_LP_LOSS, 100, 0, 0, 15},
      {"label", EVT_LABEL, 7, 0, 0, 1},
      {"a code without a handler", 9, 0, 0, 0, 1},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(play(c.code, 0, c.p1, c.p2, c.p3).calls, c.calls);
  }
}

TEST_F(ScreenEvents, HandRouletteFocusesEveryCardAndLastCard16ModuloTheHand) {
  board.hand(1, {kGolem, kSentinel, card::kNormalWyrm300});
  EXPECT_EQ(play(EVT_HAND_ROULETTE, 1).calls, 34);
  EXPECT_EQ(screen.count(Show::FocusSprite), 33);
  // With three cards the roulette stops at 16 % 3 = 1, the second card in the hand. The focus is
  // drawn on 33 of the 34 calls. A hand of one card skips the run, as the single call in the table
  // above shows.
  EXPECT_EQ(location_word_index(screen.last(Show::FocusSprite)->at), 16 % 3);
}

TEST_F(ScreenEvents, ChainAddEndsAtOnceWhenTheMarkerIsRefused) {
  screen.chain_marker_accepts = false;
  // The same parameters take 5 calls when the marker is accepted, so a count of 1 shows that the
  // remaining steps are skipped.
  EXPECT_EQ(play(EVT_CHAIN_ADD, 0, 1, 1).calls, 1);
}

TEST_F(ScreenEvents, HandlersWaitForTheEffects) {
  screen.effect_ticks = 10;
  // This is only a lower bound, because the handler may add calls of its own to the 10 ticks of
  // the effect.
  EXPECT_GE(play(EVT_DUEL_START, 0).calls, 10);
}

TEST_F(ScreenEvents, TurnChangeFlipsTheTurnPlayerAndClearsThePhase) {
  duel.rec.state.turn_count = 4;
  // A value other than zero makes the clearing visible after the event.
  duel.rec.state.phase_word = 0x0305;
  EXPECT_EQ(play(EVT_TURN_CHANGE, 0).calls, 1);
  EXPECT_EQ(duel.rec.state.turn_count, 5);
  EXPECT_EQ(duel.rec.turn_player(), 1);
  EXPECT_EQ(duel.rec.state.phase_word, 0);
  // The phase bits inside turn_word are kept apart from phase_word: they read 7 after the turn
  // change, while phase_word is 0.
  EXPECT_EQ((duel.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift, 7);
  // The indicator is shown for the new turn player 1, although the event was posted for player 0.
  EXPECT_EQ(screen.last(Show::PhaseIndicator)->player, 1);
}

TEST_F(ScreenEvents, LeavingTheBattlePhaseEndsTheAttackEffect) {
  play(EVT_PHASE_BATTLE, 0);
  EXPECT_EQ((duel.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift, 3);
  EXPECT_EQ(screen.count(Show::AttackEffectEnd), 0);
  play(EVT_PHASE_MAIN2, 0);
  EXPECT_EQ(screen.count(Show::AttackEffectEnd), 1);
  // This phase is entered from main phase 2, not from battle, so the count stays at 1. The effect
  // is ended by the step out of the battle phase, not by every phase change.
  play(EVT_PHASE_END, 0);
  EXPECT_EQ(screen.count(Show::AttackEffectEnd), 1);
}

// A surrender is played at once: the player is marked as giving up, his
// life points stay as they stood (nothing rolls on his counter).
TEST_F(ScreenEvents, SurrenderMarksThePlayerAndLeavesTheLifePoints) {
  // 3700 is neither zero nor the starting 8000, so both a loss and a reset of the life points
  // would be noticed.
  duel.rec.player(1).life_points = 3700;
  EXPECT_EQ(play(EVT_SURRENDER, 1, 1).calls, 1);
  EXPECT_EQ(pb(1).life_points, 3700);
  EXPECT_TRUE(pb(1).loss_flags & loss_flag::kSurrendered);
  EXPECT_FALSE(pb(0).loss_flags & loss_flag::kSurrendered);
  // Counts cannot be negative, so a sum of zero means that neither kind of presentation took
  // place.
  EXPECT_EQ(screen.count(Show::LifePointsChange) + screen.count(Show::LifePointsRoll), 0);
  EXPECT_TRUE(duel.rec.duel_mode & duel_mode::kSurrendered);
  EXPECT_TRUE(duel.rec.duel_mode & duel_mode::kReplayExhausted);
}

// The duel's end tells the local side's result and whether a surrender
// decided it: the loss of the side that gave up, the win of the other.
TEST_F(ScreenEvents, TheDuelEndTellsASurrender) {
  // The result belongs to the event's player, but the effect is told from player 0's side. In the
  // last row player 1 lost, so 1 turns into 0, a win for the local player.
  const struct {
    const char* what;
    bool surrendered;
    int event_player;
    u16 result;  // param1: 0 won, 1 lost for the event's player
    int shown;   // from the local side (player 0)
  } cases[] = {
      {"a loss on the board", false, 0, 1, 1},
      {"the local player gave up", true, 0, 1, 1},
      {"the other player gave up", true, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Old presentations and the surrender bit would carry over from the previous row, so both are
    // cleared to keep each row independent of the order.
    screen.shown.clear();
    duel.rec.duel_mode &= ~duel_mode::kSurrendered;
    if (c.surrendered) duel.rec.duel_mode |= duel_mode::kSurrendered;
    play(EVT_DUEL_END, c.event_player, c.result);
    ASSERT_NE(screen.last(Show::DuelEndEffect), nullptr);
    EXPECT_EQ(screen.last(Show::DuelEndEffect)->a, c.shown);
    EXPECT_EQ(screen.last(Show::DuelEndEffect)->b, c.surrendered ? 1 : 0);
  }
}

// Both players start at 8000. The first loss leaves 5000 and the gain gives 18000, so a gain may
// go well above the starting value. The second loss of 9000 exceeds the 5000 left and stops at 0
// instead of wrapping.
TEST_F(ScreenEvents, LifePointChangesApplyOnceWhenReleased) {
  play(EVT_LP_LOSS, 0, 3000);
  play(EVT_LP_GAIN, 1, 10000);
  EXPECT_EQ(pb(0).life_points, 5000);
  EXPECT_EQ(pb(1).life_points, 18000);
  play(EVT_LP_LOSS, 0, 9000);
  EXPECT_EQ(pb(0).life_points, 0);
}

TEST_F(ScreenEvents, BattleDamageHeldByTheAttackEffectIsReleasedNotOverwritten) {
  lp_show_change(duel, 1, -1200, 2, true);  // the attack effect shows the damage, held
  EXPECT_EQ(pb(1).life_points, 8000);
  play(EVT_LP_LOSS, 1, 1200);
  // The event for the same damage releases the held change and does not add a second one: 8000 -
  // 1200 = 6800. Counting both would give 5600.
  EXPECT_EQ(pb(1).life_points, 6800);
  EXPECT_FALSE(lp_is_holding(duel, 1));
}

TEST_F(ScreenEvents, AChangeHeldOnTheOtherCounterLetsTheNewAmountCountAtOnce) {
  // The hold belongs to one player's counter. Player 1's loss therefore applies at once, 8000 -
  // 700 = 7300, while player 0's change stays held and his record stays at 8000.
  lp_show_change(duel, 0, -500, -1, true);
  play(EVT_LP_LOSS, 1, 700);
  EXPECT_EQ(pb(1).life_points, 7300);
  EXPECT_EQ(pb(0).life_points, 8000);
  EXPECT_TRUE(lp_is_holding(duel, 0));
  play(EVT_BATTLE_CLEAR, 0);
  EXPECT_FALSE(lp_is_holding(duel, 0));
  // Clearing the battle drops the held change without applying it, otherwise this would read 7500.
  EXPECT_EQ(pb(0).life_points, 8000);
}

TEST_F(ScreenEvents, DestroyedMonsterGoesToItsOwnersGraveyardWithTheLossMark) {
  board.monster(0, 2, kGolem);
  const Played run = play(EVT_CARD_DESTROY, 0, 2, 1, 1);
  EXPECT_TRUE(zone_is_empty(duel, 0, 2));
  ASSERT_EQ(pb(0).graveyard_count, 1);
  const CardWord card = pb(0).graveyard[0];
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kGolem);
  EXPECT_TRUE(card & (1u << 23));
  EXPECT_TRUE(card & card_word_bits::kExtraCauseMark);
  EXPECT_TRUE(player_status(duel, 0, turn_status::kMonsterSentToGraveThisTurn));
  EXPECT_EQ(screen.count(Show::ReactCardDestroyed), 1);
  ASSERT_EQ(requests.size(), 1u);
  // The request code sits in bits 1 to 7 of move_request, so bit 0 is shifted out before the mask.
  EXPECT_EQ((requests[0].move_request >> 1) & 0x7F, CARD_REQUEST_MOVE_DIRECT);
  EXPECT_EQ(run.calls, 5);
}

TEST_F(ScreenEvents, LossMarkOnlyForOwnMonstersToTheGraveyardThatAreNoTokens) {
  struct Case {
    const char* what;
    CardNumber number;
    u16 to;
    bool marked;
  };
  const Case cases[] = {{"to the graveyard", kGolem, 1, true},
                        {"to the removed pile", kGolem, 16, false},
                        {"a token", kToken, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mark is a status flag that outlives the event. Without this reset the first case would
    // leave it set for the two cases that expect it to be absent.
    duel.rec.player(0).status_flags() = 0;
    board.monster(0, 0, c.number);
    play(EVT_CARD_DESTROY, 0, 0, c.to, 0);
    EXPECT_EQ(player_status(duel, 0, turn_status::kMonsterSentToGraveThisTurn), c.marked);
    EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  }
}

TEST_F(ScreenEvents, DestroyingAnEmptyPlaceChangesNothing) {
  const DuelState before = duel.rec.state;
  EXPECT_EQ(play(EVT_CARD_DESTROY, 0, 3, 1, 0).calls, 2);
  EXPECT_EQ(screen.count(Show::BreakEffect), 0);
  EXPECT_EQ(pb(0).graveyard_count, before.players[0].graveyard_count);
}

TEST_F(ScreenEvents, ExplosionShowsTheCardLeavingButKeepsTheRecords) {
  board.monster(1, 1, kSentinel);
  const Played run = play(EVT_CARD_EXPLODE, 1, 1);
  // Unlike a destruction, the explosion only presents the card leaving: it still stands in its
  // zone afterwards, the graveyard stays empty, and the card is kept in remembered_card.
  EXPECT_EQ(number_at(1, 1, 0), kSentinel);
  EXPECT_EQ(pb(1).graveyard_count, 0);
  EXPECT_EQ(duel.rec.scratch.remembered_card, index_of(kSentinel));
  EXPECT_EQ(run.calls, 1 + 1 + 15 + 1 + 1 + 1);
}

TEST_F(ScreenEvents, CounterStopsAt15AndCountdownIsNeverRaised) {
  // The reference points into the duel's own record, so each check below sees what the last event
  // wrote.
  ZoneRecord& z = board.monster(0, 0, kGolem);
  play(EVT_COUNTER_ADD, 0, 0, 9);
  play(EVT_COUNTER_ADD, 0, 0, 9);
  // Two additions of 9 would make 18, but the count stops at 15.
  EXPECT_EQ((z.state & zone_state::kCounterMask) >> zone_state::kCounterShift, 15);
  play(EVT_COUNTDOWN_SET, 0, 0, 3);
  // A countdown already running at 3 ignores the higher 5, while the lower 1 further down is
  // accepted.
  play(EVT_COUNTDOWN_SET, 0, 0, 5);
  EXPECT_EQ((z.state & zone_state::kCountdownMask) >> zone_state::kCountdownShift, 3);
  play(EVT_COUNTDOWN_SET, 0, 0, 1);
  EXPECT_EQ((z.state & zone_state::kCountdownMask) >> zone_state::kCountdownShift, 1);
  EXPECT_EQ(play(EVT_COUNTER_ADD, 0, 4, 1).calls, 1);  // an empty zone
}

TEST_F(ScreenEvents, ZoneShuffleIsTheSameForTheSameSeed) {
  // Five monsters in number order.
  static constexpr std::array<CardNumber, 5> kFive = {kGolem, card::kNormalPyre1350, card::kNormalWyrm300,
                                                      card::kNormalSorcerer1550, card::kNormalWyrm1350};
  // Each run gets a fresh duel with the same five monsters, so equal results can only come from
  // the same seed and mask. The new duel borrows the fixture's io. It is swapped into the
  // fixture's duel because play works on that one, and swapped back before returning. The board
  // must be built before the first swap, since b is bound to d, which holds the fixture's old duel
  // afterwards.
  auto arrange = [&](u16 mask) {
    Duel d;
    d.io = duel.io;
    testing::BoardBuilder b(d);

    for (int z = 0; z < 5; ++z) b.monster(0, z, kFive[z], Pos::Defence, Face::Down);
    std::swap(duel, d);
    play(EVT_ZONE_SHUFFLE, 0, 1234, 5, mask);
    std::array<CardNumber, 5> numbers{};
    for (int z = 0; z < 5; ++z) numbers[z] = number_at(0, z, 0);
    std::swap(duel, d);
    return numbers;
  };
  const auto first = arrange(0x1F);
  EXPECT_EQ(arrange(0x1F), first);
  // Sorting the result and comparing it with kFive, which must stay in ascending order, proves
  // that the shuffle neither loses nor doubles a card.
  std::array<CardNumber, 5> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, kFive);
  // The mask has one bit per zone: 0x1F takes zones 0 to 4, while 0x04 takes zone 2 alone, which
  // has nothing to change places with.
  EXPECT_EQ(arrange(0x04), kFive);
}

TEST_F(ScreenEvents, FieldSpellFromTheHandAlwaysLandsInTheFieldZone) {
  board.hand(0, {kGolem, kFieldSpell});
  // The second parameter holds the hand index in its low byte and the zone in its high byte, here
  // index 1 and zone 7. The card goes to kFieldZone in spite of the 7.
  play(EVT_SPELL_FROM_HAND_W, 0, kFieldSpell, 1 | 7 << 8, 1);
  EXPECT_EQ(number_at(0, kFieldZone, 0), kFieldSpell);
  EXPECT_TRUE(zone_is_empty(duel, 0, 7));
  EXPECT_EQ(pb(0).hand_count, 1);
  EXPECT_TRUE(zone(0, kFieldZone).state & zone_state::kFaceUp);
}

TEST_F(ScreenEvents, ShortMonsterFormIsPlayedAsTheWideForm) {
  board.hand(1, {kSentinel, kGolem});
  // hand index 1, zone 3; face down in defence
  play(EVT_MONSTER_FROM_HAND, 1, kGolem, static_cast<u16>((1 * 16 + 3) | (2 << 8)));
  // The short form packs the hand index and the zone into one byte, index * 16 + zone: 1 * 16 + 3
  // = 19. The wide form gives each a byte of its own.
  EXPECT_EQ(number_at(1, 3, 0), kGolem);
  // Both bits are masked but only kDefence is expected, so this also checks that the card is not
  // face up.
  EXPECT_EQ(zone(1, 3).state & (zone_state::kDefence | zone_state::kFaceUp), zone_state::kDefence);
  EXPECT_EQ(pb(1).hand_count, 1);
  EXPECT_EQ(screen.count(Show::SetEffect), 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(location_word_location(requests[0].move_from), LOC_HAND);
  EXPECT_EQ(location_word_index(requests[0].move_to), 3);
}

TEST_F(ScreenEvents, FromHandWithAHandIndexPastTheHandDoesNothing) {
  board.hand(0, {kGolem});
  // Index 5 is past a hand of one card. The event ends in its first call and touches neither the
  // hand nor zone 2.
  EXPECT_EQ(play(EVT_MONSTER_FROM_HAND_W, 0, kGolem, 5 | 2 << 8, 1).calls, 1);
  EXPECT_TRUE(zone_is_empty(duel, 0, 2));
  EXPECT_EQ(pb(0).hand_count, 1);
}

TEST_F(ScreenEvents, PositionChangeTurnsTheMonsterAndFlipResetsOnFaceDown) {
  ZoneRecord& z = board.monster(0, 1, kGolem);
  // Three counters are put on the card beforehand so that their removal by the face-down flip can
  // be seen.
  z.state |= 3 << zone_state::kCounterShift;
  play(EVT_POSITION_CHANGE, 0, 1, 0, 0);
  EXPECT_TRUE(z.state & zone_state::kDefence);
  EXPECT_TRUE(z.state & zone_state::kFaceUp);
  play(EVT_CARD_FLIP, 0, 1, 0, 0);
  EXPECT_FALSE(z.state & zone_state::kFaceUp);
  EXPECT_EQ(z.state & zone_state::kCounterMask, 0);
  // Read after the face-down flip and before the show-only one. The later face-up flip must
  // receive exactly this number, which proves that the show-only flip used none up.
  const u16 counter = duel.rec.state.placement_counter;
  play(EVT_CARD_FLIP, 0, 1, 0, 0x100);  // show only
  EXPECT_FALSE(z.state & zone_state::kFaceUp);
  play(EVT_CARD_FLIP, 0, 1, 0, 0);
  EXPECT_TRUE(z.state & zone_state::kFaceUp);
  EXPECT_EQ(z.placement_serial, counter);
  // Turning face up takes the current counter value as the card's serial and then advances the
  // counter by one.
  EXPECT_EQ(duel.rec.state.placement_counter, counter + 1);
  // All four events leave a card request, including the one that only shows the flip.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ((requests[0].move_request >> 1) & 0x7F, CARD_REQUEST_TURN);
  EXPECT_EQ((requests[1].move_request >> 1) & 0x7F, CARD_REQUEST_TURN_2);
}

// The whole flag word is compared, so a bit number that wrapped round would be caught: 40 would
// otherwise land on bit 8 of the player's flags.
TEST_F(ScreenEvents, FlagsTakeOnlyBitNumbersBelow32) {
  play(EVT_DUEL_FLAG, 0, 5, 1);
  play(EVT_DUEL_FLAG, 0, 37, 1);
  EXPECT_EQ(duel.rec.state.duel_flags, 1u << 5);
  play(EVT_PLAYER_FLAG, 1, 40, 1);
  play(EVT_PLAYER_FLAG, 1, 2, 1);
  EXPECT_EQ(pb(1).status_flags(), 1u << 2);
  play(EVT_ZONE_FLAG, 0, 12, 3, 1);
  play(EVT_ZONE_FLAG, 0, 4, 3, 1);
  EXPECT_EQ(zone(0, 4).zone_flags, 1u << 3);
}

TEST_F(ScreenEvents, BattleCopiesLeaveTheirZonesAndAreDestroyedBySide) {
  board.monster(0, 1, kGolem);
  board.monster(1, 3, kSentinel, Pos::Defence);
  // The order of events matters from here on. The attack records both zones, leaving the zone
  // keeps the defender only as a copy in the battle record, and the destruction then takes the
  // card from that copy to the graveyard.
  play(EVT_ATTACK, 0, 1, 3, 2);
  EXPECT_EQ(duel.rec.battle.attacker_zone(), 1);
  EXPECT_EQ(duel.rec.battle.defender_zone(), 3);
  EXPECT_EQ(duel.rec.battle.defender_player(), 1);
  play(EVT_BATTLE_LEAVE_ZONE, 1, 3, 1);
  EXPECT_TRUE(zone_is_empty(duel, 1, 3));
  EXPECT_EQ(card_word_index(duel.rec.battle.defender_copy.card), index_of(kSentinel));
  const Played run = play(EVT_BATTLE_DESTROY, 1, 1, 0, 0);
  EXPECT_EQ(run.calls, 1 + 15 + 1 + 1 + 1);
  // Index 0 means that the copy no longer holds a card.
  EXPECT_EQ(card_word_index(duel.rec.battle.defender_copy.card), 0);
  EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 0), kSentinel);
  EXPECT_TRUE(player_status(duel, 1, turn_status::kMonsterSentToGraveThisTurn));
}

TEST_F(ScreenEvents, MoveFromSlotToTheHandAndAnOddSourceIndexIsRefused) {
  board.monster(0, 2, kGolem);
  // Source and destination are packed as location << 1 with the player in bit 0. Here 2 << 1 |
  // 0x0100 is 0x0104, whose high byte is 1, so the move is refused and the monster stays.
  play(EVT_MOVE_FROM_SLOT, 0, 2 << 1 | 0x0100, 0 | LOC_HAND << 1, 0);
  EXPECT_EQ(number_at(0, 2, 0), kGolem);  // high byte neither 0 nor 255
  play(EVT_MOVE_FROM_SLOT, 0, 2 << 1, 0 | LOC_HAND << 1, 0);
  EXPECT_TRUE(zone_is_empty(duel, 0, 2));
  EXPECT_EQ(number_at(0, LOC_HAND, 0), kGolem);
  EXPECT_TRUE(player_status(duel, 0, turn_status::kHandSeen));
}

TEST_F(ScreenEvents, TributeMarkTakesThePlayerAndZoneAsPosted) {
  play(EVT_TRIBUTE_MARK, 0, 1, 4);
  ASSERT_EQ(screen.tributes.size(), 1u);
  // The player comes from the first parameter, 1, and not from the event's own player, 0.
  EXPECT_EQ(screen.tributes[0], std::make_pair(1, 4));
}

TEST_F(ScreenEvents, GraveTopBringsTheCardOfTheHandleToTheTop) {
  board.grave(1, {kGolem, kSentinel, card::kNormalWyrm300});
  // The card word is read before the move, because its upper 16 bits are the handle by which the
  // event finds the card again.
  const CardWord golem = pb(1).graveyard[0];
  play(EVT_GRAVE_TOP, 1, kGolem, static_cast<u16>(golem >> 16), 1);
  // The top is the last index. The golem starts at 0, the bottom of three cards, and ends at 2.
  EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 2), kGolem);
  EXPECT_EQ(screen.count(Show::PileArrive), 1);
  play(EVT_GRAVE_TOP, 1, kGolem, static_cast<u16>(golem >> 16), 1);
  EXPECT_EQ(screen.count(Show::PileArrive), 1);  // already on top
}

TEST_F(ScreenEvents, JumpFindsItsLabelOrStaysRewound) {
  shell.replay = {DuelEvent{EVT_LABEL, 4, 0, 0}, DuelEvent{EVT_DRAW, 0, 1, 0}, DuelEvent{EVT_LABEL, 9, 0, 0},
                  DuelEvent{EVT_LABEL, 4, 0, 0}};
  play(EVT_JUMP, 0, 4);
  // Label 4 stands at records 0 and 3. The search passes over record 0, so the jump lands on 3.
  EXPECT_EQ(shell.cursor, 3u);  // never the first record
  play(EVT_JUMP, 0, 5);
  // No record carries label 5, so the cursor is left at the start.
  EXPECT_EQ(shell.cursor, 0u);
  // The conditional jump compares this answer with its second parameter: 3 does not match and the
  // cursor stays, 2 matches and leads to label 9 at record 2.
  duel.rec.ui_answer = 2;
  play(EVT_JUMP_IF_ANSWER, 0, 9, 3);
  EXPECT_EQ(shell.cursor, 0u);
  play(EVT_JUMP_IF_ANSWER, 0, 9, 2);
  EXPECT_EQ(shell.cursor, 2u);
}

TEST_F(ScreenEvents, SpotlightRectangleFromItsDecimalPacking) {
  play(EVT_TUTORIAL_SPOTLIGHT_SHOW, 1, 1001, 5030, 450);
  const Presentation* spot = screen.last(Show::TutorialSpotRect);
  ASSERT_NE(spot, nullptr);
  // Three parameters carry four values, so they do not match the rectangle's fields one to one,
  // and all four are compared together.
  EXPECT_EQ(std::make_tuple(spot->a, spot->b, spot->c, spot->d), std::make_tuple(200, 300, 100, 150));
}

TEST_F(ScreenEvents, ScriptedHumanChoiceAnswersWithTheCursor) {
  duel.rec.duel_mode = 0;  // no CPU side
  // This takes the place of the human player: it puts the cursor on entry 1 and tags that entry.
  screen.decide_choice = [](Duel& d, int, int) {
    ChoiceList& list = d.rec.choice_list;
    list.cursor = 1;
    list.entry_tags[1] |= 1 << 8;
  };
  struct ThreeCards : NoRules {
    void build_candidates(Duel& d, int, CardNumber, int) override {
      d.rec.choice_list.count = 3;
      for (int i = 0; i < 3; ++i) d.rec.choice_list.entries[i] = make_card_word(static_cast<u16>(i + 1), 0);
    }
  } three;
  // The duel keeps only a pointer, so the local rules object must stay alive through both plays.
  duel.io.rules = &three;
  play(EVT_CHOICE_OPEN, 0, 5, 0, 6);
  EXPECT_EQ(duel.rec.ui_answer, 1);
  play(EVT_CHOICE_ANSWER, 0, 1, 1);
  // The answer changes from the cursor position to a card number. Entry 1 was built with card
  // index 1 + 1 = 2, hence the lookup of 2.
  EXPECT_EQ(duel.rec.ui_answer, card_number_value(card_number_of(duel, 2)));
}

TEST_F(ScreenEvents, MessageClearsTheAnswerAndWaitsForTheDialog) {
  // An old answer is planted so that the test can tell a cleared answer from one that was never
  // set.
  duel.rec.ui_answer = 7;
  EXPECT_EQ(play(EVT_MESSAGE, 0, 8, 12, 0x100).calls, 2);
  EXPECT_EQ(duel.rec.ui_answer, 0);
  EXPECT_EQ(duel.rec.state.request.args[0] & 1, 1);
  EXPECT_EQ(screen.last(Show::MessageDialog)->a, 8);
}

TEST_F(ScreenEvents, EveryScreenCodeHasAnEngineHandler) {
  for (u16 code = 1; code <= kLastEventCode; ++code) {
    // Codes played elsewhere are skipped, since they need no handler here. A screen code added
    // without one fails this test, and the trace names the code.
    if (event_played_by(code) != EventPlayer::Screen) continue;
    SCOPED_TRACE(code);
    EXPECT_NE(screen_event_handler(code), nullptr);
  }
}

}  // namespace
}  // namespace engine
