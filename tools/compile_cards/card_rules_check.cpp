#include "tools/compile_cards/card_rules_check.h"

#include "engine/flow/turn/phase_watches.h"

#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "effects/fusion/fusion_tables.h"
#include "engine/cards/card_prop.h"
#include "platform/os/codepage.h"
#include "shell/save/collection.h"
#include "tools/compile_cards/card_text_check.h"
#include "tools/compile_cards/codepage.h"
#include "tools/compile_cards/game_text_check.h"

namespace {

// Text ids are below this bound (larger values are text pointers).
constexpr int kGameTextIdLimit = 0x20000;

struct Span {
  int first;
  int last;
};

// Card numbers as single numbers and ranges.
class Numbers {
 public:
  Numbers(std::initializer_list<int> singles) {
    for (int n : singles) spans_.push_back({n, n});
  }
  Numbers(std::initializer_list<Span> spans) : spans_(spans) {}
  // The numbers of a table defined elsewhere, each once.
  template <typename Range>
  static Numbers Of(const Range& numbers) {
    Numbers result;
    for (int n : std::set<int>(std::begin(numbers), std::end(numbers))) result.spans_.push_back({n, n});
    return result;
  }
  template <typename Fn>
  void each(Fn fn) const {
    for (const Span& s : spans_) {
      for (int n = s.first; n <= s.last; ++n) fn(n);
    }
  }

