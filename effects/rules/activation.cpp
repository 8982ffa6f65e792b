/*
 * Answers whether a card may be activated now, either opening a chain or answering the link below
 * it. The entry points describe the card in a chain link and pass it to one of two tests: one for
 * set cards and hand cards, one for the effects of face-up cards. Both check place and position
 * first, then run timing, cost and the card's own condition for the collected triggers. The link
 * is working state: source kind, trigger type and data are written into it along the way. Refusals
 * may show the acting player a hint, so asking is not free of side effects. Answers are 1 or 0,
 * and costs are compared but not paid.
 */
#include "effects/rules/activation.h"

#include <algorithm>

#include "effects/rules/rule_slots.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/chain.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// Cards of the general rules.
// Speed-1 cards whose own condition says when they act, outside their
// player's main phases: the first three in the standby phase, the hand
// peek in the opponent's standby phase, the redirect at the opponent's
// attack.
inline constexpr CardNumber kOwnTimingCards[] = {card::kStandbyTributeDestroyTwo, card::kStandbyPeekFaceDown,
                                          card::kStandbyFlipAllPositions, card::kLookRandomFoeHandCard,
                                          card::kRedirectsToWeaver};

// The card table's subtype of counter traps.
inline constexpr int kSubtypeCounterTrap = 1;

bool is_trap(const PrintedCard& p) { return p.type == kTypeTrap; }
bool is_spell(const PrintedCard& p) { return p.type == kTypeSpell; }

// Index 0 stands for no card and is answered here without a lookup.
CardNumber number_of(const Duel& duel, u16 index) { return index == 0 ? kNoCard : card_number_of(duel, index); }
u16 link_index(const ChainLink& link) { return link.card & card_word_bits::kIndexMask; }

// Hints go to the activating player, shown when he is the local player (the
// test spares the call for a hint not shown).
void hint_to(Duel& duel, int player, int id) {
  if (duel.io.hints && (player & 1) == duel.rec.local_player()) duel_help_hint(duel, player, id);
}
void hint(Duel& duel, const ChainLink& link, int id) { hint_to(duel, link_acting_player(link), id); }

// Both parts are needed: it must be this player's own turn and one of its two main phases.
bool in_main_phase_of(const Duel& duel, int player) {
  const int phase = turn_word_phase(duel.rec.state.turn_word);
  return duel.rec.turn_player() == (player & 1) && (phase == PHASE_MAIN1 || phase == PHASE_MAIN2);
}

// The lock on spells and traps ("neither player can activate or set spells
// and traps"): while it holds, the activation of a spell or trap is refused
// and its player is shown why. Duels of the old version showed the hint and
// went on, and play so still.
bool locked_out(Duel& duel, const ChainLink& link) {
  // The card's type is not looked at here, so callers ask only about cards that are not monsters.
  if (!duel_spell_trap_lock_holds(duel)) return false;
  hint(duel, link, HINT_BLOCKED_BY_CARD);
  return duel.rec.setup.version > kOldDuelVersion;
}

// Declared ahead because the trigger loop below needs it, while its body follows eff_check_timing.
int check_timing(Duel& duel, ChainLink& link, ChainLink* below, int speed);

// Timing, then cost and condition, once per collected trigger (its type and
// data written into the link), or once on the link as given. The card's
// spell speed is looked up once for all the triggers.
int check_per_trigger(Duel& duel, ChainLink& link, ChainLink* below) {
  const TriggerList& list = duel.rec.triggers;
  // The count is capped at the capacity, so the loop cannot run past the type and data arrays.
  const int count = std::min(trigger_list_count(list), kTriggerListCapacity);
  if (count == 0) return eff_check_timing(duel, link, below) && eff_check_cost_and_condition(duel, link, below);
  u16 speed_of = link_index(link);
  int speed = eff_spell_speed(duel, speed_of);
  for (int i = 0; i < count; ++i) {
    // These writes stay in the link. On success it carries the trigger that passed, and on failure
    // the last one tried.
    link_set_trigger_type(link, list.types[i]);
    link.data = list.data[i];
    // The checks get the link by mutable reference, so its card may differ from the one the speed
    // was looked up for; the speed is then taken anew.
    if (link_index(link) != speed_of) speed = eff_spell_speed(duel, speed_of = link_index(link));
    if (check_timing(duel, link, below, speed) && eff_check_cost_and_condition(duel, link, below)) return 1;
  }
  return 0;
}

