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

// Hint ids of the rule predicates.
enum HelpHint : int {
  HINT_PLACED_OR_ATTACKED = 3,
  HINT_NAME_SEALED = 16,
  HINT_POSITION_LOCKED = 18,
  HINT_CANNOT_ATTACK = 19,
};

}  // namespace engine
