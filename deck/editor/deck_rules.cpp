// The deck editor's rules: which copies may move between the rows, the moves
// themselves with their undo history, the composition counters, and the
// commit of the rows into deck slot 0.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "deck/deck_dialog.h"
#include "deck/editor/deck_editor.h"
#include "deck/popup_stack.h"
#include "deck/swap_count_panel.h"
#include "engine/cards/card_db.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_mouse.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/sound/sound_requests.h"

namespace {

// The copies each row may hold, by row + 3 x mode: build mode (main, side,
// extra), then swap mode.
constexpr int kRowCapacities[6] = {80, 15, 15, 95, 30, 15};

// The kind of a fusion monster: it belongs in the extra row.
constexpr int kFusionKind = 2;
// The counter of each card kind standing in the main row (-1 none).
constexpr int kKindCounters[] = {
    CDeckEditor::COUNTER_NORMAL, CDeckEditor::COUNTER_EFFECT, CDeckEditor::COUNTER_EXTRA,
    CDeckEditor::COUNTER_RITUAL, -1, -1, -1, CDeckEditor::COUNTER_SPELL, CDeckEditor::COUNTER_TRAP,
};

// A main deck of fewer or more cards may not be kept; nor a side or extra
// deck of more.
constexpr int kMinMainCopies = kMinMainCards;
constexpr int kMaxMainCopies = static_cast<int>(kMainCardCapacity);
constexpr int kMaxSideCopies = static_cast<int>(kSideCardCapacity);
constexpr int kMaxExtraCopies = static_cast<int>(kExtraCardCapacity);

constexpr std::uint32_t kMoveSound = 0x1000000F;
constexpr int kNoticeX = 400;
constexpr int kNoticeY = 300;

// The row under the pointer in the construction screen's layout.
constexpr int kTrunkEdgeX = 680;
constexpr int kRowsLeftX = 217;
constexpr int kMainRowBottom = 390;
constexpr int kSideRowBottom = 499;

bool IsRow(int row) { return row >= DECK_ROW_MAIN && row <= DECK_ROW_TRUNK; }

int CardKind(int card) { return card_get_kind(static_cast<unsigned>(card)); }

std::uint8_t ListOfRow(int row) {
  return row == DECK_ROW_MAIN ? kListMain : row == DECK_ROW_SIDE ? kListSide : row == DECK_ROW_EXTRA ? kListExtra : 0;
}

void OpenNotice(int kind) {
  if (g_DeckPopupStack != nullptr) g_DeckPopupStack->Open(kind, kNoticeX, kNoticeY);
}

// The selection of a row: its marked copies and the hovered one (of the
// trunk, only the slots shown).
bool IsSelected(const CDeckCardSprite& sprite, int row) {
  return (sprite.GetMark() != 0 || &sprite == g_HoveredSprite) && (row != DECK_ROW_TRUNK || sprite.IsAlive());
}

}  // namespace

bool CDeckEditor::HasRoom(int row, int count) const {
  if (row == DECK_ROW_TRUNK) return true;
  if (!IsDeckRow(row)) return false;
  const auto held = static_cast<int>(GetRow(row).sprites.size());
  return held + count <= kRowCapacities[row + 3 * (m_mode == EDIT_MODE_SWAP ? 1 : 0)];
}

int CDeckEditor::CountCopiesInRow(int row, int card) const {
  if (IsDeckRow(row)) {
    const DeckSpriteList& sprites = GetRow(row).sprites;
    return static_cast<int>(
        std::count_if(sprites.begin(), sprites.end(), [card](const auto& s) { return s->GetCard() == card; }));
  }
  if (row != DECK_ROW_TRUNK) return 0;
  for (const CLinkedPtr<CDeckCardSprite>& slot : GetRow(row).sprites) {
    if (slot->IsAlive() && slot->GetCard() == card) return slot->GetCopies();
  }
  return 0;
}

bool CDeckEditor::IsWithinCopyLimit(int card) const {
  if (card < 0 || card > LastCardIndex()) return false;
  const auto copiesInRows = [this](std::uint16_t index, std::uint8_t lists) {
    int copies = 0;
    for (int row = DECK_ROW_EXTRA; row >= DECK_ROW_MAIN; --row) {
      if ((lists & ListOfRow(row)) != 0) copies += CountCopiesInRow(row, index);
    }
    return copies;
  };
  const auto index = static_cast<std::uint16_t>(card);
  return CopiesAgainstLimit(index, copiesInRows) < GetCardCopyLimit(index);
}

