// The engine's playback handlers, by event code. Codes without one finish at
// once when played.
//
// Handlers that move a card take it out of its place at once (so the rules
// see it gone), request the screen's move animation, and put it into its new
// place in a later step; the tick runs the move request between two calls.
#include "engine/flow/event_playback.h"

#include <algorithm>
#include <array>

#include "engine/cards/card_names.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/handler_steps.h"
#include "engine/flow/screen_events.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace handler;

// Param 1 is where most card-carrying events start their card word; events that use param 1 for a
// zone carry it from param 2 instead, as play_zone_set_card does.
CardWord carried_card(Duel& duel) { return carried(duel, current(duel), 1); }

// ---- location words of the move requests --------------------------------

// A hand entry, shown as the destination's visibility.
LocationWord hand_word(const Duel& duel, int player, int index) {
  return make_location_word(player, LOC_HAND, index, false, loc_is_visible(duel, player, LOC_HAND, index));
}
// First zone of the row that holds this zone, so that zone minus row_start(zone) is the place
// within the row. Two past LOC_SPELL_ZONE, still below kFieldZone, gives LOC_SPELL_ZONE and place
// 2; the field zone is a row of its own with place 0; lower zones are monster zones and keep their
// number.
int row_start(int zone) { return zone >= kFieldZone ? kFieldZone : zone >= LOC_SPELL_ZONE ? LOC_SPELL_ZONE : 0; }

// Only the card index reaches the screen request; owner and mark bits of the word are dropped, so
// the from and to words must carry everything else about the picture.
void request_move(Duel& duel, CardWord card, LocationWord from, LocationWord to) {
  duel_request_card_move(duel, card_word_index(card), from, to);
}

// Whether the LAN peer's machine plays an event whose rules run elsewhere:
// the battle words are the turn player's machine's.
bool remote_turn(const Duel& duel) { return duel.rec.is_lan() && duel.rec.turn_player() != duel.rec.local_player(); }

// Forwards to the overload that takes the duel state; the first argument's type picks it, so this
// is no recursion.
void set_battle_step(Duel& duel, int battle_step, int sub_step) { set_battle_step(duel.rec.state, battle_step, sub_step); }

// Bits in `clear` win over `set`. Callers pass the two leave causes as an opposite pair, so that a
// card word never leaves here claiming both the graveyard and the removed pile.
CardWord with_leave_cause(CardWord card, u32 set, u32 clear) { return (card | set) & ~clear; }
constexpr u32 kLeftRemoved = card_word_bits::kLeftRemoved;
constexpr u32 kLeftToGrave = card_word_bits::kLeftToGrave;
constexpr u32 kExtraCause = card_word_bits::kExtraCauseMark;

bool is_fusion(const Duel& duel, CardWord card) { return card_is_fusion_monster(duel, card_word_index(card)); }

// ---- handlers without a card move ---------------------------------------

// Face-up monsters whose once-a-turn use is open again at the start of a turn.
constexpr CardNumber kUseFlagAtTurnStart[] = {
    card::kCoinTossBoardWipe, card::kCoinDoubleOrHalveAtk, card::kStandbyPeekFaceDown,
    card::kHoldsAttachedFoe,  card::kThreeCoinsDestroy,    card::kSelfDoubler,
    card::kAbsorbsFoeMonster, card::kDefendsAfterAttack,   card::kBanishForAtk300};

// Reopens once-a-turn uses and readies face-down spells and traps on both sides of the field, in a
// single call once the phase banner is done.
void play_turn_start(Duel& duel) {
  // Returning without finish keeps the event current, so it is tried again on the next call.
  // Nothing has been changed yet, which makes the repeat harmless.
  if (duel.io.screen->is_phase_banner_busy()) return;
  const int p = player_of(duel);
  // Looked up once before the loops, because the answer holds for every zone of both players.
  const bool spell_guard = duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0;
  for (int q = 0; q < 2; ++q) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      ZoneRecord& z = zone_record(duel, q, zone);
      if (card_word_index(z.card) == 0 || !(z.state & zone_state::kFaceUp)) continue;
      if (std::ranges::find(kUseFlagAtTurnStart, card_word_number(duel, z.card)) != std::end(kUseFlagAtTurnStart))
        z.state |= zone_state::kUseFlag;
    }
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
      ZoneRecord& z = zone_record(duel, q, zone);
      if (card_word_index(z.card) == 0 || (z.state & zone_state::kFaceUp)) continue;
      const int type = card_type(duel, card_word_index(z.card));
      // A face-down trap becomes ready for either player. A face-down spell of the event's player
      // does too, but the other player's spell stays as it was while a kSpellSetDelayNoDiscard
      // card is active.
      if (type == kTypeTrap || (type == kTypeSpell && (q == p || !spell_guard))) z.state |= zone_state::kReady;
    }
  }
  finish(duel);
}

// Strips the per-turn marks from the first `count` entries only; what lies beyond the count is not
// part of the list. The template lets lists of different capacity share the loop.
template <std::size_t N>
void clear_turn_marks(std::array<CardWord, N>& list, int count) {
  for (int i = 0; i < count; ++i) list[i] &= ~card_word_bits::kTurnMarks;
}

// Clears what lasts one turn in every place a card can be: zone flags, the marks in the hand, both
// decks, the graveyard and the removed pile, and the duel-wide flags. A new list or per-turn bit
// has to be covered here or it survives into the next turn.
void play_turn_end(Duel& duel) {
  duel.io.shell->bust_up_on_turn_cleanup(player_of(duel));
  for (int q = 0; q < 2; ++q) {
    PlayerBlock& pb = duel.rec.player(q);
    for (ZoneRecord& z : pb.zones) z.zone_flags &= ~zone_flag::kPerTurnMask;
    clear_turn_marks(pb.hand, pb.hand_count);
    clear_turn_marks(pb.deck, pb.deck_count);
    clear_turn_marks(pb.extra_deck, pb.extra_deck_count);
    clear_turn_marks(pb.graveyard, pb.graveyard_count);
    clear_turn_marks(pb.removed, pb.removed_count);
  }
  duel.rec.state.duel_flags &= ~duel_flag::kPerTurnMask;
  duel_count_down_links(duel);
  finish(duel);
}

