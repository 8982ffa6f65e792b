#include "deck/deck_edit_scene.h"

#include <algorithm>

#include "deck/deck_popups.h"
#include "deck/list/card_list_scene.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/core/task.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"
#include "shell/save/save_notices.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

CDeckEditScene* g_DeckEditScene = nullptr;

namespace {

constexpr const char* kSaveLayout = "deck_c/btn_Save.txt";
constexpr const char* kLoadLayout = "deck_c/btn_Load.txt";

// Game pad buttons 9 and 11: the export and import file selectors.
constexpr int kActionExport = 28;
constexpr int kActionImport = 30;

// While the trunk panel opens the deck rows give it this much room.
constexpr int kRowsNarrowing = 100;

}  // namespace

// --- CDeckEditScene --------------------------------------------------------------

CDeckEditScene::CDeckEditScene() {
  g_DeckScreen = this;
}

CDeckEditScene::~CDeckEditScene() {
  // The popups go before the editor: it must not reach back into its sort
  // popup (the game may close with the popup open).
  m_editor.AttachFilterPopup(nullptr);
  if (g_DeckEditScene == this) g_DeckEditScene = nullptr;
  if (g_DeckScreen == this) g_DeckScreen = nullptr;
  if (g_CursorLayer != nullptr && g_CursorLayer->GetShapeOverride() == kCursorOverrideRefusal) {
    g_CursorLayer->SetShapeOverride(0);
  }
}

void CDeckEditScene::Enter() {
  g_DeckEditScene = this;
  g_DeckScreen = this;
  g_DeckPopupStack = &m_popups;
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_wallpaper.LoadFromDataFolder(kWallpaperLayout);
  m_detail.SetLayout(CDeckCardDetail::kConstruction);
  const CLinkedPtr<CGameMouse> mouse = GameMouseHandle();
  m_back.Setup(kBackLayout, mouse);
  m_save.Setup(kSaveLayout, mouse);
  m_load.Setup(kLoadLayout, mouse);

  m_entryError = false;
  if (!IsSystemFileForeign()) {
    ReloadSystemFile();
    m_entryError = m_file.load && m_file.load() > 0;
  }
  m_editor.InitLists(EDIT_MODE_BUILD, true);
  m_trunk.SetEditor(&m_editor);
  m_trunk.ReapplyFilter();
  g_TrunkScrollPos = 0;
  m_hover.Reset();
  PlaySound(kMusic, kMusicParameter);
}

int CDeckEditScene::GetHoveredCardToShow() { return HoveredCardToShow(m_editor, m_detail); }

bool CDeckEditScene::KeyButtonCentre(int index, int* x, int* y) {
  CButton* const buttons[] = {&m_save, &m_load, &m_back};
  return index >= 0 && index < kKeyButtons && buttons[index]->GetLoadedCentre(x, y);
}

void CDeckEditScene::ShowCardDetail(int card) { ShowCatalogueCard(m_detail, card); }

int CDeckEditScene::Frame(CImage* target) {
  // 1-2. The hovered card shows in the detail once the pointer rests.
  m_hover.Step(m_editor, m_detail);

  // 3. The editor and the buttons take input while no popup is open.
  CButton* const buttons[] = {&m_back, &m_save, &m_load};
  if (!m_popups.IsEmpty()) {
    for (CButton* button : buttons) button->SetEnabled(false);
  } else {
    m_editor.HandleInput();
    const bool pressedExport = g_Input != nullptr && g_Input->IsPressed(kActionExport);
    const bool pressedImport = g_Input != nullptr && g_Input->IsPressed(kActionImport);
    // The file selectors: save exports the deck, load imports one.
    CPopup* selector = nullptr;
    if (m_save.IsClicked() || pressedExport) {
      selector = m_popups.Open(DECK_POPUP_EXPORT, kPopupX, kPopupY);
    } else if (m_load.IsClicked() || pressedImport) {
      selector = m_popups.Open(DECK_POPUP_IMPORT, kPopupX, kPopupY);
    }
    if (selector != nullptr) PlaySound(kDecideSound, 0);
    if (!g_DeckSpritesBusy && m_editor.GetReplaceState() == 0) {
      for (CButton* button : buttons) button->SetEnabled(true);
    }
  }

  // 4-7. The deck rows narrow or widen as the trunk panel starts to slide.
  UpdateTasks(TASK_GROUP_SCREEN);
  m_editor.PlaceNewMarkers();
  if (m_trunk.IsSlideStarted()) {
    const int right = m_trunk.IsOpening() ? -kRowsNarrowing : 0;
    for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) m_editor.SetRowOffset(row, 0, 0, right, 0);
    m_editor.RelayoutDeckRows();
    m_trunk.ClearSlideStarted();
  }
  m_popups.DropClosed();

  // 8-9.
  if (CImage* wallpaper = TablePicture(m_wallpaper, 0); wallpaper != nullptr && target != nullptr) {
    const Rect source{0, 0, kWallpaperWidth + g_TrunkSlide, 600};
    target->Blt(wallpaper, kWallpaperX, 0, &source);
  }
  DrawTasks(target, TASK_GROUP_SCREEN);

  // The deck could not be written: the warning read, the scene leaves.
  if (m_leaveAfterWarning && m_popups.IsEmpty()) {
    m_leaveAfterWarning = false;
    GoBack(target);
    return 0;
  }

  // 10. Back. A disabled button keeps the click it had when a popup opened:
  // that click was answered (the deck error), so it counts only while the
  // button is enabled and has just been updated.
  if (m_back.IsClicked() && m_back.IsEnabled() && m_popups.IsEmpty() && Leave(target)) return 0;

  // 11. A saved deck that broke the deck rules was trimmed on entry.
  if (m_entryError) {
    m_entryError = false;
    m_popups.Open(DECK_POPUP_BANNED_DECK, kPopupX, kPopupY);
  }
  return 0;
}

bool CDeckEditScene::Leave(CImage* target) {
  // The deck error names the rule that keeps the deck from being saved.
  const auto refuse = [this](int rule) {
    m_popups.Push(new CNoticePopup(GetMouse(), kDeckErrorNotice, kPopupX, kPopupY, rule));
    PlaySound(kErrorSound, 0);
  };
  if (const int rule = m_editor.BrokenRule(); rule != DECK_RULES_KEPT) {
    refuse(rule);
    return false;
  }
  if (m_editor.CommitDeck() != 0) {
    // The saved deck refused copies: the rows show what it kept.
    refuse(DECK_BREAK_COPIES_REFUSED);
    m_editor.InitLists(EDIT_MODE_BUILD, true);
    m_trunk.ReapplyFilter();
    return false;
  }
  if (!IsSystemFileForeign()) {
    SaveSeenMarks();
    if (m_file.write && m_file.write() != 0) {
      // Nothing is lost: the deck stays in memory for the rest of the run.
      // The player reads which file could not be written, then leaves.
      const std::string text = FailedSaveNotice(FailedSave::kOwnDeckOnLeaving, m_file.path);
      m_popups.Push(new CWarningPopup(GetMouse(), OnScreenText(text), kPopupX, kPopupY));
      PlaySound(kErrorSound, 0);
      m_leaveAfterWarning = true;
      return false;
    }
  }
  GoBack(target);
  return true;
}

void CDeckEditScene::GoBack(CImage* target) {
  if (m_stage != nullptr) {
    ReplaceWithTransition(*this, *m_stage, target, kLeaveEffect, g_DeckEditReturnScene);
  } else if (GetManager() != nullptr) {
    GetManager()->Replace(g_DeckEditReturnScene);
  }
  PlaySound(kDecideSound, 0);
}
