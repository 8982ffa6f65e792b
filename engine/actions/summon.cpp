/*
 * Decides whether a card may be summoned or set, records the chosen summon, and carries it out in
 * small resumable steps. The checks answer with option bits, a start function fills the one shared
 * SummonRecord in duel.rec.summon, and summon_begin marks it pending. summon_run is then called
 * until it returns 0: each call advances the procedure of the record's kind by its stored
 * sub-step, and finish_summon closes with the summon trigger. In a LAN duel a summon of the player
 * who is not local goes to the peer, which runs the steps while this side waits for its done
 * message.
 */
#include "engine/actions/summon.h"

#include <algorithm>
#include <array>

#include "engine/actions/activation_links.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/player_input.h"
#include "engine/actions/positions.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/net.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace summon_target;
using namespace summon_state;

using namespace summon_card;

// The cards the summon rules test, beside the summons by their own
// procedure and the monsters their summon wakes (summon.h):
constexpr int kLowFlipLevel = 2;
// Of the monsters placed by run_special and run_own, just these two numbers get
// TRIG_SPECIAL_SUMMONED queued from their own zone, and only when face up
// (queue_special_summoned_effect).
constexpr std::array<CardNumber, 2> kActOnSpecialSummon = {card::kCopiesFoePrintedStats, card::kSummonBanFusion};

bool has_free_zone(const Duel& duel, int player) { return zone_first_free_monster_zone(duel, player) >= 0; }
RulesPort& rules(Duel& duel) { return *duel.io.rules; }

// ---- the pending record ---------------------------------------------------

SummonRecord& pending(Duel& duel) { return duel.rec.summon; }
int kind_of(const SummonRecord& s) { return (s.state & kKindMask) >> kKindShift; }
int sub_step(const SummonRecord& s) { return (s.state & kSubStepMask) >> kSubStepShift; }
// Replaces the sub-step field and leaves the kind and the flags alone. The mask cuts a step that
// is too wide, so the largest values in use, 120 and 0x7F, have to fit the field.
void set_sub_step(SummonRecord& s, int step) {
  s.state = static_cast<u16>((s.state & ~kSubStepMask) | ((step << kSubStepShift) & kSubStepMask));
}
void set_kind(SummonRecord& s, int kind) {
  s.state = static_cast<u16>((s.state & ~kKindMask) | ((kind << kKindShift) & kKindMask));
}
int summoner(const SummonRecord& s) { return s.target & kPlayer; }
int destination(const SummonRecord& s) { return (s.target >> kZoneShift) & 0x1F; }
bool target_face_up(const SummonRecord& s) { return s.target & kFaceUp; }
bool target_defence(const SummonRecord& s) { return s.target & kDefence; }
int source_index(const SummonRecord& s) { return (s.target >> kSourceShift) & 0xFF; }
u16 summoned_index(const SummonRecord& s) { return static_cast<u16>(s.card_index & card_word_bits::kIndexMask); }
void set_summoned_index(SummonRecord& s, u16 index) {
  s.card_index = (s.card_index & ~card_word_bits::kIndexMask) | (index & card_word_bits::kIndexMask);
}

bool tribute_chosen(const SummonRecord& s, int k) { return summon_tribute_chosen(s, k); }
int tribute_zone(const SummonRecord& s, int k) { return summon_tribute_zone(s, k); }
int tribute_player(const SummonRecord& s, int k) { return summon_tribute_player(s, k); }
// Unpacks up to three tributes, one per byte: bits 0 to 2 hold the zone, bit 4 the player, bit 7
// the chosen flag. With the word 0x9200, byte 0 is 0 and names no tribute, while byte 1 is 0x92 =
// 1001 0010: zone 2 of player 1, chosen. Those land at kTributeZoneShift + 3, kTributePlayerShift
// + 1 and kTributeChosenShift + 1.
u32 tribute_bits_of_word(u32 word) {
  u32 bits = 0;
  for (int k = 0; k < 3; ++k) {
    const u32 byte = (word >> (8 * k)) & 0xFF;
    bits |= (byte & 7) << (kTributeZoneShift + 3 * k) | ((byte >> 4) & 1) << (kTributePlayerShift + k) |
            ((byte >> 7) & 1) << (kTributeChosenShift + k);
  }
  return bits;
}
void store_tribute_word(SummonRecord& s, u32 word) {
  if (word == 0) {
    // A zero word means no tributes. Clearing the chosen flags is enough, since take_tributes
    // reads a slot's player and zone only after tribute_chosen says yes; old zone bits may stay
    // behind.
    s.target &= ~kTributeChosenBits;
  } else {
    s.target = (s.target & ~kTributeBits) | tribute_bits_of_word(word);
  }
}
int chosen_tribute_count(const SummonRecord& s, int upto) {
  int n = 0;
  for (int k = 0; k < upto; ++k) n += tribute_chosen(s, k) ? 1 : 0;
  return n;
}

// Packs where the summoned monster stands and how it lies. The handle comes from the zone and not
// from s.card, because the normal and flip starts do not write s.card; the monster therefore has
// to be in its zone before this is called.
CardPlaceWord summoned_place(const Duel& duel, const SummonRecord& s) {
  const ZoneRecord& z = zone_record(duel, summoner(s), destination(s));
  return make_card_place_word(card_word_handle(z.card), summoner(s), destination(s), target_defence(s),
                              target_face_up(s));
}

// ---- the checks -----------------------------------------------------------

bool zone_holds_number(const Duel& duel, int player, int zone, CardNumber number) {
  return !zone_is_empty(duel, player, zone) && zone_card_number(duel, player, zone) == number;
}

// The zone of an own monster of this number that may be tributed, or -1.
int own_tributable(const Duel& duel, int player, CardNumber number) {
  // With several copies on the field, the lowest zone that passes both tests is returned.
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_holds_number(duel, player, zone, number) && zone_can_tribute(duel, player, player, zone)) return zone;
  return -1;
}
int opponent_face_up_tributable(const Duel& duel, int player, CardNumber number) {
  const int opponent = opponent_of(player);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_holds_number(duel, opponent, zone, number) && zone_face_up(duel, opponent, zone) &&
        zone_can_tribute(duel, player, opponent, zone))
      return zone;
  return -1;
}

