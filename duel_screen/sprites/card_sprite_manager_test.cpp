/*
 * Drives the card sprite manager the way the duel scene does and checks which sprite stands at
 * which place, what the piles count and show, and where the focus goes. The duel records, the
 * geometry's hand slots and the sprites are three separate states, so a test fills each one
 * itself. In particular the tests add a hand slot after PlaceSprite, while a MoveSprite into the
 * hand brings its own. Time passes only through Frame or the same three steps written out, and a
 * journey or turn takes eight of them.
 */
#include "duel_screen/sprites/card_sprite_manager.h"

#include <gtest/gtest.h>

#include "duel_screen/sprites/sprite_fixture.h"
#include "engine/state/flags.h"

namespace duel_screen {
namespace {

using engine::testing::Face;
using engine::testing::Pos;
using testing::Word;

constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;
constexpr engine::CardNumber kSentinel = engine::card::kNormalPyre1350;
constexpr engine::CardNumber kOracle = engine::card::kNormalWyrm300;
constexpr engine::CardNumber kThree[] = {kGolem, kSentinel, kOracle};

class CardSpriteManagerTest : public testing::SpriteTest {
 protected:
  // Every card sprite and pile one frame on, then the manager's step.
  void Frame() {
    // The order matters: the hand slots get their places first, the sprites then move toward them,
    // and the manager's step last sees which sprites have arrived. The two -1 stand for no lifted
    // hand card.
    geometry.UpdateHandLayout(-1, -1);
    UpdateTasks(TASK_GROUP_SCREEN);
    sprites->Step();
  }
};

// The draw of a card request: the card leaves the deck pile into its transit
// slot, then travels into a new hand slot.
TEST_F(CardSpriteManagerTest, ADrawnCardLeavesTheDeckPileForANewHandSlot) {
  board.deck(0, {kGolem, kSentinel, kOracle});
  sprites->RefreshPiles();
  CPileSprite& deck = *sprites->GetPileSprite(0, kDeck);
  EXPECT_EQ(deck.GetCount(), 3);
  EXPECT_EQ(deck.GetCard(), Index(kGolem)) << "the deck shows its entry 0";

  // The records lose the card before its sprite is placed, so kSentinel is already their entry 0
  // when the pile drops to two cards and its new top is checked.
  engine::loc_remove_card(duel, 0, kDeck, 0);
  sprites->PlaceSprite(Index(kGolem), Word(0, kDeck, 0));
  EXPECT_EQ(deck.GetCount(), 2);
  EXPECT_EQ(deck.GetCard(), Index(kSentinel)) << "the new top card";
  // The sprite now stands in transit slot 13, but GetSprite answers null for locations above 11,
  // so it can only be reached by a move from the deck's word.
  EXPECT_EQ(sprites->GetSprite(0, kDeck, 0), nullptr) << "a card in transit is no place's sprite";
  EXPECT_FALSE(sprites->AnyCardSpriteBusy());

  // The last argument of Word is the face-up bit: the card left the deck face down and turns over
  // on its way to the hand.
  sprites->MoveSprite(Word(0, kDeck, 0), Word(0, kHand, 0, false, true));
  CCardSprite* drawn = sprites->GetSprite(0, kHand, 0);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->GetCard(), Index(kGolem));
  EXPECT_EQ(geometry.GetHandCount(0), 1) << "a hand slot was added";
  EXPECT_TRUE(sprites->AnyCardSpriteBusy());
  const ScreenPoint deckPoint = geometry.GetZoneScreenPos(0, kDeck, 0);
  EXPECT_EQ(drawn->GetX(), deckPoint.x) << "it starts on the deck";
  // A journey gains 32 of 256 each frame, so eight frames bring it exactly to its end.
  for (int frame = 0; frame < 8; ++frame) Frame();
  EXPECT_FALSE(sprites->IsBusy());
  const ScreenPoint slot = geometry.GetCardScreenPos(0, kHand, 0);
  EXPECT_EQ(drawn->GetX(), slot.x);
  EXPECT_EQ(drawn->GetY(), slot.y);
  EXPECT_EQ(drawn->GetScale(), CCardSprite::kScaleOne);
  // The drawn sprite has left the deck's transit slot, so the step that absorbs arrivals at piles
  // must leave it alone.
  EXPECT_EQ(deck.GetCount(), 2) << "the deck does not take it back";
}

TEST_F(CardSpriteManagerTest, TheGraveyardTakesACardOnlyOnceItStandsStill) {
  board.monster(1, 0, kGolem);
  sprites->PlaceSprite(Index(kGolem), Word(1, 0, 0, false, true));
  CPileSprite& grave = *sprites->GetPileSprite(1, kGraveyard);
  sprites->MoveSprite(Word(1, 0, 0, false, true), Word(1, kGraveyard, 0, false, true));
  // The monster zone is free as soon as the move is asked for, although the sprite is still drawn
  // on its way.
  EXPECT_EQ(sprites->GetSprite(1, 0, 0), nullptr);
  int frames = 0;
  while (sprites->AnyCardSpriteBusy()) {
    EXPECT_EQ(grave.GetCount(), 0) << "frame " << frames;
    Frame();
    // The limit only keeps a sprite that never comes to rest from hanging the test; the real
    // length is checked below.
    ASSERT_LT(++frames, 20);
  }
  EXPECT_EQ(frames, 8);
  // The step inside the eighth frame already absorbs the card, so there is no frame in which the
  // sprite rests unabsorbed while the pile still counts 0.
  EXPECT_EQ(grave.GetCount(), 1);
  EXPECT_EQ(grave.GetCard(), Index(kGolem));
  // Outside the deck the top is the entry at count - 1, here 1 - 1 = 0.
  EXPECT_EQ(WordIndex(grave.GetPosition()), 0) << "the top is the last entry";
  // One more frame shows that the transit slot was emptied; a sprite left there would be counted
  // again.
  Frame();
  EXPECT_EQ(grave.GetCount(), 1) << "absorbed once";
}

// A card pointed at may leave the board in the frame it is pointed at (an
// event removes it, or it reaches its pile in the manager's step): the focus
// goes with the sprite, and a sprite remembered from an earlier frame is no
// longer found, not even through a new sprite made where it stood.
TEST_F(CardSpriteManagerTest, ASpriteThatGoesTakesTheFocusAndIsNoLongerFound) {
  enum How { kRemoved, kReachesThePile, kReplaced };
  board.monster(0, 1, kGolem);
  for (const How how : {kRemoved, kReachesThePile, kReplaced}) {
    // Each case gets a fresh manager, so no sprite, focus or frozen flag is carried over from the
    // case before.
    sprites = std::make_unique<CCardSpriteManager>(duel, geometry);
    const engine::LocationWord zone = Word(0, 0, 1, false, true);
    sprites->PlaceSprite(Index(kGolem), zone);
    Frame();
    const ScreenPoint point = geometry.GetZoneScreenPos(0, 0, 1);
    sprites->PickSpriteAt(point.x, point.y);
    // Set by hand, since picking alone does not freeze the focus here; it lets the test see that
    // the flag is cleared together with the pointer.
    sprites->View().focusFrozen = true;
    const CCardSprite* pointed = sprites->GetSprite(zone);
    ASSERT_NE(pointed, nullptr);
    ASSERT_EQ(sprites->View().focused, pointed) << how;
    // Taken while the sprite still exists. After it goes, the plain pointer must not be followed,
    // and a new sprite may even get the same address, so only the serial in the ref can tell the
    // two apart.
    const SpriteRef remembered = pointed->Ref();
    EXPECT_EQ(sprites->FindSprite(remembered), pointed);

    switch (how) {
      case kRemoved: sprites->RemoveSprite(zone); break;
      case kReachesThePile:
        sprites->MoveSprite(zone, Word(0, kGraveyard, 0, false, true));
        while (sprites->AnyCardSpriteBusy()) Frame();
        break;
      // Placing on an occupied slot drops the sprite that stood there, which must clear the focus
      // just as an outright removal does.
      case kReplaced: sprites->PlaceSprite(Index(kSentinel), zone); break;
    }
    EXPECT_EQ(sprites->View().focused, nullptr) << how;
    EXPECT_FALSE(sprites->View().focusFrozen) << how;
    EXPECT_EQ(sprites->FindSprite(remembered), nullptr) << how;
    // A new sprite in the same place is another sprite, wherever it lies.
    sprites->PlaceSprite(Index(kOracle), zone);
    EXPECT_EQ(sprites->FindSprite(remembered), nullptr) << how;
    EXPECT_NE(sprites->GetSprite(zone)->Serial(), remembered.serial) << how;
  }
}

TEST_F(CardSpriteManagerTest, PlacesMapToTheirSlots) {
  board.monster(0, 3, kGolem);
  sprites->PlaceSprite(Index(kGolem), Word(0, 0, 3, false, true));
  EXPECT_NE(sprites->GetSprite(0, 0, 3), nullptr);
  // A zone's slot is its location plus its index, so 0 + 3 and 3 + 0 name the same sprite.
  EXPECT_EQ(sprites->GetSprite(0, 0, 3), sprites->GetSprite(0, 3, 0));
  // Index 255 names the battle copy of monster zone 2, which has its own slot beside the zone's.
  sprites->PlaceSprite(Index(kSentinel), Word(0, 2, 255, false, true));
  CCardSprite* battle = sprites->GetSprite(0, 2, 255);
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->GetCard(), Index(kSentinel));
  EXPECT_EQ(sprites->GetSprite(0, 2, 0), nullptr) << "the battle copy is not the zone's sprite";
  EXPECT_EQ(sprites->GetSprite(0, kDeck, 0), nullptr);
  // Only locations 12 to 15 have a pile sprite; the hand is 11.
  EXPECT_EQ(sprites->GetPileSprite(0, kHand), nullptr);

