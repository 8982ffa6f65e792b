// The scene manager holds the current screen and a stack of remembered ones
// and changes between them only inside Frame: a scene posts one command
// (Replace, ReplaceRemember, Push, Pop, Exit; the last one posted wins) and
// the manager carries it out at its next step, which, because Frame loops
// while frames post commands, is still within the same frame of the game.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/app/linked_ptr.h"
#include "shell/core/scene.h"
#include "shell/core/scene_ids.h"

enum SceneCommand : std::int32_t {
  SCENE_COMMAND_NONE = 0,
  SCENE_COMMAND_REPLACE = 1,
  SCENE_COMMAND_REPLACE_REMEMBER = 2,
  SCENE_COMMAND_PUSH = 3,
  SCENE_COMMAND_POP = 4,
  SCENE_COMMAND_EXIT = 5,
};

class CSceneManager {
 public:
  // No command pending, no current scene, an empty stack, the shared block zeroed.
  explicit CSceneManager(const CLinkedPtr<CSceneFactory>& factory);
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;
  // Releases the stack from its bottom up, then the current scene, then the factory.
  virtual ~CSceneManager();

  // Posting a command overwrites any command still pending.
  // Replace: the current scene is deleted, a new one of the id made.
  void Replace(int id) { Post(SCENE_COMMAND_REPLACE, id); }
  // ReplaceRemember: as Replace, and the current id is remembered on the stack.
  void ReplaceRemember(int id) { Post(SCENE_COMMAND_REPLACE_REMEMBER, id); }
  // Push: the current scene lives on, kept on the stack, and a new one is made.
  void Push(int id) { Post(SCENE_COMMAND_PUSH, id); }
  // Pop: back to the top of the stack (Reactivate with the id that was left).
  void Pop() { Post(SCENE_COMMAND_POP, m_commandId); }
  // Exit: Frame answers 1 without running a scene.
  void Exit() { Post(SCENE_COMMAND_EXIT, m_commandId); }
  // At once, not a command: remembers an id on the stack.
  void PushId(int id);

  // Carries out the pending command, then runs the current scene's Frame, and
  // again while frames post commands. 1 for Exit, else 0.
  int Frame(CImage* target);
  // The current scene's Process, without commands. 0.
  int Process(CImage* target);
  // As Frame, with the scene's Draw in place of its Frame.
  int Draw(CImage* target);

  bool IsEmpty() const { return !m_current; }
  bool IsCurrentDirect() const { return m_current && m_current->IsDirect(); }
  int GetCurrentId() const { return m_currentId; }
  CScene* GetCurrent() const { return m_current.Get(); }
  // Makes a new scene of the id current: made while the current handle still
  // holds its scene, then the current handle is released, the new scene gets
  // this manager and is entered. -1 does nothing; an id the factory cannot
  // make leaves no current scene.
  void Activate(int id);

  SharedParams& GetSharedParams() { return m_sharedParams; }
  std::size_t GetStackDepth() const { return m_stack.size(); }

 private:
  struct StackEntry {
    CLinkedPtr<CScene> scene;  // empty when only the id is remembered
    std::int32_t id;
  };

  void Post(SceneCommand command, int id) {
    m_command = command;
    m_commandId = id;
  }
  // Runs one command; true for Exit.
  bool RunCommand(SceneCommand command, int id);
  void PopScene();
  template <class Step>
  int Loop(Step step);

  CLinkedPtr<CSceneFactory> m_factory;
  std::int32_t m_command = SCENE_COMMAND_NONE;
  std::int32_t m_commandId = SCENE_NONE;
  CLinkedPtr<CScene> m_current;
  std::int32_t m_currentId = SCENE_NONE;
  std::deque<StackEntry> m_stack;  // used at its back
  SharedParams m_sharedParams{};
};
