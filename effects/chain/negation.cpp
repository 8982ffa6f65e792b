/*
 * Decides which cards have their effects negated by the state of the board and keeps each zone's
 * mark in step. A refresh derives four duel flags from the negators in force, then asks
 * eff_negated_by_state about the face-up cards and flips the marks that disagree. The flags have
 * to be written before the zones are walked, because the answer for a zone reads them. When a name
 * seal card loses its mark, its exemptions are rebuilt. A snapshot of the marks lets a refresh of
 * an unchanged board return early.
 */
#include "effects/chain/negation.h"

#include <array>
#include <cassert>
#include <bit>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_kinds.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// The card whose effect is never negated.
inline constexpr CardNumber kNeverNegated = card::kUnstoppableBounce;

// A duel_bit bit of the duel's flag word.
bool duel_bit_set(const Duel& duel, int bit) { return flag_bit(duel.rec.state.duel_flags, bit) != 0; }

// Index 0 is an empty place, so it is answered without a lookup.
CardNumber number_of(const Duel& duel, u16 index) { return index == 0 ? kNoCard : card_number_of(duel, index); }

// The four negation flags as the cards in force ask for them.
struct NegationFlags {
  // The false defaults let an early return name just the flags it raises; the caller then clears
  // the others.
  bool spells = false;
  bool traps = false;
  bool equips = false;
  bool flip_effects = false;
};

// The order of the tests is the precedence: the sealing monster, the turn's trap flag, the trap
// negator, then the other three together. With a spell negator and a trap negator both face up,
// only the traps flag is raised.
NegationFlags flags_from_cards(const Duel& duel) {
  // Mostly none of the five negators is on the board: one walk tells.
  static constexpr CardNumberList kAnyNegator = {card::kMonsterSealsTraps, card::kTrapNegator, card::kSpellNegator,
                                                 card::kEquipNegator, card::kFlipNegator};
  if (duel_numbers_held(duel, kAnyNegator) == 0) return {};
  if (duel_count_active_number(duel, card::kMonsterSealsTraps) > 0) return {.traps = true};
  // In such a turn none of the four remaining negators counts. This has to follow the sealing
  // monster's test, which holds regardless.
  if (duel_bit_set(duel, duel_bit::kContinuousTrapsNegatedThisTurn)) return {};
  // The four face-up negators looked for in one walk (asked on every step).
  static constexpr CardNumberList kNegators = {card::kTrapNegator, card::kSpellNegator, card::kEquipNegator,
                                               card::kFlipNegator};
  // Each entry answers for the number at the same position in kNegators, so reordering that list
  // means changing the subscripts below.
  std::array<u8, kNegators.numbers().size()> sides{};
  duel_sides_with_face_up_numbers(duel, kNegators, sides);
  if (sides[0] != 0) return {.traps = true};
  return {.spells = sides[1] != 0, .equips = sides[2] != 0, .flip_effects = sides[3] != 0};
}

// Without any of the negation flags nothing is negated by state (the usual
// board).
bool any_negation(const Duel& duel) {
  // Has to contain every flag eff_negated_by_state reads, or its early return would hide that
  // flag. The refresh writes four of them; the rest are only read here.
  constexpr u32 kAnyNegation = 1u << duel_bit::kSpellsNegated | 1u << duel_bit::kTrapsNegated | 1u << duel_bit::kEquipLinksFrozen |
                               1u << duel_bit::kFlipEffectsNegated | 1u << duel_bit::kEquipLinksFrozenThisTurn |
                               1u << duel_bit::kFieldBonusesOff | 1u << duel_bit::kContinuousSpellsNegatedThisTurn |
                               1u << duel_bit::kContinuousTrapsNegatedThisTurn;
  return duel.rec.state.duel_flags & kAnyNegation;
}

}  // namespace