// Codes 21-27 set or clear these duel flag bits.
constexpr int kRuleFlagBits[] = {
    duel_bit::kEquipLinksFrozenThisTurn,        duel_bit::kFieldBonusesOff, duel_bit::kContinuousTrapsNegatedThisTurn,
    duel_bit::kContinuousSpellsNegatedThisTurn, duel_bit::kTrapsNegated,    duel_bit::kSpellsNegated,
    duel_bit::kEquipLinksFrozen};

void play_rule_flag(Duel& duel) {
  const int code = event_code(current(duel));
  // The event code is the table index, so the order of kRuleFlagBits must follow the order of the
  // codes: EVT_RULE_FLAG_16 + 2 writes the third entry, kContinuousTrapsNegatedThisTurn. Any
  // nonzero param 1 sets the bit and 0 clears it.
  duel_write_flag(duel, kRuleFlagBits[code - EVT_RULE_FLAG_16], current(duel).param1 != 0);
  finish(duel);
}

// Both battle steps run within one call, stats first, so the damage step works on figures computed
// for this battle and not on those of an earlier one.
void play_battle_calc(Duel& duel) {
  run_step(flow_steps(duel).battle_calc_stats, duel);
  run_step(flow_steps(duel).battle_resolve_damage, duel);
  finish(duel);
}

// Gives the player's monsters their attacks back: the attacked mask goes to 0, and each
// kAttacksTwice monster regains its use flag. The ready mask is refreshed last, after both have
// changed.
void play_attacks_reset(Duel& duel) {
  const int p = player_of(duel);
  if (duel.rec.is_replay()) duel.io.screen->attack_effect_begin(p);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    ZoneRecord& z = zone_record(duel, p, zone);
    if (card_word_index(z.card) != 0 && card_word_number(duel, z.card) == card::kAttacksTwice)
      z.state |= zone_state::kUseFlag;
  }
  duel.rec.player(p).attacked_mask = 0;
  // This flow step is optional, so a table without it simply skips the refresh.
  if (const auto refresh = flow_steps(duel).battle_refresh_ready_mask) refresh(duel, p);
  finish(duel);
}

void play_attack_done(Duel& duel) {
  // The zone sits in the low byte of param 1; the mask drops whatever the upper byte holds.
  zone_mark_attacked(duel, player_of(duel), current(duel).param1 & 0xFF);
  finish(duel);
}

// Ends the battle. On a LAN peer during the opponent's turn the battle words, the link and the
// battle step are left alone, because the turn player's machine owns them; the duel flags are
// cleared on both machines.
void play_battle_stop(Duel& duel) {
  if (!remote_turn(duel)) {
    duel.rec.player(0).battle_word = 0;
    duel.rec.player(1).battle_word = 0;
    if (current(duel).param1 != 0) {
      // An index of 0 means the card number has no index, so there is no link to look for. The
      // link hangs on the turn player's record, not on a zone of the field, hence
      // kPlayerRecordZone.
      const u16 index = card_index_of(duel, card::kSecondBattlePhase);
      if (index != 0) zone_remove_card_link(duel, make_zone_ref(duel.rec.turn_player(), kPlayerRecordZone), index, true);
    }
    set_battle_step(duel, 12, 0);
  }
  duel.rec.state.duel_flags &= ~(duel_flag::kDamageStep | duel_flag::kAttackDeclared);
  finish(duel);
}

void play_battle_restart(Duel& duel) {
  // Bit 0 of param 1 chooses between the two entry points of step 6: set starts at sub-step 0,
  // clear goes in at sub-step 1.
  set_battle_step(duel, 6, (current(duel).param1 & 1) ? 0 : 1);
  duel.rec.state.duel_flags |= duel_flag::kDamageStep;
  finish(duel);
}

// Stats are computed before the battle step changes, so whatever runs at step 9 finds them ready.
void play_battle_to_damage(Duel& duel) {
  run_step(flow_steps(duel).battle_calc_stats, duel);
  set_battle_step(duel, 9, 0);
  finish(duel);
}

void play_battle_mark(Duel& duel) {
  duel.rec.battle.flags |= battle_flag::kAttackerAtkZero;
  finish(duel);
}

void play_battle_to_end(Duel& duel) {
  // Only the step is withheld on the machine that is not playing the turn; the attacked mark and
  // the cleared flag below are applied on both, which keeps the two boards alike.
  if (!remote_turn(duel)) set_battle_step(duel, 11, 0);
  zone_mark_attacked(duel, player_of(duel), current(duel).param1 & 0xFF);
  duel.rec.state.duel_flags &= ~duel_flag::kAttackDeclared;
  finish(duel);
}

void play_link_set(Duel& duel) {
  const DuelEvent& e = current(duel);
  // Param 1 packs two numbers: 0x0203 means zone 3 in the low byte and 2 in the high byte as the
  // link argument.
  zone_set_link(duel, make_zone_ref(player_of(duel), e.param1 & 0xFF), e.param1 >> 8, e.param2, e.param3);
  finish(duel);
}

void play_zone_clear_card(Duel& duel) {
  // Only the index bits go; marks and owner stay in the word. Index 0 is what the other handlers
  // here test for as an empty zone, so this alone makes the zone count as empty.
  zone_record(duel, player_of(duel), current(duel).param1 & 0xFF).card &= ~card_word_bits::kIndexMask;
  finish(duel);
}

// Events that change one list by the card they carry, in the call that
// plays them.
template <void (*Apply)(Duel&, CardWord)>
void play_carried(Duel& duel) {
  Apply(duel, carried_card(duel));
  finish(duel);
}
void apply_grave_add(Duel& d, CardWord c) { grave_add(d, c); }
void apply_removed_add(Duel& d, CardWord c) { removed_add(d, c, 0); }
// Takes and hand changes go by the event's player, while the bottom of the deck and the graveyard
// take go by the card's owner. The two differ for a card held by the opponent, so they can't be
// swapped freely.
void apply_deck_take(Duel& d, CardWord c) { deck_remove_card(d, player_of(d), c); }
void apply_deck_put_bottom(Duel& d, CardWord c) { deck_append_bottom(d, card_word_owner(c), c); }
void apply_hand_take(Duel& d, CardWord c) { hand_remove_card(d, player_of(d), c); }
void apply_hand_add(Duel& d, CardWord c) { hand_add(d, player_of(d), c); }
void apply_grave_take(Duel& d, CardWord c) { grave_remove_card(d, card_word_owner(c), c); }
void apply_extra_take(Duel& d, CardWord c) { extra_remove_card(d, player_of(d), c); }

