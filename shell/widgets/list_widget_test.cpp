#include "shell/widgets/list_widget.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/widgets/widget_test_fixture.h"

namespace {

class TestList : public CListWidget {
 public:
  int Draw(CImage*) override { return 0; }
};

// A vertical bar at (500, 100): first arrow y 100-115, track 116-243, last
// arrow 244-259; range 0-112, page step 10.
constexpr int kBarX = 500, kBarY = 100;
constexpr int kFirstArrowY = 105, kLastArrowY = 250;

class ListWidgetTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Made before the fixture's mouse: given it now.
    list.SetPointerDevice(GameMouseHandle());
    list.SetPosition(kBarX, kBarY);
    list.SetPageStep(10);
    ASSERT_TRUE(list.SetBarEnabled(true));
  }
  // One frame with the pointer at (x, y) and the left button as given; the
  // position after the bar's update.
  int Step(int x, int y, bool left) {
    MoveTo(x, y);
    Left(left);
    Frame();
    list.UpdateScrollBar();
    return list.GetScrollPos();
  }
  // Holds the left button at (x, y) for `frames` frames, then releases it;
  // the position after each held frame.
  std::vector<int> Hold(int x, int y, int frames) {
    std::vector<int> positions;
    for (int i = 0; i < frames; ++i) positions.push_back(Step(x, y, true));
    Step(x, y, false);
    return positions;
  }

  TestList list;
};

TEST_F(ListWidgetTest, ConstructionTakesTheGameMouseWithoutOwningIt) {
  TestList fresh;
  EXPECT_EQ(fresh.GetPointerDevice().Get(), g_Mouse);
  EXPECT_FALSE(fresh.GetPointerDevice().IsOwning());
  EXPECT_FALSE(fresh.IsBarEnabled());
  EXPECT_EQ(fresh.GetMaximum(), 112);
  EXPECT_EQ(fresh.GetScrollPos(), 0);
}

