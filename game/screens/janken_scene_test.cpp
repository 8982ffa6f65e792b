// Rock-paper-scissors in the whole game with a fixed seed, and a LAN pair of
// scenes over an in-memory link.
#include "game/screens/janken_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/net.h"
#include "shell/core/stage.h"
#include "platform/app/random.h"
#include "platform/files/image_table.h"
#include "platform/os/fake/fake_window.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "lan/lan_session.h"
#include "platform/os/fake/fake_net.h"
#include "shell/save/save_notices.h"

namespace {

struct Seen {
  std::int32_t state = -1;
  std::int32_t timer = 0;
  std::int32_t speed = 0;
  std::int32_t playerPos = 0;
  std::int32_t playerHand = -1;
  std::int32_t opponentHand = -1;
  std::int32_t result = 0;
  std::int32_t tries = 0;
  bool chosen = false;
};

CJankenScene* Janken(CGame& g) { return dynamic_cast<CJankenScene*>(g.GetSceneManager()->GetCurrent()); }

class JankenTest : public ::testing::Test {
 protected:
  explicit JankenTest(std::uint32_t seed = 7) {
    game.StartAt(SCENE_JANKEN);
    game.At(0, [seed](GameHarness&) { g_Random.Seed(seed); });
    game.AfterFrame([this](CGame& g, std::uint32_t frame) {
      Seen s;
      if (CJankenScene* j = Janken(g)) {
        s = {j->GetState(),      j->GetTimer(),  j->GetSpeed(), j->GetPlayerPosition(), j->GetPlayerHand(),
             j->GetOpponentHand(), j->GetResult(), j->GetTries(), j->HasChosen()};
        cpuKinds = j->GetCpuKinds();
      }
      seen.push_back(s);
      if (watch) watch(g, frame);
    });
  }
  bool ReachedDuel() const {
    const std::vector<int>& changes = game.SceneChanges();
    return std::find(changes.begin(), changes.end(), SCENE_DUEL) != changes.end();
  }
  std::uint32_t FirstIn(std::int32_t state, std::uint32_t from = 0) const {
    for (std::uint32_t f = from; f < seen.size(); ++f) {
      if (seen[f].state == state) return f;
    }
    return 0xFFFFFFFF;
  }

