// The fusion summon of card::kFusionSummonSpell and card::kFusionSummonSpellAlt (and
// card::kBanishingFusion's effect on the field): the player chooses a fusion monster, its materials
// leave the field and the hand (card::kBanishingFusion removes them from play), and the fusion
// monster comes out of the extra deck.
#include <algorithm>
#include <array>
#include <utility>

#include "effects/candidates/candidates.h"
#include "effects/chain/watchers.h"
#include "effects/fusion/fusion.h"
#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/summon.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "platform/files/little_endian.h"

namespace effects {

using namespace engine;

namespace {

// kPickTwoMaterials is asked when the fusion monster takes two materials and kPickThreeMaterials
// for any other count.
enum Text : u32 { kPickFusion = 91, kPickTwoMaterials = 92, kPickThreeMaterials = 93 };
// The mask lets the pointer rest on more than one kind of place, so pointed_position still checks
// the player and the location itself.
constexpr u32 kOwnMonsterOrHand = 0xF1;

// The fusion work in ChainState.effect_work: the fusion word (bits 8-19 the
// fusion monster's card index; 24-25 the material count; 26-27 the
// materials still to pick, later still to send; 28-31 the substitutes
// picked), the kept materials' card indexes and the picked positions.
struct FusionWork {
  // The fields share one word so that the whole choice survives between calls in the chain's
  // scratch bytes; count, counter and substitutes only read it.
  u32 word = 0;
  std::array<u16, 3> kept{};
  FusionPositions picked{kNoFusionPosition, kNoFusionPosition, kNoFusionPosition};

  int count() const { return static_cast<int>(word >> 24 & 3); }
  int counter() const { return static_cast<int>(word >> 26 & 3); }
  int substitutes() const { return static_cast<int>(word >> 28 & 0xF); }
  // Replaces bits 26-27 alone. The value is cut to two bits, so a material count above 3 would not
  // fit.
  void set_counter(int n) { word = (word & ~(3u << 26)) | static_cast<u32>(n & 3) << 26; }
  // Adds one to the top four bits. pick_acceptable refuses a second substitute, so the nibble
  // can't overflow.
  void add_substitute() { word += 1u << 28; }

