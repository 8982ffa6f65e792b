// The sprite of a pile (extra deck, deck, graveyard, removed cards): how many
// cards it holds and the card on top, drawn as that top card. Card sprites
// leave a pile (Pop) and arrive on it (Push) as the card-move requests
// travel.
#pragma once

#include "duel_screen/sprites/card_sprite.h"

namespace duel_screen {

class CPileSprite : public CCardSprite {
 public:
  explicit CPileSprite(const SpriteView& view) : CCardSprite(view, 0) {}

  // The pile's place: the deck and the extra deck lie face down, the
  // graveyard and the removed cards face up; empty, at rest.
  void SetPile(int player, int location);
  int GetPlayer() const { return WordPlayer(GetPosition()); }
  int GetLocation() const { return WordLocation(GetPosition()); }

  int GetCount() const { return m_count; }
  // The count as the records hold it; a pile other than the deck has its top
  // (its last entry) in the word's index.
  void SetCount(int count);
  // One card more; it becomes the shown top card when it lies on top.
  void Push(int card, bool onTop);
  // One card less (never below none).
  void Pop();

  void Draw(CImage* target) override;
  bool HitTest(int x, int y) const override;

 private:
  int m_count = 0;
};

}  // namespace duel_screen
