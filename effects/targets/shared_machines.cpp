// The machines many cards share: one target by the pointer, a card of the
// candidate list, and the monster an equip card goes to.
#include "effects/candidates/candidates.h"
#include "effects/rules/rule_slots.h"
#include "effects/targets/machine_steps.h"
#include "effects/targets/targets.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/state/board_lists.h"

namespace effects {

using namespace engine;
using namespace steps;

namespace {

inline constexpr u32 kCandidatesPrompt = 94;
inline constexpr u32 kTetherPrompt = 67;

// Records the list entry under the choice cursor as its CardWord: false when
// the cursor is on no entry.
bool record_cursor_entry(Duel& duel, ChainLink& link, int highlight_player) {
  // Both a missing entry and an entry with card index 0 count as no pick, and the link is then
  // left untouched.
  const CardWord* entry = choice_cursor_entry(duel);
  if (!entry || card_word_index(*entry) == 0) return false;
  show_list_pick(duel, *entry, highlight_player);
  eff_add_card_word_target(link, *entry);
  return true;
}

}  // namespace

void steps::show_list_pick(Duel& duel, CardWord card, int highlight_player) {
  const int owner = card_word_owner(card);
  const int player = highlight_player < 0 ? owner : highlight_player;
  // Posted before the highlight, which points at the graveyard with index 0: the card must be on
  // top by then, or another card would be highlighted.
  evt_post(duel, event_code_word(EVT_GRAVE_TOP, owner), card_word_number(duel, card), static_cast<u16>(card >> 16),
           static_cast<u16>(owner));
  evt_post(duel, event_code_word(EVT_CARD_HIGHLIGHT, player), static_cast<u16>(player), LOC_GRAVEYARD, 0);
}

// The first tick clears old targets and shows the prompt; later ticks poll the pointer until it
// answers 1 or -1. With nothing to target it answers 1 at once, leaving the link without targets.
int eff_select_target_generic(Duel& duel, ChainLink& link) {
  if (step(duel) == 0) {
    eff_clear_targets(link);
    if (eff_count_targets(duel, link) == 0) return 1;
    eff_show_target_prompt(duel, link);
    return go(duel, 1);
  }
  return pick_by_filter(duel, link, mask::kAnything);
}

// Steps are counted from first_step, so a caller can run steps of its own before these. The link
// receives a CardWord, stored as two target words, not a zone.
int eff_select_from_candidates(Duel& duel, ChainLink& link, int first_step) {
  const int player = eff_link_player(link);
  const CardNumber number = eff_link_number(duel, link);
  if (eff_cpu_side(duel, link)) {
    eff_clear_targets(link);
    // A negative answer means the CPU chose nothing. Otherwise its choice is read from the same
    // cursor the human's window uses, and -1 highlights it for the card's owner.
    if (duel.io.rules->cpu_choose_candidate(duel, player, link.card & card_word_bits::kIndexMask, 0) >= 0)
      record_cursor_entry(duel, link, -1);
    return 1;
  }
  switch (step(duel) - first_step) {
    case 0:
      eff_clear_targets(link);
      if (eff_count_candidates(duel, player, number, 0) == 0) return 1;
      duel_set_message(duel, TextId{kCandidatesPrompt});
      return go(duel, first_step + 1);
    // Opens the window one tick after the message was set.
    case 1:
      open_card_choice(duel, player, kChoiceOnePick, number, 0);
      return go(duel, first_step + 2);
    default:
      // A window closed without a pick is the human backing out.
      return record_cursor_entry(duel, link, player) ? 1 : -1;
  }
}

int eff_select_equip_target(Duel& duel, ChainLink& link) {
  // Tested on every tick, not only the first, so the machine also ends if the last legal target
  // disappears while the human is still choosing.
  if (link_source_kind(link) == SOURCE_OFF_FIELD || eff_count_targets(duel, link) == 0) return 1;
  if (eff_cpu_side(duel, link)) return cpu_select_target(duel, link, nullptr, CpuTarget::kEquipHolder);
  if (step(duel) == 0) {
    // This card asks through a dialog that names another card; the others only set a message.
    if (eff_link_number(duel, link) == card::kDeathStealsViaTether) {
      eff_ask_named(duel, kTetherPrompt, card::kControlTether, DLG_OK);
    } else {
      duel_set_message(duel, TextId{kEquipPrompt});
    }
    eff_clear_targets(link);
    return go(duel, 1);
  }
  return pick_by_filter(duel, link, mask::kFaceUpMonster);
}

}  // namespace effects
