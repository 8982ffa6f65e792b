// The life-point counters: the pop and the roll, the hold, the bar, the
// match marks and the pop's hops, over the built pictures.
#include "duel_screen/status/life_point_counter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/surface.h"
#include "display/testing/golden_image.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "engine/flow/duel_setup.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {
namespace {

constexpr std::uint32_t kLossSound = EffectRequest(9);
constexpr std::uint32_t kGainSound = EffectRequest(31);

class LifePointCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
    geometry.SetLocalSide(0);
    tables = std::make_unique<CLifePanelTables>();
    for (int p = 0; p < 2; ++p) counters[p] = std::make_unique<CLifePointCounter>(p, geometry, *tables, &setup);
  }
  void TearDown() override {
    for (auto& counter : counters) counter.reset();
    tables.reset();
  }
  CLifePointCounter& Counter(int player = 0) { return *counters[player]; }
  CSurface& Buffer() { return harness.BackBuffer(); }
  // The buffer cleared and both counters drawn.
  void DrawBoth() {
    Buffer().Clear();
    for (auto& counter : counters) counter->Draw(&Buffer());
  }
  std::vector<std::uint32_t> Sounds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, parameter] : harness.sounds) ids.push_back(id);
    return ids;
  }

  testing::DuelScreenHarness harness;
  CBoardGeometry geometry;
  engine::DuelSetupRecord setup;
  std::unique_ptr<CLifePanelTables> tables;
  std::unique_ptr<CLifePointCounter> counters[2];
};

// Updates until the counter rests (at most 1000); the change of the shown
// value in each update after the pop.
std::vector<int> RollSteps(CLifePointCounter& counter, int* popFrames) {
  std::vector<int> steps;
  *popFrames = 0;
  for (int frame = 0; counter.IsBusy() && frame < 1000; ++frame) {
    const int before = counter.GetShown();
    const bool popping = counter.GetPop() < CLifePointCounter::kPopRest;
    counter.Update();
    if (popping) {
      ++*popFrames;
      EXPECT_EQ(counter.GetShown(), before) << "the number rolls only after the pop";
    } else {
      steps.push_back(counter.GetShown() - before);
    }
  }
  return steps;
}

std::vector<int> Steps(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> steps;
  for (const auto& [count, step] : runs) steps.insert(steps.end(), static_cast<std::size_t>(count), step);
  return steps;
}

struct RollCase {
  const char* name;
  int start;
  int amount;
  int total;  // what the engine applied
  std::vector<int> steps;
  std::uint32_t sound;
};

TEST_F(LifePointCounterTest, AChangePopsFor32FramesThenRollsToTheTotalBy100Then10Then1) {
  const RollCase cases[] = {
      {"loss of 1234", 8000, -1234, 6766, Steps({{12, -100}, {3, -10}, {4, -1}}), kLossSound},
      {"gain of 250", 8000, 250, 8250, Steps({{2, 100}, {5, 10}}), kGainSound},
      {"gain of 7", 100, 7, 107, Steps({{7, 1}}), kGainSound},
      // The engine keeps life points at 0: the roll stops there.
      {"loss beyond 0", 500, -1000, 0, Steps({{5, -100}}), kLossSound},
  };
  for (const RollCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLifePointCounter& counter = Counter();
    counter.SetLifePoints(c.start);
    harness.sounds.clear();
    counter.ShowChange(c.amount, -1, true);
    EXPECT_EQ(Sounds(), std::vector<std::uint32_t>{c.sound});
    EXPECT_TRUE(counter.IsBusy());
    EXPECT_EQ(counter.GetPending(), c.amount);
    // The engine releases the change and presents the new total.
    counter.RollTo(c.total);
    int popFrames = 0;
    EXPECT_EQ(RollSteps(counter, &popFrames), c.steps);
    EXPECT_EQ(popFrames, 32);
    EXPECT_FALSE(counter.IsBusy());
    EXPECT_EQ(counter.GetShown(), c.total);
    EXPECT_EQ(counter.GetPending(), 0);
  }
}

