/*
 * Answers questions about the board: which cards lie where, which of them count, which zones are
 * free, and what a player, location and index point at. Questions by card number ask the census
 * first, if a scope has set one, and walk the zones only when the number may be there; this works
 * because no card may enter a zone while a census is in use. Whether a card works is built in
 * layers: face up and not negated, then not sealed, then, for monsters, not marked for
 * destruction. Other functions copy board state into snapshots, or place and remove cards through
 * the list and zone primitives.
 */
#include "engine/state/board_queries.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_kinds.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

// Index 0 marks an empty zone. It is ruled out before the lookup, so an empty zone matches no
// number, whatever the card facts give for index 0.
bool holds_number(const Duel& duel, const ZoneRecord& z, CardNumber number) {
  const u16 index = card_word_index(z.card);
  return index != 0 && card_number_of(duel, index) == number;
}

// The index is tested too, so a face-up bit left on an empty record does not count.
bool face_up(const ZoneRecord& z) { return card_word_index(z.card) != 0 && (z.state & zone_state::kFaceUp); }
bool negated(const ZoneRecord& z) { return z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated); }
// The mask keeps 16 bits for each player: zone 3 of player 1 is bit 19.
bool destroying(const Duel& duel, int player, int zone) {
  return (duel.rec.state.destroy_mask >> (zone + 16 * (player & 1))) & 1;
}

// Both ends of the range are included. The predicate gets the record and its zone number, so a
// caller can leave out a zone or ask further questions about it.
template <typename Pred>
int count_zones(const Duel& duel, int player, int first, int last, Pred pred) {
  int count = 0;
  for (int zone = first; zone <= last; ++zone) count += pred(zone_record(duel, player, zone), zone) ? 1 : 0;
  return count;
}

// Walks all zones without the census, since its use is to check the census in an assertion. Builds
// without assertions do not call it, hence the attribute.
[[maybe_unused]] bool zones_hold_number(const Duel& duel, CardNumber number) {
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone <= kFieldZone; ++zone)
      if (holds_number(duel, zone_record(duel, player, zone), number)) return true;
  return false;
}

// Whether the census counts every number held in a zone as often as the
// zones hold it (the debug build checks it at every scope).
[[maybe_unused]] bool census_counts_exact(const BoardCensus& census, const Duel& duel) {
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const u16 index = card_word_index(zone_record(duel, player, zone).card);
      // Each player has 11 bits, one for each of zones 0-10, so zone 2 of player 1 is bit 13. An
      // occupied bit on an empty zone fails here as well, because the check runs right after a
      // count.
      if (((census.occupied >> (player * (kFieldZone + 1) + zone)) & 1) != (index != 0 ? 1u : 0u)) return false;
      if (index == 0) continue;
      const CardNumber number = card_number_of(duel, index);
      NumberSummary own{};
      summary_add(own, number);
      if (!summaries_meet(census.summary, own)) return false;
      // Numbers past the slot table have no copy counter, so only the summary can speak for them.
      if (card_number_value(number) >= CardFacts::kNumberSlots) continue;
      int copies = 0;
      for (int p = 0; p < 2; ++p)
        for (int z = 0; z <= kFieldZone; ++z) copies += holds_number(duel, zone_record(duel, p, z), number) ? 1 : 0;
      if (census.copies[card_number_value(number)] != copies) return false;
    }
  return true;
}

// Whether every zone outside the bits is empty.
[[maybe_unused]] bool zones_empty_but(const Duel& duel, u32 zones) {
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone <= kFieldZone; ++zone)
      if (!((zone_bits_of(zones, player) >> zone) & 1) && card_word_index(zone_record(duel, player, zone).card) != 0)
        return false;
  return true;
}

// False when the census of the scope shows that no zone holds the number
// (outside a scope: true, the records are to be walked).
bool may_hold(const Duel& duel, CardNumber number) {
  if (!duel.census) return true;
  const bool held = duel.census->may_hold(number);
  assert(held || !zones_hold_number(duel, number));  // a card came into a zone during the scope
  return held;
}

// What a copy of a card number must be to be counted.
enum class Counted { InForce, FaceUp };

// Whether the card of an occupied zone counts: in force, or face up (in a
// spell zone also not negated by flag 1).
bool is_counted(const Duel& duel, int player, int zone, Counted counted) {
  if (counted == Counted::InForce) return zone_card_in_force(duel, player, zone);
  const ZoneRecord& z = zone_record(duel, player, zone);
  // A face-up monster counts here even when its effects are negated. In zones 5-10 only
  // kEffectsPending rules a card out; kEffectsNegated, name seals and the destroy mask matter to
  // Counted::InForce alone.
  return (z.state & zone_state::kFaceUp) && (zone < kMonsterZoneCount || !(z.zone_flags & zone_flag::kEffectsPending));
}

// Copies of a card number on one side, the zone `excluded` left out:
// monsters are looked for in zones 0-4, every other card in zones 5-10. A
// plain walk of the records (the rules ask several numbers on every step).
[[gnu::noinline]] int walk_for_number(const Duel& duel, int player, CardNumber card_number, int excluded, Counted counted) {
  const CardFacts& facts = duel.facts();
  const u16 index = facts.number_to_index(card_number);
  // The number asked for picks the range, not the card found. A number without an index is treated
  // as no monster and looked for in zones 5-10, and a monster card lying in a spell zone is not
  // counted.
  const bool monster = index != 0 && facts.is_monster(index);
  const int first = monster ? 0 : LOC_SPELL_ZONE;
  const int last = monster ? kMonsterZoneCount - 1 : kFieldZone;
  const auto& zones = duel.rec.player(player).zones;
  int count = 0;
  for (int zone = first; zone <= last; ++zone) {
    const ZoneRecord& z = zones[static_cast<std::size_t>(zone)];
    const u16 held = card_word_index(z.card);
    // The number is compared before is_counted, which may have to search for name sealers. An
    // excluded zone of -1 equals no zone and so leaves none out.
    if (held == 0 || facts.index_to_number(held) != card_number || zone == excluded) continue;
    count += is_counted(duel, player, zone, counted) ? 1 : 0;
  }
  return count;
}

