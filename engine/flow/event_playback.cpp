// The engine's playback handlers, by event code. Codes without one finish at
// once when played.
#include <array>

#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/screen_port.h"

namespace engine {

namespace {

constexpr std::array<EventHandler, kLastEventCode + 1> kEngineHandlers{};

void play_on_screen(Duel& duel) { duel.io.screen->play_event(duel); }

EventHandlerTable build_default_table() {
  EventHandlerTable table;
  for (u16 code = 1; code <= kLastEventCode; ++code) {
    switch (event_played_by(code)) {
      case EventPlayer::Engine: table.handler[code] = engine_event_handler(code); break;
      case EventPlayer::Screen: table.handler[code] = play_on_screen; break;
      case EventPlayer::None: break;
    }
  }
  return table;
}

}  // namespace

EventHandler engine_event_handler(u16 code) {
  return code < kEngineHandlers.size() ? kEngineHandlers[code] : nullptr;
}

const EventHandlerTable& default_event_handlers() {
  static const EventHandlerTable table = build_default_table();
  return table;
}

}  // namespace engine
