/*
 * Decides which cards the CPU plays and when, from seven preference-ordered tables that pair a
 * card number with a judgement. A caller walks one run; each entry whose card the player seems to
 * hold goes to a search for a usable copy, which builds a chain link, runs the activation tests
 * and then asks the judgement. The first copy that passes is written to the duel record as the
 * chosen action, and the walk stops there. Judgements mostly read the board, but some also write
 * the choice list or the CPU's remembered card. Main-phase attempts also mark the copy as tried,
 * so repeated calls move on.
 */
#include "effects/cpu/cpu_card_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "effects/candidates/candidates.h"
#include "effects/chain/negation.h"
#include "effects/chain/response_window.h"
#include "effects/cpu/cpu_choices.h"
#include "effects/cpu/cpu_judge.h"
#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/pointer_actions.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

using J = Judgement;

// The table in its seven runs, a list each, in the order the runs are
// named (CpuRun); inside a run the order is the CPU's order of preference.
// The answers in the chain's response window and to chain links.
constexpr CpuCardEntry kRespond[] = {
    {card::kDestroyFoeStrongestAtk, J::Attack}, {card::kStealRedirectsAttack, J::Attack},
    {card::kShiftTargetOrAttack, J::Attack}, {card::kForcesOtherAttacker, J::Attack},
    {card::kRedirectsToWeaver, J::Attack}, {card::kNoBattleLossThisTurn, J::Attack},
    {card::kDestroyFoeAttackPosition, J::Attack}, {card::kCoinZeroesAttacker, J::Attack},
    {card::kHalvesAttackerAtk, J::Attack}, {card::kEndsAttackAndBattle, J::Attack},
    {card::kAttackBackfireDamage, J::Attack}, {card::kGainAttackerAtk, J::Attack}, {card::kTargetShackle, J::Attack},
    {card::kHighLevelAttackBan, J::Attack}, {card::kFourTokenWall, J::Attack}, {card::kFourTokenWallReprint, J::Attack},
    {card::kBoundRevivalTrap, J::Attack}, {card::kBattleDecoys, J::Attack}, {card::kAttachTrapStopOrBoost, J::Attack},
    {card::kDieBoostsOwnMonsters, J::Boost}, {card::kDieWeakensFoeMonsters, J::Boost}, {card::kQuickAtk500, J::Boost},
    {card::kQuickAtk700, J::Boost}, {card::kAttackerLoses700, J::Boost}, {card::kQuickDef500, J::Boost},
    {card::kQuickDef700, J::Boost}, {card::kLose500DefThisTurn, J::Boost}, {card::kGraveCountBoost100, J::Boost},
    {card::kZeroAttackerAtkSerpentBlaze, J::Damage}, {card::kZeroAttackerAtkTidal, J::Damage},
    {card::kZeroAttackerAtkSerpentGale, J::Damage}, {card::kDestroySummonedDef500, J::Always},
    {card::kDestroySummonedAtk500, J::Always}, {card::kDestroySummoned1000Atk, J::Always},
    {card::kGain1000OnDamage, J::Always}, {card::kDamageReprisal700, J::Always},
    {card::kDrawTwoOnFoeExtraDraw, J::Always}, {card::kFoeMatchesDiscards, J::Always},
    {card::kRevealsSetMonster, J::Always}, {card::kSpellLossDestroysCard, J::FoeTarget},
    {card::kTrapLossDestroysCard, J::FoeTarget}, {card::kReviveBattleDestroyed, J::GraveHigh},
    {card::kAvengeFallenMonster, J::FoeHasMonster}, {card::kGainDirectDamage, J::LpLow},
    {card::kSendAllCopiesToGrave, J::SummonDeck}, {card::kSummonWipesMonsters, J::OwnSummonNone},
    {card::kDestroyAnySpellZoneCard, J::EndPhaseSet}, {card::kDestroyThenSetFromHand, J::EndPhaseSet},
    {card::kDiscardOnDamage, J::Always}, {card::kAddThreeNormalsFromGrave, J::Always}, {card::kFaceUpSets, J::Always},
    {card::kCoinTossRefillHand, J::Always}, {card::kSanctumNoBattleDamage, J::Always},
    {card::kFourLettersWin, J::Always}, {card::kGainLifeAfterDraws, J::Always}, {card::kBlocksTurnPlayer, J::Always},
    {card::kGraveSendBurn300, J::Always}, {card::kPurgeFoeStrongMonsters, J::Always},
    {card::kDiscardCounter, J::Always}, {card::kLowLifeDrain500, J::Always},
    {card::kRemoveHandCardThreeTurns, J::Always}, {card::kTypeForAll, J::Always}, {card::kTrapDrawsOne, J::OwnTurn},
    {card::kFoeSkipsDraw, J::OwnTurn}, {card::kTributeLock, J::FoeTurn}, {card::kGathersAllEquips, J::FoeEquip},
    {card::kDestroyChosenAttribute, J::TwoAttributes}, {card::kTypeCannotAttack, J::DrawPhaseAttackers},
    {card::kDieLevelPurge, J::FewerMonsters}, {card::kBanishedFoeDrain100, J::FoeRemovedMonster},
    {card::kDestroyBothLoseAtk, J::LpSwing}, {card::kBurn500PerFoeMonster, J::FoeMany},
    {card::kGain300PerMonster, J::ThreeMonsters}, {card::kFlipAllBurn500PerEffect, J::EffectCount},
    {card::kSameNameBoost500, J::SameName}, {card::kDestroyTwoOwnOneFoe, J::FoeStronger},
    {card::kBanishCountDestroys, J::GraveLevel},
};
// The answers aimed at the link being answered, tried before Respond (the
// trap negator stands twice: first as an answer to traps only, then under
// the general rule of negation).
constexpr CpuCardEntry kAnswerLink[] = {
    {card::kCounterAllMonsterWipe, J::Always}, {card::kCounterFoeMonsterWipe, J::Always},
    {card::kCounterEitherGraveRevive, J::Always}, {card::kCounterSpellZoneWipe, J::Always},
    {card::kTrapShield, J::Always}, {card::kDestroyAnySpellZoneCard, J::SubtypeRule},
    {card::kDestroyThenSetFromHand, J::SubtypeRule}, {card::kSpellFromFoeGrave, J::AnswerSpellRecovery},
    {card::kSpellNegator, J::SpellThenNegate}, {card::kTrapNegator, J::TrapThenNegate},
    {card::kTributeNegatesSpell, J::Negate}, {card::kSpellNegateUnlessDiscard, J::Negate},
    {card::kDiscardNegateSpell, J::Negate}, {card::kTrapNegator, J::Negate}, {card::kTargetSpellCounter, J::Negate},
    {card::kQuickAtk500, J::OwnTargetThenProtect}, {card::kQuickDef500, J::OwnTargetThenProtect},
    {card::kQuickAtk700, J::OwnTargetThenProtect}, {card::kQuickDef700, J::OwnTargetThenProtect},
    {card::kLose500DefThisTurn, J::FoeTargetThenProtect}, {card::kDieBoostsOwnMonsters, J::Protect},
    {card::kDieWeakensFoeMonsters, J::Protect}, {card::kTrapDrawsOne, J::Protect}, {card::kFoeSkipsDraw, J::Protect},
};
// Main phase 1, before summoning.
constexpr CpuCardEntry kActivations[] = {
    {card::kSpellTrapLock, J::BalanceUp}, {card::kDestroyFoeSpellTraps, J::FoeSpells},
    {card::kDestroySpellTrapAndField, J::MoreSpells}, {card::kDestroySpellZoneNonTrap, J::FoeTarget},
    {card::kDestroyFaceUpTrap, J::FoeTarget}, {card::kProbesSetCard, J::FoeTarget},
    {card::kDestroyAnySpellZoneCard, J::FoeFaceUpSpell}, {card::kReturnSpellZonesToHand, J::ReturnSpellZones},
    {card::kRemoveSetMonsterCopies, J::FoeTarget}, {card::kRemoveSetSpellZoneCard, J::FoeTarget},
    {card::kGiveLife200, J::LpGain}, {card::kGainLife500, J::LpGain}, {card::kGainLife600, J::LpGain},
    {card::kGainLife800, J::LpGain}, {card::kGainLife1000, J::LpGain}, {card::kGainLife400, J::LpGain},
    {card::kBothGainLife1000, J::LpGain}, {card::kBurn1000SelfBurn500, J::LpClose}, {card::kBurn800, J::Always},
    {card::kBurn600, J::Always}, {card::kBurn200, J::Always}, {card::kBurn500, J::Always}, {card::kBurn300, J::Always},
    {card::kPay1000DiscardFoeChoice, J::Always}, {card::kPay1000FoeDiscardsTwo, J::Always},
    {card::kShuffleFoeHandCard, J::Always}, {card::kOneOfFiveFromDeck, J::Always},
    {card::kRemoveFiveGraveCards, J::FoeGrave5}, {card::kChangeFoePositions, J::SwapStats},
    {card::kHalfFoeAtkEquip, J::RigBearerInForce}, {card::kGraveSummonDraw, J::SingleCopy},
};
// Main phase 1, inside the summon step.
constexpr CpuCardEntry kSpellsTraps[] = {
    {card::kDrawTwo, J::Always}, {card::kDrawOneFoeGains1000, J::Always}, {card::kDrawThreeDiscardTwo, J::Always},
    {card::kSearchFusionSummonSpell, J::Always}, {card::kFlipAllFoeFaceDown, J::Always},
    {card::kDestroyAllMonsters, J::DangerOrDown}, {card::kDestroyAllFoeMonsters, J::DangerDownOrCrowd},
    {card::kDestroyAllSerpents, J::NoOwnTarget}, {card::kDestroyEquippedMonsters, J::NoOwnTarget},
    {card::kDestroyAllUndead, J::NoOwnTarget}, {card::kDestroyAllPyres, J::NoOwnTarget},
    {card::kDestroyAllSeraphs, J::NoOwnTarget}, {card::kDestroyAllMachines, J::NoOwnTarget},
    {card::kDestroyAllFaceUpStorm, J::NoOwnTarget}, {card::kDestroyAllFaceUpBeast, J::NoOwnTarget},
    {card::kControlFoeUntilTurnEnd, J::TributeSummon}, {card::kTributeLoan, J::TributeSummon},
    {card::kSpellWithoutEffect, J::Foe1800}, {card::kDiscardDestroyMonster, J::FoeTarget},
    {card::kDestroySkipDraw, J::FoeTarget}, {card::kLockAndWeaken700, J::FoeTarget},
    {card::kEachPlayerTributes, J::FewerFoes}, {card::kDestroyLowestAtkFoe, J::Always},
    {card::kDestroyAndGiveMonster, J::TwoOwn}, {card::kReviveFromEitherGrave, J::ReviveStronger},
    {card::kBoundRevivalSpell, J::ReviveStronger}, {card::kGraveSummonSpell, J::EachRevives},
    {card::kBoundRevivalTrap, J::ReviveAsStrong}, {card::kSpellFromFoeGrave, J::RecoverSpell},
    {card::kFieldPyreStoneSylvanAvian, J::FieldEmpty}, {card::kFieldSorcererSeraphTidal, J::FieldEmpty},
    {card::kFieldKnightPhantomReptile, J::FieldEmpty}, {card::kFieldSylvanSerpent, J::FieldEmpty},
    {card::kFieldFiendUpWyrmDown, J::FieldEmpty}, {card::kFieldBeastStormBruteDown, J::FieldEmpty},
    {card::kDefenceField, J::FieldEmpty}, {card::kBlazeFieldAtk500, J::FieldEmpty},
    {card::kTerraFieldAtk500, J::FieldEmpty}, {card::kAquaFieldAtk500, J::FieldEmpty},
    {card::kGaleFieldAtk500, J::FieldEmpty}, {card::kRadiantFieldAtk500, J::FieldEmpty},
    {card::kUmbralFieldAtk500, J::FieldEmpty}, {card::kFusionSummonSpell, J::Always},
    {card::kFusionSummonSpellAlt, J::Always}, {card::kBanishingFusion, J::FieldOrKind},
    {card::kRitualStorm7, J::Always}, {card::kRitualStone8, J::Always}, {card::kRitualPsion8, J::Always},
    {card::kRitualRadiantInsect6, J::Always}, {card::kRitualUndead6, J::Always}, {card::kRitualBlazeInsect6, J::Always},
    {card::kRitualUmbralPyre7, J::Always}, {card::kRitualBeast7, J::Always}, {card::kRitualSorcerer8, J::Always},
    {card::kRitualAvian7, J::Always}, {card::kRitualSerpent8, J::Always}, {card::kRitualBlazePyre7, J::Always},
    {card::kRitualPsion6, J::Always}, {card::kRitualSerpent8Twin, J::Always},
    {card::kRitualSummonsFoeHolder, J::FoeFaceUp}, {card::kEquipAtkByLifeGap, J::EquipByLifeGap},
    {card::kEquipSerpent300, J::EquipOwn}, {card::kEquipUmbral400, J::EquipOwn}, {card::kEquipBeast300, J::EquipOwn},
    {card::kEquipAtk1000Recurs, J::EquipOwn}, {card::kEquipPyre300, J::EquipOwn}, {card::kEquipPyre700, J::EquipOwn},
    {card::kEquipRadiant400, J::EquipOwn}, {card::kEquipStone300, J::EquipOwn}, {card::kEquipTerra400, J::EquipOwn},
    {card::kEquipAvian300, J::EquipOwn}, {card::kEquipAtk500Burn, J::EquipOwn}, {card::kEquipBrute300, J::EquipOwn},
    {card::kEquipDef800PayReturn, J::EquipOwn}, {card::kEquipBoth700Returns, J::EquipOwn},
    {card::kEquipKnight300, J::EquipOwn}, {card::kEquipReptile300, J::EquipOwn},
    {card::kEquipNamedPairAtk500, J::EquipOwn}, {card::kEquipSylvan300, J::EquipOwn},
    {card::kEquipAtk700PayReturn, J::EquipOwn}, {card::kEquipSorcerer300, J::EquipOwn},
    {card::kEquipStorm300, J::EquipOwn}, {card::kEquipBlaze400, J::EquipOwn}, {card::kEquipUndead300, J::EquipOwn},
    {card::kEquipTidal300, J::EquipOwn}, {card::kEquipPhantom300, J::EquipOwn}, {card::kEquipInsect300, J::EquipOwn},
    {card::kEquipTributeSummon, J::EquipOwn}, {card::kEquipAqua700, J::EquipOwn}, {card::kHalfFoeAtkEquip, J::EquipOwn},
    {card::kEquipRadiant700, J::EquipOwn}, {card::kUndeadEquipAtkOrDef700, J::EquipOwn},
    {card::kAquaEquipAtk400, J::EquipOwn}, {card::kGaleEquipAtk400, J::EquipOwn},
    {card::kEquip500ReturnsToDeckTop, J::EquipOwn}, {card::kAttackMagnet, J::SingleEquipOwn},
    {card::kEquip700LosesPerTurn, J::EquipOwn}, {card::kSerpentEquipAtk700, J::EquipOwn},
    {card::kEquipGrantsPiercing, J::SingleEquipOwn}, {card::kAtkUpDefDown1000, J::EquipOwn},
    {card::kTerraBane, J::EquipOwn}, {card::kEquipPerMonster800, J::EquipOwn},
    {card::kEquipPerZoneCard500, J::EquipOwn}, {card::kSpriteOnlyEquip300, J::SingleEquipOwn},
    {card::kMakesSerpentKnight, J::EquipOwn}, {card::kFoeAttackerToDefence, J::RaiseAtk},
    {card::kAtkDefSwap, J::StatWindow}, {card::kDiscardAndRedrawHands, J::HandLimited},
    {card::kHandCardSwap, J::Limited}, {card::kUnstoppableBounce, J::Always},
    {card::kDiscardFiveWipeField, J::BalanceDown}, {card::kNonUndeadLoses300PerTurn, J::EquipFoe},
    {card::kNonUndeadCannotAttack, J::EquipFoe}, {card::kEquipLockDrain500, J::EquipFoe},
    {card::kEquipDoomsMonster, J::EquipFoe},
};
// Just before the battle phase.
constexpr CpuCardEntry kBattle[] = {
    {card::kDoubleUndeadAtk, J::ManyOwnTargets},
};
// Before flip summons, in both main phases.
constexpr CpuCardEntry kFlips[] = {
    {card::kHoldsAttachedFoe, J::Always}, {card::kAbsorbsFoeMonster, J::Always}, {card::kThreeCoinsDestroy, J::Always},
    {card::kAttachedTrapSummonSeraph, J::Always}, {card::kAttachedTrapSummonWyrm, J::Always},
    {card::kCoinDoubleOrHalveAtk, J::Always}, {card::kTributeBurn500, J::ReachLp},
    {card::kCoinTossBoardWipe, J::BalanceNotUp}, {card::kNoSpecialSummons, J::NoOwnTarget},
    {card::kTwoTributeBurn1200, J::FoeLowOrCrowd}, {card::kFallenToDeckBottom, J::EffectPick},
    {card::kFallenToHand, J::EffectPick}, {card::kSelfDoubler, J::AttackWindow},
    {card::kTrioTributeAndReturn, J::NoFoeAttack}, {card::kPay5000ExtraSummon, J::AttackOrDown},
};
// The end of main phase 2.
constexpr CpuCardEntry kLast[] = {
    {card::kGiveLife200, J::LpGain}, {card::kGainLife500, J::LpGain}, {card::kGainLife600, J::LpGain},
    {card::kGainLife800, J::LpGain}, {card::kGainLife1000, J::LpGain}, {card::kGainLife400, J::LpGain},
    {card::kBothGainLife1000, J::LpGain}, {card::kRecurringDeckSummon1500, J::GraveFlag},
    {card::kDiscardReclaimsFallen, J::HasCandidates}, {card::kFlipFoeAndBanAttacks, J::SingleLockWhenBehind},
    {card::kTimedAttackBan, J::SingleLockWhenBehind}, {card::kPositionFreeze, J::FoeWeaker},
    {card::kMillOnAttack, J::Always}, {card::kZoneShutter, J::FoeFreeZones},
    {card::kClearFieldsDrain500, J::DrainAffordable}, {card::kOneAttackerEach, J::SingleAttackers},
    {card::kPyreAttackBan, J::SingleFoePyre}, {card::kNoHandLimit, J::SingleHand}, {card::kOwnSummonBan, J::Always},
    {card::kSpellOwnerDrain500, J::FoeTarget}, {card::kWorldPermit, J::SingleWorld}, {card::kHandToll, J::Always},
};
// cpu_card_run casts a CpuRun straight to a position in this array, so the order here must match
// the enum's values. A run put in the wrong place would still compile and would make the CPU judge
// one moment's cards at another.
constexpr std::array<std::span<const CpuCardEntry>, 7> kRuns = {kRespond,     kAnswerLink, kActivations, kSpellsTraps,
                                                                 kBattle,      kFlips,      kLast};

