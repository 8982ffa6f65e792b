// The send pipeline: events posted in order, cascades and dependents, the
// leave effects and triggers, refusals, and the board after the events that
// the engine plays itself.
#include "engine/actions/zone_send.h"

#include <gtest/gtest.h>

#include "engine/actions/actions_fixture.h"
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

constexpr u16 kEquip2 = 303;      // equip spell with a leave effect
constexpr u16 kToken = 1920;
constexpr u16 kWorldBound = 726;
constexpr u16 kWorldBreaker = 954;
constexpr u16 kSetLeader = 1528;

using ZS = ActionsTest;

TEST_F(ZS, DestroyingAnEquippedMonsterTakesBothEquipsAlongInOneBatch) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kEquip);
  board.spell(0, 6, kEquip);
  board.equip(0, 0, 0, 5).equip(0, 0, 0, 6);
  collect_triggers();

  const ZoneMask left = zone_destroy_one(duel, source_link(1, 0), 0, 0) ? duel.rec.state.destroy_mask : 0;

  EXPECT_EQ(left, zone_mask_bit(0, 0) | zone_mask_bit(0, 5) | zone_mask_bit(0, 6));
  const auto destroys = posted(EVT_CARD_DESTROY);
  ASSERT_EQ(destroys.size(), 3u);
  EXPECT_EQ(destroys[0], ev(EVT_CARD_DESTROY, 0, 0, 1, send_flag::kDestroyed | send_flag::kOtherSide));
  EXPECT_EQ(destroys[1], ev(EVT_CARD_DESTROY, 0, 5, 1, send_flag::kDestroyed));
  EXPECT_EQ(destroys[2], ev(EVT_CARD_DESTROY, 0, 6, 1, send_flag::kDestroyed));
  EXPECT_EQ(triggers().size(), 3u);
  for (const Trigger& t : triggers()) EXPECT_EQ(t.code, TRIG_LEFT_FIELD);
  EXPECT_EQ(trigger_list_depth(duel.rec.triggers), 1);  // the operation's own batch is closed
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"refresh", 0, 0}, {"sent", 0, 1}, {"sent", 0, 1}, {"sent", 0, 1}}));
}

TEST_F(ZS, MaskResultHoldsTheCardsThatLeftWithTheirDependents) {
  board.monster(1, 2, kSentinel);
  board.spell(1, 7, kEquip);
  board.equip(1, 2, 1, 7);
  board.monster(0, 1, kGolem);
  const ZoneMask left = zone_destroy_mask(duel, source_link(0, 0), zone_mask_bit(1, 2) | zone_mask_bit(0, 3));
  EXPECT_EQ(left, zone_mask_bit(1, 2) | zone_mask_bit(1, 7));
}

TEST_F(ZS, DestroyingTheWorldBreakerDestroysEveryFaceUpWorldBoundMonster) {
  board.spell(0, 5, kWorldBreaker);
  board.monster(0, 1, kWorldBound);
  board.monster(1, 2, kWorldBound);
  board.monster(1, 3, kWorldBound, Pos::Defence, Face::Down);
  const ZoneMask left = zone_destroy_one(duel, source_link(1, 0), 0, 5) ? duel.rec.state.destroy_mask : 0;
  EXPECT_EQ(left, zone_mask_bit(0, 5) | zone_mask_bit(0, 1) | zone_mask_bit(1, 2));
  const auto destroys = posted(EVT_CARD_DESTROY);
  ASSERT_EQ(destroys.size(), 3u);
  EXPECT_EQ(destroys[1], ev(EVT_CARD_DESTROY, 0, 1, 1, send_flag::kDestroyed));
  EXPECT_EQ(destroys[2], ev(EVT_CARD_DESTROY, 1, 2, 1, send_flag::kDestroyed | send_flag::kOtherSide));
}

TEST_F(ZS, ReturningTheWorldBreakerToTheHandTakesNothingAlong) {
  board.spell(0, 5, kWorldBreaker);
  board.monster(1, 2, kWorldBound);
  EXPECT_EQ(zone_return_one_to_hand(duel, source_link(0, 0), 0, 5), 1);
  EXPECT_EQ(duel.rec.state.destroy_mask, zone_mask_bit(0, 5));
  EXPECT_TRUE(posted(EVT_CARD_DESTROY).empty());
}

TEST_F(ZS, WhileTheGraveyardBanishesCardsGoOutOfPlayAndDoNotCount) {
  board.monster(1, 0, kGraveBanisher);
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kSentinel);
  zone_destroy_one(duel, source_link(1, 0), 0, 0);
  zone_send_one_to_grave(duel, source_link(0, 0), 0, 1);
  EXPECT_EQ(posted(EVT_CARD_DESTROY).at(0),
            ev(EVT_CARD_DESTROY, 0, 0, 16, send_flag::kDestroyed | send_flag::kOtherSide));
  const DuelEvent move = posted(EVT_MOVE_FROM_SLOT).at(0);
  EXPECT_EQ((move.param2 >> 1) & 0x1F, LOC_REMOVED);
  EXPECT_EQ(move.param3, 0);  // the out-of-play flag is above the low half
  for (const WatcherCall& c : rules.calls) EXPECT_STRNE(c.name, "sent");
}

