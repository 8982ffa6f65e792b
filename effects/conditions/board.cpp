// The board: monsters and spells and traps in the zones of either player, and
// what the card's target filter finds there.
#include "effects/conditions/condition_terms.h"

#include "effects/filters/target_filters.h"
#include "effects/rules/rule_slots.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"

namespace effects::conditions {

namespace {


// The range is inclusive at both ends, so callers pass the index of the last zone and not a count.
// The test runs on occupied zones only, which lets a test read the record's card without checking
// for an empty zone.
bool any_zone(const Ask& a, int p, int first, int last, auto test) {
  for (int zone = first; zone <= last; ++zone)
    if (!zone_is_empty(a.duel, p, zone) && test(zone_record(a.duel, p, zone), zone)) return true;
  return false;
}

// Subtracts 1 because any_zone includes its last zone; passing kMonsterZoneCount itself would also
// scan the first zone after the monsters.
bool any_monster(const Ask& a, int p, auto test) { return any_zone(a, p, 0, kMonsterZoneCount - 1, test); }

// Adds both sides, so the result is the same whichever player asks.
int monsters_on_field(const Ask& a, bool face_up_only) {
  return zone_count_monsters_filtered(a.duel, 0, face_up_only, false) +
         zone_count_monsters_filtered(a.duel, 1, face_up_only, false);
}

int opponent_face_down_monster(const Ask& a) {
  return any_monster(a, a.opponent(), [](const ZoneRecord& z, int) { return !record_face_up(z); }) ? kIfTargets : kNo;
}

// The lookup gives a zone index, so a hit is any value from 0 up; testing it for truth would lose
// zone 0.
int watched_field_up(const Ask& a) {
  return zone_find_face_up_number(a.duel, a.opponent(), card::kFlipFoeAndBanAttacks) >= 0 ? kIfTargets : kNo;
}

// The two sides are added before the comparison, so one set card on each side (1 + 1) passes just
// as two on one side do.
int two_set_cards(const Ask& a) {
  const auto set_cards = [&](int p) { return zone_count_spell_trap_cards(a.duel, p, 0, true, true); };
  return set_cards(0) + set_cards(1) >= 2 ? kIfTargets : kNo;
}

// Differs from two_set_cards in passing false as the fourth argument, which lets a face-up card
// count along with the set ones.
int two_spell_zone_cards(const Ask& a) {
  const auto cards = [&](int p) { return zone_count_spell_trap_cards(a.duel, p, 0, false, true); };
  return cards(0) + cards(1) >= 2 ? kIfTargets : kNo;
}

// The scan runs through kFieldZone inclusive, so a lone field card is enough. The test can accept
// everything because any_zone has already skipped the empty zones.
int opponent_spell_zone_card(const Ask& a) {
  return any_zone(a, a.opponent(), LOC_SPELL_ZONE, kFieldZone, [](const ZoneRecord&, int) { return true; })
             ? kIfTargets
             : kNo;
}

// How many positions of each side the card's target filter must accept.
struct TargetCounts {
  int own;
  int theirs;
};

// Answers kYes because it has counted the filter's positions itself; kIfTargets would be content
// with one position on either side. For a row of 2 and 1, a board with 1 own and 2 opposing
// targets has three positions and still fails.
int targets_on_both_sides(const Ask& a, const TargetCounts& counts) {
  return eff_count_targets_on(a.duel, a.link, a.player()) >= counts.own &&
                 eff_count_targets_on(a.duel, a.link, a.opponent()) >= counts.theirs
             ? kYes
             : kNo;
}

// Needs both a monster to take and a free zone on the taker's side to receive it.
int take_a_monster(const Ask& a) {
  return a.has_monster(a.opponent()) && a.free_zone(a.player()) ? kIfTargets : kNo;
}

// Looks at the phase and not at whose turn it is, so the standby phase of either player will do.
int standby_with_monsters(const Ask& a) {
  return !a.from_hand() && a.phase() == PHASE_STANDBY && (a.has_monster(0) || a.has_monster(1)) ? kIfTargets : kNo;
}

int spell_in_opponents_graveyard(const Ask& a) {
  return grave_count_type(a.duel, a.opponent(), kTypeSpell) > 0 ? kIfTargets : kNo;
}

int face_up_monster_on_field(const Ask& a) { return monsters_on_field(a, true) > 0 ? kIfTargets : kNo; }

int two_face_up_monsters(const Ask& a) { return monsters_on_field(a, true) >= 2 ? kIfTargets : kNo; }

// A monster face down in defence position, or a face-up effect monster.
int hidden_or_effect_monster(const Ask& a) {
  for (int p = 0; p < 2; ++p)
    if (any_monster(a, p, [&](const ZoneRecord& z, int) {
          // A face-up monster must have an effect and a face-down one must be in defence, so a
          // face-up normal monster and a face-down one in attack position both fail.
          return record_face_up(z) ? card_is_effect_monster(a.duel, card_word_index(z.card)) : record_defence(z);
        }))
      return kIfTargets;
  return kNo;
}

// The side is a parameter so that the own, opposing and main phase 1 tests share one rule.
bool face_up_monster_of(const Ask& a, int p) {
  return zone_count_monsters_filtered(a.duel, p, true, false) > 0;
}

int own_face_up_monster(const Ask& a) { return face_up_monster_of(a, a.player()) ? kIfTargets : kNo; }

int opponent_face_up_monster(const Ask& a) { return face_up_monster_of(a, a.opponent()) ? kIfTargets : kNo; }

// kDestroyWhileViperUp: while a card of the serpent's line is in force on its side.
int serpent_strike(const Ask& a) {
  if (!a.has_monster(a.opponent())) return kNo;
  int line = 0;
  // Counts on the asking player's side only. One copy of one of the three numbers is enough, since
  // the sum is just compared with 0.
  for (CardNumber number : {card::kEffectlessComboBrute, card::kEffectlessComboBruteTwin, card::kEffectlessComboBruteReprint})
    line += zone_count_active_number(a.duel, a.player(), number);
  return line > 0 ? kIfTargets : kNo;
}

int main_phase_1_face_up_target(const Ask& a) {
  return a.phase() == PHASE_MAIN1 && face_up_monster_of(a, a.opponent()) ? kIfTargets : kNo;
}

// Sums the free zones of both sides, so 0 on one side and 2 on the other still pass.
int two_free_zones(const Ask& a) {
  return zone_count_free_monster_zones(a.duel, 0) + zone_count_free_monster_zones(a.duel, 1) >= 2 ? kIfTargets : kNo;
}

int lasting_card_in_play(const Ask& a) {
  if (a.from_hand()) return kNo;
  // Looks at both sides but stops before kFieldZone, so a card in the field zone does not count.
  for (int p = 0; p < 2; ++p)
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
      if (eff_zone_holds_lasting_card(a.duel, p, zone)) return kIfTargets;
  return kNo;
}

int monster_in_graveyard(const Ask& a) {
  return !a.from_hand() && grave_count_monsters(a.duel, a.player()) > 0 ? kIfTargets : kNo;
}

// These rows carry values, so row_condition hands each row's own counts to the shared test.
constexpr ConditionRow<TargetCounts> kTargetRows[] = {
    {.cards = {card::kDestroyTwoOwnOneFoe}, .test = &targets_on_both_sides, .values = {.own = 2, .theirs = 1}},
    {.cards = {card::kDestroyAndGiveMonster}, .test = &targets_on_both_sides, .values = {.own = 1, .theirs = 1}},
};

constexpr PlainRow kRows[] = {
    {.cards = {card::kFlipAllFoeFaceDown}, .test = &opponent_face_down_monster},
    {.cards = {card::kSecondBattlePhase}, .test = &watched_field_up},
    {.cards = {card::kFlipDestroysTwoSet}, .test = &two_set_cards},
    {.cards = {card::kDestroyFoeSpellTraps}, .test = &opponent_spell_zone_card},
    {.cards = {card::kControlFoeUntilTurnEnd, card::kEquipTakesFoeControl}, .test = &take_a_monster},
    {.cards = {card::kStandbyFlipAllPositions}, .test = &standby_with_monsters},
    {.cards = {card::kSpellFromFoeGrave}, .test = &spell_in_opponents_graveyard},
    {.cards = {card::kDestroyChosenAttribute}, .test = &face_up_monster_on_field},
    {.cards = {card::kFlipAllBurn500PerEffect}, .test = &hidden_or_effect_monster},
    {.cards = {card::kHalveAndShareAtk}, .test = &two_face_up_monsters},
    {.cards = {card::kDieBoostsOwnMonsters}, .test = &own_face_up_monster},
    {.cards = {card::kDieWeakensFoeMonsters}, .test = &opponent_face_up_monster},
    {.cards = {card::kDestroyWhileViperUp}, .test = &serpent_strike},
    {.cards = {card::kSweepLowerDefFoes}, .test = &main_phase_1_face_up_target},
    {.cards = {card::kZoneShutter}, .test = &two_free_zones},
    {.cards = {card::kFlipBouncesTwo}, .test = &two_spell_zone_cards},
    {.cards = {card::kGathersAllEquips}, .test = &lasting_card_in_play},
    {.cards = {card::kGraveCountBoost100}, .test = &monster_in_graveyard},
};

}  // namespace

void add_board_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kTargetRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
