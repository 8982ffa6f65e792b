/*
 * Answers whether a card's effect may pick a given board position. A constant table pairs lists of
 * card numbers with declarative rules, and filter_slots expands it into one entry per listed card,
 * holding a function bound to that card's row. Such a function checks zone range, side and
 * occupancy first, then the rule's bit tests, type, ATK and level, and last an optional extra
 * function for what the rule fields cannot express. Side, attack data and cost results are read
 * from the chain link, so the link must be filled in before a filter is asked. The filters read
 * the duel without changing it and answer 1 or 0.
 */
#include "effects/filters/target_filters.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "effects/candidates/candidates.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// in_zones turns each value into index bounds; a new value needs a case there, or its rows accept
// nothing.
enum class Zones : u8 {
  Monsters,            // 0-4
  SpellTraps,          // 5-9
  SpellTrapsAndField,  // 5-10
  Any,                 // 0-10
};

// Whose position: own and opponent's as seen from the link's location player.
enum class Side : u8 { Either, Own, Opponent };

// Tests of the card at the position, one bit each.
enum Test : u32 {
  // Rows combine these bits with |, and each set bit must pass. Opposite bits in one row, such as
  // kFaceUp with kFaceDown, would therefore accept no card at all.
  kTargetable = 1u << 0,
  // Unlike kNotProtected, the outcome depends on the link's card as well as on the monster.
  kSpellShield = 1u << 1,      // a spell's effect never reaches a protected monster
  kNotProtected = 1u << 2,     // no effect reaches a protected monster
  kFaceUp = 1u << 3,
  kFaceDown = 1u << 4,
  kAttack = 1u << 5,
  kDefence = 1u << 6,
  kNotOwnPosition = 1u << 7,   // not the zone the link's own card stands in
  // Only meaningful for links whose data word carries an attack, since the position is compared
  // with one half of that word. The same holds for kNotAttacked.
  kNotAttacker = 1u << 8,      // not the attacking monster of the link's attack data
  kNotAttacked = 1u << 9,      // not the attacked monster of the link's attack data
  kNoToken = 1u << 10,         // not one of the token numbers 1920-1923
  kTrap = 1u << 11,
  kNotTrap = 1u << 12,
  kNotMonsterCard = 1u << 13,
};

// A card's own further test of the position (player, zone), which holds a card.
using ExtraTest = bool (*)(const Duel& duel, const ChainLink& link, int player, int zone);

// Each default means no restriction, so a row names only what it narrows: a rule left wholly at
// its defaults accepts any occupied monster zone of either player. Designated initialisers in the
// table must follow the order of these fields.
struct FilterRule {
  Zones zones = Zones::Monsters;
  Side side = Side::Either;
  u32 tests = 0;
  int type = 0;               // the current type the monster must have; 0 any
  // The neutral value is -1 and not 0 as for type and level, because 0 is a usable ATK limit.
  int max_atk = -1;           // the highest current ATK it may have; -1 any
  int level = 0;              // the printed level it must have; 0 any
  // Runs after all other tests, so it can rely on an occupied position within the rule's zones and
  // side.
  ExtraTest extra = nullptr;
};

// The equip cards share one filter, the longest list.
inline constexpr std::size_t kRowCardCapacity = 56;

// The list has a fixed size so that the whole table can be a compile-time constant. The equip row
// fills all 56 places, so one more equip card there needs a larger kRowCardCapacity.
struct FilterRow {
  std::array<CardNumber, kRowCardCapacity> cards{};  // kNoCard ends the list
  FilterRule rule;
};

// The attack data the link answers: the attacking monster's zone ref in the
// low half, the attacked monster's in the high half.
ZoneRef attacker_of(const ChainLink& link) { return static_cast<ZoneRef>(link.data & 0xFFFF); }
// With link data 0x01020003 the attacker's ref is 0x0003 and the attacked monster's is 0x0102.
ZoneRef attacked_of(const ChainLink& link) { return static_cast<ZoneRef>(link.data >> 16); }

// The tribute tests ask about this player, while the side test in rule_passes uses the link's
// location player. They are separate reads, so do not swap one for the other.
int acting_player(const ChainLink& link) { return link_acting_player(link); }
CardNumber number_at(const Duel& duel, int player, int zone) { return zone_card_number(duel, player, zone); }