// The copies on both sides, in one walk.
[[gnu::noinline]] int walk_both_for_number(const Duel& duel, CardNumber card_number, Counted counted) {
  const CardFacts& facts = duel.facts();
  const u16 index = facts.number_to_index(card_number);
  const bool monster = index != 0 && facts.is_monster(index);
  const int first = monster ? 0 : LOC_SPELL_ZONE;
  const int last = monster ? kMonsterZoneCount - 1 : kFieldZone;
  int count = 0;
  for (int player = 0; player < 2; ++player) {
    const auto& zones = duel.rec.player(player).zones;
    for (int zone = first; zone <= last; ++zone) {
      const u16 held = card_word_index(zones[static_cast<std::size_t>(zone)].card);
      if (held == 0 || facts.index_to_number(held) != card_number) continue;
      count += is_counted(duel, player, zone, counted) ? 1 : 0;
    }
  }
  return count;
}

// The same, answered at once where the census lacks the number (mostly):
// small enough to be taken into each counting function whole.
inline int count_number(const Duel& duel, int player, CardNumber card_number, int excluded, Counted counted) {
  if (!may_hold(duel, card_number)) return 0;
  return walk_for_number(duel, player, card_number, excluded, counted);
}

// For each of several card numbers, the sides holding a copy that counts, in
// one walk of both sides' zones (see duel_sides_with_active_numbers).
void sides_with_numbers(const Duel& duel, const CardNumberList& list, std::span<u8> sides, Counted counted) {
  // Cleared before the early returns below, so every one of them leaves a full answer of zeros.
  std::fill(sides.begin(), sides.end(), u8{0});
  if (duel.census && !duel.census->may_hold_any(list)) return;
  const std::span<const CardNumber> numbers = list.numbers();
  const CardFacts& facts = duel.facts();
  const std::size_t count = std::min(numbers.size(), sides.size());
  // With a count of 0 this is true as well, so the function returns before minmax_element would
  // give an end iterator that must not be read.
  if (std::none_of(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](CardNumber number) { return may_hold(duel, number); }))
    return;
  // Most cards on the board lie outside the span of the numbers asked.
  const auto [lowest, highest] = std::minmax_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(count));
  const unsigned low = card_number_value(*lowest),
                 span = static_cast<unsigned>(card_number_value(*highest) - card_number_value(*lowest));
  for (int player = 0; player < 2; ++player) {
    const auto& zones = duel.rec.player(player).zones;
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const u16 held = card_word_index(zones[static_cast<std::size_t>(zone)].card);
      if (held == 0) continue;
      const CardNumber number = facts.index_to_number(held);
      // One unsigned comparison tests both ends. With numbers from 100 to 130 the span is 30: 140
      // gives 40 and is passed over, and 90 wraps around to a huge value and is passed over too.
      if (card_number_value(number) - low > span) continue;
      // The loop goes on after a match, so a number listed twice gets its bits in both entries.
      for (std::size_t k = 0; k < count; ++k) {
        if (number != numbers[k]) continue;
        // A monster counts in zones 0-4, any other card in zones 5-10.
        const u16 index = facts.number_to_index(number);
        const bool monster = index != 0 && facts.is_monster(index);
        if (monster == (zone < kMonsterZoneCount) && is_counted(duel, player, zone, counted))
          sides[k] = static_cast<u8>(sides[k] | 1u << player);
      }
    }
  }
}

// A face-up name sealer whose rules count.
bool seal_card_at(const Duel& duel, const ZoneRecord& z) {
  return face_up(z) && !negated(z) && card_number_of(duel, card_word_index(z.card)) == card::kNameSealer;
}

// Tells whether a fighter's battle copy still names this zone, which can be so after the zone
// record itself was emptied. A copy without a card index names nothing.
bool held_by_battle_copy(const Duel& duel, int player, int zone) {
  const BattleRecord& b = duel.rec.battle;
  const bool attacker = card_word_index(b.attacker_copy.card) != 0 && b.attacker_player() == (player & 1) &&
                        b.attacker_zone() == zone;
  const bool defender = card_word_index(b.defender_copy.card) != 0 && b.defender_player() == (player & 1) &&
                        b.defender_zone() == zone;
  return attacker || defender;
}

// The battle copy that a (player, location) past the zones names.
template <typename D>
auto& battle_copy(D& duel, int player, int location) {
  auto& b = duel.rec.battle;
  if (b.attacker_player() == (player & 1) && b.attacker_zone() == location) return b.attacker_copy;
  return b.defender_copy;
}

// The return type follows the constness of the duel, so one body serves both forms of
// loc_get_card_ptr. A negative index, one at or past the count, or a location that is no list
// gives null.
template <typename D>
auto list_entry(D& duel, int player, int location, int index) -> decltype(&duel.rec.player(0).hand[0]) {
  auto& pb = duel.rec.player(player);
  if (index < 0) return nullptr;
  switch (location) {
    case LOC_HAND: return index < pb.hand_count ? &pb.hand[index] : nullptr;
    case LOC_EXTRA_DECK: return index < pb.extra_deck_count ? &pb.extra_deck[index] : nullptr;
    case LOC_DECK: return index < pb.deck_count ? &pb.deck[index] : nullptr;
    case LOC_GRAVEYARD: return index < pb.graveyard_count ? &pb.graveyard[index] : nullptr;
    case LOC_REMOVED: return index < pb.removed_count ? &pb.removed[index] : nullptr;
    default: return nullptr;
  }
}

