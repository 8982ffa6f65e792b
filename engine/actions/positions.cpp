/*
 * Changes cards in place on the board: battle position and face, equip links, and the side a
 * monster stands on. The functions check the board, then post events and leave the zone records
 * alone, so a record read after a post still shows the state before it and words describing the
 * result have to be computed here. Position and face changes also queue the effects that react to
 * them. Attachment checks destroy cards whose holder can no longer keep them, and the control
 * functions derive the controlling side from owner, zone flag and links before they post a move or
 * a destruction.
 */
#include "engine/actions/positions.h"

#include <array>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {
// Life points taken from the new controller of kControlPaysDamage, and below it those given to the
// old controller of kControlLossGivesLife; see zone_apply_control_change.
constexpr int kControlDamage = 2000;
constexpr int kControlGain = 3000;
// Equip cards whose target rule is asked again while they stay attached.
constexpr std::array<CardNumber, 34> kTargetRuleEquips = {card::kEquipSerpent300,        card::kEquipUmbral400,
                                                   card::kEquipBeast300,          card::kEquipPyre300,
                                                   card::kEquipPyre700,           card::kEquipRadiant400,
                                                   card::kEquipStone300,          card::kEquipTerra400,
                                                   card::kEquipAvian300,          card::kEquipBrute300,
                                                   card::kEquipKnight300,         card::kEquipReptile300,
                                                   card::kEquipNamedPairAtk500,   card::kEquipSylvan300,
                                                   card::kEquipSorcerer300,       card::kEquipStorm300,
                                                   card::kEquipBlaze400,          card::kEquipUndead300,
                                                   card::kEquipTidal300,          card::kEquipPhantom300,
                                                   card::kEquipInsect300,         card::kEquipTributeSummon,
                                                   card::kEquipAqua700,           card::kEquipRadiant700,
                                                   card::kUndeadEquipAtkOrDef700, card::kAquaEquipAtk400,
                                                   card::kGaleEquipAtk400,        card::kNonUndeadLoses300PerTurn,
                                                   card::kNonUndeadCannotAttack,  card::kAttackMagnet,
                                                   card::kSerpentEquipAtk700,     card::kTerraBane,
                                                   card::kSpriteOnlyEquip300,     card::kMakesSerpentKnight};
// Cards whose lingering or parameter links give control of the monster.
constexpr std::array<CardNumber, 9> kControllingLinkCards = {
    card::kPassedControlDrains300, card::kFlipSwapsControl,     card::kStealRedirectsAttack,
    card::kControlFoeUntilTurnEnd, card::kEquipTakesFoeControl, card::kDestroyAndGiveMonster,
    card::kFlipStealsUndead,       card::kControlTether,        card::kBanishesBeasts};
// act when turned from attack to defence position
constexpr std::array<CardNumber, 3> kActWhenLowered = {card::kLoweredDestroysFoe, card::kLoweredShufflesDeck,
                                                card::kLoweredReturnsHand};
// destroyed when the card they hold leaves
constexpr std::array<CardNumber, 2> kHoldingKeepers = {card::kLockAndWeaken700, card::kSpellOwnerDrain500};

struct Place {
  int player;
  int zone;
};
// The player is masked to 0 or 1, but the zone is passed on unchecked, so callers that need a
// range test it themselves.
Place place_of(ZoneRef ref) { return Place{zone_ref_player(ref) & 1, zone_ref_zone(ref)}; }
bool holds_card(const Duel& duel, Place at) { return zone_ref_holds_card(duel, make_zone_ref(at.player, at.zone)); }

// Position and face are parameters and not read from `z`, because callers describe the card as it
// will be after the change while the record still holds the old state.
CardPlaceWord place_word(const ZoneRecord& z, int player, int zone, bool defence, bool face_up) {
  return make_card_place_word(card_word_handle(z.card), player, zone, defence, face_up);
}

bool target_rule_checked(CardNumber number) { return number_in(number, kTargetRuleEquips); }

bool controlling_link_card(CardNumber number) { return number_in(number, kControllingLinkCards); }

// Destroys the card at `at` on behalf of (side, card).
void destroy_for(Duel& duel, Place at, int side, u16 source_card) {
  // The side is passed on relative to the card: 0 when `side` is the player whose zone it stands
  // in, 1 when it is the other one. A card at player 1 destroyed for player 0 gives (1 ^ 0) & 1 =
  // 1.
  zone_destroy_one_as(duel, at.player, at.zone, (at.player ^ side) & 1, source_card);
}

}  // namespace

