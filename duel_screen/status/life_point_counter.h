// The life-point counters: one panel per duelist in the left column (the
// other side's at the top, the local side's at the bottom) with a bar, the
// number and, in a match, a mark for each duel of the match; and the amount
// of a change popping up over the board.
//
// A counter only shows. The engine applies a life-point change itself when
// it releases it and then tells the counter the new total (RollTo): after
// the change has popped up (32 frames) the shown number rolls to the total
// by 100, 10 and 1 per frame. The engine waits while the counter is busy.
#pragma once

#include <cstdint>

#include "duel_screen/board_geometry.h"
#include "card_view/digit_font.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;

namespace engine {
struct DuelSetupRecord;
}

namespace duel_screen {

// The panels' pictures ("duel/life/lifepoint.txt") and the match marks
// ("duel/life/match.txt"), one pair for both counters of a scene, and the
// hold on the shared number fonts (the loss and gain fonts of the pop).
class CLifePanelTables {
 public:
  CLifePanelTables();
  CLocalizedImageTable& Panels() { return m_panels; }
  CLocalizedImageTable& Marks() { return m_marks; }
  CLocalizedImageTable& Fonts() { return m_fonts.Table(); }

 private:
  CNumberFontTable m_fonts;
  CLocalizedImageTable m_panels;
  CLocalizedImageTable m_marks;
};

// The match mark (a picture of "duel/life/match.txt") of duel t (0-2) of a
// match on side s's panel: the duel count is the duel being played (1-3),
// its result and the earlier ones 1 won, 2 lost, 3 drawn from the local
// side's view (0 not known yet), `blink` the current duel's alternate
// picture. Any other count or result shows the not-played mark.
int MatchMarkPicture(int t, int side, int duelCount, const std::uint8_t* results, bool blink);

class CLifePointCounter : public CTask {
 public:
  static constexpr int kStartingLifePoints = 8000;
  static constexpr int kPopRest = 256;
  static constexpr int kMostLifePoints = 65535;

  // The counter of `player`; `setup` tells a match duel and its record (null:
  // no marks).
  CLifePointCounter(int player, const CBoardGeometry& geometry, CLifePanelTables& tables,
                    const engine::DuelSetupRecord* setup);

  // Shows the value at once (the start of a duel); no change
  // stays pending.
  void SetLifePoints(int value);
  // A change pops up over the zone (-1: the middle of the player's spell
  // row) and waits, held, for its total; while a change is held a new one
  // only releases it. Amount 0 drops a pending change (the battle's end).
  void ShowChange(int amount, int zone, bool hold);
  void ReleaseHold() { m_held = false; }
  void ClearPending();
  // The engine applied the change: after the pop the shown number rolls to
  // the total.
  void RollTo(int total);

  // Popping up or rolling.
  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

  int GetPlayer() const { return m_player; }
  int GetShown() const { return m_shown; }
  int GetPending() const { return m_pending; }
  int GetZone() const { return m_zone; }
  int GetPop() const { return m_pop; }
  bool IsHeld() const { return m_held; }
  bool IsRolling() const { return m_target >= 0; }
  // Golden frames draw a pop at a chosen phase.
  void SetPop(int pop) { m_pop = pop; }

 private:
  // 0 for the local side's panel, 1 for the other side's.
  int Side() const;
  void DrawPop(CImage* target);
  void DrawPanel(CImage* target);
  void DrawMatchMarks(CImage* target);

  int m_player;
  const CBoardGeometry& m_geometry;
  CLifePanelTables& m_tables;
  const engine::DuelSetupRecord* m_setup;
  int m_shown = kStartingLifePoints;
  int m_pending = 0;
  int m_zone = -1;
  bool m_held = false;
  int m_pop = kPopRest;
  // The total the shown number rolls to; -1 while none is given.
  int m_target = -1;
};

}  // namespace duel_screen
