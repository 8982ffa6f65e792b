// The portrait tasks over the built portraits on the headless display: where
// the moving parts stand at chosen counts, how long each task lives while
// sound is closed, and the voices each asks for.
#include "game/screens/bust_up/bust_up_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "display/testing/generated_data.h"
#include "duel_screen/effects/duel_curtain.h"
#include "platform/app/random.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace bust_up {
namespace {

struct BustUpTasksTest : ::testing::Test {
  picturetest::ScopedDataBaseDirectory base;
  ScopedThreadContext threadContext;
  CHeadlessDisplay display;
  CStage stage;
  std::vector<std::uint32_t> sounds;

  void SetUp() override {
    ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    g_Random.Seed(5);
  }
  void TearDown() override { SetSoundRequestHook({}); }

  PortraitContext Context() {
    PortraitContext context;
    context.stage = &stage;
    return context;
  }
  CSurface& Frame() { return display.GetBackBuffer(); }
  // Frames (update, then draw) until the task ends; at most `limit`.
  int RunToEnd(CTask& task, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      task.Update();
      task.Draw(&Frame());
      if (!task.IsAlive()) return frame;
    }
    return -1;
  }
};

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
  const ColorRef face = layer->GetPixel(60 + 170, 140 + 215);
  EXPECT_GT(face & 0xFF, 0xC0u) << std::hex << face;  // warm skin: red high
  const ColorRef bubble = layer->GetPixel(410 + 200, 150 + 140);
  EXPECT_GT(bubble >> 16 & 0xFF, 0xC0u) << std::hex << bubble;
}

TEST_F(BustUpTasksTest, TheResultBubbleReachesItsCornerAtCount160) {
  CResultPortrait lost(Context(), {2});  // Pell won: the band in corner 2, from the right
  lost.SetCounter(160);
  const auto at = lost.BubbleAt(160);
  EXPECT_EQ(at.x, 800 - 420);
  EXPECT_EQ(at.y, 0);
  EXPECT_EQ(lost.BubbleAt(96).x, 800);  // one width outside
  EXPECT_GT(lost.BubbleAt(128).x, 380);
  CResultPortrait won(Context(), {1});  // corner 1, from the left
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
  for (const Case& c : {Case{2, "bust_up/lose.txt", 0x10000059, 3}, Case{3, "bust_up/draw.txt", 0x1000005c, 1},
                        Case{1, "bust_up/win.txt", 0x1000005d, 4}, Case{0, "bust_up/win.txt", 0x1000005d, 4}}) {
    EXPECT_STREQ(CResultPortrait::LayoutOf(c.result), c.layout);
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      g_Random.Seed(seed);
      CResultPortrait result(Context(), {c.result});
      EXPECT_LT(result.GetVariant(), c.variants);
      EXPECT_EQ(result.GetVoice(), c.base + static_cast<std::uint32_t>(result.GetVariant()));
    }
  }
}

