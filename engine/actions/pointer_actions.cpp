/*
 * Works out which actions the menu offers for a place on the board, then carries out some of them.
 * At the pointer, act_pointer_actions feeds act_actions_at through act_offer_at_pointer, which
 * stores the mask in action_choice[0] and keeps the kMenuShown flag in step with it.
 * act_actions_for sends the place to the hand, monster, spell or pile rules, which build a mask of
 * action bits and post help hints as they go. The procedures that run a chosen action read it from
 * the duel records and call action_end when finished. act_play_spell_trap alone spreads over
 * several ticks, with its progress held in the action step.
 */
#include "engine/actions/pointer_actions.h"

#include "engine/actions/action_words.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_commands.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

// Cards of the menu's rules.
// face-up monsters activated in the standby phase
constexpr CardNumber kStandbyMonsters[] = {card::kStandbyTributeDestroyTwo, card::kStandbyPeekFaceDown};
constexpr int kSubtypeEquip = 3;       // a set one shows the hint of its kind first

// Cards activated from a pile (the deck or the graveyard) through the pile menu.
constexpr PileEffect kPileEffects[] = {
    {card::kRecurringDeckSummon1500, LOC_DECK}, {card::kFallenToDeckTop, LOC_GRAVEYARD},
    {card::kFallenToDeckBottom, LOC_GRAVEYARD}, {card::kDiscardedSpellToDeck, LOC_GRAVEYARD},
    {card::kFallenToHand, LOC_GRAVEYARD},
};

int phase_of(const Duel& duel) { return turn_word_phase(duel.rec.state.turn_word); }
bool is_main_phase(int phase) { return phase == PHASE_MAIN1 || phase == PHASE_MAIN2; }
// The player the menu is offered to (the local player at the pointer, or a
// CPU side whose move is weighed) and the cards he acts on as their own.
bool is_own(int actor, int player) { return (player & 1) == (actor & 1); }
// The menu is the local player's: every hint is his.
void hint(Duel& duel, int id) { duel_help_hint(duel, duel.rec.local_player(), id); }

u16 bit_if(bool on, int code) { return on ? action_bit(code) : 0; }

// Index 0 stands for no card, so it maps to kNoCard without a lookup.
CardNumber number_of(const Duel& duel, u16 card_index) { return card_index == 0 ? kNoCard : card_number_of(duel, card_index); }

// What a spell or trap in hand loses while a card forbids it.
u16 spell_trap_locks(const Duel& duel, int player, const PrintedCard& printed, u16 mask) {
  const bool spell = printed.type == kTypeSpell;
  if (spell && duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0) mask &= ~action_bit(ACT_ACTIVATE);
  if ((spell || printed.type == kTypeTrap) && player_has_card_link(duel, player, card::kSpellTrapLock))
    mask &= ~(action_bit(ACT_ACTIVATE) | action_bit(ACT_SET));
  return mask;
}

// The two early exits still ask for a special summon, because neither a special-summon-only card
// nor a used normal summon rules that out. Only the last line joins both checks.
u16 hand_monster_actions(Duel& duel, u16 card, int player) {
  if (card_is_special_summon_only(duel, card)) {
    hint(duel, HINT_SPECIAL_SUMMON_ONLY);
    return static_cast<u16>(summon_check_special(duel, player, card));
  }
  if (player_status(duel, player, turn_status::kNormalSummonUsed)) {
    hint(duel, HINT_SUMMON_RIGHT_USED);
    return static_cast<u16>(summon_check_special(duel, player, card));
  }
  return static_cast<u16>(summon_check_normal(duel, player, card) | summon_check_special(duel, player, card));
}

ChainLink zone_link_for(Duel& duel, int player, int zone, u16 card, bool by_other_player) {
  // The card index comes from the caller, but the handle is read from the zone's record, so the
  // link names the very copy that stands there.
  ChainLink link = placed_link(card, player, zone, card_word_handle(zone_record(duel, player, zone).card));
  // Tells the card rules that the player activating is not the one on whose side the card stands.
  link_set_bit(link.source, chain_source::kOtherActs, by_other_player);
  return link;
}

