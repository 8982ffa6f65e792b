/*
 * Reads the links stored on a zone record to tell which cards currently act on a monster and who
 * controls it. The counting functions match a link's source card by number and drop negated
 * sources, with stricter variants for protected monsters and for one side's cards.
 * equip_link_applies decides whether a single equip link counts, and zone_controller relies on it
 * while walking the links in stored order. Nothing here changes the duel state.
 */
#include "engine/state/link_rules.h"

#include "engine/cards/card_names.h"
#include "engine/state/board_basics.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {
// The cards whose lingering link hands control to the side the link names.
constexpr NumberSet kControlTakers = {
    card::kPassedControlDrains300, card::kFlipSwapsControl,     card::kStealRedirectsAttack,
    card::kControlFoeUntilTurnEnd, card::kEquipTakesFoeControl, card::kDestroyAndGiveMonster,
    card::kFlipStealsUndead,       card::kControlTether,        card::kBanishesBeasts};

bool occupied(const ZoneRecord& z) { return card_word_index(z.card) != 0; }
bool face_up(const ZoneRecord& z) { return occupied(z) && (z.state & zone_state::kFaceUp); }

bool spell_number(const Duel& duel, CardNumber card_number) {
  return card_type(duel, duel.facts().number_to_index(card_number)) == kTypeSpell;
}

}  // namespace

// A link counts only while its source card is neither negated nor sealed. The link's value names
// the source's player and zone, so both are looked up afresh on each call.
int zone_count_active_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number) {
  return count_links(zone_record(duel, player, zone), [&](u16 value, u16 info) {
    if (!holds_link_kind(link_kind(info)) || zone_link_source_number(duel, value) != card_number) return false;
    const ZoneRecord& source = *zone_link_source(duel, value);
    return !(source.zone_flags & zone_flag::kEffectsNegated) && !zone_card_is_sealed(duel, zone_ref_player(value), zone_ref_zone(value));
  });
}

// A protected monster ignores spells, so a spell's number gives 0 before any link is looked at;
// other card types are counted as usual.
int zone_count_effective_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number) {
  if (spell_number(duel, card_number) && zone_monster_is_protected(duel, player, zone)) return 0;
  return zone_count_active_links_from_number(duel, player, zone, card_number);
}

// Counts only sources standing on the given side, taken from the low bit of side. Unlike the
// active count, it does not ask whether the source is sealed.
int zone_count_side_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number, int side) {
  if (spell_number(duel, card_number) && zone_monster_is_protected(duel, player, zone)) return 0;
  return count_links(zone_record(duel, player, zone), [&](u16 value, u16 info) {
    if (!holds_link_kind(link_kind(info)) || zone_ref_player(value) != (side & 1)) return false;
    if (zone_link_source_number(duel, value) != card_number) return false;
    return !(zone_link_source(duel, value)->zone_flags & zone_flag::kEffectsNegated);
  });
}

// Counts monsters, not links: a face-up monster with two matching links adds one.
int zone_count_monsters_linked_by(const Duel& duel, int player, CardNumber card_number) {
  int count = 0;
  for (int m = 0; m < kMonsterZoneCount; ++m)
    count += face_up(zone_record(duel, player, m)) && zone_count_effective_links_from_number(duel, player, m, card_number) != 0;
  return count;
}

// With need_face_up false, a face-down source is accepted too. Either freeze bit in the duel flags
// switches off equip links for both players.
bool equip_link_applies(const Duel& duel, int player, int zone, u16 value, bool need_face_up) {
  const ZoneRecord* source = zone_link_source(duel, value);
  if (!source || !occupied(*source) || (need_face_up && !face_up(*source))) return false;
  if (source->zone_flags & zone_flag::kEffectsNegated) return false;
  if (duel.rec.state.duel_flags & (duel_flag::kEquipLinksFrozen | duel_flag::kEquipLinksFrozenThisTurn)) return false;
  // Protection lets only equipped traps through.
  return !zone_monster_is_protected(duel, player, zone) || card_type(duel, card_word_index(source->card)) == kTypeTrap;
}

int zone_controller(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  // The flag is bit 0, so the XOR swaps the owner for the other player when it is set: owner 1
  // with the flag gives 0.
  int controller = card_word_owner(z.card) ^ static_cast<int>(z.zone_flags & zone_flag::kControlledByOpponentOfOwner);
  const bool is_protected = zone_monster_is_protected(duel, player, zone);
  const bool flips_suppressed = duel_count_face_up_number(duel, card::kFlipNegator) > 0;
  // The loop never stops early, so the last link that applies wins. If an equip on side 1 takes
  // the monster and a later lingering link names side 0, the controller is 0.
  for (int i = 0; i < z.link_count; ++i) {
    const u16 value = z.link_value[i];
    const u16 info = z.link_info[i];
    const int kind = link_kind(info);
    if (kind == LINK_EQUIP) {
      if (!equip_link_applies(duel, player, zone, value, true)) continue;
      const ZoneRecord& equip = *zone_link_source(duel, value);
      const CardNumber number = card_word_number(duel, equip.card);
      if (number == card::kEquipTakesFoeControl || number == card::kBanishesBeasts)
        controller = zone_ref_player(value);
      else if (number == card::kControlTether)
        controller = equip.counter & 1;
    } else if (kind == LINK_LINGERING || kind == 13) {
      // For these kinds the value is a card index, not a zone reference, so markers and 0 must be
      // skipped before it is used to look up a card.
      if (is_marker_value(value) || value == 0) continue;
      if (is_protected && card_type(duel, value) == kTypeSpell) continue;
      if (flips_suppressed && card_has_flip_effect(duel, value, -1)) continue;
      // The low bit of the link's parameter names the new controller, whichever side the card was
      // played from.
      if (kControlTakers.contains(card_number_of(duel, value))) controller = link_param(info) & 1;
    }
  }
  return controller & 1;
}

}  // namespace engine