// ---- readings of the board ---------------------------------------------------------------


int life(const Duel& duel, int player) { return duel.rec.player(player).life_points; }
int phase(const Duel& duel) { return turn_word_phase(duel.rec.state.turn_word); }
bool occupied(const Duel& duel, int player, int zone) { return !zone_is_empty(duel, player, zone); }
int monsters(const Duel& duel, int player) { return zone_count_monsters(duel, player); }
bool in_force_on(const Duel& duel, int player, CardNumber number) {
  return zone_count_active_number(duel, player, number) > 0;
}

// Cards in zones 5-10; `face_up_only` counts the face-up ones.
int back_row(const Duel& duel, int player, bool face_up_only = false) {
  // The field zone is part of the loop, so a field card counts as back row: one set card and one
  // field card give 2. J::FoeSpells, which wants more than 1, accepts that.
  int n = 0;
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
    n += occupied(duel, player, zone) && (!face_up_only || zone_face_up(duel, player, zone));
  return n;
}

// Whether some monster of the player passes the test (its zone and current stats).
template <class Test>
bool any_monster(const Duel& duel, int player, bool face_up_only, Test test) {
  // Empty zones are passed over before the stats are read, so a test may rely on a monster
  // standing there. The walk ends at the first true answer; a test that returns false throughout
  // therefore visits every monster that qualifies, which foe_shows_two_attributes uses to collect.
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, player, zone) || (face_up_only && !zone_face_up(duel, player, zone))) continue;
    if (test(zone, zone_stats(duel, player, zone))) return true;
  }
  return false;
}

