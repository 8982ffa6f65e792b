#include "engine/state/card_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"
#include "engine/state/zone_memo.h"

namespace engine {

namespace {

// Card-number lists; `lo-hi` ranges are written out as pairs.
struct NumberRange {
  u16 lo, hi;
  constexpr NumberRange(u16 n) : lo(n), hi(n) {}  // NOLINT: a single number
  constexpr NumberRange(u16 l, u16 h) : lo(l), hi(h) {}
};

bool in(u16 number, std::initializer_list<NumberRange> list) {
  return std::ranges::any_of(list, [&](const NumberRange& r) { return number >= r.lo && number <= r.hi; });
}

constexpr NumberSet kListB = {15,   81,   88,   261,  370,  371,  372,  390,  401,  416,  419,  428,
                              505,  511,  579,  651,  730,  742,  845,  1017, 1112, 1161, 1324, 1334,
                              1428, 1430, 1432, 1433, 1439, 1442, 1444, 1510, 1513, 1525, 1532, 1547};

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

bool card_is_world_bound(const Duel& duel, u16 index) { return in(card_number_of(duel, index), {{726, 728}, 766}); }

bool card_is_effect_monster(const Duel& duel, u16 index) {
  return card_is_monster_of_kind(duel, index, kKindEffect) || in(card_number_of(duel, index), {730, 812, 1241, 1334, 1526});
}

bool card_is_special_summon_only(const Duel& duel, u16 index) {
  if (card_is_monster_of_kind(duel, index, kKindFusion) || card_is_monster_of_kind(duel, index, kKindRitual)) return true;
  return card_is_monster_of_kind(duel, index, kKindEffect) &&
         in(card_number_of(duel, index), {55, 56, 62, 66, 368, 373, 391, {726, 728}, 741, 766, 845, 1202, 1257, {1514, 1519}});
}

bool card_is_equip_card(const Duel& duel, u16 index) {
  return in(card_number_of(duel, index),
            {{300, 316}, 318, {320, 327}, 650, 651, 653, 656, 657, 667, 962, 1012, 1013, 1042, 1046, 1047, 1058, 1060,
             1068, 1182, 1313, 1419, 1420, 1422, 1448, 1449, 1450, 1540, 1548, 1550});
}

bool card_in_list_a(const Duel& duel, u16 index) {
  return in(card_number_of(duel, index), {{337, 345}, 968, 970, 1006, 1007, 1010, 1014, 1025, 1039, 1070, 1071, 1077});
}

bool card_in_list_b(const Duel& duel, u16 index) {
  return kListB.contains(card_number_of(duel, index));
}

bool card_in_list_c(const Duel& duel, u16 index) { return in(card_number_of(duel, index), {57, 71, 424, 1901}); }

bool card_in_list_d(const Duel& duel, u16 index) {
  return in(card_number_of(duel, index), {81, 390, 651, 845, 1430, 1433, 1439, 1444, 1547});
}

bool card_is_substitute_material(const Duel& duel, u16 index) {
  return in(card_number_of(duel, index), {108, 257, 268, 641});
}

bool card_allowed_in_restricted_step(const Duel& duel, u16 index, int context) {
  const u16 n = card_number_of(duel, index);
  if (in(n, {{1028, 1030}, 1321, 1525, 1531})) return true;
  switch (context) {
    case 13: return in(n, {370, 371, 372, 1535});
    case 14: return in(n, {1140, 1179, 1304});
    case 19:
      return in(n, {650, 657, 688, 1015, 1016, 1075, 1076, 1082, 1178, 1203, 1204, 1244, 1314, 1415, 1534});
    case 21: return in(n, {950, 1301});
    default: return false;
  }
}

bool chain_link_is_targeting(const Duel& duel, const ChainLink& link, int work5) {
  const u16 index = link.card & card_word_bits::kIndexMask;
  const u16 n = card_number_of(duel, index);
  if (card_is_equip_card(duel, index)) return !(n == 650 && work5 == 2);
  return in(n, {319,  348,  680,  681,  684,  939,  960,  969,  990,  1002, 1015, 1016, 1023, 1027,
                1043, 1072, 1073, 1075, 1076, 1082, 1098, 1157, 1179, 1211, 1214, 1220, 1244, 1248,
                1301, 1316, 1317, 1319, 1325, 1415, 1428, 1451, 1527, 1534, 1546});
}

bool card_play_blocked(const Duel& duel, u16 index) {
  if (in(card_number_of(duel, index), {{1541, 1544}})) return true;
  if (player_has_card_link(duel, 0, 1312)) return true;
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
  return 500 * duel_count_active_number(duel, 1078) < duel.rec.player(player).life_points;
}

bool duel_normal_summon_allowed(const Duel& duel, int player) {
  if (duel.rec.player(player).status_flags() & status_flag::kCannotNormalSummon) return false;
  return zone_count_active_number(duel, player, 1426) == 0 && duel_count_active_number(duel, 1526) == 0;
}

bool duel_set_allowed(const Duel& duel, int player) {
  return duel_count_active_number(duel, 1151) == 0 || duel_normal_summon_allowed(duel, player);
}

bool duel_special_summon_allowed(const Duel& duel, int player) {
  if (zone_count_active_number(duel, player, 1426) > 0) return false;
  if (duel.rec.player(player).status_flags() & status_flag::kCannotSpecialSummon) return false;
  return duel_count_active_number(duel, 1510) == 0 && duel_count_active_number(duel, 1526) == 0;
}

bool duel_opponent_allows_effect(const Duel& duel, int player) {
  return zone_count_active_number(duel, player ^ 1, 1511) == 0;
}

bool duel_activation_blocked(const Duel& duel, int player) {
  return (duel_activation_blocked_players(duel) >> (player & 1)) & 1;
}

unsigned duel_activation_blocked_players(const Duel& duel) {
  // 1121 in force blocks both players, 1093 its owner's opponent, 1152 the
  // turn player; each card is looked for once (the engine asks every step).
  static constexpr CardNumberList kBlockers = {1121, 1093, 1152};
  std::array<u8, kBlockers.numbers().size()> sides{};
  duel_sides_with_active_numbers(duel, kBlockers, sides);
  if (sides[0] != 0) return 3;
  unsigned blocked = 0;
  for (int player = 0; player < 2; ++player)
    if ((sides[1] >> (player ^ 1)) & 1) blocked |= 1u << player;
  const int turn = duel.rec.turn_player();
  if (sides[2] != 0) blocked |= 1u << turn;
  return blocked;
}

bool zone_can_tribute(const Duel& duel, int player, int owner_side, int zone) {
  if (zone >= kMonsterZoneCount || !occupied(zone_at(duel, owner_side, zone))) return false;
  if (duel_count_active_number(duel, 1418) > 0) return false;
  if ((owner_side & 1) == (player & 1)) return true;
  const ZoneRecord& z = zone_at(duel, owner_side, zone);
  const int i = zone_find_card_link(duel, owner_side, zone, 1220);
  return i >= 0 && link_param(z.link_info[i]) == (player & 1);
}

bool zone_can_tribute_for_summon(const Duel& duel, int player, int owner_side, int zone) {
  if (zone < kMonsterZoneCount && in(zone_number(duel, owner_side, zone), {1921, 1922})) return false;
  return zone_can_tribute(duel, player, owner_side, zone);
}

namespace {
template <typename Test>
int count_tributes(const Duel& duel, int player, ZoneRef excluded, Test test) {
  if (duel_count_active_number(duel, 1418) > 0) return 0;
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
  if (player_has_card_link(duel, player, 970) || zone_count_active_links_from_number(duel, player, zone, 348) ||
      zone_count_active_links_from_number(duel, player, zone, 1244) || in_force_elsewhere(duel, player, zone, 1334) ||
      zone_has_card_link(duel, player, zone, 1344))
    return refuse(duel, player, HINT_POSITION_LOCKED);
  if (duel_count_active_number(duel, 328) > 0 && face_up(z) && zone_get_type(duel, player, zone) == 1)
    return refuse(duel, player, HINT_POSITION_LOCKED);
  if (zone_card_is_sealed(duel, player, zone)) return refuse(duel, player, HINT_NAME_SEALED);
  return true;
}

bool zone_can_attack(Duel& duel, int player, int zone, bool full_check) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  if (!face_up(z)) return false;
  if ((z.state & zone_state::kDefence) && zone_number(duel, player, zone) != 796) return false;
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

// The cards that restrain attacks from where they lie, each looked for by
// its number in the zones: while the census shows none of them (mostly),
// none is counted and no type is locked.
constexpr CardNumberList kAttackRestrainers = {1230, 1323, 1334, 1538, 347, 1131, 1352, 1146, 1063, 1066};

bool attack_allowed_on_board(Duel& duel, int player, int zone, bool full_check) {
  const ZoneRecord& z = zone_at(duel, player, zone);
  const int opponent = (player & 1) ^ 1;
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
  if (!is_protected && (below_counter(0, 1230, 2) || below_counter(1, 1230, 2) || linked_from(1548) ||
                        linked_from(1419)))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (linked_from(1244) || linked_from(348) || linked_from(729) || linked_from(1332))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (in_force(1323) && card_printed(duel, card_word_index(z.card)).level >= 4)
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (number == 1523 && !any_monster(duel, opponent)) return refuse(duel, player, HINT_CANNOT_ATTACK);
  if ((restrainers && in_force_elsewhere(duel, player, zone, 1334)) ||
      (z.link_count != 0 && zone_has_card_link(duel, player, zone, 609)))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (in_force(1538)) {
    const int i = player_find_card_link(duel, player, 1538);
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
    if (below_counter(opponent, 347, 3) || (linked_from(1047) && type_now() != 7) ||
        (in_force(1131) && zone_get_atk(duel, player, zone) >= 1500) ||
        (restrainers && zone_count_active_number(duel, opponent, 1352) > 0 && type_now() == 10))
      return refuse(duel, player, HINT_CANNOT_ATTACK);
  }
  if (restrainers && duel_type_attack_locked(duel, type_now())) return refuse(duel, player, HINT_CANNOT_ATTACK);
  int cost = 0;
  if (number == 550) {
    cost = 1000;
  } else if (in(number, {{726, 728}, 766})) {
    cost = 500;
  } else if ((number == 744 || number == 761) && zone_count_tributes(duel, player, make_zone_ref(player, zone)) == 0) {
    return false;
  }
  const int life = duel.rec.player(player).life_points;
  if (is_protected) return cost < life ? true : refuse(duel, player, HINT_CANNOT_ATTACK);
  if (restrainers && duel.rec.player(player).deck_count < zone_count_active_number(duel, opponent, 1063))
    return refuse(duel, player, HINT_CANNOT_ATTACK);
  if (cost + 500 * (restrainers ? duel_count_active_number(duel, 1066) : 0) < life) return true;
  return refuse(duel, player, HINT_CANNOT_ATTACK);
}

}  // namespace

bool duel_type_attack_locked(const Duel& duel, int type) {
  for (int p = 0; p < 2; ++p)
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
      const ZoneRecord& z = zone_at(duel, p, zone);
      if (face_up(z) && !(z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated)) &&
          card_word_number(duel, z.card) == 1146 && z.counter == type)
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
  if (face_up(target) && card_word_number(duel, target.card) == 1326 &&
      !zone_card_is_sealed(duel, target_player, target_zone) && duel_field_card_is(duel, 333))
    return false;
  // Card 1058 links from a zone: while the census lacks it, no monster is linked by it.
  if (duel_zones_may_hold(duel, 1058) && !zone_monster_is_protected(duel, attacker_player, attacker_zone) &&
      zone_count_monsters_linked_by(duel, target_player, 1058) > 0)
    return zone_count_effective_links_from_number(duel, target_player, target_zone, 1058) > 0;
  const ZoneRecord& attacker = zone_at(duel, attacker_player, attacker_zone);
  if (!card_is_world_bound(duel, card_word_index(attacker.card))) return true;
  if (zone_card_is_sealed(duel, attacker_player, attacker_zone) || !zone_has_world_bound_monster(duel, target_player))
    return true;
  return unsealed_world_bound(duel, target_player, target_zone);
}

bool zone_can_attack_directly(const Duel& duel, int player, int zone) {
  const int opponent = (player & 1) ^ 1;
  for (int m = 0; m < kMonsterZoneCount; ++m) {
    const ZoneRecord& z = zone_at(duel, opponent, m);
    if (!occupied(z)) continue;
    if (face_up(z) && card_word_number(duel, z.card) == 1326 && duel_field_card_is(duel, 333)) continue;
    return false;
  }
  return zone_number(duel, player, zone) != 1523;
}

bool zone_monster_attack_rule(const Duel& duel, int player, int zone) {
  if (zone_card_is_sealed(duel, player, zone)) return false;
  const u16 number = zone_number(duel, player, zone);
  const int opponent = (player & 1) ^ 1;
  if (in(number, {386, 396, 397, 421, 487, 634})) return true;
  if (in(number, {{726, 728}, 766})) return !zone_has_world_bound_monster(duel, opponent);
  if (number == 812) return zone_monsters_of_attributes_3_to_5(duel, opponent);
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
  if (card_word_number(duel, z.card) == 1336 && (z.state & zone_state::kUseFlag)) {
    z.state &= static_cast<u16>(~zone_state::kUseFlag);
    return;
  }
  duel.rec.player(player).attacked_mask |= static_cast<u16>(1u << zone);
}

}  // namespace engine
