/*
 * Answers whether the rules let a card or a monster do something: be played, summoned, tributed,
 * change position, attack or be attacked. Fixed card-number lists sort the cards, and the answers
 * join them with cards in force, links, flags and life points. An attack is asked through
 * zone_can_attack, then zone_attack_allowed, which may serve a kept answer, then
 * attack_allowed_on_board; the target is a separate question. Refused attacks and position changes
 * can show the local player a hint. The board itself is changed here only by zone_mark_attacked.
 */
#include "engine/state/card_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"
#include "engine/state/zone_memo.h"

namespace engine {

namespace {

// Card-number lists, each card by its name.
bool in(CardNumber number, std::span<const CardNumber> list) { return std::ranges::find(list, number) != list.end(); }

// --- card-number classes ------------------------------------------------------------

// The spells that act on one player's hand, deck or life points (the cards
// the hand reverser 1247 turns on the other player).
constexpr CardNumber kOnePlayerSpells[] = {card::kGiveLife200,
                                    card::kGainLife500,
                                    card::kGainLife600,
                                    card::kGainLife800,
                                    card::kGainLife1000,
                                    card::kBurn200,
                                    card::kBurn500,
                                    card::kBurn600,
                                    card::kBurn800,
                                    card::kDrawThreeDiscardTwo,
                                    card::kPositionFreeze,
                                    card::kGainLife400,
                                    card::kBurn300,
                                    card::kDrawTwo,
                                    card::kLookOneFoeHandCard,
                                    card::kDiscardUpToThreeMonsters,
                                    card::kBurn200PerFoeHandCard,
                                    card::kPay1000DiscardFoeChoice,
                                    card::kPay1000FoeDiscardsTwo,
                                    card::kShuffleFoeHandCard};
// The cards whose effect may be activated while they lie face up.
constexpr NumberSet kFaceUpActivatable = {card::kCoinTossBoardWipe,
                                          card::kAttachedTrapSummonSeraph,
                                          card::kTributeBurnHalfAtk,
                                          card::kTributeForAtk700,
                                          card::kZeroAttackerAtkSerpentBlaze,
                                          card::kZeroAttackerAtkTidal,
                                          card::kZeroAttackerAtkSerpentGale,
                                          card::kAttachedTrapSummonWyrm,
                                          card::kPay1000RecoverFusionSpell,
                                          card::kStandbyTributeDestroyTwo,
                                          card::kPay5000ExtraSummon,
                                          card::kCoinDoubleOrHalveAtk,
                                          card::kPay3000MillExtraDeck,
                                          card::kTributeBurn500,
                                          card::kStandbyPeekFaceDown,
                                          card::kEquipTributeSummon,
                                          card::kHoldsAttachedFoe,
                                          card::kThreeCoinsDestroy,
                                          card::kTrioTributeAndReturn,
                                          card::kPaidExtraNormalSummon,
                                          card::kSelfDoubler,
                                          card::kLookRandomFoeHandCard,
                                          card::kDiscardSpellBurn500,
                                          card::kAbsorbsFoeMonster,
                                          card::kRedirectsToWeaver,
                                          card::kFallenToDeckTop,
                                          card::kTwoTributeBurn1200,
                                          card::kFallenToDeckBottom,
                                          card::kDiscardedSpellToDeck,
                                          card::kTwoTributeLife1000,
                                          card::kFallenToHand,
                                          card::kNoSpecialSummons,
                                          card::kBanishForAtk300,
                                          card::kTributeNegatesSpell,
                                          card::kBanishCountDestroys,
                                          card::kBanishingFusion};
// The face-up cards whose effect the player across the board may activate too.
constexpr CardNumber kActivatableAcross[] = {
    card::kAttachedTrapSummonSeraph, card::kAttachedTrapSummonWyrm, card::kEquipTributeSummon,
    card::kTrioTributeAndReturn,     card::kFallenToDeckTop,        card::kFallenToDeckBottom,
    card::kDiscardedSpellToDeck,     card::kFallenToHand,           card::kBanishingFusion};

// The cards that may be activated in the damage step, whatever the trigger:
// the counter traps that negate, and the monster that negates spells.
constexpr CardNumber kAnyRestrictedStep[] = {card::kHalfLifeNegateAny,   card::kDiscardNegateSpell,
                                      card::kPay1000NegateTrap,   card::kSpellNegateUnlessDiscard,
                                      card::kTributeNegatesSpell, card::kTargetSpellCounter};
// Those that may be activated at damage calculation (trigger 13): the three
// that count the attacker's ATK as 0, and the trap against attacks on defence.
constexpr CardNumber kAtDamageCalculation[] = {card::kZeroAttackerAtkSerpentBlaze, card::kZeroAttackerAtkTidal,
                                        card::kZeroAttackerAtkSerpentGale, card::kSnaresAttacker};
// Those that answer battle damage (trigger 14).
constexpr CardNumber kOnBattleDamage[] = {card::kGain1000OnDamage, card::kGainDirectDamage, card::kDamageReprisal700};
// Those that change ATK or DEF in the damage step (trigger 19).
constexpr CardNumber kInDamageStep[] = {card::kAttachTrapStopOrBoost, card::kHalfFoeAtkEquip,       card::kInvertGainsThisTurn,
                                 card::kQuickAtk500,           card::kQuickDef500,           card::kQuickAtk700,
                                 card::kQuickDef700,           card::kLose500DefThisTurn,    card::kSameNameBoost500,
                                 card::kDieBoostsOwnMonsters,  card::kDieWeakensFoeMonsters, card::kLockAndWeaken700,
                                 card::kDoubleUndeadAtk,       card::kAttackerLoses700,      card::kGraveCountBoost100};
// Those that answer a monster destroyed in battle (trigger 21).
constexpr CardNumber kOnBattleDestroyed[] = {card::kReviveBattleDestroyed, card::kAvengeFallenMonster};

// The cards besides the equip cards whose activation targets.
constexpr CardNumber kTargetingCards[] = {card::kForceFoeToAttackPos,
                                   card::kTargetShackle,
                                   card::kDestroySummonedDef500,
                                   card::kDestroySummonedAtk500,
                                   card::kFlipUpDestroyDef2000,
                                   card::kDestroyBothLoseAtk,
                                   card::kEndsAttackAndBattle,
                                   card::kSendAllCopiesToGrave,
                                   card::kStealRedirectsAttack,
                                   card::kDestroySummoned1000Atk,
                                   card::kQuickAtk500,
                                   card::kQuickDef500,
                                   card::kDiscardDestroyMonster,
                                   card::kControlFoeUntilTurnEnd,
                                   card::kFoeAttackerToDefence,
                                   card::kDiscardTwoTurnFaceDown,
                                   card::kRedirectFoeSpellTarget,
                                   card::kQuickAtk700,
                                   card::kQuickDef700,
                                   card::kLose500DefThisTurn,
                                   card::kGainAttackerAtk,
                                   card::kRemoveSetMonsterCopies,
                                   card::kGainDirectDamage,
                                   card::kDestroyWhileViperUp,
                                   card::kAttackBackfireDamage,
                                   card::kTributeLoan,
                                   card::kLockAndWeaken700,
                                   card::kSweepLowerDefFoes,
                                   card::kAvengeFallenMonster,
                                   card::kRecycleHandRedraw,
                                   card::kShiftTargetOrAttack,
                                   card::kRemoveUntilStandby,
                                   card::kRevealsSetMonster,
                                   card::kAttackerLoses700,
                                   card::kRedirectsToWeaver,
                                   card::kDestroySkipDraw,
                                   card::kGathersAllEquips,
                                   card::kGraveCountBoost100,
                                   card::kDefuseMonster};
// The work5 value with which card::kAttachTrapStopOrBoost, otherwise a targeting equip card,
// counts as not targeting.
inline constexpr int kCollarUntargetedMode = 2;

// --- play, summon and tribute permissions -------------------------------------------

inline constexpr CardNumber kSummonBan = card::kSummonBanFusion;  // in force, no monster is normal or special summoned
// The tokens that cannot be tributed for a summon.
constexpr CardNumber kUntributableTokens[] = {card::kTidalToken, card::kWallToken};

// --- position and attack --------------------------------------------------------------

inline constexpr CardNumber kLoneAttacker = card::kAbsorbsFoeMonster;  // face up: no other monster changes position or attacks
// Only face-up monsters are held to this type, and only for changing position.
inline constexpr int kLockedType = monster_type::kKnight;       // the type card::kKnightsToDefence keeps in defence

// What the attack restrainers (kAttackRestrainers) ask.
inline constexpr int kAttackBanCounters = 2;
// The lowest printed level that is barred: level 4 is refused, level 3 passes.
inline constexpr int kBannedLevel = 4;
// the opponent's monsters cannot attack until its third counter
inline constexpr CardNumber kOpponentAttackBan = card::kFlipFoeAndBanAttacks;
// The ban holds while the card's counter is below this value and lapses when it reaches it.
inline constexpr int kOpponentAttackBanCounters = 3;
// The lowest current ATK that is barred: 1500 is refused, 1499 passes.
inline constexpr int kBannedAtk = 1500;
// Barred while the opponent has card::kPyreAttackBan in force, unless the monster is protected.
inline constexpr int kBannedType = monster_type::kPyre;
// The cards whose link keeps the monster from attacking.
inline constexpr int kSpursFreeType = monster_type::kUndead;
// attacks directly while the opponent shows only attributes 3-5
inline constexpr CardNumber kAttributeDirect = card::kAttributeDirectFusion;

const ZoneRecord& zone_at(const Duel& duel, int player, int zone) { return zone_record(duel, player, zone); }
bool occupied(const ZoneRecord& z) { return card_word_index(z.card) != 0; }
// An empty zone is never face up here, whatever its state bits say.
bool face_up(const ZoneRecord& z) { return occupied(z) && (z.state & zone_state::kFaceUp); }
CardNumber zone_number(const Duel& duel, int player, int zone) {
  return card_word_number(duel, zone_at(duel, player, zone).card);
}

// Whether card `number` is in force elsewhere than in (player, zone).
bool in_force_elsewhere(const Duel& duel, int player, int zone, CardNumber number) {
  // The count covers the whole field, so the zone's own copy is taken off first. With one copy,
  // lying here, 1 > 1 is false; with a second one elsewhere 2 > 1 is true, and then even a zone
  // that holds the card is affected by the other copy.
  const int here = zone_number(duel, player, zone) == number && zone_card_in_force(duel, player, zone) ? 1 : 0;
  return duel_count_active_number(duel, number) > here;
}

// Returns false so that a rule can show its hint and refuse in one return statement.
bool refuse(Duel& duel, int player, int hint) {
  duel_help_hint(duel, player, hint);
  return false;
}

bool any_monster(const Duel& duel, int player) { return zone_count_monsters(duel, player) > 0; }

}  // namespace

void duel_help_hint(Duel& duel, int player, int hint_id) {
  // Hints go to the player at this machine only, and a duel may run without a hint receiver, so
  // the pointer is tested before use.
  if ((player & 1) == duel.rec.local_player() && duel.io.hints) duel.io.hints->set_help_hint(hint_id);
}

bool card_is_world_bound(const Duel& duel, u16 index) { return in(card_number_of(duel, index), kWorldBoundMonsters); }

bool card_number_is_letter(CardNumber number) { return std::ranges::find(kLetterCards, number) != kLetterCards.end(); }

bool card_is_effect_monster(const Duel& duel, u16 index) {
  // The printed kind alone is not enough: some monsters of other kinds have effects too and are
  // listed by number.
  return card_is_monster_of_kind(duel, index, kKindEffect) || in(card_number_of(duel, index), kOtherKindsWithEffects);
}

bool card_is_special_summon_only(const Duel& duel, u16 index) {
  // Fusion and ritual monsters count without a look at any list. An effect monster counts only if
  // it is world-bound or listed, and a monster of another kind does not count even if its number
  // is in a list.
  if (card_is_monster_of_kind(duel, index, kKindFusion) || card_is_monster_of_kind(duel, index, kKindRitual)) return true;
  return card_is_monster_of_kind(duel, index, kKindEffect) &&
         (card_is_world_bound(duel, index) || in(card_number_of(duel, index), kSpecialSummonOnly));
}

bool card_is_equip_card(const Duel& duel, u16 index) { return in(card_number_of(duel, index), kEquipCards); }

bool card_in_list_a(const Duel& duel, u16 index) { return in(card_number_of(duel, index), kOnePlayerSpells); }

bool card_in_list_b(const Duel& duel, u16 index) { return kFaceUpActivatable.contains(card_number_of(duel, index)); }

bool card_in_list_c(const Duel& duel, u16 index) { return in(card_number_of(duel, index), kHandActivatable); }

bool card_in_list_d(const Duel& duel, u16 index) { return in(card_number_of(duel, index), kActivatableAcross); }

bool card_is_substitute_material(const Duel& duel, u16 index) {
  return in(card_number_of(duel, index), kFusionSubstitutes);
}

bool card_allowed_in_restricted_step(const Duel& duel, u16 index, int context) {
  const CardNumber n = card_number_of(duel, index);
  // These pass in every context, also in one the switch below does not know, where all other cards
  // are refused.
  if (in(n, kAnyRestrictedStep)) return true;
  switch (context) {
    case 13: return in(n, kAtDamageCalculation);  // damage calculation
    case 14: return in(n, kOnBattleDamage);       // battle damage
    case 19: return in(n, kInDamageStep);         // the damage step
    case 21: return in(n, kOnBattleDestroyed);    // destroyed in battle
    default: return false;
  }
}

bool chain_link_is_targeting(const Duel& duel, const ChainLink& link, int work5) {
  const u16 index = link.card & card_word_bits::kIndexMask;
  const CardNumber n = card_number_of(duel, index);
  // Equip cards target by nature and need no place in kTargetingCards. The one exception depends
  // on how the card was activated, which work5 tells.
  if (card_is_equip_card(duel, index)) return !(n == card::kAttachTrapStopOrBoost && work5 == kCollarUntargetedMode);
  return in(n, kTargetingCards);
}

// The lock is looked for on player 0's record alone, and the answer is used for both players:
// card_play_blocked takes no player.
bool duel_spell_trap_lock_holds(const Duel& duel) { return player_has_card_link(duel, 0, card::kSpellTrapLock); }

bool card_play_blocked(const Duel& duel, u16 index) {
  if (card_number_is_letter(card_number_of(duel, index))) return true;
  if (duel_spell_trap_lock_holds(duel)) return true;
  // Handle -1 asks about the name in general, as no particular copy is known here, only the card
  // index.
  return card_name_is_sealed(duel, index, -1);
}

bool card_word_revival_allowed(const Duel& duel, CardWord card) {
  if (!card_is_special_summon_only(duel, card_word_index(card))) return true;
  // A monster that can only be special summoned comes back only if its card word bears the summon
  // mark; other cards need no mark.
  return card & card_word_bits::kSummonMark;
}

bool card_summon_condition_met(const Duel& duel, int player, u16 index) {
  if (!card_is_special_summon_only(duel, index)) return true;
  // Of the special-summon-only monsters just the world-bound ones can pass, and only while the
  // player's world card is active. Fusion and ritual monsters outside that list are refused here.
  return card_is_world_bound(duel, index) && duel_world_card_active(duel, player);
}

bool duel_can_pay_summon_cost(const Duel& duel, int player, u16 index) {
  if (card_name_is_sealed(duel, index, -1)) return false;
  // The toll must leave at least one life point: a toll equal to the life points is refused. With
  // no toll card in force the toll is 0.
  return duel_hand_toll(duel) < duel.rec.player(player).life_points;
}

// The toll adds up over the copies in force on both sides, so two copies cost twice the amount.
int duel_hand_toll(const Duel& duel) { return kHandTollLifePoints * duel_count_active_number(duel, card::kHandToll); }

bool duel_normal_summon_allowed(const Duel& duel, int player) {
  if (player_status(duel, player, turn_status::kCannotNormalSummon)) return false;
  // card::kOwnSummonBan binds only the player on whose side it lies, while kSummonBan binds both
  // from either side.
  return zone_count_active_number(duel, player, card::kOwnSummonBan) == 0 &&
         duel_count_active_number(duel, kSummonBan) == 0;
}

bool duel_set_allowed(const Duel& duel, int player) {
  // Setting is free of the summon rules until card::kFaceUpSets is in force; from then on it needs
  // the same permission as a normal summon.
  return duel_count_active_number(duel, card::kFaceUpSets) == 0 || duel_normal_summon_allowed(duel, player);
}

// The special summon rules without the test for card::kOwnSummonBan. duel_special_summon_allowed
// adds that test, so a ban put in here binds both paths.
bool duel_token_of_summon_ban_allowed(const Duel& duel, int player) {
  if (player_status(duel, player, turn_status::kCannotSpecialSummon)) return false;
  return duel_count_active_number(duel, card::kNoSpecialSummons) == 0 &&
         duel_count_active_number(duel, kSummonBan) == 0;
}

bool duel_special_summon_allowed(const Duel& duel, int player) {
  return zone_count_active_number(duel, player, card::kOwnSummonBan) == 0 &&
         duel_token_of_summon_ban_allowed(duel, player);
}

bool duel_opponent_allows_effect(const Duel& duel, int player) {
  // The shield works for its owner against the other side, so it is looked for on the opponent's
  // field.
  return zone_count_active_number(duel, opponent_of(player), card::kGraveyardShield) == 0;
}

bool duel_activation_blocked(const Duel& duel, int player) {
  return (duel_activation_blocked_players(duel) >> (player & 1)) & 1;
}

namespace {

// For each blocker, the players it keeps from activating cards (bit per

constexpr CardNumberList kActivationBlockers = {card::kBlocksBoth, card::kBlocksOpponent, card::kBlocksTurnPlayer};
// player), each card looked for once (the engine asks every step).
std::array<unsigned, kActivationBlockers.numbers().size()> blocked_by_each(const Duel& duel) {
  // One entry per blocker in list order, with bit p set when player p has that card in force.
  std::array<u8, kActivationBlockers.numbers().size()> sides{};
  duel_sides_with_active_numbers(duel, kActivationBlockers, sides);
  unsigned opponents = 0;
  // This blocker acts against the other side, so the two bits change places: a copy on player 1's
  // side alone gives sides[1] = 2 and blocks player 0, so opponents = 1.
  for (int player = 0; player < 2; ++player)
    if ((sides[1] >> opponent_of(player)) & 1) opponents |= 1u << player;
  // The three results must stay in the order of kActivationBlockers, because
  // duel_activation_blocker uses the position to find the card's number. 3 is both player bits,
  // and the last entry follows the turn player, whoever owns the card.
  return {sides[0] != 0 ? 3u : 0u, opponents, sides[2] != 0 ? 1u << duel.rec.turn_player() : 0u};
}

}  // namespace

unsigned duel_activation_blocked_players(const Duel& duel) {
  unsigned blocked = 0;
  for (const unsigned players : blocked_by_each(duel)) blocked |= players;
  return blocked;
}

// Names one card responsible for the block. If several apply, the first in list order is given;
// kNoCard means the player is not blocked.
CardNumber duel_activation_blocker(const Duel& duel, int player) {
  const auto blocked = blocked_by_each(duel);
  for (std::size_t i = 0; i < blocked.size(); ++i)
    if ((blocked[i] >> (player & 1)) & 1) return kActivationBlockers.numbers()[i];
  return kNoCard;
}

bool zone_can_tribute(const Duel& duel, int player, int owner_side, int zone) {
  // The zone number is tested first, so a spell or field zone is refused before its record is
  // looked at.
  if (zone >= kMonsterZoneCount || !occupied(zone_at(duel, owner_side, zone))) return false;
  // The lock stops tributes on both sides and comes before the ownership test, so it also holds
  // for a player's own monsters.
  if (duel_count_active_number(duel, card::kTributeLock) > 0) return false;
  if ((owner_side & 1) == (player & 1)) return true;
  const ZoneRecord& z = zone_at(duel, owner_side, zone);
  // An opponent's monster can be tributed only through a loan link on its zone, and the link's
  // parameter must name the very player who asks.
  const int i = zone_find_card_link(duel, owner_side, zone, card::kTributeLoan);
  return i >= 0 && link_param(z.link_info[i]) == (player & 1);
}

bool zone_can_tribute_for_summon(const Duel& duel, int player, int owner_side, int zone) {
  // These tokens are refused for summons only; zone_can_tribute still allows them as a tribute for
  // other costs.
  if (zone < kMonsterZoneCount && in(zone_number(duel, owner_side, zone), kUntributableTokens)) return false;
  return zone_can_tribute(duel, player, owner_side, zone);
}

namespace {
// Walks both sides, since a loaned monster of the opponent counts as well, and leaves out one
// zone, usually the monster that asks. The test decides which tribute rule applies.
template <typename Test>
int count_tributes(const Duel& duel, int player, ZoneRef excluded, Test test) {
  // The lock would make every test fail, so it is asked once here before the ten zones are walked.
  if (duel_count_active_number(duel, card::kTributeLock) > 0) return 0;
  int count = 0;
  for (int side = 0; side < 2; ++side)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      if (make_zone_ref(side, zone) == excluded || !occupied(zone_at(duel, side, zone))) continue;
      count += test(duel, player, side, zone) ? 1 : 0;
    }
  return count;
}
}  // namespace

