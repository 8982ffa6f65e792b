/*
 * Checks what setup_duel writes for the modes and how update_match_record turns duel results into
 * a match result. The sources are built by hand with a fixed clock and scripted draws, so each
 * expected value can be told apart by where it came from. Match tests follow the order of play:
 * set up, record the result, then set up the next round.
 */
#include "engine/flow/duel_setup.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The clock value 777 and version 1300 are markers: finding them in the record shows that it was
// filled from these sources.
DuelSetupSources live(u32 now = 777, bool host = false) {
  DuelSetupSources s;
  s.edition_version = 1300;
  s.now_seconds = now;
  s.lan_host = host;
  return s;
}

TEST(DuelSetup, ValuesOfEveryMode) {
  struct Case {
    int mode;
    int mode_after;
    int local_side;
    bool host;
    u32 seed;
  };
  // A LAN duel's seed is the host's draw from the system's random source,
  // never the clock; the joiner waits for the host's.
  const Case cases[] = {{SETUP_SINGLE, SETUP_SINGLE, 1, false, 777}, {SETUP_MATCH, SETUP_MATCH, 1, false, 777},
                        {SETUP_MATCH_NEXT_ROUND, SETUP_MATCH, 1, false, 777}, {SETUP_LAN, SETUP_LAN, 1, true, 0x5EED},
                        {SETUP_LAN, SETUP_LAN, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DuelSetupRecord setup;
    DuelSetupSources sources = live(777, c.host);
    // Set for every case, so the 777 expected of the other modes also proves that they do not take
    // the random seed.
    sources.random_seed = 0x5EED;
    EXPECT_EQ(setup_duel(setup, c.mode, sources), 0);
    EXPECT_EQ(setup.mode, c.mode_after);
    EXPECT_EQ(setup.local_side, c.local_side);
    EXPECT_EQ(setup.seed, c.seed);
    EXPECT_EQ(setup.version, 1300);
  }
}

TEST(DuelSetup, ReplayModesTakeTheHeadersValues) {
  for (int mode : {SETUP_REPLAY_FILE, SETUP_REPLAY_5, SETUP_TUTORIAL}) {
    DuelSetupRecord setup;
    DuelSetupSources s = live();
    // Every value differs from the record's defaults and from live(), so a field that was not
    // copied from the header shows up.
    s.replay = ReplaySetup{900, 1, 1, 4242};
    EXPECT_EQ(setup_duel(setup, mode, s), 0);
    EXPECT_EQ(setup.version, 900);
    EXPECT_EQ(setup.local_side, 1);
    EXPECT_EQ(setup.first_player, 1);
    EXPECT_EQ(setup.seed, 4242u);
  }
}

TEST(DuelSetup, TwoCpuDecksDrawTheSidesAndResetTheMatch) {
  DuelSetupRecord setup;
  // A leftover count from an earlier match, which the reset has to bring back to 1.
  setup.match.duel_count = 3;
  DuelSetupSources s = live();
  // The draws differ so that the order shows: the first one is the local side, the second the
  // first player.
  std::vector<int> draws = {1, 0};
  s.rand_below = [&](int n) {
    EXPECT_EQ(n, 2);
    const int v = draws.front();
    draws.erase(draws.begin());
    return v;
  };
  EXPECT_EQ(setup_duel(setup, SETUP_TWO_CPU, s), 0);
  EXPECT_EQ(setup.local_side, 1);
  EXPECT_EQ(setup.first_player, 0);
  EXPECT_EQ(setup.match.duel_count, 1);
}

TEST(DuelSetup, AModeAbove7Fails) {
  DuelSetupRecord setup;
  // A marker that must survive, since a bad mode returns before the seed is touched.
  setup.seed = 5;
  EXPECT_EQ(setup_duel(setup, 8, live()), kSetupBadMode);
  EXPECT_EQ(setup.seed, 5u);
}

TEST(DuelSetup, ModePredicates) {
  for (int mode = 0; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(duel_mode_records_rounds(mode), mode == 0 || mode == 1 || mode == 3);
    EXPECT_EQ(is_match_duel(mode), mode == 1);
    EXPECT_EQ(is_lan_duel(mode), mode == 3);
    EXPECT_EQ(is_auto_duel(mode), mode == 5 || mode == 7);
    EXPECT_EQ(is_tutorial_duel(mode), mode == 6);
  }
}

// Plays a match: the duel results in order; returns the match result.
u32 match_of(std::initializer_list<int> results) {
  DuelSetupRecord setup;
  setup_duel(setup, SETUP_MATCH, live());
  bool first = true;
  for (int r : results) {
    // The first duel already counts from the match setup, so the next-round step runs only before
    // the later ones.
    if (!first) setup_duel(setup, SETUP_MATCH_NEXT_ROUND, live());
    first = false;
    update_match_record(setup, r);
  }
  return setup.match.result;
}

TEST(DuelSetup, BestOfThree) {
  EXPECT_EQ(match_of({1, 1}), MATCH_WON);
  EXPECT_EQ(match_of({2, 2}), MATCH_LOST);
  // One win each leaves a lead of 0 after two duels, so the match stays open; a draw as the third
  // duel then makes the match a draw.
  EXPECT_EQ(match_of({1, 2}), MATCH_NONE);
  EXPECT_EQ(match_of({1, 2, 3}), MATCH_DRAW);
  EXPECT_EQ(match_of({3, 3, 1}), MATCH_WON);
  EXPECT_EQ(match_of({2, 3, 3}), MATCH_LOST);
}

TEST(DuelSetup, MatchRecordNeverPassesThreeDuels) {
  DuelSetupRecord setup;
  setup_duel(setup, SETUP_MATCH, live());
  // Five rounds for three places: from the fourth on the count stays at 3, and each result
  // overwrites the third one.
  for (int i = 0; i < 5; ++i) {
    update_match_record(setup, 1 + (i & 1));
    setup_duel(setup, SETUP_MATCH_NEXT_ROUND, live());
  }
  EXPECT_EQ(setup.match.duel_count, 3);
}

TEST(DuelSetup, OnlyRecordingModesKeepResults) {
  DuelSetupRecord setup;
  setup_duel(setup, SETUP_SINGLE, live());
  update_match_record(setup, 2);
  EXPECT_EQ(setup.match.result, MATCH_LOST);
  setup_duel(setup, SETUP_TWO_CPU, live());
  update_match_record(setup, 1);
  // The new setup wiped the earlier loss, and the win was not stored because the two-CPU mode
  // records no rounds.
  EXPECT_EQ(setup.match.result, MATCH_NONE);
}

}  // namespace
}  // namespace engine
