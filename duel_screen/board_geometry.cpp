/*
 * Turns places of the duel board into screen points and pointer positions back into places. Points
 * start from one table of near and far centres; piles add their stack height, and hand cards use
 * their own moving slots. The hit test works on a grid matched to that table instead of searching
 * it. A hand keeps a count with its spread beside a list of drawn points, and UpdateHandLayout
 * moves those points toward their resting places frame by frame.
 */
#include "duel_screen/board_geometry.h"

#include <algorithm>

namespace duel_screen {

namespace {

struct PlacePair {
  ScreenPoint nearPoint;
  ScreenPoint farPoint;
};

// Locations 0-15; the far half turns the zone rows right to left.
constexpr std::array<PlacePair, 16> kPlaces = {{
    {{369, 352}, {681, 248}},
    {{447, 352}, {603, 248}},
    {{525, 352}, {525, 248}},
    {{603, 352}, {447, 248}},
    {{681, 352}, {369, 248}},
    {{369, 460}, {681, 140}},
    {{447, 460}, {603, 140}},
    {{525, 460}, {525, 140}},
    {{603, 460}, {447, 140}},
    {{681, 460}, {369, 140}},
    {{286, 353}, {766, 236}},
    {{525, 600}, {525, 0}},
    {{284, 460}, {766, 140}},
    {{760, 460}, {290, 140}},
    {{760, 366}, {290, 234}},
    {{762, 308}, {292, 292}},
}};
constexpr ScreenPoint kElsewhere{525, 300};

// The hit test's grid, taken from the table: the column width is the x step
// of the monster zones, the rows split at the raised monster row (360) and
// the spell row (460).
constexpr int kColumnWidth = 78;
constexpr int kRowHeight = 100;
// Seven columns of 78 fill 252 to 798 exactly: five zone columns with a pile column on either
// side.
constexpr int kGridLeft = 252;
constexpr int kGridRight = 798;
constexpr int kRowTop = 310;
constexpr int kGridBottom = 510;
constexpr int kHalfLine = 300;
constexpr int kScreenHeight = 600;
constexpr int kRaise = 8;
// The piles' counts: digits this far apart, the last one's right edge a
// digit right of the pile's middle; a lifted hand card keeps this far off.
constexpr int kCountDigitWidth = 7;
constexpr int kCountClearance = 2;

}  // namespace

ScreenPoint FixedBoardPoint(bool nearSide, int location) {
  if (location < 0 || location >= static_cast<int>(kPlaces.size())) return kElsewhere;
  const PlacePair& place = kPlaces[static_cast<std::size_t>(location)];
  return nearSide ? place.nearPoint : place.farPoint;
}

// The far half is folded onto the near one, y to 600 - y and column to 4 - column, so one set of
// rules serves both. For (681, 248) with local side 0, yy is 352, column 429 / 78 - 1 = 4 becomes
// 0 and row is 0: zone 0 of player 1.
int HitTestBoard(int localSide, int x, int y) {
  const bool nearHalf = y >= kHalfLine;
  const int yy = nearHalf ? y : kScreenHeight - y;
  if (x <= kGridLeft || x >= kGridRight || yy >= kGridBottom) return -1;
  const int halfPlayer = nearHalf ? (localSide & 1) : 1 - (localSide & 1);
  int column = (x - kGridLeft) / kColumnWidth - 1;
  if (!nearHalf) column = 4 - column;
  const int row = (yy - kRowTop) / kRowHeight;  // truncates: 0 below 410
  int location = 0;
  int player = halfPlayer;
  if (column >= 0 && column <= 4) {
    location = column + 5 * row;
  } else if (column < 0) {
    // The removed piles lie so close to the half line that a card there reaches over it. In this
    // strip the left column therefore belongs to the other half's pile.
    if (yy < kRowTop) {
      location = kRemovedPile;
      player = 1 - halfPlayer;
    } else {
      location = row == 0 ? kFieldZone : kExtraDeck;
    }
  } else {
    location = yy < kRowTop ? kRemovedPile : row == 0 ? kGraveyard : kDeck;
  }
  return location << 8 | player;
}

void CBoardGeometry::ResetHandsAndPiles() {
  for (Hand& hand : m_hands) {
    hand.slots.clear();
    hand.count = 0;
  }
  m_pileHeights = {};
}

ScreenPoint CBoardGeometry::GetZoneScreenPos(int player, int location, int index) const {
  // Folds zone and index into one location: 3 with index 2 becomes 5. The hand and the piles lie
  // past the field zone and keep their index.
  if (location + index <= kFieldZone && location >= 0 && index >= 0) {
    location += index;
    index = 0;
  }
  if (location == kHand) {
    const ScreenPoint anchor = GetHandAnchor(player);
    const Hand& hand = m_hands[player & 1];
    if (index < 0 || index >= hand.count || index >= static_cast<int>(hand.slots.size())) return anchor;
    // x follows the drawn card but y stays on the anchor, so a lift doesn't show here.
    return {hand.slots[static_cast<std::size_t>(index)].x, anchor.y};
  }
  return FixedBoardPoint(IsNear(player), location);
}

ScreenPoint CBoardGeometry::GetCardScreenPos(int player, int location, int index) const {
  const bool nearSide = IsNear(player);
  if (location == kHand) {
    const Hand& hand = m_hands[player & 1];
    if (index >= 0 && index < hand.count && index < static_cast<int>(hand.slots.size()))
      return hand.slots[static_cast<std::size_t>(index)];
    return GetHandAnchor(player);
  }
  // The index that gets the stack offset differs: 0 in the deck, but anything except 0 in the
  // graveyard and the extra deck.
  const bool shifted = (location == kExtraDeck && index != 0) || (location == kDeck && index == 0) ||
                       (location == kGraveyard && index != 0);
  if (!shifted) return GetZoneScreenPos(player, location, index);
  ScreenPoint p = FixedBoardPoint(nearSide, location);
  const int s = GetPileHeight(player, location);
  // The near extra deck shifts left and the other near piles right, the far half the reverse; y
  // goes up on both. A near deck 6 high moves from (760, 460) to (766, 454).
  const bool leftward = (location == kExtraDeck) == nearSide;
  p.x += leftward ? -s : s;
  p.y -= s;
  return p;
}

ScreenPoint CBoardGeometry::GetZoneScreenPosRaised(int player, int location) const {
  ScreenPoint p = GetZoneScreenPos(player, location, 0);
  if (location >= kMonsterZones && location < kSpellZones) p.y += IsNear(player) ? kRaise : -kRaise;
  return p;
}

void CBoardGeometry::SetHandCount(int player, int count) {
  Hand& hand = m_hands[player & 1];
  hand.count = std::max(count, 0);
  // For two or more cards the spread is the distance between the first and last centres. It is
  // stored, so the card width has to be set before this call. At width 180 the step is 98: three
  // cards give 294 - 90 = 204, and six reach the cap and give 512 - 90 = 422.
  const int step = m_largeWidth / 2 + 8;
  hand.spread = std::min(hand.count * step, kHandSpreadCap) - m_largeWidth / 2;
}

ScreenPoint CBoardGeometry::GetHandSlotPos(int player, int slot) const {
  const Hand& hand = m_hands[player & 1];
  const ScreenPoint anchor = GetHandAnchor(player);
  const int c = hand.spread;
  const int n = hand.count;
  // A single card has no gaps to divide by, so it gets no offset.
  const int offset = n > 1 ? c * slot / (n - 1) : 0;
  if (IsNear(player)) return {anchor.x - c / 2 + offset, anchor.y};
  return {anchor.x + c / 2 - offset, anchor.y};
}

ScreenPoint CBoardGeometry::GetHandSlotPoint(int player, int slot) const {
  const Hand& hand = m_hands[player & 1];
  if (slot < 0 || slot >= static_cast<int>(hand.slots.size())) return GetHandAnchor(player);
  return hand.slots[static_cast<std::size_t>(slot)];
}

void CBoardGeometry::InsertHandSlot(int player) {
  Hand& hand = m_hands[player & 1];
  // The count goes up first, so the new card lands on its place in the wider hand; the older ones
  // ease over later.
  SetHandCount(player, hand.count + 1);
  hand.slots.push_back(GetHandSlotPos(player, hand.count - 1));
}

void CBoardGeometry::RemoveHandSlot(int player, int slot) {
  Hand& hand = m_hands[player & 1];
  if (slot < 0 || slot >= static_cast<int>(hand.slots.size())) return;
  hand.slots.erase(hand.slots.begin() + slot);
  SetHandCount(player, hand.count - 1);
}

void CBoardGeometry::UpdateHandLayout(int focusedPlayer, int focusedIndex) {
  for (int player = 0; player < 2; ++player) {
    Hand& hand = m_hands[static_cast<std::size_t>(player)];
    const int slots = std::min(hand.count, static_cast<int>(hand.slots.size()));
    for (int i = 0; i < slots; ++i) {
      ScreenPoint target = GetHandSlotPos(player, i);
      // The sign test is needed because -1 & 1 is 1, which would take "none" for player 1.
      if (player == (focusedPlayer & 1) && focusedPlayer >= 0 && i == focusedIndex) {
        target.y += IsNear(player) ? -kFocusLift : kFocusLift;
        // A lifted card of the near hand stays left of the deck's count,
        // which stands below the deck where the hand's right end rises.
        if (IsNear(player)) target.x = std::min(target.x, NearDeckCountLeft() - m_largeWidth / 4 - kCountClearance);
      }
      ScreenPoint& p = hand.slots[static_cast<std::size_t>(i)];
      // The division truncates toward zero, so a remaining distance of 4 runs 3, 2, 1, 0 and the
      // card arrives exactly, from either side.
      p.x = target.x + (p.x - target.x) * 3 / 4;
      p.y = target.y + (p.y - target.y) * 3 / 4;
    }
  }
}

int CBoardGeometry::NearDeckCountLeft() const {
  // Two digits (a deck holds at most 60 cards).
  return FixedBoardPoint(true, kDeck).x + kCountDigitWidth - 2 * kCountDigitWidth;
}

int CBoardGeometry::PileSlot(int location) {
  switch (location) {
    case kDeck: return 0;
    case kGraveyard: return 1;
    case kExtraDeck: return 2;
    default: return -1;
  }
}

void CBoardGeometry::SetPileHeight(int player, int location, int height) {
  const int slot = PileSlot(location);
  if (slot >= 0) m_pileHeights[player & 1][static_cast<std::size_t>(slot)] = std::clamp(height, 0, 10);
}

int CBoardGeometry::GetPileHeight(int player, int location) const {
  const int slot = PileSlot(location);
  return slot >= 0 ? m_pileHeights[player & 1][static_cast<std::size_t>(slot)] : 0;
}

}  // namespace duel_screen
