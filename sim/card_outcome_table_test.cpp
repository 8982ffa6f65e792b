// The outcome table's judgement of single effects, on outcomes as the duels
// report them: what agrees with a card's text and what says something else
// (another side, a change no row names); and the outcome watch, which tells
// two effects shown back to back apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/activation_links.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_fixture.h"
#include "engine/state/board_lists.h"
#include "sim/card_decks.h"
#include "sim/card_outcome_table.h"
#include "sim/duel_sim.h"

namespace duel_sim {
namespace {

namespace card = engine::card;

constexpr int kLocDeck = 13;
constexpr int kLocHand = 11;
constexpr int kLocGrave = 14;
constexpr int kSpellZone = 5;
constexpr std::int8_t kFieldZone = 10;

CardSpot in_deck(int side, int index, int count) {
  return {.side = static_cast<std::int8_t>(side), .location = kLocDeck, .index = static_cast<std::uint8_t>(index),
          .count = static_cast<std::uint8_t>(count)};
}
CardSpot in(int side, int location) { return {.side = static_cast<std::int8_t>(side), .location = static_cast<std::int8_t>(location)}; }
CardSpot in_monster_zone(int side, bool face_up, bool defence) {
  return {.side = static_cast<std::int8_t>(side), .location = 0, .face_up = face_up, .defence = defence};
}
CardSpot in_spell_zone(int side) { return {.side = static_cast<std::int8_t>(side), .location = kSpellZone, .face_up = true}; }

// The card whose effect an outcome is, and another card.
constexpr engine::CardHandle kItself = 40;
constexpr engine::CardHandle kAnotherCard = 2;

// A card of the owner moved; `number` says which card, `handle` which instance.
CardMove move(int owner, CardSpot from, CardSpot to, engine::CardNumber number = card::kNormalSorcerer650,
              engine::CardHandle handle = kAnotherCard) {
  return {.index = 1, .number = number, .handle = handle, .owner = owner, .from = from, .to = to};
}

CardOutcome outcome(engine::CardNumber number, int player, std::array<int, 2> life, std::vector<CardMove> moves,
                    std::array<int, 2> life_after = {4000, 4000}) {
  CardOutcome o;
  o.number = number;
  o.player = o.side = player;
  o.resolved = o.changed = true;
  o.life = life;
  o.life_after = life_after;
  o.moves = std::move(moves);
  o.acting = {kItself};
  return o;
}

// An outcome whose text counts cards: `counts` the board as the effect
// began (and ended).
CardOutcome counting(CardOutcome o, std::array<SideCounts, 2> counts) {
  o.counts_before = o.counts_after = counts;
  return o;
}
SideCounts monsters(int n) { return {.monsters = n}; }
SideCounts copies_in_force(int n) { return {.copies_in_force = n}; }
SideCounts grave_copies(int n) { return {.grave_copies = n}; }

// The most life points a player holds, and his life points before a gain
// that stops there.
constexpr int kMostLifePoints = 65535;
constexpr int kLifeBeforeTheGain = 64900;

TEST(CardOutcomeTable, JudgesEachEffectByWhatTheTextNames) {
  struct Case {
    const char* what;
    CardOutcome seen;
    bool fault;
    bool shows;
  };
  CardOutcome equip_follows = outcome(card::kDestroyAllFoeMonsters, 0, {0, 0},
                                      {move(1, in_monster_zone(1, true, false), in(1, kLocGrave)),
                                       move(1, in_spell_zone(1), in(1, kLocGrave))});
  equip_follows.moves[1].link_left = true;
  // The one-player cards: read from the other side only while a card that
  // turns them (the reflecting trap) resolved on their link.
  const auto one_player = [](CardOutcome o, bool turned) {
    o.one_player_card = true;
    o.turned = turned;
    return o;
  };
  // 200 for each card in the hand of the player it strikes: three.
  const CardOutcome turned = one_player(
      counting(outcome(card::kBurn200PerFoeHandCard, 0, {-600, 0}, {}), {SideCounts{.hand = 3}, SideCounts{.hand = 5}}),
      true);
  const auto draws = [](engine::CardNumber number, int cards) {
    std::vector<CardMove> moves;
    for (int i = 0; i < cards; ++i) moves.push_back(move(0, in_deck(0, 0, 20), in(0, kLocHand)));
    return outcome(number, 0, {0, 0}, std::move(moves));
  };
  // The harrier taken over by player 0 (its owner is player 1) attaches
  // itself from his zone to the attacker.
  const CardOutcome taken_harrier = outcome(card::kEquipsAttackerThenDestroys, 0, {0, 0},
                                            {move(1, in_monster_zone(0, true, true), in_spell_zone(0),
                                                  card::kEquipsAttackerThenDestroys)});
  // A monster summoned in attack position that goes to defence by its own
  // rule, in the step the life-gain card shows its gain.
  CardOutcome gain_and_own_move = outcome(card::kSummonsGiveLife500, 0, {500, 0},
                                          {move(1, in_monster_zone(1, true, false), in_monster_zone(1, true, true),
                                                card::kDefenceAttacker)});
  gain_and_own_move.resolved = false;
  CardOutcome gain_and_other_move = gain_and_own_move;
  gain_and_other_move.moves[0].number = card::kNormalWyrm1350;
  CardOutcome drawn_under_the_purge =
      outcome(card::kTrapDrawsOne, 0, {0, 0}, {move(0, in_deck(0, 0, 20), in(0, kLocGrave))});
  drawn_under_the_purge.shown_inside = {card::kPurgeFoeStrongMonsters};
  const auto letter_and = [](engine::CardNumber other) {
    return outcome(card::kDestroySpellZoneNonTrap, 0, {0, 0},
                   {move(1, in_spell_zone(1), in(1, kLocGrave), card::kFirstLetter, 3),
                    move(1, in_spell_zone(1), in(1, kLocGrave), other, 5)});
  };
  const CardOutcome letter_and_its_card = letter_and(card::kFourLettersWin);
  const CardOutcome letter_and_a_spell = letter_and(card::kQuickDef500);
  // Each draws five: the opponent draws, among his five, the player's card
  // that 762 shuffled into his deck (it is read by who holds it); planted, a
  // card of the opponent's deck drawn into the player's hand.
  const auto both_draw = [&](CardMove his_draw) {
    CardOutcome o = draws(card::kFlipHandResetFive, 5);
    for (int i = 0; i < 4; ++i) o.moves.push_back(move(1, in_deck(1, 0, 20), in(1, kLocHand)));
    o.moves.push_back(his_draw);
    return o;
  };
  const CardOutcome drawn_by_its_holder =
      both_draw(move(0, in_deck(1, 0, 20), in(1, kLocHand), card::kFlipShuffleIntoFoeDeck));
  const CardOutcome drawn_by_the_other_player = both_draw(move(1, in_deck(1, 0, 20), in(0, kLocHand)));
  // The hand put under a deck that held no card: the first card put there
  // ends on top.
  CardOutcome under_an_empty_deck = outcome(card::kLoweredReturnsHand, 0, {0, 0}, {});
  for (int i = 0; i < 3; ++i) {
    under_an_empty_deck.moves.push_back(move(0, in(0, kLocHand), in_deck(0, i, 3)));
    under_an_empty_deck.moves.back().into_empty_deck = true;
  }
  CardOutcome set_face_up = outcome(card::kGraveSummonSpell, 0, {0, 0},
                                    {move(0, in(0, kLocGrave), in_monster_zone(0, true, true))});
  set_face_up.face_up_sets = true;
  const Case cases[] = {
      {"496: a hand card under the deck",
       outcome(card::kLoweredReturnsHand, 1, {0, 0}, {move(1, in(1, kLocHand), in_deck(1, 9, 10))}), false, true},
      {"496: a hand card on top of the deck",
       outcome(card::kLoweredReturnsHand, 1, {0, 0}, {move(1, in(1, kLocHand), in_deck(1, 0, 10))}), true, false},
      {"496: the deck's only card is its bottom too",
       outcome(card::kLoweredReturnsHand, 0, {0, 0}, {move(0, in(0, kLocHand), in_deck(0, 0, 1))}), false, true},
      {"496: three hand cards under a deck that held none", under_an_empty_deck, false, true},
      {"338: 500 to its player", outcome(card::kGainLife500, 1, {0, 500}, {}), false, true},
      {"338: 500 to the opponent", outcome(card::kGainLife500, 1, {500, 0}, {}), true, false},
      {"337: 200 to the player named, either of them", outcome(card::kGiveLife200, 0, {0, 200}, {}), false, true},
      {"343: 500 damage, cut short at 0", outcome(card::kBurn500, 0, {0, -300}, {}, {4000, 0}), false, true},
      {"343: 300 damage with life points left", outcome(card::kBurn500, 0, {0, -300}, {}), true, false},
      {"1093: a gain stops at the most life points",
       outcome(card::kBlocksOpponent, 1, {kMostLifePoints - kLifeBeforeTheGain, 0}, {}, {kMostLifePoints, 4000}),
       false, true},
      {"1149: the monsters go to the hand",
       outcome(card::kBounceAllResetFaceDown, 0, {0, 0}, {move(1, in_monster_zone(1, true, false), in(1, kLocHand))}),
       false, true},
      {"1149: a monster back in the hand and set again face down",
       outcome(card::kBounceAllResetFaceDown, 0, {0, 0},
               {move(1, in_monster_zone(1, true, false), in_monster_zone(1, false, true))}),
       false, true},
      {"1149: a monster face up in attack position again",
       outcome(card::kBounceAllResetFaceDown, 0, {0, 0},
               {move(1, in_monster_zone(1, false, true), in_monster_zone(1, true, false))}),
       true, false},
      {"1163: summoned face up from the deck",
       outcome(card::kFlipShuffleAllResummon, 0, {0, 0}, {move(0, in_deck(0, 3, 20), in_monster_zone(0, true, true))}),
       true, false},
      {"1163: summoned face down in defence",
       outcome(card::kFlipShuffleAllResummon, 0, {0, 0}, {move(0, in_deck(0, 3, 20), in_monster_zone(0, false, true))}),
       false, true},
      {"1159: face up in defence while sets are made face up", set_face_up, false, true},
      {"1159: face up in defence", outcome(card::kGraveSummonSpell, 0, {0, 0},
                                           {move(0, in(0, kLocGrave), in_monster_zone(0, true, true))}),
       true, false},
      // Another side.
      {"336: the opponent's monster destroyed",
       outcome(card::kDestroyAllFoeMonsters, 0, {0, 0}, {move(1, in_monster_zone(1, true, false), in(1, kLocGrave))}), false,
       true},
      {"336: its own player's monster destroyed",
       outcome(card::kDestroyAllFoeMonsters, 0, {0, 0}, {move(0, in_monster_zone(0, true, false), in(0, kLocGrave))}), true,
       false},
      {"1068: the gain goes to the opponent", outcome(card::kEquipTakesFoeControl, 0, {0, 1000}, {}), false, true},
      {"1068: the gain goes to its player", outcome(card::kEquipTakesFoeControl, 0, {1000, 0}, {}), true, false},
      {"1031: either player's summon, its own player's too",
       outcome(card::kTributeNegateSummon, 0, {0, 0}, {move(0, in_monster_zone(0, true, false), in(0, kLocGrave))}),
       false, true},
      {"1039 turned on its own player by a reflecting card", turned, false, true},
      {"1039 turned, counting the other player's hand",
       one_player(counting(outcome(card::kBurn200PerFoeHandCard, 0, {-1000, 0}, {}),
                           {SideCounts{.hand = 3}, SideCounts{.hand = 5}}),
                  true),
       true, false},
      // Planted: a one-player card that acts on the other player with no
      // card that turns it, and one turned that still acts on its player.
      {"1039 on its own player with no card that turns it",
       one_player(outcome(card::kBurn200PerFoeHandCard, 0, {-600, 0}, {}), false), true, false},
      {"338: a heal turned on the opponent with no card that turns it",
       one_player(outcome(card::kGainLife500, 1, {500, 0}, {}), false), true, false},
      {"338 turned by a reflecting card: the opponent gains",
       one_player(outcome(card::kGainLife500, 1, {500, 0}, {}), true), false, true},
      {"338 turned by a reflecting card, yet its player gains",
       one_player(outcome(card::kGainLife500, 1, {0, 500}, {}), true), true, false},
      {"1010 turned: the opponent draws two",
       one_player(outcome(card::kDrawTwo, 1, {0, 0},
                          {move(0, in_deck(0, 0, 20), in(0, kLocHand)), move(0, in_deck(0, 1, 20), in(0, kLocHand))}),
                  true),
       false, true},
      // How many cards move: planted, a draw of two for one.
      {"1447: a draw of one", draws(card::kTrapDrawsOne, 1), false, true},
      {"1447: a draw of two for one", draws(card::kTrapDrawsOne, 2), true, true},
      {"1010: a draw of two", draws(card::kDrawTwo, 2), false, true},
      {"1010: a draw of three for two", draws(card::kDrawTwo, 3), true, true},
      {"590: five cards drawn", draws(card::kFlipHandResetFive, 5), false, true},
      {"590: six cards drawn", draws(card::kFlipHandResetFive, 6), true, true},
      {"590: the opponent draws the player's card shuffled into his deck", drawn_by_its_holder, false, true},
      {"590: a card of the opponent's deck drawn into the player's hand", drawn_by_the_other_player, true, true},
      {"198: every graveyard card back to the deck, however many",
       outcome(card::kMilledReturnsToDeck, 0, {0, 0},
               std::vector<CardMove>(9, move(0, in(0, kLocGrave), in_deck(0, 3, 20)))),
       false, true},
      {"735 taken over by its owner's opponent attaches itself from his zone", taken_harrier, false, true},
      {"165's gain, and the summoned 796 going to defence by its own rule", gain_and_own_move, false, true},
      {"165's gain, and another monster going to defence", gain_and_other_move, true, true},
      // A change no row names.
      {"47: a graveyard card moved is no deck search",
       outcome(card::kBattleLossSearchAtk1500, 0, {0, 0}, {move(0, in(0, kLocGrave), in(0, kLocHand))}), true, false},
      {"101: a card back from the graveyard with a gain of life points",
       outcome(card::kFlipTrapFromGrave, 0, {500, 0}, {move(0, in(0, kLocGrave), in(0, kLocHand))}), true, true},
      {"1420: its upkeep paid", outcome(card::kAtkUpDefDown1000, 0, {-1000, 0}, {}), false, true},
      {"1420: an upkeep of another amount", outcome(card::kAtkUpDefDown1000, 0, {-500, 0}, {}), true, false},
      {"1016 has no row: a card it moved", outcome(card::kQuickDef500, 0, {0, 0},
                                                   {move(0, in(0, kLocHand), in(0, kLocGrave))}),
       true, false},
      {"1016 has no row: life points it changed", outcome(card::kQuickDef500, 0, {0, -100}, {}), true, false},
      // The changes that are not the card's own doing.
      {"1016 itself to the graveyard once it resolved",
       outcome(card::kQuickDef500, 0, {0, 0}, {move(0, in_spell_zone(0), in(0, kLocGrave), card::kQuickDef500, kItself)}),
       false, false},
      // The card itself is the card by its handle: planted, a card that
      // destroys where its text returns, hitting another copy of itself.
      {"540 returns a monster to its owner's hand",
       outcome(card::kFlipBouncesMonster, 0, {0, 0},
               {move(1, in_monster_zone(1, true, false), in(1, kLocHand), card::kFlipBouncesMonster)}),
       false, true},
      {"540 destroys another copy of itself",
       outcome(card::kFlipBouncesMonster, 0, {0, 0},
               {move(1, in_monster_zone(1, true, false), in(1, kLocGrave), card::kFlipBouncesMonster)}),
       true, false},
      {"540 itself destroyed in the step of its effect",
       outcome(card::kFlipBouncesMonster, 0, {0, 0},
               {move(0, in_monster_zone(0, true, false), in(0, kLocGrave), card::kFlipBouncesMonster, kItself)}),
       false, false},
      // An amount for each card counted: planted, a smaller amount a card,
      // and the amount of fewer cards than the board holds.
      {"1032: 500 for each of his three monsters",
       counting(outcome(card::kBurn500PerFoeMonster, 0, {0, -1500}, {}), {monsters(1), monsters(3)}), false, true},
      {"1032: 400 for each of his three monsters",
       counting(outcome(card::kBurn500PerFoeMonster, 0, {0, -1200}, {}), {monsters(1), monsters(3)}), true, false},
      {"1032: 500 for two of his three monsters",
       counting(outcome(card::kBurn500PerFoeMonster, 0, {0, -1000}, {}), {monsters(1), monsters(3)}), true, false},
      {"1032: counted on his own side",
       counting(outcome(card::kBurn500PerFoeMonster, 0, {0, -500}, {}), {monsters(1), monsters(3)}), true, false},
      {"1032: cut short at 0", counting(outcome(card::kBurn500PerFoeMonster, 0, {0, -700}, {}, {4000, 0}),
                                        {monsters(1), monsters(3)}),
       false, true},
      {"1078: two copies in force take 1000", counting(outcome(card::kHandToll, 1, {0, -1000}, {}),
                                                        {copies_in_force(1), copies_in_force(1)}),
       false, true},
      {"1078: two copies in force take 500", counting(outcome(card::kHandToll, 1, {0, -500}, {}),
                                                       {copies_in_force(1), copies_in_force(1)}),
       true, false},
      {"1140: 1000 and 500 for each of two copies in its graveyard",
       counting(outcome(card::kGain1000OnDamage, 1, {0, 2000}, {}), {grave_copies(0), grave_copies(2)}), false, true},
      {"1140: 1000 alone with two copies in its graveyard",
       counting(outcome(card::kGain1000OnDamage, 1, {0, 1000}, {}), {grave_copies(0), grave_copies(2)}), true, false},
      // A count the board does not show: any whole number of cards.
      {"1306: 300 for each of three cards counted", outcome(card::kGraveSendBurn300, 0, {-900, 0}, {}), false, true},
      {"1306: 250 for a card counted", outcome(card::kGraveSendBurn300, 0, {-250, 0}, {}), true, false},
      {"1306: a gain for the cards counted", outcome(card::kGraveSendBurn300, 0, {300, 0}, {}), true, false},
      // A card the player holds in his hand or on his field, whoever owns it:
      // a card taken from the opponent's graveyard played from his hand.
      {"1078: a card of the opponent's played from the player's hand",
       counting(outcome(card::kHandToll, 1, {0, -500}, {move(0, in(1, kLocHand), in_spell_zone(1))}),
                {copies_in_force(1), copies_in_force(0)}),
       false, true},
      {"1078: a summon from the hand tributes a monster of the opponent's, lent by 1220",
       counting(outcome(card::kHandToll, 1, {0, -500},
                        {move(1, in(1, kLocHand), in_monster_zone(1, true, false)),
                         move(0, in_monster_zone(0, true, true), in(0, kLocGrave))}),
                {copies_in_force(1), copies_in_force(0)}),
       false, true},
      {"1078: a card played from the opponent's hand",
       counting(outcome(card::kHandToll, 1, {0, -500}, {move(0, in(0, kLocHand), in_spell_zone(0))}),
                {copies_in_force(1), copies_in_force(0)}),
       true, true},
      {"1017: a monster of the opponent's summoned from the player's hand",
       outcome(card::kPaidExtraNormalSummon, 0, {0, 0}, {move(1, in(0, kLocHand), in_monster_zone(0, true, false))}),
       false, true},
      {"1017: its 500 paid as it resolves", outcome(card::kPaidExtraNormalSummon, 0, {-500, 0}, {}), false, true},
      {"1017: its 500 and the toll its summon wakes", outcome(card::kPaidExtraNormalSummon, 0, {-1000, 0}, {}), true, false},
      {"1063: the player's card, shuffled into the opponent's deck, milled to its owner's graveyard",
       outcome(card::kMillOnAttack, 0, {0, 0}, {move(0, in_deck(1, 0, 20), in(0, kLocGrave))}), false, true},
      {"561: five of the opponent's deck milled, a card of the player's shuffled into it among them",
       outcome(card::kFlipMillsFoeFive, 0, {0, 0},
               {move(1, in_deck(1, 0, 20), in(1, kLocGrave)), move(0, in_deck(1, 1, 20), in(0, kLocGrave))}),
       false, true},
      {"1063: the top card of the player's own deck milled",
       outcome(card::kMillOnAttack, 0, {0, 0}, {move(0, in_deck(0, 0, 20), in(0, kLocGrave))}), true, false},
      {"1077: the player's card, taken into the opponent's hand, shuffled into its owner's deck",
       outcome(card::kShuffleFoeHandCard, 0, {0, 0}, {move(0, in(1, kLocHand), in_deck(0, 3, 20))}), false, true},
      {"1077: a card of the player's own hand shuffled into his deck",
       outcome(card::kShuffleFoeHandCard, 0, {0, 0}, {move(0, in(0, kLocHand), in_deck(0, 3, 20))}), true, false},
      {"1327: a monster of the player's own, which the opponent had taken, held from his graveyard",
       outcome(card::kHoldsFallenAttacker, 0, {0, 0}, {move(0, in(0, kLocGrave), in_spell_zone(0))}), false, true},
      {"762 of the opponent's, taken by the player, shuffles itself into its owner's deck",
       outcome(card::kFlipShuffleIntoFoeDeck, 0, {0, 0},
               {move(1, in_monster_zone(0, true, false), in_deck(1, 4, 20), card::kFlipShuffleIntoFoeDeck)}),
       false, true},
      {"1094: a field spell set from the hand",
       outcome(card::kDestroyThenSetFromHand, 0, {0, 0},
               {move(0, in(0, kLocHand), {.side = 0, .location = kFieldZone, .face_up = false})}),
       false, true},
      // Rules of cards without a rule of the table, shown as control of the
      // card passes over, for its new controller.
      {"483: its new controller takes 2000", outcome(card::kControlPaysDamage, 0, {-2000, 0}, {}), false, true},
      {"483: the player who lost it takes 2000", outcome(card::kControlPaysDamage, 0, {0, -2000}, {}), true, false},
      {"546: the player who lost it gains 3000", outcome(card::kControlLossGivesLife, 1, {3000, 0}, {}), false, true},
      {"546: its new controller gains 3000", outcome(card::kControlLossGivesLife, 1, {0, 3000}, {}), true, false},
      // Moves of another card's own rule in the step of the effect.
      {"1157: the set 1201 turns itself face up and stops it",
       outcome(card::kRemoveSetMonsterCopies, 0, {0, 0},
               {move(1, in_monster_zone(1, false, true), in_monster_zone(1, true, true), card::kFaceDownRepelsEffects)}),
       false, false},
      {"1157: another set monster turned face up",
       outcome(card::kRemoveSetMonsterCopies, 0, {0, 0},
               {move(1, in_monster_zone(1, false, true), in_monster_zone(1, true, true), card::kNormalWyrm1350)}),
       true, false},
      {"1017 summons 1413, destroyed as it is normal summoned",
       outcome(card::kPaidExtraNormalSummon, 1, {0, 0}, {move(1, in(1, kLocHand), in(1, kLocGrave), card::kSelfDestroysOnSummon)}),
       false, false},
      {"1017: another hand card to the graveyard",
       outcome(card::kPaidExtraNormalSummon, 1, {0, 0}, {move(1, in(1, kLocHand), in(1, kLocGrave), card::kNormalWyrm1350)}),
       true, false},
      {"1447: a monster drawn under the purge of 660, shown as it was drawn, to the graveyard", drawn_under_the_purge,
       false, false},
      {"1447: a card drawn to the graveyard with no purge shown",
       outcome(card::kTrapDrawsOne, 0, {0, 0}, {move(0, in_deck(0, 0, 20), in(0, kLocGrave))}), true, false},
      // Cards that fall together: a letter destroyed takes the card that placed it.
      {"1009: a letter destroyed, and the card that placed it with it", letter_and_its_card, false, true},
      {"1009: a letter destroyed, and another spell with it", letter_and_a_spell, true, true},
      {"336: the equip card of the monster it destroyed follows it", equip_follows, false, true},
  };
  for (const Case& c : cases) {
    const OutcomeRule* rule = outcome_rule(c.seen.number);
    const std::string fault = outcome_fault(rule, c.seen);
    EXPECT_EQ(!fault.empty(), c.fault) << c.what << ": " << fault;
    EXPECT_EQ(rule && outcome_shows(*rule, c.seen), c.shows) << c.what;
  }
}

// Duels whose correct play the table once took for a fault: on decks built
// around a card, as a run of duel_sim --card-decks plays them (the round's
// pair of sides; the same deck for the other player in the even rounds, else
// one drawn from the seed), or on random decks. No outcome of theirs is a
// fault, and each still shows what it is kept for.
TEST(CardOutcomeTable, IsSilentOnCorrectPlayThatOnceRaisedFalseAlarms) {
  ASSERT_TRUE(load_cards());
  struct Case {
    std::uint32_t seed;
    const char* what;
    const char* shows;  // in the outcomes described one a line
    engine::CardNumber card{};  // the deck of player 0 is built around it; none: random decks
    int round = 0;
    Side sides[2] = {Side::Random, Side::Random};  // of the random decks
  };
  const Case cases[] = {
      {3973000294u, "an equip card follows its monster, which came back face down to the same zone",
       "foe:foe-spell-up>foe-grave", card::kFlipShuffleAllResummon, 0},
      {3973000088u, "the hand toll taken as 1017 summons from the hand is 1078's",
       "card=1078 player=0 side=0 shown life=-500/+0\ncard=1017 player=0 side=0 resolved", card::kPaidExtraNormalSummon, 1},
      {3973003337u, "a card taken from the opponent's graveyard, played from the player's hand under the toll",
       "card=1078 player=1 side=1 shown life=-500/+0 own:hand>spell-up", card::kHandToll, 7},
      {2000015647u, "a letter destroyed takes the card that placed it along",
       "card=1009 player=0 side=0 resolved life=+0/+0 foe:foe-spell-up>foe-grave foe:foe-spell-up>foe-grave",
       card::kDestroySpellZoneNonTrap, 19},
      {6204875u, "990 takes control of 483, whose own rule costs its new controller 2000",
       "card=483 player=0 side=0 shown life=-2000/+0\ncard=990 player=0 side=0 resolved"},
      {3975010973u, "the player's monster, shuffled into the opponent's deck by 762, drawn by him as 590 has each draw five",
       "card=590 ", engine::kNoCard, 0, {Side::Cpu, Side::Random}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seed << ": " << c.what);
    SimOptions options;
    options.seed = c.seed;
    const auto& sides = c.card != engine::kNoCard ? kCardDeckSides[static_cast<std::size_t>(c.round) % std::size(kCardDeckSides)] : c.sides;
    options.sides[0] = sides[0];
    options.sides[1] = sides[1];
    options.decks[0] = c.card != engine::kNoCard ? deck_around(cards(), c.card) : random_deck(cards(), c.seed, 0);
    options.decks[1] = c.card != engine::kNoCard && card_deck_mirrored(c.round) ? options.decks[0] : random_deck(cards(), c.seed, 1);
    std::string described;
    std::vector<std::string> faults;
    options.on_outcome = [&](const CardOutcome& o) {
      described += describe_outcome(o) + "\n";
      if (std::string fault = outcome_fault(outcome_rule(o.number), o); !fault.empty())
        faults.push_back(describe_outcome(o) + ": " + fault);
    };
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "");
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_NE(described.find(c.shows), std::string::npos) << "the duel no longer shows what it is kept for";
  }
}

// Every row names something on the board, and each card once.
TEST(CardOutcomeTable, EveryRowNamesAChangeOfItsCardOnce) {
  std::vector<engine::CardNumber> numbers;
  for (const OutcomeRule& rule : outcome_rules()) {
    const bool moves = std::ranges::any_of(rule.moves, [](const char* m) { return m != nullptr; });
    EXPECT_TRUE(rule.life.given() || moves) << "card " << rule.number;
    numbers.push_back(rule.number);
  }
  std::ranges::sort(numbers);
  EXPECT_EQ(std::ranges::adjacent_find(numbers), numbers.end());
}

// Two effects shown back to back outside the chain (two copies of the
// counting ward paying out in one check) are two outcomes, each with its
// own gain.
TEST(OutcomeWatch, TellsTwoEffectsShownBackToBackApart) {
  ASSERT_TRUE(load_cards());
  engine::HeadlessDuel headless(cards());
  engine::Duel& duel = headless.duel;
  engine::testing::BoardBuilder board(duel);
  board.spell(0, kSpellZone, card::kGainLifeAfterDraws);
  board.spell(0, kSpellZone + 1, card::kGainLifeAfterDraws);
  std::vector<CardOutcome> seen;
  OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                     [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).life_points); });
  const auto show = engine::DuelEvent{engine::EVT_ACTIVATE, engine::card_number_value(card::kGainLifeAfterDraws), kSpellZone, 0};
  const auto gain = engine::DuelEvent{engine::EVT_LP_GAIN, 500, 0, 0};
  watch.posted(duel, show, 0);
  watch.posted(duel, gain, 1);
  watch.posted(duel, show, 2);
  watch.posted(duel, gain, 3);
  // The events played one a frame, as the engine plays them.
  engine::u16& life = duel.rec.player(0).life_points;
  watch.reached(duel, 0);
  watch.reached(duel, 1);
  life += 500;
  watch.reached(duel, 2);
  watch.reached(duel, 3);
  life += 500;
  watch.reached(duel, 4);
  watch.settled(duel);
  ASSERT_EQ(seen.size(), 2u);
  for (const CardOutcome& o : seen) {
    EXPECT_EQ(o.number, card::kGainLifeAfterDraws);
    EXPECT_EQ(o.life[0], 500);
    EXPECT_EQ(outcome_fault(outcome_rule(o.number), o), "");
  }
}

