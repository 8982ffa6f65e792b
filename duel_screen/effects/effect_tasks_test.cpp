// The duel curtain, the shared shape of the effect tasks, the duel's start
// and end presentations and the sound cues, on a staged board of the duel
// scene over the built data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "display/transform/screen_effects.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/duel_curtain.h"
#include "duel_screen/effects/duel_start_end.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/testing/staged_board_test.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using testing::DuelScreenHarness;
using testing::EffectLifetime;
using testing::ScreenCopy;
using testing::StagedDecks;

// Counts its updates and draws; group and busy as given.
class ProbeTask : public CTask {
 public:
  // Constructing the probe is enough to enlist it: the test that uses it never hands it to the
  // scene, yet its counters move with the scene's frames.
  explicit ProbeTask(std::uint32_t group) : CTask(group) {}
  void Update() override { ++updates; }
  void Draw(CImage*) override { ++draws; }
  int updates = 0;
  int draws = 0;
};

// The tests read two layers through Layer: kStageNewScreenLayer holds the closed picture of the
// last curtain drawn on this stage, kStageOldScreenLayer the lit screen it came from.
class EffectTasksTest : public testing::StagedBoardTest {
 protected:
  CImage* Layer(int index) { return harness.Stage().GetLayer(index); }
};

// --- the curtain -------------------------------------------------------------------

// Closes a curtain of `kind` (the spotlights around the board's centre, the
// picture kind over the title's first picture).
bool CloseAs(CDuelCurtain& curtain, int kind, CImageTableBase* pictures) {
  // The centres and sizes here are repeated by hand where the closed picture is rebuilt in
  // TheClosedPictureIsTheScreenDarkenedLitOrCoveredByKind, so the two places have to change
  // together. The result is that of the curtain's own call: false when the close was refused.
  switch (kind) {
    case CURTAIN_SPOT_DISC: return curtain.CloseOnSpot(kind, 515, 300, 60, 60);
    case CURTAIN_SPOT_RECT: return curtain.CloseOnSpot(kind, 515, 420, 90, 50);
    case CURTAIN_PICTURE: return curtain.CloseOnPicture(pictures);
    default: return curtain.Close(kind);
  }
}

TEST_F(EffectTasksTest, ACurtainClosesAndOpensInNineFramesOrInOneWhenInstant) {
  CLocalizedImageTable pictures;
  ASSERT_EQ(pictures.LoadFromDataFolder("title/title.txt"), 0);
  // The first drawn frame moves the progress by 16, the later ones by 32, cut off at the ends: 240
  // + 32 stops at 256 when closing, 16 - 32 stops at 0 when opening.
  const std::vector<int> band = {16, 48, 80, 112, 144, 176, 208, 240, 256};
  const std::vector<int> back = {240, 208, 176, 144, 112, 80, 48, 16, 0};
  for (int kind = CURTAIN_BAND_DARK; kind <= CURTAIN_PICTURE; ++kind) {
    const bool instant = kind == CURTAIN_INSTANT_DARK || kind == CURTAIN_INSTANT;
    CDuelCurtain curtain;
    curtain.SetStage(&harness.Stage());
    ASSERT_TRUE(CloseAs(curtain, kind, &pictures)) << "kind " << kind;
    EXPECT_TRUE(curtain.IsOpen()) << "asked, but not drawn yet";
    std::vector<int> closing, opening;
    // The limit of 20 keeps a curtain that never arrives from hanging the test; the comparison of
    // the recorded steps then fails instead.
    while (!curtain.IsClosed() && closing.size() < 20) {
      curtain.Draw(&harness.BackBuffer());
      closing.push_back(curtain.GetProgress());
    }
    EXPECT_EQ(closing, instant ? std::vector<int>{256} : band) << "kind " << kind;
    EXPECT_EQ(curtain.GetKind(), kind);
    curtain.Open();
    while (!curtain.IsOpen() && opening.size() < 20) {
      curtain.Draw(&harness.BackBuffer());
      opening.push_back(curtain.GetProgress());
    }
    EXPECT_EQ(opening, instant ? std::vector<int>{0} : back) << "kind " << kind;
  }
}

TEST_F(EffectTasksTest, TheSceneOnScreenLendsItsCurtain) {
  // The pointer is the scene's own curtain, not a copy, and it is null once the scene has ended,
  // so whoever asks for it has to test it.
  EXPECT_EQ(ActiveDuelCurtain(), &Scene().GetCurtain());
  harness.EndScene();
  EXPECT_EQ(ActiveDuelCurtain(), nullptr);
}