// The battle position is toggled on each call that gets past the checks; `flip` turns the card
// over in the same event. No protection is tested here, that is the part of
// zone_change_position_checked.
int zone_change_position(Duel& duel, int player, int zone, bool flip, bool run_effects, bool set_flag) {
  player &= 1;
  if (zone >= kMonsterZoneCount || zone_is_empty(duel, player, zone)) return 0;
  evt_post(duel, event_code_word(EVT_POSITION_CHANGE, player), static_cast<u16>(zone), flip, set_flag);
  // The event above is still waiting, so these reads give the position and face before the change.
  // Were the event applied at once, both `was_` values and the place word would come out inverted.
  const ZoneRecord& z = zone_record(duel, player, zone);
  const bool was_defence = record_defence(z);
  const bool was_face_up = record_face_up(z);
  const bool face_up = flip ? !was_face_up : was_face_up;
  const CardPlaceWord place = place_word(z, player, zone, !was_defence, face_up);
  const CardNumber number = zone_card_number(duel, player, zone);
  if (set_flag) zone_set_flag(duel, player, zone, zone_bit::kPositionLockedThisTurn, true);

  // A reaction to the new position needs a monster that is face up after the change. Raised from
  // defence, kRiseBouncesFoeMonster reacts; lowered from attack, the three cards of
  // kActWhenLowered do. This does not depend on `run_effects`.
  if (face_up) {
    const bool queues = was_defence ? number == card::kRiseBouncesFoeMonster : number_in(number, kActWhenLowered);
    if (queues) queue_card_effect(duel, z.card, zone, TRIGGER_FROM_ZONE, TRIG_POSITION_CHANGED, player, place);
  }
  // `run_effects` governs the flip effect alone. The early return loses nothing, since the
  // face-down trigger at the end needs `flip` too.
  if (run_effects) {
    if (!flip) return 1;
    if (!was_face_up && card_has_flip_effect(duel, card_word_index(z.card), 0) &&
        duel_count_active_number(duel, card::kFlipNegator) == 0)
      queue_card_effect(duel, z.card, zone, TRIGGER_FROM_ZONE, TRIG_FLIPPED_UP, player, place);
  }
  // Posted even when `run_effects` is false, so turning a monster face down is announced to
  // triggers however the caller handles flip effects.
  if (flip && was_face_up) post_turn_trigger(duel, TRIG_FACE_DOWN, place);
  return 1;
}

// Asks about protection against the source card first and returns 0 with nothing posted when it
// applies. It passes false for `set_flag`, so changes made through here leave
// kPositionLockedThisTurn unset.
int zone_change_position_checked(Duel& duel, int player, int zone, bool flip, bool run_effects, u16 source_card) {
  if (spell_against_protected(duel, source_card, player, zone)) return 0;
  return zone_change_position(duel, player, zone, flip, run_effects, false);
}

// `link.card` carries other bits beside the card index; the mask strips them, as the protection
// test takes a bare index.
int zone_change_position_by(Duel& duel, const ChainLink& link, int player, int zone, bool flip, bool run_effects) {
  return zone_change_position_checked(duel, player, zone, flip, run_effects, link.card & card_word_bits::kIndexMask);
}

// Turns a card over and keeps its battle position. Zones up to and including the field zone are
// accepted, so spells and traps can be turned as well, but the trigger and the flip effect are for
// monster zones alone.
int zone_flip(Duel& duel, int player, int zone, bool run_flip_effect, u16 source_card) {
  player &= 1;
  if (zone > kFieldZone || spell_against_protected(duel, source_card, player, zone) || zone_is_empty(duel, player, zone))
    return 0;
  const ZoneRecord& z = zone_record(duel, player, zone);
  const u16 index = card_word_index(z.card);
  const bool was_face_up = record_face_up(z);
  // The trigger word and the place word are built before the event is posted, because the event
  // itself carries whether the flip effect may trigger. The place word already has the new face.
  const PackedTriggerWord word = make_trigger_word(index, zone, TRIGGER_FROM_ZONE, TRIG_FLIPPED_UP, player);
  const CardPlaceWord place = place_word(z, player, zone, record_defence(z), !was_face_up);
  // The rules are asked even when `run_flip_effect` is false or the card is being turned face
  // down; the answer still goes into the event below.
  const bool may_trigger = zone < kMonsterZoneCount && card_has_flip_effect(duel, index, 0) &&
                           duel.io.rules->can_chain_trigger(duel, word, card_word_handle(z.card), place);
  // The third value is the new face, 1 for up. The last is 1 when the flip has no source card and
  // the flip effect may trigger, so a flip caused by a card posts 0 there.
  evt_post(duel, event_code_word(EVT_CARD_FLIP, player), static_cast<u16>(zone), was_face_up ? 0 : 1,
           source_card == 0 && may_trigger ? 1 : 0);
  if (zone >= kMonsterZoneCount) return 1;
  if (was_face_up) {
    post_turn_trigger(duel, TRIG_FACE_DOWN, place);
  } else if (run_flip_effect && may_trigger) {
    chain_add_triggered(duel, word, card_word_handle(z.card), place);
  }
  return 1;
}

