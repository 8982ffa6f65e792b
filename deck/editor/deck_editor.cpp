/*
 * Keeps the rows of the deck editor and turns the saved deck and the collection into sprites on
 * screen. A deck row holds one sprite per copy and one shown entry per different card, whose copy
 * count ties the two together; the trunk holds ten slot sprites over a longer list of entries.
 * InitLists fills both sides through AddCardSprite and AddTrunkEntry, the sort methods reorder
 * entries and then hand the sprites their cards again, and LayoutRow turns the sprite order into
 * positions. The sort key stored for each row links these steps: a sort within groups reads the
 * key left by the sort before it, so the order of the calls matters.
 */
#include "deck/editor/deck_editor.h"

#include <algorithm>

#include "deck/filter_popup.h"
#include "deck/swap_count_panel.h"
#include "engine/cards/card_db.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/save/save_block.h"

int g_TrunkScrollPos = -1;
TrunkPanelScroll* g_TrunkPanel = nullptr;
bool g_TrunkRowsStale = false;
bool g_TrunkListChanged = false;
int g_TrunkFindSelection = -1;
int g_NewMarkerCountdown = -1;
int g_NewMarkerFrame = 0;
int g_NewMarkerPhase = 0;
DeckScreen* g_DeckScreen = nullptr;
CDeckEditor* g_DeckEditor = nullptr;

namespace {

constexpr const char* kImageTable = "deck_c/kabegami.txt";
constexpr const char* kNumberFont = "deck_c/font.txt";
// Where each composition counter stands, in the column of the wallpaper.
constexpr Point kCounterPositions[CDeckEditor::kCounters] = {
    {226, 78}, {226, 125}, {226, 172}, {226, 219}, {226, 266}, {226, 353}, {226, 459}, {226, 565},
};

// The slot grid of each deck row: its rectangle, lines of slots, slots per
// line, and the cards it holds before the columns overlap.
struct RowGrid {
  Rect rect;
  int lines;
  int perLine;
  int beforeCompressing;
};
// Indexed by row number, so only the three deck rows have a grid; LayoutRow turns every other row
// away before it reads this.
constexpr RowGrid kRowGrids[3] = {
    {{262, 23, 670, 379}, 4, 10, 40},
    {{262, 412, 670, 512}, 1, 10, 10},
    {{262, 515, 670, 616}, 1, 10, 10},
};

// The filter popup's choices 0-5 in sort keys.
constexpr int kChoiceKeys[] = {SORT_NAME, SORT_ATK, SORT_DEF, SORT_TYPE, SORT_ATTRIBUTE, SORT_LEVEL};
// Monsters are the kinds 0-6; spells, traps and the rest follow them.
constexpr int kLastMonsterKind = 6;

int CardKind(const DeckListEntry& entry) { return SortKeyValue(SORT_KIND, entry.card); }

void GlidePointer(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideTo(x, y);
}

}  // namespace

CDeckEditor::CDeckEditor() {
  g_DeckEditor = this;
  // Borrowed pointers to members of this editor, which is why the destructor empties the frame
  // again.
  g_DeckHeldFrame = {&m_images, &m_heldPulse};
  g_HeldSprite = nullptr;
  m_images.LoadFromDataFolder(kImageTable);
  // The labels share one number font.
  LoadNumberFont(m_counterLabels[0], kNumberFont);
  for (int counter = 0; counter < kCounters; ++counter) {
    CNumberLabel& label = CounterLabel(counter);
    label.SetPosition(kCounterPositions[counter].x, kCounterPositions[counter].y);
    SetCounterPicture(counter);
  }
  UpdateCounterLabels();
}

CDeckEditor::~CDeckEditor() {
  // The step installed by AttachFilterPopup captures this editor, so a popup that is still open
  // must lose it before the editor goes.
  if (m_filterPopup != nullptr) m_filterPopup->SetFilterStep(nullptr);
  // Another editor may have registered itself since; its registration is then left alone.
  if (g_DeckEditor == this) {
    g_DeckEditor = nullptr;
    g_DeckHeldFrame = {};
  }
  g_HoveredSprite = nullptr;
  g_HeldSprite = nullptr;
}

