// The deck popups over the built pictures of "deck_c/", run as the deck
// screens run them: the task registry updates and draws them, the stack drops
// the closed ones after the update pass.
#include "deck/deck_popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deck/file_selector.h"
#include "deck/filter_popup.h"
#include "deck/editor/deck_lists.h"
#include "deck/popup_stack.h"
#include "display/testing/generated_data.h"
#include "shell/language/language.h"
#include "shell/save/save_notices.h"
#include "shell/sound/sound_requests.h"
#include "shell/widgets/widget_test_fixture.h"

namespace {

constexpr std::uint8_t kEscape = 1;
constexpr std::uint8_t kEnter = 28;
constexpr std::uint8_t kUp = 200;
constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kLeft = 203;
constexpr std::uint8_t kRight = 205;
// Opening takes 11 updates of the counter and one more for the state.
constexpr int kOpenFrames = 12;

// Drives popups frame by frame with simulated pointer and keys, and records the sounds they
// request. Popups are held in one of two ways: the stack deletes its own once they close, while
// those from Make() stay valid after closing, until a test or TearDown() clears them.
class DeckPopupTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_FALSE(picturetest::GeneratedDataFolder().empty());
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    // The pointer starts well away from the screen's centre, where the popups open, so that
    // reaching a button shows that it was moved there.
    MoveTo(700, 560);
    Frame();
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed first. The popups are then freed while the
    // base fixture is still set up.
    SetSoundRequestHook(nullptr);
    owned.clear();
    WidgetTest::TearDown();
  }

  // One frame of a deck screen.
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      ++framesRun;
      Frame();
      UpdateTasks(TASK_GROUP_SCREEN);
      DrawTasks(&Back(), TASK_GROUP_SCREEN);
      // Dropping comes after both passes, so a stack popup that closes in this frame's update is
      // already deleted when Run() returns. Pointers to it must not be used from then on.
      stack.DropClosed();
    }
  }
  void Press(std::uint8_t key) {
    Key(key, true);
    // The key is down for exactly one frame. No frame runs after the release, so a test that
    // presses the same key twice has to run frames in between for the release to be seen.
    Run();
    Key(key, false);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    // The move gets a frame of its own, so the button is already under the pointer when the press
    // arrives. A click therefore costs two frames, which matters where tests count them.
    Run();
    Left(true);
    Run();
    Left(false);
  }
  void ClickButton(CDeckDialog& popup, std::size_t index) {
    int x = 0, y = 0;
    popup.GetButton(index).GetCentre(&x, &y);
    Click(x, y);
  }
  static Size FrameSize(CPopup& popup) {
    int w = 0, h = 0;
    if (CImage* frame = popup.FrameImage()) frame->GetSize(&w, &h);
    return Size{w, h};
  }
  // The frame picture stands centred on (400, 300).
  static void ExpectCentredOnScreen(CPopup& popup) {
    const Size size = FrameSize(popup);
    // A failed assertion here returns from this helper alone; the calling test goes on.
    ASSERT_GT(size.width, 0);
    int x = 0, y = 0;
    popup.GetPosition(&x, &y);
    // Halving drops the remainder: a frame 301 wide is expected at x 400 - 150 = 250.
    EXPECT_EQ(x, 400 - size.width / 2);
    EXPECT_EQ(y, 300 - size.height / 2);
  }
  template <class Popup, class... Args>
  Popup* Make(Args... args) {
    // The arguments are held by value and handed on as named variables, so the popup's constructor
    // receives copies of strings, not the caller's own.
    owned.push_back(std::make_unique<Popup>(args...));
    return static_cast<Popup*>(owned.back().get());
  }

  // Declared first and so destroyed last: the data directory stays in place until the stack and
  // the popups it holds are gone.
  picturetest::ScopedDataBaseDirectory data;
  CDeckPopupStack stack;
  std::vector<std::unique_ptr<CPopup>> owned;
  std::vector<std::uint32_t> sounds;
  // Counts frames made through Run(); a bare Frame() call does not add to it.
  int framesRun = 0;
};

