#include "engine/cards/card_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string& data_folder() {
  static std::string folder = [] {
    const char* env = std::getenv("ZANTRI_DATA_DIR");
    return std::string(env ? env : ".");
  }();
  return folder;
}

}  // namespace

std::string card_fixed_table_path(FixedTable table) {
  return std::string(kCardTableFolder) + std::string(kFixedTableNames[static_cast<int>(table)]) + ".bin";
}

std::string card_language_table_path(LanguageTable table, int language) {
  std::string path = std::string(kCardTableFolder) + std::string(kLanguageTableNames[static_cast<int>(table)]);
  if (language >= 0 && language < LANG_COUNT) {
    path += kLanguageSuffixes[static_cast<std::size_t>(language)];
  }
  return path + ".bin";
}

void card_set_data_folder(std::string folder) { data_folder() = std::move(folder); }

std::optional<std::vector<std::uint8_t>> card_read_data_file(const std::string& path) {
  std::ifstream in(std::filesystem::path(data_folder()) / path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return std::nullopt;
  }
  return bytes;
}
