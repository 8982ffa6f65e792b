// Card-number classes and the permission predicates with their hints.
#include "engine/cards/card_names.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/state/board_fixture.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_stats.h"

namespace engine {
namespace {

using testing::BoardTest;
using testing::Face;
using testing::Pos;

constexpr CardNumber kGolem = card::kNormalSorcerer650;  // level 2, 650 ATK

// Adds to the shared board fixture direct access to the recorded hints, since most tests below
// check both an answer and the hints it leaves behind.
class CardRulesTest : public BoardTest {
 protected:
  // Returns the recorder's own vector by reference, so a test can clear it between two questions
  // and then see just the hints of the second one.
  std::vector<int>& shown() { return hints.hints; }
};

TEST_F(CardRulesTest, SameNameIsSymmetric) {
  // The first two pairs appear in both orders, because a lookup that knows just one direction
  // would pass with one order. The last two rows are unrelated cards and guard against an answer
  // that is always true.
  const struct {
    CardNumber a, b;
    bool same;
  } cases[] = {{card::kEffectlessComboBruteReprint, card::kEffectlessComboBruteTwin, true},
               {card::kEffectlessComboBruteTwin, card::kEffectlessComboBruteReprint, true},
               {card::kFusionSummonSpell, card::kFusionSummonSpellAlt, true},
               {card::kFusionSummonSpellAlt, card::kFusionSummonSpell, true},
               {card::kHandDamageStopperReprint, card::kHandDamageStopper, true},
               {card_second_printing(card::kNormalSorcerer650), card::kNormalSorcerer650, true},
               {card::kNormalSorcerer650, card::kNormalPyre1350, false},
               {card::kEffectlessComboBrute, card::kHandDamageStopper, false}};
  for (const auto& c : cases) EXPECT_EQ(card_number_same_name(c.a, c.b), c.same) << c.a << " " << c.b;
  // The second printing of card 3 is no card of this card set: no index, not the same card.
  EXPECT_FALSE(card_same_name(duel, index_of(card::kFusionSummonSpell),
                              duel.cards().number_to_index(card_second_printing(card::kNormalWyrm300))));
  EXPECT_TRUE(card_same_name(duel, index_of(card::kFusionSummonSpell), index_of(card::kFusionSummonSpellAlt)));
}

TEST_F(CardRulesTest, CardClasses) {
  // The same card gives opposite answers for 1 and 0 in the last argument, so these two lines
  // together pin the effect of that argument.
  EXPECT_FALSE(card_has_flip_effect(duel, index_of(card::kFlipSwapsControl), 1));
  EXPECT_TRUE(card_has_flip_effect(duel, index_of(card::kFlipSwapsControl), 0));
  EXPECT_TRUE(card_is_fusion_monster(duel, index_of(card::kAbsorbsFoeMonster)));
  EXPECT_TRUE(card_is_special_summon_only(duel, index_of(card::kAbsorbsFoeMonster)));
  EXPECT_FALSE(card_is_special_summon_only(duel, index_of(kGolem)));
  EXPECT_TRUE(card_is_effect_monster(duel, index_of(card::kAbsorbsFoeMonster)));  // listed although a fusion monster
  EXPECT_TRUE(card_is_equip_card(duel, index_of(card::kMakesSerpentKnight)));
  // The card stays the same and the step number changes: 14 admits it and 13 does not, so the
  // answer must depend on the step as well as on the card.
  EXPECT_TRUE(card_allowed_in_restricted_step(duel, index_of(card::kGain1000OnDamage), 14));
  EXPECT_FALSE(card_allowed_in_restricted_step(duel, index_of(card::kGain1000OnDamage), 13));
}

TEST_F(CardRulesTest, PlayBlockedByLinkOnPlayerZeroOnly) {
  // The predicate takes no player. A link on player 1's record must change nothing, and the same
  // link on player 0's record then blocks the monster and the other card alike.
  board.card_link(1, kPlayerRecordZone, card::kSpellTrapLock);
  EXPECT_FALSE(card_play_blocked(duel, index_of(kGolem)));
  board.card_link(0, kPlayerRecordZone, card::kSpellTrapLock);
  EXPECT_TRUE(card_play_blocked(duel, index_of(kGolem)));
  EXPECT_TRUE(card_play_blocked(duel, index_of(card::kFirstLetter)));
}

TEST_F(CardRulesTest, PositionChangeRefusalsAndTheirHints) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. Whatever they change
    // has to come in through the two parameters.
    void (*setup)(testing::BoardBuilder&, Duel&);
    bool allowed;
    std::vector<int> hints;
  };
  const Case cases[] = {
      {"free", [](testing::BoardBuilder&, Duel&) {}, true, {}},
      {"placed this turn wins over a lock",
       [](testing::BoardBuilder& b, Duel& d) {
         // Both reasons for a refusal are set here and one hint is expected, which fixes the order
         // of the checks: the flag of the zone is reported ahead of the lock.
         zone_record(d, 0, 0).zone_flags |= zone_flag::kPositionLockedThisTurn;
         b.card_link(0, kPlayerRecordZone, card::kPositionFreeze);
       },
       false,
       {HINT_PLACED_OR_ATTACKED}},
      {"locked by a player link",
       [](testing::BoardBuilder& b, Duel&) { b.card_link(0, kPlayerRecordZone, card::kPositionFreeze); },
       false,
       {HINT_POSITION_LOCKED}},
      {"locked by a card link",
       [](testing::BoardBuilder& b, Duel&) { b.card_link(0, 0, card::kDefendsAfterAttack); },
       false,
       {HINT_POSITION_LOCKED}},
      {"sealed", [](testing::BoardBuilder& b, Duel&) { b.spell(1, 5, card::kNameSealer); }, false, {HINT_NAME_SEALED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own duel and recorder, so links and hints cannot leak into the next case.
    // The fixture's duel stays untouched, which the last two checks of this test rely on.
    Duel d;
    testing::RecordingHints h;
    d.io.cards = &testing::real_cards();
    d.io.hints = &h;
    testing::BoardBuilder b(d);
    b.monster(0, 0, kGolem);
    // Runs after the monster is placed, so the flags and links it adds belong to an occupied zone.
    c.setup(b, d);
    EXPECT_EQ(zone_can_change_position(d, 0, 0), c.allowed);
    EXPECT_EQ(h.hints, c.hints);
  }
  // An empty zone is refused silently: the answer is false and no hint is recorded.
  EXPECT_FALSE(zone_can_change_position(duel, 0, 3));
  EXPECT_TRUE(shown().empty());
}

TEST_F(CardRulesTest, HintsGoOnlyToTheLocalPlayer) {
  board.monster(1, 0, kGolem).zone_flags |= zone_flag::kPositionLockedThisTurn;
  EXPECT_FALSE(zone_can_change_position(duel, 1, 0));
  EXPECT_TRUE(shown().empty());
  // The refusal is the same before and after. Setting this bit makes player 1 the local player,
  // and the hint that was held back now appears.
  duel.rec.duel_mode |= duel_mode::kLocalPlayer;
  EXPECT_FALSE(zone_can_change_position(duel, 1, 0));
  EXPECT_EQ(shown(), std::vector<int>{HINT_PLACED_OR_ATTACKED});
}

TEST_F(CardRulesTest, AttackCosts) {
  board.monster(0, 0, card::kTributeToAttack);
  EXPECT_FALSE(zone_attack_allowed(duel, 0, 0, true));  // no monster to tribute: refused without a hint
  EXPECT_TRUE(shown().empty());
  // A second monster can serve as the tribute, so the same attack that was refused above is now
  // allowed.
  board.monster(0, 1, kGolem);
  EXPECT_TRUE(zone_attack_allowed(duel, 0, 0, true));

  board.monster(0, 2, card::kCostlyAttacker);
  // 1000 life points are refused and 1001 are enough, so the attacker must have strictly more than
  // 1000. The check on the hints compares the whole list, so the tribute questions above must have
  // recorded nothing.
  board.life(0, 1000);
  EXPECT_FALSE(zone_attack_allowed(duel, 0, 2, true));
  EXPECT_EQ(shown(), std::vector<int>{HINT_CANNOT_ATTACK});
  board.life(0, 1001);
  EXPECT_TRUE(zone_attack_allowed(duel, 0, 2, true));
  EXPECT_TRUE(zone_attack_allowed(duel, 0, 2, false));
}

// The cards that keep a monster from attacking where they lie, asked with
// the board's census in force (which passes over the ones it lacks) and
// without it: the same answer and hints, with the card and without.
TEST_F(CardRulesTest, AttackRestrainersSeenWithAndWithoutTheCensus) {
  const struct {
    const char* name;
    CardNumber card;
    int side;        // whose spell zone holds it
    u16 life;        // the attacker's life points
    bool type_lock;  // the card names the attacker's type
  } cases[] = {
      {"1323: level 4 or more", card::kHighLevelAttackBan, 1, 8000, false},
      {"1131: 1500 ATK or more", card::kStrongAttackBan, 0, 8000, false},
      {"1230: no monster attacks", card::kTimedAttackBan, 1, 8000, false},
      {"1066: the attack's toll", card::kAttackToll, 1, 500, false},
      {"1063: a deck too thin", card::kMillOnAttack, 1, 8000, false},
      {"1146: the named type", card::kTypeCannotAttack, 1, 8000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round without the card is the control: the attack must be allowed there, so a refusal in
    // the other round comes from the card and not from the life points or the monster.
    for (const bool with_card : {false, true}) {
      // Clears the records but leaves the card table and the hint recorder of the duel connected,
      // so the loop can go on using the fixture.
      duel.rec = DuelRecords{};
      testing::BoardBuilder b(duel);
      b.monster(0, 0, card::kNormalSeraph1700);  // level 4, 1700 ATK
      b.life(0, c.life);
      if (with_card) {
        ZoneRecord& z = b.spell(c.side, 5, c.card);
        // The lock keeps the type it names in its counter. The attacker must already be in place,
        // because its type is read from the board here.
        if (c.type_lock) z.counter = static_cast<u16>(zone_get_type(duel, 0, 0));
      }
      for (const bool full : {false, true}) {
        shown().clear();
        // Asked before the census scope exists, so this answer and its hints are the reference for
        // the second question.
        const bool plain = zone_attack_allowed(duel, 0, 0, full);
        const std::vector<int> plain_hints = shown();
        shown().clear();
        // Lives until the end of this round of the loop, so the next plain question is again asked
        // without this census.
        const BoardCensusScope census(duel);
        EXPECT_EQ(zone_attack_allowed(duel, 0, 0, full), plain) << full;
        EXPECT_EQ(shown(), plain_hints) << full;
        if (!with_card) {
          EXPECT_TRUE(plain) << full;
        }
      }
      if (with_card) {
        // A refusal is demanded for the full question alone. With the argument false, the loop
        // above just requires both ways of asking to agree.
        EXPECT_FALSE(zone_attack_allowed(duel, 0, 0, true));
      }
    }
  }
}

// A monster equipped with card 1058 draws every attack on its side, seen
// with the board's census in force and without it.
TEST_F(CardRulesTest, TheMonsterEquippedWithCard1058DrawsTheAttacks) {
  for (const bool equipped : {false, true}) {
    SCOPED_TRACE(equipped);
    duel.rec = DuelRecords{};
    testing::BoardBuilder b(duel);
    b.monster(0, 0, card::kNormalSeraph1700);
    b.monster(1, 0, kGolem);
    b.monster(1, 1, kGolem);
    if (equipped) {
      b.spell(1, 5, card::kAttackMagnet);
      // Ties the card in player 1's zone 5 to the monster in zone 1. Zone 0 is therefore the
      // target that must become unreachable, while zone 1 stays open in all four rounds.
      b.equip(1, 1, 1, 5);
    }
    for (const bool census : {false, true}) {
      // The optional lets the scope start under a condition and still last for both questions. A
      // scope declared inside the if would end before they are asked.
      std::optional<BoardCensusScope> scope;
      if (census) scope.emplace(duel);
      EXPECT_EQ(zone_can_attack_target(duel, 0, 0, 1, 0), !equipped) << census;
      EXPECT_TRUE(zone_can_attack_target(duel, 0, 0, 1, 1)) << census;
    }
  }
}

TEST_F(CardRulesTest, SecondAttackOfTheDoubleAttacker) {
  board.monster(0, 3, card::kAttacksTwice);
  // The first attack leaves the mask at 0, so the monster may attack again. The second sets bit 3
  // of the mask, 1 << 3 = 8, and ends its attacks.
  zone_mark_attacked(duel, 0, 3);
  EXPECT_EQ(duel.rec.player(0).attacked_mask, 0);
  EXPECT_TRUE(zone_can_attack(duel, 0, 3, true));
  zone_mark_attacked(duel, 0, 3);
  EXPECT_EQ(duel.rec.player(0).attacked_mask, 1 << 3);
  EXPECT_FALSE(zone_can_attack(duel, 0, 3, true));
}

TEST_F(CardRulesTest, AttackerLimitedByCard1538OnlyThroughItsLink) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, card::kNormalPyre1350);
  board.spell(1, 5, card::kOneAttackerEach);
  EXPECT_TRUE(zone_attack_allowed(duel, 0, 0, true));
  EXPECT_TRUE(zone_attack_allowed(duel, 0, 1, true));
  // The card lying in the zone limits nobody, as the two checks above show. The link on player 0's
  // record carries the handle of the card in zone 1, and from then on that monster alone of the
  // two may attack.
  board.card_link(0, kPlayerRecordZone, card::kOneAttackerEach, LINK_LINGERING,
                  card_word_handle(zone_record(duel, 0, 1).card));
  EXPECT_FALSE(zone_attack_allowed(duel, 0, 0, true));
  EXPECT_TRUE(zone_attack_allowed(duel, 0, 1, true));
}

TEST_F(CardRulesTest, AttackPositionAndFaceRules) {
  board.monster(0, 0, kGolem, Pos::Defence);
  board.monster(0, 1, kGolem, Pos::Attack, Face::Down);
  board.monster(0, 2, card::kDefenceAttacker, Pos::Defence);
  EXPECT_FALSE(zone_can_attack(duel, 0, 0, true));
  EXPECT_FALSE(zone_can_attack(duel, 0, 1, true));
  EXPECT_TRUE(zone_can_attack(duel, 0, 2, true));
  // The monster that may attack from defence position is still stopped by the flag, so that
  // exception does not override it.
  zone_record(duel, 0, 2).zone_flags |= zone_flag::kCannotAttack;
  EXPECT_FALSE(zone_can_attack(duel, 0, 2, true));
}

TEST_F(CardRulesTest, TributesOfTheOpponentNeedItsLink) {
  board.monster(0, 0, kGolem);
  board.monster(1, 0, kGolem);
  board.monster(1, 1, card::kTidalToken);
  EXPECT_EQ(zone_count_tributes(duel, 0, 0xFFFF), 1);
  // The link sits on player 1's monster in zone 0 and names player 0 as the one who may use it.
  // The count rises from 1 to 2, and the token in zone 1 is not added.
  board.card_link(1, 0, card::kTributeLoan, LINK_LINGERING, /*player=*/0);
  EXPECT_EQ(zone_count_tributes(duel, 0, 0xFFFF), 2);
  // The last argument names a zone to leave out: without player 0's own monster the count drops
  // from 2 to 1. The 0xFFFF used above leaves neither monster out.
  EXPECT_EQ(zone_count_tributes(duel, 0, make_zone_ref(0, 0)), 1);
  EXPECT_TRUE(zone_can_tribute(duel, 1, 1, 1));
  // The token can be tributed in general but not for a summon, so the two questions must stay
  // separate.
  EXPECT_FALSE(zone_can_tribute_for_summon(duel, 1, 1, 1));
}

TEST_F(CardRulesTest, SummonPermissions) {
  EXPECT_TRUE(duel_normal_summon_allowed(duel, 0));
  // The permissions are independent: a ban on normal summons leaves setting and special summons
  // open, and a later ban on special summons for player 0 does not reach player 1.
  duel.rec.player(0).status_flags() |= status_flag::kCannotNormalSummon;
  EXPECT_FALSE(duel_normal_summon_allowed(duel, 0));
  EXPECT_TRUE(duel_set_allowed(duel, 0));
  EXPECT_TRUE(duel_special_summon_allowed(duel, 0));
  duel.rec.player(0).status_flags() |= status_flag::kCannotSpecialSummon;
  EXPECT_FALSE(duel_special_summon_allowed(duel, 0));
  EXPECT_TRUE(duel_special_summon_allowed(duel, 1));
}

TEST_F(CardRulesTest, DirectAttacks) {
  board.monster(0, 0, kGolem);
  EXPECT_TRUE(zone_can_attack_directly(duel, 0, 0));
  board.monster(1, 4, card::kSanctumUnattackable);
  EXPECT_FALSE(zone_can_attack_directly(duel, 0, 0));
  // With this field in force the monster no longer stands in the way of a direct attack, yet it
  // still cannot be chosen as a target itself.
  board.field_code_of(card::kFieldFiendUpWyrmDown);
  EXPECT_TRUE(zone_can_attack_directly(duel, 0, 0));
  EXPECT_FALSE(zone_can_attack_target(duel, 0, 0, 1, 4));
}

}  // namespace
}  // namespace engine
