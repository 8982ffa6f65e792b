// The tutorial's popup, guide portrait and LAN balloons over the built
// pictures, with the game's mouse and keys on the fake host: revealing,
// waiting for a click, paging, the portrait's slide, and the balloons'
// frames and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/testing/generated_data.h"
#include "display/text/text_markup.h"
#include "engine/state/card_word.h"
#include "platform/app/random.h"
#include "game/screens/tutorial/lan_balloons.h"
#include "game/screens/tutorial/tutorial_guide.h"
#include "game/screens/tutorial/tutorial_popup.h"
#include "shell/widgets/widget_test_fixture.h"

namespace {

constexpr std::uint8_t kEnter = 28;

class TutorialTasksTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Seeded after the fixture's own set-up, so the random blinks of the guide come out the same
    // in each run and the bounds on their count stay repeatable.
    g_Random.Seed(87);
  }
  // One frame: input, then the task's update.
  void Step(CTask& task) {
    // The input frame runs first, so the update that follows sees the mouse and keys as they were
    // set for this same frame.
    Frame();
    task.Update();
  }
  // Frames until the popup has revealed its page; how many it took.
  int RevealPage(CTutorialPopup& popup, int limit = 400) {
    // Counts from 1, so a page complete after the first step gives 1. When the limit runs out the
    // result is -1, which also fails a check for more than one frame.
    for (int frame = 1; frame <= limit; ++frame) {
      Step(popup);
      if (popup.IsPageComplete()) return frame;
    }
    return -1;
  }
  // Press and release each get a whole frame. A click therefore costs two updates of the task,
  // which matters to checks made right after it.
  void Click(CTask& task) {
    Left(true);
    Step(task);
    Left(false);
    Step(task);
  }

  // As a member it is constructed before SetUp runs and destroyed after TearDown, so the data
  // directory holds for the whole of each test.
  picturetest::ScopedDataBaseDirectory builtData_;
};

TEST_F(TutorialTasksTest, APageWithoutTheWaitFlagIsDoneOnceRevealedAndOneWithItWaitsForAClick) {
  for (const bool wait : {false, true}) {
    CTutorialPopup popup;
    popup.ShowText(260, 500, "Draw a card, then summon a monster.", 0, wait);
    EXPECT_TRUE(popup.IsBusy()) << "revealing starts with the next update";
    const int frames = RevealPage(popup);
    EXPECT_GT(frames, 1) << "one word a frame";
    EXPECT_EQ(popup.IsBusy(), wait);
    EXPECT_EQ(popup.IsAwaitingClick(), wait) << "the continue marker shows only while a click is awaited";
    // Ten idle frames show that neither popup closes by itself, so the click below is what makes
    // the difference.
    for (int i = 0; i < 10; ++i) Step(popup);
    EXPECT_TRUE(popup.IsShown()) << "no input, nothing changes";
    Click(popup);
    EXPECT_EQ(popup.IsShown(), !wait) << "a click hides only the popup that waits for it";
    EXPECT_FALSE(popup.IsBusy());
  }
}

TEST_F(TutorialTasksTest, ALongTextShowsTheMarkerAfterEachPageAndTurnsOnAClickOrDecide) {
  CTutorialPopup popup;
  // Each <HR> ends a page, giving three. The wait flag is off, so a marker here can come only from
  // the text still left.
  popup.ShowText(260, 100, "First page.<HR>Second page.<HR>Last page.", 1, false);
  RevealPage(popup);
  EXPECT_TRUE(popup.IsAwaitingClick()) << "text is left after the page";
  EXPECT_TRUE(popup.IsBusy());
  Click(popup);
  // Both updates of the click have run by now, so the new page must need more than those two to be
  // revealed.
  EXPECT_FALSE(popup.IsPageComplete()) << "the second page is being revealed";
  RevealPage(popup);
  EXPECT_TRUE(popup.IsAwaitingClick());
  // The press gets one step of its own. The release is seen by the first step inside RevealPage.
  Key(kEnter, true);
  Step(popup);
  Key(kEnter, false);
  RevealPage(popup);
  EXPECT_TRUE(popup.IsShown());
  EXPECT_FALSE(popup.IsAwaitingClick()) << "the last page without the wait flag needs no click";
  EXPECT_FALSE(popup.IsBusy());
}