// Each card is at hand (in the hand when allowed, or as a tributable
// monster), and either a zone is free or one of the own monsters among them
// stands in an open slot.
template <std::size_t N>
bool materials_present(const Duel& duel, int player, const std::array<CardNumber, N>& numbers, bool hand_counts) {
  bool open_slot = has_free_zone(duel, player);
  for (CardNumber number : numbers) {
    const int own = own_tributable(duel, player, number);
    if (own >= 0 && zone_monster_slot_open(duel, player, own)) open_slot = true;
    const bool in_hand = hand_counts && hand_find_number(duel, player, number) >= 0;
    // The opponent's face-up copy satisfies the requirement but leaves open_slot as it was,
    // because tributing it empties no zone on the player's side. A single number without a source
    // fails the whole set.
    if (own < 0 && !in_hand && opponent_face_up_tributable(duel, player, number) < 0) return false;
  }
  return open_slot;
}

ChainLink hand_link(const Duel& duel, int player, u16 card_index) {
  ChainLink link{};
  link.card = card_index;
  // Bit 0 holds the player and the location starts at bit 1.
  link.source = static_cast<u16>((player & 1) | LOC_HAND << 1);
  (void)duel;
  return link;
}

bool linked_tribute_ok(Duel& duel, int player, u16 card_index, int side, int zone) {
  if (zone_is_empty(duel, side, zone)) return false;
  // Tributing the opponent's monster makes no room on the player's side, so a zone must already be
  // free. For an own monster it is also enough that its own slot is open, as the summoned card can
  // take that place.
  if (side != player ? !has_free_zone(duel, player)
                     : !has_free_zone(duel, player) && !zone_monster_slot_open(duel, player, zone))
    return false;
  return rules(duel).filter_linked_tribute(duel, hand_link(duel, player, card_index), make_zone_ref(side, zone)) != 0;
}

bool any_linked_tribute(Duel& duel, int player, u16 card_index) {
  for (int side : {player, opponent_of(player)})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (linked_tribute_ok(duel, player, card_index, side, zone)) return true;
  return false;
}

// The tributes by level.
int tributes_by_level(int level) { return level <= 4 ? 0 : level <= 6 ? 1 : 2; }

// The tribute rule: hint refusal when too few tributes or no zone.
bool tribute_rule_allows(Duel& duel, int player, int needed, int tributes, bool any_tribute) {
  // Nothing is tributed here, so nothing can make room: a zone has to be free already.
  if (needed == 0) {
    if (has_free_zone(duel, player)) return true;
    duel_help_hint(duel, player, HINT_NO_ZONE);
    return false;
  }
  // A full field is still acceptable when a tribute vacates an open slot, which
  // summon_zone_available tests. any_tribute picks the tribute test used there: false for a normal
  // summon, true for a world-bound card's own procedure. When both conditions fail, the missing
  // tributes get the hint.
  if (tributes >= needed && summon_zone_available(duel, player, any_tribute)) return true;
  duel_help_hint(duel, player, tributes < needed ? HINT_NO_TRIBUTE : HINT_NO_ZONE);
  return false;
}

// A monster of the player counts for a graveyard summon: a beast for
// card::kBanishesBeasts, else one of the card's attribute.
bool banish_candidate(const Duel& duel, int player, int zone, CardNumber number, u16 card_index) {
  if (zone_is_empty(duel, player, zone)) return false;
  if (number == card::kBanishesBeasts) return zone_get_type(duel, player, zone) == monster_type::kBeast;
  return zone_get_attribute(duel, player, zone) == card_printed(duel, card_index).attribute;
}

int count_banish_candidates(const Duel& duel, int player, CardNumber number, u16 card_index) {
  int n = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) n += banish_candidate(duel, player, zone, number, card_index);
  return n;
}

// Decides for summon_check_special whether the card's own condition holds. The first branch that
// matches the card gives the answer, and a card without a branch gets false. Some branches demand
// a free zone, others let a tribute make the room, so a new branch has to settle that question
// itself.
bool own_condition_met(Duel& duel, int player, u16 card_index, CardNumber number) {
  const int opponent = opponent_of(player);
  if (number_in(number, kKnightTributeSummons)) return any_linked_tribute(duel, player, card_index);
  if (number == card::kTrioSummon)
    return !number_in_force(duel, card::kTributeLock) && materials_present(duel, player, kTrioCards, false);
  if (number == card::kHandSummonWithPartner)
    return has_free_zone(duel, player) && number_in_force(duel, card::kFlipTurnsAttackOnAlly);
  // The number of tributes is the same as for a normal summon, but they are counted with
  // zone_count_tributes and any_tribute is true, where summon_check_normal uses the for-summon
  // variants. The permit has to lie on the player's own side.
  if (card_is_world_bound(duel, card_index))  // summoned while card::kWorldPermit is face up
    return zone_count_face_up_number(duel, player, card::kWorldPermit) > 0 &&
           tribute_rule_allows(duel, player, summon_tributes_by_rule(duel, card_index),
                               zone_count_tributes(duel, player, kNoZoneRef), true);
  // Here cards in the hand count as materials too (the last argument), unlike for
  // card::kTrioSummon.
  if (number == card::kTrioTributeAndReturn)
    return !number_in_force(duel, card::kTributeLock) && materials_present(duel, player, kStageCards, true);
  if (number == card::kDeathStealsViaTether) {
    // Two separate demands: at least two monsters from zone_count_tributes, and a tributable
    // monster with one of the two kTributeKeys numbers on either side of the board.
    if (number_in_force(duel, card::kTributeLock) || zone_count_tributes(duel, player, kNoZoneRef) < 2) return false;
    for (int side : {player, opponent})
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if ((zone_holds_number(duel, side, zone, kTributeKeys[0]) ||
             zone_holds_number(duel, side, zone, kTributeKeys[1])) &&
            zone_can_tribute(duel, player, side, zone))
          return true;
    return false;
  }
  // The summoned monster is counted in. With 1 own monster against 3 the test is 1 + 1 < 3 and
  // passes; against 2 it is 2 < 2 and fails. The opponent must therefore lead by at least two
  // before the summon.
  if (number == card::kCrowdedSummon)
    return has_free_zone(duel, player) && zone_count_monsters(duel, player) + 1 < zone_count_monsters(duel, opponent);
  if (summon_banish_count(number) > 0) {
    if (!duel_special_summon_allowed(duel, player) || !duel_opponent_allows_effect(duel, player)) return false;
    const int n = summon_banish_count(number);
    // With this link the monsters are counted on the player's own field, and the count alone
    // decides: the free-zone test below is not reached.
    if (player_has_card_link(duel, player, card::kBanishFromField))
      return count_banish_candidates(duel, player, number, card_index) >= n;
    if (!has_free_zone(duel, player)) return false;
    // build_candidates leaves its result in duel.rec.choice_list, so even this yes-or-no check
    // touches shared state. A caller that still needs an earlier list has to use it before asking.
    rules(duel).build_candidates(duel, player, number, 0);
    return static_cast<int>(duel.rec.choice_list.count) >= n;
  }
  if (number == card::kGraveSummonOffer) return has_free_zone(duel, player);
  return false;
}

}  // namespace

