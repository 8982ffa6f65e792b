#include "sim/card_outcome_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace duel_sim {

namespace {

constexpr OutcomeRule kOutcomeRules[] = {
    {15, {}, "own:monster*>grave"},
    {47, {}, "own:deck*>hand"},
    {57, {}, "own:hand>grave"},
    {81, {}, "own:deck*>monster*"},
    {83, {}, "foe:foe-spell*>foe-grave"},
    {94, {}, "foe:foe-monster*>foe-hand"},
    {101, {}, "own:grave>hand"},
    {119, {}, "foe:foe-monster*>foe-grave"},
    {198, {}, "own:grave>deck*"},
    {219, {}, "own:deck*>hand"},
    {223, {}, "foe:foe-spell*>foe-grave"},
    {255, {}, "foe:foe-monster*>foe-removed"},
    {312, {}, "own:grave>deck-top"},
    {313, {}, "own:grave>deck-top"},
    {317, {}, "own:*>monster*"},
    {319, {}, "foe:foe-monster*>foe-monster-up-atk"},
    {320, {}, "own:grave>deck-top"},
    {328, {}, "foe:foe-monster*>foe-monster-up-def"},
    {335, {}, "foe:foe-monster*>foe-grave"},
    {336, {}, "foe:foe-monster*>foe-grave"},
    {337, {200, 0, true}, nullptr},
    {338, {500, 0}, nullptr},
    {339, {600, 0}, nullptr},
    {340, {800, 0}, nullptr},
    {341, {1000, 0}, nullptr},
    {342, {0, -200}, nullptr},
    {343, {0, -500}, nullptr},
    {344, {0, -600}, nullptr},
    {345, {0, -800}, nullptr},
    {346, {-500, -1000}, nullptr},
    {347, {}, "foe:foe-monster*>foe-monster-up-*"},
    {349, {}, "foe:foe-monster*>foe-monster-up-*"},
    {390, {}, "own:deck*>monster*"},
    {401, {}, "own:grave>hand"},
    {416, {}, "own:monster*>grave"},
    {419, {}, "own:extra>monster*"},
    {424, {}, "own:deck*>hand"},
    {427, {}, "own:grave>hand"},
    {462, {}, "own:deck*>hand"},
    {468, {}, "foe:foe-spell*>foe-grave"},
    {478, {}, "own:grave>deck-top"},
    {496, {}, "own:hand>deck-bottom"},
    {499, {}, "foe:foe-monster*>foe-grave"},
    {500, {}, "foe:foe-monster*>foe-grave"},
    {505, {}, "own:extra>grave"},
    {511, {0, -500}, nullptr},
    {522, {}, "foe:foe-deck*>foe-hand"},
    {533, {0, -1000}, nullptr},
    {539, {}, "own:deck*>hand"},
    {540, {}, "foe:foe-monster*>foe-hand"},
    {561, {}, "foe:foe-deck*>foe-grave"},
    {573, {}, "own:deck*>hand"},
    {585, {}, "foe:foe-spell*>foe-grave"},
    {590, {}, "own:deck*>hand"},
    {601, {}, "foe:foe-monster*>foe-hand"},
    {610, {}, "foe:foe-deck*>foe-hand"},
    {640, {}, "own:monster*>foe-monster*"},
    {650, {}, "foe:foe-monster*>foe-monster-up-def"},
    {652, {}, "own:monster*>grave"},
    {659, {}, "foe:foe-monster*>foe-grave"},
    {661, {}, "own:monster*>grave"},
    {662, {}, "foe:foe-monster*>foe-grave"},
    {663, {}, "foe:foe-monster*>foe-grave"},
    {671, {}, "foe:foe-spell*>foe-grave"},
    {680, {}, "foe:foe-monster*>foe-grave"},
    {681, {}, "foe:foe-monster*>foe-grave"},
    {684, {}, "foe:foe-monster*>foe-grave"},
    {685, {}, "foe:foe-monster*>foe-grave"},
    {731, {}, "own:monster*>grave"},
    {742, {}, "foe:foe-monster*>foe-grave"},
    {845, {}, "own:grave>monster*"},
    {939, {}, "foe:foe-monster*>foe-grave"},
    {945, {}, "own:monster*>monster-down-def"},
    {950, {}, "own:grave>monster*"},
    {964, {}, "foe:foe-hand>foe-removed"},
    {966, {}, "own:hand>monster*"},
    {968, {}, "own:deck*>hand"},
    {969, {}, "foe:foe-deck*>foe-grave"},
    {1001, {}, "foe:foe-monster*>foe-grave"},
    {1002, {}, "foe:foe-monster*>foe-grave"},
    {1003, {}, "own:hand>grave"},
    {1004, {}, "foe:foe-spell*>foe-grave"},
    {1005, {}, "foe:foe-monster*>foe-grave"},
    {1006, {400, 0}, nullptr},
    {1007, {0, -300}, nullptr},
    {1008, {}, "own:grave>monster*"},
    {1009, {}, "foe:foe-spell*>foe-grave"},
    {1010, {}, "own:deck*>hand"},
    {1011, {}, "foe:foe-grave>foe-removed"},
    {1017, {}, "own:hand>monster*"},
    {1022, {}, "own:spell*>grave"},
    {1023, {}, "foe:foe-monster*>foe-grave"},
    {1024, {}, "foe:foe-grave>foe-removed"},
    {1025, {}, "own:hand>grave"},
    {1026, {}, "foe:monster*>foe-grave"},
    {1029, {}, "foe:foe-spell*>foe-grave"},
    {1030, {}, "foe:foe-spell*>foe-grave"},
    {1031, {}, "foe:foe-monster*>foe-grave"},
    {1034, {}, "own:hand>grave"},
    {1037, {}, "own:monster*>grave"},
    {1042, {}, "own:grave>deck-top"},
    {1043, {}, "foe:foe-monster*>foe-monster-up-def"},
    {1045, {}, "foe:foe-hand>foe-grave"},
    {1049, {}, "foe:foe-monster*>foe-hand"},
    {1054, {}, "own:deck*>monster*"},
    {1056, {}, "foe:foe-monster*>foe-grave"},
    {1061, {}, "foe:foe-spell*>foe-grave"},
    {1062, {}, "foe:foe-spell*>foe-grave"},
    {1063, {}, "foe:foe-deck*>foe-grave"},
    {1064, {}, "foe:foe-monster*>foe-monster-up-*"},
    {1065, {0, 1000}, "own:deck*>hand"},
    {1067, {}, "foe:foe-monster*>foe-grave"},
    {1070, {}, "foe:foe-hand>foe-grave"},
    {1071, {}, "foe:foe-hand>foe-grave"},
    {1072, {}, "*:*monster*>*monster-down-*"},
    {1077, {}, "foe:foe-hand>foe-deck*"},
    {1079, {}, "foe:foe-spell*>foe-grave"},
    {1080, {}, "foe:foe-spell*>foe-hand"},
    {1081, {}, "own:deck*>grave"},
    {1091, {}, "foe:foe-grave>hand"},
    {1093, {0, 1000}, nullptr},
    {1094, {}, "foe:foe-spell*>foe-grave"},
    {1095, {}, "own:grave>monster-*-atk"},
    {1097, {}, "foe:foe-monster*>foe-grave"},
    {1106, {}, "foe:foe-monster*>foe-grave"},
    {1108, {}, "own:deck*>monster*"},
    {1114, {0, -500}, "own:deck*>monster*"},
    {1115, {1000, 0}, "own:deck*>monster-*-def"},
    {1116, {}, "*:*grave>*monster*"},
    {1117, {}, "own:deck*>monster*"},
    {1119, {}, "own:deck*>monster*"},
    {1120, {}, "own:deck*>monster*"},
    {1123, {}, "own:deck*>monster*"},
    {1134, {}, "foe:foe-spell*>foe-grave"},
    {1135, {}, "foe:foe-spell*>foe-grave"},
    {1142, {}, "foe:foe-hand>foe-grave"},
    {1149, {}, "*:*monster*>*hand"},
    {1150, {}, "foe:foe-monster*>foe-monster-up-def"},
    {1157, {}, "foe:foe-monster*>foe-removed"},
    {1158, {}, "foe:foe-spell*>foe-removed"},
    {1159, {}, "*:*grave>*monster-*-def"},
    {1160, {}, "own:grave>monster-*-atk"},
    {1163, {}, "*:*deck*>*monster-down-def"},
    {1177, {}, "foe:foe-monster*>foe-monster-up-*"},
    {1211, {}, "foe:foe-monster*>foe-grave"},
    {1212, {}, "own:deck*>monster*"},
    {1213, {}, "foe:foe-monster*>foe-grave"},
    {1221, {}, "foe:foe-hand>foe-grave"},
    {1232, {}, "own:nowhere>monster-up-def"},
    {1241, {}, "own:grave>monster*"},
    {1243, {}, "foe:foe-monster*>foe-monster-*-def"},
    {1245, {}, "own:nowhere>monster-*-def"},
    {1248, {}, "foe:foe-monster*>foe-grave"},
    {1258, {}, "own:spell*>deck*"},
    {1301, {}, "foe:foe-monster*>foe-grave"},
    {1303, {}, "own:deck*>hand"},
    {1307, {}, "own:deck*>monster-*-def"},
    {1315, {1000, 1000}, nullptr},
    {1316, {}, "own:hand>deck*"},
    {1318, {}, "own:deck*>monster*"},
    {1319, {}, "own:monster*>removed"},
    {1321, {}, "foe:foe-spell*>foe-grave"},
    {1322, {}, "foe:foe-monster*>foe-grave"},
    {1324, {0, -500}, nullptr},
    {1325, {}, "foe:foe-monster*>foe-monster-up-atk"},
    {1330, {}, "foe:foe-monster*>foe-monster-up-*"},
    {1338, {}, "foe:foe-monster*>foe-grave"},
    {1340, {}, "foe:foe-grave>monster*"},
    {1344, {}, "own:monster*>monster-*-def"},
    {1405, {}, "own:grave>monster*"},
    {1414, {}, "own:hand>grave"},
    {1417, {0, -500, true}, nullptr},
    {1421, {}, "own:grave>hand"},
    {1425, {}, "foe:foe-monster*>foe-grave"},
    {1430, {}, "own:grave>deck-top"},
    {1432, {0, -1200}, nullptr},
    {1433, {}, "own:grave>deck-bottom"},
    {1435, {0, -800}, nullptr},
    {1436, {0, -800}, nullptr},
    {1437, {1000, 0}, nullptr},
    {1438, {1000, 0}, nullptr},
    {1439, {}, "own:grave>deck-bottom"},
    {1441, {800, 0}, nullptr},
    {1442, {1000, 0}, nullptr},
    {1447, {}, "own:deck*>hand"},
    {1451, {}, "foe:foe-monster*>foe-grave"},
    {1510, {}, "own:monster*>grave"},
    {1511, {}, "foe:foe-grave>foe-removed"},
    {1512, {}, "own:extra>monster*"},
    {1517, {}, "foe:foe-monster*>foe-monster-up-*"},
    {1519, {}, "foe:foe-monster*>foe-monster-up-*"},
    {1520, {}, "foe:foe-grave>foe-monster*"},
    {1521, {}, "foe:foe-spell*>foe-hand"},
    {1524, {}, "own:grave>hand"},
    {1525, {}, "foe:foe-spell*>foe-grave"},
    {1527, {}, "foe:foe-spell*>foe-grave"},
    {1529, {}, "foe:foe-monster*>foe-monster-up-atk"},
    {1531, {}, "foe:foe-spell*>foe-grave"},
    {1532, {}, "foe:foe-monster*>foe-grave"},
    {1536, {}, "foe:foe-monster*>foe-grave"},
    {1539, {}, "foe:foe-spell*>foe-hand"},
    {1545, {}, "own:spell*>deck*"},
    {1547, {}, "own:hand>removed"},
    {1901, {}, "own:hand>grave"},
    {1902, {}, "own:nowhere>monster-*-def"},
};

// Whether the text matches the pattern, "*" standing for any letters.
bool matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    return false;
  }
  return !text.empty() && pattern.front() == text.front() && matches(pattern.substr(1), text.substr(1));
}

