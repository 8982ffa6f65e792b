// The duel curtain: hides the board behind a darkened picture of itself
// while a full-screen presentation plays, and opens onto the board again
// afterwards; in the lesson it closes around a spotlight that leaves one place
// of the board bright. It keeps two stage layers: layer 1, the screen at the
// moment the curtain began to close, and layer 2, the closed picture.
//
// The duel scene draws it last in every frame, and its frame follows it:
// while the curtain moves neither the engine nor any task runs; while it is
// fully closed only the task group 2 runs.
#pragma once

#include <cstdint>

#include "duel_screen/effects/effect_task.h"

class CImage;
class CImageTableBase;
class CStage;

namespace duel_screen {

// How the curtain closes, and what its closed picture shows.
enum CurtainKind : int {
  CURTAIN_BAND_DARK = 0,     // a band; the screen darkened to half
  CURTAIN_BAND = 1,          // a band; the screen as it is
  CURTAIN_INSTANT_DARK = 2,  // at once; the screen darkened
  CURTAIN_INSTANT = 3,       // at once; the screen as it is (portrait reactions)
  CURTAIN_SPOT_DISC = 4,     // a shrinking disc; the darkened screen with a bright disc
  CURTAIN_SPOT_RECT = 5,     // a shrinking rectangle; the darkened screen with a bright rectangle
  CURTAIN_PICTURE = 6,       // a band; a picture of its own over the screen (the summon portrait)
};

class CDuelCurtain {
 public:
  static constexpr int kSpeed = 32;
  static constexpr int kClosed = 256;

  // The game's stage, whose layers 1 and 2 the curtain uses.
  void SetStage(CStage* stage) { m_stage = stage; }

  // Starts closing when the curtain is open (its state at the last draw);
  // a curtain closed or closing is left as it is. True when it started.
  bool Close(int kind, int speed = kSpeed);
  // A spotlight: kind 4 around (x, y) with radius a; kind 5 the rectangle of
  // half width a and half height b around it.
  bool CloseOnSpot(int kind, int x, int y, int a, int b);
  // Kind 6: picture 0 of the table becomes the closed picture (drawn, then
  // unloaded from the table). Without a table the curtain closes as kind 0.
  bool CloseOnPicture(CImageTableBase* table);
  void Open() { m_target = 0; }

  // Open: at rest with the board showing; closed: at rest with the closed
  // picture showing. Neither: it moves.
  bool IsOpen() const { return m_state == 0 && m_progress == 0; }
  bool IsClosed() const { return m_state == 1 && m_progress == kClosed; }
  bool IsMoving() const { return !IsOpen() && !IsClosed(); }

  int GetState() const { return m_state; }
  int GetTarget() const { return m_target; }
  int GetKind() const { return m_kind; }
  int GetProgress() const { return m_progress; }
  int GetSpeed() const { return m_speed; }
  // Golden frames draw the curtain at a chosen progress.
  void SetProgress(int progress) { m_progress = progress; }

  // One step of the curtain, drawn onto the screen (null: the step alone).
  void Draw(CImage* screen);

 private:
  CImage* Layer(int index) const;
  void StartClosing(CImage* screen);
  void StartOpening(CImage* screen);
  void DrawMoving(CImage* screen, CImage* before, CImage* closed);
  void DrawSpotlight(CImage* screen, CImage* bright, int zoom) const;

  std::uint8_t m_state = 0;
  std::uint8_t m_target = 0;
  int m_kind = CURTAIN_BAND_DARK;
  int m_progress = 0;
  int m_speed = kSpeed;
  int m_x = 0, m_y = 0;
  int m_a = 0, m_b = 0;
  CStage* m_stage = nullptr;
  CImageTableBase* m_pictures = nullptr;
};

// The curtain of the duel scene on screen (null while none is): the
// presentations that are not the duel screen's own (the opponent's
// portraits, the lesson's spotlight) close and open it through this.
CDuelCurtain* ActiveDuelCurtain();
void SetActiveDuelCurtain(CDuelCurtain* curtain);

// Closes the curtain (kind 0, when open) and keeps showing its closed
// picture while it is closed; first among the group-2 tasks. Never busy, and
// never ends by itself: it lives until the scene goes.
class CCurtainCloseEffect : public CDuelEffectTask {
 public:
  explicit CCurtainCloseEffect(const DuelEffectContext& context);
  bool IsBusy() const override { return false; }
  void Draw(CImage* target) override { DrawClosedPicture(target); }

  static constexpr std::int32_t kSortKey = -256;
};

}  // namespace duel_screen
