// A human side played only through the pointer, as a person at the duel
// screen plays it: each frame it points at a place of the board it sees,
// rests there a few frames, clicks, cycles the action menu or gives the end
// command; it answers the dialogs the screen opens through
// duel_answer_request and the card-choice windows through the choice list.
// It never calls a rule: whatever it does goes through the engine's input
// read, so a duel it plays is logged and replayed like any human's. Its
// choices come from its own seeded generator.
#pragma once

#include <cstdint>
#include <optional>

#include "effects/decide/splitmix.h"
#include "engine/flow/headless.h"

namespace effects {

using engine::Duel;
using engine::PlayerInput;
using engine::CardNumber;
using engine::u16;

class PointerSource {
 public:
  // Plays `player`'s side.
  PointerSource(std::uint64_t seed, int player) : random_{seed}, player_(player & 1) {}

  int player() const { return player_; }
  // The input of the next frame, with the action icon the screen shows.
  PlayerInput next_input(const Duel& duel, int action_icon);
  // The input of a frame while the card-list dialog of a discard is open:
  // a click on one of the side's hand cards.
  PlayerInput discard_input(const Duel& duel);
  // The answer to a message dialog of a kind with its values.
  u16 answer_dialog(int kind, int value, int second);
  // Marks the picks of the card-choice window of a kind in the choice list
  // as the window would; the number of picks.
  int pick_choices(Duel& duel, int kind);

 private:
  // 0 .. count - 1 (0 for a count below 2).
  int below(int count) { return random_.below(count); }
  bool chance(int one_in) { return below(one_in) == 0; }
  // A new place to rest on: a card of the board or an empty place.
  void choose_place(const Duel& duel);
  PlayerInput pointing_at(const Duel& duel) const;

  SplitMix64 random_;
  int player_;
  int place_player_ = 0;
  int place_location_ = 0;
  int place_index_ = 0;
  int rest_frames_ = 0;  // frames left on the place
};

// The duel screen of a side played by a PointerSource (the other side's
// dialogs do not open: it is the CPU's): its dialogs stay open until the
// source answers them in the next frame, the card-list dialog takes its
// discard step each frame, and card-choice windows are answered at once.
class PointerScreen : public engine::HeadlessScreen {
 public:
  explicit PointerScreen(PointerSource& source) : source_(source) {}

  // Before each engine frame, as the duel screen runs its dialog and the
  // pointer: answers the open dialog, runs the discard step of the open
  // card list, and sets the input of the frame.
  void frame(Duel& duel);

  void present(const engine::Presentation& what) override;
  bool is_card_choice_busy() const override { return dialog_.has_value(); }
  bool is_dialog_alive() const override { return dialog_.has_value(); }
  void open_choice_window(Duel& duel, int player, int kind, CardNumber card_number) override;
  // Only the hint shown last counts.
  void set_help_hint(int hint_id) override { last_hint = hint_id; }
  int last_hint = -1;

 private:
  struct OpenDialog {
    int kind;
    int value;
    int second;
  };
  PointerSource& source_;
  std::optional<OpenDialog> dialog_;
};

}  // namespace effects