// Every kind the stack opens: centred, opened, answered by a click on its
// first button, closed and dropped in the same frame.
TEST_F(DeckPopupTest, EveryKindOpensCentredAndAnswersAClick) {
  const int kinds[] = {DECK_POPUP_DECK_ERROR,       DECK_POPUP_SWAP_DECK_ERROR, DECK_POPUP_FILTER,
                       DECK_POPUP_SWAP_LIMIT,       DECK_POPUP_REPLAY_QUESTION, DECK_POPUP_BANNED_CARD,
                       DECK_POPUP_BANNED_DECK};
  for (const int kind : kinds) {
    SCOPED_TRACE(kind);
    // A null result covers two failures: the stack opened nothing, or it opened something that is
    // not a CDeckDialog.
    auto* popup = dynamic_cast<CDeckDialog*>(stack.Open(kind, 400, 300));
    ASSERT_NE(popup, nullptr);
    ExpectCentredOnScreen(*popup);
    EXPECT_EQ(popup->GetSortKey(), kind == DECK_POPUP_FILTER ? kFilterPopupSortKey : kDeckPopupSortKey);
    ASSERT_GE(popup->GetButtonCount(), 1u);
    for (std::size_t i = 0; i < popup->GetButtonCount(); ++i) {
      // The buttons are not live tasks of their own, so they are not updated a second time by the
      // task pass.
      EXPECT_FALSE(popup->GetButton(i).IsAlive()) << "the popup runs its buttons";
      EXPECT_TRUE(popup->GetButton(i).IsEnabled()) << "its layout loaded";
    }
    // Eleven frames leave the popup still opening and the twelfth opens it, which pins the exact
    // length of the opening.
    Run(kOpenFrames - 1);
    EXPECT_EQ(popup->GetState(), POPUP_OPENING);
    Run();
    ASSERT_EQ(popup->GetState(), POPUP_OPEN);
    // The pointer glided onto the first button.
    int bx = 0, by = 0;
    popup->GetButton(0).GetCentre(&bx, &by);
    EXPECT_EQ(Pointer().x, bx);
    EXPECT_EQ(Pointer().y, by);
    // Sounds from opening are cleared so that the list compared below holds the click's sound
    // alone.
    sounds.clear();
    ClickButton(*popup, 0);
    Run();
    EXPECT_EQ(popup->GetState(), POPUP_CLOSING_CHOICE);
    EXPECT_EQ(popup->GetAnswer(), 0);
    EXPECT_EQ(sounds, std::vector<std::uint32_t>{kPopupDecideSound});
    // One frame has already run since the click. Ten more leave the popup in the stack, and the
    // next one, the twelfth, closes and drops it.
    Run(10);
    EXPECT_EQ(stack.Size(), 1u);
    Run();
    EXPECT_TRUE(stack.IsEmpty()) << "dropped in the frame it closed";
  }
}

TEST_F(DeckPopupTest, OtherKindsOpenNothing) {
  for (const int kind : {0, 12, -1}) EXPECT_EQ(stack.Open(kind, 400, 300), nullptr) << kind;
  EXPECT_TRUE(stack.IsEmpty());
}

// The file kinds open a file selector of their mode over the deck files,
// centred on the screen whatever point is given, opening.
TEST_F(DeckPopupTest, TheFileKindsOpenFileSelectorsAtTheCentre) {
  const std::pair<int, int> kinds[] = {{DECK_POPUP_IMPORT, FILE_MODE_DECK_IMPORT},
                                       {DECK_POPUP_EXPORT, FILE_MODE_DECK_EXPORT},
                                       {DECK_POPUP_REPLAY_LOAD, FILE_MODE_REPLAY_LOAD},
                                       {DECK_POPUP_REPLAY_SAVE, FILE_MODE_REPLAY_SAVE}};
  for (const auto& [kind, mode] : kinds) {
    SCOPED_TRACE(kind);
    // The point is deliberately off centre: the check below still expects the frame centred on
    // (400, 300).
    auto* selector = dynamic_cast<CFileSelector*>(stack.Open(kind, 100, 100));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetMode(), mode);
    EXPECT_EQ(selector->GetSortKey(), kFileSelectorSortKey);
    EXPECT_EQ(selector->OkButton().GetSortKey(), kFileSelectorSortKey + 1);
    EXPECT_EQ(selector->GetState(), POPUP_OPENING);
    ExpectCentredOnScreen(*selector);
  }
  // No frame runs in this test, so nothing is dropped and the four selectors pile up.
  EXPECT_EQ(stack.Size(), 4u);
}

