// The one description of what each event code's parameters may hold. The
// pump checks every event against it before its handler runs: an event from
// outside (a replay log or the LAN peer) that does not fit is refused, and
// one the rules posted themselves ends the duel with a fault, so that the
// rules can post nothing that a replay or a peer would refuse.
#include <array>

#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/state/board_queries.h"
#include "engine/state/record_numbers.h"

namespace engine {

namespace {

enum class Param : u8 {
  Any,
  Zone,             // 0-10
  ZoneOrRecord,     // 0-11 (11 the player's own record)
  ZoneLowByte,      // low byte 0-11
  DestroyedPlace,   // location << 8 | index: a zone (location 0, index the zone), a battle
                    // copy (location the zone, index 255) or a card of the hand, extra deck
                    // or deck (its location and index)
  ZoneRef,          // zone << 8 | player, zone 0-11
  LinkSlot,         // zone (low byte, 0-11) and link index (high byte, 0-31)
  Location,         // a location code 0-15
  LocationLowByte,  // low byte a location code
  LinkPlace,        // the place of a chain link: a location code, or none (31)
  LinkPlaceLowByte, // low byte the place of a chain link
  PackedLocation,   // bit 0 player, bits 1-7 a location code
  PackedZone,       // bit 0 player, bits 1-7 a zone
  ZoneHighNibble,   // bits 12-15 a zone
  ZoneHighHandLow,  // high byte a zone, low byte a hand index of the event's player
  HandIndex,        // an index into the event's player's hand
  CardNumber,       // a card number that names a card
  CarriedCard,      // bits 0-11 a card number that names a card
  BitNumber,        // 0-31
  Flag,             // 0 or 1
  Player,           // 0 or 1
  FieldCode,        // 0-14
  DieFace,          // 1-6
  ChainNumber,      // 1-16
  Result,           // 0-2
  Countdown,        // 0-7
};

struct EventRule {
  u16 code;
  Param p1, p2 = Param::Any, p3 = Param::Any;
};

using P = Param;
constexpr EventRule kRules[] = {
    {EVT_DUEL_END, P::Result},
    {EVT_CARD_HIGHLIGHT, P::Player, P::LocationLowByte},
    {EVT_CHAIN_ADD, P::LinkPlace, P::ChainNumber},
    {EVT_CHAIN_RESOLVE, P::LinkPlace, P::ChainNumber},
    {EVT_DUEL_FLAG, P::BitNumber, P::Flag},
    {EVT_PLAYER_FLAG, P::BitNumber, P::Flag},
    {EVT_ZONE_FLAG, P::ZoneOrRecord, P::BitNumber, P::Flag},
    {EVT_FIELD_CHANGE, P::FieldCode},
    {EVT_EFFECT_SHOW, P::CardNumber},
    {EVT_HAND_REVEAL, P::CardNumber, P::HandIndex},
    {EVT_PILE_TOP_FLIP, P::CardNumber, P::Location},
    {EVT_ATTACK, P::Zone, P::Zone},
    {EVT_DIRECT_ATTACK, P::Zone},
    {EVT_ATTACK_DONE, P::Zone},
    {EVT_BATTLE_TO_END, P::Zone},
    {EVT_BATTLE_LEAVE_ZONE, P::Zone, P::Flag},
    {EVT_LINK_SET, P::LinkSlot},
    {EVT_TRIBUTE_MARK, P::Player, P::Zone},
    {EVT_DECK_TO_HAND, P::CarriedCard},
    {EVT_DECK_TAKE, P::CarriedCard},
    {EVT_DECK_TO_ZONE, P::CarriedCard, P::Any, P::Zone},
    {EVT_DECK_TO_GRAVE, P::CarriedCard},
    {EVT_DECK_TO_REMOVED, P::CarriedCard},
    {EVT_DECK_PUT_TOP, P::CarriedCard},
    {EVT_DECK_PUT_BOTTOM, P::CarriedCard},
    {EVT_SHOW_CARD_INFO_2, P::CardNumber},
    {EVT_SUMMON, P::CardNumber, P::Zone},
    {EVT_SPECIAL_SUMMON_FROM_PILE, P::Any, P::CarriedCard},
    {EVT_ACTIVATE, P::CardNumber, P::LinkPlaceLowByte},
    {EVT_CARD_REVEAL, P::CardNumber},
    {EVT_SHOW_CARD_INFO, P::CardNumber},
    {EVT_SHOW_CARD_INFO_3, P::CardNumber},
    {EVT_CARD_PUT, P::Any, P::CarriedCard},
    {EVT_ZONE_CLEAR_CARD, P::Zone},
    {EVT_CARD_DESTROY, P::DestroyedPlace},
    {EVT_CARD_EXPLODE, P::Zone},
    {EVT_ZONE_TO_REMOVED, P::Zone},
    {EVT_BATTLE_DESTROY, P::Flag},
    {EVT_GRAVE_ADD, P::CarriedCard},
    {EVT_REMOVED_ADD, P::CarriedCard},
    {EVT_POSITION_CHANGE, P::Zone},
    {EVT_CARD_FLIP, P::Zone},
    {EVT_ZONE_TO_HAND, P::Zone},
    {EVT_ZONE_TO_DECK, P::Zone},
    {EVT_ZONE_MOVE, P::ZoneRef, P::ZoneRef},
    {EVT_ZONE_SWAP, P::ZoneRef, P::ZoneRef},
    {EVT_LINK_ADD, P::Any, P::ZoneRef},
    {EVT_LINK_REMOVE, P::Any, P::ZoneRef},
    {EVT_ZONE_COUNTER, P::ZoneLowByte},
    {EVT_COUNTER_SET, P::Zone},
    {EVT_COUNTER_ADD, P::Zone},
    {EVT_LINK_CLEAR, P::ZoneOrRecord},
    {EVT_LINK_CLEAR_2, P::ZoneOrRecord},
    {EVT_MOVE_BY_SERIAL, P::PackedLocation, P::PackedLocation},
    {EVT_MOVE_FROM_SLOT, P::PackedZone, P::PackedLocation},
    {EVT_MOVE_CARD, P::PackedLocation, P::PackedZone},
    {EVT_POSITION_SET, P::Zone},
    {EVT_SUMMONED, P::Zone},
    {EVT_TRIBUTE, P::Zone},
    {EVT_COUNTDOWN_SET, P::Zone, P::Countdown},
    {EVT_SPECIAL_SUMMON_NEW, P::ZoneHighNibble, P::CarriedCard},
    {EVT_ZONE_SET_CARD, P::ZoneLowByte, P::CarriedCard},
    {EVT_ZONE_TO_GRAVE, P::Location},
    {EVT_NEGATE, P::LinkPlace, P::Flag},
    {EVT_ZONE_CARD_TRAVEL, P::ZoneRef, P::ZoneRef},
    {EVT_ZONE_CARD_MOVE, P::Zone},
    {EVT_HAND_TO_GRAVE, P::HandIndex},
    {EVT_HAND_TO_REMOVED, P::HandIndex},
    {EVT_HAND_TAKE, P::CarriedCard},
    {EVT_HAND_TO_DECK, P::HandIndex},
    {EVT_HAND_ADD, P::CarriedCard},
    {EVT_HAND_TO_GRAVE_MARKED, P::HandIndex},
    {EVT_HAND_TO_REMOVED_MARKED, P::HandIndex},
    {EVT_MONSTER_FROM_HAND_W, P::CardNumber, P::ZoneHighHandLow},
    {EVT_SPELL_FROM_HAND_W, P::CardNumber, P::ZoneHighHandLow},
    {EVT_GRAVE_TO_DECK_TOP, P::CardNumber},
    {EVT_GRAVE_TO_DECK_BOTTOM, P::CardNumber},
    {EVT_GRAVE_TO_HAND, P::CarriedCard},
    {EVT_GRAVE_TAKE, P::CarriedCard},
    {EVT_GRAVE_TO_REMOVED, P::CarriedCard},
    {EVT_GRAVE_PUT, P::CarriedCard},
    {EVT_GRAVE_TO_SPELL_ZONE, P::Zone},
    {EVT_EXTRA_TAKE, P::CarriedCard},
    {EVT_EXTRA_TO_GRAVE, P::CarriedCard},
    {EVT_REMOVED_TO_GRAVE, P::CarriedCard},
    {EVT_COIN_TOSS, P::Any, P::Any, P::Zone},
    {EVT_COIN_TOSS_3, P::Any, P::Any, P::Zone},
    {EVT_DICE_ROLL, P::DieFace, P::Zone},
    {EVT_TESK_LETTER, P::Any, P::Zone},
    {EVT_REACTION_CARD, P::CardNumber},
    {EVT_FUSION, P::CardNumber},
};

constexpr std::array<const EventRule*, kLastEventCode + 1> build_index() {
  std::array<const EventRule*, kLastEventCode + 1> index{};
  for (const EventRule& rule : kRules) index[rule.code] = &rule;
  return index;
}
constexpr auto kRuleIndex = build_index();

bool is_card(const Duel& duel, CardNumber number) { return duel.facts().number_to_index(number) != 0; }

// Parameter `param` (1-3) of the event.
bool param_ok(const Duel& duel, int player, Param kind, const DuelEvent& event, int param) {
  const u16 v = event_param(event, param);
  const int lo = v & 0xFF, hi = v >> 8;
  const int hand_count = duel.rec.player(player).hand_count;
  switch (kind) {
    case Param::Any: return true;
    case Param::Zone: return v <= kFieldZone;
    case Param::ZoneOrRecord: return v <= kPlayerRecordZone;
    case Param::ZoneLowByte: return lo <= kPlayerRecordZone;
    case Param::DestroyedPlace:
      if (hi >= LOC_HAND && hi <= LOC_DECK) return lo < loc_count(duel, player, hi);
      return v <= kFieldZone || (lo == 0xFF && hi <= kFieldZone);
    case Param::ZoneRef: return lo <= 1 && hi <= kPlayerRecordZone;
    case Param::LinkSlot: return lo <= kPlayerRecordZone && hi < kZoneLinkCapacity;
    case Param::Location: return v <= LOC_REMOVED;
    case Param::LocationLowByte: return lo <= LOC_REMOVED;
    case Param::LinkPlace: return is_link_place(v);
    case Param::LinkPlaceLowByte: return is_link_place(lo);
    case Param::PackedLocation: return ((v >> 1) & 0x7F) <= LOC_REMOVED;
    case Param::PackedZone: return ((v >> 1) & 0x7F) <= kFieldZone;
    case Param::ZoneHighNibble: return (v >> 12) <= kFieldZone;
    case Param::ZoneHighHandLow: return hi <= kFieldZone && lo < hand_count;
    case Param::HandIndex: return v < hand_count;
    case Param::CardNumber: return is_card(duel, event_number(event, param));
    case Param::CarriedCard: return is_card(duel, event_carried_number(event, param));
    case Param::BitNumber: return v < 32;
    case Param::Flag: return v <= 1;
    case Param::Player: return v <= 1;
    case Param::FieldCode: return v <= 14;
    case Param::DieFace: return v >= 1 && v <= 6;
    case Param::ChainNumber: return v >= 1 && v <= 16;
    case Param::Result: return v <= 2;
    case Param::Countdown: return v <= 7;
  }
  return false;
}

}  // namespace

bool evt_is_valid(const Duel& duel, const DuelEvent& event) {
  // Codes outside 1-256 reach no handler: the dispatch retires them at once.
  const u16 code = event_code(event);
  if (code == 0 || code > kLastEventCode) return true;
  const EventRule* rule = kRuleIndex[code];
  if (!rule) return true;
  const int player = event_player(event);
  return param_ok(duel, player, rule->p1, event, 1) && param_ok(duel, player, rule->p2, event, 2) &&
         param_ok(duel, player, rule->p3, event, 3);
}

}  // namespace engine