// The opponent's face-up card that the acting player may activate.
u16 opponents_card_actions(Duel& duel, u16 card, int player, int zone) {
  // The hint comes after both tests, so a face-down card or one outside list d gives neither an
  // action nor a hint.
  if (!zone_face_up(duel, player, zone) || !card_in_list_d(duel, card)) return 0;
  hint(duel, HINT_EFFECT_TO_LOOK_AT);
  return bit_if(act_can_activate_faceup_at(duel, player, zone, card, true), ACT_ACTIVATE);
}

// A flip summon needs the normal summon permission in every case. A world-bound card must in
// addition pass the special summon permission and have a face-up kWorldPermit on the player's
// side.
int flip_summon_allowed(Duel& duel, u16 card, int player) {
  if (!duel_normal_summon_allowed(duel, player)) return false;
  if (!card_is_world_bound(duel, card)) return true;
  return duel_special_summon_allowed(duel, player) && zone_find_face_up_number(duel, player, card::kWorldPermit) >= 0;
}

// Each phase has its own rules: the standby phase offers only activation of the two listed
// monsters, the battle phase only an attack, and the main phases position changes, flip summons
// and effects. Other phases offer nothing.
u16 own_monster_actions(Duel& duel, u16 card, int player, int zone) {
  const int phase = phase_of(duel);
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (phase == PHASE_STANDBY) {
    const bool standby_card = number_in(number_of(duel, card), {kStandbyMonsters[0], kStandbyMonsters[1]});
    return bit_if(record_face_up(z) && standby_card && act_can_activate_faceup_at(duel, player, zone, card, false),
                  ACT_ACTIVATE);
  }
  if (phase == PHASE_BATTLE) {
    // attacked_mask holds one bit per zone: a monster in zone 1 has attacked when bit value 2 is
    // set. This is tested first so that the hint tells why the attack is missing.
    if (duel.rec.player(player).attacked_mask & (1u << zone)) {
      hint(duel, HINT_ALREADY_ATTACKED);
      return 0;
    }
    hint(duel, HINT_ATTACK);
    return bit_if(zone_can_attack(duel, player, zone, true), ACT_ATTACK);
  }
  if (!is_main_phase(phase)) return 0;
  // Reached only in a main phase, so sealing is not consulted here for the standby or battle
  // phase.
  if (zone_card_is_sealed(duel, player, zone)) {
    hint(duel, HINT_NAME_SEALED);
    return 0;
  }
  u16 mask = 0;
  if (zone_can_change_position(duel, player, zone)) {
    if (record_face_up(z)) {
      // A face-up monster is offered just the position it is not in.
      mask |= action_bit(record_defence(z) ? ACT_TO_ATTACK : ACT_TO_DEFENCE);
    } else {
      // A face-down monster already in defence position gets no position change, only a possible
      // flip summon. One in attack position may get both bits.
      mask |= bit_if(!record_defence(z), ACT_TO_DEFENCE);
      mask |= bit_if(flip_summon_allowed(duel, card, player), ACT_FLIP_SUMMON);
    }
  }
  // Kept outside the position block, so a monster that cannot change position this turn can still
  // offer its effect.
  if (record_face_up(z)) mask |= bit_if(act_monster_effect_ready(duel, card, player, zone), ACT_ACTIVATE);
  return mask;
}

u16 own_trap_actions(Duel& duel, u16 card, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (record_face_up(z)) return bit_if(act_monster_effect_ready(duel, card, player, zone), ACT_ACTIVATE);
  hint(duel, HINT_EFFECT_TO_LOOK_AT);
  // A set trap without the ready flag stops before the card rules are asked, and its hint follows
  // the general one so that it is the last shown.
  if (!(z.state & zone_state::kReady)) {
    hint(duel, HINT_TRAP_NOT_READY);
    return 0;
  }
  return bit_if(act_can_activate_at(duel, player, zone, card), ACT_ACTIVATE);
}

