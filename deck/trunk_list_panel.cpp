/*
 * Runs the sliding list of trunk cards: its filter tabs, sort key, rows and scroll bar. Update
 * takes input, moves the slide, fills the row labels from the editor's shown entries and paints
 * them into an off-screen surface, which Draw copies to the screen at the slide's offset. Rows are
 * rebuilt and repainted on a change of scroll position or when g_TrunkListChanged is set.
 * RebuildRows has to come before RedrawSurface, because the latter records the drawn position and
 * clears that flag. The slide, scroll position and selection are shared with other code through
 * globals.
 */
#include "deck/trunk_list_panel.h"

#include <algorithm>

#include "blit/polygon/cos_table.h"
#include "deck/popup_stack.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "shell/input/game_mouse.h"
#include "shell/language/language.h"
#include "shell/save/collection.h"
#include "shell/sound/sound_requests.h"

namespace {

constexpr const char* kPanelLayout = "deck_c/kaban_list.txt";
constexpr const char* kNumberFont = "deck_c/font.txt";
// Indexed by button number. The tabs come first, in the order of kTabHomes, because PlaceWidgets
// uses one index for both.
constexpr std::array<const char*, CTrunkListPanel::kButtons> kButtonLayouts{
    "deck_c/kbtn_all.txt", "deck_c/kbtn_nor.txt", "deck_c/kbtn_eff.txt", "deck_c/kbtn_fus.txt",
    "deck_c/kbtn_mag.txt", "deck_c/kbtn_trp.txt", "deck_c/kbtn_rit.txt", "deck_c/kbtn_win.txt"};
// Home places of the tabs while the panel is open (all, normal, effect,
// fusion, spell, trap, ritual).
struct Place {
  int x;
  int y;
};
constexpr std::array<Place, CTrunkListPanel::kTabs> kTabHomes{
    {{628, 9}, {653, 9}, {678, 9}, {703, 9}, {653, 21}, {678, 21}, {703, 21}}};
// The kind title's cell of each kind code (-1 at index 0; codes 0-8).
int TitleCell(int kind) {
  // Codes without a case, such as 4 to 6, share cell 0 with -1.
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 7: return 4;
    case 8: return 5;
    case 3: return 6;
    default: return 0;
  }
}

// Panel pictures.
enum PanelPicture : int {
  kRowBackground = 0,
  kRightEdge = 1,
  kTabStrip = 2,
  kStatSeparator = 4,
  kLevelMark = 5,
  kFrameTop = 6,
  kFrameBottom = 7,
};
constexpr int kRightEdgeX = 767;
constexpr int kFrameX = 583;
constexpr int kFrameBottomY = 597;
constexpr int kSurfaceX = 680;
constexpr int kSurfaceVisibleWidth = 189;
constexpr int kTabStripX = 620;
constexpr int kTabStripHeight = 39;
// How far the panel moves left while opening, and the tabs drop.
constexpr int kSlideWidth = 100;
constexpr int kTabDrop = 40;

// Number font pictures and cell widths (0: a 11th of the picture).
constexpr int kCountFont = 2;
constexpr int kStatFont = 5;
constexpr int kLevelFont = 6;
constexpr int kLevelCell = 11;
constexpr int kAttributeFont = 7;
constexpr int kTypeFont = 8;
constexpr int kSubtypeFont = 9;
constexpr int kIconCell = 16;
constexpr int kTitleFont = 10;
constexpr int kTitleCell = 89;
constexpr int kSortKeyFont = 11;
constexpr int kSortKeyCell = 22;
constexpr int kSortKeyPressedStep = 7;
constexpr int kLimitFont = 14;
constexpr int kLimitCell = 16;

// Sort keys of the labels and buttons.
constexpr int kButtonKey = 2001;
constexpr int kTitleKey = 2002;
constexpr int kRowLabelKey = 2020;