// The zone's position picks the test: a face-up card is asked for its effect on the field, any
// other for its activation as a card. The link is filled first because both tests read everything
// from it.
int test_zone_card(Duel& duel, ChainLink& link, ChainLink* below, int activating_player, int zone_player, int zone) {
  fill_zone_link(duel, link, activating_player, zone_player, zone);
  return zone_face_up(duel, zone_player, zone) ? eff_can_activate_faceup(duel, link, below)
                                               : eff_can_activate_card(duel, link, below);
}

}  // namespace

// Counter traps have speed 3, other traps and quick-play spells 2, other spells 1. Monsters have 1
// apart from the few listed, which have 2. An answer in a chain needs at least 2 and no less than
// the link below.
int eff_spell_speed(const Duel& duel, u16 card_index) {
  const PrintedCard& p = duel.facts().printed(card_index);
  if (is_trap(p)) return p.subtype == kSubtypeCounterTrap ? 3 : 2;
  if (is_spell(p)) return p.subtype == kSubtypeQuickPlay ? 2 : 1;
  return number_in(number_of(duel, card_index), {card::kHandDamageStopper, card::kZeroAttackerAtkSerpentBlaze,
                                                 card::kZeroAttackerAtkTidal, card::kZeroAttackerAtkSerpentGale,
                                                 card::kTributeNegatesSpell, card::kHandDamageStopperReprint}) ? 2 : 1;
}

// Gives the price without taking it; cards not listed cost 0. The half-life price follows the
// player's present life points, so it must be asked at the moment of the test and not kept.
int eff_life_point_cost(const Duel& duel, int player, u16 card_index) {
  const CardNumber number = number_of(duel, card_index);
  if (number_in(number, {card::kPay1000RecoverFusionSpell, card::kWorldPermit, card::kPay1000NegateTrap,
                         card::kPay1000DiscardFoeChoice, card::kPay1000FoeDiscardsTwo, card::kPay1000LookFoeSetCards}))
    return 1000;
  if (number == card::kPay5000ExtraSummon) return 5000;
  if (number == card::kPay3000MillExtraDeck) return 3000;
  if (number_in(number, {card::kPaidExtraNormalSummon, card::kLookRandomFoeHandCard})) return 500;
  if (number_in(number, {card::kHalfLifeNegateAny, card::kHalfLifeForViper}))
    return duel_half_down(duel.rec.player(player).life_points);
  if (number == card::kBoundRevivalSpell) return 800;
  return 0;
}

// Tells whether something from this place is already in the chain or waiting for it. Hand cards
// share one location, so a link from the hand counts for the player's whole hand, not just for one
// card.
int eff_location_in_chain(const Duel& duel, int player, int location) {
  const ChainState& c = duel.rec.chain;
  const auto from_here = [&](const ChainLink& link) {
    if (link_location_player(link) != (player & 1) || link_location(link) != location) return false;
    // In the spell and field zones only the activation of the card itself counts; an effect of a
    // card already face up there does not occupy the place. Elsewhere any link does.
    return location < LOC_SPELL_ZONE || location > kFieldZone || link_source_kind(link) == SOURCE_CARD;
  };
  // Both counts are capped at their array's capacity before a span is taken.
  const auto links = std::span(c.links).first(std::min<int>(c.link_count, kChainCapacity));
  const auto pending = std::span(c.pending).first(std::min<int>(c.pending_count, kPendingCapacity));
  return std::any_of(links.begin(), links.end(), from_here) || std::any_of(pending.begin(), pending.end(), from_here)
             ? 1
             : 0;
}

int eff_check_timing(Duel& duel, ChainLink& link, ChainLink* below) {
  return check_timing(duel, link, below, eff_spell_speed(duel, link_index(link)));
}

