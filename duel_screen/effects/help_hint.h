// Help hints: a small picture that unfolds above a card the player clicks, to
// tell what can (or cannot) be done with it. The engine names the hint that
// applies, tick by tick, through the screen's help-hint sink; the task shows
// it when the player clicks the card (or presses the decide action) and keeps
// it while the request and the card's place stay the same. Only the local
// player's cards get hints, except hint 9 (a target), which any card gets.
//
// Besides, a hint may stand over a point of the screen rather than a card:
// the refused battle button's, the words of the wait for a response, and
// the pointed card's while the pointer rests on it (a hand spell whose
// click sets it because it cannot be activated; the way to surrender over
// one's own deck).
//
// "duel/help/help.txt": slot n is the picture of hint n (the engine names
// 0-23; 24 and up are the screen's own); a hint without a picture shows
// nothing. A plaque that points at its card (or button) has a tail below it:
// its slot's number is the row of the picture the tail joins, and the tail
// is a picture of its own (kTailSlot), drawn under the point it shows, so
// that it stays over the card when the window's edge pushes the plaque
// aside.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "blit/core/geometry.h"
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
  // The screen's own hints.
  static constexpr int kNoBattleOnFirstTurn = 24;
  static constexpr int kRespondWords = 25;
  static constexpr int kCannotAttack = 19;
  static constexpr int kNotActivatable = 26;
  static constexpr int kSurrenderTwice = 27;
  static constexpr int kRightClickSets = 29;
  // The same ways for a player at the keys: Tab sets, the arrow keys and
  // Enter respond (Escape goes back), Enter twice surrenders.
  static constexpr int kTabSets = 30;
  static constexpr int kRespondWordsKeys = 31;
  static constexpr int kSurrenderTwiceKeys = 32;
  // The hint that names the way of the device in use: a hint that names a
  // mouse button has its keys' twin; any other hint is the same for both.
  static int ForDevice(int hintId, bool keys);
  // The places a standing hint may take, each holding one hint: the words
  // of a wait, the refused phase button's, and the card under the pointer's.
  enum Stand : int { kStandWait = 0, kStandButton = 1, kStandCard = 2, kStands = 3 };
  // The picture of the tail under the plaques that point; the tail's tip is
  // its middle column.
  static constexpr int kTailSlot = 33;
  // The tail keeps this far in from the plaque's sides, under its straight
  // bottom edge (clear of the rounded corners).
  static constexpr int kTailInset = 16;

  // `confirm` answers whether the left button went down or the decide action
  // was pressed this frame (empty: never).
  CHelpHint(const SpriteView& view, const CBoardGeometry& geometry, std::function<bool()> confirm);

  // The engine's request of this tick (-1 none); the last one set wins.
  void SetRequest(int hintId) { m_request = hintId; }
  int GetRequest() const { return m_request; }

  // Shows, keeps or drops the hint; then the request is spent.
  void Update() override;
  void Draw(CImage* target) override;

  // A hint standing centred on a point of the screen (kept on it) in one of
  // the places, from now until it is replaced; -1 takes it down.
  void SetStanding(Stand stand, int hintId, ScreenPoint centre);
  int GetStanding(Stand stand) const { return m_stands[stand].hint; }
  ScreenPoint GetStandingCentre(Stand stand) const { return m_stands[stand].centre; }
  // The size of a hint's picture (0 x 0 without one).
  Size HintSize(int hintId);
  // A hint as it stands unfolded: its picture's rectangle and, for a plaque
  // with a tail, the x the tail's tip points down at (-1: no tail).
  struct Placed {
    int hint = -1;
    Rect plaque{};
    int tailX = -1;
  };
  // Where the hints stand now, unfolded: the standing ones, then the card's
  // (each hint with a picture).
  std::vector<Placed> Placements();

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
  // A hint keeps this far inside the window on every side, so that its rim
  // shows whole and does not run into the window's edge.
  static constexpr int kEdgeMargin = 4;
  // The rectangle of a picture of `size` centred on `centre`, moved the
  // least that keeps it kEdgeMargin inside the 800 x 600 window.
  static Rect KeptOnScreen(ScreenPoint centre, Size size);
  // Where the tail of a plaque stands to point at x: at x, or as near it as
  // the plaque's straight bottom edge reaches.
  static int TailX(const Rect& plaque, int pointedX);

 private:
  const SpriteView& m_view;
  const CBoardGeometry& m_geometry;
  std::function<bool()> m_confirm;
  struct Standing {
    int hint = -1;
    ScreenPoint centre{};
    int grow = 0;
  };
  // The picture of the hint unfolded to the counter, over the rectangle it
  // takes, and its tail under it.
  void DrawUnfolded(CImage* target, const Placed& placed, int grow);
  // The hint's picture centred on `centre` (kept on the screen), pointing at
  // x when it has a tail.
  Placed Place(int hintId, ScreenPoint centre, int pointedX);
  // Where the card's hint stands.
  Placed ShownPlacement();

  Standing m_stands[kStands];
  int m_request = -1;
  int m_shown = -1;
  int m_grow = 0;
  std::uint16_t m_word = 0;
  CLocalizedImageTable m_pictures;
};

}  // namespace duel_screen
