/*
 * Checks the collection and deck rules, mostly against a small card table in memory where a card
 * exists once a case asks for it. The fixture resets the save block, the deck slots and the
 * opponent character, and points the collection code at that table. Several tests loop over a
 * table of cases and call SetUp again for each one, so that no copies carry over. Cases set up
 * words or lists directly or through the public operations, then compare lists, counts and
 * results. The last test uses the real card database and is skipped without its data.
 */
#include "shell/save/collection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"
#include "engine/state/fake_card_lookup.h"

namespace {

namespace card = engine::card;

// The cards of the save data's lists that the cases use.
constexpr engine::CardNumber kForbidden = card::kFlipWipeSummonTopFive;
constexpr engine::CardNumber kForbiddenToo = card::kDestroyFoeSpellTraps;
constexpr engine::CardNumber kOneCopy = card::kReturnsFromGraveEachStandby;
constexpr engine::CardNumber kOneCopyToo = card::kBoundRevivalTrap;
constexpr engine::CardNumber kTwoCopies = card::kFlipShuffleAllResummon;
constexpr engine::CardNumber kTwoCopiesToo = card::kRemoveSetMonsterCopies;
constexpr engine::CardNumber kUnlisted = card::kEffectlessTidal1550;  // in no list, twice in the starter deck
// A group of three printings.
constexpr engine::CardNumber kViper = card::kEffectlessComboBrute;
constexpr engine::CardNumber kViperTwin = card::kEffectlessComboBruteTwin;
constexpr engine::CardNumber kViperReprint = card::kEffectlessComboBruteReprint;
// Groups of two printings: of the main and side decks, of the extra deck.
constexpr engine::CardNumber kStopper = card::kHandDamageStopper;
constexpr engine::CardNumber kStopperReprint = card::kHandDamageStopperReprint;
constexpr engine::CardNumber kVelvetViper = card::kNormalSylvan2100;
constexpr engine::CardNumber kVelvetViperReprint = card::kNormalSylvan2100Reprint;
constexpr engine::CardNumber kEel = card::kFusionSylvan2950;
constexpr engine::CardNumber kEelReprint = card::kFusionSylvan2950Reprint;
// A group of one card limited on its own and another.
constexpr engine::CardNumber kFusionSpell = card::kFusionSummonSpell;
constexpr engine::CardNumber kFusionSpellAlt = card::kFusionSummonSpellAlt;

using collection_word::extra_used;
using collection_word::main_used;
using collection_word::owned;
using collection_word::side_used;
using Cards = std::vector<std::uint16_t>;
using Numbers = std::vector<engine::CardNumber>;

// Cards of the tests' own table that no list of the deck rules names.
constexpr engine::CardNumber kFake500 = engine::test_card_number(500), kFake501 = engine::test_card_number(501),
                             kFake503 = engine::test_card_number(503), kFake506 = engine::test_card_number(506);
// The member of the first limit group that names no card.
constexpr engine::CardNumber kNoCardReprint = engine::card_second_printing(engine::kNoCard);

// Cards by number, given indexes in the order they are first asked for.
class FakeCards final : public CollectionCards {
 public:
  // The new index is worked out before the insertion, so the first card gets 1 and 0 stays free to
  // mean no card. The pack counts only on the first request; later calls return the known index
  // and ignore it.
  std::uint16_t Card(engine::CardNumber number, std::uint16_t pack = 1) {
    auto [it, added] = indexes_.try_emplace(number, static_cast<std::uint16_t>(indexes_.size() + 1));
    if (added) {
      numbers_[it->second] = number;
      packs_[it->second] = pack;
    }
    return it->second;
  }
  // Indexes run from 1 without gaps, so the number of cards is also the last index.
  std::uint16_t LastIndex() const override { return static_cast<std::uint16_t>(indexes_.size()); }
  // An unregistered number gives 0, which the rules skip, so a case must ask for a card before the
  // code under test can find it.
  std::uint16_t NumberToIndex(engine::CardNumber number) const override {
    const auto it = indexes_.find(number);
    return it == indexes_.end() ? 0 : it->second;
  }
  engine::CardNumber IndexToNumber(std::uint16_t index) const override {
    const auto it = numbers_.find(index);
    return it == numbers_.end() ? engine::kNoCardNumber : it->second;
  }
  // An unknown index has no edition bits, so the trim refuses it. This covers index 0, the value
  // of an empty deck entry.
  std::uint16_t PackBits(std::uint16_t index) const override {
    const auto it = packs_.find(index);
    return it == packs_.end() ? 0 : it->second;
  }

