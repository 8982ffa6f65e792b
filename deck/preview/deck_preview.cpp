// zantri_deck_preview: the game with its deck-construction screen replaced by
// a preview of the deck screens' popups and number labels, for looking at
// them in the real window before the deck screens exist.
//
//   zantri_deck_preview [-win ...] [--from N]
//
// The game starts on the preview. Each popup of the list below opens in turn,
// centred on the screen, once the one before it is answered (its buttons, a
// right click or Escape); after the last the list starts again. --from N
// starts with popup N. Under the popups a small panel shows the number
// labels over the number font (the sort-key label is a button: click it) and
// the rubber band's dashes creep around the panel.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "deck/deck_popups.h"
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
#include "shell/game/command_line.h"
#include "shell/game/game_app.h"
#include "shell/game/scene_factory.h"
#include "shell/input/game_mouse.h"

namespace {

// What the preview opens, in order: a stack kind, or one of the popups that
// the file selector and the menus open themselves.
enum class Shown { kStackKind, kOverwrite, kExported, kWarning };
struct PreviewItem {
  Shown what;
  int value;  // the stack kind, or the warning's game text
};
constexpr PreviewItem kItems[] = {
    {Shown::kStackKind, DECK_POPUP_REPLAY_QUESTION}, {Shown::kOverwrite, 0},
    {Shown::kExported, 0},                           {Shown::kStackKind, DECK_POPUP_DECK_ERROR},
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

std::unique_ptr<CScene> MakePreviewScene(int) { return std::make_unique<CDeckPreviewScene>(); }

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--from") == 0) g_firstItem = std::atoi(argv[i + 1]);
  }
  StoreWinMainArgs(argc, argv);
  ReadCommandLineSwitches();
  ReplaceGameSceneMaker(SCENE_DECK_EDIT, MakePreviewScene);
  setenv("ZANTRI_START_SCENE", std::to_string(SCENE_DECK_EDIT).c_str(), 1);
  CGameApp app;
  app.Execute();
  return 0;
}
