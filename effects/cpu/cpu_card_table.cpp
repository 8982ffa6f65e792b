#include "effects/cpu/cpu_card_table.h"

#include <algorithm>
#include <array>
#include <bit>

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
#include "engine/actions/summon.h"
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

// The table in its seven runs; inside a run the order is the CPU's order of
// preference (card 1033 stands twice in the second run: first as an answer
// to traps only, then under the general rule of negation).
constexpr CpuCardEntry kTable[] = {
    // Respond
    {685, J::Attack}, {990, J::Attack}, {1317, J::Attack}, {1529, J::Attack}, {1428, J::Attack}, {1055, J::Attack},
    {1056, J::Attack},
    {1424, J::Attack}, {1099, J::Attack}, {960, J::Attack}, {1214, J::Attack}, {1098, J::Attack}, {348, J::Attack},
    {1323, J::Attack}, {1245, J::Attack}, {1902, J::Attack}, {1095, J::Attack}, {945, J::Attack}, {650, J::Attack},
    {1203, J::Boost}, {1204, J::Boost}, {1015, J::Boost}, {1075, J::Boost}, {1415, J::Boost}, {1016, J::Boost},
    {1076, J::Boost}, {1082, J::Boost}, {1534, J::Boost}, {370, J::Damage}, {371, J::Damage}, {372, J::Damage},
    {680, J::Always}, {681, J::Always}, {1002, J::Always}, {1140, J::Always}, {1304, J::Always}, {1141, J::Always},
    {1142, J::Always}, {1325, J::Always}, {1134, J::FoeTarget}, {1135, J::FoeTarget}, {950, J::GraveHigh},
    {1301, J::FoeHasMonster}, {1179, J::LpLow}, {969, J::SummonDeck}, {1425, J::OwnSummonNone},
    {1079, J::EndPhaseSet}, {1094, J::EndPhaseSet}, {1045, J::Always}, {1147, J::Always}, {1151, J::Always},
    {1303, J::Always}, {1423, J::Always}, {1528, J::Always}, {1305, J::Always}, {1152, J::Always},
    {1306, J::Always}, {660, J::Always}, {1038, J::Always}, {1302, J::Always}, {964, J::Always}, {1145, J::Always},
    {1447, J::OwnTurn}, {1090, J::OwnTurn}, {1418, J::FoeTurn}, {1527, J::FoeEquip}, {1097, J::TwoAttributes},
    {1146, J::DrawPhaseAttackers}, {1536, J::FewerMonsters}, {1533, J::FoeRemovedMonster}, {939, J::LpSwing},
    {1032, J::FoeMany}, {1092, J::ThreeMonsters}, {1150, J::EffectCount}, {1178, J::SameName},
    {1005, J::FoeStronger}, {1532, J::GraveLevel},
    // AnswerLink
    {1019, J::Always}, {1022, J::Always}, {1021, J::Always}, {1062, J::Always}, {689, J::Always},
    {1079, J::SubtypeRule}, {1094, J::SubtypeRule}, {1091, J::Rule427}, {1154, J::SpellThenNegate},
    {1033, J::TrapThenNegate}, {1525, J::Negate}, {1321, J::Negate}, {1029, J::Negate}, {1033, J::Negate},
    {1531, J::Negate}, {1015, J::OwnTargetThenProtect}, {1016, J::OwnTargetThenProtect},
    {1075, J::OwnTargetThenProtect}, {1076, J::OwnTargetThenProtect}, {1082, J::FoeTargetThenProtect},
    {1203, J::Protect}, {1204, J::Protect}, {1447, J::Protect}, {1090, J::Protect},
    // Activations
    {1312, J::BalanceUp}, {671, J::FoeSpells}, {1061, J::MoreSpells}, {1009, J::FoeTarget}, {1004, J::FoeTarget},
    {1545, J::FoeTarget}, {1079, J::FoeFaceUpSpell}, {1080, J::Rule1080}, {1157, J::FoeTarget},
    {1158, J::FoeTarget}, {337, J::LpGain}, {338, J::LpGain}, {339, J::LpGain}, {340, J::LpGain}, {341, J::LpGain},
    {1006, J::LpGain}, {1315, J::LpGain}, {346, J::LpClose}, {345, J::Always}, {344, J::Always}, {342, J::Always},
    {343, J::Always}, {1007, J::Always}, {1070, J::Always}, {1071, J::Always}, {1077, J::Always}, {1081, J::Always},
    {1024, J::FoeGrave5}, {1177, J::SwapStats}, {657, J::InForce81}, {1429, J::SingleCopy},
    // SpellsTraps
    {1010, J::Always}, {1065, J::Always}, {968, J::Always}, {1040, J::Always}, {349, J::Always},
    {335, J::DangerOrDown}, {336, J::DangerDownOrCrowd}, {652, J::NoOwnTarget}, {655, J::NoOwnTarget},
    {659, J::NoOwnTarget}, {661, J::NoOwnTarget}, {662, J::NoOwnTarget}, {663, J::NoOwnTarget},
    {1036, J::NoOwnTarget}, {1037, J::NoOwnTarget}, {1027, J::TributeSummon}, {1220, J::TributeSummon},
    {1168, J::Foe1800}, {1023, J::FoeTarget}, {1451, J::FoeTarget}, {1244, J::FoeTarget}, {1059, J::FewerFoes}, {1001, J::Always},
    {1213, J::TwoOwn}, {1008, J::Revive1008}, {1160, J::Revive1160}, {1159, J::Revive1159}, {1095, J::Revive1095},
    {1091, J::RecoverSpell}, {329, J::FieldEmpty}, {330, J::FieldEmpty}, {331, J::FieldEmpty}, {332, J::FieldEmpty},
    {333, J::FieldEmpty}, {334, J::FieldEmpty}, {1069, J::FieldEmpty}, {1125, J::FieldEmpty}, {1126, J::FieldEmpty},
    {1127, J::FieldEmpty}, {1128, J::FieldEmpty}, {1129, J::FieldEmpty}, {1130, J::FieldEmpty}, {1003, J::Always},
    {1034, J::Always}, {1547, J::FieldOrKind}, {672, J::Always}, {670, J::Always}, {669, J::Always},
    {673, J::Always}, {675, J::Always}, {676, J::Always}, {678, J::Always}, {693, J::Always}, {691, J::Always},
    {696, J::Always}, {695, J::Always}, {699, J::Always}, {698, J::Always}, {720, J::Always}, {958, J::FoeFaceUp},
    {656, J::Equip656}, {300, J::EquipOwn}, {301, J::EquipOwn}, {302, J::EquipOwn}, {303, J::EquipOwn},
    {304, J::EquipOwn}, {305, J::EquipOwn}, {306, J::EquipOwn}, {307, J::EquipOwn}, {308, J::EquipOwn},
    {309, J::EquipOwn}, {310, J::EquipOwn}, {311, J::EquipOwn}, {312, J::EquipOwn}, {313, J::EquipOwn},
    {314, J::EquipOwn}, {315, J::EquipOwn}, {316, J::EquipOwn}, {318, J::EquipOwn}, {320, J::EquipOwn},
    {321, J::EquipOwn}, {322, J::EquipOwn}, {323, J::EquipOwn}, {324, J::EquipOwn}, {325, J::EquipOwn},
    {326, J::EquipOwn}, {327, J::EquipOwn}, {651, J::EquipOwn}, {653, J::EquipOwn}, {657, J::EquipOwn},
    {667, J::EquipOwn}, {962, J::EquipOwn}, {1012, J::EquipOwn}, {1013, J::EquipOwn}, {1042, J::EquipOwn},
    {1058, J::SingleEquipOwn}, {1060, J::EquipOwn}, {1182, J::EquipOwn}, {1313, J::SingleEquipOwn},
    {1420, J::EquipOwn}, {1422, J::EquipOwn}, {1449, J::EquipOwn}, {1450, J::EquipOwn}, {1540, J::SingleEquipOwn},
    {1550, J::EquipOwn}, {1043, J::RaiseAtk}, {967, J::StatWindow}, {1221, J::HandLimited}, {1205, J::Limited},
    {1539, J::Always}, {1067, J::BalanceDown}, {1046, J::EquipFoe}, {1047, J::EquipFoe}, {1419, J::EquipFoe},
    {1548, J::EquipFoe},
    // Battle
    {1314, J::ManyOwnTargets},
    // Flips
    {730, J::Always}, {1334, J::Always}, {742, J::Always}, {81, J::Always}, {390, J::Always}, {428, J::Always},
    {511, J::ReachLp}, {15, J::BalanceNotUp}, {1510, J::NoOwnTarget}, {1432, J::Lp1200}, {1433, J::EffectPick},
    {1444, J::EffectPick}, {1112, J::AttackWindow}, {845, J::NoFoeAttack}, {419, J::AttackOrDown},
    // Last
    {337, J::LpGain}, {338, J::LpGain}, {339, J::LpGain}, {340, J::LpGain}, {341, J::LpGain}, {1006, J::LpGain},
    {1315, J::LpGain}, {1054, J::GraveFlag}, {1421, J::HasCandidates}, {347, J::Pair347And1230},
    {1230, J::Pair347And1230}, {970, J::FoeWeaker}, {1063, J::Always}, {1320, J::FoeFreeZones}, {1311, J::Lp1311},
    {1538, J::SingleAttackers}, {1352, J::SingleType10}, {1427, J::SingleHand}, {1426, J::Always},
    {1417, J::FoeTarget}, {954, J::SingleWorld}, {1078, J::Always},
};