// Another card's effect shown inside a resolution that takes life points by
// its own rule (the hand toll, as the paid normal summon summons from the
// hand) is that card's outcome: the resolving card keeps none of it. The
// controls: a loss the resolving card makes without such a show stays its
// own, and a show of the resolving card itself is no other card's; the toll
// is judged by the copies in force as it was shown.
TEST(OutcomeWatch, AnotherCardsTollInsideAResolutionIsThatCardsOutcome) {
  ASSERT_TRUE(load_cards());
  struct Case {
    const char* what;
    engine::CardNumber shown;  // the show before the loss, kNoCard none
    int tolls;          // copies of the toll in force
    int loss;
    int resolving_loss;  // what the resolving card's outcome holds
    bool toll_outcome;   // the toll's own outcome is handed over
    bool toll_fault;
  };
  const Case cases[] = {
      {"the toll of one copy", card::kHandToll, 1, 500, 0, true, false},
      {"the toll of two copies", card::kHandToll, 2, 1000, 0, true, false},
      {"two copies in force take the toll of one", card::kHandToll, 2, 500, 0, true, true},
      {"a loss with no show before it", engine::kNoCard, 1, 500, -500, false, false},
      {"a loss after a show of the resolving card", card::kPaidExtraNormalSummon, 1, 500, -500, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    engine::testing::BoardBuilder board(duel);
    for (int copy = 0; copy < c.tolls; ++copy) board.spell(1, kSpellZone + copy, card::kHandToll);
    board.monster(0, 0, card::kPaidExtraNormalSummon);
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).life_points); });
    const engine::ChainLink link =
        engine::placed_link(cards().number_to_index(card::kPaidExtraNormalSummon), 0, 0, 9);
    duel.rec.chain.link_count = 1;
    watch.resolution_begins(duel, link, nullptr);
    std::size_t posted = 0;
    if (c.shown != engine::kNoCard)
      watch.posted(duel, engine::DuelEvent{engine::EVT_EFFECT_SHOW, engine::card_number_value(c.shown), 1, 0}, posted++);
    watch.posted(duel, engine::DuelEvent{engine::EVT_LP_LOSS, static_cast<engine::u16>(c.loss), 0, 1}, posted++);
    // The events played one a frame.
    for (std::size_t played = 0; played < posted; ++played) watch.reached(duel, played);
    duel.rec.player(0).life_points = static_cast<engine::u16>(duel.rec.player(0).life_points - c.loss);
    watch.reached(duel, posted);
    watch.resolution_ends();
    duel.rec.chain.link_count = 0;
    watch.settled(duel);
    const auto resolving = std::ranges::find(seen, card::kPaidExtraNormalSummon, &CardOutcome::number);
    ASSERT_NE(resolving, seen.end());
    EXPECT_EQ(resolving->life[0], c.resolving_loss) << describe_outcome(*resolving);
    const auto toll = std::ranges::find(seen, card::kHandToll, &CardOutcome::number);
    ASSERT_EQ(toll != seen.end(), c.toll_outcome);
    if (!c.toll_outcome) continue;
    EXPECT_EQ(toll->life[0], -c.loss);
    EXPECT_FALSE(toll->resolved);
    EXPECT_EQ(toll->player, 0);
    EXPECT_EQ(outcome_fault(outcome_rule(toll->number), *toll).empty(), !c.toll_fault) << describe_outcome(*toll);
    EXPECT_EQ(outcome_fault(outcome_rule(resolving->number), *resolving), "") << describe_outcome(*resolving);
  }
}