 private:
  Numbers() = default;
  std::vector<Span> spans_;
};

struct CardView {
  CardDatabase& db;
  unsigned index;
  int number;
  std::uint32_t prop() const { return db.Prop(index); }
  int type() const { return card_prop::type(prop()); }
  bool monster() const { return card_prop::is_monster(prop()); }
  bool spell_or_trap() const { return card_prop::is_spell_or_trap(type()); }
  int kind() const { return card_prop::kind(prop(), static_cast<unsigned>(number)); }
  int subtype() const { return card_prop::printed_subtype(prop()); }
  bool stays_on_field() const { return spell_or_trap() && subtype() >= 2 && subtype() <= 4; }
};

using Predicate = std::function<bool(const CardView&)>;

struct Rule {
  const char* what;
  Numbers numbers;
  Predicate holds;
};

Predicate monster_of_kind(int kind) {
  return [kind](const CardView& c) { return c.monster() && c.kind() == kind; };
}
Predicate spell_or_trap_of_subtype(int subtype) {
  return [subtype](const CardView& c) { return c.spell_or_trap() && c.subtype() == subtype; };
}
const Predicate kExists = [](const CardView&) { return true; };
const Predicate kMonster = [](const CardView& c) { return c.monster(); };
const Predicate kSpellOrTrap = [](const CardView& c) { return c.spell_or_trap(); };
const Predicate kStays = [](const CardView& c) { return c.stays_on_field(); };

// The starter deck, as the save data deals it.
Numbers starter_deck_numbers() {
  std::vector<int> numbers(kStarterMainDeck.begin(), kStarterMainDeck.end());
  numbers.insert(numbers.end(), kStarterExtraDeck.begin(), kStarterExtraDeck.end());
  return Numbers::Of(numbers);
}

// Every number the save data's copy limits name: the limit list and the
// members of the groups of printings that share a limit. The group of number
// 0 and its second printing names no card (the save data keeps it as it
// stands; a deck never holds either) and is passed over.
Numbers copy_limit_numbers() {
  std::vector<int> numbers;
  for (const LimitListEntry& entry : g_LimitList) numbers.push_back(entry.card_number);
  for (const SharedLimitGroup& group : kSharedLimitGroups) {
    for (int i = 0; i < group.count; ++i) {
      const int number = group.numbers[static_cast<std::size_t>(i)];
      if (number % CARD_SECOND_PRINTING != 0) numbers.push_back(number);
    }
  }
  return Numbers::Of(numbers);
}

// The rules of the engine and the effects that name card numbers.
const std::vector<Rule>& number_rules() {
  static const std::vector<Rule> rules = {
      {"the five pieces are normal monsters with ATK and DEF of at most 1500", {Span{16, 20}},
       [](const CardView& c) {
         return c.monster() && c.kind() == CARD_KIND_NORMAL && card_prop::printed_atk(c.prop()) <= 1500 &&
                card_prop::printed_def(c.prop()) <= 1500;
       }},
      {"flip-effect monsters", {39, 82, 83, 101, 170, 223, 265, 427, 461, 468, 489, 500, 539, 540, 561, 582, 585, 590,
                                601, 610, 729, 731, 762, 1048, 1106, 1116, 1163, 1254, 1255, 1256, 1307, 1330, 1337,
                                1338, 1435, 1436, 1512, 1521, 1524, 640},
       monster_of_kind(CARD_KIND_EFFECT)},
      {"special-summon-only effect monsters",
       {Span{55, 56}, Span{62, 62}, Span{66, 66}, Span{368, 368}, Span{373, 373}, Span{391, 391}, Span{726, 728},
        Span{741, 741}, Span{766, 766}, Span{845, 845}, Span{1202, 1202}, Span{1257, 1257}, Span{1514, 1519}},
       monster_of_kind(CARD_KIND_EFFECT)},
      {"effect monsters by number", {730, 812, 1241, 1334, 1526}, kMonster},
      {"the monster the end phase sends to the graveyard", {22}, monster_of_kind(CARD_KIND_EFFECT)},
      {"equip cards", {Span{300, 316}, Span{318, 318}, Span{320, 327}, Span{651, 651}, Span{653, 653}, Span{656, 656},
                       Span{667, 667}, Span{962, 962}, Span{1012, 1013}, Span{1042, 1042}, Span{1046, 1047},
                       Span{1058, 1058}, Span{1060, 1060}, Span{1068, 1068}, Span{1182, 1182}, Span{1313, 1313},
                       Span{1419, 1420}, Span{1422, 1422}, Span{1448, 1450}, Span{1540, 1540}, Span{1548, 1548},
                       Span{1550, 1550}},
       spell_or_trap_of_subtype(CARD_SUBTYPE_EQUIP)},
      {"equip cards that are not of the equip subtype", {650, 657, 1258}, spell_or_trap_of_subtype(CARD_SUBTYPE_CONTINUOUS)},
      {"field spells", {Span{329, 334}, Span{1069, 1069}, Span{1125, 1130}, Span{1547, 1547}},
       [](const CardView& c) { return c.type() == CARD_TYPE_SPELL && c.subtype() == CARD_SUBTYPE_FIELD; }},
      {"cards that stay on the field", {1099, 1145, 1146, 1154, 1162, 1320, 1417, 1419, 1424, 1426, 1431, 1528, 1533,
                                        1536, 1311, 1302, 1093, 1305, 1141, 1038, 1142, 1045, 347, 650, 657, 1230, 954,
                                        1131, 1420},
       kStays},
      {"letter cards", {Span{1541, 1544}}, kSpellOrTrap},
      {"world-bound monsters", {726, 727, 728, 766}, monster_of_kind(CARD_KIND_EFFECT)},
      {"battle and stat monsters", {113, 219, 255, 287, 366, 392, 393, 398, 409, 477, 522, 550, 609, 730, 744, 761,
                                    796, 1049, 1201, 1231, 1251, 1253, 1254, 1255, 1256, 1327, 1328, 1334, 1336, 1340,
                                    1341, 1344, 1511, 1522, 1523, 386, 396, 397, 421, 487, 634, 812, 11, 98, 234, 367,
                                    385, 406, 492, 515, 553, 615, 759, 808, 1111, 1118, 1252, 1413, 1516, 1518},
       kMonster},
      {"hand-activated and attribute monsters", {57, 1901, 424, 71, 277, 491, 627, 523, 597, 526, 608, 1326, 1329},
       kMonster},
      {"tokens are monsters in no pack", {Span{1920, 1923}},
       [](const CardView& c) { return c.monster() && c.db.PackBits(c.index) == 0; }},
      {"set traps of the response window and the standby phase", {1028, 1031, 1161},
       [](const CardView& c) { return c.type() == CARD_TYPE_TRAP; }},
      {"the spell set for the standby phase", {1064}, [](const CardView& c) { return c.type() == CARD_TYPE_SPELL; }},
      {"the monster summoned without tribute from a single-card hand", {1250},
       [](const CardView& c) { return c.monster() && card_prop::printed_level(c.prop()) >= 5; }},
      {"cards of a fixed kind are monsters", {Span{1910, 1912}}, kMonster},
      {"monsters named by the card effects", {
    1, 3, 4, 5, 6, 9, 12, 14, 15, 21, 23, 25, 29, 31, 35, 36, 37, 38, 39, 42, 51, 55, 56, 62, 64, 66,
    68, 73, 80, 81, 82, 83, 85, 90, 91, 94, 96, 99, 100, 101, 103, 108, 114, 119, 124, 132, 141, 145,
    146, 148, 150, 156, 159, 160, 161, 167, 170, 171, 174, 188, 199, 200, 207, 209, 214, 216, 222, 223,
    229, 233, 235, 243, 250, 257, 265, 268, 271, 274, 279, 281, 290, 292, 293, 295, 298, 355, 359, 363,
    364, 368, 369, 379, 384, 386, 388, 391, 392, 395, 408, 411, 416, 424, 426, 427, 429, 432, 436, 438,
    441, 444, 457, 461, 464, 465, 466, 468, 470, 472, 473, 479, 481, 486, 489, 494, 500, 507, 508, 511,
    520, 530, 532, 536, 537, 539, 540, 542, 544, 549, 556, 559, 560, 561, 563, 564, 566, 569, 571, 573,
    580, 582, 585, 590, 593, 601, 602, 610, 611, 612, 616, 617, 619, 625, 634, 635, 638, 640, 641, 643,
    645, 646, 648, 700, 701, 703, 706, 708, 709, 711, 712, 715, 716, 717, 718, 721, 726, 727, 728, 729,
    730, 731, 741, 746, 760, 762, 766, 812, 845, 1048, 1106, 1116, 1163, 1202, 1240, 1241, 1254, 1255,
    1256, 1257, 1307, 1330, 1333, 1334, 1337, 1338, 1402, 1403, 1404, 1411, 1435, 1436, 1444, 1445,
    1446, 1512, 1514, 1515, 1516, 1517, 1518, 1519, 1521, 1523, 1524, 1525, 1526, 1920, 1921, 1922, 1923
}, kMonster},
      {"spells and traps named by the card effects", {
    300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 318, 320, 321,
    322, 323, 324, 325, 326, 327, 329, 330, 331, 332, 333, 334, 651, 653, 656, 667, 962, 1012, 1013,
    1042, 1046, 1047, 1058, 1060, 1068, 1069, 1125, 1126, 1127, 1128, 1129, 1130, 1182, 1313, 1419,
    1420, 1422, 1448, 1449, 1450, 1540, 1541, 1542, 1543, 1544, 1547, 1548, 1550}, kSpellOrTrap},
      {"cards the portraits react to", {650, 967, 990, 1080, 1091, 1203, 1204, 1246, 1902, 1008, 1095, 1159, 1056,
                                        335, 1002, 1027},
       kExists},
      {"monster reactions of the portraits", {15, 68, 81, 744, 751, 760, 761, 1231, 1326}, kMonster},
      {"the starter deck's cards are in the first edition", starter_deck_numbers(),
       [](const CardView& c) { return (c.db.PackBits(c.index) & 1u) != 0; }},
      {"cards of the copy-limit list", copy_limit_numbers(), kExists},
  };
  return rules;
}

struct Ritual {
  int spell;
  int monster;
};

constexpr Ritual kRituals[] = {{672, 355}, {670, 359}, {669, 363}, {673, 364}, {675, 700}, {676, 701},
                               {678, 703}, {693, 708}, {691, 709}, {696, 715}, {695, 716}, {699, 717},
                               {698, 718}, {720, 721}, {958, 730}, {1416, 1411}};

// Pairs the rules treat as one name; second printings n + 2000 as well.
constexpr int kSameName[][2] = {{34, 1210}, {57, 1901}, {61, 1249}, {1003, 1034}, {1245, 1902}};
constexpr int kSecondPrintings[] = {2014, 2034, 2037, 2040, 2063, 2068, 2387, 2389};

// Attributes that cards 1515-1519 stand for (texts 531-536).
constexpr int kAttributeCards[][2] = {{1515, 1}, {1516, 4}, {1517, 3}, {1518, 5}, {1519, 6}};

class Checker {
 public:
  explicit Checker(CardDatabase& db) : db_(db) {}

