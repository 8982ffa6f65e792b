/*
 * Stores, finds, counts, retargets, ages and removes the links kept on the duel's zones. A link is
 * a pair of words at one index of link_value and link_info; the first link_count slots are live,
 * so a removal closes the gap and shifts the later indexes down by one. The kind in the info word
 * tells how the value reads, as the position of a source zone or as a card index or marker, so
 * searches test the kind along with the value. Links on a player sit in the record
 * kPlayerRecordZone, which the countdown and the position search accept without a card in it.
 */
#include "engine/cards/card_names.h"
#include "engine/state/zone_links.h"

#include <algorithm>

#include "engine/state/board_basics.h"

namespace engine {

namespace {

ZoneRecord& ref_record(Duel& duel, ZoneRef ref) { return zone_record(duel, zone_ref_player(ref), zone_ref_zone(ref)); }

// Card index 0 means no card, so a face-up bit left on an empty zone does not make it face up.
bool occupied(const ZoneRecord& z) { return card_word_index(z.card) != 0; }
bool face_up(const ZoneRecord& z) { return occupied(z) && (z.state & zone_state::kFaceUp); }

// Removes the links for which `pred(value, info)` holds, walking from the
// last to the first.
template <typename Pred>
void remove_links_backwards(ZoneRecord& z, Pred pred) {
  // Going down, a removal shifts only links that were already tested, so none is skipped or tested
  // twice.
  for (int i = z.link_count - 1; i >= 0; --i)
    if (pred(z.link_value[i], z.link_info[i])) {
      std::copy(z.link_value.begin() + i + 1, z.link_value.begin() + z.link_count, z.link_value.begin() + i);
      std::copy(z.link_info.begin() + i + 1, z.link_info.begin() + z.link_count, z.link_info.begin() + i);
      --z.link_count;
    }
}

void remove_at(ZoneRecord& z, int index) {
  // An index outside the live links is ignored, so the -1 of a failed search may be passed
  // straight in.
  if (index < 0 || index >= z.link_count) return;
  std::copy(z.link_value.begin() + index + 1, z.link_value.begin() + z.link_count, z.link_value.begin() + index);
  std::copy(z.link_info.begin() + index + 1, z.link_info.begin() + z.link_count, z.link_info.begin() + index);
  --z.link_count;
}

// Removes the links matching `pred` from the front; the index is looked at
// again after a removal.
template <typename Pred>
void remove_links_forwards(ZoneRecord& z, bool all, Pred pred) {
  for (int i = 0; i < z.link_count;) {
    if (pred(z.link_value[i], z.link_info[i])) {
      remove_at(z, i);
      // Without `all`, only the first match in storage order goes; later duplicates stay.
      if (!all) return;
    } else {
      ++i;
    }
  }
}

// Gives the lowest matching index, or -1 when no live link matches.
template <typename Pred>
int find_link(const ZoneRecord& z, Pred pred) {
  for (int i = 0; i < z.link_count; ++i)
    if (pred(z.link_value[i], z.link_info[i])) return i;
  return -1;
}

bool card_link_of_number(const Duel& duel, u16 value, u16 info, CardNumber card_number) {
  // Markers and 0 share the value word with card indexes, so both are ruled out before the value
  // is looked up as a card. The link's parameter is not compared.
  return is_card_link(link_kind(info)) && !is_marker_value(value) && value != 0 &&
         card_number_of(duel, value) == card_number;
}

// The monsters whose use flag (zone_state::kUseFlag) a change of battle
// position sets again.
constexpr CardNumber kUseFlagAfterPositionChange[] = {card::kCoinTossBoardWipe,
                                               card::kPartnerCounterGrowth,
                                               card::kZeroAttackerAtkSerpentBlaze,
                                               card::kZeroAttackerAtkTidal,
                                               card::kZeroAttackerAtkSerpentGale,
                                               card::kCoinDoubleOrHalveAtk,
                                               card::kFlipLife3000Debt5000,
                                               card::kStandbyPeekFaceDown,
                                               card::kHoldsAttachedFoe,
                                               card::kThreeCoinsDestroy,
                                               card::kSelfDoubler,
                                               card::kGraveSummonFlip,
                                               card::kWeakensItsDestroyer,
                                               card::kAbsorbsFoeMonster,
                                               card::kDefendsAfterAttack,
                                               card::kBanishForAtk300};

}  // namespace

// Null when the value decodes to a player above 1 or a zone past the field zone. A value of
// another kind can still decode to a real zone by chance, so callers have to check the link kind
// themselves.
const ZoneRecord* zone_link_source(const Duel& duel, u16 value) {
  if (zone_ref_zone(value) > kFieldZone || zone_ref_player(value) > 1) return nullptr;
  return &zone_record(duel, zone_ref_player(value), zone_ref_zone(value));
}

// The number is that of the card standing in the source zone now; the link itself does not record
// which card made it. An empty or impossible source gives kNoCardNumber.
CardNumber zone_link_source_number(const Duel& duel, u16 value) {
  const ZoneRecord* z = zone_link_source(duel, value);
  return z && occupied(*z) ? card_word_number(duel, z->card) : kNoCardNumber;
}

bool zone_store_link(Duel& duel, ZoneRef ref, u16 value, u16 info) {
  ZoneRecord& z = ref_record(duel, ref);
  // A full record refuses the link and stays as it was; the caller learns of it only from the
  // result. Duplicates are not looked for, so storing the same pair twice makes two links.
  if (z.link_count >= kZoneLinkCapacity) return false;
  z.link_value[z.link_count] = value;
  z.link_info[z.link_count] = info;
  ++z.link_count;
  return true;
}

void zone_set_link(Duel& duel, ZoneRef ref, int index, u16 value, u16 info) {
  // The bound is the capacity, not link_count, and the count is left alone: a link written past
  // the live ones stays unseen by the searches, and the next zone_store_link may overwrite it.
  if (index < 0 || index >= kZoneLinkCapacity) return;
  ZoneRecord& z = ref_record(duel, ref);
  z.link_value[index] = value;
  z.link_info[index] = info;
}

// The index must come from a search made after the last removal on this zone, since each removal
// renumbers the links behind it.
void zone_remove_link_at(Duel& duel, int player, int zone, int index) {
  remove_at(zone_record(duel, player, zone), index);
}

void zone_remove_position_link(Duel& duel, ZoneRef ref, u16 key, bool all) {
  remove_links_forwards(ref_record(duel, ref), all,
                        [&](u16 value, u16 info) { return is_position_link(link_kind(info)) && value == key; });
}

void zone_remove_card_link(Duel& duel, ZoneRef ref, u16 key, bool all) {
  remove_links_forwards(ref_record(duel, ref), all, [&](u16 value, u16 info) {
    if (!is_card_link(link_kind(info))) return false;
    // A marker also matches by its top three bits alone: 0xA005 masked with 0xE000 gives 0xA000,
    // so the key 0xA000 takes it whatever its low 13 bits hold. The key is not masked, so one with
    // low bits set matches only an equal value.
    return value == key || (is_marker_value(value) && (value & 0xE000) == key);
  });
}

// Walks both players' records, empty zones and the player records included, so no position link to
// this zone is left behind in them.
void zone_remove_links_to_position(Duel& duel, int player, int zone) {
  const ZoneRef position = make_zone_ref(player, zone);
  for (int p = 0; p < 2; ++p)
    for (int z = 0; z < kZoneRecordCount; ++z)
      remove_links_forwards(zone_record(duel, p, z), true, [&](u16 value, u16 info) {
        return is_position_link(link_kind(info)) && value == position;
      });
}

void duel_drop_seal_exemptions(Duel& duel, CardWord card) {
  const CardHandle handle = card_word_handle(card);
  for (int p = 0; p < 2; ++p)
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
      ZoneRecord& z = zone_record(duel, p, zone);
      // Only a sealer in force is touched: face up, with its effects neither pending nor negated.
      if (!face_up(z) || (z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated)) ||
          card_word_number(duel, z.card) != card::kNameSealer)
        continue;
      const u16 own = card_word_index(z.card);
      remove_links_backwards(z, [&](u16 value, u16 info) {
        // The exemption lies on the sealer's own zone under the sealer's own card index; the
        // parameter holds the handle of the exempted card, so exemptions of other cards stay.
        return link_kind(info) == LINK_EXEMPTION && value == own && link_param(info) == handle;
      });
    }
}

