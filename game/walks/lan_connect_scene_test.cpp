#include "lan/connect/lan_connect_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "duel_screen/duel_setup.h"
#include "engine/flow/net.h"
#include "lan/lan_session.h"
#include "platform/files/little_endian.h"
#include "platform/os/fake/fake_net.h"
#include "platform/os/fake/file_size_limit.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/save/deck_record.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_notices.h"
#include "shell/sound/sound_requests.h"

namespace {

using State = CLanConnectScene::State;

// Where the built layout puts things on the screen.
constexpr int kConfirmX = 150, kConfirmY = 292;      // the OK button
constexpr int kHostX = 426, kJoinX = 658, kButtonY = 375;  // the buttons at rest
constexpr int kRowX = 542, kFirstRowY = 124;          // the first host row at rest
constexpr int kRowPitch = 40;
constexpr int kVisibleRows = 7;
// A point of the mark over the list's top edge and one over its bottom edge.
constexpr int kMarkX = 542, kMoreAboveY = 93, kMoreBelowY = 397;
// Keyboard codes of the cursor keys down and right (extended) and of Backspace.
constexpr std::uint8_t kKeyDown = 208, kKeyRight = 205, kBackspace = 14;
// A point of the "no host" notice's plain fill, and its colour.
constexpr int kNoticeX = 542, kNoticeY = 322;
constexpr ColorRef kNoticeFill = 0x481023;  // #231048
// A point of the plain fill of the words' frame in the left column.
constexpr int kWordsFrameX = 36, kWordsFrameY = 322;
constexpr ColorRef kWordsFrameFill = 0x401022;  // #221040

os::NetHostAnswer HostAnswer(std::uint8_t instance, std::u16string name) {
  os::NetHostAnswer answer;
  answer.instance[0] = instance;
  answer.sessionName = std::move(name);
  answer.currentPlayers = 1;
  answer.maxPlayers = 2;
  answer.address = 0x7F000000 + instance;  // each host a machine of its own: 127.0.0.<instance>
  answer.port = 2573;
  return answer;
}

// A packet of the session from the remote player 9 carrying an engine message.
std::vector<std::uint8_t> Packet(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> packet(kLanPacketHeaderBytes);
  packet[0] = kLanPacketTag;
  StoreLe32(packet.data() + 1, 9);
  StoreLe16(packet.data() + 5, static_cast<std::uint16_t>(payload.size()));
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

std::vector<std::uint8_t> DeckMessage(const std::vector<std::uint16_t>& cards) {
  std::vector<std::uint8_t> m(4 + 2 * cards.size());
  StoreLe16(m.data(), engine::NET_DECK);
  m[2] = static_cast<std::uint8_t>(cards.size());
  m[3] = 0;
  for (std::size_t i = 0; i < cards.size(); ++i) StoreLe16(m.data() + 4 + 2 * i, cards[i]);
  return m;
}

// The engine code of a payload the scene sent (the packet's payload).
std::uint16_t SentCode(const os::FakeNetRecord::Sent& sent) {
  return sent.bytes.size() >= kLanPacketHeaderBytes + 2 ? LoadLe16(sent.bytes.data() + kLanPacketHeaderBytes) : 0;
}

// The game from the LAN connect scene on, its session on a fake transport,
// and what the scene did each frame.
class LanConnectTest : public ::testing::Test {
 public:
  explicit LanConnectTest(std::string switches = "-win") : game(std::move(switches)) {
    game.StartAt(SCENE_LAN_CONNECT);
    game.At(0, [this](GameHarness&) {
      session = std::make_unique<CLanSession>(LanConfig{LanConfig::DefaultNet(), fake.Factory()});
      g_Registry->WriteString(kRegistrySystemKey, kRegPlayerName, playerName);
      if (hostName) g_Registry->WriteString(kRegistrySystemKey, kRegHostName, *hostName);
    });
    game.AfterFrame([this](CGame& g, std::uint32_t frame) {
      auto* scene = dynamic_cast<CLanConnectScene*>(g.GetSceneManager()->GetCurrent());
      states.push_back(scene != nullptr ? scene->GetState() : -1);
      if (scene != nullptr) {
        choices.push_back(scene->GetChoice());
        selected.push_back(scene->GetSelectedRow());
        rowIds.push_back({});
        for (const auto& row : scene->GetRows()) rowIds.back().push_back(row->id);
      }
      if (onFrame) onFrame(g, frame, scene);
    });
  }
  ~LanConnectTest() override { session.reset(); }

  // The first frame (after frame `from`) the scene was in `state`; -1 never.
  int FirstFrameIn(int state, std::size_t from = 0) const {
    for (std::size_t f = from; f < states.size(); ++f) {
      if (states[f] == state) return static_cast<int>(f);
    }
    return -1;
  }
  bool Played(std::uint32_t sound) const {
    return std::any_of(game.Sounds().begin(), game.Sounds().end(), [&](const auto& s) { return s.id == sound; });
  }
  // The network's side of the session's current transport.
  os::NetEvents& Net() { return fake.peer()->events(); }
  void PeerSends(const std::vector<std::uint8_t>& message) {
    const auto packet = Packet(message);
    Net().OnReceive(9, packet.data(), packet.size());
  }

  std::string playerName = "Ayla";
  std::optional<std::string> hostName;
  GameHarness game;
  os::FakeNet fake;
  std::unique_ptr<CLanSession> session;
  std::vector<int> states, choices, selected;
  std::vector<std::vector<int>> rowIds;
  std::function<void(CGame&, std::uint32_t, CLanConnectScene*)> onFrame;
};

// One run of the screen for a case of a table.
struct LanConnectRun final : LanConnectTest {
  using LanConnectTest::LanConnectTest;
  void TestBody() override {}
};

constexpr os::NetLeave kLeft = os::NetLeave::kLeft;
constexpr os::NetLeave kSilent = os::NetLeave::kSilent;

// Confirm the name at frame 3: the panel is on the host/join part by frame 40.
constexpr std::uint32_t kChoiceFrame = 45;
// A button confirmed at kChoiceFrame: the role is opened by frame 80.
constexpr std::uint32_t kRoleFrame = 85;

TEST(LanConnectEasing, StartsAtTheFirstOffsetAndEndsWithinAPixelOfTheSecond) {
  struct Case {
    int a, b, i, offset;
  };
  // The shift floors: a slide down ends a pixel short, a slide up exactly.
  const Case cases[] = {
      {990, 430, 0, -990}, {990, 430, 31, -432}, {430, 0, 0, -430},
      {430, 0, 31, -2},    {0, 430, 31, -429},   {0, 430, 16, -215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b) + " at " + std::to_string(c.i));
    EXPECT_EQ(CLanConnectScene::EasedOffset(c.a, c.b, c.i), c.offset);
  }
}

TEST(LanConnectEasing, TheConfirmStripShowsTheButtonThenFliesUpInto) {
  EXPECT_EQ(CLanConnectScene::ConfirmBand(0, 0), 4);
  EXPECT_EQ(CLanConnectScene::ConfirmBand(1, 50), 4);
  const int bands[] = {3, 3, 2, 2, 1, 1, 0, 0, 0};
  for (int counter = 0; counter < 9; ++counter) EXPECT_EQ(CLanConnectScene::ConfirmBand(2, counter), bands[counter]);
  for (int state = 3; state <= 8; ++state) EXPECT_EQ(CLanConnectScene::ConfirmBand(state, 0), 0);
}

TEST(LanSettingsTest, MissingOrUnusableValuesReadAsTheirDefaults) {
  os::ScopedTempFolder folder;
  os::SettingsStore store(folder.Host("settings"));
  RegistryStore registry(store);
  LanSettings settings = LoadLanSettings(registry);
  EXPECT_EQ(settings.playerName, DefaultPlayerName());
  EXPECT_EQ(settings.hostName, "");
  EXPECT_EQ(settings.port, 2573u);
  struct Case {
    std::uint32_t written, read;
  };
  for (const Case& c : {Case{0, 2573}, Case{1, 1}, Case{40123, 40123}, Case{65535, 65535}, Case{65536, 2573},
                        Case{0xFFFFFFFF, 2573}}) {
    registry.WriteDword(kRegistrySystemKey, kRegPortNo, c.written);
    EXPECT_EQ(LoadLanSettings(registry).port, c.read) << c.written;
  }
  SaveLanSettings(registry, LanSettings{"Bram", "192.168.1.20", 40000});
  settings = LoadLanSettings(registry);
  EXPECT_EQ(settings.playerName, "Bram");
  EXPECT_EQ(settings.hostName, "192.168.1.20");
  EXPECT_EQ(settings.port, 40000u);
}

TEST_F(LanConnectTest, AnEmptyNameCannotBeConfirmedAndCancelReturnsToTheMainMenu) {
  playerName = "";
  game.Key(5, GameHarness::kReturn);
  game.Click(10, kConfirmX, kConfirmY);
  game.Key(30, GameHarness::kEscape);
  game.Run(60);
  ASSERT_GT(states.size(), 30u);
  for (int f = 1; f < 30; ++f) EXPECT_EQ(states[static_cast<std::size_t>(f)], State::kNameEntry) << f;
  EXPECT_EQ(game.SceneChanges().back(), SCENE_MAIN_MENU);
  EXPECT_TRUE(Played(EffectRequest(2)));
  EXPECT_FALSE(Played(EffectRequest(1)));
  EXPECT_EQ(fake.record().peersMade, 0) << "no session is opened before the name";
}

// Names that cannot be saved when the scene is left: the player is told,
// naming the settings file, and the game goes on to the main menu.
TEST_F(LanConnectTest, NamesThatCannotBeSavedOnLeavingAreTold) {
  std::optional<os::ScopedFileSizeLimit> unwritable;
  game.At(4, [&](GameHarness&) { unwritable.emplace(16); });  // no settings file fits
  game.Key(5, GameHarness::kEscape);
  game.At(40, [&](GameHarness&) { unwritable.reset(); });
  game.Run(60);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_NE(game.Boxes()[0].text.find(game.SettingsFile()), std::string::npos) << game.Boxes()[0].text;
  EXPECT_EQ(game.SceneChanges().back(), SCENE_MAIN_MENU);
}

TEST_F(LanConnectTest, CancelOnTheChoiceLeavesTheSessionOpenAndKeepsTheName) {
  game.Click(3, kConfirmX, kConfirmY);
  game.Key(kChoiceFrame, GameHarness::kEscape);
  std::string savedName;
  onFrame = [&](CGame&, std::uint32_t frame, CLanConnectScene*) {
    if (frame == kChoiceFrame + 20) g_Registry->ReadString(kRegistrySystemKey, kRegPlayerName, savedName);
  };
  game.Run(kChoiceFrame + 30);
  EXPECT_EQ(FirstFrameIn(State::kSlideIn), 3);
  EXPECT_EQ(FirstFrameIn(State::kHostOrJoin), 3 + 32);
  EXPECT_EQ(game.SceneChanges().back(), SCENE_MAIN_MENU);
  EXPECT_EQ(fake.record().peersMade, 1);
  EXPECT_EQ(fake.record().closes, 0) << "the next Open closes it";
  EXPECT_EQ(savedName, "Ayla");
  EXPECT_TRUE(Played(EffectRequest(1)));
  EXPECT_TRUE(Played(StreamRequest(3)));
}

// A quick hand (or a late frame): letters typed all before one frame all go
// into the name, and Return right behind them confirms it.
TEST_F(LanConnectTest, LettersTypedWithinOneFrameAllGoIntoTheName) {
  game.At(5, [](GameHarness& h) {
    for (const char letter : std::string("ron")) {
      h.Window()->PostMessage({os::kMsgKeyDown, static_cast<std::uint64_t>(letter - 'a' + 'A'), 0});
      h.Window()->PostMessage({os::kMsgChar, static_cast<std::uint64_t>(letter), 1});
    }
  });
  game.Key(6, GameHarness::kReturn);
  game.Key(kChoiceFrame, GameHarness::kEscape);
  std::string savedName;
  onFrame = [&](CGame&, std::uint32_t frame, CLanConnectScene*) {
    if (frame == kChoiceFrame + 20) g_Registry->ReadString(kRegistrySystemKey, kRegPlayerName, savedName);
  };
  game.Run(kChoiceFrame + 30);
  EXPECT_EQ(savedName, "Aylaron");
}

TEST_F(LanConnectTest, AFailedHostSlidesBackAndTheNextChoiceOpensANewSession) {
  fake.record().hostResult = os::NetResult::kAddressInUse;
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kHostX, kButtonY);
  game.At(kRoleFrame, [this](GameHarness&) { fake.record().hostResult = os::NetResult::kOk; });
  game.Click(kRoleFrame + 40, kHostX, kButtonY);
  game.Run(kRoleFrame + 90);
  const int back = FirstFrameIn(State::kOpenRole);
  ASSERT_GT(back, 0);
  EXPECT_EQ(states[static_cast<std::size_t>(back) + 1], State::kSlide);
  EXPECT_EQ(states[static_cast<std::size_t>(back) + 32], State::kSlide);
  EXPECT_EQ(states[static_cast<std::size_t>(back) + 33], State::kHostOrJoin) << "32 frames back";
  EXPECT_EQ(fake.record().peersMade, 2) << "a new session on the choice panel";
  EXPECT_EQ(states.back(), State::kConnected);
  EXPECT_EQ(choices.back(), 1);
  EXPECT_EQ(fake.record().hostedName, u"Ayla");
  EXPECT_EQ(fake.record().hostedPort, 2573);
}

