/*
 * Runs a duel as a state machine: start, running and end handlers, picked by the high byte of
 * flow_word. duel_start fixes the setup, the seed and the mode bits and then has duel_init clear
 * the records and shuffle the decks; after that duel_frame is called until it returns 1. A tick
 * gives the card-move request and the event pump the first turn and reaches the handler when both
 * are idle, so what a handler posts is played before it runs again. The high byte of phase_word
 * holds the step inside a state, the low byte the place in the human phase table.
 */
#include "engine/flow/duel_flow.h"

#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/net.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"
#include "engine/flow/win_check.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/deck.h"
#include "engine/state/flags.h"

namespace engine {

namespace {

// Stands in when duel.io.steps is null, so callers can read step fields without testing the
// pointer. It has static lifetime because steps() returns a reference to it.
const FlowSteps kNoSteps{};

const FlowSteps& steps(const Duel& duel) { return duel.io.steps ? *duel.io.steps : kNoSteps; }

u8 top_state(const Duel& duel) { return static_cast<u8>(duel.rec.state.flow_word >> 8); }
u8 state_step(const Duel& duel) { return static_cast<u8>(duel.rec.state.phase_word >> 8); }
void set_state_step(Duel& duel, u8 step) {
  u16& w = duel.rec.state.phase_word;
  w = static_cast<u16>((w & 0x00FF) | (step << 8));
}

// Advances the top-level state: its index rises, the step is cleared.
void advance_top_state(Duel& duel) {
  // The low bytes of both words survive: flow_word 0x0100 becomes 0x0200, and a phase_word of
  // 0x0103 becomes 0x0003. Clearing the step lets the next state begin at its step 0.
  auto& s = duel.rec.state;
  s.flow_word = static_cast<u16>(s.flow_word + 0x100);
  s.phase_word &= 0x00FF;
}

using StateHandler = int (*)(Duel&);
// Indexed by DuelTopState, so the entries must keep the order of that enum.
constexpr StateHandler kDuelStateTable[] = {duel_state_start, duel_state_running, duel_state_end, nullptr};


// The player who won by a special win: the local player when he has the
// flag, otherwise the opponent.
int special_winner(const Duel& duel, u8 flag) {
  // With the flag on both sides the local player is returned; a caller must have checked that at
  // least one side has it.
  const int local = duel.rec.local_player();
  return (duel.rec.player(local).loss_flags & flag) ? local : opponent_of(local);
}

bool either_has(const Duel& duel, u8 flag) {
  return (duel.rec.player(0).loss_flags & flag) || (duel.rec.player(1).loss_flags & flag);
}

}  // namespace

void duel_start(Duel& duel, int local_player, int first_player, u32 seed) {
  auto& rec = duel.rec;
  ScreenPort& screen = *duel.io.screen;
  rec.setup = DuelSetup{screen.duel_setup_mode(), screen.duel_version(), seed};
  // The setup, the seed and the mode bits must stand before duel_init, which keeps them and reads
  // the setup mode and the first-player bit.
  rec.random.seed(seed);
  rec.screen_commands = 0;
  rec.duel_mode = static_cast<u32>((first_player & 1) << 3 | (local_player & 1));
  rec.duel_mode |= duel_mode::cpu_bit(opponent_of(local_player));
  // Old duels have the CPU at player 1 whoever is local. With local player 1 and first player 1
  // the bits go from 0x00B to 0x00D.
  if (rec.setup.version < kOldDuelVersion) {
    rec.duel_mode &= ~duel_mode::cpu_bit(0);
    rec.duel_mode |= duel_mode::cpu_bit(1);
  }
  switch (rec.setup.mode) {
    case SETUP_LAN: rec.duel_mode &= ~duel_mode::kCpuBits; break;
    case SETUP_REPLAY_FILE: case SETUP_REPLAY_5: case SETUP_TUTORIAL: rec.duel_mode |= duel_mode::kReplay; break;
    case SETUP_TWO_CPU: rec.duel_mode |= duel_mode::kCpuBits; break;
    default: break;
  }
  duel_init(duel);
  // Flipped after the duel is set up, so only the side it is watched from changes: the
  // first-player bit, and with it the shuffle order, stays.
  if (rec.setup.mode == SETUP_REPLAY_FILE && duel.io.shell->is_shift_held()) rec.duel_mode ^= duel_mode::kLocalPlayer;
}

int duel_init(Duel& duel) {
  auto& rec = duel.rec;
  duel.board_edited();
  rec.state = DuelState{};
  rec.screen_link = ScreenLink{};
  rec.choice_list = ChoiceList{};
  rec.ui_answer = 0;
  rec.events = EventQueue{};
  rec.summon = SummonRecord{};
  rec.cpu = CpuWork{};
  rec.battle = BattleRecord{};
  rec.triggers = TriggerList{};
  rec.chain = ChainState{};
  rec.life_point_changes = {};
  rec.scratch = EventScratch{};
  rec.request_counter = 0;
  rec.stall = StallWatch{};
  rec.progress = ProgressWatch{};
  rec.fault = EngineFaultRecord{};
  // A LAN duel keeps its net record as it stands, while any other mode starts with an empty one.
  if (rec.setup.mode == SETUP_LAN) {
    rec.state.turn_word |= turn_word::kLanDuel;
  } else {
    rec.net = NetDuelState{};
  }
  deck_load(duel, 0);
  deck_load(duel, 1);
  const int first = (rec.duel_mode & duel_mode::kFirstPlayer) ? 1 : 0;
  // The starting player's deck is shuffled first whatever his number, so the order does not depend
  // on who is local.
  deck_shuffle(duel, first, 8);
  deck_shuffle(duel, opponent_of(first), 8);
  rec.player(0).life_points = kStartingLifePoints;
  rec.player(1).life_points = kStartingLifePoints;
  return 1;
}

int duel_frame(Duel& duel) {
  run_step(steps(duel).read_input, duel);
  return duel_tick(duel);
}

int duel_tick(Duel& duel) {
  auto& rec = duel.rec;
  // The bound is tested before the table is read; from DUEL_STATE_OVER on there is no handler and
  // the tick reports the end.
  const StateHandler handler = top_state(duel) < DUEL_STATE_OVER ? kDuelStateTable[top_state(duel)] : nullptr;
  if (!handler || rec.fault.kind != EngineFault::None) {
    // Playback stops counting as a replay once the duel is over or has faulted.
    rec.duel_mode &= ~duel_mode::kReplay;
    return 1;
  }
  if (rec.is_lan() && !net_receive(duel)) return 1;
  if (!duel.io.screen->is_card_choice_busy()) run_step(steps(duel).screen_commands, duel);
  // The order matters: a move request that did work keeps the pump from being asked in this tick,
  // and the fault is tested last because either call may have raised one. The handler is then
  // skipped and the next tick returns 1.
  if (!duel_run_move_request(duel) && !evt_pump(duel) && rec.fault.kind == EngineFault::None) {
    if (handler(duel)) advance_top_state(duel);
  }
  duel.io.screen->set_field_flag(duel_closed_zone_mask(duel));
  return 0;
}

// Keeps the same order as the core of duel_tick, but leaves the replay bit alone and sends no
// closed-zone mask to the screen.
int duel_tick_rules(Duel& duel) {
  const StateHandler handler = top_state(duel) < DUEL_STATE_OVER ? kDuelStateTable[top_state(duel)] : nullptr;
  if (!handler || duel.rec.fault.kind != EngineFault::None) return 1;
  if (!duel_run_move_request(duel) && !evt_pump(duel) && duel.rec.fault.kind == EngineFault::None) {
    if (handler(duel)) advance_top_state(duel);
  }
  return 0;
}

int duel_get_result(const Duel& duel) {
  return (duel.rec.state.turn_word & turn_word::kResultMask) >> turn_word::kResultShift;
}

DuelEnding duel_get_ending(const Duel& duel) {
  if (duel_get_result(duel) == DUEL_RESULT_NONE) return DuelEnding::Undecided;
  const auto& rec = duel.rec;
  if (rec.duel_mode & duel_mode::kSurrendered) return DuelEnding::Surrender;
  // Tested before the special wins: a side that decked out while someone holds the five pieces
  // still gives DeckOut.
  if (either_has(duel, loss_flag::kDeckedOut)) return DuelEnding::DeckOut;
  if (either_has(duel, loss_flag::kFivePieces | loss_flag::kLetterWin)) return DuelEnding::SpecialWin;
  if (rec.player(0).life_points == 0 || rec.player(1).life_points == 0) return DuelEnding::LifePoints;
  return DuelEnding::Stalemate;
}

const EngineFaultRecord& duel_get_fault(const Duel& duel) { return duel.rec.fault; }

const char* engine_fault_name(EngineFault kind) {
  switch (kind) {
    case EngineFault::None: return "no fault";
    case EngineFault::QueueFull: return "the event queue overflowed";
    case EngineFault::InvalidEvent: return "an event from outside failed its check";
    case EngineFault::PostedInvalidEvent: return "an event posted outside its description";
    case EngineFault::Stalled: return "a turn went on without the duel moving on";
  }
  return "an unknown fault";
}

int duel_state_start(Duel& duel) {
  auto& rec = duel.rec;
  rec.state.field_state &= ~field_state::kDecided;
  const int first = (rec.duel_mode & duel_mode::kFirstPlayer) ? 1 : 0;
  rec.state.turn_word = static_cast<u16>((rec.state.turn_word & ~turn_word::kTurnPlayer) | first);
  // A replay posts no opening of its own; its events come from the log, and the state moves on at
  // once.
  if (rec.is_replay()) {
    rec.duel_mode &= ~duel_mode::kReplayExhausted;
    duel_feed_replay(duel, false);
    return 1;
  }
  // Of two LAN machines, the one whose local player starts posts the opening; the other goes
  // straight on.
  if (rec.is_lan() && first != rec.local_player()) return 1;
  // Step 1 is reached when the pump is idle again, so the opening has been played by the time the
  // duel starts running.
  if (state_step(duel) != 0) return 1;
  evt_post(duel, event_code_word(EVT_DUEL_START, 0));
  evt_post(duel, event_code_word(EVT_DUEL_OPENING, 0));
  evt_post(duel, event_code_word(EVT_DRAW, first), 0, 5, 0);
  evt_post(duel, event_code_word(EVT_DRAW, opponent_of(first)), 0, 5, 0);
  set_state_step(duel, 1);
  return 0;
}

int duel_state_running(Duel& duel) {
  auto& rec = duel.rec;
  if (rec.is_replay()) return (rec.duel_mode & duel_mode::kReplayExhausted) ? 1 : 0;
  if ((rec.net.flags & net_flag::kEndExchanged) || (rec.state.field_state & field_state::kDecided)) return 1;
  // A rule step posts the board's changes as events, which are played in the
  // ticks after it: no card comes into a zone while the census lasts.
  const BoardCensusScope census(duel);
  const FlowSteps& s = steps(duel);
  // The first step that reports work takes the whole tick. The win check, the progress watch and
  // the phase drivers are reached when none of them has anything to do.
  for (DuelStep step : {s.run_dialog, s.req_process, s.summon_run, s.run_action_menu, s.chain_run,
                        s.chain_collect_triggers}) {
    if (run_step(step, duel)) return 0;
  }
  if (duel_check_win(duel) || duel_check_progress(duel)) return 1;
  const int turn = rec.turn_player();
  if (rec.is_cpu(turn)) {
    duel.io.rules->phase_run_cpu(duel);
  } else if (rec.is_lan() && turn != rec.local_player()) {
    run_step(s.phase_run_remote, duel);
  } else {
    phase_run_human(duel);
  }
  return 0;
}

bool duel_end_awaits_peer(const Duel& duel) {
  return duel.rec.is_lan() && top_state(duel) == DUEL_STATE_END && !(duel.rec.net.flags & net_flag::kEndExchanged) &&
         !net_link_broken(duel);
}

// Does nothing unless the wait is on. Setting kEndExchanged makes duel_state_end return 1 when it
// next runs.
void duel_end_without_peer(Duel& duel) {
  if (!duel_end_awaits_peer(duel)) return;
  if (state_step(duel) >= 2) {
    // Its events played on both boards and its end told: the result stands.
    duel.rec.net.flags |= net_flag::kEndExchanged;
  } else {
    // Its last events never reached the peer's board: the link breaks.
    net_abort(duel);
  }
}

int duel_state_end(Duel& duel) {
  auto& rec = duel.rec;
  if (rec.is_lan() && (rec.net.flags & net_flag::kEndExchanged)) return 1;
  const int result = duel_get_result(duel);
  switch (state_step(duel)) {
    case 0:
      if (either_has(duel, loss_flag::kFivePieces))
        evt_post(duel, event_code_word(EVT_ORMATH_WIN, special_winner(duel, loss_flag::kFivePieces)));
      if (either_has(duel, loss_flag::kLetterWin))
        evt_post(duel, event_code_word(EVT_TESK_WIN, special_winner(duel, loss_flag::kLetterWin)));
      duel.io.screen->record_round_result(result);
      if (result != DUEL_RESULT_NONE)
        evt_post(duel, event_code_word(EVT_DUEL_END, rec.local_player()), static_cast<u16>(result - 1));
      set_state_step(duel, 1);
      return 0;
    case 1:
      if (rec.events.count > 0) return 0;
      if (!rec.is_lan()) return 1;
      // Sent after the queue has emptied, so the peer is told of the end behind the last events.
      // Step 2 then waits for kEndExchanged, tested at the top.
      net_send3(duel, NET_DUEL_END, static_cast<u16>(result), 0, 0);
      set_state_step(duel, 2);
      return 0;
    default:
      return 0;
  }
}

int phase_run_human(Duel& duel) {
  const auto table = steps(duel).human_phase_table;
  u16& word = duel.rec.state.phase_word;
  const std::size_t index = word & 0xFF;
  if (index >= table.size() || !table[index]) return 1;
  // Writing index + 1 also clears the step in the high byte, so 0x0500 becomes 0x0001. The index
  // was read before the call, so a finished procedure cannot choose its successor through the low
  // byte.
  if (table[index](duel)) word = static_cast<u16>(index + 1);
  return 0;
}

}  // namespace engine