// The words the result portrait shows, by how the duel ended and whether it
// closed a match: the band names the duel or the match, and her comment fits
// the ending (no boast of a flawless victory after a surrender, none at all
// when she lost life points). The names are the layout's entries, whose
// pictures are drawn from the words of the same names.
TEST_F(BustUpTasksTest, TheResultWordsFitHowTheDuelEnded) {
  using engine::DuelEnding;
  struct Case {
    int result;
    bool match;
    DuelEnding how;
    bool untouched;
    const char* band;
    std::set<std::string> comments;
  };
  const std::set<std::string> anyWin{"saywin1_?.bmp", "saywin2_?.bmp", "saywin3_?.bmp", "saywin4_?.bmp"};
  const std::set<std::string> foughtOut{"saylose1_?.bmp", "saylose3_?.bmp"};
  const std::set<std::string> flawless{"saylose1_?.bmp", "saylose2_?.bmp", "saylose3_?.bmp"};
  const Case cases[] = {
      {2, false, DuelEnding::Surrender, true, "banner_lostduel_?.zga", {"saylose1_?.bmp"}},
      {2, true, DuelEnding::Surrender, true, "banner_lost_?.zga", {"saylose1_?.bmp"}},
      {2, false, DuelEnding::Surrender, false, "banner_lostduel_?.zga", {"saylose1_?.bmp"}},
      {2, false, DuelEnding::LifePoints, true, "banner_lostduel_?.zga", flawless},
      {2, false, DuelEnding::LifePoints, false, "banner_lostduel_?.zga", foughtOut},
      {2, true, DuelEnding::LifePoints, false, "banner_lost_?.zga", foughtOut},
      {2, false, DuelEnding::DeckOut, true, "banner_lostduel_?.zga", flawless},
      {2, true, DuelEnding::DeckOut, false, "banner_lost_?.zga", foughtOut},
      {2, false, DuelEnding::SpecialWin, false, "banner_lostduel_?.zga", foughtOut},
      {2, true, DuelEnding::SpecialWin, true, "banner_lost_?.zga", flawless},
      {1, false, DuelEnding::LifePoints, false, "banner_wonduel_?.zga", anyWin},
      {1, true, DuelEnding::LifePoints, false, "banner_won_?.zga", anyWin},
      {1, false, DuelEnding::DeckOut, false, "banner_wonduel_?.zga", anyWin},
      {1, true, DuelEnding::SpecialWin, false, "banner_won_?.zga", anyWin},
      {3, false, DuelEnding::LifePoints, false, "banner_drawduel_?.zga", {"saydraw1_?.bmp"}},
      {3, true, DuelEnding::DeckOut, false, "banner_draw_?.zga", {"saydraw1_?.bmp"}},
      {3, false, DuelEnding::Stalemate, true, "banner_drawduel_?.zga", {"saydraw1_?.bmp"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> said;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
      g_Random.Seed(seed);
      CResultPortrait result(Context(), {c.result, c.match, c.how, c.untouched});
      const int slot = 8 + result.GetVariant();
      EXPECT_STREQ(result.Layout().GetName(result.GetBandSlot()), c.band)
          << c.result << " match " << c.match << " ending " << static_cast<int>(c.how);
      said.insert(result.Layout().GetName(slot));
      EXPECT_EQ(result.GetVoice(), CResultPortrait::VoiceBaseOf(c.result) + static_cast<std::uint32_t>(result.GetVariant()));
    }
    EXPECT_EQ(said, c.comments) << c.result << " match " << c.match << " ending " << static_cast<int>(c.how)
                                << " untouched " << c.untouched;
  }
}

TEST_F(BustUpTasksTest, EachTaskEndsAtItsCountWhileSoundIsClosed) {
  CResultPortrait result(Context(), {3});
  EXPECT_EQ(RunToEnd(result), 153);  // c 0..484, then 65540 .. 65664
  sounds.clear();
  CSummonPortrait summon(Context(), 1);
  EXPECT_EQ(RunToEnd(summon), 113);  // c 4..356, then 65536 .. 65632
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{0x2000000b, 0x1000000b, 0x10000064}));
  sounds.clear();
  CReactionPortrait reaction(Context(), "bust_up/reaction06.txt", 0x10000048, 0x10000049, true);
  EXPECT_TRUE(reaction.IsBusy());
  EXPECT_EQ(RunToEnd(reaction), 32);  // c = 256
  EXPECT_FALSE(reaction.IsBusy());
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{0x10000048, 0x10000049}));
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
  EXPECT_EQ(curtain.GetKind(), duel_screen::CURTAIN_INSTANT);
  EXPECT_EQ(curtain.GetTarget(), 1);  // closing
  RunToEnd(reaction);
  EXPECT_EQ(curtain.GetTarget(), 0);
}