constexpr std::array<std::size_t, 7> kRunSizes = {77, 24, 31, 115, 1, 15, 22};
static_assert(std::size(kTable) == 285);

constexpr std::size_t run_start(CpuRun run) {
  std::size_t start = 0;
  for (std::size_t r = 0; r < static_cast<std::size_t>(run); ++r) start += kRunSizes[r];
  return start;
}
static_assert(run_start(CpuRun::Last) + kRunSizes[6] == std::size(kTable));

// Cards the judgements name.
constexpr u16 kRecoverySpell = 1091;
constexpr u16 kSpellToRecover = 427;

// ---- readings of the board ---------------------------------------------------------------

int life(const Duel& duel, int player) { return duel.rec.player(player).life_points; }
bool status_bit(const Duel& duel, int player, int bit) { return duel.rec.player(player).status_flags() >> bit & 1; }
int phase(const Duel& duel) { return turn_word_phase(duel.rec.state.turn_word); }
bool occupied(const Duel& duel, int player, int zone) { return !zone_is_empty(duel, player, zone); }
int monsters(const Duel& duel, int player) { return zone_count_monsters(duel, player); }
bool in_force_on(const Duel& duel, int player, u16 number) { return zone_count_active_number(duel, player, number) > 0; }

// Cards in zones 5-10; `face_up_only` counts the face-up ones.
int back_row(const Duel& duel, int player, bool face_up_only = false) {
  int n = 0;
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
    n += occupied(duel, player, zone) && (!face_up_only || zone_face_up(duel, player, zone));
  return n;
}

// Whether some monster of the player passes the test (its zone and current stats).
template <class Test>
bool any_monster(const Duel& duel, int player, bool face_up_only, Test test) {
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, player, zone) || (face_up_only && !zone_face_up(duel, player, zone))) continue;
    if (test(zone, zone_stats(duel, player, zone))) return true;
  }
  return false;
}

