// The deck rules over the real card tables: how many copies each row may
// hold, the copy limits with their shared printings, the kinds each row
// takes, the swap count, the composition counters, the undo history, and the
// commit of the rows into the saved deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "deck/deck_popups.h"
#include "engine/cards/card_names.h"
#include "deck/editor/editor_test_fixture.h"
#include "deck/popup_stack.h"
#include "deck/swap_count_panel.h"
#include "engine/state/card_db_lookup.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/save/save_archive.h"
#include "shell/sound/sound_requests.h"

namespace {

// MoveSelection plays this id under the name kPopupDecideSound, once for each selected copy whose
// card has a limit of 0. Writing the number out here makes a change of that constant show up as a
// failing test.
constexpr std::uint32_t kBannedSound = 0x10000001;
// The rules keep their own kMoveSound in an unnamed namespace, out of reach from here, so the two
// values have to be changed together.
constexpr std::uint32_t kMoveSound = 0x1000000F;
// The notice variants of the swap limit (kind 6) and of a banned card (kind 10).
constexpr int kSwapLimitNotice = 3;
constexpr int kBannedNotice = 4;

// The same numbers index kKindCounters in the rules, and kFusion has to equal kFusionKind there.
// Kinds 4 to 6 have no counter of their own: a card of such a kind in the main row moves
// COUNTER_MAIN alone.
constexpr int kNormal = 0, kEffect = 1, kFusion = 2, kRitual = 3, kSpell = 7, kTrap = 8;
constexpr int MAIN = DECK_ROW_MAIN, SIDE = DECK_ROW_SIDE, EXTRA = DECK_ROW_EXTRA, TRUNK = DECK_ROW_TRUNK;

// Drives the editor through its selection state. A test marks sprites or sets g_HoveredSprite,
// Move names the source row and calls MoveSelection, and the outcome is read back from the rows,
// the counters, the popup stack and the recorded sounds. Deck slot 0 and the save block are filled
// first, since InitLists builds the rows from them.
class DeckRulesTest : public DeckEditorTest {
 protected:
  // These globals outlive a single test. A g_HoveredSprite left from an earlier one would count as
  // selected in IsSelected, and a stale flag would hide whether a move set it.
  void SetUp() override {
    DeckEditorTest::SetUp();
    stack = std::make_unique<CDeckPopupStack>();
    // OpenNotice does nothing while this pointer is null, so without the assignment no test could
    // see a notice.
    g_DeckPopupStack = stack.get();
    SetSoundRequestHook([this](std::uint32_t id, std::int32_t) { sounds.push_back(id); });
    g_TrunkRowsStale = false;
    g_HoveredSprite = nullptr;
  }
  // The hook goes first because its lambda writes into this fixture's sounds. The editor goes
  // before the stack its moves open notices on, and the base comes last, mirroring SetUp.
  void TearDown() override {
    SetSoundRequestHook(nullptr);
    editor.reset();
    stack.reset();
    DeckEditorTest::TearDown();
  }

  static int Index(engine::CardNumber number) { return card_number_to_index(number); }

  // The plain cards are drawn from the numbers below it.
  static constexpr engine::u16 kPlainNumbersEnd = 1000;
  // Cards of a kind in edition 0 that neither the limit list nor a shared
  // printing touches.
  static std::vector<int> PlainCards(int kind, std::size_t count) {
    // The scan runs upward from card 1 and stops at `count`, so a shorter request gives the start
    // of a longer one: PlainCards(kNormal, 1)[0] is also the first of PlainCards(kNormal, 20). If
    // too few cards match, the result is shorter than asked.
    std::vector<int> cards;
    for (int card = 1; card <= LastCardIndex() && cards.size() < count; ++card) {
      const engine::CardNumber number = card_index_to_number(static_cast<unsigned>(card));
      if (Kind(card) == kind && InEdition0(card) && engine::card_number_value(number) < kPlainNumbersEnd &&
          GetCardCopyLimit(static_cast<std::uint16_t>(card)) == 3 && !HasPartner(number)) {
        cards.push_back(card);
      }
    }
    return cards;
  }
  // Looks the number up in every shared limit group, reading just the first `count` entries of
  // each group's array. One hit means copies of another printing could use up the card's limit.
  static bool HasPartner(engine::CardNumber number) {
    for (const SharedLimitGroup& group : kSharedLimitGroups) {
      for (int i = 0; i < group.count; ++i) {
        if (group.numbers[static_cast<std::size_t>(i)] == number) return true;
      }
    }
    return false;
  }
  // Replaces the card's whole word: the owned copies in the low bits, then the copies used by each
  // list. It leaves deck slot 0 alone, so used copies also need AddToMain or its like. With owned
  // 4 and inSide 2, the trunk shows 2 after InitLists.
  static void SetWord(int card, int owned, int inMain, int inSide, int inExtra) {
    g_SaveBlock.set_card_count(
        static_cast<std::size_t>(card),
        static_cast<std::uint16_t>(owned | inMain << collection_word::kMainShift |
                                   inSide << collection_word::kSideShift | inExtra << collection_word::kExtraShift));
  }
  // Appends to the deck record, not to the editor's row; the sprite appears at the next InitLists.
  // The caller keeps the list within its capacity.
  static void AddToExtra(int card) {
    DeckRecord& deck = g_DeckSlots[0];
    deck.extra[deck.extra_count++] = static_cast<std::uint16_t>(card);
  }

