// Tributes: the card itself, the monster it is attached to, or any monster
// the player may tribute.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/rule_slots.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects::conditions {

namespace {


// The summoned monster finds a zone: the tributing player has a free one, or
// the tribute frees one of his own.
bool zone_after_tribute(const Ask& a, int side, int zone) {
  return a.free_zone(a.acting()) || (side == a.acting() && zone_monster_slot_open(a.duel, side, zone));
}

// kAttachedTrapSummonSeraph and kAttachedTrapSummonWyrm, bound by kHalfFoeAtkEquip: tribute themselves to call a card
// from the deck.
int tribute_for_deck_card(const Ask& a, const CardNumber& deck_card) {
  if (a.from_hand() || a.kind() == SOURCE_OFF_FIELD || !a.may_tribute_self() || !a.summon_allowed(a.acting()))
    return kNo;
  if (zone_count_links_from_number(a.duel, a.player(), a.location(), card::kHalfFoeAtkEquip) == 0) return kNo;
  const u16 index = a.duel.cards().number_to_index(deck_card);
  if (index == 0 || card_name_is_sealed(a.duel, index, -1) || deck_count_number(a.duel, a.acting(), deck_card) == 0)
    return kNo;
  return zone_after_tribute(a, a.player(), a.location()) ? kIfTargets : kNo;
}

int any_tribute(const Ask& a) { return !a.from_hand() && a.tributes(a.player()) > 0 ? kIfTargets : kNo; }

int tribute_besides_self(const Ask& a) {
  return !a.from_hand() && a.tributes(a.player(), a.own_position()) > 0 ? kIfTargets : kNo;
}

// kStandbyTributeDestroyTwo in its standby phase: tribute itself to destroy two monsters.
int standby_tribute_for_two(const Ask& a) {
  if (a.from_hand() || !a.own_turn() || a.phase() != PHASE_STANDBY || !a.face_up() || !a.may_tribute_self())
    return kNo;
  return eff_count_targets(a.duel, a.link) >= 2 ? kIfTargets : kNo;
}

// kEquipTributeSummon on the field: tribute itself with the monster it equips to call
// kDeckCalledUndead1600 from the deck.
int tribute_with_holder(const Ask& a) {
  if (a.kind() != SOURCE_ON_FIELD) return kIfTargets;
  if (!a.on_field()) return kNo;
  const int holder = zone_find_link_holder(a.duel, a.player(), a.location());
  if (holder < 0) return kNo;
  const int side = zone_ref_player(static_cast<ZoneRef>(holder));
  const int zone = zone_ref_zone(static_cast<ZoneRef>(holder));
  if (!a.may_tribute(side, zone) || !zone_after_tribute(a, side, zone) || !a.summon_allowed(a.player())) return kNo;
  return deck_count_number(a.duel, a.player(), card::kDeckCalledUndead1600) > 0 ? kYes : kNo;
}

// kTrioTributeAndReturn tributes itself to bring back three monsters from the graveyard.
int tribute_for_three(const Ask& a) {
  if (a.from_hand() || !a.may_tribute_self()) return kNo;
  const int acting = a.acting();
  const int zones_needed = acting == a.player() ? 2 : 3;
  if (zone_count_free_monster_zones(a.duel, acting) < zones_needed || !a.summon_allowed(a.player())) return kNo;
  for (CardNumber number : {card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400})
    if (grave_count_number(a.duel, acting, number) == 0) return kNo;
  return kYes;
}

// kPaidExtraNormalSummon grants a further normal summon at the right time.
int extra_normal_summon(const Ask& a) {
  if (a.from_hand()) return kNo;
  const int phase = a.phase();
  const bool timing = a.own_turn() ? phase == PHASE_MAIN1 || phase == PHASE_MAIN2 : phase == PHASE_BATTLE;
  if (timing) {
    const PlayerBlock& block = a.block(a.player());
    for (int i = 0; i < block.hand_count && i < kHandCapacity; ++i) {
      const u16 index = card_word_index(block.hand[static_cast<std::size_t>(i)]);
      if (summon_check_normal(a.duel, a.player(), index) & summon_check::kSummon) return kYes;
    }
  }
  return a.kind() == SOURCE_ON_FIELD ? kNo : kIfTargets;
}

int both_may_tribute(const Ask& a) { return a.tributes(0) > 0 && a.tributes(1) > 0 ? kIfTargets : kNo; }

int two_tributes(const Ask& a) { return a.tributes(a.player()) >= 2 ? kIfTargets : kNo; }

// kFallenToDeckTop, kFallenToDeckBottom, kDiscardedSpellToDeck and kFallenToHand: tributed on the
// field; acting again from the graveyard once in a later turn of their player.
int tributed_then_from_graveyard(const Ask& a) {
  if (a.kind() != SOURCE_OFF_FIELD) return a.may_tribute_self() ? kIfTargets : kNo;
  if (a.from_hand() || !a.own_turn() || (a.duel.rec.state.duel_flags & duel_flag::kDamageStep)) return kNo;
  return player_has_card_link(a.duel, a.player(), a.number()) && a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

int flip_tribute_summon(const Ask& a) {
  if (a.from_hand() || a.own_candidates(a.player()) == 0) return kNo;
  return a.tributes(a.player(), a.own_position()) > 0 && a.summon_allowed(a.player()) ? kIfTargets : kNo;
}

constexpr ConditionRow<CardNumber> kDeckCardRows[] = {
    {.cards = {card::kAttachedTrapSummonSeraph}, .test = &tribute_for_deck_card, .values = card::kDeckCalledStorm800},
    {.cards = {card::kAttachedTrapSummonWyrm}, .test = &tribute_for_deck_card, .values = card::kDeckCalledPhantom2400},
};

constexpr PlainRow kRows[] = {
    {.cards = {card::kTributeBurnHalfAtk, card::kTributeBurn500}, .test = &any_tribute},
    {.cards = {card::kTributeForAtk700}, .test = &tribute_besides_self},
    {.cards = {card::kStandbyTributeDestroyTwo}, .test = &standby_tribute_for_two},
    {.cards = {card::kEquipTributeSummon}, .test = &tribute_with_holder},
    {.cards = {card::kTrioTributeAndReturn}, .test = &tribute_for_three},
    {.cards = {card::kPaidExtraNormalSummon}, .test = &extra_normal_summon},
    {.cards = {card::kEachPlayerTributes}, .test = &both_may_tribute},
    {.cards = {card::kFallenToDeckTop, card::kFallenToDeckBottom, card::kDiscardedSpellToDeck, card::kFallenToHand},
     .test = &tributed_then_from_graveyard},
    {.cards = {card::kTwoTributeBurn1200, card::kTwoTributeLife1000}, .test = &two_tributes},
    {.cards = {card::kFlipExtraDeckSummon}, .test = &flip_tribute_summon},
};

}  // namespace

void add_tribute_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kDeckCardRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
