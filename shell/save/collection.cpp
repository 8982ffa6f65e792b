#include "shell/save/collection.h"

#include <algorithm>
#include <span>

#include "engine/cards/card_db.h"

using collection_word::kExtraShift;
using collection_word::kMainShift;
using collection_word::kSideShift;

const std::array<LimitListEntry, 38> g_LimitList = {{
    {1106, 0}, {1071, 0}, {1081, 0}, {1027, 0}, {336, 0},  {671, 0},  {1154, 0}, {474, 1},  {47, 1},   {573, 1},
    {751, 1},  {20, 1},   {17, 1},   {19, 1},   {16, 1},   {18, 1},   {1070, 1}, {1061, 1}, {1077, 1}, {1068, 1},
    {1010, 1}, {1008, 1}, {1449, 1}, {1221, 1}, {968, 1},  {1065, 1}, {1160, 1}, {347, 1},  {335, 1},  {1450, 1},
    {1056, 1}, {1150, 1}, {939, 1},  {1214, 1}, {1095, 1}, {1163, 2}, {590, 2},  {1157, 2},
}};

const std::array<SharedLimitGroup, 12> kSharedLimitGroups = {{
    {{0, 2000}, 2, kListMain | kListSide},
    {{14, 2014}, 2, kListExtra},
    {{34, 1210, 2034}, 3, kListMain | kListSide},
    {{37, 2037}, 2, kListMain | kListSide},
    {{40, 2040}, 2, kListMain | kListSide},
    {{57, 1901}, 2, kListMain | kListSide},
    {{61, 1249}, 2, kListMain | kListSide},
    {{63, 2063}, 2, kListMain | kListSide},
    {{68, 2068}, 2, kListExtra},
    {{387, 2387}, 2, kListMain | kListSide},
    {{389, 2389}, 2, kListMain | kListSide},
    {{1003, 1034}, 2, kListMain | kListSide},
}};

const std::array<std::uint16_t, 42> kStarterMainDeck = {
    528,  722,  531,  531,  1409, 77,   77,   760,  760,  800, 1503, 1502, 63,   63,
    3,    3,    1339, 1345, 808,  1344, 1523, 573,  1115, 47,  1163, 601,  671,  1008,
    1027, 1003, 1079, 1079, 1429, 1023, 1080, 1203, 1425, 969, 1029, 1095, 1214, 1147,
};
const std::array<std::uint16_t, 1> kStarterExtraDeck = {812};

int g_OpponentCharacter = 2;