int zone_flip_by(Duel& duel, const ChainLink& link, int player, int zone, bool run_flip_effect) {
  return zone_flip(duel, player, zone, run_flip_effect, link.card & card_word_bits::kIndexMask);
}

void zone_show_flip(Duel& duel, int player, int zone, int face) {
  // The 256 tells this event from a real flip, for which zone_flip posts 0 or 1 in the same place.
  // Applying it leaves position and face as they were.
  evt_post(duel, event_code_word(EVT_CARD_FLIP, player), static_cast<u16>(zone), static_cast<u16>(face), 256);
}

// Brings a monster to face-down defence with at most one event: a flip when it is already in
// defence, a position change with flip when it is in face-up attack. Flip effects are not run on
// either path.
void zone_turn_face_down(Duel& duel, int player, int zone, u16 source_card) {
  if (zone >= kMonsterZoneCount || spell_against_protected(duel, source_card, player, zone)) return;
  if (zone_is_empty(duel, player, zone)) return;
  const ZoneRecord& z = zone_record(duel, player, zone);
  const bool defence = record_defence(z);
  // While kFaceUpSets is active the card may not be hidden, and a card already face down needs no
  // flip. In both cases just the position is left to correct: a face-up attacker ends in face-up
  // defence, and a monster already in defence posts nothing.
  if (duel_count_active_number(duel, card::kFaceUpSets) > 0 || !record_face_up(z)) {
    if (!defence) zone_change_position_checked(duel, player, zone, false, false, source_card);
  } else if (defence) {
    zone_flip(duel, player, zone, false, source_card);
  } else {
    zone_change_position_checked(duel, player, zone, true, false, source_card);
  }
}

void zone_shuffle_set_monsters(Duel& duel, int player, u32 mask) {
  // Drawn before the monsters are counted, so the generator advances by one value whether or not a
  // shuffle follows. Moving this below the early return would shift later random results.
  const u32 r = static_cast<u32>(duel.rec.random.draw());
  u32 kept = 0;
  int count = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    // A face-down monster in attack position does not count as set here and keeps its zone, even
    // if `mask` names it.
    const bool set_monster = card_word_index(z.card) != 0 && !record_face_up(z) && record_defence(z);
    if (set_monster && (mask & (1u << zone))) {
      kept |= 1u << zone;
      ++count;
    }
  }
  if (count < 2) return;
  // The event carries the roll in two halves, low 16 bits first: 0x12345678 travels as 0x5678 and
  // 0x1234. The order of the monsters is worked out from it when the event is applied. `kept`
  // names the zones taking part, so zones 0 and 3 give 0b1001.
  evt_post(duel, event_code_word(EVT_ZONE_SHUFFLE, player), static_cast<u16>(r & 0xFFFF), static_cast<u16>(r >> 16),
           static_cast<u16>(kept));
}

void zone_equip(Duel& duel, int player, ZoneRef equip, ZoneRef target) {
  zone_link_equip(duel, player, equip, target, LINK_EQUIP);
}

void zone_link_equip(Duel& duel, int player, ZoneRef equip, ZoneRef target, int kind) {
  const Place at = place_of(equip);
  // A true equip starts with fresh counters. Other link kinds skip this and leave the counters of
  // the travelling card untouched.
  if (kind == LINK_EQUIP && holds_card(duel, at)) {
    const ZoneRecord& z = zone_record(duel, at.player, at.zone);
    // The tether notes the side opposite its target, which controller_by_links later reads from
    // the low bit of the card's counter. A target at player 1 notes side 0.
    if (zone_card_number(duel, at.player, at.zone) == card::kControlTether)
      evt_post(duel, event_code_word(EVT_ZONE_COUNTER, at.player), static_cast<u16>(at.zone),
               static_cast<u16>(1 - (zone_ref_player(target) & 1)), 0);
    if (z.state & zone_state::kCounterMask)
      evt_post(duel, event_code_word(EVT_COUNTER_SET, at.player), static_cast<u16>(at.zone), 0, 0);
  }
  evt_post(duel, event_code_word(EVT_ZONE_CARD_TRAVEL, player), equip, target, static_cast<u16>(kind));
  // The trigger data packs both places into one word, the target in the upper 16 bits and the
  // equip card in the lower. The cast to 32 bits keeps the shift from running into the sign bit.
  post_turn_trigger(duel, TRIG_EQUIPPED, static_cast<u32>(target) << 16 | equip);
}