  GameHarness game;
  std::vector<Seen> seen;
  std::vector<std::int32_t> cpuKinds;
  std::function<void(CGame&, std::uint32_t)> watch;
};

// Frames: the spin-up takes 32, then the pointer glides into the lower band.
constexpr std::uint32_t kPickFrame = 40;
constexpr int kBandX = 400, kBandY = 450;

TEST_F(JankenTest, ARestingPointerStopsTheReelUnderItAndMovingOutRestartsIt) {
  game.MoveMouse(kPickFrame, kBandX, kBandY);
  game.MoveMouse(kPickFrame + 60, kBandX, 300);  // the middle bar
  game.Run(kPickFrame + 100);
  ASSERT_EQ(seen[kPickFrame].state, CJankenScene::kPick);
  // The reel slows by 16 a frame to a stop and stays there, under the pointer.
  const Seen& stopped = seen[kPickFrame + 50];
  EXPECT_EQ(stopped.speed, 0);
  EXPECT_EQ(seen[kPickFrame + 59].playerPos, stopped.playerPos);
  EXPECT_GE(stopped.playerHand, 0);
  const int w = 160;
  const int handLeft = stopped.playerHand * w - stopped.playerPos / 256;
  EXPECT_LE(handLeft, kBandX);
  EXPECT_GT(handLeft + w, kBandX) << "the hand under the pointer is the one marked";
  // Out of the band it speeds up again, to 512.
  EXPECT_EQ(seen[kPickFrame + 60].speed, 16);
  EXPECT_EQ(seen[kPickFrame + 99].speed, CJankenScene::kTopSpeed);
  EXPECT_NE(seen[kPickFrame + 99].playerPos, stopped.playerPos);
  EXPECT_EQ(seen[kPickFrame + 99].playerHand, -1);
  EXPECT_FALSE(seen.back().chosen);
}

class JankenSeed4Test : public JankenTest {
 protected:
  JankenSeed4Test() : JankenTest(4) {}
};

TEST_F(JankenSeed4Test, ADrawReturnsToThePickAndTheCpuDrawsOnceMoreWhenItWouldDrawAgain) {
  game.Click(kPickFrame, kBandX, kBandY);
  game.Click(kPickFrame + 100, kBandX, kBandY);
  game.Run(kPickFrame + 200);
  // The first try draws: turned up (16 frames), shown 8, turned back 16, then
  // the pick again with the reel at speed 0.
  const std::uint32_t result = FirstIn(CJankenScene::kResult);
  ASSERT_LT(result, seen.size());
  EXPECT_EQ(seen[result].result, 0);
  const std::uint32_t again = FirstIn(CJankenScene::kPick, result);
  ASSERT_LT(again, seen.size());
  EXPECT_EQ(seen[again - 1].state, CJankenScene::kTurnUp);
  EXPECT_LT(seen[again - 1].timer, 0) << "the turn undone";
  EXPECT_EQ(seen[again].opponentHand, -1);
  EXPECT_FALSE(seen[again].chosen);
  // The generator's draws in their order: the reel's start, then each CPU
  // pick (kind, drawn again after a draw when it would draw again) and its
  // first player.
  Mt19937 replica;
  replica.Seed(4);
  replica.Next();
  const std::int32_t first = static_cast<std::int32_t>(replica.Next() % 3);
  replica.Next();
  std::int32_t second = static_cast<std::int32_t>(replica.Next() % 3);
  const std::int32_t playerKind = seen[again + 60].playerHand % 3;
  ASSERT_EQ(second, playerKind) << "this seed's second pick would draw again";
  second = static_cast<std::int32_t>(replica.Next() % 3);
  ASSERT_EQ(cpuKinds.size(), 2u);
  EXPECT_EQ(cpuKinds[0], first);
  EXPECT_EQ(cpuKinds[1], second);
  EXPECT_EQ(seen.back().tries, 2);
}

// The second duel of a match: the previous duel's result decides.
struct MatchCase {
  std::uint8_t previous;  // MATCH_WON, MATCH_LOST, MATCH_DRAW
  std::int32_t state;     // in the first frame
  std::int32_t result;
};

class JankenMatchTest : public JankenTest {
 protected:
  void SecondDuelAfter(std::uint8_t previous) {
    game.At(0, [previous](GameHarness&) {
      engine::DuelSetupRecord& setup = g_Game->GetDuelSetup();
      setup.mode = engine::SETUP_MATCH;
      setup.local_side = 1;
      setup.first_player = -1;
      setup.match = {};
      setup.match.duel_count = 2;
      setup.match.duel_results[0] = previous;
    });
  }
};

TEST_F(JankenMatchTest, AfterALossThePlayerChoosesAtOnceAndTheUpperChoiceMakesHimBegin) {
  SecondDuelAfter(engine::MATCH_LOST);
  std::vector<int> firstPlayers;
  watch = [&](CGame& g, std::uint32_t) { firstPlayers.push_back(g.GetDuelSetup().first_player); };
  game.Click(10, 400, 150);  // the upper choice
  game.Run(80);
  EXPECT_EQ(seen[0].state, CJankenScene::kChooseFirst);
  EXPECT_EQ(seen[0].result, 1);
  EXPECT_EQ(seen[0].playerHand, 7) << "no hands: the reels rest on hand 7";
  EXPECT_EQ(seen[10].state, CJankenScene::kLeaving);
  EXPECT_TRUE(ReachedDuel());
  EXPECT_EQ(firstPlayers.back(), 1) << "the local side begins";
}

TEST_F(JankenMatchTest, TheLowerChoiceMakesTheOpponentBegin) {
  SecondDuelAfter(engine::MATCH_LOST);
  game.Click(10, 400, 450);
  int first = -2;
  watch = [&](CGame& g, std::uint32_t) { first = g.GetDuelSetup().first_player; };
  game.Run(80);
  EXPECT_TRUE(ReachedDuel());
  EXPECT_EQ(first, 0);
}

TEST_F(JankenMatchTest, AfterAWinTheCpuChoosesAtRandom) {
  SecondDuelAfter(engine::MATCH_WON);
  int first = -2;
  watch = [&](CGame& g, std::uint32_t) { first = g.GetDuelSetup().first_player; };
  game.Run(80);
  EXPECT_EQ(seen[0].result, 2);
  EXPECT_EQ(seen[0].state, CJankenScene::kLeaving) << "the CPU's choice is known at once";
  Mt19937 replica;
  replica.Seed(7);
  replica.Next();
  EXPECT_EQ(first, static_cast<int>(replica.Next() & 1));
  EXPECT_TRUE(ReachedDuel());
}

// The looks of the two first-player choices in every frame of the scene
// while the panel is in.
struct ChoiceLooks {
  CJankenScene::ChoiceLook upper, lower;
  std::int32_t firstPlayer;
};

// A choice the player may not make never lights: after a won first duel the
// CPU chooses, and whatever the pointer does over the choices (resting on
// each, clicking it) neither looks chosen by him; the CPU's pick shows plain,
// the other dimmed. The control: after a lost first duel the player
// chooses, and the choice under his pointer lights.
TEST_F(JankenMatchTest, AfterAWinNeitherChoiceLightsUnderThePointerTheCpuChooses) {
  SecondDuelAfter(engine::MATCH_WON);
  std::vector<ChoiceLooks> looks;
  watch = [&](CGame& g, std::uint32_t) {
    if (CJankenScene* j = Janken(g)) looks.push_back({j->GetChoiceLook(true), j->GetChoiceLook(false), j->GetFirstPlayer()});
  };
  for (std::uint32_t f = 1; f < 40; f += 6) {
    game.MoveMouse(f, 400, 150);  // the upper choice
    game.Click(f + 1, 400, 150);
    game.MoveMouse(f + 3, 400, 450);  // the lower choice
    game.Click(f + 4, 400, 450);
  }
  game.Run(40);
  ASSERT_GT(looks.size(), 30u);
  for (std::size_t f = 0; f < looks.size(); ++f) {
    const ChoiceLooks& l = looks[f];
    EXPECT_NE(l.upper, CJankenScene::ChoiceLook::kLit) << "frame " << f;
    EXPECT_NE(l.lower, CJankenScene::ChoiceLook::kLit) << "frame " << f;
    ASSERT_GE(l.firstPlayer, 0) << "the CPU's choice is known at once";
    const bool upperIsPick = l.firstPlayer == 1;  // the local side begins
    EXPECT_EQ(l.upper, upperIsPick ? CJankenScene::ChoiceLook::kOpponentsPick : CJankenScene::ChoiceLook::kInert);
    EXPECT_EQ(l.lower, upperIsPick ? CJankenScene::ChoiceLook::kInert : CJankenScene::ChoiceLook::kOpponentsPick);
  }
}

TEST_F(JankenMatchTest, AfterALossTheChoiceUnderThePlayersPointerLights) {
  SecondDuelAfter(engine::MATCH_LOST);
  std::vector<ChoiceLooks> looks;
  watch = [&](CGame& g, std::uint32_t) {
    if (CJankenScene* j = Janken(g)) looks.push_back({j->GetChoiceLook(true), j->GetChoiceLook(false), j->GetFirstPlayer()});
  };
  game.MoveMouse(2, 400, 150);
  game.MoveMouse(6, 400, 450);
  game.Run(9);
  ASSERT_GT(looks.size(), 8u);
  EXPECT_EQ(looks[0].upper, CJankenScene::ChoiceLook::kLive);
  EXPECT_EQ(looks[4].upper, CJankenScene::ChoiceLook::kLit);
  EXPECT_EQ(looks[4].lower, CJankenScene::ChoiceLook::kLive);
  EXPECT_EQ(looks[8].upper, CJankenScene::ChoiceLook::kLive);
  EXPECT_EQ(looks[8].lower, CJankenScene::ChoiceLook::kLit);
}

TEST_F(JankenMatchTest, AfterADrawHandsArePlayed) {
  SecondDuelAfter(engine::MATCH_DRAW);
  game.Run(10);
  EXPECT_EQ(seen[0].state, CJankenScene::kSpinUp);
  EXPECT_EQ(seen[0].playerHand, -1);
}

// The frame's three bars are opaque pictures; their outer rail rows have the
// colour of their corner pixel, which a keyed copy would leave out (and the
// screen before would show through there). The pick's hint is drawn over the
// middle bar: its letters are passed over.
TEST_F(JankenTest, TheBarsOfTheFrameAreDrawnWhole) {
  int checked = 0, missed = 0;
  watch = [&](CGame&, std::uint32_t frame) {
    if (frame != kPickFrame) return;
    CLocalizedImageTable table;
    ASSERT_EQ(table.LoadFromDataFolder(kJankenLayout), 0);
    const std::vector<std::uint32_t> screen = game.Window()->LastFrameXrgb();
    ASSERT_EQ(screen.size(), 800u * 600u);
    auto* hint = dynamic_cast<CSurface*>(TablePicture(table, 2));
    ASSERT_NE(hint, nullptr);
    const int hintLeft = table.GetValue(2) / 1000, hintTop = table.GetValue(2) % 1000;
    const auto underHint = [&](int x, int y) { return hint->GetAlpha(x - hintLeft, y - hintTop) > 0; };
    for (const int part : {1, 4, 6}) {  // top, middle, bottom
      auto* bar = dynamic_cast<CSurface*>(TablePicture(table, part));
      ASSERT_NE(bar, nullptr) << "part " << part;
      int w = 0, h = 0;
      bar->GetSize(&w, &h);
      const int left = table.GetValue(part) / 1000, top = table.GetValue(part) % 1000;
      // Columns away from the stop marks at the centre.
      for (const int x : {0, 150, 300, 500, 650, 799}) {
        for (int y = 0; y < h; ++y) {
          const ColorRef c = bar->GetPixel(x - left, y);
          const std::uint32_t want = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
          const std::uint32_t got = screen[static_cast<std::size_t>(top + y) * 800 + static_cast<std::size_t>(x)];
          if (underHint(x, top + y)) continue;
          ++checked;
          if (got != want && ++missed <= 5) {
            ADD_FAILURE() << "part " << part << " at (" << x << ", " << top + y << "): " << std::hex << got
                          << " instead of " << want;
          }
        }
      }
    }
  };
  game.Run(kPickFrame + 1);
  EXPECT_GT(checked, 0);
  EXPECT_EQ(missed, 0);
}

// A LAN duel writes the players' names centred at (400, 16) and (400, 584),
// over the top and bottom bars: in every language the bars must keep those
// places plain (their colour runs top to bottom only), or the names are
// written over the bars' words.
TEST(JankenBars, KeepThePlacesOfTheLanNamesPlainInEveryLanguage) {
  constexpr int kNameLeft = 280, kNameRight = 520, kHalfHeight = 11;
  for (const char* language : {"-Ljpn", "-Leng", "-Lger", "-Lfra", "-Lita", "-Lspa"}) {
    SCOPED_TRACE(language);
    GameHarness game(std::string("-win ") + language);
    game.StartAt(SCENE_JANKEN);
    game.Run(4);  // the bars stand from the first frame
    const std::vector<std::uint32_t> screen = game.Screen();
    ASSERT_EQ(screen.size(), 800u * 600u);
    for (const int centreY : {16, 584}) {
      for (int y = centreY - kHalfHeight; y <= centreY + kHalfHeight; ++y) {
        const std::uint32_t plain = screen[static_cast<std::size_t>(y) * 800 + kNameLeft];
        for (int x = kNameLeft; x < kNameRight; ++x) {
          ASSERT_EQ(screen[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)], plain)
              << "the bar has words at (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST_F(JankenTest, AWinnerChoosesAndTheDuelStartsWithThatSide) {
  // Seed 7: a draw, then the player's scissors beat... whatever the seed
  // gives: the whole way from the pick to the duel.
  game.Click(kPickFrame, kBandX, kBandY);
  game.Click(kPickFrame + 100, kBandX, kBandY);
  game.Click(kPickFrame + 200, 400, 150);
  game.Run(kPickFrame + 320);
  const std::uint32_t panel = FirstIn(CJankenScene::kPanelIn);
  ASSERT_LT(panel, seen.size());
  EXPECT_EQ(seen[panel].result, 1) << "seed 7: the player wins the second try";
  EXPECT_EQ(seen[panel - 32].state, CJankenScene::kResult) << "the result shows for 32 frames";
  EXPECT_EQ(seen[panel - 33].state, CJankenScene::kTurnUp);
  EXPECT_TRUE(ReachedDuel());
}

// The winner's ribbon stands beside the winning hand while the choice panel
// stands over the bands' middle: nothing may cover it.
TEST_F(JankenTest, TheWinnersRibbonStandsClearOfTheChoicePanel) {
  int checked = 0, covered = 0;
  watch = [&](CGame& g, std::uint32_t) {
    CJankenScene* j = Janken(g);
    if (j == nullptr || j->GetState() != CJankenScene::kChooseFirst || checked > 0) return;
    ASSERT_EQ(j->GetResult(), 1);
    CLocalizedImageTable table;
    ASSERT_EQ(table.LoadFromDataFolder(kJankenLayout), 0);
    auto* ribbon = dynamic_cast<CSurface*>(TablePicture(table, 28));
    ASSERT_NE(ribbon, nullptr);
    int w = 0, h = 0;
    ribbon->GetSize(&w, &h);
    const int left = j->WinMarkCentreX() - w / 2;
    const int top = CJankenScene::kLowerTop + j->GetHandHeight() / 2 - h / 2;
    ASSERT_GE(left, 0);
    ASSERT_LE(left + w, 800);
    const std::vector<std::uint32_t> screen = game.Window()->LastFrameXrgb();
    ASSERT_EQ(screen.size(), 800u * 600u);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (ribbon->GetAlpha(x, y) < 255) continue;
        const ColorRef c = ribbon->GetPixel(x, y);
        const std::uint32_t want = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        ++checked;
        if (screen[static_cast<std::size_t>(top + y) * 800 + static_cast<std::size_t>(left + x)] != want) ++covered;
      }
    }
  };
  game.Click(kPickFrame, kBandX, kBandY);
  game.Click(kPickFrame + 100, kBandX, kBandY);
  game.Run(kPickFrame + 190);
  EXPECT_GT(checked, 0) << "the choice was reached";
  EXPECT_EQ(covered, 0) << "of " << checked << " opaque ribbon pixels";
}

TEST_F(JankenTest, AVanishedLanPeerLeadsToTheMatchEndThroughATransition) {
  // No LAN session is open: the peer is gone from the first frame on.
  game.At(0, [](GameHarness&) { g_Game->GetDuelSetup().mode = engine::SETUP_LAN; });
  bool transition = false, broken = false;
  watch = [&](CGame& g, std::uint32_t frame) {
    if (frame != 0) return;
    transition = g.GetStage()->IsRunning();
    broken = engine::net_link_broken(g.GetDuel());
  };
  game.Run(20);
  EXPECT_TRUE(transition);
  EXPECT_TRUE(broken) << "the duel's link is marked broken";
  // It leaves in its first frame.
  EXPECT_EQ(game.SceneChanges().front(), SCENE_MATCH_END);
}

// The whole game over the LAN session (a fake transport): the peer is ready
// and never chooses a hand. The player picks, reads whom the screen waits
// for, and leaves with Esc or a right click: the session closes (the peer
// finds the link gone) and the main menu follows.
TEST(JankenLan, APeerThatNeverChoosesIsLeftWithEscOrARightClick) {
  for (const bool rightClick : {false, true}) {
    SCOPED_TRACE(rightClick ? "right click" : "Esc");
    GameHarness game;
    os::FakeNet fake;
    std::unique_ptr<CLanSession> session;
    game.StartAt(SCENE_JANKEN);
    game.At(0, [&](GameHarness&) {
      g_Random.Seed(7);
      g_Game->GetDuelSetup().mode = engine::SETUP_LAN;
      session = std::make_unique<CLanSession>(LanConfig{LanConfig::DefaultNet(), fake.Factory()});
      ASSERT_EQ(session->Open(), kLanOk);
      ASSERT_EQ(session->Host("Ayla", 2573), kLanOk);
      fake.peer()->events().OnPlayerCreated(1, true, u"Ayla");
      fake.peer()->events().OnPlayerCreated(9, false, u"Cara");
      const std::uint8_t ready[] = {kLanPacketTag, 9, 0, 0, 0, 2, 0, 0x64, 0xFC};
      fake.peer()->events().OnReceive(9, ready, sizeof ready);
    });
    game.Click(kPickFrame, kBandX, kBandY);
    constexpr std::uint32_t kLeave = kPickFrame + 200;
    if (rightClick) {
      game.Click(kLeave, kBandX, kBandY, true);
    } else {
      game.Key(kLeave, GameHarness::kEscape);
    }
    std::string words;
    game.AfterFrame([&](CGame& g, std::uint32_t frame) {
      if (frame != kLeave - 1) return;
      if (CJankenScene* j = Janken(g)) words = j->GetWaitWords();
    });
    game.Run(kLeave + 20);
    EXPECT_EQ(words, NoticeText(janken_words::kWaitingForAHand, {"Cara"})) << "held, and told whom for";
    EXPECT_EQ(game.SceneChanges().back(), SCENE_MAIN_MENU);
    EXPECT_GE(fake.record().closes, 1) << "the link is closed: the peer is told";
    session.reset();
  }
}

// ---- A LAN pair over an in-memory link ----

struct Wire {
  std::deque<std::vector<std::uint8_t>> toA, toB;
  bool present = true;
};

class ScriptedJanken : public CJankenScene {
 public:
  using CJankenScene::CJankenScene;
  JankenInput next;
  std::vector<std::pair<int, int>> glides;

 protected:
  JankenInput ReadInput() override {
    JankenInput input = next;
    next.decide = false;
    return input;
  }
  void GlideTo(int x, int y) override {
    glides.emplace_back(x, y);
    next.x = x;
    next.y = y;
  }
  void GlideIfKeyInput(int x, int y) override { GlideTo(x, y); }
};

// The set-up record of a LAN duel's scene on one side.
engine::DuelSetupRecord LanSetup(int localSide) {
  engine::DuelSetupRecord setup;
  setup.mode = engine::SETUP_LAN;
  setup.local_side = localSide;
  return setup;
}

JankenParts LanEnd(engine::DuelSetupRecord& setup, Wire& wire, bool a) {
  JankenParts parts;
  parts.setup = &setup;
  auto& out = a ? wire.toB : wire.toA;
  auto& in = a ? wire.toA : wire.toB;
  parts.link.send = [&out](const void* payload, int length) {
    const auto* bytes = static_cast<const std::uint8_t*>(payload);
    out.emplace_back(bytes, bytes + length);
    return 1;
  };
  parts.link.receive = [&in](void* buffer, unsigned capacity) -> unsigned {
    if (in.empty()) return 0;
    const std::vector<std::uint8_t> message = in.front();
    in.pop_front();
    if (message.size() > capacity) return 0;
    std::copy(message.begin(), message.end(), static_cast<std::uint8_t*>(buffer));
    return static_cast<unsigned>(message.size());
  };
  parts.link.bothPresent = [&wire] { return wire.present; };
  parts.link.close = [] {};
  parts.link.names = {a ? "Host" : "Guest", a ? "Guest" : "Host"};
  return parts;
}

TEST(JankenLanPair, BothSidesAgreeOnTheFirstPlayer) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    g_Random.Seed(seed);
    engine::DuelSetupRecord setupA, setupB;
    setupA.mode = setupB.mode = engine::SETUP_LAN;
    setupA.local_side = 0;
    setupB.local_side = 1;
    setupA.first_player = setupB.first_player = -1;
    Wire wire;
    ScriptedJanken a(LanEnd(setupA, wire, true));
    ScriptedJanken b(LanEnd(setupB, wire, false));
    a.Enter();
    b.Enter();
    for (int frame = 0; frame < 600 && !(a.HasLeft() && b.HasLeft()); ++frame) {
      // Each side clicks now and then, a pixel or two aside (a hand is one
      // pixel wide without the pictures): a hand in the pick, the choice the
      // pointer glided to when it won.
      if (frame % 23 == 0) {
        a.next.decide = true;
        a.next.x = 400 + static_cast<int>((seed + frame / 23) % 3);
      }
      if (frame % 31 == 0) {
        b.next.decide = true;
        b.next.x = 400 + static_cast<int>((frame / 31) % 2);
      }
      a.Frame(nullptr);
      b.Frame(nullptr);
    }
    ASSERT_TRUE(a.HasLeft()) << "seed " << seed;
    ASSERT_TRUE(b.HasLeft()) << "seed " << seed;
    EXPECT_GE(setupA.first_player, 0) << "seed " << seed;
    EXPECT_EQ(setupA.first_player, setupB.first_player) << "seed " << seed;
    EXPECT_EQ(a.GetResult(), 3 - b.GetResult()) << "one side won, the other lost";
  }
}

