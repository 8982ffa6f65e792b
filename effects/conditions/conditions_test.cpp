#include "effects/conditions/conditions.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "effects/cards/card_rules.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/summon.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

ConditionFn condition_of(u16 number) {
  for (const SlotCallback<ConditionFn>& entry : condition_slots())
    if (entry.card == number) return entry.fn;
  ADD_FAILURE() << "no condition for card " << number;
  return nullptr;
}

// The board builder with every placement chainable.
struct Board {
  BoardBuilder& b;
  Board& monster(int player, int zone, u16 n, Pos pos = Pos::Attack, Face face = Face::Up, int owner = -1) {
    b.monster(player, zone, n, pos, face, owner);
    return *this;
  }
  Board& spell(int player, int zone, u16 n, Face face = Face::Up) {
    b.spell(player, zone, n, face);
    return *this;
  }
  Board& hand(int player, std::initializer_list<u16> n) { return b.hand(player, n), *this; }
  Board& deck(int player, std::initializer_list<u16> n) { return b.deck(player, n), *this; }
  Board& extra(int player, std::initializer_list<u16> n) { return b.extra(player, n), *this; }
  Board& grave(int player, std::initializer_list<u16> n) { return b.grave(player, n), *this; }
  Board& removed(int player, u16 n) { return b.removed(player, n), *this; }
  Board& life(int player, u16 points) { return b.life(player, points), *this; }
  Board& equip(int player, int zone, int equip_player, int equip_zone) {
    return b.equip(player, zone, equip_player, equip_zone), *this;
  }
  Board& link(int player, int zone, u16 value, int kind) { return b.link(player, zone, value, kind), *this; }
  Board& card_link(int player, int zone, u16 n, int kind, int param) {
    return b.card_link(player, zone, n, kind, param), *this;
  }
  Board& field_code_of(u16 n) { return b.field_code_of(n), *this; }
  CardWord card(u16 n, int owner) { return b.card(n, owner); }
};

// One fresh board for one question: player 0 owns the card asked about;
// his main phase 1 unless a case says otherwise.
struct Scene {
  explicit Scene(u16 card) : number(card) {
    duel.io.cards = &real_cards();
    duel.io.hints = &hints;
    duel.io.rules = &rules;
    turn(0, 2);
    link.card = index_of(card);
    link_set_location(link, 0, chain_source::kNoLocation);
  }

  u16 index_of(u16 n) const { return builder.index_of(n); }
  bool monster(u16 n) const { return duel.cards().is_monster(index_of(n)); }

  // The card itself: on player `owner`'s field (a monster zone for a monster,
  // else a spell zone), in the hand, or in the graveyard.
  Scene& self(int zone = -1, Pos pos = Pos::Attack, Face face = Face::Up, int owner = 0) {
    if (zone < 0) zone = monster(number) ? 0 : 5;
    const ZoneRecord& z = monster(number) ? builder.monster(owner, zone, number, pos, face)
                                          : builder.spell(owner, zone, number, face);
    link_set_location(link, owner, zone);
    link_set_handle(link, card_word_handle(z.card));
    mode = 0;
    return kind(face == Face::Up ? SOURCE_ON_FIELD : SOURCE_CARD);
  }
  Scene& in_hand() {
    board.hand(0, {number});
    return in_list(LOC_HAND, SOURCE_CARD);
  }
  Scene& in_graveyard() {
    board.grave(0, {number});
    return in_list(LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  }
  // The link of the card just added last to player 0's list.
  Scene& in_list(int location, int source_kind) {
    const CardWord* card = loc_get_card_ptr(duel, 0, location, loc_count(duel, 0, location) - 1);
    link_set_location(link, 0, location);
    link_set_handle(link, card ? card_word_handle(*card) : 0);
    mode = location == LOC_HAND ? 1 : 0;
    return kind(source_kind);
  }
  Scene& kind(int k) {
    link_set_source_kind(link, k);
    return *this;
  }
  Scene& acted_by_other() {
    link.source |= chain_source::kOtherActs;
    return *this;
  }
  // The card's use flag (a monster is placed with it set).
  Scene& use(bool on = true) {
    u16& state = zone_record(duel, link_location_player(link), link_location(link)).state;
    state = static_cast<u16>(on ? state | zone_state::kUseFlag : state & ~zone_state::kUseFlag);
    return *this;
  }
  Scene& used() { return use(false); }
  Scene& turn(int player, int phase) {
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
    return trigger(type, static_cast<u32>(attacker_player | attacker_zone << 8 | attacked_player << 16 |
                                          attacked_zone << 24));
  }
  // The running battle.
  Scene& battle(int attacker_player, int attacker_zone, int defender_player, int defender_zone, bool direct = false) {
    BattleRecord& b = duel.rec.battle;
    b.flags = static_cast<u32>(attacker_player | defender_player << 1 | (direct ? battle_flag::kDirectAttack : 0) |
                               attacker_zone << battle_flag::kAttackerZoneShift |
                               defender_zone << battle_flag::kDefenderZoneShift);
    b.sides[0].flags = static_cast<u16>(attacker_player | attacker_zone << 1);
    b.sides[1].flags = static_cast<u16>(defender_player | defender_zone << 1);
    return *this;
  }
  // The link answered: card `n` of `player` at `zone`, activated by him
  // (the card itself for kind 0).
  Scene& answering(u16 n, int player, int zone, int source_kind = SOURCE_CARD) {
    const ZoneRecord& z = monster(n) ? builder.monster(player, zone, n) : builder.spell(player, zone, n);
    below = ChainLink{};
    below.card = index_of(n);
    link_set_location(below, player, zone);
    link_set_source_kind(below, source_kind);
    link_set_handle(below, card_word_handle(z.card));
    has_below = true;
    return *this;
  }
  Scene& below_targets(int player, int zone) {
    below.targets[0] = make_target_word(player, zone, card_word_handle(zone_record(duel, player, zone).card));
    link_set_target_count(below, 1);
    return *this;
  }
  // Sets the player's status bit (a turn_status:: number).
  Scene& status(int player, int bit) {
    duel.rec.player(player).status_flags() |= 1u << bit;
    return *this;
  }
  // A player link (on the player's own record) of card `n` whose parameter is `param`.
  Scene& player_link(int player, u16 n, int param = 0) {
    board.card_link(player, kPlayerRecordZone, n, LINK_LINGERING, param);
    return *this;
  }
  // The card word of the last card of a pile.
  CardWord& last_grave(int player) {
    PlayerBlock& p = duel.rec.player(player);
    return p.graveyard[p.graveyard_count - 1u];
  }
  CardHandle handle_at(int player, int zone) const { return card_word_handle(zone_record(duel, player, zone).card); }
  void fill_monster_zones(int player, u16 n = 1) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_is_empty(duel, player, zone)) board.monster(player, zone, n);
  }
  void fill_spell_zones(int player, u16 n = 1027) {
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
      if (zone_is_empty(duel, player, zone)) board.spell(player, zone, n, Face::Down);
  }

  int ask() {
    const ConditionFn fn = condition_of(number);
    return fn ? fn(duel, link, has_below ? &below : nullptr, mode) : -1;
  }

  u16 number;
  Duel duel;
  RecordingHints hints;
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
  u16 card;
  const char* what;
  std::function<void(Scene&)> set;
  int expected;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "card " << c.card << ": " << c.what);
    auto scene = std::make_unique<Scene>(c.card);
    c.set(*scene);
    EXPECT_EQ(scene->ask(), c.expected);
  }
}

