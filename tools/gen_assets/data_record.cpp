/*
 * Records the size and digest of files in the data tree, and later compares the tree with those
 * records. The writer and the readers share the installed-files format, and paths are kept
 * relative to the data folder, joined to it only for access. CheckRecordedSteps ties the parts
 * together: it looks for changed files step by step, rewrites witnesses when asked to repair, and
 * then looks for files that no record holds. That last search needs every record to be readable,
 * or files of a step still to run would be reported as strays.
 */
#include "tools/gen_assets/data_record.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/files/file_stream.h"
#include "platform/files/installed_files.h"
#include "platform/os/files.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/tool_paths.h"

namespace {

// Adds the file or every file below the folder (path below the data folder).
bool AddRecordedFiles(std::string_view dataFolder, const std::string& path, std::vector<InstalledFile>& files,
                      std::vector<std::string>* errors) {
  const std::string program = JoinProgramPath(dataFolder, path);
  if (os::FolderExists(program)) {
    const auto entries = os::ListFolder(program);
    if (!entries) {
      errors->push_back(program + ": the folder cannot be read");
      return false;
    }
    bool ok = true;
    for (const os::FolderEntry& entry : *entries) {
      // The call stands before "&& ok" so that it runs even after a failure: the other entries are
      // still visited, and all unreadable files are reported at once.
      ok = AddRecordedFiles(dataFolder, path + "/" + entry.name, files, errors) && ok;
    }
    return ok;
  }
  const auto size = os::FileSize(program);
  const auto digest = WholeFileDigest(program);
  if (!size || !digest) {
    errors->push_back(program + ": cannot be read for the build's record");
    return false;
  }
  files.push_back({path, *size, *digest});
  return true;
}

// An empty file gives an empty string, and only a failed read gives nothing. ReadRecordedPaths
// depends on the difference.
std::optional<std::string> ReadWhole(const std::string& path) {
  CFileStream stream;
  std::vector<std::uint8_t> bytes;
  if (stream.LoadToVector(path, bytes) != kStreamOk) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

// The files below the folder (path below the data folder) that `recorded`
// does not hold.
bool AddUnrecordedFiles(std::string_view dataFolder, const std::string& folder, const std::set<std::string>& recorded,
                        std::vector<std::string>& unrecorded) {
  const auto entries = os::ListFolder(JoinProgramPath(dataFolder, folder));
  if (!entries) return false;
  bool ok = true;
  for (const os::FolderEntry& entry : *entries) {
    const std::string path = folder + "/" + entry.name;
    if (entry.isFolder) {
      ok = AddUnrecordedFiles(dataFolder, path, recorded, unrecorded) && ok;
    } else if (!recorded.contains(path)) {
      unrecorded.push_back(path);
    }
  }
  return ok;
}

// Writes a one-byte file over the path. The content does not matter; the new change time is what
// sends the step round again.
bool Touch(const std::string& path) {
  static constexpr std::uint8_t kMark[] = {'\n'};
  return os::WriteFileAtomically(path, kMark);
}

}  // namespace

bool WriteDataRecord(const std::string& recordPath, std::string_view dataFolder, const std::vector<std::string>& paths,
                     std::vector<std::string>* errors) {
  std::vector<InstalledFile> files;
  bool ok = true;
  for (const std::string& path : paths) ok = AddRecordedFiles(dataFolder, path, files, errors) && ok;
  const std::string text = FormatInstalledList(files);
  // After any failure no record is written, so an earlier one stays as it was and a partial list
  // never takes its place.
  if (ok && !os::WriteFileAtomically(recordPath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                           text.size()))) {
    errors->push_back(recordPath + ": cannot be written");
    ok = false;
  }
  return ok;
}

std::optional<std::vector<std::string>> ChangedRecordedFiles(const std::string& recordPath,
                                                             std::string_view dataFolder) {
  const auto recordedAt = os::FileChangeTime(recordPath);
  // Each stage runs only if the one before gave a value, so a missing, unreadable or malformed
  // record all end in the same empty result.
  const auto text = recordedAt ? ReadWhole(recordPath) : std::nullopt;
  const auto files = text ? ParseInstalledList(*text, "") : std::nullopt;
  if (!files) return std::nullopt;
  std::vector<std::string> changed;
  for (const InstalledFile& file : *files) {
    const std::string program = JoinProgramPath(dataFolder, file.path);
    // A missing file has no size, and an empty optional equals no number, so it counts as changed.
    const auto size = os::FileSize(program);
    const auto changedAt = os::FileChangeTime(program);
    // A file changed at the record's own tick of the clock may have been
    // written before it or after it: its bytes tell.
    const bool same = size == file.size && changedAt &&
                      (*changedAt < *recordedAt || WholeFileDigest(program) == file.digest);
    if (!same) changed.push_back(file.path);
  }
  return changed;
}

