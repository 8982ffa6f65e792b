// The field background: the board picture, the diagonal wipe into a new
// field's board with its change effect, the held zones' glow and the zone
// flash.
#include "duel_screen/field/duel_field.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {
namespace {

class DuelFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.Ready()) << "the built data tree is missing";
    geometry.SetLocalSide(0);
    field = std::make_unique<CDuelField>(geometry);
    ASSERT_EQ(boards.LoadFromDataFolder("duel/field/field.txt"), 0);
    harness.sounds.clear();
    g_FrameCounter = 0;
  }
  // One frame as the scene runs it; drawn when asked.
  void Frame(bool draw = true) {
    ++g_FrameCounter;
    UpdateTasks(TASK_GROUP_SCREEN);
    if (draw) Buffer().Clear();
    DrawTasks(draw ? &Buffer() : nullptr, TASK_GROUP_SCREEN);
  }
  CSurface& Buffer() { return harness.BackBuffer(); }
  CSurface* Board(int kind) { return dynamic_cast<CSurface*>(TablePicture(boards, 2 * kind + 2)); }
  // Whether the screen at the board point (x, y) shows that kind's board.
  bool Shows(int kind, int x, int y) {
    CSurface* board = Board(kind);
    return board != nullptr &&
           Buffer().GetPixel(CDuelField::kBoardX + x, CDuelField::kBoardY + y) == board->GetPixel(x, y);
  }

  testing::DuelScreenHarness harness;
  CBoardGeometry geometry;
  std::unique_ptr<CDuelField> field;
  CLocalizedImageTable boards;
};

TEST_F(DuelFieldTest, TheWipeZigzagsFromTheTopLeftCornerToTheBottomRight) {
  const std::pair<int, ScreenPoint> points[] = {{-1, {65, 72}},  {0, {115, 72}},   {1, {65, 72}},    {2, {165, 72}},
                                                {3, {65, 122}},  {16, {515, 72}},  {17, {65, 472}},  {18, {515, 122}},
                                                {19, {65, 522}}, {20, {515, 172}}, {21, {115, 522}}, {34, {515, 522}},
                                                {35, {465, 522}}};
  for (const auto& [step, point] : points) EXPECT_EQ(CDuelField::FieldWipePoint(step), point) << "step " << step;
}

TEST_F(DuelFieldTest, ANewKindWipesInItsBoardWhileTheChangeEffectKeepsTheFieldBusy) {
  Frame();
  EXPECT_TRUE(Shows(0, 10, 10));
  EXPECT_TRUE(Shows(0, 560, 590));
  field->SetFieldKind(4);
  EXPECT_EQ(harness.sounds, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{EffectRequest(18), 0}}));
  EXPECT_TRUE(field->IsBusy());
  int busy = 0, wiping = 0;
  bool topLeftFirst = false;
  for (int frame = 1; frame <= 100 && (field->IsBusy() || frame < 50); ++frame) {
    Frame();
    busy += field->IsBusy() ? 1 : 0;
    if (field->GetChangeTimer() > 0) {
      ++wiping;
      EXPECT_TRUE(field->HasWorkingCopy());
    }
    // Half way through the wipe (step 18) the strokes have swept the top-left
    // (step 9 ran from (315, 72) to (65, 272)), not the bottom-right.
    if (frame == 24) topLeftFirst = Shows(4, 190, 172) && Shows(0, 500, 500);
  }
  EXPECT_TRUE(topLeftFirst);
  EXPECT_EQ(wiping, 47) << "timer 8 to 376, then the swap";
  EXPECT_EQ(busy, 79) << "the effect lives 80 updates";
  EXPECT_FALSE(field->HasWorkingCopy()) << "dropped at the swap";
  EXPECT_EQ(field->GetShownKind(), 4);
  EXPECT_TRUE(Shows(4, 10, 10));
  EXPECT_TRUE(Shows(4, 560, 590));

  // The kind already targeted changes nothing: no sound, not busy.
  harness.sounds.clear();
  field->SetFieldKind(4);
  EXPECT_TRUE(harness.sounds.empty());
  EXPECT_FALSE(field->IsBusy());
  // A kind without a board (field code 15 of a replay) keeps the board.
  field->SetFieldKind(15);
  field->SetFieldKind(-1);
  EXPECT_TRUE(harness.sounds.empty());
  EXPECT_FALSE(field->IsBusy());
  EXPECT_EQ(field->GetTargetKind(), 4);
}

TEST_F(DuelFieldTest, KindZeroWipesToThePlainBoardWithoutAPicture) {
  field->SetFieldKind(3);
  for (int frame = 0; frame < 80; ++frame) Frame(false);
  ASSERT_FALSE(field->IsBusy());
  field->SetFieldKind(0);
  int busy = 0;
  for (int frame = 0; frame < 80; ++frame) {
    Frame();
    busy += field->IsBusy() ? 1 : 0;
    // While its effect would show, the plain board's centre is only board.
    if (frame == 55) {
      EXPECT_TRUE(Shows(0, 295, 300));
    }
  }
  EXPECT_EQ(busy, 48) << "the wipe's 48 frames; no picture to open";
  EXPECT_EQ(field->GetShownKind(), 0);
}

