// The portrait scene (SCENE_BUSTUP): the computer's character greets the
// player before a duel (mode 0) or comments on the match (mode 1), then the
// scene hands over to g_PortraitNextScene through a transition. During a CPU
// duel the same character reacts to the board through CBustUpHooks, the
// shell's side of the duel screen's hooks.
#pragma once

#include <cstdint>

#include "duel_screen/duel_screen_port.h"
#include "shell/core/scene.h"
#include "shell/core/task.h"
#include "game/screens/bust_up/bust_up_pickers.h"
#include "game/screens/bust_up/bust_up_tasks.h"

class CDuelScene;

inline constexpr std::int32_t kPortraitBeforeDuel = 0;
inline constexpr std::int32_t kPortraitAfterMatch = 1;
// Set by the screen that asks for the portrait scene.
extern std::int32_t g_PortraitMode;
extern std::int32_t g_PortraitNextScene;

class CBustUpScene : public CScene {
 public:
  void Enter() override;
  int Frame(CImage* target) override;

  // The match result the result portrait reads (2 lost, 3 draw, else won).
  static int MatchResult();
  // The result, whether it closed a match, and how the last duel ended.
  static bust_up::ResultEnding Ending();

  static constexpr std::int32_t kLeaveEffect = 75;

 private:
  CTaskList m_tasks;
  bool m_left = false;
};

namespace bust_up {

// The duel scene the reactions play in (null outside a duel).
CDuelScene* ReactionScene();

// Reaction 0 speaks only; otherwise the modal portrait
// "bust_up/reactionNN.txt". Voice 0 shows nothing. The task joins the duel's
// running effects.
void ShowReaction(int reaction, std::uint32_t voice);
// Shows what a picker chose.
void Show(const Choice& choice);

// The pickers over the attached duel (tutorial and LAN duels stay silent).
Pickers DuelPickers();

// The engine's shell port asks at the end of a turn.
void BustUpOnTurnCleanup(int player);

class CBustUpHooks : public duel_screen::DuelSceneHooks {
 public:
  bool Present(const engine::Presentation& what) override;
  void Attach(CDuelScene* scene) override;
};

}  // namespace bust_up
