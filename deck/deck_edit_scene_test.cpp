// The deck construction screen on the headless display with scripted mouse
// and keys: the editor's selections, drags, key moves, undo and navigation,
// and the screen's entry notice, leaving, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "deck/deck_edit_scene.h"
#include "deck/deck_popups.h"
#include "deck/editor/editor_test_fixture.h"
#include "deck/filter_popup.h"
#include "engine/cards/card_db.h"
#include "platform/os/window.h"
#include "shell/core/stage.h"
#include "shell/sound/sound_requests.h"

namespace {

// Keyboard codes.
constexpr std::uint8_t kShift = 42;
constexpr std::uint8_t kControl = 29;
constexpr std::uint8_t kEnter = 28;
constexpr std::uint8_t kTab = 15;
constexpr std::uint8_t kUp = 200;
constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kLeft = 203;
constexpr std::uint8_t kRight = 205;
constexpr std::uint8_t kKeyA = 30;
constexpr std::uint8_t kKeyZ = 44;
constexpr std::uint8_t kKeyY = 21;
constexpr std::uint8_t kEscape = 1;

constexpr std::uint32_t kErrorSound = 0x10000003;

// Drives the whole screen by scripted input. Collection writes the save block and deck slots, Open
// builds and enters a scene that reads them, and the walks then send keys and pointer moves frame
// by frame. Collection therefore has to run before Open.
class DeckSceneTest : public DeckEditorTest {
 public:
  // The walks of the case tables call these.
  void SetUp() override {
    DeckEditorTest::SetUp();
    // The hook captures this fixture, so TearDown must remove it before the fixture goes away.
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    // Normal monsters that three copies of may stand in a deck, and that
    // share their limit with no other printing.
    const auto shared = [](int card) {
      const engine::CardNumber number = card_index_to_number(static_cast<unsigned>(card));
      return std::any_of(kSharedLimitGroups.begin(), kSharedLimitGroups.end(), [number](const SharedLimitGroup& g) {
        // Only the first count entries of a group are searched; a number found beyond them would
        // not belong to the group.
        return std::find(g.numbers.begin(), g.numbers.begin() + g.count, number) != g.numbers.begin() + g.count;
      });
    };
    for (int card : CardsOfKind(0, 200)) {
      // Sixty cards are enough for Collection: indices 0 to 39 fill the main row and 40 to 59 the
      // side row.
      if (normals.size() < 60 && GetCardCopyLimit(static_cast<std::uint16_t>(card)) >= 3 && !shared(card)) {
        normals.push_back(card);
      }
    }
    spells = CardsOfKind(7, 5);
    ASSERT_EQ(normals.size(), 60u);
    ASSERT_EQ(spells.size(), 5u);
  }
  void TearDown() override {
    // The scene goes first, while the cursor layer its destructor consults is still there; the
    // base fixture is taken down last.
    scene.reset();
    SetSoundRequestHook(nullptr);
    if (g_CursorLayer != nullptr) g_CursorLayer->SetShapeOverride(0);
    DeckEditorTest::TearDown();
  }

  // A deck of `main` normal monsters (each owned three times, so the trunk
  // keeps copies) and `side` more in the side row; five spells in the
  // trunk. Every fourth normal monster and the spells were never looked at.
  void Collection(int main, int side = 0) {
    // Past 40 the cards repeat: main = 42 puts second copies of cards 0 and 1 into the row. Main
    // rows up to 80 thus hold at most two copies of a card, within the three that are owned.
    for (int i = 0; i < main; ++i) {
      const int card = normals[static_cast<std::size_t>(i % 40)];
      if (i < 40) {
        Own(card, 3, 1);
      } else {
        // A repeated card already has its word from Own, so only the main row's count inside that
        // word is raised by one.
        g_SaveBlock.set_card_count(static_cast<std::size_t>(card),
                                   static_cast<std::uint16_t>(g_SaveBlock.card_count(static_cast<std::size_t>(card)) +
                                                              (1 << collection_word::kMainShift)));
      }
      AddToMain(card);
    }
    for (int i = 0; i < side; ++i) {
      // normals holds 60 cards, so side may be at most 20.
      const int card = normals[static_cast<std::size_t>(40 + i)];
      g_SaveBlock.set_card_count(static_cast<std::size_t>(card),
                                 static_cast<std::uint16_t>(2 | 1 << collection_word::kSideShift));
      AddToSide(card);
    }
    // The seen mark lies in the same word as the copy counts, and the lines above write whole
    // words, so the marks are added after the counts.
    for (std::size_t i = 0; i < normals.size(); ++i) {
      if (i % 4 != 0) Seen(normals[i]);
    }
    for (int card : spells) Own(card, 3);
  }
  static void Seen(int card) {
    const auto i = static_cast<std::size_t>(card);
    g_SaveBlock.set_card_count(i, static_cast<std::uint16_t>(g_SaveBlock.card_count(i) | collection_word::kSeen));
  }
  static bool IsSeen(int card) {
    return (g_SaveBlock.card_count(static_cast<std::size_t>(card)) & collection_word::kSeen) != 0;
  }

  // Both results are handed straight to the scene: a load result above 0 raises the entry notice,
  // and a write result other than 0 counts as a failed write. The closures also count their calls,
  // which shows whether leaving got as far as writing.
  void Open(int loadResult = 0, int writeResult = 0) {
    scene = std::make_unique<CDeckEditScene>();
    scene->SetOwnDeckFile({[this, loadResult] {
                             ++loads;
                             return loadResult;
                           },
                           [this, writeResult] {
                             ++writes;
                             return writeResult;
                           },
                           "Z:\\home\\ana\\saves\\deck.vdc"});
    scene->Enter();
  }
  CDeckEditor& Ed() { return scene->Editor(); }
  void Step(int frames = 1) { StepScreen(*scene, frames); }
  // Until every card rests.
  void Settle() { SettleScreen(*scene); }
  CDeckCardSprite& SpriteAt(int row, int index) {
    return *Ed().GetRow(row).sprites[static_cast<std::size_t>(index)];
  }
  // The trunk slot showing the card (-1 none).
  int SlotOf(int card) {
    // Returns a slot on the screen, not an index into the trunk's entries, so a card scrolled out
    // of view gives -1. Slots without an entry are not alive and are passed over.
    const DeckSpriteList& slots = Ed().GetRow(DECK_ROW_TRUNK).sprites;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i]->IsAlive() && slots[i]->GetCard() == card) return static_cast<int>(i);
    }
    return -1;
  }
  // The first shown trunk slot whose card is not yet seen, after `after`.
  int UnseenSlot(int after = -1) {
    // Starting behind `after` lets a test find a second unseen card by passing in the first slot
    // found.
    for (int slot = after + 1; slot < CDeckEditor::kTrunkSlots; ++slot) {
      const CDeckCardSprite& sprite = SpriteAt(DECK_ROW_TRUNK, slot);
      if (sprite.IsAlive() && !IsSeen(sprite.GetCard())) return slot;
    }
    return -1;
  }
  // X and Y are the middle of the card, so the pointer lands well inside it even where cards
  // overlap their neighbours' edges.
  void PointAt(int row, int index) {
    const CDeckCardSprite& sprite = SpriteAt(row, index);
    MoveTo(sprite.X(), sprite.Y());
    Step();
  }
  // Press and release each get a frame of their own, so the screen sees both changes. The modifier
  // keys go down before the pointer moves and come up only after the release, which keeps them
  // held through the click.
  void ClickAt(int x, int y, std::initializer_list<std::uint8_t> held = {}) {
    for (std::uint8_t key : held) Key(key, true);
    MoveTo(x, y);
    Step();
    Left(true);
    Step();
    Left(false);
    Step();
    for (std::uint8_t key : held) Key(key, false);
    Step();
  }
  void ClickCard(int row, int index, std::initializer_list<std::uint8_t> held = {}) {
    const CDeckCardSprite& sprite = SpriteAt(row, index);
    ClickAt(sprite.X(), sprite.Y(), held);
  }
  // The pointer rests on the card for a frame before the press, so the card is already the hovered
  // one when it is taken. The move is not settled here: callers that need resting cards call
  // Settle themselves.
  void Drag(int row, int index, int x, int y, const std::function<void()>& overTarget = {}) {
    PointAt(row, index);
    Left(true);
    Step();
    MoveTo(x, y);
    Step(2);
    // Runs while the button is still down, the only time at which the drag row and the refusal
    // cursor can be checked.
    if (overTarget) overTarget();
    Left(false);
    Step();
  }
  // The held keys get a frame before the key itself, so the screen already knows them as held when
  // the key arrives. This is how Enter with Down becomes one command in the drag tests.
  void Press(std::uint8_t key, std::initializer_list<std::uint8_t> held = {}) {
    for (std::uint8_t k : held) Key(k, true);
    Step();
    Key(key, true);
    Step();
    Key(key, false);
    for (std::uint8_t k : held) Key(k, false);
    Step();
  }
  std::vector<int> Marked(int row) {
    std::vector<int> marked;
    // Reads the marks from the sprites themselves and returns their indices in rising order, so
    // the expected lists have to be sorted.
    const DeckSpriteList& sprites = Ed().GetRow(row).sprites;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      if (sprites[i]->GetMark() != 0) marked.push_back(static_cast<int>(i));
    }
    return marked;
  }
  std::size_t RowSize(int row) { return Ed().GetRow(row).sprites.size(); }
  int Available(int card) {
    // Searches the trunk's full list rather than the filtered one, so the number does not depend
    // on the kind tab chosen. A card without an entry counts as 0 copies.
    for (const auto& entry : Ed().GetRow(DECK_ROW_TRUNK).full) {
      if (entry->card == card) return entry->copies;
    }
    return 0;
  }
  const CNoticePopup* Notice() {
    CDeckPopupStack& popups = scene->Popups();
    // Gives null unless the notice is the only popup, so a non-null result also proves that
    // nothing else was opened with it.
    return popups.Size() == 1 ? dynamic_cast<const CNoticePopup*>(popups[0]) : nullptr;
  }
  std::size_t CountSound(std::uint32_t id) const { return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id)); }

  std::vector<int> normals;
  std::vector<int> spells;
  std::vector<std::uint32_t> sounds;
  int loads = 0;
  int writes = 0;
  std::unique_ptr<CDeckEditScene> scene;
};