int zone_count_tributes(const Duel& duel, int player, ZoneRef excluded) {
  return count_tributes(duel, player, excluded, zone_can_tribute);
}

int zone_count_summon_tributes(const Duel& duel, int player, ZoneRef excluded) {
  return count_tributes(duel, player, excluded, zone_can_tribute_for_summon);
}

// The order of the tests decides which hint the player sees when several reasons apply. An empty
// zone is refused without a hint.
bool zone_can_change_position(Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  if (!occupied(z)) return false;
  if (z.zone_flags & zone_flag::kPositionLockedThisTurn) return refuse(duel, player, HINT_PLACED_OR_ATTACKED);
  // The freeze is a link on the player's record and holds all of that player's monsters; the
  // shackles are links on this one zone. The lone attacker restrains the other monsters, so a copy
  // in this very zone does not count against itself.
  if (player_has_card_link(duel, player, card::kPositionFreeze) ||
      zone_count_active_links_from_number(duel, player, zone, card::kTargetShackle) ||
      zone_count_active_links_from_number(duel, player, zone, card::kLockAndWeaken700) ||
      in_force_elsewhere(duel, player, zone, kLoneAttacker) ||
      zone_has_card_link(duel, player, zone, card::kDefendsAfterAttack))
    return refuse(duel, player, HINT_POSITION_LOCKED);
  // A face-down monster is not asked for its type, so it may still be turned up while this card is
  // in force.
  if (duel_count_active_number(duel, card::kKnightsToDefence) > 0 && face_up(z) &&
      zone_get_type(duel, player, zone) == kLockedType)
    return refuse(duel, player, HINT_POSITION_LOCKED);
  if (zone_card_is_sealed(duel, player, zone)) return refuse(duel, player, HINT_NAME_SEALED);
  return true;
}

