/*
 * Builds the list of cards an effect may choose from, going by the asking card's number and a kind
 * value. A table row gives the way to fill the list, the piles and test where needed, and the
 * removals to skip. The builder finds the row, lets one fill routine append card words tagged with
 * their pile, then strikes out world-bound cards and deck cards under a reveal link unless the row
 * keeps them. Fills write only to the given list, so one builder serves both the duel's choice
 * list and a scratch list for counting.
 */
#include "effects/candidates/candidates.h"

#include <algorithm>
#include <span>

#include "effects/fusion/fusion.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// Every value but None has its own case in view(), which pairs it with the stored array, its count
// and the CHOICE_PILE tag; a new pile needs a case there too, or it reads as empty.
enum class Pile : u8 { None, Hand, Deck, Graveyard, ExtraDeck, Removed };

// A pile of the asking player or of his opponent.
struct PileOf {
  bool opponent = false;
  // A rule that names one pile leaves its second PileOf at None, which view() turns into an empty
  // span, so the fill loop needs no count of piles.
  Pile pile = Pile::None;
};
constexpr PileOf own(Pile pile) { return {false, pile}; }
constexpr PileOf opponents(Pile pile) { return {true, pile}; }

// How a rule fills the list.
enum class Fill : u8 {
  Piles,             // the cards of its piles, in order, that pass its pick
  TopFive,           // the top five cards of its pile (all when fewer)
  // The kind passed by the caller selects between the two halves, and neither half looks at the
  // rule's piles or pick.
  DeckOrRequested,   // kind 0: the whole deck; else the first card of the opponent's deck
                     // for each of the five card indexes of the pending request
  RequestedHand,     // the opponent's hand cards at the three indexes of the pending request
  // Here kind is the card index of the fusion monster, not a card number.
  FusionMaterials,   // the graveyard cards that can stand for the materials of fusion `kind`
};

// What a card of the piles must be. "Returning": a monster that may return
// to the field (a special-summon-only monster needs its summon mark).
enum class Pick : u8 {
  Any,
  Numbers,                  // one of the rule's card numbers
  Monster,
  MonsterAtkAtMost,         // printed ATK at most `value`
  MonsterDefAtMost,         // printed DEF at most `value`
  SummonableAtkAtMost,      // printed ATK at most `value`, of `attribute` unless 0, summonable
  NonEffectAtkAtMost,       // printed ATK at most `value`, not an effect monster
  MonsterOfKind,            // a monster of kind `value` (3 ritual)
  MonsterOfType,            // a monster of printed type `value`
  // The kind must match the printed level exactly: asked with kind 6, a level 6 monster of the
  // type can pass and a level 5 or 7 one cannot.
  SummonableOfTypeAtLevel,  // printed type `value`, level equal to the kind, summonable
  MonsterWithMark,          // a monster whose card word has bit `value`
  SpellWithMark,            // a spell whose card word has bit `value`
  LeftToGraveyard,          // a card whose card word bits 19-20 hold 2
  SameAttribute,            // a monster of the asking card's printed attribute
  Trap,
  Spell,
  SpellOfSubtype,           // a spell of subtype `value`
  NonMonsterButLetters,     // a card other than a monster and the four letter cards
  SameCard,                 // the asking card itself
  Fusible,                  // a fusion monster the player can fusion summon now
  Returning,
  ReturningButHandle,       // returning, and not the instance whose handle is the kind
  FaceUpRemovedMonster,     // a monster that does not lie face down in the removed pile
};

// Which removal passes a rule skips.
enum Keep : u8 {
  kKeepWorldBound = 1u << 0,  // world-bound cards stay though kWorldPermit is not in force
  kKeepShown = 1u << 1,       // deck cards shown by a card-762 reveal link stay
};

