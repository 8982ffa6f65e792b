// The card travel, dice, coin and letter effects and the caption banners on a
// staged board of the duel scene over the built data: their lifetimes and
// sounds, their known cases, what they draw at chosen counts, the bridge
// that builds them and a replay log that plays each of them through the
// scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/caption_banners.h"
#include "duel_screen/effects/tesk_effect.h"
#include "duel_screen/effects/travel_chance_effects.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/testing/staged_board_test.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/net.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_word.h"
#include "engine/state/flags.h"
#include "shell/core/scene_ids.h"
#include "shell/sound/sound_requests.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using engine::Show;
using testing::DuelScreenHarness;
using testing::EffectLifetime;
using testing::ScreenCopy;
using testing::StagedDecks;
using Sounds = std::vector<std::pair<int, std::uint32_t>>;

std::uint16_t Word(int player, int location, int index = 0, bool faceUp = true) {
  return engine::make_location_word(player, location, index, false, faceUp);
}

constexpr int kSpellZone = engine::LOC_SPELL_ZONE;
constexpr int kGraveyard = engine::LOC_GRAVEYARD;
constexpr int kHand = engine::LOC_HAND;

// The first card index of the set that is a monster.
int FirstMonster() {
  for (int index = 1; index < static_cast<int>(card_index_count()); ++index)
    if (card_is_monster(static_cast<unsigned>(index)) != 0) return index;
  return 1;
}

class MovingEffectsTest : public testing::StagedBoardTest {
 protected:
  void SetUp() override {
    StagedBoardTest::SetUp();
    monster = FirstMonster();
  }

  int monster = 0;
};

// --- lifetimes ---------------------------------------------------------------------

TEST_F(MovingEffectsTest, LifetimesSortKeysAndSounds) {
  const int m = monster;
  const std::uint16_t near = Word(0, 2), far = Word(1, kGraveyard);
  const std::uint16_t letterZone = Word(0, kSpellZone + 1);
  auto dice = [near](int result) {
    return [near, result](CDuelScene& c) { return static_cast<CTask*>(new CDiceEffect(c.EffectContext(), near, result)); };
  };
  auto letter = [letterZone](int k, bool win) {
    return [letterZone, k, win](CDuelScene& c) {
      return static_cast<CTask*>(new CTeskEffect(c.EffectContext(), k, letterZone, win));
    };
  };
  const Sounds diceSounds = {{64, EffectRequest(28)}, {80, EffectRequest(28)}};
  // Counted from the frame each is built in (its first update runs in it):
  // the frame in which it dies is the one after the last alive.
  ExpectLifetimes({
      // The 24th draw (t 192) sounds and ends it.
      {"travel", [=](CDuelScene& c) { return new CCardTravelEffect(c.EffectContext(), m, far, near); },
       {1, 272, 23, 23, 0, 0, {{24, EffectRequest(10)}}}},
      // 128 updates from t -256; landings at t 256 and 384.
      {"die showing 4", dice(4), {1, 272, 127, 127, 0, 0, diceSounds}},
      {"die of a replay showing 9", dice(9), {1, 272, 127, 127, 0, 0, diceSounds}},
      {"die of a replay showing 0", dice(0), {1, 272, 127, 127, 0, 0, diceSounds}},
      // 96 updates from t -128 for one coin, 128 for three; a toss every 16.
      {"one coin", [=](CDuelScene& c) { return new CCoinEffect(c.EffectContext(), near, 1, 1, 1); },
       {1, 272, 95, 95, 0, 0, {{16, EffectRequest(29)}}}},
      {"three coins", [=](CDuelScene& c) { return new CCoinEffect(c.EffectContext(), near, 5, 0, 3); },
       {1, 272, 127, 127, 0, 0, {{16, EffectRequest(29)}, {32, EffectRequest(29)}, {48, EffectRequest(29)}}}},
      // A letter dies at t 384: its 97th draw.
      {"letter 2", letter(2, false), {3, 288, 96, 96, 0, 0, {}}},
      {"letter 7 of a replay", letter(7, false), {3, 288, 96, 96, 0, 0, {}}},
      {"letter over hand card 3",
       [](CDuelScene& c) { return new CTeskEffect(c.EffectContext(), 1, Word(0, kHand, 3), false); },
       {3, 513 + 16 * 3, 96, 96, 0, 0, {}}},
      // In the win letter k starts at -72k - 4 and ends at 704 - 72k: all
      // five end together, in their 177th draw.
      {"win letter 0", letter(0, true), {3, 288, 176, 176, 0, 0, {}}},
      {"win letter 4", letter(4, true), {3, 288, 176, 176, 0, 0, {}}},
      // The captions are never busy and live as long as the scene.
      {"automatic caption", [](CDuelScene& c) { return new CAutoDuelBanner(c.EffectContext()); },
       {4, 0, 0, -1, 0, 0, {}}},
      {"LAN caption",
       [](CDuelScene& c) {
         return new CLanDuelBanner(c.EffectContext(), [] { return LanWait{"Waiting.", "Leave.", true}; });
       },
       {4, 0, 0, -1, 0, 0, {}}},
  }, 200);
}

