// The machines that act on other chain links (counters that negate the link
// below, redirections, the mark that spares set traps), on the continuous
// negation state of the field, and on the battle that runs (stopping an
// attack, starting a new one, acting on the attacker).
#include <array>

#include "effects/chain/negation.h"
#include "effects/resolve/resolve.h"
#include "effects/rules/activation.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/player_input.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/player_requests.h"
#include "engine/state/battle_record.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// ---- the link below ------------------------------------------------------------------------

inline constexpr u16 kMarkAll = chain_info::kDestroyInstead | chain_info::kNegated | chain_info::kToGrave;
// The lighter mark sets the negated bit without the destroy and to-grave bits of kMarkAll. The
// counter rows that answer one named card use it.
inline constexpr u16 kMarkNegated = chain_info::kNegated;


// Adds bits and clears none, so marks already set on the link below by another link stay in place.
void mark(ChainLink& below, u16 bits) { below.info |= bits; }
// Posts the display event alone. The link's own state is changed separately by mark, so a caller
// that wants both has to do both.
void show_negated(Duel& duel, int player, int zone) {
  evt_post(duel, event_code_word(EVT_NEGATE, player), static_cast<u16>(zone), 1);
}
// A link whose card was not activated from a zone has no place on the board to show, so nothing is
// posted for it.
void show_below(Duel& duel, const ChainLink& below) {
  if (link_from_zone(below)) show_negated(duel, link_player(below), link_zone(below));
}
void destroy_below(Duel& duel, const ChainLink& link, const ChainLink& below) {
  if (link_from_zone(below)) zone_destroy_one_ex(duel, link, link_player(below), link_zone(below));
}

// ---- counters ------------------------------------------------------------------------------

enum class Needs : u8 { AnyBelow, OtherPlayersCard, FlipEffectInPlace };
// What a counter destroys besides marking the link. Below goes through destroy_below; the three
// opponent values become a zone mask in counter_mask, which gives 0 for Nothing and Below.
enum class Destroys : u8 { Nothing, Below, OpponentMonsters, OpponentMonstersAndItself, OpponentBackRow };

// One counter card as data: when it applies, which bits it puts on the link below, whether that
// link is shown negated, and what is destroyed afterwards. The function template counter
// interprets the row.
struct Counter {
  CardNumber card;
  Needs needs;
  CardNumber below_card;  // OtherPlayersCard: the card the counter answers
  u16 mark;
  bool show;
  Destroys destroys;
};

// A row's index is the template argument of counter, and kCounterSlots builds the handlers from
// the table's size. A new row therefore needs no further function, just a combination of values
// that counter already understands.
constexpr auto kCounters = std::to_array<Counter>({
    {card::kCounterAllMonsterWipe, Needs::OtherPlayersCard, card::kDestroyAllMonsters, kMarkNegated, false,
     Destroys::OpponentMonsters},
    {card::kCounterEitherGraveRevive, Needs::OtherPlayersCard, card::kReviveFromEitherGrave, kMarkNegated, true,
     Destroys::Nothing},
    {card::kCounterFoeMonsterWipe, Needs::OtherPlayersCard, card::kDestroyAllFoeMonsters, kMarkNegated, false,
     Destroys::OpponentMonstersAndItself},
    {card::kDiscardNegateSpell, Needs::AnyBelow, kNoCard, kMarkAll, true, Destroys::Below},
    {card::kPay1000NegateTrap, Needs::AnyBelow, kNoCard, kMarkAll, true, Destroys::Below},
    {card::kCounterSpellZoneWipe, Needs::OtherPlayersCard, card::kDestroyFoeSpellTraps, kMarkNegated, false,
     Destroys::OpponentBackRow},
    {card::kTributeNegatesSpell, Needs::AnyBelow, kNoCard, kMarkAll, true, Destroys::Below},
    {card::kFlipNegator, Needs::FlipEffectInPlace, kNoCard, kMarkAll, false, Destroys::Nothing},
    {card::kTargetSpellCounter, Needs::AnyBelow, kNoCard, kMarkAll, true, Destroys::Below},
});

// AnyBelow accepts whatever link is below without looking at its card type. The flip rule also
// demands that the counter's own card still stands in its place when it resolves.
bool counter_applies(const Duel& duel, const ChainLink& link, const ChainLink& below, const Counter& row) {
  switch (row.needs) {
    case Needs::AnyBelow: return true;
    case Needs::OtherPlayersCard:
      // Both the card number and the player must fit: a counter does not answer the named card
      // when its own player activated it.
      return eff_link_number(duel, below) == row.below_card && link_player(below) != link_player(link);
    case Needs::FlipEffectInPlace:
      return link_in_place(duel, link) && card_has_flip_effect(duel, link_card_index(below), -1);
  }
  return false;
}

