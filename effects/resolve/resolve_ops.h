// What every resolve machine shares: its step word and counters, the link's
// terms (its player, zone, targets, whether it is negated or still in
// place), the entry tests, and the building blocks that ask or show
// something (a yes/no question, a coin call, a look at a set card).
//
// A resolve machine is called once per engine tick while the duel is idle
// and answers the next step in the low byte; 0 ends it. The first call runs
// kResolveStart; the machine's further steps count down from there, one name
// per place in the machine (kResolveStep2 is the step after the start), and
// a machine that names its steps defines them from these. A step that names
// none of the machine's own steps (kResolveAfterEvents) makes the next call
// answer 0, so the machine ends once everything it posted has been played.
// Every step writes all it needs later into the step word, the flags word
// or the link's work words before it returns.
#pragma once

#include <optional>

#include "effects/rules/rule_slots.h"
#include "effects/targets/target_ops.h"
#include "engine/actions/board_words.h"
#include "engine/state/board_basics.h"
#include "engine/state/chain_state.h"

namespace effects {

using engine::ZoneMask;

inline constexpr u16 kResolveDone = 0;
// Ends the machine one call later, after its events have been played.
inline constexpr u16 kResolveAfterEvents = 1;
inline constexpr u16 kResolveStart = engine::kEffectStepStart;
inline constexpr u16 kResolveStep2 = kResolveStart - 1;
inline constexpr u16 kResolveStep3 = kResolveStart - 2;
inline constexpr u16 kResolveStep4 = kResolveStart - 3;
inline constexpr u16 kResolveStep5 = kResolveStart - 4;
inline constexpr u16 kResolveStep6 = kResolveStart - 5;
inline constexpr u16 kResolveStep7 = kResolveStart - 6;
inline constexpr u16 kResolveStep8 = kResolveStart - 7;
inline constexpr u16 kResolveStep9 = kResolveStart - 8;
inline constexpr u16 kResolveStep10 = kResolveStart - 9;
inline constexpr u16 kResolveStep11 = kResolveStart - 10;

// ---- the step word and the machine's counters --------------------------------------

inline int resolve_step(const Duel& duel) { return engine::chain_effect_step(duel.rec.chain); }
// The high byte of the step word: a counter or a saved index of the machine.
inline int resolve_counter(const Duel& duel) { return duel.rec.chain.effect_step >> 8; }
inline void set_resolve_counter(Duel& duel, int value) {
  u16& word = duel.rec.chain.effect_step;
  word = static_cast<u16>((word & 0x00FF) | (value & 0xFF) << 8);
}
// The low byte of the flags word (its high byte is the cost step).
inline int resolve_flags(const Duel& duel) { return duel.rec.chain.effect_flags & 0xFF; }
inline void set_resolve_flags(Duel& duel, int value) {
  u16& word = duel.rec.chain.effect_flags;
  word = static_cast<u16>((word & 0xFF00) | (value & 0xFF));
}

// ---- the link's terms ---------------------------------------------------------------

// Info bit 4 at resolution: a counter card (card::kTrapShield) marked the link so that set
// traps it looks at are spared. (The same bit marks a cost still owed while
// the link is built; it is cleared before the link resolves.)
inline constexpr u16 kSetTrapsSpared = 1u << 4;

// P, the link's player, and the opponent.
inline int link_player(const ChainLink& link) { return eff_link_player(link); }
inline int link_opponent(const ChainLink& link) { return engine::opponent_of(eff_link_player(link)); }
// Z, the link's zone (or list code).
inline int link_zone(const ChainLink& link) { return engine::link_location(link); }
inline bool link_negated(const ChainLink& link) { return link.info & engine::chain_info::kNegated; }
// The link's card index (its number is eff_link_number).
inline u16 link_card_index(const ChainLink& link) { return link.card & engine::card_word_bits::kIndexMask; }
// Z << 8 | P: the place of the link's card as a zone ref.
inline ZoneRef link_zone_ref(const ChainLink& link) { return engine::make_zone_ref(link_player(link), link_zone(link)); }
// Zone Z of P still holds the link's card.
bool link_in_place(const Duel& duel, const ChainLink& link);

// A target entry that still names the card chosen for it. A target that left
// the field, changed sides or was replaced by another card is no target: the
// machine never acts on whatever card now stands in its zone.
struct ZoneAt {
  int player;
  int zone;
};
std::optional<ZoneAt> valid_target(const Duel& duel, const ChainLink& link, int i);

// ---- board reads the machines share ----------------------------------------------------

bool zone_occupied(const Duel& duel, int player, int zone);
bool zone_is_face_up(const Duel& duel, int player, int zone);
bool zone_in_defence(const Duel& duel, int player, int zone);
// The printed type of the zone's card (21 a trap, 22 a spell); 0 for none.
int zone_printed_type(const Duel& duel, int player, int zone);
inline bool zone_holds_trap(const Duel& duel, int player, int zone) {
  return zone_printed_type(duel, player, zone) == engine::kTypeTrap;
}
// Monster zones 0-4 of the player as a zone mask.
constexpr ZoneMask monster_zones_mask(int player) { return 0x1Fu << (16 * (player & 1)); }

// ---- who answers, and the questions ------------------------------------------------

bool resolve_cpu(const Duel& duel, int player);
// A yes/no question to P: the CPU answers `cpu_answer` at once; a human gets
// the text (with the name of `named_card` for its "%s" when nonzero). The
// next step reads resolve_answered_yes.
void resolve_ask_yes_no(Duel& duel, const ChainLink& link, u32 text_id, bool cpu_answer, CardNumber named_card = kNoCard);
// The same question to another player than P.
void resolve_ask_player_yes_no(Duel& duel, int player, u32 text_id, bool cpu_answer, CardNumber named_card = kNoCard);
bool resolve_answered_yes(const Duel& duel);

// The coin call: the CPU calls at random, a human through the coin dialog.
void resolve_coin_call(Duel& duel, const ChainLink& link);
// The toss after the call: posts the coin event; true when the call was right.
bool resolve_coin_toss(Duel& duel, const ChainLink& link);

// A look at a set card: its face is shown, its card is shown, and the duel
// waits 15 frames for `event_player`. resolve_unpeek turns the picture back.
void resolve_peek(Duel& duel, int player, int zone, int event_player);
void resolve_unpeek(Duel& duel, int player, int zone);

// EVT_CARD_HIGHLIGHT for `event_player`: the card in the player's zone is
// the one the effect acts on.
void resolve_highlight(Duel& duel, int event_player, int player, int zone);

// EVT_ZONE_USE_FLAG for P's zone Z: the card's once-per-turn use is spent.
void resolve_clear_use_flag(Duel& duel, const ChainLink& link);
// EVT_WAIT_FRAMES for the player.
void resolve_wait(Duel& duel, int player, int frames);

// ---- piles, choices and summons ---------------------------------------------------------

// Posts an event for the player.
void resolve_post(Duel& duel, u16 code, int player, u16 param1 = 0, u16 param2 = 0, u16 param3 = 0);
// The same with a card number in the first parameter.
inline void resolve_post(Duel& duel, u16 code, int player, CardNumber card, u16 param2 = 0, u16 param3 = 0) {
  resolve_post(duel, code, player, engine::card_number_value(card), param2, param3);
}
// A message to a human P (with an OK button); a CPU side is told nothing.
void resolve_tell(Duel& duel, int player, u32 text_id);
// The player's deck is shuffled (the seed travels in the event).
void resolve_shuffle_deck(Duel& duel, int player);
// The first copy of the card number from the top of the deck goes to the
// hand and is shown there (with its card shown first when `show_info`);
// false when the deck holds none.
bool resolve_search_to_hand(Duel& duel, int player, CardNumber card_number, bool show_info = true);
// The player may special summon now and has a free monster zone.
bool resolve_may_special_summon(const Duel& duel, int player);

// The effect's candidates for the player (the choice list is filled); their number.
int resolve_candidates(Duel& duel, int player, CardNumber card_number, int value = 0);
// The CPU's pick among the effect's candidates: the cursor is set; false
// when it picked nothing.
bool resolve_cpu_pick(Duel& duel, int player, u16 card_index, int value = 0);
// The entry picked in the last choice (0 when none).
engine::CardWord resolve_picked(const Duel& duel);
// The picked entry came from the deck.
bool resolve_picked_from_deck(const Duel& duel);

// A card in a graveyard found by its handle: the player whose graveyard holds
// it and the card.
struct GraveCard {
  int holder;
  engine::CardWord card;
};
std::optional<GraveCard> resolve_grave_card(const Duel& duel, engine::CardHandle handle);

// The player's hand card under the pointer when the mask accepts it; -1
// otherwise.
int resolve_pointed_hand_card(const Duel& duel, u32 mask);
// The card index of the player's hand card; 0 past the hand.
u16 resolve_hand_card(const Duel& duel, int player, int index);

}  // namespace effects
