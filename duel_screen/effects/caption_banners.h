// Two captions that tell the player what kind of duel runs, built with the
// duel-start presentation and alive until the duel scene goes. Both are
// pointer-group tasks (group 4): the cursor layer updates and draws them
// every frame above the whole screen, whatever the curtain does. They sit
// in the running-effect list but are never busy, so the engine never waits
// for them.
//   CAutoDuelBanner  in an automatic duel (setup modes 5 and 7): the caption
//                    blinks in the lower right corner, a 64-frame cycle;
//   CLanDuelBanner   in a LAN duel: the caption slides down over the board
//                    while the peer acts and no duel effect is busy, and
//                    back up once the peer has acted.
// "duel/effect/layerfont.txt": 0 the automatic duel's caption, 1 the LAN
// caption.
#pragma once

#include <cstdint>
#include <functional>

#include "duel_screen/effects/effect_task.h"
#include "engine/state/duel.h"

namespace duel_screen {

class CAutoDuelBanner : public CDuelEffectTask {
 public:
  explicit CAutoDuelBanner(const DuelEffectContext& context);
  bool IsBusy() const override { return false; }
  void Draw(CImage* target) override;

  // The caption's alpha at a blink counter (0-255).
  static int BlinkAlpha(int t);
  int GetBlink() const { return m_t; }
};

// Whether the LAN caption is wanted: the peer acts (engine::net_peer_is_acting)
// and no duel effect is busy.
bool LanCaptionWanted(const engine::Duel& duel, bool anyEffectBusy);

class CLanDuelBanner : public CDuelEffectTask {
 public:
  // `wanted` is asked once a frame.
  CLanDuelBanner(const DuelEffectContext& context, std::function<bool()> wanted);
  bool IsBusy() const override { return false; }
  void Draw(CImage* target) override;

  bool IsShown() const { return m_shown; }
  // The caption's top edge at a slide counter (0-256); drawn only from 225.
  static int CaptionTop(int t, int height);

  static constexpr int kFirstDrawn = 225;

 private:
  std::function<bool()> m_wanted;
  bool m_shown = false;
};

}  // namespace duel_screen
