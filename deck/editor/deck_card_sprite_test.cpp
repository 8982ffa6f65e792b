// The deck card sprites: their motions frame by frame, the slot grid of the
// deck rows and the trunk, hit tests, and their drawing into the headless
// screen.
#include "deck/editor/deck_card_sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "deck/editor/editor_test_fixture.h"

namespace {

// Adds sprites that belong to the test rather than to the editor's rows, and helpers to step them
// and to fill the main deck.
class DeckSpriteTest : public DeckEditorTest {
 protected:
  void SetUp() override {
    DeckEditorTest::SetUp();
    Editor();  // the shared pictures and the editor's frames
  }
  // A sprite of a deck row, at rest on (x, y).
  CDeckCardSprite& Resting(int x, int y, int card = 1) {
    // PlaceAt is needed because a new sprite starts with progress 0 and would count as busy.
    sprites.push_back(std::make_unique<CDeckCardSprite>(card, DECK_ROW_MAIN));
    sprites.back()->PlaceAt(x, y);
    return *sprites.back();
  }
  // Counts the updates until the sprite rests, or gives -1 when the limit runs out. The update
  // comes before the check, so a sprite already at rest gives 1.
  static int FramesToRest(CDeckCardSprite& sprite, int limit = 100) {
    for (int frame = 1; frame <= limit; ++frame) {
      sprite.Update();
      if (!sprite.IsBusy()) return frame;
    }
    return -1;
  }
  void FillMain(int count) {
    const std::vector<int> cards = CardsOfKind(1, 30);
    for (int i = 0; i < count; ++i) {
      // The index wraps around the list: with thirty cards in it, the fortieth card added is the
      // tenth again.
      const int card = cards[static_cast<std::size_t>(i) % cards.size()];
      Own(card, 3);
      AddToMain(card);
    }
  }
  // Held by pointer, so the references given out by Resting stay valid while the vector grows.
  std::vector<std::unique_ptr<CDeckCardSprite>> sprites;
};

// Eight steps of 32 make up the progress of 256. The first frame brings x to about 139 and the
// seventh to about 296; only the eighth sets the target itself.
TEST_F(DeckSpriteTest, AGlideRestsAfterEightFramesEasedFromItsStart) {
  CDeckCardSprite& sprite = Resting(100, 100);
  sprite.GlideTo(300, 140);
  sprite.Update();
  EXPECT_GT(sprite.X(), 100);
  EXPECT_LT(sprite.X(), 300);
  int previous = sprite.X();
  for (int frame = 2; frame <= 7; ++frame) {
    sprite.Update();
    // Equality is allowed, since the easing slows towards the end and positions are whole pixels.
    EXPECT_GE(sprite.X(), previous);
    previous = sprite.X();
    EXPECT_TRUE(sprite.IsBusy()) << frame;
  }
  sprite.Update();
  EXPECT_FALSE(sprite.IsBusy());
  EXPECT_EQ(sprite.X(), 300);
  EXPECT_EQ(sprite.Y(), 140);
}

TEST_F(DeckSpriteTest, ATargetOnThePositionArrivesAtOnceWhileAFlipTakesEightFrames) {
  CDeckCardSprite& still = Resting(50, 60);
  still.GlideTo(50, 60);
  // Position and target agree and no flip is due, so the first update ends the glide.
  EXPECT_EQ(FramesToRest(still), 1);

  CDeckCardSprite& flipping = Resting(50, 60);
  // No update may come between this and GlideTo: at rest it would copy the target into the face,
  // and no flip would be left to run.
  flipping.SetFaceTarget(0);  // face down
  flipping.GlideTo(50, 60);
  EXPECT_EQ(FramesToRest(flipping), 8);
  EXPECT_EQ(flipping.GetFace() & CDeckCardSprite::kFaceUp, 0);
  EXPECT_EQ(flipping.GetFaceValue(), 0);

  // A flip that signals its half: the card stops edge-on and waits.
  CDeckCardSprite& signalled = Resting(50, 60, 2);
  // Four frames bring the progress to 128 and the face value to 256 - 128 = 128, which meets the
  // signal. The pending card is taken in that same step, before the motion changes.
  signalled.SetFaceTarget(0);
  signalled.SetFlipSignal(128);
  signalled.SetPendingCard(3);
  signalled.GlideTo(50, 60);
  for (int frame = 0; frame < 4; ++frame) signalled.Update();
  EXPECT_EQ(signalled.GetMotion(), CDeckCardSprite::kHalfFlipReached);
  EXPECT_EQ(signalled.GetFlipSignal(), -1);
  EXPECT_EQ(signalled.GetCard(), 3);  // the pending card at the half
  // Update has no branch for this motion, so a fifth call changes neither the progress nor the
  // card.
  signalled.Update();
  EXPECT_EQ(signalled.GetProgress(), 128);  // waiting
}

// The swings end at x 40, 112 and 98 and at y 180, 204 and 200. After the third both axes are
// within 4 pixels, so the sprite rests after 24 frames.
TEST_F(DeckSpriteTest, TheOvershootSwingsPastAndEndsOnTheTarget) {
  CDeckCardSprite& sprite = Resting(400, 300);
  sprite.SetTarget(100, 200);
  sprite.StartOvershoot();
  bool passed = false;
  int frames = 0;
  while (sprite.IsBusy() && frames < 200) {
    sprite.Update();
    ++frames;
    if (sprite.X() < 100) passed = true;
    if (sprite.GetProgress() == 256 || sprite.GetProgress() == 0) {
      // Every swing ends either on the target or aims again.
    }
  }
  EXPECT_TRUE(passed);
  EXPECT_FALSE(sprite.IsBusy());
  EXPECT_EQ(sprite.X(), 100);
  EXPECT_EQ(sprite.Y(), 200);
  EXPECT_EQ(sprite.GetMotion(), CDeckCardSprite::kGlide);
  // A swing takes 8 frames and the sprite can rest only at the end of one, so the count is a
  // multiple of 8; the next check allows five swings.
  EXPECT_EQ(frames % 8, 0);
  EXPECT_LE(frames, 8 * 5);
}

TEST_F(DeckSpriteTest, ASpiralEndsOnItsTargetTurnedByItsSpinAndShrunk) {
  // Fixed seeds make the random spin repeatable while still trying several values.
  for (int seed : {1, 2, 3}) {
    g_Random.Seed(static_cast<std::uint32_t>(seed));
    CDeckCardSprite& sprite = Resting(500, 100);
    sprite.Spiral(300, 200, 2048);
    EXPECT_LE(std::abs(sprite.GetSpin()), 127);
    // Steps of 8 reach 256 in 32 frames.
    EXPECT_EQ(FramesToRest(sprite), 32);
    EXPECT_EQ(sprite.X(), 300);
    EXPECT_EQ(sprite.Y(), 200);
    EXPECT_EQ(sprite.GetRotation(), sprite.GetSpin());
    // The scale is last computed at progress 248, a little short of its target of 2048, so the
    // test asks for a bound and not for the exact value.
    EXPECT_LT(sprite.GetScale(), 4096);
  }
}

TEST_F(DeckSpriteTest, FortyMainCardsFillFourLinesOfTenAndTheFortyFirstCompresses) {
  FillMain(40);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  const DeckSpriteList& main = Editor().GetRow(DECK_ROW_MAIN).sprites;
  ASSERT_EQ(main.size(), 40u);
  std::set<int> lines, columns;
  for (const auto& sprite : main) {
    lines.insert(sprite->Y());
    columns.insert(sprite->X());
    EXPECT_FALSE(sprite->IsBusy());
  }
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(columns.size(), 10u);
  EXPECT_EQ(Editor().GetColumns(), 10);
  const auto size = main[0]->PictureSize();
  // Sprite positions are centres, so half the picture is added to the grid's corner at (262, 23).
  EXPECT_EQ(main[0]->X(), 262 + size.width / 2);
  EXPECT_EQ(main[0]->Y(), 23 + size.height / 2);
  EXPECT_LE(main[39]->X() + size.width / 2, 670);
  // The keys count up from 1 in row order, so each card has a higher key than the one before it.
  for (std::size_t i = 0; i < main.size(); ++i) EXPECT_EQ(main[i]->GetSortKey(), static_cast<int>(i) + 1);

  // Without emptying the slots the next 41 cards would be added to the 40 already there.
  g_DeckSlots = {};
  FillMain(41);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  const DeckSpriteList& more = Editor().GetRow(DECK_ROW_MAIN).sprites;
  lines.clear();
  columns.clear();
  for (const auto& sprite : more) {
    lines.insert(sprite->Y());
    columns.insert(sprite->X());
    EXPECT_LE(sprite->X() + size.width / 2, 670);
  }
  EXPECT_EQ(lines.size(), 4u);
  // Ten columns on four lines hold only 40 cards; with eleven there are 44 places, and the lines
  // stay at four.
  EXPECT_EQ(columns.size(), 11u);
  EXPECT_EQ(Editor().GetColumns(), 11);
}

TEST_F(DeckSpriteTest, ASideRowOfTenUsesTheWidthAndItsEleventhCardOverlaps) {
  const std::vector<int> cards = CardsOfKind(0, 11);
  for (std::size_t count : {10u, 11u}) {
    // Each round starts from empty slots, so the second has eleven cards and not twenty-one.
    g_DeckSlots = {};
    for (std::size_t i = 0; i < count; ++i) {
      Own(cards[i], 1);
      AddToSide(cards[i]);
    }
    Editor().InitLists(EDIT_MODE_BUILD, false);
    const DeckSpriteList& side = Editor().GetRow(DECK_ROW_SIDE).sprites;
    ASSERT_EQ(side.size(), count);
    const auto size = side[0]->PictureSize();
    const int step = side[1]->X() - side[0]->X();
    for (const auto& sprite : side) EXPECT_EQ(sprite->Y(), 412 + size.height / 2);
    // Divisions drop the remainder. For a picture 50 wide, ten cards stand (408 - 50 + 25) / 10 =
    // 38 apart and eleven stand (408 - 50) / 10 = 35 apart.
    EXPECT_EQ(step, count == 10 ? (408 - size.width + size.width / 2) / 10 : (408 - size.width) / 10);
    EXPECT_LT(step, size.width) << "cards overlap";
    EXPECT_LE(side.back()->X() + size.width / 2, 670);
  }
}

TEST_F(DeckSpriteTest, TrunkSlotsStandInTheirColumnAndAreHitOnTheirReducedPicture) {
  for (int card : CardsOfKind(0, 3)) Own(card, 1);
  Editor().InitLists(EDIT_MODE_BUILD, true);
  const DeckSpriteList& slots = Editor().GetRow(DECK_ROW_TRUNK).sprites;
  const auto size = slots[0]->PictureSize();
  ASSERT_LE(size.width, 54);
  // At 78 high the reduced picture takes 78 * 7 / 10 = 54 lines, one less than the 55 between
  // slots, so neighbouring slots do not overlap.
  ASSERT_LE(size.height, 78);
  for (int i = 0; i < 10; ++i) {
    CDeckCardSprite& slot = *slots[static_cast<std::size_t>(i)];
    EXPECT_EQ(slot.X(), 691 + size.width / 2);
    EXPECT_EQ(slot.Y(), 40 + 55 * i + size.height / 2);
  }
  CDeckCardSprite& slot = *slots[2];
  const int left = slot.X() - size.width / 2;
  const int top = slot.Y() - size.height / 2;
  EXPECT_TRUE(slot.HitTest(left, top));
  // The last pixel inside the reduced picture; the next check is one pixel past its right edge,
  // though still inside the full-size width.
  EXPECT_TRUE(slot.HitTest(left + size.width * 7 / 10 - 1, top + size.height * 7 / 10 - 1));
  EXPECT_FALSE(slot.HitTest(left + size.width * 7 / 10, top));
  // Slides with the trunk panel at rest.
  g_TrunkSlide = -40;
  // The slide reaches the position only through an update, which adds it to the slot's target.
  slot.Update();
  EXPECT_EQ(slot.X(), 691 + size.width / 2 - 40);
  // The slide is a global and would shift trunk slots updated later.
  g_TrunkSlide = 0;

  // A busy sprite is never hit.
  CDeckCardSprite& deck = Resting(300, 300);
  EXPECT_TRUE(deck.HitTest(300, 300));
  // The right edge is exclusive: half the width from the centre is already outside.
  EXPECT_FALSE(deck.HitTest(300 + size.width / 2, 300));
  deck.GlideTo(310, 300);
  EXPECT_FALSE(deck.HitTest(300, 300));
}

TEST_F(DeckSpriteTest, TheTrunkPickAndFlyAways) {
  const int card = CardsOfKind(0, 1)[0];
  Editor().ShowTrunkPick(DECK_ROW_TRUNK, card, 4, true);
  CDeckCardSprite* pick = Editor().GetTrunkPick();
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->GetSortKey(), 2003);
  EXPECT_TRUE(pick->IsLastCopy());
  EXPECT_EQ(pick->GetCopies(), 1);
  const auto size = duel_screen::CCardPictures::SmallSize();
  EXPECT_EQ(pick->Y(), 40 + 55 * 4 + size.height / 2);
  Editor().HideTrunkPick();
  EXPECT_EQ(Editor().GetTrunkPick(), nullptr);