// ---- Selections ---------------------------------------------------------------

TEST_F(DeckSceneTest, ClicksWithShiftControlAndCtrlAMarkAsTheModifiersSay) {
  // walk plays the input on a fresh screen; marked is what the main row must show afterwards, in
  // rising order.
  struct Case {
    const char* name;
    std::function<void(DeckSceneTest&)> walk;
    std::vector<int> marked;  // of the main row
  };
  const Case cases[] = {
      {"click, then shift-click marks the range",
       [](DeckSceneTest& t) {
         // The plain click sets the anchor at 2; the shift-click on 6 then marks both ends and
         // what lies between, five cards.
         t.ClickCard(DECK_ROW_MAIN, 2);
         t.ClickCard(DECK_ROW_MAIN, 6, {kShift});
       },
       {2, 3, 4, 5, 6}},
      {"shift-click backward from the anchor",
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 12);
         t.ClickCard(DECK_ROW_MAIN, 9, {kShift});
       },
       {9, 10, 11, 12}},
      {"ctrl-click toggles single cards",
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 1);
         t.ClickCard(DECK_ROW_MAIN, 5, {kControl});
         t.ClickCard(DECK_ROW_MAIN, 7, {kControl});
         // The second control-click on 5 takes its mark away again. Card 1 stays marked although
         // it was clicked without a modifier.
         t.ClickCard(DECK_ROW_MAIN, 5, {kControl});
       },
       {1, 7}},
      {"ctrl-clicks mark from the first click on, and in another row start there",
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 5, {kControl});
         t.ClickCard(DECK_ROW_MAIN, 6, {kControl});
         EXPECT_EQ(t.Marked(DECK_ROW_MAIN), (std::vector<int>{5, 6}));
         t.Settle();
         // Collection(40) leaves the side row empty, so this drag gives it the one card that the
         // next control-click needs.
         t.Drag(DECK_ROW_MAIN, 0, 400, 450);
         t.Settle();
         // A mark in another row ends the selection in the main row, which is why this case
         // expects an empty list there.
         t.ClickCard(DECK_ROW_SIDE, 0, {kControl});
         EXPECT_EQ(t.Marked(DECK_ROW_SIDE), (std::vector<int>{0}));
       },
       {}},
      {"Ctrl+A while holding marks the row",
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 3);
         t.Press(kKeyA, {kControl});
       },
       [] {
         // Built on the spot and called at once: the list 0 to 39, one index for each card of the
         // row.
         std::vector<int> all(40);
         for (int i = 0; i < 40; ++i) all[static_cast<std::size_t>(i)] = i;
         return all;
       }()},
      {"a press left of the rows neither selects, clears nor starts a band",
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 4, {kControl});
         // x = 100 is over the card detail, left of the deck rows, so the mark set just before
         // must survive the click.
         t.ClickAt(100, 300);
       },
       {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scenes of earlier cases may have changed the collection and the deck, so each case
    // starts from blank save data.
    ResetSaveBlock();
    g_DeckSlots = {};
    Collection(40);
    Open();
    Step();
    c.walk(*this);
    EXPECT_EQ(Marked(DECK_ROW_MAIN), c.marked);
    // Whatever was marked, a walk must end with no card held and no rubber band running.
    EXPECT_EQ(g_HeldSprite, nullptr);
    EXPECT_EQ(Ed().GetBandState(), 0);
    scene.reset();
  }
}

TEST_F(DeckSceneTest, AClickHoldsTheCardUntilItIsClickedAgainAndShowsItInTheDetail) {
  Collection(40);
  Open();
  Step();
  ClickCard(DECK_ROW_MAIN, 8);
  // The button is already up again here: the hold comes from the click alone and lasts until the
  // next one.
  EXPECT_EQ(g_HeldSprite, &SpriteAt(DECK_ROW_MAIN, 8));
  EXPECT_TRUE(Ed().IsStickyHold());
  EXPECT_EQ(scene->Detail().GetRequestedCard(), SpriteAt(DECK_ROW_MAIN, 8).GetCard());
  // Area 1 stands for the deck rows. A click also moves the keyboard cursor, so that the keys go
  // on from the clicked card.
  EXPECT_EQ(Ed().GetFocusArea(), 1);
  EXPECT_EQ(Ed().GetAreaCursor(1), 8);
  ClickCard(DECK_ROW_MAIN, 8);
  EXPECT_EQ(g_HeldSprite, nullptr);
}

TEST_F(DeckSceneTest, TheRubberBandMarksTheCardsItCrossesInTheRowItStartedIn) {
  Collection(40);
  Open();
  Step();
  // From the empty felt below the main row's cards up over cards 10-12 of
  // its last line.
  const CDeckCardSprite& a = SpriteAt(DECK_ROW_MAIN, 31);
  const CDeckCardSprite& b = SpriteAt(DECK_ROW_MAIN, 33);
  MoveTo(a.X(), 385);
  Step();
  Left(true);
  Step();
  // The band reads state 2 from the press on the empty felt and 4 after the release; its panel is
  // alive only in between.
  EXPECT_EQ(Ed().GetBandState(), 2);
  MoveTo(b.X(), b.Y());
  Step(2);
  EXPECT_TRUE(Ed().BandPanel().IsAlive());
  Left(false);
  Step();
  EXPECT_EQ(Marked(DECK_ROW_MAIN), (std::vector<int>{31, 32, 33}));
  EXPECT_EQ(Ed().GetBandState(), 4);
  EXPECT_FALSE(Ed().BandPanel().IsAlive());
}

// ---- Moves ---------------------------------------------------------------------

TEST_F(DeckSceneTest, DragsDecideMovesAndUndoMoveCopiesByTheRules) {
  // main and sideAfter are the sizes of the rows after the walk. Of undos only zero or not zero is
  // checked, by asking whether the undo list has a last entry.
  struct Case {
    const char* name;
    int side;  // side row cards at the start
    std::function<void(DeckSceneTest&)> walk;
    std::size_t main, sideAfter;
    std::size_t undos;  // moves remembered
  };
  const Case cases[] = {
      {"a marked group dragged main to side moves", 0,
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 0);
         t.ClickCard(DECK_ROW_MAIN, 2, {kControl});
         t.ClickCard(DECK_ROW_MAIN, 4, {kControl});
         t.Settle();
         // The drag takes hold of one marked card, and the other two travel with it: 40 - 3 = 37
         // cards stay and 3 arrive.
         t.Drag(DECK_ROW_MAIN, 2, 400, 450);
         t.Settle();
       },
       37, 3, 1},
      {"too little room moves none and shows the refusal over the side row", 14,
       [](DeckSceneTest& t) {
         t.ClickCard(DECK_ROW_MAIN, 0);
         t.ClickCard(DECK_ROW_MAIN, 2, {kControl});
         t.Settle();
         // Fourteen side cards and two more would make 16. One of the pair is not moved on its
         // own: the whole drop is refused, and the rows keep 40 and 14.
         t.Drag(DECK_ROW_MAIN, 2, 400, 450, [&t] {
           EXPECT_EQ(g_CursorLayer->GetShapeOverride(), kCursorOverrideRefusal);
           EXPECT_EQ(t.Ed().GetDragRow(), DECK_ROW_SIDE);
         });
         // The refusal cursor belongs to the drag and must be gone as soon as the button is
         // released.
         EXPECT_EQ(g_CursorLayer->GetShapeOverride(), 0);
         t.Settle();
       },
       40, 14, 0},
      {"a drop on the source row does nothing", 0,
       [](DeckSceneTest& t) {
         // The point (600, 300) is still over the main row, so the cursor shows no refusal and no
         // move is remembered.
         t.Drag(DECK_ROW_MAIN, 0, 600, 300, [] { EXPECT_EQ(g_CursorLayer->GetShapeOverride(), 0); });
         t.Settle();
       },
       40, 0, 0},
      {"decide and down send a deck card to the trunk", 0,
       [](DeckSceneTest& t) {
         const int card = t.SpriteAt(DECK_ROW_MAIN, 5).GetCard();
         const int before = t.Available(card);
         t.PointAt(DECK_ROW_MAIN, 5);
         // Enter is held when Down arrives. The copy counts as available at once, before the card
         // has finished its way to the trunk.
         t.Press(kDown, {kEnter});
         EXPECT_EQ(t.Available(card), before + 1);
         t.Settle();
       },
       39, 0, 1},
      {"decide and down send the card under the pointer while a trunk card is held", 0,
       [](DeckSceneTest& t) {
         // The held trunk card must not be taken for the one to move: the main row losing a card,
         // 39 left, shows that the card under the pointer went.
         t.ClickCard(DECK_ROW_TRUNK, 0);
         ASSERT_NE(g_HeldSprite, nullptr);
         t.PointAt(DECK_ROW_MAIN, 5);
         t.Press(kDown, {kEnter});
         t.Settle();
       },
       39, 0, 1},
      {"decide and left add one trunk copy to the main row", 0,
       [](DeckSceneTest& t) {
         // The card and its count are read before the move, because the slot may show something
         // else once the trunk has been refreshed.
         const int card = t.SpriteAt(DECK_ROW_TRUNK, 0).GetCard();
         const int before = t.Available(card);
         t.PointAt(DECK_ROW_TRUNK, 0);
         t.Press(kLeft, {kEnter});
         EXPECT_EQ(t.Available(card), before - 1);
         t.Settle();
       },
       41, 0, 1},
      {"a trunk card dragged into the side row", 0,
       [](DeckSceneTest& t) {
         const int card = t.SpriteAt(DECK_ROW_TRUNK, 0).GetCard();
         const int before = t.Available(card);
         t.Drag(DECK_ROW_TRUNK, 0, 400, 450);
         // Checked before Settle: the trunk gives up its copy at the drop, not when the card
         // arrives.
         EXPECT_EQ(t.Available(card), before - 1);
         t.Settle();
       },
       40, 1, 1},
      {"Ctrl+Z restores a move and Ctrl+Y redoes it", 0,
       [](DeckSceneTest& t) {
         t.Drag(DECK_ROW_MAIN, 1, 400, 450);
         t.Settle();
         EXPECT_EQ(t.RowSize(DECK_ROW_SIDE), 1u);
         t.Press(kKeyZ, {kControl});
         t.Settle();
         EXPECT_EQ(t.RowSize(DECK_ROW_SIDE), 0u);
         EXPECT_EQ(t.RowSize(DECK_ROW_MAIN), 40u);
         // Undo has emptied the side row again; redo repeats the move and puts it back on the undo
         // list, hence the one undo expected.
         t.Press(kKeyY, {kControl});
         t.Settle();
       },
       39, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSaveBlock();
    g_DeckSlots = {};
    Collection(40, c.side);
    Open();
    Step();
    c.walk(*this);
    EXPECT_EQ(RowSize(DECK_ROW_MAIN), c.main);
    EXPECT_EQ(RowSize(DECK_ROW_SIDE), c.sideAfter);
    EXPECT_EQ(Ed().Undo().Back() != nullptr, c.undos > 0);
    // The counter is kept apart from the sprites, so it is compared with the row size after each
    // walk.
    EXPECT_EQ(Ed().GetCounter(CDeckEditor::COUNTER_MAIN), static_cast<int>(c.main));
    scene.reset();
  }
}

