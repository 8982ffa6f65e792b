/*
 * Turns each frame's input into a board place and a set of command flags, and sends the on-screen
 * pointer to places the engine picks. duel_read_input stores the input and its commands in the
 * duel's records, then updates the pointer fields of the screen link, from which pointer_place and
 * ui_pointer_on_sprite answer. The cursor fields of the same link hold a separate place, written
 * by duel_set_pointer_location and left alone by the read. Both places go through board_place
 * first, so they can be compared field by field.
 */
#include "engine/flow/field_cursor.h"

#include <cstdlib>

#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"

namespace engine {

namespace {

// Input actions and pointer buttons behind each screen command flag.
struct CommandSource {
  u32 command;
  int action;        // -1: none
  u8 button = 0;     // pointer_button edge, 0: none
};
// Rows without a button carry 0, which matches no button state, and kClick has no action, so its
// -1 must be tested before it is used as a bit number.
constexpr CommandSource kCommandSources[] = {
    {screen_command::kDecide, input_action::kDecide},
    {screen_command::kEscape, input_action::kEscape},
    {screen_command::kRight, input_action::kRight},
    {screen_command::kLeft, input_action::kLeft},
    {screen_command::kUp, input_action::kUp},
    {screen_command::kDown, input_action::kDown},
    {screen_command::kCancel, input_action::kCancel, pointer_button::kRightPressed},
    {screen_command::kClick, -1, pointer_button::kLeftPressed},
    {screen_command::kCycle, input_action::kTab},
};

// A screen position packs x in the low 16 bits and y in the high 16: 0x00640032 is x 50, y 100.
int screen_x(u32 pos) { return static_cast<int>(pos & 0xFFFF); }
int screen_y(u32 pos) { return static_cast<int>(pos >> 16); }

// The screen position the cursor takes on a place.
u32 cursor_screen_pos(const Duel& duel, int player, int location, int index) {
  const ScreenPort& screen = *duel.io.screen;
  switch (location) {
    case LOC_HAND: {
      const u32 slot = screen.zone_screen_pos(player, LOC_HAND, index);
      const ScreenOffset offset = duel_hand_cursor_offset(duel, player);
      // Each sum is cut to 16 bits before packing. An x of 5 with a dx of -12 gives -7, whose sign
      // bits would otherwise overwrite the y half.
      return static_cast<u32>((screen_x(slot) + offset.dx) & 0xFFFF) |
             static_cast<u32>((screen_y(slot) + offset.dy) & 0xFFFF) << 16;
    }
    case LOC_EXTRA_DECK: case LOC_GRAVEYARD: return screen.card_screen_pos(player, location, 1);
    case LOC_DECK: return screen.card_screen_pos(player, location, 0);
    default: return screen.card_screen_pos(player, location, index);
  }
}

// The number of indexes the cursor may take in a location.
int cursor_index_count(const Duel& duel, int player, int location) {
  // An empty hand gives 0, so the search in duel_cursor_nearest_index has no candidate and keeps
  // its starting index 0.
  if (location == LOC_HAND) return duel.rec.player(player).hand_count;
  if (location == LOC_MONSTER_ZONE || location == LOC_SPELL_ZONE) return kMonsterZoneCount;
  return 1;
}

void set_pointer_place(ScreenLink& link, const BoardPlace& place) {
  link.pointer_player = static_cast<u32>(place.player);
  link.pointer_location = static_cast<u32>(place.location);
  link.pointer_index = static_cast<u32>(place.index);
}

}  // namespace

BoardPlace board_place(int player, int location, int index) {
  player &= 1;
  // Location and index add up to the zone number: (0, 7) and (7, 0) both make zone 7, returned as
  // spell row index 2. A negative index is not folded into a zone.
  if (location >= 0 && location <= kFieldZone && location_is_zone(location, index) && index >= 0) {
    const int zone = location + index;
    if (zone < LOC_SPELL_ZONE) return {player, LOC_MONSTER_ZONE, zone};
    if (zone < kFieldZone) return {player, LOC_SPELL_ZONE, zone - LOC_SPELL_ZONE};
    return {player, LOC_FIELD_ZONE, 0};
  }
  if (location > LOC_HAND) return {player, location, 0};
  return {player, location, index};
}

BoardPlace board_place_of_word(LocationWord word) {
  return board_place(location_word_player(word), location_word_location(word), location_word_index(word));
}

u32 duel_input_commands(const PlayerInput& input) {
  if (input.actions == 0 && input.buttons == 0) return 0;  // most frames: no key, no button
  u32 commands = 0;
  for (const CommandSource& source : kCommandSources) {
    const bool action = source.action >= 0 && (input.actions & input_action::bit(source.action));
    if (action || (input.buttons & source.button)) commands |= source.command;
  }
  // The function keys are adjacent action bits and move as one block: down to bit 0, masked to
  // their count, then up. The twelfth key, kFunction1 + 11, becomes command bit 27.
  const u32 function_keys = (input.actions >> input_action::kFunction1) & ((1u << input_action::kFunctionKeys) - 1);
  return commands | function_keys << screen_command::kFunctionShift;
}

void input_press_commands(PlayerInput& input, u32 commands) {
  for (const CommandSource& source : kCommandSources) {
    if (!(commands & source.command)) continue;
    // A row with both sources is pressed through its action alone, which is enough for
    // duel_input_commands to give the same flag back.
    if (source.action >= 0) input.actions |= input_action::bit(source.action);
    else input.buttons |= source.button;
  }
  const u32 function_keys = (commands & screen_command::kFunctionMask) >> screen_command::kFunctionShift;
  input.actions |= function_keys << input_action::kFunction1;
}

int duel_read_input(Duel& duel) {
  DuelRecords& rec = duel.rec;
  rec.input = duel.io.screen->read_player_input();
  // Set before the return for two CPU sides, so key and button commands still arrive there while
  // the pointer place and sprite flag keep their old values.
  rec.screen_commands = duel_input_commands(rec.input);
  // Between two CPU sides nobody plays with the pointer: where it points is
  // not looked for on every tick.
  if (rec.both_sides_cpu()) return 0;
  ScreenLink& link = rec.screen_link;
  if (rec.input.focused >= 0) {
    set_pointer_place(link, board_place_of_word(static_cast<LocationWord>(rec.input.focused)));
    link.flags |= screen_link_flag::kPointerOnSprite;
  } else {
    const int hit = duel.io.screen->hit_test_board(rec.input.x, rec.input.y);
    if (hit >= 0) {
      const int code = (hit >> 8) & 0xFF;
      // Bit 0 of the hit is the player, which board_place masks out, and bits 8-15 are the code.
      // Below kFieldZone the code is a zone number, from there up a location: 0x0701 is player 1,
      // spell row, index 2.
      set_pointer_place(link, code >= kFieldZone ? board_place(hit, code, 0) : board_place(hit, 0, code));
    }
    // Cleared even when the board was missed, so a kept place is no longer reported as lying on a
    // sprite.
    link.flags &= static_cast<u16>(~screen_link_flag::kPointerOnSprite);
  }
  return 0;
}

BoardPlace pointer_place(const Duel& duel) {
  const ScreenLink& link = duel.rec.screen_link;
  return {static_cast<int>(link.pointer_player & 1), static_cast<int>(link.pointer_location),
          static_cast<int>(link.pointer_index)};
}

int ui_hovered_sprite_pos(const Duel& duel) { return duel.rec.input.focused; }

bool ui_pointer_on_sprite(const Duel& duel) {
  return duel.rec.screen_link.flags & screen_link_flag::kPointerOnSprite;
}

// Asks the screen at the time of the call, unlike ui_hovered_sprite_pos, which answers from the
// stored input.
u16 ui_hovered_sprite_card(const Duel& duel) { return duel.io.screen->hovered_sprite_card(duel); }

bool duel_cursor_keyboard_mode(const Duel& duel) { return duel.rec.input.keyboard_mode; }

void duel_set_pointer_location(Duel& duel, int player, int location, int index) {
  const BoardPlace place = board_place(player, location, index);
  ScreenLink& link = duel.rec.screen_link;
  link.cursor_player = static_cast<u32>(place.player);
  link.cursor_location = static_cast<u32>(place.location);
  link.cursor_index = static_cast<u32>(place.index);
  // The cursor place is already stored here, whether or not the shell then moves the pointer.
  duel_move_field_cursor(duel, place.player, place.location, place.index);
}

void duel_move_field_cursor(Duel& duel, int player, int location, int index) {
  const u32 pos = cursor_screen_pos(duel, player, location, index);
  duel.io.shell->glide_pointer_if_key_input(screen_x(pos), screen_y(pos));
}

ScreenOffset duel_hand_cursor_offset(const Duel& duel, int player) {
  const u32 size = duel.io.screen->card_picture_size();
  const int w = screen_x(size);
  const int h = screen_y(size);
  // A card 48 wide and 68 high gives (-12, -17) on the local side and (11, 16) on the other.
  if ((player & 1) == duel.rec.local_player()) return {-(w / 4), -(h / 4)};
  return {w / 4 - 1, h / 4 - 1};
}

int duel_cursor_nearest_index(const Duel& duel, int from_player, int from_location, int from_index, int to_player,
                              int to_location) {
  // The source index comes back without a range check, even if the hand holds fewer cards.
  if ((from_player & 1) == (to_player & 1) && from_location == to_location) return from_index;
  const int x = screen_x(cursor_screen_pos(duel, from_player & 1, from_location, from_index));
  int nearest = 0;
  int best = -1;
  for (int i = 0; i < cursor_index_count(duel, to_player & 1, to_location); ++i) {
    const int distance = std::abs(screen_x(cursor_screen_pos(duel, to_player & 1, to_location, i)) - x);
    // The strict comparison keeps the lower index on a tie, and a best of -1 lets the first
    // candidate in.
    if (best < 0 || distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace engine
