// The deck swap screen in the running game (fake window, scripted input),
// reached from the end of a match's first duel: three cards go from the main
// deck to the side deck and three others come back with the keys; the
// next-duel button refuses while they are out and, once the balance is 0, keeps the swapped
// deck, sets up the match's next duel and goes on to rock-paper-scissors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/deck_swap_scene.h"
#include "deck/swap_count_panel.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "engine/state/flags.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game.h"
#include "platform/os/codepage.h"
#include "game/testing/game_harness.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"
#include "game/screens/match_end/match_end_scene.h"

namespace {

constexpr std::uint8_t kUp = 200;
constexpr std::uint8_t kLeft = 203;
constexpr int kNextDuelX = 146 + 33, kNextDuelY = 24 + 17;

std::vector<int> Cards(const std::uint16_t* cards, int count) { return std::vector<int>(cards, cards + count); }

bool Has(const std::vector<int>& cards, int card) { return std::find(cards.begin(), cards.end(), card) != cards.end(); }

// What is wrong with the deck swap's words in a language (empty: nothing):
// the limit of 15 is not said to hold each way, as the language says it.
std::string EachWayFault(int language, const std::string& what) {
  // The language's words for "at most 15 each way".
  static constexpr const char* kEachWay[] = {"どちらも15枚まで", "at most 15 each way", "höchstens 15 je Richtung",
                                             "15 au plus dans chaque sens", "al massimo 15 per verso",
                                             "15 como máximo en cada sentido"};
  if (what.find(kEachWay[language]) == std::string::npos) return "the limit is not said to hold each way: " + what;
  return {};
}

// The check catches the words that say the limit without "each way" (as
// French, Spanish and Japanese said it), and passes those that say it.
TEST(EachWayCheck, CatchesALimitNotSaidToHoldEachWay) {
  const struct {
    int language;
    const char* what;
    bool fault;
  } rows[] = {
      {LANG_FRENCH, "Échangez des cartes avec les decks secondaire et extra : autant d'entrées que de sorties, 15 au plus.",
       true},
      {LANG_SPANISH, "Cambia cartas con los mazos secundario y extra: entran tantas como salen, 15 como máximo.", true},
      {LANG_JAPANESE, "サイド・エクストラデッキとカードを入れ替えます。入れる枚数と出す枚数は同じで、15枚まで。", true},
      {LANG_GERMAN, "Karten tauschen: höchstens 15.", true},
      {LANG_FRENCH, "Échangez des cartes : autant d'entrées que de sorties, 15 au plus dans chaque sens.", false},
      {LANG_JAPANESE, "入れる枚数と出す枚数は同じで、どちらも15枚まで。", false},
      {LANG_ENGLISH, "Swap cards: as many in as out, at most 15 each way.", false},
  };
  for (const auto& row : rows) EXPECT_EQ(!EachWayFault(row.language, row.what).empty(), row.fault) << row.what;
}

// The deck swap as a player meets it in every language: its words say the
// limit of 15 holds each way and stand inside the gilded border of the
// right edge, clear of the swap count below it; and the count's window
// reads 0 at rest, where the legend's rule says the next duel can start.
TEST(DeckSwapWalk, TheWordsSayEachWayInsideTheirBorderAndTheCountReadsZeroAtRest) {
  const char* const switches[] = {"-win -Ljpn", "-win -Leng", "-win -Lger", "-win -Lfra", "-win -Lita", "-win -Lspa"};
  for (int language = 0; language < 6; ++language) {
    SCOPED_TRACE(switches[language]);
    GameHarness game(switches[language]);
    game.StartAt(SCENE_DECK_SWAP);
    std::string what, rule;
    Rect covered{};
    int zero = -1;
    game.AfterFrame([&](CGame&, std::uint32_t frame) {
      if (frame != 5 || g_DeckSwapScene == nullptr) return;
      // The game's texts are in the text code page.
      what = os::DecodeToUtf8(os::TextCodePage(), g_DeckSwapScene->GetWords().GetWhat());
      covered = g_DeckSwapScene->GetWords().Covered(CDeckSwapScene::kWordsCentre);
      if (CSwapCountPanel* panel = g_DeckSwapScene->Editor().GetSwapPanel()) {
        zero = panel->GetCount() == 0 ? panel->Label().GetValue() : -1;
      }
    });
    ASSERT_EQ(game.Run(6), 0);
    EXPECT_EQ(EachWayFault(language, what), "");
    const Rect& border = CDeckSwapScene::kWordsFrame;
    EXPECT_TRUE(covered.left >= border.left && covered.right <= border.right && covered.top >= border.top &&
                covered.bottom <= border.bottom)
        << "(" << covered.left << ", " << covered.top << ")-(" << covered.right << ", " << covered.bottom << ")";
    EXPECT_LE(covered.bottom, CSwapCountPanel::kPlateY) << "clear of the swap count";
    EXPECT_EQ(zero, CSwapCountPanel::kZeroCell) << "the window reads 0";
    // The 0's gold ink in the window.
    int gold = 0;
    for (int y = CSwapCountPanel::kLabelY; y < CSwapCountPanel::kLabelY + 24; ++y) {
      for (int x = CSwapCountPanel::kLabelX; x < CSwapCountPanel::kLabelX + CSwapCountPanel::kDigitsCellWidth; ++x) {
        const std::uint32_t c = game.ScreenAt(x, y);  // 0x00RRGGBB
        gold += (c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xA0 && (c & 0xFF) < 0x90 ? 1 : 0;
      }
    }
    EXPECT_GT(gold, 10) << "the 0 is drawn";
  }
}

TEST(DeckSwapWalk, ThreeCardsOutAndThreeInThenBackGoesOnToTheMatchsNextDuel) {
  GameHarness game;
  game.StartAt(SCENE_MATCH_END);
  // The match's first duel was lost; the own deck has three normal monsters
  // in its side deck.
  std::vector<int> sideBefore;
  game.At(0, [&](GameHarness&) {
    CGame& g = *g_Game;
    engine::DuelSetupRecord& setup = g.GetDuelSetup();
    setup.mode = engine::SETUP_MATCH;
    setup.match = {engine::MATCH_NONE, {engine::MATCH_LOST, 0, 0}, 1};
    g.GetDuel().rec.state.turn_word =
        static_cast<engine::u16>(engine::DUEL_RESULT_LOSS << engine::turn_word::kResultShift);
    g_SaveBlock.progress_initialised() = 1;
    DeckRecord& deck = g_DeckSlots[0];
    deck.side_count = 0;
    for (std::uint16_t card = 1; card <= LastCardIndex() && deck.side_count < 3; ++card) {
      const std::uint16_t word = g_SaveBlock.card_count(card);
      if (card_get_kind(card) != 0 || (word & 0x3FFFu) != 0 || GetCardCopyLimit(card) < 3) continue;
      g_SaveBlock.set_card_count(card, static_cast<std::uint16_t>(1 | 1 << collection_word::kSideShift));
      deck.side[deck.side_count++] = card;
      sideBefore.push_back(card);
    }
    SaveSystemFile();
  });

  // Each step moves the pointer over a card and sends it with the decide
  // key and a direction; `frame` is when the scene is ready for the next.
  struct Walk {
    int phase = 0;  // 0-2 out, 3 back refused, 4 the error closed, 5-7 in, 8 back, 9 gone
    std::uint32_t ready = 0;
  } walk;
  std::vector<int> out, in, counts;
  bool refused = false;
  int nextDuelCount = -1;
  std::int32_t leaveEffect = -1;
  DeckRecord deckAfter{};
  bool answered = false;
  std::uint32_t lastClick = 0;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    CScene* current = g.GetSceneManager() != nullptr ? g.GetSceneManager()->GetCurrent() : nullptr;
    if (auto* end = dynamic_cast<CMatchEndScene*>(current)) {
      // No replay (a right click on the question), then a click through the
      // match panel.
      if (CConfirmPopup* question = end->GetQuestion(); question != nullptr && !answered &&
                                                        question->GetState() == POPUP_OPEN) {
        answered = true;
        int x = 0, y = 0;
        question->GetButton(0).GetCentre(&x, &y);
        game.Click(frame + 1, x, y, true);
      }
      if (end->GetState() == CMatchEndScene::kStateMatch && frame > lastClick + 20) {
        lastClick = frame;
        game.Click(frame + 1, 400, 300);
      }
      return;
    }
    CDeckSwapScene* swap = dynamic_cast<CDeckSwapScene*>(current);
    if (swap == nullptr) {
      if (walk.phase == 9 && nextDuelCount < 0) {
        nextDuelCount = g.GetDuelSetup().match.duel_count;
        leaveEffect = g.GetStage()->GetEffectId();
        deckAfter = g_DeckSlots[0];
      }
      return;
    }
    if (walk.ready == 0) walk.ready = frame + 30;  // the cards fly in first
    if (frame < walk.ready) return;
    CDeckEditor& editor = swap->Editor();
    counts.push_back(editor.GetSwapPanel()->GetCount());
    const auto send = [&](int row, std::uint8_t direction, std::vector<int>& moved) {
      const CDeckCardSprite& sprite = *editor.GetRow(row).sprites.front();
      moved.push_back(sprite.GetCard());
      game.MoveMouse(frame + 1, sprite.X(), sprite.Y());
      game.Key(frame + 2, GameHarness::kReturn, 4);
      game.Key(frame + 3, direction, 1);
    };
    switch (walk.phase) {
      case 0:
      case 1:
      case 2:
        send(DECK_ROW_MAIN, kUp, out);
        break;
      case 3:
        game.Click(frame + 1, kNextDuelX, kNextDuelY);
        break;
      case 4:
        refused = swap->Popups().Size() == 1;
        game.Click(frame + 1, 400, 300, true);  // the error closes
        break;
      case 5:
      case 6:
      case 7:
        send(DECK_ROW_SIDE, kLeft, in);
        break;
      case 8:
        game.Click(frame + 1, kNextDuelX, kNextDuelY);
        break;
      default:
        return;
    }
    ++walk.phase;
    walk.ready = frame + 30;
  });
  ASSERT_EQ(game.Run(900), 0);

