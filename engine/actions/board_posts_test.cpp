// Links, life points, flag setters, the reseed and the trigger batches.
#include "engine/actions/board_posts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/actions_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/flow/net.h"
#include "engine/state/zone_links.h"

namespace engine {
namespace {

using namespace testing::cards;
using testing::ActionsTest;
using testing::Trigger;
using testing::WatcherCall;


using Posts = ActionsTest;

TEST_F(Posts, LifePointAmountsAreClampedInTheEventAndTheTrigger) {
  // Two triggers are expected below, and outside a batch the list would keep only the last one.
  collect_triggers();
  duel_damage_lp(duel, 1, 70000);
  duel_gain_lp(duel, 0, 70000);
  duel_lose_lp(duel, 0, 70000);
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_LP_LOSS, 1, 65535, 0, 1), ev(EVT_LP_GAIN, 0, 65535, 0, 1),
                                              ev(EVT_LP_LOSS, 0, 65535, 0, 0)}));
  // The plain loss adds no trigger. Player 1 shows as bit 16 in the damage data, while player 0's
  // gain is the bare amount.
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_EFFECT_DAMAGE, 1u << 16 | 65535}, {TRIG_LP_GAIN, 65535}}));
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"lp_gains", 0, 0}}));
  pump();
  EXPECT_EQ(duel.rec.player(1).life_points, 0);  // never below 0
  EXPECT_EQ(duel.rec.player(0).life_points, 0);  // raised to 65535 at most, then lowered by 65535
}

// The life points after each operation, from 8000.
struct LifePointCase {
  // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  // Captureless lambdas convert to this pointer. The functions that return nothing are wrapped to
  // return 1, and the test ignores the result.
  int (*change)(Duel& duel, int player, int amount);
  int amount;
  u16 after;
};

// Both limits are covered: 8000 - 9000 stops at 0, and 8000 + 60000 = 68000 stops at 65535. Losing
// exactly 8000 also ends at 0.
const LifePointCase kLifePointCases[] = {
    {"damage", [](Duel& d, int p, int a) { return duel_damage_lp(d, p, a); }, 1200, 6800},
    {"lose", [](Duel& d, int p, int a) { return duel_lose_lp(d, p, a), 1; }, 500, 7500},
    {"lose_shown", [](Duel& d, int p, int a) { return duel_lose_lp_shown(d, p, a), 1; }, 8000, 0},
    {"lose_more_than_left", [](Duel& d, int p, int a) { return duel_lose_lp(d, p, a), 1; }, 9000, 0},
    {"gain", [](Duel& d, int p, int a) { return duel_gain_lp(d, p, a), 1; }, 1500, 9500},
    {"gain_past_the_top", [](Duel& d, int p, int a) { return duel_gain_lp(d, p, a), 1; }, 60000, 65535},
    {"damage_zero", [](Duel& d, int p, int a) { return duel_damage_lp(d, p, a), 1; }, 0, 8000},
};

class LifePoints : public testing::ActionsTest, public ::testing::WithParamInterface<LifePointCase> {};

TEST_P(LifePoints, ThePlayersLifePointsAfterTheEvent) {
  const LifePointCase& c = GetParam();
  // Player 1 is the one changed, so an operation that ignored its player argument and always hit
  // player 0 would fail both checks below.
  c.change(duel, 1, c.amount);
  pump();
  EXPECT_EQ(duel.rec.player(1).life_points, c.after);
  EXPECT_EQ(duel.rec.player(0).life_points, kStartingLifePoints);
}