  // Places outside the slots have no sprite; nothing happens there.
  for (const engine::LocationWord outside : {Word(0, 5, 255), Word(0, 9, 5), Word(1, 10, 1), Word(0, 6, 20)}) {
    sprites->PlaceSprite(Index(kOracle), outside);
    EXPECT_EQ(sprites->GetSprite(outside), nullptr) << std::hex << outside;
    // The source word has no face bit although the sprite lies face up: only player, location and
    // index find a sprite. The destination must be checked before the sprite is taken out, or a
    // refused move would lose it.
    sprites->MoveSprite(Word(0, 0, 3), outside);
    EXPECT_NE(sprites->GetSprite(0, 0, 3), nullptr) << "the sprite stays: " << std::hex << outside;
  }
  EXPECT_FALSE(sprites->AnyCardSpriteBusy());
}

TEST_F(CardSpriteManagerTest, AHandCardInsertedPastTheEndIsAppended) {
  sprites->PlaceSprite(Index(kGolem), Word(0, kHand, 0, false, true));
  // Index 9 in a hand of one card lands at index 1, and the sprite's own word has to say 1 as
  // well, because later requests find the card by that number.
  sprites->PlaceSprite(Index(kSentinel), Word(0, kHand, 9, false, true));
  ASSERT_EQ(sprites->GetHandCount(0), 2);
  EXPECT_EQ(sprites->GetSprite(0, kHand, 1)->GetCard(), Index(kSentinel));
  EXPECT_EQ(WordIndex(sprites->GetSprite(0, kHand, 1)->GetPosition()), 1) << "renumbered";
}

