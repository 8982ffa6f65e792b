// The computer's decks: the deck tables, the deck maker over the real card
// tables, the built deck files as the game reads them, and duels between
// them played to their end and replayed.
#include "tools/gen_assets/cpu_decks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <numeric>
#include <set>

#include "data/full_deck_codes.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_db_lookup.h"
#include "shell/save/collection.h"
#include "shell/save/save_archive.h"
#include "sim/duel_sim.h"
#include "tools/gen_assets/test_data_tree.h"
#include "tools/tool_paths.h"

namespace {

using test_data_tree::DataFolder;

// Reads the card tables once, on the first call, and keeps them for every later test. A failed
// read is recorded by EXPECT_TRUE, since ASSERT cannot be used in a lambda that returns a value,
// and leaves an empty vector. Tests that go over the cards therefore start by asserting that it is
// not empty.
const std::vector<CardFacts>& Cards() {
  static const std::vector<CardFacts> cards = [] {
    std::vector<std::string> errors;
    auto facts = ReadCardFacts(DataFolder(), &errors);
    EXPECT_TRUE(facts) << (errors.empty() ? "" : errors.front());
    return facts.value_or(std::vector<CardFacts>{});
  }();
  return cards;
}

// Card indexes count from 1, so index 1 is element 0. Index 0 wraps round to a huge unsigned
// number, which at() answers with an exception instead of reading a wrong card.
const CardFacts& ByIndex(std::uint16_t index) { return Cards().at(index - 1u); }

// A small support table of its own, so the deck maker tests do not change with the rows of
// data/decks/support.tsv. It has cards of all three tiers, and one that fits only serpents. The
// names must match the card tables, because ParseSupportCards checks each against its number.
const std::vector<SupportCard>& Support() {
  static const std::vector<SupportCard> support = [] {
    const std::string text =
        "number\ttier\tfits\tname\n"
        "1015\t1\t*\tHarvest of Mirecrest\n300\t1\tserpent\tThistle Greaves\n"
        "1001\t2\t*\tCompass of Corfall\n335\t3\t*\tMirror of Grimveil\n1008\t3\t*\tSable Whisper\n";
    std::vector<std::string> errors;
    auto cards = ParseSupportCards(text, "support.tsv", Cards(), &errors);
    EXPECT_TRUE(cards) << (errors.empty() ? "" : errors.front());
    return cards.value_or(std::vector<SupportCard>{});
  }();
  return support;
}

// What every deck of the computer keeps: the reason it breaks a rule, or "".
std::string BrokenRule(const DeckLists& deck) {
  if (deck.main.size() < 40 || deck.main.size() > 45) return "main deck of " + std::to_string(deck.main.size());
  if (deck.extra.size() > 15) return "extra deck of " + std::to_string(deck.extra.size());
  // Copies are counted by card number over both lists together, not by index, because the limits
  // are set per number.
  std::map<engine::CardNumber, int> copies;
  for (const auto* list : {&deck.main, &deck.extra}) {
    for (std::uint16_t index : *list) {
      const CardFacts& card = ByIndex(index);
      // This must come before the mask test: a card with no pack bits would fail that one too, and
      // be reported as one of a later edition.
      if (card.packs == 0) return card.name + " is in no pack";
      // One pack bit in common with the mask is enough, so a card that also came out in a later
      // pack still passes.
      if ((card.packs & GetOpponentMaskUpTo()) == 0) return card.name + " is of a later edition";
      // Works both ways: a fusion in the main deck is refused, and so is anything but a fusion in
      // the extra deck.
      if ((card.kindKey == "fusion") != (list == &deck.extra)) return card.name + " is in the wrong list";
      ++copies[card.number];
    }
  }
  for (const auto& [number, count] : copies) {
    // For a number in a shared group the copies of all the group's numbers are added up. Two
    // copies of one printing and two of another give 4, which is over even the highest limit of 3,
    // though neither count is by itself.
    int shared = count;
    for (const SharedLimitGroup& group : kSharedLimitGroups) {
      for (int i = 0; i < group.count; ++i) {
        if (group.numbers[static_cast<std::size_t>(i)] != number) continue;
        // The sum starts again from 0 because the inner loop meets this number too; starting from
        // its own count would add it twice.
        shared = 0;
        for (int j = 0; j < group.count; ++j) {
          const auto other = copies.find(group.numbers[static_cast<std::size_t>(j)]);
          shared += other == copies.end() ? 0 : other->second;
        }
      }
    }
    if (shared > DeckCopyLimit(number)) return std::to_string(shared) + " copies of card " + std::to_string(engine::card_number_value(number));
  }
  return "";
}

// The mean attack of the main deck's monsters, each copy counted. Spells and traps are passed
// over, so their share of the deck does not pull the figure down. A deck without monsters gives 0
// instead of a division by zero.
double AverageMonsterAtk(const DeckLists& deck) {
  double sum = 0.0;
  int monsters = 0;
  for (std::uint16_t index : deck.main) {
    if (!ByIndex(index).monster) continue;
    sum += ByIndex(index).atk;
    ++monsters;
  }
  return monsters > 0 ? sum / monsters : 0.0;
}

// A recipe built by hand, past the parser and its checks. The seed is the same each time, so two
// decks differ only through the level, theme, stars or fixed cards a test sets.
DeckRecipe Recipe(int level, std::vector<std::string> attributes, std::vector<std::string> types,
                  std::vector<std::pair<engine::CardNumber, int>> fixed = {}) {
  DeckRecipe recipe;
  recipe.name = "CPU_900";
  recipe.level = level;
  recipe.attributes = std::move(attributes);
  recipe.types = std::move(types);
  recipe.seed = 77;
  recipe.fixed = std::move(fixed);
  return recipe;
}

TEST(DeckTables, ReadRowsAndRefuseBadOnes) {
  std::vector<std::string> errors;
  const std::string header = "deck\tlevel\tattributes\ttypes\tstars\tseed\tfixed\n";
  // The comment line must yield no recipe, so the row is element 0. It tries each form of a field:
  // a list with a comma, "*" that becomes an empty list, a range of stars, and fixed cards with
  // and without a count ("15x2 68" is two copies of 15 and one of 68).
  const auto recipes = ParseDeckRecipes(header + "# a comment\nCPU_001\t3\tblaze,aqua\t*\t1-6\t12\t15x2 68\n",
                                        "cpu.tsv", DeckTable::kCpu, &errors);
  ASSERT_TRUE(recipes) << errors.front();
  const DeckRecipe& recipe = recipes->at(0);
  EXPECT_EQ(recipe.level, 3);
  EXPECT_EQ(recipe.attributes, (std::vector<std::string>{"blaze", "aqua"}));
  EXPECT_TRUE(recipe.types.empty());
  EXPECT_EQ(recipe.lowestStars, 1);
  EXPECT_EQ(recipe.highestStars, 6);
  EXPECT_EQ(recipe.fixed, (std::vector<std::pair<engine::CardNumber, int>>{{engine::card::kCoinTossBoardWipe, 2}, {engine::card::kFusionPsion2650, 1}}));
  EXPECT_EQ(recipe.FileName(DeckTable::kCpu), "CPU_001.vdc");
  struct Case {
    const char* row;
    const char* message;
  };
  const Case cases[] = {
      {"CPU_001\t1\t*\t*\t4-1\t1\t-\n", "cpu.tsv:2: \"4-1\": the stars are * or a range such as 1-4"},
      {"CPU_01\t1\t*\t*\t*\t1\t-\n", "cpu.tsv:2: \"CPU_01\": a deck is CPU_ and three digits"},
      {"CPU_001\t8\t*\t*\t*\t1\t-\n", "cpu.tsv:2: the level is 1 to 7"},
      {"CPU_001\t1\t*\t*\t*\t-1\t-\n", "cpu.tsv:2: the seed is a whole number of 0 or more"},
      {"CPU_001\t1\t*\t*\t*\t1\t15x4\n",
       "cpu.tsv:2: \"15x4\": a fixed card is a card number, with xN for N copies (1-3)"},
      {"CPU_001\t1\t*\t*\t*\t1\t65551\n",
       "cpu.tsv:2: \"65551\": a fixed card is a card number, with xN for N copies (1-3)"},
      {"CPU_001\t1\t*\t*\t*\t1\t-\nCPU_001\t1\t*\t*\t*\t2\t-\n", "cpu.tsv:3: \"CPU_001\" is named twice"},
  };
  for (const Case& c : cases) {
    // The messages gather in one vector, and only the first is compared, so those of the case
    // before must go.
    errors.clear();
    EXPECT_FALSE(ParseDeckRecipes(header + c.row, "cpu.tsv", DeckTable::kCpu, &errors)) << c.row;
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), c.message);
  }
  errors.clear();
  EXPECT_FALSE(ParseDeckRecipes("code\tlevel\tattributes\ttypes\tstars\tseed\tfixed\n3ABC\t3\t*\t*\t*\t1\t-\n",
                                "full.tsv", DeckTable::kFull, &errors));
  EXPECT_EQ(errors.front(), "full.tsv:1: level 3 has 1 decks, the duel setup picks among 3");
  errors.clear();
  EXPECT_FALSE(ParseDeckRecipes("code\tlevel\tattributes\ttypes\tstars\tseed\tfixed\n3abc\t3\t*\t*\t*\t1\t-\n",
                                "full.tsv", DeckTable::kFull, &errors));
  EXPECT_EQ(errors.front(), "full.tsv:2: \"3abc\": a code is a digit and three capitals");
}