TEST_F(EffectTasksTest, ACloseAskedWhileTheCurtainIsClosingOrClosedChangesNothing) {
  CDuelCurtain curtain;
  curtain.SetStage(&harness.Stage());
  ASSERT_TRUE(curtain.Close(CURTAIN_BAND, 32));
  // A close is only a request until a draw takes it up, so one draw gets the curtain moving before
  // the refusals are tried.
  curtain.Draw(&harness.BackBuffer());
  // The passes begin on a moving curtain and go on until it is closed. A refused call has to leave
  // kind, speed and target alone, whichever of the closing calls it was; target 1 is the closed
  // end.
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_FALSE(curtain.Close(CURTAIN_INSTANT_DARK, 64));
    EXPECT_FALSE(curtain.CloseOnSpot(CURTAIN_SPOT_DISC, 1, 2, 3, 4));
    EXPECT_EQ(curtain.GetKind(), CURTAIN_BAND);
    EXPECT_EQ(curtain.GetSpeed(), 32);
    EXPECT_EQ(curtain.GetTarget(), 1);
    curtain.Draw(&harness.BackBuffer());
  }
  EXPECT_TRUE(curtain.IsClosed());

  // No stage is set: asking does not need one, and the kind is settled when the close is asked,
  // not at the first draw.
  CDuelCurtain noPicture;
  ASSERT_TRUE(noPicture.CloseOnPicture(nullptr));
  EXPECT_EQ(noPicture.GetKind(), CURTAIN_BAND_DARK) << "a picture curtain without pictures closes as a band";
}

TEST_F(EffectTasksTest, TheClosedPictureIsTheScreenDarkenedLitOrCoveredByKind) {
  CLocalizedImageTable pictures;
  ASSERT_EQ(pictures.LoadFromDataFolder("title/title.txt"), 0);
  // Taken before any curtain draws, this copy is both the screen each kind starts from and the
  // source of the expected pictures.
  ScreenCopy board(&harness.BackBuffer());
  for (int kind = CURTAIN_BAND_DARK; kind <= CURTAIN_PICTURE; ++kind) {
    // The curtain of the last pass has drawn into the back buffer, so the plain board is put back
    // before the next kind takes its picture of the screen.
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    CDuelCurtain curtain;
    curtain.SetStage(&harness.Stage());
    CloseAs(curtain, kind, &pictures);
    while (!curtain.IsClosed()) curtain.Draw(&harness.BackBuffer());
    EXPECT_FALSE(kind == CURTAIN_PICTURE && pictures.IsActive(0)) << "the picture is given back once drawn";

    ScreenCopy expected(board.image.get());
    // The order counts: the whole copy is darkened first, then the disc or rectangle is laid over
    // it from the untouched board, so only the part outside the spot stays dark. The picture kind
    // covers everything and needs no darkening.
    if (kind != CURTAIN_BAND && kind != CURTAIN_INSTANT && kind != CURTAIN_PICTURE) expected.Surface().Fade(128);
    if (kind == CURTAIN_SPOT_DISC) BltDisc(expected.image.get(), board.image.get(), 515, 300, 60, 256);
    if (kind == CURTAIN_SPOT_RECT) BltZoomRect(expected.image.get(), board.image.get(), 515, 420, 90, 50, 256);
    if (kind == CURTAIN_PICTURE) expected.image->DrawOpaque(TablePicture(pictures, 0), 0, 0);
    EXPECT_EQ(HashSurfaceColours(dynamic_cast<CSurface&>(*Layer(kStageNewScreenLayer))), expected.Hash())
        << "kind " << kind;
  }
}

TEST_F(EffectTasksTest, ASpotlightOpensAsAGrowingDiscNotAsABand) {
  CDuelCurtain curtain;
  curtain.SetStage(&harness.Stage());
  curtain.CloseOnSpot(CURTAIN_SPOT_DISC, 515, 300, 60, 60);
  while (!curtain.IsClosed()) curtain.Draw(&harness.BackBuffer());
  curtain.Open();
  curtain.Draw(&harness.BackBuffer());  // the opening starts
  ASSERT_EQ(curtain.GetProgress(), 240);
  curtain.Draw(&harness.BackBuffer());
  auto* lit = dynamic_cast<CSurface*>(Layer(kStageOldScreenLayer));
  auto* dark = dynamic_cast<CSurface*>(Layer(kStageNewScreenLayer));
  CSurface& screen = harness.BackBuffer();
  // A band at 240 would blend the top rows; the disc leaves them dark.
  ASSERT_NE(lit->GetPixel(700, 5), dark->GetPixel(700, 5));
  // The two layers had to differ at this point first; if they were equal there, a blended pixel
  // would pass this comparison as well.
  EXPECT_EQ(screen.GetPixel(700, 5), dark->GetPixel(700, 5));
  EXPECT_EQ(screen.GetPixel(515, 300), lit->GetPixel(515, 300)) << "the spot stays lit";
  // This point is 90 to the right of the centre, outside the spot's radius of 60, and the disc has
  // not grown that far yet.
  EXPECT_EQ(screen.GetPixel(515 + 90, 300), dark->GetPixel(515 + 90, 300));
}

