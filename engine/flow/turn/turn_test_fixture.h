// Duels for the turn and request tests on the real card tables: a scripted
// human at the dialogs, the pointer and the phase indicator, and the simple
// CPU decision source for the CPU side.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions/actions_fixture.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_playback.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/turn/phases.h"
#include "engine/flow/turn/requests.h"
#include "engine/flow/turn/simple_cpu_fixture.h"
#include "engine/state/board_fixture.h"

namespace engine::testing {

// The human of a test: answers each dialog with the next scripted answer (0
// when none is left), discards the scripted hand cards while the card-list
// dialog is open, and picks phases with `phase_pick`.
//
class ScriptedScreen : public HeadlessScreen {
 public:
  std::deque<u16> answers;
  std::deque<int> discards;  // hand indexes, in order
  std::function<int(Duel&)> phase_pick;
  // Commands given in every frame (a held confirm).
  u32 commands_each_frame = 0;
  bool card_list_open = false;
  std::vector<int> sound_cues;
  // The turn player and his hand count at each turn change.
  std::vector<std::pair<int, int>> turn_changes;
  const Duel* duel = nullptr;

  bool is_card_choice_busy() const override { return card_list_open; }
  int pick_phase_by_pointer(Duel& duel) override { return phase_pick ? phase_pick(duel) : -1; }
  void play_sound_cue(int cue) override { sound_cues.push_back(cue); }

  // The message dialogs presented, in order.
  struct Dialog {
    int kind;
    std::string message;
    int value;
    int second;
  };
  std::vector<Dialog> dialogs;

  void present(const Presentation& what) override {
    if (what.kind == Show::PhaseIndicator && what.a == -1 && duel) {
      const int ended = opponent_of(duel->rec.turn_player());  // the turn has already passed
      turn_changes.emplace_back(ended, duel->rec.player(ended).hand_count);
    }
    if (what.kind != Show::MessageDialog) return;
    dialogs.push_back({what.a, std::string(what.text), what.b, what.c});
    if (what.a == DLG_CARD_LIST) {
      card_list_open = true;
      return;
    }
    if (what.a == DLG_OK) return;  // closed without an answer
    u16 answer = 0;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    pending_answer = answer;
  }
  // The dialog closes with its answer in the frame after it opened.
  std::optional<u16> pending_answer;

  // One frame of the open card-list dialog, as the screen runs it.
  void frame(Duel& duel) {
    if (pending_answer) {
      duel_answer_request(duel, *pending_answer);
      pending_answer.reset();
    }
    press(commands_each_frame);
    if (!card_list_open) return;
    if (!discards.empty() && duel.rec.events.count == 0) {
      point_at(duel, duel.rec.local_player(), LOC_HAND, discards.front());
      duel.rec.screen_commands |= screen_command::kClick;
    }
    const int before = req_dialog_count(duel);
    if (req_dialog_discard_step(duel)) {
      card_list_open = false;
      leave_sprite(duel);  // the pointer leaves the hand with the dialog
    }
    if (req_dialog_count(duel) != before) discards.pop_front();
  }

  // The pointer rests on the card sprite of a place: in the input of the
  // next frames, and at once for the steps run before the next read.
  void point_at(Duel& duel, int player, int location, int index) {
    input.focused = make_location_word(player, location, index);
    ScreenLink& link = duel.rec.screen_link;
    link.flags |= screen_link_flag::kPointerOnSprite;
    link.pointer_player = static_cast<u32>(player);
    link.pointer_location = static_cast<u32>(location);
    link.pointer_index = static_cast<u32>(index);
  }
  void leave_sprite(Duel& duel) {
    input.focused = -1;
    duel.rec.screen_link.flags &= static_cast<u16>(~screen_link_flag::kPointerOnSprite);
  }
  // The screen commands of the next frame's input.
  void press(u32 commands) { input_press_commands(input, commands); }

};

inline const FlowSteps& turn_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s;
    fill_duel_steps(s);
    return s;
  }();
  return steps;
}

class TurnTest : public BoardTest {
 protected:
  TurnTest() {
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &turn_steps()};
    duel.rec.setup.version = 1100;
    screen.duel = &duel;
    static const bool loaded = card_db_load_language(1);
    EXPECT_TRUE(loaded);
  }

  // Player 0 is the local human; the listed player is played by the CPU.
  void make_cpu(int player) { duel.rec.duel_mode |= duel_mode::cpu_bit(player); }
  // Starts the turn of a player at a turn step.
  void turn_of(int player, int step, int turn_count = 1) {
    duel.rec.state.turn_word = static_cast<u16>((duel.rec.state.turn_word & ~turn_word::kTurnPlayer) | player);
    duel.rec.state.phase_word = static_cast<u16>(step);
    duel.rec.state.turn_count = static_cast<u16>(turn_count);
    duel.rec.state.flow_word = DUEL_STATE_RUNNING << 8;
  }

  // Runs frames as the duel screen does; stops when `done` holds or the duel
  // is over. False when the frames ran out.
  bool run(const std::function<bool()>& done, int frames = 20000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      screen.frame(duel);
      const int over = duel_frame(duel);
      duel.rec.screen_commands = 0;
      if (over) return done();
    }
    return false;
  }

  // Runs the request step alone (and the events it posts) until it is done.
  // `expect_done` false: the request may still wait afterwards.
  void run_request(int frames = 200, bool expect_done = true) {
    for (int i = 0; i < frames && (req_pending(duel) || screen.card_list_open); ++i) {
      screen.frame(duel);
      duel_read_input(duel);
      if (!duel_run_move_request(duel) && !evt_pump(duel)) {
        if (!duel_run_dialog(duel)) req_process(duel);
      }
      duel.rec.screen_commands = 0;
    }
    pump();
    if (expect_done) {
      EXPECT_FALSE(req_pending(duel)) << "the request did not end";
    }
  }
  void pump() { pump_events(duel); }

  std::vector<u16> codes() const {
    std::vector<u16> out;
    for (const DuelEvent& e : shell.log) out.push_back(event_code(e));
    return out;
  }
  std::vector<DuelEvent> posted(u16 code) const {
    std::vector<DuelEvent> out;
    for (const DuelEvent& e : shell.log)
      if (event_code(e) == code) out.push_back(e);
    return out;
  }
  const PlayerRequest& request() const { return duel.rec.state.request; }

  ScriptedScreen screen;
  MemoryShell shell;
  SimpleCpuRules rules;
};

}  // namespace engine::testing