// An equip card follows its monster to the graveyard though the monster came
// back to the same zone in the same effect (returned to the deck and turned
// over face down there by card 1163): it left and was placed again. The
// control: the monster that stays where it was leaves no equip card to
// follow it, and the equip card's move is the effect's own.
TEST(OutcomeWatch, AnEquipFollowsItsMonsterThatCameBackToTheSameZone) {
  ASSERT_TRUE(load_cards());
  for (const bool placed_again : {true, false}) {
    SCOPED_TRACE(placed_again ? "the monster came back" : "the monster stayed");
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    engine::testing::BoardBuilder board(duel);
    board.monster(1, 0, card::kNormalWyrm1350);
    board.spell(1, kSpellZone, card::kEquipAtk500Burn);
    board.equip(1, 0, 1, kSpellZone);
    board.monster(0, 1, card::kFlipShuffleAllResummon);
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(1).graveyard_count); });
    duel.rec.chain.link_count = 1;
    watch.resolution_begins(duel, engine::placed_link(cards().number_to_index(card::kFlipShuffleAllResummon), 0, 1, 9),
                            nullptr);
    const engine::CardWord monster = duel.rec.player(1).zones[0].card;
    if (placed_again) {
      engine::zone_clear(duel, 1, 0);
      engine::zone_place_monster(duel, 1, 0, monster, true, false);
    }
    ASSERT_TRUE(engine::grave_add(duel, duel.rec.player(1).zones[kSpellZone].card));
    engine::zone_clear(duel, 1, kSpellZone);
    watch.resolution_ends();
    duel.rec.chain.link_count = 0;
    watch.settled(duel);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(outcome_fault(outcome_rule(seen[0].number), seen[0]).empty(), placed_again) << describe_outcome(seen[0]);
  }
}

