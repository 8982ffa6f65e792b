// The deck construction screen: the player's own deck (main, side and extra
// rows) built against the trunk of owned cards, with the card detail on the
// left, the composition counters and three buttons (back, save, load).
// Entering reloads the system file and the own deck file "deck.vdc" (unless
// a trunk file's collection is in use); leaving by the back button checks the
// deck against the deck rules, stores it, writes "deck.vdc" and the seen
// marks, and returns to the scene that opened the screen.
//
// The trunk list panel on the right slides open over the deck rows, which
// narrow to make room for it.
#pragma once

#include <functional>
#include <string>

#include "deck/editor/deck_editor.h"
#include "deck/deck_card_detail.h"
#include "deck/detail_hover.h"
#include "deck/popup_stack.h"
#include "deck/trunk_list_panel.h"
#include "card_view/card_pictures.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"
#include "shell/widgets/button.h"

class CImage;
class CStage;

// The own deck file as the game object reads and writes it (through its save
// archive and installation stamp); 0 on success.
struct OwnDeckFile {
  // SaveArchive::LoadDeckFileChecked on "deck.vdc": 11 when the deck broke
  // the deck rules and was trimmed.
  std::function<int()> load;
  // SaveArchive::WriteOwnDeckFile on "deck.vdc": a deck that cannot be
  // written is kept in memory for the rest of the run.
  std::function<int()> write;
  // Its path (program form), named to the player when it cannot be written.
  std::string path;
};

class CDeckEditScene : public CScene, public DeckScreen {
 public:

  CDeckEditScene();
  ~CDeckEditScene() override;

  // The stage whose transition the scene leaves with (the game's); without
  // one it leaves at once.
  void SetStage(CStage* stage) { m_stage = stage; }
  void SetOwnDeckFile(OwnDeckFile file) { m_file = std::move(file); }

  void Enter() override;
  int Frame(CImage* target) override;
  // The card the detail should show now (the hovered sprite's, when it is
  // not the one shown), or -1.
  int GetHoveredCardToShow();

  // DeckScreen: the keys' buttons are save, load, back.
  bool KeyButtonCentre(int index, int* x, int* y) override;
  void ShowCardDetail(int card) override;
  void HoldDetailUpdate() override { m_hover.Hold(); }

  CDeckEditor& Editor() { return m_editor; }
  CDeckCardDetail& Detail() { return m_detail; }
  CDeckPopupStack& Popups() { return m_popups; }
  CButton& BackButton() { return m_back; }
  CButton& SaveButton() { return m_save; }
  CTrunkListPanel& TrunkPanel() { return m_trunk; }

 private:
  // The back button: the deck is checked, kept and written; true when the
  // scene leaves. A deck that cannot be written is kept in memory: the
  // player reads which file failed, and the scene leaves once they have.
  bool Leave(CImage* target);
  // To the scene that opened this one.
  void GoBack(CImage* target);

  CStage* m_stage = nullptr;
  OwnDeckFile m_file;
  CLocalizedImageTable m_wallpaper;
  duel_screen::CCardPictures m_pictures;
  CDeckCardDetail m_detail;
  CTrunkListPanel m_trunk;
  CDeckEditor m_editor;
  CButton m_back;
  CButton m_save;
  CButton m_load;
  CDeckPopupStack m_popups;
  CDetailHover m_hover;
  bool m_entryError = false;
  bool m_leaveAfterWarning = false;
};

// The construction screen shown (set on entering it), null otherwise.
extern CDeckEditScene* g_DeckEditScene;
