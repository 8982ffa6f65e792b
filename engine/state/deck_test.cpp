#include "engine/state/deck.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/state/fake_card_lookup.h"

namespace engine {
namespace {

class DeckTest : public ::testing::Test {
 protected:
  DeckTest() {
    for (u16 n = 1; n <= 50; ++n) cards.add_card(static_cast<u16>(100 + n));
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

// A new card's serial: the next one of the player that no card of its owner
// holds, wherever that card stands. The rows where the next serial is held
// (the counter run past 127 onto the dealt cards' serials, a token still on
// the field, a card in a pile or a battle's copy) are the faults of a counter
// taken as it comes; the others are the controls where it is free.
TEST_F(DeckTest, ANewCardTakesTheNextSerialNoCardOfItsOwnerHolds) {
  constexpr u16 kToken = 50;
  struct Case {
    const char* what;
    int version;
    int player, owner;  // who makes the card, whose it is
    u16 next;           // the maker's next serial
    int held;           // a serial an extra card of the owner holds, 0 none
    int held_where;     // that card's place: a zone, LOC_HAND ..., or -1 the attacker's battle copy
    int serial;         // the serial the new card takes
    u16 next_after;
  };
  constexpr int kBattleCopy = -1;
  constexpr u16 kTwiceRound = 2 * 128;  // the counter run past 127 twice
  const Case cases[] = {
      {"control: the serial after the dealt cards", 1100, 0, 0, 44, 0, 0, 44, 45},
      {"control: the last serial", 1100, 0, 0, 127, 0, 0, 127, 128},
      {"past 127: neither 0 nor the dealt cards' 1-43", 1100, 0, 0, 128, 0, 0, 44, 173},
      {"past 127 twice", 1100, 0, 0, kTwiceRound + 50, 0, 0, 50, kTwiceRound + 51},
      {"a token on the field holds the next serial", 1100, 0, 0, 44, 44, 2, 45, 46},
      {"a card in the hand holds it", 1100, 0, 0, 44, 44, LOC_HAND, 45, 46},
      {"a card in the graveyard holds it", 1100, 0, 0, 44, 44, LOC_GRAVEYARD, 45, 46},
      {"a monster in a battle's copy holds it", 1100, 0, 0, 44, 44, kBattleCopy, 45, 46},
      {"past 127 and a token holds 44", 1100, 0, 0, 128, 44, 3, 45, 174},
      {"control: the other owner's serials are no hindrance", 1100, 1, 1, 44, 0, 0, 44, 45},
      {"a card of player 1 made by player 0: its owner's serials count", 1100, 0, 1, 10, 0, 0, 44, 45},
      {"control: an old duel takes the next serial as it comes", 1000, 0, 0, 1, 0, 0, 1, 2},
      {"control: an old duel's cards share their handles", 1000, 0, 0, 128, 0, 0, 0, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    duel.reset();
    duel.rec.setup.version = static_cast<u16>(c.version);
    fill_slot(0, 40, 3);
    fill_slot(1, 40, 3);
    deck_load(duel, 0);
    deck_load(duel, 1);
    if (c.held != 0) {
      const CardWord extra = make_card_word(kToken, c.owner, c.held);
      PlayerBlock& pb = duel.rec.player(c.owner);
      if (c.held_where == kBattleCopy) {
        duel.rec.battle.attacker_copy.card = extra;
      } else if (c.held_where == LOC_HAND) {
        pb.hand[pb.hand_count++] = extra;
      } else if (c.held_where == LOC_GRAVEYARD) {
        pb.graveyard[pb.graveyard_count++] = extra;
      } else {
        pb.zones[static_cast<std::size_t>(c.held_where)].card = extra;
      }
    }
    duel.rec.player(c.player).next_card_serial = c.next;
    const CardWord made = card_with_new_serial(duel, c.player, make_card_word(kToken, c.owner));
    EXPECT_EQ(card_word_serial(made), c.serial);
    EXPECT_EQ(card_word_index(made), kToken);
    EXPECT_EQ(card_word_owner(made), c.owner);
    EXPECT_EQ(duel.rec.player(c.player).next_card_serial, c.next_after);
  }
}

}  // namespace
}  // namespace engine