TEST_F(TutorialTasksTest, TheFrameGrowsWithTheTextAndTheMarkerBlinksThroughItsStrip) {
  const struct {
    const char* text;
    int frame;
  } cases[] = {
      {"One line.", 0},
      {"One.<BR>Two.<BR>Three.", 1},
      {"One.<BR>Two.<BR>Three.<BR>Four.<BR>Five.", 2},
  };
  for (const auto& c : cases) {
    CTutorialPopup popup;
    popup.ShowText(16, 300, c.text, -1, false);
    EXPECT_EQ(popup.FramePart(), c.frame) << c.text;
  }
  std::vector<int> frames;
  // Samples blink 0, 3, 6 up to 33, twelve values in all. The first three give frame 0, then 9
  // gives 1, 12 gives 2 and so on to 21, which gives 5. From there the strip holds its last frame.
  for (int blink = 0; blink < 36; blink += 3) frames.push_back(CTutorialPopup::MarkerFrame(blink));
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5, 5}));
}

TEST_F(TutorialTasksTest, TheGuideSlidesInFromTheNearerEdgeInSixteenFramesAndOutTheSameWay) {
  for (const int side : {0, 1}) {
    CTutorialBustUp guide;
    guide.ShowSide(side);
    const int restX = side == 0 ? 10 : 490;  // the layouts' bodies
    std::vector<int> xs;
    for (int frame = 1; frame <= 16; ++frame) {
      // Checked before the update, so the guide must still be busy ahead of the sixteenth step and
      // idle right after it.
      EXPECT_TRUE(guide.IsBusy()) << "side " << side << " frame " << frame;
      guide.Update();
      xs.push_back(guide.BodyX());
    }
    EXPECT_FALSE(guide.IsBusy());
    EXPECT_EQ(xs.back(), restX);
    // The comparison is strict: the body has to move in each frame, with no pause and no step
    // back.
    for (std::size_t i = 1; i < xs.size(); ++i) {
      if (side == 0) EXPECT_GT(xs[i], xs[i - 1]) << "from the left edge";
      else EXPECT_LT(xs[i], xs[i - 1]) << "from the right edge";
    }
    guide.Hide();
    for (int frame = 1; frame <= 16; ++frame) guide.Update();
    EXPECT_FALSE(guide.IsBusy());
    EXPECT_EQ(guide.GetSlide(), 0);
    EXPECT_EQ(guide.BodyX(), side == 0 ? -300 : 800) << "out of sight";
  }
}

TEST_F(TutorialTasksTest, TheGuideBlinksAndTalksThroughItsFrames) {
  std::vector<int> eyes, mouth;
  for (int i = 0; i < 5; ++i) eyes.push_back(CTutorialBustUp::EyePart(i));
  for (int i = 0; i < 9; ++i) mouth.push_back(CTutorialBustUp::MouthFrame(i));
  EXPECT_EQ(eyes, (std::vector<int>{1, 2, 2, 1, 0}));
  EXPECT_EQ(mouth, (std::vector<int>{0, 1, 1, 2, 2, 2, 1, 1, 0}));
  // About one frame in 64 starts a blink.
  CTutorialBustUp guide;
  int blinks = 0;
  // At one start in 64, 6400 frames give about 100 blinks. The bounds of 60 and 150 leave room for
  // chance, and a blink value of 0 is counted as a start.
  for (int frame = 0; frame < 6400; ++frame) {
    guide.Update();
    blinks += guide.GetBlink() == 0 ? 1 : 0;
  }
  EXPECT_GT(blinks, 60);
  EXPECT_LT(blinks, 150);
}

TEST(TutorialOverlay, TheWaitMasksBitIsIndexPlusLocationPlusSixteenForPlayerOne) {
  using engine::make_location_word;
  // The sums are 2 + 0 + 16 = 18, then 3 + 5 = 8 and 5 + 11 = 16. The last is 8 + 11 + 16 = 35,
  // above the highest bit, 31, so it gives -1.
  EXPECT_EQ(CTutorialOverlay::WaitBit(make_location_word(1, 0, 2)), 18) << "monster zone 2 of player 1";
  EXPECT_EQ(CTutorialOverlay::WaitBit(make_location_word(0, 5, 3)), 8) << "spell row, index 3";
  EXPECT_EQ(CTutorialOverlay::WaitBit(make_location_word(0, 11, 5)), 16) << "hand card 5";
  EXPECT_EQ(CTutorialOverlay::WaitBit(make_location_word(1, 11, 8)), -1) << "past the mask's 32 bits";
}