namespace {

class DatabaseCards final : public CollectionCards {
 public:
  std::uint16_t NumberToIndex(std::uint16_t number) const override { return card_number_to_index(number); }
  std::uint16_t IndexToNumber(std::uint16_t index) const override { return card_index_to_number(index); }
  std::uint16_t PackBits(std::uint16_t index) const override { return card_get_pack_bits(index); }
  std::uint16_t LastIndex() const override {
    const unsigned count = std::min<unsigned>(card_index_count(), kCollectionSize);
    return static_cast<std::uint16_t>(count == 0 ? 0 : count - 1);
  }
};

const DatabaseCards g_databaseCards;
const CollectionCards* g_cards = &g_databaseCards;

std::uint16_t Word(std::uint16_t index) { return g_SaveBlock.card_count(index); }
void SetWord(std::uint16_t index, std::uint16_t word) { g_SaveBlock.set_card_count(index, word); }

void RaiseUsed(std::uint16_t index, int shift) {
  SetWord(index, static_cast<std::uint16_t>(Word(index) + (1u << shift)));
}

const SharedLimitGroup* GroupOf(std::uint16_t number) {
  for (const SharedLimitGroup& group : kSharedLimitGroups) {
    const auto members = std::span(group.numbers).first(static_cast<std::size_t>(group.count));
    if (std::find(members.begin(), members.end(), number) != members.end()) return &group;
  }
  return nullptr;
}

int UsedInLists(std::uint16_t word, std::uint8_t lists) {
  return ((lists & kListMain) ? collection_word::main_used(word) : 0) +
         ((lists & kListSide) ? collection_word::side_used(word) : 0) +
         ((lists & kListExtra) ? collection_word::extra_used(word) : 0);
}

bool InCurrentEditions(std::uint16_t index) { return (g_cards->PackBits(index) & GetOpponentMaskUpTo()) != 0; }

// One list of deck slot 0 as the operations see it.
struct DeckList {
  std::span<std::uint16_t> cards;
  std::uint16_t& count;
  int shift;
};

DeckList MainList(DeckRecord& deck) { return {deck.main, deck.main_count, kMainShift}; }
DeckList SideList(DeckRecord& deck) { return {deck.side, deck.side_count, kSideShift}; }
DeckList ExtraList(DeckRecord& deck) { return {deck.extra, deck.extra_count, kExtraShift}; }

bool Append(DeckList list, std::uint16_t index) {
  if (list.count >= list.cards.size()) return false;
  list.cards[list.count++] = index;
  return true;
}

// Keeps the cards the rules allow, counting them; a refused card is replaced
// by the list's last card, which is tested in its place.
bool TrimList(DeckList list) {
  bool removed = false;
  list.count = static_cast<std::uint16_t>(std::min<std::size_t>(list.count, list.cards.size()));
  std::size_t i = 0;
  while (i < list.count) {
    const std::uint16_t index = list.cards[i];
    const std::uint16_t word = Word(index);
    if (InCurrentEditions(index) && CanAddDeckCopy(index) &&
        collection_word::used(word, list.shift) < collection_word::owned(word)) {
      RaiseUsed(index, list.shift);
      ++i;
    } else {
      list.cards[i] = list.cards[--list.count];
      list.cards[list.count] = 0;
      removed = true;
    }
  }
  return removed;
}

void AddStarterCard(DeckList list, std::uint16_t number) {
  const std::uint16_t index = g_cards->NumberToIndex(number);
  if (index == 0 || !Append(list, index)) return;
  EnsureOwnedCount(index, CountCardInDeck(0, index));
  SetWord(index, Word(index) | collection_word::kSeen);
}

// Duel records per character: wins, losses and draws with their widths.
struct ResultPart {
  int shift;
  std::uint32_t max;
};
constexpr ResultPart kWins{0, 2047};
constexpr ResultPart kLosses{11, 2047};
constexpr ResultPart kDraws{22, 1023};

void CountResult(int character, ResultPart part) {
  if (character < 0 || character >= static_cast<int>(kResultCharacters)) return;
  const auto c = static_cast<std::size_t>(character);
  const std::uint32_t record = g_SaveBlock.result_counts(c);
  if (((record >> part.shift) & part.max) < part.max) g_SaveBlock.set_result_counts(c, record + (1u << part.shift));
}

}  // namespace

void SetCollectionCards(const CollectionCards* cards) { g_cards = cards ? cards : &g_databaseCards; }

std::uint16_t LastCardIndex() { return g_cards->LastIndex(); }

int GetOpponentCharacter() { return g_OpponentCharacter; }
std::uint16_t GetOpponentBit() { return static_cast<std::uint16_t>(1u << GetOpponentCharacter()); }
std::uint16_t GetOpponentMaskUpTo() { return static_cast<std::uint16_t>((1u << (GetOpponentCharacter() + 1)) - 1); }

int GetCardCopyLimit(std::uint16_t index) {
  const std::uint16_t number = g_cards->IndexToNumber(index);
  for (const LimitListEntry& entry : g_LimitList) {
    if (entry.card_number != number) continue;
    if (entry.max_copies == 0 && g_SaveBlock.strict_limits() == 0) return 1;
    return entry.max_copies;
  }
  return kUnlistedCopyLimit;
}

int CopiesAgainstLimit(std::uint16_t index, const DeckListCopies& copiesIn) {
  int copies = copiesIn(index, kListMain | kListSide | kListExtra);
  const std::uint16_t number = g_cards->IndexToNumber(index);
  const SharedLimitGroup* group = GroupOf(number);
  if (!group) return copies;
  for (int i = 0; i < group->count; ++i) {
    const std::uint16_t partner = group->numbers[static_cast<std::size_t>(i)];
    if (partner == number) continue;
    const std::uint16_t partnerIndex = g_cards->NumberToIndex(partner);
    if (partnerIndex != 0 && partnerIndex != index) copies += copiesIn(partnerIndex, group->lists);
  }
  return copies;
}

