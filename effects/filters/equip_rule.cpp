#include <algorithm>
#include <array>

#include "effects/filters/target_filters.h"
#include "engine/actions/board_reads.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// What an equip card needs of its monster.
enum class Need : u8 {
  AnyMonster,
  Type,          // current type `value`
  NotType,       // any current type but `value`
  Attribute,     // current attribute `value`
  Cards,         // one of the card numbers
  OwnSide,       // a monster on the equip card's player's side
  OpponentSide,  // a monster on the other side
  FreeHost,      // card 277 on the equip card's player's side that no card 71 holds yet
};

struct EquipRow {
  u16 card;
  Need need;
  int value = 0;
  std::array<u16, 3> cards{};
};

constexpr u16 kHostMonster = 277;  // the monster card 71 equips itself to
constexpr u16 kHostEquip = 71;

// Sorted by card number.
constexpr EquipRow kEquipRows[] = {
    {71, Need::FreeHost},
    {300, Need::Type, 15},
    {301, Need::Attribute, 2},
    {302, Need::Type, 3},
    {303, Need::AnyMonster},
    {304, Need::Type, 10},
    {305, Need::Type, 10},
    {306, Need::Attribute, 1},
    {307, Need::Type, 11},
    {308, Need::Attribute, 3},
    {309, Need::Type, 13},
    {310, Need::AnyMonster},
    {311, Need::Type, 17},
    {312, Need::AnyMonster},
    {313, Need::AnyMonster},
    {314, Need::Type, 1},
    {315, Need::Type, 19},
    {316, Need::Cards, 0, {61, 62, 1249}},
    {318, Need::Type, 12},
    {320, Need::AnyMonster},
    {321, Need::Type, 2},
    {322, Need::Type, 18},
    {323, Need::Attribute, 5},
    {324, Need::Type, 7},
    {325, Need::Type, 9},
    {326, Need::Type, 16},
    {327, Need::Type, 14},
    {650, Need::OwnSide},
    {651, Need::Cards, 0, {365}},
    {653, Need::Attribute, 4},
    {656, Need::AnyMonster},
    {657, Need::AnyMonster},
    {667, Need::Attribute, 1},
    {962, Need::Type, 7},
    {1012, Need::Attribute, 4},
    {1013, Need::Attribute, 6},
    {1042, Need::AnyMonster},
    {1046, Need::NotType, 7},
    {1047, Need::NotType, 7},
    {1058, Need::OwnSide},
    {1060, Need::AnyMonster},
    {1068, Need::OpponentSide},
    {1182, Need::Type, 15},
    {1242, Need::AnyMonster},
    {1257, Need::AnyMonster},
    {1258, Need::AnyMonster},
    {1313, Need::AnyMonster},
    {1419, Need::AnyMonster},
    {1420, Need::AnyMonster},
    {1422, Need::Type, 15},
    {1448, Need::AnyMonster},
    {1449, Need::AnyMonster},
    {1450, Need::AnyMonster},
    {1514, Need::OpponentSide},
    {1540, Need::Cards, 0, {1339}},
    {1548, Need::AnyMonster},
    {1550, Need::Type, 15},
};
static_assert(std::ranges::is_sorted(kEquipRows, {}, &EquipRow::card), "equip rows are searched by card number");

// The two monsters placed as equips with a partner link.
constexpr u16 kPartners[] = {730, 1334};

const EquipRow* equip_row(u16 number) {
  const auto it = std::ranges::lower_bound(kEquipRows, number, {}, &EquipRow::card);
  return it != std::end(kEquipRows) && it->card == number ? &*it : nullptr;
}

// A face-up monster in a monster zone of an existing player.
bool face_up_monster_at(const Duel& duel, ZoneRef position) {
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  if (player > 1 || zone >= kMonsterZoneCount) return false;
  const ZoneRecord& z = zone_record(duel, player, zone);
  return card_word_index(z.card) != 0 && record_face_up(z);
}

// The partner rule: a face-up card 730 or 1334 of the equip card's player
// that holds no partner of its own.
bool partner_target_ok(const Duel& duel, int equip_player, ZoneRef position) {
  if (!face_up_monster_at(duel, position) || zone_ref_player(position) != (equip_player & 1)) return false;
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  const u16 number = zone_card_number(duel, player, zone);
  return std::ranges::find(kPartners, number) != std::end(kPartners) &&
         zone_find_link_kind5(duel, player, zone) == 0xFFFF;
}

}  // namespace

int eff_equip_target_ok(const Duel& duel, const ChainLink& equip, ZoneRef position) {
  if (!face_up_monster_at(duel, position)) return 0;
  const EquipRow* row = equip_row(card_number_of(duel, equip.card));
  if (!row) return 0;
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  const int equip_player = link_location_player(equip);
  const bool own_side = player == equip_player;
  // The equip card's own type change does not count against it.
  const int equip_zone = link_location(equip);
  const int own_serial = equip_zone <= kFieldZone ? zone_record(duel, equip_player, equip_zone).placement_serial : -1;
  switch (row->need) {
    case Need::AnyMonster: return 1;
    case Need::Type: return zone_get_type_except(duel, player, zone, own_serial) == row->value;
    case Need::NotType: return zone_get_type_except(duel, player, zone, own_serial) != row->value;
    case Need::Attribute: return zone_get_attribute(duel, player, zone) == row->value;
    case Need::Cards: {
      const u16 number = zone_card_number(duel, player, zone);
      return std::ranges::find(row->cards, number) != row->cards.end();
    }
    case Need::OwnSide: return own_side;
    case Need::OpponentSide: return !own_side;
    case Need::FreeHost:
      return own_side && zone_card_number(duel, player, zone) == kHostMonster &&
             zone_count_links_from_number(duel, player, zone, kHostEquip) == 0;
  }
  return 0;
}

bool eff_equip_needs_printed(const CardLookup& cards, u16 equip_number, u16 monster_index) {
  const EquipRow* row = equip_row(equip_number);
  if (!row || !cards.is_monster(monster_index)) return false;
  const PrintedCard monster = cards.printed(monster_index);
  switch (row->need) {
    case Need::Type: return monster.type == row->value;
    case Need::NotType: return monster.type != row->value;
    case Need::Attribute: return monster.attribute == row->value;
    case Need::Cards: return std::ranges::find(row->cards, cards.index_to_number(monster_index)) != row->cards.end();
    case Need::FreeHost: return cards.index_to_number(monster_index) == kHostMonster;
    default: return false;
  }
}

int zone_can_equip_to(const Duel& duel, int equip_player, int equip_zone, int target_player, int target_zone) {
  equip_player &= 1;
  if (equip_zone < 0 || equip_zone > kFieldZone || target_zone < 0 || target_zone >= kMonsterZoneCount) return 0;
  const ZoneRecord& e = zone_record(duel, equip_player, equip_zone);
  if (card_word_index(e.card) == 0) return 0;
  const ZoneRef target = make_zone_ref(target_player, target_zone);
  if (zone_holder_link_kind(duel, equip_player, equip_zone) == LINK_PARTNER)
    return partner_target_ok(duel, equip_player, target) ? 1 : 0;
  ChainLink link{};
  link.card = card_word_index(e.card);
  link_set_location(link, equip_player, equip_zone);
  link_set_handle(link, card_word_handle(e.card));
  return eff_equip_target_ok(duel, link, target);
}

}  // namespace effects