// Any value of `list` other than 1 gives the shown entries.
DeckEntryList& CDeckEditor::EntryList(int row, int list) { return list == 1 ? GetRow(row).full : GetRow(row).shown; }
const DeckEntryList& CDeckEditor::EntryList(int row, int list) const {
  return list == 1 ? GetRow(row).full : GetRow(row).shown;
}

// Can be called again on a used editor: state, rows and counters are emptied first, then the rows
// are filled from the save data. The hovered and held sprites are let go before the rows that own
// them are cleared.
void CDeckEditor::InitLists(int mode, bool sortTrunk) {
  m_mode = mode;
  // Swap mode stops before the trunk, whose lists then stay empty.
  const int rowCount = mode == EDIT_MODE_SWAP ? 3 : kDeckRowCount;
  g_HoveredSprite = nullptr;
  g_HeldSprite = nullptr;
  g_DeckHoverHighlight = false;
  g_DeckDragArmed = false;
  m_anchorIndex = m_anchorCard = m_anchorRow = -1;
  m_stickyHold = false;
  for (Row& row : m_rows) {
    row.sprites.clear();
    row.shown.clear();
    row.full.clear();
  }
  m_sortKeys.fill(SORT_NONE);
  // Zeroed because each deck copy added below counts itself in again through UpdateCopies.
  m_counterValues.fill(0);
  for (int counter = 0; counter < kCounters; ++counter) SetCounterPicture(counter);
  if (mode == EDIT_MODE_SWAP) m_swapPanel.Attach(new CSwapCountPanel());

  const DeckRecord& deck = g_DeckSlots[0];
  for (int row = 0; row < rowCount; ++row) {
    if (IsDeckRow(row)) {
      const std::uint16_t* cards = row == DECK_ROW_MAIN ? deck.main.data()
                                   : row == DECK_ROW_SIDE ? deck.side.data()
                                                          : deck.extra.data();
      const std::size_t capacity = row == DECK_ROW_MAIN ? deck.main.size()
                                   : row == DECK_ROW_SIDE ? deck.side.size()
                                                          : deck.extra.size();
      // The stored count is capped at the size of the array, so a count that is too large cannot
      // read past its end.
      const std::size_t count = std::min<std::size_t>(
          capacity, row == DECK_ROW_MAIN ? deck.main_count : row == DECK_ROW_SIDE ? deck.side_count : deck.extra_count);
      // Three copies of one card make three sprites but a single entry with copies 3.
      for (std::size_t i = 0; i < count; ++i) AddCardSprite(cards[i], row, +1);
      DefaultOrder(row);
      GetSearch(row).SearchSprites(&GetRow(row).sprites);
      continue;
    }
    const std::uint16_t editions = GetOpponentMaskUpTo();
    // Starts at 1, as card 0 stands for an empty trunk slot further down.
    for (unsigned card = 1; card <= LastCardIndex(); ++card) {
      const std::uint16_t word = g_SaveBlock.card_count(card);
      const int owned = collection_word::owned(word);
      // A card is listed only when it is owned and shares at least one pack bit with the mask.
      if (owned == 0 || (card_get_pack_bits(card) & editions) == 0) continue;
      // The entry counts the copies still free: 3 owned with 2 in use gives 1. A card whose copies
      // are all in use still gets an entry, with 0.
      AddTrunkEntry(DECK_ROW_TRUNK, static_cast<int>(card), std::max(0, owned - collection_word::total_used(word)));
    }
    if (sortTrunk) {
      // The full list is put in kind order because FilterTrunk cuts one unbroken run of a kind out
      // of it. The shown list is then copied from it and sorted by name on its own, which leaves
      // the full list in kind order.
      SortRowEx(DECK_ROW_TRUNK, SORT_KIND, 1, -1, -1, -1, false);
      FilterTrunk(DECK_ROW_TRUNK, -1);
      SortRowEx(DECK_ROW_TRUNK, SORT_NAME, 0, -1, -1, -1, false);
    }
    const DeckEntryList& shown = GetRow(DECK_ROW_TRUNK).shown;
    // All ten slots get a sprite even when there are fewer entries; the spare ones carry card 0
    // and no copies. The delta of 0 keeps these sprites out of the copy counts.
    for (int slot = 0; slot < kTrunkSlots; ++slot) {
      const DeckListEntry* entry = slot < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(slot)].Get()
                                                                         : nullptr;
      CDeckCardSprite* sprite = AddCardSprite(entry != nullptr ? entry->card : 0, DECK_ROW_TRUNK, 0);
      sprite->SetCopies(entry != nullptr ? entry->copies : 0);
    }
    RelayoutRow(DECK_ROW_TRUNK);
    GetSearch(DECK_ROW_TRUNK).SearchEntries(&GetRow(DECK_ROW_TRUNK).shown);
  }
  for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) LayoutRow(row, true, false);
}

