// Searches and counts on the board: by card handle, the in-force counts, name
// sealing, the field code, monster-zone availability, protection, the placing
// of a spell or trap (which asks the in-force counts), and the location
// dispatchers through which the engine reaches any place by a location code.
// Player arguments use bit 0.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/cards/card_names.h"
#include "engine/state/duel.h"

namespace engine {

// A BoardCensusScope (board_census.h) is only for a stretch of code that puts
// no card into a zone (a card that leaves is harmless: its number is then
// looked up in the records). A scope made while another lasts uses the outer
// census; code that puts cards into zones for a while and takes them back
// (the CPU's battle simulation) does it inside a BoardCensusSandbox.
class BoardCensusScope {
 public:
  explicit BoardCensusScope(Duel& duel);
  ~BoardCensusScope() { duel_.census = outer_; }
  BoardCensusScope(const BoardCensusScope&) = delete;
  BoardCensusScope& operator=(const BoardCensusScope&) = delete;

 private:
  Duel& duel_;
  const BoardCensus* outer_;
};

// A census of its own for code that changes the zones for a while and puts
// them back as they were: while cards only leave, the duel's census still
// answers; after cards came into zones, `recount` brings a copy of it up to
// date with the board, and that copy answers until the sandbox ends and the
// duel's census is back. Outside a census scope there is nothing to keep.
class BoardCensusSandbox {
 public:
  explicit BoardCensusSandbox(Duel& duel) : duel_(duel), outer_(duel.census) {}
  ~BoardCensusSandbox() { duel_.census = outer_; }
  BoardCensusSandbox(const BoardCensusSandbox&) = delete;
  BoardCensusSandbox& operator=(const BoardCensusSandbox&) = delete;
  void recount();

