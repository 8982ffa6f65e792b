#include "duel_screen/duel_scene.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "duel_screen/effects/duel_start_end.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/duel_setup.h"
#include "duel_screen/windows/request_dialogs.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/net.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_lists.h"
#include "duel_screen/windows/zone_list_window.h"
#include "shell/core/scene_ids.h"
#include "shell/core/stage.h"
#include "shell/save/save_notices.h"
#include "shell/sound/sound_requests.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using engine::DeckSlot;
using Decks = std::array<DeckSlot, 2>;

using testing::SimOptionsFor;
using testing::SimRules;
using testing::SimSetup;

// A deck too small to last: the first draw after the opening hand loses.
Decks ShortDecks() {
  Decks decks;
  const DeckSlot full = duel_sim::test_deck(duel_sim::cards());
  for (DeckSlot& deck : decks) {
    deck = full;
    deck.main_count = 6;
  }
  return decks;
}

class DuelSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing"; }
  testing::DuelScreenHarness harness;
};

constexpr int kMostFrames = 200000;

TEST_F(DuelSceneTest, TheEngineTicksOnceInEveryFrameInWhichTheCurtainRests) {
  CDuelScene& scene = harness.Start(SimSetup(engine::SETUP_TWO_CPU, 5), ShortDecks());
  EXPECT_EQ(scene.GetTickCount(), 0) << "the constructor only starts the duel";
  EXPECT_EQ(harness.Duel().rec.events.count + harness.Shell().log.size(), 0u);
  std::size_t logged = 0;
  int moving = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    const int ticks = scene.GetTickCount();
    if (!harness.Step()) break;
    const bool rested = scene.GetTickCount() == ticks + 1;
    EXPECT_TRUE(rested || scene.GetTickCount() == ticks) << "one tick at most";
    if (!rested) ++moving;
    EXPECT_GE(harness.Shell().log.size(), logged);
    logged = harness.Shell().log.size();
  }
  EXPECT_GT(logged, 0u) << "the duel moved on";
  EXPECT_GE(moving, 16) << "the start presentation closed and opened the curtain";
}

TEST_F(DuelSceneTest, TheEndPicksTheNextSceneByTheSetupMode) {
  // The other side begins; the local side (a human in modes 0 and 1) holds
  // only its opening hand and loses at its first draw.
  Decks decks = ShortDecks();
  decks[0].main_count = 5;
  auto setupOf = [](int mode) {
    engine::DuelSetupRecord setup = SimSetup(mode, 8);
    setup.first_player = 1;
    return setup;
  };
  // The log of the duel of two CPU sides serves the replay modes.
  harness.Start(setupOf(engine::SETUP_TWO_CPU), decks);
  ASSERT_LT(harness.RunUntilLeft(kMostFrames, false), kMostFrames);
  const std::vector<engine::DuelEvent> log = harness.Shell().log;
  struct Case {
    int mode;
    int next;
    bool transition;
  };
  const Case cases[] = {
      {engine::SETUP_SINGLE, SCENE_MATCH_END, false},  {engine::SETUP_MATCH, SCENE_MATCH_END, false},
      {engine::SETUP_REPLAY_FILE, SCENE_MAIN_MENU, true}, {engine::SETUP_REPLAY_5, SCENE_MAIN_MENU, true},
      {engine::SETUP_TUTORIAL, SCENE_TUTORIAL, true},   {engine::SETUP_TWO_CPU, SCENE_MAIN_MENU, true},
  };
  for (const Case& c : cases) {
    CDuelScene& scene = harness.Start(setupOf(c.mode), decks, {}, log);
    CStage& stage = harness.Stage();
    const int frames = harness.RunUntilLeft(kMostFrames, false);
    ASSERT_LT(frames, kMostFrames) << "mode " << c.mode;
    EXPECT_TRUE(scene.IsDuelOver()) << "mode " << c.mode;
    EXPECT_EQ(scene.GetNextScene(), c.next) << "mode " << c.mode;
    EXPECT_EQ(stage.IsRunning(), c.transition) << "mode " << c.mode;
    EXPECT_FALSE(harness.Step()) << "no frame runs after the scene left";
    EXPECT_LE(scene.GetTickCount(), frames);
  }
}