 private:
  std::map<engine::CardNumber, std::uint16_t> indexes_;
  std::map<std::uint16_t, engine::CardNumber> numbers_;
  std::map<std::uint16_t, std::uint16_t> packs_;
};

// The code under test works on globals, so each test starts from a full reset. An index is good
// only until the next SetUp, which empties the card table.
class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSaveBlock();
    g_DeckSlots = {};
    g_OpponentCharacter = 2;
    // Replacing the table makes indexes start again at 1.
    cards_ = FakeCards();
    SetCollectionCards(&cards_);
  }
  void TearDown() override {
    // The collection code holds a pointer to cards_, which dies with the fixture, so the card
    // database must be put back here.
    SetCollectionCards(nullptr);
    g_OpponentCharacter = 2;
  }

  // Registers the card and raises its owned copies to at least the number given; a second call
  // with fewer takes none away. Pack 1 is accepted under every opponent character, so editions
  // matter only where a case passes another pack.
  std::uint16_t Own(engine::CardNumber number, int copies, std::uint16_t pack = 1) {
    const std::uint16_t index = cards_.Card(number, pack);
    EnsureOwnedCount(index, copies);
    return index;
  }
  static std::uint16_t Word(std::uint16_t index) { return g_SaveBlock.card_count(index); }
  // Reads as far as the stored count, which must therefore lie within the list.
  static Cards Main() { return {g_DeckSlots[0].main.begin(), g_DeckSlots[0].main.begin() + g_DeckSlots[0].main_count}; }
  static Cards Side() { return {g_DeckSlots[0].side.begin(), g_DeckSlots[0].side.begin() + g_DeckSlots[0].side_count}; }
  static Cards Extra() {
    return {g_DeckSlots[0].extra.begin(), g_DeckSlots[0].extra.begin() + g_DeckSlots[0].extra_count};
  }
  // A whole record: the lists, and zero past each count.
  static DeckRecord Record(const Cards& main, const Cards& side, const Cards& extra) {
    DeckRecord deck{};
    // The copies are not bounded, so each vector must fit its array: tests here use up to 80 main
    // and 15 extra cards.
    std::copy(main.begin(), main.end(), deck.main.begin());
    std::copy(side.begin(), side.end(), deck.side.begin());
    std::copy(extra.begin(), extra.end(), deck.extra.begin());
    deck.main_count = static_cast<std::uint16_t>(main.size());
    deck.side_count = static_cast<std::uint16_t>(side.size());
    deck.extra_count = static_cast<std::uint16_t>(extra.size());
    return deck;
  }
  // Writes the lists without touching the used-copy counts, which leaves them for the trim to
  // build.
  static void SetDeck(const Cards& main, const Cards& side, const Cards& extra) {
    g_DeckSlots[0] = Record(main, side, extra);
  }

  FakeCards cards_;
};

TEST_F(CollectionTest, CopyLimitsFromTheLimitList) {
  struct Case {
    engine::CardNumber number;
    std::uint8_t strict;
    int limit;
  };
  const Case cases[] = {
      {kForbidden, 0, 1},    {kForbidden, 1, 0},    // forbidden: 1 unless strict
      {kForbiddenToo, 0, 1}, {kForbiddenToo, 1, 0},
      {kOneCopy, 0, 1},      {kOneCopyToo, 1, 1},   // one copy
      {kTwoCopies, 0, 2},    {kTwoCopiesToo, 1, 2}, // two copies
      {kUnlisted, 0, 3},     {kUnlisted, 1, 3},     // not listed
  };
  for (const Case& c : cases) {
    // The setting is read at each call, so one save block serves all cases.
    g_SaveBlock.strict_limits() = c.strict;
    // The cast makes a failure print the setting as a number, since a std::uint8_t would print as
    // a character.
    EXPECT_EQ(GetCardCopyLimit(cards_.Card(c.number)), c.limit) << c.number << " strict " << int(c.strict);
  }
}