TEST_F(CardSpriteManagerTest, OverlappingHandCardsGiveTheFocusToTheLaterOne) {
  constexpr int kCards = 8;
  for (int i = 0; i < kCards; ++i) sprites->PlaceSprite(Index(kThree[i % 3]), Word(0, kHand, i, false, true));
  // PlaceSprite leaves the geometry's slot count alone, so the eight slots are added here; the
  // layout spaces the cards by them.
  for (int i = 0; i < kCards; ++i) geometry.InsertHandSlot(0);
  // Forty frames are ample for the slots to glide to their final spacing before positions are
  // compared.
  for (int frame = 0; frame < 40; ++frame) Frame();
  // The names follow the hand index, which starts at 0: third is index 3 and fourth is index 4.
  const CCardSprite& third = *sprites->GetSprite(0, kHand, 3);
  const CCardSprite& fourth = *sprites->GetSprite(0, kHand, 4);
  // Hand cards are drawn at half the size of the large picture, so half of the drawn width is a
  // quarter of the picture's.
  const int halfWidth = CCardPictures::LargeSize().width / 4;
  ASSERT_LT(fourth.GetX() - third.GetX(), 2 * halfWidth) << "the two overlap";
  // The middle between the right edge of card 3 and the left edge of card 4, a point that both
  // cards cover.
  const int overlapX = (third.GetX() + halfWidth + fourth.GetX() - halfWidth) / 2;
  sprites->PickSpriteAt(overlapX, 590);
  EXPECT_EQ(sprites->View().focused, &fourth);
  sprites->View().focused = nullptr;
  // Two pixels inside the left edge of card 3 lies left of card 4, so card 3 is now the latest
  // card under the pointer.
  sprites->PickSpriteAt(third.GetX() - halfWidth + 2, 590);
  EXPECT_EQ(sprites->View().focused, &third);
}