  std::vector<std::string> Run() {
    CheckIndexSpace();
    for (const Rule& rule : number_rules()) {
      rule.numbers.each([&](int n) {
        if (auto c = Card(n, rule.what); c && !rule.holds(*c)) Fail(n, rule.what);
      });
    }
    CheckPhaseWatches();
    CheckFusions();
    CheckRituals();
    CheckSameNames();
    for (const auto& [n, attribute] : kAttributeCards) {
      if (auto c = Card(n, "attribute cards"); c && card_prop::attribute(c->prop()) != attribute) {
        Fail(n, "must have attribute " + std::to_string(attribute));
      }
    }
    CheckEveryTypeAndAttribute();
    CheckLanguages();
    return std::move(problems_);
  }

 private:
  void Fail(int number, const std::string& what) { problems_.push_back("card " + std::to_string(number) + ": " + what); }

  std::optional<CardView> Card(int number, const std::string& why) {
    const unsigned index = db_.NumberToIndex(static_cast<unsigned>(number));
    if (index == 0) {
      Fail(number, "missing (" + why + ")");
      return std::nullopt;
    }
    return CardView{db_, index, number};
  }

  void CheckIndexSpace() {
    if (db_.IndexCount() < 2) problems_.push_back("the table holds no card");
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const int number = db_.IndexToNumber(i);
      if (number == 0) {
        problems_.push_back("index " + std::to_string(i) + " holds no card");
        continue;
      }
      if (db_.NumberToIndex(static_cast<unsigned>(number)) != i) {
        Fail(number, "its number does not lead back to index " + std::to_string(i));
      }
      if (db_.PackBits(i) >= 8) Fail(number, "belongs to an edition beyond the third");
    }
    if (db_.IndexToNumber(0) != 0) problems_.push_back("index 0 must be no card");
  }

