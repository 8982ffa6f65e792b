// The deck swap screen on the headless display with a scripted mouse: the
// swap count's balance decides whether the next-duel button leaves, the limit of
// 15, that button under a popup, and the card detail of the hovered card.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/deck_swap_scene.h"
#include "deck/editor/editor_test_fixture.h"
#include "deck/swap_count_panel.h"
#include "engine/cards/card_db.h"
#include "shell/sound/sound_requests.h"

namespace {

constexpr std::uint32_t kDecideSound = 0x10000001;
constexpr std::uint32_t kErrorSound = 0x10000003;
constexpr std::uint32_t kMusic = 0x20000003;
// Points of the rows and the next-duel button's centre.
constexpr int kMainX = 400, kMainY = 200;
constexpr int kSideX = 400, kSideY = 450;
constexpr int kNextDuelX = 146 + 33, kNextDuelY = 24 + 17;

class DeckSwapSceneTest : public DeckEditorTest {
 protected:
  void SetUp() override {
    DeckEditorTest::SetUp();
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    // 40 normal monsters in the main deck, five more in the side deck.
    cards = CardsOfKind(0, 45);
    ASSERT_EQ(cards.size(), 45u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const int card = cards[i];
      const bool main = i < 40;
      g_SaveBlock.set_card_count(static_cast<std::size_t>(card),
                                 static_cast<std::uint16_t>(1 | 1 << (main ? collection_word::kMainShift
                                                                           : collection_word::kSideShift)));
      main ? AddToMain(card) : AddToSide(card);
    }
  }
  void TearDown() override {
    scene.reset();
    SetSoundRequestHook(nullptr);
    if (g_CursorLayer != nullptr) g_CursorLayer->SetShapeOverride(0);
    DeckEditorTest::TearDown();
  }

  void Open() {
    scene = std::make_unique<CDeckSwapScene>();
    scene->SetNextDuel([this] {
      ++nextDuels;
      return 0;
    });
    scene->Enter();
    Settle();
  }
  CDeckEditor& Ed() { return scene->Editor(); }
  CSwapCountPanel& Panel() { return *Ed().GetSwapPanel(); }
  void Step(int frames = 1) { StepScreen(*scene, frames); }
  // Until every card rests.
  void Settle() { SettleScreen(*scene); }
  CDeckCardSprite& SpriteAt(int row, int index) { return *Ed().GetRow(row).sprites[static_cast<std::size_t>(index)]; }
  void ClickAt(int x, int y) { ClickWith(x, y, [this] { Step(); }); }
  // The first card of a row dragged onto another row.
  void DragFirst(int row, int x, int y) {
    const CDeckCardSprite& sprite = SpriteAt(row, 0);
    MoveTo(sprite.X(), sprite.Y());
    Step();
    Left(true);
    Step();
    MoveTo(x, y);
    Step(2);
    Left(false);
    Step();
    Settle();
  }
  // Closes the popups with Escape.
  void ClosePopups() {
    for (int i = 0; i < 10 && !scene->Popups().IsEmpty(); ++i) {
      Step(14);
      Key(1, true);
      Step();
      Key(1, false);
      Step(14);
    }
    ASSERT_TRUE(scene->Popups().IsEmpty());
  }
  int PopupVariant() {
    CDeckPopupStack& popups = scene->Popups();
    const auto* notice = popups.Size() == 1 ? dynamic_cast<const CNoticePopup*>(popups[0]) : nullptr;
    return notice != nullptr ? notice->GetVariant() : -1;
  }
  std::size_t CountSound(std::uint32_t id) const {
    return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id));
  }
  std::vector<int> DeckSide() const {
    const DeckRecord& deck = g_DeckSlots[0];
    return std::vector<int>(deck.side.begin(), deck.side.begin() + deck.side_count);
  }

  std::vector<int> cards;
  std::vector<std::uint32_t> sounds;
  int nextDuels = 0;
  std::unique_ptr<CDeckSwapScene> scene;
};

TEST_F(DeckSwapSceneTest, EnteringBuildsTheThreeRowsAndTheCountAndStartsTheMusic) {
  Open();
  EXPECT_EQ(g_DeckSwapScene, scene.get());
  EXPECT_EQ(g_DeckPopupStack, &scene->Popups());
  EXPECT_EQ(Ed().GetMode(), EDIT_MODE_SWAP);
  EXPECT_EQ(Ed().GetRow(DECK_ROW_MAIN).sprites.size(), 40u);
  EXPECT_EQ(Ed().GetRow(DECK_ROW_SIDE).sprites.size(), 5u);
  EXPECT_TRUE(Ed().GetRow(DECK_ROW_TRUNK).sprites.empty());
  ASSERT_NE(Ed().GetSwapPanel(), nullptr);
  EXPECT_EQ(Panel().GetCount(), 0);
  EXPECT_EQ(scene->Detail().GetLayout(), CDeckCardDetail::kSwap);
  EXPECT_EQ(CountSound(kMusic), 1u);
  // The keys reach the next-duel button from every index.
  for (int index = 0; index < DeckScreen::kKeyButtons; ++index) {
    int x = 0, y = 0;
    ASSERT_TRUE(scene->KeyButtonCentre(index, &x, &y));
    EXPECT_EQ(x, kNextDuelX);
    EXPECT_EQ(y, kNextDuelY);
  }
}