// Copies already in the saved deck (card number, list, copies), then
// whether one more copy of the tested card may be added.
TEST_F(CollectionTest, SharedLimitGroups) {
  struct Placed {
    engine::CardNumber number;
    char list;  // 'm', 's', 'x'
    int copies;
  };
  struct Case {
    const char* name;
    std::vector<Placed> deck;
    engine::CardNumber tested;
    bool allowed;
  };
  // Unlisted cards have a limit of 3. In "three printings, room left", one main and one side copy
  // make 2, so a third is allowed. In "extra partners not in main", the group counts partners only
  // in the extra list, so the three main copies add nothing. For the partner that is no card,
  // kNoCard has index 0 and is skipped, which leaves the card's own 2.
  const Case cases[] = {
      {"own copies", {{kUnlisted, 'm', 2}}, kUnlisted, true},
      {"own copies full", {{kUnlisted, 'm', 2}, {kUnlisted, 's', 1}}, kUnlisted, false},
      {"three printings share", {{kViper, 'm', 2}, {kViperTwin, 'm', 1}}, kViper, false},
      {"three printings share, other", {{kViper, 'm', 2}, {kViperTwin, 'm', 1}}, kViperReprint, false},
      {"three printings, room left", {{kViper, 'm', 1}, {kViperTwin, 's', 1}}, kViperReprint, true},
      {"side counts", {{kStopper, 's', 2}, {kStopperReprint, 'm', 1}}, kStopper, false},
      {"extra partners not in main", {{kEel, 'm', 3}}, kEelReprint, true},
      {"extra partners in extra", {{kEel, 'x', 3}}, kEelReprint, false},
      {"main group ignores extra", {{kVelvetViper, 'x', 3}}, kVelvetViperReprint, true},
      {"partner that is no card", {{kNoCardReprint, 'm', 2}}, kNoCardReprint, true},
      {"limited partner", {{kFusionSpell, 'm', 1}, {kFusionSpellAlt, 'm', 1}}, kFusionSpellAlt, true},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const Placed& p : c.deck) {
      const std::uint16_t index = Own(p.number, 3);
      // The shifts are written out as numbers, so this test also pins the layout of the collection
      // word.
      const int shift = p.list == 'm' ? 8 : p.list == 's' ? 10 : 12;
      // Adding to the word directly allows placements that the DeckAdd functions might refuse. The
      // deck lists stay empty, which is enough because CanAddDeckCopy reads only the words. Copies
      // must not exceed 3, the most a two-bit field holds.
      g_SaveBlock.set_card_count(index, static_cast<std::uint16_t>(Word(index) + (p.copies << shift)));
    }
    // Own registers a tested card that was not placed; for one already placed it changes nothing.
    EXPECT_EQ(CanAddDeckCopy(Own(c.tested, 3)), c.allowed) << c.name;
  }
}

TEST_F(CollectionTest, DeckAddStopsAtLimitsAndCapacities) {
  const std::uint16_t viper = Own(kViper, 3), printing = Own(kViperTwin, 3);
  DeckAddMain(viper);
  DeckAddMain(viper);
  DeckAddSide(printing);
  DeckAddMain(printing);  // the group's third copy is used
  // Two main copies and one side copy of the twin fill the shared limit of 3, so the last call
  // changed neither list.
  EXPECT_EQ(Main(), (Cards{viper, viper}));
  EXPECT_EQ(Side(), (Cards{printing}));
  EXPECT_EQ(main_used(Word(viper)), 2);
  EXPECT_EQ(side_used(Word(printing)), 1);

  // The extra list counts only the card's own extra copies.
  const std::uint16_t eel = Own(kEel, 3), eel2 = Own(kEelReprint, 3);
  for (int i = 0; i < 3; ++i) DeckAddExtra(eel);
  // This fourth copy is refused because the card's own extra count has reached 3.
  DeckAddExtra(eel);
  DeckAddExtra(eel2);
  EXPECT_EQ(Extra(), (Cards{eel, eel, eel, eel2}));

  // Capacity of the main list.
  SetUp();
  // Thirty cards with three tries each make 90 attempts. The first 26 cards fill 78 places, the
  // next gets two, and the rest find the list full.
  for (int n = 100; n < 130; ++n) {
    const std::uint16_t index = Own(engine::test_card_number(static_cast<std::uint16_t>(n)), 3);
    for (int i = 0; i < 3; ++i) DeckAddMain(index);
  }
  EXPECT_EQ(g_DeckSlots[0].main_count, 80);
}

