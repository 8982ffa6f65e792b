#include "effects/cpu/cpu_choices.h"

#include <initializer_list>

#include "effects/cpu/cpu_fixture.h"
#include "effects/cpu/cpu_judge.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"

namespace effects::testing {
namespace {

class Choices : public CpuTest {
 protected:
  // Fills the choice list with cards of the numbers, owned by `owner`.
  void list(std::initializer_list<CardNumber> numbers, int owner = kCpu) {
    ChoiceList& l = duel.rec.choice_list;
    l = ChoiceList{};
    for (CardNumber n : numbers) l.entries[l.count++] = board.card(n, owner);
  }
  void take(int i) { set_choice_tag(duel, i, 1); }
  int evaluate(CardNumber asking) { return cpu_evaluate_candidates(duel, kCpu, index_of(asking), 0); }
};

TEST_F(Choices, HandPicksNeverSpinAndTakeTheLeastValuable) {
  board.hand(kCpu, {card::kRemoveFiveGraveCards, card::kSpellFromFoeGrave});  // a spell and a trap
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, true, false, false), -1);
  board.hand(kCpu, {card::kRemoveFiveGraveCards});
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, false, false, true), 0);  // the preferred discard fits
  duel.rec.player(kCpu).hand_count = 0;
  board.hand(kCpu, {card::kRemoveFiveGraveCards, card::kReviveFromEitherGrave});
  // Only spells and none may go: no pick, no draw from the generator.
  const DuelRandom before = duel.rec.random;
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, false, true, false), -1);
  EXPECT_EQ(std::memcmp(&before, &duel.rec.random, sizeof before), 0);

  // Card 1180 keeps spells in the hand, unless nothing else may go.
  board.spell(kHuman, 5, card::kSpellSetDelayNoDiscard);
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, false, false, false), 0);
  board.hand(kCpu, {card::kNormalWyrm1350});
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, false, false, false), 2);
  zone_clear(duel, kHuman, 5);

  duel.rec.player(kCpu).hand_count = 0;
  board.hand(kCpu, {card::kRemoveFiveGraveCards, card::kNormalBeast2800, card::kNormalBeast950, card::kNormalWyrm1350,
                    card::kBanishesBeasts});
  // Normal monsters first, the lowest ATK + DEF among them.
  EXPECT_EQ(cpu_pick_least_valuable_hand_card(duel, kCpu), 2);
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, false, false, false), 2);
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, true, false, false), 2);
  // The preferred discard does not fit: a fitting card at random.
  EXPECT_EQ(cpu_pick_hand_card(duel, kCpu, false, false, true), 0);
  board.hand(kCpu, {card::kReturnsFromGraveEachStandby});
  EXPECT_EQ(cpu_preferred_discard(duel, kCpu), 5);
  // With a card that revives, the best monster goes to the graveyard.
  board.hand(kCpu, {card::kReviveFromEitherGrave});
  EXPECT_EQ(cpu_preferred_discard(duel, kCpu), 1);
  EXPECT_EQ(cpu_pick_best_hand_monster(duel, kCpu), 1);  // 143, level 7
}

TEST_F(Choices, RandomHandPicksStayAmongTheFittingCards) {
  board.hand(kCpu, {card::kRemoveFiveGraveCards, card::kNormalWyrm1350, card::kReviveFromEitherGrave,
                    card::kNormalPsion1550, card::kSpellFromFoeGrave});
  for (int round = 0; round < 40; ++round) {
    const int i = cpu_pick_hand_card(duel, kCpu, false, false, true);
    ASSERT_TRUE(i == 0 || i == 2) << i;
  }
}

TEST_F(Choices, OpponentHand) {
  const DuelRandom before = duel.rec.random;
  EXPECT_EQ(cpu_pick_opponent_hand_card(duel, kCpu), -1);  // empty: no draw
  EXPECT_EQ(std::memcmp(&before, &duel.rec.random, sizeof before), 0);
  board.hand(kHuman, {card::kNormalWyrm1350, card::kNormalPsion1550, card::kDestroyAllFoeMonsters,
                      card::kControlFoeUntilTurnEnd});
  EXPECT_EQ(cpu_pick_opponent_hand_card(duel, kCpu), 2);  // the first of the preference list in hand order
  duel.rec.player(kHuman).hand_count = 2;
  const int i = cpu_pick_opponent_hand_card(duel, kCpu);
  EXPECT_TRUE(i == 0 || i == 1);
}

// The asking card, the list (cards of the CPU unless said), the taken
// entries, and the pick.
struct EvaluateCase {
  const char* name;
  CardNumber asking;
  std::initializer_list<CardNumber> entries;
  std::initializer_list<int> taken;
  int expected;
};