TEST_F(ListWidgetTest, HitPartsAlongTheBar) {
  list.SetScrollPos(56);  // the thumb in the middle of the track: offset 56
  EXPECT_EQ(list.GetThumbOffset(), 56);
  struct Case {
    int x, y, part;
  };
  const Case cases[] = {
      {kBarX, 100, SCROLL_PART_FIRST_ARROW},      {kBarX + 15, 115, SCROLL_PART_FIRST_ARROW},
      {kBarX, 116, SCROLL_PART_TRACK_BEFORE},     {kBarX, 171, SCROLL_PART_TRACK_BEFORE},
      {kBarX, 172, SCROLL_PART_THUMB},            {kBarX, 187, SCROLL_PART_THUMB},
      {kBarX, 188, SCROLL_PART_TRACK_AFTER},      {kBarX, 243, SCROLL_PART_TRACK_AFTER},
      {kBarX, 244, SCROLL_PART_LAST_ARROW},       {kBarX, 259, SCROLL_PART_LAST_ARROW},
      {kBarX, 260, SCROLL_PART_NONE},             {kBarX, 99, SCROLL_PART_NONE},
      {kBarX - 1, 150, SCROLL_PART_NONE},         {kBarX + 16, 150, SCROLL_PART_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    MoveTo(c.x, c.y);
    Frame();
    EXPECT_EQ(list.HitTestScrollBar(), c.part);
  }
}

TEST_F(ListWidgetTest, AHeldArrowActsOnItsFirstFrameThenEveryFrameFromTheSixteenth) {
  const std::vector<int> positions = Hold(kBarX + 5, kLastArrowY, 19);
  std::vector<int> expected(16, 1);
  expected.insert(expected.end(), {2, 3, 4});
  EXPECT_EQ(positions, expected);
  EXPECT_EQ(list.GetCapturedPart(), SCROLL_PART_NONE) << "released";

  // Moving off the arrow pauses it; back on, it goes on.
  Step(kBarX + 5, kLastArrowY, true);
  EXPECT_EQ(list.GetScrollPos(), 5);
  EXPECT_EQ(list.GetPressedPart(), SCROLL_PART_LAST_ARROW);
  EXPECT_EQ(Step(kBarX + 40, kLastArrowY, true), 5);
  EXPECT_EQ(list.GetPressedPart(), SCROLL_PART_NONE);
  Step(kBarX + 40, kLastArrowY, false);
}

TEST_F(ListWidgetTest, ArrowsNeverPassTheEnds) {
  list.SetScrollPos(110);
  const std::vector<int> down = Hold(kBarX + 5, kLastArrowY, 20);
  EXPECT_EQ(down.front(), 111);
  EXPECT_EQ(down.back(), 112);
  list.SetScrollPos(1);
  const std::vector<int> up = Hold(kBarX + 5, kFirstArrowY, 20);
  EXPECT_EQ(up.front(), 0);
  EXPECT_EQ(up.back(), 0);
}

TEST_F(ListWidgetTest, TheTrackMovesByThePageStep) {
  list.SetScrollPos(50);  // thumb offset 50: track before it is y 116-165
  EXPECT_EQ(Hold(kBarX + 5, 230, 1).back(), 60);
  EXPECT_EQ(Hold(kBarX + 5, 120, 1).back(), 50);
  list.SetScrollPos(5);
  EXPECT_EQ(Hold(kBarX + 5, 230, 1).back(), 15);
  list.SetScrollPos(108);
  EXPECT_EQ(Hold(kBarX + 5, 120, 1).back(), 98);
  list.SetScrollPos(108);
  EXPECT_EQ(Hold(kBarX + 5, 126 + 108 - 4, 1).back(), 108) << "the thumb itself";
  // A page step past an end stops at the end.
  list.SetScrollPos(105);
  EXPECT_EQ(Hold(kBarX + 5, 120, 1).back(), 95);
  list.SetScrollPos(5);
  EXPECT_EQ(Hold(kBarX + 5, 120, 1).back(), 0);
}

TEST_F(ListWidgetTest, DraggingTheThumbPastAnEndPinsThePosition) {
  list.SetScrollPos(56);
  // Grab the thumb 4 pixels into it.
  EXPECT_EQ(Step(kBarX + 5, 116 + 56 + 4, true), 56);
  EXPECT_EQ(list.GetCapturedPart(), SCROLL_PART_THUMB);
  EXPECT_EQ(Step(kBarX + 5, 116 + 20 + 4, true), 20);
  EXPECT_EQ(list.GetThumbOffset(), 20);
  // The thumb follows the pointer outside the bar and stops at the ends.
  EXPECT_EQ(Step(kBarX + 200, 590, true), 112);
  EXPECT_EQ(list.GetThumbOffset(), 112);
  EXPECT_EQ(Step(kBarX - 200, 3, true), 0);
  EXPECT_EQ(list.GetThumbOffset(), 0);
  EXPECT_EQ(Step(kBarX - 200, 3, false), 0);
  EXPECT_EQ(list.GetCapturedPart(), SCROLL_PART_NONE);
}

TEST_F(ListWidgetTest, APressTakenElsewhereIsNotTaken) {
  MoveTo(kBarX + 5, kLastArrowY);
  Left(true);
  Frame();
  g_Mouse->Lock();
  list.UpdateScrollBar();
  EXPECT_EQ(list.GetScrollPos(), 0);
  EXPECT_EQ(list.GetCapturedPart(), SCROLL_PART_NONE);
  Left(false);
  Frame();
  // The bar locks the press it takes.
  Left(true);
  Frame();
  list.UpdateScrollBar();
  EXPECT_EQ(list.GetScrollPos(), 1);
  EXPECT_FALSE(g_Mouse->LeftPressed());
  Left(false);
}

TEST_F(ListWidgetTest, AHorizontalBarSwapsTheAxes) {
  list.SetHorizontal(true);
  // Its last arrow lies to the right: x 644-659, y 100-115.
  EXPECT_EQ(Hold(650, kBarY + 5, 1).back(), 1);
  EXPECT_EQ(Hold(kBarX + 5, kLastArrowY, 1).back(), 1) << "where a vertical bar's arrow would be";
  EXPECT_EQ(Hold(kBarX + 5, kBarY + 5, 1).back(), 0);
  // Drag the thumb (offset 0, x 516-531) to the right.
  EXPECT_EQ(Step(520, kBarY + 5, true), 0);
  EXPECT_EQ(Step(520 + 56, kBarY + 300, true), 56);
  Step(520 + 56, kBarY + 300, false);
}

TEST_F(ListWidgetTest, ATrackNoLongerThanTheThumbKeepsThePositionAtTheMinimum) {
  list.SetBarGeometry(16, 16, 16, 16);  // track 116-131, all thumb
  list.SetRange(3, 40);
  ASSERT_TRUE(list.SetBarEnabled(true));
  EXPECT_EQ(list.GetScrollPos(), 3);
  MoveTo(kBarX + 5, 120);
  Frame();
  EXPECT_EQ(list.HitTestScrollBar(), SCROLL_PART_THUMB);
  EXPECT_EQ(Step(kBarX + 5, 120, true), 3);
  EXPECT_EQ(Step(kBarX + 5, 300, true), 3);
  EXPECT_EQ(list.GetThumbOffset(), 0);
  Step(kBarX + 5, 300, false);
  // A thumb longer than its track is as safe.
  list.SetBarGeometry(16, 16, 40, 16);
  EXPECT_EQ(Step(kBarX + 5, 120, true), 3);
  EXPECT_EQ(Step(kBarX + 5, 500, true), 3);
  Step(kBarX + 5, 500, false);
}

TEST_F(ListWidgetTest, ABarWithoutARangeCannotBeEnabled) {
  struct Case {
    int minimum, maximum;
    bool enabled;
  };
  const Case cases[] = {{0, 0, false}, {5, 4, false}, {-3, -2, true}, {0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
    TestList fresh;
    fresh.SetRange(c.minimum, c.maximum);
    EXPECT_EQ(fresh.SetBarEnabled(true), c.enabled);
    EXPECT_EQ(fresh.IsBarEnabled(), c.enabled);
    MoveTo(kBarX + 5, 150);
    Frame();
    fresh.SetPosition(kBarX, kBarY);
    fresh.HitTestScrollBar();  // no division by an empty range
    fresh.UpdateScrollBar();
  }
  // A range emptied while enabled disables the bar.
  list.SetRange(7, 7);
  EXPECT_FALSE(list.IsBarEnabled());
  EXPECT_EQ(list.GetScrollPos(), 0);
  EXPECT_EQ(Hold(kBarX + 5, kLastArrowY, 1).back(), 0);
}

}  // namespace
