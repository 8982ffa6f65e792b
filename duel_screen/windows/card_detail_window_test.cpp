// The duel's card detail window: its bar and text area, the large picture
// painted into its column, golden frames of a monster's and a spell's
// detail, and the scene showing the card a pointer rests on.
#include "duel_screen/windows/card_detail_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "display/table_picture.h"
#include "duel_screen/sprites/sprite_fixture.h"
#include "sim/duel_sim.h"
#include "engine/cards/card_db.h"

namespace duel_screen {
namespace {

class CardDetailWindowTest : public testing::SpriteTest {
 protected:
  static int FirstCard(int kind) {
    for (int card = 1; card <= 1114; ++card) {
      if (card_get_kind(static_cast<unsigned>(card)) == kind) return card;
    }
    return 0;
  }
  // Shows the card: one update and draws until its text is out.
  void Show(int card) {
    window.SetCard(card);
    window.Update();
    for (int frame = 0; frame < 400; ++frame) {
      Buffer().Clear();
      window.Draw(&Buffer());
      if (window.IsTextRevealed()) break;
    }
  }
  CSurface* Column() { return dynamic_cast<CSurface*>(TablePicture(window.Images(), CCardDetailWindow::kBackground)); }
  CSurface* Large(int card) {
    return dynamic_cast<CSurface*>(TablePicture(*CCardPictures::LargeTable(), card));
  }

  CCardDetailWindow window;
};

TEST_F(CardDetailWindowTest, StandsInTheLeftColumnWithItsBar) {
  ASSERT_NE(Column(), nullptr);
  EXPECT_EQ(PictureSize(Column()).width, 230);
  int x = 0, y = 0;
  window.Bar().GetPosition(&x, &y);
  EXPECT_EQ(x, CDetailScrollBar::kX);
  EXPECT_EQ(y, CDetailScrollBar::kY);
  EXPECT_EQ(window.Bar().GetPageStep(), 19);
  EXPECT_FALSE(window.Bar().IsBarEnabled());
  // The strip is the track and two arrows high, the track reaching the text
  // area's bottom.
  CImage* strip = TablePicture(window.Images(), CCardDetailWindow::kScrollStrip);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(PictureSize(strip).width, 48);
  EXPECT_EQ(CDetailScrollBar::kY + PictureSize(strip).height, 526);
  EXPECT_EQ(window.GetSortKey(), -256);
}

TEST_F(CardDetailWindowTest, PaintsTheRequestedCardsPictureAtOnce) {
  const int card = FirstCard(1);
  window.SetCard(card);
  window.Update();
  CSurface* column = Column();
  CSurface* picture = Large(card);
  ASSERT_NE(column, nullptr);
  ASSERT_NE(picture, nullptr);
  for (const auto& [px, py] : {std::pair{0, 0}, {90, 131}, {179, 261}, {40, 200}})
    EXPECT_EQ(column->GetPixel(CCardDetailWindow::kPictureX + px, CCardDetailWindow::kPictureY + py),
              picture->GetPixel(px, py))
        << px << "," << py;
  // The back for a hidden card.
  window.SetCard(0);
  window.Update();
  EXPECT_EQ(column->GetPixel(CCardDetailWindow::kPictureX + 90, CCardDetailWindow::kPictureY + 131),
            Large(0)->GetPixel(90, 131));
}

TEST_F(CardDetailWindowTest, ALongTextScrollsNineteenPixelsAPage) {
  // The first card whose text is taller than the area.
  int card = 0;
  for (int c = 1; c <= 1114 && card == 0; ++c) {
    window.SetCard(c);
    window.Draw(&Buffer());
    if (window.Bar().IsBarEnabled()) card = c;
  }
  ASSERT_NE(card, 0);
  EXPECT_EQ(window.Bar().GetMaximum(), window.GetTextHeight() - window.AvailableHeight());
  window.Bar().SetScrollPos(window.Bar().GetScrollPos() + window.Bar().GetPageStep());
  EXPECT_EQ(window.Bar().GetScrollPos(), std::min(19, window.Bar().GetMaximum()));
}

TEST_F(CardDetailWindowTest, GoldenFrames) {
  GoldenHashes goldens(ZANTRI_DETAIL_GOLDENS);
  Show(FirstCard(1));
  goldens.Check("detail/monster", Buffer());
  Show(FirstCard(7));
  goldens.Check("detail/spell", Buffer());
  Show(0);
  goldens.Check("detail/back", Buffer());
  const std::vector<std::string> failures = goldens.Finish();
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// --- through the scene ------------------------------------------------------------

TEST(CardDetailInSceneTest, RestingFourFramesOnACardShowsIt) {
  testing::DuelScreenHarness harness;
  ASSERT_TRUE(harness.Ready());
  const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  ASSERT_TRUE(harness.StageBoard({deck, deck}));
  CDuelScene& scene = *harness.Scene();
  CCardDetailWindow& window = scene.GetDetailWindow();
  const int local = scene.GetGeometry().GetLocalSide();
  // Rests on a card of the hand: moving the pointer there, then four still
  // frames; the window shows it from the frame after.
  auto restOn = [&](int player, int slot) {
    // A little toward the board's middle: the far hand's centre is the
    // screen's top edge.
    const ScreenPoint at = scene.GetGeometry().GetHandSlotPoint(player, slot);
    harness.pointer = {at.x, at.y + (player == local ? -10 : 10)};
    for (int frame = 0; frame < 6; ++frame) harness.Step();
    const CCardSprite* sprite = scene.GetSprites().View().focused;
    EXPECT_NE(sprite, nullptr);
    EXPECT_EQ(sprite != nullptr ? WordPlayer(sprite->GetPosition()) : -1, player);
    return sprite != nullptr ? sprite->GetCard() : -2;
  };
  const int card = restOn(local, 0);
  EXPECT_GT(card, 0);
  EXPECT_EQ(window.GetShownCard(), card);
  EXPECT_NE(window.GetText().find(card_get_name(static_cast<unsigned>(card))), std::string::npos);
  // The other side's hand is face down: the back, and no text.
  restOn(1 - local, 0);
  EXPECT_EQ(window.GetShownCard(), 0);
  CSurface* column = dynamic_cast<CSurface*>(TablePicture(window.Images(), CCardDetailWindow::kBackground));
  CSurface* back = dynamic_cast<CSurface*>(TablePicture(*CCardPictures::LargeTable(), 0));
  ASSERT_NE(column, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(column->GetPixel(CCardDetailWindow::kPictureX + 90, CCardDetailWindow::kPictureY + 131),
            back->GetPixel(90, 131));
}

}  // namespace
}  // namespace duel_screen
