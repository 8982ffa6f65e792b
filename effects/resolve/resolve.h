// Slot 1 of the card rule table: the resolve machines by family (destruction
// and returning; banishing; life points; positions and flips; hand and deck;
// special summons; the fusion and the ritual summon; negation, chain and
// battle; equips, fields and lasting links), built on the shared steps of
// resolve_ops.h.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>
#include <utility>

#include "effects/rules/rule_table.h"

namespace effects {

std::span<const SlotCallback<ResolveFn>> destruction_resolve_slots();
std::span<const SlotCallback<ResolveFn>> banish_resolve_slots();
std::span<const SlotCallback<ResolveFn>> life_point_resolve_slots();
std::span<const SlotCallback<ResolveFn>> position_resolve_slots();
std::span<const SlotCallback<ResolveFn>> hand_and_deck_resolve_slots();
std::span<const SlotCallback<ResolveFn>> special_summon_resolve_slots();
std::span<const SlotCallback<ResolveFn>> fusion_resolve_slots();
std::span<const SlotCallback<ResolveFn>> ritual_resolve_slots();
std::span<const SlotCallback<ResolveFn>> chain_battle_resolve_slots();
std::span<const SlotCallback<ResolveFn>> lasting_resolve_slots();
// Machines one family lends another: the fusion summon (card::kBanishingFusion's field
// effect) and the summon of a partner from the deck (card::kEquipTributeSummon's).
u16 resolve_fusion_summon(Duel& duel, ChainLink& link, ChainLink* below);
u16 resolve_partner_from_deck(Duel& duel, ChainLink& link, ChainLink* below);
// Every family's machines, sorted by card.
std::span<const SlotCallback<ResolveFn>> resolve_slots();

using ResolveSlot = SlotCallback<ResolveFn>;

// The machines of a table of rows, one callback per row: `machine_at`
// (std::integral_constant<I>) gives the machine of row I.
template <std::size_t N, class MachineAt>
constexpr auto row_slots(const auto& rows, MachineAt machine_at) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ResolveSlot, N>{{{rows[I].card, machine_at(std::integral_constant<std::size_t, I>{})}...}};
  }(std::make_index_sequence<N>{});
}

// One list of several.
template <std::size_t... N>
constexpr auto join_slots(const std::array<ResolveSlot, N>&... lists) {
  std::array<ResolveSlot, (N + ...)> all{};
  std::size_t n = 0;
  ((std::ranges::copy(lists, all.begin() + static_cast<std::ptrdiff_t>(n)), n += N), ...);
  return all;
}

}  // namespace effects
