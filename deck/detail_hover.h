// The deck screens show the card under a resting pointer in their card
// detail: once the pointer has stood still for four frames over a card
// sprite (not while the editor replaces the deck), the sprite's card is
// shown; a pointer resting longer sets nothing more.
#pragma once

#include "deck/editor/deck_editor.h"
#include "card_view/card_info_panel.h"

class CDetailHover {
 public:
  // Counting starts again from the pointer's place now.
  void Reset();
  // Once a frame, first in the screen's frame.
  void Step(const CDeckEditor& editor, duel_screen::CCardInfoPanel& detail);
  // The keys moved the pointer: the next automatic update waits longer.
  void Hold() { m_restCount = -6; }
  // Frames the pointer has stood still.
  int GetRestCount() const { return m_restCount; }

 private:
  int m_restCount = 0;
  int m_lastX = -1;
  int m_lastY = -1;
};

// The card the detail should show now: the hovered sprite's, when any row
// has sprites and the detail does not show it already; -1 otherwise.
int HoveredCardToShow(const CDeckEditor& editor, const duel_screen::CCardInfoPanel& detail);

// Shows the card in the detail when it is a card of the catalogue (1 to LastCardIndex()).
void ShowCatalogueCard(duel_screen::CCardInfoPanel& detail, int card);
