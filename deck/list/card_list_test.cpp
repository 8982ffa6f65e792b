// The card list's rules (keys, flips, blink, counter, the edition lists) and
// the scene and its detail window over the built pictures and card tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "deck/deck_test_fixture.h"
#include "deck/list/card_list_scene.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "shell/core/stage.h"
#include "shell/core/task.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/sound/sound_requests.h"
#include "shell/widgets/widget_test_fixture.h"

using namespace card_list;

namespace {

// A grid press moves the cursor by the sum of its keys: left -1, right +1, up -10, down +10. Cell
// 12 with up and left gives 12 - 10 - 1 = 1, and opposite keys cancel. A sum below 0 leads to the
// back button. A sum of 50 or more leads to a page button picked by its column, so 45 with down
// and left gives 54, column 4, and lands on the previous page button.
TEST(CardListKeys, KeysGlideAlongTheTable) {
  const struct {
    int cursor;
    KeyPresses keys;  // up, down, left, right
    int target;
  } cases[] = {
      // The buttons, one key at a time; a key that leads nowhere stays.
      {kCursorSetThis, {false, false, true, false}, kCursorNextPage},
      {kCursorSetThis, {true, false, false, false}, 49},
      {kCursorSetThis, {false, true, false, true}, kCursorSetThis},
      {kCursorSetAll, {false, false, false, true}, kCursorPrevPage},
      {kCursorSetAll, {true, false, false, false}, 40},
      {kCursorSetAll, {false, false, true, false}, kCursorSetAll},
      {kCursorBack, {false, true, false, false}, 9},
      {kCursorBack, {true, false, false, false}, kCursorBack},
      {kCursorNone, {false, false, false, true}, kCursorBack},
      {kCursorNone, {false, true, false, false}, 9},
      {kCursorNone, {false, false, true, false}, kCursorNone},
      {kCursorPrevPage, {false, false, true, false}, kCursorSetAll},
      {kCursorPrevPage, {false, false, false, true}, kCursorNextPage},
      {kCursorPrevPage, {true, false, false, false}, 40},
      {kCursorPrevPage, {false, true, false, false}, kCursorPrevPage},
      {kCursorNextPage, {false, false, true, false}, kCursorPrevPage},
      {kCursorNextPage, {false, false, false, true}, kCursorSetThis},
      {kCursorNextPage, {true, false, false, false}, 49},
      // The grid sums the frame's presses.
      {12, {false, false, true, false}, 11},
      {12, {true, false, true, false}, 1},
      {12, {false, true, false, true}, 23},
      {12, {false, false, true, true}, 12},
      {12, {true, true, false, false}, 12},
      {0, {false, false, true, false}, kCursorBack},
      {5, {true, false, false, false}, kCursorBack},
      {9, {false, false, false, true}, 10},
      // Past the last row: columns 0-4 the previous page, 5-9 the next.
      {44, {false, true, false, false}, kCursorPrevPage},
      {45, {false, true, false, false}, kCursorNextPage},
      {49, {false, false, false, true}, kCursorPrevPage},  // 50: column 0
      {49, {false, true, false, true}, kCursorPrevPage},   // 60: column 0
      {44, {false, true, false, true}, kCursorNextPage},   // 55: column 5
      {40, {false, true, true, false}, 49},
      {45, {false, true, true, false}, kCursorPrevPage},   // 54: column 4
  };
  for (const auto& c : cases) {
    // The cursor and its keys go into the failure message, because the table rows have no names of
    // their own.
    EXPECT_EQ(KeyTarget(c.cursor, c.keys), c.target)
        << c.cursor << " up " << c.keys.up << " down " << c.keys.down << " left " << c.keys.left << " right "
        << c.keys.right;
  }
}

// Phase 0 is a cell not yet turned and 64 one fully turned, while slide 0 is a flip that has
// ended. A positive slide turns column 9 first, a negative one column 0, and upper rows run ahead
// of lower ones: at slide 200 column 9 has phase 56 in row 0 but 32 in row 4. The new page's card
// counts as current at phase 32 but not yet at 15.
TEST(CardListFlip, CornerCellsTurnInAWave) {
  const struct {
    int slide, row, column, phase;
    bool current;
  } cases[] = {
      {0, 0, 0, 64, true},    {0, 4, 9, 64, true},     {256, 0, 9, 0, false},  {256, 4, 0, 0, false},
      {200, 0, 9, 56, true},  {200, 4, 9, 32, true},   {200, 0, 0, 0, false},  {128, 0, 9, 64, true},
      {128, 0, 0, 0, false},  {128, 4, 0, 0, false},   {128, 4, 9, 64, true},  {96, 0, 0, 15, false},
      {-256, 0, 0, 0, false}, {-256, 4, 9, 0, false},  {-200, 0, 0, 56, true}, {-200, 4, 0, 32, true},
      {-200, 0, 9, 0, false}, {-128, 0, 0, 64, true},  {-128, 4, 0, 64, true}, {-128, 0, 9, 0, false},
      {-128, 4, 9, 0, false}, {-8, 4, 9, 64, true},
  };
  for (const auto& c : cases) {
    const FlipPhase flip = CellFlipPhase(c.row, c.column, c.slide);
    EXPECT_EQ(flip.phase, c.phase) << c.slide << " " << c.row << "," << c.column;
    EXPECT_EQ(flip.current, c.current) << c.slide << " " << c.row << "," << c.column;
  }
  // Every cell turns exactly once over a whole flip, either way.
  for (const int sign : {1, -1}) {
    for (int cell = 0; cell < kCardsPerPage; ++cell) {
      int previous = -1;
      // The slide is walked toward 0 the way a running flip does it, and the sign is put on
      // afterwards, so both directions share one loop.
      for (int slide = kSlideStart; slide >= 0; slide -= kSlideStep) {
        const int phase = CellFlipPhase(cell / kColumns, cell % kColumns, sign * slide).phase;
        // A phase that fell between two steps would show as a card turning back in the middle of
        // the flip.
        EXPECT_GE(phase, previous) << sign << " cell " << cell;
        previous = phase;
      }
      EXPECT_EQ(previous, 64);
      // At the start of a flip no cell may have begun to turn, or the old page would jump in its
      // first frame.
      EXPECT_EQ(CellFlipPhase(cell / kColumns, cell % kColumns, sign * kSlideStart).phase, 0);
    }
  }
}

// One blink is 256 phases: alpha climbs up to phase 64, holds at 256 through phase 192 and then
// falls. With 4 phases a frame this takes 256 / 4 = 64 frames.
TEST(CardListNewMark, BlinksInEverySixtyFourFrames) {
  // The cosine table has to be filled first, since the expected value for phase 255 is read from
  // it.
  BuildCosTable();
  EXPECT_EQ(NewMarkAlphaAtPhase(0), 0);
  EXPECT_EQ(NewMarkAlphaAtPhase(63), 255);
  EXPECT_EQ(NewMarkAlphaAtPhase(64), 256);
  EXPECT_EQ(NewMarkAlphaAtPhase(192), 256);
  EXPECT_EQ(NewMarkAlphaAtPhase(193), 255);
  // Phase 255 lies 63 past the end of the plateau at 192, and the table index is twice that, 126.
  // The shift by 8 brings the table's value down to the alpha range.
  EXPECT_EQ(NewMarkAlphaAtPhase(255), g_CosTable[126] >> 8);
  EXPECT_LT(NewMarkAlphaAtPhase(255), 8);
  // The two loops check that the ramps have no dips, which the single values above would miss.
  // Equal neighbours are allowed because the alpha is a whole number.
  for (int p = 1; p < 64; ++p) EXPECT_GE(NewMarkAlphaAtPhase(p), NewMarkAlphaAtPhase(p - 1)) << p;
  for (int p = 194; p < 256; ++p) EXPECT_LE(NewMarkAlphaAtPhase(p), NewMarkAlphaAtPhase(p - 1)) << p;
  // The frame counter steps the phase by 4.
  EXPECT_EQ(NewMarkAlpha(16), 256);
  // Frame 64 gives phase 256, which has to wrap to 0 and not run on past the end of the blink.
  EXPECT_EQ(NewMarkAlpha(64), NewMarkAlphaAtPhase(0));
}

// The pieces are laid out from the right edge leftwards, and a number's x is its right end. The 1
// passed before the glyph widths lowers the slash, point and percent sign but not the digits,
// hence y 23 beside 22.
TEST(CardListCounts, OwnedOverCountAndThePercentage) {
  // The widths are packed as three two-digit fields: 10, 07 and 16.
  const GlyphWidths glyphs = UnpackGlyphWidths(100716);
  EXPECT_EQ(glyphs.slash, 10);
  EXPECT_EQ(glyphs.point, 7);
  EXPECT_EQ(glyphs.percent, 16);
  using P = CountPiece;
  // The size is asserted first because a fatal failure leaves the lambda, which keeps the loop
  // from reading past the shorter list. The test itself goes on to the next layout.
  auto same = [](const std::vector<P>& got, const std::vector<P>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, want[i].kind) << i;
      EXPECT_EQ(got[i].x, want[i].x) << i;
      EXPECT_EQ(got[i].y, want[i].y) << i;
      EXPECT_EQ(got[i].value, want[i].value) << i;
    }
  };
  // "45/123": 123 ends at 672 (three 18-pixel cells), the slash left of it.
  same(CountsLayout(true, 45, 123, 672, 22, 18, 1, glyphs),
       {{P::kNumber, 672, 22, 123}, {P::kSlash, 608, 23, 0}, {P::kNumber, 608, 22, 45}});
  // "45.3%": 453 of 1000.
  same(CountsLayout(false, 453, 1000, 672, 22, 18, 1, glyphs),
       {{P::kPercent, 656, 23, 0}, {P::kNumber, 656, 22, 3}, {P::kPoint, 631, 23, 0}, {P::kNumber, 631, 22, 45}});
  // Every card: 100.0%.
  same(CountsLayout(false, 7, 7, 672, 22, 18, 0, glyphs),
       {{P::kPercent, 656, 22, 0}, {P::kNumber, 656, 22, 0}, {P::kPoint, 631, 22, 0}, {P::kNumber, 631, 22, 100}});
  // An empty list: 0/0 and 0.0%, without dividing.
  same(CountsLayout(true, 0, 0, 672, 22, 18, 0, glyphs),
       {{P::kNumber, 672, 22, 0}, {P::kSlash, 644, 22, 0}, {P::kNumber, 644, 22, 0}});
  same(CountsLayout(false, 0, 0, 672, 22, 18, 0, glyphs),
       {{P::kPercent, 656, 22, 0}, {P::kNumber, 656, 22, 0}, {P::kPoint, 631, 22, 0}, {P::kNumber, 631, 22, 0}});
}

