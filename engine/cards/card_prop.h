// The card database's fixed numbers and the bit layout of the 32-bit
// property word stored per card index in CARD_Prop.bin.
#pragma once

#include <cstdint>

#include "engine/cards/card_names.h"

// The card tables hold one record per card index, index 0 (no card)
// included, as many as CARD_ID.bin holds (card_index_count): a card added to
// the card sources adds a record. At most this many: the property table is
// read modulo 2048.
inline constexpr int CARD_INDEX_LIMIT = 2048;
inline constexpr int CARD_NUMBER_COUNT = 2000;  // records of CARD_IntID.bin
inline constexpr int CARD_SECOND_PRINTING = engine::kSecondPrinting;  // n + 2000 is n's second printing
inline constexpr int CARD_NAME_SIZE = 64;       // bytes of one CARD_Name record

inline constexpr int CARD_TYPE_TRAP = 21;
inline constexpr int CARD_TYPE_SPELL = 22;
inline constexpr int CARD_TYPE_OTHER = 23;
inline constexpr int CARD_TYPE_HIGH = 24;
inline constexpr int CARD_TYPE_MONSTER_LAST = 20;

inline constexpr int CARD_ATTR_SPELL = 8;
inline constexpr int CARD_ATTR_TRAP = 9;

inline constexpr int CARD_KIND_NORMAL = 0;
inline constexpr int CARD_KIND_EFFECT = 1;
inline constexpr int CARD_KIND_FUSION = 2;
inline constexpr int CARD_KIND_RITUAL = 3;
inline constexpr int CARD_KIND_SPELL = 7;
inline constexpr int CARD_KIND_TRAP = 8;
inline constexpr int CARD_KIND_OTHER = 9;

inline constexpr int CARD_SUBTYPE_COUNTER = 1;     // on a trap: spell speed 3
inline constexpr int CARD_SUBTYPE_FIELD = 2;
inline constexpr int CARD_SUBTYPE_EQUIP = 3;
inline constexpr int CARD_SUBTYPE_CONTINUOUS = 4;
inline constexpr int CARD_SUBTYPE_QUICK_PLAY = 5;  // on a spell: spell speed 2
inline constexpr int CARD_SUBTYPE_RITUAL = 6;      // on a spell

// Game text ids of the type and attribute names.
inline constexpr int TEXT_TYPE_NAME_BASE = 500;       // + type 1-20
inline constexpr int TEXT_ATTRIBUTE_NAME_BASE = 530;  // + attribute 1-6

// The printed properties of one card, as the table stores them.
struct CardProps {
  int type = 0;       // 1-20 monster types, 21 trap, 22 spell, 23, 24
  int attribute = 0;  // 1-6 (monsters)
  int level = 0;      // 0-15
  int frame_kind = 0; // monsters: 0 normal, 1 effect, 2 fusion, 3 ritual
  int subtype = 0;    // spells and traps: 0-7
  int atk = 0;        // multiple of 10, at most 5110
  int def = 0;        // multiple of 10, at most 5110
};

