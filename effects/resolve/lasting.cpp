// The machines whose effect lasts: equip cards that attach themselves to a
// monster, field cards that take the field zone, links left on zones and on
// player records for the rule checks and the stats to read, the player
// flags, the cards that move monsters between sides, and the cards whose
// resolution does nothing because the rule checks apply them entirely.
#include <array>

#include "effects/chain/negation.h"
#include "effects/filters/target_filters.h"
#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/positions.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {


ZoneRef ref_of(ZoneAt at) { return make_zone_ref(at.player, at.zone); }
// Sets a bit on the link and moves nothing itself, so a caller can return kResolveDone straight
// after it while the card is still in its zone.
void to_grave_after(ChainLink& link) { link.info |= chain_info::kToGrave; }
// The one-step machines do their work only while the step is kResolveStart and answer kResolveDone
// to any later call, so a link, a flag or damage is not applied a second time.
bool first_call(const Duel& duel) { return resolve_step(duel) == kResolveStart; }

template <class Fn>
void for_face_up_monsters(const Duel& duel, std::initializer_list<int> players, Fn fn) {
  // Players are visited in the order given and zones in ascending order. The face-up test is made
  // just before each call of fn, so a change that fn makes to a later zone is seen.
  for (int player : players)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_is_face_up(duel, player, zone)) fn(player, zone);
}

// ---- equips ------------------------------------------------------------------------------

