// The card list in the running game (fake window, scripted input): reached
// from the main menu, used with the mouse and left with cancel, while
// another copy of the program adds a card to the system file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "deck/list/card_list_scene.h"
#include "display/testing/picture_files.h"
#include "engine/cards/card_db.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"

using namespace card_list;

namespace {

// The main menu settles in frame 71; its third row opens the card list.
constexpr std::uint32_t kMenuSettled = 71;
constexpr int kMenuRowX = 400, kCardListRowY = 360;
// By then the transition and the first page's flip are over.
constexpr std::uint32_t kListSettled = 200;

// Screen points from the layout: cell 0's and 1's centres, the next page
// button's and set button B's.
constexpr int kCell0X = 242 + 26, kCell1X = 242 + 55 + 26, kCellY = 64 + 38;
constexpr int kNextX = 560 + 22, kNextY = 510 + 22;
constexpr int kSetAllX = 246 + 56, kSetAllY = 516 + 17;

std::uint16_t Word(int card) { return g_SaveBlock.card_count(static_cast<std::size_t>(card)); }

CCardListScene* ListScene(CGame& game) {
  return game.GetSceneManager() != nullptr ? dynamic_cast<CCardListScene*>(game.GetSceneManager()->GetCurrent())
                                           : nullptr;
}

TEST(CardListWalk, FromTheMenuThroughTheListAndBackKeepingAnotherCopysCards) {
  GameHarness game;
  game.StartAt(SCENE_MAIN_MENU);
  // The first three cards of this edition's list: seen, new, not owned; one
  // card of an earlier edition owned, so the set buttons show.
  std::vector<int> firstCards;
  int earlier = 0, added = 0;
  game.At(1, [&](GameHarness&) {
    const std::vector<int> cards = BuildEditionList(GetOpponentBit()).cards;
    firstCards.assign(cards.begin(), cards.begin() + 3);
    for (int card = 1; card <= LastCardIndex(); ++card) {
      const std::uint16_t packs = card_get_pack_bits(static_cast<unsigned>(card));
      if (earlier == 0 && packs != 0 && (packs & GetOpponentBit()) == 0 && (packs & GetOpponentMaskUpTo()) != 0)
        earlier = card;
      if (added == 0 && (packs & GetOpponentBit()) != 0 && collection_word::owned(Word(card)) == 0 &&
          std::find(firstCards.begin(), firstCards.end(), card) == firstCards.end())
        added = card;
    }
    ReloadModifySave([&](SaveBlock& block) {
      block.set_card_count(static_cast<std::size_t>(firstCards[0]), 1 | collection_word::kSeen);
      block.set_card_count(static_cast<std::size_t>(firstCards[1]), 2);
      block.set_card_count(static_cast<std::size_t>(firstCards[2]), 0);
      block.set_card_count(static_cast<std::size_t>(earlier), 1 | collection_word::kSeen);
    });
  });
  game.Click(kMenuSettled, kMenuRowX, kCardListRowY);
  // Rest on the seen card, then click the new one, turn the page.
  game.MoveMouse(kListSettled, kCell0X, kCellY);
  game.Click(kListSettled + 10, kCell1X, kCellY);
  game.Click(kListSettled + 16, kNextX, kNextY);
  // Meanwhile another copy of the program adds a card and saves.
  game.At(kListSettled + 30, [&](GameHarness&) {
    const SaveBlock mine = g_SaveBlock;
    ReloadModifySave([&](SaveBlock& block) { block.set_card_count(static_cast<std::size_t>(added), 3); });
    g_SaveBlock = mine;
  });
  game.Click(kListSettled + 60, kSetAllX, kSetAllY);
  constexpr std::uint32_t kLeave = kListSettled + 140;
  game.Key(kLeave, GameHarness::kEscape);

  struct Seen {
    int scene = -1;
    int requested = -1;
    int page = 0, slide = 0, set = 0, cursor = 0;
    bool setButtons = false;
    std::uint16_t newWord = 0;
    bool running = false;
    std::int32_t effect = 0;
  };
  std::vector<Seen> seen;
  std::vector<std::uint32_t> lastListFrame;
  std::uint16_t savedNew = 0, savedAdded = 0, savedSeen = 0;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    Seen s;
    s.scene = g.GetSceneManager() ? g.GetSceneManager()->GetCurrentId() : -1;
    if (CCardListScene* list = ListScene(g)) {
      s.requested = list->Detail().GetRequestedCard();
      s.page = list->GetPage();
      s.slide = list->GetSlide();
      s.set = list->GetSet();
      s.cursor = list->GetCursor();
      s.setButtons = list->SetButtonsShown();
      if (frame == kLeave - 1) lastListFrame = game.Window()->LastFrameXrgb();
    }
    if (firstCards.size() == 3) s.newWord = Word(firstCards[1]);
    s.running = g.GetStage()->IsRunning();
    s.effect = g.GetStage()->GetEffectId();
    seen.push_back(s);
    if (frame == kLeave + 1) {
      // What the system file holds now.
      ReloadSystemFile();
      savedNew = Word(firstCards[1]);
      savedAdded = Word(added);
      savedSeen = Word(firstCards[0]);
    }
  });
  game.Run(kLeave + 2);
  ASSERT_EQ(seen.size(), kLeave + 2);
  ASSERT_NE(added, 0);
  ASSERT_NE(earlier, 0);

  EXPECT_EQ(seen[kListSettled - 1].scene, SCENE_CARD_LIST);
  EXPECT_EQ(seen[kListSettled - 1].slide, 0);
  EXPECT_TRUE(seen[kListSettled - 1].setButtons);
  // The pointer stands on cell 0 from frame 200: the fourth still frame shows it.
  EXPECT_EQ(seen[kListSettled + 3].requested, 0);
  EXPECT_EQ(seen[kListSettled + 4].requested, firstCards[0]);
  // The click on the new card shows it and takes its mark.
  EXPECT_FALSE(seen[kListSettled + 9].newWord & collection_word::kSeen);
  EXPECT_EQ(seen[kListSettled + 11].requested, firstCards[1]);
  EXPECT_TRUE(seen[kListSettled + 11].newWord & collection_word::kSeen);
  // The next page.
  EXPECT_EQ(seen[kListSettled + 17].page, 1);
  EXPECT_EQ(seen[kListSettled + 17].cursor, kCursorNextPage);
  // The set switch: away to page -1, then the first page of all editions.
  EXPECT_EQ(seen[kListSettled + 61].page, -1);
  EXPECT_EQ(seen[kListSettled + 61].set, 0);
  EXPECT_EQ(seen[kListSettled + 100].set, 1);
  EXPECT_EQ(seen[kListSettled + 100].page, 0);
  // Cancel: back to the main menu through transition 19.
  EXPECT_EQ(seen[kLeave - 1].scene, SCENE_CARD_LIST);
  EXPECT_EQ(seen[kLeave].scene, SCENE_MAIN_MENU);
  EXPECT_TRUE(seen[kLeave].running);
  EXPECT_EQ(seen[kLeave].effect, 19);
  // The file keeps the other copy's card and gained the marks.
  EXPECT_EQ(collection_word::owned(savedAdded), 3);
  EXPECT_TRUE(savedNew & collection_word::kSeen);
  EXPECT_EQ(collection_word::owned(savedNew), 2);
  EXPECT_TRUE(savedSeen & collection_word::kSeen);

  // The list's last frame, as a picture.
  ASSERT_EQ(lastListFrame.size(), 800u * 600u);
  picturetest::BmpFile bmp;
  bmp.width = 800;
  bmp.height = 600;
  bmp.pixels = lastListFrame;
  const picturetest::Bytes bytes = picturetest::MakeBmp(bmp);
  const std::string path = ::testing::TempDir() + "card_list_last_frame.bmp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  // Something of the list is in it: the detail frame's gold rim and the
  // background right of it differ from black.
  EXPECT_NE(lastListFrame[300 * 800 + 3], 0u);
  EXPECT_NE(lastListFrame[30 * 800 + 600], 0u);
}

}  // namespace
