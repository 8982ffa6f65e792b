/*
 * Settles the price of activating a card. Most cards have a row in a sorted table and are paid in
 * one go by a shared function; the rest have their own small state machines that ask, wait for a
 * pointer or count cards. A machine returns 0 to be called again, 1 when the cost is settled and
 * -1 to drop the activation. Between calls it keeps its place in the chain's cost step, a count in
 * the chain's activation work, and its results in the link's work words. For a human whose card
 * also selects targets, the table cost is only marked as owed and is paid later through a separate
 * entry.
 */
#include "effects/costs/costs.h"

#include <algorithm>
#include <array>

#include "effects/candidates/candidates.h"
#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "effects/targets/target_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/chain_state.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// Passed as the excluded position of a tribute when no monster is excluded.
inline constexpr u16 kNoZoneRef = 0xFFFF;

// The texts the cost machines show.
enum CostText : u32 {
  kSelectTributeForText = 19,        // "Select the %s to tribute."
  kSelectHandSpellText = 20,         // "Select a spell card in your hand."
  kUseEffectOfText = 23,             // "Use the effect of %s?"
  kPayToUseEffectText = 24,          // "Pay life points to use the effect of %s?"
  kPay2000Text = 29,                 // "Pay 2000 life points?"
  kPay1000ToUseText = 72,            // "Pay 1000 life points to use %s?"
  kChooseRemovedText = 164,          // "Choose the monsters to remove from play."
  kPassControlText = 228,            // "Pay 500 life points to hand control of %s to your opponent?"
  kChooseTributeText = 236,          // "Choose a monster to tribute."
  kUseFieldEffectText = 250,         // "Use the effect of %s?"
  kConditionNotMetText = 263,        // "The condition of this card is not met."
  kUseThisEffectText = 270,          // "Use the effect of this card?"
};

// The card-choice kind of up to `picks` picks, tagged in pick order.
constexpr int tagged_picks_up_to(int picks) { return 23 + picks; }

// No monster's level is higher: no more monsters are banished for one.
inline constexpr int kHighestLevel = 12;

// ---- steps and who answers ------------------------------------------------------

int step(const Duel& duel) { return chain_cost_step(duel.rec.chain); }
// Returns 0 so that "return go(duel, n)" both stores the next step and reports that the cost is
// still open; the next call then starts at step n.
int go(Duel& duel, int next) {
  chain_set_cost_step(duel.rec.chain, static_cast<u8>(next));
  return 0;
}
// Shared by the counting machines for the cards picked or moved so far. It is one byte in the
// chain, not in the link, so a machine sets it to 0 before it starts counting.
int counter(const Duel& duel) { return chain_activation_work(duel.rec.chain); }
void set_counter(Duel& duel, int value) { chain_set_activation_work(duel.rec.chain, static_cast<u8>(value)); }

int player_of(const ChainLink& link) { return eff_link_player(link); }
bool cpu(const Duel& duel, const ChainLink& link) { return eff_cpu_side(duel, link); }
int kind_of(const ChainLink& link) { return link_source_kind(link); }
CardNumber number_of(const Duel& duel, const ChainLink& link) { return eff_link_number(duel, link); }
u16 index_of(const ChainLink& link) { return link.card & card_word_bits::kIndexMask; }

// A CPU side gets no message, so the machines can call this without asking who is playing.
void tell(Duel& duel, const ChainLink& link, u32 text) {
  if (!cpu(duel, link)) duel_set_message(duel, TextId{text});
}
// A CPU side answers at once; a human is asked yes or no.
void ask_yes_no(Duel& duel, const ChainLink& link, bool cpu_answer, u32 text, bool named) {
  // The CPU's answer goes into the same field that yes() reads for a human, so the step after the
  // question need not know who answered.
  if (cpu(duel, link)) {
    duel.rec.ui_answer = cpu_answer ? 1 : 0;
  } else if (named) {
    eff_ask_named(duel, text, number_of(duel, link), DLG_YES_NO);
  } else {
    eff_ask(duel, text, DLG_YES_NO);
  }
}
bool yes(const Duel& duel) { return eff_ui_answer(duel) != 0; }

// Does nothing for a link that does not come from a zone, since its location would then name no
// zone to tribute from.
void tribute_self(Duel& duel, const ChainLink& link) {
  if (link_from_zone(link)) zone_tribute_one(duel, player_of(link), link_location(link));
}

// ---- family 1: paid at once ---------------------------------------------------------

enum class Pay : u8 {
  LifeCost,         // the card's life-point cost
  LifeCostOnField,  // the same, only from the field
  TributeSelf,
  TributeSelfInOwnStandby,
  PlayerLinkOrSelf,  // off the field a player link of the card goes, else the card
  Tribute,           // `count` tributes, none excluded
  TributeButSelf,
  TributeButNamed,  // the position in the link's data is excluded
  Discard,          // `count` hand cards
  DiscardMonsterOutsideEndPhase,  // in the end phase the card acts without the discard
  DiscardRandom,
  BanishRandomHand,  // `count` random hand cards out of play
  MillRemoved,       // `count` deck cards out of play
  FaceUpSelf,        // nothing paid; the card must stand face up
  UseFlag,           // the card's use flag is cleared
  RevealLink,        // the reveal link naming the card goes
};

