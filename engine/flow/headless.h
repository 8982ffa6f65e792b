// Neutral neighbours of the engine, so that a duel runs without a screen, a
// shell, card rules or a network: every question is answered at once.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/flow/flow_steps.h"
#include "engine/flow/lan_port.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"

namespace engine {

// A duel screen that shows nothing: no presentation is ever busy, so every
// handler and card-move request runs through its steps without waiting. A
// human side's card choices are answered by `decide_choice` (none: no pick).
class HeadlessScreen : public ScreenPort {
 public:
  int setup_mode = SETUP_SINGLE;
  u16 version = 1100;
  u32 seed = 0;
  std::vector<int> round_results;
  u32 field_flag = 0;
  // Marks the picks of a human side in the choice list (tags, cursor, the
  // count of picks in ui_answer), as the card-choice window would.
  std::function<void(Duel& duel, int player, int kind)> decide_choice;

  int duel_setup_mode() const override { return setup_mode; }
  u32 duel_seed() const override { return seed; }
  void set_duel_seed(u32 s) override { seed = s; }
  u16 duel_version() const override { return version; }
  void record_round_result(int result) override { round_results.push_back(result); }

  void present(const Presentation&) override {}

  bool any_duel_effect_alive() const override { return false; }
  bool any_task_alive() const override { return false; }
  bool is_card_choice_busy() const override { return false; }
  bool is_dialog_alive() const override { return false; }
  bool is_chain_marker_busy() const override { return false; }
  bool is_phase_banner_busy() const override { return false; }
  bool is_attack_effect_busy() const override { return false; }
  bool is_field_view_busy() const override { return false; }
  bool is_overlay_busy() const override { return false; }
  bool is_tutorial_wait_pending() const override { return false; }
  bool are_marks_busy() const override { return false; }
  bool is_life_counter_busy(int) const override { return false; }
  bool sprites_busy() const override { return false; }
  bool card_sprites_busy() const override { return false; }

  int sprite_card(LocationWord) const override { return -1; }
  u16 grave_pile_card(int) const override { return 0; }
  void move_sprite(LocationWord, LocationWord, bool) override {}
  void remove_sprite(LocationWord) override {}
  void swap_sprites(LocationWord, LocationWord) override {}

  void refresh_deck_pile(int) override {}
  void flash_pile_sprite(int, int) override {}
  void set_field_zone_flash(int, int) override {}
  void set_field_flag(u32 mask) override { field_flag = mask; }

  bool chain_marker_add(int, int, int) override { return true; }
  void open_choice_window(Duel& duel, int player, int kind, CardNumber /*card_number*/) override {
    if (decide_choice) decide_choice(duel, player, kind);
  }

  void play_sound_cue(int) override {}
  std::vector<int> help_hints;
  void set_help_hint(int hint_id) override { help_hints.push_back(hint_id); }
  void attack_effect_begin(int) override {}
  void attack_effect_aim(int) override {}
  void attack_effect_hold() override {}
  void start_tribute_effect(int, int) override {}
  void start_fusion_material_effect(int, int, int) override {}
  void clear_tribute_fusion_effects() override {}

  // The human: `input` is answered once per frame, and then its button edges
  // and actions are cleared (the pointer and the focused sprite stay).
  PlayerInput input;
  // The shape on the pointer: an action code + 1, 0 hidden.
  int action_icon = 0;
  PlayerInput read_player_input() override;
  void show_action_menu(int code) override { action_icon = code + 1; }
  void hide_action_menu() override { action_icon = 0; }

  // A plain board of 800 x 600: `lower_player`'s side below, the other side
  // turned about the centre. Every card place has a sprite showing its card
  // (the piles their top card); the board hit test finds zones and piles.
  int lower_player = 0;
  u16 hovered_sprite_card(const Duel& duel) const override;
  void freeze_card_focus() override {}
  int hit_test_board(int x, int y) const override;
  u32 card_screen_pos(int player, int location, int index) const override;
  u32 zone_screen_pos(int player, int location, int index) const override;
  u32 card_picture_size() const override;
  int pick_phase_by_pointer(Duel&) override { return -1; }
  // The response wait as last shown: the places marked, empty when none.
  bool response_waiting = false;
  std::vector<BoardPlace> response_places;
  void show_response_wait(bool waiting, std::span<const BoardPlace> places) override {
    response_waiting = waiting;
    response_places.assign(places.begin(), places.end());
  }