// A card that something already holds keeps its link kind on the new target; one that nothing
// holds is attached as a plain equip. The old link is removed first, so the card is not held by
// two monsters at once.
void zone_move_equip(Duel& duel, ZoneRef equip, ZoneRef new_target) {
  const Place at = place_of(equip);
  int kind = LINK_EQUIP;
  const int holder = zone_find_link_holder(duel, at.player, at.zone);
  if (holder >= 0) {
    kind = zone_holder_link_kind(duel, at.player, at.zone);
    const Place h = place_of(static_cast<ZoneRef>(holder));
    zone_remove_link_to(duel, h.player, h.zone, make_zone_ref(at.player, at.zone), true);
  }
  zone_link_equip(duel, at.player, make_zone_ref(at.player, at.zone), new_target, kind);
}

// A face-down monster loses its attachments altogether. For a face-up one the linked cards are
// looked at singly: an unsealed kShedsEquipCards destroys its attachments, and otherwise equips
// listed in kTargetRuleEquips are destroyed when their target rule now fails.
void zone_check_attachments(Duel& duel, int player, int zone) {
  player &= 1;
  if (zone_is_empty(duel, player, zone)) return;
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (!record_face_up(z)) {
    zone_release_face_down(duel, player, zone, 0);
    return;
  }
  if (z.link_count == 0) return;
  const u16 monster = card_word_index(z.card);
  const bool refuses_all =
      card_number_of(duel, monster) == card::kShedsEquipCards && !zone_card_is_sealed(duel, player, zone);
  const ZoneRecord links = z;  // the sends below post only; the list stays as read
  for (int i = 0; i < links.link_count; ++i) {
    const int kind = link_kind(links.link_info[i]);
    const Place at = place_of(links.link_value[i]);
    if (!is_attachment_link(kind) || !holds_card(duel, at)) continue;
    if (refuses_all) {
      destroy_for(duel, at, player, monster);
      continue;
    }
    if (kind != LINK_EQUIP) continue;
    const ZoneRecord& e = zone_record(duel, at.player, at.zone);
    const u16 equip_index = card_word_index(e.card);
    if (!target_rule_checked(card_number_of(duel, equip_index))) continue;
    // The equip card is not on the chain, so a temporary link is filled with its index, place and
    // handle for the rules to question. `source` packs player and zone: player 1, zone 6 gives 1 |
    // 6 << 1 = 13.
    ChainLink equip{};
    equip.card = equip_index;
    equip.source = static_cast<u16>(at.player | at.zone << 1);
    equip.info = static_cast<u16>(card_word_handle(e.card) << 5);
    // The card is destroyed on behalf of its own side and names itself as the source, so this does
    // not count as a destruction by the other player.
    if (!duel.io.rules->equip_target_ok(duel, equip, make_zone_ref(player, zone))) destroy_for(duel, at, at.player, equip_index);
  }
}

void zone_release_face_down(Duel& duel, int player, int zone, int /*flag*/) {
  player &= 1;
  if (zone_record(duel, player, zone).link_count > 0) {
    const ZoneRecord links = zone_record(duel, player, zone);
    for (int i = 0; i < links.link_count; ++i) {
      const int kind = link_kind(links.link_info[i]);
      const Place at = place_of(links.link_value[i]);
      if (!holds_card(duel, at)) continue;
      const CardNumber number = zone_card_number(duel, at.player, at.zone);
      // These links do not attach a card, so what is held normally stays on the board. The two
      // cards in kHoldingKeepers are the exception, and they go only while they are live.
      const bool held_by_keeper = (kind == LINK_HOLD || (kind >= 6 && kind <= 8)) &&
                                  number_in(number, kHoldingKeepers) &&
                                  record_live(zone_record(duel, at.player, at.zone));
      if (is_attachment_link(kind) || held_by_keeper) destroy_for(duel, at, player, 0);
    }
  }
  // Runs even when the monster has no links of its own, because other cards may still hold a link
  // to it. The unlinking is posted after the destructions.
  if (zone < kMonsterZoneCount) zone_unlink_monster(duel, player, zone);
}