// The equip card attaches itself to target 0. A target that is gone, or that
// the card's filter refuses, sends the card to the graveyard after the
// resolution; so does a negated equip trap (a negated equip spell still
// attaches).
u16 equip_machine(Duel& duel, ChainLink& link) {
  // A card that is no longer in its zone ends here without the graveyard bit, since there is
  // nothing left in the zone to send.
  if (!first_call(duel) || !link_in_place(duel, link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // The test for no target must come first, because the filter call reads through t. The card's
  // type matters only for a negated link: a negated spell passes this test and attaches below.
  if (!t || !eff_target_ok(duel, &link, t->player, t->zone) ||
      (link_negated(link) && card_type(duel, link_card_index(link)) == kTypeTrap)) {
    to_grave_after(link);
    return kResolveDone;
  }
  // The equip's own zone comes first and the monster's zone second; gather_equips and move_equip
  // later find the holder by asking from the equip's zone.
  zone_equip(duel, link_player(link), link_zone_ref(link), ref_of(*t));
  // These two cards carry an extra value in work word 2. It is posted with the equip's zone after
  // the attachment, and the other equips post nothing here.
  if (number_in(eff_link_number(duel, link), {card::kUndeadEquipAtkOrDef700, card::kAttributeChanger}))
    evt_post(duel, event_code_word(EVT_ZONE_COUNTER, link_player(link)), static_cast<u16>(link_zone(link)),
             link_work(link, 2), 0);
  return kResolveAfterEvents;
}

// Gives the machine the three-parameter shape that the slot tables need; the link below plays no
// part in attaching.
u16 equip(Duel& duel, ChainLink& link, ChainLink*) { return equip_machine(duel, link); }

// From the graveyard (source kind 2, run when negated) the card's other
// effect; on the field the equip machine.
template <class OtherEffect>
u16 equip_or_from_grave(Duel& duel, ChainLink& link, OtherEffect other) {
  // Any source kind other than off the field goes to the equip machine, which makes its own
  // first-call, place and negation checks. Only the graveyard branch below has to guard against a
  // second call itself.
  if (link_source_kind(link) != SOURCE_OFF_FIELD) return equip_machine(duel, link);
  if (!first_call(duel)) return kResolveDone;
  other(duel, link);
  return kResolveAfterEvents;
}
u16 equip_or_back_to_deck(Duel& duel, ChainLink& link, ChainLink*) {
  return equip_or_from_grave(duel, link, [](Duel& d, const ChainLink& l) {
    // The card is named by its handle and not by its number, so it is this very card that returns
    // and not another copy in the graveyard.
    loc_grave_to_deck(d, link_player(l), link_handle(l), true);
  });
}
u16 equip_or_burn(Duel& duel, ChainLink& link, ChainLink*) {
  return equip_or_from_grave(duel, link, [](Duel& d, const ChainLink& l) { duel_damage_lp(d, link_opponent(l), 500); });
}
// card::kEquipTributeSummon's field effect (source kind 1) summons its partner from the deck.
u16 equip_or_deck_summon(Duel& duel, ChainLink& link, ChainLink* below) {
  // The partner summon receives the link below and runs through its own steps, so it must be
  // chosen again by source kind on every call, not only on the first.
  if (link_source_kind(link) == SOURCE_ON_FIELD) return resolve_partner_from_deck(duel, link, below);
  return equip_machine(duel, link);
}

u16 equip_to_opponents(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (!first_call(duel) || !link_in_place(duel, link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // The card's own filter is not asked here. The two conditions stand in its place: the monster
  // must be on the other side and face up, and a target that fails either sends the equip to the
  // graveyard.
  if (t && t->player != link_player(link) && zone_is_face_up(duel, t->player, t->zone)) {
    zone_equip(duel, link_player(link), link_zone_ref(link), ref_of(*t));
    return kResolveAfterEvents;
  }
  to_grave_after(link);
  return kResolveDone;
}

// card::kAttachTrapStopOrBoost: the attacker (named by the trigger) is turned to defence, then the
// card attaches itself to P's monster of target 0. Work word 5: 1 the card
// leaves at once, 2 no attacker to turn.
u16 stop_attacker_then_attach(Duel& duel, ChainLink& link, ChainLink*) {
  // Tested ahead of the step, so it holds on whichever call finds the link negated: the attacker
  // is not turned, nothing is attached and the card leaves.
  if (link_negated(link)) {
    to_grave_after(link);
    return kResolveDone;
  }
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: {
      // Value 2 skips the attacker and goes straight to the attachment. Value 1 does not stop the
      // turn to defence; it is looked at in the second step, where it rules out the attachment.
      if (link_work(link, 3) == 2) return kResolveStep2;
      // The trigger's data word packs the attacker's side in bit 0 and its zone in bits 8 to 15.
      // For example 0x0301 means zone 3 of player 1.
      const int player = static_cast<int>(link.data & 1), zone = static_cast<int>(link.data >> 8 & 0xFF);
      // The zone can come out as high as 255, so its range is checked before the board is asked
      // about it. An attacker that has gone or is already in defence is left alone, and the
      // attachment still goes ahead.
      if (zone < kMonsterZoneCount && player != p && zone_occupied(duel, player, zone) &&
          !zone_in_defence(duel, player, zone))
        zone_change_position_by(duel, link, player, zone, false, false);
      // Turning the attacker does not decide the rest: with or without it the machine moves on to
      // the attachment in a call of its own.
      return kResolveStep2;
    }
    case kResolveStep2: {
      // The raw target is read here instead of valid_target, so the range, the side and the
      // face-up state are checked by hand below. The mask keeps the player at 0 or 1.
      const ZoneRef t = eff_link_target(link, 0);
      const int player = zone_ref_player(t) & 1, zone = zone_ref_zone(t);
      if (link_work(link, 3) != 1 && zone < kMonsterZoneCount && player == p && zone_is_face_up(duel, player, zone)) {
        zone_equip(duel, p, link_zone_ref(link), t);
        return kResolveAfterEvents;
      }
      to_grave_after(link);
      return kResolveDone;
    }
    default: return kResolveDone;
  }
}

// card::kBecomesWeakeningEquip and card::kBanishesBeasts (run when negated): the graveyard card
// comes back face up into a free spell zone, attached to target 0.
template <bool OpponentsMonster>
u16 equip_from_grave(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel)) return kResolveDone;
  const int p = link_player(link);
  const auto t = valid_target(duel, link, 0);
  const int f = zone_first_free_spell_zone(duel, p);
  // All three conditions are tested before anything moves: the card is still in the graveyard, a
  // spell zone is free and the target stands. If one fails the card stays where it is. The test of
  // t also protects the reads in the next statement.
  if (grave_find_handle(duel, p, link_handle(link)) < 0 || f < 0 || !t) return kResolveDone;
  // The template argument picks the rule: true asks for a face-up monster on the opponent's side,
  // false leaves the decision to the card's own filter.
  const bool fits = OpponentsMonster ? t->player != p && zone_is_face_up(duel, t->player, t->zone)
                                     : eff_target_ok(duel, &link, t->player, t->zone) != 0;
  if (!fits) return kResolveDone;
  // The card has to be in zone f before it is attached, because the attachment is keyed by that
  // zone and not by the card's handle.
  zone_place_from_loc(duel, p, LOC_GRAVEYARD, link_handle(link), p, f, true, false);
  zone_equip(duel, p, make_zone_ref(p, f), ref_of(*t));
  return kResolveAfterEvents;
}

// card::kDeathStealsViaTether (runs when negated): card::kControlTether comes from the deck
// attached to target 0; without room or target the deck's copies go to the graveyard.
u16 equip_from_deck(Duel& duel, ChainLink& link, ChainLink*) {
  // The usual path is check, set, attach, refresh, shuffle. When the check or the set fails, the
  // path goes through kSendCopies to the same shuffle, so both end with the deck shuffle event.
  enum : u16 {
    kCheck = kResolveStart,
    kSet = kResolveStep2,
    kAttach = kResolveStep3,
    kRefresh = kResolveStep4,
    kSendCopies = kResolveStep5,
    kShuffle = kResolveStep6,
  };
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kCheck: {
      const auto t = valid_target(duel, link, 0);
      const u16 index = duel.facts().number_to_index(card::kControlTether);
      // Both a copy in the deck and room for it are needed. The room is asked for with the index
      // of the card that will be placed, not that of the card now resolving.
      const bool room = deck_count_number(duel, p, card::kControlTether) > 0 && zone_has_room_for_spell(duel, p, index);
      if (!room || !t) return kSendCopies;
      // The target has to suit the card that will be attached, so a local copy of the link is
      // given that card's index and put to the equip check. The real link keeps its own card.
      ChainLink as_equip = link;
      as_equip.card = index;
      return eff_equip_target_ok(duel, as_equip, ref_of(*t)) ? kSet : kSendCopies;
    }
    case kSet: {
      // The check step only learned that there was room; the actual zone is looked up here, and a
      // negative answer still leads to the graveyard path.
      const int f = zone_first_free_spell_zone(duel, p);
      if (f < 0) return kSendCopies;
      // A local variable does not survive until the next call, so the zone number is kept in the
      // resolve counter, from which kAttach reads it back.
      set_resolve_counter(duel, f);
      zone_set_from_deck(duel, p, card::kControlTether, f);
      return kAttach;
    }
    case kAttach: zone_equip(duel, p, make_zone_ref(p, resolve_counter(duel)), eff_link_target(link, 0)); return kRefresh;
    // Negations are worked out again only after the new equip is attached, so the refresh sees it
    // in place.
    case kRefresh: eff_refresh_negations(duel); return kShuffle;
    case kSendCopies: loc_deck_copies_to_grave(duel, p, card::kControlTether, false, 0); return kShuffle;
    case kShuffle: evt_post(duel, event_code_word(EVT_DECK_SHUFFLE, p), 1); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// card::kMoveEquipCard: an equip card (target 0) moves to the monster of target 1.
u16 move_equip(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link) || !first_call(duel)) return kResolveDone;
  const auto e = valid_target(duel, link, 0);
  const auto m = valid_target(duel, link, 1);
  // The card's filter judges only target 0, the equip card. Whether the chosen monster can carry
  // that equip is the separate question asked next.
  if (!e || !m || !eff_target_ok(duel, &link, e->player, e->zone)) return kResolveDone;
  if (!zone_can_equip_to(duel, e->player, e->zone, m->player, m->zone)) return kResolveDone;
  // A negative result means the equip is attached to nothing. If it already sits on the chosen
  // monster there is nothing to move.
  const int holder = zone_find_link_holder(duel, e->player, e->zone);
  if (holder == ref_of(*m)) return kResolveDone;
  // An equip with pending effects and no holder is still waiting for its own resolution, so there
  // is no attachment that could be moved yet.
  const bool activating = zone_record(duel, e->player, e->zone).zone_flags & zone_flag::kEffectsPending;
  if (activating && holder < 0) {
    // The link below may be null, so that is tested first. It must come from the very zone of the
    // chosen equip; otherwise its work words belong to some other card.
    const bool below_is_it = below && link_from_zone(*below) && link_player(*below) == e->player &&
                             link_zone(*below) == e->zone;
    // Word 1 of the lower link, its target 0, is overwritten with word 2 of this link, the monster
    // chosen as target 1. When the equip resolves afterwards it attaches to that monster.
    if (below_is_it) link_work(*below, 1) = link_work(link, 2);
    return kResolveDone;
  }
  zone_move_equip(duel, ref_of(*e), ref_of(*m));
  return kResolveAfterEvents;
}

