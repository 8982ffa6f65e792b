/*
 * Runs the lesson menu one frame at a time: the pointer picks an item, the popup explains it, and
 * a decide or click starts the lesson or goes back. The keys never pick an item themselves; they
 * glide the pointer to it, and HoverItem picks it up in a later frame, so m_item changes in one
 * place during play. Once a scene change is requested, m_left makes further frames do nothing.
 */
#include "game/screens/tutorial/tutorial_scene.h"

#include <algorithm>

#include "display/image.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "engine/state/duel_records.h"
#include "platform/input/action_map.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/cursor/cursor_layer.h"
#include "game/game_services.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/sound/sound_requests.h"

namespace {

constexpr int kPartBackground = 0;
// The explanation stands above the lessons, over the title, its arrow
// pointing down at the guide: below them it covered the back item.
constexpr int kPopupX = 260;
constexpr int kPopupY = 100;
constexpr int kPopupArrow = 1;
constexpr int kGlideInsetX = 64;
constexpr int kGlideInsetY = 32;
constexpr std::uint32_t kUnableSound = EffectRequest(3);

bool KeyPressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }
bool Decided() { return KeyPressed(kActionDecide) || (g_Mouse != nullptr && g_Mouse->LeftPressed()); }

}  // namespace

// Items count from 0 and files from 1: item 0 is tutorial1.vdr.
std::string CTutorialScene::LessonPath(int item) {
  return "Vask/y/file/tutorial" + std::to_string(item + 1) + ".vdr";
}

void CTutorialScene::Enter() {
  // The key or click that led here does nothing in this frame.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  // The table must be loaded before the lessons are counted from it: 10 entries give (10 - 2) / 2
  // = 4 lessons, and the clamp keeps an empty table from giving -1.
  m_menu.LoadFromDataFolder(kTutorialMenuLayout);
  // The background, then a picture and a lit picture per lesson, then the
  // back item's lit picture.
  m_lessons = std::max(0, (m_menu.GetCount() - 2) / 2);
  m_item = -1;
  m_bustUp.ShowSide(0);
  // HoverItem compares this counter with kFirstHoverFrame, so the delay runs from the entry to
  // this scene.
  g_FrameCounter = 0;
}

int CTutorialScene::ItemAt(int x, int y) {
  for (int item = 0; item <= m_lessons; ++item) {
    // With 4 lessons, items 0-3 are parts 5-8 and the back item 4 is part 9.
    const int part = m_lessons + 1 + item;
    const Size size = PictureSize(TablePicture(m_menu, part));
    const int left = m_menu.GetValue(part) / 1000, top = m_menu.GetValue(part) % 1000;
    if (x >= left && x < left + size.width && y >= top && y < top + size.height) return item;
  }
  return -1;
}

bool CTutorialScene::ItemGlideTarget(int item, int* x, int* y) {
  if (item < 0 || item > m_lessons) return false;
  // A place of 330180 gives the target (394, 212), inside the item's picture, so that ItemAt finds
  // the item there.
  const std::int32_t place = m_menu.GetValue(m_lessons + 1 + item);
  *x = place / 1000 + kGlideInsetX;
  *y = place % 1000 + kGlideInsetY;
  return true;
}

void CTutorialScene::HoverItem() {
  int x = 0, y = 0;
  if (g_FrameCounter < kFirstHoverFrame || !HoverPointerPosition(&x, &y)) return;
  const int item = ItemAt(x, y);
  // Showing the same text again every frame would restart its reveal.
  if (item == m_item) return;
  m_item = item;
  // The back item of a four-lesson menu is item 4, so it gets no text and hides the popup.
  const char* text = item >= 0 && item < kExplainedLessons ? card_get_dlg_text(kFirstLessonText + item) : nullptr;
  if (text == nullptr || *text == '\0') {
    m_popup.Hide();
    return;
  }
  m_popup.ShowText(kPopupX, kPopupY, text, kPopupArrow, false);
}

void CTutorialScene::StepKeys() {
  const bool back = KeyPressed(kActionUp) || KeyPressed(kActionLeft);
  const bool forward = KeyPressed(kActionDown) || KeyPressed(kActionRight);
  if (!(back || forward || (m_item < 0 && Decided()))) return;
  int item = 0;
  // Opposite keys cancel out and the ends do not wrap; with nothing picked, any of these keys
  // leads to item 0.
  if (m_item >= 0) item = std::clamp(m_item + (forward ? 1 : 0) - (back ? 1 : 0), 0, m_lessons);
  int x = 0, y = 0;
  if (g_CursorLayer != nullptr && ItemGlideTarget(item, &x, &y)) g_CursorLayer->GlideTo(x, y);
}

int CTutorialScene::Frame(CImage* target) {
  if (m_left) return 0;
  HoverItem();
  StepKeys();
  m_bustUp.SetTalking(m_popup.IsShown() && !m_popup.IsPageComplete());
  UpdateTasks(TASK_GROUP_SCREEN);
  if (target != nullptr) {
    if (CImage* background = TablePicture(m_menu, kPartBackground)) target->Blt(background, 0, 0);
    auto drawPart = [&](int part) {
      if (CImage* picture = TablePicture(m_menu, part)) {
        target->Draw(picture, m_menu.GetValue(part) / 1000, m_menu.GetValue(part) % 1000, 256);
      }
    };
    for (int lesson = 1; lesson <= m_lessons; ++lesson) drawPart(lesson);
    if (m_item >= 0) drawPart(m_lessons + 1 + m_item);
  }
  DrawTasks(target, TASK_GROUP_SCREEN);
  // This comes after the drawing, so the transition is handed the finished menu picture. StepKeys
  // uses decide only while m_item is negative, so one press cannot both glide to an item and
  // choose it.
  if (m_item >= 0 && Decided()) Choose(target);
  return 0;
}

void CTutorialScene::Choose(CImage* target) {
  if (m_item == m_lessons) {
    LeaveTo(target, kBackEffect, SCENE_MAIN_MENU);
    return;
  }
  // The lesson starts at once, also while its explanation is still being
  // revealed: the player has chosen it.
  CGameServices* game = GameOf(*this);
  // Any result but 0 counts as a failure; m_left is still false then, and the next frame carries
  // on with the menu.
  if (game == nullptr || game->SetupDuel(engine::SETUP_TUTORIAL, LessonPath(m_item)) != 0) {
    // A lesson that does not load keeps the menu.
    PlaySound(kUnableSound);
    return;
  }
  LeaveTo(target, kLessonEffect, SCENE_DUEL);
}

void CTutorialScene::LeaveTo(CImage* target, std::int32_t effectId, int sceneId) {
  // Set before the change is requested, so a further Frame call cannot choose a second time.
  m_left = true;
  CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  if (stage != nullptr) {
    ReplaceWithTransition(*this, *stage, target, effectId, sceneId);
  } else if (CSceneManager* manager = GetManager()) {
    // Without a stage the scene changes at once, with no transition effect.
    manager->Replace(sceneId);
  }
}
