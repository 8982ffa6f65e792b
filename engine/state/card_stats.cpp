/*
 * Works out the current ATK, DEF, type and attribute of a monster from its printed card and the
 * state of the board, and answers related questions about fields, equips and links. zone_stats()
 * returns a kept result when it still matches the zone and otherwise runs a fresh
 * StatsComputation. That run settles type and attribute first, because many bonuses depend on
 * them, then gathers the monster's own rule, the board's bonuses and the field's bonus, walks the
 * links in their stored order and combines the sums at the end. Some links replace the base value
 * or wipe sums gathered so far, so the order of these steps and of the links is part of the
 * result.
 */
#include "engine/state/card_stats.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/flags.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"
#include "engine/state/zone_memo.h"

namespace engine {

namespace {

bool occupied(const ZoneRecord& z) { return card_word_index(z.card) != 0; }
bool face_up(const ZoneRecord& z) { return occupied(z) && (z.state & zone_state::kFaceUp); }
// Either flag counts here. The field, hold and attachment rules below test kEffectsNegated alone,
// so this helper cannot replace those checks without changing results.
bool negated(const ZoneRecord& z) { return z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated); }
int counter4(const ZoneRecord& z) { return (z.state & zone_state::kCounterMask) >> zone_state::kCounterShift; }
// Turns a link value into the record it points to. The zone number is capped at kPlayerRecordZone,
// so a larger one reads the player record instead of a place beyond it.
const ZoneRecord& source_of(const Duel& duel, u16 value) {
  return zone_record(duel, zone_ref_player(value), std::min(zone_ref_zone(value), kPlayerRecordZone));
}

// The monsters whose own text sets or changes their ATK or DEF.
inline constexpr int kMaxTurnCounters = 4;
// the viper (both printings and its twin) and the eel
constexpr CardNumber kCountedInGraves[] = {card::kEffectlessComboBrute, card::kRitualSerpent2850Twin,
                                    card::kEffectlessComboBruteTwin, card::kEffectlessComboBruteReprint};

// The cards whose lingering link changes the monster's ATK or DEF beyond the
// kLingeringBonus table.

// A lingering link's change to ATK and DEF, times the link's parameter where
// `per_param` (a die roll or a count), and only on an exemption link where
// `exemption_only`.
struct LingeringRow {
  CardNumber card;
  i16 atk, def;
  bool per_param = false, exemption_only = false;
};
// The lookup stops at the first row of a card, so a second row for the same card would have no
// effect. A die link with parameter 4 adds 4 * 100 = 400 to both values.
constexpr LingeringRow kLingeringBonus[] = {
    {card::kQuickDef500, 0, 500},  // +500 DEF until the end of the turn
    {card::kTributeForAtk700, 700, 0},                      // +700 ATK
    {card::kQuickAtk700, 700, 0},                           // +700 ATK
    {card::kQuickAtk500, 500, 0},                           // +500 ATK
    {card::kQuickDef700, 0, 700},                           // +700 DEF
    {card::kLose500DefThisTurn, 0, -500},                   // -500 DEF
    {card::kAttackerLoses700, -700, 0},                     // -700 ATK
    {card::kDieBoostsOwnMonsters, 100, 100, true},          // +100 for each point of the die
    {card::kDieWeakensFoeMonsters, -100, -100, true},       // -100 for each point of the die
    {card::kOwnPhaseSurvivor, -500, 0},                     // the monster it attacks -500 ATK
    {card::kWeakensItsDestroyer, -500, -500, false, true},  // the flip monsters that weaken the one that destroyed them
    {card::kFlipStealsUndead, -500, -500, false, true},
    {card::kFlipBothDiscard, -500, -500, false, true},
    {card::kBanishForAtk300, 300, 0, true},     // +300 for each monster removed
    {card::kWeakensPerKill, -200, 0},           // -200 for each monster it destroyed
    {card::kGraveCountBoost100, 100, 0, true},  // +100 for each monster in the graveyard
};

// The monsters that take the ATK and DEF of the monster attached to them.
inline constexpr CardNumber kPartnerFusion = card::kAbsorbsFoeMonster;

// The monster's own links that change it at the end.

// The cards that override a monster's type.
inline constexpr int kShownInDeckType = monster_type::kPyre;
inline constexpr int kMantleType = monster_type::kKnight;  // the type card::kMakesSerpentKnight gives

// The field cards that give +200 or -200 to ATK and DEF of monster types.
struct FieldTypeRow {
  CardNumber card;
  // Type numbers. Places left unfilled hold 0, which is why field_type_bonus() refuses type 0
  // before it searches.
  std::array<u8, 4> plus;
  std::array<u8, 2> minus;
};
constexpr FieldTypeRow kFieldTypeBonus[] = {
    {card::kFieldPyreStoneSylvanAvian, {10, 11, 12, 13}, {}}, {card::kFieldSorcererSeraphTidal, {2, 6, 9}, {}},
    {card::kFieldKnightPhantomReptile, {1, 16, 19}, {}},      {card::kFieldSylvanSerpent, {12, 15}, {}},
    {card::kFieldFiendUpWyrmDown, {5, 8, 14, 19}, {4, 7}},    {card::kFieldBeastStormBruteDown, {3, 18}, {17}},
};

// Tells whether the card is in the table at all. field_bonus() needs this because a type field
// that does nothing for a type gives 0, just like a card that is not listed.
bool is_type_field(CardNumber card) {
  return std::ranges::any_of(kFieldTypeBonus, [&](const FieldTypeRow& row) { return row.card == card; });
}

// For kFieldFiendUpWyrmDown, type 8 gives 200, type 4 gives -200 and type 3 is in neither list, so
// it gives 0.
int field_type_bonus(CardNumber card, int type) {
  for (const FieldTypeRow& row : kFieldTypeBonus) {
    if (row.card != card || type == 0) continue;
    if (std::ranges::find(row.plus, type) != row.plus.end()) return 200;
    if (std::ranges::find(row.minus, type) != row.minus.end()) return -200;
  }
  return 0;
}

// The field cards that favour an attribute, and the attribute each favours.
constexpr std::pair<CardNumber, int> kFieldAttribute[] = {
    {card::kBlazeFieldAtk500, monster_attribute::kBlaze},     {card::kTerraFieldAtk500, monster_attribute::kTerra},
    {card::kAquaFieldAtk500, monster_attribute::kAqua},       {card::kGaleFieldAtk500, monster_attribute::kGale},
    {card::kRadiantFieldAtk500, monster_attribute::kRadiant}, {card::kUmbralFieldAtk500, monster_attribute::kUmbral},
};
bool field_attribute_applies(CardNumber card, int attribute) {
  return std::ranges::any_of(kFieldAttribute, [&](const auto& row) { return row.first == card && row.second == attribute; });
}

// The equip bonus table: a condition of a type, an attribute or monster
// card numbers (0 none).
struct EquipRow {
  CardNumber card;
  i16 atk, def;
  // A 0 means no condition, so a row with neither type, attribute nor monsters applies to whatever
  // the card is equipped to.
  u8 type = 0, attribute = 0;
  std::array<CardNumber, 3> monsters{};
};
// The columns are card, ATK, DEF, type, attribute and monsters. The row of kEquipUmbral400 thus
// gives +400 ATK and -200 DEF to a monster of attribute 2, whatever its type.
constexpr EquipRow kEquipBonus[] = {
    {card::kEquipSerpent300, 300, 300, 15},
    {card::kEquipUmbral400, 400, -200, 0, 2},
    {card::kEquipBeast300, 300, 300, 3},
    {card::kEquipAtk1000Recurs, 1000, 0},
    {card::kEquipPyre300, 300, 300, 10},
    {card::kEquipPyre700, 700, 0, 10},
    {card::kEquipRadiant400, 400, -200, 0, 1},
    {card::kEquipStone300, 300, 300, 11},
    {card::kEquipTerra400, 400, -200, 0, 3},
    {card::kEquipAvian300, 300, 300, 13},
    {card::kEquipAtk500Burn, 500, 0},
    {card::kEquipBrute300, 300, 300, 17},
    {card::kEquipDef800PayReturn, 0, 800},
    {card::kEquipBoth700Returns, 700, 700},
    {card::kEquipKnight300, 300, 300, 1},
    {card::kEquipReptile300, 300, 300, 19},
    {card::kEquipNamedPairAtk500,
     500,
     0,
     0,
     0,
     {card::kNormalWyrm800, card::kDeckCalledPsion1650, card::kNormalWyrm800Reprint}},
    {card::kEquipSylvan300, 300, 300, 12},
    {card::kEquipAtk700PayReturn, 700, 0},
    {card::kEquipSorcerer300, 300, 300, 2},
    {card::kEquipStorm300, 300, 300, 18},
    {card::kEquipBlaze400, 400, -200, 0, 5},
    {card::kEquipUndead300, 300, 300, 7},
    {card::kEquipTidal300, 300, 300, 9},
    {card::kEquipPhantom300, 300, 300, 16},
    {card::kEquipInsect300, 300, 300, 14},
    {card::kAttachTrapStopOrBoost, 500, 0},
    {card::kEquipAqua700, 700, 0, 0, 4},
    {card::kHalfFoeAtkEquip, 300, 300},
    {card::kEquipRadiant700, 700, 0, 0, 1},
    {card::kAquaEquipAtk400, 400, -200, 0, 4},
    {card::kGaleEquipAtk400, 400, -200, 0, 6},
    {card::kEquip500ReturnsToDeckTop, 500, 500},
    {card::kAttackMagnet, -500, -500},
    {card::kSerpentEquipAtk700, 700, 0, 15},
    {card::kBecomesWeakeningEquip, -500, 0},
    {card::kAtkUpDefDown1000, 1000, -1000},
    {card::kTerraBane, 800, 0, 15},
    {card::kSpriteOnlyEquip300, 300, 0, 0, 0, {card::kNormalInsect2250}},
};

bool is_field_card(CardNumber n) { return card_field_code(n) != 0; }

// The newest override of the monster's type among the cards on the board.
struct TypeOverride {
  // Starts as the printed type and stays so when no offer wins.
  int type;
  int best_serial = 0;
  int left_out;
  // The highest placement serial wins, in whatever order the offers come: after serial 5, an offer
  // with serial 3 is ignored. A serial must be above 0 to win at all, so a left_out of -1 excludes
  // nothing.
  void offer(int serial, int new_type) {
    if (serial > best_serial && serial != left_out) {
      best_serial = serial;
      type = new_type;
    }
  }
};

// One object serves one question. The sums start at zero and run() does not reset them, so a
// second run() on the same object would count bonuses twice. It keeps references to the duel and
// the zone record, which must outlive it.
class StatsComputation {
 public:
  StatsComputation(const Duel& duel, int player, int zone)
      : duel_(duel), p_(player & 1), z_(zone), zone_(zone_record(duel, player, zone)),
        number_(card_word_number(duel, zone_.card)), printed_(card_printed(duel, card_word_index(zone_.card))),
        protected_(zone_monster_is_protected(duel, player, zone)) {}

