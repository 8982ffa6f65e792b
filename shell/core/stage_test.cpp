/*
 * Tests the stage on a headless display with reference drawing operations. The fixture sets an
 * RGB565 mode, and its tests fill layers with plain colours and read pixels back to see which
 * picture landed where. Tests without the fixture have no screen and check the missing layers and
 * the flags and progress of a transition. The last test joins stage and manager: one painting
 * scene leaves with a transition and the next scene's picture is captured.
 */
#include "shell/core/stage.h"

#include <gtest/gtest.h>

#include <vector>

#include "blit/core/operations.h"
#include "blit/testbench/reference_ops.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "shell/core/scene_manager.h"

namespace {

constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;

void Fill(CImage* image, ColorRef color, const Rect* rect = nullptr) {
  auto* surface = static_cast<CSurface*>(image);
  surface->SetClearColor(color);
  surface->Clear(rect);
}

ColorRef PixelAt(CImage* image, int x, int y) { return static_cast<CSurface*>(image)->GetPixel(x, y); }

// The colour as a surface of the screen's format gives it back.
ColorRef AsOnScreen(ColorRef color) {
  // RGB565 keeps 5, 6 and 5 bits per channel, so a colour can read back changed; sending the
  // expected colour through a surface too makes both sides comparable.
  CSurface probe;
  probe.Create(1, 1, false);
  Fill(&probe, color);
  return PixelAt(&probe, 0, 0);
}

// A headless 800 x 600 screen with the reference copy and clear.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blittest::InstallReferenceBlitters();
    ASSERT_EQ(display.SetMode(kStageWidth, kStageHeight, PF_RGB565), 0);
  }
  void TearDown() override {
    // The operations are set outside the fixture's objects and would otherwise outlast the test.
    SetBlitOperation(BlitOp::Blt, nullptr);
    SetFillOperation(FillOp::Clear, nullptr);
  }

  // Members are destroyed in reverse order, so the stage and its layers go before the display, and
  // the display before the thread context.
  ScopedThreadContext context;
  CHeadlessDisplay display;
  CStage stage;
};

TEST_F(StageTest, LayersAreMadeOnceAt800By600WithoutAlpha) {
  for (int index = 0; index < kStageLayerCount; ++index) {
    CImage* layer = stage.GetLayer(index);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(stage.GetLayer(index), layer);
    int w = 0, h = 0;
    layer->GetSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(layer->HasAlpha());
    EXPECT_EQ(layer->GetKind(), IMAGE_KIND_SURFACE);
  }
  EXPECT_NE(stage.GetLayer(1), stage.GetLayer(2));
  EXPECT_EQ(stage.GetLayer(-1), nullptr);
  EXPECT_EQ(stage.GetLayer(4), nullptr);
}

TEST_F(StageTest, ALayerMadeThroughItsHandleIsTheLayer) {
  ImageHandle* handle = stage.LayerHandle(1);
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(*handle);
  *handle = MakeStageLayer();  // as the fade by halves makes a missing layer
  ASSERT_TRUE(*handle);
  EXPECT_EQ(stage.GetLayer(1), handle->get());
  // Filling the handle of layer 1 leaves layer 2 unmade; GetLayer then makes it behind the same
  // handle.
  EXPECT_EQ(stage.LayerHandle(2)->get(), nullptr);
  CImage* const second = stage.GetLayer(2);
  EXPECT_EQ(stage.LayerHandle(2)->get(), second);
  EXPECT_EQ(stage.LayerHandle(-1), nullptr);
  EXPECT_EQ(stage.LayerHandle(4), nullptr);
}

TEST_F(StageTest, LayersKeepTheirPixelsAcrossAFormatChange) {
  CImage* layer = stage.GetLayer(2);
  ASSERT_NE(layer, nullptr);
  // Covers x 790 to 799 and y 590 to 599, so the pixel at 799, 599 is blue and the one at 0, 0
  // stays red.
  const Rect corner = {790, 590, 800, 600};
  Fill(layer, kRed);
  Fill(layer, kBlue, &corner);
  // Read while the layer is still RGB565, to compare with the values after the change.
  const ColorRef red = PixelAt(layer, 0, 0), blue = PixelAt(layer, 799, 599);
  ASSERT_NE(red, blue);
  ASSERT_EQ(display.SetMode(kStageWidth, kStageHeight, PF_XRGB8888), 0);
  EXPECT_EQ(static_cast<CSurface*>(layer)->GetFormat(), PF_XRGB8888);
  EXPECT_EQ(stage.GetLayer(2), layer);
  EXPECT_EQ(PixelAt(layer, 0, 0), red);
  EXPECT_EQ(PixelAt(layer, 799, 599), blue);
}