// With full hands on both sides, a card in every zone and every pile, and
// any one hand card lifted by the focus, the pointer on the centre of any
// zone or pile picks that place's card, and the board's hit test names it.
TEST_F(CardSpriteManagerTest, WithFullHandsEveryPlaceIsPickedAtItsCentre) {
  constexpr int kHandCards = 10;
  constexpr engine::CardNumber kSpell = engine::card::kMilledReturnsToDeck;
  constexpr engine::CardNumber kFieldSpell = engine::card::kFieldPyreStoneSylvanAvian;
  constexpr engine::CardNumber kFusion = engine::card::kFusionSylvan2950;
  const engine::CardNumber cards[] = {kGolem, kSentinel, kOracle};
  for (int player = 0; player < 2; ++player) {
    for (int zone = 0; zone < 5; ++zone) {
      // Zones 1 and 3 hold monsters in defence, so cards lying sideways are picked as well as
      // upright ones.
      const bool defence = zone % 2 == 1;
      board.monster(player, zone, cards[zone % 3], defence ? Pos::Defence : Pos::Attack);
      sprites->PlaceSprite(Index(cards[zone % 3]), Word(player, 0, zone, defence, true));
      // The record call wants the absolute zone, 5 to 9, while the sprite's word below names the
      // same place as location 5 with the index in the row.
      board.spell(player, 5 + zone, kSpell, Face::Down);
      sprites->PlaceSprite(Index(kSpell), Word(player, 5, zone));
    }
    board.spell(player, kFieldZone, kFieldSpell);
    sprites->PlaceSprite(Index(kFieldSpell), Word(player, kFieldZone, 0, false, true));
    board.deck(player, {kGolem, kSentinel});
    board.grave(player, {kOracle});
    board.removed(player, kGolem);
    board.extra(player, {kFusion});
    for (int i = 0; i < kHandCards; ++i) {
      board.hand(player, {cards[i % 3]});
      sprites->PlaceSprite(Index(cards[i % 3]), Word(player, kHand, i, false, player == 0));
      geometry.InsertHandSlot(player);
    }
  }
  // Must follow the filling of the records, from which the piles take their counts and top cards;
  // an empty pile could not be picked.
  sprites->RefreshPiles();
  // The value -1 is the round without a lifted card; 0 to 19 lift each hand card once. For example
  // 13 is card 3 of player 1.
  for (int focus = -1; focus < 2 * kHandCards; ++focus) {
    // Division rounds toward zero, so -1 / 10 gives 0, not -1; the layout call below therefore
    // tests the sign of focus itself.
    const int handSide = focus / kHandCards;
    // Frame() cannot serve here because it lays the hand out with no lifted card. The frames let
    // the lifted card rise fully before the picks.
    for (int frame = 0; frame < 40; ++frame) {
      geometry.UpdateHandLayout(focus >= 0 ? handSide : -1, focus % kHandCards);
      UpdateTasks(TASK_GROUP_SCREEN);
      sprites->Step();
    }
    for (int player = 0; player < 2; ++player) {
      for (int location = 0; location <= kRemovedPile; ++location) {
        if (location == kHand) continue;
        const bool pile = location >= kExtraDeck;
        const ScreenPoint centre = geometry.GetCardScreenPos(player, location, 0);
        const CCardSprite* expected = pile ? sprites->GetPileSprite(player, location) : sprites->GetSprite(player, location, 0);
        ASSERT_NE(expected, nullptr);
        // A pick that finds nothing leaves the focus as it was, so without this reset a miss could
        // pass on the result of the round before.
        sprites->View().focused = nullptr;
        sprites->PickSpriteAt(centre.x, centre.y);
        EXPECT_EQ(sprites->View().focused, expected) << "focus " << focus << ": location " << location << " of " << player;
        // The hit test packs the location above the low byte and the player into it: the deck, 13,
        // of player 1 is 13 * 256 + 1 = 3329.
        EXPECT_EQ(geometry.HitTestBoard(centre.x, centre.y), location << 8 | player) << "focus " << focus;
      }
    }
  }
}

