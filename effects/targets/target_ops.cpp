/*
 * Records the targets of a chain link and gives the target machines their prompts, pointer reading
 * and board checks. For a human, a machine usually clears the link, shows the card's prompt, turns
 * the pointer into a player and zone, and picks that zone once it is confirmed. A pick posts a
 * highlight event and adds a target word to the link; a CPU link goes the same way without waiting
 * for a confirm. The target count in the link marks which words are valid, so clearing and adding
 * both work through it.
 */
#include "effects/targets/target_ops.h"

#include <algorithm>
#include <array>
#include <string>

#include "effects/rules/rule_slots.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"

namespace effects {

using namespace engine;

namespace {

inline constexpr int kTargetHint = 9;
inline constexpr int kPickSoundCue = 1;
inline constexpr u32 kDefaultPrompt = 111;

struct Prompt {
  CardNumber card;
  u16 text;
};
// The prompt of each card that has its own; every other card asks with the
// default prompt.
constexpr std::array kPrompts = std::to_array<Prompt>({
    {card::kFlipTrapHunterReptile, 107},
    {card::kRiseBouncesFoeMonster, 97},
    {card::kLoweredDestroysFoe, 98},
    {card::kFlipTrapHunterBrute, 107},
    {card::kForceFoeToAttackPos, 102},
    {card::kTargetShackle, 100},
    {card::kFlipDestroysNonTrap, 107},
    {card::kFlipDestroysMonster, 109},
    {card::kFlipBouncesMonster, 110},
    {card::kStandbyPeekFaceDown, 112},
    {card::kFlipSwapsControl, 118},
    {card::kFlipUpDestroyDef2000, 122},
    {card::kFlipLocksFoeMonster, 100},
    {card::kHoldsAttachedFoe, 99},
    {card::kThreeCoinsDestroy, 98},
    {card::kDestroyBothLoseAtk, 123},
    {card::kStealRedirectsAttack, 128},
    {card::kDestroyFaceUpTrap, 129},
    {card::kDestroySpellZoneNonTrap, 107},
    {card::kQuickAtk500, 133},
    {card::kQuickDef500, 134},
    {card::kDiscardDestroyMonster, 109},
    {card::kControlFoeUntilTurnEnd, 119},
    {card::kFoeAttackerToDefence, 136},
    {card::kEquipTakesFoeControl, 120},
    {card::kDiscardTwoTurnFaceDown, 137},
    {card::kQuickAtk700, 133},
    {card::kQuickDef700, 134},
    {card::kDestroyAnySpellZoneCard, 141},
    {card::kLose500DefThisTurn, 135},
    {card::kDestroyThenSetFromHand, 142},
    {card::kSpellLossDestroysCard, 141},
    {card::kTrapLossDestroysCard, 141},
    {card::kRemoveSetMonsterCopies, 143},
    {card::kRemoveSetSpellZoneCard, 144},
    {card::kDestroyWhileViperUp, 109},
    {card::kTributeLoan, 150},
    {card::kLockAndWeaken700, 100},
    {card::kCopiesFoePrintedStats, 68},
    {card::kAvengeFallenMonster, 109},
    {card::kRecycleHandRedraw, 125},
    {card::kRemoveUntilStandby, 126},
    {card::kSummonShackle, 100},
    {card::kAbsorbsFoeMonster, 99},
    {card::kFlipDestroysSetEffect, 157},
    {card::kSpellOwnerDrain500, 158},
    {card::kDestroySkipDraw, 123},
    {card::kBanishesBeasts, 120},
    {card::kBanishesTerra, 87},
    {card::kBanishesGale, 87},
    {card::kForcesOtherAttacker, 163},
    {card::kGraveCountBoost100, 133},
    {card::kUnstoppableBounce, 166},
    {card::kProbesSetCard, 167},
    {card::kDefuseMonster, 168},
});
// The prompt lookup is a binary search, so a new row must go at its place in card number order; a
// row out of order stops the build here.
static_assert(std::ranges::is_sorted(kPrompts, {}, &Prompt::card));

std::string_view name_of_number(const Duel& duel, CardNumber number) {
  return duel.cards().card_name(duel.cards().number_to_index(number));
}

}  // namespace

bool eff_cpu_side(const Duel& duel, const ChainLink& link) { return duel.rec.is_cpu(eff_link_player(link)); }

bool eff_cancel_pressed(const Duel& duel) {
  return duel.rec.screen_commands & (screen_command::kEscape | screen_command::kCancel);
}

// Masks the link's card word down to its index bits before looking up the number, since the word
// can hold other bits as well.
CardNumber eff_link_number(const Duel& duel, const ChainLink& link) {
  return card_number_of(duel, link.card & card_word_bits::kIndexMask);
}

// Only the count is reset. The old words stay in the array, but readers stop at the count and
// later picks overwrite them.
void eff_clear_targets(ChainLink& link) { link_set_target_count(link, 0); }

// The word holds the handle of the card in the zone at this moment, so it ties the target to that
// card as well as to the place.
TargetWord eff_zone_target_word(const Duel& duel, int player, int zone) {
  return make_target_word(player, zone, card_word_handle(zone_record(duel, player & 1, zone).card));
}

// Answers the slot used, or -1 with the link unchanged when it is full. With two targets present,
// the word goes into slot 2, the count becomes 3 and the answer is 2.
int eff_add_target(ChainLink& link, TargetWord word) {
  const int count = link_target_count(link);
  if (count >= kChainTargetCapacity) return -1;
  link.targets[static_cast<std::size_t>(count)] = word;
  link_set_target_count(link, count + 1);
  return count;
}

// Does not run the filter or look for duplicates; the caller must have checked the zone already.
void eff_pick_target(Duel& duel, ChainLink& link, int player, int zone) {
  const int link_player = eff_link_player(link);
  // The sound plays only when the link belongs to the local player.
  if (link_player == duel.rec.local_player()) duel.io.screen->play_sound_cue(kPickSoundCue);
  const int location = zone < LOC_SPELL_ZONE ? LOC_MONSTER_ZONE : zone < kFieldZone ? LOC_SPELL_ZONE : kFieldZone;
  // The highlight goes to the link's player, while the data names the side of the target. Location
  // and offset share one word: zone 7, with spell zones starting at 5, gives 5 | 2 << 8, or
  // 0x0205.
  evt_post(duel, event_code_word(EVT_CARD_HIGHLIGHT, link_player), static_cast<u16>(player & 1),
           static_cast<u16>(location | (zone - location) << 8), 0);
  eff_add_target(link, eff_zone_target_word(duel, player, zone));
}

bool eff_take_confirm(Duel& duel) { return req_take_confirm(duel) != 0; }

// Answers 0 while the human has not confirmed, and 1 once the target is recorded.
int eff_confirm_target(Duel& duel, ChainLink& link, int player, int zone) {
  // The CPU test comes first, so a CPU link does not touch the confirm input at all.
  if (!eff_cpu_side(duel, link) && !eff_take_confirm(duel)) return 0;
  eff_pick_target(duel, link, player, zone);
  return 1;
}

// Compares player and zone only, not the card's handle: a zone already picked counts as a target
// even if another card stands there now.
bool eff_has_target(const ChainLink& link, int player, int zone) {
  const ZoneRef wanted = make_zone_ref(player, zone);
  for (int i = 0; i < link_target_count(link); ++i)
    if (eff_link_target(link, i) == wanted) return true;
  return false;
}

// Splits the 32-bit word, low half first: 0x00120345 is stored as 0x0345, then 0x0012. It needs
// two free slots and raises the count by 2, so readers must join the halves in the same order and
// not treat them as zones.
void eff_add_card_word_target(ChainLink& link, CardWord card) {
  eff_add_target(link, static_cast<TargetWord>(card & 0xFFFF));
  eff_add_target(link, static_cast<TargetWord>(card >> 16));
}

// Shows the hint only while the pointer's location is no higher than LOC_HAND, and only if a hints
// port is set, as that pointer may be null.
void eff_show_target_hint(Duel& duel) {
  if (duel.rec.screen_link.pointer_location <= LOC_HAND && duel.io.hints) duel.io.hints->set_help_hint(kTargetHint);
}

void eff_ask(Duel& duel, u32 text_id, int dialog_kind) { duel_ask(duel, TextId{text_id}, dialog_kind); }

void eff_ask_named(Duel& duel, u32 text_id, CardNumber card_number, int dialog_kind) {
  std::string text;
  duel_text_format_s(duel.cards(), text, TextId{text_id}, name_of_number(duel, card_number));
  duel_ask(duel, text, dialog_kind);
}

// Handles the prompts that need a name filled in one by one; the rest use a fixed text from the
// table or the default.
void eff_show_target_prompt(Duel& duel, const ChainLink& link) {
  const CardNumber number = eff_link_number(duel, link);
  std::string text;
  switch (number) {
    case card::kSummonDestroysKnight:
      duel_text_format_s(duel.cards(), text, TextId{108}, duel.cards().dlg_text(TEXT_TYPE_NAME_BASE + 1));
      break;
    case card::kFlipStealsUndead:
      duel_text_format_s(duel.cards(), text, TextId{152}, duel.cards().dlg_text(TEXT_TYPE_NAME_BASE + 7));
      break;
    case card::kRedirectsToWeaver:
      duel_text_format_s(duel.cards(), text, TextId{153}, name_of_number(duel, card::kPayToReviveNextTurn));
      break;
    // This text takes two names, and each call fills in one. The result of the first call becomes
    // the format of the second, so it must still hold a placeholder.
    case card::kSweepLowerDefFoes: {
      std::string format;
      duel_text_format_s(duel.cards(), format, TextId{151}, name_of_number(duel, card::kEffectlessTonicTarget));
      duel_text_format_s(duel.cards(), text, format, duel.cards().dlg_text(TEXT_TYPE_NAME_BASE + 19));
      break;
    }
    default: {
      const auto it = std::ranges::lower_bound(kPrompts, number, {}, &Prompt::card);
      // The search gives the first row not below the number, which may belong to another card.
      // Without the equality test, a card with no row would show its neighbour's prompt.
      const u32 id = it != kPrompts.end() && it->card == number ? it->text : kDefaultPrompt;
      duel_set_message(duel, TextId{id});
      // The message is already set; going on to the end would replace it with the empty text.
      return;
    }
  }
  duel_set_message(duel, text);
}

// Use player and zone only when the answer is true: an early false leaves them as they were, while
// a failed last check has already written them.
bool eff_pointed_zone(const Duel& duel, u32 pointer, int& player, int& zone) {
  if (!req_pointer_on_target(duel, pointer)) return false;
  const ScreenLink& s = duel.rec.screen_link;
  if (s.pointer_location > static_cast<u32>(kFieldZone)) return false;
  player = static_cast<int>(s.pointer_player & 1);
  // Locations on the board are numbered by their first zone, so location 5 with index 2 is zone 7.
  // The sum can pass the field zone, hence the check that follows.
  zone = static_cast<int>(s.pointer_location + s.pointer_index);
  return zone <= kFieldZone;
}

// Answers the zone with the lowest current ATK, or -1 when there is none. Bit n of skipped_zones
// leaves out zone n: 0b00101 skips zones 0 and 2. No card filter runs here, so the caller must
// test whether the zone is a legal target.
int cpu_weakest_monster(const Duel& duel, int player, u32 skipped_zones) {
  int weakest = -1;
  int lowest = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone_is_empty(duel, player, zone) || flag_bit(skipped_zones, zone)) continue;
    const int atk = zone_get_atk(duel, player, zone);
    // The first monster is taken whatever its ATK, as lowest holds no real value yet. A tie keeps
    // the lower zone.
    if (weakest < 0 || atk < lowest) {
      weakest = zone;
      lowest = atk;
    }
  }
  return weakest;
}

int eff_filter_ok(Duel& duel, const ChainLink& link, int player, int zone) {
  return eff_target_ok(duel, &link, player, zone);
}

}  // namespace effects
