#include "sim/card_decks.h"

#include <algorithm>
#include <map>
#include <vector>

#include "effects/cards/card_rule_table.h"
#include "effects/filters/target_filters.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/state/card_rules.h"
#include "effects/fusion/fusion_tables.h"
#include "effects/ritual/ritual.h"

namespace duel_sim {


// Kept by a tribute in each standby phase of its controller, or destroyed.
constexpr engine::CardNumber kTributeKept = engine::card::kTributeUpkeepSpell;

using namespace engine;

namespace {

// The cards whose rules name other cards: the monster a summon-only monster
// tributes or needs on the field, the deck card an effect brings out, the
// card a condition waits for.
struct NamedPartners {
  CardNumber card;
  std::array<CardNumber, 7> partners;
};
constexpr NamedPartners kNamedPartners[] = {
    {card::kHostTribute2Counters, {card::kMonsterEquipHost, card::kCountingEquipMonster}},
    {card::kHostTribute4Counters, {card::kMonsterEquipHost, card::kCountingEquipMonster}},
    {card::kHostTribute6Counters, {card::kMonsterEquipHost, card::kCountingEquipMonster}},
    {card::kCountingEquipMonster, {card::kMonsterEquipHost}},
    {card::kAttachedTrapSummonSeraph, {card::kHalfFoeAtkEquip, card::kDeckCalledStorm800}},
    {card::kSummonNamedPairFromDeck, {card::kNormalWyrm800, card::kNormalWyrm800Reprint}},
    {card::kTrioSummon,
     {card::kZeroAttackerAtkSerpentBlaze, card::kZeroAttackerAtkTidal, card::kZeroAttackerAtkSerpentGale}},
    {card::kHandSummonWithPartner, {card::kFlipTurnsAttackOnAlly}},
    {card::kAttachedTrapSummonWyrm, {card::kHalfFoeAtkEquip, card::kDeckCalledPhantom2400}},
    {card::kEquipTributeSummon, {card::kNormalStone850, card::kDeckCalledUndead1600}},
    {card::kWorldBound, {card::kWorldPermit}},
    {card::kWorldBoundSorcerer, {card::kWorldPermit}},
    {card::kWorldBoundReptile, {card::kWorldPermit}},
    {card::kWorldBoundAvian, {card::kWorldPermit}},
    {card::kTrioTributeAndReturn, {card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400}},
    {card::kWorldPermit, {card::kWorldBound, card::kWorldBoundSorcerer, card::kWorldBoundReptile}},
    {card::kSummonTwoKnightsFromHand, {card::kKnightWard, card::kNormalKnight1450, card::kNormalKnight1300}},
    {card::kDestroyWhileViperUp, {card::kEffectlessComboBrute, card::kEffectlessComboBruteTwin}},
    {card::kDeathStealsViaTether, {card::kControlTether, card::kNormalFiend2750}},
    {card::kSanctumNoBattleDamage, {card::kFieldFiendUpWyrmDown}},
    {card::kFourLettersWin, {card::kFirstLetter, card::kSecondLetter, card::kThirdLetter, card::kLastLetter}},
    // A fusion monster that acts when destroyed, with the spell that
    // destroys every monster on the field.
    {card::kDestroyRevivesMaterial, {card::kDestroyAllMonsters}},
    // The cards a counter trap answers, which the opponent's copy of the
    // deck then holds; the monster a card needs beside it.
    {card::kCounterAllMonsterWipe, {card::kDestroyAllMonsters}},
    {card::kCounterEitherGraveRevive, {card::kReviveFromEitherGrave}},
    {card::kCounterFoeMonsterWipe, {card::kDestroyAllFoeMonsters}},
    {card::kCounterSpellZoneWipe, {card::kDestroyFoeSpellTraps}},
    {card::kRedirectsToWeaver, {card::kPayToReviveNextTurn}},
    {card::kTokenPerFreeZone, {card::kHandDamageStopper}},
    {card::kPay5000ExtraSummon, {card::kFusionPsion2650, card::kNormalWyrm300, card::kCoinTossBoardWipe}},
    {card::kFlipExtraDeckSummon, {card::kFusionPsion2650, card::kNormalWyrm300, card::kCoinTossBoardWipe}},
    {card::kDefuseMonster, {card::kFusionSummonSpell}},
    {card::kPay3000MillExtraDeck, {card::kFusionPsion2650}},
    {card::kPay1000RecoverFusionSpell, {card::kFusionSummonSpell}},
    {card::kSecondBattlePhase, {card::kFlipFoeAndBanAttacks}},
    {card::kHalfLifeForViper, {card::kEffectlessComboBrute}},
    {card::kStacksHowlerOnTop, {card::kFlipShuffleIntoFoeDeck}},
    {card::kSweepLowerDefFoes, {card::kEffectlessTonicTarget}},
    // The cards sent to the graveyard rather than destroyed are fusion
    // materials: the fusion spell and both recipes.
    {card::kFlipReclaimsTwo,
     {card::kFusionSummonSpell, card::kFusionPsion2650, card::kNormalWyrm300, card::kCoinTossBoardWipe,
      card::kFusionStorm2450, card::kNormalWyrm1350, card::kNormalMachine2900}},
    // The monsters an effect takes from the deck or the hand, or looks for on
    // the field: radiant and gale ones of 1500 ATK or less, knights, undead,
    // beasts, monsters of 1000 ATK or less.
    {card::kBattleDeathSummonsRadiant, {card::kNormalAvian1200, card::kNormalStorm950}},
    {card::kBattleDeathSummonsGale, {card::kNormalGaleKnight800, card::kNormalStorm1450}},
    {card::kSummonFetchesRam, {card::kNoEffectSearchTarget}},
    {card::kSummonDestroysKnight, {card::kNormalKnight1450, card::kNormalKnight1300}},
    {card::kFlipStealsUndead, {card::kNormalUndead1750, card::kNormalUndead1550}},
    {card::kBanishesBeasts, {card::kNormalBeast1200Def850, card::kNormalBeast1200Def750, card::kNormalBeast1250}},
    {card::kStandbyTributeDestroyTwo, {card::kNormalSorcerer650, card::kNormalSylvan650, card::kNormalPyre200}},
    // The fusion spells a search takes from the deck.
    {card::kSearchFusionSummonSpell, {card::kFusionSummonSpell, card::kFusionSummonSpellAlt}},
    // The moves a trap answers, for the opponent's copy of the deck: a draw,
    // a monster returned to the hand, a spell or trap destroyed.
    {card::kDrawTwoOnFoeExtraDraw, {card::kDrawTwo}},
    {card::kBounceAllResetFaceDown,
     {card::kFlipBouncesMonster, card::kRiseBouncesFoeMonster, card::kFlipBouncesUpToTwo}},
    {card::kSpellLossDestroysCard, {card::kDestroySpellZoneNonTrap, card::kDestroyAnySpellZoneCard}},
    {card::kTrapLossDestroysCard, {card::kDestroySpellZoneNonTrap, card::kDestroyAnySpellZoneCard}},
    // The field a protection holds under and a spell that destroys every
    // monster; the graveyard monsters a summon-only monster removes from play
    // (radiant and aqua ones).
    {card::kSanctumUnattackable, {card::kFieldFiendUpWyrmDown}},
    {card::kSanctumSpellProof, {card::kFieldFiendUpWyrmDown, card::kDestroyAllMonsters}},
    {card::kBanishesRadiant, {card::kNormalAvian1200, card::kNormalSeraph1400, card::kNormalUndead1550}},
    {card::kBanishesAqua, {card::kNormalStone1150, card::kNormalTidal1450, card::kNormalUndead1050}},
    // The letters come out through the card that places them; the cards that
    // aim at a set trap, for the opponent's copy of a deck that answers them;
    // the monsters a card acts on or tributes: undead, serpent and beast ones,
    // pyre ones one level above the tributed monster, umbral ones of 1000 ATK
    // or less; the summon-only monster whose cost removes three monsters from
    // play at once.
    {card::kFirstLetter, {card::kFourLettersWin}},
    {card::kSecondLetter, {card::kFourLettersWin, card::kFirstLetter}},
    {card::kThirdLetter, {card::kFourLettersWin, card::kFirstLetter, card::kSecondLetter}},
    {card::kLastLetter, {card::kFourLettersWin, card::kFirstLetter, card::kSecondLetter, card::kThirdLetter}},
    {card::kTrapShield, {card::kDestroyAnySpellZoneCard, card::kDestroyFaceUpTrap}},
    {card::kDoubleUndeadAtk, {card::kNormalUndead1050, card::kNormalUndead1750, card::kNormalUndead1550}},
    {card::kDestroyAllSerpents, {card::kNormalSerpent800, card::kNormalSerpent1500, card::kNormalSerpent1300}},
    {card::kDestroyAllFaceUpBeast, {card::kNormalBeast1200Def850, card::kNormalBeast1200Def750, card::kNormalBeast950}},
    {card::kTributeLevelUpPyre, {card::kNormalPyre1300, card::kNormalPyre1200, card::kNormalPyre1200Def850}},
    {card::kPurgeFoeStrongMonsters, {card::kNormalSorcerer650, card::kNormalSorcerer950Def1200, card::kNormalWyrm800}},
    {card::kBanishedToGrave,
     {card::kBanishesBeasts, card::kNormalBeast1200Def850, card::kNormalBeast1200Def750, card::kNormalBeast1250}},
    // A spell that special summons a monster, for the card that destroys
    // such monsters; spells that target a monster, for the opponent's copy of
    // a deck that turns them aside.
    {card::kNoSpecialSummons, {card::kReviveFromEitherGrave}},
    {card::kRedirectFoeSpellTarget, {card::kQuickAtk500, card::kQuickAtk700}},
    // A monster that acts when turned to defence position, with the spell
    // that turns the opponent's copy so, and the draws that fill the hand
    // and thin the deck its effect gives back to.
    {card::kLoweredReturnsHand, {card::kFoeAttackerToDefence, card::kDrawTwo, card::kDrawThreeDiscardTwo}},
    // The continuous spell a monster destroys, and a knight its rule turns.
    {card::kFlipBreaksKnightOath, {card::kKnightsToDefence, card::kNormalKnight1450}},
    // The spell whose special summons a card sends to the graveyard.
    {card::kRevivalLock, {card::kReviveFromEitherGrave}},
    // The spells that bring a monster back from the graveyard, for the card
    // that draws each time one comes back.
    {card::kGraveSummonDraw, {card::kReviveFromEitherGrave, card::kBoundRevivalSpell, card::kGraveSummonSpell}},
    // Spells that act on one player's hand, deck or life points, for the
    // opponent's copy of a deck that turns them on their player.
    {card::kReflectsPlayerEffect, {card::kDrawTwo, card::kLookOneFoeHandCard, card::kGiveLife200}},
    // Field spells, for the trap that answers their activation (the
    // opponent's copy of the deck activates them too).
    {card::kNegateFieldSpells, {card::kDefenceField, card::kFieldSylvanSerpent}},
    // The cards that mill the opponent's deck, for the monster that puts a
    // spell the opponent's card sent to the graveyard back under the deck
    // (the opponent's copy of the deck holds them).
    {card::kDiscardedSpellToDeck, {card::kMillOnAttack, card::kFlipMillsFoeFive}},
};

// A fusion spell's recipes: a two-material fusion and a three-material one.
constexpr CardNumber kFusionSpell = card::kFusionSummonSpell;
constexpr CardNumber kFusionSpells[] = {card::kFusionSummonSpell, card::kFusionSummonSpellAlt, card::kDefuseMonster,
                                 card::kBanishingFusion};

void add_unique(std::vector<CardNumber>& list, CardNumber number) {
  if (number != kNoCard && std::ranges::find(list, number) == list.end()) list.push_back(number);
}

bool editions_hold(const CardLookup& cards, CardNumber number) {
  const u16 index = cards.number_to_index(number);
  return index != 0 && number != kNoCard && card_number_is_token(number) == false && card_get_pack_bits(index) != 0;
}

}  // namespace

std::vector<CardNumber> card_partners(const CardLookup& cards, CardNumber number) {
  std::vector<CardNumber> partners;
  const u16 index = cards.number_to_index(number);
  const PrintedCard printed = cards.printed(index);
  if (printed.kind == kKindFusion) {
    for (const effects::FusionRecord2& r : effects::g_FusionTable2)
      if (r.fusion == number) {
        add_unique(partners, r.material1);
        add_unique(partners, r.material2);
      }
    for (const effects::FusionRecord3& r : effects::g_FusionTable3)
      if (r.fusion == number) {
        add_unique(partners, r.material1);
        add_unique(partners, r.material2);
        add_unique(partners, r.material3);
      }
    add_unique(partners, kFusionSpell);
  }
  if (std::ranges::find(kFusionSpells, number) != std::end(kFusionSpells)) {
    for (CardNumber n : {card::kFusionPsion2650, card::kNormalWyrm300, card::kCoinTossBoardWipe, card::kFusionStorm2450,
                  card::kNormalWyrm1350, card::kNormalMachine2900})
      add_unique(partners, n);
  }
  for (const effects::RitualEntry e : effects::g_RitualTable) {
    if (effects::ritual_spell(e) == kNoCard) break;
    if (effects::ritual_spell(e) == number) add_unique(partners, effects::ritual_monster(e));
    if (effects::ritual_monster(e) == number) add_unique(partners, effects::ritual_spell(e));
  }
  // The monsters an equip card asks for, those a side summons at once (of
  // level 4 or less, no summon-only one) first.
  int fitting = 0;
  for (int most_level : {4, 12}) {
    for (u16 i = 1; i <= card_word_bits::kIndexMask && fitting < 3; ++i) {
      const CardNumber n = cards.index_to_number(i);
      if (n == kNoCardNumber) break;
      const PrintedCard p = cards.printed(i);
      if (!editions_hold(cards, n) || p.kind == kKindFusion || p.kind == kKindRitual || p.level > most_level) continue;
      if (!effects::eff_equip_needs_printed(cards, number, i) || std::ranges::find(partners, n) != partners.end())
        continue;
      add_unique(partners, n);
      ++fitting;
    }
  }
  for (const NamedPartners& named : kNamedPartners)
    if (named.card == number)
      for (CardNumber n : named.partners) add_unique(partners, n);
  std::erase(partners, number);
  std::erase_if(partners, [&](CardNumber n) { return !editions_hold(cards, n); });
  return partners;
}

DeckSlot deck_around(const CardLookup& cards, CardNumber number) {
  constexpr int kMainCards = 40;
  constexpr int kExtraCards = 15;
  DeckSlot deck;
  std::map<CardNumber, int> used;
  const auto add = [&](CardNumber n, int copies) {
    const u16 index = cards.number_to_index(n);
    if (index == 0) return;
    const bool extra = cards.printed(index).kind == kKindFusion;
    for (int c = 0; c < copies; ++c) {
      int& count = used[limit_key(n)];
      if (count >= copy_limit(n)) return;
      if (extra ? deck.extra_count >= kExtraCards : deck.main_count >= kMainCards) return;
      ++count;
      if (extra) {
        deck.extra[deck.extra_count++] = index;
      } else {
        deck.main[deck.main_count++] = index;
      }
    }
  };
  add(number, 3);
  for (CardNumber partner : card_partners(cards, number)) add(partner, 3);
  // Three spells and three traps of the card rule table, two copies each:
  // spells and traps in the graveyard and on the field for the cards that
  // look for them, answer them or destroy them.
  int spells = 0, traps = 0;
  const effects::RuleTable& rules = effects::card_rule_table();
  for (u16 i = 1; i <= card_word_bits::kIndexMask && (spells < 3 || traps < 3); ++i) {
    const CardNumber n = cards.index_to_number(i);
    if (n == kNoCardNumber) break;
    const PrintedCard p = cards.printed(i);
    if (!editions_hold(cards, n) || rules.find_number(n) < 0 || p.subtype == kSubtypeField) continue;
    if (p.type == kTypeSpell && spells < 3) {
      ++spells;
      add(n, 2);
    } else if (p.type == kTypeTrap && traps < 3) {
      ++traps;
      add(n, 2);
    }
  }
  // Vanilla monsters: levels 2-4 summoned at once, then a few of levels 5
  // and 6 for their tributes.
  const auto fill = [&](int lowest, int highest, int up_to) {
    for (u16 i = 1; i <= card_word_bits::kIndexMask && deck.main_count < up_to; ++i) {
      const CardNumber n = cards.index_to_number(i);
      if (n == kNoCardNumber) break;
      const PrintedCard p = cards.printed(i);
      const bool piece = std::ranges::find(kPieceCards, n) != kPieceCards.end();
      if (!editions_hold(cards, n) || !cards.is_monster(i) || p.kind != 0 || piece) continue;
      if (p.level < lowest || p.level > highest || p.atk < 1000) continue;
      add(n, std::min(3, up_to - deck.main_count));
    }
  };
  fill(2, 4, kMainCards - 4);
  fill(5, 6, kMainCards);
  return deck;
}

namespace {

// The cards whose rules the watch follows on the board.
constexpr CardNumber kDoubleAttacker = card::kAttacksTwice;  // attacks twice in each battle phase
constexpr int kStrongFoeAtk = 1900;

CardNumber number_at(const Duel& duel, int player, int zone) { return zone_card_number(duel, player, zone); }

// Whether the plain battle would destroy this side (before the cards that
// let a monster survive).
bool battle_would_destroy(const BattleSide& self, const BattleSide& foe, bool self_attacks) {
  const bool defence = (self_attacks ? foe.flags : self.flags) & battle_side::kDefence;
  const BattleSide& attacker = self_attacks ? self : foe;
  const BattleSide& defender = self_attacks ? foe : self;
  const u32 held = defence ? defender.def : defender.atk;
  if (self_attacks) return !defence && held >= attacker.atk && held > 0;
  return attacker.atk > held || (!defence && attacker.atk == held && held > 0);
}

int other_monsters(const Duel& duel, int handle) {
  int n = 0;
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const CardWord card = zone_record(duel, p, zone).card;
      n += card != 0 && card_word_handle(card) != handle;
    }
  return n;
}

// Whether the card of this handle stands in a monster zone, protected.
bool protected_handle_stands(const Duel& duel, int handle) {
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const CardWord card = zone_record(duel, p, zone).card;
      if (card != 0 && card_word_handle(card) == handle) return zone_monster_is_protected(duel, p, zone);
    }
  return false;
}

}  // namespace