TEST_F(CollectionTest, OwnedCopiesStopAt255) {
  const std::uint16_t index = Own(card::kNormalKnight1400, 254);
  // Each copy gained counts as obtained, including those that Own adds.
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 254);
  AddOwnedCard(index);
  EXPECT_EQ(owned(Word(index)), 255);
  AddOwnedCard(index);
  EXPECT_EQ(owned(Word(index)), 255);
  // The refused copy raised neither the owned count nor the total.
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 255);
  // Nothing carried out of the low byte into the used-copy counts or the seen bit.
  EXPECT_EQ(Word(index) & 0xFF00, 0);
}

TEST_F(CollectionTest, CardsObtainedWraps) {
  g_SaveBlock.set_cards_obtained(0xFFFF);
  // Own with 0 copies only registers the card, so AddOwnedCard adds the single copy that takes the
  // 16-bit total from 0xFFFF to 0.
  AddOwnedCard(Own(card::kNormalKnight1400, 0));
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 0);
}

TEST_F(CollectionTest, Editions) {
  struct Case {
    int character;
    std::uint16_t bit, mask;
  };
  // The mask holds the character's own bit and all lower ones: for character 1, the bit is 2 and
  // the mask is 1 + 2 = 3.
  for (const Case c : {Case{0, 1, 1}, Case{1, 2, 3}, Case{2, 4, 7}}) {
    g_OpponentCharacter = c.character;
    EXPECT_EQ(GetOpponentBit(), c.bit);
    EXPECT_EQ(GetOpponentMaskUpTo(), c.mask);
  }

  // Which cards a deck of each edition keeps, and whether the collection
  // counts as holding cards of an earlier edition.
  struct DeckCase {
    int character;
    std::uint16_t pack;
    bool kept, earlier;
  };
  // Pack 0b110 under character 2 is kept but not earlier, because it includes the current bit 4.
  // Pack 0b100 under character 1 lies outside the mask 3, so it is dropped and isn't earlier
  // either. Packs 0b000 and 0b1000 share no bit with the mask 7.
  const DeckCase cases[] = {
      {2, 0b001, true, true},   {2, 0b010, true, true},   {2, 0b100, true, false},   {2, 0b110, true, false},
      {1, 0b100, false, false}, {1, 0b001, true, true},   {1, 0b011, true, false},   {0, 0b001, true, false},
      {0, 0b010, false, false}, {2, 0b000, false, false}, {2, 0b1000, false, false},
  };
  for (const DeckCase& c : cases) {
    SetUp();
    // This must follow SetUp, which sets the character back to 2.
    g_OpponentCharacter = c.character;
    const std::uint16_t index = Own(card::kRitualUndead2200, 1, c.pack);
    // One owned copy of a card without a limit entry leaves the edition as the only reason to
    // remove it.
    SetDeck({index}, {}, {});
    EXPECT_EQ(TrimDeckToCollection(), c.kept ? 0 : 1) << c.character << "/" << c.pack;
    // The answer comes from owned copies, which the trim leaves alone, so it holds even when the
    // card has just left the deck.
    EXPECT_EQ(HasEarlierEditionCard(), c.earlier) << c.character << "/" << c.pack;
  }
}

TEST_F(CollectionTest, AnUnownedEarlierCardDoesNotCount) {
  // The card is in the table with an earlier pack, but no copy is owned, so only the ownership
  // test can turn it down.
  cards_.Card(card::kRitualUndead2200, 0b001);
  EXPECT_FALSE(HasEarlierEditionCard());
}