TEST_F(DeckSceneTest, PressesWaitWhileCardsMoveButReleasesDoNot) {
  Collection(40);
  Open();
  Step();
  // Drag returns without settling, which leaves the remaining cards of the row on their way to new
  // slots. The assertion below makes sure the test really runs in that state.
  Drag(DECK_ROW_MAIN, 0, 400, 450);
  // The rows glide to their new slots: a press now takes nothing.
  ASSERT_TRUE(SpriteAt(DECK_ROW_MAIN, 0).IsBusy());
  const CDeckCardSprite& moving = SpriteAt(DECK_ROW_MAIN, 30);
  // Aims at where the card will come to rest, since its present position changes from frame to
  // frame.
  MoveTo(moving.TargetX(), moving.TargetY());
  Left(true);
  Step();
  EXPECT_EQ(g_HeldSprite, nullptr);
  EXPECT_FALSE(g_DeckDragArmed);
  Left(false);
  Step();
  Settle();
  // The drag's own release still counted: its card reached the side row although others were
  // moving.
  EXPECT_EQ(RowSize(DECK_ROW_SIDE), 1u);
}

TEST_F(DeckSceneTest, TheRightButtonOpensTheSortPopupOrOnlyLetsGoOfTheHeldCard) {
  Collection(40);
  Open();
  Step();
  // Two right clicks in a row tell the cases apart. With a card held, the first only lets go of
  // it; with empty hands, the second opens the popup.
  ClickCard(DECK_ROW_MAIN, 3);
  ASSERT_NE(g_HeldSprite, nullptr);
  Right(true);
  Step();
  Right(false);
  Step();
  EXPECT_EQ(g_HeldSprite, nullptr);
  EXPECT_TRUE(scene->Popups().IsEmpty());

  Right(true);
  Step();
  Right(false);
  Step();
  ASSERT_EQ(scene->Popups().Size(), 1u);
  EXPECT_NE(dynamic_cast<CFilterPopup*>(scene->Popups()[0]), nullptr);
  EXPECT_EQ(Ed().GetFilterPopup(), scene->Popups()[0]);
  // Frame looks at the popup stack when it starts, so the buttons are off at the latest in the
  // frame after the popup opened, which the Step after the release provides.
  EXPECT_FALSE(scene->BackButton().IsEnabled());
}

// ---- Markers -------------------------------------------------------------------

TEST_F(DeckSceneTest, ANeverClickedTrunkCardBlinksUntilClickedAndMarkersBlinkInStep) {
  Collection(40);
  Open();
  Step();
  // Collection leaves every fourth normal monster and the spells unseen, so the slots on show are
  // expected to hold at least two of them.
  const int first = UnseenSlot();
  const int second = UnseenSlot(first);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const int firstCard = SpriteAt(DECK_ROW_TRUNK, first).GetCard();
  ASSERT_NE(Ed().NewMarker(first), nullptr);
  ASSERT_NE(Ed().NewMarker(second), nullptr);
  EXPECT_EQ(Ed().NewMarker(first)->GetSortKey(), 2101);
  // Seen cards carry none.
  for (int slot = 0; slot < CDeckEditor::kTrunkSlots; ++slot) {
    const CDeckCardSprite& sprite = SpriteAt(DECK_ROW_TRUNK, slot);
    // Slots without an entry are skipped, as they have no card whose seen mark could be compared.
    if (!sprite.IsAlive()) continue;
    EXPECT_EQ(Ed().NewMarker(slot) != nullptr, !IsSeen(sprite.GetCard())) << slot;
  }
  // Both markers must show the same frame and phase after some frames, so that they blink together
  // rather than each from its own start.
  Step(7);
  EXPECT_EQ(Ed().NewMarker(first)->GetFrame(), Ed().NewMarker(second)->GetFrame());
  EXPECT_EQ(Ed().NewMarker(first)->GetBlinkPhase(), Ed().NewMarker(second)->GetBlinkPhase());
  EXPECT_NE(g_NewMarkerCountdown, -1);

  ClickCard(DECK_ROW_TRUNK, first);
  // The click writes the seen mark into the save block and takes that card's marker away; the
  // second card keeps its own.
  EXPECT_TRUE(IsSeen(firstCard));
  EXPECT_EQ(Ed().NewMarker(first), nullptr);
  EXPECT_NE(Ed().NewMarker(second), nullptr);
}

// ---- Keys and pad --------------------------------------------------------------

TEST_F(DeckSceneTest, TabWalksTheAreasAndSkipsTheKindTabsWhileThePanelIsClosed) {
  // slide is the value of g_TrunkSlide to test at, 0 closed and -100 open. The areas are 0 the
  // screen's buttons, 1 the deck rows, 2 the trunk slots, 3 the window button and 4 the kind tabs.
  struct Case {
    int slide;
    bool emptyDeck;
    std::vector<int> areas;  // after each Tab from area 0
  };
  const Case cases[] = {
      {0, false, {1, 2, 3, 0, 1}},
      {-100, false, {1, 2, 3, 4, 0}},
      {0, true, {2, 3, 0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slide);
    ResetSaveBlock();
    g_DeckSlots = {};
    if (!c.emptyDeck) Collection(40);
    // Without a collection the trunk would be empty as well; the spells give area 2 something to
    // stand on.
    for (int card : spells) Own(card, 3);
    Open();
    Step();
    if (c.slide != 0) {
      scene->TrunkPanel().ToggleSlide();
      // The slide takes eleven frames, so after twelve the panel stands open.
      Step(12);
    }
    ASSERT_EQ(g_TrunkSlide, c.slide);
    Ed().SetFocusArea(0);
    std::vector<int> areas;
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      Press(kTab);
      areas.push_back(Ed().GetFocusArea());
    }
    EXPECT_EQ(areas, c.areas);
    // Shift+Tab walks back.
    Press(kTab, {kShift});
    // One step back from the last area reached is the entry before it: after {1, 2, 3, 0, 1} that
    // is area 0.
    EXPECT_EQ(Ed().GetFocusArea(), c.areas[c.areas.size() - 2]);
    scene.reset();
  }
}

TEST_F(DeckSceneTest, WithEveryDeckRowEmptyThePadsNextAreaPassesTheDeckCards) {
  // Only trunk cards are owned and no deck is laid down, so area 1 has no card for the cursor and
  // is passed over in both directions.
  for (int card : spells) Own(card, 3);
  Open();
  Step();
  Ed().SetFocusArea(0);
  // What the pad's buttons 10 and 8 call.
  Ed().NextFocusArea();
  EXPECT_EQ(Ed().GetFocusArea(), 2);
  Ed().PrevFocusArea();
  EXPECT_EQ(Ed().GetFocusArea(), 0);
}

TEST_F(DeckSceneTest, TheKeysMoveTheCursorAndGlideThePointerThere) {
  Collection(40);
  Open();
  Step();
  // Area 0: the buttons save, load, back.
  Ed().SetFocusArea(3);
  Press(kTab);
  ASSERT_EQ(Ed().GetFocusArea(), 0);
  // The pointer glides to its goal over several frames; its position is compared only after it has
  // had time to arrive.
  Step(8);
  int x = 0, y = 0;
  scene->SaveButton().GetCentre(&x, &y);
  EXPECT_EQ(Pointer().x, x);
  EXPECT_EQ(Pointer().y, y);
  // Save is the first of the three buttons, so Up goes round to the last one, back.
  Press(kUp);
  Step(8);
  scene->BackButton().GetCentre(&x, &y);
  EXPECT_EQ(Pointer().x, x);
  // Area 1: down a line, to the card's lower left corner.
  Press(kTab);
  Step(8);
  Press(kDown);
  Step(8);
  EXPECT_EQ(Ed().GetCursorRow(), DECK_ROW_MAIN);
  // Down moves by a whole line of ten: from card 0 to card 10.
  EXPECT_EQ(Ed().GetAreaCursor(1), 10);
  const CDeckCardSprite& card = SpriteAt(DECK_ROW_MAIN, 10);
  const auto size = duel_screen::CCardPictures::SmallSize();
  // The goal is two pixels inside the card's left and bottom edges, counted from its middle by
  // half the picture's size.
  EXPECT_EQ(Pointer().x, card.X() + 2 - size.width / 2);
  EXPECT_EQ(Pointer().y, card.Y() + size.height / 2 - 2);
  // Area 2: the trunk slots; the detail waits after the glide.
  Press(kTab);
  EXPECT_EQ(Ed().GetFocusArea(), 2);
  Press(kDown);
  EXPECT_EQ(Ed().GetAreaCursor(2), 1);
  Step(8);
  EXPECT_EQ(Pointer().x, 711);
  // The first slot's goal is at y = 68 and the slots are 55 apart, so slot 1 is at 123.
  EXPECT_EQ(Pointer().y, 68 + 55);
}