TEST_F(TutorialTasksTest, OutsideALanDuelNoBalloonShows) {
  // With no balloons object alive, the free functions below must cope with the null pointer.
  ASSERT_EQ(g_LanBalloons, nullptr);
  ShowLanQuickMessage(0, "Hello!");
  EXPECT_FALSE(IsLanBalloonShown(0));
  EXPECT_FALSE(IsLanBalloonShown(1));
}

TEST_F(TutorialTasksTest, ABalloonShowsThirtyTwoFramesAndANewMessageStartsThemAgain) {
  {
    // Constructing the object sets the global pointer, and the end of this block must clear it
    // again.
    CLanMessageBalloons balloons({"Ayla", "Bram"});
    ASSERT_EQ(g_LanBalloons, &balloons);
    ShowLanQuickMessage(1, "Good luck!");
    EXPECT_TRUE(IsLanBalloonShown(1));
    EXPECT_FALSE(IsLanBalloonShown(0));
    // The peer's balloon hangs with its arrow's tip below the LAN caption
    // (y 16 to 56), which stands over the board while the peer acts.
    CTutorialPopup& peer = balloons.Balloon(1);
    EXPECT_GE(peer.GetY(), 100);
    // The top of the arrow's reach is at y 60, four pixels below the caption's lower edge at 56.
    EXPECT_EQ(peer.GetY() - peer.ReachAbove(), 60);
    EXPECT_EQ(peer.GetArrowKind(), CTutorialPopup::kArrowAbove);
    for (int frame = 1; frame <= 20; ++frame) balloons.Update();
    ShowLanQuickMessage(1, "Nice move!");
    // 20 + 31 = 51 frames since the first message, well past its 32. The balloon can still stand
    // only because the second message restarted the count, and the next update is its
    // thirty-second.
    for (int frame = 1; frame <= 31; ++frame) balloons.Update();
    EXPECT_TRUE(IsLanBalloonShown(1)) << "32 frames from the second message";
    EXPECT_TRUE(balloons.Balloon(1).IsShown());
    balloons.Update();
    EXPECT_FALSE(IsLanBalloonShown(1));
    EXPECT_FALSE(balloons.Balloon(1).IsShown());
    ShowLanMessage(0, "Hello!");
    EXPECT_EQ(balloons.Balloon(0).GetY(), 500);
    EXPECT_EQ(balloons.Balloon(0).GetArrowKind(), CTutorialPopup::kArrowBelow);
    EXPECT_FALSE(balloons.IsBusy()) << "nothing in the duel waits for a balloon";
  }
  EXPECT_EQ(g_LanBalloons, nullptr);
}

// Every character the markup reader gives for a text, and the line breaks.
std::string ReadText(const std::string& text) {
  CLinkedPtr<CMarkupState> state;
  CreateMarkupState(state);
  state->SetText(text.c_str());
  std::string seen;
  // Reading stops at the first token that is neither a character nor a line break. A tag taken as
  // markup would thus go missing from the result or cut it short.
  for (;;) {
    int character = 0;
    const int token = ReadMarkupToken(*state, false, &character);
    if (token == MARKUP_CHAR) seen += CharacterBytes(character);
    else if (token == MARKUP_BREAK) seen += '|';
    else break;
  }
  return seen;
}

TEST_F(TutorialTasksTest, APlayerNameShowsItsTagsAsText) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"Ayla", "Ayla| Hi"},
      {"<BR>", "<BR>| Hi"},
      {"a<b>c</FONT>", "a<b>c</FONT>| Hi"},
      {"<HR><FONT size=\"4\">", "<HR><FONT size=\"4\">| Hi"},
      {"<", "<| Hi"},
  };
  // The one "|" expected is the break between name and message. Were the name "<BR>" read as
  // markup, the result would be "|| Hi" instead of "<BR>| Hi".
  for (const auto& c : cases) {
    EXPECT_EQ(ReadText(CLanMessageBalloons::BalloonText(c.name, "Hi")), c.shown) << c.name;
  }
}

}  // namespace