// Fields a row leaves out keep these defaults: read piles, accept any card, run both removal
// passes. Designated initialisers must follow the order of declaration, so moving a field here
// means reordering the rows that name it.
struct CandidateRule {
  // Unused places hold kNoCard, so rule_of() must refuse that number before it searches.
  std::array<CardNumber, 6> cards{};  // the asking card numbers; kNoCard ends the list
  Fill fill = Fill::Piles;
  // Read in this order by fill_piles(), which fixes the order of the finished list; the top-five
  // fill reads only the first, and the other fills read neither.
  std::array<PileOf, 2> piles{};
  Pick pick = Pick::Any;
  // Its meaning hangs on the pick: an ATK or DEF ceiling, a monster kind, a type, a spell subtype
  // or the position of a bit in the card word.
  int value = 0;
  // Only SummonableAtkAtMost reads this; 0 lets every attribute through.
  int attribute = 0;
  std::array<CardNumber, 3> numbers{};
  u8 keep = 0;
};

// The first row that holds the asking number wins, so a number entered in a second row would never
// reach it. The numbers field names the cards to be found, while cards names the askers; a card
// such as kFusionSummonSpell may stand in both roles in different rows.
constexpr CandidateRule kCandidateRules[] = {
    {.cards = {card::kCoinTossBoardWipe},
     .piles = {own(Pile::Hand), own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kEffectOnlySummon}},
    {.cards = {card::kBattleLossSearchAtk1500},
     .piles = {own(Pile::Deck)}, .pick = Pick::MonsterAtkAtMost, .value = 1500, .keep = kKeepWorldBound},
    {.cards = {card::kFlipTrapFromGrave}, .piles = {own(Pile::Graveyard)}, .pick = Pick::Trap},
    {.cards = {card::kFlipReorderTopFive},
     .fill = Fill::TopFive, .piles = {own(Pile::Deck)}, .keep = kKeepWorldBound | kKeepShown},
    {.cards = {card::kSummonNamedPairFromDeck},
     .piles = {own(Pile::Hand), own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kNormalWyrm800,
                                                                                     card::kDeckCalledPsion1650,
                                                                                     card::kNormalWyrm800Reprint}},
    {.cards = {card::kPay1000RecoverFusionSpell},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::Numbers, .numbers = {card::kFusionSummonSpell,
                                                                         card::kFusionSummonSpellAlt}},
    {.cards = {card::kPay5000ExtraSummon, card::kPay3000MillExtraDeck, card::kFlipExtraDeckSummon},
     .piles = {own(Pile::ExtraDeck)}},
    {.cards = {card::kDiscardFetchesCopies},
     .piles = {own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kDiscardFetchesCopies}},
    {.cards = {card::kFlipSpellFromGrave}, .piles = {own(Pile::Graveyard)}, .pick = Pick::Spell},
    {.cards = {card::kBattleLossSearchDef1500},
     .piles = {own(Pile::Deck)}, .pick = Pick::MonsterDefAtMost, .value = 1500, .keep = kKeepWorldBound},
    {.cards = {card::kBattleDecoys}, .piles = {own(Pile::Deck)}, .pick = Pick::NonMonsterButLetters},
    {.cards = {card::kFusionSummonSpell, card::kFusionSummonSpellAlt, card::kBanishingFusion},
     .piles = {own(Pile::ExtraDeck)}, .pick = Pick::Fusible},
    {.cards = {card::kReviveFromEitherGrave},
     .piles = {own(Pile::Graveyard), opponents(Pile::Graveyard)}, .pick = Pick::Returning},
    {.cards = {card::kRemoveTwoFoeGraveMonsters, card::kGraveyardShield},
     .piles = {opponents(Pile::Graveyard)}, .pick = Pick::Monster, .keep = kKeepWorldBound},
    {.cards = {card::kLookFoeTopFive},
     .fill = Fill::TopFive, .piles = {opponents(Pile::Deck)}, .keep = kKeepWorldBound | kKeepShown},
    {.cards = {card::kRemoveFiveGraveCards},
     .piles = {opponents(Pile::Graveyard), own(Pile::Graveyard)}, .keep = kKeepWorldBound},
    {.cards = {card::kSearchFusionSummonSpell},
     .piles = {own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kFusionSummonSpell,
                                                                    card::kFusionSummonSpellAlt}},
    {.cards = {card::kRecurringDeckSummon1500},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500},
    {.cards = {card::kOneOfFiveFromDeck}, .fill = Fill::DeckOrRequested, .keep = kKeepWorldBound},
    {.cards = {card::kSpellFromFoeGrave}, .piles = {opponents(Pile::Graveyard)}, .pick = Pick::Spell},
    {.cards = {card::kBoundRevivalTrap, card::kGraveSummonSpell, card::kBoundRevivalSpell, card::kGraveSummonOffer},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::Returning},
    {.cards = {card::kBattleDeathSummonsBlaze},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500, .attribute = 5},
    {.cards = {card::kBattleDeathSummonsAqua},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500, .attribute = 4},
    {.cards = {card::kBattleDeathSummonsRadiant},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500, .attribute = 1},
    {.cards = {card::kBattleDeathSummonsTerra},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500, .attribute = 3},
    {.cards = {card::kBattleDeathSummonsGale},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500, .attribute = 6},
    {.cards = {card::kBattleDeathSummonsUmbral},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableAtkAtMost, .value = 1500, .attribute = 2},
    {.cards = {card::kSummonSearchRitualMonster},
     .piles = {own(Pile::Deck)}, .pick = Pick::MonsterOfKind, .value = kKindRitual},
    {.cards = {card::kBattleDeathBurnCopies, card::kBattleDeathHealCopies, card::kFlipSummonsCopy},
     .piles = {own(Pile::Deck)}, .pick = Pick::SameCard},
    {.cards = {card::kGraveSummonFlip}, .piles = {own(Pile::Graveyard)}, .pick = Pick::ReturningButHandle},
    {.cards = {card::kSummonSearchRitualSpell},
     .piles = {own(Pile::Deck)}, .pick = Pick::SpellOfSubtype, .value = kSubtypeRitual},
    {.cards = {card::kAddThreeNormalsFromGrave},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::NonEffectAtkAtMost, .value = 1500},
    {.cards = {card::kEffectOnlySummon}, .piles = {own(Pile::Deck)}, .pick = Pick::Spell},
    {.cards = {card::kHalfLifeForViper},
     .piles = {own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kEffectlessComboBrute,
                                                                    card::kEffectlessComboBruteTwin,
                                                                    card::kEffectlessComboBruteReprint}},
    {.cards = {card::kSummonFetchesRam},
     .piles = {own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kNoEffectSearchTarget}},
    {.cards = {card::kDestroyRevivesMaterial},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::Numbers, .numbers = {card::kNoEffectSearchTarget,
                                                                         card::kSummonFetchesRam}},
    {.cards = {card::kTributeLevelUpPyre},
     .piles = {own(Pile::Deck)}, .pick = Pick::SummonableOfTypeAtLevel, .value = 10},
    // A deck card a reveal link shows is taken out by the removal pass.
    {.cards = {card::kStacksHowlerOnTop},
     .piles = {own(Pile::Deck)}, .pick = Pick::Numbers, .numbers = {card::kFlipShuffleIntoFoeDeck}},
    {.cards = {card::kOneOfThreeFromHand}, .fill = Fill::RequestedHand, .keep = kKeepWorldBound},
    {.cards = {card::kDiscardReclaimsFallen, card::kFallenToDeckTop, card::kFallenToDeckBottom, card::kFallenToHand},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::MonsterWithMark, .value = 21,
     .keep = kKeepWorldBound},
    {.cards = {card::kDiscardedSpellToDeck}, .piles = {own(Pile::Graveyard)}, .pick = Pick::SpellWithMark, .value = 22},
    {.cards = {card::kBanishForAtk300, card::kBanishCountDestroys},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::Monster, .keep = kKeepWorldBound},
    {.cards = {card::kBanishesBeasts},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::MonsterOfType, .value = 3, .keep = kKeepWorldBound},
    {.cards = {card::kBanishesRadiant, card::kBanishesAqua, card::kBanishesTerra, card::kBanishesBlaze,
               card::kBanishesGale},
     .piles = {own(Pile::Graveyard)}, .pick = Pick::SameAttribute,
     .keep = kKeepWorldBound},
    {.cards = {card::kFlipReclaimsTwo}, .piles = {own(Pile::Graveyard)}, .pick = Pick::LeftToGraveyard},
    {.cards = {card::kDefuseMonster}, .fill = Fill::FusionMaterials},
    {.cards = {card::kBanishedToGrave},
     .piles = {own(Pile::Removed)}, .pick = Pick::FaceUpRemovedMonster, .keep = kKeepWorldBound},
};