TEST(DeckTables, SupportRowsNameTheirCards) {
  ASSERT_FALSE(Cards().empty());
  const std::string header = "number\ttier\tfits\tname\n";
  struct Case {
    const char* row;
    const char* message;
  };
  // Each row has one fault. The tier row, for instance, carries the right name for card 1015, as
  // the first message shows, so that only its tier of 4 can be the reason.
  const Case cases[] = {
      {"1015\t1\t*\tHarvest of Somewhere\n",
       "s.tsv:2: card 1015 is \"Harvest of Mirecrest\", not \"Harvest of Somewhere\""},
      {"1\t1\t*\tGolem of Corspire\n", "s.tsv:2: \"Golem of Corspire\" is no spell or trap of a pack"},
      {"1027\t3\t*\tChime of Mirecrest\n", "s.tsv:2: \"Chime of Mirecrest\" is forbidden"},
      {"1015\t4\t*\tHarvest of Mirecrest\n", "s.tsv:2: the tier is 1, 2 or 3"},
      {"9999\t1\t*\tNothing\n", "s.tsv:2: no card has the number 9999"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseSupportCards(header + c.row, "s.tsv", Cards(), &errors)) << c.row;
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), c.message);
  }
}

TEST(DeckMaker, KeepsTheLimitListAndTheCopyLimits) {
  // One card for each possible limit, from forbidden (0) to a card the limit list leaves alone
  // (3).
  EXPECT_EQ(DeckCopyLimit(engine::card::kControlFoeUntilTurnEnd), 0);
  EXPECT_EQ(DeckCopyLimit(engine::card::kDestroyAllMonsters), 1);
  EXPECT_EQ(DeckCopyLimit(engine::card::kFlipShuffleAllResummon), 2);
  EXPECT_EQ(DeckCopyLimit(engine::card::kNormalSorcerer650), 3);
  std::string error;
  // Fixed cards obey the same rules as picked ones: a breach refuses the whole deck, and the maker
  // does not quietly drop the extra copy.
  EXPECT_FALSE(MakeDeck(Recipe(3, {}, {}, {{engine::card::kDestroyAllMonsters, 2}}), Cards(), Support(), &error));
  EXPECT_EQ(error, "fixed card 335 (\"Mirror of Grimveil\") breaks its copy limit of 1");
  EXPECT_FALSE(MakeDeck(Recipe(3, {}, {}, {{engine::card::kInsectToken, 1}}), Cards(), Support(), &error));
  EXPECT_EQ(error, "fixed card 1920 is no card of a pack");
  // Two printings of one card share their limit.
  EXPECT_FALSE(MakeDeck(Recipe(3, {}, {}, {{engine::card::kFusionSummonSpell, 2}, {engine::card::kFusionSummonSpellAlt, 2}}), Cards(), Support(), &error));
}

