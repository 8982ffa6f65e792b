// Fuzz target: the deck file readers on any bytes. A deck that was read keeps
// its lists within their capacities, zero past each count, and writes back
// into bytes that read to the same deck.
#include <cstdlib>

#include "platform/os/fuzz/fuzz_target.h"
#include "shell/save/fuzz/deck_seeds.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;

// With named set, a 0 inside the count also aborts, since 0 is the index stored for a number that
// names no card.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TestCards cards;
  const Bytes file(data, data + size);
  FakeDeckRules rules;
  rules.not_owned = {kIndex1210};
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);

  LoadBytes(archive.Archive(), file);
  // The parity of the input size picks the flag, so both values get exercised.
  const int local = archive.TransferLocalDeck(size % 2 == 0, kOwnStamp);
  if (local != kSaveOk && local != ERR_DECK_RULES && local != ERR_STAMP_MISMATCH && local != ERR_TRUNCATED &&
      local != ERR_BAD_FIELD)
    std::abort();
  // Apart from a deck that breaks the rules, a refused file must leave the slot as it started.
  if (local != kSaveOk && local != ERR_DECK_RULES && slots[0] != DeckRecord{}) std::abort();
  // Index 0 within the counts is let through for the local deck, but not for the opponent's below.
  CheckDeck(slots[0], false);

  // The same bytes are loaded again, so the second reader does not depend on where the first one
  // stopped.
  LoadBytes(archive.Archive(), file);
  const int opponent = archive.TransferOpponentDeck(kOwnStamp);
  if (opponent != kSaveOk && opponent != ERR_TRUNCATED) std::abort();
  CheckDeck(slots[1], true);

  if (opponent == kSaveOk) {
    const DeckRecord read = slots[1];
    // After Clear the same transfer call writes slot 1 out instead of reading it.
    archive.Archive().Clear();
    archive.TransferOpponentDeck(kOwnStamp);
    const Bytes written = archive.Archive().GetBytes();
    // Emptied so that the comparison cannot pass on values left from the first read.
    slots[1] = {};
    LoadBytes(archive.Archive(), written);
    if (archive.TransferOpponentDeck(kOwnStamp) != kSaveOk || slots[1] != read) std::abort();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() { return save_test::DeckFileSeeds(); }