// The number reads as the digit groups 16, 16, 24 and 264. The second one, 20, 08, 05 and 128,
// checks that fields with a leading zero come out right.
TEST(CardListDetailBar, GeometryUnpacksFromItsNumber) {
  const DetailBarGeometry g = UnpackDetailBarGeometry(161624264);
  EXPECT_EQ(g.barWidth, 16);
  EXPECT_EQ(g.arrowLength, 16);
  EXPECT_EQ(g.thumbLength, 24);
  EXPECT_EQ(g.trackLength, 264);
  const DetailBarGeometry h = UnpackDetailBarGeometry(200805128);
  EXPECT_EQ(h.barWidth, 20);
  EXPECT_EQ(h.arrowLength, 8);
  EXPECT_EQ(h.thumbLength, 5);
  EXPECT_EQ(h.trackLength, 128);
}

// --- Over the built pictures and card tables ------------------------------------

class CardListTest : public DeckWidgetTest {
 protected:
  // The edition TearDown puts back, so that a test that sets g_OpponentCharacter to 1 leaves
  // nothing behind for the next one.
  static constexpr int kGameEdition = 2;

  // The hook is set after the base fixture is up. It notes each sound request's id and drops the
  // second argument.
  void SetUp() override {
    DeckWidgetTest::SetUp();
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
  }
  // The hook holds this fixture's address, so it goes first. The scene is destroyed next, while
  // what the base fixture set up is still there.
  void TearDown() override {
    SetSoundRequestHook(nullptr);
    scene.reset();
    g_OpponentCharacter = kGameEdition;
    DeckWidgetTest::TearDown();
  }