// A collected trigger of one of the types whose place word names the position
// and whose position bits (13 defence, 14 face up) equal `position_bits`
// under `position_mask`.
bool trigger_names(const Duel& duel, int player, int zone, std::initializer_list<int> types, u32 position_mask,
                   u32 position_bits) {
  const TriggerList& t = duel.rec.triggers;
  // The count is capped at the list's capacity, so the index stays inside the data and type arrays
  // whatever the count says.
  for (int i = 0; i < std::min(trigger_list_count(t), kTriggerListCapacity); ++i) {
    const u32 data = t.data[static_cast<std::size_t>(i)];
    if (std::ranges::find(types, t.types[static_cast<std::size_t>(i)]) == types.end()) continue;
    // Bit 8 of the place word is the player and bits 9 to 12 are the zone. 0x0500 gives player 1
    // and zone 2: 0x0500 >> 8 & 1 is 1, and 0x0500 >> 9 & 0xF is 2.
    if (static_cast<int>(data >> 8 & 1) == player && static_cast<int>(data >> 9 & 0xF) == zone &&
        (data & position_mask) == position_bits)
      return true;
  }
  return false;
}

bool just_summoned(const Duel& duel, const ChainLink&, int player, int zone) {
  // A mask and bits of 0 match any battle position, so only the trigger's type, player and zone
  // count.
  return trigger_names(duel, player, zone, {TRIG_NORMAL_SUMMONED, TRIG_FLIP_SUMMONED, TRIG_SPECIAL_SUMMONED}, 0, 0);
}

// Put face down in defence position by a special summon or a turn face down.
bool just_set_face_down(const Duel& duel, const ChainLink&, int player, int zone) {
  // The mask covers both position bits but only the defence bit is wanted. For player 1, zone 2,
  // the word 0x2500 matches, while 0x6500, face-up defence, does not. This tells how the monster
  // arrived; the row's kFaceDown and kDefence bits test how it stands now.
  return trigger_names(duel, player, zone, {TRIG_SPECIAL_SUMMONED, TRIG_FACE_DOWN},
                       card_place_bits::kDefence | card_place_bits::kFaceUp, card_place_bits::kDefence);
}

bool has_live_link(const Duel& duel, const ChainLink&, int player, int zone) {
  return zone_count_live_links(duel, player, zone) > 0;
}

// Its row sets no test bits, so this flag alone decides among the occupied monster zones, face up
// or face down.
bool summoned_with_flag(const Duel& duel, const ChainLink&, int player, int zone) {
  return zone_record(duel, player, zone).zone_flags & zone_flag::kSummonedWithFlag;
}

// kBanishCountDestroys's cost keeps the number of cards it banished in work word 2.
bool level_is_banished_count(const Duel& duel, const ChainLink& link, int player, int zone) {
  // A count of 0 is refused outright, or else any card with a printed level of 0 would match it.
  // After three banished cards, only monsters of printed level 3 pass.
  const u16 count = link_work(link, 2);
  return count != 0 && card_printed(duel, zone_card_index(duel, player, zone)).level == count;
}

bool fusion_monster(const Duel& duel, const ChainLink&, int player, int zone) {
  return card_is_fusion_monster(duel, zone_card_index(duel, player, zone));
}

bool tonic_target_or_type_19(const Duel& duel, const ChainLink&, int player, int zone) {
  return number_at(duel, player, zone) == card::kEffectlessTonicTarget || zone_get_type(duel, player, zone) == 19;
}

bool owned_by_its_player(const Duel& duel, const ChainLink&, int player, int zone) {
  // Owner and controller can differ. The row already limits the side to the player's own, so this
  // refuses a monster he controls but does not own.
  return card_word_owner(zone_record(duel, player, zone).card) == player;
}

// The attack of the link's attack data may still go on.
bool attack_still_allowed(const Duel& duel, const ChainLink& link, int, int) {
  // The position is ignored: the answer depends on the link's attack data alone. Once that attack
  // is no longer possible, the row accepts no position at all.
  const ZoneRef attacker = attacker_of(link), attacked = attacked_of(link);
  return zone_can_attack_target(duel, zone_ref_player(attacker), zone_ref_zone(attacker), zone_ref_player(attacked),
                                zone_ref_zone(attacked));
}

bool redirect_target(const Duel& duel, const ChainLink&, int player, int zone) {
  return number_at(duel, player, zone) == card::kPayToReviveNextTurn;
}

