// The LAN pair check of duel_sim --lan at length: 2,000 seeds of random
// decks, each side pair on its own share of them (the random-legal pair, the
// longest, in two halves), both machines over the in-memory session kept
// equal event by event and each log replayed to its boards.
#include <gtest/gtest.h>

#include "sim/lan_seeds.h"

namespace duel_sim {
namespace {

constexpr std::uint32_t kSeedsPerPair = 500;

TEST(LanPairSoak, RandomAgainstRandomFirstHalf) {
  play_lan_seeds(Side::Random, Side::Random, 1, kSeedsPerPair / 2, lan_pair_in_memory);
}

TEST(LanPairSoak, RandomAgainstRandomSecondHalf) {
  play_lan_seeds(Side::Random, Side::Random, 1 + kSeedsPerPair / 2, kSeedsPerPair / 2, lan_pair_in_memory);
}

TEST(LanPairSoak, CpuAgainstCpu) {
  play_lan_seeds(Side::Cpu, Side::Cpu, 1 + kSeedsPerPair, kSeedsPerPair, lan_pair_in_memory);
}

TEST(LanPairSoak, RandomAgainstCpu) {
  play_lan_seeds(Side::Random, Side::Cpu, 1 + 2 * kSeedsPerPair, kSeedsPerPair, lan_pair_in_memory);
}

TEST(LanPairSoak, CpuAgainstRandom) {
  play_lan_seeds(Side::Cpu, Side::Random, 1 + 3 * kSeedsPerPair, kSeedsPerPair, lan_pair_in_memory);
}

}  // namespace
}  // namespace duel_sim
