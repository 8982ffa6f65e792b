// The life-point changes the duel screen's counters show. The engine keeps
// what a counter holds; the counter's roll is only shown: a change is applied
// to the life points (duel_apply_lp_change) when it is released, and the
// life-point event waits until the counters have finished rolling.
#pragma once

#include "engine/state/duel.h"

namespace engine {

// The counter's change: with a change held, only releases it; otherwise the
// amount becomes pending over the zone (-1 none) and, unless held, is
// applied at once. The duel screen's attack effect shows battle damage with
// hold set, so that the life-point event that follows releases it instead of
// overwriting it.
void lp_show_change(Duel& duel, int player, int amount, int zone, bool hold);
bool lp_is_holding(const Duel& duel, int player);
// The counter still pops up or rolls a change.
bool lp_counter_busy(const Duel& duel, int player);
// Both counters drop their pending changes unapplied.
void lp_clear_pending(Duel& duel);

}  // namespace engine
