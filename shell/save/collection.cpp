/*
 * Keeps the player's cards, the saved deck and the duel records consistent inside the save block.
 * A card index is turned into a card number to find its copy limit and its alternative printings,
 * and a partner's number is turned back into an index to read its word. The DeckAdd functions
 * update both a list in deck slot 0 and a two-bit count in the collection word, and CanAddDeckCopy
 * reads only those counts. Code that fills the lists directly, as the starter deck does, therefore
 * needs TrimDeckToCollection afterwards to rebuild the counts.
 */
#include "shell/save/collection.h"

#include <algorithm>
#include <span>

#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"

namespace card = engine::card;

using collection_word::kExtraShift;
using collection_word::kMainShift;
using collection_word::kSideShift;

// GetCardCopyLimit takes the first entry that has the card's number, so a number belongs here
// once. A card left out gets kUnlistedCopyLimit.
const std::array<LimitListEntry, 38> g_LimitList = {{
    {card::kFlipWipeSummonTopFive, 0}, {card::kPay1000FoeDiscardsTwo, 0}, {card::kOneOfFiveFromDeck, 0},
    {card::kControlFoeUntilTurnEnd, 0}, {card::kDestroyAllFoeMonsters, 0}, {card::kDestroyFoeSpellTraps, 0},
    {card::kSpellNegator, 0}, {card::kReturnsFromGraveEachStandby, 1}, {card::kBattleLossSearchAtk1500, 1},
    {card::kBattleLossSearchDef1500, 1}, {card::kMonsterSealsTraps, 1}, {card::kNormalPsion300, 1},
    {card::kNormalTidal300, 1}, {card::kNormalPsion1200, 1}, {card::kNormalKnight800, 1}, {card::kNormalMachine300, 1},
    {card::kPay1000DiscardFoeChoice, 1}, {card::kDestroySpellTrapAndField, 1}, {card::kShuffleFoeHandCard, 1},
    {card::kEquipTakesFoeControl, 1}, {card::kDrawTwo, 1}, {card::kReviveFromEitherGrave, 1},
    {card::kEquipPerMonster800, 1}, {card::kDiscardAndRedrawHands, 1}, {card::kDrawThreeDiscardTwo, 1},
    {card::kDrawOneFoeGains1000, 1}, {card::kBoundRevivalSpell, 1}, {card::kFlipFoeAndBanAttacks, 1},
    {card::kDestroyAllMonsters, 1}, {card::kEquipPerZoneCard500, 1}, {card::kDestroyFoeAttackPosition, 1},
    {card::kFlipAllBurn500PerEffect, 1}, {card::kDestroyBothLoseAtk, 1}, {card::kAttackBackfireDamage, 1},
    {card::kBoundRevivalTrap, 1}, {card::kFlipShuffleAllResummon, 2}, {card::kFlipHandResetFive, 2},
    {card::kRemoveSetMonsterCopies, 2},
}};

// The count must match the numbers filled in, because lookups read just that many. The lists say
// where a partner's copies count: in a kListExtra group, three copies of a partner in the main
// list use up nothing.
const std::array<SharedLimitGroup, 12> kSharedLimitGroups = {{
    // The table's first group names no card: no number and its second printing.
    {{engine::kNoCard, engine::card_second_printing(engine::kNoCard)}, 2, kListMain | kListSide},
    {{card::kFusionSylvan2950, card::kFusionSylvan2950Reprint}, 2, kListExtra},
    {{card::kEffectlessComboBrute, card::kEffectlessComboBruteTwin, card::kEffectlessComboBruteReprint},
     3,
     kListMain | kListSide},
    {{card::kNormalBeast950, card::kNormalBeast950Reprint}, 2, kListMain | kListSide},
    {{card::kNormalAvian1200, card::kNormalAvian1200Reprint}, 2, kListMain | kListSide},
    {{card::kHandDamageStopper, card::kHandDamageStopperReprint}, 2, kListMain | kListSide},
    {{card::kNormalWyrm800, card::kNormalWyrm800Reprint}, 2, kListMain | kListSide},
    {{card::kNormalSylvan2100, card::kNormalSylvan2100Reprint}, 2, kListMain | kListSide},
    {{card::kFusionPsion2650, card::kFusionPsion2650Reprint}, 2, kListExtra},
    {{card::kNormalBeast500, card::kNormalBeast500Reprint}, 2, kListMain | kListSide},
    {{card::kNormalBeast1950, card::kNormalBeast1950Reprint}, 2, kListMain | kListSide},
    {{card::kFusionSummonSpell, card::kFusionSummonSpellAlt}, 2, kListMain | kListSide},
}};

