#include "engine/state/card_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/link_rules.h"
#include "engine/state/shared_card_numbers.h"
#include "engine/state/zone_links.h"
#include "engine/state/zone_memo.h"

namespace engine {

using shared_card::kAttackMagnet;
using shared_card::kAttackToll;
using shared_card::kCostlyAttacker;
using shared_card::kFaceUpSets;
using shared_card::kGildedShackle;
using shared_card::kHandToll;
using shared_card::kNoTributes;
using shared_card::kOneAttackerEach;
using shared_card::kPositionLock;
using shared_card::kSanctumField;
using shared_card::kSpellTrapLock;
using shared_card::kUnattackable;

namespace {

// Card-number lists; `lo-hi` ranges are written out as pairs.
struct NumberRange {
  u16 lo, hi;
  constexpr NumberRange(u16 n) : lo(n), hi(n) {}  // NOLINT: a single number
  constexpr NumberRange(u16 l, u16 h) : lo(l), hi(h) {}
};

bool in(u16 number, std::span<const NumberRange> list) {
  return std::ranges::any_of(list, [&](const NumberRange& r) { return number >= r.lo && number <= r.hi; });
}

// --- card-number classes ------------------------------------------------------------

// The world-bound monsters: special summoned only while the world permit (954)
// is face up, and they fight only each other while the opponent has one.
constexpr NumberRange kWorldBound[] = {{726, 728}, 766};
// Ritual and fusion monsters with an effect of their own.
constexpr NumberRange kOtherKindsWithEffects[] = {730, 812, 1241, 1334, 1526};
// The effect monsters that can only be special summoned.
// The effect monsters besides the world-bound ones that can only be special
// summoned.
constexpr NumberRange kSpecialSummonOnly[] = {55, 56, 62, 66, 368, 373, 391, 741, 845, 1202, 1257, {1514, 1519}};
// The equip spells and the traps attached to a monster like an equip card.
constexpr NumberRange kEquipCards[] = {{300, 316}, 318,  {320, 327}, 650,  651,  653,  656,  657,  667,  962,
                                       1012,       1013, 1042,       1046, 1047, 1058, 1060, 1068, 1182, 1313,
                                       1419,       1420, 1422,       1448, 1449, 1450, 1540, 1548, 1550};
// The spells that act on one player's hand, deck or life points (the cards
// the hand reverser 1247 turns on the other player).
constexpr NumberRange kOnePlayerSpells[] = {{337, 345}, 968,  970,  1006, 1007, 1010,
                                            1014,       1025, 1039, 1070, 1071, 1077};
// The cards whose effect may be activated while they lie face up.
constexpr NumberSet kFaceUpActivatable = {15,   81,   88,   261,  370,  371,  372,  390,  401,  416,  419,  428,
                                          505,  511,  579,  651,  730,  742,  845,  1017, 1112, 1161, 1324, 1334,
                                          1428, 1430, 1432, 1433, 1439, 1442, 1444, 1510, 1513, 1525, 1532, 1547};
// The monsters whose effect is activated from the hand.
constexpr NumberRange kHandActivatable[] = {57, 71, 424, 1901};
// The face-up cards whose effect the player across the board may activate too.
constexpr NumberRange kActivatableAcross[] = {81, 390, 651, 845, 1430, 1433, 1439, 1444, 1547};
// The monsters that stand in for any one fusion material.
constexpr NumberRange kFusionSubstitutes[] = {108, 257, 268, 641};

// The cards that may be activated in the damage step, whatever the trigger:
// the counter traps that negate, and the monster that negates spells.
constexpr NumberRange kAnyRestrictedStep[] = {{1028, 1030}, 1321, 1525, 1531};
// Those that may be activated at damage calculation (trigger 13): the three
// that count the attacker's ATK as 0, and the trap against attacks on defence.
constexpr NumberRange kAtDamageCalculation[] = {370, 371, 372, 1535};
// Those that answer battle damage (trigger 14).
constexpr NumberRange kOnBattleDamage[] = {1140, 1179, 1304};
// Those that change ATK or DEF in the damage step (trigger 19).
constexpr NumberRange kInDamageStep[] = {650,  657,  688,  1015, 1016, 1075, 1076, 1082,
                                         1178, 1203, 1204, 1244, 1314, 1415, 1534};
// Those that answer a monster destroyed in battle (trigger 21).
constexpr NumberRange kOnBattleDestroyed[] = {950, 1301};

// The cards besides the equip cards whose activation targets.
constexpr NumberRange kTargetingCards[] = {319,  348,  680,  681,  684,  939,  960,  969,  990,  1002,
                                           1015, 1016, 1023, 1027, 1043, 1072, 1073, 1075, 1076, 1082,
                                           1098, 1157, 1179, 1211, 1214, 1220, 1244, 1248, 1301, 1316,
                                           1317, 1319, 1325, 1415, 1428, 1451, 1527, 1534, 1546};
inline constexpr u16 kCollar = 650;       // an equip card that does not target in its mode 2
inline constexpr int kCollarUntargetedMode = 2;

// --- play, summon and tribute permissions -------------------------------------------

inline constexpr u16 kOwnSummonBan = 1426;      // its player cannot summon monsters
inline constexpr u16 kSummonBan = 1526;         // in force, no monster is normal or special summoned
inline constexpr u16 kNoSpecialSummons = 1510;  // no monster can be special summoned
inline constexpr u16 kGraveyardShield = 1511;   // the opponent's cards cannot remove cards from its graveyard
inline constexpr u16 kTributeLoan = 1220;       // the opponent's monster may be tributed as if it were one's own
// The tokens that cannot be tributed for a summon.
constexpr NumberRange kUntributableTokens[] = {1921, 1922};

// The cards in force that keep players from activating cards.
inline constexpr u16 kBlocksBoth = 1121;        // both players
inline constexpr u16 kBlocksOpponent = 1093;    // its owner's opponent
inline constexpr u16 kBlocksTurnPlayer = 1152;  // the player whose turn it is

// --- position and attack --------------------------------------------------------------

inline constexpr u16 kPositionFreeze = 970;     // the opponent cannot change his monsters' positions
inline constexpr u16 kTargetShackle = 348;      // its target cannot attack or change position
inline constexpr u16 kLoneAttacker = 1334;      // face up: no other monster changes position or attacks
inline constexpr u16 kSelfPositionLock = 1344;  // changes to defence after it attacked and stays there
inline constexpr int kLockedType = 1;           // the type kPositionLock keeps in defence
inline constexpr u16 kDefenceAttacker = 796;    // attacks from defence position
inline constexpr u16 kTwiceAttacker = 1336;     // attacks twice: its use flag stands for the second attack

// The cards that restrain attacks from where they lie (kAttackRestrainers).
inline constexpr u16 kAttackBan = 1230;          // no monster attacks until its second counter
inline constexpr int kAttackBanCounters = 2;
inline constexpr u16 kHighLevelBan = 1323;       // monsters of level 4 or more cannot attack
inline constexpr int kBannedLevel = 4;
inline constexpr u16 kOpponentAttackBan = 347;   // the opponent's monsters cannot attack until its third counter
inline constexpr int kOpponentAttackBanCounters = 3;
inline constexpr u16 kStrongAttackBan = 1131;    // monsters with 1500 ATK or more cannot attack
inline constexpr int kBannedAtk = 1500;
inline constexpr u16 kTypeAttackBan = 1352;      // the opponent's monsters of type 10 cannot attack
inline constexpr int kBannedType = 10;
inline constexpr u16 kDeclaredTypeBan = 1146;    // monsters of the type its counter names cannot attack
inline constexpr u16 kAttackMill = 1063;         // each attack of the opponent sends a card of his deck away
constexpr CardNumberList kAttackRestrainers = {kAttackBan,       kHighLevelBan,    kLoneAttacker,      kOneAttackerEach,
                                               kOpponentAttackBan, kStrongAttackBan, kTypeAttackBan, kDeclaredTypeBan,
                                               kAttackMill,      kAttackToll};
// The cards whose link keeps the monster from attacking.
inline constexpr u16 kDoomSling = 1548;         // equipped: cannot attack, destroyed next standby phase
inline constexpr u16 kDrainCirclet = 1419;      // equipped: cannot attack, 500 life points each standby phase
inline constexpr u16 kFlipShackle = 729;        // its flip target cannot attack or change position
inline constexpr u16 kSummonShackle = 1332;     // its summon target cannot attack or change position
inline constexpr u16 kRetaliator = 609;         // its attacker cannot attack in the next turn
inline constexpr u16 kNonUndeadSpurs = 1047;    // equipped to a monster not of type 7: cannot attack
inline constexpr int kSpursFreeType = 7;
// The attackers with a cost or a condition of their own.
inline constexpr u16 kLonelyAttacker = 1523;    // cannot attack while the opponent has no monster
// Tribute another monster to attack.
constexpr NumberRange kTributeAttackers[] = {744, 761};
// Attacks directly even while the opponent has monsters.
constexpr NumberRange kDirectAttackers[] = {386, 396, 397, 421, 487, 634};
inline constexpr u16 kAttributeDirect = 812;    // attacks directly while the opponent shows only attributes 3-5

const ZoneRecord& zone_at(const Duel& duel, int player, int zone) { return zone_record(duel, player, zone); }
bool occupied(const ZoneRecord& z) { return card_word_index(z.card) != 0; }
bool face_up(const ZoneRecord& z) { return occupied(z) && (z.state & zone_state::kFaceUp); }
u16 zone_number(const Duel& duel, int player, int zone) { return card_word_number(duel, zone_at(duel, player, zone).card); }

// Whether card `number` is in force elsewhere than in (player, zone).
bool in_force_elsewhere(const Duel& duel, int player, int zone, u16 number) {
  const int here = zone_number(duel, player, zone) == number && zone_card_in_force(duel, player, zone) ? 1 : 0;
  return duel_count_active_number(duel, number) > here;
}

bool refuse(Duel& duel, int player, int hint) {
  duel_help_hint(duel, player, hint);
  return false;
}

bool any_monster(const Duel& duel, int player) { return zone_count_monsters(duel, player) > 0; }

}  // namespace

void duel_help_hint(Duel& duel, int player, int hint_id) {
  if ((player & 1) == duel.rec.local_player() && duel.io.hints) duel.io.hints->set_help_hint(hint_id);
}

bool card_is_world_bound(const Duel& duel, u16 index) { return in(card_number_of(duel, index), kWorldBound); }

bool card_number_is_letter(u16 number) { return std::ranges::find(kLetterCards, number) != kLetterCards.end(); }

bool card_is_effect_monster(const Duel& duel, u16 index) {
  return card_is_monster_of_kind(duel, index, kKindEffect) || in(card_number_of(duel, index), kOtherKindsWithEffects);
}

bool card_is_special_summon_only(const Duel& duel, u16 index) {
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
  const u16 n = card_number_of(duel, index);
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
  const u16 n = card_number_of(duel, index);
  if (card_is_equip_card(duel, index)) return !(n == kCollar && work5 == kCollarUntargetedMode);
  return in(n, kTargetingCards);
}

bool card_play_blocked(const Duel& duel, u16 index) {
  if (card_number_is_letter(card_number_of(duel, index))) return true;
  if (player_has_card_link(duel, 0, kSpellTrapLock)) return true;
  return card_name_is_sealed(duel, index, -1);
}

bool card_word_revival_allowed(const Duel& duel, CardWord card) {
  if (!card_is_special_summon_only(duel, card_word_index(card))) return true;
  return card & card_word_bits::kSummonMark;
}

bool card_summon_condition_met(const Duel& duel, int player, u16 index) {
  if (!card_is_special_summon_only(duel, index)) return true;
  return card_is_world_bound(duel, index) && duel_world_card_active(duel, player);
}

bool duel_can_pay_summon_cost(const Duel& duel, int player, u16 index) {
  if (card_name_is_sealed(duel, index, -1)) return false;
  return duel_hand_toll(duel) < duel.rec.player(player).life_points;
}

int duel_hand_toll(const Duel& duel) { return kHandTollLifePoints * duel_count_active_number(duel, kHandToll); }

bool duel_normal_summon_allowed(const Duel& duel, int player) {
  if (player_status(duel, player, turn_status::kCannotNormalSummon)) return false;
  return zone_count_active_number(duel, player, kOwnSummonBan) == 0 && duel_count_active_number(duel, kSummonBan) == 0;
}

bool duel_set_allowed(const Duel& duel, int player) {
  return duel_count_active_number(duel, kFaceUpSets) == 0 || duel_normal_summon_allowed(duel, player);
}

bool duel_special_summon_allowed(const Duel& duel, int player) {
  if (zone_count_active_number(duel, player, kOwnSummonBan) > 0) return false;
  if (player_status(duel, player, turn_status::kCannotSpecialSummon)) return false;
  return duel_count_active_number(duel, kNoSpecialSummons) == 0 && duel_count_active_number(duel, kSummonBan) == 0;
}

bool duel_opponent_allows_effect(const Duel& duel, int player) {
  return zone_count_active_number(duel, opponent_of(player), kGraveyardShield) == 0;
}

bool duel_activation_blocked(const Duel& duel, int player) {
  return (duel_activation_blocked_players(duel) >> (player & 1)) & 1;
}

namespace {

constexpr CardNumberList kActivationBlockers = {kBlocksBoth, kBlocksOpponent, kBlocksTurnPlayer};

// For each blocker, the players it keeps from activating cards (bit per
// player), each card looked for once (the engine asks every step).
std::array<unsigned, kActivationBlockers.numbers().size()> blocked_by_each(const Duel& duel) {
  std::array<u8, kActivationBlockers.numbers().size()> sides{};
  duel_sides_with_active_numbers(duel, kActivationBlockers, sides);
  unsigned opponents = 0;
  for (int player = 0; player < 2; ++player)
    if ((sides[1] >> opponent_of(player)) & 1) opponents |= 1u << player;
  return {sides[0] != 0 ? 3u : 0u, opponents, sides[2] != 0 ? 1u << duel.rec.turn_player() : 0u};
}

}  // namespace

unsigned duel_activation_blocked_players(const Duel& duel) {
  unsigned blocked = 0;
  for (const unsigned players : blocked_by_each(duel)) blocked |= players;
  return blocked;
}

u16 duel_activation_blocker(const Duel& duel, int player) {
  const auto blocked = blocked_by_each(duel);
  for (std::size_t i = 0; i < blocked.size(); ++i)
    if ((blocked[i] >> (player & 1)) & 1) return kActivationBlockers.numbers()[i];
  return 0;
}

bool zone_can_tribute(const Duel& duel, int player, int owner_side, int zone) {
  if (zone >= kMonsterZoneCount || !occupied(zone_at(duel, owner_side, zone))) return false;
  if (duel_count_active_number(duel, kNoTributes) > 0) return false;
  if ((owner_side & 1) == (player & 1)) return true;
  const ZoneRecord& z = zone_at(duel, owner_side, zone);
  const int i = zone_find_card_link(duel, owner_side, zone, kTributeLoan);
  return i >= 0 && link_param(z.link_info[i]) == (player & 1);
}

bool zone_can_tribute_for_summon(const Duel& duel, int player, int owner_side, int zone) {
  if (zone < kMonsterZoneCount && in(zone_number(duel, owner_side, zone), kUntributableTokens)) return false;
  return zone_can_tribute(duel, player, owner_side, zone);
}

namespace {
template <typename Test>
int count_tributes(const Duel& duel, int player, ZoneRef excluded, Test test) {
  if (duel_count_active_number(duel, kNoTributes) > 0) return 0;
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

bool zone_can_change_position(Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  if (!occupied(z)) return false;
  if (z.zone_flags & zone_flag::kPositionLockedThisTurn) return refuse(duel, player, HINT_PLACED_OR_ATTACKED);
  if (player_has_card_link(duel, player, kPositionFreeze) ||
      zone_count_active_links_from_number(duel, player, zone, kTargetShackle) ||
      zone_count_active_links_from_number(duel, player, zone, kGildedShackle) ||
      in_force_elsewhere(duel, player, zone, kLoneAttacker) || zone_has_card_link(duel, player, zone, kSelfPositionLock))
    return refuse(duel, player, HINT_POSITION_LOCKED);
  if (duel_count_active_number(duel, kPositionLock) > 0 && face_up(z) && zone_get_type(duel, player, zone) == kLockedType)
    return refuse(duel, player, HINT_POSITION_LOCKED);
  if (zone_card_is_sealed(duel, player, zone)) return refuse(duel, player, HINT_NAME_SEALED);
  return true;
}

bool zone_can_attack(Duel& duel, int player, int zone, bool full_check) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  if (!face_up(z)) return false;
  if ((z.state & zone_state::kDefence) && zone_number(duel, player, zone) != kDefenceAttacker) return false;
  if ((duel.rec.player(player).attacked_mask >> zone) & 1) return false;
  return zone_attack_allowed(duel, player, zone, full_check);
}

namespace {
bool attack_allowed_on_board(Duel& duel, int player, int zone, bool full_check);
}  // namespace

// Asked again of a zone while a memo scope lasts, the answer kept serves: its
// hints are quiet there.
bool zone_attack_allowed(Duel& duel, int player, int zone, bool full_check) {
  ZoneMemo* const memo = duel.zone_memo;
  if (!memo || duel.io.hints || zone < 0 || zone >= kMonsterZoneCount)
    return attack_allowed_on_board(duel, player, zone, full_check);
  const int at = ZoneMemo::at(player, zone);
  const auto check = static_cast<std::size_t>(full_check ? 1 : 0);
  ZoneMemo::Kept& kept = memo->attack_of[check][static_cast<std::size_t>(at)];
  const ZoneRecord& z = zone_at(duel, player, zone);
  if (((memo->attack_known[check] >> at) & 1) && kept.matches(z)) return (memo->attack_allowed[check] >> at) & 1;
  const bool allowed = attack_allowed_on_board(duel, player, zone, full_check);
  kept = {z.card, z.state};
  memo->attack_known[check] |= 1u << at;
  memo->attack_allowed[check] = allowed ? memo->attack_allowed[check] | 1u << at : memo->attack_allowed[check] & ~(1u << at);
  return allowed;
}

namespace {

// kAttackRestrainers are each looked for by number in the zones: while the
// census shows none of them (mostly), none is counted and no type is locked.
bool attack_allowed_on_board(Duel& duel, int player, int zone, bool full_check) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  const int opponent = opponent_of(player);
  const u16 number = card_word_number(duel, z.card);
  if (z.zone_flags & zone_flag::kCannotAttack) return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (zone_card_is_sealed(duel, player, zone)) return refuse(duel, player, HINT_NAME_SEALED);
  const bool is_protected = zone_monster_is_protected(duel, player, zone);
  const bool restrainers = !duel.census || duel.census->may_hold_any(kAttackRestrainers);
  // A monster without links is linked from nothing; a number the census
  // lacks is in no zone (most are asked of a board without them).
  const auto linked_from = [&](u16 source) {
    return z.link_count != 0 && zone_count_active_links_from_number(duel, player, zone, source) > 0;
  };
  const auto below_counter = [&](int side, u16 number, int limit) {
    return restrainers && duel_zones_may_hold(duel, number) &&
           zone_count_active_number_below_counter(duel, side, number, limit) > 0;
  };
  const auto in_force = [&](u16 number) { return restrainers && duel_count_active_number(duel, number) > 0; };
  if (!is_protected && (below_counter(0, kAttackBan, kAttackBanCounters) ||
                        below_counter(1, kAttackBan, kAttackBanCounters) || linked_from(kDoomSling) ||
                        linked_from(kDrainCirclet)))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (linked_from(kGildedShackle) || linked_from(kTargetShackle) || linked_from(kFlipShackle) ||
      linked_from(kSummonShackle))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (in_force(kHighLevelBan) && card_printed(duel, card_word_index(z.card)).level >= kBannedLevel)
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (number == kLonelyAttacker && !any_monster(duel, opponent)) return refuse(duel, player, HINT_CANNOT_ATTACK);
  if ((restrainers && in_force_elsewhere(duel, player, zone, kLoneAttacker)) ||
      (z.link_count != 0 && zone_has_card_link(duel, player, zone, kRetaliator)))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (in_force(kOneAttackerEach)) {
    const int i = player_find_card_link(duel, player, kOneAttackerEach);
    if (i >= 0 && link_param(zone_at(duel, player, kPlayerRecordZone).link_info[i]) != card_word_handle(z.card))
      return refuse(duel, player, HINT_CANNOT_ATTACK);
  }
  if (!full_check) return true;
  // The monster's type only where a card asks for it, and its ATK only
  // where a card in force asks for it: the whole stats walk the board.
  int type = -1;
  const auto type_now = [&] {
    if (type < 0) type = zone_get_type(duel, player, zone);
    return type;
  };
  if (!is_protected) {
    if (below_counter(opponent, kOpponentAttackBan, kOpponentAttackBanCounters) ||
        (linked_from(kNonUndeadSpurs) && type_now() != kSpursFreeType) ||
        (in_force(kStrongAttackBan) && zone_get_atk(duel, player, zone) >= kBannedAtk) ||
        (restrainers && zone_count_active_number(duel, opponent, kTypeAttackBan) > 0 && type_now() == kBannedType))
      return refuse(duel, player, HINT_CANNOT_ATTACK);
  }
  if (restrainers && duel_type_attack_locked(duel, type_now())) return refuse(duel, player, HINT_CANNOT_ATTACK);
  const int cost = card_attack_cost(duel, card_word_index(z.card));
  if (in(number, kTributeAttackers) && zone_count_tributes(duel, player, make_zone_ref(player, zone)) == 0) return false;
  const int life = duel.rec.player(player).life_points;
  if (is_protected) return cost < life ? true : refuse(duel, player, HINT_CANNOT_ATTACK);
  if (restrainers && duel.rec.player(player).deck_count < zone_count_active_number(duel, opponent, kAttackMill))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (cost + kAttackTollLifePoints * (restrainers ? duel_count_active_number(duel, kAttackToll) : 0) < life) return true;
  return refuse(duel, player, HINT_CANNOT_ATTACK);
}

}  // namespace

int card_attack_cost(const Duel& duel, u16 index) {
  if (card_number_of(duel, index) == kCostlyAttacker) return kCostlyAttackLifePoints;
  return card_is_world_bound(duel, index) ? kWorldBoundAttackLifePoints : 0;
}

bool duel_type_attack_locked(const Duel& duel, int type) {
  for (int p = 0; p < 2; ++p)
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
      const ZoneRecord& z = zone_at(duel, p, zone);
      if (face_up(z) && !(z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated)) &&
          card_word_number(duel, z.card) == kDeclaredTypeBan && z.counter == type)
        return true;
    }
  return false;
}