 private:
  Duel& duel_;
  const BoardCensus* outer_;
  std::unique_ptr<BoardCensus> own_;
};

// Bit player * 11 + zone for each zone 0-10 that may hold a card: while a
// census scope lasts, those that held one when it began (no card comes in
// during a scope); otherwise all of them. `zone_bits_of` gives one side's
// zones as bits 0-10.
inline constexpr u32 kEveryZoneBit = (1u << BoardCensus::kZones) - 1;
u32 duel_zones_maybe_held(const Duel& duel);
constexpr u32 zone_bits_of(u32 zones, int player) { return (zones >> ((player & 1) * (kFieldZone + 1))) & 0x7FF; }

// False when no zone 0-10 of either side holds a card of the number: the
// census of the rule step tells without a walk (outside a census scope:
// true).
bool duel_zones_may_hold(const Duel& duel, CardNumber card_number);

// Finder result: bits 0-7 the player, 8-15 the location code, 16-31 the
// index (0 for a zone, 0xFFFF for a battle copy); kNotFound when none.
inline constexpr u32 kCardNotFound = 0x1000;
u32 duel_find_card_by_handle(const Duel& duel, CardHandle handle);
u16 duel_card_index_by_handle(const Duel& duel, CardHandle handle);

// The in-force rule of one zone: a card face up, zone flags 1 and 5 clear and
// its name not sealed (`zone_card_active`); for a monster zone also not on
// its way out (`zone_card_in_force`).
bool zone_card_active(const Duel& duel, int player, int zone);
bool zone_card_in_force(const Duel& duel, int player, int zone);

// Monsters are looked for in zones 0-4, every other card in zones 5-10,
// chosen by the card number asked for; `excluded` is a zone left out (-1
// none).
int zone_count_active_number_except(const Duel& duel, int player, CardNumber card_number, int excluded);
int zone_count_active_number(const Duel& duel, int player, CardNumber card_number);
int duel_count_active_number(const Duel& duel, CardNumber card_number);
// A copy of the card is in force on either side.
inline bool number_in_force(const Duel& duel, CardNumber card_number) { return duel_count_active_number(duel, card_number) > 0; }
// For each of several card numbers, the sides holding a copy in force as
// zone_count_active_number counts them (bit 0 player 0, bit 1 player 1), in
// one walk of both sides' zones: `sides` has one entry per number.
void duel_sides_with_active_numbers(const Duel& duel, const CardNumberList& numbers, std::span<u8> sides);
// The same for face-up copies as zone_count_face_up_number counts them.
void duel_sides_with_face_up_numbers(const Duel& duel, const CardNumberList& numbers, std::span<u8> sides);
// Which of up to 32 card numbers some zone 0-10 of either side holds, face
// up or down, in force or not: bit k for numbers[k], in one walk. A rule that
// looks for its card before anything else is skipped when the card is not
// on the board at all.
u32 duel_numbers_held(const Duel& duel, const CardNumberList& numbers);
bool zone_is_active_number(const Duel& duel, int player, int zone, CardNumber card_number);
int zone_count_face_up_number_except(const Duel& duel, int player, CardNumber card_number, int excluded);
int zone_count_face_up_number(const Duel& duel, int player, CardNumber card_number);
int duel_count_face_up_number(const Duel& duel, CardNumber card_number);
int zone_count_active_number_below_counter(const Duel& duel, int player, CardNumber card_number, int limit);
int zone_find_face_up_number(const Duel& duel, int player, CardNumber card_number);
bool duel_world_card_active(const Duel& duel, int player);
int zone_count_number(const Duel& duel, int player, CardNumber card_number);
int zone_count_face_up_number_in_position(const Duel& duel, int player, CardNumber card_number, bool defence);
int zone_count_monsters(const Duel& duel, int player);
int zone_count_monsters_filtered(const Duel& duel, int player, bool face_up_only, bool attack_only);
int zone_count_same_name_monsters(const Duel& duel, int player, int zone);
// Mode 1: face-up cards (every card with `flip`); mode 0: every card (only
// face-down ones with `flip`); zones 5-9, 5-10 with the field zone.
int zone_count_spell_trap_cards(const Duel& duel, int player, int mode, bool flip, bool with_field);
int zone_count_face_up_spells(const Duel& duel, int player);
int zone_count_ready_set_cards(const Duel& duel, int player, CardNumber card_number);
int zone_find_ready_set_card(const Duel& duel, int player, CardNumber card_number);
int hand_count_number(const Duel& duel, int player, CardNumber card_number);

// Name sealing by card 1162: whether the card's name is sealed for the card
// instance of `handle` (-1: any copy, exemptions not looked at; 0: never).
bool card_name_is_sealed(const Duel& duel, u16 card_index, int handle);
bool zone_card_is_sealed(const Duel& duel, int player, int zone);

// The field spells and the field code each sets in field_state (0 is no
// field).
struct FieldCode {
  CardNumber card_number;
  int code;
};
inline constexpr FieldCode kFieldCodes[] = {
    // the six fields of monster types (200 ATK and DEF)
    {card::kFieldPyreStoneSylvanAvian, 1},
    {card::kFieldSorcererSeraphTidal, 2},
    {card::kFieldKnightPhantomReptile, 3},
    {card::kFieldSylvanSerpent, 4},
    {card::kFieldFiendUpWyrmDown, 5},
    {card::kFieldBeastStormBruteDown, 6},
    {card::kDefenceField, 7},  // the field of defence position (500 DEF)
    // the six fields of attributes (500 ATK, -400 DEF)
    {card::kBlazeFieldAtk500, 8},
    {card::kTerraFieldAtk500, 9},
    {card::kAquaFieldAtk500, 10},
    {card::kGaleFieldAtk500, 11},
    {card::kRadiantFieldAtk500, 12},
    {card::kUmbralFieldAtk500, 13},
    {card::kBanishingFusion, 14},  // the field that fuses from the extra deck
};
// Field codes: 0 for a card that is no field card.
int card_field_code(CardNumber card_number);
bool duel_field_card_is(const Duel& duel, CardNumber card_number);

// Monster-zone availability.
bool zone_monster_slot_open(const Duel& duel, int player, int zone);
bool zone_monster_slot_free(const Duel& duel, int player, int zone);
int zone_count_free_monster_zones(const Duel& duel, int player);
int zone_first_free_monster_zone(const Duel& duel, int player);
int zone_first_free_spell_zone(const Duel& duel, int player);
bool zone_has_room_for_spell(const Duel& duel, int player, u16 card_index);
// Bit 5 * player + zone for every monster zone held shut.
u32 duel_closed_zone_mask(const Duel& duel);

// Protection.
bool zone_monster_is_protected(const Duel& duel, int player, int zone);

// Places a spell or trap in its zone; a face-down spell other than a
// quick-play one is marked ready while card 1180 is not in force.
void zone_place_spell_trap(Duel& duel, int player, int zone, CardWord card, bool face_up);

// Location dispatchers: (player, location, index) for every place; a
// location below 11 whose location + index passes 10 is a battle copy. List
// indexes at or past the count answer no card (null).
CardWord* loc_get_card_ptr(Duel& duel, int player, int location, int index);
const CardWord* loc_get_card_ptr(const Duel& duel, int player, int location, int index);
u16 loc_get_card_index(const Duel& duel, int player, int location, int index);
bool loc_is_defence(const Duel& duel, int player, int location, int index);
bool loc_is_visible(const Duel& duel, int player, int location, int index);
int loc_count(const Duel& duel, int player, int location);
void loc_remove_card(Duel& duel, int player, int location, int index);
void loc_put_card(Duel& duel, int player, int location, int argument, CardWord card);
// The zone record or battle copy of a location below 11; null for a list.
ZoneRecord* loc_zone_record(Duel& duel, int player, int location, int index);
const ZoneRecord* loc_zone_record(const Duel& duel, int player, int location, int index);

// Flag writers (bit taken modulo 32).
void duel_write_flag(Duel& duel, int bit, bool on);
void player_write_status_flag(Duel& duel, int player, int bit, bool on);
void zone_write_flag(Duel& duel, int player, int zone, int bit, bool on);

}  // namespace engine
