// What the cost and target-selection machines share: who answers for the
// link (a CPU side at once, a human through messages, dialogs and the
// pointer), the target list of the link and its words, the prompts, and one
// tick of a pointer pick.
//
// A human's cancel at any pointer step abandons the activation: the machine
// answers -1 and nothing of its link has been paid or recorded yet, so the
// board and the chain stay as they were before the link was started.
#pragma once

#include "effects/rules/rule_table.h"
#include "engine/cards/card_names.h"
#include "engine/flow/player_requests.h"

namespace effects {

using engine::TargetWord;

// The card whose player link makes graveyard costs and picks take the
// player's own monsters instead.
inline constexpr CardNumber kRedirectedLink = engine::card::kBanishFromField;

// The player of the link (the player of its location).
inline int eff_link_player(const ChainLink& link) { return engine::link_location_player(link); }
// Whether a CPU side answers for the link's player.
bool eff_cpu_side(const Duel& duel, const ChainLink& link);
// The human's cancel command (the escape or cancel input).
bool eff_cancel_pressed(const Duel& duel);
// The answer of the last dialog.
inline u16 eff_ui_answer(const Duel& duel) { return duel.rec.ui_answer; }
// The card number of the link's card.
CardNumber eff_link_number(const Duel& duel, const ChainLink& link);

// Kinds of the card-choice window (open_card_choice): exactly one pick, up
// to n picks, or up to n picks tagged in the order they were made.
inline constexpr int kChoiceOnePick = 6;
constexpr int choice_up_to(int picks) { return kChoiceOnePick + picks; }
constexpr int choice_tagged_up_to(int picks) { return 23 + picks; }

// Pointer masks: the local player's half in the low 16 bits, the other
// side's in the high 16 bits.
constexpr u32 pointer_mask(u32 local, u32 other) { return local | other << 16; }
namespace mask {
inline constexpr u32 kAnyMonster = pointer_mask(0xF0, 0xF0);
inline constexpr u32 kFaceUpMonster = pointer_mask(0xE0, 0xE0);
inline constexpr u32 kOwnMonster = pointer_mask(0xF0, 0);
inline constexpr u32 kOwnFaceUpMonster = pointer_mask(0xE0, 0);
inline constexpr u32 kOtherMonster = pointer_mask(0, 0xF0);
inline constexpr u32 kSetSpellTrap = pointer_mask(0x2, 0x2);
inline constexpr u32 kSpellTrapRow = pointer_mask(0xE, 0xE);
inline constexpr u32 kAnything = pointer_mask(0xFF, 0xFF);
inline constexpr u32 kOwnHand = pointer_mask(0x1, 0);
}  // namespace mask

// The target list.
void eff_clear_targets(ChainLink& link);
// The zone target word: the player, the zone and the handle of its card.
TargetWord eff_zone_target_word(const Duel& duel, int player, int zone);
// Stores the word after the others; the previous count, or -1 when the link
// already holds as many targets as it may.
int eff_add_target(ChainLink& link, TargetWord word);
// Highlights the zone's card and records it as a target.
void eff_pick_target(Duel& duel, ChainLink& link, int player, int zone);
// A human's pick needs the confirm command; then as eff_pick_target. 1 when
// recorded.
int eff_confirm_target(Duel& duel, ChainLink& link, int player, int zone);
// Whether some recorded target names the zone.
bool eff_has_target(const ChainLink& link, int player, int zone);
// Records a CardWord of a list as two words, low half first.
void eff_add_card_word_target(ChainLink& link, engine::CardWord card);

// Messages to the human.
void eff_show_target_hint(Duel& duel);
// The card's prompt for its targets.
void eff_show_target_prompt(Duel& duel, const ChainLink& link);
// Text `text_id` with its "%s" taking the name of the card number, asked with
// a dialog of the kind.
void eff_ask_named(Duel& duel, u32 text_id, CardNumber card_number, int dialog_kind);
void eff_ask(Duel& duel, u32 text_id, int dialog_kind);

// The zone 0-10 under the pointer when the card there passes the mask.
bool eff_pointed_zone(const Duel& duel, u32 mask, int& player, int& zone);

// One tick of a human's pointer step: the hint; a pointed zone passing the
// mask and `accept` (player, zone) is recorded when the player confirms
// (`record` false: only confirmed, the zone given back). 1 picked, -1 the
// human cancelled, 0 waiting.
template <class Accept>
int eff_pointer_step(Duel& duel, ChainLink& link, u32 pointer, Accept accept, int* picked_player = nullptr,
                     int* picked_zone = nullptr, bool record = true);

// The slot-2 test of the link's card for one zone (every zone passes for a
// card without a filter).
int eff_filter_ok(Duel& duel, const ChainLink& link, int player, int zone);

bool eff_take_confirm(Duel& duel);

// The CPU's monster that leaves the field first when it pays with its own
// monsters: the lowest ATK, not in the mask of zones; -1 when none.
int cpu_weakest_monster(const Duel& duel, int player, u32 skipped_zones);

template <class Accept>
int eff_pointer_step(Duel& duel, ChainLink& link, u32 pointer, Accept accept, int* picked_player, int* picked_zone,
                     bool record) {
  eff_show_target_hint(duel);
  int player = 0;
  int zone = 0;
  if (eff_pointed_zone(duel, pointer, player, zone) && accept(player, zone)) {
    const bool taken = record ? eff_confirm_target(duel, link, player, zone) != 0 : eff_take_confirm(duel);
    if (taken) {
      if (picked_player) *picked_player = player;
      if (picked_zone) *picked_zone = zone;
      return 1;
    }
  }
  return eff_cancel_pressed(duel) ? -1 : 0;
}

}  // namespace effects