TEST(Conditions, OneForEachCardThatFillsTheSlot) {
  std::set<u16> cards;
  for (const auto& entry : condition_slots()) {
    EXPECT_TRUE(cards.insert(entry.card).second) << "card " << entry.card << " twice";
    EXPECT_NE(entry.fn, nullptr);
  }
  EXPECT_EQ(cards.size(), 216u);
}

TEST(ConditionFamilies, OwnStateAndTiming) {
  expect_cases({
      {15, "once per turn, the opponent has a monster", [](Scene& s) { s.self().use(); s.board.monster(1, 0, 1); }, 1},
      {15, "the opponent has none", [](Scene& s) { s.self().use(); }, 0},
      {15, "used this turn", [](Scene& s) { s.self().used(); s.board.monster(1, 0, 1); }, 0},
      {71, "from the hand", [](Scene& s) { s.in_hand(); }, 1},
      {71, "the summon right used", [](Scene& s) { s.in_hand().status(0, turn_status::kNormalSummonUsed); }, 0},
      {71, "on the field", [](Scene& s) { s.self(); }, 0},
      {119, "face up", [](Scene& s) { s.self(); }, 1},
      {119, "face down", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 0},
      {496, "from the hand", [](Scene& s) { s.in_hand(); }, 0},
      {303, "from the graveyard with a tribute", [](Scene& s) { s.in_graveyard(); s.board.monster(0, 0, 1); }, 2},
      {303, "from the graveyard without", [](Scene& s) { s.in_graveyard(); }, 0},
      {303, "played", [](Scene& s) { s.in_hand(); }, 1},
      {313, "from the graveyard", [](Scene& s) { s.in_graveyard(); }, 2},
      {1042, "played", [](Scene& s) { s.in_hand(); }, 1},
      {312, "from the graveyard with 500 life points", [](Scene& s) { s.in_graveyard(); s.board.life(0, 500); }, 0},
      {312, "with 501", [](Scene& s) { s.in_graveyard(); s.board.life(0, 501); }, 2},
      {320, "played", [](Scene& s) { s.in_hand(); s.board.life(0, 100); }, 1},
      {424, "from the hand", [](Scene& s) { s.in_hand(); }, 1},
      {424, "face up on the field", [](Scene& s) { s.self(); }, 0},
      {742, "once per turn", [](Scene& s) { s.self().use(); }, 1},
      {742, "used", [](Scene& s) { s.self().used(); }, 0},
      {1040, "always", [](Scene& s) { s.in_hand(); }, 1},
      {1246, "always", [](Scene& s) { s.in_hand(); }, 2},
      {1543, "never", [](Scene& s) { s.in_hand(); }, 0},
      {579, "its standby phase", [](Scene& s) { s.self().use().turn(0, PHASE_STANDBY); }, 1},
      {579, "the opponent's standby phase", [](Scene& s) { s.self().use().turn(1, PHASE_STANDBY); }, 0},
      {579, "its main phase", [](Scene& s) { s.self().use(); }, 0},
      {640, "main phase", [](Scene& s) { s.self(); }, 1},
      {640, "battle phase", [](Scene& s) { s.self().turn(0, PHASE_BATTLE); }, 0},
      {730, "nothing attached, a spell zone free", [](Scene& s) { s.self().use(); }, 1},
      {730, "a partner attached", [](Scene& s) { s.self().use(); s.board.link(0, 0, make_zone_ref(0, 5), LINK_PARTNER); }, 0},
      {1334, "no spell zone free", [](Scene& s) { s.self().use(); s.fill_spell_zones(0); }, 0},
      {731, "from the hand", [](Scene& s) { s.in_hand(); }, 0},
      {731, "outside its standby phase", [](Scene& s) { s.self(); }, 1},
      {731, "its standby phase: tributes itself", [](Scene& s) { s.self().used().turn(0, PHASE_STANDBY); }, 1},
      {731, "its standby phase, already used", [](Scene& s) { s.self().use().turn(0, PHASE_STANDBY); }, 0},
      {731, "its standby phase, no tributes", [](Scene& s) { s.self().used().turn(0, PHASE_STANDBY); s.board.spell(1, 5, 1418); }, 0},
      {762, "from the graveyard", [](Scene& s) { s.in_graveyard(); }, 1},
      {762, "on the field", [](Scene& s) { s.self(); }, 1},
      {762, "gone from its zone", [](Scene& s) { s.self(); zone_clear(s.duel, 0, 0); }, 0},
      {1220, "main phase 1", [](Scene& s) { s.in_hand(); }, 1},
      {1220, "main phase 2", [](Scene& s) { s.in_hand().turn(0, PHASE_MAIN2); }, 0},
      {1312, "main phase 1", [](Scene& s) { s.in_hand(); }, 1},
      {1312, "locked", [](Scene& s) { s.in_hand().status(0, turn_status::kActedInMainPhase1); }, 0},
      {1423, "its field", [](Scene& s) { s.in_hand(); s.board.field_code_of(333); }, 1},
      {1423, "no field", [](Scene& s) { s.in_hand(); }, 0},
      {1425, "a summon answered", [](Scene& s) { s.self(5, Pos::Attack, Face::Down).trigger(TRIG_NORMAL_SUMMONED, 0); }, 1},
      {1425, "an attack answered", [](Scene& s) { s.self(5, Pos::Attack, Face::Down).trigger(TRIG_ATTACK_DECLARED, 0); }, 0},
      {1547, "its field effect with a fusion at hand",
       [](Scene& s) { s.self(10); s.board.extra(0, {14}).hand(0, {141, 292}); }, 1},
      {1547, "its field effect without materials", [](Scene& s) { s.self(10); s.board.extra(0, {14}).hand(0, {141}); }, 0},
      {1547, "played", [](Scene& s) { s.in_hand(); }, 1},
  });
}