// Looks at the defence bit alone and does not ask whether the zone is occupied. The callers here
// establish that first, and a new one has to do the same.
bool in_attack_position(const Duel& duel, int player, int zone) {
  return !(zone_record(duel, player, zone).state & zone_state::kDefence);
}
// DEF in defence position, ATK in attack position.
int battle_stat(const Duel& duel, int player, int zone, const CardStats& stats) {
  return in_attack_position(duel, player, zone) ? stats.atk : stats.def;
}
// The highest ATK and DEF among the player's face-up monsters.
SideMax face_up_max(Duel& duel, int player) { return cpu_side_max_stats(duel, player, true); }

CardNumber number_at(const Duel& duel, int player, int zone) { return zone_card_number(duel, player, zone); }
// Goes through the hand up to hand_count and stops at the first match. J::SingleWorld uses it so
// that the card is played only with something in hand that it concerns.
bool world_bound_in_hand(const Duel& duel, int player) {
  const PlayerBlock& block = duel.rec.player(player);
  for (int i = 0; i < block.hand_count; ++i)
    if (card_is_world_bound(duel, card_word_index(block.hand[static_cast<std::size_t>(i)]))) return true;
  return false;
}
int level_of(const Duel& duel, u16 index) { return card_printed(duel, index).level; }

// ---- the candidate ----------------------------------------------------------------------

struct Candidate {
  // A Candidate holds references and owns nothing. It lives for one cpu_judge_entry call, so it
  // must not outlive the link it was built on.
  Duel& duel;
  // Player, zone, trigger type and data are all decoded from this link. It therefore has to be
  // filled with the card's place before a judgement is asked, or the rules would read the board
  // from the wrong side.
  const ChainLink& link;
  // Null when the CPU acts freely or in a main phase. A rule that reads it must first go through
  // answered_is_opponents or make its own null test, as protect_rule does.
  const ChainLink* answered;

  int player() const { return link_location_player(link); }
  int opponent() const { return opponent_of(player()); }
  int zone() const { return link_location(link); }
  // The word carries more than the index, hence the mask. Comparing the raw word with a card index
  // could fail for the very same card.
  u16 index() const { return link.card & card_word_bits::kIndexMask; }
  CardNumber number() const { return card_number_of(duel, index()); }
  int trigger() const { return link_trigger_type(link); }
  u32 data() const { return link.data; }

  // The positions of a side the card's target filter accepts.
  int targets_on(int side) const {
    // Each accepted position adds one whatever non-zero value eff_target_ok returns, because the
    // result is compared with 0 first. The walk covers monster zones, spell zones and the field
    // zone of the given side.
    int n = 0;
    for (int zone = 0; zone <= kFieldZone; ++zone) n += eff_target_ok(duel, &link, side, zone) != 0;
    return n;
  }
  // No other copy of the card in the player's zones 0-10.
  bool single_copy() const {
    // The candidate's own place is skipped so that a card already on the field does not count
    // itself. Face-down copies count as well, while copies in hand are not looked at: two in hand
    // do not block each other, but one on the field blocks both.
    for (int at = 0; at <= kFieldZone; ++at)
      if (at != zone() && occupied(duel, player(), at) && number_at(duel, player(), at) == number()) return false;
    return true;
  }
};

// The pending triggers of the types, each with its data.
template <class Visit>
bool any_trigger(const Duel& duel, std::initializer_list<int> types, Visit visit) {
  // The count is clamped to the array's capacity so that the loop stays inside it. A visitor is
  // called only for a matching type, which matters because the data word is laid out by type: a
  // place for summons, a leave word for a monster destroyed by battle.
  const TriggerList& list = duel.rec.triggers;
  const int count = std::min(trigger_list_count(list), kTriggerListCapacity);
  for (int i = 0; i < count; ++i) {
    const int type = list.types[static_cast<std::size_t>(i)];
    if (std::find(types.begin(), types.end(), type) != types.end() && visit(list.data[static_cast<std::size_t>(i)]))
      return true;
  }
  return false;
}
// At namespace scope the list's backing array lasts as long as the program, so it can be passed
// around freely. A local initializer_list returned from a function would dangle.
constexpr std::initializer_list<int> kSummonTriggers = {TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED,
                                                        TRIG_SPECIAL_SUMMONED};

// ---- the battle's judgements ---------------------------------------------------------------

// The battle being fought as the candidate's player sees it.
struct Fight {
  // These are copied out of the battle record as they stand. The player who judges may be on
  // either side, so each rule compares them with its own player first.
  int attacker_player, attacker_zone, defender_player, defender_zone;
  bool direct;
  // Stays 0 when the attacker's zone is out of range or already empty, so rules of the form a >= d
  // fail against a defender with a positive value.
  int a;  // the attacker's ATK
  int d;  // the defender's DEF in defence, else its ATK; 0 for a direct attack

  // Works out `direct` before the defender's value, because that value can be read only from an
  // occupied monster zone. A fight counts as direct in three cases: the target zone lies beyond
  // the monster zones, the battle flag says so, or the defender's zone is empty, for example
  // because the monster has left since the attack was declared.
  static Fight of(const Duel& duel) {
    const BattleRecord& b = duel.rec.battle;
    Fight f{b.attacker_player(), b.attacker_zone(), b.defender_player(), b.defender_zone(), false, 0, 0};
    f.direct = f.defender_zone >= kMonsterZoneCount || (b.flags & battle_flag::kDirectAttack) ||
               !occupied(duel, f.defender_player, f.defender_zone);
    if (f.attacker_zone < kMonsterZoneCount && occupied(duel, f.attacker_player, f.attacker_zone))
      f.a = zone_stats(duel, f.attacker_player, f.attacker_zone).atk;
    if (!f.direct)
      f.d = battle_stat(duel, f.defender_player, f.defender_zone, zone_stats(duel, f.defender_player, f.defender_zone));
    return f;
  }
};

// Judges whether a card is worth using against the opponent's attack. The common measure is a >=
// d, meaning that the attacker at least ties the defending monster. Ties count because an equal
// fight between attack-position monsters costs the player his own. Cards not listed fall to the
// default and are refused, so a new J::Attack entry needs a case here as well as a row in the
// table.
bool attack_rule(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  const Fight f = Fight::of(duel);
  if (f.attacker_player == p) return false;  // every rule answers the opponent's attack
  const int a = f.a, d = f.d;
  const bool on_monster = !f.direct;
  // An attack is small when it is under 1500 and achieves nothing decisive: a direct one leaves
  // the player with life, one on a monster stays below the defender. A direct 1400 against 2000
  // life is small; the same 1400 against 1400 life is not.
  const bool small = a < 1500 && (f.direct ? a < life(duel, p) : a < d);
  switch (c.number()) {
    case card::kDestroyFoeStrongestAtk: case card::kStealRedirectsAttack: return true;
    case card::kAttachTrapStopOrBoost:
      return on_monster && a >= d && zone_count_monsters_filtered(duel, p, true, false) > 0;
    // A defending flip monster is worth the card only once it is face up; while set it is left to
    // take the attack. Any other defender must be losing or tying and have at least 1800: 2000
    // into 1800 passes, 2000 into 1700 does not.
    case card::kBattleDecoys: {
      if (!on_monster) return false;
      if (card_has_flip_effect(duel, zone_card_index(duel, f.defender_player, f.defender_zone), 0))
        return zone_face_up(duel, f.defender_player, f.defender_zone);
      return a >= d && d >= 1800;
    }
    case card::kEndsAttackAndBattle: return !small;
    case card::kNoBattleLossThisTurn: case card::kDestroyFoeAttackPosition: case card::kHalvesAttackerAtk:
    case card::kCoinZeroesAttacker:
      return f.direct || a >= d || cpu_in_danger(duel, p);
    // These three wait for an empty field. With even one monster of his own the player keeps them,
    // although the attack is direct.
    case card::kBoundRevivalTrap: case card::kFourTokenWall: case card::kFourTokenWallReprint:
      return f.direct && monsters(duel, p) == 0;
    case card::kTargetShackle: case card::kGainAttackerAtk: {
      // Three separate reasons make the attacker worth answering: kTargetShackle is already in
      // force on the player's side, the direct hit would take his last life points, or the
      // attacker's ATK equals the best among the opponent's face-up monsters. kGainAttackerAtk
      // must in addition find the player in a state where gaining life matters.
      const bool worth = in_force_on(duel, p, card::kTargetShackle) || (f.direct && a >= life(duel, p)) ||
                         (on_monster && a == face_up_max(duel, f.attacker_player).atk);
      return worth && (c.number() == card::kTargetShackle || cpu_lp_gain_state(duel, p) != 0);
    }
    // Refused only when the attack is small and also below the opponent's own life. A 1400 attack
    // into 1600 is refused while the opponent has 8000 life, but accepted when he has 1200, since
    // 1400 is then no longer below his life.
    case card::kAttackBackfireDamage: return !(a < life(duel, c.opponent()) && small);
    case card::kShiftTargetOrAttack:
      // The new target must be another monster of the player's, in attack position, with ATK
      // strictly above the attacker's. An equal one is not accepted, as that would only trade one
      // monster for another.
      return on_monster && a >= d && any_monster(duel, p, false, [&](int zone, const CardStats& s) {
               return zone != f.defender_zone && in_attack_position(duel, p, zone) && s.atk > a;
             });
    case card::kHighLevelAttackBan:
      // Reads the printed level, so a level changed on the field makes no difference. Level 4 is
      // the lowest that passes.
      return level_of(duel, zone_card_index(duel, f.attacker_player, f.attacker_zone)) >= 4;
    case card::kForcesOtherAttacker:
      // Looks for another face-up monster of the opponent's whose ATK is strictly below the
      // defender's value. With a defender at 1500 and an attacker at 1900, a 1200 monster beside
      // the attacker makes the card worth using; a 1500 one does not.
      return on_monster && a >= d && any_monster(duel, f.attacker_player, true, [&](int zone, const CardStats& s) {
               return zone != f.attacker_zone && s.atk < d;
             });
    case card::kRedirectsToWeaver: return on_monster && a >= d;  // the attack goes to its weaver, which may come back
    default: return false;
  }
}