TEST_F(DeckSwapSceneTest, TheNextDuelLeavesOnlyAtABalanceOfZeroWithTheSwappedDeck) {
  Open();
  std::vector<int> out;
  for (int i = 0; i < 3; ++i) {
    out.push_back(SpriteAt(DECK_ROW_MAIN, 0).GetCard());
    DragFirst(DECK_ROW_MAIN, kSideX, kSideY);
  }
  EXPECT_EQ(Panel().GetCount(), 3);
  EXPECT_EQ(Panel().Label().GetValue(), 2) << "the glyph of 3";

  // Any other balance: the swap deck error, and the screen stays.
  ClickAt(kNextDuelX, kNextDuelY);
  EXPECT_EQ(PopupVariant(), 2) << "DECK_POPUP_SWAP_DECK_ERROR";
  EXPECT_EQ(CountSound(kErrorSound), 1u);
  EXPECT_EQ(nextDuels, 0);
  ClosePopups();

  std::vector<int> in;
  for (int i = 0; i < 3; ++i) {
    in.push_back(SpriteAt(DECK_ROW_SIDE, 0).GetCard());
    DragFirst(DECK_ROW_SIDE, kMainX, kMainY);
  }
  EXPECT_EQ(Panel().GetCount(), 0);
  ASSERT_EQ(Ed().BreaksRules(), 0);
  ClickAt(kNextDuelX, kNextDuelY);
  EXPECT_EQ(nextDuels, 1);
  EXPECT_EQ(CountSound(kDecideSound), 1u);
  EXPECT_EQ(CountSound(kErrorSound), 1u);
  // The rows are the deck now: the three out are in the side deck, the
  // three in are not.
  const DeckRecord& deck = g_DeckSlots[0];
  EXPECT_EQ(deck.main_count, 40);
  EXPECT_EQ(deck.side_count, 5);
  const std::vector<int> side = DeckSide();
  for (const int card : out) EXPECT_NE(std::find(side.begin(), side.end(), card), side.end()) << card;
  for (const int card : in) EXPECT_EQ(std::find(side.begin(), side.end(), card), side.end()) << card;
}

TEST_F(DeckSwapSceneTest, AMovePastFifteenShowsTheLimitAndTheCountStaysAtFifteen) {
  Open();
  // Fifteen cards marked with Ctrl-clicks go down together.
  Key(29, true);
  for (int i = 0; i < 15; ++i) {
    const CDeckCardSprite& sprite = SpriteAt(DECK_ROW_MAIN, i);
    ClickAt(sprite.X(), sprite.Y());
  }
  Key(29, false);
  Step();
  DragFirst(DECK_ROW_MAIN, kSideX, kSideY);
  ASSERT_EQ(Panel().GetCount(), 15);
  EXPECT_EQ(Ed().GetRow(DECK_ROW_SIDE).sprites.size(), 20u);
  EXPECT_TRUE(scene->Popups().IsEmpty());

  DragFirst(DECK_ROW_MAIN, kSideX, kSideY);
  EXPECT_EQ(Panel().GetCount(), 15);
  EXPECT_EQ(Ed().GetRow(DECK_ROW_SIDE).sprites.size(), 20u);
  EXPECT_EQ(PopupVariant(), 3) << "the swap limit's notice";
}

TEST_F(DeckSwapSceneTest, TheNextDuelButtonDoesNothingWhileAPopupIsOpen) {
  Open();
  ASSERT_NE(scene->Popups().Open(DECK_POPUP_SWAP_LIMIT, 400, 300), nullptr);
  Step(15);
  ClickAt(kNextDuelX, kNextDuelY);
  Step(3);
  EXPECT_EQ(nextDuels, 0);
  EXPECT_EQ(CountSound(kDecideSound), 0u);
  EXPECT_FALSE(scene->NextDuelButton().IsEnabled());
  ClosePopups();
  ClickAt(kNextDuelX, kNextDuelY);
  EXPECT_EQ(nextDuels, 1) << "a balance of 0 leaves once the popup has gone";
}

TEST_F(DeckSwapSceneTest, ARightClickOpensTheSortPopupAndTheScreenMayCloseWithIt) {
  Open();
  MoveTo(400, 200);
  Step();
  Right(true);
  Step();
  Right(false);
  Step(3);
  ASSERT_EQ(scene->Popups().Size(), 1u);
  EXPECT_NE(Ed().GetFilterPopup(), nullptr);
  scene.reset();
}

TEST_F(DeckSwapSceneTest, TheDetailShowsAHoveredCardOfTheCatalogueAfterFourStillFrames) {
  Open();
  CDeckCardSprite& sprite = SpriteAt(DECK_ROW_MAIN, 5);
  struct Case {
    int card;
    bool shown;
  };
  // (After the first the detail shows a card, which the refused ones keep.)
  const Case cases[] = {{cards[5], true}, {0, false}, {LastCardIndex() + 1, false}, {LastCardIndex(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    MoveTo(5, 5);
    Step(2);
    sprite.SetCard(c.card);
    MoveTo(sprite.X(), sprite.Y());
    Step(4);  // moved, then three still frames
    EXPECT_NE(scene->Detail().GetRequestedCard(), c.card);
    Step();  // the fourth
    EXPECT_EQ(scene->Detail().GetRequestedCard() == c.card, c.shown);
    // A pointer moved by one pixel starts the count again.
    MoveTo(sprite.X() + 1, sprite.Y());
    Step();
    EXPECT_EQ(scene->GetRestCount(), 0);
  }
}

}  // namespace
