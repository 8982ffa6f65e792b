// The zone card-list window: its layout by the list's length, picks tagged in
// order and unpicked without gaps, the kinds' finishing rules, the face-down
// list, the wheel only over the window, the graveyard view through the scene
// zooming out of its pile and back, and golden frames.
#include "duel_screen/windows/zone_list_window.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "display/testing/golden_image.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "engine/actions/list_moves.h"
#include "engine/cards/card_db.h"
#include "engine/flow/card_choice.h"
#include "engine/state/board_lists.h"
#include "sim/duel_sim.h"

namespace duel_screen {
namespace {

using testing::DialogTest;

class ZoneListTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
    ASSERT_TRUE(harness->StageBoard({deck, deck}));
  }
  engine::Duel& Duel() { return harness->Duel(); }
  SpriteView& View() { return harness->Scene()->GetSprites().View(); }

  // The choice list of a kind for the local side: `count` cards of `owner`'s
  // deck, as if taken from the graveyard.
  void Fill(int kind, int count, int owner = 0) {
    engine::ChoiceList& list = Duel().rec.choice_list;
    list = engine::ChoiceList{};
    list.header = static_cast<engine::u16>(kind << 1);
    const engine::PlayerBlock& from = Duel().rec.player(owner);
    ASSERT_LE(count, from.deck_count);
    for (int i = 0; i < count; ++i) {
      list.entries[static_cast<std::size_t>(i)] = from.deck[static_cast<std::size_t>(i)];
      list.entry_tags[static_cast<std::size_t>(i)] = engine::CHOICE_PILE_GRAVEYARD;
    }
    list.count = static_cast<engine::u32>(count);
  }
  std::unique_ptr<CZoneListWindow> Make(int kind, int count, int side = 0) {
    Fill(kind, count);
    return std::make_unique<CZoneListWindow>(&Duel(), View(), side, kind, Recorder(), [this] { ++holdResets; });
  }
  void Run(CZoneListWindow& window, int frames = 1) { RunScreen(window, frames); }
  void Show(CZoneListWindow& window) {
    Run(window, CDuelComponent::kFadeStart / CDuelComponent::kFadeStep);
    ASSERT_TRUE(window.IsShown());
  }
  // A click on a slot, then frames for its blink (a blinking card takes no
  // click).
  void ClickSlot(CZoneListWindow& window, int slot) {
    const ScreenPoint p = window.GetSlotPoint(slot);
    MoveTo(p.x, p.y);
    Run(window);
    Left(true);
    Run(window);
    Left(false);
    Run(window, 12);
  }
  void RightClick(CZoneListWindow& window) {
    Right(true);
    Run(window);
    Right(false);
    Run(window);
  }
  void Wheel(int steps) { Send(os::kMsgMouseWheel, static_cast<std::uint64_t>(static_cast<std::uint16_t>(steps * 120)) << 16); }
  // Frames until the window has answered and closed (the blink runs first).
  void Settle(CZoneListWindow& window) {
    for (int i = 0; i < 60 && !window.IsClosed(); ++i) Run(window);
  }
  int Tag(int index) { return engine::choice_tag(Duel(), index); }

  int holdResets = 0;
};

TEST_F(ZoneListTest, TheLengthChoosesTheFrameAndTheBar) {
  struct Case {
    int count;
    bool bar;
    int maximum;
    int sprites;
  };
  for (const Case c : {Case{3, false, 0, 3}, Case{5, false, 0, 5}, Case{6, true, 1, 5}, Case{12, true, 7, 5}}) {
    auto window = Make(3, c.count);
    EXPECT_EQ(window->GetScrollBar().IsBarEnabled(), c.bar) << c.count;
    EXPECT_EQ(window->GetFrameImage(), c.bar ? 1 : 0) << c.count;
    if (c.bar) {
      EXPECT_EQ(window->GetScrollBar().GetMinimum(), 0);
      EXPECT_EQ(window->GetScrollBar().GetMaximum(), c.maximum) << c.count;
    }
    int sprites = 0;
    for (int slot = 0; slot < CZoneListWindow::kSlots; ++slot) sprites += window->GetSlotSprite(slot) != nullptr;
    EXPECT_EQ(sprites, c.sprites) << c.count;
    EXPECT_GT(window->GetWidth(), 5 * CZoneListWindow::kSlotPitch) << "the frame picture gives the size";
    // Five slots 64 pixels apart about the centre.
    EXPECT_EQ(window->GetSlotPoint(4).x - window->GetSlotPoint(0).x, 4 * CZoneListWindow::kSlotPitch);
    EXPECT_EQ(window->GetSlotPoint(2).x, window->GetCentreX());
  }
}

