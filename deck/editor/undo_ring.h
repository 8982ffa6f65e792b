// The deck editor's move history: the last moves of card copies between the
// rows, kept in a ring of nine slots so that eight of them can be undone and
// redone.
#pragma once

#include <array>
#include <vector>

// One move: the cards of the copies that moved, in the order they moved, and
// the rows they left and entered.
struct UndoSnapshot {
  std::vector<int> cards;
  int from = -1;
  int to = -1;
};

class UndoRing {
 public:
  static constexpr int kSlots = 9;

  // A new move after the cursor; the moves that could have been redone are
  // gone, and the oldest move makes way when the ring is full.
  void Push(UndoSnapshot snapshot);
  // The move to undo (the cursor then steps back), or null when none is left.
  const UndoSnapshot* Back();
  // The move to redo (the cursor steps forward to it), or null.
  const UndoSnapshot* Forward();
  // Empty again (a deck file was loaded).
  void Clear();

 private:
  static int Next(int slot) { return (slot + 1) % kSlots; }

  std::array<UndoSnapshot, kSlots> m_slots;
  int m_cursor = 0;
  int m_newest = 0;
  // The slot at the oldest index is never replayed.
  int m_oldest = 0;
};
