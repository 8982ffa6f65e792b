// Two captions that tell the player what kind of duel runs, built with the
// duel-start presentation and alive until the duel scene goes. Both are
// pointer-group tasks (group 4): the cursor layer updates and draws them
// every frame above the whole screen, whatever the curtain does. They sit
// in the running-effect list but are never busy, so the engine never waits
// for them.
//   CAutoDuelBanner  in an automatic duel (setup modes 5 and 7): the caption
//                    blinks in the lower right corner, a 64-frame cycle;
//   CLanDuelBanner   in a LAN duel: while the duel waits for the other
//                    player (it acts, or its word on the duel's end is
//                    awaited) and no duel effect is busy, the caption (while
//                    it acts) slides down over the board and, below it, two
//                    lines of words say whom the duel waits for and how to
//                    leave; the caption goes back up once the wait is over.
// "duel/effect/layerfont.txt": 0 the automatic duel's caption, 1 the LAN
// caption.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "duel_screen/effects/effect_task.h"
#include "duel_screen/effects/pick_words.h"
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

// Whether the rival's caption is wanted: the peer acts
// (engine::net_peer_is_acting) and no duel effect is busy.
bool LanCaptionWanted(const engine::Duel& duel, bool anyEffectBusy);

// What a LAN duel waits for from the other player: the words (markup in the
// text code page; empty: no wait) and whether the caption that the rival
// plays stands above them.
struct LanWait {
  std::string what;
  std::string how;
  bool rivalPlays = false;
  bool operator==(const LanWait&) const = default;
};

class CLanDuelBanner : public CDuelEffectTask {
 public:
  // `wait` is asked once a frame.
  CLanDuelBanner(const DuelEffectContext& context, std::function<LanWait()> wait);
  bool IsBusy() const override { return false; }
  void Draw(CImage* target) override;

  // The duel waits for the other player (the caption slides in or stands).
  bool IsShown() const { return m_shown; }
  // The words of the wait stand on the screen.
  bool ShowsWords() const { return m_shown && m_t >= kFirstDrawn; }
  const LanWait& GetWait() const { return m_wait; }
  // The caption's top edge at a slide counter (0-256); drawn only from 225.
  static int CaptionTop(int t, int height);

  static constexpr int kFirstDrawn = 225;

 private:
  std::function<LanWait()> m_source;
  LanWait m_wait;
  bool m_shown = false;
  // The words below the caption, where a pick's words stand.
  CWordsPlaque m_plaque{CPickWords::kWidth, CPickWords::kWidest};
};

}  // namespace duel_screen