  // Bit n of the pack bits stands for edition n, and a card may be in several editions at once.
  static bool InEdition(int card, int edition) {
    return (card_get_pack_bits(static_cast<unsigned>(card)) & (1u << edition)) != 0;
  }
  // Comparing the whole word rejects a card that is also in another edition, which would be
  // counted under either mask.
  static bool OnlyInEdition(int card, int edition) {
    return card_get_pack_bits(static_cast<unsigned>(card)) == (1u << edition);
  }
  // The number of copies and the seen flag share one 16-bit word. Unless seen is passed, the card
  // is owned but still new.
  static void Own(int card, int copies = 1, bool seen = false) {
    g_SaveBlock.set_card_count(static_cast<std::size_t>(card),
                               static_cast<std::uint16_t>(copies | (seen ? collection_word::kSeen : 0)));
  }
  // The raw word, flag included: compare it with & collection_word::kSeen, not as a count.
  static std::uint16_t Word(int card) { return g_SaveBlock.card_count(static_cast<std::size_t>(card)); }
  // Takes the first matching cards in index order, from 1 because 0 stands for the card back. It
  // may return fewer than count, so callers assert the size before indexing.
  static std::vector<int> CardsOf(int edition, std::size_t count, bool only = true) {
    std::vector<int> cards;
    for (int card = 1; card <= LastCardIndex() && cards.size() < count; ++card) {
      if (only ? OnlyInEdition(card, edition) : InEdition(card, edition)) cards.push_back(card);
    }
    return cards;
  }