TEST_F(LanConnectTest, TheHostWaitsExchangesDeckAndSeedAndGoesOnToRockPaperScissors) {
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kHostX, kButtonY);
  const std::vector<std::uint16_t> peerDeck(40, 1);
  game.At(kRoleFrame + 10, [this](GameHarness&) {
    Net().OnPlayerCreated(1, true, u"Ayla");
    Net().OnPlayerCreated(9, false, u"Bram");
  });
  game.At(kRoleFrame + 16, [&](GameHarness&) { PeerSends(DeckMessage(peerDeck)); });
  std::uint32_t seedSent = 0;
  game.Run(kRoleFrame + 60);
  EXPECT_EQ(game.SceneChanges().back(), SCENE_JANKEN);
  EXPECT_EQ(duel_screen::g_LanPlayerNames[0], "Ayla");
  EXPECT_EQ(duel_screen::g_LanPlayerNames[1], "Bram");
  EXPECT_EQ(g_DeckSlots[1].main_count, 40);
  EXPECT_EQ(g_DeckSlots[1].main[39], 1);
  std::vector<std::uint16_t> codes;
  for (const auto& sent : fake.record().sent) {
    codes.push_back(SentCode(sent));
    if (SentCode(sent) == engine::NET_SEED) seedSent = LoadLe32(sent.bytes.data() + kLanPacketHeaderBytes + 2);
  }
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], engine::NET_DECK);
  EXPECT_EQ(codes[1], engine::NET_SEED);
  EXPECT_NE(seedSent, 0u);
}