  // Every card the standby and end checks watch exists and is of a kind that
  // can stand where they look for it.
  void CheckPhaseWatches() {
    const auto check = [&](const auto& watches, const char* checks) {
      for (const phase_watch::Watch& w : watches) {
        if (w.number == 0) continue;
        const std::string why = std::string("watched by the ") + checks + " checks";
        const auto c = Card(w.number, why);
        if (c && !phase_watch::place_takes(w.place, c->monster(), c->spell_or_trap())) {
          Fail(w.number, why + " " + phase_watch::place_requirement(w.place));
        }
      }
    };
    check(phase_watch::kStandby, "standby");
    check(phase_watch::kEnd, "end");
    for (const phase_watch::PileTrigger& t : phase_watch::kEndPileTriggers) Card(t.card_number, "an end-phase trigger card");
  }

  void CheckFusions() {
    const auto check = [&](int monster, std::initializer_list<int> materials) {
      if (auto c = Card(monster, "fusion monster"); c && !(c->monster() && c->kind() == CARD_KIND_FUSION)) {
        Fail(monster, "must be a fusion monster");
      }
      for (int m : materials) {
        if (m == 0) continue;  // a recipe that names no material
        if (auto c = Card(m, "fusion material"); c && !c->monster()) Fail(m, "fusion material must be a monster");
      }
    };
    for (const auto& r : effects::g_FusionTable2) check(r.fusion, {r.material1, r.material2});
    for (const auto& r : effects::g_FusionTable3) check(r.fusion, {r.material1, r.material2, r.material3});
  }

  void CheckRituals() {
    for (const Ritual& r : kRituals) {
      if (auto c = Card(r.spell, "ritual spell");
          c && !(c->type() == CARD_TYPE_SPELL && c->subtype() == CARD_SUBTYPE_RITUAL)) {
        Fail(r.spell, "must be a ritual spell");
      }
      if (auto c = Card(r.monster, "ritual monster"); c && !(c->monster() && c->kind() == CARD_KIND_RITUAL)) {
        Fail(r.monster, "must be a ritual monster");
      }
    }
  }

  void CheckSameCard(int a, int b) {
    auto ca = Card(a, "same name"), cb = Card(b, "same name");
    if (ca && cb && ca->prop() != cb->prop()) Fail(b, "must have the properties of card " + std::to_string(a));
  }

