/*
 * Checks the card rule table against the callback families, then checks the lookups that run on
 * it. The first two tests walk the records for their order, their cards, and the match between
 * filled slots, declared slots and registered callbacks. The rest share a fixture that installs
 * CardRules as the duel's rules port, put a few cards in place and compare the answers of the
 * activation, step, filter and candidate functions. Where a call needs a ChainLink it is built by
 * hand, with its card index set before the call.
 */
#include "effects/cards/card_rule_table.h"

#include "effects/candidates/candidates.h"
#include "effects/cards/card_rules.h"
#include "effects/cards/slot_family_fixture.h"
#include "effects/conditions/conditions.h"
#include "effects/costs/costs.h"
#include "effects/filters/target_filters.h"
#include "effects/resolve/resolve.h"
#include "effects/rules/rule_slots.h"
#include "effects/targets/targets.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

// A record per card that declares slots, in number order (the table is
// searched by number), each a card of the card tables, its filled slots
// those it declares.
TEST(CardRuleTable, HoldsTheGameCardsWithTheirSlots) {
  const auto records = card_rule_table().records();
  ASSERT_FALSE(records.empty());
  // The strict comparison below rejects a duplicate as well as a wrong order: numbers 5, 7, 7
  // would fail at the third record.
  CardNumber previous = kNoCard;
  for (const CardRuleRecord& r : records) {
    const auto number = r.card_id;
    SCOPED_TRACE(::testing::Message() << "card " << number);
    EXPECT_GT(r.card_id, previous) << "out of number order";
    previous = r.card_id;
    EXPECT_NE(real_cards().number_to_index(number), 0) << "no card of the tables";
    // Rebuilds the slot mask from the callbacks that are really present, so a declared slot left
    // null and a filled slot left undeclared both make the masks differ.
    const int filled = (r.resolve ? rule_slot_bit(SLOT_RESOLVE) : 0) |
                       (r.target_filter ? rule_slot_bit(SLOT_TARGET_FILTER) : 0) |
                       (r.condition ? rule_slot_bit(SLOT_CONDITION) : 0) | (r.cost ? rule_slot_bit(SLOT_COST) : 0) |
                       (r.select_target ? rule_slot_bit(SLOT_SELECT_TARGET) : 0);
    EXPECT_EQ(filled, card_rule_declared_slots(number));
  }
}

// The family, the record member and the slot kind on each line have to belong together, since the
// helper compares the family's callbacks with that member for the cards declaring that kind.
TEST(CardRuleTable, EveryDeclaredSlotHoldsItsOwnCallback) {
  expect_family_fills(resolve_slots(), &CardRuleRecord::resolve, SLOT_RESOLVE);
  expect_family_fills(filter_slots(), &CardRuleRecord::target_filter, SLOT_TARGET_FILTER);
  expect_family_fills(condition_slots(), &CardRuleRecord::condition, SLOT_CONDITION);
  expect_family_fills(cost_slots(), &CardRuleRecord::cost, SLOT_COST);
  expect_family_fills(target_slots(), &CardRuleRecord::select_target, SLOT_SELECT_TARGET);
}

class RuleTableLookup : public BoardTest {
 protected:
  // The lookups get only the duel and reach the table through this pointer. The member is already
  // constructed when the constructor body runs.
  RuleTableLookup() { duel.io.rules = &rules; }
  CardRules rules;
};

// Looks up the first, last and a middle record, a card without a record, and indices with an extra
// high bit set, which must find nothing.
TEST_F(RuleTableLookup, FindsByCardNumber) {
  struct Case {
    CardNumber number;
    u16 index_bits;  // added to the card index
    int expected;    // the record index, -1 none
  };
  const auto records = card_rule_table().records();
  const CardNumber first = records.front().card_id;
  const CardNumber last = records.back().card_id;
  const int end = static_cast<int>(records.size()) - 1;
  const int middle = card_rule_table().find_number(card::kPayToReviveNextTurn);
  // A missing card gives -1, which as a subscript at the end of the test would become a huge
  // number, so the test stops here instead.
  ASSERT_GE(middle, 0);
  for (const Case& c : {Case{first, 0, 0}, Case{last, 0, end}, Case{card::kPayToReviveNextTurn, 0, middle},
                        Case{card::kNormalSorcerer650, 0, -1}, Case{first, 0x1000, -1}, Case{last, 0x1000, -1}}) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(eff_find_card_record(duel, static_cast<u16>(index_of(c.number) | c.index_bits)), c.expected);
  }
  EXPECT_EQ(card_rule_table().records()[static_cast<std::size_t>(middle)].card_id, card::kPayToReviveNextTurn);
}

