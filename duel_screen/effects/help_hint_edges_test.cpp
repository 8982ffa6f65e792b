// The help hints at the window's edges, in all six languages and for both
// devices: the hint a player meets over his own deck (the way to surrender,
// with the mouse or at the keys), and every hint picture over every pile of
// both players (deck, graveyard, extra deck, removed cards: the piles stand
// in the board's outer columns) stands whole inside the 800 x 600 window,
// a few pixels in from its edges, and still over its pile, the tail under a
// plaque that has one pointing down at the pile wherever the window's edge
// pushed the plaque.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "card_view/card_pictures.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/help_hint.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "engine/state/card_word.h"
#include "shell/language/language.h"

namespace duel_screen {
namespace {

constexpr int kLanguages = 6;
constexpr const char* kSuffixes[kLanguages] = {"JPN", "ENG", "GER", "FRA", "ITA", "SPA"};
constexpr int kWindowWidth = 800, kWindowHeight = 600;
// The last hint id with a picture.
constexpr int kLastHint = CHelpHint::kSurrenderTwiceKeys;

// What is wrong with a plaque's place: it leaves the window, or it stands
// closer to the window's edge than the margin that shows its rim whole
// (empty: nothing).
std::string EdgeFault(const Rect& plaque) {
  constexpr int m = CHelpHint::kEdgeMargin;
  if (plaque.Width() <= 0 || plaque.Height() <= 0) return "no plaque";
  if (plaque.left < 0 || plaque.top < 0 || plaque.right > kWindowWidth || plaque.bottom > kWindowHeight)
    return "leaves the window";
  if (plaque.left < m || plaque.top < m || plaque.right > kWindowWidth - m || plaque.bottom > kWindowHeight - m)
    return "runs into the window's edge";
  return {};
}

std::string Describe(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d)-(%d, %d)", r.left, r.top, r.right, r.bottom);
  return text;
}

// The check catches plaques that leave the window or touch its edge, and
// passes plaques inside.
TEST(HintEdgeCheck, CatchesPlaquesAtOrPastTheEdgesAndPassesThoseInside) {
  const struct {
    Rect plaque;
    bool fault;
  } rows[] = {
      {{632, 371, 800, 405}, true},   // the surrender hint flush with the right edge, as it stood
      {{633, 371, 801, 405}, true},   // one pixel past the right edge
      {{-1, 200, 167, 234}, true},    // past the left edge
      {{300, -3, 468, 31}, true},     // past the top edge
      {{300, 570, 468, 604}, true},   // past the bottom edge
      {{2, 200, 170, 234}, true},     // closer to the left edge than the margin
      {{300, 590, 468, 598}, true},   // closer to the bottom edge than the margin
      {{400, 300, 400, 334}, true},   // nothing drawn
      {{628, 371, 796, 405}, false},  // kept in at the right
      {{4, 4, 172, 38}, false},       // kept in at the top left
      {{316, 262, 484, 296}, false},  // in the middle
  };
  for (const auto& row : rows) EXPECT_EQ(!EdgeFault(row.plaque).empty(), row.fault) << Describe(row.plaque);
}

// What is wrong with a plaque's tail (empty: nothing): it points beside its
// pile (the pile's card spans [pileLeft, pileRight)), or it stands off the
// plaque's straight bottom edge.
std::string TailFault(const Rect& plaque, int tailX, int pileLeft, int pileRight) {
  if (tailX < 0) return "no tail";
  if (tailX < plaque.left + CHelpHint::kTailInset || tailX > plaque.right - CHelpHint::kTailInset)
    return "off the plaque's bottom edge";
  if (tailX < pileLeft || tailX >= pileRight) return "points beside its pile";
  return {};
}

// The check catches a tail left at the middle of a plaque pushed aside (the
// surrender hint's at x 712 over the deck at 766), one beside the pile or
// past the plaque's rounded corner, and passes a tail over its pile.
TEST(HintTailCheck, CatchesATailBesideItsPileOrOffItsPlaque) {
  const Rect pushed{628, 371, 796, 405};
  const struct {
    const char* name;
    Rect plaque;
    int tailX, pileLeft, pileRight;
    bool fault;
  } rows[] = {
      {"left at the pushed plaque's middle", pushed, 712, 744, 788, true},
      {"none", pushed, -1, 744, 788, true},
      {"past the rounded corner", pushed, 790, 744, 800, true},
      {"beside the pile, on the plaque", pushed, 740, 744, 788, true},
      {"over the deck", pushed, 766, 744, 788, false},
      {"over a pile under the plaque's middle", {316, 262, 484, 296}, 400, 378, 422, false},
      {"over a pile near the left edge", {4, 371, 172, 405}, 34, 12, 56, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(!TailFault(row.plaque, row.tailX, row.pileLeft, row.pileRight).empty(), row.fault) << row.name;
}

struct Pile {
  const char* name;
  int player;
  int location;
};
constexpr Pile kPiles[] = {
    {"own deck", 0, engine::LOC_DECK},           {"own graveyard", 0, engine::LOC_GRAVEYARD},
    {"own extra deck", 0, engine::LOC_EXTRA_DECK}, {"own removed cards", 0, engine::LOC_REMOVED},
    {"opponent's deck", 1, engine::LOC_DECK},      {"opponent's graveyard", 1, engine::LOC_GRAVEYARD},
    {"opponent's extra deck", 1, engine::LOC_EXTRA_DECK}, {"opponent's removed cards", 1, engine::LOC_REMOVED},
};

class HintEdgesTest : public testing::DialogTest {
 protected:
  void TearDown() override {
    SelectLanguage(LANG_ENGLISH);
    DialogTest::TearDown();
  }
  void UseKeys(bool keys) {
    harness->humanInput = [keys](engine::PlayerInput& input) { input.keyboard_mode = keys; };
  }
  // The plaques standing now, each checked, and their tails where drawn;
  // `where` names the case.
  void ExpectInside(CHelpHint& hint, const std::string& where, int pileX) {
    const std::vector<CHelpHint::Placed> placed = hint.Placements();
    ASSERT_FALSE(placed.empty()) << where << ": no hint stands";
    const int half = CCardPictures::SmallSize().width / 2;
    for (const CHelpHint::Placed& p : placed) {
      const Rect& plaque = p.plaque;
      EXPECT_EQ(EdgeFault(plaque), "") << where << ": " << Describe(plaque);
      EXPECT_TRUE(plaque.left <= pileX && pileX < plaque.right) << where << ": not over its pile, " << Describe(plaque);
      if (p.tailX < 0) continue;
      EXPECT_EQ(TailFault(plaque, p.tailX, pileX - half, pileX + half), "") << where << ": tail at " << p.tailX;
      EXPECT_NEAR(DrawnTailX(hint, plaque), p.tailX, 1) << where << ": the tail drawn";
    }
  }
  // The middle of what the hints draw in the plaque's row near the tail's
  // tip, below the plaque's body (-1: nothing there).
  int DrawnTailX(CHelpHint& hint, const Rect& plaque) {
    for (int i = 0; i < 4; ++i) hint.Update();
    CSurface& back = harness->BackBuffer();
    back.Clear();
    const ColorRef clear = back.GetPixel(0, 0);
    hint.Draw(&back);
    const int y = plaque.top + kTailTipRow;
    int first = -1, last = -1;
    for (int x = plaque.left; x < plaque.right; ++x) {
      if (back.GetPixel(x, y) == clear) continue;
      if (first < 0) first = x;
      last = x;
    }
    return first < 0 ? -1 : (first + last + 1) / 2;
  }
  // A row of the hint picture through the tail alone, near its tip.
  static constexpr int kTailTipRow = 31;
};

// As a player meets it: in his own main phase the pointer rests on his deck
// (the keys' F1 brings it there too); the hint that says how to surrender
// stands over the deck, whole, in every language, with the mouse's words or
// the keys'.
TEST_F(HintEdgesTest, TheWayToSurrenderOverTheOwnDeckStaysInsideTheWindow) {
  for (int language = 0; language < kLanguages; ++language) {
    ASSERT_TRUE(SelectLanguage(language));
    ASSERT_TRUE(harness->StageBoard(testing::StagedDecks())) << kSuffixes[language];
    CDuelScene& scene = *harness->Scene();
    const ScreenPoint deck = scene.GetGeometry().GetCardScreenPos(0, engine::LOC_DECK, 0);
    for (const bool keys : {false, true}) {
      const std::string where = std::string(kSuffixes[language]) + (keys ? ", keys" : ", mouse");
      UseKeys(keys);
      harness->pointer = deck;
      for (int i = 0; i < 6; ++i) harness->Step();
      CHelpHint& hint = scene.GetHelpHint();
      ASSERT_EQ(hint.GetStanding(CHelpHint::kStandCard),
                keys ? CHelpHint::kSurrenderTwiceKeys : CHelpHint::kSurrenderTwice)
          << where;
      ExpectInside(hint, where, deck.x);
      const std::vector<CHelpHint::Placed> placed = hint.Placements();
      EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [](const CHelpHint::Placed& p) { return p.tailX >= 0; }))
          << where << ": the surrender hint points at the deck";
      harness->pointer = {-1, -1};
      for (int i = 0; i < 2; ++i) harness->Step();
    }
    harness->EndScene();
  }
}

// Every hint picture of the language over every pile, both where a pointed
// card's hint stands (on the card's top edge, as the deck's does) and where
// a clicked card's hint unfolds.
TEST_F(HintEdgesTest, EveryHintOverEveryPileStaysInsideTheWindow) {
  for (int language = 0; language < kLanguages; ++language) {
    ASSERT_TRUE(SelectLanguage(language));
    ASSERT_TRUE(harness->StageBoard(testing::StagedDecks())) << kSuffixes[language];
    CDuelScene& scene = *harness->Scene();
    CHelpHint& hint = scene.GetHelpHint();
    int checked = 0;
    for (const Pile& pile : kPiles) {
      const ScreenPoint at = scene.GetGeometry().GetCardScreenPos(pile.player, pile.location, 0);
      const int top = at.y - CCardPictures::SmallSize().height / 2;
      for (int id = 0; id <= kLastHint; ++id) {
        const Size size = hint.HintSize(id);
        if (size.width <= 0) continue;
        const std::string where = std::string(kSuffixes[language]) + ", " + pile.name + ", hint " + std::to_string(id);
        hint.SetStanding(CHelpHint::kStandCard, id, {at.x, top - size.height / 2});
        ExpectInside(hint, where + " (pointed)", at.x);
        hint.SetStanding(CHelpHint::kStandCard, -1, {});
        const ScreenPoint centre = CHelpHint::HintCentre(at, CCardPictures::SmallSize().height, size.width, size.height);
        const Rect clicked = CHelpHint::KeptOnScreen(centre, size);
        EXPECT_EQ(EdgeFault(clicked), "") << where << " (clicked): " << Describe(clicked);
        const int half = CCardPictures::SmallSize().width / 2;
        EXPECT_EQ(TailFault(clicked, CHelpHint::TailX(clicked, at.x), at.x - half, at.x + half), "")
            << where << " (clicked)";
        ++checked;
      }
    }
    EXPECT_GT(checked, 8 * 20) << kSuffixes[language] << ": the hints' pictures are there";
    harness->EndScene();
  }
}

}  // namespace
}  // namespace duel_screen
