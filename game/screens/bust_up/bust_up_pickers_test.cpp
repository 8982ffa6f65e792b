#include "game/screens/bust_up/bust_up_pickers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/cards/card_prop.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/flags.h"
#include "platform/app/random.h"

namespace bust_up {
namespace {

constexpr int kCpu = 1;     // the local player is side 0; the computer speaks for side 1
constexpr int kPlayer = 0;

constexpr std::uint32_t V(std::uint32_t low) { return kVoice + low; }

// Cards of the tables below: number -> printed facts.
const std::map<int, CardFacts> kCards = {
    {500, {CARD_TYPE_TRAP, 0, 0, 0}},    {501, {CARD_TYPE_SPELL, 0, 0, 0}},
    {502, {CARD_TYPE_SPELL, 2, 0, 0}},   {600, {1, 0, 1900, 4}},
    {601, {1, 0, 2000, 5}},                      {602, {1, 0, 2400, 7}},
    {603, {1, 0, 1200, 3}},                      {604, {1, 0, 2100, 4}},
};

CardFacts Facts(int number) {
  const auto found = kCards.find(number);
  return found != kCards.end() ? found->second : CardFacts{};
}

// A generator whose first draws are known, to name which choice a draw makes.
struct Fixture : ::testing::Test {
  Mt19937 random;
  Pickers pickers;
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
    Mt19937 copy = random;
    return copy.Next();
  }
  // Seeds the generator until its next draw has the wanted value modulo m.
  void NextDrawModulo(std::uint32_t m, std::uint32_t value) {
    for (std::uint32_t seed = 1;; ++seed) {
      random.Seed(seed);
      if (Peek() % m == value) return;
    }
  }
};

using BustUpPickersTest = Fixture;

TEST_F(BustUpPickersTest, LifePointLossesPickTheirLevel) {
  struct Case {
    int left, change;
    Choice want;
  };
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
  pickers.duel.lifePoints[kPlayer] = 3000;
  EXPECT_EQ(pickers.OnLifePointChange(kPlayer, -1000), Nothing());  // only the computer reacts to its own losses
}

TEST_F(BustUpPickersTest, ASetSpellIsRemarkedOnAtMostOnceInEightTurns) {
  LastSpellSetTurn() = -8;
  pickers.duel.turnCount = 3;
  EXPECT_EQ(pickers.OnSpellSet(kCpu), Reaction(5, V(0x41)));
  for (std::uint16_t turn = 3; turn <= 10; ++turn) {
    pickers.duel.turnCount = turn;
    EXPECT_EQ(pickers.OnSpellSet(kCpu), Nothing()) << turn;
  }
  pickers.duel.turnCount = 11;
  EXPECT_EQ(pickers.OnSpellSet(kCpu), Reaction(5, V(0x41)));
  EXPECT_EQ(pickers.OnSpellSet(kPlayer), Nothing());
  // The last turn carries over into the next duel: its turn 1 is below it.
  pickers.duel.turnCount = 1;
  EXPECT_EQ(pickers.OnSpellSet(kCpu), Reaction(5, V(0x41)));
  LastSpellSetTurn() = -8;
}

TEST_F(BustUpPickersTest, ThePlayersOwnTrapSurprisesByTheDraw) {
  NextDrawModulo(2, 0);
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, 500), Reaction(4, V(0x52)));
  NextDrawModulo(2, 1);
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, 500), Reaction(4, V(0x53)));
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, 501), Reaction(4, V(0x57)));
  EXPECT_EQ(pickers.OnCardRevealed(kPlayer, 600), Nothing());
  EXPECT_EQ(pickers.OnCardRevealed(kCpu, 1246), Reaction(5, V(0x6d)));
  EXPECT_EQ(pickers.OnCardRevealed(kCpu, 335), Reaction(0, V(0x3b)));
  EXPECT_EQ(pickers.OnCardRevealed(kCpu, 500), Nothing());
}

TEST_F(BustUpPickersTest, TheComputersTrapsAnswerTheBattlePhaseWithSixLines) {
  const std::vector<Choice> lines = {Reaction(2, V(0x33)), Reaction(0, V(0x36)), Reaction(2, V(0x38)),
                                     Reaction(1, V(0x34)), Reaction(5, V(0x37)), Reaction(10, V(0x39))};
  // The player's (side 0) battle phase: six lines.
  pickers.duel.turnWord = static_cast<std::uint16_t>(0 | engine::PHASE_BATTLE << 1);
  for (std::uint32_t r = 0; r < 6; ++r) {
    NextDrawModulo(6, r);
    EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 500), lines[r]) << r;
  }
  // Its own turn: the first three only.
  pickers.duel.turnWord = static_cast<std::uint16_t>(1 | engine::PHASE_BATTLE << 1);
  for (std::uint32_t r = 0; r < 3; ++r) {
    NextDrawModulo(3, r);
    EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 500), lines[r]) << r;
  }
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 501), Reaction(7, V(0x3a)));
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 502), Reaction(7, V(0x51)));  // a field spell
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 1056), Reaction(5, V(0x37)));
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 650), Nothing());  // revealed cards have their own lines
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 600), Nothing());
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kPlayer, 500), Nothing());
  NextDrawModulo(2, 1);
  EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 1095), Reaction(0, V(0x44)));
}

