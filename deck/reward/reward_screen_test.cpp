// The reward screen's tables (attempts, draws, the gauge, the phases) with
// seeded generators, and the screen itself over the built pictures and card
// tables: its showing, the draw-again question and the commit.
#include "deck/reward/reward_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "deck/reward/reward_test_fixture.h"
#include "engine/cards/card_db.h"
#include "platform/app/random.h"
#include "shell/core/task.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/sound/sound_requests.h"

using namespace reward;

namespace {

constexpr std::uint8_t kEnter = 28, kEscape = 1;

// A generator seeded with the first seed from `from` whose next value makes
// `wanted` true.
Mt19937 SeededFor(const std::function<bool(std::uint32_t)>& wanted, std::uint32_t from = 1) {
  // Only the first value is probed, and a fresh generator with the same seed is returned, so the
  // code under test takes that very value next. The loop has no bound: `wanted` must accept a
  // value that some seed gives first, or it does not end.
  for (std::uint32_t seed = from;; ++seed) {
    Mt19937 probe;
    probe.Seed(seed);
    if (wanted(probe.Next())) {
      Mt19937 random;
      random.Seed(seed);
      return random;
    }
  }
}

// How many values the generator gave since it was seeded with `seed`.
int ValuesTaken(Mt19937 used, std::uint32_t seed) {
  // The generator comes in by value, so looking at its next value leaves the caller's one
  // untouched. That value's place in a fresh sequence is the count: after two values taken, the
  // next one is the third, found at n = 2. Past 1000 values the answer is -1.
  const std::uint32_t next = used.Next();
  Mt19937 fresh;
  fresh.Seed(seed);
  for (int n = 0; n < 1000; ++n) {
    if (fresh.Next() == next) return n;
  }
  return -1;
}

TEST(RewardTables, AttemptsGrowWithTheShareOfThePoolOwned) {
  const struct {
    // The shares sit on both sides of each limit: 79 and 80, 89 and 90. 7 of 9 is about 77.8 %,
    // still one draw, while 8 of 10 is exactly 80 %. The empty pool has no share to divide out and
    // must still give 1.
    int owned, total, attempts;
  } cases[] = {{0, 100, 1}, {79, 100, 1}, {80, 100, 2}, {89, 100, 2}, {90, 100, 3},
               {100, 100, 3}, {7, 9, 1}, {8, 10, 2}, {0, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(AttemptsFor(c.owned, c.total), c.attempts) << c.owned << "/" << c.total;
}

TEST(RewardTables, ColumnsOfOneAndOfThreeCards) {
  EXPECT_EQ(CardColumn(1, 0), 400);
  EXPECT_EQ(CardColumn(3, 0), 160);
  EXPECT_EQ(CardColumn(3, 1), 400);
  EXPECT_EQ(CardColumn(3, 2), 640);
  // (1 + 4) x 256 and (3 + 4) x 256.
  EXPECT_EQ(EndTime(1), 1280);
  EXPECT_EQ(EndTime(3), 1792);
}

TEST(RewardTables, ThreeCardsOfOneShowingAreDistinctCardsOfThePool) {
  const std::vector<int> pool = {3, 8, 11, 40, 41};
  const auto owned = [](int) { return false; };
  // Three free picks from five cards are all different in 60 of 125 cases, so about half of these
  // seeds need a card drawn again. The gaps in the pool's numbers would show up a position
  // returned in place of a card.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    Mt19937 random;
    random.Seed(seed);
    const Pick pick = DrawCards(pool, 3, 1, owned, random);
    ASSERT_EQ(pick.count, 3);
    const std::set<int> distinct(pick.cards.begin(), pick.cards.end());
    EXPECT_EQ(distinct.size(), 3u) << seed;
    for (const int card : pick.cards) EXPECT_NE(std::find(pool.begin(), pool.end(), card), pool.end()) << card;
    EXPECT_TRUE(pick.AnyNew());
  }
}

TEST(RewardTables, ACardIsTheNextValueModuloThePoolsSize) {
  const std::vector<int> pool = {5, 6, 7, 9, 12, 30, 31};
  // Two generators with one seed: the reference predicts the value the draw takes. The (r mod size
  // + 1)-th card counted from one is pool[r % size] counted from zero.
  Mt19937 random, reference;
  random.Seed(77);
  reference.Seed(77);
  const Pick pick = DrawCards(pool, 1, 1, [](int) { return true; }, random);
  EXPECT_EQ(pick.cards[0], pool[reference.Next() % pool.size()]);
  EXPECT_EQ(pick.isNew[0], 0);
}

TEST(RewardTables, DrawsAreRepeatedOnlyWhileNothingNewComesUp) {
  const std::vector<int> pool = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  constexpr std::uint32_t kSeed = 9;
  // A showing of one card has no lower place to collide with, so each attempt costs exactly one
  // value and the values taken equal the attempts made.
  for (const int attempts : {1, 2, 3}) {
    // Everything owned: every attempt is made, one value each for one card.
    Mt19937 random;
    random.Seed(kSeed);
    const Pick pick = DrawCards(pool, 1, attempts, [](int) { return true; }, random);
    EXPECT_EQ(ValuesTaken(random, kSeed), attempts);
    EXPECT_FALSE(pick.AnyNew());
    // Nothing owned: the first attempt ends the draws.
    Mt19937 second;
    second.Seed(kSeed);
    EXPECT_TRUE(DrawCards(pool, 1, attempts, [](int) { return false; }, second).AnyNew());
    EXPECT_EQ(ValuesTaken(second, kSeed), 1);
  }
}

TEST(RewardTables, ASmallPoolGivesWhatItHasAndAnEmptyOneNothing) {
  const auto owned = [](int) { return false; };
  Mt19937 random;
  random.Seed(4);
  // Three cards are asked of a pool of two. The count has to shrink to 2, since drawing again
  // until a third distinct card came up could not end. Only the first two places are compared, the
  // third being unfilled.
  const Pick two = DrawCards({14, 90}, 3, 3, owned, random);
  ASSERT_EQ(two.count, 2);
  EXPECT_EQ(std::set<int>(two.cards.begin(), two.cards.begin() + 2), (std::set<int>{14, 90}));
  Mt19937 untouched;
  untouched.Seed(4);
  const Pick none = DrawCards({}, 3, 3, owned, untouched);
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(none.AnyNew());
  // With no cards there is no size to take a remainder by, so not one value may be drawn.
  EXPECT_EQ(ValuesTaken(untouched, 4), 0);
}

TEST(RewardTables, TheGaugeStepsOverflowsAndStartsAgain) {
  using Wanted = std::function<bool(std::uint32_t)>;
  // These two turn a wanted gauge step into a condition on the generator's value. For a step of 4
  // a single duel needs r % 10 = 3, and a match needs r & 7 = 1. Steps outside 1-10 and 3-10 are
  // never met, and SeededFor would not return.
  const auto single = [](int step) -> Wanted {
    return [step](std::uint32_t r) { return static_cast<int>(r % 10) + 1 == step; };
  };
  const auto match = [](int step) -> Wanted {
    return [step](std::uint32_t r) { return static_cast<int>(r & 7) + 3 == step; };
  };
  struct Case {
    int stored;
    bool isMatch;
    int step;
    bool anyNew;
    int gauge;
    bool offer;
  };
  // The stored values are chosen around the limit of 20: 16 + 4 just reaches it, 9 + 10 = 19 just
  // misses it, and 19 + 3 = 22 passes it and still leaves 17, not the excess.
  const Case cases[] = {
      {16, false, 4, true, 17, false},  // 20 with a new card keeps 17
      {16, false, 4, false, 0, true},   // 20 without one starts again and asks
      {16, true, 4, true, 17, false},
      {16, true, 4, false, 0, true},
      {0, false, 1, false, 1, false},
      {9, false, 10, false, 19, false},
      {9, true, 10, true, 19, false},
      {19, true, 3, true, 17, false},
      {0, true, 3, false, 3, false},
  };
  for (const Case& c : cases) {
    Mt19937 random = SeededFor(c.isMatch ? match(c.step) : single(c.step));
    const GaugeStep step = StepGauge(c.stored, c.isMatch, c.anyNew, false, random);
    EXPECT_EQ(step.gauge, c.gauge) << c.stored << " + " << c.step;
    EXPECT_EQ(step.offerDrawAgain, c.offer) << c.stored << " + " << c.step;
  }
  // After a draw again: 0, no question, and nothing drawn.
  Mt19937 random;
  random.Seed(3);
  // 19 would overflow with any step, so a gauge of 0 without an offer can come only from the
  // draw-again rule.
  const GaugeStep after = StepGauge(19, false, false, true, random);
  EXPECT_EQ(after.gauge, 0);
  EXPECT_FALSE(after.offerDrawAgain);
  EXPECT_EQ(ValuesTaken(random, 3), 0);
}

TEST(RewardTables, TitleAndCardPhasesByTheClock) {
  // The edges are not alike: 128 still belongs to the assembling, but 256 and 512 already belong
  // to the next phase. The clock moves in steps of 8, so 136 is the first time after 128 that a
  // showing reaches.
  const struct {
    int t;
    TitlePhase phase;
  } titles[] = {{0, TitlePhase::kAssemble},   {128, TitlePhase::kAssemble}, {136, TitlePhase::kCrossFade},
                {248, TitlePhase::kCrossFade}, {256, TitlePhase::kShine},   {504, TitlePhase::kShine},
                {512, TitlePhase::kStand},     {1792, TitlePhase::kStand}};
  for (const auto& c : titles) EXPECT_EQ(TitlePhaseAt(c.t), c.phase) << c.t;
  // For the third card the fade-in begins after 128 + 2 x 64 = 256 and the flip after 384 + 2 x
  // 256 = 896. Its shine ends at 768 + 512 = 1280, well before the showing's end at 1792.
  const struct {
    int t, card;
    CardPhase phase;
  } cards[] = {
      {128, 0, CardPhase::kHidden},     {136, 0, CardPhase::kBackFadeIn}, {248, 0, CardPhase::kBackFadeIn},
      {256, 0, CardPhase::kBack},       {384, 0, CardPhase::kBack},       {392, 0, CardPhase::kFlip},
      {512, 0, CardPhase::kFlip},       {520, 0, CardPhase::kShine},      {768, 0, CardPhase::kShine},
      {776, 0, CardPhase::kFace},       {1280, 0, CardPhase::kFace},
      // The second and third cards: fade-ins 64 units apart, the rest 256.
      {192, 1, CardPhase::kHidden},     {200, 1, CardPhase::kBackFadeIn}, {320, 1, CardPhase::kBack},
      {640, 1, CardPhase::kBack},       {648, 1, CardPhase::kFlip},       {1024, 1, CardPhase::kShine},
      {1032, 1, CardPhase::kFace},      {256, 2, CardPhase::kHidden},     {264, 2, CardPhase::kBackFadeIn},
      {896, 2, CardPhase::kBack},       {904, 2, CardPhase::kFlip},       {1288, 2, CardPhase::kFace},
  };
  for (const auto& c : cards) EXPECT_EQ(CardPhaseAt(c.t, c.card), c.phase) << c.t << " card " << c.card;
}

TEST(RewardTables, TheFlipNarrowsToNothingAndWidensToTheFace) {
  // No fixture set-up runs before this test, so the cosine table is built here.
  BuildCosTable();
  EXPECT_EQ(FlipWidth(384, 180), 180);
  EXPECT_EQ(FlipWidth(448, 180), 0);
  EXPECT_EQ(FlipWidth(512, 180), 180);
  EXPECT_GT(FlipWidth(416, 180), 0);
  EXPECT_LT(FlipWidth(416, 180), 180);
  // The picture changes at 448, exactly where the width is 0, so the swap from back to face cannot
  // be seen.
  EXPECT_FALSE(FlipShowsFace(447));
  EXPECT_TRUE(FlipShowsFace(448));
  // The cards fall further as the countdown runs out.
  int last = -1;
  // 56 is the first countdown after the start at 64, where the cards have not moved yet. `last`
  // begins at -1 so that the first distance only has to be 0 or more; each later one must be
  // strictly greater.
  for (int countdown = 56; countdown >= 8; countdown -= 8) {
    EXPECT_GT(FallDistance(countdown), last) << countdown;
    last = FallDistance(countdown);
  }
  EXPECT_EQ(FallDistance(64), 0);
}

// ---- The screen ------------------------------------------------------------------

class RewardScreenTest : public RewardTest {
 protected:
  void SetUp() override {
    RewardTest::SetUp();
    // The hook captures this fixture, so TearDown has to take it off before the fixture goes.
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
  }
  void TearDown() override {
    SetSoundRequestHook(nullptr);
    // The screen is destroyed while the base fixture still stands; left to the member's own
    // destructor, it would outlive the base's TearDown.
    screen.reset();
    RewardTest::TearDown();
  }

  static std::vector<int> Pool() {
    std::vector<int> pool;
    // Card indexes start at 1. The ascending order matters: DrawCards picks by position, so a
    // reference draw agrees with the screen only if both pools are in the same order.
    for (int card = 1; card <= LastCardIndex(); ++card) {
      if ((card_get_pack_bits(static_cast<unsigned>(card)) & GetOpponentBit()) != 0) pool.push_back(card);
    }
    return pool;
  }
  static void Own(int card) { g_SaveBlock.set_card_count(static_cast<std::size_t>(card), 1); }

  CRewardScreen& Make(bool match) {
    // The new screen is constructed before the assignment destroys the previous one. The returned
    // reference holds until the next Make or TearDown.
    screen = std::make_unique<CRewardScreen>(match);
    return *screen;
  }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      UpdateTasks(TASK_GROUP_SCREEN);
      // The draw pass is the one that moves the clock and takes the input, so each round here is 8
      // units of the showing.
      DrawTasks(&Back(), TASK_GROUP_SCREEN);
    }
  }
  // Frames until the clock stands at the showing's end.
  void RunToEnd() {
    // One card needs 1280 / 8 = 160 frames and three need 1792 / 8 = 224. The cap of 400 lets a
    // clock that stands still fail the test and not hang it.
    for (int i = 0; i < 400 && screen->GetClock() != screen->GetEndTime(); ++i) Run();
  }
  void Press(std::uint8_t key) { PressWith(key, [this] { Run(); }); }
  void ClickAt(int x, int y) { ClickWith(x, y, [this] { Run(); }); }
  // The question stands when the panel has risen.
  void RunToQuestion() {
    // The clock passes the end only once a confirmation has opened the question, so that has to
    // come first. The 64 units take 8 frames.
    for (int i = 0; i < 20 && screen->GetClock() < screen->GetEndTime() + 64; ++i) Run();
  }

