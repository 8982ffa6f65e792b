/*
 * Builds the card tables' file names and reads their bytes. Both the size query and the reader
 * first resolve a relative path through card_data_program_path, which uses one process-wide data
 * folder, so changing that folder redirects later calls. An empty resolved path means failure, and
 * both turn it into nullopt.
 */
#include "engine/cards/card_files.h"

#include <algorithm>
#include <cstdlib>

#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/os/files.h"

namespace {

// A host folder the tables are read from instead of the base directory (the
// tools and tests name one; ZANTRI_DATA_DIR gives the default).
std::string& data_folder() {
  // Runs once, on first use; later changes to the environment variable go unnoticed, and
  // card_set_data_folder overwrites the value.
  static std::string folder = [] {
    const char* env = std::getenv("ZANTRI_DATA_DIR");
    return std::string(env ? env : "");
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

const std::string& card_data_folder() { return data_folder(); }

std::uint32_t card_table_max_bytes(std::string_view fileName) {
  // Only the part after the last slash is compared, so "Vask/bin#/CARD_NameENG.bin" matches as
  // "CARD_NameENG.bin" and yields 64 * 4096 = 262144 bytes.
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  for (std::size_t i = 0; i < kFixedTableNames.size(); ++i) {
    if (fileName == std::string(kFixedTableNames[i]) + ".bin") return kFixedTableMaxBytes[i];
  }
  for (std::size_t i = 0; i < kLanguageTableNames.size(); ++i) {
    for (std::string_view suffix : kLanguageSuffixes) {
      if (fileName == std::string(kLanguageTableNames[i]) + std::string(suffix) + ".bin") {
        return kLanguageTableMaxBytes[i];
      }
    }
  }
  // A language table name without a suffix also ends here, since the loop above compares suffixed
  // names only.
  return kCardTextsMaxBytes;
}

std::string card_data_program_path(const std::string& path) {
  if (data_folder().empty()) return NormalizePath(path);
  const auto folder = os::ToProgramPath(data_folder());
  // Returned rather than falling back to the base directory, so an unreachable folder reads as a
  // missing file.
  if (!folder) return {};
  std::string joined = *folder + "\\" + path;
  std::replace(joined.begin(), joined.end(), '/', '\\');
  return NormalizePath(joined);
}

std::optional<std::uint64_t> card_data_file_size(const std::string& path) {
  const std::string programPath = card_data_program_path(path);
  if (programPath.empty()) return std::nullopt;
  return os::FileSize(programPath);
}

// Through the file stream, so the tables may also sit in an archive or be scrambled.
std::optional<std::vector<std::uint8_t>> card_read_data_file(const std::string& path) {
  const std::string programPath = card_data_program_path(path);
  if (programPath.empty()) return std::nullopt;
  CFileStream stream;
  // The limit must be set before loading so that it applies to this file.
  stream.SetSizeLimit(card_table_max_bytes(path));
  if (stream.OpenAndLoad(programPath) != 0) return std::nullopt;
  const std::uint8_t* data = stream.GetData();
  return std::vector<std::uint8_t>(data, data + stream.GetSize());
}
