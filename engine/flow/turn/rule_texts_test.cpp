// Each card a rule of the turn, of a summon, of the attack permission or of
// the moves to the graveyard watches says so in its text: a row names the
// card, the rule and words of its English text. Where the rule keeps its
// cards in a table (the standby and end checks, the upkeep costs, the
// summon's response window, the field spells, the cards in force that
// restrain attacks, the cards that act however they reach the graveyard),
// every card of the table
// has a row of that rule and every such row's card is in the table; the
// fixed rules of the standby and end steps and the effects that summon face
// down are rows only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/actions/board_reads.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/turn/phase_watches.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_lookup.h"
#include "engine/state/card_rules.h"

namespace engine {
namespace {

// The rules a card's text can be held to. A card has one row for each rule that applies to it, as
// kPassedControlDrains300 has one for Standby and one for End. A new value also needs a case in
// rule_table_holds, or its rows fail. A failed table check prints the value as a number counted
// from 0, so "rule 3" is TurnStep.
enum class Rule {
  Standby,           // a standby check watches it
  End,               // an end check watches it, or offers its effect from its pile
  Upkeep,            // it is kept by life points or a tribute in each standby phase of its controller
  TurnStep,          // a fixed rule of the standby or end step counts for it, destroys it or changes the turn
  SummonWindow,      // the response window of a summon asks about it
  SummonedFaceDown,  // its effect special summons face down
  FieldSpell,        // activating it destroys the face-up card in the opponent's field zone
  AttackRestraint,   // in force, it keeps monsters from attacking, or the attack it charges for
  AnyGraveSend,      // its effect follows it to the graveyard from the field, a hand or a deck
  FieldToGrave,      // its effect follows it from the field to the graveyard, however it left
};

// One claim about one card. The number and the rule together are the key by which row_of looks a
// row up, so a second row with the same pair would never be found by it, though the tests that
// walk all rows would still check it.
struct RuleText {
  CardNumber number;
  Rule rule;
  // One unbroken stretch of the text, with its punctuation: "graveyard:" does not match a text
  // that goes on with "graveyard,". Only the letter case is free, because both sides are lowered
  // before they are compared.
  const char* words;  // in its English text, in any letter case
};

// Shared by all the field spell rows, so these cards must keep the very same sentence. A card
// worded otherwise needs words of its own in its row.
constexpr const char* kFieldSpellWords = "when you activate it, the face-up card in your opponent's field zone is destroyed";
// Shared by the cards of the summon's response window. The words also hold the text to the limit
// that summons by a card effect do not count.
constexpr const char* kSummonWindowWords = "when a monster is summoned, by you or your opponent, and not by a card effect";
// Fits only cards that act from the graveyard pile; kRecurringDeckSummon1500 acts from the deck
// and so has its own words in the End rows.
constexpr const char* kPileWords = "you may activate it once from your graveyard pile";

// Grouped by rule for reading only, as every search goes through the whole array. When a card
// joins or leaves one of the rule tables, its row must follow, or one of the two table tests
// fails. An Upkeep row of a card that costs life points must also contain the amount followed by
// "life points", in lower case, because that test searches the row as it is written. The rows of
// TurnStep and SummonedFaceDown have no table behind them, so a card missing there goes unnoticed.
constexpr RuleText kRuleTexts[] = {
    {card::kRemoveUntilStandby, Rule::Standby, "it returns to the field in your next standby phase"},
    {card::kRemoveHandCardThreeTurns, Rule::Standby,
     "once three of his turns have ended, it returns to his hand in his next standby phase"},
    {card::kLoneMonsterDefends, Rule::Standby,
     "in each of your standby phases, while this card is your only monster, it changes to defence position"},
    {card::kAttackPosLife1000, Rule::Standby,
     "in each of your standby phases, while this card is in attack position, you gain 1000 life points"},
    {card::kDefencePosLife1000, Rule::Standby,
     "in each of your standby phases, while this card is in defence position, you gain 1000 life points"},
    {card::kStandbyLife800, Rule::Standby, "in each of your standby phases you gain 800 life points"},
    {card::kLifePerGraveCopy, Rule::Standby,
     "in each of your standby phases you gain 200 life points for each copy of this card in your graveyard"},
    {card::kBanishedFoeDrain100, Rule::Standby,
     "in each of your standby phases your opponent loses 100 life points for each of his monsters removed from play"},
    {card::kSpellOwnerDrain500, Rule::Standby, "in each of your standby phases its controller loses 500 life points"},
    {card::kEquipLockDrain500, Rule::Standby, "in each of your standby phases its controller loses 500 life points"},
    {card::kStandbyPeekFaceDown, Rule::Standby, "during your standby phase: look at one of your opponent's face-down cards"},
    {card::kStandbyTributeDestroyTwo, Rule::Standby, "during your standby phase: you may tribute this card"},
    {card::kDieLevelPurge, Rule::Standby, "in each of your standby phases, while a face-up monster is on the field, roll a die"},
    {card::kSelfWipeBurnsHalfAtk, Rule::Standby, "in your standby phase you may tribute this card"},
    {card::kReturnsFromGraveEachStandby, Rule::Standby,
     "in each of your standby phases, while this card is in your graveyard, you may return it to your hand"},
    {card::kPassedControlDrains300, Rule::Standby,
     "in each standby phase of the player who controls it, he loses 300 life points"},
    {card::kClearFieldsDrain500, Rule::Standby, "the turn player loses 500 life points in each standby phase"},
    {card::kEquipsAttackerGainsHalfAtk, Rule::Standby,
     "in each of your opponent's standby phases, you gain half of that monster's ATK"},
    {card::kEquipsAttackerThenDestroys, Rule::Standby,
     "in your opponent's next standby phase that monster is destroyed and he loses life points equal to its ATK"},
    {card::kLowLifeDrain500, Rule::Standby, "he loses 500 life points in each of his standby phases"},
    {card::kEquipTakesFoeControl, Rule::Standby, "in each of your opponent's standby phases, he gains 1000 life points"},
    {card::kBlocksOpponent, Rule::Standby, "in each of his standby phases, while he holds a spell, he gains 1000 life points"},
    {card::kPayToReviveNextTurn, Rule::Standby, "in your next standby phase it is special summoned from your graveyard"},
    {card::kOwnSummonBan, Rule::Standby, "in each of your standby phases, a token monster is special summoned to your field"},
    {card::kLookRandomFoeHandCard, Rule::Standby, "in your opponent's standby phase, while he holds a card"},
    {card::kStandbyFlipAllPositions, Rule::Standby, "in a standby phase, while a monster is on the field"},
    {card::kBanishesTerra, Rule::Standby,
     "in each of your opponent's standby phases, you may change the battle position of a face-up monster he controls"},

    {card::kPassedControlDrains300, Rule::End, "at the end of your turn"},
    {card::kLeavesAtTurnEnd, Rule::End, "at the end of each of its controller's turns it leaves the field for the graveyard"},
    {card::kDiscardReclaimsFallen, Rule::End, "in this turn's end phase: add a monster destroyed in battle this turn"},
    {card::kTributeAttackerPyreBoost, Rule::End, "its controller special summons a \"Husk Token\" in the end phase"},
    {card::kEndPurgeLowLevel, Rule::End,
     "at the end of each turn, every face-up monster of level 3 or less that was summoned that turn, not by a card's effect"},
    {card::kFourLettersWin, Rule::End, "at the end of each of your opponent's turns, place the next of the four sealed letters"},
    {card::kBanishesGale, Rule::End,
     "at the end of each of your opponent's turns, you may change the battle position of a face-up monster he controls"},
    {card::kBanishesBeasts, Rule::End, "in that turn's end phase you may place it as an equip card"},
    {card::kSpellFromFoeGrave, Rule::End, "if it is still in your hand at the end of the turn, it is discarded"},
    {card::kRecurringDeckSummon1500, Rule::End, "you may activate it from your deck pile once"},
    {card::kFallenToDeckTop, Rule::End, kPileWords},
    {card::kFallenToDeckBottom, Rule::End, kPileWords},
    {card::kDiscardedSpellToDeck, Rule::End, kPileWords},
    {card::kFallenToHand, Rule::End, kPileWords},

    {card::kHalvesAttackerAtk, Rule::Upkeep, "pay 2000 life points in each of your standby phases"},
    {card::kStrongAttackBan, Rule::Upkeep, "pay 100 life points in each of your standby phases"},
    {card::kSpellNegator, Rule::Upkeep, "in each of your standby phases pay 700 life points or destroy this card"},
    {card::kAtkUpDefDown1000, Rule::Upkeep, "in each of your standby phases pay 1000 life points or destroy this card"},
    {card::kCoinZeroesAttacker, Rule::Upkeep, "pay 500 life points in each of your standby phases"},
    {card::kTypeCannotAttack, Rule::Upkeep, "in each of your standby phases tribute a monster to keep it"},
    {card::kTributeUpkeepSpell, Rule::Upkeep, "tribute a monster in each of your standby phases to keep it"},

    {card::kFlipSorcererGrowth, Rule::TurnStep, "in each of your standby phases this card gains a counter"},
    {card::kPartnerCounterGrowth, Rule::TurnStep, "this card gains a counter in each of your standby phases, up to 4"},
    {card::kNonUndeadLoses300PerTurn, Rule::TurnStep, "this card gains a counter in each of your standby phases"},
    {card::kEquip700LosesPerTurn, Rule::TurnStep, "this card gains a counter in each of your standby phases"},
    {card::kSkipStandbyUpkeep, Rule::TurnStep, "in your next standby phase no standby effect or upkeep applies to you"},
    {card::kHalfThenDouble, Rule::TurnStep, "until the end of your next turn"},
    {card::kCountingEquipMonster, Rule::TurnStep, "it gains a counter at the end of each of your turns"},
    {card::kFlipFoeAndBanAttacks, Rule::TurnStep,
     "at the end of each of your opponent's turns this card gains a counter; at the end of his third turn it is destroyed"},
    {card::kTimedAttackBan, Rule::TurnStep,
     "at the end of each of your opponent's turns this card gains a counter; at the end of his second turn it is destroyed"},
    {card::kEquipDoomsMonster, Rule::TurnStep,
     "at the end of each of its controller's turns this card gains a counter; at the end of his second turn the monster "
     "is destroyed"},
    {card::kFlipExtraDeckSummon, Rule::TurnStep, "that monster is destroyed at the end of the turn"},
    {card::kSelfDoubler, Rule::TurnStep, "in that turn's end phase it is destroyed"},
    {card::kNoHandLimit, Rule::TurnStep, "there is no limit to the number of cards in a hand"},
    {card::kCoinTossRefillHand, Rule::TurnStep,
     "your next turn passes without a draw, a main phase or the effects of its standby and end phases"},
    {card::kSpellTrapLock, Rule::TurnStep, "until your next turn, neither player can activate or set spells and traps"},

    {card::kTributeNegateSummon, Rule::SummonWindow, kSummonWindowWords},
    {card::kHalfLifeNegateAny, Rule::SummonWindow, kSummonWindowWords},

    {card::kGraveSummonSpell, Rule::SummonedFaceDown, "from their own graveyard face down in defence position"},
    {card::kBounceAllResetFaceDown, Rule::SummonedFaceDown, "special summons from his hand, face down in defence position"},
    {card::kFlipShuffleAllResummon, Rule::SummonedFaceDown, "special summoned face down in defence position"},
    {card::kBattleDeathHealCopies, Rule::SummonedFaceDown, "from your deck face down in defence position"},
    {card::kFlipSummonsCopy, Rule::SummonedFaceDown, "from your deck face down in defence position"},
    {card::kBattleDecoys, Rule::SummonedFaceDown, "place two spells or traps from your deck face down in defence position"},

    {card::kFieldPyreStoneSylvanAvian, Rule::FieldSpell, kFieldSpellWords},
    {card::kFieldSorcererSeraphTidal, Rule::FieldSpell, kFieldSpellWords},
    {card::kFieldKnightPhantomReptile, Rule::FieldSpell, kFieldSpellWords},
    {card::kFieldSylvanSerpent, Rule::FieldSpell, kFieldSpellWords},
    {card::kFieldFiendUpWyrmDown, Rule::FieldSpell, kFieldSpellWords},
    {card::kFieldBeastStormBruteDown, Rule::FieldSpell, kFieldSpellWords},
    {card::kDefenceField, Rule::FieldSpell, kFieldSpellWords},
    {card::kBlazeFieldAtk500, Rule::FieldSpell, kFieldSpellWords},
    {card::kTerraFieldAtk500, Rule::FieldSpell, kFieldSpellWords},
    {card::kAquaFieldAtk500, Rule::FieldSpell, kFieldSpellWords},
    {card::kGaleFieldAtk500, Rule::FieldSpell, kFieldSpellWords},
    {card::kRadiantFieldAtk500, Rule::FieldSpell, kFieldSpellWords},
    {card::kUmbralFieldAtk500, Rule::FieldSpell, kFieldSpellWords},
    {card::kBanishingFusion, Rule::FieldSpell, kFieldSpellWords},

    {card::kTimedAttackBan, Rule::AttackRestraint, "no monster can attack"},
    {card::kHighLevelAttackBan, Rule::AttackRestraint, "monsters of level 4 or more cannot attack"},
    {card::kAbsorbsFoeMonster, Rule::AttackRestraint, "no other monster can change its battle position or attack"},
    {card::kOneAttackerEach, Rule::AttackRestraint, "each player may attack with only one monster per battle phase"},
    {card::kFlipFoeAndBanAttacks, Rule::AttackRestraint, "your opponent's monsters cannot attack"},
    {card::kStrongAttackBan, Rule::AttackRestraint, "monsters with 1500 atk or more cannot attack"},
    {card::kPyreAttackBan, Rule::AttackRestraint, "pyre monsters of your opponent cannot attack"},
    {card::kTypeCannotAttack, Rule::AttackRestraint, "monsters of that type cannot attack"},
    {card::kMillOnAttack, Rule::AttackRestraint,
     "his monsters cannot attack while his deck holds fewer cards than that would send"},
    {card::kAttackToll, Rule::AttackRestraint,
     "a monster cannot attack while that loss would leave its controller with no life points"},

    {card::kGraveReturnsToDeckTop, Rule::AnyGraveSend, "when this card is sent to the graveyard:"},
    {card::kEquip500ReturnsToDeckTop, Rule::AnyGraveSend,
     "when this card is sent to the graveyard, from the field, a hand or a deck,"},
    {card::kBecomesWeakeningEquip, Rule::AnyGraveSend, "when this card is sent to the graveyard:"},

    {card::kBattleLossSearchAtk1500, Rule::FieldToGrave, "when this card is sent from the field to the graveyard:"},
    {card::kBattleLossSearchDef1500, Rule::FieldToGrave, "when this card is sent from the field to the graveyard:"},
    {card::kDeathStealsViaTether, Rule::FieldToGrave, "when this card is sent from the field to the graveyard:"},
    {card::kEquipAtk1000Recurs, Rule::FieldToGrave, "when this card is sent from the field to the graveyard,"},
    {card::kEquipAtk500Burn, Rule::FieldToGrave, "when this card is sent from the field to the graveyard,"},
    {card::kEquipDef800PayReturn, Rule::FieldToGrave, "when this card is sent from the field to the graveyard,"},
    {card::kEquipBoth700Returns, Rule::FieldToGrave, "when this card is sent from the field to the graveyard,"},
    {card::kEquipAtk700PayReturn, Rule::FieldToGrave, "when this card is sent from the field to the graveyard,"},
    {card::kFlipLife3000Debt5000, Rule::FieldToGrave,
     "once it has done so, you lose 5000 life points when this card is sent from the field to the graveyard"},
    {card::kGraveSummonFlip, Rule::FieldToGrave,
     "when this card is sent from the field to the graveyard after it was flipped face up"},
};

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, which a plain char can hold for bytes beyond
  // ASCII; taking each byte as unsigned char avoids that. The text is passed by value, so the
  // caller's string is unchanged.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string english_text(CardNumber number) {
  // Index 0 means that the number belongs to no card. The text is then empty, in which no row's
  // words can be found, so a wrong number in a row shows up as a failed check instead of a lookup
  // with index 0.
  const u16 index = card_number_to_index(number);
  return index == 0 ? std::string() : lower(card_get_desc(index));
}

const RuleText* row_of(CardNumber number, Rule rule) {
  // Both the card and the rule must match: kStrongAttackBan has a row under Upkeep and another
  // under AttackRestraint, and finding the wrong one would compare the wrong words.
  const auto it = std::ranges::find_if(kRuleTexts, [&](const RuleText& r) { return r.number == number && r.rule == rule; });
  // The pointer goes into the constant array, so it stays valid for good; nullptr tells that the
  // card has no row for this rule.
  return it == std::end(kRuleTexts) ? nullptr : &*it;
}

// The numbers of the cards in the tables, one per index.
template <typename Fn>
void each_card(Fn fn) {
  // Starts at 1, since index 0 stands for no card, and stops before the count: a count of 5 would
  // visit the indices 1 to 4. The function gets both the number and the index, which saves it from
  // looking one up from the other.
  for (unsigned index = 1; index < card_index_count(); ++index) fn(card_index_to_number(index), index);
}

// Stands in for a table of field spells, which are known by their card data alone. A new card of
// this type and subtype therefore needs a row even though no list in the code names it. The
// subtype is read only once the card is known to be a spell.
bool field_spell(unsigned index) { return card_get_type(index) == kTypeSpell && card_get_subtype(index) == kSubtypeField; }

// Whether a rule that keeps its cards in a table holds the card; true for the rules without a table.
bool rule_table_holds(Rule rule, CardNumber number) {
  // A generic lambda, so that the same search serves the standby and the end watches whatever the
  // types of the two lists.
  const auto watched = [&](const auto& watches) {
    return std::ranges::any_of(watches, [&](const phase_watch::Watch& w) { return w.number == number; });
  };
  switch (rule) {
    case Rule::Standby: return watched(phase_watch::kStandby);
    case Rule::End:
      // An end rule can come from two places: a watch on the card itself, or a trigger that offers
      // the card from its pile. A card in either one counts as held.
      return watched(phase_watch::kEnd) ||
             std::ranges::any_of(phase_watch::kEndPileTriggers,
                                 [&](const phase_watch::PileTrigger& t) { return t.card_number == number; });
    // The upkeep is asked through two functions, one for life points and one for tributes. A cost
    // of 0 means no payment, so a card such as kTributeUpkeepSpell, whose row speaks of a tribute
    // alone, is expected to be held through the second.
    case Rule::Upkeep: return phase_upkeep_cost(number) > 0 || phase_upkeep_by_tribute(number);
    case Rule::SummonWindow: return std::ranges::find(summon_card::kResponseSetCards, number) != summon_card::kResponseSetCards.end();
    // The index is checked first, so that an unknown number counts as not held and its type is not
    // read from index 0.
    case Rule::FieldSpell: return card_number_to_index(number) != 0 && field_spell(card_number_to_index(number));
    case Rule::AttackRestraint: return std::ranges::find(kAttackRestrainers.numbers(), number) != kAttackRestrainers.numbers().end();
    case Rule::AnyGraveSend: return std::ranges::find(kActOnAnyGraveSend, number) != kActOnAnyGraveSend.end();
    case Rule::FieldToGrave:
      // The cards are split over two lists, but their texts state the same rule, so either list is
      // enough.
      return std::ranges::find(kActToGrave, number) != kActToGrave.end() ||
             std::ranges::find(kActToGraveUnlessUsed, number) != kActToGraveUnlessUsed.end();
    case Rule::TurnStep:
    // Nothing to compare with, so the rows of these two rules pass here whatever card they name;
    // only the text test checks them.
    case Rule::SummonedFaceDown: return true;
  }
  // Reached only by a value without a case above. Answering false makes the rows of a newly added
  // rule fail until it is given its own case.
  return false;
}

// Gives the tests below the English card texts; the words in the rows are English and would not be
// found in another language.
class RuleTexts : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test's body from running, so a card file that cannot be
  // loaded gives one clear failure instead of one for each row.
  void SetUp() override { ASSERT_TRUE(card_db_load_language(LANG_ENGLISH)); }
};