TEST_F(DeckSceneTest, DownPastTheLastSlotScrollsTheTrunk) {
  Collection(40);
  Open();
  Step();
  const int shown = static_cast<int>(Ed().GetRow(DECK_ROW_TRUNK).shown.size());
  // There must be something below the last slot, or Down would have nothing to scroll to.
  ASSERT_GT(shown, CDeckEditor::kTrunkSlots);
  Ed().SetFocusArea(2);
  Ed().SetAreaCursor(2, 9);
  // Entry 10 is the first one out of view while the slots show entries 0 to 9.
  const int card10 = Ed().GetRow(DECK_ROW_TRUNK).shown[10]->card;
  Press(kDown);
  EXPECT_EQ(g_TrunkScrollPos, 1);
  EXPECT_EQ(Ed().GetAreaCursor(2), 9);
  // The cursor stays on the last slot and the list moves under it: scroll position 1 plus slot 9
  // is entry 10.
  EXPECT_EQ(SpriteAt(DECK_ROW_TRUNK, 9).GetCard(), card10);
}

// ---- The screen ------------------------------------------------------------------

TEST_F(DeckSceneTest, ADeckFileOverItsLimitsShowsTheBannedDeckNoticeOnceInTheFirstFrame) {
  Collection(40);
  Open(11);
  EXPECT_EQ(loads, 1);
  // Enter only notes the problem. The notice is opened by the first Frame, so the stack is still
  // empty here.
  EXPECT_TRUE(scene->Popups().IsEmpty());
  Step();
  ASSERT_NE(Notice(), nullptr);
  EXPECT_EQ(Notice()->GetVariant(), 5);
  // Closed with Escape, it does not come back.
  Step(14);
  Key(1, true);
  Step();
  Key(1, false);
  Step(30);
  EXPECT_TRUE(scene->Popups().IsEmpty());
  // Frame drops its note of the entry error before it opens the notice, so later frames have no
  // reason to show it again.
  Step(5);
  EXPECT_TRUE(scene->Popups().IsEmpty());
}

TEST_F(DeckSceneTest, BackLeavesOnlyWithADeckThatKeepsTheRulesAndTheDeckErrorNamesTheRuleBroken) {
  enum Added { kNone, kOwnedSpell, kUnownedCard };
  struct Case {
    // leaves is the state right after the click. In the failed write it is false at first, and the
    // stage starts only after the warning has been closed.
    int main;  // in the deck file
    Added added;  // a copy added to the main row past the editor's moves
    int writeResult;
    bool leaves;
    int writes;
    const char* popup;  // "deck error", "warning" or none
    int picture;        // the deck error's: the rule it names
    int rows;           // the main row afterwards
  };
  const Case cases[] = {
      {39, kNone, 0, false, 0, "deck error", DECK_BREAK_MAIN_TOO_FEW, 39},
      // The moves never fill the main row past 80; a row built otherwise
      // still may not be kept.
      {80, kOwnedSpell, 0, false, 0, "deck error", DECK_BREAK_MAIN_TOO_MANY, 81},
      // A copy the saved deck cannot keep is taken out, and the notice says so.
      {40, kUnownedCard, 0, false, 0, "deck error", DECK_BREAK_COPIES_REFUSED, 40},
      {40, kNone, 0, true, 1, "", 0, 40},
      {80, kNone, 0, true, 1, "", 0, 80},
      // A deck that cannot be written: the warning names the file, and the
      // scene leaves once it is closed (the deck stays in memory).
      {40, kNone, 5, false, 1, "warning", 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.main << " + " << c.added);
    ResetSaveBlock();
    g_DeckSlots = {};
    // The cases share one fixture, so the sounds and the write count of the case before would
    // otherwise be added to this one's.
    sounds.clear();
    writes = 0;
    Collection(c.main);
    // The scene keeps a pointer to this stage. It is reset at the end of the loop body, before the
    // stage goes out of scope.
    CStage stage;
    Open(0, c.writeResult);
    scene->SetStage(&stage);
    Step();
    if (c.added != kNone) {
      // normals.back() is index 59, which Collection gives no copies when the side row is empty,
      // so the saved deck has to refuse it. spells[0] is owned and only makes the row too long.
      Ed().AddCardSprite(c.added == kOwnedSpell ? spells[0] : normals.back(), DECK_ROW_MAIN, +1);
      // A sprite added directly has no place in the row yet, so the row is laid out and settled
      // before the click on the back button.
      Ed().RelayoutRow(DECK_ROW_MAIN);
      Settle();
    }
    int x = 0, y = 0;
    scene->BackButton().GetCentre(&x, &y);
    ClickAt(x, y);
    // A broken rule stops the leaving before the file is written, so these cases expect no write.
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(stage.IsRunning(), c.leaves);
    if (c.leaves) {
      EXPECT_EQ(stage.GetEffectId(), 19);
    }
    const std::string popup = c.popup;
    if (popup == "deck error") {
      ASSERT_NE(Notice(), nullptr);
      EXPECT_EQ(Notice()->GetVariant(), kDeckErrorNotice);
      EXPECT_EQ(Notice()->GetPicture(), c.picture);
      // Each refusal must be heard exactly once.
      EXPECT_EQ(CountSound(kErrorSound), 1u);
    } else if (popup == "warning") {
      ASSERT_EQ(scene->Popups().Size(), 1u);
      const auto* warning = dynamic_cast<const CWarningPopup*>(scene->Popups()[0]);
      ASSERT_NE(warning, nullptr);
      // The scene was given a program path with a drive letter and backslashes; the player reads
      // it in the system's own form.
      EXPECT_NE(warning->GetText().find("\"/home/ana/saves/deck.vdc\""), std::string::npos) << warning->GetText();
      // The deck is committed to slot 0 before the write is tried, so a failed write does not lose
      // it.
      EXPECT_EQ(g_DeckSlots[0].main_count, c.rows) << "the deck is kept in memory";
      // Escape closes the warning once it stands open; the scene leaves.
      Step(20);
      EXPECT_FALSE(stage.IsRunning()) << "the warning is read first";
      Press(kEscape);
      Step(20);
      EXPECT_TRUE(scene->Popups().IsEmpty());
      EXPECT_TRUE(stage.IsRunning()) << "the player is not held on the screen";
      EXPECT_EQ(stage.GetEffectId(), 19);
      // After the warning the scene goes straight to GoBack and does not pass through the save
      // again.
      EXPECT_EQ(writes, 1) << "no second try on the way out";
    } else {
      EXPECT_TRUE(scene->Popups().IsEmpty());
    }
    // The rows stay as they were (less what the saved deck refused), and
    // what was kept is deck slot 0.
    EXPECT_EQ(RowSize(DECK_ROW_MAIN), static_cast<std::size_t>(c.rows));
    // Only cases that reached the write are sure to have stored their rows in slot 0.
    if (c.writes > 0) {
      EXPECT_EQ(g_DeckSlots[0].main_count, c.rows);
    }
    scene.reset();
  }
}

TEST_F(DeckSceneTest, TheGatherAndFlipAnimationsRebuildTheRowsAndEndFaceUpAtRest) {
  // The two start states play different animations: from 1 the cards travel in a spiral, from 10
  // they flip over.
  for (int start : {1, 10}) {
    SCOPED_TRACE(start);
    ResetSaveBlock();
    g_DeckSlots = {};
    Collection(40);
    Open();
    Step();
    // A file dialog loaded another deck into slot 0: the first 20 normal
    // monsters twice each.
    g_DeckSlots[0].main_count = 0;
    for (int i = 0; i < 40; ++i) AddToMain(normals[static_cast<std::size_t>(i % 20)]);
    Ed().StartReplaceAnimation(start);
    int frames = 0;
    bool sawHalfFlip = false;
    bool sawSpiral = false;
    // The frame limit keeps a stuck animation from hanging the test; the assertion after the loop
    // reports it.
    while (Ed().GetReplaceState() != 0 && frames < 400) {
      Step();
      ++frames;
      // The motions last only some frames, so they are looked for in each one and remembered.
      for (const auto& sprite : Ed().GetRow(DECK_ROW_MAIN).sprites) {
        sawHalfFlip = sawHalfFlip || sprite->GetMotion() == CDeckCardSprite::kHalfFlipReached;
        sawSpiral = sawSpiral || sprite->GetMotion() == CDeckCardSprite::kSpiral;
      }
    }
    ASSERT_EQ(Ed().GetReplaceState(), 0);
    // Each motion has to appear in its own animation and must not appear in the other.
    EXPECT_EQ(start == 10, sawHalfFlip);
    EXPECT_EQ(start == 1, sawSpiral);
    Settle();
    std::vector<int> cards;
    for (const auto& sprite : Ed().GetRow(DECK_ROW_MAIN).sprites) {
      cards.push_back(sprite->GetCard());
      EXPECT_FALSE(sprite->IsBusy());
      // Only the face-up bits are compared, so other bits of the face value do not matter here.
      EXPECT_EQ(sprite->GetFace() & CDeckCardSprite::kFaceUp, CDeckCardSprite::kFaceUp);
      EXPECT_EQ(sprite->GetScale(), CDeckCardSprite::kUnitScale);
      EXPECT_EQ(sprite->X(), sprite->TargetX());
    }
    // Sorting both lists compares which cards are in the row and how many of each, not their
    // order.
    std::sort(cards.begin(), cards.end());
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(normals[static_cast<std::size_t>(i % 20)]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cards, expected);
    scene.reset();
  }
}

TEST_F(DeckSceneTest, TheRestingPointerShowsTheHoveredCardOnTheFourthStillFrame) {
  Collection(40);
  Open();
  Step();
  const CDeckCardSprite& sprite = SpriteAt(DECK_ROW_MAIN, 6);
  MoveTo(sprite.X(), sprite.Y());
  Step();  // the move
  // The frame that sees the move does not count as still. Three more are not enough; the fourth
  // sets the card.
  Step(3);
  EXPECT_NE(scene->Detail().GetRequestedCard(), sprite.GetCard());
  Step();
  EXPECT_EQ(scene->Detail().GetRequestedCard(), sprite.GetCard());
  // One pixel further starts the count again.
  const int other = SpriteAt(DECK_ROW_MAIN, 7).GetCard();
  const CDeckCardSprite& next = SpriteAt(DECK_ROW_MAIN, 7);
  MoveTo(next.X(), next.Y());
  // Again one frame for the move and three still ones: the count has started over and the old card
  // is still shown.
  Step(4);
  EXPECT_NE(scene->Detail().GetRequestedCard(), other);
  Step();
  EXPECT_EQ(scene->Detail().GetRequestedCard(), other);
}