  Editor().LaunchFlyAway(card, 300, 200, 900, 300);
  ASSERT_EQ(Editor().FlyAways().size(), 1u);
  EXPECT_EQ(Editor().FlyAways()[0]->GetSortKey(), 3000);
  // After seven updates the copy is still on its way, so the sweep must keep it. The eighth brings
  // it to rest and the next sweep removes it.
  for (int frame = 0; frame < 7; ++frame) UpdateTasks(TASK_GROUP_SCREEN);
  Editor().SweepFlyAways();
  EXPECT_EQ(Editor().FlyAways().size(), 1u);
  UpdateTasks(TASK_GROUP_SCREEN);
  Editor().SweepFlyAways();
  EXPECT_TRUE(Editor().FlyAways().empty());
}

TEST_F(DeckSpriteTest, ADraggedCardKeepsItsGrabOffset) {
  CDeckCardSprite& sprite = Resting(300, 200);
  g_HoveredSprite = &sprite;
  g_DeckDragArmed = true;
  MoveTo(290, 215);
  Frame();
  Left(true);
  Frame();
  // The grab offset is taken in Draw, not in Update: the centre (300, 200) less the pointer (290,
  // 215) gives (10, -15).
  sprite.Draw(&Back());
  EXPECT_EQ(sprite.GrabDx(), 10);
  EXPECT_EQ(sprite.GrabDy(), -15);
  Left(false);
  MoveTo(500, 400);
  Frame();
  // A second frame with the button up lets the release pass before the next Draw, which would
  // otherwise clear the offset.
  Left(false);
  Frame();
  Back().SetClearColor(0);
  Back().Clear();
  sprite.Draw(&Back());
  // Drawn at pointer + grab: its centre stands at (510, 385).
  EXPECT_NE(Pixel(510, 385), ColorRef{0});
  // Nothing is drawn at the sprite's own place, although its position is still (300, 200).
  EXPECT_EQ(Pixel(300, 200), ColorRef{0});
  // The sprite's destructor clears the hovered pointer but not this flag, so the test has to lower
  // it.
  g_DeckDragArmed = false;
  g_HoveredSprite = nullptr;
}