bool in_attack_position(const Duel& duel, int player, int zone) {
  return !(zone_record(duel, player, zone).state & zone_state::kDefence);
}
// DEF in defence position, ATK in attack position.
int battle_stat(const Duel& duel, int player, int zone, const CardStats& stats) {
  return in_attack_position(duel, player, zone) ? stats.atk : stats.def;
}
// The highest ATK and DEF among the player's face-up monsters.
SideMax face_up_max(Duel& duel, int player) { return cpu_side_max_stats(duel, player, true); }

u16 number_at(const Duel& duel, int player, int zone) { return zone_card_number(duel, player, zone); }
int level_of(const Duel& duel, u16 index) { return card_printed(duel, index).level; }

// ---- the candidate ----------------------------------------------------------------------

struct Candidate {
  Duel& duel;
  const ChainLink& link;
  const ChainLink* answered;

  int player() const { return link_location_player(link); }
  int opponent() const { return opponent_of(player()); }
  int zone() const { return link_location(link); }
  u16 index() const { return link.card & card_word_bits::kIndexMask; }
  u16 number() const { return card_number_of(duel, index()); }
  int trigger() const { return link_trigger_type(link); }
  u32 data() const { return link.data; }

  // The positions of a side the card's target filter accepts.
  int targets_on(int side) const {
    int n = 0;
    for (int zone = 0; zone <= kFieldZone; ++zone) n += eff_target_ok(duel, &link, side, zone) != 0;
    return n;
  }
  // No other copy of the card in the player's zones 0-10.
  bool single_copy() const {
    for (int at = 0; at <= kFieldZone; ++at)
      if (at != zone() && occupied(duel, player(), at) && number_at(duel, player(), at) == number()) return false;
    return true;
  }
};

// The pending triggers of the types, each with its data.
template <class Visit>
bool any_trigger(const Duel& duel, std::initializer_list<int> types, Visit visit) {
  const TriggerList& list = duel.rec.triggers;
  const int count = std::min(trigger_list_count(list), kTriggerListCapacity);
  for (int i = 0; i < count; ++i) {
    const int type = list.types[static_cast<std::size_t>(i)];
    if (std::find(types.begin(), types.end(), type) != types.end() && visit(list.data[static_cast<std::size_t>(i)]))
      return true;
  }
  return false;
}
constexpr std::initializer_list<int> kSummonTriggers = {TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED, TRIG_SPECIAL_SUMMONED};

// ---- the battle's judgements ---------------------------------------------------------------