TEST_F(DeckSceneTest, ARestingPointerOverATrunkRowShowsItsCardOnceInTheDetail) {
  Collection(40);
  Open();
  Step();
  const CDeckCardSprite& slot = SpriteAt(DECK_ROW_TRUNK, 2);
  ASSERT_TRUE(slot.IsAlive());
  MoveTo(slot.X(), slot.Y());
  // One frame for the move and three still ones, so the trunk card must not be shown before the
  // next step.
  Step(4);
  EXPECT_NE(scene->Detail().GetRequestedCard(), slot.GetCard());
  Step();
  EXPECT_EQ(scene->Detail().GetRequestedCard(), slot.GetCard());
  // Shown: it is not set again, so its text keeps its scroll.
  EXPECT_EQ(scene->GetHoveredCardToShow(), -1);
  Step(8);
  EXPECT_EQ(scene->Detail().GetRequestedCard(), slot.GetCard());
}

// The detail column on its own, over the built pictures.
class DeckDetailTest : public DeckSceneTest {
 public:
  // Runs the detail without a scene. Update comes before Draw, as the turn that Update starts
  // takes its first step in the same frame's drawing.
  void Run(CDeckCardDetail& detail, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      detail.Update();
      detail.Draw(&Back());
    }
  }
  // A card whose text is taller than the column's text area.
  int LongTextCard(CDeckCardDetail& detail) {
    // The length only narrows the search; what decides is whether the bar comes on after a frame
    // with that card. The detail is left showing the card found, possibly still turning.
    for (int card = 1; card <= LastCardIndex(); ++card) {
      const char* desc = card_get_desc(static_cast<unsigned>(card));
      if (desc == nullptr || std::string_view(desc).size() < 300) continue;
      detail.SetCard(card);
      Run(detail);
      if (detail.Bar().IsBarEnabled()) return card;
    }
    return -1;
  }
  void Wheel(int notches) {
    // The wheel's distance travels in the upper half of the message word, 120 for a notch. Going
    // through 16 bits keeps a turn down intact: -120 becomes 0xFF88.
    Send(os::kMsgMouseWheel, static_cast<std::uint64_t>(static_cast<std::uint16_t>(120 * notches)) << 16);
  }
};

TEST_F(DeckDetailTest, TheFirstCardSettlesInOneFrameAndLaterCardsTurnThePictureOver) {
  CDeckCardDetail detail;
  detail.SetLayout(CDeckCardDetail::kConstruction);
  CLocalizedImageTable* large = duel_screen::CCardPictures::LargeTable();
  ASSERT_NE(large, nullptr);
  const int first = normals[0], second = normals[1], third = normals[2], fourth = normals[3];

  // The counter starts at 240 and the first step takes it to 256, so this one frame switches the
  // picture, ends the turn and composes the still image.
  detail.SetCard(first);
  Run(detail);
  EXPECT_EQ(detail.GetFlipState(), CDeckCardDetail::kAtRest);
  EXPECT_EQ(detail.GetFlipCounter(), CDeckCardDetail::kComposed);
  EXPECT_EQ(detail.GetPictureCard(), first);
  EXPECT_EQ(detail.GetShownCard(), first);

  // The old picture turns away over eight frames; the new one replaces it
  // once the counter has passed 128 and turns open over eight more.
  detail.SetCard(second);
  // Each row goes on from the one before, frames counting from there. The counter falls by 16 a
  // frame, and at exactly 128 the old picture still stands; 112 is the first value to switch it.
  struct Turn {
    int frames;
    int state, counter, picture;
  } const turnOut[] = {
      {1, CDeckCardDetail::kTurningOut, 240, first},  {7, CDeckCardDetail::kTurningOut, 128, first},
      {1, CDeckCardDetail::kTurningOut, 112, second}, {6, CDeckCardDetail::kTurningOut, 16, second},
      {1, CDeckCardDetail::kTurnedOut, CDeckCardDetail::kComposed, second},
  };
  for (const Turn& t : turnOut) {
    Run(detail, t.frames);
    EXPECT_EQ(detail.GetFlipState(), t.state) << t.counter;
    EXPECT_EQ(detail.GetFlipCounter(), t.counter);
    EXPECT_EQ(detail.GetPictureCard(), t.picture) << t.counter;
  }
  // The switch releases the old card's large picture, so only the one on show stays loaded.
  EXPECT_FALSE(large->IsActive(first));
  EXPECT_TRUE(large->IsActive(second));

  // Turned out: the next card turns in from 0.
  detail.SetCard(third);
  // Eight steps from 0 reach 128, which is not yet past the middle; the ninth, 144, brings in the
  // third card.
  Run(detail, 8);
  EXPECT_EQ(detail.GetFlipState(), CDeckCardDetail::kTurningIn);
  EXPECT_EQ(detail.GetFlipCounter(), 128);
  EXPECT_EQ(detail.GetPictureCard(), second);
  Run(detail);
  EXPECT_EQ(detail.GetPictureCard(), third);
  // A change mid-turn starts the turn again from 0.
  detail.SetCard(fourth);
  Run(detail);
  EXPECT_EQ(detail.GetFlipState(), CDeckCardDetail::kTurningIn);
  EXPECT_EQ(detail.GetFlipCounter(), 16);
  EXPECT_EQ(detail.GetPictureCard(), third);
  // 16 + 8 * 16 = 144 switches the picture, and 7 more steps reach 256, where the turn ends.
  Run(detail, 8);
  EXPECT_EQ(detail.GetPictureCard(), fourth);
  Run(detail, 7);
  EXPECT_EQ(detail.GetFlipState(), CDeckCardDetail::kAtRest);
  EXPECT_EQ(detail.GetFlipCounter(), CDeckCardDetail::kComposed);
}

TEST_F(DeckDetailTest, SettingTheShownCardAgainOnlyScrollsItsTextToTheTop) {
  CDeckCardDetail detail;
  detail.SetLayout(CDeckCardDetail::kConstruction);
  const int card = LongTextCard(detail);
  ASSERT_GT(card, 0) << "no card text outgrows the detail";
  // A whole turn takes sixteen frames, so twenty are enough to reach the still image whichever way
  // the search left it.
  Run(detail, 20);
  ASSERT_EQ(detail.GetFlipCounter(), CDeckCardDetail::kComposed);
  detail.Bar().SetScrollPos(CDetailBar::kPageStep);
  detail.SetCard(card);
  EXPECT_EQ(detail.Bar().GetScrollPos(), 0);
  Run(detail);
  // The requested card equals the one shown, so Update starts no turn and the composed image stays
  // in use.
  EXPECT_EQ(detail.GetFlipState(), CDeckCardDetail::kAtRest);
  EXPECT_EQ(detail.GetFlipCounter(), CDeckCardDetail::kComposed);
  EXPECT_EQ(detail.GetPictureCard(), card);
}

TEST_F(DeckDetailTest, TheWheelScrollsTheTextByAPageOverTheColumnOrWhileACardIsHeld) {
  Collection(40);
  Open();
  Step();
  CDeckCardDetail& detail = scene->Detail();
  const int card = LongTextCard(detail);
  ASSERT_GT(card, 0) << "no card text outgrows the detail";
  const int maximum = detail.Bar().GetMaximum();
  // A page must fit below the top, or a turn of the wheel could not be told from the clamp at the
  // end.
  ASSERT_GT(maximum, CDetailBar::kPageStep);
  // The rows follow one another and each starts where the last one left the text, for example 19,
  // 38, 19. The column ends at x = 224, which is already outside.
  const struct {
    int x;
    bool held;
    int notches;
    int position;
  } cases[] = {
      {300, false, -1, 0},  // right of the column: the trunk's wheel, not the text's
      {224, false, -1, 0},
      {223, false, -1, CDetailBar::kPageStep},
      {100, false, -1, 2 * CDetailBar::kPageStep},
      {100, false, 1, CDetailBar::kPageStep},
      {500, true, -1, 2 * CDetailBar::kPageStep},
      {100, false, 3, CDetailBar::kPageStep},  // a page a frame, however far the wheel turned
      {100, false, 1, 0},
      {100, false, 1, 0},  // not past the top
  };
  for (const auto& c : cases) {
    MoveTo(c.x, 450);
    Step();
    // Set by hand after the screen's own frame, and cleared again below, so that the editor never
    // acts on the pretended hold.
    g_HeldSprite = c.held ? &SpriteAt(DECK_ROW_MAIN, 0) : nullptr;
    Wheel(c.notches);
    Frame();
    // Only the detail is updated here; the screen's frame does not run, so nothing else can take
    // this turn of the wheel.
    detail.Update();
    g_HeldSprite = nullptr;
    EXPECT_EQ(detail.Bar().GetScrollPos(), std::min(c.position, maximum)) << c.x << " held " << c.held;
  }
}

TEST(DeckScrollBar, AnEmptyRangeKeepsTheThumbAtTheTop) {
  CDetailBar bar;
  // With both ends at 4 there is nowhere to scroll: the bar refuses to be switched on and its
  // thumb stays at offset 0.
  bar.SetRange(4, 4);
  EXPECT_FALSE(bar.SetBarEnabled(true));
  EXPECT_EQ(bar.GetThumbOffset(), 0);
  bar.SetRange(0, 1);
  EXPECT_TRUE(bar.SetBarEnabled(true));
  bar.SetScrollPos(1);
  EXPECT_GT(bar.GetThumbOffset(), 0);
}

