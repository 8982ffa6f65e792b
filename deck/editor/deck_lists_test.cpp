// The deck editor's rows over the real card tables: building them from the
// collection and deck slot 0, their orders, the sort choice, the trunk's kind
// filter, and the type-ahead name search.
#include "deck/editor/deck_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "deck/editor/editor_test_fixture.h"
#include "deck/filter_popup.h"

namespace {

// The order a fresh deck row shows: kind by kind (0, 1, 2, 3, 7, 8, 9), each
// by descending ATK.
void ExpectDefaultOrder(const std::vector<int>& cards) {
  for (std::size_t i = 1; i < cards.size(); ++i) {
    const int a = cards[i - 1], b = cards[i];
    const int ka = card_get_kind(static_cast<unsigned>(a)), kb = card_get_kind(static_cast<unsigned>(b));
    ASSERT_LE(ka, kb) << "at " << i;
    if (ka == kb) {
      EXPECT_GE(static_cast<std::uint16_t>(card_get_atk(static_cast<unsigned>(a))),
                static_cast<std::uint16_t>(card_get_atk(static_cast<unsigned>(b))))
          << "at " << i;
    }
  }
}

TEST_F(DeckEditorTest, TheTrunkHoldsOwnedCardsOfTheCurrentEditionsWithTheirAvailableCopies) {
  const int spare = CardsOfKind(0, 1)[0];
  const int allInDeck = CardsOfKind(1, 1)[0];
  const int partly = CardsOfKind(7, 1)[0];
  int otherEdition = 0;
  for (int card = 1; card <= LastCardIndex() && otherEdition == 0; ++card) {
    if (card_get_pack_bits(static_cast<unsigned>(card)) != 0 && !InEdition0(card)) otherEdition = card;
  }
  ASSERT_NE(otherEdition, 0);
  const int notOwned = CardsOfKind(8, 1)[0];
  Own(spare, 2);
  Own(allInDeck, 3, 3);
  for (int i = 0; i < 3; ++i) AddToMain(allInDeck);
  Own(partly, 3, 1);
  AddToMain(partly);
  Own(otherEdition, 1);
  (void)notOwned;

  Editor().InitLists(EDIT_MODE_BUILD, false);
  const CDeckEditor::Row& trunk = Editor().GetRow(DECK_ROW_TRUNK);
  std::map<int, int> copies;
  for (const auto& entry : trunk.full) copies[entry->card] = entry->copies;
  EXPECT_EQ(copies, (std::map<int, int>{{spare, 2}, {allInDeck, 0}, {partly, 2}}));
  // Unsorted, both lists keep card-index order and share their records.
  const std::vector<int> indexOrder = EntryCards(trunk.full);
  EXPECT_TRUE(std::is_sorted(indexOrder.begin(), indexOrder.end()));
  ASSERT_EQ(trunk.shown.size(), trunk.full.size());
  for (std::size_t i = 0; i < trunk.full.size(); ++i) EXPECT_EQ(trunk.shown[i].Get(), trunk.full[i].Get());
  // Ten slot sprites, card 0 past the entries, each with its available copies.
  ASSERT_EQ(trunk.sprites.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(trunk.sprites[i]->GetCard(), i < 3 ? trunk.shown[i]->card : 0) << i;
    EXPECT_EQ(trunk.sprites[i]->GetCopies(), i < 3 ? trunk.shown[i]->copies : 0) << i;
    EXPECT_EQ(trunk.sprites[i]->GetSortKey(), CDeckEditor::kTrunkSlotKey);
  }
  // The deck rows count their copies by entry.
  const DeckEntryList& main = Editor().GetRow(DECK_ROW_MAIN).shown;
  ASSERT_EQ(main.size(), 2u);
  std::map<int, int> mainCopies;
  for (const auto& entry : main) mainCopies[entry->card] = entry->copies;
  EXPECT_EQ(mainCopies, (std::map<int, int>{{allInDeck, 3}, {partly, 1}}));
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Editor().GetSortKey(row), SORT_NONE) << row;