// A card named twice goes in as two copies. kDestroyFoeSpellTraps and kControlFoeUntilTurnEnd are
// forbidden in g_LimitList, so under strict limits the trim leaves 40 of these 42.
const std::array<engine::CardNumber, 42> kStarterMainDeck = {
    card::kNormalPsion3250, card::kNormalSeraph2250, card::kEffectlessTidal1550, card::kEffectlessTidal1550,
    card::kNormalInsect1500, card::kNormalAvian900, card::kNormalAvian900, card::kEffectlessInsect650,
    card::kEffectlessInsect650, card::kNormalPyre1400, card::kNormalSylvan1550, card::kNormalSylvan1500Def900,
    card::kNormalSylvan2100, card::kNormalSylvan2100, card::kNormalWyrm300, card::kNormalWyrm300,
    card::kNormalInsect2250, card::kNormalSorcerer1150, card::kAtkPerFoeKnight, card::kDefendsAfterAttack,
    card::kWeakensPerKill, card::kBattleLossSearchDef1500, card::kBattleDeathHealCopies, card::kBattleLossSearchAtk1500,
    card::kFlipShuffleAllResummon, card::kFlipBouncesUpToTwo, card::kDestroyFoeSpellTraps, card::kReviveFromEitherGrave,
    card::kControlFoeUntilTurnEnd, card::kFusionSummonSpell, card::kDestroyAnySpellZoneCard,
    card::kDestroyAnySpellZoneCard, card::kGraveSummonDraw, card::kDiscardDestroyMonster, card::kReturnSpellZonesToHand,
    card::kDieBoostsOwnMonsters, card::kSummonWipesMonsters, card::kSendAllCopiesToGrave, card::kDiscardNegateSpell,
    card::kBoundRevivalTrap, card::kAttackBackfireDamage, card::kAddThreeNormalsFromGrave,
};
const std::array<engine::CardNumber, 1> kStarterExtraDeck = {card::kAttributeDirectFusion};

// Used as a shift count, so it must stay a small non-negative number: 2 gives the edition bit 4
// and the mask 7.
int g_OpponentCharacter = 2;

