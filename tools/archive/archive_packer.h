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

// An archive assembled one member at a time: each member is packed as it is
// added and only its stored bytes are kept, so that a caller making large
// members need not hold them all. Names are lower-cased and sorted in byte
// order when the archive is finished; a member is LZSS-packed only when that
// makes it strictly smaller and its file name matches none of the store-only
// patterns (wildcards, e.g. "*.wav").
class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(std::vector<std::string> storePatterns = {});

  // False and a message for an empty name or one of 256 bytes or more.
  bool Add(std::string name, const std::vector<std::uint8_t>& content, std::string* error);
  // The archive bytes; nothing and a message for names equal without case or
  // an archive past 4 GiB.
  std::optional<std::vector<std::uint8_t>> Finish(PackSummary* summary, std::string* error);

 private:
  struct Stored {
    std::string name;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> bytes;
    bool packed = false;
  };
  std::vector<std::string> storePatterns_;
  std::vector<Stored> members_;
};

// The archive of the members, as ArchiveBuilder makes it.
std::optional<std::vector<std::uint8_t>> BuildArchive(std::vector<PackMember> members,
                                                      const std::vector<std::string>& storePatterns,
                                                      PackSummary* summary, std::string* error);