// The row's list takes ownership of the sprite and the returned pointer is borrowed. The sprite
// goes to the end of the row while its copy may join an earlier entry: adding A to A, A, B gives
// the sprites A, A, B, A but the entries A×3, B×1. The row therefore no longer counts as sorted.
CDeckCardSprite* CDeckEditor::AddCardSprite(int card, int row, int delta) {
  auto* sprite = new CDeckCardSprite(card, row);
  GetRow(row).sprites.emplace_back(sprite);
  g_DeckHoverHighlight = true;
  g_HeldSprite = nullptr;
  if (delta != 0) UpdateCopies(card, row, delta);
  m_sortKeys[static_cast<std::size_t>(row & 3)] = SORT_NONE;
  return sprite;
}

// A sprite that is not in the row is ignored and nothing is counted out. The card is read and the
// global pointers are cleared before the erase, which may destroy the sprite.
void CDeckEditor::RemoveCardSprite(CDeckCardSprite* sprite, int row) {
  DeckSpriteList& sprites = GetRow(row).sprites;
  const auto it = std::find_if(sprites.begin(), sprites.end(), [sprite](const auto& s) { return s.Get() == sprite; });
  if (it == sprites.end()) return;
  UpdateCopies(sprite->GetCard(), row, -1);
  if (g_HoveredSprite == sprite) g_HoveredSprite = nullptr;
  if (g_HeldSprite == sprite) g_HeldSprite = nullptr;
  sprites.erase(it);
}

void CDeckEditor::AddTrunkEntry(int row, int card, int copies) {
  // One record behind two handles: a change of copies made through the full list shows in the
  // shown list too.
  CLinkedPtr<DeckListEntry> entry(new DeckListEntry{card, copies, -1});
  GetRow(row).shown.push_back(entry);
  GetRow(row).full.push_back(entry);
}

void CDeckEditor::UpdateCopies(int card, int row, int delta) {
  UpdateCounter(card, row, delta);
  if (delta > 0) AddCopy(card, row, delta);
  // RemoveCopy takes the amount as a positive number. A delta of 0 reaches neither entry method.
  if (delta < 0) RemoveCopy(card, row, -delta);
}

int CDeckEditor::TrunkEntryIndex(const DeckEntryList& list, int card) const {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] && list[i]->card == card) return static_cast<int>(i);
  }
  return -1;
}

void CDeckEditor::AddCopy(int card, int row, int delta) {
  if (IsDeckRow(row)) {
    DeckEntryList& shown = GetRow(row).shown;
    const int i = TrunkEntryIndex(shown, card);
    if (i >= 0) {
      shown[static_cast<std::size_t>(i)]->copies += delta;
    } else {
      // The old slot stays -1 until RestampFirstSlots gives the entry one.
      shown.emplace_back(new DeckListEntry{card, delta, -1});
    }
    return;
  }
  // The trunk: the shown entries are handles to the full list's records, so
  // a card without one gets a record in both.
  DeckEntryList& full = GetRow(row).full;
  const int i = TrunkEntryIndex(full, card);
  if (i >= 0) {
    full[static_cast<std::size_t>(i)]->copies += delta;
  } else {
    AddTrunkEntry(row, card, delta);
  }
}