TEST_F(BustUpTasksTest, AMissingLayoutKeepsTheCountsAndDrawsNothing) {
  CReactionPortrait missing(Context(), "bust_up/reaction99.txt", 0x10000048, 0, true);
  Frame().Clear();
  EXPECT_EQ(RunToEnd(missing), 32);
  CVoiceOnlyTask voice(0x10000036, 0x10000037);
  EXPECT_EQ(RunToEnd(voice), 2);  // the second voice, then the end
}

// Each part kind at chosen counters (and frame counters, for the kinds that
// follow them), drawn alone over a plain frame; the portrait's square is kept
// as a small picture and compared with its golden.
TEST_F(BustUpTasksTest, EachPartKindMatchesItsGoldens) {
  struct Part {
    int kind;
    const char* layout;
    int kindSlot;  // 5 part A, 8 part B
    std::vector<int> counters;
    std::vector<int> frameCounters = {0};
  };
  const std::vector<Part> parts = {
      {1, "bust_up/reaction01.txt", 5, {64}, {2, 4}},      // the mouth open, then half
      {2, "bust_up/reaction02.txt", 5, {64}, {2, 4, 8}},   // as 1, quiet while g & 24
      {3, "bust_up/reaction04.txt", 8, {120, 128, 160, 256}},
      {4, "bust_up/reaction01.txt", 8, {120, 128}},
      {5, "bust_up/reaction02.txt", 8, {64, 192}},
      {6, "bust_up/reaction06.txt", 5, {128, 400, 512}},
      {7, "bust_up/reaction10.txt", 8, {40, 64, 112, 256}},
      {8, "bust_up/reaction05.txt", 8, {128, 160, 256}},
      {9, "bust_up/reaction05.txt", 5, {64}, {2, 4, 8}},
      {10, "bust_up/reaction13.txt", 8, {128, 160, 256}},
      {11, "bust_up/reaction07.txt", 8, {0, 64, 128}},
      {12, "bust_up/reaction12.txt", 8, {0, 24, 48}},
      {13, "bust_up/reaction08.txt", 8, {64, 128, 256}},
  };
  GoldenHashes goldens(ZANTRI_BUST_UP_GOLDENS);
  std::unique_ptr<CImage> square = CreateImage();
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(square->Create(300, 300, false), 0);
  auto* small = dynamic_cast<CSurface*>(square.get());
  ASSERT_NE(small, nullptr);
  const std::uint32_t savedFrameCounter = g_FrameCounter;
  for (const Part& part : parts) {
    CReactionPortrait reaction(Context(), part.layout, 0x10000048, 0, false);
    ASSERT_EQ(reaction.Layout().GetValue(part.kindSlot) % 1000, part.kind) << part.layout;
    const int x = reaction.Layout().GetValue(0) / 1000, y = reaction.Layout().GetValue(0) % 1000;
    for (const int c : part.counters) {
      for (const int g : part.frameCounters) {
        g_FrameCounter = static_cast<std::uint32_t>(g);
        reaction.SetCounter(c);
        Frame().Clear();
        reaction.DrawPart(&Frame(), part.kindSlot, part.kindSlot + 1, reaction.VoiceFrames());
        const Rect area{x, y, x + 300, y + 300};
        small->Blt(&Frame(), 0, 0, &area);
        std::string name = "kind_" + std::to_string(part.kind) + "_c" + std::to_string(c);
        if (part.frameCounters.size() > 1) name += "_g" + std::to_string(g);
        goldens.Check(name, *small);
      }
    }
  }
  g_FrameCounter = savedFrameCounter;
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// During a duel a reaction's portrait stands shrunk in the left column over
// the card picture's art: nothing of it lies over the board (the cards, the
// phase banner at its middle) nor over the card's name, level, type and
// numbers above and below the art, and its picture is there in the column.
TEST_F(BustUpTasksTest, AReactionStandsInTheLeftColumnAndLeavesTheBoardFree) {
  constexpr int kBoardLeft = 230;
  // The pixels of a part of the frame that are not the clear colour.
  const auto drawn = [this](int left, int top, int right, int bottom) {
    const ColorRef clear = Frame().GetClearColor();
    int count = 0;
    for (int y = top; y < bottom; y += 2)
      for (int x = left; x < right; x += 2) count += Frame().GetPixel(x, y) != clear ? 1 : 0;
    return count;
  };
  for (const char* layout : {"bust_up/reaction01.txt", "bust_up/reaction06.txt", "bust_up/reaction08.txt"}) {
    CReactionPortrait reaction(Context(), layout, 0x10000048, 0, false);
    reaction.SetCounter(600);
    Frame().Clear();
    reaction.Draw(&Frame());
    const Rect art = CReactionPortrait::ColumnArea();
    EXPECT_GT(drawn(0, 0, kBoardLeft, 600), 2000) << layout << ": the portrait stands in the column";
    EXPECT_EQ(drawn(kBoardLeft, 0, 800, 600), 0) << layout << ": nothing of it lies over the board";
    EXPECT_EQ(drawn(0, 0, kBoardLeft, art.top), 0) << layout << ": nothing over the card's name and level";
    EXPECT_EQ(drawn(0, art.bottom, kBoardLeft, 600), 0) << layout << ": nothing over its type and numbers";
  }
}

// The summon caption is wiped in from c = 256 and stands whole from c = 320:
// drawing the caption keyed once more over the frame then changes nothing.
TEST_F(BustUpTasksTest, TheSummonCaptionIsWholeAtCount320) {
  for (const int variant : {1, 2}) {
    CSummonPortrait summon(Context(), variant);
    CImage* caption = TablePicture(summon.Layout(), 7);
    ASSERT_NE(caption, nullptr);
    int w = 0, h = 0;
    caption->GetSize(&w, &h);
    const auto wholeAt = [&](int c) {
      summon.SetCounter(c);
      Frame().Clear();
      summon.Draw(&Frame());
      const std::uint64_t drawn = HashSurfaceColours(Frame());
      Frame().BltKeyed(caption, 400 - w / 2, 592 - h);
      return HashSurfaceColours(Frame()) == drawn;
    };
    EXPECT_FALSE(wholeAt(256)) << variant;
    EXPECT_FALSE(wholeAt(300)) << variant;
    EXPECT_TRUE(wholeAt(320)) << variant;
    EXPECT_TRUE(wholeAt(356)) << variant;
  }
}

// Every picture of every portrait layout shows something: a drawing whose
// styles hide it whole comes out as one flat colour.
TEST_F(BustUpTasksTest, EveryPortraitPictureShowsADrawing) {
  const char* layouts[] = {"start", "win", "lose", "draw", "summon", "summon2", "reaction01", "reaction02",
                           "reaction04", "reaction05", "reaction06", "reaction07", "reaction08", "reaction10",
                           "reaction12", "reaction13"};
  for (const char* name : layouts) {
    CLocalizedImageTable layout;
    ASSERT_EQ(layout.LoadFromDataFolder(std::string("bust_up/") + name + ".txt"), 0) << name;
    int pictures = 0;
    for (int slot = 0; slot < layout.GetCount(); ++slot) {
      auto* picture = dynamic_cast<CSurface*>(TablePicture(layout, slot));
      if (picture == nullptr) continue;
      ++pictures;
      int w = 0, h = 0;
      picture->GetSize(&w, &h);
      std::set<ColorRef> colours;
      for (int y = 0; y < h; y += std::max(1, h / 24)) {
        for (int x = 0; x < w; x += std::max(1, w / 24)) colours.insert(picture->GetPixel(x, y));
      }
      EXPECT_GE(colours.size(), 3u) << name << " slot " << slot << " is one flat colour";
    }
    EXPECT_GT(pictures, 0) << name;
  }
}

}  // namespace
}  // namespace bust_up
