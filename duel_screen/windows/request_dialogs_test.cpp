// The OK, yes/no and option dialogs: mouse, keys, the right-button skip,
// golden frames, and the engine's message event answered through the scene.
#include "duel_screen/windows/request_dialogs.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "display/testing/golden_image.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "sim/duel_sim.h"

#include <typeinfo>

namespace duel_screen {
namespace {

using testing::DialogTest;
using testing::kKeyDown;
using testing::kKeyEnter;
using testing::kKeyEscape;
using testing::kKeyLeft;
using testing::kKeyRight;

constexpr const char* kQuestion = "Activate <FONT color=\"#ffff00\">Ember Wyrm</FONT>'s effect?";
// Four lines: the heading and three options. Three rows cover the last three, so row 0 is "Draw a
// card".
constexpr const char* kThreeWays = "Choose an effect:<BR>Draw a card<BR>Gain 500 life points<BR>Destroy a spell";

// Drives a single dialog without the scene. The answers handed to Recorder() pile up in `answers`,
// so a test that builds several dialogs clears it in between.
class RequestDialogTest : public DialogTest {
 protected:
  // A key pressed for one frame of the window, then let go.
  void TapKey(CDuelComponent& window, std::uint8_t key) {
    // The release gets a frame of its own, so tapping the same key again counts as a new press.
    Key(key, true);
    Tick(window);
    Key(key, false);
    Tick(window);
  }
  // A click of the left button on a point, a frame each for the press and
  // the release.
  void Click(CDuelComponent& window, int x, int y) {
    // The pointer moves before the press because a button needs both the press and the release
    // over it.
    MoveTo(x, y);
    Left(true);
    Tick(window);
    Left(false);
    Tick(window);
  }
  void ClickButton(CDuelComponent& window, const CDialogButton& button) {
    Click(window, button.PointX(), button.PointY());
  }
  // Frames until the window is dead; how many ran.
  int RunOut(CDuelComponent& window, int most = 60) {
    // The limit ends the loop for a window that never dies, so a broken close fails a test instead
    // of hanging it. A window already dead gives 0.
    int frames = 0;
    while (window.IsAlive() && frames < most) {
      Tick(window);
      ++frames;
    }
    return frames;
  }
};

TEST_F(RequestDialogTest, TheOkButtonAnswersOneOnceItsFlashHasRun) {
  COkDialog dialog("You drew a card.", Recorder());
  Open(dialog);
  // The second tick of the click records the answer, but the OK button's flash lasts 8 draws and
  // the close waits for it.
  ClickButton(dialog, dialog.GetButton());
  EXPECT_TRUE(dialog.IsAnswered());
  EXPECT_TRUE(answers.empty()) << "the flash still runs";
  RunOut(dialog);
  EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(RequestDialogTest, YesAndNoByMouse) {
  for (const int wanted : {1, 0}) {
    answers.clear();
    CYesNoDialog dialog(kQuestion, Recorder());
    Open(dialog);
    ClickButton(dialog, wanted == 1 ? dialog.GetYes() : dialog.GetNo());
    RunOut(dialog);
    EXPECT_EQ(answers, std::vector<int>{wanted});
  }
}

TEST_F(RequestDialogTest, KeysGlideThePointerAndDecidePressesWhatItRestsOn) {
  CYesNoDialog dialog(kQuestion, Recorder());
  Open(dialog);
  // One tick more than the glide has steps, so the pointer has arrived before its place is
  // checked.
  Ticks(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(Pointer().x, dialog.GetYes().PointX()) << "shown: the pointer glides to yes";
  TapKey(dialog, kKeyRight);
  Ticks(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(Pointer().x, dialog.GetNo().PointX());
  EXPECT_TRUE(dialog.GetNo().IsHovered());
  TapKey(dialog, kKeyEnter);
  // The click state is still set here because the flash is running; the answer itself follows in
  // RunOut.
  EXPECT_TRUE(dialog.GetNo().IsClicked());
  RunOut(dialog);
  EXPECT_EQ(answers, std::vector<int>{0});

  answers.clear();
  COkDialog ok("The chain has resolved.", Recorder());
  Open(ok);
  // No wait for the glide is needed: the OK dialog presses its only button without asking where
  // the pointer is.
  TapKey(ok, kKeyEnter);
  RunOut(ok);
  EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(RequestDialogTest, AQuestionRestsOnYesUnlessItsYesCannotBeTakenBack) {
  // The surrender question rests on No: the pointer glides there, and a
  // decide with the pointer on neither button answers no.
  struct Case {
    int second;  // the request's value: nonzero rests on No
    bool restsOnNo;
    int restingAnswer;
  };
  // A `second` of 0 rests on Yes and answers 1; a `second` of 1 rests on No and answers 0.
  for (const Case c : {Case{0, false, 1}, Case{1, true, 0}}) {
    SCOPED_TRACE(c.second);
    for (const bool pointerAway : {false, true}) {
      answers.clear();
      const DialogRequest request{.kind = 1, .value = 0, .second = c.second, .text = kQuestion};
      CLinkedPtr<CDuelDialog> made(MakeRequestDialog(request, DialogServices{}, Recorder()));
      // A cast to a reference throws when the factory built another class, so the test fails here
      // rather than going on with a null pointer.
      auto& dialog = dynamic_cast<CYesNoDialog&>(*made);
      EXPECT_EQ(dialog.RestsOnNo(), c.restsOnNo);
      Open(dialog);
      Ticks(dialog, CCursorLayer::kGlideSteps + 1);
      const CDialogButton& resting = c.restsOnNo ? dialog.GetNo() : dialog.GetYes();
      EXPECT_EQ(Pointer().x, resting.PointX()) << "shown: the pointer glides to the resting button";
      EXPECT_EQ(Pointer().y, resting.PointY());
      if (pointerAway) {
        // This point is off both buttons, so decide has to fall back on the resting one.
        MoveTo(5, 5);
        Tick(dialog);
      }
      TapKey(dialog, kKeyEnter);
      RunOut(dialog);
      EXPECT_EQ(answers, std::vector<int>{c.restingAnswer}) << (pointerAway ? "pointer away" : "pointer resting");
    }
  }
  // The other button under the pointer is the one decide presses.
  answers.clear();
  CYesNoDialog surrender("Do you surrender the duel?", Recorder(), true);
  Open(surrender);
  Ticks(surrender, CCursorLayer::kGlideSteps + 1);
  // Left carries the pointer from No to Yes. Yes is now the hovered other button, so decide
  // answers 1 although the dialog rests on No.
  TapKey(surrender, kKeyLeft);
  Ticks(surrender, CCursorLayer::kGlideSteps + 1);
  EXPECT_TRUE(surrender.GetYes().IsHovered());
  TapKey(surrender, kKeyEnter);
  RunOut(surrender);
  EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(RequestDialogTest, ARightClickOrCancelAnswersNo) {
  for (const bool byKey : {false, true}) {
    answers.clear();
    CYesNoDialog dialog(kQuestion, Recorder());
    Open(dialog);
    if (byKey) {
      TapKey(dialog, kKeyEscape);
    } else {
      Right(true);
      // The press alone does nothing; the cancel is taken on the release, in the second tick.
      Tick(dialog);
      Right(false);
      Tick(dialog);
    }
    EXPECT_EQ(answers, std::vector<int>{0}) << "at once, without waiting";
    // A bound rather than an exact count, since TapKey runs one more tick after the key press has
    // already closed the dialog.
    EXPECT_LE(RunOut(dialog), CDuelComponent::kFadeStart / CDuelComponent::kFadeStep) << "then it fades out";
  }
}

TEST_F(RequestDialogTest, AHeldRightButtonSkipsQuestionsThatAllowIt) {
  Right(true);
  // Nine frames is the first count above the 8-frame hold.
  for (int i = 0; i < 9; ++i) Frame();
  struct Case {
    int kind, value;
    bool skipped;
    int answer;
  };
  // Kinds 1 and 12 both build a yes/no dialog and answer 0. Kind 3 is skipped only with a default,
  // here 2; kind 2 and the OK message are always shown.
  for (const Case c : {Case{1, 0, true, 0}, Case{12, 0, true, 0}, Case{3, 2, true, 2}, Case{3, -1, false, 0},
                       Case{2, -1, false, 0}, Case{0, 0, false, 0}}) {
    answers.clear();
    CLinkedPtr<CDuelDialog> dialog(MakeRequestDialog(c.kind, kThreeWays, c.value, Recorder()));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(!dialog->IsAlive(), c.skipped) << "kind " << c.kind;
    if (c.skipped) {
      // No tick has run yet, so an answer here can only have come from the constructor.
      EXPECT_EQ(answers, std::vector<int>{c.answer}) << "answered as it is built";
    }
    if (!c.skipped) {
      EXPECT_TRUE(answers.empty()) << "kind " << c.kind;
    }
  }
}

TEST_F(RequestDialogTest, TheRightClickThatAskedTheQuestionDoesNotAnswerIt) {
  // The click ends the phase in the engine's tick; the question is built a
  // tick or two later while the button is still down.
  Right(true);
  // Three held frames are well below the hold, so the constructor leaves the question open.
  for (int i = 0; i < 3; ++i) Frame();
  CYesNoDialog dialog("End your turn?", Recorder());
  EXPECT_TRUE(dialog.IsAlive());
  Right(false);
  // The release falls in the fade-in, when the window does not take the pointer, so it never gets
  // to the cancel check.
  Tick(dialog);
  Open(dialog);
  EXPECT_TRUE(answers.empty()) << "the release before the dialog was shown answers nothing";
}

TEST_F(RequestDialogTest, EveryKindBuildsItsDialog) {
  struct Case {
    int kind;
    const char* type;
  };
  for (const Case c : {Case{0, "COkDialog"}, Case{1, "CYesNoDialog"}, Case{2, "COptionDialog"},
                       Case{3, "COptionDialog"}, Case{4, "CIconChoice20Dialog"}, Case{5, "CIconChoice6Dialog"},
                       Case{6, "CTwoCardChoiceDialog"}, Case{7, "CCoinCallDialog"}, Case{8, "CCardListDialog"},
                       Case{9, "CRitualDialog"}, Case{12, "CYesNoDialog"}}) {
    // Nonzero values give each kind something to ask. Kind 5, for one, needs a pick and a mask
    // with an attribute in it; a dialog with nothing to ask is built dead and would fail the check
    // for life below.
    const DialogRequest request{.kind = c.kind, .value = 1, .second = 1, .text = "?"};
    std::unique_ptr<CDuelDialog> dialog(MakeRequestDialog(request, {}, Recorder()));
    ASSERT_NE(dialog, nullptr) << c.kind;
    // typeid of a reference to a polymorphic class gives the type of the object behind it, not
    // CDuelDialog.
    const CDuelDialog& made = *dialog;
    // What name() returns depends on the compiler and may carry extra characters, so the class
    // name is searched for within it.
    EXPECT_NE(std::string(typeid(made).name()).find(c.type), std::string::npos) << c.kind;
    EXPECT_TRUE(dialog->IsAlive()) << c.kind;
  }
  EXPECT_TRUE(answers.empty());
}

TEST_F(RequestDialogTest, OptionsWithoutADefaultIgnoreRightClicksAndCancel) {
  COptionDialog two("Which one?<BR>Attack<BR>Defence", 2, -1, Recorder());
  Open(two);
  // With a default of -1 the dialog doesn't even look for a cancel, so neither the click nor the
  // key below closes it.
  Right(true);
  Tick(two);
  Right(false);
  Tick(two);
  TapKey(two, kKeyEscape);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(two.IsAnswered());

  // The same right click on a dialog with a default of 2 answers 2, with no flash to wait for.
  COptionDialog three(kThreeWays, 3, 2, Recorder());
  Open(three);
  Right(true);
  Tick(three);
  Right(false);
  Tick(three);
  EXPECT_EQ(answers, std::vector<int>{2});
}

TEST_F(RequestDialogTest, OptionRowsByMouseAndKeys) {
  COptionDialog dialog(kThreeWays, 3, -1, Recorder());
  ASSERT_EQ(dialog.GetRowCount(), 3);
  // Neighbouring rows lie one pitch apart, so each stays over its own line of text.
  EXPECT_EQ(dialog.GetRow(1).PointY() - dialog.GetRow(0).PointY(), COptionDialog::kRowPitch);
  Open(dialog);
  Ticks(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(Pointer().y, dialog.GetRow(0).PointY()) << "shown: the pointer glides to the first row";
  TapKey(dialog, kKeyDown);
  TapKey(dialog, kKeyDown);
  TapKey(dialog, kKeyDown);  // not below the last row
  Ticks(dialog, CCursorLayer::kGlideSteps + 1);
  // Three taps from row 0 of three: the cursor goes to 1, then 2, and the third tap leaves it
  // there.
  EXPECT_EQ(dialog.GetCursor(), 2);
  EXPECT_EQ(Pointer().y, dialog.GetRow(2).PointY());
  TapKey(dialog, kKeyEnter);
  RunOut(dialog);
  EXPECT_EQ(answers, std::vector<int>{2});

  answers.clear();
  COptionDialog again(kThreeWays, 3, -1, Recorder());
  Open(again);
  ClickButton(again, again.GetRow(1));
  // No cursor key was used: the pointer over the row moved the cursor.
  EXPECT_EQ(again.GetCursor(), 1);
  const int frames = RunOut(again);
  EXPECT_EQ(answers, std::vector<int>{1});
  EXPECT_LE(frames, 4 + 1 + 8) << "the row's flash, the close and the fade-out";
}

// ---- golden frames -------------------------------------------------------------------------------

TEST_F(RequestDialogTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_DIALOG_GOLDENS);
  auto record = [&](CDuelComponent& dialog, const std::string& name, const CDialogButton& pick) {
    // A fixed starting point gives the same glide and the same hover on each run, which the stored
    // hashes depend on.
    MoveTo(700, 560);
    // The dialog isn't opened first, so three ticks land inside its eight-frame fade-in.
    Ticks(dialog, 3);
    goldens.Check(name + "_opening", Back());
    Ticks(dialog, 5 + 60);  // shown, the pointer on the first button, the text typed out
    goldens.Check(name + "_shown", Back());
    ClickButton(dialog, pick);
    // The click has used two ticks already, so this catches the button during its flash.
    Ticks(dialog, 2);
    goldens.Check(name + "_pressed", Back());
    while (!dialog.IsClosed()) Tick(dialog);
    Ticks(dialog, 3);
    goldens.Check(name + "_closing", Back());
  };
  COkDialog ok("You take battle damage.<BR>Click OK to go on.", Recorder());
  record(ok, "ok", ok.GetButton());
  CYesNoDialog yesNo(kQuestion, Recorder());
  record(yesNo, "yes_no", yesNo.GetNo());
  COptionDialog option(kThreeWays, 3, -1, Recorder());
  record(option, "option", option.GetRow(1));
  // Mismatches are collected and reported together, so one changed frame doesn't hide the others.
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

// ---- through the scene ---------------------------------------------------------------------------

class SceneDialogTest : public RequestDialogTest {
 protected:
  // A frame of the main loop with the scene.
  void Step() {
    // Input is brought up to date first, so the scene sees this frame's mouse and keys.
    Frame();
    harness->Step();
  }
  bool EventRunning() { return (harness->Duel().rec.events.play_step & engine::play_step::kRunning) != 0; }

  // Plays a message event of a dialog kind and answers it with a click on
  // the button `pick` gives; the engine's answer.
  int AnswerMessage(int kind, int text, const std::function<const CDialogButton&(CDuelComponent&)>& pick) {
    const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
    EXPECT_TRUE(harness->StageBoard({deck, deck}));
    CDuelScene& scene = *harness->Scene();
    engine::Duel& duel = harness->Duel();
    // A value none of these tests expects. It must be 0 once the dialog is up, which shows that a
    // stale answer is cleared before the question is asked.
    duel.rec.ui_answer = 9;
    engine::evt_post(duel, engine::event_code_word(engine::EVT_MESSAGE, 0), static_cast<engine::u16>(kind),
                     static_cast<engine::u16>(text), 0xFFFF);
    for (int i = 0; i < 10 && scene.GetCurrentDialog() == nullptr; ++i) Step();
    CDuelComponent* dialog = scene.GetCurrentDialog();
    // With no dialog the -1 fails the caller's comparison, and nothing below touches a null
    // pointer.
    if (dialog == nullptr) return -1;
    EXPECT_EQ(duel.rec.ui_answer, 0);
    // Twenty steps outlast the eight-frame fade-in, so the dialog takes the click that follows.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(EventRunning());
    const CDialogButton& button = pick(*dialog);
    MoveTo(button.PointX(), button.PointY());
    Left(true);
    Step();
    Left(false);
    Step();
    EXPECT_TRUE(dialog->IsAnswered());
    // The handler waits while the dialog lives, fading out included.
    int frames = 0;
    // The pointer is tested before the dialog's life is asked about, and the count of 60 ends the
    // wait if the dialog never goes.
    while (scene.GetCurrentDialog() != nullptr && scene.IsDialogAlive() && frames++ < 60) {
      EXPECT_TRUE(EventRunning());
      Step();
    }
    EXPECT_FALSE(scene.IsDialogAlive());
    // The handler needs one more step after the dialog's death to notice it and finish.
    Step();
    EXPECT_FALSE(EventRunning()) << "the handler finished once the dialog was gone";
    EXPECT_EQ(scene.GetCurrentDialog(), nullptr) << "the scene dropped the dead dialog";
    return duel.rec.ui_answer;
  }
};

// Yes is the telling choice: its 1 differs from the cleared value of 0, so a lost answer can't
// pass.
TEST_F(SceneDialogTest, AYesNoMessageTakesTheClickedButtonsAnswer) {
  EXPECT_EQ(AnswerMessage(1, 230, [](CDuelComponent& d) -> const CDialogButton& {
              return dynamic_cast<CYesNoDialog&>(d).GetYes();
            }),
            1);
}

TEST_F(SceneDialogTest, AMessageIsAnsweredWithItsOkButton) {
  EXPECT_EQ(AnswerMessage(0, 185, [](CDuelComponent& d) -> const CDialogButton& {
              return dynamic_cast<COkDialog&>(d).GetButton();
            }),
            1);
}

TEST_F(SceneDialogTest, AnOptionMessageTakesTheClickedRow) {
  EXPECT_EQ(AnswerMessage(3, 229, [](CDuelComponent& d) -> const CDialogButton& {
              // Rows count from 0, so this is the second option and the engine receives 1.
              return dynamic_cast<COptionDialog&>(d).GetRow(1);
            }),
            1);
}

}  // namespace
}  // namespace duel_screen
