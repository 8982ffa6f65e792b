// The two-card, coin-call and icon dialogs and the discard and ritual
// prompts: answers by mouse and keys, their blink before closing, the mends
// (picks capped, counts of 0), and golden frames of each shown, hovered and
// answered.
#include "duel_screen/windows/choice_dialogs.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "display/testing/golden_image.h"
#include "duel_screen/testing/mouse_player.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "duel_screen/windows/prompt_dialogs.h"
#include "duel_screen/windows/request_dialogs.h"
#include "engine/cards/card_db.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/list_moves.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/turn/phases.h"
#include "engine/flow/turn/requests.h"
#include "engine/state/board_lists.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using testing::DialogTest;
using testing::kKeyEnter;
using testing::kKeyLeft;
using testing::kKeyRight;

// Input set through MoveTo, Left and Key is picked up by the next Run, so each helper pairs a
// change of input with a frame. The dialogs hand their result to Recorder(), which files it in
// `answers`; a test that makes several dialogs clears that list between them.
class ChoiceDialogTest : public DialogTest {
 protected:
  void Run(CDuelComponent& window, int frames = 1) { RunScreen(window, frames); }
  void Show(CDuelComponent& window) {
    // The opening fade takes kFadeStart / kFadeStep frames, and IsShown must hold right after the
    // last of them. A failed ASSERT here leaves only this helper, and the calling test goes on.
    Run(window, CDuelComponent::kFadeStart / CDuelComponent::kFadeStep);
    ASSERT_TRUE(window.IsShown());
  }
  // A left press on a point (its frame), then the release.
  void Press(CDuelComponent& window, ScreenPoint at) {
    MoveTo(at.x, at.y);
    Left(true);
    Run(window);
    // The release is only set here and no frame runs after it, so a caller that presses again must
    // first Run once to let the dialog see the button up.
    Left(false);
  }
  // The key goes down for one frame and up for the next, so two taps of the same key count as two
  // presses.
  void TapKey(CDuelComponent& window, std::uint8_t key) {
    Key(key, true);
    Run(window);
    Key(key, false);
    Run(window);
  }
  // Frames until the window closes (hands its answer over); how many ran.
  int FramesToClose(CDuelComponent& window, int most = 60) {
    int frames = 0;
    // The cap stops the loop for a dialog that stays open. The count is then `most`, which fails a
    // comparison with the length of the blink.
    while (!window.IsClosed() && frames < most) {
      Run(window);
      ++frames;
    }
    return frames;
  }
  ScreenPoint PointerNow() const { return {Pointer().x, Pointer().y}; }

  // A monster of the card tables.
  int Monster() const { return card_number_to_index(engine::card::kNormalSorcerer650); }
};

// ---- the two cards -------------------------------------------------------------------------------

TEST_F(ChoiceDialogTest, EachCardAnswersItsPositionOnceItsBlinkHasRun) {
  for (int option : {0, 1}) {
    answers.clear();
    CTwoCardChoiceDialog dialog("Choose the battle position.", Monster(), true, {}, Recorder());
    EXPECT_FALSE(dialog.GetCard(0).IsAlive()) << "asleep until shown";
    Show(dialog);
    EXPECT_TRUE(dialog.GetCard(0).IsAlive());
    // One frame more than the glide has steps, so the pointer has arrived when its position is
    // read.
    Run(dialog, CCursorLayer::kGlideSteps + 1);
    EXPECT_EQ(PointerNow().x, dialog.CardPoint(0).x) << "the pointer glided onto the attack card";
    Press(dialog, dialog.CardPoint(option));
    // The card is picked by the press itself, before any frame has seen the release. The answer is
    // held back while the card blinks, so `answers` is still empty here.
    EXPECT_EQ(dialog.GetCard(option).GetAnimation(), kAnimBlink);
    EXPECT_TRUE(answers.empty());
    // The blink runs 16 frames: the answer follows once it has ended.
    EXPECT_EQ(FramesToClose(dialog), 16) << option;
    EXPECT_EQ(answers, std::vector<int>{option});
    EXPECT_FALSE(dialog.GetCard(option).IsAlive());
  }
}