// card::kGathersAllEquips: every equip card on the field moves to target 0, one per call;
// those that cannot go there are destroyed together.
u16 gather_equips(Duel& duel, ChainLink& link, ChainLink* below) {
  enum : u16 { kBegin = kResolveStart, kMove = kResolveStep2, kDestroy = kResolveStep3 };
  if (link_negated(link)) return kResolveDone;
  // The target is checked anew on every call, since it can leave the field between two moves. In
  // kMove that leads to kDestroy and not to an early end, so the open trigger batch is still
  // closed.
  const auto t = valid_target(duel, link, 0);
  switch (resolve_step(duel)) {
    case kBegin:
      if (!t) return kResolveDone;
      // Words 2 and 3 become masks of the equips that cannot go to the target, one word for each
      // player, so old contents must be cleared before the first scan.
      link_work(link, 2) = 0;
      link_work(link, 3) = 0;
      // Opened only after the target has been checked, so that the early return above leaves no
      // batch open. The kDestroy step closes it.
      chain_begin_trigger_batch(duel);
      return kMove;
    case kMove: {
      if (!t) return kDestroy;
      // The turn player's equips are scanned first, then the other side's. Every call starts the
      // scan again from the beginning.
      const int first = duel.rec.turn_player();
      for (int player : {first, opponent_of(first)}) {
        // The upper bound leaves out the field zone, so only the ordinary spell zones are
        // searched.
        for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
          const u16 index = zone_card_index(duel, player, zone);
          // Index 2 + player selects the word: word 2 for player 0, word 3 for player 1. It is a
          // reference, so the bit set below lasts into later calls.
          u16& mask = link_work(link, 2 + player);
          // Equips already found unable to move are passed over, so they are not tried again on
          // each fresh scan.
          if (!eff_is_equip_card_at(duel, player, zone, index) || flag_bit(mask, zone)) continue;
          // Equips already on the target are passed over. Since each call restarts the scan, this
          // is what lets the machine advance to the next equip and finally leave kMove.
          if (zone_find_link_holder(duel, player, zone) == ref_of(*t)) continue;
          if (!zone_can_equip_to(duel, player, zone, t->player, t->zone)) {
            // The zone number is the bit position: a refusal in zone 6 sets 1 << 6, which is 64,
            // in that player's word.
            mask = static_cast<u16>(mask | 1u << zone);
            continue;
          }
          // An equip that has finished activating is moved and the call ends there, so one call
          // makes at most one move. An equip still pending cannot be moved and falls through to
          // the retargeting below.
          if (!(zone_record(duel, player, zone).zone_flags & zone_flag::kEffectsPending)) {
            zone_move_equip(duel, make_zone_ref(player, zone), ref_of(*t));
            return kMove;
          }
          // For a pending equip the target of its own link is replaced with target 0 of this one.
          // The scan then goes on, and writing the same value again on a later scan changes
          // nothing.
          if (below && link_from_zone(*below) && link_player(*below) == player && link_zone(*below) == zone)
            link_work(*below, 1) = link_work(link, 1);
        }
      }
      return kDestroy;
    }
    case kDestroy:
      // Player 0's mask fills the low 16 bits and player 1's the high 16. Words 0x0040 and 0x0080
      // give 0x00800040. The cast comes before the shift so that the high half is not lost in a
      // 16-bit result.
      zone_destroy_mask(duel, link, static_cast<ZoneMask>(link_work(link, 2)) | static_cast<ZoneMask>(link_work(link, 3)) << 16);
      // The batch ends after the destruction, so the moves and the destroyed equips fall within
      // the same batch.
      chain_end_trigger_batch(duel);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// ---- field cards ------------------------------------------------------------------------------

// Runs when negated. The card replaces the opponent's field card, marks every
// face-up monster, and changes the field unless the card it replaced was the
// same one.
u16 field_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || !link_in_place(duel, link)) return kResolveDone;
  const int p = link_player(link), opponent = link_opponent(link);
  // Zero stands for no former field card. The index has to be read before the destruction, because
  // afterwards the zone no longer holds the card.
  u16 former = 0;
  if (zone_is_face_up(duel, opponent, kFieldZone)) {
    former = zone_card_index(duel, opponent, kFieldZone);
    zone_destroy_one(duel, link, opponent, kFieldZone);
  }
  // Monsters on both sides are marked from this card's zone. This comes before the comparison with
  // the former card, so the marks are laid even when the field itself does not change.
  for_face_up_monsters(duel, {0, 1}, [&](int player, int zone) {
    zone_add_link(duel, p, link_zone_ref(link), make_zone_ref(player, zone), make_link_info(8));
  });
  // The same card on both sides means the field stays what it was: no change event is posted and
  // no dependent trap has to fall.
  if (link_card_index(link) == former) return kResolveAfterEvents;
  evt_post(duel, event_code_word(EVT_FIELD_CHANGE, p), static_cast<u16>(card_field_code(eff_link_number(duel, link))), 1);
  // The trap that needs this field falls with it.
  if (former != 0 && card_number_of(duel, former) == card::kFieldFiendUpWyrmDown) {
    // Both sides are searched, and the bound includes the field zone. Copies whose effects are
    // negated are not collected and so stay on the field. The whole set is destroyed in one call.
    ZoneMask mask = 0;
    for (int player = 0; player < 2; ++player)
      for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
        if (zone_is_face_up(duel, player, zone) &&
            zone_card_number(duel, player, zone) == card::kSanctumNoBattleDamage &&
            !(zone_record(duel, player, zone).zone_flags & zone_flag::kEffectsNegated))
          mask |= zone_mask_bit(player, zone);
    if (mask) zone_destroy_mask(duel, link, mask);
  }
  return kResolveAfterEvents;
}

// card::kBanishingFusion's field effect (source kind 1) is a fusion summon.
u16 field_or_fusion(Duel& duel, ChainLink& link, ChainLink* below) {
  // As with the other split cards, the source kind is tested on every call, because the fusion
  // summon runs through several steps and needs the link below.
  if (link_source_kind(link) == SOURCE_ON_FIELD) return resolve_fusion_summon(duel, link, below);
  return field_card(duel, link, below);
}

// Ends the link at once, negated or not. A card listed with it still has an entry in the slot
// table, so its resolution is a deliberate no-op.
u16 nothing(Duel&, ChainLink&, ChainLink*) { return kResolveDone; }

// ---- links on zones ---------------------------------------------------------------------------

// A link from the card's zone to target 0.
struct TargetHold {
  CardNumber card;
  // True lets a negated link still lay its hold; false ends the machine without one.
  bool runs_when_negated;
  bool filtered;  // the card's own filter must still accept the target
  u16 kind;  // the link kind
};
// A row's position is the template index used by hold_target, and row_slots pairs the row's card
// with the function made for that index. Adding a row is enough to add a card.
constexpr auto kTargetHolds = std::to_array<TargetHold>({
    {card::kTargetShackle, true, false, LINK_HOLD},
    {card::kFlipLocksFoeMonster, false, false, LINK_HOLD},
    {card::kLockAndWeaken700, true, false, LINK_CARD_HOLD_6},
    {card::kSummonShackle, false, false, LINK_HOLD},
    {card::kSpellOwnerDrain500, true, true, LINK_HOLD},
});