TEST(DeckMaker, MakesDecksWithinTheRulesAndStrongerAtHigherLevels) {
  ASSERT_FALSE(Cards().empty());
  // Each theme is a pair, attributes first and types second: both given, only an attribute, only a
  // type, and no theme at all.
  const std::vector<std::vector<std::string>> themes[] = {
      {{"blaze"}, {"pyre", "brute"}}, {{"aqua"}, {}}, {{}, {"insect"}}, {{}, {}}};
  for (const auto& theme : themes) {
    std::vector<double> strength;
    for (int level = 1; level <= 9; ++level) {
      std::string error;
      const auto deck = MakeDeck(Recipe(level, theme[0], theme[1]), Cards(), Support(), &error);
      ASSERT_TRUE(deck) << error;
      EXPECT_EQ(BrokenRule(*deck), "") << "level " << level;
      // The same recipe must give the same cards in the same order, or building the decks again
      // would change their files.
      const auto again = MakeDeck(Recipe(level, theme[0], theme[1]), Cards(), Support(), &error);
      EXPECT_EQ(again->main, deck->main);
      EXPECT_EQ(again->extra, deck->extra);
      strength.push_back(AverageMonsterAtk(*deck));
      // From level 3 on, the fusions must keep to the theme's attribute. Lower levels and themes
      // without an attribute are not held to it here.
      if (level >= 3 && !theme[0].empty()) {
        for (std::uint16_t index : deck->extra) EXPECT_EQ(ByIndex(index).attributeKey, theme[0][0]);
      }
    }
    // Only the two ends are compared: the level 9 average must be more than 400 attack above that
    // of level 1. The levels between may rise unevenly.
    EXPECT_LT(strength.front() + 400.0, strength.back());
  }
  // A deck of small monsters has no others.
  {
    DeckRecipe small = Recipe(6, {}, {"insect", "beast"});
    small.highestStars = 4;
    std::string error;
    const auto deck = MakeDeck(small, Cards(), Support(), &error);
    ASSERT_TRUE(deck) << error;
    EXPECT_EQ(BrokenRule(*deck), "");
    // The loop takes in every main card, not only the monsters, so spells and traps must have a
    // level of 4 or less in the card tables too.
    for (std::uint16_t index : deck->main) EXPECT_LE(ByIndex(index).level, 4);
  }
  // Fixed cards are there, fusions in the extra deck; a level-5 deck with
  // fusions carries the first one's materials and the fusion spell.
  std::string error;
  const auto deck = MakeDeck(Recipe(6, {"blaze"}, {}, {{engine::card::kCoinTossBoardWipe, 2}, {engine::card::kFusionPsion2650, 1}}), Cards(), Support(), &error);
  ASSERT_TRUE(deck) << error;
  // Counts by card number, so another printing with a number of its own is not included.
  auto count = [](const std::vector<std::uint16_t>& list, engine::CardNumber number) {
    return std::count_if(list.begin(), list.end(), [number](std::uint16_t i) { return ByIndex(i).number == number; });
  };
  EXPECT_EQ(count(deck->main, engine::card::kCoinTossBoardWipe), 2);
  EXPECT_EQ(count(deck->extra, engine::card::kFusionPsion2650), 1);
  EXPECT_GE(count(deck->main, engine::card::kFusionSummonSpell), 1);
}

