// The card info panel's markup, its text area and its bar, over the built
// card tables with the widget tests' screen and box-glyph fonts.
#include "card_view/card_info_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "shell/widgets/list_widget.h"
#include "shell/widgets/widget_test_fixture.h"

namespace duel_screen {
namespace {

TEST(CardInfoPanelColours, PrintRedFirstWithoutLeadingZeros) {
  EXPECT_EQ(MarkupColorDigits(0x00FF00), "ff00");
  EXPECT_EQ(MarkupColorDigits(0x0000FF), "ff0000");
  EXPECT_EQ(MarkupColorDigits(0xFF0000), "ff");
  EXPECT_EQ(MarkupColorDigits(0x5F3E5A), "5a3e5f");
  EXPECT_EQ(MarkupColorDigits(0), "0");
}

class TestBar : public CListWidget {
 public:
  int Draw(CImage*) override { return 0; }
};

class CardInfoPanelTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_FALSE(picturetest::GeneratedDataFolder().empty());
    ASSERT_TRUE(::card_db_load_language(LANG_ENGLISH));
    panel.SetTextArea(10, 100, 190, 300);
    panel.SetScrollBar(&bar);
    bar.SetPageStep(19);
  }
  static int FirstCard(int kind) {
    for (int card = 1; card <= 1114; ++card) {
      if (card_get_kind(static_cast<unsigned>(card)) == kind) return card;
    }
    return 0;
  }

  picturetest::ScopedDataBaseDirectory data;
  TestBar bar;
  CCardInfoPanel panel;
};

TEST_F(CardInfoPanelTest, BuildsTheMarkupOfMonstersAndSpells) {
  for (const int kind : {0, 1, 7}) {
    const int card = FirstCard(kind);
    ASSERT_NE(card, 0) << kind;
    const auto index = static_cast<unsigned>(card);
    panel.SetCard(card);
    panel.Draw(&Back());
    std::string want = std::string("<FONT color=\"#ffff00\"><B>") + card_get_name(index) + "</B></FONT><BR>";
    if (kind != 7) want += std::string("<FONT color=\"#ff00\">[") + card_get_type_name(card_get_type(index)) + "]</FONT><BR>";
    want += std::string("<FONT color=\"#ffffff\">") + card_get_desc(index) + "</FONT><HR>";
    EXPECT_EQ(panel.GetText(), want) << kind;
    EXPECT_EQ(panel.AvailableHeight(), kind == 7 ? 200 : 200 - 15) << kind;
  }
}

TEST_F(CardInfoPanelTest, TheSameCardKeepsItsTextAndCardZeroDrawsNone) {
  const int card = FirstCard(1);
  panel.SetCard(card);
  panel.Draw(&Back());
  const std::string text = panel.GetText();
  const int height = panel.GetTextHeight();
  panel.SetCard(card);
  panel.Draw(&Back());
  EXPECT_EQ(panel.GetText(), text);
  EXPECT_EQ(panel.GetTextHeight(), height);
  // Card 0 builds a text but draws none over the area.
  panel.SetCard(0);
  Frame();  // a clean screen
  panel.Draw(&Back());
  EXPECT_EQ(panel.GetShownCard(), 0);
  for (int y = 100; y < 300; y += 7) {
    for (int x = 10; x < 190; x += 5) ASSERT_EQ(Pixel(x, y), kWidgetBackdrop) << x << "," << y;
  }
}

TEST_F(CardInfoPanelTest, TheSameCardAgainKeepsRevealingItsText) {
  const int card = FirstCard(1);
  panel.SetCard(card);
  panel.Draw(&Back());
  EXPECT_FALSE(panel.IsTextRevealed());
  int draws = 1;
  while (!panel.IsTextRevealed() && draws < 500) {
    panel.SetCard(card);  // the owner asks again every frame: nothing is rebuilt
    panel.Draw(&Back());
    ++draws;
  }
  EXPECT_TRUE(panel.IsTextRevealed());
  EXPECT_GT(draws, 5);
  EXPECT_EQ(panel.GetShownCard(), card);
}

TEST_F(CardInfoPanelTest, ALongTextScrollsAPageAtATime) {
  // A short area: every card text is taller.
  panel.SetTextArea(10, 100, 190, 110);
  panel.SetCard(FirstCard(7));
  panel.Draw(&Back());
  ASSERT_TRUE(bar.IsBarEnabled());
  EXPECT_EQ(bar.GetMaximum(), panel.GetTextHeight() - 10);
  EXPECT_EQ(bar.GetScrollPos(), 0);
  // Page down (action 24) moves a page, page up back, never past the ends.
  auto press = [this](std::uint8_t key) {
    Key(key, true);
    Frame();
    panel.Update();
    Key(key, false);
    Frame();
    panel.Update();
  };
  press(209);
  EXPECT_EQ(bar.GetScrollPos(), std::min(19, bar.GetMaximum()));
  press(201);
  press(201);
  EXPECT_EQ(bar.GetScrollPos(), 0);
  // A short text turns the bar off.
  panel.SetTextArea(10, 100, 190, 600);
  panel.SetCard(FirstCard(0));
  panel.Draw(&Back());
  EXPECT_FALSE(bar.IsBarEnabled());
  EXPECT_EQ(bar.GetScrollPos(), 0);
}

}  // namespace
}  // namespace duel_screen