// --- known cases -------------------------------------------------------------------

TEST_F(MovingEffectsTest, AFinalRollEndsOnTheResultsFaceAndThePipsAreImageResultPlusSix) {
  // A die thrown from the near side rolls up to the board's middle; the
  // final roll's strip and the cell it ends on (its last drawn count is 440).
  struct Case {
    int result, strip, cell;
  };
  const Case cases[] = {{1, 4, 8}, {2, 4, 4}, {3, 2, 8}, {4, 2, 0}, {5, 2, 4}, {6, 4, 0}};
  for (const Case& c : cases) {
    CDiceEffect die(Context(), Word(0, 2), c.result);
    ASSERT_FALSE(die.IsUpper());
    while (die.GetCounter() < 440) die.Update();
    EXPECT_EQ(die.RollStrip(), c.strip) << "result " << c.result;
    EXPECT_EQ(die.RollCell(die.RollStrip()), c.cell) << "result " << c.result;
    EXPECT_EQ(die.PipsImage(), c.result + 6) << "result " << c.result;
    die.Update();
    EXPECT_EQ(die.GetPosition(), CDiceEffect::kRest) << "it has rolled on to the board's centre";
    die.Kill();
  }
  CDiceEffect replayed(Context(), Word(0, 2), 9);
  EXPECT_EQ(replayed.PipsImage(), -1) << "a result outside 1-6 has no pips";
  replayed.Kill();
}

TEST_F(MovingEffectsTest, ADieOfAReplayShowingNoFaceDrawsNoPips) {
  ScreenCopy board(&harness.BackBuffer());
  CDiceEffect die(Context(), Word(0, 2), 9);
  while (die.GetCounter() < 600) die.Update();
  die.Draw(&harness.BackBuffer());
  EXPECT_EQ(harness.FrameHash(), board.Hash());
  die.Kill();
}

