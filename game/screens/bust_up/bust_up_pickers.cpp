/*
 * Chooses the computer character's answer to one board event and returns it as a Choice, without
 * showing or playing anything. A picker first drops silent duels and sides that get no answer,
 * then goes by the card's number or its printed facts, and last draws a random number where
 * several lines fit. Particular cards are tried before the general rules for traps, spells and
 * ATK. Two things outlive a call: the random generator and the turn of the last remark on a set
 * spell.
 */
#include "game/screens/bust_up/bust_up_pickers.h"

#include <algorithm>
#include <array>

#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/flags.h"
#include "platform/app/random.h"

namespace bust_up {

namespace {

namespace card = engine::card;

// Builds a voice id in the effects range, so V(0x3b) is 0x1000003b.
constexpr std::uint32_t V(std::uint32_t low) { return kVoice + low; }

constexpr int kFieldSpell = 2;

template <std::size_t N>
bool Among(const std::array<engine::CardNumber, N>& numbers, engine::CardNumber number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Ties one card number to a complete answer; OnCardRevealed takes the first row that matches.
struct Remark {
  engine::CardNumber card;
  Choice choice;
};

// The opponent's own cards that it names when it reveals them.
constexpr std::array<Remark, 14> kRevealRemarks = {{
    {card::kDestroyAllMonsters, Reaction(0, V(0x3b))},
    {card::kAttachTrapStopOrBoost, Reaction(2, V(0x35))},
    {card::kAtkDefSwap, Reaction(7, V(0x68))},
    {card::kStealRedirectsAttack, Reaction(7, V(0x6c))},
    {card::kDestroySummoned1000Atk, Reaction(0, V(0x3e))},
    {card::kReviveFromEitherGrave, Reaction(0, V(0x3d))},
    {card::kControlFoeUntilTurnEnd, Reaction(0, V(0x3c))},
    {card::kDestroyFoeAttackPosition, Reaction(0, V(0x3f))},
    {card::kReturnSpellZonesToHand, Reaction(2, V(0x69))},
    {card::kSpellFromFoeGrave, Reaction(2, V(0x6b))},
    {card::kDieBoostsOwnMonsters, Reaction(7, V(0x66))},
    {card::kDieWeakensFoeMonsters, Reaction(7, V(0x6a))},
    {card::kCopiesFoePrintedStats, Reaction(5, V(0x6d))},
    {card::kFourTokenWallReprint, Reaction(7, V(0x67))},
}};

// The opponent's cards it plays without a word, and the revivals it remarks
// on with one of two lines.
constexpr std::array kPlayedSilently = {
    card::kAttachTrapStopOrBoost,  card::kAtkDefSwap,           card::kStealRedirectsAttack,
    card::kReturnSpellZonesToHand, card::kSpellFromFoeGrave,    card::kDieBoostsOwnMonsters,
    card::kDieWeakensFoeMonsters,  card::kCopiesFoePrintedStats, card::kFourTokenWallReprint,
};
constexpr std::array kRevivals = {card::kReviveFromEitherGrave, card::kBoundRevivalTrap, card::kGraveSummonSpell};

}  // namespace

// No card and an index of 0 both give all-zero facts, so such a card stays below every ATK limit
// used by the pickers.
CardFacts PrintedCardFacts(engine::CardNumber cardNumber) {
  if (cardNumber == engine::kNoCard) return {};
  const unsigned index = card_number_to_index(cardNumber);
  if (index == 0) return {};
  return {card_get_type(index), card_get_subtype(index), card_get_atk(index), card_get_level(index)};
}

// Handed out by reference, so OnSpellSet and the tests can write it. With -8 the first remark is
// free even on turn 0, since 0 is not below -8 + 8.
std::int32_t& LastSpellSetTurn() {
  static std::int32_t last = -8;
  return last;
}

// Each picker asks this before anything else, so a silent duel takes no draw and leaves the last
// remarked turn alone.
bool Pickers::Silent() const {
  return engine::is_tutorial_duel(duel.setupMode) || engine::is_lan_duel(duel.setupMode);
}

// A call advances the generator, so pickers call it only on paths whose choice depends on the
// draw.
std::uint32_t Pickers::Draw() const { return (random != nullptr ? *random : g_Random).Next(); }

// The checks by card number must stay ahead of the check by type; after it, a listed trap would
// get one of the general trap lines instead.
Choice Pickers::OnSpellTrapPlayed(int player, engine::CardNumber cardNumber) const {
  if (Silent() || !IsOpponent(player)) return Nothing();
  if (Among(kPlayedSilently, cardNumber)) return Nothing();
  if (Among(kRevivals, cardNumber)) return Reaction(0, V(0x43) + (Draw() & 1));
  if (cardNumber == card::kDestroyFoeAttackPosition) return Reaction(5, V(0x37));
  const CardFacts facts = card(cardNumber);
  if (facts.type == CARD_TYPE_TRAP) {
    // In the other player's battle phase the trap may answer the attack.
    const bool theirBattle = (duel.turnWord & engine::turn_word::kTurnPlayer) != static_cast<unsigned>(player & 1) &&
                             engine::turn_word_phase(duel.turnWord) == engine::PHASE_BATTLE;
    static constexpr std::array<Choice, 6> kTrapLines = {
        Reaction(2, V(0x33)), Reaction(0, V(0x36)), Reaction(2, V(0x38)),
        Reaction(1, V(0x34)), Reaction(5, V(0x37)), Reaction(10, V(0x39)),
    };
    // The first three lines serve at any time, the last three only in the other side's battle
    // phase. A draw of 10 picks row 4 there (10 % 6) and row 1 otherwise (10 % 3).
    return kTrapLines[Draw() % (theirBattle ? 6u : 3u)];
  }
  if (facts.type == CARD_TYPE_SPELL) return Reaction(7, facts.subtype == kFieldSpell ? V(0x51) : V(0x3a));
  return Nothing();
}

// The opponent's cards are answered only if they are in the table, whereas the local player's are
// judged by type alone.
Choice Pickers::OnCardRevealed(int player, engine::CardNumber cardNumber) const {
  if (Silent()) return Nothing();
  if (IsOpponent(player)) {
    for (const Remark& remark : kRevealRemarks) {
      if (remark.card == cardNumber) return remark.choice;
    }
    return Nothing();
  }
  const CardFacts facts = card(cardNumber);
  if (facts.type == CARD_TYPE_TRAP) return Reaction(4, V(0x52) + (Draw() & 1));
  if (facts.type == CARD_TYPE_SPELL) return Reaction(4, V(0x57));
  return Nothing();
}

// Types 1 and 2 are handled as summons. For the opponent's cards a line of the card's own is
// gathered first, because a strong summon uses it as the second voice while any other case speaks
// it alone.
Choice Pickers::CardReaction(int player, engine::CardNumber cardNumber, int type) const {
  if (Silent()) return Nothing();
  if (!IsOpponent(player)) {
    if (type == 1 || type == 2) return Reaction(card(cardNumber).atk >= 2000 ? 1 : 0, V(0x54));
    if (type == 4) return Effect(V(0x58));
    if (type == 5) return Reaction(1, V(0x55));
    return Nothing();
  }
  // 1. Cards with lines of their own.
  std::uint32_t voice = 0;
  int reaction = 0;
  bool big = false;
  switch (cardNumber) {
    case card::kCoinTossBoardWipe: voice = V(0x61); break;
    case card::kFusionPsion2650: voice = V(0x32), reaction = 2; break;
    // This card and the next return at once, whatever the type, so their ATK is never looked at.
    case card::kAttachedTrapSummonSeraph: return {Act::kSummonPortrait, 0, 0, 0, 0};
    case card::kTributeToAttack: return {Act::kSummonPortrait, 0, 0, 0, 1};
    // The summon voice chosen here is recognised again below, where it replaces the usual opening
    // line.
    case card::kMonsterSealsTraps: voice = (type == 1 || type == 2) ? V(0x65) : V(0x2f), big = true; break;
    case card::kEffectlessInsect650: voice = V(0x63); break;
    case card::kTributeAttackerPyreBoost: voice = V(0x2e), big = true; break;
    case card::kOwnPhaseSurvivor: voice = V(0x62); break;
    case card::kSanctumUnattackable:
      big = true;
      if (type == 3) return Reaction(0, V(0x4d));
      break;
    default:
      if (type == 3) return Reaction(0, V(0x4d));
      break;
  }
  // 2. A strong monster summoned: the large portrait.
  if ((type == 1 || type == 2) && card(cardNumber).atk >= 1850) {
    Choice choice{Act::kBigReaction, big ? 8 : 13, 0, 0, 0};
    // This line stands alone: it becomes the first voice, and the second stays 0.
    if (voice == V(0x65)) {
      choice.voice = voice;
    } else {
      // A card with the big flag takes a fixed first voice and no draw. Without the flag, and with
      // no line of its own, an odd draw on a type 1 summon gives V(0x2a) followed by V(0x2c).
      choice.voice = big ? V(0x29) : ((Draw() & 1) ? V(0x2a) : V(0x28));
      choice.secondVoice = voice != 0 ? voice : V(0x2b) + (type == 1 ? 1 : 0);
    }
    return choice;
  }
  // 3. Otherwise the card's own line, if any.
  return voice != 0 ? Reaction(reaction, voice) : Nothing();
}

Choice Pickers::OnSpellSet(int player) const {
  if (Silent() || !IsOpponent(player)) return Nothing();
  std::int32_t& last = LastSpellSetTurn();
  const std::int32_t turn = duel.turnCount;
  // After a remark on turn 3, turns 3 to 10 are silent and turn 11 speaks again. Silent calls do
  // not move the mark, so the wait never grows. A turn below the mark can only come from a later
  // duel and speaks at once.
  if (turn >= last && turn < last + 8) return Nothing();
  last = turn;
  return Reaction(5, V(0x41));
}

Choice Pickers::Reaction04(int player, engine::CardNumber /*cardNumber*/, bool flag) const {
  if (Silent()) return Nothing();
  if (IsOpponent(player)) return Reaction(5, flag ? V(0x4f) : V(0x4f) + 1);
  return Reaction(4, V(0x58));
}

// The opponent's lost card must reach 2000 ATK and be above level 4; for the local player's card
// 2400 ATK is enough, at any level.
Choice Pickers::OnCardDestroyed(int player, engine::CardNumber cardNumber) const {
  if (Silent()) return Nothing();
  const CardFacts facts = card(cardNumber);
  if (IsOpponent(player)) return facts.atk >= 2000 && facts.level > 4 ? Reaction(4, V(0x58)) : Nothing();
  return facts.atk >= 2400 ? Reaction(0, V(0x36)) : Nothing();
}

// The stored life points are read as the total before the change, and a negative change is a loss.
Choice Pickers::OnLifePointChange(int player, int change) const {
  if (Silent() || !IsOpponent(player) || change >= 0) return Nothing();
  const std::int32_t before = duel.lifePoints[player & 1];
  if (before == 0) return Nothing();
  // Widened first, because negating the lowest int would overflow.
  const std::int64_t loss = -static_cast<std::int64_t>(change);
  int level = 0;
  if (loss >= before) {
    level = 5;
  } else if (before <= 4000) {
    // With 4000 or less left, a loss up to 1000 gives level 3, up to 2000 gives 2, and more gives
    // 4.
    level = loss > 2000 ? 4 : (loss <= 1000 ? 3 : 2);
  } else {
    // Losses up to 1000 give level 0, up to 1500 level 1, up to 2000 level 2, and more level 3.
    // For 1500 that is 1499 / 500 = 2, less 1. The clamp catches the -1 of losses up to 500.
    level = static_cast<int>(std::clamp<std::int64_t>((loss - 1) / 500 - 1, 0, 3));
  }
  static constexpr std::array<int, 6> kReactions = {10, 10, 6, 6, 12, 12};
  // The level picks portrait and voice together, so level 4 shows reaction 12 with V(0x49). The
  // table needs one entry for each level from 0 to 5.
  return Reaction(kReactions[static_cast<std::size_t>(level)], V(0x45) + static_cast<std::uint32_t>(level));
}

Choice Pickers::Reaction02(int player) const {
  return Silent() || !IsOpponent(player) ? Nothing() : Reaction(2, V(0x40));
}

Choice Pickers::OnFusion(int player) const {
  return Silent() || !IsOpponent(player) ? Nothing() : Reaction(8, V(0x30));
}

// Each side answers to one value only: 64 for the opponent, 128 for the local player.
Choice Pickers::FusionVoice(int player, int value) const {
  if (Silent()) return Nothing();
  if (IsOpponent(player)) return value == 64 ? Effect(V(0x31)) : Nothing();
  return value == 128 ? Effect(V(0x56)) : Nothing();
}

Choice Pickers::OnPositionChange(int player) const {
  return Silent() || !IsOpponent(player) ? Nothing() : Effect(V(0x4e));
}

Choice Pickers::OnCardFlip(int player, bool faceUp) const {
  return Silent() || !IsOpponent(player) ? Nothing() : Reaction(0, V(0x4b) + (faceUp ? 1 : 0));
}

Choice Pickers::OnTurnCleanup(int player) const {
  return Silent() || !IsOpponent(player) ? Nothing() : Effect(V(0x42));
}

Choice Pickers::OnOrmathWin(int player) const {
  return Silent() || !IsOpponent(player) ? Nothing() : Effect(0);
}

}  // namespace bust_up