int eff_is_equip_card_at(const Duel& duel, int player, int zone, u16 card_index) {
  if (card_index == 0) return 0;
  const bool spell_zone = zone >= LOC_SPELL_ZONE && zone < kFieldZone;
  if (duel.facts().is_monster(card_index)) return spell_zone ? 1 : 0;
  if (duel.facts().printed(card_index).subtype == kSubtypeEquip) {
    // Cards past the field zone count as equips without a face check, so an equip spell in the
    // hand gives 1, while a face-down one on the field gives 0.
    if (zone < LOC_SPELL_ZONE) return 0;
    return zone > kFieldZone || zone_face_up(duel, player, zone) ? 1 : 0;
  }
  if (number_in(number_of(duel, card_index), {card::kAttachTrapStopOrBoost, card::kHalfFoeAtkEquip,
                                              card::kControlTether}) && spell_zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    return record_face_up(z) && !(z.zone_flags & zone_flag::kEffectsPending) ? 1 : 0;
  }
  return 0;
}

int eff_negated_by_state(const Duel& duel, int player, int zone, u16 card_index) {
  if (!any_negation(duel)) return 0;
  const PrintedCard printed = duel.facts().printed(card_index);
  const bool trap = printed.type == kTypeTrap;
  const CardNumber number = number_of(duel, card_index);
  // Anything but a trap in a monster zone answers to the flip flag alone; a trap there goes on to
  // the trap flags.
  if (!trap && zone >= 0 && zone < kMonsterZoneCount)
    return duel_bit_set(duel, duel_bit::kFlipEffectsNegated) && card_has_flip_effect(duel, card_index, -1) ? 1 : 0;
  bool negated = duel_bit_set(duel, trap ? duel_bit::kTrapsNegated : duel_bit::kSpellsNegated);
  // The printed subtype is enough here, so a face-down equip card counts even though
  // eff_is_equip_card_at denies it.
  const bool equip = printed.subtype == kSubtypeEquip || eff_is_equip_card_at(duel, player, zone, card_index);
  if (equip && (duel_bit_set(duel, duel_bit::kEquipLinksFrozen) || duel_bit_set(duel, duel_bit::kEquipLinksFrozenThisTurn)))
    negated = true;
  // The trap negator card is negated only under the monster that seals traps.
  if (number == card::kTrapNegator) negated = negated && duel_count_active_number(duel, card::kMonsterSealsTraps) > 0;
  if (printed.subtype == kSubtypeField && duel_bit_set(duel, duel_bit::kFieldBonusesOff)) negated = true;
  // Comes after the trap negator's exception, so the turn flag can still negate a card that the
  // exception let off.
  if (printed.subtype == kSubtypeContinuous &&
      duel_bit_set(duel, trap ? duel_bit::kContinuousTrapsNegatedThisTurn : duel_bit::kContinuousSpellsNegatedThisTurn))
    negated = true;
  // Has to stay last, so that it overrides the flags tested above.
  if (number == kNeverNegated) negated = false;
  return negated ? 1 : 0;
}