// The two kinds of row treat an empty entry differently: a deck row erases it, while the trunk
// keeps the record at 0 copies so that the card stays listed. Taking more copies than the trunk
// record has changes nothing.
void CDeckEditor::RemoveCopy(int card, int row, int delta) {
  if (IsDeckRow(row)) {
    DeckEntryList& shown = GetRow(row).shown;
    const int i = TrunkEntryIndex(shown, card);
    if (i < 0) return;
    DeckListEntry& entry = *shown[static_cast<std::size_t>(i)];
    entry.copies -= delta;
    if (entry.copies <= 0) shown.erase(shown.begin() + i);
    return;
  }
  DeckEntryList& full = GetRow(row).full;
  const int i = TrunkEntryIndex(full, card);
  if (i >= 0 && full[static_cast<std::size_t>(i)]->copies >= delta) full[static_cast<std::size_t>(i)]->copies -= delta;
}

void CDeckEditor::DefaultOrder(int row) {
  if (row == DECK_ROW_TRUNK) {
    SortRow(row, SORT_NAME, 0, false);
    return;
  }
  // This sort leaves SORT_KIND as the row's key, and the next one reads that key to find the runs
  // it sorts within, so the two cannot change places.
  SortRow(row, SORT_KIND, 0, false);
  SortRow(row, SORT_ATK, 0, true);
  // Cleared because the row is in a mixed order; with SORT_ATK left here, ApplySortChoice would
  // skip the row when ATK is chosen.
  m_sortKeys[static_cast<std::size_t>(row & 3)] = SORT_NONE;
}

void CDeckEditor::SortRow(int row, int key, int list, bool withinGroups) {
  SortRowEx(row, key, list, withinGroups ? -2 : -1, -1, -1, false);
}

void CDeckEditor::SortRowEx(int row, int key, int list, int mode, int low, int high, bool restamp) {
  SortListEx(row, key, EntryList(row, list), mode, low, high, restamp);
}

// Notes for each entry the index of its first copy in the row, a running sum: copies of 3, 1 and 2
// give the slots 0, 3 and 4.
void CDeckEditor::RestampFirstSlots(DeckEntryList& list) {
  int slot = 0;
  for (CLinkedPtr<DeckListEntry>& entry : list) {
    entry->firstSlot = slot;
    slot += entry->copies;
  }
}

void CDeckEditor::SortListEx(int row, int key, DeckEntryList& list, int mode, int low, int high, bool restamp) {
  // Must come before the sort, since it records where the cards stand now for the glide in
  // LayoutRow.
  if (restamp) RestampFirstSlots(list);
  const SortComparator compare = GetSortComparator(key);
  if (list.size() >= 2 && compare != nullptr) {
    // The sort orders a scratch copy of the list's handles, stable, so
    // entries with equal keys keep the order they had. The records stay
    // where they are: the trunk's shown entries share the full list's
    // records, and each list keeps its own order.
    DeckEntryList scratch = list;
    const auto less = [compare](const CLinkedPtr<DeckListEntry>& a, const CLinkedPtr<DeckListEntry>& b) {
      return compare(*a, *b) < 0;
    };
    const auto n = static_cast<int>(scratch.size());
    if (mode == -1) {
      std::stable_sort(scratch.begin(), scratch.end(), less);
    } else if (mode == -2) {
      // The key of the previous sort, not yet replaced by the one at the end of this method. Runs
      // are found by comparing neighbours, so the list must already be grouped by that key; with
      // no comparator for it the whole list is one run.
      const SortComparator group = GetSortComparator(GetSortKey(row));
      for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && (group == nullptr || group(*scratch[static_cast<std::size_t>(first)],
                                                     *scratch[static_cast<std::size_t>(end)]) == 0)) {
          ++end;
        }
        std::stable_sort(scratch.begin() + first, scratch.begin() + end, less);
        first = end;
      }
    } else if (mode >= SORT_NAME && mode <= SORT_SUBTYPE) {
      const auto value = [&](int i) { return int{SortKeyValue(mode, scratch[static_cast<std::size_t>(i)]->card)}; };
      // Narrows the range from both ends, which needs a list already ordered by the key `mode`.
      // Values 0, 2, 6, 7, 8 with the limits 0 to 6 give first 0 and last 2. When no value lies
      // inside the limits, at most one entry is left to sort, so nothing moves.
      int first = 0;
      while (first < n - 1 && value(first) < low) ++first;
      int last = n - 1;
      while (last > 0 && value(last) > high) --last;
      if (first <= last) std::stable_sort(scratch.begin() + first, scratch.begin() + last + 1, less);
    }
    for (std::size_t i = 0; i < scratch.size(); ++i) list[i] = scratch[i];
    // Only a deck row has a sprite for each copy; the trunk's slot sprites are not touched by a
    // sort.
    if (IsDeckRow(row) && &list == &GetRow(row).shown) GiveRowSpritesTheirCards(row);
  }
  // Recorded even when the list was too short to sort, and for the full list as well as the shown
  // one.
  m_sortKeys[static_cast<std::size_t>(row & 3)] = key;
}

