/*
 * Checks the table that ties card numbers to rule functions, and the operations that run those
 * functions for a chain link. The first tests read the real table: its size and order, the lookup
 * from a card index to a record, and what a card without a record answers. The later ones give
 * card 2 scripted slots to show how condition and filter are combined and how targets are counted.
 * The last tests need no scripted slots: they check that a link's target is still the same card,
 * and that a face-down card 1201 stops an effect.
 */
#include "effects/rules/card_rule_table.h"

#include "effects/rules/rule_slots.h"
#include "effects/rules/rules_fixture.h"
#include "engine/flow/event_codes.h"

namespace effects::testing {
namespace {

TEST(CardRuleTable, HoldsTheGameCardsWithTheirSlots) {
  const auto records = card_rule_table().records();
  // Stops the test if the size is wrong, so that front and back below are not read from an empty
  // table.
  ASSERT_EQ(records.size(), 443u);
  EXPECT_EQ(records.front().card_id, 15u);
  EXPECT_EQ(records.back().card_id, 1902u);
  // Entry 0 stays unused, which lets the index equal the slot number: 1 resolve, 2 target filter,
  // 3 condition, 4 cost, 5 target selection. A change to the table that fills or empties a slot
  // has to change these totals too.
  int filled[6] = {};
  int empty = 0;
  for (const CardRuleRecord& r : records) {
    filled[1] += r.resolve != nullptr;
    filled[2] += r.target_filter != nullptr;
    filled[3] += r.condition != nullptr;
    filled[4] += r.cost != nullptr;
    filled[5] += r.select_target != nullptr;
    empty += !r.resolve && !r.target_filter && !r.condition && !r.cost && !r.select_target;
  }
  EXPECT_EQ(filled[1], 425);
  EXPECT_EQ(filled[2], 155);
  EXPECT_EQ(filled[3], 216);
  EXPECT_EQ(filled[4], 56);
  EXPECT_EQ(filled[5], 171);
  EXPECT_EQ(empty, 15);
}

// Puts the real card rules into the duel in place of scripted ones, so these tests depend on what
// the table holds.
class RuleTableLookup : public BoardTest {
 protected:
  RuleTableLookup() { duel.io.rules = &rules; }
  CardRules rules;
};

TEST_F(RuleTableLookup, FindsByCardNumber) {
  struct Case {
    u16 number;
    u16 index_bits;  // added to the card index
    int expected;    // the record index, -1 none
  };
  const int middle = card_rule_table().find_number(1405);
  // The result is used as an array index at the end of the test, so a missing card must end the
  // test here.
  ASSERT_GE(middle, 0);
  // Covers both ends and the middle of the table, where a search can go wrong by one: 443 records
  // make 442 the last index. A bit set above the card's own index must give no match, even for
  // cards that have a record.
  for (const Case& c : {Case{15, 0, 0}, Case{1902, 0, 442}, Case{1405, 0, middle}, Case{1, 0, -1},
                        Case{15, 0x1000, -1}, Case{1902, 0x1000, -1}}) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(eff_find_card_record(duel, static_cast<u16>(index_of(c.number) | c.index_bits)), c.expected);
  }
  EXPECT_EQ(card_rule_table().records()[static_cast<std::size_t>(middle)].card_id, 1405u);
}

// A missing record must not hold up a chain: cost and target steps report done at once, nothing
// resolves, and the condition refuses the activation.
TEST_F(RuleTableLookup, CardWithoutRecordHasTheDefaults) {
  ChainLink link{};
  link.card = index_of(1);  // a normal monster
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 0);
  EXPECT_EQ(eff_run_cost_step(duel, link, nullptr), 1);
  EXPECT_EQ(eff_run_target_step(duel, link, nullptr), 1);
  EXPECT_EQ(eff_run_resolve_step(duel, link, nullptr), 0);
  // With no filter a single place is accepted, yet the count of targets further down is 0. The two
  // calls therefore do not agree for such cards, and one cannot replace the other.
  EXPECT_EQ(eff_target_ok(duel, &link, 0, 0), 1);
  EXPECT_EQ(eff_target_ok(duel, nullptr, 0, 0), 0);
  EXPECT_EQ(eff_count_targets(duel, link), 0);
  EXPECT_EQ(rules.rule_slots(duel, link.card), 0);
}

TEST_F(RuleTableLookup, CardsWithoutSlotsMayAlwaysBeActivated) {
  ChainLink link{};
  link.card = index_of(1251);
  // Unlike card 1 above, which has no record and is refused, this card passes the condition test.
  // That it may be activated says nothing about its having something to resolve.
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 1);
  EXPECT_EQ(eff_run_resolve_step(duel, link, nullptr), 0);
}

TEST_F(RuleTableLookup, UnwrittenConditionsKeepTheCardInactive) {
  ChainLink link{};
  link.card = index_of(15);  // slots 1 and 3
  EXPECT_EQ(rules.rule_slots(duel, link.card), rule_slot_bit(SLOT_RESOLVE) | rule_slot_bit(SLOT_CONDITION));
  EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), 0);
  EXPECT_EQ(eff_run_resolve_step(duel, link, nullptr), 0);
}