void zone_destroy_kind5_partners(Duel& duel, int player, int zone) {
  player &= 1;
  const ZoneRecord links = zone_record(duel, player, zone);
  const u16 card = card_word_index(links.card);
  for (int i = 0; i < links.link_count; ++i) {
    const Place at = place_of(links.link_value[i]);
    // Destroyed on behalf of the opponent of `player`, with the card of this zone as the source. A
    // partner on the same side as that card is therefore passed on with relative side 1.
    if (link_kind(links.link_info[i]) == LINK_PARTNER && holds_card(duel, at)) destroy_for(duel, at, opponent_of(player), card);
  }
}

int zone_move_card(Duel& duel, int /*ignored*/, ZoneRef from, ZoneRef to) {
  const Place f = place_of(from), t = place_of(to);
  if (f.zone > kFieldZone || t.zone > kFieldZone) return 0;
  // The source must be occupied and the destination empty; exchanging two occupied zones is the
  // work of zone_swap_cards.
  if (zone_is_empty(duel, f.player, f.zone) || !zone_is_empty(duel, t.player, t.zone)) return 0;
  evt_post(duel, event_code_word(EVT_ZONE_MOVE, f.player), from, to, 0);
  // The move is posted but not yet applied, so the card is still found at `from`. The control
  // effects rely on reading it there.
  zone_apply_control_change(duel, from, to);
  return 1;
}

int zone_swap_cards(Duel& duel, int player, ZoneRef a, ZoneRef b) {
  if (!holds_card(duel, place_of(a)) || !holds_card(duel, place_of(b))) return 0;
  evt_post(duel, event_code_word(EVT_ZONE_SWAP, player), a, b, 0);
  zone_apply_control_change(duel, a, b);
  zone_apply_control_change(duel, b, a);
  return 1;
}

void zone_apply_control_change(Duel& duel, ZoneRef from, ZoneRef to) {
  const Place f = place_of(from), t = place_of(to);
  // A move within one side changes no control. Face-down cards are passed over as well, so they
  // neither reset equip counters nor pay or give life points.
  if (f.player == t.player || !holds_card(duel, f)) return;
  const ZoneRecord& z = zone_record(duel, f.player, f.zone);
  if (!record_face_up(z)) return;
  for (int i = 0; i < z.link_count; ++i) {
    const Place at = place_of(z.link_value[i]);
    if (link_kind(z.link_info[i]) == LINK_EQUIP && holds_card(duel, at) &&
        zone_card_number(duel, at.player, at.zone) == card::kEquipDoomsMonster)
      evt_post(duel, event_code_word(EVT_COUNTER_SET, at.player), static_cast<u16>(at.zone), 0, 0);
  }
  const CardNumber number = zone_card_number(duel, f.player, f.zone);
  // The use flag makes the life point effect happen once: it must be set here and is cleared at
  // the end, so moving the card back costs nothing further.
  if ((number != card::kControlPaysDamage && number != card::kControlLossGivesLife) || t.zone >= kMonsterZoneCount ||
      !(z.state & zone_state::kUseFlag))
    return;
  evt_show_activation(duel, t.player, card_word_index(z.card), t.zone);
  if (number == card::kControlPaysDamage) {
    duel_damage_lp(duel, t.player, kControlDamage);
  } else {
    duel_gain_lp(duel, f.player, kControlGain);
  }
  // Addressed to the destination zone, since this event is applied after the move has carried the
  // card and its flag there.
  evt_post(duel, event_code_word(EVT_ZONE_USE_FLAG, t.player), static_cast<u16>(t.zone), 0, 0);
}