TEST_F(LanConnectTest, TheJoinerSeesHostsComeAndGoAndConnectsToOne) {
  hostName = "127.0.0.1";
  fake.record().connectResult = os::NetResult::kFail;
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kJoinX, kButtonY);
  bool noticeWithoutHosts = false, noticeWithAHost = true, noticeAfterExpiry = false;
  onFrame = [&](CGame& g, std::uint32_t frame, CLanConnectScene*) {
    const bool notice = g.GetDisplay().GetBackBuffer().GetPixel(kNoticeX, kNoticeY) == kNoticeFill;
    if (frame == kRoleFrame + 2) noticeWithoutHosts = notice;
    if (frame == kRoleFrame + 8) noticeWithAHost = notice;
    if (frame == kRoleFrame + 150) noticeAfterExpiry = notice;
  };
  game.At(kRoleFrame + 5, [this](GameHarness&) {
    Net().OnHostAnswer(HostAnswer(1, u"Cara"));
    Net().OnHostAnswer(HostAnswer(2, u"Dov"));
  });
  // A refused connect keeps the list.
  game.Click(kRoleFrame + 20, kRowX, kFirstRowY + kRowPitch);
  // Only Dov answers from now on: Cara expires (three retry intervals), her
  // row goes and Dov's moves up into the first row; below it nothing can be
  // picked.
  for (std::uint32_t f = kRoleFrame + 30; f < kRoleFrame + 160; f += 10) {
    game.At(f, [this](GameHarness&) { Net().OnHostAnswer(HostAnswer(2, u"Dov")); });
  }
  game.Click(kRoleFrame + 140, kRowX, kFirstRowY + kRowPitch);
  game.At(kRoleFrame + 145, [this](GameHarness&) { fake.record().connectResult = os::NetResult::kOk; });
  game.Click(kRoleFrame + 150, kRowX, kFirstRowY);
  game.Run(kRoleFrame + 160);

  const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
  EXPECT_EQ(fake.record().searches, std::vector<std::string>{"127.0.0.1"});
  EXPECT_TRUE(noticeWithoutHosts);
  EXPECT_FALSE(noticeWithAHost);
  EXPECT_FALSE(noticeAfterExpiry) << "Dov is still listed";
  EXPECT_EQ(rowIds[at(kRoleFrame + 10)].size(), 2u);
  EXPECT_EQ(states[at(kRoleFrame + 21)], State::kHostList) << "a refused connect keeps the list";
  const std::vector<int>& late = rowIds[at(kRoleFrame + 140)];
  ASSERT_EQ(late.size(), 1u) << "Cara expired and left no empty row";
  EXPECT_EQ(late[0], rowIds[at(kRoleFrame + 10)][1]) << "Dov's row moved up";
  EXPECT_EQ(selected[at(kRoleFrame + 140)], -1) << "nothing to pick below the last host";
  EXPECT_EQ(states[at(kRoleFrame + 140)], State::kHostList);
  EXPECT_EQ(states[at(kRoleFrame + 150)], State::kConnected);
  ASSERT_EQ(fake.record().connects.size(), 2u) << "the refused one, then Dov";
  EXPECT_EQ(fake.record().connects.back().sessionName, u"Dov");
  EXPECT_EQ(fake.record().connectName, u"Ayla");
}

// Nine hosts answer: the names of a list longer than its view.
const char16_t* const kNineHosts[] = {u"Cara", u"Dov", u"Eda", u"Finn", u"Gus", u"Hana", u"Ivo", u"Jun", u"Kit"};