TEST(JankenLanPair, MalformedMessagesAreIgnoredAndAVanishedPeerEndsTheScene) {
  g_Random.Seed(3);
  engine::DuelSetupRecord setup = LanSetup(1);
  Wire wire;
  ScriptedJanken b(LanEnd(setup, wire, false));
  b.Enter();
  // Too short, a side other than 0 and 1, an unknown code.
  wire.toB.push_back({0x66, 0xFC});
  wire.toB.push_back({0x66, 0xFC, 0x02, 0x00});
  wire.toB.push_back({0x99, 0x99, 0x01, 0x00});
  wire.toB.push_back({0x65});
  for (int frame = 0; frame < 4; ++frame) b.Frame(nullptr);
  EXPECT_EQ(b.GetFirstPlayer(), -1);
  EXPECT_EQ(b.GetReadiness(), 0);
  wire.toB.push_back({0x64, 0xFC});
  b.Frame(nullptr);
  EXPECT_EQ(b.GetReadiness(), 1);
  wire.present = false;
  b.Frame(nullptr);
  EXPECT_TRUE(b.HasLeft());
}

// A peer that keeps the link and never does its next step, at each wait of
// the scene: the words name it and say what the scene waits for; the scene
// holds (it does not leave on its own) until the player leaves, which closes
// the link and goes to the main menu.
TEST(JankenLanPair, EveryWaitForAPeerThatNeverGoesOnNamesItAndCanBeLeft) {
  enum Stop { kNeverReady, kNeverAHand, kNeverChoosesWhoBegins, kNeverStarts };
  const struct Case {
    const char* name;
    Stop stop;
    unsigned words;
  } cases[] = {
      {"never ready", kNeverReady, janken_words::kWaitingToBeReady},
      {"ready, never a hand", kNeverAHand, janken_words::kWaitingForAHand},
      {"wins, never chooses who begins", kNeverChoosesWhoBegins, janken_words::kWaitingForTheChoice},
      {"loses, never starts the duel", kNeverStarts, janken_words::kWaitingToStart},
  };
  GameHarness game;  // the game's texts
  game.Run(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Random.Seed(5);
    engine::DuelSetupRecord setup = LanSetup(1);
    Wire wire;
    JankenParts parts = LanEnd(setup, wire, false);
    int closes = 0;
    parts.link.close = [&closes] { ++closes; };
    ScriptedJanken b(std::move(parts));
    b.Enter();
    if (c.stop != kNeverReady) wire.toB.push_back({0x64, 0xFC});
    // The wait the scene holds in, since when.
    unsigned waiting = 0;
    int since = 0;
    std::string told;
    for (int frame = 0; frame < 900 && !b.HasLeft(); ++frame) {
      // The player picks a hand once the reels run, and chooses who begins
      // when he may.
      if (frame == 40 || (b.GetState() == CJankenScene::kChooseFirst && b.GetResult() == 1)) {
        b.next.decide = true;
        b.next.x = 400;
        b.next.y = frame == 40 ? 450 : 150;
      }
      // The peer answers the player's hand with the hand that beats it or
      // loses to it.
      while (!wire.toA.empty()) {
        const std::vector<std::uint8_t> sent = wire.toA.front();
        wire.toA.pop_front();
        if (sent.size() < 4 || sent[0] != 0x65 || sent[1] != 0xFC || c.stop == kNeverAHand) continue;
        const int beats = c.stop == kNeverChoosesWhoBegins ? 2 : 1;
        wire.toB.push_back({0x65, 0xFC, static_cast<std::uint8_t>((sent[2] + beats) % 3), 0});
      }
      b.Frame(nullptr);
      if (b.WaitingFor() != waiting) {
        waiting = b.WaitingFor();
        since = frame;
      }
      // Ten seconds on, it still waits, says so, and the player leaves.
      if (waiting != 0 && frame == since + 300) {
        told = b.GetWaitWords();
        b.next.leave = true;
      }
    }
    EXPECT_EQ(told, NoticeText(c.words, {"Host"}));
    EXPECT_NE(told.find("Host"), std::string::npos);
    EXPECT_EQ(b.WaitingFor(), 0u) << "left";
    EXPECT_TRUE(b.HasLeft());
    EXPECT_EQ(b.GetNextScene(), SCENE_MAIN_MENU);
    EXPECT_EQ(closes, 1) << "the link is closed, so the peer is told";
  }
}