u16 own_spell_actions(Duel& duel, u16 card, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (record_face_up(z)) return bit_if(act_monster_effect_ready(duel, card, player, zone), ACT_ACTIVATE);
  hint(duel, HINT_EFFECT_TO_LOOK_AT);
  if (!(z.state & zone_state::kReady)) return 0;
  const PrintedCard printed = duel.facts().printed(card);
  const int phase = phase_of(duel);
  const bool own_turn = is_own(duel.rec.turn_player(), player);
  if (printed.subtype == kSubtypeEquip) hint(duel, HINT_CONTINUOUS_SPELL);
  // A quick-play spell passes in any phase. Other set spells need a main phase of their
  // controller's own turn, except kStandbyFlipAllPositions, which also passes in the standby
  // phase.
  const bool timing = printed.subtype == kSubtypeQuickPlay || (is_main_phase(phase) && own_turn) ||
                      (phase == PHASE_STANDBY && number_of(duel, card) == card::kStandbyFlipAllPositions);
  if (!timing) {
    // The timing hint is limited to the battle phase; elsewhere a badly timed spell is refused
    // with the earlier hints left standing.
    if (phase == PHASE_BATTLE) hint(duel, HINT_SPELL_TIMING);
    return 0;
  }
  return bit_if(act_can_activate_at(duel, player, zone, card), ACT_ACTIVATE);
}

// The graveyards and removed piles of both players and the actor's own
// extra deck may be looked at.
u16 pile_view_bit(int actor, int player, int location) {
  const bool viewable = location == LOC_GRAVEYARD || location == LOC_REMOVED ||
                        (location == LOC_EXTRA_DECK && is_own(actor, player));
  return bit_if(viewable, ACT_VIEW_PILE);
}

// The place of the running action: its player and zone (location + index).
int chosen_zone(const ChosenAction& chosen) { return chosen.location + chosen.index; }

}  // namespace

// --- the pointer ------------------------------------------------------------------------

int act_offer_at_pointer(Duel& duel, const PointerOffer& offer) {
  const BoardPlace place = pointer_place(duel);
  const u16 card = ui_hovered_sprite_card(duel);
  DuelState& s = duel.rec.state;
  // The menu starts again from its first step whenever the offer is recomputed, whatever the
  // result.
  set_menu_step(duel, 0);
  const bool needs_card = place.location <= LOC_HAND;
  // An empty zone or hand place skips the offer call, so no hints are posted for it either. Piles
  // are asked even when no card is shown.
  s.action_choice[0] = needs_card && card == 0 ? 0 : offer(duel, card);
  if (s.action_choice[0] != 0) s.action_mask |= action_bits::kMenuShown;
  else s.action_mask &= static_cast<u16>(~action_bits::kMenuShown);
  return s.action_choice[0] != 0 ? 1 : 0;
}

void act_refresh_actions(Duel& duel) { act_pointer_actions(duel); }

int act_pointer_actions(Duel& duel) { return act_offer_at_pointer(duel, act_actions_at); }

u16 act_actions_at(Duel& duel, u16 card_index) {
  const BoardPlace place = pointer_place(duel);
  const int local = duel.rec.local_player();
  // This mask decides how the deck behaves below. If a deck effect is already offered, surrender
  // joins it without a confirm command and the click is not noted as read.
  u16 mask = act_actions_for(duel, local, place, card_index);
  const bool confirm = duel.rec.screen_commands & screen_command::kConfirmMask;
  if (place.location == LOC_DECK && is_own(local, place.player) && (mask != 0 || confirm)) {
    // A click on one's own deck offering nothing else is what offers the
    // surrender.
    if (mask == 0) req_note_click_read(duel);
    mask |= action_bit(ACT_SURRENDER);
  }
  return mask;
}