TEST_F(ZS, AFusionMonsterBoundForHandOrDeckGoesToTheExtraDeck) {
  board.monster(0, 0, kFusion);
  board.monster(0, 1, kFusion);
  zone_return_one_to_hand(duel, source_link(0, 0), 0, 0);
  zone_return_one_to_deck(duel, source_link(0, 0), 0, 1);
  const auto moves = posted(EVT_MOVE_FROM_SLOT);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], ev(EVT_MOVE_FROM_SLOT, 0, 0 << 1 | 0, 1 << 8 | LOC_EXTRA_DECK << 1 | 0, 0));
  EXPECT_EQ(moves[1], ev(EVT_MOVE_FROM_SLOT, 0, 1 << 1 | 0, 1 << 8 | LOC_EXTRA_DECK << 1 | 0, 0));
}

TEST_F(ZS, CardsReturnedToOneHandTakeTheNextHandIndexes) {
  board.hand(1, {kGolem, kGolem});
  board.monster(0, 0, kSentinel, Pos::Attack, Face::Up, 1);
  board.monster(0, 1, kSentinel, Pos::Attack, Face::Up, 1);
  zone_return_mask_to_hand(duel, source_link(0, 0), zone_mask_bit(0, 0) | zone_mask_bit(0, 1));
  const auto moves = posted(EVT_MOVE_FROM_SLOT);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].param2, 2 << 8 | LOC_HAND << 1 | 1);  // to the owner's hand
  EXPECT_EQ(moves[1].param2, 3 << 8 | LOC_HAND << 1 | 1);
}

TEST_F(ZS, AFieldSpellLeavingResetsTheFieldOnlyWithoutAnOpposingFieldSpell) {
  board.spell(0, kFieldZone, kField);
  board.spell(1, kFieldZone, kField);
  zone_destroy_one(duel, source_link(1, 0), 0, kFieldZone);
  EXPECT_TRUE(posted(EVT_FIELD_CHANGE).empty());

  zone_destroy_one(duel, source_link(0, 0), 1, kFieldZone);  // the other one is on its way out
  EXPECT_EQ(posted(EVT_FIELD_CHANGE), std::vector<DuelEvent>{ev(EVT_FIELD_CHANGE, 0, 0, 0, 0)});
}

TEST_F(ZS, TokensNeverTriggerNorCountAndVanishInsteadOfReachingAList) {
  board.monster(0, 0, kToken);
  board.monster(0, 1, kToken);
  collect_triggers();
  zone_destroy_one(duel, source_link(0, 0), 0, 0);
  zone_return_one_to_hand(duel, source_link(0, 0), 0, 1);
  EXPECT_EQ(posted(EVT_CARD_DESTROY),
            (std::vector<DuelEvent>{ev(EVT_CARD_DESTROY, 0, 0, 16, send_flag::kDestroyed), ev(EVT_CARD_DESTROY, 0, 1, 1, 0)}));
  EXPECT_TRUE(triggers().empty());
  for (const WatcherCall& c : rules.calls) EXPECT_STRNE(c.name, "sent");
}

TEST_F(ZS, RefusalsPostNothing) {
  board.field_code_of(kField);
  board.spell(0, kFieldZone, kField);
  board.monster(1, 0, kProtected);
  board.monster(1, 1, kGolem).zone_flags |= 0x4;  // may only go to the graveyard or out of play
  board.monster(1, 2, kGolem);
  duel.rec.state.destroy_mask = zone_mask_bit(1, 2);
  const ChainLink spell = source_link(0, index_of(kEquip));

  EXPECT_EQ(zone_destroy_one(duel, spell, 1, 0), 0);          // protected against a spell
  EXPECT_EQ(zone_return_one_to_hand(duel, spell, 1, 1), 0);   // bound for the hand
  EXPECT_EQ(zone_destroy_one(duel, spell, 1, 2), 0);          // already leaving
  EXPECT_EQ(zone_destroy_one(duel, spell, 1, 3), 0);          // empty
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(zone_destroy_one(duel, source_link(0, index_of(kGolem)), 1, 0), 1);  // a monster source may
  EXPECT_EQ(zone_send_one_to_grave(duel, spell, 1, 1), 1);
}

TEST_F(ZS, LeaveEffectsAreQueuedWithTheGraveyardWordAndTheLeaveWord) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kEquip2);
  board.equip(0, 0, 0, 5);
  const CardHandle equip_handle = handle_at(0, 5);
  zone_destroy_one(duel, source_link(1, 0), 0, 0);
  ASSERT_EQ(queued_effects().size(), 1u);
  const auto& q = queued_effects()[0];
  EXPECT_EQ(q.word, make_trigger_word(index_of(kEquip2), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_LEFT_FIELD, 0));
  EXPECT_EQ(q.handle, equip_handle);
  EXPECT_EQ(leave_word_zone(q.data), 5);
  EXPECT_EQ(leave_word_destination(q.data), LOC_GRAVEYARD);
  EXPECT_TRUE(q.data & leave_word::kDestroyed);
  EXPECT_TRUE(q.data & leave_word::kFaceUp);
  EXPECT_EQ(leave_word_cause_side(q.data), 0);  // the card's own side: the equip followed its monster
}

