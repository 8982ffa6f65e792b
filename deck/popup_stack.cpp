#include "deck/popup_stack.h"

#include <algorithm>

#include "deck/deck_popups.h"
#include "deck/filter_popup.h"
#include "shell/input/game_mouse.h"

CDeckPopupStack* g_DeckPopupStack = nullptr;

namespace {

// The notice popup's variant of each notice kind.
int NoticeVariantOf(int kind) {
  switch (kind) {
    case DECK_POPUP_DECK_ERROR: return 1;
    case DECK_POPUP_SWAP_DECK_ERROR: return 2;
    case DECK_POPUP_SWAP_LIMIT: return 3;
    case DECK_POPUP_BANNED_CARD: return 4;
    case DECK_POPUP_BANNED_DECK: return 5;
    default: return -1;
  }
}

}  // namespace

CDeckPopupStack::~CDeckPopupStack() {
  if (g_DeckPopupStack == this) g_DeckPopupStack = nullptr;
}

CPopup* CDeckPopupStack::Open(int kind, int x, int y) {
  CGameMouse* mouse = GetMouse();
  CPopup* popup = nullptr;
  if (const int variant = NoticeVariantOf(kind); variant >= 0) {
    popup = new CNoticePopup(mouse, variant, x, y);
  } else if (kind == DECK_POPUP_FILTER) {
    popup = new CFilterPopup(mouse, x, y);
  } else if (kind == DECK_POPUP_REPLAY_QUESTION) {
    popup = new CConfirmPopup(1, mouse, x, y);
  }
  // The file selectors (import, export, replay load and save) join here
  // when the file selector is built.
  return Push(popup);
}

CPopup* CDeckPopupStack::Push(CPopup* popup) {
  if (popup == nullptr) return nullptr;
  return m_popups.PushOwned(popup);
}

void CDeckPopupStack::DropClosed() {
  m_popups.erase(std::remove_if(m_popups.begin(), m_popups.end(),
                                [](const CLinkedPtr<CPopup>& p) {
                                  return p.Get() != nullptr && p->GetState() == POPUP_CLOSED;
                                }),
                 m_popups.end());
}
