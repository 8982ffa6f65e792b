/*
 * Turns a sort key into a comparator for deck list entries, and runs the type-ahead search over a
 * row's card names. Comparators read both cards' values through one key lookup, so they share its
 * unsigned 16-bit view. A search is first pointed at a sprite list or an entry list; each Find
 * then folds the typed text, updates the query and scans the names. StepFrame must run once a
 * frame, because its counter decides whether the next letter extends the query or starts a new
 * one.
 */
#include "deck/editor/deck_lists.h"

#include <algorithm>

#include "deck/editor/deck_card_sprite.h"
#include "engine/cards/card_db.h"
#include "platform/input/key_text_input.h"

// The casts make the order unsigned: a value of -1 would count as 65535.
std::uint16_t SortKeyValue(int key, int card) {
  const auto index = static_cast<unsigned>(card);
  switch (key) {
    case SORT_NAME: return card_get_sort_key(index);
    case SORT_ATK: return static_cast<std::uint16_t>(card_get_atk(index));
    case SORT_DEF: return static_cast<std::uint16_t>(card_get_def(index));
    case SORT_TYPE: return static_cast<std::uint16_t>(card_get_type(index));
    case SORT_ATTRIBUTE: return static_cast<std::uint16_t>(card_get_attribute(index));
    case SORT_LEVEL: return static_cast<std::uint16_t>(card_get_level(index));
    case SORT_KIND: return static_cast<std::uint16_t>(card_get_kind(index));
    case SORT_SUBTYPE: return static_cast<std::uint16_t>(card_get_subtype(index));
    default: return 0;
  }
}

namespace {

template <int Key>
int Ascending(const DeckListEntry& a, const DeckListEntry& b) {
  return int{SortKeyValue(Key, a.card)} - int{SortKeyValue(Key, b.card)};
}
template <int Key>
int Descending(const DeckListEntry& a, const DeckListEntry& b) {
  // Operands are swapped, so the larger value goes first: 2500 against 1800 gives 1800 - 2500 =
  // -700. Widening to int keeps the difference from wrapping.
  return int{SortKeyValue(Key, b.card)} - int{SortKeyValue(Key, a.card)};
}

// Indexed directly by SortKey, so the order here must match the enum.
constexpr SortComparator kComparators[] = {
    nullptr,
    Ascending<SORT_NAME>,
    Descending<SORT_ATK>,
    Descending<SORT_DEF>,
    Ascending<SORT_TYPE>,
    Ascending<SORT_ATTRIBUTE>,
    Descending<SORT_LEVEL>,
    Ascending<SORT_KIND>,
    Ascending<SORT_SUBTYPE>,
};

}  // namespace

SortComparator GetSortComparator(int key) {
  if (key < SORT_NAME || key > SORT_SUBTYPE) return nullptr;
  return kComparators[key];
}

void CardNameSearch::SearchSprites(const DeckSpriteList* sprites) {
  Clear();
  m_entryMode = 0;
  // The list is borrowed and read live, so it must outlive its use here.
  m_sprites = sprites;
  m_entries = nullptr;
}

void CardNameSearch::SearchEntries(const DeckEntryList* entries) {
  Clear();
  m_entryMode = 1;
  m_entries = entries;
  m_sprites = nullptr;
}

void CardNameSearch::Clear() {
  m_query.clear();
  m_frames = 0;
}

void CardNameSearch::StepFrame() {
  // The wrap to 0 cannot revive an old query, which was emptied at frame 16.
  m_frames = (m_frames + 1) % 256;
  if (m_frames > kExtendFrames) m_query.clear();
}

int CardNameSearch::ItemCount() const {
  if (m_entryMode == 0) return m_sprites != nullptr ? static_cast<int>(m_sprites->size()) : 0;
  return m_entries != nullptr ? static_cast<int>(m_entries->size()) : 0;
}

int CardNameSearch::CardAt(int item) const {
  if (item < 0 || item >= ItemCount()) return 0;
  const auto i = static_cast<std::size_t>(item);
  if (m_entryMode == 0) return (*m_sprites)[i] ? (*m_sprites)[i]->GetCard() : 0;
  return (*m_entries)[i] ? (*m_entries)[i]->card : 0;
}

std::string CardNameSearch::FoldName(std::string_view name) {
  std::string folded(name);
  FoldAccents(folded);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool CardNameSearch::NameStartsWith(int item, std::string_view query) const {
  const std::string name = FoldName(card_get_name(static_cast<unsigned>(CardAt(item))));
  // A name shorter than the query compares unequal. The query must already be folded.
  return name.compare(0, query.size(), query) == 0;
}

bool CardNameSearch::AnyNameStartsWith(std::string_view query) const {
  for (int i = 0; i < ItemCount(); ++i) {
    if (NameStartsWith(i, query)) return true;
  }
  return false;
}

void CardNameSearch::TakeTyped(const std::string& typed) {
  // At exactly 15 frames the query still stands, but the next letter replaces it.
  const bool typing = !m_query.empty() && m_frames < kExtendFrames;
  // The same letter again, while the query is nothing but that letter: it
  // goes on to the next card that begins with the letter. A name that
  // begins with the letter doubled ("Eel ...") is still found whole: the
  // query keeps the letter while some name begins with the longer query.
  const bool sameLetterAgain =
      typing && typed.size() == 1 &&
      std::all_of(m_query.begin(), m_query.end(), [&typed](char c) { return c == typed.front(); });
  if (sameLetterAgain) {
    const std::string longer = m_query + typed;
    // After "e", another "e" gives "ee" if some name starts so, otherwise "e" again.
    m_query = longer.size() <= kMaxQuery && AnyNameStartsWith(longer) ? longer : typed;
  } else if (typing && m_query.size() + typed.size() <= kMaxQuery) {
    m_query += typed;
  } else {
    m_query = typed.substr(0, kMaxQuery);
  }
  m_frames = 0;
}

int CardNameSearch::Find(std::string_view text, int start) {
  if (text.empty()) return -1;
  // The typed letters are folded before they are compared with the query,
  // so a letter typed again in the other case counts as the same letter.
  TakeTyped(FoldName(text));

  const int count = ItemCount();
  if (count == 0) return -1;
  if (start < 0 || start >= count) start = 0;
  for (int i = start; i < count; ++i) {
    if (NameStartsWith(i, m_query)) return i;
  }
  if (start != 0) {
    // With start 5, items 0 to 3 are tried here and 4 is skipped.
    for (int i = 0; i < start - 1; ++i) {
      if (NameStartsWith(i, m_query)) return i;
    }
  }
  return -1;
}
