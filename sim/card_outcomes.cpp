#include "sim/card_outcomes.h"

#include <algorithm>
#include <cstdio>

#include "effects/cards/card_rule_table.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/flags.h"
#include "engine/state/record_numbers.h"
#include "engine/state/zone_links.h"

namespace duel_sim {

using namespace engine;

namespace {

// Whether the record holds a position link to the zone.
bool links_to(const ZoneRecord& from, ZoneRef to) {
  for (int i = 0; i < from.link_count && i < static_cast<int>(from.link_value.size()); ++i)
    if (is_position_link(link_kind(from.link_info[static_cast<std::size_t>(i)])) &&
        from.link_value[static_cast<std::size_t>(i)] == to)
      return true;
  return false;
}

// The cards on the field linked with the zone's card by a position link,
// either way: the monster an equip card is attached to, the card that holds
// a monster, the cards it holds.
std::array<CardHandle, 4> linked_with(const DuelRecords& rec, int player, int zone) {
  std::array<CardHandle, 4> linked{};
  std::size_t n = 0;
  const auto add = [&](CardWord card) {
    if (card != 0 && n < linked.size()) linked[n++] = card_word_handle(card);
  };
  const ZoneRef here = make_zone_ref(player, zone);
  const ZoneRecord& own = rec.player(player).zones[static_cast<std::size_t>(zone)];
  for (int p = 0; p < 2; ++p)
    for (int z = 0; z <= kFieldZone; ++z) {
      const ZoneRecord& other = rec.player(p).zones[static_cast<std::size_t>(z)];
      if (other.card == 0 || (p == player && z == zone)) continue;
      const ZoneRef there = make_zone_ref(p, z);
      if (links_to(other, here) || links_to(own, there)) add(other.card);
    }
  // A monster in a battle's copy keeps the links it had in its zone.
  for (const ZoneRecord* copy : {&rec.battle.attacker_copy, &rec.battle.defender_copy})
    if (copy->card != 0 && links_to(*copy, here)) add(copy->card);
  return linked;
}

}  // namespace

BoardSpots board_spots(const DuelRecords& rec, const BoardDigest& digest) {
  BoardSpots board;
  auto place = [&](CardWord card, CardSpot spot) {
    const CardHandle handle = card_word_handle(card);
    board.spots[handle] = spot;
    board.index[handle] = card_word_index(card);
  };
  auto pile = [&](const auto& entries, int count, int side, int location) {
    for (int i = 0; i < count; ++i) {
      const CardWord card = entries[static_cast<std::size_t>(i)];
      if (card != 0)
        place(card, {.side = static_cast<std::int8_t>(side), .location = static_cast<std::int8_t>(location),
                     .index = static_cast<std::uint8_t>(i), .count = static_cast<std::uint8_t>(count)});
    }
  };
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    board.life[static_cast<std::size_t>(p)] = pb.life_points;
    pile(pb.hand, pb.hand_count, p, LOC_HAND);
    pile(pb.deck, pb.deck_count, p, LOC_DECK);
    pile(pb.extra_deck, pb.extra_deck_count, p, LOC_EXTRA_DECK);
    pile(pb.graveyard, pb.graveyard_count, p, LOC_GRAVEYARD);
    pile(pb.removed, pb.removed_count, p, LOC_REMOVED);
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = pb.zones[static_cast<std::size_t>(zone)];
      if (z.card == 0) continue;
      if (z.zone_flags & zone_flag::kResolvedToGrave) board.on_chain[card_word_handle(z.card)] = true;
      place(z.card, {.side = static_cast<std::int8_t>(p), .location = static_cast<std::int8_t>(zone),
                     .face_up = (z.state & zone_state::kFaceUp) != 0,
                     .defence = zone < kMonsterZoneCount && (z.state & zone_state::kDefence) != 0,
                     .placed = z.placement_serial,
                     .linked = linked_with(rec, p, zone)});
    }
  }
  const BattleRecord& battle = rec.battle;
  const CardSpot copy{.location = kInBattleCopy};
  if (battle.attacker_copy.card != 0) place(battle.attacker_copy.card, copy);
  if (battle.defender_copy.card != 0) place(battle.defender_copy.card, copy);
  board.digest = digest(rec);
  for (int i = 0; i < rec.chain.link_count && i < static_cast<int>(rec.chain.links.size()); ++i) {
    const ChainLink& link = rec.chain.links[static_cast<std::size_t>(i)];
    for (const std::uint64_t word : {std::uint64_t{link.card}, std::uint64_t{link.source}, std::uint64_t{link.info}})
      board.chain = board.chain * 1000003u + word;
    for (const u16 target : link.targets) board.chain = board.chain * 1000003u + target;
    board.on_chain[link_handle(link)] = true;
  }
  return board;
}

