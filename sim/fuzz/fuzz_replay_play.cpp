// Fuzz target: a replay file read as the game reads it and its duel played
// through the engine over the real card tables, the board checked after
// every event. The engine may refuse an event (the duel ends with a fault)
// but never breaks the board.
#include <algorithm>

#include "platform/os/fuzz/fuzz_target.h"
#include "shell/save/replay_file.h"
#include "sim/fuzz/replay_fuzz.h"

namespace {

using namespace duel_fuzz;

constexpr InstallStamp kStamp = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kMaxTicks = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoadCards();
  KeepAllDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive(duel_sim::cards(), rules, slots);
  archive.Archive().Clear();
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t b = data[i];
    archive.Archive().TransferByte(b);
  }
  archive.Archive().SetReadMode(0);
  ReplayHeader header{};
  if (archive.TransferReplay(true, kStamp, header) != kSaveOk) return 0;

  duel_sim::ReplayStart start;
  start.local_player = static_cast<int>(header.local_side);
  start.first_player = static_cast<int>(header.first_player);
  start.decks[header.local_side] = slots[0];
  start.decks[1 - header.local_side] = slots[1];
  start.seed = header.random_seed;
  start.version = static_cast<std::uint16_t>(std::min<std::uint32_t>(header.format_version, 0xFFFF));
  const std::string broken = duel_sim::play_replay_log(start, archive.ReplayLog(), kMaxTicks);
  Check(broken.empty(), broken);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  // Duels of the simulator written by the game's own replay writer.
  LoadCards();
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint32_t seed : {3u, 8u}) {
    duel_sim::SimOptions options;
    options.seed = seed;
    options.decks[0] = options.decks[1] = duel_sim::test_deck(duel_sim::cards());
    options.max_ticks = 20000;
    const duel_sim::DuelReport report = duel_sim::run_duel(options);
    KeepAllDeckRules rules;
    DeckSlots slots = {options.decks[0], options.decks[1]};
    SaveArchive archive(duel_sim::cards(), rules, slots);
    for (const engine::DuelEvent& event : report.log) archive.AppendReplayRecord(event);
    ReplayHeader header{};
    header.first_player = seed & 1;
    header.random_seed = seed;
    archive.Archive().Clear();
    if (archive.TransferReplay(false, kStamp, header) != kSaveOk) std::abort();
    seeds.push_back(archive.Archive().GetBytes());
  }
  return seeds;
}
