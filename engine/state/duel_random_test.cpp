/*
 * Pins the generator's sequence and both ways duel_rand_below narrows a draw, since a changed
 * number would make a recorded duel play out differently.
 */
#include "engine/state/duel_random.h"

#include <gtest/gtest.h>

#include "engine/state/duel_records.h"

namespace engine {
namespace {

TEST(DuelRandom, FollowsTheLinearCongruentialSequence) {
  DuelRandom random;
  random.seed(1);
  EXPECT_EQ(random.draw(), 41);
  EXPECT_EQ(random.draw(), 18467);
  EXPECT_EQ(random.draw(), 6334);
}

TEST(DuelRandom, BelowScalesFromVersion1000AndTakesTheRemainderBefore) {
  struct Case {
    u16 version;
    int n;
    int expected;  // for the first draw after seed 1, which is 41
  };
  // With 1000 cards, 41 * 1000 / 32767 gives 1 where a remainder would give 41, so that case fixes
  // version 1000 on the scaling side.
  for (const Case c : {Case{1100, 10, 0}, Case{1000, 32767, 41}, Case{1000, 1000, 1}, Case{999, 10, 1},
                       Case{999, 7, 6}}) {
    DuelRecords rec;
    rec.setup.version = c.version;
    rec.random.seed(1);
    EXPECT_EQ(duel_rand_below(rec, c.n), c.expected) << "version " << c.version << " n " << c.n;
  }
}

TEST(DuelRandom, BelowNeverReturnsNEvenForTheLargestDraw) {
  constexpr u32 kSeedGivingTopDraw = 4028364353u;  // the next draw is 32767
  DuelRecords rec;
  rec.setup.version = 1100;
  // Here 6 * 32767 / 32767 is 6, one past the range, and the cap brings it to 5.
  rec.random.seed(kSeedGivingTopDraw);
  EXPECT_EQ(duel_rand_below(rec, 6), 5);
}

TEST(DuelRandom, BelowGuardsEmptyRangesWithoutDrawing) {
  DuelRecords rec;
  rec.random.seed(7);
  EXPECT_EQ(duel_rand_below(rec, 0), 0);
  EXPECT_EQ(duel_rand_below(rec, -3), 0);
  // A draw would have changed x, so the untouched seed shows that none was made.
  EXPECT_EQ(rec.random.x, 7u);
}

}  // namespace
}  // namespace engine
