// Archives for the seeds of the archive fuzz targets: members stored plain or
// LZSS-packed (whichever is smaller), in the given order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/archive.h"
#include "platform/files/lzss.h"

// Lays out the header and a zeroed table with one record per member first, then appends each
// member's bytes behind them while filling in its record. Because the table has its full size from
// the start, the archive's current size is the next member's offset. Names must be shorter than
// kArchiveNameSize, since the three numbers of the record follow the name field.
inline std::vector<std::uint8_t> FuzzArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<std::uint8_t> archive(kArchiveHeaderSize + members.size() * kArchiveEntrySize, 0);
  std::memcpy(archive.data(), ARCHIVE_SIGNATURE, sizeof ARCHIVE_SIGNATURE);
  const auto count = static_cast<std::uint32_t>(members.size());
  std::memcpy(archive.data() + 8, &count, 4);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& [name, content] = members[i];
    const std::size_t record = kArchiveHeaderSize + i * kArchiveEntrySize;
    for (std::size_t k = 0; k < name.size(); ++k) {
      archive[record + k] = ArchiveStoredNameByte(static_cast<std::uint8_t>(name[k]));
    }
    const auto* plain = reinterpret_cast<const std::uint8_t*>(content.data());
    const auto packed = LzssEncode(plain, content.size());
    // On a tie the member is stored plain: equal sizes in the record are how a reader recognises
    // plain bytes. An empty member is therefore plain too.
    const bool pack = packed.size() < content.size();
    // Must be taken before the insert below, while the archive still ends where this member
    // begins.
    const std::uint32_t fields[3] = {static_cast<std::uint32_t>(archive.size()),
                                     static_cast<std::uint32_t>(content.size()),
                                     static_cast<std::uint32_t>(pack ? packed.size() : content.size())};
    std::memcpy(archive.data() + record + kArchiveNameSize, fields, sizeof fields);
    if (pack) {
      archive.insert(archive.end(), packed.begin(), packed.end());
    } else {
      archive.insert(archive.end(), plain, plain + content.size());
    }
  }
  return archive;
}