u16 act_actions_for(Duel& duel, int actor, const BoardPlace& place, u16 card_index) {
  switch (place.location) {
    case LOC_MONSTER_ZONE: return act_monster_actions(duel, actor, card_index, place.player, place.index);
    case LOC_SPELL_ZONE: return act_spell_trap_actions(duel, actor, card_index, place.player, place.index);
    case LOC_FIELD_ZONE:
      // Passes 5, the spell zone index that act_spell_trap_actions turns back into kFieldZone.
      return act_spell_trap_actions(duel, actor, card_index, place.player, kFieldZone - LOC_SPELL_ZONE);
    case LOC_HAND: return act_hand_card_actions(duel, actor, card_index, place.player, place.index);
    case LOC_EXTRA_DECK: case LOC_DECK: case LOC_GRAVEYARD: case LOC_REMOVED:
      // The two bits are independent: a deck never gets the view bit but can still offer an
      // effect.
      return static_cast<u16>(pile_view_bit(actor, place.player, place.location) |
                              act_pile_effect_bit(duel, place.player, place.location));
    default: return 0;
  }
}

// --- availability -----------------------------------------------------------------------

u16 act_hand_card_actions(Duel& duel, int actor, u16 card, int player, int hand_index) {
  if (!is_own(actor, player)) return 0;
  const CardWord* word = loc_get_card_ptr(duel, player, LOC_HAND, hand_index);
  if (!word) return 0;
  if (card_name_is_sealed(duel, card, card_word_handle(*word))) {
    hint(duel, HINT_NAME_SEALED);
    return 0;
  }
  if (!duel_can_pay_summon_cost(duel, player, card)) {
    hint(duel, HINT_COST_UNPAID);
    return 0;
  }
  const PrintedCard printed = duel.facts().printed(card);
  const bool monster = duel.facts().is_monster(card);
  const bool trap = printed.type == kTypeTrap;
  const bool spell = printed.type == kTypeSpell;
  // The same room test serves traps, which need a free zone to be set.
  const bool room = zone_has_room_for_spell(duel, player, card);
  const int phase = phase_of(duel);
  u16 mask = 0;
  if (is_main_phase(phase)) {
    if (trap) {
      if (room) mask |= action_bit(ACT_SET);
      else hint(duel, HINT_NO_ROOM);
    } else if (monster) {
      mask |= hand_monster_actions(duel, card, player);
      // A monster's effect from the hand is added beside its summons and does not depend on
      // whether one is possible.
      if (card_in_list_c(duel, card)) mask |= bit_if(act_can_activate_hand_at(duel, player, hand_index, card), ACT_ACTIVATE);
    } else if (spell) {
      if (room) {
        mask |= bit_if(act_can_activate_hand_at(duel, player, hand_index, card), ACT_ACTIVATE);
        // Setting is judged apart from activation, so a spell whose activation the rules refuse
        // can still be set.
        mask |= bit_if(!card_play_blocked(duel, card), ACT_SET);
      } else {
        hint(duel, HINT_NO_ROOM);
      }
    }
  } else if (phase == PHASE_BATTLE) {
    // These hints only explain; no bit is set in this branch. A quick-play spell gets none because
    // the test below may still offer it.
    if (trap) hint(duel, HINT_TRAP_IN_BATTLE);
    else if (monster) hint(duel, HINT_MONSTER_IN_BATTLE);
    else if (spell && printed.subtype != kSubtypeQuickPlay) hint(duel, HINT_SPELL_TIMING);
  }
  // Lets a quick-play spell be activated from the hand in any phase of the actor's own turn. In a
  // main phase it asks again for a bit the branch above may have set already, which leaves the
  // mask unchanged.
  if (spell && printed.subtype == kSubtypeQuickPlay && room && is_own(actor, duel.rec.turn_player()))
    mask |= bit_if(act_can_activate_hand_at(duel, player, hand_index, card), ACT_ACTIVATE);
  // Must stay last, since bits added after it would escape the locks.
  return spell_trap_locks(duel, player, printed, mask);
}

