// The send pipeline: events posted in order, cascades and dependents, the
// leave effects and triggers, refusals, and the board after the events that
// the engine plays itself.
#include "engine/actions/zone_send.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/actions_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/state/zone_links.h"

namespace engine {
namespace {

using namespace testing::cards;
using testing::ActionsTest;
using testing::Face;
using testing::Pos;
using testing::Trigger;
using testing::WatcherCall;
using testing::queued_effects;

constexpr CardNumber kEquip2 = card::kEquipAtk1000Recurs;  // equip spell with a leave effect
constexpr CardNumber kToken = card::kInsectToken;
constexpr CardNumber kWorldBreaker = card::kWorldPermit;
constexpr CardNumber kSetLeader = card::kFourLettersWin;

using ZS = ActionsTest;

// A send works in two stages, and these tests rely on it. The call marks the leaving zones in
// destroy_mask, posts its events and reports to the watchers at once, but the cards stay in their
// zones until pump() plays the events. So checks on what was posted stand before pump(), and
// checks on zones and piles after it.
TEST_F(ZS, DestroyingAnEquippedMonsterTakesBothEquipsAlongInOneBatch) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kEquip);
  board.spell(0, 6, kEquip);
  board.equip(0, 0, 0, 5).equip(0, 0, 0, 6);
  collect_triggers();

  // zone_destroy_one returns just 1 or 0, so the full set of leaving cards is read from
  // destroy_mask. It has to be read before pump(), which clears the mask, and a refused send gives
  // 0 here so that it cannot pass the check below.
  const ZoneMask left = zone_destroy_one(duel, source_link(1, 0), 0, 0) ? duel.rec.state.destroy_mask : 0;

  EXPECT_EQ(left, zone_mask_bit(0, 0) | zone_mask_bit(0, 5) | zone_mask_bit(0, 6));
  const auto destroys = posted(EVT_CARD_DESTROY);
  // ASSERT rather than EXPECT, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(destroys.size(), 3u);
  // The source is on side 1 and the monster on side 0, hence kOtherSide. The equips leave because
  // of their own side's monster, so their events lack that flag even though player 1 started it
  // all.
  EXPECT_EQ(destroys[0], ev(EVT_CARD_DESTROY, 0, 0, 1, send_flag::kDestroyed | send_flag::kOtherSide));
  EXPECT_EQ(destroys[1], ev(EVT_CARD_DESTROY, 0, 5, 1, send_flag::kDestroyed));
  EXPECT_EQ(destroys[2], ev(EVT_CARD_DESTROY, 0, 6, 1, send_flag::kDestroyed));
  EXPECT_EQ(triggers().size(), 3u);
  for (const Trigger& t : triggers()) EXPECT_EQ(t.code, TRIG_LEFT_FIELD);
  EXPECT_EQ(trigger_list_depth(duel.rec.triggers), 1);  // the operation's own batch is closed
  // The order matters as well as the count: one refresh comes first, then one "sent" for each of
  // the three cards that reach the graveyard.
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"refresh", 0, 0}, {"sent", 0, 1}, {"sent", 0, 1}, {"sent", 0, 1}}));
  pump();
  for (int zone : {0, 5, 6}) EXPECT_TRUE(zone_is_empty(duel, 0, zone)) << zone;
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kGolem, kEquip, kEquip}));
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
}

TEST_F(ZS, MaskResultHoldsTheCardsThatLeftWithTheirDependents) {
  board.monster(1, 2, kSentinel);
  board.spell(1, 7, kEquip);
  board.equip(1, 2, 1, 7);
  board.monster(0, 1, kGolem);
  // Zone (0, 3) is asked for but empty, so it drops out of the result without stopping the rest.
  // Zone (1, 7) was not asked for and is added, because its equip follows the monster in (1, 2).
  const ZoneMask left = zone_destroy_mask(duel, source_link(0, 0), zone_mask_bit(1, 2) | zone_mask_bit(0, 3));
  EXPECT_EQ(left, zone_mask_bit(1, 2) | zone_mask_bit(1, 7));
  pump();
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), (std::vector<CardNumber>{kSentinel, kEquip}));
  EXPECT_EQ(zone_number(0, 1), kGolem);
}

