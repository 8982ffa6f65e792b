/*
 * Locks input and starts the movie on entry, then polls the player each frame and asks for the
 * main menu when playback is over.
 */
#include "game/movie_scene.h"

#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/sound/sound_requests.h"

void CMovieScene::Enter() {
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  FadeOutSoundGroup2(0);
  m_player.Open(kMovieFile);
  m_player.SetDrawArea(kStageWidth, kStageHeight, true);
  m_player.SetDrawPosition(0, 0);
  m_player.Play();
}

int CMovieScene::Frame(CImage*) {
  // Only playing is tested, so Enter can ignore the result of Open.
  if (m_player.IsPlaying()) return 0;
  if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MAIN_MENU);
  return 0;
}
