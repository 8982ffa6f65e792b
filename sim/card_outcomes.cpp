#include "sim/card_outcomes.h"

#include <cstdio>

#include "effects/cards/card_rule_table.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/screen_port.h"
#include "engine/state/flags.h"

namespace duel_sim {

using namespace engine;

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
      place(z.card, {.side = static_cast<std::int8_t>(p), .location = static_cast<std::int8_t>(zone),
                     .face_up = (z.state & zone_state::kFaceUp) != 0,
                     .defence = zone < kMonsterZoneCount && (z.state & zone_state::kDefence) != 0});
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
  }
  return board;
}

namespace {

bool moved(const CardSpot& a, const CardSpot& b) {
  return a.side != b.side || a.location != b.location || a.face_up != b.face_up || a.defence != b.defence;
}

bool in_rule_table(u16 number) { return effects::card_rule_table().find_number(number) >= 0; }

}  // namespace

void OutcomeWatch::open(const Duel& duel, CardOutcome outcome, bool finished) {
  open_ = std::move(outcome);
  before_ = board_spots(duel.rec, digest_);
  finished_ = finished;
  lasting_zone_ = -1;
}

void OutcomeWatch::resolution_begins(const Duel& duel, const ChainLink& link) {
  // A machine may stay at its first step (one card a call): still the same resolution.
  const u32 identity = static_cast<u32>(link.card) << 16 | (link.info & chain_info::kHandleMask);
  if (open_ && open_->resolved && !finished_ && resolving_ == identity) return;
  resolving_ = identity;
  settled(duel);  // a shown effect before it has had its events played
  CardOutcome outcome;
  outcome.number = duel.facts().index_to_number(link.card & card_word_bits::kIndexMask);
  if (!in_rule_table(outcome.number)) return;
  outcome.player = link_acting_player(link);
  outcome.side = link_location_player(link);
  outcome.resolved = true;
  outcome.negated = (link.info & (chain_info::kNegated | chain_info::kDestroyInstead)) != 0;
  open(duel, std::move(outcome), false);
  const PrintedCard printed = duel.facts().printed(link.card & card_word_bits::kIndexMask);
  const bool stays = (printed.type == kTypeSpell || printed.type == kTypeTrap) &&
                     (printed.subtype == kSubtypeField || printed.subtype == kSubtypeEquip ||
                      printed.subtype == kSubtypeContinuous);
  lasting_zone_ = stays && link_from_zone(link) ? link_location(link) : -1;
  lasting_handle_ = static_cast<CardHandle>((link.info & chain_info::kHandleMask) >> chain_info::kHandleShift);
}

void OutcomeWatch::posted(const Duel& duel, const DuelEvent& event) {
  const u16 code = event_code(event);
  constexpr u16 kLookOnly = 256;  // a card flip that only shows the other face
  if (open_ && (code == EVT_CARD_REVEAL || code == EVT_HAND_REVEAL || code == EVT_SHOW_CARD_INFO ||
                (code == EVT_CARD_FLIP && event.param3 == kLookOnly)))
    open_->looked = true;
  if (code != EVT_EFFECT_SHOW && code != EVT_ACTIVATE) return;
  // A link being built shows its activation before its cost and targets;
  // a resolving link's own effects belong to its resolution.
  if (open_ || (duel.rec.chain.build_step & chain_build::kBuilding)) return;
  if (!in_rule_table(event.param1)) return;
  CardOutcome outcome;
  outcome.number = event.param1;
  outcome.player = outcome.side = event_player(event);
  open(duel, std::move(outcome), true);
}

void OutcomeWatch::settled(const Duel& duel) {
  if (!open_ || !finished_) return;
  if ((duel.rec.state.request.state & request_state::kPending) || (duel.rec.summon.state & summon_state::kPending) ||
      duel.io.screen->is_card_choice_busy())
    return;
  CardOutcome outcome = std::move(*open_);
  open_.reset();
  const BoardSpots after = board_spots(duel.rec, digest_);
  outcome.changed = after.digest != before_.digest || after.chain != before_.chain;
  if (outcome.resolved && lasting_zone_ >= 0) {
    const ZoneRecord& zone = duel.rec.player(outcome.side).zones[static_cast<std::size_t>(lasting_zone_)];
    outcome.in_force = zone.card != 0 && card_word_handle(zone.card) == lasting_handle_ &&
                       (zone.state & zone_state::kFaceUp) != 0;
  }
  for (std::size_t p = 0; p < 2; ++p) {
    outcome.life[p] = after.life[p] - before_.life[p];
    outcome.life_after[p] = after.life[p];
  }
  for (std::size_t handle = 0; handle < after.spots.size(); ++handle) {
    const u16 index = after.index[handle] != 0 ? after.index[handle] : before_.index[handle];
    if (index == 0 || !moved(before_.spots[handle], after.spots[handle])) continue;
    outcome.moves.push_back({index, static_cast<int>(handle & 1), before_.spots[handle], after.spots[handle]});
  }
  sink_(outcome);
}

namespace {

std::string spot_name(const CardSpot& spot, int player) {
  std::string where;
  switch (spot.location) {
    case -1: return "nowhere";
    case kInBattleCopy: return "battle";
    case LOC_HAND: where = "hand"; break;
    case LOC_EXTRA_DECK: where = "extra"; break;
    case LOC_DECK:
      // A deck of one card: its top and its bottom.
      where = spot.count == 1 ? "deck-alone" : spot.index == 0 ? "deck-top" : spot.in_deck_bottom() ? "deck-bottom" : "deck";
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

}  // namespace

std::string move_name(const CardMove& move, int player) {
  return std::string(move.owner == player ? "own" : "foe") + ":" + spot_name(move.from, player) + ">" +
         spot_name(move.to, player);
}

std::string describe_outcome(const CardOutcome& o) {
  char head[120];
  std::snprintf(head, sizeof head, "card=%u player=%d side=%d %s%s life=%+d/%+d", o.number, o.player, o.side,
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