  std::unique_ptr<CRewardScreen> screen;
  std::vector<std::uint32_t> sounds;
};

TEST_F(RewardScreenTest, ASingleDuelShowsOneCardAndAMatchThreeOfThePool) {
  const std::vector<int> pool = Pool();
  // With fewer than three cards in the pool a match would show fewer, and the count checked below
  // would not hold.
  ASSERT_GE(pool.size(), 3u);
  for (const bool match : {false, true}) {
    CRewardScreen& shown = Make(match);
    ASSERT_EQ(shown.GetCount(), match ? 3 : 1);
    EXPECT_TRUE(shown.IsBusy());
    EXPECT_EQ(shown.GetSortKey(), kSortKey);
    for (int i = 0; i < shown.GetCount(); ++i) {
      EXPECT_NE(std::find(pool.begin(), pool.end(), shown.GetCard(i)), pool.end());
      EXPECT_TRUE(shown.IsNew(i)) << "nothing is owned";
      int x = 0, y = 0;
      shown.CardCentre(i, &x, &y);
      EXPECT_EQ(x, CardColumn(shown.GetCount(), i));
      // The height is the number stored with the new emblem's slot in the picture table.
      EXPECT_EQ(y, 340);
    }
    EXPECT_EQ(shown.GetSparkle(0).GetSortKey(), kSparkleSortKey);
  }
}