INSTANTIATE_TEST_SUITE_P(Changes, LifePoints, ::testing::ValuesIn(kLifePointCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Posts, LifePointChangesOfBothPlayersAddUp) {
  duel_damage_lp(duel, 0, 1000);
  duel_gain_lp(duel, 1, 300);
  duel_lose_lp(duel, 0, 2500);
  duel_gain_lp(duel, 0, 200);
  pump();
  // With 8000 at the start this is 4700 for player 0 and 8300 for player 1. Neither limit is
  // reached, so the order of the four events does not affect the sums.
  EXPECT_EQ(duel.rec.player(0).life_points, kStartingLifePoints - 1000 - 2500 + 200);
  EXPECT_EQ(duel.rec.player(1).life_points, kStartingLifePoints + 300);
}

TEST_F(Posts, NoLifePointAmountPostsNothing) {
  EXPECT_EQ(duel_damage_lp(duel, 0, 0), 0);
  duel_gain_lp(duel, 0, 0);
  duel_lose_lp(duel, 0, 0);
  duel_lose_lp_shown(duel, 0, 0);
  EXPECT_TRUE(posted().empty());
  // A gain of 0 must return before it reaches the rules port, not just before it posts.
  EXPECT_TRUE(rules.calls.empty());
}

TEST_F(Posts, FlagSettersWriteAtOnceAndPostOnlyChanges) {
  board.monster(1, 2, kGolem);
  EXPECT_EQ(duel_set_flag(duel, 4, true), 0);
  // The second call finds the bit already set: it returns the old value 1 and posts nothing, which
  // is why only one event per bit is expected below.
  EXPECT_EQ(duel_set_flag(duel, 4, true), 1);
  EXPECT_EQ(duel_set_player_flag(duel, 1, 3, true), 0);
  EXPECT_EQ(zone_set_flag(duel, 1, 2, 17, true), 0);
  EXPECT_EQ(zone_set_flag(duel, 1, 2, 17, true), 1);
  EXPECT_TRUE(flag_bit(duel.rec.state.duel_flags, 4));
  EXPECT_TRUE(player_status(duel, 1, 3));
  EXPECT_TRUE(flag_bit(zone_record(duel, 1, 2).zone_flags, 17));
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_DUEL_FLAG, 0, 4, 1, 0), ev(EVT_PLAYER_FLAG, 1, 3, 1, 0),
                                              ev(EVT_ZONE_FLAG, 1, 2, 17, 1)}));
  pump();  // playing the events writes the same bits again
  EXPECT_TRUE(flag_bit(duel.rec.state.duel_flags, 4));
  EXPECT_TRUE(player_status(duel, 1, 3));
  EXPECT_TRUE(flag_bit(zone_record(duel, 1, 2).zone_flags, 17));

  EXPECT_EQ(duel_set_flag(duel, 4, false), 1);
  EXPECT_EQ(duel_set_player_flag(duel, 1, 3, false), 1);
  EXPECT_EQ(zone_set_flag(duel, 1, 2, 17, false), 1);
  // The bits were set and played above, so this reads the direct write of the clearing call and
  // not a leftover state.
  EXPECT_FALSE(flag_bit(duel.rec.state.duel_flags, 4));  // cleared before the events are played
  pump();
  EXPECT_FALSE(flag_bit(duel.rec.state.duel_flags, 4));
  EXPECT_FALSE(player_status(duel, 1, 3));
  EXPECT_FALSE(flag_bit(zone_record(duel, 1, 2).zone_flags, 17));
}

TEST_F(Posts, LinksAreAddedAndRemovedWhenTheirEventsArePlayed) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kEquip);
  const ZoneRef monster = make_zone_ref(0, 0), equip = make_zone_ref(0, 5);
  // The monster holds the link and the equip card's position is its value, so the later removal
  // names the monster as holder and the equip position as key.
  zone_add_link(duel, 0, equip, monster, make_link_info(LINK_EQUIP));
  // This link sits on the player's record and its value is a card index, so it is looked up and
  // removed by card number.
  zone_add_player_link(duel, 1, index_of(kEquip), make_link_info(LINK_LINGERING, 7));
  pump();
  EXPECT_EQ(zone_find_link_to(duel, 0, 0, 0, 5), 0);
  EXPECT_TRUE(player_has_card_link(duel, 1, kEquip));

  EXPECT_EQ(zone_remove_link_to(duel, 0, 0, equip, true), 1);
  EXPECT_EQ(zone_remove_player_links(duel, 1, kEquip, true), 1);
  // The monster still holds its position link here, as the removal has not been played, but a link
  // by position does not count as one naming the card.
  EXPECT_EQ(zone_remove_card_links(duel, 0, 0, kEquip, true), 0);  // none there
  pump();
  EXPECT_EQ(zone_record(duel, 0, 0).link_count, 0);
  EXPECT_FALSE(player_has_card_link(duel, 1, kEquip));
}

