// Fuzz target: the replay file reader on any bytes. A replay that was read
// has sides 0 or 1, a version it knows, decks that name only cards within
// their capacities, and writes back into the same bytes up to its log.
#include <cstdlib>

#include "platform/os/fuzz/fuzz_target.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;

// The count is checked before the loop, so a count past the capacity never leads to a read beyond
// the list.
bool ListNamesCards(const std::uint16_t* list, std::uint16_t count, std::size_t capacity) {
  if (count > capacity) return false;
  for (std::uint16_t i = 0; i < count; ++i)
    if (list[i] == 0) return false;
  return true;
}

bool DeckNamesCards(const DeckRecord& deck) {
  return ListNamesCards(deck.main.data(), deck.main_count, kMainCardCapacity) &&
         ListNamesCards(deck.extra.data(), deck.extra_count, kExtraCardCapacity) &&
         ListNamesCards(deck.side.data(), deck.side_count, kSideCardCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TestCards cards;
  FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);
  ReplayHeader header{};
  // Kept to show that a failed read leaves the header untouched.
  const ReplayHeader unread = header;

  LoadBytes(archive.Archive(), Bytes(data, data + size));
  const int result = archive.TransferReplay(size % 2 == 0, kOwnStamp, header);
  if (result != kSaveOk) {
    // A refusal must be complete: no header field, deck or log event may remain from a file that
    // failed part way.
    if (header != unread || slots != DeckSlots{} || !archive.ReplayLog().empty()) std::abort();
    return 0;
  }
  if (header.format_version > REPLAY_VERSION || header.local_side > 1 || header.first_player > 1) std::abort();
  if (!DeckNamesCards(slots[0]) || !DeckNamesCards(slots[1])) std::abort();
  // An event takes 8 bytes in the file, so a 40-byte input can never yield more than 5, whatever
  // count it claims.
  if (archive.ReplayLog().size() > size / 8) std::abort();

  // Written again, it reads back to the same duel.
  const ReplayHeader read = header;
  // Copies, because the slots and the log are emptied and filled again before the comparison.
  const DeckSlots readSlots = slots;
  const std::vector<engine::DuelEvent> readLog = archive.ReplayLog();
  archive.Archive().Clear();
  if (archive.TransferReplay(false, kOwnStamp, header) != kSaveOk) std::abort();
  const Bytes written = archive.Archive().GetBytes();
  slots = {};
  // Drops the log of the first read, so that the events compared below come from the written
  // bytes.
  archive.Reset();
  LoadBytes(archive.Archive(), written);
  if (archive.TransferReplay(false, kOwnStamp, header) != kSaveOk) std::abort();
  if (header != read || slots != readSlots || archive.ReplayLog() != readLog) std::abort();
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const auto start = [](std::uint32_t version) {
    Golden file;
    file.bytes({'Z', 'N', 'R', 0}).stamp(kOwnStamp).u32(version);
    // Only versions above 1000 get this additional field, so the seeds 1300 and 1000 cover both
    // layouts.
    if (version > 1000) file.u32(1);
    return file.u32(0).u32(0xCAFE);
  };
  // Six card lists follow the start, three for each deck, then the event count and the events. The
  // first seed announces 2 events and supplies eight u16 values, four for each; the second has an
  // empty log.
  return {
      start(1300).cards({kNumber34}).cards({kNumber14}).cards({}).cards({kNumber57}).cards({}).cards({kNumber1210})
          .u32(2).u16(0x8001).u16(2).u16(3).u16(4).u16(0x0102).u16(0xFFFF).u16(0).u16(0x1234),
      start(1000).cards({}).cards({}).cards({}).cards({kNumber2034}).cards({}).cards({}).u32(0),
  };
}
