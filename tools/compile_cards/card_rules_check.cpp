/*
 * Tests a card database against what the engine, the effects and the save data take for granted
 * about particular cards, and returns one line for each problem found. A table of rules pairs sets
 * of card numbers with predicates; Checker runs those first and then the checks that compare
 * cards, tables or languages with each other. Lookups by number go through Checker::Card, which
 * reports an absent card itself, so the callers test only cards that exist. The language checks
 * come last and load one language after another into the same database, so the caller does not get
 * it back in the language it had before.
 */
#include "tools/compile_cards/card_rules_check.h"

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "effects/fusion/fusion_tables.h"
#include "effects/ritual/ritual.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/turn/phase_watches.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "platform/os/codepage.h"
#include "shell/save/collection.h"
#include "tools/compile_cards/card_text_check.h"
#include "tools/compile_cards/codepage.h"
#include "tools/compile_cards/game_text_check.h"

namespace {

namespace card = engine::card;
namespace attribute = engine::monster_attribute;
using engine::CardNumber;
using engine::kNoCard;

std::string text_of(CardNumber number) { return std::to_string(engine::card_number_value(number)); }

// Text ids are below this bound (larger values are text pointers).
constexpr int kGameTextIdLimit = 0x20000;

// Card numbers, each once: the lists of the engine, the effects and the save
// data that hold them, or cards named here where no list of theirs holds the
// fact a rule checks.
class Numbers {
 public:
  Numbers(std::initializer_list<CardNumber> numbers) : numbers_(numbers) {}
  // The numbers of tables defined elsewhere; `number_of` reads a row's card.
  template <typename... Tables>
  static Numbers Of(const Tables&... tables) {
    // There is no default constructor, so the empty braces call the one above with an empty list.
    // The fold below then inserts the tables one by one, whatever their container types.
    Numbers result{};
    (result.numbers_.insert(std::begin(tables), std::end(tables)), ...);
    return result;
  }
  template <typename Table, typename NumberOf>
  static Numbers OfRows(const Table& rows, NumberOf number_of) {
    Numbers result{};
    for (const auto& row : rows) result.numbers_.insert(number_of(row));
    return result;
  }
  template <typename Fn>
  void each(Fn fn) const {
    for (CardNumber n : numbers_) fn(n);
  }

