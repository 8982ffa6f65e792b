// The pile sprites over a staged board: stack thickness and the heights the
// cards land on, pushes and pops, the stack edge's clicks by screen half,
// the shuffle, arrival and turn-over animations, the removed cards' icon and
// their banishing effect, and golden frames of the piles.
#include "duel_screen/sprites/pile_sprite.h"

#include <gtest/gtest.h>

#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/exclusion_effect.h"
#include "duel_screen/sprites/sprite_fixture.h"
#include "engine/state/flags.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {
namespace {

using testing::Word;

// Each test writes cards into the duel records through `board`, tells the sprite about them with
// `RefreshPiles` or `Push`, runs frames, then reads back the sprite, the published heights or the
// pixels. The records come first because the sprites read their top card and face from them.
// `FillPiles` never puts the Crusher into a deck, extra deck or graveyard, so in those piles it
// marks the newcomer and cannot be mistaken for a card already there.
constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;
constexpr engine::CardNumber kSentinel = engine::card::kNormalPyre1350;
constexpr engine::CardNumber kOracle = engine::card::kNormalWyrm300;
constexpr engine::CardNumber kCrusher = engine::card::kNormalSorcerer1550;

class PileSpriteTest : public testing::SpriteTest {
 protected:
  void SetUp() override {
    testing::SpriteTest::SetUp();
    // Pushes to a removed pile hand their effect to this sink, so it is set before a test can
    // push. The lambda holds `this`, and the effects land in the fixture's own list.
    sprites->SetEffectSink([this](CTask* effect) { effects.Add(effect); });
    // The counter is a global and would otherwise carry over from the test before, so a test's
    // frames would depend on the order of the run.
    g_FrameCounter = 0;
  }
  void TearDown() override {
    // The effects go first, while the sprites, the geometry and the harness they were started with
    // still exist; the base class then drops the sprite manager.
    effects.Clear();
    testing::SpriteTest::TearDown();
  }
  CPileSprite& Pile(int player, int location) { return *sprites->GetPileSprite(player, location); }
  // One frame as the scene runs it: tasks updated, the manager stepped, and
  // with `draw` the board's tasks drawn on a cleared buffer.
  void Frame(bool draw = false) {
    // The order matters: the counter and the hand layout are current before the tasks update, and
    // drawing comes after both the updates and the manager's step. Without `draw` the draw pass
    // still runs, with a null target. Dead tasks are swept last, so none is removed between its
    // update and its draw.
    ++g_FrameCounter;
    geometry.UpdateHandLayout(-1, -1);
    UpdateTasks(TASK_GROUP_SCREEN);
    sprites->Step();
    if (draw) Buffer().Clear();
    DrawTasks(draw ? &Buffer() : nullptr, TASK_GROUP_SCREEN);
    SweepDeadTasks();
  }
  // Each pile of both sides holds `count` cards (the extra deck at most 15).
  void FillPiles(int count) {
    for (int player = 0; player < 2; ++player) {
      for (int i = 0; i < count; ++i) {
        const engine::CardNumber number = i % 2 == 0 ? kGolem : kSentinel;
        board.deck(player, {number});
        // Every third graveyard card is an Oracle, so the top depends on the count: with 3 cards
        // the last entry (i = 2) is a Golem, with 4 it would be an Oracle. The deck's first entry
        // is a Golem for any count above zero.
        board.grave(player, {i % 3 == 0 ? kOracle : number});
        board.removed(player, kCrusher);
        // Past 15 cards the extra deck stops growing, so with a count of 39 or 40 its thickness
        // stays (15 - 1) / 4 = 3.
        if (i < engine::kExtraDeckCapacity) board.extra(player, {kOracle});
      }
    }
    // The records were filled without a `Push`, so the sprites have to take their counts and tops
    // from them here.
    sprites->RefreshPiles();
  }