// When location_is_zone accepts the pair, location and index add up to the zone: 5 and 2 give zone
// 7. A pair it refuses within the zone range means a battle copy, and locations past the zones
// give null, on which the callers turn to the lists.
template <typename D>
auto zone_or_copy(D& duel, int player, int location, int index) -> decltype(&duel.rec.battle.attacker_copy) {
  if (location < 0 || location > kFieldZone) return nullptr;
  if (location_is_zone(location, index)) return &duel.rec.player(player).zones[location + index];
  return &battle_copy(duel, player, location);
}

// Packs the player into bit 0, the location from bit 8 and the index into the upper 16 bits.
// Player 1, location 5, index 2 becomes 0x20501.
u32 finder_result(int player, int location, int index) {
  return static_cast<u32>((player & 1) | (location << 8) | (static_cast<u32>(index & 0xFFFF) << 16));
}

void write_bit(u32& word, int bit, bool on) {
  // The bit number is taken modulo 32, which keeps the shift defined: 33 writes bit 1.
  const u32 mask = 1u << (bit & 31);
  word = on ? (word | mask) : (word & ~mask);
}

}  // namespace

// The order of the search matters. The battle copies come last, so a card still in a zone, pile or
// hand is reported at its real place, and a copy answers only when the card is found nowhere else.
u32 duel_find_card_by_handle(const Duel& duel, CardHandle handle) {
  // Emptied records have index 0 and are passed over, so they cannot match by their handle.
  const auto is_it = [&](CardWord w) { return card_word_index(w) != 0 && card_word_handle(w) == handle; };
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone <= kFieldZone; ++zone)
      if (is_it(zone_record(duel, p, zone).card)) return finder_result(p, zone, 0);
  for (int p = 0; p < 2; ++p) {
    for (int location : {LOC_GRAVEYARD, LOC_REMOVED, LOC_DECK, LOC_EXTRA_DECK}) {
      for (int i = 0; i < loc_count(duel, p, location); ++i)
        if (is_it(*loc_get_card_ptr(duel, p, location, i))) return finder_result(p, location, i);
    }
  }
  for (int p = 0; p < 2; ++p) {
    const int i = hand_find_handle(duel, p, handle);
    if (i >= 0) return finder_result(p, LOC_HAND, i);
  }
  const BattleRecord& b = duel.rec.battle;
  // Index 0xFFFF tells the caller that the place is a battle copy and not the zone of the same
  // number.
  if (is_it(b.attacker_copy.card)) return finder_result(b.attacker_player(), b.attacker_zone(), 0xFFFF);
  if (is_it(b.defender_copy.card)) return finder_result(b.defender_player(), b.defender_zone(), 0xFFFF);
  return kCardNotFound;
}

u16 duel_card_index_by_handle(const Duel& duel, CardHandle handle) {
  const u32 found = duel_find_card_by_handle(duel, handle);
  if (found == kCardNotFound) return 0;
  const int index = static_cast<int>(found >> 16);
  // Unpacks finder_result. The copy marker 0xFFFF becomes 255, the index that makes the place
  // lookup read the battle copy instead of the zone record. A handle that is not found answered 0
  // above, the same as an empty place.
  return loc_get_card_index(duel, found & 0xFF, (found >> 8) & 0xFF, index == 0xFFFF ? 255 : index);
}

// The seal is asked last, since it may walk both players' spell zones while the other two tests
// read one record. A card marked for destruction still counts as active here.
bool zone_card_active(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  return face_up(z) && !negated(z) && !zone_card_is_sealed(duel, player, zone);
}

// The destroy mask matters only for monsters: a card in zones 5-10 that is marked for destruction
// stays in force until it leaves.
bool zone_card_in_force(const Duel& duel, int player, int zone) {
  if (zone < kMonsterZoneCount && destroying(duel, player, zone)) return false;
  return zone_card_active(duel, player, zone);
}

bool duel_zones_may_hold(const Duel& duel, CardNumber card_number) { return may_hold(duel, card_number); }

int zone_count_active_number_except(const Duel& duel, int player, CardNumber card_number, int excluded) {
  return count_number(duel, player, card_number, excluded, Counted::InForce);
}

int zone_count_active_number(const Duel& duel, int player, CardNumber card_number) {
  return count_number(duel, player, card_number, -1, Counted::InForce);
}

int duel_count_active_number(const Duel& duel, CardNumber card_number) {
  // Asked on every step, mostly of a number the census lacks: asked once for both sides.
  return may_hold(duel, card_number) ? walk_both_for_number(duel, card_number, Counted::InForce) : 0;
}

void duel_sides_with_active_numbers(const Duel& duel, const CardNumberList& numbers, std::span<u8> sides) {
  sides_with_numbers(duel, numbers, sides, Counted::InForce);
}

void duel_sides_with_face_up_numbers(const Duel& duel, const CardNumberList& numbers, std::span<u8> sides) {
  sides_with_numbers(duel, numbers, sides, Counted::FaceUp);
}

