// The phase banner and the phase indicator: their counts, sounds and busy
// spans, the phase picked by the pointer, and golden frames over the built
// pictures.
#include "duel_screen/status/phase_indicator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/golden_image.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "engine/state/board_fixture.h"
#include "platform/files/image_table.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {
namespace {

constexpr std::uint32_t kSwitchSound = EffectRequest(5);
constexpr std::uint32_t kBattleSound = EffectRequest(17);
constexpr engine::CardNumber kGolem = engine::card::kNormalSorcerer650;

class PhaseIndicatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.Ready()) << "the built data tree or card tables are missing";
    duel.io.cards = &engine::testing::real_cards();
    indicator = std::make_unique<CPhaseIndicator>(0, 0);
    harness.sounds.clear();
  }
  void TearDown() override { indicator.reset(); }

  // Updates (the banner after the indicator, as their sort keys order them)
  // until the indicator rests; how many frames that took (at most 500).
  int FramesBusy() {
    int frames = 0;
    while (indicator->IsBusy() && frames < 500) {
      Step();
      ++frames;
    }
    return frames;
  }
  void Step() {
    indicator->Update();
    indicator->Banner().Update();
  }
  int BannerFrames() {
    int frames = 0;
    while (indicator->Banner().IsBusy() && frames < 500) {
      indicator->Banner().Update();
      ++frames;
    }
    return frames;
  }
  std::vector<std::uint32_t> Sounds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, parameter] : harness.sounds) ids.push_back(id);
    return ids;
  }
  CSurface& Buffer() { return harness.BackBuffer(); }
  std::uint64_t DrawIndicator() {
    Buffer().Clear();
    indicator->Draw(&Buffer());
    return HashSurfaceColours(Buffer());
  }
  // The centre of a phase button.
  ScreenPoint Button(int phase) const { return {202 + 14, 130 + 56 * phase + 28}; }

  testing::DuelScreenHarness harness;
  engine::Duel duel;
  engine::testing::BoardBuilder board{duel};
  std::unique_ptr<CPhaseIndicator> indicator;
};