namespace {

int refresh_negations(Duel& duel) {
  const NegationFlags flags = flags_from_cards(duel);
  duel_set_flag(duel, duel_bit::kSpellsNegated, flags.spells);
  duel_set_flag(duel, duel_bit::kTrapsNegated, flags.traps);
  duel_set_flag(duel, duel_bit::kEquipLinksFrozen, flags.equips);
  duel_set_flag(duel, duel_bit::kFlipEffectsNegated, flags.flip_effects);
  // Without negation only the cards still marked negated have to change.
  const bool negation = any_negation(duel);
  const u32 held = duel_zones_maybe_held(duel);
  int changed = 0;
  for (int player = 0; player < 2; ++player) {
    // Takes the lowest set bit and then clears it: a mask of binary 100100 visits zones 2 and 5.
    for (u32 zones = zone_bits_of(held, player); zones != 0; zones &= zones - 1) {
      const int zone = std::countr_zero(zones);
      const ZoneRecord& z = zone_record(duel, player, zone);
      if (!negation && !(z.zone_flags & zone_flag::kEffectsNegated)) continue;
      const u16 index = card_word_index(z.card);
      // The held mask may include empty zones, so the index is tested again. Face-down cards keep
      // whatever mark they have.
      if (index == 0 || !record_face_up(z)) continue;
      const bool negated = eff_negated_by_state(duel, player, zone, index);
      const bool marked = z.zone_flags & zone_flag::kEffectsNegated;
      if (negated == marked) continue;
      zone_set_flag(duel, player, zone, zone_bit::kEffectsNegated, negated);
      if (!negated) eff_refresh_card_1162(duel, player, zone);
      changed = 1;
    }
  }
  return changed;
}

// Whether a refresh leaves the marks and the flags as they are (the debug
// build checks each one passed over).
[[maybe_unused]] bool refresh_changes_nothing(Duel& duel) {
  // This performs a real refresh, so it leaves the board alone only if the claim it tests is true.
  const ZoneMarks before = zone_marks_of(duel);
  return refresh_negations(duel) == 0 && zone_marks_of(duel) == before;
}

}  // namespace

// The snapshot is used only during a census and when no name seal card can be on the board;
// otherwise the full refresh runs.
int eff_refresh_negations(Duel& duel) {
  // Asked on every step, mostly of a board that has not changed since.
  const bool settled_inputs = duel.census && !duel_zones_may_hold(duel, card::kNameSealer);
  if (!settled_inputs) return refresh_negations(duel);
  const ZoneMarks before = zone_marks_of(duel);
  if (before == duel.negations_settled) {
    assert(refresh_changes_nothing(duel));
    return 0;
  }
  const int changed = refresh_negations(duel);
  // The snapshot is stored only after a refresh that changed nothing. After a change it is
  // blanked, so the next call runs in full and the one after that can be skipped.
  duel.negations_settled = changed == 0 && zone_marks_of(duel) == before ? before : ZoneMarks{};
  return changed;
}

void eff_refresh_card_1162(Duel& duel, int player, int zone) {
  const ZoneRecord& seal = zone_record(duel, player, zone);
  const u16 own = card_word_index(seal.card);
  if (number_of(duel, own) != card::kNameSealer) return;
  // Old exemptions go first, even if no declared name is found below. The seal reference is to the
  // live record, so the loop sees the links that remain.
  zone_remove_card_links(duel, player, zone, card::kNameSealer, true);
  u16 declared = 0;
  for (int i = 0; i < seal.link_count && declared == 0; ++i)
    if (link_kind(seal.link_info[i]) == LINK_DECLARED_NAME) declared = seal.link_value[i];
  if (declared == 0) return;
  const ZoneRef seal_ref = make_zone_ref(player, zone);
  const auto exempt = [&](int handle) { zone_add_link(duel, player, own, seal_ref, make_link_info(LINK_EXEMPTION, handle)); };
  // There is no face check, so set cards of the declared name are exempted too.
  for (int p = 0; p < 2; ++p)
    for (int z = 0; z <= kFieldZone; ++z) {
      const CardWord card = zone_record(duel, p, z).card;
      if (card_word_index(card) != 0 && card_same_name(duel, card_word_index(card), declared))
        exempt(card_word_handle(card));
    }
  // The reveal links matter only when the declared name is this very card.
  if (number_of(duel, declared) != card::kFlipShuffleIntoFoeDeck) return;
  for (int p = 0; p < 2; ++p) {
    const ZoneRecord& record = zone_record(duel, p, kPlayerRecordZone);
    for (int i = 0; i < record.link_count; ++i)
      if (link_kind(record.link_info[i]) == LINK_CARD_PARAM && record.link_value[i] == declared)
        exempt(link_param(record.link_info[i]));
  }
}

}  // namespace effects
