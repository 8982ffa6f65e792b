// A duel on the real card tables for the CPU player's judgements: player 1
// is the CPU, player 0 its opponent, on turn 2 (battles allowed) with the
// CPU's rules and the engine's steps.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "effects/cpu/cpu_rules.h"
#include "engine/flow/headless.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {

using namespace engine;
using namespace engine::testing;

inline constexpr int kCpu = 1;
inline constexpr int kHuman = 0;

inline const FlowSteps& cpu_test_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s;
    fill_duel_steps(s);
    return s;
  }();
  return steps;
}

class CpuTest : public BoardTest {
 protected:
  CpuTest() {
    duel.io.screen = &screen;
    duel.io.shell = &shell;
    duel.io.rules = &rules;
    duel.io.steps = &cpu_test_steps();
    prepare_records();
  }

  // An empty board for the next case of a table, and its builder.
  BoardBuilder fresh_board() {
    duel.rec = DuelRecords{};
    prepare_records();
    return BoardBuilder(duel);
  }

  // The hand index of the first card of the number in the player's hand.
  int hand_at(int player, CardNumber number) const { return hand_find_number(duel, player, number); }

  // The board records that the CPU must never change by asking.
  struct Snapshot {
    DuelState state;
    u32 events;
  };
  Snapshot snapshot() const { return {duel.rec.state, duel.rec.events.count}; }
  void expect_unchanged(const Snapshot& before) const {
    EXPECT_EQ(std::memcmp(&before.state, &duel.rec.state, sizeof(DuelState)), 0) << "the board changed";
    EXPECT_EQ(duel.rec.events.count, before.events) << "an event was posted";
    EXPECT_TRUE(shell.log.empty());
  }

  void prepare_records() {
    duel.rec.duel_mode |= duel_mode::cpu_bit(kCpu);
    duel.rec.state.turn_count = 2;
    duel.rec.state.turn_word = static_cast<u16>((duel.rec.state.turn_word & ~turn_word::kTurnPlayer) | kCpu);
  }

  HeadlessScreen screen;
  MemoryShell shell;
  CpuRules rules;
};

}  // namespace effects::testing