ZoneMask counter_mask(const ChainLink& link, Destroys destroys) {
  const int opponent = link_opponent(link);
  switch (destroys) {
    case Destroys::OpponentMonsters: return monster_zones_mask(opponent);
    case Destroys::OpponentMonstersAndItself:
      // The counter's own card is added to the mask so that it goes in the same destruction as the
      // monsters. If it was not activated from a zone there is no bit to add.
      return monster_zones_mask(opponent) |
             (link_from_zone(link) ? zone_mask_bit(link_player(link), link_zone(link)) : 0);
    // Each player has 16 bits in the mask, and 0x7E0 sets bits 5 to 10, the spell zones and the
    // field zone. For player 0 the mask stays 0x7E0, for player 1 it becomes 0x7E00000.
    case Destroys::OpponentBackRow: return 0x7E0u << (16 * opponent);
    default: return 0;
  }
}

// Runs a row of kCounters in one call: test, show, mark, destroy. Nothing is marked or destroyed
// when the link is itself negated, when no link lies below, or when the row's condition fails.
template <std::size_t I>
u16 counter(Duel& duel, ChainLink& link, ChainLink* below) {
  const Counter& row = kCounters[I];
  if (link_negated(link) || !below || resolve_step(duel) != kResolveStart) return kResolveDone;
  if (!counter_applies(duel, link, *below, row)) return kResolveDone;
  // The display event goes out before any destruction, so it names the zone while the card is
  // still there.
  if (row.show) show_below(duel, *below);
  mark(*below, row.mark);
  if (row.destroys == Destroys::Below) destroy_below(duel, link, *below);
  // A zero mask means that the row has no zones to destroy, and the call is skipped.
  if (const ZoneMask mask = counter_mask(link, row.destroys)) zone_destroy_mask(duel, link, mask);
  return kResolveAfterEvents;
}

// The monster a summon response answers, when it still stands where it was
// summoned: shown negated and destroyed.
void negate_summoned(Duel& duel, const ChainLink& link) {
  // The low 16 bits hold the place of the summon: handle in bits 0 to 7, player in bit 8, zone
  // from bit 9. For example 0x0705 is handle 5, player 1, zone 3.
  const CardPlaceWord place = static_cast<CardPlaceWord>(link.data & 0xFFFF);
  const int player = place >> 8 & 1;
  const int zone = place >> 9 & 0xF;
  if (zone >= kMonsterZoneCount || !zone_occupied(duel, player, zone)) return;
  // The zone may meanwhile hold a different card. Comparing handles keeps the destruction to the
  // monster that was actually summoned.
  if (card_word_handle(zone_record(duel, player, zone).card) != (place & 0xFF)) return;
  show_negated(duel, player, zone);
  zone_destroy_one_ex(duel, link, player, zone);
}
// A range test over the trigger values, both ends included. It relies on the summon responses
// being numbered next to each other, so an unrelated trigger placed between them would be accepted
// too.
bool answers_summon(const ChainLink& link) {
  const int trigger = link_trigger_type(link);
  return trigger >= TRIG_SUMMON_RESPONSE && trigger <= TRIG_OWN_SUMMON_RESPONSE;
}

// The link below decides first: a spell or trap there is negated and destroyed even if this link
// could also answer a summon. With no link below the type is taken as 0 and the summon is looked
// at instead. When neither case fits, the step still ends normally.
u16 counter_spell_trap_or_summon(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const int type = below ? card_type(duel, link_card_index(*below)) : 0;
  if (type == kTypeTrap || type == kTypeSpell) {
    show_below(duel, *below);
    mark(*below, kMarkAll);
    destroy_below(duel, link, *below);
  } else if (answers_summon(link)) {
    negate_summoned(duel, link);
  }
  return kResolveAfterEvents;
}

// Takes the summoned monster from this link's own data, so the link below plays no part.
u16 summon_negation(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  negate_summoned(duel, link);
  return kResolveAfterEvents;
}