// Works by differences. The census remembers the card word and index last seen in each zone, so
// only zones whose index changed cost anything, and repeated counts of an unchanged board end
// after one comparison.
void board_census_update(BoardCensus& census, const Duel& duel) {
  const CardFacts& facts = duel.facts();
  const auto count = [&](u16 index, int change) {
    const u16 number = card_number_value(facts.index_to_number(index));
    // Index 0 and numbers past the slot table change no counter. With 22 zones in all, the copies
    // of a number fit into a byte.
    if (index != 0 && number < CardFacts::kNumberSlots) census.copies[number] = static_cast<u8>(census.copies[number] + change);
  };
  // The counters are kept by card number, and the facts turn indexes into numbers. After a change
  // of facts an old index might lead to another number, and taking it off would lower the wrong
  // counter. So everything is emptied, and every occupied zone then counts as new.
  if (census.facts != &facts || census.facts_edits != facts.edits()) {
    census.copies.fill(0);
    census.indexes.fill(0);
    census.words.fill(0);
    census.occupied = 0;
    census.summary = {};
    census.facts = &facts;
    census.facts_edits = facts.edits();
  }
  // Mostly no zone has changed since the last count: one pass without
  // branches over the whole card words tells.
  CardWord changed = 0;
  for (int player = 0; player < 2; ++player) {
    const auto& zones = duel.rec.player(player).zones;
    for (int zone = 0; zone <= kFieldZone; ++zone)
      changed |= zones[static_cast<std::size_t>(zone)].card ^
                 census.words[static_cast<std::size_t>(player * (kFieldZone + 1) + zone)];
  }
  if (changed == 0) return;
  for (int player = 0; player < 2; ++player) {
    const auto& zones = duel.rec.player(player).zones;
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const auto at = static_cast<std::size_t>(player * (kFieldZone + 1) + zone);
      census.words[at] = zones[static_cast<std::size_t>(zone)].card;
      u16& counted = census.indexes[at];
      const u16 index = card_word_index(census.words[at]);
      // The word can change while the index does not, as when another copy of the same card takes
      // the zone. The new word is stored above, but the counters already agree.
      if (index == counted) continue;
      count(counted, -1);
      count(index, +1);
      counted = index;
      const u32 bit = 1u << (player * (kFieldZone + 1) + zone);
      census.occupied = index != 0 ? census.occupied | bit : census.occupied & ~bit;
    }
  }
  // summary_add can only add, so numbers that have left the board are dropped by starting from an
  // empty summary and adding every occupied zone again.
  census.summary = {};
  for (const u16 index : census.indexes)
    if (index != 0) summary_add(census.summary, facts.index_to_number(index));
}

ZoneMarks zone_marks_of(const Duel& duel) {
  ZoneMarks marks;
  for (int player = 0; player < 2; ++player) {
    const auto& zones = duel.rec.player(player).zones;
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = zones[static_cast<std::size_t>(zone)];
      const auto at = static_cast<std::size_t>(player * (kFieldZone + 1) + zone);
      // Pins the end of state to byte 8, so the copy below takes everything in the record up to
      // and including state. Moving a field in ZoneRecord breaks the build here instead of
      // changing the marks unnoticed.
      static_assert(offsetof(ZoneRecord, state) + sizeof(ZoneRecord::state) == sizeof(std::uint64_t));
      std::memcpy(&marks.heads[at], &z, sizeof(std::uint64_t));
      marks.flags[at] = z.zone_flags;
    }
  }
  marks.duel_flags = duel.rec.state.duel_flags;
  marks.destroy_mask = duel.rec.state.destroy_mask;
  // The same card index can stand for different facts after an edit, so the identity and edit
  // count of the facts belong to the marks.
  marks.facts = &duel.facts();
  marks.facts_edits = duel.facts().edits();
  return marks;
}

// Copies values only and changes nothing in the duel. State outside the fields and byte ranges
// taken here does not show in the result, so a new input of a step has to be added here too.
StepInputs step_inputs_of(const Duel& duel) {
  const DuelRecords& rec = duel.rec;
  StepInputs in;
  in.board_serial = duel.board_serial;
  in.facts = &duel.facts();
  in.rules = duel.io.rules;
  in.facts_edits = duel.facts().edits();
  in.duel_mode = rec.duel_mode;
  in.duel_flags = rec.state.duel_flags;
  in.destroy_mask = rec.state.destroy_mask;
  in.battle_copies = {rec.battle.attacker_copy.card, rec.battle.defender_copy.card};
  in.placement_counter = rec.state.placement_counter;
  in.field_state = rec.state.field_state;
  in.turn_count = rec.state.turn_count;
  // Only the low byte of turn_word is kept, and below only the high byte of flow_word: from 0x1234
  // they would keep 0x34 and 0x1200.
  in.turn_word = rec.state.turn_word & 0x00FF;
  in.top_state = rec.state.flow_word & 0xFF00;
  for (int p = 0; p < 2; ++p)
    std::memcpy(in.player_heads[static_cast<std::size_t>(p)].data(), &rec.player(p), StepInputs::kPlayerHead);
  std::memcpy(in.battle_head.data(), &rec.battle, StepInputs::kBattleHead);
  // The battle record is taken in two stretches, its start and a run from target_counts, besides
  // the card words of both copies above. The chain likewise starts at link_count, so these layouts
  // must keep their order.
  std::memcpy(in.battle_tail.data(), &rec.battle.target_counts, StepInputs::kBattleTail);
  std::memcpy(in.summon.data(), &rec.summon, sizeof rec.summon);
  std::memcpy(in.chain.data(), &rec.chain.link_count, StepInputs::kChainWords);
  return in;
}

// A smaller set than step_inputs_of takes: no battle, summon, chain or rules. The player heads
// have the same length in both.
WinInputs win_inputs_of(const Duel& duel) {
  const DuelRecords& rec = duel.rec;
  WinInputs in;
  in.board_serial = duel.board_serial;
  in.facts = &duel.facts();
  in.facts_edits = duel.facts().edits();
  in.duel_mode = rec.duel_mode;
  in.duel_flags = rec.state.duel_flags;
  in.turn_word = rec.state.turn_word & 0x00FF;
  for (int p = 0; p < 2; ++p)
    std::memcpy(in.player_heads[static_cast<std::size_t>(p)].data(), &rec.player(p), StepInputs::kPlayerHead);
  return in;
}

// A set bit means only that the zone may hold a card: without a census every bit is set, and with
// one the card may have left since. Callers still have to test the record; a clear bit lets them
// pass the zone over.
u32 duel_zones_maybe_held(const Duel& duel) {
  if (!duel.census) return kEveryZoneBit;
  assert(zones_empty_but(duel, duel.census->occupied));  // a card came into a zone during the scope
  return duel.census->occupied;
}