  // The scene is entered on first use. A test must therefore set the edition and the owned cards
  // before its first call here, or reset the scene to have it entered again.
  CCardListScene& Scene() {
    if (!scene) {
      scene = std::make_unique<CCardListScene>();
      scene->Enter();
    }
    return *scene;
  }
  // One frame of the game with the scene.
  void Run(int frames = 1) {
    // The fixture's frame comes before the scene's, and the frame counter moves on after both.
    for (int i = 0; i < frames; ++i) {
      Frame();
      Scene().Frame(&Back());
      ++g_FrameCounter;
    }
  }
  // Until the page flip has ended.
  void Settle() {
    // A set switch passes through page -1 between its two flips, so a slide of 0 alone would not
    // mean the end. The limit of 40 frames keeps a flip that never ends from hanging the test.
    for (int i = 0; i < 40 && (Scene().GetSlide() != 0 || Scene().GetPage() < 0); ++i) Run();
  }
  // ClickWith gets Run as its callback, so the scene gets its frames during the click as well.
  void ClickAt(int x, int y) { ClickWith(x, y, [this] { Run(); }); }
  // Grid cells and buttons share one cursor numbering, so a cell's index can be passed as the
  // cursor.
  void CellCentre(int cell, int* x, int* y) { Scene().CursorCentre(cell, x, y); }
  void ClickCell(int cell) {
    int x = 0, y = 0;
    CellCentre(cell, &x, &y);
    ClickAt(x, y);
  }
  void ClickCursor(int cursor) {
    int x = 0, y = 0;
    Scene().CursorCentre(cursor, &x, &y);
    ClickAt(x, y);
  }

  // Declared before the scene, so it is constructed earlier and destroyed later than the scene
  // that reads the data.
  picturetest::ScopedDataBaseDirectory data;
  std::unique_ptr<CCardListScene> scene;
  // Sound ids in the order they were asked for. Tests clear the list just before the step they
  // check.
  std::vector<std::uint32_t> sounds;
};

