/*
 * Three indices walk one ring; cursor equal to oldest means nothing to undo, cursor equal to
 * newest nothing to redo.
 */
#include "deck/editor/undo_ring.h"

#include <utility>

void UndoRing::Push(UndoSnapshot snapshot) {
  m_cursor = Next(m_cursor);
  m_slots[static_cast<std::size_t>(m_cursor)] = std::move(snapshot);
  m_newest = m_cursor;
  // Eight pushes reach slot 8; the ninth wraps to 0, so the oldest index moves to 1.
  if (m_cursor == m_oldest) m_oldest = Next(m_oldest);
}

const UndoSnapshot* UndoRing::Back() {
  if (m_cursor == m_oldest) return nullptr;
  const UndoSnapshot* snapshot = &m_slots[static_cast<std::size_t>(m_cursor)];
  m_cursor = m_cursor == 0 ? kSlots - 1 : m_cursor - 1;
  return snapshot;
}

const UndoSnapshot* UndoRing::Forward() {
  if (m_cursor == m_newest) return nullptr;
  m_cursor = Next(m_cursor);
  return &m_slots[static_cast<std::size_t>(m_cursor)];
}

void UndoRing::Clear() {
  m_cursor = 0;
  m_newest = 0;
  m_oldest = 0;
}
