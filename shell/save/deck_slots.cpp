/*
 * Holds the storage for both deck slots, value-initialised at program start.
 */
#include "shell/save/deck_slots.h"

std::array<DeckRecord, 2> g_DeckSlots{};
