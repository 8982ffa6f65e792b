/*
 * Keeps one request to pick cards in a single choice list of the duel record. Opening a request
 * wipes the list, then either lets the rules port pick at once for a CPU side, or has it build the
 * candidates and hands them to the screen's choice window. The picks come back through the same
 * list: the cursor names one entry, and the high byte of a tag word numbers it among several
 * picks. The accessors read that list, so what they return describes the latest request.
 */
#include "engine/flow/card_choice.h"

#include <algorithm>

#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"

namespace engine {

namespace {

constexpr CardWord kNoEntry = 0;

ChoiceList& list_of(Duel& duel) { return duel.rec.choice_list; }
const ChoiceList& list_of(const Duel& duel) { return duel.rec.choice_list; }
bool is_entry(const Duel& duel, int index) { return index >= 0 && index < choice_count(duel); }
int request_kind(const Duel& duel) { return list_of(duel).header >> 1; }

// The number of picks a CPU side makes for a kind; 0 for a kind it does not
// answer.
int cpu_pick_count(int kind) {
  // Both ranges map to 1-16 picks: kind 22 gives 16 and kind 24 gives 1. Kinds 23 and 40 fall
  // through to 0.
  if (kind >= 7 && kind <= 22) return kind - 6;
  if (kind >= 24 && kind <= 39) return kind - 23;
  return 0;
}

// Whether the removed card of an entry is hidden from the local player.
bool removed_entry_hidden(const Duel& duel, CardWord entry) {
  const int owner = card_word_owner(entry);
  const PlayerBlock& pb = duel.rec.player(owner);
  // The search ends at removed_count, so leftover words behind the pile's last card cannot match.
  const auto end = pb.removed.begin() + pb.removed_count;
  const auto it = std::find(pb.removed.begin(), end, entry);
  if (it == end) return true;  // not there: show nothing of it
  return !loc_is_visible(duel, owner, LOC_REMOVED, static_cast<int>(it - pb.removed.begin()));
}

}  // namespace

void open_card_choice(Duel& duel, int player, int kind, CardNumber card_number, int value) {
  ChoiceList& list = list_of(duel);
  list = ChoiceList{};
  list.header = static_cast<u16>(kind << 1 | (player & 1));
  // Kinds 0-5 pass this branch by even for a CPU side and go on to the candidate build.
  if (kind > kChoiceViewOnly && duel.rec.is_cpu(player)) {
    const u16 card = duel.facts().number_to_index(card_number);
    if (kind == 6) {
      duel.io.rules->cpu_choose_candidate(duel, player & 1, card, value);
    } else if (const int n = cpu_pick_count(kind)) {
      duel.rec.ui_answer = static_cast<u16>(duel.io.rules->cpu_choose_candidates(duel, player & 1, card, value, n));
    }
    return;
  }
  duel.io.rules->build_candidates(duel, player & 1, card_number, value);
  // An empty view-only list still opens its window; any other kind would leave the player with
  // nothing to choose.
  if (choice_count(duel) == 0 && kind != kChoiceViewOnly) {
    // Nothing to pick from: the choice closes with no pick.
    list.cursor = kNoChoice;
    duel.rec.ui_answer = 0;
    return;
  }
  duel.io.screen->open_choice_window(duel, player & 1, kind, card_number);
}

bool is_card_choice_busy(const Duel& duel) { return duel.io.screen->is_card_choice_busy(); }

int choice_count(const Duel& duel) {
  // A count of 100000 is masked to 34464 and then cut to the capacity, so loops over the list stay
  // inside its arrays.
  return std::min<int>(list_of(duel).count & 0xFFFF, kChoiceCapacity);
}

int set_choice_cursor(Duel& duel, int index) {
  // An index of -1 is stored as 0xFFFF, which is kNoChoice, while the caller gets -1 back.
  list_of(duel).cursor = static_cast<u16>(index);
  return index;
}

const CardWord* choice_cursor_entry(const Duel& duel) {
  const ChoiceList& list = list_of(duel);
  return list.cursor < kChoiceCapacity ? &list.entries[list.cursor] : &kNoEntry;
}

int choice_cursor_pile(const Duel& duel) {
  const ChoiceList& list = list_of(duel);
  return list.cursor < kChoiceCapacity ? list.entry_tags[list.cursor] & kChoicePileMask : 0;
}

u16 choice_card(const Duel& duel, int index) {
  if (index < 0 || index >= kChoiceCapacity) return 0;
  const CardWord entry = list_of(duel).entries[index];
  if (request_kind(duel) == 4 && card_word_owner(entry) != duel.rec.local_player() &&
      removed_entry_hidden(duel, entry))
    return 0;
  return card_word_index(entry);
}

u32 choice_display_flags(const Duel& duel, int index) {
  if (!is_entry(duel, index)) return 0;
  const CardWord entry = list_of(duel).entries[index];
  const u32 pile = list_of(duel).entry_tags[index] & kChoicePileMask;
  u32 flags = pile;
  if (duel.facts().is_monster(card_word_index(entry)) && (pile == CHOICE_PILE_REMOVED || pile == CHOICE_PILE_GRAVEYARD)) {
    if (!card_word_revival_allowed(duel, entry)) flags |= choice_flag::kNoRevival;
    const u32 left = (entry >> 19) & 3;
    if (left == 1) flags |= choice_flag::kLeftRemoved;
    if (left == 2) flags |= choice_flag::kLeftToGrave;
  }
  if (pile == CHOICE_PILE_REMOVED) {
    // The result packs the owner in bit 0, the location in bits 8-15 and the index from bit 16 up.
    // The mark is read for a card still found in the removed pile.
    const u32 found = duel_find_card_by_handle(duel, card_word_handle(entry));
    if (found != kCardNotFound && ((found >> 8) & 0xFF) == LOC_REMOVED) {
      const int owner = found & 1;
      const int at = static_cast<int>(found >> 16);
      const u16 mark = at < kRemovedCapacity ? duel.rec.player(owner).removed_marks[at] & 0xFF : 0;
      if (mark == removed_mark::kKeepsZone) flags |= choice_flag::kRemovedKeepsZone;
      // Face-down drops the flags gathered above, revival ones included, so that they tell nothing
      // about the card. The opponent flag is added afterwards and survives.
      if (mark == removed_mark::kFaceDown) flags = (flags & kChoicePileMask) | choice_flag::kRemovedFaceDown;
    }
  }
  if (card_word_owner(entry) != duel.rec.local_player()) flags |= choice_flag::kOpponents;
  return flags;
}

void set_choice_tag(Duel& duel, int index, int tag) {
  if (index < 0 || index >= kChoiceCapacity) return;
  u16& word = list_of(duel).entry_tags[index];
  word = static_cast<u16>((tag & 0xFF) << 8 | (word & kChoicePileMask));
}

int choice_tag(const Duel& duel, int index) {
  return index >= 0 && index < kChoiceCapacity ? list_of(duel).entry_tags[index] >> 8 : 0;
}

const CardWord* choice_entry_by_tag(const Duel& duel, int tag) {
  const int count = choice_count(duel);
  for (int i = 0; i < count; ++i) {
    // The scan runs from the front, so tag 0 finds the first entry not picked.
    if (choice_tag(duel, i) == tag) return &list_of(duel).entries[i];
  }
  return &kNoEntry;
}

}  // namespace engine
