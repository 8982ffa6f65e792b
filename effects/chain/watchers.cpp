/*
 * Tallies game events on the cards that answer them and enforces the standing effects that turn,
 * send or destroy monsters. The counting functions add to a card's counter word when something
 * happens; the release functions later read that word, reset it and pay it out.
 * eff_run_trigger_checks is the polling entry: it tries the position lock, the releases and the
 * revival lock in a fixed order and stops at the first that returns 1, so the rest wait for
 * another call. The shared state is the zone records and their links, and counter changes go out
 * as posted events.
 */
#include "effects/chain/watchers.h"

#include <array>

#include "effects/rules/activation.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

inline constexpr int kFirstSpellZone = LOC_SPELL_ZONE;
// Ranges that end here are inclusive, in for_live as in release_counters, so they leave the field
// zone out.
inline constexpr int kLastSpellZone = kFieldZone - 1;
// Both eff_step_turn_counters and eff_standby_counter stop adding once a zone shows this many.
inline constexpr int kMaxTurnCounters = 4;
inline constexpr int kLinkedType = monster_type::kSorcerer;          // the type kFlipSorcererGrowth raises
inline constexpr int kLockedType = monster_type::kKnight;          // the type kKnightsToDefence keeps in defence

void show_effect(Duel& duel, int player, CardNumber number) { evt_post_for(duel, EVT_EFFECT_SHOW, player, number, 1); }
// The final 1 marks an addition, where reset_counter_word passes 0 along with a zero value. The
// value is cut to 16 bits, so a count shifted into the high byte has to stay below 256.
void add_to_counter_word(Duel& duel, int player, int zone, int value) {
  evt_post_for(duel, EVT_ZONE_COUNTER, player, static_cast<u16>(zone), static_cast<u16>(value), 1);
}
void reset_counter_word(Duel& duel, int player, int zone) {
  evt_post_for(duel, EVT_ZONE_COUNTER, player, static_cast<u16>(zone), 0, 0);
}
void add_counter(Duel& duel, int player, int zone) { evt_post_for(duel, EVT_COUNTER_ADD, player, static_cast<u16>(zone), 1); }
// Turn counters are a bit field inside the zone's state, a tally apart from the counter word that
// the release functions pay out; add_counter raises this one.
int turn_counters(const ZoneRecord& z) { return (z.state & zone_state::kCounterMask) >> zone_state::kCounterShift; }
void show_activation(Duel& duel, int player, int zone) {
  evt_show_activation(duel, player, zone_card_index(duel, player, zone), zone);
}

// Callers post effects in loop order, so walking the sides this way puts the turn player's cards
// before the opponent's.
std::array<int, 2> turn_player_first(const Duel& duel) {
  const int turn = duel.rec.turn_player();
  return {turn, opponent_of(turn)};
}

// Each zone first..last of the player holding card `number` live.
template <class Fn>
void for_live(Duel& duel, int player, int first, int last, CardNumber number, Fn fn) {
  // The number alone is not enough: a matching card that is not live is skipped, so it collects no
  // counts while it is out of force.
  for (int zone = first; zone <= last; ++zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    if (zone_card_number(duel, player, zone) == number && record_live(z)) fn(zone, z);
  }
}

// --- the counter releases -------------------------------------------------------

// A card whose counter word is paid out: the zones it is looked for in, its
// payment for the count read before the reset, and whether a sealed name
// keeps it from paying.
struct CounterRelease {
  CardNumber card;
  int first_zone;
  int last_zone;
  bool seal_stops;
  void (*pay)(Duel& duel, int player, int zone, u16 count);
};