// card::kSpellNegateUnlessDiscard: the opponent may buy the counter off with a spell from his hand.
u16 counter_unless_discard(Duel& duel, ChainLink& link, ChainLink* below) {
  enum : u16 { kAsk = kResolveStart, kAnswered = kResolveStep2, kCounter = kResolveStep3 };
  if (link_negated(link)) return kResolveDone;
  const int opponent = link_opponent(link);
  switch (resolve_step(duel)) {
    case kAsk:
      // The question is skipped and the counter goes ahead when the opponent holds no card that
      // could pay, or while a kSpellSetDelayNoDiscard is active.
      if (duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0 ||
          !eff_hand_has_cost_cards(duel, opponent, 1, 0, false, true))
        return kCounter;
      req_yes_no(duel, opponent, card::kSpellNegateUnlessDiscard);
      return kAnswered;
    case kAnswered:
      // An answer of 0 declines the offer. Otherwise the discard is requested and the function
      // ends without marking the link below, which then resolves unhindered by this card.
      if (request_answer(duel) == 0) return kCounter;
      req_discard_filtered(duel, opponent, 1, false, true);
      return kResolveAfterEvents;
    case kCounter:
      // The type is tested here and not before the question, so the opponent may be asked although
      // the link below is no spell. In that case this step changes nothing.
      if (below && card_type(duel, link_card_index(*below)) == kTypeSpell) {
        mark(*below, kMarkAll);
        show_below(duel, *below);
        destroy_below(duel, link, *below);
      }
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// card::kTrapShield: the look-and-destroy cards of the other player spare set traps;
// a trap they aim at is looked at, and card::kTrapShield pays for it.
u16 spare_set_traps(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  // The shield answers links of the other player and has to be in its zone still. Returning here
  // leaves the link below without the sparing mark.
  if (!below || link_player(*below) == link_player(link) || !link_in_place(duel, link)) return kResolveDone;
  const int p = link_player(link);
  // Peeks at a face-down trap on behalf of P and closes the look again straight away. Face-up
  // traps and other cards are passed over, so callers can hand it any zone of the row.
  const auto look_if_set_trap = [&](int player, int zone) {
    if (zone_holds_trap(duel, player, zone) && !zone_face_up(duel, player, zone)) {
      resolve_peek(duel, player, zone, p);
      resolve_unpeek(duel, player, zone);
    }
  };
  const CardNumber number = eff_link_number(duel, *below);
  if (number_in(number, {card::kFlipTrapHunterReptile, card::kFlipTrapHunterBrute, card::kDestroyFaceUpTrap,
                         card::kDestroyAnySpellZoneCard, card::kSpellLossDestroysCard, card::kTrapLossDestroysCard,
                         card::kProbesSetCard})) {
    // These cards aim at a single target. If that target is gone, or is the shield itself, the
    // function returns before the mark is set and the destruction below is not held back by it.
    const ZoneRef t = eff_link_target(*below, 0);
    const int player = zone_ref_player(t) & 1, zone = zone_ref_zone(t);
    if (zone > kFieldZone || !zone_occupied(duel, player, zone)) return kResolveDone;
    if (player == p && zone == link_zone(link)) return kResolveDone;
    // The price is due for any trap that is aimed at, set or face up, while the look inside the
    // helper happens for a set one alone. A target that is no trap costs nothing.
    if (zone_holds_trap(duel, player, zone)) {
      look_if_set_trap(player, zone);
      zone_destroy_one(duel, link, p, link_zone(link));
    }
  } else if (number == card::kFlipDestroysTwoSet) {
    // Both targets are checked separately, since either may lie outside the board zones. Unlike
    // the single-target case, the shield is not destroyed here.
    for (int i : {0, 1}) {
      const ZoneRef t = eff_link_target(*below, i);
      if (zone_ref_zone(t) <= kFieldZone) look_if_set_trap(zone_ref_player(t) & 1, zone_ref_zone(t));
    }
  } else if (number_in(number, {card::kDestroyFoeSpellTraps, card::kDestroySpellTrapAndField,
                                card::kCounterSpellZoneWipe, card::kDiscardFiveWipeField})) {
    // These cards name no targets, so P's whole row, the field zone included, is searched for set
    // traps.
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) look_if_set_trap(p, zone);
  } else {
    return kResolveDone;
  }
  // Reached for each recognised card that did not return early, even if no set trap was found. The
  // mark sits on the link below because that link carries out the destruction.
  below->info |= kSetTrapsSpared;
  return kResolveAfterEvents;
}

// ---- negation sweeps ------------------------------------------------------------------------

enum class Matches : u8 { Traps, NotTraps, EquipCards, HeldEquips, FieldSpells, ContinuousSpells, ContinuousTraps };

// Decides from the printed type and subtype, except for EquipCards, which asks the engine about
// the card where it lies.
bool sweep_matches(const Duel& duel, int player, int zone, Matches matches) {
  const u16 index = zone_card_index(duel, player, zone);
  const PrintedCard printed = duel.facts().printed(index);
  switch (matches) {
    case Matches::Traps: return printed.type == kTypeTrap;
    case Matches::NotTraps: return printed.type != kTypeTrap;
    case Matches::EquipCards: return eff_is_equip_card_at(duel, player, zone, index) != 0;
    // A type below kTypeTrap is a monster. One lying in the back row counts as a held equip,
    // although its printed subtype does not say so.
    case Matches::HeldEquips: return printed.subtype == kSubtypeEquip || printed.type < kTypeTrap;
    case Matches::FieldSpells: return printed.type == kTypeSpell && printed.subtype == kSubtypeField;
    case Matches::ContinuousSpells: return printed.type == kTypeSpell && printed.subtype == kSubtypeContinuous;
    case Matches::ContinuousTraps: return printed.type == kTypeTrap && printed.subtype == kSubtypeContinuous;
  }
  return false;
}

// A face-up card the sweep's rule matches is shown negated; the card that
// is never negated is left out.
void sweep_one(Duel& duel, int player, int zone, Matches matches) {
  // Face-down cards are skipped before their kind is examined, so a sweep reveals nothing about a
  // set card.
  if (!zone_is_face_up(duel, player, zone) || !sweep_matches(duel, player, zone, matches)) return;
  if (zone_card_number(duel, player, zone) == card::kUnstoppableBounce) return;
  show_negated(duel, player, zone);
}

// A row of either sweep table: the card, the rule that picks the cards to show, and the event that
// raises the matching rule flag. The sweep itself posts display events; the lasting effect hangs
// on that flag.
struct Sweep {
  CardNumber card;
  Matches matches;
  u16 rule_flag_event;
};
// The flag that keeps the negation in force, for P.
u16 post_rule_flag(Duel& duel, const ChainLink& link, const Sweep& row) {
  // Posted after the zones have been gone through, so the displays precede the flag in the queue.
  // The event word carries the link's player, and the value is 1.
  evt_post(duel, event_code_word(row.rule_flag_event, link_player(link)), 1);
  return kResolveAfterEvents;
}

// The sweep of the cards in force: one zone per tick, the opponent's back
// row, then P's without the card's own zone, then the rule flag.
constexpr auto kSweeps = std::to_array<Sweep>({
    {card::kMonsterSealsTraps, Matches::Traps, EVT_RULE_FLAG_3},
    {card::kTrapNegator, Matches::Traps, EVT_RULE_FLAG_3},
    {card::kSpellNegator, Matches::NotTraps, EVT_RULE_FLAG_2},
    {card::kEquipNegator, Matches::EquipCards, EVT_RULE_FLAG_4},
});

// Spreads the sweep over many calls, with the pass kept in the resolve counter and the zone in the
// resolve flags. The steps run kPassStart, kRowStart, then kLook and kNext for each zone, back to
// kRowStart for the second pass, and finally kFlag. Anything else that writes those two values
// between calls would lose the place.
template <std::size_t I>
u16 negation_sweep(Duel& duel, ChainLink& link, ChainLink*) {
  enum : u16 {
    kPassStart = kResolveStart,
    kRowStart = kResolveStep2,
    kLook = kResolveStep3,
    kNext = kResolveStep4,
    kFlag = kResolveStep5
  };
  const Sweep& row = kSweeps[I];
  // Tested on every call. If the card is negated or leaves its zone halfway through, the sweep
  // stops and the rule flag is not posted.
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  const int pass = resolve_counter(duel);
  const int zone = resolve_flags(duel);
  switch (resolve_step(duel)) {
    case kPassStart: set_resolve_counter(duel, 0); return kRowStart;
    case kRowStart: set_resolve_flags(duel, LOC_SPELL_ZONE); return kLook;
    case kLook: {
      const int player = pass == 0 ? link_opponent(link) : link_player(link);
      // Zone numbers repeat on both sides, so the card's own zone is left out in P's pass alone.
      // In pass 0 the same number belongs to the opponent's card.
      if (pass == 0 || zone != link_zone(link)) sweep_one(duel, player, zone, row.matches);
      return kNext;
    }
    case kNext:
      if (zone < kFieldZone) {
        set_resolve_flags(duel, zone + 1);
        return kLook;
      }
      set_resolve_counter(duel, pass + 1);
      // The local pass still holds the value from before the increment: 0 goes on to P's row, 1
      // has finished both rows and goes to the flag.
      return pass == 0 ? kRowStart : kFlag;
    case kFlag: return post_rule_flag(duel, link, row);
    default: return kResolveDone;
  }
}

// The turn's negations, one kind each: both back rows in one call, the
// card's own zone included.
constexpr auto kTurnSweeps = std::to_array<Sweep>({
    {card::kNegateEquipsOnEquip, Matches::HeldEquips, EVT_RULE_FLAG_16},
    {card::kNegateFieldSpells, Matches::FieldSpells, EVT_RULE_FLAG_17},
    {card::kNegateContinuousSpells, Matches::ContinuousSpells, EVT_RULE_FLAG_18},
    {card::kNegateContinuousTraps, Matches::ContinuousTraps, EVT_RULE_FLAG_19},
});

// Shows all matches in one call and posts the flag in the next. Unlike negation_sweep it does not
// ask whether the card is still in place, so the effect goes through after the card has left the
// field.
template <std::size_t I>
u16 turn_sweep(Duel& duel, ChainLink& link, ChainLink*) {
  const Sweep& row = kTurnSweeps[I];
  if (link_negated(link)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart:
      for (int player : {link_opponent(link), link_player(link)})
        for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) sweep_one(duel, player, zone, row.matches);
      return kResolveStep2;
    case kResolveStep2: return post_rule_flag(duel, link, row);
    default: return kResolveDone;
  }
}

