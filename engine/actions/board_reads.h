// Small reads of the board shared by the board operations.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>

#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/flags.h"

namespace engine {

// Cards that act whenever they are sent to the graveyard, from a zone or a list.
inline constexpr std::array<CardNumber, 3> kActOnAnyGraveSend = {card::kGraveReturnsToDeckTop, card::kEquip500ReturnsToDeckTop,
                                                          card::kBecomesWeakeningEquip};
// Cards that act when they are sent from the field to the graveyard, not by
// an extra cause (the chain sending its own resolved card), however they left
// it: destroyed in battle or by an effect, tributed, sent.
inline constexpr std::array<CardNumber, 8> kActToGrave = {card::kBattleLossSearchAtk1500, card::kEquipAtk1000Recurs,
                                                   card::kEquipAtk500Burn,         card::kEquipDef800PayReturn,
                                                   card::kEquipBoth700Returns,     card::kEquipAtk700PayReturn,
                                                   card::kBattleLossSearchDef1500, card::kDeathStealsViaTether};
// the same, while their use flag is clear
inline constexpr std::array<CardNumber, 2> kActToGraveUnlessUsed = {card::kFlipLife3000Debt5000, card::kGraveSummonFlip};

inline bool number_in(CardNumber number, std::initializer_list<CardNumber> numbers) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}
template <std::size_t N>
constexpr bool number_in(CardNumber number, const std::array<CardNumber, N>& numbers) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}
template <std::size_t N>
constexpr bool number_in(CardNumber number, const CardNumber (&numbers)[N]) {
  return std::find(std::begin(numbers), std::end(numbers), number) != std::end(numbers);
}

inline u16 zone_card_index(const Duel& duel, int player, int zone) {
  return card_word_index(zone_record(duel, player, zone).card);
}
inline CardNumber zone_card_number(const Duel& duel, int player, int zone) {
  const u16 index = zone_card_index(duel, player, zone);
  return index == 0 ? kNoCard : card_number_of(duel, index);
}
inline bool record_face_up(const ZoneRecord& z) { return z.state & zone_state::kFaceUp; }
inline bool record_defence(const ZoneRecord& z) { return z.state & zone_state::kDefence; }
// Face up, not negated and effects not negated (zone flags 1 and 5 clear).
inline bool record_live(const ZoneRecord& z) {
  return record_face_up(z) && !(z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated));
}
// Links of kinds 1, 4 and 5 attach the keyed card to the holder.
constexpr bool is_attachment_link(int kind) { return kind == 1 || kind == 4 || kind == 5; }
// Whether a zone ref names a zone 0-10 holding a card.
inline bool zone_ref_holds_card(const Duel& duel, ZoneRef ref) {
  return zone_ref_zone(ref) <= kFieldZone && !zone_is_empty(duel, zone_ref_player(ref) & 1, zone_ref_zone(ref));
}
inline bool zone_face_up(const Duel& duel, int player, int zone) {
  return record_face_up(zone_record(duel, player, zone));
}
inline bool face_up_world_bound(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  return card_word_index(z.card) != 0 && record_face_up(z) && card_is_world_bound(duel, card_word_index(z.card)) &&
         !zone_card_is_sealed(duel, player, zone);
}
inline bool card_is_spell(const Duel& duel, u16 card_index) {
  return card_index != 0 && card_type(duel, card_index) == kTypeSpell;
}
// A spell source cannot touch a protected monster.
inline bool spell_against_protected(const Duel& duel, u16 source_card, int player, int zone) {
  return card_is_spell(duel, source_card) && zone_monster_is_protected(duel, player, zone);
}
inline bool graveyard_banishes(const Duel& duel) { return duel_count_active_number(duel, card::kGraveBanisher) > 0; }
inline bool zone_leaving(const Duel& duel, int player, int zone) {
  return duel.rec.state.destroy_mask & (1u << ((player & 1) * 16 + zone));
}

}  // namespace engine

namespace engine {

// The count a list of the player will have once the card moves already posted
// into it are played: a move posted after them lands behind them.
int list_count_after_queue(const Duel& duel, int player, int location);
// Card 1514 arriving in its owner's graveyard: its activation is shown there
// and the player gets its kind-3 link naming the card (not while sealed).
void show_graveyard_avenger(Duel& duel, int player, CardWord card);

}  // namespace engine