class SlotOperations : public RulesTest {};

TEST_F(SlotOperations, ConditionAndFilterDecideTogether) {
  struct Case {
    int slots;
    int condition;
    bool filter_accepts;
    int expected;
  };
  const ZoneRef somewhere = make_zone_ref(1, 3);
  // A slot that is not set is ignored, so condition value 0 does no harm in the first row. With
  // both slots set, 1 also needs one accepted place, 2 passes without looking for a place, and 0
  // refuses even if a place exists. A filter alone decides by whether it finds a place.
  for (const Case& c : {Case{kResolve, 0, false, 1}, Case{kCondition, 1, false, 1}, Case{kCondition | kFilter, 1, false, 0},
                        Case{kCondition | kFilter, 1, true, 1}, Case{kCondition | kFilter, 2, false, 1},
                        Case{kCondition | kFilter, 0, true, 0}, Case{kFilter, 0, true, 1},
                        Case{kFilter, 0, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.slots << " " << c.condition << " " << c.filter_accepts);
    set_rules({{2, c.slots}});
    script().condition[2] = c.condition;
    script().accepts[2] = c.filter_accepts ? std::vector<ZoneRef>{somewhere} : std::vector<ZoneRef>{};
    ChainLink link{};
    link.card = index_of(2);
    EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), c.expected);
  }
}

TEST_F(SlotOperations, TargetCountsScanBothPlayers) {
  set_rules({{2, kFilter}});
  // Zone 10 is included to show that the scan reaches that far. Player 0 has two accepted places
  // and player 1 has one, which makes 3.
  script().accepts[2] = {make_zone_ref(0, 0), make_zone_ref(0, 10), make_zone_ref(1, 4)};
  ChainLink link{};
  link.card = index_of(2);
  EXPECT_EQ(eff_count_targets(duel, link), 3);
  EXPECT_EQ(eff_count_targets_on(duel, link, 0), 2);
  EXPECT_EQ(eff_count_targets_on(duel, link, 1), 1);
  EXPECT_EQ(eff_target_ok(duel, &link, 1, 4), 1);
  EXPECT_EQ(eff_target_ok(duel, &link, 1, 3), 0);
}

TEST_F(SlotOperations, LinkTargetsStayValidWhileTheSameCardStands) {
  board.monster(1, 2, 1);
  ChainLink link{};
  link.targets[0] = make_target_word(1, 2, handle_at(1, 2));
  // Names zone 3 but carries the handle of the card in zone 2, so the place and the card do not
  // belong together.
  link.targets[1] = make_target_word(1, 3, handle_at(1, 2));
  link_set_target_count(link, 2);
  ZoneRef ref = 0;
  EXPECT_EQ(eff_link_target_valid(duel, link, 0, &ref), 1);
  EXPECT_EQ(ref, make_zone_ref(1, 2));
  EXPECT_EQ(eff_link_target_valid(duel, link, 1, nullptr), 0);  // empty zone
  EXPECT_EQ(eff_link_target_valid(duel, link, 2, nullptr), 0);  // past the count
  // The new card has the same number and the same zone, so the handle alone can tell that the
  // target is gone.
  zone_record(duel, 1, 2).card = board.card(1, 1);                // replaced by another instance
  EXPECT_EQ(eff_link_target_valid(duel, link, 0, nullptr), 0);
}

TEST_F(SlotOperations, Card1201FaceDownStopsTheEffect) {
  board.spell(0, 5, 198);
  board.monster(1, 0, 1201, Pos::Attack, Face::Down);
  ChainLink link{};
  link.card = index_of(198);
  link_set_location(link, 0, 5);
  // The answer 0 tells the caller to stop the effect. By then the link is marked as negated and
  // the negation is already posted, with the place of the acting spell (zone 5 of player 0) and
  // not that of card 1201.
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 0), 0);
  EXPECT_EQ(link.info & 0xE, chain_info::kDestroyInstead | chain_info::kNegated | chain_info::kToGrave);
  ASSERT_EQ(posted(EVT_NEGATE).size(), 1u);
  EXPECT_EQ(posted(EVT_NEGATE)[0].param1, 5);
  EXPECT_EQ(posted(EVT_ACTIVATE).size(), 1u);
}

// Takes away one requirement at a time: card 1201 but face up, face down but another card, and an
// empty zone. In all three the effect goes on and no event is posted.
TEST_F(SlotOperations, Card1201FaceUpOrElsewhereLetsTheEffectGoOn) {
  board.monster(1, 0, 1201, Pos::Defence, Face::Up);
  board.monster(1, 1, 1, Pos::Defence, Face::Down);
  ChainLink link{};
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 0), 1);
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 1), 1);
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 5), 1);
  EXPECT_TRUE(shell.log.empty());
}

}  // namespace
}  // namespace effects::testing
