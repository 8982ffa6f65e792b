/*
 * Decides whether a ritual spell can be activated and whether a particular card may be given as
 * the next tribute. A table lookup turns the spell into its monster and required level, and both
 * decisions start from that entry. The activation check compares the levels in hand and on the
 * field with the requirement, or, when the player has no free monster zone, looks for a first
 * tribute that opens one. The tribute check keeps the choice completable: it collects what else
 * could be tributed and asks a subset-sum search whether the rest can be reached with no
 * superfluous tribute. The running state of a selection comes in from the caller as levels
 * remaining and smallest tribute so far.
 */
#include "effects/ritual/ritual.h"

#include <algorithm>
#include <bitset>

#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"

namespace effects {

using namespace engine;

// The ritual monsters, their ritual spells and the levels to tribute.
const std::array<RitualEntry, kRitualCount + 1> g_RitualTable{{
    make_ritual_entry(card::kRitualStorm2500, card::kRitualStorm7, 7),
    make_ritual_entry(card::kRitualStone2850, card::kRitualStone8, 8),
    make_ritual_entry(card::kRitualPsion2850, card::kRitualPsion8, 8),
    make_ritual_entry(card::kRitualRadiantInsect2200, card::kRitualRadiantInsect6, 6),
    make_ritual_entry(card::kRitualUndead2200, card::kRitualUndead6, 6),
    make_ritual_entry(card::kRitualBlazeInsect2200, card::kRitualBlazeInsect6, 6),
    make_ritual_entry(card::kRitualUmbralPyre2500, card::kRitualUmbralPyre7, 7),
    make_ritual_entry(card::kRitualBeast2500, card::kRitualBeast7, 7),
    make_ritual_entry(card::kRitualSorcerer2850, card::kRitualSorcerer8, 8),
    make_ritual_entry(card::kRitualAvian2500, card::kRitualAvian7, 7),
    make_ritual_entry(card::kRitualSerpent2850, card::kRitualSerpent8, 8),
    make_ritual_entry(card::kRitualBlazePyre2500, card::kRitualBlazePyre7, 7),
    make_ritual_entry(card::kRitualPsion2200, card::kRitualPsion6, 6),
    make_ritual_entry(card::kRitualSerpent2850Twin, card::kRitualSerpent8Twin, 8),
    make_ritual_entry(card::kHoldsAttachedFoe, card::kRitualSummonsFoeHolder, 1),
    make_ritual_entry(card::kRitualUndead2850, card::kRitualEightLevels, 8),
    RitualEntry{},
}};

namespace {

// A card that can stand in for levels: a monster of level 1 or more. Other
// cards can never complete a ritual.
bool counts_as_tribute(const PrintedCard& p) { return card_is_monster_type(p.type) && p.level > 0; }

bool has_free_monster_zone(const Duel& duel, int player) { return zone_count_free_monster_zones(duel, player) > 0; }

// The opponent's monsters can be tributed only face up.
bool field_tribute_allowed(const Duel& duel, int player, int side, int zone) {
  // The player's own monsters skip the face-up test, but both sides must pass zone_can_tribute.
  return zone_can_tribute(duel, player, side, zone) && (side == player || zone_face_up(duel, side, zone));
}

// Every place of the player's field and hand that could give a further
// tribute, by level: at most the hand and both players' monster zones.
struct OtherTributes {
  std::array<u8, kHandCapacity + 2 * kMonsterZoneCount> levels{};
  int count = 0;
  // Writes without a bounds check, so a caller may add each hand slot and each monster zone once
  // at most. The cap at 255 keeps the level within a byte, which later indexes a 256-entry count
  // array.
  void add(const PrintedCard& p) {
    if (counts_as_tribute(p)) levels[static_cast<std::size_t>(count++)] = static_cast<u8>(std::min(p.level, 255));
  }
};

// The possible tributes besides the one at (side, location, index): the
// player's hand cards, one copy of the ritual monster left for the summon,
// then the monsters of both fields he may tribute.
OtherTributes other_tributes(const Duel& duel, int player, CardNumber monster, int side, int location, int index) {
  OtherTributes out;
  const PlayerBlock& block = duel.rec.player(player);
  // One copy of the ritual monster has to stay in hand to be summoned, so the first copy met is
  // held back and further copies count as ordinary tributes.
  bool monster_kept = false;
  for (int i = 0; i < std::min<int>(block.hand_count, kHandCapacity); ++i) {
    // This test comes before the held-back copy: if the candidate is itself a copy of the ritual
    // monster, it must not use up the reservation, and another copy is kept instead.
    if (location == LOC_HAND && i == index) continue;
    const u16 card = card_word_index(block.hand[static_cast<std::size_t>(i)]);
    if (card == 0) continue;
    if (!monster_kept && card_number_of(duel, card) == monster) {
      monster_kept = true;
      continue;
    }
    out.add(card_printed(duel, card));
  }
  for (int p : {player, opponent_of(player)})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      if (location == LOC_MONSTER_ZONE && p == side && zone == index) continue;
      if (field_tribute_allowed(duel, player, p, zone)) out.add(card_printed(duel, zone_card_index(duel, p, zone)));
    }
  return out;
}

// Null when the card is not a ritual spell in the table; otherwise points into the constant table,
// so nothing has to be freed.
const RitualEntry* entry_of(const Duel& duel, u16 card_index) {
  const int i = eff_ritual_index(duel, card_index);
  return i < 0 ? nullptr : &g_RitualTable[static_cast<std::size_t>(i)];
}

}  // namespace