TEST(ConditionFamilies, LifePoints) {
  expect_cases({
      {401, "1000 life points and a card to fetch", [](Scene& s) { s.self(); s.board.life(0, 1000).grave(0, {1003}); }, 1},
      {401, "999", [](Scene& s) { s.self(); s.board.life(0, 999).grave(0, {1003}); }, 0},
      {401, "nothing to fetch", [](Scene& s) { s.self(); s.board.grave(0, {1027}); }, 0},
      {419, "more than 5000 and an extra deck", [](Scene& s) { s.self(); s.board.life(0, 5001).extra(0, {14}); }, 1},
      {419, "5000", [](Scene& s) { s.self(); s.board.life(0, 5000).extra(0, {14}); }, 0},
      {419, "no special summons", [](Scene& s) { s.self().status(0, turn_status::kCannotSpecialSummon); s.board.extra(0, {14}); }, 0},
      {489, "2001", [](Scene& s) { s.self(); s.board.life(0, 2001); }, 1},
      {489, "2000", [](Scene& s) { s.self(); s.board.life(0, 2000); }, 0},
      {505, "an extra deck", [](Scene& s) { s.self(); s.board.extra(0, {14}); }, 1},
      {505, "none", [](Scene& s) { s.self(); }, 0},
      {552, "the opponent has room", [](Scene& s) { s.self(); }, 1},
      {552, "the opponent's zones full", [](Scene& s) { s.self(); s.fill_monster_zones(1); }, 0},
      {954, "1001", [](Scene& s) { s.in_hand(); s.board.life(0, 1001); }, 1},
      {954, "1000", [](Scene& s) { s.in_hand(); s.board.life(0, 1000); }, 0},
      {1070, "the opponent holds a card", [](Scene& s) { s.in_hand(); s.board.hand(1, {1}); }, 1},
      {1071, "his hand is empty", [](Scene& s) { s.in_hand(); }, 0},
      {1070, "1000 life points", [](Scene& s) { s.in_hand(); s.board.life(0, 1000).hand(1, {1}); }, 0},
      {1160, "801 and a monster to bring back", [](Scene& s) { s.in_hand(); s.board.life(0, 801).grave(0, {1}); }, 1},
      {1160, "800", [](Scene& s) { s.in_hand(); s.board.life(0, 800).grave(0, {1}); }, 0},
      {1160, "no monster in the graveyard", [](Scene& s) { s.in_hand(); s.board.grave(0, {1027}); }, 0},
      {1161, "set", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); }, 1},
      {1161, "in the opponent's standby phase", [](Scene& s) { s.self().turn(1, PHASE_STANDBY); s.board.hand(1, {1}); }, 1},
      {1161, "in its own standby phase", [](Scene& s) { s.self().turn(0, PHASE_STANDBY); s.board.hand(0, {1}); }, 0},
      {1161, "the opponent holds nothing", [](Scene& s) { s.self().turn(1, PHASE_STANDBY); }, 0},
      {1183, "a face-down card of the opponent", [](Scene& s) { s.self(); s.board.spell(1, 5, 1027, Face::Down); }, 1},
      {1183, "face up", [](Scene& s) { s.self(); s.board.spell(1, 5, 954); }, 0},
      {1302, "the opponent at 3000", [](Scene& s) { s.in_hand(); s.board.life(1, 3000); }, 1},
      {1302, "at 3001", [](Scene& s) { s.in_hand(); s.board.life(1, 3001); }, 0},
      {1405, "destroyed in battle, 1001", [](Scene& s) { s.in_graveyard().trigger(TRIG_BATTLE_DESTROYED, 0); s.board.life(0, 1001); }, 1},
      {1405, "1000", [](Scene& s) { s.in_graveyard().trigger(TRIG_BATTLE_DESTROYED, 0); s.board.life(0, 1000); }, 0},
      {1405, "another trigger", [](Scene& s) { s.in_graveyard().trigger(TRIG_ATTACK_DECLARED, 0); }, 0},
  });
}

TEST(ConditionFamilies, HandAndDeck) {
  const auto marked = [](Scene& s) { s.last_grave(0) |= 1u << 21; };
  expect_cases({
      {170, "a deck", [](Scene& s) { s.self(); s.board.deck(0, {1}); }, 1},
      {170, "no deck", [](Scene& s) { s.self(); }, 0},
      {964, "the opponent holds a card", [](Scene& s) { s.in_hand(); s.board.hand(1, {1}); }, 1},
      {1077, "he holds none", [](Scene& s) { s.in_hand(); }, 0},
      {966, "a knight and card 740 in force", [](Scene& s) { s.in_hand(); s.board.hand(0, {16}).monster(0, 0, 740); }, 1},
      {966, "card 740 absent", [](Scene& s) { s.in_hand(); s.board.hand(0, {16}); }, 0},
      {966, "no knight", [](Scene& s) { s.in_hand(); s.board.hand(0, {1}).monster(0, 0, 740); }, 0},
      {968, "three cards in the deck", [](Scene& s) { s.in_hand(); s.board.deck(0, {1, 2, 3}); }, 1},
      {968, "two", [](Scene& s) { s.in_hand(); s.board.deck(0, {1, 2}); }, 0},
      {1010, "two", [](Scene& s) { s.in_hand(); s.board.deck(0, {1, 2}); }, 1},
      {1447, "none", [](Scene& s) { s.in_hand(); }, 0},
      {1023, "a card to discard besides itself", [](Scene& s) { s.in_hand(); s.board.hand(0, {1}); }, 1},
      {1023, "only itself", [](Scene& s) { s.in_hand(); }, 0},
      {1023, "set, with a card in the hand", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.hand(0, {1}); }, 1},
      {1025, "a monster in the hand", [](Scene& s) { s.in_hand(); s.board.hand(0, {1}); }, 1},
      {1025, "no monster", [](Scene& s) { s.in_hand(); s.board.hand(0, {1027}); }, 0},
      {1067, "five cards and a monster to clear",
       [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2, 3, 4, 5}).monster(1, 0, 1); }, 1},
      {1067, "an empty field", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2, 3, 4, 5}); }, 0},
      {1067, "four cards", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2, 3, 4}).spell(1, 5, 1027); }, 0},
      {1072, "two cards to discard", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2}); }, 1},
      {1072, "card 1151 in force", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2}).spell(1, 5, 1151); }, 0},
      {1205, "a card each besides itself", [](Scene& s) { s.in_hand(); s.board.hand(0, {1}).hand(1, {1}); }, 1},
      {1205, "only itself", [](Scene& s) { s.in_hand(); s.board.hand(1, {1}); }, 0},
      {1221, "the deck covers the hand", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2}).deck(0, {1, 2}); }, 1},
      {1221, "it does not", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 2}).deck(0, {1}); }, 0},
      {1257, "card 1258 in the deck", [](Scene& s) { s.self(); s.board.deck(0, {1258}); }, 1},
      {1257, "not", [](Scene& s) { s.self(); s.board.deck(0, {1}); }, 0},
      {1303, "6 against 2 with a deck of 3",
       [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.hand(1, {1, 1, 1, 1, 1, 1}).hand(0, {1, 2}).deck(0, {1, 2, 3}); }, 1},
      {1303, "a deck of 2",
       [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.hand(1, {1, 1, 1, 1, 1, 1}).hand(0, {1, 2}).deck(0, {1, 2}); }, 0},
      {1316, "a monster and a hand of his own", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).hand(0, {2}); }, 1},
      {1316, "a card of the opponent's in his hand",
       [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); hand_add(s.duel, 0, s.board.card(2, 1)); }, 0},
      {1316, "no monster", [](Scene& s) { s.in_hand(); }, 0},
      {1324, "a spell in the hand", [](Scene& s) { s.self(); s.board.hand(0, {1027}); }, 2},
      {1324, "none, its field effect", [](Scene& s) { s.self(); }, 0},
      {1324, "none, set", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 1},
      {1414, "a monster and two spells besides itself", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 1027, 1003}); }, 1},
      {1414, "one spell besides itself", [](Scene& s) { s.in_hand(); s.board.hand(0, {1, 1027}); }, 0},
      {1421, "the end phase with a monster destroyed in battle",
       [&](Scene& s) { s.in_hand().turn(0, PHASE_END); s.board.grave(0, {1}); marked(s); }, 1},
      {1421, "the end phase without", [](Scene& s) { s.in_hand().turn(0, PHASE_END); s.board.grave(0, {1}); }, 0},
      {1421, "a monster to discard", [](Scene& s) { s.in_hand(); s.board.hand(0, {1}); }, 1},
      {1421, "card 1107 in force", [](Scene& s) { s.in_hand(); s.board.hand(0, {1}).monster(1, 0, 1107); }, 0},
      {1429, "its field effect with a deck", [](Scene& s) { s.self(); s.board.deck(0, {1}); }, 1},
      {1429, "its field effect without", [](Scene& s) { s.self(); }, 0},
      {1429, "played", [](Scene& s) { s.in_hand(); }, 1},
      {1435, "three in the deck", [](Scene& s) { s.self(); s.board.deck(0, {1, 2, 3}); }, 1},
      {1435, "two", [](Scene& s) { s.self(); s.board.deck(0, {1, 2}); }, 0},
      {1436, "two in the hand", [](Scene& s) { s.self(); s.board.hand(0, {1, 2}); }, 1},
      {1436, "one", [](Scene& s) { s.self(); s.board.hand(0, {1}); }, 0},
      {1510, "a card to discard", [](Scene& s) { s.self(); s.board.hand(0, {1}); }, 1},
      {1510, "none", [](Scene& s) { s.self(); }, 0},
      {1510, "card 1107 in force", [](Scene& s) { s.self(); s.board.hand(0, {1}).monster(1, 0, 1107); }, 0},
  });
}