// The count matters only to the payments that take a number of cards or tributes; the other rows
// leave it at 0.
struct AtOnce {
  CardNumber card;
  Pay pay;
  u8 count = 0;
};

constexpr auto kAtOnce = std::to_array<AtOnce>({
    {card::kAttachedTrapSummonSeraph, Pay::TributeSelf},
    {card::kTributeForAtk700, Pay::TributeButSelf, 1},
    {card::kAttachedTrapSummonWyrm, Pay::TributeSelf},
    {card::kPay1000RecoverFusionSpell, Pay::LifeCost},
    {card::kStandbyTributeDestroyTwo, Pay::TributeSelf},
    {card::kPay5000ExtraSummon, Pay::LifeCost},
    {card::kFlipLife3000Debt5000, Pay::UseFlag},
    {card::kPay3000MillExtraDeck, Pay::LifeCost},
    {card::kTributeBurn500, Pay::Tribute, 1},
    {card::kFlipSwapsControl, Pay::FaceUpSelf},
    {card::kSelfWipeBurnsHalfAtk, Pay::TributeSelfInOwnStandby},
    {card::kFlipShuffleIntoFoeDeck, Pay::RevealLink},
    {card::kTrioTributeAndReturn, Pay::TributeSelf},
    {card::kWorldPermit, Pay::LifeCost},
    {card::kDiscardDestroyMonster, Pay::Discard, 1},
    {card::kHalfLifeNegateAny, Pay::LifeCost},
    {card::kDiscardNegateSpell, Pay::Discard, 1},
    {card::kPay1000NegateTrap, Pay::LifeCost},
    {card::kTributeNegateSummon, Pay::TributeButNamed, 1},
    {card::kEachPlayerTributes, Pay::Tribute, 1},
    {card::kDiscardFiveWipeField, Pay::Discard, 5},
    {card::kPay1000DiscardFoeChoice, Pay::LifeCost},
    {card::kPay1000FoeDiscardsTwo, Pay::LifeCost},
    {card::kDiscardTwoTurnFaceDown, Pay::Discard, 2},
    {card::kGraveSummonFlip, Pay::UseFlag},
    {card::kBoundRevivalSpell, Pay::LifeCost},
    {card::kLookRandomFoeHandCard, Pay::LifeCostOnField},
    {card::kPay1000LookFoeSetCards, Pay::LifeCost},
    {card::kHalfLifeForViper, Pay::LifeCost},
    {card::kDiscardReclaimsFallen, Pay::DiscardMonsterOutsideEndPhase, 1},
    {card::kFallenToDeckTop, Pay::PlayerLinkOrSelf},
    {card::kTwoTributeBurn1200, Pay::Tribute, 2},
    {card::kFallenToDeckBottom, Pay::PlayerLinkOrSelf},
    {card::kFlipBanishDeckBurn, Pay::MillRemoved, 3},
    {card::kFlipBanishHandBurn, Pay::BanishRandomHand, 2},
    {card::kDiscardedSpellToDeck, Pay::PlayerLinkOrSelf},
    {card::kTwoTributeLife1000, Pay::Tribute, 2},
    {card::kFallenToHand, Pay::PlayerLinkOrSelf},
    {card::kNoSpecialSummons, Pay::DiscardRandom, 1},
    {card::kFlipExtraDeckSummon, Pay::TributeButSelf, 1},
    {card::kTributeNegatesSpell, Pay::TributeSelf},
});
// The binary search below needs ascending card numbers, so a new row must go in its sorted place
// or the build stops here. The check lets equal numbers through, but the search finds only the
// first of them, so give each card one row.
static_assert(std::ranges::is_sorted(kAtOnce, {}, &AtOnce::card));

// The search stops at the first row not below the number, which may belong to another card. With
// rows 10, 20 and 30, asking for 25 stops at 30, and the comparison turns that into nullptr.
const AtOnce* at_once_row(CardNumber number) {
  const auto it = std::ranges::lower_bound(kAtOnce, number, {}, &AtOnce::card);
  return it != kAtOnce.end() && it->card == number ? &*it : nullptr;
}

// The source is checked first because the link's location is a zone only when the link comes from
// one.
bool face_up_self(const Duel& duel, const ChainLink& link) {
  return link_from_zone(link) && !zone_is_empty(duel, player_of(link), link_location(link)) &&
         zone_face_up(duel, player_of(link), link_location(link));
}

