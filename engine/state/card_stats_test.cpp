// Current type, attribute, ATK and DEF on boards of real cards. The monster
// asked about stands in player 0's zone 0.
#include "engine/state/card_stats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <string_view>

#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"
#include "engine/state/board_queries.h"
#include "engine/state/zone_memo.h"

namespace engine {
namespace {

using testing::BoardBuilder;
using testing::Face;
using testing::Pos;

// The expected numbers in the case table are worked out by hand from these printed values, so
// swapping a card here means recomputing the cases that use it. Type and attribute are both 2 for
// this one, so a case that changes just one of them shows which field moved.
constexpr CardNumber kGolem = card::kNormalSorcerer650;     // sorcerer (2), umbral (2), 650 / 700
constexpr CardNumber kCrusher = card::kNormalSorcerer1550;  // sorcerer (2), blaze (5), 1550 / 1350
constexpr CardNumber kSylvan = card::kNormalSylvan1500;     // sylvan (12), umbral (2), 1500 / 1200
constexpr CardNumber kInsect = card::kSanctumUnattackable;  // insect (14), terra (3), 1250 / 1050: protected under field 333

// One row of the table: the board to build and the values expected for player 0's zone 0. The name
// also becomes the test's name once its punctuation is replaced, so two rows must still differ
// after that replacement.
struct StatsCase {
  const char* name;
  CardNumber monster;
  std::function<void(BoardBuilder&, Duel&)> setup;
  int type, attribute, atk, def;
  // The two defaulted members come last so that a row can stop after `def`; one row sets the face
  // and none sets the position.
  Face face = Face::Up;
  Pos pos = Pos::Attack;
};

// Places the equip card first and then ties it to the monster. The link goes on the record of
// player 0's zone 0 and points at the equip card's zone, so a monster must already stand there.
void equip_spell(BoardBuilder& b, CardNumber equip, int zone = 5, int side = 0) {
  b.spell(side, zone, equip);
  b.equip(0, 0, side, zone);
}

// While a memo scope lasts a monster's stats are worked out once and kept
// for its card and place; another card or position in the zone is worked
// out again; a pause neither reads nor keeps; a scope inside another keeps
// the outer memo.
TEST(ZoneMemoTest, KeepsEachMonstersStatsForItsCardAndPlace) {
  Duel duel;
  duel.io.cards = &testing::real_cards();
  BoardBuilder board(duel);
  board.monster(0, 0, kGolem);
  board.monster(1, 2, kCrusher);
  const ZoneMemoScope scope(duel);
  ASSERT_NE(duel.zone_memo, nullptr);
  EXPECT_EQ(zone_get_atk(duel, 0, 0), 650);
  EXPECT_EQ(zone_get_def(duel, 1, 2), 1350);
  // One bit is set for each monster asked about, and asking for ATK or DEF alone is enough to set
  // it. Bit 0 is player 0's zone 0.
  EXPECT_EQ(duel.zone_memo->stats_known, 1u | 1u << ZoneMemo::at(1, 2));
  // Plants a value the board could never give, so that a kept answer (1) can be told from one
  // worked out again (650).
  duel.zone_memo->stats[0].atk = 1;  // what is kept is what is answered
  EXPECT_EQ(zone_get_atk(duel, 0, 0), 1);
  {
    // The inner scope still answers with the planted 1, so it shares the outer memo instead of
    // starting an empty one.
    const ZoneMemoScope inner(duel);
    EXPECT_EQ(zone_get_atk(duel, 0, 0), 1);
    // From here to the end of the block the answer comes from the board again, 650. The pause is
    // destroyed before the inner scope, since locals go in reverse order.
    const ZoneMemoPause pause(duel);
    EXPECT_EQ(zone_get_atk(duel, 0, 0), 650);
  }
  // The same card in the same zone, but in another position: the planted 1 no longer matches, so
  // 650 is worked out anew.
  board.monster(0, 0, kGolem, Pos::Defence);
  EXPECT_EQ(zone_get_atk(duel, 0, 0), 650);
  board.monster(0, 0, kSylvan);
  EXPECT_EQ(zone_stats(duel, 0, 0).type, 12);
  EXPECT_EQ(zone_get_atk(duel, 0, 0), 1500);
}

class CardStatsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(CardStatsTest, ComputesTheCurrentValues) {
  const StatsCase& c = GetParam();
  SCOPED_TRACE(c.name);
  Duel duel;
  duel.io.cards = &testing::real_cards();
  BoardBuilder board(duel);
  board.monster(0, 0, c.monster, c.pos, c.face);
  // The setup runs after the monster is placed because many cases hang links on its record or
  // change its state bits.
  c.setup(board, duel);
  const CardStats s = zone_stats(duel, 0, 0);
  // The stats carry the card's index, not its card number, so the expected number is translated
  // first.
  EXPECT_EQ(s.card_index, board.index_of(c.monster));
  EXPECT_EQ(s.type, c.type);
  EXPECT_EQ(s.attribute, c.attribute);
  EXPECT_EQ(s.atk, c.atk);
  EXPECT_EQ(s.def, c.def);
}

const StatsCase kCases[] = {
    {"printed", kGolem, [](BoardBuilder&, Duel&) {}, 2, 2, 650, 700},
    {"face down: nothing applies", kGolem,
     [](BoardBuilder& b, Duel&) {
       // Both cards would count for a face-up monster: the cases below show +1000 ATK from the
       // equip and +200 / +200 from the field card. Face down, the printed 650 / 700 must remain.
       equip_spell(b, card::kEquipAtk1000Recurs);
       b.spell(0, kFieldZone, card::kFieldSorcererSeraphTidal);
       b.field_code_of(card::kFieldSorcererSeraphTidal);
     },
     2, 2, 650, 700, Face::Down},
    {"equip 303", kGolem, [](BoardBuilder& b, Duel&) { equip_spell(b, card::kEquipAtk1000Recurs); }, 2, 2, 1650, 700},
    {"equip 303 with bonuses subtracted", kCrusher,
     [](BoardBuilder& b, Duel& d) {
       // The flag turns the equip's +1000 into -1000: 1550 - 1000 = 550. The 650 ATK monster would
       // not do here, because its result would stop at 0 and hide the exact sum.
       equip_spell(b, card::kEquipAtk1000Recurs);
       d.rec.state.duel_flags |= duel_flag::kBonusesSubtracted;
     },
     2, 5, 550, 1350},
    {"a conditional equip that does not fit", kGolem,
     [](BoardBuilder& b, Duel&) { equip_spell(b, card::kEquipSerpent300); }, 2, 2, 650, 700},
    {"negated equip card", kGolem,
     [](BoardBuilder& b, Duel& d) {
       equip_spell(b, card::kEquipAtk1000Recurs);
       // The negation is set on the equip card's own record, not on the monster's, and it takes
       // the +1000 away.
       zone_record(d, 0, 5).zone_flags |= zone_flag::kEffectsNegated;
     },
     2, 2, 650, 700},
    {"field card of the active code", kGolem,
     [](BoardBuilder& b, Duel&) {
       // The field card lies on the opponent's side and still raises player 0's monster: 650 + 200
       // and 700 + 200.
       b.spell(1, kFieldZone, card::kFieldSorcererSeraphTidal);
       b.field_code_of(card::kFieldSorcererSeraphTidal);
     },
     2, 2, 850, 900},
    {"field card whose code is not active", kGolem,
     [](BoardBuilder& b, Duel&) { b.spell(1, kFieldZone, card::kFieldSorcererSeraphTidal); }, 2, 2, 650, 700},
    {"only the first field card of the active code counts", kGolem,
     [](BoardBuilder& b, Duel&) {
       b.spell(0, kFieldZone, card::kFieldKnightPhantomReptile);  // no bonus for type 2, and found first
       b.spell(1, kFieldZone, card::kFieldKnightPhantomReptile);
       b.field_code_of(card::kFieldKnightPhantomReptile);
     },
     2, 2, 650, 700},
    {"field bonuses switched off", kGolem,
     [](BoardBuilder& b, Duel& d) {
       b.spell(1, kFieldZone, card::kFieldSorcererSeraphTidal);
       b.field_code_of(card::kFieldSorcererSeraphTidal);
       // The card lies in place and its code is active, which would give 850 / 900; the flag alone
       // brings back the printed values.
       d.rec.state.duel_flags |= duel_flag::kFieldBonusesOff;
     },
     2, 2, 650, 700},
    {"field attribute card", kGolem,
     [](BoardBuilder& b, Duel&) {
       // This field card works in both directions: 650 + 500 = 1150 ATK and 700 - 400 = 300 DEF.
       b.spell(0, kFieldZone, card::kUmbralFieldAtk500);
       b.field_code_of(card::kUmbralFieldAtk500);
     },
     2, 2, 1150, 300},
    {"field bonus waits for the field card's hold", kGolem,
     [](BoardBuilder& b, Duel&) {
       b.spell(0, kFieldZone, card::kFieldSorcererSeraphTidal);
       b.field_code_of(card::kFieldSorcererSeraphTidal);
       b.link(0, 0, make_zone_ref(0, kFieldZone), LINK_CARD_HOLD_7);
     },
     2, 2, 850, 900},
    {"attribute card in force", kGolem, [](BoardBuilder& b, Duel&) { b.monster(1, 0, card::kRadiantUpUmbralDown); }, 2,
     2, 250, 700},
    {"three swaps of card 967 exchange ATK and DEF", kGolem,
     [](BoardBuilder& b, Duel&) {
       // Only an odd number of swaps shows: the first two cancel and the third turns 650 / 700
       // into 700 / 650.
       for (int i = 0; i < 3; ++i) b.card_link(0, 0, card::kAtkDefSwap);
     },
     2, 2, 700, 650},
    {"two swaps cancel", kGolem,
     [](BoardBuilder& b, Duel&) {
       for (int i = 0; i < 2; ++i) b.card_link(0, 0, card::kAtkDefSwap);
     },
     2, 2, 650, 700},
    {"halving by 428 takes the bonuses so far", kSylvan,
     [](BoardBuilder& b, Duel&) {
       // The equip bonus is already in the sum when the halving is applied: (1500 + 500) / 2 =
       // 1000. Halving just the printed ATK would give 750 + 500 = 1250.
       equip_spell(b, card::kEquipAtk500Burn);
       b.card_link(0, 0, card::kCoinDoubleOrHalveAtk, LINK_LINGERING, 0);
     },
     12, 2, 1000, 1200},
    {"bonuses after 428 still add", kSylvan,
     [](BoardBuilder& b, Duel&) {
       equip_spell(b, card::kEquipAtk500Burn);
       b.card_link(0, 0, card::kCoinDoubleOrHalveAtk, LINK_LINGERING, 0);
       // Added after the 428 link, so its 500 is not halved: (1500 + 500) / 2 + 500 = 1500. With
       // all bonuses summed before the halving the result would be 1250.
       b.card_link(0, 0, card::kQuickAtk500);
     },
     12, 2, 1500, 1200},
    {"ATK marker", kGolem, [](BoardBuilder& b, Duel&) { b.link(0, 0, 0x8000 | 123, LINK_LINGERING); }, 2, 2, 1230, 700},
    {"stats never fall below 0", kGolem, [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kAttackerLoses700); }, 2,
     2, 0, 700},
    {"halved by a hold of 1099", kGolem,
     [](BoardBuilder& b, Duel&) {
       b.spell(1, 6, card::kHalvesAttackerAtk);
       // The hold on the monster names the zone where 1099 lies. Only ATK is halved, 650 / 2 =
       // 325, and DEF stays 700.
       b.link(0, 0, make_zone_ref(1, 6), LINK_CARD_HOLD_6);
     },
     2, 2, 325, 700},
    {"protected monster ignores a spell equip", kInsect,
     [](BoardBuilder& b, Duel&) {
       // The protection follows from the active field code; this setup places no field card.
       b.field_code_of(card::kFieldFiendUpWyrmDown);
       equip_spell(b, card::kEquipAtk1000Recurs);
     },
     14, 3, 1250, 1050},
    {"protected monster takes a trap equip", kInsect,
     [](BoardBuilder& b, Duel&) {
       b.field_code_of(card::kFieldFiendUpWyrmDown);
       // The same protection lets a trap through: 1250 + 500 = 1750.
       equip_spell(b, card::kAttachTrapStopOrBoost);
     },
     14, 3, 1750, 1050},
    {"card 762 names the player whose monsters become type 10", kGolem,
     [](BoardBuilder& b, Duel&) {
       b.monster(1, 0, card::kFlipShuffleIntoFoeDeck);
       // The link lies on 762's own record in player 1's zone 0, not on the monster asked about.
       // Its last value names the player affected, here player 0.
       b.card_link(1, 0, card::kFlipShuffleIntoFoeDeck, 13, /*player=*/0);
     },
     10, 2, 650, 700},
    {"a later 1145 wins with its counter", kGolem,
     [](BoardBuilder& b, Duel&) {
       b.monster(1, 0, card::kFlipShuffleIntoFoeDeck);
       b.card_link(1, 0, card::kFlipShuffleIntoFoeDeck, 13, 0);
       // The counter holds the type to give, 13. This card is placed after the 762 link, so its
       // override is the newer one and beats type 10.
       b.spell(1, 5, card::kTypeForAll).counter = 13;
     },
     13, 2, 650, 700},
    {"a newer 1550 equip makes type 1", kGolem,
     [](BoardBuilder& b, Duel&) {
       b.monster(1, 0, card::kFlipShuffleIntoFoeDeck);
       b.card_link(1, 0, card::kFlipShuffleIntoFoeDeck, 13, 0);
       b.spell(1, 5, card::kTypeForAll).counter = 13;
       // Three overrides now compete, giving 10, 13 and 1 in the order they were made. The last
       // one wins, so the order of these calls is part of the test.
       equip_spell(b, card::kMakesSerpentKnight, 6);
     },
     1, 2, 650, 700},
    {"1448 changes the attribute", kGolem,
     [](BoardBuilder& b, Duel&) {
       // Here the counter holds the new attribute, 5. The type stays 2, which shows that the two
       // are changed separately.
       b.spell(0, 5, card::kAttributeChanger).counter = 5;
       b.equip(0, 0, 0, 5);
     },
     2, 5, 650, 700},
    {"hand size rule of 515", card::kHandFed,
     [](BoardBuilder& b, Duel&) {
       b.hand(0, {kGolem, kGolem});
     },
     7, 6, 1600, 1850},
    {"1118 weakens while the opponent has a monster", card::kDiesWhenNormalSummoned,
     [](BoardBuilder& b, Duel&) { b.monster(1, 3, kGolem); }, 20, 6, 500, 1200},
    // Lingering links that change ATK and DEF: flat, by the link's parameter,
    // only on an exemption link, or on the printed values.
    {"lingering 1016 raises DEF", kSylvan, [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kQuickDef500); }, 12, 2,
     1500, 1700},
    {"lingering 1075 raises ATK", kSylvan, [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kQuickAtk700); }, 12, 2,
     2200, 1200},
    {"lingering 1082 lowers DEF", kSylvan, [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kLose500DefThisTurn); },
     12, 2, 1500, 700},
    {"lingering 1203 by the die", kSylvan,
     [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kDieBoostsOwnMonsters, LINK_LINGERING, 3); }, 12, 2, 1800,
     1500},
    {"lingering 1204 by the die", kSylvan,
     [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kDieWeakensFoeMonsters, LINK_LINGERING, 2); }, 12, 2, 1300,
     1000},
    {"lingering 1513 by the count", kSylvan,
     [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kBanishForAtk300, LINK_LINGERING, 2); }, 12, 2, 2100, 1200},
    {"1255 lowers only on an exemption link", kSylvan,
     [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kFlipStealsUndead, LINK_LINGERING); }, 12, 2, 1500, 1200},
    {"1255 exemption lowers both", kSylvan,
     [](BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kFlipStealsUndead, LINK_EXEMPTION); }, 12, 2, 1000, 700},
    {"lingering 1112 doubles the printed ATK", kSylvan,
     [](BoardBuilder& b, Duel&) {
       equip_spell(b, card::kEquipAtk500Burn);
       // Doubling uses the printed ATK and leaves the equip bonus out: 2 * 1500 + 500 = 3500, not
       // 2 * (1500 + 500) = 4000.
       b.card_link(0, 0, card::kSelfDoubler);
     },
     12, 2, 3500, 1200},
    // 1254 gains 500 ATK and DEF by its flip (its use flag cleared) until its
    // position changes (the flag set again); face-up 1530 negates the gain.
    {"1254 before its flip", card::kWeakensItsDestroyer,
     [](BoardBuilder&, Duel& d) { zone_record(d, 0, 0).state |= zone_state::kUseFlag; }, 5, 5, 950, 1000},
    {"1254 after its flip", card::kWeakensItsDestroyer,
     [](BoardBuilder&, Duel& d) { zone_record(d, 0, 0).state &= ~zone_state::kUseFlag; }, 5, 5, 1450, 1500},
    {"1254 after its flip while flip effects are negated", card::kWeakensItsDestroyer,
     [](BoardBuilder& b, Duel& d) {
       zone_record(d, 0, 0).state &= ~zone_state::kUseFlag;
       // With the use flag cleared the monster would stand at 1450 / 1500; this card on the
       // opponent's side takes both gains of 500 away again.
       b.spell(1, 5, card::kFlipNegator);
     },
     5, 5, 950, 1000},
};

