#include "game/scene_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "blit/core/operations.h"
#include "blit/testbench/reference_ops.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "deck/deck_edit_scene.h"
#include "deck/deck_swap_scene.h"
#include "deck/list/card_list_scene.h"
#include "duel_screen/duel_scene.h"
#include "lan/connect/lan_connect_scene.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/cursor/pointer_test_fixture.h"
#include "game/movie_scene.h"
#include "game/placeholder_scene.h"
#include "game/title_scene.h"
#include "game/screens/ending_scene.h"
#include "game/screens/janken_scene.h"
#include "game/screens/main_menu_scene.h"
#include "game/screens/match_end/match_end_scene.h"
#include "game/screens/tutorial/tutorial_scene.h"
#include "game/screens/bust_up/bust_up_scene.h"

namespace {

TEST(GameSceneFactory, EveryIdMakesItsClassWithTheGameAndNoManager) {
  auto* game = reinterpret_cast<CGame*>(0x2000);  // only handed on, never used
  std::unique_ptr<CSceneFactory> factory = CreateGameSceneFactory(game);
  ASSERT_EQ(GameSceneMakers().size(), static_cast<std::size_t>(kSceneCount));
  for (int id = 0; id < kSceneCount; ++id) {
    if (id == SCENE_DUEL) {
      // The duel scene is made over the game's duel (the game lends it).
      EXPECT_EQ(GameSceneMakers()[SCENE_DUEL], &duel_screen::MakeDuelScene);
      continue;
    }
    std::unique_ptr<CScene> scene = factory->Create(id);
    ASSERT_NE(scene, nullptr) << id;
    if (id == SCENE_TITLE) {
      EXPECT_NE(dynamic_cast<CTitleScene*>(scene.get()), nullptr);
    } else if (id == SCENE_MOVIE) {
      EXPECT_NE(dynamic_cast<CMovieScene*>(scene.get()), nullptr);
    } else if (id == SCENE_MAIN_MENU) {
      EXPECT_NE(dynamic_cast<CMainMenuScene*>(scene.get()), nullptr);
    } else if (id == SCENE_ENDING) {
      EXPECT_NE(dynamic_cast<CEndingScene*>(scene.get()), nullptr);
    } else if (id == SCENE_BUSTUP) {
      EXPECT_NE(dynamic_cast<CBustUpScene*>(scene.get()), nullptr);
    } else if (id == SCENE_JANKEN) {
      EXPECT_NE(dynamic_cast<CJankenScene*>(scene.get()), nullptr);
    } else if (id == SCENE_LAN_CONNECT) {
      EXPECT_NE(dynamic_cast<CLanConnectScene*>(scene.get()), nullptr);
    } else if (id == SCENE_CARD_LIST) {
      EXPECT_NE(dynamic_cast<CCardListScene*>(scene.get()), nullptr);
    } else if (id == SCENE_DECK_EDIT) {
      EXPECT_NE(dynamic_cast<CDeckEditScene*>(scene.get()), nullptr);
    } else if (id == SCENE_TUTORIAL) {
      EXPECT_NE(dynamic_cast<CTutorialScene*>(scene.get()), nullptr);
    } else if (id == SCENE_MATCH_END) {
      EXPECT_NE(dynamic_cast<CMatchEndScene*>(scene.get()), nullptr);
    } else if (id == SCENE_DECK_SWAP) {
      EXPECT_NE(dynamic_cast<CDeckSwapScene*>(scene.get()), nullptr);
    } else {
      ADD_FAILURE() << "no screen's class for id " << id;
    }
    EXPECT_EQ(scene->GetGame(), game);
    EXPECT_EQ(scene->GetManager(), nullptr);
  }
  EXPECT_EQ(factory->Create(-1), nullptr);
  EXPECT_EQ(factory->Create(kSceneCount), nullptr);
}

std::unique_ptr<CScene> MakeStandIn(int id) { return std::make_unique<CPlaceholderScene>(id); }

// The game's scene makers with the stand-in in the deck swap's row: every
// screen is built, so the stand-in is tried out there.
CSceneFactory* FactoryWithStandIn() {
  static const std::array<SceneMaker, kSceneCount> makers = [] {
    std::array<SceneMaker, kSceneCount> m{};
    std::copy(GameSceneMakers().begin(), GameSceneMakers().end(), m.begin());
    m[SCENE_DECK_SWAP] = MakeStandIn;
    return m;
  }();
  return new CSceneFactory(nullptr, makers);
}

TEST(GameSceneFactory, EachStandInHasItsOwnColour) {
  std::set<ColorRef> colors;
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
    SetPlaceholderLeaveQuery(nullptr);
    SetBlitOperation(BlitOp::Blt, nullptr);
    SetFillOperation(FillOp::Clear, nullptr);
  }
  ColorRef ScreenAt(int x, int y) { return display.GetBackBuffer().GetPixel(x, y); }