TEST_F(CardSpriteManagerTest, APointerOnTheBoardPicksZonesAndPiles) {
  board.monster(1, 1, kGolem);
  board.deck(0, {kOracle});
  sprites->PlaceSprite(Index(kGolem), Word(1, 0, 1, false, true));
  sprites->RefreshPiles();
  Frame();
  const ScreenPoint zone = geometry.GetZoneScreenPos(1, 0, 1);
  sprites->PickSpriteAt(zone.x, zone.y);
  EXPECT_EQ(sprites->View().focused, sprites->GetSprite(1, 0, 1)) << "the other side's zone, mirrored";
  const ScreenPoint deck = geometry.GetZoneScreenPos(0, kDeck, 0);
  sprites->View().focused = nullptr;
  sprites->PickSpriteAt(deck.x, deck.y);
  EXPECT_EQ(sprites->View().focused, sprites->GetPileSprite(0, kDeck));
  // This graveyard never got a card, and a pile's hit test refuses every point while its count is
  // 0.
  const ScreenPoint emptyGrave = geometry.GetZoneScreenPos(0, kGraveyard, 0);
  sprites->View().focused = nullptr;
  sprites->PickSpriteAt(emptyGrave.x, emptyGrave.y);
  EXPECT_EQ(sprites->View().focused, nullptr) << "an empty pile is not picked";
}

TEST_F(CardSpriteManagerTest, AShownHandOfTheOtherSideTurnsFaceUpAndBack) {
  board.hand(1, {kGolem, kSentinel});
  sprites->PlaceSprite(Index(kGolem), Word(1, kHand, 0));
  sprites->PlaceSprite(Index(kSentinel), Word(1, kHand, 1));
  geometry.InsertHandSlot(1);
  geometry.InsertHandSlot(1);
  Frame();
  EXPECT_FALSE(WordFaceUp(sprites->GetSprite(1, kHand, 0)->GetPosition()));
  EXPECT_FALSE(sprites->AnyCardSpriteBusy()) << "hidden as it should be";

  // This flag of player 1 is what makes the hand count as shown; the manager's step compares it
  // with the face bit of each hand card's word.
  engine::player_write_status_flag(duel, 1, 3, true);
  // The step runs after the sprites' update, so this frame only changes the words. The face value
  // starts moving in the next frame and needs eight more to get from 0 to 256.
  Frame();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(WordFaceUp(sprites->GetSprite(1, kHand, i)->GetPosition())) << i;
  EXPECT_TRUE(sprites->AnyCardSpriteBusy()) << "they turn over";
  for (int frame = 0; frame < 8; ++frame) Frame();
  EXPECT_EQ(sprites->GetSprite(1, kHand, 1)->GetFace(), 256);

  engine::player_write_status_flag(duel, 1, 3, false);
  // Nine frames: one in which the step notices the cleared flag, then eight of turning at 32 each.
  for (int frame = 0; frame < 9; ++frame) Frame();
  EXPECT_EQ(sprites->GetSprite(1, kHand, 1)->GetFace(), 0);
  EXPECT_FALSE(WordFaceUp(sprites->GetSprite(1, kHand, 1)->GetPosition()));
}

TEST_F(CardSpriteManagerTest, SwappedSpritesExchangePlacesAndTravel) {
  board.monster(0, 0, kGolem);
  board.hand(0, {kOracle, kSentinel});
  sprites->PlaceSprite(Index(kGolem), Word(0, 0, 0, false, true));
  sprites->PlaceSprite(Index(kOracle), Word(0, kHand, 0, false, true));
  sprites->PlaceSprite(Index(kSentinel), Word(0, kHand, 1, false, true));
  geometry.InsertHandSlot(0);
  geometry.InsertHandSlot(0);
  sprites->SwapSprites(Word(0, kHand, 1, false, true), Word(0, 0, 0, false, true));
  EXPECT_EQ(sprites->GetSprite(0, 0, 0)->GetCard(), Index(kSentinel));
  // The monster takes the very index the other card had, so the card at hand index 0 is not
  // disturbed.
  EXPECT_EQ(sprites->GetSprite(0, kHand, 1)->GetCard(), Index(kGolem));
  EXPECT_EQ(sprites->GetSprite(0, kHand, 0)->GetCard(), Index(kOracle));
  EXPECT_TRUE(sprites->AnyCardSpriteBusy());

  // Both places are in one hand, where taking one entry out would shift the index of the other;
  // the swap has to allow for that.
  sprites->SwapSprites(Word(0, kHand, 0, false, true), Word(0, kHand, 1, false, true));
  EXPECT_EQ(sprites->GetSprite(0, kHand, 0)->GetCard(), Index(kGolem));
  EXPECT_EQ(sprites->GetSprite(0, kHand, 1)->GetCard(), Index(kOracle));
  // Neither exchange may leave the geometry with a slot too many or too few, or the hand would be
  // spaced for the wrong number of cards.
  EXPECT_EQ(geometry.GetHandCount(0), 2);
}

}  // namespace
}  // namespace duel_screen