TEST_F(ZoneListTest, PicksAreTaggedInOrderAndUnpickingKeepsThemGapless) {
  // Kind 9: exactly three cards.
  auto window = Make(9, 5);
  Show(*window);
  ClickSlot(*window, 0);  // X
  ClickSlot(*window, 2);  // Y
  EXPECT_EQ(Tag(0), 1);
  EXPECT_EQ(Tag(2), 2);
  ClickSlot(*window, 0);  // X again: unpicked, Y moves up
  EXPECT_EQ(Tag(0), 0);
  EXPECT_EQ(Tag(2), 1);
  EXPECT_EQ(window->GetPicks(), 1);
  ClickSlot(*window, 4);
  EXPECT_EQ(Tag(4), 2) << "the next pick takes the next number";
  ClickSlot(*window, 0);
  EXPECT_EQ(Tag(0), 3);
  Settle(*window);
  EXPECT_EQ(answers, std::vector<int>{3});

  // X, Y, Z in a row.
  answers.clear();
  auto again = Make(9, 5);
  Show(*again);
  for (const int slot : {3, 1, 4}) ClickSlot(*again, slot);
  Settle(*again);
  EXPECT_EQ(answers, std::vector<int>{3});
  EXPECT_EQ(Tag(3), 1);
  EXPECT_EQ(Tag(1), 2);
  EXPECT_EQ(Tag(4), 3);
}

TEST_F(ZoneListTest, EachKindFinishesAsItSays) {
  struct Case {
    int kind;
    int count;
    std::vector<int> clicks;  // slots; -1 a right click
    std::vector<int> answers;
  };
  const std::vector<Case> cases = {
      {3, 4, {0, 1, -1}, {0}},          // looking only: clicks pick nothing, a right click closes with 0
      {6, 4, {-1, 2}, {2}},              // one pick: the entry's index
      {40, 6, {3}, {3}},                 // kind 40 too
      {24, 4, {-1, 1}, {1}},             // up to one: a right click before a pick does nothing
      {25, 4, {0, -1}, {1}},             // up to two: a right click after a pick finishes
      {10, 4, {0, 1, 2, 3}, {4}},        // four exactly
      {20, 3, {0, 1, 2}, {3}},           // fourteen asked of three entries: all three
      {7, 4, {-1, -1}, {}},              // an exact pick ignores right clicks
  };
  for (const Case& c : cases) {
    answers.clear();
    auto window = Make(c.kind, c.count);
    Show(*window);
    for (const int click : c.clicks) {
      if (click < 0) {
        RightClick(*window);
      } else {
        ClickSlot(*window, click);
      }
    }
    Settle(*window);
    EXPECT_EQ(answers, c.answers) << "kind " << c.kind;
    if (c.kind == 6 || c.kind == 40) {
      EXPECT_EQ(Duel().rec.choice_list.cursor, c.answers[0]) << "kind " << c.kind;
    }
  }
}

TEST_F(ZoneListTest, TheOtherSidesFaceDownListShowsBacksWithoutStats) {
  Fill(41, 4, 1);
  CZoneListWindow window(&Duel(), View(), 0, 41, Recorder());
  EXPECT_EQ(window.GetSide(), 1) << "kind 41 lists the other side's cards";
  EXPECT_TRUE(window.FaceDownList());
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_FALSE(WordFaceUp(window.GetSlotSprite(slot)->GetPosition())) << slot;
    EXPECT_FALSE(window.ShowsStats(slot)) << slot;
  }
  // The same cards listed face up show a monster's ATK and DEF.
  auto faceUp = Make(40, 4);
  bool anyStats = false;
  for (int slot = 0; slot < 4; ++slot) anyStats |= faceUp->ShowsStats(slot);
  EXPECT_EQ(anyStats, true) << "the test deck starts with a monster among its first four cards";
  Show(window);
  ClickSlot(window, 1);
  Settle(window);
  EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(ZoneListTest, TheWheelScrollsOnlyOverTheWindow) {
  auto window = Make(3, 9);
  Show(*window);
  MoveTo(40, 40);  // the left column, outside the window
  Wheel(-1);
  Run(*window);
  EXPECT_EQ(window->GetScrollPos(), 0);
  EXPECT_NE(mouse_->GetWheelDelta(), 0) << "the wheel outside is left to others";
  const ScreenPoint p = window->GetSlotPoint(2);
  MoveTo(p.x, p.y);
  Run(*window);
  const int resets = holdResets;
  Wheel(-1);
  Run(*window);
  EXPECT_EQ(window->GetScrollPos(), 1) << "toward the player: one entry on";
  EXPECT_EQ(mouse_->GetWheelDelta(), 0) << "taken by the window";
  EXPECT_GT(holdResets, resets) << "the pointer's rest starts again";
  Wheel(1);
  Run(*window);
  EXPECT_EQ(window->GetScrollPos(), 0);
  Wheel(1);
  Run(*window);
  EXPECT_EQ(window->GetScrollPos(), 0) << "not before the first entry";
  // The bar's last arrow moves one entry on.
  const ScreenPoint arrow = window->GetScrollBar().PartCentre(SCROLL_PART_LAST_ARROW);
  MoveTo(arrow.x, arrow.y);
  Run(*window);
  Left(true);
  Run(*window);
  Left(false);
  Run(*window);
  EXPECT_EQ(window->GetScrollPos(), 1);
}

