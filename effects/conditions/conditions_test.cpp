/*
 * Asks condition callbacks about small duels built for one question and compares the answer code.
 * A Case gives the card, a setup and the expected number; expect_cases makes a new Scene, lets the
 * setup arrange board, link, phase and trigger, and calls ask, which finds the callback in
 * condition_slots. Order matters within a setup: words that carry a card's handle are built after
 * that card is placed. Many cases come in pairs that differ in one fact. ChangeNothing runs the
 * whole list over one crowded board and compares the records before and after.
 */
#include "effects/conditions/conditions.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "effects/cards/card_rules.h"
#include "effects/cards/slot_family_fixture.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

// Takes the first entry with the number. Without one it records a failure and returns null, which
// ask turns into -1, a value no case expects, so the test goes on without a call through null.
ConditionFn condition_of(CardNumber number) {
  for (const SlotCallback<ConditionFn>& entry : condition_slots())
    if (entry.card == number) return entry.fn;
  ADD_FAILURE() << "no condition for card " << number;
  return nullptr;
}

// The board builder with every placement chainable.
struct Board {
  // Borrowed, so the builder has to outlive this wrapper; Scene keeps both and declares the
  // builder first.
  BoardBuilder& b;
  Board& monster(int player, int zone, CardNumber n, Pos pos = Pos::Attack, Face face = Face::Up, int owner = -1) {
    b.monster(player, zone, n, pos, face, owner);
    return *this;
  }
  Board& spell(int player, int zone, CardNumber n, Face face = Face::Up) {
    b.spell(player, zone, n, face);
    return *this;
  }
  // The comma operator drops the builder's result and returns this wrapper, which keeps a chain of
  // calls on Board.
  Board& hand(int player, std::initializer_list<CardNumber> n) { return b.hand(player, n), *this; }
  Board& deck(int player, std::initializer_list<CardNumber> n) { return b.deck(player, n), *this; }
  Board& extra(int player, std::initializer_list<CardNumber> n) { return b.extra(player, n), *this; }
  Board& grave(int player, std::initializer_list<CardNumber> n) { return b.grave(player, n), *this; }
  Board& removed(int player, CardNumber n) { return b.removed(player, n), *this; }
  Board& life(int player, u16 points) { return b.life(player, points), *this; }
  Board& equip(int player, int zone, int equip_player, int equip_zone) {
    return b.equip(player, zone, equip_player, equip_zone), *this;
  }
  Board& link(int player, int zone, u16 value, int kind) { return b.link(player, zone, value, kind), *this; }
  Board& card_link(int player, int zone, CardNumber n, int kind, int param) {
    return b.card_link(player, zone, n, kind, param), *this;
  }
  Board& field_code_of(CardNumber n) { return b.field_code_of(n), *this; }
  // Makes a card word without placing it, for cases that must choose an owner different from the
  // player who holds the card.
  CardWord card(CardNumber n, int owner) { return b.card(n, owner); }
};

// One fresh board for one question: player 0 owns the card asked about;
// his main phase 1 unless a case says otherwise.
struct Scene {
  explicit Scene(CardNumber card) : number(card) {
    // The pointers are taken in the constructor's body, when hints and rules exist already
    // although they are declared after duel.
    duel.io.cards = &real_cards();
    duel.io.hints = &hints;
    duel.io.rules = &rules;
    // Phase 2 is main phase 1. Cases that set no phase depend on this, such as the first one for
    // kSweepLowerDefFoes, which passes in that phase alone.
    turn(0, 2);
    link.card = index_of(card);
    // Until self, in_hand or in_graveyard is called the card lies nowhere. A few cases keep it
    // that way and set just the source kind.
    link_set_location(link, 0, chain_source::kNoLocation);
  }

  u16 index_of(CardNumber n) const { return builder.index_of(n); }
  bool monster(CardNumber n) const { return duel.cards().is_monster(index_of(n)); }

  // The card itself: on player `owner`'s field (a monster zone for a monster,
  // else a spell zone), in the hand, or in the graveyard.
  Scene& self(int zone = -1, Pos pos = Pos::Attack, Face face = Face::Up, int owner = 0) {
    // Zone -1 picks a place by card type: 0 for a monster, 5 for anything else. Cases that need
    // the field zone pass 10.
    if (zone < 0) zone = monster(number) ? 0 : 5;
    // The card is placed first because its handle is read back from the zone record just filled.
    const ZoneRecord& z = monster(number) ? builder.monster(owner, zone, number, pos, face)
                                          : builder.spell(owner, zone, number, face);
    link_set_location(link, owner, zone);
    link_set_handle(link, card_word_handle(z.card));
    // Clears the hand flag that in_list may have set earlier.
    mode = 0;
    // A face-up card asks for its field effect and a set one for its activation. The same card can
    // therefore answer differently, as kDiscardSpellBurn500 does with 0 face up and 1 set when the
    // hand is empty.
    return kind(face == Face::Up ? SOURCE_ON_FIELD : SOURCE_CARD);
  }
  // The card really joins the hand and is counted there, which is why the cases below speak of
  // cards besides itself.
  Scene& in_hand() {
    board.hand(0, {number});
    return in_list(LOC_HAND, SOURCE_CARD);
  }
  // The card itself becomes part of the pile, so a case that wants another graveyard card has to
  // add it afterwards.
  Scene& in_graveyard() {
    board.grave(0, {number});
    return in_list(LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  }
  // The link of the card just added last to player 0's list.
  Scene& in_list(int location, int source_kind) {
    // Reads the last entry, so this must follow the call that added the card directly; another
    // card added in between would be taken for it. A null result gives handle 0.
    const CardWord* card = loc_get_card_ptr(duel, 0, location, loc_count(duel, 0, location) - 1);
    link_set_location(link, 0, location);
    link_set_handle(link, card ? card_word_handle(*card) : 0);
    // Mode 1 is what Ask::from_hand compares with; every other list gives 0.
    mode = location == LOC_HAND ? 1 : 0;
    return kind(source_kind);
  }
  // self and in_list call this last, so a later call in the setup overrides their choice.
  Scene& kind(int k) {
    link_set_source_kind(link, k);
    return *this;
  }
  // Makes acting() the other player while player() stays the owner of the zone, as when player 0
  // uses a monster on player 1's side.
  Scene& acted_by_other() {
    link.source |= chain_source::kOtherActs;
    return *this;
  }
  // The card's use flag (a monster is placed with it set).
  Scene& use(bool on = true) {
    // Writes to the zone the link points at, so self must have run before it.
    u16& state = zone_record(duel, link_location_player(link), link_location(link)).state;
    // The conditional yields an int after promotion, hence the cast back to the 16-bit state.
    state = static_cast<u16>(on ? state | zone_state::kUseFlag : state & ~zone_state::kUseFlag);
    return *this;
  }
  // A cleared flag stands for an effect already used this turn. The cases of kSelfWipeBurnsHalfAtk
  // in its standby phase turn this round: cleared passes there and set fails.
  Scene& used() { return use(false); }
  Scene& turn(int player, int phase) {
    // Replaces the whole turn word, so nothing of an earlier call remains. The player sits in the
    // low bits and the phase above them.
    duel.rec.state.turn_word = static_cast<u16>(player | phase << turn_word::kPhaseShift);
    return *this;
  }
  Scene& trigger(int type, u32 data) {
    link_set_trigger_type(link, type);
    link.data = data;
    return *this;
  }
  // Attack data: the attacking and the attacked position.
  Scene& attack(int attacker_player, int attacker_zone, int attacked_player, int attacked_zone, int type = 18) {
    // One byte per argument, lowest first. For example attack(1, 0, 0, 1) gives 0x01000001:
    // attacker player 1 at zone 0, attacked player 0 at zone 1. Ask::data_byte reads the bytes
    // back in this order.
    return trigger(type, static_cast<u32>(attacker_player | attacker_zone << 8 | attacked_player << 16 |
                                          attacked_zone << 24));
  }
  // The running battle.
  Scene& battle(int attacker_player, int attacker_zone, int defender_player, int defender_zone, bool direct = false) {
    BattleRecord& b = duel.rec.battle;
    // Bit 0 is the attacking player and bit 1 the defending one; both zones are shifted in above
    // them.
    b.flags = static_cast<u32>(attacker_player | defender_player << 1 | (direct ? battle_flag::kDirectAttack : 0) |
                               attacker_zone << battle_flag::kAttackerZoneShift |
                               defender_zone << battle_flag::kDefenderZoneShift);
    // The same positions again for each side, with the player in bit 0 and the zone from bit 1.
    // battle(1, 2, 0, 0) gives 1 | 2 << 1 = 5 here and 0 for the defender. Plain assignment clears
    // other bits, so a case that sets one does it after this call.
    b.sides[0].flags = static_cast<u16>(attacker_player | attacker_zone << 1);
    b.sides[1].flags = static_cast<u16>(defender_player | defender_zone << 1);
    return *this;
  }
  // The link answered: card `n` of `player` at `zone`, activated by him
  // (the card itself for kind 0).
  Scene& answering(CardNumber n, int player, int zone, int source_kind = SOURCE_CARD) {
    // The answered card is really placed on the board. It takes up its zone and is counted there
    // like other cards.
    const ZoneRecord& z = monster(n) ? builder.monster(player, zone, n) : builder.spell(player, zone, n);
    // Starts from an empty link, which also drops targets set before; below_targets therefore
    // comes after this call.
    below = ChainLink{};
    below.card = index_of(n);
    link_set_location(below, player, zone);
    link_set_source_kind(below, source_kind);
    link_set_handle(below, card_word_handle(z.card));
    // Makes ask pass the link; otherwise the callback gets a null pointer.
    has_below = true;
    return *this;
  }
  Scene& below_targets(int player, int zone) {
    // The target word carries the handle of the card now in the zone, so that card must be on the
    // board first.
    below.targets[0] = make_target_word(player, zone, card_word_handle(zone_record(duel, player, zone).card));
    link_set_target_count(below, 1);
    return *this;
  }
  // Sets the player's status bit (a turn_status:: number).
  Scene& status(int player, int bit) {
    // Adds the bit to those already set, so several statuses can be combined.
    duel.rec.player(player).status_flags() |= 1u << bit;
    return *this;
  }
  // A player link (on the player's own record) of card `n` whose parameter is `param`.
  Scene& player_link(int player, CardNumber n, int param = 0) {
    // The link hangs on the player's own record and not on a card, so it is there even if the card
    // asked about lies in the graveyard or nowhere.
    board.card_link(player, kPlayerRecordZone, n, LINK_LINGERING, param);
    return *this;
  }
  // The card word of the last card of a pile.
  CardWord& last_grave(int player) {
    PlayerBlock& p = duel.rec.player(player);
    // Needs at least one card in the pile: with a count of 0 the unsigned subtraction wraps round
    // to a huge index. The reference is to the newest card, so a mark is set before the next card
    // is added.
    return p.graveyard[p.graveyard_count - 1u];
  }
  CardHandle handle_at(int player, int zone) const { return card_word_handle(zone_record(duel, player, zone).card); }
  void fill_monster_zones(int player, CardNumber n = card::kNormalSorcerer650) {
    // Leaves occupied zones alone, so it can run after the card asked about or other monsters are
    // placed.
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_is_empty(duel, player, zone)) board.monster(player, zone, n);
  }
  void fill_spell_zones(int player, CardNumber n = card::kControlFoeUntilTurnEnd) {
    // Stops before the field zone and sets the cards face down. A card placed by self at zone 5
    // keeps its place.
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
      if (zone_is_empty(duel, player, zone)) board.spell(player, zone, n, Face::Down);
  }

  int ask() {
    // Looks the callback up directly in condition_slots, so the case tests the condition alone
    // without the other activation tests.
    const ConditionFn fn = condition_of(number);
    return fn ? fn(duel, link, has_below ? &below : nullptr, mode) : -1;
  }

  CardNumber number;
  Duel duel;
  RecordingHints hints;
  // Members are built in the order written: builder takes duel and board takes builder, so neither
  // can move above what it refers to.
  BoardBuilder builder{duel};
  Board board{builder};
  CardRules rules;
  ChainLink link{};
  ChainLink below{};
  bool has_below = false;
  int mode = 0;
};

// One question: the card, what the case shows, the board, the answer.
struct Case {
  CardNumber card;
  const char* what;
  std::function<void(Scene&)> set;
  // The callback's raw result. 0 to 2 have the meanings given in condition_terms.h;
  // kBanishCountDestroys also answers 3.
  int expected;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // All cases share one assertion, so the trace is what tells them apart when it fails.
    SCOPED_TRACE(::testing::Message() << "card " << c.card << ": " << c.what);
    // A new scene for each case keeps boards from leaking into the next. It holds a whole Duel by
    // value, and the heap keeps that off the stack.
    auto scene = std::make_unique<Scene>(c.card);
    c.set(*scene);
    EXPECT_EQ(scene->ask(), c.expected);
  }
}

TEST(Conditions, OneForEachCardThatFillsTheSlot) {
  // The list, the record member and the slot id are passed together and have to name the same
  // slot.
  expect_family_fills(condition_slots(), &CardRuleRecord::condition, SLOT_CONDITION);
}