  CTaskList effects;
};

TEST_F(PileSpriteTest, TheStackThickensOnePixelPerFourCardsUpToTen) {
  // The values sit on the steps of (count - 1) / 4. Zero cards give -1 / 4, which truncates to 0,
  // and 39 gives 38 / 4 = 9. From 40 on the fixed maximum applies; the division alone would still
  // give 39 / 4 = 9 there.
  const std::pair<int, int> table[] = {{0, 0}, {1, 0}, {4, 0}, {5, 1}, {20, 4}, {39, 9}, {40, 10}, {80, 10}};
  for (const auto& [count, thickness] : table) EXPECT_EQ(CPileSprite::Thickness(count), thickness) << count;

  // Every update publishes the thickness, so a card lands on the stack's top
  // (a pile's own place follows in its next update).
  FillPiles(39);
  Frame();
  Frame();
  EXPECT_EQ(geometry.GetPileHeight(0, kDeck), 9);
  EXPECT_EQ(geometry.GetPileHeight(1, kGraveyard), 9);
  EXPECT_EQ(geometry.GetPileHeight(0, kExtraDeck), 3) << "15 extra cards";
  const ScreenPoint point = geometry.GetZoneScreenPos(0, kDeck, 0);
  EXPECT_EQ(Pile(0, kDeck).GetX(), point.x + 9) << "the near deck lies on the right half: its top rises right";
  EXPECT_EQ(Pile(0, kDeck).GetY(), point.y - 9);
  const ScreenPoint farDeck = geometry.GetZoneScreenPos(1, kDeck, 0);
  EXPECT_EQ(Pile(1, kDeck).GetX(), farDeck.x - 9) << "the far deck lies on the left half";
  // The 40th card moves the deck from the division to the maximum, so one push raises the
  // published height from 9 to 10.
  board.deck(0, {kGolem});
  Pile(0, kDeck).Push(Index(kGolem), false);
  Frame();
  EXPECT_EQ(geometry.GetPileHeight(0, kDeck), 10);
}

TEST_F(PileSpriteTest, APushKeepsTheDeckTopAtIndexZeroAndMakesANewGraveyardCardTheTop) {
  FillPiles(3);
  CPileSprite& deck = Pile(0, kDeck);
  CPileSprite& grave = Pile(0, kGraveyard);
  EXPECT_EQ(WordIndex(deck.GetPosition()), 0);
  EXPECT_EQ(WordIndex(grave.GetPosition()), 2);
  EXPECT_FALSE(WordFaceUp(deck.GetPosition())) << "the deck lies face down";
  EXPECT_TRUE(WordFaceUp(grave.GetPosition()));

  board.deck(0, {kCrusher});
  deck.Push(Index(kCrusher), false);
  EXPECT_EQ(deck.GetCount(), 4);
  EXPECT_EQ(WordIndex(deck.GetPosition()), 0);
  EXPECT_EQ(deck.GetCard(), Index(kGolem)) << "a card put under the top leaves the top shown";

  board.grave(0, {kCrusher});
  grave.Push(Index(kCrusher), true);
  EXPECT_EQ(grave.GetCount(), 4);
  EXPECT_EQ(WordIndex(grave.GetPosition()), 3) << "the new card, at the old count, is the top";
  EXPECT_EQ(grave.GetCard(), Index(kCrusher));

  // The records still hold four graveyard cards here. The index drops to 2 because it follows the
  // sprite's own count, now 3.
  grave.Pop();
  EXPECT_EQ(WordIndex(grave.GetPosition()), 2);
  CPileSprite& extra = Pile(1, kExtraDeck);
  // The pile holds three cards, so the last two of the five pops meet an empty pile.
  for (int i = 0; i < 5; ++i) extra.Pop();
  EXPECT_EQ(extra.GetCount(), 0) << "a pop on an empty pile leaves it empty";
  EXPECT_FALSE(
      extra.HitTest(geometry.GetZoneScreenPos(1, kExtraDeck, 0).x, geometry.GetZoneScreenPos(1, kExtraDeck, 0).y));
}

// The stack's edge takes clicks on the side it rises to: left of the card for
// a pile on the left half of the screen, right of it on the right half.
TEST_F(PileSpriteTest, TheStackEdgeTakesClicksOnTheSideItRisesTo) {
  FillPiles(40);
  const CardPictureSize card = CCardPictures::SmallSize();
  struct Case {
    int player, location;
    bool leftHalf;
  };
  // The two sides mirror each other: what lies on the left for player 0 lies on the right for
  // player 1. Both directions of the edge are thus tested for every kind of stacked pile.
  const Case cases[] = {{0, kExtraDeck, true},  {0, kDeck, false}, {0, kGraveyard, false},
                        {1, kExtraDeck, false}, {1, kDeck, true},  {1, kGraveyard, true}};
  for (const Case& c : cases) {
    const CPileSprite& pile = Pile(c.player, c.location);
    const int t = CPileSprite::Thickness(pile.GetCount());
    const ScreenPoint p = geometry.GetZoneScreenPos(c.player, c.location, 0);
    // The ranges are half open. A pile on the left half takes x from left - t up to but not
    // including right, one on the right half from left up to but not including right + t; y runs
    // from top - t up to but not including the bottom edge.
    const int left = p.x - card.width / 2, right = p.x + card.width / 2, top = p.y - card.height / 2;
    const int y = p.y;
    SCOPED_TRACE(::testing::Message() << "player " << c.player << " location " << c.location << " thickness " << t);
    EXPECT_EQ(pile.HitTest(left - t, y), c.leftHalf);
    EXPECT_FALSE(pile.HitTest(left - t - 1, y));
    EXPECT_EQ(pile.HitTest(right + t - 1, y), !c.leftHalf);
    EXPECT_FALSE(pile.HitTest(right + t, y));
    EXPECT_TRUE(pile.HitTest(left, y));
    // This can fail only for piles on the left half. On the right half the pixel at `right`
    // belongs to the stack's edge, as t is at least 3 here.
    EXPECT_FALSE(pile.HitTest(right, y) && c.leftHalf) << "the card's right edge is outside on the left half";
    EXPECT_TRUE(pile.HitTest(p.x, top - t)) << "the stack's top edge";
    EXPECT_FALSE(pile.HitTest(p.x, top - t - 1));
    EXPECT_FALSE(pile.HitTest(p.x, p.y + card.height / 2)) << "the bottom edge is outside";
  }
}

TEST_F(PileSpriteTest, AShuffleSinksTheStackHidesItAndRebuildsIt) {
  FillPiles(20);
  CPileSprite& deck = Pile(0, kDeck);
  deck.StartShuffle();
  std::vector<int> heights;
  while (deck.IsBusy() && heights.size() < 60) {
    Frame();
    heights.push_back(deck.GetDrawnHeight());
  }
  // An assertion rather than an expectation, since the fixed indices below would run past a
  // shorter list. Entry i is taken after i + 1 updates, at timer 320 - 8 * (i + 1): entry 7 is 256
  // and entry 31 is 64.
  ASSERT_EQ(heights.size(), 40u) << "timer 320 down by 8";
  // Above 256 the height is count * (timer - 256) / 64, here 17 after truncation. Below 64 it is
  // count * (64 - timer) / 64, so entry 32 gives 2.
  EXPECT_EQ(heights[0], 20 * 56 / 64) << "312: rebuilt but for 56";
  EXPECT_EQ(heights[7], 0) << "256: gone";
  EXPECT_EQ(heights[8], 0) << "248: the shuffle effect shows the cards";
  EXPECT_EQ(heights[31], 0) << "64";
  EXPECT_EQ(heights[32], 20 * 8 / 64) << "56: it sinks back in";
  EXPECT_EQ(heights.back(), 20) << "whole again";
  EXPECT_FALSE(deck.IsBusy());
}

TEST_F(PileSpriteTest, AnArrivingCardSwingsOutAndBecomesTheTop) {
  FillPiles(5);
  CPileSprite& grave = Pile(1, kGraveyard);
  const int before = grave.GetCard();
  grave.StartArrive(Index(kCrusher));
  int frames = 0;
  while (grave.IsBusy() && frames < 20) {
    Frame();
    ++frames;
    // The frame that ends the slide already swaps in the new card and restores the resting sort
    // key, so the checks for the old state hold only while the sprite is still busy.
    if (grave.IsBusy()) {
      EXPECT_EQ(grave.GetSortKey(), CPileSprite::kArrivingSortKey);
      EXPECT_EQ(grave.GetCard(), before) << "the old top until the slide ends";
    }
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(grave.GetCard(), Index(kCrusher));
  EXPECT_EQ(grave.GetSortKey(), CCardSprite::kRestingSortKey);
}

TEST_F(PileSpriteTest, TheTopCardTurnsOverAboveTheCardBelowIt) {
  FillPiles(5);
  CPileSprite& deck = Pile(0, kDeck);
  deck.StartTurnOver();
  // The word's face bit changes at the start, before any frame has run; the drawn face only
  // reaches 256 at the end of the turn.
  EXPECT_TRUE(WordFaceUp(deck.GetPosition()));
  int frames = 0;
  while (deck.IsBusy() && frames < 20) {
    Frame(true);
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(deck.GetFace(), 256) << "face up at the end";

  Pile(0, kGraveyard).StartFlash();
  frames = 0;
  while (Pile(0, kGraveyard).IsBusy() && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, CPileSprite::kFlashFrames);
}

TEST_F(PileSpriteTest, TheRemovedCardsAreAnIconWithItsCountThatTakesClicksOnItsPixels) {
  CPileSprite& removed = Pile(0, kRemovedPile);
  const ScreenPoint p = geometry.GetZoneScreenPos(0, kRemovedPile, 0);
  Frame(true);
  EXPECT_EQ(InkIn(p.x - 20, p.y - 20, p.x + 20, p.y + 20), 0) << "an empty pile draws nothing";
  EXPECT_FALSE(removed.HitTest(p.x, p.y)) << "and takes no clicks";

  board.removed(0, kGolem);
  removed.Push(Index(kGolem), true);
  ASSERT_EQ(effects.Size(), 1u) << "every push starts the banishing effect";
  EXPECT_EQ(removed.GetAnimation(), kAnimBlink);
  EXPECT_TRUE(removed.HitTest(p.x, p.y));
  EXPECT_FALSE(removed.HitTest(p.x - 15, p.y - 15)) << "the icon's transparent corner";
  EXPECT_FALSE(removed.HitTest(p.x + 40, p.y));
  int frames = 0;
  while (removed.IsBusy() && frames < 60) {
    Frame(true);
    ++frames;
  }
  // The blink outlasts the 24 frames of the banishing effect, so the ink counted next is taken
  // after the effect has run out.
  EXPECT_EQ(frames, 32) << "the blink: 256 down by 8";
  EXPECT_GT(InkIn(p.x - 15, p.y - 15, p.x + 15, p.y + 15), 300) << "the icon";

  // The other side's pile is hit on its own icon.
  board.removed(1, kGolem);
  Pile(1, kRemovedPile).Push(Index(kGolem), true);
  const ScreenPoint q = geometry.GetZoneScreenPos(1, kRemovedPile, 0);
  EXPECT_TRUE(Pile(1, kRemovedPile).HitTest(q.x, q.y));
}

// The banishing effect: 24 frames, the card shown for the first seven (its
// back when it went face down), sound effect 36 when it starts.
TEST_F(PileSpriteTest, TheBanishingEffectShowsTheCardOrItsBackAndEndsAfter24Frames) {
  // Requests made before the pushes must not count, because the whole list is compared below. No
  // frame runs before that comparison, so the sounds have to come from the pushes themselves.
  harness.sounds.clear();
  board.removed(0, kGolem);
  Pile(0, kRemovedPile).Push(Index(kGolem), true);
  board.removed(1, kSentinel, engine::removed_mark::kFaceDown);
  Pile(1, kRemovedPile).Push(Index(kSentinel), true);
  const std::pair<std::uint32_t, std::int32_t> sound{EffectRequest(36), 0};
  EXPECT_EQ(harness.sounds, (std::vector<std::pair<std::uint32_t, std::int32_t>>{sound, sound}));
  ASSERT_EQ(effects.Size(), 2u);
  auto* faceUp = dynamic_cast<CExclusionEffect*>(effects[0]);
  auto* faceDown = dynamic_cast<CExclusionEffect*>(effects[1]);
  ASSERT_TRUE(faceUp != nullptr && faceDown != nullptr);
  EXPECT_EQ(faceUp->GetShownCard(), Index(kGolem));
  EXPECT_EQ(faceDown->GetShownCard(), 0) << "a face-down card shows its back";
  EXPECT_EQ(faceUp->GetSortKey(), CExclusionEffect::kSortKey);

  const ScreenPoint p = geometry.GetZoneScreenPos(0, kRemovedPile, 0);
  GoldenHashes goldens(ZANTRI_EXCLUSION_GOLDENS);
  int frames = 0;
  while (effects.AnyBusy() && frames < 40) {
    Frame(true);
    ++frames;
    // The bars beside the card, the burst growing and the glow fading.
    if (frames == 1 || frames == 9 || frames == 14 || frames == 20)
      goldens.Check("banishing_at_" + std::to_string(frames), Buffer());
    if (frames == 1 || frames == 8) {
      // The card stands for seven frames: beside the first frame's thin bars
      // its own colours show; in the eighth it is gone.
      const CardPictureSize card = CCardPictures::SmallSize();
      CCardPictures golem(Index(kGolem));
      CSurface* picture = golem.GetSmall(0);
      ASSERT_NE(picture, nullptr);
      // Two pixels in from the card's top-left corner on the screen, which is pixel (2, 2) of its
      // picture. The colours must match in frame 1 and must differ in frame 8.
      const int x = p.x - card.width / 2 + 2, y = p.y - card.height / 2 + 2;
      EXPECT_EQ(Buffer().GetPixel(x, y) == picture->GetPixel(2, 2), frames == 1) << "frame " << frames;
    }
  }
  EXPECT_EQ(frames, 24);
  EXPECT_TRUE(goldens.Finish().empty());
}

TEST_F(PileSpriteTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_PILE_GOLDENS);
  for (int count : {1, 5, 20, 40}) {
    for (int player = 0; player < 2; ++player) {
      engine::PlayerBlock& block = duel.rec.player(player);
      // `FillPiles` adds to what the records hold, so without this the second round would show 1 +
      // 5 cards instead of 5.
      block.deck_count = block.extra_deck_count = block.graveyard_count = block.removed_count = 0;
    }
    FillPiles(count);
    // The first frame publishes the new thickness and the second lets the piles move to it, so
    // only the second is drawn.
    Frame();
    Frame(true);
    goldens.Check("piles_" + std::to_string(count), Buffer());
  }
  // The graveyard's arrival, half way out and on its way back over the top.
  CPileSprite& grave = Pile(0, kGraveyard);
  grave.StartArrive(Index(kCrusher));
  // Setting the timer directly skips to the wanted moment. The frame that follows moves it on by
  // 32 before drawing, hence the names: 32 gives 64 and 160 gives 192.
  grave.SetAnimation(kAnimPileArrive, 32);
  Frame(true);
  goldens.Check("grave_arrival_64", Buffer());
  grave.SetAnimation(kAnimPileArrive, 160);
  Frame(true);
  goldens.Check("grave_arrival_192", Buffer());
  Frame();
  Frame();
  Pile(1, kDeck).StartShuffle();
  // With the drawn frame that makes four steps of 8, so the timer stands at 288 and 40 * 32 / 64 =
  // 20 of the 40 cards are drawn.
  for (int i = 0; i < 3; ++i) Frame();
  Frame(true);
  goldens.Check("far_deck_mid_shuffle", Buffer());
  EXPECT_TRUE(goldens.Finish().empty());
}

}  // namespace
}  // namespace duel_screen
