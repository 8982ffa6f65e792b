// Cost and target machines run on a board of real cards: player 0 is the
// local human, player 1 a CPU side; the test calls a machine tick by tick
// and plays the human's part (dialog answers, the pointer, confirm and
// cancel) before each tick.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "effects/cards/card_rule_table.h"
#include "effects/cpu/cpu_rules.h"
#include "effects/rules/rule_slots.h"
#include "effects/targets/target_ops.h"
#include "engine/cards/card_db.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/screen_commands.h"
#include "engine/state/board_fixture.h"
#include "engine/state/chain_state.h"

namespace effects::testing {

using namespace engine;
using namespace engine::testing;

inline constexpr int kHuman = 0;
inline constexpr int kCpu = 1;

// One tick of the human's part.
struct Input {
  std::optional<u16> answer = std::nullopt;  // the answer of the open dialog
  int point_player = -1;      // the place under the pointer
  int point_location = -1;
  int point_index = 0;
  bool confirm = false;
  bool cancel = false;
};
inline Input answer(u16 a) { return Input{.answer = a}; }
inline Input wait() { return Input{}; }
inline Input pick(int player, int zone) {
  const int location = zone < 5 ? LOC_MONSTER_ZONE : zone < 10 ? LOC_SPELL_ZONE : LOC_FIELD_ZONE;
  return Input{.point_player = player, .point_location = location, .point_index = zone - location, .confirm = true};
}
inline Input pick_hand(int player, int index) {
  return Input{.point_player = player, .point_location = LOC_HAND, .point_index = index, .confirm = true};
}
inline Input cancel() { return Input{.cancel = true}; }

class MachineTest : public BoardTest {
 protected:
  MachineTest() {
    // The English texts, so that the words a machine shows are the words a
    // player reads.
    static const bool loaded = card_db_load_language(LANG_ENGLISH);
    EXPECT_TRUE(loaded);
    duel.io.screen = &screen;
    duel.io.shell = &shell;
    duel.io.rules = &rules;
    prepare();
  }

  BoardBuilder fresh_board() {
    duel.rec = DuelRecords{};
    prepare();
    return BoardBuilder(duel);
  }
  void prepare() {
    duel.rec.duel_mode |= duel_mode::cpu_bit(kCpu);
    duel.rec.state.turn_count = 2;
    duel.rec.state.turn_word = static_cast<u16>(2 << turn_word::kPhaseShift);  // player 0's main phase 1
    for (int p = 0; p < 2; ++p) duel.rec.player(p).life_points = 8000;
  }

  // A link of the card for the player, from a zone or LOC_HAND, with the
  // handle of the card standing there.
  ChainLink link_of(CardNumber number, int player, int location, int kind = SOURCE_CARD) const {
    ChainLink link{};
    link.card = index_of(number);
    link_set_location(link, player, location);
    link_set_source_kind(link, kind);
    if (location <= kFieldZone) link_set_handle(link, card_word_handle(zone_record(duel, player, location).card));
    return link;
  }

  const CardRuleRecord& record(CardNumber number) const {
    const CardRuleRecord* r = card_rule_table().record_of(duel, index_of(number));
    EXPECT_NE(r, nullptr) << number;
    return *r;
  }

  // Runs the cost (cost = true) or target machine from its first step: the
  // inputs one per tick, then quiet ticks up to `limit`; the answer, 0 when
  // it still waits.
  int run(CardNumber number, bool cost, ChainLink& link, std::vector<Input> inputs = {}, int limit = 40,
          ChainLink* below = nullptr) {
    const CardRuleRecord& r = record(number);
    const auto machine = cost ? r.cost : r.select_target;
    EXPECT_NE(machine, nullptr) << number;
    if (!machine) return 0;
    if (cost) {
      chain_set_cost_step(duel.rec.chain, 0);
    } else {
      duel.rec.chain.activation_step = 0;
    }
    ticks = 0;
    for (std::size_t i = 0; i < inputs.size() || ticks < limit; ++i) {
      apply(i < inputs.size() ? inputs[i] : Input{});
      ++ticks;
      const int answer = cost ? machine(duel, link, below) : rules.run_target_step(duel, link, below);
      if (answer != 0) return answer;
      if (i >= inputs.size() && ticks >= limit) break;
    }
    return 0;
  }
  int run_cost(CardNumber number, ChainLink& link, std::vector<Input> inputs = {}, int limit = 40) {
    return run(number, true, link, std::move(inputs), limit);
  }
  int run_target(CardNumber number, ChainLink& link, std::vector<Input> inputs = {}, int limit = 40,
                 ChainLink* below = nullptr) {
    return run(number, false, link, std::move(inputs), limit, below);
  }

  void apply(const Input& in) {
    duel.rec.screen_commands = 0;
    if (in.answer) {
      duel.rec.ui_answer = *in.answer;
      duel.rec.message.dialog_pending = false;
    }
    ScreenLink& s = duel.rec.screen_link;
    if (in.point_player >= 0) {
      s.pointer_player = static_cast<u32>(in.point_player);
      s.pointer_location = static_cast<u32>(in.point_location);
      s.pointer_index = static_cast<u32>(in.point_index);
      s.flags |= screen_link_flag::kPointerOnSprite;
    } else {
      s.flags &= static_cast<u16>(~screen_link_flag::kPointerOnSprite);
    }
    if (in.confirm) duel.rec.screen_commands |= screen_command::kClick;
    if (in.cancel) duel.rec.screen_commands |= screen_command::kCancel;
  }

  // The zone refs the link's targets name.
  std::vector<ZoneRef> targets(const ChainLink& link) const {
    std::vector<ZoneRef> out;
    for (int i = 0; i < link_target_count(link); ++i) out.push_back(eff_link_target(link, i));
    return out;
  }
  std::vector<u16> words(const ChainLink& link) const {
    return {link.targets.begin(), link.targets.begin() + link_target_count(link)};
  }
  int events_of(u16 code) const {
    int n = 0;
    for (std::size_t i = 0; i < duel.rec.events.count; ++i)
      if (event_code(duel.rec.events.events[i]) == code) ++n;
    return n;
  }
  const std::string& message() const { return duel.rec.message.text; }

  // What a machine that backs out must leave as it was.
  struct Snapshot {
    std::array<PlayerBlock, 2> players;
    u16 events;
  };
  Snapshot snapshot() const { return {{duel.rec.player(0), duel.rec.player(1)}, duel.rec.events.count}; }
  void expect_unchanged(const Snapshot& before) const {
    for (int p = 0; p < 2; ++p)
      EXPECT_EQ(std::memcmp(&before.players[static_cast<std::size_t>(p)], &duel.rec.player(p), sizeof(PlayerBlock)), 0)
          << "player " << p << "'s board changed";
    EXPECT_EQ(duel.rec.events.count, before.events) << "an event was posted";
  }

  HeadlessScreen screen;
  MemoryShell shell;
  CpuRules rules;  // the CPU answers for its side as in a duel
  int ticks = 0;
};

}  // namespace effects::testing
