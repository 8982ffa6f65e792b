// Two copies of the game, each its own process on the headless display, meet
// on the LAN connect screen over the real transport on 127.0.0.1: one hosts,
// the other searches that address and joins. Each child plays the screen
// with the pointer as a player would and reports what it reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "duel_screen/duel_setup.h"
#include "engine/state/duel.h"
#include "engine/state/net_state.h"
#include "lan/connect/lan_connect_scene.h"
#include "lan/lan_helper.h"
#include "lan/lan_session.h"
#include "platform/os/fake/answer_flood.h"
#include "platform/os/fake/child_process.h"
#include "platform/os/window.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/save/deck_record.h"
#include "shell/save/registry_store.h"

namespace {

using State = CLanConnectScene::State;

// Where the built layout puts the OK button, the host and join buttons, and
// the host rows.
constexpr int kConfirmX = 150, kConfirmY = 292;
constexpr int kHostX = 426, kJoinX = 658, kButtonY = 375;
constexpr int kRowX = 542, kFirstRowY = 124, kRowPitch = 40;

// A child ends after this many frames whatever happens (about 40 s).
constexpr std::uint32_t kChildFrames = 1200;
// Frames a child goes on running once it has left the screen, so that its
// peer can finish too.
constexpr std::uint32_t kLinger = 45;
// Real time per frame: the harness clock moves 33 ms a frame, and the
// transport times its links on it; a frame at least as long in real time
// keeps those times honest on a busy machine.
constexpr auto kFrameTime = std::chrono::milliseconds(33);

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::uint64_t DeckDigest(const DeckRecord& deck) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(deck.main_count);
  mix(deck.extra_count);
  for (std::size_t i = 0; i < deck.main_count && i < deck.main.size(); ++i) mix(deck.main[i]);
  for (std::size_t i = 0; i < deck.extra_count && i < deck.extra.size(); ++i) mix(deck.extra[i]);
  return h;
}

void Tap(GameHarness& game, int x, int y) {
  os::FakeWindow* window = game.Window();
  if (window == nullptr) return;
  window->SetCursorPos({x, y});
  window->PostMessage({os::kMsgMouseMove, 0, os::PackPoint(x, y)});
  window->PostMessage({os::kMsgLButtonDown, os::kMkLButton, os::PackPoint(x, y)});
  window->PostMessage({os::kMsgLButtonUp, 0, os::PackPoint(x, y)});
}