bool CDeckEditor::CanMoveCard(int card, int from, int to) const {
  if (from == to) return false;
  // A copy from the trunk enters the deck.
  if (to != DECK_ROW_TRUNK && !(IsDeckRow(from) && IsDeckRow(to)) && !IsWithinCopyLimit(card)) return false;
  if (CardKind(card) == kFusionKind) return to == DECK_ROW_EXTRA || to == DECK_ROW_TRUNK;
  return to != DECK_ROW_EXTRA;
}

int CDeckEditor::AvailableCopies(int card) const {
  const DeckEntryList& full = GetRow(DECK_ROW_TRUNK).full;
  const int i = TrunkEntryIndex(full, card);
  return i >= 0 ? full[static_cast<std::size_t>(i)]->copies : 0;
}

bool CDeckEditor::MayLeave(const CDeckCardSprite& sprite, int from) const {
  if (from != DECK_ROW_TRUNK) return true;
  // A hidden slot, or a card with no copy left, has nothing to give.
  return sprite.IsAlive() && AvailableCopies(sprite.GetCard()) > 0;
}

bool CDeckEditor::TestSwapBalance(int to, int count, int* warned) {
  // Nothing goes to the trunk in swap mode (nor anywhere but a deck row).
  if (m_mode != EDIT_MODE_SWAP || !IsDeckRow(to) || !m_swapPanel) return false;
  const int balance = m_swapPanel->GetCount() + (to == DECK_ROW_MAIN ? -count : count);
  if (balance > CSwapCountPanel::kLimit || balance < -CSwapCountPanel::kLimit) {
    OpenNotice(DECK_POPUP_SWAP_LIMIT);
    if (warned != nullptr) *warned = 1;
    return false;
  }
  return true;
}

void CDeckEditor::AddSwapBalance(int to, int count) {
  if (to == DECK_ROW_MAIN) {
    m_swapPanel->Sub(count);
  } else {
    m_swapPanel->Add(count);
  }
}

int CDeckEditor::ApplySwapBalance(int to, int count, int* warned) {
  if (!TestSwapBalance(to, count, warned)) return 0;
  AddSwapBalance(to, count);
  return 1;
}

bool CDeckEditor::IsInRows(const CDeckCardSprite* sprite) const {
  for (const Row& row : m_rows) {
    for (const CLinkedPtr<CDeckCardSprite>& s : row.sprites) {
      if (s.Get() == sprite) return true;
    }
  }
  return false;
}

void CDeckEditor::MoveSelection(int to, bool dragged, int* warned, bool keepHeld) {
  const int from = m_sourceRow;
  if (!IsRow(from)) return;
  DeckSpriteList& sprites = GetRow(from).sprites;
  const auto mayMove = [&](const CDeckCardSprite& sprite) {
    return MayLeave(sprite, from) && CanMoveCard(sprite.GetCard(), from, to);
  };

  int counted = 0;
  for (const CLinkedPtr<CDeckCardSprite>& sprite : sprites) {
    if (!IsSelected(*sprite, from)) continue;
    if (GetCardCopyLimit(static_cast<std::uint16_t>(sprite->GetCard())) == 0) {
      OpenNotice(DECK_POPUP_BANNED_CARD);
      PlaySound(kPopupDecideSound, 0);
      ui_reset_cursor_shape();
    }
    if (mayMove(*sprite)) ++counted;
  }
  if (m_mode == EDIT_MODE_SWAP && !TestSwapBalance(to, counted, warned)) return;
  if (!HasRoom(to, counted)) return;
  if (m_mode == EDIT_MODE_SWAP && counted > 0) AddSwapBalance(to, counted);

  CDeckCardSprite* const held = g_HeldSprite;
  UndoSnapshot snapshot{{}, from, to};
  for (std::size_t i = 0; i < sprites.size();) {
    CDeckCardSprite* sprite = sprites[i].Get();
    if (!IsSelected(*sprite, from) || !mayMove(*sprite)) {
      ++i;
      continue;
    }
    sprite->SetMark(0);
    snapshot.cards.push_back(sprite->GetCard());
    MoveSprite(from, sprite, to, dragged);
    // A deck copy left its row, and the next one took its place; the trunk
    // keeps its slots.
    if (from == DECK_ROW_TRUNK) ++i;
  }
  if (snapshot.cards.empty()) return;

  m_undo.Push(std::move(snapshot));
  RelayoutRow(from);
  RelayoutRow(to);
  // New sprites let go of the held one: it stays held only when asked, and
  // only while it still stands in a row.
  g_HeldSprite = keepHeld && IsInRows(held) ? held : nullptr;
  PlaySound(kMoveSound, 0);
  g_TrunkRowsStale = true;
}