bool not_face_up_trap(const Duel& duel, const ChainLink&, int player, int zone) {
  // Only a face-up trap is refused. A face-down trap passes like any other set card.
  return !(zone_face_up(duel, player, zone) && card_type(duel, zone_card_index(duel, player, zone)) == kTypeTrap);
}

// A face-up card must be a trap, a face-down one must not be a monster.
bool face_up_trap_or_set_card(const Duel& duel, const ChainLink&, int player, int zone) {
  const int type = card_type(duel, zone_card_index(duel, player, zone));
  // A face-up spell is refused, but the same spell passes while face down. A monster card standing
  // face down in a spell zone is refused.
  return zone_face_up(duel, player, zone) ? type == kTypeTrap : !card_is_monster_type(type);
}

// kMoveEquipCard moves an equip card to another monster: the card must be lasting
// and have a monster to go to other than its holder. One still being
// activated that no monster holds yet needs two monsters it may equip, one
// to aim at and one to move to.
bool equip_may_move(const Duel& duel, const ChainLink&, int player, int zone) {
  // The cards that eff_zone_holds_lasting_card knows only by number stop here while their effects
  // are pending. The activating case below is therefore reached by other lasting cards, such as
  // those of the equip subtype.
  if (!eff_zone_holds_lasting_card(duel, player, zone)) return false;
  // A zone ref, or a negative value when no monster holds the card; in that case the loop leaves
  // out no zone.
  const int holder = zone_find_link_holder(duel, player, zone);
  const bool activating = zone_record(duel, player, zone).zone_flags & zone_flag::kEffectsPending;
  int allowed = 0;
  // Both sides are searched, as an equip may sit on either player's monster. Each answer is added
  // as 0 or 1, giving the number of possible new holders.
  for (int side = 0; side < 2; ++side)
    for (int monster = 0; monster < kMonsterZoneCount; ++monster)
      if (make_zone_ref(side, monster) != holder) allowed += zone_can_equip_to(duel, player, zone, side, monster);
  // A serpent-only equip held by the sole serpent counts 0 and is refused; a second serpent makes
  // it 1 and it may move. While it is still activating and unheld, no monster is left out, so two
  // serpents count 2 and pass, but a single one counts 1 and fails.
  return allowed >= (activating && holder < 0 ? 2 : 1);
}

// One row serves all the equip cards because the need of each is looked up from the link's card.
bool equip_target(const Duel& duel, const ChainLink& link, int player, int zone) {
  return eff_equip_target_ok(duel, link, make_zone_ref(player, zone)) != 0;
}

bool linked_tribute(const Duel& duel, const ChainLink& link, int player, int zone) {
  return eff_filter_linked_tribute(duel, link, make_zone_ref(player, zone)) != 0;
}

// The summoned monster finds a zone: the player has a free one, or the
// tribute frees one of his own.
bool zone_left_after_tribute(const Duel& duel, int tributing, int player, int zone) {
  // With all his own monster zones taken, a player who tributes an opponent's monster gains no
  // room and is refused. Tributing his own passes if its slot is open for the summon.
  return zone_first_free_monster_zone(duel, tributing) >= 0 ||
         (player == tributing && zone_monster_slot_open(duel, player, zone));
}

// An umbral monster of 1000 ATK or less (attribute 2: umbral).
bool weak_umbral_tribute(const Duel& duel, const ChainLink& link, int player, int zone) {
  const int tributing = acting_player(link);
  if (!zone_can_tribute(duel, tributing, player, zone)) return false;
  // The opponent's monster must be face up, while the player's own may be face down. Without this
  // line, the answer would tell something about a hidden card.
  if (player != tributing && !zone_face_up(duel, player, zone)) return false;
  // The attribute alone is cheap: the whole stats only for a monster of the
  // right one.
  if (zone_get_attribute(duel, player, zone) != 2) return false;
  // ATK and attribute are judged together from one computed set of stats, so the attribute read
  // above only saves work. An ATK of 1000 passes and 1001 does not.
  CardStats stats{};
  zone_compute_stats(duel, player, zone, stats);
  return stats.atk <= 1000 && stats.attribute == 2;
}

