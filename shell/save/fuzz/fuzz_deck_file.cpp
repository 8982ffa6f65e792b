// Fuzz target: the deck file readers on any bytes. A deck that was read keeps
// its lists within their capacities, zero past each count, and writes back
// into bytes that read to the same deck; a file the game cannot use leaves
// exactly the starter deck.
#include <cstdlib>
#include <string>

#include "platform/files/fuzz/fuzz_target.h"
#include "platform/os/files.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;

template <std::size_t N>
void CheckList(const std::array<std::uint16_t, N>& list, std::uint16_t count, bool named) {
  if (count > N) std::abort();
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= count && list[i] != 0) std::abort();
    if (named && i < count && list[i] == 0) std::abort();
  }
}

void CheckDeck(const DeckRecord& deck, bool named) {
  CheckList(deck.main, deck.main_count, named);
  CheckList(deck.extra, deck.extra_count, named);
  CheckList(deck.side, deck.side_count, named);
}

// A deck with every entry filled, to show what a load leaves behind.
DeckRecord FullDeck() {
  DeckRecord deck;
  deck.main.fill(kIndex57);
  deck.extra.fill(kIndex14);
  deck.side.fill(kIndex57);
  deck.main_count = static_cast<std::uint16_t>(deck.main.size());
  deck.extra_count = static_cast<std::uint16_t>(deck.extra.size());
  deck.side_count = static_cast<std::uint16_t>(deck.side.size());
  return deck;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TestCards cards;
  const Bytes file(data, data + size);
  FakeDeckRules rules;
  rules.not_owned = {kIndex1210};
  rules.starter = MakeDeck({kIndex34, kIndex1210, kIndex57}, {kIndex14}, {});
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);

  LoadBytes(archive.Archive(), file);
  const int local = archive.TransferLocalDeck(size % 2 == 0, kOwnStamp);
  if (local != kSaveOk && local != ERR_DECK_RULES && local != ERR_STAMP_MISMATCH && local != ERR_TRUNCATED)
    std::abort();
  if (local != kSaveOk && local != ERR_DECK_RULES && slots[0] != DeckRecord{}) std::abort();
  CheckDeck(slots[0], false);

  LoadBytes(archive.Archive(), file);
  const int opponent = archive.TransferOpponentDeck(kOwnStamp);
  if (opponent != kSaveOk && opponent != ERR_TRUNCATED) std::abort();
  CheckDeck(slots[1], true);

  // Through a file: one the game cannot use gives way to the starter deck,
  // the whole record, with nothing of the old deck left past its counts.
  {
    const os::ScopedTempFolder folder;
    const std::string path = folder.Program("deck.vdc");
    if (!os::WriteFileAtomically(path, {data, size})) std::abort();
    DeckSlots fileSlots{};
    SaveArchive fileArchive(cards, rules, fileSlots);
    const int read = fileArchive.ReadDeckFile(SaveArchive::kLocalDeck, path, false, kOwnStamp);
    fileSlots[0] = FullDeck();
    const int checked = fileArchive.LoadDeckFileChecked(path, kOwnStamp);
    if (read != kSaveOk && read != ERR_DECK_RULES) {
      DeckRecord starter = rules.starter;
      rules.TrimDeckToCollection(starter);
      if (checked != kSaveOk || fileSlots[0] != starter) std::abort();
    }
    CheckDeck(fileSlots[0], false);
  }

  if (opponent == kSaveOk) {
    const DeckRecord read = slots[1];
    archive.Archive().Clear();
    archive.TransferOpponentDeck(kOwnStamp);
    const Bytes written = archive.Archive().GetBytes();
    slots[1] = {};
    LoadBytes(archive.Archive(), written);
    if (archive.TransferOpponentDeck(kOwnStamp) != kSaveOk || slots[1] != read) std::abort();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  return {
      Golden().stamp(kOwnStamp).cards({}).cards({}).cards({}),
      Golden().stamp(kOwnStamp).cards({kNumber34, kNumber2034, kNumber57}).cards({kNumber14}).cards({kNumber1210}),
      Golden().stamp(kForeignStamp).cards({kForbidden336, kNumber34, kUnknownNumber}).cards({kNumber14}).cards({}),
  };
}