u16 act_monster_actions(Duel& duel, int actor, u16 card, int player, int zone) {
  if (!is_own(actor, player)) return opponents_card_actions(duel, card, player, zone);
  return own_monster_actions(duel, card, player, zone);
}

// List b decides first whether the card has anything to offer, so cards outside it post no hint.
// The hint then appears even when the card rules refuse the activation.
bool act_monster_effect_ready(Duel& duel, u16 card, int player, int zone) {
  if (!card_in_list_b(duel, card)) return false;
  hint(duel, HINT_EFFECT_TO_LOOK_AT);
  return act_can_activate_faceup_at(duel, player, zone, card, false) != 0;
}

u16 act_spell_trap_actions(Duel& duel, int actor, u16 card, int player, int spell_zone) {
  // Turns the index within the spell zones into a board zone: 2 becomes zone 7, and 5 becomes the
  // field zone.
  const int zone = LOC_SPELL_ZONE + spell_zone;
  if (zone_card_is_sealed(duel, player, zone)) {
    hint(duel, HINT_NAME_SEALED);
    return 0;
  }
  u16 mask = 0;
  if (!is_own(actor, player)) mask = opponents_card_actions(duel, card, player, zone);
  else if (duel.facts().printed(card).type == kTypeTrap) mask = own_trap_actions(duel, card, player, zone);
  else mask = own_spell_actions(duel, card, player, zone);
  // The lock is looked up for the side the card lies on, not for the actor, and it applies to
  // face-up and set cards alike.
  if (player_has_card_link(duel, player, card::kSpellTrapLock)) mask &= ~action_bit(ACT_ACTIVATE);
  return mask;
}

// --- piles ------------------------------------------------------------------------------

u16 act_pile_view_bit(const Duel& duel, int player, int location) {
  return pile_view_bit(duel.rec.local_player(), player, location);
}

// Rows are tried in table order, so when several graveyard effects qualify the earliest row wins.
// The pile's contents are not read here: the row's location, a nonzero card index and the answer
// of can_chain_trigger decide.
PackedTriggerWord act_find_pile_effect(Duel& duel, int player, int location) {
  for (const PileEffect& row : kPileEffects) {
    if (row.location != location) continue;
    const u16 card = card_index_of(duel, row.card_number);
    const PackedTriggerWord word = make_trigger_word(card, kTriggerNoPlace, TRIGGER_FROM_ELSEWHERE, 0, player);
    if (card != 0 && duel.io.rules->can_chain_trigger(duel, word, 0, 0)) return word;
  }
  return 0;
}

u16 act_pile_effect_bit(Duel& duel, int player, int location) {
  return bit_if(act_find_pile_effect(duel, player, location) != 0, ACT_ACTIVATE);
}

// --- the action procedures --------------------------------------------------------------

void act_activate_from_pile(Duel& duel, int player, int location) {
  // The effect is searched for again when the action runs rather than remembered from the menu. If
  // the rules no longer accept one, nothing is queued, yet the action still ends.
  if (const PackedTriggerWord word = act_find_pile_effect(duel, player, location)) chain_add_triggered(duel, word, 0, 0);
  action_end(duel);
}

void act_flip_summon(Duel& duel) {
  const ChosenAction chosen = chosen_action(duel);
  summon_start_flip(duel, chosen.player, chosen_zone(chosen));
  action_end(duel);
}

void act_change_position(Duel& duel, int code) {
  const ChosenAction chosen = chosen_action(duel);
  // Any other code changes nothing and simply ends the action.
  if (code == ACT_TO_DEFENCE || code == ACT_TO_ATTACK)
    zone_change_position(duel, chosen.player, chosen_zone(chosen), false, false, true);
  action_end(duel);
}

