#include "engine/actions/player_input.h"

#include "engine/flow/flow_steps.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"

namespace engine {

namespace {
constexpr u32 kConfirmCommands = 1u << 0 | 1u << 9;
constexpr u32 kCancelCommands = 0x102;
}  // namespace

void ask_player(Duel& duel, u32 text_id, int dialog_kind, u32 value) {
  if (duel.io.steps && duel.io.steps->prompt) duel.io.steps->prompt(duel, text_id, dialog_kind, value);
}

u16 player_answer(const Duel& duel) { return duel.rec.ui_answer; }

void post_yes_no(Duel& duel, int player, u16 card_number) {
  PlayerRequest& r = duel.rec.state.request;
  r.state = static_cast<u16>(1u << 1 | (player & 1) << 2 | REQ_YES_NO << 3);
  r.args = {};
  r.args[0] = card_number;
}

u16 request_answer(const Duel& duel) { return duel.rec.state.request.result[0]; }

bool pointed_monster(const Duel& duel, int& player, int& zone) {
  if (!duel.io.screen->pointer_on_sprite()) return false;
  const ScreenLink& link = duel.rec.screen_link;
  if (link.pointer_location != LOC_MONSTER_ZONE || link.pointer_index >= kMonsterZoneCount) return false;
  player = static_cast<int>(link.pointer_player & 1);
  zone = static_cast<int>(link.pointer_index);
  return !zone_is_empty(duel, player, zone);
}

int pointed_hand_card(const Duel& duel, int player) {
  if (!duel.io.screen->pointer_on_sprite()) return -1;
  const ScreenLink& link = duel.rec.screen_link;
  if (link.pointer_location != LOC_HAND || static_cast<int>(link.pointer_player & 1) != (player & 1)) return -1;
  return link.pointer_index < duel.rec.player(player).hand_count ? static_cast<int>(link.pointer_index) : -1;
}

bool take_confirm(Duel& duel) {
  duel.io.screen->freeze_card_focus();
  return duel.rec.screen_commands & kConfirmCommands;
}

bool cancel_pressed(const Duel& duel) { return duel.rec.screen_commands & kCancelCommands; }

}  // namespace engine
