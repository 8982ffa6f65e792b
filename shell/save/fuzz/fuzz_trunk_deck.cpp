// Fuzz target: the deck part of a trunk file ("trunk.vdt"), after another
// installation's system image. The first byte chooses whether the rest
// follows an image-sized block (so that the deck is what the fuzzer mutates)
// or is the whole file, and which deck slot 0 held before. Whatever the file,
// slot 0 afterwards keeps its lists within their capacities with nothing
// past each count: the deck that was read, trimmed to the collection, an
// empty one when the file ends with its image, or the one before when the
// deck is cut short or the file is larger than a trunk file can be.
#include <cstdlib>

#include "platform/files/file_stream.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "shell/save/fuzz/deck_seeds.h"
#include "shell/save/save_files.h"
#include "shell/save/save_test_fixture.h"
#include "shell/save/system_file.h"

namespace {

using namespace save_test;

enum Mode : std::uint8_t { kAfterImage = 1, kSlotHeldADeck = 2 };

void Check(bool holds) {
  if (!holds) std::abort();
}

template <std::size_t N>
void CheckList(const std::array<std::uint16_t, N>& list, std::uint16_t count) {
  Check(count <= N);
  for (std::size_t i = count; i < N; ++i) Check(list[i] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TestCards cards;
  static const os::ScopedTempFolder folder;
  static const std::string path = folder.Program("trunk.vdt");
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  Bytes file;
  if (mode & kAfterImage) file.assign(kTrunkDeckOffset, 0x5A);
  file.insert(file.end(), data + 1, data + size);
  Check(WriteSaveFile(path, file) == kSaveFileOk);

  FakeDeckRules rules;
  rules.not_owned = {kIndex1210};
  DeckSlots slots{};
  if (mode & kSlotHeldADeck) slots[0] = MakeDeck({kIndex34, kIndex57, kIndex57}, {kIndex14}, {kIndex1210});
  const DeckRecord before = slots[0];
  SaveArchive archive(cards, rules, slots);
  const int result = archive.ReadTrunkDeck(path, kOwnStamp);
  const bool tooLarge = file.size() > kTrunkDeckOffset + kDeckFileMaxBytes;
  Check(tooLarge ? result == kStreamSizeError
                 : result == kSaveOk || result == ERR_DECK_RULES || result == ERR_TRUNCATED ||
                       result == ERR_BAD_FIELD);
  CheckList(slots[0].main, slots[0].main_count);
  CheckList(slots[0].extra, slots[0].extra_count);
  CheckList(slots[0].side, slots[0].side_count);
  if (file.size() <= kTrunkDeckOffset) Check(slots[0] == DeckRecord{});
  // A deck cut short, or followed by more bytes, is not taken, and a file
  // larger than a trunk can be is not read.
  if (result == ERR_TRUNCATED || result == ERR_BAD_FIELD || tooLarge) Check(slots[0] == before);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const Bytes& deck : DeckFileSeeds()) {
    Bytes seed{kAfterImage | kSlotHeldADeck};
    seed.insert(seed.end(), deck.begin(), deck.end());
    seeds.push_back(seed);
  }
  seeds.push_back({kAfterImage | kSlotHeldADeck});  // a file that ends with its image
  return seeds;
}