// With edition 1 chosen, its own mask must find the two cards of edition 1, and the mask up to it
// also the three of edition 0, so 5. The edition 1 cards are owned twice to show that owned counts
// cards and not copies.
TEST_F(CardListTest, EditionListsAreInNameOrderAndCountTheOwned) {
  g_OpponentCharacter = 1;
  const std::vector<int> own0 = CardsOf(0, 3), own1 = CardsOf(1, 2);
  ASSERT_EQ(own0.size(), 3u);
  ASSERT_EQ(own1.size(), 2u);
  for (const int card : own0) Own(card);
  for (const int card : own1) Own(card, 2);
  const struct {
    std::uint16_t mask;
    int owned;
  } sets[] = {{GetOpponentBit(), 2}, {GetOpponentMaskUpTo(), 5}};
  for (const auto& set : sets) {
    const EditionList list = BuildEditionList(set.mask);
    int expected = 0;
    for (int card = 1; card <= LastCardIndex(); ++card) {
      // The expected size is counted straight from the pack bits, independently of how the list is
      // built.
      if ((card_get_pack_bits(static_cast<unsigned>(card)) & set.mask) != 0) ++expected;
    }
    ASSERT_EQ(static_cast<int>(list.cards.size()), expected);
    EXPECT_EQ(list.owned, set.owned);
    for (std::size_t i = 1; i < list.cards.size(); ++i) {
      const auto a = static_cast<unsigned>(list.cards[i - 1]), b = static_cast<unsigned>(list.cards[i]);
      ASSERT_LE(card_get_sort_key(a), card_get_sort_key(b)) << i;
      // Equal names keep the index order.
      if (card_get_sort_key(a) == card_get_sort_key(b)) {
        EXPECT_LT(a, b) << i;
      }
    }
  }
  int owned = 0, total = 0;
  // The short count must agree with the list for the edition's own mask, not with the one that
  // takes in earlier editions.
  CountEditionCards(&owned, &total);
  EXPECT_EQ(owned, 2);
  EXPECT_EQ(total, static_cast<int>(BuildEditionList(GetOpponentBit()).cards.size()));
}

// CardAt gives the card if it is owned, 0 for a listed card that is not, and -1 where the list has
// no card. With 51 cards the last one is alone on page 1, so cell 0 there gives 0 and cell 1 gives
// -1.
TEST_F(CardListTest, FiftyCardsMakeOnePageAndFiftyOneTwo) {
  for (const int count : {50, 51}) {
    std::vector<int> cards;
    for (int card = 1; card <= count; ++card) cards.push_back(card);
    Own(3);
    Scene().UseList(EditionList{cards, 1});
    EXPECT_EQ(Scene().GetPages(), count == 50 ? 1 : 2);
    EXPECT_EQ(Scene().CardAt(0, 49), 0);  // not owned: the card back
    EXPECT_EQ(Scene().CardAt(0, 2), 3);
    EXPECT_EQ(Scene().CardAt(1, 0), count == 50 ? -1 : 0);
    EXPECT_EQ(Scene().CardAt(1, 1), -1);
    EXPECT_EQ(Scene().CardAt(-1, 0), -1);
    // The second round needs a scene of its own, without the pages of the first.
    scene.reset();
  }
}

TEST_F(CardListTest, PageButtonsStopAtBothEndsWithoutASound) {
  std::vector<int> cards;
  for (int card = 1; card <= 51; ++card) cards.push_back(card);
  Scene().UseList(EditionList{cards, 0});
  // The flip still running on entry has to end first, because clicks during a flip are ignored.
  Settle();
  sounds.clear();
  ClickCursor(kCursorPrevPage);
  Settle();
  EXPECT_EQ(Scene().GetPage(), 0);
  EXPECT_TRUE(sounds.empty());
  ClickCursor(kCursorNextPage);
  EXPECT_EQ(Scene().GetPage(), 1);
  // The flip starts in the frame of the release, which moves it once.
  EXPECT_EQ(Scene().GetSlide(), kSlideStart - kSlideStep);
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{0x10000001}));
  // A click during the flip is ignored.
  ClickCursor(kCursorPrevPage);
  EXPECT_EQ(Scene().GetPage(), 1);
  Settle();
  sounds.clear();
  ClickCursor(kCursorNextPage);
  EXPECT_EQ(Scene().GetPage(), 1);
  EXPECT_TRUE(sounds.empty());
  ClickCursor(kCursorPrevPage);
  EXPECT_EQ(Scene().GetPage(), 0);
  // Going back slides from the negative side, which makes the wave start at the left column.
  EXPECT_LT(Scene().GetSlide(), 0);
}