void CDeckEditor::MoveSprite(int from, CDeckCardSprite* sprite, int to, bool dragged) {
  const int card = sprite->GetCard();
  if (IsDeckRow(to)) {
    int x = sprite->X();
    int y = sprite->Y();
    if (dragged && g_Mouse != nullptr) {
      g_Mouse->GetPosition(&x, &y);
      x += sprite->GrabDx();
      y += sprite->GrabDy();
    }
    CDeckCardSprite* copy = AddCardSprite(card, to, +1);
    copy->PlaceAt(x, y);
    copy->SetJustMoved(true);
  } else if (to == DECK_ROW_TRUNK) {
    UpdateCopies(card, DECK_ROW_TRUNK, +1);
    if (!dragged) LaunchFlyAway(card, sprite->X(), sprite->Y(), kFlyAwayX, kFlyAwayY);
  }
  if (from == DECK_ROW_TRUNK) {
    UpdateCopies(card, DECK_ROW_TRUNK, -1);
  } else {
    RemoveCardSprite(sprite, from);
  }
}

void CDeckEditor::UpdateCounter(int card, int row, int delta) {
  const auto count = [this, delta](int counter) {
    m_counterValues[static_cast<std::size_t>(counter)] += delta;
    SetCounterPicture(counter);
  };
  if (row == DECK_ROW_SIDE) {
    count(COUNTER_SIDE);
  } else if (row == DECK_ROW_EXTRA) {
    count(COUNTER_EXTRA);
  } else if (row == DECK_ROW_MAIN) {
    const int kind = CardKind(card);
    if (kind >= 0 && kind < static_cast<int>(std::size(kKindCounters)) && kKindCounters[kind] >= 0) {
      count(kKindCounters[kind]);
    }
    count(COUNTER_MAIN);
  }
}

void CDeckEditor::SetCounterPicture(int counter) {
  const int value = GetCounter(counter);
  bool outOfRules = false;
  if (counter == COUNTER_MAIN) outOfRules = value < kMinMainCopies || value > kMaxMainCopies;
  if (counter == COUNTER_SIDE) outOfRules = value > kMaxSideCopies;
  if (counter == COUNTER_EXTRA) outOfRules = value > kMaxExtraCopies;
  CounterLabel(counter).SetFontImage(outOfRules ? kCounterWarningImage : kCounterImage, kCounterCellWidth);
}

void CDeckEditor::UpdateCounterLabels() {
  for (int counter = 0; counter < kCounters; ++counter) CounterLabel(counter).SetText("%02d", GetCounter(counter));
}