// Called once per tick until the action ends. The steps are kept apart so that the event of
// playing the card can run before its activation is added; merging them would skip the check on
// what that event did to the card.
int act_play_spell_trap(Duel& duel, bool activate, PlayedActivation to) {
  const ChosenAction chosen = chosen_action(duel);
  u16& source = duel.rec.state.action_choice[3];
  switch (action_step(duel)) {
    case 0: {
      const int zone = loc_play_spell_from_hand(duel, chosen.player, chosen.index, activate ? 1 : 0);
      // A negative zone means the card was not placed, so the action is dropped before any later
      // step.
      if (zone < 0) {
        action_end(duel);
        return 0;
      }
      // Stores the zone in the high byte and keeps the low byte: with 0x0012 stored, zone 5 gives
      // 0x0512. The last step shifts it back out.
      source = static_cast<u16>((source & 0x00FF) | zone << 8);
      set_action_step(duel, 1);
      return 0;
    }
    case 1:  // the card's event plays
      set_action_step(duel, 2);
      return 0;
    default: {
      // Ends the action on every path below, including the refusals. The zone is read from
      // action_choice[3] after this call, so action_end has to leave that word intact.
      action_end(duel);
      if (!activate) return 0;
      const int zone = source >> 8;
      const CardWord card = zone_record(duel, chosen.player, zone).card;
      // The card may have left the zone while its event played.
      if (card_word_index(card) == 0 || card_word_handle(card) != chosen.handle) return 0;
      const PackedTriggerWord word = make_trigger_word(card_word_index(card), zone, 0, 0, chosen.player);
      switch (to) {
        case PlayedActivation::AnswersChain: {
          ChainState& c = duel.rec.chain;
          // With an empty chain there is no top link to answer, and link_count - 1 would index
          // before the array, so the activation is recorded as a link of its own.
          if (c.link_count == 0) return chain_add_link_record(duel, true, word, chosen.handle, 0);
          return chain_add_response(duel, word, chosen.handle, c.links[c.link_count - 1], 0);
        }
        case PlayedActivation::AnswersTriggers: return chain_add_triggered_from_list(duel, word, chosen.handle, 0);
        default: return chain_queue_effect(duel, word, chosen.handle);
      }
    }
  }
}

// --- activation tests -------------------------------------------------------------------

int act_can_activate_at(Duel& duel, int player, int zone, u16 card) {
  // The link is a local built for the question alone, and the null pointer says that it answers no
  // other link.
  ChainLink link = zone_link_for(duel, player, zone, card, false);
  return duel.io.rules->can_activate_card(duel, link, nullptr);
}

int act_can_activate_faceup_at(Duel& duel, int player, int zone, u16 card, bool by_other_player) {
  ChainLink link = zone_link_for(duel, player, zone, card, by_other_player);
  return duel.io.rules->can_activate_faceup(duel, link, nullptr);
}

int act_can_activate_hand_at(Duel& duel, int player, int hand_index, u16 card) {
  const CardWord* word = loc_get_card_ptr(duel, player, LOC_HAND, hand_index);
  // A missing hand card gives handle 0 instead of a null dereference; the card rules are still
  // asked.
  ChainLink link = placed_link(card, player, LOC_HAND, word ? card_word_handle(*word) : 0);
  return duel.io.rules->can_activate_card(duel, link, nullptr);
}

// The activating player and the side holding the card are passed separately, so a card on the
// other side can be tested too. Whether it is face up picks the rule that judges it.
int act_can_respond_with_zone_card(Duel& duel, ChainLink& below, int activating_player, int zone_player, int zone) {
  if (zone_is_empty(duel, zone_player, zone)) return 0;
  ChainLink link = answering_link(below);
  fill_zone_link(duel, link, activating_player, zone_player, zone);
  return zone_face_up(duel, zone_player, zone) ? duel.io.rules->can_activate_faceup(duel, link, &below)
                                               : duel.io.rules->can_activate_card(duel, link, &below);
}

int act_can_respond_with_hand_card(Duel& duel, ChainLink& below, int player, int hand_index) {
  ChainLink link = answering_link(below);
  fill_hand_link(duel, link, player, hand_index);
  // Checked after filling, because only then does the link show whether the hand index held a
  // card.
  if (link.card == 0) return 0;
  return duel.io.rules->can_activate_card(duel, link, &below);
}

}  // namespace engine