// A one-player card's link is turned only by a card that turns it resolving
// on it, not negated: once (turned), twice (turned back), negated (not).
TEST(OutcomeWatch, AOnePlayerCardIsTurnedOnlyByACardThatTurnsItResolvingOnItsLink) {
  ASSERT_TRUE(load_cards());
  struct Case {
    const char* what;
    int reflections;
    bool negated;
    bool turned;
  };
  const Case cases[] = {
      {"no reflecting card", 0, false, false},
      {"one reflecting card", 1, false, true},
      {"two reflecting cards turn it back", 2, false, false},
      {"a negated reflecting card", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(1).life_points); });
    const auto link_of = [&](engine::CardNumber number, int player, int zone, engine::CardHandle handle) {
      return engine::placed_link(cards().number_to_index(number), player, zone, handle);
    };
    engine::ChainLink heal = link_of(card::kGainLife500, 0, kSpellZone, 4);
    duel.rec.chain.link_count = static_cast<engine::u16>(1 + c.reflections);
    for (int r = 0; r < c.reflections; ++r) {
      engine::ChainLink reflection = link_of(card::kReflectsPlayerEffect, 1, kSpellZone + r, static_cast<engine::CardHandle>(7 + 2 * r));
      if (c.negated) reflection.info |= engine::chain_info::kNegated;
      // Each resolves on the link beneath it: the last one on the heal.
      watch.resolution_begins(duel, reflection, &heal);
      watch.resolution_ends();
    }
    watch.resolution_begins(duel, heal, nullptr);
    duel.rec.player(1).life_points += 500;
    watch.resolution_ends();
    duel.rec.chain.link_count = 0;
    watch.settled(duel);
    const auto it = std::ranges::find(seen, card::kGainLife500, &CardOutcome::number);
    ASSERT_NE(it, seen.end());
    EXPECT_TRUE(it->one_player_card);
    EXPECT_EQ(it->turned, c.turned);
    // The opponent's gain is what the text says only while it is turned.
    EXPECT_EQ(outcome_fault(outcome_rule(it->number), *it).empty(), c.turned) << describe_outcome(*it);
  }
}

