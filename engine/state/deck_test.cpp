#include "engine/state/deck.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/state/fake_card_lookup.h"

namespace engine {
namespace {

class DeckTest : public ::testing::Test {
 protected:
  DeckTest() {
    for (int n = 1; n <= 50; ++n) cards.add_card(test_card_number(static_cast<u16>(100 + n)));
    duel.io.cards = &cards;
    duel.rec.setup.version = 1100;
  }
  void fill_slot(int slot, int main, int extra) {
    DeckSlot& s = duel.rec.decks[slot];
    for (int i = 0; i < main; ++i) s.main[i] = static_cast<u16>(i + 1);
    for (int i = 0; i < extra; ++i) s.extra[i] = static_cast<u16>(41 + i);
    s.main_count = static_cast<u16>(main);
    s.extra_count = static_cast<u16>(extra);
  }

  FakeCardLookup cards;
  Duel duel;
};

TEST_F(DeckTest, LoadGivesSerialsOverDeckThenExtraDeck) {
  fill_slot(0, 40, 3);
  deck_load(duel, 0);
  const PlayerBlock& pb = duel.rec.player(0);
  ASSERT_EQ(pb.deck_count, 40);
  ASSERT_EQ(pb.extra_deck_count, 3);
  EXPECT_EQ(pb.deck[0], make_card_word(1, 0, 1));  // the first card of the list is the top
  EXPECT_EQ(pb.deck[39], make_card_word(40, 0, 40));
  EXPECT_EQ(pb.extra_deck[0], make_card_word(41, 0, 41));
  EXPECT_EQ(pb.next_card_serial, 44);
}

TEST_F(DeckTest, OldDuelsGiveNoSerialsSoHandlesOfOneOwnerAreEqual) {
  duel.rec.setup.version = 1000;
  fill_slot(1, 5, 0);
  deck_load(duel, 1);  // the local player is 0: player 1 takes slot 1
  const PlayerBlock& pb = duel.rec.player(1);
  ASSERT_EQ(pb.deck_count, 5);
  EXPECT_EQ(pb.deck[0], make_card_word(1, 1));
  EXPECT_EQ(card_word_handle(pb.deck[0]), card_word_handle(pb.deck[4]));
  EXPECT_EQ(pb.next_card_serial, 1);
}

TEST_F(DeckTest, LoadTakesTheLocalPlayersDeckFromSlotZero) {
  duel.rec.duel_mode = 1;  // the local player is 1
  fill_slot(0, 7, 0);
  fill_slot(1, 9, 0);
  deck_load(duel, 0);
  deck_load(duel, 1);
  EXPECT_EQ(duel.rec.player(0).deck_count, 9);
  EXPECT_EQ(duel.rec.player(1).deck_count, 7);
}

TEST_F(DeckTest, LoadCutsOversizedCountsAndSkipsEntriesThatNameNoCard) {
  DeckSlot& s = duel.rec.decks[0];
  s.main.fill(3);
  s.main[1] = 0;      // no card
  s.main[2] = 999;    // outside the card table
  s.main_count = 500; // past the list
  s.extra_count = 200;
  s.extra.fill(4);
  deck_load(duel, 0);
  EXPECT_EQ(duel.rec.player(0).deck_count, 78);
  EXPECT_EQ(duel.rec.player(0).extra_deck_count, 15);
}

TEST_F(DeckTest, ShuffleOfAnEmptyDeckDrawsNothingAndOneCardDrawsOnce) {
  duel.rec.random.seed(5);
  deck_shuffle(duel, 0, 8);
  EXPECT_EQ(duel.rec.random.x, 5u);
  fill_slot(0, 1, 0);
  deck_load(duel, 0);
  deck_shuffle(duel, 0, 8);
  DuelRandom expected;
  expected.seed(5);
  expected.draw();
  EXPECT_EQ(duel.rec.random.x, expected.x);
}

TEST_F(DeckTest, ShuffleIsAFunctionOfTheSeedAndKeepsTheCards) {
  fill_slot(0, 40, 0);
  auto shuffled = [&](u32 seed) {
    deck_load(duel, 0);
    duel.rec.random.seed(seed);
    deck_shuffle(duel, 0, 8);
    const PlayerBlock& pb = duel.rec.player(0);
    return std::vector<CardWord>(pb.deck.begin(), pb.deck.begin() + pb.deck_count);
  };
  const auto a = shuffled(11);
  EXPECT_EQ(a, shuffled(11));
  EXPECT_NE(a, shuffled(12));
  auto sorted = a;
  std::sort(sorted.begin(), sorted.end());
  deck_load(duel, 0);
  EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), duel.rec.player(0).deck.begin()));
}

}  // namespace
}  // namespace engine