// ---- the battle ------------------------------------------------------------------------------

// The attack the link answers: byte 0 the attacker's player, byte 1 its
// zone, bytes 2-3 the defender (player, then zone; zone 5 a direct attack).
struct Attack {
  int attacker_player;
  int attacker_zone;
  int defender_player;
  int defender_zone;
  ZoneRef attacker() const { return make_zone_ref(attacker_player, attacker_zone); }
};
// Reads the four bytes of the link's data. For example 0x02000301 is an attack by player 1 from
// zone 3 on player 0's zone 2, and 0x05000301 is the same monster attacking directly.
Attack attack_of(const ChainLink& link) {
  const u32 d = link.data;
  return {static_cast<int>(d & 1), static_cast<int>(d >> 8 & 0xFF), static_cast<int>(d >> 16 & 1),
          static_cast<int>(d >> 24 & 0xFF)};
}
// The zone bound is tested first, so the face-up query is not made for a number outside the
// monster zones.
bool attacker_present(const Duel& duel, const Attack& a) {
  return a.attacker_zone < kMonsterZoneCount && zone_is_face_up(duel, a.attacker_player, a.attacker_zone);
}
// An attack has been declared and the damage step has not begun.
bool in_attack(const Duel& duel) {
  // Both flags matter: once the damage step begins the attack is still declared, but it is too
  // late to redirect it or to use its attacker.
  const u32 flags = duel.rec.state.duel_flags;
  return !(flags & duel_flag::kDamageStep) && (flags & duel_flag::kAttackDeclared);
}

