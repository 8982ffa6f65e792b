/*
 * Fills a DuelSetupRecord for the chosen mode and keeps the score of its match. setup_duel takes
 * the clock, random numbers and replay header from DuelSetupSources, so it reads nothing from the
 * system itself. A match starts with SETUP_MATCH, and each finished duel goes through
 * update_match_record before SETUP_MATCH_NEXT_ROUND moves the count on, because the result is
 * stored at the current count.
 */
#include "engine/flow/duel_setup.h"

namespace engine {

namespace {

// The count starts at 1 because it includes the duel about to be played; results go to index
// duel_count - 1.
void reset_match(DuelSetupRecord& setup) { setup.match = MatchRecord{MATCH_NONE, {}, 1}; }

void live_duel(DuelSetupRecord& setup, int local_side, const DuelSetupSources& sources) {
  setup.local_side = local_side;
  setup.seed = sources.now_seconds;
}

int random_side(const DuelSetupSources& sources) { return sources.rand_below ? sources.rand_below(2) & 1 : 0; }

}  // namespace

int setup_duel(DuelSetupRecord& setup, int mode, const DuelSetupSources& sources) {
  setup.mode = mode;
  setup.version = sources.edition_version;
  switch (mode) {
    case SETUP_SINGLE:
    case SETUP_MATCH:
      reset_match(setup);
      live_duel(setup, 1, sources);
      return 0;
    case SETUP_MATCH_NEXT_ROUND:
      // The record holds three duels at most.
      if (setup.match.duel_count < setup.match.duel_results.size()) ++setup.match.duel_count;
      // The next round is a step of a match, not a mode to stay in: the mode predicates must see
      // SETUP_MATCH.
      setup.mode = SETUP_MATCH;
      live_duel(setup, 1, sources);
      return 0;
    case SETUP_LAN:
      reset_match(setup);
      live_duel(setup, sources.lan_host ? 1 : 0, sources);
      // Two machines must not be able to guess each other's seed from the
      // clock, nor start two duels on the same one.
      setup.seed = sources.lan_host ? sources.random_seed : 0;
      return 0;
    case SETUP_REPLAY_FILE:
    case SETUP_REPLAY_5:
    case SETUP_TUTORIAL:
      // With no header read, the record keeps its old sides and seed and has the edition's
      // version.
      if (sources.replay) {
        setup.version = sources.replay->version;
        setup.local_side = sources.replay->local_side & 1;
        setup.first_player = sources.replay->first_player & 1;
        setup.seed = sources.replay->seed;
      }
      return 0;
    case SETUP_TWO_CPU:
      reset_match(setup);
      // The local side is drawn before the first player; swapping the draws would change both for
      // the same random numbers.
      live_duel(setup, random_side(sources), sources);
      setup.first_player = random_side(sources);
      return 0;
    default:
      return kSetupBadMode;
  }
}

void update_match_record(DuelSetupRecord& setup, int result) {
  if (!duel_mode_records_rounds(setup.mode)) return;
  MatchRecord& m = setup.match;
  if (m.duel_count == 0 || m.duel_count > m.duel_results.size()) return;
  m.duel_results[m.duel_count - 1] = static_cast<u8>(result);
  if (!is_match_duel(setup.mode)) {
    m.result = static_cast<u32>(result);
    return;
  }
  // Wins minus losses: 1, 1 gives 2 and decides the match early, while 3, 3, 1 gives 1 and is
  // decided only by the third duel.
  int lead = 0;
  for (int i = 0; i < m.duel_count; ++i) {
    const int r = m.duel_results[i] & 3;
    lead += r == MATCH_WON ? 1 : r == MATCH_LOST ? -1 : 0;
  }
  if (lead >= 2) {
    m.result = MATCH_WON;
  } else if (lead <= -2) {
    m.result = MATCH_LOST;
  } else if (m.duel_count == 3) {
    m.result = lead > 0 ? MATCH_WON : lead < 0 ? MATCH_LOST : MATCH_DRAW;
  }
}

}  // namespace engine
