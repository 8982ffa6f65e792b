// The deck editor shared by the deck construction screen (build mode) and
// the swap screen between the duels of a match (swap mode): the rows of card
// sprites and card entries built from deck slot 0 and the collection, their
// sorts, the trunk's kind filter, the type-ahead name search, and the slot
// layout of the card sprites.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "deck/editor/deck_card_sprite.h"
#include "deck/editor/deck_lists.h"
#include "platform/files/image_table.h"

class CFilterPopup;

// The trunk list panel as the editor sees it: the name search scrolls the
// list through it so that a found card shows.
class TrunkPanelScroll {
 public:
  virtual ~TrunkPanelScroll() = default;
  // Makes `first` the first visible shown entry.
  virtual void ScrollTo(int first) = 0;
};

// The trunk list panel's slide offset (0 closed .. -100 open; 0 in swap
// mode) and its first visible entry (-1 before it has one); the panel writes
// them.
extern int g_TrunkSlide;
extern int g_TrunkScrollPos;
// The trunk list panel, when one exists.
extern TrunkPanelScroll* g_TrunkPanel;

class CDeckEditor;
// The editor of the screen shown, set by its constructor.
extern CDeckEditor* g_DeckEditor;
// The sprite under the pointer and the sprite the player grabbed (or null).
extern CDeckCardSprite* g_HoveredSprite;
extern CDeckCardSprite* g_HeldSprite;
// Some sprite is still moving (the sprites set it in their update; the input
// handling clears it after use).
extern bool g_DeckSpritesBusy;
// The pointer drags the held card.
extern bool g_DeckDragArmed;
// Hovered cards light up (switched on by a hover or a new sprite, off when
// the rows are rebuilt).
extern bool g_DeckHoverHighlight;

class CDeckEditor {
 public:
  static constexpr int kFocusAreas = 5;
  static constexpr int kTrunkSlots = 10;
  // Trunk slots: their column and pitch.
  static constexpr int kTrunkSlotX = 691;
  static constexpr int kTrunkSlotY = 40;
  static constexpr int kTrunkSlotPitch = 55;
  static constexpr int kTrunkPickKey = 2003;
  static constexpr int kTrunkSlotKey = 2004;
  static constexpr int kFlyAwayKey = 3000;

  struct Row {
    DeckSpriteList sprites;
    DeckEntryList shown;
    DeckEntryList full;  // the trunk only
  };

  // Loads "deck_c/kabegami.txt"; becomes the current editor.
  CDeckEditor();
  virtual ~CDeckEditor();
  CDeckEditor(const CDeckEditor&) = delete;
  CDeckEditor& operator=(const CDeckEditor&) = delete;

  // Builds every row from deck slot 0 and the collection: three in swap
  // mode, four in build mode; the trunk sorted by kind and shown by name
  // when `sortTrunk` is set.
  void InitLists(int mode, bool sortTrunk);

  // A new sprite of the card at the end of the row; the copy is counted in
  // by `delta` (0 counts nothing). The row's sort key becomes 0.
  CDeckCardSprite* AddCardSprite(int card, int row, int delta);
  // Counts the copy out and erases the sprite (later sprites move up).
  void RemoveCardSprite(CDeckCardSprite* sprite, int row);
  void AddTrunkEntry(int row, int card, int copies);

  // One copy entering (+) or leaving (-) a row: its entry.
  void UpdateCopies(int card, int row, int delta);
  void AddCopy(int card, int row, int delta);
  void RemoveCopy(int card, int row, int delta);

  // The trunk by name; a deck row by kind, each kind by descending ATK.
  void DefaultOrder(int row);
  // `list`: 0 the shown entries, 1 the full entries.
  void SortRow(int row, int key, int list, bool withinGroups);
  // mode -1 the whole list, -2 within the runs of the row's current key,
  // 1-8 the entries whose value of that key lies in low..high.
  void SortRowEx(int row, int key, int list, int mode, int low, int high, bool restamp);
  void SortListEx(int row, int key, DeckEntryList& list, int mode, int low, int high, bool restamp);

