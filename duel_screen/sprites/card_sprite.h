// A card sprite shows one card on the duel board: in a zone, in a hand, or
// leaving or reaching a pile. It knows where its card belongs through a
// position word (LocationWord), glides there when the word changes (turning,
// flipping and resizing on the way), draws the card with the focus and blink
// highlights, and for monsters the current ATK and DEF, changed type or
// attribute, counters and countdowns.
//
// Sprites read the duel records only to draw; they never write them. The
// card sprite manager owns them and gives them its view of the screen.
#pragma once

#include <cstdint>

#include "card_view/card_pictures.h"
#include "card_view/digit_font.h"
#include "engine/state/card_word.h"
#include "shell/core/task.h"

class CImage;
class CSurface;

namespace engine {
struct Duel;
}

namespace duel_screen {

class CBoardGeometry;
class CCardSprite;

// What every card sprite of a scene reads: the duel, the board, the focus.
struct SpriteView {
  const engine::Duel* duel = nullptr;
  const CBoardGeometry* geometry = nullptr;
  // The sprite under the pointer or chosen by an event; the focus frozen
  // keeps it brightened. A sprite that goes takes the focus with it, so the
  // focus never names a freed sprite (a card that left the board in the
  // frame it was pointed at).
  const CCardSprite* focused = nullptr;
  bool focusFrozen = false;

  int LocalSide() const;
};

// A sprite remembered from one frame to the next. Its address alone may name
// a later sprite made where a freed one stood; the serial tells them apart.
struct SpriteRef {
  const CCardSprite* sprite = nullptr;
  std::uint64_t serial = 0;
};

// Position words kept in the row form: a zone's location is 0 (monsters) or
// 5 (spells and traps) with the zone in the index.
engine::LocationWord FoldPosition(engine::LocationWord word);
constexpr int WordPlayer(engine::LocationWord w) { return w & 1; }
constexpr int WordLocation(engine::LocationWord w) { return (w >> 1) & 0x1F; }
constexpr int WordIndex(engine::LocationWord w) { return (w >> 6) & 0xFF; }
constexpr bool WordDefence(engine::LocationWord w) { return (w >> 14) & 1; }
constexpr bool WordFaceUp(engine::LocationWord w) { return (w >> 15) & 1; }
constexpr engine::LocationWord WithIndex(engine::LocationWord w, int index) {
  return static_cast<engine::LocationWord>((w & ~(0xFFu << 6)) | ((index & 0xFF) << 6));
}

// The animations a sprite plays at rest (kinds 6-9 are the piles').
enum SpriteAnimation : int {
  kAnimNone = 0,
  kAnimBlink = 1,
  kAnimShake = 2,
  kAnimCounterPulse = 3,
  kAnimCountdownPulse = 4,
  kAnimShuffle = 5,
};

// The card-frame table's entries ("duel/card/card.txt").
enum CardFrameEntry : int {
  kFrameFocusNearField = 0,  // + 1 in the hand, + 2 for the other side
  kFrameAttributes = 4,
  kFrameTypes = 5,
  kFrameCounterBadge = 6,
  kFrameCounterFlash = 7,
  kFrameCountdownBadge = 8,
  kFrameCountdownFlash = 9,
  kFrameRisingArrow = 10,
  kFrameFallingArrow = 12,
};

class CCardSprite : public CTask {
 public:
  static constexpr int kAtRest = 256;
  static constexpr int kMoveStep = 32;
  static constexpr std::int32_t kScaleOne = 65536;
  static constexpr int kRestingSortKey = 256;

  // The view outlives the sprite; the sprite drops the focus from it when it
  // goes.
  CCardSprite(SpriteView& view, int cardIndex);
  ~CCardSprite() override;

  // Unique to this sprite among all sprites made by the program.
  std::uint64_t Serial() const { return m_serial; }
  SpriteRef Ref() const { return {this, m_serial}; }

  bool IsBusy() const override { return m_progress != kAtRest || m_animation != kAnimNone; }
  void Update() override;
  void Draw(CImage* target) override;
  // The card shown; a card above 0 also resets the shown ATK and DEF to its
  // printed values.
  virtual void SetCard(int cardIndex);
  // Whether (x, y) lies in the picture drawn at rest (right and bottom edges
  // excluded); false while busy.
  virtual bool HitTest(int x, int y) const;

  int GetCard() const { return m_card; }
  engine::LocationWord GetPosition() const { return m_word; }
  // A new place to glide to from where the card is drawn now.
  void SetPosition(engine::LocationWord word);
  // Stands at the word's place at once, turned and faced as it says.
  void SnapToPosition();
  // The word changes without a move (a hand renumbered, a pile's top index).
  void ReplacePosition(engine::LocationWord word);
  // Rests at a point of the screen that is no board place (a dialog's card),
  // turned and faced as the word says, and is held there.
  void RestAt(engine::LocationWord word, int x, int y);

  void SetAnimation(int kind, int timer) {
    m_animation = kind;
    m_timer = timer;
  }
  int GetAnimation() const { return m_animation; }
  int GetAnimationTimer() const { return m_timer; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool IsVisible() const { return m_visible; }
  void SetNoTurn(bool noTurn) { m_noTurn = noTurn; }

  int GetProgress() const { return m_progress; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetRotation() const { return m_rotation; }
  std::int32_t GetScale() const { return m_scale; }
  int GetFace() const { return m_face; }
  int GetShownAtk() const { return m_shownAtk; }
  int GetShownDef() const { return m_shownDef; }

  // The rotation (1/512 turns) a word rests at.
  int RestRotation(engine::LocationWord word) const;
  // The picture drawn at rest, as the hit test sees it (null without one).
  CSurface* RestPicture();

  // The shared tables (made by the first sprite, released with the last).
  static CNumberFontTable* NumberFonts();

 protected:
  const SpriteView& View() const { return m_view; }
  // The sprite is drawn at (x, y) from now on (a pile's top on its stack).
  void StandAt(int x, int y) { m_x = x, m_y = y; }
  // The picture for a face value: the card's own or the back.
  CCardPictures& PicturesFor(int face);
  void DrawAtRest(CImage* target);
  void DrawMoving(CImage* target);
  void DrawShuffle(CImage* target);
  void TakeShuffledCard();
  void DrawOverlays(CImage* target);
  void DrawStats(CImage* target, int zone, int side);
  void DrawIcons(CImage* target, int zone, int side);
  void DrawCountdown(CImage* target, int zone, int side);
  void DrawCounter(CImage* target, int zone, int side);
  // The row of the counter and countdown badges, near the card's edge
  // toward its side's player.
  int BadgeRow(int side) const;
  // A field of the zone's state bits.
  int ZoneStateField(int zone, engine::u16 mask, int shift) const;
  void ResetShownStats();

 private:
  SpriteView& m_view;
  std::uint64_t m_serial = 0;
  int m_card = 0;
  int m_progress = 0;
  int m_animation = kAnimNone;
  int m_timer = 0;
  bool m_visible = true;
  bool m_noTurn = false;
  bool m_hold = false;
  engine::LocationWord m_word = 0;
  engine::LocationWord m_previousWord = 0;
  int m_startX = 0, m_startY = 0;
  int m_x = 0, m_y = 0;
  int m_targetX = 0, m_targetY = 0;
  int m_rotation = 0;
  std::int32_t m_scale = kScaleOne;
  int m_face = 0;
  int m_shownAtk = 0, m_shownDef = 0;
  CCardPictures m_pictures;
  CDigitFont m_font;
};

}  // namespace duel_screen