TEST(Stage, NoLayerWithoutAScreen) {
  CStage stage;
  EXPECT_EQ(stage.GetLayer(1), nullptr);
  EXPECT_EQ(stage.GetLayer(1), nullptr);  // nothing half-made is kept
}

TEST(Stage, ARequestRunsSixteenFramesAndTheSceneRunsOnTheSeventeenth) {
  CStage stage;
  EXPECT_FALSE(stage.IsRunning());
  stage.RequestTransition(42, kTransitionStep, 0, kTransitionEnd);
  EXPECT_TRUE(stage.IsRunning());
  EXPECT_TRUE(stage.IsCapturePending());
  EXPECT_EQ(stage.GetEffectId(), 42);
  // A null target copies nothing but still clears the pending flag.
  stage.CaptureNewScreen(nullptr);
  EXPECT_FALSE(stage.IsCapturePending());

  // The main loop: a transition frame while running, else a scene frame.
  std::vector<int> progress;
  int sceneFrameAt = 0;
  // The limit of 20 ends the loop even if the transition never did; with 16 steps, sceneFrameAt is
  // set at 17.
  for (int frame = 1; frame <= 20 && sceneFrameAt == 0; ++frame) {
    if (!stage.IsRunning()) {
      sceneFrameAt = frame;
      break;
    }
    progress.push_back(stage.GetProgress());
    stage.StepTransition();
  }
  std::vector<int> expected;
  for (int p = 0; p < 256; p += 16) expected.push_back(p);
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(sceneFrameAt, 17);

  // A second request starts over.
  stage.RequestTransition(19, kTransitionStep, 0, kTransitionEnd);
  EXPECT_EQ(stage.GetProgress(), 0);
  EXPECT_EQ(stage.GetEffectId(), 19);
}

// A scene that paints the frame in its colour and, when told, leaves with a
// transition to the next id.
class PaintScene : public CScene {
 public:
  PaintScene(ColorRef color, CStage* stage, int next) : m_color(color), m_stage(stage), m_next(next) {}
  int Draw(CImage* target) override {
    Fill(target, m_color);
    if (m_next != SCENE_NONE) ReplaceWithTransition(*this, *m_stage, target, 30, m_next);
    return 0;
  }

 private:
  ColorRef m_color;
  CStage* m_stage;
  int m_next;
};

// A SceneMaker receives just the id, so the makers get the stage through this global.
CStage* g_paintStage = nullptr;
std::unique_ptr<CScene> MakeRedLeaving(int) { return std::make_unique<PaintScene>(kRed, g_paintStage, SCENE_MOVIE); }
std::unique_ptr<CScene> MakeBlue(int) { return std::make_unique<PaintScene>(kBlue, g_paintStage, SCENE_NONE); }
const SceneMaker kPaintTable[] = {MakeRedLeaving, MakeBlue};

TEST_F(StageTest, LeavingWithATransitionKeepsTheOldScreenAndCapturesTheNewOne) {
  g_paintStage = &stage;
  CSceneManager manager(CLinkedPtr<CSceneFactory>(new CSceneFactory(nullptr, kPaintTable)));
  // The manager is a local variable, so the handle must not delete it.
  stage.SetSceneManager(CLinkedPtr<CSceneManager>(&manager, false));
  EXPECT_EQ(stage.GetSceneManager(), &manager);
  CSurface& target = display.GetBackBuffer();

  manager.Replace(SCENE_TITLE);
  manager.Frame(&target);  // red leaves; blue's first frame follows in the same call
  EXPECT_EQ(manager.GetCurrentId(), SCENE_MOVIE);
  ASSERT_TRUE(stage.IsRunning());
  EXPECT_EQ(stage.GetEffectId(), 30);
  // The target is blue by now, so a red layer 1 shows the copy was taken before the red scene was
  // replaced.
  EXPECT_EQ(PixelAt(stage.GetLayer(kStageOldScreenLayer), 400, 300), AsOnScreen(kRed));
  ASSERT_TRUE(stage.IsCapturePending());
  stage.CaptureNewScreen(&target);
  EXPECT_FALSE(stage.IsCapturePending());
  EXPECT_EQ(PixelAt(stage.GetLayer(kStageNewScreenLayer), 400, 300), AsOnScreen(kBlue));
  EXPECT_EQ(PixelAt(stage.GetLayer(kStageOldScreenLayer), 400, 300), AsOnScreen(kRed));
  g_paintStage = nullptr;
}

}  // namespace
