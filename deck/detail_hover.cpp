/*
 * Watches for a resting pointer and puts the card under it into the card detail. Step compares the
 * pointer's place with that of the last frame and counts the frames without movement. When the
 * count is right it asks HoveredCardToShow for a card; its -1 fails the catalogue check, so
 * nothing is set.
 */
#include "deck/detail_hover.h"

#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"

namespace {

// The pointer has rested once the count passes from this to the next.
constexpr int kRestFrames = 3;

bool IsCatalogueCard(int card) { return card >= 1 && card <= LastCardIndex(); }

}  // namespace

void CDetailHover::Reset() {
  m_restCount = 0;
  if (g_Mouse != nullptr) g_Mouse->GetPosition(&m_lastX, &m_lastY);
}

void CDetailHover::Step(const CDeckEditor& editor, duel_screen::CCardInfoPanel& detail) {
  int x = 0, y = 0;
  if (g_Mouse != nullptr) g_Mouse->GetPosition(&x, &y);
  if (editor.GetReplaceState() == 0 && x == m_lastX && y == m_lastY) {
    const int before = m_restCount++;
    // The test is for equality, so one rest sets at most one card: counting from 0 the fourth
    // still frame passes, after Hold's -6 the tenth.
    if (before == kRestFrames && g_HoveredSprite != nullptr) {
      const int card = HoveredCardToShow(editor, detail);
      if (IsCatalogueCard(card) && g_HoveredSprite->IsAlive()) detail.SetCard(card);
    }
  } else {
    m_restCount = 0;
  }
  m_lastX = x;
  m_lastY = y;
}

int HoveredCardToShow(const CDeckEditor& editor, const duel_screen::CCardInfoPanel& detail) {
  bool anySprites = false;
  for (int row = 0; row < kDeckRowCount; ++row) anySprites = anySprites || !editor.GetRow(row).sprites.empty();
  if (!anySprites || g_HoveredSprite == nullptr) return -1;
  const int card = g_HoveredSprite->GetCard();
  return card != detail.GetRequestedCard() ? card : -1;
}

void ShowCatalogueCard(duel_screen::CCardInfoPanel& detail, int card) {
  if (IsCatalogueCard(card)) detail.SetCard(card);
}
