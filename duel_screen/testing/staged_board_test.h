// The fixture of the effect tests: the duel screen harness with a board at
// rest on the staged decks and an empty sound log, and the lifetime table
// that measures one effect per row.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "duel_screen/testing/duel_screen_harness.h"

namespace duel_screen::testing {

// A row of a lifetime table: the task's name, how the engine's next tick
// builds it, and what it must measure.
struct LifetimeRow {
  std::string task;
  std::function<CTask*(CDuelScene&)> make;
  EffectLifetime expected;
};

class StagedBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
    ASSERT_TRUE(harness.StageBoard(StagedDecks())) << "the staged duel did not come to rest";
    harness.sounds.clear();
  }
  CDuelScene& Scene() { return *harness.Scene(); }
  DuelEffectContext Context() { return Scene().EffectContext(); }

  // Each row measured on a board staged afresh, with no sound logged before
  // it, over at most `maxFrames` frames.
  void ExpectLifetimes(const std::vector<LifetimeRow>& rows, int maxFrames) {
    for (const LifetimeRow& row : rows) {
      ASSERT_TRUE(harness.StageBoard(StagedDecks()));
      harness.sounds.clear();
      EXPECT_EQ(harness.MeasureEffect(row.make, maxFrames), row.expected) << row.task;
    }
  }

  DuelScreenHarness harness;
};

}  // namespace duel_screen::testing
