// Help hints: a small picture that unfolds above a card the player clicks, to
// tell what can (or cannot) be done with it. The engine names the hint that
// applies, tick by tick, through the screen's help-hint sink; the task shows
// it when the player clicks the card (or presses the decide action) and keeps
// it while the request and the card's place stay the same. Only the local
// player's cards get hints, except hint 9 (a target), which any card gets.
//
// "duel/help/help.txt": slot n is the picture of hint n (the engine names
// 0-23); a hint without a picture shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "duel_screen/board_geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

namespace duel_screen {

struct SpriteView;

class CHelpHint : public CTask {
 public:
  static constexpr std::int32_t kSortKey = 3840;
  static constexpr int kAnyCardHint = 9;
  static constexpr int kGrowStep = 4;
  static constexpr int kGrown = 256;

  // `confirm` answers whether the left button went down or the decide action
  // was pressed this frame (empty: never).
  CHelpHint(const SpriteView& view, const CBoardGeometry& geometry, std::function<bool()> confirm);

  // The engine's request of this tick (-1 none); the last one set wins.
  void SetRequest(int hintId) { m_request = hintId; }
  int GetRequest() const { return m_request; }

  // Shows, keeps or drops the hint; then the request is spent.
  void Update() override;
  void Draw(CImage* target) override;

  int GetShown() const { return m_shown; }
  int GetGrowCounter() const { return m_grow; }
  // Golden frames draw the hint part unfolded.
  void SetGrowCounter(int counter) { m_grow = counter; }
  // The height of a picture h drawn at the counter: it unfolds from its
  // middle line over the first four frames.
  static int UnfoldedHeight(int h, int counter);
  // Where the picture of size w x h is centred over the card whose centre
  // is `card` and whose height is `cardHeight`: kept on the screen.
  static ScreenPoint HintCentre(ScreenPoint card, int cardHeight, int w, int h);

 private:
  const SpriteView& m_view;
  const CBoardGeometry& m_geometry;
  std::function<bool()> m_confirm;
  int m_request = -1;
  int m_shown = -1;
  int m_grow = 0;
  std::uint16_t m_word = 0;
  CLocalizedImageTable m_pictures;
};

}  // namespace duel_screen
