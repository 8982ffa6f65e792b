#include "game/title_scene.h"

#include <algorithm>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/screen_effects.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game_services.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/sound/sound_requests.h"

namespace {

constexpr int kMusicFadeFrames = 16;

// Without the game's stage (a scene made on its own): the picture copied
// whole onto the target, then darkened.
void DrawFadedWhole(CImage* target, CImage* picture, int level) {
  target->Blt(picture, 0, 0);
  if (level >= 256) return;
  if (target->GetKind() == IMAGE_KIND_SURFACE) static_cast<CSurface*>(target)->Fade(level);
}

}  // namespace

CTitleScene::FadeStep CTitleScene::FadeAt(std::int32_t t) {
  const bool odd = (t / 4) % 2 != 0;
  if (t <= kFadeInEnd) return {(t / 8) * 255 / 15, odd};
  if (t < kHoldEnd) return {256, true};
  return {((kPictureEnd - t) / 4 / 2) * 255 / 15, odd};
}

void CTitleScene::Enter() {
  // A key or click that left the screen before does nothing here.
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_timer = -kTimerStep;
  m_pictureCounter = 0;
  // The stage's layers may hold anything.
  m_shownPicture = -1;
  m_still.Forget();
  m_pictures.LoadFromDataFolder(kTitleLayout);
  FadeOutSoundGroup2(kMusicFadeFrames);
}

int CTitleScene::Frame(CImage* target) {
  const std::int32_t t = m_timer += kTimerStep;
  if (t >= kPictureEnd) {
    m_pictures.Unload(m_pictureCounter);
    m_timer = 0;
    ++m_pictureCounter;
    if (target != nullptr) target->Clear();
    if (m_pictureCounter >= kPictureCount) {
      if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MAIN_MENU);
    }
    return 0;
  }
  if (t > kFadeInEnd && t < kHoldEnd && m_pictureCounter >= 1) {
    const bool click = g_Mouse != nullptr && g_Mouse->LeftPressed();
    const bool decide = g_Input != nullptr && g_Input->IsPressed(kActionDecide);
    if (click || decide) m_timer = kSkipTimer;
  }
  CImage* picture = TablePicture(m_pictures, m_pictureCounter);
  if (target == nullptr) return 1;
  if (picture == nullptr) {
    target->Clear();
    return 1;
  }
  const FadeStep step = FadeAt(t);
  CStage* stage = GameOf(*this) != nullptr ? GameOf(*this)->GetStage() : nullptr;
  if (stage == nullptr) {
    DrawFadedWhole(target, picture, step.level);
    return 0;
  }
  // Half a screen of fading per frame, in the stage's two cached layers: the
  // screen shows the faded picture completed every second frame, and holds
  // it in between.
  ImageHandle& shown = *stage->LayerHandle(kStageOldScreenLayer);
  // A held picture is in the shown layer once.
  const bool held = step.level >= 256 && m_shownLevel == 256 && m_shownPicture == m_pictureCounter && shown;
  if (!held &&
      StepFadeHalves(shown, *stage->LayerHandle(kStageNewScreenLayer), picture, step.level, step.secondHalf) != 0) {
    return 1;
  }
  if (step.secondHalf) {
    m_shownLevel = std::clamp(step.level, 0, 256);
    m_shownPicture = m_pictureCounter;
  }
  const int level = step.level <= 0 ? 0 : step.level >= 256 ? 256 : m_shownLevel;
  int drawn = 0;
  m_still.Draw(target, {m_pictureCounter, level},
               [&] { drawn = DrawFadeHalvesShown(target, shown.get(), picture, step.level); });
  return drawn;
}