bool hand_damage_stopper_tribute(const Duel& duel, const ChainLink& link, int player, int zone) {
  const CardNumber number = number_at(duel, player, zone);
  // Face up is asked of the player's own monster too, unlike in the other two tribute tests here.
  // No free zone is asked for either.
  return zone_can_tribute(duel, acting_player(link), player, zone) && zone_face_up(duel, player, zone) &&
         (number == card::kHandDamageStopper || number == card::kHandDamageStopperReprint);
}

// kTributeLevelUpPyre tributes a monster to call one of the next level from the deck.
bool level_up_tribute(const Duel& duel, const ChainLink& link, int player, int zone) {
  const int tributing = acting_player(link);
  // Asked before the candidate count below, so the deck is searched only for a monster that can
  // really be tributed and leaves room for the summon.
  if (!zone_can_tribute(duel, tributing, player, zone) || !zone_left_after_tribute(duel, tributing, player, zone))
    return false;
  if (player != tributing && !zone_face_up(duel, player, zone)) return false;
  const int level = card_printed(duel, zone_card_index(duel, player, zone)).level;
  // The printed level counts, not one changed in play. A level 4 monster passes only if there is a
  // level 5 candidate, and a card without a level never passes.
  return level != 0 && eff_count_candidates(duel, tributing, card::kTributeLevelUpPyre, level + 1) > 0;
}

