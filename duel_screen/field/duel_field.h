// The field background: the board picture behind everything else of the duel
// screen. When the active field changes, the old board is wiped diagonally
// into the new one while the change effect unfolds the new field's picture
// over the board's centre. The field also marks the monster zones the engine
// reports as held (a pulsing glow) and flashes single zones on request (a
// turning ring, one frame per call).
//
// Board pictures ("duel/field/field.txt"): 2k + 2 the board of field kind k
// (kind 0 the plain board), 2k + 1 the picture its change shows. Zone
// pictures ("duel/effect/chinka.txt"): 0-3 the glow's frames, 4 and 5 the
// flash ring's two parts.
#pragma once

#include <cstdint>

#include "display/image_factory.h"
#include "display/kept_backdrop.h"
#include "duel_screen/board_geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;

namespace duel_screen {

// The change effect: the new field's picture opens from a flat line, stands,
// and closes, starting when the board's wipe ends. It lives 80 frames (48
// for kind 0, which has no picture).
class CFieldChangeEffect : public CTask {
 public:
  static constexpr int kSortKey = 3840;
  static constexpr int kStep = 8;
  static constexpr int kOpenFrom = 384;
  static constexpr int kEnd = 640;
  static constexpr int kCentreX = 525;
  static constexpr int kCentreY = 300;

  // Asleep until Start.
  explicit CFieldChangeEffect(CImageTableBase& boards);
  // Step 0, alive, for the kind.
  void Start(int kind);
  void Update() override;
  void Draw(CImage* target) override;
  int GetStep() const { return m_t; }
  int GetKind() const { return m_kind; }

 private:
  CImageTableBase& m_boards;
  int m_t = 0;
  int m_kind = 0;
};

class CDuelField : public CTask {
 public:
  static constexpr int kSortKey = -256;
  static constexpr int kBoardX = 230;
  static constexpr int kBoardY = 0;
  static constexpr int kStep = 8;
  // The timer at which the wipe is done and the new board stands.
  static constexpr int kWipeEnd = 384;
  static constexpr int kWipeStrokes = 36;
  static constexpr int kWipeWidth = 64;
  static constexpr int kGlowZones = 10;
  static constexpr int kChangeSound = 18;

  // A point of the wipe's zigzag, in board-picture coordinates: (65, 72)
  // before the first step; then alternately along the 450 x 450 square's
  // left and top edges, then its bottom and right edges.
  static ScreenPoint FieldWipePoint(int step);

  // Loads the board pictures and the zone pictures; shows kind 0.
  explicit CDuelField(const CBoardGeometry& geometry);

  // The field is busy while its change effect runs.
  bool IsBusy() const override { return m_change.IsAlive(); }
  void Update() override;
  void Draw(CImage* target) override;

  // A new target kind starts the wipe and the change effect and plays its
  // sound; the kind already targeted, or one without a board picture,
  // changes nothing.
  void SetFieldKind(int kind);
  // The zone flashes in the next drawn frame only; a later call in the same
  // frame replaces it.
  void SetFieldZoneFlash(int player, int zone);
  // Bit 5 x player + zone: that monster zone is held. A newly held zone's
  // glow starts from its first frame; a released one stops.
  void SetFieldFlag(std::uint32_t mask);

  int GetShownKind() const { return m_shownKind; }
  // Whether the board shown has its picture, which covers the screen right
  // of kBoardX.
  bool HasBoard();
  // The board is drawn through the screen's backdrop (none: whole).
  void SetBackdrop(CKeptBackdrop* backdrop) { m_backdrop = backdrop; }
  int GetTargetKind() const { return m_targetKind; }
  int GetChangeTimer() const { return m_timer; }
  // The glow counter of zone j = 5 x player + zone (0 off, 1-7).
  int GetGlowCounter(int j) const { return static_cast<int>((m_glow >> (3 * j)) & 7); }
  int GetFlashMarker() const { return m_flash; }
  // How many frames have flashed a zone so far (drawn or run undrawn).
  int GetFlashedFrames() const { return m_flashedFrames; }
  bool HasWorkingCopy() const { return m_work != nullptr; }
  const CFieldChangeEffect& GetChangeEffect() const { return m_change; }
  CFieldChangeEffect& GetChangeEffect() { return m_change; }

 private:
  CKeptBackdrop* m_backdrop = nullptr;
  CImage* BoardPicture(int kind);
  // The wipe's frame: the working copy made on the first one, one stroke of
  // the new board copied into it; false when no copy can be made.
  bool Wipe(CImage* target);
  void Swap();
  void DrawGlows(CImage* target);
  void DrawFlash(CImage* target);

  const CBoardGeometry& m_geometry;
  CLocalizedImageTable m_boards;
  CLocalizedImageTable m_zones;
  CFieldChangeEffect m_change;
  ImageHandle m_work;
  int m_timer = 0;
  int m_shownKind = 0;
  int m_targetKind = 0;
  int m_flash = -1;
  int m_flashedFrames = 0;
  std::uint32_t m_glow = 0;
};

}  // namespace duel_screen
