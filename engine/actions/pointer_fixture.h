// The human at the pointer on a board of real cards: the test points at
// places and presses commands through the screen's input, dialogs are
// answered from a script, and whole frames run through the duel flow with
// the chain, the actions and the pointer's steps. Card rules whose
// activation tests the test sets.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions/action_menu.h"
#include "engine/actions/action_steps.h"
#include "engine/actions/actions_fixture.h"
#include "engine/actions/chain.h"
#include "engine/actions/pointer_actions.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/screen_commands.h"

namespace engine::testing {

// The activation tests answer as the test sets them.
class MenuRules : public RecordingRules {
 public:
  MenuRules() { chain_trigger_ok = 0; }  // no pile effect unless a test asks for one
  int activate_card = 0;    // a card from the hand or set
  int activate_faceup = 0;  // an effect of a face-up card
  int respond_mask = 0;     // bit p: player p may answer a chain link

  int can_activate_card(Duel&, ChainLink&, ChainLink*) override { return activate_card; }
  int can_activate_faceup(Duel&, ChainLink&, ChainLink*) override { return activate_faceup; }
  int check_activation_condition(Duel&, ChainLink&, ChainLink*, int) override { return 1; }
  int player_can_respond(Duel&, ChainLink&, int player) override { return (respond_mask >> (player & 1)) & 1; }
};

// A screen whose dialogs close with the next scripted answer (0 when none is
// left) in the frame after they open; it records what it was asked to show.
class PointerScreen : public HeadlessScreen {
 public:
  struct Dialog {
    int kind;
    std::string text;
    int second;  // the yes/no question: 1 when it rests on No
  };
  std::deque<u16> answers;
  std::vector<Dialog> dialogs;
  std::optional<u16> pending_answer;
  std::vector<int> sound_cues;
  std::vector<std::pair<int, int>> flashed_piles;

  void present(const Presentation& what) override {
    if (what.kind != Show::MessageDialog) return;
    dialogs.push_back({what.a, std::string(what.text), what.c});
    u16 answer = 0;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    pending_answer = answer;
  }
  void play_sound_cue(int cue) override { sound_cues.push_back(cue); }
  void flash_pile_sprite(int player, int location) override { flashed_piles.emplace_back(player, location); }
};

// The human's main phase of the tests: the pointer menu each tick.
inline int test_pointer_phase(Duel& duel) {
  act_run_pointer_menu(duel);
  return 0;
}

inline const FlowSteps& pointer_steps() {
  static const DuelStep table[] = {test_pointer_phase};
  static const FlowSteps steps = [] {
    FlowSteps s;
    chain_fill_steps(s);
    fill_action_steps(s);
    fill_pointer_steps(s);
    s.run_dialog = duel_run_dialog;
    s.human_phase_table = table;
    return s;
  }();
  return steps;
}

class PointerTest : public BoardTest {
 protected:
  PointerTest() {
    static const bool loaded = card_db_load_language(1);
    EXPECT_TRUE(loaded);
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &pointer_steps()};
    duel.rec.setup.version = 1100;
    duel.rec.duel_mode = duel_mode::cpu_bit(1);  // player 0 is the local human
    duel.rec.state.flow_word = DUEL_STATE_RUNNING << 8;
    duel.rec.state.turn_count = 3;
    turn_in_phase(0, PHASE_MAIN1);
  }

  // The pointer rests on the card sprite of a place (read at once).
  void point_at(int player, int location, int index) {
    screen.input.focused = make_location_word(player, location, index);
    duel_read_input(duel);
  }
  // The pointer over a board position with no sprite under it.
  void point_at_screen(int x, int y) {
    screen.input.focused = -1;
    screen.input.x = x;
    screen.input.y = y;
    duel_read_input(duel);
  }
  // The commands of the next read.
  void press(u32 commands) { input_press_commands(screen.input, commands); }

  // One frame as the duel screen runs it: the dialog that opened in the last
  // frame closes with its answer, then the engine's frame.
  void frame(u32 commands = 0) {
    if (screen.pending_answer) {
      duel_answer_request(duel, *screen.pending_answer);
      screen.pending_answer.reset();
    }
    press(commands);
    duel_frame(duel);
  }
  // Frames until `done` holds; false when they ran out.
  template <typename Done>
  bool run_until(Done done, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  // What the menu offers for the pointer's place.
  u16 offered() {
    act_pointer_actions(duel);
    return duel.rec.state.action_choice[0];
  }
  int last_hint() const { return hints.hints.empty() ? -1 : hints.hints.back(); }

  std::vector<DuelEvent> posted(u16 code) const { return events_of(shell.log, code); }

  PointerScreen screen;
  MemoryShell shell;
  MenuRules rules;
};

}  // namespace engine::testing
