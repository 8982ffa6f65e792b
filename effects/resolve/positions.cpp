// The machines that change battle positions, turn cards over, or only show
// set cards for a moment.
#include <array>
#include <utility>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_stats.h"

namespace effects {

using namespace engine;

namespace {

// ---- one target changes position ---------------------------------------------------

enum class Need : u8 { Any, Attack, Defence, FaceDownDefence, FaceUp };
// WhenFaceDown is settled per target as the effect resolves; Yes asks for the flip whatever the
// target shows.
enum class Flip : u8 { No, Yes, WhenFaceDown };

// One row describes one card; its index becomes the template argument of change_target_position,
// so a new row needs no function of its own.
struct PositionRow {
  CardNumber card;
  bool runs_when_negated;
  // The 1201 guard is asked before anything changes, and a false answer ends the effect with the
  // target untouched.
  bool guarded;
  Need need;
  Flip flip;
  bool run_effects;
  bool mark_changed;  // zone flag 17 is set first
};

constexpr auto kPositionRows = std::to_array<PositionRow>({
    {card::kForceFoeToAttackPos, false, true, Need::Defence, Flip::WhenFaceDown, true, false},
    {card::kFoeAttackerToDefence, false, false, Need::Attack, Flip::No, false, false},
    {card::kRevealsSetMonster, false, false, Need::FaceDownDefence, Flip::Yes, false, false},
    {card::kFlipChangesPosition, true, false, Need::Any, Flip::No, false, false},
    {card::kBanishesTerra, false, false, Need::FaceUp, Flip::No, false, true},
    {card::kBanishesGale, false, false, Need::FaceUp, Flip::No, false, true},
});

// An empty zone fails every need, even Any, so callers need no occupancy test of their own.
bool meets(const Duel& duel, int player, int zone, Need need) {
  if (!zone_occupied(duel, player, zone)) return false;
  switch (need) {
    case Need::Any: return true;
    case Need::Attack: return !zone_in_defence(duel, player, zone);
    case Need::Defence: return zone_in_defence(duel, player, zone);
    case Need::FaceDownDefence: return zone_in_defence(duel, player, zone) && !zone_face_up(duel, player, zone);
    case Need::FaceUp: return zone_face_up(duel, player, zone);
  }
  return false;
}

// The row index is a template parameter so that each row yields a plain function pointer, with no
// captured state.
template <std::size_t I>
u16 change_target_position(Duel& duel, ChainLink& link, ChainLink*) {
  const PositionRow& row = kPositionRows[I];
  if (link_negated(link) && !row.runs_when_negated) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // The need is tested again at resolution: if the target of an Attack row stands in defence by
  // now, nothing happens.
  if (!t || !meets(duel, t->player, t->zone, row.need)) return kResolveDone;
  if (row.guarded && !eff_guard_card_1201(duel, link, t->player, t->zone)) return kResolveDone;
  // With WhenFaceDown, a face-down target gives true and a face-up one false; a Yes row never
  // looks at the card here.
  const bool flip = row.flip == Flip::Yes || (row.flip == Flip::WhenFaceDown && !zone_face_up(duel, t->player, t->zone));
  // The flag is set whatever the change below returns, unlike in change_every_monster, which waits
  // for success.
  if (row.mark_changed) zone_set_flag(duel, t->player, t->zone, zone_bit::kPositionLockedThisTurn, true);
  zone_change_position_by(duel, link, t->player, t->zone, flip, row.run_effects);
  return kResolveDone;
}

// ---- many monsters ------------------------------------------------------------------

bool face_up_attack_of_type(const Duel& duel, int player, int zone, int type) {
  return zone_is_face_up(duel, player, zone) && !zone_in_defence(duel, player, zone) &&
         zone_get_type(duel, player, zone) == type;
}

// Besides not being negated, the link's card must still be in place. Both sides are swept, and
// knights already in defence are passed over.
u16 type_lock(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (face_up_attack_of_type(duel, player, zone, monster_type::kKnight))
        zone_change_position_by(duel, link, player, zone, false, false);
  return kResolveDone;
}

u16 change_every_monster(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  // The link player's side is handled before the opponent's.
  for (int player : {link_player(link), link_opponent(link)})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      if (!zone_occupied(duel, player, zone)) continue;
      // Read before the change, which may alter both values. Only a face-down defence monster is
      // flipped; a face-up one just changes position.
      const bool flip = !zone_face_up(duel, player, zone) && zone_in_defence(duel, player, zone);
      // A monster whose change was refused does not get the flag.
      if (zone_change_position_by(duel, link, player, zone, flip, true))
        zone_set_flag(duel, player, zone, zone_bit::kPositionLockedThisTurn, true);
    }
  return kResolveDone;
}

u16 change_opponent_face_up(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int opponent = link_opponent(link);
  // Counted once before the loop, so every zone is judged by the same answer.
  const bool type_locked = duel_count_active_number(duel, card::kKnightsToDefence) > 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!zone_is_face_up(duel, opponent, zone)) continue;
    // Under the lock a face-up knight in defence stays there, while one in attack position is
    // still changed.
    if (type_locked && zone_in_defence(duel, opponent, zone) &&
        zone_get_type(duel, opponent, zone) == monster_type::kKnight)
      continue;
    zone_change_position_by(duel, link, opponent, zone, false, false);
  }
  return kResolveDone;
}