// The ATK and DEF changes of the battle boosts.
struct Boost {
  int atk, def;
};
// The sign carries the side: a positive change goes to the player's own monster, a negative one to
// the opponent's, and boost_rule sorts them out with std::max. A card missing here gets {0, 0},
// which cannot turn any fight and so is refused.
Boost boost_of(const Candidate& c) {
  switch (c.number()) {
    case card::kQuickAtk500: return {500, 0};
    case card::kQuickDef500: return {0, 500};
    case card::kQuickAtk700: return {700, 0};
    case card::kQuickDef700: return {0, 700};
    case card::kLose500DefThisTurn: return {0, -500};
    case card::kDieBoostsOwnMonsters: return {400, 400};
    case card::kDieWeakensFoeMonsters: return {-400, -400};
    case card::kAttackerLoses700: return {-700, 0};
    case card::kGraveCountBoost100: return {grave_count_monsters(c.duel, c.player()), 0};
    default: return {0, 0};
  }
}

// A boost is used only if it changes the result of the fight in progress. One that is already won,
// or would still be lost, keeps the card in hand or on the field.
bool boost_rule(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  const Fight f = Fight::of(duel);
  const Boost b = boost_of(c);
  if (f.direct) {
    // A direct attack has no defender to overtake, so a boost for one monster is pointless here.
    // Only the two cards that act on a whole side are considered, and only with at least two
    // attackers: the attacking player raises his own, the defending player weakens the other side.
    const int attackers = zone_count_monsters_filtered(duel, f.attacker_player, false, true);
    if (attackers <= 1) return false;
    return (c.number() == card::kDieBoostsOwnMonsters && f.attacker_player == p) ||
           (c.number() == card::kDieWeakensFoeMonsters && f.attacker_player != p);
  }
  // The direct case has returned by now, so the defender's zone is known to hold a monster and its
  // position can be read.
  const bool defence = !in_attack_position(duel, f.defender_player, f.defender_zone);
  // Defending, a tie is enough. At 1500 in attack position against 1700, kQuickAtk500 gives 1500 +
  // 500 >= 1700 and is used; kDieWeakensFoeMonsters reaches 1500 + 400 >= 1700 through the
  // attacker's loss. The attacker's loss is taken from the ATK change whatever the defender's
  // position, since an attacker fights with ATK.
  if (f.defender_player == p) {
    const int o = f.d;
    const int gain = std::max(defence ? b.def : b.atk, 0);
    return o < f.a && o + gain + std::max(-b.atk, 0) >= f.a;
  }
  // Attacking, the fight must be won outright, so the comparison is strict. With 1500 against a
  // DEF of 1800, kLose500DefThisTurn gives 1500 + 500 > 1800 and is used; a gain of exactly 300
  // would only tie and is refused. The defender's loss is taken from DEF or ATK according to its
  // position.
  if (f.attacker_player != p) return false;
  const int x = defence ? b.def : b.atk;
  return f.a <= f.d && f.a + std::max(b.atk, 0) + std::max(-x, 0) > f.d;
}

// ---- the link rules -----------------------------------------------------------------------

CardNumber link_number(const Duel& duel, const ChainLink& link) {
  return card_number_of(duel, link.card & card_word_bits::kIndexMask);
}
// False when no link is being answered, so placing it first in an && also guards every later read
// of c.answered in that condition.
bool answered_is_opponents(const Candidate& c) {
  return c.answered && link_acting_player(*c.answered) != c.player();
}
// The card standing at the link's first target, 0 for none.
CardNumber first_target_number(const Duel& duel, const ChainLink& link) {
  // Gives kNoCard for a link without targets and for a target word that names no occupied field
  // position. The player and zone are checked before the board is read, because a target word can
  // hold values beyond the two players and the zones 0-10.
  if (link_target_count(link) == 0) return kNoCard;
  const TargetWord t = link.targets[0];
  const int zone = target_word_zone(t);
  if (target_word_player(t) > 1 || zone > kFieldZone || !occupied(duel, target_word_player(t), zone)) return kNoCard;
  return number_at(duel, target_word_player(t), zone);
}
// Expects a link to be present; protect_rule makes sure of it. The target count is checked first,
// so asking for the second target of a link with one target is simply false. Both player and zone
// must match, as the same zone number exists on each side.
bool targets_candidate(const Candidate& c, int i) {
  if (link_target_count(*c.answered) <= i) return false;
  const TargetWord t = c.answered->targets[static_cast<std::size_t>(i)];
  return target_word_player(t) == c.player() && target_word_zone(t) == c.zone();
}

// The spells of the opponent the negations leave alone, or answer only
// when the damage hurts.
constexpr std::array<CardNumber, 6> kLifeGains = {card::kGiveLife200, card::kGainLife500,  card::kGainLife600,
                                           card::kGainLife800, card::kGainLife1000, card::kGainLife400};
constexpr std::array<CardNumber, 7> kBurns = {card::kBurn200, card::kBurn500, card::kBurn600, card::kBurn800,
                                       card::kBurn1000SelfBurn500, card::kBurn300, card::kBurn200PerFoeHandCard};
// The cards that destroy or take one card of the spell and trap zones.
constexpr std::array<CardNumber, 8> kSpellZoneRemovals = {
    card::kDestroyFaceUpTrap,      card::kDestroySpellZoneNonTrap, card::kDestroyAnySpellZoneCard,
    card::kDestroyThenSetFromHand, card::kSpellLossDestroysCard,   card::kTrapLossDestroysCard,
    card::kRemoveSetSpellZoneCard, card::kProbesSetCard,
};
// Cards whose leaving the field serves their owner: not worth saving.
constexpr std::array<CardNumber, 2> kGladToGo = {card::kEquipAtk500Burn, card::kDiscardNegateSpell};
// The flips that destroy one set card, beside the removals above.
constexpr std::array<CardNumber, 3> kFlipsHittingASetCard = {card::kFlipTrapHunterReptile, card::kFlipTrapHunterBrute,
                                                      card::kFlipDestroysNonTrap};
// The cards that wipe the spell and trap zones.
constexpr std::array<CardNumber, 4> kSpellZoneWipes = {card::kDestroyFoeSpellTraps, card::kDestroySpellTrapAndField,
                                                card::kCounterSpellZoneWipe, card::kDiscardFiveWipeField};

// Decides whether the opponent's link is worth a negation; callers have already checked that there
// is one. Life gains are let through. Burns are answered at 1000 life or less, whatever their
// amount: at 1001 the card is saved. Removals are answered unless their first target is a card in
// kGladToGo. Everything else is negated.
bool negate_rule(const Candidate& c) {
  const CardNumber n = link_number(c.duel, *c.answered);
  if (number_in(n, kLifeGains)) return false;
  if (number_in(n, kBurns)) return life(c.duel, c.player()) <= 1000;
  if (number_in(n, kSpellZoneRemovals)) return !number_in(first_target_number(c.duel, *c.answered), kGladToGo);
  return true;
}

// Asks whether the candidate itself is about to be lost, in which case using it now gets its value
// first. Single removals must aim at the candidate's own place, while a wipe of the zones needs no
// target check. It does not ask whose link it is, and cpu_respond_to_link relies on that to offer
// these cards against the player's own links too.
bool protect_rule(const Candidate& c) {
  if (!c.answered) return false;
  const CardNumber n = link_number(c.duel, *c.answered);
  if (number_in(n, kFlipsHittingASetCard) || number_in(n, kSpellZoneRemovals)) return targets_candidate(c, 0);
  if (number_in(n, kSpellZoneWipes)) return true;
  // This flip can aim at two cards, so the candidate may stand in either target; checking just the
  // first would miss half of the cases.
  if (n == card::kFlipDestroysTwoSet) return targets_candidate(c, 0) || targets_candidate(c, 1);
  return false;
}

// ---- judgements that pick -----------------------------------------------------------------

// The CPU's pick among the card's candidates (it becomes the list's choice);
// 0 for none.
CardWord pick_candidate(const Candidate& c, int player) {
  // The return value is a position in the duel's choice list, not a card, and it is checked at
  // both ends before the list is read. A negative answer means no candidate and becomes 0. Asking
  // again can change the list, so callers keep the returned word and not the position.
  const int at = cpu_choose_candidate(c.duel, player, c.index(), 0);
  if (at < 0 || at >= kChoiceCapacity) return 0;
  return c.duel.rec.choice_list.entries[static_cast<std::size_t>(at)];
}

// Accepts a revival for strength or for usefulness. Strength means a printed ATK above 1700 that
// also stands up to the opponent's best face-up ATK or DEF; usefulness means an effect monster
// without a flip effect. Printed values serve because the monster is not on the field yet.
bool revive_worth(const Candidate& c, bool at_least) {
  const CardWord pick = pick_candidate(c, c.player());
  if (pick == 0) return false;
  Duel& duel = c.duel;
  const u16 index = card_word_index(pick);
  const PrintedCard& p = card_printed(duel, index);
  const SideMax foe = face_up_max(duel, c.opponent());
  const int bar = std::max(foe.atk, foe.def);
  // With a bar of 1800, a monster of 1800 passes when at_least is set and fails when it is not.
  // One of 1700 is not strong even against an empty field, where the bar places no real demand.
  const bool strong = p.atk > 1700 && (at_least ? p.atk >= bar : p.atk > bar);
  const bool useful = card_is_effect_monster(duel, index) && !card_has_flip_effect(duel, index, 0);
  if (!(strong || useful)) return false;
  // This card can also bring back the opponent's monsters. One of the player's own passes at once;
  // one owned by the opponent passes unless the CPU's ignore list names it.
  if (c.number() == card::kReviveFromEitherGrave)
    return card_word_owner(pick) == c.player() || !cpu_ignore_list_card(duel, index);
  return true;
}

// Both players revive here, so the player's pick is weighed against the opponent's pick as well as
// against his field. It needs more than 1700 ATK and a DEF that reaches the highest of those
// values, or simply has to be an effect monster. Unlike in revive_worth, a flip effect is no
// obstacle.
bool each_revives(const Candidate& c) {
  Duel& duel = c.duel;
  const CardWord theirs = pick_candidate(c, c.opponent());
  // No revival for the opponent counts as 0, so the bar then rests on his face-up monsters alone.
  const int their_best = theirs == 0 ? 0
                                     : std::max(card_printed(duel, card_word_index(theirs)).atk,
                                                card_printed(duel, card_word_index(theirs)).def);
  const CardWord ours = pick_candidate(c, c.player());
  if (ours == 0) return false;
  const u16 index = card_word_index(ours);
  const PrintedCard& p = card_printed(duel, index);
  const SideMax foe = face_up_max(duel, c.opponent());
  return (p.atk > 1700 && p.def >= std::max({their_best, foe.atk, foe.def})) || card_is_effect_monster(duel, index);
}