int eff_ritual_index(const Duel& duel, u16 card_index) {
  if (card_index == 0) return -1;
  const CardNumber number = card_number_of(duel, card_index);
  // There is no bound on the index: the empty entry closing the table ends the loop, so it must
  // stay last.
  for (int i = 0; ritual_spell(g_RitualTable[static_cast<std::size_t>(i)]) != kNoCard; ++i)
    if (ritual_spell(g_RitualTable[static_cast<std::size_t>(i)]) == number) return i;
  return -1;
}

// Gives 1 when the table entry's monster is in the player's hand and its name is not sealed, and 0
// for an index outside the real entries, which also covers the -1 of a failed lookup.
int eff_ritual_monster_in_hand(const Duel& duel, int player, int table_index) {
  if (table_index < 0 || table_index >= kRitualCount) return 0;
  const CardNumber monster = ritual_monster(g_RitualTable[static_cast<std::size_t>(table_index)]);
  const u16 index = duel.cards().number_to_index(monster);
  return index != 0 && hand_count_number(duel, player, monster) > 0 && !card_name_is_sealed(duel, index, -1) ? 1 : 0;
}

// Leaves out a single copy of card_index, so with two copies of a level 7 monster in hand the
// second still adds 7.
int eff_ritual_hand_levels(const Duel& duel, int player, u16 card_index) {
  const PlayerBlock& block = duel.rec.player(player);
  bool left_out = false;
  int sum = 0;
  for (int i = 0; i < std::min<int>(block.hand_count, kHandCapacity); ++i) {
    const u16 card = card_word_index(block.hand[static_cast<std::size_t>(i)]);
    if (card == 0) continue;
    if (card == card_index && !left_out) {
      left_out = true;
      continue;
    }
    sum += card_printed(duel, card).level;
  }
  return sum;
}

int eff_ritual_field_levels(const Duel& duel, int player) {
  int sum = 0;
  for (int side = 0; side < 2; ++side)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (field_tribute_allowed(duel, player, side, zone)) sum += card_printed(duel, zone_card_index(duel, side, zone)).level;
  return sum;
}

// Each early return is a separate bar to activation. The table index must be checked before the
// entry is read, since -1 would index outside the table.
int eff_ritual_condition(Duel& duel, ChainLink& link, ChainLink*, int) {
  const int player = link_location_player(link);
  if (!duel_special_summon_allowed(duel, player) || duel_count_active_number(duel, card::kTributeLock) > 0) return 0;
  const int table_index = eff_ritual_index(duel, link.card);
  if (table_index < 0 || !eff_ritual_monster_in_hand(duel, player, table_index)) return 0;
  const RitualEntry entry = g_RitualTable[static_cast<std::size_t>(table_index)];
  if (!has_free_monster_zone(duel, player)) {
    // The first tribute must free one of his own zones for the summon.
    const RitualProgress start{ritual_level(entry), kNoTributeYet};
    // One fitting monster is enough. The tribute check also counts hand cards and the opponent's
    // monsters as later tributes, since the first one opens the zone.
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (!zone_is_empty(duel, player, zone) && zone_monster_slot_open(duel, player, zone) &&
          eff_ritual_tribute_fits(duel, link, player, LOC_MONSTER_ZONE, zone, start))
        return 1;
    return 0;
  }
  // A plain total suffices with a free zone. If all levels together reach the requirement,
  // dropping the smallest while the rest still reaches it ends in a set with no superfluous
  // tribute. For level 7 with 3, 4 and 5, the total is 12; dropping 3 leaves 9, and neither 4 nor
  // 5 can go.
  const u16 monster = duel.cards().number_to_index(ritual_monster(entry));
  return eff_ritual_hand_levels(duel, player, monster) + eff_ritual_field_levels(duel, player) >= ritual_level(entry)
             ? 1
             : 0;
}

