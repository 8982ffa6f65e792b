// Before a duel scene is built, the screen that starts a duel calls SetupDuel
// with a duel setup mode (0-7) and a file path: the two decks (or a replay
// file) are loaded into the deck slots and the setup record gets the mode,
// the version, the local side, the first player and the seed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/flow/duel_setup.h"
#include "shell/save/save_archive.h"

class Mt19937;

namespace duel_screen {

// What SetupDuel reads and fills; the game object makes one over its members.
struct DuelSetupContext {
  SaveArchive* archive = nullptr;
  DeckSlots* slots = nullptr;
  engine::DuelSetupRecord* setup = nullptr;
  InstallStamp ownStamp{};
  // The player's own deck file ("deck.vdc" in the common folder).
  std::string ownDeckPath;
  // The system file in memory is another installation's (a trunk import not
  // yet reloaded): the LAN duel keeps the deck already in slot 0.
  bool systemFileForeign = false;
  bool lanHost = false;
  // The host's seed of a LAN duel, from the system's random source.
  std::uint32_t lanSeed = 0;
  int editionVersion = 0;
  std::uint32_t nowSeconds = 0;
  // The duel's generator (mode 7's sides): a number in 0..n-1.
  std::function<int(int)> randBelow;
  // Mode 7's first deck: the save block's CPU level (a signed byte) and full
  // mode, and the shell's generator.
  int cpuLevel = 1;
  int fullMode = 0;
  Mt19937* random = nullptr;
};

// 0, or the failing file operation's result (10 or 11 of the deck reader, a
// replay reader's code). A mode above 7 stores the mode and version and
// answers 0 with nothing else done.
int SetupDuel(DuelSetupContext& context, int mode, std::string_view path);

// The CPU deck for the player's CPU level (cpu level and full mode of the
// save block), picked with the shell's generator: "Vask/y/file/CPU_nnn.vdc",
// or in full mode "Vask/y/file/FUL_<code>.vdc".
std::string GetCpuDeckPath(int cpuLevel, int fullMode, Mt19937& random);

// The LAN players' names (0 local, 1 remote), filled by the LAN connect scene.
using LanPlayerNames = std::array<std::string, 2>;
// The name, or "" for an empty one or an index other than 0 and 1.
std::string GetLanPlayerName(const LanPlayerNames& names, int index);
// The names of the LAN duel being started or played.
extern LanPlayerNames g_LanPlayerNames;

}  // namespace duel_screen