// One copy of the game. ZANTRI_LAN_ROLE: host, join, or host-cancels (hosts
// and presses Escape once the joiner's deck has arrived); ZANTRI_LAN_NAME;
// ZANTRI_LAN_PORT; a joiner searches 127.0.0.1, or with ZANTRI_LAN_PICK the
// whole loopback (its broadcast address) and picks only the host of that name.
// Reports "state N" lines as it goes (a joiner "rows N" whenever the number
// of hosts its list shows changes), then "left SCENE" with
// the names, the seed and the deck digests of the duel it set up, or "back
// STATE WORDS" when it stepped back from connecting (to the list or the
// choice) with the words shown then.
TEST(LanConnectChild, DISABLED_Play) {
  const std::string role = Env("ZANTRI_LAN_ROLE");
  const std::string name = Env("ZANTRI_LAN_NAME");
  const std::uint32_t port = static_cast<std::uint32_t>(std::strtoul(Env("ZANTRI_LAN_PORT").c_str(), nullptr, 10));
  const bool hosting = role != "join";
  const std::string pick = Env("ZANTRI_LAN_PICK");

  GameHarness game;
  game.StartAt(SCENE_LAN_CONNECT);
  std::unique_ptr<CLanSession> session;
  game.At(0, [&](GameHarness&) {
    // The transport's loopback guard stays on; long link times, since the
    // two copies run at their own pace.
    LanConfig config;
    config.net.linkTimeoutMs = 120000;
    config.net.handshakeTimeoutMs = 120000;
    config.net.searchRetryMs = 300;
    config.net.broadcastAddress = "127.255.255.255";
    session = std::make_unique<CLanSession>(config);
    g_Registry->WriteString(kRegistrySystemKey, kRegPlayerName, name);
    g_Registry->WriteString(kRegistrySystemKey, kRegHostName, pick.empty() ? "127.0.0.1" : "");
    g_Registry->WriteDword(kRegistrySystemKey, kRegPortNo, port);
    g_DeckSlots[1] = DeckRecord{};
  });
  int lastState = -1;
  std::size_t lastRows = 0;
  std::uint32_t leftAt = 0;
  bool reported = false, cancelled = false, connected = false;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    std::this_thread::sleep_for(kFrameTime);
    CSceneManager* manager = g.GetSceneManager();
    auto* scene = dynamic_cast<CLanConnectScene*>(manager->GetCurrent());
    if (scene == nullptr) {
      if (!reported) {
        reported = true;
        leftAt = frame;
        std::ostringstream line;
        line << "left " << manager->GetCurrentId() << ' ' << duel_screen::g_LanPlayerNames[0] << ' '
             << duel_screen::g_LanPlayerNames[1] << ' ' << g.GetDuelSetup().seed << ' '
             << DeckDigest(g_DeckSlots[0]) << ' ' << DeckDigest(g_DeckSlots[1]);
        os::ReportToParent(line.str());
      }
      if (frame >= leftAt + kLinger && g.GetApplication() != nullptr) g.GetApplication()->RequestStop();
      return;
    }
    if (scene->GetState() != lastState || frame % 60 == 0) {
      lastState = scene->GetState();
      os::ReportToParent("state " + std::to_string(lastState));
    }
    connected = connected || scene->GetState() == State::kConnected;
    const bool back = scene->GetState() == State::kHostList || scene->GetState() == State::kHostOrJoin;
    if (connected && back && !reported) {
      reported = true;
      leftAt = frame;
      os::ReportToParent("back " + std::to_string(scene->GetState()) + ' ' + scene->GetWords());
    }
    if (reported) {
      if (frame >= leftAt + kLinger && g.GetApplication() != nullptr) g.GetApplication()->RequestStop();
      return;
    }
    switch (scene->GetState()) {
      case State::kNameEntry:
        if (frame % 10 == 5) Tap(game, kConfirmX, kConfirmY);
        break;
      case State::kHostOrJoin:
        if (frame % 10 == 5) Tap(game, hosting ? kHostX : kJoinX, kButtonY);
        break;
      case State::kHostList: {
        const auto& rows = scene->GetRows();
        const auto shown = static_cast<std::size_t>(
            std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row->id != 0; }));
        if (shown != lastRows) {
          lastRows = shown;
          os::ReportToParent("rows " + std::to_string(shown));
        }
        // A row in view (the list shows its first seven).
        for (std::size_t i = 0; i < rows.size() && i < 7; ++i) {
          if (rows[i]->id != 0 && (pick.empty() || rows[i]->name == pick) && frame % 10 == 5) {
            Tap(game, kRowX, kFirstRowY + static_cast<int>(i) * kRowPitch);
            break;
          }
        }
        break;
      }
      case State::kConnected:
        // The Escape reaches the screen in the next frame, before the host
        // sends the seed.
        if (role == "host-cancels" && !cancelled &&
            (g.GetDuel().rec.net.flags & engine::net_flag::kHandshakeStepMask) == 2) {
          cancelled = true;
          game.Keyboard().SetKey(GameHarness::kEscape, true);
          os::ReportToParent("cancelled");
        }
        break;
      default:
        break;
    }
  });
  game.Run(kChildFrames);
  if (!reported) os::ReportToParent("left none");
  session.reset();
}

struct Outcome {
  int scene = -1;
  int backTo = -1;  // the state stepped back to
  std::string words;
  std::string names[2];
  std::string seed;
  std::string ownDeck, peerDeck;
};

// Reads the child's lines until it reports where it went.
Outcome Follow(os::ChildProcess& child, const std::string& who) {
  Outcome outcome;
  for (int lines = 0; lines < 500; ++lines) {
    const std::string line = child.ReadLine();
    if (line == "timeout") {
      ADD_FAILURE() << who << ": no word in 90 seconds";
      return outcome;
    }
    if (line.rfind("back ", 0) == 0) {
      std::istringstream in(line.substr(5));
      in >> outcome.backTo;
      std::getline(in >> std::ws, outcome.words);
      return outcome;
    }
    if (line.rfind("left ", 0) != 0) continue;
    std::istringstream in(line.substr(5));
    in >> outcome.scene >> outcome.names[0] >> outcome.names[1] >> outcome.seed >> outcome.ownDeck >> outcome.peerDeck;
    return outcome;
  }
  ADD_FAILURE() << who << ": too many lines";
  return outcome;
}

// A port both copies can use on 127.0.0.1.
std::uint32_t FreePort() {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::uint32_t port = 20000 + random() % 40000;
    CLanSession probe;
    if (probe.Open() == kLanOk && probe.Host("probe", port) == kLanOk) {
      probe.Close();
      return port;
    }
  }
  return 0;
}

std::vector<std::string> ChildEnvironment(const char* role, const char* name, std::uint32_t port) {
  return {std::string("ZANTRI_LAN_ROLE=") + role, std::string("ZANTRI_LAN_NAME=") + name,
          "ZANTRI_LAN_PORT=" + std::to_string(port)};
}

