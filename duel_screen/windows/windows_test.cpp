// The window base, the dialog button and the message dialog's frame.
#include <gtest/gtest.h>

#include "display/surface.h"
#include "duel_screen/windows/dialog_button.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "duel_screen/windows/duel_dialog.h"
#include "duel_screen/windows/request_dialogs.h"
#include "engine/cards/card_db.h"

namespace duel_screen {
namespace {

using testing::DialogTest;

// Eight updates, the length of the fade-in and of the fade-out alike.
constexpr int kFadeFrames = CDuelComponent::kFadeStart / CDuelComponent::kFadeStep;

// A 200 x 100 window at (400, 300) whose answer animation ends on demand and
// which may take every left press, as a button would.
class ProbeWindow : public CDuelComponent {
 public:
  // Its edges are x 300 to 500 and y 250 to 350, the numbers behind the points the tests below
  // choose.
  explicit ProbeWindow(DialogAnswer answer) : CDuelComponent(std::move(answer)) {
    SetCentre(400, 300);
    SetSize(200, 100);
  }
  bool IsDone() const override { return done; }
  void OnPointer(CGameMouse& mouse) override {
    if (takePresses && mouse.LeftPressed()) {
      // Locking the mouse is what marks the press as used, so the window does not also start a
      // drag with it.
      mouse.Lock();
      ++pressesTaken;
    }
  }
  void OnShown() override { ++shown; }
  void OnClosed() override { ++closed; }
  using CDuelComponent::Answer;