TEST_F(DeckPopupTest, TwoPopupsAreHeldUntilBothClose) {
  CPopup* first = stack.Open(DECK_POPUP_BANNED_CARD, 400, 300);
  CPopup* second = stack.Open(DECK_POPUP_BANNED_CARD, 400, 300);
  Run(kOpenFrames);
  ASSERT_EQ(first->GetState(), POPUP_OPEN);
  ASSERT_EQ(second->GetState(), POPUP_OPEN);
  // One OK at a time: the second, drawn last, is under the pointer too, but
  // the first (made first, equal key) takes the click.
  ClickButton(*dynamic_cast<CDeckDialog*>(first), 0);
  // Twelve frames after the click are just enough to close and delete the first popup. From here
  // on its pointer is dangling, so the checks use the second alone.
  Run(kOpenFrames);
  ASSERT_EQ(stack.Size(), 1u);
  EXPECT_EQ(stack[0], second);
  ClickButton(*dynamic_cast<CDeckDialog*>(second), 0);
  Run(kOpenFrames);
  EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(DeckPopupTest, TheConfirmPopupAnswersItsButtonOrACancel) {
  struct Case {
    int variant;
    int button;  // -1: cancel with Escape; -2: with the right button
    std::int32_t answer;
    std::uint32_t sound;
  };
  const Case cases[] = {
      {0, 0, 0, kPopupDecideSound}, {0, 1, 1, kPopupDecideSound},   {1, 0, 0, kPopupDecideSound},
      {1, 1, 1, kPopupDecideSound}, {0, -1, -1, kPopupCancelSound}, {1, -2, -1, kPopupCancelSound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.variant) + "/" + std::to_string(c.button));
    // A popup restores the pointer to where it stood when the popup was made, so each case first
    // puts it at the known spot that the last checks expect.
    MoveTo(700, 560);
    Run();
    auto* popup = Make<CConfirmPopup>(c.variant, g_Mouse, 400, 300);
    Run(kOpenFrames);
    ASSERT_EQ(popup->GetState(), POPUP_OPEN);
    sounds.clear();
    if (c.button >= 0) {
      ClickButton(*popup, static_cast<std::size_t>(c.button));
    } else if (c.button == -1) {
      Press(kEscape);
    } else {
      Right(true);
      Run();
      Right(false);
    }
    // The answer, sound and closing state are read one frame after the input.
    Run();
    EXPECT_EQ(popup->GetState(), c.button >= 0 ? POPUP_CLOSING_CHOICE : POPUP_CLOSING_CANCEL);
    EXPECT_EQ(popup->GetAnswer(), c.answer);
    EXPECT_EQ(sounds, std::vector<std::uint32_t>{c.sound});
    Run(kOpenFrames);
    EXPECT_EQ(popup->GetState(), POPUP_CLOSED);
    // Page 1 is what makes Draw() return early, so this also shows that the popup has stopped
    // painting.
    EXPECT_EQ(popup->GetPage(), 1);
    EXPECT_FALSE(popup->IsAlive());
    // The pointer went back to where it was when the popup was made.
    EXPECT_EQ(Pointer().x, 700);
    EXPECT_EQ(Pointer().y, 560);
  }
}

TEST_F(DeckPopupTest, ACancelWhileOpeningDoesNothing) {
  auto* popup = Make<CConfirmPopup>(0, g_Mouse, 400, 300);
  // Three frames, then one for the key and one for the button, make five, so both cancels fall
  // inside the twelve frames of opening.
  Run(3);
  Press(kEscape);
  Right(true);
  Run();
  Right(false);
  Run(kOpenFrames);
  EXPECT_EQ(popup->GetState(), POPUP_OPEN);
  // The answer is -1 after a cancel as well, so it proves little alone; the open state and the
  // missing sound show that the cancels were ignored.
  EXPECT_EQ(popup->GetAnswer(), -1);
  EXPECT_TRUE(sounds.empty());
}