namespace {

// The timing test of the link's card, whose spell speed is given.
int check_timing(Duel& duel, ChainLink& link, ChainLink* below, int speed) {
  const u16 index = link_index(link);
  if (below) {
    // Two limits apply: speed 2 cannot answer a counter trap's 3, and speed 1 cannot answer even
    // another speed 1.
    if (speed < eff_spell_speed(duel, link_index(*below)) || speed < 2) return 0;
    // One place cannot supply a second link while its first is still in the chain or pending.
    if (eff_location_in_chain(duel, link_location_player(link), link_location(link))) return 0;
  } else if (speed == 1) {
    const bool monster = duel.facts().is_monster(index);
    // With no link below, a speed-1 spell cannot answer a trigger, nor can a monster in the hand;
    // a monster on the field gets past this test.
    if (link_trigger_type(link) != 0 && (!monster || link_location(link) == LOC_HAND)) {
      hint(duel, link, HINT_WRONG_TIMING);
      return 0;
    }
    if (std::ranges::find(kOwnTimingCards, number_of(duel, index)) == std::end(kOwnTimingCards) &&
        !in_main_phase_of(duel, link_acting_player(link))) {
      hint(duel, link, HINT_WRONG_TIMING);
      return 0;
    }
  }
  // This applies to cards of every speed, whether they open a chain or answer one.
  if ((duel.rec.state.duel_flags & duel_flag::kDamageStep) &&
      !card_allowed_in_restricted_step(duel, index, link_trigger_type(link))) {
    hint(duel, link, HINT_RESTRICTED_STEP);
    return 0;
  }
  return 1;
}

}  // namespace

int eff_check_cost_and_condition(Duel& duel, ChainLink& link, ChainLink* below) {
  const u16 index = link_index(link);
  const CardNumber number = number_of(duel, index);
  // These two cards skip the sealed-name test but still go through the checks after it.
  if (!number_in(number, {card::kAttachedTrapSummonSeraph, card::kAttachedTrapSummonWyrm}) &&
      card_name_is_sealed(duel, index, link_handle(link))) {
    hint(duel, link, HINT_SEALED);
    return 0;
  }
  const PrintedCard& p = duel.facts().printed(index);
  // A trap fails while a trap-sealing card is active, and a card with a flip effect while a flip
  // negator is, on whichever side they are counted.
  if ((is_trap(p) && duel_count_active_number(duel, card::kMonsterSealsTraps) > 0) ||
      (card_has_flip_effect(duel, index, -1) && duel_count_active_number(duel, card::kFlipNegator) > 0)) {
    hint(duel, link, HINT_BLOCKED_BY_CARD);
    return 0;
  }
  // This can be reached without the timing test, so the speed order is held here as well.
  if (below && eff_spell_speed(duel, index) < eff_spell_speed(duel, link_index(*below))) return 0;
  const bool from_hand = link_location(link) == LOC_HAND;
  const int player = link_acting_player(link);
  int cost = eff_life_point_cost(duel, player, index);
  // The toll is added to the card's own price, so the two must be affordable together.
  if (from_hand) cost += duel_hand_toll(duel);
  // Life points must exceed the cost, not just match it: with a cost of 1000, a player at 1000 is
  // refused and one at 1001 passes.
  if (duel.rec.player(player).life_points <= cost) {
    hint(duel, link, HINT_LIFE_POINTS);
    return 0;
  }
  // The card's own condition comes last, once the general rules are met; the final argument tells
  // it whether the card comes from the hand.
  return eff_check_activation_condition(duel, link, below, from_hand ? 1 : 0);
}

