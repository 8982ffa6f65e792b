// A deck: the main, side and extra lists of card indexes, and its file form
// (card numbers, lists in the order main, extra, side) shared by deck files,
// replay files and trunk files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/state/card_lookup.h"
#include "engine/state/duel_state.h"

class ByteArchive;

inline constexpr std::size_t kMainCardCapacity = 80;
inline constexpr std::size_t kSideCardCapacity = 15;
inline constexpr std::size_t kExtraCardCapacity = 15;
// The fewest main cards a playable deck holds.
inline constexpr std::uint16_t kMinMainCards = 40;

// The engine's deck record: the same 226 bytes the duel reads.
using DeckRecord = engine::DeckSlot;

// Slot 0 the local player's deck, slot 1 the opponent's.
using DeckSlots = std::array<DeckRecord, 2>;
extern DeckSlots g_DeckSlots;

// Writes or reads the deck's file form by the archive's mode: for each list a
// u16 count, then that many card numbers. A count above the list's capacity
// is cut to it, and exactly the cut number of cards travels. Reading fills
// the entries past each count with 0 and stores card index 0 for a number
// that names no card. False when the bytes end first (the deck is then
// partly read: read into a copy).
bool TransferDeckRecord(ByteArchive& archive, DeckRecord& deck, const engine::CardLookup& cards);

// True when the two decks hold the same cards in each list, in whatever
// order: a deck shown on the deck screens comes back sorted, and a duel
// shuffles it.
bool HoldsTheSameCards(const DeckRecord& a, const DeckRecord& b);
