// File helpers on host paths, shared by the POSIX backend (files and the
// settings store). Not for code outside platform/os/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace os::host {

// Creates a new file "<folder>/<prefix><unique><suffix>" exclusively (mode
// 0666 less the umask); returns its descriptor and sets *path, or -1.
int CreateUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                     std::string* path);

// The temporary file of a whole-file replace of `hostPath`: a new file
// ".<name>.<unique>.tmp" in the same folder, holding the permission bits of
// the file it is to replace. Its writer holds an exclusive advisory lock on
// it from before anyone can take it for left over until it is renamed or
// removed, so that no sweep of interrupted writes (of this or another copy
// of the program) removes it while it is written. The descriptor, and
// *tempPath; -1 when no such file could be made.
int CreateReplacementFile(const std::string& hostPath, std::string* tempPath);
// Ends a replace begun by CreateReplacementFile: when `ok`, the file is
// flushed to disk and renamed over `hostPath` (the lock held until then);
// otherwise, or when that fails, it is removed. The descriptor is closed.
// True when the file was replaced.
bool FinishReplacement(int fd, const std::string& tempPath, const std::string& hostPath, bool ok);

// Whole-file replace through a unique file in the same folder and a rename.
// An existing file's permission bits are kept.
bool WriteFileAtomically(const std::string& hostPath, std::span<const std::uint8_t> bytes);

// Removes the temporary file at `hostPath` unless a writer still holds it
// (see CreateReplacementFile): true when it was removed.
bool RemoveUnlessHeld(const std::string& hostPath);

// The whole file, or nothing when it cannot be read or is larger than limit.
std::optional<std::string> ReadFile(const std::string& hostPath, std::size_t limit);

// flock(2), tried again when a signal cut it short; false when it failed.
bool FlockRetrying(int fd, int operation);

// mkdir -p; true when the folder exists afterwards.
bool CreateFolders(const std::string& hostPath);

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& hostPath);

}  // namespace os::host