TEST_F(ChoiceDialogTest, ASetSummonShowsTheDefenceCardFaceDown) {
  for (const bool faceUp : {true, false}) {
    // The engine's message gives 1 when the defence card shows its face.
    std::unique_ptr<CDuelDialog> made(MakeRequestDialog(
        DialogRequest{.kind = 6, .value = Monster(), .second = faceUp ? 1 : 0, .text = "Position?"}, {}, Recorder()));
    // The cast checks that a request of kind 6 really builds the two-card dialog. `made` keeps the
    // ownership.
    auto* dialog = dynamic_cast<CTwoCardChoiceDialog*>(made.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WordFaceUp(dialog->GetCard(0).GetPosition()));
    EXPECT_FALSE(WordDefence(dialog->GetCard(0).GetPosition()));
    EXPECT_TRUE(WordDefence(dialog->GetCard(1).GetPosition()));
    EXPECT_EQ(WordFaceUp(dialog->GetCard(1).GetPosition()), faceUp);
    // A face-up card rests at kAtRest, while a face-down one has a face value of 0.
    EXPECT_EQ(dialog->GetCard(1).GetFace(), faceUp ? CCardSprite::kAtRest : 0);
  }
}

TEST_F(ChoiceDialogTest, HoveringACardFocusesItAndShowsItInTheDetailWindow) {
  // The view and the list are declared ahead of the dialog because the services point at them, and
  // the dialog still uses the view while it is destroyed.
  SpriteView view;
  std::vector<int> shown;
  DialogServices services;
  services.sprites = &view;
  services.showCard = [&](int card) { shown.push_back(card); };
  {
    CTwoCardChoiceDialog dialog("Position?", Monster(), false, services, Recorder());
    Show(dialog);
    MoveTo(dialog.CardPoint(1).x, dialog.CardPoint(1).y);
    Run(dialog);
    EXPECT_EQ(view.focused, &dialog.GetCard(1));
    EXPECT_TRUE(view.focusFrozen);
    ASSERT_FALSE(shown.empty());
    // The dialog was made with false for the defence card's face, so hovering card 1 must report 0
    // and not give the monster's index away.
    EXPECT_EQ(shown.back(), 0) << "the face-down card shows its back";
    MoveTo(dialog.CardPoint(0).x, dialog.CardPoint(0).y);
    Run(dialog);
    EXPECT_EQ(shown.back(), Monster());
  }
  EXPECT_EQ(view.focused, nullptr) << "a dialog that goes takes its focus with it";
}