// A held change waits for its total: busy only while it pops, then at rest
// with the amount still shown; a change while it is held only releases it.
TEST_F(LifePointCounterTest, AChangeWhileAnotherIsHeldOnlyReleasesIt) {
  CLifePointCounter& counter = Counter(1);
  counter.ShowChange(-500, 2, true);
  int frames = 0;
  while (counter.IsBusy() && frames < 100) {
    counter.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(counter.GetShown(), 8000);
  EXPECT_TRUE(counter.IsHeld());
  EXPECT_EQ(counter.GetPending(), -500);

  harness.sounds.clear();
  counter.ShowChange(300, -1, true);
  EXPECT_FALSE(counter.IsHeld());
  EXPECT_EQ(counter.GetPending(), -500);
  EXPECT_EQ(counter.GetZone(), 2);
  EXPECT_EQ(counter.GetPop(), CLifePointCounter::kPopRest) << "the pop is not restarted";
  EXPECT_TRUE(harness.sounds.empty());

  counter.RollTo(7500);
  int popFrames = 0;
  EXPECT_EQ(RollSteps(counter, &popFrames), Steps({{5, -100}}));
  EXPECT_EQ(popFrames, 0);
  EXPECT_EQ(counter.GetShown(), 7500);
}

// The battle's end drops a shown change (amount 0); a surrender sets the
// value at once; a new change ends a roll still running at its total.
TEST_F(LifePointCounterTest, ClearingSettingAndANewChangeDuringARoll) {
  CLifePointCounter& counter = Counter();
  counter.ShowChange(-800, 1, true);
  harness.sounds.clear();
  counter.ShowChange(0, -1, true);
  EXPECT_EQ(counter.GetPending(), 0);
  EXPECT_FALSE(counter.IsHeld());
  EXPECT_FALSE(counter.IsBusy());
  EXPECT_TRUE(harness.sounds.empty());

  counter.ShowChange(-2000, -1, true);
  counter.RollTo(6000);
  for (int i = 0; i < 34; ++i) counter.Update();
  EXPECT_EQ(counter.GetShown(), 7800);
  counter.ShowChange(-100, -1, true);
  EXPECT_EQ(counter.GetShown(), 6000);
  EXPECT_EQ(counter.GetPending(), -100);

  counter.SetLifePoints(-40);
  EXPECT_EQ(counter.GetShown(), 0);
  EXPECT_FALSE(counter.IsBusy());
  EXPECT_EQ(counter.GetPending(), 0);

  // A total without a change shown still rolls there, without a pop.
  counter.SetLifePoints(8000);
  counter.RollTo(7990);
  int popFrames = 0;
  EXPECT_EQ(RollSteps(counter, &popFrames), Steps({{1, -10}}));
  EXPECT_EQ(popFrames, 0);
}

// The bar shows min(life points, 8000) of its width.
TEST_F(LifePointCounterTest, LifePointsAbove8000DrawAFullBar) {
  CLocalizedImageTable& panels = tables->Panels();
  const int packed = panels.GetValue(5);
  const int barX = packed / 1000, barY = packed % 1000;
  auto barColumns = [&](int lifePoints) {
    Counter().SetLifePoints(lifePoints);
    Buffer().Clear();
    Counter().Draw(&Buffer());
    std::vector<ColorRef> row;
    for (int x = barX; x < barX + 168; ++x) row.push_back(Buffer().GetPixel(x, barY + 4));
    return row;
  };
  const std::vector<ColorRef> full = barColumns(8000);
  EXPECT_EQ(barColumns(8001), full);
  EXPECT_EQ(barColumns(65535), full);
  const std::vector<ColorRef> half = barColumns(4000);
  EXPECT_EQ(std::vector<ColorRef>(half.begin(), half.begin() + 84), std::vector<ColorRef>(full.begin(), full.begin() + 84));
  EXPECT_NE(half[84], full[84]);
  EXPECT_NE(half[167], full[167]);
  const std::vector<ColorRef> none = barColumns(0);
  EXPECT_NE(none[0], full[0]);
}

TEST(MatchMarksTest, EachDuelOfTheMatchShowsItsMark) {
  struct Case {
    int t, side, count;
    std::array<std::uint8_t, 3> results;
    bool blink;
    int picture;
  };
  const Case cases[] = {
      {0, 0, 1, {0, 0, 0}, false, 1},  // the duel being played
      {0, 0, 1, {0, 0, 0}, true, 2},   // its alternate picture
      {1, 0, 1, {0, 0, 0}, false, 0},  // not played yet
      {0, 0, 2, {1, 0, 0}, false, 3},  // won, on the local panel
      {0, 1, 2, {1, 0, 0}, false, 4},  // and on the other side's
      {0, 0, 2, {2, 0, 0}, false, 5},  // lost
      {0, 1, 3, {3, 2, 0}, false, 8},  // drawn
      {2, 0, 3, {1, 2, 1}, true, 3},   // the current duel once its result is known
      {0, 0, 2, {0, 0, 0}, false, 0},  // a finished duel without a result
      {0, 0, 2, {7, 0, 0}, false, 0},  // a result outside 1-3
      {0, 0, 0, {1, 1, 1}, false, 0},  // duel counts outside 1-3
      {0, 0, 4, {1, 1, 1}, false, 0},
      {3, 0, 3, {1, 1, 1}, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchMarkPicture(c.t, c.side, c.count, c.results.data(), c.blink), c.picture)
        << "duel " << c.t << " side " << c.side << " count " << c.count;
}

// The pop's characters hop in one after another: the last digit takes the
// phase, each further character 64 / (n - 1) less; a hop of one height, then
// one of a quarter height, then rest.
TEST_F(LifePointCounterTest, ThePopsCharactersHopInOneAfterAnother) {
  CDigitFont font;
  font.SetFromTable(tables->Fonts(), kFontLoss);
  ASSERT_TRUE(font.HasPicture());
  const int h = font.GetHeight();
  const int cell = font.GetCellWidth();
  constexpr int kRight = 500, kTop = 300;
  // The topmost inked row of character i (counted from the right), -1 none.
  auto inkTop = [&](int i) {
    for (int y = kTop - 2 * h; y < kTop + 2 * h; ++y)
      for (int x = kRight - (i + 1) * cell; x < kRight - i * cell; ++x)
        if ((Buffer().GetPixel(x, y) & 0xFFFFFF) != 0) return y;
    return -1;
  };
  auto hop = [&](int q) {
    if (q < 128) return (h * Cos(2 * q - 128)) >> 16;
    if (q < 192) return ((h / 4) * Cos(4 * q - 128)) >> 16;
    return 0;
  };
  for (const int value : {-7, -1234}) {
    const int n = value == -7 ? 2 : 5;
    Buffer().Clear();
    font.DrawPop(&Buffer(), kRight, kTop, value, 256, false, 0);
    std::vector<int> rest;
    for (int i = 0; i < n; ++i) rest.push_back(inkTop(i));
    for (const int phase : {0, 64, 160, 256}) {
      SCOPED_TRACE("value " + std::to_string(value) + " phase " + std::to_string(phase));
      Buffer().Clear();
      font.DrawPop(&Buffer(), kRight, kTop, value, phase, false, 0);
      const int lag = 64 / (n - 1);
      for (int i = 0; i < n; ++i) {
        const int q = phase - i * lag;
        if (phase <= 0 || q < 0) {
          EXPECT_EQ(inkTop(i), -1) << "character " << i << " is not drawn yet";
        } else {
          EXPECT_EQ(inkTop(i), rest[static_cast<std::size_t>(i)] - (phase > 255 ? 0 : hop(q))) << "character " << i;
        }
      }
    }
  }
  // One character: no lag.
  Buffer().Clear();
  font.DrawPop(&Buffer(), kRight, kTop, 5, 256, false, 0);
  const int restTop = inkTop(0);
  for (const int phase : {64, 160}) {
    Buffer().Clear();
    font.DrawPop(&Buffer(), kRight, kTop, 5, phase, false, 0);
    EXPECT_EQ(inkTop(0), restTop - hop(phase)) << "phase " << phase;
  }
}

TEST_F(LifePointCounterTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_LIFE_GOLDENS);
  g_FrameCounter = 0;
  Counter(0).SetLifePoints(8000);
  Counter(1).SetLifePoints(3150);
  DrawBoth();
  goldens.Check("panels", Buffer());

  // A loss popping over the other side's monster zone 2, mid-hop.
  Counter(1).ShowChange(-1500, 2, true);
  Counter(1).SetPop(40);
  Counter(0).ShowChange(1200, -1, true);
  Counter(0).SetPop(96);
  DrawBoth();
  goldens.Check("pop_mid_hop", Buffer());

  // A match in its second duel: the first won by the local side.
  setup.mode = engine::SETUP_MATCH;
  setup.match.duel_count = 2;
  setup.match.duel_results = {engine::MATCH_WON, 0, 0};
  Counter(0).ClearPending();
  Counter(1).ClearPending();
  DrawBoth();
  goldens.Check("match_second_duel", Buffer());
  g_FrameCounter = 16;
  DrawBoth();
  goldens.Check("match_second_duel_blink", Buffer());
  g_FrameCounter = 0;
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace duel_screen
