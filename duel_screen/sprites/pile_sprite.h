// The sprites of the piles (extra deck, deck, graveyard, removed cards). A
// pile shows its top card on a stack whose drawn thickness grows with the
// number of cards (0-10 pixels, published to the board geometry so that
// cards land on the stack), with its count below it; it sinks away and
// rebuilds while shuffled, swings a card onto itself when one arrives from
// inside the graveyard, turns its top card over, and flashes when looked at.
// The removed cards are an icon with the count at its centre instead, and
// every card added to them plays the banishing effect.
//
// Counts and top cards change only as the engine's events are played: a push
// when a travelling card is absorbed, a pop when a card leaves the pile. The
// sprites read the duel records for the face and the top card; they never
// write them.
#pragma once

#include <functional>

#include "duel_screen/board_geometry.h"
#include "card_view/shared_layout.h"
#include "duel_screen/sprites/card_sprite.h"

namespace duel_screen {

// Pile animation kinds (the sprite's animation kind; the card sprite's own
// kinds are 1-5).
enum PileAnimation : int {
  kAnimPileShuffle = 6,
  kAnimPileArrive = 7,
  kAnimPileTurnOver = 8,
  kAnimPileFlash = 9,
};

// The pile pictures' table, "duel/card/deck.txt".
enum PilePicture : int {
  kPileDeckPlate = 0,  // deck and extra-deck stack: two halves, right for a pile on the left
  kPileSideEdge = 1,
  kPileGravePlate = 2,
  kPileRemovedNear = 3,  // + 1 lit
  kPileRemovedFar = 5,   // + 1 lit
};

class CPileSprite : public CCardSprite {
 public:
  static constexpr int kMaxThickness = 10;
  static constexpr int kArrivingSortKey = 272;
  static constexpr int kFlashFrames = 8;

  // The drawn stack thickness of a pile of `count` cards (0-10 pixels).
  static constexpr int Thickness(int count) { return count < 40 ? (count - 1) / 4 : kMaxThickness; }

  // Asleep (not drawn, not updated) until SetPile binds it to its pile; it
  // publishes its stack height into `geometry`.
  CPileSprite(SpriteView& view, CBoardGeometry* geometry);
  ~CPileSprite() override;

  // Wakes the sprite at its pile, empty, standing at the pile's place.
  void SetPile(int player, int location);
  int GetPlayer() const { return WordPlayer(GetPosition()); }
  int GetLocation() const { return WordLocation(GetPosition()); }

  int GetCount() const { return m_count; }
  // The count as the records hold it: a pile other than the deck has its
  // top (its last entry) in the word's index; the face is the records'.
  void SetCount(int count);
  // One card more; with setCard it becomes the shown top card.
  virtual void Push(int card, bool setCard);
  // One card less (never below none).
  void Pop();

  void StartShuffle() { SetAnimation(kAnimPileShuffle, 320); }
  // A card of the pile slides out and back onto the top; it is shown as the
  // top card when the slide ends.
  void StartArrive(int card);
  // The top card turns over (the word's face bit toggles).
  void StartTurnOver();
  void StartFlash() { SetAnimation(kAnimPileFlash, kFlashFrames); }
  // The number of cards drawn: the count, or less while a shuffle sinks and
  // rebuilds the stack (0 while the shuffle effect shows the cards).
  int GetDrawnHeight() const;

  void Update() override;
  void Draw(CImage* target) override;
  // An empty pile takes no clicks; else the card's place widened by the
  // stack's edge on the side it rises to.
  bool HitTest(int x, int y) const override;

  // The pile pictures (null while no pile sprite exists).
  static CLocalizedImageTable* PictureTable();
  // The top of a deck's or graveyard's count of `height` cards in digits
  // `digitHeight` high: below a pile of the near side, above the stack of
  // one of the far side.
  int CountTop(bool far, int height, int digitHeight) const;

 protected:
  // The pile's point (its index 0 on the board) and the small card size.
  ScreenPoint PilePoint() const;
  // The word's face from the records' top card (the deck's first entry,
  // another pile's last), its index the top's; the sprite stands at rest.
  void Settle(int count);
  // The animation's timer falls by `step`; at 0 or below it ends.
  void CountDown(int step);

  // The piles' pictures, "duel/card/deck.txt", shared by every pile.
  CSharedLayoutHold m_pictures;
  CBoardGeometry* m_geometry;

 private:
  void DrawStack(CImage* target, int height);
  void DrawSwingingCard(CImage* target);

  int m_count = 0;
  int m_arriving = 0;
  // The card that swings onto the pile, or the back under a turning top.
  CCardPictures m_under;
};

// The removed cards: an icon by side, lit while it blinks or while it holds
// the frozen focus, with the count at its centre.
class CRemovedPileSprite : public CPileSprite {
 public:
  static constexpr int kSortKey = 255;
  // Hands a new effect to the scene's running-effect list, which owns it.
  using EffectSink = std::function<void(CTask*)>;

  CRemovedPileSprite(SpriteView& view, CBoardGeometry* geometry);

  void SetEffectSink(EffectSink sink) { m_sink = std::move(sink); }
  // The card joins the pile, its banishing effect starts (the engine waits
  // for it) and the icon blinks.
  void Push(int card, bool setCard) override;
  void Update() override;
  void Draw(CImage* target) override;
  // The icon's opaque pixels; an empty pile takes no clicks.
  bool HitTest(int x, int y) const override;

 private:
  // The icon entry of the side (lit + 1) and its top-left corner.
  CImage* Icon(int entry, int* left, int* top) const;

  EffectSink m_sink;
};

}  // namespace duel_screen