 private:
  // A set, so a card that stands in two lists of one rule is tested and reported once for that
  // rule.
  std::set<CardNumber> numbers_;
};

// A card as the predicates see it. The properties are read from the database at each call, so a
// view is of use only while the database lives. The number is kept beside the index because the
// kind depends on it as well as on the properties.
struct CardView {
  CardDatabase& db;
  unsigned index;
  CardNumber number;
  std::uint32_t prop() const { return db.Prop(index); }
  int type() const { return card_prop::type(prop()); }
  bool monster() const { return card_prop::is_monster(prop()); }
  bool spell_or_trap() const { return card_prop::is_spell_or_trap(type()); }
  int kind() const { return card_prop::kind(prop(), number); }
  int subtype() const { return card_prop::printed_subtype(prop()); }
  // Subtypes 2 to 4 count, both ends included, and only on spells and traps; a monster does not
  // pass, whatever its subtype value.
  bool stays_on_field() const { return spell_or_trap() && subtype() >= 2 && subtype() <= 4; }
};

using Predicate = std::function<bool(const CardView&)>;

// One set of cards and what must hold for each of them. The text in what serves two messages:
// "card 1091: missing (field spells)" when the database lacks the card, and "card 1091: field
// spells" when the predicate fails. A new rule's text has to read well in both.
struct Rule {
  const char* what;
  Numbers numbers;
  Predicate holds;
};

// The kind is captured by value, as the returned predicate lives on in the rule table after this
// call has ended.
Predicate monster_of_kind(int kind) {
  return [kind](const CardView& c) { return c.monster() && c.kind() == kind; };
}
Predicate of_type_and_subtype(int type, int subtype) {
  return [type, subtype](const CardView& c) { return c.type() == type && c.subtype() == subtype; };
}
// Accepts every card it is given. A rule with this predicate still checks something, because a
// number without a card is reported before the predicate is asked.
const Predicate kExists = [](const CardView&) { return true; };
const Predicate kMonster = [](const CardView& c) { return c.monster(); };
const Predicate kSpellOrTrap = [](const CardView& c) { return c.spell_or_trap(); };
const Predicate kStays = [](const CardView& c) { return c.stays_on_field(); };

// The starter deck, as the save data deals it.
Numbers starter_deck_numbers() { return Numbers::Of(kStarterMainDeck, kStarterExtraDeck); }

// Every number the save data's copy limits name: the limit list and the
// members of the groups of printings that share a limit. The group of number
// 0 and its second printing names no card (the save data keeps it as it
// stands; a deck never holds either) and is passed over.
Numbers copy_limit_numbers() {
  std::vector<CardNumber> numbers;
  for (const LimitListEntry& entry : g_LimitList) numbers.push_back(entry.card_number);
  for (const SharedLimitGroup& group : kSharedLimitGroups) {
    // Only the first count entries of a group's array are members, so the loop stops there and not
    // at the end of the array.
    for (int i = 0; i < group.count; ++i) {
      const CardNumber number = group.numbers[static_cast<std::size_t>(i)];
      // Both 0 and 2000 leave the remainder 0 and are passed over, while 1091 and 3091 both leave
      // 1091 and are kept.
      if (engine::card_number_value(number) % CARD_SECOND_PRINTING != 0) numbers.push_back(number);
    }
  }
  return Numbers::Of(numbers);
}

// The rules of the engine, the effects and the save data on card numbers:
// each reads the list its rule keeps, and names the cards where no list
// holds them.
const std::vector<Rule>& number_rules() {
  // Built on the first call and then kept. Each Numbers holds copies of the card numbers, so a
  // list that changed after that call would not be noticed here.
  static const std::vector<Rule> rules = {
      {"the five pieces are normal monsters with ATK and DEF of at most 1500", Numbers::Of(engine::kPieceCards),
       [](const CardView& c) {
         return c.monster() && c.kind() == CARD_KIND_NORMAL && card_prop::printed_atk(c.prop()) <= 1500 &&
                card_prop::printed_def(c.prop()) <= 1500;
       }},
      {"flip-effect monsters", Numbers::Of(engine::kFlipEffectCards, std::array{engine::kFlipNotInBattle}),
       monster_of_kind(CARD_KIND_EFFECT)},
      {"special-summon-only effect monsters", Numbers::Of(engine::kSpecialSummonOnly),
       monster_of_kind(CARD_KIND_EFFECT)},
      {"world-bound monsters", Numbers::Of(engine::kWorldBoundMonsters), monster_of_kind(CARD_KIND_EFFECT)},
      {"ritual and fusion monsters with an effect", Numbers::Of(engine::kOtherKindsWithEffects),
       [](const CardView& c) { return c.monster() && (c.kind() == CARD_KIND_FUSION || c.kind() == CARD_KIND_RITUAL); }},
      {"equip cards: of the equip subtype, or a continuous trap attached like one", Numbers::Of(engine::kEquipCards),
       [](const CardView& c) {
         // The two halves accept different cards: any spell or trap of the equip subtype, or a
         // trap of the continuous one. A continuous spell passes neither.
         return (c.spell_or_trap() && c.subtype() == CARD_SUBTYPE_EQUIP) ||
                (c.type() == CARD_TYPE_TRAP && c.subtype() == CARD_SUBTYPE_CONTINUOUS);
       }},
      {"field spells", Numbers::OfRows(engine::kFieldCodes, [](const engine::FieldCode& f) { return f.card_number; }),
       of_type_and_subtype(CARD_TYPE_SPELL, CARD_SUBTYPE_FIELD)},
      {"letter cards", Numbers::Of(engine::kLetterCards), kSpellOrTrap},
      {"tokens are monsters in no pack", Numbers::Of(engine::kTokenNumbers),
       [](const CardView& c) { return c.monster() && c.db.PackBits(c.index) == 0; }},
      {"counter traps of the summon's response window", Numbers::Of(engine::summon_card::kResponseSetCards),
       of_type_and_subtype(CARD_TYPE_TRAP, CARD_SUBTYPE_COUNTER)},
      {"effect monsters their normal or flip summon wakes",
       Numbers::OfRows(engine::summon_card::kAfterSummon, [](const engine::summon_card::AfterSummon& r) { return r.card; }),
       monster_of_kind(CARD_KIND_EFFECT)},
      {"cards of a fixed kind are monsters printed in a normal monster's frame",
       Numbers::OfRows(card_prop::kFixedKinds, [](const card_prop::FixedKind& f) { return f.number; }),
       [](const CardView& c) { return c.monster() && card_prop::frame_kind(c.prop()) == CARD_KIND_NORMAL; }},
      {"monsters whose effect is activated from the hand", Numbers::Of(engine::kHandActivatable), kMonster},
      {"monsters that stand in for a fusion material", Numbers::Of(engine::kFusionSubstitutes), kMonster},
      {"attribute monsters",
       Numbers::OfRows(engine::kAttributeAtkModifiers, [](const engine::AttributeRow& r) { return r.card; }),
       kMonster},
      {"attackers that tribute or attack directly", Numbers::Of(engine::kTributeAttackers, engine::kDirectAttackers),
       kMonster},
      {"battle and stat monsters",
       {card::kHitMakesFoeDiscard,    card::kHitDrawsCard,         card::kBanishesBothBattlers,
        card::kHalvedDefVsRadiant,    card::kCoinTossAttacker,     card::kFifthTurnDoomInsect,
        card::kThirdTurnDoom,         card::kFifthTurnDoomBrute,   card::kDestroysUmbralAfterCalc,
        card::kGaleHunter,            card::kHitMakesFoeDraw2,     card::kCostlyAttacker,
        card::kGroundsAttacker,       card::kDefenceAttacker,      card::kBouncesAttacker,
        card::kFaceDownRepelsEffects, card::kOwnPhaseSurvivor,     card::kStrongFoeSurvivor,
        card::kSerpentBane,           card::kHoldsFallenAttacker,  card::kStacksHowlerOnTop,
        card::kAttacksTwice,          card::kRevivesItsKill,       card::kPiercer,
        card::kDefendsAfterAttack,    card::kGraveyardShield,      card::kAttackDeflector,
        card::kWeakensPerKill,        card::kPairBoostPyre,        card::kPartnerCounterGrowth,
        card::kAtkPerAvian,           card::kGraveFed,             card::kAtkDefPerNamedWyrm,
        card::kAtkPerUndead,          card::kEquipFed,             card::kHandFed,
        card::kPairBoostPsion,        card::kHalfThenDouble,       card::kAtkPerNamedGraveCard,
        card::kAtkPerFoeKnight,       card::kLoses400PerHandCard,  card::kAvianRally},
       kMonster},
      {"the host monster of the counting equip and the sanctum monsters",
       {card::kMonsterEquipHost, card::kSanctumUnattackable, card::kSanctumSpellProof}, kMonster},
      {"cards that stay on the field",
       {card::kFlipFoeAndBanAttacks, card::kWorldPermit,         card::kDiscardCounter,     card::kDiscardOnDamage,
        card::kBlocksOpponent,       card::kDrawTwoOnFoeExtraDraw, card::kFoeMatchesDiscards, card::kTypeForAll,
        card::kNameSealer,           card::kTimedAttackBan,      card::kLowLifeDrain500,    card::kGainLifeAfterDraws,
        card::kClearFieldsDrain500,  card::kZoneShutter,         card::kSpellOwnerDrain500, card::kOwnSummonBan,
        card::kFourLettersWin,       card::kBanishedFoeDrain100, card::kDieLevelPurge},
       kStays},
      {"the monster the end phase sends to the graveyard", {card::kLeavesAtTurnEnd}, monster_of_kind(CARD_KIND_EFFECT)},
      {"the set trap the opponent is asked about in the standby phase", {card::kLookRandomFoeHandCard},
       [](const CardView& c) { return c.type() == CARD_TYPE_TRAP; }},
      {"the set spell its player is asked about in the standby phase", {card::kStandbyFlipAllPositions},
       [](const CardView& c) { return c.type() == CARD_TYPE_SPELL; }},
      {"the monster summoned without tribute from a single-card hand", {card::kLoneHandNoTribute},
       [](const CardView& c) { return c.monster() && card_prop::printed_level(c.prop()) >= 5; }},
      {"cards the portraits react to",
       {card::kAttachTrapStopOrBoost, card::kAtkDefSwap, card::kStealRedirectsAttack, card::kReturnSpellZonesToHand,
        card::kSpellFromFoeGrave, card::kDieBoostsOwnMonsters, card::kDieWeakensFoeMonsters,
        card::kCopiesFoePrintedStats, card::kFourTokenWallReprint, card::kReviveFromEitherGrave,
        card::kBoundRevivalTrap, card::kGraveSummonSpell, card::kDestroyFoeAttackPosition, card::kDestroyAllMonsters,
        card::kDestroySummoned1000Atk, card::kControlFoeUntilTurnEnd},
       kExists},
      {"monster reactions of the portraits",
       {card::kCoinTossBoardWipe, card::kFusionPsion2650, card::kAttachedTrapSummonSeraph, card::kTributeToAttack,
        card::kMonsterSealsTraps, card::kEffectlessInsect650, card::kTributeAttackerPyreBoost,
        card::kOwnPhaseSurvivor, card::kSanctumUnattackable},
       kMonster},
      {"the starter deck's cards are in the first edition", starter_deck_numbers(),
       [](const CardView& c) { return (c.db.PackBits(c.index) & 1u) != 0; }},
      {"cards of the copy-limit list", copy_limit_numbers(), kExists},
  };
  return rules;
}

// The monsters that summon from the graveyard by removing monsters of their
// own attribute from play, and that attribute.
struct AttributeCard {
  CardNumber number;
  int attribute;
};
constexpr AttributeCard kAttributeCards[] = {
    {card::kBanishesRadiant, attribute::kRadiant}, {card::kBanishesAqua, attribute::kAqua},
    {card::kBanishesTerra, attribute::kTerra},     {card::kBanishesBlaze, attribute::kBlaze},
    {card::kBanishesGale, attribute::kGale},
};

// Holds the database by reference and gathers the problems in one list, which Run hands over at
// the end. An object is meant for a single Run, and the database has to outlive it.
class Checker {
 public:
  explicit Checker(CardDatabase& db) : db_(db) {}

