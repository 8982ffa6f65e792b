/*
 * Runs the pickers on hand-made duel facts and card facts and compares the whole Choice they
 * return. The fixture puts its own generator and card lookup into the pickers, so neither the card
 * database nor the screens' generator decides a result. Where a draw matters, a test first seeds
 * the generator so that the next draw is the wanted one. The last remarked turn is shared by the
 * whole program, so tests that depend on it set it themselves.
 */
#include "game/screens/bust_up/bust_up_pickers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/flags.h"
#include "platform/app/random.h"

namespace bust_up {
namespace {

constexpr int kCpu = 1;     // the local player is side 0; the computer speaks for side 1
constexpr int kPlayer = 0;

// The same helper as in the pickers' source, repeated because that one is local to its own file.
constexpr std::uint32_t V(std::uint32_t low) { return kVoice + low; }

// Cards of the test's own, and their printed facts.
constexpr engine::CardNumber kTrap = engine::test_card_number(500), kSpell = engine::test_card_number(501),
                             kFieldSpell = engine::test_card_number(502), kAtk1900 = engine::test_card_number(600),
                             kAtk2000 = engine::test_card_number(601), kAtk2400 = engine::test_card_number(602),
                             kAtk1200 = engine::test_card_number(603), kAtk2100 = engine::test_card_number(604);
// The values sit around the pickers' limits: 1900 is above 1850 but below 2000, and the 2100 card
// has level 4, so it passes the ATK check for a destroyed card but not the level check.
const std::map<engine::CardNumber, CardFacts> kCards = {
    {kTrap, {CARD_TYPE_TRAP, 0, 0, 0}},  {kSpell, {CARD_TYPE_SPELL, 0, 0, 0}},
    {kFieldSpell, {CARD_TYPE_SPELL, 2, 0, 0}}, {kAtk1900, {1, 0, 1900, 4}},
    {kAtk2000, {1, 0, 2000, 5}},         {kAtk2400, {1, 0, 2400, 7}},
    {kAtk1200, {1, 0, 1200, 3}},         {kAtk2100, {1, 0, 2100, 4}},
};

// A card missing from the map gets zero facts, so the engine's named cards count as weak unless a
// test replaces this lookup.
CardFacts Facts(engine::CardNumber number) {
  const auto found = kCards.find(number);
  return found != kCards.end() ? found->second : CardFacts{};
}

// A generator whose first draws are known, to name which choice a draw makes.
struct Fixture : ::testing::Test {
  Mt19937 random;
  Pickers pickers;
  // Side 0 is local and the mode is a single duel, so side 1 speaks unless a test changes this.
  void SetUp() override {
    random.Seed(1);
    pickers.random = &random;
    pickers.card = Facts;
    pickers.duel.setupMode = engine::SETUP_SINGLE;
    pickers.duel.localSide = 0;
    pickers.duel.lifePoints[0] = pickers.duel.lifePoints[1] = 8000;
  }
  // The draw the picker will make next, without taking it.
  std::uint32_t Peek() const {
    // Draws from a copy, so the picker under test still gets this same number.
    Mt19937 copy = random;
    return copy.Next();
  }
  // Seeds the generator until its next draw has the wanted value modulo m.
  void NextDrawModulo(std::uint32_t m, std::uint32_t value) {
    // The value must be below m, or no seed would ever match and the loop would not end. On return
    // the draw is still waiting to be taken, and the next picker that draws will get it.
    for (std::uint32_t seed = 1;; ++seed) {
      random.Seed(seed);
      if (Peek() % m == value) return;
    }
  }
};

using BustUpPickersTest = Fixture;

// Goes through both scales, the one for 4000 life points or less and the one above, along with the
// emptying loss, no life points, and a gain.
TEST_F(BustUpPickersTest, LifePointLossesPickTheirLevel) {
  struct Case {
    int left, change;
    Choice want;
  };
  // The same loss can give different levels: 1500 out of 3000 is level 2, but out of 8000 it is
  // 1499 / 500 - 1 = 1.
  const std::vector<Case> cases = {
      {3000, -1000, Reaction(6, V(0x45) + 3)},  // at most 4000 left, a loss of at most 1000
      {5000, -1000, Reaction(10, V(0x45))},     // above 4000: (999 / 500) - 1 = 0
      {3000, -3000, Reaction(12, V(0x45) + 5)}, // the loss empties the life points
      {500, -4000, Reaction(12, V(0x45) + 5)},
      {3000, -1500, Reaction(6, V(0x45) + 2)},
      {3000, -2500, Reaction(12, V(0x45) + 4)},
      {8000, -1500, Reaction(10, V(0x45) + 1)},
      {8000, -2000, Reaction(6, V(0x45) + 2)},
      {8000, -7000, Reaction(6, V(0x45) + 3)},  // clamped to 3
      {8000, -500, Reaction(10, V(0x45))},      // (499 / 500) - 1 = -1, clamped to 0
      {0, -500, Nothing()},                      // no life points to lose
      {3000, 500, Nothing()},                    // a gain
  };
  for (const Case& c : cases) {
    pickers.duel.lifePoints[kCpu] = c.left;
    EXPECT_EQ(pickers.OnLifePointChange(kCpu, c.change), c.want) << c.left << " " << c.change;
  }
  // Side 0 gets life points to lose, so the silence comes from the side and not from a total of 0.
  pickers.duel.lifePoints[kPlayer] = 3000;
  EXPECT_EQ(pickers.OnLifePointChange(kPlayer, -1000), Nothing());  // only the computer reacts to its own losses
}

TEST_F(BustUpPickersTest, ASetSpellIsRemarkedOnAtMostOnceInEightTurns) {
  // Set here because an earlier test may have left another turn behind.
  LastSpellSetTurn() = -8;
  pickers.duel.turnCount = 3;
  EXPECT_EQ(pickers.OnSpellSet(kCpu), Reaction(5, V(0x41)));
  // Starts again on turn 3 itself, so a second spell set in the turn of the remark is covered too.
  for (std::uint16_t turn = 3; turn <= 10; ++turn) {
    pickers.duel.turnCount = turn;
    EXPECT_EQ(pickers.OnSpellSet(kCpu), Nothing()) << turn;
  }
  // The first turn outside the window, as 3 + 8 = 11.
  pickers.duel.turnCount = 11;
  EXPECT_EQ(pickers.OnSpellSet(kCpu), Reaction(5, V(0x41)));
  EXPECT_EQ(pickers.OnSpellSet(kPlayer), Nothing());
  // The last turn carries over into the next duel: its turn 1 is below it.
  pickers.duel.turnCount = 1;
  EXPECT_EQ(pickers.OnSpellSet(kCpu), Reaction(5, V(0x41)));
  // Puts the start-up value back for whatever test runs next.
  LastSpellSetTurn() = -8;
}

// The picker uses the lowest bit of the draw, which equals the draw modulo 2, so the two seedings
// reach both lines.
TEST_F(BustUpPickersTest, ThePlayersOwnTrapSurprisesByTheDraw) {
  NextDrawModulo(2, 0);
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, kTrap), Reaction(4, V(0x52)));
  NextDrawModulo(2, 1);
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, kTrap), Reaction(4, V(0x53)));
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, kSpell), Reaction(4, V(0x57)));
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, kAtk1900), Nothing());
  EXPECT_EQ(pickers.OnCardRevealed(kCpu, engine::card::kCopiesFoePrintedStats), Reaction(5, V(0x6d)));
  EXPECT_EQ(pickers.OnCardRevealed(kCpu, engine::card::kDestroyAllMonsters), Reaction(0, V(0x3b)));
  // The computer's own trap is not in the table of revealed cards, so it passes without a word.
  EXPECT_EQ(pickers.OnCardRevealed(kCpu, kTrap), Nothing());
}