const CandidateRule* rule_of(CardNumber number) {
  // Without this test kNoCard would match the padding of the first row and be given that card's
  // rule.
  if (number == kNoCard) return nullptr;
  for (const CandidateRule& rule : kCandidateRules)
    if (std::ranges::find(rule.cards, number) != rule.cards.end()) return &rule;
  return nullptr;
}

// The asking effect.
struct Asking {
  int player;
  CardNumber number;
  // Card index made from the asking number; SameCard compares against it and SameAttribute reads
  // the printed attribute through it.
  u16 index;
  // Meaning depends on the rule: a level for SummonableOfTypeAtLevel, a handle to leave out for
  // ReturningButHandle, a fusion monster's card index for FusionMaterials, and a switch between
  // two sources for DeckOrRequested. The remaining rules ignore it.
  int kind;
};

// One pile of one player, read in its stored order.
struct PileView {
  // Borrowed from the duel's own arrays, not copied, so a view must not be kept across a change to
  // the pile. Positions in the span equal positions in the stored pile.
  std::span<const CardWord> cards;
  u16 tag = 0;
};

// The tag names the kind of pile but not its owner: cards from both graveyards carry the same
// CHOICE_PILE_GRAVEYARD.
PileView view(const Duel& duel, int player, Pile pile) {
  const PlayerBlock& pb = duel.rec.player(player);
  const auto first = [](const auto& list, int count) {
    // The stored count is cut to the array's size, so a count larger than the array cannot make
    // the span run past its end.
    return std::span<const CardWord>(list.data(), std::min<std::size_t>(static_cast<std::size_t>(count), list.size()));
  };
  switch (pile) {
    case Pile::Hand: return {first(pb.hand, pb.hand_count), CHOICE_PILE_HAND};
    case Pile::Deck: return {first(pb.deck, pb.deck_count), CHOICE_PILE_DECK};
    case Pile::Graveyard: return {first(pb.graveyard, pb.graveyard_count), CHOICE_PILE_GRAVEYARD};
    case Pile::ExtraDeck: return {first(pb.extra_deck, pb.extra_deck_count), CHOICE_PILE_EXTRA_DECK};
    case Pile::Removed: return {first(pb.removed, pb.removed_count), CHOICE_PILE_REMOVED};
    case Pile::None: break;
  }
  return {};
}