namespace {

// The side whose control the links of the monster in (player, zone) give it,
// starting from `controller`, the side without them.
[[gnu::noinline]] int controller_by_links(const Duel& duel, int player, int zone, int controller) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  // The walk over the links only reads: these two are asked once, when a
  // link first needs them (most monsters have no links).
  int protected_monster = -1, flip_links_off = -1;
  const auto is_protected = [&] {
    if (protected_monster < 0) protected_monster = zone_monster_is_protected(duel, player, zone) ? 1 : 0;
    return protected_monster == 1;
  };
  const auto flip_links_are_off = [&] {
    if (flip_links_off < 0) flip_links_off = duel_count_face_up_number(duel, card::kFlipNegator) > 0 ? 1 : 0;
    return flip_links_off == 1;
  };
  const bool equips_frozen = duel.rec.state.duel_flags & (duel_flag::kEquipLinksFrozen | duel_flag::kEquipLinksFrozenThisTurn);
  // Links are walked in stored order and each one that applies overwrites the controller, so the
  // last of them decides.
  for (int i = 0; i < z.link_count; ++i) {
    const int kind = link_kind(z.link_info[i]);
    const u16 value = z.link_value[i];
    if (kind == LINK_EQUIP) {
      const Place at = place_of(value);
      if (equips_frozen || !holds_card(duel, at)) continue;
      const ZoneRecord& e = zone_record(duel, at.player, at.zone);
      const CardNumber number = zone_card_number(duel, at.player, at.zone);
      if (number != card::kEquipTakesFoeControl && number != card::kBanishesBeasts && number != card::kControlTether)
        continue;
      // Protection stops controlling equips unless the card is a trap. The type is tested first,
      // so the protection question is not asked for traps.
      if (!record_live(e) || (card_type(duel, card_word_index(e.card)) != kTypeTrap && is_protected())) continue;
      if (number == card::kEquipTakesFoeControl || number == card::kBanishesBeasts) controller = at.player;
      if (number == card::kControlTether) controller = e.counter & 1;
    } else if (kind == LINK_LINGERING || kind == LINK_CARD_PARAM) {
      // In these two kinds the value is a card index and not a place. Markers and 0 name no card
      // and must be sorted out before the number is looked up.
      if (is_marker_value(value) || value == 0 || !controlling_link_card(card_number_of(duel, value))) continue;
      if (card_is_spell(duel, value) && is_protected()) continue;
      if (card_has_flip_effect(duel, value, 0) && flip_links_are_off()) continue;
      controller = link_param(z.link_info[i]) & 1;
    }
  }
  return controller;
}

}  // namespace

int zone_settle_control(Duel& duel, int player, int zone) {
  player &= 1;
  if (zone >= kMonsterZoneCount || zone_is_empty(duel, player, zone)) return 0;
  const ZoneRecord& z = zone_record(duel, player, zone);
  // Owner and flag combine by exclusive or: owner 0 with the flag set gives side 1. Links can
  // override this result in the next step.
  int controller = zone_controller_without_links(z);
  // Most monsters hold no link.
  if (z.link_count > 0) controller = controller_by_links(duel, player, zone, controller);
  if (controller == player) return 0;
  const int free_zone = zone_first_free_monster_zone(duel, controller);
  if (free_zone >= 0) {
    zone_move_card(duel, 0, make_zone_ref(player, zone), make_zone_ref(controller, free_zone));
  } else {
    // With no zone free on the controlling side the monster is destroyed where it stands, counted
    // as done by the other side and with no source card.
    zone_destroy_one_as(duel, player, zone, 1, 0);
  }
  return 1;
}

int zone_fix_control_links(Duel& duel, int player, int zone) {
  player &= 1;
  const ZoneRecord& z = zone_record(duel, player, zone);
  // Searched from the last link back because the last one decides in controller_by_links. One link
  // is converted per call.
  for (int i = z.link_count - 1; i >= 0; --i) {
    if (link_kind(z.link_info[i]) != LINK_EQUIP) continue;
    const Place at = place_of(z.link_value[i]);
    if (!holds_card(duel, at)) continue;
    const ZoneRecord& e = zone_record(duel, at.player, at.zone);
    const CardNumber number = zone_card_number(duel, at.player, at.zone);
    if (!record_face_up(e) || (e.zone_flags & zone_flag::kEffectsNegated)) continue;
    if (number != card::kEquipTakesFoeControl && number != card::kBanishesBeasts && number != card::kControlTether)
      continue;
    const int side = number == card::kControlTether ? (e.counter & 1) : at.player;
    // The link is rewritten in its slot, with the card index in place of the zone reference, so
    // control no longer depends on where the equip card stands. Slot 1 of zone 0 is addressed as 1
    // << 8 | 0 = 256.
    evt_post(duel, event_code_word(EVT_LINK_SET, player), static_cast<u16>(i << 8 | zone), card_word_index(e.card),
             make_link_info(LINK_CARD_PARAM, side));
    return 1;
  }
  return 0;
}

}  // namespace engine