// The same player's next phase: its name, no switch and no switch sound; the
// engine waits 16 frames (the battle phase 24: its clash runs at half speed),
// the banner 32 (40).
TEST_F(PhaseIndicatorTest, APhaseOfTheSamePlayerRunsNoSwitch) {
  struct Case {
    int phase;
    int busy, banner;
    std::vector<std::uint32_t> sounds;
  };
  const Case cases[] = {{0, 16, 32, {}}, {2, 16, 32, {}}, {3, 24, 40, {kBattleSound}}, {5, 16, 32, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("phase " + std::to_string(c.phase));
    harness.sounds.clear();
    indicator->ShowPhase(0, c.phase);
    EXPECT_EQ(indicator->GetSwitchCounter(), CPhaseIndicator::kSwitchEnd);
    EXPECT_EQ(indicator->Banner().GetPhase(), c.phase);
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(FramesBusy(), c.busy);
    EXPECT_EQ(BannerFrames() + c.busy, c.banner);
  }
}

// The turn passes: the switch sound, the turn-change banner (48 frames) and
// the buttons turning over (64 frames); a stored phase's name follows, and
// the engine waits through it.
TEST_F(PhaseIndicatorTest, TheTurnChangeSwitchesTheButtonsAndThenShowsAStoredPhase) {
  indicator->ShowPhase(1, -1);
  EXPECT_EQ(Sounds(), std::vector<std::uint32_t>{kSwitchSound});
  EXPECT_EQ(indicator->GetPlayer(), 1);
  EXPECT_EQ(indicator->Banner().GetPhase(), CPhaseNameBanner::kTurnChange);
  EXPECT_EQ(FramesBusy(), 64);
  EXPECT_EQ(indicator->Banner().GetPhase(), -1) << "the turn change lasts 48 frames";
  EXPECT_EQ(indicator->GetPhase(), -1);

  indicator->ShowPhase(0, 2);
  int frames = 0;
  for (; frames < 64; ++frames) {
    EXPECT_TRUE(indicator->IsBusy());
    Step();
  }
  EXPECT_EQ(indicator->Banner().GetPhase(), 2) << "main 1 follows the switch";
  EXPECT_EQ(FramesBusy(), 16);
}

// A phase outside 0-5 (a replay can hold one) shows no banner and lights no
// button.
TEST_F(PhaseIndicatorTest, APhaseOutsideTheTurnShowsNothing) {
  const std::uint64_t unlit = DrawIndicator();
  for (const int phase : {6, 7, -3}) {
    indicator->ShowPhase(0, phase);
    EXPECT_FALSE(indicator->Banner().IsBusy());
    FramesBusy();
    EXPECT_EQ(DrawIndicator(), unlit) << "phase " << phase;
  }
  indicator->ShowPhase(0, 4);
  FramesBusy();
  EXPECT_NE(DrawIndicator(), unlit);
}

TEST_F(PhaseIndicatorTest, ThePointerPicksALegalLaterPhase) {
  struct Case {
    const char* name;
    int phase;
    int button;
    bool canAttack;
    bool pressed;
    int answer, hover;
  };
  const Case cases[] = {
      {"end during the draw phase", 0, 5, false, true, 5, 5},
      {"battle in main 1 without an attack", 2, 3, false, true, -1, -1},
      {"battle in main 1 with an attack", 2, 3, true, true, 3, 3},
      {"main 2 from battle", 3, 4, true, true, 4, 4},
      {"main 2 from main 1", 2, 4, true, true, -1, -1},
      {"the current phase", 2, 2, true, true, -1, -1},
      {"a hover without a click", 0, 5, false, false, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Duel d;
    engine::testing::BoardBuilder b{d};
    d.io.cards = &engine::testing::real_cards();
    d.rec.state.turn_count = 2;
    if (c.canAttack) b.monster(0, 0, kGolem);
    indicator->ShowPhase(0, c.phase);
    FramesBusy();
    EXPECT_EQ(indicator->PickPhaseByPointer(d, Button(c.button), c.pressed), c.answer);
    EXPECT_EQ(indicator->GetHover(), c.hover);
    DrawIndicator();
    EXPECT_EQ(indicator->GetHover(), -1) << "the draw clears the hover";
  }
  // The hit box: 29 pixels from x 202, 3-56 below each button's top.
  indicator->ShowPhase(0, 0);
  FramesBusy();
  for (const auto& [point, answer] : {std::pair{ScreenPoint{202, 413}, 5}, {ScreenPoint{230, 466}, 5},
                                      {ScreenPoint{201, 440}, -1}, {ScreenPoint{231, 440}, -1},
                                      {ScreenPoint{215, 412}, -1}, {ScreenPoint{215, 467}, -1}})
    EXPECT_EQ(indicator->PickPhaseByPointer(duel, point, true), answer) << point.x << ", " << point.y;
  // Any click while busy.
  indicator->ShowPhase(0, 1);
  EXPECT_EQ(indicator->PickPhaseByPointer(duel, Button(5), true), -1);
  EXPECT_EQ(indicator->GetHover(), -1);
  FramesBusy();
  indicator->ShowPhase(1, 0);
  for (int i = 0; i < 70; ++i) Step();
  EXPECT_TRUE(indicator->IsBusy());
  EXPECT_EQ(indicator->PickPhaseByPointer(duel, Button(5), true), -1);
}

// A press on the battle button from main 1 when no attack is possible is
// refused, not ignored: the button stays the refused one (the screen's hint
// stands over it) while the pointer rests on it and the phase stays.
TEST_F(PhaseIndicatorTest, ARefusedBattleButtonIsKeptWhileThePointerRestsOnIt) {
  duel.rec.state.turn_count = 0;  // the duel's first turn
  indicator->ShowPhase(0, 2);
  FramesBusy();
  EXPECT_EQ(indicator->RefusedButton(Button(3)), -1);
  EXPECT_EQ(indicator->PickPhaseByPointer(duel, Button(3), false), -1);
  EXPECT_EQ(indicator->RefusedButton(Button(3)), -1) << "resting without a press refuses nothing";
  EXPECT_EQ(indicator->PickPhaseByPointer(duel, Button(3), true), -1);
  EXPECT_EQ(indicator->RefusedButton(Button(3)), 3);
  EXPECT_EQ(indicator->RefusedButton({Button(3).x, Button(3).y + 5}), 3);
  EXPECT_EQ(indicator->RefusedButton(Button(2)), -1) << "the pointer left the button";
  EXPECT_EQ(indicator->RefusedButton(Button(3)), -1);
  // Pressed again, then the phase moves on: let go.
  indicator->PickPhaseByPointer(duel, Button(3), true);
  EXPECT_EQ(indicator->RefusedButton(Button(3)), 3);
  indicator->ShowPhase(0, 5);
  EXPECT_EQ(indicator->RefusedButton(Button(3)), -1);
  // The end button is never refused; neither is a legal battle.
  FramesBusy();
  indicator->PickPhaseByPointer(duel, Button(4), true);
  EXPECT_EQ(indicator->RefusedButton(Button(4)), -1);
}

// The banner's words follow the game's language: under "G" and "J" a phase
// name, the battle caption and a turn caption are that language's pictures,
// not the English ones.
TEST_F(PhaseIndicatorTest, TheBannerSpeaksTheGameLanguage) {
  auto frames = [&](char letter) {
    const char kept = g_LanguageLetter;
    g_LanguageLetter = letter;
    CPhaseIndicator local(0, 0);
    CPhaseNameBanner& banner = local.Banner();
    std::vector<std::uint64_t> hashes;
    for (const int shown : {0, 3, -1}) {
      if (shown >= 0) {
        banner.ShowPhase(shown == 3 ? 1 : 0, shown);
        banner.SetCounter(200);
      } else {
        banner.ShowTurnChange(1);
        banner.SetCounter(300);
      }
      Buffer().Clear();
      banner.Draw(&Buffer());
      hashes.push_back(HashSurfaceColours(Buffer()));
    }
    g_LanguageLetter = kept;
    return hashes;
  };
  const std::vector<std::uint64_t> english = frames('E');
  for (const char letter : {'G', 'J'}) {
    const std::vector<std::uint64_t> local = frames(letter);
    for (std::size_t i = 0; i < english.size(); ++i) {
      EXPECT_NE(local[i], english[i]) << letter << " picture " << i << " is the English one";
    }
  }
}

// Every phase name of either side in every language parts between two of
// its words while its halves come in, and a name of one word comes in
// whole: no letter is torn. Japanese writes its words without a space; its
// names part where two characters stand apart as wide as a space. The cut column and its neighbours hold no ink
// of the words (above the rule, from y 70 down, which is only a line).
TEST_F(PhaseIndicatorTest, PhaseNamesPartBetweenWords) {
  // The gaps between words of the names draw, standby, main 1, battle,
  // main 2 and end (-1: no spaces, but it may part between characters).
  struct Language {
    char letter;
    int gaps[kPhaseCount];
  };
  const Language languages[] = {{'E', {1, 1, 2, 1, 2, 1}}, {'F', {2, 2, 2, 2, 2, 2}}, {'G', {0, 0, 1, 0, 1, 0}},
                                {'I', {2, 2, 2, 2, 2, 1}}, {'S', {2, 2, 2, 2, 2, 1}}, {'J', {-1, -1, -1, -1, -1, -1}}};
  constexpr int kWordsBottom = 70;
  const char kept = g_LanguageLetter;
  for (const Language& language : languages) {
    g_LanguageLetter = language.letter;
    CLocalizedImageTable table;
    table.SetColorKey(255, 0, 255);
    ASSERT_EQ(table.LoadFromDataFolder("duel/phase_name/phase_name.txt"), 0);
    for (int side = 0; side < 2; ++side) {
      for (int phase = 0; phase < kPhaseCount; ++phase) {
        CImage* name = TablePicture(table, phase + kPhaseCount * side);
        ASSERT_NE(name, nullptr);
        const int cut = PhaseNameCut(name);
        const std::string which = std::string(1, language.letter) + " phase " + std::to_string(phase);
        if (language.gaps[phase] == 0) {
          EXPECT_EQ(cut, 0) << which << " is one word";
          continue;
        }
        if (language.gaps[phase] > 0) {
          ASSERT_GT(cut, 0) << which << " parts";
        }
        for (int x = cut - 2; x <= cut + 2; ++x)
          for (int y = 0; y < kWordsBottom; ++y) ASSERT_EQ(name->GetAlpha(x, y), 0) << which << " torn at " << x;
      }
    }
  }
  g_LanguageLetter = kept;
  // "END PHASE" parts after its third letter.
  CLocalizedImageTable english;
  english.SetColorKey(255, 0, 255);
  ASSERT_EQ(english.LoadFromDataFolder("duel/phase_name/phase_name.txt"), 0);
  CImage* end = TablePicture(english, 5);
  ASSERT_NE(end, nullptr);
  const int cut = PhaseNameCut(end);
  int w = 0, h = 0;
  end->GetSize(&w, &h);
  int lettersLeft = 0, lettersRight = 0;
  bool inLetter = false;
  for (int x = 0; x < w; ++x) {
    bool ink = false;
    for (int y = 0; y < kWordsBottom && !ink; ++y) ink = end->GetAlpha(x, y) != 0;
    if (ink && !inLetter) ++(x < cut ? lettersLeft : lettersRight);
    inLetter = ink;
  }
  EXPECT_EQ(lettersLeft, 3);
  EXPECT_EQ(lettersRight, 5);
}

TEST_F(PhaseIndicatorTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_PHASE_GOLDENS);
  CPhaseNameBanner& banner = indicator->Banner();
  auto drawBanner = [&](int counter) {
    banner.SetCounter(counter);
    Buffer().Clear();
    banner.Draw(&Buffer());
  };
  for (const auto& [player, phase] : {std::pair{0, 2}, {1, 3}}) {
    banner.ShowPhase(player, phase);
    for (const int c : {32, 96, 200}) {
      drawBanner(c);
      goldens.Check("banner_p" + std::to_string(player) + "_phase" + std::to_string(phase) + "_at_" + std::to_string(c),
                    Buffer());
    }
  }
  // Phases that follow each other within one frame (the draw phase, the
  // standby phase, main 1 of a turn with nothing to do in the first two):
  // the last one alone is drawn, its halves converging side by side, no
  // letter over another.
  banner.ShowPhase(0, 0);
  banner.ShowPhase(0, 1);
  banner.ShowPhase(0, 2);
  for (const int c : {8, 40}) {
    drawBanner(c);
    goldens.Check("banners_follow_within_a_frame_at_" + std::to_string(c), Buffer());
  }
  for (const int player : {0, 1}) {
    banner.ShowTurnChange(player);
    for (const int c : {40, 300, 360}) {
      drawBanner(c);
      goldens.Check("turn_change_to_p" + std::to_string(player) + "_at_" + std::to_string(c), Buffer());
    }
  }
  indicator->ShowPhase(0, 2);
  indicator->SetCounters(300, CPhaseIndicator::kSwitchEnd);
  DrawIndicator();
  goldens.Check("indicator_main1_lit", Buffer());
  indicator->PickPhaseByPointer(duel, Button(5), false);
  DrawIndicator();
  goldens.Check("indicator_end_hovered", Buffer());
  indicator->ShowPhase(1, -1);
  indicator->SetCounters(300, 160);
  DrawIndicator();
  goldens.Check("indicator_mid_switch", Buffer());
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace duel_screen