TEST(TrunkBar, TenEntriesNeedNoBarAndElevenScrollByOne) {
  CTrunkBar bar;
  bar.Fit(10);
  EXPECT_FALSE(bar.IsBarEnabled());
  // Ten entries fill the ten slots. One more gives a range from 0 to 1, a single step.
  bar.Fit(11);
  EXPECT_TRUE(bar.IsBarEnabled());
  EXPECT_EQ(bar.GetMinimum(), 0);
  EXPECT_EQ(bar.GetMaximum(), 1);
  bar.Fit(10);
  EXPECT_FALSE(bar.IsBarEnabled());
  // Shrinking the list must also bring the position back into range, or the slots would start past
  // the first entry.
  EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST_F(DeckDetailTest, TheWheelScrollsTheTrunkOnlyOverTheRowsAndTheTrunk) {
  Collection(40);
  Open();
  Step();
  ASSERT_TRUE(scene->TrunkPanel().Bar().IsBarEnabled());
  // The pairs stand on both sides of each edge: the wheel counts from x = 223 to 774 and from y =
  // 51 to 556, ends included.
  const struct {
    int x, y;
    bool scrolls;
  } cases[] = {
      {223, 300, true}, {222, 300, false}, {774, 300, true}, {775, 300, false},
      {500, 51, true},  {500, 50, false},  {500, 556, true}, {500, 557, false},
  };
  for (const auto& c : cases) {
    // Back to the top for each point, so that a position of 1 can only come from this turn of the
    // wheel.
    scene->TrunkPanel().ScrollTo(0);
    MoveTo(c.x, c.y);
    Step();
    Wheel(-1);
    Step();
    EXPECT_EQ(g_TrunkScrollPos, c.scrolls ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(scene->TrunkPanel().Bar().GetScrollPos(), g_TrunkScrollPos);
  }
  // Up goes back, not past the top.
  MoveTo(500, 300);
  Step();
  // The last point did not scroll, so the list is already at the top and a turn up has to leave it
  // there.
  Wheel(1);
  Step();
  EXPECT_EQ(g_TrunkScrollPos, 0);
}

// ---- The trunk list panel ---------------------------------------------------------

class TrunkPanelTest : public DeckSceneTest {
 public:
  CTrunkListPanel& Panel() { return scene->TrunkPanel(); }
  void ClickTab(int tab) {
    int x = 0, y = 0;
    // A failed assertion leaves only this helper; the calling test goes on and its own checks
    // report the rest.
    ASSERT_TRUE(Panel().KindTabCentre(tab, &x, &y)) << tab;
    ClickAt(x, y);
  }
  // Opens the panel and waits until it stands open.
  void OpenPanel() {
    Panel().ToggleSlide();
    // One frame more than the eleven the slide takes.
    Step(12);
    ASSERT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kOpen);
  }
  // The shown trunk entries are in the order of the key (within the kinds
  // for the all tab's keys other than name).
  ::testing::AssertionResult ShownInOrderOf(int key) {
    const DeckEntryList& shown = Ed().GetRow(DECK_ROW_TRUNK).shown;
    const SortComparator compare = GetSortComparator(key);
    // Checking neighbours is enough to prove the whole order. Equal entries pass, and so does a
    // list with fewer than two.
    for (std::size_t i = 1; i < shown.size(); ++i) {
      if (compare(*shown[i - 1], *shown[i]) > 0) return ::testing::AssertionFailure() << "entry " << i;
    }
    return ::testing::AssertionSuccess();
  }
  // The right edge of the main row's cards.
  int MainRowRight() {
    int right = 0;
    for (const auto& sprite : Ed().GetRow(DECK_ROW_MAIN).sprites) {
      // Uses where the cards are going rather than where they are, so a row that is still moving
      // already gives its new edge.
      right = std::max(right, sprite->TargetX() + sprite->PictureSize().width / 2);
    }
    return right;
  }
};

TEST_F(TrunkPanelTest, ClickingATabAgainStepsItsSortKeyAndOtherTabsStartFromTheirOwn) {
  Collection(40);
  Open();
  Step();
  OpenPanel();
  // The clicks build on each other. A monster tab starts at ATK and goes round six keys, 2 to 6
  // and then 1; the spell and trap tabs start at 1; the all tab goes round seven.
  const struct {
    int tab;
    int kind;
    int key;
  } clicks[] = {
      {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5}, {1, 0, 6}, {1, 0, 1}, {1, 0, 2},  // normal: ATK, DEF, ...
      {4, 7, 1},                                                                    // spell: by name
      {0, -1, 1}, {0, -1, 2}, {0, -1, 3}, {0, -1, 4}, {0, -1, 5}, {0, -1, 6}, {0, -1, 7}, {0, -1, 1},
      {5, 8, 1},  // trap: by name, none owned
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(testing::Message() << "tab " << c.tab << " key " << c.key);
    ClickTab(c.tab);
    EXPECT_EQ(Panel().GetKind(), c.kind);
    EXPECT_EQ(Panel().GetSortKeyChoice(), c.key);
    // The label counts its pictures from 0 while the keys count from 1.
    EXPECT_EQ(Panel().SortKeyLabel().GetValue(), c.key - 1);
    EXPECT_EQ(g_TrunkScrollPos, 0);
    const DeckEntryList& shown = Ed().GetRow(DECK_ROW_TRUNK).shown;
    for (const auto& entry : shown) {
      if (c.kind != -1) {
        EXPECT_EQ(Kind(entry->card), c.kind);
      }
    }
    // In the all tab the other keys sort within each kind, so the list as a whole is only in order
    // of kind; that weaker check follows below.
    if (c.kind != -1 || c.key == SORT_NAME) {
      EXPECT_TRUE(ShownInOrderOf(c.key));
    }
    if (c.kind == -1 && c.key != SORT_NAME) {
      EXPECT_TRUE(ShownInOrderOf(SORT_KIND));
    }
    // The slots show the first entries.
    for (int slot = 0; slot < CDeckEditor::kTrunkSlots; ++slot) {
      // Every click returns the list to its top, so slot n shows entry n, and slots beyond the
      // entries are not alive.
      const bool shows = slot < static_cast<int>(shown.size());
      EXPECT_EQ(SpriteAt(DECK_ROW_TRUNK, slot).IsAlive(), shows) << slot;
      if (shows) {
        EXPECT_EQ(SpriteAt(DECK_ROW_TRUNK, slot).GetCard(), shown[static_cast<std::size_t>(slot)]->card);
      }
    }
  }
  // The last click chose the trap tab, and Collection owns no traps.
  EXPECT_EQ(Ed().GetRow(DECK_ROW_TRUNK).shown.size(), 0u);
  EXPECT_EQ(CountSound(0x10000001), std::size(clicks));

  // The sort-key label steps the key of the tab chosen.
  ClickTab(1);
  ASSERT_EQ(Panel().GetSortKeyChoice(), SORT_ATK);
  // Eleven pixels in from the label's corner lands on the label itself. The click steps the key
  // but leaves the kind alone.
  ClickAt(Panel().SortKeyLabel().GetX() + 11, Panel().SortKeyLabel().GetY() + 11);
  EXPECT_EQ(Panel().GetKind(), 0);
  EXPECT_EQ(Panel().GetSortKeyChoice(), SORT_DEF);
}

// A name wider than its row's room is cut between letters with "..." after
// it, so that no row ends in half a letter at the panel's edge; a name that
// fits stands whole.
TEST_F(TrunkPanelTest, ANameWiderThanItsRowEndsInDotsAndOneThatFitsStandsWhole) {
  int widest = -1, narrowest = -1;
  std::size_t most = 0, least = 1000;
  for (int card = 1; card <= LastCardIndex(); ++card) {
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & GetOpponentMaskUpTo()) == 0) continue;
    const std::string name = card_get_name(static_cast<unsigned>(card));
    // Length in characters stands in for width here; whether the name really needs cutting shows
    // in the checks below.
    if (name.size() > most) most = name.size(), widest = card;
    if (!name.empty() && name.size() < least) least = name.size(), narrowest = card;
  }
  ASSERT_GT(widest, 0);
  ASSERT_GT(narrowest, 0);
  Own(widest, 1);
  Own(narrowest, 1);
  Open();
  Step();
  OpenPanel();
  // The letters' room (a label's measure adds its margin to them).
  const int room = CTrunkListPanel::kNameRoom + kMeasureMargin;
  {
    const std::string name = card_get_name(static_cast<unsigned>(widest));
    const CTextLabel& shown = Panel().NameLabel(SlotOf(widest)).label;
    int w = 0, h = 0;
    ASSERT_EQ(shown.Measure(w, h), 0);
    EXPECT_LE(w, room) << shown.Text();
    ASSERT_GT(shown.Text().size(), 3u);
    // Takes off the three dots; what is left has to be the beginning of the full name.
    const std::string kept = shown.Text().substr(0, shown.Text().size() - 3);
    EXPECT_EQ(shown.Text().substr(kept.size()), "...");
    EXPECT_EQ(name.substr(0, kept.size()), kept);
  }
  EXPECT_EQ(Panel().NameLabel(SlotOf(narrowest)).label.Text(), card_get_name(static_cast<unsigned>(narrowest)));
}