namespace {
bool unsealed_world_bound(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  return face_up(z) && card_is_world_bound(duel, card_word_index(z.card)) && !zone_card_is_sealed(duel, player, zone);
}
}  // namespace

bool zone_can_attack_target(const Duel& duel, int attacker_player, int attacker_zone, int target_player,
                            int target_zone) {
  const ZoneRecord& target = zone_at(duel, target_player, target_zone);
  if (!occupied(target)) return false;
  if (face_up(target) && card_word_number(duel, target.card) == kUnattackable &&
      !zone_card_is_sealed(duel, target_player, target_zone) && duel_field_card_is(duel, kSanctumField))
    return false;
  // The attack magnet links from a zone: while the census lacks it, no monster is linked by it.
  if (duel_zones_may_hold(duel, kAttackMagnet) && !zone_monster_is_protected(duel, attacker_player, attacker_zone) &&
      zone_count_monsters_linked_by(duel, target_player, kAttackMagnet) > 0)
    return zone_count_effective_links_from_number(duel, target_player, target_zone, kAttackMagnet) > 0;
  const ZoneRecord& attacker = zone_at(duel, attacker_player, attacker_zone);
  if (!card_is_world_bound(duel, card_word_index(attacker.card))) return true;
  if (zone_card_is_sealed(duel, attacker_player, attacker_zone) || !zone_has_world_bound_monster(duel, target_player))
    return true;
  return unsealed_world_bound(duel, target_player, target_zone);
}

