// zantri_deck_preview: the game with its deck-construction screen replaced by
// a preview of the deck screens' popups and number labels, for looking at
// them in the real window before the deck screens exist.
//
//   zantri_deck_preview [-win ...] [--from N] [--editor [--swap]]
//
// The game starts on the preview. Each popup of the list below opens in turn,
// centred on the screen, once the one before it is answered (its buttons, a
// right click or Escape); after the last the list starts again. --from N
// starts with popup N. Under the popups a small panel shows the number
// labels over the number font (the sort-key label is a button: click it) and
// the rubber band's dashes creep around the panel.
//
// --editor shows the deck editor's rows instead: the wallpaper, a deck and
// the trunk of a demonstration collection (every card of the first edition
// owned twice; the player's own save data is put back when the preview
// ends), the held card's pulsing frame (click a card), the marked frame, the
// new-card markers on the trunk slots, a right click opens the sort popup
// (the cards glide from their old slots to their new ones), typed letters
// find cards of the main row, and Space sends the deck spiralling to the row
// centres and back. Cards move between the rows by the deck rules: drag a
// card (or the cards marked with Ctrl+click) onto another row; the pointer
// shows the refusal while the rows under it would refuse them. Ctrl+Z undoes
// a move, Ctrl+Y redoes it; the counters on the left follow. A forbidden card
// (with strict limits, as the preview sets them) shows its notice.
// --swap opens the editor as the swap screen between two duels: no trunk,
// the main row may hold 95 cards, and the swap count refuses a move past 15
// with its notice.
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/editor/deck_editor.h"
#include "deck/filter_popup.h"
#include "deck/marker_sprites.h"
#include "deck/number_label.h"
#include "deck/popup_stack.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "platform/app/application.h"
#include "platform/files/image_table.h"
#include "shell/core/scene_ids.h"
#include "shell/cursor/cursor_layer.h"
#include "game/command_line.h"
#include "game/game_app.h"
#include "game/scene_factory.h"
#include "shell/input/game_mouse.h"
#include "platform/input/key_text_input.h"
#include "shell/input/game_input.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/save/save_block.h"

namespace {

// What the preview opens, in order: a stack kind, or one of the popups that
// the file selector and the menus open themselves.
enum class Shown { kStackKind, kOverwrite, kExported, kDeckError, kWarning };
struct PreviewItem {
  Shown what;
  int value;  // the stack kind, the deck rule broken, or the warning's game text
};
constexpr PreviewItem kItems[] = {
    {Shown::kStackKind, DECK_POPUP_REPLAY_QUESTION}, {Shown::kOverwrite, 0},
    {Shown::kExported, 0},                           {Shown::kStackKind, DECK_POPUP_DECK_ERROR},
    {Shown::kDeckError, DECK_BREAK_MAIN_TOO_MANY},   {Shown::kDeckError, DECK_BREAK_SIDE_TOO_MANY},
    {Shown::kDeckError, DECK_BREAK_EXTRA_TOO_MANY},  {Shown::kDeckError, DECK_BREAK_COPIES_REFUSED},
    {Shown::kStackKind, DECK_POPUP_SWAP_DECK_ERROR}, {Shown::kStackKind, DECK_POPUP_SWAP_LIMIT},
    {Shown::kStackKind, DECK_POPUP_BANNED_CARD},     {Shown::kStackKind, DECK_POPUP_BANNED_DECK},
    {Shown::kStackKind, DECK_POPUP_FILTER},          {Shown::kWarning, 4137},
    {Shown::kWarning, 4138},                         {Shown::kWarning, 4141},
};
constexpr int kItemCount = static_cast<int>(std::size(kItems));

int g_firstItem = 0;

// A long text, so that the warning's scrolling can be tried.
std::string WarningText(int id) {
  std::string text = card_get_dlg_text(static_cast<unsigned>(id));
  if (id == 4138) {
    text += "<BR><BR>Cards taken out:<BR>";
    for (const char* name : {"Ember Wyrm", "Tidecaller", "Stone Sentinel", "Gale Seraph", "Umbral Knight",
                             "Radiant Lancer", "Pyre Beast", "Sylvan Archer"}) {
      text += std::string("- ") + name + "<BR>";
    }
  }
  return text;
}

class CDeckPreviewScene : public CScene {
 public:
  ~CDeckPreviewScene() override {
    if (g_DeckPopupStack == &m_stack) g_DeckPopupStack = nullptr;
  }

