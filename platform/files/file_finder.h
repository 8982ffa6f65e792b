// Listing folders (and the members of folder archives as if they were files)
// by a wildcard pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/archive.h"
#include "platform/os/files.h"

// Compares two names without case; "*" (any run) and "?" (any one
// character) work on either side.
bool WildcardMatch(std::string_view a, std::string_view b);

class CFileFinder {
 public:
  CFileFinder() = default;
  virtual ~CFileFinder();
  CFileFinder(const CFileFinder&) = delete;
  CFileFinder& operator=(const CFileFinder&) = delete;

  // Restarts the listing with a new pattern ("*.*" at first).
  void SetPattern(std::string_view pattern);
  // The folder to list; one trailing "\" or "/" is dropped. A relative folder
  // is one under the base directory; the names listed keep its form.
  void SetDirectory(std::string_view directory);
  void SetRecurse(bool recurse) { recurse_ = recurse; }
  // Folders are matched and returned like files instead of being descended into.
  void SetDirectoriesAsNames(bool on) { directoriesAsNames_ = on; }
  // Members of "*.dat" folder archives are listed while recursing (on at first).
  void SetListArchives(bool on) { archiveMode_ = on ? 1 : 0; }
  void Close();
  // True when the file (a relative path: under the base directory) opens for reading.
  static bool FileExists(std::string_view path);
  // 0 and the next full name (folder + "\" + name), or 1 at the end of the
  // listing (the search is then closed).
  int Next(std::string& name);
  // Whether the last name from the folder search was a folder.
  bool LastWasDirectory() const { return lastWasDirectory_; }

 private:
  bool StartArchive(const std::string& fileName);
  bool NextArchiveMember(std::string& name);

  std::string pattern_ = "*.*";
  std::string directory_;
  std::optional<std::vector<os::FolderEntry>> search_;  // the folder search, when started
  std::size_t searchIndex_ = 0;
  bool recurse_ = true;
  std::unique_ptr<CFileFinder> child_;
  bool directoriesAsNames_ = false;
  bool lastWasDirectory_ = false;
  std::optional<ArchiveDirectory> archive_;  // the archive whose members are listed
  std::size_t archiveIndex_ = 0;
  int archiveMode_ = 1;
  std::string archivePrefix_;
};
