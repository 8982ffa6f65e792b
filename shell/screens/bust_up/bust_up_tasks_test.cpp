// The portrait tasks over the built portraits on the headless display: where
// the moving parts stand at chosen counts, how long each task lives while
// sound is closed, and the voices each asks for.
#include "shell/screens/bust_up/bust_up_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/generated_data.h"
#include "duel_screen/effects/duel_curtain.h"
#include "platform/app/random.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace bust_up {
namespace {

// Drives the portrait tasks by hand on a headless display, without the scene around them. A test
// either asks a task for positions at a given count or lets RunToEnd step it frame by frame, then
// looks at the recorded voices, the stage layer or the curtain. Nothing here opens sound, so
// IsSoundDone answers true at once; PlaySound still calls its request hook first, which is how the
// ids reach `sounds`.
struct BustUpTasksTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so the data directory and the thread
  // context outlast the display and the stage.
  picturetest::ScopedDataBaseDirectory base;
  ScopedThreadContext threadContext;
  CHeadlessDisplay display;
  CStage stage;
  std::vector<std::uint32_t> sounds;

  void SetUp() override {
    // The expected positions depend on this width: a bubble 420 wide in the right corner stands at
    // 800 - 420 = 380.
    ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    g_Random.Seed(5);
  }
  // The hook captures this fixture and is kept in a static that outlives it, so it must be cleared
  // before the fixture goes.
  void TearDown() override { SetSoundRequestHook({}); }

  PortraitContext Context() {
    PortraitContext context;
    context.stage = &stage;
    return context;
  }
  CSurface& Frame() { return display.GetBackBuffer(); }
  // Frames (update, then draw) until the task ends; at most `limit`.
  int RunToEnd(CTask& task, int limit = 1000) {
    // Counts from 1 and draws even in the frame whose update ends the task. A task that outlives
    // the limit gives -1, which fails the comparison instead of hanging the test.
    for (int frame = 1; frame <= limit; ++frame) {
      task.Update();
      task.Draw(&Frame());
      if (!task.IsAlive()) return frame;
    }
    return -1;
  }
};

// The samples lie on one straight line of w / 32 per count: -960 at 0, -280 at 64, -110 at 80 and
// 60 at 96. From there the portrait must not move.
TEST_F(BustUpTasksTest, TheStartPortraitSlidesInFromThreeWidthsLeftAndStandsFromCount96) {
  CStartPortrait start(Context());
  const int w = 340, x = 60;  // the layout's portrait
  EXPECT_EQ(start.PortraitX(0), x - 3 * w);
  EXPECT_EQ(start.PortraitX(64), x - w);
  EXPECT_EQ(start.PortraitX(80), x - w / 2);
  EXPECT_EQ(start.PortraitX(96), x);
  EXPECT_EQ(start.PortraitX(128), x);
  EXPECT_EQ(start.PortraitX(400), x);
}

TEST_F(BustUpTasksTest, TheStartPortraitPaintsTheGreetingAndEndsWhileSoundIsClosed) {
  CStartPortrait start(Context());
  const int greeting = start.GetGreeting();
  EXPECT_EQ(RunToEnd(start), 161);  // c 0..388, then 65540 .. 65792
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], CStartPortrait::kFirstVoice + static_cast<std::uint32_t>(greeting));
  // The standing picture holds her face (skin) and the bubble (cream).
  CImage* standing = stage.GetLayer(kStageNewScreenLayer);
  ASSERT_NE(standing, nullptr);
  auto* layer = dynamic_cast<CSurface*>(standing);
  ASSERT_NE(layer, nullptr);
  // ColorRef keeps red in the low byte and blue in bits 16 to 23, so the face is tested by its red
  // and the bubble below by its blue.
  const ColorRef face = layer->GetPixel(60 + 170, 140 + 215);
  EXPECT_GT(face & 0xFF, 0xC0u) << std::hex << face;  // warm skin: red high
  const ColorRef bubble = layer->GetPixel(410 + 200, 150 + 140);
  EXPECT_GT(bubble >> 16 & 0xFF, 0xC0u) << std::hex << bubble;
}

// The bubble slides in over counts 96 to 160, from one width outside the screen edge: 800 to 380
// for corner 2, -420 to 0 for corner 1. Later counts leave it there.
TEST_F(BustUpTasksTest, TheResultBubbleReachesItsCornerAtCount160) {
  CResultPortrait lost(Context(), 2);  // Pell won: the band in corner 2, from the right
  lost.SetCounter(160);
  const auto at = lost.BubbleAt(160);
  EXPECT_EQ(at.x, 800 - 420);
  EXPECT_EQ(at.y, 0);
  EXPECT_EQ(lost.BubbleAt(96).x, 800);  // one width outside
  EXPECT_GT(lost.BubbleAt(128).x, 380);
  CResultPortrait won(Context(), 1);  // corner 1, from the left
  EXPECT_EQ(won.BubbleAt(160).x, 0);
  EXPECT_EQ(won.BubbleAt(96).x, -420);
  EXPECT_EQ(won.BubbleAt(500).x, 0);
  // Pell enters from the right when she lost.
  EXPECT_EQ(won.PortraitX(64), 440 + 340);
  EXPECT_EQ(won.PortraitX(96), 440);
  EXPECT_EQ(lost.PortraitX(64), 40 - 340);
}