  void Enter() override {
    g_DeckPopupStack = &m_stack;
    m_backdrop.LoadFromDataFolder("title/title.txt");
    m_next = g_firstItem % kItemCount;
    BuildLabels();
    m_band.SetLine(kPanel.right, kPanel.bottom, kPanel.left, kPanel.top, 9999);
  }

  void Process(CImage* /*target*/) override {
    UpdateTasks(TASK_GROUP_SCREEN);
    if (m_sortKey->IsClicked()) m_sortKey->SetDigit((m_sortKey->GetValue() + 1) % 7);
    m_stack.DropClosed();
    if (m_own != nullptr && m_own->GetState() == POPUP_CLOSED) m_own.reset();
    if (m_stack.IsEmpty() && m_own == nullptr) OpenNext();
    ++m_frame;
    m_count->SetText("%2d", 40 + (m_frame / 30) % 21);
  }

  int Draw(CImage* target) override {
    if (CImage* back = TablePicture(m_backdrop, kBackdropSlot)) target->Blt(back, 0, 0);
    // The labels' panel: the backdrop darkened under them.
    Rect panel = kPanel;
    if (auto* surface = dynamic_cast<CSurface*>(target)) surface->SubFill(0x00A0A0A0, &panel);
    DrawTasks(target, TASK_GROUP_SCREEN);
    return 0;
  }

 private:
  static constexpr int kBackdropSlot = 5;
  static constexpr Rect kPanel{150, 470, 650, 580};

  void OpenNext() {
    const PreviewItem& item = kItems[m_next];
    m_next = (m_next + 1) % kItemCount;
    switch (item.what) {
      case Shown::kStackKind: m_stack.Open(item.value, 400, 300); break;
      case Shown::kOverwrite: m_own = std::make_unique<CConfirmPopup>(0, GetMouse(), 400, 300); break;
      case Shown::kExported: m_own = std::make_unique<CNoticePopup>(GetMouse(), 0, 400, 300); break;
      case Shown::kDeckError:
        m_own = std::make_unique<CNoticePopup>(GetMouse(), kDeckErrorNotice, 400, 300, item.value);
        break;
      case Shown::kWarning: m_own = std::make_unique<CWarningPopup>(GetMouse(), WarningText(item.value), 400, 300); break;
    }
  }

  CNumberLabel* Label(int image, int cellWidth, int x, int y) {
    m_labels.push_back(std::make_unique<CNumberLabel>());
    CNumberLabel* label = m_labels.back().get();
    if (m_labels.size() == 1) LoadNumberFont(*label, "deck_c/font.txt");
    label->SetFontImage(image, cellWidth);
    label->SetPosition(x, y);
    label->SetSortKey(2020);
    return label;
  }

  // A row of each font image of the number font.
  void BuildLabels() {
    m_count = Label(0, 9, 170, 484);
    m_count->SetText("%2d", 40);
    Label(1, 9, 196, 484)->SetText("%2d", 61);
    Label(2, 0, 222, 485)->SetText("%2d", 3);
    Label(5, 0, 250, 486)->SetText("%4d", 2500);
    Label(5, 0, 280, 486)->SetText("%4d", 2100);
    for (int level = 0; level < 12; ++level) Label(6, 11, 320 + 13 * level, 485)->SetDigit(level);
    for (int a = 0; a < 9; ++a) Label(7, 16, 170 + 18 * a, 508)->SetDigit(a == 6 ? -1 : a);
    for (int t = 0; t < 20; ++t) Label(8, 16, 170 + 18 * t, 530)->SetDigit(t);
    for (int s = 0; s < 7; ++s) Label(9, 16, 340 + 18 * s, 508)->SetDigit(s);
    for (int l = 0; l < 3; ++l) Label(14, 16, 480 + 18 * l, 508)->SetDigit(l);
    Label(10, 89, 170, 552)->SetDigit(0);
    Label(10, 89, 262, 552)->SetDigit(3);
    for (int c = 0; c < 4; ++c) Label(12, 26, 370 + 28 * c, 550)->SetDigit(c * 4 + 2);
    m_sortKey = Label(11, 22, 600, 480);
    m_sortKey->SetButtonMode(true);
    m_sortKey->SetPressedCellStep(7);
    m_sortKey->SetDigit(0);
  }

