// Resolve machines run on a board of real cards as the engine runs them:
// from step 128, one call per tick, every posted event played before the
// next call. Player 0 is the local human, player 1 a CPU side.
#pragma once

#include <algorithm>
#include <vector>

#include "effects/resolve/resolve_ops.h"
#include "effects/targets/machines_fixture.h"
#include "engine/actions/summon.h"
#include "engine/flow/card_requests.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/turn/requests.h"

namespace effects::testing {

// How many cards of the number a pile holds.
inline int count_of(const std::vector<CardNumber>& pile, CardNumber number) {
  return static_cast<int>(std::ranges::count(pile, number));
}

// The effects the board operations queue (a flip effect, a position
// change), in order.
inline std::vector<PackedTriggerWord>& queued_effects() {
  static std::vector<PackedTriggerWord> words;
  return words;
}
inline const FlowSteps& queue_recording_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s;
    s.chain_add_triggered = [](Duel&, PackedTriggerWord word, CardHandle, u32) {
      queued_effects().push_back(word);
      return 1;
    };
    return s;
  }();
  return steps;
}

class ResolveTest : public MachineTest {
 protected:
  ResolveTest() {
    duel.io.steps = &queue_recording_steps();
    queued_effects().clear();
  }

  // Requests a machine posts are answered as the duel answers them (set it
  // only where every asked side is a CPU: a human's would wait).
  bool run_requests = false;
  // Both sides played by the CPU, their requests answered as in a duel.
  void both_cpu() {
    duel.rec.duel_mode |= duel_mode::cpu_bit(kHuman) | duel_mode::cpu_bit(kCpu);
    run_requests = true;
  }

  // A fresh board with nothing posted yet.
  BoardBuilder fresh_board() {
    shell.log.clear();
    queued_effects().clear();
    return MachineTest::fresh_board();
  }

  // Plays every posted event, and a summon a machine started.
  void play_events() {
    for (int tick = 0; tick < 5000; ++tick) {
      const int busy = evt_pump(duel);
      duel_run_move_request(duel);
      if (busy || duel.rec.events.count != 0) continue;
      if (run_requests && req_process(duel)) continue;
      if (!summon_run(duel)) return;
    }
    ADD_FAILURE() << "the events did not run out";
  }

  // Runs the card's resolve machine for the link from its first step, the
  // inputs one per tick; the number of calls until it finished, 0 when it
  // still ran after `limit` calls.
  int resolve(CardNumber number, ChainLink& link, std::vector<Input> inputs = {}, int limit = 40,
              ChainLink* below = nullptr) {
    const auto machine = record(number).resolve;
    EXPECT_NE(machine, nullptr) << number;
    if (!machine) return 0;
    duel.rec.chain.effect_step = kEffectStepStart;
    for (int tick = 0; tick < limit; ++tick) {
      apply(static_cast<std::size_t>(tick) < inputs.size() ? inputs[static_cast<std::size_t>(tick)] : Input{});
      const u16 next = machine(duel, link, below) & 0xFF;
      u16& word = duel.rec.chain.effect_step;
      word = static_cast<u16>((word & 0xFF00) | next);
      play_events();
      if (next == 0) return tick + 1;
    }
    return 0;
  }

  // A link of the card with its targets, in order.
  ChainLink targeting(CardNumber number, int player, int location, std::initializer_list<std::pair<int, int>> zones,
                      int kind = SOURCE_CARD) {
    ChainLink link = link_of(number, player, location, kind);
    for (auto [p, z] : zones) eff_add_target(link, eff_zone_target_word(duel, p, z));
    return link;
  }

  CardNumber zone_number(int player, int zone) const { return number_at(player, zone, 0); }
  bool face_up(int player, int zone) const { return zone_record(duel, player, zone).state & zone_state::kFaceUp; }
  bool defence(int player, int zone) const { return zone_record(duel, player, zone).state & zone_state::kDefence; }
  std::vector<CardNumber> pile(int player, int location) const {
    std::vector<CardNumber> out;
    for (int i = 0; i < loc_count(duel, player, location); ++i) out.push_back(number_at(player, location, i));
    return out;
  }
  int life(int player) const { return duel.rec.player(player).life_points; }
  // The posted events of one code, in order.
  std::vector<DuelEvent> posted(u16 code) const {
    std::vector<DuelEvent> out;
    for (const DuelEvent& e : shell.log)
      if (event_code(e) == code) out.push_back(e);
    return out;
  }
};

}  // namespace effects::testing