// The turn words built here hold the side in bit 0 and the phase from bit 1 up. With the phase
// kept at battle, only the side whose turn it is changes the number of lines.
TEST_F(BustUpPickersTest, TheComputersTrapsAnswerTheBattlePhaseWithSixLines) {
  const std::vector<Choice> lines = {Reaction(2, V(0x33)), Reaction(0, V(0x36)), Reaction(2, V(0x38)),
                                     Reaction(1, V(0x34)), Reaction(5, V(0x37)), Reaction(10, V(0x39))};
  // The player's (side 0) battle phase: six lines.
  pickers.duel.turnWord = static_cast<std::uint16_t>(0 | engine::PHASE_BATTLE << 1);
  // Each remainder of 6 must lead to the line in the same place, which also fixes the order of the
  // picker's table.
  for (std::uint32_t r = 0; r < 6; ++r) {
    NextDrawModulo(6, r);
    EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, kTrap), lines[r]) << r;
  }
  // Its own turn: the first three only.
  pickers.duel.turnWord = static_cast<std::uint16_t>(1 | engine::PHASE_BATTLE << 1);
  // The picker now divides by 3, so the generator is seeded for that modulus as well.
  for (std::uint32_t r = 0; r < 3; ++r) {
    NextDrawModulo(3, r);
    EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, kTrap), lines[r]) << r;
  }
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, kSpell), Reaction(7, V(0x3a)));
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, kFieldSpell), Reaction(7, V(0x51)));  // a field spell
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, engine::card::kDestroyFoeAttackPosition), Reaction(5, V(0x37)));
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, engine::card::kAttachTrapStopOrBoost), Nothing());  // revealed cards have their own lines
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, kAtk1900), Nothing());
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kPlayer, kTrap), Nothing());
  // An odd draw adds 1 to V(0x43), giving the second revival line.
  NextDrawModulo(2, 1);
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, engine::card::kBoundRevivalTrap), Reaction(0, V(0x44)));
}