// The battle being fought as the candidate's player sees it.
struct Fight {
  int attacker_player, attacker_zone, defender_player, defender_zone;
  bool direct;
  int a;  // the attacker's ATK
  int d;  // the defender's DEF in defence, else its ATK; 0 for a direct attack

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

bool attack_rule(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  const Fight f = Fight::of(duel);
  if (f.attacker_player == p) return false;  // every rule answers the opponent's attack
  const int a = f.a, d = f.d;
  const bool on_monster = !f.direct;
  const bool small = a < 1500 && (f.direct ? a < life(duel, p) : a < d);
  switch (c.number()) {
    case 685: case 990: return true;
    case 650: return on_monster && a >= d && zone_count_monsters_filtered(duel, p, true, false) > 0;
    case 945: {
      if (!on_monster) return false;
      if (card_has_flip_effect(duel, zone_card_index(duel, f.defender_player, f.defender_zone), 0))
        return zone_face_up(duel, f.defender_player, f.defender_zone);
      return a >= d && d >= 1800;
    }
    case 960: return !small;
    case 1055: case 1056: case 1099: case 1424: return f.direct || a >= d || cpu_in_danger(duel, p);
    case 1095: case 1245: case 1902: return f.direct && monsters(duel, p) == 0;
    case 348: case 1098: {
      const bool worth = in_force_on(duel, p, 348) || (f.direct && a >= life(duel, p)) ||
                         (on_monster && a == face_up_max(duel, f.attacker_player).atk);
      return worth && (c.number() == 348 || cpu_lp_gain_state(duel, p) != 0);
    }
    case 1214: return !(a < life(duel, c.opponent()) && small);
    case 1317:
      return on_monster && a >= d && any_monster(duel, p, false, [&](int zone, const CardStats& s) {
               return zone != f.defender_zone && in_attack_position(duel, p, zone) && s.atk > a;
             });
    case 1323: return level_of(duel, zone_card_index(duel, f.attacker_player, f.attacker_zone)) >= 4;
    case 1529:
      return on_monster && a >= d && any_monster(duel, f.attacker_player, true, [&](int zone, const CardStats& s) {
               return zone != f.attacker_zone && s.atk < d;
             });
    case 1428: return on_monster && a >= d;  // the attack goes to its card 1405, which may come back
    default: return false;
  }
}

// The ATK and DEF changes of the battle boosts.
struct Boost {
  int atk, def;
};
Boost boost_of(const Candidate& c) {
  switch (c.number()) {
    case 1015: return {500, 0};
    case 1016: return {0, 500};
    case 1075: return {700, 0};
    case 1076: return {0, 700};
    case 1082: return {0, -500};
    case 1203: return {400, 400};
    case 1204: return {-400, -400};
    case 1415: return {-700, 0};
    case 1534: return {grave_count_monsters(c.duel, c.player()), 0};
    default: return {0, 0};
  }
}

bool boost_rule(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  const Fight f = Fight::of(duel);
  const Boost b = boost_of(c);
  if (f.direct) {
    const int attackers = zone_count_monsters_filtered(duel, f.attacker_player, false, true);
    if (attackers <= 1) return false;
    return (c.number() == 1203 && f.attacker_player == p) || (c.number() == 1204 && f.attacker_player != p);
  }
  const bool defence = !in_attack_position(duel, f.defender_player, f.defender_zone);
  if (f.defender_player == p) {
    const int o = f.d;
    const int gain = std::max(defence ? b.def : b.atk, 0);
    return o < f.a && o + gain + std::max(-b.atk, 0) >= f.a;
  }
  if (f.attacker_player != p) return false;
  const int x = defence ? b.def : b.atk;
  return f.a <= f.d && f.a + std::max(b.atk, 0) + std::max(-x, 0) > f.d;
}

// ---- the link rules -----------------------------------------------------------------------

u16 link_number(const Duel& duel, const ChainLink& link) {
  return card_number_of(duel, link.card & card_word_bits::kIndexMask);
}
bool answered_is_opponents(const Candidate& c) {
  return c.answered && link_acting_player(*c.answered) != c.player();
}
// The card standing at the link's first target, 0 for none.
u16 first_target_number(const Duel& duel, const ChainLink& link) {
  if (link_target_count(link) == 0) return 0;
  const TargetWord t = link.targets[0];
  const int zone = target_word_zone(t);
  if (target_word_player(t) > 1 || zone > kFieldZone || !occupied(duel, target_word_player(t), zone)) return 0;
  return number_at(duel, target_word_player(t), zone);
}
bool targets_candidate(const Candidate& c, int i) {
  if (link_target_count(*c.answered) <= i) return false;
  const TargetWord t = c.answered->targets[static_cast<std::size_t>(i)];
  return target_word_player(t) == c.player() && target_word_zone(t) == c.zone();
}

bool negate_rule(const Candidate& c) {
  const u16 n = link_number(c.duel, *c.answered);
  if (number_in(n, {337, 338, 339, 340, 341, 1006})) return false;
  if (number_in(n, {342, 343, 344, 345, 346, 1007, 1039})) return life(c.duel, c.player()) <= 1000;
  if (number_in(n, {1004, 1009, 1079, 1094, 1134, 1135, 1158, 1545}))
    return !number_in(first_target_number(c.duel, *c.answered), {310, 1029});
  return true;
}

bool protect_rule(const Candidate& c) {
  if (!c.answered) return false;
  const u16 n = link_number(c.duel, *c.answered);
  if (number_in(n, {83, 223, 468, 1004, 1009, 1079, 1094, 1134, 1135, 1158, 1545})) return targets_candidate(c, 0);
  if (number_in(n, {671, 1061, 1062, 1067})) return true;
  if (n == 585) return targets_candidate(c, 0) || targets_candidate(c, 1);
  return false;
}

// ---- judgements that pick -----------------------------------------------------------------

// The CPU's pick among the card's candidates (it becomes the list's choice);
// 0 for none.
CardWord pick_candidate(const Candidate& c, int player) {
  const int at = cpu_choose_candidate(c.duel, player, c.index(), 0);
  if (at < 0 || at >= kChoiceCapacity) return 0;
  return c.duel.rec.choice_list.entries[static_cast<std::size_t>(at)];
}

bool revive_worth(const Candidate& c, bool at_least) {
  const CardWord pick = pick_candidate(c, c.player());
  if (pick == 0) return false;
  Duel& duel = c.duel;
  const u16 index = card_word_index(pick);
  const PrintedCard& p = card_printed(duel, index);
  const SideMax foe = face_up_max(duel, c.opponent());
  const int bar = std::max(foe.atk, foe.def);
  const bool strong = p.atk > 1700 && (at_least ? p.atk >= bar : p.atk > bar);
  const bool useful = card_is_effect_monster(duel, index) && !card_has_flip_effect(duel, index, 0);
  if (!(strong || useful)) return false;
  if (c.number() == 1008) return card_word_owner(pick) == c.player() || !cpu_ignore_list_card(duel, index);
  return true;
}

bool revive_1159(const Candidate& c) {
  Duel& duel = c.duel;
  const CardWord theirs = pick_candidate(c, c.opponent());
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
bool equip_worth(const Candidate& c, int player, int threshold) {
  const int zone = equip_target(c, player);
  return zone >= 0 && zone_stats(c.duel, player, zone).atk >= threshold;
}

bool equip_656(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  if (life(duel, p) >= life(duel, c.opponent())) return false;
  int zone = equip_target(c, p);
  if (zone >= 0 && zone_has_card_link(duel, p, zone, 656)) zone = equip_target(c, p, zone);
  return zone >= 0 && !zone_has_card_link(duel, p, zone, 656) && zone_stats(duel, p, zone).atk >= 1500;
}

// Card 1080: with card 1160 of the player in force, or the opponent's field
// bare of monsters while his back row is not; else while a card 1095 of the
// player is in force, unless it holds up a monster other than 47 or 573.
bool rule_1080(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  const auto face_up_card = [&](u16 number) {
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
      if (occupied(duel, p, zone) && zone_face_up(duel, p, zone) && number_at(duel, p, zone) == number) return zone;
    return -1;
  };
  if (face_up_card(1160) >= 0) return true;
  if (monsters(duel, o) == 0 && monsters(duel, p) > 0 && back_row(duel, o) > 0) return true;
  const int holder = face_up_card(1095);
  if (holder < 0) return false;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (occupied(duel, p, zone) && zone_find_link_to(duel, p, zone, p, holder) >= 0)
      return number_in(number_at(duel, p, zone), {47, 573});
  return true;
}

// Card 1091 takes a spell back from the opponent's graveyard: the first one
// the entries before its own in the fourth run would use.
bool recover_spell(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player(), o = c.opponent();
  if (life(duel, p) <= 2000) return false;
  const PlayerBlock& theirs = duel.rec.player(o);
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::SpellsTraps)) {
    if (entry.number == kRecoverySpell) break;
    for (int i = 0; i < theirs.graveyard_count; ++i) {
      const CardWord card = theirs.graveyard[static_cast<std::size_t>(i)];
      const u16 index = card_word_index(card);
      if (card_number_of(duel, index) != entry.number || card_type(duel, index) != kTypeSpell) continue;
      ChainLink link = placed_link(index, p, LOC_HAND, card_word_handle(card));
      if (!cpu_judge_entry(duel, entry, link, nullptr)) continue;
      duel.rec.cpu.remembered_card = index;
      return true;
    }
  }
  return false;
}