TEST_F(DeckSpriteTest, ASlotWithoutCopiesIsBlendedAt110) {
  for (int card : CardsOfKind(0, 2)) Own(card, 1);
  Editor().InitLists(EDIT_MODE_BUILD, true);
  CDeckCardSprite& slot = *Editor().GetRow(DECK_ROW_TRUNK).sprites[0];
  // A point 10 right and 20 down from the corner, chosen to fall on the reduced picture.
  const int cx = slot.X() - slot.PictureSize().width / 2 + 10;
  const int cy = slot.Y() - slot.PictureSize().height / 2 + 20;
  auto drawn = [&](int copies, ColorRef backdrop) {
    slot.SetCopies(copies);
    Back().SetClearColor(backdrop);
    Back().Clear();
    slot.Draw(&Back());
    return Pixel(cx, cy);
  };
  const ColorRef plain = drawn(1, 0);
  const ColorRef dimmedOnBlack = drawn(0, 0);
  for (int shift : {0, 8, 16}) {
    const int p = static_cast<int>((plain >> shift) & 0xFF);
    const int d = static_cast<int>((dimmedOnBlack >> shift) & 0xFF);
    // On a black backdrop only the picture's share remains: a channel of 200 becomes 200 * 110 /
    // 255 = 86. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(d, p * 110 / 255, 2) << shift;
  }
}