// Loads a built deck file through the game's own save archive, into the opponent's slot, and
// returns a copy of that slot. Any result but 0 becomes an empty optional, which the tests assert
// on with the file's name.
std::optional<DeckRecord> ReadBuiltDeck(const std::string& name) {
  // Stands in for the player's collection: no deck is trimmed to owned cards, and the copy limits
  // are those the deck maker uses.
  class OpenRules final : public DeckRules {
   public:
    bool TrimDeckToCollection(DeckRecord&) override { return false; }
    int GetCardCopyLimit(std::uint16_t index) const override { return DeckCopyLimit(ByIndex(index).number); }
    void SetupStarterDeck(DeckRecord&) override {}
  } rules;
  const engine::DatabaseCardLookup lookup;
  DeckSlots slots{};
  SaveArchive archive(lookup, rules, slots);
  const std::string path = DataFolder() + "\\Vask\\y\\file\\" + name;
  if (archive.ReadDeckFile(SaveArchive::kOpponentDeck, path, false, InstallStamp{1, 2, 3}) != 0) return std::nullopt;
  return slots[SaveArchive::kOpponentDeck];
}

// The file names of all the decks tested here: 21 CPU numbers listed by hand, with gaps at 5-9 and
// 16-19, and the full-mode codes from the generated header. A CPU deck added to the table must be
// added here as well.
std::vector<std::string> BuiltDeckNames() {
  std::vector<std::string> names;
  for (int number : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
    char name[16];
    std::snprintf(name, sizeof name, "CPU_%03d.vdc", number);
    names.push_back(name);
  }
  for (int level = 0; level < static_cast<int>(kFullDeckCodes.size()); ++level) {
    // The level's count bounds the loop, not the length of its row of codes. Row 0 stands for
    // level 3.
    for (int i = 0; i < kFullDeckCodeCounts[static_cast<std::size_t>(level)]; ++i) {
      names.push_back(
          "FUL_" + std::string(kFullDeckCodes[static_cast<std::size_t>(level)][static_cast<std::size_t>(i)]) + ".vdc");
    }
  }
  return names;
}