bool CanAddDeckCopy(std::uint16_t index) {
  const auto savedCopies = [](std::uint16_t card, std::uint8_t lists) { return UsedInLists(Word(card), lists); };
  return CopiesAgainstLimit(index, savedCopies) < GetCardCopyLimit(index);
}

void AddOwnedCard(std::uint16_t index) {
  const std::uint16_t word = Word(index);
  if (index >= kCollectionSize || collection_word::owned(word) >= collection_word::kMaxOwned) return;
  SetWord(index, static_cast<std::uint16_t>(word + 1));
  g_SaveBlock.set_cards_obtained(static_cast<std::uint16_t>(g_SaveBlock.cards_obtained() + 1));
}

void EnsureOwnedCount(std::uint16_t index, int count) {
  count = std::min(count, collection_word::kMaxOwned);
  while (index < kCollectionSize && collection_word::owned(Word(index)) < count) AddOwnedCard(index);
}

void DeckAddMain(std::uint16_t index) {
  if (CanAddDeckCopy(index) && Append(MainList(g_DeckSlots[0]), index)) RaiseUsed(index, kMainShift);
}

void DeckAddSide(std::uint16_t index) {
  if (CanAddDeckCopy(index) && Append(SideList(g_DeckSlots[0]), index)) RaiseUsed(index, kSideShift);
}

void DeckAddExtra(std::uint16_t index) {
  if (collection_word::extra_used(Word(index)) < GetCardCopyLimit(index) && Append(ExtraList(g_DeckSlots[0]), index)) {
    RaiseUsed(index, kExtraShift);
  }
}

void ClearSavedDeck() {
  for (std::uint16_t index = 0; index <= LastCardIndex(); ++index) {
    SetWord(index, Word(index) & ~collection_word::kUsedMask);
  }
  // The whole record: a list keeps nothing past its count.
  g_DeckSlots[0] = DeckRecord{};
}

int TrimDeckToCollection() {
  for (std::uint16_t index = 0; index < kCollectionSize; ++index)
    SetWord(index, Word(index) & ~collection_word::kUsedMask);
  DeckRecord& deck = g_DeckSlots[0];
  bool removed = TrimList(MainList(deck));
  removed = TrimList(ExtraList(deck)) || removed;
  removed = TrimList(SideList(deck)) || removed;
  return removed ? 1 : 0;
}

void SetupStarterDeck() {
  DeckRecord& deck = g_DeckSlots[0];
  deck = DeckRecord{};
  for (std::uint16_t number : kStarterMainDeck) AddStarterCard(MainList(deck), number);
  for (std::uint16_t number : kStarterExtraDeck) AddStarterCard(ExtraList(deck), number);
}

int CountCardInDeck(int slot, std::uint16_t index) {
  const DeckRecord& deck = g_DeckSlots[static_cast<std::size_t>(slot & 1)];
  const auto mainCount = std::min<std::size_t>(deck.main_count, deck.main.size());
  const auto extraCount = std::min<std::size_t>(deck.extra_count, deck.extra.size());
  return static_cast<int>(
      std::count(deck.main.begin(), deck.main.begin() + static_cast<std::ptrdiff_t>(mainCount), index) +
      std::count(deck.extra.begin(), deck.extra.begin() + static_cast<std::ptrdiff_t>(extraCount), index));
}

bool HasEarlierEditionCard() {
  for (std::uint16_t index = 1; index <= LastCardIndex(); ++index) {
    const std::uint16_t pack = g_cards->PackBits(index);
    if (collection_word::owned(Word(index)) != 0 && (pack & GetOpponentMaskUpTo()) != 0 &&
        (pack & GetOpponentBit()) == 0) {
      return true;
    }
  }
  return false;
}

void CountWin(int character) { CountResult(character, kWins); }
void CountLoss(int character) { CountResult(character, kLosses); }
void CountDraw(int character) { CountResult(character, kDraws); }