  void CheckSameNames() {
    for (const auto& [a, b] : kSameName) CheckSameCard(a, b);
    for (int n : kSecondPrintings) {
      CheckSameCard(n - CARD_SECOND_PRINTING, n);
      if (db_.NumberToIndex(static_cast<unsigned>(n)) != db_.NumberToIndex(static_cast<unsigned>(n - CARD_SECOND_PRINTING)) + 1u) {
        Fail(n, "a second printing must sit right after its first");
      }
    }
  }

  // The field, equip and stat rules ask for monsters of every type and attribute.
  void CheckEveryTypeAndAttribute() {
    std::set<int> types, attributes;
    std::set<int> subtypes_seen[2];
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const std::uint32_t p = db_.Prop(i);
      if (card_prop::is_monster(p)) {
        types.insert(card_prop::type(p));
        attributes.insert(card_prop::attribute(p));
      } else if (card_prop::is_spell_or_trap(card_prop::type(p))) {
        subtypes_seen[card_prop::type(p) == CARD_TYPE_SPELL].insert(card_prop::subtype(p));
      }
    }
    for (int t = 1; t <= CARD_TYPE_MONSTER_LAST; ++t) {
      if (!types.contains(t)) problems_.push_back("no monster of type " + std::to_string(t));
    }
    for (int a = 1; a <= 6; ++a) {
      if (!attributes.contains(a)) problems_.push_back("no monster of attribute " + std::to_string(a));
    }
    if (!subtypes_seen[0].contains(CARD_SUBTYPE_COUNTER)) problems_.push_back("no counter trap");
    if (!subtypes_seen[1].contains(CARD_SUBTYPE_QUICK_PLAY)) problems_.push_back("no quick-play spell");
  }

  // The loaded language's game texts as UTF-8, by id: every id below the
  // bound, or those of `ids` only.
  std::map<int, std::string> GameTexts(int lang, const std::map<int, std::string>* ids = nullptr) {
    std::map<int, std::string> texts;
    auto read = [&](int id) {
      const char* text = db_.DlgText(static_cast<unsigned>(id));
      if (*text != '\0') texts[id] = os::DecodeToUtf8(table_code_page(lang), text);
    };
    if (ids != nullptr) {
      for (const auto& entry : *ids) read(entry.first);
    } else {
      for (int id = 0; id < kGameTextIdLimit; ++id) read(id);
    }
    return texts;
  }

  struct CardWords {
    std::vector<std::string> names;  // by card index, UTF-8
    std::vector<std::string> texts;
  };

  CardWords LoadedCardWords(int lang) {
    CardWords words;
    for (unsigned i = 0; i < db_.IndexCount(); ++i) {
      words.names.push_back(os::DecodeToUtf8(table_code_page(lang), db_.Name(i)));
      words.texts.push_back(os::DecodeToUtf8(table_code_page(lang), db_.Desc(i)));
    }
    return words;
  }

  // Every card of the loaded language has a text that is not the stand-in,
  // and a translated one keeps what its English text holds (insert marks,
  // markup, the cards it names in quotes).
  void CheckCardTexts(int lang, const std::string& suffix, const CardWords& english) {
    const CardWords own = LoadedCardWords(lang);
    CardNameMap names;
    for (unsigned i = 1; i < db_.IndexCount(); ++i) names.emplace(english.names[i], own.names[i]);
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const std::string where = suffix + ": card " + std::to_string(db_.IndexToNumber(i));
      if (own.texts[i].empty()) {
        problems_.push_back(where + " has no text");
      } else if (holds_stand_in_text(own.texts[i])) {
        problems_.push_back(where + " has only the stand-in text, not what the card does");
      } else if (own.texts[i] == english.texts[i]) {
        continue;  // the English text of a card the language does not translate yet
      } else if (const std::string fault = card_text_fault(english.texts[i], own.texts[i], lang, names);
                 !fault.empty()) {
        problems_.push_back(where + ": " + fault);
      }
    }
  }

  void CheckLanguages() {
    std::map<int, std::string> english;
    CardWords english_cards;
    if (db_.LoadLanguage(LANG_ENGLISH)) {
      english = GameTexts(LANG_ENGLISH);
      english_cards = LoadedCardWords(LANG_ENGLISH);
    }
    for (int lang = 0; lang < LANG_COUNT; ++lang) {
      const std::string suffix(kLanguageSuffixes[static_cast<std::size_t>(lang)]);
      if (!db_.LoadLanguage(lang)) problems_.push_back(suffix + ": a table is missing");
      check_game_texts(english, GameTexts(lang, &english), suffix, problems_);
      for (const std::string& line : db_.CheckTables()) problems_.push_back(line);
      for (unsigned i = 1; i < db_.IndexCount(); ++i) {
        if (*db_.Name(i) == '\0') problems_.push_back(suffix + ": card " + std::to_string(db_.IndexToNumber(i)) + " has no name");
      }
      CheckNamesAreUnique(suffix);
      if (!english_cards.names.empty()) CheckCardTexts(lang, suffix, english_cards);
      for (int id : required_game_text_ids()) {
        if (*db_.DlgText(static_cast<unsigned>(id)) == '\0') {
          problems_.push_back(suffix + ": game text " + std::to_string(id) + " is missing");
        }
      }
    }
  }

  // Only cards that the rules treat as one (same-name pairs and second
  // printings) share a name, and those share it in every language.
  void CheckNamesAreUnique(const std::string& suffix) {
    auto one_card = [](int a, int b) {
      a %= CARD_SECOND_PRINTING;
      b %= CARD_SECOND_PRINTING;
      if (a == b) return true;
      for (const auto& [x, y] : kSameName) {
        if ((a == x && b == y) || (a == y && b == x)) return true;
      }
      return false;
    };
    std::map<std::string, int> first_with_name;
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const int number = db_.IndexToNumber(i);
      const auto [it, fresh] = first_with_name.emplace(db_.Name(i), number);
      if (!fresh && !one_card(it->second, number)) {
        problems_.push_back(suffix + ": cards " + std::to_string(it->second) + " and " + std::to_string(number) +
                            " share a name");
      }
    }
    auto same_name = [&](int a, int b) {
      const unsigned ia = db_.NumberToIndex(static_cast<unsigned>(a)), ib = db_.NumberToIndex(static_cast<unsigned>(b));
      if (ia != 0 && ib != 0 && std::string(db_.Name(ia)) != db_.Name(ib)) {
        problems_.push_back(suffix + ": cards " + std::to_string(a) + " and " + std::to_string(b) + " must share a name");
      }
    };
    for (const auto& [a, b] : kSameName) same_name(a, b);
    for (int n : kSecondPrintings) same_name(n - CARD_SECOND_PRINTING, n);
  }

  CardDatabase& db_;
  std::vector<std::string> problems_;
};

}  // namespace