void play_link_add(Duel& duel) {
  const DuelEvent& e = current(duel);
  zone_store_link(duel, e.param2, e.param1, e.param3);
  finish(duel);
}

void play_link_remove(Duel& duel) {
  const DuelEvent& e = current(duel);
  // Param 3 packs the link kind in its low byte and a limit in its high byte: 0x0005 removes all
  // matching links of kind 5, 0x0105 does not ask for all.
  const bool all = (e.param3 >> 8) == 0;
  if (is_position_link(e.param3 & 0xFF)) {
    zone_remove_position_link(duel, e.param2, e.param1, all);
  } else {
    zone_remove_card_link(duel, e.param2, e.param1, all);
  }
  finish(duel);
}

void play_zone_counter(Duel& duel) {
  const DuelEvent& e = current(duel);
  u16& value = zone_record(duel, player_of(duel), e.param1 & 0xFF).counter;
  // Nonzero param 3 adds, 0 overwrites. The sum wraps at 16 bits, so an addend of 0xFFFF counts
  // down by one: 5 + 65535 is stored as 4.
  value = static_cast<u16>(e.param3 != 0 ? value + e.param2 : e.param2);
  finish(duel);
}

void play_counter_set(Duel& duel) {
  const DuelEvent& e = current(duel);
  ZoneRecord& z = zone_record(duel, player_of(duel), e.param1 & 0xFF);
  // The counter shares the state word with the face-up, defence and use bits, so just its four
  // bits are replaced. Values are cut to 0-15 (18 becomes 2), and an empty zone is left untouched
  // so that it gathers no counter.
  if (card_word_index(z.card) != 0)
    z.state = static_cast<u16>((z.state & ~zone_state::kCounterMask) | ((e.param2 & 15) << zone_state::kCounterShift));
  finish(duel);
}

void play_link_clear(Duel& duel) {
  zone_record(duel, player_of(duel), current(duel).param1 & 0xFF).link_count = 0;
  finish(duel);
}

// Records how a monster arrived: bit 0 of param 2 puts the summon mark on the card, bit 2 picks
// which of the two summoned flags the zone gets. It also ends the pending state of the zone's
// effects.
void play_summoned(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int zone = e.param1 & 0xFF;
  ZoneRecord& z = zone_record(duel, p, zone);
  if (e.param2 & 1) z.card |= card_word_bits::kSummonMark;
  z.zone_flags |= (e.param2 & 4) ? zone_flag::kSummonedWithFlag : zone_flag::kSummonedWithoutFlag;
  z.zone_flags &= ~zone_flag::kEffectsPending;
  const int phase = (duel.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift;
  // In phase 3 of the player's own turn the zone's attacked bit is dropped, so an arrival does not
  // inherit the attack of a monster that stood there before. With mask 0b101 and zone 2 the mask
  // becomes 0b001. Zones outside the monster row have no bit in the mask.
  if (phase == 3 && duel.rec.turn_player() == p && zone < kMonsterZoneCount)
    duel.rec.player(p).attacked_mask &= static_cast<u16>(~(1u << zone));
  finish(duel);
}

void play_zone_use_flag(Duel& duel) {
  const DuelEvent& e = current(duel);
  // The record can be null for a place that has none; the event then finishes without a change.
  if (ZoneRecord* z = loc_zone_record(duel, player_of(duel), e.param1 & 0xFF, e.param3 & 0xFF)) {
    z->state = static_cast<u16>((z->state & ~zone_state::kUseFlag) | ((e.param2 & 1) ? zone_state::kUseFlag : 0));
  }
  finish(duel);
}

void play_zone_set_card(Duel& duel) {
  const DuelEvent& e = current(duel);
  zone_record(duel, player_of(duel), e.param1 & 0xFF).card = carried(duel, e, 2);
  finish(duel);
}

void play_chain_negate(Duel& duel) {
  if (!remote_turn(duel)) {
    // The turn player's machine decides about the chain, so the peer only finishes the event. The
    // step may also be absent from the flow table.
    if (const auto negate = flow_steps(duel).chain_negate_below_top) negate(duel, current(duel).param1 != 0);
  }
  finish(duel);
}

void play_deck_put_top(Duel& duel) {
  const CardWord card = carried_card(duel);
  deck_insert_top(duel, card_word_owner(card), card);
  duel.io.screen->refresh_deck_pile(player_of(duel));
  finish(duel);
}

void play_deck_card_to_top(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const u32 found = duel_find_card_by_handle(duel, static_cast<CardHandle>(e.param2));
  // The lookup result packs the player in the low byte, the location in the next byte and the list
  // index in the upper half: card 5 of player 1's deck has 1, LOC_DECK and 5. The event must name
  // the deck as well, and the card must still be there, or the order stays as it is.
  if (found != kCardNotFound && ((found >> 8) & 0xFF) == e.param1 && e.param1 == LOC_DECK) {
    const CardWord* entry = loc_get_card_ptr(duel, found & 0xFF, LOC_DECK, static_cast<int>(found >> 16));
    // The word is copied out because the pointer leads into the deck list, which shifts when the
    // card is removed. Inserting depends on the removal having worked, so a card that is not in
    // this player's deck is never doubled.
    const CardWord card = entry ? *entry : 0;
    if (card != 0 && deck_remove_card(duel, p, card)) deck_insert_top(duel, p, card);
  }
  duel.io.screen->refresh_deck_pile(p);
  finish(duel);
}

// ---- handlers with a card move ------------------------------------------

void play_draw(Duel& duel) {
  const int p = player_of(duel);
  PlayerBlock& pb = duel.rec.player(p);
  switch (step(duel)) {
    case 0:
      if (pb.deck_count == 0) {
        // The event only records that the player ran out of cards; no card moves and the flag is
        // left for other code to judge.
        pb.loss_flags |= loss_flag::kDeckedOut;
        finish(duel);
        return;
      }
      next(duel);
      return;
    case 1:
      if (pb.deck_count > 0) {
        const u8 before = pb.hand_count;
        // The top card is noted before the draw, since afterwards deck[0] is the next card.
        animated(duel) = pb.deck[0];
        deck_draw_to_hand(duel, p);
        // If the hand did not grow, no card arrived there and no move is shown. When it did, the
        // new card is the last entry, count - 1.
        if (pb.hand_count > before)
          request_move(duel, animated(duel), pile(p, LOC_DECK, 0, false), hand_word(duel, p, pb.hand_count - 1));
      }
      next(duel);
      return;
    default: {
      u16& left = current(duel).param2;
      if (left <= 1) {  // a count of 0 draws one card
        finish(duel);
        return;
      }
      --left;
      set_step(duel, 1);
      return;
    }
  }
}

// Codes 98 and 99: mill `counter` cards from the top of the deck.
void play_mill(Duel& duel, bool always_removed) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  // The removed-pile variant ignores param 2 and param 3; the graveyard variant can still be sent
  // to the removed pile by a nonzero param 2.
  const bool to_removed = always_removed || e.param2 != 0;
  switch (step(duel)) {
    case 0:
      // The count is limited to seven bits and kept outside the event's params. A mill of 3 runs
      // through steps 0, 1, 2, 1, 2, 1, 2, one card per pair.
      set_counter(duel, e.param1 & 127);
      if (counter(duel) == 0) {
        finish(duel);
        return;
      }
      next(duel);
      return;
    case 1: {
      CardWord card = 0;
      // A deck that runs out ends the mill early; the cards already moved stay where they went.
      if (!deck_take_at(duel, p, 0, card)) {
        finish(duel);
        return;
      }
      if (!always_removed && e.param3 != 0) card |= kExtraCause;
      animated(duel) = card;
      const int to_player = always_removed ? p : card_word_owner(card);
      request_move(duel, card, pile(p, LOC_DECK, 0, true),
                   pile(to_player, to_removed ? LOC_REMOVED : LOC_GRAVEYARD, 1, true));
      next(duel);
      return;
    }
    default:
      // Until the effects are over the card exists only in animated(duel). Returning here without
      // touching the step or the count makes the next call try again.
      if (always_removed && effects_busy(duel)) return;
      if (to_removed) {
        removed_add(duel, animated(duel), 0);
      } else {
        grave_add(duel, animated(duel));
      }
      set_counter(duel, counter(duel) - 1);
      if (counter(duel) != 0) {
        set_step(duel, 1);
      } else {
        finish(duel);
      }
      return;
  }
}