// The equip target the player's pick gives, -1 for none.
int equip_target(const Candidate& c, int player, int excluded = -1) {
  return cpu_pick_equip_target(c.duel, c.link, player, excluded, false);
}
// The zone is tested before its stats are read, since -1 means that no monster can take the equip.
// The threshold is compared with current ATK, so boosts already in place count. A negative equip
// for an opponent's monster uses the same test with his side passed as the player.
bool equip_worth(const Candidate& c, int player, int threshold) {
  const int zone = equip_target(c, player);
  return zone >= 0 && zone_stats(c.duel, player, zone).atk >= threshold;
}

// Used only while the player has strictly less life than the opponent; at equal life it is
// refused. The bearer must have at least 1500 ATK and must not carry the same card already.
bool equip_by_life_gap(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  if (life(duel, p) >= life(duel, c.opponent())) return false;
  int zone = equip_target(c, p);
  // If the first pick already bears the card, one more pick is made with that zone left out. The
  // second pick may bear a copy too, so the return statement tests it again and gives up after
  // that.
  if (zone >= 0 && zone_has_card_link(duel, p, zone, card::kEquipAtkByLifeGap)) zone = equip_target(c, p, zone);
  return zone >= 0 && !zone_has_card_link(duel, p, zone, card::kEquipAtkByLifeGap) &&
         zone_stats(duel, p, zone).atk >= 1500;
}

// The spell that returns the spell zones to the hands: with the player's
// bound revival spell face up, or the opponent's field bare of monsters while
// his back row is not; else while the player's bound revival trap is face up,
// unless it holds up a monster other than the two that search when slain.
bool return_spell_zones(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  // Returns the zone of the player's face-up copy, or -1. Zone numbers start at LOC_SPELL_ZONE
  // here, so the callers' comparison with 0 tells found from not found.
  const auto face_up_card = [&](CardNumber number) {
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
      if (occupied(duel, p, zone) && zone_face_up(duel, p, zone) && number_at(duel, p, zone) == number) return zone;
    return -1;
  };
  if (face_up_card(card::kBoundRevivalSpell) >= 0) return true;
  if (monsters(duel, o) == 0 && monsters(duel, p) > 0 && back_row(duel, o) > 0) return true;
  const int holder = face_up_card(card::kBoundRevivalTrap);
  if (holder < 0) return false;
  // The first monster linked to the trap settles the answer, yes or no. If no monster is linked,
  // the loop runs out and the trap, now holding nothing, may go back to the hand.
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (occupied(duel, p, zone) && zone_find_link_to(duel, p, zone, p, holder) >= 0)
      return searches_deck_when_slain(number_at(duel, p, zone));
  return true;
}

// The trap that takes a spell from the opponent's graveyard: the first one
// the entries before its own in the fourth run would use.
bool recover_spell(const Candidate& c) {
  // Walks the spells of the fourth run in their order of preference and asks of each whether the
  // player would use it if he had it. Life equal to the toll is refused, as the player must have
  // something left after paying.
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  if (life(duel, p) <= kTakenSpellToll) return false;
  const PlayerBlock& theirs = duel.rec.player(o);
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::SpellsTraps)) {
    // The stop at the card's own entry does two things: it limits the choice to spells preferred
    // above it, and it prevents endless recursion, because judging this entry would call
    // recover_spell again.
    if (entry.number == card::kSpellFromFoeGrave) break;
    for (int i = 0; i < theirs.graveyard_count; ++i) {
      const CardWord card = theirs.graveyard[static_cast<std::size_t>(i)];
      const u16 index = card_word_index(card);
      // The run also holds traps, such as kBoundRevivalTrap. The type test keeps them out, since
      // only a spell can be taken.
      if (card_number_of(duel, index) != entry.number || card_type(duel, index) != kTypeSpell) continue;
      // The spell lies in the opponent's graveyard, but the link is built as if it were in the
      // player's hand. The judgement then reads player and opponent from the right side.
      ChainLink link = placed_link(index, p, LOC_HAND, card_word_handle(card));
      if (!cpu_judge_entry(duel, entry, link, nullptr)) continue;
      // Written only on success, so a refusal leaves the earlier value. It stores the card index
      // and not the handle, so it tells which card was chosen but not which copy.
      duel.rec.cpu.remembered_card = index;
      return true;
    }
  }
  return false;
}

// Asks whether a monster taken from the opponent could pay for a tribute summon this turn. Without
// a suitable monster on his side, or with the normal summon already used, there is nothing to
// gain.
bool tribute_summon(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  if (zone_count_summon_tributes(duel, c.opponent(), kNoZoneRef) <= 0 ||
      player_status(duel, p, turn_status::kNormalSummonUsed))
    return false;
  const PlayerBlock& hand = duel.rec.player(p);
  for (int i = 0; i < hand.hand_count; ++i) {
    const u16 index = card_word_index(hand.hand[static_cast<std::size_t>(i)]);
    if (!duel.facts().is_monster(index) || card_is_special_summon_only(duel, index)) continue;
    const int level = level_of(duel, index);
    // The borrowed monster supplies one tribute. That is enough for level 5 or 6; level 7 and
    // above needs two, so the player must have a monster of his own as well. Level 4 or lower does
    // not count, as it needs no tribute.
    if ((level >= 5 && level <= 6) || (level >= 7 && monsters(duel, p) > 0)) return true;
  }
  return false;
}

// Compares each face-up monster of the player with every other face-up monster on both sides. At
// least one of the pair must be his, so two namesakes on the opponent's side alone do not pass.
bool same_name(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, p, zone) || !zone_face_up(duel, p, zone)) continue;
    const u16 index = zone_card_index(duel, p, zone);
    for (int side = 0; side < 2; ++side)
      for (int other = 0; other < kMonsterZoneCount; ++other)
        if ((side != p || other != zone) && occupied(duel, side, other) && zone_face_up(duel, side, other) &&
            card_same_name(duel, index, zone_card_index(duel, side, other)))
          return true;
  }
  return false;
}

bool effect_count(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  // Counts effect monsters on both sides, set ones included, because the card turns them all up.
  // Each is worth 500: four reach 2000, which is enough when the opponent has 2000 life or less.
  int effects = 0;
  for (int side = 0; side < 2; ++side)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      effects += occupied(duel, side, zone) && card_is_effect_monster(duel, zone_card_index(duel, side, zone));
  if (effects * 500 >= life(duel, o)) return true;
  // The difference between all of the opponent's monsters and his filtered count shows that some
  // are set. Short of finishing him, the card is worth using to reveal those, unless that would
  // also turn up a set flip monster of the player's.
  const bool foe_set = zone_count_monsters(duel, o) > zone_count_monsters_filtered(duel, o, true, false);
  bool own_set_flip = false;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    own_set_flip |= occupied(duel, p, zone) && !zone_face_up(duel, p, zone) &&
                    card_has_flip_effect(duel, zone_card_index(duel, p, zone), 0);
  return foe_set && !own_set_flip;
}

// Both players lose life here, so either branch first requires the player to survive. Destroying
// the opponent's best ATK b passes if it finishes him, or if b is at least 1500 and leaves him
// below the player: with 4000 against 3000 and b = 2000, 3000 - 2000 = 1000 < 4000 passes.
// Destroying the player's own best passes only if it finishes the opponent.
bool lp_swing(const Candidate& c) {
  Duel& duel = c.duel;
  const int own_life = life(duel, c.player()), foe_life = life(duel, c.opponent());
  const int b = face_up_max(duel, c.opponent()).atk;
  const int a = face_up_max(duel, c.player()).atk;
  return (b < own_life && (b >= foe_life || (b > 1499 && foe_life - b < own_life))) || (a < own_life && a >= foe_life);
}

bool summon_deck(const Candidate& c) {
  Duel& duel = c.duel;
  // The trigger records where the monster was summoned, and the board may have changed since.
  // Side, zone and occupancy are therefore checked again before any stats or card number are read.
  return any_trigger(duel, kSummonTriggers, [&](u32 data) {
    const int side = card_place_player(data);
    const int zone = card_place_zone(data);
    if (side != c.opponent() || zone >= kMonsterZoneCount || !occupied(duel, side, zone) ||
        !zone_face_up(duel, side, zone) || !zone_is_targetable(duel, side, zone))
      return false;
    // A copy must still be in the opponent's deck, otherwise the card would take out nothing
    // beyond the one on the field. The limit includes 2000 itself.
    return zone_stats(duel, side, zone).atk <= 2000 && deck_count_number(duel, side, number_at(duel, side, zone)) > 0;
  });
}

bool grave_high(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  // The low eight bits of the data are the handle of the destroyed card, and an index of 0 means
  // that the handle leads to no card. Only the player's own monster counts, and it must be above
  // level 4 or one that searches the deck when slain.
  return any_trigger(duel, {TRIG_BATTLE_DESTROYED}, [&](u32 data) {
    const u16 index = duel_card_index_by_handle(duel, static_cast<CardHandle>(data & 0xFF));
    if (index == 0) return false;
    const bool own = leave_word_player(data) == p;
    const CardNumber number = card_number_of(duel, index);
    return own && (level_of(duel, index) > 4 || searches_deck_when_slain(number));
  });
}

// ---- the judgements, by what they read ------------------------------------------------------
// A face-up equip card of the opponent's.
bool foe_has_face_up_equip(const Candidate& c) {
  Duel& duel = c.duel;
  const int o = c.opponent();
  // The loop stops before the field zone, as an equip card stands in the spell zones. Occupancy
  // and face come first so that the equip test sees a real, visible card.
  for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
    if (occupied(duel, o, zone) && zone_face_up(duel, o, zone) &&
        eff_is_equip_card_at(duel, o, zone, zone_card_index(duel, o, zone)))
      return true;
  return false;
}

// Two attributes or more among the opponent's face-up monsters.
bool foe_shows_two_attributes(const Candidate& c) {
  // Collects one bit per attribute; the test returns false on purpose so that the walk reaches
  // every monster. Values of 7 and above are dropped. Attributes 0, 2 and 2 set the bits to 101,
  // which counts as two.
  unsigned seen = 0;
  any_monster(c.duel, c.opponent(), true, [&](int, const CardStats& s) {
    if (s.attribute < 7) seen |= 1u << s.attribute;
    return false;
  });
  return std::popcount(seen) >= 2;
}