// The place without its side and variant: "monster" of "foe-monster-up-atk"
// and of "*monster-down-def", "deck" of "deck-bottom".
std::string_view place_of(std::string_view spot) {
  if (spot.starts_with("*")) spot.remove_prefix(1);
  if (spot.starts_with("foe-")) spot.remove_prefix(4);
  return spot.substr(0, std::min(spot.find('-'), spot.size()));
}

// "own:hand>deck-bottom" into whose, from and to.
struct MoveWords {
  std::string_view whose, from, to;
};
MoveWords words_of(std::string_view move) {
  const std::size_t colon = move.find(':');
  const std::size_t arrow = move.find('>');
  return {move.substr(0, colon), move.substr(colon + 1, arrow - colon - 1), move.substr(arrow + 1)};
}

bool life_fits(int expected, int change, int after) {
  return change == expected || (expected < 0 && after == 0 && change <= 0 && change >= expected);
}

bool changes_life(const CardOutcome& o) { return o.life[0] != 0 || o.life[1] != 0; }

// Whether the life points changed as the rule names, for the effect's player and his opponent.
bool life_agrees(const OutcomeRule& rule, const CardOutcome& o) {
  const auto own = static_cast<std::size_t>(o.player & 1);
  const std::size_t foe = own ^ 1;
  const auto fits = [&](std::size_t a, std::size_t b) {
    return life_fits(rule.life.own, o.life[a], o.life_after[a]) && life_fits(rule.life.foe, o.life[b], o.life_after[b]);
  };
  return fits(own, foe) || (rule.life.either_player && fits(foe, own));
}

}  // namespace