bool tribute_summon(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  if (zone_count_summon_tributes(duel, c.opponent(), kNoZoneRef) <= 0 ||
      status_bit(duel, p, turn_status::kNormalSummonUsed))
    return false;
  const PlayerBlock& hand = duel.rec.player(p);
  for (int i = 0; i < hand.hand_count; ++i) {
    const u16 index = card_word_index(hand.hand[static_cast<std::size_t>(i)]);
    if (!duel.facts().is_monster(index) || card_is_special_summon_only(duel, index)) continue;
    const int level = level_of(duel, index);
    if ((level >= 5 && level <= 6) || (level >= 7 && monsters(duel, p) > 0)) return true;
  }
  return false;
}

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
  int effects = 0;
  for (int side = 0; side < 2; ++side)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      effects += occupied(duel, side, zone) && card_is_effect_monster(duel, zone_card_index(duel, side, zone));
  if (effects * 500 >= life(duel, o)) return true;
  const bool foe_set = zone_count_monsters(duel, o) > zone_count_monsters_filtered(duel, o, true, false);
  bool own_set_flip = false;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    own_set_flip |= occupied(duel, p, zone) && !zone_face_up(duel, p, zone) &&
                    card_has_flip_effect(duel, zone_card_index(duel, p, zone), 0);
  return foe_set && !own_set_flip;
}

bool lp_swing(const Candidate& c) {
  Duel& duel = c.duel;
  const int own_life = life(duel, c.player()), foe_life = life(duel, c.opponent());
  const int b = face_up_max(duel, c.opponent()).atk;
  const int a = face_up_max(duel, c.player()).atk;
  return (b < own_life && (b >= foe_life || (b > 1499 && foe_life - b < own_life))) || (a < own_life && a >= foe_life);
}

bool summon_deck(const Candidate& c) {
  Duel& duel = c.duel;
  return any_trigger(duel, kSummonTriggers, [&](u32 data) {
    const int side = static_cast<int>(data >> 8 & 1);
    const int zone = static_cast<int>(data >> 9 & 0xF);
    if (side != c.opponent() || zone >= kMonsterZoneCount || !occupied(duel, side, zone) ||
        !zone_face_up(duel, side, zone) || !zone_is_targetable(duel, side, zone))
      return false;
    return zone_stats(duel, side, zone).atk <= 2000 && deck_count_number(duel, side, number_at(duel, side, zone)) > 0;
  });
}

bool grave_high(const Candidate& c) {
  Duel& duel = c.duel;
  const int p = c.player();
  return any_trigger(duel, {TRIG_BATTLE_DESTROYED}, [&](u32 data) {
    const u16 index = duel_card_index_by_handle(duel, static_cast<CardHandle>(data & 0xFF));
    if (index == 0) return false;
    const bool own = static_cast<int>(data >> 8 & 1) == p;
    const u16 number = card_number_of(duel, index);
    return (own && level_of(duel, index) > 4) || (number_in(number, {47, 573}) && own);
  });
}

}  // namespace

// ---- the table ----------------------------------------------------------------------------

std::span<const CpuCardEntry> cpu_card_table() { return kTable; }

std::span<const CpuCardEntry> cpu_card_run(CpuRun run) {
  return std::span<const CpuCardEntry>(kTable).subspan(run_start(run), kRunSizes[static_cast<std::size_t>(run)]);
}