  // Swap mode builds no trunk.
  Editor().InitLists(EDIT_MODE_SWAP, true);
  EXPECT_TRUE(Editor().GetRow(DECK_ROW_TRUNK).full.empty());
  EXPECT_TRUE(Editor().GetRow(DECK_ROW_TRUNK).sprites.empty());
  EXPECT_EQ(Editor().GetRow(DECK_ROW_MAIN).sprites.size(), 4u);
}

TEST_F(DeckEditorTest, ASortedTrunkIsGroupedByKindInFullAndShownByName) {
  for (int kind : {0, 1, 2, 3, 7, 8}) {
    for (int card : CardsOfKind(kind, 4)) Own(card, 1);
  }
  Editor().InitLists(EDIT_MODE_BUILD, true);
  const CDeckEditor::Row& trunk = Editor().GetRow(DECK_ROW_TRUNK);
  ASSERT_EQ(trunk.full.size(), 24u);
  std::vector<int> kinds;
  for (const auto& entry : trunk.full) kinds.push_back(Kind(entry->card));
  EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
  std::vector<int> names;
  for (const auto& entry : trunk.shown) names.push_back(NameKey(entry->card));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(trunk.sprites[0]->GetCard(), trunk.shown[0]->card);
}

TEST_F(DeckEditorTest, AFreshDeckRowShowsKindByKindEachByDescendingAtk) {
  std::vector<int> deck;
  for (int kind : {9, 8, 7, 3, 2, 1, 0}) {
    for (int card : CardsOfKind(kind, 3)) deck.push_back(card);
  }
  ASSERT_GE(deck.size(), 18u);
  for (int card : deck) {
    Own(card, 2);
    AddToMain(card);
  }
  AddToMain(deck.back());  // a second copy stands beside the first
  Editor().InitLists(EDIT_MODE_BUILD, false);
  const std::vector<int> cards = SpriteCards(DECK_ROW_MAIN);
  ASSERT_EQ(cards.size(), deck.size() + 1);
  ExpectDefaultOrder(cards);
  // The copies of one card stand together, in the entries' order.
  const DeckEntryList& entries = Editor().GetRow(DECK_ROW_MAIN).shown;
  std::vector<int> expanded;
  for (const auto& entry : entries) expanded.insert(expanded.end(), static_cast<std::size_t>(entry->copies), entry->card);
  EXPECT_EQ(expanded, cards);
  EXPECT_EQ(Editor().GetSortKey(DECK_ROW_MAIN), SORT_NONE);
}

TEST_F(DeckEditorTest, TheSortChoiceOrdersMonstersByItsKeyAndLeavesTheOthersBehindByName) {
  std::vector<int> deck;
  for (int kind : {0, 1, 3, 7, 8}) {
    for (int card : CardsOfKind(kind, 4)) deck.push_back(card);
  }
  for (int card : deck) {
    Own(card, 3);
    AddToMain(card);
    AddToSide(card);
    if (g_DeckSlots[0].side_count == 12) break;
  }
  Editor().InitLists(EDIT_MODE_BUILD, false);

  Editor().ApplySortChoice(1);  // ATK
  for (int row : {DECK_ROW_MAIN, DECK_ROW_SIDE}) {
    const std::vector<int> cards = SpriteCards(row);
    auto firstOther = std::find_if(cards.begin(), cards.end(), [](int c) { return Kind(c) > 6; });
    for (auto it = cards.begin(); it != firstOther; ++it) {
      if (it != cards.begin()) {
        EXPECT_GE(Atk(*(it - 1)), Atk(*it));
      }
    }
    for (auto it = firstOther; it != cards.end(); ++it) {
      EXPECT_GT(Kind(*it), 6);
      if (it != firstOther) {
        EXPECT_LE(NameKey(*(it - 1)), NameKey(*it));
      }
    }
    EXPECT_EQ(Editor().GetSortKey(row), SORT_ATK);
    // The cards glide from the slots they stood on to their new ones.
    for (const auto& sprite : Editor().GetRow(row).sprites) EXPECT_EQ(sprite->GetProgress(), 0);
  }
  // The same choice again changes nothing: no card moves.
  for (int frame = 0; frame < 8; ++frame) UpdateTasks(TASK_GROUP_SCREEN);
  const std::vector<int> before = SpriteCards(DECK_ROW_MAIN);
  Editor().ApplySortChoice(1);
  EXPECT_EQ(SpriteCards(DECK_ROW_MAIN), before);
  for (const auto& sprite : Editor().GetRow(DECK_ROW_MAIN).sprites) EXPECT_FALSE(sprite->IsBusy());

  // Name order takes every card regardless of kind.
  Editor().ApplySortChoice(0);
  std::vector<int> names;
  for (int card : SpriteCards(DECK_ROW_MAIN)) names.push_back(NameKey(card));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(Editor().GetSortKey(DECK_ROW_MAIN), SORT_NAME);
  // No choice changes nothing.
  Editor().ApplySortChoice(-1);
  EXPECT_EQ(Editor().GetSortKey(DECK_ROW_MAIN), SORT_NAME);
}

