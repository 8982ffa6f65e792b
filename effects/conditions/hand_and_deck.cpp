// The hands and decks of the two players.
#include "effects/conditions/condition_terms.h"

#include "effects/rules/activation.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"

namespace effects::conditions {

namespace {


// The card itself, when it is played from the hand, is no cost card.
u16 excluded_hand_card(const Ask& a) { return a.from_hand() ? a.link.card & card_word_bits::kIndexMask : 0; }

// Passes on the index from excluded_hand_card, so a card played from the hand cannot pay for
// itself; when it comes from elsewhere the index is 0. monsters_only narrows the cost to monsters,
// which end_phase_fetch needs.
bool hand_has_cost_cards(const Ask& a, int count, bool monsters_only = false) {
  return eff_hand_has_cost_cards(a.duel, a.player(), count, excluded_hand_card(a), monsters_only, false) != 0;
}

// Calls `test` with each card index of the player's hand; true when one passes.
template <class Test>
bool any_hand_card(const Ask& a, int p, Test test) {
  const PlayerBlock& block = a.block(p);
  // The loop stops at kHandCapacity as well as at hand_count, so an oversized count cannot push
  // the index past that capacity.
  for (int i = 0; i < block.hand_count && i < kHandCapacity; ++i) {
    const CardWord card = block.hand[static_cast<std::size_t>(i)];
    // Index 0 is skipped as an empty entry, so test always receives a real card index. The scan
    // ends at the first card that passes; a test that returns false every time therefore sees the
    // whole hand, which three_card_offer relies on.
    if (card_word_index(card) != 0 && test(card)) return true;
  }
  return false;
}

int deck_not_empty(const Ask& a) { return a.block(a.player()).deck_count > 0 ? kIfTargets : kNo; }

int opponent_holds_cards(const Ask& a) { return a.block(a.opponent()).hand_count > 0 ? kIfTargets : kNo; }

// Reads the acting player's deck, where deck_holds reads the deck of player(). The count comes
// from the card's row in kCountRows: with a count of 3, a deck of 2 answers kNo and a deck of 3
// answers kIfTargets.
int acting_deck_holds(const Ask& a, const int& count) {
  return a.block(a.acting()).deck_count >= count ? kIfTargets : kNo;
}

int deck_holds(const Ask& a, const int& count) { return a.block(a.player()).deck_count >= count ? kIfTargets : kNo; }

// Compares the plain hand_count, without the deduction that hand_count_besides makes for the card
// itself.
int hand_holds(const Ask& a, const int& count) { return a.block(a.player()).hand_count >= count ? kIfTargets : kNo; }

// kSummonTwoKnightsFromHand: a type-1 monster from the hand while kKnightWard is in force.
int summon_by_master(const Ask& a) {
  const int p = a.player();
  // The board conditions come first, so the hand is scanned only when a summon could take place at
  // all: a free zone, permission to summon and the ward in force are all required.
  if (!a.free_zone(p) || !a.summon_allowed(p) || !a.in_force(card::kKnightWard)) return kNo;
  return any_hand_card(a, p, [&](CardWord card) {
           const u16 index = card_word_index(card);
           // A type-1 monster that can only be special summoned does not count, so a hand holding
           // nothing else answers kNo.
           return card_type(a.duel, index) == 1 && !card_is_special_summon_only(a.duel, index);
         })
             ? kIfTargets
             : kNo;
}

int one_discard(const Ask& a) { return hand_has_cost_cards(a, 1) ? kIfTargets : kNo; }

// Any monster in the hand is enough; unlike three_card_offer, this does not ask whether it could
// be summoned.
int hand_holds_monster(const Ask& a) {
  return any_hand_card(a, a.player(), [&](CardWord card) { return a.duel.cards().is_monster(card_word_index(card)); })
             ? kIfTargets
             : kNo;
}

// kDiscardFiveWipeField discards five cards to clear the field: something must be there.
int five_discards(const Ask& a) {
  if (!hand_has_cost_cards(a, 5)) return kNo;
  // Both sides are searched, so a single card on the player's own side is already enough to allow
  // the activation.
  for (int p = 0; p < 2; ++p) {
    // A protected monster does not count as something to clear. With five cost cards in hand and
    // nothing but protected monsters on the board, the answer is kNo.
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (!zone_is_empty(a.duel, p, zone) && !zone_monster_is_protected(a.duel, p, zone)) return kIfTargets;
    // From the first spell zone up to and including the field zone any occupied zone counts;
    // protection is asked about only for monsters.
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
      if (!zone_is_empty(a.duel, p, zone)) return kIfTargets;
  }
  return kNo;
}

// While kFaceUpSets is in force the answer is kNo whatever the hand holds, and the cost is not
// even looked up.
int two_discards(const Ask& a) {
  return !a.in_force(card::kFaceUpSets) && hand_has_cost_cards(a, 2) ? kIfTargets : kNo;
}

// The card itself does not count while it is played from the hand.
int hand_count_besides(const Ask& a) { return a.block(a.player()).hand_count - a.mode; }

// Each side must have something to give. The opponent's hand is counted in full, the player's
// without the card itself: a hand of 1 with mode 1 leaves 0 and answers kNo.
int hands_to_swap(const Ask& a) {
  return a.block(a.opponent()).hand_count > 0 && hand_count_besides(a) > 0 ? kIfTargets : kNo;
}

// The deck must be able to replace each card that leaves the hand. With a hand of 5 and mode 1,
// four cards are needed; with nothing else in hand, even an empty deck passes because 0 >= 0.
int deck_covers_hand(const Ask& a) {
  return a.block(a.player()).deck_count >= hand_count_besides(a) ? kIfTargets : kNo;
}

int deck_holds_partner(const Ask& a) {
  return deck_count_number(a.duel, a.player(), card::kControlTether) > 0 ? kIfTargets : kNo;
}

// kCoinTossRefillHand evens out the hands.
int uneven_hands(const Ask& a) {
  if (a.from_hand()) return kNo;
  const int hand = a.block(a.player()).hand_count;
  // The draw refills the hand to five, so the deck must hold the difference: a hand of 2 needs 3
  // cards in the deck, an empty hand needs 5. The opponent must hold at least six cards.
  return a.block(a.opponent()).hand_count > 5 && hand < 3 && a.block(a.player()).deck_count >= 5 - hand ? kIfTargets
                                                                                                        : kNo;
}

// kRecycleHandRedraw returns only cards its player owns.
int own_hand_only(const Ask& a) {
  const int p = a.player();
  if (!a.has_monster(p)) return kNo;
  // The card's own handle is kept so that the scan can pass over it; its owner has no say in the
  // result.
  const CardHandle self = link_handle(a.link);
  // The scan looks for a counterexample, so the answers are reversed: one card owned by the other
  // player gives kNo, and a hand without such a card, even an empty one, gives kIfTargets.
  return any_hand_card(a, p, [&](CardWord card) { return card_word_handle(card) != self && card_word_owner(card) != p; })
             ? kNo
             : kIfTargets;
}

int spell_in_hand(const Ask& a) {
  if (a.from_hand()) return kNo;
  // A negative result means no spell was found. A spell in hand answers kYes at once; without one,
  // only the on-field source is refused and the other kinds still get kIfTargets.
  if (hand_find_spell(a.duel, a.player()) >= 0) return kYes;
  return a.kind() == SOURCE_ON_FIELD ? kNo : kIfTargets;
}

// kOneOfThreeFromHand: a monster that could be summoned and two spells or traps to
// go with it.
int three_card_offer(const Ask& a) {
  const int p = a.player();
  if (!a.free_zone(p) || !a.summon_allowed(p)) return kNo;
  const CardHandle self = link_handle(a.link);
  bool monster = false;
  int others = 0;
  // The return value is ignored on purpose: any_hand_card serves here as a plain walk over the
  // hand, and the results are gathered in monster and others.
  any_hand_card(a, p, [&](CardWord card) {
    const u16 index = card_word_index(card);
    if (a.duel.cards().is_monster(index)) {
      // Once one monster qualifies, the short circuit saves asking the summon condition for the
      // rest.
      monster = monster || card_summon_condition_met(a.duel, p, index);
    } else if (!(a.from_hand() && card_word_handle(card) == self)) {
      // Counts cards that are not monsters, leaving out the card being played. A hand of that
      // card, a summonable monster and one spell gives others = 1, so the offer is refused.
      ++others;
    }
    // Returning true would end the walk early and leave the later cards uncounted.
    return false;
  });
  return monster && others >= 2 ? kIfTargets : kNo;
}

int end_phase_fetch(const Ask& a) {
  // In the end phase the card only needs something to fetch; the discard and kGraveBanisher are
  // not considered. In any other phase the line below asks for a monster to discard instead.
  if (a.phase() == PHASE_END) return a.own_candidates(a.player()) > 0 ? kIfTargets : kNo;
  return !a.in_force(card::kGraveBanisher) && hand_has_cost_cards(a, 1, true) ? kIfTargets : kNo;
}

// Only the on-field source depends on the deck, and it is the acting player's deck that must not
// be empty. Other kinds pass here even with no cards left to draw.
int field_draw(const Ask& a) {
  if (a.kind() != SOURCE_ON_FIELD) return kIfTargets;
  return a.block(a.acting()).deck_count > 0 ? kIfTargets : kNo;
}

int random_discard(const Ask& a) {
  return !a.from_hand() && a.block(a.player()).hand_count > 0 && !a.in_force(card::kGraveBanisher) ? kIfTargets : kNo;
}

// The value in each row is the count handed to its test, so a card that needs a different number
// of cards changes here and not in the function.
constexpr ConditionRow<int> kCountRows[] = {
    {.cards = {card::kDrawThreeDiscardTwo}, .test = &acting_deck_holds, .values = 3},
    {.cards = {card::kDrawTwo}, .test = &acting_deck_holds, .values = 2},
    {.cards = {card::kDrawOneFoeGains1000, card::kTrapDrawsOne}, .test = &acting_deck_holds, .values = 1},
    {.cards = {card::kFlipBanishDeckBurn}, .test = &deck_holds, .values = 3},
    {.cards = {card::kFlipBanishHandBurn}, .test = &hand_holds, .values = 2},
};

// Tests that need no value of their own. Cards listed in one row share the same test, so a change
// to that function affects all of them.
constexpr PlainRow kRows[] = {
    {.cards = {card::kFlipReorderTopFive}, .test = &deck_not_empty},
    {.cards = {card::kRemoveHandCardThreeTurns, card::kLookOneFoeHandCard, card::kBurn200PerFoeHandCard,
               card::kShuffleFoeHandCard},
     .test = &opponent_holds_cards},
    {.cards = {card::kSummonTwoKnightsFromHand}, .test = &summon_by_master},
    {.cards = {card::kDiscardDestroyMonster}, .test = &one_discard},
    {.cards = {card::kDiscardUpToThreeMonsters}, .test = &hand_holds_monster},
    {.cards = {card::kDiscardFiveWipeField}, .test = &five_discards},
    {.cards = {card::kDiscardTwoTurnFaceDown}, .test = &two_discards},
    {.cards = {card::kHandCardSwap}, .test = &hands_to_swap},
    {.cards = {card::kDiscardAndRedrawHands}, .test = &deck_covers_hand},
    {.cards = {card::kDeathStealsViaTether}, .test = &deck_holds_partner},
    {.cards = {card::kCoinTossRefillHand}, .test = &uneven_hands},
    {.cards = {card::kRecycleHandRedraw}, .test = &own_hand_only},
    {.cards = {card::kDiscardSpellBurn500}, .test = &spell_in_hand},
    {.cards = {card::kOneOfThreeFromHand}, .test = &three_card_offer},
    {.cards = {card::kDiscardReclaimsFallen}, .test = &end_phase_fetch},
    {.cards = {card::kGraveSummonDraw}, .test = &field_draw},
    {.cards = {card::kNoSpecialSummons}, .test = &random_discard},
};

}  // namespace

// The tables are template arguments of add_rows, so they must remain constants at namespace scope.
// A new table takes effect only once it is added here.
void add_hand_and_deck_conditions(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<kCountRows>(out);
  add_rows<kRows>(out);
}

}  // namespace effects::conditions
