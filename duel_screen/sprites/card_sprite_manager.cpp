/*
 * Creates, moves, swaps and removes the card sprites of both players, held in hand lists, zone
 * slots and battle slots beside four fixed pile sprites per player. A position word names a place;
 * Slot turns it into a storage slot, while hand places are list indices that shift as cards come
 * and go. Moves take the sprite out, put it in its new place and then call SetPosition so that it
 * glides there. Step must run regularly: it hands arrived cards to their piles, sets the sort keys
 * and turns hand cards. PickSpriteAt writes the focus into the view shared with the sprites.
 */
#include "duel_screen/sprites/card_sprite_manager.h"

#include <algorithm>

#include "duel_screen/board_geometry.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"

namespace duel_screen {

namespace {

using engine::LocationWord;

constexpr int kPileLocations[] = {kExtraDeck, kDeck, kGraveyard, kRemovedPile};
constexpr int kRefreshOrder[] = {kDeck, kExtraDeck, kGraveyard, kRemovedPile};
// From this index on, a zone slot holds a card travelling to or from the pile of that number; Step
// empties it on arrival.
constexpr int kFirstTransitSlot = kExtraDeck;
constexpr int kMovingZoneKey = 2064;
constexpr int kHandKey = 512;
constexpr int kMovingHandKey = 2048;
constexpr int kHandKeyStep = 16;
constexpr int kScreenHeight = 600;
constexpr int kHalfLine = 300;
constexpr int kBattleIndex = 16;

// Relies on the four pile locations being consecutive, since the piles array is indexed by the
// distance from kExtraDeck.
bool IsPile(int location) { return location >= kExtraDeck && location <= kRemovedPile; }

}  // namespace

CCardSpriteManager::CCardSpriteManager(const engine::Duel& duel, CBoardGeometry& geometry)
    : m_duel(duel), m_geometry(geometry) {
  // The view is filled before the piles are made, because they are handed it by reference.
  m_view.duel = &duel;
  m_view.geometry = &geometry;
  for (int player = 0; player < 2; ++player) {
    for (int location : kPileLocations) {
      std::unique_ptr<CPileSprite> pile;
      if (location == kRemovedPile) {
        pile = std::make_unique<CRemovedPileSprite>(m_view, &geometry);
      } else {
        pile = std::make_unique<CPileSprite>(m_view, &geometry);
      }
      pile->SetPile(player, location);
      m_halves[player].piles[static_cast<std::size_t>(location - kExtraDeck)] = std::move(pile);
    }
  }
}

// Sprites drop the focus from m_view as they go, so m_view has to outlive m_halves, which means
// being declared before it.
CCardSpriteManager::~CCardSpriteManager() = default;

// Finds the slot for a word from player, location and index alone; the defence and face-up bits
// play no part. Location and index are added, so the row form (5, index 2) and the direct form (7,
// index 0) both reach zone slot 7. Hand words and places past the field zone that are no pile give
// null.
const CLinkedPtr<CCardSprite>* CCardSpriteManager::Slot(LocationWord word) const {
  const Half& half = m_halves[static_cast<std::size_t>(WordPlayer(word))];
  const int location = WordLocation(word), index = WordIndex(word);
  // An index of 16 or more on a monster location means a battle slot, and then the location itself
  // picks which one. This test must come before the sum below, which would otherwise count 16 as a
  // zone offset.
  if (location <= engine::LOC_MONSTER_ZONE + 4 && index >= kBattleIndex)
    return &half.battle[static_cast<std::size_t>(location)];
  // A pile has a single travel slot, so the index is ignored here.
  if (IsPile(location)) return &half.zones[static_cast<std::size_t>(location)];
  if (location != kHand && location + index <= kFieldZone) return &half.zones[static_cast<std::size_t>(location + index)];
  return nullptr;
}

CLinkedPtr<CCardSprite>* CCardSpriteManager::Slot(LocationWord word) {
  // The cast only removes the const added by as_const, so both overloads share one mapping.
  return const_cast<CLinkedPtr<CCardSprite>*>(std::as_const(*this).Slot(word));
}

// A hand word has a place whatever its index, since InsertInHand appends when the index is past
// the end.
bool CCardSpriteManager::HasPlace(LocationWord word) const {
  return WordLocation(word) == kHand || Slot(word) != nullptr;
}

CCardSprite* CCardSpriteManager::GetSprite(int player, int location, int index) const {
  const Half& half = m_halves[static_cast<std::size_t>(player & 1)];
  if (location == kHand) {
    return index >= 0 && index < static_cast<int>(half.hand.size()) ? half.hand[static_cast<std::size_t>(index)].Get()
                                                                    : nullptr;
  }
  // Negative values are turned away before packing, because the word's unsigned bit fields could
  // not carry them.
  if (location > kHand || location < 0 || index < 0) return nullptr;
  const CLinkedPtr<CCardSprite>* slot = Slot(engine::make_location_word(player, location, index));
  return slot != nullptr ? slot->Get() : nullptr;
}

CPileSprite* CCardSpriteManager::GetPileSprite(int player, int location) const {
  if (!IsPile(location)) return nullptr;
  return m_halves[static_cast<std::size_t>(player & 1)].piles[static_cast<std::size_t>(location - kExtraDeck)].get();
}

// Looks at the move's progress only, so a sprite that has landed but still blinks counts as at
// rest, unlike with IsBusy. An empty place gives false. Zone slots are read directly, without
// Slot, so battle slots are not considered.
bool CCardSpriteManager::IsSpriteAtRest(int player, int location, int index) const {
  const Half& half = m_halves[static_cast<std::size_t>(player & 1)];
  const CCardSprite* sprite = nullptr;
  if (location == kHand) {
    sprite = GetSprite(player, location, index);
  } else if (location >= 0 && index >= 0 && location + index < kZoneSlots) {
    sprite = half.zones[static_cast<std::size_t>(location + index)].Get();
  }
  return sprite != nullptr && sprite->GetProgress() == CCardSprite::kAtRest;
}

// Visits hands, zones and battle slots but not the pile sprites. The callback must not add or
// remove sprites, since the hand vectors are being iterated.
template <class Visit>
void CCardSpriteManager::ForEachCardSprite(Visit visit) const {
  for (const Half& half : m_halves) {
    for (const auto& sprite : half.hand)
      if (sprite) visit(*sprite);
    for (const auto& sprite : half.zones)
      if (sprite) visit(*sprite);
    for (const auto& sprite : half.battle)
      if (sprite) visit(*sprite);
  }
}

// Gives null when the sprite is gone, when a newer one stands at its address, or when the
// reference names a pile sprite, as piles are not visited.
CCardSprite* CCardSpriteManager::FindSprite(SpriteRef ref) const {
  // Only live sprites are read: the address is matched first.
  CCardSprite* found = nullptr;
  ForEachCardSprite([&](CCardSprite& each) {
    if (&each == ref.sprite && each.Serial() == ref.serial) found = &each;
  });
  return found;
}

bool CCardSpriteManager::AnyCardSpriteBusy() const {
  bool busy = false;
  ForEachCardSprite([&](const CCardSprite& sprite) { busy = busy || sprite.IsBusy(); });
  return busy;
}

bool CCardSpriteManager::IsBusy() const {
  if (AnyCardSpriteBusy()) return true;
  for (const Half& half : m_halves)
    for (const auto& pile : half.piles)
      if (pile->IsBusy()) return true;
  return false;
}

// Leaves the sprites behind the new one with outdated indices; the caller has to run ReindexHand
// afterwards.
void CCardSpriteManager::InsertInHand(CLinkedPtr<CCardSprite> sprite, LocationWord word) {
  auto& hand = m_halves[static_cast<std::size_t>(WordPlayer(word))].hand;
  // A place past the end appends.
  const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(WordIndex(word)), hand.size());
  hand.insert(hand.begin() + static_cast<std::ptrdiff_t>(at), std::move(sprite));
}