TEST_F(TrunkPanelTest, RowsShowTheLimitDigitUnlessThreeAndTheCopiesLeftUnlessNone) {
  // Forbidden cards count as limit 0 only with the strict limits option.
  g_SaveBlock.progress_initialised() = 1;
  g_SaveBlock.strict_limits() = 1;
  int banned = -1, limited = -1, free = -1, allInDeck = -1;
  for (int card = 1; card <= LastCardIndex(); ++card) {
    if ((card_get_pack_bits(static_cast<unsigned>(card)) & GetOpponentMaskUpTo()) == 0) continue;
    const int limit = GetCardCopyLimit(static_cast<std::uint16_t>(card));
    if (limit == 0 && banned < 0) banned = card;
    if (limit == 1 && limited < 0) limited = card;
    // The first card with limit 3 becomes free and the second allInDeck, so the two differ.
    // Finding allInDeck also proves that free was found, which is why only three assertions
    // follow.
    if (limit == 3 && free < 0) {
      free = card;
    } else if (limit == 3 && allInDeck < 0) {
      allInDeck = card;
    }
  }
  ASSERT_GT(banned, 0);
  ASSERT_GT(limited, 0);
  ASSERT_GT(allInDeck, 0);
  Own(banned, 1);
  Own(limited, 1);
  Own(free, 2);
  // The only copy stands in the main row. The trunk still lists the card, but with nothing left
  // its count is hidden.
  Own(allInDeck, 1, 1);
  AddToMain(allInDeck);
  Open();
  Step();
  const struct {
    int card;
    bool limitShown;
    int limit;
    int copies;
    ColorRef name;
  } cases[] = {
      {banned, true, 0, 1, CTrunkListPanel::kBannedNameColour},
      {limited, true, 1, 1, CTrunkListPanel::kNameColour},
      {free, false, 0, 2, CTrunkListPanel::kNameColour},
      {allInDeck, false, 0, 0, CTrunkListPanel::kNameColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    const int slot = SlotOf(c.card);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Panel().LimitLabel(slot).IsAlive(), c.limitShown);
    if (c.limitShown) {
      EXPECT_EQ(Panel().LimitLabel(slot).GetValue(), c.limit);
    }
    EXPECT_EQ(Panel().CountLabel(slot).IsAlive(), c.copies != 0);
    if (c.copies != 0) {
      EXPECT_EQ(Panel().CountLabel(slot).GetValue(), c.copies);
    }
    EXPECT_EQ(Panel().NameLabel(slot).label.TextColor(), c.name);
    const CTextLabel& name = Panel().NameLabel(slot).label;
    // Names go through the same cut as in the panel, since some of these cards may have names
    // wider than the row.
    EXPECT_EQ(name.Text(), FitToWidth(name, card_get_name(static_cast<unsigned>(c.card)),
                                      CTrunkListPanel::kNameRoom + kMeasureMargin));
    // Kinds from 7 up are spells and traps, which have neither ATK nor a level to show.
    if (Kind(c.card) < 7) {
      EXPECT_EQ(Panel().AtkLabel(slot).GetValue(), Atk(c.card));
    }
    EXPECT_EQ(Panel().LevelLabel(slot).IsShown(), Kind(c.card) < 7);
  }
  // The rows past the four entries show nothing.
  for (int slot = 4; slot < CDeckEditor::kTrunkSlots; ++slot) {
    EXPECT_FALSE(SpriteAt(DECK_ROW_TRUNK, slot).IsAlive());
    EXPECT_FALSE(Panel().CountLabel(slot).IsAlive());
    EXPECT_FALSE(Panel().LimitLabel(slot).IsAlive());
  }
  EXPECT_FALSE(Panel().Bar().IsBarEnabled());
}

TEST_F(TrunkPanelTest, TenEntriesNeedNoBarAndElevenScrollOneRow) {
  // The same boundary as for the bar alone, now through the panel and a real trunk list.
  for (int entries : {10, 11}) {
    SCOPED_TRACE(entries);
    ResetSaveBlock();
    g_DeckSlots = {};
    for (int card : CardsOfKind(0, static_cast<std::size_t>(entries))) Own(card, 1);
    Open();
    Step();
    EXPECT_EQ(Panel().Bar().IsBarEnabled(), entries == 11);
    if (entries == 11) {
      EXPECT_EQ(Panel().Bar().GetMinimum(), 0);
      EXPECT_EQ(Panel().Bar().GetMaximum(), 1);
    }
    scene.reset();
  }
}

TEST_F(TrunkPanelTest, TheSlideTakesElevenFramesEachWayAndAClickMidwayTurnsItBack) {
  Collection(42);
  Open();
  Settle();
  const int wideRight = MainRowRight();
  // Opening: the first half moves the panel, the second lowers the tabs.
  Panel().ToggleSlide();
  // Records the slide after each frame. It reaches -100 on the sixth and holds there, while the
  // last five frames lower the tabs.
  std::vector<int> slides;
  for (int frame = 0; frame < 11; ++frame) {
    EXPECT_NE(Panel().GetSlideState(), CTrunkListPanel::kStill) << frame;
    Step();
    slides.push_back(g_TrunkSlide);
  }
  EXPECT_EQ(Panel().GetSlideState(), CTrunkListPanel::kStill);
  EXPECT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kOpen);
  EXPECT_EQ(slides, (std::vector<int>{-19, -39, -58, -78, -97, -100, -100, -100, -100, -100, -100}));
  int x = 0, y = 0;
  ASSERT_TRUE(Panel().KindTabCentre(0, &x, &y));
  EXPECT_GT(y, 0);
  Settle();
  // The deck rows made room.
  EXPECT_NEAR(wideRight - MainRowRight(), 100, 8);
  // This point belonged to the space beside the panel before; with the panel open it must count as
  // trunk, so that drops there go to the right place.
  EXPECT_EQ(Ed().RowAt(600, 100), DECK_ROW_TRUNK);

  // Closing, turned back after four frames: it opens again from there.
  Panel().ToggleSlide();
  Step(4);
  EXPECT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kOpen - 4 * CTrunkListPanel::kSlideStep);
  // Turning back keeps the progress made: four frames were spent closing, and four bring the panel
  // fully open again.
  Panel().ToggleSlide();
  EXPECT_EQ(Panel().GetSlideState(), CTrunkListPanel::kOpening);
  Step(4);
  EXPECT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kOpen);
  Panel().ToggleSlide();
  Step(11);
  EXPECT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kClosed);
  EXPECT_EQ(g_TrunkSlide, 0);
  ASSERT_TRUE(Panel().KindTabCentre(0, &x, &y));
  // With the panel closed the tabs wait above the top edge of the screen.
  EXPECT_LT(y, 0);
  Settle();
  EXPECT_EQ(MainRowRight(), wideRight);

  // The window button opens it with the click.
  ASSERT_TRUE(Panel().WindowButtonCentre(&x, &y));
  ClickAt(x, y);
  EXPECT_EQ(Panel().GetSlideState(), CTrunkListPanel::kOpening);
  // One sound for each change of direction: opened, closed, turned back, closed again, and the
  // click on the window button.
  EXPECT_EQ(CountSound(0x10000010), 5u);
}

TEST_F(TrunkPanelTest, TheKindTitleShrinksAwayInEightFramesUnderThePointerAndComesBack) {
  Collection(40);
  Open();
  Step();
  // The pointer is put away from the title first, or the title would already be shrinking when the
  // panel stands open.
  MoveTo(400, 300);
  OpenPanel();
  ASSERT_EQ(Panel().GetTitleZoom(), 128);
  EXPECT_TRUE(Panel().KindTitle().IsAlive());
  MoveTo(650, 20);
  Step(7);
  // The zoom falls by 16 a frame: 128 - 7 * 16 = 16. The eighth frame reaches 0, and only then is
  // the title gone.
  EXPECT_EQ(Panel().GetTitleZoom(), 16);
  EXPECT_TRUE(Panel().KindTitle().IsAlive());
  Step();
  EXPECT_EQ(Panel().GetTitleZoom(), 0);
  EXPECT_FALSE(Panel().KindTitle().IsAlive());
  MoveTo(400, 300);
  Step(8);
  EXPECT_EQ(Panel().GetTitleZoom(), 128);
  EXPECT_TRUE(Panel().KindTitle().IsAlive());
}

TEST_F(TrunkPanelTest, ATypedNameScrollsTheTrunkToItsCard) {
  Collection(40);
  Open();
  Step();
  const DeckEntryList& shown = Ed().GetRow(DECK_ROW_TRUNK).shown;
  // The list must be much longer than the ten slots, so that the last card cannot be on show
  // before the search.
  ASSERT_GT(shown.size(), 20u);
  const int last = shown.back()->card;
  Ed().SetFocusArea(2);
  Ed().SetAreaCursor(2, 0);
  Ed().SearchNext(card_get_name(static_cast<unsigned>(last)));
  Step();
  // The search scrolls as far as the list goes: the last ten entries fill the slots and the card
  // found is in the bottom one.
  EXPECT_EQ(g_TrunkScrollPos, static_cast<int>(shown.size()) - CDeckEditor::kTrunkSlots);
  EXPECT_EQ(SlotOf(last), CDeckEditor::kTrunkSlots - 1);
  EXPECT_EQ(Panel().Bar().GetScrollPos(), g_TrunkScrollPos);
}

TEST_F(TrunkPanelTest, TheKeysReachTheWindowButtonAndTheKindTabs) {
  Collection(40);
  Open();
  Step();
  Ed().SetFocusArea(2);
  Press(kTab);
  ASSERT_EQ(Ed().GetFocusArea(), 3);
  Step(8);
  int x = 0, y = 0;
  ASSERT_TRUE(Panel().WindowButtonCentre(&x, &y));
  EXPECT_EQ(Pointer().x, x);
  EXPECT_EQ(Pointer().y, y);
  Press(kEnter);
  // Enter on the window button starts the slide, and twelve frames complete it. Only then does Tab
  // stop at the kind tabs.
  Step(12);
  ASSERT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kOpen);
  // Open, the tabs follow; right twice is the effect tab, which the decide key chooses.
  Press(kTab);
  ASSERT_EQ(Ed().GetFocusArea(), 4);
  // Two steps right go from tab 0 to tab 2, whose kind is 1. Moving there chooses nothing yet;
  // that takes Enter.
  Press(kRight);
  Press(kRight);
  Step(8);
  ASSERT_TRUE(Panel().KindTabCentre(2, &x, &y));
  EXPECT_EQ(Pointer().x, x);
  EXPECT_EQ(Pointer().y, y);
  Press(kEnter);
  Step();
  EXPECT_EQ(Panel().GetKind(), 1);
  EXPECT_EQ(Panel().GetSortKeyChoice(), SORT_ATK);
}

TEST_F(TrunkPanelTest, APopupStopsTheTabsAndTheWindowButton) {
  Collection(40);
  Open();
  Settle();
  // Opened directly on the stack, without the click that would normally lead to it; the next frame
  // then finds the stack not empty.
  scene->Popups().Open(DECK_POPUP_DECK_ERROR, 400, 300);
  Step();
  for (int b = 0; b < CTrunkListPanel::kButtons; ++b) EXPECT_FALSE(Panel().Button(b).IsEnabled()) << b;
  int x = 0, y = 0;
  ASSERT_TRUE(Panel().WindowButtonCentre(&x, &y));
  // The click falls exactly on the window button, so only the open popup can be what keeps the
  // panel closed.
  ClickAt(x, y);
  EXPECT_EQ(Panel().GetSlideState(), CTrunkListPanel::kStill);
  EXPECT_EQ(Panel().GetSlideProgress(), CTrunkListPanel::kClosed);
}