void play_deck_top_to_grave(Duel& duel) { play_mill(duel, false); }
void play_deck_top_remove(Duel& duel) { play_mill(duel, true); }

// The shape of most card moves between places: step 1 takes the card out
// of its place (finishing without change when it is not there) and requests
// the move, step 2 puts it into its new place, after the effects when asked.
struct Transfer {
  // Must leave the duel as it was when it returns false, because play_transfer then finishes at
  // once and puts nothing back. On true it must have filled `card`, the only copy carried on to
  // `put`.
  bool (*take)(Duel&, CardWord& card);
  LocationWord (*from)(Duel&, CardWord card);
  LocationWord (*to)(Duel&, CardWord card);
  void (*put)(Duel&, CardWord card);
  // When set, the card is held back until the screen's effects are over; otherwise it arrives on
  // the very next call after the move request.
  bool wait_for_effects = false;
};

// Runs a Transfer over three calls. The card word lives in animated(duel) between them, as it is
// in no list then. The from, to and put functions read the event's params again, so these must not
// change while the transfer is under way.
void play_transfer(Duel& duel, const Transfer& t) {
  switch (step(duel)) {
    case 0: next(duel); return;
    case 1: {
      CardWord card = 0;
      if (!t.take(duel, card)) {
        finish(duel);
        return;
      }
      animated(duel) = card;
      // The locations are worked out after the card was taken, so counts read in `from` and `to`
      // already lack it, or, for kDeckToHand, already include it in the hand.
      request_move(duel, card, t.from(duel, card), t.to(duel, card));
      next(duel);
      return;
    }
    default:
      if (t.wait_for_effects && effects_busy(duel)) return;
      t.put(duel, animated(duel));
      finish(duel);
      return;
  }
}

// Bit 0 of param 3 sends the card to the removed pile instead of the graveyard. It is read once
// for the move's target and again for the final put, which keeps picture and rules in agreement.
bool to_removed_flag(Duel& duel) { return current(duel).param3 & 1; }
void put_in_pile(Duel& duel, CardWord card, bool to_removed) {
  if (to_removed) {
    removed_add(duel, card, 0);
  } else {
    grave_add(duel, card);
  }
}
LocationWord from_deck_top_face_up(Duel& duel, CardWord) { return pile(player_of(duel), LOC_DECK, 0, true); }
LocationWord from_grave_pile(Duel& duel, CardWord) { return pile(player_of(duel), LOC_GRAVEYARD, 1, true); }

// Unlike the other transfers, this one adds the card to the hand already while taking it, so that
// a full hand can be noticed before a move is shown. The put function is therefore empty, and the
// target is the last hand entry.
const Transfer kDeckToHand{
    [](Duel& d, CardWord& c) {
      c = carried_card(d);
      if (!deck_remove_card(d, card_word_owner(c), c)) return false;
      if (hand_add(d, player_of(d), c)) return true;
      deck_insert_top(d, card_word_owner(c), c);  // a full hand leaves the card on the deck
      return false;
    },
    [](Duel& d, CardWord) { return pile(player_of(d), LOC_DECK, 0, false); },
    [](Duel& d, CardWord) { return hand_word(d, player_of(d), std::max(d.rec.player(player_of(d)).hand_count - 1, 0)); },
    [](Duel&, CardWord) {}};

const Transfer kDeckToZone{
    [](Duel& d, CardWord& c) { c = carried_card(d); return (current(d).param3 & 0xFF) <= kFieldZone && deck_remove_card(d, player_of(d), c) != 0; },
    from_deck_top_face_up,
    [](Duel& d, CardWord) {
      const int zone = current(d).param3 & 0xFF;
      return make_location_word(player_of(d), row_start(zone), zone - row_start(zone), false, true);
    },
    [](Duel& d, CardWord c) { zone_place_monster(d, player_of(d), current(d).param3 & 0xFF, c, false, true); }};

LocationWord to_pile_of_flag(Duel& d, CardWord) {
  return pile(player_of(d), to_removed_flag(d) ? LOC_REMOVED : LOC_GRAVEYARD, 1, true);
}
void put_by_flag(Duel& d, CardWord c) { put_in_pile(d, c, to_removed_flag(d)); }

const Transfer kDeckToPile{
    [](Duel& d, CardWord& c) { c = carried_card(d); return deck_remove_card(d, player_of(d), c) != 0; },
    from_deck_top_face_up, to_pile_of_flag, put_by_flag, true};