  std::vector<std::string> Run() {
    // The way from number to index and back is tested first, because the later lookups by number
    // depend on it. A problem there does not end the run, so the lines after it may be
    // consequences of the first ones.
    CheckIndexSpace();
    for (const Rule& rule : number_rules()) {
      rule.numbers.each([&](CardNumber n) {
        // An absent card has been reported by Card already. The test of c then keeps the predicate
        // from reading an empty optional and the card from being reported twice.
        if (auto c = Card(n, rule.what); c && !rule.holds(*c)) Fail(n, rule.what);
      });
    }
    CheckPhaseWatches();
    CheckUpkeeps();
    CheckFusions();
    CheckRituals();
    CheckSameNames();
    for (const auto& [n, attribute] : kAttributeCards) {
      const auto c = Card(n, "monsters that remove their attribute from play");
      if (c && card_prop::attribute(c->prop()) != attribute) {
        Fail(n, "must have attribute " + std::to_string(attribute));
      }
    }
    CheckEveryTypeAndAttribute();
    CheckLanguages();
    // A member is not moved by a plain return, so the explicit move avoids copying the list. It
    // leaves problems_ with nothing to rely on.
    return std::move(problems_);
  }

 private:
  void Fail(CardNumber number, const std::string& what) { problems_.push_back("card " + text_of(number) + ": " + what); }