TEST_F(MovingEffectsTest, ThreeCoinsRestAHundredPixelsApartAndOnlyTheCalledSideGlints) {
  // Results: coins 0 and 2 heads (bit set), coin 1 tails; heads called.
  CCoinEffect coins(Context(), Word(0, kGraveyard), 0b101, 1, 3);
  EXPECT_EQ(coins.RestingPoint(0), (ScreenPoint{425, 300}));
  EXPECT_EQ(coins.RestingPoint(1), (ScreenPoint{525, 300}));
  EXPECT_EQ(coins.RestingPoint(2), (ScreenPoint{625, 300}));
  coins.SetCounter(640);  // e = -256: every coin has landed
  for (int coin = 0; coin < 3; ++coin) EXPECT_EQ(coins.CoinPlace(coin), coins.RestingPoint(coin));
  EXPECT_TRUE(coins.IsGlinting(0));
  EXPECT_FALSE(coins.IsGlinting(1));
  EXPECT_TRUE(coins.IsGlinting(2));
  // The glint and sparkles change the frame only over the glinting coins.
  ScreenCopy board(&harness.BackBuffer());
  CCoinEffect tails(Context(), Word(0, kGraveyard), 0b101, 0, 3);
  tails.SetCounter(640);
  coins.Draw(&harness.BackBuffer());
  ScreenCopy headsCalled(&harness.BackBuffer());
  harness.BackBuffer().Blt(board.image.get(), 0, 0);
  tails.Draw(&harness.BackBuffer());
  CSurface& tailsCalled = harness.BackBuffer();
  auto differs = [&](ScreenPoint centre) {
    for (int y = centre.y - 24; y < centre.y + 24; ++y)
      for (int x = centre.x - 24; x < centre.x + 24; ++x)
        if (headsCalled.Surface().GetPixel(x, y) != tailsCalled.GetPixel(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(differs({425, 300}));
  EXPECT_TRUE(differs({525, 300}));
  EXPECT_TRUE(differs({625, 300}));
  EXPECT_FALSE(tails.IsGlinting(0));
  EXPECT_TRUE(tails.IsGlinting(1));
  coins.Kill();
  tails.Kill();
  // A single coin rests in the board's middle.
  CCoinEffect one(Context(), Word(1, 3), 1, 1, 1);
  EXPECT_EQ(one.RestingPoint(0), (ScreenPoint{525, 300}));
  one.Kill();
}

TEST_F(MovingEffectsTest, ATravelFromTheFarSideFliesTurned) {
  const CBoardGeometry& geometry = Scene().GetGeometry();
  const std::uint16_t near = Word(0, 3), far = Word(1, 1);
  CCardTravelEffect fromFar(Context(), monster, far, near);
  CCardTravelEffect fromNear(Context(), monster, near, far);
  EXPECT_EQ(fromFar.Rotation(), 256);
  EXPECT_EQ(fromNear.Rotation(), 0);
  const ScreenPoint start = geometry.GetCardScreenPos(1, 1, 0);
  const ScreenPoint end = geometry.GetCardScreenPos(0, 3, 0);
  // It swells in place (0.25 -> 0.5 by t 128), then flies and shrinks back.
  const std::pair<int, std::int32_t> scales[] = {{0, 16384}, {128, 32768}, {192, 16384}};
  for (const auto& [t, scale] : scales) {
    fromFar.SetCounter(t);
    EXPECT_EQ(fromFar.PictureScale(), scale) << "t " << t;
  }
  fromFar.SetCounter(120);
  EXPECT_EQ(fromFar.PictureCentre(), start);
  fromFar.SetCounter(192);
  EXPECT_EQ(fromFar.PictureCentre(), end);
  fromFar.Kill();
  fromNear.Kill();
}

TEST_F(MovingEffectsTest, ALetterDiesAt384WithoutMovingAndTheWinLettersGlideIntoARow) {
  const std::uint16_t zone = Word(0, kSpellZone + 2);
  const ScreenPoint place = Scene().GetGeometry().GetCardScreenPos(0, kSpellZone + 2, 0);
  CTeskEffect letter(Context(), 3, zone, false);
  int draws = 0;
  while (letter.IsAlive() && draws < 200) {
    letter.Draw(nullptr);
    ++draws;
    EXPECT_EQ(letter.Place(), place) << "t " << letter.GetCounter();
  }
  EXPECT_EQ(draws, 97);
  EXPECT_EQ(letter.GetCounter(), 384);

  for (int k = 0; k < CTeskEffect::kLetters; ++k) {
    CTeskEffect win(Context(), k, zone, true);
    EXPECT_EQ(win.GetCounter(), -72 * k - 4);
    win.SetCounter(64);
    EXPECT_EQ(win.Place().x, place.x) << "letter " << k;
    win.SetCounter(256);
    EXPECT_EQ(win.Place().x, 200 + 100 * k) << "letter " << k;
    EXPECT_NEAR(win.Place().y, 300, 8) << "letter " << k << " bobs";
    win.Kill();
  }
}

// --- the captions ------------------------------------------------------------------

TEST_F(MovingEffectsTest, TheAutomaticCaptionBlinksInTheLowerRightCornerWhateverTheScreenDoes) {
  // Fading in over 16 frames, whole for 32, fading out over 16.
  EXPECT_EQ(CAutoDuelBanner::BlinkAlpha(0), 0);
  EXPECT_EQ(CAutoDuelBanner::BlinkAlpha(64), 256);
  EXPECT_EQ(CAutoDuelBanner::BlinkAlpha(192), 256);
  EXPECT_LT(CAutoDuelBanner::BlinkAlpha(252), 32);
  // An automatic duel builds it with its start; the cursor layer's pass over
  // the pointer group draws it during effects and dialogs alike.
  CDuelScene& scene = harness.StartSimDuel(3);
  for (int frame = 0; frame < 5; ++frame) harness.Step();
  CAutoDuelBanner* banner = nullptr;
  for (std::size_t i = 0; i < scene.GetRunningEffects().Size(); ++i)
    if (auto* b = dynamic_cast<CAutoDuelBanner*>(scene.GetRunningEffects()[i])) banner = b;
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(scene.GetScreenPort().CardEffectsBuilt(Show::AutoDuelBanner), 1);
  ASSERT_TRUE(scene.AnyDuelEffectAlive()) << "the duel's start presentation runs";
  scene.OpenDialog(engine::DLG_OK, 0, 0, "A message");
  ASSERT_TRUE(scene.IsDialogAlive());
  ScreenCopy board(&harness.BackBuffer());
  int shown = 0;
  for (int frame = 0; frame < 64; ++frame) {
    harness.BackBuffer().Blt(board.image.get(), 0, 0);
    DrawTasks(&harness.BackBuffer(), TASK_GROUP_POINTER);
    if (harness.BackBuffer().GetPixel(700, 575) != board.Surface().GetPixel(700, 575)) ++shown;
  }
  EXPECT_GT(shown, 32) << "the caption shows over the lower right corner most of its cycle";
  EXPECT_LT(shown, 64) << "and blinks";
}

TEST_F(MovingEffectsTest, TheLanCaptionShowsWhileThePeerActsAndNoEffectIsBusy) {
  // Over the peer acting (its turn), an effect busy and a handler running.
  engine::Duel duel;
  duel.rec.state.turn_word |= engine::turn_word::kLanDuel;
  struct Case {
    bool peerTurn, effectBusy, handlerRunning, shown;
  };
  const Case cases[] = {
      {false, false, false, false}, {true, false, false, true},  {true, true, false, false},
      {true, false, true, false},   {true, true, true, false},   {false, true, false, false},
      {false, false, true, false},  {false, true, true, false},
  };
  for (const Case& c : cases) {
    auto& rec = duel.rec;
    rec.state.turn_word = static_cast<engine::u16>((rec.state.turn_word & ~engine::turn_word::kTurnPlayer) |
                                                   (c.peerTurn ? 1 : 0));
    rec.events.play_step = c.handlerRunning ? engine::play_step::kRunning : 0;
    EXPECT_EQ(LanCaptionWanted(duel, c.effectBusy), c.shown)
        << "peer " << c.peerTurn << ", busy " << c.effectBusy << ", handler " << c.handlerRunning;
  }
  // It slides down from above the top edge to y 16 in 8 frames once wanted
  // (drawn from t 225), and back up.
  LanWait wait{"Waiting for Cara to play...", "Esc or right-click: leave the duel", true};
  CLanDuelBanner banner(Context(), [&] { return wait; });
  EXPECT_EQ(CLanDuelBanner::CaptionTop(224, 40), -40);
  EXPECT_EQ(CLanDuelBanner::CaptionTop(256, 40), 16);
  ScreenCopy board(&harness.BackBuffer());
  int firstDrawn = 0;
  for (int frame = 1; frame <= 64 && firstDrawn == 0; ++frame) {
    banner.Draw(&harness.BackBuffer());
    if (harness.FrameHash() != board.Hash()) firstDrawn = frame;
  }
  EXPECT_EQ(firstDrawn, 57);
  EXPECT_TRUE(banner.IsShown());
  EXPECT_TRUE(banner.ShowsWords());
  wait = {};
  banner.Draw(&harness.BackBuffer());
  EXPECT_FALSE(banner.IsShown());
  EXPECT_FALSE(banner.ShowsWords()) << "the words go at once; the caption slides up";
  EXPECT_FALSE(banner.IsBusy());
  banner.Kill();
}

TEST_F(MovingEffectsTest, CaptionsNeverHoldAWaitForTheRunningEffects) {
  CDuelScene& scene = Scene();
  ASSERT_FALSE(scene.AnyTaskAlive());
  scene.GetScreenPort().present({.kind = Show::AutoDuelBanner});
  scene.GetScreenPort().present({.kind = Show::LanDuelBanner});
  EXPECT_EQ(scene.GetRunningEffects().Size(), 2u);
  EXPECT_FALSE(scene.AnyDuelEffectAlive());
  EXPECT_FALSE(scene.AnyTaskAlive()) << "the special win's wait for every task passes them by";
}

// --- the bridge --------------------------------------------------------------------

TEST_F(MovingEffectsTest, TheBridgeBuildsOneTaskPerPresentation) {
  CDuelScene& scene = Scene();
  DuelScreenPort& port = scene.GetScreenPort();
  port.present({.kind = Show::CardTravelEffect, .at = Word(1, kGraveyard), .to = Word(0, 2),
                .card_index = static_cast<engine::u16>(monster)});
  port.present({.kind = Show::DiceEffect, .at = Word(0, 2), .a = 5});
  port.present({.kind = Show::CoinEffect, .at = Word(1, 3), .a = 6, .b = 1, .c = 3});
  port.present({.kind = Show::TeskEffect, .at = Word(0, kSpellZone + 4), .a = 2, .b = 1});
  const CTaskList& running = scene.GetRunningEffects();
  ASSERT_EQ(running.Size(), 4u);
  EXPECT_NE(dynamic_cast<CCardTravelEffect*>(running[0]), nullptr);
  EXPECT_NE(dynamic_cast<CDiceEffect*>(running[1]), nullptr);
  auto* coins = dynamic_cast<CCoinEffect*>(running[2]);
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->GetCoins(), 3);
  EXPECT_FALSE(coins->Glints(0));
  EXPECT_TRUE(coins->Glints(1));
  auto* letter = dynamic_cast<CTeskEffect*>(running[3]);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->GetLetter(), 2);
  EXPECT_TRUE(letter->IsWinMode());
  for (Show kind : {Show::CardTravelEffect, Show::DiceEffect, Show::CoinEffect, Show::TeskEffect})
    EXPECT_EQ(port.CardEffectsBuilt(kind), 1) << static_cast<int>(kind);
  EXPECT_TRUE(port.any_duel_effect_alive());
}

// A replay log with hand-written dice, coin, travel and letter events after
// the opening, played in mode 4 through the scene: each effect plays once and
// the board ends as the same log played headless.
TEST_F(MovingEffectsTest, AReplayOfDiceCoinsTravelsAndLettersPlaysEachEffectOnce) {
  using namespace engine;
  const std::array<DeckSlot, 2> decks = StagedDecks();
  const u16 number = card_number_value(card_index_to_number(static_cast<u16>(monster)));
  const std::vector<DuelEvent> log = {
      {event_code_word(EVT_DUEL_START, 0), 0, 0, 0},
      {event_code_word(EVT_DUEL_OPENING, 0), 0, 0, 0},
      {event_code_word(EVT_DRAW, 0), 0, 5, 0},
      {event_code_word(EVT_DRAW, 1), 0, 5, 0},
      {event_code_word(EVT_DICE_ROLL, 0), 6, 2, 0},
      {event_code_word(EVT_DICE_ROLL_2, 1), 9, 3, 0},  // no face: no pips
      {event_code_word(EVT_COIN_TOSS, 0), 0, 1, 4},
      {event_code_word(EVT_COIN_TOSS_3, 1), 1, 2, 2},
      // From player 1's graveyard to player 0's zone 2, which takes a link.
      {event_code_word(EVT_CARD_TRAVEL, 1), 0x0E01, 0x0200, number},
      {event_code_word(EVT_ZONE_CARD_TRAVEL, 0), 0x0300, 0x0101, 1},
      {event_code_word(EVT_TESK_LETTER, 0), 2, 1, 0},
      {event_code_word(EVT_TESK_LETTER, 1), 7, 3, 0},  // no such letter
  };
  duel_sim::ReplayStart start;
  start.decks[0] = decks[0];
  start.decks[1] = decks[1];
  start.seed = 5;
  std::uint64_t headless = 0;
  ASSERT_EQ(duel_sim::play_replay_log(start, log, 20000, &headless), "");

  DuelSetupRecord setup;
  setup.mode = SETUP_REPLAY_FILE;
  setup.version = 1100;
  setup.seed = start.seed;
  CDuelScene& scene = harness.Start(setup, decks, {}, log);
  ASSERT_LT(harness.RunUntilLeft(5000), 5000);
  EXPECT_EQ(scene.GetNextScene(), SCENE_MAIN_MENU);
  const DuelScreenPort& port = scene.GetScreenPort();
  EXPECT_EQ(port.CardEffectsBuilt(Show::DiceEffect), 2);
  EXPECT_EQ(port.CardEffectsBuilt(Show::CoinEffect), 2);
  EXPECT_EQ(port.CardEffectsBuilt(Show::CardTravelEffect), 2);
  EXPECT_EQ(port.CardEffectsBuilt(Show::TeskEffect), 2);
  EXPECT_EQ(duel_sim::board_digest(harness.Duel().rec), headless);
  EXPECT_NE(zone_record(harness.Duel(), 0, 2).link_count, 0) << "the travel's link landed";
  const Sounds heard = [&] {
    Sounds s;
    for (const auto& [id, parameter] : harness.sounds) s.emplace_back(0, id);
    return s;
  }();
  auto count = [&](int effect) {
    return std::count(heard.begin(), heard.end(), std::pair<int, std::uint32_t>{0, EffectRequest(effect)});
  };
  EXPECT_EQ(count(28), 4) << "two landings of each die";
  EXPECT_EQ(count(29), 4) << "one toss, then three";
  EXPECT_EQ(count(10), 2) << "each travel arrives";
}

// --- golden frames -----------------------------------------------------------------

TEST_F(MovingEffectsTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_MOVING_EFFECT_GOLDENS);
  ScreenCopy board(&harness.BackBuffer());
  auto fresh = [&] { harness.BackBuffer().Blt(board.image.get(), 0, 0); };
  auto check = [&](CTask& effect, const std::string& name) {
    effect.Draw(&harness.BackBuffer());
    goldens.Check(name, harness.BackBuffer());
  };
  // The travel mid-flight, both ways.
  for (int side : {0, 1}) {
    CCardTravelEffect travel(Context(), monster, Word(side, 1), Word(1 - side, kGraveyard));
    for (int t : {64, 160}) {
      fresh();
      travel.SetCounter(t);
      check(travel, std::string("travel_from_") + (side == 0 ? "near" : "far") + "_at_" + std::to_string(t));
    }
    travel.Kill();
  }
  // A die from each side, rolling and at rest.
  for (int side : {0, 1}) {
    CDiceEffect die(Context(), Word(side, kGraveyard), side == 0 ? 4 : 6);
    for (int t : {200, 600}) {
      while (die.GetCounter() < t) die.Update();
      fresh();
      check(die, std::string("die_") + (side == 0 ? "near" : "far") + "_at_" + std::to_string(t));
    }
    die.Kill();
  }
  // Three coins: two in the air and one waiting; all landed, two glinting.
  CCoinEffect coins(Context(), Word(0, kGraveyard), 0b101, 1, 3);
  for (int t : {192, 608, 656}) {
    fresh();
    coins.SetCounter(t);
    check(coins, "three_coins_at_" + std::to_string(t));
  }
  coins.Kill();
  // A letter coming in and lit; the five letters in their row.
  CTeskEffect letter(Context(), 1, Word(0, kSpellZone + 2), false);
  for (int t : {100, 300}) {
    fresh();
    letter.SetCounter(t - CTeskEffect::kStep);
    check(letter, "letter_at_" + std::to_string(t));
  }
  letter.Kill();
  fresh();
  for (int k = 0; k < CTeskEffect::kLetters; ++k) {
    CTeskEffect win(Context(), k, Word(0, kSpellZone + k), true);
    win.SetCounter(596 - 72 * k - CTeskEffect::kStep);
    win.Draw(&harness.BackBuffer());
    win.Kill();
  }
  goldens.Check("five_letters_in_a_row", harness.BackBuffer());
  // The captions.
  fresh();
  CAutoDuelBanner automatic(Context());
  automatic.SetCounter(96);
  automatic.Draw(&harness.BackBuffer());
  CLanDuelBanner lan(Context(), [] { return LanWait{"Waiting for Cara to play...", "Esc or right-click: leave the duel", true}; });
  lan.SetCounter(252);
  lan.Draw(&harness.BackBuffer());
  goldens.Check("captions", harness.BackBuffer());
  automatic.Kill();
  lan.Kill();
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

}  // namespace
}  // namespace duel_screen
