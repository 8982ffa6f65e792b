// The board of the one duel that runs: DuelState with its two PlayerBlocks and
// their 144-byte zone records, the words the engine and the duel screen
// exchange (ScreenLink), the screen's choice list and the two deck slots.
// The layouts are fixed: replays and LAN peers rely on them.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/card_word.h"

namespace engine {

inline constexpr int kZoneLinkCapacity = 32;

struct ZoneRecord {
  CardWord card;          // card index 0 = the zone is empty
  u16 placement_serial;   // DuelState.placement_counter when placed
  u16 state;              // zone_state bits
  u16 counter;            // a counter word of the card
  u16 link_count;         // 0..32
  std::array<u16, kZoneLinkCapacity> link_value;
  std::array<u16, kZoneLinkCapacity> link_info;  // kind, turns left, parameter
  u32 zone_flags;         // zone_flag bits; on record 11 the player's status flags
};
static_assert(sizeof(ZoneRecord) == 144);
static_assert(offsetof(ZoneRecord, placement_serial) == 4);
static_assert(offsetof(ZoneRecord, state) == 6);
static_assert(offsetof(ZoneRecord, counter) == 8);
static_assert(offsetof(ZoneRecord, link_count) == 10);
static_assert(offsetof(ZoneRecord, link_value) == 12);
static_assert(offsetof(ZoneRecord, link_info) == 76);
static_assert(offsetof(ZoneRecord, zone_flags) == 140);

inline constexpr int kHandCapacity = 80;
// The most cards a hand keeps at the end of its player's turn.
inline constexpr int kHandLimit = 6;
inline constexpr int kDeckCapacity = 80;
inline constexpr int kExtraDeckCapacity = 15;
inline constexpr int kGraveyardCapacity = 95;
inline constexpr int kRemovedCapacity = 95;
inline constexpr u16 kStartingLifePoints = 8000;

struct PlayerBlock {
  u16 life_points;
  u16 next_card_serial;
  u8 hand_count;
  u8 deck_count;
  u8 graveyard_count;
  u8 extra_deck_count;
  u8 removed_count;
  u8 loss_flags;          // loss_flag bits
  u16 battle_word;        // attack-ready mask
  u16 attacked_mask;
  std::array<ZoneRecord, kZoneRecordCount> zones;  // 0-4 monster, 5-9 spell/trap, 10 field, 11 player
  std::array<CardWord, kHandCapacity> hand;
  std::array<CardWord, kDeckCapacity> deck;        // index 0 is the top card
  std::array<CardWord, kExtraDeckCapacity> extra_deck;
  std::array<CardWord, kGraveyardCapacity> graveyard;  // the last entry is the top
  std::array<CardWord, kRemovedCapacity> removed;
  std::array<u16, kRemovedCapacity> removed_marks;