  // `copies` sprites into a row, taking the pool's cards in turn (no rule
  // is asked).
  void Fill(int row, const std::vector<int>& pool, int copies) {
    // The pool is walked round and round. For 81 copies from 30 cards, 81 = 2 x 30 + 21, so the
    // first 21 cards stand three times and the others twice. AddCardSprite updates the counters
    // but does not ask HasRoom, which is how a test gets a row past its size.
    for (int i = 0; i < copies; ++i) Editor().AddCardSprite(pool[static_cast<std::size_t>(i) % pool.size()], row, +1);
  }
  void Mark(int row, std::initializer_list<int> indexes) {
    // at() throws on an index past the row, so a wrong setup fails the test instead of marking
    // nothing.
    for (int i : indexes) Editor().GetRow(row).sprites.at(static_cast<std::size_t>(i))->SetMark(1);
  }
  // The first copies of the row that show one of the cards.
  void MarkCards(int row, const std::vector<int>& cards, int count) {
    // Goes in row order and marks fewer than `count` if the row runs out. A copy that is already
    // marked uses up one of the count as well.
    for (const auto& sprite : Editor().GetRow(row).sprites) {
      if (count > 0 && std::find(cards.begin(), cards.end(), sprite->GetCard()) != cards.end()) {
        sprite->SetMark(1);
        --count;
      }
    }
  }
  void MarkFirst(int row, int count) {
    for (int i = 0; i < count; ++i) Editor().GetRow(row).sprites.at(static_cast<std::size_t>(i))->SetMark(1);
  }
  // MoveSelection clears the mark of the copies it moves and of no others. A refused copy stays
  // selected and would join the next move from its row unless the marks are dropped here.
  void Unmark() {
    for (int row = 0; row < kDeckRowCount; ++row) {
      for (const auto& sprite : Editor().GetRow(row).sprites) sprite->SetMark(0);
    }
  }
  // The trunk list panel's part: the ten slots show the shown entries from
  // `first` on.
  void ShowTrunkFrom(int first) {
    g_TrunkScrollPos = first;
    const DeckEntryList& shown = Editor().GetRow(TRUNK).shown;
    const DeckSpriteList& slots = Editor().GetRow(TRUNK).sprites;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const std::size_t entry = static_cast<std::size_t>(first) + i;
      // A slot past the end of the list is hidden but keeps its old card; IsSelected and
      // CountCopiesInRow both skip it for not being alive. With 12 entries shown from 5 on, slots
      // 0 to 6 show entries 5 to 11 and slots 7 to 9 are hidden.
      slots[i]->SetAlive(entry < shown.size());
      if (entry < shown.size()) {
        slots[i]->SetCard(shown[entry]->card);
        slots[i]->SetCopies(shown[entry]->copies);
      }
    }
    // The slots match the list again, so a flag seen set after the next move was set by that move.
    g_TrunkRowsStale = false;
  }
  CDeckCardSprite* TrunkSlot(int card) {
    for (const auto& slot : Editor().GetRow(TRUNK).sprites) {
      if (slot->IsAlive() && slot->GetCard() == card) return slot.Get();
    }
    return nullptr;
  }
  // Moves the selection of a row; the warned flag.
  int Move(int from, int to, bool dragged = false) {
    int warned = 0;
    Editor().SetSourceRow(from);
    Editor().MoveSelection(to, dragged, &warned, false);
    // The move may have removed the hovered sprite from its row, so the pointer must not be kept.
    // It would also select that sprite again in the next move.
    g_HoveredSprite = nullptr;
    return warned;
  }
  // Picks the card's trunk slot and moves it.
  void MoveFromTrunk(int card, int to) {
    // The slots are shown from the top, so the card has to be among the first entries of the shown
    // list to be found.
    ShowTrunkFrom(0);
    g_HoveredSprite = TrunkSlot(card);
    // A failed ASSERT leaves this helper but not the test that called it, so the checks after the
    // call still run and report too.
    ASSERT_NE(g_HoveredSprite, nullptr) << "card " << card << " is not in the trunk";
    Move(TRUNK, to);
  }
  int Copies(int row) { return static_cast<int>(Editor().GetRow(row).sprites.size()); }
  int Available(int card) {
    // Reads the full list, as AvailableCopies does, so the answer does not depend on the scroll
    // position or on what the list shows.
    for (const auto& entry : Editor().GetRow(TRUNK).full) {
      if (entry->card == card) return entry->copies;
    }
    return 0;
  }
  int Balance() { return Editor().GetSwapPanel()->GetCount(); }
  std::vector<int> Notices() {
    std::vector<int> variants;
    for (std::size_t i = 0; i < stack->Size(); ++i) {
      // A popup of another class becomes -1, which matches no expected variant. Nothing here
      // closes a popup, so the list grows through a test until the stack is replaced.
      auto* notice = dynamic_cast<CNoticePopup*>((*stack)[i]);
      variants.push_back(notice != nullptr ? notice->GetVariant() : -1);
    }
    return variants;
  }
  // Each deck row's cards, in card order; the counters; the trunk's copies.
  struct Rows {
    // Sorted by State, because a copy that an undo brings back goes in through AddCardSprite and
    // not at an index the snapshot recorded. Equality is then about which copies stand in a row,
    // not their order.
    std::array<std::vector<int>, 3> cards;
    std::array<int, CDeckEditor::kCounters> counters;
    std::map<int, int> available;
    bool operator==(const Rows&) const = default;
  };
  Rows State() {
    Rows rows;
    for (int row = MAIN; row <= EXTRA; ++row) {
      rows.cards[static_cast<std::size_t>(row)] = SpriteCards(row);
      std::sort(rows.cards[static_cast<std::size_t>(row)].begin(), rows.cards[static_cast<std::size_t>(row)].end());
    }
    for (int c = 0; c < CDeckEditor::kCounters; ++c) rows.counters[static_cast<std::size_t>(c)] = Editor().GetCounter(c);
    // A card whose copies have all left still counts as an entry of 0, so a state that has the
    // entry differs from one that lacks it.
    for (const auto& entry : Editor().GetRow(TRUNK).full) rows.available[entry->card] = entry->copies;
    return rows;
  }

  // g_DeckPopupStack is a plain pointer into this, so whoever replaces the stack has to set the
  // global again.
  std::unique_ptr<CDeckPopupStack> stack;
  std::vector<std::uint32_t> sounds;
};

TEST_F(DeckRulesTest, TheRowsMayBeKeptOnlyWithinTheDeckSizes) {
  const std::vector<int> normals = PlainCards(kNormal, 30);
  const std::vector<int> fusions = CardsOfKind(kFusion, 16);
  struct Case {
    int main, side, extra, breaks;
    int rule;  // the one the deck error names: the first broken of main, side, extra
  };
  const Case cases[] = {
      {40, 0, 0, 0, DECK_RULES_KEPT},
      {80, 15, 15, 0, DECK_RULES_KEPT},
      {39, 0, 0, 1, DECK_BREAK_MAIN_TOO_FEW},
      {0, 0, 0, 1, DECK_BREAK_MAIN_TOO_FEW},
      {81, 0, 0, 1, DECK_BREAK_MAIN_TOO_MANY},
      {40, 16, 0, 1, DECK_BREAK_SIDE_TOO_MANY},
      {40, 0, 16, 1, DECK_BREAK_EXTRA_TOO_MANY},
      {40, 16, 16, 1, DECK_BREAK_SIDE_TOO_MANY},
      {39, 16, 16, 1, DECK_BREAK_MAIN_TOO_FEW},
      {81, 0, 16, 1, DECK_BREAK_MAIN_TOO_MANY},
  };
  // BrokenRule returns at the first rule that fails. For 40 / 16 / 16 the main row passes, the
  // side row's 16 is over 15, and the extra row is not looked at; for 39 / 16 / 16 the main row is
  // already named.
  for (const Case& c : cases) {
    Editor().InitLists(EDIT_MODE_BUILD, false);
    Fill(MAIN, normals, c.main);
    Fill(SIDE, normals, c.side);
    Fill(EXTRA, fusions, c.extra);
    EXPECT_EQ(Editor().BreaksRules(), c.breaks) << c.main << " / " << c.side << " / " << c.extra;
    EXPECT_EQ(Editor().BrokenRule(), c.rule) << c.main << " / " << c.side << " / " << c.extra;
  }

  // The swap screen asks only for a balanced count, whatever the rows hold.
  Editor().InitLists(EDIT_MODE_SWAP, false);
  ASSERT_NE(Editor().GetSwapPanel(), nullptr);
  EXPECT_EQ(Editor().BreaksRules(), 0);
  EXPECT_EQ(Editor().BrokenRule(), DECK_RULES_KEPT);
  // Add and Sub are both given a positive amount: for -15, Sub(15) brings the count to -15 and
  // Add(15) brings it back to 0. In swap mode BreaksRules asks whether the count is 0, and does
  // not care about its sign.
  for (const int n : {1, -1, 15, -15}) {
    CSwapCountPanel& panel = *Editor().GetSwapPanel();
    n > 0 ? panel.Add(n) : panel.Sub(-n);
    EXPECT_EQ(panel.GetCount(), n);
    EXPECT_EQ(Editor().BreaksRules(), 1) << n;
    n > 0 ? panel.Sub(n) : panel.Add(-n);
    EXPECT_EQ(Editor().BreaksRules(), 0) << n;
  }
}