// A face-up monster of the opponent's above the best of the player's ATK and DEF.
bool foe_stronger(const Candidate& c) {
  const SideMax own = cpu_side_max_stats(c.duel, c.player(), false);
  const int bar = std::max(own.atk, own.def);
  return any_monster(c.duel, c.opponent(), true, [&](int, const CardStats& s) { return s.atk > bar; });
}

// A face-up monster of the opponent's whose level is at most the number of
// monsters in the player's graveyard.
bool grave_reaches_a_foe_level(const Candidate& c) {
  // A graveyard with four monsters reaches levels 1 to 4. Without any the answer is no, and the
  // lower limit keeps out a printed level of 0.
  Duel& duel = c.duel;
  const int o = c.opponent();
  const int n = grave_count_monsters(duel, c.player());
  return n > 0 && any_monster(duel, o, true, [&](int zone, const CardStats&) {
           const int level = level_of(duel, zone_card_index(duel, o, zone));
           return level >= 1 && level <= n;
         });
}

// A face-up monster of the opponent's that fights above the player's best
// ATK with its other value below it: changing its position helps.
bool swap_helps(const Candidate& c) {
  Duel& duel = c.duel;
  const int o = c.opponent();
  const int a = face_up_max(duel, c.player()).atk;
  // With the player's best at 1800, an opposing 2000/1200 in attack position passes: it fights at
  // 2000, and turned to defence it shows 1200. A 2000/1900 does not, as the change would still
  // leave it out of reach.
  return any_monster(duel, o, true, [&](int zone, const CardStats& s) {
    const bool attack = in_attack_position(duel, o, zone);
    const int fight = attack ? s.atk : s.def, other = attack ? s.def : s.atk;
    return fight > a && other < a;
  });
}

// An attacking monster of the opponent's at or above the player's best
// attacker whose DEF is below it.
bool raise_beats_a_foe(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  if (monsters(duel, o) == 0) return false;
  // Takes the best ATK among the player's monsters in attack position. Both sides are read through
  // cpu_seen_stats from this player's view, so the rule works with what the CPU is taken to know.
  // With 1500 as the best, an attacking 1900/1200 passes: too strong now, beatable once in
  // defence.
  int a = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (occupied(duel, p, zone) && in_attack_position(duel, p, zone))
      a = std::max(a, cpu_seen_stats(duel, p, p, zone).atk);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, o, zone) || !in_attack_position(duel, o, zone)) continue;
    const CardStats s = cpu_seen_stats(duel, p, o, zone);
    if (s.atk >= a && s.def < a) return true;
  }
  return false;
}

// No other attack lock of the player's on the field, and the board against him.
bool single_lock_when_behind(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  // Either of the two locks blocks the other as well as a second copy of itself, so they are not
  // spent together. Set copies count too. The candidate's own place is skipped, or a set one would
  // block itself.
  for (int zone = 0; zone <= kFieldZone; ++zone)
    if (zone != c.zone() && occupied(duel, p, zone) &&
        number_in(number_at(duel, p, zone), {card::kFlipFoeAndBanAttacks, card::kTimedAttackBan}))
      return false;
  return cpu_board_balance(duel, p) < 0;
}

// An attacking monster of the opponent's weaker than the player's best, while
// the opponent's positions are not frozen.
bool foe_weaker(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  if (player_has_card_link(duel, o, card::kPositionFreeze)) return false;
  const int a = cpu_side_max_stats(duel, p, false).atk;
  return any_monster(duel, o, false, [&](int zone, const CardStats&) {
    return in_attack_position(duel, o, zone) && cpu_seen_stats(duel, p, o, zone).atk < a;
  });
}

// In the end phase, a card the opponent set this turn (not ready yet).
bool foe_set_this_end_phase(const Candidate& c) {
  Duel& duel = c.duel;
  const int o = c.opponent();
  if (phase(duel) != PHASE_END) return false;
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
    if (occupied(duel, o, zone) && !(zone_record(duel, o, zone).state & zone_state::kReady)) return true;
  return false;
}

// The damage of the link's data (the amount in the high half, the other
// value in the low half) finishes the opponent, or reaches its other value.
bool damage_hurts(const Candidate& c) {
  // Example: data 0x01F403E8 holds 500 in the high half and 1000 in the low half, and passes
  // because 1000 >= 500. With the halves swapped it passes only if the opponent has 1000 life or
  // less.
  const u32 high = c.data() >> 16, low = c.data() & 0xFFFF;
  return high >= static_cast<u32>(life(c.duel, c.opponent())) || low >= high;
}

// The opponent's flip that takes a spell from his graveyard: the spell it
// aims at is remembered, for the trap that takes it first.
bool remember_recovered_spell(const Candidate& c) {
  if (!answered_is_opponents(c) || link_number(c.duel, *c.answered) != card::kFlipSpellFromGrave) return false;
  const TargetWord t = c.answered->targets[0];
  const int side = target_word_player(t), zone = target_word_zone(t);
  c.duel.rec.cpu.remembered_card = side <= 1 && zone <= kFieldZone ? zone_card_index(c.duel, side, zone) : 0;
  return true;
}

// The candidate monster may attack, and an opponent's monster shows a
// battle value of 1000 to 1999.
bool attack_window(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  // The zone is checked against the monster zones before zone_can_attack is asked about it. The
  // opponent's value is the one his monster would fight with in its present position, as the CPU
  // sees it.
  return battle_can_attack(duel, p) && c.zone() < kMonsterZoneCount && zone_can_attack(duel, p, c.zone(), true) &&
         any_monster(duel, o, false, [&](int zone, const CardStats&) {
           const int stat = battle_stat(duel, o, zone, cpu_seen_stats(duel, p, o, zone));
           return stat >= 1000 && stat <= 1999;
         });
}

// With two monsters or more, the CPU's pick is another effect monster.
bool effect_pick(const Candidate& c) {
  const int p = c.player();
  if (monsters(c.duel, p) <= 1) return false;
  const CardWord pick = pick_candidate(c, p);
  // Compares handles and not card indexes, so a second copy of the same monster is a valid pick
  // while the candidate itself is not.
  return pick != 0 && card_word_handle(pick) != link_handle(c.link) &&
         card_is_effect_monster(c.duel, card_word_index(pick));
}

// The opponent's best face-up value lies between the player's best ATK and DEF.
bool stat_window(const Candidate& c) {
  const SideMax foe = face_up_max(c.duel, c.opponent()), own = face_up_max(c.duel, c.player());
  const int m = std::max(foe.atk, foe.def);
  // With own bests of 1200 ATK and 2000 DEF, an opposing best of 1500 passes: ATK does not beat
  // it, DEF does. The two bests may belong to different monsters.
  return m >= own.atk && m < own.def;
}

// Each group answers its own judgements, and none for the others.
using Verdict = std::optional<bool>;

// The battle, the triggers, the turn and its phase.
Verdict judge_moment(const Candidate& c, Judgement judgement) {
  // Each group returns nullopt for judgements it does not know, and that differs from false: false
  // is a final refusal, nullopt passes the question on to the next group. A new judgement must get
  // a case in one of the groups or it is refused.
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  switch (judgement) {
    case J::Always: return true;
    // The trigger is tested before the rule because attack_rule reads the battle record, which
    // describes the right fight only at that moment. J::Boost does the same with the damage step.
    case J::Attack: return c.trigger() == TRIG_ATTACK_DECLARED && attack_rule(c);
    case J::Boost: return c.trigger() == TRIG_DAMAGE_STEP && boost_rule(c);
    case J::Damage: return damage_hurts(c);
    case J::GraveHigh: return grave_high(c);
    case J::LpLow:
      if (cpu_lp_gain_state(duel, p) >= 2) return true;
      // Below the higher gain state the card waits until life is 1000 or less, or until the amount
      // in the low half is at least 1500. At 3000 life a hit of 1600 is answered and one of 800 is
      // not.
      return !(life(duel, p) > 1000 && (c.data() & 0xFFFF) < 1500);
    case J::SummonDeck: return summon_deck(c);
    case J::OwnSummonNone:
      // The card wipes monsters, so it is held back when the summon is the player's own, and
      // otherwise used only if the board is against him.
      return !any_trigger(duel, kSummonTriggers, [&](u32 data) { return card_place_player(data) == p; }) &&
             cpu_board_balance(duel, p) < 0;
    case J::EndPhaseSet: return foe_set_this_end_phase(c);
    case J::OwnTurn: return duel.rec.turn_player() == p;
    case J::FoeTurn: return duel.rec.turn_player() != p;
    case J::DrawPhaseAttackers:
      return duel.rec.turn_player() == o && phase(duel) == PHASE_DRAW && cpu_board_balance(duel, p) <= 0 &&
             zone_count_monsters_filtered(duel, o, true, true) > 0;
    case J::AttackWindow: return attack_window(c);
    case J::NoFoeAttack: return battle_can_attack(duel, p) && monsters(duel, o) == 0;
    case J::AttackOrDown:
      return battle_can_attack(duel, p) && (monsters(duel, o) == 0 || cpu_board_balance(duel, p) < 0);
    case J::GraveFlag: return player_status(duel, p, turn_status::kMonsterSentToGraveThisTurn);
    default: return std::nullopt;
  }
}