TEST_F(ZS, DestroyingTheWorldBreakerDestroysEveryFaceUpWorldBoundMonster) {
  board.spell(0, 5, kWorldBreaker);
  board.monster(0, 1, card::kWorldBound);
  board.monster(1, 2, card::kWorldBound);
  board.monster(1, 3, card::kWorldBound, Pos::Defence, Face::Down);
  const ZoneMask left = zone_destroy_one(duel, source_link(1, 0), 0, 5) ? duel.rec.state.destroy_mask : 0;
  EXPECT_EQ(left, zone_mask_bit(0, 5) | zone_mask_bit(0, 1) | zone_mask_bit(1, 2));
  const auto destroys = posted(EVT_CARD_DESTROY);
  ASSERT_EQ(destroys.size(), 3u);
  // The cause of these two is the leaving spell of player 0, not the source link of player 1. That
  // is why the monster of player 0 has no kOtherSide and the one of player 1 has it.
  EXPECT_EQ(destroys[1], ev(EVT_CARD_DESTROY, 0, 1, 1, send_flag::kDestroyed));
  EXPECT_EQ(destroys[2], ev(EVT_CARD_DESTROY, 1, 2, 1, send_flag::kDestroyed | send_flag::kOtherSide));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kWorldBreaker, card::kWorldBound}));
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{card::kWorldBound});
  EXPECT_EQ(zone_number(1, 3), card::kWorldBound);  // face down: stays
}

TEST_F(ZS, ReturningTheWorldBreakerToTheHandTakesNothingAlong) {
  board.spell(0, 5, kWorldBreaker);
  board.monster(1, 2, card::kWorldBound);
  // The same pair of cards as in the destroy case, but a return is no destruction: the mask keeps
  // the single bit of the spell and the face-up monster stays.
  EXPECT_EQ(zone_return_one_to_hand(duel, source_link(0, 0), 0, 5), 1);
  EXPECT_EQ(duel.rec.state.destroy_mask, zone_mask_bit(0, 5));
  EXPECT_TRUE(posted(EVT_CARD_DESTROY).empty());
  pump();
  EXPECT_EQ(pile(0, LOC_HAND), std::vector<CardNumber>{kWorldBreaker});
  EXPECT_EQ(zone_number(1, 2), card::kWorldBound);
}

TEST_F(ZS, WhileTheGraveyardBanishesCardsGoOutOfPlayAndDoNotCount) {
  board.monster(1, 0, card::kGraveBanisher);
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kSentinel);
  // A destruction and a plain send are both tried, since they post different events, and both must
  // be turned away from the graveyard. The card that causes this stands on player 1's side, yet it
  // catches player 0's cards.
  zone_destroy_one(duel, source_link(1, 0), 0, 0);
  zone_send_one_to_grave(duel, source_link(0, 0), 0, 1);
  // The third value is 16 here, where a destruction that reaches the graveyard posts 1.
  EXPECT_EQ(posted(EVT_CARD_DESTROY).at(0),
            ev(EVT_CARD_DESTROY, 0, 0, 16, send_flag::kDestroyed | send_flag::kOtherSide));
  const DuelEvent move = posted(EVT_MOVE_FROM_SLOT).at(0);
  // The second parameter of a move packs the receiving player in bit 0, the location in the five
  // bits above it and an index from bit 8 up, so shifting by 1 and masking with 0x1F leaves the
  // location.
  EXPECT_EQ((move.param2 >> 1) & 0x1F, LOC_REMOVED);
  EXPECT_EQ(move.param3, 0);  // the out-of-play flag is above the low half
  // "sent" stands for a card that reached the graveyard, so neither of these two may report it.
  for (const WatcherCall& c : rules.calls) EXPECT_STRNE(c.name, "sent");
  pump();
  EXPECT_EQ(pile(0, LOC_REMOVED), (std::vector<CardNumber>{kGolem, kSentinel}));
  EXPECT_TRUE(pile(0, LOC_GRAVEYARD).empty());
}

TEST_F(ZS, AFusionMonsterBoundForHandOrDeckGoesToTheExtraDeck) {
  board.monster(0, 0, kFusion);
  board.monster(0, 1, kFusion);
  zone_return_one_to_hand(duel, source_link(0, 0), 0, 0);
  zone_return_one_to_deck(duel, source_link(0, 0), 0, 1);
  const auto moves = posted(EVT_MOVE_FROM_SLOT);
  ASSERT_EQ(moves.size(), 2u);
  // Both moves name LOC_EXTRA_DECK already when posted, so the change of destination is made by
  // the send and not while the event is played. The first parameter holds the zone shifted left by
  // one: 0 for zone 0, 2 for zone 1.
  EXPECT_EQ(moves[0], ev(EVT_MOVE_FROM_SLOT, 0, 0 << 1 | 0, 1 << 8 | LOC_EXTRA_DECK << 1 | 0, 0));
  EXPECT_EQ(moves[1], ev(EVT_MOVE_FROM_SLOT, 0, 1 << 1 | 0, 1 << 8 | LOC_EXTRA_DECK << 1 | 0, 0));
  pump();
  EXPECT_EQ(pile(0, LOC_EXTRA_DECK), (std::vector<CardNumber>{kFusion, kFusion}));
  EXPECT_TRUE(pile(0, LOC_HAND).empty());
  EXPECT_TRUE(pile(0, LOC_DECK).empty());
}