  CDeckPopupStack m_stack;
  std::unique_ptr<CPopup> m_own;
  CLocalizedImageTable m_backdrop;
  std::vector<std::unique_ptr<CNumberLabel>> m_labels;
  CNumberLabel* m_count = nullptr;
  CNumberLabel* m_sortKey = nullptr;
  CLinePanel m_band;
  int m_next = 0;
  int m_frame = 0;
};

bool g_editorPreview = false;
bool g_swapPreview = false;

// Keyboard scan codes of the undo keys.
constexpr int kScanZ = 0x2C;
constexpr int kScanY = 0x15;
// Actions of the game input: shift and control held.
constexpr int kActionShift = 21;
constexpr int kActionControl = 22;

// The deck editor's rows over a demonstration collection.
class CEditorPreviewScene : public CScene {
 public:
  ~CEditorPreviewScene() override {
    for (auto& marker : m_markers) marker.reset();
    m_editor.reset();
    if (g_DeckPopupStack == &m_stack) g_DeckPopupStack = nullptr;
    ui_reset_cursor_shape();
    g_SaveBlock = m_savedBlock;
    g_DeckSlots = m_savedDecks;
    g_OpponentCharacter = m_savedCharacter;
  }

  void Enter() override {
    g_DeckPopupStack = &m_stack;
    m_savedBlock = g_SaveBlock;
    m_savedDecks = g_DeckSlots;
    m_savedCharacter = g_OpponentCharacter;
    g_OpponentCharacter = 0;
    DeckRecord& deck = g_DeckSlots[0];
    deck = {};
    int unseen = 0;
    for (unsigned card = 1; card <= LastCardIndex(); ++card) {
      if ((card_get_pack_bits(card) & 1) == 0) continue;
      // Most cards seen; a few new ones carry the marker.
      const bool seen = ++unseen % 7 != 0;
      std::uint16_t word = static_cast<std::uint16_t>(2 | (seen ? collection_word::kSeen : 0));
      if (deck.main_count < 44 && card % 5 == 0) {
        deck.main[deck.main_count++] = static_cast<std::uint16_t>(card);
        word = static_cast<std::uint16_t>(word | 1 << collection_word::kMainShift);
      } else if (deck.side_count < 8 && card % 13 == 1) {
        deck.side[deck.side_count++] = static_cast<std::uint16_t>(card);
        word = static_cast<std::uint16_t>(word | 1 << collection_word::kSideShift);
      } else if (deck.extra_count < 4 && card_get_kind(card) == 2) {
        deck.extra[deck.extra_count++] = static_cast<std::uint16_t>(card);
        word = static_cast<std::uint16_t>(word | 1 << collection_word::kExtraShift);
      }
      g_SaveBlock.set_card_count(card, word);
    }
    // Forbidden cards are refused, one of them already in the side row.
    g_SaveBlock.strict_limits() = 1;
    for (const LimitListEntry& entry : g_LimitList) {
      const std::uint16_t card = card_number_to_index(entry.card_number);
      if (entry.max_copies != 0 || card == 0 || (card_get_pack_bits(card) & 1) == 0) continue;
      if (deck.side_count < 15 && collection_word::total_used(g_SaveBlock.card_count(card)) == 0) {
        deck.side[deck.side_count++] = card;
        g_SaveBlock.set_card_count(card, static_cast<std::uint16_t>(g_SaveBlock.card_count(card) |
                                                                    1 << collection_word::kSideShift));
      }
      break;
    }
    m_backdrop.LoadFromDataFolder("title/title.txt");
    m_editor = std::make_unique<CDeckEditor>();
    m_editor->InitLists(g_swapPreview ? EDIT_MODE_SWAP : EDIT_MODE_BUILD, true);
    g_TrunkScrollPos = 0;
    FillTrunkSlots();
    m_editor->SetFocusArea(1);
    m_editor->SetCursorRow(DECK_ROW_MAIN);
    const DeckSpriteList& main = m_editor->GetRow(DECK_ROW_MAIN).sprites;
    if (main.size() > 12) main[12]->SetMark(1);
    if (main.size() > 5) g_HeldSprite = main[5].Get();
  }