// An upkeep shown outside the chain keeps the payment of its own step: in
// the frame that plays its show (a CPU pays at once, even with an action of
// its still marked as running), or, when the show asks its player, as the
// first event after his answer. The controls: a payment a frame later that
// nothing asked for, and one posted after the player began an action, are
// the duel's next step's.
TEST(OutcomeWatch, AnUpkeepsPaymentIsItsOwnEventAfterItsShowOrItsQuestion) {
  ASSERT_TRUE(load_cards());
  struct Case {
    const char* what;
    bool asks;             // the show came with a question to its player
    bool chosen_at_show;   // an action was marked as running as it showed
    bool action_begun;     // the player began an action as the show played
    int frames_later;      // frames between the show played and the payment posted
    int life;              // the change the outcome holds
  };
  const Case cases[] = {
      {"a CPU pays in the frame that plays the show", false, false, false, 0, -1000},
      {"a CPU pays with an action still marked as running", false, true, false, 0, -1000},
      {"a human pays after answering the question", true, false, false, 2, -1000},
      {"a loss a frame later that nothing asked for", false, false, false, 1, 0},
      {"a loss after the player began an action", false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    engine::testing::BoardBuilder board(duel);
    board.spell(0, kSpellZone, card::kAtkUpDefDown1000);
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).life_points); });
    engine::u16& mask = duel.rec.state.action_mask;
    if (c.chosen_at_show) mask |= engine::action_bits::kChosen;
    duel.rec.message.dialog_pending = c.asks;
    watch.posted(duel, engine::DuelEvent{engine::EVT_ACTIVATE, engine::card_number_value(card::kAtkUpDefDown1000), kSpellZone, 0}, 0);
    watch.reached(duel, 0);
    // The frames that play the show and wait for the answer.
    if (c.action_begun) mask |= engine::action_bits::kChosen;
    for (int frame = 0; frame < c.frames_later; ++frame) watch.reached(duel, 1);
    duel.rec.message.dialog_pending = false;
    duel.rec.events.count = 1;
    watch.posted(duel, engine::DuelEvent{engine::EVT_LP_LOSS, 1000, 0, 1}, 1);
    watch.reached(duel, 1);
    duel.rec.player(0).life_points -= 1000;
    watch.reached(duel, 2);
    watch.settled(duel);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].number, card::kAtkUpDefDown1000);
    EXPECT_EQ(seen[0].life[0], c.life) << describe_outcome(seen[0]);
  }
}

