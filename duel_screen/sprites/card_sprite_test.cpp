/*
 * Checks one card sprite at a time: how a new word turns, moves and scales it, how its timed
 * animations run, what it draws and where it can be hit. Most tests call Update on the sprite
 * themselves, without the manager's step, so each call is exactly one frame. Pictures are compared
 * as hashes of the buffer after DrawAlone. Drawing is not neutral, however: it also moves the
 * shown ATK and DEF on toward their real values.
 */
#include "duel_screen/sprites/card_sprite.h"

#include <gtest/gtest.h>

#include "blit/polygon/cos_table.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/sprites/sprite_fixture.h"
#include "engine/state/zone_links.h"

namespace duel_screen {
namespace {

using engine::testing::Face;
using engine::testing::Pos;
using testing::Word;

constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;  // 650 / 700

class CardSpriteTest : public testing::SpriteTest {};

// Folding turns an absolute zone into the start of its row plus an index: 3 becomes 0 and 3, and 8
// becomes 5 and 3. The turn and face bits must survive, and words with index 255, the field zone
// and the hand pass unchanged.
TEST_F(CardSpriteTest, ZoneWordsAreKeptInTheRowForm) {
  EXPECT_EQ(FoldPosition(Word(1, 3, 0, true, true)), Word(1, 0, 3, true, true));
  EXPECT_EQ(FoldPosition(Word(0, 8, 0)), Word(0, 5, 3));
  EXPECT_EQ(FoldPosition(Word(0, 2, 255)), Word(0, 2, 255)) << "a battle copy keeps its zone";
  EXPECT_EQ(FoldPosition(Word(0, 10, 0)), Word(0, 10, 0));
  EXPECT_EQ(FoldPosition(Word(0, 11, 3)), Word(0, 11, 3));
}

// A word that differs only in its face turns the card in place over eight
// frames; the front shows from the face value 128 on.
TEST_F(CardSpriteTest, AFlipOnlyWordTurnsInPlaceInEightFrames) {
  board.monster(0, 2, kGolem, Pos::Attack, Face::Down);
  CCardSprite& sprite = Place(kGolem, Word(0, 2, 0));
  const int x = sprite.GetX(), y = sprite.GetY();
  sprite.SetPosition(Word(0, 2, 0, false, true));
  // Card index 0 yields the picture of the card back.
  CCardPictures back(0), front(Index(kGolem));
  for (int frame = 1; frame <= 8; ++frame) {
    EXPECT_TRUE(sprite.IsBusy()) << frame;
    sprite.Update();
    EXPECT_EQ(sprite.GetFace(), 32 * frame) << frame;
    EXPECT_EQ(sprite.GetX(), x);
    EXPECT_EQ(sprite.GetY(), y);
    EXPECT_EQ(sprite.GetRotation(), 0);
    // At rest the sprite is no longer drawn as a turning picture, so the comparison below stops
    // before the eighth frame.
    if (frame == 8) break;
    // The picture as it turns: squeezed by the cosine of the turn.
    const int flip = sprite.GetFace() <= 128 ? sprite.GetFace() : 256 - sprite.GetFace();
    // The hash must be taken before the buffer is cleared for the expected picture, as both are
    // drawn into the same one. The squeeze is symmetric: face 96 and face 160 both give a turn of
    // 96, the first showing the back and the second the front. At 128 the card stands edge on.
    const std::uint64_t drawn = DrawAlone(sprite);
    Buffer().Clear();
    CSurface* expected = (sprite.GetFace() < 128 ? back : front).GetSmall(0);
    BltRotoZoom(&Buffer(), expected, x, y, 0, CosOfAngle(flip), 65536);
    EXPECT_EQ(drawn, HashSurfaceColours(Buffer())) << "frame " << frame << ": the " << (sprite.GetFace() < 128 ? "back" : "front");
  }
  EXPECT_FALSE(sprite.IsBusy());
  EXPECT_EQ(sprite.GetFace(), 256);
}

TEST_F(CardSpriteTest, ItsOwnWordAgainEndsTheMoveAtTheFirstUpdate) {
  board.monster(0, 1, kGolem);
  CCardSprite& sprite = Place(kGolem, Word(0, 1, 0, false, true));
  // Setting a word always starts a move, even to the same place. Code that waits for IsBusy
  // therefore waits one update here, not eight.
  sprite.SetPosition(sprite.GetPosition());
  EXPECT_TRUE(sprite.IsBusy());
  sprite.Update();
  EXPECT_FALSE(sprite.IsBusy());
  EXPECT_EQ(sprite.GetProgress(), CCardSprite::kAtRest);
}

TEST_F(CardSpriteTest, AHiddenSpriteIsNotDrawnButStaysHittableAndBusy) {
  board.monster(0, 0, kGolem);
  CCardSprite& sprite = Place(kGolem, Word(0, 0, 0, false, true));
  Buffer().Clear();
  const std::uint64_t empty = HashSurfaceColours(Buffer());
  sprite.SetVisible(false);
  EXPECT_EQ(DrawAlone(sprite), empty);
  EXPECT_TRUE(sprite.HitTest(sprite.GetX(), sprite.GetY()));
  // The hit box is half open: its left and top edges belong to the card, while left + width and
  // top + height do not.
  const CardPictureSize small = CCardPictures::SmallSize();
  const int left = sprite.GetX() - small.width / 2, top = sprite.GetY() - small.height / 2;
  EXPECT_TRUE(sprite.HitTest(left, top));
  EXPECT_FALSE(sprite.HitTest(left + small.width, top)) << "the right edge is outside";
  EXPECT_FALSE(sprite.HitTest(left, top + small.height)) << "the bottom edge is outside";
  // The sprite is still hidden, yet its animation counts as busy, so whatever waits for the board
  // waits for hidden sprites too.
  sprite.SetAnimation(kAnimShake, 256);
  EXPECT_TRUE(sprites->AnyCardSpriteBusy());
  EXPECT_FALSE(sprite.HitTest(sprite.GetX(), sprite.GetY())) << "busy sprites are not hit";
}

TEST_F(CardSpriteTest, ABlinkLastsSixteenFramesLitWhereTheTimerOver32IsOdd) {
  board.monster(0, 3, kGolem);
  CCardSprite& sprite = Place(kGolem, Word(0, 3, 0, false, true));
  const std::uint64_t unlit = DrawAlone(sprite);
  // A timer of 256 over sixteen updates falls by 16 each. It reads 240 and 224 first, both 7 when
  // divided by 32 and so lit, then 208 and 192, both 6 and unlit.
  sprite.SetAnimation(kAnimBlink, 256);
  int frames = 0;
  while (sprite.IsBusy()) {
    sprite.Update();
    ++frames;
    const bool lit = (sprite.GetAnimationTimer() / 32) % 2 == 1;
    EXPECT_EQ(DrawAlone(sprite) != unlit, lit) << "frame " << frames << ", timer " << sprite.GetAnimationTimer();
    ASSERT_LE(frames, 16);
  }
  EXPECT_EQ(frames, 16);
}

// The other side's face-down monsters keep their numbers to themselves; the
// local side sees its own.
TEST_F(CardSpriteTest, OnlyTheOtherSidesFaceDownMonstersShowNoNumbers) {
  struct Case {
    int player;
    Face face;
    bool numbers;
  };
  for (const Case c : {Case{0, Face::Down, true}, Case{0, Face::Up, true}, Case{1, Face::Down, false},
                       Case{1, Face::Up, true}}) {
    board.monster(c.player, 4, kGolem, Pos::Attack, c.face);
    CCardSprite& sprite = Place(kGolem, Word(c.player, 4, 0, false, c.face == Face::Up));
    DrawAlone(sprite);
    // The numbers stand below a card of the near side and above one of the far side, 46 pixels
    // from its centre.
    const int row = sprite.GetY() + (c.player == 0 ? 46 : -46);
    EXPECT_EQ(InkIn(sprite.GetX() - 40, row - 6, sprite.GetX() + 40, row + 6) > 20, c.numbers)
        << "player " << c.player << (c.face == Face::Up ? " face up" : " face down");
    // Sprite and record are both cleared, so the next case starts with an empty zone and not with
    // the previous monster's face.
    sprites->RemoveSprite(Word(c.player, 4, 0));
    engine::zone_record(duel, c.player, 4) = {};
  }
}

TEST_F(CardSpriteTest, ChangedNumbersEaseAnEighthOfTheWayEachFrame) {
  board.monster(0, 0, kGolem);
  board.link(0, 0, 0x8000 | 123, engine::LINK_LINGERING);  // ATK 1230
  CCardSprite& sprite = Place(kGolem, Word(0, 0, 0, false, true));
  // The sprite starts from the printed value, so the change is seen as a count upward.
  EXPECT_EQ(sprite.GetShownAtk(), 650);
  DrawAlone(sprite);
  // The gap of -580 shrinks to -580 * 7 / 8 = -507, rounded toward zero, which shows 723 after one
  // draw.
  EXPECT_EQ(sprite.GetShownAtk(), 1230 + (650 - 1230) * 7 / 8);
  EXPECT_EQ(sprite.GetShownDef(), 700);
  // Because the division rounds toward zero, a last gap of -1 becomes 0, and the value lands
  // exactly on 1230 instead of stopping just short.
  for (int frame = 0; frame < 80; ++frame) DrawAlone(sprite);
  EXPECT_EQ(sprite.GetShownAtk(), 1230);
}

// A card leaving the hand shrinks from the half-size large picture toward the
// small one while it turns to its new place's side.
TEST_F(CardSpriteTest, AMoveEasesTurnsAndScalesOverEightFrames) {
  board.hand(1, {kGolem});
  sprites->PlaceSprite(Index(kGolem), Word(1, 11, 0, false, true));
  geometry.InsertHandSlot(1);
  CCardSprite& sprite = *sprites->GetSprite(1, 11, 0);
  // One update puts the sprite on the slot that was just added, so the move below starts from
  // there.
  sprite.Update();
  sprite.SetPosition(Word(1, 0, 2, true, true));
  // The end scale in 16.16 fixed point: the height of the small picture over half that of the
  // large one. After one of eight updates, 32/256 of the way from 65536 to it is done.
  const int c = CCardPictures::SmallSize().height * 65536 / (CCardPictures::LargeSize().height / 2);
  sprite.Update();
  EXPECT_EQ(sprite.GetScale(), 65536 + (c - 65536) * 32 / 256);
  // A full circle is 512, so upside down is 256 and the sideways end is 384; an eighth of the 128
  // between them is 16.
  EXPECT_EQ(sprite.GetRotation(), 256 + 16) << "from upside down a quarter further";
  EXPECT_EQ(UpdatesToRest(sprite), 7);
  EXPECT_EQ(sprite.GetRotation(), 384);
  const ScreenPoint zone = geometry.GetZoneScreenPos(1, 2, 0);
  EXPECT_EQ(sprite.GetX(), zone.x);
  EXPECT_EQ(sprite.GetY(), zone.y);
}

// A shuffled hand's cards swing out and back; at the height of the swing each
// place takes the card the records now hold there (a place past the hand
// keeps its card).
TEST_F(CardSpriteTest, AShuffledHandTakesItsNewOrderAtTheHeightOfTheSwing) {
  constexpr engine::CardNumber kSentinel = engine::card::kNormalPyre1350;
  constexpr engine::CardNumber kOracle = engine::card::kNormalWyrm300;
  // The records hold two cards in the new order while three sprites stand in the old one, so index
  // 2 has no record to take a card from.
  board.hand(0, {kSentinel, kGolem});
  for (const engine::CardNumber number : {kGolem, kSentinel, kOracle}) {
    sprites->PlaceSprite(Index(number), Word(0, kHand, sprites->GetHandCount(0), false, true));
    geometry.InsertHandSlot(0);
  }
  // A timer of 512 over 32 updates puts the height of the swing at the sixteenth, where the cards
  // change.
  for (int i = 0; i < 3; ++i) sprites->GetSprite(0, kHand, i)->SetAnimation(kAnimShuffle, 512);
  for (int frame = 1; frame <= 32; ++frame) {
    for (int i = 0; i < 3; ++i) sprites->GetSprite(0, kHand, i)->Update();
    const bool swapped = frame >= 16;
    EXPECT_EQ(sprites->GetSprite(0, kHand, 0)->GetCard(), Index(swapped ? kSentinel : kGolem)) << frame;
    EXPECT_EQ(sprites->GetSprite(0, kHand, 1)->GetCard(), Index(swapped ? kGolem : kSentinel)) << frame;
    EXPECT_EQ(sprites->GetSprite(0, kHand, 2)->GetCard(), Index(kOracle)) << "past the hand, frame " << frame;
  }
  EXPECT_FALSE(sprites->AnyCardSpriteBusy());
}

}  // namespace
}  // namespace duel_screen