// Tests activating the card itself, from the hand or from a set position. Only the owner of the
// place may do so, and the link is marked as coming from the card before the later checks read its
// source.
int eff_can_activate_card(Duel& duel, ChainLink& link, ChainLink* below) {
  const u16 index = link_index(link);
  if (index == 0) return 0;
  hint_to(duel, link_location_player(link), HINT_OWN_CARD);
  link_set_source_kind(link, SOURCE_CARD);
  if (link_other_acts(link)) return 0;
  const PrintedCard& p = duel.facts().printed(index);
  const bool monster = duel.facts().is_monster(index);
  const int player = link_location_player(link);
  const int location = link_location(link);
  if (location != LOC_HAND) {
    // Outside the hand only spells and traps in the spell and field zones qualify; this range
    // check also precedes the read of the zone record.
    if (monster || location < LOC_SPELL_ZONE || location > kFieldZone) return 0;
    const u16 state = zone_record(duel, player, location).state;
    // The card must still be face down and already marked ready.
    if ((state & zone_state::kFaceUp) || !(state & zone_state::kReady)) return 0;
  } else if (!monster || !card_in_list_c(duel, index)) {
    // A monster gets here only if it is not on list C, and is refused. Other hand cards must be
    // spells, with room on the field, on their player's own turn, and with no card active that
    // holds spells back; traps therefore never go straight from the hand.
    if (monster || !zone_has_room_for_spell(duel, player, index) || player != duel.rec.turn_player() ||
        !is_spell(p) || duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0)
      return 0;
  }
  // Asked after the cheaper tests, so the lock's hint is not shown for a card that would fail
  // anyway.
  if (!monster && locked_out(duel, link)) return 0;
  return check_per_trigger(duel, link, below);
}

// Tests the effect of a card already face up on the field. Unlike the card test, it allows the
// other player to act, but only for cards on list D.
int eff_can_activate_faceup(Duel& duel, ChainLink& link, ChainLink* below) {
  hint_to(duel, link_location_player(link), HINT_OWN_CARD);
  const u16 index = link_index(link);
  if (index == 0) return 0;
  link_set_source_kind(link, SOURCE_ON_FIELD);
  const int player = link_location_player(link);
  const int location = link_location(link);
  // The range is checked first, so that no position is read for a location beyond the field zone.
  if (location > kFieldZone || !zone_face_up(duel, player, location)) return 0;
  if (!card_in_list_b(duel, index) || (link_other_acts(link) && !card_in_list_d(duel, index))) return 0;
  if (duel.facts().is_monster(index)) {
    // A card must stand where its type belongs: a monster card in a spell zone has no usable
    // effect here, nor has a spell or trap in a monster zone.
    if (location >= kMonsterZoneCount) return 0;
  } else {
    if (location < LOC_SPELL_ZONE || locked_out(duel, link)) return 0;
  }
  return check_per_trigger(duel, link, below);
}

// Without a link below, this asks about opening a chain. The caller's link is filled in and keeps
// the trigger that passed.
int eff_can_activate_zone_card(Duel& duel, ChainLink& link, int activating_player, int zone_player, int zone) {
  return test_zone_card(duel, link, nullptr, activating_player, zone_player, zone);
}

int eff_can_activate_hand_card(Duel& duel, ChainLink& link, int player, int hand_index) {
  fill_hand_link(duel, link, player, hand_index);
  return eff_can_activate_card(duel, link, nullptr);
}

int eff_can_respond_with_zone_card(Duel& duel, ChainLink& below, int activating_player, int zone_player, int zone) {
  // The test writes into a local link that is dropped afterwards, so the caller learns only yes or
  // no.
  ChainLink link = answering_link(below);
  return test_zone_card(duel, link, &below, activating_player, zone_player, zone);
}

int eff_can_respond_with_hand_card(Duel& duel, ChainLink& below, int player, int hand_index) {
  ChainLink link = answering_link(below);
  fill_hand_link(duel, link, player, hand_index);
  return eff_can_activate_card(duel, link, &below);
}

int eff_can_activate_faceup_at(Duel& duel, int player, int zone, u16 card_index) {
  // The index comes from the caller and the handle from the card in the zone, so the two need not
  // describe the same card.
  ChainLink link = placed_link(card_index, player, zone, card_word_handle(zone_record(duel, player, zone).card));
  return eff_can_activate_faceup(duel, link, nullptr);
}

int eff_can_activate_at(Duel& duel, int player, int zone, u16 card_index) {
  ChainLink link = placed_link(card_index, player, zone, card_word_handle(zone_record(duel, player, zone).card));
  return eff_can_activate_card(duel, link, nullptr);
}

