/*
 * Finds the built data tree on the host and hands it to tests as a program path or a list of
 * scripts. One lookup of the environment, falling back to "data" under the working folder, feeds
 * both the listing and the base-directory scope.
 */
#include "display/testing/generated_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/files/paths.h"
#include "platform/os/files.h"

namespace picturetest {

namespace {

std::filesystem::path HostDataFolder() {
  const char* data = std::getenv("ZANTRI_DATA_DIR");
  std::error_code error;
  const auto absolute = std::filesystem::absolute(data != nullptr ? data : "data", error);
  return error ? std::filesystem::path() : absolute.lexically_normal();
}

}  // namespace

std::string GeneratedDataFolder() {
  const auto folder = HostDataFolder();
  if (folder.empty()) return {};
  return os::ToProgramPath(folder.string()).value_or("");
}

std::vector<std::string> LooseLayoutScripts() {
  const auto root = HostDataFolder();
  std::vector<std::string> scripts;
  std::error_code error;
  // A folder that cannot be opened sets the error at once and gives an empty list; an error midway
  // ends the walk with the scripts found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(root / "Vask", error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".txt") {
      scripts.push_back(it->path().lexically_relative(root).generic_string());
    }
  }
  // Directory iteration has no specified order, so sorting keeps the list stable between runs.
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

ScopedDataBaseDirectory::ScopedDataBaseDirectory() : previous_(GetBaseDirectory()) {
  SetBaseDirectory(GeneratedDataFolder());
}

ScopedDataBaseDirectory::~ScopedDataBaseDirectory() { SetBaseDirectory(previous_); }

}  // namespace picturetest