  void Process(CImage* /*target*/) override {
    CDeckEditor& editor = *m_editor;
    int x = 0, y = 0;
    GetMouse()->GetPosition(&x, &y);
    // While cards are dragged, the card taken stays the hovered one.
    if (!g_DeckDragArmed && (g_HeldSprite == nullptr || !GetMouse()->IsLeftDown())) g_HoveredSprite = nullptr;
    CDeckCardSprite* hit = nullptr;
    for (int row = 0; row < kDeckRowCount; ++row) {
      for (const auto& sprite : editor.GetRow(row).sprites) {
        if (sprite->IsAlive() && sprite->HitTest(x, y)) hit = sprite.Get();
      }
    }
    if (hit != nullptr && !g_DeckDragArmed) {
      g_HoveredSprite = hit;
      g_DeckHoverHighlight = true;
    }
    if (m_stack.IsEmpty()) {
      MoveByPointer(hit, x, y);
      if (GetMouse()->RightPressed()) {
        editor.AttachFilterPopup(static_cast<CFilterPopup*>(m_stack.Open(DECK_POPUP_FILTER, 400, 300)));
      }
      if (g_KeyTextInput != nullptr && g_KeyTextInput->state() == 2) {
        if (g_KeyTextInput->text()[0] == ' ') {
          Gather();
        } else {
          editor.SearchNext(g_KeyTextInput->text());
        }
      }
    }
    for (int row = 0; row < kDeckRowCount; ++row) editor.GetSearch(row).StepFrame();
    if (g_TrunkRowsStale) FillTrunkSlots();
    editor.UpdateCounterLabels();
    g_DeckSpritesBusy = false;
    UpdateTasks(TASK_GROUP_SCREEN);
    m_stack.DropClosed();
    editor.SweepFlyAways();
    if (m_gathering && !g_DeckSpritesBusy) {
      m_gathering = false;
      for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) {
        for (const auto& sprite : editor.GetRow(row).sprites) {
          sprite->SetRotation(0);
          sprite->SetScale(CDeckCardSprite::kUnitScale);
        }
        editor.LayoutRow(row, true, false);
        for (const auto& sprite : editor.GetRow(row).sprites) {
          sprite->SetPosition(RowCentreX(), RowCentreY(row));
          sprite->StartOvershoot();
        }
      }
    }
    PlaceMarkers();
  }

  int Draw(CImage* target) override {
    if (CImage* back = TablePicture(m_backdrop, kBackdropSlot)) target->Blt(back, 0, 0);
    auto* surface = dynamic_cast<CSurface*>(target);
    if (surface != nullptr) {
      Rect left{0, 0, 217, 600};
      surface->SubFill(0x00909090, &left);
      Rect trunk{684, 0, 800, 600};
      surface->SubFill(0x00C0C0C0, &trunk);
    }
    if (CImage* wallpaper = TablePicture(m_editor->Images(), 0)) {
      const Rect source{0, 0, 467, 600};
      target->Blt(wallpaper, 217, 0, &source);
    }
    // The swap screen's right edge, where the construction screen has its trunk.
    CImage* edge = g_swapPreview ? TablePicture(m_editor->Images(), 18) : nullptr;
    if (edge != nullptr) {
      int w = 0, h = 0;
      edge->GetSize(&w, &h);
      target->Blt(edge, 800 - w, 0);
    }
    DrawTasks(target, TASK_GROUP_SCREEN);
    return 0;
  }

 private:
  static constexpr int kBackdropSlot = 5;
  static int RowCentreX() { return (g_TrunkSlide + 408) / 2 + 262; }
  static int RowCentreY(int row) { return row == DECK_ROW_MAIN ? 201 : row == DECK_ROW_SIDE ? 462 : 565; }

  void Gather() {
    for (int row = DECK_ROW_MAIN; row <= DECK_ROW_EXTRA; ++row) {
      for (const auto& sprite : m_editor->GetRow(row).sprites) sprite->Spiral(RowCentreX(), RowCentreY(row), 2048);
    }
    m_gathering = true;
  }

