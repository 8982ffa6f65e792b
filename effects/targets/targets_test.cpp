/*
 * Checks how target machines fill a chain link's target list, at once for a CPU side and from
 * scripted ticks of input for a human. The usual path is a board, a link made by link_of,
 * run_target driving the card's machine, and then a look at the link's words, the posted events or
 * the message. A positive answer can come with an empty list, so the count is checked apart from
 * the answer. A dropped activation is compared with a snapshot taken before the run. The last test
 * matches the registered machines against the card rule table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "effects/cards/card_rule_table.h"
#include "effects/targets/machines_fixture.h"
#include "effects/targets/targets.h"
#include "engine/actions/battle.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/player_requests.h"

namespace effects::testing {
namespace {

// The fixture for the tests below; it adds one shared crowded board to what MachineTest offers.
class TargetTest : public MachineTest {
 protected:
  // Both sides with monsters, set and face-up cards, hands and graveyards.
  void busy_board() {
    // Later tests rely on the gaps as much as on the cards: the human's monster zones 2 to 4 and
    // the CPU's 1, 3 and 4 stay free. A monster added here would shift the zones expected of card
    // 1320 and the picks on empty zones.
    fresh_board()
        .hand(kHuman, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kReviveFromEitherGrave})
        .hand(kCpu, {card::kNormalWyrm300, card::kTributeLevelUpPyre})
        .grave(kHuman, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300,
                        card::kNormalSorcerer1550, card::kNormalWyrm1350})
        .grave(kCpu, {card::kNormalSorcerer650, card::kNormalSorcerer1550});
    board.monster(kHuman, 0, card::kFlipDestroysMonster);
    // A face-down monster, so that filters and masks asking for a face-up card have something to
    // refuse on this side.
    board.monster(kHuman, 1, card::kNormalSorcerer650, Pos::Defence, Face::Down);
    board.monster(kCpu, 0, card::kNormalSorcerer1550);
    board.monster(kCpu, 2, card::kNormalPyre1350, Pos::Defence);
    board.spell(kHuman, 5, card::kEquipSerpent300, Face::Down);
    board.spell(kCpu, 7, card::kDestroySpellZoneNonTrap, Face::Down);
    board.spell(kCpu, 8, card::kNameSealer);
  }
};

// The word is built for a zone that holds a card, so its handle can be compared with that of the
// zone's record.
TEST_F(TargetTest, TargetWordsCarryTheCardsHandleAndALinkHoldsAtMostFive) {
  busy_board();
  ChainLink link{};
  const TargetWord word = eff_zone_target_word(duel, kCpu, 2);
  EXPECT_EQ(target_word_player(word), kCpu);
  EXPECT_EQ(target_word_zone(word), 2);
  EXPECT_EQ(target_word_handle(word), card_word_handle(zone_record(duel, kCpu, 2).card));
  // eff_add_target returns the count before the store, so the first word gives 0 and the fifth
  // gives 4.
  for (int i = 0; i < kChainTargetCapacity; ++i) EXPECT_EQ(eff_add_target(link, word), i);
  EXPECT_EQ(eff_add_target(link, word), -1) << "a sixth word would overwrite the trigger data";
  // The link began zeroed, so a zero here shows that the refused sixth word did not spill into the
  // field named in the message above.
  EXPECT_EQ(link.data, 0u);
  EXPECT_TRUE(eff_has_target(link, kCpu, 2));
  EXPECT_FALSE(eff_has_target(link, kHuman, 2));
}

// Each pointer mask is tried on the same eight places, and the expected answers are written as a
// string of y and n.
TEST_F(TargetTest, PointerMasksPassTheCardsTheirHalvesName) {
  fresh_board().hand(kHuman, {card::kNormalSorcerer650});
  board.monster(kHuman, 0, card::kFlipDestroysMonster);                                // face-up attack
  board.monster(kHuman, 1, card::kNormalSorcerer650, Pos::Defence, Face::Down);        // face-down defence
  board.monster(kCpu, 0, card::kNormalSorcerer1550, Pos::Defence);                      // face-up defence
  board.spell(kHuman, 5, card::kEquipSerpent300, Face::Down);                      // set
  board.spell(kHuman, 6, card::kReviveFromEitherGrave);                                 // face-up spell
  board.spell(kCpu, 7, card::kPurgeFoeStrongMonsters);                                    // face-up trap
  struct Place {
    int player, location, index;
  };
  // The order here fixes the meaning of the columns in the strings below. Spell places are given
  // as a row index, so zone 5 of the board is index 0 and zone 7 is index 2. The last place is an
  // empty monster zone, which even the widest mask must refuse.
  const Place places[] = {{0, LOC_MONSTER_ZONE, 0}, {0, LOC_MONSTER_ZONE, 1}, {1, LOC_MONSTER_ZONE, 0},
                          {0, LOC_SPELL_ZONE, 0},   {0, LOC_SPELL_ZONE, 1},   {1, LOC_SPELL_ZONE, 2},
                          {0, LOC_HAND, 0},         {1, LOC_MONSTER_ZONE, 3}};
  struct Case {
    const char* name;
    u32 pointer;
    const char* passes;  // one character per place
  };
  // Reading one row: kSetSpellTrap is 0x2 on both halves and expects "nnnynnnn", so it passes
  // place 3, the set equip card, and refuses the face-down monster at place 1. kOwnMonster has no
  // bits in its high half, so place 2 on the CPU's side fails although a monster stands there.
  const Case cases[] = {
      {"any monster", mask::kAnyMonster, "yyynnnnn"},      {"face-up monster", mask::kFaceUpMonster, "ynynnnnn"},
      {"own monster", mask::kOwnMonster, "yynnnnnn"},      {"own face-up", mask::kOwnFaceUpMonster, "ynnnnnnn"},
      {"other monster", mask::kOtherMonster, "nnynnnnn"},  {"set card", mask::kSetSpellTrap, "nnnynnnn"},
      {"spell/trap row", mask::kSpellTrapRow, "nnnyyynn"}, {"anything", mask::kAnything, "yyyyyyyn"},
      {"own hand", mask::kOwnHand, "nnnnnnyn"},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < std::size(places); ++i) {
      const Place& p = places[i];
      // The mask's halves are read from the local player's side, so the own-side rows expect y for
      // player 0 alone.
      EXPECT_EQ(req_location_matches(duel, p.player, p.location, p.index, c.pointer), c.passes[i] == 'y')
          << c.name << " at place " << i;
    }
  }
}

TEST_F(TargetTest, AHumanPicksOneTargetByPointingAndConfirming) {
  busy_board();
  ChainLink link = link_of(card::kFlipDestroysMonster, kHuman, 0);
  // Tick by tick: nothing, a confirm on the human's empty zone 3, the pointer on the CPU's zone 2
  // without a confirm, then the same zone confirmed. The fourth tick alone may record a target,
  // and it ends the run.
  EXPECT_EQ(run_target(card::kFlipDestroysMonster, link,
                       {wait(), pick(kHuman, 3), Input{.point_player = kCpu, .point_location = 0, .point_index = 2},
                        pick(kCpu, 2)}),
            1);
  EXPECT_EQ(ticks, 4) << "an empty zone and an unconfirmed pointer are no pick";
  EXPECT_NE(message().find(std::string(duel.cards().dlg_text(109))), std::string::npos) << "card 500's prompt";
  ASSERT_EQ(targets(link), std::vector<ZoneRef>{make_zone_ref(kCpu, 2)});
  EXPECT_EQ(target_word_handle(link.targets[0]), card_word_handle(zone_record(duel, kCpu, 2).card));
  // One pick gives one highlight; the refused and the unconfirmed ticks must add none.
  EXPECT_EQ(events_of(EVT_CARD_HIGHLIGHT), 1);
}

// The four cards differ in how many targets they take and in what they ask, yet they get the same
// script. The two answers come before the cancel, so a machine that opens a dialog first can still
// move on to a later step.
TEST_F(TargetTest, AHumansCancelAtAnyTargetStepDropsTheActivationAndChangesNothing) {
  busy_board();
  for (const CardNumber number :
       {card::kFlipDestroysMonster, card::kDestroyTwoOwnOneFoe, card::kHalveAndShareAtk, card::kFlipBouncesUpToTwo}) {
    SCOPED_TRACE(number);
    ChainLink link = link_of(number, kHuman, LOC_HAND);
    // Taken after link_of and before the first tick, so that whatever the machine changes shows up
    // in the comparison.
    const Snapshot before = snapshot();
    EXPECT_EQ(run_target(number, link, {answer(1), answer(1), cancel()}), -1);
    expect_unchanged(before);
    // The list must be empty as well: a word left behind by a dropped activation would not show in
    // the board snapshot.
    EXPECT_EQ(link_target_count(link), 0);
  }
}

TEST_F(TargetTest, TheCpuTakesTheOpponentsStrongestByAtkOrDef) {
  busy_board();
  // Placed in defence position on purpose: the CPU must still choose it, although the human also
  // has a face-up attacker in zone 0.
  board.monster(kHuman, 3, card::kNormalPsion2500, Pos::Defence);  // 2500/2300: the highest
  ChainLink link = link_of(card::kFlipDestroysMonster, kCpu, LOC_HAND);
  EXPECT_EQ(run_target(card::kFlipDestroysMonster, link), 1);
  EXPECT_EQ(ticks, 1) << "a CPU side never waits";
  EXPECT_EQ(targets(link), std::vector<ZoneRef>{make_zone_ref(kHuman, 3)});
}

// Pins down the sign rules of cpu_pick_zone_by_stats on four monsters, two of them equal so that
// ties are covered.
TEST_F(TargetTest, ZoneByStatsFollowsItsSigns) {
  fresh_board();
  board.monster(kCpu, 0, card::kNormalPyre1350);  // 1350/800
  board.monster(kCpu, 1, card::kNormalSorcerer1550);  // 1550/1350
  board.monster(kCpu, 2, card::kNormalSorcerer650);  // 650/700
  board.monster(kCpu, 3, card::kNormalPyre1350);  // 1350/800
  // The link belongs to the human while the zones searched are the CPU's: the side to search comes
  // from the player argument and not from the link.
  const ChainLink link = link_of(card::kFlipDestroysMonster, kHuman, LOC_HAND);
  struct Case {
    int atk, def, excluded, zone;
  };
  // With zone 1 excluded, zones 0 and 3 tie at 1350/800 and the earlier one wins. With both signs
  // 0 nothing can beat the first zone, so the answer is 0. In the last case zone 1 wins over zone
  // 0 by DEF 1350, zone 2 over that by ATK 650, and zone 3 over that by DEF 800 against 700, so
  // the answer is 3.
  for (const Case& c : {Case{+1, 0, -1, 1}, Case{-1, 0, -1, 2}, Case{0, +1, -1, 1}, Case{+1, +1, 1, 0},
                        Case{-1, -1, -1, 2}, Case{0, 0, -1, 0},
                        // ATK down and DEF up: every value that differs from the running best moves it.
                        Case{-1, +1, -1, 3}}) {
    EXPECT_EQ(cpu_pick_zone_by_stats(duel, link, kCpu, c.atk, c.def, c.excluded), c.zone)
        << c.atk << "/" << c.def << " without " << c.excluded;
  }
  // The human has no monster on this board, which gives -1 and not zone 0.
  EXPECT_EQ(cpu_pick_zone_by_stats(duel, link, kHuman, +1, 0), -1);
}

// The card takes two monsters or none: with a single fitting monster the machine still answers 1
// but leaves the list empty.
TEST_F(TargetTest, Card416TakesTwoMonstersOnlyWhenTwoStand) {
  for (const bool cpu : {true, false}) {
    SCOPED_TRACE(cpu ? "cpu" : "human");
    const int player = cpu ? kCpu : kHuman;
    fresh_board();
    board.monster(kHuman, 0, card::kNormalSorcerer650);  // 650 ATK: the card takes monsters of 1000 or less
    board.monster(kCpu, 1, card::kNormalWyrm300);
    board.monster(kCpu, 2, card::kNormalSorcerer1550);    // 1550 ATK
    ChainLink link = link_of(card::kStandbyTributeDestroyTwo, player, LOC_HAND);
    // The human points at his zone 0 twice. The second confirm must not record the same monster
    // again, so the pick on the CPU's zone 1 supplies the second target.
    EXPECT_EQ(run_target(card::kStandbyTributeDestroyTwo, link,
                         {wait(), pick(kHuman, 0), wait(), pick(kHuman, 0), pick(kCpu, 1)}),
              1);
    std::vector<ZoneRef> got = targets(link);
    // Sorted because the test is about which two zones are taken, not about the order in which
    // either side takes them.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<ZoneRef>{make_zone_ref(kHuman, 0), make_zone_ref(kCpu, 1)}));

    // Now the 650 ATK monster is the one that fits, as 1550 is above the limit of 1000. No input
    // is given, so the human's run must also end without a pick.
    fresh_board();
    board.monster(kHuman, 0, card::kNormalSorcerer650);
    board.monster(kCpu, 2, card::kNormalSorcerer1550);
    link = link_of(card::kStandbyTributeDestroyTwo, player, LOC_HAND);
    EXPECT_EQ(run_target(card::kStandbyTributeDestroyTwo, link), 1);
    EXPECT_EQ(link_target_count(link), 0);
  }
}

TEST_F(TargetTest, Card1320RecordsTwoFreeMonsterZonesAsEmptyZoneWords) {
  busy_board();
  ChainLink link = link_of(card::kZoneShutter, kCpu, LOC_HAND);
  EXPECT_EQ(run_target(card::kZoneShutter, link), 1);
  // An empty zone has no card to take a handle from, so the word is just the zone in the high byte
  // and the player in the low one. The human's zones 0 and 1 are occupied, which makes 2 and 3 the
  // first free ones.
  EXPECT_EQ(words(link), (std::vector<u16>{2 << 8 | kHuman, 3 << 8 | kHuman}));

  link = link_of(card::kZoneShutter, kHuman, LOC_HAND);
  // The four confirms in order: an occupied zone is refused, the CPU's zone 1 is taken, the same
  // zone is refused as a repeat, and the human's zone 4 completes the pair.
  EXPECT_EQ(
      run_target(card::kZoneShutter, link, {wait(), pick(kCpu, 0), pick(kCpu, 1), pick(kCpu, 1), pick(kHuman, 4)}), 1);
  EXPECT_EQ(words(link), (std::vector<u16>{1 << 8 | kCpu, 4 << 8 | kHuman})) << "an occupied zone is never taken";
  EXPECT_EQ(events_of(EVT_CARD_HIGHLIGHT), 4);
}

TEST_F(TargetTest, Card1162OfTheCpuDeclaresCard1008AgainstAnEmptyHand) {
  busy_board();
  // Setting the count to 0 is enough to make the hand empty for the rule; the card records behind
  // it are left as they were.
  duel.rec.player(kHuman).hand_count = 0;
  ChainLink link = link_of(card::kNameSealer, kCpu, 8);
  EXPECT_EQ(run_target(card::kNameSealer, link), 1);
  // The word holds the card's index, not its card number, hence index_of on the expected side.
  EXPECT_EQ(words(link), std::vector<u16>{index_of(card::kReviveFromEitherGrave)});
  // The machine is already done at this point, yet a yes/no dialog addressed to the human stands
  // open, though the link is the CPU's.
  EXPECT_EQ(req_kind(duel), REQ_YES_NO);
  EXPECT_EQ(req_player(duel), kHuman);
}

TEST_F(TargetTest, Card1318TributesAndRecordsTheLevelPlusOneWithoutAHighlight) {
  // A level-2 monster on each side and a level-3 pyre monster in each deck.
  for (const bool cpu : {true, false}) {
    // Built anew for each side, so a monster tributed in the CPU's run is back for the human's and
    // the event checks start from a fresh board.
    busy_board();
    board.deck(kHuman, {card::kNormalPyre1350}).deck(kCpu, {card::kNormalPyre1350});
    board.monster(kHuman, 3, card::kNormalSorcerer650);
    board.monster(kCpu, 3, card::kNormalSorcerer650);
    ChainLink link = link_of(card::kTributeLevelUpPyre, cpu ? kCpu : kHuman, LOC_HAND);
    EXPECT_EQ(run_target(card::kTributeLevelUpPyre, link, {wait(), pick(kHuman, 0), pick(kHuman, 3)}), 1);
    // The single word is a level, 2 + 1 = 3, and not a zone. That is why words is compared here
    // and not targets, which would read it as a zone reference.
    EXPECT_EQ(words(link), std::vector<u16>{3});
    EXPECT_EQ(events_of(EVT_CARD_HIGHLIGHT), 0);
    EXPECT_GT(duel.rec.events.count, 0) << "the tribute is posted";
  }
}

// The length of the list depends on how the link was started: four words from off the field, none
// for the SOURCE_CARD link at the end.
TEST_F(TargetTest, Card1116RecordsFourWordsAlsoWhenNoPlayerHasACandidate) {
  fresh_board();
  ChainLink link = link_of(card::kGraveSummonFlip, kCpu, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  // The list is filled with 9 first, so the four zeros expected below prove that the machine wrote
  // each word and did not just raise the count.
  link.targets = {9, 9, 9, 9, 9};
  EXPECT_EQ(run_target(card::kGraveSummonFlip, link), 1);
  EXPECT_EQ(link_target_count(link), 4);
  EXPECT_EQ(words(link), (std::vector<u16>{0, 0, 0, 0}));
  ChainLink from_field = link_of(card::kGraveSummonFlip, kCpu, LOC_HAND, SOURCE_CARD);
  EXPECT_EQ(run_target(card::kGraveSummonFlip, from_field), 1);
  EXPECT_EQ(link_target_count(from_field), 0);
}

TEST_F(TargetTest, PlayerTargetsNameTheLinksPlayerOrItsOpponent) {
  busy_board();
  // A CPU names the side its judgement of the card means: card 337's gain
  // goes to itself, as card 338's.
  for (const auto& [number, own] : {std::pair<CardNumber, bool>{card::kGiveLife200, true},
                                    {card::kGainLife500, true},
                                    {card::kDiscardUpToThreeMonsters, true},
                                    {card::kBurn200, false},
                                    {card::kPay1000DiscardFoeChoice, false}}) {
    // The link is the CPU's in each case, so a true in the table means the word kCpu and a false
    // means kHuman.
    ChainLink link = link_of(number, kCpu, LOC_HAND);
    EXPECT_EQ(run_target(number, link), 1);
    EXPECT_EQ(words(link), std::vector<u16>{static_cast<u16>(own ? kCpu : kHuman)}) << number;
  }
  ChainLink link = link_of(card::kGiveLife200, kHuman, LOC_HAND);
  // The human decides through a dialog and not the pointer; answer 1 stands for the other side, so
  // the same card that the CPU keeps for itself can name the CPU here.
  EXPECT_EQ(run_target(card::kGiveLife200, link, {wait(), answer(1)}), 1);
  EXPECT_EQ(words(link), std::vector<u16>{kCpu}) << "the human names the other side";
}

// Both sides have monsters on this board, so the side chosen comes from the card and not from a
// lack of choices.
TEST_F(TargetTest, TheCpuEquipsItsOwnSideUnlessTheCardWeakensItsTarget) {
  busy_board();
  board.spell(kCpu, 9, card::kEquipAtk1000Recurs);
  ChainLink link = link_of(card::kEquipAtk1000Recurs, kCpu, 9);
  EXPECT_EQ(run_target(card::kEquipAtk1000Recurs, link), 1);
  ASSERT_EQ(link_target_count(link), 1);
  EXPECT_EQ(zone_ref_player(eff_link_target(link, 0)), kCpu);

  ChainLink weakening = link_of(card::kNonUndeadLoses300PerTurn, kCpu, LOC_HAND);
  EXPECT_EQ(run_target(card::kNonUndeadLoses300PerTurn, weakening), 1);
  ASSERT_EQ(link_target_count(weakening), 1);
  EXPECT_EQ(zone_ref_player(eff_link_target(weakening, 0)), kHuman);

  // The same card as in the first case, now linked from the graveyard: the machine finishes with 1
  // and an empty list.
  link = link_of(card::kEquipAtk1000Recurs, kCpu, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  EXPECT_EQ(run_target(card::kEquipAtk1000Recurs, link), 1);
  EXPECT_EQ(link_target_count(link), 0) << "from the graveyard an equip chooses nothing";
}

// Follows a tribute cost that is put off: run_cost marks it as owed, and the target machine pays
// it after the last pick or drops it on a cancel.
TEST_F(TargetTest, AnOwedCostIsPaidOnlyOnceTheTargetsAreChosen) {
  fresh_board();
  board.monster(kHuman, 0, card::kStandbyTributeDestroyTwo);
  board.monster(kHuman, 1, card::kNormalSorcerer650);
  board.monster(kCpu, 0, card::kNormalWyrm300);
  ChainLink link = link_of(card::kStandbyTributeDestroyTwo, kHuman, 0, SOURCE_ON_FIELD);
  EXPECT_EQ(run_cost(card::kStandbyTributeDestroyTwo, link), 1);
  // The flag is set and the monster is still in its zone, so the cost step has answered 1 without
  // tributing.
  EXPECT_TRUE(link.info & chain_info::kCostOwed);
  EXPECT_FALSE(zone_is_empty(duel, kHuman, 0));

  const Snapshot before = snapshot();
  EXPECT_EQ(run_target(card::kStandbyTributeDestroyTwo, link, {wait(), cancel()}), -1);
  expect_unchanged(before);
  // The cancel clears the debt too; if it stayed set, a dropped activation would still carry a
  // cost to pay.
  EXPECT_FALSE(link.info & chain_info::kCostOwed);

  // Set again by hand because the cancelled run above cleared it; the second run then starts from
  // the state that run_cost left.
  link.info |= chain_info::kCostOwed;
  // The first pick points at the card that owes itself as tribute and is refused. The next takes
  // the human's zone 1, and the last takes the CPU's zone 0.
  EXPECT_EQ(run_target(card::kStandbyTributeDestroyTwo, link,
                       {wait(), pick(kHuman, 0), pick(kHuman, 1), wait(), pick(kCpu, 0)}),
            1);
  EXPECT_EQ(targets(link), (std::vector<ZoneRef>{make_zone_ref(kHuman, 1), make_zone_ref(kCpu, 0)}))
      << "the card whose tribute is owed is no target";
  EXPECT_FALSE(link.info & chain_info::kCostOwed);
  EXPECT_GT(duel.rec.events.count, before.events) << "the tribute is posted after the picks";
}

// Every target machine comes to an answer on a busy board: a CPU side at
// once, a human who cancels whatever he is asked within a few ticks, and a
// human's dropped activation leaves the board as it was.
TEST_F(TargetTest, EveryTargetMachineAnswersForACpuSideAndForAHumanWhoCancels) {
  for (const SlotCallback<SelectTargetFn>& entry : target_slots()) {
    // A machine may treat a link differently by its source kind, so each card is run with all
    // three.
    for (const int kind : {SOURCE_CARD, SOURCE_ON_FIELD, SOURCE_OFF_FIELD}) {
      SCOPED_TRACE(::testing::Message() << "card " << entry.card << " kind " << kind);
      busy_board();
      ChainLink link = link_of(entry.card, kCpu, LOC_HAND, kind);
      link.data = 0x0002'0100;  // an attack of the CPU's zone 1 on zone 2 of the human
      // Twelve ticks is the limit given to run_target; an answer of 0 means that the machine was
      // still waiting when they ran out.
      EXPECT_NE(run_target(entry.card, link, {}, 12), 0) << "the CPU waited";
      EXPECT_LE(link_target_count(link), kChainTargetCapacity);

      busy_board();
      link = link_of(entry.card, kHuman, LOC_HAND, kind);
      const Snapshot before = snapshot();
      // The script mixes answers and cancels because the machines differ in whether they ask by
      // dialog or by pointer, and in how many steps they take.
      const int result =
          run_target(entry.card, link, {answer(1), answer(1), cancel(), answer(1), cancel(), cancel()}, 12);
      EXPECT_NE(result, 0) << "the human's cancel was not heard";
      // A positive result is allowed here, since some machines finish with what the answers gave
      // them. The board must be untouched only when the activation was dropped.
      if (result < 0) expect_unchanged(before);
    }
  }
}

// The words over the board when a human's target step begins say what the
// card does with the pick: which card, whose, and what happens to it.
TEST_F(TargetTest, TheTargetPromptSaysWhatTheCardDoesWithThePick) {
  struct Row {
    CardNumber card;
    int location;  // of the link: a zone of the human, or LOC_HAND
    // A plain function pointer: the lambdas capture nothing, and each gets the board after
    // fresh_board has cleared it.
    void (*place)(BoardBuilder&);
    const char* shows;
    const char* never;  // nullptr: no word to rule out
  };
  // Rows with location 0 put the card itself into the human's zone 0, while LOC_HAND rows place
  // just what the card can act on. Each board needs a fitting target, because a machine with
  // nothing to choose could finish before showing its words.
  const Row rows[] = {
      // Cards whose words were wrong.
      {card::kFlipTrapHunterReptile, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kFlipTrapHunterReptile);
         b.spell(kCpu, 7, card::kDestroySpellZoneNonTrap, Face::Down);
       },
       "Select a card to destroy", "monster"},
      {card::kStandbyPeekFaceDown, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kStandbyPeekFaceDown);
         b.monster(kCpu, 1, card::kNormalSorcerer650, Pos::Defence, Face::Down);
       },
       "face-down card to look at", "control"},
      {card::kFoeAttackerToDefence, LOC_HAND,
       [](BoardBuilder& b) { b.monster(kCpu, 0, card::kNormalSorcerer1550); }, "change to defence position", "ATK"},
      {card::kRemoveSetSpellZoneCard, LOC_HAND,
       [](BoardBuilder& b) { b.spell(kCpu, 7, card::kDestroySpellZoneNonTrap, Face::Down); },
       "set card to remove from play", "monster"},
      {card::kSpellOwnerDrain500, LOC_HAND,
       [](BoardBuilder& b) { b.spell(kCpu, 8, card::kNameSealer); }, "face-up spell card", "monster"},
      {card::kBanishesTerra, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kBanishesTerra);
         b.monster(kCpu, 0, card::kNormalSorcerer1550);
       },
       "change its battle position", "remove from play"},
      {card::kBanishesGale, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kBanishesGale);
         b.monster(kCpu, 0, card::kNormalSorcerer1550);
       },
       "change its battle position", "remove from play"},
      {card::kFlipStealsUndead, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kFlipStealsUndead);
         b.monster(kCpu, 0, card::kNormalUndead1400);
       },
       "Select the Undead monster to take control of", "a Undead"},
      {card::kAttackDeflector, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kAttackDeflector);
         b.monster(kHuman, 1, card::kNormalPyre1350);
       },
       "new battle target", nullptr},
      {card::kTributeLevelUpPyre, LOC_HAND,
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalPyre1350); }, "monster to tribute", nullptr},
      // A sample of the families whose words were right.
      {card::kFlipDestroysMonster, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kFlipDestroysMonster);
         b.monster(kCpu, 0, card::kNormalSorcerer1550);
       },
       "monster to destroy", nullptr},
      {card::kFlipBouncesMonster, 0,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kFlipBouncesMonster);
         b.monster(kCpu, 0, card::kNormalSorcerer1550);
       },
       "monster to return to the hand", nullptr},
      {card::kQuickAtk500, LOC_HAND, [](BoardBuilder& b) { b.monster(kCpu, 0, card::kNormalSorcerer1550); },
       "monster to strengthen", nullptr},
      {card::kDestroyAnySpellZoneCard, LOC_HAND,
       [](BoardBuilder& b) { b.spell(kCpu, 7, card::kDestroySpellZoneNonTrap, Face::Down); }, "spell or trap card",
       "monster"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.card);
    fresh_board();
    row.place(board);
    ChainLink link = link_of(row.card, kHuman, row.location);
    // A single tick without input: the prompt must be up already, and the machine must still be
    // waiting.
    EXPECT_EQ(run_target(row.card, link, {}, 1), 0) << "the pick is still to come";
    EXPECT_NE(message().find(row.shows), std::string::npos) << message();
    if (row.never) {
      EXPECT_EQ(message().find(row.never), std::string::npos) << message();
    }
  }
}

// Card 650 answers an attack: its question names what it does to the attacker.
TEST_F(TargetTest, Card650AsksToTurnTheAttackerToDefencePosition) {
  fresh_board();
  board.spell(kHuman, 5, card::kAttachTrapStopOrBoost);
  board.monster(kHuman, 0, card::kNormalPyre1350);
  board.monster(kCpu, 2, card::kNormalSorcerer1550);  // the attacker, in attack position
  ChainLink link = link_of(card::kAttachTrapStopOrBoost, kHuman, 5);
  link_set_trigger_type(link, TRIG_ATTACK_DECLARED);
  // The attack is packed with the player in the low byte and the zone in the next one, here the
  // CPU's zone 2, where the attacker was placed above.
  link.data = static_cast<u32>(kCpu | 2 << 8);
  EXPECT_EQ(run_target(card::kAttachTrapStopOrBoost, link, {}, 1), 0) << "the answer is still to come";
  EXPECT_NE(message().find("Change the attacker to defence position"), std::string::npos) << message();
  EXPECT_EQ(message().find("Negate"), std::string::npos) << message();
}

// Card 1428's pick is the weaver the attack turns to, named by its name.
TEST_F(TargetTest, Card1428NamesTheWeaverAsTheAttacksNewTarget) {
  fresh_board();
  board.monster(kHuman, 0, card::kRedirectsToWeaver);
  board.monster(kHuman, 1, card::kPayToReviveNextTurn);
  const ChainLink link = link_of(card::kRedirectsToWeaver, kHuman, 0);
  // Calls the prompt function directly, without running the machine, so the whole message can be
  // compared and not just a part of it.
  eff_show_target_prompt(duel, link);
  const std::string weaver(duel.cards().card_name(index_of(card::kPayToReviveNextTurn)));
  EXPECT_EQ(message(), "Select " + weaver + " as the attack's new target.");
}

// Compares both directions: each card with a slot must be registered, and the equal counts at the
// end rule out a registered machine whose card has no slot.
TEST_F(TargetTest, EveryCardWithATargetSlotHasItsOwnMachine) {
  std::set<CardNumber> registered;
  // insert reports false for a number that is already in the set, so a card registered twice fails
  // here.
  for (const SlotCallback<SelectTargetFn>& entry : target_slots()) EXPECT_TRUE(registered.insert(entry.card).second);
  int with_slot = 0;
  for (const CardRuleRecord& r : card_rule_table().records()) {
    if (!r.select_target) continue;
    ++with_slot;
    EXPECT_TRUE(registered.count(r.card_id)) << r.card_id;
  }
  EXPECT_EQ(with_slot, static_cast<int>(registered.size()));
}

}  // namespace
}  // namespace effects::testing
