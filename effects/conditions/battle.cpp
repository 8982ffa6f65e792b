// Answered triggers and the battle: the trigger a link answers with its data,
// and the attack that runs.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"

namespace effects::conditions {

namespace {

// The monster the redirecting trap turns an attack onto.
inline constexpr CardNumber kAttackRedirector = card::kPayToReviveNextTurn;

// Terms that go through here see the attack as the duel's record holds it when the condition is
// asked; terms that use data_byte see what the trigger carried.
const BattleRecord& battle(const Ask& a) { return a.duel.rec.battle; }

bool battle_attacker_is_opponents(const Ask& a) { return battle(a).attacker_player() == a.opponent(); }

// Does not test that an attack is running. Its callers match a battle trigger first, so the
// record's attacker means something by the time it is read.
bool battle_attacker_targetable(const Ask& a) {
  return a.targetable(battle(a).attacker_player(), battle(a).attacker_zone());
}

// Trigger 18 with the opponent's monster attacking.
bool opponent_attacks(const Ask& a) { return a.trigger() == TRIG_ATTACK_DECLARED && a.data_byte(0) == a.opponent(); }

// The card the data's handle names, wherever it is now; 0 when none.
CardWord card_of_data(const Ask& a) {
  // The handle is the low byte of the data. In the words of a card that left the field, the higher
  // bits tell about the move and must be masked off here.
  const u32 found = duel_find_card_by_handle(a.duel, static_cast<CardHandle>(a.data() & 0xFF));
  if (found == kCardNotFound) return 0;
  // The place comes packed in one word: player in bits 0-7, location in bits 8-15, index in the
  // upper half. 0x00020B01 is player 1, location 11, index 2. An index of 0xFFFF is handed on as
  // 255.
  const int index = static_cast<int>(found >> 16);
  const CardWord* card = loc_get_card_ptr(a.duel, static_cast<int>(found & 0xFF), static_cast<int>(found >> 8 & 0xFF),
                                          index == 0xFFFF ? 255 : index);
  // A null pointer gives the same 0 as an unknown handle, so callers need a single test,
  // card_word_index against 0.
  return card ? *card : 0;
}

// The data position holds a card (a zone 0-10).
bool data_position_holds_card(const Ask& a) {
  // The bound is tested first, so that a data zone beyond the field is never used to look up a
  // zone.
  return a.data_zone() <= kFieldZone && !zone_is_empty(a.duel, a.data_player(), a.data_zone());
}

bool data_position_face_up_targetable(const Ask& a) {
  return data_position_holds_card(a) && zone_face_up(a.duel, a.data_player(), a.data_zone()) &&
         a.targetable(a.data_player(), a.data_zone());
}

int opponents_damage_calculation(const Ask& a) {
  // The turn stands in for the attacker here; the battle record is not read. There is no from_hand
  // test either, so a copy in the hand gets the same answer as one on the field.
  return !a.own_turn() && a.trigger() == TRIG_DAMAGE_CALC ? kIfTargets : kNo;
}

// The three attack-zeroing monsters answer the damage calculation of an attack on themselves.
int attacked_self_at_damage(const Ask& a) {
  // The card's use flag must be set, or it does not answer at all.
  if (a.trigger() != TRIG_DAMAGE_CALC || !a.use_flag() || !battle_attacker_is_opponents(a)) return kNo;
  // Player and zone must both match, since zone numbers repeat on the two sides: an attack on zone
  // 2 of the other player is not an attack on this card in zone 2.
  return battle(a).defender_player() == a.player() && battle(a).defender_zone() == a.location() &&
                 battle_attacker_targetable(a)
             ? kIfTargets
             : kNo;
}

// kAttachTrapStopOrBoost turns an attacking monster to defence position, or else is put
// on a monster of its player.
int collar_the_attacker(const Ask& a) {
  if (a.from_hand()) return kNo;
  // An attack trigger holds the attacker's player in byte 0 and his zone in byte 1; redirect and
  // shield_with_1405 read the attacked side from bytes 2 and 3. The zone is bounded before it
  // indexes a record.
  if (a.trigger() == TRIG_ATTACK_DECLARED && a.data_byte(0) == a.opponent() && a.data_byte(1) < kMonsterZoneCount) {
    const int p = a.data_byte(0), zone = a.data_byte(1);
    const ZoneRecord& z = zone_record(a.duel, p, zone);
    // Looks at the zone as it is now: an empty zone, an attacker already in defence position or
    // one that can't be targeted falls through to the card's other use.
    if (card_word_index(z.card) != 0 && !record_defence(z) && a.targetable(p, zone)) return kYes;
  }
  // Not kNo, because without a usable attacker the card can still be put on a monster of its
  // player.
  return kIfTargets;
}

// A face-up, targetable card of the opponent just summoned with a stat in
// bounds.
struct StatBound {
  bool def;      // DEF, else ATK
  // The limit itself passes in both directions: at most 500 takes 500 and refuses 501, at least
  // 1000 takes 1000 and refuses 999.
  int limit;
  bool at_most;  // the stat may be at most the limit, else at least
};

int summoned_with_stat(const Ask& a, const StatBound& bound) {
  // Special summons are not among the triggers, so a monster that arrives that way gets no answer
  // from the cards of kStatRows. The position test must precede the stat, which is read from that
  // zone.
  if (!a.trigger_in({TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED}) || a.data_player() != a.opponent() ||
      !data_position_face_up_targetable(a))
    return kNo;
  const int stat = bound.def ? zone_get_def(a.duel, a.data_player(), a.data_zone())
                             : zone_get_atk(a.duel, a.data_player(), a.data_zone());
  return (bound.at_most ? stat <= bound.limit : stat >= bound.limit) ? kIfTargets : kNo;
}

// The defender's need of the traps that answer an attack of the opponent.
int attacked_with(const Ask& a, bool (*const& defender_ready)(const Ask&)) {
  // The readiness test is the row's value, which is why it arrives as a reference to a function
  // pointer. It runs last, after the attack itself has matched.
  return !a.from_hand() && opponent_attacks(a) && defender_ready(a) ? kIfTargets : kNo;
}
bool face_up_attacker_of_own(const Ask& a) { return zone_count_monsters_filtered(a.duel, a.player(), true, true) > 0; }
// Both are asked of the trap's own player: a monster on his side and room for one more.
bool monster_and_free_zone(const Ask& a) { return a.has_monster(a.player()) && a.free_zone(a.player()); }
bool attack_position_monster(const Ask& a) { return zone_count_monsters_filtered(a.duel, a.player(), false, true) > 0; }

// kEquipsAttackerThenDestroys, kEquipsAttackerGainsHalfAtk and kFlipTurnsAttackOnAlly in defence
// position answer a damage step between the two players.
int defending_at_damage_step(const Ask& a) {
  return a.trigger() == TRIG_DAMAGE_STEP && a.data_byte(0) != a.data_byte(2) && a.defence() ? kIfTargets : kNo;
}

int opponent_attacker_targetable(const Ask& a) {
  // Takes the attacker from the battle record, where attacker_targetable further down takes him
  // from the trigger's data and so has to bound the zone itself.
  return a.trigger() == TRIG_ATTACK_DECLARED && battle_attacker_is_opponents(a) && battle_attacker_targetable(a)
             ? kIfTargets
             : kNo;
}

int summoned_weak_enough(const Ask& a) {
  // Unlike summoned_with_stat this takes special summons too and does not ask whose monster it is,
  // so a summon by the card's own player also counts.
  if (!a.trigger_in({TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED, TRIG_SPECIAL_SUMMONED}) ||
      !data_position_face_up_targetable(a))
    return kNo;
  // The bound is inclusive: 2000 ATK passes, 2001 does not.
  return zone_get_atk(a.duel, a.data_player(), a.data_zone()) <= 2000 ? kYes : kNo;
}

bool summon_response(const Ask& a) {
  // These are the response triggers, distinct from the TRIG_..._SUMMONED ones that the stat tests
  // answer. Both summon-negating conditions below share this list.
  return a.trigger_in({TRIG_SUMMON_RESPONSE, TRIG_FLIP_SUMMON_RESPONSE, TRIG_OWN_SUMMON_RESPONSE});
}

// kHalfLifeNegateAny answers a summon, or the activation of a spell or trap.
int negate_summon_or_card(const Ask& a) {
  if (a.from_hand()) return kNo;
  if (summon_response(a) && data_position_holds_card(a)) return kIfTargets;
  // Also reached when a summon response names an empty position. The activation test stands before
  // below_printed, so the printed card is read just when there is an activation to read it from.
  return a.below_is_card_activation() && !card_is_monster_type(a.below_printed().type) ? kIfTargets : kNo;
}

int negate_summon_with_tribute(const Ask& a) {
  if (a.from_hand() || !summon_response(a) || !data_position_holds_card(a)) return kNo;
  // One tribute is enough. The position of the summoned monster is passed along to the count, so
  // it must have been checked to hold a card first.
  return a.tributes(a.player(), make_zone_ref(a.data_player(), a.data_zone())) > 0 ? kIfTargets : kNo;
}

// What left the field, for the cards that answer it (trigger 28): where it
// stood, what it is, and where it went.
enum class Left : u8 { NotTrap, Trap, Monster };
struct Departure {
  // Both ends belong to the range: 0 to kMonsterZoneCount - 1 covers the monster zones,
  // LOC_SPELL_ZONE to kFieldZone the spell and trap zones with the field zone.
  int first_zone, last_zone;
  Left what;
  int destination;
};

int left_by_opponent(const Ask& a, const Departure& d) {
  if (a.from_hand() || a.trigger() != TRIG_LEFT_FIELD) return kNo;
  const u32 data = a.data();
  // The card must have left this player's side. Just his own side is refused as the cause; any
  // other value of the cause passes.
  if (leave_word_player(data) != a.player() || leave_word_cause_side(data) == a.player()) return kNo;
  const int zone = leave_word_zone(data);
  if (zone < d.first_zone || zone > d.last_zone || leave_word_destination(data) != d.destination) return kNo;
  // The word tells where the card went, but its type has to come from the card itself, found by
  // handle wherever it is now. If the handle finds nothing, the answer is kNo.
  const u16 index = card_word_index(card_of_data(a));
  if (index == 0) return kNo;
  const int type = card_type(a.duel, index);
  // Monsters are decided before the kExtraCause test, so that bit does not stop the answer to a
  // monster's departure; it does for the other two kinds.
  if (d.what == Left::Monster) return card_is_monster_type(type) ? kIfTargets : kNo;
  if (data & leave_word::kExtraCause) return kNo;
  // NotTrap means any type but trap, not spell alone: a monster card that left a spell zone gives
  // false == false and passes.
  return (d.what == Left::Trap) == (type == kTypeTrap) ? kIfTargets : kNo;
}

int answers_trigger(const Ask& a, const int& trigger) {
  // The trigger is the row's value, passed by reference like the values of the other tables, so
  // another card with a single trigger needs a row and no new function.
  return !a.from_hand() && a.trigger() == trigger ? kIfTargets : kNo;
}

// The answered link's card is a spell or trap of the subtype.
struct CardKind {
  int type;
  int subtype;
};

int answers_card_kind(const Ask& a, const CardKind& kind) {
  // Without a link below there is no printed card to compare, so this must come before
  // below_printed.
  if (a.from_hand() || !a.below) return kNo;
  const PrintedCard p = a.below_printed();
  // Type and subtype must both match because kSubtypeContinuous is shared: the type alone
  // separates kNegateContinuousSpells from kNegateContinuousTraps.
  return p.type == kind.type && p.subtype == kind.subtype ? kIfTargets : kNo;
}

int damage_to_player(const Ask& a) {
  if (a.from_hand()) return kNo;
  const int p = a.player();
  // The two triggers keep the damaged player in different places: bits 24-27 for battle damage,
  // byte 2 for effect damage. Battle data 0x01000320 names player 1, with 800 in the low half.
  const bool battle_damage = a.trigger() == TRIG_BATTLE_DAMAGE && static_cast<int>(a.data() >> 24 & 0xF) == p;
  const bool effect_damage = a.trigger() == TRIG_EFFECT_DAMAGE && a.data_byte(2) == p;
  return battle_damage || effect_damage ? kIfTargets : kNo;
}

int opponent_draws(const Ask& a) {
  // Every draw in the draw phase is refused, whatever caused it.
  return !a.from_hand() && a.trigger() == TRIG_DRAWN && a.data_byte(0) == a.opponent() && a.phase() != PHASE_DRAW
             ? kIfTargets
             : kNo;
}

int player_discards(const Ask& a) {
  // The same trigger that eff_answer_discard queues for kFoeMatchesDiscards; byte 0 is the player
  // who discarded.
  return !a.from_hand() && a.trigger() == TRIG_DISCARDED && a.data_byte(0) == a.player() ? kIfTargets : kNo;
}

// kGainDirectDamage: after a direct attack of its player dealt damage.
int direct_hit(const Ask& a) {
  const BattleRecord& b = battle(a);
  // The low half of the data is the damage dealt, so a direct attack that dealt 0 is not answered.
  // The attacker must still be targetable after the battle.
  return a.trigger() == TRIG_BATTLE_DAMAGE && b.attacker_player() == a.player() && (b.flags & battle_flag::kDirectAttack) &&
                 battle_attacker_targetable(a) && (a.data() & 0xFFFF) != 0
             ? kIfTargets
             : kNo;
}

// kAvengeFallenMonster: a monster of its player's own sent from a monster zone to the
// graveyard.
int own_monster_to_graveyard(const Ask& a) {
  if (!a.trigger_in({TRIG_BATTLE_DESTROYED, TRIG_LEFT_FIELD})) return kNo;
  const u32 data = a.data();
  // Both triggers carry the same kind of leave word, so one set of readers serves destruction in
  // battle and other departures.
  if (leave_word_zone(data) >= kMonsterZoneCount || (data & leave_word::kExtraCause) ||
      leave_word_destination(data) != LOC_GRAVEYARD)
    return kNo;
  const CardWord card = card_of_data(a);
  // Ownership is read from the card, and the side it left is not asked: his own monster counts
  // even if it stood on the opponent's side, and a borrowed one does not. Index 0 is ruled out
  // before the card table is asked.
  return card_word_index(card) != 0 && card_word_owner(card) == a.player() &&
                 a.duel.cards().is_monster(card_word_index(card))
             ? kIfTargets
             : kNo;
}

// kShiftTargetOrAttack moves an opponent's targeting effect, or his attack, to another
// of its player's monsters.
int redirect(const Ask& a) {
  const int p = a.player();
  // The first way in: the link below belongs to the opponent, targets, and is not a monster's. The
  // null test on below guards the reads after it.
  if (a.below && link_acting_player(*a.below) == a.opponent() &&
      chain_link_is_targeting(a.duel, *a.below, link_work(*a.below, 3) & 0xFF) &&
      !card_is_monster_type(a.below_printed().type)) {
    // Just the first target decides. It must be one of his monster zones, and one other zone that
    // is targetable and fits the link is enough for kYes; if none fits, the attack is still tried
    // below.
    const ZoneRef first = eff_link_target(*a.below, 0);
    if (zone_ref_player(first) == p && zone_ref_zone(first) < kMonsterZoneCount)
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if (zone != zone_ref_zone(first) && a.targetable(p, zone) && eff_can_retarget(a.duel, a.below, p, zone))
          return kYes;
  }
  return opponent_attacks(a) && a.data_byte(2) == p ? kIfTargets : kNo;
}

// kRevealsSetMonster: an opponent's monster just put face down in defence position.
int set_by_opponent(const Ask& a) {
  if (a.from_hand() || !a.trigger_in({TRIG_SPECIAL_SUMMONED, TRIG_FACE_DOWN})) return kNo;
  const u32 data = a.data();
  // The trigger's word tells how the monster was placed: the defence bit set and the face-up bit
  // clear.
  if (!(data & card_place_bits::kDefence) || (data & card_place_bits::kFaceUp) || a.data_player() != a.opponent()) return kNo;
  if (!data_position_holds_card(a)) return kNo;
  const ZoneRecord& z = zone_record(a.duel, a.data_player(), a.data_zone());
  // Asks the same of the live record, since the monster may have been turned after the trigger was
  // raised.
  if (record_face_up(z) || !record_defence(z)) return kNo;
  return a.targetable(a.data_player(), a.data_zone()) ? kYes : kNo;
}

int face_up_attacker(const Ask& a) {
  // Whose monster attacks is not asked, so an attack by the card's own player qualifies as well.
  if (!a.trigger_in({TRIG_ATTACK_DECLARED, TRIG_DAMAGE_STEP})) return kNo;
  const BattleRecord& b = battle(a);
  return zone_face_up(a.duel, b.attacker_player(), b.attacker_zone()) && battle_attacker_targetable(a) ? kIfTargets
                                                                                                       : kNo;
}

int field_effect_on_attack(const Ask& a) {
  // The attack is required just of a source on the field; any other kind of source passes without
  // one.
  if (a.kind() != SOURCE_ON_FIELD) return kIfTargets;
  return opponent_attacks(a) ? kIfTargets : kNo;
}

// kRedirectsToWeaver turns an attack on one of its player's monsters to another card
// kPayToReviveNextTurn of his.
int shield_with_1405(const Ask& a) {
  // Refuses to answer a link of its own card number, so copies can't chain onto each other over
  // the same attack.
  if (a.from_hand() || (a.below && a.below_number() == a.number())) return kNo;
  if (!opponent_attacks(a) || a.data_byte(2) != a.player() || a.data_byte(3) >= kMonsterZoneCount) return kNo;
  // The attacked zone is left out of the count. With the card in zones 1 and 3 and zone 1 attacked
  // the count is 1; with it in zone 1 alone it is 0 and there is nothing to turn the attack to.
  return zone_count_active_number_except(a.duel, a.player(), kAttackRedirector, a.data_byte(3)) > 0 ? kIfTargets : kNo;
}

int attacker_targetable(const Ask& a) {
  return opponent_attacks(a) && a.data_byte(1) < kMonsterZoneCount && a.targetable(a.data_byte(0), a.data_byte(1))
             ? kIfTargets
             : kNo;
}

// kSnaresAttacker: the opponent's attack on a defence-position monster of its
// player, at damage calculation.
int defended_damage(const Ask& a) {
  if (a.from_hand() || a.trigger() != TRIG_DAMAGE_CALC || a.own_turn()) return kNo;
  bool defending = false;
  // The player may be either entry of sides, so both are looked at and the flags of his own entry
  // decide.
  for (const BattleSide& side : battle(a).sides)
    if (battle_side_player(side) == a.player()) defending = side.flags & battle_side::kDefence;
  // The low half of the data must be strictly below the high half: 0x07D00640 is 1600 against 2000
  // and passes, while equal halves are refused.
  return defending && (a.data() & 0xFFFF) < (a.data() >> 16) ? kIfTargets : kNo;
}

// In all these tables a row ties cards to one test; the rows here differ just in the bounds handed
// to summoned_with_stat.
constexpr ConditionRow<StatBound> kStatRows[] = {
    {.cards = {card::kDestroySummonedDef500},
     .test = &summoned_with_stat, .values = {.def = true, .limit = 500, .at_most = true}},
    {.cards = {card::kDestroySummonedAtk500},
     .test = &summoned_with_stat, .values = {.def = false, .limit = 500, .at_most = true}},
    {.cards = {card::kDestroySummoned1000Atk},
     .test = &summoned_with_stat, .values = {.def = false, .limit = 1000, .at_most = false}},
};

using DefenderReady = bool (*)(const Ask&);
constexpr ConditionRow<DefenderReady> kAttackedRows[] = {
    {.cards = {card::kDestroyFoeStrongestAtk}, .test = &attacked_with, .values = &face_up_attacker_of_own},
    {.cards = {card::kStealRedirectsAttack}, .test = &attacked_with, .values = &monster_and_free_zone},
    {.cards = {card::kDestroyFoeAttackPosition}, .test = &attacked_with, .values = &attack_position_monster},
};

// The values are positional: first zone, last zone, what left, destination. The first two rows
// differ in the kind of card alone.
constexpr ConditionRow<Departure> kDepartureRows[] = {
    {.cards = {card::kSpellLossDestroysCard},
     .test = &left_by_opponent, .values = {LOC_SPELL_ZONE, kFieldZone, Left::NotTrap, LOC_GRAVEYARD}},
    {.cards = {card::kTrapLossDestroysCard},
     .test = &left_by_opponent, .values = {LOC_SPELL_ZONE, kFieldZone, Left::Trap, LOC_GRAVEYARD}},
    {.cards = {card::kBounceAllResetFaceDown},
     .test = &left_by_opponent, .values = {0, kMonsterZoneCount - 1, Left::Monster, LOC_HAND}},
};

constexpr ConditionRow<int> kTriggerRows[] = {
    {.cards = {card::kNegateEquipsOnEquip}, .test = &answers_trigger, .values = TRIG_EQUIPPED},
};

constexpr ConditionRow<CardKind> kCardKindRows[] = {
    {.cards = {card::kNegateFieldSpells}, .test = &answers_card_kind, .values = {kTypeSpell, kSubtypeField}},
    {.cards = {card::kNegateContinuousSpells}, .test = &answers_card_kind, .values = {kTypeSpell, kSubtypeContinuous}},
    {.cards = {card::kNegateContinuousTraps}, .test = &answers_card_kind, .values = {kTypeTrap, kSubtypeContinuous}},
};

// Tests that need no value beside the ask. Cards listed in one row share its test, so changing
// that test changes all of them.
constexpr PlainRow kRows[] = {
    {.cards = {card::kHandDamageStopper, card::kHandDamageStopperReprint}, .test = &opponents_damage_calculation},
    {.cards = {card::kZeroAttackerAtkSerpentBlaze, card::kZeroAttackerAtkTidal, card::kZeroAttackerAtkSerpentGale},
     .test = &attacked_self_at_damage},
    {.cards = {card::kAttachTrapStopOrBoost}, .test = &collar_the_attacker},
    {.cards = {card::kEquipsAttackerThenDestroys, card::kEquipsAttackerGainsHalfAtk, card::kFlipTurnsAttackOnAlly},
     .test = &defending_at_damage_step},
    {.cards = {card::kEndsAttackAndBattle, card::kGainAttackerAtk, card::kAttackBackfireDamage},
     .test = &opponent_attacker_targetable},
    {.cards = {card::kSendAllCopiesToGrave}, .test = &summoned_weak_enough},
    {.cards = {card::kHalfLifeNegateAny}, .test = &negate_summon_or_card},
    {.cards = {card::kTributeNegateSummon}, .test = &negate_summon_with_tribute},
    {.cards = {card::kGain1000OnDamage, card::kDamageReprisal700}, .test = &damage_to_player},
    {.cards = {card::kDrawTwoOnFoeExtraDraw}, .test = &opponent_draws},
    {.cards = {card::kFoeMatchesDiscards}, .test = &player_discards},
    {.cards = {card::kGainDirectDamage}, .test = &direct_hit},
    {.cards = {card::kAvengeFallenMonster}, .test = &own_monster_to_graveyard},
    {.cards = {card::kShiftTargetOrAttack}, .test = &redirect},
    {.cards = {card::kRevealsSetMonster}, .test = &set_by_opponent},
    {.cards = {card::kAttackerLoses700}, .test = &face_up_attacker},
    {.cards = {card::kCoinZeroesAttacker}, .test = &field_effect_on_attack},
    {.cards = {card::kRedirectsToWeaver}, .test = &shield_with_1405},
    {.cards = {card::kForcesOtherAttacker}, .test = &attacker_targetable},
    {.cards = {card::kSnaresAttacker}, .test = &defended_damage},
};

}  // namespace

// The tables are template arguments and so have to stay constexpr. A new table needs its own line
// here, or its cards get no condition from it.
void add_battle_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kStatRows>(out);
  add_rows<kAttackedRows>(out);
  add_rows<kDepartureRows>(out);
  add_rows<kTriggerRows>(out);
  add_rows<kCardKindRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