// ---- The name search -----------------------------------------------------------

// The deck of a player who has won a few duels: every card of the first
// edition owned, and the cards a player types by name in the main row.
class NameSearchSceneTest : public DeckSceneTest {
 public:
  static int Index(engine::CardNumber number) { return static_cast<int>(card_number_to_index(number)); }
  static std::string Folded(int card) { return CardNameSearch::FoldName(card_get_name(static_cast<unsigned>(card))); }

  void Deck() {
    for (int card = 1; card <= LastCardIndex(); ++card) {
      if (InEdition0(card)) Own(card, 1);
    }
    std::vector<int> main = {Index(engine::card::kNormalPsion3250), Index(engine::card::kSendAllCopiesToGrave),
                             Index(engine::card::kFlipShuffleAllResummon), Index(engine::card::kGraveSummonDraw),
                             Index(engine::card::kAtkPerFoeKnight)};
    for (int card : CardsOfKind(0, 15)) main.push_back(card);
    for (int card : main) {
      // Two copies with one in the main row leave one in the trunk, so the same names can be
      // searched for in either place.
      Own(card, 2, 1);
      AddToMain(card);
    }
  }
  // The card under the keyboard cursor: of its deck row, or of the trunk.
  int CursorCard() {
    if (Ed().GetFocusArea() == 1) {
      return SpriteAt(Ed().GetCursorRow(), Ed().GetAreaCursor(1)).GetCard();
    }
    const DeckEntryList& shown = Ed().GetRow(DECK_ROW_TRUNK).shown;
    // The trunk cursor counts slots on the screen, so the scroll position is added to get the
    // entry.
    return shown[static_cast<std::size_t>(std::max(0, g_TrunkScrollPos) + Ed().GetAreaCursor(2))]->card;
  }
  // The letters as the desktop types them: every `framesApart` frames, or
  // all before one frame (0).
  void Type(const std::string& letters, int framesApart) {
    for (char letter : letters) {
      // The key (its virtual key: the capital letter, or the space), then what it typed.
      Send(os::kMsgKeyDown, static_cast<std::uint8_t>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter), 0);
      Send(os::kMsgChar, static_cast<unsigned char>(letter), 1);
      if (framesApart > 0) Step(framesApart);
    }
    if (framesApart == 0) Step();
  }
  // Where the screen shows the card: the highlighted sprite, no other card
  // held, and the card detail.
  ::testing::AssertionResult Shows(int card) {
    // The highlight, the held card and the detail are set in different places, so each is compared
    // with the card. A held card is accepted only if it is the highlighted one.
    if (g_HoveredSprite == nullptr || !g_DeckHoverHighlight) return ::testing::AssertionFailure() << "no highlight";
    if (g_HoveredSprite->GetCard() != card) {
      return ::testing::AssertionFailure() << "the highlight on " << Folded(g_HoveredSprite->GetCard());
    }
    if (g_HeldSprite != nullptr && g_HeldSprite != g_HoveredSprite) {
      return ::testing::AssertionFailure() << Folded(g_HeldSprite->GetCard()) << " held";
    }
    if (scene->Detail().GetRequestedCard() != card) {
      return ::testing::AssertionFailure() << "the detail on " << Folded(scene->Detail().GetRequestedCard());
    }
    return ::testing::AssertionSuccess();
  }
};

// Names typed whole, doubled letters and all, a letter typed twice, a
// prefix and a pause, in the main row and in the trunk, after a card was
// clicked (and so held) or not: the card the search finds, and the card the
// screen shows (highlight and card detail) from the frame of the last letter,
// through the pointer's glide to the found card, to the pointer at rest.
TEST_F(NameSearchSceneTest, TheCardATypedNameFindsIsTheCardShown) {
  // pauseAfter counts frames after the last letter; a long one lets the next letters begin a new
  // query.
  struct Typed {
    std::string letters;
    int framesApart;  // 3: 100 ms between keys; 0: all in one frame; and a pause after them
    int pauseAfter = 0;
  };
  // card gives the expected card once the trunk is built. Where it is null only the prefix in
  // begins is tested.
  struct Case {
    const char* what;
    int row;     // the keyboard cursor's row, on its first card,
    bool click;  // which was clicked (and so is held), or only pointed at
    std::vector<Typed> typed;
    std::function<int(NameSearchSceneTest&)> card;  // the card it finds; 0: any that begins with `begins`
    std::string begins;
  };
  const auto named = [](engine::CardNumber number) {
    return [number](NameSearchSceneTest&) { return Index(number); };
  };
  const Case cases[] = {
      {"a held card, then a name typed whole in its row", DECK_ROW_MAIN, true, {{"standoff at eskmoor", 3}},
       named(engine::card::kSendAllCopiesToGrave), ""},
      {"the same at machine speed", DECK_ROW_MAIN, true, {{"standoff at eskmoor", 0}},
       named(engine::card::kSendAllCopiesToGrave), ""},
      {"a name with two doubled letters, the pointer gliding over other cards", DECK_ROW_MAIN, false,
       {{"zelfall shambler", 3}},
       named(engine::card::kFlipShuffleAllResummon), ""},
      {"a name that begins with a doubled letter", DECK_ROW_MAIN, false, {{"eel of pellgard", 0}},
       named(engine::card::kAtkPerFoeKnight), ""},
      {"a name typed whole in the trunk", DECK_ROW_TRUNK, false, {{"iskrook seer", 3}},
       named(engine::card::kNormalPsion3250), ""},
      {"a held card, then a name typed whole in the trunk at machine speed", DECK_ROW_TRUNK, true,
       {{"feral bargain", 0}},
       named(engine::card::kGraveSummonDraw), ""},
      {"a letter typed twice: the second card that begins with it", DECK_ROW_TRUNK, false, {{"ss", 3}},
       [](NameSearchSceneTest& t) {
         const DeckEntryList& shown = t.Ed().GetRow(DECK_ROW_TRUNK).shown;
         int seen = 0;
         // Starts at entry 1 because the cursor stands on entry 0 and the search looks behind it.
         // With fewer than two such names it returns 0, which the assertion on expected reports.
         for (std::size_t i = 1; i < shown.size(); ++i) {
           if (Folded(shown[i]->card).starts_with('s') && ++seen == 2) return shown[i]->card;
         }
         return 0;
       },
       ""},
      {"a prefix", DECK_ROW_MAIN, true, {{"stand", 3}}, nullptr, "stand"},
      {"a pause starts a new query", DECK_ROW_TRUNK, false, {{"s", 3, 20}, {"t", 3}}, nullptr, "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deck();
    Open();
    Settle();
    // A click moves the keyboard cursor by itself. Pointing does not, so focus area, row and
    // cursor are then set by hand to the same card.
    if (c.click) {
      ClickCard(c.row, 0);
    } else {
      PointAt(c.row, 0);
      Ed().SetFocusArea(c.row == DECK_ROW_TRUNK ? 2 : 1);
      Ed().SetCursorRow(c.row);
      Ed().SetAreaCursor(c.row == DECK_ROW_TRUNK ? 2 : 1, 0);
    }
    // Lets the pointer and the hover come to rest before the first letter, so that only the search
    // can change what is shown.
    Step(10);
    for (const Typed& typed : c.typed) {
      Type(typed.letters, typed.framesApart);
      Step(typed.pauseAfter);
    }
    // A second printing of the card, under the same name, is the same find.
    const int found = CursorCard();
    // Without an expected card the find is compared with itself, and the prefix check is the one
    // that counts.
    const int expected = c.card ? c.card(*this) : found;
    ASSERT_GT(expected, 0);
    EXPECT_TRUE(Folded(found).starts_with(c.begins)) << Folded(found);
    // Compares names instead of cards, so another printing with the same name passes.
    EXPECT_EQ(Folded(found), Folded(expected));
    EXPECT_TRUE(Shows(found)) << "the frame of the last letter";
    // The pointer glides over other cards on its way. None of them may take over the highlight or
    // the detail, so each frame is checked, not only the last.
    for (int frame = 1; frame <= 12; ++frame) {
      Step();
      EXPECT_TRUE(Shows(found)) << "frame " << frame << " after it";
    }
    scene.reset();
    g_DeckSlots = {};
    ResetSaveBlock();
  }
}

}  // namespace

namespace {

// The deck error notice after Back goes again with its OK button, the
// decide key over it, or Escape, and the screen takes input again.
TEST_F(DeckSceneTest, TheDeckErrorNoticeClosesWithOkDecideOrEscape) {
  enum How { kClickOk, kDecideOverOk, kEscapeKey };
  for (How how : {kClickOk, kDecideOverOk, kEscapeKey}) {
    SCOPED_TRACE(how);
    ResetSaveBlock();
    g_DeckSlots = {};
    // One card short of the forty a main row needs, so the back button always ends in the deck
    // error.
    Collection(39);
    Open();
    Settle();
    int x = 0, y = 0;
    scene->BackButton().GetCentre(&x, &y);
    ClickAt(x, y);
    ASSERT_NE(Notice(), nullptr);
    // The popup takes input only when it stands open, so its opening is waited out and then
    // asserted.
    Step(20);
    auto* dialog = dynamic_cast<CDeckDialog*>(scene->Popups()[0]);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetState(), POPUP_OPEN);
    int okX = 0, okY = 0;
    dialog->GetButton(0).GetCentre(&okX, &okY);
    switch (how) {
      case kClickOk: ClickAt(okX, okY); break;
      case kDecideOverOk:
        MoveTo(okX, okY);
        // The pointer needs a frame over the button before Enter, which acts on what lies under
        // it.
        Step();
        Press(kEnter);
        break;
      case kEscapeKey: Press(kEscape); break;
    }
    // Leaves time for the closing animation; the stack drops the popup only after that.
    Step(20);
    EXPECT_TRUE(scene->Popups().IsEmpty());
    scene.reset();
  }
}

}  // namespace