// The step after a new attack was posted: the battle starts again.
inline constexpr u16 kStartBattle = kResolveStart - 1;
// The second half of a redirection: the new attack was posted one call earlier, and the battle is
// requested now. The callers test for kStartBattle before anything else, because their ordinary
// checks would reject that step.
u16 start_battle(Duel& duel, int value) {
  req_battle(duel, value);
  return kResolveAfterEvents;
}

// The target's player is sent one higher than its number, so player 0 travels as 1 and player 1 as
// 2. The attacker's side goes into the event word unchanged.
void post_attack(Duel& duel, int side, int zone, int target_player, int target_zone) {
  evt_post(duel, event_code_word(EVT_ATTACK, side), static_cast<u16>(zone), static_cast<u16>(target_zone),
           static_cast<u16>(target_player + 1));
}

u16 battle_mark(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (resolve_step(duel) != kResolveStart) return kResolveDone;
  resolve_clear_use_flag(duel, link);
  evt_post(duel, event_code_word(EVT_BATTLE_MARK, link_player(link)));
  return kResolveAfterEvents;
}

// Closes the attacker's attack first and then stops the battle. The two events name different
// players: the attacker's, taken from the link's data, and the one who activated the card.
u16 stop_attack(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const Attack a = attack_of(link);
  evt_post(duel, event_code_word(EVT_ATTACK_DONE, a.attacker_player), static_cast<u16>(a.attacker_zone), 1);
  evt_post(duel, event_code_word(EVT_BATTLE_STOP, link_player(link)));
  return kResolveAfterEvents;
}

// Sends the value 1 with the stop event, which stop_attack leaves out, and reports no attack as
// done.
u16 end_battle(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (resolve_step(duel) != kResolveStart) return kResolveDone;
  evt_post(duel, event_code_word(EVT_BATTLE_STOP, link_player(link)), 1);
  return kResolveAfterEvents;
}

// card::kEquipsAttackerThenDestroys and card::kEquipsAttackerGainsHalfAtk (run when negated): the
// card takes hold of the attacker from a spell zone of the defending side, or is destroyed for want
// of one.
u16 seize_attacker(Duel& duel, ChainLink& link, ChainLink*) {
  if (resolve_step(duel) != kResolveStart) return kResolveDone;
  const int p = link_player(link), z = link_zone(link);
  const BattleRecord& battle = duel.rec.battle;
  const int defending = battle.defender_player();
  // A negative result means that P has no free spell zone, which leads to the branch that destroys
  // the card.
  const int free = zone_first_free_spell_zone(duel, p);
  if (free >= 0 && link_in_place(duel, link)) {
    const ZoneRef at = make_zone_ref(defending, free);
    zone_move_card(duel, p, make_zone_ref(p, z), at);
    // The equip names the new place, since the card has just been moved there. Equipping from the
    // old zone after the move would point at an empty place.
    zone_equip(duel, p, at, make_zone_ref(battle.attacker_player(), battle.attacker_zone()));
  } else if (link_in_place(duel, link)) {
    zone_destroy_one_as(duel, p, z, 0, link_card_index(link));
  }
  // Posted on every path, also when the card had already left its place, so the battle goes on to
  // damage whether or not the attacker was seized.
  evt_post(duel, EVT_BATTLE_TO_DAMAGE);
  return kResolveAfterEvents;
}