// Each row is the complete rule for its cards. The one for kFlipDestroysLevelFour, for example,
// takes an opponent's monster that is face up, unprotected and of printed level 4, and refuses
// everything else. To add a card, put its number in a row whose rule fits, or write a new row;
// filters are bound by row index at compile time, so rows may be reordered freely. Keep a card in
// one row only, since each listing becomes an entry of its own in filter_slots.
constexpr FilterRow kFilterRows[] = {
    // The opponent's monsters.
    {{card::kRiseBouncesFoeMonster, card::kLoweredDestroysFoe, card::kTargetShackle, card::kFlipSwapsControl,
      card::kFlipLocksFoeMonster, card::kHoldsAttachedFoe, card::kThreeCoinsDestroy, card::kControlFoeUntilTurnEnd,
      card::kDestroyWhileViperUp, card::kTributeLoan, card::kSummonShackle, card::kAbsorbsFoeMonster},
     {.side = Side::Opponent, .tests = kTargetable | kSpellShield}},
    {{card::kForceFoeToAttackPos}, {.side = Side::Opponent, .tests = kTargetable | kSpellShield | kDefence}},
    {{card::kDestroyAllFoeMonsters}, {.side = Side::Opponent, .tests = kSpellShield}},
    {{card::kDestroyFoeStrongestAtk}, {.side = Side::Opponent, .tests = kFaceUp | kAttack}},
    {{card::kStealRedirectsAttack, card::kForcesOtherAttacker},
     {.side = Side::Opponent, .tests = kTargetable | kNotAttacker | kFaceUp}},
    {{card::kDestroyLowestAtkFoe, card::kChangeFoePositions}, {.side = Side::Opponent, .tests = kFaceUp}},
    {{card::kFoeAttackerToDefence}, {.side = Side::Opponent, .tests = kFaceUp | kTargetable | kSpellShield | kAttack}},
    {{card::kFlipTurnsAttackOnAlly}, {.side = Side::Opponent, .tests = kTargetable | kNotAttacker}},
    {{card::kLockAndWeaken700, card::kCopiesFoePrintedStats, card::kBanishesTerra, card::kBanishesGale},
     {.side = Side::Opponent, .tests = kTargetable | kFaceUp}},
    {{card::kFlipStealsUndead}, {.side = Side::Opponent, .tests = kFaceUp, .type = 7}},
    {{card::kRevealsSetMonster},
     {.side = Side::Opponent, .tests = kFaceDown | kDefence | kTargetable, .extra = &just_set_face_down}},
    {{card::kFlipDestroysSetEffect}, {.side = Side::Opponent, .tests = kFaceDown | kDefence}},
    {{card::kFlipDestroysLevelFour}, {.side = Side::Opponent, .tests = kNotProtected | kFaceUp, .level = 4}},
    // Monsters of either player.
    {{card::kDestroyAllMonsters, card::kSummonWipesMonsters}, {.tests = kSpellShield}},
    {{card::kStandbyTributeDestroyTwo}, {.tests = kFaceUp | kTargetable | kNotOwnPosition, .max_atk = 1000}},
    {{card::kSummonDestroysKnight}, {.tests = kFaceUp | kTargetable, .type = 1}},
    {{card::kFlipDestroysMonster, card::kFlipBouncesMonster, card::kFlipBouncesUpToTwo, card::kDestroyTwoOwnOneFoe,
      card::kDestroyAndGiveMonster, card::kAvengeFallenMonster},
     {.tests = kTargetable}},
    {{card::kDestroyAllSerpents}, {.tests = kNotProtected | kFaceUp, .type = 15}},
    {{card::kDestroyEquippedMonsters}, {.tests = kNotProtected | kFaceUp, .extra = &has_live_link}},
    {{card::kDestroyAllUndead}, {.tests = kNotProtected | kFaceUp, .type = 7}},
    {{card::kDestroyAllPyres}, {.tests = kNotProtected | kFaceUp, .type = 10}},
    {{card::kDestroyAllSeraphs}, {.tests = kNotProtected | kFaceUp, .type = 6}},
    {{card::kDestroyAllMachines}, {.tests = kNotProtected | kFaceUp, .type = 8}},
    {{card::kDestroyAllFaceUpStorm}, {.tests = kNotProtected | kFaceUp, .type = 18}},
    {{card::kDestroyAllFaceUpBeast}, {.tests = kNotProtected | kFaceUp, .type = 3}},
    {{card::kFlipUpDestroyDef2000}, {.tests = kFaceDown | kDefence}},
    {{card::kDestroyBothLoseAtk, card::kQuickAtk500, card::kQuickDef500, card::kQuickAtk700, card::kQuickDef700,
      card::kLose500DefThisTurn, card::kFlipChangesPosition, card::kDestroySkipDraw, card::kGathersAllEquips,
      card::kGraveCountBoost100},
     {.tests = kTargetable | kSpellShield | kFaceUp}},
    {{card::kSendAllCopiesToGrave}, {.tests = kFaceUp | kTargetable, .max_atk = 2000, .extra = &just_summoned}},
    {{card::kDiscardDestroyMonster}, {.tests = kTargetable | kSpellShield}},
    {{card::kDiscardTwoTurnFaceDown}, {.tests = kNoToken | kTargetable | kSpellShield | kFaceUp}},
    {{card::kRemoveSetMonsterCopies}, {.tests = kFaceDown}},
    {{card::kHalveAndShareAtk}, {.tests = kTargetable | kFaceUp}},
    {{card::kNoSpecialSummons}, {.extra = &summoned_with_flag}},
    {{card::kBanishCountDestroys}, {.tests = kFaceUp, .extra = &level_is_banished_count}},
    {{card::kDefuseMonster}, {.tests = kFaceUp | kTargetable, .extra = &fusion_monster}},
    // The player's own monsters.
    {{card::kBattleDecoys}, {.side = Side::Own, .tests = kTargetable | kNoToken}},
    {{card::kSweepLowerDefFoes},
     {.side = Side::Own, .tests = kFaceUp | kTargetable, .extra = &tonic_target_or_type_19}},
    {{card::kDoubleUndeadAtk}, {.side = Side::Own, .tests = kFaceUp, .type = 7}},
    {{card::kRecycleHandRedraw},
     {.side = Side::Own, .tests = kTargetable | kSpellShield, .extra = &owned_by_its_player}},
    {{card::kShiftTargetOrAttack},
     {.side = Side::Own, .tests = kTargetable | kNotAttacked, .extra = &attack_still_allowed}},
    {{card::kRemoveUntilStandby}, {.side = Side::Own, .tests = kTargetable | kSpellShield}},
    {{card::kRedirectsToWeaver},
     {.side = Side::Own, .tests = kTargetable | kNotAttacked | kFaceUp, .extra = &redirect_target}},
    {{card::kAttackDeflector}, {.side = Side::Own, .tests = kTargetable | kNotAttacked}},
    // Spell and trap zones.
    {{card::kFlipTrapHunterReptile, card::kFlipTrapHunterBrute},
     {.zones = Zones::SpellTraps, .extra = &face_up_trap_or_set_card}},
    {{card::kFlipDestroysNonTrap}, {.zones = Zones::SpellTrapsAndField, .extra = &not_face_up_trap}},
    {{card::kDestroySpellZoneNonTrap},
     {.zones = Zones::SpellTrapsAndField, .tests = kNotOwnPosition, .extra = &not_face_up_trap}},
    {{card::kStandbyPeekFaceDown}, {.zones = Zones::Any, .side = Side::Opponent, .tests = kFaceDown}},
    {{card::kFlipDestroysTwoSet}, {.zones = Zones::SpellTrapsAndField, .tests = kFaceDown}},
    {{card::kDestroyFaceUpTrap}, {.zones = Zones::SpellTrapsAndField, .tests = kFaceUp | kTrap}},
    {{card::kDestroySpellTrapAndField, card::kDestroyAnySpellZoneCard, card::kReturnSpellZonesToHand,
      card::kSpellLossDestroysCard, card::kTrapLossDestroysCard, card::kFlipBouncesTwo},
     {.zones = Zones::SpellTrapsAndField, .tests = kNotOwnPosition}},
    {{card::kMoveEquipCard}, {.zones = Zones::SpellTrapsAndField, .extra = &equip_may_move}},
    {{card::kDestroyThenSetFromHand, card::kUnstoppableBounce},
     {.zones = Zones::SpellTrapsAndField, .side = Side::Opponent}},
    {{card::kRemoveSetSpellZoneCard}, {.zones = Zones::SpellTrapsAndField, .tests = kNotOwnPosition | kFaceDown}},
    {{card::kSpellOwnerDrain500}, {.zones = Zones::SpellTrapsAndField, .tests = kFaceUp | kNotTrap | kNotOwnPosition}},
    {{card::kProbesSetCard}, {.zones = Zones::SpellTraps, .tests = kFaceDown | kNotMonsterCard | kNotOwnPosition}},
    // Tributes.
    {{card::kHostTribute2Counters, card::kHostTribute4Counters, card::kHostTribute6Counters},
     {.extra = &linked_tribute}},
    {{card::kPurgeFoeStrongMonsters}, {.extra = &weak_umbral_tribute}},
    {{card::kTokenPerFreeZone}, {.extra = &hand_damage_stopper_tribute}},
    {{card::kTributeLevelUpPyre}, {.extra = &level_up_tribute}},
    // Equip targets.
    {{card::kCountingEquipMonster, card::kEquipSerpent300, card::kEquipUmbral400, card::kEquipBeast300,
      card::kEquipAtk1000Recurs, card::kEquipPyre300, card::kEquipPyre700, card::kEquipRadiant400,
      card::kEquipStone300, card::kEquipTerra400, card::kEquipAvian300, card::kEquipAtk500Burn, card::kEquipBrute300,
      card::kEquipDef800PayReturn, card::kEquipBoth700Returns, card::kEquipKnight300, card::kEquipReptile300,
      card::kEquipNamedPairAtk500, card::kEquipSylvan300, card::kEquipAtk700PayReturn, card::kEquipSorcerer300,
      card::kEquipStorm300, card::kEquipBlaze400, card::kEquipUndead300, card::kEquipTidal300, card::kEquipPhantom300,
      card::kEquipInsect300, card::kAttachTrapStopOrBoost, card::kEquipTributeSummon, card::kEquipAqua700,
      card::kEquipAtkByLifeGap, card::kHalfFoeAtkEquip, card::kEquipRadiant700, card::kUndeadEquipAtkOrDef700,
      card::kAquaEquipAtk400, card::kGaleEquipAtk400, card::kEquip500ReturnsToDeckTop,
      card::kNonUndeadLoses300PerTurn, card::kNonUndeadCannotAttack, card::kAttackMagnet, card::kEquip700LosesPerTurn,
      card::kEquipTakesFoeControl, card::kSerpentEquipAtk700, card::kBecomesWeakeningEquip,
      card::kDeathStealsViaTether, card::kEquipGrantsPiercing, card::kEquipLockDrain500, card::kAtkUpDefDown1000,
      card::kTerraBane, card::kAttributeChanger, card::kEquipPerMonster800, card::kEquipPerZoneCard500,
      card::kBanishesBeasts, card::kSpriteOnlyEquip300, card::kEquipDoomsMonster, card::kMakesSerpentKnight},
     {.tests = kTargetable, .extra = &equip_target}},
};