TEST_F(ZS, CardsReturnedToOneHandTakeTheNextHandIndexes) {
  board.hand(1, {kGolem, kGolem});
  // The last argument makes player 1 the owner of a monster that stands on player 0's side.
  board.monster(0, 0, kSentinel, Pos::Attack, Face::Up, 1);
  board.monster(0, 1, kSentinel, Pos::Attack, Face::Up, 1);
  zone_return_mask_to_hand(duel, source_link(0, 0), zone_mask_bit(0, 0) | zone_mask_bit(0, 1));
  const auto moves = posted(EVT_MOVE_FROM_SLOT);
  ASSERT_EQ(moves.size(), 2u);
  // Player 1 holds two cards at indexes 0 and 1, so the first return takes index 2. That move has
  // not been played when the second is posted, so the second must count it and take 3; counting
  // just the cards in the hand would give 2 twice.
  EXPECT_EQ(moves[0].param2, 2 << 8 | LOC_HAND << 1 | 1);  // to the owner's hand
  EXPECT_EQ(moves[1].param2, 3 << 8 | LOC_HAND << 1 | 1);
  pump();
  EXPECT_EQ(pile(1, LOC_HAND), (std::vector<CardNumber>{kGolem, kGolem, kSentinel, kSentinel}));
}

TEST_F(ZS, AFieldSpellLeavingResetsTheFieldOnlyWithoutAnOpposingFieldSpell) {
  board.field_code_of(kField);
  board.spell(0, kFieldZone, kField);
  board.spell(1, kFieldZone, kField);
  // There is no pump() between the two sends, on purpose: at the second one this field spell still
  // lies in its zone and is known to be leaving only by its mark in destroy_mask.
  zone_destroy_one(duel, source_link(1, 0), 0, kFieldZone);
  EXPECT_TRUE(posted(EVT_FIELD_CHANGE).empty());

  zone_destroy_one(duel, source_link(0, 0), 1, kFieldZone);  // the other one is on its way out
  // One change to code 0 for both cards: the second send must not take the marked field spell
  // opposite for one that stays.
  EXPECT_EQ(posted(EVT_FIELD_CHANGE), std::vector<DuelEvent>{ev(EVT_FIELD_CHANGE, 0, 0, 0, 0)});
  pump();
  EXPECT_EQ(duel.rec.state.field_state & field_state::kFieldCodeMask, 0);
  for (int p = 0; p < 2; ++p) EXPECT_EQ(pile(p, LOC_GRAVEYARD), std::vector<CardNumber>{kField});
}

TEST_F(ZS, TheFieldStaysWhileTheOpposingFieldSpellStays) {
  board.field_code_of(kField);
  board.spell(0, kFieldZone, kField);
  board.spell(1, kFieldZone, kField);
  // The counterpart of the case above: with nothing sent from the other side, the field code has
  // to survive the pump, not merely the posting.
  zone_destroy_one(duel, source_link(1, 0), 0, kFieldZone);
  pump();
  EXPECT_EQ(duel.rec.state.field_state & field_state::kFieldCodeMask, card_field_code(kField));
  EXPECT_EQ(zone_number(1, kFieldZone), kField);
}

TEST_F(ZS, TokensNeverTriggerNorCountAndVanishInsteadOfReachingAList) {
  board.monster(0, 0, kToken);
  board.monster(0, 1, kToken);
  collect_triggers();
  zone_destroy_one(duel, source_link(0, 0), 0, 0);
  zone_return_one_to_hand(duel, source_link(0, 0), 0, 1);
  // The destroyed token posts 16 in the third value, as a card going out of play does. The token
  // bound for the hand also gets a destroy event in place of a move, with flags 0, since it was
  // not destroyed.
  EXPECT_EQ(posted(EVT_CARD_DESTROY), (std::vector<DuelEvent>{ev(EVT_CARD_DESTROY, 0, 0, 16, send_flag::kDestroyed),
                                                              ev(EVT_CARD_DESTROY, 0, 1, 1, 0)}));
  EXPECT_TRUE(triggers().empty());
  for (const WatcherCall& c : rules.calls) EXPECT_STRNE(c.name, "sent");
  pump();
  EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  EXPECT_TRUE(zone_is_empty(duel, 0, 1));
  // All three lists are checked, as a token must not turn up in the hand it was sent to, nor in
  // either pile that takes leaving cards.
  for (int location : {LOC_HAND, LOC_GRAVEYARD, LOC_REMOVED}) EXPECT_EQ(loc_count(duel, 0, location), 0) << location;
}

