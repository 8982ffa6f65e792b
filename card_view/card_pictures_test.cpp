/*
 * Checks the card picture holders against the built picture tables and the headless display. Each
 * test gets its own harness and makes its holders as locals, so they are gone before the display
 * is, and the shared holder count is back at 0 for the next test. Pictures are judged by size, by
 * pointer where the same copy must come back, and by a hash of their colours where the contents
 * matter.
 */
#include "card_view/card_pictures.h"

#include <gtest/gtest.h>

#include "display/testing/golden_image.h"
#include "card_view/testing/card_view_harness.h"

namespace duel_screen {
namespace {

class CardPicturesTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no holder is made without its data.
  void SetUp() override { ASSERT_TRUE(harness.Ready()) << "the built data tree is missing"; }
  testing::CardViewHarness harness;
};

TEST_F(CardPicturesTest, TheFirstHolderLoadsTheSharedTablesAndTheLastDeletesThem) {
  ASSERT_EQ(CCardPictures::HolderCount(), 0);
  {
    CCardPictures back(0);
    EXPECT_EQ(CCardPictures::HolderCount(), 1);
    const CardPictureSize large = CCardPictures::LargeSize();
    const CardPictureSize small = CCardPictures::SmallSize();
    EXPECT_GT(large.width, 0);
    EXPECT_LE(large.width, 180);
    EXPECT_LE(large.height, 285);
    EXPECT_GT(small.width, 0);
    EXPECT_LE(small.width, 70);
    EXPECT_LE(small.height, 100);
    EXPECT_LE(small.height, 78) << "a defence card fits a 78-pixel column";
    {
      CCardPictures other(5);
      EXPECT_EQ(CCardPictures::HolderCount(), 2);
    }
    EXPECT_NE(CCardPictures::LargeTable(), nullptr) << "kept while one holder lives";
  }
  EXPECT_EQ(CCardPictures::HolderCount(), 0);
  EXPECT_EQ(CCardPictures::LargeTable(), nullptr);
  CCardPictures again(3);
  EXPECT_NE(CCardPictures::LargeTable(), nullptr) << "a later holder loads them again";
  EXPECT_GT(CCardPictures::LargeSize().width, 0);
}

TEST_F(CardPicturesTest, TurnedCopiesHaveTheirSizesAndAreKeptUntilTheCardChanges) {
  CCardPictures pictures(12);
  const CardPictureSize large = CCardPictures::LargeSize();
  const CardPictureSize small = CCardPictures::SmallSize();
  struct Case {
    CSurface* picture;
    int w, h;
    const char* what;
  };
  // All six are requested before one is measured, so the copies must live side by side. Halving
  // rounds down: a width of 175 would give 87. A quarter turn swaps the sides, 50 x 72 becoming 72
  // x 50.
  const Case cases[] = {
      {pictures.GetLarge(0), large.width / 2, large.height / 2, "large at half size"},
      {pictures.GetLarge(180), large.width / 2, large.height / 2, "large upside down"},
      {pictures.GetSmall(0), small.width, small.height, "small as the table has it"},
      {pictures.GetSmall(90), small.height, small.width, "small sideways"},
      {pictures.GetSmall(180), small.width, small.height, "small upside down"},
      {pictures.GetSmall(270), small.height, small.width, "small the other way"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.picture, nullptr) << c.what;
    int w = 0, h = 0;
    c.picture->GetSize(&w, &h);
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
  }
  // Upside down is the upright picture turned: the corners swap.
  CSurface* upright = pictures.GetSmall(0);
  CSurface* turned = pictures.GetSmall(180);
  // Half a turn takes column x to width - 1 - x, so 3 lands on width - 4; in a 50-wide picture
  // that is 46.
  EXPECT_EQ(upright->GetPixel(3, 3), turned->GetPixel(small.width - 4, small.height - 4));

  CSurface* kept = pictures.GetSmall(90);
  EXPECT_EQ(pictures.GetSmall(90), kept) << "the same copy on the next request";
  pictures.SetCard(12);
  EXPECT_EQ(pictures.GetSmall(90), kept) << "setting the same card rebuilds nothing";
  const std::uint64_t before = HashSurfaceColours(*pictures.GetSmall(90));
  // The hash is taken before this call because it drops the copy that `kept` points to. Colours
  // are compared, not pointers, since a new copy may get the old address.
  pictures.SetCard(13);
  EXPECT_NE(HashSurfaceColours(*pictures.GetSmall(90)), before) << "another card drops the turned copies";
}

TEST_F(CardPicturesTest, ACardOutsideTheTablesShowsTheBack) {
  CCardPictures back(0);
  CCardPictures stray(5000);
  CCardPictures negative(-7);
  EXPECT_EQ(stray.GetCard(), 0);
  EXPECT_EQ(negative.GetCard(), 0);
  EXPECT_EQ(HashSurfaceColours(*stray.GetSmall(90)), HashSurfaceColours(*back.GetSmall(90)));
}

TEST_F(CardPicturesTest, AfterADisplayModeChangeTheTurnedCopiesDrawThemselvesAgain) {
  CCardPictures pictures(40);
  const std::uint64_t shown = HashSurfaceColours(*pictures.GetSmall(270));
  // The cast holds only for a turned copy; GetSmall(0) hands out the table's own image.
  auto* turned = static_cast<CRotatedCardPicture*>(pictures.GetSmall(270));
  EXPECT_FALSE(turned->IsDirty());
  // RGB565 loses colour bits, so the redrawn copy is compared with one made
  // afresh in the new mode.
  ASSERT_EQ(harness.Display().SetMode(800, 600, PF_RGB565), 0);
  // Looked at before the next GetSmall, which redraws the copy and clears the mark.
  EXPECT_TRUE(turned->IsDirty()) << "the mode change marks it";
  CSurface* again = pictures.GetSmall(270);
  EXPECT_FALSE(turned->IsDirty());
  CRotatedCardPicture fresh(*CCardPictures::SmallTable(), 40, 270, 0);
  ASSERT_NE(fresh.Get(), nullptr);
  EXPECT_EQ(HashSurfaceColours(*again), HashSurfaceColours(*fresh.Get()));
  ASSERT_EQ(harness.Display().SetMode(800, 600, PF_XRGB8888), 0);
  // The first hash comes back exactly because the redraw starts from the table's entry, not from
  // the 16-bit copy.
  EXPECT_EQ(HashSurfaceColours(*pictures.GetSmall(270)), shown);
}

}  // namespace
}  // namespace duel_screen