bool zone_can_attack(Duel& duel, int player, int zone, bool full_check) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  if (!face_up(z)) return false;
  // A monster in defence position cannot attack, with one card as the exception. This refusal and
  // the two around it give no hint.
  if ((z.state & zone_state::kDefence) && zone_number(duel, player, zone) != card::kDefenceAttacker) return false;
  // Bit z of the mask is set once zone z has used up its attacks; with a mask of 4, zone 2 is done
  // and the others are free.
  if ((duel.rec.player(player).attacked_mask >> zone) & 1) return false;
  return zone_attack_allowed(duel, player, zone, full_check);
}

namespace {
// Declared ahead because the memo function below calls it, while its body follows in the next
// unnamed namespace.
bool attack_allowed_on_board(Duel& duel, int player, int zone, bool full_check);
}  // namespace

// Asked again of a zone while a memo scope lasts, the answer kept serves: its
// hints are quiet there.
bool zone_attack_allowed(Duel& duel, int player, int zone, bool full_check) {
  ZoneMemo* const memo = duel.zone_memo;
  // The memo is passed over while hints are shown, as a kept refusal would not show its hint
  // again. A zone outside the monster zones has no place in the memo either.
  if (!memo || duel.io.hints || zone < 0 || zone >= kMonsterZoneCount)
    return attack_allowed_on_board(duel, player, zone, full_check);
  const int at = ZoneMemo::at(player, zone);
  // The short and the full check can differ for one monster, so their answers are kept apart.
  const auto check = static_cast<std::size_t>(full_check ? 1 : 0);
  ZoneMemo::Kept& kept = memo->attack_of[check][static_cast<std::size_t>(at)];
  const ZoneRecord& z = zone_at(duel, player, zone);
  // A kept answer serves only while the zone has the same card and state. Changes elsewhere, such
  // as a new link or card in force, are not seen by this comparison, so the board must stay still
  // for as long as the memo is used.
  if (((memo->attack_known[check] >> at) & 1) && kept.matches(z)) return (memo->attack_allowed[check] >> at) & 1;
  const bool allowed = attack_allowed_on_board(duel, player, zone, full_check);
  kept = {z.card, z.state};
  memo->attack_known[check] |= 1u << at;
  // The bit is written both ways: an earlier card in this zone may have left it set, and a refusal
  // must then clear it.
  memo->attack_allowed[check] = allowed ? memo->attack_allowed[check] | 1u << at : memo->attack_allowed[check] & ~(1u << at);
  return allowed;
}