TEST_F(DeckEditorTest, AfterASortEveryCardStartsOnTheSlotItsCardHeldBefore) {
  const std::vector<int> monsters = CardsOfKind(1, 5);
  for (int card : monsters) {
    Own(card, 2);
    AddToMain(card);
    AddToMain(card);
  }
  Editor().InitLists(EDIT_MODE_BUILD, false);
  std::map<int, std::vector<Point>> slotsOf;
  for (const auto& sprite : Editor().GetRow(DECK_ROW_MAIN).sprites) {
    slotsOf[sprite->GetCard()].push_back({sprite->X(), sprite->Y()});
  }
  Editor().ApplySortChoice(0);
  std::map<int, int> seen;
  for (const auto& sprite : Editor().GetRow(DECK_ROW_MAIN).sprites) {
    const Point old = slotsOf[sprite->GetCard()][static_cast<std::size_t>(seen[sprite->GetCard()]++)];
    EXPECT_EQ((Point{sprite->StartX(), sprite->StartY()}), old) << sprite->GetCard();
  }
}

TEST_F(DeckEditorTest, TheSortPopupAppliesItsChoiceOnceItHasClosed) {
  for (int kind : {0, 7}) {
    for (int card : CardsOfKind(kind, 3)) {
      Own(card, 1);
      AddToMain(card);
    }
  }
  Editor().InitLists(EDIT_MODE_BUILD, false);
  CFilterPopup popup(g_Mouse, 400, 300);
  Editor().AttachFilterPopup(&popup);
  auto run = [this](int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      UpdateTasks(TASK_GROUP_SCREEN);
    }
  };
  run(14);
  ASSERT_EQ(popup.GetState(), POPUP_OPEN);
  int x = 0, y = 0;
  popup.GetButton(0).GetCentre(&x, &y);
  MoveTo(x, y);
  run(1);
  Left(true);
  run(1);
  Left(false);
  EXPECT_EQ(Editor().GetSortKey(DECK_ROW_MAIN), SORT_NONE);
  run(14);
  EXPECT_EQ(popup.GetState(), POPUP_CLOSED);
  EXPECT_EQ(Editor().GetSortKey(DECK_ROW_MAIN), SORT_NAME);
  EXPECT_EQ(Editor().GetFilterPopup(), nullptr);
}