// A replay whose log runs out, or holds an event that does not fit the
// board, before the duel's end is reported as it leaves for the main menu
// (the menu then says that the file could not be played); a whole replay and
// one left with escape are not.
TEST_F(DuelSceneTest, AReplayEndedBeforeItsDuelIsReported) {
  Decks decks = ShortDecks();
  decks[0].main_count = 5;
  engine::DuelSetupRecord setup = SimSetup(engine::SETUP_TWO_CPU, 8);
  setup.first_player = 1;
  harness.Start(setup, decks);
  ASSERT_LT(harness.RunUntilLeft(kMostFrames, false), kMostFrames);
  const std::vector<engine::DuelEvent> whole = harness.Shell().log;
  ASSERT_GT(whole.size(), 20u);
  const std::vector<engine::DuelEvent> half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  std::vector<engine::DuelEvent> damaged = half;
  // An attack from no zone: no board holds it.
  damaged.push_back({engine::EVT_ATTACK, 0xFFFF, 0xFFFF, 0});
  damaged.insert(damaged.end(), whole.begin() + static_cast<std::ptrdiff_t>(half.size()), whole.end());
  struct Case {
    const char* name;
    int mode;
    const std::vector<engine::DuelEvent>* log;
    bool escape;
    int reported;
  };
  const Case cases[] = {
      {"whole", engine::SETUP_REPLAY_FILE, &whole, false, 0},   {"half", engine::SETUP_REPLAY_FILE, &half, false, 1},
      {"damaged", engine::SETUP_REPLAY_FILE, &damaged, false, 1}, {"half, automatic", engine::SETUP_REPLAY_5, &half, false, 1},
      {"left with escape", engine::SETUP_REPLAY_FILE, &half, true, 0}, {"lesson", engine::SETUP_TUTORIAL, &half, false, 0},
  };
  for (const Case& c : cases) {
    setup.mode = c.mode;
    harness.replaysCutShort = 0;
    CDuelScene& scene = harness.Start(setup, decks, {}, *c.log);
    harness.escapePressed = c.escape;
    ASSERT_LT(harness.RunUntilLeft(kMostFrames, false), kMostFrames) << c.name;
    harness.escapePressed = false;
    EXPECT_EQ(scene.GetNextScene(), c.mode == engine::SETUP_TUTORIAL ? SCENE_TUTORIAL : SCENE_MAIN_MENU) << c.name;
    EXPECT_EQ(harness.replaysCutShort, c.reported) << c.name;
  }
}

TEST_F(DuelSceneTest, TheViewerLeavesAReplayWithEscapeAndAnAutomaticDuelWithAnyInput) {
  struct Case {
    int mode;
    bool escape, held;
    int next;  // -1: stays
  };
  const Case cases[] = {
      {engine::SETUP_REPLAY_FILE, true, false, SCENE_MAIN_MENU}, {engine::SETUP_REPLAY_FILE, false, true, -1},
      {engine::SETUP_REPLAY_5, false, true, SCENE_MAIN_MENU},    {engine::SETUP_REPLAY_5, true, false, -1},
      {engine::SETUP_TWO_CPU, false, true, SCENE_MAIN_MENU},     {engine::SETUP_SINGLE, true, true, -1},
  };
  for (const Case& c : cases) {
    harness.escapePressed = false;
    harness.inputHeld = false;
    CDuelScene& scene = harness.Start(SimSetup(c.mode, 3), ShortDecks());
    harness.Step();
    harness.escapePressed = c.escape;
    harness.inputHeld = c.held;
    harness.sounds.clear();
    harness.Step();
    EXPECT_EQ(scene.GetNextScene(), c.next) << "mode " << c.mode;
    if (c.next >= 0) {
      EXPECT_TRUE(harness.Stage().IsRunning()) << "the last frame is the transition's old screen";
    }
  }
  harness.escapePressed = harness.inputHeld = false;
}