// The whole screen from the keys alone: the name is edited and confirmed,
// "Join" chosen, the list stepped down past its seventh row (it scrolls) and
// the ninth host joined.
TEST_F(LanConnectTest, TheKeysAloneEditTheNameJoinAndPickAHostBelowTheListsView) {
  game.Key(3, kBackspace);
  // One letter a frame: its key, then the character the host typed for it.
  const auto type = [](char letter) {
    return [letter](GameHarness& h) {
      h.Window()->PostMessage({os::kMsgKeyDown, static_cast<std::uint64_t>(letter - 'a' + 'A'), 0});
      h.Window()->PostMessage({os::kMsgChar, static_cast<std::uint64_t>(letter), 1});
    };
  };
  game.At(5, type('r'));
  game.At(6, type('o'));
  game.Key(8, GameHarness::kReturn);
  game.Key(kChoiceFrame, kKeyRight);
  game.Key(kChoiceFrame + 10, GameHarness::kReturn);
  game.At(kRoleFrame + 5, [this](GameHarness&) {
    std::uint8_t instance = 1;
    for (const char16_t* name : kNineHosts) Net().OnHostAnswer(HostAnswer(instance++, name));
  });
  // The pointer is led to the first host when it answers; then down eight
  // times, ten frames apart.
  const std::uint32_t firstDown = kRoleFrame + 15;
  for (std::uint32_t i = 0; i < 8; ++i) game.Key(firstDown + 10 * i, kKeyDown);
  const std::uint32_t picked = firstDown + 80;
  game.Key(picked, GameHarness::kReturn);
  std::vector<int> firstRows;
  std::vector<int> pointerY;
  std::uint32_t markAboveBefore = 0, markAboveAfter = 0, markBelowBefore = 0, markBelowAfter = 0;
  onFrame = [&](CGame& g, std::uint32_t frame, CLanConnectScene* scene) {
    firstRows.push_back(scene != nullptr ? scene->GetFirstRow() : -1);
    int x = 0, y = 0;
    if (g_Mouse != nullptr) g_Mouse->GetPosition(&x, &y);
    pointerY.push_back(y);
    auto& screen = g.GetDisplay().GetBackBuffer();
    if (frame == firstDown + 5) {
      markAboveBefore = screen.GetPixel(kMarkX, kMoreAboveY);
      markBelowBefore = screen.GetPixel(kMarkX, kMoreBelowY);
    }
    if (frame == picked - 1) {
      markAboveAfter = screen.GetPixel(kMarkX, kMoreAboveY);
      markBelowAfter = screen.GetPixel(kMarkX, kMoreBelowY);
    }
  };
  game.Run(picked + 5);

  const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
  EXPECT_EQ(states[at(9)], State::kSlideIn) << "Return confirms the edited name";
  EXPECT_EQ(choices[at(kChoiceFrame + 9)], 0) << "Right leads the pointer to Join";
  ASSERT_EQ(rowIds[at(firstDown)].size(), 9u);
  EXPECT_EQ(selected[at(firstDown - 1)], 0) << "the first host, before any key";
  for (std::uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(selected[at(firstDown + 10 * i + 9)], static_cast<int>(i + 1)) << "after down " << i + 1;
  }
  EXPECT_EQ(firstRows[at(firstDown + 50 + 9)], 0) << "the seventh row is still in view";
  EXPECT_EQ(firstRows[at(firstDown + 60 + 9)], 1) << "the eighth scrolls the list by one";
  EXPECT_EQ(firstRows[at(picked - 1)], 2);
  for (std::uint32_t f = firstDown; f < picked; ++f) {
    EXPECT_LT(pointerY[at(f)], kFirstRowY - kRowPitch / 2 + kVisibleRows * kRowPitch) << "the pointer stays on the list, " << f;
  }
  EXPECT_NE(markAboveBefore, markAboveAfter) << "the mark above shows once rows are out of view above";
  EXPECT_NE(markBelowBefore, markBelowAfter) << "the mark below goes once the last host is in view";
  EXPECT_EQ(states[at(picked)], State::kConnected);
  ASSERT_FALSE(fake.record().connects.empty());
  EXPECT_EQ(fake.record().connects.back().sessionName, u"Kit");
  EXPECT_EQ(fake.record().connectName, u"Aylro");
}

// A mouse player scrolls the long list with the wheel and clicks a row in view.
TEST_F(LanConnectTest, TheWheelScrollsALongListAndAClickPicksTheRowShown) {
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kJoinX, kButtonY);
  game.At(kRoleFrame + 5, [this](GameHarness&) {
    std::uint8_t instance = 1;
    for (const char16_t* name : kNineHosts) Net().OnHostAnswer(HostAnswer(instance++, name));
  });
  game.MoveMouse(kRoleFrame + 10, kRowX, kFirstRowY);
  const auto wheel = [](int notches) {
    return [notches](GameHarness& h) {
      const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(120 * notches));
      h.Window()->PostMessage({os::kMsgMouseWheel, static_cast<std::uint64_t>(delta) << 16, 0});
    };
  };
  // Toward the player: down the list; three notches stop at its end.
  game.At(kRoleFrame + 12, wheel(-1));
  game.At(kRoleFrame + 14, wheel(-1));
  game.At(kRoleFrame + 16, wheel(-1));
  game.At(kRoleFrame + 18, wheel(1));
  game.Click(kRoleFrame + 20, kRowX, kFirstRowY + kRowPitch);
  std::vector<int> firstRows;
  onFrame = [&](CGame&, std::uint32_t, CLanConnectScene* scene) {
    firstRows.push_back(scene != nullptr ? scene->GetFirstRow() : -1);
  };
  game.Run(kRoleFrame + 24);
  const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
  EXPECT_EQ(firstRows[at(kRoleFrame + 12)], 1);
  EXPECT_EQ(selected[at(kRoleFrame + 12)], 1) << "the row under the pointer is the one shown there";
  EXPECT_EQ(firstRows[at(kRoleFrame + 16)], 2) << "no further than the last row";
  EXPECT_EQ(firstRows[at(kRoleFrame + 18)], 1);
  ASSERT_FALSE(fake.record().connects.empty());
  EXPECT_EQ(fake.record().connects.back().sessionName, u"Eda") << "the second row shown is the third host";
}

// A list scrolled to its end that then shrinks (hosts gone silent) shows
// the hosts that still answer: its view follows it up, never past its end.
TEST_F(LanConnectTest, AListScrolledDownThatShrinksShowsTheHostsLeft) {
  constexpr int kHosts = 12, kStaying = 4;
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kJoinX, kButtonY);
  game.MoveMouse(kRoleFrame + 4, kRowX, kFirstRowY);
  // Everybody answers once, then only the first four, every 10 frames.
  const auto answer = [this](std::uint8_t hosts) {
    return [this, hosts](GameHarness&) {
      for (std::uint8_t i = 1; i <= hosts; ++i) {
        Net().OnHostAnswer(HostAnswer(i, u"Host" + std::u16string(1, static_cast<char16_t>(u'@' + i))));
      }
    };
  };
  game.At(kRoleFrame + 5, answer(kHosts));
  for (std::uint32_t f = kRoleFrame + 15; f < kRoleFrame + 200; f += 10) game.At(f, answer(kStaying));
  for (std::uint32_t f = kRoleFrame + 8; f < kRoleFrame + 20; f += 2) {
    game.At(f, [](GameHarness& h) {
      const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(-120));
      h.Window()->PostMessage({os::kMsgMouseWheel, static_cast<std::uint64_t>(delta) << 16, 0});
    });
  }
  std::vector<int> firstRows;
  std::vector<bool> notices;
  onFrame = [&](CGame& g, std::uint32_t, CLanConnectScene* scene) {
    firstRows.push_back(scene != nullptr ? scene->GetFirstRow() : -1);
    notices.push_back(g.GetDisplay().GetBackBuffer().GetPixel(kNoticeX, kNoticeY) == kNoticeFill);
  };
  game.Run(kRoleFrame + 200);
  const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
  const int visible = kHosts - firstRows[at(kRoleFrame + 25)];
  ASSERT_GT(firstRows[at(kRoleFrame + 25)], kStaying) << "scrolled past the rows that stay";
  ASSERT_EQ(rowIds[at(kRoleFrame + 199)].size(), static_cast<std::size_t>(kStaying)) << "the others expired";
  EXPECT_EQ(firstRows[at(kRoleFrame + 199)], std::max(kStaying - visible, 0));
  EXPECT_FALSE(notices[at(kRoleFrame + 199)]) << "no \"no duel found\" beside four hosts";
  EXPECT_EQ(selected[at(kRoleFrame + 199)], 0) << "the first host is under the pointer";
}

