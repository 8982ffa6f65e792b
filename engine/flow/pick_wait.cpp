#include "engine/flow/pick_wait.h"

#include <cstring>
#include <type_traits>

#include "engine/flow/card_choice.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/headless.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/shell_port.h"
#include "engine/state/board_basics.h"
#include "engine/state/card_word.h"

namespace engine {

namespace {

// The screen of a try: nothing is shown; it tells whether the step let the
// focus freeze, and answers the board's questions as a plain board does.
class TryScreen final : public HeadlessScreen {
 public:
  int freezes = 0;
  // The first card-choice window opened.
  std::optional<ChoiceAhead> opened;
  void freeze_card_focus() override { ++freezes; }
  void open_choice_window(Duel& duel, int player, int kind, CardNumber card_number) override {
    if (!opened) opened = ChoiceAhead{player, kind, card_number, choice_count(duel)};
  }
};

// Rule steps a probe for the window after a message runs at most: the steps
// between the answer and the window (reading the answer, building the
// candidates) are few; an event played in between takes one more.
constexpr int kStepsToAWindow = 24;

// The shell of a try: the questions go to the real shell, the acts are
// dropped (no pointer glides, nothing is logged for the replay).
class TryShell final : public ShellPort {
 public:
  explicit TryShell(const ShellPort& real) : m_real(real) {}
  void append_replay_record(const DuelEvent&) override {}
  std::optional<DuelEvent> replay_record() const override { return m_real.replay_record(); }
  void next_replay_record() override {}
  bool is_replay_at_end() const override { return m_real.is_replay_at_end(); }
  void rewind_replay() override {}
  bool is_shift_held() const override { return m_real.is_shift_held(); }
  void show_lan_quick_message(int, std::string_view) override {}
  bool is_lan_balloon_shown(int side) const override { return m_real.is_lan_balloon_shown(side); }
  int language_index() const override { return m_real.language_index(); }
  void glide_pointer_if_key_input(int, int) override {}
  void bust_up_on_turn_cleanup(int) override {}
  int card_copy_limit(u16 card_index) const override { return m_real.card_copy_limit(card_index); }

 private:
  const ShellPort& m_real;
};

static_assert(std::is_trivially_copyable_v<DuelState> && std::is_trivially_copyable_v<ChainState>);

// What a step moved on: the duel's state words and the chain, and a dialog
// asked anew.
bool moved_on(const Duel& before, const Duel& after) {
  return std::memcmp(&before.rec.state, &after.rec.state, sizeof(DuelState)) != 0 ||
         std::memcmp(&before.rec.chain, &after.rec.chain, sizeof(ChainState)) != 0 ||
         before.rec.message.dialog_pending != after.rec.message.dialog_pending;
}

}  // namespace

PickWait probe_pick_wait(Duel& duel, const PickStep& step) {
  PickWait wait;
  if (duel.io.screen == nullptr || duel.io.shell == nullptr) return wait;
  const Duel kept = duel;
  TryScreen screen;
  screen.setup_mode = kept.io.screen->duel_setup_mode();
  screen.lower_player = duel.rec.local_player();
  TryShell shell(*kept.io.shell);
  // One try: the input of a frame, then the step; the count of freezes.
  const auto attempt = [&](const PlayerInput& input, Duel* result) {
    duel.io.screen = &screen;
    duel.io.shell = &shell;
    duel.io.lan = nullptr;
    duel.io.hints = nullptr;
    screen.input = input;
    screen.freezes = 0;
    duel_read_input(duel);
    step(duel);
    const int freezes = screen.freezes;
    if (result != nullptr) *result = duel;
    duel = kept;
    return freezes;
  };
  const auto rest_on = [&](int player, int location, int index, bool card) {
    PlayerInput input;
    if (card) {
      input.focused = make_location_word(player, location, index);
    } else {
      const u32 at = screen.card_screen_pos(player, location, index);
      input.x = static_cast<int>(at & 0xFFFF);
      input.y = static_cast<int>(at >> 16);
    }
    if (attempt(input, nullptr) > 0) wait.places.push_back({player, location, index});
  };
  for (int player = 0; player < 2; ++player) {
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const int location = zone < LOC_SPELL_ZONE ? LOC_MONSTER_ZONE : zone < kFieldZone ? LOC_SPELL_ZONE : LOC_FIELD_ZONE;
      rest_on(player, location, zone - location, !zone_is_empty(kept, player, zone));
    }
    for (int i = 0; i < kept.rec.player(player).hand_count; ++i) rest_on(player, LOC_HAND, i, true);
  }
  // A right click with the pointer off the board, against a frame without.
  PlayerInput away;
  away.x = -1;
  away.y = -1;
  Duel still = kept, cancelled = kept;
  attempt(away, &still);
  PlayerInput right = away;
  input_press_commands(right, screen_command::kCancel);
  attempt(right, &cancelled);
  wait.goes_back = moved_on(still, cancelled);
  return wait;
}

std::optional<ChoiceAhead> probe_choice_after_message(Duel& duel, u16 answer) {
  if (duel.io.screen == nullptr || duel.io.shell == nullptr) return std::nullopt;
  const Duel kept = duel;
  TryScreen screen;
  screen.setup_mode = kept.io.screen->duel_setup_mode();
  screen.lower_player = duel.rec.local_player();
  TryShell shell(*kept.io.shell);
  duel.io.screen = &screen;
  duel.io.shell = &shell;
  duel.io.lan = nullptr;
  duel.io.hints = nullptr;
  // The answer as the dialog hands it over; the frames after it bring no
  // input.
  duel.rec.ui_answer = answer;
  for (int step = 0; step < kStepsToAWindow && !screen.opened; ++step) {
    screen.input = PlayerInput{};
    duel_read_input(duel);
    if (duel_tick_rules(duel) != 0 || duel.rec.message.dialog_pending) break;
  }
  const std::optional<ChoiceAhead> ahead = screen.opened;
  duel = kept;
  return ahead;
}

}  // namespace engine
