// What the shell shows over a duel: the computer character's reactions, the
// guide of a lesson duel and the quick-message balloons of a LAN duel. The
// guide and the balloons are made when a duel scene of their kind comes on
// screen and go with it.
#pragma once

#include <memory>

#include "duel_screen/duel_screen_port.h"
#include "game/screens/bust_up/bust_up_scene.h"

class CTutorialOverlay;
class CLanMessageBalloons;

class CShellDuelHooks : public duel_screen::DuelSceneHooks {
 public:
  CShellDuelHooks();
  ~CShellDuelHooks() override;

  bool Present(const engine::Presentation& what) override;
  bool IsOverlayBusy() const override;
  bool IsTutorialWaitPending() const override;
  void Attach(CDuelScene* scene) override;

 private:
  bust_up::CBustUpHooks m_reactions;
  std::unique_ptr<CTutorialOverlay> m_overlay;
  std::unique_ptr<CLanMessageBalloons> m_balloons;
};
