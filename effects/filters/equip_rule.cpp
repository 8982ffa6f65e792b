/*
 * Decides whether an equip card may be on a monster, from a sorted table that gives each equip one
 * need. eff_equip_target_ok tests the need against the board as it stands, with current type,
 * attribute and side, while eff_equip_needs_printed tests it against the printed card alone.
 * zone_can_equip_to starts from two zones and builds a temporary link for the first of these,
 * except for a partner link, which has its own rule and never reaches the table. An equip without
 * a row is refused by both table checks.
 */
#include <algorithm>
#include <array>

#include "effects/filters/target_filters.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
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
  FreeHost,      // kMonsterEquipHost on the equip card's player's side that no kCountingEquipMonster holds yet
};

// The need decides which field counts: value for the type and attribute needs, cards for Cards.
// Slots of cards that a row leaves out are 0 and match no other number.
struct EquipRow {
  CardNumber card;
  Need need;
  int value = 0;
  std::array<CardNumber, 3> cards{};
};

// The monster the counting equip monster equips itself to, and that monster.
constexpr CardNumber kHostMonster = card::kMonsterEquipHost;
constexpr CardNumber kHostEquip = card::kCountingEquipMonster;

// Sorted by card number.
constexpr EquipRow kEquipRows[] = {
    {card::kCountingEquipMonster, Need::FreeHost},
    {card::kEquipSerpent300, Need::Type, 15},
    {card::kEquipUmbral400, Need::Attribute, 2},
    {card::kEquipBeast300, Need::Type, 3},
    {card::kEquipAtk1000Recurs, Need::AnyMonster},
    {card::kEquipPyre300, Need::Type, 10},
    {card::kEquipPyre700, Need::Type, 10},
    {card::kEquipRadiant400, Need::Attribute, 1},
    {card::kEquipStone300, Need::Type, 11},
    {card::kEquipTerra400, Need::Attribute, 3},
    {card::kEquipAvian300, Need::Type, 13},
    {card::kEquipAtk500Burn, Need::AnyMonster},
    {card::kEquipBrute300, Need::Type, 17},
    {card::kEquipDef800PayReturn, Need::AnyMonster},
    {card::kEquipBoth700Returns, Need::AnyMonster},
    {card::kEquipKnight300, Need::Type, 1},
    {card::kEquipReptile300, Need::Type, 19},
    {card::kEquipNamedPairAtk500, Need::Cards, 0, {card::kNormalWyrm800, card::kDeckCalledPsion1650,
                                                   card::kNormalWyrm800Reprint}},
    {card::kEquipSylvan300, Need::Type, 12},
    {card::kEquipAtk700PayReturn, Need::AnyMonster},
    {card::kEquipSorcerer300, Need::Type, 2},
    {card::kEquipStorm300, Need::Type, 18},
    {card::kEquipBlaze400, Need::Attribute, 5},
    {card::kEquipUndead300, Need::Type, 7},
    {card::kEquipTidal300, Need::Type, 9},
    {card::kEquipPhantom300, Need::Type, 16},
    {card::kEquipInsect300, Need::Type, 14},
    {card::kAttachTrapStopOrBoost, Need::OwnSide},
    {card::kEquipTributeSummon, Need::Cards, 0, {card::kNormalStone850}},
    {card::kEquipAqua700, Need::Attribute, 4},
    {card::kEquipAtkByLifeGap, Need::AnyMonster},
    {card::kHalfFoeAtkEquip, Need::AnyMonster},
    {card::kEquipRadiant700, Need::Attribute, 1},
    {card::kUndeadEquipAtkOrDef700, Need::Type, 7},
    {card::kAquaEquipAtk400, Need::Attribute, 4},
    {card::kGaleEquipAtk400, Need::Attribute, 6},
    {card::kEquip500ReturnsToDeckTop, Need::AnyMonster},
    {card::kNonUndeadLoses300PerTurn, Need::NotType, 7},
    {card::kNonUndeadCannotAttack, Need::NotType, 7},
    {card::kAttackMagnet, Need::OwnSide},
    {card::kEquip700LosesPerTurn, Need::AnyMonster},
    {card::kEquipTakesFoeControl, Need::OpponentSide},
    {card::kSerpentEquipAtk700, Need::Type, 15},
    {card::kBecomesWeakeningEquip, Need::AnyMonster},
    {card::kDeathStealsViaTether, Need::AnyMonster},
    {card::kControlTether, Need::AnyMonster},
    {card::kEquipGrantsPiercing, Need::AnyMonster},
    {card::kEquipLockDrain500, Need::AnyMonster},
    {card::kAtkUpDefDown1000, Need::AnyMonster},
    {card::kTerraBane, Need::Type, 15},
    {card::kAttributeChanger, Need::AnyMonster},
    {card::kEquipPerMonster800, Need::AnyMonster},
    {card::kEquipPerZoneCard500, Need::AnyMonster},
    {card::kBanishesBeasts, Need::OpponentSide},
    {card::kSpriteOnlyEquip300, Need::Cards, 0, {card::kNormalInsect2250}},
    {card::kEquipDoomsMonster, Need::AnyMonster},
    {card::kMakesSerpentKnight, Need::Type, 15},
};
// The binary search in equip_row would miss rows that are out of order, so a row added in the
// wrong place stops the build instead.
static_assert(std::ranges::is_sorted(kEquipRows, {}, &EquipRow::card), "equip rows are searched by card number");

