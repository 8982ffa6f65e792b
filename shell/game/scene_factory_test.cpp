/*
 * Creates a scene for each id through the game's factory, then drives placeholder scenes through a
 * scene manager on a headless 800 x 600 display. Replace names the next scene and Frame runs and
 * draws it, so the tests read the result from the back buffer and the manager's current id. The
 * blit operations and the leave query are shared by the whole process, so the fixture sets them up
 * before each test and clears them after it.
 */
#include "shell/game/scene_factory.h"

#include <gtest/gtest.h>

#include <set>

#include "blit/core/operations.h"
#include "blit/testbench/reference_ops.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/game/placeholder_scene.h"

namespace {

TEST(GameSceneFactory, EveryIdMakesItsClassWithTheGameAndNoManager) {
  auto* game = reinterpret_cast<CGame*>(0x2000);  // only handed on, never used
  std::unique_ptr<CSceneFactory> factory = CreateGameSceneFactory(game);
  // Ties the table to the id range: an id added without a maker fails here before the loop runs.
  ASSERT_EQ(GameSceneMakers().size(), static_cast<std::size_t>(kSceneCount));
  for (int id = 0; id < kSceneCount; ++id) {
    std::unique_ptr<CScene> scene = factory->Create(id);
    ASSERT_NE(scene, nullptr) << id;
    auto* placeholder = dynamic_cast<CPlaceholderScene*>(scene.get());
    ASSERT_NE(placeholder, nullptr) << id;
    EXPECT_EQ(placeholder->GetId(), id);
    EXPECT_EQ(scene->GetGame(), game);
    EXPECT_EQ(scene->GetManager(), nullptr);
  }
  // The ids just outside both ends of the range must give null.
  EXPECT_EQ(factory->Create(-1), nullptr);
  EXPECT_EQ(factory->Create(kSceneCount), nullptr);
}

TEST(GameSceneFactory, EachStandInHasItsOwnColour) {
  std::set<ColorRef> colors;
  // A set drops duplicates, so two ids sharing a colour would leave fewer entries than scenes.
  for (int id = 0; id < kSceneCount; ++id) colors.insert(PlaceholderColor(id));
  EXPECT_EQ(colors.size(), static_cast<std::size_t>(kSceneCount));
}

class PlaceholderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blittest::InstallReferenceBlitters();
    ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
  }
  void TearDown() override {
    // The query refers to a local of the test body, so it must not stay installed for the next
    // test.
    SetPlaceholderLeaveQuery(nullptr);
    SetBlitOperation(BlitOp::Blt, nullptr);
    SetFillOperation(FillOp::Clear, nullptr);
  }
  ColorRef ScreenAt(int x, int y) { return display.GetBackBuffer().GetPixel(x, y); }

  ScopedThreadContext context;
  CHeadlessDisplay display;
  // release() passes ownership of the factory to the linked pointer. Declared last, the manager is
  // destroyed first, while the display and thread context still exist.
  CSceneManager manager{CLinkedPtr<CSceneFactory>(CreateGameSceneFactory(nullptr).release())};
};

TEST_F(PlaceholderTest, FillsTheScreenWithItsColourAndLeavesForTheMainMenuWhenAsked) {
  bool leave = false;
  SetPlaceholderLeaveQuery([&] { return leave; });
  CSurface& screen = display.GetBackBuffer();

  manager.Replace(SCENE_DECK_EDIT);
  EXPECT_EQ(manager.Frame(&screen), 0);
  EXPECT_EQ(manager.GetCurrentId(), SCENE_DECK_EDIT);
  EXPECT_EQ(ScreenAt(0, 0), PlaceholderColor(SCENE_DECK_EDIT));
  EXPECT_EQ(ScreenAt(799, 599), PlaceholderColor(SCENE_DECK_EDIT));
  manager.Frame(&screen);
  EXPECT_EQ(manager.GetCurrentId(), SCENE_DECK_EDIT);  // stays until asked

  leave = true;
  manager.Frame(&screen);  // the main menu's first frame follows in the same frame
  EXPECT_EQ(manager.GetCurrentId(), SCENE_MAIN_MENU);
  EXPECT_EQ(ScreenAt(400, 300), PlaceholderColor(SCENE_MAIN_MENU));
  manager.Frame(&screen);  // the main menu's stand-in has nowhere further to go
  EXPECT_EQ(manager.GetCurrentId(), SCENE_MAIN_MENU);
  EXPECT_EQ(manager.GetPendingCommand(), SCENE_COMMAND_NONE);
}

TEST_F(PlaceholderTest, WithoutALeaveQueryAStandInStays) {
  CSurface& screen = display.GetBackBuffer();
  manager.Replace(SCENE_ENDING);
  for (int i = 0; i < 3; ++i) manager.Frame(&screen);
  EXPECT_EQ(manager.GetCurrentId(), SCENE_ENDING);
  EXPECT_EQ(ScreenAt(10, 10), PlaceholderColor(SCENE_ENDING));
}

}  // namespace
