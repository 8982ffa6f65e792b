/*
 * Produces a listing one name at a time, keeping its place between calls to Next. A finder owns at
 * most one child finder for a subfolder and one open archive index; Next drains the child, then
 * the archive, before it takes another entry of its own folder. Closing drops all three, and the
 * next call starts the listing again with the same pattern and folder.
 */
#include "platform/files/file_finder.h"

#include <cctype>

#include "platform/files/paths.h"

namespace {

// The cast matters because toupper is undefined for negative values, which a signed char above 127
// would give.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Tries each length a "*" can stand for, from nothing up to the whole rest. A dot is an ordinary
// character: "*.*" matches "a.txt" but not "readme".
bool MatchFrom(std::string_view a, std::string_view b) {
  while (true) {
    if (!a.empty() && a.front() == '*') {
      const std::string_view rest = a.substr(1);
      for (std::size_t i = 0; i <= b.size(); ++i) {
        if (MatchFrom(rest, b.substr(i))) return true;
      }
      return false;
    }
    if (!b.empty() && b.front() == '*') {
      const std::string_view rest = b.substr(1);
      for (std::size_t i = 0; i <= a.size(); ++i) {
        if (MatchFrom(a.substr(i), rest)) return true;
      }
      return false;
    }
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    if (a.front() != '?' && b.front() != '?' && Upper(a.front()) != Upper(b.front())) return false;
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
}

}  // namespace

bool WildcardMatch(std::string_view a, std::string_view b) { return MatchFrom(a, b); }

CFileFinder::~CFileFinder() { Close(); }

void CFileFinder::SetPattern(std::string_view pattern) {
  Close();
  pattern_ = pattern;
}

void CFileFinder::SetDirectory(std::string_view directory) {
  directory_ = directory;
  // Next puts its own "\" between folder and name, so a kept one would be doubled.
  if (!directory_.empty() && (directory_.back() == '\\' || directory_.back() == '/')) directory_.pop_back();
}

void CFileFinder::Close() {
  search_.reset();
  searchIndex_ = 0;
  archive_.reset();
  archiveIndex_ = 0;
  child_.reset();
}

// Opens through os::File rather than OpenArchiveMember, so a file that is only an archive member
// does not count.
bool CFileFinder::FileExists(std::string_view path) {
  os::File file;
  return file.Open(NormalizePath(path), os::FileMode::kRead) == os::FileStatus::kOk;
}

bool CFileFinder::StartArchive(const std::string& fileName) {
  const std::string path = directory_ + "\\" + fileName;
  os::File file;
  if (file.Open(NormalizePath(path), os::FileMode::kRead) != os::FileStatus::kOk) return false;
  archive_ = ReadArchiveIndex(file);
  if (!archive_) return false;
  archiveMode_ = 2;
  archiveIndex_ = 0;
  // For cards.dat in folder data the prefix is data\cards\, the path under which its members can
  // be opened.
  archivePrefix_ = directory_ + "\\" + fileName.substr(0, fileName.rfind('.')) + "\\";
  return true;
}

bool CFileFinder::NextArchiveMember(std::string& name) {
  while (archiveIndex_ < archive_->entries.size()) {
    const ArchiveEntry& entry = archive_->entries[archiveIndex_++];
    // The pattern is held against the whole member path, and "*" also runs over "\": "*.bin" finds
    // deep\a.bin, while "a.bin" does not.
    if (!WildcardMatch(entry.name, pattern_)) continue;
    std::string candidate = archivePrefix_ + entry.name;
    // Loose files are listed by the folder search and win over archive copies.
    if (FileExists(candidate)) continue;
    name = std::move(candidate);
    return true;
  }
  archive_.reset();
  return false;
}

int CFileFinder::Next(std::string& name) {
  while (true) {
    if (child_) {
      if (child_->Next(name) == 0) return 0;
      child_.reset();
    }
    if (archive_ && NextArchiveMember(name)) return 0;
    if (!search_) {
      // The folder is read once, so entries are taken from that list even if the folder changes
      // during the walk.
      search_ = os::ListFolder(NormalizePath(directory_));
      searchIndex_ = 0;
    }
    if (!search_ || searchIndex_ >= search_->size()) {
      Close();
      return 1;
    }
    const os::FolderEntry& entry = (*search_)[searchIndex_++];
    if (!directoriesAsNames_ && entry.isFolder) {
      if (recurse_) {
        child_ = std::make_unique<CFileFinder>();
        child_->recurse_ = recurse_;
        // The child gets only on or off. It needs no directoriesAsNames_, since children are made
        // only while that is off.
        child_->archiveMode_ = archiveMode_ > 0 ? 1 : 0;
        child_->pattern_ = pattern_;
        child_->directory_ = directory_ + "\\" + entry.name;
      }
      continue;
    }
    // An archive that opens is replaced by its members and not listed itself. When StartArchive
    // fails, the .dat file falls through to the pattern test like other files.
    if (recurse_ && archiveMode_ > 0 && !entry.isFolder && WildcardMatch(entry.name, "*.dat") &&
        StartArchive(entry.name)) {
      continue;
    }
    if (WildcardMatch(entry.name, pattern_)) {
      name = directory_ + "\\" + entry.name;
      lastWasDirectory_ = entry.isFolder;
      return 0;
    }
  }
}
