// The effect tasks the engine's card presentations start: a set, a summon, a
// special summon, an activation, a card's large picture, a break and an
// explosion, each over the place its position word names.
#pragma once

#include "duel_screen/effects/effect_task.h"
#include "engine/flow/screen_port.h"

namespace duel_screen {

// Whether the kind is one of the seven card effects.
bool IsCardEffect(engine::Show kind);

// The task of a card effect, built (its sound requested) and ready for the
// running-effect list, or null for another kind. `card` is the card index
// the effect shows: the presentation's own, else the card of the sprite at
// its place (a face-down place shows the back whatever it is).
CTask* MakeCardEffect(const DuelEffectContext& context, const engine::Presentation& what, int card);

}  // namespace duel_screen