// Once count reaches kCandidateLimit it stays there, and each further card overwrites the slot at
// that index, which lies outside the counted entries. Both arrays therefore need at least
// kCandidateLimit + 1 places.
void append(ChoiceList& list, CardWord card, u16 tag) {
  const std::size_t at = std::min<u32>(list.count, kCandidateLimit);
  list.entries[at] = card;
  list.entry_tags[at] = tag;
  if (list.count < kCandidateLimit) ++list.count;
}

// Compacts the list in place and keeps the order. Since kept never runs ahead of i, no entry is
// overwritten before it has been read. With entries A, B, C and B dropped, C moves to place 1 and
// count becomes 2; the old C stays behind in place 2, so readers must go by count.
template <class Drop>
void remove_entries(ChoiceList& list, Drop drop) {
  u32 kept = 0;
  for (u32 i = 0; i < list.count; ++i) {
    if (drop(list.entries[i], list.entry_tags[i])) continue;
    list.entries[kept] = list.entries[i];
    list.entry_tags[kept] = list.entry_tags[i];
    ++kept;
  }
  list.count = kept;
}

// Tests one card against the rule's pick. The pile's owner and the card's position come along
// because FaceUpRemovedMonster must look up a mark stored beside the pile, which the card word
// alone does not lead to.
bool passes(const Duel& duel, const CandidateRule& rule, const Asking& asking, int pile_player, Pile pile, int at,
            CardWord card) {
  const u16 index = card_word_index(card);
  // An empty place in a pile is never a candidate, not even for Pick::Any.
  if (index == 0) return false;
  const PrintedCard printed = card_printed(duel, index);
  const bool monster = card_is_monster_type(printed.type);
  // A lambda, so the summon condition is worked out only for the picks that need it, and there
  // only after the cheaper printed values have passed.
  const auto summonable = [&] { return card_summon_condition_met(duel, asking.player, index); };
  const auto returning = [&] { return monster && card_word_revival_allowed(duel, card); };
  switch (rule.pick) {
    case Pick::Any: return true;
    // Compares card numbers, not names: a reprint with a number of its own has to be listed in the
    // rule as well.
    case Pick::Numbers: return std::ranges::find(rule.numbers, card_number_of(duel, index)) != rule.numbers.end();
    case Pick::Monster: return monster;
    case Pick::MonsterAtkAtMost: return monster && printed.atk <= rule.value;
    case Pick::MonsterDefAtMost: return monster && printed.def <= rule.value;
    // With value 1500 and attribute 5, a monster of printed ATK 1500 and attribute 5 goes on to
    // the summon check, while one of ATK 1600 or attribute 4 fails before it.
    case Pick::SummonableAtkAtMost:
      return monster && printed.atk <= rule.value && (rule.attribute == 0 || printed.attribute == rule.attribute) &&
             summonable();
    case Pick::NonEffectAtkAtMost: return monster && printed.atk <= rule.value && !card_is_effect_monster(duel, index);
    case Pick::MonsterOfKind: return monster && printed.kind == rule.value;
    case Pick::MonsterOfType: return monster && printed.type == rule.value;
    case Pick::SummonableOfTypeAtLevel:
      return monster && printed.type == rule.value && printed.level == asking.kind && summonable();
    // The shift binds tighter than the &, so value 21 tests bit 21 of the card word.
    case Pick::MonsterWithMark: return monster && (card >> rule.value & 1);
    case Pick::SpellWithMark: return printed.type == kTypeSpell && (card >> rule.value & 1);
    // Both bits are read as one number: bit 20 set and bit 19 clear gives 2, while both set gives
    // 3 and fails.
    case Pick::LeftToGraveyard: return (card >> 19 & 3) == 2;
    case Pick::SameAttribute: return monster && printed.attribute == card_printed(duel, asking.index).attribute;
    case Pick::Trap: return printed.type == kTypeTrap;
    case Pick::Spell: return printed.type == kTypeSpell;
    case Pick::SpellOfSubtype: return printed.type == kTypeSpell && printed.subtype == rule.value;
    case Pick::NonMonsterButLetters: {
      const CardNumber number = card_number_of(duel, index);
      return !monster && std::ranges::find(kLetterCards, number) == kLetterCards.end();
    }
    case Pick::SameCard: return index == asking.index;
    // Only whether the result is non-zero counts here; positions is there because the call takes
    // it and is not read afterwards.
    case Pick::Fusible: {
      FusionPositions positions{};
      return eff_fusion_possible(duel, asking.player, index, positions) != 0;
    }
    case Pick::Returning: return returning();
    // The handle tells copies of one card apart, so only that single instance is left out and
    // other copies in the graveyard remain.
    case Pick::ReturningButHandle: return returning() && card_word_handle(card) != asking.kind;
    case Pick::FaceUpRemovedMonster:
      // removed_marks runs parallel to the removed pile, so the position must be the one in the
      // stored pile, not in the candidate list. Only the low byte of the mark is compared.
      return monster && pile == Pile::Removed &&
             (duel.rec.player(pile_player).removed_marks[static_cast<std::size_t>(at)] & 0xFF) != removed_mark::kFaceDown;
  }
  return false;
}