// Both buttons under the pointer when the decide key goes down.
class OverlappingConfirm : public CConfirmPopup {
 public:
  using CConfirmPopup::CConfirmPopup;
  // Moves the second button's offset onto the first. The popup places its buttons from these
  // offsets as it runs, so frames must pass before the two really overlap.
  void Overlap() { m_offsets[1] = m_offsets[0]; }
};

TEST_F(DeckPopupTest, TwoButtonsClickedInOneFrameGiveTheLowerIndex) {
  auto* popup = Make<OverlappingConfirm>(0, g_Mouse, 400, 300);
  popup->Overlap();
  Run(kOpenFrames);
  int x = 0, y = 0;
  popup->GetButton(0).GetCentre(&x, &y);
  MoveTo(x, y);
  Run();
  Key(kEnter, true);
  Run();
  // Both buttons report the click, so the answer below comes from the popup's choice between them
  // and not from one button blocking the other.
  EXPECT_TRUE(popup->GetButton(0).IsClicked());
  EXPECT_TRUE(popup->GetButton(1).IsClicked());
  EXPECT_EQ(popup->GetAnswer(), 0);
}

// The deck error has one picture for each deck rule, whose first line names
// it: each is drawn centred where the others are, and no two say the same.
TEST_F(DeckPopupTest, TheDeckErrorShowsThePictureOfTheRuleBroken) {
  const int rules[] = {DECK_BREAK_MAIN_TOO_FEW, DECK_BREAK_MAIN_TOO_MANY, DECK_BREAK_SIDE_TOO_MANY,
                       DECK_BREAK_EXTRA_TOO_MANY, DECK_BREAK_COPIES_REFUSED};
  // Holds the pixels of each earlier picture's first text line, to compare with the next one.
  std::vector<std::vector<ColorRef>> lines;
  for (const int rule : rules) {
    SCOPED_TRACE(rule);
    auto* popup = Make<CNoticePopup>(g_Mouse, kDeckErrorNotice, 400, 300, rule);
    EXPECT_EQ(popup->GetPicture(), rule);
    ExpectCentredOnScreen(*popup);
    Run(kOpenFrames);
    ASSERT_EQ(popup->GetState(), POPUP_OPEN);
    // The first line of words, 82 pixels below the frame's top.
    int x = 0, y = 0;
    popup->GetPosition(&x, &y);
    std::vector<ColorRef> line;
    // Takes rows 68 to 87 of the frame and leaves out 20 columns on each side, so that the
    // comparison rests on the words and not on the border.
    for (int py = y + 68; py < y + 88; ++py) {
      for (int px = x + 20; px < x + FrameSize(*popup).width - 20; ++px) line.push_back(Pixel(px, py));
    }
    EXPECT_EQ(std::find(lines.begin(), lines.end(), line), lines.end()) << "another rule's words";
    lines.push_back(std::move(line));
    ClickButton(*popup, 0);
    Run(kOpenFrames);
    ASSERT_EQ(popup->GetState(), POPUP_CLOSED);
    Run();
  }
}

TEST_F(DeckPopupTest, AClosedPopupDrawsNothing) {
  auto* popup = Make<CNoticePopup>(g_Mouse, 0, 400, 300);
  Run(kOpenFrames);
  EXPECT_NE(Pixel(400, 300), kWidgetBackdrop) << "drawn while open";
  ClickButton(*popup, 0);
  Run(kOpenFrames);
  ASSERT_EQ(popup->GetState(), POPUP_CLOSED);
  // Frame() gives a fresh backdrop, and the popup is then drawn by hand. A closed popup has left
  // the task list, so the task pass would not exercise its Draw() at all.
  Frame();
  popup->Draw(&Back());
  for (const auto& [x, y] : {std::pair{400, 300}, std::pair{300, 250}, std::pair{500, 350}}) {
    EXPECT_EQ(Pixel(x, y), kWidgetBackdrop);
  }
}