TEST_F(DuelSceneTest, TheBoardIsDrawnAtItsCornerAndTheMusicFollowsTheLead) {
  CDuelScene& scene = harness.Start(SimSetup(engine::SETUP_TWO_CPU, 11), ShortDecks());
  EXPECT_EQ(scene.GetBgmStream(), StreamRequest(4)) << "even life points: the duel theme";
  harness.Step();
  CSurface& frame = harness.BackBuffer();
  CLocalizedImageTable boards;
  ASSERT_EQ(boards.LoadFromDataFolder("duel/field/field.txt"), 0);
  ASSERT_EQ(boards.GetCount(), 31);
  auto* board = dynamic_cast<CSurface*>(TablePicture(boards, 2));
  ASSERT_NE(board, nullptr);
  int w = 0, h = 0;
  board->GetSize(&w, &h);
  EXPECT_EQ(w, 570);
  EXPECT_EQ(h, 600);
  for (const auto& [x, y] : {std::pair{0, 0}, {100, 300}, {285, 17}, {569, 599}, {400, 250}})
    EXPECT_EQ(frame.GetPixel(CDuelScene::kBoardX + x, CDuelScene::kBoardY + y), board->GetPixel(x, y)) << x << "," << y;

  GoldenHashes goldens(ZANTRI_DUEL_SCENE_GOLDENS);
  goldens.Check("plain_board_first_frame", frame);
  scene.SetFieldKind(7);
  int frames = 0;
  for (; scene.GetField().IsBusy() && frames < 400; ++frames) harness.Step();
  EXPECT_GE(frames, 80) << "the change keeps the field busy (longer while the start closes the curtain)";
  EXPECT_LT(frames, 400);
  auto* field7 = dynamic_cast<CSurface*>(TablePicture(boards, 16));
  ASSERT_NE(field7, nullptr);
  EXPECT_EQ(frame.GetPixel(CDuelScene::kBoardX + 285, 300), field7->GetPixel(285, 300)) << "the field's board";
  goldens.Check("field_7_board", frame);
  EXPECT_TRUE(goldens.Finish().empty());

  engine::DuelRecords& rec = harness.Duel().rec;
  struct Lead {
    int local, other, mode;
    int stream;
  };
  const Lead leads[] = {
      {8000, 8000, engine::SETUP_TWO_CPU, 4}, {8000, 8000, engine::SETUP_MATCH, 5}, {8000, 8000, engine::SETUP_LAN, 6},
      {8000, 5000, engine::SETUP_MATCH, 7},   {5000, 8000, engine::SETUP_LAN, 8},   {5001, 8000, engine::SETUP_SINGLE, 4},
  };
  for (const Lead& l : leads) {
    harness.Setup().mode = l.mode;
    rec.player(rec.local_player()).life_points = static_cast<engine::u16>(l.local);
    rec.player(1 - rec.local_player()).life_points = static_cast<engine::u16>(l.other);
    scene.PlayBgmByLead();
    EXPECT_EQ(scene.GetBgmStream(), StreamRequest(l.stream)) << l.local << " against " << l.other;
  }
}

// The card detail window's column and every board picture cover the screen
// between them, so the scene clears nothing beneath them: whatever the frame
// before left shows nowhere.
TEST_F(DuelSceneTest, TheColumnAndTheBoardCoverWhatTheFrameBeforeLeft) {
  CDuelScene& scene = harness.Start(SimSetup(engine::SETUP_TWO_CPU, 11), ShortDecks());
  const Size screen{800, 600};
  auto sizeOf = [](CImage* picture) {
    Size size{0, 0};
    if (picture != nullptr) picture->GetSize(&size.width, &size.height);
    return size;
  };
  EXPECT_EQ(sizeOf(TablePicture(scene.GetDetailWindow().Images(), CCardDetailWindow::kBackground)),
            (Size{CDuelScene::kBoardX, screen.height}));
  CLocalizedImageTable boards;
  ASSERT_EQ(boards.LoadFromDataFolder("duel/field/field.txt"), 0);
  for (int entry = 2; entry < boards.GetCount(); entry += 2) {
    EXPECT_EQ(sizeOf(TablePicture(boards, entry)), (Size{screen.width - CDuelScene::kBoardX, screen.height}))
        << "board entry " << entry;
  }
  CSurface& frame = harness.BackBuffer();
  frame.SetClearColor(0x00FF00FF);
  frame.Clear();
  frame.SetClearColor(0);
  harness.Step();
  GoldenHashes goldens(ZANTRI_DUEL_SCENE_GOLDENS);
  goldens.Check("plain_board_first_frame", frame);
  EXPECT_TRUE(goldens.Finish(false).empty());
}

