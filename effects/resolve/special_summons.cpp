// The machines whose effect special summons monsters: from the hand, the
// deck, the extra deck or a graveyard, tokens made for the effect, several
// monsters one after another, or a fresh set of monsters after the field was
// emptied. A summon has finished when the machine is called again.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "effects/fusion/fusion.h"
#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/duel_text.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/state/battle_record.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/duel_random.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// Message numbers handed to the tell and ask calls. The entries do not stand in numeric order, and
// each carries its own value, so a new one must be given a number explicitly as well.
enum Text : u32 {
  kNothingToPick = 21,
  kPickSpellsToSet = 32,
  kSummonAnother = 35,  // "Special summon another monster from your hand?"
  kPickHandMonsterOfType = 36,  // "Choose a %s monster in your hand to special summon."
  kPickFromHandOrDeck = 25,
  kPickFusion = 26,
  kSummonFromDeck = 47,
  kPickMonsterFromDeck = 48,
  kSummonCopy = 52,
  kSummonCopyAndDamage = 53,
  kPickHandMonster = 73,
  kPickNonMonsters = 75,
  kReviveMaterials = 89,
  kPickMonsterToHide = 121,  // "Select one of your monsters."
  kLastingEffectSet = 162,
  kOpponentChose = 264,
};

// Bit 16 * player + zone stands for one monster zone, so 0x1F covers zones 0-4 of player 0 and
// 0x1F0000 those of player 1. Zone 2 of player 1 is bit 18.
constexpr u32 kBothFields = 0x1F001F;

// Where a summoned card comes from.
enum Source : int { kToken = 0, kFromHand = LOC_HAND, kFromExtra = LOC_EXTRA_DECK, kFromDeck = LOC_DECK, kFromGrave = LOC_GRAVEYARD };

// summon (player, source, index; forced, kind): the summon asks the position.
int summon(Duel& duel, int player, CardWord card, Source source, int index, bool forced, u16 kind) {
  // The engine call takes forced and kind ahead of source and index, unlike this wrapper. What
  // index means depends on the source: for the hand it is the position in the hand, for a deck,
  // extra deck or graveyard the player whose pile holds the card, and for a token 0. That player
  // may differ from the one who summons.
  return summon_start_special(duel, player, card, forced, kind, source, index);
}
// summon-pos (player, source, index; forced, position, kind).
int summon_pos(Duel& duel, int player, CardWord card, Source source, int index, bool forced, bool defence, u16 kind) {
  // The same reordering as in summon, with the position given by the caller instead of being
  // asked. True for defence means defence position, false attack position.
  return summon_start_special_pos(duel, player, card, forced, defence, kind, source, index);
}

// Sets both bans together. The two effects that use it call it on their negated path as well, so a
// negated link still costs the player his summons.
void forbid_summons(Duel& duel, int player) {
  duel_set_player_flag(duel, player, turn_status::kCannotNormalSummon, true);
  duel_set_player_flag(duel, player, turn_status::kCannotSpecialSummon, true);
}
int free_zones(const Duel& duel, int player) { return zone_count_free_monster_zones(duel, player); }
// Negative when no zone is free; callers test this before they use it as a zone. The effects that
// must know where a monster lands read it just before starting the summon, because afterwards the
// first free zone is a different one.
int first_free_zone(const Duel& duel, int player) { return zone_first_free_monster_zone(duel, player); }
// Word 0 holds a plain answer such as yes or no, an index or a card. A whole card word needs words
// 0 and 1, as opponent_may_revive puts them together.
u16 request_answer(const Duel& duel, int word = 0) { return duel.rec.state.request.result[static_cast<std::size_t>(word)]; }
// A card index of 0 means no card, so this is false when the player closed the choice without
// picking.
bool picked_something(const Duel& duel) { return card_word_index(resolve_picked(duel)) != 0; }
ZoneRef ref_of(int player, int zone) { return make_zone_ref(player, zone); }

// The top card of the player's deck is shown (turned over unless a card-762
// link already shows it).
void show_deck_top(Duel& duel, int player) {
  // Reads the first entry without looking at the count, so the caller must have found the deck not
  // empty. Both reveal effects test deck_count just before the call.
  const CardWord top = duel.rec.player(player).deck[0];
  evt_show_card_info(duel, player, card_word_index(top));
  if (player_find_reveal_link(duel, player, top) <= 0)
    resolve_post(duel, EVT_PILE_TOP_FLIP, player, card_word_number(duel, top), LOC_DECK);
  resolve_wait(duel, player, 30);
}

// The card still lies in the player's deck.
bool in_deck(const Duel& duel, int player, CardWord card) {
  // Looks the card up by its handle, which tells this one card from other copies with the same
  // index. The result packs the player in bit 0 and the location in bits 8-15, so a card that
  // changed decks or went to the hand fails the test.
  const u32 found = duel_find_card_by_handle(duel, card_word_handle(card));
  return found != kCardNotFound && static_cast<int>(found & 1) == player && ((found >> 8) & 0xFF) == LOC_DECK;
}

// A graveyard card kept by the link over two work words, still in the player's graveyard.
bool still_in_grave(const Duel& duel, int player, CardWord card) {
  // The index test comes first so that work words left at zero count as no card and are never
  // looked up as a handle. Position 0 in the graveyard is a hit, hence >= 0.
  return card_word_index(card) != 0 && grave_find_handle(duel, player, card_word_handle(card)) >= 0;
}

// ---- from the deck, hand or extra deck by choice -------------------------------------------