bool cpu_judge_entry(Duel& duel, const CpuCardEntry& entry, const ChainLink& candidate, const ChainLink* answered) {
  const Candidate c{duel, candidate, answered};
  const int p = c.player(), o = c.opponent();
  const QuietHints quiet(duel);
  switch (entry.judgement) {
    case J::Always: return true;
    case J::Attack: return c.trigger() == TRIG_ATTACK_DECLARED && attack_rule(c);
    case J::Boost: return c.trigger() == TRIG_DAMAGE_STEP && boost_rule(c);
    case J::Damage: {
      const u32 high = c.data() >> 16, low = c.data() & 0xFFFF;
      return high >= static_cast<u32>(life(duel, o)) || low >= high;
    }
    case J::FoeTarget: return c.targets_on(o) > 0;
    case J::ManyOwnTargets: return c.targets_on(p) > 1;
    case J::NoOwnTarget: return c.targets_on(p) == 0;
    case J::GraveHigh: return grave_high(c);
    case J::FoeHasMonster: return monsters(duel, o) > 0;
    case J::LpLow:
      if (cpu_lp_gain_state(duel, p) >= 2) return true;
      return !(life(duel, p) > 1000 && (c.data() & 0xFFFF) < 1500);
    case J::SummonDeck: return summon_deck(c);
    case J::OwnSummonNone:
      return !any_trigger(duel, kSummonTriggers, [&](u32 data) { return static_cast<int>(data >> 8 & 1) == p; }) &&
             cpu_board_balance(duel, p) < 0;
    case J::EndPhaseSet: {
      if (phase(duel) != 5) return false;
      for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
        if (occupied(duel, o, zone) && !(zone_record(duel, o, zone).state & zone_state::kReady)) return true;
      return false;
    }
    case J::OwnTurn: return duel.rec.turn_player() == p;
    case J::FoeTurn: return duel.rec.turn_player() != p;
    case J::FoeEquip:
      for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
        if (occupied(duel, o, zone) && zone_face_up(duel, o, zone) &&
            eff_is_equip_card_at(duel, o, zone, zone_card_index(duel, o, zone)))
          return true;
      return false;
    case J::TwoAttributes: {
      unsigned seen = 0;
      any_monster(duel, o, true, [&](int, const CardStats& s) {
        if (s.attribute < 7) seen |= 1u << s.attribute;
        return false;
      });
      return std::popcount(seen) >= 2;
    }
    case J::DrawPhaseAttackers:
      return duel.rec.turn_player() == o && phase(duel) == 0 && cpu_board_balance(duel, p) <= 0 &&
             zone_count_monsters_filtered(duel, o, true, true) > 0;
    case J::FewerMonsters: return monsters(duel, o) > monsters(duel, p);
    case J::FoeRemovedMonster: return removed_count_monsters(duel, o, true) > 0;
    case J::LpSwing: return lp_swing(c);
    case J::FoeMany: return monsters(duel, o) * 500 >= life(duel, o) || monsters(duel, o) > 1;
    case J::ThreeMonsters: return monsters(duel, p) + monsters(duel, o) >= 3 && cpu_lp_gain_state(duel, p) != 0;
    case J::EffectCount: return effect_count(c);
    case J::SameName: return same_name(c);
    case J::FoeStronger: {
      const SideMax own = cpu_side_max_stats(duel, p, false);
      const int bar = std::max(own.atk, own.def);
      return any_monster(duel, o, true, [&](int, const CardStats& s) { return s.atk > bar; });
    }
    case J::GraveLevel: {
      const int n = grave_count_monsters(duel, p);
      return n > 0 && any_monster(duel, o, true, [&](int zone, const CardStats&) {
               const int level = level_of(duel, zone_card_index(duel, o, zone));
               return level >= 1 && level <= n;
             });
    }
    case J::LpGain: return cpu_lp_gain_state(duel, p) != 0;
    case J::BalanceUp: return cpu_board_balance(duel, p) > 0;
    case J::BalanceDown: return cpu_board_balance(duel, p) < 0;
    case J::BalanceNotUp: return cpu_board_balance(duel, p) <= 0;
    case J::FoeSpells: return back_row(duel, o) > 1;
    case J::MoreSpells: return back_row(duel, o) > back_row(duel, p);
    case J::FoeFaceUpSpell: return back_row(duel, o, true) > 0;
    case J::Rule1080: return rule_1080(c);
    case J::LpClose: return life(duel, o) < life(duel, p) + 500;
    case J::FoeGrave5: return duel.rec.player(o).graveyard_count > 4;
    case J::SwapStats: {
      const int a = face_up_max(duel, p).atk;
      return any_monster(duel, o, true, [&](int zone, const CardStats& s) {
        const bool attack = in_attack_position(duel, o, zone);
        const int fight = attack ? s.atk : s.def, other = attack ? s.def : s.atk;
        return fight > a && other < a;
      });
    }
    case J::InForce81: return in_force_on(duel, p, 81);
    case J::SingleCopy: return c.single_copy();
    case J::DangerOrDown: return cpu_in_danger(duel, p) || cpu_board_balance(duel, p) < 0;
    case J::DangerDownOrCrowd:
      return cpu_in_danger(duel, p) || cpu_board_balance(duel, p) < 0 || monsters(duel, o) > 2;
    case J::TributeSummon: return tribute_summon(c);
    case J::Foe1800: return any_monster(duel, o, true, [](int, const CardStats& s) { return s.atk >= 1800; });
    case J::FewerFoes: return monsters(duel, o) < monsters(duel, p);
    case J::TwoOwn: return monsters(duel, p) > 1;
    case J::Revive1008: case J::Revive1160: return revive_worth(c, false);
    case J::Revive1095: return revive_worth(c, true);
    case J::Revive1159: return revive_1159(c);
    case J::RecoverSpell: return recover_spell(c);
    case J::FieldEmpty: return !occupied(duel, p, kFieldZone);
    case J::FieldOrKind: return link_source_kind(candidate) != 0 || !occupied(duel, p, kFieldZone);
    case J::FoeFaceUp: return zone_count_monsters_filtered(duel, o, true, false) > 0;
    case J::Equip656: return equip_656(c);
    case J::EquipOwn: return equip_worth(c, p, 1300);
    case J::EquipFoe: return equip_worth(c, o, 1300);
    case J::SingleEquipOwn: return c.single_copy() && equip_worth(c, p, 1300);
    case J::RaiseAtk: {
      if (monsters(duel, o) == 0) return false;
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
    case J::StatWindow: {
      const SideMax foe = face_up_max(duel, o), own = face_up_max(duel, p);
      const int m = std::max(foe.atk, foe.def);
      return m >= own.atk && m < own.def;
    }
    case J::HandLimited:
      return duel.rec.player(o).hand_count >= 2 && (cpu_pick_limited_hand_card(duel, o) >= 0 || in_force_on(duel, p, 1038));
    case J::Limited: return cpu_pick_limited_hand_card(duel, o) >= 0;
    case J::ReachLp:
      return monsters(duel, p) * 500 >= life(duel, o) || cpu_pick_special_tribute(duel, p, kNoZone, false) >= 0;
    case J::Lp1200: return life(duel, o) <= 1200 || monsters(duel, p) > 2;
    case J::EffectPick: {
      if (monsters(duel, p) <= 1) return false;
      const CardWord pick = pick_candidate(c, p);
      return pick != 0 && card_word_handle(pick) != link_handle(candidate) &&
             card_is_effect_monster(duel, card_word_index(pick));
    }
    case J::AttackWindow:
      return battle_can_attack(duel, p) && c.zone() < kMonsterZoneCount && zone_can_attack(duel, p, c.zone(), true) &&
             any_monster(duel, o, false, [&](int zone, const CardStats&) {
               const int stat = battle_stat(duel, o, zone, cpu_seen_stats(duel, p, o, zone));
               return stat >= 1000 && stat <= 1999;
             });
    case J::NoFoeAttack: return battle_can_attack(duel, p) && monsters(duel, o) == 0;
    case J::AttackOrDown:
      return battle_can_attack(duel, p) && (monsters(duel, o) == 0 || cpu_board_balance(duel, p) < 0);
    case J::GraveFlag: return status_bit(duel, p, turn_status::kMonsterSentToGraveThisTurn);
    case J::HasCandidates: return eff_count_candidates(duel, p, c.number(), 0) > 0;
    case J::Pair347And1230: {
      for (int zone = 0; zone <= kFieldZone; ++zone)
        if (zone != c.zone() && occupied(duel, p, zone) && number_in(number_at(duel, p, zone), {347, 1230})) return false;
      return cpu_board_balance(duel, p) < 0;
    }
    case J::FoeWeaker: {
      if (player_has_card_link(duel, o, 970)) return false;
      const int a = cpu_side_max_stats(duel, p, false).atk;
      return any_monster(duel, o, false, [&](int zone, const CardStats&) {
        return in_attack_position(duel, o, zone) && cpu_seen_stats(duel, p, o, zone).atk < a;
      });
    }
    case J::FoeFreeZones: return zone_count_free_monster_zones(duel, o) > 1;
    case J::Lp1311: return life(duel, o) <= 500 || life(duel, p) > 1500;
    case J::SingleAttackers: return c.single_copy() && zone_count_monsters_filtered(duel, o, false, true) > 0;
    case J::SingleType10: return c.single_copy() && any_monster(duel, o, true, [](int, const CardStats& s) { return s.type == 10; });
    case J::SingleHand: return c.single_copy() && duel.rec.player(p).hand_count > 5;
    case J::SingleWorld: {
      if (!c.single_copy()) return false;
      for (u16 n : {726, 727, 728, 766})
        if (hand_count_number(duel, p, n) > 0) return true;
      return false;
    }
    case J::SubtypeRule:
      return answered_is_opponents(c) &&
             number_in(static_cast<u16>(card_printed(duel, answered->card & card_word_bits::kIndexMask).subtype), {2, 3, 4});
    case J::Rule427: {
      if (!answered_is_opponents(c) || link_number(duel, *answered) != kSpellToRecover) return false;
      const TargetWord t = answered->targets[0];
      const int side = target_word_player(t), zone = target_word_zone(t);
      duel.rec.cpu.remembered_card = side <= 1 && zone <= kFieldZone ? zone_card_index(duel, side, zone) : 0;
      return true;
    }
    case J::SpellThenNegate:
      return answered_is_opponents(c) && card_type(duel, answered->card & card_word_bits::kIndexMask) == kTypeSpell &&
             negate_rule(c);
    case J::TrapThenNegate:
      return answered_is_opponents(c) && card_type(duel, answered->card & card_word_bits::kIndexMask) == kTypeTrap &&
             negate_rule(c);
    case J::Negate: return answered_is_opponents(c) && negate_rule(c);
    case J::OwnTargetThenProtect: return c.targets_on(p) > 0 && protect_rule(c);
    case J::FoeTargetThenProtect: return c.targets_on(o) > 0 && protect_rule(c);
    case J::Protect: return protect_rule(c);
  }
  return false;
}

// ---- trying an entry ----------------------------------------------------------------------

bool cpu_tried(const Duel& duel, CardHandle handle) {
  return duel.rec.cpu.tried[handle >> 3] >> (handle & 7) & 1;
}

void cpu_mark_tried(Duel& duel, CardHandle handle) {
  duel.rec.cpu.tried[handle >> 3] = static_cast<u8>(duel.rec.cpu.tried[handle >> 3] | 1u << (handle & 7));
}

namespace {

enum class Moment { Response, Main };

// Whether the chain (or its pending list) holds a link of the player with the card.
bool player_link_in_chain(const Duel& duel, int player, u16 index) {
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
  ChosenAction action;
  bool found = false;
};

// The first copy of the entry's card in an activatable place whose
// activation tests and judgement agree.
Found find_usable_copy(Duel& duel, int player, const CpuCardEntry& entry, ChainLink* answered, Moment moment) {
  player &= 1;
  const u16 index = duel.facts().number_to_index(entry.number);
  if (index == 0 || index == kNoCardNumber) return {};
  const bool main = moment == Moment::Main;
  const auto fresh = [&]() { return answered ? answering_link(*answered) : ChainLink{}; };
  const auto usable = [&](CardHandle handle) { return !main || !cpu_tried(duel, handle); };
  const auto judged = [&](const ChainLink& link) {
    if (!main && !answered && !eff_card_fits_trigger(duel, player, index, link_trigger_type(link))) return false;
    return cpu_judge_entry(duel, entry, link, answered);
  };
  const PlayerBlock& block = duel.rec.player(player);
  if (duel.facts().is_monster(index)) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = block.zones[static_cast<std::size_t>(zone)];
      if (card_word_index(z.card) != index || !(z.state & zone_state::kFaceUp) || !usable(card_word_handle(z.card)))
        continue;
      ChainLink link = fresh();
      fill_zone_link(duel, link, player, player, zone);
      if (main) link_set_source_kind(link, SOURCE_ON_FIELD);
      if (eff_can_activate_faceup(duel, link, answered) && judged(link))
        return {{index, player, LOC_MONSTER_ZONE, zone, card_word_handle(z.card)}, true};
    }
    return {};
  }
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
    const ZoneRecord& z = block.zones[static_cast<std::size_t>(zone)];
    if (card_word_index(z.card) != index || !usable(card_word_handle(z.card))) continue;
    ChainLink link = fresh();
    fill_zone_link(duel, link, player, player, zone);
    const bool ok = main ? eff_can_activate_zone_card(duel, link, player, player, zone)
                    : (z.state & zone_state::kFaceUp) ? eff_can_activate_faceup(duel, link, answered)
                                                      : eff_can_activate_card(duel, link, answered);
    if (ok && judged(link)) {
      const int location = zone == kFieldZone ? LOC_FIELD_ZONE : LOC_SPELL_ZONE;
      return {{index, player, location, zone - location, card_word_handle(z.card)}, true};
    }
  }
  for (int i = 0; i < block.hand_count; ++i) {
    const CardWord card = block.hand[static_cast<std::size_t>(i)];
    if (card_word_index(card) != index || !usable(card_word_handle(card))) continue;
    ChainLink link = fresh();
    const int ok = main ? eff_can_activate_hand_card(duel, link, player, i)
                        : (fill_hand_link(duel, link, player, i), eff_can_activate_card(duel, link, answered));
    if (ok && judged(link)) return {{index, player, LOC_HAND, i, card_word_handle(card)}, true};
  }
  return {};
}

}  // namespace

