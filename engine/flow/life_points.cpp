/*
 * Keeps one change per player in the duel record and applies it to the life points at once or,
 * when held, on that player's next call. The screen is told of the change when it is stored and of
 * the new total once it is applied.
 */
#include "engine/flow/life_points.h"

#include <algorithm>

#include "engine/flow/event_playback.h"
#include "engine/flow/screen_port.h"

namespace engine {

namespace {

LifePointChange& change_of(Duel& duel, int player) { return duel.rec.life_point_changes[player & 1]; }

void apply_pending(Duel& duel, int player) {
  LifePointChange& c = change_of(duel, player);
  duel_apply_lp_change(duel, player, c.pending);
  c.pending = 0;
  // Presented after the change is applied, so that the roll gets the new total.
  duel.io.screen->present(
      Presentation{.kind = Show::LifePointsRoll, .player = player & 1, .a = duel.rec.player(player).life_points});
}

}  // namespace

void lp_show_change(Duel& duel, int player, int amount, int zone, bool hold) {
  LifePointChange& c = change_of(duel, player);
  // The stored amount is released; this call's own amount and zone are dropped.
  if (c.hold) {
    c.hold = false;
    apply_pending(duel, player);
    return;
  }
  c = LifePointChange{amount, zone, hold};
  duel.io.screen->present(Presentation{.kind = Show::LifePointsChange, .player = player & 1, .a = amount, .b = zone});
  if (!hold) apply_pending(duel, player);
}

bool lp_is_holding(const Duel& duel, int player) { return duel.rec.life_point_changes[player & 1].hold; }

bool lp_counter_busy(const Duel& duel, int player) { return duel.io.screen->is_life_counter_busy(player & 1); }

void lp_clear_pending(Duel& duel) {
  for (int p = 0; p < 2; ++p) change_of(duel, p) = LifePointChange{};
}

}  // namespace engine