namespace {

// kAttackRestrainers are each looked for by number in the zones: while the
// census shows none of them (mostly), none is counted and no type is locked.
bool attack_allowed_on_board(Duel& duel, int player, int zone, bool full_check) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  const int opponent = opponent_of(player);
  const CardNumber number = card_word_number(duel, z.card);
  // The zone's own flag and a sealed name come first and hold for protected monsters as well,
  // since protection is asked only afterwards.
  if (z.zone_flags & zone_flag::kCannotAttack) return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (zone_card_is_sealed(duel, player, zone)) return refuse(duel, player, HINT_NAME_SEALED);
  const bool is_protected = zone_monster_is_protected(duel, player, zone);
  // Without a census this is true and the cards are looked for one by one. A restrainer asked for
  // below under this flag must also stand in kAttackRestrainers, or its ban would be skipped when
  // the census finds none of the listed cards.
  const bool restrainers = !duel.census || duel.census->may_hold_any(kAttackRestrainers);
  // A monster without links is linked from nothing; a number the census
  // lacks is in no zone (most are asked of a board without them).
  const auto linked_from = [&](CardNumber source) {
    return z.link_count != 0 && zone_count_active_links_from_number(duel, player, zone, source) > 0;
  };
  // The ban counts only copies whose counter is still below the limit: with a limit of 2 a copy
  // restrains at counters 0 and 1 and no longer at 2.
  const auto below_counter = [&](int side, CardNumber number, int limit) {
    return restrainers && duel_zones_may_hold(duel, number) &&
           zone_count_active_number_below_counter(duel, side, number, limit) > 0;
  };
  const auto in_force = [&](CardNumber number) { return restrainers && duel_count_active_number(duel, number) > 0; };
  // The timed ban works from either side of the field, hence the two calls. Protection lifts these
  // bans but not the ones that follow.
  if (!is_protected && (below_counter(0, card::kTimedAttackBan, kAttackBanCounters) ||
                        below_counter(1, card::kTimedAttackBan, kAttackBanCounters) ||
                        linked_from(card::kEquipDoomsMonster) || linked_from(card::kEquipLockDrain500)))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  // These links stop the monster even if it is protected.
  if (linked_from(card::kLockAndWeaken700) || linked_from(card::kTargetShackle) ||
      linked_from(card::kFlipLocksFoeMonster) || linked_from(card::kSummonShackle))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  // The printed level is read here, so changes of level during the duel do not matter to this ban.
  if (in_force(card::kHighLevelAttackBan) && card_printed(duel, card_word_index(z.card)).level >= kBannedLevel)
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  // This monster needs a monster to attack. zone_can_attack_directly refuses it too, so an empty
  // field on the other side leaves it nothing to do.
  if (number == card::kWeakensPerKill && !any_monster(duel, opponent)) return refuse(duel, player, HINT_CANNOT_ATTACK);
  // A lone attacker in this zone does not stop itself, but one elsewhere stops every other
  // monster, on both sides.
  if ((restrainers && in_force_elsewhere(duel, player, zone, kLoneAttacker)) ||
      (z.link_count != 0 && zone_has_card_link(duel, player, zone, card::kGroundsAttacker)))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (in_force(card::kOneAttackerEach)) {
    const int i = player_find_card_link(duel, player, card::kOneAttackerEach);
    // The link on the player's record carries the handle of the one monster that may attack. While
    // there is no link yet, any monster passes; afterwards those with another handle are refused.
    if (i >= 0 && link_param(zone_at(duel, player, kPlayerRecordZone).link_info[i]) != card_word_handle(z.card))
      return refuse(duel, player, HINT_CANNOT_ATTACK);
  }
  // The short check ends here. What follows reads the current type and ATK, the life points and
  // the deck, which takes more work.
  if (!full_check) return true;
  // The monster's type only where a card asks for it, and its ATK only
  // where a card in force asks for it: the whole stats walk the board.
  int type = -1;
  // The type is worked out on the first call and kept, with -1 meaning not yet asked, so several
  // rules can use it for the price of one.
  const auto type_now = [&] {
    if (type < 0) type = zone_get_type(duel, player, zone);
    return type;
  };
  if (!is_protected) {
    // The conditions run from cheap to dear, and the ATK is worked out only when its ban is in
    // force. Two of them look at the opponent's side alone, so a player's own copy does not
    // restrain that player.
    if (below_counter(opponent, kOpponentAttackBan, kOpponentAttackBanCounters) ||
        (linked_from(card::kNonUndeadCannotAttack) && type_now() != kSpursFreeType) ||
        (in_force(card::kStrongAttackBan) && zone_get_atk(duel, player, zone) >= kBannedAtk) ||
        (restrainers && zone_count_active_number(duel, opponent, card::kPyreAttackBan) > 0 &&
         type_now() == kBannedType))
      return refuse(duel, player, HINT_CANNOT_ATTACK);
  }
  // A declared type is locked for protected monsters too, which is why this stands outside the
  // block above.
  if (restrainers && duel_type_attack_locked(duel, type_now())) return refuse(duel, player, HINT_CANNOT_ATTACK);
  const int cost = card_attack_cost(duel, card_word_index(z.card));
  // The attack needs another monster to tribute, so the attacker's own zone is left out of the
  // count. This refusal gives no hint.
  if (in(number, kTributeAttackers) && zone_count_tributes(duel, player, make_zone_ref(player, zone)) == 0) return false;
  const int life = duel.rec.player(player).life_points;
  // A protected monster pays its own cost but is spared the mill and the toll below. The cost has
  // to be lower than the life points: equal is refused.
  if (is_protected) return cost < life ? true : refuse(duel, player, HINT_CANNOT_ATTACK);
  // One card of the deck is needed for each copy the opponent has in force: with two copies a deck
  // of one card is refused and a deck of two passes.
  if (restrainers && duel.rec.player(player).deck_count < zone_count_active_number(duel, opponent, card::kMillOnAttack))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  // The toll adds up over the copies of both sides and joins the monster's own cost; the sum must
  // leave at least one life point.
  if (cost + kAttackTollLifePoints * (restrainers ? duel_count_active_number(duel, card::kAttackToll) : 0) < life)
    return true;
  return refuse(duel, player, HINT_CANNOT_ATTACK);
}

}  // namespace