// Deck lists before the trim (card numbers), owned copies, and the lists
// after it.
TEST_F(CollectionTest, TrimDeckToCollection) {
  struct Case {
    const char* name;
    // Cards in the lists but not in this map are unowned, and the trim must drop them.
    std::map<engine::CardNumber, int> owned;
    Numbers main, side, extra;
    Numbers mainAfter, sideAfter, extraAfter;
    std::uint8_t strict = 0;
  };
  // In "not owned, last moves in", the first card is refused and the third takes its place, which
  // explains the changed order. In "limit over lists", two main copies and the first side copy
  // reach 3, so the second side copy goes. In "extra before side", the two extra copies are
  // counted before the side list and use up the limit of two.
  const Case cases[] = {
      {"all owned", {{kFake500, 2}, {kFake501, 1}}, {kFake500, kFake500, kFake501}, {}, {}, {kFake500, kFake500, kFake501}, {}, {}},
      {"one copy short", {{kFake500, 1}}, {kFake500, kFake500}, {}, {}, {kFake500}, {}, {}},
      {"not owned, last moves in", {{kFake500, 1}, {kFake506, 1}}, {kFake501, kFake500, kFake506}, {}, {}, {kFake506, kFake500}, {}, {}},
      {"last card refused too", {{kFake500, 1}}, {kFake501, kFake500, kFake503}, {}, {}, {kFake500}, {}, {}},
      {"main before side", {{kOneCopy, 2}}, {kOneCopy}, {kOneCopy}, {}, {kOneCopy}, {}, {}},
      {"owned once, main and side", {{kFake500, 1}}, {kFake500}, {kFake500}, {}, {kFake500}, {kFake500}, {}},
      {"limit over lists", {{kFake500, 3}}, {kFake500, kFake500}, {kFake500, kFake500}, {}, {kFake500, kFake500}, {kFake500}, {}},
      {"extra before side", {{kTwoCopies, 2}}, {}, {kTwoCopies}, {kTwoCopies, kTwoCopies}, {}, {},
       {kTwoCopies, kTwoCopies}},
      {"group shares", {{kViper, 2}, {kViperTwin, 2}}, {kViper, kViper, kViperTwin, kViperTwin}, {}, {},
       {kViper, kViper, kViperTwin}, {}, {}},
      {"extra group: main does not count", {{kEel, 3}, {kEelReprint, 1}}, {kEel, kEel, kEel}, {}, {kEelReprint},
       {kEel, kEel, kEel}, {}, {kEelReprint}},
      {"extra group: extra counts", {{kEel, 3}, {kEelReprint, 1}}, {}, {}, {kEel, kEel, kEel, kEelReprint}, {}, {},
       {kEel, kEel, kEel}},
      {"forbidden counts as one", {{kForbidden, 2}}, {kForbidden, kForbidden}, {}, {}, {kForbidden}, {}, {}},
      {"forbidden under strict limits", {{kForbidden, 2}, {card::kFlipDestroysMonster, 1}}, {kForbidden, kFake500, kForbidden}, {}, {}, {card::kFlipDestroysMonster}, {},
       {}, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    g_SaveBlock.strict_limits() = c.strict;
    // Asking for an index also registers the card with pack 1, so even the unowned cards are known
    // and pass the edition test.
    const auto indexes = [&](const Numbers& numbers) {
      Cards out;
      for (engine::CardNumber n : numbers) out.push_back(cards_.Card(n));
      return out;
    };
    for (const auto& [number, copies] : c.owned) Own(number, copies);
    SetDeck(indexes(c.main), indexes(c.side), indexes(c.extra));
    // The trim only removes cards, so a removal always shows as a shorter list and the sizes are
    // enough to predict the result.
    const bool changed = c.main.size() != c.mainAfter.size() || c.side.size() != c.sideAfter.size() ||
                         c.extra.size() != c.extraAfter.size();
    EXPECT_EQ(TrimDeckToCollection(), changed ? 1 : 0) << c.name;
    EXPECT_EQ(Main(), indexes(c.mainAfter)) << c.name;
    EXPECT_EQ(Side(), indexes(c.sideAfter)) << c.name;
    EXPECT_EQ(Extra(), indexes(c.extraAfter)) << c.name;
    // The used-copy fields count exactly what stayed.
    for (const auto& [number, copies] : c.owned) {
      const std::uint16_t index = cards_.Card(number);
      const auto count = [&](const Cards& list) {
        return static_cast<int>(std::count(list.begin(), list.end(), index));
      };
      EXPECT_EQ(main_used(Word(index)), count(Main())) << c.name << " " << number;
      EXPECT_EQ(side_used(Word(index)), count(Side())) << c.name << " " << number;
      EXPECT_EQ(extra_used(Word(index)), count(Extra())) << c.name << " " << number;
    }
  }
}

TEST_F(CollectionTest, TrimClearsStaleUsedCountsAndSurvivesBadCounts) {
  const std::uint16_t index = Own(card::kFlipDestroysMonster, 3);
  // Sets all three used-copy counts to 3 while the deck is empty, so they match nothing in the
  // lists.
  g_SaveBlock.set_card_count(index, static_cast<std::uint16_t>(Word(index) | 0x3F00));
  g_DeckSlots[0] = {};
  g_DeckSlots[0].main_count = 500;  // beyond the list: only its 80 entries are looked at
  // All 80 entries are index 0, which has no edition in this table. Each one is refused and lowers
  // the count until it reaches 0, and the result reports the removals.
  EXPECT_EQ(TrimDeckToCollection(), 1);
  EXPECT_EQ(Word(index) & collection_word::kUsedMask, 0);
  EXPECT_EQ(g_DeckSlots[0].main_count, 0);
}

TEST_F(CollectionTest, ClearSavedDeck) {
  const std::uint16_t index = Own(card::kFlipDestroysMonster, 3);
  DeckAddMain(index);
  DeckAddSide(index);
  ClearSavedDeck();
  // The word is back to its 3 owned copies alone, with the main and side counts gone.
  EXPECT_EQ(Word(index), 3);
  EXPECT_EQ(g_DeckSlots[0], DeckRecord{});
}

// The starter deck replaces the whole record: nothing of the old lists stays
// past the new counts.
TEST_F(CollectionTest, StarterDeckLeavesNothingOfTheOldDeck) {
  // Registering the starter cards first lets SetupStarterDeck find them. A repeated number gives
  // the same index again, so these vectors have the order and the copies of the expected lists.
  Cards main, extra;
  for (engine::CardNumber number : kStarterMainDeck) main.push_back(cards_.Card(number));
  for (engine::CardNumber number : kStarterExtraDeck) extra.push_back(cards_.Card(number));
  const std::uint16_t other = Own(engine::test_card_number(4000), 3);
  // The main and extra lists are filled to the end, so any entry left past the new counts would
  // show.
  SetDeck(Cards(80, other), {other}, Cards(15, other));
  SetupStarterDeck();
  // Comparing whole records also covers the side list and the entries past each count.
  EXPECT_EQ(g_DeckSlots[0], Record(main, {}, extra));
}

TEST_F(CollectionTest, StarterDeckOnAnEmptyCollection) {
  // A starter card missing from the table would be left out, so all of them are registered before
  // the deck is built.
  for (engine::CardNumber number : kStarterMainDeck) cards_.Card(number);
  for (engine::CardNumber number : kStarterExtraDeck) cards_.Card(number);
  SetupStarterDeck();
  EXPECT_EQ(g_DeckSlots[0].main_count, 42);
  EXPECT_EQ(g_DeckSlots[0].extra_count, 1);
  EXPECT_EQ(g_DeckSlots[0].side_count, 0);
  // Each entry raises ownership to the copies in the deck so far, so a card named twice ends with
  // two.
  EXPECT_EQ(owned(Word(cards_.Card(kUnlisted))), 2);
  EXPECT_EQ(owned(Word(cards_.Card(card::kNormalPsion3250))), 1);
  EXPECT_EQ(owned(Word(cards_.Card(card::kAttributeDirectFusion))), 1);
  EXPECT_NE(Word(cards_.Card(card::kNormalSeraph2250)) & collection_word::kSeen, 0);
  EXPECT_EQ(Word(cards_.Card(card::kNormalSeraph2250)) & collection_word::kUsedMask, 0);  // counted by the trim
  EXPECT_EQ(CountCardInDeck(0, cards_.Card(card::kNormalAvian900)), 2);
  // Every one of the 42 main entries and the extra card added one owned copy to the empty
  // collection.
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 43);

  // The trim then keeps everything the limits allow: all of it while
  // forbidden cards count as one.
  EXPECT_EQ(TrimDeckToCollection(), 0);
  // Setting up the deck left this count at 0; the trim raised it once for each copy it kept.
  EXPECT_EQ(main_used(Word(cards_.Card(kUnlisted))), 2);
}