// The sprites keep their places in the list and only their cards change: the entries A×2, B×1 make
// sprites 0 and 1 show A and sprite 2 show B. A pointer to a sprite kept across a sort may
// therefore show another card.
void CDeckEditor::GiveRowSpritesTheirCards(int row) {
  DeckSpriteList& sprites = GetRow(row).sprites;
  std::size_t next = 0;
  for (const CLinkedPtr<DeckListEntry>& entry : GetRow(row).shown) {
    for (int copy = 0; copy < entry->copies && next < sprites.size(); ++copy) sprites[next++]->SetCard(entry->card);
  }
}

void CDeckEditor::AttachFilterPopup(CFilterPopup* popup) {
  m_filterPopup = popup;
  if (popup != nullptr) popup->SetFilterStep([this](CFilterPopup&) { ApplyCardFilter(); });
}

void CDeckEditor::ApplyCardFilter() {
  // Called while the popup is still open too, and does nothing until it has closed. The pointer is
  // dropped after the answer is read, so the choice is applied once.
  if (m_filterPopup == nullptr || m_filterPopup->GetState() != POPUP_CLOSED) return;
  const int choice = m_filterPopup->GetAnswer(0);
  m_filterPopup = nullptr;
  ApplySortChoice(choice);
}

void CDeckEditor::ApplySortChoice(int choice) {
  // An answer of -1 or one past the table leaves every row as it is.
  if (choice < 0 || choice >= static_cast<int>(std::size(kChoiceKeys))) return;
  const int key = kChoiceKeys[choice];
  for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) {
    if (GetSortKey(row) == key) continue;
    if (key == SORT_NAME) {
      SortRowEx(row, SORT_NAME, 0, -1, -1, -1, true);
    } else {
      // Builds the order in three stable passes: by kind, by name within each kind, then the
      // monsters as one block by the chosen key. Monsters with equal values thus stay ordered by
      // kind and then name. Only the first pass restamps; a later restamp would replace the old
      // slots with those of a half-finished order.
      SortRowEx(row, SORT_KIND, 0, -1, -1, -1, true);
      SortRowEx(row, SORT_NAME, 0, -2, -1, -1, false);
      SortRowEx(row, key, 0, SORT_KIND, 0, kLastMonsterKind, false);
    }
    m_sortKeys[static_cast<std::size_t>(row)] = key;
    LayoutRow(row, false, true);
  }
}

// Fills the shown list with handles to the full list's records, so no card data is copied. A
// single kind is read as one run and needs the full list grouped by kind.
void CDeckEditor::FilterTrunk(int row, int kind) {
  Row& trunk = GetRow(row);
  trunk.shown.clear();
  if (kind == -1) {
    trunk.shown = trunk.full;
    return;
  }
  // For a kind that is not there FindKeyRun returns the entry count, the loop never starts and the
  // shown list stays empty.
  for (std::size_t i = static_cast<std::size_t>(FindKeyRun(row, SORT_KIND, kind, 1));
       i < trunk.full.size() && CardKind(*trunk.full[i]) == kind; ++i) {
    trunk.shown.push_back(trunk.full[i]);
  }
}

// Tests only the first entry of each run and then skips the rest of it. The runs may come in any
// order, but equal values must stand together for the result to be the start of the whole group.
// Without a comparator every entry is tested by itself.
int CDeckEditor::FindKeyRun(int row, int key, int value, int list) const {
  const DeckEntryList& entries = EntryList(row, list);
  const SortComparator compare = GetSortComparator(key);
  const auto n = static_cast<int>(entries.size());
  for (int first = 0; first < n;) {
    if (SortKeyValue(key, entries[static_cast<std::size_t>(first)]->card) == value) return first;
    int end = first + 1;
    while (end < n && compare != nullptr &&
           compare(*entries[static_cast<std::size_t>(first)], *entries[static_cast<std::size_t>(end)]) == 0) {
      ++end;
    }
    first = end;
  }
  return n;
}

