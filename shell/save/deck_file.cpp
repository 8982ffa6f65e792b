// Deck records and deck files (".vdc"): the 8-byte installation stamp, then
// the deck record's file form.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/files/file_stream.h"
#include "platform/os/files.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_files.h"
#include "shell/save/save_notices.h"

DeckSlots g_DeckSlots{};

namespace {

template <std::size_t N>
bool TransferCardList(ByteArchive& archive, std::array<std::uint16_t, N>& list, std::uint16_t& count,
                      const engine::CardLookup& cards) {
  const bool writing = archive.IsWriting();
  constexpr auto capacity = static_cast<std::uint16_t>(N);
  std::uint16_t stored = writing ? std::min(count, capacity) : 0;
  if (!archive.TransferWord(stored)) return false;
  const std::uint16_t used = std::min(stored, capacity);
  for (std::uint16_t i = 0; i < used; ++i) {
    std::uint16_t number = writing ? engine::card_number_value(cards.index_to_number(list[i])) : 0;
    if (!archive.TransferWord(number)) return false;
    if (!writing) list[i] = cards.number_to_index(engine::card_number_from(number));
  }
  if (!writing) {
    std::fill(list.begin() + used, list.end(), std::uint16_t{0});
    count = used;
  }
  return true;
}

// Removes every card for which `drop` holds: the list's last card moves into
// the freed place and is tested in turn.
template <std::size_t N, class Drop>
void RemoveCardsIf(std::array<std::uint16_t, N>& list, std::uint16_t& count, Drop drop) {
  if (count > N) count = static_cast<std::uint16_t>(N);
  std::uint16_t i = 0;
  while (i < count) {
    if (drop(list[i])) {
      list[i] = list[--count];
      list[count] = 0;
    } else {
      ++i;
    }
  }
}

// What the player reads when the own deck file could not be used: why, and
// what became of the old file.
std::string DeckReplacedMessage(int reason, std::string_view path, const std::optional<std::string>& backup) {
  unsigned why = notice_text::kDeckUnreadable;
  if (reason == ERR_STAMP_MISMATCH) {
    why = notice_text::kDeckForeign;
  } else if (reason == ERR_TRUNCATED || reason == ERR_BAD_FIELD || reason == kStreamDamaged) {
    why = notice_text::kDeckDamaged;
  }
  std::vector<std::string> text{NoticeText(why, {ShownPath(path)})};
  if (!backup) {
    text.push_back(NoticeText(notice_text::kFileLeftAsItWas));
  } else {
    text.push_back(NoticeText(notice_text::kFileKeptAs, {ShownPath(*backup)}));
    if (reason == ERR_STAMP_MISMATCH) text.push_back(NoticeText(notice_text::kDeckCanBeImported));
  }
  return JoinSentences(text);
}

bool IsPlayableSize(const DeckRecord& deck) {
  return deck.main_count >= kMinMainCards && deck.main_count <= kMainCardCapacity &&
         deck.side_count <= kSideCardCapacity && deck.extra_count <= kExtraCardCapacity;
}

}  // namespace

bool TransferDeckRecord(ByteArchive& archive, DeckRecord& deck, const engine::CardLookup& cards) {
  return TransferCardList(archive, deck.main, deck.main_count, cards) &&
         TransferCardList(archive, deck.extra, deck.extra_count, cards) &&
         TransferCardList(archive, deck.side, deck.side_count, cards);
}

bool HoldsTheSameCards(const DeckRecord& a, const DeckRecord& b) {
  const auto same = [](const auto& x, std::uint16_t xCount, const auto& y, std::uint16_t yCount) {
    return xCount == yCount && xCount <= x.size() && std::is_permutation(x.begin(), x.begin() + xCount, y.begin());
  };
  return same(a.main, a.main_count, b.main, b.main_count) && same(a.side, a.side_count, b.side, b.side_count) &&
         same(a.extra, a.extra_count, b.extra, b.extra_count);
}

int SaveArchive::TransferLocalDeck(bool allowForeign, const InstallStamp& ownStamp) {
  const bool writing = archive_.IsWriting();
  InstallStamp stamp = ownStamp;
  if (!TransferInstallStamp(archive_, stamp)) return ERR_TRUNCATED;
  if (!writing && !allowForeign && stamp != ownStamp) return ERR_STAMP_MISMATCH;
  DeckRecord deck = slots_[0];
  if (!TransferDeckRecord(archive_, deck, cards_)) return ERR_TRUNCATED;
  if (writing) return kSaveOk;
  // The deck is the last thing its file holds.
  if (archive_.RemainingBytes() != 0) return ERR_BAD_FIELD;
  slots_[0] = deck;
  return rules_.TrimDeckToCollection(slots_[0]) ? ERR_DECK_RULES : kSaveOk;
}

