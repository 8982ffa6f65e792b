// The two deck slots of the game: slot 0 the local player's deck (the saved
// deck between duels), slot 1 the opponent's. A deck is the engine's deck
// record: main, side and extra lists of card indexes with their counts.
#pragma once

#include <array>

#include "engine/state/duel_state.h"

using DeckRecord = engine::DeckSlot;

inline constexpr int kMainDeckCapacity = 80;
inline constexpr int kSideDeckCapacity = 15;
inline constexpr int kExtraDeckCapacity = 15;

extern std::array<DeckRecord, 2> g_DeckSlots;