// card::kStealRedirectsAttack: the target changes sides into the attack's way.
u16 take_into_battle(Duel& duel, ChainLink& link, ChainLink* below) {
  if (resolve_step(duel) == kStartBattle) return start_battle(duel, 1);
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const int p = link_player(link);
  const auto t = valid_target(duel, link, 0);
  // The activation condition, the running attack and the target are tested again at resolution,
  // because links resolved earlier may have changed any of them.
  if (!eff_check_activation_condition(duel, link, below, 0) || !in_attack(duel) || !t ||
      !eff_target_ok(duel, &link, t->player, t->zone))
    return kResolveDone;
  // With no free monster zone the function ends here, before a link has been added or a card
  // moved.
  const int e = zone_first_free_monster_zone(duel, p);
  if (e < 0) return kResolveDone;
  const ZoneRef target = make_zone_ref(t->player, t->zone);
  // The link is put on the monster at its old place, and target stops naming that monster after
  // the move. The two lines cannot simply be swapped.
  zone_add_link(duel, p, link_card_index(link), target, make_link_info(LINK_LINGERING, p));
  zone_move_card(duel, p, target, make_zone_ref(p, e));
  const Attack a = attack_of(link);
  // The change of control stands even if the attacker can no longer attack. In that case no new
  // attack is posted and no battle is started.
  if (!zone_can_attack(duel, a.attacker_player, a.attacker_zone, false)) return kResolveAfterEvents;
  post_attack(duel, a.attacker_player, a.attacker_zone, p, e);
  return kStartBattle;
}