namespace {

bool moved(const CardSpot& a, const CardSpot& b) {
  return a.side != b.side || a.location != b.location || a.face_up != b.face_up || a.defence != b.defence;
}

bool in_rule_table(CardNumber number) { return effects::card_rule_table().find_number(number) >= 0; }

bool summon_pending(const Duel& duel) { return (duel.rec.summon.state & summon_state::kPending) != 0; }

// The pending summon: its kind, summoner, zone and card; 0 for none.
u32 pending_summon(const Duel& duel) {
  const SummonRecord& s = duel.rec.summon;
  if (!summon_pending(duel)) return 0;
  const u32 place = s.target & (summon_target::kPlayer | 0x1Fu << summon_target::kZoneShift);
  return static_cast<u32>(s.state & summon_state::kKindMask) << 16 | place << 12 |
         (s.card_index & card_word_bits::kIndexMask);
}

bool on_field(const CardSpot& spot) { return spot.location >= 0 && spot.location <= kFieldZone; }

// Whether a card the spot was linked with left its place (the field, or
// the zone it stood in, though it came back to it).
bool a_linked_card_left(const CardSpot& spot, const BoardSpots& before, const BoardSpots& after) {
  return std::ranges::any_of(spot.linked, [&](CardHandle h) {
    const CardSpot &was = before.spots[h], &is = after.spots[h];
    return h != 0 && (!on_field(is) || was.side != is.side || was.location != is.location || was.placed != is.placed);
  });
}

// What a text may count, by side; the copies of the card of the number.
std::array<SideCounts, 2> side_counts(const Duel& duel, CardNumber number) {
  std::array<SideCounts, 2> counts{};
  const u16 index = duel.facts().number_to_index(number);
  for (int p = 0; p < 2; ++p) {
    SideCounts& c = counts[static_cast<std::size_t>(p)];
    const PlayerBlock& pb = duel.rec.player(p);
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = pb.zones[static_cast<std::size_t>(zone)];
      if (z.card == 0) continue;
      const bool face_up = (z.state & zone_state::kFaceUp) != 0;
      if (zone >= kMonsterZoneCount) {
        ++c.spell_zone_cards;
      } else {
        ++c.monsters;
        if (face_up && card_is_effect_monster(duel, card_word_index(z.card))) ++c.face_up_effect_monsters;
      }
    }
    c.hand = pb.hand_count;
    c.removed_monsters = removed_count_monsters(duel, p, true);
    if (index != 0) {
      c.grave_copies = grave_count_number(duel, p, number);
      c.copies_in_force = zone_count_active_number(duel, p, number);
    }
  }
  return counts;
}

// The cards that show an effect outside the chain: the card at the place an
// activation's show names (by its handle where it gives one), or each
// face-up copy that an effect's show covers (of the event's player, or of
// both players).
std::vector<CardHandle> showing_cards(const Duel& duel, const DuelEvent& event) {
  std::vector<CardHandle> cards;
  const int player = event_player(event);
  if (event_code(event) == EVT_ACTIVATE) {
    if (const auto handle = static_cast<CardHandle>(event.param2 >> 8); handle != 0) return {handle};
    const int location = event.param2 & 0xFF;
    const bool in_zone = location <= kFieldZone;
    if (in_zone || (location <= LOC_REMOVED && event.param3 < loc_count(duel, player, location))) {
      const CardWord card = *loc_get_card_ptr(duel, player, location, in_zone ? 0 : event.param3);
      if (card != 0) cards.push_back(card_word_handle(card));
    }
    return cards;
  }
  const CardNumber shown = event_number(event, 1);
  const bool monster = duel.facts().is_monster(duel.facts().number_to_index(shown));
  for (int p = 0; p < 2; ++p) {
    if (p != player && event.param2 == 0) continue;
    for (int zone = monster ? 0 : LOC_SPELL_ZONE; zone <= (monster ? kMonsterZoneCount - 1 : kFieldZone); ++zone) {
      const ZoneRecord& z = duel.rec.player(p).zones[static_cast<std::size_t>(zone)];
      if (z.card != 0 && (z.state & zone_state::kFaceUp) &&
          card_first_printing(duel.facts().index_to_number(card_word_index(z.card))) == card_first_printing(shown))
        cards.push_back(card_word_handle(z.card));
    }
  }
  return cards;
}