TEST(ConditionFamilies, OwnStateAndTiming) {
  expect_cases({
      {card::kCoinTossBoardWipe, "once per turn, the opponent has a monster",
       [](Scene& s) {
         // Use flag set and an opposing monster present; each of the next two cases takes one of
         // the two away.
         s.self().use();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kCoinTossBoardWipe, "the opponent has none", [](Scene& s) { s.self().use(); }, 0},
      {card::kCoinTossBoardWipe, "used this turn",
       [](Scene& s) {
         // The monster is there as in the first case, so the cleared flag is what refuses.
         s.self().used();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kCountingEquipMonster, "from the hand", [](Scene& s) { s.in_hand(); }, 1},
      {card::kCountingEquipMonster, "the summon right used",
       [](Scene& s) { s.in_hand().status(0, turn_status::kNormalSummonUsed); }, 0},
      {card::kCountingEquipMonster, "every monster zone taken",
       [](Scene& s) {
         s.in_hand();
         // Five monsters take zones 0 to 4 while the card waits in the hand, so there is no place
         // to summon it to.
         for (int zone = 0; zone < kMonsterZoneCount; ++zone) s.board.monster(0, zone, card::kNormalSorcerer650);
       },
       0},
      {card::kCountingEquipMonster, "on the field", [](Scene& s) { s.self(); }, 0},
      {card::kLoweredDestroysFoe, "face up", [](Scene& s) { s.self(); }, 1},
      {card::kLoweredDestroysFoe, "face down", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 0},
      {card::kLoweredReturnsHand, "from the hand", [](Scene& s) { s.in_hand(); }, 0},
      {card::kEquipAtk1000Recurs, "from the graveyard with a tribute",
       [](Scene& s) {
         // The monster on the field is the tribute; the next case leaves it out and gets 0. The
         // answer is 2, a yes that does not depend on the target filter.
         s.in_graveyard();
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       2},
      {card::kEquipAtk1000Recurs, "from the graveyard without", [](Scene& s) { s.in_graveyard(); }, 0},
      {card::kEquipAtk1000Recurs, "played", [](Scene& s) { s.in_hand(); }, 1},
      {card::kEquipBoth700Returns, "from the graveyard", [](Scene& s) { s.in_graveyard(); }, 2},
      {card::kEquip500ReturnsToDeckTop, "played", [](Scene& s) { s.in_hand(); }, 1},
      {card::kEquipDef800PayReturn, "from the graveyard with 500 life points",
       [](Scene& s) {
         // Together with the next case this puts the bound between 500 and 501: exactly 500 is not
         // enough.
         s.in_graveyard();
         s.board.life(0, 500);
       },
       0},
      {card::kEquipDef800PayReturn, "with 501",
       [](Scene& s) {
         s.in_graveyard();
         s.board.life(0, 501);
       },
       2},
      {card::kEquipAtk700PayReturn, "played",
       [](Scene& s) {
         // 100 life points are far below what the graveyard use above needs, yet playing the card
         // from the hand still passes.
         s.in_hand();
         s.board.life(0, 100);
       },
       1},
      {card::kDiscardFetchesCopies, "from the hand", [](Scene& s) { s.in_hand(); }, 1},
      {card::kDiscardFetchesCopies, "face up on the field", [](Scene& s) { s.self(); }, 0},
      {card::kThreeCoinsDestroy, "once per turn", [](Scene& s) { s.self().use(); }, 1},
      {card::kThreeCoinsDestroy, "used", [](Scene& s) { s.self().used(); }, 0},
      {card::kSearchFusionSummonSpell, "always", [](Scene& s) { s.in_hand(); }, 1},
      {card::kCopiesFoePrintedStats, "always", [](Scene& s) { s.in_hand(); }, 2},
      {card::kThirdLetter, "never", [](Scene& s) { s.in_hand(); }, 0},
      {card::kStandbyPeekFaceDown, "its standby phase", [](Scene& s) { s.self().use().turn(0, PHASE_STANDBY); }, 1},
      {card::kStandbyPeekFaceDown, "the opponent's standby phase",
       [](Scene& s) { s.self().use().turn(1, PHASE_STANDBY); }, 0},
      {card::kStandbyPeekFaceDown, "its main phase", [](Scene& s) { s.self().use(); }, 0},
      {card::kFlipSwapsControl, "main phase", [](Scene& s) { s.self(); }, 1},
      {card::kFlipSwapsControl, "battle phase", [](Scene& s) { s.self().turn(0, PHASE_BATTLE); }, 0},
      {card::kHoldsAttachedFoe, "nothing attached, a spell zone free", [](Scene& s) { s.self().use(); }, 1},
      {card::kHoldsAttachedFoe, "a partner attached",
       [](Scene& s) {
         s.self().use();
         // The link names position (0, 5) but no card is placed there. The partner link by itself
         // turns the 1 of the case before into 0.
         s.board.link(0, 0, make_zone_ref(0, 5), LINK_PARTNER);
       },
       0},
      {card::kAbsorbsFoeMonster, "no spell zone free",
       [](Scene& s) {
         // The monster stands in zone 0 with its flag set, as in the passing case of
         // kHoldsAttachedFoe, but no spell zone is left to hold a captured monster.
         s.self().use();
         s.fill_spell_zones(0);
       },
       0},
      {card::kSelfWipeBurnsHalfAtk, "from the hand", [](Scene& s) { s.in_hand(); }, 0},
      {card::kSelfWipeBurnsHalfAtk, "outside its standby phase", [](Scene& s) { s.self(); }, 1},
      {card::kSelfWipeBurnsHalfAtk, "its standby phase: tributes itself",
       [](Scene& s) { s.self().used().turn(0, PHASE_STANDBY); }, 1},
      {card::kSelfWipeBurnsHalfAtk, "its standby phase, already used",
       [](Scene& s) { s.self().use().turn(0, PHASE_STANDBY); }, 0},
      {card::kSelfWipeBurnsHalfAtk, "its standby phase, no tributes",
       [](Scene& s) {
         // Phase and flag match the case that passes two steps above. The opponent's kTributeLock
         // makes the difference, so the lock also binds the other side.
         s.self().used().turn(0, PHASE_STANDBY);
         s.board.spell(1, 5, card::kTributeLock);
       },
       0},
      {card::kFlipShuffleIntoFoeDeck, "from the graveyard", [](Scene& s) { s.in_graveyard(); }, 1},
      {card::kFlipShuffleIntoFoeDeck, "on the field", [](Scene& s) { s.self(); }, 1},
      {card::kFlipShuffleIntoFoeDeck, "gone from its zone",
       [](Scene& s) {
         s.self();
         // Empties the zone after the link was set, so the link still points at (0, 0). The
         // condition has to notice that the card is no longer there.
         zone_clear(s.duel, 0, 0);
       },
       0},
      {card::kTributeLoan, "main phase 1", [](Scene& s) { s.in_hand(); }, 1},
      {card::kTributeLoan, "main phase 2", [](Scene& s) { s.in_hand().turn(0, PHASE_MAIN2); }, 0},
      {card::kSpellTrapLock, "main phase 1", [](Scene& s) { s.in_hand(); }, 1},
      {card::kSpellTrapLock, "locked", [](Scene& s) { s.in_hand().status(0, turn_status::kActedInMainPhase1); }, 0},
      {card::kSanctumNoBattleDamage, "its field",
       [](Scene& s) {
         // The card is asked from the hand and the field code is the one thing that differs from
         // the next case.
         s.in_hand();
         s.board.field_code_of(card::kFieldFiendUpWyrmDown);
       },
       1},
      {card::kSanctumNoBattleDamage, "no field", [](Scene& s) { s.in_hand(); }, 0},
      {card::kSummonWipesMonsters, "a summon answered",
       [](Scene& s) { s.self(5, Pos::Attack, Face::Down).trigger(TRIG_NORMAL_SUMMONED, 0); }, 1},
      {card::kSummonWipesMonsters, "an attack answered",
       [](Scene& s) { s.self(5, Pos::Attack, Face::Down).trigger(TRIG_ATTACK_DECLARED, 0); }, 0},
      {card::kBanishingFusion, "its field effect with a fusion at hand",
       [](Scene& s) {
         // Zone 10 with the card face up asks for its field effect, which needs the fusion monster
         // and both materials in the hand.
         s.self(10);
         s.board.extra(0, {card::kFusionSylvan2950}).hand(0, {card::kNormalReptile2350, card::kNormalBeast1200});
       },
       1},
      {card::kBanishingFusion, "its field effect without materials",
       [](Scene& s) {
         // One of the two materials is gone. The case after this one has no materials at all and
         // still passes, since playing the card does not ask for them.
         s.self(10);
         s.board.extra(0, {card::kFusionSylvan2950}).hand(0, {card::kNormalReptile2350});
       },
       0},
      {card::kBanishingFusion, "played", [](Scene& s) { s.in_hand(); }, 1},
  });
}

// Pairs of cases step over a bound by one point, and cards differ on whether the bound itself
// passes: kPay1000RecoverFusionSpell accepts 1000, while kWorldPermit refuses 1000 and accepts
// 1001.
TEST(ConditionFamilies, LifePoints) {
  expect_cases({
      {card::kPay1000RecoverFusionSpell, "1000 life points and a card to fetch",
       [](Scene& s) {
         s.self();
         s.board.life(0, 1000).grave(0, {card::kFusionSummonSpell});
       },
       1},
      {card::kPay1000RecoverFusionSpell, "999",
       [](Scene& s) {
         // One point less than the case above with the same graveyard, so 999 is what refuses.
         s.self();
         s.board.life(0, 999).grave(0, {card::kFusionSummonSpell});
       },
       0},
      {card::kPay1000RecoverFusionSpell, "nothing to fetch",
       [](Scene& s) {
         // The graveyard is not empty but holds a different card, so the search has to go by card
         // number and not by the size of the pile.
         s.self();
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kPay5000ExtraSummon, "more than 5000 and an extra deck",
       [](Scene& s) {
         s.self();
         s.board.life(0, 5001).extra(0, {card::kFusionSylvan2950});
       },
       1},
      {card::kPay5000ExtraSummon, "5000",
       [](Scene& s) {
         // Exactly 5000 fails although the extra deck has a card; the case above passes with 5001.
         s.self();
         s.board.life(0, 5000).extra(0, {card::kFusionSylvan2950});
       },
       0},
      {card::kPay5000ExtraSummon, "no special summons",
       [](Scene& s) {
         // The extra deck is filled, so the 0 cannot come from an empty one.
         s.self().status(0, turn_status::kCannotSpecialSummon);
         s.board.extra(0, {card::kFusionSylvan2950});
       },
       0},
      {card::kFlipPay2000Burn1000, "2001",
       [](Scene& s) {
         s.self();
         s.board.life(0, 2001);
       },
       1},
      {card::kFlipPay2000Burn1000, "2000",
       [](Scene& s) {
         // Exactly 2000 fails where 2001 passed.
         s.self();
         s.board.life(0, 2000);
       },
       0},
      {card::kPay3000MillExtraDeck, "an extra deck",
       [](Scene& s) {
         // The one card in the extra deck is what separates this case from the next.
         s.self();
         s.board.extra(0, {card::kFusionSylvan2950});
       },
       1},
      {card::kPay3000MillExtraDeck, "none", [](Scene& s) { s.self(); }, 0},
      {card::kPassedControlDrains300, "the opponent has room", [](Scene& s) { s.self(); }, 1},
      {card::kPassedControlDrains300, "the opponent's zones full",
       [](Scene& s) {
         // Fills the opponent's five zones and not the player's own, since the card needs room on
         // the other side.
         s.self();
         s.fill_monster_zones(1);
       },
       0},
      {card::kWorldPermit, "1001",
       [](Scene& s) {
         s.in_hand();
         s.board.life(0, 1001);
       },
       1},
      {card::kWorldPermit, "1000",
       [](Scene& s) {
         // 1000 is refused and 1001 accepted just above, so equality does not pass for this card.
         s.in_hand();
         s.board.life(0, 1000);
       },
       0},
      {card::kPay1000DiscardFoeChoice, "the opponent holds a card",
       [](Scene& s) {
         s.in_hand();
         s.board.hand(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kPay1000FoeDiscardsTwo, "his hand is empty", [](Scene& s) { s.in_hand(); }, 0},
      {card::kPay1000DiscardFoeChoice, "1000 life points",
       [](Scene& s) {
         // The opponent does hold a card, so it is the 1000 life points that refuse.
         s.in_hand();
         s.board.life(0, 1000).hand(1, {card::kNormalSorcerer650});
       },
       0},
      {card::kBoundRevivalSpell, "801 and a monster to bring back",
       [](Scene& s) {
         s.in_hand();
         s.board.life(0, 801).grave(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kBoundRevivalSpell, "800",
       [](Scene& s) {
         // The same graveyard as the case above with one point less: 801 passes, 800 does not.
         s.in_hand();
         s.board.life(0, 800).grave(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kBoundRevivalSpell, "no monster in the graveyard",
       [](Scene& s) {
         // A spell lies in the graveyard, which shows that the pile must hold a monster and not
         // just a card.
         s.in_hand();
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kLookRandomFoeHandCard, "set", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); }, 1},
      {card::kLookRandomFoeHandCard, "in the opponent's standby phase",
       [](Scene& s) {
         // self places the card face up, so this asks for its field effect: the opponent's turn,
         // his standby phase and a card in his hand.
         s.self().turn(1, PHASE_STANDBY);
         s.board.hand(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kLookRandomFoeHandCard, "in its own standby phase",
       [](Scene& s) {
         // Changes two things against the case above: the turn is the player's own and the filled
         // hand is his as well.
         s.self().turn(0, PHASE_STANDBY);
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kLookRandomFoeHandCard, "the opponent holds nothing", [](Scene& s) { s.self().turn(1, PHASE_STANDBY); },
       0},
      {card::kPay1000LookFoeSetCards, "a face-down card of the opponent",
       [](Scene& s) {
         // The set card is what there is to look at; the next case puts a face-up card in the same
         // zone and gets 0.
         s.self();
         s.board.spell(1, 5, card::kControlFoeUntilTurnEnd, Face::Down);
       },
       1},
      {card::kPay1000LookFoeSetCards, "face up",
       [](Scene& s) {
         s.self();
         s.board.spell(1, 5, card::kWorldPermit);
       },
       0},
      {card::kLowLifeDrain500, "the opponent at 3000",
       [](Scene& s) {
         // The bound includes 3000; 3001 in the next case is too much. It is the opponent's life
         // points that are set, not the player's.
         s.in_hand();
         s.board.life(1, 3000);
       },
       1},
      {card::kLowLifeDrain500, "at 3001",
       [](Scene& s) {
         s.in_hand();
         s.board.life(1, 3001);
       },
       0},
      {card::kPayToReviveNextTurn, "destroyed in battle, 1001",
       [](Scene& s) {
         // The trigger's data stays 0, so the type and the life points decide here.
         s.in_graveyard().trigger(TRIG_BATTLE_DESTROYED, 0);
         s.board.life(0, 1001);
       },
       1},
      {card::kPayToReviveNextTurn, "1000",
       [](Scene& s) {
         // With 1000 the trigger is still right but the life points do not suffice; the case above
         // passes with 1001.
         s.in_graveyard().trigger(TRIG_BATTLE_DESTROYED, 0);
         s.board.life(0, 1000);
       },
       0},
      {card::kPayToReviveNextTurn, "another trigger",
       [](Scene& s) { s.in_graveyard().trigger(TRIG_ATTACK_DECLARED, 0); }, 0},
  });
}

TEST(ConditionFamilies, HandAndDeck) {
  // Bit 21 of the card word is the mark these cases use for a monster destroyed in battle. It goes
  // on the newest graveyard card, so call this after grave().
  const auto marked = [](Scene& s) { s.last_grave(0) |= 1u << 21; };
  expect_cases({
      {card::kFlipReorderTopFive, "a deck",
       [](Scene& s) {
         // A single card in the deck is enough; the next case has none.
         s.self();
         s.board.deck(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kFlipReorderTopFive, "no deck", [](Scene& s) { s.self(); }, 0},
      {card::kRemoveHandCardThreeTurns, "the opponent holds a card",
       [](Scene& s) {
         // The hand that counts is the opponent's. The card itself lies in player 0's hand and
         // does not help.
         s.in_hand();
         s.board.hand(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kShuffleFoeHandCard, "he holds none", [](Scene& s) { s.in_hand(); }, 0},
      {card::kSummonTwoKnightsFromHand, "a knight and card 740 in force",
       [](Scene& s) {
         // Two things are needed, a knight in the hand and the ward on the field; the next two
         // cases drop one each.
         s.in_hand();
         s.board.hand(0, {card::kNormalKnight800}).monster(0, 0, card::kKnightWard);
       },
       1},
      {card::kSummonTwoKnightsFromHand, "card 740 absent",
       [](Scene& s) {
         s.in_hand();
         s.board.hand(0, {card::kNormalKnight800});
       },
       0},
      {card::kSummonTwoKnightsFromHand, "no knight",
       [](Scene& s) {
         // The ward is in force and the hand holds a monster, but not a knight, so a hand that is
         // merely not empty does not pass.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650}).monster(0, 0, card::kKnightWard);
       },
       0},
      {card::kDrawThreeDiscardTwo, "three cards in the deck",
       [](Scene& s) {
         // Exactly as many cards as are drawn. The next case has one fewer and fails.
         s.in_hand();
         s.board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
       },
       1},
      {card::kDrawThreeDiscardTwo, "two",
       [](Scene& s) {
         s.in_hand();
         s.board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       0},
      {card::kDrawTwo, "two",
       [](Scene& s) {
         // The deck of two that was too small for the three-card draw above is just enough here.
         s.in_hand();
         s.board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       1},
      {card::kTrapDrawsOne, "none", [](Scene& s) { s.in_hand(); }, 0},
      {card::kDiscardDestroyMonster, "a card to discard besides itself",
       [](Scene& s) {
         // The hand holds two cards, the one asked about and one to discard. In the next case it
         // holds just the card itself, which cannot pay its own cost.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kDiscardDestroyMonster, "only itself", [](Scene& s) { s.in_hand(); }, 0},
      {card::kDiscardDestroyMonster, "set, with a card in the hand",
       [](Scene& s) {
         // A set card is not in the hand, so the single card there is free to be discarded.
         s.self(5, Pos::Attack, Face::Down);
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kDiscardUpToThreeMonsters, "a monster in the hand",
       [](Scene& s) {
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kDiscardUpToThreeMonsters, "no monster",
       [](Scene& s) {
         // The hand has a spell besides the card itself, but a monster is asked for.
         s.in_hand();
         s.board.hand(0, {card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kDiscardFiveWipeField, "five cards and a monster to clear",
       [](Scene& s) {
         // Five cards besides itself, so six in the hand, and one opposing monster gives the
         // effect something to clear.
         s.in_hand();
         s.board
             .hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer1550,
                       card::kNormalWyrm1350})
             .monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kDiscardFiveWipeField, "an empty field",
       [](Scene& s) {
         // The hand is the same as above, so the empty field is what refuses.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300,
                          card::kNormalSorcerer1550, card::kNormalWyrm1350});
       },
       0},
      {card::kDiscardFiveWipeField, "four cards",
       [](Scene& s) {
         // Four other cards and itself make five in the hand. The 0 shows that the card does not
         // count itself toward the five. The opposing spell keeps the field from being the reason.
         s.in_hand();
         s.board
             .hand(0,
                   {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer1550})
             .spell(1, 5, card::kControlFoeUntilTurnEnd);
       },
       0},
      {card::kDiscardTwoTurnFaceDown, "two cards to discard",
       [](Scene& s) {
         // Two cards besides itself, the exact number to discard.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       1},
      {card::kDiscardTwoTurnFaceDown, "card 1151 in force",
       [](Scene& s) {
         // The hand matches the case above; the face-up card on the opponent's side is the one
         // change and turns 1 into 0.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350}).spell(1, 5, card::kFaceUpSets);
       },
       0},
      {card::kHandCardSwap, "a card each besides itself",
       [](Scene& s) {
         // Player 0 holds the card and one more, player 1 holds one, so each has a card to give.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650}).hand(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kHandCardSwap, "only itself",
       [](Scene& s) {
         // Player 0's hand is just the card itself, which cannot be the one he gives.
         s.in_hand();
         s.board.hand(1, {card::kNormalSorcerer650});
       },
       0},
      {card::kDiscardAndRedrawHands, "the deck covers the hand",
       [](Scene& s) {
         // The hand is three cards with the card itself and the deck two. It passes, so the card
         // itself is left out: 2 cards to replace, 2 to draw.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350})
             .deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       1},
      {card::kDiscardAndRedrawHands, "it does not",
       [](Scene& s) {
         // Two cards to replace against a deck of one.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350}).deck(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kDeathStealsViaTether, "card 1258 in the deck",
       [](Scene& s) {
         s.self();
         s.board.deck(0, {card::kControlTether});
       },
       1},
      {card::kDeathStealsViaTether, "not",
       [](Scene& s) {
         // The deck is not empty but lacks the named card, so the number decides.
         s.self();
         s.board.deck(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kCoinTossRefillHand, "6 against 2 with a deck of 3",
       [](Scene& s) {
         // The card is set at zone 5 and takes no part in the hand counts. This case and the next
         // use the same hands of 6 and 2 and change the deck alone: 3 cards pass, 2 do not.
         s.self(5, Pos::Attack, Face::Down);
         s.board
             .hand(1, {card::kNormalSorcerer650, card::kNormalSorcerer650, card::kNormalSorcerer650,
                       card::kNormalSorcerer650, card::kNormalSorcerer650, card::kNormalSorcerer650})
             .hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350})
             .deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
       },
       1},
      {card::kCoinTossRefillHand, "a deck of 2",
       [](Scene& s) {
         s.self(5, Pos::Attack, Face::Down);
         s.board
             .hand(1, {card::kNormalSorcerer650, card::kNormalSorcerer650, card::kNormalSorcerer650,
                       card::kNormalSorcerer650, card::kNormalSorcerer650, card::kNormalSorcerer650})
             .hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350})
             .deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       0},
      {card::kRecycleHandRedraw, "a monster and a hand of his own",
       [](Scene& s) {
         // The card asked about is in the hand too, and besides it there is one of the player's
         // own and a monster on his field.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).hand(0, {card::kNormalPyre1350});
       },
       1},
      {card::kRecycleHandRedraw, "a card of the opponent's in his hand",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // Adds the word directly because Board::hand takes no owner. The card belongs to player 1
         // but lies in player 0's hand, and that owner makes the answer 0.
         hand_add(s.duel, 0, s.board.card(card::kNormalPyre1350, 1));
       },
       0},
      {card::kRecycleHandRedraw, "no monster", [](Scene& s) { s.in_hand(); }, 0},
      {card::kDiscardSpellBurn500, "a spell in the hand",
       [](Scene& s) {
         // The field effect needs a spell in the hand and answers 2. Without one it gives 0, while
         // the set card in the last case of the three passes with an empty hand.
         s.self();
         s.board.hand(0, {card::kControlFoeUntilTurnEnd});
       },
       2},
      {card::kDiscardSpellBurn500, "none, its field effect", [](Scene& s) { s.self(); }, 0},
      {card::kDiscardSpellBurn500, "none, set", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 1},
      {card::kOneOfThreeFromHand, "a monster and two spells besides itself",
       [](Scene& s) {
         // The hand has four cards in all: the card itself, a monster and two spells.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kControlFoeUntilTurnEnd, card::kFusionSummonSpell});
       },
       1},
      {card::kOneOfThreeFromHand, "one spell besides itself",
       [](Scene& s) {
         // One spell is gone. The card asked about is still in the hand but does not stand in for
         // the second spell.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650, card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kDiscardReclaimsFallen, "the end phase with a monster destroyed in battle",
       [&](Scene& s) {
         // The end phase selects the rule about fallen monsters; the mark is set after the monster
         // is in the graveyard, since it goes on the newest card.
         s.in_hand().turn(0, PHASE_END);
         s.board.grave(0, {card::kNormalSorcerer650});
         marked(s);
       },
       1},
      {card::kDiscardReclaimsFallen, "the end phase without",
       [](Scene& s) {
         // The same graveyard without the mark, so a monster that merely lies there is not enough.
         s.in_hand().turn(0, PHASE_END);
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kDiscardReclaimsFallen, "a monster to discard",
       [](Scene& s) {
         // Outside the end phase another rule holds: a monster in the hand to discard.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kDiscardReclaimsFallen, "card 1107 in force",
       [](Scene& s) {
         // The hand would pass as in the case above. The opponent's kGraveBanisher is in force for
         // both sides and refuses it.
         s.in_hand();
         s.board.hand(0, {card::kNormalSorcerer650}).monster(1, 0, card::kGraveBanisher);
       },
       0},
      {card::kGraveSummonDraw, "its field effect with a deck",
       [](Scene& s) {
         // On the field the effect needs a card in the deck; the last case of the three plays the
         // card from the hand with no deck and passes.
         s.self();
         s.board.deck(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kGraveSummonDraw, "its field effect without", [](Scene& s) { s.self(); }, 0},
      {card::kGraveSummonDraw, "played", [](Scene& s) { s.in_hand(); }, 1},
      {card::kFlipBanishDeckBurn, "three in the deck",
       [](Scene& s) {
         // Three cards are the least that pass; the next case shows two failing.
         s.self();
         s.board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
       },
       1},
      {card::kFlipBanishDeckBurn, "two",
       [](Scene& s) {
         s.self();
         s.board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       0},
      {card::kFlipBanishHandBurn, "two in the hand",
       [](Scene& s) {
         // Two cards are the least that pass here. The card itself stands on the field and is not
         // among them.
         s.self();
         s.board.hand(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       1},
      {card::kFlipBanishHandBurn, "one",
       [](Scene& s) {
         s.self();
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kNoSpecialSummons, "a card to discard",
       [](Scene& s) {
         // The card is on the field, so the one card in the hand is free to be discarded.
         s.self();
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kNoSpecialSummons, "none", [](Scene& s) { s.self(); }, 0},
      {card::kNoSpecialSummons, "card 1107 in force",
       [](Scene& s) {
         // The card to discard is there, so the opponent's kGraveBanisher is what refuses.
         s.self();
         s.board.hand(0, {card::kNormalSorcerer650}).monster(1, 0, card::kGraveBanisher);
       },
       0},
  });
}

TEST(ConditionFamilies, Tributes) {
  // Card 657 binds the monster at (0, 0).
  const auto bound = [](Scene& s) {
    // self without a zone puts a monster at (0, 0), so this setup fits monster cards only. The
    // spell at (0, 5) is then equipped to it.
    s.self().use();
    s.board.spell(0, 5, card::kHalfFoeAtkEquip).equip(0, 0, 0, 5);
  };
  expect_cases({
      {card::kAttachedTrapSummonSeraph, "bound, card 741 in the deck",
       [&](Scene& s) {
         // bound has to run first; the deck card is added on top and is the named one this monster
         // calls.
         bound(s);
         s.board.deck(0, {card::kDeckCalledStorm800});
       },
       1},
      {card::kAttachedTrapSummonSeraph, "card 741 not in the deck",
       [&](Scene& s) {
         // The deck holds the card that the other monster of the pair calls, so each of the two
         // looks for its own number.
         bound(s);
         s.board.deck(0, {card::kDeckCalledPhantom2400});
       },
       0},
      {card::kAttachedTrapSummonWyrm, "bound, card 391 in the deck",
       [&](Scene& s) {
         bound(s);
         s.board.deck(0, {card::kDeckCalledPhantom2400});
       },
       1},
      {card::kAttachedTrapSummonWyrm, "not bound",
       [](Scene& s) {
         // The right card is in the deck, so the lack of the equipped spell refuses.
         s.self();
         s.board.deck(0, {card::kDeckCalledPhantom2400});
       },
       0},
      {card::kAttachedTrapSummonSeraph, "from the graveyard",
       [&](Scene& s) {
         bound(s);
         s.board.deck(0, {card::kDeckCalledStorm800});
         // Changes just the source kind. The monster still stands bound in its zone with the right
         // card in the deck, and the answer still drops to 0.
         s.kind(SOURCE_OFF_FIELD);
       },
       0},
      {card::kTributeBurnHalfAtk, "a tribute", [](Scene& s) { s.self(); }, 1},
      {card::kTributeBurn500, "no tributes allowed",
       [](Scene& s) {
         // The lock lies on the opponent's side and stops the player from tributing all the same.
         s.self();
         s.board.spell(1, 5, card::kTributeLock);
       },
       0},
      {card::kTributeForAtk700, "another monster",
       [](Scene& s) {
         // A second monster is needed; the next case leaves the card alone on the field and gets
         // 0, so it cannot be its own tribute.
         s.self();
         s.board.monster(0, 1, card::kNormalSorcerer650);
       },
       1},
      {card::kTributeForAtk700, "only itself", [](Scene& s) { s.self(); }, 0},
      {card::kStandbyTributeDestroyTwo, "two weak monsters in its standby phase",
       [](Scene& s) {
         // Both opposing monsters are weak enough. The next case swaps the second for
         // kNormalPyre1350, which leaves one and fails.
         s.self().turn(0, PHASE_STANDBY);
         s.board.monster(1, 0, card::kNormalSorcerer650).monster(1, 1, card::kNormalWyrm300);
       },
       1},
      {card::kStandbyTributeDestroyTwo, "one",
       [](Scene& s) {
         s.self().turn(0, PHASE_STANDBY);
         s.board.monster(1, 0, card::kNormalSorcerer650).monster(1, 1, card::kNormalPyre1350);
       },
       0},
      {card::kStandbyTributeDestroyTwo, "main phase",
       [](Scene& s) {
         // The same two monsters as the passing case, but in the default main phase.
         s.self();
         s.board.monster(1, 0, card::kNormalSorcerer650).monster(1, 1, card::kNormalWyrm300);
       },
       0},
      {card::kEquipTributeSummon, "its holder and card 368 in the deck",
       [](Scene& s) {
         // The equip card lies at zone 5 and is tied to the monster at zone 0, which is the
         // tribute; the deck holds the monster it calls. The next two cases drop the deck card and
         // then the holder.
         s.self(5);
         s.board.monster(0, 0, card::kNormalSorcerer650).equip(0, 0, 0, 5).deck(0, {card::kDeckCalledUndead1600});
       },
       2},
      {card::kEquipTributeSummon, "no card 368",
       [](Scene& s) {
         s.self(5);
         s.board.monster(0, 0, card::kNormalSorcerer650).equip(0, 0, 0, 5);
       },
       0},
      {card::kEquipTributeSummon, "held by no monster",
       [](Scene& s) {
         // The deck card is present, but no equip link ties the card to a monster.
         s.self(5);
         s.board.deck(0, {card::kDeckCalledUndead1600});
       },
       0},
      {card::kEquipTributeSummon, "played", [](Scene& s) { s.in_hand(); }, 1},
      {card::kTrioTributeAndReturn, "two zones and the three in the graveyard",
       [](Scene& s) {
         // The card stands at zone 0 with four zones free beside it, and the three named monsters
         // are in the graveyard.
         s.self();
         s.board.grave(0, {card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400});
       },
       2},
      {card::kTrioTributeAndReturn, "card 800 missing",
       [](Scene& s) {
         // Two of the three named monsters are not enough.
         s.self();
         s.board.grave(0, {card::kNormalStone2150, card::kNormalSorcerer900});
       },
       0},
      {card::kTrioTributeAndReturn, "one free zone",
       [](Scene& s) {
         s.self();
         s.board.grave(0, {card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400});
         // Zones 1 to 3 are taken, which leaves zone 4 and the card's own zone 0 once it is
         // tributed: two places for three monsters.
         s.board.monster(0, 1, card::kNormalSorcerer650)
             .monster(0, 2, card::kNormalSorcerer650)
             .monster(0, 3, card::kNormalSorcerer650);
       },
       0},
      {card::kPaidExtraNormalSummon, "a monster to summon in main phase 1",
       [](Scene& s) {
         // The default is the player's own main phase 1, with a monster in the hand to summon.
         s.self();
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       2},
      {card::kPaidExtraNormalSummon, "in the opponent's battle phase",
       [](Scene& s) {
         // The opponent's battle phase passes as well as the player's own main phase.
         s.self().turn(1, PHASE_BATTLE);
         s.board.hand(0, {card::kNormalSorcerer650});
       },
       2},
      {card::kPaidExtraNormalSummon, "nothing to summon, its field effect",
       [](Scene& s) {
         // The hand is not empty but holds a spell, so there is nothing to summon. The next case
         // sets the card with an empty hand and passes, since it is then being played and not
         // used.
         s.self();
         s.board.hand(0, {card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kPaidExtraNormalSummon, "nothing to summon, set", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); },
       1},
      {card::kEachPlayerTributes, "both players have a monster",
       [](Scene& s) {
         // One monster on each side; the next case leaves the opponent without one.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kEachPlayerTributes, "only one",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kFallenToDeckTop, "tributes itself", [](Scene& s) { s.self(); }, 1},
      {card::kFallenToDeckBottom, "no tributes allowed",
       [](Scene& s) {
         // The card could tribute itself as in the case above, but the opponent's lock forbids it.
         s.self();
         s.board.spell(1, 5, card::kTributeLock);
       },
       0},
      {card::kFallenToHand, "from the graveyard in a later turn",
       [](Scene& s) {
         // The card itself goes to the graveyard first and the fallen monster after it, so the
         // mark set below lands on that monster and not on the card.
         s.in_graveyard().player_link(0, card::kFallenToHand);
         s.board.grave(0, {card::kNormalSorcerer650});
         s.last_grave(0) |= 1u << 21;
       },
       1},
      {card::kFallenToHand, "without its player link",
       [](Scene& s) {
         // The marked monster is there; the link on the player's record is not.
         s.in_graveyard();
         s.board.grave(0, {card::kNormalSorcerer650});
         s.last_grave(0) |= 1u << 21;
       },
       0},
      {card::kFallenToHand, "in the opponent's turn",
       [](Scene& s) {
         // Link and marked monster are both there, so the opponent's turn is what refuses.
         s.in_graveyard().player_link(0, card::kFallenToHand).turn(1, PHASE_MAIN1);
         s.board.grave(0, {card::kNormalSorcerer650});
         s.last_grave(0) |= 1u << 21;
       },
       0},
      {card::kTwoTributeBurn1200, "two tributes",
       [](Scene& s) {
         // The card is in the hand, so both monsters on the field are free as tributes.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(0, 1, card::kNormalSorcerer650);
       },
       1},
      {card::kTwoTributeLife1000, "one",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kFlipExtraDeckSummon, "another monster and an extra deck",
       [](Scene& s) {
         // The monster at zone 1 is the tribute; in the next case the card stands alone with the
         // same extra deck and fails.
         s.self();
         s.board.monster(0, 1, card::kNormalSorcerer650).extra(0, {card::kFusionSylvan2950});
       },
       1},
      {card::kFlipExtraDeckSummon, "only itself",
       [](Scene& s) {
         s.self();
         s.board.extra(0, {card::kFusionSylvan2950});
       },
       0},
  });
}

// Card 845 of the opponent's side, which player 0 may tribute (card 1220),
// activated by player 0: his own zones must hold all three monsters.
TEST(ConditionFamilies, TributeOfTheOpponentsMonsterNeedsThreeZones) {
  // Five zones less the monsters already there: 2 leave three free zones and pass, 3 leave two and
  // fail.
  for (int own_monsters : {2, 3}) {
    SCOPED_TRACE(own_monsters);
    Scene s(card::kTrioTributeAndReturn);
    // The card stands on player 1's side while player 0 acts, so player() and acting() differ.
    s.self(0, Pos::Attack, Face::Up, 1).acted_by_other();
    // This link on the monster is what lets player 0 tribute it.
    s.board.card_link(1, 0, card::kTributeLoan, LINK_LINGERING, 0);
    s.board.grave(0, {card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400});
    for (int zone = 0; zone < own_monsters; ++zone) s.board.monster(0, zone, card::kNormalSorcerer650);
    // The tribute frees a zone on player 1's side, which is no help to player 0. When the card is
    // his own, its zone counts as one of the three.
    EXPECT_EQ(s.ask(), own_monsters == 2 ? 2 : 0);
  }
}

TEST(ConditionFamilies, SummonsAndCandidates) {
  // Puts a number of copies among player 0's removed cards, for the cases that count them.
  const auto removed_face_up = [](Scene& s, int count) {
    for (int i = 0; i < count; ++i) s.board.removed(0, card::kNormalSorcerer650);
  };
  expect_cases({
      {card::kFlipTrapFromGrave, "a trap in the graveyard",
       [](Scene& s) {
         s.self();
         s.board.grave(0, {card::kCoinTossRefillHand});
       },
       1},
      {card::kFlipTrapFromGrave, "none",
       [](Scene& s) {
         // The graveyard holds a spell, so a pile that is merely not empty does not pass.
         s.self();
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kStacksHowlerOnTop, "card 762 in the deck",
       [](Scene& s) {
         s.self();
         s.board.deck(0, {card::kFlipShuffleIntoFoeDeck});
       },
       1},
      {card::kFlipReclaimsTwo, "two cards sent to the graveyard",
       [](Scene& s) {
         s.self();
         s.board.grave(0, {card::kNormalSorcerer650});
         // The mark is set straight after the first card is added, because last_grave reaches the
         // newest card alone.
         s.last_grave(0) |= card_word_bits::kLeftToGrave;
         s.board.grave(0, {card::kNormalPyre1350});
         s.last_grave(0) |= card_word_bits::kLeftToGrave;
       },
       1},
      {card::kFlipReclaimsTwo, "one",
       [](Scene& s) {
         s.self();
         // Both cards are in the pile but the mark goes on the second only. Two cards with one
         // mark fail, so it is the marks that are counted.
         s.board.grave(0, {card::kNormalSorcerer650, card::kNormalPyre1350});
         s.last_grave(0) |= card_word_bits::kLeftToGrave;
       },
       0},
      {card::kOneOfFiveFromDeck, "five cards in the deck",
       [](Scene& s) {
         // Five cards are the least that pass; the next case has four.
         s.in_hand();
         s.board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300,
                          card::kNormalSorcerer1550, card::kNormalWyrm1350});
       },
       1},
      {card::kOneOfFiveFromDeck, "four",
       [](Scene& s) {
         s.in_hand();
         s.board.deck(
             0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer1550});
       },
       0},
      {card::kSummonNamedPairFromDeck, "card 61 face up",
       [](Scene& s) {
         // The named monster stands on the opponent's side, so either side may supply it as long
         // as it is face up.
         s.in_hand();
         s.board.monster(1, 0, card::kNormalWyrm800);
       },
       1},
      {card::kSummonNamedPairFromDeck, "face down",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(1, 0, card::kNormalWyrm800, Pos::Defence, Face::Down);
       },
       0},
      {card::kRitualPsion8, "a ritual",
       [](Scene& s) {
         // The ritual monster is in the hand in this case and the next. The other monster changes,
         // and in the next case its level is too low to pay for the ritual.
         s.self();
         s.board.hand(0, {card::kRitualPsion2850, card::kNormalMachine2250});
       },
       1},
      {card::kRitualPsion8, "levels short",
       [](Scene& s) {
         s.self();
         s.board.hand(0, {card::kRitualPsion2850, card::kNormalPsion2500});
       },
       0},
      {card::kBattleDecoys, "the opponent's battle phase",
       [](Scene& s) {
         // The set card is asked about in the opponent's battle phase, with two decoys in the
         // deck.
         s.self(5, Pos::Attack, Face::Down).turn(1, PHASE_BATTLE);
         s.board.deck(0, {card::kControlFoeUntilTurnEnd, card::kCoinTossRefillHand});
       },
       1},
      {card::kBattleDecoys, "its own turn",
       [](Scene& s) {
         // The deck is the same as above; the turn is now the player's own.
         s.self(5, Pos::Attack, Face::Down).turn(0, PHASE_BATTLE);
         s.board.deck(0, {card::kControlFoeUntilTurnEnd, card::kCoinTossRefillHand});
       },
       0},
      {card::kBattleDecoys, "one decoy",
       [](Scene& s) {
         // A monster takes the place of the second decoy, so the deck still has two cards but one
         // decoy.
         s.self(5, Pos::Attack, Face::Down).turn(1, PHASE_BATTLE);
         s.board.deck(0, {card::kControlFoeUntilTurnEnd, card::kNormalSorcerer650});
       },
       0},
      {card::kFusionSummonSpell, "a fusion at hand",
       [](Scene& s) {
         // The fusion monster is in the extra deck and both of its materials are in the hand.
         s.in_hand();
         s.board.extra(0, {card::kFusionSylvan2950}).hand(0, {card::kNormalReptile2350, card::kNormalBeast1200});
       },
       1},
      {card::kFusionSummonSpellAlt, "a material missing",
       [](Scene& s) {
         // Drops one material, and asks the second card with the fusion rule, so both numbers are
         // covered by this pair.
         s.in_hand();
         s.board.extra(0, {card::kFusionSylvan2950}).hand(0, {card::kNormalReptile2350});
       },
       0},
      {card::kReviveFromEitherGrave, "a monster in a graveyard",
       [](Scene& s) {
         // The monster lies in the opponent's graveyard, which is enough because both piles are
         // searched.
         s.in_hand();
         s.board.grave(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kReviveFromEitherGrave, "card 1026 in force",
       [](Scene& s) {
         // The graveyard is the same as above, so the lock on the opponent's side refuses.
         s.in_hand();
         s.board.grave(1, {card::kNormalSorcerer650}).spell(1, 5, card::kRevivalLock);
       },
       0},
      {card::kRemoveTwoFoeGraveMonsters, "a monster in the opponent's graveyard",
       [](Scene& s) {
         s.in_hand();
         s.board.grave(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kRemoveTwoFoeGraveMonsters, "the opponent keeps his graveyard",
       [](Scene& s) {
         // There is a monster to remove, but the opponent's kGraveyardShield protects his pile.
         s.in_hand();
         s.board.grave(1, {card::kNormalSorcerer650}).monster(1, 0, card::kGraveyardShield);
       },
       0},
      {card::kRemoveTwoFoeGraveMonsters, "with a card-1551 link: his own monster",
       [](Scene& s) {
         // No graveyard holds a monster. With the link on the player's record, his own monster on
         // the field is enough.
         s.in_hand().player_link(0, card::kBanishFromField);
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kGraveyardShield, "nothing to take",
       [](Scene& s) {
         // The pile with a monster is the player's own, and that gives the card nothing to take.
         s.self();
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kRemoveFiveGraveCards, "a card in a graveyard",
       [](Scene& s) {
         // A spell in the player's own graveyard is enough, so neither the card's type nor the
         // side of the pile restricts it here.
         s.in_hand();
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
       },
       1},
      {card::kRemoveFiveGraveCards, "none", [](Scene& s) { s.in_hand(); }, 0},
      {card::kRecurringDeckSummon1500, "from the deck in a turn a monster went to the graveyard",
       [](Scene& s) {
         // No place is set for the card: the source kind, the link on the player's record and the
         // status bit carry the question.
         s.kind(SOURCE_OFF_FIELD)
             .player_link(0, card::kRecurringDeckSummon1500)
             .status(0, turn_status::kMonsterSentToGraveThisTurn);
         s.board.deck(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kRecurringDeckSummon1500, "no monster went there",
       [](Scene& s) {
         // The link and the deck are as above; the status bit is left out.
         s.kind(SOURCE_OFF_FIELD).player_link(0, card::kRecurringDeckSummon1500);
         s.board.deck(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kRecurringDeckSummon1500, "played", [](Scene& s) { s.in_hand(); }, 1},
      {card::kBoundRevivalTrap, "a monster to bring back",
       [](Scene& s) {
         s.in_hand();
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kBoundRevivalTrap, "no zone",
       [](Scene& s) {
         s.in_hand();
         s.board.grave(0, {card::kNormalSorcerer650});
         // The filling comes after the graveyard is set, and leaves the monster to bring back
         // without a zone.
         s.fill_monster_zones(0);
       },
       0},
      {card::kDestroyRevivesMaterial, "card 746 in the graveyard",
       [](Scene& s) {
         // The card lies in the graveyard along with the named one it brings back.
         s.in_graveyard();
         s.board.grave(0, {card::kNoEffectSearchTarget});
       },
       1},
      {card::kBattleDeathSummonsBlaze, "may summon", [](Scene& s) { s.in_graveyard(); }, 1},
      {card::kBattleDeathSummonsUmbral, "may not",
       [](Scene& s) { s.in_graveyard().status(0, turn_status::kCannotSpecialSummon); }, 0},
      {card::kAddThreeNormalsFromGrave, "five monsters in the graveyard",
       [](Scene& s) {
         // Five monsters of three different numbers, so copies count one by one.
         s.in_hand();
         s.board.grave(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300,
                           card::kNormalSorcerer650, card::kNormalPyre1350});
       },
       1},
      {card::kAddThreeNormalsFromGrave, "four",
       [](Scene& s) {
         // One monster fewer than above. Four do not pass.
         s.in_hand();
         s.board.grave(
             0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer650});
       },
       0},
      {card::kGraveSummonSpell, "a monster for each",
       [](Scene& s) {
         // Each player needs a monster in his own graveyard; the next case leaves the opponent's
         // empty.
         s.in_hand();
         s.board.grave(0, {card::kNormalSorcerer650}).grave(1, {card::kNormalPyre1350});
       },
       1},
      {card::kGraveSummonSpell, "none for the opponent",
       [](Scene& s) {
         s.in_hand();
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kHalfLifeForViper, "card 34 in the deck",
       [](Scene& s) {
         s.in_hand();
         s.board.deck(0, {card::kEffectlessComboBrute});
       },
       1},
      {card::kHalfLifeForViper, "one summon only this turn",
       [](Scene& s) {
         // The deck is right, but the status bit says that a summon has been made this turn.
         s.in_hand().status(0, turn_status::kSummonedThisTurn);
         s.board.deck(0, {card::kEffectlessComboBrute});
       },
       0},
      {card::kTokenPerFreeZone, "may summon", [](Scene& s) { s.in_hand(); }, 1},
      {card::kTributeLevelUpPyre, "card 1418 in force",
       [](Scene& s) {
         // The lock lies on the opponent's side and still stops the summon by tribute.
         s.in_hand();
         s.board.spell(1, 5, card::kTributeLock);
       },
       0},
      {card::kFourTokenWall, "four free zones",
       [](Scene& s) {
         // One monster in five zones leaves the four that are needed; two in the next case leave
         // three.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kFourTokenWallReprint, "three",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(0, 1, card::kNormalSorcerer650);
       },
       0},
      {card::kRevivesItsKill, "its link names a monster in the graveyard",
       [](Scene& s) {
         s.in_hand();
         s.board.grave(0, {card::kNormalSorcerer650});
         // The link's parameter is the handle of the monster, so it is read after the monster is
         // in the graveyard.
         s.player_link(0, card::kRevivesItsKill, card_word_handle(s.last_grave(0)));
       },
       1},
      {card::kRevivesItsKill, "the monster left the graveyard",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // The handle now belongs to a monster that stands on the field, so the search of the
         // graveyard does not find it.
         s.player_link(0, card::kRevivesItsKill, s.handle_at(0, 0));
       },
       0},
      {card::kBanishForAtk300, "once per turn",
       [](Scene& s) {
         s.self().use();
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kBanishForAtk300, "used",
       [](Scene& s) {
         // The graveyard is the same as in the case above; the cleared flag refuses.
         s.self().used();
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kBanishesBeasts, "from its graveyard", [](Scene& s) { s.in_graveyard(); }, 1},
      {card::kBanishesBeasts, "no spell zone free",
       [](Scene& s) {
         // The monster needs a free spell zone to go to, and all of them are filled.
         s.in_graveyard();
         s.fill_spell_zones(0);
       },
       0},
      {card::kBanishesBeasts, "on the field", [](Scene& s) { s.self(); }, 0},
      {card::kGraveSummonOffer, "a monster in the opponent's graveyard",
       [](Scene& s) {
         // Only the opponent's pile counts; the next case puts the same monster into the player's
         // own and gets 0.
         s.self();
         s.board.grave(1, {card::kNormalSorcerer650});
       },
       1},
      {card::kGraveSummonOffer, "none",
       [](Scene& s) {
         s.self();
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       0},
      {card::kBanishCountDestroys, "a level within the graveyard's monsters",
       [](Scene& s) {
         // Two graveyard monsters cover the level of the opposing one. The next case has one,
         // which is too few.
         s.self();
         s.board.grave(0, {card::kNormalSorcerer650, card::kNormalPyre1350}).monster(1, 0, card::kNormalSorcerer650);
       },
       2},
      {card::kBanishCountDestroys, "too few, its field effect",
       [](Scene& s) {
         s.self();
         s.board.grave(0, {card::kNormalSorcerer650}).monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kBanishCountDestroys, "empty graveyard, set", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 3},
      {card::kBanishCountDestroys, "empty graveyard, from the graveyard", [](Scene& s) { s.kind(SOURCE_OFF_FIELD); },
       3},
      {card::kBanishCountDestroys, "the opponent keeps his graveyard",
       [](Scene& s) {
         // The card is face up, so it is asked for its field effect and gets a 0 with the shield
         // up, where an empty graveyard gave 3 for the set card and the one off the field.
         s.self();
         s.board.monster(1, 0, card::kGraveyardShield);
       },
       0},
      {card::kBanishedToGrave, "five monsters removed face up",
       [&](Scene& s) {
         // Five removed monsters are enough; the next case keeps the five and adds the opponent's
         // kGraveBanisher, which refuses.
         s.in_hand();
         removed_face_up(s, 5);
       },
       1},
      {card::kBanishedToGrave, "card 1107 in force",
       [&](Scene& s) {
         s.in_hand();
         removed_face_up(s, 5);
         s.board.monster(1, 0, card::kGraveBanisher);
       },
       0},
  });
}

// Card 950 answers the one monster destroyed in battle and sent to the
// graveyard.
TEST(ConditionFamilies, TheOneMonsterDestroyedInBattle) {
  for (int destroyed : {1, 2}) {
    SCOPED_TRACE(destroyed);
    Scene s(card::kReviveBattleDestroyed);
    s.self(5, Pos::Attack, Face::Down);
    s.board.grave(1, {card::kNormalSorcerer650});
    // Built as the engine's leave word: the monster's handle, player 1 as the side it left,
    // destroyed, by battle, bound for the graveyard. No zone bits are set, so it reads as zone 0.
    const u32 data = card_word_handle(s.last_grave(1)) | 1u << leave_word::kPlayerShift | leave_word::kDestroyed |
                     leave_word::kBattle | static_cast<u32>(LOC_GRAVEYARD) << leave_word::kDestinationShift;
    s.trigger(TRIG_BATTLE_DESTROYED, data);
    TriggerList& t = s.duel.rec.triggers;
    // Writes the same event once or twice. The list's length is in the header, so the header below
    // must match the number written here.
    for (int i = 0; i < destroyed; ++i) {
      t.types[static_cast<std::size_t>(i)] = TRIG_BATTLE_DESTROYED;
      t.data[static_cast<std::size_t>(i)] = data;
    }
    t.header = static_cast<u16>(destroyed << trigger_list_bits::kCountShift);
    // One event gives 1. Two give 0, although both name the same monster, since the count decides.
    EXPECT_EQ(s.ask(), destroyed == 1 ? 1 : 0);
  }
}

TEST(ConditionFamilies, Board) {
  expect_cases({
      {card::kFlipAllFoeFaceDown, "a face-down monster of the opponent",
       [](Scene& s) {
         // The face-down monster is the first occupied zone any_monster finds, and its test
         // accepts it at once.
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650, Pos::Defence, Face::Down);
       },
       1},
      {card::kFlipAllFoeFaceDown, "face up",
       [](Scene& s) {
         // The zone is occupied as above, but a face-up monster fails the test, so the scan ends
         // without a hit.
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kSecondBattlePhase, "card 347 face up on his side",
       [](Scene& s) {
         s.in_hand();
         s.board.spell(1, 5, card::kFlipFoeAndBanAttacks);
       },
       1},
      {card::kSecondBattlePhase, "set",
       [](Scene& s) {
         // Set, the card is not found by the face-up lookup, which then gives a negative zone.
         s.in_hand();
         s.board.spell(1, 5, card::kFlipFoeAndBanAttacks, Face::Down);
       },
       0},
      {card::kFlipDestroysTwoSet, "two set cards",
       [](Scene& s) {
         // One set card on each side: 1 + 1 reaches the 2 that is needed.
         s.self();
         s.board.spell(0, 5, card::kControlFoeUntilTurnEnd, Face::Down)
             .spell(1, 5, card::kCoinTossRefillHand, Face::Down);
       },
       1},
      {card::kFlipDestroysTwoSet, "one",
       [](Scene& s) {
         // Two cards, but one is face up and is not counted, so the sum is 1.
         s.self();
         s.board.spell(1, 5, card::kCoinTossRefillHand, Face::Down).spell(1, 6, card::kWorldPermit);
       },
       0},
      {card::kDestroyFoeSpellTraps, "a card in his spell zones",
       [](Scene& s) {
         // Zone 10 is the field zone, the last one of the scan. This case would fail if the range
         // stopped before it.
         s.in_hand();
         s.board.spell(1, 10, card::kFieldFiendUpWyrmDown);
       },
       1},
      {card::kDestroyFoeSpellTraps, "none",
       [](Scene& s) {
         // The card lies on the player's own side, which is not scanned.
         s.in_hand();
         s.board.spell(0, 5, card::kWorldPermit);
       },
       0},
      {card::kDestroyTwoOwnOneFoe, "two of his and one of theirs",
       [](Scene& s) {
         // The filter finds two own positions and one opposing one, just what the row asks for.
         // The answer is 2 because the test counts targets itself.
         s.self();
         s.board.monster(0, 0, card::kNormalSorcerer650)
             .monster(0, 1, card::kNormalSorcerer650)
             .monster(1, 0, card::kNormalSorcerer650);
       },
       2},
      {card::kDestroyTwoOwnOneFoe, "one of his",
       [](Scene& s) {
         // Three positions again, but split 1 and 2, so the own side falls short of its 2.
         s.self();
         s.board.monster(0, 0, card::kNormalSorcerer650)
             .monster(1, 0, card::kNormalSorcerer650)
             .monster(1, 1, card::kNormalSorcerer650);
       },
       0},
      {card::kDestroyAndGiveMonster, "one of each",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
       },
       2},
      {card::kDestroyAndGiveMonster, "only his",
       [](Scene& s) {
         // Two own targets meet the row's own = 1, and 0 opposing ones fall short of theirs = 1.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(0, 1, card::kNormalSorcerer650);
       },
       0},
      {card::kControlFoeUntilTurnEnd, "a monster to take",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kEquipTakesFoeControl, "no zone for it",
       [](Scene& s) {
         s.in_hand();
         // There is a monster to take, so the filled zones of the player refuse. The answer is kNo
         // before the target filter matters.
         s.board.monster(1, 0, card::kNormalSorcerer650);
         s.fill_monster_zones(0);
       },
       0},
      {card::kStandbyFlipAllPositions, "the standby phase",
       [](Scene& s) {
         // The turn is the opponent's, which shows that the phase is tested and not the player.
         s.self().turn(1, PHASE_STANDBY);
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kStandbyFlipAllPositions, "no monster", [](Scene& s) { s.self().turn(1, PHASE_STANDBY); }, 0},
      {card::kStandbyFlipAllPositions, "main phase",
       [](Scene& s) {
         // A monster is present, but the default phase is main phase 1.
         s.self();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kSpellFromFoeGrave, "a spell in his graveyard",
       [](Scene& s) {
         s.self();
         s.board.grave(1, {card::kControlFoeUntilTurnEnd});
       },
       1},
      {card::kSpellFromFoeGrave, "only in the own",
       [](Scene& s) {
         // The spell lies in the player's own graveyard; the count looks at the opponent's alone.
         s.self();
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
       },
       0},
      {card::kDestroyChosenAttribute, "a face-up monster",
       [](Scene& s) {
         // The one face-up monster is the opponent's. Both sides are added up, so 0 + 1 is enough.
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kDestroyChosenAttribute, "face down only",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650, Pos::Defence, Face::Down);
       },
       0},
      {card::kFlipAllBurn500PerEffect, "set in defence position",
       [](Scene& s) {
         // Face down in defence position is the first of the two kinds that the test accepts.
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650, Pos::Defence, Face::Down);
       },
       1},
      {card::kFlipAllBurn500PerEffect, "a face-up effect monster",
       [](Scene& s) {
         // A face-up monster with an effect is the second kind.
         s.in_hand();
         s.board.monster(1, 0, card::kEffectlessTonicTarget);
       },
       1},
      {card::kFlipAllBurn500PerEffect, "a face-up normal monster",
       [](Scene& s) {
         // Face up and without an effect, the monster is neither of the two kinds.
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kHalveAndShareAtk, "two face up",
       [](Scene& s) {
         // One face-up monster on each side gives 1 + 1 = 2.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kHalveAndShareAtk, "one",
       [](Scene& s) {
         // There are still two monsters, but the face-down one is not counted, so the sum is 1.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650)
             .monster(1, 0, card::kNormalSorcerer650, Pos::Defence, Face::Down);
       },
       0},
      {card::kDieBoostsOwnMonsters, "his own face up",
       [](Scene& s) {
         // This case and the next three use the same monster and move it between the sides: each
         // of the two cards accepts one side and refuses the other.
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kDieBoostsOwnMonsters, "only the opponent's",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kDieWeakensFoeMonsters, "the opponent's face up",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kDieWeakensFoeMonsters, "only his own",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kDestroyWhileViperUp, "card 34 on his side",
       [](Scene& s) {
         // The card of the line stands on the player's side and the monster to destroy on the
         // other.
         s.in_hand();
         s.board.monster(0, 0, card::kEffectlessComboBrute).monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kDestroyWhileViperUp, "on the opponent's",
       [](Scene& s) {
         // The opponent has two monsters, so there is something to destroy. The named card is
         // among them and not on the player's side, where the count stays 0.
         s.in_hand();
         s.board.monster(1, 1, card::kEffectlessComboBrute).monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kSweepLowerDefFoes, "main phase 1",
       [](Scene& s) {
         s.in_hand();
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       1},
      {card::kSweepLowerDefFoes, "main phase 2",
       [](Scene& s) {
         // The board is the same as above, so main phase 2 refuses.
         s.in_hand().turn(0, PHASE_MAIN2);
         s.board.monster(1, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kZoneShutter, "two free zones",
       [](Scene& s) {
         s.in_hand();
         // The player has 0 free zones and the opponent 5 - 3 = 2, which is exactly enough.
         s.fill_monster_zones(0);
         s.board.monster(1, 0, card::kNormalSorcerer650)
             .monster(1, 1, card::kNormalSorcerer650)
             .monster(1, 2, card::kNormalSorcerer650);
       },
       1},
      {card::kZoneShutter, "one",
       [](Scene& s) {
         s.in_hand();
         // One more opposing monster leaves 0 + 1 free zones.
         s.fill_monster_zones(0);
         s.board.monster(1, 0, card::kNormalSorcerer650)
             .monster(1, 1, card::kNormalSorcerer650)
             .monster(1, 2, card::kNormalSorcerer650)
             .monster(1, 3, card::kNormalSorcerer650);
       },
       0},
      {card::kFlipBouncesTwo, "two cards in the spell zones",
       [](Scene& s) {
         // One card is face up and one face down. Both count here, unlike in the test for two set
         // cards.
         s.self();
         s.board.spell(0, 5, card::kWorldPermit).spell(1, 5, card::kControlFoeUntilTurnEnd, Face::Down);
       },
       1},
      {card::kFlipBouncesTwo, "one",
       [](Scene& s) {
         s.self();
         s.board.spell(1, 5, card::kControlFoeUntilTurnEnd, Face::Down);
       },
       0},
      {card::kGathersAllEquips, "an equip card",
       [](Scene& s) {
         // The card itself lies face down at (0, 5) and does not count; the face-up equip card on
         // the other side does.
         s.self(5, Pos::Attack, Face::Down);
         s.board.spell(1, 6, card::kEquipSerpent300);
       },
       1},
      {card::kGathersAllEquips, "a set one",
       [](Scene& s) {
         // With the equip card set as well, neither zone holds a lasting card in force.
         s.self(5, Pos::Attack, Face::Down);
         s.board.spell(1, 6, card::kEquipSerpent300, Face::Down);
       },
       0},
      {card::kGraveCountBoost100, "a monster in his graveyard",
       [](Scene& s) {
         s.self(5, Pos::Attack, Face::Down);
         s.board.grave(0, {card::kNormalSorcerer650});
       },
       1},
      {card::kGraveCountBoost100, "none",
       [](Scene& s) {
         // The monster lies in the opponent's graveyard, and the count is of the player's own.
         s.self(5, Pos::Attack, Face::Down);
         s.board.grave(1, {card::kNormalSorcerer650});
       },
       0},
  });
}

// Data of a card placed: handle, player, zone, position.
u32 placed(Scene& s, int player, int zone) {
  // Reads the zone as it is now, so position and face go into the word as the monster was placed;
  // place it before calling this.
  const ZoneRecord& z = zone_record(s.duel, player, zone);
  return make_card_place_word(card_word_handle(z.card), player, zone, record_defence(z), record_face_up(z));
}

// A leave word for the last graveyard card of `owner` that left (player, zone).
u32 left(Scene& s, int owner, int player, int zone, int cause_side, int destination) {
  // The handle comes from the newest card in the owner's graveyard, even in cases where the word
  // names another destination. A card must be put there first to supply it. Owner and player are
  // separate, since a card can leave the other side's field.
  return card_word_handle(s.last_grave(owner)) | static_cast<u32>(player) << leave_word::kPlayerShift |
         static_cast<u32>(zone) << leave_word::kZoneShift |
         static_cast<u32>(cause_side) << leave_word::kCauseSideShift |
         static_cast<u32>(destination) << leave_word::kDestinationShift;
}

TEST(ConditionFamilies, AnsweredTriggersAndBattle) {
  // Places the card face down at (0, 5), so the question is about its activation from a zone.
  const auto set_trap = [](Scene& s) { s.self(5, Pos::Attack, Face::Down); };
  // The opponent summons the knight while Wyrmling of Eskdane keeps face-up knights from being targeted.
  const auto warded_knight_summoned = [&](CardNumber knight) {
    // Captures by value: the returned function runs after knight has gone out of scope.
    return [=](Scene& s) {
      set_trap(s);
      s.board.monster(0, 0, card::kKnightWard).monster(1, 0, knight);
      s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0));
    };
  };
  expect_cases({
      {card::kHandDamageStopper, "the opponent's damage calculation",
       [](Scene& s) { s.in_hand().turn(1, PHASE_BATTLE).trigger(TRIG_DAMAGE_CALC, 0); }, 1},
      {card::kHandDamageStopperReprint, "its own",
       [](Scene& s) { s.in_hand().turn(0, PHASE_BATTLE).trigger(TRIG_DAMAGE_CALC, 0); }, 0},
      {card::kZeroAttackerAtkSerpentBlaze, "attacked itself",
       [](Scene& s) {
         // battle stores positions only, so the attacker at (1, 2) may be placed after it. The
         // defender (0, 0) is the card itself.
         s.self().use().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 0);
         s.board.monster(1, 2, card::kNormalSorcerer650);
       },
       1},
      {card::kZeroAttackerAtkSerpentBlaze, "attacked by a knight no card can target",
       [](Scene& s) {
         // The battle is the same as above, but the ward on the player's side keeps the attacking
         // knight from being targeted.
         s.self().use().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 0);
         s.board.monster(1, 2, card::kNormalKnight1450).monster(0, 1, card::kKnightWard);
       },
       0},
      {card::kZeroAttackerAtkTidal, "another monster attacked",
       [](Scene& s) {
         // The defender is at zone 1, so the attack is not on the card itself.
         s.self().use().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 1);
         s.board.monster(1, 2, card::kNormalSorcerer650).monster(0, 1, card::kNormalSorcerer650);
       },
       0},
      {card::kZeroAttackerAtkSerpentGale, "used",
       [](Scene& s) {
         // The attack is on the card itself again, so the cleared flag refuses.
         s.self().used().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 0);
         s.board.monster(1, 2, card::kNormalSorcerer650);
       },
       0},
      {card::kAttachTrapStopOrBoost, "an attacker in attack position",
       [&](Scene& s) {
         // The attack names the monster at (1, 0), which can be targeted. Here the answer is 2,
         // while the card without an attack to answer gives 1.
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650);
         s.attack(1, 0, 0, 0);
       },
       2},
      {card::kAttachTrapStopOrBoost, "an attacker no card can target",
       [&](Scene& s) {
         // The attacker cannot be targeted. The card may still be activated without stopping the
         // attack, so the answer falls to 1 and not to 0.
         set_trap(s);
         s.board.monster(1, 0, card::kNormalKnight1450).monster(0, 0, card::kKnightWard);
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kAttachTrapStopOrBoost, "otherwise", [&](Scene& s) { set_trap(s); }, 1},
      {card::kAttachTrapStopOrBoost, "from the hand", [](Scene& s) { s.in_hand(); }, 0},
      {card::kDestroySummonedDef500, "a summon with DEF 250",
       [&](Scene& s) {
         // DEF 250 is within the limit; the next case summons a monster with DEF 800 and gets 0.
         set_trap(s);
         s.board.monster(1, 0, card::kNormalWyrm300);
         s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0));
       },
       1},
      {card::kDestroySummonedDef500, "DEF 800",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalPyre1350);
         s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0));
       },
       0},
      {card::kDestroySummonedDef500, "a knight that cannot be targeted", warded_knight_summoned(card::kNormalKnight1000), 0},
      {card::kDestroySummonedAtk500, "a flip summon with ATK 300",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalWyrm300);
         // A flip summon counts for this card. The next case sends the same monster with a special
         // summon and gets 0.
         s.trigger(TRIG_FLIP_SUMMONED, placed(s, 1, 0));
       },
       1},
      {card::kDestroySummonedAtk500, "a special summon",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalWyrm300);
         s.trigger(TRIG_SPECIAL_SUMMONED, placed(s, 1, 0));
       },
       0},
      {card::kDestroySummoned1000Atk, "ATK 1350",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalPyre1350);
         s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0));
       },
       1},
      {card::kDestroySummoned1000Atk, "a knight that cannot be targeted", warded_knight_summoned(card::kNormalKnight1450), 0},
      {card::kDestroySummoned1000Atk, "his own summon",
       [&](Scene& s) {
         // ATK 1350 would be enough as in the first case, but the monster was summoned by the
         // player himself.
         set_trap(s);
         s.board.monster(0, 0, card::kNormalPyre1350);
         s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 0, 0));
       },
       0},
      {card::kDestroyFoeStrongestAtk, "a face-up attack-position monster",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kDestroyFoeStrongestAtk, "only in defence",
       [&](Scene& s) {
         set_trap(s);
         // Only player 0's monster changes its position between this case and the one above. The
         // attacker stays as it was, and the answer goes from 1 to 0.
         s.board.monster(0, 0, card::kNormalSorcerer650, Pos::Defence).monster(1, 0, card::kNormalSorcerer650);
         s.attack(1, 0, 0, 0);
       },
       0},
      {card::kStealRedirectsAttack, "a monster and a zone",
       [&](Scene& s) {
         // The player has a monster of his own and free zones, and the opponent attacks.
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kStealRedirectsAttack, "no monster",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650);
         // With no monster to attack, the attacked zone is given as 5, one past the monster zones
         // 0 to 4.
         s.attack(1, 0, 0, 5);
       },
       0},
      {card::kDestroyFoeAttackPosition, "a monster in attack position",
       [&](Scene& s) {
         set_trap(s);
         // The one monster on the board is player 0's, face down in attack position. The attacker
         // is named by the trigger data alone.
         s.board.monster(0, 0, card::kNormalSorcerer650, Pos::Attack, Face::Down);
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kDestroyFoeAttackPosition, "his own attack",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // The attacking player in byte 0 is now 0, so it is the player's own attack.
         s.attack(0, 0, 1, 0);
       },
       0},
      {card::kEquipsAttackerThenDestroys, "in defence at the damage step",
       [](Scene& s) { s.self(0, Pos::Defence).attack(1, 0, 0, 0, TRIG_DAMAGE_STEP); }, 1},
      {card::kEquipsAttackerGainsHalfAtk, "in attack position",
       [](Scene& s) { s.self().attack(1, 0, 0, 0, TRIG_DAMAGE_STEP); }, 0},
      {card::kEndsAttackAndBattle, "the opponent's attacker",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650);
         // The trigger's data is 0; the attacker's position is in the battle record, so both have
         // to be set.
         s.trigger(TRIG_ATTACK_DECLARED, 0).battle(1, 0, 0, 0);
       },
       1},
      {card::kAttackBackfireDamage, "his own attacker",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // The battle record names the player's own monster as the attacker.
         s.trigger(TRIG_ATTACK_DECLARED, 0).battle(0, 0, 1, 0);
       },
       0},
      {card::kSendAllCopiesToGrave, "a summon with ATK 1350",
       [&](Scene& s) {
         // The player's own special summon counts for this card, and the answer is 2.
         set_trap(s);
         s.board.monster(0, 0, card::kNormalPyre1350);
         s.trigger(TRIG_SPECIAL_SUMMONED, placed(s, 0, 0));
       },
       2},
      {card::kSendAllCopiesToGrave, "a knight that cannot be targeted", warded_knight_summoned(card::kNormalKnight1450), 0},
      {card::kSendAllCopiesToGrave, "a monster special summoned face down",
       [&](Scene& s) {
         // ATK is the same as in the case that passes, but the monster lies face down, which the
         // place word records.
         set_trap(s);
         s.board.monster(1, 0, card::kNormalPyre1350, Pos::Defence, Face::Down);
         s.trigger(TRIG_SPECIAL_SUMMONED, placed(s, 1, 0));
       },
       0},
      {card::kSendAllCopiesToGrave, "ATK 2250",
       [&](Scene& s) {
         // The summon is face up and of the right kind, so ATK 2250 is what puts it out of range.
         set_trap(s);
         s.board.monster(1, 0, card::kNormalMachine2250);
         s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0));
       },
       0},
      {card::kHalfLifeNegateAny, "a summon",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650);
         // No link is answered here; the summon arrives as a trigger.
         s.trigger(TRIG_SUMMON_RESPONSE, placed(s, 1, 0));
       },
       1},
      {card::kHalfLifeNegateAny, "a spell activated",
       [&](Scene& s) {
         // No trigger is set here; the spell activated by the opponent is the link answered.
         set_trap(s);
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       1},
      {card::kHalfLifeNegateAny, "a monster's effect",
       [&](Scene& s) {
         set_trap(s);
         // The source kind marks a monster's effect and not a card being activated, so this link
         // cannot be answered.
         s.answering(card::kPayToReviveNextTurn, 1, 0, SOURCE_ON_FIELD);
       },
       0},
      {card::kTributeNegateSummon, "a summon and a tribute",
       [&](Scene& s) {
         // The monster at (0, 0) is the tribute. The next case keeps the summon and drops the
         // monster.
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
         s.trigger(TRIG_OWN_SUMMON_RESPONSE, placed(s, 1, 0));
       },
       1},
      {card::kTributeNegateSummon, "no tribute",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650);
         s.trigger(TRIG_OWN_SUMMON_RESPONSE, placed(s, 1, 0));
       },
       0},
      {card::kSpellLossDestroysCard, "the opponent sent his spell away",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
         // Owner 0, from player 0's zone 6, by the opponent (cause side 1), to the graveyard.
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD));
       },
       1},
      {card::kSpellLossDestroysCard, "a monster of his held in a spell zone",
       [&](Scene& s) {
         set_trap(s);
         // A monster card, but it left from spell zone 6, and that counts as the loss of a spell
         // for this card.
         s.board.grave(0, {card::kNormalSorcerer650});
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD));
       },
       1},
      {card::kSpellLossDestroysCard, "a trap",
       [&](Scene& s) {
         set_trap(s);
         // A trap from the same zone does not count, so leaving a spell zone is not enough by
         // itself. kTrapLossDestroysCard below accepts this same event.
         s.board.grave(0, {card::kCoinTossRefillHand});
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD));
       },
       0},
      {card::kSpellLossDestroysCard, "by his own hand",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(0, {card::kControlFoeUntilTurnEnd});
         // Cause side 0: the player removed the spell himself.
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 0, LOC_GRAVEYARD));
       },
       0},
      {card::kTrapLossDestroysCard, "a trap",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(0, {card::kCoinTossRefillHand});
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD));
       },
       1},
      {card::kBounceAllResetFaceDown, "a monster returned to the hand",
       [&](Scene& s) {
         set_trap(s);
         // The monster is put into the graveyard just to supply a handle. The leave word is what
         // says that it went to the hand.
         s.board.grave(0, {card::kNormalSorcerer650});
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 0, 1, LOC_HAND));
       },
       1},
      {card::kBounceAllResetFaceDown, "to the graveyard",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(0, {card::kNormalSorcerer650});
         // Owner, zone and cause are the same as above; the destination alone differs.
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 0, 1, LOC_GRAVEYARD));
       },
       0},
      {card::kNegateEquipsOnEquip, "an equip",
       [&](Scene& s) {
         set_trap(s);
         s.trigger(TRIG_EQUIPPED, 0);
       },
       1},
      {card::kNegateEquipsOnEquip, "a draw",
       [&](Scene& s) {
         set_trap(s);
         // The trap is the same and the trigger's type alone changes, from an equip to a draw.
         s.trigger(TRIG_DRAWN, 1);
       },
       0},
      {card::kNegateFieldSpells, "a field spell",
       [&](Scene& s) {
         set_trap(s);
         // The field spell is activated from zone 10, the field zone.
         s.answering(card::kFieldFiendUpWyrmDown, 1, 10);
       },
       1},
      {card::kNegateFieldSpells, "a plain spell",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       0},
      {card::kNegateContinuousSpells, "a continuous spell",
       [&](Scene& s) {
         set_trap(s);
         // kWorldPermit serves as the continuous spell. The card for continuous traps refuses it
         // two cases below, so the printed type has to be told apart too.
         s.answering(card::kWorldPermit, 1, 5);
       },
       1},
      {card::kNegateContinuousTraps, "a continuous trap",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kTargetShackle, 1, 5);
       },
       1},
      {card::kNegateContinuousTraps, "a continuous spell",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kWorldPermit, 1, 5);
       },
       0},
      {card::kGain1000OnDamage, "battle damage to him",
       [&](Scene& s) {
         set_trap(s);
         // The damage is in the low bits and the damaged player from bit 24, so 500 alone means
         // 500 damage to player 0.
         s.trigger(TRIG_BATTLE_DAMAGE, 500u);
       },
       1},
      {card::kDamageReprisal700, "effect damage to him",
       [&](Scene& s) {
         set_trap(s);
         s.trigger(TRIG_EFFECT_DAMAGE, 500u);
       },
       1},
      {card::kGain1000OnDamage, "battle damage to the opponent",
       [&](Scene& s) {
         set_trap(s);
         // Bit 24 set makes it player 1 who takes the 500.
         s.trigger(TRIG_BATTLE_DAMAGE, 1u << 24 | 500u);
       },
       0},
      {card::kDrawTwoOnFoeExtraDraw, "the opponent draws",
       [&](Scene& s) {
         set_trap(s);
         // For a draw the data is the player: 1 is the opponent.
         s.trigger(TRIG_DRAWN, 1);
       },
       1},
      {card::kDrawTwoOnFoeExtraDraw, "in his draw phase",
       [&](Scene& s) {
         set_trap(s);
         // The same draw in the opponent's own draw phase is not an extra one.
         s.turn(1, PHASE_DRAW).trigger(TRIG_DRAWN, 1);
       },
       0},
      {card::kFoeMatchesDiscards, "he discards",
       [&](Scene& s) {
         set_trap(s);
         // The data names the player who discards: 0 passes here and 1 fails in the next case.
         s.trigger(TRIG_DISCARDED, 0);
       },
       1},
      {card::kFoeMatchesDiscards, "the opponent discards",
       [&](Scene& s) {
         set_trap(s);
         s.trigger(TRIG_DISCARDED, 1);
       },
       0},
      {card::kGainDirectDamage, "a direct hit",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // 650 damage to player 1 with the direct-attack flag set in the battle record.
         s.trigger(TRIG_BATTLE_DAMAGE, 1u << 24 | 650u).battle(0, 0, 1, 0, true);
       },
       1},
      {card::kGainDirectDamage, "no damage",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // The attack is still direct, but the amount in the low bits is 0.
         s.trigger(TRIG_BATTLE_DAMAGE, 1u << 24).battle(0, 0, 1, 0, true);
       },
       0},
      {card::kAvengeFallenMonster, "his monster to the graveyard",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(0, {card::kNormalSorcerer650});
         // The owner's graveyard decides whose monster it is; here owner and player are both 0.
         s.trigger(TRIG_BATTLE_DESTROYED, left(s, 0, 0, 0, 1, LOC_GRAVEYARD));
       },
       1},
      {card::kAvengeFallenMonster, "his monster to the graveyard from the opponent's field",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(0, {card::kNormalSorcerer650});
         // The monster left player 1's field but belongs to player 0 and went to his graveyard, so
         // it counts as his.
         s.trigger(TRIG_LEFT_FIELD, left(s, 0, 1, 0, 1, LOC_GRAVEYARD));
       },
       1},
      {card::kAvengeFallenMonster, "the opponent's monster",
       [&](Scene& s) {
         set_trap(s);
         s.board.grave(1, {card::kNormalSorcerer650});
         // Owner 1 although it left player 0's field, the reverse of the case above.
         s.trigger(TRIG_LEFT_FIELD, left(s, 1, 0, 0, 0, LOC_GRAVEYARD));
       },
       0},
      {card::kShiftTargetOrAttack, "a spell aimed at one of two monsters",
       [&](Scene& s) {
         set_trap(s);
         // Two monsters are needed for a spell: the one aimed at and another to take its place.
         // The answer is 2.
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(0, 1, card::kNormalPyre1350);
         s.answering(card::kDiscardDestroyMonster, 1, 5).below_targets(0, 0);
       },
       2},
      {card::kShiftTargetOrAttack, "an attack on his only monster",
       [&](Scene& s) {
         set_trap(s);
         // Against an attack a single monster is enough, and the answer is 1.
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kShiftTargetOrAttack, "neither",
       [&](Scene& s) {
         set_trap(s);
         // A monster stands there, but there is neither a link nor an attack to answer.
         s.board.monster(0, 0, card::kNormalSorcerer650);
       },
       0},
      {card::kRevealsSetMonster, "a monster set by the opponent",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650, Pos::Defence, Face::Down);
         // placed reads the zone after the monster is set, so the data says face down.
         s.trigger(TRIG_FACE_DOWN, placed(s, 1, 0));
       },
       2},
      {card::kRevealsSetMonster, "his own",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 1, card::kNormalSorcerer650, Pos::Defence, Face::Down);
         // The monster was set by the player himself, and the card asks for the opponent's.
         s.trigger(TRIG_FACE_DOWN, placed(s, 0, 1));
       },
       0},
      {card::kAttackerLoses700, "a face-up attacker",
       [](Scene& s) {
         s.self();
         s.board.monster(1, 0, card::kNormalSorcerer650);
         s.trigger(TRIG_ATTACK_DECLARED, 0).battle(1, 0, 0, 0);
       },
       1},
      {card::kAttackerLoses700, "a face-down one",
       [](Scene& s) {
         s.self();
         // The attacker is face down, and the trigger is the damage step instead of the
         // declaration used above.
         s.board.monster(1, 0, card::kNormalSorcerer650, Pos::Attack, Face::Down);
         s.trigger(TRIG_DAMAGE_STEP, 0).battle(1, 0, 0, 0);
       },
       0},
      {card::kCoinZeroesAttacker, "its field effect on an attack",
       [](Scene& s) {
         s.self();
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kCoinZeroesAttacker, "on his own attack",
       [](Scene& s) {
         s.self();
         // The effect answers the opponent's attacks; byte 0 is now the player himself.
         s.attack(0, 0, 1, 0);
       },
       0},
      {card::kCoinZeroesAttacker, "played", [](Scene& s) { s.in_hand(); }, 1},
      {card::kRedirectsToWeaver, "an attack on another monster while 1405 stands",
       [](Scene& s) {
         s.self();
         s.board.monster(0, 1, card::kNormalWyrm1350).monster(0, 2, card::kPayToReviveNextTurn);
         // The card is at zone 0, the monster attacked at zone 1 and the one to redirect to at
         // zone 2, so the attack has somewhere to go.
         s.attack(1, 0, 0, 1);
       },
       1},
      {card::kRedirectsToWeaver, "the attack on 1405 itself",
       [](Scene& s) {
         s.self();
         s.board.monster(0, 2, card::kPayToReviveNextTurn);
         // The attack is on zone 2 already, where the monster to redirect to stands.
         s.attack(1, 0, 0, 2);
       },
       0},
      {card::kForcesOtherAttacker, "the opponent attacks",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(1, 0, card::kNormalSorcerer650);
         s.attack(1, 0, 0, 0);
       },
       1},
      {card::kForcesOtherAttacker, "a knight no card can target attacks",
       [&](Scene& s) {
         set_trap(s);
         // The attack is the same as above, but the ward keeps the knight from being targeted.
         s.board.monster(0, 0, card::kKnightWard).monster(1, 0, card::kNormalKnight1450);
         s.attack(1, 0, 0, 0);
       },
       0},
      {card::kForcesOtherAttacker, "he attacks",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // Attacker and attacked change places, so the attack is the player's own.
         s.attack(0, 0, 1, 0);
       },
       0},
      {card::kSnaresAttacker, "his defender outlasts the attack",
       [](Scene& s) {
         // The data has two halves: 2000 in the high one for the defender and 1000 in the low one
         // for the attack. The next case swaps them and fails.
         s.self().turn(1, PHASE_BATTLE).battle(1, 0, 0, 0).trigger(TRIG_DAMAGE_CALC, 2000u << 16 | 1000u);
         // Set after battle, whose plain assignment to these flags would clear the bit.
         s.duel.rec.battle.sides[1].flags |= 1u << 5;
       },
       1},
      {card::kSnaresAttacker, "the attack is stronger",
       [](Scene& s) {
         s.self().turn(1, PHASE_BATTLE).battle(1, 0, 0, 0).trigger(TRIG_DAMAGE_CALC, 1000u << 16 | 2000u);
         s.duel.rec.battle.sides[1].flags |= 1u << 5;
       },
       0},
  });
}