// Zero pages must not turn into page -1, the value that marks a set switch, so the page stays 0
// whatever is clicked.
TEST_F(CardListTest, AnEmptyListHasNoPagesAndItsButtonsDoNothing) {
  Scene().UseList(EditionList{});
  Settle();
  EXPECT_EQ(Scene().GetPages(), 0);
  sounds.clear();
  ClickCursor(kCursorNextPage);
  ClickCursor(kCursorPrevPage);
  ClickCell(0);
  EXPECT_EQ(Scene().GetPage(), 0);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Scene().Detail().GetRequestedCard(), 0);
}

TEST_F(CardListTest, RestingFourFramesShowsTheCardAndAClickMarksItSeen) {
  const std::vector<int> edition = BuildEditionList(GetOpponentBit()).cards;
  ASSERT_GE(edition.size(), 3u);
  // The second card is owned and new, the third not owned.
  Own(edition[1]);
  Scene();
  Settle();
  // Word 0 belongs to no real card, yet it carries the seen flag once the scene has come up.
  EXPECT_TRUE(Word(0) & collection_word::kSeen);
  int x = 0, y = 0;
  CellCentre(1, &x, &y);
  MoveTo(x, y);
  // The frame in which the pointer arrives does not count as rest, so the card appears in the
  // fifth frame after the move.
  Run();  // the pointer arrives: the cursor is found
  for (int frame = 1; frame <= 3; ++frame) {
    Run();
    EXPECT_EQ(Scene().Detail().GetRequestedCard(), 0) << frame;
  }
  Run();  // the fourth still frame
  EXPECT_EQ(Scene().Detail().GetRequestedCard(), edition[1]);
  // Resting on a card shows it but leaves it new; the click further down is what sets the flag.
  EXPECT_FALSE(Word(edition[1]) & collection_word::kSeen);
  // Resting longer changes nothing; an unowned card shows the card back.
  CellCentre(2, &x, &y);
  MoveTo(x, y);
  // Six frames cover the arrival and the four still ones with one to spare.
  Run(6);
  EXPECT_EQ(Scene().Detail().GetRequestedCard(), 0);
  // A click on the new card shows it and takes its mark (in memory only).
  ClickCell(1);
  EXPECT_EQ(Scene().Detail().GetRequestedCard(), edition[1]);
  EXPECT_TRUE(Word(edition[1]) & collection_word::kSeen);
  // A click on an unowned card does nothing.
  ClickCell(2);
  EXPECT_EQ(Scene().Detail().GetRequestedCard(), edition[1]);
  EXPECT_FALSE(Word(edition[2]) & collection_word::kSeen);
}