TEST_F(DeckRulesTest, ARowTakesNoMoreThanItsCapacity) {
  const std::vector<int> normals = PlainCards(kNormal, 28);
  const int spare = normals.back();
  // The 80 copies use the first 27 cards, 26 of them three times and one twice. The 28th is the
  // spare: it has no copy in the deck, so its copy limit cannot be what refuses it, and the full
  // row is.
  for (int i = 0; i < 80; ++i) AddToMain(normals[static_cast<std::size_t>(i % 27)]);
  Own(spare, 2);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  ASSERT_EQ(Copies(MAIN), 80);
  MoveFromTrunk(spare, MAIN);
  // HasRoom finds 80 + 1 over 80 and MoveSelection returns before it touches a sprite, the sound
  // or the flag. A full row therefore refuses without a word.
  EXPECT_EQ(Copies(MAIN), 80);
  EXPECT_EQ(Available(spare), 2);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(Notices().empty());
  EXPECT_FALSE(g_TrunkRowsStale);

  struct Room {
    int row, count;
    bool room;
  };
  // The side and extra rows are still empty, so these counts are tested against the capacity of 15
  // itself. Adding nothing fits even a full row, but -1 is no row and has no room for nothing
  // either.
  for (const Room& r : {Room{SIDE, 15, true}, Room{SIDE, 16, false}, Room{EXTRA, 16, false}, Room{MAIN, 0, true},
                        Room{MAIN, 1, false}, Room{TRUNK, 1000, true}, Room{-1, 0, false}}) {
    EXPECT_EQ(Editor().HasRoom(r.row, r.count), r.room) << r.row << " + " << r.count;
  }

  // Between two duels the main row takes up to 95 while the swap count
  // allows.
  for (int i = 0; i < 15; ++i) AddToSide(normals[static_cast<std::size_t>(i)]);
  Editor().InitLists(EDIT_MODE_SWAP, false);
  MarkFirst(SIDE, 15);
  // All 15 go at once: 80 + 15 just reaches the swap screen's 95. The count moves from 0 to -15,
  // which is still allowed since the limit itself is included.
  EXPECT_EQ(Move(SIDE, MAIN), 0);
  EXPECT_EQ(Copies(MAIN), 95);
  EXPECT_EQ(Balance(), -15);
  for (const Room& r : {Room{MAIN, 1, false}, Room{SIDE, 30, true}, Room{SIDE, 31, false}, Room{EXTRA, 15, true},
                        Room{EXTRA, 16, false}}) {
    EXPECT_EQ(Editor().HasRoom(r.row, r.count), r.room) << r.row << " + " << r.count;
  }
  // Ten copies out and ten back take the count from -15 to -5 and back to -15, so a full main row
  // at the edge of the count can still exchange cards without a notice.
  MarkFirst(MAIN, 10);
  Move(MAIN, SIDE);
  MarkFirst(SIDE, 10);
  Move(SIDE, MAIN);
  EXPECT_EQ(Copies(MAIN), 95);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(DeckRulesTest, TheCopyLimitCountsEveryDeckRowAndTheSharedPrintings) {
  // Limit 3, two copies in the side row: one more from the trunk, then none.
  const int card = PlainCards(kNormal, 1)[0];
  // Four owned with two in the side list leaves two in the trunk, so when the second move below is
  // refused it is not for want of a copy.
  SetWord(card, 4, 0, 2, 0);
  AddToSide(card);
  AddToSide(card);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  EXPECT_EQ(Available(card), 2);
  MoveFromTrunk(card, MAIN);
  EXPECT_EQ(Copies(MAIN), 1);
  EXPECT_EQ(Available(card), 1);
  EXPECT_EQ(sounds, std::vector<std::uint32_t>{kMoveSound});
  EXPECT_TRUE(g_TrunkRowsStale);
  // With one copy in the main row and two in the side row, 3 < 3 is false and CanMoveCard refuses.
  // Nothing is counted, the snapshot stays empty, and the move returns before the sound.
  MoveFromTrunk(card, MAIN);
  EXPECT_EQ(Copies(MAIN), 1);
  EXPECT_EQ(Available(card), 1);
  EXPECT_EQ(sounds.size(), 1u);
  // A copy may still move between the deck rows.
  Mark(SIDE, {0});
  Move(SIDE, MAIN);
  EXPECT_EQ(Copies(MAIN), 2);

  // Second printings share their card's limit, in the lists of their group.
  g_OpponentCharacter = 2;
  struct Placed {
    engine::CardNumber number;
    int row;
  };
  struct Case {
    std::vector<Placed> rows;
    engine::CardNumber number;  // moved from the trunk into its row
    bool within;
  };
  // Each case lists what already stands in the rows. One reprint and one original make 2, so a
  // third may enter; one more original in the side row makes 3 and the next is refused. For the
  // fusion pairs a reprint in the main or side row is not counted, so two copies in the extra row
  // leave space for one more.
  const Case cases[] = {
      {{{engine::card::kNormalBeast950Reprint, MAIN}, {engine::card::kNormalBeast950, MAIN}}, engine::card::kNormalBeast950, true},
      {{{engine::card::kNormalBeast950Reprint, MAIN}, {engine::card::kNormalBeast950, MAIN}, {engine::card::kNormalBeast950, SIDE}}, engine::card::kNormalBeast950, false},
      {{{engine::card::kNormalBeast950, SIDE}, {engine::card::kNormalBeast950, MAIN}, {engine::card::kNormalBeast950Reprint, SIDE}}, engine::card::kNormalBeast950Reprint, false},
      {{{engine::card::kEffectlessComboBrute, MAIN}, {engine::card::kEffectlessComboBruteReprint, SIDE}, {engine::card::kEffectlessComboBruteTwin, MAIN}}, engine::card::kEffectlessComboBruteTwin, false},
      {{{engine::card::kEffectlessComboBrute, MAIN}, {engine::card::kEffectlessComboBruteReprint, SIDE}}, engine::card::kEffectlessComboBruteTwin, true},
      // engine::card::kFusionSylvan2950 and engine::card::kFusionSylvan2950Reprint share their limit in the extra row only.
      {{{engine::card::kFusionSylvan2950Reprint, SIDE}, {engine::card::kFusionSylvan2950, EXTRA}, {engine::card::kFusionSylvan2950, EXTRA}}, engine::card::kFusionSylvan2950, true},
      {{{engine::card::kFusionSylvan2950Reprint, EXTRA}, {engine::card::kFusionSylvan2950, EXTRA}, {engine::card::kFusionSylvan2950, EXTRA}}, engine::card::kFusionSylvan2950, false},
      {{{engine::card::kFusionPsion2650Reprint, MAIN}, {engine::card::kFusionPsion2650, EXTRA}, {engine::card::kFusionPsion2650, EXTRA}}, engine::card::kFusionPsion2650, true},
  };
  for (const Case& c : cases) {
    ResetSaveBlock();
    g_DeckSlots = {};
    const int moved = Index(c.number);
    ASSERT_NE(moved, 0) << c.number;
    // Five copies are more than the limit, so the trunk cannot run out. The sprites placed below
    // do not come out of it, which is why 5 or 4 are left at the end.
    Own(moved, 5);
    Editor().InitLists(EDIT_MODE_BUILD, false);
    for (const Placed& p : c.rows) Editor().AddCardSprite(Index(p.number), p.row, +1);
    EXPECT_EQ(Editor().IsWithinCopyLimit(moved), c.within) << c.number;
    // The copy is sent to a row its kind may enter, so a refusal can come from the limit alone.
    const int row = Kind(moved) == kFusion ? EXTRA : MAIN;
    const int before = Copies(row);
    MoveFromTrunk(moved, row);
    EXPECT_EQ(Copies(row), before + (c.within ? 1 : 0)) << c.number;
    EXPECT_EQ(Available(moved), c.within ? 4 : 5) << c.number;
  }
}

TEST_F(DeckRulesTest, ABannedCardShowsItsNoticeAndNeverLeavesTheTrunk) {
  const int banned = Index(engine::card::kDestroyAllFoeMonsters);
  g_SaveBlock.strict_limits() = 1;
  ASSERT_EQ(GetCardCopyLimit(static_cast<std::uint16_t>(banned)), 0);
  // Three owned and two in the main row leave one copy in the trunk, enough for the slot to be
  // picked and the move to be refused by the limit.
  SetWord(banned, 3, 2, 0, 0);
  AddToMain(banned);
  AddToMain(banned);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  // Set to something other than 0 so that the check below can tell that the notice reset the
  // cursor's shape.
  g_CursorLayer->SetShapeOverride(kCursorOverrideRefusal);

  MoveFromTrunk(banned, MAIN);
  EXPECT_EQ(Copies(MAIN), 2);
  EXPECT_EQ(Available(banned), 1);
  EXPECT_EQ(Notices(), std::vector<int>{kBannedNotice});
  EXPECT_EQ(sounds, std::vector<std::uint32_t>{kBannedSound});
  EXPECT_EQ(g_CursorLayer->GetShapeOverride(), 0);
  int cx = 0, cy = 0;
  (*stack)[0]->GetCentre(&cx, &cy);
  EXPECT_EQ(cx, 400);
  EXPECT_EQ(cy, 300);

  // It still moves between the deck rows and back to the trunk, with one
  // notice per banned copy.
  Mark(MAIN, {0, 1});
  // The notice is opened while the selection is counted, before anyone asks whether the copy may
  // move. Both copies raise one although both do move, and their two sounds come before the single
  // move sound.
  Move(MAIN, SIDE);
  EXPECT_EQ(Copies(SIDE), 2);
  EXPECT_EQ(Notices(), std::vector<int>(3, kBannedNotice));
  EXPECT_EQ(sounds, (std::vector<std::uint32_t>{kBannedSound, kBannedSound, kBannedSound, kMoveSound}));
  Mark(SIDE, {0});
  Move(SIDE, TRUNK);
  EXPECT_EQ(Available(banned), 2);
  EXPECT_EQ(Notices().size(), 4u);

  // Without strict limits it counts as a card of limit 1.
  g_SaveBlock.strict_limits() = 0;
  // Three copies in the trunk and none in the deck: the first enters the main row, and for the
  // second 1 < 1 is false, whichever row it is sent to. The limit adds up the deck rows.
  SetWord(banned, 3, 0, 0, 0);
  g_DeckSlots = {};
  // A fresh stack drops the four notices from above, so that an empty list means this part opened
  // none.
  stack = std::make_unique<CDeckPopupStack>();
  g_DeckPopupStack = stack.get();
  Editor().InitLists(EDIT_MODE_BUILD, false);
  MoveFromTrunk(banned, MAIN);
  MoveFromTrunk(banned, SIDE);
  EXPECT_EQ(Copies(MAIN) + Copies(SIDE), 1);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(DeckRulesTest, FusionMonstersGoOnlyToTheExtraRowAndNothingElseDoes) {
  const int fusion = CardsOfKind(kFusion, 1)[0];
  const int spell = PlainCards(kSpell, 1)[0];
  const int normal = PlainCards(kNormal, 1)[0];
  Editor().InitLists(EDIT_MODE_BUILD, false);
  struct Case {
    int card, from, to;
    bool may;
  };
  // The kind decides by the row entered, not the row left. A fusion monster standing in the main
  // row may therefore go to the extra row, but one in the side row may not go to the main row. A
  // move within one row is refused before the kind is looked at.
  const Case cases[] = {
      {fusion, TRUNK, MAIN, false}, {fusion, TRUNK, SIDE, false}, {fusion, TRUNK, EXTRA, true},
      {fusion, MAIN, EXTRA, true},  {fusion, SIDE, MAIN, false},  {fusion, EXTRA, TRUNK, true},
      {spell, TRUNK, EXTRA, false}, {spell, MAIN, EXTRA, false},  {spell, MAIN, SIDE, true},
      {spell, SIDE, TRUNK, true},   {normal, MAIN, MAIN, false},  {normal, TRUNK, TRUNK, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Editor().CanMoveCard(c.card, c.from, c.to), c.may) << c.card << ": " << c.from << " -> " << c.to;
  }

  // A selection moves in part: the copies that may move, when the row has
  // room for them.
  const std::vector<int> normals = PlainCards(kNormal, 20);
  AddToMain(fusion);
  AddToMain(normals[0]);
  AddToMain(normals[1]);
  for (int i = 0; i < 14; ++i) AddToSide(normals[static_cast<std::size_t>(2 + i)]);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  // The fusion monster may not enter the side row, so the selection of three counts as two. 14 + 2
  // is over 15, and then neither copy moves: a selection that does not fit is not split.
  Mark(MAIN, {0, 1, 2});
  Move(MAIN, SIDE);
  EXPECT_EQ(Copies(SIDE), 14) << "two copies do not fit";
  Editor().RemoveCardSprite(Editor().GetRow(SIDE).sprites.back().Get(), SIDE);
  // The refused move left all three marks standing, so the same selection is tried again. With one
  // copy removed, 13 + 2 just fits.
  Move(MAIN, SIDE);
  EXPECT_EQ(Copies(SIDE), 15);
  EXPECT_EQ(SpriteCards(MAIN), std::vector<int>{fusion});
  EXPECT_NE(Editor().GetRow(MAIN).sprites[0]->GetMark(), 0) << "a copy that stays keeps its mark";
}

TEST_F(DeckRulesTest, AMovedCopyStartsWhereTheOldOneStoodOrUnderThePointer) {
  const std::vector<int> normals = PlainCards(kNormal, 2);
  AddToMain(normals[0]);
  AddToMain(normals[1]);
  Own(normals[0], 2, 1);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  CDeckCardSprite& first = *Editor().GetRow(MAIN).sprites[0];
  // Read before the move, because the old sprite is taken out of its row and `first` must not be
  // used afterwards. The card goes on as a new sprite placed at these coordinates.
  const int x = first.X(), y = first.Y();
  first.SetMark(1);
  Move(MAIN, SIDE);
  ASSERT_EQ(Copies(SIDE), 1);
  CDeckCardSprite& moved = *Editor().GetRow(SIDE).sprites[0];
  EXPECT_TRUE(moved.JustMoved());
  EXPECT_EQ(moved.StartX(), x);
  EXPECT_EQ(moved.StartY(), y);
  EXPECT_EQ(moved.GetProgress(), 0) << "it glides to its slot";

  // Dragged: under the pointer, where the card was grabbed.
  MoveTo(300, 200);
  Frame();
  CDeckCardSprite& second = *Editor().GetRow(MAIN).sprites[0];
  // The grab is the sprite's offset from the pointer: 300 - 5 gives 295 and 200 + 7 gives 207,
  // where the new sprite has to start.
  second.SetGrab(-5, 7);
  second.SetMark(1);
  Move(MAIN, SIDE, true);
  EXPECT_EQ(Editor().GetRow(SIDE).sprites[1]->StartX(), 295);
  EXPECT_EQ(Editor().GetRow(SIDE).sprites[1]->StartY(), 207);

  // Back to the trunk: a copy sent away flies off to the right; a dragged
  // one just goes.
  Mark(SIDE, {0});
  Move(SIDE, TRUNK);
  ASSERT_EQ(Editor().FlyAways().size(), 1u);
  EXPECT_EQ(Editor().FlyAways()[0]->TargetX(), CDeckEditor::kFlyAwayX);
  EXPECT_EQ(Editor().FlyAways()[0]->TargetY(), CDeckEditor::kFlyAwayY);
  Mark(SIDE, {0});
  Move(SIDE, TRUNK, true);
  // Still the one from the move before: MoveSprite launches nothing for a dragged copy, and no
  // frame has run in between to end the first flight.
  EXPECT_EQ(Editor().FlyAways().size(), 1u);
  EXPECT_EQ(Copies(SIDE), 0);
}

TEST_F(DeckRulesTest, TheSwapCountBoundsTheMovesOfTheSwapScreen) {
  const std::vector<int> normals = PlainCards(kNormal, 20);
  const std::vector<int> fusions = CardsOfKind(kFusion, 16);
  // The main row gets 41 copies, 20 normal monsters twice and one fusion monster. The extra row is
  // filled to its 15, so that monster has nowhere to go at the end of the test.
  for (int i = 0; i < 40; ++i) AddToMain(normals[static_cast<std::size_t>(i % 20)]);
  AddToMain(fusions[15]);
  for (int i = 0; i < 15; ++i) AddToExtra(fusions[static_cast<std::size_t>(i)]);
  Editor().InitLists(EDIT_MODE_SWAP, false);
  EXPECT_TRUE(Editor().GetRow(TRUNK).sprites.empty());

  MarkCards(MAIN, normals, 15);
  EXPECT_EQ(Move(MAIN, SIDE), 0);
  EXPECT_EQ(Copies(SIDE), 15);
  EXPECT_EQ(Balance(), 15);
  EXPECT_TRUE(Notices().empty());
  // The sixteenth would pass the limit.
  MarkCards(MAIN, normals, 1);
  EXPECT_EQ(Move(MAIN, SIDE), 1);
  EXPECT_EQ(Copies(SIDE), 15);
  EXPECT_EQ(Balance(), 15);
  EXPECT_EQ(Notices(), std::vector<int>{kSwapLimitNotice});
  // Right of x 680 (the trunk's place on the construction screen), or sent
  // down with the keys: nothing, silently.
  ASSERT_EQ(Editor().RowAt(700, 300), TRUNK);
  // TestSwapBalance turns down a target that is no deck row before it works out a count, so
  // neither the notice nor the warned flag is set. The copy refused above is still marked and is
  // what these moves try to send.
  for (const int to : {Editor().RowAt(700, 300), TRUNK, -1}) {
    EXPECT_EQ(Move(MAIN, to), 0);
    EXPECT_EQ(Copies(MAIN), 26);
    EXPECT_EQ(Notices().size(), 1u);
  }
  Unmark();
  MarkFirst(SIDE, 15);
  Move(SIDE, MAIN);
  EXPECT_EQ(Balance(), 0);
  // The extra row is full: its fusion monster stays, with no word and the
  // count kept.
  MarkCards(MAIN, {fusions[15]}, 1);
  // The count alone would allow this, going from 0 to 1. HasRoom then finds 15 + 1 over 15 and
  // returns before AddSwapBalance, and that order is what keeps the count in step with the rows.
  EXPECT_EQ(Move(MAIN, EXTRA), 0);
  EXPECT_EQ(Copies(EXTRA), 15);
  EXPECT_EQ(Balance(), 0);
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(DeckRulesTest, TheCountersFollowTheRowsAndTurnRedOutOfTheRules) {
  const std::vector<int> fusions = CardsOfKind(kFusion, 17);
  for (const int card : PlainCards(kNormal, 3)) AddToMain(card);
  for (const int card : PlainCards(kEffect, 2)) AddToMain(card);
  for (const int card : PlainCards(kSpell, 2)) AddToMain(card);
  for (const int card : CardsOfKind(kRitual, 1)) AddToMain(card);
  AddToMain(PlainCards(kTrap, 1)[0]);
  AddToMain(fusions[0]);
  AddToSide(PlainCards(kSpell, 1)[0]);
  AddToExtra(fusions[1]);
  AddToExtra(fusions[2]);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  using C = CDeckEditor;
  // COUNTER_EXTRA is 3 because a fusion monster standing in the main row is counted there along
  // with the two in the extra row. It also counts in COUNTER_MAIN: 3 + 2 + 2 + 1 + 1 + 1 = 10.
  const std::map<int, int> expected = {{C::COUNTER_NORMAL, 3}, {C::COUNTER_EFFECT, 2}, {C::COUNTER_SPELL, 2},
                                       {C::COUNTER_TRAP, 1},   {C::COUNTER_RITUAL, 1}, {C::COUNTER_MAIN, 10},
                                       {C::COUNTER_SIDE, 1},   {C::COUNTER_EXTRA, 3}};
  for (const auto& [counter, value] : expected) EXPECT_EQ(Editor().GetCounter(counter), value) << counter;
  // A change of a counter sets its label's picture at once, but the digits are written by this
  // call, so it has to come before the values are read.
  Editor().UpdateCounterLabels();
  for (const auto& [counter, value] : expected) {
    EXPECT_EQ(Editor().CounterLabel(counter).GetValue(), value) << counter;
    EXPECT_TRUE(Editor().CounterLabel(counter).HasPicture()) << counter;
    EXPECT_EQ(Editor().CounterLabel(counter).GetCellWidth(), C::kCounterCellWidth);
  }
  EXPECT_EQ(Editor().CounterLabel(C::COUNTER_MAIN).GetX(), 226);
  EXPECT_EQ(Editor().CounterLabel(C::COUNTER_MAIN).GetY(), 353);
  // The fusion monster leaves the main row for the extra row: still one of
  // counter 7's.
  MarkCards(MAIN, {fusions[0]}, 1);
  Move(MAIN, EXTRA);
  EXPECT_EQ(Editor().GetCounter(C::COUNTER_MAIN), 9);
  EXPECT_EQ(Editor().GetCounter(C::COUNTER_EXTRA), 3);

  // The labels' pictures: the warning red out of the deck sizes.
  const std::vector<int> normals = PlainCards(kNormal, 30);
  struct Case {
    int main, side, extra, mainFusions;
    int mainImage, sideImage, extraImage;
  };
  // An image of 1 stands for the warning font and 0 for the usual one. In the last case the extra
  // row holds just 15, but the fusion monster in the main row brings its counter to 16 and turns
  // it red, while the main row's 41 is fine.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0, 0},   {39, 15, 15, 0, 1, 0, 0}, {40, 16, 0, 0, 0, 1, 0},
      {80, 0, 16, 0, 0, 0, 1}, {81, 0, 15, 0, 1, 0, 0},  {40, 0, 15, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    g_DeckSlots = {};
    Editor().InitLists(EDIT_MODE_BUILD, false);
    Fill(MAIN, normals, c.main);
    Fill(MAIN, {fusions[16]}, c.mainFusions);
    Fill(SIDE, normals, c.side);
    Fill(EXTRA, fusions, c.extra);
    EXPECT_EQ(Editor().CounterLabel(C::COUNTER_MAIN).GetFontImage(), c.mainImage) << c.main;
    EXPECT_EQ(Editor().CounterLabel(C::COUNTER_SIDE).GetFontImage(), c.sideImage) << c.side;
    EXPECT_EQ(Editor().CounterLabel(C::COUNTER_EXTRA).GetFontImage(), c.extraImage) << c.extra;
    // SetCounterPicture has bounds for the main, side and extra counters; the others keep the
    // usual picture whatever they show.
    EXPECT_EQ(Editor().CounterLabel(C::COUNTER_NORMAL).GetFontImage(), 0);
  }
}

TEST_F(DeckRulesTest, EightMovesCanBeUndoneAndANewMoveEndsTheRedos) {
  const std::vector<int> normals = PlainCards(kNormal, 20);
  for (int i = 0; i < 40; ++i) AddToMain(normals[static_cast<std::size_t>(i % 20)]);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  std::vector<Rows> states = {State()};
  for (int k = 1; k <= 9; ++k) {
    // Odd moves take two copies and even ones take one, so nine moves bring 5 x 2 + 4 x 1 = 14 to
    // the side row. The uneven sizes make an undo that reverts the wrong move visible.
    MarkFirst(MAIN, k % 2 + 1);
    Move(MAIN, SIDE);
    states.push_back(State());
  }
  ASSERT_EQ(Copies(SIDE), 14);
  // Eight undos go from states[9] back to states[1]. The first of the nine moves has dropped out
  // of the history, so states[0] is out of reach and the next undo finds no snapshot.
  for (int k = 9; k >= 2; --k) {
    Editor().UndoRedo(false);
    EXPECT_EQ(State(), states[static_cast<std::size_t>(k - 1)]) << "undo " << 10 - k;
  }
  Editor().UndoRedo(false);
  EXPECT_EQ(State(), states[1]) << "the ninth undo does nothing";
  Editor().UndoRedo(true);
  Editor().UndoRedo(true);
  EXPECT_EQ(State(), states[3]);
  Editor().UndoRedo(false);
  EXPECT_EQ(State(), states[2]);
  // A new move: nothing left to redo.
  MarkFirst(SIDE, 1);
  // The move is made two steps in, where a redo to states[3] was still waiting. Pushing its
  // snapshot drops that redo, and the undo further down returns to states[2], where the new move
  // began.
  Move(SIDE, MAIN);
  const Rows afterMove = State();
  Editor().UndoRedo(true);
  EXPECT_EQ(State(), afterMove);
  Editor().UndoRedo(false);
  EXPECT_EQ(State(), states[2]);
}

TEST_F(DeckRulesTest, UndoingAMoveFromTheTrunkSendsTheCopiesBack) {
  const int card = PlainCards(kNormal, 1)[0];
  Own(card, 3);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  MoveFromTrunk(card, MAIN);
  MoveFromTrunk(card, MAIN);
  ASSERT_EQ(Copies(MAIN), 2);
  ASSERT_EQ(Available(card), 1);
  // An undo takes the last copies of the card in the row. Moving the second sprite to x 400 shows
  // which of the two was taken, by where the flight starts.
  Editor().GetRow(MAIN).sprites[1]->PlaceAt(400, 100);
  g_TrunkRowsStale = false;
  Editor().UndoRedo(false);
  EXPECT_EQ(Copies(MAIN), 1);
  EXPECT_EQ(Available(card), 2);
  EXPECT_EQ(Editor().GetCounter(CDeckEditor::COUNTER_MAIN), 1);
  EXPECT_TRUE(g_TrunkRowsStale);
  ASSERT_EQ(Editor().FlyAways().size(), 1u);
  const CDeckCardSprite& away = *Editor().FlyAways()[0];
  EXPECT_EQ(away.GetCard(), card);
  EXPECT_EQ(away.StartX(), 400) << "from where the last copy stood";
  EXPECT_EQ(away.TargetX(), CDeckEditor::kFlyAwayX);
  Editor().UndoRedo(false);
  EXPECT_EQ(Copies(MAIN), 0);
  EXPECT_EQ(Available(card), 3);
  EXPECT_EQ(Editor().FlyAways().size(), 2u);
  // A redo takes the copy from the trunk again; it comes in from the right.
  Editor().UndoRedo(true);
  ASSERT_EQ(Copies(MAIN), 1);
  EXPECT_EQ(Available(card), 2);
  EXPECT_EQ(Editor().GetRow(MAIN).sprites[0]->StartX(), CDeckEditor::kFlyAwayX);
  EXPECT_EQ(Editor().GetRow(MAIN).sprites[0]->StartY(), CDeckEditor::kFlyAwayY);

  // A redo finds the trunk without a copy: nothing comes out of nothing.
  Editor().UndoRedo(false);
  // The entry is emptied directly, so the snapshot still names a copy that the trunk no longer
  // has. UndoRedo asks AvailableCopies before taking each copy, and so adds no sprite.
  for (const auto& entry : Editor().GetRow(TRUNK).full) {
    if (entry->card == card) entry->copies = 0;
  }
  Editor().UndoRedo(true);
  EXPECT_EQ(Copies(MAIN), 0);
  EXPECT_EQ(Available(card), 0);
  // An undo whose copies are no longer in their row (the rows were rebuilt)
  // moves nothing.
  const std::vector<int> normals = PlainCards(kNormal, 2);
  AddToMain(normals[1]);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  Mark(MAIN, {0});
  Move(MAIN, SIDE);
  // The rows are read again from deck slot 0, which the move was not committed to, so the side row
  // is empty. The undo looks for its copy there, finds none and skips it.
  Editor().InitLists(EDIT_MODE_BUILD, false);
  const Rows rebuilt = State();
  Editor().UndoRedo(false);
  EXPECT_EQ(State(), rebuilt);
}

TEST_F(DeckRulesTest, UndoBringsTheSwapCountBackAlongTheHistory) {
  const std::vector<int> normals = PlainCards(kNormal, 20);
  for (int i = 0; i < 40; ++i) AddToMain(normals[static_cast<std::size_t>(i % 20)]);
  for (int i = 0; i < 5; ++i) AddToSide(normals[static_cast<std::size_t>(i)]);
  Editor().InitLists(EDIT_MODE_SWAP, false);
  MarkFirst(MAIN, 3);
  Move(MAIN, SIDE);
  MarkFirst(SIDE, 2);
  Move(SIDE, MAIN);
  MarkFirst(MAIN, 4);
  Move(MAIN, SIDE);
  ASSERT_EQ(Balance(), 5);
  std::vector<int> balances;
  for (const bool redo : {false, false, false, false, true, true}) {
    Editor().UndoRedo(redo);
    balances.push_back(Balance());
  }
  // The moves bring the count to 3, 1 and 5. An undo applies the count for the row the copies
  // return to: 5 - 4 = 1, 1 + 2 = 3, 3 - 3 = 0. The fourth undo has no snapshot left, and the two
  // redos give 3 and 1 again.
  EXPECT_EQ(balances, (std::vector<int>{1, 3, 0, 0, 3, 1}));
  EXPECT_EQ(Copies(MAIN), 39);
  EXPECT_TRUE(Notices().empty());
}

// The deck rules the save archive asks when it reads the deck back: the
// collection's own.
class CollectionRules final : public DeckRules {
 public:
  bool TrimDeckToCollection(DeckRecord& deck) override {
    // The collection's function takes no deck and works on slot 0, so the call below is right only
    // if this is the record being passed.
    EXPECT_EQ(&deck, &g_DeckSlots[0]);
    // The leading :: picks the collection's function; without it the name would be looked up in
    // this class first.
    return ::TrimDeckToCollection() != 0;
  }
  int GetCardCopyLimit(std::uint16_t card) const override { return ::GetCardCopyLimit(card); }
  void SetupStarterDeck(DeckRecord&) override { ADD_FAILURE() << "the starter deck is not wanted"; }
};

bool SameDeck(const DeckRecord& a, const DeckRecord& b) {
  // The arrays are compared whole, so entries past the counts have to match as well.
  return a.main == b.main && a.side == b.side && a.extra == b.extra && a.main_count == b.main_count &&
         a.side_count == b.side_count && a.extra_count == b.extra_count;
}

// Plays random moves, undos and redos over a random collection and, after every step, works out
// again from the sprites what the editor keeps as running totals. The construction screen's runs
// then commit the deck and take it through a deck file.
TEST_F(DeckRulesTest, RandomMovesKeepTheRowsTheCountersAndTheCollectionInStep) {
  const engine::DatabaseCardLookup lookup;
  CollectionRules rules;
  // Three runs of the construction screen, one of the swap screen.
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const int mode = seed == 4 ? EDIT_MODE_SWAP : EDIT_MODE_BUILD;
    std::mt19937 rng(seed);
    // The remainder is used because the standard leaves the results of its distributions to each
    // library. `n` must be above 0.
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ResetSaveBlock();
    g_DeckSlots = {};
    g_OpponentCharacter = 2;
    g_SaveBlock.strict_limits() = static_cast<std::uint8_t>(seed % 2);
    // A collection of 60 cards with the shared printings and a banned card
    // among them, and a deck made of it as a loaded deck is: trimmed.
    std::vector<int> owned;
    for (const engine::CardNumber number : {engine::card::kFusionSylvan2950, engine::card::kFusionSylvan2950Reprint, engine::card::kNormalBeast950, engine::card::kNormalBeast950Reprint, engine::card::kEffectlessComboBrute, engine::card::kEffectlessComboBruteTwin, engine::card::kEffectlessComboBruteReprint, engine::card::kFusionPsion2650, engine::card::kFusionPsion2650Reprint, engine::card::kDestroyAllFoeMonsters})
      owned.push_back(Index(number));
    while (owned.size() < 60) {
      const int card = 1 + pick(LastCardIndex());
      if (card_get_pack_bits(static_cast<unsigned>(card)) != 0 &&
          std::find(owned.begin(), owned.end(), card) == owned.end()) {
        owned.push_back(card);
      }
    }
    std::map<int, int> ownedCopies;
    for (const int card : owned) {
      // One to four copies: some cards are owned more often than a limit of 3 lets them be played,
      // others too rarely to reach it.
      ownedCopies[card] = 1 + pick(4);
      Own(card, ownedCopies[card]);
    }
    // The deck holds no more copies than are owned, as every deck the
    // editor builds.
    DeckRecord& deck = g_DeckSlots[0];
    std::map<int, int> inDeck;
    for (int i = 0; i < 70; ++i) {
      const int card = owned[static_cast<std::size_t>(pick(60))];
      // The count goes up before the list is chosen, so a copy that finds its list full is dropped
      // and still counts as used.
      if (inDeck[card] == ownedCopies[card]) continue;
      ++inDeck[card];
      const int list = Kind(card) == kFusion ? (pick(4) == 0 ? SIDE : EXTRA) : (pick(4) == 0 ? SIDE : MAIN);
      if (list == MAIN && deck.main_count < 80) deck.main[deck.main_count++] = static_cast<std::uint16_t>(card);
      if (list == SIDE && deck.side_count < 15) deck.side[deck.side_count++] = static_cast<std::uint16_t>(card);
      if (list == EXTRA && deck.extra_count < 15) deck.extra[deck.extra_count++] = static_cast<std::uint16_t>(card);
    }
    TrimDeckToCollection();
    ASSERT_GT(deck.main_count, 20);
    // As a deck file's import does.
    Editor().Undo().Clear();
    Editor().InitLists(mode, false);
    // Every copy the rows and the trunk hold now stays in them.
    std::map<int, int> totals;
    // Taken once, before the first step. Moves only shift copies between the rows and the trunk,
    // so each card's sum has to stay what it is here.
    for (const int card : owned) totals[card] = Available(card);
    for (int row = MAIN; row <= EXTRA; ++row) {
      for (const auto& sprite : Editor().GetRow(row).sprites) ++totals[sprite->GetCard()];
    }
    if (mode == EDIT_MODE_BUILD) {
      EXPECT_EQ(totals, ownedCopies);
    }

    const auto check = [&](int step) {
      SCOPED_TRACE(step);
      std::array<int, CDeckEditor::kCounters> counters{};
      std::map<int, int> inRows;
      for (int row = MAIN; row <= EXTRA; ++row) {
        std::map<int, int> copies;
        for (const auto& sprite : Editor().GetRow(row).sprites) ++copies[sprite->GetCard()];
        std::map<int, int> entries;
        // The shown list is kept beside the sprites and counts copies by card. It has to agree
        // with them after each step and must hold no entry with nothing left.
        for (const auto& entry : Editor().GetRow(row).shown) {
          EXPECT_GT(entry->copies, 0);
          entries[entry->card] += entry->copies;
        }
        EXPECT_EQ(entries, copies) << "row " << row;
        for (const auto& [card, n] : copies) inRows[card] += n;
        const auto held = static_cast<int>(Editor().GetRow(row).sprites.size());
        EXPECT_TRUE(Editor().HasRoom(row, 0)) << "row " << row << " holds " << held;
        if (row == SIDE) counters[CDeckEditor::COUNTER_SIDE] = held;
        // Added, not assigned: the main row comes first in this loop and has already put its
        // fusion monsters into this counter.
        if (row == EXTRA) counters[CDeckEditor::COUNTER_EXTRA] += held;
        if (row == MAIN) {
          counters[CDeckEditor::COUNTER_MAIN] = held;
          for (const auto& sprite : Editor().GetRow(row).sprites) {
            switch (Kind(sprite->GetCard())) {
              case kNormal: ++counters[CDeckEditor::COUNTER_NORMAL]; break;
              case kEffect: ++counters[CDeckEditor::COUNTER_EFFECT]; break;
              case kFusion: ++counters[CDeckEditor::COUNTER_EXTRA]; break;
              case kRitual: ++counters[CDeckEditor::COUNTER_RITUAL]; break;
              case kSpell: ++counters[CDeckEditor::COUNTER_SPELL]; break;
              case kTrap: ++counters[CDeckEditor::COUNTER_TRAP]; break;
              default: break;
            }
          }
        }
      }
      for (int c = 0; c < CDeckEditor::kCounters; ++c) {
        EXPECT_EQ(Editor().GetCounter(c), counters[static_cast<std::size_t>(c)]) << "counter " << c;
      }
      // Every copy is in the deck rows or available in the trunk.
      for (const auto& [card, n] : totals) EXPECT_EQ(inRows[card] + Available(card), n) << "card " << card;
      if (mode == EDIT_MODE_SWAP) {
        EXPECT_LE(std::abs(Balance()), CSwapCountPanel::kLimit);
        EXPECT_EQ(Editor().BreaksRules(), Balance() != 0 ? 1 : 0);
      }
      for (const auto& [card, n] : inRows) {
        EXPECT_TRUE(totals.contains(card)) << card;
        // Counts as IsWithinCopyLimit does, but the comparison below allows equality. The rule
        // asks whether one more copy fits, and here the copies are already in place.
        const auto copiesInRows = [this](std::uint16_t index, std::uint8_t lists) {
          int copies = 0;
          if (lists & kListMain) copies += Editor().CountCopiesInRow(MAIN, index);
          if (lists & kListSide) copies += Editor().CountCopiesInRow(SIDE, index);
          if (lists & kListExtra) copies += Editor().CountCopiesInRow(EXTRA, index);
          return copies;
        };
        const auto index = static_cast<std::uint16_t>(card);
        EXPECT_LE(CopiesAgainstLimit(index, copiesInRows), GetCardCopyLimit(index)) << "card " << card;
      }
    };
    // Checks the rows as InitLists built them, so that a wrong start is not blamed on the first
    // move.
    check(-1);
    for (int step = 0; step < 300; ++step) {
      // Six steps in ten are moves, two are undos and two are redos.
      const int action = pick(10);
      if (action < 6) {
        // The swap screen has no trunk slots to pick from, so its moves start from one of the
        // three deck rows.
        const int from = pick(mode == EDIT_MODE_SWAP ? 3 : 4);
        if (from == TRUNK) {
          const auto shown = static_cast<int>(Editor().GetRow(TRUNK).shown.size());
          // With 30 entries shown the first slot falls on 0 to 20, which keeps all ten slots
          // filled. With nine or fewer the maximum keeps pick's argument at 1, since a remainder
          // by 0 is not allowed.
          ShowTrunkFrom(pick(std::max(1, shown - 9)));
          g_HoveredSprite = Editor().GetRow(TRUNK).sprites[static_cast<std::size_t>(pick(10))].Get();
        } else {
          // The swap count allows only small moves.
          const int oneIn = mode == EDIT_MODE_SWAP ? 10 : 3;
          const DeckSpriteList& sprites = Editor().GetRow(from).sprites;
          for (const auto& sprite : sprites) sprite->SetMark(pick(oneIn) == 0 ? 1 : 0);
          // The copy under the pointer is taken too.
          if (!sprites.empty()) g_HoveredSprite = sprites[static_cast<std::size_t>(pick(static_cast<int>(sprites.size())))].Get();
        }
        // The target may be the same row, or the trunk on the swap screen, so refused moves are
        // part of the run and have to leave everything in step.
        Move(from, pick(4), pick(2) == 0);
        Unmark();
      } else {
        Editor().UndoRedo(action >= 8);
      }
      check(step);
      // One broken step would fail again in nearly every later one, so the run stops at the first;
      // the traces name its seed and step.
      if (HasFatalFailure() || HasFailure()) break;
    }

    // Most moves went through, and nothing was shown but banned cards (and
    // the swap limit).
    EXPECT_GT(std::count(sounds.begin(), sounds.end(), kMoveSound), mode == EDIT_MODE_SWAP ? 20 : 40);
    for (const int notice : Notices()) {
      EXPECT_TRUE(notice == kBannedNotice || (mode == EDIT_MODE_SWAP && notice == kSwapLimitNotice)) << notice;
    }
    sounds.clear();
    stack = std::make_unique<CDeckPopupStack>();
    g_DeckPopupStack = stack.get();
    if (mode == EDIT_MODE_SWAP) continue;
    // CommitDeck does not ask BrokenRule, so a main row of fewer than 40 is stored too. A result
    // of 0 says that each copy in the rows was stored and none was trimmed.
    ASSERT_EQ(Editor().CommitDeck(), 0);
    const DeckRecord committed = g_DeckSlots[0];
    std::vector<std::uint16_t> words;
    // The collection's words after the commit. Reading the deck file back trims the deck against
    // the collection again, and that must not change any of them.
    for (std::uint16_t card = 0; card <= LastCardIndex(); ++card) words.push_back(g_SaveBlock.card_count(card));
    for (int row = MAIN; row <= EXTRA; ++row) {
      const std::uint16_t* cards = row == MAIN ? committed.main.data() : row == SIDE ? committed.side.data()
                                                                                      : committed.extra.data();
      std::vector<int> stored(cards, cards + (row == MAIN   ? committed.main_count
                                              : row == SIDE ? committed.side_count
                                                            : committed.extra_count));
      EXPECT_EQ(stored, SpriteCards(row)) << "row " << row << " in its shown order";
    }

    os::ScopedTempFolder tmp;
    SaveArchive archive(lookup, rules);
    const InstallStamp stamp = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, tmp.Program("deck.vdc"), stamp), 0);
    // The slot is emptied so that a matching deck further down can have come from the file alone.
    g_DeckSlots[0] = {};
    ASSERT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, tmp.Program("deck.vdc"), false, stamp), 0);
    EXPECT_TRUE(SameDeck(g_DeckSlots[0], committed));
    for (std::uint16_t card = 0; card <= LastCardIndex(); ++card) {
      EXPECT_EQ(g_SaveBlock.card_count(card), words[card]) << "card " << card;
    }
  }
}