void CDeckEditor::UndoRedo(bool redo) {
  const UndoSnapshot* snapshot = redo ? m_undo.Forward() : m_undo.Back();
  if (snapshot == nullptr) return;
  // A redo replays the move, an undo reverts it.
  const int leaving = redo ? snapshot->from : snapshot->to;
  const int entering = redo ? snapshot->to : snapshot->from;
  if (!IsRow(leaving) || !IsRow(entering) || leaving == entering) return;
  const std::vector<int>& cards = snapshot->cards;

  int moved = 0;
  for (std::size_t first = 0; first < cards.size();) {
    const int card = cards[first];
    std::size_t end = first + 1;
    while (end < cards.size() && cards[end] == card) ++end;
    const std::size_t run = end - first;
    first = end;

    // Where each copy of the run stood before it left. A copy no longer in
    // the leaving row is skipped.
    std::vector<Point> starts;
    if (leaving == DECK_ROW_TRUNK) {
      for (std::size_t k = 0; k < run && AvailableCopies(card) > 0; ++k) {
        UpdateCopies(card, DECK_ROW_TRUNK, -1);
        starts.push_back({kFlyAwayX, kFlyAwayY});
        g_TrunkRowsStale = true;
      }
    } else {
      // The last copies of the card in the row, the earliest first.
      std::vector<CDeckCardSprite*> copies;
      for (const CLinkedPtr<CDeckCardSprite>& sprite : GetRow(leaving).sprites) {
        if (sprite->GetCard() == card) copies.push_back(sprite.Get());
      }
      if (copies.size() > run) copies.erase(copies.begin(), copies.end() - static_cast<std::ptrdiff_t>(run));
      for (CDeckCardSprite* sprite : copies) {
        starts.push_back({sprite->X(), sprite->Y()});
        RemoveCardSprite(sprite, leaving);
      }
    }
    for (const Point& start : starts) {
      if (IsDeckRow(entering)) {
        AddCardSprite(card, entering, +1)->PlaceAt(start.x, start.y);
      } else {
        UpdateCopies(card, DECK_ROW_TRUNK, +1);
        LaunchFlyAway(card, start.x, start.y, kFlyAwayX, kFlyAwayY);
        g_TrunkRowsStale = true;
      }
    }
    moved += static_cast<int>(starts.size());
  }
  // Back to the count this point of the history had.
  if (m_mode == EDIT_MODE_SWAP && moved > 0) ApplySwapBalance(entering, moved, nullptr);
  RelayoutRow(leaving);
  RelayoutRow(entering);
}

int CDeckEditor::BreaksRules() const {
  if (m_mode == EDIT_MODE_SWAP) return m_swapPanel && m_swapPanel->GetCount() != 0 ? 1 : 0;
  return BrokenRule() != DECK_RULES_KEPT ? 1 : 0;
}

int CDeckEditor::BrokenRule() const {
  if (m_mode != EDIT_MODE_BUILD) return DECK_RULES_KEPT;
  const auto copies = [this](int row) { return static_cast<int>(GetRow(row).sprites.size()); };
  const int main = copies(DECK_ROW_MAIN);
  if (main < kMinMainCopies) return DECK_BREAK_MAIN_TOO_FEW;
  if (main > kMaxMainCopies) return DECK_BREAK_MAIN_TOO_MANY;
  if (copies(DECK_ROW_SIDE) > kMaxSideCopies) return DECK_BREAK_SIDE_TOO_MANY;
  if (copies(DECK_ROW_EXTRA) > kMaxExtraCopies) return DECK_BREAK_EXTRA_TOO_MANY;
  return DECK_RULES_KEPT;
}

int CDeckEditor::CommitDeck() {
  ClearSavedDeck();
  constexpr struct {
    int row;
    void (*add)(std::uint16_t index);
  } kLists[] = {{DECK_ROW_MAIN, DeckAddMain}, {DECK_ROW_SIDE, DeckAddSide}, {DECK_ROW_EXTRA, DeckAddExtra}};
  int offered = 0;
  for (const auto& list : kLists) {
    for (const CLinkedPtr<CDeckCardSprite>& sprite : GetRow(list.row).sprites) {
      ++offered;
      const int card = sprite->GetCard();
      if (card >= 1 && card <= LastCardIndex()) list.add(static_cast<std::uint16_t>(card));
    }
  }
  // What a later load would keep: the saved deck is checked against the
  // collection as it is when read (each list within the copies owned, the
  // current editions), so what is stored now reads back unchanged.
  TrimDeckToCollection();
  const DeckRecord& deck = g_DeckSlots[0];
  return offered - (deck.main_count + deck.side_count + deck.extra_count);
}

int CDeckEditor::RowAt(int x, int y) const {
  const int slide = m_mode == EDIT_MODE_SWAP ? 0 : g_TrunkSlide;
  if (x > slide + kTrunkEdgeX) return DECK_ROW_TRUNK;
  if (x < kRowsLeftX) return -1;
  if (y <= kMainRowBottom) return DECK_ROW_MAIN;
  if (y <= kSideRowBottom) return DECK_ROW_SIDE;
  return DECK_ROW_EXTRA;
}