// Reached from at_once, or from eff_pay_owed_cost for a cost put off earlier. It reports nothing
// back: a case that returns early has simply paid nothing, and the activation goes on.
void pay_at_once(Duel& duel, const ChainLink& link, const AtOnce& row) {
  const int player = player_of(link);
  const int zone = link_location(link);
  switch (row.pay) {
    case Pay::LifeCostOnField:
      // From anywhere but the field the card acts for free.
      if (kind_of(link) != SOURCE_ON_FIELD) return;
      [[fallthrough]];
    case Pay::LifeCost:
      // The amount is worked out at the moment of payment, so an owed cost is priced when it is
      // paid and not when it was marked.
      duel_lose_lp(duel, player, eff_life_point_cost(duel, player, index_of(link)));
      return;
    case Pay::TributeSelfInOwnStandby:
      // Outside the player's own standby phase the card stays where it is and nothing is paid.
      if (duel.rec.turn_player() != player || turn_word_phase(duel.rec.state.turn_word) != PHASE_STANDBY) return;
      [[fallthrough]];
    case Pay::TributeSelf:
      tribute_self(duel, link);
      return;
    case Pay::PlayerLinkOrSelf:
      // Off the field there is no zone to tribute from. The condition of these cards asks for this
      // player link before they may act from there, so taking it away uses up the offer.
      if (kind_of(link) == SOURCE_OFF_FIELD) {
        zone_remove_player_links(duel, player, row.card, false);
      } else {
        tribute_self(duel, link);
      }
      return;
    case Pay::Tribute:
      req_tribute(duel, player, kNoZoneRef, row.count);
      return;
    case Pay::TributeButSelf:
      // The card's own position is excluded, so it cannot be its own tribute.
      req_tribute(duel, player, make_zone_ref(player, zone), row.count);
      return;
    case Pay::TributeButNamed:
      // The link's data holds the excluded position: the player in bit 8 and the zone in bits 9 to
      // 12. Data 0x0705 gives player 1 and zone 3.
      req_tribute(duel, player, make_zone_ref(static_cast<int>(link.data >> 8 & 1), static_cast<int>(link.data >> 9 & 0xF)),
                  row.count);
      return;
    case Pay::Discard:
      req_discard_filtered(duel, player, row.count, false, false);
      return;
    case Pay::DiscardMonsterOutsideEndPhase:
      // Differs from the plain discard by the first flag, which limits the choice to monsters. In
      // the end phase nothing is asked for.
      if (turn_word_phase(duel.rec.state.turn_word) != PHASE_END) req_discard_filtered(duel, player, row.count, true, false);
      return;
    case Pay::DiscardRandom:
      req_discard_random(duel, player, 0, row.count);
      return;
    case Pay::BanishRandomHand:
      req_random_hand_card(duel, player, 0, row.count);
      return;
    case Pay::MillRemoved:
      loc_mill_removed(duel, player, row.count);
      return;
    case Pay::FaceUpSelf:
      // at_once answers for these cards before it comes to paying and never marks their cost as
      // owed.
      return;
    case Pay::UseFlag: {
      // Only zones up to the field zone hold a card whose flag can be spent.
      if (kind_of(link) == SOURCE_OFF_FIELD || zone > kFieldZone) return;
      const CardHandle handle = static_cast<CardHandle>(link.data & 0xFF);
      // The card in the zone must still carry the handle from the link's data. If it has left and
      // another card stands there, that card's flag must not be touched; a handle of 0 names no
      // card.
      if (card_word_handle(zone_record(duel, player, zone).card) == handle && handle != 0)
        evt_post(duel, event_code_word(EVT_ZONE_USE_FLAG, player), static_cast<u16>(zone), 0, 0);
      return;
    }
    case Pay::RevealLink: {
      if (kind_of(link) != SOURCE_OFF_FIELD) return;
      // The reveal link is found through the card word in the hand, so the card must still be
      // there; once it has gone there is nothing to clear.
      const int at = hand_find_handle(duel, player, link_handle(link));
      if (at < 0) return;
      const int reveal = player_find_reveal_link(duel, player, duel.rec.player(player).hand[static_cast<std::size_t>(at)]);
      if (reveal >= 0) zone_clear_link(duel, player, kPlayerRecordZone, reveal);
      return;
    }
  }
}

bool has_target_machine(const Duel& duel, const ChainLink& link) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  return record && record->select_target;
}

// Ends in a single call. A card without a row costs nothing and passes.
int at_once(Duel& duel, ChainLink& link, ChainLink*) {
  const AtOnce* row = at_once_row(number_of(duel, link));
  if (!row) return 1;
  // The only at-once row that can drop the activation: a card that is no longer face up in its
  // zone fails here.
  if (row->pay == Pay::FaceUpSelf) return face_up_self(duel, link) ? 1 : -1;
  // A human who still has targets to select pays nothing yet. The flag lets eff_pay_owed_cost find
  // the same row again and pay it later, while a CPU side pays straight away.
  if (!cpu(duel, link) && has_target_machine(duel, link)) {
    link.info |= chain_info::kCostOwed;
    return 1;
  }
  pay_at_once(duel, link, *row);
  return 1;
}

// ---- family 2: a question first ----------------------------------------------------