TEST_F(CollectionTest, StarterDeckKeepsCopiesAlreadyOwned) {
  for (engine::CardNumber number : kStarterMainDeck) cards_.Card(number);
  // Five owned copies are more than the two the deck needs, so none are added and none are taken.
  // The extra card isn't registered here and is simply skipped.
  Own(kUnlisted, 5);
  SetupStarterDeck();
  EXPECT_EQ(owned(Word(cards_.Card(kUnlisted))), 5);
}

TEST_F(CollectionTest, StarterDeckUnderStrictLimitsLosesForbiddenCards) {
  for (engine::CardNumber number : kStarterMainDeck) cards_.Card(number);
  cards_.Card(card::kAttributeDirectFusion);
  // Strict limits take forbidden cards from one copy to none. Building the deck does not check
  // limits, so both forbidden cards go in and the trim removes them.
  g_SaveBlock.strict_limits() = 1;
  SetupStarterDeck();
  EXPECT_EQ(TrimDeckToCollection(), 1);
  EXPECT_EQ(CountCardInDeck(0, cards_.Card(kForbiddenToo)), 0);
  EXPECT_EQ(CountCardInDeck(0, cards_.Card(card::kControlFoeUntilTurnEnd)), 0);
  // 42 entries less the two forbidden ones; the cards moved into their places were kept.
  EXPECT_EQ(g_DeckSlots[0].main_count, 40);
}