const std::vector<int>& required_game_text_ids() {
  static const std::vector<int> ids = [] {
    std::vector<int> v = {1,   2,   4,   6,   7,   8,   11,  13,  14,  17,  19,  20,  21,  22,  23,  24,  25,  26,
                          27,  28,  29,  30,  31,  32,  35,  36,  39,  40,  41,  43,  45,  46,  47,  48,  49,  50,
                          51,  52,  53,  55,  56,  57,  60,  65,  66,  67,  68,  71,  72,  73,  75,  76,  77,  78,
                          79,  80,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  97,  98,  99,  100, 101, 102,
                          103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 117, 118, 119, 120, 121, 122,
                          123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140,
                          141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158,
                          161, 162, 163, 164, 166, 167, 168, 175, 176, 177, 178, 179, 180, 182, 183, 184, 185, 186,
                          189, 190, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 207, 208, 209, 210, 211, 214,
                          215, 216, 217, 218, 220, 221, 223, 224, 226, 227, 228, 229, 230, 232, 233, 235, 236, 237,
                          239, 240, 241, 242, 244, 245, 246, 247, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258,
                          259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272};
    for (int id = 501; id <= 520; ++id) v.push_back(id);
    for (int id = 531; id <= 536; ++id) v.push_back(id);
    for (int id = 2500; id <= 2523; ++id) v.push_back(id);
    for (int id = 4140; id <= 4142; ++id) v.push_back(id);
    for (int id = 4190; id <= 4193; ++id) v.push_back(id);
    return v;
  }();
  return ids;
}

std::vector<std::string> check_card_rules(CardDatabase& db) { return Checker(db).Run(); }