int pay_to_pass_control(Duel& duel, ChainLink& link, ChainLink*) {
  // The question and the reading of its answer need separate calls, because the answer only
  // arrives after this function has returned.
  if (step(duel) == 0) {
    ask_yes_no(duel, link, true, kPassControlText, true);
    return go(duel, 1);
  }
  if (!yes(duel)) return -1;
  duel_lose_lp(duel, player_of(link), kPassControlCost);
  return 1;
}

// kGraveSummonDraw, kBanishesTerra, kBanishesGale: a human is asked when the effect comes from the
// field.
int asked_on_field(Duel& duel, ChainLink& link, ChainLink*) {
  // Nothing is paid here. The question only lets a human decline, and from other places, or for a
  // CPU side, the cost passes unasked.
  if (kind_of(link) != SOURCE_ON_FIELD || cpu(duel, link)) return 1;
  if (step(duel) == 0) {
    ask_yes_no(duel, link, true, kUseFieldEffectText, true);
    return go(duel, 1);
  }
  return yes(duel) ? 1 : -1;
}

int pay_flip_drain(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  if (cpu(duel, link))
    return duel.rec.player(opponent_of(player)).life_points + 1000 < duel.rec.player(player).life_points ? 1 : -1;
  if (step(duel) == 0) {
    // The CPU answer given here has no effect, as a CPU side has already returned above.
    ask_yes_no(duel, link, false, kPay2000Text, false);
    return go(duel, 1);
  }
  if (!yes(duel)) return -1;
  duel_lose_lp(duel, player, kFlipDrainCost);
  return 1;
}

// Runs the card's own condition again. A card without a record or a condition gives 0, which
// ask_optional treats as the part not being on offer.
int condition_answer(Duel& duel, ChainLink& link, ChainLink* below) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  return record && record->condition ? record->condition(duel, link, below, 0) : 0;
}

// The optional part of kPaidExtraNormalSummon, kDiscardSpellBurn500, kBanishCountDestroys: from the
// field (and for kPaidExtraNormalSummon off it) it is taken; from the hand only when the condition
// offers it, a human is asked and a CPU side answers `cpu_answer`.
void ask_optional(Duel& duel, ChainLink& link, ChainLink* below, bool off_field_takes, bool cpu_answer) {
  const int kind = kind_of(link);
  if (kind == SOURCE_ON_FIELD || (off_field_takes && kind == SOURCE_OFF_FIELD)) {
    duel.rec.ui_answer = 1;
  } else if (condition_answer(duel, link, below) == 2) {
    ask_yes_no(duel, link, cpu_answer, kUseThisEffectText, false);
  } else {
    // Every answer but 2 lands here, also the 3 that the condition of kBanishCountDestroys gives
    // when no face-up level can be matched: the card may be activated, but without its optional
    // part.
    duel.rec.ui_answer = 0;
  }
}

int optional_life_point_cost(Duel& duel, ChainLink& link, ChainLink* below) {
  if (step(duel) == 0) {
    ask_optional(duel, link, below, true, false);
    return go(duel, 1);
  }
  // Work word 1 keeps whether the part was taken. A no still returns 1, because only the optional
  // part is declined and not the card.
  link_work(link, 1) = eff_ui_answer(duel);
  if (yes(duel)) duel_lose_lp(duel, player_of(link), eff_life_point_cost(duel, player_of(link), index_of(link)));
  return 1;
}

int pay_for_revival_next_turn(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  // Any other trigger is free and goes straight on; only a destruction in battle leads to the
  // question and the payment.
  if (link_trigger_type(link) != TRIG_BATTLE_DESTROYED) return 1;
  switch (step(duel)) {
    case 0:
      // Life points equal to the cost are not enough, as paying would leave 0.
      if (duel.rec.player(player).life_points <= kReviveNextTurnCost) return -1;
      ask_yes_no(duel, link, true, kPay1000ToUseText, true);
      return go(duel, 1);
    case 1:
      // A no adds no link and costs nothing. Both answers then go to the last step, which ends the
      // activation, so after a yes only the link remains to bring the card back.
      if (yes(duel)) {
        duel_lose_lp(duel, player, kReviveNextTurnCost);
        const int turns = duel.rec.turn_player() == player ? 2 : 1;
        zone_add_player_link(duel, player, index_of(link), make_link_info(LINK_LINGERING, link_handle(link), turns));
      }
      return go(duel, 2);
    default:
      return -1;  // the effect lives on in the player link
  }
}

// The scan of kEquipAtk1000Recurs, kEquipDef800PayReturn, kEquipAtk700PayReturn: a collected trigger
// of a destruction or a departure of this very card. Each scanned type is left in the link.
bool destroyed_or_left(const Duel& duel, ChainLink& link) {
  const TriggerList& list = duel.rec.triggers;
  bool found = false;
  for (int i = 0; i < trigger_list_count(list); ++i) {
    const int type = list.types[static_cast<std::size_t>(i)];
    link_set_trigger_type(link, type);
    // The low byte of a trigger's data is the handle of the card concerned, so the same event
    // happening to another card does not count.
    if ((type == TRIG_BATTLE_DESTROYED || type == TRIG_LEFT_FIELD) &&
        (list.data[static_cast<std::size_t>(i)] & 0xFF) == link_handle(link))
      found = true;
  }
  return found;
}