TEST_F(DeckPopupTest, TheArrowKeysGlideBetweenTheButtons) {
  auto* popup = Make<CConfirmPopup>(1, g_Mouse, 400, 300);
  // The six frames beyond opening give the pointer time to settle on the first button; each key
  // press below gets the same six.
  Run(kOpenFrames + 6);
  ASSERT_TRUE(popup->GetButton(0).IsHovered());
  Press(kRight);
  Run(6);
  EXPECT_TRUE(popup->GetButton(1).IsHovered());
  // With two buttons, right from index 1 comes back to 0, and left from 0 goes to 1.
  Press(kRight);
  Run(6);
  EXPECT_TRUE(popup->GetButton(0).IsHovered()) << "wraps";
  Press(kLeft);
  Run(6);
  EXPECT_TRUE(popup->GetButton(1).IsHovered()) << "wraps back";
}

// --- the warning -------------------------------------------------------------

std::string LongText() {
  // Thirty sentences are long enough that even a frame grown to its limit cannot show them all,
  // which the scrolling tests depend on.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "The deck file could not be read. ";
  return text;
}

TEST_F(DeckPopupTest, AShortWarningDoesNotScroll) {
  auto* popup = Make<CWarningPopup>(g_Mouse, std::string("The deck file could not be read."), 400, 300);
  EXPECT_LE(popup->GetTextHeight(), CWarningPopup::kTextHeight);
  EXPECT_GT(popup->GetTextHeight(), 0);
  EXPECT_FALSE(popup->IsScrolling());
  Run(kOpenFrames);
  // The text fits, so the bar is disabled and Scroll() returns before it looks at a key.
  for (const std::uint8_t key : {kUp, kDown, kLeft, kRight}) {
    Key(key, true);
    Run(5);
    Key(key, false);
    EXPECT_EQ(popup->GetScrollPos(), 0);
  }
}

TEST_F(DeckPopupTest, ALongWarningScrollsOnePixelAFrameWithinItsRange) {
  auto* popup = Make<CWarningPopup>(g_Mouse, LongText(), 400, 300);
  const int end = popup->GetTextHeight() - popup->GetVisibleTextHeight();
  ASSERT_GT(end, 30);
  EXPECT_EQ(FrameSize(*popup).height, CWarningPopup::kMaxFrameHeight) << "grown as far as the screen allows";
  EXPECT_TRUE(popup->IsScrolling());
  Run(kOpenFrames);
  Key(kDown, true);
  Run(10);
  EXPECT_EQ(popup->GetScrollPos(), 10);
  // With the ten frames above, the key asks for end + 10 pixels in all, so the position must be
  // held at the end for the last ten.
  Run(end);
  EXPECT_EQ(popup->GetScrollPos(), end) << "stops at the text's height less what shows";
  Key(kDown, false);
  Key(kUp, true);
  Run(3);
  EXPECT_EQ(popup->GetScrollPos(), end - 3);
  Run(end);
  EXPECT_EQ(popup->GetScrollPos(), 0);
  Key(kUp, false);
  Key(kRight, true);
  // Two frames with the key held make two page steps: 2 * 19 = 38 pixels.
  Run(2);
  EXPECT_EQ(popup->GetScrollPos(), 2 * CWarningPopup::kPageStep) << "a page a frame";
  Key(kRight, false);
}

TEST_F(DeckPopupTest, TheWarningsInvisibleBarTakesClicks) {
  auto* popup = Make<CWarningPopup>(g_Mouse, LongText(), 400, 300);
  Run(kOpenFrames);
  int x = 0, y = 0;
  popup->GetPosition(&x, &y);
  // Half of the bar's 16-pixel width, so the clicks land in the middle of the column.
  const int barX = x + CWarningPopup::kScrollBarOffset.x + 8;
  const int barY = y + CWarningPopup::kScrollBarOffset.y;
  Click(barX, barY + 16 + 60);  // the track below the thumb: a page
  Run();
  EXPECT_EQ(popup->GetScrollPos(), CWarningPopup::kPageStep);
  const int growth = popup->GetVisibleTextHeight() - CWarningPopup::kTextHeight;
  // Below the 16-pixel upper arrow and the track of 128 + growth; the last 8 reach the middle of
  // the lower arrow.
  Click(barX, barY + 16 + 128 + growth + 8);  // the lower arrow, as far down as the frame grew: a pixel
  Run();
  EXPECT_EQ(popup->GetScrollPos(), CWarningPopup::kPageStep + 1);
  EXPECT_EQ(popup->GetState(), POPUP_OPEN);
  // A popup dragged by the press on the bar would follow this move, so its position must still be
  // the one read at the start.
  MoveTo(barX + 40, barY + 40);
  Run();
  int nx = 0, ny = 0;
  popup->GetPosition(&nx, &ny);
  EXPECT_EQ(nx, x) << "the bar's press does not drag the popup";
  EXPECT_EQ(ny, y);
}

