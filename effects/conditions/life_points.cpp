// Life points: the player's own, what he may still pay, the opponent's.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/activation.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/state/card_names.h"

namespace effects::conditions {

namespace {

int life_above(const Ask& a, const int& amount) { return a.life(a.player()) > amount ? kIfTargets : kNo; }

int extra_deck_summon(const Ask& a) {
  const int p = a.player();
  return a.life(p) > 5000 && a.block(p).extra_deck_count > 0 && a.summon_allowed(p) && a.free_zone(p) ? kIfTargets
                                                                                                       : kNo;
}

int extra_deck_mill(const Ask& a) {
  return a.life(a.player()) > 3000 && a.block(a.player()).extra_deck_count > 0 ? kIfTargets : kNo;
}

int graveyard_fetch(const Ask& a) {
  return a.life(a.player()) >= 1000 && a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

int opponent_has_room(const Ask& a) {
  return a.life(a.player()) > 500 && a.free_zone(a.opponent()) ? kIfTargets : kNo;
}

// Cards 1070 and 1071 pay life points to act on the opponent's hand.
int paid_hand_look(const Ask& a) {
  const int cost = eff_life_point_cost(a.duel, a.player(), a.link.card & card_word_bits::kIndexMask);
  return a.life(a.player()) > cost && a.block(a.opponent()).hand_count > 0 ? kIfTargets : kNo;
}

int paid_revival(const Ask& a) { return a.life(a.player()) > 800 ? revival_condition(a) : kNo; }

// Card 1161's own effect on the field: in the opponent's standby phase,
// while the opponent holds cards.
int standby_toll(const Ask& a) {
  if (a.kind() != SOURCE_ON_FIELD) return kIfTargets;
  return !a.own_turn() && a.phase() == PHASE_STANDBY && a.life(a.player()) > 500 &&
                 a.block(a.opponent()).hand_count > 0
             ? kIfTargets
             : kNo;
}

int paid_look_at_set_card(const Ask& a) {
  if (a.life(a.player()) <= 1000) return kNo;
  for (int zone = 0; zone <= kFieldZone; ++zone)
    if (!zone_is_empty(a.duel, a.opponent(), zone) && !zone_face_up(a.duel, a.opponent(), zone)) return kIfTargets;
  return kNo;
}

int opponent_low(const Ask& a) { return a.life(a.opponent()) <= 3000 ? kIfTargets : kNo; }

int destroyed_in_battle(const Ask& a) {
  return a.trigger() == TRIG_BATTLE_DESTROYED && a.life(a.player()) > 1000 ? kIfTargets : kNo;
}

constexpr ConditionRow<int> kLifeRows[] = {
    {.cards = {card::kFlipPay2000Burn1000}, .test = &life_above, .values = 2000},
    {.cards = {card::kWorldPermit}, .test = &life_above, .values = 1000},
};

constexpr PlainRow kRows[] = {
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

void add_life_point_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kLifeRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
