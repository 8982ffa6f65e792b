// The deck editor shared by the deck construction screen (build mode) and
// the swap screen between the duels of a match (swap mode): the rows of card
// sprites and card entries built from deck slot 0 and the collection, their
// sorts, the trunk's kind filter, the type-ahead name search, the slot
// layout of the card sprites, and the deck rules: which copies may move
// between the rows, the composition counters, the undo history of the moves,
// and the commit of the rows into deck slot 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "deck/editor/deck_card_sprite.h"
#include "deck/editor/deck_lists.h"
#include "deck/editor/undo_ring.h"
#include "deck/marker_sprites.h"
#include "deck/number_label.h"
#include "platform/app/linked_ptr.h"
#include "platform/files/image_table.h"

class CFilterPopup;
class CSwapCountPanel;

// The trunk list panel as the editor sees it: the name search and the keys
// scroll the list through it so that a card shows, and the keys reach its
// window button (which slides it open or closed) and its kind tabs.
class TrunkPanelScroll {
 public:
  static constexpr int kKindTabs = 7;

  virtual ~TrunkPanelScroll() = default;
  // Makes `first` the first visible shown entry.
  virtual void ScrollTo(int first) = 0;
  // The list scrolls (more shown entries than slots); the last first entry.
  virtual bool CanScroll() const { return false; }
  virtual int MaxScroll() const { return 0; }
  // Slides the panel open or closed.
  virtual void ToggleSlide() {}
  // Where the keys glide the pointer: the window button, a kind tab (0-6).
  // False when the panel has none.
  virtual bool WindowButtonCentre(int* /*x*/, int* /*y*/) { return false; }
  virtual bool KindTabCentre(int /*tab*/, int* /*x*/, int* /*y*/) { return false; }
  // Shows the entries of the kind chosen now again (after the rows were
  // rebuilt).
  virtual void ReapplyFilter() {}
};

// The screen that owns the editor (construction or swap), as the editor
// reaches it: its buttons for the keys, its card detail, and the pointer's
// rest count that shows the hovered card.
class DeckScreen {
 public:
  static constexpr int kKeyButtons = 3;
  // What the deck screens share: the wallpaper's layout (its image 0 right
  // of the detail column), the back button, the sounds they request (a
  // confirmation, a refused action, their music), the transition they leave
  // with and where their popups stand.
  static constexpr const char* kWallpaperLayout = "deck_c/kabegami.txt";
  static constexpr const char* kBackLayout = "deck_c/btn_back.txt";
  static constexpr int kWallpaperX = 217;
  static constexpr int kWallpaperWidth = 467;
  static constexpr std::uint32_t kDecideSound = 0x10000001;
  static constexpr std::uint32_t kErrorSound = 0x10000003;
  static constexpr std::uint32_t kMusic = 0x20000003;
  static constexpr std::int32_t kMusicParameter = 15;
  static constexpr std::int32_t kLeaveEffect = 19;
  static constexpr int kPopupX = 400;
  static constexpr int kPopupY = 300;

  virtual ~DeckScreen() = default;
  // The centre of button 0-2 of the keys (construction screen: save, load,
  // back); false when it has none.
  virtual bool KeyButtonCentre(int index, int* x, int* y) = 0;
  // Shows the card in the card detail.
  virtual void ShowCardDetail(int card) = 0;
  // Holds back the next automatic detail update: the keys moved the pointer.
  virtual void HoldDetailUpdate() = 0;
};
// The screen shown, set by the screen.
extern DeckScreen* g_DeckScreen;

// The trunk list panel's first visible entry (-1 before it has one); the
// panel writes it (and g_TrunkSlide, deck_card_sprite.h).
extern int g_TrunkScrollPos;
// The trunk list panel, when one exists.
extern TrunkPanelScroll* g_TrunkPanel;
// Set by the editor when copies moved to or from the trunk: the trunk list
// panel fills its ten slot sprites again from the shown entries and clears it.
extern bool g_TrunkRowsStale;
// Set when the trunk's entries were built again: the panel shows them anew.
extern bool g_TrunkListChanged;
// Above 0: the trunk list panel's next rebuild of its rows looks the
// selected trunk card up again (set after every redraw of the panel and by a
// change of its filter; 0 or -1 cleared).
extern int g_TrunkFindSelection;

