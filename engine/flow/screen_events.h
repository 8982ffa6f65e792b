// The playback of the event codes the duel screen presents: each handler
// changes the records itself, with its waits counted in the step word, and
// reaches the screen only for the presentation (effects, sprites, reactions,
// busy tests). Parameters that index zones, hands, lists or presets, or that
// shift by a bit number, are checked here: an event from a replay file that
// names no such place finishes without effect.
#pragma once

#include "engine/flow/event_queue.h"

namespace engine {

// The handler of a code the screen presents; null for any other code.
EventHandler screen_event_handler(u16 code);

// The handlers of the card events and of the duel-flow events, by code.
EventHandler screen_card_event_handler(u16 code);
EventHandler screen_duel_event_handler(u16 code);

}  // namespace engine