TEST_F(ZS, RefusalsPostNothing) {
  board.field_code_of(kField);
  board.spell(0, kFieldZone, kField);
  board.monster(1, 0, kProtected);
  board.monster(1, 1, kGolem).zone_flags |= zone_flag::kResolvedToGrave;  // may only go to the graveyard or out of play
  board.monster(1, 2, kGolem);
  // Setting the bit by hand puts the monster in the state of a card whose leave events are posted
  // but not yet played.
  duel.rec.state.destroy_mask = zone_mask_bit(1, 2);
  const ChainLink spell = source_link(0, index_of(kEquip));

  EXPECT_EQ(zone_destroy_one(duel, spell, 1, 0), 0);          // protected against a spell
  EXPECT_EQ(zone_return_one_to_hand(duel, spell, 1, 1), 0);   // bound for the hand
  EXPECT_EQ(zone_destroy_one(duel, spell, 1, 2), 0);          // already leaving
  EXPECT_EQ(zone_destroy_one(duel, spell, 1, 3), 0);          // empty
  // Checked after all four refusals and before the first accepted send, since that one posts
  // events.
  EXPECT_TRUE(posted().empty());
  // The same target that refused the equip spell accepts a monster as the source, so the
  // protection depends on the kind of the source card. Likewise the send below succeeds on the
  // monster that refused the hand, because its flag still allows the graveyard.
  EXPECT_EQ(zone_destroy_one(duel, source_link(0, index_of(kGolem)), 1, 0), 1);  // a monster source may
  EXPECT_EQ(zone_send_one_to_grave(duel, spell, 1, 1), 1);
  pump();
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), (std::vector<CardNumber>{kProtected, kGolem}));
  // Had a refused destruction posted anything for the monster marked by hand, the pump would have
  // removed it from its zone.
  EXPECT_EQ(zone_number(1, 2), kGolem);
}

TEST_F(ZS, LeaveEffectsAreQueuedWithTheGraveyardWordAndTheLeaveWord) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kEquip2);
  board.equip(0, 0, 0, 5);
  // Taken while the equip still lies in its zone; the queued effect must carry this very handle,
  // which ties it to the card that left and not merely to its number.
  const CardHandle equip_handle = handle_at(0, 5);
  zone_destroy_one(duel, source_link(1, 0), 0, 0);
  // Two cards leave but one effect is queued: the monster has no leave effect of its own.
  ASSERT_EQ(queued_effects().size(), 1u);
  const auto& q = queued_effects()[0];
  EXPECT_EQ(q.word,
            make_trigger_word(index_of(kEquip2), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_LEFT_FIELD, 0));
  EXPECT_EQ(q.handle, equip_handle);
  EXPECT_EQ(leave_word_zone(q.data), 5);
  EXPECT_EQ(leave_word_destination(q.data), LOC_GRAVEYARD);
  EXPECT_TRUE(q.data & leave_word::kDestroyed);
  EXPECT_TRUE(q.data & leave_word::kFaceUp);
  EXPECT_EQ(leave_word_cause_side(q.data), 0);  // the card's own side: the equip followed its monster
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kGolem, kEquip2}));
}

// The monsters that search when they reach the graveyard from the field do
// so however they left it: destroyed by a card's effect, or tributed, as well
// as destroyed in battle.
TEST_F(ZS, TheSearchersActWhenDestroyedByAnEffectOrTributed) {
  for (const CardNumber searcher : {card::kBattleLossSearchAtk1500, card::kBattleLossSearchDef1500}) {
    for (const bool tributed : {false, true}) {
      // The queue outlives a round of the loop, so without this the count of one below would fail
      // from the second round on.
      queued_effects().clear();
      board.monster(0, 1, searcher);
      if (tributed) {
        zone_tribute_one(duel, 0, 1);
      } else {
        zone_destroy_one(duel, source_link(1, 0), 0, 1);
      }
      ASSERT_EQ(queued_effects().size(), 1u) << searcher << (tributed ? " tributed" : " destroyed");
      EXPECT_EQ(queued_effects()[0].word,
                make_trigger_word(index_of(searcher), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_LEFT_FIELD, 0));
      // Playing the events also empties zone 1, which the next round fills again on the same
      // board.
      pump();
    }
  }
}

TEST_F(ZS, LeaveWordRecordsTheCauseSideAndTheExtraCause) {
  board.monster(0, 2, kGolem, Pos::Defence);
  collect_triggers();
  // The _ex form differs from the plain destruction in the leave word: it adds kExtraCause,
  // checked last.
  zone_destroy_one_ex(duel, source_link(1, 0), 0, 2);
  ASSERT_EQ(triggers().size(), 1u);
  const LeaveWord w = triggers()[0].data;
  // The low byte of the word is the card's handle. It can still be read from zone 2 because
  // nothing has been pumped yet.
  EXPECT_EQ(w & 0xFF, handle_at(0, 2));
  EXPECT_EQ(leave_word_player(w), 0);
  EXPECT_EQ(leave_word_zone(w), 2);
  EXPECT_TRUE(w & leave_word::kDefence);
  EXPECT_EQ(leave_word_cause_side(w), 1);
  EXPECT_TRUE(w & leave_word::kExtraCause);
}

