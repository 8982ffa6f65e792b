// Building folder archives (the reader is platform/files/archive.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PackMember {
  std::string name;  // path below the folder, program form, "\" between components
  std::vector<std::uint8_t> content;
};

struct PackSummary {
  std::size_t members = 0;
  std::size_t packed = 0;
  std::uint64_t plainBytes = 0;
  std::uint64_t archiveBytes = 0;
};

// Every file below a folder (a program path), read as it is on disk. Nothing
// and a message when the folder or a file cannot be read.
std::optional<std::vector<PackMember>> CollectFolder(const std::string& folder, std::string* error);

// The archive bytes: names lower-cased and sorted in byte order, a member
// LZSS-packed only when that makes it strictly smaller and its file name
// matches none of the store-only patterns (wildcards, e.g. "*.wav"). Nothing
// and a message for names that are too long or equal without case, or an
// archive past 4 GiB.
std::optional<std::vector<std::uint8_t>> BuildArchive(std::vector<PackMember> members,
                                                      const std::vector<std::string>& storePatterns,
                                                      PackSummary* summary, std::string* error);