TEST_F(Posts, UnlinkingAMonsterRemovesTheLinksOfEveryMonsterKeyedToIt) {
  for (int zone : {0, 3}) board.monster(0, zone, kGolem);
  board.monster(1, 1, kGolem);
  // Three holders on both sides are keyed to zone 4 of player 1. No card is placed there: links
  // are matched by position alone.
  board.link(0, 0, make_zone_ref(1, 4), 6).link(0, 3, make_zone_ref(1, 4), 6).link(1, 1, make_zone_ref(1, 4), 2);
  // A second link on the same holder, keyed elsewhere, which must survive the unlinking.
  board.link(1, 1, make_zone_ref(0, 0), 2);
  zone_unlink_monster(duel, 1, 4);
  // One removal is posted for each holder with a matching link.
  EXPECT_EQ(posted(EVT_LINK_REMOVE).size(), 3u);
  pump();
  EXPECT_EQ(zone_record(duel, 0, 0).link_count, 0);
  EXPECT_EQ(zone_record(duel, 0, 3).link_count, 0);
  EXPECT_EQ(zone_record(duel, 1, 1).link_count, 1);
}

TEST_F(Posts, ClearingALinkZeroesItsEntry) {
  board.monster(0, 2, kGolem);
  board.link(0, 2, make_zone_ref(1, 5), LINK_HOLD).link(0, 2, make_zone_ref(1, 6), LINK_HOLD);
  // Entry 1 is the second link added. The first must keep both its place and its value.
  zone_clear_link(duel, 0, 2, 1);
  pump();
  EXPECT_EQ(zone_record(duel, 0, 2).link_value[1], 0);
  EXPECT_EQ(zone_record(duel, 0, 2).link_info[1], 0);
  EXPECT_EQ(zone_record(duel, 0, 2).link_value[0], make_zone_ref(1, 5));
}

TEST_F(Posts, ASpellLinkDoesNotReachAProtectedMonster) {
  board.field_code_of(kField);
  board.spell(0, kFieldZone, kField);
  board.monster(1, 0, kProtected);
  const ZoneRef target = make_zone_ref(1, 0);
  // The equip's index and marker 0x4001 stand for a spell and are refused. The golem's index and
  // 0x6000, the first value past the lower spell range, go through, which makes two events.
  EXPECT_EQ(zone_add_link_unless_immune(duel, 0, index_of(kEquip), target, make_link_info(LINK_LINGERING)), 0);
  EXPECT_EQ(zone_add_link_unless_immune(duel, 0, 0x4001, target, make_link_info(LINK_LINGERING)), 0);
  EXPECT_EQ(zone_add_link_unless_immune(duel, 0, index_of(kGolem), target, make_link_info(LINK_LINGERING)), 1);
  EXPECT_EQ(zone_add_link_unless_immune(duel, 0, 0x6000, target, make_link_info(LINK_LINGERING)), 1);
  EXPECT_EQ(posted(EVT_LINK_ADD).size(), 2u);
}

TEST_F(Posts, PresentationsCarryTheCardNumber) {
  evt_show_activation(duel, 1, index_of(kEquip), 7);
  evt_show_activation_at(duel, 0, LOC_GRAVEYARD, index_of(kGolem), 3);
  evt_show_card_effect(duel, 0, index_of(kGolem));
  evt_show_card_info(duel, 1, index_of(kGolem));
  // Index 3 lands in the high byte above the location, and each event holds the card's number
  // although the calls were given its index.
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_ACTIVATE, 1, kEquip, 7, 0),
                                              ev(EVT_ACTIVATE, 0, kGolem, 3 << 8 | LOC_GRAVEYARD, 0),
                                              ev(EVT_CARD_REVEAL, 0, kGolem, 1, 0), ev(EVT_SHOW_CARD_INFO, 1, kGolem, 1, 0)}));
}

