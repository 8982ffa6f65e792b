#include "effects/filters/filters_fixture.h"
#include "engine/cards/card_names.h"

namespace effects::testing {
namespace {

class EquipRule : public FilterTest {
 protected:
  EquipRule() {
    board.monster(0, 0, card::kNormalSerpent1500);                               // serpent, umbral
    board.monster(0, 1, card::kEffectlessTonicTarget);                           // machine, radiant
    board.monster(0, 2, card::kNormalWyrm800);
    board.monster(0, 3, card::kNormalUndead1050);  // undead
    board.monster(0, 4, card::kNormalWyrm1350, Pos::Defence, Face::Down);
    board.monster(1, 0, card::kNormalSorcerer650);  // sorcerer, umbral
  }
  // The equip card standing in player 0's zone, and its link.
  ChainLink place_equip(CardNumber number, int zone = 5) {
    zone_clear(duel, 0, zone);
    board.spell(0, zone, number);
    ChainLink link = link_of(number, zone);
    link_set_handle(link, card_word_handle(zone_record(duel, 0, zone).card));
    return link;
  }
  int ok(const ChainLink& equip, int player, int zone) {
    return eff_equip_target_ok(duel, equip, make_zone_ref(player, zone));
  }
};

TEST_F(EquipRule, EachEquipCardHasItsNeed) {
  struct Case {
    CardNumber equip;
    int player, zone;
    int ok;
  };
  for (const Case& c : {
           Case{card::kEquipSerpent300, 0, 0, 1},
           Case{card::kEquipSerpent300, 0, 1, 0},  // serpents
           Case{card::kEquipUmbral400, 0, 0, 1},
           Case{card::kEquipUmbral400, 0, 1, 0},  // umbral
           Case{card::kEquipRadiant400, 0, 1, 1},
           Case{card::kEquipRadiant400, 0, 0, 0},  // radiant
           Case{card::kEquipNamedPairAtk500, 0, 2, 1},
           Case{card::kEquipNamedPairAtk500, 0, 0, 0},  // cards 61, 62, 1249
           Case{card::kNonUndeadLoses300PerTurn, 0, 0, 1},
           Case{card::kNonUndeadLoses300PerTurn, 0, 3, 0},  // anything but undead
           Case{card::kAttachTrapStopOrBoost, 0, 0, 1},
           Case{card::kAttachTrapStopOrBoost, 1, 0, 0},  // the equip card's own side
           Case{card::kEquipTakesFoeControl, 1, 0, 1},
           Case{card::kEquipTakesFoeControl, 0, 0, 0},  // the other side
           Case{card::kEquipAtk1000Recurs, 0, 0, 1},
           Case{card::kEquipAtk1000Recurs, 1, 0, 1},  // any monster: face up, in a monster zone
           Case{card::kEquipAtk1000Recurs, 0, 4, 0},
           Case{card::kEquipAtk1000Recurs, 1, 1, 0},
           Case{card::kEquipAtk1000Recurs, 0, 5, 0},
           Case{card::kEquipAtk1000Recurs, 1, 11, 0},
           Case{card::kMilledReturnsToDeck, 0, 0, 0},  // a card with no equip rule
       }) {
    SCOPED_TRACE(::testing::Message() << c.equip << " on " << c.player << "/" << c.zone);
    const ChainLink equip = place_equip(c.equip);
    EXPECT_EQ(ok(equip, c.player, c.zone), c.ok);
    // The equip cards' filter adds only the target test.
    if (c.equip != card::kMilledReturnsToDeck) {
      EXPECT_EQ(ask(equip, make_zone_ref(c.player, c.zone)), c.ok);
    }
  }
}

TEST_F(EquipRule, OwnTypeChangeLeftOut) {
  // Card 1550 needs a serpent and turns its monster into a knight (type 1).
  const ChainLink changer = place_equip(card::kMakesSerpentKnight);
  board.equip(0, 0, 0, 5);
  EXPECT_EQ(ok(changer, 0, 0), 1);
  const ChainLink other = place_equip(card::kEquipSerpent300, 6);  // needs a serpent too
  EXPECT_EQ(ok(other, 0, 0), 0);
  EXPECT_EQ(ok(place_equip(card::kEquipKnight300, 7), 0, 0), 1);  // needs a knight
}

TEST_F(EquipRule, Card71TakesOneFreeCard277OfItsSide) {
  board.monster(0, 1, card::kMonsterEquipHost);
  board.monster(1, 1, card::kMonsterEquipHost);
  const ChainLink from_hand = link_of(card::kCountingEquipMonster);
  EXPECT_EQ(ok(from_hand, 0, 1), 1);
  EXPECT_EQ(ok(from_hand, 1, 1), 0);
  EXPECT_EQ(ok(from_hand, 0, 0), 0);
  board.spell(0, 5, card::kCountingEquipMonster);
  board.equip(0, 1, 0, 5);
  EXPECT_EQ(ok(from_hand, 0, 1), 0);
}

TEST_F(EquipRule, PartnerHeldCardsTakeAnotherFreePartner) {
  board.monster(0, 1, card::kAbsorbsFoeMonster);
  board.monster(0, 2, card::kAbsorbsFoeMonster);
  board.monster(1, 1, card::kAbsorbsFoeMonster);
  board.spell(0, 5, card::kHoldsAttachedFoe);  // placed as an equip, held by the partner link of (0, 2)
  board.link(0, 2, make_zone_ref(0, 5), LINK_PARTNER);
  EXPECT_EQ(zone_can_equip_to(duel, 0, 5, 0, 1), 1);
  EXPECT_EQ(zone_can_equip_to(duel, 0, 5, 0, 2), 0);  // holds a partner already
  EXPECT_EQ(zone_can_equip_to(duel, 0, 5, 1, 1), 0);  // the other side
  EXPECT_EQ(zone_can_equip_to(duel, 0, 5, 0, 0), 0);  // not a partner card
  // Without the partner link the equip-target rule decides: 730 has none.
  zone_record(duel, 0, 2).link_count = 0;
  EXPECT_EQ(zone_can_equip_to(duel, 0, 5, 0, 1), 0);
  EXPECT_EQ(zone_can_equip_to(duel, 0, 6, 0, 1), 0);  // an empty zone equips nothing
  board.spell(0, 6, card::kEquipAtk1000Recurs);
  EXPECT_EQ(zone_can_equip_to(duel, 0, 6, 0, 1), 1);
}

TEST_F(EquipRule, Card1074MovesAnEquipToAnotherMonster) {
  place_equip(card::kEquipSerpent300);  // serpents only
  board.equip(0, 0, 0, 5);
  const ChainLink mover = link_of(card::kMoveEquipCard);
  EXPECT_EQ(ask(mover, make_zone_ref(0, 5)), 0);  // its holder is the only serpent
  board.monster(1, 2, card::kNormalSerpent1500);
  EXPECT_EQ(ask(mover, make_zone_ref(0, 5)), 1);
  // Still being activated and held by nobody: two serpents are needed, and
  // there are two.
  zone_record(duel, 0, 0).link_count = 0;
  zone_record(duel, 0, 5).zone_flags |= zone_flag::kEffectsPending;
  EXPECT_EQ(ask(mover, make_zone_ref(0, 5)), 1);
  zone_clear(duel, 1, 2);
  EXPECT_EQ(ask(mover, make_zone_ref(0, 5)), 0);
  // A card that does not stay attached is never moved.
  board.spell(0, 6, card::kMilledReturnsToDeck);
  EXPECT_EQ(ask(mover, make_zone_ref(0, 6)), 0);
}

}  // namespace
}  // namespace effects::testing