void RuleWatch::operator()(const Duel& duel, const DuelEvent& event) {
  const u16 code = event_code(event);
  const int player = event_player(event);
  if (number_ == kTributeKept) watch_upkeep(duel, code, player, event.param1);
  switch (code) {
    case EVT_SUMMONED: {
      // Played while the summon's record is still the summon's.
      const int kind = (duel.rec.summon.state & summon_state::kKindMask) >> summon_state::kKindShift;
      if (kind == SUMMON_OWN_CONDITION && event.param1 < kMonsterZoneCount &&
          number_at(duel, player, event.param1) == number_)
        show(player);
      break;
    }
    case EVT_TESK_LETTER:  // card::kFourLettersWin places a letter face up
      if (event.param2 <= kFieldZone && number_at(duel, player, event.param2) == number_) show(player);
      break;
    case EVT_ATTACK:
    case EVT_DIRECT_ATTACK: {
      const int defender = player ^ 1;
      if (number_ == card::kSanctumUnattackable && code == EVT_DIRECT_ATTACK && duel_field_card_is(duel, card::kFieldFiendUpWyrmDown)) {
        for (int zone = 0; zone < kMonsterZoneCount; ++zone)
          if (number_at(duel, defender, zone) == card::kSanctumUnattackable && zone_face_up(duel, defender, zone)) show(defender);
      }
      if (number_ != kDoubleAttacker || event.param1 >= kMonsterZoneCount ||
          number_at(duel, player, event.param1) != kDoubleAttacker)
        break;
      const int handle = card_word_handle(zone_record(duel, player, event.param1).card);
      const int turn = duel.rec.state.turn_count;
      if (turn == attack_turn_ && handle == attack_handle_) show(player);
      attack_turn_ = turn;
      attack_handle_ = handle;
      break;
    }
    case EVT_BATTLE_DAMAGE: watch_battle(duel); break;
    default: break;
  }
  if (number_ == card::kSanctumSpellProof) watch_spell_resolution(duel);
}