TEST_F(BustUpPickersTest, CardReactionsByCardTypeAndStrength) {
  struct Case {
    int player, card, type;
    Choice want;
  };
  const std::vector<Case> cases = {
      {kCpu, 81, 1, {Act::kSummonPortrait, 0, 0, 0, 0}},
      {kCpu, 744, 2, {Act::kSummonPortrait, 0, 0, 0, 1}},
      {kCpu, 600, 3, Reaction(0, V(0x4d))},
      {kCpu, 1326, 3, Reaction(0, V(0x4d))},
      {kCpu, 68, 4, Reaction(2, V(0x32))},
      {kCpu, 15, 1, Reaction(0, V(0x61))},       // weak (no facts): its own line
      {kCpu, 603, 1, Nothing()},                 // weak, no line of its own
      {kPlayer, 601, 1, Reaction(1, V(0x54))},   // ATK 2000
      {kPlayer, 600, 2, Reaction(0, V(0x54))},
      {kPlayer, 600, 4, Effect(V(0x58))},
      {kPlayer, 600, 5, Reaction(1, V(0x55))},
      {kPlayer, 600, 3, Nothing()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickers.CardReaction(c.player, c.card, c.type), c.want) << c.card << " " << c.type;
  }
}

TEST_F(BustUpPickersTest, AStrongSummonShowsTheLargePortraitWithTwoVoices) {
  // 751 has the big flag and its own first line for summons.
  pickers.card = [](int n) { return n == 751 || n == 761 ? CardFacts{1, 0, 2500, 7} : Facts(n); };
  EXPECT_EQ(pickers.CardReaction(kCpu, 751, 1), (Choice{Act::kBigReaction, 8, V(0x65), 0, 0}));
  EXPECT_EQ(pickers.CardReaction(kCpu, 761, 2), (Choice{Act::kBigReaction, 8, V(0x29), V(0x2e), 0}));
  NextDrawModulo(2, 1);
  EXPECT_EQ(pickers.CardReaction(kCpu, 601, 1), (Choice{Act::kBigReaction, 13, V(0x2a), V(0x2c), 0}));
  NextDrawModulo(2, 0);
  EXPECT_EQ(pickers.CardReaction(kCpu, 600, 2), (Choice{Act::kBigReaction, 13, V(0x28), V(0x2b), 0}));
}

TEST_F(BustUpPickersTest, DestroyedCardsAndSmallPickers) {
  EXPECT_EQ(pickers.OnCardDestroyed(kCpu, 601), Reaction(4, V(0x58)));
  EXPECT_EQ(pickers.OnCardDestroyed(kCpu, 604), Nothing());  // level 4
  EXPECT_EQ(pickers.OnCardDestroyed(kPlayer, 602), Reaction(0, V(0x36)));
  EXPECT_EQ(pickers.OnCardDestroyed(kPlayer, 601), Nothing());
  EXPECT_EQ(pickers.Reaction04(kCpu, 600, true), Reaction(5, V(0x4f)));
  EXPECT_EQ(pickers.Reaction04(kCpu, 600, false), Reaction(5, V(0x50)));
  EXPECT_EQ(pickers.Reaction04(kPlayer, 600, false), Reaction(4, V(0x58)));
  EXPECT_EQ(pickers.Reaction02(kCpu), Reaction(2, V(0x40)));
  EXPECT_EQ(pickers.OnFusion(kCpu), Reaction(8, V(0x30)));
  EXPECT_EQ(pickers.FusionVoice(kCpu, 64), Effect(V(0x31)));
  EXPECT_EQ(pickers.FusionVoice(kPlayer, 128), Effect(V(0x56)));
  EXPECT_EQ(pickers.FusionVoice(kPlayer, 64), Nothing());
  EXPECT_EQ(pickers.OnPositionChange(kCpu), Effect(V(0x4e)));
  EXPECT_EQ(pickers.OnCardFlip(kCpu, false), Reaction(0, V(0x4b)));
  EXPECT_EQ(pickers.OnCardFlip(kCpu, true), Reaction(0, V(0x4c)));
  EXPECT_EQ(pickers.OnTurnCleanup(kCpu), Effect(V(0x42)));
  EXPECT_EQ(pickers.OnTurnCleanup(kPlayer), Nothing());
  EXPECT_EQ(pickers.OnOrmathWin(kCpu), Effect(0));
}

TEST_F(BustUpPickersTest, LanAndTutorialDuelsStaySilent) {
  for (int mode : {engine::SETUP_LAN, engine::SETUP_TUTORIAL}) {
    pickers.duel.setupMode = mode;
    pickers.duel.lifePoints[kCpu] = 3000;
    LastSpellSetTurn() = -8;
    const std::uint32_t before = Peek();
    EXPECT_EQ(pickers.OnLifePointChange(kCpu, -3000), Nothing());
    EXPECT_EQ(pickers.OnSpellSet(kCpu), Nothing());
    EXPECT_EQ(pickers.OnSpellTrapPlayed(kCpu, 500), Nothing());
    EXPECT_EQ(pickers.OnCardRevealed(kPlayer, 500), Nothing());
    EXPECT_EQ(pickers.CardReaction(kCpu, 81, 1), Nothing());
    EXPECT_EQ(pickers.CardReaction(kPlayer, 600, 4), Nothing());
    EXPECT_EQ(pickers.OnCardDestroyed(kCpu, 601), Nothing());
    EXPECT_EQ(pickers.OnTurnCleanup(kCpu), Nothing());
    EXPECT_EQ(pickers.OnOrmathWin(kCpu), Nothing());
    EXPECT_EQ(Peek(), before);  // and no draw was taken
    EXPECT_EQ(LastSpellSetTurn(), -8);
  }
}

}  // namespace
}  // namespace bust_up
