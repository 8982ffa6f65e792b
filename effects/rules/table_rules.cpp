/*
 * Answers the rules port from a RuleTable. The question which slots a card fills is settled here
 * from its record, while the cost, target, resolve and activation calls go on to the eff_
 * functions. Code that holds just a Duel gets the table back through duel_rule_table, which
 * remembers the last port's table per thread and looks again once the change counter, raised by
 * the constructors and the destructor, has moved.
 */
#include "effects/rules/table_rules.h"

#include <atomic>

#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"

namespace effects {

using engine::RuleSlot;

namespace {

// The rules port a thread last asked about and its table (null: the port is
// no TableRules), valid while no TableRules has been made or destroyed since
// (a new port may take the address of an old one): the rules ask for the
// table many times a tick, and the type test is slow.
std::atomic<unsigned> g_table_rules_changes{0};
struct LastRulesPort {
  const engine::RulesPort* port = nullptr;
  const RuleTable* table = nullptr;
  unsigned changes = 0;
};
thread_local LastRulesPort g_last_rules_port;

}  // namespace

// Keeps a reference to the table and no copy, so the table must outlive this object.
TableRules::TableRules(const RuleTable& table) : table_(table) { ++g_table_rules_changes; }
// Written out because an implicit copy would make a new port without raising the counter.
TableRules::TableRules(const TableRules& other) : engine::NoRules(other), table_(other.table_) { ++g_table_rules_changes; }
TableRules::~TableRules() { ++g_table_rules_changes; }

const RuleTable& duel_rule_table(const Duel& duel) {
  // An empty table stands in for a port without one, so callers need no null test and their
  // lookups find no record.
  static constexpr RuleTable kNoTable{{}};
  LastRulesPort& last = g_last_rules_port;
  const unsigned changes = g_table_rules_changes.load(std::memory_order_relaxed);
  if (last.port != duel.io.rules || last.changes != changes || !last.port) {
    const auto* rules = dynamic_cast<const TableRules*>(duel.io.rules);
    last = {duel.io.rules, rules ? &rules->table() : nullptr, changes};
  }
  return last.table ? *last.table : kNoTable;
}

int TableRules::rule_slots(const Duel& duel, u16 card_index) {
  // Sets one bit for each callback that is not null: a record with just a condition and a cost
  // gives those two bits, and a card without a record gives 0.
  const CardRuleRecord* r = table_.record_of(duel, card_index);
  if (!r) return 0;
  const auto bit = [](bool filled, RuleSlot slot) { return filled ? engine::rule_slot_bit(slot) : 0; };
  return bit(r->resolve, engine::SLOT_RESOLVE) | bit(r->target_filter, engine::SLOT_TARGET_FILTER) |
         bit(r->condition, engine::SLOT_CONDITION) | bit(r->cost, engine::SLOT_COST) |
         bit(r->select_target, engine::SLOT_SELECT_TARGET);
}

int TableRules::run_cost_step(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_run_cost_step(duel, link, below);
}
int TableRules::run_target_step(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_run_target_step(duel, link, below);
}
int TableRules::run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_run_resolve_step(duel, link, below);
}
int TableRules::can_activate_faceup(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_can_activate_faceup(duel, link, below);
}
int TableRules::can_activate_card(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_can_activate_card(duel, link, below);
}
int TableRules::can_chain_trigger(Duel& duel, u32 trigger_word, int handle, int data) {
  return eff_can_chain_trigger(duel, trigger_word, static_cast<CardHandle>(handle), static_cast<u32>(data));
}
int TableRules::check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) {
  return eff_check_activation_condition(duel, link, below, mode);
}
int TableRules::check_cost_and_condition(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_check_cost_and_condition(duel, link, below);
}
int TableRules::player_can_respond(Duel& duel, ChainLink& below, int player) {
  return eff_player_can_respond(duel, below, player);
}

}  // namespace effects