// The monsters and back rows of both sides.
Verdict judge_board(const Candidate& c, Judgement judgement) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  switch (judgement) {
    case J::FoeHasMonster: return monsters(duel, o) > 0;
    case J::FoeEquip: return foe_has_face_up_equip(c);
    case J::TwoAttributes: return foe_shows_two_attributes(c);
    case J::FewerMonsters: return monsters(duel, o) > monsters(duel, p);
    case J::FoeRemovedMonster: return removed_count_monsters(duel, o, true) > 0;
    // At 500 for each monster, one is enough if the opponent has 500 life or less; otherwise at
    // least two are wanted.
    case J::FoeMany: return monsters(duel, o) * 500 >= life(duel, o) || monsters(duel, o) > 1;
    case J::ThreeMonsters: return monsters(duel, p) + monsters(duel, o) >= 3 && cpu_lp_gain_state(duel, p) != 0;
    case J::EffectCount: return effect_count(c);
    case J::SameName: return same_name(c);
    case J::FoeStronger: return foe_stronger(c);
    case J::GraveLevel: return grave_reaches_a_foe_level(c);
    case J::BalanceUp: return cpu_board_balance(duel, p) > 0;
    case J::BalanceDown: return cpu_board_balance(duel, p) < 0;
    case J::BalanceNotUp: return cpu_board_balance(duel, p) <= 0;
    case J::FoeSpells: return back_row(duel, o) > 1;
    case J::MoreSpells: return back_row(duel, o) > back_row(duel, p);
    case J::FoeFaceUpSpell: return back_row(duel, o, true) > 0;
    case J::ReturnSpellZones: return return_spell_zones(c);
    case J::FoeGrave5: return duel.rec.player(o).graveyard_count > 4;
    case J::SwapStats: return swap_helps(c);
    // kHalfFoeAtkEquip stands in two runs. Here it goes out early if kAttachedTrapSummonSeraph is
    // in force on the player's side; otherwise it waits for the summon step and is judged as an
    // ordinary equip.
    case J::RigBearerInForce: return in_force_on(duel, p, card::kAttachedTrapSummonSeraph);
    case J::DangerOrDown: return cpu_in_danger(duel, p) || cpu_board_balance(duel, p) < 0;
    case J::DangerDownOrCrowd:
      return cpu_in_danger(duel, p) || cpu_board_balance(duel, p) < 0 || monsters(duel, o) > 2;
    case J::Foe1800: return any_monster(duel, o, true, [](int, const CardStats& s) { return s.atk >= 1800; });
    case J::FewerFoes: return monsters(duel, o) < monsters(duel, p);
    case J::TwoOwn: return monsters(duel, p) > 1;
    case J::FieldEmpty: return !occupied(duel, p, kFieldZone);
    case J::FieldOrKind: return link_source_kind(c.link) != 0 || !occupied(duel, p, kFieldZone);
    case J::FoeFaceUp: return zone_count_monsters_filtered(duel, o, true, false) > 0;
    case J::RaiseAtk: return raise_beats_a_foe(c);
    case J::StatWindow: return stat_window(c);
    case J::SingleLockWhenBehind: return single_lock_when_behind(c);
    case J::FoeWeaker: return foe_weaker(c);
    case J::FoeFreeZones: return zone_count_free_monster_zones(duel, o) > 1;
    case J::TributeSummon: return tribute_summon(c);
    default: return std::nullopt;
  }
}

// Life points, hands and the copies of the card.
Verdict judge_life_and_hands(const Candidate& c, Judgement judgement) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  switch (judgement) {
    case J::LpSwing: return lp_swing(c);
    case J::LpGain: return cpu_lp_gain_state(duel, p) != 0;
    // At 3000 life the card is used against an opponent with up to 3499 and refused at 3500.
    case J::LpClose: return life(duel, o) < life(duel, p) + 500;
    case J::FoeLowOrCrowd: return life(duel, o) <= 1200 || monsters(duel, p) > 2;
    case J::DrainAffordable: return life(duel, o) <= 500 || life(duel, p) > 1500;
    case J::ReachLp:
      // Either the monsters on the field are enough to finish the opponent, as three are against
      // 1500 life, or the CPU finds a monster it is willing to give up anyway.
      return monsters(duel, p) * 500 >= life(duel, o) || cpu_pick_special_tribute(duel, p, kNoZone, false) >= 0;
    case J::SingleCopy: return c.single_copy();
    case J::SingleAttackers: return c.single_copy() && zone_count_monsters_filtered(duel, o, false, true) > 0;
    case J::SingleFoePyre:
      return c.single_copy() && any_monster(duel, o, true, [](int, const CardStats& s) { return s.type == monster_type::kPyre; });
    case J::SingleHand: return c.single_copy() && duel.rec.player(p).hand_count > 5;
    case J::SingleWorld: return c.single_copy() && world_bound_in_hand(duel, p);
    case J::HandLimited:
      return duel.rec.player(o).hand_count >= 2 &&
             (cpu_pick_limited_hand_card(duel, o) >= 0 || in_force_on(duel, p, card::kDiscardCounter));
    case J::Limited: return cpu_pick_limited_hand_card(duel, o) >= 0;
    default: return std::nullopt;
  }
}

// Targets and the CPU's picks among the card's candidates.
Verdict judge_pick(const Candidate& c, Judgement judgement) {
  // Several of these answers run the CPU's own pick, which writes the duel's choice list. Asking
  // them is not free of side effects, so they belong after the activation tests, where
  // find_usable_copy puts them.
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  switch (judgement) {
    case J::FoeTarget: return c.targets_on(o) > 0;
    case J::ManyOwnTargets: return c.targets_on(p) > 1;
    case J::NoOwnTarget: return c.targets_on(p) == 0;
    case J::ReviveStronger: return revive_worth(c, false);
    case J::ReviveAsStrong: return revive_worth(c, true);
    case J::EachRevives: return each_revives(c);
    case J::RecoverSpell: return recover_spell(c);
    case J::EquipByLifeGap: return equip_by_life_gap(c);
    case J::EquipOwn: return equip_worth(c, p, 1300);
    case J::EquipFoe: return equip_worth(c, o, 1300);
    case J::SingleEquipOwn: return c.single_copy() && equip_worth(c, p, 1300);
    case J::EffectPick: return effect_pick(c);
    case J::HasCandidates: return eff_count_candidates(duel, p, c.number(), 0) > 0;
    default: return std::nullopt;
  }
}

// The link being answered.
Verdict judge_answer(const Candidate& c, Judgement judgement) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  // The card of the answered link (read only once it is the opponent's).
  const auto answered_card = [&] { return static_cast<u16>(c.answered->card & card_word_bits::kIndexMask); };
  switch (judgement) {
    case J::SubtypeRule:
      // The printed subtype is read only when the link is the opponent's, since && leaves the call
      // and its argument unevaluated otherwise. That also keeps a null link from being read.
      return answered_is_opponents(c) && [](int subtype) {
        return subtype == kSubtypeField || subtype == kSubtypeEquip || subtype == kSubtypeContinuous;
      }(card_printed(duel, answered_card()).subtype);
    case J::AnswerSpellRecovery: return remember_recovered_spell(c);
    // The card type is checked before the general rule. A trap negator thus stands in the table
    // under TrapThenNegate first, and under plain Negate further down, where any type passes.
    case J::SpellThenNegate:
      return answered_is_opponents(c) && card_type(duel, answered_card()) == kTypeSpell && negate_rule(c);
    case J::TrapThenNegate:
      return answered_is_opponents(c) && card_type(duel, answered_card()) == kTypeTrap && negate_rule(c);
    case J::Negate: return answered_is_opponents(c) && negate_rule(c);
    // The boost needs a legal target of its own before its rescue is considered; otherwise the
    // protecting use would have nothing to act on.
    case J::OwnTargetThenProtect: return c.targets_on(p) > 0 && protect_rule(c);
    case J::FoeTargetThenProtect: return c.targets_on(o) > 0 && protect_rule(c);
    case J::Protect: return protect_rule(c);
    default: return std::nullopt;
  }
}

}  // namespace

// ---- the table ----------------------------------------------------------------------------

std::span<const CpuCardEntry> cpu_card_run(CpuRun run) { return kRuns[static_cast<std::size_t>(run)]; }

// Puts one entry's judgement to the five groups in turn. No judgement is handled by two groups, so
// their order does not affect the answer. A judgement unknown to all of them gives false, which
// keeps the card unused. It is also called from recover_spell on a made-up link, so it must not
// assume that the card really lies where the link says.
bool cpu_judge_entry(Duel& duel, const CpuCardEntry& entry, const ChainLink& candidate, const ChainLink* answered) {
  const Candidate c{duel, candidate, answered};
  const QuietHints quiet(duel);
  for (const auto judge : {judge_moment, judge_board, judge_life_and_hands, judge_pick, judge_answer})
    if (const Verdict verdict = judge(c, entry.judgement)) return *verdict;
  return false;
}

// ---- trying an entry ----------------------------------------------------------------------

bool cpu_tried(const Duel& duel, CardHandle handle) {
  // One bit for each card handle, eight to a byte: handle 13 is bit 5 of byte 1. Marking by handle
  // keeps two copies of one card apart.
  return flag_bit(duel.rec.cpu.tried[handle >> 3], handle & 7) != 0;
}

void cpu_mark_tried(Duel& duel, CardHandle handle) {
  duel.rec.cpu.tried[handle >> 3] = static_cast<u8>(duel.rec.cpu.tried[handle >> 3] | 1u << (handle & 7));
}

