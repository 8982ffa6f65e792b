// Where the rule predicates tell the local player why an action is refused:
// the duel screen's help overlay implements it.
#pragma once

namespace engine {

class HelpHintSink {
 public:
  virtual ~HelpHintSink() = default;
  // Shows the hint id in the help overlay; the last id set wins.
  virtual void set_help_hint(int hint_id) = 0;
};

// Hint ids of the rule predicates and of the action menu.
enum HelpHint : int {
  HINT_TRAP_NOT_READY = 1,       // a trap set this turn
  HINT_SUMMON_RIGHT_USED = 2,
  HINT_PLACED_OR_ATTACKED = 3,
  HINT_EFFECT_TO_LOOK_AT = 4,
  HINT_SPELL_TIMING = 5,
  HINT_MONSTER_IN_BATTLE = 6,
  HINT_ATTACK = 7,
  HINT_ALREADY_ATTACKED = 8,
  HINT_CONTINUOUS_SPELL = 10,
  HINT_NO_ROOM = 12,
  HINT_SPECIAL_SUMMON_ONLY = 13,
  HINT_TRAP_IN_BATTLE = 15,
  HINT_NAME_SEALED = 16,
  HINT_POSITION_LOCKED = 18,
  HINT_CANNOT_ATTACK = 19,
};

}  // namespace engine