void RuleWatch::watch_upkeep(const Duel& duel, u16 code, int player, u16 zone) {
  if (turn_word_phase(duel.rec.state.turn_word) != PHASE_STANDBY || player != duel.rec.turn_player()) {
    upkeep_zones_ = 0;
    return;
  }
  // Its destruction is played after the card left: the zone it stood in.
  if (code == EVT_CARD_DESTROY && (upkeep_zones_ >> (zone & 0xFF) & 1)) show(player);
  upkeep_zones_ = 0;
  for (int z = LOC_SPELL_ZONE; z < kFieldZone; ++z)
    if (number_at(duel, player, z) == number_ && zone_face_up(duel, player, z)) upkeep_zones_ |= 1u << z;
  if (code == EVT_TRIBUTE && upkeep_zones_ != 0) show(player);
}

void RuleWatch::watch_battle(const Duel& duel) {
  const BattleRecord& b = duel.rec.battle;
  if (b.flags & battle_flag::kDirectAttack) return;
  const int ap = b.attacker_player();
  const BattleSide& attacker = b.sides[static_cast<std::size_t>(ap)];
  const BattleSide& defender = b.sides[static_cast<std::size_t>(ap ^ 1)];
  const auto number_of = [&](const BattleSide& s) { return s.card == 0 ? kNoCard : card_number_of(duel, s.card); };
  if (number_ == card::kPiercer && number_of(attacker) == card::kPiercer && (defender.flags & battle_side::kDefence) && defender.damage > 0)
    show(ap);
  if (number_ != card::kStrongFoeSurvivor) return;
  for (const bool self_attacks : {true, false}) {
    const BattleSide& self = self_attacks ? attacker : defender;
    const BattleSide& foe = self_attacks ? defender : attacker;
    if (number_of(self) == card::kStrongFoeSurvivor && foe.atk >= kStrongFoeAtk && !(self.flags & battle_side::kDestroyed) &&
        battle_would_destroy(self, foe, self_attacks))
      show(self_attacks ? ap : ap ^ 1);
  }
}

void RuleWatch::watch_spell_resolution(const Duel& duel) {
  const ChainState& c = duel.rec.chain;
  const bool resolving = (c.resolve_step & chain_resolve_bits::kResolving) && c.link_count > 0;
  if (spell_watch_handle_ >= 0 && (!resolving || c.link_count < spell_links_)) {
    if (protected_handle_stands(duel, spell_watch_handle_) && other_monsters(duel, spell_watch_handle_) < others_before_)
      show(spell_watch_side_);
    spell_watch_handle_ = -1;
  }
  if (!resolving || spell_watch_handle_ >= 0) return;
  const ChainLink& top = c.links[static_cast<std::size_t>(c.link_count - 1)];
  if (card_type(duel, top.card & card_word_bits::kIndexMask) != kTypeSpell) return;
  for (int p = 0; p < 2; ++p)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (number_at(duel, p, zone) == card::kSanctumSpellProof && zone_monster_is_protected(duel, p, zone)) {
        spell_watch_side_ = p;
        spell_watch_handle_ = card_word_handle(zone_record(duel, p, zone).card);
        spell_links_ = c.link_count;
        others_before_ = other_monsters(duel, spell_watch_handle_);
      }
}

}  // namespace duel_sim
