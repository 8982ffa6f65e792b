// The exceptions particular cards make to the general rules: card-number
// classes and the summon, tribute, position and attack permissions. Refusals
// that the local player is told about go to the duel screen as help hints.
#pragma once

#include <array>

#include "engine/cards/card_names.h"
#include "engine/state/board_census.h"
#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace engine {

// Life points a card's rule costs: the check that a player can pay and the
// charge read the same amount.
inline constexpr int kCostlyAttackLifePoints = 1000;    // each attack of card::kCostlyAttacker
inline constexpr int kWorldBoundAttackLifePoints = 500;  // each attack of a world-bound monster
inline constexpr int kAttackTollLifePoints = 500;       // each attack, per copy of card::kAttackToll in force
inline constexpr int kHandTollLifePoints = 500;         // each card played from the hand, per copy of card::kHandToll in force

// The card-number lists of the classes below, each card by its name.
// The world-bound monsters: special summoned only while the world permit
// (card::kWorldPermit) is face up, and they fight only each other while the
// opponent has one.
inline constexpr CardNumber kWorldBoundMonsters[] = {card::kWorldBound, card::kWorldBoundSorcerer, card::kWorldBoundReptile,
                                              card::kWorldBoundAvian};
// Ritual and fusion monsters with an effect of their own.
inline constexpr CardNumber kOtherKindsWithEffects[] = {card::kHoldsAttachedFoe, card::kAttributeDirectFusion,
                                                 card::kDestroyRevivesMaterial, card::kAbsorbsFoeMonster,
                                                 card::kSummonBanFusion};
// The effect monsters besides the world-bound ones that can only be special
// summoned.
inline constexpr CardNumber kSpecialSummonOnly[] = {
    card::kHostTribute2Counters, card::kHostTribute4Counters, card::kDeckCalledPsion1650,   card::kHostTribute6Counters,
    card::kDeckCalledUndead1600, card::kTrioSummon,           card::kDeckCalledPhantom2400, card::kDeckCalledStorm800,
    card::kTrioTributeAndReturn, card::kEffectOnlySummon,     card::kDeathStealsViaTether,  card::kBanishesBeasts,
    card::kBanishesRadiant,      card::kBanishesAqua,         card::kBanishesTerra,         card::kBanishesBlaze,
    card::kBanishesGale};
// The equip spells and the traps attached to a monster like an equip card.
inline constexpr CardNumber kEquipCards[] = {card::kEquipSerpent300,
                                      card::kEquipUmbral400,
                                      card::kEquipBeast300,
                                      card::kEquipAtk1000Recurs,
                                      card::kEquipPyre300,
                                      card::kEquipPyre700,
                                      card::kEquipRadiant400,
                                      card::kEquipStone300,
                                      card::kEquipTerra400,
                                      card::kEquipAvian300,
                                      card::kEquipAtk500Burn,
                                      card::kEquipBrute300,
                                      card::kEquipDef800PayReturn,
                                      card::kEquipBoth700Returns,
                                      card::kEquipKnight300,
                                      card::kEquipReptile300,
                                      card::kEquipNamedPairAtk500,
                                      card::kEquipSylvan300,
                                      card::kEquipAtk700PayReturn,
                                      card::kEquipSorcerer300,
                                      card::kEquipStorm300,
                                      card::kEquipBlaze400,
                                      card::kEquipUndead300,
                                      card::kEquipTidal300,
                                      card::kEquipPhantom300,
                                      card::kEquipInsect300,
                                      card::kAttachTrapStopOrBoost,
                                      card::kEquipTributeSummon,
                                      card::kEquipAqua700,
                                      card::kEquipAtkByLifeGap,
                                      card::kHalfFoeAtkEquip,
                                      card::kEquipRadiant700,
                                      card::kUndeadEquipAtkOrDef700,
                                      card::kAquaEquipAtk400,
                                      card::kGaleEquipAtk400,
                                      card::kEquip500ReturnsToDeckTop,
                                      card::kNonUndeadLoses300PerTurn,
                                      card::kNonUndeadCannotAttack,
                                      card::kAttackMagnet,
                                      card::kEquip700LosesPerTurn,
                                      card::kEquipTakesFoeControl,
                                      card::kSerpentEquipAtk700,
                                      card::kEquipGrantsPiercing,
                                      card::kEquipLockDrain500,
                                      card::kAtkUpDefDown1000,
                                      card::kTerraBane,
                                      card::kAttributeChanger,
                                      card::kEquipPerMonster800,
                                      card::kEquipPerZoneCard500,
                                      card::kSpriteOnlyEquip300,
                                      card::kEquipDoomsMonster,
                                      card::kMakesSerpentKnight};
// The monsters whose effect is activated from the hand.
inline constexpr CardNumber kHandActivatable[] = {card::kHandDamageStopper, card::kCountingEquipMonster,
                                           card::kDiscardFetchesCopies, card::kHandDamageStopperReprint};
// The monsters that stand in for any one fusion material.
inline constexpr CardNumber kFusionSubstitutes[] = {card::kSubstituteSerpent, card::kSubstituteSeraphTerra,
                                             card::kSubstituteSeraphAqua, card::kSubstituteKnight};
// The attackers with a cost or a condition of their own.
// Tribute another monster to attack.
inline constexpr CardNumber kTributeAttackers[] = {card::kTributeToAttack, card::kTributeAttackerPyreBoost};
// Attacks directly even while the opponent has monsters.
inline constexpr CardNumber kDirectAttackers[] = {card::kDirectAttackerAvian900,    card::kDirectAttackerStone2250,
                                           card::kDirectAttackerMachine2150, card::kDirectAttackerReptile850,
                                           card::kDirectAttackerMachine400,  card::kDirectAttackerInsect1250};