TEST(ConditionFamilies, Tributes) {
  // Card 657 binds the monster at (0, 0).
  const auto bound = [](Scene& s) {
    s.self().use();
    s.board.spell(0, 5, 657).equip(0, 0, 0, 5);
  };
  expect_cases({
      {81, "bound, card 741 in the deck", [&](Scene& s) { bound(s); s.board.deck(0, {741}); }, 1},
      {81, "card 741 not in the deck", [&](Scene& s) { bound(s); s.board.deck(0, {391}); }, 0},
      {390, "bound, card 391 in the deck", [&](Scene& s) { bound(s); s.board.deck(0, {391}); }, 1},
      {390, "not bound", [](Scene& s) { s.self(); s.board.deck(0, {391}); }, 0},
      {81, "from the graveyard", [&](Scene& s) { bound(s); s.board.deck(0, {741}); s.kind(SOURCE_OFF_FIELD); }, 0},
      {88, "a tribute", [](Scene& s) { s.self(); }, 1},
      {511, "no tributes allowed", [](Scene& s) { s.self(); s.board.spell(1, 5, 1418); }, 0},
      {261, "another monster", [](Scene& s) { s.self(); s.board.monster(0, 1, 1); }, 1},
      {261, "only itself", [](Scene& s) { s.self(); }, 0},
      {416, "two weak monsters in its standby phase",
       [](Scene& s) { s.self().turn(0, PHASE_STANDBY); s.board.monster(1, 0, 1).monster(1, 1, 3); }, 1},
      {416, "one", [](Scene& s) { s.self().turn(0, PHASE_STANDBY); s.board.monster(1, 0, 1).monster(1, 1, 2); }, 0},
      {416, "main phase", [](Scene& s) { s.self(); s.board.monster(1, 0, 1).monster(1, 1, 3); }, 0},
      {651, "its holder and card 368 in the deck",
       [](Scene& s) { s.self(5); s.board.monster(0, 0, 1).equip(0, 0, 0, 5).deck(0, {368}); }, 2},
      {651, "no card 368", [](Scene& s) { s.self(5); s.board.monster(0, 0, 1).equip(0, 0, 0, 5); }, 0},
      {651, "held by no monster", [](Scene& s) { s.self(5); s.board.deck(0, {368}); }, 0},
      {651, "played", [](Scene& s) { s.in_hand(); }, 1},
      {845, "two zones and the three in the graveyard", [](Scene& s) { s.self(); s.board.grave(0, {737, 756, 800}); }, 2},
      {845, "card 800 missing", [](Scene& s) { s.self(); s.board.grave(0, {737, 756}); }, 0},
      {845, "one free zone", [](Scene& s) { s.self(); s.board.grave(0, {737, 756, 800}); s.board.monster(0, 1, 1).monster(0, 2, 1).monster(0, 3, 1); }, 0},
      {1017, "a monster to summon in main phase 1", [](Scene& s) { s.self(); s.board.hand(0, {1}); }, 2},
      {1017, "in the opponent's battle phase", [](Scene& s) { s.self().turn(1, PHASE_BATTLE); s.board.hand(0, {1}); }, 2},
      {1017, "nothing to summon, its field effect", [](Scene& s) { s.self(); s.board.hand(0, {1027}); }, 0},
      {1017, "nothing to summon, set", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 1},
      {1059, "both players have a monster", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(1, 0, 1); }, 1},
      {1059, "only one", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); }, 0},
      {1430, "tributes itself", [](Scene& s) { s.self(); }, 1},
      {1433, "no tributes allowed", [](Scene& s) { s.self(); s.board.spell(1, 5, 1418); }, 0},
      {1444, "from the graveyard in a later turn",
       [](Scene& s) { s.in_graveyard().player_link(0, 1444); s.board.grave(0, {1}); s.last_grave(0) |= 1u << 21; }, 1},
      {1444, "without its player link",
       [](Scene& s) { s.in_graveyard(); s.board.grave(0, {1}); s.last_grave(0) |= 1u << 21; }, 0},
      {1444, "in the opponent's turn",
       [](Scene& s) { s.in_graveyard().player_link(0, 1444).turn(1, PHASE_MAIN1); s.board.grave(0, {1}); s.last_grave(0) |= 1u << 21; }, 0},
      {1432, "two tributes", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(0, 1, 1); }, 1},
      {1442, "one", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); }, 0},
      {1512, "another monster and an extra deck", [](Scene& s) { s.self(); s.board.monster(0, 1, 1).extra(0, {14}); }, 1},
      {1512, "only itself", [](Scene& s) { s.self(); s.board.extra(0, {14}); }, 0},
  });
}

// Card 845 of the opponent's side, which player 0 may tribute (card 1220),
// activated by player 0: his own zones must hold all three monsters.
TEST(ConditionFamilies, TributeOfTheOpponentsMonsterNeedsThreeZones) {
  for (int own_monsters : {2, 3}) {
    SCOPED_TRACE(own_monsters);
    Scene s(845);
    s.self(0, Pos::Attack, Face::Up, 1).acted_by_other();
    s.board.card_link(1, 0, 1220, LINK_LINGERING, 0);
    s.board.grave(0, {737, 756, 800});
    for (int zone = 0; zone < own_monsters; ++zone) s.board.monster(0, zone, 1);
    EXPECT_EQ(s.ask(), own_monsters == 2 ? 2 : 0);
  }
}

