// Where every place of the duel board lies on the 800x600 screen: the fixed
// card centres of both halves (the local side below, the other side above,
// mirrored), the two hands spread about their anchors and easing toward their
// slots every frame, the stack offsets of the piles and the hit test that
// turns a pointer position into a board place. All points are card centres.
//
// One CBoardGeometry belongs to each duel scene; the lookups are table reads
// and a few additions, with no allocation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/state/card_word.h"

namespace duel_screen {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Board locations are the engine's (LOC_MONSTER_ZONE .. LOC_REMOVED).
inline constexpr int kMonsterZones = engine::LOC_MONSTER_ZONE;
inline constexpr int kSpellZones = engine::LOC_SPELL_ZONE;
inline constexpr int kFieldZone = engine::LOC_FIELD_ZONE;
inline constexpr int kHand = engine::LOC_HAND;
inline constexpr int kExtraDeck = engine::LOC_EXTRA_DECK;
inline constexpr int kDeck = engine::LOC_DECK;
inline constexpr int kGraveyard = engine::LOC_GRAVEYARD;
inline constexpr int kRemovedPile = engine::LOC_REMOVED;

// The fixed centre of a location (location + index already folded) on the
// near (local) or the far half; the hand's is its anchor.
ScreenPoint FixedBoardPoint(bool nearSide, int location);

// Hit test of a screen position: location << 8 | player, or -1 outside the
// board. `localSide` is the player of the near half.
int HitTestBoard(int localSide, int x, int y);

class CBoardGeometry {
 public:
  // The widest a hand gets, its outer cards' halves included.
  static constexpr int kHandSpreadCap = 512;
  // How far a focused hand card is lifted toward the board centre: the hand
  // shows the upper half of its cards below the spell and trap row, and the
  // card the pointer comes to rises to show more, still clear of the row.
  static constexpr int kFocusLift = 32;

  void SetLocalSide(int side) { m_localSide = side & 1; }
  int GetLocalSide() const { return m_localSide; }
  // The width of a large card picture (a hand card is drawn at half of it).
  void SetLargeCardWidth(int width) { m_largeWidth = width; }
  // The hand's anchor: the centre of a one-card hand's card before the
  // one-card offset, on the screen's bottom (near) or top (far) edge.
  ScreenPoint GetHandAnchor(int player) const { return FixedBoardPoint(IsNear(player), kHand); }

  // The duel scene's Enter: both hands emptied, pile heights 0; the spreads
  // keep their values until the next SetHandCount.
  void ResetHandsAndPiles();

  ScreenPoint GetZoneScreenPos(int player, int location, int index) const;
  ScreenPoint GetCardScreenPos(int player, int location, int index) const;
  // Monster zones 8 pixels further from the board centre line.
  ScreenPoint GetZoneScreenPosRaised(int player, int location) const;
  int HitTestBoard(int x, int y) const { return duel_screen::HitTestBoard(m_localSide, x, y); }

  void SetHandCount(int player, int count);
  int GetHandCount(int player) const { return m_hands[player & 1].count; }
  int GetHandSpread(int player) const { return m_hands[player & 1].spread; }
  // The resting point of a hand slot.
  ScreenPoint GetHandSlotPos(int player, int slot) const;
  // The point a hand slot is drawn at now.
  ScreenPoint GetHandSlotPoint(int player, int slot) const;
  void InsertHandSlot(int player);
  // A slot outside the hand changes nothing.
  void RemoveHandSlot(int player, int slot);
  // Once per frame: every slot eases a quarter of the way toward its resting
  // point; the focused hand card's (player and index, -1 for none) is lifted.
  void UpdateHandLayout(int focusedPlayer, int focusedIndex);

  // The drawn stack height (0-10 pixels) of the deck, the graveyard or the
  // extra deck; written by the pile sprites every update.
  void SetPileHeight(int player, int location, int height);
  int GetPileHeight(int player, int location) const;

 private:
  struct Hand {
    std::vector<ScreenPoint> slots;
    int count = 0;
    int spread = 0;
  };
  bool IsNear(int player) const { return (player & 1) == m_localSide; }
  static int PileSlot(int location);

  int m_localSide = 0;
  // The left edge of the count below the near side's deck.
  int NearDeckCountLeft() const;

  int m_largeWidth = 0;
  std::array<Hand, 2> m_hands{};
  std::array<std::array<int, 3>, 2> m_pileHeights{};
};

}  // namespace duel_screen