void cpu_record_action(Duel& duel, const ChosenAction& chosen, int code, bool execute) {
  record_chosen_action(duel, chosen);
  u16& mask = duel.rec.state.action_mask;
  mask = static_cast<u16>((mask & ~action_bits::kCodeMask) | action_bits::kChosen | code << action_bits::kCodeShift |
                          (execute ? action_bits::kExecute : 0));
}

namespace {

// The card indexes a player holds in zones 0-10 and in hand, in bits (bit
// index % 256): the runs of the table pass over the entries whose card the
// player holds nowhere, which have no copy to use.
class HeldCards {
 public:
  HeldCards(const Duel& duel, int player) {
    const PlayerBlock& block = duel.rec.player(player);
    for (int zone = 0; zone <= kFieldZone; ++zone) add(card_word_index(block.zones[static_cast<std::size_t>(zone)].card));
    for (int i = 0; i < block.hand_count; ++i) add(card_word_index(block.hand[static_cast<std::size_t>(i)]));
  }
  bool may_hold(const Duel& duel, const CpuCardEntry& entry) const {
    const u16 index = duel.facts().number_to_index(entry.number);
    return (bits_[(index / 64) % 4] >> (index % 64)) & 1;
  }

 private:
  void add(u16 index) {
    if (index != 0) bits_[(index / 64) % 4] |= std::uint64_t{1} << (index % 64);
  }
  std::array<std::uint64_t, 4> bits_{};
};

}  // namespace

