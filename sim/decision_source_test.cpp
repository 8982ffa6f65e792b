/*
 * Pins down the answer sources that stand in for a player: seeded random picks must repeat for a
 * seed and cover the options evenly, and a scripted list must be followed, clamped and recorded.
 */
#include "effects/decide/decision_source.h"

#include <gtest/gtest.h>

namespace effects {
namespace {

TEST(RandomLegalSource, TheSameSeedGivesTheSameAnswers) {
  RandomLegalSource a(42), b(42), c(43);
  std::vector<int> from_a, from_b, from_c;
  for (int i = 0; i < 64; ++i) {
    from_a.push_back(a.pick(Question::MainAction, 0, 7));
    from_b.push_back(b.pick(Question::MainAction, 0, 7));
    from_c.push_back(c.pick(Question::MainAction, 0, 7));
  }
  EXPECT_EQ(from_a, from_b);
  EXPECT_NE(from_a, from_c);
}

TEST(RandomLegalSource, PicksEveryOptionAndNothingOutside) {
  RandomLegalSource source(7);
  std::vector<int> hits(5);
  for (int i = 0; i < 5000; ++i) {
    // The last argument is the number of options, so a pick lies in 0 to 4 here.
    const int pick = source.pick(Question::HandCard, 1, 5);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 5);
    ++hits[static_cast<std::size_t>(pick)];
  }
  for (int h : hits) EXPECT_GT(h, 850);  // 1000 expected each
  // A single option leaves 0 as the one legal answer.
  EXPECT_EQ(source.pick(Question::HandCard, 1, 1), 0);
}

TEST(ScriptedSource, AnswersInOrderClampsAndFallsBackToTheFirstOption) {
  // Of these, 2 fits its four options, 9 drops to 2 of three, and -1 rises to 0.
  ScriptedSource source({2, 9, -1});
  EXPECT_EQ(source.pick(Question::MainAction, 0, 4), 2);
  EXPECT_EQ(source.pick(Question::ChainResponse, 1, 3), 2);  // past the options: the last
  EXPECT_EQ(source.pick(Question::HandCard, 0, 3), 0);
  EXPECT_EQ(source.pick(Question::Monster, 0, 3), 0);  // the script is used up
  // The record keeps the fourth question too, though the script had no entry for it.
  const std::vector<ScriptedSource::Asked> asked = {{Question::MainAction, 0, 4},
                                                    {Question::ChainResponse, 1, 3},
                                                    {Question::HandCard, 0, 3},
                                                    {Question::Monster, 0, 3}};
  EXPECT_EQ(source.asked, asked);
}

}  // namespace
}  // namespace effects