bool in_zones(Zones zones, int zone) {
  switch (zones) {
    // Has no lower bound, so it relies on zone numbers not being negative.
    case Zones::Monsters: return zone < kMonsterZoneCount;
    case Zones::SpellTraps: return zone >= LOC_SPELL_ZONE && zone < kFieldZone;
    case Zones::SpellTrapsAndField: return zone >= LOC_SPELL_ZONE && zone <= kFieldZone;
    case Zones::Any: return zone <= kFieldZone;
  }
  // Reached only with a value outside the enumeration, which then accepts nothing.
  return false;
}

// Each failed test returns at once. Reads of the zone record come before the calls that work out
// protection, targetability or current stats, and the extra test, often the dearest, comes last.
bool rule_passes(const Duel& duel, const ChainLink& link, ZoneRef position, const FilterRule& rule) {
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  // Must stay ahead of zone_record, because a ref can name a place that is no board zone. Zone 11,
  // for example, is refused here for every rule.
  if (player > 1 || zone > kFieldZone || !in_zones(rule.zones, zone)) return false;
  const bool own = player == link_location_player(link);
  if ((rule.side == Side::Own && !own) || (rule.side == Side::Opponent && own)) return false;
  const ZoneRecord& z = zone_record(duel, player, zone);
  const u16 index = card_word_index(z.card);
  // Index 0 is an empty zone. All tests below, the extra one included, assume that a card is
  // there.
  if (index == 0) return false;
  const auto needs = [&](u32 test) { return (rule.tests & test) != 0; };
  const int type = card_type(duel, index);
  if (needs(kFaceUp) && !record_face_up(z)) return false;
  if (needs(kFaceDown) && record_face_up(z)) return false;
  if (needs(kAttack) && record_defence(z)) return false;
  if (needs(kDefence) && !record_defence(z)) return false;
  // The side matters as well as the number: a card in its player's zone 6 bars that zone, but not
  // the opponent's zone 6.
  if (needs(kNotOwnPosition) && own && zone == link_location(link)) return false;
  if (needs(kNotAttacker) && position == attacker_of(link)) return false;
  if (needs(kNotAttacked) && position == attacked_of(link)) return false;
  if (needs(kNoToken) && card_number_is_token(card_number_of(duel, index))) return false;
  if (needs(kTrap) && type != kTypeTrap) return false;
  if (needs(kNotTrap) && type == kTypeTrap) return false;
  if (needs(kNotMonsterCard) && card_is_monster_type(type)) return false;
  if (needs(kNotProtected) && zone_monster_is_protected(duel, player, zone)) return false;
  // The link's card is passed along, so the same protected monster can be closed to a spell and
  // open to another kind of card.
  if (needs(kSpellShield) && spell_against_protected(duel, link.card, player, zone)) return false;
  if (needs(kTargetable) && !zone_is_targetable(duel, player, zone)) return false;
  // The type as it stands now, so a monster whose type was changed counts as the new one.
  if (rule.type != 0 && zone_get_type(duel, player, zone) != rule.type) return false;
  // The limit itself passes: with max_atk 1000, a monster now at 1000 is accepted and one raised
  // to 1001 is not.
  if (rule.max_atk >= 0 && zone_get_atk(duel, player, zone) > rule.max_atk) return false;
  if (rule.level != 0 && card_printed(duel, index).level != rule.level) return false;
  return !rule.extra || rule.extra(duel, link, player, zone);
}

