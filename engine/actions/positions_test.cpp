// Positions and faces, the set-monster shuffle, equips and control.
#include "engine/actions/positions.h"

#include <gtest/gtest.h>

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
using testing::queued_effects;

constexpr CardNumber kFlipper = card::kFlipShuffleIntoFoeDeck;   // has a flip effect
constexpr CardNumber kGuard = card::kLoweredDestroysFoe;         // queues when turned from attack to defence
constexpr CardNumber kShuffler = card::kLoweredShufflesDeck;     // the same
constexpr CardNumber kDeckReturner = card::kLoweredReturnsHand;  // the same
// Gives control of its holder to the side on which the equip card itself stands.
constexpr CardNumber kControlEquip = card::kEquipTakesFoeControl;
// While this card is active, zone_turn_face_down leaves face-up monsters face up and lowers them
// to defence at most.
constexpr CardNumber kFaceDownLock = card::kFaceUpSets;

using Positions = ActionsTest;

// Comparisons go through this mask, so counters, use flags and other bits in `state` cannot
// disturb a check of position and face.
constexpr u16 kPositionBits = zone_state::kDefence | zone_state::kFaceUp;
constexpr u16 kAttackUp = zone_state::kFaceUp, kDefenceUp = zone_state::kDefence | zone_state::kFaceUp;
constexpr u16 kAttackDown = 0, kDefenceDown = zone_state::kDefence;

// Zone 5 holds a card, so its refusal comes from the zone number, while zone 0 is refused for
// being empty. The empty log shows that neither call posted before giving up.
TEST_F(Positions, PositionChangesRefuseEmptyAndNonMonsterZones) {
  board.spell(0, 5, kEquip);
  EXPECT_EQ(zone_change_position(duel, 0, 0, false, true, false), 0);
  EXPECT_EQ(zone_change_position(duel, 0, 5, false, true, false), 0);
  EXPECT_TRUE(posted().empty());
}

// Each card the change from attack to defence wakes is a monster, which the
// change can reach (the board refuses another card in a monster zone).
TEST_F(Positions, APositionChangePostsItsEventAndQueuesTheCardsThatReact) {
  for (const CardNumber number : {kGuard, kShuffler, kDeckReturner}) {
    SCOPED_TRACE(number);
    // The three cards take turns in the same zone, so log and queue are emptied each round;
    // otherwise the exact comparisons below would see the events of the card before.
    shell.log.clear();
    queued_effects().clear();
    board.monster(0, 1, number);
    EXPECT_EQ(zone_change_position(duel, 0, 1, false, true, true), 1);
    EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_POSITION_CHANGE, 0, 1, 0, 1), ev(EVT_ZONE_FLAG, 0, 1, 17, 1)}));
    ASSERT_EQ(queued_effects().size(), 1u);
    EXPECT_EQ(queued_effects()[0].word,
              make_trigger_word(index_of(number), 1, TRIGGER_FROM_ZONE, TRIG_POSITION_CHANGED, 0));
    // Compared before the events are applied: the queued word must already say defence, although
    // the record still shows the monster in attack.
    EXPECT_EQ(queued_effects()[0].data, make_card_place_word(handle_at(0, 1), 0, 1, true, true));
    pump();
    EXPECT_EQ(zone_record(duel, 0, 1).state & kPositionBits, kDefenceUp);
    EXPECT_TRUE(zone_record(duel, 0, 1).zone_flags & zone_flag::kPositionLockedThisTurn);
  }
}

// A change with flip alters both at once, so face-up defence becomes face-down attack. The trigger
// is expected although `run_effects` is false, and its word must describe the card after the
// change.
TEST_F(Positions, TurningAFaceUpMonsterOverPostsFaceDown) {
  board.monster(1, 2, kGolem, Pos::Defence);
  collect_triggers();
  zone_change_position(duel, 1, 2, true, false, false);
  EXPECT_EQ(triggers(),
            (std::vector<Trigger>{{TRIG_FACE_DOWN, make_card_place_word(handle_at(1, 2), 1, 2, false, false)}}));
  pump();
  EXPECT_EQ(zone_record(duel, 1, 2).state & kPositionBits, kAttackDown);
}