std::span<const OutcomeRule> outcome_rules() { return kOutcomeRules; }

const OutcomeRule* outcome_rule(engine::u16 number) {
  const auto it = std::ranges::find(kOutcomeRules, number, &OutcomeRule::number);
  return it == std::end(kOutcomeRules) ? nullptr : &*it;
}

std::string outcome_fault(const OutcomeRule& rule, const CardOutcome& o) {
  if (rule.life.given() && changes_life(o) && !life_agrees(rule, o)) {
    const auto own = static_cast<std::size_t>(o.player & 1);
    return "life points " + std::to_string(o.life[own]) + "/" + std::to_string(o.life[own ^ 1]) +
           " where the text says " + std::to_string(rule.life.own) + "/" + std::to_string(rule.life.foe);
  }
  if (rule.move == nullptr) return {};
  const MoveWords named = words_of(rule.move);
  for (const CardMove& m : o.moves) {
    const std::string seen = move_name(m, o.player);
    const MoveWords words = words_of(seen);
    const bool same_places = matches(named.whose, words.whose) && matches(named.from, words.from) &&
                             place_of(words.to) == place_of(named.to);
    const bool both_ends = words.to.ends_with("deck-alone");
    if (same_places && !both_ends && !matches(named.to, words.to))
      return "a card moved " + seen + " where the text says " + rule.move;
  }
  return {};
}

bool outcome_shows(const OutcomeRule& rule, const CardOutcome& o) {
  if (rule.move == nullptr) return rule.life.given() && changes_life(o) && life_agrees(rule, o);
  return std::ranges::any_of(o.moves, [&](const CardMove& m) { return matches(rule.move, move_name(m, o.player)); });
}

}  // namespace duel_sim