BoardCensusScope::BoardCensusScope(Duel& duel) : duel_(duel), outer_(duel.census) {
  if (outer_) return;  // the board has gained no card since the outer census
  // The census is stored in the duel and outlives the scope, so this update pays only for zones
  // changed since the last one. It has to come before the pointer is set, after which may_hold
  // trusts its counts.
  board_census_update(duel.board_census, duel);
  assert(census_counts_exact(duel.board_census, duel));
  duel.census = &duel.board_census;
}

// Lets cards come into zones inside a scope. The first call copies the outer census into one of
// its own, and later calls update that copy, so the outer counts stay as they were. Without an
// outer census nothing is done, as the questions walk the records anyway. The duel then points
// into own_, which must live as long as it is asked.
void BoardCensusSandbox::recount() {
  if (!outer_) return;
  if (!own_) own_ = std::make_unique<BoardCensus>(*outer_);
  board_census_update(*own_, duel_);
  assert(census_counts_exact(*own_, duel_));
  duel_.census = own_.get();
}

// Bit k of the answer stands for entry k of the list: if only the second of three numbers is on
// the board, the answer is 2. Any card in a zone counts, face down or negated too. Entries past
// the 32nd are not looked for.
u32 duel_numbers_held(const Duel& duel, const CardNumberList& list) {
  // Mostly the census's summary shares no number with the list's.
  if (duel.census && !duel.census->may_hold_any(list)) return 0;
  const std::span<const CardNumber> numbers = list.numbers();
  const CardFacts& facts = duel.facts();
  const std::size_t count = std::min<std::size_t>(numbers.size(), 32);
  // Only the numbers that the census (if any) holds are looked for.
  u32 wanted = 0;
  for (std::size_t k = 0; k < count; ++k) wanted |= static_cast<u32>(may_hold(duel, numbers[k])) << k;
  if (wanted == 0) return 0;
  // A card whose number's low six bits match none asked is passed at once.
  std::uint64_t low_bits = 0;
  for (std::size_t k = 0; k < count; ++k)
    if ((wanted >> k) & 1) low_bits |= std::uint64_t{1} << (card_number_value(numbers[k]) & 63);
  u32 held = 0;
  for (int player = 0; player < 2; ++player) {
    const auto& zones = duel.rec.player(player).zones;
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const u16 index = card_word_index(zones[static_cast<std::size_t>(zone)].card);
      if (index == 0) continue;
      const CardNumber number = facts.index_to_number(index);
      if (!((low_bits >> (card_number_value(number) & 63)) & 1)) continue;
      for (std::size_t k = 0; k < count; ++k) held |= static_cast<u32>(number == numbers[k]) << k;
    }
  }
  return held & wanted;
}

bool zone_is_active_number(const Duel& duel, int player, int zone, CardNumber card_number) {
  return holds_number(duel, zone_record(duel, player, zone), card_number) && zone_card_active(duel, player, zone);
}

int zone_count_face_up_number_except(const Duel& duel, int player, CardNumber card_number, int excluded) {
  return count_number(duel, player, card_number, excluded, Counted::FaceUp);
}

int zone_count_face_up_number(const Duel& duel, int player, CardNumber card_number) {
  return zone_count_face_up_number_except(duel, player, card_number, -1);
}

int duel_count_face_up_number(const Duel& duel, CardNumber card_number) {
  return may_hold(duel, card_number) ? walk_both_for_number(duel, card_number, Counted::FaceUp) : 0;
}

// The limit itself is not counted: with a limit of 3, active copies with counters 0, 1 and 2 are.
int zone_count_active_number_below_counter(const Duel& duel, int player, CardNumber card_number, int limit) {
  return count_zones(duel, player, LOC_SPELL_ZONE, kFieldZone, [&](const ZoneRecord& z, int zone) {
    const int counter = (z.state & zone_state::kCounterMask) >> zone_state::kCounterShift;
    return holds_number(duel, z, card_number) && zone_card_active(duel, player, zone) && counter < limit;
  });
}

// Gives the lowest zone from 5 to 10. Face up is enough, so a negated or sealed copy is found too.
int zone_find_face_up_number(const Duel& duel, int player, CardNumber card_number) {
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    if (holds_number(duel, z, card_number) && face_up(z)) return zone;
  }
  return -1;
}

bool duel_world_card_active(const Duel& duel, int player) {
  return zone_find_face_up_number(duel, player, card::kWorldPermit) >= 0;
}

// Unlike the active and face-up counts, this takes zones 0-10 whatever the kind of card, and
// face-down copies as well.
int zone_count_number(const Duel& duel, int player, CardNumber card_number) {
  return count_zones(duel, player, 0, kFieldZone,
                     [&](const ZoneRecord& z, int) { return holds_number(duel, z, card_number); });
}

int zone_count_face_up_number_in_position(const Duel& duel, int player, CardNumber card_number, bool defence) {
  return count_zones(duel, player, 0, kMonsterZoneCount - 1, [&](const ZoneRecord& z, int) {
    return holds_number(duel, z, card_number) && face_up(z) && ((z.state & zone_state::kDefence) != 0) == defence;
  });
}

int zone_count_monsters(const Duel& duel, int player) {
  return zone_count_monsters_filtered(duel, player, false, false);
}

// The two filters are independent, so attack_only alone still counts a face-down monster that is
// not in defence.
int zone_count_monsters_filtered(const Duel& duel, int player, bool face_up_only, bool attack_only) {
  return count_zones(duel, player, 0, kMonsterZoneCount - 1, [&](const ZoneRecord& z, int) {
    if (card_word_index(z.card) == 0) return false;
    if (face_up_only && !face_up(z)) return false;
    return !attack_only || !(z.state & zone_state::kDefence);
  });
}