void zone_reset_on_position_change(Duel& duel, int player, int zone) {
  ZoneRecord& z = zone_record(duel, player, zone);
  if (!occupied(z)) return;
  remove_links_backwards(z, [](u16, u16 info) {
    const int kind = link_kind(info);
    return kind == 6 || kind == 8 || kind == 11 || kind == 12;
  });
  // Kind 8 is cleared from both ends: first the links this zone holds, then those on either side's
  // monsters that point at it.
  const ZoneRef position = make_zone_ref(player, zone);
  for (int p = 0; p < 2; ++p)
    for (int m = 0; m < kMonsterZoneCount; ++m)
      remove_links_forwards(zone_record(duel, p, m), true,
                            [&](u16 value, u16 info) { return link_kind(info) == 8 && value == position; });
  z.state &= static_cast<u16>(~(zone_state::kCounterMask | zone_state::kCountdownMask));
  const CardNumber number = card_word_number(duel, z.card);
  if (std::ranges::find(kUseFlagAfterPositionChange, number) != std::end(kUseFlagAfterPositionChange))
    z.state |= zone_state::kUseFlag;
}

void duel_count_down_links(Duel& duel) {
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone < kZoneRecordCount; ++zone) {
      ZoneRecord& z = zone_record(duel, p, zone);
      if (zone != kPlayerRecordZone && !occupied(z)) continue;
      // Runs downwards because remove_at shifts the later links; going up would skip the one
      // behind each removal.
      for (int i = z.link_count - 1; i >= 0; --i) {
        const u16 info = z.link_info[i];
        const int kind = link_kind(info);
        if (kind == LINK_EMPTY) {
          remove_at(z, i);
        } else if (kind == LINK_LINGERING || kind == LINK_LINGERING_COUNTDOWN) {
          // The turns are tested before they are lowered, so a link stored with 2 goes to 1, then
          // 0, and is removed by the third call. As the field is not 0 when lowered, the
          // subtraction borrows nothing from the other bits of the info word.
          if ((info & link_info::kTurnsMask) == 0) remove_at(z, i);
          else z.link_info[i] = static_cast<u16>(info - (1u << link_info::kTurnsShift));
        }
      }
    }
}