TEST_F(DeckPopupTest, TheWarningShowsItsTextAndClosesWithOk) {
  auto* popup = Make<CWarningPopup>(g_Mouse, LongText(), 400, 300);
  Run(kOpenFrames);
  int x = 0, y = 0;
  popup->GetPosition(&x, &y);
  // Some of the text's ink (the box glyphs of the test fonts) on the page.
  int ink = 0;
  // Looks through the ungrown text area, whose corner is taken at (40, 48) in the frame, and
  // counts pixels of exactly the text colour. More than 500 of the 220 * 97 = 21340 must match.
  for (int py = 0; py < CWarningPopup::kTextHeight; ++py) {
    for (int px = 0; px < CWarningPopup::kTextWidth; ++px) {
      if (Pixel(x + 40 + px, y + 48 + py) == ColorRef{0x101010}) ++ink;
    }
  }
  EXPECT_GT(ink, 500);
  ClickButton(*popup, 0);
  Run();
  EXPECT_FALSE(popup->GetButton(0).IsEnabled()) << "one click only";
  Run(kOpenFrames);
  EXPECT_EQ(popup->GetState(), POPUP_CLOSED);
}

// The warnings that name a file read whole in every language, however long
// the path: the frame grows to the text, the OK button below it, and
// nothing scrolls.
TEST_F(DeckPopupTest, WarningsNamingAFileReadWholeInEveryLanguage) {
  const std::string path =
      "/home/a-player-with-a-rather-long-name/.local/share/zantri-morvane/Zantri! Morvane Common/deck.vdc";
  const std::vector<std::vector<unsigned>> warnings = {
      {notice_text::kDeckFileNotSaved, notice_text::kDeckKeptForTheRun},
      {notice_text::kDeckFileNotSaved, notice_text::kDeckStaysOnScreen},
      {notice_text::kFileNotRead}, {notice_text::kDeckTrimmed}, {notice_text::kDeckFileForeign},
      {notice_text::kReplayNotSaved}, {notice_text::kReplayNotPlayed}, {notice_text::kReplayForeign}};
  for (int language = 0; language < 6; ++language) {
    ASSERT_TRUE(SelectLanguage(language));
    for (const std::vector<unsigned>& ids : warnings) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", text " << ids[0]);
      std::vector<std::string> sentences;
      for (unsigned id : ids) sentences.push_back(NoticeText(id, {path}));
      // Closed popups stay in owned for the whole test, so its 6 languages and 8 warnings leave 48
      // of them there until TearDown().
      auto* popup = Make<CWarningPopup>(g_Mouse, OnScreenText(JoinSentences(sentences)), 400, 300);
      EXPECT_FALSE(popup->IsScrolling());
      EXPECT_GE(popup->GetVisibleTextHeight(), popup->GetTextHeight());
      const Size frame = FrameSize(*popup);
      EXPECT_LE(frame.height, CWarningPopup::kMaxFrameHeight);
      int x = 0, y = 0;
      popup->GetPosition(&x, &y);
      EXPECT_GE(y, 0);
      EXPECT_LE(y + frame.height, 600);
      // The text starts at row 48 of the frame. The button's offset already includes the growth,
      // so it must lie beyond 48 plus the full text height.
      EXPECT_GT(popup->GetButtonOffset(0).y, 48 + popup->GetTextHeight()) << "the button below the text";
      Run(kOpenFrames);
      ClickButton(*popup, 0);
      Run(kOpenFrames + 2);
      EXPECT_EQ(popup->GetState(), POPUP_CLOSED);
    }
  }
  // The selected language outlives the loop, so this leaves language 1 in place and not the loop's
  // last one, 5.
  ASSERT_TRUE(SelectLanguage(1));
}