TEST(ConditionFamilies, SummonsAndCandidates) {
  const auto removed_face_up = [](Scene& s, int count) {
    for (int i = 0; i < count; ++i) s.board.removed(0, 1);
  };
  expect_cases({
      {101, "a trap in the graveyard", [](Scene& s) { s.self(); s.board.grave(0, {1303}); }, 1},
      {101, "none", [](Scene& s) { s.self(); s.board.grave(0, {1027}); }, 0},
      {1328, "card 762 in the deck", [](Scene& s) { s.self(); s.board.deck(0, {762}); }, 1},
      {1524, "two cards sent to the graveyard",
       [](Scene& s) { s.self(); s.board.grave(0, {1}); s.last_grave(0) |= card_word_bits::kLeftToGrave; s.board.grave(0, {2}); s.last_grave(0) |= card_word_bits::kLeftToGrave; }, 1},
      {1524, "one", [](Scene& s) { s.self(); s.board.grave(0, {1, 2}); s.last_grave(0) |= card_word_bits::kLeftToGrave; }, 0},
      {1081, "five cards in the deck", [](Scene& s) { s.in_hand(); s.board.deck(0, {1, 2, 3, 4, 5}); }, 1},
      {1081, "four", [](Scene& s) { s.in_hand(); s.board.deck(0, {1, 2, 3, 4}); }, 0},
      {317, "card 61 face up", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 61); }, 1},
      {317, "face down", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 61, Pos::Defence, Face::Down); }, 0},
      {669, "a ritual", [](Scene& s) { s.self(); s.board.hand(0, {363, 30}); }, 1},
      {669, "levels short", [](Scene& s) { s.self(); s.board.hand(0, {363, 9}); }, 0},
      {945, "the opponent's battle phase",
       [](Scene& s) { s.self(5, Pos::Attack, Face::Down).turn(1, PHASE_BATTLE); s.board.deck(0, {1027, 1303}); }, 1},
      {945, "its own turn", [](Scene& s) { s.self(5, Pos::Attack, Face::Down).turn(0, PHASE_BATTLE); s.board.deck(0, {1027, 1303}); }, 0},
      {945, "one decoy", [](Scene& s) { s.self(5, Pos::Attack, Face::Down).turn(1, PHASE_BATTLE); s.board.deck(0, {1027, 1}); }, 0},
      {1003, "a fusion at hand", [](Scene& s) { s.in_hand(); s.board.extra(0, {14}).hand(0, {141, 292}); }, 1},
      {1034, "a material missing", [](Scene& s) { s.in_hand(); s.board.extra(0, {14}).hand(0, {141}); }, 0},
      {1008, "a monster in a graveyard", [](Scene& s) { s.in_hand(); s.board.grave(1, {1}); }, 1},
      {1008, "card 1026 in force", [](Scene& s) { s.in_hand(); s.board.grave(1, {1}).spell(1, 5, 1026); }, 0},
      {1011, "a monster in the opponent's graveyard", [](Scene& s) { s.in_hand(); s.board.grave(1, {1}); }, 1},
      {1011, "the opponent keeps his graveyard", [](Scene& s) { s.in_hand(); s.board.grave(1, {1}).monster(1, 0, 1511); }, 0},
      {1011, "with a card-1551 link: his own monster", [](Scene& s) { s.in_hand().player_link(0, 1551); s.board.monster(0, 0, 1); }, 1},
      {1511, "nothing to take", [](Scene& s) { s.self(); s.board.grave(0, {1}); }, 0},
      {1024, "a card in a graveyard", [](Scene& s) { s.in_hand(); s.board.grave(0, {1027}); }, 1},
      {1024, "none", [](Scene& s) { s.in_hand(); }, 0},
      {1054, "from the deck in a turn a monster went to the graveyard",
       [](Scene& s) { s.kind(SOURCE_OFF_FIELD).player_link(0, 1054).status(0, turn_status::kMonsterSentToGraveThisTurn); s.board.deck(0, {1}); }, 1},
      {1054, "no monster went there", [](Scene& s) { s.kind(SOURCE_OFF_FIELD).player_link(0, 1054); s.board.deck(0, {1}); }, 0},
      {1054, "played", [](Scene& s) { s.in_hand(); }, 1},
      {1095, "a monster to bring back", [](Scene& s) { s.in_hand(); s.board.grave(0, {1}); }, 1},
      {1095, "no zone", [](Scene& s) { s.in_hand(); s.board.grave(0, {1}); s.fill_monster_zones(0); }, 0},
      {1241, "card 746 in the graveyard", [](Scene& s) { s.in_graveyard(); s.board.grave(0, {746}); }, 1},
      {1108, "may summon", [](Scene& s) { s.in_graveyard(); }, 1},
      {1123, "may not", [](Scene& s) { s.in_graveyard().status(0, turn_status::kCannotSpecialSummon); }, 0},
      {1147, "five monsters in the graveyard", [](Scene& s) { s.in_hand(); s.board.grave(0, {1, 2, 3, 1, 2}); }, 1},
      {1147, "four", [](Scene& s) { s.in_hand(); s.board.grave(0, {1, 2, 3, 1}); }, 0},
      {1159, "a monster for each", [](Scene& s) { s.in_hand(); s.board.grave(0, {1}).grave(1, {2}); }, 1},
      {1159, "none for the opponent", [](Scene& s) { s.in_hand(); s.board.grave(0, {1}); }, 0},
      {1212, "card 34 in the deck", [](Scene& s) { s.in_hand(); s.board.deck(0, {34}); }, 1},
      {1212, "one summon only this turn", [](Scene& s) { s.in_hand().status(0, turn_status::kSummonedThisTurn); s.board.deck(0, {34}); }, 0},
      {1232, "may summon", [](Scene& s) { s.in_hand(); }, 1},
      {1318, "card 1418 in force", [](Scene& s) { s.in_hand(); s.board.spell(1, 5, 1418); }, 0},
      {1245, "four free zones", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); }, 1},
      {1902, "three", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(0, 1, 1); }, 0},
      {1340, "its link names a monster in the graveyard",
       [](Scene& s) { s.in_hand(); s.board.grave(0, {1}); s.player_link(0, 1340, card_word_handle(s.last_grave(0))); }, 1},
      {1340, "the monster left the graveyard",
       [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); s.player_link(0, 1340, s.handle_at(0, 0)); }, 0},
      {1513, "once per turn", [](Scene& s) { s.self().use(); s.board.grave(0, {1}); }, 1},
      {1513, "used", [](Scene& s) { s.self().used(); s.board.grave(0, {1}); }, 0},
      {1514, "from its graveyard", [](Scene& s) { s.in_graveyard(); }, 1},
      {1514, "no spell zone free", [](Scene& s) { s.in_graveyard(); s.fill_spell_zones(0); }, 0},
      {1514, "on the field", [](Scene& s) { s.self(); }, 0},
      {1520, "a monster in the opponent's graveyard", [](Scene& s) { s.self(); s.board.grave(1, {1}); }, 1},
      {1520, "none", [](Scene& s) { s.self(); s.board.grave(0, {1}); }, 0},
      {1532, "a level within the graveyard's monsters",
       [](Scene& s) { s.self(); s.board.grave(0, {1, 2}).monster(1, 0, 1); }, 2},
      {1532, "too few, its field effect", [](Scene& s) { s.self(); s.board.grave(0, {1}).monster(1, 0, 1); }, 0},
      {1532, "empty graveyard, set", [](Scene& s) { s.self(0, Pos::Defence, Face::Down); }, 3},
      {1532, "empty graveyard, from the graveyard", [](Scene& s) { s.kind(SOURCE_OFF_FIELD); }, 3},
      {1532, "the opponent keeps his graveyard", [](Scene& s) { s.self(); s.board.monster(1, 0, 1511); }, 0},
      {1549, "five monsters removed face up", [&](Scene& s) { s.in_hand(); removed_face_up(s, 5); }, 1},
      {1549, "card 1107 in force", [&](Scene& s) { s.in_hand(); removed_face_up(s, 5); s.board.monster(1, 0, 1107); }, 0},
  });
}

// Card 950 answers the one monster destroyed in battle and sent to the
// graveyard.
TEST(ConditionFamilies, TheOneMonsterDestroyedInBattle) {
  for (int destroyed : {1, 2}) {
    SCOPED_TRACE(destroyed);
    Scene s(950);
    s.self(5, Pos::Attack, Face::Down);
    s.board.grave(1, {1});
    const u32 data = card_word_handle(s.last_grave(1)) | 1u << leave_word::kPlayerShift | leave_word::kDestroyed |
                     leave_word::kBattle | static_cast<u32>(LOC_GRAVEYARD) << leave_word::kDestinationShift;
    s.trigger(TRIG_BATTLE_DESTROYED, data);
    TriggerList& t = s.duel.rec.triggers;
    for (int i = 0; i < destroyed; ++i) {
      t.types[static_cast<std::size_t>(i)] = TRIG_BATTLE_DESTROYED;
      t.data[static_cast<std::size_t>(i)] = data;
    }
    t.header = static_cast<u16>(destroyed << trigger_list_bits::kCountShift);
    EXPECT_EQ(s.ask(), destroyed == 1 ? 1 : 0);
  }
}