// The rows: pitch, and the name's place and clip in the panel surface.
constexpr int kRowPitch = CDeckEditor::kTrunkSlotPitch;
constexpr Rect kNameClip{0, 0, CTrunkListPanel::kNameClipRight, 600};
constexpr int kNameFace = 1;
constexpr int kNameSize = 14;
constexpr int kNameWeight = 700;
// A card with this copy limit gets no limit mark; see FillRowEntry.
constexpr int kUnlimited = 3;
constexpr int kFirstSpellKind = 7;

// The title shrinks away while the pointer is over the tabs.
constexpr int kTitleZoomStep = 16;
// A quarter turn of the 512-step cosine table. In steps of 16 the title needs 8 updates to vanish
// or to return.
constexpr int kTitleZoomFull = 128;

constexpr std::uint32_t kDecideSound = 0x10000001;
constexpr std::uint32_t kSlideSound = 0x10000010;

}  // namespace

CTrunkListPanel::CTrunkListPanel() : CTask(TASK_GROUP_SCREEN) {
  SetSortKey(kSortKey);
  BuildCosTable();
  m_images.LoadFromDataFolder(kPanelLayout);
  m_surface.Create(kSurfaceWidth, kSurfaceHeight, false);
  m_surface.SetColorKeyRgb(kKeyRed, kKeyGreen, kKeyBlue);
  // The surface is cleared to its own key colour, so whatever is left unpainted stays transparent
  // when Draw copies it.
  m_surface.SetClearColor(MakeColorRef(kKeyRed, kKeyGreen, kKeyBlue));
  m_surface.Clear();

  const CLinkedPtr<CGameMouse> mouse = GameMouseHandle();
  for (int i = 0; i < kButtons; ++i) {
    CButton& button = Button(i);
    button.Setup(kButtonLayouts[static_cast<std::size_t>(i)], mouse);
    button.SetSortKey(kButtonKey);
  }

  // The font is loaded through this one label; the labels below only choose a picture and cell
  // width from it.
  LoadNumberFont(m_kindTitle, kNumberFont);
  m_kindTitle.SetFontImage(kTitleFont, kTitleCell);
  m_kindTitle.SetSortKey(kTitleKey);
  m_kindTitle.SetDigit(0);
  m_kindTitle.SetAlive(false);
  m_sortKeyLabel.SetFontImage(kSortKeyFont, kSortKeyCell);
  m_sortKeyLabel.SetSortKey(kButtonKey);
  m_sortKeyLabel.SetButtonMode(true);
  m_sortKeyLabel.SetPressedCellStep(kSortKeyPressedStep);
  m_sortKeyLabel.SetDigit(0);
  for (int r = 0; r < kRows; ++r) {
    CNumberLabel& count = CountLabel(r);
    count.SetFontImage(kCountFont, 0);
    count.SetSortKey(kRowLabelKey);
    count.SetText("%2d", 99);
    CNumberLabel& limit = LimitLabel(r);
    limit.SetFontImage(kLimitFont, kLimitCell);
    limit.SetSortKey(kRowLabelKey);
    limit.SetDigit(1);
    RowLabels& labels = m_rowLabels[static_cast<std::size_t>(r)];
    labels.atk.SetFontImage(kStatFont, 0);
    labels.def.SetFontImage(kStatFont, 0);
    labels.attribute.SetFontImage(kAttributeFont, kIconCell);
    labels.type.SetFontImage(kTypeFont, kIconCell);
    labels.level.SetFontImage(kLevelFont, kLevelCell);
    // DrawRow paints these five into the panel surface itself, so they are not left alive to
    // appear on the screen on their own. The count and limit labels are not in this list, as they
    // stand on the screen and not in the surface.
    for (CNumberLabel* label : {&labels.atk, &labels.def, &labels.attribute, &labels.type, &labels.level}) {
      label->SetAlive(false);
    }
    CTextSurface& name = NameLabel(r);
    name.label.SetFace(FontSizeForLanguage(kNameFace));
    name.label.SetFontSize(kNameSize);
    name.label.SetWeight(kNameWeight);
    name.label.SetShadowColor(kNoColor);
    name.label.SetTextColor(kNameColour);
  }

  g_TrunkPanel = this;
  g_TrunkSlide = 0;
  g_TrunkListChanged = false;
  g_TrunkFindSelection = 0;
}