template <std::size_t I>
u16 hold_target(Duel& duel, ChainLink& link, ChainLink*) {
  // A slot holds a plain function with no room for a row, so the row is fixed at compile time and
  // each card gets its own instantiation.
  const TargetHold& row = kTargetHolds[I];
  if (!first_call(duel) || (link_negated(link) && !row.runs_when_negated) || !link_in_place(duel, link))
    return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // The filter is consulted only for rows that ask for it, and only once the target is known to
  // exist.
  if (!t || (row.filtered && !eff_target_ok(duel, &link, t->player, t->zone))) return kResolveDone;
  // The source is the card's zone, not its index, unlike the marks further down. That is why the
  // card must still be in place for a hold.
  zone_add_link(duel, link_player(link), link_zone_ref(link), ref_of(*t), make_link_info(row.kind));
  return kResolveAfterEvents;
}

// A link keyed by the card to its face-up target 0, unless the target is
// immune.
struct TargetMark {
  CardNumber card;
  // Selects which call lays the link. When false, the link is laid without asking whether the
  // target is immune.
  bool immune_checked;
  bool counts_grave_monsters;  // the parameter is the number of monsters in P's graveyard
};
constexpr auto kTargetMarks = std::to_array<TargetMark>({
    {card::kQuickAtk500, true, false},
    {card::kQuickDef500, true, false},
    {card::kQuickAtk700, true, false},
    {card::kQuickDef700, true, false},
    {card::kLose500DefThisTurn, true, false},
    {card::kGraveCountBoost100, false, true},
});

template <std::size_t I>
u16 mark_target(Duel& duel, ChainLink& link, ChainLink*) {
  const TargetMark& row = kTargetMarks[I];
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || !zone_is_face_up(duel, t->player, t->zone)) return kResolveDone;
  const int p = link_player(link);
  // The graveyard is counted once, at resolution. With five monsters there the parameter is 5, and
  // the stored number does not follow later changes in the graveyard. The other rows store 0.
  const u16 info =
      make_link_info(LINK_LINGERING_COUNTDOWN, row.counts_grave_monsters ? grave_count_monsters(duel, p) : 0);
  if (row.immune_checked) {
    zone_add_link_unless_immune(duel, p, link_card_index(link), ref_of(*t), info);
  } else {
    zone_add_link(duel, p, link_card_index(link), ref_of(*t), info);
  }
  return kResolveAfterEvents;
}

// A link keyed by the card on its own zone; some spend the card's use for
// the turn.
struct SelfMark {
  CardNumber card;
  bool runs_when_negated;
  // True also clears the use flag after the link has been laid; a negated link that ends early
  // leaves the flag as it was.
  bool clears_use_flag;
};
constexpr auto kSelfMarks = std::to_array<SelfMark>({
    {card::kTributeForAtk700, true, false},
    {card::kSelfDoubler, false, true},
    {card::kWeakensItsDestroyer, false, true},
});

template <std::size_t I>
u16 mark_self(Duel& duel, ChainLink& link, ChainLink*) {
  const SelfMark& row = kSelfMarks[I];
  if (!first_call(duel) || (link_negated(link) && !row.runs_when_negated)) return kResolveDone;
  // Source and target describe the same card in two ways: the link is keyed by its index and sits
  // on the zone it resolves from.
  zone_add_link(duel, link_player(link), link_card_index(link), link_zone_ref(link),
                make_link_info(LINK_LINGERING_COUNTDOWN));
  if (row.clears_use_flag) resolve_clear_use_flag(duel, link);
  return kResolveAfterEvents;
}

u16 hold_sorcerers(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link) || !link_in_place(duel, link) ||
      !zone_face_up(duel, link_player(link), link_zone(link)))
    return kResolveDone;
  // The use is spent before the field is searched, so it is gone even when no monster of the type
  // is found.
  resolve_clear_use_flag(duel, link);
  for_face_up_monsters(duel, {0, 1}, [&](int player, int zone) {
    // Only the type and the face-up state count, so this card is held as well if it has the type
    // itself.
    if (zone_get_type(duel, player, zone) == monster_type::kSorcerer)
      zone_add_link(duel, link_player(link), link_zone_ref(link), make_zone_ref(player, zone),
                    make_link_info(LINK_CARD_HOLD_6));
  });
  return kResolveAfterEvents;
}

