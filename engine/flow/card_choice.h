// The choice list through which a player picks cards (from the deck, the
// graveyard, the removed pile, the fusion candidates): a CPU side picks at
// once through the card rules, a human side through the duel screen's
// card-choice window, which marks the picks in the list.
//
// Tag words: bits 0-4 the pile the candidate builder took the entry from
// (CHOICE_PILE_*), bits 8-15 the pick number (0 not picked).
#pragma once

#include "engine/state/duel.h"

namespace engine {

enum : u16 {
  CHOICE_PILE_HAND = 1,
  CHOICE_PILE_DECK = 2,
  CHOICE_PILE_GRAVEYARD = 4,
  CHOICE_PILE_EXTRA_DECK = 8,
  CHOICE_PILE_REMOVED = 16,
};
inline constexpr u16 kChoicePileMask = 0x1F;
inline constexpr u16 kNoChoice = 0xFFFF;

// Request kinds: 5 a list that is only viewed; 6 one pick; 7-22 up to
// kind - 6 picks, 24-39 up to kind - 23 picks (tagged 1, 2 ... in pick order).
inline constexpr int kChoiceViewOnly = 5;

// Display flags of an entry (besides its pile bits).
namespace choice_flag {
inline constexpr u32 kNoRevival = 0x40;
inline constexpr u32 kLeftToGrave = 0x80;
inline constexpr u32 kLeftRemoved = 0x100;
inline constexpr u32 kRemovedKeepsZone = 0x200;
inline constexpr u32 kRemovedFaceDown = 0x400;
inline constexpr u32 kOpponents = 0x800;
}  // namespace choice_flag

void open_card_choice(Duel& duel, int player, int kind, CardNumber card_number, int value);
bool is_card_choice_busy(const Duel& duel);

int choice_count(const Duel& duel);
// The cursor is the answer: the entry chosen, kNoChoice after a failed search.
int set_choice_cursor(Duel& duel, int index);
// The entry under the cursor; an empty card word (index 0) when the cursor
// names no entry.
const CardWord* choice_cursor_entry(const Duel& duel);
// The pile bits of the entry under the cursor; 0 when it names none.
int choice_cursor_pile(const Duel& duel);
// The card index of an entry; 0 (the card back) for a hidden card of the
// opponent's removed pile in a kind-4 request, and for no entry.
u16 choice_card(const Duel& duel, int index);
u32 choice_display_flags(const Duel& duel, int index);
// Indexes of 128 or more are ignored.
void set_choice_tag(Duel& duel, int index, int tag);
int choice_tag(const Duel& duel, int index);
// The first entry with the tag; none: an empty card word.
const CardWord* choice_entry_by_tag(const Duel& duel, int tag);

}  // namespace engine
