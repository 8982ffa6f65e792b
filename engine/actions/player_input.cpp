/*
 * Turns the screen link's record of the pointer into a monster zone or a hand index, each accepted
 * only when a request confirms the target.
 */
#include "engine/actions/player_input.h"

namespace engine {

bool pointed_monster(const Duel& duel, int& player, int& zone) {
  if (!req_pointer_on_target(duel, target_mask::kAllMonsters)) return false;
  const ScreenLink& link = duel.rec.screen_link;
  player = static_cast<int>(link.pointer_player & 1);
  zone = static_cast<int>(link.pointer_index);
  return true;
}

int pointed_hand_card(const Duel& duel, int player) {
  const ScreenLink& link = duel.rec.screen_link;
  if (static_cast<int>(link.pointer_player & 1) != (player & 1)) return -1;
  // The local player's hand and the opponent's have separate target masks.
  const u32 mask = (player & 1) == duel.rec.local_player() ? target_mask::kHand : target_mask::kOpponentHand;
  return req_pointer_on_target(duel, mask) ? static_cast<int>(link.pointer_index) : -1;
}

}  // namespace engine