// Three copies of the same card separate the conditions: zone 0 is turned down, zone 1 is turned
// up without asking for the effect, and zone 2 is turned up asking for it. A single queued effect,
// from zone 2, is the right result.
TEST_F(Positions, FlippingFaceDownTriggersAndFlippingUpQueuesOnlyWhenAsked) {
  board.monster(0, 0, kFlipper);
  board.monster(0, 1, kFlipper, Pos::Defence, Face::Down);
  board.monster(0, 2, kFlipper, Pos::Defence, Face::Down);
  collect_triggers();
  EXPECT_EQ(zone_flip(duel, 0, 0, true, 0), 1);
  EXPECT_EQ(triggers(),
            (std::vector<Trigger>{{TRIG_FACE_DOWN, make_card_place_word(handle_at(0, 0), 0, 0, false, false)}}));
  zone_flip(duel, 0, 1, false, 0);
  EXPECT_TRUE(queued_effects().empty());
  zone_flip(duel, 0, 2, true, 0);
  ASSERT_EQ(queued_effects().size(), 1u);
  EXPECT_EQ(queued_effects()[0].word, make_trigger_word(index_of(kFlipper), 2, TRIGGER_FROM_ZONE, TRIG_FLIPPED_UP, 0));
  // The last value is 1 in all three events, even where no effect was queued. It says that the
  // effect may trigger with no source card, not that it was run.
  EXPECT_EQ(posted(EVT_CARD_FLIP), (std::vector<DuelEvent>{ev(EVT_CARD_FLIP, 0, 0, 0, 1), ev(EVT_CARD_FLIP, 0, 1, 1, 1),
                                                           ev(EVT_CARD_FLIP, 0, 2, 1, 1)}));
  pump();
  EXPECT_EQ(zone_record(duel, 0, 0).state & kPositionBits, kAttackDown);
  EXPECT_EQ(zone_record(duel, 0, 1).state & kPositionBits, kDefenceUp);
  EXPECT_EQ(zone_record(duel, 0, 2).state & kPositionBits, kDefenceUp);
}

TEST_F(Positions, ALookAtTheOtherFaceChangesNothing) {
  board.monster(0, 3, kFlipper, Pos::Defence, Face::Down);
  collect_triggers();
  zone_show_flip(duel, 0, 3, 1);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_CARD_FLIP, 0, 3, 1, 256)});
  // Applying the event is the point of the test: the log alone would not show that a flip event
  // with 256 leaves the record face down.
  pump();
  EXPECT_EQ(zone_record(duel, 0, 3).state & kPositionBits, kDefenceDown);
  EXPECT_TRUE(triggers().empty());
}

// Turning face down, by the monster's position and face and whether the
// face-down lock is in force: the events posted and the position afterwards.
struct FaceDownCase {
  const char* name;
  u16 before;
  bool locked;
  std::vector<u16> codes;
  u16 after;
};

// The unlocked rows all end in face-down defence, and a monster already there posts nothing. With
// the lock an attacker is still lowered, but the face-up bit stays in `after`.
const FaceDownCase kFaceDownCases[] = {
    {"attack_up", kAttackUp, false, {EVT_POSITION_CHANGE}, kDefenceDown},
    {"defence_up", kDefenceUp, false, {EVT_CARD_FLIP}, kDefenceDown},
    {"defence_down", kDefenceDown, false, {}, kDefenceDown},
    {"attack_down", kAttackDown, false, {EVT_POSITION_CHANGE}, kDefenceDown},
    {"attack_up_locked", kAttackUp, true, {EVT_POSITION_CHANGE}, kDefenceUp},
    {"defence_up_locked", kDefenceUp, true, {}, kDefenceUp},
};

class TurnFaceDown : public ActionsTest, public ::testing::WithParamInterface<FaceDownCase> {};