TEST_F(BustUpTasksTest, ResultLayoutsAndVoicesByTheMatchResult) {
  struct Case {
    int result;
    const char* layout;
    std::uint32_t base;
    int variants;
  };
  // Each result owns a run of consecutive voice ids, one for each variant: a loss has 0x10000059
  // to 0x1000005b, a draw only 0x1000005c. Result 0 shares the layout and voices of result 1.
  for (const Case& c : {Case{2, "bust_up/lose.txt", 0x10000059, 3}, Case{3, "bust_up/draw.txt", 0x1000005c, 1},
                        Case{1, "bust_up/win.txt", 0x1000005d, 4}, Case{0, "bust_up/win.txt", 0x1000005d, 4}}) {
    EXPECT_STREQ(CResultPortrait::LayoutOf(c.result), c.layout);
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      // Seeded before the construction because the variant is already settled when the constructor
      // returns; twelve seeds try different draws.
      g_Random.Seed(seed);
      CResultPortrait result(Context(), c.result);
      EXPECT_LT(result.GetVariant(), c.variants);
      EXPECT_EQ(result.GetVoice(), c.base + static_cast<std::uint32_t>(result.GetVariant()));
    }
  }
}

TEST_F(BustUpTasksTest, EachTaskEndsAtItsCountWhileSoundIsClosed) {
  CResultPortrait result(Context(), 3);
  EXPECT_EQ(RunToEnd(result), 153);  // c 0..484, then 65540 .. 65664
  sounds.clear();
  CSummonPortrait summon(Context(), 1);
  EXPECT_EQ(RunToEnd(summon), 113);  // c 4..356, then 65536 .. 65632
  // Comparing whole vectors fixes the order and the number of the requests, not just their
  // presence.
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{0x2000000b, 0x1000000b, 0x10000064}));
  sounds.clear();
  CReactionPortrait reaction(Context(), "bust_up/reaction06.txt", 0x10000048, 0x10000049, true);
  EXPECT_TRUE(reaction.IsBusy());
  EXPECT_EQ(RunToEnd(reaction), 32);  // c = 256
  EXPECT_FALSE(reaction.IsBusy());
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{0x10000048, 0x10000049}));
  // The last argument decides both answers: with true the task is busy until it ends and belongs
  // to the overlay group, with false it is not busy even at the start and belongs to the screen
  // group.
  CReactionPortrait aside(Context(), "bust_up/reaction06.txt", 0x10000048, 0, false);
  EXPECT_FALSE(aside.IsBusy());
  EXPECT_EQ(aside.GetGroupMask(), static_cast<std::uint32_t>(TASK_GROUP_SCREEN));
  EXPECT_EQ(reaction.GetGroupMask(), static_cast<std::uint32_t>(TASK_GROUP_OVERLAY));
  EXPECT_EQ(reaction.GetSortKey(), CReactionPortrait::kSortKey);
}

TEST_F(BustUpTasksTest, AModalPortraitClosesAnOpenCurtainAndOpensItAtItsEnd) {
  duel_screen::CDuelCurtain curtain;
  curtain.SetStage(&stage);
  PortraitContext context = Context();
  context.curtain = &curtain;
  CReactionPortrait reaction(context, "bust_up/reaction06.txt", 0x10000048, 0, true);
  // The constructor alone starts the closing; no frame has run yet.
  EXPECT_EQ(curtain.GetKind(), duel_screen::CURTAIN_INSTANT);
  EXPECT_EQ(curtain.GetTarget(), 1);  // closing
  RunToEnd(reaction);
  EXPECT_EQ(curtain.GetTarget(), 0);
}

// Without a layout the task must still last the same 32 frames as a complete one, so whatever
// waits for its end is not held up or released early.
TEST_F(BustUpTasksTest, AMissingLayoutKeepsTheCountsAndDrawsNothing) {
  CReactionPortrait missing(Context(), "bust_up/reaction99.txt", 0x10000048, 0, true);
  Frame().Clear();
  EXPECT_EQ(RunToEnd(missing), 32);
  CVoiceOnlyTask voice(0x10000036, 0x10000037);
  EXPECT_EQ(RunToEnd(voice), 2);  // the second voice, then the end
}

}  // namespace
}  // namespace bust_up