CTrunkListPanel::~CTrunkListPanel() {
  // The pointer is cleared only if it still names this panel, so a panel created before this one
  // is destroyed keeps its place.
  if (g_TrunkPanel == this) g_TrunkPanel = nullptr;
  g_TrunkSlide = 0;
  g_TrunkListChanged = false;
  g_TrunkFindSelection = 0;
}

bool CTrunkListPanel::HasSlots() const {
  return m_editor != nullptr && !m_editor->GetRow(DECK_ROW_TRUNK).sprites.empty();
}

int CTrunkListPanel::ShownCount() const {
  return m_editor != nullptr ? static_cast<int>(m_editor->GetRow(DECK_ROW_TRUNK).shown.size()) : 0;
}

// ---- The update ------------------------------------------------------------------

void CTrunkListPanel::Update() {
  if (m_editor == nullptr) return;
  const bool idle = !g_DeckSpritesBusy && m_editor->GetReplaceState() == 0;
  // An open popup ends the whole update here, so the slide and the bar stand still as well. While
  // cards move or the rows are replaced, input is skipped but the slide and the rows go on.
  if (idle && !TakeInput()) return;
  StepSlide();
  PlaceWidgets();
  StepTitleZoom();
  // A rebuild measures and renders the names again, so it is kept for a new position or list.
  // Stale rows need just their sprites, copies and limits refilled. If both are due, the rebuild
  // goes first and the stale flag waits for a later update.
  if (m_bar.GetScrollPos() != m_lastDrawnPosition || g_TrunkListChanged) {
    RebuildRows();
  } else if (g_TrunkRowsStale) {
    RefillSlots();
    g_TrunkRowsStale = false;
  }
  // Any slide value but kClosed counts as open. The surface therefore changes to the full rows on
  // the first step of opening and back to the short ones on the last step of closing.
  const int open = m_slide != kClosed ? 1 : 0;
  if (open != m_lastDrawnOpen || m_bar.GetScrollPos() != m_lastDrawnPosition || g_TrunkListChanged ||
      m_surface.TakeLostPixels()) {
    RedrawSurface();
  }
  // The range has to match the current list before the bar takes input. A scroll made by that
  // input is noticed by the position test above in the next update.
  FitBar();
  // The popup is tested again because TakeInput, which would have ended the update, is not called
  // while cards move.
  if ((g_DeckPopupStack == nullptr || g_DeckPopupStack->IsEmpty()) && !g_DeckDragArmed) m_bar.UpdateScrollBar();
  g_TrunkScrollPos = m_bar.GetScrollPos();
}

bool CTrunkListPanel::TakeInput() {
  const bool popupOpen = g_DeckPopupStack != nullptr && !g_DeckPopupStack->IsEmpty();
  // Set on every call, so the buttons come back by themselves once the popup has closed.
  for (CButton& button : m_buttons) button.SetEnabled(!popupOpen);
  m_sortKeyLabel.SetClicksEnabled(!popupOpen);
  if (popupOpen) return false;

  if (Button(kWindowButton).IsClicked()) ToggleSlide();
  for (int tab = 0; tab < kTabs; ++tab) {
    if (!Button(tab).IsClicked()) continue;
    SetFilter(kTabKinds[static_cast<std::size_t>(tab)], true);
    PlaySound(kDecideSound, 0);
    if (kTabKinds[static_cast<std::size_t>(tab)] == -1) {
      // SetFilter has already set both flags, unless it returned early because the trunk row has
      // no slots.
      g_TrunkListChanged = true;
      g_TrunkFindSelection = 1;
    }
  }
  if (m_sortKeyLabel.IsClicked()) {
    // Passing the present kind makes SetFilter move on to the next sort key.
    SetFilter(m_kind, true);
    PlaySound(kDecideSound, 0);
  }
  return true;
}