TEST_F(RuleTexts, EachCardSaysWhatItsRuleDoes) {
  // Each row is an expectation and not an assertion, so one run lists all the cards whose text has
  // drifted, each with the words sought and the full text as it is now.
  for (const RuleText& row : kRuleTexts)
    EXPECT_NE(english_text(row.number).find(lower(row.words)), std::string::npos)
        << "card " << row.number << " does not say \"" << row.words << "\": " << english_text(row.number);
}

TEST_F(RuleTexts, EachRowsCardIsInItsRulesTable) {
  // The direction from row to table: it finds a row left behind after its card was taken out of
  // the rule's table, which the text test would not notice as long as the text stays the same.
  for (const RuleText& row : kRuleTexts)
    EXPECT_TRUE(rule_table_holds(row.rule, row.number)) << "card " << row.number << ", rule " << static_cast<int>(row.rule);
}

TEST_F(RuleTexts, EveryCardOfARulesTableHasItsRow) {
  // The direction from table to row: a card added to a rule without a row fails here. The table's
  // name serves the message only, since one rule can be fed by several tables. The check does not
  // stop the test, so the code after a call still runs when the row is missing.
  const auto expect_row = [](CardNumber number, Rule rule, const char* table) {
    EXPECT_NE(row_of(number, rule), nullptr) << "card " << number << " of the " << table << " has no text row";
  };
  for (const phase_watch::Watch& w : phase_watch::kStandby) expect_row(w.number, Rule::Standby, "standby checks");
  // The end watches can hold entries with kNoCard in place of a card; these have no text that
  // could be checked. The standby loop above has no such exception, so every entry there must name
  // a card with a row.
  for (const phase_watch::Watch& w : phase_watch::kEnd)
    if (w.number != kNoCard) expect_row(w.number, Rule::End, "end checks");
  // Uses the same rule as the end watches, so a card found in both lists would need only one row.
  for (const phase_watch::PileTrigger& t : phase_watch::kEndPileTriggers) expect_row(t.card_number, Rule::End, "end-phase pile triggers");
  for (CardNumber number : summon_card::kResponseSetCards) expect_row(number, Rule::SummonWindow, "summon's response window");
  for (CardNumber number : kAttackRestrainers.numbers()) expect_row(number, Rule::AttackRestraint, "attack restrainers");
  for (CardNumber number : kActOnAnyGraveSend) expect_row(number, Rule::AnyGraveSend, "cards acting on any grave send");
  for (CardNumber number : kActToGrave) expect_row(number, Rule::FieldToGrave, "cards acting from the field to the graveyard");
  // Looks for the same rule as the line before; only the name in the message tells which of the
  // two lists held the card.
  for (CardNumber number : kActToGraveUnlessUsed) expect_row(number, Rule::FieldToGrave, "cards acting unless used");
  // The remaining rules have no list to walk and are answered card by card, so every card of the
  // database is asked whether it is a field spell or has an upkeep.
  each_card([&](CardNumber number, unsigned index) {
    if (field_spell(index)) expect_row(number, Rule::FieldSpell, "field spells");
    if (phase_upkeep_by_tribute(number)) expect_row(number, Rule::Upkeep, "upkeep tributes");
    const int cost = phase_upkeep_cost(number);
    // Leaves the lambda for this card only, and each_card goes on with the next. A card kept by a
    // tribute alone ends here, after its row was checked above, because it has no amount to name.
    if (cost == 0) return;
    expect_row(number, Rule::Upkeep, "upkeep costs");
    // The row names the amount the upkeep asks.
    const RuleText* row = row_of(number, Rule::Upkeep);
    // Builds the phrase the row must contain: a cost of 700 gives "700 life points", which the row
    // of kSpellNegator holds. If the cost is changed in the code, this check fails until the row
    // is changed, and the row then fails the text test until the card's text agrees.
    std::string amount = std::to_string(cost);
    amount += " life points";
    // The missing row was only reported above, not stopped at, so the pointer can still be null
    // here and has to be tested before its words are read.
    EXPECT_TRUE(row && std::string_view(row->words).find(amount) != std::string_view::npos)
        << "card " << number << " asks " << amount;
  });
}

}  // namespace
}  // namespace engine
