/*
 * Runs one screen frame as Process followed by Draw, and builds screens by indexing a table of
 * maker functions with the scene id.
 */
#include "shell/core/scene.h"

int CScene::Frame(CImage* target) {
  Process(target);
  return Draw(target);
}

CSceneFactory::CSceneFactory(CGame* game, std::span<const SceneMaker> makers) : m_game(game), m_makers(makers) {}

std::unique_ptr<CScene> CSceneFactory::Create(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= m_makers.size() || m_makers[id] == nullptr) return nullptr;
  std::unique_ptr<CScene> scene = m_makers[id](id);
  if (scene) scene->SetGame(m_game);
  return scene;
}