// Tells whether a summoned monster can get a place: 1 when a zone is free or when a tributable own
// monster stands in an open slot, else 0. It looks at the room alone; whether there are enough
// tributes is the caller's test.
int summon_zone_available(const Duel& duel, int player, bool any_tribute) {
  if (has_free_zone(duel, player)) return 1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    const bool tributable = any_tribute ? zone_can_tribute(duel, player, player, zone)
                                        : zone_can_tribute_for_summon(duel, player, player, zone);
    if (tributable && zone_monster_slot_open(duel, player, zone)) return 1;
  }
  return 0;
}

// Judges a single candidate tribute. The for-summon test comes first, and own_condition widens it
// with the general zone_can_tribute. On a full field the tribute itself has to make the room,
// which rules out the opponent's monsters.
bool summon_tribute_allowed(const Duel& duel, int player, int side, int zone, bool own_condition) {
  if (!zone_can_tribute_for_summon(duel, player, side, zone) &&
      !(own_condition && zone_can_tribute(duel, player, side, zone)))
    return false;
  if (!has_free_zone(duel, player)) return side == player && zone_monster_slot_open(duel, player, zone);
  return true;
}

// Zero also stands for a card that is not in kBanishingSummons; own_condition_met and
// card_summon_opens_window use a result above 0 as their membership test.
int summon_banish_count(CardNumber card_number) {
  for (const BanishingSummon& summon : kBanishingSummons)
    if (summon.card_number == card_number) return summon.monsters;
  return 0;
}

// run_own asks this when it places the card: true leads into the response window at sub-step 3,
// false skips to sub-step 8.
bool card_summon_opens_window(const Duel& duel, u16 card_index) {
  const CardNumber n = card_number_of(duel, card_index);
  return number_in(n, kKnightTributeSummons) || card_is_world_bound(duel, card_index) ||
         number_in(n, {card::kTrioSummon, card::kTrioTributeAndReturn, card::kEffectOnlySummon,
                       card::kDeathStealsViaTether, card::kCrowdedSummon, card::kGraveSummonOffer}) ||
         summon_banish_count(n) > 0;
}

// A row in kTributesOfTheirOwn overrides the level. Without one, levels up to 4 need no tribute, 5
// and 6 need one, and 7 or more need two.
int summon_tributes_by_rule(const Duel& duel, u16 card_index) {
  const CardNumber number = card_number_of(duel, card_index);
  for (const TributesOfTheirOwn& row : kTributesOfTheirOwn)
    if (row.card_number == number) return row.tributes;
  return tributes_by_level(card_printed(duel, card_index).level);
}

namespace {

// card::kLoneHandNoTribute as the only card in the hand, with a zone free.
bool lone_card_summon(const Duel& duel, int player, u16 card_index) {
  return card_number_of(duel, card_index) == card::kLoneHandNoTribute && duel.rec.player(player).hand_count == 1 &&
         has_free_zone(duel, player);
}

}  // namespace

// The lone-card exemption holds for a face-up summon; setting the same card costs its ordinary
// tributes. It depends on the hand count, so ask while the card is still in the hand.
int summon_fewest_tributes(const Duel& duel, int player, u16 card_index, bool face_up) {
  return face_up && lone_card_summon(duel, player, card_index) ? 0 : summon_tributes_by_rule(duel, card_index);
}

// Returns the allowed options as the bits kSummon and kSet, or 0 when neither is open. Index 0 is
// refused before the card's facts are used. The tests run from the card itself to the board, so
// the first obstacle on that path gives the hint.
int summon_check_normal(Duel& duel, int player, u16 card_index) {
  if (card_index == 0 || !duel.facts().is_monster(card_index)) return 0;
  if (card_name_is_sealed(duel, card_index, -1)) {
    duel_help_hint(duel, player, HINT_NAME_SEALED);
    return 0;
  }
  if (!duel_can_pay_summon_cost(duel, player, card_index)) {
    duel_help_hint(duel, player, HINT_COST_UNPAID);
    return 0;
  }
  if (card_is_special_summon_only(duel, card_index)) return 0;
  int summon = summon_check::kSummon;
  int set = summon_check::kSet;
  // A ban on normal summons takes away kSummon but leaves kSet. While card::kFaceUpSets is in
  // force a set would arrive face up (summon_start_normal), so kSet goes as well. The hint is
  // shown in both cases.
  if (!duel_normal_summon_allowed(duel, player)) {
    summon = 0;
    if (number_in_force(duel, card::kFaceUpSets)) set = 0;
    duel_help_hint(duel, player, HINT_SUMMONS_FORBIDDEN);
  }
  // Computed after the ban, so that it is 0 when summoning is forbidden. Say the lone card needs
  // one tribute and the field has none: tribute_rule_allows fails and the result is kSummon alone,
  // because a set still needs the tribute.
  const int lone_card_bit = lone_card_summon(duel, player, card_index) ? summon : 0;
  const int needed = summon_tributes_by_rule(duel, card_index);
  const int tributes = needed == 0 ? 0 : zone_count_summon_tributes(duel, player, kNoZoneRef);
  if (!tribute_rule_allows(duel, player, needed, tributes, false)) return lone_card_bit;
  return set | summon | lone_card_bit;
}

int summon_check_special(Duel& duel, int player, u16 card_index) {
  if (card_index == 0) return 0;
  const CardNumber number = card_number_of(duel, card_index);
  // card::kHandSummonWithPartner skips the sealed-name test, but still has to pass the toll and
  // the special summon ban below.
  if (number != card::kHandSummonWithPartner && card_name_is_sealed(duel, card_index, -1)) {
    duel_help_hint(duel, player, HINT_NAME_SEALED);
    return 0;
  }
  // The toll must leave at least one life point: a toll of 500 passes with 501 life points and is
  // refused with 500.
  if (duel_hand_toll(duel) >= duel.rec.player(player).life_points) {
    duel_help_hint(duel, player, HINT_COST_UNPAID);
    return 0;
  }
  if (!duel_special_summon_allowed(duel, player)) {
    duel_help_hint(duel, player, HINT_SUMMONS_FORBIDDEN);
    return 0;
  }
  return own_condition_met(duel, player, card_index, number) ? summon_check::kOwnCondition : 0;
}

// ---- starting ----------------------------------------------------------------