  u32& status_flags() { return zones[kPlayerRecordZone].zone_flags; }
  u32 status_flags() const { return zones[kPlayerRecordZone].zone_flags; }
};
static_assert(offsetof(PlayerBlock, hand_count) == 4);
static_assert(offsetof(PlayerBlock, loss_flags) == 9);
static_assert(offsetof(PlayerBlock, battle_word) == 10);
static_assert(offsetof(PlayerBlock, attacked_mask) == 12);
static_assert(offsetof(PlayerBlock, zones) == 16);
static_assert(offsetof(PlayerBlock, hand) == 16 + 12 * 144);
static_assert(offsetof(PlayerBlock, deck) == offsetof(PlayerBlock, hand) + 80 * 4);
static_assert(offsetof(PlayerBlock, extra_deck) == offsetof(PlayerBlock, deck) + 80 * 4);
static_assert(offsetof(PlayerBlock, graveyard) == offsetof(PlayerBlock, extra_deck) + 15 * 4);
static_assert(offsetof(PlayerBlock, removed) == offsetof(PlayerBlock, graveyard) + 95 * 4);
static_assert(offsetof(PlayerBlock, removed_marks) == offsetof(PlayerBlock, removed) + 95 * 4);
static_assert(sizeof(PlayerBlock) == 3396);

// The pending request to a player (its kinds and handlers belong to the
// request step).
struct PlayerRequest {
  u16 state;  // bit 0 answered on the peer, bit 1 pending, bit 2 player, bits 3-8 kind, 9-15 step
  std::array<u16, 8> args;
  std::array<u16, 8> result;
};
static_assert(sizeof(PlayerRequest) == 34);

struct DuelState {
  u16 placement_counter;
  std::array<PlayerBlock, 2> players;
  u32 duel_flags;     // duel_flag bits
  u32 destroy_mask;   // bit zone + 16 * player: the card is on its way out
  u16 field_state;    // bits 0-3 field code, bit 4 decided
  u16 turn_count;
  u16 turn_word;      // turn_word bits
  u16 flow_word;      // high byte top-level state, low byte its sub-step
  u16 phase_word;     // low byte turn-step procedure, high byte its step
  u32 phase_work;     // low half work bits, high half the chosen card's index
  u16 action_mask;
  std::array<u16, 4> action_choice;
  u16 event_pump;     // high byte the pump's step, low byte a CardHandle
  PlayerRequest request;
};
static_assert(offsetof(DuelState, players) == 4);
static_assert(offsetof(DuelState, duel_flags) == 4 + 2 * 3396);
static_assert(offsetof(DuelState, destroy_mask) == 6800);
static_assert(offsetof(DuelState, field_state) == 6804);
static_assert(offsetof(DuelState, turn_count) == 6806);
static_assert(offsetof(DuelState, turn_word) == 6808);
static_assert(offsetof(DuelState, flow_word) == 6810);
static_assert(offsetof(DuelState, phase_word) == 6812);
static_assert(offsetof(DuelState, phase_work) == 6816);
static_assert(offsetof(DuelState, action_mask) == 6820);
static_assert(offsetof(DuelState, action_choice) == 6822);
static_assert(offsetof(DuelState, event_pump) == 6830);
static_assert(offsetof(DuelState, request) == 6832);
static_assert(sizeof(DuelState) == 6868);

// The words the engine and the duel screen exchange.
struct ScreenLink {
  u16 flags;  // bit 0 cleared before every event is played
  u32 pointer_player, pointer_location, pointer_index;
  u32 cursor_player, cursor_location, cursor_index;
  u32 saved_player, saved_location, saved_index;
  u16 move_request;  // bit 0 pending, bits 1-7 kind, high byte step
  u32 move_card;
  LocationWord move_from;
  LocationWord move_to;
};
static_assert(offsetof(ScreenLink, pointer_player) == 4);
static_assert(offsetof(ScreenLink, move_request) == 40);
static_assert(offsetof(ScreenLink, move_card) == 44);
static_assert(offsetof(ScreenLink, move_from) == 48);
static_assert(sizeof(ScreenLink) == 52);

// The duel screen's one choice-candidate list.
inline constexpr int kChoiceCapacity = 128;
struct ChoiceList {
  u16 header;  // bit 0 player, bits 1-15 choice kind
  u16 cursor;  // entry index, 0xFFFF none
  std::array<CardWord, kChoiceCapacity> entries;
  std::array<u16, kChoiceCapacity> entry_tags;  // bits 0-4 pile, bits 8-15 pick number
  u32 count;
};
static_assert(sizeof(ChoiceList) == 4 + 512 + 256 + 4);

// One deck slot of card indexes (slot 0 the local player's deck).
struct DeckSlot {
  std::array<u16, 80> main{};
  std::array<u16, 15> side{};
  std::array<u16, 15> extra{};
  u16 main_count = 0;
  u16 side_count = 0;
  u16 extra_count = 0;

  friend bool operator==(const DeckSlot&, const DeckSlot&) = default;
};
static_assert(sizeof(DeckSlot) == 226);

}  // namespace engine