// Each case is named by what it shows, not by its place in the table.
INSTANTIATE_TEST_SUITE_P(Boards, CardStatsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StatsCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, so "equip 303" becomes
                           // "equip_303".
                           std::string name;
                           // The cast below matters because isalnum is undefined for a negative
                           // char.
                           for (const char c : std::string_view(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

class CardStatsQueriesTest : public testing::BoardTest {};

TEST_F(CardStatsQueriesTest, SpellZonesAndEmptyZonesGiveOnlyTheCard) {
  board.spell(0, 5, card::kEquipAtk1000Recurs);
  // For a spell zone only the card index is filled in; type 0 marks the rest as not computed. An
  // empty zone gives index 0 as well.
  const CardStats spell = zone_stats(duel, 0, 5);
  EXPECT_EQ(spell.card_index, index_of(card::kEquipAtk1000Recurs));
  EXPECT_EQ(spell.type, 0);
  EXPECT_EQ(spell.atk, 0);
  EXPECT_EQ(zone_stats(duel, 1, 3).card_index, 0);
}

TEST_F(CardStatsQueriesTest, LinkHolderAndMarks) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, card::kEquipAtk1000Recurs);
  board.equip(0, 0, 0, 5);
  // The link is stored on the monster's record, so the equip card's zone finds its monster only by
  // searching the records for a link that points back to it. Nothing points at zone 6, hence -1
  // below.
  EXPECT_EQ(zone_find_link_holder(duel, 0, 5), make_zone_ref(0, 0));
  EXPECT_EQ(zone_holder_link_kind(duel, 0, 5), LINK_EQUIP);
  EXPECT_EQ(zone_find_link_holder(duel, 0, 6), -1);

  board.spell(1, kFieldZone, card::kFieldSorcererSeraphTidal);
  EXPECT_EQ(zone_field_bonus_source(duel, 0, 0), 1);  // the active code is not looked at
  board.monster(1, 2, card::kRadiantUpUmbralDown);
  // The row of this card is {500, -400, 0, 0, 0, 0}, and attribute n reads entry n - 1. The
  // monster's attribute 2 finds -400, so the card applies; attribute 3 finds 0, so it does not.
  EXPECT_TRUE(zone_attribute_card_applies(duel, 0, 0, 1, 2));
  EXPECT_FALSE(zone_attribute_card_applies(duel, 1, 2, 1, 2));  // 491 itself is terra: no entry
}

}  // namespace
}  // namespace engine