RecordedPaths ReadRecordedPaths(const std::vector<RecordedStep>& steps) {
  RecordedPaths recorded;
  for (const RecordedStep& step : steps) {
    const auto text = ReadWhole(step.record);
    // A step that wrote nothing holds no file.
    if (text && text->empty()) continue;
    const auto files = text ? ParseInstalledList(*text, "") : std::nullopt;
    if (!files) {
      // A missing or malformed record is counted and passed over, so the caller gets the other
      // paths and can judge whether they are enough.
      ++recorded.unread;
      continue;
    }
    for (const InstalledFile& file : *files) recorded.paths.insert(file.path);
  }
  return recorded;
}

std::optional<std::vector<std::string>> UnrecordedFiles(const std::set<std::string>& recorded,
                                                        std::string_view dataFolder) {
  std::set<std::string> folders;
  for (const std::string& path : recorded) {
    // "Vask/y/file/CPU_001.vdc" gives the folder "Vask". A path without a slash gives none, so the
    // data folder itself is not searched.
    const std::size_t slash = path.find('/');
    if (slash != std::string::npos) folders.insert(path.substr(0, slash));
  }
  std::vector<std::string> unrecorded;
  bool ok = true;
  for (const std::string& folder : folders) ok = AddUnrecordedFiles(dataFolder, folder, recorded, unrecorded) && ok;
  // A partial search is thrown away, since its list would look complete.
  if (!ok) return std::nullopt;
  std::sort(unrecorded.begin(), unrecorded.end());
  return unrecorded;
}

std::optional<std::vector<InstalledFile>> RecordedInstalledFiles(const std::vector<RecordedStep>& steps,
                                                                 std::string_view dataFolder,
                                                                 std::vector<std::string>* leftOut) {
  auto files = ListInstalledFiles(dataFolder);
  if (!files) return std::nullopt;
  const RecordedPaths recorded = ReadRecordedPaths(steps);
  // The predicate also fills leftOut, one entry for each file it removes. Unreadable records do
  // not stop the work here: files that only they would hold are left out and named.
  std::erase_if(*files, [&](const InstalledFile& file) {
    if (recorded.paths.contains(file.path)) return false;
    leftOut->push_back(file.path);
    return true;
  });
  return files;
}

std::optional<std::vector<RecordedStep>> ParseRecordedSteps(std::string_view text) {
  std::vector<RecordedStep> steps;
  for (const SourceLine& line : SourceLines(text)) {
    const std::size_t tab = line.text.find('\t');
    // Both sides of the tab must hold text, and one bad line refuses the whole list. Only the
    // first tab parts the line.
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.text.size()) return std::nullopt;
    const auto record = os::ToProgramPath(line.text.substr(0, tab));
    const auto witness = os::ToProgramPath(line.text.substr(tab + 1));
    if (!record || !witness) return std::nullopt;
    steps.push_back({*record, *witness});
  }
  return steps;
}

bool CheckRecordedSteps(const std::vector<RecordedStep>& steps, std::string_view dataFolder, bool repair) {
  bool whole = true;
  for (const RecordedStep& step : steps) {
    const auto changed = ChangedRecordedFiles(step.record, dataFolder);
    // A record that cannot be read does not count as a change: there is nothing to compare with.
    const bool again = changed && !changed->empty();
    if (again) {
      // Stays false even when the step is then repaired: the result tells what was found, not what
      // is left to do.
      whole = false;
      for (const std::string& file : *changed) {
        std::fprintf(stderr, "data: %s is not as the build made it%s\n", file.c_str(),
                     repair ? ": made again" : "");
      }
    }
    // The conditions stand in this order so that Touch runs only in repair, and only for a changed
    // step or a missing witness. Writing a first witness leaves the result as it is; failing to
    // write one makes it false.
    if (repair && (again || !os::FileExists(step.witness)) && !Touch(step.witness)) {
      std::fprintf(stderr, "data: %s cannot be written\n", WithHostPaths(step.witness).c_str());
      whole = false;
    }
  }
  // Until every step has run, a step's files may stand in no record yet.
  const RecordedPaths recorded = ReadRecordedPaths(steps);
  if (recorded.unread > 0) return whole;
  const auto unrecorded = UnrecordedFiles(recorded.paths, dataFolder);
  if (!unrecorded) {
    std::fprintf(stderr, "data: a folder of %s cannot be read\n", WithHostPaths(std::string(dataFolder)).c_str());
    return false;
  }
  for (const std::string& file : *unrecorded) {
    std::fprintf(stderr, "data: %s is in no record of the build: no step made it%s\n", file.c_str(),
                 repair ? " (left where it is: remove it)" : "");
    whole = false;
  }
  return whole;
}