  CardStats run() {
    CardStats s{};
    s.card_index = static_cast<i16>(card_word_index(zone_.card));
    // An empty zone gives all zeros. A card outside the monster zones gets its index filled in and
    // nothing else.
    if (s.card_index == 0 || z_ >= kMonsterZoneCount) return s;
    s.type = static_cast<u8>(zone_get_type(duel_, p_, z_));
    s.attribute = static_cast<u8>(zone_get_attribute(duel_, p_, z_));
    atk_ = printed_.atk;
    def_ = printed_.def;
    // A face-down monster keeps its printed ATK and DEF, as none of the steps below run for it.
    if (face_up(zone_)) {
      // The rules read card index, type and attribute from this copy. Its ATK and DEF are still
      // zero here, so they must not be used as the current values.
      stats_ = s;
      // Sealing takes away the monster's own rule alone; bonuses from the rest of the board still
      // reach it.
      if (!zone_card_is_sealed(duel_, p_, z_)) own_rule();
      type_bonuses();
      // Must come before the links are walked, because it may leave a bonus in fa_ and fd_ for
      // hold_link() to pick up.
      field_bonus();
      walk_links();
      finish();
    }
    s.atk = atk_;
    s.def = def_;
    return s;
  }

 private:
  int opponent() const { return opponent_of(p_); }
  bool battle_phase() const {
    return ((duel_.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift) == 3;
  }
  int both_face_up(CardNumber number) const { return duel_count_face_up_number(duel_, number); }
  int both_of_type(int type) const {
    return zone_count_monsters_of_type(duel_, 0, type) + zone_count_monsters_of_type(duel_, 1, type);
  }

  // Has to be the first step that touches the sums: it assigns sa_ and sd_ instead of adding, so
  // bonuses gathered earlier would be lost.
  void own_rule() {
    const bool use_flag = zone_.state & zone_state::kUseFlag;
    const int hand = duel_.rec.player(p_).hand_count;
    switch (number_) {
      case card::kHalfThenDouble:
        if (use_flag) break;
        // With the link's parameter at 1 the printed values are doubled. Without the link, or with
        // another parameter, they are halved. In both cases the base changes, so bonuses are added
        // afterwards at full size.
        if (const int i = zone_find_card_link(duel_, p_, z_, card::kHalfThenDouble);
            i >= 0 && link_param(zone_.link_info[i]) == 1) {
          atk_ = printed_.atk * 2;
          def_ = printed_.def * 2;
        } else {
          atk_ = duel_half_up(printed_.atk);
          def_ = duel_half_up(printed_.def);
        }
        break;
      case card::kAtkDefPerNamedWyrm:
        sa_ = sd_ = 300 * (both_face_up(card::kNormalWyrm800Reprint) + both_face_up(card::kNormalWyrm800));
        break;
      case card::kAtkPerAvian:
        sa_ = 100 * both_of_type(13);
        break;
      case card::kPairBoostPyre:
        sa_ = 500 * zone_count_face_up_number(duel_, p_, card::kPairBoostPsion);
        break;
      case card::kPairBoostPsion:
        sa_ = 500 * zone_count_face_up_number(duel_, p_, card::kPairBoostPyre);
        break;
      case card::kPartnerCounterGrowth:
        // The stored count is capped at 4, and one more step is added while the use flag is clear.
        // A count of 3 with the flag clear gives 100 * (3 + 1) = 400, and the highest result is
        // 500.
        sa_ = sd_ = 100 * (std::min(counter4(zone_), kMaxTurnCounters) + (use_flag ? 0 : 1));
        break;
      case card::kGraveFed:
        sa_ = 100 * grave_count_monsters(duel_, p_);
        break;
      case card::kAtkPerUndead:
        sa_ = 100 * both_of_type(7);
        break;
      case card::kEquipFed:
        sa_ = 500 * zone_count_live_links(duel_, p_, z_);
        break;
      case card::kHandFed:
        sa_ = sd_ = 300 * hand;
        break;
      case card::kLoses400PerHandCard:
        // Five cards in hand give -2000, which can push the total below zero; finish() raises it
        // back to 0.
        sa_ = sd_ = -400 * hand;
        break;
      case card::kAtkPerNamedGraveCard: {
        int count = 0;
        // Both graveyards are searched for each listed number, so three such cards in all, on
        // whichever side, give +900 ATK.
        for (int q = 0; q < 2; ++q)
          for (CardNumber n : kCountedInGraves) count += grave_count_number(duel_, q, n);
        sa_ = 300 * count;
        break;
      }
      case card::kTributeAttackerPyreBoost:
        sa_ = 200 * both_of_type(10);
        break;
      case card::kAtkPerFoeKnight:
        sa_ = 500 * grave_count_type(duel_, opponent(), 1) + 500 * zone_count_monsters_of_type(duel_, opponent(), 1);
        break;
      case card::kDiesWhenNormalSummoned:
        // A flat loss, whether the opponent has one monster or five. Compare kSelfDestroysOnSummon
        // below, which loses 200 for each of them.
        sa_ = zone_count_monsters(duel_, opponent()) > 0 ? -1000 : 0;
        break;
      case card::kWeakensItsDestroyer:
        if (both_face_up(card::kFlipNegator) == 0 && !use_flag) sa_ = sd_ = 500;
        break;
      case card::kSelfDestroysOnSummon:
        sa_ = -200 * zone_count_monsters(duel_, opponent());
        break;
      case card::kBanishesAqua:
        // Gains 300 in the battle phase of its controller's own turn. kBanishesBlaze below is the
        // mirror case and gains it in the opponent's turn.
        sa_ = battle_phase() && duel_.rec.turn_player() == p_ ? 300 : 0;
        break;
      case card::kBanishesBlaze:
        sa_ = battle_phase() && duel_.rec.turn_player() != p_ ? 300 : 0;
        break;
      default: break;
    }
  }

  void type_bonuses() {
    if (stats_.type == 13) {
      const int n = zone_count_face_up_number_in_position(duel_, p_, card::kAvianRally, true);
      sa_ += 500 * n;
      sd_ += 500 * n;
    }
    // The range check protects the index attribute - 1 into the row. It matters because an equip
    // can set the attribute from its counter, not just from the printed card. Protected monsters
    // skip both attribute effects.
    if (!protected_ && stats_.attribute >= 1 && stats_.attribute <= 6) {
      for (const AttributeRow& row : kAttributeAtkModifiers)
        if (const int atk = row.atk[stats_.attribute - 1]; atk != 0) sa_ += atk * duel_count_active_number(duel_, row.card);
      if (stats_.attribute == 3) sa_ -= 500 * duel_count_active_number(duel_, card::kTerraBane);
    }
    // Hits the monsters of the turn player during the battle phase, with 300 less ATK for each
    // active copy on the other side.
    if (duel_.rec.turn_player() == p_ && battle_phase())
      sa_ -= 300 * zone_count_active_number(duel_, opponent(), card::kBanishesRadiant);
    // The size follows the copies of the boosting card, not the number of namesakes: two active
    // copies give +1000 to both values.
    const int same = duel_same_name_bonus_count(duel_, p_, z_);
    sa_ += 500 * same;
    sd_ += 500 * same;
  }

  void field_bonus() {
    if ((duel_.rec.state.duel_flags & duel_flag::kFieldBonusesOff) || protected_) return;
    const int active_code = duel_.rec.state.field_state & field_state::kFieldCodeMask;
    for (int q = 0; q < 2; ++q) {
      const ZoneRecord& field = zone_record(duel_, q, kFieldZone);
      if (!face_up(field) || (field.zone_flags & zone_flag::kEffectsNegated)) continue;
      const CardNumber card = card_word_number(duel_, field.card);
      // The state names one field code as active. A field card with another code gives nothing,
      // even if it lies face up.
      if (card_field_code(card) != active_code) continue;
      if (is_type_field(card)) {
        fa_ = fd_ = field_type_bonus(card, stats_.type);
      } else if (card == card::kDefenceField) {
        fd_ = (zone_.state & zone_state::kDefence) ? 500 : 0;
      } else if (field_attribute_applies(card, stats_.attribute)) {
        fa_ = 500;
        fd_ = -400;
      }
      // Without a link from the monster to the field card the bonus is added at once. With one, it
      // waits in fa_ and fd_ until the walk reaches that link. The difference shows with
      // kCoinZeroesAttacker, which wipes sa_ but not fa_, so a field link after it still adds its
      // bonus.
      if (zone_find_link_to(duel_, p_, z_, q, kFieldZone) < 0) {
        sa_ += fa_;
        sd_ += fd_;
        fa_ = fd_ = 0;
      }
      // The first matching field ends the search, so two field cards with the same code do not add
      // up.
      return;
    }
  }

  void equip_link(u16 value) {
    const ZoneRecord& equip = source_of(duel_, value);
    const CardNumber equip_number = card_word_number(duel_, equip.card);
    if (equip_link_applies(duel_, p_, z_, value, true)) {
      const int side = zone_ref_player(value);
      switch (equip_number) {
        case card::kNonUndeadLoses300PerTurn:
          if (stats_.type != 7) ea_ -= 300 * counter4(equip);
          break;
        case card::kEquipAtkByLifeGap: {
          // Compares life from the side of the equip card, which need not be the monster's side.
          // Fewer points double the printed ATK, more points halve it, and equal points leave the
          // value as it is.
          const int own = duel_.rec.player(side).life_points;
          const int other = duel_.rec.player(opponent_of(side)).life_points;
          if (own < other) atk_ = printed_.atk * 2;
          else if (own > other) atk_ = duel_half_up(printed_.atk);
          break;
        }
        case card::kUndeadEquipAtkOrDef700:
          // The counter of the equip records a choice: 1 means ATK and 2 means DEF. With another
          // value neither is raised.
          if (stats_.type == 7 && equip.counter == 1) ea_ += 700;
          if (stats_.type == 7 && equip.counter == 2) ed_ += 700;
          break;
        case card::kEquip700LosesPerTurn:
          // The bonus shrinks and can turn negative: 700 at count 0, 100 at count 3 and -100 at
          // count 4.
          ea_ += 700 - 200 * counter4(equip);
          break;
        case card::kEquipPerMonster800: {
          const int n = 800 * zone_count_monsters_filtered(duel_, side, true, false);
          ea_ += n;
          ed_ += n;
          break;
        }
        case card::kEquipPerZoneCard500: {
          const int n = 500 * zone_count_spell_trap_cards(duel_, side, 0, false, true);
          ea_ += n;
          ed_ += n;
          break;
        }
        case card::kMakesSerpentKnight:
          // This card itself turns the monster into a Knight, so the ordinary type would hide what
          // the monster was before. The type is therefore asked with this card's serial left out,
          // and the bonus goes to a monster that is type 15 without it.
          if (zone_get_type_except(duel_, p_, z_, equip.placement_serial) == 15) {
            ea_ += 500;
            ed_ += 500;
          }
          break;
        default: card_equip_bonus(duel_, stats_, card_word_index(equip.card), ea_, ed_); break;
      }
    }
    // Stands outside the check above, so it takes effect even when the link does not apply. It
    // sets the base values; bonuses are still added on top.
    if (number_ == card::kMonsterEquipHost && equip_number == card::kCountingEquipMonster) {
      atk_ = 0;
      def_ = 2000;
    }
  }

  // Handles a link to a card that lies on the board. An empty, negated or sealed source gives
  // nothing, and then a waiting field bonus is not added either.
  void hold_link(u16 value) {
    if (zone_ref_zone(value) > kFieldZone) return;
    const ZoneRecord& source = source_of(duel_, value);
    if (!occupied(source) || (source.zone_flags & zone_flag::kEffectsNegated) ||
        zone_card_is_sealed(duel_, zone_ref_player(value), zone_ref_zone(value)))
      return;
    const CardNumber n = card_word_number(duel_, source.card);
    if (is_field_card(n)) {
      // Takes up the bonus that field_bonus() left waiting. Clearing it afterwards keeps a second
      // link to a field card from adding it again.
      sa_ += fa_;
      sd_ += fd_;
      fa_ = fd_ = 0;
    } else if (n == card::kFlipSorcererGrowth) {
      if (stats_.type == 2) {
        sa_ += 200;
        sd_ += 200;
      }
    } else if (n == card::kLockAndWeaken700) {
      sa_ -= 700;
    } else if (n == card::kCoinZeroesAttacker) {
      // Wipes the ATK gathered so far and leaves DEF alone. Links later in the list can still add
      // ATK, so their position matters.
      atk_ = 0;
      sa_ = ea_ = la_ = 0;
    }
  }

  void lingering_link(int kind, u16 value, int param) {
    // A marker carries its data in the value itself: the low 13 bits are a number and the bits
    // under kMarkerMask say how to read it. It must be handled first, because the value would
    // otherwise be looked up as a card.
    if (is_marker_value(value)) {
      const int x = value & 0x1FFF;
      switch (value & link_info::kMarkerMask) {
        case link_info::kMarkerPrintedStats: {
          const PrintedCard other = card_printed(duel_, static_cast<u16>(x));
          atk_ = other.atk;
          def_ = other.def;
          break;
        }
        case link_info::kMarkerAtkFifths:
          // The number is stored divided by five, so 340 stands for 1700. With parameter 0 it
          // becomes the ATK and wipes the sums; with another parameter it is added to the base and
          // the sums stay.
          if (param == 0) {
            atk_ = 5 * x;
            sa_ = ea_ = la_ = 0;
          } else {
            atk_ += 5 * x;
          }
          break;
        case link_info::kMarkerAtkTenfold:
          atk_ = 10 * x;
          sa_ = ea_ = la_ = 0;
          break;
        default: break;
      }
      return;
    }
    switch (const CardNumber number = card_number_of(duel_, value)) {
      case card::kSelfDoubler:
        atk_ = printed_.atk * 2;
        break;
      case card::kCoinDoubleOrHalveAtk: {
        // Folds the sums gathered so far into the base before halving or doubling: 1500 with +500
        // becomes half of 2000 with parameter 0, and 4000 otherwise. The sums are cleared so
        // finish() does not add them again, and later links add to the new base unscaled.
        const int sum = atk_ + sa_ + la_ + ea_;
        atk_ = param == 0 ? duel_half_up(sum) : sum * 2;
        sa_ = la_ = ea_ = 0;
        break;
      }
      case card::kPartnerCounterGrowth:
        sa_ += 100;
        sd_ += 100;
        break;
      default:
        for (const LingeringRow& row : kLingeringBonus) {
          if (row.card != number) continue;
          // Rows marked this way count on an exemption link alone. The same card on another kind
          // of link leaves the values unchanged.
          if (row.exemption_only && kind != LINK_EXEMPTION) break;
          const int times = row.per_param ? param : 1;
          la_ += row.atk * times;
          ld_ += row.def * times;
          break;
        }
        break;
    }
  }

  // Goes through the links in stored order and sends each to the rule for its kind. Since some
  // rules replace the base or clear sums, sorting or regrouping the links could change the result.
  void walk_links() {
    for (int i = 0; i < zone_.link_count; ++i) {
      const u16 value = zone_.link_value[i];
      const u16 info = zone_.link_info[i];
      switch (const int kind = link_kind(info)) {
        case LINK_EQUIP: equip_link(value); break;
        case LINK_HOLD: case LINK_CARD_HOLD_6: case LINK_CARD_HOLD_7: case LINK_MONSTER_HOLD: hold_link(value); break;
        case LINK_LINGERING: case LINK_EXEMPTION: case LINK_LINGERING_COUNTDOWN:
          lingering_link(kind, value, link_param(info));
          break;
        case LINK_ATTACHMENT: {
          const ZoneRecord& source = source_of(duel_, value);
          // An attached card gives +200 ATK each, unless the zone is empty, the card is negated or
          // either freeze flag is set.
          if (occupied(source) && !(source.zone_flags & zone_flag::kEffectsNegated) &&
              !(duel_.rec.state.duel_flags & (duel_flag::kEquipLinksFrozen | duel_flag::kEquipLinksFrozenThisTurn)))
            ea_ += 200;
          break;
        }
        case LINK_PARTNER:
          if (number_ == card::kHoldsAttachedFoe || number_ == kPartnerFusion) {
            const ZoneRecord& source = source_of(duel_, value);
            const PrintedCard partner = card_printed(duel_, card_word_index(source.card));
            // Copies the printed values of the attached monster, not its current ones, and falls
            // back to 0 when that card is face down or gone. Lingering changes gathered before
            // this link are dropped; the sums in sa_ and ea_ remain.
            atk_ = face_up(source) ? partner.atk : 0;
            def_ = face_up(source) ? partner.def : 0;
            la_ = ld_ = 0;
          }
          break;
        default: break;
      }
    }
  }

  void finish() {
    // The monster's own links are counted here: a monster without links
    // (mostly) has none of them to count.
    const bool linked = zone_.link_count != 0;
    // Two swaps cancel out, so just an odd count matters. The swap is made on the base values
    // before the sums are added: 1500/1200 with +500 ATK becomes 1200/1500 and then 1700/1500.
    if (linked && zone_count_card_links(duel_, p_, z_, card::kAtkDefSwap) % 2 == 1) std::swap(atk_, def_);
    // Turns the sign of the whole sum, so +500 becomes -500 and a penalty becomes a gain.
    const int sign = (duel_.rec.state.duel_flags & duel_flag::kBonusesSubtracted) ? -1 : 1;
    atk_ += sign * (sa_ + la_ + ea_);
    def_ += sign * (sd_ + ld_ + ed_);
    // Raising to 0 comes before the halvings, so they never work on a negative value.
    atk_ = std::max(atk_, 0);
    def_ = std::max(def_, 0);
    const int halvings = linked ? zone_count_effective_links_from_number(duel_, p_, z_, card::kHalvesAttackerAtk) : 0;
    // Halves the finished ATK, bonuses included, once for each effective link: 2000 with two links
    // ends at 500. DEF is not touched.
    for (int n = halvings; n > 0; --n) atk_ = duel_half_up(atk_);
  }

  const Duel& duel_;
  int p_, z_;
  const ZoneRecord& zone_;
  CardNumber number_;
  PrintedCard printed_;
  bool protected_;
  CardStats stats_{};
  int atk_ = 0, def_ = 0;
  // Kept apart because some links wipe certain sums and spare others: sa_ and sd_ for the
  // monster's own rule and the board, ea_ and ed_ for equips, la_ and ld_ for lingering links, fa_
  // and fd_ for a field bonus not yet placed.
  int sa_ = 0, sd_ = 0, ea_ = 0, ed_ = 0, la_ = 0, ld_ = 0, fa_ = 0, fd_ = 0;
};

}  // namespace

// Computes afresh each time, without reading or filling the memo.
void zone_compute_stats(const Duel& duel, int player, int zone, CardStats& out) {
  out = StatsComputation(duel, player, zone).run();
}

// zone_stats() copies the fields one by one in both directions, so a field added to CardStats also
// needs a place in ZoneMemo::Stats and in both of those lists.
static_assert(sizeof(ZoneMemo::Stats) == sizeof(CardStats), "the memo keeps every field of the stats");

CardStats zone_stats(const Duel& duel, int player, int zone) {
  ZoneMemo* const memo = duel.zone_memo;
  // Without a memo, or for a zone outside the monster zones, there is no slot to use and the
  // result is computed directly.
  if (!memo || zone < 0 || zone >= kMonsterZoneCount) return StatsComputation(duel, player, zone).run();
  const int at = ZoneMemo::at(player, zone);
  const ZoneRecord& z = zone_record(duel, player, zone);
  ZoneMemo::Kept& kept = memo->stats_of[static_cast<std::size_t>(at)];
  ZoneMemo::Stats& memo_stats = memo->stats[static_cast<std::size_t>(at)];
  // What is kept covers this zone's card and state words. A change elsewhere, such as a new field
  // card, does not show in them, so the known bit must be cleared before the stats are asked
  // again.
  if (((memo->stats_known >> at) & 1) && kept.matches(z))
    return CardStats{memo_stats.card_index, memo_stats.type, memo_stats.attribute, memo_stats.atk, memo_stats.def};
  const CardStats stats = StatsComputation(duel, player, zone).run();
  memo_stats = {stats.card_index, stats.type, stats.attribute, stats.atk, stats.def};
  kept = {z.card, z.state};
  memo->stats_known |= 1u << at;
  return stats;
}
int zone_get_atk(const Duel& duel, int player, int zone) { return zone_stats(duel, player, zone).atk; }
int zone_get_def(const Duel& duel, int player, int zone) { return zone_stats(duel, player, zone).def; }
// Passes -1, which no winning serial can equal, so all overriding cards are taken into account.
int zone_get_type(const Duel& duel, int player, int zone) { return zone_get_type_except(duel, player, zone, -1); }

// Gives the type a monster has now, with the card of one placement serial treated as absent.
// Overrides from the board compete by serial, and an equip wins if it was placed after the best of
// them. It does not go through zone_stats(), which itself needs the type.
int zone_get_type_except(const Duel& duel, int player, int zone, int left_out_serial) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (!occupied(z)) return 0;
  TypeOverride result{card_type(duel, card_word_index(z.card)), 0, left_out_serial};
  // Overrides reach face-up monsters in monster zones; other cards answer with the printed type.
  if (zone >= kMonsterZoneCount || !face_up(z)) return result.type;
  // The two type overriders are mostly nowhere: the census tells without a walk.
  const bool reveals = duel_zones_may_hold(duel, card::kFlipShuffleIntoFoeDeck),
             names_types = duel_zones_may_hold(duel, card::kTypeForAll);
  for (int q = 0; q < 2 && (reveals || names_types); ++q) {
    for (int m = 0; m < kMonsterZoneCount && reveals; ++m) {
      const ZoneRecord& other = zone_record(duel, q, m);
      if (!face_up(other) || card_word_number(duel, other.card) != card::kFlipShuffleIntoFoeDeck) continue;
      const int i = zone_find_card_link(duel, q, m, card::kFlipShuffleIntoFoeDeck);
      // The parameter of this card's own link holds a player number, and the override applies to
      // that player's monsters.
      if (i >= 0 && link_param(other.link_info[i]) == (player & 1)) result.offer(other.placement_serial, kShownInDeckType);
    }
    for (int s = LOC_SPELL_ZONE; s < kFieldZone && names_types; ++s) {
      const ZoneRecord& other = zone_record(duel, q, s);
      if (!face_up(other) || negated(other) || card_word_number(duel, other.card) != card::kTypeForAll) continue;
      // The counter holds the chosen type, and 0 means that none has been chosen.
      if (other.counter != 0) result.offer(other.placement_serial, other.counter);
    }
  }
  for (int i = 0; i < z.link_count; ++i) {
    if (link_kind(z.link_info[i]) != LINK_EQUIP || !equip_link_applies(duel, player, zone, z.link_value[i], false)) continue;
    const ZoneRecord& equip = source_of(duel, z.link_value[i]);
    // With a board override of serial 7, an equip of serial 9 makes the monster a Knight and one
    // of serial 5 does not. The best serial need not be raised here, because another copy of this
    // equip would give the same type.
    if (card_word_number(duel, equip.card) == card::kMakesSerpentKnight &&
        equip.placement_serial > result.best_serial && equip.placement_serial != left_out_serial)
      result.type = kMantleType;
  }
  return result.type;
}