// card::kFlipTurnsAttackOnAlly and card::kAttackDeflector: the attack turns on the target. The
// battle starts again even when the link is negated after the redirect.
u16 redirect_attack(Duel& duel, ChainLink& link, ChainLink*) {
  if (resolve_step(duel) == kStartBattle) return start_battle(duel, 1);
  if (resolve_step(duel) != kResolveStart || link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  // The attacking side is taken to be the link's opponent, with just the zone read from the link's
  // data. redirect_attack_in_battle reads both from the data.
  post_attack(duel, link_opponent(link), attack_of(link).attacker_zone, t->player, t->zone);
  return kStartBattle;
}

u16 redirect_attack_in_battle(Duel& duel, ChainLink& link, ChainLink*) {
  if (resolve_step(duel) == kStartBattle) return start_battle(duel, 1);
  if (resolve_step(duel) != kResolveStart || link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // Stricter than redirect_attack: the card must still be in its place, the attack must be running
  // before the damage step, and the target must be one the effect may touch.
  if (!link_in_place(duel, link) || !in_attack(duel) || !t || !eff_target_ok(duel, &link, t->player, t->zone))
    return kResolveDone;
  const Attack a = attack_of(link);
  post_attack(duel, a.attacker_player, a.attacker_zone, t->player, t->zone);
  return kStartBattle;
}

// card::kForcesOtherAttacker: the target attacks in the attacker's place.
u16 attack_in_its_place(Duel& duel, ChainLink& link, ChainLink*) {
  if (resolve_step(duel) == kStartBattle) return start_battle(duel, 0);
  if (resolve_step(duel) != kResolveStart || link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // The target has to be face up, as it is about to attack itself.
  if (!in_attack(duel) || !t || !zone_is_face_up(duel, t->player, t->zone)) return kResolveDone;
  const Attack a = attack_of(link);
  // Closes the old attack before the new one is posted. With the flag cleared in the next line,
  // in_attack answers false and the replaced attack no longer counts as running.
  evt_post(duel, event_code_word(EVT_ATTACK_DONE, a.attacker_player), static_cast<u16>(a.attacker_zone), 1);
  duel_set_flag(duel, duel_bit::kAttackDeclared, false);
  // A monster in defence is turned to attack position before its attack is posted.
  if (zone_in_defence(duel, t->player, t->zone)) zone_change_position_by(duel, link, t->player, t->zone, false, false);
  // The new attacker inherits the original defender. Zone 5 marks a direct attack and fails this
  // test, so the replacement then attacks directly through its own event.
  if (a.defender_zone < kMonsterZoneCount) {
    post_attack(duel, t->player, t->zone, a.defender_player, a.defender_zone);
  } else {
    evt_post(duel, event_code_word(EVT_DIRECT_ATTACK, t->player), static_cast<u16>(t->zone), 1);
  }
  return kStartBattle;
}

// Looks at positions when it resolves, so a monster that has been turned to defence since the
// attack is spared. The zones are gathered into one mask and destroyed together.
u16 destroy_attackers_side(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const int player = attack_of(link).attacker_player;
  ZoneMask mask = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_occupied(duel, player, zone) && !zone_in_defence(duel, player, zone)) mask |= zone_mask_bit(player, zone);
  zone_destroy_mask(duel, link, mask);
  return kResolveAfterEvents;
}

u16 gain_attackers_atk(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const Attack a = attack_of(link);
  if (!in_attack(duel) || !attacker_present(duel, a)) return kResolveDone;
  // The attack value is read now and not at activation, so changes made by links resolved in
  // between count.
  duel_gain_lp(duel, link_player(link), zone_get_atk(duel, a.attacker_player, a.attacker_zone));
  return kResolveAfterEvents;
}

u16 attackers_atk_as_damage(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const Attack a = attack_of(link);
  if (!in_attack(duel) || !attacker_present(duel, a)) return kResolveDone;
  // The event that takes the battle to its end is posted before the damage, and names the
  // attacker's player and zone.
  evt_post(duel, event_code_word(EVT_BATTLE_TO_END, a.attacker_player), static_cast<u16>(a.attacker_zone));
  duel_damage_lp(duel, a.attacker_player, zone_get_atk(duel, a.attacker_player, a.attacker_zone));
  return kResolveAfterEvents;
}

u16 mark_attacker(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const Attack a = attack_of(link);
  if (!attacker_present(duel, a)) return kResolveDone;
  // The source of this link is the card's index and not a zone, so the mark does not depend on the
  // card staying on the field. hold_attacker, by contrast, links from its own zone.
  zone_add_link(duel, link_player(link), link_card_index(link), a.attacker(), make_link_info(LINK_LINGERING_COUNTDOWN));
  return kResolveAfterEvents;
}

// The trigger type is tested first because the link's data describes an attack only for that
// trigger; with another one the player bit would mean something else.
bool answers_opponents_attack(const ChainLink& link) {
  return link_trigger_type(link) == TRIG_ATTACK_DECLARED && attack_of(link).attacker_player != link_player(link);
}
ZoneRef own_zone_ref(const ChainLink& link) { return make_zone_ref(link_player(link), link_zone(link)); }

u16 hold_attacker(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  if (!link_in_place(duel, link) || !answers_opponents_attack(link)) return kResolveDone;
  const Attack a = attack_of(link);
  // An existing link from this very card to the attacker ends the effect, so resolving it again
  // against the same monster does not add a second hold.
  if (a.attacker_zone >= kMonsterZoneCount ||
      zone_find_link_to(duel, a.attacker_player, a.attacker_zone, link_player(link), link_zone(link)) >= 0)
    return kResolveDone;
  zone_add_link(duel, link_player(link), own_zone_ref(link), a.attacker(), make_link_info(LINK_CARD_HOLD_6));
  return kResolveAfterEvents;
}

u16 hold_attacker_on_a_call(Duel& duel, ChainLink& link, ChainLink*) {
  enum : u16 { kCall = kResolveStart, kToss = kResolveStep2, kEnd = kResolveAfterEvents };
  // Checked on both calls: if the card is negated or leaves its place between the call and the
  // toss, no hold is added.
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kCall:
      if (!answers_opponents_attack(link)) return kResolveDone;
      resolve_coin_call(duel, link);
      return kToss;
    case kToss:
      // A false result adds no link and the step still ends normally. The attacker is read again
      // from the link's data, which is how it carries over from the first call.
      if (resolve_coin_toss(duel, link))
        zone_add_link(duel, link_player(link), own_zone_ref(link), attack_of(link).attacker(),
                      make_link_info(LINK_CARD_HOLD_6));
      return kEnd;
    default: return kResolveDone;
  }
}

u16 mark_defender(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const BattleSide& side = duel.rec.battle.sides[static_cast<std::size_t>(opponent_of(duel.rec.turn_player()))];
  // Bit 0 of the side's flags is the player and bits 1 to 3 the zone, so low bits of 7 mean player
  // 1, zone 3. The defender comes from the battle record here, not from the link's data.
  const int player = side.flags & 1, zone = side.flags >> 1 & 7;
  if (zone >= kMonsterZoneCount || !zone_occupied(duel, player, zone)) return kResolveDone;
  zone_add_link(duel, link_player(link), link_card_index(link), make_zone_ref(player, zone),
                make_link_info(LINK_LINGERING));
  return kResolveAfterEvents;
}

// ---- redirections ----------------------------------------------------------------------------

void take_over_target(Duel& duel, ChainLink& link, ChainLink* below) {
  // Overwrites work word 1 of the link below with this link's own, so the lower link acts on the
  // target chosen here. If that target is no longer there, the lower link keeps its original one.
  const auto t = valid_target(duel, link, 0);
  if (below && t && zone_occupied(duel, t->player, t->zone)) link_work(*below, 1) = link_work(link, 1);
}

u16 redirect_effect(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  take_over_target(duel, link, below);
  return kResolveDone;
}

u16 toggle_below(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart || !below) return kResolveDone;
  // A reference into the link below, so the assignment changes that link directly. Zero becomes 1
  // and any other value becomes 0; two such cards in a row therefore cancel out for a word that
  // began as 0 or 1.
  u16& word = link_work(*below, 1);
  word = word == 0 ? 1 : 0;
  return kResolveDone;
}