TEST_F(Posts, AnActivationShownInTheGraveyardBringsTheCardToTheTop) {
  // Two copies of the same card, so that the card number alone cannot tell which one is meant.
  board.grave(0, {kGolem, kSentinel, kGolem});
  board.monster(0, 1, kSentinel);
  const CardWord first = duel.rec.player(0).graveyard[0];
  // The card's handle is passed as the index, which lets the event pick out this copy: the pile
  // goes from golem, sentinel, golem to sentinel, golem, golem.
  evt_show_activation_at(duel, 0, LOC_GRAVEYARD, card_word_index(first), card_word_handle(first));
  // This and the next two presentations must leave the pile and the zone as they are.
  evt_show_activation(duel, 0, index_of(kSentinel), 1);
  evt_show_card_effect(duel, 0, index_of(kGolem));
  evt_show_card_info(duel, 0, index_of(kGolem));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kSentinel, kGolem, kGolem}));
  EXPECT_EQ(duel.rec.player(0).graveyard[2], first);  // that copy, not the newer one
  EXPECT_EQ(zone_number(0, 1), kSentinel);
}

TEST_F(Posts, TheReseedCarriesTheNextRoll) {
  // Drawing from a copy foretells the roll without using it up in the duel itself.
  DuelRandom copy = duel.rec.random;
  const u32 r = static_cast<u32>(copy.draw());
  duel_post_reseed(duel, 1);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_RANDOM_SEED, 1, static_cast<u16>(r), static_cast<u16>(r >> 16), 0)});
  pump();
  EXPECT_EQ(duel.rec.random.x, r);  // an empty hand takes no roll
}

TEST_F(Posts, TheReseedLeavesAShownHandAndClearsTheRevealMark) {
  const std::initializer_list<CardNumber> hand = {kGolem, kSentinel, kEquip, kField, kProtected, card::kGraveBanisher};
  board.hand(1, hand);
  player_write_status_flag(duel, 1, turn_status::kHandShown, true);  // no shuffle
  player_write_status_flag(duel, 1, turn_status::kHandSeen, true);  // a hand card was revealed
  duel_post_reseed(duel, 1);
  pump();
  EXPECT_EQ(pile(1, LOC_HAND), std::vector<CardNumber>(hand));
  // The mark is cleared even though the hand kept its order, so clearing it does not depend on a
  // shuffle.
  EXPECT_FALSE(player_status(duel, 1, turn_status::kHandSeen));
}

TEST_F(Posts, TheReseedShufflesTheHandAlikeOnEveryCopy) {
  const std::initializer_list<CardNumber> hand = {kGolem, kSentinel, kEquip, kField, kProtected, card::kGraveBanisher};
  board.hand(1, hand);
  Duel copy;
  // The copy shares the io members but has its own record. It never draws a seed itself: the one
  // in the replayed event must be enough to give the same order.
  copy.io = duel.io;
  testing::BoardBuilder(copy).hand(1, hand);
  duel_post_reseed(duel, 1);
  pump();
  const DuelEvent logged = posted().back();
  evt_post_quiet(copy, logged.code, logged.param1, logged.param2, logged.param3);
  testing::pump_events(copy);
  std::vector<CardNumber> shuffled = pile(1, LOC_HAND), original(hand);
  EXPECT_NE(shuffled, original);
  for (int i = 0; i < copy.rec.player(1).hand_count; ++i) EXPECT_EQ(copy.rec.player(1).hand[i], duel.rec.player(1).hand[i]);
  // Sorting both lists compares contents only, which shows that the shuffle neither lost nor
  // doubled a card.
  std::sort(shuffled.begin(), shuffled.end());
  std::sort(original.begin(), original.end());
  EXPECT_EQ(shuffled, original);
}

// ---- trigger batches ---------------------------------------------------------