  const std::vector<int> scenes = game.SceneChanges();
  ASSERT_GE(scenes.size(), 3u);
  EXPECT_EQ(scenes[1], SCENE_DECK_SWAP);
  EXPECT_EQ(scenes[2], SCENE_JANKEN);
  ASSERT_EQ(walk.phase, 9);
  EXPECT_TRUE(refused) << "back at a count of 3 shows the swap deck error";
  ASSERT_GE(counts.size(), 9u);
  EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 9), (std::vector<int>{0, 1, 2, 3, 3, 3, 2, 1, 0}));
  std::sort(in.begin(), in.end());
  std::sort(sideBefore.begin(), sideBefore.end());
  EXPECT_EQ(in, sideBefore) << "the side deck's own cards came in";
  // The swapped deck is the one the next duel uses.
  const DeckRecord& deck = deckAfter;
  const std::vector<int> side = Cards(deck.side.data(), deck.side_count);
  const std::vector<int> main = Cards(deck.main.data(), deck.main_count);
  EXPECT_EQ(side.size(), 3u);
  for (const int card : out) EXPECT_TRUE(Has(side, card)) << card;
  for (const int card : in) EXPECT_TRUE(Has(main, card)) << card;
  EXPECT_EQ(nextDuelCount, 2) << "SetupDuel (2) counted the match's second duel";
  EXPECT_EQ(leaveEffect, 19);
}

}  // namespace