// An effect shown outside the chain ends with its last event: the discard
// down to the hand limit that the duel asks for as that event is played,
// and makes in its next step, is not the card's (615's show at the end of
// the turn moved no hand card).
TEST(OutcomeWatch, AShownEffectEndsBeforeTheDuelsNextStep) {
  ASSERT_TRUE(load_cards());
  engine::HeadlessDuel headless(cards());
  engine::Duel& duel = headless.duel;
  engine::testing::BoardBuilder board(duel);
  board.hand(0, {card::kQuickDef500});
  std::vector<CardOutcome> seen;
  OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                     [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(0).hand_count); });
  watch.posted(duel, engine::DuelEvent{engine::EVT_ACTIVATE, engine::card_number_value(card::kHalfThenDouble), 4, 0}, 0);
  watch.reached(duel, 0);
  // The frame that plays the show asks for the discard.
  duel.rec.state.request.state = engine::request_state::kPending | engine::REQ_DISCARD << engine::request_state::kKindShift;
  watch.reached(duel, 1);
  watch.reached(duel, 1);
  // The next step discards the card and posts its move.
  const engine::CardWord discarded = duel.rec.player(0).hand[0];
  ASSERT_GE(engine::hand_remove_card(duel, 0, discarded), 0);
  ASSERT_TRUE(engine::grave_add(duel, discarded));
  duel.rec.events.count = 1;
  watch.posted(duel, engine::DuelEvent{engine::EVT_MOVE_BY_SERIAL, 0, 0, 0}, 1);
  watch.reached(duel, 2);
  watch.settled(duel);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].number, card::kHalfThenDouble);
  EXPECT_TRUE(seen[0].moves.empty()) << describe_outcome(seen[0]);
}