TEST(ConditionFamilies, Board) {
  expect_cases({
      {349, "a face-down monster of the opponent", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1, Pos::Defence, Face::Down); }, 1},
      {349, "face up", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 0},
      {582, "card 347 face up on his side", [](Scene& s) { s.in_hand(); s.board.spell(1, 5, 347); }, 1},
      {582, "set", [](Scene& s) { s.in_hand(); s.board.spell(1, 5, 347, Face::Down); }, 0},
      {585, "two set cards", [](Scene& s) { s.self(); s.board.spell(0, 5, 1027, Face::Down).spell(1, 5, 1303, Face::Down); }, 1},
      {585, "one", [](Scene& s) { s.self(); s.board.spell(1, 5, 1303, Face::Down).spell(1, 6, 954); }, 0},
      {671, "a card in his spell zones", [](Scene& s) { s.in_hand(); s.board.spell(1, 10, 333); }, 1},
      {671, "none", [](Scene& s) { s.in_hand(); s.board.spell(0, 5, 954); }, 0},
      {1005, "two of his and one of theirs", [](Scene& s) { s.self(); s.board.monster(0, 0, 1).monster(0, 1, 1).monster(1, 0, 1); }, 2},
      {1005, "one of his", [](Scene& s) { s.self(); s.board.monster(0, 0, 1).monster(1, 0, 1).monster(1, 1, 1); }, 0},
      {1213, "one of each", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(1, 0, 1); }, 2},
      {1213, "only his", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(0, 1, 1); }, 0},
      {1027, "a monster to take", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 1},
      {1068, "no zone for it", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); s.fill_monster_zones(0); }, 0},
      {1064, "the standby phase", [](Scene& s) { s.self().turn(1, PHASE_STANDBY); s.board.monster(1, 0, 1); }, 1},
      {1064, "no monster", [](Scene& s) { s.self().turn(1, PHASE_STANDBY); }, 0},
      {1064, "main phase", [](Scene& s) { s.self(); s.board.monster(1, 0, 1); }, 0},
      {1091, "a spell in his graveyard", [](Scene& s) { s.self(); s.board.grave(1, {1027}); }, 1},
      {1091, "only in the own", [](Scene& s) { s.self(); s.board.grave(0, {1027}); }, 0},
      {1097, "a face-up monster", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 1},
      {1097, "face down only", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1, Pos::Defence, Face::Down); }, 0},
      {1150, "set in defence position", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1, Pos::Defence, Face::Down); }, 1},
      {1150, "a face-up effect monster", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 21); }, 1},
      {1150, "a face-up normal monster", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 0},
      {1181, "two face up", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(1, 0, 1); }, 1},
      {1181, "one", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1).monster(1, 0, 1, Pos::Defence, Face::Down); }, 0},
      {1203, "his own face up", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); }, 1},
      {1203, "only the opponent's", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 0},
      {1204, "the opponent's face up", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 1},
      {1204, "only his own", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 1); }, 0},
      {1211, "card 34 on his side", [](Scene& s) { s.in_hand(); s.board.monster(0, 0, 34).monster(1, 0, 1); }, 1},
      {1211, "on the opponent's", [](Scene& s) { s.in_hand(); s.board.monster(1, 1, 34).monster(1, 0, 1); }, 0},
      {1248, "main phase 1", [](Scene& s) { s.in_hand(); s.board.monster(1, 0, 1); }, 1},
      {1248, "main phase 2", [](Scene& s) { s.in_hand().turn(0, PHASE_MAIN2); s.board.monster(1, 0, 1); }, 0},
      {1320, "two free zones", [](Scene& s) { s.in_hand(); s.fill_monster_zones(0); s.board.monster(1, 0, 1).monster(1, 1, 1).monster(1, 2, 1); }, 1},
      {1320, "one", [](Scene& s) { s.in_hand(); s.fill_monster_zones(0); s.board.monster(1, 0, 1).monster(1, 1, 1).monster(1, 2, 1).monster(1, 3, 1); }, 0},
      {1521, "two cards in the spell zones", [](Scene& s) { s.self(); s.board.spell(0, 5, 954).spell(1, 5, 1027, Face::Down); }, 1},
      {1521, "one", [](Scene& s) { s.self(); s.board.spell(1, 5, 1027, Face::Down); }, 0},
      {1527, "an equip card", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.spell(1, 6, 300); }, 1},
      {1527, "a set one", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.spell(1, 6, 300, Face::Down); }, 0},
      {1534, "a monster in his graveyard", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.grave(0, {1}); }, 1},
      {1534, "none", [](Scene& s) { s.self(5, Pos::Attack, Face::Down); s.board.grave(1, {1}); }, 0},
  });
}

// Data of a card placed: handle, player, zone, position.
u32 placed(Scene& s, int player, int zone) {
  const ZoneRecord& z = zone_record(s.duel, player, zone);
  return make_card_place_word(card_word_handle(z.card), player, zone, record_defence(z), record_face_up(z));
}

// A leave word for the last graveyard card of `owner` that left (player, zone).
u32 left(Scene& s, int owner, int player, int zone, int cause_side, int destination) {
  return card_word_handle(s.last_grave(owner)) | static_cast<u32>(player) << leave_word::kPlayerShift |
         static_cast<u32>(zone) << leave_word::kZoneShift | static_cast<u32>(cause_side) << leave_word::kCauseSideShift |
         static_cast<u32>(destination) << leave_word::kDestinationShift;
}

