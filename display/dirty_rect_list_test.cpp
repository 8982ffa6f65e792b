/*
 * Runs a table of rectangle lists through Add, AddExclusion and Optimise, then checks how ties are
 * settled and how the room grows. Results are compared in order, so the cases also pin down which
 * slot a merged or moved rectangle ends up in.
 */
#include "display/dirty_rect_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One case: `added` goes in with `max` as the limit of each Add, then the exclusions, and Optimise
// runs if asked. Without it the exclusions would have no effect on the rectangles.
struct DirtyCase {
  const char* name;
  std::vector<Rect> added;
  int max;
  std::vector<Rect> exclusions;
  bool optimise;
  std::vector<Rect> expected;
};

TEST(DirtyRectList, MergesAndCutsAsItShould) {
  const DirtyCase cases[] = {
      {"six into five merges the pair that grows least",
       {{0, 0, 10, 10}, {500, 500, 510, 510}, {300, 0, 310, 10}, {0, 300, 10, 310}, {700, 700, 710, 710},
        {10, 0, 20, 10}},
       5,
       {},
       false,
       {{0, 0, 20, 10}, {500, 500, 510, 510}, {300, 0, 310, 10}, {0, 300, 10, 310}, {700, 700, 710, 710}}},
      {"the same rectangle twice with room for one", {{3, 4, 5, 6}, {3, 4, 5, 6}}, 1, {}, false, {{3, 4, 5, 6}}},
      {"rectangles inside one listed add nothing, with room to spare",
       {{0, 0, 100, 50}, {10, 10, 20, 20}, {0, 0, 100, 50}, {200, 0, 210, 10}, {95, 40, 100, 50}},
       5,
       {},
       false,
       {{0, 0, 100, 50}, {200, 0, 210, 10}}},
      {"overlapping rectangles merge for free", {{0, 0, 10, 10}, {5, 0, 15, 10}}, 5, {}, true, {{0, 0, 15, 10}}},
      {"an exclusion inside leaves four pieces",
       {{0, 0, 100, 100}},
       5,
       {{20, 20, 40, 40}},
       true,
       {{0, 0, 100, 20}, {0, 20, 20, 40}, {40, 20, 100, 40}, {0, 40, 100, 100}}},
      {"an exclusion reaching below leaves three",
       {{0, 0, 100, 100}},
       5,
       {{20, 20, 40, 200}},
       true,
       {{0, 0, 100, 20}, {0, 20, 20, 100}, {40, 20, 100, 100}}},
      {"an exclusion over everything leaves nothing", {{10, 10, 50, 50}}, 5, {{0, 0, 60, 60}}, true, {}},
  };
  for (const DirtyCase& c : cases) {
    CDirtyRectList list(5);
    for (const Rect& r : c.added) list.Add(r.left, r.top, r.right, r.bottom, c.max);
    for (const Rect& e : c.exclusions) list.AddExclusion(e.left, e.top, e.right, e.bottom);
    if (c.optimise) list.Optimise();
    const std::vector<Rect> got(list.Rects().begin(), list.Rects().end());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(DirtyRectList, TiesGoToTheFirstPairAndAddGrowsTheRoom) {
  // Starts with room for one, so the first Add with a limit of 2 already has to grow the arrays.
  CDirtyRectList list(1);
  // Three equal gaps: the pair (0, 1) is found first and merged; the last
  // rectangle takes the freed place.
  list.Add(0, 0, 10, 10, 2);
  list.Add(20, 0, 30, 10, 2);
  // Joining neighbours costs 300 - 100 - 100 = 100 for (0, 1) and likewise for (1, 2), while (0,
  // 2) costs 500 - 200 = 300. The first of the two equal pairs wins.
  list.Add(40, 0, 50, 10, 2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Rects()[0], (Rect{0, 0, 30, 10}));
  EXPECT_EQ(list.Rects()[1], (Rect{40, 0, 50, 10}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // A limit of 8 grows the room again, and all eight stay apart because the count never passes the
  // limit.
  for (int i = 0; i < 8; ++i) list.Add(i * 100, 0, i * 100 + 10, 10, 8);
  EXPECT_EQ(list.Count(), 8);
}

}  // namespace