void CTrunkListPanel::StepSlide() {
  if (m_slideState == kOpening) {
    m_slide += kSlideStep;
    if (m_slide >= kOpen) {
      m_slide = kOpen;
      m_slideState = kStill;
    }
  } else if (m_slideState == kClosing) {
    m_slide -= kSlideStep;
    if (m_slide <= kClosed) {
      m_slide = kClosed;
      m_slideState = kStill;
    }
  }
  // The slide has two halves: in the first the panel moves left, in the second the tabs drop.
  // g_TrunkSlide runs from 0 to -100 over the first half, with -50 in its middle, and then stays
  // at -100.
  const int h = std::min(m_slide, kOpen / 2);
  g_TrunkSlide = -(kSlideWidth * h) / (kOpen / 2);
}

void CTrunkListPanel::PlaceWidgets() {
  const int d = -g_TrunkSlide;
  // Stays 0 until the panel has finished moving left, then grows to 40. A tab with home (653, 9)
  // starts at (753, -31), above the screen, reaches x = 653 at the end of the first half and falls
  // to y = 9 in the second.
  const int drop = (kTabDrop * std::max(m_slide - kOpen / 2, 0)) / (kOpen / 2);
  Button(kWindowButton).SetPosition(688 - d, 8);
  for (int tab = 0; tab < kTabs; ++tab) {
    const Place& home = kTabHomes[static_cast<std::size_t>(tab)];
    Button(tab).SetPosition(home.x + kSlideWidth - d, drop + home.y - kTabDrop);
  }
  m_sortKeyLabel.SetPosition(834 - d, drop - 31);
  m_kindTitle.SetPosition(733 - d, drop - 27);
}

void CTrunkListPanel::StepTitleZoom() {
  const int d = -g_TrunkSlide;
  int x = 0, y = 0;
  if (g_Mouse != nullptr) g_Mouse->GetPosition(&x, &y);
  // The area moves with the panel: when open, d is 100 and x has to lie between 620 and 730.
  // Without a mouse x stays 0, which is outside, so the title grows back.
  const bool overTabs = y < 35 && 720 - d < x && x < 830 - d;
  m_titleZoom = std::clamp(m_titleZoom + (overTabs ? -kTitleZoomStep : kTitleZoomStep), 0, kTitleZoomFull);
  m_kindTitle.SetAlive(m_titleZoom > 0);
  // Zoom 128 reads angle 0, the full 65536; zoom 0 reads angle 384, which is 0. Zoom 64 gives
  // about 0.707, so a cell 89 wide becomes 62.
  const int m = g_CosTable[(m_titleZoom - kTitleZoomFull) & 511];
  if (m_titleZoom == kTitleZoomFull || m == 65536) {
    m_kindTitle.SetScaled(false);
    return;
  }
  // Rounded down to even numbers, so that the offsets of half the size below are exact.
  const int w = ((m * m_kindTitle.GetCellWidth()) >> 16) & ~1;
  const int h = ((m * m_kindTitle.GetCellHeight()) >> 16) & ~1;
  m_kindTitle.SetScaledSize(w, h);
  m_kindTitle.SetScaledOffset(-w / 2, -h / 2);
  m_kindTitle.SetScaled(true);
}

