// Fuzz target: the list of the installed files, read as the start reads it;
// what it takes is written back the same, and names only files below the
// folder it covers.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/installed_files.h"
#include "platform/os/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto files = ParseInstalledList(text);
  if (!files) return 0;
  for (const InstalledFile& file : *files) {
    if (!file.path.starts_with(kInstalledFolder) || file.path.find("..") != std::string::npos) std::abort();
  }
  if (ParseInstalledList(FormatInstalledList(*files)) != files) std::abort();
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const std::string list =
      "31 8f0a2c6d11e0b9a4 Vask/y/title/title.txt\n4464 00000000000000ab Vask/bin#/CARD_Prop.bin\n";
  return {std::vector<std::uint8_t>(list.begin(), list.end())};
}