// The new-card markers blink in step: the countdown, frame and blink phase
// of the markers shown, published each frame (the countdown -1 until a
// marker was shown; never reset).
extern int g_NewMarkerCountdown;
extern int g_NewMarkerFrame;
extern int g_NewMarkerPhase;

class CDeckEditor;
// The editor of the screen shown, set by its constructor.
extern CDeckEditor* g_DeckEditor;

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
  static constexpr int kFlyAwayKey = CDeckCardSprite::kFlyAwayKey;
  // Where copies sent to the trunk fly, off the right edge of the screen.
  static constexpr int kFlyAwayX = 900;
  static constexpr int kFlyAwayY = 300;

  // The composition counters.
  enum Counter : int {
    COUNTER_NORMAL = 0,  // normal monsters of the main row
    COUNTER_EFFECT = 1,  // effect monsters of the main row
    COUNTER_SPELL = 2,   // spells of the main row
    COUNTER_TRAP = 3,    // traps of the main row
    COUNTER_RITUAL = 4,  // ritual monsters of the main row
    COUNTER_MAIN = 5,    // every card of the main row
    COUNTER_SIDE = 6,    // every card of the side row
    COUNTER_EXTRA = 7,   // the extra row, and the fusion monsters of the main row
  };
  static constexpr int kCounters = 8;
  // The counters' font images: in the rules, and out of them.
  static constexpr int kCounterImage = 0;
  static constexpr int kCounterWarningImage = 1;
  static constexpr int kCounterCellWidth = 9;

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

  // One copy entering (+) or leaving (-) a row: the counters, then its entry.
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
  // starts with it, and shows that card (ShowFound).
  void SearchNext(std::string_view text);
  // A card the name search found shows as a click on it would show it: the
  // highlight on it (which stays there while the pointer glides to it), the
  // hold moved to it from a card held before, the anchor of the keys, and
  // the card in the screen's card detail.
  void ShowFound(CDeckCardSprite& sprite, int row, int index, int card);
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

  // ---- The deck rules and the moves.
  // The row can take `count` more copies in the current mode (the trunk
  // always can; -1, no row, never).
  bool HasRoom(int row, int count) const;
  // The copies of the card and of its partners in the deck rows are below
  // its copy limit.
  bool IsWithinCopyLimit(int card) const;
  // A copy of the card may go from one row to the other: not within a row;
  // from the trunk only within the copy limit; fusion monsters only to the
  // extra row or the trunk, every other card anywhere but the extra row.
  bool CanMoveCard(int card, int from, int to) const;
  // Copies of the card in a deck row; for the trunk, the available copies
  // of the slot that shows it (0 when none does).
  int CountCopiesInRow(int row, int card) const;
  // Swap mode: whether `count` copies may enter the row without taking the
  // swap count past its limits (the notice of the swap limit when not; the
  // warned flag is then set), and if so the count takes them. 0 in build
  // mode and for the trunk.
  int ApplySwapBalance(int to, int count, int* warned);
  // Moves every marked or hovered copy of the source row that may move to
  // the row `to`, when the row has room for them all (and in swap mode the
  // swap count allows them); the move is remembered for undo. A banned card
  // of the selection shows its notice. `dragged`: the copies were dragged by
  // the pointer; `keepHeld`: the held sprite stays held.
  void MoveSelection(int to, bool dragged, int* warned, bool keepHeld);
  // One copy from row to row.
  void MoveSprite(int from, CDeckCardSprite* sprite, int to, bool dragged);
  // One copy entering (+) or leaving (-) a row: the composition counters, and
  // the picture of their labels (the warning red when out of the rules).
  void UpdateCounter(int card, int row, int delta);
  // Once a frame: the labels show the counters.
  void UpdateCounterLabels();
  // Undoes the move at the undo cursor, or redoes the next one. The rules
  // are not tested again.
  void UndoRedo(bool redo);
  // 1 when the rows may not be kept as the deck: in build mode a main row
  // of fewer than 40 or more than 80 copies, a side or extra row of more
  // than 15; in swap mode a swap count other than 0.
  int BreaksRules() const;
  // In build mode the first of the deck sizes the rows break (main, side,
  // extra), which the deck error notice names; DECK_RULES_KEPT when none is
  // broken, and in any other mode.
  int BrokenRule() const;
  // Writes the three deck rows, in their shown order, into deck slot 0 and
  // the collection's deck bits, keeping what a later load of the deck would
  // keep. Returns how many copies the saved deck refused: past a list's size
  // or a copy limit, or more copies in one list than are owned (0 for rows
  // built from the collection under the editor's rules).
  int CommitDeck();
  // The row under a screen point: the trunk right of x 680 (with the trunk
  // panel's slide), -1 left of the rows.
  int RowAt(int x, int y) const;

  // ---- Input.
  // Once a frame while the screen shows no popup: the mouse, keys and pad
  // select, drag, move, undo and navigate; then the counters, new-card
  // markers, rubber band and replacement animation move on. Returns 0.
  virtual int HandleInput();
  // Unmarks every sprite.
  void ClearSelection();
  // The keyboard cursor and range selections start from this sprite.
  void SetCursor(int index, int row);
  int GetAnchorIndex() const { return m_anchorIndex; }
  int GetAnchorRow() const { return m_anchorRow; }
  int GetAnchorCard() const { return m_anchorCard; }
  // Moves the anchor to another index and row, keeping its card (-1, -1: no
  // anchor).
  void SetAnchor(int index, int row) {
    m_anchorIndex = index;
    m_anchorRow = row;
  }
  // The keys and pad move the focus between the screen's areas and the
  // cursor within them.
  void NavigateByKeys();
  void NextFocusArea();
  void PrevFocusArea();
  // The deck replacement animations: 1 gathers the deck into the rows'
  // centres and bursts the new deck out; 10 flips every card face down and
  // the new deck face up. 0 when idle.
  void StartReplaceAnimation(int state) {
    m_replaceState = state;
    m_replaceCounter = 0;
  }
  int GetReplaceState() const { return m_replaceState; }
  void StepReplaceAnimation();
  // The blinking marker of a trunk slot whose card was never clicked.
  void ShowNewMarker(int slot);
  void HideNewMarker(int slot);
  void PlaceNewMarkers();
  CStripSprite* NewMarker(int slot) const { return m_newMarkers[static_cast<std::size_t>(slot)].Get(); }
  // The rubber band: 0 idle, 1 start asked, 2 dragging, 3 end asked, 4
  // ended with cards marked.
  int GetBandState() const { return m_band.state; }
  const CLinePanel& BandPanel() const { return m_band.panel; }
  bool IsStickyHold() const { return m_stickyHold; }
  int GetDragRow() const { return m_dragRow; }

  // The row of the last press: where MoveSelection takes its copies from.
  int GetSourceRow() const { return m_sourceRow; }
  void SetSourceRow(int row) { m_sourceRow = row; }
  int GetCounter(int counter) const { return m_counterValues[static_cast<std::size_t>(counter)]; }
  CNumberLabel& CounterLabel(int counter) { return m_counterLabels[static_cast<std::size_t>(counter)]; }
  UndoRing& Undo() { return m_undo; }
  // Swap mode's count of the moves; null in build mode.
  CSwapCountPanel* GetSwapPanel() const { return m_swapPanel.Get(); }

  Row& GetRow(int row) { return m_rows[static_cast<std::size_t>(row & 3)]; }
  const Row& GetRow(int row) const { return m_rows[static_cast<std::size_t>(row & 3)]; }
  DeckEntryList& EntryList(int row, int list);
  const DeckEntryList& EntryList(int row, int list) const;
  int GetSortKey(int row) const { return m_sortKeys[static_cast<std::size_t>(row & 3)]; }
  // The order the row's entries are in now (0: none of the keys).
  void SetSortKey(int row, int key) { m_sortKeys[static_cast<std::size_t>(row & 3)] = key; }
  // Added to the edges of a deck row's area (left, top, right, bottom) when
  // its cards are laid out: the rows narrow while the trunk panel is open.
  void SetRowOffset(int row, int left, int top, int right, int bottom) {
    m_rowOffsets[static_cast<std::size_t>(row & 3)] = {left, top, right, bottom};
  }
  int GetMode() const { return m_mode; }
  int GetColumns() const { return m_columns; }
  CardNameSearch& GetSearch(int row) { return m_searches[static_cast<std::size_t>(row & 3)]; }
  CDeckCardSprite* GetTrunkPick() const { return m_trunkPick.Get(); }
  const DeckSpriteList& FlyAways() const { return m_flyAways; }
  CLocalizedImageTable& Images() { return m_images; }

  int GetFocusArea() const { return m_focusArea; }
  void SetFocusArea(int area) { m_focusArea = area; }
  int GetAreaCursor(int area) const { return m_areaCursors[static_cast<std::size_t>(area)]; }
  void SetAreaCursor(int area, int value) { m_areaCursors[static_cast<std::size_t>(area)] = value; }
  int GetCursorRow() const { return m_cursorRow; }
  void SetCursorRow(int row) { m_cursorRow = row; }

 private:
  int TrunkEntryIndex(const DeckEntryList& list, int card) const;
  // The trunk's available copies of the card.
  int AvailableCopies(int card) const;
  // Whether the swap count may take `count` copies entering the row (shows
  // the limit notice when it may not), and the count taking them.
  bool TestSwapBalance(int to, int count, int* warned);
  void AddSwapBalance(int to, int count);
  // The copy may leave its row: a deck copy always, a trunk slot only while
  // it shows a card with an available copy.
  bool MayLeave(const CDeckCardSprite& sprite, int from) const;
  bool IsInRows(const CDeckCardSprite* sprite) const;
  void SetCounterPicture(int counter);
  void RestampFirstSlots(DeckEntryList& list);
  void GiveRowSpritesTheirCards(int row);
  // HandleInput's steps.
  struct PointerHit {
    CDeckCardSprite* sprite = nullptr;
    int row = -1;
    int index = -1;
    bool armed = false;  // a drag was armed when it was found
  };
  PointerHit SpriteUnderPointer(int x, int y);
  void Release(const CDeckCardSprite* hit);
  void OpenSortPopupOrLetGo();
  void MarkHeldRow();
  void DropOnRow(int row, bool armedAtRelease, const CDeckCardSprite* heldAtRelease, bool shift);
  void PressSprite(CDeckCardSprite* hit, int hitRow, int hitIndex, bool shift, bool control);
  void PressEmpty(int row, bool control);
  void MoveByDecide(CDeckCardSprite* hit, int hitRow, bool shift);
  void ShowDragFeedback(int row);
  void UpdateNewMarkers();
  void UpdateBand(int x, int y, bool control);
  bool AnyMarked() const;
  bool DeckRowsEmpty() const;
  // The focus moves on from area 1 while the deck rows are empty.
  void SkipEmptyDeckArea(int step);
  void NavigateDeckCards(bool up, bool down, bool left, bool right, bool shift, bool entered);
  void NavigateTrunk(bool up, bool down, bool left, bool right, bool pageUp, bool pageDown, bool entered);
  // The rows rebuilt from deck slot 0 by a replacement animation.
  void RebuildForReplace();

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
  int m_sourceRow = -1;
  std::array<CNumberLabel, kCounters> m_counterLabels;
  std::array<int, kCounters> m_counterValues{};
  CFilterPopup* m_filterPopup = nullptr;
  CLinkedPtr<CSwapCountPanel> m_swapPanel;
  UndoRing m_undo;
  DeckSpriteList m_flyAways;

  // The input's state.
  int m_anchorIndex = -1;
  int m_anchorCard = -1;
  int m_anchorRow = -1;
  int m_replaceState = 0;
  int m_replaceCounter = 0;
  int m_repeatCount = 0;
  int m_dragRow = -1;
  int m_lastRow = -1;
  bool m_stickyHold = false;
  // The highlight stays on the card the name search found while the pointer glides there.
  bool m_foundGlide = false;
  int m_warned = 0;
  std::array<CLinkedPtr<CStripSprite>, kTrunkSlots> m_newMarkers;
  struct RubberBand {
    int state = 0;
    CLinePanel panel;
    int startX = 0;
    int startY = 0;
    int columns = 0;
  };
  RubberBand m_band;
};
