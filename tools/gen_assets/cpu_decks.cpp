/*
 * Turns deck recipes from text tables into deck files for computer opponents, and the full-mode
 * table also into a C++ header of deck codes. BuildDeckGroup parses the recipes and support cards,
 * has MakeDeck fill the lists and writes them through a save archive's opponent slot. MakeDeck
 * puts cards in through a DeckBuilder, which keeps the copy limits and list sizes, so earlier
 * steps have first claim on the room. Random choices start from the recipe's seed with a separate
 * generator per use, so extra draws in one step do not shift the others.
 */
#include "tools/gen_assets/cpu_decks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "effects/fusion/fusion_tables.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/state/card_db_lookup.h"
#include "engine/state/card_rules.h"
#include "platform/os/files.h"
#include "shell/save/collection.h"
#include "shell/save/save_archive.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/recipe_text.h"
#include "tools/gen_assets/seeded_random.h"

namespace {

// MakeDeck draws each deck's target size from this range, while DeckBuilder stops at the upper end
// whatever the target is.
constexpr std::size_t kSmallestMain = 40;
constexpr std::size_t kLargestMain = 45;
// The fusion spell that the decks with fusions carry.
constexpr engine::CardNumber kFusionSpell = engine::card::kFusionSummonSpell;
constexpr const char* kDeckFolder = "Vask/y/file";

// Salts of the deck's random choices, one per use.
enum Salt : std::uint64_t { kSaltSize = 1, kSaltSupport, kSaltBig, kSaltTribute, kSaltLow, kSaltCopies, kSaltFusion };

// Accepts codes such as "3ABC"; the length is tested first, so the indexing below stays in range.
bool IsFullCode(std::string_view name) {
  return name.size() == 4 && name[0] >= '0' && name[0] <= '9' &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool IsCpuName(std::string_view name) {
  return name.size() == 7 && name.substr(0, 4) == "CPU_" &&
         std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "*" becomes an empty list, which ThemeCards takes as no restriction. For support cards an empty
// list matches no key, so such a recipe gets just the cards whose own fit is "*".
std::vector<std::string> KeyList(std::string_view cell) {
  std::vector<std::string> keys;
  if (cell == "*") return keys;
  for (std::string_view key : SplitText(cell, ',')) keys.emplace_back(key);
  return keys;
}

bool Contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The group whose cards count together against one copy limit, or null when the card counts alone.
const SharedLimitGroup* SharedGroupOf(engine::CardNumber number) {
  for (const SharedLimitGroup& group : kSharedLimitGroups) {
    for (int i = 0; i < group.count; ++i) {
      if (group.numbers[static_cast<std::size_t>(i)] == number) return &group;
    }
  }
  return nullptr;
}

// The two-material table is searched first and the first match wins. A three-material record
// without a first material is passed over, and an empty result means the fusion has no recipe.
std::vector<engine::CardNumber> FusionMaterials(engine::CardNumber number) {
  for (const auto& record : effects::g_FusionTable2) {
    if (record.fusion == number) return {record.material1, record.material2};
  }
  for (const auto& record : effects::g_FusionTable3) {
    if (record.fusion == number && record.material1 != engine::kNoCard) return {record.material1, record.material2, record.material3};
  }
  return {};
}

// A deck being made: its lists and the copies of each card, the limits
// kept as cards go in.
class DeckBuilder {
 public:
  // Keeps pointers into the vector, which must outlive the builder and not be resized meanwhile.
  // If a number occurs twice, the later card replaces the earlier.
  explicit DeckBuilder(const std::vector<CardFacts>& cards) {
    for (const CardFacts& card : cards) byNumber_[card.number] = &card;
  }

  const CardFacts* Card(engine::CardNumber number) const {
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : found->second;
  }

  // Copies of the card that may still go in.
  int Room(engine::CardNumber number) const {
    int used = Copies(number);
    if (const SharedLimitGroup* group = SharedGroupOf(number)) {
      // In a shared group the copies of all its cards count: with a limit of 3 and one copy of a
      // sister card, 2 may still go in.
      used = 0;
      for (int i = 0; i < group->count; ++i) used += Copies(group->numbers[static_cast<std::size_t>(i)]);
    }
    return std::max(0, DeckCopyLimit(number) - used);
  }

  // Adds up to `copies` (fewer when the limits or the lists are full);
  // the copies added.
  int Add(const CardFacts& card, int copies) {
    const bool extra = card.kindKey == "fusion";
    std::vector<std::uint16_t>& list = extra ? lists_.extra : lists_.main;
    const std::size_t capacity = extra ? kExtraCardCapacity : kLargestMain;
    // With 44 main cards, a request for 3 copies adds 1. The subtraction cannot wrap, since lists
    // grow only here and never past their capacity.
    const int added = std::min({copies, Room(card.number), static_cast<int>(capacity - list.size())});
    // The lists hold card indexes, while copies and limits go by card number; mixing the two would
    // put other cards in the deck.
    for (int i = 0; i < added; ++i) list.push_back(static_cast<std::uint16_t>(card.index));
    // The clamp keeps a negative request from lowering the count.
    copies_[card.number] += std::max(0, added);
    return std::max(0, added);
  }

  int Copies(engine::CardNumber number) const {
    const auto found = copies_.find(number);
    return found == copies_.end() ? 0 : found->second;
  }
  std::size_t MainSize() const { return lists_.main.size(); }
  const DeckLists& Lists() const { return lists_; }

 private:
  std::map<engine::CardNumber, const CardFacts*> byNumber_;
  // Counts main and extra cards together, by card number.
  std::map<engine::CardNumber, int> copies_;
  DeckLists lists_;
};

// How a level shapes a deck: t runs from 0 (level 1) to 1 (level 9).
struct LevelShape {
  double t = 0.0;
  // A target that includes the fixed spells and traps and the fusion spell, not an addition to
  // them.
  int spellsAndTraps = 8;
  int big = 0;      // monsters of level 7 and more, one copy each
  int tribute = 1;  // monsters of level 5 and 6
  int fusions = 0;
  // The highest support tier the deck may use; lower tiers stay allowed.
  int supportTier = 1;
};

LevelShape ShapeOf(int level) {
  // Indexed by level - 1, so the level must be 1 to 9.
  static constexpr int kFusions[] = {0, 0, 1, 2, 2, 3, 3, 4, 5};
  LevelShape shape;
  // Level 5 gives t = 0.5: 12 spells and traps, 2 big monsters, 3 of the tribute band (2.5 rounds
  // up), 2 fusions and support tier 2. Level 9 gives 16, 4, 4, 5 and tier 3.
  shape.t = (level - 1) / 8.0;
  shape.spellsAndTraps = static_cast<int>(std::lround(8.0 + 8.0 * shape.t));
  shape.big = static_cast<int>(std::lround(4.0 * shape.t));
  shape.tribute = static_cast<int>(std::lround(1.0 + 3.0 * shape.t));
  shape.fusions = kFusions[level - 1];
  shape.supportTier = level <= 2 ? 1 : level <= 5 ? 2 : 3;
  return shape;
}

// Defence counts a quarter and an effect is worth 300: an effect monster of 1800/1600 scores 1800
// + 400 + 300 = 2500, the same as a normal one of 2400/400.
double Strength(const CardFacts& card) { return card.atk + card.def / 4.0 + (card.kindKey == "effect" ? 300.0 : 0.0); }

// The cards of one band that fit the theme, loosened until there are at
// least `wanted` of them: first any type, then any attribute.
std::vector<const CardFacts*> ThemeCards(const std::vector<const CardFacts*>& band, const DeckRecipe& recipe,
                                         std::size_t wanted) {
  // Each call filters the whole band anew and keeps its order; an empty key list in the recipe
  // lets every card through.
  auto pick = [&](bool byAttribute, bool byType) {
    std::vector<const CardFacts*> picked;
    for (const CardFacts* card : band) {
      if (byAttribute && !recipe.attributes.empty() && !Contains(recipe.attributes, card->attributeKey)) continue;
      if (byType && !recipe.types.empty() && !Contains(recipe.types, card->typeKey)) continue;
      picked.push_back(card);
    }
    return picked;
  };
  // The attribute alone is tried before the type alone, and the whole band comes last. Even that
  // may hold fewer than wanted, so callers must cope with a short result.
  auto themed = pick(true, true);
  if (themed.size() < wanted) themed = pick(true, false);
  if (themed.size() < wanted) themed = pick(false, true);
  if (themed.size() < wanted) themed = band;
  return themed;
}

// `wanted` cards of the band, from a window of its strength order that
// climbs with the level: weak decks draw from the weaker cards.
std::vector<const CardFacts*> PickByStrength(std::vector<const CardFacts*> cards, double t, std::size_t wanted,
                                             SeededRandom& random) {
  // Cards of equal strength keep their order in the band, so the same seed and cards give the same
  // picks.
  std::stable_sort(cards.begin(), cards.end(),
                   [](const CardFacts* a, const CardFacts* b) { return Strength(*a) < Strength(*b); });
  // From 300 cards with 10 wanted the window is 100 wide. At t = 0 it covers the weakest 100, at t
  // = 0.5 it starts at 200 * 0.5 = 100, and at t = 1 it ends at the strongest card.
  const std::size_t window = std::min(cards.size(), std::max(wanted * 2, cards.size() / 3));
  const auto first = static_cast<std::size_t>(std::lround(static_cast<double>(cards.size() - window) * t));
  std::vector<const CardFacts*> pool(cards.begin() + static_cast<std::ptrdiff_t>(first),
                                     cards.begin() + static_cast<std::ptrdiff_t>(first + window));
  // Shuffles the whole window before it is cut, so the result is in random order, not in order of
  // strength.
  for (std::size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[random.Below(i)]);
  pool.resize(std::min(pool.size(), wanted));
  return pool;
}

}  // namespace

// Gives "FUL_3ABC.vdc" for a full-mode code and "CPU_012.vdc" for a CPU deck, whose name already
// has its prefix.
std::string DeckRecipe::FileName(DeckTable table) const {
  return (table == DeckTable::kFull ? "FUL_" + name : name) + ".vdc";
}

// The first entry for the number decides. A limit of 0 means forbidden, which keeps a card from
// the monster bands and the support list.
int DeckCopyLimit(engine::CardNumber number) {
  for (const LimitListEntry& entry : g_LimitList) {
    if (entry.card_number == number) return entry.max_copies;
  }
  return kUnlistedCopyLimit;
}

// A bad cell is reported and parsing goes on, so one run shows the errors of all rows; any error
// then discards the whole result. Attribute and type keys are not checked here, because that takes
// the card data: BuildDeckGroup does it.
std::optional<std::vector<DeckRecipe>> ParseDeckRecipes(std::string_view text, std::string_view label, DeckTable table,
                                                        std::vector<std::string>* errors) {
  const std::string_view first = table == DeckTable::kFull ? "code" : "deck";
  const auto rows = ReadTsv(text, label, {first, "level", "attributes", "types", "stars", "seed", "fixed"}, errors);
  if (!rows) return std::nullopt;
  std::vector<DeckRecipe> recipes;
  std::set<std::string> names;
  bool ok = true;
  auto fail = [&](int line, const std::string& message) {
    errors->push_back(RecipeError(label, line, message));
    ok = false;
  };
  for (const TsvRow& row : *rows) {
    DeckRecipe recipe;
    recipe.line = row.line;
    recipe.name = row.cells[0];
    // Only a well-formed name is entered in the set, so a malformed one is reported for its form
    // and not also as a duplicate.
    if (table == DeckTable::kFull ? !IsFullCode(recipe.name) : !IsCpuName(recipe.name)) {
      fail(row.line, "\"" + recipe.name + "\": " +
                         (table == DeckTable::kFull ? "a code is a digit and three capitals"
                                                    : "a deck is CPU_ and three digits"));
    } else if (!names.insert(recipe.name).second) {
      fail(row.line, "\"" + recipe.name + "\" is named twice");
    }
    const auto level = ParseInteger(row.cells[1]);
    const int lowest = table == DeckTable::kFull ? kLowestFullLevel : 1;
    const int highest = table == DeckTable::kFull ? kHighestFullLevel : 7;
    if (!level || *level < lowest || *level > highest) {
      fail(row.line, "the level is " + std::to_string(lowest) + " to " + std::to_string(highest));
    } else {
      recipe.level = static_cast<int>(*level);
    }
    recipe.attributes = KeyList(row.cells[2]);
    recipe.types = KeyList(row.cells[3]);
    // With "*" the recipe keeps its default star bounds. "1-4" sets 1 and 4, while "4", "4-1" and
    // "0-4" are refused.
    if (row.cells[4] != "*") {
      const auto range = SplitText(row.cells[4], '-');
      const auto lowest = range.size() == 2 ? ParseInteger(range[0]) : std::nullopt;
      const auto highest = range.size() == 2 ? ParseInteger(range[1]) : std::nullopt;
      if (!lowest || !highest || *lowest < 1 || *highest > 12 || *lowest > *highest) {
        fail(row.line, "\"" + std::string(row.cells[4]) + "\": the stars are * or a range such as 1-4");
      } else {
        recipe.lowestStars = static_cast<int>(*lowest);
        recipe.highestStars = static_cast<int>(*highest);
      }
    }
    const auto seed = ParseInteger(row.cells[5]);
    if (!seed || *seed < 0) {
      fail(row.line, "the seed is a whole number of 0 or more");
    } else {
      recipe.seed = static_cast<std::uint64_t>(*seed);
    }
    if (row.cells[6] != "-") {
      // "1234x2 77" means two copies of card 1234 and one of card 77; doubled spaces give empty
      // entries, which are skipped.
      for (std::string_view entry : SplitText(row.cells[6], ' ')) {
        if (entry.empty()) continue;
        const std::size_t times = entry.find('x');
        // Without an x the position is npos, and substr then takes the whole entry as the number.
        const auto number = ParseInteger(entry.substr(0, times));
        const auto copies =
            times == std::string_view::npos ? std::optional<long long>(1) : ParseInteger(entry.substr(times + 1));
        // The upper bound keeps the cast to 16 bits below from turning a large number into another
        // card's.
        if (!number || !copies || *number <= 0 || *number > 0xFFFF || *copies < 1 || *copies > 3) {
          fail(row.line, "\"" + std::string(entry) + "\": a fixed card is a card number, with xN for N copies (1-3)");
          continue;
        }
        recipe.fixed.emplace_back(engine::card_number_from(static_cast<engine::u16>(*number)), static_cast<int>(*copies));
      }
    }
    recipes.push_back(std::move(recipe));
  }
  // Levels are counted only when every row is good, since a row with a bad level would make the
  // totals misleading.
  if (table == DeckTable::kFull && ok) {
    for (int level = kLowestFullLevel; level <= kHighestFullLevel; ++level) {
      const auto count =
          std::count_if(recipes.begin(), recipes.end(), [level](const DeckRecipe& r) { return r.level == level; });
      const int wanted = kFullDecksPerLevel[level - kLowestFullLevel];
      if (count != wanted) {
        // No single row is at fault for a wrong total, so the message points to the table's first
        // line.
        fail(1, "level " + std::to_string(level) + " has " + std::to_string(count) +
                    " decks, the duel setup picks among " + std::to_string(wanted));
      }
    }
  }
  if (!ok) return std::nullopt;
  return recipes;
}

// Each accepted card is known to exist in the given cards, to be a spell or trap found in a pack,
// and to have a copy limit above 0. MakeDeck relies on the first of these when it looks the card
// up without a check.
std::optional<std::vector<SupportCard>> ParseSupportCards(std::string_view text, std::string_view label,
                                                          const std::vector<CardFacts>& cards,
                                                          std::vector<std::string>* errors) {
  const auto rows = ReadTsv(text, label, {"number", "tier", "fits", "name"}, errors);
  if (!rows) return std::nullopt;
  std::vector<SupportCard> support;
  bool ok = true;
  for (const TsvRow& row : *rows) {
    SupportCard card;
    card.line = row.line;
    const auto number = ParseInteger(row.cells[0]);
    const auto tier = ParseInteger(row.cells[1]);
    card.fits = row.cells[2];
    // Guards the dereference in the search below: when the number is missing or out of range, no
    // card matches.
    const bool numbered = number && *number > 0 && *number <= 0xFFFF;
    const auto found = std::find_if(cards.begin(), cards.end(), [&](const CardFacts& c) {
      return numbered && c.number == engine::card_number_from(static_cast<engine::u16>(*number));
    });
    std::string problem;
    // The order matters: the later tests read the found card, so the end of the list must be ruled
    // out first. The name column is a cross-check that catches a mistyped number.
    if (found == cards.end()) {
      problem = "no card has the number " + std::string(row.cells[0]);
    } else if (found->name != row.cells[3]) {
      problem = "card " + std::string(row.cells[0]) + " is \"" + found->name + "\", not \"" +
                std::string(row.cells[3]) + "\"";
    } else if (found->monster || found->packs == 0) {
      problem = "\"" + found->name + "\" is no spell or trap of a pack";
    } else if (!tier || *tier < 1 || *tier > 3) {
      problem = "the tier is 1, 2 or 3";
    } else if (DeckCopyLimit(found->number) == 0) {
      problem = "\"" + found->name + "\" is forbidden";
    }
    if (!problem.empty()) {
      errors->push_back(RecipeError(label, row.line, problem));
      ok = false;
      continue;
    }
    card.number = found->number;
    card.tier = static_cast<int>(*tier);
    support.push_back(std::move(card));
  }
  if (!ok) return std::nullopt;
  return support;
}

// Cards go in by priority: fixed cards, fusions with their materials, spells and traps, then big,
// tribute and low monsters, the last filling what is left. It fails when a fixed card cannot go in
// whole or the main deck stays below 40 cards. The support cards must have been checked against
// the same cards.
std::optional<DeckLists> MakeDeck(const DeckRecipe& recipe, const std::vector<CardFacts>& cards,
                                  const std::vector<SupportCard>& support, std::string* error) {
  DeckBuilder deck(cards);
  const LevelShape shape = ShapeOf(recipe.level);
  SeededRandom sizeRandom(recipe.seed, kSaltSize);
  // 40 + Below(6), so 40 to 45 cards.
  const std::size_t mainSize = kSmallestMain + sizeRandom.Below(kLargestMain - kSmallestMain + 1);
  int spellsAndTraps = 0;

  // Fixed cards come first, while no random pick has used up their copies or the room.
  for (const auto& [number, copies] : recipe.fixed) {
    const CardFacts* card = deck.Card(number);
    if (card == nullptr || card->packs == 0) {
      *error = "fixed card " + std::to_string(engine::card_number_value(number)) + " is no card of a pack";
      return std::nullopt;
    }
    if (deck.Add(*card, copies) != copies) {
      *error = "fixed card " + std::to_string(engine::card_number_value(number)) + " (\"" + card->name + "\") breaks its copy limit of " +
               std::to_string(DeckCopyLimit(number));
      return std::nullopt;
    }
    // Fixed spells and traps count toward the level's target, so fewer are drawn from the support
    // list.
    if (!card->monster) spellsAndTraps += copies;
  }

  // The bands of monsters the deck draws from.
  std::vector<const CardFacts*> low, tribute, big, fusions;
  for (const CardFacts& card : cards) {
    // Second printings stay out (the decks take the first ones), and so do
    // the five pieces of the special win.
    const bool usable = card.monster && card.packs != 0 && engine::card_number_value(card.number) < CARD_SECOND_PRINTING &&
                        std::ranges::find(engine::kPieceCards, card.number) == engine::kPieceCards.end() &&
                        DeckCopyLimit(card.number) > 0;
    if (!usable) continue;
    // Fusions are sorted out before the star test, so the recipe's star range does not limit them.
    // Those without known materials are left out, which also means that the lookups for the first
    // fusion below find something.
    if (card.kindKey == "fusion") {
      if (!FusionMaterials(card.number).empty()) fusions.push_back(&card);
    } else if (card.level < recipe.lowestStars || card.level > recipe.highestStars) {
      continue;
    } else if (card.kindKey == "normal" || card.kindKey == "effect") {
      (card.level >= 7 ? big : card.level >= 5 ? tribute : low).push_back(&card);
    }
  }

  // Fusion monsters; at higher levels the first one's materials and the
  // fusion spell come along, so that it can be made.
  SeededRandom fusionRandom(recipe.seed, kSaltFusion);
  const auto extra = PickByStrength(ThemeCards(fusions, recipe, static_cast<std::size_t>(shape.fusions)), shape.t,
                                    static_cast<std::size_t>(shape.fusions), fusionRandom);
  // These go to the extra list and take no room from the main deck.
  for (const CardFacts* card : extra) deck.Add(*card, 1);
  std::vector<const CardFacts*> materials;
  // The picks are shuffled, so the first is a random one of them, not the strongest. Its materials
  // must be in a pack and within the recipe's stars.
  if (recipe.level >= 5 && !extra.empty()) {
    for (engine::CardNumber material : FusionMaterials(extra.front()->number)) {
      const CardFacts* card = deck.Card(material);
      const bool fits = card != nullptr && card->packs != 0 && card->level >= recipe.lowestStars &&
                        card->level <= recipe.highestStars;
      if (fits) materials.push_back(card);
    }
  }
  // Only when all of them fit the deck's stars.
  if (!materials.empty() && materials.size() == FusionMaterials(extra.front()->number).size()) {
    for (const CardFacts* card : materials) deck.Add(*card, 1);
    // Skipped when the fixed cards already include the spell, so that the recipe's own number of
    // copies stands.
    if (const CardFacts* spell = deck.Card(kFusionSpell); spell != nullptr && deck.Copies(kFusionSpell) == 0) {
      spellsAndTraps += deck.Add(*spell, 2);
    }
  }

  // Spells and traps: the strongest tier the level allows first.
  SeededRandom supportRandom(recipe.seed, kSaltSupport);
  std::vector<const SupportCard*> magic;
  for (const SupportCard& card : support) {
    // A support card fits when it is open to every deck or names one of the recipe's types or
    // attributes.
    const bool fits = card.fits == "*" || Contains(recipe.types, card.fits) || Contains(recipe.attributes, card.fits);
    if (card.tier <= shape.supportTier && fits) magic.push_back(&card);
  }
  // Shuffled first, then sorted by tier with a stable sort: the tiers run from high to low, and
  // the order within a tier stays random.
  for (std::size_t i = magic.size(); i > 1; --i) std::swap(magic[i - 1], magic[supportRandom.Below(i)]);
  std::stable_sort(magic.begin(), magic.end(),
                   [](const SupportCard* a, const SupportCard* b) { return a->tier > b->tier; });
  for (const SupportCard* card : magic) {
    // Fixed cards may already have reached or passed the target, in which case nothing is drawn.
    if (spellsAndTraps >= shape.spellsAndTraps) break;
    // Tier 1 cards go in twice, higher ones once or twice.
    const int copies = card->tier == 1 ? 2 : 1 + static_cast<int>(supportRandom.Below(2));
    // With 15 of 16 places used just one copy is asked for. A card whose limit is used up adds 0,
    // and the loop moves on to the next.
    spellsAndTraps += deck.Add(*deck.Card(card->number), std::min(copies, shape.spellsAndTraps - spellsAndTraps));
  }

  // Monsters: the big ones, then those of one or two tributes, then the
  // small ones until the deck is full.
  SeededRandom bigRandom(recipe.seed, kSaltBig), tributeRandom(recipe.seed, kSaltTribute);
  SeededRandom lowRandom(recipe.seed, kSaltLow), copyRandom(recipe.seed, kSaltCopies);
  for (const CardFacts* card : PickByStrength(ThemeCards(big, recipe, static_cast<std::size_t>(shape.big)), shape.t,
                                              static_cast<std::size_t>(shape.big), bigRandom)) {
    deck.Add(*card, 1);
  }
  for (const CardFacts* card : PickByStrength(ThemeCards(tribute, recipe, static_cast<std::size_t>(shape.tribute)),
                                              shape.t, static_cast<std::size_t>(shape.tribute), tributeRandom)) {
    // The chance of a second copy grows with the level: none at level 1, a quarter at level 5,
    // half at level 9.
    deck.Add(*card, copyRandom.Uniform(0.0, 1.0) < shape.t * 0.5 ? 2 : 1);
  }
  // Low monsters go in by twos or threes, so half the open places would be enough kinds; four more
  // make up for copy limits. With 17 of 43 cards placed that is 26 / 2 + 4 = 17. The inner min
  // prevents unsigned wraparound, since the earlier steps may pass the target size.
  const std::size_t lowKinds = (mainSize - std::min(mainSize, deck.MainSize())) / 2 + 4;
  for (const CardFacts* card : PickByStrength(ThemeCards(low, recipe, lowKinds), shape.t, lowKinds, lowRandom)) {
    if (deck.MainSize() >= mainSize) break;
    // Three copies with a chance of 0.4 at level 1, rising to 0.9 at level 9.
    const int copies = copyRandom.Uniform(0.0, 1.0) < 0.4 + 0.5 * shape.t ? 3 : 2;
    // The last kind is cut to the open places, so this loop does not pass the target size.
    deck.Add(*card, std::min<int>(copies, static_cast<int>(mainSize - deck.MainSize())));
  }
  // Falling short of the drawn size is accepted as long as 40 cards are there.
  if (deck.MainSize() < kSmallestMain) {
    *error = "only " + std::to_string(deck.MainSize()) + " main cards could be found";
    return std::nullopt;
  }
  return deck.Lists();
}

// Expects recipes that ParseDeckRecipes accepted for the full table: the counts are written from
// the constants, not counted from the recipes. The codes need no escaping, being a digit and three
// capitals.
std::string FullDeckCodesHeader(const std::vector<DeckRecipe>& recipes) {
  std::string text =
      "// Made by gen_assets from data/decks/full_decks.tsv; edit that table, not this file.\n"
      "// The full-mode deck codes by level (3 to 9): the duel setup picks one\n"
      "// of a level's codes and opens \"Vask/y/file/FUL_\" + code + \".vdc\".\n"
      "#pragma once\n\n#include <array>\n#include <string_view>\n\n";
  const int rows = kHighestFullLevel - kLowestFullLevel + 1;
  text += "inline constexpr int kFullDeckLowestLevel = " + std::to_string(kLowestFullLevel) + ";\n";
  text += "inline constexpr std::array<int, " + std::to_string(rows) + "> kFullDeckCodeCounts = {";
  for (int level = kLowestFullLevel; level <= kHighestFullLevel; ++level) {
    text += (level == kLowestFullLevel ? "" : ", ") + std::to_string(kFullDecksPerLevel[level - kLowestFullLevel]);
  }
  // Each row has room for 7 codes. A level with fewer leaves empty strings at the end, so readers
  // need the counts array to know where its codes stop.
  text += "};\ninline constexpr std::array<std::array<std::string_view, 7>, " + std::to_string(rows) +
          "> kFullDeckCodes = {{\n";
  for (int level = kLowestFullLevel; level <= kHighestFullLevel; ++level) {
    text += "    {{";
    bool first = true;
    // Within a level the codes keep the order of the table, so moving rows there changes which
    // position holds which deck.
    for (const DeckRecipe& recipe : recipes) {
      if (recipe.level != level) continue;
      text += (first ? "\"" : ", \"") + recipe.name + "\"";
      first = false;
    }
    text += "}},\n";
  }
  text += "}};\n";
  return text;
}

namespace {

// The decks are written as they are: the writer asks nothing of the rules.
class NoDeckRules final : public DeckRules {
 public:
  // The lists come from MakeDeck with the limits already applied, so nothing is trimmed here.
  bool TrimDeckToCollection(DeckRecord&) override { return false; }
  int GetCardCopyLimit(std::uint16_t) const override { return kUnlistedCopyLimit; }
  void SetupStarterDeck(DeckRecord&) override {}
};

}  // namespace

// Stops at once when a table cannot be read or parsed. After that each recipe stands alone: a
// failed one is reported and the others are still written, so a false result can leave new deck
// files behind.
bool BuildDeckGroup(std::string_view name, const std::string& sourceRoot, const std::string& dataFolder,
                    std::vector<std::string>* errors) {
  if (name != "cpu" && name != "full") {
    errors->push_back("decks/" + std::string(name) + ": the deck groups are decks/cpu and decks/full");
    return false;
  }
  const DeckTable table = name == "full" ? DeckTable::kFull : DeckTable::kCpu;
  const std::string tablePath = JoinProgramPath(sourceRoot, "decks/" + std::string(name) + "_decks.tsv");
  const std::string supportPath = JoinProgramPath(sourceRoot, "decks/support.tsv");
  // Both files are read before either result is tested, so two missing files are reported in one
  // run. The recipes and the card facts below are handled the same way.
  const auto tableText = ReadSourceFile(tablePath, errors);
  const auto supportText = ReadSourceFile(supportPath, errors);
  if (!tableText || !supportText) return false;
  const auto recipes = ParseDeckRecipes(*tableText, tablePath, table, errors);
  const auto cards = ReadCardFacts(dataFolder, errors);
  if (!recipes || !cards) return false;
  const auto support = ParseSupportCards(*supportText, supportPath, *cards, errors);
  if (!support) return false;
  // The known keys are those that monsters in the card data really have, so a misspelt key in a
  // recipe is caught instead of silently matching no card.
  std::set<std::string> attributes, types;
  for (const CardFacts& card : *cards) {
    if (card.monster) attributes.insert(card.attributeKey), types.insert(card.typeKey);
  }
  const engine::DatabaseCardLookup lookup;
  NoDeckRules rules;
  bool ok = true;
  for (const DeckRecipe& recipe : *recipes) {
    // An unknown key fails the group, but the recipe still goes on to MakeDeck, so that its other
    // problems show too.
    for (const std::string& key : recipe.attributes) {
      if (!attributes.contains(key))
        errors->push_back(RecipeError(tablePath, recipe.line, "no attribute \"" + key + "\"")), ok = false;
    }
    for (const std::string& key : recipe.types) {
      if (!types.contains(key))
        errors->push_back(RecipeError(tablePath, recipe.line, "no monster type \"" + key + "\"")), ok = false;
    }
    std::string error;
    const auto lists = MakeDeck(recipe, *cards, *support, &error);
    if (!lists) {
      errors->push_back(RecipeError(tablePath, recipe.line, recipe.name + ": " + error));
      ok = false;
      continue;
    }
    // Starts zeroed, so the places after the copied cards stay 0, and only the opponent's slot is
    // filled.
    DeckSlots slots{};
    DeckRecord& deck = slots[SaveArchive::kOpponentDeck];
    // The record's arrays must hold at least the builder's capacities, 45 main cards and
    // kExtraCardCapacity extra ones, because the copy does not check.
    std::copy(lists->main.begin(), lists->main.end(), deck.main.begin());
    std::copy(lists->extra.begin(), lists->extra.end(), deck.extra.begin());
    deck.main_count = static_cast<std::uint16_t>(lists->main.size());
    deck.extra_count = static_cast<std::uint16_t>(lists->extra.size());
    SaveArchive archive(lookup, rules, slots);
    const std::string path = JoinProgramPath(dataFolder, std::string(kDeckFolder) + "/" + recipe.FileName(table));
    NoteWrittenFile(path);
    // This runs for every deck, so creating the folder must also succeed when it already exists.
    // If it fails, the write is not tried.
    if (!os::CreateFolder(JoinProgramPath(dataFolder, kDeckFolder)) ||
        archive.WriteDeckFile(SaveArchive::kOpponentDeck, path, InstallStamp{}) != 0) {
      errors->push_back(path + ": cannot be written");
      ok = false;
    }
  }
  return ok;
}

// Needs just the table, not the card data, so the header can be made without a built data folder.
bool WriteFullDeckCodes(const std::string& tablePath, const std::string& headerPath, std::vector<std::string>* errors) {
  const auto text = ReadSourceFile(tablePath, errors);
  if (!text) return false;
  const auto recipes = ParseDeckRecipes(*text, tablePath, DeckTable::kFull, errors);
  if (!recipes) return false;
  const std::string header = FullDeckCodesHeader(*recipes);
  // A header that does not exist yet is no error, so the messages from reading the old one are
  // dropped.
  std::vector<std::string> ignored;
  // An unchanged header is not written again, so its file time stays and a build that goes by it
  // need not recompile its users.
  if (const auto old = ReadSourceFile(headerPath, &ignored); old && *old == header) return true;
  return WriteFile(headerPath, std::vector<std::uint8_t>(header.begin(), header.end()), errors);
}