bool zone_can_attack_directly(const Duel& duel, int player, int zone) {
  const int opponent = opponent_of(player);
  for (int m = 0; m < kMonsterZoneCount; ++m) {
    const ZoneRecord& z = zone_at(duel, opponent, m);
    if (!occupied(z)) continue;
    if (face_up(z) && card_word_number(duel, z.card) == kUnattackable && duel_field_card_is(duel, kSanctumField))
      continue;
    return false;
  }
  return zone_number(duel, player, zone) != kLonelyAttacker;
}

bool zone_monster_attack_rule(const Duel& duel, int player, int zone) {
  if (zone_card_is_sealed(duel, player, zone)) return false;
  const u16 number = zone_number(duel, player, zone);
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
    if (!face_up(zone_at(duel, player, m))) continue;
    const int attribute = zone_get_attribute(duel, player, m);
    if (attribute < 3 || attribute > 5) return false;
  }
  return true;
}

void zone_mark_attacked(Duel& duel, int player, int zone) {
  ZoneRecord& z = zone_record(duel, player, zone);
  z.zone_flags |= zone_flag::kPositionLockedThisTurn;
  if (card_word_number(duel, z.card) == kTwiceAttacker && (z.state & zone_state::kUseFlag)) {
    z.state &= static_cast<u16>(~zone_state::kUseFlag);
    return;
  }
  duel.rec.player(player).attacked_mask |= static_cast<u16>(1u << zone);
}

}  // namespace engine