TEST_F(DeckRulesTest, ACommitReportsTheCopiesTheSavedDeckRefuses) {
  // A banned copy that stayed in a deck row once strict limits came on.
  const std::vector<int> normals = PlainCards(kNormal, 20);
  const int banned = Index(engine::card::kDestroyAllFoeMonsters);
  for (const int card : normals) Own(card, 3);
  Own(banned, 1);
  for (int i = 0; i < 40; ++i) AddToMain(normals[static_cast<std::size_t>(i % 20)]);
  AddToSide(banned);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  // Switched on after the rows were built, so the banned copy already stands in the side row. The
  // commit offers 41 copies and keeps 40.
  g_SaveBlock.strict_limits() = 1;
  EXPECT_EQ(Editor().CommitDeck(), 1);
  EXPECT_EQ(g_DeckSlots[0].main_count, 40);
  EXPECT_EQ(g_DeckSlots[0].side_count, 0);
  // A card owned once may stand once in each list of a loaded deck; two
  // copies in one list are more than are owned.
  g_SaveBlock.strict_limits() = 0;
  g_DeckSlots = {};
  for (int i = 0; i < 40; ++i) AddToMain(normals[static_cast<std::size_t>(i % 20)]);
  const int once = PlainCards(kSpell, 1)[0];
  Own(once, 1);
  AddToMain(once);
  AddToSide(once);
  // Nothing is dropped, although two copies stand in the deck and one is owned: each list is
  // measured against the owned copies by itself.
  ASSERT_EQ(TrimDeckToCollection(), 0);
  Editor().InitLists(EDIT_MODE_BUILD, false);
  MarkCards(SIDE, {once}, 1);
  // Now both copies are in one list. The limit does not stop the move, as it stays within the
  // deck, so the commit offers 42 copies and keeps 41.
  Move(SIDE, MAIN);
  ASSERT_EQ(Copies(MAIN), 42);
  EXPECT_EQ(Editor().CommitDeck(), 1);
  EXPECT_EQ(g_DeckSlots[0].main_count, 41);
  EXPECT_EQ(collection_word::main_used(g_SaveBlock.card_count(static_cast<std::size_t>(once))), 1);
  // A main row past the saved deck's 80 (the swap screen's rows may hold 95).
  Editor().InitLists(EDIT_MODE_SWAP, false);
  Fill(MAIN, normals, 45);
  // The last commit left 41 cards in the slot, so the row offers 41 + 45 = 86. Three copies of
  // each normal monster and the single spell are kept, 61 in all; the spell is on both sides and
  // drops out of the difference, 25.
  EXPECT_EQ(Editor().CommitDeck(), 85 - 60) << "each of the 20 cards 3 times";
}

}  // namespace