int card_attack_cost(const Duel& duel, u16 index) {
  // The costly attacker is tested first, so its own price would win even if the card were
  // world-bound as well.
  if (card_number_of(duel, index) == card::kCostlyAttacker) return kCostlyAttackLifePoints;
  return card_is_world_bound(duel, index) ? kWorldBoundAttackLifePoints : 0;
}

bool duel_type_attack_locked(const Duel& duel, int type) {
  for (int p = 0; p < 2; ++p)
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
      const ZoneRecord& z = zone_at(duel, p, zone);
      if (face_up(z) && !(z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated)) &&
          card_word_number(duel, z.card) == card::kTypeCannotAttack && z.counter == type)
        return true;
    }
  return false;
}

namespace {
bool unsealed_world_bound(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  // A sealed or face-down world-bound monster does not count as one, neither as a shield for its
  // side nor as a target that must be attacked.
  return face_up(z) && card_is_world_bound(duel, card_word_index(z.card)) && !zone_card_is_sealed(duel, player, zone);
}
}  // namespace

bool zone_can_attack_target(const Duel& duel, int attacker_player, int attacker_zone, int target_player,
                            int target_zone) {
  const ZoneRecord& target = zone_at(duel, target_player, target_zone);
  if (!occupied(target)) return false;
  // The monster cannot be chosen only while it is face up, unsealed and the matching field is
  // active; with any of these missing it is a target like the rest.
  if (face_up(target) && card_word_number(duel, target.card) == card::kSanctumUnattackable &&
      !zone_card_is_sealed(duel, target_player, target_zone) && duel_field_card_is(duel, card::kFieldFiendUpWyrmDown))
    return false;
  // The attack magnet links from a zone: while the census lacks it, no monster is linked by it.
  if (duel_zones_may_hold(duel, card::kAttackMagnet) &&
      !zone_monster_is_protected(duel, attacker_player, attacker_zone) &&
      zone_count_monsters_linked_by(duel, target_player, card::kAttackMagnet) > 0)
    return zone_count_effective_links_from_number(duel, target_player, target_zone, card::kAttackMagnet) > 0;
  const ZoneRecord& attacker = zone_at(duel, attacker_player, attacker_zone);
  if (!card_is_world_bound(duel, card_word_index(attacker.card))) return true;
  // A sealed world-bound attacker chooses like a common monster, and so does one that faces no
  // unsealed world-bound monster.
  if (zone_card_is_sealed(duel, attacker_player, attacker_zone) || !zone_has_world_bound_monster(duel, target_player))
    return true;
  // Otherwise the world-bound attacker must take one of its own kind. With one such monster and
  // two common ones on the other side, a single target is left.
  return unsealed_world_bound(duel, target_player, target_zone);
}