// One slot callback per row, reading that row.
template <std::size_t Row>
int row_filter(Duel& duel, const ChainLink& link, ZoneRef position) {
  // The row is a template argument because the callback's three parameters leave no room for a row
  // index.
  return rule_passes(duel, link, position, kFilterRows[Row].rule) ? 1 : 0;
}

template <std::size_t... Rows>
constexpr std::array<TargetFilterFn, sizeof...(Rows)> row_filters(std::index_sequence<Rows...>) {
  // The pack expands in ascending order, so element i reads row i; filter_slots depends on this
  // match.
  return {&row_filter<Rows>...};
}

// kCountingEquipMonster's counter, which a linked tribute must exceed, by summoned card.
constexpr std::pair<CardNumber, int> kLinkedTributeCounters[] = {
    {card::kHostTribute2Counters, 1}, {card::kHostTribute4Counters, 3}, {card::kHostTribute6Counters, 5}};
// The tributed monster must be this card, and the counters are read from a kCounterCard equipped
// to it.
constexpr CardNumber kLinkedTributeMonster = card::kMonsterEquipHost;
constexpr CardNumber kCounterCard = card::kCountingEquipMonster;

}  // namespace

std::span<const SlotCallback<TargetFilterFn>> filter_slots() {
  // Built once on the first call and not changed afterwards, so the returned span stays valid for
  // later callers.
  static const std::vector<SlotCallback<TargetFilterFn>> slots = [] {
    // Sized from the table itself, so a new row gets its filter without any change here.
    constexpr auto filters = row_filters(std::make_index_sequence<std::size(kFilterRows)>{});
    std::vector<SlotCallback<TargetFilterFn>> list;
    // Lists shorter than the capacity are padded with kNoCard, and those places are skipped to
    // keep them out of the slots.
    for (std::size_t row = 0; row < std::size(kFilterRows); ++row)
      for (CardNumber card : kFilterRows[row].cards)
        if (card != kNoCard) list.push_back({card, filters[row]});
    return list;
  }();
  return slots;
}