// kEquipAtk1000Recurs, kEquipDef800PayReturn and kEquipAtk700PayReturn from the graveyard: a tribute
// (kEquipAtk1000Recurs) or life points (kEquipDef800PayReturn, kEquipAtk700PayReturn).
int back_from_grave(Duel& duel, ChainLink& link, ChainLink*) {
  // Played from the hand or used on the field, these cards cost nothing here.
  if (kind_of(link) != SOURCE_OFF_FIELD) return 1;
  const int player = player_of(link);
  const bool tribute = number_of(duel, link) == card::kEquipAtk1000Recurs;
  switch (step(duel)) {
    case 0:
      // A tribute needs at least one monster that may be tributed; life points must be above the
      // cost, so that paying never leaves 0.
      if (tribute ? zone_count_tributes(duel, player, kNoZoneRef) == 0 : duel.rec.player(player).life_points <= kEquipReturnCost)
        return -1;
      // Besides answering, the scan writes a trigger type into the link, so it runs even though
      // only its answer is tested here.
      if (!destroyed_or_left(duel, link)) {
        tell(duel, link, kConditionNotMetText);
        return -1;
      }
      // The CPU agrees to pay life points in every case, but to tribute only with two or more
      // monsters, so it does not give up its last one.
      ask_yes_no(duel, link, !tribute || zone_count_monsters(duel, player) > 1,
                 tribute ? kUseEffectOfText : kPayToUseEffectText, true);
      return go(duel, 1);
    case 1:
      return yes(duel) ? go(duel, 2) : -1;
    case 2:
      if (tribute) {
        req_tribute(duel, player, kNoZoneRef, 1);
      } else {
        duel_lose_lp(duel, player, kEquipReturnCost);
      }
      // The step moves on before returning, so the payment is made once; the next call finds step
      // 3 and reports the cost as settled.
      return go(duel, 3);
    default:
      return 1;
  }
}

// ---- family 3: paid by pointing at a card -----------------------------------------

// kPurgeFoeStrongMonsters and kTokenPerFreeZone: a monster the card's filter accepts is tributed.
int tribute_pointed(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  const bool purges_strong_monsters = number_of(duel, link) == card::kPurgeFoeStrongMonsters;
  const auto accepts = [&](int p, int zone) {
    // The zone number is tested first, so that positions outside the monster zones never reach the
    // zone reads or the card's filter.
    return zone < kMonsterZoneCount && !zone_is_empty(duel, p, zone) && eff_filter_ok(duel, link, p, zone) != 0;
  };
  if (cpu(duel, link)) {
    // For kPurgeFoeStrongMonsters the CPU looks through its own side first, for kTokenPerFreeZone
    // the opponent's. The other side follows, and the first monster accepted is taken.
    const int first = purges_strong_monsters ? player : opponent_of(player);
    for (const int p : {first, opponent_of(first)})
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if (accepts(p, zone)) {
          zone_tribute_one(duel, p, zone);
          return 1;
        }
    // With no monster accepted on either side, kPurgeFoeStrongMonsters is dropped, while
    // kTokenPerFreeZone goes on without a tribute.
    return purges_strong_monsters ? -1 : 1;
  }
  if (step(duel) == 0) {
    if (purges_strong_monsters) {
      duel_set_message(duel, TextId{kChooseTributeText});
    } else {
      eff_ask_named(duel, kSelectTributeForText, card::kHandDamageStopper, DLG_OK);
    }
    return go(duel, 1);
  }
  int p = 0;
  int zone = 0;
  // The pointer step's result is passed on as the machine's own: 0 keeps waiting for a pick, below
  // 0 drops the activation, and above 0 means that p and zone now name the chosen monster.
  const int r = eff_pointer_step(duel, link, purges_strong_monsters ? mask::kAnyMonster : mask::kFaceUpMonster, accepts, &p, &zone, false);
  if (r > 0) zone_tribute_one(duel, p, zone);
  return r;
}

// The index of the player's hand spell under the pointer, or -1.
int pointed_hand_spell(const Duel& duel, int player) {
  if (!req_pointer_on_target(duel, mask::kOwnHand)) return -1;
  const ScreenLink& s = duel.rec.screen_link;
  // The pointer may rest on the other player's side or outside the hand, where its index would
  // mean something else.
  if (static_cast<int>(s.pointer_player & 1) != player || s.pointer_location != LOC_HAND) return -1;
  const int at = static_cast<int>(s.pointer_index);
  // An index past the last card is refused before the hand is read with it.
  if (at >= duel.rec.player(player).hand_count) return -1;
  return card_type(duel, card_word_index(duel.rec.player(player).hand[static_cast<std::size_t>(at)])) == kTypeSpell ? at : -1;
}