int zone_get_attribute(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  int attribute = card_printed(duel, card_word_index(z.card)).attribute;
  if (zone >= kMonsterZoneCount || !face_up(z)) return attribute;
  for (int i = 0; i < z.link_count; ++i) {
    if (link_kind(z.link_info[i]) != LINK_EQUIP || !equip_link_applies(duel, player, zone, z.link_value[i], false)) continue;
    const ZoneRecord& equip = source_of(duel, z.link_value[i]);
    // With several such equips the last one in link order decides; placement serials are not
    // compared as they are for types.
    if (card_word_number(duel, equip.card) == card::kAttributeChanger) attribute = equip.counter;
  }
  return attribute;
}

// Adds to the caller's sums instead of setting them. A card without a row, or a condition that
// fails, leaves them unchanged. Type and attribute come from stats, so overrides already count.
void card_equip_bonus(const Duel& duel, const CardStats& stats, u16 equip_index, int& atk_sum, int& def_sum) {
  const CardNumber equip = card_number_of(duel, equip_index);
  const CardNumber monster = card_number_of(duel, static_cast<u16>(stats.card_index));
  for (const EquipRow& row : kEquipBonus) {
    if (row.card != equip) continue;
    if (row.type != 0 && row.type != stats.type) return;
    if (row.attribute != 0 && row.attribute != stats.attribute) return;
    // The first entry tells whether there is a list at all. Numbers are compared exactly, so
    // another printing of a monster needs its own entry.
    if (row.monsters[0] != kNoCard && std::ranges::find(row.monsters, monster) == row.monsters.end()) return;
    atk_sum += row.atk;
    def_sum += row.def;
    return;
  }
}