// Tells whether the card at a position stays on the board attached or standing, as opposed to one
// that resolves and leaves. Answers 0 for an empty zone.
int eff_zone_holds_lasting_card(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  const u16 index = card_word_index(z.card);
  if (index == 0) return 0;
  const PrintedCard printed = card_printed(duel, index);
  // Comes before the face-up test, so a monster card counts even when face down.
  if (card_is_monster_type(printed.type)) return 1;
  if (!record_face_up(z)) return 0;
  // Holds even while the card's effects are pending; the activating case in equip_may_move depends
  // on that.
  if ((printed.type == kTypeSpell || printed.type == kTypeTrap) && printed.subtype == kSubtypeEquip) return 1;
  const CardNumber number = card_number_of(duel, index);
  // These cards are recognised by number. They count only outside the field zone and once their
  // effects are no longer pending.
  return number_in(number, {card::kAttachTrapStopOrBoost, card::kHalfFoeAtkEquip, card::kControlTether}) &&
         zone < kFieldZone && !(z.zone_flags & zone_flag::kEffectsPending);
}

// Tells whether the monster at the position can be tributed for the link's card, which needs
// enough counters on an equip attached to that monster. It repeats the range checks of rule_passes
// because it can also be called directly.
int eff_filter_linked_tribute(const Duel& duel, const ChainLink& link, ZoneRef position) {
  const CardNumber summoned = card_number_of(duel, link.card);
  const auto counter = std::ranges::find(kLinkedTributeCounters, summoned, &std::pair<CardNumber, int>::first);
  // A card that is not in the counter table has no such tribute, so every position is refused.
  if (counter == std::end(kLinkedTributeCounters)) return 0;
  const int player = zone_ref_player(position);
  const int zone = zone_ref_zone(position);
  // The range tests stand first so that number_at is asked only about real monster zones.
  if (player > 1 || zone >= kMonsterZoneCount || number_at(duel, player, zone) != kLinkedTributeMonster) return 0;
  const int tributing = acting_player(link);
  if (!zone_can_tribute(duel, tributing, player, zone) || !zone_left_after_tribute(duel, tributing, player, zone))
    return 0;
  const ZoneRecord& host = zone_record(duel, player, zone);
  for (int i = 0; i < host.link_count; ++i) {
    // A host can carry links of other kinds, and those say nothing about equips.
    if (link_kind(host.link_info[static_cast<std::size_t>(i)]) != LINK_EQUIP) continue;
    const ZoneRef equip = host.link_value[static_cast<std::size_t>(i)];
    // A link may name a zone that holds no card, so this is checked before the record there is
    // read.
    if (!zone_ref_holds_card(duel, equip)) continue;
    const ZoneRecord& e = zone_record(duel, zone_ref_player(equip), zone_ref_zone(equip));
    // The counter is a bit field inside the state word, so it is masked out first and then shifted
    // down to a plain number.
    const int count = (e.state & zone_state::kCounterMask) >> zone_state::kCounterShift;
    // The comparison is strict: kHostTribute4Counters is listed with 3, so a count of 3 fails and
    // 4 passes. One equip must reach the count alone, as counts are not added up: two equips with
    // 2 counters each do not serve for 4.
    if (card_number_of(duel, card_word_index(e.card)) == kCounterCard && count > counter->second) return 1;
  }
  return 0;
}

}  // namespace effects