// The count is ignored: one draw or three since the last release, the payment is a flat 500.
void pay_draw_counter(Duel& duel, int player, int, u16) { duel_gain_lp(duel, player, 500); }
// The whole count becomes a single hit, so a count of 3 is one damage of 1500, unlike
// pay_gain_counter.
void pay_discard_counter(Duel& duel, int player, int, u16 count) { duel_damage_lp(duel, opponent_of(player), 500 * count); }
// The word holds two tallies, player 0's in the low byte and player 1's in the high byte, as
// eff_count_sent_to_grave packs them. A word of 0x0302 costs player 0 600 points (2 * 300) and
// player 1 900 (3 * 300), whoever controls the card.
void pay_grave_counter(Duel& duel, int, int, u16 count) {
  for (int p : turn_player_first(duel)) duel_damage_lp(duel, p, 300 * ((count >> (8 * p)) & 0xFF));
}
// Deals separate hits of 500, one per counted gain, so a count of 3 is three damages and not one
// of 1500.
void pay_gain_counter(Duel& duel, int player, int, u16 count) {
  for (int i = 0; i < count; ++i) duel_damage_lp(duel, opponent_of(player), 500);
}
// Pays by queuing the card's own effect from its zone; the count only had to be nonzero to get
// here.
void pay_revive_counter(Duel& duel, int player, int zone, u16) {
  queue_card_effect(duel, zone_record(duel, player, zone).card, zone, TRIGGER_FROM_ZONE, TRIG_NORMAL_SUMMONED, player,
                    0);
}

constexpr CounterRelease kDrawRelease{
    card::kGainLifeAfterDraws, kFirstSpellZone, kLastSpellZone, false, pay_draw_counter};
constexpr CounterRelease kDiscardRelease{
    card::kDiscardCounter, kFirstSpellZone, kLastSpellZone, false, pay_discard_counter};
constexpr CounterRelease kGraveRelease{
    card::kGraveSendBurn300, kFirstSpellZone, kLastSpellZone, false, pay_grave_counter};
// The one release that looks in the monster zones and minds a sealed name. eff_count_lp_gains
// already skips sealed cards, so the seal test here catches a name sealed between the count and
// the payment: the word is lost unpaid.
constexpr CounterRelease kGainRelease{
    card::kLifeGainBurn500, 0, kMonsterZoneCount - 1, true, pay_gain_counter};
constexpr CounterRelease kReviveRelease{
    card::kGraveSummonDraw, kFirstSpellZone, kLastSpellZone, false, pay_revive_counter};

// Every counter word of the card is reset, counted while live or not; only
// a live card pays, once per card whatever the count.
int release_counters(Duel& duel, const CounterRelease& r) {
  // Stays 0 when words were reset but no card paid, so that eff_run_trigger_checks goes on to its
  // next check instead of ending the round.
  int paid = 0;
  for (int player : turn_player_first(duel)) {
    for (int zone = r.first_zone; zone <= r.last_zone; ++zone) {
      const ZoneRecord& z = zone_record(duel, player, zone);
      // Skipping a zero word keeps the poll from posting a reset for an idle card on every call.
      if (zone_card_number(duel, player, zone) != r.card || z.counter == 0) continue;
      // Copied before the reset because z refers to the record itself, whose counter the reset is
      // meant to clear.
      const u16 count = z.counter;
      reset_counter_word(duel, player, zone);
      // This test follows the reset on purpose: a card that is out of force loses its count now
      // and cannot pay for it after coming back.
      if (!record_live(z) || (r.seal_stops && zone_card_is_sealed(duel, player, zone))) continue;
      show_activation(duel, player, zone);
      r.pay(duel, player, zone, count);
      paid = 1;
    }
  }
  return paid;
}

}  // namespace

// --- counting -----------------------------------------------------------------------

void eff_count_sent_to_grave(Duel& duel, int owner, int count) {
  if (count <= 0) return;
  for (int player = 0; player < 2; ++player)
    for_live(duel, player, LOC_SPELL_ZONE, kLastSpellZone, card::kGraveSendBurn300, [&](int zone, const ZoneRecord&) {
      // Cards of both players count every send, and the owner of the sent cards picks the byte:
      // three cards of player 1 add 3 << 8 = 0x0300.
      add_to_counter_word(duel, player, zone, count << (8 * (owner & 1)));
    });
}

// The player passed in is the one who discarded; the word grows on the cards of the other side,
// which later damage him.
void eff_count_opponent_discards(Duel& duel, int player, int count) {
  const int opponent = opponent_of(player);
  for_live(duel, opponent, LOC_SPELL_ZONE, kLastSpellZone, card::kDiscardCounter,
           [&](int zone, const ZoneRecord&) { add_to_counter_word(duel, opponent, zone, count); });
}