TEST_F(ChoiceDialogTest, TheCardKeysGlideAndDecideTakesTheCardUnderThePointer) {
  CTwoCardChoiceDialog dialog("Position?", Monster(), true, {}, Recorder());
  Show(dialog);
  TapKey(dialog, kKeyRight);
  // Enter acts on the card under the pointer and not on a separate selection, so the glide has to
  // finish before the key is tapped.
  Run(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(PointerNow().x, dialog.CardPoint(1).x);
  TapKey(dialog, kKeyEnter);
  FramesToClose(dialog);
  EXPECT_EQ(answers, std::vector<int>{1});
}

// ---- the coin ------------------------------------------------------------------------------------

TEST_F(ChoiceDialogTest, TheCoinCallClosesSixteenFramesAfterTheAnswer) {
  CCoinCallDialog dialog("Call the coin toss: heads or tails?", Recorder());
  Show(dialog);
  // The frame's transparent corner is no coin.
  const ScreenPoint tails = dialog.OptionPoint(1);
  MoveTo(tails.x - 23, tails.y - 23);
  Left(true);
  Run(dialog);
  Left(false);
  // The frame after the release gives a wrongly taken click the chance to show up before the
  // checks.
  Run(dialog);
  EXPECT_FALSE(dialog.IsAnswered());
  EXPECT_EQ(dialog.GetHovered(), -1);
  MoveTo(tails.x, tails.y);
  Run(dialog);
  EXPECT_EQ(dialog.GetHovered(), 1);
  Press(dialog, tails);
  // The choice is fixed in the frame of the press. The dialog then stays open for
  // kAnswerBlinkFrames more frames and hands the answer over as it closes.
  EXPECT_TRUE(dialog.IsAnswered());
  EXPECT_EQ(FramesToClose(dialog), kAnswerBlinkFrames);
  EXPECT_EQ(answers, std::vector<int>{1});
}

// ---- the icons -----------------------------------------------------------------------------------

TEST_F(ChoiceDialogTest, TypeIconKeysWrapAndNeverAnswerAlone) {
  CIconChoice20Dialog dialog("Declare a monster type.", Recorder());
  Show(dialog);
  Run(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(dialog.GetHovered(), 0) << "the pointer glided onto the first icon";
  // Off the icons (on the text), left goes to the last icon.
  MoveTo(dialog.GetCentreX(), dialog.GetCentreY() - dialog.GetHeight() / 2 + 12);
  // The point lies 12 below the dialog's top edge: with a centre y of 300 and a height of 200 it
  // would be 300 - 100 + 12 = 212.
  Run(dialog);
  EXPECT_EQ(dialog.GetHovered(), -1);
  TapKey(dialog, kKeyLeft);
  Run(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(dialog.GetHovered(), 19);
  // Icons count from 0 but type names from 1, so icon 19 carries name 20 and icon 0 carries name
  // 1.
  EXPECT_EQ(dialog.GetName(), card_get_type_name(20));
  // Right after the last icon wraps to the first.
  TapKey(dialog, kKeyRight);
  Run(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(dialog.GetHovered(), 0);
  EXPECT_EQ(dialog.GetName(), card_get_type_name(1));
  // Right from nothing hovered goes to the first icon too.
  MoveTo(dialog.GetCentreX(), dialog.GetCentreY() - dialog.GetHeight() / 2 + 12);
  Run(dialog);
  // With nothing hovered the index is -1. From there left went to 19 above, and right must go to
  // 0.
  TapKey(dialog, kKeyRight);
  Run(dialog, CCursorLayer::kGlideSteps + 1);
  EXPECT_EQ(dialog.GetHovered(), 0);
  // Decide off the icons answers nothing.
  MoveTo(dialog.GetCentreX(), dialog.GetCentreY() - dialog.GetHeight() / 2 + 12);
  Run(dialog);
  TapKey(dialog, kKeyEnter);
  // Twenty frames outlast the sixteen-frame blink, so an answer started by the Enter key would
  // have reached `answers` by now.
  Run(dialog, 20);
  EXPECT_FALSE(dialog.IsAnswered());
  EXPECT_TRUE(answers.empty());
}

TEST_F(ChoiceDialogTest, AClickOnATypeIconAnswersItsIndex) {
  CIconChoice20Dialog dialog("Declare a monster type.", Recorder());
  Show(dialog);
  Press(dialog, dialog.IconCentre(7));
  EXPECT_EQ(FramesToClose(dialog), kAnswerBlinkFrames);
  // The answer is the icon's index counted from 0, not the type number that card_get_type_name
  // takes.
  EXPECT_EQ(answers, std::vector<int>{7});
}

TEST_F(ChoiceDialogTest, TwoAttributePicksCloseWithBothBits) {
  // Icons 1, 3 and 4 allowed.
  CIconChoice6Dialog dialog("Declare two attributes.", 2, 0b011010, Recorder());
  Show(dialog);
  // A forbidden icon, an allowed one, the same again (no longer allowed).
  for (const auto& [icon, picked] : {std::pair{0, 0}, std::pair{3, 0b1000}, std::pair{3, 0b1000}}) {
    Press(dialog, dialog.IconCentre(icon));
    Run(dialog);
    // The picks are a bit mask with bit i for icon i. Icon 0 is not in the allowed mask and leaves
    // it at 0, icon 3 sets 0b1000, and the second click on icon 3 neither clears the bit nor
    // counts as another pick.
    EXPECT_EQ(dialog.GetPicked(), picked) << icon;
    EXPECT_FALSE(dialog.IsAnswered());
  }
  // Icon 1 is the second valid pick, which reaches the requested two, so the dialog is answered
  // without a separate confirmation.
  Press(dialog, dialog.IconCentre(1));
  EXPECT_TRUE(dialog.IsAnswered());
  EXPECT_EQ(FramesToClose(dialog), kAnswerBlinkFrames);
  // The answer is the mask of the picks, bits 1 and 3, whatever order they were clicked in.
  EXPECT_EQ(answers, std::vector<int>{0b1010});
}

TEST_F(ChoiceDialogTest, AttributePicksAreCappedAtTheAllowedIcons) {
  struct Case {
    // `picks` is the number asked for, `allowed` the mask of icons that may be chosen, and
    // `clicks` the number of clicks that should complete the dialog.
    int picks, allowed, clicks;
    bool shown;
  };
  // In the first case three picks are asked for but 0b000101 allows only icons 0 and 2, so two
  // clicks must be enough. The second case has no allowed icon and the third asks for no picks;
  // both would otherwise wait for a click that cannot come.
  for (const Case c : {Case{3, 0b000101, 2, true}, Case{1, 0, 0, false}, Case{0, 0b111111, 0, false}}) {
    answers.clear();
    CIconChoice6Dialog dialog("Declare attributes.", c.picks, c.allowed, Recorder());
    EXPECT_EQ(dialog.IsAlive(), c.shown) << c.picks << " " << c.allowed;
    if (!c.shown) {
      // No frame has run yet, so the answer must have come from the constructor.
      EXPECT_EQ(answers, std::vector<int>{0}) << "nothing to pick answers 0 at once";
      continue;
    }
    Show(dialog);
    // Clicks the allowed icons from the lowest up. The extra Run after each Press lets the dialog
    // see the release before the next one.
    for (int icon = 0, clicked = 0; icon < 6 && clicked < c.clicks; ++icon) {
      if (((c.allowed >> icon) & 1) == 0) continue;
      Press(dialog, dialog.IconCentre(icon));
      Run(dialog);
      ++clicked;
    }
    FramesToClose(dialog);
    // With the picks capped, each allowed icon ends up picked and the answer equals the allowed
    // mask, 0b000101 in the shown case.
    EXPECT_EQ(answers, std::vector<int>{c.allowed});
  }
}

// ---- the prompts ---------------------------------------------------------------------------------

TEST_F(ChoiceDialogTest, ADiscardPromptWithNothingLeftClosesAtItsFirstShownFrame) {
  int steps = 0;
  DialogServices services;
  // The comma expression counts the call and then returns 1, the result that ends the prompt. A
  // step that returns 0 keeps it open.
  services.discardStep = [&] { return ++steps, 1; };
  services.discardCount = [] { return 0; };
  CCardListDialog dialog("Choose the cards to discard.", services, Recorder());
  EXPECT_FALSE(dialog.IsBusy()) << "the board keeps the player's clicks";
  // Stops one frame short of the end of the fade. The step must not have been called yet, and the
  // single Run below is the first shown frame.
  Run(dialog, CDuelComponent::kFadeStart / CDuelComponent::kFadeStep - 1);
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(answers.empty());
  Run(dialog);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(answers, std::vector<int>{0});
}

TEST_F(ChoiceDialogTest, PromptsStepOnlyWhileTheCardsRest) {
  int left = 2;
  // The lambdas capture these variables by reference, so the test can change what the services
  // report while the dialog is running.
  bool busy = true;
  DialogServices services;
  services.spritesBusy = [&] { return busy; };
  services.ritualStep = [&] { return left == 0 ? 1 : 0; };
  services.ritualRemaining = [&] { return left; };
  CRitualDialog dialog("Offer monsters whose levels reach 4.", 4, services, Recorder());
  EXPECT_LT(dialog.GetCentreY(), CDuelDialog::kCentreY) << "it stands above the board's middle";
  Show(dialog);
  Run(dialog, 5);
  // From here the ritual step would report that it is done, so only the busy sprites can be
  // holding the prompt open.
  left = 0;
  Run(dialog, 5);
  EXPECT_TRUE(answers.empty()) << "no step while the cards move";
  busy = false;
  // One frame is enough once the cards rest, since the prompt asks again in each frame.
  Run(dialog);
  EXPECT_EQ(answers, std::vector<int>{0});
}

// ---- golden frames -------------------------------------------------------------------------------

TEST_F(ChoiceDialogTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_CHOICE_DIALOG_GOLDENS);
  // Shown with the pointer away, then hovered at `hover`, then just after a
  // press at `pick` (a prompt's press answers nothing).
  auto record = [&](CDuelComponent& dialog, const std::string& name, ScreenPoint hover, ScreenPoint pick) {
    MoveTo(700, 560);
    Run(dialog, 8 + 60);
    // While opening, a dialog may glide the pointer onto its first choice, so the pointer is moved
    // away again before the plain look is recorded.
    MoveTo(700, 560);
    Run(dialog, 2);
    goldens.Check(name + "_shown", Back());
    MoveTo(hover.x, hover.y);
    Run(dialog, 2);
    goldens.Check(name + "_hovered", Back());
    Press(dialog, pick);
    // Press has run one frame and these add three, well inside the sixteen-frame blink, so the
    // dialog is still on the screen with its answer marked.
    Run(dialog, 3);
    goldens.Check(name + "_answered", Back());
  };
  // Each dialog goes before the next is made: the tasks of one frame are
  // those of one dialog.
  {
    CTwoCardChoiceDialog cards("Choose the battle position.", Monster(), false, {}, Recorder());
    record(cards, "two_card", cards.CardPoint(0), cards.CardPoint(1));
  }
  {
    CCoinCallDialog coin("Call the coin toss: heads or tails?", Recorder());
    record(coin, "coin", coin.OptionPoint(0), coin.OptionPoint(1));
  }
  {
    CIconChoice20Dialog types("Declare a monster type.", Recorder());
    record(types, "icon20", types.IconCentre(12), types.IconCentre(3));
  }
  {
    // The mask allows all icons but 3, so both the hovered icon 2 and the picked icon 4 are valid.
    // One pick of two leaves this dialog open, and its last frame shows a first pick.
    CIconChoice6Dialog attributes("Declare two attributes.", 2, 0b110111, Recorder());
    record(attributes, "icon6", attributes.IconCentre(2), attributes.IconCentre(4));
  }
  DialogServices services;
  // Steps that return 0 keep both prompts open for all of their recorded frames, with three cards
  // or levels still reported as due.
  services.discardStep = [] { return 0; };
  services.discardCount = [] { return 3; };
  services.ritualStep = [] { return 0; };
  services.ritualRemaining = [] { return 3; };
  {
    CCardListDialog discard("Choose the cards to discard.", services, Recorder());
    record(discard, "discard", {525, 300}, {525, 300});
  }
  {
    CRitualDialog ritual("Offer monsters whose levels reach 5.", 5, services, Recorder());
    record(ritual, "ritual", {525, 150}, {525, 150});
  }
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}


// ---- the discard prompt through the scene --------------------------------------------------------

class ScenePromptTest : public ChoiceDialogTest {
 protected:
  void SetUp() override {
    // The base SetUp must come first, because the lines below use the harness and the lambda reads
    // the fake mouse.
    ChoiceDialogTest::SetUp();
    harness->humanInput = [this](engine::PlayerInput& input) {
      namespace button = engine::pointer_button;
      // Only the press and release of the current frame are passed on, not the held state, so one
      // click reaches the engine as one press and one release.
      input.buttons = static_cast<engine::u8>((mouse_->LeftPressed() ? button::kLeftPressed : 0) |
                                              (mouse_->LeftReleased() ? button::kLeftReleased : 0));
    };
  }
  // A frame of the main loop with the scene, the harness's pointer the
  // fake mouse's.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // Frame runs first and the position is copied right before the harness steps, so the engine
      // gets the pointer and the buttons of the same frame.
      Frame();
      int x = 0, y = 0;
      mouse_->GetPosition(&x, &y);
      harness->pointer = {x, y};
      harness->Step();
    }
  }
  // A click on the local hand's card at `index` as its sprite stands now.
  void ClickHandCard(int index) {
    const CCardSprite* sprite = harness->Scene()->GetSprites().GetSprite(0, kHand, index);
    ASSERT_NE(sprite, nullptr) << index;
    const ScreenPoint at = testing::VisibleCentre(*sprite);
    MoveTo(at.x, at.y);
    // The pointer rests on the card for a few frames before the press. Press and release then get
    // a step each, so that neither is missed.
    Step(3);
    Left(true);
    Step();
    Left(false);
    Step();
  }
};

TEST_F(ScenePromptTest, TheHumanDiscardsByClickingHandCards) {
  const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  ASSERT_TRUE(harness->StageBoard({deck, deck}));
  CDuelScene& scene = *harness->Scene();
  engine::Duel& duel = harness->Duel();
  // `human` is a reference into the running duel and changes with each step, which is why the
  // counts to compare with are copied out.
  const engine::PlayerBlock& human = duel.rec.player(0);
  const int handBefore = human.hand_count;
  // With three or more cards the last and the first are different ones, and the hand is not
  // emptied by the two discards.
  ASSERT_GE(handBefore, 3);
  const int graveBefore = human.graveyard_count;
  // A card's rule asks the human to discard two cards.
  engine::req_discard(duel, 0, 2, false, false);
  for (int i = 0; i < 10 && scene.GetCurrentDialog() == nullptr; ++i) Step();
  auto* prompt = dynamic_cast<CCardListDialog*>(scene.GetCurrentDialog());
  ASSERT_NE(prompt, nullptr) << "the discard request opened the discard prompt";
  Step(20);
  EXPECT_TRUE(prompt->IsShown());
  EXPECT_FALSE(scene.IsDialogBusy()) << "the board keeps the clicks";
  // The request counts the cards still owed: 2 here, and 0 once both have gone.
  EXPECT_EQ(engine::req_dialog_count(duel), 2);

  // The hand's last card, then its first.
  std::vector<int> discarded;
  // Taking the last card first leaves index 0 in place. With five cards the clicks go to index 4
  // and then to index 0 of the remaining four.
  for (const int index : {handBefore - 1, 0}) {
    // The card's identity is read before the click, because the slot may hold another card or none
    // afterwards.
    discarded.push_back(engine::card_word_index(human.hand[static_cast<std::size_t>(index)]));
    const int hand = human.hand_count;
    ClickHandCard(index);
    for (int i = 0; i < 120 && human.hand_count == hand; ++i) Step();
    EXPECT_EQ(human.hand_count, hand - 1) << "the clicked card went";
    Step(40);  // the sprites settle
  }
  for (int i = 0; i < 120 && scene.GetCurrentDialog() != nullptr; ++i) Step();
  EXPECT_EQ(scene.GetCurrentDialog(), nullptr) << "the prompt closed once both were discarded";
  EXPECT_EQ(human.hand_count, handBefore - 2);
  // This has to be an ASSERT, as the loop below reads the two graveyard slots that start at
  // graveBefore.
  ASSERT_EQ(human.graveyard_count, graveBefore + 2);
  for (std::size_t k = 0; k < discarded.size(); ++k) {
    // Discards are appended in the order of the clicks: with graveBefore at 0, the hand's former
    // last card is in slot 0 and its first card in slot 1.
    EXPECT_EQ(engine::card_word_index(human.graveyard[static_cast<std::size_t>(graveBefore) + k]), discarded[k]) << k;
  }
  EXPECT_EQ(engine::req_dialog_count(duel), 0);
}

TEST_F(ScenePromptTest, OverTheHandLimitTheHumanDiscardsDownToSix) {
  const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  ASSERT_TRUE(harness->StageBoard({deck, deck}));
  CDuelScene& scene = *harness->Scene();
  engine::Duel& duel = harness->Duel();
  const engine::PlayerBlock& human = duel.rec.player(0);
  // A card's rule draws the human two more cards: eight in the hand.
  const int target = engine::kHandLimit + 2;
  // Only the difference is drawn, so the hand reaches eight whatever its size: a hand of six draws
  // two.
  engine::loc_draw(duel, 0, target - human.hand_count);
  for (int i = 0; i < 200 && human.hand_count < target; ++i) Step();
  ASSERT_EQ(human.hand_count, target);
  Step(60);
  // The end phase, picked on the phase indicator.
  constexpr ScreenPoint kEndButton{216, 438};
  MoveTo(kEndButton.x, kEndButton.y);
  Step(2);
  // The phase indicator is pressed through the harness's own flag, set for exactly one step, while
  // the hand cards below are clicked with the fake mouse.
  harness->leftPressed = true;
  Step();
  harness->leftPressed = false;
  for (int i = 0; i < 300 && scene.GetCurrentDialog() == nullptr; ++i) Step();
  CDuelComponent* prompt = scene.GetCurrentDialog();
  ASSERT_NE(dynamic_cast<CCardListDialog*>(prompt), nullptr) << "the end phase asked for the discards";
  Step(20);
  for (int k = 0; k < 2; ++k) {
    const int hand = human.hand_count;
    ClickHandCard(0);
    for (int i = 0; i < 120 && human.hand_count == hand; ++i) Step();
    ASSERT_EQ(human.hand_count, hand - 1) << k;
    // After the first discard the very same dialog object must still be up. After the second it
    // may already have closed, so that pass asks nothing of it.
    EXPECT_EQ(scene.GetCurrentDialog(), k == 0 ? prompt : scene.GetCurrentDialog()) << "one prompt for the request";
    Step(40);
  }
  // The prompt closes, the turn goes to the CPU with six cards in the hand.
  for (int i = 0; i < 600 && duel.rec.turn_player() == 0; ++i) Step();
  EXPECT_EQ(duel.rec.turn_player(), 1);
  EXPECT_EQ(human.hand_count, engine::kHandLimit);
}

TEST_F(ScenePromptTest, TheActionMenuIsThePointersShape) {
  const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  ASSERT_TRUE(harness->StageBoard({deck, deck}));
  engine::ScreenPort& port = harness->Scene()->GetScreenPort();
  port.show_action_menu(engine::ACT_SUMMON);
  // The port changes the pointer's shape override at once, so no step is needed between the call
  // and the check. Each action maps to its own cursor slot.
  EXPECT_EQ(CCursorLayer::SlotFor(layer_->GetShapeOverride(), 0), 21);
  port.show_action_menu(engine::ACT_OWN_SET);
  EXPECT_EQ(CCursorLayer::SlotFor(layer_->GetShapeOverride(), 0), 32);
  port.hide_action_menu();
  // An override of 0 means that no menu shape is set.
  EXPECT_EQ(layer_->GetShapeOverride(), 0);
}

}  // namespace
}  // namespace duel_screen