TEST_F(Choices, EvaluateCandidates) {
  board.monster(kHuman, 0, card::kNormalSeraph1700);  // 1700/950
  const EvaluateCase cases[] = {
      {"all taken", card::kNormalWyrm1350, {card::kNormalBeast2800, card::kNormalPsion2500}, {0, 1}, -1},
      {"the strongest that beats the opponent", card::kNormalWyrm1350, {card::kNormalWyrm1100, card::kNormalPsion2500, card::kNormalBeast2800}, {}, 2},
      {"taken entries are skipped", card::kNormalWyrm1350, {card::kNormalWyrm1100, card::kNormalPsion2500, card::kNormalBeast2800}, {2}, 1},
      {"none beats: the highest ATK", card::kNormalWyrm1350, {card::kBanishesBeasts, card::kNormalBeast950, card::kNormalStorm950}, {}, 1},
      {"recovery list order", card::kFlipTrapFromGrave, {card::kNormalWyrm1350, card::kDestroyAllMonsters, card::kDestroyAllFoeMonsters}, {}, 2},
      {"lowest of max(ATK, DEF)", card::kBanishesBeasts, {card::kNormalBeast2800, card::kNormalBeast950, card::kNormalWyrm1100, card::kBanishesBeasts}, {}, 3},
      {"same card as the asking one",
       card::kGraveSummonFlip,
       {card::kNormalBeast2800, card::kGraveSummonFlip, card::kGraveSummonFlip},
       {},
       1},
  };
  for (const EvaluateCase& c : cases) {
    SCOPED_TRACE(c.name);
    list(c.entries);
    for (int i : c.taken) take(i);
    EXPECT_EQ(evaluate(c.asking), c.expected);
  }
}

TEST_F(Choices, EvaluateCandidatesOfTheFivePiecesAndCard1024) {
  // Card 1024 looks only at what lies before the first card of the CPU's own.
  list({card::kNormalWyrm1350, card::kNormalBeast2800});
  EXPECT_EQ(evaluate(card::kRemoveFiveGraveCards), -1);
  ChoiceList& l = duel.rec.choice_list;
  l.entries[0] = board.card(card::kNormalPsion2500, kHuman);
  EXPECT_EQ(evaluate(card::kRemoveFiveGraveCards), 0);

  // Owning the last piece, the CPU goes for the pieces.
  list({card::kNormalBeast2800, card::kNormalMachine300, card::kNormalTidal300});
  EXPECT_EQ(evaluate(card::kBattleLossSearchAtk1500), 0);  // without piece 20: the strongest
  board.deck(kCpu, {card::kNormalPsion300});
  EXPECT_EQ(evaluate(card::kBattleLossSearchAtk1500), 2);
  list({card::kNormalBeast2800, card::kBattleLossSearchAtk1500, card::kBattleLossSearchDef1500});
  l.entries[1] = board.card(card::kBattleLossSearchAtk1500, kHuman);
  EXPECT_EQ(evaluate(card::kReviveFromEitherGrave), 2);  // the CPU's own 573: the other 47 is not its own
}

TEST_F(Choices, ChooseCandidatesTagsPicksInOrder) {
  board.grave(kCpu, {card::kRemoveFiveGraveCards, card::kNormalWyrm1350, card::kSpellFromFoeGrave,
                     card::kReviveFromEitherGrave, card::kDestroyAllFoeMonsters});
  // Card 427 takes a spell from the graveyard: the recovery list decides.
  const int picked = cpu_choose_candidate(duel, kCpu, index_of(card::kFlipSpellFromGrave), 0);
  ASSERT_GE(picked, 0);
  EXPECT_EQ(duel.rec.choice_list.cursor, picked);
  EXPECT_EQ(choice_card(duel, picked), index_of(card::kDestroyAllFoeMonsters));
  EXPECT_EQ(cpu_choose_candidates(duel, kCpu, index_of(card::kFlipSpellFromGrave), 0, 5), 3);
  EXPECT_EQ(duel.rec.ui_answer, 3);
  EXPECT_EQ(card_number_of(duel, card_word_index(*choice_entry_by_tag(duel, 1))), card::kDestroyAllFoeMonsters);
  EXPECT_EQ(card_number_of(duel, card_word_index(*choice_entry_by_tag(duel, 2))), card::kReviveFromEitherGrave);
  EXPECT_EQ(card_number_of(duel, card_word_index(*choice_entry_by_tag(duel, 3))), card::kRemoveFiveGraveCards);
  // Nothing to pick: no cursor.
  EXPECT_EQ(cpu_choose_candidate(duel, kHuman, index_of(card::kFlipSpellFromGrave), 0), -1);
  EXPECT_EQ(duel.rec.choice_list.cursor, kNoChoice);
}

}  // namespace
}  // namespace effects::testing
