#include "deck/deck_swap_scene.h"

#include "display/image.h"
#include "engine/cards/card_db.h"
#include "display/table_picture.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/core/task.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/sound/sound_requests.h"

CDeckSwapScene* g_DeckSwapScene = nullptr;

namespace {

// The wallpaper's right edge beside the deck rows.
constexpr int kRightEdge = 18;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

std::string GameText(unsigned id) {
  const char* text = card_get_dlg_text(id);
  return text != nullptr ? text : "";
}

}  // namespace

CDeckSwapScene::CDeckSwapScene() { g_DeckPopupStack = &m_popups; }

CDeckSwapScene::~CDeckSwapScene() {
  // The popups go before the editor: it must not reach back into its sort
  // popup (the game may close with the popup open).
  m_editor.AttachFilterPopup(nullptr);
  if (g_DeckSwapScene == this) g_DeckSwapScene = nullptr;
  if (g_DeckScreen == this) g_DeckScreen = nullptr;
  if (g_CursorLayer != nullptr && g_CursorLayer->GetShapeOverride() == kCursorOverrideRefusal) {
    g_CursorLayer->SetShapeOverride(0);
  }
}

void CDeckSwapScene::Enter() {
  g_DeckSwapScene = this;
  g_DeckScreen = this;
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_wallpaper.LoadFromDataFolder(kWallpaperLayout);
  m_detail.SetLayout(CDeckCardDetail::kSwap);
  m_next.Setup(kNextDuelLayout, GameMouseHandle());
  m_words.SetWords(GameText(kWhatText), GameText(kHowText));
  // No trunk panel on this screen.
  g_TrunkSlide = 0;
  m_editor.InitLists(EDIT_MODE_SWAP, true);
  m_hover.Reset();
  PlaySound(kMusic, kMusicParameter);
}

int CDeckSwapScene::GetHoveredCardToShow() { return HoveredCardToShow(m_editor, m_detail); }

bool CDeckSwapScene::KeyButtonCentre(int index, int* x, int* y) {
  return index >= 0 && index < kKeyButtons && m_next.GetLoadedCentre(x, y);
}

void CDeckSwapScene::ShowCardDetail(int card) { ShowCatalogueCard(m_detail, card); }

int CDeckSwapScene::Frame(CImage* target) {
  // 1. The hovered card shows in the detail once the pointer rests.
  m_hover.Step(m_editor, m_detail);

  // 2. The editor and the next-duel button take input while no popup is
  // open.
  if (m_popups.IsEmpty()) {
    m_editor.HandleInput();
    m_next.SetEnabled(true);
  } else {
    m_next.SetEnabled(false);
  }

  // 3-4.
  UpdateTasks(TASK_GROUP_SCREEN);
  m_popups.DropClosed();

  // 5-6.
  if (target != nullptr) {
    if (CImage* wallpaper = TablePicture(m_wallpaper, 0)) {
      const Rect source{0, 0, kWallpaperWidth, kScreenHeight};
      target->Blt(wallpaper, kWallpaperX, 0, &source);
    }
    if (CImage* edge = TablePicture(m_wallpaper, kRightEdge)) {
      target->Blt(edge, kScreenWidth - PictureSize(edge).width, 0);
    }
    m_words.Draw(target, kWordsCentre);
  }
  DrawTasks(target, TASK_GROUP_SCREEN);

  // 7. The next duel (a popup opened by this frame's input keeps it shut).
  if (m_next.IsClicked() && m_popups.IsEmpty()) Leave(target);
  return 0;
}

void CDeckSwapScene::Leave(CImage* target) {
  if (m_editor.BreaksRules() != 0) {
    m_popups.Open(DECK_POPUP_SWAP_DECK_ERROR, kPopupX, kPopupY);
    PlaySound(kErrorSound, 0);
    return;
  }
  m_editor.CommitDeck();
  if (m_nextDuel) m_nextDuel();
  if (m_stage != nullptr) {
    ReplaceWithTransition(*this, *m_stage, target, kLeaveEffect, SCENE_JANKEN);
  } else if (GetManager() != nullptr) {
    GetManager()->Replace(SCENE_JANKEN);
  }
  PlaySound(kDecideSound, 0);
}