// After a failed join the new search hears the hosts again in another order
// (and not all at once): each keeps its row, so the pointer stays on the host
// it was on and a second click picks it again.
TEST_F(LanConnectTest, AfterAFailedJoinTheHostsKeepTheirRows) {
  const char16_t* const names[] = {u"Ada", u"Bo", u"Cara", u"Dov"};
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kJoinX, kButtonY);
  game.At(kRoleFrame + 5, [&](GameHarness&) {
    for (std::uint8_t i = 0; i < 4; ++i) Net().OnHostAnswer(HostAnswer(static_cast<std::uint8_t>(i + 1), names[i]));
  });
  game.Click(kRoleFrame + 10, kRowX, kFirstRowY + 2 * kRowPitch);  // Cara
  constexpr std::uint32_t kFailed = kRoleFrame + 14;
  game.At(kFailed, [this](GameHarness&) { Net().OnConnectFailed(os::NetConnectFailure::kSessionFull); });
  // The new search: Dov and Bo first, a moment later Cara and Ada.
  game.At(kFailed + 3, [&](GameHarness&) {
    Net().OnHostAnswer(HostAnswer(4, names[3]));
    Net().OnHostAnswer(HostAnswer(2, names[1]));
  });
  game.At(kFailed + 8, [&](GameHarness&) {
    fake.record().connectResult = os::NetResult::kOk;
    Net().OnHostAnswer(HostAnswer(3, names[2]));
    Net().OnHostAnswer(HostAnswer(1, names[0]));
  });
  game.Click(kFailed + 12, kRowX, kFirstRowY + 2 * kRowPitch);
  std::vector<std::vector<std::string>> shown;
  onFrame = [&](CGame&, std::uint32_t, CLanConnectScene* scene) {
    shown.push_back({});
    if (scene == nullptr) return;
    for (const auto& row : scene->GetRows()) shown.back().push_back(row->id != 0 ? row->name : "");
  };
  game.Run(kFailed + 16);
  const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
  EXPECT_EQ(states[at(kFailed + 2)], State::kHostList) << "back on the list";
  EXPECT_EQ(shown[at(kFailed + 5)], (std::vector<std::string>{"", "Bo", "", "Dov"})) << "the others' rows wait";
  EXPECT_EQ(shown[at(kFailed + 10)], (std::vector<std::string>{"Ada", "Bo", "Cara", "Dov"}));
  EXPECT_EQ(selected[at(kFailed + 10)], 2) << "the pointer is on Cara again";
  ASSERT_EQ(fake.record().connects.size(), 2u);
  EXPECT_EQ(fake.record().connects.back().sessionName, u"Cara");
}

TEST_F(LanConnectTest, ANewSearchNeverShowsTheHostsOfTheLastOne) {
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kJoinX, kButtonY);
  game.At(kRoleFrame + 5, [this](GameHarness&) { Net().OnHostAnswer(HostAnswer(1, u"Cara")); });
  game.Key(kRoleFrame + 10, GameHarness::kEscape);
  // Back on the choice (32 frames), join again: a new session, a new search.
  game.Click(kRoleFrame + 50, kJoinX, kButtonY);
  game.Run(kRoleFrame + 100);
  EXPECT_EQ(fake.record().cancels, 1);
  EXPECT_GE(fake.record().closes, 1);
  const std::size_t searching = static_cast<std::size_t>(FirstFrameIn(State::kHostList, kRoleFrame + 50));
  ASSERT_GT(searching, 0u);
  EXPECT_TRUE(rowIds[searching].empty()) << "the rows of the last search are gone";
  EXPECT_TRUE(rowIds.back().empty());
}

// The words of the list of open duels: how one is joined.
std::string JoinListWords() {
  return JoinSentences({NoticeText(lan_words::kPickADuel), NoticeText(lan_words::kClickOrEnterJoins)});
}

// The words that tell a joiner why its join to Cara failed.
std::string JoinFailedWords(unsigned why) {
  return JoinSentences({NoticeText(why, {"Cara (127.0.0.1)"}), NoticeText(lan_words::kPickAgain)});
}

// A packet of the session from the remote player 9 whose length field says
// one byte more than it carries.
void PeerSendsWrongLength(LanConnectRun& t) {
  const std::uint8_t packet[] = {kLanPacketTag, 9, 0, 0, 0, 5, 0, 0x04, 0xF0, 1, 0};
  t.Net().OnReceive(9, packet, sizeof packet);
}