TEST_F(RewardScreenTest, TheDrawsFollowTheShareOwnedWithTheGamesGenerator) {
  const std::vector<int> pool = Pool();
  const auto total = static_cast<int>(pool.size());
  for (const int percent : {79, 80, 90}) {
    ResetSaveBlock();
    // Own the first cards of the pool up to the share.
    const int owned = (percent * total + 99) / 100;
    for (int i = 0; i < owned; ++i) Own(pool[static_cast<std::size_t>(i)]);
    ASSERT_EQ(owned * 100 / total, percent);
    // Seeded right before Make, because the constructor draws the cards. The reference takes no
    // gauge value, so the two agree only when the screen draws its cards before it steps the
    // gauge.
    g_Random.Seed(kSeed);
    Mt19937 reference;
    reference.Seed(kSeed);
    const Pick expected =
        DrawCards(pool, 1, AttemptsFor(owned, total), [](int card) { return Owned(card) != 0; }, reference);
    CRewardScreen& shown = Make(false);
    EXPECT_EQ(shown.GetCard(0), expected.cards[0]) << percent;
    EXPECT_EQ(AttemptsFor(owned, total), percent >= 90 ? 3 : percent >= 80 ? 2 : 1);
  }
}

TEST_F(RewardScreenTest, TheShowingRunsToItsEndAndAConfirmationCommits) {
  // A single duel adds 1-10, giving 3-12. That is far from 20, so no question can come between the
  // end of the showing and the commit.
  g_SaveBlock.reward_gauge() = 2;
  CRewardScreen& shown = Make(false);
  const int card = shown.GetCard(0);
  const int gauge = shown.GetGauge();
  EXPECT_GE(gauge, 3);
  EXPECT_LE(gauge, 12);
  Run();
  EXPECT_EQ(shown.GetClock(), kClockStep);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kMusicRequest), 1);
  // A click before the end does nothing.
  ClickAt(400, 300);
  EXPECT_TRUE(shown.IsBusy());
  RunToEnd();
  EXPECT_EQ(shown.GetClock(), 1280);
  Run(3);
  EXPECT_EQ(shown.GetClock(), 1280) << "the clock waits at the end";
  // The new card had its sparkles, each 16 frames long.
  for (int i = 0; i < kSparkleCount; ++i) EXPECT_EQ(shown.GetSparkle(i).GetProgress(), 256) << i;
  ClickAt(400, 300);
  EXPECT_FALSE(shown.IsBusy());
  EXPECT_TRUE(shown.IsCommitted());
  EXPECT_EQ(Owned(card), 1);
  // The stepped gauge was held by the screen since its construction and reaches the save data with
  // the commit.
  EXPECT_EQ(g_SaveBlock.reward_gauge(), gauge);
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 1);
  // Further confirmations do not commit the cards again.
  ClickAt(400, 300);
  Press(kEnter);
  EXPECT_EQ(Owned(card), 1);
  EXPECT_EQ(g_SaveBlock.cards_obtained(), 1);
}