TEST_F(ZS, AMoveToAZoneClearsTheLinksAndIsPlayedByTheEngine) {
  board.monster(0, 0, kGolem);
  board.link(0, 0, make_zone_ref(1, 5), LINK_HOLD);
  const CardWord card = zone_record(duel, 0, 0).card;
  // The destination may be a zone number as well as a list: 3 with kOtherPlayer means zone 3 of
  // the player opposite, here (1, 3). The result still names the zone that was left, (0, 0).
  EXPECT_EQ(zone_send_mask(duel, source_link(0, 0), zone_mask_bit(0, 0), 3, send_flag::kOtherPlayer),
            zone_mask_bit(0, 0));
  // The whole log is compared, so the order is fixed: the links are cleared while the card is
  // still in its old zone, then it moves. In the other order the clear would name a zone the card
  // has already left.
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_LINK_CLEAR, 0, 0, 1, 0),
                                              ev(EVT_ZONE_MOVE, 0, make_zone_ref(0, 0), make_zone_ref(1, 3), 0)}));
  pump();
  EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  // The card word arrives unchanged, so it is the same card and not a new one with the same
  // number.
  EXPECT_EQ(zone_record(duel, 1, 3).card, card);
  EXPECT_EQ(zone_record(duel, 1, 3).link_count, 0);
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
}

TEST_F(ZS, TheSetLeaderTakesTheOtherLettersAlong) {
  board.spell(0, 5, kSetLeader);
  board.spell(0, 6, card::kFirstLetter);
  board.spell(0, 7, card::kSecondLetter, Face::Down);
  board.spell(1, 8, card::kThirdLetter);
  // The card destroyed is a letter, not the leader: the face-up leader in zone 5 follows it. The
  // face-down letter beside it and the letter on the other side are no part of the chain and stay.
  const ZoneMask left = zone_destroy_one(duel, source_link(1, 0), 0, 6) ? duel.rec.state.destroy_mask : 0;
  EXPECT_EQ(left, zone_mask_bit(0, 6) | zone_mask_bit(0, 5));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{card::kFirstLetter, kSetLeader}));
  EXPECT_EQ(zone_number(0, 7), card::kSecondLetter);
  EXPECT_EQ(zone_number(1, 8), card::kThirdLetter);
}

TEST_F(ZS, TributeAndMarkedSendsUseTheirOwnEvents) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kGolem);
  EXPECT_EQ(zone_tribute_one(duel, 0, 0), 1);
  EXPECT_EQ(zone_send_one_to_grave_marked(duel, 0, 1), 1);
  // A tribute has its own event, which gives the zone unshifted, while the marked send is an
  // ordinary move told apart by kMarked alone. The pile afterwards cannot show this difference, so
  // it has to be checked here.
  EXPECT_EQ(posted(EVT_TRIBUTE), std::vector<DuelEvent>{ev(EVT_TRIBUTE, 0, 0, 0, 0)});
  EXPECT_EQ(posted(EVT_MOVE_FROM_SLOT),
            std::vector<DuelEvent>{ev(EVT_MOVE_FROM_SLOT, 0, 1 << 1, 1 << 8 | LOC_GRAVEYARD << 1, send_flag::kMarked)});
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kGolem, kGolem}));
}

TEST_F(ZS, ACardReturnedToTheOpponentsDeckGoesToTheOtherPlayer) {
  board.monster(0, 0, kGolem);              // owned by player 0
  board.monster(0, 1, kGolem, Pos::Attack, Face::Up, 1);  // taken from player 1
  zone_return_one_to_opponent_deck(duel, source_link(0, 0), 0, 0);
  zone_return_one_to_opponent_deck(duel, source_link(0, 0), 0, 1);
  const auto moves = posted(EVT_MOVE_FROM_SLOT);
  ASSERT_EQ(moves.size(), 2u);
  // Both moves carry player 1 in bit 0, whoever owns the card: the receiver is the player opposite
  // the zone, not the opposite of the owner. The second monster therefore simply goes home.
  EXPECT_EQ(moves[0].param2, LOC_DECK << 1 | 1);
  EXPECT_EQ(moves[1].param2, LOC_DECK << 1 | 1);
  pump();
  EXPECT_EQ(pile(1, LOC_DECK), (std::vector<CardNumber>{kGolem, kGolem}));
  EXPECT_TRUE(pile(0, LOC_DECK).empty());
}