int cpu_try_response_entry(Duel& duel, int player, const CpuCardEntry& entry, ChainLink* answered) {
  const QuietHints quiet(duel);
  const u16 index = duel.facts().number_to_index(entry.number);
  if (index == 0 || index == kNoCardNumber) return 0;
  if (eff_negated_by_state(duel, player, LOC_SPELL_ZONE, index) || player_link_in_chain(duel, player, index)) return 0;
  const Found found = find_usable_copy(duel, player, entry, answered, Moment::Response);
  if (!found.found) return 0;
  cpu_record_action(duel, found.action, ACT_ACTIVATE, false);
  return 1;
}

int cpu_respond_free(Duel& duel, int player) {
  const HeldCards held(duel, player);
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::Respond))
    if (held.may_hold(duel, entry) && cpu_try_response_entry(duel, player, entry, nullptr)) return 1;
  return 0;
}

int cpu_respond_to_link(Duel& duel, int player, ChainLink& link) {
  const u16 index = link.card & card_word_bits::kIndexMask;
  const bool own = link_acting_player(link) == (player & 1);
  if (own && !duel.facts().is_monster(index) && card_number_of(duel, index) != 1424) return 0;
  const HeldCards held(duel, player);
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::AnswerLink)) {
    // The answers aimed at a link answer the opponent's, except the protecting ones.
    const bool protects = entry.judgement == J::Protect || entry.judgement == J::OwnTargetThenProtect ||
                          entry.judgement == J::FoeTargetThenProtect;
    if (own && !protects) continue;
    if (held.may_hold(duel, entry) && cpu_try_response_entry(duel, player, entry, &link)) return 1;
  }
  for (const CpuCardEntry& entry : cpu_card_run(CpuRun::Respond))
    if (held.may_hold(duel, entry) && cpu_try_response_entry(duel, player, entry, &link)) return 1;
  return 0;
}

int cpu_try_main_entry(Duel& duel, int player, const CpuCardEntry& entry) {
  const QuietHints quiet(duel);
  const u16 index = duel.facts().number_to_index(entry.number);
  if (index == 0 || index == kNoCardNumber) return 0;
  if (eff_negated_by_state(duel, player, LOC_SPELL_ZONE, index)) return 0;
  const Found found = find_usable_copy(duel, player, entry, nullptr, Moment::Main);
  if (!found.found) return 0;
  cpu_mark_tried(duel, found.action.handle);
  cpu_record_action(duel, found.action, ACT_ACTIVATE, true);
  return 1;
}

int cpu_use_run(Duel& duel, int player, CpuRun run) {
  const HeldCards held(duel, player);
  for (const CpuCardEntry& entry : cpu_card_run(run))
    if (held.may_hold(duel, entry) && cpu_try_main_entry(duel, player, entry)) return 1;
  return 0;
}

}  // namespace effects