// Counts the others on both sides, never the monster itself: with one more face-up copy on each
// side the answer is 2. A face-down or empty zone answers 0, and face-down copies elsewhere are
// not seen.
int zone_count_same_name_monsters(const Duel& duel, int player, int zone) {
  const ZoneRecord& self = zone_record(duel, player, zone);
  if (!face_up(self)) return 0;
  const u16 index = card_word_index(self.card);
  const auto same = [&](const ZoneRecord& z) { return face_up(z) && card_same_name(duel, index, card_word_index(z.card)); };
  return count_zones(duel, opponent_of(player), 0, kMonsterZoneCount - 1, [&](const ZoneRecord& z, int) { return same(z); }) +
         count_zones(duel, player, 0, kMonsterZoneCount - 1,
                     [&](const ZoneRecord& z, int other) { return other != zone && same(z); });
}

int zone_count_spell_trap_cards(const Duel& duel, int player, int mode, bool flip, bool with_field) {
  return count_zones(duel, player, LOC_SPELL_ZONE, with_field ? kFieldZone : kFieldZone - 1,
                     [&](const ZoneRecord& z, int) {
                       if (card_word_index(z.card) == 0) return false;
                       // In mode 1 flip widens the count from face-up cards to all cards. In any
                       // other mode flip narrows it from all cards to face-down ones.
                       if (mode == 1) return flip || face_up(z);
                       return !flip || !face_up(z);
                     });
}

int zone_count_face_up_spells(const Duel& duel, int player) {
  return count_zones(duel, player, LOC_SPELL_ZONE, kFieldZone - 1, [&](const ZoneRecord& z, int) {
    return face_up(z) && card_type(duel, card_word_index(z.card)) == kTypeSpell;
  });
}

namespace {
// kNoCard stands for any card. The card must be face down, marked ready and free of
// kEffectsNegated; kEffectsPending is not asked.
bool ready_set_card(const Duel& duel, const ZoneRecord& z, CardNumber card_number) {
  if (card_word_index(z.card) == 0 || (z.state & zone_state::kFaceUp)) return false;
  if (!(z.state & zone_state::kReady) || (z.zone_flags & zone_flag::kEffectsNegated)) return false;
  return card_number == kNoCard || holds_number(duel, z, card_number);
}
}  // namespace

int zone_count_ready_set_cards(const Duel& duel, int player, CardNumber card_number) {
  return count_zones(duel, player, 0, kFieldZone,
                     [&](const ZoneRecord& z, int) { return ready_set_card(duel, z, card_number); });
}

int zone_find_ready_set_card(const Duel& duel, int player, CardNumber card_number) {
  // Differs from the count above in two ways: monster zones are left out, and kNoCard finds
  // nothing instead of matching any card.
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
    if (card_number != kNoCard && ready_set_card(duel, zone_record(duel, player, zone), card_number)) return zone;
  return -1;
}

int hand_count_number(const Duel& duel, int player, CardNumber card_number) {
  const PlayerBlock& pb = duel.rec.player(player);
  int count = 0;
  for (int i = 0; i < pb.hand_count; ++i)
    count += card_word_index(pb.hand[i]) != 0 && card_word_number(duel, pb.hand[i]) == card_number;
  return count;
}

// Each working name sealer is judged by itself, and one without an exemption for the card is
// enough. If a sealer declares name A, a card named B is exempt; a card named A with handle 7 is
// exempt only through an exemption link for 7, so another A with handle 9 is sealed. A sealer
// without a declared name seals every card that has no exemption link.
bool card_name_is_sealed(const Duel& duel, u16 card_index, int handle) {
  if (handle == 0 || !may_hold(duel, card::kNameSealer)) return false;
  for (int p = 0; p < 2; ++p) {
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = zone_record(duel, p, zone);
      if (!seal_card_at(duel, z)) continue;
      const u16 own_index = card_word_index(z.card);
      bool exempt = false;
      for (int i = 0; i < z.link_count && !exempt; ++i) {
        const int kind = link_kind(z.link_info[i]);
        if (kind == LINK_DECLARED_NAME) {
          if (!card_same_name(duel, z.link_value[i], card_index)) exempt = true;
          else if (handle == -1) return true;
        } else if (kind == LINK_EXEMPTION && z.link_value[i] == own_index && link_param(z.link_info[i]) == handle) {
          exempt = true;
        }
      }
      // An exemption holds for this sealer only; the search goes on, and another sealer can still
      // seal the card.
      if (!exempt) return true;
    }
  }
  return false;
}

bool zone_card_is_sealed(const Duel& duel, int player, int zone) {
  const CardWord card = zone_record(duel, player, zone).card;
  return card_name_is_sealed(duel, card_word_index(card), card_word_handle(card));
}

// A card without a field code gives 0, and duel_field_card_is then compares the field state with
// 0.
int card_field_code(CardNumber card_number) {
  for (const FieldCode& field : kFieldCodes)
    if (field.card_number == card_number) return field.code;
  return 0;
}

bool duel_field_card_is(const Duel& duel, CardNumber card_number) {
  return (duel.rec.state.field_state & field_state::kFieldCodeMask) == card_field_code(card_number);
}

namespace {
// A hold link's source: the zone shutter face up and not negated keeps the zone shut.
bool holds_zone_shut(const Duel& duel, ZoneRef source) {
  // The source may name a zone past the field zone, which cannot hold a shutter, so it is refused
  // before the record is read.
  if (zone_ref_zone(source) > kFieldZone) return false;
  const ZoneRecord& holder = zone_record(duel, zone_ref_player(source), zone_ref_zone(source));
  return face_up(holder) && !negated(holder) && holds_number(duel, holder, card::kZoneShutter);
}
}  // namespace