TEST_F(ZoneListTest, KeysMoveTheCursorScrollAtTheEndsAndGlideThePointer) {
  auto window = Make(3, 7);
  Show(*window);
  for (int i = 0; i < 6; ++i) {
    Key(testing::kKeyRight, true);
    Run(*window);
    Key(testing::kKeyRight, false);
    Run(*window, 12);  // the pointer glides onto the cursor's slot
  }
  EXPECT_EQ(window->GetCursor(), 4);
  EXPECT_EQ(window->GetScrollPos(), 2) << "past slot 4 the list scrolls";
  Run(*window, 20);
  const ScreenPoint p = window->GetSlotPoint(4);
  EXPECT_EQ(Pointer().x, p.x);
  EXPECT_EQ(Pointer().y, p.y);
}

TEST_F(ZoneListTest, TheFusionListsWheelThumbTakesThePointerBelowTheBar) {
  auto window = Make(1, 8);
  Show(*window);
  const CListScrollBar& bar = window->GetScrollBar();
  ASSERT_TRUE(bar.IsBarEnabled());
  const ScreenPoint wheel = bar.PartCentre(SCROLL_PART_THUMB);
  EXPECT_TRUE(window->HitTest(wheel.x, wheel.y));
  // Dragged to the right end, the list shows its last entries.
  MoveTo(wheel.x, wheel.y);
  Run(*window);
  Left(true);
  Run(*window);
  MoveTo(wheel.x + bar.TrackLength(), wheel.y);
  Run(*window, 2);
  Left(false);
  Run(*window);
  EXPECT_EQ(window->GetScrollPos(), 3);
  // The wheel's mend: a thumb as long as the track rests at the start.
  CListScrollBar flat;
  flat.SetBarGeometry(16, 16, 40, 40);
  EXPECT_EQ(flat.WheelWobble(0), 0);
  EXPECT_EQ(flat.WheelAngle(0), 0);
}

TEST_F(ZoneListTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_ZONE_LIST_GOLDENS);
  {
    auto window = Make(3, 4);
    MoveTo(700, 580);
    Run(*window, 4);
    goldens.Check("grave_zooming_in", Back());
    Run(*window, 10);
    goldens.Check("grave_shown", Back());
  }
  {
    auto window = Make(10, 9);
    MoveTo(700, 580);
    Show(*window);
    ClickSlot(*window, 1);
    ClickSlot(*window, 3);
    MoveTo(700, 580);
    Run(*window, 40);
    goldens.Check("select_with_bar_picked", Back());
  }
  {
    auto window = Make(1, 8);
    MoveTo(700, 580);
    Show(*window);
    Run(*window, 4);
    goldens.Check("fusion_with_wheel", Back());
  }
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

// ---- through the scene ---------------------------------------------------------------------------

// The local player looks at his own graveyard and at the CPU side's: each
// opens its list, titled with whose graveyard it is.
TEST_F(ZoneListTest, EitherGraveyardsViewZoomsOutOfItsPileAndBackAndAnswersZero) {
  struct Case {
    int owner;
    const char* title;
  };
  for (const Case c : {Case{0, "Your graveyard"}, Case{1, "Your opponent's graveyard"}}) {
    CDuelScene& scene = *harness->Scene();
    engine::Duel& duel = Duel();
    ASSERT_TRUE(duel.rec.is_cpu(1)) << "the other side is the CPU's";
    // Two hand cards into the owner's graveyard; the action menu's view of it.
    const engine::CardWord first = duel.rec.player(c.owner).hand[0], second = duel.rec.player(c.owner).hand[1];
    engine::loc_discard_to_grave(duel, c.owner, first, 0);
    engine::loc_discard_to_grave(duel, c.owner, second, 0);
    for (int i = 0; i < 120 && duel.rec.events.count != 0; ++i) harness->Step();
    harness->Step(false);
    ASSERT_GT(duel.rec.player(c.owner).graveyard_count, 0);
    engine::open_card_choice(duel, c.owner, 3, engine::kNoCardNumber, engine::LOC_GRAVEYARD);
    auto* window = dynamic_cast<CZoneListWindow*>(scene.GetCurrentDialog());
    ASSERT_NE(window, nullptr) << "the view opened the list window of player " << c.owner;
    EXPECT_EQ(window->GetCount(), duel.rec.player(c.owner).graveyard_count);
    const ScreenPoint pile = scene.GetGeometry().GetCardScreenPos(c.owner, kGraveyard, 0);
    EXPECT_EQ(window->PilePoint(), pile);
    EXPECT_TRUE(scene.IsDialogBusy()) << "the engine waits for the list";
    auto step = [&] {
      Frame();
      int x = 0, y = 0;
      mouse_->GetPosition(&x, &y);
      harness->pointer = {x, y};
      harness->Step();
    };
    step();
    EXPECT_FALSE(window->IsShown()) << "zooming in";
    for (int i = 0; i < 10; ++i) step();
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetCaptionWhat(), c.title);
    EXPECT_EQ(window->GetCaptionHow(), "Right click: close.");
    duel.rec.ui_answer = 99;
    Right(true);
    step();
    Right(false);
    step();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(duel.rec.ui_answer, 0);
    EXPECT_LT(window->GetFade(), 0) << "zooming back into the pile";
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(scene.GetCurrentDialog(), nullptr);
    EXPECT_FALSE(scene.IsDialogBusy());
  }
}