TEST(BuiltDecks, EveryDeckOfTheDuelSetupReadsBackWithinTheRules) {
  ASSERT_FALSE(Cards().empty());
  EXPECT_EQ(kFullDeckLowestLevel, 3);
  // The counts of levels 3 to 9 are 3 + 7 + 6 + 7 + 6 + 6 + 6 = 41; with the 21 CPU decks that
  // makes the 62 names below.
  EXPECT_EQ(std::accumulate(kFullDeckCodeCounts.begin(), kFullDeckCodeCounts.end(), 0), 41);
  const std::vector<std::string> names = BuiltDeckNames();
  EXPECT_EQ(names.size(), 62u);
  std::set<std::vector<std::uint16_t>> distinct;
  for (const std::string& name : names) {
    const auto deck = ReadBuiltDeck(name);
    ASSERT_TRUE(deck) << name;
    DeckLists lists;
    // The record's arrays are read only as far as its counts; what lies behind them is no part of
    // the deck.
    lists.main.assign(deck->main.begin(), deck->main.begin() + deck->main_count);
    lists.extra.assign(deck->extra.begin(), deck->extra.begin() + deck->extra_count);
    EXPECT_EQ(deck->side_count, 0) << name;
    EXPECT_EQ(BrokenRule(lists), "") << name;
    distinct.insert(lists.main);
  }
  // No two decks may have the same main list. The lists are compared in order, so the same cards
  // in another order would count as different.
  EXPECT_EQ(distinct.size(), names.size());
}

TEST(BuiltDecks, DuelEachOtherToTheEndAndReplayTheSame) {
  ASSERT_TRUE(duel_sim::load_cards());
  // The pairings cover CPU against CPU, CPU against full mode, and full mode against itself.
  const std::pair<const char*, const char*> pairings[] = {{"CPU_000.vdc", "CPU_004.vdc"},
                                                          {"CPU_013.vdc", "CPU_024.vdc"},
                                                          {"CPU_029.vdc", "FUL_9AFS.vdc"},
                                                          {"FUL_5TSK.vdc", "FUL_7UKA.vdc"}};
  std::uint32_t seed = 1;
  for (const auto& [first, second] : pairings) {
    duel_sim::SimOptions options;
    const auto deck0 = ReadBuiltDeck(first);
    const auto deck1 = ReadBuiltDeck(second);
    ASSERT_TRUE(deck0 && deck1) << first << " " << second;
    options.decks[0] = *deck0;
    options.decks[1] = *deck1;
    options.keep_digests = true;
    // Each duel has a fixed seed, 1 to 4 in the order of the pairings, so a failure can be run
    // again as it was.
    options.seed = seed++;
    const duel_sim::DuelReport report = duel_sim::run_duel(options);
    EXPECT_EQ(report.failure, "") << first << " against " << second;
    // An empty reason would mean that the duel stopped without an ending, even though no failure
    // was reported.
    EXPECT_NE(report.reason, "") << first << " against " << second;
    std::size_t at = 0;
    EXPECT_EQ(duel_sim::check_replay(options, report, at), "") << first << " against " << second << ", event " << at;
  }
}

}  // namespace