// Goes through one pile completely before the next, so a rule naming the opponent's graveyard
// first lists all of his passing cards ahead of the player's own.
void fill_piles(const Duel& duel, ChoiceList& list, const CandidateRule& rule, const Asking& asking) {
  for (const PileOf& of : rule.piles) {
    const int pile_player = of.opponent ? opponent_of(asking.player) : asking.player;
    const PileView pile = view(duel, pile_player, of.pile);
    for (std::size_t i = 0; i < pile.cards.size(); ++i)
      if (passes(duel, rule, asking, pile_player, of.pile, static_cast<int>(i), pile.cards[i]))
        append(list, pile.cards[i], pile.tag);
  }
}

// The deck's top is at position 0. The rule's pick is not consulted, and a deck of three cards
// gives three entries.
void fill_top_five(const Duel& duel, ChoiceList& list, const CandidateRule& rule, const Asking& asking) {
  const PileOf& of = rule.piles[0];
  const PileView pile = view(duel, of.opponent ? opponent_of(asking.player) : asking.player, of.pile);
  for (std::size_t i = 0; i < std::min<std::size_t>(pile.cards.size(), 5); ++i) append(list, pile.cards[i], pile.tag);
}

// The pending request's values: args 1-7 after the asking card's index.
std::span<const u16> request_values(const Duel& duel, std::size_t count) {
  // Skips args[0], so a count of 5 reads args 1 to 5. The count must not exceed what is left of
  // args after the first.
  return std::span<const u16>(duel.rec.state.request.args).subspan(1, count);
}