  // Set to false it stands for a button whose flash still runs and holds the close back.
  bool done = true;
  bool takePresses = false;
  int pressesTaken = 0;
  int shown = 0;
  int closed = 0;
};

using WindowTest = DialogTest;

TEST_F(WindowTest, AnAnswerReachesTheEngineAtTheCloseAndTheWindowGoesEightFramesLater) {
  ProbeWindow window(Recorder());
  window.done = false;
  // Starting from 1 leaves the fade one update short, so OnShown is seen to come with the eighth
  // update and not before.
  for (int i = 1; i < kFadeFrames; ++i) window.Update();
  EXPECT_EQ(window.shown, 0);
  window.Update();
  ASSERT_TRUE(window.IsShown());
  EXPECT_EQ(window.shown, 1);

  // The answer is only stored here. The window hands it over in the first update that finds IsDone
  // true.
  window.Answer(4);  // answered in its first shown frame
  window.Update();
  EXPECT_TRUE(answers.empty()) << "the answer animation still runs";
  window.done = true;
  window.Update();
  EXPECT_EQ(answers, std::vector<int>{4}) << "the engine has the answer at the close";
  // Seven updates into the fade-out the window still lives; the eighth, after the loop, ends it
  // and calls OnClosed.
  for (int i = 1; i < kFadeFrames; ++i) {
    window.Update();
    EXPECT_TRUE(window.IsAlive()) << i;
  }
  window.Update();
  EXPECT_FALSE(window.IsAlive());
  EXPECT_EQ(window.closed, 1);
  // The fade-out must not send the answer a second time.
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(WindowTest, ASecondCloseAnswersNothing) {
  ProbeWindow window(Recorder());
  window.Close(1);
  window.Close(2);
  // The first close wins: the second neither reports its value nor changes the stored result.
  EXPECT_EQ(answers, std::vector<int>{1});
  EXPECT_EQ(window.GetResult(), 1);
  // The window was still fading in, yet closing puts it straight at the start of the fade-out.
  EXPECT_EQ(window.GetFade(), -1);
}

TEST_F(WindowTest, DraggingKeepsAQuarterOfTheWindowOnTheScreen) {
  ProbeWindow window(Recorder());
  Open(window);
  MoveTo(400, 300);
  // Pressing exactly on the centre makes the grab offset zero, so the centre should follow the
  // pointer until a limit stops it.
  Left(true);
  Tick(window);
  ASSERT_TRUE(window.IsDragging());
  struct Case {
    int px, py, x, y;
  };
  // A quarter of the window is 50 by 25. A centre at x -50 leaves its right edge at 50, and x 850
  // puts its left edge at 750 of 800. In height, -25 leaves the bottom edge at 25 and 625 puts the
  // top edge at 575 of 600. The last case is within the limits and follows the pointer exactly.
  for (const Case& c : {Case{-500, 300, -50, 300}, Case{1500, 300, 850, 300}, Case{400, -500, 400, -25},
                        Case{400, 1500, 400, 625}, Case{410, 290, 410, 290}}) {
    MoveTo(c.px, c.py);
    Tick(window);
    EXPECT_EQ(window.GetCentreX(), c.x) << c.px << "," << c.py;
    EXPECT_EQ(window.GetCentreY(), c.y) << c.px << "," << c.py;
  }
  Left(false);
  Tick(window);
  EXPECT_FALSE(window.IsDragging());
  MoveTo(300, 200);
  Tick(window);
  EXPECT_EQ(window.GetCentreX(), 410) << "a released window stays";
}

TEST_F(WindowTest, APressTakenByAButtonNeverStartsADrag) {
  ProbeWindow window(Recorder());
  window.takePresses = true;
  Open(window);
  MoveTo(400, 300);
  Left(true);
  Tick(window);
  MoveTo(300, 250);
  Tick(window);
  // The button stays down over both ticks, but only the first frame counts as a press.
  EXPECT_EQ(window.pressesTaken, 1);
  EXPECT_FALSE(window.IsDragging());
  EXPECT_EQ(window.GetCentreX(), 400);
}

TEST_F(WindowTest, WhileFadingTheBoardTakesThePointer) {
  ProbeWindow window(Recorder());
  MoveTo(400, 300);
  for (int i = 0; i < kFadeFrames; ++i) {
    Frame();
    // Drag is asked before Update, so each frame of the fade is covered, the last one included.
    EXPECT_FALSE(window.Drag()) << "fade-in frame " << i;
    window.Update();
  }
  Frame();
  EXPECT_TRUE(window.Drag());
  MoveTo(100, 100);
  Frame();
  EXPECT_FALSE(window.Drag()) << "off the window";
  // The pointer goes back over the window before the close, so the refusals below can only come
  // from the fade.
  MoveTo(400, 300);
  window.Close(0);
  for (int i = 0; i < kFadeFrames; ++i) {
    Frame();
    EXPECT_FALSE(window.Drag()) << "fade-out frame " << i;
    window.Update();
  }
  EXPECT_FALSE(window.IsAlive());
}

// ---- the dialog button ---------------------------------------------------------------------------

class ButtonTest : public DialogTest {
 protected:
  // A frame of the button alone.
  void Step(CDialogButton& button) {
    // The mouse state has to be renewed before the button reads it, or the button would see the
    // last frame's input.
    Frame();
    button.Update();
  }
};

TEST_F(ButtonTest, AClickNeedsThePressAndTheReleaseOverTheButton) {
  CDialogButton yes(DIALOG_BUTTON_YES);
  yes.SetPosition(400, 300);
  yes.SetOffset(0, 0);
  const int x = yes.PointX(), y = yes.PointY();
  EXPECT_EQ(x, 400 - 76);  // the layout's offsets
  EXPECT_EQ(y, 300 - 24);

  // Pressed outside, released over: no click.
  MoveTo(100, 100);
  // The press begins off the button, so carrying the held pointer onto it must not arm it.
  Left(true);
  Step(yes);
  MoveTo(x, y);
  Step(yes);
  Left(false);
  Step(yes);
  EXPECT_FALSE(yes.IsClicked());

  // Pressed over, out and back with the button held, released over: a click.
  Left(true);
  // The pointer still rests on the button from the part above, so this press arms it.
  Step(yes);
  EXPECT_TRUE(yes.IsArmed());
  MoveTo(100, 100);
  Step(yes);
  EXPECT_TRUE(yes.IsArmed()) << "the held button keeps it armed";
  MoveTo(x, y);
  Step(yes);
  Left(false);
  Step(yes);
  EXPECT_TRUE(yes.IsClicked());
  // The click and the start of the flash come in the same update.
  EXPECT_EQ(yes.GetFlash(), CDialogButton::kFlashStart);
}

TEST_F(ButtonTest, LeavingResetsTheHoverCount) {
  CDialogButton row(DIALOG_BUTTON_OPTION, 1);
  row.SetPosition(400, 300);
  row.SetOffset(0, 0);
  MoveTo(row.PointX(), row.PointY());
  // The count rises by one for each frame under the pointer, so three steps give 3.
  for (int i = 0; i < 3; ++i) Step(row);
  EXPECT_EQ(row.GetHoverCounter(), 3);
  MoveTo(row.PointX(), row.PointY() + 100);
  Step(row);
  EXPECT_EQ(row.GetHoverCounter(), 0);
  MoveTo(row.PointX(), row.PointY());
  Step(row);
  EXPECT_EQ(row.GetHoverCounter(), 1) << "the glow fades in again from its first step";
}

TEST_F(ButtonTest, ButtonsShareOneTableWhileAnyLives) {
  // The count is shared by all buttons, so one left alive by another test would spoil the numbers
  // below.
  ASSERT_EQ(CDialogButton::LiveCount(), 0);
  // Loads add up over the whole run, so the test compares with this starting value.
  const int loads = CDialogButton::TableLoads();
  {
    CYesNoDialog first("Use it?", Recorder());
    CYesNoDialog second("And this?", Recorder());
    // Two dialogs with a Yes and a No each.
    EXPECT_EQ(CDialogButton::LiveCount(), 4);
    EXPECT_EQ(CDialogButton::TableLoads(), loads + 1) << "the second dialog does not load it again";
    ASSERT_NE(CDialogButton::SharedTable(), nullptr);
    EXPECT_EQ(CDialogButton::SharedTable()->GetCount(), 21);
  }
  // The table goes with the last button, so the next button has to load it again, the second load
  // since the start.
  EXPECT_EQ(CDialogButton::SharedTable(), nullptr);
  CDialogButton again(DIALOG_BUTTON_OK);
  EXPECT_EQ(CDialogButton::TableLoads(), loads + 2);
}

TEST_F(ButtonTest, TheHitTestFollowsTheMasksOpaquePixels) {
  CDialogButton ok(DIALOG_BUTTON_OK);
  ok.SetPosition(400, 300);
  ok.SetOffset(0, 0);
  const int x = ok.PointX(), y = ok.PointY();
  EXPECT_TRUE(ok.HitTestAt(x, y));
  // At mid height the button reaches 60 to the left, while one pixel further and 15 higher misses:
  // the mask decides, not the rectangle.
  EXPECT_TRUE(ok.HitTestAt(x - 60, y)) << "the left edge";
  EXPECT_FALSE(ok.HitTestAt(x - 61, y - 15)) << "inside the rectangle, outside the rounded corner";
  EXPECT_FALSE(ok.HitTestAt(x + 61, y + 15));
  EXPECT_FALSE(ok.HitTestAt(x, y + 40));
}

TEST_F(ButtonTest, ThePressFlashEndsWithinItsFrames) {
  struct Case {
    int kind, frames;
  };
  for (const Case c : {Case{DIALOG_BUTTON_OK, 8}, Case{DIALOG_BUTTON_NO, 8}, Case{DIALOG_BUTTON_OPTION, 4}}) {
    CDialogButton button(c.kind);
    button.SetPosition(400, 300);
    button.Press();
    std::vector<int> shown;
    int frames = 0;
    while (button.IsFlashing() && frames < 100) {
      // Draw moves the flash on, not Update, and it does so even without a target.
      button.Draw(frames % 2 == 0 ? &Back() : nullptr);  // drawn or not, the flash runs
      shown.push_back(CDialogButton::FlashFrame(button.GetFlash()));
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.kind;
    if (c.kind != DIALOG_BUTTON_OPTION) {
      // The picture steps through 0, 1 and 2, then holds 3 for the remaining five of the eight
      // frames.
      EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 3}));
    }
  }
}

// ---- the message dialog's frame ------------------------------------------------------------------

using FrameTest = DialogTest;

TEST_F(FrameTest, TheTransitionFallsBouncesAndRises) {
  std::vector<int> opening, closing;
  // The fade runs 224, 192, 160, 128: the frame comes down 150 a step and lands at 0. At 96, 64
  // and 32 it bounces up by 22, 32 and 22.
  for (int fade = 224; fade > 0; fade -= 32) opening.push_back(CDuelDialog::TransitionOffset(fade));
  // Closing starts at -1 and goes down by 32 to -225, eight values, with the frame rising faster
  // at each step.
  for (int fade = -1; fade > -256; fade -= 32) closing.push_back(CDuelDialog::TransitionOffset(fade));
  EXPECT_EQ(opening, (std::vector<int>{-450, -300, -150, 0, -22, -32, -22}));
  EXPECT_EQ(closing, (std::vector<int>{-1, -14, -49, -106, -181, -273, -378, -491}));
}

TEST_F(FrameTest, AnEmptyMessageStillShowsAFrame) {
  for (const bool buttons : {false, true}) {
    CDuelDialog dialog(Recorder());
    dialog.Init(std::string_view(""), buttons);
    EXPECT_EQ(dialog.GetMessage(), "<HR>");
    EXPECT_LE(dialog.GetTextHeight(), 1);
    // The rule's 1 and the 12 make 13, rounded up to 14; a button row adds 40. An even height
    // halves without a remainder when the buttons are placed.
    EXPECT_EQ(dialog.GetHeight(), 14 + (buttons ? 40 : 0)) << "one rule and 12, made even";
    EXPECT_EQ(dialog.GetWidth(), 420);
    Open(dialog);
    EXPECT_NE(Back().GetPixel(525, 300), 0u) << "the frame is drawn";
  }
}

TEST_F(FrameTest, ATextIdAndItsTextGiveTheSameDialog) {
  constexpr unsigned kEndTurn = 230;
  CYesNoDialog byText(card_get_dlg_text(kEndTurn), Recorder());
  Ticks(byText, 40);
  // The hash is taken now because the later dialog draws over the same surface.
  const std::uint64_t shown = HashSurfaceColours(Back());
  CDuelDialog byId(Recorder());
  // This dialog is never ticked; only its message and measurements are compared.
  byId.Init(kEndTurn, true);
  EXPECT_EQ(byId.GetMessage(), byText.GetMessage());
  EXPECT_EQ(byId.GetHeight(), byText.GetHeight());
  EXPECT_EQ(byId.GetTextWidth(), byText.GetTextWidth());
  // The temporary string is gone after this statement, so the frames drawn below match only if the
  // dialog doesn't depend on it any more.
  CYesNoDialog again(std::string(card_get_dlg_text(kEndTurn)), Recorder());
  Ticks(again, 40);
  EXPECT_EQ(HashSurfaceColours(Back()), shown);
}

TEST_F(FrameTest, ATransparentCornerLetsThePointerThrough) {
  CYesNoDialog dialog("Activate it?", Recorder());
  Open(dialog);
  const int left = dialog.GetCentreX() - dialog.GetWidth() / 2;
  const int top = dialog.GetCentreY() - dialog.GetHeight() / 2;
  EXPECT_TRUE(dialog.HitTest(dialog.GetCentreX(), top + 4));
  // The frame reaches past the dialog's width and height, so this point outside both is still on
  // its picture, but on a transparent part.
  EXPECT_FALSE(dialog.HitTest(left - 15, top - 11)) << "the frame's rounded corner";
  MoveTo(left - 15, top - 11);
  Frame();
  EXPECT_FALSE(dialog.Drag());
  // The same frame takes the pointer just above its centre, so the refusal before came from the
  // corner and not from the dialog's state.
  MoveTo(dialog.GetCentreX(), dialog.GetCentreY() - 5);
  Frame();
  EXPECT_TRUE(dialog.Drag());
}

}  // namespace
}  // namespace duel_screen
