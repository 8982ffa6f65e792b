// Life points: the player's own, what he may still pay, the opponent's.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/activation.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/cards/card_names.h"

namespace effects::conditions {

namespace {

// The comparison is strict, so paying the amount always leaves at least one life point: for an
// amount of 2000, a player at 2000 is refused and one at 2001 passes.
int life_above(const Ask& a, const int& amount) { return a.life(a.player()) > amount ? kIfTargets : kNo; }

// Works like life_above, but the amount comes from own_life_cost() and not from a table row.
int life_above_own_cost(const Ask& a) { return a.life(a.player()) > a.own_life_cost() ? kIfTargets : kNo; }

int extra_deck_summon(const Ask& a) {
  const int p = a.player();
  // Besides the cost, the extra deck must hold a card and the player must be able to place it,
  // with summoning allowed and a zone free.
  return a.life(p) > a.own_life_cost() && a.block(p).extra_deck_count > 0 && a.summon_allowed(p) && a.free_zone(p)
             ? kIfTargets
             : kNo;
}

// Nothing is summoned here, so unlike extra_deck_summon it asks for neither a free zone nor
// permission to summon.
int extra_deck_mill(const Ask& a) {
  return a.life(a.player()) > a.own_life_cost() && a.block(a.player()).extra_deck_count > 0 ? kIfTargets : kNo;
}

int graveyard_fetch(const Ask& a) {
  return a.life(a.player()) >= a.own_life_cost() && a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

// The free zone is looked for on the opponent's side, since that is where the card goes. The
// player's own zones do not matter.
int opponent_has_room(const Ask& a) {
  return a.life(a.player()) > kPassControlCost && a.free_zone(a.opponent()) ? kIfTargets : kNo;
}

// kPay1000DiscardFoeChoice and kPay1000FoeDiscardsTwo pay life points to act on the opponent's hand.
int paid_hand_look(const Ask& a) {
  return a.life(a.player()) > a.own_life_cost() && a.block(a.opponent()).hand_count > 0 ? kIfTargets : kNo;
}

// The cost is checked first; once it can be paid, the answer of revival_condition is returned
// unchanged.
int paid_revival(const Ask& a) { return a.life(a.player()) > a.own_life_cost() ? revival_condition(a) : kNo; }

// kLookRandomFoeHandCard's own effect on the field: in the opponent's standby phase,
// while the opponent holds cards.
int standby_toll(const Ask& a) {
  // Every other kind of source passes here without a look at phase, life points or hand; the
  // conditions below bind only the effect on the field.
  if (a.kind() != SOURCE_ON_FIELD) return kIfTargets;
  return !a.own_turn() && a.phase() == PHASE_STANDBY && a.life(a.player()) > a.own_life_cost() &&
                 a.block(a.opponent()).hand_count > 0
             ? kIfTargets
             : kNo;
}

int paid_look_at_set_card(const Ask& a) {
  if (a.life(a.player()) <= a.own_life_cost()) return kNo;
  // Walks all the opponent's zones from 0 through the field zone, so a face-down monster counts as
  // well as a set spell or trap. One is enough.
  for (int zone = 0; zone <= kFieldZone; ++zone)
    if (!zone_is_empty(a.duel, a.opponent(), zone) && !zone_face_up(a.duel, a.opponent(), zone)) return kIfTargets;
  return kNo;
}

// The limit is inclusive: an opponent at 3000 qualifies, one at 3001 does not.
int opponent_low(const Ask& a) { return a.life(a.opponent()) <= 3000 ? kIfTargets : kNo; }

// Tied to the battle trigger: the same card with enough life points is refused when anything else
// caused the activation.
int destroyed_in_battle(const Ask& a) {
  return a.trigger() == TRIG_BATTLE_DESTROYED && a.life(a.player()) > kReviveNextTurnCost ? kIfTargets : kNo;
}

// The row supplies the amount for life_above, which keeps that test usable for other fixed costs.
constexpr ConditionRow<int> kLifeRows[] = {
    {.cards = {card::kFlipPay2000Burn1000}, .test = &life_above, .values = kFlipDrainCost},
};

constexpr PlainRow kRows[] = {
    {.cards = {card::kWorldPermit}, .test = &life_above_own_cost},
    {.cards = {card::kPay1000RecoverFusionSpell}, .test = &graveyard_fetch},
    {.cards = {card::kPay5000ExtraSummon}, .test = &extra_deck_summon},
    {.cards = {card::kPay3000MillExtraDeck}, .test = &extra_deck_mill},
    {.cards = {card::kPassedControlDrains300}, .test = &opponent_has_room},
    {.cards = {card::kPay1000DiscardFoeChoice, card::kPay1000FoeDiscardsTwo}, .test = &paid_hand_look},
    {.cards = {card::kBoundRevivalSpell}, .test = &paid_revival},
    {.cards = {card::kLookRandomFoeHandCard}, .test = &standby_toll},
    {.cards = {card::kPay1000LookFoeSetCards}, .test = &paid_look_at_set_card},
    {.cards = {card::kLowLifeDrain500}, .test = &opponent_low},
    {.cards = {card::kPayToReviveNextTurn}, .test = &destroyed_in_battle},
};

}  // namespace

// Both tables have to be passed on here; a row in a table that is not registered has no effect.
void add_life_point_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kLifeRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