int optional_hand_spell_discard(Duel& duel, ChainLink& link, ChainLink* below) {
  const int player = player_of(link);
  switch (step(duel)) {
    case 0:
      ask_optional(duel, link, below, false, false);
      return go(duel, 1);
    case 1: {
      const bool has_spell = hand_find_spell(duel, player) >= 0;
      // Work word 1 is 1 only when the discard will really be made. A yes without a spell in hand
      // counts as a no, and the card goes on without its optional part.
      link_work(link, 1) = yes(duel) && has_spell ? 1 : 0;
      if (link_work(link, 1) == 0) return 1;
      if (cpu(duel, link)) {
        // The CPU's picker may still find nothing. The word is then set back to 0, so that it does
        // not claim a discard that never happened.
        const int at = duel.io.rules->cpu_pick_hand_card(duel, player, false, false, true);
        if (at < 0) {
          link_work(link, 1) = 0;
          return 1;
        }
        loc_discard_hand_card(duel, player, at);
        return 1;
      }
      duel_set_message(duel, TextId{kSelectHandSpellText});
      return go(duel, 2);
    }
    default: {
      // Called again and again until the human confirms on a spell of his own hand. A cancel at
      // this point drops the whole activation, not just the optional part.
      const int at = pointed_hand_spell(duel, player);
      if (at >= 0 && eff_take_confirm(duel)) {
        loc_discard_hand_card(duel, player, at);
        return 1;
      }
      eff_show_target_hint(duel);
      return eff_cancel_pressed(duel) ? -1 : 0;
    }
  }
}

// ---- family 4: a number of cards ----------------------------------------------------

int grave_monster_count(const Duel& duel, int player) {
  const PlayerBlock& pb = duel.rec.player(player);
  int n = 0;
  for (int i = 0; i < pb.graveyard_count; ++i)
    if (duel.cards().is_monster(card_word_index(pb.graveyard[static_cast<std::size_t>(i)]))) ++n;
  return n;
}

// The own monsters a human picks one by one, as a mask of zones in work
// word 3; they leave the field together once the picks are done.
int pick_own_monster(Duel& duel, ChainLink& link) {
  const int player = player_of(link);
  // Bit z stands for zone z, so zones 1 and 3 give 2 + 8 = 10. A zone whose bit is set is refused,
  // which keeps a monster from being counted twice.
  u16& picked = link_work(link, 3);
  return eff_pointer_step(
      duel, link, mask::kOwnMonster,
      [&](int p, int zone) { return p == player && !zone_is_empty(duel, p, zone) && !(picked & (1u << zone)); }, nullptr,
      nullptr, false);
}
// Read by the callers only right after pick_own_monster has reported a pick, while the pointer
// still names that monster.
int pointed_own_zone(const Duel& duel) { return static_cast<int>(duel.rec.screen_link.pointer_index); }
// The monsters leave in zone order, whatever order they were picked in. The mask is cleared
// afterwards, so a further call would banish nothing.
void banish_picked(Duel& duel, ChainLink& link) {
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (link_work(link, 3) & (1u << zone)) zone_banish_one(duel, link, player_of(link), zone, SendFlags{0});
  link_work(link, 3) = 0;
}
// The CPU's own monsters that go first: the weakest not yet picked.
int weakest_unpicked(const Duel& duel, const ChainLink& link) {
  // The mask of picked zones is handed over as the zones to skip, so repeated calls walk from the
  // weakest monster upwards as long as the caller sets the bit each time.
  return cpu_weakest_monster(duel, player_of(link), link_work(link, 3));
}