// The scene's frame follows the curtain: open, everything runs; moving,
// nothing; closed, the engine and group 2.
TEST_F(EffectTasksTest, TheSceneRunsNothingWhileTheCurtainMovesAndOnlyGroupTwoWhileItIsClosed) {
  // The probes stand for the two groups: the screen group has to pause as soon as the curtain
  // moves, the overlay group has to run only while it is closed.
  CDuelScene& scene = Scene();
  ProbeTask screenTask(TASK_GROUP_SCREEN), overlayTask(TASK_GROUP_OVERLAY);
  struct Frame {
    int ticks, screenUpdates, overlayUpdates;
  };
  std::vector<Frame> seen;
  // Each step records what one frame added, as differences of the running totals, so that the rows
  // below can name single frames.
  auto step = [&] {
    const int ticks = scene.GetTickCount();
    const int screen = screenTask.updates, overlay = overlayTask.updates;
    harness.Step();
    seen.push_back({scene.GetTickCount() - ticks, screenTask.updates - screen, overlayTask.updates - overlay});
    // These are totals: a probe has to be drawn exactly as often as it is updated, so a frame that
    // leaves out the one leaves out the other too.
    EXPECT_EQ(screenTask.draws, screenTask.updates);
    EXPECT_EQ(overlayTask.draws, overlayTask.updates);
  };
  scene.GetCurtain().Close(CURTAIN_BAND_DARK);
  for (int frame = 0; frame < 12; ++frame) step();
  scene.GetCurtain().Open();
  for (int frame = 0; frame < 12; ++frame) step();
  // The range is half open and counts from 0, while the messages count from 1: row(1, 9, ...)
  // checks frames 2 to 9, the eight moving frames after the one at whose end the close began.
  auto row = [&](int from, int to, Frame expected) {
    for (int i = from; i < to; ++i) {
      EXPECT_EQ(seen[i].ticks, expected.ticks) << "frame " << i + 1;
      EXPECT_EQ(seen[i].screenUpdates, expected.screenUpdates) << "frame " << i + 1;
      EXPECT_EQ(seen[i].overlayUpdates, expected.overlayUpdates) << "frame " << i + 1;
    }
  };
  row(0, 1, {1, 1, 0});    // open: the close starts at the frame's end
  row(1, 9, {0, 0, 0});    // closing
  row(9, 13, {1, 0, 1});   // closed (the last one starts the opening at its end)
  row(13, 21, {0, 0, 0});  // opening
  row(21, 24, {1, 1, 0});  // open again
}

// --- lifetimes ---------------------------------------------------------------------

TEST_F(EffectTasksTest, LifetimesOfTheStartTheEndAndTheCurtainClose) {
  // Each builder holds its result by value, because it runs after endOf has returned. The expected
  // numbers add up from the nine closing frames: the start effect lives 9 + 39 = 48 frames and the
  // curtain is open again at 48 + 9 = 57; the end effect is busy for 9 + 128 = 137.
  auto endOf = [](int result) {
    return [result](CDuelScene& s) { return static_cast<CTask*>(new CDuelEndEffect(s.EffectContext(), result)); };
  };
  // Every presentation closes the curtain in frames 1-9 and first runs in
  // frame 10. The start effect ends 40 frames after the curtain closed and
  // opens it (open again 9 frames later); the end effect holds the engine
  // for 128 frames and lingers with the curtain closed.
  ExpectLifetimes({
      {"CDuelStartEffect", [](CDuelScene& s) { return new CDuelStartEffect(s.EffectContext()); },
       {2, 0, 48, 48, 9, 57, {{10, EffectRequest(4)}}}},
      {"CDuelEndEffect won", endOf(0), {2, 0, 137, -1, 9, 0, {{1, StreamRequest(9)}}}},
      {"CDuelEndEffect lost", endOf(1), {2, 0, 137, -1, 9, 0, {{1, StreamRequest(10)}}}},
      {"CDuelEndEffect draw", endOf(2), {2, 0, 137, -1, 9, 0, {{1, StreamRequest(10)}}}},
      {"CCurtainCloseEffect", [](CDuelScene& s) { return new CCurtainCloseEffect(s.EffectContext()); },
       {2, -256, 0, -1, 9, 0, {}}},
  }, 300);
}