u16 coin_mark(Duel& duel, ChainLink& link, ChainLink*) {
  // The call, the toss and the clearing of the use flag each take a step of their own, so the coin
  // is not tossed again when the machine is called for the last step.
  enum : u16 { kCall = kResolveStart, kToss = kResolveStep2, kSpent = kResolveStep3 };
  if (link_negated(link)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kCall: resolve_coin_call(duel, link); return kToss;
    case kToss: {
      const bool right = resolve_coin_toss(duel, link);
      // The link is laid for either result, and the parameter keeps them apart: 1 for a right
      // call, 0 for a wrong one.
      zone_add_link(duel, link_player(link), link_card_index(link), link_zone_ref(link),
                    make_link_info(LINK_LINGERING_COUNTDOWN, right ? 1 : 0));
      return kSpent;
    }
    case kSpent: resolve_clear_use_flag(duel, link); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

u16 renew_own_mark(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (!first_call(duel) || !link_from_zone(link)) return kResolveDone;
  // Older links of this card are taken off first, so the new one replaces them instead of adding
  // to them.
  zone_remove_card_links(duel, link_player(link), link_zone(link), card::kPassedControlDrains300, true);
  // The index is looked up from the card number, so the new link carries the same number that the
  // removal above searches for. Its parameter is the opponent of the link's player.
  zone_add_link(duel, link_player(link), duel.facts().number_to_index(card::kPassedControlDrains300),
                link_zone_ref(link), make_link_info(LINK_CARD_PARAM, link_opponent(link)));
  return kResolveAfterEvents;
}

u16 destroy_type_locks(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (!first_call(duel)) return kResolveDone;
  const int p = link_player(link), opponent = link_opponent(link);
  ZoneMask mask = 0;
  for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
    if (zone_is_face_up(duel, opponent, zone) &&
        zone_card_number(duel, opponent, zone) == card::kFlipFoeAndBanAttacks)
      mask |= zone_mask_bit(opponent, zone);
  // With no such card face up on the opponent's side the machine ends here, and the player link
  // below is not laid either.
  if (!mask) return kResolveDone;
  zone_destroy_mask(duel, link, mask);
  const int phase = turn_word_phase(duel.rec.state.turn_word);
  const bool own_turn = duel.rec.turn_player() == p;
  // Outside the player's own turn the count is 1. In the player's own turn it is 2 during the
  // second main phase and 0 in any earlier or later phase.
  const int turns = !own_turn ? 1 : phase == PHASE_MAIN2 ? 2 : 0;
  zone_add_player_link(duel, p, link_card_index(link), make_link_info(LINK_LINGERING, 0, turns));
  return kResolveAfterEvents;
}

u16 mark_turn(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (!first_call(duel) || !link_in_place(duel, link)) return kResolveDone;
  resolve_clear_use_flag(duel, link);
  // The remainder keeps the doubled turn within eight bits: turn 130 gives 2, stored as 4, and the
  // largest value is 127 doubled, 254. Bit 0 is left at zero.
  zone_add_link(duel, link_player(link), link_card_index(link), link_zone_ref(link),
                make_link_info(LINK_EXEMPTION, (duel.rec.state.turn_count % 128) << 1));  // the turn, doubled
  return kResolveAfterEvents;
}

u16 mark_face_up_monsters(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  for_face_up_monsters(duel, {0, 1}, [&](int player, int zone) {
    // Both sides are marked with the same card index and no parameter; immune monsters are left
    // out one by one without stopping the rest.
    zone_add_link_unless_immune(duel, link_player(link), link_card_index(link), make_zone_ref(player, zone),
                                make_link_info(LINK_LINGERING_COUNTDOWN));
  });
  return kResolveAfterEvents;
}

// A marker value for a stat change: the flag bit and the amount in fifths.
u16 stat_marker(u16 flag, int atk) { return static_cast<u16>(flag | (atk / 5)); }

u16 halve_between_two(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  const auto t0 = valid_target(duel, link, 0), t1 = valid_target(duel, link, 1);
  // Both monsters must still be there and face up. If either fails, neither gets a link, so the
  // first does not lose attack without the second gaining it.
  if (!t0 || !t1 || !zone_is_face_up(duel, t0->player, t0->zone) || !zone_is_face_up(duel, t1->player, t1->zone))
    return kResolveDone;
  // The amount is taken from the first monster before any link is laid, so both links carry the
  // same value. An attack of 1500 halves to 750 and is stored as 150 fifths.
  const u16 v = stat_marker(link_info::kMarkerAtkFifths, duel_half_up(zone_get_atk(duel, t0->player, t0->zone)));
  zone_add_link_unless_immune(duel, link_player(link), v, ref_of(*t0), make_link_info(LINK_LINGERING_COUNTDOWN));
  // The marker is the same as on the first monster; parameter 1 against the default there is what
  // tells the two links apart.
  zone_add_link_unless_immune(duel, link_player(link), v, ref_of(*t1), make_link_info(LINK_LINGERING_COUNTDOWN, 1));
  return kResolveAfterEvents;
}

u16 double_undead_atk(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  for_face_up_monsters(duel, {p}, [&](int player, int zone) {
    // The attack at this moment is fixed in the marker, so each monster carries its own value. An
    // attack of 1200 is stored as 240 under the tenfold flag, and ten times 240 is 2400, the
    // doubled attack.
    if (zone_get_type(duel, player, zone) == monster_type::kUndead)
      zone_add_link_unless_immune(duel, p, stat_marker(link_info::kMarkerAtkTenfold, zone_get_atk(duel, player, zone)),
                                  make_zone_ref(player, zone), make_link_info(LINK_LINGERING_COUNTDOWN));
  });
  return kResolveAfterEvents;
}

// card::kDieBoostsOwnMonsters (P's monsters) and card::kDieWeakensFoeMonsters
// (the opponent's): a die decides the change. The die is rolled even when the
// link is negated.
template <bool Own>
u16 dice_mark(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel)) return kResolveDone;
  // The random value runs from 0 to 5, so the event and the links both use r + 1, the face of the
  // die from 1 to 6.
  const int r = duel_rand_below(duel.rec, 6);
  const int p = link_player(link);
  evt_post(duel, event_code_word(Own ? EVT_DICE_ROLL_2 : EVT_DICE_ROLL_3, p), static_cast<u16>(r + 1),
           static_cast<u16>(link_zone(link)));
  // The roll has already been drawn and posted, so a negated link uses up the same random number
  // as one that works and only leaves out the marks.
  if (link_negated(link)) return kResolveAfterEvents;
  for_face_up_monsters(duel, {Own ? p : opponent_of(p)}, [&](int player, int zone) {
    zone_add_link_unless_immune(duel, p, link_card_index(link), make_zone_ref(player, zone),
                                make_link_info(LINK_LINGERING_COUNTDOWN, r + 1));
  });
  return kResolveAfterEvents;
}

u16 copy_target_name(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (!first_call(duel)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || !zone_is_face_up(duel, t->player, t->zone)) return kResolveDone;
  // The target's card index is stored with a flag bit as the link's source, and the link sits on
  // this card's own zone. Nothing in it points at the target's zone, so it does not depend on
  // where the target goes later.
  zone_add_link(duel, link_player(link),
                static_cast<u16>(zone_card_index(duel, t->player, t->zone) | link_info::kMarkerPrintedStats),
                link_zone_ref(link), make_link_info(LINK_EXEMPTION));
  return kResolveAfterEvents;
}

u16 seize_undead(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const auto t = valid_target(duel, link, 0);
  if (!t || t->player == p || !zone_is_face_up(duel, t->player, t->zone) ||
      zone_get_type(duel, t->player, t->zone) != monster_type::kUndead)
    return kResolveDone;
  // The turn count is 1 when the card resolves in the opponent's turn and 2 in the player's own.
  const int turns = duel.rec.turn_player() != p ? 1 : 2;
  // The link is laid on the monster's zone with the taking player as its parameter. No card is
  // moved in this function.
  zone_add_link(duel, t->player, link_card_index(link), ref_of(*t), make_link_info(LINK_LINGERING, p, turns));
  return kResolveAfterEvents;
}

u16 seize_guarded(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || t->player == link_player(link) || !eff_guard_card_1201(duel, link, t->player, t->zone)) return kResolveDone;
  // A link this same card left on the monster before is removed first, so the new one does not
  // pile up on it.
  zone_remove_card_links(duel, t->player, t->zone, card::kControlFoeUntilTurnEnd, true);
  zone_add_link(duel, t->player, link_card_index(link), ref_of(*t), make_link_info(LINK_LINGERING, link_player(link)));
  return kResolveAfterEvents;
}