void fill_deck_or_requested(const Duel& duel, ChoiceList& list, const Asking& asking) {
  if (asking.kind == 0) {
    const PileView deck = view(duel, asking.player, Pile::Deck);
    for (CardWord card : deck.cards) append(list, card, deck.tag);
    return;
  }
  const PileView deck = view(duel, opponent_of(asking.player), Pile::Deck);
  // The entries follow the order of the request, not that of the deck. Each search starts at the
  // top again, so an index named twice finds the same card twice, and an index the deck does not
  // hold adds nothing.
  for (u16 wanted : request_values(duel, 5)) {
    // Zero names no card, and without the skip it would match an empty word in the deck.
    if (wanted == 0) continue;
    const auto it = std::ranges::find_if(deck.cards, [&](CardWord c) { return card_word_index(c) == wanted; });
    if (it != deck.cards.end()) append(list, *it, deck.tag);
  }
}

void fill_requested_hand(const Duel& duel, ChoiceList& list, const Asking& asking) {
  const PileView hand = view(duel, opponent_of(asking.player), Pile::Hand);
  // These values are positions in the hand, so 0 is valid and means the first card; a position at
  // or past the hand's count is passed over.
  for (u16 at : request_values(duel, 3))
    if (at < hand.cards.size()) append(list, hand.cards[at], hand.tag);
}

// For each material of the fusion monster, last first: the first graveyard
// card that may return, came from the field and bears the material's name;
// where none does, one substitute material for the whole recipe.
void fill_fusion_materials(const Duel& duel, ChoiceList& list, const Asking& asking) {
  const u16 fusion = static_cast<u16>(asking.kind);
  const PileView grave = view(duel, asking.player, Pile::Graveyard);
  const auto listed = [&](CardWord card) {
    // Compares whole card words rather than card indexes, so a second copy whose word differs can
    // still serve for another material.
    return std::find(list.entries.begin(), list.entries.begin() + list.count, card) != list.entries.begin() + list.count;
  };
  const auto usable = [&](CardWord card) {
    // Asking listed() last keeps one graveyard card from standing for two materials, whether it
    // came in by name or as the substitute.
    return card_word_index(card) != 0 && card_word_revival_allowed(duel, card) && (card >> 19 & 3) != 0 && !listed(card);
  };
  bool substitute_added = false;
  // For a recipe A, B, C with C and one substitute in the graveyard, n = 2 lists C, n = 1 finds no
  // B and lists the substitute, and n = 0 finds no A and adds nothing, as the substitute is spent.
  // The list ends as C, substitute.
  for (int n = eff_fusion_material_count(duel, fusion) - 1; n >= 0; --n) {
    const CardNumber material = eff_fusion_material(duel, fusion, n);
    if (material == kNoCard) continue;  // a recipe naming nothing takes no substitute either
    const auto same = std::ranges::find_if(grave.cards, [&](CardWord card) {
      return usable(card) && card_number_same_name(material, card_word_number(duel, card));
    });
    if (same != grave.cards.end()) {
      append(list, *same, grave.tag);
      continue;
    }
    if (substitute_added) continue;
    const auto substitute = std::ranges::find_if(grave.cards, [&](CardWord card) {
      return usable(card) && card_is_substitute_material(duel, card_word_index(card));
    });
    if (substitute != grave.cards.end()) {
      append(list, *substitute, grave.tag);
      substitute_added = true;
    }
  }
}