TEST_F(EffectTasksTest, APresentationBuiltWhileTheCurtainIsClosedLeavesItsKindAndSpeed) {
  CDuelScene& scene = Scene();
  // A closed curtain refuses a further close, so the spotlight chosen here has to survive the
  // effect built over it.
  scene.GetCurtain().CloseOnSpot(CURTAIN_SPOT_RECT, 400, 300, 50, 40);
  while (!scene.GetCurtain().IsClosed()) harness.Step();
  const EffectLifetime start =
      harness.MeasureEffect([](CDuelScene& s) { return new CDuelStartEffect(s.EffectContext()); }, 100);
  // Without the nine closing frames, the 48 living frames of the lifetimes test shrink to 39, and
  // 39 + 9 = 48 is the frame in which the curtain is open again.
  EXPECT_EQ(start.framesAlive, 39) << "it runs at once over the closed curtain and dies in its 40th frame";
  EXPECT_EQ(scene.GetCurtain().GetKind(), CURTAIN_SPOT_RECT);
  EXPECT_EQ(start.curtainOpen, 48) << "and opens the spotlight in 9 frames";
}

// An effect over a layout script that is not there.
class NoLayoutEffect : public CDuelEffectTask {
 public:
  explicit NoLayoutEffect(const DuelEffectContext& context)
      : CDuelEffectTask(context, TASK_GROUP_SCREEN, 272, "duel/effect/no_such_layout.txt", true) {}
  void Update() override {
    // The 16th update brings the counter to 256, which is not yet past the end; the 17th reaches
    // 272 and kills the task. That makes 16 living frames.
    if ((m_t += 16) > 256) Kill();
  }
  void Draw(CImage* target) override {
    // Picture gives null for the missing layout, so the effect draws nothing but still counts.
    if (CImage* picture = Picture(0); picture != nullptr && target != nullptr) target->Draw(picture, 0, 0, 255);
  }
};

TEST_F(EffectTasksTest, AnEffectWithoutItsPicturesKeepsItsLifetimeAndDrawsWhatItHas) {
  // A result picture that is not in the layout: the closed picture alone.
  const EffectLifetime end =
      harness.MeasureEffect([](CDuelScene& s) { return new CDuelEndEffect(s.EffectContext(), 7); }, 300);
  // The same 137 frames as with a picture: the engine's wait must not depend on what could be
  // loaded.
  EXPECT_EQ(end.framesBusy, 137);
  EXPECT_EQ(end.sounds, (std::vector<std::pair<int, std::uint32_t>>{{1, StreamRequest(10)}}));
  // The effect lingers with the curtain closed, so the frame on the screen has to be exactly the
  // closed picture, with nothing added.
  ScreenCopy closed(Layer(kStageNewScreenLayer));
  EXPECT_EQ(harness.FrameHash(), closed.Hash());

  // The end effect leaves the curtain closed, and a screen-group effect does not run under a
  // closed curtain. The board is staged afresh so that the next effect can run at all.
  ASSERT_TRUE(harness.StageBoard(StagedDecks()));
  const EffectLifetime none =
      harness.MeasureEffect([](CDuelScene& s) { return new NoLayoutEffect(s.EffectContext()); }, 40);
  EXPECT_EQ(none.framesAlive, 16) << "a group-1 effect runs from the frame it was built in";
  EXPECT_EQ(none.curtainClosed, 0);
}

TEST_F(EffectTasksTest, SoundCuesPlayTheirEffectsAndOtherCuesStaySilent) {
  // The second number is the sound effect expected, -1 meaning silence. Numbers between the known
  // cues and a negative one are tried too, since they must do nothing.
  const std::pair<int, int> cues[] = {{0, -1}, {1, -1}, {2, -1}, {6, 16}, {7, 15},
                                      {9, 9},  {11, -1}, {14, -1}, {25, 10}, {-3, -1}};
  for (const auto& [cue, effect] : cues) {
    // The harness gathers requests until it is cleared; without this a silent cue would be blamed
    // for the sound of the one before it.
    harness.sounds.clear();
    Scene().GetScreenPort().play_sound_cue(cue);
    if (effect < 0) {
      EXPECT_TRUE(harness.sounds.empty()) << "cue " << cue;
    } else {
      EXPECT_EQ(harness.sounds, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{EffectRequest(effect), 0}}))
          << "cue " << cue;
    }
  }
}