// --- the sort popup ----------------------------------------------------------

TEST_F(DeckPopupTest, TheSortPopupTakesAClickOrACancel) {
  // 3 is the index of the button to click, and -1 stands for Escape; each is also the answer
  // expected at the end.
  for (const int choice : {3, -1}) {
    SCOPED_TRACE(choice);
    MoveTo(700, 560);
    Run();
    auto* popup = Make<CFilterPopup>(g_Mouse, 400, 300);
    // Taken right after the popup is made, so the difference at the end counts the frames it has
    // lived through.
    const int madeAt = framesRun;
    int steps = 0;
    popup->SetFilterStep([&](CFilterPopup&) { ++steps; });
    ASSERT_EQ(popup->GetButtonCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(popup->GetButton(i).GetDrawMode(), BUTTON_DRAW_OPAQUE);
      EXPECT_EQ(popup->GetButton(i).GetSortKey(), kFilterButtonSortKey);
    }
    Run(kOpenFrames);
    ASSERT_EQ(popup->GetState(), POPUP_OPEN);
    if (choice >= 0) {
      ClickButton(*popup, static_cast<std::size_t>(choice));
    } else {
      Press(kEscape);
    }
    Run(kOpenFrames + 1);
    EXPECT_EQ(popup->GetState(), POPUP_CLOSED);
    EXPECT_EQ(popup->GetAnswer(), choice);
    EXPECT_EQ(popup->GetPage(), 1) << "closed for good";
    // For the click that is 12 frames to open, 2 to click and 13 to close, 27 in all; Escape takes
    // one less.
    EXPECT_EQ(steps, framesRun - madeAt) << "the filter step runs every frame";
    EXPECT_EQ(Pointer().x, 700);
    EXPECT_EQ(Pointer().y, 560);
    // The step refers to this pass's local counter, so the popup has to go before the counter
    // does; otherwise the next pass's frames could call into a dead variable.
    owned.clear();
  }
}

TEST_F(DeckPopupTest, TheSortPopupsKeysWrap) {
  auto* popup = Make<CFilterPopup>(g_Mouse, 400, 300);
  Run(kOpenFrames + 1);
  ASSERT_TRUE(popup->GetButton(0).IsHovered());
  // With six buttons, up from index 0 gives 5 and down from 5 gives 0. Right moves forward as down
  // does, from 0 to 1.
  Press(kUp);
  Run(6);
  EXPECT_TRUE(popup->GetButton(5).IsHovered()) << "up from the first: the last";
  Press(kDown);
  Run(6);
  EXPECT_TRUE(popup->GetButton(0).IsHovered()) << "down from the last: the first";
  Press(kRight);
  Run(6);
  EXPECT_TRUE(popup->GetButton(1).IsHovered());
}

TEST_F(DeckPopupTest, DraggingTheSortPopupMovesItsButtons) {
  auto* popup = Make<CFilterPopup>(g_Mouse, 400, 300);
  Run(kOpenFrames);
  int x = 0, y = 0;
  popup->GetPosition(&x, &y);
  MoveTo(x + 10, y + 10);  // the frame's corner, no button
  Run();
  Left(true);
  Run();
  Left(false);
  MoveTo(x + 60, y + 30);
  Run();
  Left(false);
  Run();
  int nx = 0, ny = 0;
  popup->GetPosition(&nx, &ny);
  // The popup moves by the pointer's own travel: from (10, 10) to (60, 30) inside the old frame is
  // 50 across and 20 down.
  EXPECT_EQ(nx, x + 50);
  EXPECT_EQ(ny, y + 20);
  int bx = 0, by = 0;
  popup->GetButton(0).GetPosition(&bx, &by);
  // The first button keeps its offset of (38, 23) from the frame's corner, measured here from the
  // new position.
  EXPECT_EQ(bx, nx + 38);
  EXPECT_EQ(by, ny + 23);
}

}  // namespace