// Two things close a zone: a hold link on the player's own record, whose parameter is the zone and
// whose value names the holder, and a removed card that keeps its zone. Whether a card lies in the
// zone is not asked; zone_monster_slot_free adds that.
bool zone_monster_slot_open(const Duel& duel, int player, int zone) {
  const ZoneRecord& own = zone_record(duel, player, kPlayerRecordZone);
  for (int i = 0; i < own.link_count; ++i) {
    if (link_kind(own.link_info[i]) != LINK_HOLD || link_param(own.link_info[i]) != zone) continue;
    if (holds_zone_shut(duel, own.link_value[i])) return false;
  }
  // Both removed piles are walked, because a removed card lies with its owner while the zone it
  // keeps may be on the other side.
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = duel.rec.player(p);
    for (int i = 0; i < pb.removed_count; ++i) {
      const u16 mark = pb.removed_marks[i];
      // The low byte of the mark is its kind, bit 8 the player and bits 12-15 the zone. A high
      // byte of 0x31 keeps zone 3 of player 1.
      if ((mark & 0xFF) == removed_mark::kKeepsZone && ((mark >> 8) & 1) == (player & 1) && ((mark >> 12) & 0xF) == zone)
        return false;
    }
  }
  return true;
}

bool zone_monster_slot_free(const Duel& duel, int player, int zone) {
  return zone_is_empty(duel, player, zone) && zone_monster_slot_open(duel, player, zone);
}

int zone_count_free_monster_zones(const Duel& duel, int player) {
  int count = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) count += zone_monster_slot_free(duel, player, zone);
  return count;
}

int zone_first_free_monster_zone(const Duel& duel, int player) {
  // In the damage step a fighter's zone may be empty while its battle copy still names it. Such
  // zones are passed over at first and used only when no other is free, so the answer is -1 only
  // when nothing is free at all.
  if (duel.rec.state.duel_flags & duel_flag::kDamageStep) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_monster_slot_free(duel, player, zone) && !held_by_battle_copy(duel, player, zone)) return zone;
  }
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_monster_slot_free(duel, player, zone)) return zone;
  return -1;
}

int zone_first_free_spell_zone(const Duel& duel, int player) {
  // Stops before the field zone, so only zones 5-9 are offered.
  for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
    if (zone_is_empty(duel, player, zone)) return zone;
  return -1;
}

bool zone_has_room_for_spell(const Duel& duel, int player, u16 card_index) {
  // A field card needs none of zones 5-9, so it has room even when all of them are taken.
  return card_printed(duel, card_index).subtype == kSubtypeField || zone_first_free_spell_zone(duel, player) >= 0;
}

// The same test as zone_monster_slot_open for all ten zones in one walk of
// the links and the removed piles (the engine builds the mask every step).
u32 duel_closed_zone_mask(const Duel& duel) {
  u32 mask = 0;
  const auto close = [&mask](int player, int zone) {
    // Zone 3 of player 1 is bit 8. The range test matters because a mark can carry a zone up to
    // 15: without it, zone 6 of player 0 would set bit 6, which is zone 1 of player 1.
    if (zone >= 0 && zone < kMonsterZoneCount) mask |= 1u << (5 * (player & 1) + zone);
  };
  for (int p = 0; p < 2; ++p) {
    const ZoneRecord& own = zone_record(duel, p, kPlayerRecordZone);
    for (int i = 0; i < own.link_count; ++i)
      if (link_kind(own.link_info[i]) == LINK_HOLD && holds_zone_shut(duel, own.link_value[i]))
        close(p, link_param(own.link_info[i]));
  }
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = duel.rec.player(p);
    for (int i = 0; i < pb.removed_count; ++i) {
      const u16 mark = pb.removed_marks[i];
      if ((mark & 0xFF) == removed_mark::kKeepsZone) close((mark >> 8) & 1, (mark >> 12) & 0xF);
    }
  }
  return mask;
}

bool zone_monster_is_protected(const Duel& duel, int player, int zone) {
  if (zone >= kMonsterZoneCount) return false;
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (!face_up(z) ||
      !(holds_number(duel, z, card::kSanctumUnattackable) || holds_number(duel, z, card::kSanctumSpellProof)))
    return false;
  // The field state is compared before the seal is asked, since the seal may need a walk over both
  // sides.
  return duel_field_card_is(duel, card::kFieldFiendUpWyrmDown) && !zone_card_is_sealed(duel, player, zone);
}

void zone_place_spell_trap(Duel& duel, int player, int zone, CardWord card, bool face_up) {
  ZoneRecord& z = zone_place_card(duel, player, zone, card, face_up ? zone_state::kFaceUp : 0);
  if (face_up) return;
  const PrintedCard printed = card_printed(duel, card_word_index(card));
  // A set spell is ready at once unless it is quick-play or a kSpellSetDelayNoDiscard is in force
  // on either side. Traps and quick-play spells get no ready mark here. The new card lies face
  // down already and so cannot count itself.
  if (printed.type == kTypeSpell && printed.subtype != kSubtypeQuickPlay &&
      duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) == 0)
    z.state |= zone_state::kReady;
}

// Null means that there is no such place. An empty zone gives a valid pointer to a word with index
// 0, so callers that need a card must test the index as well.
CardWord* loc_get_card_ptr(Duel& duel, int player, int location, int index) {
  if (ZoneRecord* z = zone_or_copy(duel, player, location, index)) return &z->card;
  return list_entry(duel, player, location, index);
}

const CardWord* loc_get_card_ptr(const Duel& duel, int player, int location, int index) {
  if (const ZoneRecord* z = zone_or_copy(duel, player, location, index)) return &z->card;
  return list_entry(duel, player, location, index);
}

u16 loc_get_card_index(const Duel& duel, int player, int location, int index) {
  const CardWord* card = loc_get_card_ptr(duel, player, location, index);
  return card ? card_word_index(*card) : 0;
}