// An equip card, or a monster held in a spell zone as one, that stood
// linked with no monster: the monster it went with has left.
bool orphaned_equip(const Duel& duel, u16 index, const CardSpot& spot) {
  return spot.location >= LOC_SPELL_ZONE && spot.location < kFieldZone && spot.face_up &&
         std::ranges::all_of(spot.linked, [](CardHandle h) { return h == 0; }) &&
         (card_is_equip_card(duel, index) || duel.facts().is_monster(index));
}

}  // namespace

void OutcomeWatch::open(const Duel& duel, CardOutcome outcome, bool finished) {
  outcome.counts_before = side_counts(duel, outcome.number);
  open_ = std::move(outcome);
  before_ = board_spots(duel.rec, digest_);
  inside_life_ = {};
  summon_at_open_ = pending_summon(duel);
  played_board_.reset();
  finished_ = finished;
  lasting_zone_ = -1;
}

namespace {

// A link by its card and its card's handle.
u32 link_identity(const ChainLink& link) {
  return static_cast<u32>(link.card) << 16 | (link.info & chain_info::kHandleMask);
}

// The cards that, resolving not negated, turn the effect of the link beneath
// them on the other player.
constexpr CardNumber kTurnsTheLinkBelow[] = {card::kReflectsPlayerEffect};

}  // namespace

void OutcomeWatch::resolution_begins(const Duel& duel, const ChainLink& link, const ChainLink* below) {
  // A machine may stay at its first step (one card a call): still the same resolution.
  const u32 identity = link_identity(link);
  if (open_ && open_->resolved && !finished_ && resolving_ == identity) return;
  resolving_ = identity;
  settled(duel);  // a shown effect before it has had its events played
  CardOutcome outcome;
  outcome.number = duel.facts().index_to_number(link.card & card_word_bits::kIndexMask);
  if (below && !(link.info & chain_info::kNegated) && std::ranges::find(kTurnsTheLinkBelow, outcome.number) != std::end(kTurnsTheLinkBelow))
    turned_.push_back(link_identity(*below));
  // Turned as often as a card that turns it resolved on it.
  const bool turned = std::ranges::count(turned_, identity) % 2 == 1;
  std::erase(turned_, identity);
  if (!in_rule_table(outcome.number)) return;
  outcome.player = link_acting_player(link);
  outcome.side = link_location_player(link);
  outcome.resolved = true;
  outcome.negated = (link.info & (chain_info::kNegated | chain_info::kDestroyInstead)) != 0;
  outcome.acting = {link_handle(link)};
  outcome.one_player_card = card_in_list_a(duel, link.card & card_word_bits::kIndexMask);
  outcome.turned = outcome.one_player_card && turned;
  open(duel, std::move(outcome), false);
  const PrintedCard printed = duel.facts().printed(link.card & card_word_bits::kIndexMask);
  const bool stays = (printed.type == kTypeSpell || printed.type == kTypeTrap) &&
                     (printed.subtype == kSubtypeField || printed.subtype == kSubtypeEquip ||
                      printed.subtype == kSubtypeContinuous);
  lasting_zone_ = stays && link_from_zone(link) ? link_location(link) : -1;
  lasting_handle_ = static_cast<CardHandle>((link.info & chain_info::kHandleMask) >> chain_info::kHandleShift);
}

namespace {

bool request_pending(const Duel& duel) { return (duel.rec.state.request.state & request_state::kPending) != 0; }

// Whether the pending summon is one only a player's own action begins (a
// normal, flip or own-condition summon), never an effect.
bool players_own_summon(const Duel& duel) {
  const int kind = (duel.rec.summon.state & summon_state::kKindMask) >> summon_state::kKindShift;
  return kind == SUMMON_NORMAL || kind == SUMMON_NORMAL_ASK_POSITION || kind == SUMMON_FLIP ||
         kind == SUMMON_OWN_CONDITION;
}

}  // namespace