namespace {

class DatabaseCards final : public CollectionCards {
 public:
  std::uint16_t NumberToIndex(engine::CardNumber number) const override { return card_number_to_index(number); }
  engine::CardNumber IndexToNumber(std::uint16_t index) const override { return card_index_to_number(index); }
  std::uint16_t PackBits(std::uint16_t index) const override { return card_get_pack_bits(index); }
  // A count of 10 gives index 9. The cap at kCollectionSize keeps loops that run up to this index
  // inside the collection, and an empty database gives 0 instead of wrapping below zero.
  std::uint16_t LastIndex() const override {
    const unsigned count = std::min<unsigned>(card_index_count(), kCollectionSize);
    return static_cast<std::uint16_t>(count == 0 ? 0 : count - 1);
  }
};

const DatabaseCards g_databaseCards;
const CollectionCards* g_cards = &g_databaseCards;

std::uint16_t Word(std::uint16_t index) { return g_SaveBlock.card_count(index); }
void SetWord(std::uint16_t index, std::uint16_t word) { g_SaveBlock.set_card_count(index, word); }

// Adds one to a two-bit field in place. The caller must first know that the field is below 3,
// since a fourth copy would carry into the next field; the copy limits, none above 3, ensure that.
void RaiseUsed(std::uint16_t index, int shift) {
  SetWord(index, static_cast<std::uint16_t>(Word(index) + (1u << shift)));
}

// Only the first count numbers are searched, so the unfilled third place of a pair can't match a
// card.
const SharedLimitGroup* GroupOf(engine::CardNumber number) {
  for (const SharedLimitGroup& group : kSharedLimitGroups) {
    const auto members = std::span(group.numbers).first(static_cast<std::size_t>(group.count));
    if (std::find(members.begin(), members.end(), number) != members.end()) return &group;
  }
  return nullptr;
}

// For the word 0x0903 (3 owned, 1 main, 2 side), main and side together give 3 and main alone
// gives 1.
int UsedInLists(std::uint16_t word, std::uint8_t lists) {
  return ((lists & kListMain) ? collection_word::main_used(word) : 0) +
         ((lists & kListSide) ? collection_word::side_used(word) : 0) +
         ((lists & kListExtra) ? collection_word::extra_used(word) : 0);
}

// One shared bit is enough, so a card printed in an old and a later edition passes. A card with no
// edition bits never does.
bool InCurrentEditions(std::uint16_t index) { return (g_cards->PackBits(index) & GetOpponentMaskUpTo()) != 0; }

// One list of deck slot 0 as the operations see it.
struct DeckList {
  // The span and the reference point into the deck record, so a DeckList passed by value still
  // changes the deck itself.
  std::span<std::uint16_t> cards;
  std::uint16_t& count;
  int shift;
};

DeckList MainList(DeckRecord& deck) { return {deck.main, deck.main_count, kMainShift}; }
DeckList SideList(DeckRecord& deck) { return {deck.side, deck.side_count, kSideShift}; }
DeckList ExtraList(DeckRecord& deck) { return {deck.extra, deck.extra_count, kExtraShift}; }

// Reports a full list by returning false and changing nothing. The used-copy count is left to the
// caller, which raises it only after a successful append.
bool Append(DeckList list, std::uint16_t index) {
  if (list.count >= list.cards.size()) return false;
  list.cards[list.count++] = index;
  return true;
}

// Keeps the cards the rules allow, counting them; a refused card is replaced
// by the list's last card, which is tested in its place.
bool TrimList(DeckList list) {
  bool removed = false;
  // A saved count may be larger than the array, so it is capped before it serves as an index.
  list.count = static_cast<std::uint16_t>(std::min<std::size_t>(list.count, list.cards.size()));
  std::size_t i = 0;
  while (i < list.count) {
    const std::uint16_t index = list.cards[i];
    const std::uint16_t word = Word(index);
    // The limit looks at the copies kept so far in every list, but ownership is compared list by
    // list: one owned copy may stand in both the main and the side list.
    if (InCurrentEditions(index) && CanAddDeckCopy(index) &&
        collection_word::used(word, list.shift) < collection_word::owned(word)) {
      RaiseUsed(index, list.shift);
      ++i;
    } else {
      // i stays put so that the moved card is tested next. From A, B, C with A refused, the list
      // becomes C, B and C is checked. Zeroing the freed place keeps everything past the count
      // empty.
      list.cards[i] = list.cards[--list.count];
      list.cards[list.count] = 0;
      removed = true;
    }
  }
  return removed;
}

void AddStarterCard(DeckList list, engine::CardNumber number) {
  const std::uint16_t index = g_cards->NumberToIndex(number);
  if (index == 0 || !Append(list, index)) return;
  // The append must come first, because the count in the deck decides how many copies must be
  // owned: the second entry of a card raises it to two. A player who already owns more keeps them.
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

// Stops at the part's maximum, because one more would carry into the next part: a win added to
// 2047 would clear the wins and add a loss. Characters out of range are ignored.
void CountResult(int character, ResultPart part) {
  if (character < 0 || character >= static_cast<int>(kResultCharacters)) return;
  const auto c = static_cast<std::size_t>(character);
  const std::uint32_t record = g_SaveBlock.result_counts(c);
  if (((record >> part.shift) & part.max) < part.max) g_SaveBlock.set_result_counts(c, record + (1u << part.shift));
}

}  // namespace

// Only the pointer is kept, so the object must outlive its use here or be replaced first.
void SetCollectionCards(const CollectionCards* cards) { g_cards = cards ? cards : &g_databaseCards; }

std::uint16_t LastCardIndex() { return g_cards->LastIndex(); }

int GetOpponentCharacter() { return g_OpponentCharacter; }
std::uint16_t GetOpponentBit() { return static_cast<std::uint16_t>(1u << GetOpponentCharacter()); }
// Sets every bit up to the current edition's: character 1 gives (1 << 2) - 1 = 3, the editions 0
// and 1.
std::uint16_t GetOpponentMaskUpTo() { return static_cast<std::uint16_t>((1u << (GetOpponentCharacter() + 1)) - 1); }

int GetCardCopyLimit(std::uint16_t index) {
  const engine::CardNumber number = g_cards->IndexToNumber(index);
  for (const LimitListEntry& entry : g_LimitList) {
    if (entry.card_number != number) continue;
    // A forbidden card still allows one copy unless the save block asks for strict limits.
    if (entry.max_copies == 0 && g_SaveBlock.strict_limits() == 0) return 1;
    return entry.max_copies;
  }
  return kUnlistedCopyLimit;
}

// The callback supplies the counts, so the rule itself does not depend on where a deck is stored.
// With two copies of one printing and one of its twin in the main list, either printing gets 3 and
// is full at a limit of 3.
int CopiesAgainstLimit(std::uint16_t index, const DeckListCopies& copiesIn) {
  int copies = copiesIn(index, kListMain | kListSide | kListExtra);
  const engine::CardNumber number = g_cards->IndexToNumber(index);
  const SharedLimitGroup* group = GroupOf(number);
  if (!group) return copies;
  for (int i = 0; i < group->count; ++i) {
    const engine::CardNumber partner = group->numbers[static_cast<std::size_t>(i)];
    if (partner == number) continue;
    const std::uint16_t partnerIndex = g_cards->NumberToIndex(partner);
    // A partner that has no card gives index 0 and is skipped. One that shares this card's index
    // was already counted above.
    if (partnerIndex != 0 && partnerIndex != index) copies += copiesIn(partnerIndex, group->lists);
  }
  return copies;
}

bool CanAddDeckCopy(std::uint16_t index) {
  const auto savedCopies = [](std::uint16_t card, std::uint8_t lists) { return UsedInLists(Word(card), lists); };
  return CopiesAgainstLimit(index, savedCopies) < GetCardCopyLimit(index);
}

// The owned count is the low byte, so adding 1 to the word raises it. Stopping at 255 keeps the
// sum from carrying into the main-list count at bit 8.
void AddOwnedCard(std::uint16_t index) {
  const std::uint16_t word = Word(index);
  if (index >= kCollectionSize || collection_word::owned(word) >= collection_word::kMaxOwned) return;
  SetWord(index, static_cast<std::uint16_t>(word + 1));
  g_SaveBlock.set_cards_obtained(static_cast<std::uint16_t>(g_SaveBlock.cards_obtained() + 1));
}

// Raises the count and never lowers it. Capping the target at 255 and checking the index also let
// the loop end, since AddOwnedCard changes nothing beyond those bounds.
void EnsureOwnedCount(std::uint16_t index, int count) {
  count = std::min(count, collection_word::kMaxOwned);
  while (index < kCollectionSize && collection_word::owned(Word(index)) < count) AddOwnedCard(index);
}

// The limit is tested before Append, which already changes the list, and the count rises only if
// the card went in. Ownership and editions are not tested here but in the trim.
void DeckAddMain(std::uint16_t index) {
  if (CanAddDeckCopy(index) && Append(MainList(g_DeckSlots[0]), index)) RaiseUsed(index, kMainShift);
}

void DeckAddSide(std::uint16_t index) {
  if (CanAddDeckCopy(index) && Append(SideList(g_DeckSlots[0]), index)) RaiseUsed(index, kSideShift);
}

// Measures only this card's own extra copies against the limit, without its partners or the other
// lists.
void DeckAddExtra(std::uint16_t index) {
  if (collection_word::extra_used(Word(index)) < GetCardCopyLimit(index) && Append(ExtraList(g_DeckSlots[0]), index)) {
    RaiseUsed(index, kExtraShift);
  }
}

void ClearSavedDeck() {
  for (std::uint16_t index = 0; index <= LastCardIndex(); ++index) {
    // Owned copies and the seen bit survive.
    SetWord(index, Word(index) & ~collection_word::kUsedMask);
  }
  // The whole record: a list keeps nothing past its count.
  g_DeckSlots[0] = DeckRecord{};
}

// Counts are cleared first, then rebuilt while the lists are trimmed. Lists trimmed earlier claim
// the limit first: with a limit of two, two extra copies push out a side copy.
int TrimDeckToCollection() {
  for (std::uint16_t index = 0; index < kCollectionSize; ++index)
    SetWord(index, Word(index) & ~collection_word::kUsedMask);
  DeckRecord& deck = g_DeckSlots[0];
  bool removed = TrimList(MainList(deck));
  // TrimList stands on the left of || because a true value there would skip the call and leave the
  // list untrimmed.
  removed = TrimList(ExtraList(deck)) || removed;
  removed = TrimList(SideList(deck)) || removed;
  return removed ? 1 : 0;
}

// Raises ownership as needed but leaves the used-copy counts as they were; TrimDeckToCollection
// brings them in line with the new lists.
void SetupStarterDeck() {
  DeckRecord& deck = g_DeckSlots[0];
  deck = DeckRecord{};
  for (const engine::CardNumber number : kStarterMainDeck) AddStarterCard(MainList(deck), number);
  for (const engine::CardNumber number : kStarterExtraDeck) AddStarterCard(ExtraList(deck), number);
}

// Only the lowest bit of slot is used, so 2 reads slot 0. Counts larger than their arrays are
// capped before the search.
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
    // With character 2 (bit 4, mask 7), an owned card with pack 2 counts as earlier, but one with
    // pack 6 doesn't, since it also belongs to the current edition.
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