// The duel screen plays a duel exactly as duel_sim does: same decks, sides,
// seed and rules give the same event log and the same board; that log played
// back through the screen gives the same board again.
TEST_F(DuelSceneTest, AnAutomaticDuelEqualsDuelSimAndItsReplayGivesTheSameBoard) {
  for (std::uint32_t seed : {1u, 2u, 7u, 40u, 333u, 2024u}) {
    const duel_sim::SimOptions options = SimOptionsFor(seed);
    const duel_sim::DuelReport live = duel_sim::run_duel(options);
    ASSERT_TRUE(live.failure.empty()) << "seed " << seed << ": " << live.failure;
    ASSERT_GT(live.log.size(), 100u) << "seed " << seed << " plays a whole duel";
    const Decks decks = {options.decks[0], options.decks[1]};

    CDuelScene& scene = harness.Start(SimSetup(engine::SETUP_TWO_CPU, seed), decks, SimRules(options));
    ASSERT_LT(harness.RunUntilLeft(kMostFrames, false), kMostFrames) << "seed " << seed;
    EXPECT_EQ(scene.GetNextScene(), SCENE_MAIN_MENU);
    EXPECT_EQ(harness.Shell().log, live.log) << "seed " << seed;
    EXPECT_EQ(duel_sim::board_digest(harness.Duel().rec), live.digest) << "seed " << seed;
    EXPECT_EQ(engine::duel_get_result(harness.Duel()), live.result) << "seed " << seed;

    CDuelScene& replay = harness.Start(SimSetup(engine::SETUP_REPLAY_FILE, seed), decks, SimRules(options), live.log);
    ASSERT_LT(harness.RunUntilLeft(kMostFrames, false), kMostFrames) << "seed " << seed;
    EXPECT_EQ(replay.GetNextScene(), SCENE_MAIN_MENU);
    EXPECT_EQ(duel_sim::board_digest(harness.Duel().rec), live.digest) << "replay of seed " << seed;
    EXPECT_EQ(engine::duel_get_result(harness.Duel()), live.result) << "replay of seed " << seed;
  }
}

// A card in force that keeps the players from activating cards shows their
// hands (the other side's turns face up): the words over the board say which
// card does it. Once it is gone the hands are shuffled, since they were
// seen: the words say so for a while, then go.
TEST_F(DuelSceneTest, ACardThatShowsTheHandsIsNamedOverTheBoard) {
  constexpr engine::CardNumber kBlocksBoth = engine::card::kBlocksBoth;
  const DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  ASSERT_TRUE(harness.StageBoard({deck, deck}));
  CDuelScene& scene = *harness.Scene();
  engine::Duel& duel = harness.Duel();
  // The other side's monster stands face up (as a summon leaves it).
  duel.board_edited();
  engine::u16& serial = duel.rec.player(1).next_card_serial;
  engine::zone_place_monster(duel, 1, 0, engine::make_card_word(duel.cards().number_to_index(kBlocksBoth), 1, serial++),
                             false, true);
  for (int i = 0; i < 30; ++i) harness.Step(false);
  ASSERT_TRUE(engine::player_hand_is_shown(duel, 1));
  const std::string name = card_get_name(duel.cards().number_to_index(kBlocksBoth));
  EXPECT_EQ(scene.GetPickWords().GetWhat(), name + " keeps cards from being activated.");
  EXPECT_EQ(scene.GetPickWords().GetHow(), "The hand of each player it stops is shown.");
  const CCardSprite* hand = scene.GetSprites().GetSprite(1, kHand, 0);
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(WordFaceUp(hand->GetPosition())) << "the other side's hand is shown";
  // Gone from the field: the hands are hidden again and the words go.
  duel.board_edited();
  engine::zone_clear(duel, 1, 0);
  const std::string ownShuffled = card_get_dlg_text(370);
  const std::string otherShuffled = card_get_dlg_text(371);
  bool toldOwn = false, toldOther = false;
  int frames = 0;
  for (; frames < 3 * CDuelScene::kShuffleNoticeFrames && (!(toldOwn && toldOther) || scene.GetPickWords().IsShown());
       ++frames) {
    harness.Step(false);
    toldOwn |= scene.GetPickWords().GetWhat() == ownShuffled;
    toldOther |= scene.GetPickWords().GetWhat() == otherShuffled;
  }
  EXPECT_FALSE(engine::player_hand_is_shown(duel, 1));
  EXPECT_TRUE(toldOwn) << "the player's hand was shuffled";
  EXPECT_TRUE(toldOther) << "the other side's hand was shuffled";
  EXPECT_FALSE(scene.GetPickWords().IsShown()) << "the words go after " << frames << " frames";
}

}  // namespace
}  // namespace duel_screen