namespace {

// Writes the parts of the target that every start writes.
void write_target(SummonRecord& s, int player, int zone, int source, bool face_up, bool defence) {
  // The tribute bits are carried over from the old record, so each start has to settle them
  // itself: hand summons through store_tribute_word, a flip by clearing the chosen flags. The
  // special starts leave them alone, which works because run_special does not read them.
  s.target = (s.target & kTributeBits) | static_cast<u32>(player & 1) | static_cast<u32>(zone & 0x1F) << kZoneShift |
             static_cast<u32>(source & 0xFF) << kSourceShift | (face_up ? kFaceUp : 0) | (defence ? kDefence : 0);
}

void start_from_hand(Duel& duel, int kind, int player, int hand_index, int zone, u32 word, bool face_up,
                     bool defence, u16 position) {
  // The kind has to be set before summon_begin, which keeps the kind bits and may send the
  // finished record to the peer. The hand toll is likewise handled before the summon becomes
  // pending.
  SummonRecord& s = pending(duel);
  write_target(s, player, zone, hand_index, face_up, defence);
  store_tribute_word(s, word);
  const CardWord card = duel.rec.player(player).hand[hand_index & 0x7F];
  // An own-procedure summon is placed by the handle in s.card (post_summon_by_serial). A normal
  // summon is placed by card number and hand index instead, so s.card may still hold an older card
  // then.
  if (kind == SUMMON_OWN_CONDITION) s.card = card;
  set_summoned_index(s, card_word_index(card));
  s.position = position;
  set_kind(s, kind);
  rules(duel).hand_activation_toll(duel, player);
  summon_begin(duel);
}

int start_special(Duel& duel, int kind, int player, const CardWord& card, bool face_up, bool defence,
                  u16 position_bits, int source_location, int source_index) {
  // The search comes before the first write: when it fails, its negative result goes back to the
  // caller, the record is untouched and nothing becomes pending.
  const int zone = zone_first_free_monster_zone(duel, player);
  if (zone < 0) return zone;
  SummonRecord& s = pending(duel);
  // The location goes in the low four bits and the index in the high four, so index 2 at a
  // location of value 13 packs to 0x2D. A negative location means no source and gives 0.
  const int source =
      source_location < 0 ? 0 : (source_location & 0xF) | (source_index & 0xF) << 4;
  write_target(s, player, zone, source, face_up || number_in_force(duel, card::kFaceUpSets), defence);
  s.card = card;
  set_summoned_index(s, card_word_index(card));
  // The values are added, not or-ed, so position_bits must arrive with 4 and 0x20 clear. A
  // caller's 1 for a card from the graveyard becomes 1 + 4 + 0x20 = 0x25. Bit 4 makes summon_begin
  // mark the turn as having a summon, and finish_summon recognises a graveyard summon by 0x20.
  s.position = static_cast<u16>(position_bits + 4 + (source_location == LOC_GRAVEYARD ? 0x20 : 0));
  set_kind(s, kind);
  summon_begin(duel);
  return zone;
}

}  // namespace

void summon_start_normal(Duel& duel, int player, int hand_index, int zone, u32 tribute_word, bool face_up) {
  if (zone < 0) return;
  // A set asks for face_up false. With card::kFaceUpSets in force the card arrives face up but
  // still in defence, because the position follows the request and not the value of shown.
  const bool shown = face_up || number_in_force(duel, card::kFaceUpSets);
  start_from_hand(duel, SUMMON_NORMAL, player, hand_index, zone, tribute_word, shown, !face_up, 2);
}

int summon_start_own(Duel& duel, int player, int hand_index, int zone, u32 tribute_word, bool attack) {
  if (zone < 0) return zone;
  // The card arrives face up either way; attack only chooses its position.
  start_from_hand(duel, SUMMON_OWN_CONDITION, player, hand_index, zone, tribute_word, true, !attack, 5);
  return zone;
}

void summon_start_flip(Duel& duel, int player, int zone) {
  SummonRecord& s = pending(duel);
  // The monster is on the field already, so its zone serves as both destination and source. The
  // target describes the result, face up in attack, and the chosen flags are cleared because a
  // flip takes no tributes.
  write_target(s, player, zone, zone, true, false);
  s.target &= ~kTributeChosenBits;
  const u16 index = zone_card_index(duel, player, zone);
  set_summoned_index(s, index);
  s.position = card_is_world_bound(duel, index) ? 4 : 2;
  set_kind(s, SUMMON_FLIP);
  summon_begin(duel);
}

int summon_start_special(Duel& duel, int player, const CardWord& card, bool face_up, u16 position_bits,
                         int source_location, int source_index) {
  // Attack is just the starting value here; ask_position overwrites it once the player or the CPU
  // has answered.
  return start_special(duel, SUMMON_SPECIAL_ASK_POSITION, player, card, face_up, false, position_bits,
                       source_location, source_index);
}

int summon_start_special_pos(Duel& duel, int player, const CardWord& card, bool face_up, bool defence,
                             u16 position_bits, int source_location, int source_index) {
  return start_special(duel, SUMMON_SPECIAL, player, card, face_up, defence, position_bits, source_location,
                       source_index);
}

// The last call of each start. It drops the old progress so that the procedure begins at sub-step
// 0, and it clears the low byte of work[1], where run_flip notes the old position. The kind
// survives, so it has to be in place by now.
void summon_begin(Duel& duel) {
  SummonRecord& s = pending(duel);
  s.state = static_cast<u16>((s.state & (kKindMask | 0xF000)) | kPending);
  s.work[0] &= 0x8000;
  s.work[1] &= 0xFF00;
  const int player = summoner(s);
  // A face-down set carries position 2 and is not marked as a summon of this turn. A face-up card
  // or bit 4 in the position is.
  if (target_face_up(s) || (s.position & 4)) duel_set_player_flag(duel, player, turn_status::kSummonedThisTurn, true);
  if (duel.rec.is_lan() && player != duel.rec.local_player()) {
    // Set before the state is copied into the message. On this side the flag makes summon_run wait
    // for the peer instead of running the steps.
    s.state |= kHandedOver;
    std::array<u8, sizeof(SummonRecord)> bytes{};
    // Each 32-bit field travels as two little-endian halves, low half first: 0x12345678 is sent as
    // 78 56 34 12. summon_net_message reads the same offsets, so both must change together.
    StoreLe16(bytes, 0, static_cast<u16>(s.target));
    StoreLe16(bytes, 2, static_cast<u16>(s.target >> 16));
    StoreLe16(bytes, 4, static_cast<u16>(s.card_index));
    StoreLe16(bytes, 6, static_cast<u16>(s.card_index >> 16));
    StoreLe16(bytes, 8, static_cast<u16>(s.card));
    StoreLe16(bytes, 10, static_cast<u16>(s.card >> 16));
    StoreLe16(bytes, 12, s.position);
    StoreLe16(bytes, 14, s.state);
    StoreLe16(bytes, 16, s.work[0]);
    StoreLe16(bytes, 18, s.work[1]);
    net_send(duel, NET_SUMMON, bytes);
    // A done flag left from an earlier summon would end the wait in summon_run at once.
    duel.rec.net.flags &= ~net_flag::kSummonDone;
  }
}

