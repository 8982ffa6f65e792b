// The popups of a deck screen, opened by kind and held until they have
// closed. While the stack holds any popup the screen under it takes no
// input. The deck construction and deck swap scenes each own one;
// g_DeckPopupStack names the one of the scene made last, so that the deck
// editor that serves both can open popups; the owning scene clears it when
// it is destroyed.
#pragma once

#include <cstddef>

#include "platform/app/linked_ptr.h"
#include "shell/widgets/popup.h"

enum DeckPopupKind : int {
  DECK_POPUP_IMPORT = 1,
  DECK_POPUP_EXPORT = 2,
  DECK_POPUP_DECK_ERROR = 3,
  DECK_POPUP_SWAP_DECK_ERROR = 4,
  DECK_POPUP_FILTER = 5,
  DECK_POPUP_SWAP_LIMIT = 6,
  DECK_POPUP_REPLAY_LOAD = 7,
  DECK_POPUP_REPLAY_SAVE = 8,
  DECK_POPUP_REPLAY_QUESTION = 9,
  DECK_POPUP_BANNED_CARD = 10,
  DECK_POPUP_BANNED_DECK = 11,
};

class CDeckPopupStack {
 public:
  CDeckPopupStack() = default;
  // Deletes the popups it still holds; g_DeckPopupStack no longer names it.
  ~CDeckPopupStack();
  CDeckPopupStack(const CDeckPopupStack&) = delete;
  CDeckPopupStack& operator=(const CDeckPopupStack&) = delete;

  // A new popup of the kind, centred on the point, with the game's mouse as
  // its pointer device; the stack owns it. The file selectors (import,
  // export, replay load and save) list the deck files and stand at the
  // screen's centre whatever the point. Null for a kind that opens nothing.
  CPopup* Open(int kind, int x, int y);
  // Holds a popup made by the screen (a warning with its own text) like
  // the ones opened by kind; the stack owns it. Returns it.
  CPopup* Push(CPopup* popup);
  // Deletes every popup that has closed; the others keep their order. Once
  // per frame, after the task update pass: an owner reads a popup's answer
  // before this call.
  void DropClosed();

  bool IsEmpty() const { return m_popups.empty(); }
  std::size_t Size() const { return m_popups.size(); }
  CPopup* operator[](std::size_t index) const { return m_popups[index].Get(); }

 private:
  CLinkedPtrVector<CPopup> m_popups;
};

extern CDeckPopupStack* g_DeckPopupStack;