void flip_opponent_set_monsters(Duel& duel, ChainLink& link) {
  const int opponent = link_opponent(link);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_occupied(duel, opponent, zone) && !zone_face_up(duel, opponent, zone))
      zone_flip_by(duel, link, opponent, zone, true);
}

// With WaitForEvents the first call flips and returns kResolveStep2; a call at any later step ends
// at once, so nothing is flipped twice.
template <bool WaitForEvents>
u16 flip_opponent_set(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  flip_opponent_set_monsters(duel, link);
  return WaitForEvents ? kResolveStep2 : kResolveDone;
}

u16 turn_face_down(Duel& duel, ChainLink& link, ChainLink*) {
  // A single active kFaceUpSets, counted over the duel, is enough to stop the effect.
  if (link_negated(link) || duel_count_active_number(duel, card::kFaceUpSets) > 0) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (t && zone_is_face_up(duel, t->player, t->zone)) zone_flip_by(duel, link, t->player, t->zone, false);
  return kResolveDone;
}

// ---- looks at set cards ---------------------------------------------------------------

u16 look_at_opponent_set(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  // The target must still be a set card on the opponent's side, otherwise there is nothing to look
  // at.
  if (!t || t->player != link_opponent(link) || !zone_occupied(duel, t->player, t->zone) ||
      zone_face_up(duel, t->player, t->zone))
    return kResolveDone;
  resolve_peek(duel, t->player, t->zone, t->player);
  resolve_unpeek(duel, t->player, t->zone);
  // Reached only after a look took place; the early returns above leave the use flag as it was.
  resolve_clear_use_flag(duel, link);
  return kResolveDone;
}

template <bool OpponentOnly>
u16 show_every_set_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  // Both loops below ask this same question, so a card must still count as face down after
  // zone_show_flip or it would not be turned back.
  const auto shown = [&](int player, int zone) {
    return (!OpponentOnly || player != p) && zone_occupied(duel, player, zone) && !zone_face_up(duel, player, zone);
  };
  // The bound is inclusive, so the field zone is shown too.
  for (int player : {link_opponent(link), p})
    for (int zone = 0; zone <= kFieldZone; ++zone)
      if (shown(player, zone)) {
        zone_show_flip(duel, player, zone, 1);
        resolve_wait(duel, player, 15);
      }
  // This longer pause runs even when no card was shown.
  resolve_wait(duel, p, 60);
  // Cards turn back in the reverse order: opponent zones 1 and 3, then own zone 0 are shown; own
  // 0, then opponent 3 and 1 turn back.
  for (int player : {p, link_opponent(link)})
    for (int zone = kFieldZone; zone >= 0; --zone)
      if (shown(player, zone)) resolve_unpeek(duel, player, zone);
  return kResolveDone;
}

// The index arrives as a type, so its value is a compile-time constant that can pick the instance.
constexpr auto kRowSlots = row_slots<kPositionRows.size()>(kPositionRows, [](auto i) { return &change_target_position<decltype(i)::value>; });

// Cards whose effect does not fit a row; two templates serve two cards each, told apart by their
// bool.
constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {card::kKnightsToDefence, &type_lock},
    {card::kFlipFoeAndBanAttacks, &flip_opponent_set<true>},
    {card::kFlipAllFoeFaceDown, &flip_opponent_set<false>},
    {card::kStandbyPeekFaceDown, &look_at_opponent_set},
    {card::kFlipLookFaceDownCards, &show_every_set_card<false>},
    {card::kStandbyFlipAllPositions, &change_every_monster},
    {card::kDiscardTwoTurnFaceDown, &turn_face_down},
    {card::kChangeFoePositions, &change_opponent_face_up},
    {card::kPay1000LookFoeSetCards, &show_every_set_card<true>},
});

constexpr auto kSlots = join_slots(kRowSlots, kOtherSlots);

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const SlotCallback<ResolveFn>> position_resolve_slots() { return kSlots; }

}  // namespace effects