namespace {

// A record from the peer must name a card of the database, a monster zone
// that its kind can use on this board and a hand card that is there.
bool received_record_fits(const Duel& duel, const SummonRecord& s) {
  const int kind = kind_of(s);
  const int zone = destination(s);
  // The zone field is five bits wide and can hold up to 31, so its range is tested before the
  // board is read with it.
  if (kind < SUMMON_NORMAL || kind > SUMMON_OWN_CONDITION || zone >= kMonsterZoneCount) return false;
  if (!names_card_index(duel.cards(), static_cast<u16>(s.card_index & card_word_bits::kIndexMask))) return false;
  const bool occupied = !zone_is_empty(duel, summoner(s), zone);
  if (kind == SUMMON_FLIP) return occupied;
  if (occupied) return false;
  // Only these three kinds keep a hand index in the source field. The special kinds pack a
  // location and an index there, which must not be compared with the hand count.
  const bool from_hand = kind == SUMMON_NORMAL || kind == SUMMON_NORMAL_ASK_POSITION || kind == SUMMON_OWN_CONDITION;
  return !from_hand || source_index(s) < duel.rec.player(summoner(s)).hand_count;
}

}  // namespace

// Restarts a received record from its first sub-step: the kind is kept, the sender's progress is
// dropped, and kHandedOver makes summon_run report back at the end.
void summon_receive(Duel& duel) {
  SummonRecord& s = pending(duel);
  s.work = {};
  s.state = static_cast<u16>((s.state & kKindMask) | kPending | kHandedOver);
}

// Returns 1 when the message belonged to a summon and was taken, and 0 for another code, a short
// payload or a record that does not fit. The pending record is replaced only after the fit test
// has passed.
int summon_net_message(Duel& duel) {
  const u16 code = net_received_code(duel);
  if (code == NET_SUMMON_DONE) {
    duel.rec.net.flags |= net_flag::kSummonDone;
    return 1;
  }
  if (code != NET_SUMMON) return 0;
  const auto p = net_received_payload(duel);
  if (p.size() < sizeof(SummonRecord)) return 0;
  SummonRecord s{};
  s.target = LoadLe16(p, 0) | static_cast<u32>(LoadLe16(p, 2)) << 16;
  s.card_index = LoadLe16(p, 4) | static_cast<u32>(LoadLe16(p, 6)) << 16;
  s.card = LoadLe16(p, 8) | static_cast<u32>(LoadLe16(p, 10)) << 16;
  s.position = LoadLe16(p, 12);
  s.state = LoadLe16(p, 14);
  s.work = {LoadLe16(p, 16), LoadLe16(p, 18)};
  if (!received_record_fits(duel, s)) return 0;
  pending(duel) = s;
  summon_receive(duel);
  return 1;
}

// ---- the kinds' procedures --------------------------------------------------