// Whether nothing of the open effect still runs but a request: no summon of
// it (a summon the player began after the effect began, other than the one
// running then, is his next action), card choice or dialog.
bool OutcomeWatch::at_rest_but_a_request(const Duel& duel) const {
  const bool its_summon =
      summon_pending(duel) && (!players_own_summon(duel) || pending_summon(duel) == summon_at_open_);
  return !its_summon && !duel.io.screen->is_card_choice_busy() && !duel.rec.message.dialog_pending &&
         !duel.io.screen->is_dialog_alive();
}

// Whether nothing of the open effect still runs: no request, summon, card choice or dialog.
bool OutcomeWatch::at_rest(const Duel& duel) const { return !request_pending(duel) && at_rest_but_a_request(duel); }

namespace {

// Whether the event just posted began on a board whose events were all
// played: a rule step after them, a new action.
bool posted_on_a_settled_board(const Duel& duel) {
  return duel.rec.events.count == 1 && (duel.rec.state.event_pump >> 8) == 0;
}

}  // namespace

void OutcomeWatch::posted(const Duel& duel, const DuelEvent& event, std::size_t index) {
  // An outcome ends before the next action: an event posted once its events
  // were all played, nothing of it pending, and, for an effect shown outside
  // the chain, not its own step's (still_its_own_step: the payment of an
  // upkeep, as its show ends or after its player's answer).
  posted_ = index + 1;
  if (open_ && finished_ && posted_on_a_settled_board(duel) && !still_its_own_step(duel, index)) {
    // What the step runs (a discard it asks for) is not the effect's when
    // nothing of the effect ran as its events were all played.
    if (played_board_ && played_board_at_rest_)
      hand_over(duel, &*played_board_);
    else
      settled(duel);
  }
  const u16 code = event_code(event);
  constexpr u16 kLookOnly = 256;  // a card flip that only shows the other face
  if (open_ && (code == EVT_CARD_REVEAL || code == EVT_HAND_REVEAL || code == EVT_SHOW_CARD_INFO ||
                (code == EVT_CARD_FLIP && event.param3 == kLookOnly)))
    open_->looked = true;
  if (inside_the_resolution(duel, event, index)) return;
  if (code != EVT_EFFECT_SHOW && code != EVT_ACTIVATE) return;
  // A link being built shows its activation before its cost and targets;
  // a resolving link's own effects belong to its resolution.
  if ((open_ && !finished_) || (duel.rec.chain.build_step & chain_build::kBuilding)) return;
  if (duel.facts().number_to_index(event_number(event, 1)) == 0) return;
  const bool asks = duel.rec.message.dialog_pending || duel.io.screen->is_dialog_alive() || request_pending(duel);
  shown_.push_back({event_number(event, 1), event_player(event), index, asks, showing_cards(duel, event)});
}

bool OutcomeWatch::inside_the_resolution(const Duel& duel, const DuelEvent& event, std::size_t index) {
  const u16 code = event_code(event);
  if ((code == EVT_LP_LOSS || code == EVT_LP_GAIN) && !inside_.empty() && inside_.back().last + 1 == index &&
      !posted_on_a_settled_board(duel)) {
    inside_.back().last = index;
    return true;
  }
  const bool resolving = open_ && open_->resolved && !finished_ && !(duel.rec.chain.build_step & chain_build::kBuilding);
  const bool show = code == EVT_EFFECT_SHOW || code == EVT_ACTIVATE;
  if (!resolving || (!show && code != EVT_CARD_REVEAL)) return false;
  const CardNumber number = event_number(event, 1);
  if (duel.facts().number_to_index(number) == 0 || card_first_printing(number) == card_first_printing(open_->number))
    return false;
  open_->shown_inside.push_back(number);
  if (!show) return false;
  inside_.push_back({.shown = {number, event_player(event), index, false, showing_cards(duel, event)}, .last = index});
  return true;
}