// The progress describes the tributes already chosen, without the candidate. Returns 1 if the
// candidate either finishes the ritual or leaves a remainder that other cards can complete.
int eff_ritual_tribute_fits(const Duel& duel, const ChainLink& link, int side, int location, int index,
                            RitualProgress progress) {
  const RitualEntry* entry = entry_of(duel, link.card);
  if (!entry || side < 0 || side > 1 || index < 0) return 0;
  const int player = link_location_player(link);
  const CardNumber monster = ritual_monster(*entry);
  const bool free_zone = has_free_monster_zone(duel, player);
  u16 card = 0;
  if (location == LOC_HAND) {
    // A hand card opens no monster zone, so it is refused until one is free.
    if (side != player || !free_zone || index >= duel.rec.player(player).hand_count || index >= kHandCapacity) return 0;
    card = card_word_index(duel.rec.player(player).hand[static_cast<std::size_t>(index)]);
    // The last copy in hand is needed for the summon; with two or more, one may be tributed.
    if (card != 0 && card_number_of(duel, card) == monster && hand_count_number(duel, player, monster) < 2) return 0;
  } else if (location == LOC_MONSTER_ZONE) {
    if (index >= kMonsterZoneCount || !field_tribute_allowed(duel, player, side, index)) return 0;
    // With the field full, the tribute must come from the player's own side and leave a usable
    // slot.
    if (!free_zone && (side != player || !zone_monster_slot_open(duel, player, index))) return 0;
    card = zone_card_index(duel, side, index);
  } else {
    return 0;
  }
  if (card == 0) return 0;
  const PrintedCard printed = card_printed(duel, card);
  if (printed.type == kTypeTrap || printed.type == kTypeSpell) return 0;
  const int level = printed.level;
  const int remaining = progress.remaining;
  const int smallest = progress.smallest;
  // The excess must stay below the smallest earlier tribute, or that one was not needed. With 3
  // remaining after a level 4, a level 6 passes (6 < 7) but a level 7 fails, as it would do alone.
  if (level >= remaining) return level < remaining + smallest ? 1 : 0;  // past the level by too much: superfluous
  if (level == 0) return 0;  // a level-0 tribute makes every later one superfluous
  const OtherTributes others = other_tributes(duel, player, monster, side, location, index);
  // The candidate is treated as chosen: its level comes off the remainder and may become the new
  // smallest. For a level 7 ritual opened with a 4, the others must add up to at least 3 and less
  // than 7.
  return eff_ritual_levels_complete(std::span(others.levels).first(static_cast<std::size_t>(others.count)),
                                    remaining - level, std::min(smallest, level));
}

// Tells whether some of the levels can finish the ritual with no tribute to spare, using each copy
// at most once. Returns 0 for an empty list, or when remaining or smallest is below 1.
int eff_ritual_levels_complete(std::span<const u8> levels, int remaining, int smallest) {
  if (remaining < 1 || smallest < 1) return 0;
  // Sums stay below remaining + smallest <= 255 + 255.
  using Sums = std::bitset<512>;
  std::array<int, 256> count{};
  for (u8 level : levels) ++count[level];
  // Try each level as the smallest of the chosen ones: the sum must lie in
  // [remaining, remaining + min(smallest, that level)).
  for (int low = 1; low < 256; ++low) {
    if (count[static_cast<std::size_t>(low)] == 0) continue;
    const int limit = remaining + std::min(smallest, low);
    // Bit s is set when sum s can be made from levels above low alone. Bit 0 stands for choosing
    // none of them, so that copies of low can complete the ritual by themselves.
    Sums larger;
    larger.set(0);
    // Levels at or over the limit are passed over, since one of them alone would overshoot.
    for (int level = low + 1; level < limit && level < 256; ++level)
      for (int k = 0; k < count[static_cast<std::size_t>(level)]; ++k) larger |= larger << static_cast<std::size_t>(level);
    Sums sums;  // at least one of the smallest level
    for (int k = 0; k < count[static_cast<std::size_t>(low)]; ++k) {
      // Each pass adds one more copy of low to every sum, and the union gathers the results for
      // one copy up to all. With remaining 5, smallest 4 and levels 2 and 3, low 2 turns {0, 3}
      // into {2, 5}, and 5 lies in the accepted range of 5 to 6.
      larger <<= static_cast<std::size_t>(low);
      sums |= larger;
    }
    for (int sum = remaining; sum < limit; ++sum)
      if (sums.test(static_cast<std::size_t>(sum))) return 1;
  }
  return 0;
}

}  // namespace effects