// The cards that, in force where they lie, keep monsters from attacking or
// charge for an attack: the attack permission looks each up by number in the
// zones (card::kAbsorbsFoeMonster: no other monster attacks while it is face
// up; card::kFlipFoeAndBanAttacks: the opponent's monsters until its third
// counter).
inline constexpr CardNumberList kAttackRestrainers = {
    card::kTimedAttackBan,       card::kHighLevelAttackBan, card::kAbsorbsFoeMonster, card::kOneAttackerEach,
    card::kFlipFoeAndBanAttacks, card::kStrongAttackBan,    card::kPyreAttackBan,     card::kTypeCannotAttack,
    card::kMillOnAttack,         card::kAttackToll};

// Card-number classes (card indexes unless noted); the plainest are in
// card_kinds.h.
bool card_is_world_bound(const Duel& duel, u16 index);
// The four letters of the letter win (card::kFourLettersWin face up with all
// of them); no player plays them.
inline constexpr std::array<CardNumber, 4> kLetterCards = {card::kFirstLetter, card::kSecondLetter, card::kThirdLetter,
                                                    card::kLastLetter};
bool card_number_is_letter(CardNumber number);
// The five pieces of the win by pieces, all five in one hand.
inline constexpr std::array<CardNumber, 5> kPieceCards = {card::kNormalKnight800, card::kNormalTidal300,
                                                   card::kNormalMachine300, card::kNormalPsion1200,
                                                   card::kNormalPsion300};
bool card_is_effect_monster(const Duel& duel, u16 index);
bool card_is_special_summon_only(const Duel& duel, u16 index);
bool card_is_equip_card(const Duel& duel, u16 index);
// What each of the four lists holds:
// list a: the spells that act on one player's hand, deck or life points (a
//   trap may turn them on the other player);
bool card_in_list_a(const Duel& duel, u16 index);
// list b: the cards whose effect may be activated while they lie face up;
bool card_in_list_b(const Duel& duel, u16 index);
// list c: the monsters whose effect is activated from the hand;
bool card_in_list_c(const Duel& duel, u16 index);
// list d: the face-up cards (all of list b) whose effect the player across
//   the board may activate too.
bool card_in_list_d(const Duel& duel, u16 index);
bool card_is_substitute_material(const Duel& duel, u16 index);
bool card_allowed_in_restricted_step(const Duel& duel, u16 index, int context);
// `work5` is the fifth work byte of the link.
bool chain_link_is_targeting(const Duel& duel, const ChainLink& link, int work5);

// Play and summon permissions.
// Whether the lock on spells and traps holds: the lock card puts its link on
// both players' records, so player 0's tells for both.
bool duel_spell_trap_lock_holds(const Duel& duel);
bool card_play_blocked(const Duel& duel, u16 index);
bool card_word_revival_allowed(const Duel& duel, CardWord card);
bool card_summon_condition_met(const Duel& duel, int player, u16 index);
bool duel_can_pay_summon_cost(const Duel& duel, int player, u16 index);
// The life points the player pays for a card played from the hand: the
// hand toll of every copy of card::kHandToll in force.
int duel_hand_toll(const Duel& duel);
// The life points the spell taken from the opponent's graveyard costs its
// taker when it is played or discarded.
inline constexpr int kTakenSpellToll = 2000;
bool duel_normal_summon_allowed(const Duel& duel, int player);
bool duel_set_allowed(const Duel& duel, int player);
bool duel_special_summon_allowed(const Duel& duel, int player);
// Whether the card::kOwnSummonBan spell may bring its player its token: its
// own ban stops his summons, not the token it summons itself; every other
// ban holds.
bool duel_token_of_summon_ban_allowed(const Duel& duel, int player);
bool duel_opponent_allows_effect(const Duel& duel, int player);
bool duel_activation_blocked(const Duel& duel, int player);
// duel_activation_blocked of both players, bit 0 for player 0 and bit 1 for
// player 1, with each card in force counted once.
unsigned duel_activation_blocked_players(const Duel& duel);
// The number of the card in force that keeps the player from activating
// cards (the first of them), 0 none.
CardNumber duel_activation_blocker(const Duel& duel, int player);

// Tributes; `excluded` is a zone ref left out.
bool zone_can_tribute(const Duel& duel, int player, int owner_side, int zone);
bool zone_can_tribute_for_summon(const Duel& duel, int player, int owner_side, int zone);
int zone_count_tributes(const Duel& duel, int player, ZoneRef excluded);
int zone_count_summon_tributes(const Duel& duel, int player, ZoneRef excluded);

// Battle position and attack.
bool zone_can_change_position(Duel& duel, int player, int zone);
bool zone_can_attack(Duel& duel, int player, int zone, bool full_check);
bool zone_attack_allowed(Duel& duel, int player, int zone, bool full_check);
bool duel_type_attack_locked(const Duel& duel, int type);
bool zone_can_attack_target(const Duel& duel, int attacker_player, int attacker_zone, int target_player,
                            int target_zone);
// The life points each attack of the card costs its own controller (0 for
// most), before the attack toll.
int card_attack_cost(const Duel& duel, u16 index);
bool zone_can_attack_directly(const Duel& duel, int player, int zone);
bool zone_monster_attack_rule(const Duel& duel, int player, int zone);
bool zone_has_world_bound_monster(const Duel& duel, int player);
bool zone_monsters_of_attributes_3_to_5(const Duel& duel, int player);
void zone_mark_attacked(Duel& duel, int player, int zone);

// Shows a hint in the duel screen's help overlay when the player is the
// local player.
void duel_help_hint(Duel& duel, int player, int hint_id);

}  // namespace engine