// Every form of the pipeline on an equipped monster: the monster ends in the
// pile its form names and the equip card follows it to the graveyard.
struct SendForm {
  const char* name;
  int (*send)(Duel& duel, int player, int zone);
  // The player whose pile is checked, which need not be the player asked for: "to_other_removed"
  // asks for player 1 but the card ends with its owner, player 0.
  int receiver;
  int location;
};

// The lambdas capture nothing, so they convert to the plain function pointer of SendForm. Each one
// fixes the source and the flags, leaving just the player and the zone open, so that forms with
// different parameters can share one test.
const SendForm kSendForms[] = {
    {"destroy", [](Duel& d, int p, int z) { return zone_destroy_one(d, source_link(1, 0), p, z); }, 0, LOC_GRAVEYARD},
    {"destroy_as", [](Duel& d, int p, int z) { return zone_destroy_one_as(d, p, z, 1, 0); }, 0, LOC_GRAVEYARD},
    {"banish", [](Duel& d, int p, int z) { return zone_banish_one(d, source_link(1, 0), p, z, 0); }, 0, LOC_REMOVED},
    {"banish_as", [](Duel& d, int p, int z) { return zone_banish_one_as(d, p, z, 0); }, 0, LOC_REMOVED},
    {"to_hand", [](Duel& d, int p, int z) { return zone_return_one_to_hand(d, source_link(1, 0), p, z); }, 0, LOC_HAND},
    {"to_hand_as", [](Duel& d, int p, int z) { return zone_return_one_to_hand_as(d, p, z, 1, 0); }, 0, LOC_HAND},
    {"to_deck", [](Duel& d, int p, int z) { return zone_return_one_to_deck(d, source_link(1, 0), p, z); }, 0, LOC_DECK},
    {"to_opponent_deck",
     [](Duel& d, int p, int z) { return zone_return_one_to_opponent_deck(d, source_link(1, 0), p, z); }, 1, LOC_DECK},
    {"to_grave", [](Duel& d, int p, int z) { return zone_send_one_to_grave(d, source_link(1, 0), p, z); }, 0,
     LOC_GRAVEYARD},
    {"to_grave_as", [](Duel& d, int p, int z) { return zone_send_one_to_grave_as(d, p, z, 0, 0); }, 0, LOC_GRAVEYARD},
    {"to_grave_marked", [](Duel& d, int p, int z) { return zone_send_one_to_grave_marked(d, p, z); }, 0, LOC_GRAVEYARD},
    {"tribute", [](Duel& d, int p, int z) { return zone_tribute_one(d, p, z); }, 0, LOC_GRAVEYARD},
    {"to_other_hand",
     [](Duel& d, int p, int z) { return zone_send_one_to_list(d, source_link(1, 0), p, z, 1, LOC_HAND); }, 1, LOC_HAND},
    // The piles belong to the owners: only a hand takes another player's card.
    {"to_other_removed",
     [](Duel& d, int p, int z) { return zone_send_one_to_list(d, source_link(1, 0), p, z, 1, LOC_REMOVED); }, 0,
     LOC_REMOVED},
};

class SendForms : public ActionsTest, public ::testing::WithParamInterface<SendForm> {};

TEST_P(SendForms, TheMonsterEndsInItsPileAndItsEquipInTheGraveyard) {
  const SendForm& form = GetParam();
  board.monster(0, 0, kSentinel, Pos::Defence);
  board.spell(0, 5, kEquip);
  board.equip(0, 0, 0, 5);
  EXPECT_EQ(form.send(duel, 0, 0), 1);
  pump();
  EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  EXPECT_TRUE(zone_is_empty(duel, 0, 5));
  // Position 0 for the monster and the last place for the equip also fixes their order: in the
  // forms that end in the graveyard both share one pile, and the monster has to arrive first.
  EXPECT_EQ(pile(form.receiver, form.location).at(0), kSentinel);
  EXPECT_EQ(pile(0, LOC_GRAVEYARD).back(), kEquip);
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
}

// The names become parts of test names, so googletest needs each to be unique and made of letters,
// digits and underscores. A new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(Forms, SendForms, ::testing::ValuesIn(kSendForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZS, WhileTheGraveyardBanishesTheDependentsGoOutOfPlayToo) {
  board.monster(1, 0, card::kGraveBanisher);
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kEquip);
  board.equip(0, 0, 0, 5);
  zone_destroy_one(duel, source_link(1, 0), 0, 0);
  pump();
  // The equip is sent along as a send of its own, so its destination has to be turned aside too,
  // not just the monster's.
  EXPECT_EQ(pile(0, LOC_REMOVED), (std::vector<CardNumber>{kGolem, kEquip}));
  EXPECT_TRUE(pile(0, LOC_GRAVEYARD).empty());
}