const Transfer kExtraToPile{
    [](Duel& d, CardWord& c) { c = carried_card(d); return extra_remove_card(d, player_of(d), c) != 0; },
    [](Duel& d, CardWord) { return pile(player_of(d), LOC_EXTRA_DECK, 0, true); }, to_pile_of_flag, put_by_flag, true};

void play_deck_to_hand(Duel& duel) { play_transfer(duel, kDeckToHand); }
void play_deck_to_zone(Duel& duel) { play_transfer(duel, kDeckToZone); }
void play_deck_to_grave(Duel& duel) { play_transfer(duel, kDeckToPile); }
void play_deck_to_removed(Duel& duel) {
  // Sets the flag that to_pile_of_flag and put_by_flag read, so the shared transfer ends in the
  // removed pile. It has to be in place before step 1 asks for the target.
  if (step(duel) == 0) current(duel).param3 = 1;
  play_transfer(duel, kDeckToPile);
}
void play_extra_to_grave(Duel& duel) { play_transfer(duel, kExtraToPile); }

void play_zone_to_removed(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int zone = e.param1 & 0xFF;
  if (step(duel) == 0) {
    if (zone > kFieldZone || zone_is_empty(duel, p, zone)) {
      finish(duel);
      return;
    }
    // A reference, so the leave cause is already in the zone's word when zone_to_removed runs. The
    // word is copied to animated(duel) before that call, and everything after it uses the copy,
    // since the card has left the zone.
    CardWord& card = zone_record(duel, p, zone).card;
    if (e.param2 == 17) card = with_leave_cause(card, kLeftToGrave, kLeftRemoved);
    if (e.param2 == 18) card = with_leave_cause(card, kLeftRemoved, kLeftToGrave);
    animated(duel) = card;
    zone_to_removed(duel, p, zone);
    request_move(duel, animated(duel), make_location_word(p, 0, zone),
                 pile(card_word_owner(animated(duel)), LOC_REMOVED, 1, true));
    next(duel);
    return;
  }
  if (effects_busy(duel)) return;
  finish(duel);
}

// Codes 129 and 130: a card of a zone back to its owner's hand or deck (a
// fusion monster to the extra deck).
void play_zone_return(Duel& duel, bool to_deck) {
  const int p = player_of(duel);
  const int zone = current(duel).param1 & 0xFF;
  switch (step(duel)) {
    case 0:
      if (zone > kFieldZone || zone_is_empty(duel, p, zone)) {
        finish(duel);
        return;
      }
      next(duel);
      return;
    case 1: {
      const ZoneRecord& z = zone_record(duel, p, zone);
      const CardWord card = z.card;
      animated(duel) = card;
      // Marks are cleared after the word was copied; the local `card` is what the token, owner and
      // fusion tests use.
      zone_clear_card_marks(duel, p, zone);
      // A token has no hand or deck to go to, so no move is requested for it. The last step still
      // runs and takes it off the field.
      if (!card_is_token(duel, card)) {
        const int owner = card_word_owner(card);
        LocationWord to = 0;
        if (is_fusion(duel, card)) {
          to = pile(owner, LOC_EXTRA_DECK, 1, false);
        } else if (to_deck) {
          to = pile(owner, LOC_DECK, 0, false);
        } else {
          // The hand count is the index the card will have once appended: with four cards in hand
          // it goes to entry 4.
          to = hand_word(duel, owner, duel.rec.player(owner).hand_count);
        }
        request_move(duel, card, zone_word(z, p, zone), to);
      }
      next(duel);
      return;
    }
    default:
      if (to_deck) {
        zone_clear_card_marks(duel, p, zone);
        zone_return_to_deck(duel, p, zone);
      } else {
        zone_return_to_hand(duel, p, zone);
      }
      finish(duel);
      return;
  }
}

void play_zone_to_hand(Duel& duel) { play_zone_return(duel, false); }
void play_zone_to_deck(Duel& duel) { play_zone_return(duel, true); }

void play_zone_to_grave(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int zone = e.param1 & 0xFF;
  // All the work is done in the first call; the second only gives the tick its turn to run the
  // move request before the event ends.
  if (step(duel) != 0) {
    finish(duel);
    return;
  }
  if (zone > kFieldZone || zone_is_empty(duel, p, zone)) {
    finish(duel);
    return;
  }
  ZoneRecord& z = zone_record(duel, p, zone);
  z.card = with_leave_cause(z.card, kLeftToGrave, kLeftRemoved);
  const CardWord card = z.card;
  const int owner = card_word_owner(card);
  // Noted only for a player's own, non-token monster that really goes to the graveyard: a nonzero
  // param 2 means the removed pile and does not count.
  if (owner == p && zone < kMonsterZoneCount && !card_is_token(duel, card) && e.param2 == 0)
    duel.rec.player(p).status_flags() |= status_flag::kMonsterSentToGraveThisTurn;
  animated(duel) = card;
  // Position and facing are read before zone_send_to_pile, because the zone no longer describes
  // the card afterwards.
  const LocationWord from = zone_word(z, p, zone);
  zone_send_to_pile(duel, p, zone, e.param2 != 0);
  request_move(duel, card, from, pile(owner, e.param2 != 0 ? LOC_REMOVED : LOC_GRAVEYARD, 1, true));
  next(duel);
}

// Param 1 names the source and param 2 the destination, which may be on the other side. The record
// stays at the source during the move and is copied whole in the last step, so state, counter and
// links travel with the card.
void play_zone_move(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int sp = zone_ref_player(e.param1) & 1, sz = zone_ref_zone(e.param1);
  const int dp = zone_ref_player(e.param2) & 1, dz = zone_ref_zone(e.param2);
  switch (step(duel)) {
    case 0:
      if (sz > kFieldZone || dz > kFieldZone) {
        finish(duel);
        return;
      }
      next(duel);
      return;
    case 1: {
      const ZoneRecord& source = zone_record(duel, sp, sz);
      animated(duel) = source.card;
      // Defence position exists only in the monster row, so a card going to a spell zone is shown
      // upright; the last step drops the same bit from its record.
      const bool defence = (source.state & zone_state::kDefence) && dz < LOC_SPELL_ZONE;
      request_move(duel, source.card, make_location_word(sp, sz, 0, source.state & zone_state::kDefence,
                                                         source.state & zone_state::kFaceUp),
                   make_location_word(dp, dz, 0, defence, source.state & zone_state::kFaceUp));
      next(duel);
      return;
    }
    default: {
      ZoneRecord& destination = zone_record(duel, dp, dz);
      destination = zone_record(duel, sp, sz);
      destination.card = animated(duel);
      zone_clear(duel, sp, sz);
      // The source's bit is cleared so that a later arrival there is not taken for the card marked
      // to be destroyed. Each player has 16 bits: zone 3 of player 1 is bit 19.
      duel.rec.state.destroy_mask &= ~(1u << (sz + 16 * sp));
      destination.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
      if (dz >= kMonsterZoneCount) destination.state &= static_cast<u16>(~zone_state::kDefence);
      // Links elsewhere that pointed at the old zone follow the card to the new one; otherwise
      // they would name an empty zone.
      zone_retarget_links(duel, make_zone_ref(sp, sz), make_zone_ref(dp, dz));
      finish(duel);
      return;
    }
  }
}

