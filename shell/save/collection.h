// The card collection and the deck rules around it: the collection word of
// every card index in the save block, the copy limits, the card numbers that
// share one limit, the editions the game accepts, the trim that brings the
// saved deck (deck slot 0) back within the collection, and the starter deck.
// Every operation works on g_SaveBlock and g_DeckSlots.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/cards/card_number.h"
#include "shell/save/deck_slots.h"
#include "shell/save/save_block.h"

// CollectionWord (u16 per card index): bits 0-7 copies owned, 8-9 copies in
// the saved deck's main list, 10-11 in its side list, 12-13 in its extra
// list, 14 seen (the card list shows owned cards without it as new), 15 zero.
// The used-copy fields are a cache of deck slot 0, rebuilt by the trim.
namespace collection_word {
inline constexpr int kMainShift = 8;
inline constexpr int kSideShift = 10;
inline constexpr int kExtraShift = 12;
inline constexpr std::uint16_t kOwnedMask = 0x00FF;
inline constexpr std::uint16_t kUsedMask = 0x3F00;
inline constexpr std::uint16_t kSeen = 1u << 14;
inline constexpr int kMaxOwned = 255;

constexpr int owned(std::uint16_t word) { return word & kOwnedMask; }
constexpr int used(std::uint16_t word, int shift) { return (word >> shift) & 3; }
constexpr int main_used(std::uint16_t word) { return used(word, kMainShift); }
constexpr int side_used(std::uint16_t word) { return used(word, kSideShift); }
constexpr int extra_used(std::uint16_t word) { return used(word, kExtraShift); }
constexpr int total_used(std::uint16_t word) { return main_used(word) + side_used(word) + extra_used(word); }
}  // namespace collection_word


struct LimitListEntry {
  engine::CardNumber card_number;
  std::uint16_t max_copies;  // 0 forbidden (counts as 1 unless strict_limits)
};
inline constexpr int kUnlistedCopyLimit = 3;
extern const std::array<LimitListEntry, 38> g_LimitList;

// Deck lists, as bits.
inline constexpr std::uint8_t kListMain = 1;
inline constexpr std::uint8_t kListSide = 2;
inline constexpr std::uint8_t kListExtra = 4;

// Alternative printings of one card: the copies of every member count
// against each member's own limit, in the lists named.
struct SharedLimitGroup {
  std::array<engine::CardNumber, 3> numbers;
  int count;
  std::uint8_t lists;
};
extern const std::array<SharedLimitGroup, 12> kSharedLimitGroups;

extern const std::array<engine::CardNumber, 42> kStarterMainDeck;
extern const std::array<engine::CardNumber, 1> kStarterExtraDeck;

// What the rules need to know of the cards. By default the card database
// answers; tests install their own.
class CollectionCards {
 public:
  virtual ~CollectionCards() = default;
  virtual std::uint16_t NumberToIndex(engine::CardNumber number) const = 0;  // 0 for no card
  virtual engine::CardNumber IndexToNumber(std::uint16_t index) const = 0;
  virtual std::uint16_t PackBits(std::uint16_t index) const = 0;  // edition bits
  // The last card index that holds a card (0 for none).
  virtual std::uint16_t LastIndex() const = 0;
};
// Null restores the card database.
void SetCollectionCards(const CollectionCards* cards);

// The last card index the collection keeps a card under: card indexes 1 to
// this one hold the cards of the card tables (a card added to the tables
// joins the collection), within the collection's room.
std::uint16_t LastCardIndex();

// The opponent character of this edition (0-2), which is also the edition
// of the current game.
extern int g_OpponentCharacter;
int GetOpponentCharacter();
std::uint16_t GetOpponentBit();
// The editions up to and including the current one: a deck may hold only
// cards of these.
std::uint16_t GetOpponentMaskUpTo();

int GetCardCopyLimit(std::uint16_t index);
// How many copies of a card a deck holds in the lists named (kListMain |
// kListSide | kListExtra).
using DeckListCopies = std::function<int(std::uint16_t index, std::uint8_t lists)>;
// The copies that count against the card's limit: its own in every list,
// plus its partners' in the lists its group names.
int CopiesAgainstLimit(std::uint16_t index, const DeckListCopies& copiesIn);
// The copies used in the saved deck (the collection words) are below the
// card's limit.
bool CanAddDeckCopy(std::uint16_t index);

void AddOwnedCard(std::uint16_t index);
void EnsureOwnedCount(std::uint16_t index, int count);

void DeckAddMain(std::uint16_t index);
void DeckAddSide(std::uint16_t index);
void DeckAddExtra(std::uint16_t index);
void ClearSavedDeck();
// Rebuilds the used-copy fields from deck slot 0, removing every card the
// collection or the rules do not allow; 1 when a card was removed, else 0.
int TrimDeckToCollection();
void SetupStarterDeck();
// Copies of the card in the slot's main and extra lists.
int CountCardInDeck(int slot, std::uint16_t index);
bool HasEarlierEditionCard();

void CountWin(int character);
void CountLoss(int character);
void CountDraw(int character);