namespace duel_screen {
namespace {

using testing::RunningEffect;

// An automatic duel drawn frame by frame: the start picture over the
// darkened board, the result picture at the end, and still duel_sim's duel.
TEST_F(DuelSceneTest, AnAutomaticDuelOpensOnTheStartPictureAndEndsOnTheResult) {
  constexpr std::uint32_t kSeed = 7;
  const duel_sim::SimOptions options = SimOptionsFor(kSeed);
  const duel_sim::DuelReport live = duel_sim::run_duel(options);
  ASSERT_TRUE(live.failure.empty()) << live.failure;
  CLocalizedImageTable boards, starts, ends;
  ASSERT_EQ(boards.LoadFromDataFolder("duel/field/field.txt"), 0);
  ASSERT_EQ(starts.LoadFromDataFolder("duel/effect/duelstart.txt"), 0);
  ASSERT_EQ(ends.LoadFromDataFolder("duel/effect/duelend.txt"), 0);
  CImage* startPicture = TablePicture(starts, 0);
  ASSERT_NE(startPicture, nullptr);

  CDuelScene& scene = harness.Start(SimSetup(engine::SETUP_TWO_CPU, kSeed), {options.decks[0], options.decks[1]},
                                    SimRules(options));
  CStage& stage = harness.Stage();
  bool sawStart = false;
  for (int frame = 0; frame < kMostFrames && harness.Step(); ++frame) {
    const CDuelStartEffect* start = RunningEffect<CDuelStartEffect>(scene);
    if (sawStart || start == nullptr || start->GetCounter() < 64 || start->GetCounter() > 256) continue;
    sawStart = true;
    // Layer 1 holds the board as the curtain found it, layer 2 the same at
    // half brightness.
    auto* board = dynamic_cast<CSurface*>(TablePicture(boards, 2));
    auto* before = dynamic_cast<CSurface*>(stage.GetLayer(kStageOldScreenLayer));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(before->GetPixel(CDuelScene::kBoardX + 2, 300), board->GetPixel(2, 300));
    testing::ScreenCopy darkened(before);
    darkened.Surface().Fade(128);
    EXPECT_EQ(HashSurfaceColours(dynamic_cast<CSurface&>(*stage.GetLayer(kStageNewScreenLayer))), darkened.Hash());
    // The start picture whole at the centre over it.
    int w = 0, h = 0;
    startPicture->GetSize(&w, &h);
    const Size size{w, h};
    darkened.image->Draw(startPicture, 400 - w / 2, 300 - h / 2, 256, nullptr, &size);
    EXPECT_EQ(harness.FrameHash(), darkened.Hash()) << "frame " << frame;
  }
  EXPECT_TRUE(sawStart);
  EXPECT_EQ(scene.GetNextScene(), SCENE_MAIN_MENU);

  // The last frame: the local side's result over the closed curtain.
  const CDuelEndEffect* end = RunningEffect<CDuelEndEffect>(scene);
  ASSERT_NE(end, nullptr);
  EXPECT_FALSE(end->IsBusy());
  EXPECT_EQ(end->GetResult(), live.result - 1) << "local side 0";
  testing::ScreenCopy expected(stage.GetLayer(kStageNewScreenLayer));
  expected.image->DrawAnchored(TablePicture(ends, end->GetResult()), 400, 300, ANCHOR_CENTRE, 255);
  EXPECT_EQ(harness.FrameHash(), expected.Hash());

  EXPECT_EQ(harness.Shell().log, live.log);
  EXPECT_EQ(duel_sim::board_digest(harness.Duel().rec), live.digest);
}

// The message before a list of cards to pick says for which card, and how
// many, the list asks: the player is asked to name a card among the top
// cards of his deck; the OK says "Choose a card." and that he picks one for
// that card, and the list that follows the OK says the same. A message no
// list follows stays as it is.
TEST_F(DuelSceneTest, TheMessageBeforeAListNamesTheCardAndTheCount) {
  const DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  ASSERT_TRUE(harness.StageBoard({deck, deck}));
  CDuelScene& scene = *harness.Scene();
  engine::Duel& duel = harness.Duel();
  constexpr unsigned kDiscardedText = 201;
  engine::duel_set_message(duel, engine::TextId{kDiscardedText});
  COkDialog* told = nullptr;
  for (int i = 0; i < 60 && told == nullptr; ++i) {
    harness.Step(false);
    told = dynamic_cast<COkDialog*>(scene.GetCurrentDialog());
  }
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->GetMessage(), std::string(card_get_dlg_text(kDiscardedText)) + "<HR>");
  for (int i = 0; i < 30 && !told->IsShown(); ++i) harness.Step(false);
  told->Close(1);
  for (int i = 0; i < 30 && scene.GetCurrentDialog() != nullptr; ++i) harness.Step(false);
  const engine::u16 asking = duel.cards().number_to_index(engine::card::kOneOfFiveFromDeck);
  std::vector<engine::u16> tops;
  for (int i = 0; i < 3; ++i) tops.push_back(engine::card_word_index(duel.rec.player(0).deck[static_cast<std::size_t>(i)]));
  engine::req_choose_card_id(duel, 0, asking, tops);
  COkDialog* message = nullptr;
  for (int i = 0; i < 60 && message == nullptr; ++i) {
    harness.Step(false);
    message = dynamic_cast<COkDialog*>(scene.GetCurrentDialog());
  }
  ASSERT_NE(message, nullptr) << "the message before the list";
  const std::string picks = CZoneListWindow::PickWords(6, 3, card_get_name(asking));
  EXPECT_EQ(picks, std::string("Pick 1 card for ") + card_get_name(asking) + ".");
  EXPECT_EQ(message->GetMessage(), std::string(card_get_dlg_text(246)) + "<BR>" + picks + "<HR>");
  // OK: the list comes, saying the same.
  for (int i = 0; i < 30 && !message->IsShown(); ++i) harness.Step(false);
  message->Close(1);
  CZoneListWindow* list = nullptr;
  for (int i = 0; i < 60 && list == nullptr; ++i) {
    harness.Step(false);
    list = dynamic_cast<CZoneListWindow*>(scene.GetCurrentDialog());
  }
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCaptionWhat(), picks);
}

