/*
 * Picks option indexes for a side, either at random or from a scripted queue.
 */
#include "effects/decide/decision_source.h"

#include <algorithm>

namespace effects {

int RandomLegalSource::pick(Question, int, int count) { return random_.below(count); }

int ScriptedSource::pick(Question question, int player, int count) {
  asked.push_back({question, player, count});
  // With no options the scripted answer stays queued, and the clamp below never gets an upper
  // bound under 0.
  if (answers.empty() || count <= 0) return 0;
  const int answer = answers.front();
  answers.pop_front();
  // Of three options, a scripted 7 becomes 2.
  return std::clamp(answer, 0, count - 1);
}

}  // namespace effects
