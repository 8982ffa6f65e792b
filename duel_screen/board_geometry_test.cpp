/*
 * Checks the board's points, its hit test and its hands against worked numbers and against each
 * other. Tables of cases pin single points, and a round trip feeds the fixed centres back into the
 * hit test. The hand tests insert cards, run UpdateHandLayout for enough frames to settle and then
 * read the drawn points. The last tests compare card boxes with the places, the deck's count and
 * the screen edge, so a change of table, spread or lift that makes them collide fails here.
 */
#include "duel_screen/board_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace duel_screen {
namespace {

constexpr int kLargeWidth = 180;  // the built large card pictures
constexpr int kLargeHeight = 262;
constexpr int kSmallWidth = 52;
constexpr int kSmallHeight = 76;
// The near hand's cards are centred on the screen's bottom edge.
constexpr int kNearHandY = 600;

// The width goes in before a card is inserted, since the spread is worked out from it at that
// moment.
CBoardGeometry Geometry(int localSide) {
  CBoardGeometry g;
  g.SetLocalSide(localSide);
  g.SetLargeCardWidth(kLargeWidth);
  return g;
}

struct HitCase {
  int localSide, x, y, expected;
  const char* what;
};

// Expected values hold the player in the low byte and the location above it. In the far half y' is
// 600 - y, so y = 90 meets the same limit as 510 does below.
TEST(BoardGeometry, HitTestFindsZonesAndPilesOfBothHalves) {
  const HitCase cases[] = {
      {0, 762, 305, kRemovedPile << 8 | 0, "near removed pile, just below the half line"},
      {0, 292, 295, kRemovedPile << 8 | 1, "far removed pile on the far half"},
      {0, 292, 305, kRemovedPile << 8 | 1, "far removed pile reaches over the half line"},
      {1, 762, 305, kRemovedPile << 8 | 1, "near removed pile of local side 1"},
      {0, 252, 400, -1, "x = 252 is left of the board"},
      {0, 798, 400, -1, "x = 798 is right of the board"},
      {0, 500, 510, -1, "y' = 510 near"},
      {0, 500, 90, -1, "y' = 510 far"},
      {0, 369, 352, 0 << 8 | 0, "near monster zone 0"},
      {0, 681, 460, 9 << 8 | 0, "near spell zone 9"},
      {0, 681, 248, 0 << 8 | 1, "far monster zone 0 lies right"},
      {0, 369, 140, 9 << 8 | 1, "far spell zone 9 lies left"},
      {0, 286, 353, kFieldZone << 8 | 0, "near field zone"},
      {0, 284, 460, kExtraDeck << 8 | 0, "near extra deck"},
      {0, 760, 366, kGraveyard << 8 | 0, "near graveyard"},
      {0, 760, 460, kDeck << 8 | 0, "near deck"},
      {0, 766, 236, kFieldZone << 8 | 1, "far field zone"},
      {0, 766, 140, kExtraDeck << 8 | 1, "far extra deck"},
      {0, 290, 234, kGraveyard << 8 | 1, "far graveyard"},
      {0, 290, 140, kDeck << 8 | 1, "far deck"},
      {1, 369, 352, 0 << 8 | 1, "local side 1 sits below"},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(HitTestBoard(c.localSide, c.x, c.y), c.expected) << c.what;
    EXPECT_EQ(Geometry(c.localSide).HitTestBoard(c.x, c.y), c.expected) << c.what;
  }
}

TEST(BoardGeometry, EveryFixedCentreHitsItsOwnPlace) {
  for (int local = 0; local < 2; ++local) {
    const CBoardGeometry g = Geometry(local);
    for (int player = 0; player < 2; ++player) {
      for (int location = 0; location <= kRemovedPile; ++location) {
        // The hand's anchor lies on the screen edge, at y' = 600 and so past the grid's bottom at
        // 510, where the hit test gives -1.
        if (location == kHand) continue;
        const ScreenPoint p = g.GetZoneScreenPos(player, location, 0);
        EXPECT_EQ(g.HitTestBoard(p.x, p.y), location << 8 | player) << "player " << player << " location " << location;
      }
    }
  }
}

struct PointCase {
  int player, location, index;
  ScreenPoint expected;
  const char* what;
};

TEST(BoardGeometry, ZoneAndCardPointsFollowTheTable) {
  CBoardGeometry g = Geometry(0);
  // Deck, graveyard and extra deck get different heights, so that a mixed-up pile can't pass.
  g.SetPileHeight(0, kDeck, 6);
  g.SetPileHeight(1, kDeck, 6);
  g.SetPileHeight(0, kGraveyard, 3);
  g.SetPileHeight(1, kExtraDeck, 4);
  g.SetPileHeight(0, kExtraDeck, 4);
  const PointCase zones[] = {
      {0, 3, 2, {369, 460}, "location 3 index 2 is zone 5"},
      {1, 0, 10, {766, 236}, "location 0 index 10 is the far field zone"},
      {0, kHand, 0, {525, kNearHandY}, "no hand card: the anchor"},
      {1, kHand, 5, {525, 0}, "far anchor"},
      {0, 20, 0, {525, 300}, "any other location"},
      {0, kDeck, 0, {760, 460}, "the zone point of the deck is unshifted"},
  };
  for (const PointCase& c : zones) EXPECT_EQ(g.GetZoneScreenPos(c.player, c.location, c.index), c.expected) << c.what;
  // The same piles, now with their stack height: the near graveyard, 3 high, gives 760 + 3 and 366
  // - 3.
  const PointCase cards[] = {
      {0, kDeck, 0, {766, 454}, "near deck top: x + s, y - s"},
      {1, kDeck, 0, {284, 134}, "far deck top: x - s"},
      {0, kDeck, 1, {760, 460}, "a deck card below the top is not shifted"},
      {0, kGraveyard, 2, {763, 363}, "near graveyard"},
      {0, kGraveyard, 0, {760, 366}, "graveyard index 0 is not shifted"},
      {0, kExtraDeck, 1, {280, 456}, "near extra deck: x - s"},
      {1, kExtraDeck, 1, {770, 136}, "far extra deck: x + s"},
      {0, 2, 0, {525, 352}, "zones as the table"},
  };
  for (const PointCase& c : cards) EXPECT_EQ(g.GetCardScreenPos(c.player, c.location, c.index), c.expected) << c.what;
  EXPECT_EQ(g.GetZoneScreenPosRaised(0, 1), (ScreenPoint{447, 360}));
  EXPECT_EQ(g.GetZoneScreenPosRaised(1, 1), (ScreenPoint{603, 240}));
  // Location 6 is a spell zone, and those are not raised.
  EXPECT_EQ(g.GetZoneScreenPosRaised(0, 6), (ScreenPoint{447, 460}));
}

TEST(BoardGeometry, HandsSpreadWithinTheCapAndEaseTowardTheirSlots) {
  CBoardGeometry g = Geometry(0);
  g.InsertHandSlot(0);
  g.InsertHandSlot(1);
  // Width 180 gives a step of 98, less half the width: 98 - 90 = 8.
  EXPECT_EQ(g.GetHandSpread(0), 8);
  EXPECT_EQ(g.GetHandSlotPos(0, 0), (ScreenPoint{521, kNearHandY})) << "one card rests 4 pixels left of the anchor";
  EXPECT_EQ(g.GetHandSlotPos(1, 0), (ScreenPoint{529, 0})) << "and 4 right on the far side";
  for (int i = 0; i < 30; ++i) g.InsertHandSlot(0);
  // 31 cards at 98 each go far past the cap of 512, which leaves a spread of 422: the first card
  // lies 211 left of the anchor and the last 211 right.
  EXPECT_EQ(g.GetHandSpread(0), 512 - kLargeWidth / 2);
  EXPECT_EQ(g.GetHandSlotPos(0, 0).x, 525 - (512 - 90) / 2);
  EXPECT_EQ(g.GetHandSlotPos(0, 30).x, 525 - 211 + 422);

  CBoardGeometry h = Geometry(0);
  for (int i = 0; i < 3; ++i) h.InsertHandSlot(0);
  // Slot 0 was placed for a hand of one; it eases a quarter of the way each frame.
  const ScreenPoint rest = h.GetHandSlotPos(0, 0);
  ScreenPoint p = h.GetHandSlotPoint(0, 0);
  // The easing below would prove nothing on a slot already at rest: this one was placed at 521 and
  // has to go to 525 - 204 / 2 = 423.
  ASSERT_NE(p, rest);
  for (int frame = 0; frame < 40; ++frame) {
    h.UpdateHandLayout(-1, -1);
    const ScreenPoint q = h.GetHandSlotPoint(0, 0);
    // The distance may not grow from one frame to the next, which rules out overshooting.
    EXPECT_LE(std::abs(q.x - rest.x), std::abs(p.x - rest.x));
    p = q;
  }
  EXPECT_LE(std::abs(p.x - rest.x), 3);
  EXPECT_EQ(h.GetCardScreenPos(0, kHand, 0), p);
  EXPECT_EQ(h.GetZoneScreenPos(0, kHand, 0), (ScreenPoint{p.x, kNearHandY}));
  // The focused card lifts 32 pixels toward the centre.
  for (int frame = 0; frame < 40; ++frame) h.UpdateHandLayout(0, 1);
  EXPECT_GE(h.GetHandSlotPoint(0, 1).y, kNearHandY - 32);
  EXPECT_LE(h.GetHandSlotPoint(0, 1).y, kNearHandY - 29);
  EXPECT_EQ(h.GetHandSlotPoint(0, 2).y, kNearHandY);

  h.RemoveHandSlot(0, 1);
  EXPECT_EQ(h.GetHandCount(0), 2);
  h.RemoveHandSlot(0, 7);
  EXPECT_EQ(h.GetHandCount(0), 2) << "a slot outside the hand changes nothing";
  EXPECT_EQ(h.GetCardScreenPos(0, kHand, 2), (ScreenPoint{525, kNearHandY})) << "past the count: the anchor";
  h.ResetHandsAndPiles();
  EXPECT_EQ(h.GetHandCount(0), 0);
}

struct Box {
  int left, top, right, bottom;  // right and bottom excluded
  // The comparisons are strict, so boxes that only share an edge don't overlap.
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool Holds(ScreenPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};
Box Around(ScreenPoint centre, int w, int h) {
  // Right and bottom add the full size to the rounded start, so an odd height stays exact: 131
  // around 600 runs from 535 to 666.
  return {centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h};
}

// The hand lies below the spell and trap row: for hands of 1 to 12 cards,
// resting or with any one card lifted by the focus, no card of the near hand
// covers any part of a card of the near half (a monster zone's card may lie
// turned in defence, the piles stand up to 10 pixels high), and no card of
// either hand covers the centre of any place of the board.
TEST(BoardGeometry, NoHandCardCoversAPlaceOfTheBoard) {
  const int w = kLargeWidth / 2, h = kLargeHeight / 2;
  // A square of the longer side covers a card both upright and turned.
  const int turned = std::max(kSmallWidth, kSmallHeight);
  for (int count = 1; count <= 12; ++count) {
    for (int focus = -1; focus < count; ++focus) {
      CBoardGeometry g = Geometry(1);
      for (int i = 0; i < count; ++i) g.InsertHandSlot(0), g.InsertHandSlot(1);
      for (int location : {kDeck, kGraveyard, kExtraDeck})
        for (int player = 0; player < 2; ++player) g.SetPileHeight(player, location, 10);
      // 60 frames let the cards settle. The focus goes to the near hand, player 1 here, for odd
      // counts and to the far hand for even ones.
      for (int frame = 0; frame < 60; ++frame) g.UpdateHandLayout(focus >= 0 ? count % 2 : -1, focus);
      for (int i = 0; i < count; ++i) {
        for (int handSide = 0; handSide < 2; ++handSide) {
          const Box card = Around(g.GetCardScreenPos(handSide, kHand, i), w, h);
          for (int player = 0; player < 2; ++player) {
            for (int location = 0; location <= kRemovedPile; ++location) {
              if (location == kHand) continue;
              const ScreenPoint centre = g.GetCardScreenPos(player, location, 0);
              EXPECT_FALSE(card.Holds(centre)) << count << " cards, card " << i << " of side " << handSide << ", focus "
                                               << focus << ": the centre of " << location << " of " << player;
              // Centres are checked for both hands and both halves, whole boxes only for the near
              // hand against the near half.
              if (handSide != 1 || player != 1) continue;
              const Box place = Around(centre, location < kSpellZones ? turned : kSmallWidth,
                                       location < kSpellZones ? turned : kSmallHeight);
              // The closest places are those centred at y = 460: a small card there ends at 498,
              // while a lifted hand card starts at 600 - 32 - 65 = 503.
              EXPECT_FALSE(card.Overlaps(place)) << count << " cards, card " << i << ", focus " << focus
                                                 << ": location " << location;
            }
          }
        }
      }
    }
  }
}

// The count below the near side's deck (two digits 7 pixels apart, the last
// one's right edge 7 right of the deck's middle, 10 high) is not covered by
// any card of the near hand, resting or lifted, for hands of 1 to 12 cards.
TEST(BoardGeometry, NoNearHandCardCoversTheDecksCount) {
  const int w = kLargeWidth / 2, h = kLargeHeight / 2;
  for (int count = 1; count <= 12; ++count) {
    for (int focus = -1; focus < count; ++focus) {
      CBoardGeometry g = Geometry(0);
      for (int i = 0; i < count; ++i) g.InsertHandSlot(0);
      for (int frame = 0; frame < 60; ++frame) g.UpdateHandLayout(focus >= 0 ? 0 : -1, focus);
      const ScreenPoint deck = g.GetCardScreenPos(0, kDeck, 0);
      // With no pile height set the deck is at (760, 460), so the digits take 753 to 767 across
      // and 498 to 508 down. A lifted card starts at 503 and shares those rows, so it has to stay
      // clear sideways: its centre is held at 753 - 45 - 2 = 706 at most, its right edge at 751.
      const Box digits{deck.x - 7, deck.y + kSmallHeight / 2, deck.x + 7, deck.y + kSmallHeight / 2 + 10};
      for (int i = 0; i < count; ++i) {
        EXPECT_FALSE(Around(g.GetCardScreenPos(0, kHand, i), w, h).Overlaps(digits))
            << count << " cards, card " << i << ", focus " << focus;
      }
    }
  }
}

// The near hand shows at least the upper half of every card; the card the
// pointer comes to rises by the lift.
TEST(BoardGeometry, TheNearHandShowsItsUpperHalfAndTheFocusedCardRises) {
  CBoardGeometry g = Geometry(0);
  for (int i = 0; i < 6; ++i) g.InsertHandSlot(0);
  // The exact tops below need the easing to have ended; a lift of 32 takes ten frames.
  for (int frame = 0; frame < 60; ++frame) g.UpdateHandLayout(0, 2);
  const int h = kLargeHeight / 2;
  for (int i = 0; i < 6; ++i) {
    const int top = g.GetCardScreenPos(0, kHand, i).y - h / 2;
    // Half of 131 is 65 in whole pixels, so the resting tops are at 535 and the lifted one at 503.
    EXPECT_EQ(top, i == 2 ? 600 - h / 2 - CBoardGeometry::kFocusLift : 600 - h / 2) << i;
  }
}

}  // namespace
}  // namespace duel_screen