// A second change during a wipe starts the timer again and keeps wiping on
// the same working copy; frames run without a screen put the board up at once.
TEST_F(DuelFieldTest, ASecondChangeRestartsTheWipeOnTheSameCopy) {
  field->SetFieldKind(2);
  for (int frame = 0; frame < 20; ++frame) Frame();
  field->SetFieldKind(5);
  EXPECT_EQ(field->GetChangeTimer(), 0);
  EXPECT_EQ(field->GetShownKind(), 0);
  Frame();
  EXPECT_EQ(field->GetChangeTimer(), 8);
  EXPECT_TRUE(Shows(2, 190, 172)) << "kind 2's strokes stay on the copy";
  EXPECT_TRUE(Shows(5, 100, 72)) << "the new first stroke is kind 5's";
  for (int frame = 0; frame < 47; ++frame) Frame();
  EXPECT_EQ(field->GetShownKind(), 5);
  EXPECT_TRUE(Shows(5, 190, 172));

  field->SetFieldKind(6);
  Frame(false);
  EXPECT_EQ(field->GetShownKind(), 6) << "undrawn frames swap at once";
  EXPECT_TRUE(field->IsBusy()) << "the effect still lives";
}

TEST_F(DuelFieldTest, HeldZonesGlowAndAFlashShowsOnlyTheLastZoneAskedFor) {
  // Zone 2 of player 0 (bit 2) and zone 4 of player 1 (bit 9).
  field->SetFieldFlag(1u << 2 | 1u << 9);
  std::vector<int> counters;
  for (int frame = 0; frame < 10; ++frame) {
    counters.push_back(field->GetGlowCounter(2));
    Frame();
  }
  // Counter c draws glow frame c / 2: frames 0, 1, 1, 2, 2, 3, 3, then 3
  // steadily.
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7, 7, 7}));
  EXPECT_EQ(field->GetGlowCounter(9), 7);
  field->SetFieldFlag(1u << 2 | 1u << 9);
  EXPECT_EQ(field->GetGlowCounter(2), 7) << "a held zone keeps glowing";
  field->SetFieldFlag(1u << 9);
  EXPECT_EQ(field->GetGlowCounter(2), 0) << "released";
  field->SetFieldFlag(1u << 2 | 1u << 9);
  EXPECT_EQ(field->GetGlowCounter(2), 1) << "held again: from the first frame";
  EXPECT_EQ(field->GetGlowCounter(9), 7);
  for (int j : {0, 1, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(field->GetGlowCounter(j), 0) << j;

  field->SetFieldFlag(0);
  Frame();
  const ScreenPoint first = geometry.GetZoneScreenPosRaised(0, 1), second = geometry.GetZoneScreenPosRaised(1, 3);
  auto inkAround = [&](ScreenPoint p) {
    CSurface* board = Board(0);
    int changed = 0;
    for (int y = p.y - 50; y < p.y + 50; ++y)
      for (int x = p.x - 50; x < p.x + 50; ++x)
        changed += Buffer().GetPixel(x, y) != board->GetPixel(x - CDuelField::kBoardX, y) ? 1 : 0;
    return changed;
  };
  field->SetFieldZoneFlash(0, 1);
  field->SetFieldZoneFlash(1, 3);
  Frame();
  EXPECT_EQ(inkAround(first), 0) << "the first flash of the frame is replaced";
  EXPECT_GT(inkAround(second), 200) << "the ring";
  EXPECT_EQ(field->GetFlashMarker(), -1);
  EXPECT_EQ(field->GetFlashedFrames(), 1);
  Frame();
  EXPECT_EQ(inkAround(second), 0) << "one frame per call";
  EXPECT_EQ(field->GetFlashedFrames(), 1);
}

TEST_F(DuelFieldTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_FIELD_GOLDENS);
  field->SetFieldFlag(1u << 1 | 1u << 7);
  field->SetFieldKind(9);
  // Wipe steps 9 and 27: timers 96 and 288.
  while (field->GetChangeTimer() < 96) Frame();
  goldens.Check("wipe_step_9", Buffer());
  while (field->GetChangeTimer() < 288) Frame();
  goldens.Check("wipe_step_27", Buffer());
  // The change picture open: 64 past the wipe's end.
  while (field->GetChangeEffect().GetStep() < 440) Frame(false);
  Frame();
  goldens.Check("change_picture_open", Buffer());
  while (field->IsBusy()) Frame(false);
  field->SetFieldZoneFlash(0, 2);
  Frame();
  goldens.Check("zone_flash_and_glows", Buffer());
  EXPECT_TRUE(goldens.Finish().empty());
}

}  // namespace
}  // namespace duel_screen
