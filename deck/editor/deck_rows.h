// The deck editor's four rows: the main, side and extra deck and the trunk
// of owned cards.
#pragma once

enum DeckRow : int {
  DECK_ROW_MAIN = 0,
  DECK_ROW_SIDE = 1,
  DECK_ROW_EXTRA = 2,
  DECK_ROW_TRUNK = 3,
};
inline constexpr int kDeckRowCount = 4;
inline constexpr bool IsDeckRow(int row) { return row >= DECK_ROW_MAIN && row <= DECK_ROW_EXTRA; }