void CCardSpriteManager::PlaceSprite(int card, LocationWord word) {
  // Checked first because the slot is dereferenced below without another test.
  if (!HasPlace(word)) return;
  CLinkedPtr<CCardSprite> sprite(new CCardSprite(m_view, card));
  CCardSprite* placed = sprite.Get();
  const int player = WordPlayer(word), location = WordLocation(word);
  if (location == kHand) {
    InsertInHand(std::move(sprite), word);
  } else {
    if (CPileSprite* pile = GetPileSprite(player, location)) {
      // The card leaves the pile's top; the pile shows what now lies there.
      word = pile->GetPosition();
      // The position was read before this, so the new sprite starts from the top as it stood with
      // the card still on the pile.
      pile->Pop();
      const int top = location == kDeck ? 0 : pile->GetCount() - 1;
      pile->SetCard(engine::loc_get_card_index(m_duel, player, location, top));
    }
    *Slot(word) = std::move(sprite);
  }
  // SetPosition alone would start a glide; the snap puts the new sprite in place at once.
  placed->SetPosition(word);
  placed->SnapToPosition();
  if (location == kHand) ReindexHand();
}

// Empties the place and returns its sprite, or an empty pointer if there was none. For a hand, the
// geometry loses its slot and the later cards are renumbered at once, so any hand index the caller
// still holds may now name another card.
CLinkedPtr<CCardSprite> CCardSpriteManager::TakeOut(LocationWord word) {
  CLinkedPtr<CCardSprite> sprite;
  const int player = WordPlayer(word);
  if (WordLocation(word) == kHand) {
    auto& hand = m_halves[static_cast<std::size_t>(player)].hand;
    const std::size_t index = WordIndex(word);
    if (index >= hand.size()) return sprite;
    sprite = hand[index];
    hand.erase(hand.begin() + static_cast<std::ptrdiff_t>(index));
    m_geometry.RemoveHandSlot(player, static_cast<int>(index));
    ReindexHand();
    return sprite;
  }
  if (CLinkedPtr<CCardSprite>* slot = Slot(word)) {
    sprite = *slot;
    slot->Reset();
  }
  return sprite;
}

