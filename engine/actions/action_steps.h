// The duel flow's slots that the summon, the battle and the actions fill.
#pragma once

#include "engine/flow/flow_steps.h"

namespace engine {

// Sets the pending summon's step and the effects' special summon, the battle
// machine of the turn player's battle phase with its attack test, the battle
// a request asks for, the quiet damage calculation that the battle events
// replay, the attack-ready refresh, and the hand spell or trap played as a
// response to the chain.
void fill_action_steps(FlowSteps& steps);

}  // namespace engine