  // Index 0 is the database's answer for a number without a card. The caller's reason goes into
  // the message, so the line tells which rule needed the card.
  std::optional<CardView> Card(CardNumber number, const std::string& why) {
    const unsigned index = db_.NumberToIndex(number);
    if (index == 0) {
      Fail(number, "missing (" + why + ")");
      return std::nullopt;
    }
    return CardView{db_, index, number};
  }

  void CheckIndexSpace() {
    // The count includes record 0, so a table with one card has a count of 2.
    if (db_.IndexCount() < 2) problems_.push_back("the table holds no card");
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const CardNumber number = db_.IndexToNumber(i);
      if (number == kNoCard) {
        problems_.push_back("index " + std::to_string(i) + " holds no card");
        continue;
      }
      // This also finds a number used twice, since the way back can lead to one index only. If
      // 1091 stands at indexes 5 and 9 and leads back to 9, index 5 is reported.
      if (db_.NumberToIndex(number) != i) {
        Fail(number, "its number does not lead back to index " + std::to_string(i));
      }
      // Each edition has one bit, the first being bit 0, so three editions give values up to 7 and
      // 8 is the first bit beyond them.
      if (db_.PackBits(i) >= 8) Fail(number, "belongs to an edition beyond the third");
    }
    if (db_.IndexToNumber(0) != kNoCard) problems_.push_back("index 0 must be no card");
  }