namespace {

// Selects the set of activation tests. Main also honours the tried marks and sets the source kind
// for monsters; Response checks instead that the card fits the trigger when no link is being
// answered.
enum class Moment { Response, Main };

// Whether the chain (or its pending list) holds a link of the player with the card.
bool player_link_in_chain(const Duel& duel, int player, u16 index) {
  // Compares card indexes, so any copy of the card counts: the player does not add a second one to
  // the same chain. The pending links are included because they are already committed. Both counts
  // are clamped, as taking more elements from a span than it has is undefined.
  const ChainState& c = duel.rec.chain;
  const auto same = [&](const ChainLink& link) {
    return (link.card & card_word_bits::kIndexMask) == index && link_acting_player(link) == (player & 1);
  };
  const auto links = std::span(c.links).first(std::min<int>(c.link_count, kChainCapacity));
  const auto pending = std::span(c.pending).first(std::min<int>(c.pending_count, kPendingCapacity));
  return std::any_of(links.begin(), links.end(), same) || std::any_of(pending.begin(), pending.end(), same);
}

// The place of a card the CPU will use.
struct Found {
  // Meaningful only when `found` is true; the empty result returned after a failed search holds a
  // default action.
  ChosenAction action;
  bool found = false;
};

// The first copy of the entry's card (`index`, its card index) in an
// activatable place whose activation tests and judgement agree.
Found find_usable_copy(Duel& duel, int player, const CpuCardEntry& entry, u16 index, ChainLink* answered,
                       Moment moment) {
  // Reduced to 0 or 1 before it selects the player's block and goes into links and actions. The
  // search then tries monster zones for a monster, and for any other card the spell zones first
  // and the hand second, so a copy already set is used before one in hand.
  player &= 1;
  const bool main = moment == Moment::Main;
  // Every copy gets a new link, because filling and testing write to it. Reusing one would carry
  // the place or targets of a refused copy into the next.
  const auto fresh = [&]() { return answered ? answering_link(*answered) : ChainLink{}; };
  const auto usable = [&](CardHandle handle) { return !main || !cpu_tried(duel, handle); };
  // Runs only after the activation test has passed, so the judgement sees a link that is filled in
  // and legal. The trigger test is left out when answering a link, as the card then responds to
  // that link and not to a trigger.
  const auto judged = [&](const ChainLink& link) {
    if (!main && !answered && !eff_card_fits_trigger(duel, player, index, link_trigger_type(link))) return false;
    return cpu_judge_entry(duel, entry, link, answered);
  };
  const PlayerBlock& block = duel.rec.player(player);
  if (duel.facts().is_monster(index)) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = block.zones[static_cast<std::size_t>(zone)];
      // Only a face-up copy can use its effect here. The caller has ruled out index 0, so an empty
      // zone's card word is not mistaken for a match.
      if (card_word_index(z.card) != index || !(z.state & zone_state::kFaceUp) || !usable(card_word_handle(z.card)))
        continue;
      ChainLink link = fresh();
      fill_zone_link(duel, link, player, player, zone);
      if (main) link_set_source_kind(link, SOURCE_ON_FIELD);
      if (eff_can_activate_faceup(duel, link, answered) && judged(link))
        return {{index, player, LOC_MONSTER_ZONE, zone, card_word_handle(z.card)}, true};
    }
    // The search ends here for a monster even if there is one in hand: these tables activate
    // monsters from the field, and summoning is decided elsewhere.
    return {};
  }
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
    const ZoneRecord& z = block.zones[static_cast<std::size_t>(zone)];
    if (card_word_index(z.card) != index || !usable(card_word_handle(z.card))) continue;
    ChainLink link = fresh();
    fill_zone_link(duel, link, player, player, zone);
    // In a main phase one test covers set and face-up cards alike. In a response a face-up card
    // uses its effect again while a set one is activated, and those are separate tests.
    const bool ok = main ? eff_can_activate_zone_card(duel, link, player, player, zone)
                    : (z.state & zone_state::kFaceUp) ? eff_can_activate_faceup(duel, link, answered)
                                                      : eff_can_activate_card(duel, link, answered);
    if (ok && judged(link)) {
      // A chosen action names a location and a position within it, not a running zone number: zone
      // 7 becomes LOC_SPELL_ZONE with position 2. The field zone is a location of its own.
      const int location = zone == kFieldZone ? LOC_FIELD_ZONE : LOC_SPELL_ZONE;
      return {{index, player, location, zone - location, card_word_handle(z.card)}, true};
    }
  }
  for (int i = 0; i < block.hand_count; ++i) {
    const CardWord card = block.hand[static_cast<std::size_t>(i)];
    if (card_word_index(card) != index || !usable(card_word_handle(card))) continue;
    ChainLink link = fresh();
    // The main-phase test takes the hand position itself. The response test takes only the link,
    // so the comma expression fills that first; testing before filling would judge a link without
    // a place.
    const int ok = main ? eff_can_activate_hand_card(duel, link, player, i)
                        : (fill_hand_link(duel, link, player, i), eff_can_activate_card(duel, link, answered));
    if (ok && judged(link)) return {{index, player, LOC_HAND, i, card_word_handle(card)}, true};
  }
  return {};
}

// Whether the action menu offers the player the move (an ActionCode) on the
// chosen card at its place, as it would offer him at the pointer.
bool cpu_move_offered(Duel& duel, int player, const ChosenAction& chosen, int code) {
  // Uses the same menu that a human player gets, so the CPU cannot make a move that the rules of
  // the menu would withhold.
  const QuietHints quiet(duel);
  const BoardPlace place{chosen.player & 1, chosen.location, chosen.index};
  return (act_actions_for(duel, player, place, chosen.card_index) & action_bit(code)) != 0;
}

}  // namespace

// Writes the chosen card and the action code into the duel record. With `execute`, the menu must
// offer the move to the turn player, and a refusal leaves the record untouched. Without it nothing
// is checked and the result is true; responses use it that way, having passed their own activation
// tests.
bool cpu_record_action(Duel& duel, const ChosenAction& chosen, int code, bool execute) {
  if (execute && !cpu_move_offered(duel, duel.rec.turn_player(), chosen, code)) return false;
  record_chosen_action(duel, chosen);
  if (execute) set_action_step(duel, 0);  // the action's procedure starts at its first step
  u16& mask = duel.rec.state.action_mask;
  // The old code is cleared before the new one is put in, as or-ing them would mix the two: 3 and
  // 4 would read as 7. Other bits of the mask are kept.
  mask = static_cast<u16>((mask & ~action_bits::kCodeMask) | action_bits::kChosen | code << action_bits::kCodeShift |
                          (execute ? action_bits::kExecute : 0));
  return true;
}

namespace {

// The card indexes a player holds in zones 0-10 and in hand, in bits (bit
// index % 256): the runs of the table pass over the entries whose card the
// player holds nowhere, which have no copy to use.
class HeldCards {
 public:
  // A snapshot taken once per walk of a run, which is enough because the walk ends at the first
  // card used. It can err in one direction only: indexes 256 apart share a bit, so 300 looks like
  // 44, and such an entry simply fails later in find_usable_copy, which compares the full index. A
  // held card is not missed.
  HeldCards(const Duel& duel, int player) {
    const PlayerBlock& block = duel.rec.player(player);
    for (int zone = 0; zone <= kFieldZone; ++zone)
      add(card_word_index(block.zones[static_cast<std::size_t>(zone)].card));
    for (int i = 0; i < block.hand_count; ++i) add(card_word_index(block.hand[static_cast<std::size_t>(i)]));
  }
  // Index 0, given for a number the card data does not know, may meet a set bit too. The callers'
  // next step returns 0 for it.
  bool may_hold(const Duel& duel, const CpuCardEntry& entry) const {
    const u16 index = duel.facts().number_to_index(entry.number);
    return (bits_[(index / 64) % 4] >> (index % 64)) & 1;
  }

 private:
  void add(u16 index) {
    // Index 0 stands for an empty zone. Example for 300: word (300 / 64) % 4 = 0, bit 300 % 64 =
    // 44.
    if (index != 0) bits_[(index / 64) % 4] |= std::uint64_t{1} << (index % 64);
  }
  std::array<std::uint64_t, 4> bits_{};
};

}  // namespace

// Tries one entry as a response and returns 1 once the action is recorded. The cheap refusals come
// first: an unknown card, one negated by the state of the duel, or one the player already has in
// this chain. The action is recorded without `execute`, so the menu is not asked and no procedure
// step is reset.
int cpu_try_response_entry(Duel& duel, int player, const CpuCardEntry& entry, ChainLink* answered) {
  const QuietHints quiet(duel);
  const u16 index = duel.facts().number_to_index(entry.number);
  if (index == 0) return 0;
  if (eff_negated_by_state(duel, player, LOC_SPELL_ZONE, index) || player_link_in_chain(duel, player, index)) return 0;
  const Found found = find_usable_copy(duel, player, entry, index, answered, Moment::Response);
  if (!found.found) return 0;
  return cpu_record_action(duel, found.action, ACT_ACTIVATE, false) ? 1 : 0;
}

// Used when there is no link to answer. The entries are tried in table order and the first usable
// one wins, so moving a row in kRespond changes what the CPU prefers.
int cpu_respond_free(Duel& duel, int player) {
  const HeldCards held(duel, player);
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::Respond))
    if (held.may_hold(duel, entry) && cpu_try_response_entry(duel, player, entry, nullptr)) return 1;
  return 0;
}

// Tries the answers aimed at the link first and the general responses second, so a matching
// counter is preferred to a card that would work at any time.
int cpu_respond_to_link(Duel& duel, int player, ChainLink& link) {
  const u16 index = link.card & card_word_bits::kIndexMask;
  const bool own = link_acting_player(link) == (player & 1);
  // The player does not respond to his own spells and traps, with one exception by number. His own
  // monster effects go on, since they may threaten his cards as well.
  if (own && !duel.facts().is_monster(index) && card_number_of(duel, index) != card::kCoinZeroesAttacker) return 0;
  const HeldCards held(duel, player);
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::AnswerLink)) {
    // The answers aimed at a link answer the opponent's, except the protecting ones.
    const bool protects = entry.judgement == J::Protect || entry.judgement == J::OwnTargetThenProtect ||
                          entry.judgement == J::FoeTargetThenProtect;
    // Against the player's own link the counters are passed over, so he does not negate himself.
    // The protecting entries stay, because a card about to be lost is worth using whoever caused
    // it.
    if (own && !protects) continue;
    if (held.may_hold(duel, entry) && cpu_try_response_entry(duel, player, entry, &link)) return 1;
  }
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::Respond))
    if (held.may_hold(duel, entry) && cpu_try_response_entry(duel, player, entry, &link)) return 1;
  return 0;
}

// The main-phase counterpart of cpu_try_response_entry. It does not look at the chain and it
// leaves tried marks, which limit each copy to one attempt for as long as the marks stand.
int cpu_try_main_entry(Duel& duel, int player, const CpuCardEntry& entry) {
  const QuietHints quiet(duel);
  const u16 index = duel.facts().number_to_index(entry.number);
  if (index == 0) return 0;
  if (eff_negated_by_state(duel, player, LOC_SPELL_ZONE, index)) return 0;
  const Found found = find_usable_copy(duel, player, entry, index, nullptr, Moment::Main);
  if (!found.found) return 0;
  // Marked before the action is recorded, so that a copy the menu refuses counts as tried too.
  // Otherwise the next call would find the same copy, be refused again and not get past it.
  cpu_mark_tried(duel, found.action.handle);
  return cpu_record_action(duel, found.action, ACT_ACTIVATE, true) ? 1 : 0;
}

// Uses at most one card and returns 1, so a caller who wants the run exhausted has to call again
// until it returns 0. An entry refused by the menu does not end the walk; the next one is tried.
int cpu_use_run(Duel& duel, int player, CpuRun run) {
  const HeldCards held(duel, player);
  for (const CpuCardEntry& entry : cpu_card_run(run))
    if (held.may_hold(duel, entry) && cpu_try_main_entry(duel, player, entry)) return 1;
  return 0;
}

}  // namespace effects
