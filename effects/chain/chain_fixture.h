// Boards for the chain's watchers and the response window.
// WatchersTest: the game's card rules on a board of real cards, player 0's
// main phase; the watchers are called, their events pumped, and life
// points, counters and queued effects read.
// WindowTest: the response window on stand-in rule records, with player 0
// the local human at the pointer (dialogs answered from a script) and
// player 1 a CPU side whose answers the test sets; whole frames run
// through the duel flow.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "effects/cards/card_rules.h"
#include "effects/chain/negation.h"
#include "effects/chain/response_window.h"
#include "effects/chain/watchers.h"
#include "effects/rules/rules_fixture.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/pointer_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/flow/net.h"

namespace effects::testing {

using namespace engine;
using namespace engine::testing;

class WatchersTest : public BoardTest {
 protected:
  WatchersTest() {
    chain_fill_steps(steps);
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &steps};
    duel.rec.state.turn_word = static_cast<u16>(PHASE_MAIN1 << turn_word::kPhaseShift);  // player 0
  }

  void pump() { pump_events(duel); }
  u16 lp(int player) const { return duel.rec.player(player).life_points; }
  const ZoneRecord& zone(int player, int zone) const { return zone_record(duel, player, zone); }
  // Marks the card at the place negated, as the negation refresh would.
  void negate(int player, int zone) { zone_record(duel, player, zone).zone_flags |= zone_flag::kEffectsNegated; }
  std::vector<DuelEvent> posted(u16 code) const { return events_of(shell.log, code); }

  HeadlessScreen screen;
  MemoryShell shell;
  FlowSteps steps;
  CardRules rules;
};

// Stand-in rules whose window is the real one; the CPU side's answer to
// the triggers is set by the test.
class WindowRules : public StandInRules {
 public:
  using StandInRules::StandInRules;
  std::function<int(Duel&, int)> cpu_free;
  std::vector<int> windows_asked;  // the players the window found an answer for, in order

  int response_window(Duel& duel) override { return chain_response_window(duel); }
  int remote_response_ask(Duel& duel) override { return eff_remote_response_ask(duel); }
  int cpu_respond_free(Duel& duel, int player) override {
    windows_asked.push_back(player);
    return cpu_free ? cpu_free(duel, player) : 0;
  }
};

// The pointer's steps, with the LAN messages of the chain and the peer's
// side of a LAN duel.
inline const FlowSteps& window_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s = pointer_steps();
    s.net_message = chain_net_message;
    s.phase_run_remote = phase_run_remote;
    return s;
  }();
  return steps;
}

// One machine's duel with a human at the pointer: the local player is
// `local`, the other side a CPU unless the duel is over the LAN.
struct PointerSeat {
  PointerSeat(RulesPort& rules, int local) {
    static const bool loaded = card_db_load_language(1);
    EXPECT_TRUE(loaded);
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &window_steps()};
    duel.rec.setup.version = 1100;
    duel.rec.duel_mode = static_cast<u8>(local | duel_mode::cpu_bit(opponent_of(local)));
    duel.rec.state.flow_word = DUEL_STATE_RUNNING << 8;
    duel.rec.state.turn_count = 3;
    duel.rec.state.turn_word = static_cast<u16>(PHASE_MAIN1 << turn_word::kPhaseShift);  // player 0's turn
  }

  // The pointer rests on the card sprite of a place.
  void point_at(int player, int location, int index) {
    screen.input.focused = make_location_word(player, location, index);
    duel_read_input(duel);
  }
  // Gives the dialog that opened last its scripted answer.
  void answer_dialog() {
    if (!screen.pending_answer) return;
    duel_answer_request(duel, *screen.pending_answer);
    screen.pending_answer.reset();
  }

  Duel duel;
  RecordingHints hints;
  PointerScreen screen;
  MemoryShell shell;
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { script() = StandInScript{}; }

  // Gives the listed card numbers stand-in records that resolve and answer
  // their condition with yes.
  void set_rules(std::initializer_list<CardNumber> numbers) {
    records.clear();
    for (CardNumber n : numbers) records.push_back(stand_in_record(n, kResolve | kCondition));
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.card_id < b.card_id; });
    table = RuleTable(records);
  }
  // A set trap, ready to be activated.
  void set_trap(int player, int zone, CardNumber number) {
    board.spell(player, zone, number, Face::Down).state |= zone_state::kReady;
  }
  // One frame as the duel screen runs it: the dialog that opened in the
  // last frame closes with its answer, then the engine's frame.
  void frame(u32 commands = 0) {
    seat.answer_dialog();
    input_press_commands(seat.screen.input, commands);
    duel_frame(duel);
  }
  template <typename Done>
  bool run_until(Done done, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  bool at_rest() const {
    const ChainState& c = duel.rec.chain;
    return c.link_count == 0 && c.pending_count == 0 && duel.rec.events.count == 0 &&
           !(duel.rec.triggers.response_word & response_bits::kWindowPending);
  }
  // The human points at his own card and chooses to activate it.
  void choose(int player, int location, int index) {
    ASSERT_TRUE(run_until([&] { return pointing(); })) << "the human was never asked to point";
    seat.point_at(player, location, index);
    frame();
    ASSERT_EQ(duel.rec.state.action_choice[0], action_bit(ACT_ACTIVATE));
    frame(screen_command::kClick);
  }
  bool pointing() const {
    const int window = (duel.rec.triggers.response_word & response_bits::kWindowStepMask) >> response_bits::kWindowStepShift;
    return window == 10 || duel.rec.state.action_choice[1] >> 8 == 2;
  }
  // The CPU chooses its set card at (1, zone) while it is still set.
  static int cpu_chooses_set_card(Duel& d, int player, int zone) {
    const ZoneRecord& z = zone_record(d, player, zone);
    if (player != 1 || card_word_index(z.card) == 0 || zone_face_up(d, player, zone)) return 0;
    record_chosen_action(d, {card_word_index(z.card), 1, LOC_SPELL_ZONE, zone - LOC_SPELL_ZONE, card_word_handle(z.card)});
    return 1;
  }
  // ... as its answer to the triggers.
  void cpu_answers_with(int zone) {
    rules.cpu_free = [zone](Duel& d, int player) { return cpu_chooses_set_card(d, player, zone); };
  }
  // ... as its answer to a chain link.
  void cpu_responds_with(int zone) {
    rules.cpu_response = [zone](Duel& d, int player, ChainLink&) { return cpu_chooses_set_card(d, player, zone); };
  }
  u16 index_of(CardNumber n) const { return board.index_of(n); }
  const std::vector<PointerScreen::Dialog>& dialogs() const { return seat.screen.dialogs; }
  std::vector<std::string> resolved() const {
    std::vector<std::string> out;
    for (const std::string& call : script().calls)
      if (call.starts_with("resolve")) out.push_back(call);
    return out;
  }

  std::vector<CardRuleRecord> records;
  RuleTable table{records};
  WindowRules rules{table};
  PointerSeat seat{rules, 0};
  Duel& duel = seat.duel;
  BoardBuilder board{duel};
};

}  // namespace effects::testing
