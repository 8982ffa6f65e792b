/*
 * Exercises the rule slot operations, the table lookup beneath them, the guard for a face-down
 * monster and the response window. Tests that need rules install records with set_rules, naming
 * the slots each card has, and then script what those slots answer. They build a chain link by
 * hand, call an operation directly and check its result, the link's info bits or the events posted
 * to the duel.
 */
#include "effects/rules/rule_slots.h"

#include "effects/rules/rules_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"

namespace effects::testing {
namespace {

class SlotOperations : public RulesTest {};

// Each case rebuilds the rules, so a scripted answer counts only if its slot is in the mask. The
// first case scripts condition 0 yet expects 1, because a record with only a resolve slot has
// neither condition nor filter to refuse.
TEST_F(SlotOperations, ConditionAndFilterDecideTogether) {
  struct Case {
    int slots;
    int condition;
    bool filter_accepts;
    int expected;
  };
  // The accepted position lies on player 1's side, so a passing filter case also shows that the
  // scan goes on after player 0 yields nothing.
  const ZoneRef somewhere = make_zone_ref(1, 3);
  // The same refusing filter gives 0 after condition 1 but 1 after condition 2, which skips the
  // filter; condition 0 refuses even when the filter would accept.
  for (const Case& c :
       {Case{kResolve, 0, false, 1}, Case{kCondition, 1, false, 1}, Case{kCondition | kFilter, 1, false, 0},
        Case{kCondition | kFilter, 1, true, 1}, Case{kCondition | kFilter, 2, false, 1},
        Case{kCondition | kFilter, 0, true, 0}, Case{kFilter, 0, true, 1}, Case{kFilter, 0, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.slots << " " << c.condition << " " << c.filter_accepts);
    set_rules({{card::kNormalPyre1350, c.slots}});
    script().condition[card::kNormalPyre1350] = c.condition;
    script().accepts[card::kNormalPyre1350] = c.filter_accepts ? std::vector<ZoneRef>{somewhere} : std::vector<ZoneRef>{};
    ChainLink link{};
    link.card = index_of(card::kNormalPyre1350);
    EXPECT_EQ(eff_check_activation_condition(duel, link, nullptr, 0), c.expected);
  }
}

// A table finds its records by number through an index made with it: a
// table made anew in the same place from other records finds those, and a
// number past the index is found by the search.
TEST_F(SlotOperations, ATableFindsTheRecordsItWasMadeWith) {
  set_rules({{card::kNormalPyre1350, kCondition}, {card::kNormalSorcerer1550, kResolve}});
  EXPECT_EQ(table.find_number(card::kNormalPyre1350), 0);
  EXPECT_EQ(table.find_number(card::kNormalSorcerer1550), 1);
  EXPECT_EQ(table.find_number(card::kNormalWyrm300), -1);
  EXPECT_NE(table.record_of(duel, index_of(card::kNormalPyre1350)), nullptr);
  EXPECT_EQ(table.record_of(duel, index_of(card::kNormalPyre1350) | card_word_bits::kOwner),
            nullptr);  // the owner bit names no card
  // A number past the direct table: found by the search.
  const CardNumber past = test_card_number(engine::CardFacts::kNumberSlots + 7);
  // The second set_rules call drops the earlier records: the wyrm moves from -1 to position 0, and
  // the pyre card is no longer found.
  set_rules({{card::kNormalWyrm300, kResolve}, {past, kResolve}});
  EXPECT_EQ(table.find_number(card::kNormalPyre1350), -1);
  EXPECT_EQ(table.find_number(card::kNormalWyrm300), 0);
  EXPECT_EQ(table.record_of(duel, index_of(card::kNormalPyre1350)), nullptr);
  EXPECT_EQ(table.record_of(duel, index_of(card::kNormalWyrm300)), &table.records()[0]);
  EXPECT_EQ(table.find_number(past), 1);
  // One number further on is also past the direct table but has no record, so the search itself
  // must come back with -1.
  EXPECT_EQ(table.find_number(test_card_number(engine::CardFacts::kNumberSlots + 8)), -1);
  EXPECT_EQ(table.find_number(engine::kNoCardNumber), -1);
}

TEST_F(SlotOperations, TargetCountsScanBothPlayers) {
  set_rules({{card::kNormalPyre1350, kFilter}});
  // Zones 0 and 10 are the two ends of the scan, so a loop that stopped one short would count 1
  // instead of 2 for player 0.
  script().accepts[card::kNormalPyre1350] = {make_zone_ref(0, 0), make_zone_ref(0, 10), make_zone_ref(1, 4)};
  ChainLink link{};
  link.card = index_of(card::kNormalPyre1350);
  EXPECT_EQ(eff_count_targets(duel, link), 3);
  EXPECT_EQ(eff_count_targets_on(duel, link, 0), 2);
  EXPECT_EQ(eff_count_targets_on(duel, link, 1), 1);
  EXPECT_EQ(eff_target_ok(duel, &link, 1, 4), 1);
  EXPECT_EQ(eff_target_ok(duel, &link, 1, 3), 0);
}

TEST_F(SlotOperations, LinkTargetsStayValidWhileTheSameCardStands) {
  board.monster(1, 2, card::kNormalSorcerer650);
  ChainLink link{};
  link.targets[0] = make_target_word(1, 2, handle_at(1, 2));
  // Carries the handle of the card in zone 2 but names zone 3, so a right handle alone does not
  // make the entry valid.
  link.targets[1] = make_target_word(1, 3, handle_at(1, 2));
  link_set_target_count(link, 2);
  ZoneRef ref = 0;
  EXPECT_EQ(eff_link_target_valid(duel, link, 0, &ref), 1);
  EXPECT_EQ(ref, make_zone_ref(1, 2));
  EXPECT_EQ(eff_link_target_valid(duel, link, 1, nullptr), 0);  // empty zone
  EXPECT_EQ(eff_link_target_valid(duel, link, 2, nullptr), 0);  // past the count
  // The new card has the same number and stands in the same zone; only its handle differs, which
  // is enough to make the target invalid.
  zone_record(duel, 1, 2).card = board.card(card::kNormalSorcerer650, 1);  // replaced by another instance
  EXPECT_EQ(eff_link_target_valid(duel, link, 0, nullptr), 0);
}

TEST_F(SlotOperations, Card1201FaceDownStopsTheEffect) {
  board.spell(0, 5, card::kMilledReturnsToDeck);
  // Attack position makes the guard take its extra step of changing the position before the flip.
  board.monster(1, 0, card::kFaceDownRepelsEffects, Pos::Attack, Face::Down);
  ChainLink link{};
  link.card = index_of(card::kMilledReturnsToDeck);
  // Player 0, zone 5 is the spell's own place, which is why the negate event is expected to carry
  // 5 and not the monster's zone 0.
  link_set_location(link, 0, 5);
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 0), 0);
  // The mask limits the comparison to bits 1 to 3, so other info bits cannot fail it.
  EXPECT_EQ(link.info & 0xE, chain_info::kDestroyInstead | chain_info::kNegated | chain_info::kToGrave);
  ASSERT_EQ(posted(EVT_NEGATE).size(), 1u);
  EXPECT_EQ(posted(EVT_NEGATE)[0].param1, 5);
  EXPECT_EQ(posted(EVT_ACTIVATE).size(), 1u);
}

// Covers three ways past the guard: the card is already face up, a different card lies face down,
// and zone 5 holds no such monster. The empty log shows that letting the effect go on leaves no
// trace there.
TEST_F(SlotOperations, Card1201FaceUpOrElsewhereLetsTheEffectGoOn) {
  board.monster(1, 0, card::kFaceDownRepelsEffects, Pos::Defence, Face::Up);
  board.monster(1, 1, card::kNormalSorcerer650, Pos::Defence, Face::Down);
  ChainLink link{};
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 0), 1);
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 1), 1);
  EXPECT_EQ(eff_guard_card_1201(duel, link, 1, 5), 1);
  EXPECT_TRUE(shell.log.empty());
}

TEST_F(SlotOperations, BothPlayersPassTheResponseWindowForNow) {
  TriggerList& t = duel.rec.triggers;
  // Shifts bind tighter than the bitwise or, so this packs depth 2, count 3 and the closed flag.
  // After the call only the count may have dropped to 0.
  t.header = static_cast<u16>(2 | 3 << trigger_list_bits::kCountShift | trigger_list_bits::kClosed);
  EXPECT_EQ(rules.response_window(duel), 1);
  EXPECT_EQ(trigger_list_count(t), 0);
  EXPECT_EQ(trigger_list_depth(t), 2);
  EXPECT_TRUE(t.header & trigger_list_bits::kClosed);
}

}  // namespace
}  // namespace effects::testing
