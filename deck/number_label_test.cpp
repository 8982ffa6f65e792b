/*
 * Tests the number label against a made-up font whose cells differ in colour, so a pixel read back
 * tells which cell was drawn. The base fixture creates one label, which brings the shared font to
 * life, and loads the layout into it. The button fixture builds on that and plays mouse moves and
 * clicks frame by frame. Labels that a test makes itself share the loaded font, but each has to
 * choose its image before it renders.
 */
#include "deck/number_label.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/widgets/widget_test_fixture.h"

namespace {

// Font image 0: 220 x 10, eleven 20-pixel cells; cell i (0-9) is the colour
// kCellColour + i with its first column keyed, cell 10 all keyed. Image 1:
// three 16-pixel cells in other colours. Image 2 is missing.
constexpr std::uint32_t kCellColour = 0x204000;
constexpr std::uint32_t kOtherColour = 0x00A000;

std::string Strip(int cells, int cellWidth, int height, std::uint32_t colour, bool lastBlank) {
  picturetest::BmpFile file;
  file.width = cells * cellWidth;
  file.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < file.width; ++x) {
      const int cell = x / cellWidth;
      // The keyed first column gives each cell a background pixel at its top left, where a
      // rendered picture takes its colour key.
      const bool key = x % cellWidth == 0 || (lastBlank && cell == cells - 1);
      // Adding the cell number changes only the lowest bits of blue, so cell 7 of the digits is
      // 0x204007.
      file.pixels.push_back(key ? kWidgetKeyRgb : colour + static_cast<std::uint32_t>(cell));
    }
  }
  return FileBytes(picturetest::MakeBmp(file));
}

class NumberLabelTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    PutFile("Vask/y/deck_c/digits.bmp", Strip(11, 20, 10, kCellColour, true));
    PutFile("Vask/y/deck_c/icons.bmp", Strip(3, 16, 12, kOtherColour, false));
    PutLayout("deck_c/font.txt", {"digits.bmp", "icons.bmp", "#notdefined#"});
    label = std::make_unique<CNumberLabel>();
    // The label must exist before this call, as there is no table to load into without one.
    LoadNumberFont(*label, "deck_c/font.txt");
  }
  void TearDown() override {
    // The label goes first, and the font with it, while the base fixture still stands.
    label.reset();
    WidgetTest::TearDown();
  }
  // The colour of the label's picture at a point: the cell colour, or 0 for
  // the key.
  std::uint32_t LabelPixel(int x, int y) {
    // Each reading wipes the back buffer and moves the label to (100, 100), so whatever else was
    // drawn is lost.
    Back().Clear();
    label->SetPosition(100, 100);
    label->Draw(&Back());
    const ColorRef c = Pixel(100 + x, 100 + y);
    // The back buffer gives blue in the high byte, so red and blue change places: 0x074020 becomes
    // 0x204007.
    return c == kWidgetBackdrop ? 0 : ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }

  std::unique_ptr<CNumberLabel> label;
};

TEST_F(NumberLabelTest, CellsComeFromTheFontImage) {
  EXPECT_EQ(label->GetCellWidth(), 20);  // 220 / 11
  EXPECT_EQ(label->GetCellHeight(), 10);
  const Rect cell = label->GetCellRect(3);
  EXPECT_EQ(cell, (Rect{60, 0, 80, 10}));
  // The blank is cell 10, so it spans 200 to 220.
  EXPECT_EQ(label->GetCellRect(-1), (Rect{200, 0, 220, 10}));
  // The width is given because the strip has three cells, and the usual division, 48 / 11, would
  // make them 4 wide.
  label->SetFontImage(1, 16);
  EXPECT_EQ(label->GetCellWidth(), 16);
  EXPECT_EQ(label->GetCellHeight(), 12);
}

