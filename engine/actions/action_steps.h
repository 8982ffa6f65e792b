// The duel flow's slots that the summon and the battle fill.
#pragma once

#include "engine/flow/flow_steps.h"

namespace engine {

// Sets the pending summon's step, the quiet damage calculation that the
// battle events replay, the attack-ready refresh and the summon's LAN
// messages.
void fill_action_steps(FlowSteps& steps);

}  // namespace engine