void CTrunkListPanel::RebuildRows() {
  // A search that may drop the anchor is made here only while a card is held.
  if (g_TrunkFindSelection > 0) RefindSelection(g_HeldSprite != nullptr);
  const DeckEntryList& shown = m_editor->GetRow(DECK_ROW_TRUNK).shown;
  const int position = std::max(0, m_bar.GetScrollPos());
  const auto count = static_cast<int>(shown.size());
  // The position can still belong to a longer list, as FitBar runs later in Update; the clamp then
  // gives 0 rows instead of a negative number. With 12 entries and position 9, 3 rows are filled.
  m_visibleRows = std::clamp(count - position, 0, kRows);
  for (int r = 0; r < m_visibleRows; ++r) {
    const auto c = static_cast<unsigned>(shown[static_cast<std::size_t>(position + r)]->card);
    RowLabels& labels = m_rowLabels[static_cast<std::size_t>(r)];
    CTextSurface& name = NameLabel(r);
    name.label.SetTextColor(GetCardCopyLimit(static_cast<std::uint16_t>(c)) == 0 ? kBannedNameColour : kNameColour);
    const char* text = card_get_name(c);
    // The measure adds its margin to the letters; the room is for the letters.
    name.label.SetText(FitToWidth(name.label, text != nullptr ? text : "", kNameRoom + kMeasureMargin));
    name.RenderPlain();
    labels.atk.SetText("%4d", card_get_atk(c));
    labels.def.SetText("%4d", card_get_def(c));
    // Attribute, type, level and subtype count from 1, the font cells from 0.
    labels.attribute.SetDigit(card_get_attribute(c) - 1);
    labels.monster = card_is_monster(c) != 0;
    labels.level.SetShown(labels.monster);
    if (labels.monster) {
      // One label serves monster types and spell or trap subtypes, which lie in different font
      // pictures. The picture is set each time because the row may have shown the other sort of
      // card before.
      labels.type.SetFontImage(kTypeFont, kIconCell);
      labels.type.SetDigit(card_get_type(c) - 1);
      labels.type.SetShown(true);
      labels.level.SetDigit(card_get_level(c) - 1);
    } else if (card_get_subtype(c) != 0) {
      labels.type.SetFontImage(kSubtypeFont, kIconCell);
      labels.type.SetDigit(card_get_subtype(c) - 1);
      labels.type.SetShown(true);
    } else {
      // DrawRow asks IsShown and leaves the icon out for a card that is no monster and has no
      // subtype.
      labels.type.SetShown(false);
    }
    FillRowEntry(r);
  }
  const DeckSpriteList& slots = m_editor->GetRow(DECK_ROW_TRUNK).sprites;
  for (int r = m_visibleRows; r < kRows; ++r) {
    // Rows past the end of the list let go of their sprite, count and limit mark. There may be
    // fewer sprites than rows, hence the bounds test.
    if (r < static_cast<int>(slots.size())) slots[static_cast<std::size_t>(r)]->SetAlive(false);
    SetCount(r, 0);
    LimitLabel(r).SetAlive(false);
  }
}

void CTrunkListPanel::RefillSlots() {
  const DeckSpriteList& slots = m_editor->GetRow(DECK_ROW_TRUNK).sprites;
  for (int r = 0; r < kRows; ++r) {
    // Relies on the row count of the last rebuild; names, stats and icons are left as they are.
    if (r < m_visibleRows) {
      FillRowEntry(r);
      continue;
    }
    if (r < static_cast<int>(slots.size())) slots[static_cast<std::size_t>(r)]->SetAlive(false);
    SetCount(r, 0);
  }
}

void CTrunkListPanel::RedrawSurface() {
  if (CImage* rows = TablePicture(m_images, kRowBackground)) m_surface.BltKeyed(rows, 0, 0);
  const bool closed = m_slide == kClosed;
  for (int r = 0; r < m_visibleRows; ++r) DrawRow(r, closed);
  // These three settle the tests in Update, which would otherwise repaint on every call.
  m_lastDrawnOpen = closed ? 0 : 1;
  m_lastDrawnPosition = m_bar.GetScrollPos();
  g_TrunkListChanged = false;
  // Armed again, so that the next rebuild, for instance after a scroll, looks for the selected
  // card in its new row.
  g_TrunkFindSelection = 1;
}