TEST_F(RuleTableLookup, CardWithoutRecordHasTheDefaults) {
  ChainLink link{};
  link.card = index_of(card::kNormalSorcerer650);  // a normal monster
  // A card without a record may not be activated, yet its cost and target steps answer 1 and its
  // resolve step 0.
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 0);
  EXPECT_EQ(eff_run_cost_step(duel, link, nullptr), 1);
  EXPECT_EQ(eff_run_target_step(duel, link, nullptr), 1);
  EXPECT_EQ(eff_run_resolve_step(duel, link, nullptr), 0);
  EXPECT_EQ(eff_target_ok(duel, &link, 0, 0), 1);
  // The default yes for a target depends on having a link; a null link gives 0.
  EXPECT_EQ(eff_target_ok(duel, nullptr, 0, 0), 0);
  EXPECT_EQ(eff_count_targets(duel, link), 0);
  EXPECT_EQ(rules.rule_slots(duel, link.card), 0);
}

TEST_F(RuleTableLookup, CardsWithoutSlotsMayAlwaysBeActivated) {
  ChainLink link{};
  link.card = index_of(card::kStrongFoeSurvivor);
  // Unlike the normal monster in the test before, this card is allowed although it has nothing to
  // resolve.
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 1);
  EXPECT_EQ(eff_run_resolve_step(duel, link, nullptr), 0);
}

TEST_F(RuleTableLookup, ConditionsDecideFirst) {
  ChainLink link{};
  link.card = index_of(card::kCoinTossBoardWipe);  // slots 1 and 3: once per turn, while the opponent has a monster
  link_set_location(link, 0, 0);
  board.monster(0, 0, card::kCoinTossBoardWipe);
  EXPECT_EQ(rules.rule_slots(duel, link.card), rule_slot_bit(SLOT_RESOLVE) | rule_slot_bit(SLOT_CONDITION));
  // The opponent's side is still empty, so the condition refuses.
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 0);
  board.monster(1, 0, card::kNormalSorcerer650);
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 1);
  EXPECT_EQ(eff_run_resolve_step(duel, link, nullptr), 0);
}

// A condition answering 1 leaves the decision to the filter.
TEST_F(RuleTableLookup, ConditionOfOneAsksTheFilter) {
  // The condition is met from the start, so the first answer of 0 can come only from the filter,
  // which refuses the one protected monster.
  ChainLink link{};
  link.card = index_of(
      card::kControlFoeUntilTurnEnd);  // take a monster: the opponent has one, a zone is free; targets by filter
  link_set_location(link, 0, LOC_HAND);
  board.monster(1, 0, card::kSanctumUnattackable);  // protected from spells while field 333 is in play
  board.spell(1, 10, card::kFieldFiendUpWyrmDown);
  board.field_code_of(card::kFieldFiendUpWyrmDown);
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 1), 0);
  // A second monster without the protection gives the filter a target, and the answer turns to 1.
  board.monster(1, 1, card::kNormalSorcerer650);
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 1), 1);
}

// A running duel reaches the families through CardRules.
TEST_F(RuleTableLookup, CardsWithoutConditionAreDecidedByTheirFilter) {
  ChainLink link{};
  link.card = index_of(card::kForceFoeToAttackPos);  // slots 1, 2 and 5: a face-down or defence monster of the opponent
  link_set_location(link, 0, LOC_HAND);
  // Placed with the default position, this monster is no target, so the filter finds none.
  board.monster(1, 0, card::kNormalSorcerer650);
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 1), 0);
  board.monster(1, 1, card::kNormalPyre1350, Pos::Defence, Face::Down);
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 1), 1);
  // Two monsters stand there but only the face-down one in zone 1 is counted.
  EXPECT_EQ(eff_count_targets(duel, link), 1);
  EXPECT_EQ(eff_target_ok(duel, &link, 1, 1), 1);
}

TEST_F(RuleTableLookup, TheRulesPortAsksTheFamilies) {
  board.monster(0, 0, card::kNormalSerpent1500);  // a serpent
  board.spell(0, 5, card::kEquipSerpent300);    // needs a serpent
  ChainLink equip{};
  equip.card = index_of(card::kEquipSerpent300);
  link_set_location(equip, 0, 5);
  EXPECT_EQ(rules.equip_target_ok(duel, equip, make_zone_ref(0, 0)), 1);
  // The same equip card is asked about a monster of another kind, so only the target explains the
  // change from 1 to 0.
  board.monster(0, 1, card::kNormalSorcerer650);
  EXPECT_EQ(rules.equip_target_ok(duel, equip, make_zone_ref(0, 1)), 0);

  board.grave(0, {card::kNormalSorcerer650, card::kMilledReturnsToDeck});
  rules.build_candidates(duel, 0, card::kBoundRevivalTrap, 0);
  // Of the two cards in the grave only one passes as a candidate.
  EXPECT_EQ(duel.rec.choice_list.count, 1u);

  ChainLink summon{};
  summon.card = index_of(card::kHostTribute2Counters);
  link_set_location(summon, 0, LOC_HAND);
  EXPECT_EQ(rules.filter_linked_tribute(duel, summon, make_zone_ref(0, 0)), 0);
}

}  // namespace
}  // namespace effects::testing