// kBanishCountDestroys: cards removed from play give the level its filter then asks
// for (work word 2); from the hand the part is optional (work word 1).
int banish_grave_monsters_for_level(Duel& duel, ChainLink& link, ChainLink* below) {
  const int player = player_of(link);
  const bool redirected = player_has_card_link(duel, player, kRedirectedLink);
  // The level has to be in work word 2 before counting, because the filter reads it there. Each
  // probe therefore leaves its level behind, fitting or not. A side below 0 counts the targets of
  // both players.
  const auto targets_with = [&](int n, int side) {
    link_work(link, 2) = static_cast<u16>(n);
    return side < 0 ? eff_count_targets(duel, link) > 0 : eff_count_targets_on(duel, link, side) > 0;
  };
  switch (step(duel)) {
    case 0:
      ask_optional(duel, link, below, false, true);
      return go(duel, 1);
    case 1:
      link_work(link, 1) = eff_ui_answer(duel);
      link_work(link, 3) = 0;
      // A no ends the cost successfully: the effect goes on without banishing anything.
      return yes(duel) ? go(duel, 2) : 1;
    default:
      break;
  }
  if (!redirected) {
    switch (step(duel)) {
      case 2: {
        if (!cpu(duel, link)) {
          duel_set_message(duel, TextId{kChooseRemovedText});
          return go(duel, 3);
        }
        // One banished monster stands for one level, so with 15 monsters in the graveyard the
        // search still starts at 12.
        const int most = std::min(grave_monster_count(duel, player), kHighestLevel);
        int n = 0;
        // The opponent's side is probed from the highest level down. With 5 monsters in the
        // graveyard and opposing levels 7 and 4, level 5 misses and 4 fits, so n is 4. Only if
        // nothing fits there is the CPU's own side probed, from level 1 up, to lose as little as
        // possible.
        for (int m = most; m >= 1 && n == 0; --m)
          if (targets_with(m, opponent_of(player))) n = m;
        for (int m = 1; m <= most && n == 0; ++m)
          if (targets_with(m, player)) n = m;
        // After a search without success the word still holds the last level probed, so it is
        // overwritten with 0.
        link_work(link, 2) = static_cast<u16>(n);
        if (n == 0) {
          link_work(link, 1) = 0;  // nothing fits: the effect goes on without it
          return 1;
        }
        set_counter(duel, 0);
        // Skips steps 3 and 4, which belong to the human's choice.
        return go(duel, 5);
      }
      case 3:
        open_card_choice(duel, player, tagged_picks_up_to(kHighestLevel), card::kBanishCountDestroys, 0);
        return go(duel, 4);
      case 4:
        if (eff_ui_answer(duel) == 0 || eff_cancel_pressed(duel)) return -1;
        // The number of cards picked is the level. If three are picked and no target of level 3
        // exists, the choice opens again; nothing has been banished yet.
        if (!targets_with(eff_ui_answer(duel), -1)) return go(duel, 3);
        set_counter(duel, 0);
        return go(duel, 5);
      default: {
        // Step 5 moves one card per call until the counter reaches the level in work word 2.
        if (counter(duel) >= link_work(link, 2)) return 1;
        const CardWord* entry = nullptr;
        if (cpu(duel, link)) {
          if (duel.io.rules->cpu_choose_candidate(duel, player, index_of(link), 0) >= 0) entry = choice_cursor_entry(duel);
        } else {
          // Tags start at 1 and the counter at 0, so the first card moved is the first one picked.
          entry = choice_entry_by_tag(duel, counter(duel) + 1);
        }
        if (entry && card_word_index(*entry) != 0) loc_banish_grave_card(duel, player, *entry, 0);
        // Counted even when no entry was found, so the step ends after a fixed number of calls and
        // cannot wait forever.
        set_counter(duel, counter(duel) + 1);
        return counter(duel) >= link_work(link, 2) ? 1 : 0;
      }
    }
  }
  // With a card-1551 link its own monsters leave the field instead.
  if (cpu(duel, link)) {
    // The set grows by the weakest monster until its size is a level found on the opponent's side.
    // If that side offers only level 2, one monster misses, two fit, and the two weakest are
    // banished.
    const int monsters = zone_count_monsters(duel, player);
    for (int n = 1; n <= monsters; ++n) {
      link_work(link, 3) |= static_cast<u16>(1u << weakest_unpicked(duel, link));
      if (targets_with(n, opponent_of(player))) {
        banish_picked(duel, link);
        return 1;
      }
    }
    // No size fits, so every trace of the probing is cleared and the effect goes on without the
    // optional part. No monster has left the field.
    link_work(link, 3) = 0;
    link_work(link, 1) = 0;
    link_work(link, 2) = 0;
    return 1;
  }
  if (step(duel) == 2) {
    duel_set_message(duel, TextId{kChooseRemovedText});
    set_counter(duel, 0);
    return go(duel, 3);
  }
  const int r = pick_own_monster(duel, link);
  if (r > 0) {
    // Bit and counter change together, so the counter is always the number of zones in the mask.
    link_work(link, 3) |= static_cast<u16>(1u << pointed_own_zone(duel));
    set_counter(duel, counter(duel) + 1);
  }
  // The picked monsters are still on the field at this point, so the count to compare with does
  // not shrink during the picks.
  const bool all_picked = counter(duel) >= zone_count_monsters(duel, player);
  if (r < 0 || all_picked) {
    // The cancel says "enough": with none picked the activation is dropped.
    if (counter(duel) == 0) return -1;
    // The number picked matches no target. While unpicked monsters remain the human may go on
    // adding; with all of them picked no other number can be reached, and the activation is
    // dropped.
    if (!targets_with(counter(duel), -1)) {
      if (all_picked) return -1;
      return 0;
    }
    banish_picked(duel, link);
    return 1;
  }
  return 0;
}

