/*
 * Drives the cost machines of slot 4 through whole runs and checks the answer, the words shown,
 * and what was posted or requested. A test lays out a board, builds a ChainLink for a card, side
 * and location, then hands both to run_cost, with scripted inputs where a human has to act. The
 * link carries state out of the run: its work values, trigger type and owed flag are read back
 * afterwards. Several tests play more than one scenario, so the board is rebuilt wherever an
 * earlier payment or request would blur the next check. The last test sweeps the whole cost table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/cards/card_rule_table.h"
#include "effects/costs/costs.h"
#include "effects/targets/machines_fixture.h"
#include "engine/actions/board_words.h"
#include "engine/cards/card_names.h"
#include "engine/flow/player_requests.h"
#include "engine/state/zone_links.h"

namespace effects::testing {
namespace {

class CostTest : public MachineTest {
 protected:
  // The layout is shared, so changing it shifts several tests. The human's hand order matters: the
  // test of card 1324 points at index 0, which is refused, and then at index 1, which is taken as
  // the spell. The CPU's two monsters give card 303 something to tribute.
  void busy_board() {
    fresh_board()
        .hand(kHuman, {card::kNormalSorcerer650, card::kReviveFromEitherGrave, card::kNormalPyre1350})
        .hand(kCpu, {card::kNormalWyrm300, card::kDestroySpellZoneNonTrap})
        .grave(kHuman, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300})
        .grave(kCpu, {card::kNormalSorcerer1550, card::kNormalWyrm1350});
    board.monster(kHuman, 0, card::kFlipDestroysMonster);
    // The one face-down monster; the face-down refusal of kFlipSwapsControl is run from this zone.
    board.monster(kHuman, 1, card::kNormalSorcerer650, Pos::Defence, Face::Down);
    board.monster(kCpu, 0, card::kNormalSorcerer1550);
    board.monster(kCpu, 2, card::kNormalPyre1350, Pos::Defence);
  }
  int life(int player) const { return duel.rec.player(player).life_points; }
  // Types and data are parallel arrays, so one index must fill both. The count is raised last:
  // with two entries stored, the new one goes to index 2 and the count becomes 3.
  void collect_trigger(int type, u32 data) {
    TriggerList& list = duel.rec.triggers;
    const int n = trigger_list_count(list);
    list.types[static_cast<std::size_t>(n)] = static_cast<u8>(type);
    list.data[static_cast<std::size_t>(n)] = data;
    trigger_list_set_count(list, n + 1);
  }
};

TEST_F(CostTest, Card489OfTheCpuPaysOnlyWhenFarAheadAndTakesNothing) {
  struct Case {
    u16 own, other;
    int answer;
  };
  // The two cases differ only in the CPU's lead: 5000 against 3000 is 2000 ahead and accepted,
  // 4000 against 3000 is 1000 ahead and refused. The exact threshold between them is not pinned
  // here.
  for (const Case c : {Case{5000, 3000, 1}, Case{4000, 3000, -1}}) {
    busy_board();
    board.life(kCpu, c.own).life(kHuman, c.other);
    ChainLink link = link_of(card::kFlipPay2000Burn1000, kCpu, LOC_HAND);
    EXPECT_EQ(run_cost(card::kFlipPay2000Burn1000, link), c.answer) << c.own;
    EXPECT_EQ(life(kCpu), c.own);
  }
  busy_board();
  // The human is asked instead of judged by life totals: one quiet tick brings up the dialog, then
  // answer 1 pays and answer 0 drops the activation.
  ChainLink link = link_of(card::kFlipPay2000Burn1000, kHuman, LOC_HAND);
  EXPECT_EQ(run_cost(card::kFlipPay2000Burn1000, link, {wait(), answer(1)}), 1);
  EXPECT_EQ(message(), duel.cards().dlg_text(29));
  EXPECT_EQ(events_of(EVT_LP_LOSS), 1) << "2000 life points";
  busy_board();
  link = link_of(card::kFlipPay2000Burn1000, kHuman, LOC_HAND);
  EXPECT_EQ(run_cost(card::kFlipPay2000Burn1000, link, {wait(), answer(0)}), -1);
}

// For this card -1 does not mean that nothing was paid. After a battle destruction the machine
// posts its payment and then takes the link off the chain, so a caller cannot tell payment from
// refusal by the sign alone; the event count tells them apart.
TEST_F(CostTest, Card1405PaysThenLivesOnInAPlayerLinkAndLeavesTheChain) {
  busy_board();
  ChainLink link = link_of(card::kPayToReviveNextTurn, kCpu, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  link_set_trigger_type(link, TRIG_BATTLE_DESTROYED);
  EXPECT_EQ(run_cost(card::kPayToReviveNextTurn, link), -1);
  EXPECT_EQ(ticks, 3);
  EXPECT_GT(duel.rec.events.count, 0) << "1000 life points and the player link are posted";

  busy_board();
  // Exactly 1000 is the boundary: a payment that would use up the last life points is refused.
  board.life(kCpu, 1000);
  link = link_of(card::kPayToReviveNextTurn, kCpu, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  link_set_trigger_type(link, TRIG_BATTLE_DESTROYED);
  EXPECT_EQ(run_cost(card::kPayToReviveNextTurn, link), -1);
  EXPECT_EQ(duel.rec.events.count, 0) << "1000 life points or less: nothing is paid";

  // Same link, with life still at 1000: changing the trigger type alone turns -1 into 1, so the
  // life total plays no part for this trigger.
  link_set_trigger_type(link, TRIG_LEFT_FIELD);
  EXPECT_EQ(run_cost(card::kPayToReviveNextTurn, link), 1) << "only a battle destruction costs";
}

TEST_F(CostTest, Card303ScansTheTriggersForItsOwnDepartureAndKeepsTheLastType) {
  busy_board();
  ChainLink link = link_of(card::kEquipAtk1000Recurs, kCpu, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  // The handle is what the scan compares with each trigger's data. Entries 0 and 2 carry 0x35 and
  // match, entry 1 carries 0x12 and is passed over; the later match wins, so the link ends with
  // TRIG_SENT_TO_GRAVE.
  link_set_handle(link, 0x35);
  collect_trigger(TRIG_LEFT_FIELD, 0x35);
  collect_trigger(TRIG_BATTLE_DESTROYED, 0x12);
  collect_trigger(TRIG_SENT_TO_GRAVE, 0x35);
  EXPECT_EQ(run_cost(card::kEquipAtk1000Recurs, link), 1);
  EXPECT_EQ(link_trigger_type(link), TRIG_SENT_TO_GRAVE);
  EXPECT_EQ(req_kind(duel), REQ_TRIBUTE) << "the CPU has two monsters: it tributes one";

  busy_board();
  link = link_of(card::kEquipAtk1000Recurs, kHuman, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  link_set_handle(link, 0x35);
  // The sole entry belongs to another card, so the scan finds no match and the human is told why.
  // This needs the rebuilt board to start with an empty trigger list, since a leftover 0x35 would
  // match.
  collect_trigger(TRIG_LEFT_FIELD, 0x12);
  EXPECT_EQ(run_cost(card::kEquipAtk1000Recurs, link), -1);
  EXPECT_EQ(message(), duel.cards().dlg_text(263));
}

// Work value 1 says whether the part is carried out and work value 2 holds the count. The counts
// that fit are the levels 6 and 7 of the opponent's monsters; 7 is taken, and the run lasts 3
// ticks plus one for each of the 7 cards removed.
TEST_F(CostTest, Card1532OfTheCpuCountsAtMostTwelveAndRemovesThemTickByTick) {
  fresh_board().grave(
      kCpu, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer1550,
             card::kNormalWyrm1350, card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300,
             card::kNormalSorcerer1550, card::kNormalWyrm1350, card::kNormalSorcerer650, card::kNormalPyre1350,
             card::kNormalWyrm300, card::kNormalSorcerer1550, card::kNormalWyrm1350});
  board.monster(kHuman, 0, card::kNormalSorcerer1550);  // level 6
  board.monster(kHuman, 1, card::kNormalPsion2500);     // level 7
  ChainLink link = link_of(card::kBanishCountDestroys, kCpu, 2, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kBanishCountDestroys, link), 1);
  EXPECT_EQ(link_work(link, 1), 1);
  EXPECT_EQ(link_work(link, 2), 7) << "the largest count that meets an opponent's monster";
  EXPECT_EQ(ticks, 3 + 7);
  EXPECT_EQ(duel.rec.events.count >= 7, true);

  // Two cards in the graveyard allow counts up to 2, short of level 6. The answer is still 1, so
  // whoever resolves the effect must read work value 1 and not rely on the answer.
  fresh_board().grave(kCpu, {card::kNormalSorcerer650, card::kNormalPyre1350});
  board.monster(kHuman, 0, card::kNormalSorcerer1550);
  link = link_of(card::kBanishCountDestroys, kCpu, 2, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kBanishCountDestroys, link), 1);
  EXPECT_EQ(link_work(link, 1), 0) << "no count fits: the effect goes on without its part";
}

// A human paying card 1532 chooses how many graveyard monsters leave play:
// the words over the board say so, not that a monster is tributed.
TEST_F(CostTest, Card1532TellsAHumanToChooseTheMonstersToRemoveFromPlay) {
  fresh_board().grave(kHuman, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
  board.monster(kHuman, 2, card::kBanishCountDestroys);
  // This monster is level 6 and the graveyard holds three cards, so no count can meet it. The
  // human is asked all the same, whereas the CPU skips the part in such a position.
  board.monster(kCpu, 0, card::kNormalSorcerer1550);
  ChainLink link = link_of(card::kBanishCountDestroys, kHuman, 2, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kBanishCountDestroys, link, {}, 3), 0) << "the choice is still to come";
  EXPECT_NE(message().find("remove from play"), std::string::npos) << message();
  EXPECT_EQ(message().find("tribute"), std::string::npos) << message();
}

// The words a human reads while paying a cost say what the payment takes:
// a tribute, cards removed from play, life points and how many.
TEST_F(CostTest, TheWordsOfACostSayWhatItTakes) {
  struct Row {
    CardNumber card;
    int location;
    int kind;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they reach
    // the board through the parameter.
    void (*place)(BoardBuilder&);
    int ticks;  // quiet ticks up to the shown words
    // Searched for in every row, so it must not be null; the field after it may be null, which
    // skips that check.
    const char* shows;
    const char* never;
  };
  const Row rows[] = {
      // Costs whose words were wrong.
      {card::kPurgeFoeStrongMonsters, 5, SOURCE_CARD,
       [](BoardBuilder& b) {
         b.spell(kHuman, 5, card::kPurgeFoeStrongMonsters);
         b.monster(kHuman, 0, card::kNormalSorcerer650);
       },
       1, "monster to tribute", nullptr},
      {card::kTokenPerFreeZone, LOC_HAND, SOURCE_CARD,
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kHandDamageStopper); }, 1, "to tribute", " for "},
      {card::kPassedControlDrains300, 0, SOURCE_ON_FIELD,
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kPassedControlDrains300); }, 1,
       "Pay 500 life points to hand control of", nullptr},
      {card::kBanishForAtk300, 0, SOURCE_ON_FIELD,
       [](BoardBuilder& b) {
         b.grave(kHuman, {card::kNormalSorcerer650, card::kNormalPyre1350});
         b.monster(kHuman, 0, card::kBanishForAtk300);
       },
       1, "monsters to remove from play", "Choose a card"},
      {card::kBanishCountDestroys, 2, SOURCE_ON_FIELD,
       [](BoardBuilder& b) {
         b.grave(kHuman, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
         b.monster(kHuman, 2, card::kBanishCountDestroys);
         b.monster(kCpu, 0, card::kNormalSorcerer1550);
       },
       3, "remove from play", "tribute"},
      // A sample of the costs whose words were right.
      {card::kFlipPay2000Burn1000, LOC_HAND, SOURCE_CARD, [](BoardBuilder&) {}, 1, "Pay 2000 life points", nullptr},
      {card::kPayToReviveNextTurn, LOC_GRAVEYARD, SOURCE_OFF_FIELD, [](BoardBuilder&) {}, 1, "Pay 1000 life points",
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.card);
    fresh_board();
    row.place(board);
    ChainLink link = link_of(row.card, kHuman, row.location, row.kind);
    // With another trigger this card answers 1 without asking, and there would be no words to
    // check.
    if (row.card == card::kPayToReviveNextTurn) link_set_trigger_type(link, TRIG_BATTLE_DESTROYED);
    // No input is scripted and the run is cut off at the row's tick count, so 0 means that the
    // question is open and its words are still on display.
    EXPECT_EQ(run_cost(row.card, link, {}, row.ticks), 0) << "the answer is still to come";
    EXPECT_NE(message().find(row.shows), std::string::npos) << message();
    if (row.never) {
      EXPECT_EQ(message().find(row.never), std::string::npos) << message();
    }
  }
}

TEST_F(CostTest, Card660TributesAPointedMonsterAndACancelDropsIt) {
  fresh_board();
  board.monster(kHuman, 0, card::kNormalSorcerer650);  // umbral, 650 ATK: the card's filter takes it
  board.monster(kCpu, 0, card::kNormalSorcerer1550);
  ChainLink link = link_of(card::kPurgeFoeStrongMonsters, kHuman, 5);
  Snapshot before = snapshot();
  // Pointing at the opponent's monster does not pay: had it been accepted, the run would have
  // ended with 1 before the cancel was reached.
  EXPECT_EQ(run_cost(card::kPurgeFoeStrongMonsters, link, {wait(), pick(kCpu, 0), cancel()}), -1);
  EXPECT_EQ(message(), duel.cards().dlg_text(236)) << "the tribute is asked for";
  expect_unchanged(before);
  EXPECT_EQ(run_cost(card::kPurgeFoeStrongMonsters, link, {wait(), pick(kHuman, 0)}), 1);
  EXPECT_GT(duel.rec.events.count, 0) << "the tribute is posted";

  fresh_board();
  board.monster(kCpu, 0, card::kNormalSorcerer1550);
  link = link_of(card::kPurgeFoeStrongMonsters, kCpu, 5);
  EXPECT_EQ(run_cost(card::kPurgeFoeStrongMonsters, link), -1) << "nothing to tribute: the CPU cannot pay";
}

// Index 0 of the human's hand is a monster and index 1 a spell. The first pick leaves the machine
// waiting, so the next input decides: a cancel gives -1 with the board unchanged, the spell gives
// 1.
TEST_F(CostTest, Card1324DiscardsAPointedSpellOrIsDroppedByACancel) {
  busy_board();
  ChainLink link = link_of(card::kDiscardSpellBurn500, kHuman, 0, SOURCE_ON_FIELD);
  const Snapshot before = snapshot();
  EXPECT_EQ(run_cost(card::kDiscardSpellBurn500, link, {wait(), wait(), pick_hand(kHuman, 0), cancel()}), -1);
  expect_unchanged(before);
  EXPECT_EQ(run_cost(card::kDiscardSpellBurn500, link, {wait(), wait(), pick_hand(kHuman, 0), pick_hand(kHuman, 1)}),
            1);
  EXPECT_EQ(link_work(link, 1), 1);
  EXPECT_GT(duel.rec.events.count, 0) << "the spell is discarded";

  fresh_board().hand(kCpu, {card::kNormalWyrm300});
  link = link_of(card::kDiscardSpellBurn500, kCpu, 0, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kDiscardSpellBurn500, link), 1);
  // As with card 1532, an answer of 1 does not prove a payment; work value 1 tells whether the
  // discard took place.
  EXPECT_EQ(link_work(link, 1), 0) << "no spell in hand: the optional part is left out";
}

TEST_F(CostTest, CostsPaidAtOnceByTheCpuAndOwedByAHumanWithTargetsToChoose) {
  busy_board();
  ChainLink link = link_of(card::kPay1000DiscardFoeChoice, kCpu, LOC_HAND);  // 1000 life points
  EXPECT_EQ(run_cost(card::kPay1000DiscardFoeChoice, link), 1);
  EXPECT_EQ(duel.rec.events.count, 1);
  link = link_of(card::kDiscardTwoTurnFaceDown, kCpu, LOC_HAND);  // two discards through the request
  EXPECT_EQ(run_cost(card::kDiscardTwoTurnFaceDown, link), 1);
  EXPECT_EQ(req_kind(duel), REQ_DISCARD_FILTERED);
  EXPECT_EQ(req_player(duel), kCpu);

  // The rebuild also has to clear the CPU's discard request, or the check below that nothing is
  // pending would fail.
  busy_board();
  link = link_of(card::kDiscardTwoTurnFaceDown, kHuman, LOC_HAND);
  // An answer of 1 here means accepted, not yet paid: the flag is set and no request exists.
  // eff_pay_owed_cost then raises the request and clears the flag, so the debt is not collected
  // twice.
  EXPECT_EQ(run_cost(card::kDiscardTwoTurnFaceDown, link), 1);
  EXPECT_TRUE(link.info & chain_info::kCostOwed);
  EXPECT_FALSE(req_pending(duel));
  eff_pay_owed_cost(duel, link);
  EXPECT_TRUE(req_pending(duel));
  EXPECT_FALSE(link.info & chain_info::kCostOwed);

  link = link_of(card::kDiscardFiveWipeField, kHuman, LOC_HAND);  // no targets to choose: paid at once
  EXPECT_EQ(run_cost(card::kDiscardFiveWipeField, link), 1);
  EXPECT_FALSE(link.info & chain_info::kCostOwed);

  ChainLink set = link_of(card::kFlipSwapsControl, kHuman, 1);  // face down: it cannot pay
  EXPECT_EQ(run_cost(card::kFlipSwapsControl, set), -1);
}

TEST_F(CostTest, YesOrNoCostsTakeTheAnswerOfTheDialog) {
  busy_board();
  ChainLink link = link_of(card::kPassedControlDrains300, kHuman, 0, SOURCE_ON_FIELD);
  // The refusal runs first and must leave the event count at 0, so that the count of 1 after the
  // second run belongs to the accepted payment.
  EXPECT_EQ(run_cost(card::kPassedControlDrains300, link, {wait(), answer(0)}), -1);
  EXPECT_EQ(duel.rec.events.count, 0);
  EXPECT_EQ(run_cost(card::kPassedControlDrains300, link, {wait(), answer(1)}), 1);
  EXPECT_EQ(duel.rec.events.count, 1) << "500 life points";

  link = link_of(card::kGraveSummonDraw, kHuman, 6, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kGraveSummonDraw, link, {wait(), answer(0)}), -1);
  link = link_of(card::kGraveSummonDraw, kCpu, 6, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kGraveSummonDraw, link), 1);
}

// Every cost machine comes to an answer: a CPU side within a few ticks, a
// human who answers yes and cancels whatever he is pointing at; a human's
// dropped activation has paid nothing.
TEST_F(CostTest, EveryCostMachineAnswersForACpuSideAndForAHumanWhoCancels) {
  std::set<CardNumber> registered;
  for (const SlotCallback<CostFn>& entry : cost_slots()) {
    // insert reports false for a card number already in the set, which catches two machines
    // registered for one card.
    EXPECT_TRUE(registered.insert(entry.card).second) << entry.card;
    for (const int kind : {SOURCE_CARD, SOURCE_ON_FIELD, SOURCE_OFF_FIELD}) {
      SCOPED_TRACE(::testing::Message() << "card " << entry.card << " kind " << kind);
      busy_board();
      ChainLink link = link_of(entry.card, kCpu, LOC_HAND, kind);
      // Lets the card that costs only after a battle destruction go down its paying path instead
      // of answering at once.
      link_set_trigger_type(link, TRIG_BATTLE_DESTROYED);
      EXPECT_NE(run_cost(entry.card, link, {}, 20), 0) << "the CPU waited";

      // The CPU's run may have paid, so the human starts from a new board and the snapshot is
      // taken just before his run.
      busy_board();
      link = link_of(entry.card, kHuman, LOC_HAND, kind);
      link_set_trigger_type(link, TRIG_BATTLE_DESTROYED);
      const Snapshot before = snapshot();
      // Yes answers and cancels are mixed because the machines differ in what they wait for, a
      // dialog or a pointed card. Twelve ticks must be enough for an answer.
      const int result =
          run_cost(entry.card, link, {answer(1), answer(1), cancel(), answer(1), cancel(), cancel()}, 12);
      EXPECT_NE(result, 0) << "the human's cancel was not heard";
      // A positive result is not compared, since a paid cost may change the board.
      // kPayToReviveNextTurn is left out because it answers -1 after paying.
      if (result < 0 && entry.card != card::kPayToReviveNextTurn) expect_unchanged(before);
    }
  }
  // The sweep above sees only what cost_slots lists. This closes the other direction: a rule
  // record with a cost that is not in that list fails here instead of going unexercised.
  for (const CardRuleRecord& r : card_rule_table().records())
    if (r.cost) {
      EXPECT_TRUE(registered.count(r.card_id)) << r.card_id;
    }
}

}  // namespace
}  // namespace effects::testing