void CTrunkListPanel::DrawRow(int row, bool closed) {
  RowLabels& labels = m_rowLabels[static_cast<std::size_t>(row)];
  const int y = kRowPitch * row;
  const auto draw = [this](CNumberLabel& label, int x, int atY) {
    label.SetPosition(x, atY);
    label.Draw(&m_surface);
  };
  const auto picture = [this](int index, int x, int atY) {
    if (CImage* image = TablePicture(m_images, index)) m_surface.BltKeyed(image, x, atY);
  };
  if (closed) {
    // The closed panel is too narrow for names: it shows attack above defence, and nothing for
    // spells and traps.
    if (!labels.monster) return;
    draw(labels.atk, 54, 51 + y);
    draw(labels.def, 54, 67 + y);
    return;
  }
  CTextSurface& name = NameLabel(row);
  // The name was rendered into its own surface by RebuildRows; here it is copied, cut off at the
  // clip's right edge.
  m_surface.DrawOpaque(&name, kNameX, kNameY + y, nullptr, nullptr, &kNameClip);
  if (labels.monster) {
    draw(labels.atk, 51, 67 + y);
    draw(labels.def, 81, 67 + y);
    picture(kStatSeparator, 75, 67 + y);
    draw(labels.level, 169, 70 + y);
    picture(kLevelMark, 151, 66 + y);
  }
  draw(labels.attribute, 113, 66 + y);
  if (labels.type.IsShown()) draw(labels.type, 129, 66 + y);
}

void CTrunkListPanel::FitBar() {
  m_bar.Fit(ShownCount());
}

// ---- Drawing --------------------------------------------------------------------

void CTrunkListPanel::Draw(CImage* target) {
  if (target == nullptr) return;
  const int g = g_TrunkSlide;
  const int v = std::max(m_slide - kOpen / 2, 0);
  if (CImage* top = TablePicture(m_images, kFrameTop)) target->Blt(top, kFrameX, 0);
  if (CImage* bottom = TablePicture(m_images, kFrameBottom)) target->Blt(bottom, kFrameX, kFrameBottomY);
  // The visible part widens by as much as the panel moves left: 189 at x = 680 when closed, up to
  // 289 at x = 580 when open, but not beyond the surface. Its right end thus stays in place, and
  // the edge picture and the bar are drawn over it.
  const Rect source{0, 0, std::min(kSurfaceVisibleWidth - g, kSurfaceWidth), kSurfaceHeight};
  target->BltKeyed(&m_surface, kSurfaceX + g, 0, &source);
  if (CImage* strip = TablePicture(m_images, kTabStrip)) {
    // Follows the second half of the slide, like the tabs: the strip goes from y = -39 down to 0.
    target->BltKeyed(strip, kTabStripX, (kTabStripHeight * v) / (kOpen / 2) - kTabStripHeight);
  }
  if (CImage* edge = TablePicture(m_images, kRightEdge)) target->BltKeyed(edge, kRightEdgeX, 0);
  m_bar.Draw(target);
  for (int r = 0; r < m_visibleRows; ++r) {
    // These labels are placed but not drawn here; adding g keeps them on their rows while the
    // panel slides.
    CountLabel(r).SetPosition(706 + g, 75 + kRowPitch * r);
    LimitLabel(r).SetPosition(690 + g, 38 + kRowPitch * r);
  }
}

// ---- Filter, slide, rows ----------------------------------------------------------