void OutcomeWatch::inside_effects_played(const Duel& duel, std::size_t played) {
  const std::array<int, 2> life{duel.rec.player(0).life_points, duel.rec.player(1).life_points};
  for (Inside& in : inside_)
    if (!in.show_played && played > in.shown.index) {
      in.show_played = true;
      in.life_at_show = life;
      in.counts = side_counts(duel, in.shown.number);
    }
  // Its life-point events follow its show, one a frame: once the last was
  // played, the change since the show is its own.
  while (!inside_.empty() && inside_.front().show_played && played > inside_.front().last) {
    const Inside in = std::move(inside_.front());
    inside_.pop_front();
    if (in.last == in.shown.index) continue;  // it changed no life points
    CardOutcome outcome;
    outcome.number = in.shown.number;
    outcome.player = outcome.side = in.shown.player;
    outcome.changed = true;
    outcome.acting = in.shown.acting;
    outcome.counts_before = outcome.counts_after = in.counts;
    for (std::size_t p = 0; p < 2; ++p) {
      outcome.life[p] = life[p] - in.life_at_show[p];
      outcome.life_after[p] = life[p];
      inside_life_[p] += outcome.life[p];
    }
    sink_(outcome);
  }
}

bool OutcomeWatch::still_its_own_step(const Duel& duel, std::size_t index) const {
  const bool action_begun = (duel.rec.state.action_mask & action_bits::kChosen) && !chosen_at_show_;
  return !open_->resolved && (played_ <= shown_at_ || (asked_at_show_ && index == shown_at_ + 1)) && !action_begun &&
         digest_(duel.rec) == before_.digest;
}

void OutcomeWatch::reached(const Duel& duel, std::size_t played) {
  inside_effects_played(duel, played);
  played_ = played;
  if (!summon_pending(duel)) summon_at_open_ = 0;  // the summon running as the effect began has ended
  const bool request = request_pending(duel);
  if (open_ && finished_ && played == posted_ && (!played_board_ || played_board_at_ != played)) {
    played_board_ = board_spots(duel.rec, digest_);
    played_board_at_ = played;
    // A request made in the frame that played the last event of an effect
    // shown outside the chain is the duel's next step's (a discard down to
    // the hand limit); a resolution's last step asks for what it does.
    played_board_at_rest_ = at_rest_but_a_request(duel) && (!request || (!open_->resolved && !request_before_));
  }
  request_before_ = request;
  while (!shown_.empty() && shown_.front().index < played) shown_.pop_front();  // a resolution's own, as it ran
  if (shown_.empty() || shown_.front().index != played) return;
  const Shown shown = shown_.front();
  shown_.pop_front();
  if (open_ && !finished_) return;  // it belongs to the resolution that began meanwhile
  if (open_) hand_over(duel);
  CardOutcome outcome;
  outcome.number = shown.number;
  outcome.player = outcome.side = shown.player;
  outcome.acting = shown.acting;
  open(duel, std::move(outcome), true);
  shown_at_ = shown.index;
  asked_at_show_ = shown.asks;
  chosen_at_show_ = (duel.rec.state.action_mask & action_bits::kChosen) != 0;
}

void OutcomeWatch::settled(const Duel& duel) {
  if (duel.rec.chain.link_count == 0) turned_.clear();  // no link is left to turn
  if (open_ && finished_ && at_rest(duel)) hand_over(duel);
}

