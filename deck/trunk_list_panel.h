// The trunk list panel on the right of the deck construction screen: the
// owned cards ten rows at a time, each with its name, ATK and DEF, level,
// attribute and type icons, the copies left and the copy limit; above the rows
// seven kind tabs (all, normal, effect, fusion, spell, trap, ritual) under a
// kind title, a clickable sort-key label and a window button that slides the
// panel between a narrow closed column and a wide open one.
//
// The card pictures of the rows are the editor's ten trunk slot sprites: the
// panel gives them their cards and counts, the editor draws them and lets the
// player pick them up. The rows' texts and icons are drawn into the panel's
// own surface, which is redrawn only when the rows, the scroll position or
// the open state change.
//
// Sliding: the first half of a slide moves the panel 100 pixels left (the
// deck rows narrow by as much), the second half lowers the tab strip into
// view; closing runs the same way back.
#pragma once

#include <array>

#include "deck/editor/deck_editor.h"
#include "deck/number_label.h"
#include "deck/trunk_bar.h"
#include "display/surface.h"
#include "display/text/text_image.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/widgets/button.h"

class CTrunkListPanel : public CTask, public TrunkPanelScroll {
 public:
  static constexpr int kSortKey = 2000;
  static constexpr int kRows = CDeckEditor::kTrunkSlots;
  static constexpr int kTabs = kKindTabs;
  // The tab buttons in their order, then the window button.
  static constexpr int kWindowButton = kTabs;
  static constexpr int kButtons = kTabs + 1;
  // Slide progress: closed, open, and the step of one frame.
  static constexpr int kClosed = 0;
  static constexpr int kOpen = 256;
  static constexpr int kSlideStep = 25;
  // The slide's states.
  enum SlideState : int { kStill = 0, kOpening = 1, kClosing = 2 };
  // The panel surface and its colour key.
  static constexpr int kSurfaceWidth = 230;
  static constexpr int kSurfaceHeight = 600;
  static constexpr int kKeyRed = 85;
  static constexpr int kKeyGreen = 255;
  static constexpr int kKeyBlue = 0;
  // A row's name: its place in the panel surface, and the room it has there
  // (its clip ends at x 190); a wider name is cut with "...".
  static constexpr int kNameX = 52;
  static constexpr int kNameY = 48;
  static constexpr int kNameClipRight = 190;
  static constexpr int kNameRoom = kNameClipRight - kNameX;
  // Name colours: allowed in a deck, and banned (copy limit 0).
  static constexpr ColorRef kNameColour = 0x47DAFF;
  static constexpr ColorRef kBannedNameColour = 0x0000F4;
  // The card kind of each tab (all, normal, effect, fusion, spell, trap, ritual).
  static constexpr std::array<int, kTabs> kTabKinds{-1, 0, 1, 2, 7, 8, 3};

  CTrunkListPanel();
  ~CTrunkListPanel() override;
  CTrunkListPanel(const CTrunkListPanel&) = delete;
  CTrunkListPanel& operator=(const CTrunkListPanel&) = delete;

  // The card lists and trunk slot sprites the panel shows.
  void SetEditor(CDeckEditor* editor) { m_editor = editor; }

  // Once a frame: the tabs, window button and sort-key label (while the
  // editor rests and no popup is open), the slide, the places of the tabs
  // and labels, the title's zoom, the rows, the panel surface and the bar.
  void Update() override;
  // The frame lines, the panel surface, the tab strip, the right edge, the
  // bar; then places the count and limit labels of the rows.
  void Draw(CImage* target) override;