// Over the LAN the side that lost the hands does not choose: while it waits
// for the other player's choice, neither choice lights, however its pointer
// rests on them and clicks; the other player's pick then shows plain. The
// control: the side that won lights the choice under its pointer.
TEST(JankenLanPair, TheSideThatDoesNotChooseSeesNeitherChoiceLight) {
  for (const bool wins : {false, true}) {
    SCOPED_TRACE(wins ? "the side that chooses" : "the side that waits");
    g_Random.Seed(5);
    engine::DuelSetupRecord setup = LanSetup(1);
    Wire wire;
    ScriptedJanken b(LanEnd(setup, wire, false));
    b.Enter();
    wire.toB.push_back({0x64, 0xFC});
    int choosingFrames = 0;
    bool peerChose = false;
    bool lit = false;
    for (int frame = 0; frame < 900 && !b.HasLeft(); ++frame) {
      if (frame == 40) {
        b.next.decide = true;
        b.next.x = 400;
        b.next.y = 450;
      }
      // The peer's hand beats b's (b waits) or loses to it (b chooses).
      while (!wire.toA.empty()) {
        const std::vector<std::uint8_t> sent = wire.toA.front();
        wire.toA.pop_front();
        if (sent.size() < 4 || sent[0] != 0x65 || sent[1] != 0xFC) continue;
        wire.toB.push_back({0x65, 0xFC, static_cast<std::uint8_t>((sent[2] + (wins ? 1 : 2)) % 3), 0});
      }
      if (b.GetState() == CJankenScene::kChooseFirst) {
        // The pointer rests on the upper choice, then the lower, and clicks.
        const int at = choosingFrames++ % 40;
        b.next.x = 400;
        b.next.y = at < 20 ? 150 : 450;
        b.next.decide = !wins && at % 10 == 9;
        if (!wins && choosingFrames == 120) {
          wire.toB.push_back({0x66, 0xFC, 0, 0});  // the peer: side 0 begins
          peerChose = true;
        }
      }
      b.Frame(nullptr);
      if (b.GetState() < CJankenScene::kChooseFirst) continue;
      const CJankenScene::ChoiceLook upper = b.GetChoiceLook(true), lower = b.GetChoiceLook(false);
      if (wins) {
        if (b.GetState() == CJankenScene::kChooseFirst && choosingFrames > 1) {
          lit |= upper == CJankenScene::ChoiceLook::kLit;
          EXPECT_EQ(upper == CJankenScene::ChoiceLook::kLit, b.next.y == 150) << "frame " << frame;
          EXPECT_EQ(lower == CJankenScene::ChoiceLook::kLit, b.next.y == 450) << "frame " << frame;
        }
        continue;
      }
      EXPECT_NE(upper, CJankenScene::ChoiceLook::kLit) << "frame " << frame;
      EXPECT_NE(lower, CJankenScene::ChoiceLook::kLit) << "frame " << frame;
      if (!peerChose) {
        EXPECT_EQ(upper, CJankenScene::ChoiceLook::kInert) << "frame " << frame;
        EXPECT_EQ(lower, CJankenScene::ChoiceLook::kInert) << "frame " << frame;
        EXPECT_EQ(b.GetFirstPlayer(), -1) << "frame " << frame << ": its clicks chose nothing";
      } else if (b.GetFirstPlayer() == 0) {
        EXPECT_EQ(upper, CJankenScene::ChoiceLook::kInert) << "frame " << frame;
        EXPECT_EQ(lower, CJankenScene::ChoiceLook::kOpponentsPick) << "frame " << frame << ": the peer's side begins";
      }
    }
    if (wins) {
      EXPECT_TRUE(lit) << "the choice under the winner's pointer lights";
    } else {
      EXPECT_TRUE(peerChose) << "the loser waited for the choice";
    }
  }
}

// What the words say at each wait, naming the peer; while the scene waits,
// the pick's hint gives way to them.
TEST(JankenLanPair, TheWordsOfAWaitNameThePeer) {
  GameHarness game;  // the game's texts
  game.Run(1);
  g_Random.Seed(5);
  engine::DuelSetupRecord setup = LanSetup(1);
  Wire wire;
  ScriptedJanken b(LanEnd(setup, wire, false));
  b.Enter();
  for (int frame = 0; frame < 40; ++frame) b.Frame(nullptr);
  EXPECT_EQ(b.GetWaitWords(), NoticeText(janken_words::kWaitingToBeReady, {"Host"}));
  EXPECT_EQ(b.GetWaitWords(), "Waiting for Host to be ready\u2026");
  wire.toB.push_back({0x64, 0xFC});
  b.Frame(nullptr);
  b.Frame(nullptr);
  EXPECT_EQ(b.GetWaitWords(), "") << "the player picks: no wait";
  b.next = {400, 450, true};
  for (int frame = 0; frame < 20; ++frame) b.Frame(nullptr);
  EXPECT_EQ(b.GetWaitWords(), NoticeText(janken_words::kWaitingForAHand, {"Host"}));
}

}  // namespace