TEST_F(DeckEditorTest, TheTrunkFilterShowsOneKindOrAll) {
  std::map<int, std::size_t> counts{{0, 3}, {1, 4}, {2, 2}, {3, 1}, {7, 5}, {8, 2}};
  for (const auto& [kind, count] : counts) {
    for (int card : CardsOfKind(kind, count)) Own(card, 1);
  }
  Editor().InitLists(EDIT_MODE_BUILD, true);
  for (const auto& [kind, count] : counts) {
    Editor().FilterTrunk(DECK_ROW_TRUNK, kind);
    const DeckEntryList& shown = Editor().GetRow(DECK_ROW_TRUNK).shown;
    EXPECT_EQ(shown.size(), count) << "kind " << kind;
    for (const auto& entry : shown) EXPECT_EQ(Kind(entry->card), kind);
  }
  Editor().FilterTrunk(DECK_ROW_TRUNK, 5);  // no such cards
  EXPECT_TRUE(Editor().GetRow(DECK_ROW_TRUNK).shown.empty());
  Editor().FilterTrunk(DECK_ROW_TRUNK, -1);
  EXPECT_EQ(Editor().GetRow(DECK_ROW_TRUNK).shown.size(), 17u);
  // A copy change through a shown entry is seen in the full list.
  Editor().GetRow(DECK_ROW_TRUNK).shown[0]->copies = 9;
  const auto& full = Editor().GetRow(DECK_ROW_TRUNK).full;
  EXPECT_TRUE(std::any_of(full.begin(), full.end(), [](const auto& e) { return e->copies == 9; }));

  // FindKeyRun: the first entry of each kind; a missing kind gives the count.
  EXPECT_EQ(Editor().FindKeyRun(DECK_ROW_TRUNK, SORT_KIND, 0, 1), 0);
  EXPECT_EQ(Editor().FindKeyRun(DECK_ROW_TRUNK, SORT_KIND, 1, 1), 3);
  EXPECT_EQ(Editor().FindKeyRun(DECK_ROW_TRUNK, SORT_KIND, 7, 1), 10);
  EXPECT_EQ(Editor().FindKeyRun(DECK_ROW_TRUNK, SORT_KIND, 8, 1), 15);
  EXPECT_EQ(Editor().FindKeyRun(DECK_ROW_TRUNK, SORT_KIND, 5, 1), 17);

  // An empty collection shows nothing.
  ResetSaveBlock();
  Editor().InitLists(EDIT_MODE_BUILD, true);
  for (int kind : {-1, 0, 7}) {
    Editor().FilterTrunk(DECK_ROW_TRUNK, kind);
    EXPECT_TRUE(Editor().GetRow(DECK_ROW_TRUNK).shown.empty());
    EXPECT_EQ(Editor().FindKeyRun(DECK_ROW_TRUNK, SORT_KIND, kind, 1), 0);
  }
  EXPECT_EQ(Editor().GetRow(DECK_ROW_TRUNK).sprites.size(), 10u);
}

TEST_F(DeckEditorTest, EntryBookkeepingAddsAndDropsEntries) {
  const std::vector<int> cards = CardsOfKind(0, 2);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  CDeckEditor& e = Editor();
  e.AddCardSprite(cards[0], DECK_ROW_SIDE, +1);
  e.AddCardSprite(cards[0], DECK_ROW_SIDE, +1);
  e.AddCardSprite(cards[1], DECK_ROW_SIDE, +1);
  ASSERT_EQ(e.GetRow(DECK_ROW_SIDE).shown.size(), 2u);
  EXPECT_EQ(e.GetRow(DECK_ROW_SIDE).shown[0]->copies, 2);
  e.RemoveCardSprite(e.GetRow(DECK_ROW_SIDE).sprites[2].Get(), DECK_ROW_SIDE);
  ASSERT_EQ(e.GetRow(DECK_ROW_SIDE).shown.size(), 1u);
  EXPECT_EQ(e.GetRow(DECK_ROW_SIDE).sprites.size(), 2u);
  // An added sprite resets the row's order.
  e.SortRow(DECK_ROW_SIDE, SORT_NAME, 0, false);
  EXPECT_EQ(e.GetSortKey(DECK_ROW_SIDE), SORT_NAME);
  e.AddCardSprite(cards[1], DECK_ROW_SIDE, 0);
  EXPECT_EQ(e.GetSortKey(DECK_ROW_SIDE), SORT_NONE);
  EXPECT_EQ(e.GetRow(DECK_ROW_SIDE).shown.size(), 1u);  // delta 0 counts nothing

  // The trunk: copies come back to an entry, or a new one is made in both
  // lists; taking more copies than an entry holds changes nothing.
  e.UpdateCopies(cards[0], DECK_ROW_TRUNK, +1);
  ASSERT_EQ(e.GetRow(DECK_ROW_TRUNK).full.size(), 1u);
  ASSERT_EQ(e.GetRow(DECK_ROW_TRUNK).shown.size(), 1u);
  e.UpdateCopies(cards[0], DECK_ROW_TRUNK, +1);
  EXPECT_EQ(e.GetRow(DECK_ROW_TRUNK).shown[0]->copies, 2);
  e.UpdateCopies(cards[0], DECK_ROW_TRUNK, -3);
  EXPECT_EQ(e.GetRow(DECK_ROW_TRUNK).shown[0]->copies, 2);
  e.UpdateCopies(cards[0], DECK_ROW_TRUNK, -2);
  EXPECT_EQ(e.GetRow(DECK_ROW_TRUNK).shown[0]->copies, 0);
  EXPECT_EQ(e.GetRow(DECK_ROW_TRUNK).full.size(), 1u);  // 0-available entries stay
}