// A summon the player begins as his next action is not the doing of the
// effect shown before it: the frame that plays the show already holds the
// next flip summon, whose flip is played after the show. So it is whether no
// summon ran as the effect showed (Brass Oath, 1552, shown as a monster came
// face up) or another one did (a level 2 monster's flip summon, which the
// bane of low flips, 686, ends in the frame the next one begins).
TEST(OutcomeWatch, ASummonThatFollowsAShownEffectIsNotItsDoing) {
  ASSERT_TRUE(load_cards());
  struct Case {
    engine::CardNumber shown;
    bool summon_at_show;
  };
  for (const Case c : {Case{card::kNoAttackOnSummonTurn, false}, Case{card::kLowFlipBane, true}}) {
    SCOPED_TRACE(c.shown);
    engine::HeadlessDuel headless(cards());
    engine::Duel& duel = headless.duel;
    engine::testing::BoardBuilder board(duel);
    board.spell(0, kSpellZone, c.shown);
    engine::ZoneRecord& flipped =
        board.monster(1, 0, card::kNormalWyrm1350, engine::testing::Pos::Defence, engine::testing::Face::Down);
    std::vector<CardOutcome> seen;
    OutcomeWatch watch([&](const CardOutcome& o) { seen.push_back(o); },
                       [](const engine::DuelRecords& rec) { return std::uint64_t(rec.player(1).zones[0].state); });
    engine::SummonRecord& summon = duel.rec.summon;
    const auto flip_summon = [&](int zone) {
      summon.state = engine::summon_state::kPending | engine::SUMMON_FLIP << engine::summon_state::kKindShift;
      summon.target = 1u | static_cast<engine::u32>(zone) << engine::summon_target::kZoneShift;
    };
    if (c.summon_at_show) flip_summon(1);
    watch.posted(duel, engine::DuelEvent{engine::EVT_EFFECT_SHOW, engine::card_number_value(c.shown), 1, 0}, 0);
    watch.reached(duel, 0);
    // The frame that plays the show ends the summon that ran and begins the
    // flip summon the player chose next.
    flip_summon(0);
    watch.reached(duel, 1);
    watch.settled(duel);
    // Its next step turns the monster face up.
    duel.rec.events.count = 1;
    watch.posted(duel, engine::DuelEvent{engine::EVT_POSITION_CHANGE, 0, 1, 1}, 1);
    flipped.state = static_cast<engine::u16>((flipped.state | engine::zone_state::kFaceUp) & ~engine::zone_state::kDefence);
    watch.reached(duel, 2);
    summon.state = 0;
    watch.settled(duel);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, c.shown);
    EXPECT_TRUE(seen[0].moves.empty()) << describe_outcome(seen[0]);
  }
}

}  // namespace
}  // namespace duel_sim