// The outputs may be null and are written only when a sprite is found. The clamped index goes to
// the caller while the stored cursor keeps its old value. For the trunk the index is a slot, not
// an entry.
CDeckCardSprite* CDeckEditor::FindCursorSprite(int* row, int* index) {
  int r = -1;
  int i = 0;
  if (m_focusArea == 1 && IsDeckRow(m_cursorRow)) {
    r = m_cursorRow;
    i = m_areaCursors[1];
  } else if (m_focusArea == 2) {
    r = DECK_ROW_TRUNK;
    i = m_areaCursors[2];
  } else {
    return nullptr;
  }
  const DeckSpriteList& sprites = GetRow(r).sprites;
  if (sprites.empty()) return nullptr;
  // A cursor left past the end of its row (cards moved away) stands on the last card.
  i = std::clamp(i, 0, static_cast<int>(sprites.size()) - 1);
  if (row != nullptr) *row = r;
  if (index != nullptr) *index = i;
  return sprites[static_cast<std::size_t>(i)].Get();
}

void CDeckEditor::SearchNext(std::string_view text) {
  if (text.empty()) return;
  // Read as unsigned so that bytes above 127 do not turn negative and fail the test for control
  // characters.
  const auto first = static_cast<unsigned char>(text.front());
  if (first < 32 || first == 127) return;
  int row = -1;
  int index = 0;
  if (FindCursorSprite(&row, &index) == nullptr) return;

  CardNameSearch& search = GetSearch(row);
  if (IsDeckRow(row)) {
    const DeckSpriteList& sprites = GetRow(row).sprites;
    // Starts behind the cursor, so that typing the same text again moves on to a later match; from
    // the last card it starts at the front.
    const int start = index + 1 < static_cast<int>(sprites.size()) ? index + 1 : 0;
    const int found = search.Find(text, start);
    if (found < 0) return;
    CDeckCardSprite& sprite = *sprites[static_cast<std::size_t>(found)];
    const duel_screen::CardPictureSize size = sprite.PictureSize();
    // Sprite positions are centres, so this is a point two pixels inside the lower left corner of
    // the picture.
    GlidePointer(sprite.X() + 2 - size.width / 2, sprite.Y() + size.height / 2 - 2);
    m_cursorRow = row;
    m_areaCursors[1] = found;
    ShowFound(sprite, row, found, sprite.GetCard());
    return;
  }

  // The scroll position is -1 before the panel has set it, which counts as the top of the list.
  const int firstVisible = std::max(0, g_TrunkScrollPos);
  const auto shownCount = static_cast<int>(GetRow(row).shown.size());
  // Turns the slot into an entry index: with entry 20 at the top and the cursor on slot 3 the
  // search starts at entry 24.
  int start = firstVisible + index + 1;
  if (start >= shownCount) start = 0;
  const int found = search.Find(text, start);
  if (found < 0) return;
  // Scrolls no further than needed. With entries 20 to 29 in view, a match at 24 is slot 4 without
  // a scroll, a match at 35 scrolls to 26 and lands in slot 9, and a match at 5 scrolls to 5 and
  // lands in slot 0.
  int slot = found - firstVisible;
  int scrollTo = -1;
  if (found > firstVisible + kTrunkSlots - 1) {
    scrollTo = found - (kTrunkSlots - 1);
    slot = kTrunkSlots - 1;
  } else if (found < firstVisible) {
    scrollTo = found;
    slot = 0;
  }
  if (scrollTo >= 0 && g_TrunkPanel != nullptr) g_TrunkPanel->ScrollTo(scrollTo);
  GlidePointer(711 + g_TrunkSlide, 68 + kTrunkSlotPitch * slot);
  m_areaCursors[2] = slot;
  // The slot shows the entry once the trunk list panel has scrolled, later
  // in this frame; it finds the anchor's card there.
  const DeckSpriteList& slots = GetRow(row).sprites;
  if (slot < static_cast<int>(slots.size())) {
    ShowFound(*slots[static_cast<std::size_t>(slot)], row, slot, GetRow(row).shown[static_cast<std::size_t>(found)]->card);
  }
}

