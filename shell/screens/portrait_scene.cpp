#include "shell/screens/portrait_scene.h"

#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"

std::int32_t g_PortraitMode = kPortraitBeforeDuel;
std::int32_t g_PortraitNextScene = SCENE_MAIN_MENU;

void CPortraitScene::Enter() {
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
}

// The next scene runs in this same frame, so a transition that led here
// captures its first picture.
int CPortraitScene::Frame(CImage* /*target*/) {
  const bool elsewhere = IsSceneId(g_PortraitNextScene) && g_PortraitNextScene != SCENE_BUSTUP;
  if (CSceneManager* manager = GetManager()) manager->Replace(elsewhere ? g_PortraitNextScene : SCENE_MAIN_MENU);
  return 0;
}