TEST(ConditionFamilies, AnsweredTriggersAndBattle) {
  const auto set_trap = [](Scene& s) { s.self(5, Pos::Attack, Face::Down); };
  expect_cases({
      {57, "the opponent's damage calculation", [](Scene& s) { s.in_hand().turn(1, PHASE_BATTLE).trigger(TRIG_DAMAGE_CALC, 0); }, 1},
      {1901, "its own", [](Scene& s) { s.in_hand().turn(0, PHASE_BATTLE).trigger(TRIG_DAMAGE_CALC, 0); }, 0},
      {370, "attacked itself",
       [](Scene& s) { s.self().use().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 0); s.board.monster(1, 2, 1); }, 1},
      {371, "another monster attacked",
       [](Scene& s) { s.self().use().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 1); s.board.monster(1, 2, 1).monster(0, 1, 1); }, 0},
      {372, "used", [](Scene& s) { s.self().used().trigger(TRIG_DAMAGE_CALC, 0).battle(1, 2, 0, 0); s.board.monster(1, 2, 1); }, 0},
      {650, "an attacker in attack position", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1); s.attack(1, 0, 0, 0); }, 2},
      {650, "otherwise", [&](Scene& s) { set_trap(s); }, 1},
      {650, "from the hand", [](Scene& s) { s.in_hand(); }, 0},
      {680, "a summon with DEF 250", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 3); s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0)); }, 1},
      {680, "DEF 800", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 2); s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0)); }, 0},
      {681, "a flip summon with ATK 300", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 3); s.trigger(TRIG_FLIP_SUMMONED, placed(s, 1, 0)); }, 1},
      {681, "a special summon", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 3); s.trigger(TRIG_SPECIAL_SUMMONED, placed(s, 1, 0)); }, 0},
      {1002, "ATK 1350", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 2); s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0)); }, 1},
      {1002, "his own summon", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 2); s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 0, 0)); }, 0},
      {685, "a face-up attack-position monster", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1).monster(1, 0, 1); s.attack(1, 0, 0, 0); }, 1},
      {685, "only in defence", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1, Pos::Defence).monster(1, 0, 1); s.attack(1, 0, 0, 0); }, 0},
      {990, "a monster and a zone", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1).monster(1, 0, 1); s.attack(1, 0, 0, 0); }, 1},
      {990, "no monster", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1); s.attack(1, 0, 0, 5); }, 0},
      {1056, "a monster in attack position", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1, Pos::Attack, Face::Down); s.attack(1, 0, 0, 0); }, 1},
      {1056, "his own attack", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.attack(0, 0, 1, 0); }, 0},
      {735, "in defence at the damage step", [](Scene& s) { s.self(0, Pos::Defence).attack(1, 0, 0, 0, TRIG_DAMAGE_STEP); }, 1},
      {1170, "in attack position", [](Scene& s) { s.self().attack(1, 0, 0, 0, TRIG_DAMAGE_STEP); }, 0},
      {960, "the opponent's attacker", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1); s.trigger(TRIG_ATTACK_DECLARED, 0).battle(1, 0, 0, 0); }, 1},
      {1214, "his own attacker", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.trigger(TRIG_ATTACK_DECLARED, 0).battle(0, 0, 1, 0); }, 0},
      {969, "a summon with ATK 1350", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 2); s.trigger(TRIG_SPECIAL_SUMMONED, placed(s, 0, 0)); }, 2},
      {969, "ATK 2250", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 30); s.trigger(TRIG_NORMAL_SUMMONED, placed(s, 1, 0)); }, 0},
      {1028, "a summon", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1); s.trigger(TRIG_SUMMON_RESPONSE, placed(s, 1, 0)); }, 1},
      {1028, "a spell activated", [&](Scene& s) { set_trap(s); s.answering(1027, 1, 5); }, 1},
      {1028, "a monster's effect", [&](Scene& s) { set_trap(s); s.answering(1405, 1, 0, SOURCE_ON_FIELD); }, 0},
      {1031, "a summon and a tribute", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1).monster(1, 0, 1); s.trigger(TRIG_OWN_SUMMON_RESPONSE, placed(s, 1, 0)); }, 1},
      {1031, "no tribute", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1); s.trigger(TRIG_OWN_SUMMON_RESPONSE, placed(s, 1, 0)); }, 0},
      {1134, "the opponent sent his spell away",
       [&](Scene& s) { set_trap(s); s.board.grave(0, {1027}); s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD)); }, 1},
      {1134, "a trap", [&](Scene& s) { set_trap(s); s.board.grave(0, {1303}); s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD)); }, 0},
      {1134, "by his own hand", [&](Scene& s) { set_trap(s); s.board.grave(0, {1027}); s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 0, LOC_GRAVEYARD)); }, 0},
      {1135, "a trap", [&](Scene& s) { set_trap(s); s.board.grave(0, {1303}); s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 6, 1, LOC_GRAVEYARD)); }, 1},
      {1149, "a monster returned to the hand",
       [&](Scene& s) { set_trap(s); s.board.grave(0, {1}); s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 0, 1, LOC_HAND)); }, 1},
      {1149, "to the graveyard", [&](Scene& s) { set_trap(s); s.board.grave(0, {1}); s.trigger(TRIG_LEFT_FIELD, left(s, 0, 0, 0, 1, LOC_GRAVEYARD)); }, 0},
      {1136, "an equip", [&](Scene& s) { set_trap(s); s.trigger(TRIG_EQUIPPED, 0); }, 1},
      {1136, "a draw", [&](Scene& s) { set_trap(s); s.trigger(TRIG_DRAWN, 1); }, 0},
      {1137, "a field spell", [&](Scene& s) { set_trap(s); s.answering(333, 1, 10); }, 1},
      {1137, "a plain spell", [&](Scene& s) { set_trap(s); s.answering(1027, 1, 5); }, 0},
      {1138, "a continuous spell", [&](Scene& s) { set_trap(s); s.answering(954, 1, 5); }, 1},
      {1139, "a continuous trap", [&](Scene& s) { set_trap(s); s.answering(348, 1, 5); }, 1},
      {1139, "a continuous spell", [&](Scene& s) { set_trap(s); s.answering(954, 1, 5); }, 0},
      {1140, "battle damage to him", [&](Scene& s) { set_trap(s); s.trigger(TRIG_BATTLE_DAMAGE, 500u); }, 1},
      {1304, "effect damage to him", [&](Scene& s) { set_trap(s); s.trigger(TRIG_EFFECT_DAMAGE, 500u); }, 1},
      {1140, "battle damage to the opponent", [&](Scene& s) { set_trap(s); s.trigger(TRIG_BATTLE_DAMAGE, 1u << 24 | 500u); }, 0},
      {1141, "the opponent draws", [&](Scene& s) { set_trap(s); s.trigger(TRIG_DRAWN, 1); }, 1},
      {1141, "in his draw phase", [&](Scene& s) { set_trap(s); s.turn(1, PHASE_DRAW).trigger(TRIG_DRAWN, 1); }, 0},
      {1142, "he discards", [&](Scene& s) { set_trap(s); s.trigger(TRIG_DISCARDED, 0); }, 1},
      {1142, "the opponent discards", [&](Scene& s) { set_trap(s); s.trigger(TRIG_DISCARDED, 1); }, 0},
      {1179, "a direct hit", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.trigger(TRIG_BATTLE_DAMAGE, 1u << 24 | 650u).battle(0, 0, 1, 0, true); }, 1},
      {1179, "no damage", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.trigger(TRIG_BATTLE_DAMAGE, 1u << 24).battle(0, 0, 1, 0, true); }, 0},
      {1301, "his monster to the graveyard", [&](Scene& s) { set_trap(s); s.board.grave(0, {1}); s.trigger(TRIG_BATTLE_DESTROYED, left(s, 0, 0, 0, 1, LOC_GRAVEYARD)); }, 1},
      {1301, "the opponent's monster", [&](Scene& s) { set_trap(s); s.board.grave(1, {1}); s.trigger(TRIG_LEFT_FIELD, left(s, 1, 0, 0, 0, LOC_GRAVEYARD)); }, 0},
      {1317, "a spell aimed at one of two monsters",
       [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1).monster(0, 1, 2); s.answering(1023, 1, 5).below_targets(0, 0); }, 2},
      {1317, "an attack on his only monster", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1).monster(1, 0, 1); s.attack(1, 0, 0, 0); }, 1},
      {1317, "neither", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); }, 0},
      {1325, "a monster set by the opponent",
       [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1, Pos::Defence, Face::Down); s.trigger(TRIG_FACE_DOWN, placed(s, 1, 0)); }, 2},
      {1325, "his own", [&](Scene& s) { set_trap(s); s.board.monster(0, 1, 1, Pos::Defence, Face::Down); s.trigger(TRIG_FACE_DOWN, placed(s, 0, 1)); }, 0},
      {1415, "a face-up attacker", [](Scene& s) { s.self(); s.board.monster(1, 0, 1); s.trigger(TRIG_ATTACK_DECLARED, 0).battle(1, 0, 0, 0); }, 1},
      {1415, "a face-down one", [](Scene& s) { s.self(); s.board.monster(1, 0, 1, Pos::Attack, Face::Down); s.trigger(TRIG_DAMAGE_STEP, 0).battle(1, 0, 0, 0); }, 0},
      {1424, "its field effect on an attack", [](Scene& s) { s.self(); s.attack(1, 0, 0, 0); }, 1},
      {1424, "on his own attack", [](Scene& s) { s.self(); s.attack(0, 0, 1, 0); }, 0},
      {1424, "played", [](Scene& s) { s.in_hand(); }, 1},
      {1428, "an attack on another monster while 1405 stands",
       [](Scene& s) { s.self(); s.board.monster(0, 1, 5).monster(0, 2, 1405); s.attack(1, 0, 0, 1); }, 1},
      {1428, "the attack on 1405 itself", [](Scene& s) { s.self(); s.board.monster(0, 2, 1405); s.attack(1, 0, 0, 2); }, 0},
      {1529, "the opponent attacks", [&](Scene& s) { set_trap(s); s.board.monster(1, 0, 1); s.attack(1, 0, 0, 0); }, 1},
      {1529, "he attacks", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.attack(0, 0, 1, 0); }, 0},
      {1535, "his defender outlasts the attack",
       [](Scene& s) { s.self().turn(1, PHASE_BATTLE).battle(1, 0, 0, 0).trigger(TRIG_DAMAGE_CALC, 2000u << 16 | 1000u); s.duel.rec.battle.sides[1].flags |= 1u << 5; }, 1},
      {1535, "the attack is stronger",
       [](Scene& s) { s.self().turn(1, PHASE_BATTLE).battle(1, 0, 0, 0).trigger(TRIG_DAMAGE_CALC, 1000u << 16 | 2000u); s.duel.rec.battle.sides[1].flags |= 1u << 5; }, 0},
  });
}