// Adds the geometry's hand slot but neither repositions nor renumbers; callers follow with
// SetPosition and ReindexHand. A sprite already in a zone slot is replaced.
void CCardSpriteManager::PutIn(CLinkedPtr<CCardSprite> sprite, LocationWord word) {
  if (WordLocation(word) == kHand) {
    InsertInHand(std::move(sprite), word);
    m_geometry.InsertHandSlot(WordPlayer(word));
  } else if (CLinkedPtr<CCardSprite>* slot = Slot(word)) {
    *slot = std::move(sprite);
  }
}

void CCardSpriteManager::RemoveSprite(LocationWord word) { TakeOut(word); }

// The word serves both to find the sprite and as its new position. With the same zone but another
// defence or face-up bit, it makes the card turn or flip where it lies.
void CCardSpriteManager::RetargetSprite(LocationWord word) {
  if (WordLocation(word) == kHand) return;
  if (CLinkedPtr<CCardSprite>* slot = Slot(word); slot != nullptr && *slot) (*slot)->SetPosition(word);
}

CCardSprite* CCardSpriteManager::Relocate(LocationWord from, LocationWord to) {
  // Tested before taking the sprite out; otherwise a destination without a place would lose the
  // card.
  if (!HasPlace(to)) return nullptr;
  CLinkedPtr<CCardSprite> sprite = TakeOut(from);
  if (!sprite) return nullptr;
  CCardSprite* moving = sprite.Get();
  // Within one hand, the target index counts after the removal: moving index 1 to index 3 inserts
  // at 3 in the already shortened list.
  PutIn(std::move(sprite), to);
  moving->SetPosition(to);
  if (WordLocation(to) == kHand) ReindexHand();
  return moving;
}