void OutcomeWatch::hand_over(const Duel& duel, const BoardSpots* played_board) {
  CardOutcome outcome = std::move(*open_);
  open_.reset();
  const BoardSpots after = played_board ? *played_board : board_spots(duel.rec, digest_);
  outcome.changed = after.digest != before_.digest || after.chain != before_.chain;
  outcome.face_up_sets = duel_count_active_number(duel, card::kFaceUpSets) > 0;
  if (outcome.resolved && lasting_zone_ >= 0) {
    const ZoneRecord& zone = duel.rec.player(outcome.side).zones[static_cast<std::size_t>(lasting_zone_)];
    outcome.in_force = zone.card != 0 && card_word_handle(zone.card) == lasting_handle_ &&
                       (zone.state & zone_state::kFaceUp) != 0;
  }
  // The life points an effect shown inside it changed are that effect's.
  for (std::size_t p = 0; p < 2; ++p) {
    outcome.life[p] = after.life[p] - before_.life[p] - inside_life_[p];
    outcome.life_after[p] = after.life[p];
  }
  outcome.counts_after = side_counts(duel, outcome.number);
  std::array<bool, 2> deck_held_cards{};
  for (const CardSpot& spot : before_.spots)
    if (spot.location == LOC_DECK && spot.side >= 0) deck_held_cards[static_cast<std::size_t>(spot.side & 1)] = true;
  for (std::size_t handle = 0; handle < after.spots.size(); ++handle) {
    const u16 index = after.index[handle] != 0 ? after.index[handle] : before_.index[handle];
    if (index == 0 || !moved(before_.spots[handle], after.spots[handle])) continue;
    outcome.moves.push_back({.index = index,
                             .number = duel.facts().index_to_number(index),
                             .handle = static_cast<CardHandle>(handle),
                             .owner = static_cast<int>(handle & 1),
                             .extra_deck_card = card_is_fusion_monster(duel, index),
                             .link_left = a_linked_card_left(before_.spots[handle], before_, after),
                             .orphaned = orphaned_equip(duel, index, before_.spots[handle]),
                             .chain_card = before_.on_chain[handle],
                             .into_empty_deck = after.spots[handle].location == LOC_DECK &&
                                                !deck_held_cards[static_cast<std::size_t>(after.spots[handle].side & 1)],
                             .from = before_.spots[handle],
                             .to = after.spots[handle]});
  }
  sink_(outcome);
}

namespace {

std::string spot_name(const CardSpot& spot, int player, bool new_deck = false) {
  std::string where;
  switch (spot.location) {
    case -1: return "nowhere";
    case kInBattleCopy: return "battle";
    case LOC_HAND: where = "hand"; break;
    case LOC_EXTRA_DECK: where = "extra"; break;
    case LOC_DECK:
      // A deck of one card: its top and its bottom; a deck that held no card
      // before: any of its places.
      where = spot.count == 1 ? "deck-alone"
              : new_deck      ? "deck-new"
              : spot.index == 0 ? "deck-top"
              : spot.in_deck_bottom() ? "deck-bottom"
                                      : "deck";
      break;
    case LOC_GRAVEYARD: where = "grave"; break;
    case LOC_REMOVED: where = "removed"; break;
    case kFieldZone: where = spot.face_up ? "field-up" : "field-down"; break;
    default:
      if (spot.location < kMonsterZoneCount) {
        where = std::string("monster-") + (spot.face_up ? "up" : "down") + (spot.defence ? "-def" : "-atk");
      } else {
        where = spot.face_up ? "spell-up" : "spell-down";
      }
  }
  return (spot.side == player ? "" : "foe-") + where;
}

// Whose card a move names: on the field (or as a battle's copy) its owner's,
// as the texts name a card there ("a monster you own"); in a hand or a pile
// the player's who held it, of whom the texts speak there ("draw", "your
// deck", "discard your hand"): a card shuffled into the other player's deck
// is drawn as his.
int whose_card(const CardMove& move) {
  const bool held = move.from.location >= LOC_HAND && move.from.location <= LOC_REMOVED;
  return held ? move.from.side : move.owner;
}

}  // namespace

std::string move_name(const CardMove& move, int player) {
  return std::string(whose_card(move) == player ? "own" : "foe") + ":" + spot_name(move.from, player) + ">" +
         spot_name(move.to, player, move.into_empty_deck);
}

std::string describe_outcome(const CardOutcome& o) {
  char head[120];
  std::snprintf(head, sizeof head, "card=%u player=%d side=%d %s%s life=%+d/%+d",
                static_cast<unsigned>(engine::card_number_value(o.number)), o.player, o.side,
                o.resolved ? "resolved" : "shown", o.negated ? " negated" : "", o.life[static_cast<std::size_t>(o.player)],
                o.life[static_cast<std::size_t>(o.player ^ 1)]);
  std::string line = head;
  if (!o.changed) line += " unchanged";
  if (o.in_force) line += " in-force";
  if (o.looked) line += " looked";
  for (const CardMove& m : o.moves) {
    line += ' ';
    line += move_name(m, o.player);
  }
  return line;
}

}  // namespace duel_sim