TEST_F(NumberLabelTest, TextRendersOneCellPerCharacter) {
  struct Case {
    const char* format;
    int value;
    int width;
    std::uint32_t cells[4];  // colour of each cell's middle; 0: blank
  };
  const Case cases[] = {
      {"%2d", 7, 40, {0, kCellColour + 7}},
      {"%2d", 0, 40, {0, kCellColour}},
      {"%d", 1234, 80, {kCellColour + 1, kCellColour + 2, kCellColour + 3, kCellColour + 4}},
      {"%d", -5, 40, {kCellColour, kCellColour + 5}},  // any other character is cell 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    // A fresh label has shown no value yet, so no case is skipped as a repeat. It is constructed
    // before the old one is destroyed, which keeps the label count above 0 and the loaded font
    // alive.
    label = std::make_unique<CNumberLabel>();
    label->SetFontImage(0, 0);
    label->SetText(c.format, c.value);
    ASSERT_TRUE(label->HasPicture());
    int w = 0, h = 0;
    label->GetSurface().GetSize(&w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, 10);
    // Reads the middle of each 20-pixel cell, clear of the keyed first column. "%2d" with 7 gives
    // a space and a 7, thus the blank and then cell 7.
    for (int i = 0; i < c.width / 20; ++i) EXPECT_EQ(LabelPixel(20 * i + 10, 5), c.cells[i]) << "cell " << i;
    EXPECT_EQ(LabelPixel(0, 5), 0u);  // the key of the surface's first pixel
  }
}

TEST_F(NumberLabelTest, TheSameValueRendersOnceAndANewImageRendersAgain) {
  const auto width = [&] {
    int w = 0, h = 0;
    label->GetSurface().GetSize(&w, &h);
    return w;
  };
  label->SetText("%d", 4);
  label->SetFontImage(1, 16);
  // SetText compares the value alone, so the picture made from the digits stays even though the
  // label now points at the icons.
  label->SetText("%d", 4);
  EXPECT_EQ(width(), 20) << "not rendered again";
  EXPECT_EQ(LabelPixel(10, 5), kCellColour + 4);
  label->SetText("", 5);
  EXPECT_EQ(label->GetValue(), 4) << "an empty format changes nothing";

  label->SetFontImage(0, 0);
  label->SetDigit(2);
  EXPECT_EQ(LabelPixel(10, 5), kCellColour + 2);
  // Narrower cells with the same image and digit count as no change, so the surface keeps its
  // width of 20.
  label->SetFontImage(0, 10);
  label->SetDigit(2);
  EXPECT_EQ(width(), 20) << "same digit, same image";
  label->SetFontImage(1, 16);
  label->SetDigit(2);
  EXPECT_EQ(width(), 16) << "same digit, another image";
  EXPECT_EQ(LabelPixel(8, 5), kOtherColour + 2);
  label->SetFontImage(0, 0);
  label->SetDigit(-1);
  // A blank is a rendered picture like the others, just with every pixel keyed.
  EXPECT_TRUE(label->HasPicture());
  EXPECT_EQ(LabelPixel(10, 5), 0u) << "the blank";
}

// A mode change rebuilds the labels' pictures empty; each draws its value
// again, as text and as a single cell, and in its new format.
TEST_F(NumberLabelTest, AModeChangeKeepsWhatTheLabelShows) {
  // A second label needs only its own image choice, since the fixture has already loaded the
  // shared font.
  CNumberLabel digit;
  digit.SetFontImage(0, 0);
  digit.SetDigit(6);
  // Renders a space, 3 and 8 over 60 pixels, so x 10 falls in the blank and x 50 in the 8.
  label->SetText("%3d", 38);
  for (const std::int32_t format : {PF_RGB565, PF_RGB888, PF_XRGB8888}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(display_->SetMode(800, 600, format), 0);
    EXPECT_EQ(LabelPixel(10, 5), 0u) << "the blank";
    // A 16-bit mode keeps 5, 6 and 5 bits of red, green and blue, so the lower bits are masked off
    // on both sides.
    EXPECT_EQ(LabelPixel(50, 5) & 0xF8FCF8, (kCellColour + 8) & 0xF8FCF8);
    EXPECT_EQ(label->GetSurface().GetFormat(), format);
    Back().Clear();
    digit.SetPosition(300, 100);
    digit.Draw(&Back());
    EXPECT_NE(Pixel(310, 105), kWidgetBackdrop);
  }
}

