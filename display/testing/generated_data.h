// The built data tree (ZANTRI_DATA_DIR) as the program's base directory, for
// tests that load the generated pictures through the game's own loaders.
#pragma once

#include <string>
#include <vector>

namespace picturetest {

// The data folder as a program path; empty when it cannot be found.
std::string GeneratedDataFolder();

// Every layout script that lies as a plain file below the folder's "Vask",
// relative to the data folder ("Vask/y/check/check.txt").
std::vector<std::string> LooseLayoutScripts();

// The layout scripts of the card pictures, which are members of archives.
inline constexpr const char* kCardListScripts[] = {"Vask/card/list_card.txt", "Vask/mini/list_card.txt"};

// Makes the data folder the base directory for its lifetime.
class ScopedDataBaseDirectory {
 public:
  ScopedDataBaseDirectory();
  ~ScopedDataBaseDirectory();
  ScopedDataBaseDirectory(const ScopedDataBaseDirectory&) = delete;
  ScopedDataBaseDirectory& operator=(const ScopedDataBaseDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace picturetest
