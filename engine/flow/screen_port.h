// What the engine asks of the duel screen: its event handlers, the busy tests
// it waits on, card moves, card choices, presentations, geometry and the duel
// setup values. HeadlessScreen (headless.h) answers everything at once.
#pragma once

#include <string_view>

#include "engine/state/duel.h"

namespace engine {

// A duel dialog the engine asks the screen to open with the current message.
// The values are those the dialog of the kind takes: for the icon choice of
// six, the count and the allowed mask; for the two-card choice, the card
// index and its flag; for the card choice, its mode's value.
struct DialogRequest {
  int kind = 0;  // DLG_OK ... DLG_RITUAL
  std::string_view message;
  int value = 0;
  int second = 0;
};

class ScreenPort : public HelpHintSink {
 public:
  virtual ~ScreenPort() = default;

  // Duel setup.
  virtual int duel_setup_mode() const = 0;
  virtual u32 duel_seed() const = 0;
  virtual void set_duel_seed(u32 seed) = 0;
  virtual u16 duel_version() const = 0;
  virtual void record_round_result(int result) = 0;

  // Plays the current event of a code the screen owns, one step per call,
  // under the handler contract of the event pump: clear play_step's running
  // bit when done.
  virtual void play_event(Duel& duel) = 0;

  // Busy tests.
  virtual bool any_duel_effect_alive() const = 0;
  virtual bool is_card_choice_busy() const = 0;
  virtual bool is_chain_marker_busy() const = 0;
  virtual bool is_phase_banner_busy() const = 0;

  // Runs one frame of the card-move request in ScreenLink; true while one is
  // pending.
  virtual bool run_card_request(Duel& duel) = 0;
  virtual void refresh_deck_pile(int player) = 0;
  virtual void flash_pile_sprite(int player, int location) = 0;
  virtual void set_field_zone_flash(int player, int zone) = 0;
  // Bit 5 * player + zone: the monster zones shown as shut.
  virtual void set_field_flag(u32 mask) = 0;

  // Card choices: opens the choice list of a kind for a player (the CPU's
  // pick or the card-choice window).
  virtual void open_card_choice(Duel& duel, int player, int kind, int card_number, int value) = 0;

  // Makes the dialog the duel scene's current dialog; it reports itself busy
  // through is_card_choice_busy and answers with duel_answer_request when it
  // closes. A screen without dialogs closes them at once without an answer.
  virtual void open_dialog(Duel&, const DialogRequest&) {}

  // Presentations.
  virtual void play_sound_cue(int cue) = 0;
  virtual void attack_effect_begin(int side) = 0;
  virtual void attack_effect_aim(int zone) = 0;
  virtual void attack_effect_hold() = 0;
  virtual void start_tribute_effect(int player, int zone) = 0;
  virtual void start_fusion_material_effect(int player, int location, int index) = 0;
  virtual void clear_tribute_fusion_effects() = 0;

  // Pointer and geometry.
  virtual u16 hovered_sprite_card() const = 0;
  virtual bool pointer_on_sprite() const = 0;
  virtual void hide_action_menu() = 0;
  virtual void freeze_card_focus() = 0;
  // (code << 8) | player of the board place under a screen position, -1 outside.
  virtual int hit_test_board(int x, int y) const = 0;
  // x in the low half, y in the high half.
  virtual u32 card_screen_pos(int player, int location, int index) const = 0;
  virtual u32 zone_screen_pos(int player, int location, int index) const = 0;
  // The phase picked on the phase indicator this frame, -1 without a click.
  virtual int pick_phase_by_pointer(Duel& duel) = 0;
};

}  // namespace engine