  ScopedThreadContext context;
  CHeadlessDisplay display;
  CSceneManager manager{CLinkedPtr<CSceneFactory>(FactoryWithStandIn())};
};

TEST_F(PlaceholderTest, FillsTheScreenWithItsColourAndLeavesForTheMainMenuWhenAsked) {
  bool leave = false;
  SetPlaceholderLeaveQuery([&] { return leave; });
  CSurface& screen = display.GetBackBuffer();

  manager.Replace(SCENE_DECK_SWAP);
  EXPECT_EQ(manager.Frame(&screen), 0);
  EXPECT_EQ(manager.GetCurrentId(), SCENE_DECK_SWAP);
  EXPECT_EQ(ScreenAt(0, 0), PlaceholderColor(SCENE_DECK_SWAP));
  EXPECT_EQ(ScreenAt(799, 599), PlaceholderColor(SCENE_DECK_SWAP));
  manager.Frame(&screen);
  EXPECT_EQ(manager.GetCurrentId(), SCENE_DECK_SWAP);  // stays until asked

  leave = true;
  manager.Frame(&screen);  // the main menu's first frame follows in the same frame
  EXPECT_EQ(manager.GetCurrentId(), SCENE_MAIN_MENU);
  EXPECT_NE(ScreenAt(400, 300), PlaceholderColor(SCENE_DECK_SWAP));
  manager.Frame(&screen);  // the menu's intro runs on
  EXPECT_EQ(manager.GetCurrentId(), SCENE_MAIN_MENU);
  EXPECT_EQ(manager.GetPendingCommand(), SCENE_COMMAND_NONE);
}

TEST_F(PlaceholderTest, WithoutTheGamesInputAStandInStays) {
  CSurface& screen = display.GetBackBuffer();
  manager.Replace(SCENE_DECK_SWAP);
  for (int i = 0; i < 3; ++i) manager.Frame(&screen);
  EXPECT_EQ(manager.GetCurrentId(), SCENE_DECK_SWAP);
  EXPECT_EQ(ScreenAt(10, 10), PlaceholderColor(SCENE_DECK_SWAP));
}

// The stand-ins over the game's own mouse, controller and cursor layer.
class PlaceholderInputTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    blittest::InstallReferenceBlitters();
    display_ = std::make_unique<CHeadlessDisplay>();
    ASSERT_EQ(display_->SetMode(800, 600, PF_XRGB8888), 0);
  }
  void TearDown() override {
    manager_.reset();
    display_.reset();
    SetBlitOperation(BlitOp::Blt, nullptr);
    SetFillOperation(FillOp::Clear, nullptr);
    PointerTest::TearDown();
  }
  void Frame() {
    StepInput();
    manager_->Frame(&display_->GetBackBuffer());
  }

  std::unique_ptr<CHeadlessDisplay> display_;
  std::unique_ptr<CSceneManager> manager_ =
      std::make_unique<CSceneManager>(CLinkedPtr<CSceneFactory>(FactoryWithStandIn()));
};

TEST_F(PlaceholderInputTest, EscapeOrARightClickLeavesForTheMainMenu) {
  enum Input { kEscape, kRightClick, kLeftClick, kCancelOnly };
  struct Case {
    Input input;
    bool leaves;
  };
  for (const Case& c : {Case{kEscape, true}, Case{kRightClick, true}, Case{kLeftClick, false},
                        Case{kCancelOnly, false}}) {
    manager_->Replace(SCENE_DECK_SWAP);
    Frame();
    Frame();  // past the mouse's settle
    ASSERT_EQ(manager_->GetCurrentId(), SCENE_DECK_SWAP);
    switch (c.input) {
      case kEscape: input_.state.SetKey(1, true); break;
      case kRightClick: Send(os::kMsgRButtonDown); break;
      case kLeftClick: Send(os::kMsgLButtonDown); break;
      case kCancelOnly: input_.state.SetKey(82, true); break;  // numeric-pad 0
    }
    Frame();
    EXPECT_EQ(manager_->GetCurrentId(), c.leaves ? SCENE_MAIN_MENU : SCENE_DECK_SWAP) << "input " << c.input;
    input_.state.SetKey(1, false);
    input_.state.SetKey(82, false);
    Send(os::kMsgRButtonUp);
    Send(os::kMsgLButtonUp);
    Frame();
  }
}

TEST_F(PlaceholderInputTest, TheKeyThatEnteredAStandInDoesNotLeaveIt) {
  manager_->Replace(SCENE_DECK_SWAP);
  Frame();
  Frame();
  input_.state.SetKey(1, true);
  StepInput();
  manager_->Replace(SCENE_DECK_EDIT);  // a screen leaves on the same Escape
  manager_->Frame(&display_->GetBackBuffer());
  EXPECT_EQ(manager_->GetCurrentId(), SCENE_DECK_EDIT);
}

}  // namespace