void CCardSpriteManager::MoveSprite(LocationWord from, LocationWord to) { Relocate(from, to); }

void CCardSpriteManager::MoveSpriteAtOnce(LocationWord from, LocationWord to) {
  if (CCardSprite* moved = Relocate(from, to)) moved->SnapToPosition();
}

void CCardSpriteManager::SwapSprites(LocationWord a, LocationWord b) {
  if (!HasPlace(a) || !HasPlace(b)) return;
  CCardSprite* first = GetSprite(a);
  CCardSprite* second = GetSprite(b);
  if (first == nullptr || second == nullptr || first == second) return;
  // Out by identity, so that two places of one hand stay right.
  auto takeOutSprite = [&](CCardSprite* sprite) {
    for (int player = 0; player < 2; ++player) {
      auto& hand = m_halves[static_cast<std::size_t>(player)].hand;
      for (std::size_t i = 0; i < hand.size(); ++i)
        if (hand[i].Get() == sprite) return TakeOut(engine::make_location_word(player, kHand, static_cast<int>(i)));
    }
    return TakeOut(sprite == first ? a : b);
  };
  // Taking out the first card can shift the second, so the word b may be stale by the next line.
  // With hand places 1 and 3, the second card is found at index 2.
  CLinkedPtr<CCardSprite> spriteA = takeOutSprite(first);
  CLinkedPtr<CCardSprite> spriteB = takeOutSprite(second);
  // The lower hand place first, so that the higher one lands where it should.
  if (WordLocation(a) == kHand && WordLocation(b) == kHand && WordPlayer(a) == WordPlayer(b) &&
      WordIndex(a) < WordIndex(b)) {
    // For places 1 and 3 of a five-card hand, three cards remain. Inserting at 1 and then at 3
    // restores both places; inserting at 3 first would let the later insert push that card to 4.
    PutIn(spriteB, a);
    PutIn(spriteA, b);
  } else {
    PutIn(spriteA, b);
    PutIn(spriteB, a);
  }
  first->SetPosition(b);
  second->SetPosition(a);
  ReindexHand();
}

void CCardSpriteManager::ReindexHand() {
  for (Half& half : m_halves) {
    for (std::size_t i = 0; i < half.hand.size(); ++i) {
      // Dereferenced without a test, so a hand list must never hold an empty pointer.
      CCardSprite& sprite = *half.hand[i];
      sprite.ReplacePosition(WithIndex(sprite.GetPosition(), static_cast<int>(i)));
    }
  }
}

// Focuses the sprite under the point; a miss leaves the focus as it was.
void CCardSpriteManager::PickSpriteAt(int x, int y) {
  const int local = m_geometry.GetLocalSide();
  const int deckY = m_geometry.GetZoneScreenPos(local, kDeck, 0).y;
  const int cardHeight = CCardPictures::SmallSize().height;
  const bool upper = y < kHalfLine;
  const int side = upper ? 1 - local : local;
  // Mirrors the upper half so that one set of row limits serves both sides: y = 40 becomes 560.
  // The hit tests still use the real y.
  const int yy = upper ? kScreenHeight - y : y;
  const Half& half = m_halves[static_cast<std::size_t>(side)];
  auto pick = [&](CCardSprite* sprite) {
    if (sprite != nullptr && sprite->HitTest(x, y)) {
      m_view.focused = sprite;
      return true;
    }
    return false;
  };
  // The hand's cards lie over the lower edge of the spell row: they come
  // first, the last drawn first.
  if (yy < kScreenHeight) {
    for (auto it = half.hand.rbegin(); it != half.hand.rend(); ++it)
      if (pick(it->Get())) return;
  }
  // From the middle of the deck's row to the edge, only the deck and extra deck are tried.
  if (yy >= deckY + cardHeight / 2) {
    pick(GetPileSprite(side, kDeck));
    pick(GetPileSprite(side, kExtraDeck));
    return;
  }
  // These picks do not return, so a later hit overrides an earlier one, and a zone card found last
  // wins over a pile. Both removed piles are tried whichever half the point is in.
  pick(GetPileSprite(0, kRemovedPile));
  pick(GetPileSprite(1, kRemovedPile));
  pick(GetPileSprite(side, kDeck));
  pick(GetPileSprite(side, kExtraDeck));
  pick(GetPileSprite(side, kGraveyard));
  for (const auto& slot : half.zones)
    if (pick(slot.Get())) return;
}