// The first discard raises the flag, clears the word and queues the card's effect; discards that
// come while the flag is up only add to the word. After three such discards the effect has been
// queued once and the word stands at 2.
void eff_answer_discard(Duel& duel, int player) {
  player &= 1;
  if (zone_count_active_number(duel, player, card::kFoeMatchesDiscards) == 0) return;
  for_live(duel, player, LOC_SPELL_ZONE, kFieldZone, card::kFoeMatchesDiscards, [&](int zone, const ZoneRecord& z) {
    if (z.zone_flags & zone_flag::kDiscardAnswered) {
      add_to_counter_word(duel, player, zone, 1);
      // Leaves the lambda for this zone only; further copies are still visited.
      return;
    }
    zone_set_flag(duel, player, zone, zone_bit::kDiscardAnswered, true);
    reset_counter_word(duel, player, zone);
    queue_card_effect(duel, z.card, zone, TRIGGER_FROM_ZONE, TRIG_DISCARDED, player, static_cast<u32>(player));
  });
}

void eff_count_draws(Duel& duel, int player) {
  player &= 1;
  for_live(duel, player, LOC_SPELL_ZONE, kLastSpellZone, card::kGainLifeAfterDraws,
           [&](int zone, const ZoneRecord&) { add_to_counter_word(duel, player, zone, 1); });
}

// Tests face-up and unsealed by hand instead of using for_live, since a sealed name must not
// gather counts. Each copy keeps its own word.
void eff_count_lp_gains(Duel& duel, int player) {
  player &= 1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_card_number(duel, player, zone) == card::kLifeGainBurn500 && zone_face_up(duel, player, zone) &&
        !zone_card_is_sealed(duel, player, zone))
      add_to_counter_word(duel, player, zone, 1);
}

// --- paying -------------------------------------------------------------------------

int eff_check_position_lock(Duel& duel) {
  // Cheap way out before the walk over all monster zones when no such card is active.
  if (duel_count_active_number(duel, card::kKnightsToDefence) == 0) return 0;
  const u16 source = duel.facts().number_to_index(card::kKnightsToDefence);
  // Targets are gathered before anything is turned, so the effect is shown once for the whole
  // group and not at all when the group is empty.
  ZoneMask locked = 0;
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = zone_record(duel, player, zone);
      // A monster the spell cannot touch would be asked again every tick.
      if (card_word_index(z.card) != 0 && record_face_up(z) && !record_defence(z) &&
          zone_get_type(duel, player, zone) == kLockedType && !spell_against_protected(duel, source, player, zone))
        locked |= zone_mask_bit(player, zone);
    }
  if (locked == 0) return 0;
  show_effect(duel, opponent_of(duel.rec.turn_player()), card::kKnightsToDefence);
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_mask_has(locked, player, zone)) zone_change_position_checked(duel, player, zone, false, false, source);
  return 1;
}

int eff_release_draw_counters(Duel& duel) { return release_counters(duel, kDrawRelease); }
int eff_release_discard_counters(Duel& duel) { return release_counters(duel, kDiscardRelease); }
int eff_release_grave_counters(Duel& duel) { return release_counters(duel, kGraveRelease); }
int eff_release_gain_counters(Duel& duel) { return release_counters(duel, kGainRelease); }
int eff_release_revive_counters(Duel& duel) { return release_counters(duel, kReviveRelease); }

