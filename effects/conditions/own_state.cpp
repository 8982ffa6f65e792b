// The card's own place, state and timing, and the kind of source it is
// activated as.
#include "effects/conditions/condition_terms.h"

#include "engine/actions/board_reads.h"
#include "engine/state/zone_links.h"

namespace effects::conditions {

namespace {

inline constexpr u16 kNoPartnerLink = 0xFFFF;
inline constexpr u16 kHauntedField = 333;

int always(const Ask&, const int& answer) { return answer; }

int only_from_hand(const Ask& a) { return a.from_hand() ? kIfTargets : kNo; }

int face_up_on_field(const Ask& a) { return !a.from_hand() && a.face_up() ? kIfTargets : kNo; }

int use_flag_on_field(const Ask& a) { return !a.from_hand() && a.use_flag() ? kIfTargets : kNo; }

// Card 15: once per turn, while the opponent has a monster.
int coin_toss_sweep(const Ask& a) {
  return !a.from_hand() && a.use_flag() && a.has_monster(a.opponent()) ? kIfTargets : kNo;
}

// Card 71 is played from the hand as an equip card.
int played_as_equip(const Ask& a) {
  if (!a.from_hand() || player_status(a.duel, a.player(), turn_status::kNormalSummonUsed) || !a.free_zone(a.player())) return kNo;
  return zone_has_room_for_spell(a.duel, a.player(), a.link.card & card_word_bits::kIndexMask) ? kIfTargets : kNo;
}

// The equip cards that act again from the graveyard (kind 2): card 303 needs
// a tribute there, cards 312 and 320 more than 500 life points.
int returns_with_tribute(const Ask& a) {
  if (a.kind() != SOURCE_OFF_FIELD) return kIfTargets;
  return a.tributes(a.player()) > 0 ? kYes : kNo;
}
int returns_for_free(const Ask& a) { return a.kind() == SOURCE_OFF_FIELD ? kYes : kIfTargets; }
int returns_for_life_points(const Ask& a) {
  if (a.kind() != SOURCE_OFF_FIELD) return kIfTargets;
  return a.life(a.player()) <= 500 ? kNo : kYes;
}

int standby_peek(const Ask& a) {
  return !a.from_hand() && a.own_turn() && a.phase() == PHASE_STANDBY && a.face_up() && a.use_flag() ? kIfTargets
                                                                                                      : kNo;
}

int outside_battle_phase(const Ask& a) { return a.phase() != PHASE_BATTLE ? kIfTargets : kNo; }

// Cards 730 and 1334 take a monster when nothing is attached to them and a
// spell and trap zone is free to hold it.
int takes_a_partner(const Ask& a) {
  if (a.from_hand() || !a.on_field() || !a.use_flag()) return kNo;
  if (zone_find_link_kind5(a.duel, a.player(), a.location()) != kNoPartnerLink) return kNo;
  return zone_first_free_spell_zone(a.duel, a.player()) >= 0 ? kIfTargets : kNo;
}

// Card 731 in its player's standby phase: tribute itself, once.
int standby_self_tribute(const Ask& a) {
  if (a.from_hand()) return kNo;
  if (!(a.own_turn() && a.phase() == PHASE_STANDBY)) return kIfTargets;
  if (a.use_flag()) return kNo;
  return a.may_tribute_self() ? kIfTargets : kNo;
}

int still_on_field(const Ask& a) {
  if (a.kind() == SOURCE_OFF_FIELD) return kIfTargets;
  return a.on_field() && !zone_is_empty(a.duel, a.player(), a.location()) ? kIfTargets : kNo;
}

int main_phase_1(const Ask& a) { return a.phase() == PHASE_MAIN1 ? kIfTargets : kNo; }

int main_phase_1_unlocked(const Ask& a) {
  return a.phase() == PHASE_MAIN1 && !player_status(a.duel, a.player(), turn_status::kActedInMainPhase1) ? kIfTargets : kNo;
}

int haunted_field(const Ask& a) { return duel_field_card_is(a.duel, kHauntedField) ? kIfTargets : kNo; }

int answers_a_summon(const Ask& a) {
  return !a.from_hand() && a.trigger_in({TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED, TRIG_SPECIAL_SUMMONED})
             ? kIfTargets
             : kNo;
}

// Card 1547's field effect fuses by card 1003's rule.
int field_fusion(const Ask& a) { return a.kind() == SOURCE_ON_FIELD ? fusion_condition(a) : kIfTargets; }

constexpr ConditionRow<int> kAnswerRows[] = {
    {.cards = {461, 1040, 1116}, .test = &always, .values = kIfTargets},
    {.cards = {1246}, .test = &always, .values = kYes},
    {.cards = {1541, 1542, 1543, 1544}, .test = &always, .values = kNo},  // the letters are never activated
};

constexpr PlainRow kRows[] = {
    {.cards = {15}, .test = &coin_toss_sweep},
    {.cards = {71}, .test = &played_as_equip},
    {.cards = {119, 161, 496}, .test = &face_up_on_field},
    {.cards = {303}, .test = &returns_with_tribute},
    {.cards = {310, 313, 1042}, .test = &returns_for_free},
    {.cards = {312, 320}, .test = &returns_for_life_points},
    {.cards = {424}, .test = &only_from_hand},
    {.cards = {428, 742, 1112}, .test = &use_flag_on_field},
    {.cards = {579}, .test = &standby_peek},
    {.cards = {640}, .test = &outside_battle_phase},
    {.cards = {730, 1334}, .test = &takes_a_partner},
    {.cards = {731}, .test = &standby_self_tribute},
    {.cards = {762}, .test = &still_on_field},
    {.cards = {1220}, .test = &main_phase_1},
    {.cards = {1312}, .test = &main_phase_1_unlocked},
    {.cards = {1423}, .test = &haunted_field},
    {.cards = {1425}, .test = &answers_a_summon},
    {.cards = {1547}, .test = &field_fusion},
};

}  // namespace

void add_own_state_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kAnswerRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