TEST_F(Posts, OnlyTheOutermostBatchEmptiesTheTriggerList) {
  chain_post_trigger(duel, 0, TRIG_MILLED, 1);
  chain_post_trigger(duel, 0, TRIG_MILLED, 2);  // outside a batch the list holds the last trigger only
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_MILLED, 2}}));
  EXPECT_TRUE(duel.rec.triggers.response_word & response_bits::kWindowPending);

  // Opening the outermost batch drops the trigger left from before and clears the pending bit.
  chain_begin_trigger_batch(duel);
  EXPECT_TRUE(triggers().empty());
  EXPECT_FALSE(duel.rec.triggers.response_word & response_bits::kWindowPending);
  chain_post_trigger(duel, 1, TRIG_DRAWN, 3);
  // A nested batch must keep the trigger already collected, and its end only lowers the depth, so
  // both triggers are still there after the outer end.
  chain_begin_trigger_batch(duel);
  chain_post_trigger(duel, 1, TRIG_DISCARDED, 4);
  chain_end_trigger_batch(duel);
  chain_end_trigger_batch(duel);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_DRAWN, 3}, {TRIG_DISCARDED, 4}}));
  EXPECT_EQ(trigger_list_depth(duel.rec.triggers), 0);
  // The posting side is asked first.
  EXPECT_EQ(duel.rec.triggers.response_word & response_bits::kSideMask, response_bits::kSideMask);
  chain_end_trigger_batch(duel);  // an unbalanced end stays at depth 0
  EXPECT_EQ(trigger_list_depth(duel.rec.triggers), 0);
}

TEST_F(Posts, AClosedListCollectsNothing) {
  duel.rec.triggers.header = trigger_list_bits::kClosed;
  chain_begin_trigger_batch(duel);
  chain_post_trigger(duel, 0, TRIG_MILLED, 0);
  // The whole header word is compared, so neither the batch depth nor the number of triggers may
  // have changed.
  EXPECT_EQ(duel.rec.triggers.header, trigger_list_bits::kClosed);
}

TEST_F(Posts, AFullListDropsFurtherTriggers) {
  collect_triggers();
  // Three more than fit. The last one kept must be number capacity - 1, which shows that the
  // newest are dropped and the oldest stay.
  for (int i = 0; i < kTriggerListCapacity + 3; ++i) chain_post_trigger(duel, 0, TRIG_MILLED, static_cast<u32>(i));
  // An assertion that stops the test, because calling back() on an empty list is undefined.
  ASSERT_EQ(triggers().size(), static_cast<std::size_t>(kTriggerListCapacity));
  EXPECT_EQ(triggers().back().data, static_cast<u32>(kTriggerListCapacity - 1));
}

TEST_F(Posts, OnThePeersTurnBatchesAndTriggersGoToThePeer) {
  auto [here, peer] = LoopbackLan::make_pair();
  // The duel gets only a raw pointer; the local variable keeps owning this end of the pair.
  duel.io.lan = here.get();
  // The low bit names the player whose turn it is.
  duel.rec.state.turn_word = turn_word::kLanDuel | 1;  // the peer (player 1) has the turn
  chain_begin_trigger_batch(duel);
  chain_post_trigger(duel, 1, TRIG_DRAWN, 0x00010002);
  chain_end_trigger_batch(duel);
  // Nothing is collected locally: the begin, the trigger and the end each become one message
  // instead.
  EXPECT_EQ(duel.rec.triggers.header, 0);
  EXPECT_EQ(peer->queued(), 3u);
  std::array<u8, 256> buffer{};
  std::vector<u16> codes;
  for (int i = 0; i < 3; ++i) {
    peer->receive(buffer);
    // A message starts with its code as a little-endian 16-bit word. The begin and the end of a
    // batch share one code, so it appears on both sides of the trigger.
    codes.push_back(LoadLe16(buffer, 0));
  }
  EXPECT_EQ(codes, (std::vector<u16>{NET_TRIGGER_BATCH, NET_TRIGGER, NET_TRIGGER_BATCH}));
}

}  // namespace
}  // namespace engine
