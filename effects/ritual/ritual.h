// The ritual spells: sixteen spells that each bring one ritual monster out of
// the hand by tributing monsters from the field and cards from the hand whose
// levels reach the ritual's level, none of them superfluous. Here stand the
// ritual table, the activation condition the sixteen spells share, and the
// test whether a card may be tributed next; the resolution machine and the
// pick dialog build on them.
#pragma once

#include <array>
#include <span>

#include "effects/rules/rule_table.h"

namespace effects {

// One ritual: the ritual monster, the ritual spell and the level the
// tributes must reach. The table ends with an entry without a spell.
struct RitualEntry {
  CardNumber monster{};
  CardNumber spell{};
  int level = 0;
};
constexpr RitualEntry make_ritual_entry(CardNumber monster, CardNumber spell, int level) {
  return {monster, spell, level};
}
constexpr CardNumber ritual_monster(RitualEntry e) { return e.monster; }
constexpr CardNumber ritual_spell(RitualEntry e) { return e.spell; }
constexpr int ritual_level(RitualEntry e) { return e.level; }

inline constexpr int kRitualCount = 16;
extern const std::array<RitualEntry, kRitualCount + 1> g_RitualTable;

// The table index whose spell is the card index's number; -1 when none.
int eff_ritual_index(const Duel& duel, u16 card_index);
// 1 when the player's hand holds the ritual monster of the entry and its name
// is not sealed.
int eff_ritual_monster_in_hand(const Duel& duel, int player, int table_index);
// The levels of the player's hand cards added up, one copy of the card index
// left out.
int eff_ritual_hand_levels(const Duel& duel, int player, u16 card_index);
// The levels of the monsters on both fields the player may tribute added up;
// the opponent's count only face up.
int eff_ritual_field_levels(const Duel& duel, int player);

// Slot 3 of the ritual spells: 1 when the ritual can be performed now. It
// reads the board only.
int eff_ritual_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode);

// Where the tributes of a ritual stand: the level still missing and the
// smallest level tributed so far (255 before the first tribute).
struct RitualProgress {
  int remaining;
  int smallest;
};
inline constexpr int kNoTributeYet = 255;

// 1 when the card of the player `side` at (location 0 with index = monster
// zone, or location 11 with index = hand index) may be the next tribute of
// the link's ritual: it can be tributed, the ritual monster can still be
// summoned afterwards, and with it the ritual can still be completed without
// a superfluous tribute.
int eff_ritual_tribute_fits(const Duel& duel, const ChainLink& link, int side, int location, int index,
                            RitualProgress progress);

// Whether some of the levels (each at least 1) reach `remaining` (at least 1)
// without a superfluous one: their sum is at least `remaining` and exceeds
// it by less than the smallest of them and than `smallest`. A subset sum over
// the small levels; any number of levels.
int eff_ritual_levels_complete(std::span<const u8> levels, int remaining, int smallest);

}  // namespace effects
