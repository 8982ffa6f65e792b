// The card sprites follow whole duels: whenever the screen has settled (no
// event queued or half played, no card-move request pending, no sprite
// moving), every zone sprite shows its zone's card with its position and
// face, the hands' sprites show the hands in order, and the piles count what
// the records hold.
#include <gtest/gtest.h>

#include <sstream>

#include "duel_screen/testing/duel_screen_harness.h"
#include "engine/flow/card_requests.h"
#include "engine/flow/event_queue.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/flags.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using engine::DeckSlot;

TEST(SpritesInDuelTest, AtEverySettledFrameTheSpritesShowTheRecords) {
  testing::DuelScreenHarness harness;
  ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
  for (std::uint32_t seed : {3u, 17u, 40u, 2024u}) {
    CDuelScene& scene = harness.StartSimDuel(seed);
    int settled = 0, frames = 0;
    while (harness.Step(false) && frames++ < 200000) {
      // Settled: no event waiting or half played (a card shown face up for a
      // moment stays so until the event that turns it back), no card on its
      // way.
      if (!testing::ScreenSettled(scene)) continue;
      ++settled;
      const std::string mismatch = testing::SpriteMismatch(scene.GetSprites(), harness.Duel());
      ASSERT_EQ(mismatch, "") << "seed " << seed << ", frame " << frames;
    }
    EXPECT_GT(settled, 100) << "seed " << seed;
  }
}

}  // namespace
}  // namespace duel_screen

namespace duel_screen {
namespace {

// The card detail window is asked for a card on the fourth frame the pointer
// rests on its sprite: the back for the other side's face-down cards and
// the deck, the face of the local side's own face-down cards.
TEST(PointerFocusTest, TheFourthStillFrameShowsTheCardOrItsBack) {
  testing::DuelScreenHarness harness;
  ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
  engine::DuelSetupRecord setup;
  setup.mode = engine::SETUP_TWO_CPU;
  setup.version = 1100;
  const DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  CDuelScene& scene = harness.Start(setup, {deck, deck});
  CCardSpriteManager& sprites = scene.GetSprites();
  const CBoardGeometry& geometry = scene.GetGeometry();
  struct Place {
    engine::LocationWord word;
    int card;
    int shown;
  };
  const Place places[] = {
      {engine::make_location_word(0, 0, 0, false, false), 11, 11},  // own, face down
      {engine::make_location_word(1, 0, 1, false, false), 12, 0},   // the other side's, face down
      {engine::make_location_word(1, 5, 2, false, true), 13, 13},   // the other side's, face up
  };
  for (const Place& p : places) sprites.PlaceSprite(p.card, p.word);
  CPileSprite& deckPile = *sprites.GetPileSprite(0, kDeck);
  deckPile.SetCount(20);
  deckPile.SetCard(14);

  auto rest = [&](ScreenPoint at, int shown, const char* what) {
    harness.pointer = at;
    scene.ShowCardDetail(-1);
    for (int frame = 1; frame <= 6; ++frame) {
      scene.TrackPointerFocus();
      ASSERT_NE(sprites.View().focused, nullptr) << what;
      EXPECT_EQ(scene.GetScreenPort().input.focused, sprites.View().focused->GetPosition()) << what;
      // The first frame on a new place moves the pointer; the fourth still
      // one after it shows the card, once per stop.
      const int expected = frame < 5 ? -1 : frame == 5 ? shown : -2;
      EXPECT_EQ(scene.GetDetailCard(), expected) << what << ", frame " << frame;
      if (frame == 5) scene.ShowCardDetail(-2);
    }
  };
  for (const Place& p : places) {
    const ScreenPoint at = geometry.GetZoneScreenPos(WordPlayer(p.word), WordLocation(p.word), WordIndex(p.word));
    rest(at, p.shown, "zone");
  }
  rest(geometry.GetZoneScreenPos(0, kDeck, 0), 0, "deck");

  harness.pointer = {0, 0};
  scene.TrackPointerFocus();
  EXPECT_EQ(sprites.View().focused, nullptr);
  EXPECT_EQ(scene.GetScreenPort().input.focused, -1);
}

}  // namespace
}  // namespace duel_screen