// Every use of the list window says what is picked (how many, for which
// card) or whose pile is looked through, and how: with the mouse, or with the
// keys when they are in use.
TEST_F(ZoneListTest, EveryListSaysWhatIsPickedForWhatAndHow) {
  const std::string seeker = card_get_name(Duel().cards().number_to_index(engine::card::kReviveFromEitherGrave));
  struct Case {
    int player;
    int kind;
    engine::CardNumber card;  // the card asking, kNone none
    bool keys;
    std::string what;
    std::string how;
  };
  constexpr engine::CardNumber kNone = engine::kNoCardNumber;
  constexpr engine::CardNumber kSeeker = engine::card::kReviveFromEitherGrave;
  const std::string click = "Click a card to pick it.";
  const std::string clicks = "Click the cards to pick them; a second click puts one back.";
  const std::string keys = "Left and Right: move; Enter: pick.";
  const Case cases[] = {
      {0, 1, kNone, false, "Your extra deck", "Right click: close."},
      {0, 2, kNone, false, "Your deck", "Right click: close."},
      {0, 4, kNone, false, "Your removed cards", "Right click: close."},
      {1, 2, kNone, false, "Your opponent's deck", "Right click: close."},
      {1, 3, kNone, true, "Your opponent's graveyard", "Escape: close."},
      {1, 4, kNone, false, "Your opponent's removed cards", "Right click: close."},
      {0, engine::kChoiceViewOnly, kSeeker, false, "Look through the cards for " + seeker + ".", "Right click: close."},
      {0, 6, kSeeker, false, "Pick 1 card for " + seeker + ".", click},
      {0, 6, kNone, false, "Pick 1 card.", click},
      {0, 6, kSeeker, true, "Pick 1 card for " + seeker + ".", keys},
      {0, 8, kSeeker, false, "Pick 2 cards for " + seeker + ".", clicks},
      {0, 9, kNone, false, "Pick 3 cards.", clicks},
      {0, 26, kSeeker, false, "Pick up to 3 cards for " + seeker + ".", clicks + " Right click: done."},
      {0, 26, kSeeker, true, "Pick up to 3 cards for " + seeker + ".", keys + " Escape: done."},
      {0, 41, kSeeker, false, "Pick 1 card for " + seeker + ".", click},
  };
  CDuelScene& scene = *harness->Scene();
  for (const Case& c : cases) {
    harness->humanInput = [&c](engine::PlayerInput& input) { input.keyboard_mode = c.keys; };
    Fill(c.kind, 4, c.player);
    scene.OpenChoiceWindow(c.player, c.kind, c.card);
    harness->Step(false);
    const auto* window = dynamic_cast<const CZoneListWindow*>(scene.GetCurrentDialog());
    ASSERT_NE(window, nullptr) << "kind " << c.kind << " of player " << c.player;
    EXPECT_EQ(window->GetCaptionWhat(), c.what) << "kind " << c.kind;
    EXPECT_EQ(window->GetCaptionHow(), c.how) << "kind " << c.kind;
  }
}

TEST_F(ZoneListTest, ACpuSideLookingThroughAListOpensNoWindow) {
  CDuelScene& scene = *harness->Scene();
  engine::open_card_choice(Duel(), 1, engine::kChoiceViewOnly, engine::kNoCardNumber, engine::LOC_DECK);
  EXPECT_EQ(scene.GetCurrentDialog(), nullptr);
  EXPECT_FALSE(scene.IsDialogBusy());
}

}  // namespace
}  // namespace duel_screen
