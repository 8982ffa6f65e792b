// Summons and battles on boards of real cards: card rules whose CPU answers
// and activation tests a test sets, and drivers that run a step machine to
// its end with every event played between two steps, as the duel's tick
// does.
#pragma once

#include <algorithm>
#include <functional>

#include "engine/actions/action_steps.h"
#include "engine/actions/actions_fixture.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/player_input.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"

namespace engine::testing {

// Vanilla monsters of the real tables.
namespace vanilla {
inline constexpr CardNumber kLevel2 = card::kNormalSorcerer650;    // 650 / 700
inline constexpr CardNumber kLevel4 = card::kNormalWyrm1350;       // 1350 / 1300
inline constexpr CardNumber kLevel4b = card::kNormalPsion1550;     // 1550 / 1100
inline constexpr CardNumber kAtk1500 = card::kNormalSylvan1500;    // 1500 / 1200
inline constexpr CardNumber kDef1000 = card::kNormalWyrm1100;      // 1100 / 1000
inline constexpr CardNumber kLevel5 = card::kNormalPhantom1650;    // 1650 / 1850
inline constexpr CardNumber kDef2000 = card::kNormalBrute2050;     // level 6, 2050 / 2000
inline constexpr CardNumber kAtk2000 = card::kNormalStone2000;     // level 6, 2000 / 1950, gale
inline constexpr CardNumber kAtk2000b = card::kNormalReptile2000;  // level 6, 2000 / 1850
inline constexpr CardNumber kLevel7 = card::kNormalPsion2500;      // 2500 / 2300
inline constexpr CardNumber kAtk0 = card::kNormalTidal0;           // 0 / 50
inline constexpr CardNumber kGale = card::kNormalStone1550;        // 1550 / 1450, attribute 6
inline constexpr CardNumber kRadiant = card::kNormalSeraph1400;    // 1400 / 1400, attribute 1
}  // namespace vanilla

using BoardScreen = HeadlessScreen;

// CPU answers and activation tests set by the test.
class SummonBattleRules : public RecordingRules {
 public:
  int activation_ok = 0;
  int attacker_choice = 0;
  int target_choice = 0;
  int position_answer = 0;
  std::vector<int> monster_picks;  // zone refs, in order; empty: the first own monster not excluded
  std::vector<ChainLink> activations_asked;  // the links the card test was asked about
  u32 candidate_count = 0;                   // the candidates every build finds

  int can_activate_card(Duel&, ChainLink& link, ChainLink*) override {
    activations_asked.push_back(link);
    return activation_ok;
  }
  void build_candidates(Duel& duel, int, CardNumber, int) override { duel.rec.choice_list.count = candidate_count; }
  // The hand cards that stop battle damage answer the damage calculation.
  int check_cost_and_condition(Duel&, ChainLink& link, ChainLink*) override {
    return activation_ok && link_trigger_type(link) == TRIG_DAMAGE_CALC ? 1 : 0;
  }
  int cpu_choose_attacker(Duel&, int) override { return std::exchange(attacker_choice, 0); }
  int cpu_choose_attack_target(Duel&, int, int) override { return target_choice; }
  bool attacks_directly = true;
  int coin_call = 0;
  bool cpu_attacks_directly(Duel&, int, int) override { return attacks_directly; }
  int cpu_call_coin(Duel&, int, int) override { return coin_call; }
  int cpu_choose_summon_position(Duel&, int, u16, bool, int) override { return position_answer; }
  int cpu_pick_monster(Duel& duel, int player, int excluded, bool) override {
    if (!monster_picks.empty()) {
      const int ref = monster_picks.front();
      monster_picks.erase(monster_picks.begin());
      return ref;
    }
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (!zone_is_empty(duel, player, zone) && make_zone_ref(player, zone) != excluded) return make_zone_ref(player, zone);
    return -1;
  }
};

inline const FlowSteps& summon_battle_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s = recording_steps();
    fill_action_steps(s);
    s.net_message = summon_net_message;
    return s;
  }();
  return steps;
}

class SummonBattleTest : public BoardTest {
 protected:
  SummonBattleTest() {
    queued_effects().clear();
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &summon_battle_steps()};
    duel.rec.state.turn_count = 3;
    duel.rec.state.turn_word = static_cast<u16>(3 << turn_word::kPhaseShift);  // player 0's battle phase
    duel.rec.duel_mode = duel_mode::cpu_bit(0) | duel_mode::cpu_bit(1);
  }

  void pump() { pump_events(duel); }
  // The pointer rests on the card sprite of a place, as the input read
  // leaves it.
  void point_at(int player, int location, int index) {
    ScreenLink& link = duel.rec.screen_link;
    link.flags |= screen_link_flag::kPointerOnSprite;
    link.pointer_player = static_cast<u32>(player);
    link.pointer_location = static_cast<u32>(location);
    link.pointer_index = static_cast<u32>(index);
  }

  // The yes/no request, answered as the request step would.
  void answer_requests() {
    PlayerRequest& r = duel.rec.state.request;
    if (!req_pending(duel)) return;
    ++yes_no_asked;
    r.result[0] = yes_no_answer;
    r.state &= static_cast<u16>(~request_state::kPending);
  }
  // The dialog asked with the duel message: its kind, or -1 when none.
  int asked_dialog() const { return duel.rec.message.dialog_pending ? static_cast<int>(duel.rec.message.dialog_kind) : -1; }

  // Runs a step machine tick by tick until it reports its end; false when
  // it did not end.
  bool run_until(const std::function<bool()>& tick, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      pump();
      answer_requests();
      if (tick()) {
        pump();
        return true;
      }
    }
    return false;
  }
  bool run_summon() {
    return run_until([&] { return summon_run(duel) == 0; });
  }
  bool run_battle(int player = 0) {
    return run_until([&] { return battle_run_step(duel, player) != 0; });
  }
  // Runs the battle up to (not into) the step.
  bool run_battle_to(int step, int player = 0) {
    return run_until([&] {
      if (battle_step(duel) == step && battle_sub_step(duel) == 0) return true;
      battle_run_step(duel, player);
      return false;
    });
  }

  // The CPU attacks from `zone` at `target` (5: directly) once, then ends.
  void attack_once(int zone, int target) {
    rules.attacker_choice = 1 | zone << 4;
    rules.target_choice = target == 5 ? 2 : 1 | target << 7;
  }

  std::vector<DuelEvent> posted(u16 code) const { return events_of(shell.log, code); }
  bool posted_any(u16 code) const { return !posted(code).empty(); }
  // The triggers posted: the last one, or all of an open batch.
  std::vector<Trigger> triggers() const { return listed_triggers(duel); }
  void collect_triggers() { chain_begin_trigger_batch(duel); }
  u16 lp(int player) const { return duel.rec.player(player).life_points; }

  BoardScreen screen;
  MemoryShell shell;
  SummonBattleRules rules;
  u16 yes_no_answer = 0;
  int yes_no_asked = 0;
};

}  // namespace engine::testing
