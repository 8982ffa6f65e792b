// The cards the turn's standby and end checks watch, with the place each
// watches, in the order the checks run. The turn builds its check tables
// from these lists, and the card tables are checked against them when they
// are built: a card watched in the monster zones must be a monster, one
// watched in the spell and trap zones a spell or a trap, and every card must
// exist.
#pragma once

#include <array>
#include <cstdint>

namespace phase_watch {

enum class Place : std::uint8_t {
  MonsterZones,  // the card stands in a monster zone
  SpellZones,    // the card stands in a spell or trap zone
  Equips,        // the card stands in a spell or trap zone attached to a monster:
                 // an equip card, or a monster that joined another as its equip
  Graveyard,     // the card lies in a graveyard
  PlayerLinks,   // a link the card left on a player's record
  MonsterLinks,  // a link the card left on a monster
  Field,         // the card is in force anywhere on the field
  Piles,         // the end-phase trigger cards, offered from their piles
};

struct Watch {
  std::uint16_t number;  // the card number; 0 for the end-phase trigger cards
  Place place;
};

// Whether a card of the kind may stand where the check looks for it.
constexpr bool place_takes(Place place, bool monster, bool spell_or_trap) {
  switch (place) {
    case Place::MonsterZones: return monster;
    case Place::SpellZones: return spell_or_trap;
    case Place::Equips: return spell_or_trap || monster;
    default: return true;
  }
}

// Where the check looks and what that asks of the card, in words.
constexpr const char* place_requirement(Place place) {
  switch (place) {
    case Place::MonsterZones: return "in the monster zones: must be a monster";
    case Place::SpellZones: return "in the spell zones: must be a spell or trap";
    case Place::Equips: return "as an equip: must be a monster, spell or trap";
    default: return "";
  }
}

inline constexpr std::array<Watch, 27> kStandby = {{
    {1319, Place::PlayerLinks},  {964, Place::PlayerLinks},   {1113, Place::MonsterZones},
    {1437, Place::MonsterZones}, {1438, Place::MonsterZones}, {1441, Place::MonsterZones},
    {1446, Place::Graveyard},    {1533, Place::SpellZones},   {1417, Place::SpellZones},
    {1419, Place::SpellZones},   {579, Place::MonsterZones},  {416, Place::MonsterZones},
    {1536, Place::SpellZones},   {731, Place::MonsterZones},  {474, Place::Graveyard},
    {552, Place::MonsterZones},  {1311, Place::SpellZones},   {1170, Place::Equips},
    {735, Place::Equips},        {1302, Place::SpellZones},   {1068, Place::SpellZones},
    {1093, Place::SpellZones},   {1405, Place::PlayerLinks},  {1426, Place::SpellZones},
    {1161, Place::SpellZones},   {1064, Place::SpellZones},   {1517, Place::MonsterZones},
}};

inline constexpr std::array<Watch, 10> kEnd = {{
    {552, Place::MonsterZones}, {22, Place::MonsterZones},  {1421, Place::PlayerLinks}, {0, Place::Piles},
    {761, Place::MonsterLinks}, {1322, Place::Field},       {1528, Place::SpellZones},  {1519, Place::MonsterZones},
    {1514, Place::PlayerLinks}, {1091, Place::PlayerLinks},
}};

// The end-phase cards whose effect is offered from a pile: the pile's
// location code and whether a human is asked first.
struct PileTrigger {
  std::uint16_t card_number;
  std::uint16_t location;
  std::uint16_t ask;
};
inline constexpr std::array<PileTrigger, 5> kEndPileTriggers = {{
    {1054, 13, 1},
    {1430, 14, 0},
    {1433, 14, 0},
    {1439, 14, 0},
    {1444, 14, 0},
}};

}  // namespace phase_watch