TEST_P(TurnFaceDown, FollowsPositionFaceAndTheLock) {
  const FaceDownCase& c = GetParam();
  board.monster(0, 0, kGolem, c.before & zone_state::kDefence ? Pos::Defence : Pos::Attack,
                c.before & zone_state::kFaceUp ? Face::Up : Face::Down);
  // The lock stands on player 1's side while the monster is player 0's, so the rows also show that
  // it works across the board.
  if (c.locked) board.spell(1, 5, kFaceDownLock);
  zone_turn_face_down(duel, 0, 0, 0);
  EXPECT_EQ(posted_codes(), c.codes);
  pump();
  EXPECT_EQ(zone_record(duel, 0, 0).state & kPositionBits, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnFaceDown, ::testing::ValuesIn(kFaceDownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The face-up monster in zone 1 does not count, which leaves one set monster in zone 0. The
// generator must move on all the same, or later draws would depend on what was on the board.
TEST_F(Positions, AShuffleOfOneSetMonsterPostsNothingButRolls) {
  board.monster(1, 0, kGolem, Pos::Defence, Face::Down);
  board.monster(1, 1, kGolem, Pos::Defence);
  const u32 before = duel.rec.random.x;
  zone_shuffle_set_monsters(duel, 1, 0x1F);
  EXPECT_NE(duel.rec.random.x, before);
  EXPECT_TRUE(posted().empty());

  board.monster(1, 3, kGolem, Pos::Defence, Face::Down);
  // A copy of the generator, taken just before the call, foretells the roll without using it up.
  // The event must carry that value in two halves, together with zones 0 and 3 as 0b1001.
  DuelRandom copy = duel.rec.random;
  const u32 r = static_cast<u32>(copy.draw());
  zone_shuffle_set_monsters(duel, 1, 0x1F);
  EXPECT_EQ(posted(),
            std::vector<DuelEvent>{ev(EVT_ZONE_SHUFFLE, 1, static_cast<u16>(r), static_cast<u16>(r >> 16), 0b1001)});
}

// Links run both ways between the sentinel and a monster on the other side. After the shuffle the
// holder opposite must point to the new zone, and the sentinel's own link must have moved with it.
TEST_F(Positions, ShuffledSetMonstersTakeTheirLinksAlong) {
  for (int zone : {0, 2, 4}) board.monster(1, zone, kGolem, Pos::Defence, Face::Down);
  board.monster(1, 2, kSentinel, Pos::Defence, Face::Down);
  board.monster(1, 1, kFlipper);                      // face up: stays
  board.monster(0, 0, kGolem);
  board.link(0, 0, make_zone_ref(1, 2), LINK_HOLD);   // held from the other side
  board.link(1, 2, make_zone_ref(0, 0), LINK_HOLD);   // the set monster's own link
  // The card word identifies the monster after the shuffle, when its zone is no longer known and
  // the other set monsters share one card number.
  const CardWord sentinel = zone_record(duel, 1, 2).card;
  duel.rec.random.seed(77);  // a roll that moves the sentinel
  zone_shuffle_set_monsters(duel, 1, 0x1F);
  ASSERT_EQ(posted(EVT_ZONE_SHUFFLE).size(), 1u);
  pump();
  int at = -1;
  for (int zone : {0, 2, 4})
    if (zone_record(duel, 1, zone).card == sentinel) at = zone;
  ASSERT_GE(at, 0);
  // Guards the test itself: if the seed left the sentinel in zone 2, the link checks below would
  // pass without proving that links follow the card.
  EXPECT_NE(at, 2);
  EXPECT_EQ(zone_record(duel, 0, 0).link_value[0], make_zone_ref(1, at));
  EXPECT_EQ(zone_record(duel, 1, at).link_value[0], make_zone_ref(0, 0));
  EXPECT_EQ(zone_number(1, 1), kFlipper);
  for (int zone : {0, 2, 4}) EXPECT_EQ(zone_record(duel, 1, zone).state & kPositionBits, kDefenceDown);
}

TEST_F(Positions, EquippingPostsTheTravelAndTheTrigger) {
  board.monster(1, 0, kGolem);
  ZoneRecord& counter_equip = board.spell(0, 5, card::kControlTether);
  // A leftover counter of 3 gives the equip something to clear; without it no EVT_COUNTER_SET
  // would be posted.
  counter_equip.state |= 3 << zone_state::kCounterShift;
  collect_triggers();
  zone_equip(duel, 0, make_zone_ref(0, 5), make_zone_ref(1, 0));
  // The target stands at player 1, so the tether notes side 1 - 1 = 0. Both counter events come
  // before the travel, whose last value 1 is the plain equip kind.
  EXPECT_EQ(posted(),
            (std::vector<DuelEvent>{ev(EVT_ZONE_COUNTER, 0, 5, 0, 0), ev(EVT_COUNTER_SET, 0, 5, 0, 0),
                                    ev(EVT_ZONE_CARD_TRAVEL, 0, make_zone_ref(0, 5), make_zone_ref(1, 0), 1)}));
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_EQUIPPED, 1u << 16 | make_zone_ref(0, 5)}}));
  pump();
  EXPECT_EQ(zone_find_link_holder(duel, 0, 5), make_zone_ref(1, 0));
  EXPECT_EQ(link_kind(zone_record(duel, 1, 0).link_info[0]), LINK_EQUIP);
  EXPECT_EQ(zone_record(duel, 0, 5).state & zone_state::kCounterMask, 0);
}

