#include "deck/popup_stack.h"

#include <algorithm>

#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "deck/filter_popup.h"
#include "shell/input/game_mouse.h"
#include "shell/save/save_archive.h"
#include "shell/save/system_file.h"

CDeckPopupStack* g_DeckPopupStack = nullptr;

namespace {

// The notice popup's variant of each notice kind.
int NoticeVariantOf(int kind) {
  switch (kind) {
    case DECK_POPUP_DECK_ERROR: return kDeckErrorNotice;
    case DECK_POPUP_SWAP_DECK_ERROR: return 2;
    case DECK_POPUP_SWAP_LIMIT: return 3;
    case DECK_POPUP_BANNED_CARD: return 4;
    case DECK_POPUP_BANNED_DECK: return 5;
    default: return -1;
  }
}

// The file selector's mode of each file kind.
int FileModeOf(int kind) {
  switch (kind) {
    case DECK_POPUP_IMPORT: return FILE_MODE_DECK_IMPORT;
    case DECK_POPUP_EXPORT: return FILE_MODE_DECK_EXPORT;
    case DECK_POPUP_REPLAY_LOAD: return FILE_MODE_REPLAY_LOAD;
    case DECK_POPUP_REPLAY_SAVE: return FILE_MODE_REPLAY_SAVE;
    default: return -1;
  }
}

// Deck files are read from and written to the common data folder; with a
// trunk file's collection in use, the folder that trunk came from.
std::string DeckFileFolder() {
  if (!IsSystemFileForeign()) return std::string(kCommonFolderName);
  return g_SaveArchive != nullptr ? g_SaveArchive->TrunkFolder() : std::string();
}

// Every file selector of the stack is centred on the screen.
constexpr int kSelectorX = 400;
constexpr int kSelectorY = 300;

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
  } else if (const int mode = FileModeOf(kind); mode >= 0) {
    auto* selector = new CFileSelector(mouse, kFileSelectorSortKey);
    selector->Open(mode, kSelectorX, kSelectorY, DeckFileFolder(), kDeckFilePattern);
    selector->Open();
    popup = selector;
  }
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