u16 redirect_either(Duel& duel, ChainLink& link, ChainLink* below) {
  constexpr u16 kModeEffect = 1, kModeAttack = 2;
  // Work word 2 holds the choice, 1 for an effect and 2 for an attack. Any other value falls
  // through and does nothing.
  const u16 mode = link_work(link, 2);
  // The second call of an attack redirection has to be caught before the next test, which accepts
  // kResolveStart alone and would end the effect without starting the battle.
  if (mode == kModeAttack && resolve_step(duel) == kStartBattle) return redirect_attack(duel, link, below);
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  if (mode == kModeEffect) {
    take_over_target(duel, link, below);
    return kResolveDone;
  }
  if (mode == kModeAttack && in_attack(duel)) return redirect_attack(duel, link, below);
  return kResolveDone;
}

u16 subtract_bonuses(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  // Sets the flag on the duel directly instead of posting an event, so it holds as soon as this
  // call returns.
  duel_set_flag(duel, duel_bit::kBonusesSubtracted, true);
  return kResolveAfterEvents;
}

// Turns each table row into a slot with its own instance of the template. The lambda's argument
// carries the row index in its type, which makes it usable as a template argument.
constexpr auto kCounterSlots =
    row_slots<kCounters.size()>(kCounters, [](auto i) { return &counter<decltype(i)::value>; });
constexpr auto kSweepSlots =
    row_slots<kSweeps.size()>(kSweeps, [](auto i) { return &negation_sweep<decltype(i)::value>; });
constexpr auto kTurnSweepSlots =
    row_slots<kTurnSweeps.size()>(kTurnSweeps, [](auto i) { return &turn_sweep<decltype(i)::value>; });
// Handlers that are not driven by a table. Several cards may share a function, as with
// battle_mark, seize_attacker and redirect_attack; what differs between those cards is not decided
// in these functions.
constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {card::kHalfLifeNegateAny, &counter_spell_trap_or_summon},
    {card::kTributeNegateSummon, &summon_negation},
    {card::kSpellNegateUnlessDiscard, &counter_unless_discard},
    {card::kTrapShield, &spare_set_traps},
    {card::kRedirectFoeSpellTarget, &redirect_effect},
    {card::kReflectsPlayerEffect, &toggle_below},
    {card::kShiftTargetOrAttack, &redirect_either},
    {card::kInvertGainsThisTurn, &subtract_bonuses},
    {card::kZeroAttackerAtkSerpentBlaze, &battle_mark},
    {card::kZeroAttackerAtkTidal, &battle_mark},
    {card::kZeroAttackerAtkSerpentGale, &battle_mark},
    {card::kEndsAttackAndBattle, &stop_attack},
    {card::kDestroyedEndsBattlePhase, &end_battle},
    {card::kEquipsAttackerThenDestroys, &seize_attacker},
    {card::kEquipsAttackerGainsHalfAtk, &seize_attacker},
    {card::kStealRedirectsAttack, &take_into_battle},
    {card::kFlipTurnsAttackOnAlly, &redirect_attack},
    {card::kAttackDeflector, &redirect_attack},
    {card::kRedirectsToWeaver, &redirect_attack_in_battle},
    {card::kForcesOtherAttacker, &attack_in_its_place},
    {card::kDestroyFoeAttackPosition, &destroy_attackers_side},
    {card::kGainAttackerAtk, &gain_attackers_atk},
    {card::kAttackBackfireDamage, &attackers_atk_as_damage},
    {card::kAttackerLoses700, &mark_attacker},
    {card::kHalvesAttackerAtk, &hold_attacker},
    {card::kCoinZeroesAttacker, &hold_attacker_on_a_call},
    {card::kSnaresAttacker, &mark_defender},
});

constexpr auto kSlots = join_slots(kCounterSlots, kSweepSlots, kTurnSweepSlots, kOtherSlots);

}  // namespace

// The span points at kSlots, which lives as long as the program, so callers may keep it.
std::span<const SlotCallback<ResolveFn>> chain_battle_resolve_slots() { return kSlots; }

}  // namespace effects