TEST_F(EffectTasksTest, TheBridgeBuildsThePresentationsOfTheEngine) {
  CDuelScene& scene = Scene();
  DuelScreenPort& port = scene.GetScreenPort();
  // No frame runs between the three calls, so the list still holds all the tasks in the order they
  // were presented. The field a arrives as the end effect's result.
  port.present({.kind = engine::Show::DuelEndEffect, .a = 1});
  port.present({.kind = engine::Show::CurtainCloseEffect});
  port.present({.kind = engine::Show::DuelStartEffect});
  const CTaskList& running = scene.GetRunningEffects();
  ASSERT_EQ(running.Size(), 3u);
  auto* end = dynamic_cast<CDuelEndEffect*>(running[0]);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->GetResult(), 1);
  EXPECT_NE(dynamic_cast<CCurtainCloseEffect*>(running[1]), nullptr);
  EXPECT_NE(dynamic_cast<CDuelStartEffect*>(running[2]), nullptr);
  EXPECT_TRUE(port.any_duel_effect_alive());
}

// --- golden frames -----------------------------------------------------------------

TEST_F(EffectTasksTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_EFFECT_GOLDENS);
  // The back buffer is drawn over again and again below; this copy brings the plain board back
  // before each curtain picture and before the presentations.
  ScreenCopy board(&harness.BackBuffer());
  goldens.Check("staged_board", harness.BackBuffer());

  CLocalizedImageTable pictures;
  ASSERT_EQ(pictures.LoadFromDataFolder("title/title.txt"), 0);
  for (int kind = CURTAIN_BAND_DARK; kind <= CURTAIN_PICTURE; ++kind) {
    const bool instant = kind == CURTAIN_INSTANT_DARK || kind == CURTAIN_INSTANT;
    for (int progress : {16, 128, 240}) {
      // An instant kind has no pictures in between, so one pass is enough, and its golden name
      // carries no progress.
      if (instant && progress != 16) continue;
      harness.BackBuffer().Blt(board.image.get(), 0, 0);
      CDuelCurtain curtain;
      curtain.SetStage(&harness.Stage());
      CloseAs(curtain, kind, &pictures);
      // This draw takes up the close that was asked. Only after it is the progress set by hand, so
      // that the next draw shows the wanted moment.
      curtain.Draw(&harness.BackBuffer());
      if (instant) {
        // Closed at once: its closed picture is all it shows.
        harness.BackBuffer().Blt(Layer(kStageNewScreenLayer), 0, 0);
      } else {
        curtain.SetProgress(progress);
        curtain.Draw(&harness.BackBuffer());
      }
      goldens.Check("curtain_" + std::to_string(kind) + (instant ? "_closed" : "_at_" + std::to_string(progress)),
                    harness.BackBuffer());
    }
  }

  // The presentations over the closed curtain of the staged board.
  harness.BackBuffer().Blt(board.image.get(), 0, 0);
  CDuelScene& scene = Scene();
  // The scene keeps the task and drops it when it dies. The pointer stays usable here because the
  // effect lives 39 frames past the closing and no frame is stepped after the wait below.
  auto* start = scene.AddDuelEffect(new CDuelStartEffect(scene.EffectContext()));
  while (!scene.GetCurtain().IsClosed()) harness.Step();
  for (int t : {0, 56, 200, 312}) {
    // The counter is set and Draw called directly, without a scene step, so each picture depends
    // on the chosen count and not on the frames run so far.
    start->SetCounter(t);
    start->Draw(&harness.BackBuffer());
    goldens.Check("duel_start_at_" + std::to_string(t), harness.BackBuffer());
  }
  for (int result : {0, 1, 2}) {
    CDuelEndEffect end(scene.EffectContext(), result);
    for (int t : {64, 512}) {
      end.SetCounter(t);
      end.Draw(&harness.BackBuffer());
      goldens.Check("duel_end_" + std::to_string(result) + "_at_" + std::to_string(t), harness.BackBuffer());
    }
    end.Kill();
  }
  // Differences are gathered and reported together, so one run names every picture that changed.
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

}  // namespace
}  // namespace duel_screen