u16 seize_with_flag(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel)) return kResolveDone;
  // The raw target is enough for the first part, which must run even if valid_target would refuse
  // it. Its zone is checked against the monster zones before the guard looks at it.
  const ZoneRef raw = eff_link_target(link, 0);
  if (zone_ref_zone(raw) >= kMonsterZoneCount || !eff_guard_card_1201(duel, link, zone_ref_player(raw) & 1, zone_ref_zone(raw)))
    return kResolveDone;
  // The attack ban is set before negation is considered: a negated link, or a target that is no
  // longer valid, still costs the player the attack and only loses the link.
  duel_set_player_flag(duel, link_player(link), turn_status::kCannotAttack, true);
  const auto t = valid_target(duel, link, 0);
  if (!link_negated(link) && t)
    zone_add_link(duel, link_player(link), link_card_index(link), ref_of(*t),
                  make_link_info(LINK_LINGERING, link_player(link)));
  return kResolveAfterEvents;
}

u16 mark_count(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  if (!first_call(duel) || !link_in_place(duel, link)) return kResolveDone;
  // The parameter is whatever link_work slot 1 holds when the card resolves; it is not counted
  // again here. The last argument gives the link one turn.
  zone_add_link(duel, link_player(link), link_card_index(link), link_zone_ref(link),
                make_link_info(LINK_LINGERING_COUNTDOWN, link_work(link, 1), 1));
  return kResolveAfterEvents;
}

u16 hold_empty_zones(Duel& duel, ChainLink& link, ChainLink*) {
  // Exactly two targets are required. With any other number nothing is held, not even a single
  // zone.
  if (!first_call(duel) || link_negated(link) || !link_in_place(duel, link) || link_target_count(link) != 2)
    return kResolveDone;
  for (int i : {0, 1}) {
    // The targets are zones that should be empty, so the raw references are read. Each one is
    // judged alone: a zone that has been filled since is passed over and the other is still held.
    const ZoneRef t = eff_link_target(link, i);
    const int player = zone_ref_player(t) & 1, zone = zone_ref_zone(t);
    // The link goes on the record of the player who owns the zone, with the zone number as its
    // parameter, because an empty zone has no card to carry it.
    if (zone <= kFieldZone && !zone_occupied(duel, player, zone))
      zone_add_player_link(duel, player, link_zone_ref(link), make_link_info(LINK_HOLD, zone));
  }
  return kResolveAfterEvents;
}

u16 mark_target_player(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  // Work word 1 names the chosen player here, not a zone, and only its lowest bit is used.
  const int t = link_work(link, 1) & 1;
  // The turn count is 1 if the chosen player is not the turn player and 0 if that player's turn is
  // already running.
  zone_add_player_link(duel, t, link_card_index(link),
                       make_link_info(LINK_LINGERING, 0, t != duel.rec.turn_player() ? 1 : 0));
  return kResolveAfterEvents;
}

u16 mark_own_player(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  zone_add_player_link(duel, link_player(link), link_card_index(link), make_link_info(LINK_LINGERING));
  return kResolveAfterEvents;
}

u16 renew_name_seal(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  eff_refresh_card_1162(duel, link_player(link), link_zone(link));
  // The refresh call does the whole job, so the machine ends with kResolveDone even when it has
  // worked.
  return kResolveDone;
}

u16 mark_both_players(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  // Bit 0 holds the player and the bits above hold the turn two ahead, cut to eight bits in total.
  // Turn 5 for player 1 gives 7 doubled plus 1, which is 15. At turn 127 the shifted value 258
  // wraps to 2.
  const int until = (((duel.rec.state.turn_count + 2) << 1) & 0xFF) | link_player(link);
  for (int player : {0, 1})
    zone_add_player_link(duel, player, link_card_index(link), make_link_info(LINK_CARD_PARAM, until));
  return kResolveAfterEvents;
}

// A player flag set for the turn: whose, and which.
struct PlayerFlag {
  CardNumber card;
  // True sets the flag on the opponent of the link's player, false on the player.
  bool opponent;
  int bit;
};
constexpr auto kPlayerFlags = std::to_array<PlayerFlag>({
    {card::kNoBattleLossThisTurn, false, turn_status::kSafeFromBattle},
    {card::kFoeSkipsDraw, true, turn_status::kSkipNextDraw},
    {card::kSkipStandbyUpkeep, false, turn_status::kSkipStandbyRules},
});

template <std::size_t I>
u16 player_flag(Duel& duel, ChainLink& link, ChainLink*) {
  const PlayerFlag& row = kPlayerFlags[I];
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  duel_set_player_flag(duel, row.opponent ? link_opponent(link) : link_player(link), row.bit, true);
  return kResolveAfterEvents;
}

u16 clear_zone_flag(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  // The pending flag is what move_equip and gather_equips read as still activating, so from here
  // on the card counts as active, even during the wait that follows.
  zone_set_flag(duel, link_player(link), link_zone(link), zone_bit::kEffectsPending, false);
  resolve_wait(duel, link_player(link), 60);
  return kResolveAfterEvents;
}

// ---- moving monsters between sides ------------------------------------------------------------

u16 swap_with_target(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link) || !link_in_place(duel, link) ||
      !zone_face_up(duel, link_player(link), link_zone(link)))
    return kResolveDone;
  const int p = link_player(link);
  const auto t = valid_target(duel, link, 0);
  if (!t || t->player == p) return kResolveDone;
  // Both monsters lose the links an earlier swap by the same card left on them, so after this swap
  // each has just the one laid below.
  zone_remove_card_links(duel, p, link_zone(link), card::kFlipSwapsControl, true);
  zone_remove_card_links(duel, t->player, t->zone, card::kFlipSwapsControl, true);
  // Each link's parameter names the side its monster is going to. Both are laid before the cards
  // change places, while the two references still name the zones where the monsters stand.
  zone_add_link(duel, p, link_card_index(link), link_zone_ref(link), make_link_info(LINK_CARD_PARAM, t->player));
  zone_add_link(duel, t->player, link_card_index(link), ref_of(*t), make_link_info(LINK_CARD_PARAM, p));
  zone_swap_cards(duel, p, link_zone_ref(link), ref_of(*t));
  return kResolveAfterEvents;
}

