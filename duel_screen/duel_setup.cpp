/*
 * Loads the two deck slots, or a replay log, and fills the setup record that a duel starts from.
 * SetupDuel picks the steps by mode: engine::setup_duel fills the record from the sources
 * LiveSources gathers, and the archive reads the files. The live modes finish a successful setup
 * with an archive Reset, while the replay modes keep the log they have just read. GetCpuDeckPath
 * draws the first deck of a duel between two CPU sides.
 */
#include "duel_screen/duel_setup.h"

#include <algorithm>
#include <cstdio>

#include "data/full_deck_codes.h"
#include "platform/app/random.h"

namespace duel_screen {

namespace {

constexpr const char* kDeckFolder = "Vask/y/file/";

// The CPU deck numbers of levels 1 to 7, five a level.
constexpr std::array<std::array<int, 5>, 7> kCpuDeckRows = {{
    {0, 1, 2, 3, 4},
    {3, 4, 10, 11, 12},
    {10, 11, 12, 13, 14},
    {13, 14, 15, 20, 21},
    {20, 21, 22, 23, 24},
    {23, 24, 25, 26, 27},
    {25, 26, 27, 28, 29},
}};

int ReadOpponentDeck(DuelSetupContext& c, std::string_view path) {
  return c.archive->ReadDeckFile(SaveArchive::kOpponentDeck, path, false, c.ownStamp);
}

engine::DuelSetupSources LiveSources(const DuelSetupContext& c) {
  engine::DuelSetupSources sources;
  sources.edition_version = c.editionVersion;
  sources.now_seconds = c.nowSeconds;
  sources.lan_host = c.lanHost;
  sources.random_seed = c.lanSeed;
  sources.rand_below = c.randBelow;
  return sources;
}

}  // namespace

int SetupDuel(DuelSetupContext& c, int mode, std::string_view path) {
  engine::DuelSetupSources sources = LiveSources(c);
  engine::DuelSetupRecord& setup = *c.setup;
  switch (mode) {
    case engine::SETUP_SINGLE:
    case engine::SETUP_MATCH: {
      engine::setup_duel(setup, mode, sources);
      // The own deck comes first and its failure ends the setup at once, before the opponent's
      // deck is read, though the setup record is already filled.
      if (const int own = c.archive->LoadDeckFileChecked(c.ownDeckPath, c.ownStamp); own != 0) return own;
      // The result is held so that Reset runs even when the opponent's deck fails.
      const int result = ReadOpponentDeck(c, path);
      c.archive->Reset();
      return result;
    }
    case engine::SETUP_MATCH_NEXT_ROUND:
      engine::setup_duel(setup, mode, sources);
      c.archive->Reset();
      return 0;
    case engine::SETUP_LAN:
      engine::setup_duel(setup, mode, sources);
      if (!c.systemFileForeign) {
        if (const int own = c.archive->LoadDeckFileChecked(c.ownDeckPath, c.ownStamp); own != 0) return own;
      }
      c.archive->Reset();
      return 0;
    case engine::SETUP_REPLAY_FILE:
    case engine::SETUP_REPLAY_5:
    case engine::SETUP_TUTORIAL: {
      ReplayHeader header;
      // Replays recorded by other installations play too.
      const int result = c.archive->ReadReplayFile(path, true, c.ownStamp, header);
      // A failed read leaves the replay source unset, yet setup_duel below still runs and records
      // the mode. Masking with 1 keeps both sides to 0 or 1 whatever the file holds.
      if (result == 0) {
        sources.replay = engine::ReplaySetup{static_cast<int>(header.format_version),
                                             static_cast<int>(header.local_side & 1),
                                             static_cast<int>(header.first_player & 1), header.random_seed};
      }
      engine::setup_duel(setup, mode, sources);
      return result;
    }
    case engine::SETUP_TWO_CPU: {
      // setup_duel runs here only after both decks load, so the mode and version are stored first
      // for the early returns.
      setup.mode = mode;
      setup.version = c.editionVersion;
      const std::string cpuDeck = GetCpuDeckPath(c.cpuLevel, c.fullMode, *c.random);
      // Each read lands in slot 1, so the first deck is copied to slot 0 before the second read
      // overwrites it.
      const int first = ReadOpponentDeck(c, cpuDeck);
      (*c.slots)[0] = (*c.slots)[1];
      if (first != 0) return first;
      if (const int second = ReadOpponentDeck(c, path); second != 0) return second;
      engine::setup_duel(setup, mode, sources);
      c.archive->Reset();
      return 0;
    }
    default:
      setup.mode = mode;
      setup.version = c.editionVersion;
      return 0;
  }
}

std::string GetCpuDeckPath(int cpuLevel, int fullMode, Mt19937& random) {
  if (fullMode != 0) {
    const int level = std::clamp(cpuLevel + 2 * fullMode, kFullDeckLowestLevel,
                                 kFullDeckLowestLevel + static_cast<int>(kFullDeckCodes.size()) - 1);
    const auto row = static_cast<std::size_t>(level - kFullDeckLowestLevel);
    const auto pick = random.Next() % static_cast<std::uint32_t>(kFullDeckCodeCounts[row]);
    return std::string(kDeckFolder) + "FUL_" + std::string(kFullDeckCodes[row][pick]) + ".vdc";
  }
  const int level = std::clamp(cpuLevel, 1, static_cast<int>(kCpuDeckRows.size()));
  const auto& row = kCpuDeckRows[static_cast<std::size_t>(level - 1)];
  // Level 3 and a draw of 7 give 7 % 5 = 2, so deck number 12 and CPU_012.vdc.
  const int number = row[random.Next() % row.size()];
  char name[32];
  std::snprintf(name, sizeof name, "CPU_%03d.vdc", number);
  return std::string(kDeckFolder) + name;
}

LanPlayerNames g_LanPlayerNames;

std::string GetLanPlayerName(const LanPlayerNames& names, int index) {
  if (index != 0 && index != 1) return {};
  return names[static_cast<std::size_t>(index)];
}

}  // namespace duel_screen