void CCardSpriteManager::SetEffectSink(const CRemovedPileSprite::EffectSink& sink) {
  // The cast holds because the constructor makes a CRemovedPileSprite for this location.
  for (int player = 0; player < 2; ++player)
    static_cast<CRemovedPileSprite*>(GetPileSprite(player, kRemovedPile))->SetEffectSink(sink);
}

void CCardSpriteManager::RefreshPile(int player, int location) {
  CPileSprite* pile = GetPileSprite(player, location);
  if (pile == nullptr) return;
  const int count = engine::loc_count(m_duel, player, location);
  pile->SetCount(count);
  // The deck's top is index 0, the other piles' top is their last card: 4 for a graveyard of five.
  // An empty pile shows card 0 and skips the lookup, which would get index -1 outside the deck.
  const int top = location == kDeck ? 0 : count - 1;
  pile->SetCard(count > 0 ? engine::loc_get_card_index(m_duel, player, location, top) : 0);
}

void CCardSpriteManager::RefreshPiles() {
  for (int player = 0; player < 2; ++player)
    for (int location : kRefreshOrder) RefreshPile(player, location);
}

void CCardSpriteManager::Step() {
  const int local = m_geometry.GetLocalSide();
  for (int player = 0; player < 2; ++player) {
    Half& half = m_halves[static_cast<std::size_t>(player)];
    for (int location = kFirstTransitSlot; location < kZoneSlots; ++location) {
      CLinkedPtr<CCardSprite>& slot = half.zones[static_cast<std::size_t>(location)];
      // IsBusy also covers animations, so a landed card that still blinks stays a sprite until it
      // has finished.
      if (!slot || slot->IsBusy()) continue;
      // Arrived: the pile takes the card; a card put into the deck under its
      // top leaves the top card shown.
      const bool underTop = location == kDeck && WordIndex(slot->GetPosition()) != 0;
      GetPileSprite(player, location)->Push(slot->GetCard(), !underTop);
      slot.Reset();
    }
    for (int index = 0; index < kZoneSlots; ++index) {
      CLinkedPtr<CCardSprite>& slot = half.zones[static_cast<std::size_t>(index)];
      // A moving card in zone 3 gets 2064 - 3 = 2061, far above the resting 256.
      if (slot) slot->SetSortKey(slot->GetProgress() == CCardSprite::kAtRest ? CCardSprite::kRestingSortKey
                                                                            : kMovingZoneKey - index);
    }
    const bool faceUp = player == local || engine::player_hand_is_shown(m_duel, player);
    for (std::size_t i = 0; i < half.hand.size(); ++i) {
      CCardSprite& sprite = *half.hand[i];
      const int key = static_cast<int>(i) * kHandKeyStep;
      if (sprite.GetProgress() != CCardSprite::kAtRest) {
        // The third hand card gets 2048 + 32 = 2080 while moving and 512 + 32 = 544 at rest.
        sprite.SetSortKey(kMovingHandKey + key);
        continue;
      }
      sprite.SetSortKey(kHandKey + key);
      // Runs only at rest, so a glide under way is not restarted. The bit is known to differ, so
      // toggling bit 15 sets it right, and SetPosition makes the card flip.
      if (WordFaceUp(sprite.GetPosition()) != faceUp)
        sprite.SetPosition(static_cast<LocationWord>(sprite.GetPosition() ^ (1u << 15)));
    }
  }
}

}  // namespace duel_screen