// Every way a join can fail, as the transport reports it or as the exchange
// meets it: the joiner is told what happened, naming the host, is back on a
// fresh list (the failed host shows again only while it answers, and not at
// all when its game port turned the join away), and a second pick connects.
TEST(LanConnectTables, EveryFailedJoinIsToldAndTheListCanBeUsedAgain) {
  using Failure = os::NetConnectFailure;
  enum Step { kAtConnect, kBeforeWelcome, kAfterWelcome, kDuringExchange };
  const struct Case {
    const char* name;
    Step step;
    std::function<void(LanConnectRun&)> fail;
    unsigned words;
    bool hostDropped = false;  // its row is not shown again, though it answers
  } cases[] = {
      {"the host went silent since it answered", kAtConnect, nullptr, lan_words::kDuelClosed},
      {"accepts and says nothing", kBeforeWelcome,
       [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kNoAnswer); }, lan_words::kNoAnswer},
      {"refuses: the seat is taken", kBeforeWelcome,
       [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kSessionFull); }, lan_words::kSeatTaken},
      {"closes at once", kBeforeWelcome, [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kClosed); },
       lan_words::kClosedWithoutAWord},
      {"sends junk", kBeforeWelcome, [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kNotOurs); },
       lan_words::kNotThisGame},
      {"runs another game", kBeforeWelcome,
       [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kOtherApplication); }, lan_words::kOtherGame},
      {"its game port is closed", kBeforeWelcome,
       [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kRefused); }, lan_words::kDuelClosed, true},
      {"unreachable", kBeforeWelcome, [](LanConnectRun& t) { t.Net().OnConnectFailed(Failure::kUnreachable); },
       lan_words::kUnreachable},
      {"leaves right after its welcome", kAfterWelcome, [](LanConnectRun& t) { t.Net().OnPlayerDestroyed(9, kLeft); },
       lan_words::kLeftBeforeTheDuel},
      {"leaves during the exchange", kDuringExchange, [](LanConnectRun& t) { t.Net().OnPlayerDestroyed(9, kLeft); },
       lan_words::kLeftBeforeTheDuel},
      {"stops answering right after its welcome", kAfterWelcome,
       [](LanConnectRun& t) { t.Net().OnPlayerDestroyed(9, kSilent); }, lan_words::kStoppedAnswering},
      {"stops answering during the exchange", kDuringExchange,
       [](LanConnectRun& t) { t.Net().OnPlayerDestroyed(9, kSilent); }, lan_words::kStoppedAnswering},
      {"sends junk during the exchange", kDuringExchange, [](LanConnectRun& t) { t.PeerSends({0xEE, 0xEE, 1}); },
       lan_words::kNotThisGame},
      {"a wrong length right after its welcome", kAfterWelcome, PeerSendsWrongLength, lan_words::kNotThisGame},
      {"a wrong length during the exchange", kDuringExchange, PeerSendsWrongLength, lan_words::kNotThisGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanConnectRun t;
    if (c.step == kAtConnect) t.fake.record().connectResult = os::NetResult::kFail;
    t.game.Click(3, kConfirmX, kConfirmY);
    t.game.Click(kChoiceFrame, kJoinX, kButtonY);
    t.game.At(kRoleFrame + 5, [&t](GameHarness&) { t.Net().OnHostAnswer(HostAnswer(1, u"Cara")); });
    t.game.Click(kRoleFrame + 10, kRowX, kFirstRowY);
    if (c.step >= kAfterWelcome) {
      t.game.At(kRoleFrame + 12, [&t](GameHarness&) {
        t.Net().OnPlayerCreated(1, true, u"Ayla");
        t.Net().OnPlayerCreated(9, false, u"Cara");
      });
    }
    constexpr std::uint32_t kFailed = kRoleFrame + 16;
    if (c.fail) t.game.At(kFailed, [&](GameHarness&) { c.fail(t); });
    // The list again: Cara answers the new search, and a second pick joins.
    t.game.At(kFailed + 5, [&t](GameHarness&) {
      t.fake.record().connectResult = os::NetResult::kOk;
      t.Net().OnHostAnswer(HostAnswer(1, u"Cara"));
    });
    t.game.Click(kFailed + 10, kRowX, kFirstRowY);
    std::string told, before;
    bool framed = false, framedBefore = false;
    t.onFrame = [&](CGame& g, std::uint32_t frame, CLanConnectScene* scene) {
      if (scene == nullptr) return;
      const bool frameShown = g.GetDisplay().GetBackBuffer().GetPixel(kWordsFrameX, kWordsFrameY) == kWordsFrameFill;
      if (frame == kRoleFrame + 5) {
        framedBefore = frameShown;
        before = scene->GetWords();
      }
      if (frame == kFailed + 4) {
        told = scene->GetWords();
        framed = frameShown;
      }
    };
    t.game.Run(kFailed + 12);
    const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
    EXPECT_EQ(told, JoinFailedWords(c.words));
    EXPECT_TRUE(framedBefore) << "the list's words before the pick";
    EXPECT_EQ(before, JoinListWords()) << "how a duel is joined";
    EXPECT_TRUE(framed) << "the words stand in their frame";
    EXPECT_EQ(t.states[at(kFailed + 4)], State::kHostList) << "back on the list";
    EXPECT_TRUE(t.Played(EffectRequest(3)));
    if (c.step != kAtConnect) {
      EXPECT_EQ(t.fake.record().searches.size(), 2u) << "a new search";
      const std::vector<int>& ids = t.rowIds[at(kFailed + 4)];
      EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), static_cast<long>(ids.size()))
          << "the failed host shows only when it answers";
    }
    if (c.hostDropped) {
      EXPECT_TRUE(t.rowIds[at(kFailed + 11)].empty()) << "its answers list it no more";
      EXPECT_EQ(t.fake.record().connects.size(), 1u);
      continue;
    }
    EXPECT_EQ(t.states[at(kFailed + 11)], State::kConnected) << "a second pick connects";
    EXPECT_EQ(t.fake.record().connects.size(), 2u);
  }
}

// What the words say at each step of a join: how a duel of the list is
// joined; then the answer, the deck, the duel's start, each naming the host.
TEST_F(LanConnectTest, TheWordsSayWhatTheJoinerWaitsFor) {
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kJoinX, kButtonY);
  game.At(kRoleFrame + 5, [this](GameHarness&) { Net().OnHostAnswer(HostAnswer(1, u"Cara")); });
  game.Click(kRoleFrame + 10, kRowX, kFirstRowY);
  game.At(kRoleFrame + 14, [this](GameHarness&) {
    Net().OnPlayerCreated(1, true, u"Ayla");
    Net().OnPlayerCreated(9, false, u"Cara");
  });
  game.At(kRoleFrame + 20, [this](GameHarness&) { PeerSends(DeckMessage(std::vector<std::uint16_t>(40, 1))); });
  std::vector<std::string> words;
  onFrame = [&](CGame&, std::uint32_t, CLanConnectScene* scene) {
    if (scene != nullptr && (words.empty() || words.back() != scene->GetWords())) words.push_back(scene->GetWords());
  };
  game.Run(kRoleFrame + 26);
  const std::string peer = "Cara (127.0.0.1)";
  EXPECT_EQ(words, (std::vector<std::string>{"", JoinListWords(), NoticeText(lan_words::kWaitingForAnswer, {peer}),
                                             NoticeText(lan_words::kWaitingForDeck, {peer}),
                                             NoticeText(lan_words::kWaitingForStart, {peer})}));
}