  // Shows the trunk entries of a kind (-1 all; the codes of card_get_kind)
  // in the sort key chosen: with `cycle`, choosing the kind shown now again
  // steps its sort key on (all: keys 1-7; monster kinds: 1-6; spells and
  // traps stay by name), another kind starts by ATK (monsters) or name.
  void SetFilter(int kind, bool cycle);
  // Starts opening a closed or closing panel, or closing an open or opening
  // one.
  void ToggleSlide() override;
  // The count label of a row shows n, and only when it is not 0.
  void SetCount(int row, int n);
  // The row's slot sprite, count and limit label show the entry at the
  // scroll position + row.
  void FillRowEntry(int row);
  // With `search`, looks the editor's anchor card up in the shown entries
  // (the anchor leaves the trunk when it is not there); then the selection
  // follows the card into its slot.
  void RefindSelection(bool search);
  // The hovered sprite (and the held one while a card is held) become the
  // slot showing the anchor card, or nothing when no slot shows it.
  void ShowSelection();

  // TrunkPanelScroll.
  void ScrollTo(int first) override;
  bool CanScroll() const override;
  int MaxScroll() const override;
  bool WindowButtonCentre(int* x, int* y) override;
  bool KindTabCentre(int tab, int* x, int* y) override;
  void ReapplyFilter() override { SetFilter(m_kind, false); }

  // Slide started: set when a slide starts, cleared by the screen once the
  // deck rows took their new width.
  bool IsSlideStarted() const { return m_slideStarted; }
  void ClearSlideStarted() { m_slideStarted = false; }
  bool IsOpening() const { return m_slideState == kOpening; }
  int GetSlideState() const { return m_slideState; }
  int GetSlideProgress() const { return m_slide; }
  int GetKind() const { return m_kind; }
  int GetSortKeyChoice() const { return m_sortKeyChoice; }
  int GetTitleZoom() const { return m_titleZoom; }
  // The shown entries.
  int ShownCount() const;

  CTrunkBar& Bar() { return m_bar; }
  CButton& Button(int index) { return m_buttons[static_cast<std::size_t>(index)]; }
  CNumberLabel& KindTitle() { return m_kindTitle; }
  CNumberLabel& SortKeyLabel() { return m_sortKeyLabel; }
  CNumberLabel& CountLabel(int row) { return m_countLabels[static_cast<std::size_t>(row)]; }
  CNumberLabel& LimitLabel(int row) { return m_limitLabels[static_cast<std::size_t>(row)]; }
  CNumberLabel& AtkLabel(int row) { return m_rowLabels[static_cast<std::size_t>(row)].atk; }
  CNumberLabel& LevelLabel(int row) { return m_rowLabels[static_cast<std::size_t>(row)].level; }
  CTextSurface& NameLabel(int row) { return m_names[static_cast<std::size_t>(row)]; }

 private:
  // A row's labels drawn into the panel surface (never alive as tasks).
  struct RowLabels {
    CNumberLabel atk;
    CNumberLabel def;
    CNumberLabel attribute;
    CNumberLabel type;
    CNumberLabel level;
    bool monster = false;
  };

  bool HasSlots() const;
  // Step 1 of the update: false when a popup stands over the screen.
  bool TakeInput();
  void StepSlide();
  void PlaceWidgets();
  void StepTitleZoom();
  void RebuildRows();
  void RefillSlots();
  void RedrawSurface();
  void DrawRow(int row, bool closed);
  void FitBar();

  CTrunkBar m_bar;
  int m_slideState = kStill;
  int m_slide = kClosed;
  bool m_slideStarted = false;
  int m_lastDrawnPosition = -1;
  int m_lastDrawnOpen = -2;
  int m_kind = -1;
  int m_sortKeyChoice = 1;
  CLocalizedImageTable m_images;
  CRedrawnSurface m_surface;
  std::array<CButton, kButtons> m_buttons;
  std::array<CTextSurface, kRows> m_names;
  std::array<RowLabels, kRows> m_rowLabels;
  CNumberLabel m_kindTitle;
  CNumberLabel m_sortKeyLabel;
  std::array<CNumberLabel, kRows> m_countLabels;
  std::array<CNumberLabel, kRows> m_limitLabels;
  int m_titleZoom = 0;
  int m_visibleRows = 0;
  CDeckEditor* m_editor = nullptr;
};