// Rewrites links in place, so their order and indexes hold. Two calls cannot swap two positions:
// after A becomes B, links that pointed at B from the start look the same, and turning B into A
// moves both groups.
void zone_retarget_links(Duel& duel, ZoneRef old_position, ZoneRef new_position) {
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      ZoneRecord& z = zone_record(duel, p, zone);
      if (!occupied(z)) continue;
      for (int i = 0; i < z.link_count; ++i) {
        const int kind = link_kind(z.link_info[i]);
        if ((kind == 2 || kind == 6 || kind == 7) && z.link_value[i] == old_position) z.link_value[i] = new_position;
      }
    }
}

int zone_find_link_to(const Duel& duel, int player, int zone, int key_player, int key_zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  // Links left on an empty zone do not count, but the player record has no card and is searched
  // regardless.
  if (zone != kPlayerRecordZone && !occupied(z)) return -1;
  const ZoneRef key = make_zone_ref(key_player, key_zone);
  return find_link(z, [&](u16 value, u16 info) { return is_position_link(link_kind(info)) && value == key; });
}

u16 zone_find_link_kind5(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  const int i = find_link(z, [](u16, u16 info) { return link_kind(info) == LINK_PARTNER; });
  // 0xFFFF stands for no partner, because 0 can be a real position.
  return i < 0 ? 0xFFFF : z.link_value[i];
}