TEST_F(Positions, MovingAnEquipKeepsItsLinkKindAndLeavesTheOldHolder) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kGolem);
  board.spell(0, 5, kEquip);
  // A kind other than the plain equip is used on purpose: were the old kind not carried over, the
  // card would arrive as LINK_EQUIP and the checks below would fail.
  board.link(0, 0, make_zone_ref(0, 5), LINK_ATTACHMENT);
  zone_move_equip(duel, make_zone_ref(0, 5), make_zone_ref(0, 1));
  EXPECT_EQ(posted_codes(), (std::vector<u16>{EVT_LINK_REMOVE, EVT_ZONE_CARD_TRAVEL}));
  EXPECT_EQ(posted()[1].param3, LINK_ATTACHMENT);
  pump();
  EXPECT_EQ(zone_record(duel, 0, 0).link_count, 0);
  EXPECT_EQ(zone_find_link_holder(duel, 0, 5), make_zone_ref(0, 1));
  EXPECT_EQ(link_kind(zone_record(duel, 0, 1).link_info[0]), LINK_ATTACHMENT);
}

// The equip card stands on the side opposite its holder. The first check passes while the rules
// accept the target; after `equip_ok` is set to 0 the same board leads to a destruction.
TEST_F(Positions, AnEquipRefusedByItsTargetRuleIsDestroyed) {
  board.monster(0, 0, kGolem);
  board.spell(1, 6, kEquip);
  board.equip(0, 0, 1, 6);
  zone_check_attachments(duel, 0, 0);
  EXPECT_TRUE(posted().empty());
  rules.equip_ok = 0;
  zone_check_attachments(duel, 0, 0);
  // No kOtherSide here: the card is destroyed on behalf of player 1, on whose side it stands, and
  // not for the holder's player.
  EXPECT_EQ(posted(EVT_CARD_DESTROY), std::vector<DuelEvent>{ev(EVT_CARD_DESTROY, 1, 6, 1, send_flag::kDestroyed)});
  pump();
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{kEquip});
  EXPECT_EQ(zone_number(0, 0), kGolem);
  EXPECT_EQ(zone_record(duel, 0, 0).link_count, 0);  // no link to the empty zone is left behind
}

// Covers links in both directions: the equip held by the face-down monster is destroyed, and the
// link by which player 1's monster holds it is removed. The monster itself stays in its zone.
TEST_F(Positions, AFaceDownMonsterReleasesItsAttachments) {
  board.monster(0, 0, kGolem, Pos::Defence, Face::Down);
  board.monster(1, 1, kGolem);
  board.spell(0, 5, kEquip);
  board.equip(0, 0, 0, 5);
  board.link(1, 1, make_zone_ref(0, 0), LINK_HOLD);
  zone_check_attachments(duel, 0, 0);
  EXPECT_EQ(posted_codes(), (std::vector<u16>{EVT_CARD_DESTROY, EVT_LINK_REMOVE}));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kEquip});
  EXPECT_EQ(zone_record(duel, 0, 0).link_count, 0);
  EXPECT_EQ(zone_record(duel, 1, 1).link_count, 0);
  EXPECT_EQ(zone_number(0, 0), kGolem);
}

TEST_F(Positions, AFaceDownMonsterWithAControlEquipGetsALingeringControlLink) {
  board.monster(0, 0, kGolem, Pos::Defence, Face::Down, 1);
  board.spell(0, 5, kControlEquip);
  // Takes up slot 0 so that the equip link lies in slot 1. The expected event then shows that the
  // slot number is really passed on, as 1 << 8 | 0.
  board.link(0, 0, make_zone_ref(1, 7), LINK_HOLD);
  board.equip(0, 0, 0, 5);
  EXPECT_EQ(zone_fix_control_links(duel, 0, 0), 1);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_LINK_SET, 0, 1 << 8 | 0, index_of(kControlEquip),
                                                make_link_info(LINK_CARD_PARAM, 0))});
  pump();
  const ZoneRecord& z = zone_record(duel, 0, 0);
  EXPECT_EQ(link_kind(z.link_info[1]), LINK_CARD_PARAM);
  // The value has changed from the place of the equip card to its card index, which is what
  // settling control looks up for this kind of link.
  EXPECT_EQ(z.link_value[1], index_of(kControlEquip));
  EXPECT_EQ(zone_settle_control(duel, 0, 0), 0);  // the lingering link keeps it on player 0's side
}

