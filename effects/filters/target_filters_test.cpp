/*
 * Checks slot 2 filters against tables of expected answers on a prepared board. A case row reads
 * card, player, zone, expected result; where a filter needs more from its link, such as attack
 * data, a count or its own location, the test passes a setup function that writes it.
 * TargetFilters lays out a mixed field for both players, while TributeFilters starts from one
 * monster with a counting equip. GoogleTest builds a new fixture for every test, so changes never
 * leak between tests, but inside one test they pile up and the order of steps matters.
 */
#include "effects/filters/target_filters.h"

#include "effects/cards/slot_family_fixture.h"
#include "effects/filters/filters_fixture.h"
#include "engine/actions/board_words.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/trigger_list.h"

namespace effects::testing {
namespace {

// Player 0 owns the links; player 1 is the opponent. Field spell 333 makes
// card 1326 protected.
class TargetFilters : public FilterTest {
 protected:
  // The gaps in this layout count as much as the cards: player 0's zones 4, 8 and 9 stay empty for
  // the test of positions without a card, and later tests place their own cards in zones 4 and 5.
  // Moving a card here changes expected values in several tests.
  TargetFilters() {
    board.monster(0, 0, card::kNormalSorcerer650);                             // sorcerer, umbral, level 2, ATK 650
    board.monster(0, 1, card::kEffectlessTonicTarget, Pos::Defence);           // machine, radiant, level 4
    board.monster(0, 2, card::kPayToReviveNextTurn);                       // machine, umbral, level 2, ATK 1000
    // Controlled by player 0 but owned by player 1, which tells the two ideas apart:
    // kRemoveUntilStandby accepts this monster, kRecycleHandRedraw refuses it.
    board.monster(0, 3, card::kNormalPyre200, Pos::Attack, Face::Up, 1);   // pyre, level 1: the opponent's card
    board.spell(0, 6, card::kControlFoeUntilTurnEnd, Face::Down);
    board.monster(1, 0, card::kNormalWyrm1350);                            // wyrm, umbral, level 4, ATK 1350
    board.monster(1, 1, card::kNormalPyre1350, Pos::Defence, Face::Down);  // pyre, level 3
    board.monster(1, 2, card::kSanctumUnattackable);                       // protected while 333 is the field
    board.monster(1, 3, card::kFusionSylvan2950, Pos::Defence);           // fusion monster
    board.monster(1, 4, card::kNormalUndead1050, Pos::Defence);           // undead, level 3
    board.spell(1, 5, card::kTargetShackle);                          // face-up continuous trap
    board.spell(1, 6, card::kControlFoeUntilTurnEnd, Face::Down);
    board.spell(1, 7, card::kWorldPermit);                          // face-up continuous spell
    board.spell(1, 10, card::kFieldFiendUpWyrmDown);
    // The field code is set apart from the card in zone 10. The ATK test relies on this: it clears
    // the code alone, leaves the card in place, and the ATK changes are gone.
    board.field_code_of(card::kFieldFiendUpWyrmDown);
  }

