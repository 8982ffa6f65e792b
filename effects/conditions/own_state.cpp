// The card's own place, state and timing, and the kind of source it is
// activated as.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/activation.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/zone_links.h"

namespace effects::conditions {

namespace {

// Compared with the result of zone_find_link_kind5 in takes_a_partner, where it stands for no
// attached card.
inline constexpr u16 kNoPartnerLink = 0xFFFF;

// Ignores the state of the duel and returns the answer stored in the row, so kAnswerRows can give
// a fixed result without a function for each card.
int always(const Ask&, const int& answer) { return answer; }

int only_from_hand(const Ask& a) { return a.from_hand() ? kIfTargets : kNo; }

// A card in the hand is refused before its face is looked at, so a face-up flag counts only
// outside the hand.
int face_up_on_field(const Ask& a) { return !a.from_hand() && a.face_up() ? kIfTargets : kNo; }

int use_flag_on_field(const Ask& a) { return !a.from_hand() && a.use_flag() ? kIfTargets : kNo; }

// kCoinTossBoardWipe: once per turn, while the opponent has a monster.
int coin_toss_sweep(const Ask& a) {
  return !a.from_hand() && a.use_flag() && a.has_monster(a.opponent()) ? kIfTargets : kNo;
}

// kCountingEquipMonster is played from the hand as an equip card.
int played_as_equip(const Ask& a) {
  // Although it ends up as an equip card, it is refused once the normal summon is used or when no
  // zone is free.
  if (!a.from_hand() || player_status(a.duel, a.player(), turn_status::kNormalSummonUsed) || !a.free_zone(a.player())) return kNo;
  // The mask strips the other bits of the card word, because the room check takes a bare card
  // index.
  return zone_has_room_for_spell(a.duel, a.player(), a.link.card & card_word_bits::kIndexMask) ? kIfTargets : kNo;
}

// The equip cards that act again from the graveyard (kind 2): kEquipAtk1000Recurs needs
// a tribute there, kEquipDef800PayReturn and kEquipAtk700PayReturn more than 500 life points.
int returns_with_tribute(const Ask& a) {
  // Any other kind of source is the ordinary activation and gets kIfTargets; the tribute is asked
  // for only when the card acts again from the graveyard.
  if (a.kind() != SOURCE_OFF_FIELD) return kIfTargets;
  return a.tributes(a.player()) > 0 ? kYes : kNo;
}
int returns_for_free(const Ask& a) { return a.kind() == SOURCE_OFF_FIELD ? kYes : kIfTargets; }
int returns_for_life_points(const Ask& a) {
  if (a.kind() != SOURCE_OFF_FIELD) return kIfTargets;
  // Exactly the cost is not enough: a player whose life points equal kEquipReturnCost is refused,
  // so paying never brings him to zero.
  return a.life(a.player()) <= kEquipReturnCost ? kNo : kYes;
}

// All the conditions must hold together: on the field and face up, in the player's own standby
// phase, with the use flag set.
int standby_peek(const Ask& a) {
  return !a.from_hand() && a.own_turn() && a.phase() == PHASE_STANDBY && a.face_up() && a.use_flag() ? kIfTargets
                                                                                                      : kNo;
}

int outside_battle_phase(const Ask& a) { return a.phase() != PHASE_BATTLE ? kIfTargets : kNo; }

// kHoldsAttachedFoe and kAbsorbsFoeMonster take a monster when nothing is attached to them and a
// spell and trap zone is free to hold it.
int takes_a_partner(const Ask& a) {
  // The place is settled first, because the link lookup below uses location() as a zone of the
  // player.
  if (a.from_hand() || !a.on_field() || !a.use_flag()) return kNo;
  // Any link found means a monster is already attached, so a second one is refused until that link
  // is gone.
  if (zone_find_link_kind5(a.duel, a.player(), a.location()) != kNoPartnerLink) return kNo;
  // A negative result means that every spell and trap zone is taken, which leaves nowhere to put
  // the captured monster.
  return zone_first_free_spell_zone(a.duel, a.player()) >= 0 ? kIfTargets : kNo;
}

// kSelfWipeBurnsHalfAtk in its player's standby phase: tribute itself, once.
int standby_self_tribute(const Ask& a) {
  if (a.from_hand()) return kNo;
  // Outside the player's own standby phase the tribute is not at issue, so the card passes without
  // the checks below.
  if (!(a.own_turn() && a.phase() == PHASE_STANDBY)) return kIfTargets;
  if (a.use_flag()) return kNo;
  return a.may_tribute_self() ? kIfTargets : kNo;
}

int still_on_field(const Ask& a) {
  // Once the source is off the field there is no zone left to verify, so the activation passes.
  if (a.kind() == SOURCE_OFF_FIELD) return kIfTargets;
  // on_field() is asked first, so location() is used as a zone only for a card that is on the
  // field.
  return a.on_field() && !zone_is_empty(a.duel, a.player(), a.location()) ? kIfTargets : kNo;
}

int main_phase_1(const Ask& a) { return a.phase() == PHASE_MAIN1 ? kIfTargets : kNo; }

// Stricter than main_phase_1: the answer turns to kNo as soon as the player's kActedInMainPhase1
// status is set, even though the phase has not changed.
int main_phase_1_unlocked(const Ask& a) {
  return a.phase() == PHASE_MAIN1 && !player_status(a.duel, a.player(), turn_status::kActedInMainPhase1) ? kIfTargets : kNo;
}

int haunted_field(const Ask& a) { return duel_field_card_is(a.duel, card::kFieldFiendUpWyrmDown) ? kIfTargets : kNo; }

// Normal, flip and special summons all count. A card still in the hand is refused even when one of
// these triggers is present.
int answers_a_summon(const Ask& a) {
  return !a.from_hand() && a.trigger_in({TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED, TRIG_SPECIAL_SUMMONED})
             ? kIfTargets
             : kNo;
}

// kBanishingFusion's field effect fuses by kFusionSummonSpell's rule.
int field_fusion(const Ask& a) { return a.kind() == SOURCE_ON_FIELD ? fusion_condition(a) : kIfTargets; }

// The value here is the answer itself, not a quantity to compare as in the other value tables.
constexpr ConditionRow<int> kAnswerRows[] = {
    {.cards = {card::kFlipLife3000Debt5000, card::kSearchFusionSummonSpell, card::kGraveSummonFlip},
     .test = &always, .values = kIfTargets},
    {.cards = {card::kCopiesFoePrintedStats}, .test = &always, .values = kYes},
    {.cards = {card::kFirstLetter, card::kSecondLetter, card::kThirdLetter, card::kLastLetter},
     .test = &always, .values = kNo},  // the letters are never activated
};

// Shared rows tie cards together: the three equip cards under returns_for_free, for example, all
// answer kYes off the field and kIfTargets elsewhere.
constexpr PlainRow kRows[] = {
    {.cards = {card::kCoinTossBoardWipe}, .test = &coin_toss_sweep},
    {.cards = {card::kCountingEquipMonster}, .test = &played_as_equip},
    {.cards = {card::kLoweredDestroysFoe, card::kLoweredShufflesDeck, card::kLoweredReturnsHand},
     .test = &face_up_on_field},
    {.cards = {card::kEquipAtk1000Recurs}, .test = &returns_with_tribute},
    {.cards = {card::kEquipAtk500Burn, card::kEquipBoth700Returns, card::kEquip500ReturnsToDeckTop},
     .test = &returns_for_free},
    {.cards = {card::kEquipDef800PayReturn, card::kEquipAtk700PayReturn}, .test = &returns_for_life_points},
    {.cards = {card::kDiscardFetchesCopies}, .test = &only_from_hand},
    {.cards = {card::kCoinDoubleOrHalveAtk, card::kThreeCoinsDestroy, card::kSelfDoubler}, .test = &use_flag_on_field},
    {.cards = {card::kStandbyPeekFaceDown}, .test = &standby_peek},
    {.cards = {card::kFlipSwapsControl}, .test = &outside_battle_phase},
    {.cards = {card::kHoldsAttachedFoe, card::kAbsorbsFoeMonster}, .test = &takes_a_partner},
    {.cards = {card::kSelfWipeBurnsHalfAtk}, .test = &standby_self_tribute},
    {.cards = {card::kFlipShuffleIntoFoeDeck}, .test = &still_on_field},
    {.cards = {card::kTributeLoan}, .test = &main_phase_1},
    {.cards = {card::kSpellTrapLock}, .test = &main_phase_1_unlocked},
    {.cards = {card::kSanctumNoBattleDamage}, .test = &haunted_field},
    {.cards = {card::kSummonWipesMonsters}, .test = &answers_a_summon},
    {.cards = {card::kBanishingFusion}, .test = &field_fusion},
};

}  // namespace

// The fixed answers and the computed tests go into the same list, so a card should have its row in
// just one of the two tables.
void add_own_state_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kAnswerRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
