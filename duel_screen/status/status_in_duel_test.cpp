// The counters and the indicator follow whole duels: whenever the screen has
// settled (no event queued or half played, no counter popping or rolling),
// each counter shows its player's life points, and the indicator stands on
// the records' turn player.
#include <gtest/gtest.h>

#include "duel_screen/testing/duel_screen_harness.h"
#include "engine/flow/event_queue.h"

namespace duel_screen {
namespace {

TEST(StatusInDuelTest, AtEverySettledFrameTheCountersShowTheLifePoints) {
  testing::DuelScreenHarness harness;
  ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
  for (std::uint32_t seed : {5u, 40u, 777u}) {
    CDuelScene& scene = harness.StartSimDuel(seed);
    const CDuelStatus& status = scene.GetStatus();
    int settled = 0, frames = 0, rolls = 0;
    bool wasRolling = false;
    while (harness.Step(false) && frames++ < 200000) {
      const bool rolling = status.Counter(0).IsRolling() || status.Counter(1).IsRolling();
      rolls += rolling && !wasRolling ? 1 : 0;
      wasRolling = rolling;
      if (engine::play_step_running(harness.Duel()) || harness.Duel().rec.events.count != 0 ||
          status.IsLifeCounterBusy(0) || status.IsLifeCounterBusy(1) || status.IsPhaseBannerBusy())
        continue;
      ++settled;
      for (int p = 0; p < 2; ++p)
        ASSERT_EQ(status.Counter(p).GetShown(), harness.Duel().rec.player(p).life_points)
            << "seed " << seed << ", frame " << frames << ", player " << p;
      ASSERT_EQ(status.Indicator().GetPlayer(), harness.Duel().rec.turn_player()) << "seed " << seed << ", frame " << frames;
    }
    EXPECT_GT(settled, 100) << "seed " << seed;
    EXPECT_GT(rolls, 0) << "seed " << seed << ": no life points changed";
    EXPECT_TRUE(scene.IsDuelOver()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace duel_screen
