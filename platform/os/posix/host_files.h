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

// Whole-file replace through a unique file in the same folder and a rename.
// An existing file's permission bits are kept.
bool WriteFileAtomically(const std::string& hostPath, std::span<const std::uint8_t> bytes);

// The whole file, or nothing when it cannot be read or is larger than limit.
std::optional<std::string> ReadFile(const std::string& hostPath, std::size_t limit);

// mkdir -p; true when the folder exists afterwards.
bool CreateFolders(const std::string& hostPath);

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& hostPath);

}  // namespace os::host
