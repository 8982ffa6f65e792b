// The deck swap screen between the duels of a match: the own deck's main,
// side and extra rows, between which the player exchanges cards before the
// next duel (the deck editor in its swap mode: no trunk). The swap count on
// the right edge shows the balance of the moves; above it, words say what
// the screen is for and how to go on. The next-duel button (where the
// construction screen has its back button) leaves only at a balance of 0,
// keeping the rows as the deck, setting up the next duel of the match and
// going on to rock-paper-scissors.
#pragma once

#include <functional>

#include "deck/deck_card_detail.h"
#include "deck/detail_hover.h"
#include "deck/editor/deck_editor.h"
#include "deck/popup_stack.h"
#include "card_view/card_pictures.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"
#include "shell/widgets/button.h"
#include "shell/widgets/words_plaque.h"

class CImage;
class CStage;

class CDeckSwapScene : public CScene, public DeckScreen {
 public:
  // The button that goes on to the next duel, and the game texts of the
  // words: what the screen is for, how to go on.
  static constexpr const char* kNextDuelLayout = "deck_c/btn_next.txt";
  static constexpr unsigned kWhatText = 4270;
  static constexpr unsigned kHowText = 4271;
  // The words stand inside the gilded border of the right edge, above the
  // swap count, centred in it.
  static constexpr Rect kWordsFrame{700, 16, 784, 280};
  // They wrap a little inside it (a text box may set a line a pixel wider).
  static constexpr int kWordsWidth = kWordsFrame.right - kWordsFrame.left - 4;
  static constexpr Point kWordsCentre{(kWordsFrame.left + kWordsFrame.right) / 2,
                                      (kWordsFrame.top + kWordsFrame.bottom) / 2};

  // Makes g_DeckPopupStack name its popup stack.
  CDeckSwapScene();
  ~CDeckSwapScene() override;

  // The stage whose transition the scene leaves with (the game's); without
  // one it leaves at once.
  void SetStage(CStage* stage) { m_stage = stage; }
  // Sets up the next duel of the match (the game object's SetupDuel, mode 2).
  void SetNextDuel(std::function<int()> setup) { m_nextDuel = std::move(setup); }

  void Enter() override;
  int Frame(CImage* target) override;
  // The card the detail should show now (the hovered sprite's, when it is
  // not the one shown), or -1.
  int GetHoveredCardToShow();

  // DeckScreen: every index of the keys' buttons is the next-duel button.
  bool KeyButtonCentre(int index, int* x, int* y) override;
  void ShowCardDetail(int card) override;
  void HoldDetailUpdate() override { m_hover.Hold(); }

  CDeckEditor& Editor() { return m_editor; }
  CDeckCardDetail& Detail() { return m_detail; }
  CDeckPopupStack& Popups() { return m_popups; }
  CButton& NextDuelButton() { return m_next; }
  const CWordsPlaque& GetWords() const { return m_words; }
  int GetRestCount() const { return m_hover.GetRestCount(); }

 private:
  // The next-duel button: at a swap count of 0 the rows become the deck and
  // the next duel starts; otherwise the swap deck error.
  void Leave(CImage* target);

  CStage* m_stage = nullptr;
  std::function<int()> m_nextDuel;
  CLocalizedImageTable m_wallpaper;
  duel_screen::CCardPictures m_pictures;
  CDeckCardDetail m_detail;
  // The last pointer position and the rest count.
  CDetailHover m_hover;
  CDeckEditor m_editor;
  CDeckPopupStack m_popups;
  CButton m_next;
  CWordsPlaque m_words{kWordsWidth, kWordsWidth, CWordsPlaque::Look::kBare};
};

// The swap screen shown (set on entering it), null otherwise.
extern CDeckSwapScene* g_DeckSwapScene;