TEST(ConditionFamilies, AnswersToAChainLink) {
  const auto set_trap = [](Scene& s) { s.self(5, Pos::Attack, Face::Down); };
  expect_cases({
      {689, "a trap of his aimed at", [&](Scene& s) { set_trap(s); s.board.spell(0, 6, 1303, Face::Down); s.answering(83, 1, 0, SOURCE_ON_FIELD).below_targets(0, 6); }, 1},
      {689, "a spell of his aimed at", [&](Scene& s) { set_trap(s); s.board.spell(0, 6, 1027, Face::Down); s.answering(83, 1, 0, SOURCE_ON_FIELD).below_targets(0, 6); }, 0},
      {689, "a trap in his zones against card 671", [&](Scene& s) { set_trap(s); s.board.spell(0, 7, 1303, Face::Down); s.answering(671, 1, 5); }, 1},
      {689, "only itself against card 671", [&](Scene& s) { set_trap(s); s.answering(671, 1, 5); }, 0},
      {689, "no link", [&](Scene& s) { set_trap(s); }, 0},
      {1019, "the opponent's card 335", [&](Scene& s) { set_trap(s); s.answering(335, 1, 5); }, 1},
      {1019, "another spell", [&](Scene& s) { set_trap(s); s.answering(336, 1, 5); }, 0},
      {1022, "card 336", [&](Scene& s) { set_trap(s); s.answering(336, 1, 5); }, 1},
      {1021, "his own card 1008", [&](Scene& s) { set_trap(s); s.answering(1008, 0, 6); }, 0},
      {1062, "card 671", [&](Scene& s) { set_trap(s); s.answering(671, 1, 5); }, 1},
      {1029, "a spell and a card to discard", [&](Scene& s) { set_trap(s); s.board.hand(0, {1}); s.answering(1027, 1, 5); }, 1},
      {1029, "nothing to discard", [&](Scene& s) { set_trap(s); s.answering(1027, 1, 5); }, 0},
      {1030, "a trap, 1001 life points", [&](Scene& s) { set_trap(s); s.board.life(0, 1001); s.answering(1303, 1, 5); }, 1},
      {1030, "1000", [&](Scene& s) { set_trap(s); s.board.life(0, 1000); s.answering(1303, 1, 5); }, 0},
      {1073, "a spell aimed at a monster, another to take it",
       [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1).monster(1, 0, 1); s.answering(1023, 1, 5).below_targets(0, 0); }, 1},
      {1073, "no other monster", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.answering(1023, 1, 5).below_targets(0, 0); }, 0},
      {1247, "card 1014 with a hand to act on", [&](Scene& s) { set_trap(s); s.board.hand(0, {1}); s.answering(1014, 1, 5); }, 1},
      {1247, "card 1014, an empty hand", [&](Scene& s) { set_trap(s); s.answering(1014, 1, 5); }, 0},
      {1247, "card 1025 and the opponent's hand", [&](Scene& s) { set_trap(s); s.board.hand(1, {1}); s.answering(1025, 1, 5); }, 1},
      {1247, "a spell not in the list", [&](Scene& s) { set_trap(s); s.board.hand(0, {1}); s.answering(1027, 1, 5); }, 0},
      {1321, "a spell", [&](Scene& s) { set_trap(s); s.answering(1027, 1, 5); }, 1},
      {1321, "a trap", [&](Scene& s) { set_trap(s); s.answering(1303, 1, 5); }, 0},
      {1525, "the opponent's spell in his turn", [](Scene& s) { s.self().turn(1, PHASE_MAIN1); s.answering(1027, 1, 5); }, 1},
      {1525, "in its own turn", [](Scene& s) { s.self(); s.answering(1027, 1, 5); }, 0},
      {1531, "a spell that targets", [&](Scene& s) { set_trap(s); s.board.monster(0, 0, 1); s.answering(1023, 1, 5).below_targets(0, 0); }, 1},
      {1531, "one that does not", [&](Scene& s) { set_trap(s); s.answering(1008, 1, 5); }, 0},
  });
}

// A condition looks and changes nothing: every one, asked from every place a
// card can be activated from, leaves the duel's records as they were.
TEST(Conditions, ChangeNothing) {
  for (const auto& entry : condition_slots()) {
    SCOPED_TRACE(entry.card);
    Scene s(entry.card);
    s.board.monster(0, 0, 1).monster(0, 1, 30).monster(1, 0, 2).monster(1, 1, 3, Pos::Defence, Face::Down);
    s.board.spell(0, 6, 1303, Face::Down).spell(1, 5, 954).hand(0, {1, 1027, 363}).hand(1, {2}).deck(0, {1, 2, 3});
    s.board.grave(0, {1, 1027}).grave(1, {2}).extra(0, {14});
    s.turn(0, PHASE_MAIN1).attack(1, 0, 0, 0).battle(1, 0, 0, 0);
    s.answering(1023, 1, 7).below_targets(0, 0);
    const auto records = [&] {
      const DuelRecords& r = s.duel.rec;
      std::vector<unsigned char> bytes;
      const auto add = [&](const auto& part) {
        const auto* p = reinterpret_cast<const unsigned char*>(&part);
        bytes.insert(bytes.end(), p, p + sizeof(part));
      };
      add(r.state), add(r.choice_list), add(r.events), add(r.battle), add(r.triggers), add(r.chain), add(r.summon);
      return bytes;
    };
    const auto before = records();
    for (int place : {int(LOC_HAND), 2, 8, int(LOC_GRAVEYARD), chain_source::kNoLocation})
      for (int kind : {SOURCE_CARD, SOURCE_ON_FIELD, SOURCE_OFF_FIELD})
        for (bool with_below : {false, true}) {
          link_set_location(s.link, 0, place);
          s.kind(kind);
          s.mode = place == LOC_HAND ? 1 : 0;
          s.has_below = with_below;
          const int answer = s.ask();
          EXPECT_GE(answer, 0);
          EXPECT_LE(answer, 3);
        }
    EXPECT_TRUE(records() == before);
  }
}

}  // namespace
}  // namespace effects::testing
