// Answers to a chain link: what the link below was activated from, by whom,
// and what it is.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"

namespace effects::conditions {

namespace {

// Tests the pointer first, so a question without a link answers false and a true result lets the
// caller read *a.below.
bool below_by_opponent(const Ask& a) { return a.below && link_acting_player(*a.below) == a.opponent(); }

bool below_targets(const Ask& a) {
  return a.below && chain_link_is_targeting(a.duel, *a.below, link_work(*a.below, 3) & 0xFF);
}

// The answer to the opponent's card activated itself from a zone.
bool answers_opponents_card(const Ask& a) {
  // below_is_card_activation is false without a link, so it has to stay ahead of the read of
  // *a.below. Callers rely on the same guarantee after a true result.
  return !a.from_hand() && a.below_is_card_activation() && link_location_player(*a.below) == a.opponent();
}

bool below_is(const Ask& a, int type) { return a.below_printed().type == type; }

// A trap other than this card at the position.
bool other_trap_at(const Ask& a, ZoneRef position) {
  const int p = zone_ref_player(position), zone = zone_ref_zone(position);
  // The position may come from a target word, so its range is checked before a zone is read with
  // it.
  if (p > 1 || zone > kFieldZone || zone_is_empty(a.duel, p, zone)) return false;
  // The card asked about is a trap in a zone itself; without this line it would find itself and
  // answer for its own protection.
  if (p == a.player() && zone == a.location()) return false;
  return card_type(a.duel, zone_card_index(a.duel, p, zone)) == kTypeTrap;
}

// kTrapShield shields another trap from the opponent's card that would remove it.
int shield_a_trap(const Ask& a) {
  // below_by_opponent also guarantees a link, which target_is_trap and the code after it read
  // without a further check.
  if (a.from_hand() || !below_by_opponent(a)) return kNo;
  const CardNumber below = a.below_number();
  const auto target_is_trap = [&](int i) { return other_trap_at(a, eff_link_target(*a.below, i)); };
  // For these cards the first target alone is looked at.
  if (number_in(below, {card::kFlipTrapHunterReptile, card::kFlipTrapHunterBrute, card::kDestroyFaceUpTrap,
                        card::kDestroyAnySpellZoneCard, card::kSpellLossDestroysCard, card::kTrapLossDestroysCard,
                        card::kProbesSetCard})) return target_is_trap(0) ? kIfTargets : kNo;
  // This card can aim at two positions, so a trap in either target is enough.
  if (below == card::kFlipDestroysTwoSet) return target_is_trap(0) || target_is_trap(1) ? kIfTargets : kNo;
  // No target is read for these cards; the player's own spell zones are searched for another trap
  // instead, leaving out the field zone.
  if (number_in(below, {card::kDestroyFoeSpellTraps, card::kDestroySpellTrapAndField, card::kCounterSpellZoneWipe,
                        card::kDiscardFiveWipeField}))
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
      if (other_trap_at(a, make_zone_ref(a.player(), zone))) return kIfTargets;
  return kNo;
}

// The card to answer comes from the row, so one test serves every row of kNegatedCardRows.
int negate_card(const Ask& a, const CardNumber& card) {
  return answers_opponents_card(a) && a.below_number() == card ? kIfTargets : kNo;
}

// Asks for one cost card in the hand after the link has been accepted.
int negate_spell_for_discard(const Ask& a) {
  return answers_opponents_card(a) && below_is(a, kTypeSpell) &&
                 eff_hand_has_cost_cards(a.duel, a.player(), 1, 0, false, false)
             ? kIfTargets
             : kNo;
}

int negate_trap_for_life_points(const Ask& a) {
  // The comparison is strict: 1001 life points pass and 1000 do not.
  return answers_opponents_card(a) && below_is(a, kTypeTrap) && a.life(a.player()) > 1000 ? kIfTargets : kNo;
}

// kRedirectFoeSpellTarget moves the target of an opponent's spell.
int move_spell_target(const Ask& a) {
  // The null test stands before the first read of *a.below. The spell must sit at or beyond
  // LOC_SPELL_ZONE, aim at something and be activated by the opponent.
  if (a.from_hand() || !a.below || link_location(*a.below) < LOC_SPELL_ZONE ||
      link_source_kind(*a.below) == SOURCE_OFF_FIELD || !below_targets(a) || !below_by_opponent(a) ||
      !below_is(a, kTypeSpell))
    return kNo;
  // Searches the monster zones of both sides for one position that is targetable and that the link
  // can be moved to.
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (a.targetable(p, zone) && eff_can_retarget(a.duel, a.below, p, zone)) return kIfTargets;
  return kNo;
}

// kReflectsPlayerEffect answers the spells of list a (those acting on one player's hand,
// deck or life points) while there is a hand for them to act on.
int negate_hand_card(const Ask& a) {
  // The read of a.below relies on answers_opponents_card having refused a null link just before
  // it.
  if (!answers_opponents_card(a) || !card_in_list_a(a.duel, a.below->card & card_word_bits::kIndexMask)) return kNo;
  const CardNumber below = a.below_number();
  // These act on the asking player's hand, so with 0 cards there the answer is kNo.
  if (number_in(below, {card::kLookOneFoeHandCard, card::kPay1000DiscardFoeChoice, card::kPay1000FoeDiscardsTwo,
                        card::kShuffleFoeHandCard})) return a.block(a.player()).hand_count > 0 ? kIfTargets : kNo;
  // Here the hand that counts is that of the opponent, who activated the card.
  if (below == card::kDiscardUpToThreeMonsters) return a.block(a.opponent()).hand_count > 0 ? kIfTargets : kNo;
  // Other cards of the list pass without a look at a hand.
  return kIfTargets;
}

int negate_spell(const Ask& a) { return answers_opponents_card(a) && below_is(a, kTypeSpell) ? kIfTargets : kNo; }

// kTributeNegatesSpell, a monster, tributes itself against a spell in the opponent's turn.
int tribute_against_spell(const Ask& a) {
  // The opponent must both hold the card and be the one who acts; answers_opponents_card checks
  // the location's player and below_by_opponent the acting one, and the two can differ.
  return answers_opponents_card(a) && !a.own_turn() && below_by_opponent(a) && below_is(a, kTypeSpell) &&
                 a.may_tribute_self()
             ? kIfTargets
             : kNo;
}

int negate_targeting_spell(const Ask& a) {
  return answers_opponents_card(a) && below_is(a, kTypeSpell) && below_targets(a) ? kIfTargets : kNo;
}

// The value of a row is a single card number, which reaches negate_card as its second argument.
constexpr ConditionRow<CardNumber> kNegatedCardRows[] = {
    {.cards = {card::kCounterAllMonsterWipe}, .test = &negate_card, .values = card::kDestroyAllMonsters},
    {.cards = {card::kCounterEitherGraveRevive}, .test = &negate_card, .values = card::kReviveFromEitherGrave},
    {.cards = {card::kCounterFoeMonsterWipe}, .test = &negate_card, .values = card::kDestroyAllFoeMonsters},
    {.cards = {card::kCounterSpellZoneWipe}, .test = &negate_card, .values = card::kDestroyFoeSpellTraps},
};

constexpr PlainRow kRows[] = {
    {.cards = {card::kTrapShield}, .test = &shield_a_trap},
    {.cards = {card::kDiscardNegateSpell}, .test = &negate_spell_for_discard},
    {.cards = {card::kPay1000NegateTrap}, .test = &negate_trap_for_life_points},
    {.cards = {card::kRedirectFoeSpellTarget}, .test = &move_spell_target},
    {.cards = {card::kReflectsPlayerEffect}, .test = &negate_hand_card},
    {.cards = {card::kSpellNegateUnlessDiscard}, .test = &negate_spell},
    {.cards = {card::kTributeNegatesSpell}, .test = &tribute_against_spell},
    {.cards = {card::kTargetSpellCounter}, .test = &negate_targeting_spell},
};

}  // namespace

void add_chain_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kNegatedCardRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