  // Every card the standby and end checks watch exists and is of a kind that
  // can stand where they look for it.
  void CheckPhaseWatches() {
    // A generic lambda, so that the standby and the end table can differ in type and length. The
    // word passed as checks goes into the messages.
    const auto check = [&](const auto& watches, const char* checks) {
      for (const phase_watch::Watch& w : watches) {
        if (w.number == kNoCard) continue;
        const std::string why = std::string("watched by the ") + checks + " checks";
        const auto c = Card(w.number, why);
        // place_takes decides from the card's broad class alone, monster or spell and trap, and
        // place_requirement supplies the matching words for the message.
        if (c && !phase_watch::place_takes(w.place, c->monster(), c->spell_or_trap())) {
          Fail(w.number, why + " " + phase_watch::place_requirement(w.place));
        }
      }
    };
    check(phase_watch::kStandby, "standby");
    check(phase_watch::kEnd, "end");
    // The result is not used: calling Card is enough to report a trigger card that the database
    // lacks.
    for (const phase_watch::PileTrigger& t : phase_watch::kEndPileTriggers) Card(t.card_number, "an end-phase trigger card");
  }

  // A card kept by life points or a tribute in each standby phase stays on
  // the field.
  void CheckUpkeeps() {
    // The upkeeps are known only through functions that take a number, so there is no list to
    // walk, and every card in the database is asked instead. The index is at hand, so the view is
    // made directly and not through Card.
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const CardView c{db_, i, db_.IndexToNumber(i)};
      const CardNumber number = c.number;
      if ((engine::phase_upkeep_cost(number) > 0 || engine::phase_upkeep_by_tribute(number)) && !c.stays_on_field()) {
        Fail(c.number, "kept by an upkeep in each standby phase: must stay on the field");
      }
    }
  }

  void CheckFusions() {
    // Serves both recipe tables, whose rows differ in the number of materials. A card that several
    // recipes name is looked up for each, so one absent material can give several lines.
    const auto check = [&](CardNumber monster, std::initializer_list<CardNumber> materials) {
      if (auto c = Card(monster, "fusion monster"); c && !(c->monster() && c->kind() == CARD_KIND_FUSION)) {
        Fail(monster, "must be a fusion monster");
      }
      for (CardNumber m : materials) {
        if (m == kNoCard) continue;  // a recipe that names no material
        if (auto c = Card(m, "fusion material"); c && !c->monster()) Fail(m, "fusion material must be a monster");
      }
    };
    for (const auto& r : effects::g_FusionTable2) check(r.fusion, {r.material1, r.material2});
    for (const auto& r : effects::g_FusionTable3) check(r.fusion, {r.material1, r.material2, r.material3});
  }

  void CheckRituals() {
    // A ritual entry is read through ritual_spell and ritual_monster, and both cards of a pair are
    // tested on their own: a problem with the spell does not hide one with the monster.
    for (const effects::RitualEntry r : effects::g_RitualTable) {
      if (effects::ritual_spell(r) == kNoCard) continue;  // the end of the table
      const CardNumber spell = effects::ritual_spell(r);
      const CardNumber monster = effects::ritual_monster(r);
      if (auto c = Card(spell, "ritual spell");
          c && !(c->type() == CARD_TYPE_SPELL && c->subtype() == CARD_SUBTYPE_RITUAL)) {
        Fail(spell, "must be a ritual spell");
      }
      if (auto c = Card(monster, "ritual monster"); c && !(c->monster() && c->kind() == CARD_KIND_RITUAL)) {
        Fail(monster, "must be a ritual monster");
      }
    }
  }

  // Compares the whole packed property value, so a difference in any field it holds is enough. The
  // problem is filed under b, which makes a the reference; when either card is absent, only that
  // is reported.
  void CheckSameCard(CardNumber a, CardNumber b) {
    auto ca = Card(a, "same name"), cb = Card(b, "same name");
    if (ca && cb && ca->prop() != cb->prop()) Fail(b, "must have the properties of card " + text_of(a));
  }

  // The second printings the table holds: n + 2000 for card n.
  std::vector<CardNumber> SecondPrintings() const {
    std::vector<CardNumber> numbers;
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      if (const CardNumber number = db_.IndexToNumber(i); engine::card_number_value(number) >= CARD_SECOND_PRINTING)
        numbers.push_back(number);
    }
    return numbers;
  }

  // The pairs of cards the rules treat as one name, and every second printing
  // with its first: the same card, the second right after the first.
  void CheckSameNames() {
    for (const auto& [a, b] : engine::kSameNamePairs) CheckSameCard(a, b);
    for (CardNumber n : SecondPrintings()) {
      const CardNumber first = engine::card_first_printing(n);
      CheckSameCard(first, n);
      const unsigned first_index = db_.NumberToIndex(first);
      // With the first printing at index 40, the second has to be at 41. An absent first printing
      // has index 0 and was reported by CheckSameCard just before, so the position is not tested
      // as well.
      if (first_index != 0 && db_.IndexToNumber(first_index + 1) != n) {
        Fail(n, "a second printing must sit right after its first");
      }
    }
  }

  // The field, equip and stat rules ask for monsters of every type and attribute.
  void CheckEveryTypeAndAttribute() {
    std::set<int> types, attributes;
    // Indexed by whether the card is a spell: [0] gathers the subtypes of traps and [1] those of
    // spells.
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
    // Both loops start at 1, so a monster whose type or attribute is 0 does not count towards the
    // set asked for here.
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
      // Reading only the given ids spares the walk through all 131072 possible ones. In return, a
      // text that the loaded language has and ids lacks does not show up.
      for (const auto& entry : *ids) read(entry.first);
    } else {
      for (int id = 0; id < kGameTextIdLimit; ++id) read(id);
    }
    return texts;
  }

  // Decoded copies of the names and texts, which is what lets the English ones be compared after
  // another language has been loaded.
  struct CardWords {
    std::vector<std::string> names;  // by card index, UTF-8
    std::vector<std::string> texts;
  };

  CardWords LoadedCardWords(int lang) {
    CardWords words;
    // Starts at 0 although that record is no card, so that positions in both vectors equal card
    // indexes.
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
    // Maps each English name to the loaded language's name, so that quoted names can be followed
    // from one text to the other. Of cards with the same English name, the one with the lowest
    // index supplies the entry.
    for (unsigned i = 1; i < db_.IndexCount(); ++i) names.emplace(english.names[i], own.names[i]);
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const std::string where = suffix + ": card " + text_of(db_.IndexToNumber(i));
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

  // English is loaded first and copied as the reference, then comes round again as one of the
  // languages in the loop and passes through the same checks as the others.
  void CheckLanguages() {
    std::map<int, std::string> english;
    CardWords english_cards;
    if (db_.LoadLanguage(LANG_ENGLISH)) {
      english = GameTexts(LANG_ENGLISH);
      english_cards = LoadedCardWords(LANG_ENGLISH);
    }
    for (int lang = 0; lang < LANG_COUNT; ++lang) {
      const std::string suffix(kLanguageSuffixes[static_cast<std::size_t>(lang)]);
      // A failed load is reported, but the checks below still run on what the database then holds,
      // so one missing table can bring further lines with it.
      if (!db_.LoadLanguage(lang)) problems_.push_back(suffix + ": a table is missing");
      // Only the ids that English has are read, so this call finds texts that are missing or
      // differ, not extra ones.
      check_game_texts(english, GameTexts(lang, &english), suffix, problems_);
      for (const std::string& line : db_.CheckTables()) problems_.push_back(line);
      for (unsigned i = 1; i < db_.IndexCount(); ++i) {
        if (*db_.Name(i) == '\0') problems_.push_back(suffix + ": card " + text_of(db_.IndexToNumber(i)) + " has no name");
      }
      CheckNamesAreUnique(suffix);
      // Empty names mean that English did not load. CheckCardTexts reads the English words by card
      // index and would run past the end of the empty vectors.
      if (!english_cards.names.empty()) CheckCardTexts(lang, suffix, english_cards);
      // A fixed list is used here instead of the English texts, so a required text is missed even
      // when English lacks it as well.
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
    std::map<std::string, CardNumber> first_with_name;
    for (unsigned i = 1; i < db_.IndexCount(); ++i) {
      const CardNumber number = db_.IndexToNumber(i);
      // emplace keeps the first card under a name, and each later card with that name is compared
      // with it. The names are the database's own bytes, which is enough within one language.
      // Cards without a name share the empty one, so two of them are reported here too.
      const auto [it, fresh] = first_with_name.emplace(db_.Name(i), number);
      if (!fresh && !engine::card_number_same_name(it->second, number)) {
        problems_.push_back(suffix + ": cards " + text_of(it->second) + " and " + text_of(number) + " share a name");
      }
    }
    // The opposite direction: the loop above finds names that are shared but should not be, and
    // this finds names that should be shared but are not.
    auto same_name = [&](CardNumber a, CardNumber b) {
      const unsigned ia = db_.NumberToIndex(a), ib = db_.NumberToIndex(b);
      // Absent cards are passed over, since CheckSameNames has reported them already. Making one
      // side a std::string compares the characters and not two pointers.
      if (ia != 0 && ib != 0 && std::string(db_.Name(ia)) != db_.Name(ib)) {
        problems_.push_back(suffix + ": cards " + text_of(a) + " and " + text_of(b) + " must share a name");
      }
    };
    for (const auto& [a, b] : engine::kSameNamePairs) same_name(a, b);
    for (CardNumber n : SecondPrintings()) same_name(engine::card_first_printing(n), n);
  }

  // Not const, because the language checks load other languages into it.
  CardDatabase& db_;
  std::vector<std::string> problems_;
};

}  // namespace

// The list is put together on the first call and returned by reference, so callers may keep the
// reference. The ids are game texts that each language must have, whatever the English table
// holds.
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
    // The further ids are added as ranges with both ends included, so this one adds 20 ids, 501 to
    // 520.
    for (int id = 501; id <= 520; ++id) v.push_back(id);
    for (int id = 531; id <= 536; ++id) v.push_back(id);
    for (int id = 2500; id <= 2523; ++id) v.push_back(id);
    for (int id = 4140; id <= 4142; ++id) v.push_back(id);
    for (int id = 4190; id <= 4193; ++id) v.push_back(id);
    return v;
  }();
  return ids;
}

// Every call uses a new Checker, so problems do not pile up from one call to the next. An empty
// result means that no check found anything.
std::vector<std::string> check_card_rules(CardDatabase& db) { return Checker(db).Run(); }