TEST_F(CollectionTest, DuelRecordsStopAtEachPartsMaximum) {
  // Wins and draws start one below their maximum and losses at 5, so a carry from the wins would
  // show in the losses.
  g_SaveBlock.set_result_counts(1, 2046u | (5u << 11) | (1022u << 22));
  CountWin(1);
  // The second win finds 2047 and changes nothing.
  CountWin(1);
  CountLoss(1);
  CountDraw(1);
  CountDraw(1);
  const std::uint32_t record = g_SaveBlock.result_counts(1);
  EXPECT_EQ(record & 2047, 2047u);
  // Exactly 6: the one loss counted and nothing carried over from the wins.
  EXPECT_EQ((record >> 11) & 2047, 6u);
  EXPECT_EQ(record >> 22, 1023u);
  CountWin(3);  // no such character
  CountLoss(-1);
  // The calls with a character out of range must leave the neighbouring records at zero.
  EXPECT_EQ(g_SaveBlock.result_counts(0), 0u);
  EXPECT_EQ(g_SaveBlock.result_counts(2), 0u);
}

// With the game's own card tables: the starter deck is complete and legal.
TEST(CollectionWithCardDatabase, StarterDeckIsLegalInThisEdition) {
  // The real card tables are needed here, and the environment variable tells whether they are
  // available.
  if (std::getenv("ZANTRI_DATA_DIR") == nullptr) GTEST_SKIP() << "no card tables";
  // Stops the test early if the tables hold no such card, since the later checks would then say
  // nothing about the deck.
  ASSERT_NE(card_number_to_index(kUnlisted), 0);
  // This test does not use the fixture, so it clears the shared state itself. The database is the
  // active card source because the fixture's TearDown puts it back.
  ResetSaveBlock();
  g_DeckSlots = {};
  SetupStarterDeck();
  // Nothing is removed, so every starter card has an index, belongs to an accepted edition and
  // stays within its limit.
  EXPECT_EQ(TrimDeckToCollection(), 0);
  EXPECT_EQ(g_DeckSlots[0].main_count, 42);
  EXPECT_EQ(g_DeckSlots[0].extra_count, 1);
  EXPECT_EQ(collection_word::owned(g_SaveBlock.card_count(card_number_to_index(kUnlisted))), 2);
}

}  // namespace