// Covers both sides of the table. The computer's cases here stay below the large portrait, which
// has a test of its own.
TEST_F(BustUpPickersTest, CardReactionsByCardTypeAndStrength) {
  struct Case {
    int player;
    engine::CardNumber card;
    int type;
    Choice want;
  };
  // The named cards have zero ATK under this fixture's lookup, so their summons fall through to
  // their own lines.
  const std::vector<Case> cases = {
      {kCpu, engine::card::kAttachedTrapSummonSeraph, 1, {Act::kSummonPortrait, 0, 0, 0, 0}},
      {kCpu, engine::card::kTributeToAttack, 2, {Act::kSummonPortrait, 0, 0, 0, 1}},
      {kCpu, kAtk1900, 3, Reaction(0, V(0x4d))},
      {kCpu, engine::card::kSanctumUnattackable, 3, Reaction(0, V(0x4d))},
      {kCpu, engine::card::kFusionPsion2650, 4, Reaction(2, V(0x32))},
      {kCpu, engine::card::kCoinTossBoardWipe, 1, Reaction(0, V(0x61))},       // weak (no facts): its own line
      {kCpu, kAtk1200, 1, Nothing()},                 // weak, no line of its own
      {kPlayer, kAtk2000, 1, Reaction(1, V(0x54))},   // ATK 2000
      {kPlayer, kAtk1900, 2, Reaction(0, V(0x54))},
      {kPlayer, kAtk1900, 4, Effect(V(0x58))},
      {kPlayer, kAtk1900, 5, Reaction(1, V(0x55))},
      {kPlayer, kAtk1900, 3, Nothing()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickers.CardReaction(c.player, c.card, c.type), c.want) << c.card << " " << c.type;
  }
}

// Checks which two voices go with the large portrait and that the big flag switches it from 13 to
// 8.
TEST_F(BustUpPickersTest, AStrongSummonShowsTheLargePortraitWithTwoVoices) {
  // 751 has the big flag and its own first line for summons.
  pickers.card = [](engine::CardNumber n) {
    // Gives these two cards 2500 ATK so that they pass the 1850 limit; other cards keep the
    // fixture's facts.
    return n == engine::card::kMonsterSealsTraps || n == engine::card::kTributeAttackerPyreBoost ? CardFacts{1, 0, 2500, 7} : Facts(n);
  };
  // The card's summon line takes the first place and leaves the second voice at 0.
  EXPECT_EQ(pickers.CardReaction(kCpu, engine::card::kMonsterSealsTraps, 1), (Choice{Act::kBigReaction, 8, V(0x65), 0, 0}));
  // The flag fixes the first voice, so this case needs no seeding, and the card's own line comes
  // second.
  EXPECT_EQ(pickers.CardReaction(kCpu, engine::card::kTributeAttackerPyreBoost, 2), (Choice{Act::kBigReaction, 8, V(0x29), V(0x2e), 0}));
  NextDrawModulo(2, 1);
  // The odd draw picks V(0x2a), and type 1 adds 1 to V(0x2b) for the second voice.
  EXPECT_EQ(pickers.CardReaction(kCpu, kAtk2000, 1), (Choice{Act::kBigReaction, 13, V(0x2a), V(0x2c), 0}));
  NextDrawModulo(2, 0);
  EXPECT_EQ(pickers.CardReaction(kCpu, kAtk1900, 2), (Choice{Act::kBigReaction, 13, V(0x28), V(0x2b), 0}));
}