// Sends monsters that carry a link from kReviveFromEitherGrave. They are collected first, filtered
// by what may be sent, and the effect is shown only if something remains.
int eff_check_revival_lock(Duel& duel) {
  if (duel_count_active_number(duel, card::kRevivalLock) == 0) return 0;
  const u16 source = duel.facts().number_to_index(card::kRevivalLock);
  const auto in_force_for = [&](int player) { return zone_count_active_number(duel, player, card::kRevivalLock) > 0; };
  ZoneMask revived = 0;
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_has_card_link(duel, player, zone, card::kReviveFromEitherGrave)) revived |= zone_mask_bit(player, zone);
  // Only what may be sent: a refused monster would be collected every tick.
  ZoneMask sent = 0;
  for (int player = 0; player < 2; ++player) {
    // The sending side is the monster's opponent if he has the lock active, otherwise its own
    // controller. With one lock on player 0's side, player 0 is the sender for both halves; with a
    // lock on each side, each sends the other's monsters.
    const int side = in_force_for(opponent_of(player)) ? opponent_of(player) : player;
    // A mask keeps 16 bits per player, so the shift cuts out one player's half and lets each half
    // be filtered under its own sending side.
    sent |= zone_send_filter(duel, source_link(side, source), revived & (0xFFFFu << (16 * player)), false);
  }
  if (sent == 0) return 0;
  show_effect(duel, duel.rec.turn_player(), card::kRevivalLock);
  for (int player : turn_player_first(duel)) {
    // Must follow the same rule as the side chosen for the filter above: 1 names the opponent as
    // sender, 0 the controller.
    const int side_flip = in_force_for(opponent_of(player)) ? 1 : 0;
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_mask_has(sent, player, zone)) zone_send_one_to_grave_as(duel, player, zone, side_flip, source);
  }
  return 1;
}

int eff_run_trigger_checks(Duel& duel) {
  // Each check does nothing unless its card lies in a zone, so the cards are
  // looked for in one walk first (asked on every step). A check that finds
  // nothing to do only posts, and moves no card, so the walk answers for all.
  static constexpr CardNumberList kCards = {card::kKnightsToDefence, card::kGainLifeAfterDraws, card::kDiscardCounter,
                                            card::kGraveSendBurn300, card::kLifeGainBurn500, card::kGraveSummonDraw,
                                            card::kRevivalLock};
  // Runs parallel to kCards: bit k of the walk's result stands for card k and starts check k, so
  // both lists must be changed together and in the same order. A held value of 0b101 runs the
  // position lock and, if that returns 0, the discard release. A card added without a check would
  // leave a null pointer at the end of this array.
  static constexpr std::array<int (*)(Duel&), kCards.numbers().size()> kChecks = {
      eff_check_position_lock,    eff_release_draw_counters,   eff_release_discard_counters, eff_release_grave_counters,
      eff_release_gain_counters, eff_release_revive_counters, eff_check_revival_lock};
  const u32 held = duel_numbers_held(duel, kCards);
  for (std::size_t k = 0; k < kChecks.size(); ++k)
    if (((held >> k) & 1) && kChecks[k](duel)) return 1;
  return 0;
}

// --- the rest -----------------------------------------------------------------------

int eff_aura_destroy_check(Duel& duel) {
  static constexpr CardNumberList kAuraCard = {card::kDestroysSameNameMonster};
  if (duel_numbers_held(duel, kAuraCard) == 0) return 0;
  int aura_player = -1;
  int aura_zone = -1;
  // One active card is enough to be the source of the links; the turn player's lowest zone wins.
  for (int player : turn_player_first(duel)) {
    for (int zone = 0; zone < kMonsterZoneCount && aura_player < 0; ++zone)
      if (zone_card_number(duel, player, zone) == card::kDestroysSameNameMonster &&
          zone_card_active(duel, player, zone)) {
        aura_player = player;
        aura_zone = zone;
      }
    if (aura_player >= 0) break;
  }
  if (aura_player < 0) return 0;
  const ZoneRef aura = make_zone_ref(aura_player, aura_zone);
  ZoneMask marked = 0;
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = zone_record(duel, player, zone);
      if (card_word_index(z.card) == 0 || !record_face_up(z) ||
          zone_count_active_links_from_number(duel, player, zone, card::kDestroysSameNameMonster) > 0)
        continue;
      if (zone_count_same_name_monsters(duel, player, zone) > 0) {
        // Only marked here, with destruction left until after the loop, so that every monster is
        // judged against the same full board.
        marked |= zone_mask_bit(player, zone);
      } else if (z.link_count < kZoneLinkCapacity) {
        // With no link slot free the monster stays unlinked and is examined again on the next
        // call.
        zone_add_link(duel, aura_player, aura, make_zone_ref(player, zone), make_link_info(LINK_MONSTER_HOLD));
      }
    }
  const int turn = duel.rec.turn_player();
  const int side = zone_count_active_number(duel, turn, card::kDestroysSameNameMonster) > 0 ? turn : opponent_of(turn);
  const u16 source = duel.facts().number_to_index(card::kDestroysSameNameMonster);
  // Only what may be destroyed: a refused monster would be marked every tick.
  marked = zone_send_filter(duel, source_link(side, source), marked, true);
  if (marked == 0) return 0;
  show_effect(duel, 0, card::kDestroysSameNameMonster);
  zone_destroy_mask_as(duel, side, source, marked);
  return 1;
}