// Records are exchanged in step 0, but both card indexes are held back until the last step, so the
// two zones count as empty while the screen shows the swap. Param 3 and animated(duel) store the
// indexes meanwhile.
void play_zone_swap(Duel& duel) {
  DuelEvent& e = current(duel);
  const int ap = e.param2 & 1, az = zone_ref_zone(e.param2);
  const int bp = e.param1 & 1, bz = zone_ref_zone(e.param1);
  if (az > kFieldZone || bz > kFieldZone) {
    finish(duel);
    return;
  }
  ZoneRecord& a = zone_record(duel, ap, az);
  ZoneRecord& b = zone_record(duel, bp, bz);
  switch (step(duel)) {
    case 0: {
      if (zone_is_empty(duel, ap, az) || zone_is_empty(duel, bp, bz)) {
        finish(duel);
        return;
      }
      std::swap(a, b);
      a.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
      b.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
      constexpr ZoneRef kAside = 0xFFFF;  // names no zone
      const ZoneRef ra = make_zone_ref(ap, az), rb = make_zone_ref(bp, bz);
      // Three steps through an aside value, as in any exchange. Retargeting b to a directly would
      // mix those links with the ones already pointing at a, and the second pass would then send
      // both groups to b.
      zone_retarget_links(duel, rb, kAside);
      zone_retarget_links(duel, ra, rb);
      zone_retarget_links(duel, kAside, ra);
      // After the swap `b` holds the card that came from `a`, so each index is saved for the zone
      // where it will end up.
      e.param3 = card_word_index(b.card);
      animated(duel) = card_word_index(a.card);
      a.card &= ~card_word_bits::kIndexMask;
      b.card &= ~card_word_bits::kIndexMask;
      next(duel);
      return;
    }
    case 1:
      // By now the records are already exchanged, so the position and facing in each word belong
      // to the card that is arriving in that zone.
      duel_request_card_swap(duel, zone_word(b, bp, bz), zone_word(a, ap, az));
      next(duel);
      return;
    default:
      // Only index bits are put back. The marks and owner never left the zone's word, so OR-ing
      // the index in restores the full card.
      b.card |= e.param3 & card_word_bits::kIndexMask;
      a.card |= animated(duel) & card_word_bits::kIndexMask;
      finish(duel);
      return;
  }
}

// A hand card taken out: the entry is emptied now and the hand compacted when
// the card arrives.
bool take_hand_entry(Duel& d, CardWord& c) {
  const int p = player_of(d);
  const int index = current(d).param1;
  // An index past the hand makes the transfer finish without change, and the hand count still
  // includes the emptied entry until hand_compact runs, so the other cards keep their indexes
  // during the move.
  if (index >= d.rec.player(p).hand_count) return false;
  c = d.rec.player(p).hand[index];
  hand_clear_slot(d, p, index);
  return true;
}
LocationWord from_hand_entry(Duel& d, CardWord) { return pile(player_of(d), LOC_HAND, current(d).param1, true); }

// Codes 192 and 193 (204 and 205 with flag 0x20): param3 0x10 left to the
// removed pile, 0x20 left to the graveyard, 1 the extra-cause mark.
CardWord with_hand_flags(CardWord card, u16 flags, bool to_removed) {
  if (to_removed && (flags & 0x10)) card = with_leave_cause(card, kLeftRemoved, kLeftToGrave);
  if (flags & 0x20) card = with_leave_cause(card, kLeftToGrave, kLeftRemoved);
  if (flags & 1) card |= kExtraCause;
  return card;
}

const Transfer kHandToGrave{
    take_hand_entry, from_hand_entry,
    [](Duel&, CardWord c) { return pile(card_word_owner(c), LOC_GRAVEYARD, 1, true); },
    [](Duel& d, CardWord c) {
      // Compacting comes first so that the hand has no gap left when the card shows up in the
      // pile. Every transfer that uses take_hand_entry must do this in its put function.
      hand_compact(d, player_of(d));
      grave_add(d, with_hand_flags(c, current(d).param3, false));
    }};

const Transfer kHandToRemoved{
    take_hand_entry, from_hand_entry,
    [](Duel&, CardWord c) { return pile(card_word_owner(c), LOC_REMOVED, 1, true); },
    [](Duel& d, CardWord c) {
      hand_compact(d, player_of(d));
      removed_add(d, with_hand_flags(c, current(d).param3, true), 0);
    },
    true};

void play_hand_to_pile(Duel& duel, const Transfer& t, u16 forced_flags) {
  // Param 2 acts as a switch here: 0 finishes the event with the card still in hand. It is tested
  // on each call, so it must stay nonzero until the transfer ends.
  if (current(duel).param2 == 0) {
    finish(duel);
    return;
  }
  // Forced flags replace param 3 completely, so a marked event can't add the extra-cause mark
  // through it.
  if (forced_flags) current(duel).param3 = forced_flags;
  play_transfer(duel, t);
}

void play_hand_to_grave(Duel& duel) { play_hand_to_pile(duel, kHandToGrave, 0); }
void play_hand_to_grave_marked(Duel& duel) { play_hand_to_pile(duel, kHandToGrave, 0x20); }
void play_hand_to_removed(Duel& duel) { play_hand_to_pile(duel, kHandToRemoved, 0); }
void play_hand_to_removed_marked(Duel& duel) { play_hand_to_pile(duel, kHandToRemoved, 0x20); }

