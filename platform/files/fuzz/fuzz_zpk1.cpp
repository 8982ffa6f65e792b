// Fuzz target: any file loaded through the file stream, scrambled ("ZPK1")
// or not, and an untagged one made into the scrambled form with Scramble and
// loaded back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/file_stream.h"
#include "platform/files/fuzz/fuzz_files.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/files/scramble.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

// The loaded content is exactly `expected` and is followed by a 0 byte.
void ExpectContent(const CFileStream& stream, const std::uint8_t* expected, std::size_t size) {
  const std::uint8_t* data = stream.GetData();
  if (data == nullptr || stream.GetSize() != size) std::abort();
  if (size > 0 && std::memcmp(data, expected, size) != 0) std::abort();
  if (data[size] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const os::ScopedTempFolder folder;
  static const std::string input = folder.Program("input.bin");
  static const std::string again = folder.Program("again.bin");
  WriteFuzzFile(input, data, size);

  CFileStream stream;
  if (stream.OpenAndLoad(input) != kStreamOk) std::abort();
  if (HasScrambledTag(data, size)) {
    std::string plain(data + kScrambledTagSize, data + size);
    for (char& c : plain) c = static_cast<char>(UnscrambleByte(static_cast<std::uint8_t>(c)));
    ExpectContent(stream, reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    if (stream.Scramble() != 1) std::abort();  // loaded from the scrambled form already
    return 0;
  }
  ExpectContent(stream, data, size);
  if (stream.Scramble() != 0) std::abort();
  if (stream.GetSize() != size + kScrambledTagSize || !HasScrambledTag(stream.GetData(), stream.GetSize())) {
    std::abort();
  }
  if (stream.Scramble() != 1) std::abort();
  WriteFuzzFile(again, stream.GetData(), stream.GetSize());
  CFileStream back;
  if (back.OpenAndLoad(again) != kStreamOk) std::abort();
  ExpectContent(back, data, size);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  std::vector<std::uint8_t> file = {'Z', 'P', 'K', '1'};
  for (char c : std::string("scrambled save data")) file.push_back(ScrambleByte(static_cast<std::uint8_t>(c)));
  const std::string plain = "plain layout line\r\n";
  return {file, {'Z', 'P', 'K', '1'}, std::vector<std::uint8_t>(plain.begin(), plain.end()), {}};
}