bool zone_can_attack_directly(const Duel& duel, int player, int zone) {
  const int opponent = opponent_of(player);
  for (int m = 0; m < kMonsterZoneCount; ++m) {
    const ZoneRecord& z = zone_at(duel, opponent, m);
    if (!occupied(z)) continue;
    // This monster cannot be attacked while the field is active, so it does not stand in the way
    // of a direct attack; any other monster, face down too, does.
    if (face_up(z) && card_word_number(duel, z.card) == card::kSanctumUnattackable &&
        duel_field_card_is(duel, card::kFieldFiendUpWyrmDown))
      continue;
    return false;
  }
  return zone_number(duel, player, zone) != card::kWeakensPerKill;
}

// Tells whether the monster's own text lets it attack directly although the opponent has monsters,
// whereas zone_can_attack_directly asks whether the field is open. A sealed monster loses the
// right.
bool zone_monster_attack_rule(const Duel& duel, int player, int zone) {
  if (zone_card_is_sealed(duel, player, zone)) return false;
  const CardNumber number = zone_number(duel, player, zone);
  const int opponent = opponent_of(player);
  if (in(number, kDirectAttackers)) return true;
  if (card_is_world_bound(duel, card_word_index(zone_at(duel, player, zone).card)))
    return !zone_has_world_bound_monster(duel, opponent);
  if (number == kAttributeDirect) return zone_monsters_of_attributes_3_to_5(duel, opponent);
  return false;
}