// The two monsters placed as equips with a partner link.
constexpr CardNumber kPartners[] = {card::kHoldsAttachedFoe, card::kAbsorbsFoeMonster};

// The search gives the first row not below the number, which may be the next card's row or the
// end. The end has to be ruled out before the row is read.
const EquipRow* equip_row(CardNumber number) {
  const auto it = std::ranges::lower_bound(kEquipRows, number, {}, &EquipRow::card);
  return it != std::end(kEquipRows) && it->card == number ? &*it : nullptr;
}

// A face-up monster in a monster zone of an existing player.
bool face_up_monster_at(const Duel& duel, ZoneRef position) {
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  // The reference is checked before it is used to look up a record, so one that names no monster
  // zone gets a plain refusal.
  if (player > 1 || zone >= kMonsterZoneCount) return false;
  const ZoneRecord& z = zone_record(duel, player, zone);
  return card_word_index(z.card) != 0 && record_face_up(z);
}

// The partner rule: a face-up kHoldsAttachedFoe or kAbsorbsFoeMonster of the equip card's player
// that holds no partner of its own.
bool partner_target_ok(const Duel& duel, int equip_player, ZoneRef position) {
  // The first test also vouches for the player and zone read from the reference below.
  if (!face_up_monster_at(duel, position) || zone_ref_player(position) != (equip_player & 1)) return false;
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  const CardNumber number = zone_card_number(duel, player, zone);
  // 0xFFFF is the search's answer for no such link, so a monster that already holds a partner is
  // turned down.
  return std::ranges::find(kPartners, number) != std::end(kPartners) &&
         zone_find_link_kind5(duel, player, zone) == 0xFFFF;
}

}  // namespace

// A monster that is face down or gone is refused before the table is consulted, so even AnyMonster
// means a face-up one.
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
  // An equip that is not in a zone, such as one still in the hand, has no placement to leave out,
  // and -1 stands for that. For one in a zone, the serial lets a card that needs type 15 and
  // changes its monster's type go on accepting that monster.
  const int own_serial = equip_zone <= kFieldZone ? zone_record(duel, equip_player, equip_zone).placement_serial : -1;
  switch (row->need) {
    case Need::AnyMonster: return 1;
    case Need::Type: return zone_get_type_except(duel, player, zone, own_serial) == row->value;
    case Need::NotType: return zone_get_type_except(duel, player, zone, own_serial) != row->value;
    // Read in full, without leaving out the equip's own effect as the type needs do.
    case Need::Attribute: return zone_get_attribute(duel, player, zone) == row->value;
    case Need::Cards: {
      const CardNumber number = zone_card_number(duel, player, zone);
      return std::ranges::find(row->cards, number) != row->cards.end();
    }
    case Need::OwnSide: return own_side;
    case Need::OpponentSide: return !own_side;
    case Need::FreeHost:
      // A host with one link from a counting equip monster is taken, so a second one has to find
      // another host.
      return own_side && zone_card_number(duel, player, zone) == kHostMonster &&
             zone_count_links_from_number(duel, player, zone, kHostEquip) == 0;
  }
  return 0;
}

// Works without a duel: a monster whose type or attribute has been changed on the board is still
// judged by what its card says. With kEquipUmbral400, only a printed attribute of 2 passes.
bool eff_equip_needs_printed(const CardLookup& cards, CardNumber equip_number, u16 monster_index) {
  const EquipRow* row = equip_row(equip_number);
  // Covers both an equip number the table lacks and a card that is no monster, before the printed
  // values are read.
  if (!row || !cards.is_monster(monster_index)) return false;
  const PrintedCard monster = cards.printed(monster_index);
  switch (row->need) {
    case Need::Type: return monster.type == row->value;
    case Need::NotType: return monster.type != row->value;
    case Need::Attribute: return monster.attribute == row->value;
    case Need::Cards: return std::ranges::find(row->cards, cards.index_to_number(monster_index)) != row->cards.end();
    // Only the host's number can be tested here; its side and the links it holds belong to the
    // board check.
    case Need::FreeHost: return cards.index_to_number(monster_index) == kHostMonster;
    // AnyMonster and the two side needs ask nothing of the printed card. False here therefore
    // means that no printed need is met, not that the equip could not go on the monster.
    default: return false;
  }
}

int zone_can_equip_to(const Duel& duel, int equip_player, int equip_zone, int target_player, int target_zone) {
  equip_player &= 1;
  // Checked before the records are read. The equip may be in any zone up to and including the
  // field zone, while the target has to be in a monster zone.
  if (equip_zone < 0 || equip_zone > kFieldZone || target_zone < 0 || target_zone >= kMonsterZoneCount) return 0;
  const ZoneRecord& e = zone_record(duel, equip_player, equip_zone);
  if (card_word_index(e.card) == 0) return 0;
  const ZoneRef target = make_zone_ref(target_player, target_zone);
  // The kind of link the holder has comes first: a partner is judged by the monster that takes it,
  // whatever the table says about the equipped card.
  if (zone_holder_link_kind(duel, equip_player, equip_zone) == LINK_PARTNER)
    return partner_target_ok(duel, equip_player, target) ? 1 : 0;
  // A throwaway link, zero apart from what is set here. The card picks the row, and the location
  // supplies the side and the placement serial that eff_equip_target_ok works from.
  ChainLink link{};
  link.card = card_word_index(e.card);
  link_set_location(link, equip_player, equip_zone);
  link_set_handle(link, card_word_handle(e.card));
  return eff_equip_target_ok(duel, link, target);
}

}  // namespace effects