TEST_F(RewardScreenTest, SparklesStartOverANewCardEveryOtherFrame) {
  CRewardScreen& shown = Make(false);
  // a = 640 is frame 80.
  Run(79);
  EXPECT_FALSE(shown.GetSparkle(0).IsAlive());
  Run(1);
  ASSERT_TRUE(shown.GetSparkle(0).IsAlive());
  EXPECT_FALSE(shown.GetSparkle(1).IsAlive());
  const int x = shown.GetSparkle(0).GetX(), y = shown.GetSparkle(0).GetY();
  // Half the card's width and height around its centre at 400, 340.
  EXPECT_GE(x, 400 - 90);
  EXPECT_LT(x, 400 + 90);
  EXPECT_GE(y, 340 - 131);
  EXPECT_LT(y, 340 + 131);
  Run(2);
  EXPECT_TRUE(shown.GetSparkle(1).IsAlive());
  Run(16);
  // This is frame 98, 18 frames after sparkle 0 began, so it must have ended and not been started
  // a second time.
  EXPECT_FALSE(shown.GetSparkle(0).IsAlive()) << "16 frames";
}

TEST_F(RewardScreenTest, AFullGaugeWithoutANewCardOffersOneDrawAgain) {
  for (const int card : Pool()) Own(card);
  // A match adds at least 3, so 19 overflows whatever the generator gives; with every card owned
  // nothing can be new, and the offer is certain.
  g_SaveBlock.reward_gauge() = 19;
  CRewardScreen& shown = Make(true);
  ASSERT_TRUE(shown.IsDrawAgainOffered());
  EXPECT_EQ(shown.GetGauge(), 0);
  const std::array<int, 3> first = {shown.GetCard(0), shown.GetCard(1), shown.GetCard(2)};
  RunToEnd();
  EXPECT_EQ(shown.GetClock(), 1792);
  Press(kEnter);
  EXPECT_GT(shown.GetClock(), 1792) << "the question opens";
  EXPECT_TRUE(shown.IsBusy());
  RunToQuestion();
  int x = 0, y = 0;
  shown.ButtonCentre(kAnswerDrawAgain, &x, &y);
  ClickAt(x, y);
  EXPECT_GT(shown.GetCountdown(), 0);
  // The countdown falls from 64 by 8 a frame. The click has already run frames of its own, so the
  // new showing may have begun before these eight end, hence the small allowance on the clock.
  Run(8);
  // A new showing: the clock from 0, no gauge step, no second question.
  EXPECT_LE(shown.GetClock(), 2 * kClockStep);
  EXPECT_EQ(shown.GetCountdown(), 0);
  EXPECT_FALSE(shown.IsDrawAgainOffered());
  EXPECT_EQ(shown.GetGauge(), 0);
  EXPECT_EQ(shown.GetCount(), 3);
  const std::array<int, 3> second = {shown.GetCard(0), shown.GetCard(1), shown.GetCard(2)};
  // This rests on the fixture's fixed seed: another seed could by chance bring the same cards in
  // the same places.
  EXPECT_NE(first, second);
  RunToEnd();
  Press(kEnter);
  EXPECT_FALSE(shown.IsBusy());
  EXPECT_EQ(g_SaveBlock.reward_gauge(), 0);
  // One copy from the set-up and one from the commit. Cards shown only in the first showing stay
  // at one, as drawing again gives them up.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Owned(second[static_cast<std::size_t>(i)]), 2) << "committed once";
  for (const int card : first) {
    if (std::find(second.begin(), second.end(), card) == second.end()) {
      EXPECT_EQ(Owned(card), 1);
    }
  }
}

