// The pictures of the match-end scene, each a task of group 1:
// - the result image: the duel's result (won, lost, draw, or the broken LAN
//   link) from "duel/effect/duelend.txt" at the screen's centre, standing
//   until its fade is started, then fading out by 16 a frame;
// - the match overlay of a best-of-three match ("duel/match/match.txt"): a
//   panel with one mark per duel played so far, which slides in, shows the
//   mark of the duel just played, and in a decided match presents the
//   match's result, shaking the panel, and fades out after a won match.
//   While it waits for a click (or Enter) the words below it say what comes
//   next and how to go on.
#pragma once

#include <array>
#include <cstdint>

#include "blit/core/geometry.h"
#include "duel_screen/effects/duel_start_end.h"
#include "engine/flow/duel_setup.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/widgets/words_plaque.h"

class CImage;

namespace match_end {

inline constexpr int kCentreX = 400;
inline constexpr int kCentreY = 300;

class CResultImageTask : public CTask {
 public:
  // Slots of "duel/effect/duelend.txt" (the duel screen's result pictures).
  enum : int {
    kSlotWon = duel_screen::kResultWon,
    kSlotLost = duel_screen::kResultLost,
    kSlotDraw = duel_screen::kResultDraw,
    kSlotLinkBroken = duel_screen::kResultLinkBroken,
    kSlotGaveUp = duel_screen::kResultGaveUp,
    kSlotRivalGaveUp = duel_screen::kResultRivalGaveUp,
  };
  static constexpr std::int32_t kSortKey = -1;
  static constexpr int kFadeStep = 16;
  static constexpr int kFadeEnd = 256;

  explicit CResultImageTask(int slot);
  ~CResultImageTask() override;

  // The slot of a duel's result entry (1 won, 2 lost, 3 draw; 0 shows the
  // loss), decided by a surrender or not, or of a broken link.
  static int SlotOf(int duelResult, bool linkBroken, bool surrendered = false);

  void StartFade() { m_started = true; }
  bool IsStarted() const { return m_started; }
  int GetFade() const { return m_fade; }
  int GetSlot() const { return m_slot; }
  // The picture shown, centred at (kCentreX, kCentreY).
  CImage* GetPicture();
  bool IsBusy() const override { return m_started && IsAlive(); }
  void Update() override;
  void Draw(CImage* target) override;

 private:
  CLocalizedImageTable m_layout;
  int m_slot;
  bool m_started = false;
  int m_fade = 0;
};

// The blinking continue marker of the speech popups ("tutorial/popup.txt"),
// centred below the result picture while the scene waits for a click (after
// a LAN duel's broken link), and below it the words of the wait: that the
// duel ended without a result, and how to go on.
class CContinueMarkerTask : public CTask {
 public:
  static constexpr std::int32_t kSortKey = 0;  // over the result picture
  // The marker's top edge: below the result picture and its motto.
  static constexpr int kTop = 440;
  // The words below the marker.
  static constexpr Point kWordsCentre{400, 500};
  static constexpr int kWordsWidth = 300;
  static constexpr int kWordsWidest = 520;

  CContinueMarkerTask();
  ~CContinueMarkerTask() override;

  int GetBlink() const { return m_blink; }
  // Where the marker's top-left corner stands.
  Point GetCorner();
  const CWordsPlaque& GetWords() const { return m_words; }
  void Update() override;
  void Draw(CImage* target) override;

 private:
  CLocalizedImageTable m_parts;
  CWordsPlaque m_words{kWordsWidth, kWordsWidest};
  int m_blink = 0;
};

// Where the marks of the duels stand on the panel, from the layout's numbers.
struct MatchMarkLayout {
  Point first{0, 0};   // the first duel's mark point, from the panel's top-left corner
  Point step{0, 0};    // from one duel's point to the next
  Point offset{0, 0};  // of a mark's second picture
  int anchor = 0;      // of every mark picture at its point (an ImageAnchor; others: top-left)

  // From the numbers of slots 0, 1, 2, 3 and 5.
  static MatchMarkLayout FromNumbers(std::int32_t anchor, std::int32_t x, std::int32_t y, std::int32_t step,
                                     std::int32_t offset);
  Point PointOf(int duel) const { return {first.x + duel * step.x, first.y + duel * step.y}; }
};

class CMatchOverlayTask : public CTask {
 public:
  // Slots of "duel/match/match.txt".
  enum : int {
    kSlotPanel = 0,
    kSlotWonSecond = 1,
    kSlotLost = 2,
    kSlotLostSecond = 3,
    kSlotWon = 4,
    kSlotDrawn = 5,
    kSlotMatchWon = 6,
    kSlotMatchLost = 7,
    kSlotMatchDrawn = 8,
    kSlotDecoration = 9,
    kSlotDecoration2 = 10,
  };
  enum : int { kPhaseSlideIn = 0, kPhaseMarks = 1, kPhaseResult = 2, kPhaseStand = 3, kPhaseFadeOut = 4 };
  static constexpr std::int32_t kSortKey = 1792;
  static constexpr int kPhaseFrames = 32;
  static constexpr int kFullAlpha = 256;
  // The just-played mark glows with this alpha while counter & 4 is clear.
  static constexpr int kGlowAlpha = 64;
  static constexpr int kShakeRadius = 8;
  static constexpr int kRise = 128;

  explicit CMatchOverlayTask(const engine::MatchRecord& match);
  ~CMatchOverlayTask() override;

  // The words below the panel stand here while it waits.
  static constexpr Point kWordsCentre{400, 530};
  static constexpr int kWordsWidth = 300;
  static constexpr int kWordsWidest = 520;

  int GetPhase() const { return m_phase; }
  int GetCounter() const { return m_counter; }
  // Whether the panel waits for a click or Enter: after the marks of an
  // undecided match, and once a decided match's result stands.
  bool IsWaiting() const;
  // What the panel waits for and how to go on (empty lines while it does
  // not wait).
  const CWordsPlaque& GetWords() const { return m_words; }
  // The panel's centre and the result picture's centre this frame.
  Point GetPanelCentre() const;
  Point GetResultCentre() const;
  // The phase's alpha (0-256) and the result picture's scale in 1/256.
  int GetAlpha() const;
  int GetResultScale() const;

  void Update() override;
  void Draw(CImage* target) override;

 private:
  // Draws the mark of duel `duel` with its result, at the panel's top-left
  // corner `origin`; an alpha below 256 adds it (the glow).
  void DrawMark(CImage* target, Point origin, int duel, int result, int alpha);
  void DrawPicture(CImage* target, int slot, Point at, int alpha);
  void NextPhase(int phase);
  bool ConfirmPressed() const;
  CImage* Picture(int slot);

  // The words of the wait, set as it begins and taken down as it ends.
  void UpdateWords();

  CLocalizedImageTable m_layout;
  engine::MatchRecord m_match;
  MatchMarkLayout m_marks;
  CWordsPlaque m_words{kWordsWidth, kWordsWidest};
  int m_phase = kPhaseSlideIn;
  int m_counter = 0;
  Point m_shake{0, 0};
  int m_panelHeight = 0;
};

}  // namespace match_end
