// The CPU player's own table of activatable cards: for each card a judgement
// whether to use it now, in the situation at hand. The table is cut into
// seven runs, each scanned at one moment of the CPU's play (its answers in
// the chain's response window, and five moments of its main phase). A scan
// goes through a run in order and takes the first card the CPU holds in an
// activatable place that passes the activation tests and whose judgement
// says yes; the card is then recorded as the chosen action, as the human's
// action menu records it, and the engine carries it out.
#pragma once

#include <cstdint>
#include <span>

#include "engine/actions/action_menu.h"
#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace effects {

using engine::ChainLink;
using engine::Duel;
using engine::CardNumber;
using engine::u16;

// When a card is worth using; each names the test of its table entry.
enum class Judgement : std::uint8_t {
  Always,
  Attack,
  Boost,
  Damage,
  FoeTarget,
  ManyOwnTargets,
  NoOwnTarget,
  GraveHigh,
  FoeHasMonster,
  LpLow,
  SummonDeck,
  OwnSummonNone,
  EndPhaseSet,
  OwnTurn,
  FoeTurn,
  FoeEquip,
  TwoAttributes,
  DrawPhaseAttackers,
  FewerMonsters,
  FoeRemovedMonster,
  LpSwing,
  FoeMany,
  ThreeMonsters,
  EffectCount,
  SameName,
  FoeStronger,
  GraveLevel,
  LpGain,
  BalanceUp,
  BalanceDown,
  BalanceNotUp,
  FoeSpells,
  MoreSpells,
  FoeFaceUpSpell,
  ReturnSpellZones,
  LpClose,
  FoeGrave5,
  SwapStats,
  RigBearerInForce,
  SingleCopy,
  DangerOrDown,
  DangerDownOrCrowd,
  TributeSummon,
  Foe1800,
  FewerFoes,
  TwoOwn,
  ReviveStronger,
  EachRevives,
  ReviveAsStrong,
  RecoverSpell,
  FieldEmpty,
  FieldOrKind,
  FoeFaceUp,
  EquipByLifeGap,
  EquipOwn,
  EquipFoe,
  SingleEquipOwn,
  RaiseAtk,
  StatWindow,
  HandLimited,
  Limited,
  ReachLp,
  FoeLowOrCrowd,
  EffectPick,
  AttackWindow,
  NoFoeAttack,
  AttackOrDown,
  GraveFlag,
  HasCandidates,
  SingleLockWhenBehind,
  FoeWeaker,
  FoeFreeZones,
  DrainAffordable,
  SingleAttackers,
  SingleFoePyre,
  SingleHand,
  SingleWorld,
  // The rules on the link being answered (run 2).
  SubtypeRule,
  AnswerSpellRecovery,
  SpellThenNegate,
  TrapThenNegate,
  Negate,
  OwnTargetThenProtect,
  FoeTargetThenProtect,
  Protect,
};

struct CpuCardEntry {
  CardNumber number;
  Judgement judgement;
};

// The seven runs in table order.
enum class CpuRun : std::uint8_t {
  Respond,      // the response window and the answers to chain links
  AnswerLink,   // answers aimed at the link being answered, before Respond
  Activations,  // main phase 1, before summoning
  SpellsTraps,  // main phase 1, inside the summon step
  Battle,       // just before the battle phase
  Flips,        // before flip summons, in both main phases
  Last,         // the end of main phase 2
};

// One run of the table: its own list, in the CPU's order of preference.
std::span<const CpuCardEntry> cpu_card_run(CpuRun run);

// Whether the judgement of the entry says to use the card of the candidate
// link now (`answered`: the chain link being answered, or null). A judgement
// may leave a card in the CPU record's remembered card and a cursor in the
// choice list.
bool cpu_judge_entry(Duel& duel, const CpuCardEntry& entry, const ChainLink& candidate, const ChainLink* answered);

// Tries the entry as an answer in the chain's response window or to the
// link `answered`: 1 when the card was chosen (recorded as the chosen action).
int cpu_try_response_entry(Duel& duel, int player, const CpuCardEntry& entry, ChainLink* answered);
// The CPU's answer to the collected triggers: 1 when a card was chosen.
int cpu_respond_free(Duel& duel, int player);
// The CPU's answer to a chain link: 1 when a card was chosen.
int cpu_respond_to_link(Duel& duel, int player, ChainLink& link);

// Tries the entry in the main phase: 1 when the card's activation was
// recorded for the engine to carry out at once. A card tried once this turn
// is not tried again.
int cpu_try_main_entry(Duel& duel, int player, const CpuCardEntry& entry);
// The entries of a run in order: 1 at the first card used.
int cpu_use_run(Duel& duel, int player, CpuRun run);

// Records the chosen action with its code (ActionCode), as the human's
// action menu does; with `execute` the engine carries it out at once: a move
// of the turn player's that the menu would not offer him is not recorded
// (false).
bool cpu_record_action(Duel& duel, const engine::ChosenAction& chosen, int code, bool execute);

// The attempt guard: every card the CPU acts on in its turn is marked by its
// handle, and a marked card is not acted on again that turn, so an act the
// engine refuses without changing the board is not repeated every tick.
bool cpu_tried(const Duel& duel, engine::CardHandle handle);
void cpu_mark_tried(Duel& duel, engine::CardHandle handle);

}  // namespace effects