TEST_F(RewardScreenTest, CancelOnTheQuestionKeepsTheShownCards) {
  for (const int card : Pool()) Own(card);
  // Even the smallest step of a single duel, 1, brings 19 to 20.
  g_SaveBlock.reward_gauge() = 19;
  CRewardScreen& shown = Make(false);
  ASSERT_TRUE(shown.IsDrawAgainOffered());
  const int card = shown.GetCard(0);
  RunToEnd();
  ClickAt(400, 300);
  RunToQuestion();
  Press(kEscape);
  EXPECT_FALSE(shown.IsBusy());
  EXPECT_EQ(shown.GetCard(0), card);
  // Cancelling counts as keeping: the shown card is committed on top of the copy already owned.
  EXPECT_EQ(Owned(card), 2);
  EXPECT_EQ(g_SaveBlock.reward_gauge(), 0);
  // Keep as a button after the commit changes nothing.
  int x = 0, y = 0;
  shown.ButtonCentre(kAnswerKeep, &x, &y);
  ClickAt(x, y);
  EXPECT_EQ(Owned(card), 2);
}

TEST_F(RewardScreenTest, AnEmptyPoolDrawsNothingCommitsNothingAndIsNotBusy) {
  // Set before Make, since the constructor builds the pool from the opponent; TearDown puts the
  // former character back.
  g_OpponentCharacter = 9;  // an edition of no card
  g_SaveBlock.reward_gauge() = 7;
  const SaveBlock before = g_SaveBlock;
  CRewardScreen& shown = Make(true);
  EXPECT_EQ(shown.GetCount(), 0);
  EXPECT_FALSE(shown.IsBusy());
  Run(3);
  ClickAt(400, 300);
  // The whole save block is compared, so the gauge has to stay at 7 as well.
  EXPECT_EQ(g_SaveBlock.bytes, before.bytes);
  // The fixture seeded the generator with kSeed, and no value has been taken since: an empty pool
  // skips the gauge step along with the draws.
  EXPECT_EQ(ValuesTaken(g_Random, kSeed), 0);
}

}  // namespace