TEST(ConditionFamilies, AnswersToAChainLink) {
  const auto set_trap = [](Scene& s) { s.self(5, Pos::Attack, Face::Down); };
  expect_cases({
      {card::kTrapShield, "a trap of his aimed at",
       [&](Scene& s) {
         // The protecting trap takes zone 5, so the trap to protect goes to zone 6.
         set_trap(s);
         s.board.spell(0, 6, card::kCoinTossRefillHand, Face::Down);
         // The link is a monster's field effect. kTrapShield asks who activated it and what it
         // aims at, not whether a card was activated, so this still counts.
         s.answering(card::kFlipTrapHunterReptile, 1, 0, SOURCE_ON_FIELD).below_targets(0, 6);
       },
       1},
      {card::kTrapShield, "a spell of his aimed at",
       [&](Scene& s) {
         set_trap(s);
         // The position aimed at is occupied, but its card is a spell, so other_trap_at refuses
         // it.
         s.board.spell(0, 6, card::kControlFoeUntilTurnEnd, Face::Down);
         s.answering(card::kFlipTrapHunterReptile, 1, 0, SOURCE_ON_FIELD).below_targets(0, 6);
       },
       0},
      {card::kTrapShield, "a trap in his zones against card 671",
       [&](Scene& s) {
         set_trap(s);
         // The link has no target, so the player's spell zones are scanned. Zone 5 is the card
         // itself and is skipped, and zone 7 gives the hit.
         s.board.spell(0, 7, card::kCoinTossRefillHand, Face::Down);
         s.answering(card::kDestroyFoeSpellTraps, 1, 5);
       },
       1},
      {card::kTrapShield, "only itself against card 671",
       [&](Scene& s) {
         set_trap(s);
         // The scan meets only the card itself at zone 5, which other_trap_at leaves out.
         s.answering(card::kDestroyFoeSpellTraps, 1, 5);
       },
       0},
      {card::kTrapShield, "no link", [&](Scene& s) { set_trap(s); }, 0},
      {card::kCounterAllMonsterWipe, "the opponent's card 335",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kDestroyAllMonsters, 1, 5);
       },
       1},
      {card::kCounterAllMonsterWipe, "another spell",
       [&](Scene& s) {
         set_trap(s);
         // The card comes from the opponent's zone as it should, but its number is not the one in
         // the row.
         s.answering(card::kDestroyAllFoeMonsters, 1, 5);
       },
       0},
      {card::kCounterFoeMonsterWipe, "card 336",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kDestroyAllFoeMonsters, 1, 5);
       },
       1},
      {card::kCounterEitherGraveRevive, "his own card 1008",
       [&](Scene& s) {
         set_trap(s);
         // The number is the right one, but the card lies on player 0's side, at zone 6 because
         // the trap holds zone 5. answers_opponents_card refuses it.
         s.answering(card::kReviveFromEitherGrave, 0, 6);
       },
       0},
      {card::kCounterSpellZoneWipe, "card 671",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kDestroyFoeSpellTraps, 1, 5);
       },
       1},
      {card::kDiscardNegateSpell, "a spell and a card to discard",
       [&](Scene& s) {
         set_trap(s);
         // The trap is set and not in the hand, so the one card there can be discarded. In the
         // next case the hand is empty.
         s.board.hand(0, {card::kNormalSorcerer650});
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       1},
      {card::kDiscardNegateSpell, "nothing to discard",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       0},
      {card::kPay1000NegateTrap, "a trap, 1001 life points",
       [&](Scene& s) {
         set_trap(s);
         // The test asks for more than 1000, so 1001 passes and the 1000 of the next case does
         // not.
         s.board.life(0, 1001);
         s.answering(card::kCoinTossRefillHand, 1, 5);
       },
       1},
      {card::kPay1000NegateTrap, "1000",
       [&](Scene& s) {
         set_trap(s);
         s.board.life(0, 1000);
         s.answering(card::kCoinTossRefillHand, 1, 5);
       },
       0},
      {card::kRedirectFoeSpellTarget, "a spell aimed at a monster, another to take it",
       [&](Scene& s) {
         set_trap(s);
         // The spell aims at (0, 0), and the monster at (1, 0) on the other side can take its
         // place.
         s.board.monster(0, 0, card::kNormalSorcerer650).monster(1, 0, card::kNormalSorcerer650);
         s.answering(card::kDiscardDestroyMonster, 1, 5).below_targets(0, 0);
       },
       1},
      {card::kRedirectFoeSpellTarget, "no other monster",
       [&](Scene& s) {
         set_trap(s);
         // The one monster is the present target, so there is no position to move to.
         s.board.monster(0, 0, card::kNormalSorcerer650);
         s.answering(card::kDiscardDestroyMonster, 1, 5).below_targets(0, 0);
       },
       0},
      {card::kReflectsPlayerEffect, "card 1014 with a hand to act on",
       [&](Scene& s) {
         set_trap(s);
         // The card acts on the hand of the player asked, so a card has to be there; the next case
         // leaves it empty and gets 0.
         s.board.hand(0, {card::kNormalSorcerer650});
         s.answering(card::kLookOneFoeHandCard, 1, 5);
       },
       1},
      {card::kReflectsPlayerEffect, "card 1014, an empty hand",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kLookOneFoeHandCard, 1, 5);
       },
       0},
      {card::kReflectsPlayerEffect, "card 1025 and the opponent's hand",
       [&](Scene& s) {
         set_trap(s);
         // This card acts on the hand of the one who activated it, so it is player 1's hand that
         // is filled.
         s.board.hand(1, {card::kNormalSorcerer650});
         s.answering(card::kDiscardUpToThreeMonsters, 1, 5);
       },
       1},
      {card::kReflectsPlayerEffect, "a spell not in the list",
       [&](Scene& s) {
         set_trap(s);
         // The hand is filled as for the first case, so it is the check of list a that refuses.
         s.board.hand(0, {card::kNormalSorcerer650});
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       0},
      {card::kSpellNegateUnlessDiscard, "a spell",
       [&](Scene& s) {
         set_trap(s);
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       1},
      {card::kSpellNegateUnlessDiscard, "a trap",
       [&](Scene& s) {
         set_trap(s);
         // The link is the opponent's card from a zone as before, but a trap is not a spell.
         s.answering(card::kCoinTossRefillHand, 1, 5);
       },
       0},
      {card::kTributeNegatesSpell, "the opponent's spell in his turn",
       [](Scene& s) {
         // The monster stands face up at zone 0 and can tribute itself; the turn has to be the
         // opponent's.
         s.self().turn(1, PHASE_MAIN1);
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       1},
      {card::kTributeNegatesSpell, "in its own turn",
       [](Scene& s) {
         // The turn stays at its default, the player's own, and own_turn refuses.
         s.self();
         s.answering(card::kControlFoeUntilTurnEnd, 1, 5);
       },
       0},
      {card::kTargetSpellCounter, "a spell that targets",
       [&](Scene& s) {
         set_trap(s);
         s.board.monster(0, 0, card::kNormalSorcerer650);
         // The target word and count set here are what make the link a targeting one.
         s.answering(card::kDiscardDestroyMonster, 1, 5).below_targets(0, 0);
       },
       1},
      {card::kTargetSpellCounter, "one that does not",
       [&](Scene& s) {
         set_trap(s);
         // The link keeps a target count of its empty start, so below_targets in the condition
         // finds no target.
         s.answering(card::kReviveFromEitherGrave, 1, 5);
       },
       0},
  });
}