TEST_F(ZS, LeaveWordRecordsTheCauseSideAndTheExtraCause) {
  board.monster(0, 2, kGolem, Pos::Defence);
  collect_triggers();
  zone_destroy_one_ex(duel, source_link(1, 0), 0, 2);
  ASSERT_EQ(triggers().size(), 1u);
  const LeaveWord w = triggers()[0].data;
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
  EXPECT_EQ(zone_send_mask(duel, source_link(0, 0), zone_mask_bit(0, 0), 3, send_flag::kOtherPlayer),
            zone_mask_bit(0, 0));
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_LINK_CLEAR, 0, 0, 1, 0),
                                              ev(EVT_ZONE_MOVE, 0, make_zone_ref(0, 0), make_zone_ref(1, 3), 0)}));
  pump();
  EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  EXPECT_EQ(zone_record(duel, 1, 3).card, card);
  EXPECT_EQ(zone_record(duel, 1, 3).link_count, 0);
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
}

TEST_F(ZS, TheSetLeaderTakesTheOtherLettersAlong) {
  board.spell(0, 5, kSetLeader);
  board.spell(0, 6, 1541);
  board.spell(0, 7, 1542, Face::Down);
  board.spell(1, 8, 1543);
  const ZoneMask left = zone_destroy_one(duel, source_link(1, 0), 0, 6) ? duel.rec.state.destroy_mask : 0;
  EXPECT_EQ(left, zone_mask_bit(0, 6) | zone_mask_bit(0, 5));
}

TEST_F(ZS, TributeAndMarkedSendsUseTheirOwnEvents) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kGolem);
  EXPECT_EQ(zone_tribute_one(duel, 0, 0), 1);
  EXPECT_EQ(zone_send_one_to_grave_marked(duel, 0, 1), 1);
  EXPECT_EQ(posted(EVT_TRIBUTE), std::vector<DuelEvent>{ev(EVT_TRIBUTE, 0, 0, 0, 0)});
  EXPECT_EQ(posted(EVT_MOVE_FROM_SLOT),
            std::vector<DuelEvent>{ev(EVT_MOVE_FROM_SLOT, 0, 1 << 1, 1 << 8 | LOC_GRAVEYARD << 1, send_flag::kMarked)});
}

TEST_F(ZS, ACardReturnedToTheOpponentsDeckGoesToTheOtherPlayer) {
  board.monster(0, 0, kGolem);              // owned by player 0
  board.monster(0, 1, kGolem, Pos::Attack, Face::Up, 1);  // taken from player 1
  zone_return_one_to_opponent_deck(duel, source_link(0, 0), 0, 0);
  zone_return_one_to_opponent_deck(duel, source_link(0, 0), 0, 1);
  const auto moves = posted(EVT_MOVE_FROM_SLOT);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].param2, LOC_DECK << 1 | 1);
  EXPECT_EQ(moves[1].param2, LOC_DECK << 1 | 1);
}

TEST_F(ZS, BattleDestroyedCopyPostsItsEventTriggerAndDependents) {
  board.monster(1, 2, 47);
  board.spell(1, 6, kEquip);
  board.equip(1, 2, 1, 6);
  const ZoneRecord copy = zone_record(duel, 1, 2);
  collect_triggers();
  battle_destroy_copy(duel, 1, 2, 1, copy, 1, 0xABCD);  // the defender's copy
  EXPECT_EQ(posted(EVT_BATTLE_DESTROY), std::vector<DuelEvent>{ev(EVT_BATTLE_DESTROY, 1, 1, 0, 1)});
  EXPECT_EQ(posted(EVT_CARD_DESTROY).size(), 1u);  // the equip card follows
  ASSERT_EQ(queued_effects().size(), 1u);
  EXPECT_EQ(queued_effects()[0].word,
            make_trigger_word(index_of(47), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_BATTLE_DESTROYED, 1));
  EXPECT_EQ(triggers().at(0), (Trigger{TRIG_BATTLE_DESTROYED, 0xABCD}));
}

TEST_F(ZS, BattleCopyDestroyedByAnEffectPostsTheBattleForm) {
  board.monster(1, 3, kGolem);
  duel.rec.battle.defender_copy = zone_record(duel, 1, 3);
  duel.rec.battle.flags = battle_flag::kDefenderPlayer | 3u << battle_flag::kDefenderZoneShift;
  EXPECT_EQ(zone_destroy_battle_copy(duel, source_link(0, 0), 1), 1);
  EXPECT_EQ(posted(EVT_CARD_DESTROY), std::vector<DuelEvent>{ev(EVT_CARD_DESTROY, 1, 3 << 8 | 255, 1, 3)});
  EXPECT_EQ(zone_destroy_battle_copy(duel, source_link(0, 0), 0), 0);  // no attacker copy
}

}  // namespace
}  // namespace engine