// Bits 0-8 DEF/10, 9-17 ATK/10, 17-19 subtype (spells and traps; shares
// bit 17 with ATK, which such cards leave 0), 18-19 frame kind (monsters),
// 20-24 type, 25-28 level, 29-31 attribute.
namespace card_prop {
inline constexpr std::uint32_t field(std::uint32_t word, int shift, int bits) {
  return (word >> shift) & ((1u << bits) - 1u);
}
inline constexpr int def_div10(std::uint32_t w) { return static_cast<int>(field(w, 0, 9)); }
inline constexpr int atk_div10(std::uint32_t w) { return static_cast<int>(field(w, 9, 9)); }
inline constexpr int subtype(std::uint32_t w) { return static_cast<int>(field(w, 17, 3)); }
inline constexpr int frame_kind(std::uint32_t w) { return static_cast<int>(field(w, 18, 2)); }
inline constexpr int type(std::uint32_t w) { return static_cast<int>(field(w, 20, 5)); }
inline constexpr int level(std::uint32_t w) { return static_cast<int>(field(w, 25, 4)); }
inline constexpr int attribute(std::uint32_t w) { return static_cast<int>(field(w, 29, 3)); }

inline constexpr bool is_spell_or_trap(int type) {
  return type == CARD_TYPE_TRAP || type == CARD_TYPE_SPELL;
}

// The word for `p`; the caller has checked the ranges (see CardProps).
inline constexpr std::uint32_t encode(const CardProps& p) {
  std::uint32_t w = static_cast<std::uint32_t>(p.def / 10) & 0x1FFu;
  w |= (static_cast<std::uint32_t>(p.atk / 10) & 0x1FFu) << 9;
  if (is_spell_or_trap(p.type)) {
    w |= (static_cast<std::uint32_t>(p.subtype) & 7u) << 17;
  } else {
    w |= (static_cast<std::uint32_t>(p.frame_kind) & 3u) << 18;
  }
  w |= (static_cast<std::uint32_t>(p.type) & 0x1Fu) << 20;
  w |= (static_cast<std::uint32_t>(p.level) & 0xFu) << 25;
  w |= (static_cast<std::uint32_t>(p.attribute) & 7u) << 29;
  return w;
}

// What the accessors answer for a property word: spells, traps and type 23
// have no level, ATK, DEF or monster attribute; type 24 is level 10 with ATK
// and DEF 4000; three card numbers have a fixed kind.
inline constexpr bool is_monster(std::uint32_t w) { return type(w) >= 1 && type(w) <= CARD_TYPE_MONSTER_LAST; }

inline constexpr int printed_level(std::uint32_t w) {
  const int t = type(w);
  if (t == CARD_TYPE_TRAP || t == CARD_TYPE_SPELL || t == CARD_TYPE_OTHER) return 0;
  if (t == CARD_TYPE_HIGH) return 10;
  return level(w);
}

inline constexpr int printed_stat(std::uint32_t w, int div10) {
  const int t = type(w);
  if (t == CARD_TYPE_TRAP || t == CARD_TYPE_SPELL || t == CARD_TYPE_OTHER) return 0;
  if (t == CARD_TYPE_HIGH) return 4000;
  return div10 * 10;
}
inline constexpr int printed_atk(std::uint32_t w) { return printed_stat(w, atk_div10(w)); }
inline constexpr int printed_def(std::uint32_t w) { return printed_stat(w, def_div10(w)); }

inline constexpr int printed_attribute(std::uint32_t w) {
  if (type(w) == CARD_TYPE_TRAP) return CARD_ATTR_TRAP;
  if (type(w) == CARD_TYPE_SPELL) return CARD_ATTR_SPELL;
  return attribute(w);
}

inline constexpr int printed_subtype(std::uint32_t w) { return is_spell_or_trap(type(w)) ? subtype(w) : 0; }

// The cards printed in a normal monster's frame that are of another kind.
struct FixedKind {
  engine::CardNumber number;
  int kind;
};
inline constexpr FixedKind kFixedKinds[] = {
    {engine::card::kRitualWithoutRite, CARD_KIND_RITUAL},
    {engine::card::kEffectlessAvian1050, CARD_KIND_EFFECT},
    {engine::card::kEffectlessPyre550, CARD_KIND_EFFECT},
};

inline constexpr int kind(std::uint32_t w, engine::CardNumber number) {
  for (const FixedKind& fixed : kFixedKinds)
    if (fixed.number == number) return fixed.kind;
  if (type(w) == CARD_TYPE_TRAP) return CARD_KIND_TRAP;
  if (type(w) == CARD_TYPE_SPELL) return CARD_KIND_SPELL;
  if (type(w) == CARD_TYPE_OTHER) return CARD_KIND_OTHER;
  return frame_kind(w);
}
}  // namespace card_prop
