/*
 * Turns the player's keys and pointer into moves of the field cursor and into a chosen action,
 * then carries that action out over one or more ticks. The pointer menu offers the codes allowed
 * for the card under the pointer, and a confirm records the code and the card in the duel's state.
 * duel_run_action_menu then calls req_execute_action on each tick until the action is over. The
 * parts share action_mask, which holds the selected code next to the shown, chosen and execute
 * flags, so writes to it must keep the other bits. The menu step and the action step are separate
 * counters.
 */
#include "engine/actions/action_menu.h"

#include <array>
#include <bit>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/pointer_actions.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/net.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"

namespace engine {

namespace {

constexpr u32 kSurrenderText = 6;
constexpr int kSoundMove = 0;
constexpr int kSoundChosen = 1;


// --- the field cursor's keys -------------------------------------------------------------

// How a key moves the cursor from a place: to a location of the same or the
// other player, with the index given by a rule; past the row's end (Next,
// Prev) to the edge location.
enum class IndexRule : u8 { None, Fixed, Same, Next, Prev, Mirror, Nearest, NextWrap, PrevWrap };
// A default-built move has rule None, which cursor_target answers with false, so a cell left empty
// simply does nothing.
struct CursorMove {
  IndexRule rule = IndexRule::None;
  bool other_player = false;
  u8 location = 0;
  u8 value = 0;          // the index of Fixed
  u8 edge_location = 0;  // Next past index 4, Prev past index 0
};
// The index is stored for use by Fixed alone; the pile moves leave it at 0, while a few use 4 to
// enter a row at its far end.
constexpr CursorMove fixed(int location, int index = 0, bool other_player = false) {
  return {IndexRule::Fixed, other_player, static_cast<u8>(location), static_cast<u8>(index), 0};
}
// For moves whose index depends on where the cursor stands. edge_location matters to Next and Prev
// only, so the other rules pass 0.
constexpr CursorMove row(IndexRule rule, int location, int edge_location = 0, bool other_player = false) {
  return {rule, other_player, static_cast<u8>(location), 0, static_cast<u8>(edge_location)};
}

// R, L, U, D as seen from the place's own side.
enum Direction : int { kR, kL, kU, kD };
// The four moves are indexed by Direction, so they must stay in the order R, L, U, D.
struct CursorRow {
  u8 location;
  CursorMove moves[4];
};
// Example: from monster zone 4, R leaves the row for the graveyard, while from zone 2 it goes to
// zone 3. The table is written once, from the place's own side; the swap for the upper player is
// made in kCursorKeys.
constexpr CursorRow kCursorMoves[] = {
    {LOC_MONSTER_ZONE,
     {row(IndexRule::Next, LOC_MONSTER_ZONE, LOC_GRAVEYARD), row(IndexRule::Prev, LOC_MONSTER_ZONE, LOC_FIELD_ZONE),
      row(IndexRule::Mirror, LOC_MONSTER_ZONE, 0, true), row(IndexRule::Same, LOC_SPELL_ZONE)}},
    {LOC_SPELL_ZONE,
     {row(IndexRule::Next, LOC_SPELL_ZONE, LOC_DECK), row(IndexRule::Prev, LOC_SPELL_ZONE, LOC_EXTRA_DECK),
      row(IndexRule::Same, LOC_MONSTER_ZONE), row(IndexRule::Nearest, LOC_HAND)}},
    {LOC_FIELD_ZONE,
     {fixed(LOC_MONSTER_ZONE), fixed(LOC_GRAVEYARD), fixed(LOC_REMOVED, 0, true), fixed(LOC_EXTRA_DECK)}},
    {LOC_HAND,
     {row(IndexRule::NextWrap, LOC_HAND), row(IndexRule::PrevWrap, LOC_HAND), row(IndexRule::Nearest, LOC_SPELL_ZONE),
      row(IndexRule::Nearest, LOC_HAND, 0, true)}},
    {LOC_EXTRA_DECK, {fixed(LOC_SPELL_ZONE), fixed(LOC_DECK), fixed(LOC_FIELD_ZONE), row(IndexRule::Nearest, LOC_HAND)}},
    {LOC_DECK, {fixed(LOC_EXTRA_DECK), fixed(LOC_SPELL_ZONE, 4), fixed(LOC_GRAVEYARD), row(IndexRule::Nearest, LOC_HAND)}},
    {LOC_GRAVEYARD, {fixed(LOC_FIELD_ZONE), fixed(LOC_MONSTER_ZONE, 4), fixed(LOC_REMOVED), fixed(LOC_DECK)}},
    {LOC_REMOVED, {fixed(LOC_FIELD_ZONE), fixed(LOC_MONSTER_ZONE, 4), fixed(LOC_FIELD_ZONE, 0, true), fixed(LOC_GRAVEYARD)}},
};

// The place a move leads to; false where the cell offers none.
bool cursor_target(const Duel& duel, const BoardPlace& from, const CursorMove& move, BoardPlace& to) {
  // From here on player is the side the cursor lands on, which differs from from.player when the
  // move crosses the field.
  const int player = move.other_player ? opponent_of(from.player) : from.player;
  to = {player, move.location, 0};
  // Becomes -1 for an empty hand, which the two wrapping rules use to refuse the move.
  const int last_hand = duel.rec.player(player).hand_count - 1;
  switch (move.rule) {
    case IndexRule::None: return false;
    case IndexRule::Fixed: to.index = move.value; return true;
    case IndexRule::Same: to.index = from.index; return true;
    // The two sides face each other, so the column is counted from the other end: zone 1 leads to
    // the opponent's zone 3, and zone 2 to zone 2.
    case IndexRule::Mirror: to.index = kMonsterZoneCount - 1 - from.index; return true;
    case IndexRule::Next:
      // The spell row uses this limit too, so both rows end at index 4. At the edge the new
      // location starts at index 0.
      if (from.index >= kMonsterZoneCount - 1) to = {player, move.edge_location, 0};
      else to.index = from.index + 1;
      return true;
    case IndexRule::Prev:
      if (from.index <= 0) to = {player, move.edge_location, 0};
      else to.index = from.index - 1;
      return true;
    case IndexRule::NextWrap:
      if (last_hand < 0) return false;
      // With three cards last_hand is 2, so index 2 goes on to 0. The >= also brings back an index
      // that lies past the end of the hand.
      to.index = from.index >= last_hand ? 0 : from.index + 1;
      return true;
    case IndexRule::PrevWrap:
      if (last_hand < 0) return false;
      to.index = from.index <= 0 ? last_hand : from.index - 1;
      return true;
    case IndexRule::Nearest:
      to.index = duel_cursor_nearest_index(duel, from.player, from.location, from.index, player, move.location);
      return true;
  }
  return false;
}

// The keys in the order they are tested, with the direction each means on
// the lower and on the upper side.
struct CursorKey {
  u32 command;
  Direction lower;
  Direction upper;
};
// Left and right, and up and down, trade places for the upper side, since the table sees the field
// from the place's owner. The order is also the priority: with left and up pressed together, left
// wins.
constexpr CursorKey kCursorKeys[] = {
    {screen_command::kLeft, kL, kR},
    {screen_command::kRight, kR, kL},
    {screen_command::kUp, kU, kD},
    {screen_command::kDown, kD, kU},
};

// Makes at most one move per call: the first pressed key settles the matter, even when its move is
// refused.
void move_cursor_by_keys(Duel& duel, const BoardPlace& from, bool upper_side) {
  const u32 commands = duel.rec.screen_commands;
  for (const CursorKey& key : kCursorKeys) {
    if (!(commands & key.command)) continue;
    for (const CursorRow& r : kCursorMoves) {
      if (r.location != from.location) continue;
      BoardPlace to;
      // No move means no sound and no try of another key, so the cursor stays where it is.
      if (!cursor_target(duel, from, r.moves[upper_side ? key.upper : key.lower], to)) return;
      duel_set_pointer_location(duel, to.player, to.location, to.index);
      duel.io.screen->play_sound_cue(kSoundMove);
      return;
    }
    // The location has no row in the table, so the key is dropped here.
    return;
  }
}

// The function keys outside a LAN duel: the deck, the graveyard, the extra
// deck and the removed pile of the current place's player, or of the other
// player when the cursor is on that pile already. True when one was pressed.
bool jump_to_pile(Duel& duel, const BoardPlace& from) {
  // The position in this array is the function key's bit, so reordering it would reassign the
  // keys.
  constexpr int kPiles[] = {LOC_DECK, LOC_GRAVEYARD, LOC_EXTRA_DECK, LOC_REMOVED};
  const u32 keys = (duel.rec.screen_commands & screen_command::kFunctionMask) >> screen_command::kFunctionShift;
  for (int k = 0; k < 4; ++k) {
    if (!(keys & (1u << k))) continue;
    // Pressing the same key again flips between the two players' piles: on the own deck the deck
    // key leads to the opponent's, and from there back.
    const int player = from.location == kPiles[k] ? opponent_of(from.player) : from.player;
    duel_set_pointer_location(duel, player, kPiles[k], 0);
    return true;
  }
  return false;
}

// The lowest function key pressed sends its quick message (the second bank
// with shift) while the local balloon is free.
void send_quick_message(Duel& duel) {
  ShellPort& shell = *duel.io.shell;
  const u32 keys = (duel.rec.screen_commands & screen_command::kFunctionMask) >> screen_command::kFunctionShift;
  // No message is sent while a local balloon is still shown; the key press is dropped and not kept
  // for later.
  if (keys == 0 || shell.is_lan_balloon_shown(0)) return;
  // countr_zero picks the lowest set bit: keys 0b0110 give message 1, or 1 + kFunctionKeys with
  // shift held. It needs a nonzero value to name a key, which the test above ensures.
  const int n = std::countr_zero(keys) + (shell.is_shift_held() ? input_action::kFunctionKeys : 0);
  if (n >= kQuickMessageCount) return;
  net_show_quick_message(duel, 0, n);
  std::array<u8, 2> payload{};
  // The message number travels as two bytes, low byte first, after it has been shown on this side.
  StoreLe16(payload, 0, static_cast<u16>(n));
  net_send(duel, NET_MESSAGE, payload);
}

// --- the chosen action -------------------------------------------------------------------

void select_code(Duel& duel, int code) {
  u16& mask = duel.rec.state.action_mask;
  // Replaces the code field alone; the flags stored in the same word keep their values.
  mask = static_cast<u16>((mask & ~action_bits::kCodeMask) | ((code << action_bits::kCodeShift) & action_bits::kCodeMask));
}

// The first allowed code of the menu order after `after` (-1: from the
// start), wrapping once; `fallback` when none is allowed.
int next_allowed_code(u16 allowed, int after, int fallback) {
  // Stays 0 when `after` is not in the menu order, which is how -1 comes to mean the start.
  std::size_t start = 0;
  for (std::size_t i = 0; i < kActionMenuOrder.size(); ++i)
    if (kActionMenuOrder[i] == after) start = i + 1;
  for (std::size_t k = 0; k < kActionMenuOrder.size(); ++k) {
    // The modulo lets the search run past the end, and `after` itself is tested last. With a
    // single allowed code that code is therefore returned again.
    const int code = kActionMenuOrder[(start + k) % kActionMenuOrder.size()];
    if (allowed & action_bit(code)) return code;
  }
  return fallback;
}

// Records the card under the pointer as the chosen action's card.
void record_pointer_card(Duel& duel) {
  const BoardPlace place = pointer_place(duel);
  // Places past the hand are piles, for which no card word is looked up; their choice is recorded
  // with a zero handle.
  const CardWord* card = place.location <= LOC_HAND ? loc_get_card_ptr(duel, place.player, place.location, place.index)
                                                    : nullptr;
  record_chosen_action(duel, {ui_hovered_sprite_card(duel), place.player, place.location, place.index,
                              card ? card_word_handle(*card) : CardHandle{0}});
}

void execute_attack(Duel& duel) {
  const ChosenAction chosen = chosen_action(duel);
  u32& flags = duel.rec.battle.flags;
  // The three bits of the attacker's zone are cleared before the new index goes in, as an OR alone
  // would mix it with the previous attacker.
  flags = (flags & ~(7u << battle_flag::kAttackerZoneShift)) |
          static_cast<u32>(chosen.index & 7) << battle_flag::kAttackerZoneShift;
  u16& flow = duel.rec.state.flow_word;
  flow = static_cast<u16>((flow & 0xFF00) | 2);  // the battle's sub-step: the attacker is chosen
  action_end(duel);
}

void execute_surrender(Duel& duel) {
  // Runs across ticks: the first call asks and moves to step 1, and a later call reads the answer.
  // Without the step the question would be asked anew on each call.
  if (action_step(duel) == 0) {
    duel_ask(duel, TextId{kSurrenderText}, DLG_YES_NO, kYesNoRestsOnNo);
    set_action_step(duel, 1);
    return;
  }
  // An answer other than 1 still ends the action, just without the event.
  if (duel.rec.ui_answer == 1) evt_post(duel, event_code_word(EVT_SURRENDER, chosen_action(duel).player), 1);
  action_end(duel);
}

void execute_view_pile(Duel& duel) {
  const ChosenAction chosen = chosen_action(duel);
  duel.io.screen->flash_pile_sprite(chosen.player, chosen.location);
  open_card_choice(duel, chosen.player, chosen.location - LOC_HAND, kNoCardNumber, chosen.location);
  duel.io.screen->play_sound_cue(kSoundChosen);
  action_end(duel);
}

// A hand card activated: the monster that discards itself for its effect,
// the monster played like a spell, and spells and traps.
void activate_hand_card(Duel& duel, const ChosenAction& chosen) {
  const int player = chosen.player;
  // Spells and traps go straight to act_play_spell_trap. This path and the next return without
  // action_end, so ending the action is left to that function.
  if (!duel.facts().is_monster(chosen.card_index)) {
    act_play_spell_trap(duel, true);
    return;
  }
  const CardNumber number = card_number_of(duel, chosen.card_index);
  if (number == card::kCountingEquipMonster) {
    // This function can be entered again for the same action, so the flag is set at step 0 alone,
    // before the card is played.
    if (action_step(duel) == 0) duel_set_player_flag(duel, player, turn_status::kNormalSummonUsed, true);
    act_play_spell_trap(duel, true);
    return;
  }
  if (number == card::kDiscardFetchesCopies) {
    duel.rec.triggers.header |= trigger_list_bits::kClosed;
    duel.io.rules->hand_activation_toll(duel, player);
    loc_discard_hand_card(duel, player, chosen.index);
    // The card is in the graveyard by now, so the trigger names that as its place. Index and
    // handle come from `chosen`, read before the discard, because the hand slot no longer holds
    // this card.
    chain_queue_effect(duel, make_trigger_word(chosen.card_index, LOC_GRAVEYARD, TRIGGER_FROM_ELSEWHERE, 0, player),
                       chosen.handle);
  }
  action_end(duel);
}

void execute_activate(Duel& duel) {
  const ChosenAction chosen = chosen_action(duel);
  if (chosen.location <= kFieldZone) {
    // A row's location is the number of its first zone, so adding the index gives the zone: index
    // 2 of the spell row is zone 7.
    const int zone = chosen.location + chosen.index;
    int kind = TRIGGER_FROM_ZONE;
    // A face-down card beyond the monster zones gets its position event first and counts as
    // SOURCE_CARD; monsters and face-up cards keep TRIGGER_FROM_ZONE. The event has to be posted
    // before the effect is queued below.
    if (zone >= kMonsterZoneCount && !zone_face_up(duel, chosen.player, zone)) {
      evt_post(duel, event_code_word(EVT_POSITION_SET, chosen.player), static_cast<u16>(zone));
      kind = SOURCE_CARD;
    }
    const bool other_acts = chosen.player != duel.rec.turn_player();
    // Bit 24 marks an activation by the player whose turn it is not.
    chain_queue_effect(duel, make_trigger_word(chosen.card_index, zone, kind, 0, chosen.player) | (other_acts ? 1u << 24 : 0u),
                       chosen.handle);
    action_end(duel);
  } else if (chosen.location == LOC_HAND) {
    activate_hand_card(duel, chosen);
  } else if (chosen.location == LOC_DECK || chosen.location == LOC_GRAVEYARD) {
    act_activate_from_pile(duel, chosen.player, chosen.location);
  } else {
    action_end(duel);
  }
}

void execute_set(Duel& duel) {
  // Decided by the printed type: spells and traps are placed face-down through the same routine
  // that plays them, and the rest go to the summon code as a set.
  const int type = duel.facts().printed(chosen_action(duel).card_index).type;
  if (type == kTypeSpell || type == kTypeTrap) act_play_spell_trap(duel, false);
  else summon_action(duel, false, false, true);
}

}  // namespace

// --- commands ----------------------------------------------------------------------------

int duel_screen_commands(Duel& duel) {
  DuelRecords& rec = duel.rec;
  // Set before the early return below, so the commands count as read even on a tick without a key.
  rec.screen_link.flags |= screen_link_flag::kCommandsRead;
  if (rec.screen_commands == 0) return 0;  // no key to jump, move or send with
  const ScreenLink& link = rec.screen_link;
  // In keyboard mode the moves start from the stored cursor, otherwise from the place under the
  // pointer.
  const BoardPlace place = duel_cursor_keyboard_mode(duel)
                               ? BoardPlace{static_cast<int>(link.cursor_player & 1),
                                            static_cast<int>(link.cursor_location), static_cast<int>(link.cursor_index)}
                               : pointer_place(duel);
  // In a LAN duel the function keys send messages, so they never jump there, and the cursor keys
  // are still handled afterwards. Outside it, a jump uses up the tick and the cursor keys are
  // skipped.
  if (rec.is_lan()) {
    send_quick_message(duel);
  } else if (jump_to_pile(duel, place)) {
    return 0;
  }
  move_cursor_by_keys(duel, place, place.player != rec.local_player());
  return 0;
}

bool duel_cancel_pressed(const Duel& duel) {
  // kCycle counts as a cancel too, because req_update_action_menu rewrites kCancel to kCycle while
  // the pointer is on a card.
  return duel.rec.screen_commands & (screen_command::kEscape | screen_command::kCancel | screen_command::kCycle);
}

// Stores the place that req_pointer_moved compares against, so it must be called after that test;
// called before it, no movement would ever show.
void req_save_pointer(Duel& duel) {
  ScreenLink& link = duel.rec.screen_link;
  link.saved_player = link.pointer_player;
  link.saved_location = link.pointer_location;
  link.saved_index = link.pointer_index;
}

bool req_pointer_moved(const Duel& duel) {
  const ScreenLink& link = duel.rec.screen_link;
  return link.saved_player != link.pointer_player || link.saved_location != link.pointer_location ||
         link.saved_index != link.pointer_index;
}

// --- the pointer menu -------------------------------------------------------------------

int act_run_pointer_menu(Duel& duel) {
  const int chosen = act_pointer_menu_frame(duel, act_actions_at);
  // The frame gives a positive value once a click has chosen an action; kExecute is what lets
  // duel_run_action_menu start on it. A result of 0 means that a card is under the pointer but
  // nothing is chosen yet, which still returns 1 here.
  if (chosen > 0) duel.rec.state.action_mask |= action_bits::kExecute;
  return chosen >= 0 ? 1 : 0;
}

// One tick of the menu for whatever `offer` allows at the pointer: -1 with no card there or on
// escape, 0 while waiting, 1 once chosen.
int act_pointer_menu_frame(Duel& duel, const PointerOffer& offer) {
  u16& mask = duel.rec.state.action_mask;
  if (!ui_pointer_on_sprite(duel) || (duel.rec.screen_commands & screen_command::kEscape)) {
    mask &= static_cast<u16>(~action_bits::kMenuShown);
    set_menu_step(duel, 0);
    duel_hide_action_menu(duel);
    req_note_click_read(duel);  // no card under the pointer: nothing for the menu to do
    return -1;
  }
  // The offer is worked out again only when the pointer has moved or no menu is up; otherwise the
  // code the player has cycled to would be lost on each tick.
  if (req_pointer_moved(duel) || !(mask & action_bits::kMenuShown)) {
    duel_hide_action_menu(duel);
    act_offer_at_pointer(duel, offer);
  }
  req_save_pointer(duel);
  if (!(mask & action_bits::kMenuShown)) {
    req_note_click_read(duel);  // the card offers nothing: a click does nothing
    return 0;
  }
  // A menu shown in this tick takes a click from the next one on.
  return req_update_action_menu(duel);
}

// --- the menu ----------------------------------------------------------------------------

void duel_show_action_menu(Duel& duel, int code) {
  if (code == ACT_VIEW_PILE) duel.io.screen->hide_action_menu();
  else duel.io.screen->show_action_menu(code);
}

void duel_hide_action_menu(Duel& duel) { duel.io.screen->hide_action_menu(); }

int req_update_action_menu(Duel& duel) {
  DuelState& s = duel.rec.state;
  // A set of allowed codes, one bit for each code, as tested by action_bit.
  const u16 allowed = s.action_choice[0];
  const auto hide = [&] {
    s.action_mask &= static_cast<u16>(~action_bits::kMenuShown);
    set_menu_step(duel, 0);
    duel_hide_action_menu(duel);
  };
  if (allowed == 0) {
    hide();
    return 0;
  }
  // Step 0 selects and shows the first allowed code, step 1 waits for a cycle or a confirm, and
  // step 2, set after a choice, falls to the default, which hides the menu and starts over.
  switch (menu_step(duel)) {
    case 0: {
      duel.rec.screen_link.flags &= static_cast<u16>(~screen_link_flag::kCommandsRead);
      const int code = next_allowed_code(allowed, -1, ACT_ATTACK);
      select_code(duel, code);
      req_save_pointer(duel);
      duel_show_action_menu(duel, code);
      set_menu_step(duel, 1);
      return 0;
    }
    case 1: {
      u32& commands = duel.rec.screen_commands;
      // Over a card the cancel input means the next entry of the menu. The command word itself is
      // changed, so later readers in this tick see kCycle and not kCancel.
      if (ui_pointer_on_sprite(duel) && (commands & screen_command::kCancel))
        commands = (commands & ~screen_command::kCancel) | screen_command::kCycle;
      if (commands & screen_command::kCycle) {
        // The current code is passed as the fallback as well, so the selection stays put if
        // nothing else is allowed.
        const int code = next_allowed_code(allowed, action_code(duel), action_code(duel));
        select_code(duel, code);
        duel_show_action_menu(duel, code);
        duel.io.screen->play_sound_cue(kSoundMove);
      }
      if (!req_take_confirm(duel)) return 0;
      s.action_mask |= action_bits::kChosen;
      record_pointer_card(duel);
      // The action starts at its first step; a step left over from an earlier action would skip
      // the opening part, such as the surrender question.
      set_action_step(duel, 0);
      duel.io.screen->play_sound_cue(kSoundChosen);
      duel_hide_action_menu(duel);
      set_menu_step(duel, 2);
      return 1;
    }
    default:
      hide();
      return 0;
  }
}

int duel_run_action_menu(Duel& duel) {
  u16& mask = duel.rec.state.action_mask;
  if (!(mask & action_bits::kExecute)) return 0;
  req_execute_action(duel);
  // While kChosen is still set the action needs more ticks, so kExecute stays and the next call
  // goes on with it.
  if (mask & action_bits::kChosen) return 1;
  mask &= static_cast<u16>(~action_bits::kExecute);
  const int turn = duel.rec.turn_player();
  // Looking through a pile does not count as having acted in the first main phase. The flag goes
  // to the turn player and is set once the action is over, not when it is chosen.
  if (turn_word_phase(duel.rec.state.turn_word) == PHASE_MAIN1 && action_code(duel) != ACT_VIEW_PILE)
    duel_set_player_flag(duel, turn, turn_status::kActedInMainPhase1, true);
  return 1;
}

void req_execute_action(Duel& duel) {
  // A card that has left its place since it was chosen is not acted on.
  if (action_step(duel) == 0 && !chosen_card_still_there(duel)) {
    action_end(duel);
    return;
  }
  const int code = action_code(duel);
  switch (code) {
    case ACT_SUMMON: summon_action(duel, true, false, true); return;
    case ACT_FLIP_SUMMON: act_flip_summon(duel); return;
    case ACT_ATTACK: execute_attack(duel); return;
    case ACT_ACTIVATE: execute_activate(duel); return;
    case ACT_SET: execute_set(duel); return;
    case ACT_TO_DEFENCE: case ACT_TO_ATTACK: act_change_position(duel, code); return;
    case ACT_NEXT_STEP: {
      u16& phase = duel.rec.state.phase_word;
      // Adds one to the high byte and leaves the low byte alone: 0x0203 becomes 0x0303.
      phase = static_cast<u16>(phase + 0x100);
      action_end(duel);
      return;
    }
    case ACT_SURRENDER: execute_surrender(duel); return;
    case ACT_OWN_SUMMON: summon_action(duel, true, true, false); return;
    case ACT_OWN_SET: summon_action(duel, false, true, false); return;
    case ACT_VIEW_PILE: execute_view_pile(duel); return;
    // A code with no action of its own still ends, so that it cannot stay chosen and be run again
    // on each tick.
    default: action_end(duel); return;
  }
}

}  // namespace engine
