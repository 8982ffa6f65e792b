// The current type, attribute, ATK and DEF of the card in a zone, computed
// anew for every question from the board: field cards, attribute cards, equip
// cards, lingering links, the monster's own rules and the newest override of
// its type.
#pragma once

#include <array>

#include "engine/cards/card_names.h"
#include "engine/state/duel.h"

namespace engine {

// Half of x rounded up and down.
constexpr int duel_half_up(int x) { return (5 * x + 5) / 10; }
constexpr int duel_half_down(int x) { return (5 * x + 4) / 10; }

struct CardStats {
  i16 card_index;
  u8 type;       // 0 when not computed
  u8 attribute;
  int atk;       // never below 0
  int def;       // never below 0
};

void zone_compute_stats(const Duel& duel, int player, int zone, CardStats& out);
CardStats zone_stats(const Duel& duel, int player, int zone);
int zone_get_atk(const Duel& duel, int player, int zone);
int zone_get_def(const Duel& duel, int player, int zone);
int zone_get_type(const Duel& duel, int player, int zone);
// The current type with the override of the card whose placement serial is
// `left_out_serial` left out (-1: none).
int zone_get_type_except(const Duel& duel, int player, int zone, int left_out_serial);
int zone_get_attribute(const Duel& duel, int player, int zone);

// Adds the equip card's table bonus to the sums when its condition holds for
// the monster described by `stats`.
void card_equip_bonus(const Duel& duel, const CardStats& stats, u16 equip_index, int& atk_sum, int& def_sum);

// The zone ref of the first record (player 0's zones 0-10, then player 1's)
// holding a position link to this zone; -1 for an empty zone or none.
int zone_find_link_holder(const Duel& duel, int player, int zone);
// The kind of that link; 0 when none.
int zone_holder_link_kind(const Duel& duel, int player, int zone);
int duel_same_name_bonus_count(const Duel& duel, int player, int zone);
// For the duel screen's marks: the player whose field card changes this
// monster, -1 when none.
int zone_field_bonus_source(const Duel& duel, int player, int zone);
// The six attribute cards: the ATK change of each attribute 1-6.
struct AttributeRow {
  CardNumber card;
  std::array<i16, 6> atk;
};
inline constexpr AttributeRow kAttributeAtkModifiers[] = {
    {card::kRadiantUpUmbralDown, {500, -400, 0, 0, 0, 0}}, {card::kUmbralUpRadiantDown, {-400, 500, 0, 0, 0, 0}},
    {card::kTerraUpAquaDown, {0, 0, 500, -400, 0, 0}},     {card::kAquaUpTerraDown, {0, 0, -400, 500, 0, 0}},
    {card::kBlazeUpGaleDown, {0, 0, 0, 0, 500, -400}},     {card::kGaleUpBlazeDown, {0, 0, 0, 0, -400, 500}},
};
bool zone_attribute_card_applies(const Duel& duel, int player, int zone, int other_player, int other_zone);

// The face-up monsters of the player whose current type is `type`.
int zone_count_monsters_of_type(const Duel& duel, int player, int type);
// Whether the card in the zone may be targeted.
bool zone_is_targetable(const Duel& duel, int player, int location);

}  // namespace engine