// A monster in zone 0 linked to a card in spell zone 5; one of the two
// leaves, and the other follows it to the graveyard or stays.
struct Follower {
  const char* name;
  CardNumber card;           // in spell zone 5
  int kind;           // of the monster's link keyed to zone 5
  int leaving_zone;   // 0 the monster, 5 the card
  bool destroy;       // destroyed, else returned to the hand
  bool follows;
};

// Whether the other card follows can depend on the link kind, the card and the way of leaving. The
// same equip card follows through LINK_EQUIP but stays through LINK_HOLD, and kBoundRevivalSpell
// takes its monster along when destroyed but not when returned. Rows that share a card and a link
// and differ in "destroy" pin down that last condition.
const Follower kFollowers[] = {
    {"equip_follows_its_monster", kEquip, LINK_EQUIP, 0, false, true},
    {"attachment_follows_its_monster", kEquip, LINK_ATTACHMENT, 0, false, true},
    {"partner_follows_its_monster", kEquip, LINK_PARTNER, 0, false, true},
    {"bound_equip_takes_its_monster", card::kBoundRevivalTrap, LINK_EQUIP, 5, false, true},
    {"bound_on_destroy_takes_its_monster", card::kBoundRevivalSpell, LINK_EQUIP, 5, true, true},
    {"bound_on_destroy_returned_alone", card::kBoundRevivalSpell, LINK_EQUIP, 5, false, false},
    {"held_348_follows_a_destroyed_holder", card::kTargetShackle, LINK_HOLD, 0, true, true},
    {"held_348_stays_when_the_holder_returns", card::kTargetShackle, LINK_HOLD, 0, false, false},
    {"held_1244_follows_always", card::kLockAndWeaken700, LINK_HOLD, 0, false, true},
    {"held_1417_follows_always", card::kSpellOwnerDrain500, LINK_CARD_HOLD_6, 0, false, true},
    {"held_by_kind_7", card::kLockAndWeaken700, LINK_CARD_HOLD_7, 0, false, true},
    {"held_by_kind_8", card::kSpellOwnerDrain500, LINK_MONSTER_HOLD, 0, false, true},
    {"plain_spell_held_stays", kEquip, LINK_HOLD, 0, true, false},
};

class Followers : public ActionsTest, public ::testing::WithParamInterface<Follower> {};

TEST_P(Followers, TheLinkedCardFollowsOrStays) {
  const Follower& f = GetParam();
  board.monster(0, 0, kGolem);
  board.spell(0, 5, f.card);
  // The link is kept on the monster's record in every row, even where the spell is the one that
  // leaves, so those rows need the link to be found from its far end.
  board.link(0, 0, make_zone_ref(0, 5), f.kind);
  const ChainLink source = source_link(1, 0);
  const int left = f.destroy ? zone_destroy_one(duel, source, 0, f.leaving_zone)
                             : zone_return_one_to_hand(duel, source, 0, f.leaving_zone);
  EXPECT_EQ(left, 1);
  pump();
  // The zone that was not sent: leaving zone 0 gives 5, leaving zone 5 gives 0.
  const int other = f.leaving_zone == 0 ? 5 : 0;
  EXPECT_TRUE(zone_is_empty(duel, 0, f.leaving_zone));
  EXPECT_EQ(zone_is_empty(duel, 0, other), f.follows);
  const CardNumber other_number = other == 0 ? kGolem : f.card;
  const std::vector<CardNumber> grave = pile(0, LOC_GRAVEYARD);
  // The card that left may lie in the same graveyard, so the pile's size would prove nothing.
  // Counting the other card's number does, as the monster and the spell have different numbers in
  // every row.
  EXPECT_EQ(std::count(grave.begin(), grave.end(), other_number), f.follows ? 1 : 0);
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
}

INSTANTIATE_TEST_SUITE_P(Links, Followers, ::testing::ValuesIn(kFollowers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZS, TheLeavingFieldCardTakesItsFaceUpGuestsOfBothSides) {
  constexpr CardNumber kGuest = card::kSanctumNoBattleDamage;
  board.field_code_of(kField);
  board.spell(0, kFieldZone, kField);
  board.spell(0, 5, kGuest);
  board.spell(1, 6, kGuest);
  board.spell(1, 7, kGuest, Face::Down);
  // Set apart from the guest in (1, 6) by one flag: it is face up too, but with its effects
  // negated it does not depend on the field and must stay.
  board.spell(1, 8, kGuest).zone_flags |= zone_flag::kEffectsNegated;
  const ZoneMask left = zone_destroy_mask(duel, source_link(1, 0), zone_mask_bit(0, kFieldZone));
  // Just the field zone was asked for; the two guests are added by the send, one from each side.
  EXPECT_EQ(left, zone_mask_bit(0, kFieldZone) | zone_mask_bit(0, 5) | zone_mask_bit(1, 6));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kField, kGuest}));
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{kGuest});
  EXPECT_EQ(zone_number(1, 7), kGuest);
  EXPECT_EQ(zone_number(1, 8), kGuest);
  EXPECT_EQ(duel.rec.state.field_state & field_state::kFieldCodeMask, 0);
}