// With no cursor yet, down leads to cell 9, and right goes on to 10, the first cell of the next
// row. Return must then act like a mouse click: it shows the card and marks it seen.
TEST_F(CardListTest, KeysGlideThePointerAndDecideClicks) {
  constexpr std::uint8_t kDownKey = 208, kRightKey = 205, kReturnKey = 28;
  const std::vector<int> edition = BuildEditionList(GetOpponentBit()).cards;
  ASSERT_GE(edition.size(), 11u);
  Own(edition[10]);
  Scene();
  Settle();
  EXPECT_EQ(Scene().GetCursor(), kCursorNone);
  // The key is held for a single frame, so it counts as one press. The seventh frame after it
  // leaves room for the glide to end.
  auto press = [this](std::uint8_t key) {
    Key(key, true);
    Run();
    Key(key, false);
    Run(7);  // the glide takes 6 frames
  };
  press(kDownKey);
  EXPECT_EQ(Scene().GetCursor(), 9);
  int x = 0, y = 0;
  CellCentre(9, &x, &y);
  // The pointer itself has to arrive at the cell's centre, not just the cursor number.
  EXPECT_EQ(Pointer().x, x);
  EXPECT_EQ(Pointer().y, y);
  press(kRightKey);
  EXPECT_EQ(Scene().GetCursor(), 10);
  press(kReturnKey);
  EXPECT_EQ(Scene().Detail().GetRequestedCard(), edition[10]);
  EXPECT_TRUE(Word(edition[10]) & collection_word::kSeen);
}

// The set buttons depend on owning a card of an earlier edition, so the scene is entered twice,
// before and after such a card is owned.
TEST_F(CardListTest, SetButtonsSwitchTheListInTwoFlips) {
  g_OpponentCharacter = 1;
  const std::vector<int> earlier = CardsOf(0, 1);
  ASSERT_EQ(earlier.size(), 1u);
  // Without a card of an earlier edition the set buttons are not there.
  Scene();
  EXPECT_FALSE(Scene().SetButtonsShown());
  const std::int32_t setAll = Scene().Images().GetValue(kSetAllIdle);
  // The button's place is packed as x * 1000 + y. Ten pixels in from that corner would be on the
  // button if it were there.
  MoveTo(setAll / 1000 + 10, setAll % 1000 + 10);
  Run(2);
  EXPECT_NE(Scene().GetCursor(), kCursorSetAll);
  scene.reset();

  Own(earlier[0]);
  Scene();
  ASSERT_TRUE(Scene().SetButtonsShown());
  Settle();
  const int thisEdition = Scene().GetCount();
  sounds.clear();
  // The chosen set's own button does nothing.
  ClickCursor(kCursorSetThis);
  EXPECT_EQ(Scene().GetSlide(), 0);
  ClickCursor(kCursorSetAll);
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{0x10000001}));
  // Page -1 means the old page turns away with nothing behind it. The set number changes only when
  // that flip has ended.
  EXPECT_EQ(Scene().GetPage(), -1);
  EXPECT_EQ(Scene().GetSet(), 0);
  // The first flip turns the page away; then the other set flips in.
  int frames = 0;
  while (Scene().GetPage() < 0 && frames < 40) {
    Run();
    ++frames;
  }
  EXPECT_EQ(Scene().GetSet(), 1);
  EXPECT_EQ(Scene().GetPage(), 0);
  // The second flip has no old page, and its slide stands at the full start value because it has
  // not yet been stepped.
  EXPECT_EQ(Scene().GetOldPage(), -1);
  EXPECT_EQ(Scene().GetSlide(), kSlideStart);
  EXPECT_GT(Scene().GetCount(), thisEdition);
  EXPECT_EQ(Scene().GetOwned(), 1);
}