namespace {

// in_window handles sub-steps 3 to 7 for the normal, flip and own procedures, which go on at 8.
// run_special uses 3 and 4 for steps of its own and does not call in_window, so these numbers mean
// something different there.
constexpr int kWindowFirst = 3;
constexpr int kWindowLast = 8;  // the sub-step after the window
// The sub-step while the position question is open. It lies apart from the numbers the procedures
// use, which are 0 to 9 and 0x7F.
constexpr int kPositionAnswer = 120;

bool destination_holds_card(Duel& duel) {
  const SummonRecord& s = pending(duel);
  return !zone_is_empty(duel, summoner(s), destination(s));
}

CardNumber summoned_number(Duel& duel) { return card_number_of(duel, summoned_index(pending(duel))); }

// Tribute marks, then the tributes.
void take_tributes(Duel& duel) {
  // Works on a copy, so the choice stays fixed through both loops whatever a tribute does to the
  // pending record.
  const SummonRecord s = pending(duel);
  for (int k = 0; k < 3; ++k)
    if (tribute_chosen(s, k)) {
      // The event carries the tribute's player and zone, as the event table defines it.
      const int player = tribute_player(s, k);
      evt_post_for(duel, EVT_TRIBUTE_MARK, player, static_cast<u16>(player), static_cast<u16>(tribute_zone(s, k)));
    }
  for (int k = 0; k < 3; ++k)
    if (tribute_chosen(s, k)) zone_tribute_one(duel, tribute_player(s, k), tribute_zone(s, k));
}

// The callers pass the tribute count, 0 to 2, for a normal summon, 3 for a flip, 4 for a special
// summon and 5 for an own procedure.
void post_reaction(Duel& duel, int kind_value) {
  const SummonRecord& s = pending(duel);
  evt_post_for(duel, EVT_REACTION_CARD, summoner(s), summoned_number(duel), 0, static_cast<u16>(kind_value));
}

void post_summoned(Duel& duel) {
  const SummonRecord& s = pending(duel);
  evt_post_for(duel, EVT_SUMMONED, summoner(s), static_cast<u16>(destination(s)), s.position);
}

// The monster's effect queued from its zone.
void queue_summoned_effect(Duel& duel, int code, u32 data) {
  // Reads the card from its zone, so callers first make sure that the destination still holds one.
  const SummonRecord& s = pending(duel);
  const ZoneRecord& z = zone_record(duel, summoner(s), destination(s));
  queue_card_effect(duel, z.card, destination(s), TRIGGER_FROM_ZONE, code, summoner(s), data);
}

bool summoned_live(Duel& duel) {
  const SummonRecord& s = pending(duel);
  return zone_face_up(duel, summoner(s), destination(s)) && !zone_card_is_sealed(duel, summoner(s), destination(s));
}

void after_normal_or_flip_summon(Duel& duel, int code, bool flip) {
  const SummonRecord& s = pending(duel);
  const int player = summoner(s);
  const int zone = destination(s);
  const CardNumber number = summoned_number(duel);
  rules(duel).on_summon_gain_lp(duel, player, zone);
  const bool live = summoned_live(duel);
  const bool from_defence = (s.work[1] & 0xFF) != 0;
  const auto woken = [&](Does does) {
    return std::ranges::any_of(kAfterSummon, [&](const AfterSummon& row) {
      if (row.card != number || row.does != does) return false;
      // A normal summon wakes nothing unless the monster is face up and unsealed. The flip case
      // below does not look at live; there the row's Wakes value and the old position decide.
      if (!flip) return live && (row.wakes == Wakes::NormalOrFlip || row.wakes == Wakes::Normal);
      return row.wakes == Wakes::NormalOrFlip || (row.wakes == Wakes::FlipFromDefence && from_defence);
    });
  };
  if (woken(Does::QueueEffect)) {
    const u32 data = summoned_place(duel, s) | (target_defence(s) ? 1u << 15 : 0u);
    queue_summoned_effect(duel, code, data);
  }
  // Tests the zone itself and not the requested target, so a monster that already lies in defence
  // is not turned again.
  if (number == card::kDefenceAttacker && !record_defence(zone_record(duel, player, zone)))
    zone_change_position_checked(duel, player, zone, false, true, 0);
  if (woken(Does::DestroyItself)) {
    evt_show_activation(duel, player, summoned_index(s), zone);
    zone_destroy_one_as(duel, player, zone, 0, summoned_index(s));
  }
}

// The response window of sub-steps 3 to 7: the set cards of the list that
// answer a summon, asked of the turn player first. 1 when it is over.
int response_window(Duel& duel, int code) {
  SummonRecord& s = pending(duel);
  // Bits 0 to 6 hold the player being asked and bits 7 to 14 the list entry; bit 15 is kept as
  // found. Player 1 at entry 3 gives 1 | 3 << 7 = 0x181. Keeping this in the record lets the
  // window stop for a question and resume on a later call.
  u16& work = s.work[0];
  auto asked = [&] { return work & 0x7F; };
  auto entry = [&] { return (work >> 7) & 0xFF; };
  auto set_work = [&](int player, int index) {
    work = static_cast<u16>((work & 0x8000) | (player & 0x7F) | (index & 0xFF) << 7);
  };
  switch (sub_step(s)) {
    case 3:
      // With more than one link on the chain the window closes without asking anyone.
      if (duel.rec.chain.link_count > 1) return 1;
      // The monster is gone before anyone could answer. The value 0x7F stops in_window from moving
      // on to sub-step 8, and the calling procedure reports itself finished when it sees it.
      if (!destination_holds_card(duel)) {
        set_sub_step(s, 0x7F);
        return 1;
      }
      duel.rec.triggers.header &= static_cast<u16>(~trigger_list_bits::kCountMask);
      set_work(duel.rec.turn_player(), 0);
      duel.rec.state.request.result[0] = 0;
      set_sub_step(s, 4);
      return 0;
    case 4:
      // Scans from the stored entry for the current player, then from entry 0 for the other. When
      // the turn player would come round again, both have been asked and the window is over.
      for (;;) {
        const int player = asked();
        for (int i = entry(); i < static_cast<int>(kResponseSetCards.size()); ++i) {
          const CardNumber number = kResponseSetCards[i];
          if (zone_count_ready_set_cards(duel, player, number) == 0) continue;
          const int zone = zone_find_ready_set_card(duel, player, number);
          if (zone < 0) continue;
          const ZoneRecord& z = zone_record(duel, player, zone);
          // Tested as it would be queued: answering the summon's code, with
          // the summoned monster's place as its data.
          ChainLink link = placed_link(card_word_index(z.card), player, zone, card_word_handle(z.card));
          link_set_trigger_type(link, code);
          link.data = summoned_place(duel, s);
          if (!rules(duel).can_activate_card(duel, link, nullptr)) continue;
          set_work(player, i);
          req_yes_no(duel, player, number);
          set_sub_step(s, 5);
          return 0;
        }
        const int next = opponent_of(player);
        if (next == duel.rec.turn_player()) return 1;
        set_work(next, 0);
      }
    case 5:
      if (request_answer(duel) == 1) {
        set_sub_step(s, 6);
      } else {
        // A refusal goes on with the next entry for the same player, so the refused entry does not
        // come up again in this window.
        set_work(asked(), entry() + 1);
        set_sub_step(s, 4);
      }
      return 0;
    case 6: {
      const int player = asked();
      // Only the player and the list entry were stored, so the zone is searched for again; the
      // modulo keeps the entry inside the list. If no ready card is found, nothing is added and
      // the chain step follows all the same.
      const int zone = zone_find_ready_set_card(duel, player, kResponseSetCards[entry() % kResponseSetCards.size()]);
      if (zone >= 0) {
        const ZoneRecord& z = zone_record(duel, player, zone);
        evt_post_for(duel, EVT_POSITION_SET, player, static_cast<u16>(zone));
        chain_add_triggered(duel, make_trigger_word(card_word_index(z.card), zone, TRIGGER_FROM_ZONE, code, player),
                            card_word_handle(z.card), summoned_place(duel, s));
      }
      set_sub_step(s, 7);
      return 0;
    }
    default:
      // Stays here until chain_run returns zero, then closes the window. The scan is not resumed,
      // so at most one set card is activated through this question per summon.
      return chain_run(duel) ? 0 : 1;
  }
}

// Runs the window while in its sub-steps; false when the caller goes on.
bool in_window(Duel& duel, int code) {
  SummonRecord& s = pending(duel);
  if (sub_step(s) < kWindowFirst || sub_step(s) >= kWindowLast) return false;
  // Even when the window closes in this call, the caller returns first and goes on at sub-step 8
  // in the next one.
  if (response_window(duel, code) && sub_step(s) != 0x7F) set_sub_step(s, kWindowLast);
  return true;
}

// Kinds 2 and 5: the position question; true once answered.
bool ask_position(Duel& duel) {
  SummonRecord& s = pending(duel);
  const int player = summoner(s);
  int answer;
  // A CPU answers within the same call. For anyone else the first call opens the dialog and parks
  // the record at kPositionAnswer, and the next call takes the answer from ui_answer.
  if (duel.rec.is_cpu(player)) {
    answer = rules(duel).cpu_choose_summon_position(duel, player, summoned_index(s), target_face_up(s), 0);
  } else if (sub_step(s) != kPositionAnswer) {
    ask_player(duel, 247, DLG_TWO_CARD_CHOICE, card_number_value(summoned_number(duel)) + (target_face_up(s) ? 0u : 0x10000u));
    set_sub_step(s, kPositionAnswer);
    return false;
  } else {
    answer = duel.rec.ui_answer;
  }
  s.target = (s.target & ~kDefence) | ((answer & 1) ? kDefence : 0);
  // Answer 0 means attack and forces the card face up. Answer 1 means defence and leaves the face
  // as requested, so a card meant to lie face down still does.
  if (answer == 0) s.target |= kFaceUp;
  return true;
}

int run_normal(Duel& duel) {
  SummonRecord& s = pending(duel);
  // Returns 1 when the summon has ended and 0 to be called again. A window that closed with 0x7F
  // ends the summon here; otherwise the next call continues.
  if (in_window(duel, TRIG_SUMMON_RESPONSE)) return sub_step(s) == 0x7F;
  const int player = summoner(s);
  const int zone = destination(s);
  switch (sub_step(s)) {
    case 0:
    case 1:
      if (target_face_up(s)) post_reaction(duel, chosen_tribute_count(s, 2));
      // The tributes go before the card is placed, because the destination may be the slot one of
      // them leaves. The event below packs the zone above the hand index: zone 2 and index 4 give
      // 0x204.
      take_tributes(duel);
      evt_post_for(duel, EVT_MONSTER_FROM_HAND_W, player, summoned_number(duel),
                   static_cast<u16>(zone << 8 | source_index(s)),
                   static_cast<u16>((target_defence(s) ? 0x100 : 0) | (target_face_up(s) ? 1 : 0)));
      set_sub_step(s, 2);
      return 0;
    case 2:
      // A set gets no summon event, no response window and no summon effects. Sub-step 9 falls
      // into the default case, which ends the procedure.
      if (!target_face_up(s)) {
        set_sub_step(s, 9);
        return 0;
      }
      evt_post_for(duel, EVT_SUMMON, player, summoned_number(duel), static_cast<u16>(zone));
      set_sub_step(s, kWindowFirst);
      return 0;
    case kWindowLast:
      // The chain run in the window may have removed the monster; then neither the summoned event
      // nor its effects follow.
      if (destination_holds_card(duel)) {
        post_summoned(duel);
        after_normal_or_flip_summon(duel, TRIG_NORMAL_SUMMONED, false);
      }
      set_sub_step(s, 9);
      return 0;
    default:
      return 1;
  }
}

int run_flip(Duel& duel) {
  SummonRecord& s = pending(duel);
  if (in_window(duel, TRIG_FLIP_SUMMON_RESPONSE)) return sub_step(s) == 0x7F;
  const int player = summoner(s);
  const int zone = destination(s);
  const u16 index = summoned_index(s);
  switch (sub_step(s)) {
    case 0: {
      post_reaction(duel, 3);
      const bool defence = record_defence(zone_record(duel, player, zone));
      if (defence) {
        evt_post_for(duel, EVT_POSITION_CHANGE, player, static_cast<u16>(zone), 1, 1);
      } else {
        evt_post_for(duel, EVT_CARD_FLIP, player, static_cast<u16>(zone), 1, 2);
      }
      // The old position is noted before later sub-steps, because the monster is being turned and
      // its zone will stop showing it. after_normal_or_flip_summon reads this byte for the effects
      // that wake only on a flip from defence.
      s.work[1] = static_cast<u16>((s.work[1] & 0xFF00) | (defence ? 1 : 0));
      set_sub_step(s, 1);
      return 0;
    }
    case 1:
      evt_post_for(duel, EVT_SUMMON, player, summoned_number(duel), static_cast<u16>(zone),
                   card_is_world_bound(duel, index) ? 2 : 1);
      set_sub_step(s, 2);
      return 0;
    case 2:
      // A flipped monster of level 2 or less is destroyed before the window opens. Returning 1
      // here skips the summoned event and the flip effect; finish_summon still runs and stops
      // early if the zone is empty.
      if (card_printed(duel, index).level <= kLowFlipLevel && number_in_force(duel, card::kLowFlipBane)) {
        evt_post_for(duel, EVT_EFFECT_SHOW, player, card::kLowFlipBane, 1);
        const int side_flip = zone_count_active_number(duel, opponent_of(player), card::kLowFlipBane) > 0 ? 1 : 0;
        zone_destroy_one_as(duel, player, zone, side_flip, index);
        return 1;
      }
      set_sub_step(s, kWindowFirst);
      return 0;
    // Reached at sub-step 8, after the window. Everything left of the flip happens in this one
    // call, so the monster's presence is tested first.
    default: {
      if (!destination_holds_card(duel)) return 1;
      post_summoned(duel);
      zone_set_flag(duel, player, zone, zone_bit::kPositionLockedThisTurn, true);
      after_normal_or_flip_summon(duel, TRIG_FLIP_SUMMONED, true);
      const ZoneRecord& z = zone_record(duel, player, zone);
      const CardPlaceWord place = summoned_place(duel, s);
      const PackedTriggerWord word = make_trigger_word(index, zone, TRIGGER_FROM_ZONE, TRIG_FLIP_SUMMONED, player);
      // The flip effect joins the chain only if the rules port accepts it as chainable; otherwise
      // the summon ends without the reaction event.
      if (card_has_flip_effect(duel, index, 0) &&
          rules(duel).can_chain_trigger(duel, word, card_word_handle(z.card), place)) {
        evt_post_for(duel, EVT_REACTION_04, player, summoned_number(duel));
        chain_add_triggered(duel, word, card_word_handle(z.card), place);
      }
      return 1;
    }
  }
}

void queue_special_summoned_effect(Duel& duel) {
  const SummonRecord& s = pending(duel);
  if (!destination_holds_card(duel)) return;
  post_summoned(duel);
  if (zone_face_up(duel, summoner(s), destination(s)) && number_in(summoned_number(duel), kActOnSpecialSummon))
    queue_summoned_effect(duel, TRIG_SPECIAL_SUMMONED, 0);
}

void post_summon_by_serial(Duel& duel) {
  const SummonRecord& s = pending(duel);
  evt_post_for(duel, EVT_SPECIAL_SUMMON_BY_SERIAL, 0, static_cast<u16>(destination(s) << 8 | summoner(s)),
               card_word_handle(s.card), static_cast<u16>((target_defence(s) ? 0x100 : 0) | (target_face_up(s) ? 1 : 0)));
}

int run_special(Duel& duel) {
  SummonRecord& s = pending(duel);
  const int player = summoner(s);
  const int zone = destination(s);
  switch (sub_step(s)) {
    // These three act as one step: a summon without a position question starts at 0, and one with
    // the question comes back at 2 once it is answered.
    case 0:
    case 1:
    case 2:
      if (target_face_up(s)) post_reaction(duel, 4);
      set_sub_step(s, 3);
      return 0;
    case 3:
      // A token travels as its whole card word, split into halves, where other cards go by their
      // handle. Zone 4, face up in defence, packs to 4 << 12 | 3 << 8 = 0x4300.
      if (card_number_is_token(summoned_number(duel))) {
        const int face = (target_face_up(s) ? 1 : 0) | (target_defence(s) ? 2 : 0);
        evt_post_for(duel, EVT_SPECIAL_SUMMON_NEW, player, static_cast<u16>(zone << 12 | face << 8),
                     static_cast<u16>(s.card), static_cast<u16>(s.card >> 16));
      } else {
        post_summon_by_serial(duel);
      }
      set_sub_step(s, 4);
      return 0;
    // A sub-step of its own, since the effect is queued from the zone that the event of sub-step 3
    // is meant to fill.
    case 4:
      queue_special_summoned_effect(duel);
      set_sub_step(s, 5);
      return 0;
    default:
      return 1;
  }
}

int run_own(Duel& duel) {
  SummonRecord& s = pending(duel);
  if (in_window(duel, TRIG_OWN_SUMMON_RESPONSE)) return sub_step(s) == 0x7F;
  switch (sub_step(s)) {
    case 0:
      if (target_face_up(s)) post_reaction(duel, 5);
      // As in run_normal, the tributes leave before sub-step 1 places the card, so that it can
      // take a slot they vacate.
      take_tributes(duel);
      set_sub_step(s, 1);
      return 0;
    case 1:
      post_summon_by_serial(duel);
      set_sub_step(s, card_summon_opens_window(duel, summoned_index(s)) ? kWindowFirst : kWindowLast);
      return 0;
    default:
      queue_special_summoned_effect(duel);
      return 1;
  }
}

int run_kind(Duel& duel) {
  SummonRecord& s = pending(duel);
  switch (kind_of(s)) {
    case SUMMON_NORMAL: return run_normal(duel);
    case SUMMON_NORMAL_ASK_POSITION:
      if (sub_step(s) == 0 || sub_step(s) == kPositionAnswer) {
        // Going on at 1 and not 0 keeps the question from being asked again; run_normal treats
        // both alike.
        if (ask_position(duel)) set_sub_step(s, 1);
        return 0;
      }
      return run_normal(duel);
    case SUMMON_FLIP: return run_flip(duel);
    case SUMMON_SPECIAL: return run_special(duel);
    case SUMMON_SPECIAL_ASK_POSITION:
      if (sub_step(s) == 0 || sub_step(s) == kPositionAnswer) {
        if (ask_position(duel)) set_sub_step(s, 2);
        return 0;
      }
      return run_special(duel);
    case SUMMON_OWN_CONDITION: return run_own(duel);
    // A kind without a procedure counts as finished, so summon_run clears the pending flag instead
    // of returning 1 forever.
    default: return 1;
  }
}

int summon_trigger_code(Duel& duel) {
  const SummonRecord& s = pending(duel);
  switch (kind_of(s)) {
    case SUMMON_NORMAL:
    case SUMMON_NORMAL_ASK_POSITION: return target_face_up(s) ? int{TRIG_NORMAL_SUMMONED} : int{TRIG_FACE_DOWN};
    case SUMMON_FLIP:
      // Flipping a world-bound card is announced as a special summon here, although run_flip
      // itself works with the flip codes.
      return card_is_world_bound(duel, summoned_index(s)) ? TRIG_SPECIAL_SUMMONED : TRIG_FLIP_SUMMONED;
    default: return TRIG_SPECIAL_SUMMONED;
  }
}

// The end of every summon: the summon trigger and the rules of the cards
// that watch a monster arrive.
void finish_summon(Duel& duel) {
  SummonRecord& s = pending(duel);
  // Cleared before the zone is tested, so the summon ends even when the monster has already left;
  // in that case no trigger is posted.
  s.state &= ~kPending;
  if (!destination_holds_card(duel)) return;
  const int player = summoner(s);
  const int zone = destination(s);
  const int code = summon_trigger_code(duel);
  const CardPlaceWord data = summoned_place(duel, s);
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (s.position & 0x20) {
    // The owner in the card word counts, not the summoner: when the opponent brings the monster
    // back, it is still the owner's spell zones that are searched.
    const int owner = card_word_owner(z.card);
    for (int spell = LOC_SPELL_ZONE; spell < kFieldZone; ++spell) {
      if (!zone_holds_number(duel, owner, spell, card::kGraveSummonDraw)) continue;
      // Inside a batch every copy counts and only a copy in force pays when
      // the counters are released; outside one, only a copy in force answers
      // (a set one waits face down).
      if (trigger_list_depth(duel.rec.triggers) > 0) {
        evt_post_for(duel, EVT_ZONE_COUNTER, owner, static_cast<u16>(spell), 1);
      } else if (record_live(zone_record(duel, owner, spell))) {
        queue_card_effect(duel, zone_record(duel, owner, spell).card, spell, TRIGGER_FROM_ZONE, code, owner, data);
      }
    }
  }
  if (record_face_up(z)) {
    const u16 index = card_word_index(z.card);
    const bool sealed = zone_card_is_sealed(duel, player, zone);
    // A protected monster escapes this card's attack ban, but the world-bound rule below can still
    // set the same flag.
    if (!zone_monster_is_protected(duel, player, zone) && number_in_force(duel, card::kNoAttackOnSummonTurn)) {
      evt_post_for(duel, EVT_EFFECT_SHOW, player, card::kNoAttackOnSummonTurn, 1);
      zone_set_flag(duel, player, zone, zone_bit::kCannotAttack, true);
    }
    if (!sealed && card_is_world_bound(duel, index)) zone_set_flag(duel, player, zone, zone_bit::kCannotAttack, true);
    if (!sealed && card_number_of(duel, index) == card::kMonsterSealsTraps) {
      evt_show_activation(duel, player, index, zone);
      rules(duel).show_trap_negation(duel);
    }
  }
  // Posted for face-down sets as well, where the code is TRIG_FACE_DOWN; the face-up block above
  // does not gate it.
  post_turn_trigger(duel, code, data);
}

}  // namespace

// Returns 1 while the summon still needs calls and 0 when it has ended or none is pending. Each
// call runs at most one step of the kind's procedure, and finish_summon follows in the same call
// as the last one.
int summon_run(Duel& duel) {
  SummonRecord& s = pending(duel);
  if (!(s.state & kPending)) return 0;
  const bool handed_over = s.state & kHandedOver;
  const bool local = summoner(s) == duel.rec.local_player();
  if (handed_over && !local) {
    // The peer runs the steps. Once its done message has set the flag, this side goes on to
    // finish_summon itself, which clears its own pending record.
    if (!(duel.rec.net.flags & net_flag::kSummonDone)) return 1;
  } else if (!run_kind(duel)) {
    return 1;
  }
  finish_summon(duel);
  // Sent after finish_summon, so the waiting side is released only when this side has posted its
  // closing triggers.
  if (handed_over && local) net_send3(duel, NET_SUMMON_DONE, 0, 0, 0);
  return 0;
}

}  // namespace engine