void CTrunkListPanel::SetFilter(int kind, bool cycle) {
  if (!HasSlots()) return;
  int key = m_sortKeyChoice;
  if (cycle) {
    if (kind == -1) {
      // Choosing "all" again steps through keys 1 to 7 and back to 1; coming from another kind
      // starts by name.
      key = m_kind == -1 ? (m_sortKeyChoice % 7) + 1 : SORT_NAME;
    } else if (kind >= 0 && kind <= 6) {
      // Monster kinds step through keys 1 to 6 in the same way, starting with attack. The kinds
      // above 6 stay sorted by name.
      key = kind == m_kind ? (m_sortKeyChoice % 6) + 1 : SORT_ATK;
    } else {
      key = SORT_NAME;
    }
  }
  m_kindTitle.SetDigit(TitleCell(kind));
  m_sortKeyLabel.SetDigit(key - 1);

  CDeckEditor& editor = *m_editor;
  if (kind != -1) {
    // Sorting and filtering run in this order, the chosen key after the filter. The last call
    // takes attack, or level if attack is the chosen key, so the same key is not given twice.
    editor.SortRow(DECK_ROW_TRUNK, SORT_KIND, 0, false);
    editor.FilterTrunk(DECK_ROW_TRUNK, kind);
    editor.SetSortKey(DECK_ROW_TRUNK, 0);
    editor.SortRow(DECK_ROW_TRUNK, key, 0, false);
    editor.SortRow(DECK_ROW_TRUNK, key == SORT_ATK ? SORT_LEVEL : SORT_ATK, 0, true);
  } else {
    editor.FilterTrunk(DECK_ROW_TRUNK, -1);
    if (key == SORT_NAME) {
      editor.SortRowEx(DECK_ROW_TRUNK, SORT_NAME, 0, -1, -1, -1, false);
    } else {
      editor.SortRowEx(DECK_ROW_TRUNK, SORT_KIND, 0, -1, -1, -1, false);
      editor.SortRowEx(DECK_ROW_TRUNK, SORT_NAME, 0, -2, -1, -1, false);
      // Only the monsters take the key; spells and traps stay by name.
      if (key != SORT_KIND) editor.SortRowEx(DECK_ROW_TRUNK, key, 0, SORT_KIND, 0, kFirstSpellKind - 1, false);
    }
  }
  m_bar.SetScrollPos(0);
  // Needed besides the scroll to 0: if the bar was at 0 already, the position test in Update would
  // miss the new list.
  g_TrunkListChanged = true;
  g_TrunkFindSelection = 1;
  // Stored after the key has been chosen, because the choice above compares the new kind with the
  // old one.
  m_kind = kind;
  m_sortKeyChoice = key;
  RefindSelection(true);
}

void CTrunkListPanel::ToggleSlide() {
  // A click while the panel moves turns it back from where it is.
  m_slideState = m_slide == kClosed || m_slideState == kClosing ? kOpening : kClosing;
  m_slideStarted = true;
  PlaySound(kSlideSound, 0);
}

void CTrunkListPanel::SetCount(int row, int n) {
  CNumberLabel& label = CountLabel(row);
  label.SetText("%2d", n);
  // A count of 0 hides the label.
  label.SetAlive(n != 0);
}

void CTrunkListPanel::FillRowEntry(int row) {
  const DeckEntryList& shown = m_editor->GetRow(DECK_ROW_TRUNK).shown;
  const DeckSpriteList& slots = m_editor->GetRow(DECK_ROW_TRUNK).sprites;
  const std::size_t index = static_cast<std::size_t>(std::max(0, m_bar.GetScrollPos()) + row);
  // A row past the end of the list or of the sprites is left untouched; hiding it is up to the
  // caller.
  if (index >= shown.size() || row >= static_cast<int>(slots.size())) return;
  const DeckListEntry& entry = *shown[index];
  CDeckCardSprite& slot = *slots[static_cast<std::size_t>(row)];
  slot.SetCard(entry.card);
  slot.SetAlive(true);
  slot.SetCopies(entry.copies);
  SetCount(row, entry.copies);
  const int limit = GetCardCopyLimit(static_cast<std::uint16_t>(entry.card));
  CNumberLabel& label = LimitLabel(row);
  // Limits 0 to 2 show their digit; a limit of 3 hides the mark.
  label.SetAlive(limit != kUnlimited);
  if (limit != kUnlimited) label.SetDigit(limit);
}

