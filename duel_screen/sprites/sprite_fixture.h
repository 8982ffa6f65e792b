// Card sprites over a staged board: the headless display and the built data
// of the duel screen harness, a duel on the real card tables with a board
// builder, the board geometry (local side 0) and a sprite manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "display/surface.h"
#include "display/testing/golden_image.h"
#include "duel_screen/board_geometry.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "engine/state/board_fixture.h"

namespace duel_screen::testing {

constexpr engine::LocationWord Word(int player, int location, int index, bool defence = false, bool faceUp = false) {
  return engine::make_location_word(player, location, index, defence, faceUp);
}

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
    duel.io.cards = &engine::testing::real_cards();
    geometry.SetLocalSide(0);
    sprites = std::make_unique<CCardSpriteManager>(duel, geometry);
    geometry.SetLargeCardWidth(CCardPictures::LargeSize().width);
  }
  void TearDown() override { sprites.reset(); }

  engine::u16 Index(engine::CardNumber number) const { return board.index_of(number); }
  // A new sprite standing at the place (at rest after one update).
  CCardSprite& Place(engine::CardNumber number, engine::LocationWord word) {
    sprites->PlaceSprite(Index(number), word);
    CCardSprite* sprite = sprites->GetSprite(word);
    EXPECT_NE(sprite, nullptr);
    sprite->Update();
    return *sprite;
  }
  // Updates the sprite until it rests; the updates it took (at most 64).
  static int UpdatesToRest(CCardSprite& sprite) {
    int updates = 0;
    while (sprite.IsBusy() && updates < 64) {
      sprite.Update();
      ++updates;
    }
    return updates;
  }
  CSurface& Buffer() { return harness.BackBuffer(); }
  // The buffer cleared, the sprite drawn alone; the buffer's hash.
  std::uint64_t DrawAlone(CCardSprite& sprite) {
    Buffer().Clear();
    sprite.Draw(&Buffer());
    return HashSurfaceColours(Buffer());
  }
  // Pixels of the rectangle that are not black.
  int InkIn(int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) ink += (Buffer().GetPixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    return ink;
  }

  DuelScreenHarness harness;
  engine::Duel duel;
  engine::testing::BoardBuilder board{duel};
  CBoardGeometry geometry;
  std::unique_ptr<CCardSpriteManager> sprites;
};

}  // namespace duel_screen::testing
