// One card copy on the deck screens: a card of a deck row, a trunk slot, the
// pick shown on a pressed trunk slot, or a card flying off the screen. It
// glides to the targets the editor gives it (eased, or swinging past its
// slot and back), spirals to a point while it turns and shrinks, and flips
// between its face and the card back. Positions are the card's centre.
#pragma once

#include <cstdint>

#include "card_view/card_pictures.h"
#include "deck/editor/deck_rows.h"
#include "shell/core/task.h"

class CDeckCardSprite;
class CImage;
class CLocalizedImageTable;
class CSurface;

// The sprite under the pointer and the sprite the player grabbed (or null).
extern CDeckCardSprite* g_HoveredSprite;
extern CDeckCardSprite* g_HeldSprite;
// Some sprite is still moving (the sprites set it in their update; the input
// handling clears it after use).
extern bool g_DeckSpritesBusy;
// The pointer drags the held card.
extern bool g_DeckDragArmed;
// Hovered cards light up (switched on by a hover or a new sprite, off when
// the rows are rebuilt).
extern bool g_DeckHoverHighlight;
// The trunk list panel's slide offset (0 closed .. -100 open; 0 in swap
// mode); the panel writes it, the trunk slots move with it.
extern int g_TrunkSlide;

// The held sprite's frame: the pictures it is drawn from and its pulse,
// which advances each time it is drawn; lent by the editor of the screen
// shown (null: no editor, and no frame is drawn).
struct DeckHeldFrame {
  CLocalizedImageTable* images = nullptr;
  int* pulse = nullptr;
};
extern DeckHeldFrame g_DeckHeldFrame;

class CDeckCardSprite : public CTask {
 public:
  // The motions.
  static constexpr int kGlide = 0;
  static constexpr int kOvershoot = 1;
  static constexpr int kSpiral = 2;
  static constexpr int kHalfFlipReached = 4;
  static constexpr int kRest = 256;  // progress of a sprite at rest
  static constexpr std::uint16_t kFaceUp = 0x8000;
  static constexpr std::int32_t kUnitScale = 0x10000;
  // The sort key of a copy flying off to the trunk, added to that of a
  // sprite the pointer drags: drawn above the rows.
  static constexpr int kFlyAwayKey = 3000;

  // Face up, unturned, full size, progress 0, no flip signal.
  CDeckCardSprite(int card, int row);
  // No longer the hovered or the held sprite.
  ~CDeckCardSprite() override;

  bool IsBusy() const override { return m_progress != kRest; }
  void Update() override;
  void Draw(CImage* target) override;
  // Never hit while busy; a trunk slot only on its 70 per cent picture.
  bool HitTest(int x, int y);

  // Spirals to (x, y), shrinking or growing to `scaleTarget` (16.16) and
  // ending turned by a random spin of at most 127/512 of a turn.
  void Spiral(int x, int y, std::int32_t scaleTarget);
  // Swings past the target by a fifth of the distance and back, shrinking
  // each swing, until it is within 4 pixels.
  void StartOvershoot();
  void AimOvershoot();

  // A glide from where it stands to (x, y).
  void GlideTo(int x, int y);
  // At rest on (x, y) at once.
  void PlaceAt(int x, int y);

  // The picture drawn now: the card's small picture from the face value 128
  // on, else the card back; null while the pictures are missing.
  CSurface* Picture();
  static CSurface* CardBack();
  // The frame image drawn around the sprite: the still frame, or for the
  // held sprite the pulsing frame of the set (0 deck, 8 trunk; -1 still),
  // advancing the editor's pulse.
  int HeldFrameImage(int frameSet);
  // The size of the card's small picture (the card back's when it has none).
  duel_screen::CardPictureSize PictureSize();

  int GetCard() const { return m_card; }
  // Both card fields.
  void SetCard(int card);
  int GetRow() const { return m_row; }
  void SetRow(int row) { m_row = row; }
  int X() const { return m_x; }
  int Y() const { return m_y; }
  void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  int StartX() const { return m_startX; }
  int StartY() const { return m_startY; }
  void SetStart(int x, int y) {
    m_startX = x;
    m_startY = y;
  }
  int TargetX() const { return m_targetX; }
  int TargetY() const { return m_targetY; }
  void SetTarget(int x, int y) {
    m_targetX = x;
    m_targetY = y;
  }
  int GetProgress() const { return m_progress; }
  void SetProgress(int progress) { m_progress = progress; }
  int GetMotion() const { return m_motion; }
  void SetMotion(int motion) { m_motion = motion; }
  bool IsMoving() const { return m_moving; }
  bool JustMoved() const { return m_justMoved; }
  void SetJustMoved(bool moved) { m_justMoved = moved; }
  bool IsLastCopy() const { return m_lastCopy; }
  void SetLastCopy(bool last) { m_lastCopy = last; }
  int GetMark() const { return m_mark; }
  void SetMark(int mark) { m_mark = mark; }
  void SetPendingCard(int card) { m_pendingCard = card; }
  int GetCopies() const { return m_copies; }
  void SetCopies(int copies) { m_copies = copies; }
  std::uint16_t GetFace() const { return m_face; }
  void SetFace(std::uint16_t face) { m_face = face; }
  std::uint16_t GetFaceTarget() const { return m_faceTarget; }
  void SetFaceTarget(std::uint16_t face) { m_faceTarget = face; }
  int GetFlipSignal() const { return m_flipSignal; }
  void SetFlipSignal(int signal) { m_flipSignal = signal; }
  int GetFaceValue() const { return m_faceValue; }
  void SetFaceValue(int value) { m_faceValue = value; }
  std::int32_t GetScale() const { return m_scale; }
  void SetScale(std::int32_t scale) { m_scale = scale; }
  int GetRotation() const { return m_rotation; }
  void SetRotation(int rotation) { m_rotation = rotation; }
  int GetSpin() const { return m_spin; }
  int GrabDx() const { return m_grabDx; }
  int GrabDy() const { return m_grabDy; }
  void SetGrab(int dx, int dy) {
    m_grabDx = dx;
    m_grabDy = dy;
  }
  bool IsTrunkSlot() const { return m_row == DECK_ROW_TRUNK; }

 private:
  void StepGlide();
  void StepOvershoot();
  void StepSpiral();
  void DrawHeldFrame(CSurface& target, int x, int y, int frameSet);

  duel_screen::CCardPictures m_pictures;
  std::int32_t m_row;
  bool m_justMoved = false;
  bool m_lastCopy = false;
  std::int32_t m_motion = kGlide;
  std::int32_t m_overshootX = 0;
  std::int32_t m_overshootY = 0;  // also the spiral's radius
  double m_spiralAngle = 0.0;
  std::int32_t m_spin = 0;
  std::int32_t m_scaleTarget = 0;
  std::int32_t m_scaleStart = 0;
  std::int32_t m_mark = 0;
  std::int32_t m_pendingCard = 0;
  std::int32_t m_copies = 0;
  std::int32_t m_card;
  std::int32_t m_x = 0, m_y = 0;
  std::int32_t m_startX = 0, m_startY = 0;
  std::int32_t m_targetX = 0, m_targetY = 0;
  std::uint16_t m_face = kFaceUp;
  std::uint16_t m_faceTarget = kFaceUp;
  std::int32_t m_flipSignal = -1;
  std::int32_t m_faceValue = 256;
  std::int32_t m_scale = kUnitScale;
  std::int32_t m_rotation = 0;
  std::int32_t m_progress = 0;
  bool m_moving = false;
  std::int32_t m_grabDx = 0, m_grabDy = 0;
};