void CTrunkListPanel::RefindSelection(bool search) {
  if (!HasSlots()) return;
  CDeckEditor& editor = *m_editor;
  if (search && editor.GetAnchorRow() == DECK_ROW_TRUNK) {
    const DeckEntryList& shown = editor.GetRow(DECK_ROW_TRUNK).shown;
    const auto found = std::find_if(shown.begin(), shown.end(), [&editor](const CLinkedPtr<DeckListEntry>& entry) {
      return entry->card == editor.GetAnchorCard();
    });
    // The anchored card is not in the filtered list, so the anchor is given up before the
    // selection is shown.
    if (found == shown.end()) editor.SetAnchor(-1, -1);
  }
  const bool hoveringTrunk = g_HoveredSprite != nullptr && g_HoveredSprite->IsTrunkSlot();
  // The selection is refreshed if the pointer is over a trunk slot, or over no sprite while an
  // anchor exists. A hovered sprite of another row is left alone.
  if (hoveringTrunk || (g_HoveredSprite == nullptr && editor.GetAnchorIndex() >= 0)) ShowSelection();
}

void CTrunkListPanel::ShowSelection() {
  CDeckEditor& editor = *m_editor;
  const DeckSpriteList& slots = editor.GetRow(DECK_ROW_TRUNK).sprites;
  const DeckEntryList& shown = editor.GetRow(DECK_ROW_TRUNK).shown;
  const int position = std::max(0, m_bar.GetScrollPos());
  int slot = -1;
  if (editor.GetAnchorRow() == DECK_ROW_TRUNK) {
    // Looks through the visible rows alone; if the card stands in several of them, the last one
    // counts.
    for (int r = 0; r < kRows && position + r < static_cast<int>(shown.size()); ++r) {
      if (shown[static_cast<std::size_t>(position + r)]->card == editor.GetAnchorCard()) slot = r;
    }
  }
  if (slot >= 0 && slot < static_cast<int>(slots.size())) {
    CDeckCardSprite* sprite = slots[static_cast<std::size_t>(slot)].Get();
    // Sprites belong to rows, not to cards. After a scroll or a sort the same card sits in another
    // sprite, so the hovered and the held pointer have to move to it along with the anchor.
    g_HoveredSprite = sprite;
    g_DeckHoverHighlight = true;
    if (g_HeldSprite != nullptr) g_HeldSprite = sprite;
    editor.SetAnchor(slot, DECK_ROW_TRUNK);
  } else if (!slots.empty()) {
    // The card is out of view, so no sprite stands for it any more and both pointers are dropped.
    g_HoveredSprite = nullptr;
    g_HeldSprite = nullptr;
  }
}

// ---- The editor's view -------------------------------------------------------------

void CTrunkListPanel::ScrollTo(int first) {
  // The range is brought up to date first, as the list may have changed since the last update.
  FitBar();
  m_bar.SetScrollPos(std::clamp(first, 0, MaxScroll()));
  // Published at once, so that readers of the global need not wait for the next Update.
  g_TrunkScrollPos = m_bar.GetScrollPos();
}

bool CTrunkListPanel::CanScroll() const { return ShownCount() > kRows; }

int CTrunkListPanel::MaxScroll() const { return std::max(0, ShownCount() - kRows); }

bool CTrunkListPanel::WindowButtonCentre(int* x, int* y) { return Button(kWindowButton).GetLoadedCentre(x, y); }

bool CTrunkListPanel::KindTabCentre(int tab, int* x, int* y) {
  // The range test comes first, so a wrong tab number returns false without reaching Button.
  return tab >= 0 && tab < kTabs && Button(tab).GetLoadedCentre(x, y);
}
