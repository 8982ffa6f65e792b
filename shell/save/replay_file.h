// The replay file (".vdr"): magic, installation stamp, the duel-start
// values, both decks and the replay log. SaveArchive reads and writes it.
#pragma once

#include <array>
#include <cstdint>

// The four bytes every replay file starts with.
inline constexpr std::array<std::uint8_t, 4> REPLAY_MAGIC = {'Z', 'N', 'R', 0};
// The version this program writes and the highest it reads: 1100 + 100 x the
// opponent character of this edition (2).
inline constexpr std::uint32_t REPLAY_VERSION = 1300;
// Versions up to this one carry no local side (it is then 0).
inline constexpr std::uint32_t kLastVersionWithoutLocalSide = 1000;

// The values a duel starts from.
struct ReplayHeader {
  std::uint32_t format_version = REPLAY_VERSION;
  std::uint32_t local_side = 0;    // 0 or 1: the side of the player at this program
  std::uint32_t first_player = 0;  // 0 or 1
  std::uint32_t random_seed = 0;

  friend bool operator==(const ReplayHeader&, const ReplayHeader&) = default;
};