namespace {
// The first record (player 0's zones 0-10, then player 1's) holding a
// position link to the zone, and the link's index there.
struct Holder {
  int player = -1, zone = -1, link = -1;
};
// The link is stored with the holder and points at the zone, so the records of both players have
// to be searched for it. An empty zone has no holder, and the answer then keeps -1 in all three
// fields.
Holder find_holder(const Duel& duel, int player, int zone) {
  if (zone_is_empty(duel, player, zone)) return {};
  for (int q = 0; q < 2; ++q)
    for (int z = 0; z <= kFieldZone; ++z)
      if (const int i = zone_find_link_to(duel, q, z, player, zone); i >= 0) return {q, z, i};
  return {};
}
}  // namespace

int zone_find_link_holder(const Duel& duel, int player, int zone) {
  const Holder h = find_holder(duel, player, zone);
  return h.link < 0 ? -1 : make_zone_ref(h.player, h.zone);
}

int zone_holder_link_kind(const Duel& duel, int player, int zone) {
  const Holder h = find_holder(duel, player, zone);
  // Returns 0 when nothing holds the zone.
  return h.link < 0 ? 0 : link_kind(zone_record(duel, h.player, h.zone).link_info[h.link]);
}

int duel_same_name_bonus_count(const Duel& duel, int player, int zone) {
  // The net is mostly nowhere: asked first, it spares the walk for names.
  const int copies = duel_count_active_number(duel, card::kSameNameBoost500);
  // Having at least one namesake is the condition, and the number of copies is the result: three
  // namesakes and one copy still give 1.
  return copies > 0 && zone_count_same_name_monsters(duel, player, zone) > 0 ? copies : 0;
}