TEST_F(DeckSpriteTest, TheHeldFramePulsesThroughFourImagesAndAMarkedCardShowsTheStillFrame) {
  CDeckCardSprite& sprite = Resting(300, 200);
  g_HeldSprite = &sprite;
  std::set<int> deckImages, trunkImages;
  // Forty calls advance the pulse by 1000, nearly four rounds of 256, enough to meet all four
  // images. The trunk set is the same four moved up by 8.
  for (int i = 0; i < 40; ++i) deckImages.insert(sprite.HeldFrameImage(0));
  for (int i = 0; i < 40; ++i) trunkImages.insert(sprite.HeldFrameImage(8));
  EXPECT_EQ(deckImages, (std::set<int>{6, 7, 8, 9}));
  EXPECT_EQ(trunkImages, (std::set<int>{14, 15, 16, 17}));
  g_HeldSprite = nullptr;
  // A sprite that is not held gets the still frame even when a pulsing set is asked for.
  EXPECT_EQ(sprite.HeldFrameImage(0), 4);

  // The frame is drawn around the card, keyed on its own pixel (20, 20).
  const auto size = duel_screen::CCardPictures::SmallSize();
  // The mark alone brings out the frame, since the sprite is now neither held nor hovered.
  sprite.SetMark(1);
  Back().SetClearColor(0);
  Back().Clear();
  sprite.Draw(&Back());
  const int frameLeft = 300 - size.width / 2 - 3;
  const int frameTop = 200 - size.height / 2 - 3;
  EXPECT_NE(Pixel(frameLeft + 1, frameTop + size.height / 2), ColorRef{0}) << "the frame's left edge";
  // Two pixels left of the frame the backdrop must be untouched, which pins the frame's 3-pixel
  // margin from outside.
  EXPECT_EQ(Pixel(frameLeft - 2, frameTop), ColorRef{0});
}

}  // namespace