// --- name search -------------------------------------------------------------

class NameSearchTest : public DeckEditorTest {
 protected:
  // Every card of edition 0 owned, the trunk shown by name.
  void OwnAll() {
    for (int card = 1; card <= LastCardIndex(); ++card) {
      if (InEdition0(card)) Own(card, 1);
    }
    Editor().InitLists(EDIT_MODE_BUILD, true);
  }
  std::string Folded(int item) {
    return CardNameSearch::FoldName(card_get_name(static_cast<unsigned>(Search().CardAt(item))));
  }
  CardNameSearch& Search() { return Editor().GetSearch(DECK_ROW_TRUNK); }
  // The first item at or after `from` whose name starts with the prefix.
  int FirstFrom(const std::string& prefix, int from) {
    for (int i = from; i < Search().ItemCount(); ++i) {
      if (Folded(i).rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }
  // A prefix of three letters that some name starts with, after its first letter.
  std::string SomePrefix(char first) {
    for (int i = 0; i < Search().ItemCount(); ++i) {
      const std::string name = Folded(i);
      if (name.size() >= 3 && name[0] == first && name[1] != name[0] && name[2] != name[1] && name[1] != ' ' &&
          name[2] != ' ')
        return name.substr(0, 3);
    }
    return {};
  }
};

TEST_F(NameSearchTest, TypedLettersExtendTheQueryWithinFifteenFrames) {
  OwnAll();
  const std::string prefix = SomePrefix('s');
  ASSERT_EQ(prefix.size(), 3u);
  EXPECT_EQ(Search().Find(prefix.substr(0, 1), 0), FirstFrom(prefix.substr(0, 1), 0));
  for (int frame = 0; frame < 14; ++frame) Search().StepFrame();
  Search().Find(prefix.substr(1, 1), 0);
  Search().StepFrame();
  const int hit = Search().Find(prefix.substr(2, 1), 0);
  EXPECT_EQ(Search().Query(), prefix);
  EXPECT_EQ(hit, FirstFrom(prefix, 0));
  EXPECT_GE(hit, 0);

  // After a pause the query starts again with the new letter.
  for (int frame = 0; frame < 16; ++frame) Search().StepFrame();
  EXPECT_EQ(Search().Query(), "");
  Search().Find("t", 0);
  EXPECT_EQ(Search().Query(), "t");
  for (int frame = 0; frame < 15; ++frame) Search().StepFrame();
  Search().Find("r", 0);
  EXPECT_EQ(Search().Query(), "r");
}

TEST_F(NameSearchTest, TheSameLetterTwiceJumpsToTheNextCardAndUpperCaseFindsTheSame) {
  OwnAll();
  const int first = Search().Find("d", 0);
  ASSERT_GE(first, 0);
  const int second = Search().Find("d", first + 1);
  EXPECT_EQ(Search().Query(), "d");
  EXPECT_EQ(second, FirstFrom("d", first + 1));
  EXPECT_GT(second, first);
  Search().Clear();
  EXPECT_EQ(Search().Find("D", 0), first);
  EXPECT_EQ(Search().Find("D", first + 1), second);  // "D" again restarts too
  // No match, and an empty list.
  EXPECT_EQ(Search().Find("\x7e", 0), -1);
  CardNameSearch empty;
  DeckEntryList none;
  empty.SearchEntries(&none);
  EXPECT_EQ(empty.Find("a", 0), -1);
}

TEST_F(NameSearchTest, TheSearchWrapsButNeverReturnsTheCardBeforeItsStart) {
  OwnAll();
  const int count = Search().ItemCount();
  const int first = FirstFrom("d", 0);
  ASSERT_GE(first, 0);
  // From past the last card the search starts again at the first.
  EXPECT_EQ(Search().Find("d", count), first);
  // From after the last "d" card it wraps to the first one.
  int last = first;
  for (int i = FirstFrom("d", first + 1); i >= 0; i = FirstFrom("d", i + 1)) last = i;
  ASSERT_GT(last, first);
  ASSERT_LT(last + 1, count);
  Search().Clear();
  EXPECT_EQ(Search().Find("d", last + 1), first);
  // A card found by its whole name: from just after it (the cursor on it)
  // it is not found again; from 0 it is.
  const std::string whole = Folded(last);
  Search().Clear();
  EXPECT_EQ(Search().Find(whole, last + 1), -1);
  Search().Clear();
  EXPECT_EQ(Search().Find(whole, 0), last);
}

// Every name of the card list with a letter doubled (ff, ll, oo, and the
// names that begin with one, "Eel ..."), typed whole one letter after the
// other within the half second, as the desktop types it: each letter's
// search starts after the card the one before found, as the editor's does.
// The last letter stands on a card whose name begins with the whole name: its
// own card, unless another name goes on from it. In each Western language.
TEST_F(DeckEditorTest, EveryNameWithADoubledLetterTypedWholeFindsItsCard) {
  const auto doubled = [](const std::string& name) {
    return std::adjacent_find(name.begin(), name.end()) != name.end();
  };
  for (const int language : {LANG_ENGLISH, LANG_GERMAN, LANG_FRENCH, LANG_ITALIAN, LANG_SPANISH}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(card_db_load_language(language));
    // Every card of the list, by name as the trunk shows them.
    DeckEntryList entries;
    std::vector<std::string> names;
    for (int card = 1; card <= LastCardIndex(); ++card) {
      names.push_back(CardNameSearch::FoldName(card_get_name(static_cast<unsigned>(card))));
    }
    std::vector<int> cards(names.size());
    for (std::size_t i = 0; i < cards.size(); ++i) cards[i] = static_cast<int>(i) + 1;
    const auto nameOf = [&names](int card) -> const std::string& { return names[static_cast<std::size_t>(card - 1)]; };
    std::stable_sort(cards.begin(), cards.end(), [&](int a, int b) { return nameOf(a) < nameOf(b); });
    for (int card : cards) {
      entries.push_back(CLinkedPtr<DeckListEntry>(new DeckListEntry{card, 1, -1}));
    }
    const auto goesOn = [&names](const std::string& name) {
      return std::any_of(names.begin(), names.end(),
                         [&name](const std::string& other) { return other.size() > name.size() && other.starts_with(name); });
    };

    CardNameSearch search;
    search.SearchEntries(&entries);
    const auto count = static_cast<int>(entries.size());
    int typedNames = 0;
    std::string last;
    for (int card : cards) {
      const std::string& name = nameOf(card);
      if (!doubled(name) || name == last) continue;
      last = name;
      ++typedNames;
      search.Clear();
      int cursor = count - 1;
      for (char letter : name) {
        const int found = search.Find(std::string(1, letter), cursor + 1 < count ? cursor + 1 : 0);
        if (found >= 0) cursor = found;
      }
      const std::string& landed = nameOf(search.CardAt(cursor));
      if (goesOn(name)) {
        EXPECT_TRUE(landed.starts_with(name)) << name << " found " << landed;
      } else {
        EXPECT_EQ(landed, name);
      }
    }
    EXPECT_GT(typedNames, 300);
  }
  ASSERT_TRUE(card_db_load_language(LANG_ENGLISH));
}

TEST(CardNameSearchFold, AccentsFoldToPlainLettersAndCaseIsLowered) {
  // Latin-1 bytes, as the tables of the western languages hold them.
  EXPECT_EQ(CardNameSearch::FoldName("\xC9p\xE9\x65 Noir\xE9"), "epee noire");
  EXPECT_EQ(CardNameSearch::FoldName("DRA\xC7ON"), "dracon");
}

TEST_F(NameSearchTest, ATrunkHitOutOfViewTakesTheFirstOrLastSlot) {
  OwnAll();
  struct Panel : TrunkPanelScroll {
    void ScrollTo(int first) override { scrolled.push_back(first); }
    std::vector<int> scrolled;
  } panel;
  g_TrunkPanel = &panel;
  CDeckEditor& e = Editor();
  e.SetFocusArea(2);
  e.SetAreaCursor(2, 0);

  // Far below the visible ten: the found card shows in the last slot.
  g_TrunkScrollPos = 0;
  const int firstT = FirstFrom("t", 1);
  ASSERT_GT(firstT, 9);
  e.SearchNext("t");
  ASSERT_FALSE(panel.scrolled.empty());
  EXPECT_EQ(panel.scrolled.back(), firstT - 9);
  EXPECT_EQ(e.GetAreaCursor(2), 9);
  for (int frame = 0; frame < 8; ++frame) Frame();
  EXPECT_EQ(Pointer().x, 711);
  EXPECT_EQ(Pointer().y, 68 + 55 * 9);

  // Above the visible ten: the first slot.
  panel.scrolled.clear();
  e.GetSearch(DECK_ROW_TRUNK).Clear();
  g_TrunkScrollPos = Search().ItemCount() - 10;
  e.SetAreaCursor(2, 9);
  const int wrapped = FirstFrom("b", 0);
  ASSERT_LT(wrapped, g_TrunkScrollPos);
  e.SearchNext("b");
  ASSERT_EQ(panel.scrolled.size(), 1u);
  EXPECT_EQ(panel.scrolled[0], wrapped);
  EXPECT_EQ(e.GetAreaCursor(2), 0);

  // Control characters and other focus areas do nothing.
  panel.scrolled.clear();
  e.SearchNext("\x08");
  e.SetFocusArea(0);
  e.SearchNext("b");
  EXPECT_TRUE(panel.scrolled.empty());
  g_TrunkPanel = nullptr;
}

TEST_F(NameSearchTest, ADeckRowSearchMovesTheCursorToTheFoundCard) {
  for (int kind : {0, 1, 7}) {
    for (int card : CardsOfKind(kind, 5)) {
      Own(card, 1);
      AddToMain(card);
    }
  }
  Editor().InitLists(EDIT_MODE_BUILD, false);
  CDeckEditor& e = Editor();
  const DeckSpriteList& sprites = e.GetRow(DECK_ROW_MAIN).sprites;
  const char letter = CardNameSearch::FoldName(card_get_name(static_cast<unsigned>(sprites[7]->GetCard())))[0];
  e.SetFocusArea(1);
  e.SetCursorRow(DECK_ROW_MAIN);
  e.SetAreaCursor(1, 99);  // past the end: the cursor stands on the last card
  e.SearchNext(std::string(1, letter));
  const int found = e.GetAreaCursor(1);
  ASSERT_GE(found, 0);
  ASSERT_LT(found, static_cast<int>(sprites.size()));
  EXPECT_EQ(CardNameSearch::FoldName(card_get_name(static_cast<unsigned>(sprites[static_cast<std::size_t>(found)]->GetCard())))[0],
            letter);
  for (int frame = 0; frame < 8; ++frame) Frame();
  const auto size = sprites[static_cast<std::size_t>(found)]->PictureSize();
  EXPECT_EQ(Pointer().x, sprites[static_cast<std::size_t>(found)]->X() + 2 - size.width / 2);
  EXPECT_EQ(Pointer().y, sprites[static_cast<std::size_t>(found)]->Y() + size.height / 2 - 2);
}

TEST(SortComparators, AscendingAndDescendingKeys) {
  EXPECT_EQ(GetSortComparator(0), nullptr);
  EXPECT_EQ(GetSortComparator(9), nullptr);
  for (int key = SORT_NAME; key <= SORT_SUBTYPE; ++key) EXPECT_NE(GetSortComparator(key), nullptr);
}

}  // namespace