// A LAN duel against Cara, whose end of the link is never read: she keeps
// the link and never plays (she begins). The harness runs the pointer group
// as the game's cursor layer does.
class LanDuelSceneTest : public DuelSceneTest {
 protected:
  LanDuelSceneTest() {
    duel_screen::g_LanPlayerNames = {"Ayla", "Cara"};
    localEnd->set_host(false);
    harness.lan = localEnd;
    harness.cursorLayer = true;
  }
  ~LanDuelSceneTest() override {
    harness.EndScene();
    harness.lan = nullptr;
    harness.cursorLayer = false;
  }
  CDuelScene& Start() {
    engine::DuelSetupRecord setup = SimSetup(engine::SETUP_LAN, 3);
    setup.first_player = 1;
    return harness.Start(setup, ShortDecks());
  }

  std::pair<std::unique_ptr<engine::LoopbackLan>, std::unique_ptr<engine::LoopbackLan>> ends =
      engine::LoopbackLan::make_pair();
  engine::LoopbackLan* localEnd = ends.second.get();
};

// A LAN duel whose peer keeps the link and never plays: the words over the
// board name it and say how to leave; Esc asks first (a No keeps the duel),
// a Yes closes the link and leaves for the main menu.
TEST_F(LanDuelSceneTest, APeerThatNeverPlaysIsNamedAndTheDuelCanBeLeft) {
  CDuelScene& scene = Start();
  for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(harness.Step());
  const duel_screen::LanWait wait = scene.GetLanWait();
  EXPECT_EQ(wait.what, OnScreenText(NoticeText(CDuelScene::kLanWaitingForPlayText, {"Cara"})));
  EXPECT_EQ(wait.how, OnScreenText(NoticeText(CDuelScene::kLanLeaveHowText)));
  EXPECT_TRUE(wait.rivalPlays);
  const auto* banner = testing::RunningEffect<duel_screen::CLanDuelBanner>(scene);
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->ShowsWords());

  // Esc, then a right click: each asks, resting on No.
  const auto press = [this](std::function<void(engine::PlayerInput&)> input) {
    harness.humanInput = std::move(input);
    EXPECT_TRUE(harness.Step());
    harness.humanInput = nullptr;
  };
  const std::function<void(engine::PlayerInput&)> escape = [](engine::PlayerInput& input) {
    input.actions |= engine::input_action::bit(engine::input_action::kCancel);
  };
  const std::function<void(engine::PlayerInput&)> rightClick = [](engine::PlayerInput& input) {
    input.buttons |= engine::pointer_button::kRightPressed;
  };
  for (const bool yes : {false, true}) {
    press(yes ? rightClick : escape);
    auto* question = dynamic_cast<duel_screen::CYesNoDialog*>(scene.GetCurrentDialog());
    ASSERT_NE(question, nullptr) << "the player is asked first";
    EXPECT_TRUE(question->RestsOnNo());
    EXPECT_NE(question->GetMessage().find("Cara"), std::string::npos) << question->GetMessage();
    if (!yes) {
      question->Close(0);
      for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(harness.Step()) << "a No keeps the duel";
      EXPECT_EQ(harness.lanCloses, 0);
      continue;
    }
    question->Close(1);
    harness.Step();
  }
  EXPECT_EQ(scene.GetNextScene(), SCENE_MAIN_MENU);
  EXPECT_EQ(harness.lanCloses, 1) << "the link is closed, so the peer is told";
  EXPECT_TRUE(localEnd->closed());
}

