// The request record of a player and its posting: a rule that needs a
// decision writes one request, which the request step runs (turn/requests.h);
// and the pointer tests through which a human picks a card.
#pragma once

#include <array>
#include <span>

#include "engine/state/duel.h"

namespace engine {

enum RequestKind : int {
  REQ_DISCARD = 1,
  REQ_DISCARD_FILTERED = 2,
  REQ_DISCARD_RANDOM = 3,
  REQ_RANDOM_HAND_CARD = 4,
  REQ_PICK_OPPONENT_HAND = 5,
  REQ_PICK_HAND_CARD = 6,
  REQ_VIEW_OPPONENT_DECK = 7,
  REQ_TRIBUTE = 8,
  REQ_DECLARE_TYPE = 9,
  REQ_DECLARE_ATTRIBUTES = 10,
  REQ_CHOOSE_CARD_ID = 11,
  REQ_CHOOSE_CANDIDATE = 12,
  REQ_YES_NO = 13,
  REQ_BATTLE = 14,
};

// What the engine posts of each kind, read by the posting (which kinds are
// handed to the other machine of a LAN duel) and by the machine that takes a
// request handed over (which kinds and argument words it accepts).
enum class RequestArg : u8 {
  Free,             // a count, a flag word or a zone ref the handler bounds itself
  CardIndex,        // a card of the card tables by index
  Number,           // a card by number
  CardIndexOrNone,  // 0, or a card by index
  Listed,           // a value of a card choice: a hand position, or a card by index or number
  MarkAttacked,     // 0 or 1
};
struct RequestShape {
  bool handed_over = false;       // posted for the other player, his machine runs it
  bool turn_player_only = false;  // only ever posted for the turn player
  std::array<RequestArg, 8> args{};
};
// The shape of a kind the engine posts; null for any other kind.
const RequestShape* request_shape(int kind);

// PlayerRequest.state
namespace request_state {
inline constexpr u16 kRemote = 1u << 0;  // answered on the other machine of a LAN duel
inline constexpr u16 kPending = 1u << 1;
inline constexpr u16 kPlayer = 1u << 2;
inline constexpr int kKindShift = 3;
inline constexpr u16 kKindMask = 0x3Fu << kKindShift;
inline constexpr int kStepShift = 9;
inline constexpr u16 kStepMask = 0x7Fu << kStepShift;
}  // namespace request_state

// Discard filters (args[1] of the discard kinds).
namespace discard_filter {
inline constexpr u16 kMonstersOnly = 1u << 0;
inline constexpr u16 kByCause = 1u << 1;
inline constexpr u16 kNoSpells = 1u << 2;
inline constexpr u16 kSpellsOnly = 1u << 3;
inline constexpr u16 kWithoutCause = 1u << 4;
}  // namespace discard_filter

// Target masks of the pointer: the low half for the local player's cards,
// the high half for the opponent's.
namespace target_mask {
inline constexpr u32 kHand = 1u << 0;
inline constexpr u32 kSetSpell = 1u << 1;
inline constexpr u32 kFaceUpSpell = 1u << 2;
inline constexpr u32 kFaceUpTrap = 1u << 3;
inline constexpr u32 kFaceDown = 1u << 4;
inline constexpr u32 kFaceUp = 1u << 5;
inline constexpr u32 kAttack = 1u << 6;
inline constexpr u32 kDefence = 1u << 7;
inline constexpr u32 kAnyMonster = 0xF0;
inline constexpr u32 kAllMonsters = kAnyMonster | kAnyMonster << 16;
inline constexpr u32 kOpponentHand = kHand << 16;
}  // namespace target_mask

// The request's parts.
inline int req_kind(const Duel& duel) {
  return (duel.rec.state.request.state & request_state::kKindMask) >> request_state::kKindShift;
}
inline int req_player(const Duel& duel) { return (duel.rec.state.request.state & request_state::kPlayer) ? 1 : 0; }
inline bool req_pending(const Duel& duel) { return duel.rec.state.request.state & request_state::kPending; }

// Posting. Each writes the player and the kind and forwards the request.
void req_post(Duel& duel, int player, int kind, u16 arg, u16 value);
void req_post_values(Duel& duel, int player, int kind, std::span<const u16> values);
void req_forward(Duel& duel);

void req_discard(Duel& duel, int player, int count, bool monsters_only, bool by_cause);
void req_discard_filtered(Duel& duel, int player, int count, bool monsters_only, bool spells_only);
// A random discard still pending for the player takes the count on.
void req_discard_random(Duel& duel, int player, int cause, int count);
void req_random_hand_card(Duel& duel, int player, int flag, int count);
void req_pick_opponent_hand(Duel& duel, int player);
void req_pick_hand_card(Duel& duel, int player, u16 card_index);
void req_view_opponent_deck(Duel& duel, int player);
void req_tribute(Duel& duel, int player, ZoneRef excluded, int count);
void req_declare_type(Duel& duel, int player, u16 card_index);
void req_declare_attributes(Duel& duel, int player, int count, u8 allowed_mask);
// `values` holds up to seven card numbers.
void req_choose_card_id(Duel& duel, int player, u16 card_index, std::span<const u16> values);
void req_choose_candidate(Duel& duel, int player, u16 card_index, int list_kind);
void req_yes_no(Duel& duel, int player, CardNumber card_number);
void req_yes_no_named(Duel& duel, int player, CardNumber card_number, u16 named_card_index);
void req_battle(Duel& duel, int value);

// A step that waits for the human's pick looks at the pointer: counted for
// the duel screen, which shows what to pick while the count rises
// (req_pointer_on_target counts itself; a step that picks an empty zone
// calls this).
inline void req_note_pick_poll(const Duel& duel) { ++duel.pick_polls; }
// A step looked at the click of the tick (req_take_confirm counts itself).
inline void req_note_click_read(const Duel& duel) { ++duel.click_reads; }

// The pointer. Whether the card at a place passes a target mask.
bool req_location_matches(const Duel& duel, int player, int location, int index, u32 mask);
// Whether the pointer rests on a card sprite whose place passes the mask.
bool req_pointer_on_target(const Duel& duel, u32 mask);
// Keeps the focused card highlighted; the confirm bits of the commands.
u32 req_take_confirm(Duel& duel);

}  // namespace engine