// Param 2 chooses the deck end, nonzero for the top and 0 for the bottom. For this reason the
// event does not go through play_hand_to_pile, where 0 means do nothing.
const Transfer kHandToDeck{
    take_hand_entry, from_hand_entry,
    [](Duel& d, CardWord c) { return pile(card_word_owner(c), LOC_DECK, current(d).param2 != 0 ? 0 : 1, false); },
    [](Duel& d, CardWord c) {
      hand_compact(d, player_of(d));
      if (current(d).param2 != 0) {
        deck_insert_top(d, card_word_owner(c), c);
      } else {
        deck_append_bottom(d, card_word_owner(c), c);
      }
    }};

void play_hand_to_deck(Duel& duel) { play_transfer(duel, kHandToDeck); }

// One half of a hand exchange: `giver`'s hand entry goes to `taker`.
bool hand_give(Duel& duel, int giver, int index, int taker) {
  if (index >= duel.rec.player(giver).hand_count) return false;
  const CardWord card = duel.rec.player(giver).hand[index];
  if (!hand_add(duel, taker, card)) return false;
  animated(duel) = card;
  const LocationWord from = make_location_word(giver, LOC_HAND, index, false, loc_is_visible(duel, giver, LOC_HAND, index));
  duel_request_card_move(duel, 1, from, hand_word(duel, taker, duel.rec.player(taker).hand_count - 1));
  return true;
}

// Both hands are handled in turn: with 4 cards for the player and 3 for the opponent the counts go
// 5 and 3, 5 and 2, 5 and 3, 4 and 3. The player's hand needs room for one card more than it ends
// with.
void play_hand_exchange(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int opponent = opponent_of(p);
  switch (step(duel)) {
    case 0:
      if (!hand_give(duel, opponent, e.param2, p)) {
        finish(duel);
        return;
      }
      next(duel);
      return;
    case 1: hand_remove_card(duel, opponent, animated(duel)); next(duel); return;
    case 2:
      // Param 1 still names the intended card, because the card received in step 0 was added
      // behind it. If this half fails, the first half is not undone.
      if (!hand_give(duel, p, e.param1, opponent)) {
        finish(duel);
        return;
      }
      next(duel);
      return;
    case 3: hand_remove_card(duel, p, animated(duel)); next(duel); return;
    default: finish(duel); return;
  }
}

// Codes 208 and 209: the newest graveyard copy of a card number (param1,
// all 16 bits) to the top or bottom of the deck.
bool take_grave_copy_of_number(Duel& d, CardWord& c) {
  // Index 0 means the number is unknown, and the search is skipped. The search returns the actual
  // card word in `c`, which is then used to remove exactly that copy.
  const u16 index = d.facts().number_to_index(event_number(current(d), 1));
  return index != 0 && grave_find_card(d, player_of(d), index, c) && grave_remove_card(d, player_of(d), c);
}

const Transfer kGraveToDeckTop{
    take_grave_copy_of_number, from_grave_pile,
    [](Duel& d, CardWord) { return pile(player_of(d), LOC_DECK, 0, false); },
    [](Duel& d, CardWord c) { deck_insert_top(d, player_of(d), card_word_clear_marks(c)); }};

const Transfer kGraveToDeckBottom{
    take_grave_copy_of_number, from_grave_pile,
    [](Duel& d, CardWord) { return pile(player_of(d), LOC_DECK, 1, false); },
    [](Duel& d, CardWord c) { deck_append_bottom(d, player_of(d), card_word_clear_marks(c)); }};

bool take_carried_from_grave(Duel& d, CardWord& c) {
  c = carried_card(d);
  return grave_remove_card(d, player_of(d), c) != 0;
}

const Transfer kGraveToHand{
    take_carried_from_grave, from_grave_pile,
    [](Duel& d, CardWord c) {
      const int owner = card_word_owner(c);
      return is_fusion(d, c) ? pile(owner, LOC_EXTRA_DECK, 1, false)
                             : hand_word(d, owner, d.rec.player(player_of(d)).hand_count);
    },
    [](Duel& d, CardWord c) {
      c = card_word_clear_marks(c);
      // A fusion monster can't be held in hand and goes to its owner's extra deck. The target
      // function makes the same test, so the move shown and the final place agree.
      if (is_fusion(d, c)) {
        extra_append(d, card_word_owner(c), c);
      } else {
        hand_add(d, player_of(d), c);
      }
    }};

const Transfer kGraveToRemoved{
    take_carried_from_grave, from_grave_pile,
    [](Duel& d, CardWord) { return pile(player_of(d), LOC_REMOVED, 1, true); },
    [](Duel& d, CardWord c) { removed_add(d, c, 0); }, true};

const Transfer kRemovedToGrave{
    [](Duel& d, CardWord& c) {
      c = carried_card(d);
      return removed_remove_card(d, card_word_owner(c), c) != 0;
    },
    [](Duel&, CardWord c) { return pile(card_word_owner(c), LOC_REMOVED, 1, true); },
    [](Duel&, CardWord c) { return pile(card_word_owner(c), LOC_GRAVEYARD, 1, true); },
    [](Duel& d, CardWord c) { grave_add(d, c); }};

void play_grave_to_deck_top(Duel& duel) { play_transfer(duel, kGraveToDeckTop); }
void play_grave_to_deck_bottom(Duel& duel) { play_transfer(duel, kGraveToDeckBottom); }
void play_grave_to_hand(Duel& duel) { play_transfer(duel, kGraveToHand); }
void play_grave_to_removed(Duel& duel) { play_transfer(duel, kGraveToRemoved); }
void play_removed_to_grave(Duel& duel) { play_transfer(duel, kRemovedToGrave); }

// Takes the newest card, the last of the list, and puts it in its deck within the same call,
// before the move is requested. The step does not advance: a further call takes the next card
// down, and the event finishes on the call that finds the graveyard empty.
void play_grave_top_to_deck(Duel& duel) {
  const int p = player_of(duel);
  const int count = duel.rec.player(p).graveyard_count;
  if (count == 0) {
    finish(duel);
    return;
  }
  const CardWord card = duel.rec.player(p).graveyard[count - 1];
  const int to = is_fusion(duel, card) ? LOC_EXTRA_DECK : LOC_DECK;
  loc_remove_card(duel, p, LOC_GRAVEYARD, count - 1);
  loc_put_card(duel, p, to, 0, card);
  request_move(duel, card, pile(p, LOC_GRAVEYARD, count - 1, true), pile(p, to, 0, false));
}

// ---- the table -----------------------------------------------------------

