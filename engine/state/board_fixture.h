// Test boards on the real card tables of the build (found through
// ZANTRI_DATA_DIR): a duel with the database lookup and a builder that puts
// cards by card number into zones and lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_db_lookup.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace engine::testing {

inline const CardLookup& real_cards() {
  static const DatabaseCardLookup cards;
  return cards;
}

class RecordingHints final : public HelpHintSink {
 public:
  std::vector<int> hints;
  void set_help_hint(int hint_id) override { hints.push_back(hint_id); }
};

enum class Face { Up, Down };
enum class Pos { Attack, Defence };

// Builds a board. Every card made gets the next serial of its owner, so each
// has its own handle. Monsters are placed as in an earlier turn (zone flag 17
// clear); set it where a test needs a card placed this turn.
class BoardBuilder {
 public:
  explicit BoardBuilder(Duel& duel) : duel_(duel) {
    duel_.rec.setup.version = 1100;
    for (int p = 0; p < 2; ++p) {
      duel_.rec.player(p).life_points = kStartingLifePoints;
      duel_.rec.player(p).next_card_serial = 1;
    }
  }

  u16 index_of(CardNumber number) const {
    const u16 index = duel_.cards().number_to_index(number);
    EXPECT_NE(index, 0) << "no card " << number;
    return index;
  }

  // A new card instance of the number owned by `owner`.
  CardWord card(CardNumber number, int owner) {
    u16& serial = duel_.rec.player(owner).next_card_serial;
    return make_card_word(index_of(number), owner, serial++);
  }

  // A monster in a monster zone; any other card there is a board no rule
  // makes, and the test fails.
  ZoneRecord& monster(int player, int zone, CardNumber number, Pos pos = Pos::Attack, Face face = Face::Up, int owner = -1) {
    duel_.board_edited();  // a board no event made
    EXPECT_TRUE(zone >= 0 && zone < kMonsterZoneCount) << "zone " << zone << " is no monster zone";
    EXPECT_TRUE(duel_.cards().is_monster(index_of(number))) << "card " << number << " cannot stand in a monster zone";
    zone_place_monster(duel_, player, zone, card(number, owner < 0 ? player : owner), pos == Pos::Defence,
                       face == Face::Up);
    ZoneRecord& z = zone_record(duel_, player, zone);
    z.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
    return z;
  }

  // A card in a spell or trap zone (5-9) or the field zone (10): a field
  // spell goes to the field zone and only there; a monster stands in a spell
  // zone only as another monster's equip.
  ZoneRecord& spell(int player, int zone, CardNumber number, Face face = Face::Up, int owner = -1) {
    duel_.board_edited();  // a board no event made
    const PrintedCard printed = duel_.cards().printed(index_of(number));
    const bool field_spell = printed.type == kTypeSpell && printed.subtype == kSubtypeField;
    EXPECT_TRUE(zone >= LOC_SPELL_ZONE && zone <= kFieldZone) << "zone " << zone << " is no spell or field zone";
    EXPECT_EQ(field_spell, zone == kFieldZone) << "card " << number << " cannot stand in zone " << zone;
    zone_place_spell_trap(duel_, player, zone, card(number, owner < 0 ? player : owner), face == Face::Up);
    return zone_record(duel_, player, zone);
  }

  // Adds a link to the record (player, zone); for a position link, `value`
  // is the zone ref of its source.
  BoardBuilder& link(int player, int zone, u16 value, int kind, int param = 0, int turns = 0) {
    duel_.board_edited();  // a board no event made
    EXPECT_TRUE(zone_store_link(duel_, make_zone_ref(player, zone), value, make_link_info(kind, param, turns)));
    return *this;
  }
  // A card link of card `number` on (player, zone).
  BoardBuilder& card_link(int player, int zone, CardNumber number, int kind = LINK_LINGERING, int param = 0, int turns = 0) {
    return link(player, zone, index_of(number), kind, param, turns);
  }
  // Equips the monster at (player, zone) with the card at (equip_player, equip_zone).
  BoardBuilder& equip(int player, int zone, int equip_player, int equip_zone) {
    return link(player, zone, make_zone_ref(equip_player, equip_zone), LINK_EQUIP);
  }

  BoardBuilder& hand(int player, std::initializer_list<CardNumber> numbers) {
    duel_.board_edited();  // a board no event made
    for (CardNumber n : numbers) EXPECT_TRUE(hand_add(duel_, player, card(n, player)));
    return *this;
  }
  // Listed from the top.
  BoardBuilder& deck(int player, std::initializer_list<CardNumber> numbers) {
    duel_.board_edited();  // a board no event made
    for (CardNumber n : numbers) EXPECT_TRUE(deck_append_bottom(duel_, player, card(n, player)));
    return *this;
  }
  BoardBuilder& extra(int player, std::initializer_list<CardNumber> numbers) {
    duel_.board_edited();  // a board no event made
    for (CardNumber n : numbers) EXPECT_TRUE(extra_append(duel_, player, card(n, player)));
    return *this;
  }
  // Listed from the oldest.
  BoardBuilder& grave(int player, std::initializer_list<CardNumber> numbers) {
    duel_.board_edited();  // a board no event made
    for (CardNumber n : numbers) EXPECT_TRUE(grave_add(duel_, card(n, player)));
    return *this;
  }
  BoardBuilder& removed(int player, CardNumber number, u16 mark = 0) {
    duel_.board_edited();  // a board no event made
    EXPECT_TRUE(removed_add(duel_, card(number, player), mark));
    return *this;
  }
  BoardBuilder& life(int player, u16 points) {
    duel_.board_edited();  // a board no event made
    duel_.rec.player(player).life_points = points;
    return *this;
  }
  BoardBuilder& field_code_of(CardNumber field_card_number);

 private:
  Duel& duel_;
};

inline BoardBuilder& BoardBuilder::field_code_of(CardNumber field_card_number) {
  duel_.rec.state.field_state = static_cast<u16>((duel_.rec.state.field_state & ~field_state::kFieldCodeMask) |
                                                 card_field_code(field_card_number));
  return *this;
}

// A duel on the real tables with hints recorded and a board builder.
class BoardTest : public ::testing::Test {
 protected:
  BoardTest() {
    duel.io.cards = &real_cards();
    duel.io.hints = &hints;
  }

  u16 index_of(CardNumber number) const { return board.index_of(number); }
  // The card number at a place; 0 when there is no card.
  CardNumber number_at(int player, int location, int index) const {
    const u16 index_there = loc_get_card_index(duel, player, location, index);
    return index_there == 0 ? kNoCard : card_number_of(duel, index_there);
  }
  // The turn is the player's, in the phase.
  void turn_in_phase(int player, int phase) {
    u16& w = duel.rec.state.turn_word;
    w = static_cast<u16>((w & ~(turn_word::kTurnPlayer | turn_word::kPhaseMask)) | (player & 1) |
                         phase << turn_word::kPhaseShift);
  }

  Duel duel;
  RecordingHints hints;
  BoardBuilder board{duel};
};

}  // namespace engine::testing