TEST_F(CardListTest, TheDetailWindowPaintsAPictureOnlyWhenTheCardChanges) {
  const std::vector<int> edition = BuildEditionList(GetOpponentBit()).cards;
  int monster = 0, spell = 0;
  for (const int card : edition) {
    if (monster == 0 && card_is_monster(static_cast<unsigned>(card))) monster = card;
    if (spell == 0 && !card_is_monster(static_cast<unsigned>(card))) spell = card;
  }
  ASSERT_NE(monster, 0);
  ASSERT_NE(spell, 0);
  CListDetailWindow window;
  // With no card requested there is nothing to paint, so the painted card stays 0.
  window.Update();
  EXPECT_EQ(window.GetPaintedCard(), 0);
  window.SetCard(monster);
  window.Update();
  // Painted before the text is built in the next draw.
  EXPECT_EQ(window.GetPaintedCard(), monster);
  EXPECT_EQ(window.GetShownCard(), -1);
  window.Draw(&Back());
  EXPECT_EQ(window.GetShownCard(), monster);
  // The ATK/DEF plate lies 15 pixels above the text's bottom for a monster.
  const std::int32_t corner = window.Images().GetValue(CListDetailWindow::kTextCorner2);
  // The plate's table value is its x alone, not a packed pair; its y comes from the text's lower
  // corner.
  const int plateY = corner % 1000 - 15, plateX = window.Images().GetValue(CListDetailWindow::kStatsPlate);
  const ColorRef withPlate = Pixel(plateX + 60, plateY + 8);
  window.SetCard(spell);
  window.Update();
  window.Draw(&Back());
  // A spell has no ATK/DEF plate, so the same pixel must look different now.
  EXPECT_NE(Pixel(plateX + 60, plateY + 8), withPlate);
  EXPECT_EQ(window.AvailableHeight(), (corner % 1000) - (window.Images().GetValue(1) % 1000 + 1));
  // The same card again paints nothing new.
  CSurface* frame = dynamic_cast<CSurface*>(TablePicture(window.Images(), CListDetailWindow::kFrame));
  ASSERT_NE(frame, nullptr);
  const std::int32_t at = window.Images().GetValue(CListDetailWindow::kFrame);
  // The test marks one pixel inside the picture. Any repaint covers the mark, so it must survive a
  // request for the same card and be gone after another card.
  frame->SetClearColor(0x0000FF);
  const Rect dot{at / 1000 + 5, at % 1000 + 5, at / 1000 + 6, at % 1000 + 6};
  frame->Clear(&dot);
  window.SetCard(spell);
  window.Update();
  EXPECT_EQ(frame->GetPixel(dot.left, dot.top), 0x0000FFu);
  window.SetCard(monster);
  window.Update();
  EXPECT_NE(frame->GetPixel(dot.left, dot.top), 0x0000FFu);
}

// Offsets are from the bar's corner: the first arrow takes 16 rows and the groove the next 264. A
// point inside the bar's rectangle but on a clear pixel must count as a miss.
TEST_F(CardListTest, TheDetailBarTakesThePointerOnlyOnItsShapes) {
  CListDetailWindow window;
  CDetailScrollList& bar = window.Bar();
  bar.SetRange(0, 100);
  bar.SetBarEnabled(true);
  int x = 0, y = 0;
  bar.GetPosition(&x, &y);
  // The groove leans: its top starts 8 pixels in, so the bar's left corner
  // at the top of the track is clear.
  MoveTo(x + 1, y + 16 + 1);
  Frame();
  EXPECT_EQ(bar.HitTestScrollBar(), SCROLL_PART_NONE);
  MoveTo(x + 12, y + 16 + 2);
  Frame();
  EXPECT_NE(bar.HitTestScrollBar(), SCROLL_PART_NONE);
  // The up arrow over the groove's top, not left of it.
  MoveTo(x + 2, y + 8);
  Frame();
  EXPECT_EQ(bar.HitTestScrollBar(), SCROLL_PART_NONE);
  MoveTo(x + 12, y + 8);
  Frame();
  EXPECT_EQ(bar.HitTestScrollBar(), SCROLL_PART_FIRST_ARROW);
  // The thumb leans from x + 8 at the top of the range to x at its bottom.
  int dx = 0, dy = 0;
  bar.ThumbPlace(&dx, &dy);
  EXPECT_EQ(dx, 8);
  EXPECT_EQ(dy, 0);
  // At 100 of 100 the lean is used up, 8 - 8 = 0, and the thumb has gone the whole free length,
  // 264 - 24 = 240.
  bar.SetScrollPos(100);
  bar.ThumbPlace(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 264 - 24);
  // An empty range puts the thumb at the top instead of dividing.
  bar.SetRange(0, 0);
  bar.ThumbPlace(&dx, &dy);
  EXPECT_EQ(dx, 8);
  EXPECT_EQ(dy, 0);
  // A bar that is off draws nothing and reads 0.
  EXPECT_EQ(bar.GetScrollPos(), 0);
}

}  // namespace