constexpr std::array<EventHandler, kLastEventCode + 1> build_engine_handlers() {
  std::array<EventHandler, kLastEventCode + 1> t{};
  t[EVT_TURN_START] = play_turn_start;
  t[EVT_TURN_END] = play_turn_end;
  // Relies on the rule flag codes being contiguous and as many as kRuleFlagBits has entries,
  // because play_rule_flag indexes that table without a range check.
  for (u16 code = EVT_RULE_FLAG_16; code <= EVT_RULE_FLAG_4; ++code) t[code] = play_rule_flag;
  t[EVT_BATTLE_CALC] = play_battle_calc;
  t[EVT_ATTACKS_RESET] = play_attacks_reset;
  t[EVT_ATTACK_DONE] = play_attack_done;
  t[EVT_BATTLE_STOP] = play_battle_stop;
  t[EVT_BATTLE_RESTART] = play_battle_restart;
  t[EVT_BATTLE_TO_DAMAGE] = play_battle_to_damage;
  t[EVT_BATTLE_MARK] = play_battle_mark;
  t[EVT_BATTLE_TO_END] = play_battle_to_end;
  t[EVT_LINK_SET] = play_link_set;
  t[EVT_DRAW] = play_draw;
  t[EVT_DECK_TOP_TO_GRAVE] = play_deck_top_to_grave;
  t[EVT_DECK_TOP_REMOVE] = play_deck_top_remove;
  t[EVT_DECK_TO_HAND] = play_deck_to_hand;
  t[EVT_DECK_TAKE] = play_carried<apply_deck_take>;
  t[EVT_DECK_TO_ZONE] = play_deck_to_zone;
  t[EVT_DECK_TO_GRAVE] = play_deck_to_grave;
  t[EVT_DECK_TO_REMOVED] = play_deck_to_removed;
  t[EVT_DECK_PUT_TOP] = play_deck_put_top;
  t[EVT_DECK_PUT_BOTTOM] = play_carried<apply_deck_put_bottom>;
  t[EVT_DECK_CARD_TO_TOP] = play_deck_card_to_top;
  t[EVT_ZONE_CLEAR_CARD] = play_zone_clear_card;
  t[EVT_ZONE_TO_REMOVED] = play_zone_to_removed;
  t[EVT_GRAVE_ADD] = play_carried<apply_grave_add>;
  t[EVT_REMOVED_ADD] = play_carried<apply_removed_add>;
  t[EVT_ZONE_TO_HAND] = play_zone_to_hand;
  t[EVT_ZONE_TO_DECK] = play_zone_to_deck;
  t[EVT_ZONE_MOVE] = play_zone_move;
  t[EVT_ZONE_SWAP] = play_zone_swap;
  t[EVT_LINK_ADD] = play_link_add;
  t[EVT_LINK_REMOVE] = play_link_remove;
  t[EVT_ZONE_COUNTER] = play_zone_counter;
  t[EVT_COUNTER_SET] = play_counter_set;
  t[EVT_LINK_CLEAR] = play_link_clear;
  t[EVT_LINK_CLEAR_2] = play_link_clear;
  t[EVT_SUMMONED] = play_summoned;
  t[EVT_ZONE_USE_FLAG] = play_zone_use_flag;
  t[EVT_ZONE_SET_CARD] = play_zone_set_card;
  t[EVT_ZONE_TO_GRAVE] = play_zone_to_grave;
  t[EVT_CHAIN_NEGATE] = play_chain_negate;
  t[EVT_HAND_TO_GRAVE] = play_hand_to_grave;
  t[EVT_HAND_TO_REMOVED] = play_hand_to_removed;
  t[EVT_HAND_TAKE] = play_carried<apply_hand_take>;
  t[EVT_HAND_TO_DECK] = play_hand_to_deck;
  t[EVT_HAND_EXCHANGE] = play_hand_exchange;
  t[EVT_HAND_ADD] = play_carried<apply_hand_add>;
  t[EVT_HAND_TO_GRAVE_MARKED] = play_hand_to_grave_marked;
  t[EVT_HAND_TO_REMOVED_MARKED] = play_hand_to_removed_marked;
  t[EVT_GRAVE_TO_DECK_TOP] = play_grave_to_deck_top;
  t[EVT_GRAVE_TO_DECK_BOTTOM] = play_grave_to_deck_bottom;
  t[EVT_GRAVE_TO_HAND] = play_grave_to_hand;
  t[EVT_GRAVE_TAKE] = play_carried<apply_grave_take>;
  t[EVT_GRAVE_TO_REMOVED] = play_grave_to_removed;
  t[EVT_GRAVE_TOP_TO_DECK] = play_grave_top_to_deck;
  t[EVT_GRAVE_PUT] = play_carried<apply_grave_add>;
  t[EVT_EXTRA_TAKE] = play_carried<apply_extra_take>;
  t[EVT_EXTRA_TO_GRAVE] = play_extra_to_grave;
  t[EVT_REMOVED_TO_GRAVE] = play_removed_to_grave;
  return t;
}

constexpr std::array<EventHandler, kLastEventCode + 1> kEngineHandlers = build_engine_handlers();

// Each code is filled from the side that plays it, engine or screen. Codes played by neither, and
// code 0, keep the entry the table was created with.
EventHandlerTable build_default_table() {
  EventHandlerTable table;
  for (u16 code = 1; code <= kLastEventCode; ++code) {
    switch (event_played_by(code)) {
      case EventPlayer::Engine: table.handler[code] = engine_event_handler(code); break;
      case EventPlayer::Screen: table.handler[code] = screen_event_handler(code); break;
      case EventPlayer::None: break;
    }
  }
  return table;
}

}  // namespace

// Changes life points within the 16-bit field. The sum is made as an int and clamped before it is
// stored: 500 - 800 gives 0 instead of wrapping to a huge total, and 65000 + 1000 stops at 65535.
void duel_apply_lp_change(Duel& duel, int player, int change) {
  duel.figures_edited();
  u16& points = duel.rec.player(player).life_points;
  points = static_cast<u16>(std::clamp(points + change, 0, 0xFFFF));
}

// Null both for a code past the table and for a code without an engine handler, so callers need
// one test for the two cases.
EventHandler engine_event_handler(u16 code) {
  return code < kEngineHandlers.size() ? kEngineHandlers[code] : nullptr;
}

const EventHandlerTable& default_event_handlers() {
  // Built on the first call and shared by all later ones; the language guarantees a single
  // initialisation even with several threads.
  static const EventHandlerTable table = build_default_table();
  return table;
}

}  // namespace engine
