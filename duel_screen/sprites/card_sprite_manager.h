// The card sprite manager owns every card sprite of the duel board and the
// eight pile sprites, and knows which sprite stands at which place: per
// player the hand (in hand order), 16 zone slots (0-10 the board zones,
// 12-15 a card in transit at a pile), 5 battle slots (the battle copies of
// the monster zones) and the four piles. The card-move requests and event
// handlers place, move, turn, swap and remove sprites through it; the duel
// scene steps it once per frame and asks it for the sprite under the
// pointer.
//
// A place outside the slots (a zone word whose location and index pass the
// 16 slots, a battle index on a spell zone) has no sprite: operations on it
// do nothing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "duel_screen/sprites/card_sprite.h"
#include "duel_screen/sprites/pile_sprite.h"
#include "platform/app/linked_ptr.h"

namespace duel_screen {

class CCardSpriteManager {
 public:
  static constexpr int kZoneSlots = 16;
  static constexpr int kBattleSlots = 5;

  // Both halves empty; the pile sprites set to their places, empty.
  CCardSpriteManager(const engine::Duel& duel, CBoardGeometry& geometry);
  ~CCardSpriteManager();
  CCardSpriteManager(const CCardSpriteManager&) = delete;
  CCardSpriteManager& operator=(const CCardSpriteManager&) = delete;

  SpriteView& View() { return m_view; }
  const SpriteView& View() const { return m_view; }

  // Hand (11): the entry (null past the end); locations above 11: null;
  // otherwise the zone or battle slot of the place.
  CCardSprite* GetSprite(int player, int location, int index) const;
  CCardSprite* GetSprite(engine::LocationWord word) const {
    return GetSprite(WordPlayer(word), WordLocation(word), WordIndex(word));
  }
  // 12 extra deck, 13 deck, 14 graveyard, 15 removed; null otherwise.
  CPileSprite* GetPileSprite(int player, int location) const;
  int GetHandCount(int player) const { return static_cast<int>(m_halves[player & 1].hand.size()); }

  bool IsSpriteAtRest(int player, int location, int index) const;
  // The remembered sprite while it is still one of the manager's (a sprite
  // that reached a pile or was removed is gone); null otherwise.
  CCardSprite* FindSprite(SpriteRef ref) const;
  // Card sprites of either player (hands, zones, battle copies) busy.
  bool AnyCardSpriteBusy() const;
  // Card sprites or pile sprites busy.
  bool IsBusy() const;

  // A new sprite for the card, standing at the word's place at once; from a
  // pile it starts as the pile's top card and the pile loses it.
  void PlaceSprite(int card, engine::LocationWord word);
  void RemoveSprite(engine::LocationWord word);
  // The sprite of a board place turns or glides to the word.
  void RetargetSprite(engine::LocationWord word);
  // The sprite changes place and travels from where it is drawn.
  void MoveSprite(engine::LocationWord from, engine::LocationWord to);
  // The same, standing at the destination at once.
  void MoveSpriteAtOnce(engine::LocationWord from, engine::LocationWord to);
  // The two sprites exchange places; both travel.
  void SwapSprites(engine::LocationWord a, engine::LocationWord b);
  // Every hand sprite's word gets its place in the hand as index.
  void ReindexHand();
  // The focus (View().focused) becomes the sprite under (x, y), if any.
  void PickSpriteAt(int x, int y);
  // Where the removed piles hand their banishing effects (the scene's
  // running-effect list); without one they play none.
  void SetEffectSink(const CRemovedPileSprite::EffectSink& sink);
  // Every pile's count and top card as the records hold them.
  void RefreshPiles();
  void RefreshPile(int player, int location);
  // Once per frame after the tasks: arrivals at piles absorbed, draw order
  // keys, hand cards turned to face as their side shows them.
  void Step();

 private:
  struct Half {
    std::vector<CLinkedPtr<CCardSprite>> hand;
    std::array<CLinkedPtr<CCardSprite>, kZoneSlots> zones;
    std::array<CLinkedPtr<CCardSprite>, kBattleSlots> battle;
    // Extra deck, deck, graveyard, removed (location - 12).
    std::array<std::unique_ptr<CPileSprite>, 4> piles;
  };

  // The slot of a place other than the hand; null outside the slots.
  CLinkedPtr<CCardSprite>* Slot(engine::LocationWord word);
  const CLinkedPtr<CCardSprite>* Slot(engine::LocationWord word) const;
  // Whether the word names a hand place or a slot.
  bool HasPlace(engine::LocationWord word) const;
  // Takes the sprite out of its place (a hand entry with its hand slot).
  CLinkedPtr<CCardSprite> TakeOut(engine::LocationWord word);
  // Puts a sprite in a place (a hand entry with a new hand slot).
  void PutIn(CLinkedPtr<CCardSprite> sprite, engine::LocationWord word);
  void InsertInHand(CLinkedPtr<CCardSprite> sprite, engine::LocationWord word);
  // The sprite changes place and is told its new word; null when nothing
  // moved.
  CCardSprite* Relocate(engine::LocationWord from, engine::LocationWord to);
  template <class Visit>
  void ForEachCardSprite(Visit visit) const;

  SpriteView m_view;
  const engine::Duel& m_duel;
  CBoardGeometry& m_geometry;
  std::array<Half, 2> m_halves;
};

}  // namespace duel_screen