void CDeckEditor::ShowFound(CDeckCardSprite& sprite, int row, int index, int card) {
  if (g_HeldSprite != nullptr) g_HeldSprite = &sprite;
  g_HoveredSprite = &sprite;
  g_DeckHoverHighlight = true;
  m_anchorIndex = index;
  m_anchorRow = row;
  m_anchorCard = card;
  m_foundGlide = true;
  if (g_DeckScreen != nullptr) g_DeckScreen->ShowCardDetail(card);
}

// Works out one slot point per sprite, can first put the cards back where they stood before a
// sort, and then places or glides each living sprite to its point. The trunk's sprites are only
// revived here; RelayoutRow positions them.
void CDeckEditor::LayoutRow(int row, bool placeAtOnce, bool fromOldSlots) {
  DeckSpriteList& sprites = GetRow(row).sprites;
  if (sprites.empty()) return;
  if (row == DECK_ROW_TRUNK) {
    for (CLinkedPtr<CDeckCardSprite>& sprite : sprites) sprite->SetAlive(true);
    return;
  }
  if (!IsDeckRow(row)) return;
  const duel_screen::CardPictureSize size = sprites.front()->PictureSize();
  const int w = size.width;
  const int h = size.height;
  const RowGrid& grid = kRowGrids[row];
  const std::array<int, 4>& offset = m_rowOffsets[static_cast<std::size_t>(row)];
  const int x0 = grid.rect.left + offset[0];
  const int y0 = grid.rect.top + offset[1];
  const int width = grid.rect.right + offset[2] - x0;
  const int height = grid.rect.bottom + offset[3] - y0;
  const auto n = static_cast<int>(sprites.size());

  int stepX = 0;
  if (n <= grid.beforeCompressing) {
    // With a row 408 wide and a picture 40 wide, up to ten cards a line step by (368 + 20) / 10 =
    // 38.
    stepX = ((width - w) + w / 2) / grid.perLine;
  } else {
    // Shares the gaps among the lines so that the cards overlap: 60 cards on 4 lines give 59 / 4 =
    // 14 steps, and 368 / 14 = 26 pixels each.
    const int perLine = (n - 1) / grid.lines;
    stepX = perLine > 0 ? (width - w) / perLine : 0;
  }
  // A row too narrow for its picture still steps.
  if (stepX <= 0) stepX = 1;
  // A single line has no gap to divide by. Half the divisor is added so that the step rounds to
  // the nearest pixel.
  const int stepY = grid.lines == 1 ? 0 : ((grid.lines - 1) / 2 + (height - h)) / (grid.lines - 1);
  // Follows the same wrap rule as the loop below: a step of 26 in 368 pixels of play fits 14
  // times, which makes 15 columns.
  if (row == DECK_ROW_MAIN) m_columns = std::max(0, width - w) / stepX + 1;

  // The slot points in order.
  std::vector<Point> slots;
  slots.reserve(sprites.size());
  for (int i = 0, c = 0, l = 0; i < n; ++i) {
    slots.push_back({x0 + w / 2 + c, y0 + h / 2 + l});
    c += stepX;
    if (c > width - w) {
      c = 0;
      l += stepY;
    }
  }

  // Relies on stamps taken before the sort and on sprites that already carry their new cards. If
  // A×3, B×1 became B, A, sprite 0 shows B and starts at slot 3, while sprites 1 to 3 start at
  // slots 0 to 2; all then glide to their new points.
  if (fromOldSlots && !placeAtOnce) {
    // Every card first stands where it stood before the sort.
    const DeckEntryList& shown = GetRow(row).shown;
    int entry = -1;
    int slot = 0;
    int previousCard = -1;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      CDeckCardSprite& sprite = *sprites[i];
      // Sprites and entries are walked side by side: a change of card means the next entry, and
      // the same card again means the next old slot of that entry.
      if (i == 0 || sprite.GetCard() != previousCard) {
        ++entry;
        slot = entry < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(entry)]->firstSlot : -1;
      } else {
        ++slot;
      }
      previousCard = sprite.GetCard();
      if (sprite.IsAlive() && slot >= 0 && slot < n) {
        sprite.PlaceAt(slots[static_cast<std::size_t>(slot)].x, slots[static_cast<std::size_t>(slot)].y);
      }
    }
  }

  int next = 0;
  int key = 1;
  for (CLinkedPtr<CDeckCardSprite>& handle : sprites) {
    CDeckCardSprite& sprite = *handle;
    // Sprites that are not alive use up no slot point, so the others close the gap.
    if (!sprite.IsAlive()) continue;
    const Point& target = slots[static_cast<std::size_t>(next++)];
    if (placeAtOnce) {
      sprite.PlaceAt(target.x, target.y);
    } else {
      sprite.GlideTo(target.x, target.y);
    }
    // The sprite's own sort key, rising along the row; it has nothing to do with the row's key in
    // m_sortKeys.
    sprite.SetSortKey(key++);
  }
}