// kBanishForAtk300: graveyard cards out of play, their count in work word 1; with
// a card-1551 link up to three own monsters instead.
int banish_up_to_three_grave_monsters(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  const bool redirected = player_has_card_link(duel, player, kRedirectedLink);
  // Called only on the paths where cards have been given up; dropped activations and the passes
  // that pay nothing leave the flag alone.
  const auto spend_use_flag = [&] {
    if (link_from_zone(link))
      evt_post(duel, event_code_word(EVT_ZONE_USE_FLAG, player), static_cast<u16>(link_location(link)), 0, 0);
  };
  if (step(duel) == 0) {
    // Both words are cleared before any check, since the later steps add to them and the count in
    // word 1 is the result.
    link_work(link, 1) = 0;
    link_work(link, 3) = 0;
    if (!duel_opponent_allows_effect(duel, player)) return -1;
    if (redirected) {
      evt_show_card_effect(duel, player, duel.cards().number_to_index(kRedirectedLink));
      tell(duel, link, kChooseRemovedText);
    } else {
      if (eff_count_candidates(duel, player, card::kBanishForAtk300, 0) == 0) return -1;
      tell(duel, link, kChooseRemovedText);
    }
    return go(duel, 1);
  }
  if (!redirected) {
    if (step(duel) == 1) {
      open_card_choice(duel, player, tagged_picks_up_to(3), card::kBanishForAtk300, 0);
      return go(duel, 2);
    }
    // Steps after the first read how many cards were chosen. With none, a human drops the
    // activation, while a CPU side goes on with the count left at 0.
    const int picked = eff_ui_answer(duel);
    if (picked == 0) return cpu(duel, link) ? 1 : -1;
    for (int tag = 1; tag <= picked; ++tag)
      if (const CardWord* entry = choice_entry_by_tag(duel, tag); entry && card_word_index(*entry) != 0)
        loc_banish_grave_card(duel, player, *entry, 0);
    link_work(link, 1) = static_cast<u16>(picked);
    spend_use_flag();
    return 1;
  }
  const auto finish = [&] {
    banish_picked(duel, link);
    spend_use_flag();
    return 1;
  };
  // Once each monster on the field is picked there is nothing left to point at, so two monsters
  // finish after two picks. With no monster at all, 0 equals 0 and the cost passes with nothing
  // paid.
  if (zone_count_monsters(duel, player) == link_work(link, 1)) return link_work(link, 1) == 0 ? 1 : finish();
  if (cpu(duel, link)) {
    // The CPU gives up a single monster, its weakest, even if it could offer three.
    link_work(link, 3) = static_cast<u16>(1u << weakest_unpicked(duel, link));
    link_work(link, 1) = 1;
    return finish();
  }
  const int r = pick_own_monster(duel, link);
  // A cancel after at least one pick means "enough" and pays for what was picked; before that it
  // drops the activation.
  if (r < 0) return link_work(link, 1) == 0 ? -1 : finish();
  if (r == 0) return 0;
  link_work(link, 3) |= static_cast<u16>(1u << pointed_own_zone(duel));
  ++link_work(link, 1);
  return link_work(link, 1) >= 3 ? finish() : 0;
}

constexpr auto kCostSlots = [] {
  // The 15 is the number of entries in the list below and must change with it. If it is too small,
  // the write past the end stops the build, as the table is made at compile time; if it is too
  // large, empty slots stay at the end.
  std::array<SlotCallback<CostFn>, kAtOnce.size() + 15> slots{};
  std::size_t n = 0;
  for (const AtOnce& row : kAtOnce) slots[n++] = {row.card, &at_once};
  for (const SlotCallback<CostFn>& own : std::initializer_list<SlotCallback<CostFn>>{
           {card::kEquipAtk1000Recurs, &back_from_grave},
           {card::kEquipDef800PayReturn, &back_from_grave},
           {card::kEquipAtk700PayReturn, &back_from_grave},
           {card::kFlipPay2000Burn1000, &pay_flip_drain},
           {card::kPassedControlDrains300, &pay_to_pass_control},
           {card::kPurgeFoeStrongMonsters, &tribute_pointed},
           {card::kPaidExtraNormalSummon, &optional_life_point_cost},
           {card::kTokenPerFreeZone, &tribute_pointed},
           {card::kDiscardSpellBurn500, &optional_hand_spell_discard},
           {card::kPayToReviveNextTurn, &pay_for_revival_next_turn},
           {card::kGraveSummonDraw, &asked_on_field},
           {card::kBanishForAtk300, &banish_up_to_three_grave_monsters},
           {card::kBanishesTerra, &asked_on_field},
           {card::kBanishesGale, &asked_on_field},
           {card::kBanishCountDestroys, &banish_grave_monsters_for_level}})
    slots[n++] = own;
  return slots;
}();

}  // namespace

// The span looks at a constant table that lasts as long as the program. The at-once cards come
// first and the others follow in list order; the table as a whole is not sorted here.
std::span<const SlotCallback<CostFn>> cost_slots() { return kCostSlots; }

// Pays what at_once put off. The mark is removed before paying, so a second call for the same link
// takes nothing, and a link without the mark is left alone.
void eff_pay_owed_cost(Duel& duel, ChainLink& link) {
  if (!(link.info & chain_info::kCostOwed)) return;
  link.info &= static_cast<u16>(~chain_info::kCostOwed);
  if (const AtOnce* row = at_once_row(number_of(duel, link))) pay_at_once(duel, link, *row);
}

}  // namespace effects
