// Fuzz target: a saved deck file loaded as the game loads the player's own
// deck. A file the game cannot use gives way to the starter deck: the whole
// record, with nothing of the deck before it left past its counts.
#include <cstdlib>
#include <string>

#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/files.h"
#include "shell/save/fuzz/deck_seeds.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;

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
  FakeDeckRules rules;
  rules.not_owned = {kIndex1210};
  rules.starter = MakeDeck({kIndex34, kIndex1210, kIndex57}, {kIndex14}, {});
  const os::ScopedTempFolder folder;
  const std::string path = folder.Program("deck.vdc");
  if (!os::WriteFileAtomically(path, {data, size})) std::abort();
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);
  const int read = archive.ReadDeckFile(SaveArchive::kLocalDeck, path, false, kOwnStamp);
  slots[0] = FullDeck();
  const int checked = archive.LoadDeckFileChecked(path, kOwnStamp);
  if (read != kSaveOk && read != ERR_DECK_RULES) {
    DeckRecord starter = rules.starter;
    rules.TrimDeckToCollection(starter);
    if (checked != kSaveOk || slots[0] != starter) std::abort();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() { return save_test::DeckFileSeeds(); }