int SaveArchive::TransferOpponentDeck(const InstallStamp& ownStamp) {
  InstallStamp stamp = ownStamp;  // read and ignored: opponent decks come from anywhere
  if (!TransferInstallStamp(archive_, stamp)) return ERR_TRUNCATED;
  DeckRecord deck = slots_[1];
  if (!TransferDeckRecord(archive_, deck, cards_)) return ERR_TRUNCATED;
  if (archive_.IsWriting()) return kSaveOk;
  const auto noCard = [](std::uint16_t index) { return index == 0; };
  const auto unplayable = [&](std::uint16_t index) { return index == 0 || rules_.GetCardCopyLimit(index) == 0; };
  RemoveCardsIf(deck.main, deck.main_count, unplayable);
  RemoveCardsIf(deck.extra, deck.extra_count, unplayable);
  RemoveCardsIf(deck.side, deck.side_count, noCard);
  slots_[1] = deck;
  return kSaveOk;
}

int SaveArchive::WriteDeckFile(int kind, std::string_view path, const InstallStamp& ownStamp) {
  return WriteFrame(path, [&] {
    return kind == kLocalDeck ? TransferLocalDeck(false, ownStamp) : TransferOpponentDeck(ownStamp);
  });
}

int SaveArchive::ReadDeckFile(int kind, std::string_view path, bool allowForeign, const InstallStamp& ownStamp) {
  return ReadFrame(path, kDeckFileMaxBytes, [&] {
    return kind == kLocalDeck ? TransferLocalDeck(allowForeign, ownStamp) : TransferOpponentDeck(ownStamp);
  });
}

int SaveArchive::WriteOwnDeckFile(std::string_view path, const InstallStamp& ownStamp) {
  const int result = WriteDeckFile(kLocalDeck, path, ownStamp);
  if (result == kSaveOk) {
    heldDeck_.reset();
    heldDeckPath_.clear();
  } else {
    heldDeck_ = slots_[0];
    heldDeckPath_ = std::string(path);
  }
  return result;
}

int SaveArchive::WriteHeldOwnDeck(const InstallStamp& ownStamp) {
  if (!heldDeck_) return kSaveOk;
  const DeckRecord inSlot = slots_[0];
  slots_[0] = *heldDeck_;
  const std::string path = heldDeckPath_;
  const int result = WriteOwnDeckFile(path, ownStamp);
  slots_[0] = inSlot;
  return result;
}

int SaveArchive::LoadDeckFileChecked(std::string_view path, const InstallStamp& ownStamp) {
  DeckRecord& deck = slots_[0];
  // A held deck passed the deck rules when it was built (or is the starter
  // deck); only the collection may have changed since.
  if (heldDeck_ && heldDeckPath_ == path) {
    deck = *heldDeck_;
    return rules_.TrimDeckToCollection(deck) ? ERR_DECK_RULES : kSaveOk;
  }
  const int result = ReadDeckFile(kLocalDeck, path, false, ownStamp);
  if (result == kSaveOk) return IsPlayableSize(deck) ? kSaveOk : ERR_DECK_RULES;
  if (result == ERR_DECK_RULES) return ERR_DECK_RULES;
  rules_.SetupStarterDeck(deck);
  rules_.TrimDeckToCollection(deck);
  // A folder where the file belongs cannot be read, kept or written over:
  // the starter deck stands in for the run.
  if (os::FolderExists(path)) {
    heldDeck_ = standIn_ = deck;
    heldDeckPath_ = std::string(path);
    if (notice_) {
      notice_(JoinSentences({NoticeText(notice_text::kFileIsAFolder, {ShownPath(path)}),
                             NoticeText(notice_text::kDeckUnreadable, {ShownPath(path)}),
                             NoticeText(notice_text::kNothingSavedOverFolder)}));
    }
    return kSaveOk;
  }
  // A failed write still leaves a playable deck in the slot; the player is told.
  const auto notSaved = [&] { return FailedSaveNotice(FailedSave::kOwnDeckAtStart, path); };
  if (result == kStreamNotFound) {
    if (WriteOwnDeckFile(path, ownStamp) != kSaveOk && notice_) notice_(notSaved());
    return kSaveOk;
  }
  // The player's own file is never overwritten without a copy of it, and the
  // copy is kept only when the file was overwritten. A file left as it was
  // is not read again this run: the starter deck is held in its place.
  std::optional<std::string> backup = KeepBackupCopy(path);
  const bool written = backup && WriteDeckFile(kLocalDeck, path, ownStamp) == kSaveOk;
  if (!written) {
    heldDeck_ = standIn_ = deck;
    heldDeckPath_ = std::string(path);
  }
  if (backup && !written) {
    DropBackupCopy(*backup);
    backup.reset();
  }
  if (notice_) notice_(JoinSentences({DeckReplacedMessage(result, path, backup), written ? "" : notSaved()}));
  return kSaveOk;
}