  // Byte layout: 0-3 the word, 4-9 the three kept indexes, 10-15 the three positions. store must
  // write the same layout.
  static FusionWork load(const Duel& duel) {
    const auto& bytes = duel.rec.chain.effect_work;
    FusionWork w;
    w.word = LoadLe32(bytes.data());
    for (std::size_t i = 0; i < 3; ++i) {
      w.kept[i] = LoadLe16(bytes.data() + 4 + 2 * i);
      w.picked[i] = LoadLe16(bytes.data() + 10 + 2 * i);
    }
    return w;
  }
  // A loaded FusionWork is a copy, so a step that changes it has to store it before returning or
  // the next step sees the old state.
  void store(Duel& duel) const {
    auto& bytes = duel.rec.chain.effect_work;
    StoreLe32(bytes.data(), word);
    for (std::size_t i = 0; i < 3; ++i) {
      StoreLe16(bytes.data() + 4 + 2 * i, kept[i]);
      StoreLe16(bytes.data() + 10 + 2 * i, picked[i]);
    }
  }
};

bool is_substitute(const Duel& duel, u16 card) { return card != 0 && card_is_substitute_material(duel, card); }

// A kept material bears the card's name.
bool is_kept(const Duel& duel, const FusionWork& work, u16 card) {
  // Names are compared by first printing, so another printing of the same card counts as the same
  // material.
  const CardNumber number = card_first_printing(card_number_of(duel, card));
  return std::ranges::any_of(work.kept, [&](u16 kept) { return kept != 0 && card_first_printing(card_number_of(duel, kept)) == number; });
}
// Clears the kept material the card stands for: one of its name, else (for
// a substitute) a kept substitute.
void take_kept(const Duel& duel, FusionWork& work, u16 card) {
  // The name is tried before the substitute rule, so a substitute that was itself kept clears its
  // own entry first.
  const CardNumber number = card_first_printing(card_number_of(duel, card));
  for (u16& kept : work.kept)
    if (kept != 0 && card_first_printing(card_number_of(duel, kept)) == number) {
      // Stops after one entry. With two copies of a card kept, picking one copy leaves the other
      // entry in place and the second copy can still be picked.
      kept = 0;
      return;
    }
  if (!is_substitute(duel, card)) return;
  for (u16& kept : work.kept)
    if (is_substitute(duel, kept)) {
      kept = 0;
      return;
    }
}

// The empty marker is tested before the hand bit, so an unused slot is not taken for a hand card
// whatever bits the marker has.
constexpr bool is_hand_position(u16 position) { return position != kNoFusionPosition && (position & kFusionHandPosition); }
constexpr int position_index(u16 position) { return position & 0xFF; }

// The material under the human's pointer as a position; kNoFusionPosition
// when the pointer is elsewhere or on no card of the player's.
u16 pointed_position(const Duel& duel, int player) {
  if (!req_pointer_on_target(duel, kOwnMonsterOrHand)) return kNoFusionPosition;
  const ScreenLink& s = duel.rec.screen_link;
  // The mask accepts either side of the pointer, so a card that belongs to the other player is
  // dropped here.
  if (static_cast<int>(s.pointer_player & 1) != player) return kNoFusionPosition;
  if (s.pointer_location == LOC_HAND) return static_cast<u16>(kFusionHandPosition | (s.pointer_index & 0xFF));
  // Location plus index gives the zone number; a sum at or past kMonsterZoneCount is no monster
  // zone and yields no position.
  const u32 zone = s.pointer_location + s.pointer_index;
  return zone < kMonsterZoneCount ? static_cast<u16>(kFusionZonePosition | zone) : kNoFusionPosition;
}

// Whether the human may pick the material at the position next.
bool pick_acceptable(const Duel& duel, const FusionWork& work, int player, u16 position) {
  const u16 card = eff_fusion_card_at(duel, player, position);
  if (card == 0 || card_name_is_sealed(duel, card, -1)) return false;
  const int counter = work.counter();
  // Picks fill the array from the top down, so just the entries above the counter are the
  // player's. With count 3 and counter 1, picked[2] is checked, while picked[1] and picked[0]
  // still hold the proposal of eff_fusion_possible.
  for (int i = counter + 1; i < work.count(); ++i)
    if (work.picked[static_cast<std::size_t>(i)] == position) return false;
  // One substitute may be picked whatever names are left; any other card must bear a name that is
  // still kept.
  if (is_substitute(duel, card) ? work.substitutes() != 0 : !is_kept(duel, work, card)) return false;
  // With no free zone, the first material must free one for the fusion monster.
  if (zone_count_free_monster_zones(duel, player) == 0 && counter == work.count() - 1)
    return !is_hand_position(position) && zone_monster_slot_open(duel, player, position_index(position));
  return true;
}

// Runs as a machine whose return value is the next step. Steps 1 to 3 choose the fusion monster,
// step 4 takes a human's materials one per confirmed click, step 5 sends them away one per call,
// and step 6 summons. The CPU goes from step 3 straight to step 5.
u16 fusion_summon(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const CardNumber number = eff_link_number(duel, link);
  const bool banishes = number == card::kBanishingFusion;
  // Tested before the switch, so it holds for each step: if the card leaves the field halfway, the
  // rest of the effect stops.
  if (banishes && (link_source_kind(link) != SOURCE_ON_FIELD || !link_in_place(duel, link))) return kResolveDone;
  const int a = link_acting_player(link);
  FusionWork work = FusionWork::load(duel);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (eff_count_candidates(duel, a, number, 0) == 0) return kResolveDone;
      if (resolve_cpu(duel, a)) return resolve_cpu_pick(duel, a, link_card_index(link)) ? kResolveStep3 : kResolveDone;
      eff_ask(duel, kPickFusion, DLG_OK);
      return kResolveStep2;
    case kResolveStep2: open_card_choice(duel, a, kChoiceOnePick, number, 0); return kResolveStep3;
    case kResolveStep3: {
      // Kept in the chain record because step 6 needs the card word long after the choice list has
      // been used.
      duel.rec.chain.effect_card = resolve_picked(duel);
      const u16 fusion = card_word_index(duel.rec.chain.effect_card);
      work = FusionWork{};
      // An empty pick ends the effect. Otherwise eff_fusion_possible fills work.picked with one
      // valid set of materials, which the CPU uses as it stands.
      if (fusion == 0 || !eff_fusion_possible(duel, a, fusion, work.picked)) return kResolveDone;
      const int count = eff_fusion_material_count(duel, fusion);
      // For fusion index 0x123 with 2 materials the word is 0x0A012300: the index from bit 8,
      // count 2 at bit 24 and counter 2 at bit 26.
      work.word = static_cast<u32>(fusion) << 8 | static_cast<u32>(count) << 24 | static_cast<u32>(count) << 26;
      if (resolve_cpu(duel, a)) {
        work.store(duel);
        return kResolveStep5;
      }
      // A human doesn't get the proposed positions, only their cards as a list of names: any copy
      // of a kept card will do, from the hand or the field.
      for (std::size_t i = 0; i < 3; ++i) work.kept[i] = eff_fusion_card_at(duel, a, work.picked[i]);
      // From here the counter is the array index of the next pick, running from count - 1 down to
      // 0.
      work.set_counter(count - 1);
      work.store(duel);
      eff_ask(duel, count == 2 ? kPickTwoMaterials : kPickThreeMaterials, DLG_OK);
      return kResolveStep4;
    }
    case kResolveStep4: {
      // Going back to step 3 builds a new FusionWork from the same fusion monster, so the picks
      // made so far are dropped.
      if (eff_cancel_pressed(duel)) {
        duel.io.screen->clear_tribute_fusion_effects();
        return kResolveStep3;
      }
      const u16 position = pointed_position(duel, a);
      // The confirm is taken last, so it is asked for only when an acceptable material is under
      // the pointer; otherwise the step repeats.
      if (position == kNoFusionPosition || !pick_acceptable(duel, work, a, position) || !eff_take_confirm(duel))
        return kResolveStep4;
      const int counter = work.counter();
      const u16 card = eff_fusion_card_at(duel, a, position);
      work.picked[static_cast<std::size_t>(counter)] = position;
      take_kept(duel, work, card);
      if (is_substitute(duel, card)) work.add_substitute();
      duel.io.screen->start_fusion_material_effect(a, is_hand_position(position) ? LOC_HAND : LOC_MONSTER_ZONE,
                                                   position_index(position));
      // After the last pick the counter goes back to the full count, which step 5 reads as its
      // start. With 3 materials it runs 2, 1, 0 and then 3.
      work.set_counter(counter == 0 ? work.count() : counter - 1);
      work.store(duel);
      return counter == 0 ? kResolveStep5 : kResolveStep4;
    }
    case kResolveStep5: {
      const int count = work.count();
      // True on the first pass alone, so the marks for all materials are posted once, before any
      // material moves.
      if (work.counter() == count)
        for (int i = count - 1; i >= 0; --i) {
          const u16 position = work.picked[static_cast<std::size_t>(i)];
          resolve_post(duel, EVT_FUSION_MATERIAL_MARK, a, is_hand_position(position) ? LOC_HAND : 0,
                       static_cast<u16>(position_index(position)));
        }
      if (work.counter() == 0) return kResolveStep6;
      const int n = work.counter() - 1;
      work.set_counter(n);
      const u16 position = work.picked[static_cast<std::size_t>(n)];
      const int at = position_index(position);
      if (is_hand_position(position)) {
        // Sending a hand card closes the gap, so picks further right move down by one: with picks
        // at hand 1 and hand 4, sending 1 turns 4 into 3.
        for (u16& other : work.picked)
          if (is_hand_position(other) && position_index(other) > at) --other;
        // Read before the card leaves. An index past the end of the hand gives 0, and then no card
        // is moved.
        const CardWord card = at < duel.rec.player(a).hand_count ? duel.rec.player(a).hand[static_cast<std::size_t>(at)] : 0;
        resolve_post(duel, EVT_FUSION_MATERIAL_RELEASE, a, LOC_HAND, static_cast<u16>(at));
        eff_hand_activation_toll(duel, a);
        // In this step the kept slots change their meaning: they record the cards really sent,
        // which step 6 announces.
        work.kept[static_cast<std::size_t>(n)] = card_word_index(card);
        if (card_word_index(card) != 0) {
          if (banishes) {
            loc_banish_hand_card(duel, a, card, 16);
          } else {
            loc_discard_to_grave(duel, a, card, 32);
          }
        }
      } else {
        resolve_post(duel, EVT_FUSION_MATERIAL_RELEASE, a, 0, static_cast<u16>(at));
        // Read before the send, while the zone still holds the card.
        work.kept[static_cast<std::size_t>(n)] = zone_card_index(duel, a, at);
        if (banishes) {
          zone_banish_one(duel, link, a, at, 16);
        } else {
          zone_send_one_to_grave_marked(duel, a, at);
        }
      }
      work.store(duel);
      return kResolveStep5;
    }
    case kResolveStep6:
    case kResolveStep7: {
      resolve_post(duel, EVT_FUSION_MATERIALS, a, card_number_of(duel, work.kept[0]),
                   card_number_value(card_number_of(duel, work.kept[1])), card_number_value(card_number_of(duel, work.kept[2])));
      const CardWord fusion = duel.rec.chain.effect_card;
      resolve_post(duel, EVT_FUSION, a, card_word_number(duel, fusion));
      // Comes after all materials are gone, so a zone freed by one of them can take the fusion
      // monster.
      summon_start_special(duel, a, fusion, true, 1, LOC_EXTRA_DECK, a);
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

// fusion_summon also handles card::kBanishingFusion, which has no row here; such a link can enter
// through resolve_fusion_summon.
constexpr auto kSlots = std::to_array<ResolveSlot>({
    {card::kFusionSummonSpell, &fusion_summon},
    {card::kFusionSummonSpellAlt, &fusion_summon},
});

}  // namespace

std::span<const SlotCallback<ResolveFn>> fusion_resolve_slots() { return kSlots; }

u16 resolve_fusion_summon(Duel& duel, ChainLink& link, ChainLink* below) { return fusion_summon(duel, link, below); }

}  // namespace effects
