// Fuzz target: an archive file's index and its members.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/archive.h"
#include "platform/files/fuzz/archive_seeds.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/files/lzss.h"

// Parses the input as an index, then checks each entry's bounds and name length, looks the entry
// up and decodes it if packed. Input that is no archive ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto directory = ParseArchiveIndex({data, size}, size);
  if (!directory) return 0;
  LzssDecoder decoder;
  for (const ArchiveEntry& entry : directory->entries) {
    // The sum is made in 64 bits: 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass.
    if (entry.offset + static_cast<std::uint64_t>(entry.storedSize) > size) std::abort();
    if (entry.name.size() >= kArchiveNameSize) std::abort();
    FindArchiveEntry(*directory, entry.name);
    if (entry.size != entry.storedSize && entry.size > 0) {
      std::vector<std::uint8_t> out(entry.size);
      std::uint8_t* p = out.data();
      // The result is ignored, as damaged packed data may fail to decode.
      decoder.Decode(data + entry.offset, entry.storedSize, &p, out.size(), false);
    }
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  return {FuzzArchive({{"a.txt", "hello hello hello hello"}, {"sub\\b.bin", "\x01\x02\x03"}, {"z", ""}})};
}