// A link is live while its source zone holds a card; whether that card is face up or negated is
// not asked here.
int zone_count_live_links(const Duel& duel, int player, int zone) {
  return count_links(zone_record(duel, player, zone), [&](u16 value, u16 info) {
    const int kind = link_kind(info);
    const ZoneRecord* source = zone_link_source(duel, value);
    return (kind == 1 || kind == 4 || kind == 5) && source && occupied(*source);
  });
}

int zone_count_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number) {
  return count_links(zone_record(duel, player, zone), [&](u16 value, u16 info) {
    return holds_link_kind(link_kind(info)) && zone_link_source_number(duel, value) == card_number;
  });
}

int zone_find_card_link(const Duel& duel, int player, int zone, CardNumber card_number) {
  return find_link(zone_record(duel, player, zone),
                   [&](u16 value, u16 info) { return card_link_of_number(duel, value, info, card_number); });
}

int zone_count_card_links(const Duel& duel, int player, int zone, CardNumber card_number) {
  return count_links(zone_record(duel, player, zone),
                     [&](u16 value, u16 info) { return card_link_of_number(duel, value, info, card_number); });
}

bool zone_has_card_link(const Duel& duel, int player, int zone, CardNumber card_number) {
  return zone_find_card_link(duel, player, zone, card_number) >= 0;
}

int zone_find_card_link_marker(const Duel& duel, int player, int zone, u16 marker) {
  return find_link(zone_record(duel, player, zone), [&](u16 value, u16 info) {
    return is_card_link(link_kind(info)) && is_marker_value(value) && (value & 0xE000) == (marker & 0xE000);
  });
}

bool zone_has_card_link_marker(const Duel& duel, int player, int zone, u16 marker) {
  return zone_find_card_link_marker(duel, player, zone, marker) >= 0;
}

// Player 0's zones are searched first, in rising order, and the first face-up holder wins. An
// empty target zone gives 0xFFFF even if links still point at it.
u16 zone_find_monster_link_holder(const Duel& duel, int player, int zone) {
  if (zone_is_empty(duel, player, zone)) return 0xFFFF;
  for (int p = 0; p < 2; ++p)
    for (int m = 0; m < kMonsterZoneCount; ++m) {
      if (!face_up(zone_record(duel, p, m))) continue;
      if (zone_find_link_to(duel, p, m, player, zone) >= 0) return make_zone_ref(p, m);
    }
  return 0xFFFF;
}

bool player_has_card_link(const Duel& duel, int player, CardNumber card_number) {
  return player_find_card_link(duel, player, card_number) >= 0;
}

int player_find_card_link(const Duel& duel, int player, CardNumber card_number) {
  return zone_find_card_link(duel, player, kPlayerRecordZone, card_number);
}

namespace {
// Returns the index plus one, unlike the other searches: a match in slot 0 gives 1 and no match
// gives 0. Subtract one before handing the result to zone_remove_link_at.
int find_player_link(const Duel& duel, int player, int kind, CardNumber card_number, int param) {
  const u16 index = duel.facts().number_to_index(card_number);
  return 1 + find_link(zone_record(duel, player, kPlayerRecordZone), [&](u16 value, u16 info) {
    // An index of 0 means the number has no card here; without that test, links with value 0 would
    // match it.
    return link_kind(info) == kind && index != 0 && value == index && link_param(info) == param;
  });
}
}  // namespace

// The link's value names the card whose effect made the reveal, while its parameter holds the
// handle of the card asked about. The result is one-based, 0 for none.
int player_find_reveal_link(const Duel& duel, int player, CardWord card) {
  return find_player_link(duel, player, 13, card::kFlipShuffleIntoFoeDeck, card_word_handle(card));
}

// One-based like the reveal search. These are lingering links, so duel_count_down_links ends them
// on the player record once their turns run out.
int player_find_kind3_link(const Duel& duel, int player, CardHandle handle) {
  return find_player_link(duel, player, LINK_LINGERING, card::kSpellFromFoeGrave, handle);
}

}  // namespace engine
