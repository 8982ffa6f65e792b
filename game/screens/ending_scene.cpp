/*
 * Derives each position on the screen from one frame counter. Enter has to run first: it loads the
 * pictures, sets the key of the credits and puts the counter back to 0. Frame then raises the
 * counter, turns it into two scroll offsets and paints background, credits, riders and words in
 * that order, each over the last. A right click is looked at after the drawing, so the transition
 * starts from a finished picture.
 */
#include "game/screens/ending_scene.h"

#include "display/image.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game_services.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"

namespace {

constexpr int kSlotBackground = 0;
constexpr int kSlotCredits = 1;
constexpr std::int32_t kEffectLeave = 32;
// The words of how to leave (a game text).
constexpr unsigned kRightClickLeavesText = 372;

// A picture of the screen's height scrolled up by `offset` rows: its rows
// from the offset on at the top, its first rows below them.
void DrawScrolled(CImage* target, CImage* picture, int offset, bool keyed) {
  if (picture == nullptr) return;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  // With 600 rows and an offset of 150, rows 150 to 599 land at the top and rows 0 to 149 follow
  // at row 450.
  const Rect lower{0, offset, w, h};
  const Rect upper{0, 0, w, offset};
  if (keyed) {
    target->BltKeyed(picture, 0, 0, &lower);
    if (offset > 0) target->BltKeyed(picture, 0, h - offset, &upper);
  } else {
    target->Blt(picture, 0, 0, &lower);
    if (offset > 0) target->Blt(picture, 0, h - offset, &upper);
  }
}

}  // namespace

CEndingScene::RiderRows CEndingScene::RiderRowsAt(int y, int n) {
  // The second row lies one full cycle lower. Only the top edge is tested, so a rider wholly above
  // the screen still counts as leaving.
  const int first = y - n;
  return {first, first + kHeight, first < 0};
}

void CEndingScene::Enter() {
  // The click that led here does not end the credits.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_pictures.LoadFromDataFolder(kEndingLayout);
  if (CImage* credits = TablePicture(m_pictures, kSlotCredits)) credits->SetColorKeyRgb(255, 255, 255);
  m_counter = 0;
  const char* leave = card_get_dlg_text(kRightClickLeavesText);
  m_words.SetWords({}, leave != nullptr ? leave : "");
}

int CEndingScene::Frame(CImage* target) {
  // Without a target the counter stands still and no click is read.
  if (target == nullptr) return 1;
  // Raised before use, so the first frame after Enter draws c = 1.
  const std::int32_t c = ++m_counter;
  CImage* background = TablePicture(m_pictures, kSlotBackground);
  // The background normally repaints the whole screen; without it the last frame would show
  // between the credits.
  if (background == nullptr) target->Clear();
  DrawScrolled(target, background, BackgroundOffset(c), false);
  const int n = CreditsOffset(c);
  DrawScrolled(target, TablePicture(m_pictures, kSlotCredits), n, true);
  for (int slot = kFirstRider; slot <= kLastRider; ++slot) {
    CImage* rider = TablePicture(m_pictures, slot);
    if (rider == nullptr) continue;  // a picture the layout lacks draws nothing
    // A number of 120340 places the rider at x 120, row 340 of the credits layer.
    const std::int32_t number = m_pictures.GetValue(slot);
    const RiderRows rows = RiderRowsAt(number % 1000, n);
    target->DrawOpaque(rider, number / 1000, rows.first);
    if (rows.twice) target->DrawOpaque(rider, number / 1000, rows.second);
  }
  m_words.Draw(target, kWordsCentre);
  if (g_Mouse != nullptr && g_Mouse->RightPressed()) {
    CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
    if (stage != nullptr) {
      ReplaceWithTransition(*this, *stage, target, kEffectLeave, SCENE_MAIN_MENU);
    } else if (CSceneManager* manager = GetManager()) {
      manager->Replace(SCENE_MAIN_MENU);
    }
  }
  return 0;
}
