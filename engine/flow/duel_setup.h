// The values a duel is set up with before the duel screen starts the engine
// (setup mode, version, local side, first player, seed), the mode predicates
// the engine and the screens ask, and the record of a best-of-three match.
// Loading the decks and replay files belongs to the shell; what it read comes
// in through DuelSetupSources.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "engine/state/duel_records.h"

namespace engine {

// Duel results of the match record, from the local side.
enum : u8 { MATCH_NONE = 0, MATCH_WON = 1, MATCH_LOST = 2, MATCH_DRAW = 3 };

struct MatchRecord {
  u32 result = MATCH_NONE;
  std::array<u8, 3> duel_results{};
  u8 duel_count = 0;

  friend bool operator==(const MatchRecord&, const MatchRecord&) = default;
};

struct DuelSetupRecord {
  int mode = SETUP_SINGLE;
  int version = 0;
  int local_side = 0;
  int first_player = 0;
  u32 seed = 0;
  MatchRecord match{};
};

// What a replay file's header gives (modes 4 to 6).
struct ReplaySetup {
  int version = 0;
  int local_side = 0;
  int first_player = 0;
  u32 seed = 0;
};

struct DuelSetupSources {
  int edition_version = 0;  // 1100 + 100 x the opponent character
  u32 now_seconds = 0;      // the clock, for the seed of a live duel
  // A number from the system's random source: the seed the host of a LAN
  // duel makes (the joiner's comes from the host in the handshake).
  u32 random_seed = 0;
  bool lan_host = false;
  std::optional<ReplaySetup> replay;  // the header read, modes 4 to 6
  // duel_rand_below: a number in 0..n-1 (mode 7); none: 0.
  std::function<int(int)> rand_below;
};

inline constexpr int kSetupBadMode = -1;

// Sets the record up for a mode; 0 on success, kSetupBadMode for a mode
// outside 0-7 (the record keeps only the new mode and version then).
int setup_duel(DuelSetupRecord& setup, int mode, const DuelSetupSources& sources);

// The duel result (1 won, 2 lost, 3 draw; 0 none) of the duel that ended.
void update_match_record(DuelSetupRecord& setup, int result);

constexpr bool duel_mode_records_rounds(int mode) { return mode == SETUP_SINGLE || mode == SETUP_MATCH || mode == SETUP_LAN; }
constexpr bool is_match_duel(int mode) { return mode == SETUP_MATCH; }
constexpr bool is_lan_duel(int mode) { return mode == SETUP_LAN; }
constexpr bool is_auto_duel(int mode) { return mode == SETUP_REPLAY_5 || mode == SETUP_TWO_CPU; }
constexpr bool is_tutorial_duel(int mode) { return mode == SETUP_TUTORIAL; }

}  // namespace engine
