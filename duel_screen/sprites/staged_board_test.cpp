// Golden frames of a staged board: both sides, attack and defence, face-down
// cards, changed numbers, type and attribute, counters and countdowns, a
// declared card's picture, hands and piles.
#include <gtest/gtest.h>

#include "display/table_picture.h"
#include "duel_screen/sprites/sprite_fixture.h"
#include "engine/flow/handler_steps.h"
#include "shell/core/stage.h"

namespace duel_screen {
namespace {

using engine::testing::Face;
using engine::testing::Pos;
using testing::Word;

constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;
constexpr engine::CardNumber kSentinel = engine::card::kNormalPyre1350;
constexpr engine::CardNumber kOracle = engine::card::kNormalWyrm300;
constexpr engine::CardNumber kCrusher = engine::card::kNormalSorcerer1550;
constexpr engine::CardNumber kSylvan = engine::card::kNormalSylvan1500;

class StagedBoardTest : public testing::SpriteTest {
 protected:
  void Stage() {
    // The local side, below.
    board.monster(0, 0, kGolem).counter = 0;
    board.link(0, 0, 0x8000 | 123, engine::LINK_LINGERING);  // ATK 1230
    board.monster(0, 1, kCrusher, Pos::Defence, Face::Down);
    board.monster(0, 2, kGolem).state |= 3 << engine::zone_state::kCounterShift;
    board.spell(0, 5, engine::card::kAttributeChanger).counter = 5;  // the equipped monster becomes blaze
    board.equip(0, 2, 0, 5);
    board.monster(0, 3, kSylvan, Pos::Defence).state |= 2 << engine::zone_state::kCountdownShift;
    board.spell(0, 6, engine::card::kTypeCannotAttack, Face::Down);
    board.hand(0, {kGolem, kSentinel, kOracle});
    board.deck(0, {kOracle, kGolem, kSentinel, kCrusher, kGolem});
    board.grave(0, {kSentinel, kCrusher});
    // The other side, above: its engine::card::kFlipShuffleIntoFoeDeck makes the local monsters type 10.
    board.monster(1, 0, engine::card::kFlipShuffleIntoFoeDeck);
    board.card_link(1, 0, engine::card::kFlipShuffleIntoFoeDeck, 13, 0);
    board.monster(1, 1, kGolem, Pos::Attack, Face::Down);
    board.monster(1, 2, kSentinel, Pos::Defence);
    board.spell(1, 5, engine::card::kTypeForAll).counter = 13;
    board.spell(1, 7, engine::card::kNameSealer);
    board.card_link(1, 7, kCrusher, engine::LINK_DECLARED_NAME);
    board.hand(1, {kGolem, kSentinel, kOracle, kCrusher});
    board.deck(1, {kGolem, kGolem, kGolem});
    board.grave(1, {kOracle});
    board.removed(1, kSentinel);

    for (int player = 0; player < 2; ++player) {
      for (int zone = 0; zone <= engine::kFieldZone; ++zone) {
        const engine::CardWord card = engine::zone_record(duel, player, zone).card;
        if (engine::card_word_index(card) != 0)
          sprites->PlaceSprite(engine::card_word_index(card), engine::handler::place_word(duel, player, zone, 0));
      }
      for (int i = 0; i < engine::loc_count(duel, player, kHand); ++i) {
        sprites->PlaceSprite(engine::loc_get_card_index(duel, player, kHand, i), Word(player, kHand, i, false, player == 0));
        geometry.InsertHandSlot(player);
      }
    }
    sprites->RefreshPiles();
    g_FrameCounter = 0;
  }
  // Frames as the scene runs them, each drawn (the numbers ease as drawn).
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ++g_FrameCounter;
      geometry.UpdateHandLayout(-1, -1);
      UpdateTasks(TASK_GROUP_SCREEN);
      sprites->Step();
      DrawBoard();
    }
  }
  void DrawBoard() {
    CLocalizedImageTable boards;
    ASSERT_EQ(boards.LoadFromDataFolder("duel/field/field.txt"), 0);
    Buffer().Clear();
    if (CImage* picture = TablePicture(boards, 2)) Buffer().Blt(picture, 230, 0);
    DrawTasks(&Buffer(), TASK_GROUP_SCREEN);
  }
};

TEST_F(StagedBoardTest, GoldenFrames) {
  Stage();
  GoldenHashes goldens(ZANTRI_SPRITE_GOLDENS);
  Frames(1);
  goldens.Check("staged_board_first_frame", Buffer());
  // The numbers have eased to their values; the local Golem has the focus.
  Frames(40);
  sprites->View().focused = sprites->GetSprite(0, 0, 0);
  DrawBoard();
  goldens.Check("staged_board_settled_focus", Buffer());
  EXPECT_TRUE(goldens.Finish().empty());
}

}  // namespace
}  // namespace duel_screen
