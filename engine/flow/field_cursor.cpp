#include "engine/flow/field_cursor.h"

#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"

namespace engine {

void duel_set_pointer_location(Duel& duel, int player, int location, int index) {
  if (location == 0 && index == kFieldZone) {
    location = LOC_FIELD_ZONE;
    index = 0;
  } else if (location == 0 && index >= kMonsterZoneCount) {
    location = LOC_SPELL_ZONE;
    index -= kMonsterZoneCount;
  }
  ScreenLink& link = duel.rec.screen_link;
  link.cursor_player = static_cast<u32>(player & 1);
  link.cursor_location = static_cast<u32>(location);
  link.cursor_index = static_cast<u32>(index);
  duel_move_field_cursor(duel, player & 1, location, index);
}

void duel_move_field_cursor(Duel& duel, int player, int location, int index) {
  const ScreenPort& screen = *duel.io.screen;
  u32 pos = 0;
  switch (location) {
    case LOC_HAND: pos = screen.zone_screen_pos(player, LOC_HAND, index); break;
    case LOC_EXTRA_DECK: case LOC_GRAVEYARD: pos = screen.card_screen_pos(player, location, 1); break;
    case LOC_DECK: pos = screen.card_screen_pos(player, location, 0); break;
    default: pos = screen.card_screen_pos(player, location, index); break;
  }
  duel.io.shell->glide_pointer_if_key_input(static_cast<int>(pos & 0xFFFF), static_cast<int>(pos >> 16));
}

}  // namespace engine