// Cancel at every step of connecting steps back, on both sides: a joiner to
// the list, a host to the choice; the session is closed, so the other side
// finds its peer gone.
TEST(LanConnectTables, CancelWorksAtEveryStepOfConnecting) {
  enum Step { kConnecting, kExchanging, kSeedStep };
  const struct Case {
    const char* name;
    bool hosting;
    Step step;
    int backTo;
  } cases[] = {
      {"joiner, while the host answers", false, kConnecting, State::kHostList},
      {"joiner, during the exchange", false, kExchanging, State::kHostList},
      {"joiner, held in the seed step (the host's deck came, its seed never)", false, kSeedStep, State::kHostList},
      {"host, while it waits", true, kConnecting, State::kSlide},
      {"host, during the exchange", true, kExchanging, State::kSlide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanConnectRun t;
    t.game.Click(3, kConfirmX, kConfirmY);
    t.game.Click(kChoiceFrame, c.hosting ? kHostX : kJoinX, kButtonY);
    if (!c.hosting) {
      t.game.At(kRoleFrame + 5, [&t](GameHarness&) { t.Net().OnHostAnswer(HostAnswer(1, u"Cara")); });
      t.game.Click(kRoleFrame + 10, kRowX, kFirstRowY);
    }
    if (c.step != kConnecting) {
      t.game.At(kRoleFrame + 12, [&t](GameHarness&) {
        t.Net().OnPlayerCreated(1, true, u"Ayla");
        t.Net().OnPlayerCreated(9, false, u"Cara");
      });
    }
    if (c.step == kSeedStep) {
      t.game.At(kRoleFrame + 15, [&t](GameHarness&) { t.PeerSends(DeckMessage(std::vector<std::uint16_t>(40, 1))); });
    }
    constexpr std::uint32_t kCancel = kRoleFrame + 20;
    int counterBefore = -1;
    std::string wordsBefore;
    t.onFrame = [&](CGame&, std::uint32_t frame, CLanConnectScene* scene) {
      if (frame == kCancel - 1 && scene != nullptr) {
        counterBefore = scene->GetCounter();
        wordsBefore = scene->GetWords();
      }
    };
    t.game.Key(kCancel, GameHarness::kEscape);
    t.game.Run(kCancel + 3);
    const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
    EXPECT_EQ(t.states[at(kCancel - 1)], State::kConnected);
    EXPECT_EQ(counterBefore, c.step == kConnecting ? 1 : 3);
    if (c.step == kSeedStep) {
      EXPECT_EQ(wordsBefore, NoticeText(lan_words::kWaitingForStart, {"Cara (127.0.0.1)"})) << "whom it waits for";
    }
    EXPECT_EQ(t.states[at(kCancel)], c.backTo);
    EXPECT_GE(t.fake.record().closes, 1) << "the session closed: the peer finds it gone";
    EXPECT_TRUE(t.Played(EffectRequest(2)));
  }
}

// A host whose joiner leaves (or breaks the protocol) before the duel is
// told, naming it, and waits for another: the next joiner takes the seat.
TEST(LanConnectTables, AHostWhoseJoinerLeavesWaitsForAnother) {
  const struct Case {
    const char* name;
    std::function<void(LanConnectRun&)> fail;
    unsigned words;
  } cases[] = {
      {"leaves", [](LanConnectRun& t) { t.Net().OnPlayerDestroyed(9, kLeft); }, lan_words::kLeftBeforeTheDuel},
      {"stops answering", [](LanConnectRun& t) { t.Net().OnPlayerDestroyed(9, kSilent); },
       lan_words::kStoppedAnswering},
      {"sends junk", [](LanConnectRun& t) { t.PeerSends({0xEE, 0xEE, 1}); }, lan_words::kNotThisGame},
      {"sends a packet of a wrong length", PeerSendsWrongLength, lan_words::kNotThisGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanConnectRun t;
    t.game.Click(3, kConfirmX, kConfirmY);
    t.game.Click(kChoiceFrame, kHostX, kButtonY);
    t.game.At(kRoleFrame + 10, [&t](GameHarness&) {
      t.Net().OnPlayerCreated(1, true, u"Ayla");
      t.Net().OnPlayerCreated(9, false, u"Bram");
    });
    t.game.At(kRoleFrame + 16, [&](GameHarness&) { c.fail(t); });
    t.game.At(kRoleFrame + 24, [&t, &c](GameHarness&) {
      if (c.words == lan_words::kNotThisGame) t.Net().OnPlayerDestroyed(9, kLeft);  // the dropped link goes
      t.Net().OnPlayerCreated(10, false, u"Dov");
    });
    t.game.At(kRoleFrame + 30, [&t](GameHarness&) { t.PeerSends(DeckMessage(std::vector<std::uint16_t>(40, 1))); });
    std::string told, joined;
    t.onFrame = [&](CGame&, std::uint32_t frame, CLanConnectScene* scene) {
      if (scene == nullptr) return;
      if (frame == kRoleFrame + 20) told = scene->GetWords();
      if (frame == kRoleFrame + 28) joined = scene->GetWords();
    };
    t.game.Run(kRoleFrame + 40);
    const auto at = [&](std::uint32_t frame) { return static_cast<std::size_t>(frame); };
    EXPECT_EQ(told, JoinSentences({NoticeText(c.words, {"Bram"}), NoticeText(lan_words::kOpenAgain)}));
    EXPECT_EQ(t.states[at(kRoleFrame + 20)], State::kConnected) << "still hosting";
    if (c.words == lan_words::kNotThisGame) {
      const std::vector<os::NetPlayerId>& dropped = t.fake.record().dropped;
      EXPECT_FALSE(dropped.empty());
      EXPECT_EQ(std::count(dropped.begin(), dropped.end(), 9u), static_cast<long>(dropped.size()))
          << "the peer's link is dropped, and no other";
    }
    EXPECT_EQ(joined, NoticeText(lan_words::kWaitingForDeck, {"Dov"}));
    EXPECT_EQ(t.game.SceneChanges().back(), SCENE_JANKEN) << "the next joiner duels";
    EXPECT_EQ(duel_screen::g_LanPlayerNames[1], "Dov");
  }
}

// A host or a search that cannot start is told on the choice panel.
TEST_F(LanConnectTest, AHostOrSearchThatCannotStartIsTold) {
  fake.record().hostResult = os::NetResult::kAddressInUse;
  fake.record().searchResult = os::NetResult::kInvalidArg;
  hostName = "nowhere.invalid";
  game.Click(3, kConfirmX, kConfirmY);
  game.Click(kChoiceFrame, kHostX, kButtonY);
  game.Click(kRoleFrame + 40, kJoinX, kButtonY);
  std::string hostWords, searchWords;
  onFrame = [&](CGame&, std::uint32_t frame, CLanConnectScene* scene) {
    if (scene == nullptr) return;
    if (frame == kRoleFrame + 30) hostWords = scene->GetWords();
    if (frame == kRoleFrame + 110) searchWords = scene->GetWords();
  };
  game.Run(kRoleFrame + 111);
  EXPECT_EQ(hostWords, NoticeText(lan_words::kHostNotOpened, {"2573"}));
  EXPECT_EQ(searchWords, NoticeText(lan_words::kSearchNotStartedAt, {"nowhere.invalid"}));
  EXPECT_EQ(states.back(), State::kHostOrJoin);
}

// Names from the network are as long as it allows (259 characters), in six
// languages: a host's row shows its name cut to the row with "...", drawing
// nothing outside the row, and the words that name it after each way a join
// fails stand whole in their frame, the name shortened to make room.
TEST(LanConnectTables, LongNamesStayInTheirRowsAndTheirWordsInTheirFrame) {
  using Failure = os::NetConnectFailure;
  const std::u16string names[] = {
      std::u16string(os::kNetNameMaxChars, u'W'),
      u"Der große Wolkenschieber von Morvane und Umgebung, der am Meer wohnt und dort Karten spielt",
      std::u16string(os::kNetNameMaxChars, u'\u540D'),
      u"<B>" + std::u16string(200, u'm') + u"</B>",
  };
  const Failure failures[] = {Failure::kSessionFull, Failure::kNoAnswer,   Failure::kClosed,
                              Failure::kNotOurs,     Failure::kOtherApplication, Failure::kUnreachable,
                              Failure::kRefused};
  // The room between the marks at the ends of the row's bar on the screen
  // (the panel's x plus the row's, 30 pixels in), the name box in the left
  // column (the player's own name, in the same red), and the host name's
  // colour.
  constexpr int kRowLeft = 322 + 30, kRowRight = 762 - 30, kRowTop = 104, kRowBottom = 144;
  constexpr int kNameBoxRight = 254, kNameBoxTop = 131;
  constexpr ColorRef kNameRed = 0x0000FF;
  constexpr std::uint32_t kRound = 16;
  for (const char* language : {"-Ljpn", "-Leng", "-Lger", "-Lfra", "-Lita", "-Lspa"}) {
    SCOPED_TRACE(language);
    LanConnectRun t(std::string("-win ") + language);
    t.game.Click(3, kConfirmX, kConfirmY);
    t.game.Click(kChoiceFrame, kJoinX, kButtonY);
    struct Round {
      std::uint32_t frame;
      std::size_t name;
      Failure failure;
    };
    std::vector<Round> rounds;
    std::uint32_t f = kRoleFrame + 5;
    std::uint8_t instance = 1;
    for (std::size_t n = 0; n < std::size(names); ++n) {
      for (const Failure failure : failures) {
        rounds.push_back({f, n, failure});
        t.game.At(f, [&t, &names, n, instance](GameHarness&) { t.Net().OnHostAnswer(HostAnswer(instance, names[n])); });
        t.game.Click(f + 5, kRowX, kFirstRowY);
        t.game.At(f + 8, [&t, failure](GameHarness&) { t.Net().OnConnectFailed(failure); });
        f += kRound;
        ++instance;
      }
    }
    int roundsSeen = 0;
    t.onFrame = [&](CGame& g, std::uint32_t frame, CLanConnectScene* scene) {
      if (scene == nullptr || frame < kRoleFrame + 5) return;
      const std::uint32_t into = (frame - kRoleFrame - 5) % kRound;
      if (into == 4) {
        // The row shown, before the pick: its name stays inside it.
        ASSERT_EQ(scene->GetRows().size(), 1u) << "frame " << frame;
        CSurface& screen = g.GetDisplay().GetBackBuffer();
        int inside = 0;
        for (int y = kRowTop; y < kRowBottom; ++y) {
          for (int x = 0; x < 800; ++x) {
            if (x < kNameBoxRight && y >= kNameBoxTop) continue;
            if (screen.GetPixel(x, y) != kNameRed) continue;
            ASSERT_TRUE(x >= kRowLeft && x < kRowRight) << "the name drawn at (" << x << ", " << y << ")";
            ++inside;
          }
        }
        EXPECT_GT(inside, 0) << "the name is drawn";
      }
      if (frame == kRoleFrame + 5 + 4) {
        // Before the first pick, the list's own words stand whole in their
        // frame.
        EXPECT_EQ(scene->GetWords(), JoinListWords());
        int w = 0, h = 0;
        scene->GetWordsSize(&w, &h);
        EXPECT_GT(w, 0);
        EXPECT_LE(w, CLanConnectScene::kWordsWidth) << scene->GetWords();
        EXPECT_LE(h, CLanConnectScene::kWordsHeight) << scene->GetWords();
      }
      if (into == 12) {
        // Told why, naming the host: the words fit their frame.
        ++roundsSeen;
        int w = 0, h = 0;
        scene->GetWordsSize(&w, &h);
        EXPECT_GT(w, 0);
        EXPECT_LE(w, CLanConnectScene::kWordsWidth) << scene->GetWords();
        EXPECT_LE(h, CLanConnectScene::kWordsHeight) << scene->GetWords();
        EXPECT_NE(scene->GetShownWords().find("..."), std::string::npos) << "the long name is cut";
      }
    };
    t.game.Run(f);
    EXPECT_EQ(roundsSeen, static_cast<int>(rounds.size()));
  }
}

// A failed join's words stand beside the fresh list while they are read;
// then, once the list has changed (the hosts answer again), they give way to
// the list's own words. A list that shows nothing new keeps them.
TEST(LanConnectTables, AFailedJoinsWordsGoWhenANewListComes) {
  for (const bool answersAgain : {true, false}) {
    SCOPED_TRACE(answersAgain ? "the hosts answer again" : "no host answers again");
    LanConnectRun t;
    t.game.Click(3, kConfirmX, kConfirmY);
    t.game.Click(kChoiceFrame, kJoinX, kButtonY);
    t.game.At(kRoleFrame + 5, [&t](GameHarness&) { t.Net().OnHostAnswer(HostAnswer(1, u"Cara")); });
    t.game.Click(kRoleFrame + 10, kRowX, kFirstRowY);
    constexpr std::uint32_t kFailed = kRoleFrame + 16;
    t.game.At(kFailed, [&t](GameHarness&) { t.Net().OnConnectFailed(os::NetConnectFailure::kSessionFull); });
    constexpr std::uint32_t kEnd = kFailed + CLanConnectScene::kFailureReadFrames + 20;
    if (answersAgain) {
      for (std::uint32_t f = kFailed + 5; f < kEnd; f += 10) {
        t.game.At(f, [&t](GameHarness&) {
          t.Net().OnHostAnswer(HostAnswer(1, u"Cara"));
          t.Net().OnHostAnswer(HostAnswer(2, u"Dov"));
        });
      }
    }
    std::vector<std::string> words(kEnd);
    t.onFrame = [&](CGame&, std::uint32_t frame, CLanConnectScene* scene) {
      if (scene != nullptr && frame < kEnd) words[frame] = scene->GetWords();
    };
    t.game.Run(kEnd);
    const std::string told = JoinFailedWords(lan_words::kSeatTaken);
    EXPECT_EQ(words[kFailed + 2], told);
    EXPECT_EQ(words[kFailed + CLanConnectScene::kFailureReadFrames - 10], told) << "read first";
    EXPECT_EQ(words[kEnd - 1], answersAgain ? JoinListWords() : told) << "the list's own words again";
    EXPECT_EQ(t.states.back(), State::kHostList);
  }
}

// The network cannot be opened: the box says so in the game's language, and
// the menu follows.
TEST(LanConnectTables, ANetworkThatCannotBeOpenedIsToldInEveryLanguage) {
  std::vector<std::string> texts;
  for (const char* language : {"-Ljpn", "-Leng", "-Lger", "-Lfra", "-Lita", "-Lspa"}) {
    SCOPED_TRACE(language);
    LanConnectRun t(std::string("-win ") + language);
    t.fake.record().makePeers = false;
    t.game.Click(3, kConfirmX, kConfirmY);
    t.game.Run(kChoiceFrame + 10);
    ASSERT_EQ(t.game.Boxes().size(), 1u);
    EXPECT_EQ(t.game.Boxes()[0].text, NoticeText(lan_words::kNetworkNotOpened));
    texts.push_back(t.game.Boxes()[0].text);
    EXPECT_EQ(t.game.SceneChanges().back(), SCENE_MAIN_MENU);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "each language its own words";
}

}  // namespace