// Here kind is a LOC_ constant, not a Pile, and any location outside these four leaves the list
// empty. No pick is applied, so empty words within the pile's count would be listed too.
void fill_whole_pile(const Duel& duel, ChoiceList& list, int player, int kind) {
  Pile pile = Pile::None;
  switch (kind) {
    case LOC_EXTRA_DECK: pile = Pile::ExtraDeck; break;
    case LOC_DECK: pile = Pile::Deck; break;
    case LOC_GRAVEYARD: pile = Pile::Graveyard; break;
    case LOC_REMOVED: pile = Pile::Removed; break;
    default: return;
  }
  const PileView view_of = view(duel, player, pile);
  for (CardWord card : view_of.cards) append(list, card, view_of.tag);
}

}  // namespace

// Returns the number of entries after the removals. Only count, entries and entry_tags are reset;
// the list's other fields, such as header and cursor, keep what they held and are the caller's to
// set.
int eff_build_candidates_into(const Duel& duel, ChoiceList& list, int player, CardNumber card_number, int kind) {
  // Folds the value to 0 or 1 before it indexes a player block.
  player &= 1;
  list.count = 0;
  list.entries.fill(0);
  list.entry_tags.fill(0);
  // Answered before the rule lookup and returned at once, so a whole pile is shown without either
  // removal pass.
  if (card_number == kWholePile) {
    fill_whole_pile(duel, list, player, kind);
    return static_cast<int>(list.count);
  }
  const CandidateRule* rule = rule_of(card_number);
  // A card without a rule gets an empty list, which callers cannot tell from a rule that found
  // nothing.
  if (!rule) return 0;
  const Asking asking{player, card_number, duel.facts().number_to_index(card_number), kind};
  switch (rule->fill) {
    case Fill::Piles: fill_piles(duel, list, *rule, asking); break;
    case Fill::TopFive: fill_top_five(duel, list, *rule, asking); break;
    case Fill::DeckOrRequested: fill_deck_or_requested(duel, list, asking); break;
    case Fill::RequestedHand: fill_requested_hand(duel, list, asking); break;
    case Fill::FusionMaterials: fill_fusion_materials(duel, list, asking); break;
  }
  // The asking player's side decides this, even for cards taken from the opponent's piles. The
  // pass runs after the fill, so cards it strikes out have already counted toward kCandidateLimit.
  if (!(rule->keep & kKeepWorldBound) && !duel_world_card_active(duel, player))
    remove_entries(list, [&](CardWord card, u16) { return card_is_world_bound(duel, card_word_index(card)); });
  if (!(rule->keep & kKeepShown))
    remove_entries(list, [&](CardWord card, u16 tag) {
      // The mask leaves only the pile part of the tag. Cards from other piles stay even if a
      // reveal link shows them.
      return (tag & kChoicePileMask) == CHOICE_PILE_DECK && player_find_reveal_link(duel, player, card) != 0;
    });
  return static_cast<int>(list.count);
}

// Replaces whatever candidates the duel's choice list held; use eff_count_candidates() to ask
// without disturbing a choice in progress.
int eff_build_candidates(Duel& duel, int player, CardNumber card_number, int kind) {
  return eff_build_candidates_into(duel, duel.rec.choice_list, player, card_number, kind);
}

// Runs the full build on a local list, so the count agrees with what eff_build_candidates() would
// list for the same arguments and duel state.
int eff_count_candidates(const Duel& duel, int player, CardNumber card_number, int kind) {
  ChoiceList scratch{};
  return eff_build_candidates_into(duel, scratch, player, card_number, kind);
}

// Gives 0 for a position outside the graveyard. Unlike Pick::Returning it does not ask whether the
// card is a monster, and player is used as given, so it must already be 0 or 1.
int eff_grave_revival_allowed(const Duel& duel, int player, int grave_index) {
  const PlayerBlock& pb = duel.rec.player(player);
  if (grave_index < 0 || grave_index >= pb.graveyard_count) return 0;
  return card_word_revival_allowed(duel, pb.graveyard[static_cast<std::size_t>(grave_index)]) ? 1 : 0;
}

}  // namespace effects