// Deck cards glide to their new places, while the trunk's slots are set at once in one column, 55
// pixels apart: the slot tops lie at y 40, 95, 150 and so on.
void CDeckEditor::RelayoutRow(int row) {
  if (row != DECK_ROW_TRUNK) {
    LayoutRow(row, false, false);
    return;
  }
  DeckSpriteList& sprites = GetRow(row).sprites;
  if (sprites.empty()) return;
  const duel_screen::CardPictureSize size = sprites.front()->PictureSize();
  const std::size_t count = std::min<std::size_t>(sprites.size(), kTrunkSlots);
  for (std::size_t i = 0; i < count; ++i) {
    CDeckCardSprite& sprite = *sprites[i];
    sprite.SetAlive(true);
    sprite.PlaceAt(kTrunkSlotX + size.width / 2,
                   kTrunkSlotY + kTrunkSlotPitch * static_cast<int>(i) + size.height / 2);
    sprite.SetSortKey(kTrunkSlotKey);
  }
}

void CDeckEditor::RelayoutDeckRows() {
  for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) RelayoutRow(row);
}

// The pick sprite is made on the first call and reused until HideTrunkPick drops it. It belongs to
// no row list, so its copy is not counted anywhere, and it stands exactly over the given slot.
void CDeckEditor::ShowTrunkPick(int row, int card, int slot, bool lastCopy) {
  if (!m_trunkPick) {
    m_trunkPick.Attach(new CDeckCardSprite(card, row));
    m_trunkPick->SetSortKey(kTrunkPickKey);
  }
  CDeckCardSprite& pick = *m_trunkPick;
  pick.SetCard(card);
  pick.SetRow(DECK_ROW_TRUNK);
  pick.SetLastCopy(lastCopy);
  pick.SetCopies(1);
  pick.SetAlive(true);
  const duel_screen::CardPictureSize size = duel_screen::CCardPictures::SmallSize();
  pick.PlaceAt(kTrunkSlotX + size.width / 2, kTrunkSlotY + kTrunkSlotPitch * slot + size.height / 2);
}

void CDeckEditor::HideTrunkPick() { m_trunkPick.Reset(); }

// The fly-away list owns the sprite. The returned pointer is borrowed and must not be kept past
// the sweep that follows the end of its flight.
CDeckCardSprite* CDeckEditor::LaunchFlyAway(int card, int x, int y, int targetX, int targetY) {
  // Not a row's sprite: it is drawn as a deck card.
  auto* sprite = new CDeckCardSprite(card, -1);
  sprite->SetSortKey(kFlyAwayKey);
  sprite->SetPosition(x, y);
  sprite->GlideTo(targetX, targetY);
  m_flyAways.emplace_back(sprite);
  return sprite;
}

void CDeckEditor::SweepFlyAways() {
  // A sprite that is not moving counts as arrived, so a sprite put in this list has to be gliding
  // before the next sweep.
  std::erase_if(m_flyAways, [](const CLinkedPtr<CDeckCardSprite>& sprite) { return !sprite->IsBusy(); });
}
