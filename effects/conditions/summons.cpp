// Special summons: a zone, the right to summon, and something to summon,
// most often a non-empty list of candidates for the card.
#include "effects/conditions/condition_terms.h"

#include "effects/fusion/fusion.h"
#include "effects/rules/activation.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/cards/card_names.h"
#include "engine/state/zone_links.h"

namespace effects::conditions {


namespace {
// Its link lets cards count the field instead of the graveyard.
inline constexpr CardNumber kGraveyardKeeper = card::kBanishFromField;
inline constexpr int kYesWhateverTheTargets = 3;  // kBanishCountDestroys's yes: any answer above 1 is a yes

// The card word in a graveyard with the handle; 0 when it is not in one.
CardWord graveyard_card(const Duel& duel, CardHandle handle) {
  const u32 found = duel_find_card_by_handle(duel, handle);
  if (found == kCardNotFound || (found >> 8 & 0xFF) != LOC_GRAVEYARD) return 0;
  const CardWord* card = loc_get_card_ptr(duel, static_cast<int>(found & 0xFF), LOC_GRAVEYARD, static_cast<int>(found >> 16));
  return card ? *card : 0;
}

// A graveyard monster that may come back for the player.
bool may_come_back(const Ask& a, CardWord card) {
  const u16 index = card_word_index(card);
  if (index == 0 || !a.duel.cards().is_monster(index) || !card_word_revival_allowed(a.duel, card)) return false;
  return !card_is_world_bound(a.duel, index) || duel_world_card_active(a.duel, a.player());
}

bool zone_and_right(const Ask& a, int p) { return a.free_zone(p) && a.summon_allowed(p); }

bool keeper_link(const Ask& a) { return player_has_card_link(a.duel, a.player(), kGraveyardKeeper); }

int any_candidate(const Ask& a, const int& count) { return a.own_candidates(a.player()) >= count ? kIfTargets : kNo; }

int summon_allowed(const Ask& a) { return a.summon_allowed(a.player()) ? kIfTargets : kNo; }

int summon_with_zone_and_candidates(const Ask& a) {
  return zone_and_right(a, a.player()) && a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

// kSummonNamedPairFromDeck: while kNormalWyrm800 or kNormalWyrm800Reprint is face up on a field.
int summon_beside_partner(const Ask& a) {
  if (!zone_and_right(a, a.player())) return kNo;
  const int face_up = duel_count_face_up_number(a.duel, card::kNormalWyrm800) +
                      duel_count_face_up_number(a.duel, card::kNormalWyrm800Reprint);
  return face_up > 0 ? kIfTargets : kNo;
}

// kBattleDecoys places two decoys in the opponent's battle phase.
int battle_decoys(const Ask& a) {
  const int p = a.player();
  if (a.from_hand() || a.own_turn() || a.phase() != PHASE_BATTLE) return kNo;
  return zone_count_free_monster_zones(a.duel, p) >= 2 && a.own_candidates(p) >= 2 && a.summon_allowed(p) ? kIfTargets
                                                                                                          : kNo;
}

// A monster destroyed in battle and sent to the graveyard by this battle:
// bits 14 (destroyed) and 15 (in battle) with the graveyard as destination.
bool battle_destroyed_to_grave(u32 data) {
  return (data & leave_word::kDestroyed) && (data & leave_word::kBattle) &&
         leave_word_destination(data) == LOC_GRAVEYARD;
}

// kReviveBattleDestroyed brings back the one monster just destroyed in battle.
int revive_the_fallen(const Ask& a) {
  if (a.from_hand() || a.trigger() != TRIG_BATTLE_DESTROYED || !a.summon_allowed(a.player())) return kNo;
  const TriggerList& list = a.duel.rec.triggers;
  int fallen = 0;
  for (int i = 0; i < std::min(trigger_list_count(list), kTriggerListCapacity); ++i)
    fallen += list.types[static_cast<std::size_t>(i)] == TRIG_BATTLE_DESTROYED &&
              battle_destroyed_to_grave(list.data[static_cast<std::size_t>(i)]);
  if (fallen != 1 || !battle_destroyed_to_grave(a.data())) return kNo;
  const CardWord card = graveyard_card(a.duel, static_cast<CardHandle>(a.data() & 0xFF));
  return card != 0 && a.free_zone(a.data_player()) && may_come_back(a, card) ? kIfTargets : kNo;
}

int revival_unlocked(const Ask& a) {
  return zone_and_right(a, a.player()) && !a.in_force(card::kRevivalLock) && a.own_candidates(a.player()) > 0
             ? kIfTargets
             : kNo;
}

// kRemoveTwoFoeGraveMonsters and kGraveyardShield act on the opponent's graveyard unless he keeps it;
// with a card-1551 link they take the player's own monsters instead.
int banish_from_graveyard(const Ask& a) {
  if (!duel_opponent_allows_effect(a.duel, a.player())) return kNo;
  if (keeper_link(a)) return a.has_monster(a.player()) ? kIfTargets : kNo;
  return a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

int banish_from_graveyards(const Ask& a) {
  if (!duel_opponent_allows_effect(a.duel, a.player())) return kNo;
  if (keeper_link(a)) return a.has_monster(a.player()) ? kIfTargets : kNo;
  return a.block(0).graveyard_count + a.block(1).graveyard_count > 0 ? kIfTargets : kNo;
}

// kRecurringDeckSummon1500, from the deck pile in a later turn of its player in which one of
// his monsters went to the graveyard.
int later_turn_from_deck(const Ask& a) {
  if (a.kind() != SOURCE_OFF_FIELD) return kIfTargets;
  const int p = a.player();
  if (a.from_hand() || !a.own_turn() || (a.duel.rec.state.duel_flags & duel_flag::kDamageStep)) return kNo;
  if (!zone_and_right(a, p) || !player_status(a.duel, p, turn_status::kMonsterSentToGraveThisTurn)) return kNo;
  return player_has_card_link(a.duel, p, a.number()) && a.own_candidates(p) > 0 ? kIfTargets : kNo;
}

int graveyard_of_five(const Ask& a) {
  return grave_count_monsters(a.duel, a.player()) >= 5 && a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

// kGraveSummonSpell: each player brings back a monster, so each needs one.
int revival_for_both(const Ask& a) {
  if (!a.summon_allowed(a.player())) return kNo;
  for (int p = 0; p < 2; ++p)
    if (!a.free_zone(p) || a.candidates(p, a.number()) == 0) return kNo;
  return kIfTargets;
}

int single_summon_from_deck(const Ask& a) {
  return zone_and_right(a, a.player()) && !player_status(a.duel, a.player(), turn_status::kSummonedThisTurn) &&
                 a.own_candidates(a.player()) > 0
             ? kIfTargets
             : kNo;
}

int summon_while_tributes_allowed(const Ask& a) {
  return !a.in_force(card::kTributeLock) && a.summon_allowed(a.player()) ? kIfTargets : kNo;
}

// kFourTokenWall and kFourTokenWallReprint fill four zones with tokens.
int four_tokens(const Ask& a) {
  const int p = a.player();
  return !player_status(a.duel, p, turn_status::kSummonedThisTurn) && zone_count_free_monster_zones(a.duel, p) >= 4 && a.summon_allowed(p)
             ? kIfTargets
             : kNo;
}

// kRevivesItsKill brings back the monster its player link names.
int linked_revival(const Ask& a) {
  const int p = a.player();
  if (!zone_and_right(a, p)) return kNo;
  const int i = player_find_card_link(a.duel, p, a.number());
  if (i < 0) return kNo;
  const ZoneRecord& record = zone_record(a.duel, p, kPlayerRecordZone);
  const CardWord card = graveyard_card(a.duel, static_cast<CardHandle>(link_param(record.link_info[static_cast<std::size_t>(i)])));
  return card != 0 && may_come_back(a, card) ? kIfTargets : kNo;
}

int banish_for_strength(const Ask& a) {
  if (a.from_hand() || !duel_opponent_allows_effect(a.duel, a.player()) || !a.use_flag()) return kNo;
  if (keeper_link(a)) return zone_count_monsters(a.duel, a.player()) >= 2 ? kIfTargets : kNo;
  return a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
}

// kBanishesBeasts in its owner's graveyard: placed as an equip card.
int equip_from_graveyard(const Ask& a) {
  if (a.kind() != SOURCE_OFF_FIELD || zone_first_free_spell_zone(a.duel, a.player()) < 0) return kNo;
  return grave_find_handle(a.duel, a.player(), link_handle(a.link)) >= 0 ? kIfTargets : kNo;
}

int opponent_revival(const Ask& a) {
  const int o = a.opponent();
  return a.candidates(o, a.number()) > 0 && zone_and_right(a, o) ? kIfTargets : kNo;
}

// kBanishCountDestroys banishes as many graveyard monsters as the level of a face-up
// monster it destroys.
int banish_to_level(const Ask& a) {
  if (a.from_hand() || !duel_opponent_allows_effect(a.duel, a.player())) return kNo;
  const int most = keeper_link(a) ? zone_count_monsters(a.duel, a.player()) : grave_count_monsters(a.duel, a.player());
  if (most > 0)
    for (int p = 0; p < 2; ++p)
      for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
        if (zone_is_empty(a.duel, p, zone) || !zone_face_up(a.duel, p, zone)) continue;
        const int level = card_printed(a.duel, zone_card_index(a.duel, p, zone)).level;
        if (level >= 1 && level <= most) return kYes;
      }
  return a.kind() == SOURCE_ON_FIELD ? kNo : kYesWhateverTheTargets;
}

int removed_return(const Ask& a) {
  return !a.in_force(card::kGraveBanisher) && a.own_candidates(a.player()) >= 5 ? kIfTargets : kNo;
}

constexpr ConditionRow<int> kCandidateRows[] = {
    {.cards = {card::kFlipTrapFromGrave, card::kFlipSpellFromGrave, card::kStacksHowlerOnTop},
     .test = &any_candidate, .values = 1},
    {.cards = {card::kFlipReclaimsTwo}, .test = &any_candidate, .values = 2},
    {.cards = {card::kOneOfFiveFromDeck}, .test = &any_candidate, .values = 5},
};

constexpr PlainRow kRows[] = {
    {.cards = {card::kSummonNamedPairFromDeck}, .test = &summon_beside_partner},
    {.cards = {card::kBattleDecoys}, .test = &battle_decoys},
    {.cards = {card::kReviveBattleDestroyed}, .test = &revive_the_fallen},
    {.cards = {card::kFusionSummonSpell, card::kFusionSummonSpellAlt}, .test = &fusion_condition},
    {.cards = {card::kReviveFromEitherGrave}, .test = &revival_unlocked},
    {.cards = {card::kRemoveTwoFoeGraveMonsters, card::kGraveyardShield}, .test = &banish_from_graveyard},
    {.cards = {card::kRemoveFiveGraveCards}, .test = &banish_from_graveyards},
    {.cards = {card::kRecurringDeckSummon1500}, .test = &later_turn_from_deck},
    {.cards = {card::kBattleDeathSummonsBlaze, card::kBattleDeathSummonsAqua, card::kBattleDeathSummonsRadiant,
               card::kBattleDeathSummonsTerra, card::kBattleDeathSummonsGale, card::kBattleDeathSummonsUmbral},
     .test = &summon_allowed},
    {.cards = {card::kAddThreeNormalsFromGrave}, .test = &graveyard_of_five},
    {.cards = {card::kGraveSummonSpell}, .test = &revival_for_both},
    {.cards = {card::kHalfLifeForViper}, .test = &single_summon_from_deck},
    {.cards = {card::kTokenPerFreeZone, card::kTributeLevelUpPyre}, .test = &summon_while_tributes_allowed},
    {.cards = {card::kBoundRevivalTrap, card::kDestroyRevivesMaterial}, .test = &summon_with_zone_and_candidates},
    {.cards = {card::kFourTokenWall, card::kFourTokenWallReprint}, .test = &four_tokens},
    {.cards = {card::kRevivesItsKill}, .test = &linked_revival},
    {.cards = {card::kBanishForAtk300}, .test = &banish_for_strength},
    {.cards = {card::kBanishesBeasts}, .test = &equip_from_graveyard},
    {.cards = {card::kGraveSummonOffer}, .test = &opponent_revival},
    {.cards = {card::kBanishCountDestroys}, .test = &banish_to_level},
    {.cards = {card::kBanishedToGrave}, .test = &removed_return},
};

}  // namespace

int fusion_condition(const Ask& a) {
  const int acting = a.acting();
  duel_help_hint(a.duel, acting, HINT_FUSION_CONDITION);
  if (!a.summon_allowed(a.player())) return kNo;
  const PlayerBlock& block = a.block(a.player());
  for (int i = 0; i < block.extra_deck_count && i < kExtraDeckCapacity; ++i) {
    FusionPositions positions{};
    const u16 index = card_word_index(block.extra_deck[static_cast<std::size_t>(i)]);
    if (index != 0 && eff_fusion_possible(a.duel, acting, index, positions)) return kIfTargets;
  }
  return kNo;
}

int revival_condition(const Ask& a) { return summon_with_zone_and_candidates(a); }

void add_summon_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kCandidateRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