 private:
  // The board never changes shape: the last hit test's answer serves while
  // the pointer and the lower side stay (the engine asks on every tick).
  struct HitTest {
    int x = -1, y = -1, lower_player = -1, hit = -1;
  };
  mutable HitTest last_hit_;
};

// A shell that keeps the replay log in memory: posted events are appended to
// `log`, and a replay is read from `replay` under a cursor.
class MemoryShell : public ShellPort {
 public:
  std::vector<DuelEvent> log;
  std::vector<DuelEvent> replay;
  std::size_t cursor = 0;
  bool shift_held = false;
  // The quick messages shown in the LAN balloons (side, text), and whether
  // each side's balloon is still shown.
  std::vector<std::pair<int, std::string>> quick_messages;
  bool balloon_shown[2] = {false, false};
  // The pointer's glide to a place the keys went to (empty: none), as the
  // game's cursor layer glides it.
  std::function<void(int x, int y)> glide;

  void append_replay_record(const DuelEvent& event) override { log.push_back(event); }
  std::optional<DuelEvent> replay_record() const override {
    if (cursor >= replay.size()) return std::nullopt;
    return replay[cursor];
  }
  void next_replay_record() override { ++cursor; }
  bool is_replay_at_end() const override { return cursor >= replay.size(); }
  void rewind_replay() override { cursor = 0; }

