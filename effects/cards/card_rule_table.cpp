/*
 * Joins the callbacks of the slot families into one record per card. A constant table declares
 * which slots each card fills, and its order is checked at compile time because lookups search it
 * by halves. The first call for the rule table creates the records, writes the card numbers, then
 * lets each family put its callbacks into the slots its cards declare. Records and declarations
 * share one index, so a row found in one gives the place in the other. Asking for a card's
 * declared slots reads the constant table alone and builds nothing.
 */
#include "effects/cards/card_rule_table.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "effects/conditions/conditions.h"
#include "effects/costs/costs.h"
#include "effects/filters/target_filters.h"
#include "effects/resolve/resolve.h"
#include "effects/targets/targets.h"

namespace effects {

namespace {

// Which slots each card fills: bit n for slot n.
struct CardSlots {
  // The search key. Rows must rise strictly by it.
  u16 card;
  // A mask of the bits below, so a card with resolve and condition holds 2 + 8 = 10. Bit 0 is not
  // used by these constants.
  u8 slots;
};
constexpr u8 R = 1u << 1;  // resolve
constexpr u8 F = 1u << 2;  // target filter
constexpr u8 C = 1u << 3;  // condition
constexpr u8 P = 1u << 4;  // cost (paid)
constexpr u8 T = 1u << 5;  // target selection

// A new card needs its row at the sorted place and a higher kCardRuleCount. Too many rows do not
// compile; too few leave rows of card 0 at the end, which fail the order check. A row with 0 slots
// still gives the card a record, just without callbacks from here. Resolve is not a given: 1405
// declares a condition and a cost alone.
constexpr std::array<CardSlots, kCardRuleCount> kCardSlots{{
    {15, R|C}, {39, R}, {47, R}, {55, R|F}, {56, F}, {57, R|C}, {66, F}, {71, R|F|C|T}, {81, R|C|P}, {82, R},
    {83, R|F|T}, {88, R|C|T}, {94, R|F|T}, {101, R|C|T}, {113, R}, {119, R|F|C|T}, {161, R|C}, {170, R|C},
    {198, R}, {219, R}, {223, R|F|T}, {255, R}, {261, R|C|P}, {265, R}, {300, R|F|T}, {301, R|F|T},
    {302, R|F|T}, {303, R|F|C|P|T}, {304, R|F|T}, {305, R|F|T}, {306, R|F|T}, {307, R|F|T}, {308, R|F|T},
    {309, R|F|T}, {310, R|F|C|T}, {311, R|F|T}, {312, R|F|C|P|T}, {313, R|F|C|T}, {314, R|F|T}, {315, R|F|T},
    {316, R|F|T}, {317, R|C}, {318, R|F|T}, {319, R|F|T}, {320, R|F|C|P|T}, {321, R|F|T}, {322, R|F|T},
    {323, R|F|T}, {324, R|F|T}, {325, R|F|T}, {326, R|F|T}, {327, R|F|T}, {328, R}, {329, R}, {330, R},
    {331, R}, {332, R}, {333, R}, {334, R}, {335, R|F}, {336, R|F}, {337, R|T}, {338, R|T}, {339, R|T},
    {340, R|T}, {341, R|T}, {342, R|T}, {343, R|T}, {344, R|T}, {345, R|T}, {346, R}, {347, R}, {348, R|F|T},
    {349, R|C}, {370, R|C}, {371, R|C}, {372, R|C}, {390, R|C|P}, {401, R|C|P}, {416, R|F|C|P|T}, {419, R|C|P},
    {424, R|C}, {427, R|C|T}, {428, R|C}, {461, R|C|P}, {462, R}, {468, R|F|T}, {478, R}, {489, R|C|P},
    {496, R|C}, {499, R|F|T}, {500, R|F|T}, {505, R|C|P}, {511, R|C|P}, {522, R}, {533, R}, {539, R|T},
    {540, R|F|T}, {552, R|C|P}, {561, R}, {573, R}, {579, R|F|C|T}, {582, R|C}, {585, R|F|C|T}, {590, R},
    {601, R|F|T}, {610, R}, {615, R}, {640, R|F|C|P|T}, {650, R|F|C|T}, {651, R|F|C|T}, {652, R|F},
    {653, R|F|T}, {655, R|F}, {656, R|F|T}, {657, R|F|T}, {659, R|F}, {660, R|F|P}, {661, R|F}, {662, R|F},
    {663, R|F}, {667, R|F|T}, {669, R|C}, {670, R|C}, {671, R|C}, {672, R|C}, {673, R|C}, {675, R|C},
    {676, R|C}, {678, R|C}, {680, R|C}, {681, R|C}, {684, R|F|T}, {685, R|F|C}, {686, R}, {688, R}, {689, R|C},
    {691, R|C}, {693, R|C}, {695, R|C}, {696, R|C}, {698, R|C}, {699, R|C}, {720, R|C}, {729, R|F|T},
    {730, R|F|C|T}, {731, R|C|P}, {735, R|C}, {742, R|F|C|T}, {751, R}, {762, R|C|P}, {845, R|C|P},
    {939, R|F|T}, {945, R|F|C}, {950, R|C}, {954, R|C|P}, {958, R|C}, {960, R|C}, {962, R|F|T}, {964, R|C},
    {966, R|C}, {967, R}, {968, R|C|T}, {969, R|F|C|T}, {970, R|T}, {990, R|F|C|T}, {1001, R|F}, {1002, R|C},
    {1003, R|C}, {1004, R|F|T}, {1005, R|F|C|T}, {1006, R|T}, {1007, R|T}, {1008, R|C|T}, {1009, R|F|T},
    {1010, R|C|T}, {1011, R|C|T}, {1012, R|F|T}, {1013, R|F|T}, {1014, R|C|T}, {1015, R|F|T}, {1016, R|F|T},
    {1017, R|C|P}, {1018, R}, {1019, R|C}, {1021, R|C}, {1022, R|C}, {1023, R|F|C|P|T}, {1024, R|C|T},
    {1025, R|C|T}, {1026, R}, {1027, R|F|C|T}, {1028, R|C|P}, {1029, R|C|P}, {1030, R|C|P}, {1031, R|C|P},
    {1032, R}, {1033, R}, {1034, R|C}, {1036, R|F}, {1037, R|F}, {1038, R}, {1039, R|C|T}, {1040, R|C},
    {1042, R|F|C|T}, {1043, R|F|T}, {1044, R}, {1045, R}, {1046, R|F|T}, {1047, R|F|T}, {1048, R}, {1049, R},
    {1054, R|C}, {1055, R}, {1056, R|C}, {1058, R|F|T}, {1059, R|C|P}, {1060, R|F|T}, {1061, R|F}, {1062, R|C},
    {1063, R}, {1064, R|C}, {1065, R|C}, {1066, R}, {1067, R|C|P}, {1068, R|F|C|T}, {1069, R}, {1070, R|C|P|T},
    {1071, R|C|P|T}, {1072, R|F|C|P|T}, {1073, R|C|T}, {1074, R|F|T}, {1075, R|F|T}, {1076, R|F|T},
    {1077, R|C|T}, {1078, R}, {1079, R|F|T}, {1080, R|F}, {1081, R|C}, {1082, R|F|T}, {1090, R}, {1091, R|C|T},
    {1092, R}, {1093, R}, {1094, R|F|T}, {1095, R|C|T}, {1096, R}, {1097, R|C}, {1098, R|C}, {1099, R},
    {1106, R}, {1108, R|C}, {1109, R}, {1110, R|C}, {1112, R|C}, {1114, R}, {1115, R}, {1116, R|C|P|T},
    {1117, R|C}, {1119, R|C}, {1120, R|C}, {1122, R}, {1123, R|C}, {1125, R}, {1126, R}, {1127, R}, {1128, R},
    {1129, R}, {1130, R}, {1131, R}, {1134, R|F|C|T}, {1135, R|F|C|T}, {1136, R|C}, {1137, R|C}, {1138, R|C},
    {1139, R|C}, {1140, R|C}, {1141, R|C}, {1142, R|C}, {1145, R|T}, {1146, R|T}, {1147, R|C|T}, {1149, R|C},
    {1150, R|C}, {1151, R}, {1152, R}, {1154, R}, {1157, R|F|T}, {1158, R|F|T}, {1159, R|C|T}, {1160, R|C|P|T},
    {1161, R|C|P}, {1162, R|T}, {1163, R}, {1170, R|C}, {1177, R|F}, {1178, R}, {1179, R|C}, {1180, R},
    {1181, R|F|C|T}, {1182, R|F|T}, {1183, R|C|P}, {1203, R|C}, {1204, R|C}, {1205, R|C}, {1211, R|F|C|T},
    {1212, R|C|P}, {1213, R|F|C|T}, {1214, R|C}, {1220, R|F|C|T}, {1221, R|C}, {1230, R}, {1232, R|F|C|P},
    {1240, R}, {1241, R|C|T}, {1242, R|F|T}, {1243, R|F|C|T}, {1244, R|F|T}, {1245, R|C}, {1246, R|F|C|T},
    {1247, R|C}, {1248, R|F|C|T}, {1251, 0}, {1253, 0}, {1254, R}, {1255, R|F|T}, {1256, R}, {1257, R|F|C|T},
    {1258, R}, {1301, R|F|C|T}, {1302, R|C}, {1303, R|C}, {1304, R|C}, {1305, R}, {1306, R}, {1307, R},
    {1311, R}, {1312, R|C}, {1313, R|F|T}, {1314, R|F}, {1315, R}, {1316, R|F|C|T}, {1317, R|F|C|T},
    {1318, R|F|C|T}, {1319, R|F|T}, {1320, R|C|T}, {1321, R|C}, {1322, R}, {1323, R}, {1324, R|C|P},
    {1325, R|F|C|T}, {1326, 0}, {1327, 0}, {1328, R|C}, {1329, 0}, {1330, R|F|T}, {1332, R|F|T},
    {1334, R|F|C|T}, {1336, 0}, {1337, R|F|T}, {1338, R|F}, {1340, R|C|T}, {1341, 0}, {1344, 0}, {1352, R},
    {1405, C|P}, {1414, R|C}, {1415, R|C}, {1416, R|C}, {1417, R|F|T}, {1418, R}, {1419, R|F|T}, {1420, R|F|T},
    {1421, R|C|P}, {1422, R|F|T}, {1423, R|C}, {1424, R|C}, {1425, R|F|C}, {1426, R}, {1427, R},
    {1428, R|F|C|T}, {1429, R|C|P}, {1430, R|C|P}, {1431, 0}, {1432, R|C|P}, {1433, R|C|P}, {1435, R|C|P},
    {1436, R|C|P}, {1437, 0}, {1438, 0}, {1439, R|C|P}, {1441, 0}, {1442, R|C|P}, {1444, R|C|P}, {1446, 0},
    {1447, R|C|T}, {1448, R|F|T}, {1449, R|F|T}, {1450, R|F|T}, {1451, R|F|T}, {1510, R|F|C|P}, {1511, R|C|T},
    {1512, R|C|P}, {1513, R|C|P}, {1514, R|F|C|T}, {1515, 0}, {1516, 0}, {1517, R|F|P|T}, {1519, R|F|P|T},
    {1520, R|C}, {1521, R|F|C|T}, {1522, R|F|T}, {1524, R|C}, {1525, R|C|P}, {1526, R}, {1527, R|F|C|T},
    {1528, R}, {1529, R|F|C|T}, {1530, R}, {1531, R|C}, {1532, R|F|C|P}, {1533, R}, {1534, R|F|C|T},
    {1535, R|C}, {1536, R}, {1537, R}, {1538, R}, {1539, R|F|T}, {1540, R|F|T}, {1541, R|C}, {1542, R|C},
    {1543, R|C}, {1544, R|C}, {1545, R|F|T}, {1546, R|F|T}, {1547, R|C}, {1548, R|F|T}, {1549, R|C},
    {1550, R|F|T}, {1551, R}, {1552, R}, {1901, R|C}, {1902, R|C}
}};

// Comparing neighbours is enough to prove the whole order. Equal numbers fail as well, so a card
// cannot have two rows.
constexpr bool sorted_unique() {
  for (std::size_t i = 1; i < kCardSlots.size(); ++i)
    if (kCardSlots[i - 1].card >= kCardSlots[i].card) return false;
  return true;
}
static_assert(sorted_unique(), "the rule table is searched by card number");

using Records = std::array<CardRuleRecord, kCardRuleCount>;

// Returns the card's row, or null when it has none. The pointer leads into the constant table, so
// it stays valid and its distance from the start is the card's record index.
const CardSlots* declaration_of(u16 card) {
  // The search stops at the first row whose number is not smaller, which need not be the card: 16
  // stops at 39 and gives null. A number above 1902 stops at the end, so the end is tested before
  // the row is read.
  const auto it = std::ranges::lower_bound(kCardSlots, card, {}, &CardSlots::card);
  return it != kCardSlots.end() && it->card == card ? &*it : nullptr;
}

// Puts a family's callbacks into their slot. A family registers only slots
// its cards declare, each card once.
template <class Fn>
void fill_slot(Records& records, Fn CardRuleRecord::*slot, u8 bit, std::span<const SlotCallback<Fn>> callbacks) {
  // Works for one slot of every record: the member pointer says where the callback goes, the bit
  // which declaration permits it. The order of a family's entries does not matter, since each
  // finds its own record by card number.
  for (const SlotCallback<Fn>& entry : callbacks) {
    const CardSlots* card = declaration_of(entry.card);
    const auto i = static_cast<std::size_t>(card - kCardSlots.data());
    // Three conditions in this order: the card has a row, the row declares this slot, and the slot
    // is still empty. Card 39 declares resolve alone, so a condition for it fails at 2 & 8 = 0.
    const bool declared = card && (card->slots & bit) && records[i].*slot == nullptr;
    // Stops a debug build at the bad registration. The text is a non-null pointer and does not
    // affect the test; it just appears in the failure message.
    assert(declared && "a callback for a slot its card does not fill, or a second one");
    // Where asserts are compiled out, a rejected callback is dropped here, and with a double
    // registration the first one stays.
    if (declared) records[i].*slot = entry.fn;
  }
}

// Returns the finished records by value; the caller keeps them. A declared slot that no family
// registers keeps its empty pointer, although the declaration still reports the bit.
Records build_records() {
  Records records{};
  // Copies the numbers in table order, which gives record i and row i the same card. The slot
  // filling below relies on that.
  for (std::size_t i = 0; i < kCardSlots.size(); ++i) records[i].card_id = kCardSlots[i].card;
  // Each slot family registers its callbacks here.
  fill_slot(records, &CardRuleRecord::resolve, R, resolve_slots());
  // Member, bit and family must belong together in each of these calls; a wrong bit would check
  // callbacks against another slot's declaration. The calls write different members, so their
  // order is free.
  fill_slot(records, &CardRuleRecord::target_filter, F, filter_slots());
  fill_slot(records, &CardRuleRecord::condition, C, condition_slots());
  fill_slot(records, &CardRuleRecord::cost, P, cost_slots());
  fill_slot(records, &CardRuleRecord::select_target, T, target_slots());
  return records;
}

}  // namespace

// Gives the mask of declared slots, 10 for card 15. The result 0 has two meanings: the card has no
// row, or its row is empty, as for 1251.
int card_rule_declared_slots(u16 card_number) {
  const CardSlots* card = declaration_of(card_number);
  return card ? card->slots : 0;
}

const RuleTable& card_rule_table() {
  // Built once, on the first call, and kept until the program ends; the language guards this
  // against two threads arriving together. The families are not asked for callbacks before that.
  static const Records records = build_records();
  // Made from the records above, so it must come after them. Later calls return this same table.
  static const RuleTable table{records};
  return table;
}

}  // namespace effects