// A condition looks and changes nothing: every one, asked from every place a
// card can be activated from, leaves the duel's records as they were.
TEST(Conditions, ChangeNothing) {
  for (const auto& entry : condition_slots()) {
    SCOPED_TRACE(entry.card);
    Scene s(entry.card);
    // A crowded board lets conditions get past their first checks, so more of their code runs
    // under the comparison.
    s.board.monster(0, 0, card::kNormalSorcerer650)
        .monster(0, 1, card::kNormalMachine2250)
        .monster(1, 0, card::kNormalPyre1350)
        .monster(1, 1, card::kNormalWyrm300, Pos::Defence, Face::Down);
    s.board.spell(0, 6, card::kCoinTossRefillHand, Face::Down)
        .spell(1, 5, card::kWorldPermit)
        .hand(0, {card::kNormalSorcerer650, card::kControlFoeUntilTurnEnd, card::kRitualPsion2850})
        .hand(1, {card::kNormalPyre1350})
        .deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
    s.board.grave(0, {card::kNormalSorcerer650, card::kControlFoeUntilTurnEnd})
        .grave(1, {card::kNormalPyre1350})
        .extra(0, {card::kFusionSylvan2950});
    s.turn(0, PHASE_MAIN1).attack(1, 0, 0, 0).battle(1, 0, 0, 0);
    // The answered spell takes zone 7, clear of the other cards, and aims at the monster at (0,
    // 0).
    s.answering(card::kDiscardDestroyMonster, 1, 7).below_targets(0, 0);
    const auto records = [&] {
      const DuelRecords& r = s.duel.rec;
      std::vector<unsigned char> bytes;
      const auto add = [&](const auto& part) {
        // Copies the bytes of a part, padding included. Both snapshots read the same objects, so
        // unwritten padding compares equal.
        const auto* p = reinterpret_cast<const unsigned char*>(&part);
        bytes.insert(bytes.end(), p, p + sizeof(part));
      };
      // The parts are listed by hand; a record that is not in this list is not compared.
      add(r.state), add(r.choice_list), add(r.events), add(r.battle), add(r.triggers), add(r.chain), add(r.summon);
      return bytes;
    };
    const auto before = records();
    // Five places, three source kinds and with or without a link make 30 questions for each card.
    for (int place : {int(LOC_HAND), 2, 8, int(LOC_GRAVEYARD), chain_source::kNoLocation})
      for (int kind : {SOURCE_CARD, SOURCE_ON_FIELD, SOURCE_OFF_FIELD})
        for (bool with_below : {false, true}) {
          // Moves the link and not the card, so zones 2 and 8 are empty. Conditions are thereby
          // also asked about a card that is not where the link says.
          link_set_location(s.link, 0, place);
          s.kind(kind);
          // Keeps the mode in step with the place, as in_list does: hand questions alone use 1.
          s.mode = place == LOC_HAND ? 1 : 0;
          s.has_below = with_below;
          const int answer = s.ask();
          // The lower bound also catches the -1 that ask gives when no condition is found.
          EXPECT_GE(answer, 0);
          EXPECT_LE(answer, 3);
        }
    // Compared once after all the questions of a card, so a failure names the card and not the
    // question. The plain truth check keeps the byte lists out of the message.
    EXPECT_TRUE(records() == before);
  }
}

}  // namespace
}  // namespace effects::testing