// A battle between player 0's zone 1 and player 1's zone 2, with both
// monsters already taken out of their zones into the battle copies, as the
// battle does before it destroys them.
class BattleCopies : public ActionsTest {
 protected:
  void take_into_copies() {
    // Describes the battle the copies belong to: player 1 defends, the attacker stands in zone 1
    // and the defender in zone 2.
    duel.rec.battle.flags = battle_flag::kDefenderPlayer | 1u << battle_flag::kAttackerZoneShift |
                            2u << battle_flag::kDefenderZoneShift;
    // The parameters are the zone to empty and the copy to fill: zone 1 of player 0 into copy 0,
    // the attacker, and zone 2 of player 1 into copy 1, the defender.
    evt_post(duel, event_code_word(EVT_BATTLE_LEAVE_ZONE, 0), 1, 0);
    evt_post(duel, event_code_word(EVT_BATTLE_LEAVE_ZONE, 1), 2, 1);
    pump();
    // Drops the events of the setup, so that posted() shows only what the test itself causes.
    shell.log.clear();
  }
};

TEST_F(BattleCopies, ADestroyedCopyGoesToTheGraveyardAndTakesItsEquipAlong) {
  board.monster(1, 2, card::kBattleLossSearchAtk1500);
  board.spell(1, 6, kEquip);
  board.equip(1, 2, 1, 6);
  take_into_copies();
  collect_triggers();
  // Zone 2 is already empty, but it is passed because the equip in (1, 6) is still found through
  // it. The monster itself is read from the copy.
  battle_destroy_copy(duel, 1, 2, 1, duel.rec.battle.defender_copy, 1, 0xABCD);
  // The first parameter is the battle side, 1 for the defender, and not zone 2.
  EXPECT_EQ(posted(EVT_BATTLE_DESTROY), std::vector<DuelEvent>{ev(EVT_BATTLE_DESTROY, 1, 1, 0, 1)});
  EXPECT_EQ(posted(EVT_CARD_DESTROY).size(), 1u);  // the equip card follows
  ASSERT_EQ(queued_effects().size(), 1u);
  EXPECT_EQ(queued_effects()[0].word, make_trigger_word(index_of(card::kBattleLossSearchAtk1500), kTriggerPlaceGrave,
                                                        TRIGGER_FROM_ELSEWHERE, TRIG_BATTLE_DESTROYED, 1));
  // The caller's data word reaches the trigger unchanged; an odd value such as 0xABCD shows that
  // it was not rebuilt on the way.
  EXPECT_EQ(triggers().at(0), (Trigger{TRIG_BATTLE_DESTROYED, 0xABCD}));
  pump();
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), (std::vector<CardNumber>{card::kBattleLossSearchAtk1500, kEquip}));
  // Card index 0 means the copy is empty. Were it left filled, a later effect could send the same
  // monster a second time.
  EXPECT_EQ(card_word_index(duel.rec.battle.defender_copy.card), 0);
  EXPECT_TRUE(zone_is_empty(duel, 1, 6));
}

TEST_F(BattleCopies, EffectsTakeTheCopiesToTheGraveyardOrOutOfPlay) {
  board.monster(0, 1, kSentinel);
  board.monster(1, 2, kGolem);
  take_into_copies();
  EXPECT_EQ(zone_destroy_battle_copy(duel, source_link(0, 0), 1), 1);
  EXPECT_EQ(zone_banish_battle_copy(duel, source_link(1, 0), 0, 0), 1);
  // A value of 255 marks a card that comes from a copy, but its place differs. The destruction has
  // 255 in the low byte, where the zone normally is, and zone 2 above it; the move keeps the
  // shifted zone 1 in the low byte and has 255 above it.
  EXPECT_EQ(posted(),
            (std::vector<DuelEvent>{ev(EVT_CARD_DESTROY, 1, 2 << 8 | 255, 1, 3),
                                    ev(EVT_MOVE_FROM_SLOT, 0, 0xFF00 | 1 << 1, 1 << 8 | LOC_REMOVED << 1, 1)}));
  pump();
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{kGolem});
  EXPECT_EQ(pile(0, LOC_REMOVED), std::vector<CardNumber>{kSentinel});
  EXPECT_EQ(card_word_index(duel.rec.battle.attacker_copy.card), 0);
  EXPECT_EQ(card_word_index(duel.rec.battle.defender_copy.card), 0);
  EXPECT_EQ(zone_destroy_battle_copy(duel, source_link(0, 0), 0), 0);  // nothing left in the copy
}

}  // namespace
}  // namespace engine