// One call or a few for each remaining picker, with cards on either side of the limits for
// destroyed cards.
TEST_F(BustUpPickersTest, DestroyedCardsAndSmallPickers) {
  EXPECT_EQ(pickers.OnCardDestroyed(kCpu, kAtk2000), Reaction(4, V(0x58)));
  EXPECT_EQ(pickers.OnCardDestroyed(kCpu, kAtk2100), Nothing());  // level 4
  EXPECT_EQ(pickers.OnCardDestroyed(kPlayer, kAtk2400), Reaction(0, V(0x36)));
  // 2000 ATK would do for the computer's card, but the local player's needs 2400.
  EXPECT_EQ(pickers.OnCardDestroyed(kPlayer, kAtk2000), Nothing());
  EXPECT_EQ(pickers.Reaction04(kCpu, kAtk1900, true), Reaction(5, V(0x4f)));
  EXPECT_EQ(pickers.Reaction04(kCpu, kAtk1900, false), Reaction(5, V(0x50)));
  EXPECT_EQ(pickers.Reaction04(kPlayer, kAtk1900, false), Reaction(4, V(0x58)));
  EXPECT_EQ(pickers.Reaction02(kCpu), Reaction(2, V(0x40)));
  EXPECT_EQ(pickers.OnFusion(kCpu), Reaction(8, V(0x30)));
  EXPECT_EQ(pickers.FusionVoice(kCpu, 64), Effect(V(0x31)));
  EXPECT_EQ(pickers.FusionVoice(kPlayer, 128), Effect(V(0x56)));
  // 64 is the computer's value, so it means nothing for the local player's side.
  EXPECT_EQ(pickers.FusionVoice(kPlayer, 64), Nothing());
  EXPECT_EQ(pickers.OnPositionChange(kCpu), Effect(V(0x4e)));
  EXPECT_EQ(pickers.OnCardFlip(kCpu, false), Reaction(0, V(0x4b)));
  EXPECT_EQ(pickers.OnCardFlip(kCpu, true), Reaction(0, V(0x4c)));
  EXPECT_EQ(pickers.OnTurnCleanup(kCpu), Effect(V(0x42)));
  EXPECT_EQ(pickers.OnTurnCleanup(kPlayer), Nothing());
  EXPECT_EQ(pickers.OnOrmathWin(kCpu), Effect(0));
}

// Each call here would get an answer in a single duel, so Nothing() can only come from the mode.
TEST_F(BustUpPickersTest, LanAndTutorialDuelsStaySilent) {
  for (int mode : {engine::SETUP_LAN, engine::SETUP_TUTORIAL}) {
    pickers.duel.setupMode = mode;
    pickers.duel.lifePoints[kCpu] = 3000;
    // With the mark at -8 and the turn at 0, a set spell would otherwise be remarked on.
    LastSpellSetTurn() = -8;
    // Compared after the calls: a draw taken by a picker would have moved the generator on to its
    // next number.
    const std::uint32_t before = Peek();
    EXPECT_EQ(pickers.OnLifePointChange(kCpu, -3000), Nothing());
    EXPECT_EQ(pickers.OnSpellSet(kCpu), Nothing());
    EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, kTrap), Nothing());
    EXPECT_EQ(pickers.OnCardRevealed(kPlayer, kTrap), Nothing());
    EXPECT_EQ(pickers.CardReaction(kCpu, engine::card::kAttachedTrapSummonSeraph, 1), Nothing());
    EXPECT_EQ(pickers.CardReaction(kPlayer, kAtk1900, 4), Nothing());
    EXPECT_EQ(pickers.OnCardDestroyed(kCpu, kAtk2000), Nothing());
    EXPECT_EQ(pickers.OnTurnCleanup(kCpu), Nothing());
    EXPECT_EQ(pickers.OnOrmathWin(kCpu), Nothing());
    EXPECT_EQ(Peek(), before);  // and no draw was taken
    EXPECT_EQ(LastSpellSetTurn(), -8);
  }
}

}  // namespace
}  // namespace bust_up