// A LAN duel decided on this machine whose peer never sends its word on the
// end (the duel's last exchange): the words say whom the result waits for,
// and Esc goes on to the result without it.
TEST_F(LanDuelSceneTest, AnEndThePeerNeverConfirmsIsLeftForTheResult) {
  CDuelScene& scene = Start();
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(harness.Step());
  // The duel is won here: the other side's life points are gone, this
  // machine's last events are played on both boards and its end is told.
  engine::DuelRecords& rec = harness.Duel().rec;
  rec.player(1).life_points = 0;
  rec.state.turn_word = static_cast<engine::u16>((rec.state.turn_word & ~engine::turn_word::kResultMask) |
                                                 engine::DUEL_RESULT_WIN << engine::turn_word::kResultShift);
  rec.state.flow_word = static_cast<engine::u16>(engine::DUEL_STATE_END << 8);
  rec.state.phase_word = 2 << 8;
  ASSERT_TRUE(engine::duel_end_awaits_peer(harness.Duel()));
  for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(harness.Step()) << "it waits for the peer";
  const duel_screen::LanWait wait = scene.GetLanWait();
  EXPECT_EQ(wait.what, OnScreenText(NoticeText(CDuelScene::kLanWaitingForEndText, {"Cara"})));
  EXPECT_EQ(wait.how, OnScreenText(NoticeText(CDuelScene::kLanGoOnHowText)));
  EXPECT_FALSE(wait.rivalPlays) << "no caption that the rival plays";
  harness.humanInput = [](engine::PlayerInput& input) {
    input.actions |= engine::input_action::bit(engine::input_action::kCancel);
  };
  harness.Step();
  harness.humanInput = nullptr;
  EXPECT_EQ(scene.GetCurrentDialog(), nullptr) << "nothing to ask: the result stands";
  harness.RunUntilLeft(10);
  EXPECT_EQ(scene.GetNextScene(), SCENE_MATCH_END);
  EXPECT_FALSE(engine::net_link_broken(harness.Duel())) << "the result screen shows the result";
  EXPECT_EQ(engine::duel_get_result(harness.Duel()), engine::DUEL_RESULT_WIN);
}

}  // namespace
}  // namespace duel_screen