// Returns the player whose field card affects the monster, or -1. Player 0's card is looked at
// first, so it is the answer when both would do.
int zone_field_bonus_source(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (zone >= kMonsterZoneCount || !face_up(z) || zone_monster_is_protected(duel, player, zone)) return -1;
  const int type = zone_get_type(duel, player, zone);
  const int attribute = zone_get_attribute(duel, player, zone);
  for (int q = 0; q < 2; ++q) {
    const ZoneRecord& field = zone_record(duel, q, kFieldZone);
    if (!face_up(field) || (field.zone_flags & zone_flag::kEffectsNegated)) continue;
    const CardNumber card = card_word_number(duel, field.card);
    // A loss counts as well as a gain, since the test is just that the bonus is not 0.
    if (is_type_field(card) && type >= 1 && type <= 20 && field_type_bonus(card, type) != 0)
      return q;
    if (card == card::kDefenceField && (z.state & zone_state::kDefence)) return q;
    if (attribute >= 1 && attribute <= 6 && field_attribute_applies(card, attribute)) return q;
  }
  return -1;
}

bool zone_attribute_card_applies(const Duel& duel, int player, int zone, int other_player, int other_zone) {
  if (zone >= kMonsterZoneCount || other_zone >= kMonsterZoneCount) return false;
  if (!face_up(zone_record(duel, player, zone)) || !face_up(zone_record(duel, other_player, other_zone))) return false;
  const int attribute = zone_get_attribute(duel, player, zone);
  // Must come before the search below, which uses attribute - 1 as an index.
  if (attribute < 1 || attribute > 6) return false;
  return std::ranges::any_of(kAttributeAtkModifiers, [&](const AttributeRow& row) {
    return row.atk[attribute - 1] != 0 && zone_is_active_number(duel, other_player, other_zone, row.card);
  });
}

// Counts by current type, so a monster changed by an equip or a board card counts under its new
// type. Face-down monsters are left out.
int zone_count_monsters_of_type(const Duel& duel, int player, int type) {
  int count = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    count += face_up(zone_record(duel, player, zone)) && zone_get_type(duel, player, zone) == type ? 1 : 0;
  return count;
}

bool zone_is_targetable(const Duel& duel, int player, int location) {
  const ZoneRecord& z = zone_record(duel, player, location);
  if (card_word_index(z.card) == 0) return false;
  // An active ward on either side shields face-up monsters of type 1. A face-down one can still be
  // chosen, and the type is looked up last, when a ward is known to be active.
  if (location < kMonsterZoneCount && face_up(z) && duel_count_active_number(duel, card::kKnightWard) > 0 &&
      zone_get_type(duel, player, location) == 1)
    return false;
  return true;
}

}  // namespace engine