TEST(LanConnectTwoProcesses, BothReachRockPaperScissorsWithTheOthersNameDeckAndOneSeed) {
  const std::uint32_t port = FreePort();
  ASSERT_NE(port, 0u);
  os::ChildProcess host("LanConnectChild.DISABLED_Play", ChildEnvironment("host", "Ayla", port));
  os::ChildProcess joiner("LanConnectChild.DISABLED_Play", ChildEnvironment("join", "Bram", port));
  const Outcome hosted = Follow(host, "host");
  const Outcome joined = Follow(joiner, "joiner");
  EXPECT_EQ(hosted.scene, SCENE_JANKEN);
  EXPECT_EQ(joined.scene, SCENE_JANKEN);
  EXPECT_EQ(hosted.names[0], "Ayla");
  EXPECT_EQ(hosted.names[1], "Bram");
  EXPECT_EQ(joined.names[0], "Bram");
  EXPECT_EQ(joined.names[1], "Ayla");
  EXPECT_EQ(hosted.seed, joined.seed);
  EXPECT_NE(hosted.seed, "0");
  EXPECT_EQ(hosted.peerDeck, joined.ownDeck);
  EXPECT_EQ(joined.peerDeck, hosted.ownDeck);
  EXPECT_EQ(host.Wait(), 0);
  EXPECT_EQ(joiner.Wait(), 0);
}

// The host cancels during the deck exchange: it is back on the choice, and
// the joiner is back on the list, told that the host left.
TEST(LanConnectTwoProcesses, CancelDuringTheExchangeReturnsBothSides) {
  const std::uint32_t port = FreePort();
  ASSERT_NE(port, 0u);
  os::ChildProcess host("LanConnectChild.DISABLED_Play", ChildEnvironment("host-cancels", "Ayla", port));
  os::ChildProcess joiner("LanConnectChild.DISABLED_Play", ChildEnvironment("join", "Bram", port));
  const Outcome joined = Follow(joiner, "joiner");
  const Outcome hosted = Follow(host, "host");
  EXPECT_EQ(hosted.backTo, State::kHostOrJoin);
  EXPECT_EQ(joined.backTo, State::kHostList);
  EXPECT_NE(joined.words.find("Ayla (127.0.0.1) left before the duel began."), std::string::npos) << joined.words;
  EXPECT_EQ(host.Wait(), 0);
  EXPECT_EQ(joiner.Wait(), 0);
}

// A peer on the loopback answers every search for 40 sessions of its own,
// the same each time, from one address: the joiner's list keeps room for
// others, and a real host that starts hosting while the flood goes on is
// listed, picked and joined.
TEST(LanConnectTwoProcesses, AFloodOfAnswersFromOneAddressHidesNoRealHost) {
  const std::uint32_t port = FreePort();
  ASSERT_NE(port, 0u);
  os::AnswerFlood flood(kLanApplicationId, "127.0.0.2", "127.255.255.255", static_cast<std::uint16_t>(port), 40, false);
  ASSERT_TRUE(flood.ok());
  std::vector<std::string> joinerEnvironment = ChildEnvironment("join", "Bram", port);
  joinerEnvironment.push_back("ZANTRI_LAN_PICK=Ayla");
  os::ChildProcess joiner("LanConnectChild.DISABLED_Play", joinerEnvironment);
  // The flood first: the host starts once the joiner's list shows it.
  std::size_t mostRows = 0;
  for (int lines = 0; lines < 200 && mostRows == 0; ++lines) {
    const std::string line = joiner.ReadLine();
    ASSERT_NE(line, "timeout") << "the joiner's list stays empty";
    if (line.rfind("rows ", 0) == 0) mostRows = std::stoul(line.substr(5));
  }
  os::ChildProcess host("LanConnectChild.DISABLED_Play", ChildEnvironment("host", "Ayla", port));
  Outcome joined;
  for (int lines = 0; lines < 500 && joined.scene < 0; ++lines) {
    const std::string line = joiner.ReadLine();
    if (line == "timeout") break;
    if (line.rfind("rows ", 0) == 0) mostRows = std::max<std::size_t>(mostRows, std::stoul(line.substr(5)));
    if (line.rfind("left ", 0) == 0) {
      std::istringstream in(line.substr(5));
      in >> joined.scene >> joined.names[0] >> joined.names[1];
    }
  }
  const Outcome hosted = Follow(host, "host");
  EXPECT_GT(flood.answered(), 0);
  EXPECT_LE(mostRows, kLanMaxHostsPerAddress + 1) << "the flood's rows, and the host's";
  EXPECT_EQ(joined.scene, SCENE_JANKEN) << "the real host was listed and joined";
  EXPECT_EQ(joined.names[1], "Ayla");
  EXPECT_EQ(hosted.scene, SCENE_JANKEN);
  EXPECT_EQ(hosted.names[1], "Bram");
  EXPECT_EQ(host.Wait(), 0);
  EXPECT_EQ(joiner.Wait(), 0);
}

}  // namespace
