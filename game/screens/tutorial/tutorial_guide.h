// The tutorial's guide: the portrait that slides in and talks, the spotlight
// that darkens the board around one place, and, in a lesson duel, the
// overlay that holds them with the popup, shows the lesson's full-screen
// pictures and lets the player click only the card the lesson expects. The
// lesson replay drives the overlay through its tutorial events.
//
// "tutorial/bustup_l.txt" and "tutorial/bustup_r.txt" (the portrait on the
// left or the right): 0 the body at its position (x * 1000 + y), 1 and 2
// the half-shut and the shut eyes, 3 the talking mouth's two-frame strip
// (their numbers: offsets x * 1000 + y from the body's corner).
// "tutorial/back.txt": the lesson pictures, one per lesson mode from 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/flow/screen_port.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "game/screens/tutorial/tutorial_popup.h"

class CDuelScene;
class CStage;
namespace duel_screen {
class CDuelCurtain;
}

inline constexpr const char* kTutorialBackLayout = "tutorial/back.txt";

class CTutorialBustUp : public CTask {
 public:
  static constexpr int kSlideEnd = 256;
  static constexpr int kSlideStep = 16;

  explicit CTutorialBustUp(std::uint32_t groupMask = TASK_GROUP_SCREEN);

  // Side 0 loads the left portrait, 1 the right one, and slides it in.
  void ShowSide(int side);
  // Slides the portrait out again.
  void Hide() { m_showing = false; }
  void SetTalking(bool talking) { m_talking = talking; }

  // While it slides in or out.
  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

  bool IsShowing() const { return m_showing; }
  int GetSide() const { return m_side; }
  int GetSlide() const { return m_slide; }
  int GetBlink() const { return m_blink; }
  // The body's left edge at the current slide (its resting x when in).
  int BodyX() const;
  // The eye part (1 or 2) of a blink count, 0 for open eyes.
  static int EyePart(int blink);
  // The mouth frame (1 or 2) of a mouth count, 0 for a closed mouth.
  static int MouthFrame(int mouth);

 private:
  CLocalizedImageTable m_parts;
  int m_side = 0;
  int m_slide = 0;
  int m_mouth = 0;
  int m_blink = 0;
  bool m_showing = false;
  bool m_talking = false;
};

// The spotlight closes the duel curtain around a rectangle or a disc and
// keeps the darkened picture on screen while the curtain stays closed.
class CTutorialSpotlight : public CTask {
 public:
  // The curtain's closed picture is stage layer 2.
  CTutorialSpotlight(std::uint32_t groupMask, duel_screen::CDuelCurtain* curtain, CStage* stage);

  void SpotRect(int centreX, int centreY, int halfWidth, int halfHeight);
  void SpotPoint(int x, int y, int size);
  // Opens the curtain; the spotlight goes with the next draw.
  void Hide();

  bool IsBusy() const override;
  void Draw(CImage* target) override;
  bool IsActive() const { return m_active; }

 private:
  void Spot(int kind, int x, int y, int a, int b);

  duel_screen::CDuelCurtain* m_curtain;
  CStage* m_stage;
  bool m_active = false;
  bool m_requested = false;
};

// The guide of a lesson duel (groups 1, 2 and 8: it runs whether the board,
// the closed curtain or a lesson picture shows). Its portrait and popup are
// drawn by the cursor layer above everything (group 4).
class CTutorialOverlay : public CTask {
 public:
  static constexpr std::int32_t kSortKey = -256;

  explicit CTutorialOverlay(CDuelScene& scene);

  // The tutorial presentations of the engine; false for any other kind.
  bool Present(const engine::Presentation& what);

  // 0 the board; n > 0 the lesson picture n - 1 with only the overlay's
  // group running.
  void SetLessonMode(int mode);
  // The places the player may click to go on (event 247): bit index +
  // location + 16 * player; cleared when one is clicked.
  void SetWaitMask(std::uint32_t mask) { m_waitMask = mask; }
  std::uint32_t GetWaitMask() const { return m_waitMask; }
  // The card the lesson expects (event 242): the pointer's shape over it.
  void SetExpected(int value, engine::LocationWord at) {
    m_expectedValue = value;
    m_expectedAt = at;
  }

  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

  CTutorialPopup& GetPopup() { return m_popup; }

  // The wait mask's bit of a position word (-1 past the mask's 32 bits).
  static int WaitBit(engine::LocationWord at);

 private:
  void SetPointerShape(int value);

  CDuelScene& m_scene;
  CLocalizedImageTable m_backs;
  CTutorialBustUp m_bustUp;
  CTutorialPopup m_popup;
  CTutorialSpotlight m_spotlight;
  int m_mode = 0;
  std::uint32_t m_waitMask = 0;
  int m_expectedValue = 0;
  engine::LocationWord m_expectedAt = 0;
  bool m_shapeSet = false;
};
