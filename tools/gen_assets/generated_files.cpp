/*
 * Turns generated content into files on disk and reads authored text sources back in. Layout
 * scripts are built and linted in memory, so faults can be found before anything is written.
 * Writing goes through WriteFile, which records each path in one program-wide list that
 * TakeWrittenFiles hands over and empties. Failures are added to the caller's error list with the
 * path in front.
 */
#include "tools/gen_assets/generated_files.h"

#include <algorithm>
#include <utility>

#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/os/files.h"

std::vector<std::uint8_t> LayoutScriptBytes(const std::vector<ScriptEntry>& entries) {
  std::string text;
  for (const ScriptEntry& entry : entries) {
    text += entry.name;
    // Tests whether a number is present, not its value, so a 0 is written too.
    if (entry.number) text += " " + std::to_string(*entry.number);
    text += "\r\n";
  }
  return {text.begin(), text.end()};
}

std::vector<LintMessage> LintScriptInMemory(const std::vector<std::uint8_t>& script,
                                            const std::set<std::string>& namesBeside) {
  const std::string_view bytes(reinterpret_cast<const char*>(script.data()), script.size());
  return LintLayoutText(bytes, [&](const std::string& name) { return namesBeside.contains(name); });
}

// Numbers lines from 1 and keeps empty ones: "a\r\n\nb" gives "a", "" and "b" as 1 to 3. A final
// newline adds no further line.
std::vector<SourceLine> SourceLines(std::string_view text) {
  std::vector<SourceLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({static_cast<int>(lines.size()) + 1, line});
    at = end + 1;
  }
  return lines;
}

std::optional<std::string> ReadSourceFile(const std::string& path, std::vector<std::string>* errors) {
  CFileStream stream;
  std::vector<std::uint8_t> bytes;
  if (stream.LoadToVector(path, bytes) != kStreamOk) {
    errors->push_back(path + ": cannot be read");
    return std::nullopt;
  }
  return std::string(bytes.begin(), bytes.end());
}

// "data" and "Vask/y" give "data\Vask\y"; an empty folder adds no leading separator.
std::string JoinProgramPath(std::string_view folder, std::string_view relative) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += relative;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

namespace {

std::vector<std::string>& WrittenFiles() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

std::vector<std::string> TakeWrittenFiles() { return std::exchange(WrittenFiles(), {}); }

void NoteWrittenFile(const std::string& path) { WrittenFiles().push_back(path); }

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::vector<std::string>* errors) {
  // Noted before the attempt, so the list also holds paths whose write failed.
  NoteWrittenFile(path);
  std::string parent = path;
  RemoveLastPathComponent(parent);
  if (!os::CreateFolder(parent) || !os::WriteFileAtomically(path, bytes)) {
    errors->push_back(path + ": cannot be written");
    return false;
  }
  return true;
}

bool WriteFilesBelow(const std::string& folder, const std::vector<GeneratedFile>& files,
                     std::vector<std::string>* errors) {
  for (const GeneratedFile& file : files) {
    // Stops at the first failure; files already written stay.
    if (!WriteFile(JoinProgramPath(folder, file.path), file.bytes, errors)) return false;
  }
  return true;
}
