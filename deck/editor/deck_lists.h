// The deck editor's card lists: the four rows (main, side, extra deck and
// the trunk of owned cards), the entry of one distinct card in a row, the
// eight sort keys with their comparators, and the type-ahead name search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deck/editor/deck_rows.h"
#include "platform/app/linked_ptr.h"

class CDeckCardSprite;

enum EditMode : int {
  EDIT_MODE_BUILD = 0,  // the deck construction screen: three deck rows and the trunk
  EDIT_MODE_SWAP = 1,   // the swap screen between the duels of a match: no trunk
};

// The deck rule that keeps the rows from being saved, as the deck error
// notice names it: each value is the notice's picture in its layout.
enum DeckRuleBreak : int {
  DECK_RULES_KEPT = -1,
  DECK_BREAK_MAIN_TOO_FEW = 0,     // fewer than 40 cards in the main deck
  DECK_BREAK_MAIN_TOO_MANY = 1,    // more than 80
  DECK_BREAK_SIDE_TOO_MANY = 2,    // more than 15 in the side deck
  DECK_BREAK_EXTRA_TOO_MANY = 3,   // more than 15 in the extra deck
  DECK_BREAK_COPIES_REFUSED = 4,   // the saved deck could not keep some copies
};

// One distinct card of a row. In a deck row `copies` counts its copies in
// the row; in the trunk, the copies still available (owned minus those in
// the deck). `firstSlot` is where its first copy stood, written only when a
// sort restamps the positions.
struct DeckListEntry {
  std::int32_t card = -1;
  std::int32_t copies = 0;
  std::int32_t firstSlot = -1;
};
using DeckEntryList = std::vector<CLinkedPtr<DeckListEntry>>;
using DeckSpriteList = std::vector<CLinkedPtr<CDeckCardSprite>>;

enum SortKey : int {
  SORT_NONE = 0,  // the default order, or unsorted
  SORT_NAME = 1,
  SORT_ATK = 2,
  SORT_DEF = 3,
  SORT_TYPE = 4,
  SORT_ATTRIBUTE = 5,
  SORT_LEVEL = 6,
  SORT_KIND = 7,
  SORT_SUBTYPE = 8,
};

// The key's value of a card, as an unsigned 16-bit number (0 for an unknown
// key).
std::uint16_t SortKeyValue(int key, int card);

// Negative when the first entry goes first: the difference of the two
// values, ascending for name, type, attribute, kind and subtype, descending
// for ATK, DEF and level.
using SortComparator = int (*)(const DeckListEntry& a, const DeckListEntry& b);
// Null for a key outside 1-8.
SortComparator GetSortComparator(int key);

// The type-ahead search of one row: the typed letters of the last half
// second, matched against the start of the cards' names with the accents
// folded and in lower case. A letter typed again while the query is that
// letter alone goes on to the next card that begins with it; any other letter
// extends the query, so that a name typed whole finds its card, doubled
// letters and all. Deck rows search their sprites in display order, the trunk
// its shown entries (so cards scrolled out of view are found too).
class CardNameSearch {
 public:
  // The longest card name; typing beyond it starts the query again.
  static constexpr std::size_t kMaxQuery = 63;
  // Typing within this many frames of the last search extends the query.
  static constexpr int kExtendFrames = 15;

  void SearchSprites(const DeckSpriteList* sprites);
  void SearchEntries(const DeckEntryList* entries);
  void Clear();

  // The index of the first item from `start` on, wrapping to the items
  // before it (but never the one just before `start`, the cursor's own card,
  // unless the search starts at 0), whose name starts with the query after
  // `text` was typed; -1 when none does.
  int Find(std::string_view text, int start);
  // Once a frame: a query not extended for more than 15 frames is emptied.
  void StepFrame();

  int ItemCount() const;
  int CardAt(int item) const;
  const std::string& Query() const { return m_query; }

  // Accents folded, A-Z lowered.
  static std::string FoldName(std::string_view name);

 private:
  // The query after `typed` (folded) was typed.
  void TakeTyped(const std::string& typed);
  bool NameStartsWith(int item, std::string_view query) const;
  bool AnyNameStartsWith(std::string_view query) const;

  int m_frames = 0;
  std::string m_query;
  int m_entryMode = 0;
  const DeckSpriteList* m_sprites = nullptr;
  const DeckEntryList* m_entries = nullptr;
};