  bool is_shift_held() const override { return shift_held; }
  void show_lan_quick_message(int side, std::string_view text) override { quick_messages.emplace_back(side, text); }
  bool is_lan_balloon_shown(int side) const override { return balloon_shown[side & 1]; }
  int language_index() const override { return 1; }
  void glide_pointer_if_key_input(int x, int y) override {
    if (glide) glide(x, y);
  }
  void bust_up_on_turn_cleanup(int) override {}
  int card_copy_limit(u16) const override { return 3; }
};

// Card rules that know no card: no rule, cannot activate, no pick; the CPU
// ends its turn procedures at once.
class NoRules : public RulesPort {
 public:
  int phase_run_cpu(Duel&) override { return 1; }
  int rule_slots(const Duel&, u16) override { return 0; }
  int run_cost_step(Duel&, ChainLink&, ChainLink*) override { return 1; }
  int run_target_step(Duel&, ChainLink&, ChainLink*) override { return 1; }
  int run_resolve_step(Duel&, ChainLink&, ChainLink*) override { return 0; }
  int can_activate_faceup(Duel&, ChainLink&, ChainLink*) override { return 0; }
  int can_chain_trigger(Duel&, u32, int, int) override { return 0; }
  int check_activation_condition(Duel&, ChainLink&, ChainLink*, int) override { return 0; }
  int check_cost_and_condition(Duel&, ChainLink&, ChainLink*) override { return 0; }
  int player_can_respond(Duel&, ChainLink&, int) override { return 0; }
  int negated_by_state(Duel&, int, int, u16) override { return 0; }
  void step_turn_counters(Duel&, int) override {}
  int run_trigger_checks(Duel&) override { return 0; }
  int aura_destroy_check(Duel&) override { return 0; }
  // Nobody answers: both players pass, which empties the trigger list.
  int response_window(Duel& duel) override {
    trigger_list_set_count(duel.rec.triggers, 0);
    return 1;
  }
  int cpu_respond_to_link(Duel&, int, ChainLink&) override { return 0; }
  int cpu_respond_free(Duel&, int) override { return 0; }
  int equip_target_ok(Duel&, const ChainLink&, ZoneRef) override { return 1; }
  int remote_response_ask(Duel&) override { return 1; }
  int refresh_negations(Duel&) override { return 0; }
  void count_sent_to_grave(Duel&, int, int) override {}
  void count_discards(Duel&, int, int) override {}
  void on_discard(Duel&, int) override {}
  void count_draws(Duel&, int) override {}
  void count_lp_gains(Duel&, int) override {}
  void hand_activation_toll(Duel&, int) override {}
  void standby_counter(Duel&, int, int) override {}
  void build_candidates(Duel&, int, CardNumber, int) override {}
  int cpu_choose_candidate(Duel&, int, u16, int) override { return -1; }
  int cpu_choose_candidates(Duel&, int, u16, int, int) override { return 0; }
  int cpu_pick_hand_card(Duel&, int, bool, bool, bool) override { return -1; }
  int cpu_pick_monster(Duel&, int, int, bool) override { return -1; }
  int cpu_pick_opponent_hand_card(Duel&, int) override { return -1; }
  bool cpu_pays_upkeep(Duel&, int, int) override { return true; }
  int cpu_upkeep_tribute(Duel&, int, int) override { return -1; }
  int cpu_answer_yes_no(Duel&, int, CardNumber) override { return 0; }
  int cpu_declare_type(Duel&, int, u16) override { return -1; }
  int cpu_pick_strongest_monster(Duel&, int, int, int, bool, bool) override { return -1; }
  int cpu_max_monster_value(Duel&, int, int, int, bool, bool) override { return -1; }
  int cpu_pick_equip_target(Duel&, const ChainLink&, int, int, bool) override { return -1; }
  int can_activate_card(Duel&, ChainLink&, ChainLink*) override { return 0; }
  int filter_linked_tribute(Duel&, const ChainLink&, ZoneRef) override { return 0; }
  void on_summon_gain_lp(Duel&, int, int) override {}
  void show_trap_negation(Duel&) override {}
  int cpu_choose_summon_position(Duel&, int, u16, bool, int) override { return 0; }
  int cpu_choose_attacker(Duel&, int) override { return 0; }
  int cpu_choose_attack_target(Duel&, int, int) override { return 0; }
  bool cpu_attacks_directly(Duel&, int, int) override { return true; }
  int cpu_call_coin(Duel&, int, int) override { return 0; }
};

// Two ends of an in-memory LAN session: what one end sends, the other
// receives, in order.
class LoopbackLan : public LanPort {
 public:
  // Makes a connected pair; the first end hosts.
  static std::pair<std::unique_ptr<LoopbackLan>, std::unique_ptr<LoopbackLan>> make_pair();

  bool send(std::span<const u8> payload) override;
  std::size_t receive(std::span<u8> destination) override;
  bool is_host() const override { return host_; }
  bool both_players_present() const override { return shared_->present; }
  void close() override { closed_ = true; }

  // Which end hosts (the first of a pair, until set otherwise).
  void set_host(bool host) { host_ = host; }
  // Drops the peer, as when it leaves the session.
  void disconnect() { shared_->present = false; }
  bool closed() const { return closed_; }
  std::size_t queued() const { return inbox().size(); }

 private:
  struct Shared {
    std::deque<std::vector<u8>> queues[2];
    bool present = true;
  };
  LoopbackLan(std::shared_ptr<Shared> shared, int side) : shared_(std::move(shared)), side_(side), host_(side == 0) {}
  std::deque<std::vector<u8>>& inbox() const { return shared_->queues[side_]; }

  std::shared_ptr<Shared> shared_;
  int side_;
  bool host_;
  bool closed_ = false;
};

// A duel wired to headless neighbours.
struct HeadlessDuel {
  explicit HeadlessDuel(const CardLookup& cards, const FlowSteps* steps = nullptr) {
    duel.io = DuelServices{&cards, &screen, &shell, &rules, nullptr, &screen, steps};
  }
  HeadlessDuel(const HeadlessDuel&) = delete;
  HeadlessDuel& operator=(const HeadlessDuel&) = delete;

  HeadlessScreen screen;
  MemoryShell shell;
  NoRules rules;
  Duel duel;
};

}  // namespace engine