  // The sort popup's step: once it has closed, its choice orders every deck
  // row not already in that order, and the popup is let go.
  void ApplyCardFilter();
  // The popup's choice 0-5 (name, ATK, DEF, type, attribute, level; -1
  // none): every deck row not in that order is sorted, monsters by the key
  // with the other cards behind them by name, and glides from its old slots.
  void ApplySortChoice(int choice);
  // Holds the open sort popup and installs the step in it.
  void AttachFilterPopup(CFilterPopup* popup);
  CFilterPopup* GetFilterPopup() const { return m_filterPopup; }

  // The trunk's shown entries: every one (kind -1) or those of one kind.
  void FilterTrunk(int row, int kind);
  // The index of the first run of entries whose value of `key` is `value`,
  // or the entry count.
  int FindKeyRun(int row, int key, int value, int list) const;

  // The typed text moves the keyboard cursor to the next card whose name
  // starts with it.
  void SearchNext(std::string_view text);
  // The sprite under the keyboard cursor (focus area 1 or 2), its row and
  // index; null elsewhere.
  CDeckCardSprite* FindCursorSprite(int* row, int* index);

  // The slot grid of a row.
  void LayoutRow(int row, bool placeAtOnce, bool fromOldSlots);
  void RelayoutRow(int row);
  void RelayoutDeckRows();
  void ShowTrunkPick(int row, int card, int slot, bool lastCopy);
  void HideTrunkPick();
  CDeckCardSprite* LaunchFlyAway(int card, int x, int y, int targetX, int targetY);
  // Lets go of the fly-away sprites that have arrived.
  void SweepFlyAways();

  Row& GetRow(int row) { return m_rows[static_cast<std::size_t>(row & 3)]; }
  const Row& GetRow(int row) const { return m_rows[static_cast<std::size_t>(row & 3)]; }
  DeckEntryList& EntryList(int row, int list);
  const DeckEntryList& EntryList(int row, int list) const;
  int GetSortKey(int row) const { return m_sortKeys[static_cast<std::size_t>(row & 3)]; }
  int GetMode() const { return m_mode; }
  int GetColumns() const { return m_columns; }
  CardNameSearch& GetSearch(int row) { return m_searches[static_cast<std::size_t>(row & 3)]; }
  CDeckCardSprite* GetTrunkPick() const { return m_trunkPick.Get(); }
  const DeckSpriteList& FlyAways() const { return m_flyAways; }
  CLocalizedImageTable& Images() { return m_images; }
  int& HeldPulse() { return m_heldPulse; }

  int GetFocusArea() const { return m_focusArea; }
  void SetFocusArea(int area) { m_focusArea = area; }
  int GetAreaCursor(int area) const { return m_areaCursors[static_cast<std::size_t>(area)]; }
  void SetAreaCursor(int area, int value) { m_areaCursors[static_cast<std::size_t>(area)] = value; }
  int GetCursorRow() const { return m_cursorRow; }
  void SetCursorRow(int row) { m_cursorRow = row; }

 private:
  int TrunkEntryIndex(const DeckEntryList& list, int card) const;
  void RestampFirstSlots(DeckEntryList& list);
  void GiveRowSpritesTheirCards(int row);

  // Keeps the card picture tables loaded while the rows are rebuilt.
  duel_screen::CCardPictures m_pictureHolder;
  int m_focusArea = 0;
  std::array<int, kFocusAreas> m_areaCursors{};
  int m_cursorRow = -1;
  std::array<Row, kDeckRowCount> m_rows;
  CLinkedPtr<CDeckCardSprite> m_trunkPick;
  std::array<int, kDeckRowCount> m_sortKeys{};
  int m_heldPulse = 0;
  CLocalizedImageTable m_images;
  int m_columns = 0;
  std::array<std::array<int, 4>, kDeckRowCount> m_rowOffsets{};
  int m_mode = EDIT_MODE_BUILD;
  std::array<CardNameSearch, kDeckRowCount> m_searches;
  CFilterPopup* m_filterPopup = nullptr;
  DeckSpriteList m_flyAways;
};
