/*
 * Runs work in child processes and checks that its bytes come back while its side effects do not.
 * A failed child must be distinguishable from one that returned no bytes.
 */
#include "platform/os/child_work.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int g_counter = 0;

TEST(ChildWork, ReturnsTheBytesOfTheWorkAndLeavesThisProcessAsItWas) {
  const auto bytes = os::RunInChildProcess([] {
    // Changes the child's copy only; the parent still reads 0 below.
    g_counter = 42;
    std::vector<std::uint8_t> out(200000);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7);
    return out;
  });
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 200000u);
  EXPECT_EQ((*bytes)[12345], static_cast<std::uint8_t>(12345 * 7));
  EXPECT_EQ(g_counter, 0);
  // An empty result is still a result, not the nothing that stands for failure.
  EXPECT_EQ(os::RunInChildProcess([] { return std::vector<std::uint8_t>{}; }), std::vector<std::uint8_t>{});
}

TEST(ChildWork, ReportsWorkThatDidNotFinish) {
  EXPECT_FALSE(os::RunInChildProcess([]() -> std::vector<std::uint8_t> { throw 1; }));
  EXPECT_FALSE(os::RunInChildProcess([]() -> std::vector<std::uint8_t> { std::_Exit(3); }));
}

}  // namespace

namespace {

TEST(ChildWork, RunsSeveralAtOnceAndGivesEachItsOwnBytes) {
  std::vector<os::ChildWork> children(4);
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Length and fill value both depend on i, so bytes delivered to the wrong parent object would
    // show.
    ASSERT_TRUE(children[i].Start([i] { return std::vector<std::uint8_t>(100000 + i, static_cast<std::uint8_t>(i)); }));
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto bytes = children[i].Finish();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 100000 + i);
    EXPECT_EQ(bytes->back(), static_cast<std::uint8_t>(i));
  }
  EXPECT_FALSE(children[0].Finish());  // finished already
}

}  // namespace
