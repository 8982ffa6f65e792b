// Card rules on stand-in records: a test declares which cards have rules and
// what their slots answer; the stand-in callbacks log their calls. The duel
// runs on the real card tables with headless neighbours and the chain's
// steps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effects/rules/table_rules.h"
#include "engine/actions/chain.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {

using namespace engine;
using namespace engine::testing;

// What the stand-in slots of each card number answer.
struct StandInScript {
  std::map<CardNumber, int> condition;                // slot 3; default 2
  std::map<CardNumber, std::vector<ZoneRef>> accepts;  // slot 2: the positions accepted; default none
  std::map<CardNumber, std::vector<int>> cost;         // slot 4: answers per tick, the last repeated; default 1
  std::map<CardNumber, std::vector<int>> target;       // slot 5: as cost
  std::map<CardNumber, int> resolve_ticks;             // slot 1: ticks until finished; default 1
  std::map<CardNumber, std::function<void(Duel&, ChainLink&)>> on_resolve;  // run at the first resolve tick
  std::vector<std::string> calls;               // "cost 15", "target 15", "resolve 15"
  std::map<std::string, int> ticks;             // calls per machine and card so far
};

inline StandInScript& script() {
  static StandInScript s;
  return s;
}

inline CardNumber number_of_link(const Duel& duel, const ChainLink& link) { return card_number_of(duel, link.card); }

inline int scripted_step(const char* machine, std::map<CardNumber, std::vector<int>>& answers, Duel& duel, ChainLink& link) {
  const CardNumber number = number_of_link(duel, link);
  const std::string key = std::string(machine) + " " + std::to_string(card_number_value(number));
  const int tick = script().ticks[key]++;
  if (tick == 0) script().calls.push_back(key);
  const auto it = answers.find(number);
  if (it == answers.end() || it->second.empty()) return 1;
  return it->second[std::min<std::size_t>(static_cast<std::size_t>(tick), it->second.size() - 1)];
}

inline u16 stand_in_resolve(Duel& duel, ChainLink& link, ChainLink*) {
  const CardNumber number = number_of_link(duel, link);
  const u8 step = chain_effect_step(duel.rec.chain);
  if (step == kEffectStepStart) {
    script().calls.push_back("resolve " + std::to_string(card_number_value(number)));
    if (const auto it = script().on_resolve.find(number); it != script().on_resolve.end()) it->second(duel, link);
  }
  const auto it = script().resolve_ticks.find(number);
  const int ticks = it == script().resolve_ticks.end() ? 1 : it->second;
  const int done = kEffectStepStart - step + 1;  // ticks run so far, this one included
  return done >= ticks ? 0 : static_cast<u16>(step - 1);
}
inline int stand_in_filter(Duel& duel, const ChainLink& link, ZoneRef position) {
  const auto it = script().accepts.find(number_of_link(duel, link));
  if (it == script().accepts.end()) return 0;
  return std::find(it->second.begin(), it->second.end(), position) != it->second.end() ? 1 : 0;
}
inline int stand_in_condition(Duel& duel, ChainLink& link, ChainLink*, int) {
  const auto it = script().condition.find(number_of_link(duel, link));
  return it == script().condition.end() ? 2 : it->second;
}
inline int stand_in_cost(Duel& duel, ChainLink& link, ChainLink*) {
  return scripted_step("cost", script().cost, duel, link);
}
inline int stand_in_target(Duel& duel, ChainLink& link, ChainLink*) {
  return scripted_step("target", script().target, duel, link);
}

// Slot sets of a stand-in record.
enum StandInSlots : int {
  kResolve = 1 << 1,
  kFilter = 1 << 2,
  kCondition = 1 << 3,
  kCost = 1 << 4,
  kTarget = 1 << 5,
  kAllSlots = kResolve | kFilter | kCondition | kCost | kTarget,
};

inline CardRuleRecord stand_in_record(CardNumber number, int slots) {
  return CardRuleRecord{number,
                        (slots & kResolve) ? &stand_in_resolve : nullptr,
                        (slots & kFilter) ? &stand_in_filter : nullptr,
                        (slots & kCondition) ? &stand_in_condition : nullptr,
                        (slots & kCost) ? &stand_in_cost : nullptr,
                        (slots & kTarget) ? &stand_in_target : nullptr};
}

// Stand-in rules whose CPU answers are set by the test.
class StandInRules : public TableRules {
 public:
  using TableRules::TableRules;
  std::function<int(Duel&, int, ChainLink&)> cpu_response;
  std::vector<int> asked;  // the players asked whether they can respond

  int player_can_respond(Duel& duel, ChainLink& below, int player) override {
    asked.push_back(player);
    return TableRules::player_can_respond(duel, below, player);
  }
  int cpu_respond_to_link(Duel& duel, int player, ChainLink& link) override {
    return cpu_response ? cpu_response(duel, player, link) : 0;
  }
};

class RulesTest : public BoardTest {
 protected:
  RulesTest() {
    script() = StandInScript{};
    chain_fill_steps(steps);
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &steps};
    // Player 0's main phase 1 of his turn, player 0 local.
    duel.rec.state.turn_word = static_cast<u16>(2 << turn_word::kPhaseShift);
  }

  // Gives the listed card numbers stand-in records.
  void set_rules(std::initializer_list<std::pair<CardNumber, int>> cards) {
    records.clear();
    for (const auto& [number, slots] : cards) records.push_back(stand_in_record(number, slots));
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.card_id < b.card_id; });
    table = RuleTable(records);
  }

  // The packed word of the effect of the card at (player, zone).
  PackedTriggerWord word_at(int player, int zone, int kind, int code = 0) const {
    return make_trigger_word(card_word_index(zone_record(duel, player, zone).card), zone, kind, code, player);
  }
  CardHandle handle_at(int player, int zone) const { return card_word_handle(zone_record(duel, player, zone).card); }
  void queue(int player, int zone, int kind) { chain_queue_effect(duel, word_at(player, zone, kind), handle_at(player, zone)); }

  // Runs the chain and its events as the duel flow would, until it is idle.
  void run_chain() {
    for (int tick = 0; tick < 5000; ++tick) {
      if (duel_run_move_request(duel) || evt_pump(duel) || duel.rec.events.count > 0) continue;
      if (chain_run(duel) || chain_collect_triggers(duel)) continue;
      return;
    }
    ADD_FAILURE() << "the chain did not come to rest";
  }

  std::vector<DuelEvent> posted(u16 code) const {
    std::vector<DuelEvent> out;
    for (const DuelEvent& e : shell.log)
      if (event_code(e) == code) out.push_back(e);
    return out;
  }

  std::vector<CardRuleRecord> records;
  RuleTable table{records};
  HeadlessScreen screen;
  MemoryShell shell;
  FlowSteps steps;
  StandInRules rules{table};
};

}  // namespace effects::testing