  // A press takes the card under the pointer (Ctrl+click marks it instead);
  // the release over another row moves what was taken there. Ctrl+Z and
  // Ctrl+Y undo and redo.
  void MoveByPointer(CDeckCardSprite* hit, int x, int y) {
    CDeckEditor& editor = *m_editor;
    const bool control = g_Input != nullptr && g_Input->IsHeld(kActionControl);
    const bool shift = g_Input != nullptr && g_Input->IsHeld(kActionShift);
    if (GetMouse()->LeftPressed() && hit != nullptr) {
      if (control) {
        hit->SetMark(hit->GetMark() != 0 ? 0 : 1);
      } else {
        g_HeldSprite = hit;
        editor.SetSourceRow(hit->GetRow());
        g_DeckDragArmed = !hit->IsTrunkSlot() || hit->GetCopies() > 0;
        m_dragRow = hit->GetRow();
      }
    }
    const int row = editor.RowAt(x, y);
    if (g_DeckDragArmed && row != m_dragRow) {
      m_dragRow = row;
      if (CDeckCardSprite* held = g_HeldSprite) {
        const int from = editor.GetSourceRow();
        const bool refused = row != from && (!editor.HasRoom(row, 1) || !editor.CanMoveCard(held->GetCard(), from, row) ||
                                            (editor.GetMode() == EDIT_MODE_SWAP && !IsDeckRow(row)));
        if (g_CursorLayer != nullptr) g_CursorLayer->SetShapeOverride(refused ? kCursorOverrideRefusal : 0);
      }
    }
    if (GetMouse()->LeftReleased()) {
      if (g_DeckDragArmed && row >= 0 && row != editor.GetSourceRow()) {
        int warned = 0;
        editor.MoveSelection(row, true, &warned, shift);
      }
      g_DeckDragArmed = false;
      g_HeldSprite = nullptr;
      ui_reset_cursor_shape();
    }
    if (control && g_Input->GetDevice(0) != nullptr) {
      if (g_Input->GetDevice(0)->IsPressed(kScanZ)) editor.UndoRedo(shift);
      else if (g_Input->GetDevice(0)->IsPressed(kScanY)) editor.UndoRedo(true);
    }
  }

  // What the trunk list panel does: the ten slots show the first shown
  // entries with their available copies.
  void FillTrunkSlots() {
    const DeckEntryList& shown = m_editor->GetRow(DECK_ROW_TRUNK).shown;
    const DeckSpriteList& slots = m_editor->GetRow(DECK_ROW_TRUNK).sprites;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      slots[i]->SetAlive(i < shown.size());
      if (i >= shown.size()) continue;
      slots[i]->SetCard(shown[i]->card);
      slots[i]->SetCopies(shown[i]->copies);
    }
    g_TrunkRowsStale = false;
  }

  // The new-card marker on each trunk slot whose card is not seen yet.
  void PlaceMarkers() {
    const DeckEntryList& shown = m_editor->GetRow(DECK_ROW_TRUNK).shown;
    for (int slot = 0; slot < CDeckEditor::kTrunkSlots; ++slot) {
      auto& marker = m_markers[static_cast<std::size_t>(slot)];
      const bool unseen = slot < static_cast<int>(shown.size()) &&
                          (g_SaveBlock.card_count(static_cast<std::size_t>(shown[static_cast<std::size_t>(slot)]->card)) &
                           collection_word::kSeen) == 0;
      if (!unseen) {
        marker.reset();
        continue;
      }
      if (!marker) {
        marker = std::make_unique<CStripSprite>();
        marker->SetImageTable(&m_editor->Images());
        marker->Setup(19, 5, 5, 4, 0, 0);
        marker->SetSortKey(2101);
        marker->SetSlotIndex(slot);
      }
      marker->SetPosition(688 + g_TrunkSlide, 55 * (slot + 1));
    }
  }

  CDeckPopupStack m_stack;
  std::unique_ptr<CDeckEditor> m_editor;
  std::array<std::unique_ptr<CStripSprite>, CDeckEditor::kTrunkSlots> m_markers;
  CLocalizedImageTable m_backdrop;
  SaveBlock m_savedBlock;
  DeckSlots m_savedDecks{};
  int m_savedCharacter = 0;
  bool m_gathering = false;
  int m_dragRow = -1;
};

std::unique_ptr<CScene> MakePreviewScene(int) {
  if (g_editorPreview) return std::make_unique<CEditorPreviewScene>();
  return std::make_unique<CDeckPreviewScene>();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--from") == 0) g_firstItem = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--editor") == 0) g_editorPreview = true;
    if (std::strcmp(argv[i], "--swap") == 0) g_editorPreview = g_swapPreview = true;
  }
  StoreWinMainArgs(argc, argv);
  ReadCommandLineSwitches();
  ReplaceGameSceneMaker(SCENE_DECK_EDIT, MakePreviewScene);
  setenv("ZANTRI_START_SCENE", std::to_string(SCENE_DECK_EDIT).c_str(), 1);
  CGameApp app;
  app.Execute();
  return 0;
}