// card::kHoldsAttachedFoe and card::kAbsorbsFoeMonster: the target is taken into a spell zone of P
// and held there by the card; without room it goes to the graveyard.
u16 capture_target(Duel& duel, ChainLink& link, ChainLink*) {
  if (!first_call(duel) || link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  // The use is spent first, so it is gone even if the target has left the field.
  resolve_clear_use_flag(duel, link);
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveAfterEvents;
  const int f = zone_first_free_spell_zone(duel, p);
  // The capture needs the holder still in place and face up, as well as a free zone. If any of
  // these fails the target is not spared but goes to the graveyard.
  if (link_in_place(duel, link) && zone_face_up(duel, p, link_zone(link)) && f >= 0) {
    zone_send_one_to_list(duel, link, t->player, t->zone, opponent_of(t->player), f);
    // The link starts from the captured card's new zone and points at its holder, so it can be
    // laid only after the card has arrived in f.
    zone_link_equip(duel, p, make_zone_ref(p, f), link_zone_ref(link), LINK_PARTNER);
  } else {
    zone_send_one_to_grave(duel, link, t->player, t->zone);
  }
  return kResolveAfterEvents;
}

// card::kDestroyAndGiveMonster: the opponent's monster t0 is destroyed and P's monster t1 takes
// its place.
u16 take_its_place(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || link_target_count(link) != 2) return kResolveDone;
  const int p = link_player(link);
  const ZoneRef t0 = eff_link_target(link, 0), t1 = eff_link_target(link, 1);
  // The references are split on every call without a validity check, because the second step still
  // needs the side and zone of a monster that the first step destroyed.
  const int p0 = zone_ref_player(t0) & 1, z0 = zone_ref_zone(t0);
  const int p1 = zone_ref_player(t1) & 1, z1 = zone_ref_zone(t1);
  switch (resolve_step(duel)) {
    case kResolveStart:
      // Validity is asked only in this step; in the next one the first target is expected to be
      // gone and would fail the test.
      if (!valid_target(duel, link, 0) || !valid_target(duel, link, 1) || p0 == p || p1 != p) return kResolveDone;
      zone_destroy_one(duel, link, p0, z0);
      return kResolveStep2;
    case kResolveStep2: {
      // The link is laid on the monster before it moves and names the side it goes to. A protected
      // monster keeps this link but stays where it is.
      zone_add_link(duel, p, link_card_index(link), t1, make_link_info(LINK_CARD_PARAM, p0));
      if (zone_monster_is_protected(duel, p1, z1)) return kResolveAfterEvents;
      // The destroyed monster's zone is used if it is empty. If z0 is 2 and still occupied, the
      // first free monster zone of that side is taken instead, and a negative result means no
      // move.
      const int to = zone_occupied(duel, p0, z0) ? zone_first_free_monster_zone(duel, p0) : z0;
      if (to >= 0) zone_move_card(duel, p, t1, make_zone_ref(p0, to));
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

// card::kFourLettersWin: the letters come out in order, from the deck or the hand.
u16 next_letter(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr std::array<CardNumber, 4> kLetters{card::kFirstLetter, card::kSecondLetter, card::kThirdLetter, card::kLastLetter};
  if (!first_call(duel) || link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  const int p = link_player(link), z = link_zone(link);
  const auto letter_event = [&](int value, int zone) {
    evt_post(duel, event_code_word(EVT_TESK_LETTER, p), static_cast<u16>(value), static_cast<u16>(zone));
  };
  // This source kind only announces the card with value 0 and its own zone; no letter comes out
  // and the counter stays as it is.
  if (link_source_kind(link) == SOURCE_CARD) {
    letter_event(0, z);
    return kResolveAfterEvents;
  }
  // The counter in the zone's state word says how many letters are out, and so also which comes
  // next: with count 1 the next is kLetters[1], the second letter.
  const int count = (zone_record(duel, p, z).state & zone_state::kCounterMask) >> zone_state::kCounterShift;
  const int f = zone_first_free_spell_zone(duel, p);
  // At count 4 the array has no further entry, so this test must come before the lookup below.
  // Without a free zone the counter stays and the same letter is due next time.
  if (count >= static_cast<int>(kLetters.size()) || f < 0) return kResolveDone;
  const CardNumber letter = kLetters[static_cast<std::size_t>(count)];
  // The counter is raised only once a letter is known to be in the deck or the hand. Raising it
  // earlier would skip a letter that could not be found.
  const auto add_counter = [&] { evt_post(duel, event_code_word(EVT_COUNTER_ADD, p), static_cast<u16>(z), 1); };
  if (deck_count_number(duel, p, letter) > 0) {
    add_counter();
    zone_set_from_deck(duel, p, letter, f);
    // The event carries the letter's position counted from 1, so the first letter posts 1; value 0
    // is kept for the announcement above.
    letter_event(count + 1, f);
    evt_post(duel, event_code_word(EVT_DECK_SHUFFLE, p), 1);
    return kResolveAfterEvents;
  }
  // The hand is searched only when the deck has no copy. A negative index means the letter is in
  // neither, and the machine ends with nothing changed.
  const int in_hand = hand_find_number(duel, p, letter);
  if (in_hand < 0) return kResolveDone;
  // The handle is read before the card is placed, since the hand index no longer names it
  // afterwards. The link check below needs the same handle.
  const CardHandle handle = card_word_handle(duel.rec.player(p).hand[static_cast<std::size_t>(in_hand)]);
  add_counter();
  zone_place_from_loc(duel, p, LOC_HAND, handle, p, f, true, false);
  letter_event(count + 1, f);
  // A letter played from the hand may have a link on the player record that names its handle. In
  // that case the card behind it is shown and the player, not the opponent, takes 2000 damage.
  if (player_find_kind3_link(duel, p, handle) >= 0) {
    evt_show_card_effect(duel, p, duel.facts().number_to_index(card::kSpellFromFoeGrave));
    duel_damage_lp(duel, p, 2000);
  }
  return kResolveAfterEvents;
}

// The lambda's argument carries the row number in its type, so it can serve as a template
// argument. The result pairs each row's card with its own instantiation, and the three tables
// below are built the same way.
constexpr auto kHoldSlots =
    row_slots<kTargetHolds.size()>(kTargetHolds, [](auto i) { return &hold_target<decltype(i)::value>; });
constexpr auto kMarkSlots =
    row_slots<kTargetMarks.size()>(kTargetMarks, [](auto i) { return &mark_target<decltype(i)::value>; });
constexpr auto kSelfSlots =
    row_slots<kSelfMarks.size()>(kSelfMarks, [](auto i) { return &mark_self<decltype(i)::value>; });
constexpr auto kFlagSlots =
    row_slots<kPlayerFlags.size()>(kPlayerFlags, [](auto i) { return &player_flag<decltype(i)::value>; });

template <std::size_t N>
constexpr auto slots_of(const std::array<CardNumber, N>& cards, ResolveFn fn) {
  // The same function is written beside each card of the list, which suits machines that need no
  // row data and tell their cards apart through the link.
  std::array<ResolveSlot, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {cards[i], fn};
  return out;
}

constexpr auto kEquipSlots = slots_of(std::to_array<CardNumber>({
    card::kCountingEquipMonster, card::kEquipSerpent300, card::kEquipUmbral400, card::kEquipBeast300,
    card::kEquipPyre300, card::kEquipPyre700, card::kEquipRadiant400, card::kEquipStone300, card::kEquipTerra400,
    card::kEquipAvian300, card::kEquipBrute300, card::kEquipKnight300, card::kEquipReptile300,
    card::kEquipNamedPairAtk500, card::kEquipSylvan300, card::kEquipSorcerer300, card::kEquipStorm300,
    card::kEquipBlaze400, card::kEquipUndead300, card::kEquipTidal300, card::kEquipPhantom300, card::kEquipInsect300,
    card::kEquipAqua700, card::kEquipAtkByLifeGap, card::kHalfFoeAtkEquip, card::kEquipRadiant700,
    card::kUndeadEquipAtkOrDef700, card::kAquaEquipAtk400, card::kGaleEquipAtk400, card::kNonUndeadLoses300PerTurn,
    card::kNonUndeadCannotAttack, card::kAttackMagnet, card::kEquip700LosesPerTurn, card::kSerpentEquipAtk700,
    card::kEquipGrantsPiercing, card::kEquipLockDrain500, card::kAtkUpDefDown1000, card::kTerraBane,
    card::kAttributeChanger, card::kEquipPerMonster800, card::kEquipPerZoneCard500, card::kSpriteOnlyEquip300,
    card::kEquipDoomsMonster, card::kMakesSerpentKnight
}), &equip);
constexpr auto kBackToDeckSlots = slots_of(std::to_array<CardNumber>({
    card::kEquipAtk1000Recurs, card::kEquipDef800PayReturn, card::kEquipBoth700Returns, card::kEquipAtk700PayReturn,
    card::kEquip500ReturnsToDeckTop
}), &equip_or_back_to_deck);
constexpr auto kFieldSlots = slots_of(std::to_array<CardNumber>({
    card::kFieldPyreStoneSylvanAvian, card::kFieldSorcererSeraphTidal, card::kFieldKnightPhantomReptile,
    card::kFieldSylvanSerpent, card::kFieldFiendUpWyrmDown, card::kFieldBeastStormBruteDown, card::kDefenceField,
    card::kBlazeFieldAtk500, card::kTerraFieldAtk500, card::kAquaFieldAtk500, card::kGaleFieldAtk500,
    card::kRadiantFieldAtk500, card::kUmbralFieldAtk500
}), &field_card);
// The four letters are listed here because next_letter does the placing; the letters themselves
// have nothing to do when they resolve.
constexpr auto kNothingSlots = slots_of(std::to_array<CardNumber>({
    card::kHostTribute2Counters, card::kHandDamageStopper, card::kLowFlipBane, card::kWorldPermit,
    card::kDiscardCounter, card::kMillOnAttack, card::kAttackToll, card::kHandToll, card::kStrongAttackBan,
    card::kTypeForAll, card::kTypeCannotAttack, card::kFaceUpSets, card::kBlocksTurnPlayer, card::kSameNameBoost500,
    card::kSpellSetDelayNoDiscard, card::kTimedAttackBan, card::kLowLifeDrain500, card::kGainLifeAfterDraws,
    card::kGraveSendBurn300, card::kEndPurgeLowLevel, card::kHighLevelAttackBan, card::kPyreAttackBan,
    card::kTributeLock, card::kSanctumNoBattleDamage, card::kOwnSummonBan, card::kNoHandLimit,
    card::kBanishedFoeDrain100, card::kDieLevelPurge, card::kOneAttackerEach, card::kFirstLetter, card::kSecondLetter,
    card::kThirdLetter, card::kLastLetter, card::kNoAttackOnSummonTurn, card::kHandDamageStopperReprint
}), &nothing);

// One entry for each card whose machine is not shared through a list or a row table. Two cards may
// still name the same function, as capture_target does, or two instantiations of one template.
constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {card::kFlipSorcererGrowth, &hold_sorcerers},
    {card::kEquipAtk500Burn, &equip_or_burn},
    {card::kCoinDoubleOrHalveAtk, &coin_mark},
    {card::kPassedControlDrains300, &renew_own_mark},
    {card::kSecondBattlePhase, &destroy_type_locks},
    {card::kHalfThenDouble, &mark_turn},
    {card::kFlipSwapsControl, &swap_with_target},
    {card::kAttachTrapStopOrBoost, &stop_attacker_then_attach},
    {card::kEquipTributeSummon, &equip_or_deck_summon},
    {card::kHoldsAttachedFoe, &capture_target},
    {card::kAtkDefSwap, &mark_face_up_monsters},
    {card::kPositionFreeze, &mark_target_player},
    {card::kControlFoeUntilTurnEnd, &seize_guarded},
    {card::kEquipTakesFoeControl, &equip_to_opponents},
    {card::kMoveEquipCard, &move_equip},
    {card::kBlocksOpponent, &clear_zone_flag},
    {card::kNameSealer, &renew_name_seal},
    {card::kHalveAndShareAtk, &halve_between_two},
    {card::kDieBoostsOwnMonsters, &dice_mark<true>},
    {card::kDieWeakensFoeMonsters, &dice_mark<false>},
    {card::kDestroyAndGiveMonster, &take_its_place},
    {card::kTributeLoan, &seize_with_flag},
    {card::kBecomesWeakeningEquip, &equip_from_grave<false>},
    {card::kCopiesFoePrintedStats, &copy_target_name},
    {card::kFlipStealsUndead, &seize_undead},
    {card::kDeathStealsViaTether, &equip_from_deck},
    {card::kSpellTrapLock, &mark_both_players},
    {card::kDoubleUndeadAtk, &double_undead_atk},
    {card::kZoneShutter, &hold_empty_zones},
    {card::kAbsorbsFoeMonster, &capture_target},
    {card::kBanishForAtk300, &mark_count},
    {card::kBanishesBeasts, &equip_from_grave<true>},
    {card::kGathersAllEquips, &gather_equips},
    {card::kFourLettersWin, &next_letter},
    {card::kBanishingFusion, &field_or_fusion},
    {card::kBanishFromField, &mark_own_player},
});

// Only what is joined here reaches the caller, so a new table has to be added to this list as
// well.
constexpr auto kSlots = join_slots(kEquipSlots, kBackToDeckSlots, kFieldSlots, kNothingSlots, kHoldSlots, kMarkSlots,
                                   kSelfSlots, kFlagSlots, kOtherSlots);

}  // namespace

// The span looks into a constant with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const SlotCallback<ResolveFn>> lasting_resolve_slots() { return kSlots; }

}  // namespace effects