TEST_F(Positions, AMonsterWhoseControllerChangedMovesOrIsDestroyed) {
  // The flag turns control over to the owner's opponent, so player 0's monster now belongs on
  // player 1's side. Zone 0 there is taken, which makes zone 1 the first free one.
  board.monster(0, 0, kGolem).zone_flags |= zone_flag::kControlledByOpponentOfOwner;
  board.monster(1, 0, kGolem);
  const CardWord card = zone_record(duel, 0, 0).card;
  EXPECT_EQ(zone_settle_control(duel, 0, 0), 1);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_ZONE_MOVE, 0, make_zone_ref(0, 0), make_zone_ref(1, 1), 0)});
  pump();
  EXPECT_EQ(zone_record(duel, 1, 1).card, card);

  shell.log.clear();
  // Zones 0 and 1 are already filled, so this leaves player 1 without a free monster zone and the
  // next settling has to destroy the monster.
  for (int zone = 2; zone < kMonsterZoneCount; ++zone) board.monster(1, zone, kGolem);
  board.monster(0, 3, kGolem).zone_flags |= zone_flag::kControlledByOpponentOfOwner;
  EXPECT_EQ(zone_settle_control(duel, 0, 3), 1);
  EXPECT_EQ(posted(EVT_CARD_DESTROY),
            std::vector<DuelEvent>{ev(EVT_CARD_DESTROY, 0, 3, 1, send_flag::kDestroyed | send_flag::kOtherSide)});
  pump();
  EXPECT_TRUE(zone_is_empty(duel, 0, 3));
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kGolem});
}

TEST_F(Positions, TakingOverTheDamagingCardCostsItsNewControllerOnce) {
  board.monster(0, 2, card::kControlPaysDamage).state |= zone_state::kUseFlag;
  EXPECT_EQ(zone_move_card(duel, 0, make_zone_ref(0, 2), make_zone_ref(1, 4)), 1);
  // The order matters: the move comes first, so the event that clears the use flag can name the
  // new zone, player 1's zone 4.
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{ev(EVT_ZONE_MOVE, 0, make_zone_ref(0, 2), make_zone_ref(1, 4), 0),
                                              ev(EVT_ACTIVATE, 1, card::kControlPaysDamage, 4, 0),
                                              ev(EVT_LP_LOSS, 1, 2000, 0, 1), ev(EVT_ZONE_USE_FLAG, 1, 4, 0, 0)}));
  pump();
  EXPECT_FALSE(zone_record(duel, 1, 4).state & zone_state::kUseFlag);
  shell.log.clear();
  // The card changes sides again, this time with its use flag cleared. No life points may be lost,
  // and player 0's total below confirms it.
  zone_move_card(duel, 0, make_zone_ref(1, 4), make_zone_ref(0, 2));
  EXPECT_TRUE(posted(EVT_LP_LOSS).empty());
  pump();
  EXPECT_EQ(duel.rec.player(1).life_points, kStartingLifePoints - 2000);
  EXPECT_EQ(duel.rec.player(0).life_points, kStartingLifePoints);
  EXPECT_EQ(zone_number(0, 2), card::kControlPaysDamage);
}

// The counterpart of the test above: the 3000 points go to player 0, who loses the card, and
// player 1's total stays at its starting value.
TEST_F(Positions, TakingOverTheGivingCardPaysItsOldController) {
  constexpr CardNumber kControlGivesLife = card::kControlLossGivesLife;
  board.monster(0, 2, kControlGivesLife).state |= zone_state::kUseFlag;
  EXPECT_EQ(zone_move_card(duel, 0, make_zone_ref(0, 2), make_zone_ref(1, 4)), 1);
  EXPECT_EQ(posted_codes(), (std::vector<u16>{EVT_ZONE_MOVE, EVT_ACTIVATE, EVT_LP_GAIN, EVT_ZONE_USE_FLAG}));
  pump();
  EXPECT_EQ(duel.rec.player(0).life_points, kStartingLifePoints + 3000);
  EXPECT_EQ(duel.rec.player(1).life_points, kStartingLifePoints);
  EXPECT_FALSE(zone_record(duel, 1, 4).state & zone_state::kUseFlag);
}

TEST_F(Positions, SwapsNeedTwoCardsAndMovesAnEmptyDestination) {
  board.monster(0, 0, kGolem);
  board.monster(1, 0, kFlipper);
  // The move is refused because its destination is occupied, and the swap after it because zone 1
  // is empty. Neither may leave an event behind.
  EXPECT_EQ(zone_move_card(duel, 0, make_zone_ref(0, 0), make_zone_ref(1, 0)), 0);
  EXPECT_EQ(zone_swap_cards(duel, 0, make_zone_ref(0, 0), make_zone_ref(0, 1)), 0);
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(zone_swap_cards(duel, 0, make_zone_ref(0, 0), make_zone_ref(1, 0)), 1);
  pump();
  // Read through the card index after the events are applied, so the check follows the cards that
  // really changed places.
  EXPECT_EQ(card_number_of(duel, index_at(0, 0)), kFlipper);
  EXPECT_EQ(card_number_of(duel, index_at(1, 0)), kGolem);
}

}  // namespace
}  // namespace engine