u16 fusion_from_extra_deck(Duel& duel, ChainLink& link, ChainLink*) {
  // Like the other machines here, this runs one step per call, and the value returned is the step
  // for the next call. A step without a case of its own, such as kResolveAfterEvents, ends in the
  // default branch.
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (duel.rec.player(p).extra_deck_count == 0 || !resolve_may_special_summon(duel, p)) return kResolveDone;
      // The CPU's pick is made at once, so it skips the choice window of step 2. Both paths meet
      // at step 3, which reads the result through resolve_picked.
      if (resolve_cpu(duel, p)) {
        resolve_cpu_pick(duel, p, link_card_index(link));
        return kResolveStep3;
      }
      resolve_tell(duel, p, kPickFusion);
      return kResolveStep2;
    case kResolveStep2: open_card_choice(duel, p, kChoiceOnePick, card::kPay5000ExtraSummon, 0); return kResolveStep3;
    case kResolveStep3:
      // Closing the window without a pick summons nothing and still leaves by the normal way out.
      // The index p names whose extra deck the card leaves.
      if (picked_something(duel)) summon_pos(duel, p, resolve_picked(duel), kFromExtra, p, true, false, 0);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// One machine for six cards. The number of the card being resolved goes to the candidate search
// and to the choice window alike, so what may be picked depends on that number and not on anything
// in this function.
u16 deck_monster_of_attribute(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const CardNumber number = eff_link_number(duel, link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (!resolve_may_special_summon(duel, p)) return kResolveDone;
      // Only a human is told that there is nothing to pick. Neither way out reaches step 6, so the
      // deck is not shuffled when the search found nothing.
      if (resolve_candidates(duel, p, number) == 0) {
        if (resolve_cpu(duel, p)) return kResolveDone;
        resolve_tell(duel, p, kNothingToPick);
        return kResolveAfterEvents;
      }
      // With a pick made, the CPU jumps past both the question and the window to step 4. Without
      // one the effect ends here.
      if (resolve_cpu(duel, p)) return resolve_cpu_pick(duel, p, link_card_index(link)) ? kResolveStep4 : kResolveDone;
      eff_ask(duel, kSummonFromDeck, DLG_YES_NO);
      return kResolveStep2;
    case kResolveStep2: return resolve_answered_yes(duel) ? kResolveStep3 : kResolveDone;
    case kResolveStep3: open_card_choice(duel, p, kChoiceOnePick, number, 0); return kResolveStep4;
    case kResolveStep4: return kResolveStep5;
    case kResolveStep5:
      if (picked_something(duel)) summon_pos(duel, p, resolve_picked(duel), kFromDeck, p, true, false, 0);
      return kResolveStep6;
    // The shuffle has a step of its own so that it runs after the summon has finished. Step 5
    // leads here without a pick too.
    case kResolveStep6: resolve_shuffle_deck(duel, p); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// Summons a monster from the deck that fits a value the link carries. It insists on exactly one
// target entry, since work word 1 is read as that value on every call.
u16 deck_monster_at_level(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || link_target_count(link) != 1) return kResolveDone;
  const int p = link_player(link);
  // The same value must go to the candidate test and to the window. If they differed, the window
  // could open on a list the test never checked.
  const int value = link_work(link, 1);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (!resolve_may_special_summon(duel, p) || resolve_candidates(duel, p, card::kTributeLevelUpPyre, value) == 0)
        return kResolveDone;
      resolve_tell(duel, p, kPickMonsterFromDeck);
      return kResolveStep2;
    case kResolveStep2:
      open_card_choice(duel, p, kChoiceOnePick, card::kTributeLevelUpPyre, value);
      return kResolveStep3;
    case kResolveStep3:
      // Uses summon and not summon_pos, so the position is asked for. The shuffle in step 5
      // follows whether or not a card was picked.
      if (picked_something(duel)) summon(duel, p, resolve_picked(duel), kFromDeck, p, true, 0);
      return kResolveStep5;
    case kResolveStep5: resolve_shuffle_deck(duel, p); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// Summons from the extra deck and then ties the new monster to this card with a countdown link.
// The zone has to survive from one step to the next, so it is kept in the resolve counter.
u16 extra_deck_monster_linked(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (!resolve_may_special_summon(duel, p) || resolve_candidates(duel, p, card::kFlipExtraDeckSummon) == 0)
        return kResolveDone;
      if (resolve_cpu(duel, p)) {
        resolve_cpu_pick(duel, p, link_card_index(link));
        return kResolveStep5;
      }
      resolve_tell(duel, p, kPickFusion);
      return kResolveStep4;
    case kResolveStep4: open_card_choice(duel, p, kChoiceOnePick, card::kFlipExtraDeckSummon, 0); return kResolveStep5;
    case kResolveStep5: {
      // The zone is read before the summon because the monster is expected in the first free one.
      // Step 7 could no longer find it this way, as that zone is then taken.
      const int zone = first_free_zone(duel, p);
      if (!picked_something(duel) || zone < 0) return kResolveDone;
      set_resolve_counter(duel, zone);
      summon(duel, p, resolve_picked(duel), kFromExtra, p, true, 0);
      return kResolveStep7;
    }
    // An empty zone means that the summon did not take place, and then no link is added.
    case kResolveStep7:
      if (zone_occupied(duel, p, resolve_counter(duel)))
        zone_add_link(duel, p, link_card_index(link), ref_of(p, resolve_counter(duel)),
                      make_link_info(LINK_LINGERING_COUNTDOWN));
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// Serves two moments of the same card. With its source on the field it leaves a lasting link on
// the player and ends; with the source off the field it runs the steps that bring a monster from
// the deck.
u16 lasting_then_deck_monster(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  if (link_source_kind(link) != SOURCE_OFF_FIELD) {
    zone_add_player_link(duel, p, link_card_index(link), make_link_info(LINK_LINGERING));
    resolve_tell(duel, p, kLastingEffectSet);
    return kResolveDone;
  }
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (!resolve_may_special_summon(duel, p) || resolve_candidates(duel, p, card::kRecurringDeckSummon1500) == 0)
        return kResolveDone;
      // The lasting links are taken away only after the test above has passed. When the player may
      // not summon or has no candidate, they stay in place.
      zone_remove_player_links(duel, p, card::kRecurringDeckSummon1500, false);
      resolve_tell(duel, p, kPickMonsterFromDeck);
      return kResolveStep2;
    case kResolveStep2:
      open_card_choice(duel, p, kChoiceOnePick, card::kRecurringDeckSummon1500, 0);
      return kResolveStep3;
    case kResolveStep3:
      if (picked_something(duel)) summon(duel, p, resolve_picked(duel), kFromDeck, p, true, 0);
      return kResolveStep5;
    case kResolveStep5: resolve_shuffle_deck(duel, p); return kResolveDone;
    default: return kResolveDone;
  }
}

// The CPU's choice for card::kSummonNamedPairFromDeck: the first candidate of
// these cards, in order; else its own judgement.
void cpu_pick_summoned_partner(Duel& duel, int p, u16 card_index) {
  // The wanted card is the outer loop, so the order of preference beats the order of the list. If
  // the list holds kNormalWyrm800 at 0 and kDeckCalledPsion1650 at 1, the cursor goes to 1.
  for (CardNumber wanted : {card::kDeckCalledPsion1650, card::kNormalWyrm800Reprint, card::kNormalWyrm800})
    for (int i = 0; i < choice_count(duel); ++i)
      if (card_number_of(duel, choice_card(duel, i)) == wanted) {
        // Moving the cursor is the whole result: the function returns nothing, and the machine
        // reads the choice afterwards with resolve_picked.
        set_choice_cursor(duel, i);
        return;
      }
  duel.io.rules->cpu_choose_candidate(duel, p, card_index, 0);
}

// Summons one monster that may lie in the hand or in the deck. The two places need a different
// source and index, and only the deck needs a shuffle, so where the card came from is remembered
// in the resolve flags.
u16 hand_or_deck_monster(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (eff_check_activation_condition(duel, link, below, 0) == 0) return kResolveDone;
      // This call also fills the choice list that cpu_pick_summoned_partner walks, so it has to
      // come before the CPU branch.
      if (resolve_candidates(duel, p, card::kSummonNamedPairFromDeck) == 0) {
        if (resolve_cpu(duel, p)) return kResolveDone;
        resolve_tell(duel, p, kNothingToPick);
        return kResolveAfterEvents;
      }
      if (resolve_cpu(duel, p)) {
        cpu_pick_summoned_partner(duel, p, link_card_index(link));
        return kResolveStep3;
      }
      resolve_tell(duel, p, kPickFromHandOrDeck);
      return kResolveStep2;
    case kResolveStep2:
      open_card_choice(duel, p, kChoiceOnePick, card::kSummonNamedPairFromDeck, 0);
      return kResolveStep3;
    case kResolveStep3: {
      const CardWord card = resolve_picked(duel);
      const bool from_deck = resolve_picked_from_deck(duel);
      // Stored for step 4, which runs after the summon, when the pick can no longer be relied on
      // to tell where the card lay: 1 for the deck, 0 for the hand.
      set_resolve_flags(duel, from_deck ? 1 : 0);
      if (card_word_index(card) == 0) return kResolveDone;
      if (from_deck) {
        // From the deck the index is the player, from the hand it is the card's position, looked
        // up anew here. A hand card that is not found is skipped and the machine goes on to step
        // 4.
        summon(duel, p, card, kFromDeck, p, true, 1);
      } else if (const int at = hand_find_card(duel, p, card); at >= 0) {
        summon(duel, p, card, kFromHand, at, true, 1);
      }
      return kResolveStep4;
    }
    case kResolveStep4:
      if (resolve_flags(duel) == 1) resolve_shuffle_deck(duel, p);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// Summons the first candidate from the deck without asking anyone, then bans the player from
// further summons. A negated link skips the summon but still sets the ban.
u16 first_candidate_then_no_summons(Duel& duel, ChainLink& link, ChainLink*) {
  const int p = link_player(link);
  if (link_negated(link)) {
    forbid_summons(duel, p);
    return kResolveDone;
  }
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (!resolve_may_special_summon(duel, p) || player_status(duel, p, turn_status::kSummonedThisTurn) ||
          resolve_candidates(duel, p, card::kHalfLifeForViper) == 0)
        return kResolveDone;
      return kResolveStep2;
    case kResolveStep2:
      // The search is repeated because it fills the choice list whose entry 0 is read on the next
      // line. The count above zero is what makes that entry valid.
      if (resolve_candidates(duel, p, card::kHalfLifeForViper) > 0)
        summon(duel, p, duel.rec.choice_list.entries[0], kFromDeck, p, true, 0);
      return kResolveStep3;
    case kResolveStep3: resolve_shuffle_deck(duel, p); return kResolveStep4;
    // The ban waits for a step of its own so that the effect's own summon is over before special
    // summons are forbidden.
    case kResolveStep4: forbid_summons(duel, p); return kResolveDone;
    default: return kResolveDone;
  }
}

// The card each of them brings out of the deck (card::kEquipTributeSummon through its field
// effect).
CardNumber deck_partner_of(CardNumber number) {
  // The default serves kAttachedTrapSummonWyrm, and it also catches every number not named above.
  // A new card routed to partner_from_deck needs its own case or it brings out this partner.
  switch (number) {
    case card::kAttachedTrapSummonSeraph: return card::kDeckCalledStorm800;
    case card::kEquipTributeSummon: return card::kDeckCalledUndead1600;
    default: return card::kDeckCalledPhantom2400;
  }
}

// Brings one fixed card out of the deck, chosen by the number of the card being resolved. It works
// for the acting player of the link, whereas most machines here use link_player.
u16 partner_from_deck(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int a = link_acting_player(link);
  const CardNumber partner = deck_partner_of(eff_link_number(duel, link));
  switch (resolve_step(duel)) {
    case kResolveStart:
      return deck_count_number(duel, a, partner) > 0 && resolve_may_special_summon(duel, a) ? kResolveStep2
                                                                                            : kResolveDone;
    case kResolveStep2: {
      // A reference into the duel record, not a copy: deck_find_card writes the card it finds
      // straight into the chain's effect_card, and the summon reads it from there.
      CardWord& card = duel.rec.chain.effect_card;
      // The count in the first step proves only that a copy was there then. The search in this
      // call supplies the actual card word and ends the effect if none is left.
      if (!deck_find_card(duel, a, card_index_of(duel, partner), card)) return kResolveDone;
      summon(duel, a, card, kFromDeck, a, true, 1);
      return kResolveStep3;
    }
    case kResolveStep3: resolve_shuffle_deck(duel, a); return kResolveDone;
    default: return kResolveDone;
  }
}

// card::kBattleDeathBurnCopies, card::kBattleDeathHealCopies and card::kFlipSummonsCopy summon
// copies of themselves from the deck, asking before each one.
u16 own_copies_from_deck(Duel& duel, ChainLink& link, ChainLink*) {
  // Steps 2 and 3 ask for the first copy, steps 5 and 6 for each further one, and step 4 summons.
  // The ending depends on which pair stopped: step 7 when no copy was summoned, step 8 with a
  // shuffle once one was.
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const CardNumber number = eff_link_number(duel, link);
  const int step = resolve_step(duel);
  // Asks about the next copy and goes on to the step after the current one. Step values count
  // downwards, so step - 1 turns step 2 into step 3 and step 5 into step 6. With no free zone or
  // no copy left it returns the ending given as none.
  const auto ask = [&](u16 none) -> u16 {
    if (free_zones(duel, p) == 0 || resolve_candidates(duel, p, number) == 0) return none;
    resolve_ask_yes_no(duel, link, number == card::kBattleDeathBurnCopies ? kSummonCopyAndDamage : kSummonCopy, true,
                       number);
    return static_cast<u16>(step - 1);
  };
  switch (step) {
    case kResolveStart:
      // The 500 damage or the 1000 life points come before any test of the summon, so they apply
      // even when no copy can follow.
      if (number == card::kBattleDeathBurnCopies) duel_damage_lp(duel, link_opponent(link), 500);
      if (number == card::kBattleDeathHealCopies) duel_gain_lp(duel, p, 1000);
      return kResolveStep2;
    case kResolveStep2:
      if (!resolve_may_special_summon(duel, p)) return kResolveDone;
      // Only the human gets the message. A CPU without copies goes on, and ask then sends it to
      // step 7, which closes the batch that was just opened.
      if (!resolve_cpu(duel, p) && resolve_candidates(duel, p, number) == 0) {
        resolve_tell(duel, p, kNothingToPick);
        return kResolveAfterEvents;
      }
      // From here on each path has to leave through step 7 or 8, since those two close the batch.
      // The exits above come before it is opened.
      chain_begin_trigger_batch(duel);
      return ask(kResolveStep7);
    case kResolveStep5: return ask(kResolveStep8);
    case kResolveStep3:
    case kResolveStep6:
      // Step 3 is the first question, so a refusal there leaves the deck unshuffled. At step 6 a
      // copy has already left the deck, and the ending must be the one that shuffles.
      if (!resolve_answered_yes(duel)) return step == kResolveStep3 ? kResolveStep7 : kResolveStep8;
      if (!deck_find_card(duel, p, link_card_index(link), duel.rec.chain.effect_card))
        return step == kResolveStep3 ? kResolveStep7 : kResolveStep8;
      return kResolveStep4;
    case kResolveStep4:
      // This card brings out a single copy, in defence position, and goes directly to the shuffle.
      // The other two return to step 5 for another question.
      if (number == card::kFlipSummonsCopy) {
        summon_pos(duel, p, duel.rec.chain.effect_card, kFromDeck, p, false, true, 0);
        return kResolveStep8;
      }
      // The two comparisons give each card its own terms: kBattleDeathBurnCopies summons forced
      // and in attack position, kBattleDeathHealCopies not forced and in defence position.
      summon_pos(duel, p, duel.rec.chain.effect_card, kFromDeck, p, number == card::kBattleDeathBurnCopies,
                 number == card::kBattleDeathHealCopies, 0);
      return kResolveStep5;
    case kResolveStep7: chain_end_trigger_batch(duel); return kResolveDone;
    case kResolveStep8:
      resolve_shuffle_deck(duel, p);
      chain_end_trigger_batch(duel);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// A hand monster card::kSummonTwoKnightsFromHand may summon: a knight not
// summoned only by its own rule.
bool summonable_knight(const Duel& duel, u16 card) {
  // An empty place in the hand reads as 0 and must be ruled out before the card's type is looked
  // up.
  return card != 0 && card_type(duel, card) == monster_type::kKnight && !card_is_special_summon_only(duel, card);
}
// Returns the lowest fitting position or -1. Here fits receives the card, while the test given to
// hand_pick receives the position. The count is capped at kHandCapacity so that the loop stays
// within that many places.
int first_fitting_hand_card(const Duel& duel, int player, auto fits) {
  for (int i = 0; i < std::min<int>(duel.rec.player(player).hand_count, kHandCapacity); ++i)
    if (fits(resolve_hand_card(duel, player, i))) return i;
  return -1;
}

// Summons up to two knights from the hand. The resolve counter holds how many are done; it decides
// between a plain message before the first and a real question before the second.
u16 two_of_type_from_hand(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const auto fits = [&](u16 card) { return summonable_knight(duel, card); };
  // The step is a local copy so that the start can prepare the series and run on as step 2 in the
  // same call. The batch is open by then, so later exits go to step 5 and not straight to the end.
  int step = resolve_step(duel);
  if (step == kResolveStart) {
    set_resolve_counter(duel, 0);
    chain_begin_trigger_batch(duel);
    step = kResolveStep2;
  }
  switch (step) {
    case kResolveStep2:
      // Nothing left to summon ends the series (the pick would wait for ever).
      if (eff_check_activation_condition(duel, link, below, 0) == 0 || !resolve_may_special_summon(duel, p) ||
          first_fitting_hand_card(duel, p, fits) < 0)
        return kResolveStep5;
      // For the first knight a human sees only an instruction with the type name filled in, and
      // the CPU sees nothing. The yes or no question belongs to the second.
      if (resolve_counter(duel) == 0) {
        if (!resolve_cpu(duel, p)) {
          std::string text;
          duel_text_format_s(duel.cards(), text, TextId{kPickHandMonsterOfType},
                             duel.cards().dlg_text(TEXT_TYPE_NAME_BASE + monster_type::kKnight));
          duel_ask(duel, text, DLG_OK);
        }
      } else {
        resolve_ask_yes_no(duel, link, kSummonAnother, true);
      }
      return kResolveStep3;
    case kResolveStep3: {
      // The first summon is not asked for (its message only tells).
      if (resolve_counter(duel) > 0 && !resolve_answered_yes(duel)) return kResolveStep5;
      int index = -1;
      if (resolve_cpu(duel, p)) {
        index = first_fitting_hand_card(duel, p, fits);
      } else {
        // Cancelling goes back to step 2, which shows the message again; it does not give up the
        // summon.
        if (eff_cancel_pressed(duel)) return kResolveStep2;
        index = resolve_pointed_hand_card(duel, target_mask::kHand);
        // The confirm is taken last, only when the pointer is on a card that fits. In all other
        // cases the step repeats and waits for the next call.
        if (index < 0 || !fits(resolve_hand_card(duel, p, index)) || !eff_take_confirm(duel)) return kResolveStep3;
      }
      if (index < 0) return kResolveStep5;
      summon(duel, p, duel.rec.player(p).hand[static_cast<std::size_t>(index)], kFromHand, index, true, 0);
      return kResolveStep4;
    }
    case kResolveStep4:
      set_resolve_counter(duel, resolve_counter(duel) + 1);
      // After the first summon the counter is 1 and the series goes round again; after the second
      // it is 2 and the batch is closed.
      return resolve_counter(duel) < 2 ? kResolveStep2 : kResolveStep5;
    case kResolveStep5: chain_end_trigger_batch(duel); return kResolveDone;
    default: return kResolveDone;
  }
}

// ---- from a graveyard -----------------------------------------------------------------------------

u16 revive_with_link(Duel& duel, ChainLink& link, ChainLink* below) {
  const int p = link_player(link);
  // Two cards share this machine. Only kReviveFromEitherGrave goes on to step 2 and stays linked
  // to the monster; the other is finished after the summon.
  const bool linked = eff_link_number(duel, link) == card::kReviveFromEitherGrave;
  if (resolve_step(duel) == kResolveStart) {
    // The target count of 2 stands for one card, as its 32-bit word takes up work words 1 and 2.
    if (link_negated(link) || eff_check_activation_condition(duel, link, below, 0) == 0 ||
        link_target_count(link) != 2)
      return kResolveDone;
    const CardWord card = link_work_pair(link, 1);
    // The card may lie in the opponent's graveyard. Its owner names the graveyard it leaves, while
    // p is the one who gets the monster.
    const int owner = card_word_owner(card);
    const int zone = first_free_zone(duel, p);
    // 0xFF marks that no zone was free. It is not below kMonsterZoneCount, so step 2 then adds no
    // link.
    set_resolve_counter(duel, zone < 0 ? 0xFF : zone);
    // Here a position counts as found only above 0, unlike the result of grave_find_handle, where
    // 0 is already a hit.
    if (zone >= 0 && duel_special_summon_allowed(duel, p) && grave_position_of(duel, owner, card) > 0)
      summon(duel, p, card, kFromGrave, owner, true, 0);
    return linked ? kResolveStep2 : kResolveAfterEvents;
  }
  // The link holds only when the summon took place.
  const int zone = resolve_counter(duel);
  // Being occupied is not enough: the handle in the zone must be that of the revived card, or the
  // link would be tied to some other monster standing there.
  if (resolve_step(duel) == kResolveStep2 && zone < kMonsterZoneCount &&
      card_word_handle(zone_record(duel, p, zone).card) == card_word_handle(link_work_pair(link, 1)) &&
      zone_occupied(duel, p, zone))
    zone_add_link(duel, p, link_card_index(link), ref_of(p, zone), make_link_info(LINK_CARD_PARAM));
  return kResolveDone;
}

// Revives a monster and binds this card to it, by a hold link for kBoundRevivalTrap and as an
// equip card otherwise. The card must still be in place at every step, because its own zone is one
// end of the bond.
u16 revive_and_attach(Duel& duel, ChainLink& link, ChainLink*) {
  if (!link_in_place(duel, link)) return kResolveDone;
  const int p = link_player(link);
  const ZoneRef own = ref_of(p, link_zone(link));
  switch (resolve_step(duel)) {
    case kResolveStart: {
      const CardWord card = link_work_pair(link, 1);
      if (link_negated(link) || link_target_count(link) != 2 || !still_in_grave(duel, p, card) ||
          !resolve_may_special_summon(duel, p)) {
        // When nothing can be revived, an equip card has no monster to sit on and is marked to go
        // to the graveyard. A card that is not an equip card gets no such mark here.
        if (card_is_equip_card(duel, link_card_index(link))) link.info |= chain_info::kToGrave;
        return kResolveDone;
      }
      chain_begin_trigger_batch(duel);
      const int zone = summon_pos(duel, p, card, kFromGrave, p, true, false, 0);
      // The call returns the zone used, or a negative value when there is none, so no guess at the
      // first free zone is needed. 0xFF again stands for none.
      set_resolve_counter(duel, zone < 0 ? 0xFF : zone);
      return kResolveStep2;
    }
    case kResolveStep2: {
      const int zone = resolve_counter(duel);
      // The bond is made one step after the summon, when the monster is really in its zone.
      // Without a monster there the card is bound to nothing.
      if (zone < kMonsterZoneCount && zone_occupied(duel, p, zone)) {
        if (eff_link_number(duel, link) == card::kBoundRevivalTrap) {
          zone_add_link(duel, p, own, ref_of(p, zone), make_link_info(LINK_CARD_HOLD_6));
        } else {
          zone_equip(duel, p, own, ref_of(p, zone));
        }
      }
      return kResolveStep3;
    }
    case kResolveStep3: chain_end_trigger_batch(duel); return kResolveDone;
    default: return kResolveDone;
  }
}

// Revives the card that set off the trigger, described by the link's data: handle in bits 0-7,
// summoning player in bit 8, defence position in bit 13. Data 0x2105 means handle 5, player 1,
// defence position.
u16 revive_trigger_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const u32 data = link.data & 0xFFFF;
  // The handle is looked up again at resolution, so a card no longer in a graveyard is not found
  // and the effect ends. The holder found here names the graveyard, which need not be the
  // summoning player's.
  const auto found = resolve_grave_card(duel, static_cast<CardHandle>(data & 0xFF));
  const int player = (data >> 8) & 1;
  if (!found || !resolve_may_special_summon(duel, player)) return kResolveDone;
  summon_pos(duel, player, found->card, kFromGrave, found->holder, true, (data >> 13) & 1, 0);
  return kResolveAfterEvents;
}

// Revives a card known only by its handle, kept in the low byte of work word 1. That is why one
// target entry is expected, not the two that a full card word takes.
u16 revive_handle(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  if (resolve_step(duel) != kResolveStart || link_target_count(link) != 1 || !resolve_may_special_summon(duel, p))
    return kResolveDone;
  const auto found = resolve_grave_card(duel, static_cast<CardHandle>(link_work(link, 1) & 0xFF));
  if (!found) return kResolveDone;
  summon(duel, p, found->card, kFromGrave, found->holder, true, 0);
  return kResolveAfterEvents;
}

// Offers the opponent a monster from his own graveyard. Everything goes through requests to that
// player, so there is no separate branch for the CPU.
u16 opponent_may_revive(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (resolve_candidates(duel, o, card::kGraveSummonOffer) == 0 || !resolve_may_special_summon(duel, o))
        return kResolveDone;
      req_yes_no(duel, o, card::kGraveSummonOffer);
      return kResolveStep2;
    case kResolveStep2:
      if (request_answer(duel) == 0) return kResolveDone;
      // The yes just read still stands in word 0. Clearing both words keeps it from being taken
      // for part of a card if the next request leaves them untouched; a zero card is then refused
      // by still_in_grave.
      duel.rec.state.request.result[0] = duel.rec.state.request.result[1] = 0;
      req_choose_candidate(duel, o, link_card_index(link), 0);
      return kResolveStep3;
    case kResolveStep3: {
      // Word 0 is the low half and word 1 the high half of the card word: 0x1234 and 0x0005 give
      // 0x00051234.
      const CardWord card = request_answer(duel, 0) | static_cast<u32>(request_answer(duel, 1)) << 16;
      if (still_in_grave(duel, o, card)) summon(duel, o, card, kFromGrave, o, true, 0);
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

// The order here is the order in which revive_three summons them, one for each value of its
// counter.
constexpr std::array<CardNumber, 3> kTrio{card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400};

// Revives a fixed trio, but only when all three cards lie in the graveyard and three zones are
// free. Otherwise it does nothing at all, not even a part of the set.
u16 revive_three(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int a = link_acting_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: {
      CardWord found = 0;
      // Only whether each card is found matters here; the word written to found is overwritten by
      // each search and not used afterwards.
      const bool all = std::ranges::all_of(
          kTrio, [&](CardNumber n) { return grave_find_card(duel, a, card_index_of(duel, n), found) != 0; });
      if (free_zones(duel, a) < 3 || !duel_special_summon_allowed(duel, a) || !all) return kResolveDone;
      set_resolve_counter(duel, 0);
      chain_begin_trigger_batch(duel);
      // Falls through so that the first of the three is summoned in the same call that made the
      // tests.
      [[fallthrough]];
    }
    case kResolveStep2: {
      const int n = resolve_counter(duel);
      CardWord card = 0;
      // Each card is searched for again when its turn comes. One that has left the graveyard in
      // the meantime is passed over, and the counter still moves on, so the series ends after
      // three rounds.
      if (n < 3 && grave_find_card(duel, a, card_index_of(duel, kTrio[static_cast<std::size_t>(n)]), card))
        summon(duel, a, card, kFromGrave, a, true, 0);
      set_resolve_counter(duel, n + 1);
      return n + 1 < 3 ? kResolveStep2 : kResolveStep3;
    }
    case kResolveStep3: chain_end_trigger_batch(duel); return kResolveDone;
    default: return kResolveDone;
  }
}

// Each player gets back one monster from his own graveyard, the turn player first. The two cards
// that share this machine differ in how the monster arrives.
u16 revive_one_each(Duel& duel, ChainLink& link, ChainLink*) {
  const bool flip_summons = eff_link_number(duel, link) == card::kGraveSummonFlip;
  // For kGraveSummonFlip the link made while its source is still on the field does nothing here;
  // the revival belongs to the link with the source off the field.
  if (flip_summons && link_source_kind(link) != SOURCE_OFF_FIELD) return kResolveDone;
  if (link_negated(link)) return kResolveDone;
  const int turn = duel.rec.turn_player();
  switch (resolve_step(duel)) {
    case kResolveStart:
      // Bit 0 is player 0's permission, bit 1 player 1's. Both are read once before the first
      // summon, so that summon cannot change what the second player is allowed.
      set_resolve_flags(duel, (duel_special_summon_allowed(duel, 0) ? 1 : 0) | (duel_special_summon_allowed(duel, 1) ? 2 : 0));
      set_resolve_counter(duel, 0);
      chain_begin_trigger_batch(duel);
      return kResolveStep2;
    case kResolveStep2: {
      // Round 0 gives the turn player, round 1 the other: with turn 1 the results are 0 ^ 1 = 1
      // and then 1 ^ 1 = 0.
      const int p = (resolve_counter(duel) ^ turn) & 1;
      // Player 0's card fills work words 1 and 2, player 1's words 3 and 4.
      const CardWord card = link_work_pair(link, p == 0 ? 1 : 3);
      if (free_zones(duel, p) > 0 && flag_bit(resolve_flags(duel), p) && (card & 0xFFFF) != 0 &&
          still_in_grave(duel, p, card)) {
        if (flip_summons) {
          // The position is asked for, and the summon is forced only for a monster that can be
          // special summoned only. The other card's monster arrives in defence position without a
          // question and is never forced.
          summon(duel, p, card, kFromGrave, p, card_is_special_summon_only(duel, card_word_index(card)), 0);
        } else {
          summon_pos(duel, p, card, kFromGrave, p, false, true, 0);
        }
      }
      return kResolveStep3;
    }
    case kResolveStep3:
      set_resolve_counter(duel, resolve_counter(duel) + 1);
      return resolve_counter(duel) < 2 ? kResolveStep2 : kResolveStep4;
    case kResolveStep4: chain_end_trigger_batch(duel); return kResolveDone;
    default: return kResolveDone;
  }
}

// Returns a monster to the deck and, if its player agrees, summons its materials from the
// graveyard. The materials come back only as a full set.
u16 materials_back_from_grave(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: {
      const auto target = valid_target(duel, link, 0);
      if (!target || eff_filter_ok(duel, link, target->player, target->zone) == 0) return kResolveDone;
      // The card word must be copied before the return below, since the zone cannot be relied on
      // to hold the monster afterwards. Its index goes to work word 2 for the next step.
      const CardWord card = zone_record(duel, target->player, target->zone).card;
      link_work(link, 2) = card_word_index(card);
      zone_return_one_to_deck(duel, link, target->player, target->zone);
      // The return has already been carried out, so a monster owned by the other player, or one
      // not allowed a revival, still leaves the field but brings no materials back.
      return card_word_owner(card) == p && card_word_revival_allowed(duel, card) ? kResolveStep2 : kResolveDone;
    }
    case kResolveStep2: {
      const u16 fusion = link_work(link, 2);
      // A count of 0 means there are no materials to look for. Otherwise the number of candidates
      // must equal it exactly: with three materials and only two in the graveyard, none is
      // summoned.
      const int b = eff_fusion_material_count(duel, fusion);
      if (b == 0 || !duel_special_summon_allowed(duel, p) || free_zones(duel, p) < b ||
          resolve_candidates(duel, p, card::kDefuseMonster, fusion) != b)
        return kResolveDone;
      resolve_ask_yes_no(duel, link, kReviveMaterials, true);
      set_resolve_counter(duel, 0);
      return kResolveStep3;
    }
    case kResolveStep3:
      if (!resolve_answered_yes(duel)) return kResolveDone;
      chain_begin_trigger_batch(duel);
      return kResolveStep4;
    case kResolveStep4: {
      const int n = resolve_counter(duel);
      // Walks the choice list that the search in step 2 filled. Nothing between may run another
      // candidate search, or the entries would no longer be the materials.
      const CardWord card = duel.rec.choice_list.entries[static_cast<std::size_t>(n)];
      // A material that has left the graveyard since the search is skipped, and the remaining ones
      // are still summoned.
      if (still_in_grave(duel, p, card)) summon(duel, p, card, kFromGrave, p, true, 0);
      set_resolve_counter(duel, n + 1);
      return n + 1 < choice_count(duel) ? kResolveStep4 : kResolveStep5;
    }
    case kResolveStep5: chain_end_trigger_batch(duel); return kResolveDone;
    default: return kResolveDone;
  }
}

// ---- tokens -------------------------------------------------------------------------------------------

CardWord token_of(const Duel& duel, CardNumber number, int player) { return make_card_word(card_index_of(duel, number), player); }

// Fills every free monster zone of the player with tokens in defence position, one token per call.
u16 fill_with_tokens(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  if (!duel_special_summon_allowed(duel, p)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart: chain_begin_trigger_batch(duel); return kResolveStep2;
    case kResolveStep2:
      // Step 2 returns to itself, and the free zones are counted afresh each time. With three
      // zones free it summons three times, and the fourth call finds none and closes the batch.
      if (free_zones(duel, p) == 0) return kResolveStep3;
      summon_pos(duel, p, token_of(duel, card::kTidalToken, p), kToken, 0, true, true, 1);
      return kResolveStep2;
    case kResolveStep3: chain_end_trigger_batch(duel); return kResolveDone;
    default: return kResolveDone;
  }
}

// Summons four tokens and then bans the player from summoning. The ban is set on every way out:
// when negated, when the tests fail, and at the end of the series.
u16 four_tokens_then_no_summons(Duel& duel, ChainLink& link, ChainLink*) {
  const int p = link_player(link);
  const int step = resolve_step(duel);
  if (link_negated(link)) {
    forbid_summons(duel, p);
    return kResolveDone;
  }
  if (step == kResolveStart) {
    // Tested at the start only, before the first token. Room for fewer than four means no token at
    // all.
    if (free_zones(duel, p) < 4 || !duel_special_summon_allowed(duel, p) ||
        player_status(duel, p, turn_status::kSummonedThisTurn)) {
      forbid_summons(duel, p);
      return kResolveDone;
    }
    chain_begin_trigger_batch(duel);
  }
  // The step itself counts the tokens. Values run downwards, so the start and steps 2, 3 and 4 are
  // four rounds, and step 5 falls through to the ending. A field that fills up early ends the
  // series as well.
  if (step >= kResolveStep4 && step <= kResolveStart && free_zones(duel, p) > 0) {
    summon_pos(duel, p, token_of(duel, card::kWallToken, p), kToken, 0, true, true, 1);
    return static_cast<u16>(step - 1);
  }
  chain_end_trigger_batch(duel);
  forbid_summons(duel, p);
  return kResolveDone;
}

// ---- monsters from the hand and fresh fields ----------------------------------------------------

// The zones 0-4 of the player named by work words (zone << 8 | player).
u32 zones_of_words(const ChainLink& link, int player, std::initializer_list<int> words) {
  u32 mask = 0;
  for (int w : words) {
    const u16 ref = link_work(link, w);
    // The reference 0x0301 is zone 3 of player 1 and sets bit 3, value 8. The marker 0xFFFF gives
    // zone 255, which fails the range test, so unused words need no separate check.
    if ((ref & 1) == player && (ref >> 8) < kMonsterZoneCount) mask |= 1u << (ref >> 8);
  }
  return mask;
}

// Turns a chosen monster face down, sets up to two cards from the deck beside it and shuffles
// their zones. Work word 1 keeps the monster's zone, words 2 and 3 those of the two cards.
u16 hide_among_spells(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const bool cpu = resolve_cpu(duel, p);
  // One test for the CPU's search and the human's pointer, so both can take only an occupied
  // monster zone of the player that passes the card's filter.
  const auto accepted = [&](int player, int zone) {
    return player == p && zone < kMonsterZoneCount && zone_occupied(duel, player, zone) && eff_filter_ok(duel, link, player, zone) != 0;
  };
  switch (resolve_step(duel)) {
    case kResolveStart: {
      if (eff_check_activation_condition(duel, link, below, 0) == 0) return kResolveDone;
      if (!cpu) {
        eff_ask(duel, kPickMonsterToHide, DLG_OK);
        return kResolveStep2;
      }
      const int start = duel.rec.battle.defender_zone();
      // The CPU starts at the zone under attack and wraps round: with defender zone 3 it tries 3,
      // 4, 0, 1, 2. It then skips the human's steps, and its deck cards are chosen in step 6.
      for (int k = 0; k < kMonsterZoneCount; ++k) {
        const int zone = (start + k) % kMonsterZoneCount;
        if (!accepted(p, zone)) continue;
        resolve_highlight(duel, p, p, zone);
        link_work(link, 1) = ref_of(p, zone);
        return kResolveStep5;
      }
      return kResolveDone;
    }
    case kResolveStep2: {
      // Cancelling returns to the start, which checks the condition again and repeats the
      // question.
      if (eff_cancel_pressed(duel)) return kResolveStart;
      int player = 0;
      int zone = 0;
      if (!eff_pointed_zone(duel, mask::kOwnMonster, player, zone) || !accepted(player, zone) ||
          !eff_take_confirm(duel))
        return kResolveStep2;
      resolve_highlight(duel, p, player, zone);
      link_work(link, 1) = ref_of(player, zone);
      return kResolveStep3;
    }
    case kResolveStep3: eff_ask(duel, kPickSpellsToSet, DLG_OK); return kResolveStep4;
    case kResolveStep4: open_card_choice(duel, p, choice_up_to(2), card::kBattleDecoys, 0); return kResolveStep5;
    case kResolveStep5: {
      const int zone = link_work(link, 1) >> 8;
      chain_begin_trigger_batch(duel);
      if (zone < kMonsterZoneCount && zone_occupied(duel, p, zone))
        zone_turn_face_down(duel, p, zone, link_card_index(link));
      // 0xFFFF marks that no card was placed. Step 7 skips such a word, and zones_of_words drops
      // it.
      link_work(link, 2) = link_work(link, 3) = 0xFFFF;
      set_resolve_counter(duel, 0);
      return kResolveStep6;
    }
    case kResolveStep6: {
      const int n = resolve_counter(duel);
      if (n >= 2) {
        chain_end_trigger_batch(duel);
        set_resolve_counter(duel, 0);
        return kResolveStep7;
      }
      CardWord card = 0;
      // The CPU chooses anew in each round. The human chose everything in step 4, and the entries
      // are read back by their tags, 1 and then 2.
      if (cpu) {
        if (resolve_cpu_pick(duel, p, link_card_index(link))) card = resolve_picked(duel);
      } else {
        card = *choice_entry_by_tag(duel, n + 1);
      }
      // Read before the summon, while it still names the zone the card will take; work word 2 + n
      // keeps it for the links and the shuffle.
      const int zone = first_free_zone(duel, p);
      // Checks that the card is still in the deck. This also stops a second pick of the same card
      // once the first round has taken it out.
      if (card_word_index(card) != 0 && zone >= 0 && in_deck(duel, p, card)) {
        resolve_wait(duel, p, 10);
        summon_pos(duel, p, card, kFromDeck, p, false, true, 0);
        link_work(link, 2 + n) = ref_of(p, zone);
      }
      set_resolve_counter(duel, n + 1);
      return kResolveStep6;
    }
    case kResolveStep7:
      for (int w : {2, 3})
        if (link_work(link, w) != 0xFFFF)
          zone_add_link(duel, p, link_card_index(link), link_work(link, w), make_link_info(LINK_LINGERING));
      return kResolveStep8;
    // Mixes the monster and the placed cards among their zones, so that a zone no longer tells
    // which is which. The links were tied to the zones in the step before, while the stored
    // references still matched the cards.
    case kResolveStep8: zone_shuffle_set_monsters(duel, p, zones_of_words(link, p, {1, 2, 3})); return kResolveStep9;
    case kResolveStep9: resolve_shuffle_deck(duel, p); return kResolveDone;
    default: return kResolveDone;
  }
}

// card::kOneOfThreeFromHand: P shows a hand monster and two other hand cards; the opponent
// picks one of the three blind. A monster picked is summoned; the others go
// to the graveyard.
bool blind_pick_monster(const Duel& duel, int p, int index) {
  const u16 card = resolve_hand_card(duel, p, index);
  // The summoning condition is checked now, before the card can be shown, so that a monster picked
  // later is one its player may bring out.
  return card != 0 && duel.facts().is_monster(card) && card_summon_condition_met(duel, p, card);
}
bool blind_pick_other(const Duel& duel, int p, int index) {
  const u16 card = resolve_hand_card(duel, p, index);
  return card != 0 && !duel.facts().is_monster(card);
}
void highlight_hand(Duel& duel, int p, int index) {
  resolve_post(duel, EVT_CARD_HIGHLIGHT, p, static_cast<u16>(p), static_cast<u16>(index << 8 | LOC_HAND));
}
// A confirmed pointer pick of one of P's hand cards that `fits`; -1 while
// none, -2 on a cancel.
int hand_pick(Duel& duel, auto fits) {
  // Cancel is looked at before the pointer. The confirm is taken only on a fitting card, and fits
  // is given the position in the hand, so a caller can also exclude a place already used.
  if (eff_cancel_pressed(duel)) return -2;
  const int index = resolve_pointed_hand_card(duel, target_mask::kHand);
  if (index < 0 || !fits(index) || !eff_take_confirm(duel)) return -1;
  return index;
}

// Work words 1-3 hold the hand positions of the three cards and word 4 the final position of the
// chosen one. The steps show the cards, mix them, let the opponent choose, discard two and deal
// with the last.
u16 blind_pick_from_three(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  // Counted again on each call, so after the discards of step 10 the range test in step 11 works
  // with the smaller hand.
  const int count = std::min<int>(duel.rec.player(p).hand_count, kHandCapacity);
  const auto monster = [&](int i) { return blind_pick_monster(duel, p, i); };
  const auto other = [&](int i) { return blind_pick_other(duel, p, i); };
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (eff_check_activation_condition(duel, link, below, 0) == 0) return kResolveDone;
      if (resolve_cpu(duel, p)) {  // the CPU shows its first fitting cards
        // Place 0 takes the first fitting monster, places 1 and 2 the first two other cards. For a
        // hand of spell, monster, trap the picks are 1, 0, 2. If any place stays at -1, the effect
        // ends.
        int picks[3] = {-1, -1, -1};
        for (int i = 0; i < count; ++i) {
          if (picks[0] < 0 && monster(i)) picks[0] = i;
          else if (other(i) && picks[1] < 0) picks[1] = i;
          else if (other(i) && picks[2] < 0) picks[2] = i;
        }
        if (picks[0] < 0 || picks[1] < 0 || picks[2] < 0) return kResolveDone;
        for (int k = 0; k < 3; ++k) {
          highlight_hand(duel, p, picks[k]);
          link_work(link, 1 + k) = static_cast<u16>(picks[k]);
        }
        return kResolveStep7;
      }
      eff_ask(duel, kPickHandMonster, DLG_OK);
      return kResolveStep2;
    case kResolveStep2: {
      const int index = hand_pick(duel, monster);
      if (index == -2) return kResolveStart;
      if (index < 0) return kResolveStep2;
      highlight_hand(duel, p, index);
      link_work(link, 1) = static_cast<u16>(index);
      return kResolveStep3;
    }
    case kResolveStep3: {
      std::string text;
      duel_text_format_d(duel.cards(), text, TextId{kPickNonMonsters}, 2);
      duel_ask(duel, text, DLG_OK);
      return kResolveStep4;
    }
    case kResolveStep4: {
      const int index = hand_pick(duel, other);
      // Goes back only to the message for the other cards; the monster chosen before stays in work
      // word 1.
      if (index == -2) return kResolveStep3;
      if (index < 0) return kResolveStep4;
      highlight_hand(duel, p, index);
      link_work(link, 2) = static_cast<u16>(index);
      return kResolveStep6;
    }
    case kResolveStep6: {
      // Excludes the position already taken, though a second copy of the same card may be chosen.
      // A cancel gives -2, which counts as no pick here, so this step keeps waiting.
      const int index = hand_pick(duel, [&](int i) { return other(i) && i != link_work(link, 2); });
      if (index < 0) return kResolveStep6;
      highlight_hand(duel, p, index);
      link_work(link, 3) = static_cast<u16>(index);
      return kResolveStep7;
    }
    case kResolveStep7: {
      // A shuffle from the back: first word 3 changes places with one of words 1-3, then word 2
      // with one of words 1-2. Without it the monster would stand first each time and the pick
      // would not be blind.
      for (int n = 2; n >= 1; --n) std::swap(link_work(link, 1 + duel_rand_below(duel.rec, n + 1)), link_work(link, 1 + n));
      const std::array<u16, 3> values{link_work(link, 1), link_work(link, 2), link_work(link, 3)};
      req_choose_card_id(duel, o, link_card_index(link), values);
      return kResolveStep8;
    }
    case kResolveStep8: {
      // The CPU answers with the hand index, the choice window with the card.
      const u16 answer = request_answer(duel);
      // Stays 0 when nothing matches, so the first of the mixed cards is then taken. If two of the
      // three are copies of one card, the later match wins, which makes no difference to the card.
      int chosen = 0;
      for (int k = 0; k < 3; ++k) {
        const u16 index = link_work(link, 1 + k);
        if (resolve_cpu(duel, o) ? index == answer : resolve_hand_card(duel, p, index) == (answer & card_word_bits::kIndexMask))
          chosen = k;
      }
      set_resolve_counter(duel, chosen);
      highlight_hand(duel, p, link_work(link, 1 + chosen));
      return kResolveStep9;
    }
    case kResolveStep9:
      if (!resolve_cpu(duel, p))
        eff_ask_named(duel, kOpponentChose, card_number_of(duel, resolve_hand_card(duel, p, link_work(link, 1 + resolve_counter(duel)))), DLG_OK);
      return kResolveStep10;
    case kResolveStep10: {
      int chosen = link_work(link, 1 + resolve_counter(duel));
      // Keeps the original position for the comparisons, because chosen changes inside the loop.
      const int kept = chosen;
      for (int k = 0; k < 3; ++k) {
        const int index = link_work(link, 1 + k);
        if (index == kept || index >= count) continue;
        loc_discard_to_grave(duel, p, duel.rec.player(p).hand[static_cast<std::size_t>(index)], 0);
        // Each discarded card that lay below the kept one moves it down a place. With the kept
        // card at 4 and discards at 1 and 2, the position stored for step 11 is 2.
        if (index < kept) --chosen;
      }
      link_work(link, 4) = static_cast<u16>(chosen);
      return kResolveStep11;
    }
    case kResolveStep11: {
      const int index = link_work(link, 4);
      if (index >= count) return kResolveDone;
      const CardWord card = duel.rec.player(p).hand[static_cast<std::size_t>(index)];
      // The right to summon is asked again at this point. A chosen monster that may not be
      // summoned now goes to the graveyard like any other card.
      if (duel.facts().is_monster(card_word_index(card)) && resolve_may_special_summon(duel, p)) {
        summon(duel, p, card, kFromHand, index, true, 0);
      } else {
        loc_discard_to_grave(duel, p, card, 0);
      }
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

// Has two halves. From the field, the card goes into the opponent's deck and leaves a link on him;
// with the source off the field, it is found in the hand of the link's player and summoned there.
u16 shown_in_deck_then_summoned(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  if (link_source_kind(link) != SOURCE_OFF_FIELD) {
    if (!link_in_place(duel, link) || !zone_face_up(duel, p, link_zone(link))) return kResolveDone;
    // The link carries the card's handle, so it stands for this one card and not for other copies.
    // It is set before the card leaves its zone for the deck.
    zone_add_player_link(duel, link_opponent(link), link_card_index(link),
                         make_link_info(LINK_CARD_PARAM, link_handle(link)));
    zone_return_one_to_opponent_deck(duel, link, p, link_zone(link));
    resolve_shuffle_deck(duel, link_opponent(link));
    return kResolveDone;
  }
  switch (resolve_step(duel)) {
    case kResolveStart: {
      // The position is found by handle, because the hand may hold another copy of the same card.
      const int h = hand_find_handle(duel, p, link_handle(link));
      if (h < 0) return kResolveDone;
      if (!resolve_may_special_summon(duel, p)) {
        // When the summon is not possible the card goes to the graveyard, and the effect ends
        // without the damage of step 3.
        loc_hand_card_to_grave(duel, p, h, duel.rec.player(p).hand[static_cast<std::size_t>(h)], 0);
        return kResolveDone;
      }
      set_resolve_counter(duel, h);
      return kResolveStep2;
    }
    case kResolveStep2: {
      const int h = resolve_counter(duel);
      if (h >= duel.rec.player(p).hand_count) return kResolveDone;
      // The expected zone is noted before the summon, so that step 3 can find the monster to link.
      set_resolve_flags(duel, first_free_zone(duel, p));
      summon_pos(duel, p, duel.rec.player(p).hand[static_cast<std::size_t>(h)], kFromHand, h, true, true, 1);
      return kResolveStep3;
    }
    case kResolveStep3:
      if (zone_occupied(duel, p, resolve_flags(duel)))
        zone_add_link(duel, p, link_card_index(link), ref_of(p, resolve_flags(duel)),
                      make_link_info(LINK_CARD_PARAM, p));
      // The damage does not hang on the test above: it is dealt whether or not the monster reached
      // its zone.
      duel_damage_lp(duel, p, 1000);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// The fresh fields of card::kFlipWipeSummonTopFive and card::kFlipShuffleAllResummon: each player
// turns over the top cards of his deck and summons the small monsters among them.
bool small_summonable(const Duel& duel, u16 card, int below_level) {
  // The limit itself is excluded: with below_level 5, level 4 passes and level 5 does not. The
  // printed level counts.
  return duel.facts().is_monster(card) && card_printed(duel, card).level < below_level;
}

// Destroys all monsters, then each player turns over up to five cards of his deck, the turn player
// first. The counter holds whose deck it is, the flags how many cards are left, and the zones
// filled are collected for the final shuffle.
u16 destroy_all_then_reveal_five(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int turn = duel.rec.turn_player();
  const int p = resolve_counter(duel) & 1;
  switch (resolve_step(duel)) {
    case kResolveStart:
      zone_destroy_mask(duel, link, kBothFields);
      if (link_trigger_type(link) == 20) {
        zone_destroy_battle_copy(duel, link, 0);
        zone_destroy_battle_copy(duel, link, 1);
      }
      return kResolveStep2;
    case kResolveStep2:
      // Work words 1 and 2 collect the zones filled on the fields of players 0 and 1. Word 3 holds
      // the permissions, read once: bit 0 for player 0, bit 8 for player 1.
      set_resolve_counter(duel, turn);
      set_resolve_flags(duel, 5);
      link_work(link, 1) = link_work(link, 2) = 0;
      link_work(link, 3) = static_cast<u16>((duel_special_summon_allowed(duel, 0) ? 1 : 0) |
                                            (duel_special_summon_allowed(duel, 1) ? 0x100 : 0));
      resolve_wait(duel, turn, 30);
      chain_begin_trigger_batch(duel);
      return kResolveStep3;
    case kResolveStep3: {
      if (duel.rec.player(p).deck_count == 0) {  // nothing more to turn over for this player
        // Step 7 takes one off before it looks, so a value of 1 becomes 0 there and ends this
        // player's turn at once.
        set_resolve_flags(duel, 1);
        return kResolveStep7;
      }
      show_deck_top(duel, p);
      const CardWord top = duel.rec.player(p).deck[0];
      const u16 card = card_word_index(top);
      // A card that is no monster of level 4 or less, or that can be special summoned only, is
      // drawn through step 5.
      if (!small_summonable(duel, card, 5) || card_is_special_summon_only(duel, card)) return kResolveStep5;
      // The monster goes to the field of its owner, who may not be the player whose deck is being
      // turned over. Room and permission are therefore checked for the owner, and a small monster
      // that fails them is milled.
      const int owner = card_word_owner(top);
      if (free_zones(duel, owner) > 0 && (link_work(link, 3) >> (8 * owner) & 1)) {
        duel.rec.chain.effect_card = top;
        return kResolveStep4;
      }
      loc_mill(duel, p, 1, 0);
      return kResolveStep7;
    }
    case kResolveStep4: {
      const CardWord card = duel.rec.chain.effect_card;
      const int owner = card_word_owner(card);
      // The zone and the card's place in the deck are checked again, as this is a new call. The
      // zone's bit is noted for the shuffle, and the source is p's deck even when the owner is the
      // other player.
      if (const int zone = first_free_zone(duel, owner); zone >= 0 && in_deck(duel, p, card)) {
        link_work(link, 1 + owner) |= static_cast<u16>(1u << zone);
        summon(duel, owner, card, kFromDeck, p, false, 0);
      }
      return kResolveStep7;
    }
    case kResolveStep5: resolve_post(duel, EVT_DRAW, p, 1, 1); return kResolveStep7;
    case kResolveStep7:
      // Counts one card off, whichever way it went. At 0 the number is set back to 5 for the
      // second player, and when p is not the turn player both have finished.
      set_resolve_flags(duel, resolve_flags(duel) - 1);
      if (resolve_flags(duel) > 0) return kResolveStep3;
      set_resolve_flags(duel, 5);
      if (p != turn) return kResolveStep9;
      set_resolve_counter(duel, opponent_of(turn));
      return kResolveStep3;
    case kResolveStep9:
      // Waits until both players are done, so that each field's new monsters are mixed in one go
      // over the zones noted for it.
      for (int player : {turn, opponent_of(turn)}) zone_shuffle_set_monsters(duel, player, link_work(link, 1 + player));
      duel_post_reseed(duel, 0);
      duel_post_reseed(duel, 1);
      chain_end_trigger_batch(duel);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// Sends all monsters back to the decks, then each player turns over cards until he has met as many
// monsters as were counted for him. Work words 1 and 2 are those counts by owner, words 3 and 4
// the zones filled.
u16 return_all_then_reveal(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int turn = duel.rec.turn_player();
  const int p = resolve_counter(duel) & 1;
  switch (resolve_step(duel)) {
    case kResolveStart: {
      link_work(link, 1) = link_work(link, 2) = 0;
      for (int player = 0; player < 2; ++player)
        for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
          const CardWord card = zone_record(duel, player, zone).card;
          const u16 index = card_word_index(card);
          // Tokens and fusion monsters go back without being counted, so nobody turns over cards
          // for them. The counting runs before the return below, while the zones still hold the
          // monsters.
          if (index == 0 || card_number_is_token(card_number_of(duel, index)) || card_is_fusion_monster(duel, index)) continue;
          ++link_work(link, 1 + card_word_owner(card));
        }
      zone_return_mask_to_deck(duel, link, kBothFields);
      // A player with a count of 0 gets no shuffle here.
      for (int player : {turn, opponent_of(turn)})
        if (link_work(link, 1 + player) != 0) resolve_shuffle_deck(duel, player);
      return kResolveStep2;
    }
    case kResolveStep2:
      set_resolve_counter(duel, turn);
      link_work(link, 3) = link_work(link, 4) = 0;
      set_resolve_flags(duel, (duel_special_summon_allowed(duel, 0) ? 1 : 0) | (duel_special_summon_allowed(duel, 1) ? 2 : 0));
      chain_begin_trigger_batch(duel);
      return kResolveStep3;
    case kResolveStep3: {
      if (duel.rec.player(p).deck_count == 0 || link_work(link, 1 + p) == 0) return kResolveStep6;
      show_deck_top(duel, p);
      const CardWord top = duel.rec.player(p).deck[0];
      const u16 card = card_word_index(top);
      // A card that is not a monster is milled and leaves the count alone. With a count of 2 and
      // spell, level 6, level 3 on top, the first two are milled, the level 3 may be summoned, and
      // the turn ends after three cards.
      if (!duel.facts().is_monster(card)) return kResolveStep5;
      // Taken off for every monster met, including one that turns out too high in level or finds
      // no zone.
      --link_work(link, 1 + p);
      const int owner = card_word_owner(top);
      if (small_summonable(duel, card, 5) && card_summon_condition_met(duel, owner, card) && free_zones(duel, owner) > 0 &&
          flag_bit(resolve_flags(duel), owner)) {
        duel.rec.chain.effect_card = top;
        return kResolveStep4;
      }
      return kResolveStep5;
    }
    case kResolveStep4: {
      const CardWord card = duel.rec.chain.effect_card;
      const int owner = card_word_owner(card);
      if (const int zone = first_free_zone(duel, owner); zone >= 0 && in_deck(duel, p, card)) {
        link_work(link, 3 + owner) |= static_cast<u16>(1u << zone);
        // The monster is placed in defence position, forced only if it can be special summoned
        // only. The owner receives it, while p names the deck it leaves.
        summon_pos(duel, owner, card, kFromDeck, p, card_is_special_summon_only(duel, card_word_index(card)), true, 0);
      }
      return kResolveStep6;
    }
    case kResolveStep5: loc_mill(duel, p, 1, p != link_player(link) ? 1 : 0); return kResolveStep6;
    case kResolveStep6:
      // An emptied deck ends the player's turn over as well.
      if (link_work(link, 1 + p) != 0 && duel.rec.player(p).deck_count > 0) return kResolveStep3;
      if (p != turn) return kResolveStep9;
      set_resolve_counter(duel, opponent_of(turn));
      return kResolveStep3;
    case kResolveStep9:
      for (int player : {turn, opponent_of(turn)}) zone_shuffle_set_monsters(duel, player, link_work(link, 3 + player));
      chain_end_trigger_batch(duel);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// A hand card kBounceAllResetFaceDown lets its player summon.
bool fits_1149(const Duel& duel, u16 card) {
  // An index of 0, an empty place in the hand, is refused first. The same test serves the counting
  // in step 3 and the check of the player's answer in step 6.
  return card != 0 && duel.facts().is_monster(card) && card_printed(duel, card).level <= 4 &&
         !card_is_special_summon_only(duel, card);
}

// Returns all monsters to the hands, then lets each player set up to as many small ones as he got
// back. Work words 1 and 2 hold the number still open for each player, words 3 and 4 the zones
// filled.
u16 return_all_then_summon_from_hand(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int turn = duel.rec.turn_player();
  // Counter 0 gives the turn player and 1 his opponent, so steps 3 to 9 run once for each.
  const int a = (turn ^ resolve_counter(duel)) & 1;
  switch (resolve_step(duel)) {
    case kResolveStart: {
      for (int w = 1; w <= 4; ++w) link_work(link, w) = 0;
      const ZoneMask returned = zone_return_mask_to_hand(duel, link, kBothFields);
      for (int player = 0; player < 2; ++player)
        for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
          // Goes by the mask that the return call gave back, so a monster not in it does not
          // count. Bits follow kBothFields: player 1's zone 2 is bit 18.
          if (!(returned >> (16 * player + zone) & 1)) continue;
          const CardWord card = zone_record(duel, player, zone).card;
          const u16 index = card_word_index(card);
          if (index == 0 || card_number_is_token(card_number_of(duel, index)) || card_is_fusion_monster(duel, index)) continue;
          ++link_work(link, 1 + card_word_owner(card));
        }
      set_resolve_counter(duel, 0);
      return kResolveStep2;
    }
    case kResolveStep2:
      set_resolve_flags(duel, (duel_special_summon_allowed(duel, 0) ? 1 : 0) | (duel_special_summon_allowed(duel, 1) ? 2 : 0));
      chain_begin_trigger_batch(duel);
      return kResolveStep3;
    case kResolveStep3: {
      if (link_work(link, 1 + a) == 0) return kResolveStep9;
      int eligible = 0;
      // Without permission to special summon the number stays 0, and the player is passed over in
      // step 3.
      if (flag_bit(resolve_flags(duel), a))
        for (int i = 0; i < std::min<int>(duel.rec.player(a).hand_count, kHandCapacity); ++i)
          if (fits_1149(duel, resolve_hand_card(duel, a, i))) ++eligible;
      eligible = std::min(eligible, free_zones(duel, a));
      duel_set_player_flag(duel, a, turn_status::kHandShown, true);
      duel_set_player_flag(duel, a, turn_status::kHandSeen, true);
      if (resolve_cpu(duel, a)) resolve_wait(duel, a, 60);
      // The smallest of three limits decides. With three monsters returned, four fitting cards in
      // the hand and two free zones, eligible becomes 2 and the player picks twice.
      link_work(link, 1 + a) = static_cast<u16>(std::min<int>(link_work(link, 1 + a), eligible));
      return link_work(link, 1 + a) != 0 ? kResolveStep4 : kResolveStep9;
    }
    case kResolveStep4: req_yes_no(duel, a, card::kBounceAllResetFaceDown); return kResolveStep5;
    case kResolveStep5: req_pick_hand_card(duel, a, link_card_index(link)); return kResolveStep6;
    case kResolveStep6: {
      const int index = request_answer(duel);
      // The answer is tested again instead of being taken as given, so a card that does not fit is
      // not summoned.
      if (fits_1149(duel, resolve_hand_card(duel, a, index))) {
        if (const int zone = first_free_zone(duel, a); zone >= 0) {
          link_work(link, 3 + a) |= static_cast<u16>(1u << zone);
          summon_pos(duel, a, duel.rec.player(a).hand[static_cast<std::size_t>(index)], kFromHand, index, false, true, 0);
        }
      }
      // One pick is used up even when nothing was summoned, which guarantees that steps 5 and 6
      // come to an end.
      --link_work(link, 1 + a);
      return link_work(link, 1 + a) != 0 ? kResolveStep5 : kResolveStep9;
    }
    case kResolveStep9:
      // Gives the flag the value of duel_activation_blocked instead of just clearing it, so the
      // hand stays shown where that applies. The kHandSeen flag is left set here.
      duel_set_player_flag(duel, a, turn_status::kHandShown, duel_activation_blocked(duel, a));
      set_resolve_counter(duel, resolve_counter(duel) + 1);
      return resolve_counter(duel) < 2 ? kResolveStep3 : kResolveStep10;
    case kResolveStep10:
      for (int player : {turn, opponent_of(turn)}) zone_shuffle_set_monsters(duel, player, link_work(link, 3 + player));
      chain_end_trigger_batch(duel);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// card::kPaidExtraNormalSummon: P normal summons a monster from his hand through the action
// menu, as in his main phase. The CPU summons its first monster that needs
// no tribute.
u16 summon_from_hand_by_menu(Duel& duel, ChainLink& link, ChainLink* below) {
  constexpr u32 kSummonFromHand = 39;
  // Tested on every call, so the wait in step 3 also ends when the card leaves its place or the
  // damage step begins.
  if (link_negated(link) || !link_in_place(duel, link) || (duel.rec.state.duel_flags & duel_flag::kDamageStep) || link_work(link, 1) == 0)
    return kResolveDone;
  const int p = link_player(link);
  DuelState& s = duel.rec.state;
  // Puts the menu back to nothing shown and nothing chosen. All four parts are needed: a chosen
  // bit left over would be taken in step 3 as the player's decision.
  const auto close_menu = [&] {
    s.action_mask &= static_cast<u16>(~(action_bits::kMenuShown | action_bits::kChosen));
    s.action_choice[0] = 0;
    set_menu_step(duel, 0);
    duel_hide_action_menu(duel);
  };
  switch (resolve_step(duel)) {
    case kResolveStart:
      // Its condition answers 2 only while a hand monster may be summoned now.
      if (const CardRuleRecord* r = eff_card_record(duel, link.card); !r || !r->condition || r->condition(duel, link, below, 0) != 2)
        return kResolveDone;
      if (resolve_cpu(duel, p)) {
        // Level 4 is the limit for a summon without tribute. The rules check must allow a face-up
        // summon too, and the first card that passes both is taken.
        for (int i = 0; i < std::min<int>(duel.rec.player(p).hand_count, kHandCapacity); ++i) {
          const u16 card = resolve_hand_card(duel, p, i);
          if (card_printed(duel, card).level <= 4 && (summon_check_normal(duel, p, card) & summon_check::kSummon)) {
            summon_start_normal(duel, p, i, first_free_zone(duel, p), 0, true);
            return kResolveAfterEvents;
          }
        }
        return kResolveDone;
      }
      eff_ask(duel, kSummonFromHand, DLG_OK);
      // Clears what an earlier use of the menu may have left before the waiting starts.
      close_menu();
      return kResolveStep3;
    case kResolveStep3: {
      if (s.action_mask & action_bits::kChosen) {
        // A code of zero among the mask bits is the face-up summon, any other code sets the
        // monster.
        const bool face_up = (s.action_mask & action_bits::kCodeMask) == 0;
        // A false result means the summon is not finished. If the chosen bit still stands, the
        // same step carries on with it next call; if it is gone, the choice was dropped and the
        // effect asks again.
        if (!summon_action(duel, face_up, false, true))
          return (s.action_mask & action_bits::kChosen) ? kResolveStep3 : kResolveStart;
        close_menu();
        return kResolveDone;
      }
      if (eff_cancel_pressed(duel)) {
        close_menu();
        return kResolveStart;
      }
      const int index = resolve_pointed_hand_card(duel, target_mask::kHand);
      // With the pointer off the hand the menu is closed, but the step goes on waiting.
      if (index < 0) {
        close_menu();
        return kResolveStep3;
      }
      // The allowed actions are worked out again only when the pointer has moved or no action is
      // on offer. Otherwise the menu keeps its step while the player moves within it.
      if (req_pointer_moved(duel) || s.action_choice[0] == 0) {
        const int allowed = summon_check_normal(duel, p, resolve_hand_card(duel, p, index));
        // Keeps just the summon and set bits, so any other result of the check cannot turn up as a
        // menu entry.
        s.action_choice[0] = static_cast<u16>(allowed & (summon_check::kSummon | summon_check::kSet));
        set_menu_step(duel, 0);
      }
      req_update_action_menu(duel);
      return kResolveStep3;
    }
    default: return kResolveDone;
  }
}

// Ties each card to its machine. Where several cards share one, the machine tells them apart by
// the link's card number, so adding a row for a shared machine also means checking its comparisons
// and default branches.
constexpr auto kSlots = std::to_array<ResolveSlot>({
    {card::kAttachedTrapSummonSeraph, &partner_from_deck},
    {card::kSummonNamedPairFromDeck, &hand_or_deck_monster},
    {card::kAttachedTrapSummonWyrm, &partner_from_deck},
    {card::kPay5000ExtraSummon, &fusion_from_extra_deck},
    {card::kFlipShuffleIntoFoeDeck, &shown_in_deck_then_summoned},
    {card::kTrioTributeAndReturn, &revive_three},
    {card::kBattleDecoys, &hide_among_spells},
    {card::kReviveBattleDestroyed, &revive_trigger_card},
    {card::kSummonTwoKnightsFromHand, &two_of_type_from_hand},
    {card::kReviveFromEitherGrave, &revive_with_link},
    {card::kPaidExtraNormalSummon, &summon_from_hand_by_menu},
    {card::kRecurringDeckSummon1500, &lasting_then_deck_monster},
    {card::kBoundRevivalTrap, &revive_and_attach},
    {card::kFlipWipeSummonTopFive, &destroy_all_then_reveal_five},
    {card::kBattleDeathSummonsBlaze, &deck_monster_of_attribute},
    {card::kBattleDeathSummonsAqua, &deck_monster_of_attribute},
    {card::kBattleDeathBurnCopies, &own_copies_from_deck},
    {card::kBattleDeathHealCopies, &own_copies_from_deck},
    {card::kGraveSummonFlip, &revive_one_each},
    {card::kBattleDeathSummonsRadiant, &deck_monster_of_attribute},
    {card::kBattleDeathSummonsTerra, &deck_monster_of_attribute},
    {card::kBattleDeathSummonsGale, &deck_monster_of_attribute},
    {card::kBattleDeathSummonsUmbral, &deck_monster_of_attribute},
    {card::kBounceAllResetFaceDown, &return_all_then_summon_from_hand},
    {card::kGraveSummonSpell, &revive_one_each},
    {card::kBoundRevivalSpell, &revive_and_attach},
    {card::kFlipShuffleAllResummon, &return_all_then_reveal},
    {card::kHalfLifeForViper, &first_candidate_then_no_summons},
    {card::kTokenPerFreeZone, &fill_with_tokens},
    {card::kDestroyRevivesMaterial, &revive_with_link},
    {card::kFourTokenWall, &four_tokens_then_no_summons},
    {card::kFlipSummonsCopy, &own_copies_from_deck},
    {card::kTributeLevelUpPyre, &deck_monster_at_level},
    {card::kRevivesItsKill, &revive_handle},
    {card::kOneOfThreeFromHand, &blind_pick_from_three},
    {card::kFlipExtraDeckSummon, &extra_deck_monster_linked},
    {card::kGraveSummonOffer, &opponent_may_revive},
    {card::kDefuseMonster, &materials_back_from_grave},
    {card::kFourTokenWallReprint, &four_tokens_then_no_summons},
});

}  // namespace

// The span points at the constant table above, which lives as long as the program, so the caller
// may keep it.
std::span<const SlotCallback<ResolveFn>> special_summon_resolve_slots() { return kSlots; }

// A way in from outside for partner_from_deck, which is local to this unit. The table has no row
// for kEquipTributeSummon, though deck_partner_of knows its partner.
u16 resolve_partner_from_deck(Duel& duel, ChainLink& link, ChainLink* below) {
  return partner_from_deck(duel, link, below);
}

}  // namespace effects