bool zone_has_world_bound_monster(const Duel& duel, int player) {
  for (int m = 0; m < kMonsterZoneCount; ++m)
    if (unsealed_world_bound(duel, player, m)) return true;
  return false;
}

bool zone_monsters_of_attributes_3_to_5(const Duel& duel, int player) {
  for (int m = 0; m < kMonsterZoneCount; ++m) {
    // Face-down monsters are passed over, as their attribute is not shown. A side with no face-up
    // monster therefore answers true.
    if (!face_up(zone_at(duel, player, m))) continue;
    const int attribute = zone_get_attribute(duel, player, m);
    if (attribute < 3 || attribute > 5) return false;
  }
  return true;
}

void zone_mark_attacked(Duel& duel, int player, int zone) {
  ZoneRecord& z = zone_record(duel, player, zone);
  // The position is locked by the first attack already, even when the monster has a second one
  // left.
  z.zone_flags |= zone_flag::kPositionLockedThisTurn;
  // The use flag stands for the extra attack. The first attack only spends the flag and leaves the
  // mask as it is, so zone_can_attack still allows the monster; the second finds the flag clear
  // and sets the zone's bit, for zone 2 the value 4.
  if (card_word_number(duel, z.card) == card::kAttacksTwice && (z.state & zone_state::kUseFlag)) {
    z.state &= static_cast<u16>(~zone_state::kUseFlag);
    return;
  }
  duel.rec.player(player).attacked_mask |= static_cast<u16>(1u << zone);
}

}  // namespace engine