  // Attack data: the attacking monster's zone ref low, the attacked one's high.
  static std::function<void(ChainLink&)> attack(ZoneRef attacker, ZoneRef attacked) {
    // A zone ref keeps the player in its low byte and the zone in the next one. Player 1's zone 0
    // attacking player 0's zone 2 gives 0x0001 and 0x0200, so data becomes 0x02000001. The cast to
    // u32 comes before the shift so that the upper half is built in unsigned arithmetic.
    return [=](ChainLink& link) { link.data = attacker | static_cast<u32>(attacked) << 16; };
  }
  // Appends one event: the old count n is the index of the new entry, and the header gets n + 1 in
  // its count bits while its other bits stay as they were. Events of earlier calls remain in the
  // list.
  void collect_trigger(int type, u32 data) {
    TriggerList& t = duel.rec.triggers;
    const int n = trigger_list_count(t);
    t.types[static_cast<std::size_t>(n)] = static_cast<u8>(type);
    t.data[static_cast<std::size_t>(n)] = data;
    t.header =
        static_cast<u16>((t.header & ~trigger_list_bits::kCountMask) | (n + 1) << trigger_list_bits::kCountShift);
  }
  // Takes the handle from the card now standing in the zone, so the event points at that very
  // card. Position and face come from the arguments and may differ from the board, which lets a
  // test describe an event that does not fit the card's present state.
  u32 place_word(int player, int zone, bool defence, bool face_up) const {
    return make_card_place_word(card_word_handle(zone_record(duel, player, zone).card), player, zone, defence, face_up);
  }
};

TEST_F(TargetFilters, EveryCardHasOneFilter) {
  expect_family_fills(filter_slots(), &CardRuleRecord::target_filter, SLOT_TARGET_FILTER);
}

TEST_F(TargetFilters, PositionsWithoutACardNeverQualify) {
  // Walks the registered slots instead of a written list, so a newly added filter is covered at
  // once; the trace names the card whose filter failed.
  for (const auto& entry : filter_slots()) {
    SCOPED_TRACE(entry.card);
    ChainLink link = link_of(entry.card);
    // With a count of 0 the kBanishCountDestroys filter refuses monsters anyway, and its zeros
    // below would prove nothing about empty positions.
    link_work(link, 2) = 2;  // card 1532's count
    for (int zone : {4, 8, 9}) EXPECT_EQ(entry.fn(duel, link, make_zone_ref(0, zone)), 0);
    EXPECT_EQ(entry.fn(duel, link, make_zone_ref(1, 11)), 0);    // past the field zone
    // Player 0's zone 0 holds a monster, so a filter that kept just the lowest bit of the player
    // byte would read 2 as 0 and could wrongly accept this ref.
    EXPECT_EQ(entry.fn(duel, link, static_cast<ZoneRef>(0x0002)), 0);  // no player 2
    EXPECT_EQ(entry.fn(duel, link, static_cast<ZoneRef>(0x4001)), 0);  // zone 64
  }
}

TEST_F(TargetFilters, OpponentsMonsters) {
  // Zone 2 of player 1 shows that protection is up to each filter: kControlFoeUntilTurnEnd and
  // kDestroyAllFoeMonsters refuse the protected monster, kRiseBouncesFoeMonster and kTargetShackle
  // accept it. Zone 1 does the same for face-down monsters, which kDestroyAllFoeMonsters takes and
  // kDestroyLowestAtkFoe does not.
  expect_cases({
      {card::kForceFoeToAttackPos, 1, 1, 1},
      {card::kForceFoeToAttackPos, 1, 3, 1},
      {card::kForceFoeToAttackPos, 1, 0, 0},
      {card::kForceFoeToAttackPos, 0, 1, 0},
      {card::kForceFoeToAttackPos, 1, 5, 0},  // defence only
      {card::kControlFoeUntilTurnEnd, 1, 2, 0},
      {card::kControlFoeUntilTurnEnd, 1, 0, 1},
      {card::kRiseBouncesFoeMonster, 1, 2, 1},
      {card::kTargetShackle, 1, 2, 1},  // the spell shield
      {card::kDestroyAllFoeMonsters, 1, 2, 0},
      {card::kDestroyAllFoeMonsters, 1, 1, 1},
      {card::kDestroyAllFoeMonsters, 0, 0, 0},
      {card::kDestroyFoeStrongestAtk, 1, 0, 1},
      {card::kDestroyFoeStrongestAtk, 1, 3, 0},
      {card::kDestroyFoeStrongestAtk, 1, 1, 0},  // face up, attack
      {card::kFoeAttackerToDefence, 1, 0, 1},
      {card::kFoeAttackerToDefence, 1, 2, 0},
      {card::kFoeAttackerToDefence, 1, 3, 0},
      {card::kDestroyLowestAtkFoe, 1, 3, 1},
      {card::kDestroyLowestAtkFoe, 1, 1, 0},
      {card::kLockAndWeaken700, 1, 0, 1},
      {card::kLockAndWeaken700, 1, 1, 0},
      {card::kFlipStealsUndead, 1, 4, 1},
      {card::kFlipStealsUndead, 1, 0, 0},  // undead
      {card::kFlipDestroysSetEffect, 1, 1, 1},
      {card::kFlipDestroysSetEffect, 1, 3, 0},
      {card::kFlipDestroysLevelFour, 1, 0, 1},
      {card::kFlipDestroysLevelFour, 1, 2, 0},
      {card::kFlipDestroysLevelFour, 1, 4, 0},  // level 4, not protected
  });
}

TEST_F(TargetFilters, AttackDataLeavesOutTheBattlingMonsters) {
  // The wyrm in player 1's zone 0 attacks the machine in player 0's zone 2. Filters for the
  // attacking side must refuse the first, filters for the defending side the second, while a
  // neighbour that is not in the battle still passes.
  const ZoneRef attacker = make_zone_ref(1, 0), attacked = make_zone_ref(0, 2);
  expect_cases({{card::kStealRedirectsAttack, 1, 0, 0},
                {card::kStealRedirectsAttack, 1, 3, 1},
                {card::kStealRedirectsAttack, 1, 1, 0},
                {card::kFlipTurnsAttackOnAlly, 1, 0, 0},
                {card::kFlipTurnsAttackOnAlly, 1, 1, 1},
                {card::kAttackDeflector, 0, 2, 0},
                {card::kAttackDeflector, 0, 0, 1},
                {card::kAttackDeflector, 1, 3, 0},
                {card::kShiftTargetOrAttack, 0, 0, 1},
                {card::kShiftTargetOrAttack, 0, 2, 0},
                {card::kRedirectsToWeaver, 0, 2, 0}},
               attack(attacker, attacked));
  // Card 1428 takes only card 1405, once it is not the attacked monster.
  expect_cases({{card::kRedirectsToWeaver, 0, 2, 1}, {card::kRedirectsToWeaver, 0, 1, 0}},
               attack(attacker, make_zone_ref(0, 0)));
}

TEST_F(TargetFilters, JustSummonedMonsters) {
  // Both monsters have an event in the list, but only the summon counts: zone 0 passes and zone 2,
  // which merely changed position, does not.
  collect_trigger(TRIG_NORMAL_SUMMONED, place_word(0, 0, false, true));
  collect_trigger(TRIG_POSITION_CHANGED, place_word(0, 2, false, true));
  expect_cases({{card::kSendAllCopiesToGrave, 0, 0, 1},
                {card::kSendAllCopiesToGrave, 0, 2, 0},
                {card::kSendAllCopiesToGrave, 1, 0, 0}});
  // The same wyrm was refused a moment ago, so this event alone turns its answer from 0 to 1. It
  // also shows that special summons count like normal ones.
  collect_trigger(TRIG_SPECIAL_SUMMONED, place_word(1, 0, false, true));  // ATK 1350: within 2000
  expect_cases({{card::kSendAllCopiesToGrave, 1, 0, 1}});

  // Card 1325: a monster just put face down in defence position.
  expect_cases({{card::kRevealsSetMonster, 1, 1, 0}});
  // The monster is already face down on the board, yet neither that nor a face-up summon event is
  // enough for kRevealsSetMonster. Only the TRIG_FACE_DOWN event added next makes it qualify.
  collect_trigger(TRIG_SPECIAL_SUMMONED, place_word(1, 1, true, true));
  expect_cases({{card::kRevealsSetMonster, 1, 1, 0}});
  collect_trigger(TRIG_FACE_DOWN, place_word(1, 1, true, false));
  expect_cases({{card::kRevealsSetMonster, 1, 1, 1}});
}

TEST_F(TargetFilters, MonstersOfEitherPlayer) {
  board.equip(1, 0, 1, 7);  // card 954 holds the opponent's wyrm
  // Zone 3 of player 0 and zone 1 of player 1 both hold pyres; kDestroyAllPyres takes the first
  // and refuses the second because it is face down. Who controls the pyre makes no difference
  // here.
  expect_cases({
      {card::kDestroyAndGiveMonster, 1, 1, 1},
      {card::kDestroyAndGiveMonster, 0, 0, 1},
      {card::kDestroyAndGiveMonster, 1, 5, 0},
      {card::kDestroyAllPyres, 0, 3, 1},
      {card::kDestroyAllPyres, 1, 1, 0},  // a face-up pyre
      {card::kDestroyEquippedMonsters, 1, 0, 1},
      {card::kDestroyEquippedMonsters, 1, 3, 0},  // one live link
      {card::kFlipUpDestroyDef2000, 1, 1, 1},
      {card::kFlipUpDestroyDef2000, 1, 0, 0},
      {card::kFlipUpDestroyDef2000, 1, 3, 0},  // face down in defence position
      {card::kRemoveSetMonsterCopies, 1, 1, 1},
      {card::kRemoveSetMonsterCopies, 0, 0, 0},
      {card::kDefuseMonster, 1, 3, 1},
      {card::kDefuseMonster, 1, 0, 0},  // a fusion monster
      {card::kNoSpecialSummons, 1, 3, 0},
  });
  // The fusion monster was refused by kNoSpecialSummons just above. Setting this flag on its zone
  // changes the answer, so the filter goes by how the monster came to the field and not by its
  // kind of card.
  zone_record(duel, 1, 3).zone_flags |= zone_flag::kSummonedWithFlag;
  expect_cases({{card::kNoSpecialSummons, 1, 3, 1}});
}

// The rows fix the ceiling from both sides: 1000 passes once the field code is cleared, while 1150
// is already too much. Zone 4 is refused because the link itself is located there.
TEST_F(TargetFilters, AtkCeilingSkipsTheOwnPositionAndOtherZones) {
  board.monster(0, 4, card::kStandbyTributeDestroyTwo);
  const auto from_own_zone = [](ChainLink& link) { link_set_location(link, 0, 4); };
  // The current ATK counts: field 333 raises the machine's 1000 to 1200 and
  // lowers the wyrm's 1350 to 1150. A face-up spell has no ATK to pass.
  expect_cases({{card::kStandbyTributeDestroyTwo, 0, 0, 1},
                {card::kStandbyTributeDestroyTwo, 0, 2, 0},
                {card::kStandbyTributeDestroyTwo, 1, 0, 0},
                {card::kStandbyTributeDestroyTwo, 1, 1, 0},
                {card::kStandbyTributeDestroyTwo, 1, 7, 0},
                {card::kStandbyTributeDestroyTwo, 0, 4, 0}},
               from_own_zone);
  board.field_code_of(kNoCard);
  expect_cases({{card::kStandbyTributeDestroyTwo, 0, 2, 1}}, from_own_zone);
}

TEST_F(TargetFilters, LevelOfTheBanishedCount) {
  // The returned lambda runs after this call has ended, so it must hold n by value.
  const auto count = [](int n) { return [n](ChainLink& link) { link_work(link, 2) = static_cast<u16>(n); }; };
  // No monster matches a count of 0. With 4, both face-up level 4 monsters pass, one on each side,
  // while levels 2 and 3 fail: the level has to equal the count, not just stay below it.
  expect_cases({{card::kBanishCountDestroys, 0, 0, 0}, {card::kBanishCountDestroys, 0, 1, 0}}, count(0));
  expect_cases({{card::kBanishCountDestroys, 0, 1, 1},
                {card::kBanishCountDestroys, 1, 0, 1},
                {card::kBanishCountDestroys, 0, 0, 0},
                {card::kBanishCountDestroys, 1, 1, 0}},
               count(4));
}

TEST_F(TargetFilters, OwnMonsters) {
  board.monster(0, 4, card::kInsectToken);  // a token
  expect_cases({
      {card::kBattleDecoys, 0, 0, 1},
      {card::kBattleDecoys, 1, 0, 0},
      {card::kBattleDecoys, 0, 4, 0},  // never a token
      {card::kDiscardTwoTurnFaceDown, 0, 4, 0},
      {card::kDiscardTwoTurnFaceDown, 1, 0, 1},
      {card::kRecycleHandRedraw, 0, 0, 1},
      {card::kRecycleHandRedraw, 0, 3, 0},  // the opponent's card under control
      {card::kSweepLowerDefFoes, 0, 1, 1},
      {card::kSweepLowerDefFoes, 0, 0, 0},  // card 21
      {card::kRemoveUntilStandby, 0, 3, 1},
      {card::kRemoveUntilStandby, 1, 0, 0},
  });
}

TEST_F(TargetFilters, SpellAndTrapZones) {
  board.spell(0, 5, card::kDestroySpellZoneNonTrap);
  // Being a monster card does not matter once it lies in a spell zone as an equip:
  // kSpellOwnerDrain500 accepts it like the face-up spells in zones 7 and 10.
  board.spell(1, 8, card::kCountingEquipMonster);  // a monster played as an equip card
  expect_cases({
      {card::kFlipTrapHunterReptile, 1, 5, 1},
      {card::kFlipTrapHunterReptile, 1, 6, 1},
      {card::kFlipTrapHunterReptile, 1, 7, 0},
      {card::kFlipTrapHunterReptile, 1, 10, 0},
      {card::kFlipTrapHunterReptile, 1, 1, 0},  // face-up trap or set card
      {card::kFlipDestroysNonTrap, 1, 5, 0},
      {card::kFlipDestroysNonTrap, 1, 7, 1},
      {card::kFlipDestroysNonTrap, 1, 10, 1},
      {card::kStandbyPeekFaceDown, 1, 1, 1},
      {card::kStandbyPeekFaceDown, 1, 6, 1},
      {card::kStandbyPeekFaceDown, 1, 5, 0},
      {card::kStandbyPeekFaceDown, 0, 6, 0},  // the opponent's set cards
      {card::kFlipDestroysTwoSet, 1, 6, 1},
      {card::kFlipDestroysTwoSet, 0, 6, 1},
      {card::kFlipDestroysTwoSet, 1, 1, 0},
      {card::kDestroyFaceUpTrap, 1, 5, 1},
      {card::kDestroyFaceUpTrap, 1, 7, 0},
      {card::kDestroyThenSetFromHand, 1, 5, 1},
      {card::kDestroyThenSetFromHand, 1, 10, 1},
      {card::kDestroyThenSetFromHand, 0, 6, 0},
      {card::kSpellOwnerDrain500, 1, 7, 1},
      {card::kSpellOwnerDrain500, 1, 10, 1},
      {card::kSpellOwnerDrain500, 1, 8, 1},
      {card::kSpellOwnerDrain500, 1, 5, 0},
      {card::kSpellOwnerDrain500, 1, 6, 0},
      {card::kProbesSetCard, 1, 6, 1},
      {card::kProbesSetCard, 1, 7, 0},
      {card::kProbesSetCard, 1, 10, 0},
  });
  // Never the zone the card itself stands in.
  const auto from_zone_5 = [](ChainLink& link) { link_set_location(link, 0, 5); };
  // For kDestroySpellTrapAndField the card lying in zone 5 is a different one, so its refusal
  // follows the location stored in the link, not a matching card number. Its own side is otherwise
  // allowed, as zone 6 shows.
  expect_cases({{card::kDestroySpellZoneNonTrap, 0, 5, 0},
                {card::kDestroySpellZoneNonTrap, 1, 7, 1},
                {card::kDestroySpellTrapAndField, 0, 5, 0},
                {card::kDestroySpellTrapAndField, 0, 6, 1}},
               from_zone_5);
}

class TributeFilters : public FilterTest {
 protected:
  TributeFilters() {
    board.monster(0, 0, card::kMonsterEquipHost);
    board.spell(0, 5, card::kCountingEquipMonster);  // card 71 placed as its equip
    board.equip(0, 0, 0, 5);
  }
  // The old counter bits are cleared before the new value goes in. The counter test sets 1, 2 and
  // 4 on one board; without the clearing the bits would add up to 1, 3 and 7, and the third case
  // would wrongly reach the mark of 6.
  void set_counter(int n) {
    u16& state = zone_record(duel, 0, 5).state;
    state = static_cast<u16>((state & ~zone_state::kCounterMask) | n << zone_state::kCounterShift);
  }
};

// Reaching the mark is enough. Card 55 changes between 1 and 2, card 56 passes at 4, and card 66
// still fails at 5 but passes at 6.
TEST_F(TributeFilters, LinkedTributeNeedsTheCounterAboveTheCardsMark) {
  struct Case {
    int counter;
    bool card55, card56, card66;
  };
  for (const Case& c : {Case{1, false, false, false}, Case{2, true, false, false}, Case{4, true, true, false},
                        Case{5, true, true, false}, Case{6, true, true, true}}) {
    SCOPED_TRACE(c.counter);
    set_counter(c.counter);
    expect_cases({{card::kHostTribute2Counters, 0, 0, c.card55},
                  {card::kHostTribute4Counters, 0, 0, c.card56},
                  {card::kHostTribute6Counters, 0, 0, c.card66}});
  }
}

TEST_F(TributeFilters, LinkedTributeNeedsCard277WithItsEquip) {
  set_counter(6);
  board.monster(0, 1, card::kMonsterEquipHost);  // no card 71 on this one
  // The first row has the right monster without an equip, the second is the zone of the equip card
  // itself; the counter of 6 helps neither.
  expect_cases({{card::kHostTribute6Counters, 0, 1, 0}, {card::kHostTribute6Counters, 0, 5, 0}});
  // A full field still leaves the tribute's own zone.
  for (int zone = 2; zone < kMonsterZoneCount; ++zone) board.monster(0, zone, card::kNormalSorcerer650);
  expect_cases({{card::kHostTribute6Counters, 0, 0, 1}});
}

TEST_F(TributeFilters, TributesByStatsAndName) {
  board.monster(0, 1, card::kPayToReviveNextTurn);                          // umbral, ATK 1000
  board.monster(0, 2, card::kEffectlessTonicTarget);                            // radiant
  board.monster(0, 3, card::kHandDamageStopper);
  board.monster(0, 4, card::kHandDamageStopperReprint, Pos::Defence, Face::Down);
  board.monster(1, 0, card::kNormalSorcerer650);  // the opponent's: not his to tribute
  expect_cases({{card::kPurgeFoeStrongMonsters, 0, 1, 1},
                {card::kPurgeFoeStrongMonsters, 0, 2, 0},
                {card::kPurgeFoeStrongMonsters, 1, 0, 0},
                {card::kPurgeFoeStrongMonsters, 0, 3, 0},
                {card::kTokenPerFreeZone, 0, 3, 1},
                {card::kTokenPerFreeZone, 0, 4, 0},
                {card::kTokenPerFreeZone, 0, 1, 0}});
}

TEST_F(TributeFilters, Card1318NeedsAMonsterOfTheNextLevelInTheDeck) {
  board.monster(0, 1, card::kNormalSorcerer650);  // level 2
  board.monster(0, 2, card::kNormalWyrm300);      // level 1
  // One deck serves both rows: the level 2 monster needs a pyre of level 3 and finds it, the level
  // 1 monster needs level 2 and finds none.
  board.deck(0, {card::kNormalPyre1350});         // a pyre of level 3
  expect_cases({{card::kTributeLevelUpPyre, 0, 1, 1},
                {card::kTributeLevelUpPyre, 0, 2, 0},
                {card::kTributeLevelUpPyre, 0, 5, 0}});
  EXPECT_EQ(duel.rec.choice_list.count, 0u);  // the filter leaves the choice list alone
}

}  // namespace
}  // namespace effects::testing