ZoneRecord* loc_zone_record(Duel& duel, int player, int location, int index) {
  return zone_or_copy(duel, player, location, index);
}

const ZoneRecord* loc_zone_record(const Duel& duel, int player, int location, int index) {
  return zone_or_copy(duel, player, location, index);
}

bool loc_is_defence(const Duel& duel, int player, int location, int index) {
  const ZoneRecord* z = zone_or_copy(duel, player, location, index);
  return z && (z->state & zone_state::kDefence);
}

// Answers for the local player. The extra deck is hidden even from its owner, and a deck card
// shows only through a reveal link.
bool loc_is_visible(const Duel& duel, int player, int location, int index) {
  const PlayerBlock& pb = duel.rec.player(player);
  switch (location) {
    case LOC_HAND: return (player & 1) == duel.rec.local_player() || player_hand_is_shown(duel, player);
    case LOC_GRAVEYARD: return true;
    case LOC_EXTRA_DECK: return false;
    case LOC_DECK: {
      const CardWord* card = loc_get_card_ptr(duel, player, location, index);
      return card && player_find_reveal_link(duel, player, *card) != 0;
    }
    case LOC_REMOVED: {
      if (index < 0 || index >= pb.removed_count) return false;
      const u16 mark = pb.removed_marks[index];
      // The low byte of this mark is taken up by kKeepsZone and cannot also say face down, so bit
      // 9 tells whether the card is visible.
      if ((mark & 0xFF) == removed_mark::kKeepsZone) return (mark >> 9) & 1;
      return (mark & 0xFF) != removed_mark::kFaceDown;
    }
    default: {
      const ZoneRecord* z = zone_or_copy(duel, player, location, index);
      return z && (z->state & zone_state::kFaceUp);
    }
  }
}

int loc_count(const Duel& duel, int player, int location) {
  const PlayerBlock& pb = duel.rec.player(player);
  switch (location) {
    case LOC_HAND: return pb.hand_count;
    case LOC_EXTRA_DECK: return pb.extra_deck_count;
    case LOC_DECK: return pb.deck_count;
    case LOC_GRAVEYARD: return pb.graveyard_count;
    case LOC_REMOVED: return pb.removed_count;
    default: return location >= 0 && location <= kFieldZone && !zone_is_empty(duel, player, location) ? 1 : 0;
  }
}

void loc_remove_card(Duel& duel, int player, int location, int index) {
  const CardWord* entry = loc_get_card_ptr(duel, player, location, index);
  if (!entry) return;
  // Copied before anything is removed, because the entry is cleared or overwritten by the removal
  // while the card word is still needed.
  const CardWord card = *entry;
  switch (location) {
    case LOC_HAND:
      // The hand goes by slot, so exactly this entry leaves. The piles below go by card word: in
      // duels of the old version that matches by card index, so another copy of the same card may
      // be the one taken out.
      hand_clear_slot(duel, player, index);
      hand_compact(duel, player);
      return;
    case LOC_EXTRA_DECK: extra_remove_card(duel, player, card); return;
    case LOC_DECK: deck_remove_card(duel, player, card); return;
    case LOC_GRAVEYARD:
      grave_remove_card(duel, player, card);
      duel_drop_seal_exemptions(duel, card);
      return;
    case LOC_REMOVED: removed_remove_card(duel, player, card); return;
    default: break;
  }
  if (location_is_zone(location, index)) {
    const int zone = location + index;
    zone_remove_links_to_position(duel, player, zone);
    zone_clear(duel, player, zone);
    // The destroy bit belongs to the zone, not to the card. Left set, it would keep the next
    // monster placed here from being in force.
    duel.rec.state.destroy_mask &= ~(1u << (zone + 16 * (player & 1)));
  } else {
    *loc_zone_record(duel, player, location, index) = ZoneRecord{};
  }
}

// The meaning of argument depends on the location. For a monster bit 0 is face up and bit 8
// defence, so 0x101 is face-up defence; for zones 5-10 only bit 0 counts; for the deck any value
// but 0 means the bottom; for the removed pile it is the mark. The graveyard and removed pile
// ignore player and take the card to its owner.
void loc_put_card(Duel& duel, int player, int location, int argument, CardWord card) {
  if (location < kMonsterZoneCount) {
    zone_place_monster(duel, player, location, card, (argument >> 8) & 1, argument & 1);
  } else if (location <= kFieldZone) {
    zone_place_spell_trap(duel, player, location, card, argument & 1);
  } else {
    switch (location) {
      case LOC_HAND: hand_add(duel, player, card); break;
      case LOC_EXTRA_DECK: extra_append(duel, player, card); break;
      case LOC_DECK:
        if (argument != 0) deck_append_bottom(duel, player, card);
        else deck_insert_top(duel, player, card);
        break;
      case LOC_GRAVEYARD: grave_add(duel, card); break;
      case LOC_REMOVED: removed_add(duel, card, static_cast<u16>(argument)); break;
      default: return;
    }
  }
  // Seal exemptions end when a card goes to its owner's hand, deck, extra deck or removed pile.
  // They survive a move to a zone or the graveyard; for the graveyard, loc_remove_card drops them
  // when the card leaves it.
  if (card_word_owner(card) == (player & 1) && location != LOC_GRAVEYARD && location > kFieldZone)
    duel_drop_seal_exemptions(duel, card);
}

void duel_write_flag(Duel& duel, int bit, bool on) { write_bit(duel.rec.state.duel_flags, bit, on); }

void player_write_status_flag(Duel& duel, int player, int bit, bool on) {
  write_bit(duel.rec.player(player).status_flags(), bit, on);
}

void zone_write_flag(Duel& duel, int player, int zone, int bit, bool on) {
  write_bit(zone_record(duel, player, zone).zone_flags, bit, on);
}

}  // namespace engine