// The use flag is cleared on both sides, but a turn counter is added only on the given player's
// side, and only below the limit.
void eff_step_turn_counters(Duel& duel, int player) {
  if (duel_count_face_up_number(duel, card::kFlipSorcererGrowth) == 0) return;
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = zone_record(duel, p, zone);
      if (zone_card_number(duel, p, zone) != card::kPartnerCounterGrowth || !record_face_up(z)) continue;
      if (z.state & zone_state::kUseFlag) {
        show_activation(duel, p, zone);
        evt_post_for(duel, EVT_ZONE_USE_FLAG, p, static_cast<u16>(zone), 0, 0);
      }
      if (p == player && turn_counters(z) < kMaxTurnCounters) {
        show_activation(duel, p, zone);
        add_counter(duel, p, zone);
      }
    }
}

void eff_standby_counter(Duel& duel, int player, int zone) {
  player &= 1;
  const ZoneRecord& z = zone_record(duel, player, zone);
  if ((z.state & zone_state::kUseFlag) || turn_counters(z) >= kMaxTurnCounters) return;
  // Negation stops the display and the links, not the count: the counter still grows.
  if (z.zone_flags & zone_flag::kEffectsNegated) {
    add_counter(duel, player, zone);
    return;
  }
  show_activation(duel, player, zone);
  add_counter(duel, player, zone);
  const ZoneRef key = make_zone_ref(player, zone);
  for (int p = 0; p < 2; ++p)
    for (int m = 0; m < kMonsterZoneCount; ++m)
      if (!zone_is_empty(duel, p, m) && zone_face_up(duel, p, m) && zone_get_type(duel, p, m) == kLinkedType &&
          zone_find_link_to(duel, p, m, player, zone) >= 0)
        zone_add_link(duel, player, key, make_zone_ref(p, m), make_link_info(LINK_CARD_HOLD_6));
}

// The summoned monster does not pay for its own arrival. Each other active copy pays its own
// controller, the summoner's side first: if he has one and the opponent two, he gains 500 and the
// opponent twice 500.
void eff_on_summon_gain_lp(Duel& duel, int player, int zone) {
  for (int p : {player & 1, opponent_of(player)})
    for (int z = 0; z < kMonsterZoneCount; ++z) {
      if ((p == (player & 1) && z == zone) || !zone_is_active_number(duel, p, z, card::kSummonsGiveLife500)) continue;
      show_activation(duel, p, z);
      duel_gain_lp(duel, p, 500);
    }
}

void eff_hand_activation_toll(Duel& duel, int player) {
  // Copies on both sides add up, and the activating player pays for all of them in one loss,
  // whoever controls them.
  const int copies = duel_count_active_number(duel, card::kHandToll);
  if (copies == 0) return;
  show_effect(duel, player & 1, card::kHandToll);
  duel_lose_lp(duel, player & 1, kHandTollLifePoints * copies);
}

// Posts the negation for face-up traps in the spell zones; set traps get no event, and the field
// zone is not visited.
void eff_show_trap_negation(Duel& duel) {
  for (int player = 0; player < 2; ++player)
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
      const ZoneRecord& z = zone_record(duel, player, zone);
      if (card_word_index(z.card) != 0 && record_face_up(z) && card_type(duel, card_word_index(z.card)) == kTypeTrap)
        evt_post_for(duel, EVT_NEGATE, player, static_cast<u16>(zone), 1);
    }
}

}  // namespace effects
