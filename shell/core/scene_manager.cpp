/*
 * Keeps one current scene and a stack of earlier ones, and turns posted commands into changes of
 * both. Frame and Draw share one loop that takes the pending command, carries it out, runs one
 * step of whatever scene is then current, and repeats while a command is pending. Scenes post from
 * inside that step, so the command waits until their own call has returned.
 */
#include "shell/core/scene_manager.h"

#include <cstdio>

int g_DeckEditReturnScene = SCENE_MAIN_MENU;

CSceneManager::CSceneManager(const CLinkedPtr<CSceneFactory>& factory) : m_factory(factory) {}

CSceneManager::~CSceneManager() {
  // Bottom of the stack first, then the current scene, then the factory.
  while (!m_stack.empty()) m_stack.pop_front();
  m_current.Reset();
  m_factory.Reset();
}

void CSceneManager::PushId(int id) { m_stack.push_back({CLinkedPtr<CScene>(), id}); }

void CSceneManager::Activate(int id) {
  if (id == SCENE_NONE) return;
  std::unique_ptr<CScene> scene = m_factory ? m_factory->Create(id) : nullptr;
  m_current.Reset();
  if (!scene) {
    std::fprintf(stderr, "scenes: no scene can be made for id %d\n", id);
    m_currentId = SCENE_NONE;
    return;
  }
  m_current.Attach(scene.release());
  m_current->SetManager(this, &m_sharedParams);
  m_current->Enter();
  // Changes after Enter returns, so an Enter reached from a Replace still sees the previous id
  // from GetCurrentId.
  m_currentId = id;
}

void CSceneManager::PopScene() {
  m_current.Reset();
  // Saved before m_currentId is overwritten, because Reactivate needs the id that was left.
  const int leftId = m_currentId;
  if (m_stack.empty()) {
    m_currentId = SCENE_NONE;
    return;
  }
  m_current = m_stack.back().scene;
  m_currentId = m_stack.back().id;
  m_stack.pop_back();
  // A kept scene is resumed as it was; a remembered id is made and entered anew.
  if (!m_current) Activate(m_currentId);
  if (m_current) m_current->Reactivate(leftId);
}

bool CSceneManager::RunCommand(SceneCommand command, int id) {
  switch (command) {
    case SCENE_COMMAND_REPLACE:
      m_current.Reset();
      Activate(id);
      return false;
    case SCENE_COMMAND_REPLACE_REMEMBER:
      m_current.Reset();
      m_stack.push_back({CLinkedPtr<CScene>(), m_currentId});
      Activate(id);
      return false;
    case SCENE_COMMAND_PUSH:
      // The copied handle keeps the scene alive when Activate resets m_current.
      m_stack.push_back({m_current, m_currentId});
      Activate(id);
      return false;
    case SCENE_COMMAND_POP:
      PopScene();
      return false;
    case SCENE_COMMAND_EXIT:
      return true;
    default:
      return false;
  }
}

template <class Step>
int CSceneManager::Loop(Step step) {
  do {
    const auto command = static_cast<SceneCommand>(m_command);
    // Cleared before anything runs, so a command posted by Enter or by the step survives to the
    // loop test.
    m_command = SCENE_COMMAND_NONE;
    if (RunCommand(command, m_commandId)) return 1;
    if (m_current) step(*m_current);
  } while (m_command != SCENE_COMMAND_NONE);
  return 0;
}

int CSceneManager::Frame(CImage* target) {
  return Loop([target](CScene& scene) { scene.Frame(target); });
}

int CSceneManager::Draw(CImage* target) {
  return Loop([target](CScene& scene) { scene.Draw(target); });
}

int CSceneManager::Process(CImage* target) {
  if (m_current) m_current->Process(target);
  return 0;
}
