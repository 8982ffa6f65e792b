// The phase banner and the phase indicator. The turn runs through six
// phases: 0 draw, 1 standby, 2 main 1, 3 battle, 4 main 2, 5 end. The
// indicator is a column of six buttons beside the board that lights the
// current phase and takes the human player's click on a later one; the
// banner is the caption that flies in over the board centre when a phase
// begins, or turns into view when the turn passes to the other duelist.
// The engine sets the phase through the indicator and waits while it
// animates.
//
// Counters: the banner's and the indicator's phase counter rise by 8 per
// frame (by 4 through the battle caption's clash, 64-127); the indicator's
// turn switch runs 0-512 by 8.
#pragma once

#include <cstdint>

#include "duel_screen/board_geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;

namespace engine {
struct Duel;
}

namespace duel_screen {

inline constexpr int kPhaseCount = 6;
inline constexpr int kBattlePhaseNumber = 3;

// The column of a phase name's picture at which its halves part while they
// come in: the middle of the gap between words nearest the picture's middle;
// 0 for a name of one word.
int PhaseNameCut(CImage* caption);

class CPhaseNameBanner : public CTask {
 public:
  static constexpr int kTurnChange = 6;
  static constexpr ScreenPoint kCentre{525, 300};

  explicit CPhaseNameBanner(int localSide);
  // The name of a phase (0-5) of the player's turn; the battle phase plays
  // its sound. Any other phase shows nothing.
  void ShowPhase(int player, int phase);
  // The turn passes to the player.
  void ShowTurnChange(int player);

  bool IsBusy() const override { return m_phase != -1; }
  void Update() override;
  void Draw(CImage* target) override;

  int GetPhase() const { return m_phase; }
  int GetCounter() const { return m_counter; }
  // Golden frames draw the banner at a chosen count.
  void SetCounter(int counter) { m_counter = counter; }

 private:
  int Side() const { return m_player != m_localSide ? 1 : 0; }
  void DrawPhaseName(CImage* target);
  void DrawTurnChange(CImage* target);
  void Finish();

  CLocalizedImageTable m_table;
  int m_localSide;
  int m_player = 0;
  int m_phase = -1;
  int m_counter = 0;
  // Where the name's halves part (0: it comes in whole).
  int m_cut = 0;
  // The turn-change frame last drawn face on, released when the next shows.
  int m_turnFrame = -1;
};

class CPhaseIndicator : public CTask {
 public:
  static constexpr int kSwitchEnd = 512;
  static constexpr int kPhaseRest = 256;

  CPhaseIndicator(int firstPlayer, int localSide);

  // The same player as before: the phase is lit and its name shown. Another
  // player: the buttons turn over to the new player's side and the turn
  // change is shown; the phase, when there is one, follows when the buttons
  // have turned.
  void ShowPhase(int player, int phase);

  // Through the turn switch and the first 128 counts of a phase.
  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

  // The phase button under the pointer that is a legal move now: battle from
  // main 1 when the turn player may attack, main 2 from battle, end always.
  // It becomes the hover (until the next draw); answered when the left
  // button went down this frame, else -1. -1 while busy.
  // A left press on the battle button from main 1 when the turn player may
  // not attack is refused: the button is kept as the refused one until the
  // pointer leaves it or the phase changes.
  int PickPhaseByPointer(engine::Duel& duel, ScreenPoint pointer, bool leftPressed);
  // The button the left button last went down on when it was no legal
  // move, -1 none; it is let go here once the pointer left it or the phase
  // moved on.
  int RefusedButton(ScreenPoint pointer);
  // The button whose clickable part holds the pointer, -1 none.
  int ButtonAt(ScreenPoint pointer);
  // The middle of a phase button's clickable part, and the middle of its
  // top edge.
  ScreenPoint ButtonCentre(int button);
  ScreenPoint ButtonTop(int button);

  CPhaseNameBanner& Banner() { return m_banner; }
  const CPhaseNameBanner& Banner() const { return m_banner; }
  int GetPlayer() const { return m_player; }
  int GetPhase() const { return m_phase; }
  int GetHover() const { return m_hover; }
  int GetSwitchCounter() const { return m_switchCounter; }
  // Golden frames draw the indicator at chosen counts.
  void SetCounters(int phaseCounter, int switchCounter) {
    m_phaseCounter = phaseCounter;
    m_switchCounter = switchCounter;
  }

 private:
  int Side() const { return m_player != m_localSide ? 1 : 0; }
  ScreenPoint ButtonPlace(int button);
  void DrawButton(CImage* target, int button, int row, bool lit, int alpha);
  void DrawSwitch(CImage* target);

  CPhaseNameBanner m_banner;
  CLocalizedImageTable m_table;
  int m_localSide;
  int m_player;
  int m_phase = -1;
  int m_hover = -1;
  int m_refused = -1;
  int m_refusedPhase = -1;
  int m_phaseCounter = kPhaseRest;
  int m_switchCounter = kSwitchEnd;
};

}  // namespace duel_screen
