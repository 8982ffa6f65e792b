// The two deck slots of the game: slot 0 the local player's deck (the saved
// deck between duels), slot 1 the opponent's. A deck is the engine's deck
// record: main, side and extra lists of card indexes with their counts.
#pragma once

#include "shell/save/deck_record.h"

inline constexpr int kMainDeckCapacity = static_cast<int>(kMainCardCapacity);
inline constexpr int kSideDeckCapacity = static_cast<int>(kSideCardCapacity);
inline constexpr int kExtraDeckCapacity = static_cast<int>(kExtraCardCapacity);