int eff_can_activate_hand_at(Duel& duel, int player, int hand_index, u16 card_index) {
  const CardWord* card = loc_get_card_ptr(duel, player, LOC_HAND, hand_index);
  // A hand position without a card gives handle 0 instead of a read through a null pointer.
  ChainLink link = placed_link(card_index, player, LOC_HAND, card ? card_word_handle(*card) : 0);
  return eff_can_activate_card(duel, link, nullptr);
}

int eff_can_chain_trigger(Duel& duel, u32 packed_word, CardHandle handle, u32 data) {
  ChainLink link = chain_link_from_word(packed_word, handle, data);
  // Negated effects stop only links from a card's effect on the field; an activation of the card
  // itself goes on to the checks.
  if (link_source_kind(link) == SOURCE_ON_FIELD && link_from_zone(link) &&
      (zone_record(duel, link_location_player(link), link_location(link)).zone_flags & zone_flag::kEffectsNegated))
    return 0;
  // The timing test is not run for a trigger, and no link below is given, so speed plays no part
  // here.
  const int answer = eff_check_cost_and_condition(duel, link, nullptr);
  // A spell its player activates from a pile, answering no trigger, is
  // activated like any other spell; the lock is told only about one that
  // could be activated.
  const bool from_pile = !link_from_zone(link) && link_trigger_type(link) == 0;
  if (answer != 0 && from_pile && !duel.facts().is_monster(link_index(link)) && locked_out(duel, link)) return 0;
  return answer;
}

// Stops at the first card that can answer. The loop ends before the field zone, so a card there is
// not considered.
int eff_player_can_respond(Duel& duel, ChainLink& below, int player) {
  for (int zone = 0; zone < kFieldZone; ++zone) {
    if (zone_is_empty(duel, player, zone)) continue;
    // A new link for each zone, since the test of the previous card has written into the last one.
    ChainLink link = answering_link(below);
    if (test_zone_card(duel, link, &below, player, player, zone)) return 1;
  }
  // Off turn, the player is judged by the field alone; hand cards are tried only for the turn
  // player.
  if ((player & 1) != duel.rec.turn_player()) return 0;
  for (int i = 0; i < duel.rec.player(player).hand_count; ++i)
    if (eff_can_respond_with_hand_card(duel, below, player, i)) return 1;
  return 0;
}

// Counts hand cards that could pay a cost and compares them with the number needed; a count of 0
// is met even by an empty hand.
int eff_hand_has_cost_cards(const Duel& duel, int player, int count, u16 excluded_index, bool monsters_only,
                            bool spells_only) {
  const PlayerBlock& block = duel.rec.player(player);
  const bool spells_locked = duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0;
  bool excluded_skipped = false;
  int fit = 0;
  for (int i = 0; i < block.hand_count && i < kHandCapacity; ++i) {
    const CardWord card = block.hand[static_cast<std::size_t>(i)];
    const u16 index = card_word_index(card);
    if (index == 0) continue;
    // Only one copy of the excluded card is passed over. With two copies in the hand and a count
    // of 1, the second still fits and the answer is 1.
    if (index == excluded_index && !excluded_skipped) {
      excluded_skipped = true;
      continue;
    }
    const PrintedCard& p = duel.facts().printed(index);
    if (monsters_only && !card_is_monster_type(p.type)) continue;
    // Spells drop out while the spell-delaying card is active, other cards when only spells are
    // wanted. With both held, nothing fits.
    if (is_spell(p) ? spells_locked : spells_only) continue;
    if (player_find_reveal_link(duel, player, card) > 0) continue;  // position + 1
    ++fit;
  }
  return fit >= count ? 1 : 0;
}

int eff_can_retarget(Duel& duel, const ChainLink* link, int player, int zone) {
  if (!link || zone_is_empty(duel, player, zone)) return 0;
  const TargetWord first = link->targets[0];
  // The present first target is refused as its own replacement; any other occupied zone is left to
  // the link's target test.
  if (target_word_player(first) == (player & 1) && target_word_zone(first) == zone) return 0;
  return eff_target_ok(duel, link, player, zone);
}

}  // namespace effects