TEST_F(NumberLabelTest, AMissingImageOrACellBeyondTheStripDrawsNothing) {
  label->SetFontImage(1, 16);
  label->SetDigit(3);  // the strip has cells 0-2
  EXPECT_FALSE(label->HasPicture());
  EXPECT_EQ(LabelPixel(8, 5), 0u);
  label->SetText("%d", 13);  // "1" fits, "3" does not
  EXPECT_FALSE(label->HasPicture());
  // Image 2 has no picture, so the cell height becomes 0 and no cell can lie inside it.
  label->SetFontImage(2, 0);
  label->SetDigit(1);
  EXPECT_FALSE(label->HasPicture());
  label->SetText("%d", 1);
  EXPECT_FALSE(label->HasPicture());
  EXPECT_EQ(LabelPixel(8, 5), 0u);
}

TEST_F(NumberLabelTest, ScaledDrawingShrinksAroundTheCentre) {
  label->SetDigit(5);
  label->SetScaled(true);
  label->SetScaledSize(10, 4);
  // Minus half the scaled size. The result covers x 105 to 114 and y 103 to 106, and the points
  // below lie left of it, in it, under it and right of it.
  label->SetScaledOffset(-5, -2);
  Back().Clear();
  label->SetPosition(100, 100);
  label->Draw(&Back());
  // The 20 x 10 cell drawn 10 x 4 at (100 + 10 - 5, 100 + 5 - 2).
  EXPECT_EQ(Pixel(104, 104), kWidgetBackdrop);
  EXPECT_NE(Pixel(110, 104), kWidgetBackdrop);
  EXPECT_EQ(Pixel(110, 108), kWidgetBackdrop);
  EXPECT_EQ(Pixel(116, 104), kWidgetBackdrop);
}

TEST_F(NumberLabelTest, TheNumberFontLivesAsLongAsALabel) {
  ASSERT_NE(NumberFontTable(), nullptr);
  // The second label holds the font over the first one's end, and only its own end releases it.
  auto second = std::make_unique<CNumberLabel>();
  label.reset();
  EXPECT_NE(NumberFontTable(), nullptr);
  second.reset();
  EXPECT_EQ(NumberFontTable(), nullptr);
}

class NumberButtonTest : public NumberLabelTest {
 protected:
  void SetUp() override {
    NumberLabelTest::SetUp();
    label->SetButtonMode(true);
    label->SetPressedCellStep(3);
    // Button mode is already on, so this only stores the cell and nothing is rendered.
    label->SetDigit(2);
    label->SetPosition(100, 100);
  }
  void Step() {
    // The fixture's frame comes first, so that the label's update reads the mouse state it leaves
    // behind.
    Frame();
    label->Update();
  }
};

TEST_F(NumberButtonTest, AClickStartsAndEndsOnTheLabel) {
  struct Case {
    const char* name;
    int pressX, releaseX;
    bool clicked;
  };
  // The label covers x 100 to 119, so 110 and 112 are on it and 130 is off it. In the second case
  // the press is dropped on the move, a step before the release.
  const Case cases[] = {
      {"inside, inside", 110, 112, true},
      {"inside, outside", 110, 130, false},
      {"outside, inside", 130, 110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTo(c.pressX, 105);
    Step();
    Left(true);
    Step();
    MoveTo(c.releaseX, 105);
    Step();
    Left(false);
    Step();
    EXPECT_EQ(label->IsClicked(), c.clicked);
    // The release flag follows the mouse button alone, so it is set in all three cases, wherever
    // the pointer is.
    EXPECT_TRUE(label->IsReleasedThisFrame());
    Step();
    EXPECT_FALSE(label->IsClicked());
  }
}

TEST_F(NumberButtonTest, APressedButtonShowsItsPressedCell) {
  MoveTo(110, 105);
  Step();
  EXPECT_TRUE(label->IsHovered());
  EXPECT_EQ(LabelPixel(10, 5), kCellColour + 2);
  Left(true);
  Step();
  EXPECT_TRUE(label->IsPressed());
  // The stored value stays 2, and the step of 3 is added only while drawing.
  EXPECT_EQ(LabelPixel(10, 5), kCellColour + 5);
  // With clicks off, Update returns before it reads the mouse, so the release goes unseen and the
  // flags keep their last state.
  label->SetClicksEnabled(false);
  Left(false);
  Step();
  EXPECT_TRUE(label->IsPressed()) << "no update while clicks are off";
}

}  // namespace
