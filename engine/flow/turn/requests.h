// Requests to a player: a rule that needs a decision posts one request
// (player_requests.h); the running state gives it its turn before any other
// rule, and its handler asks a human through messages, dialogs and the
// pointer, or decides at once for the CPU. In a LAN duel a request for the
// remote player is answered by the peer. The rule reads the answer from the
// request's result later.
#pragma once

#include "engine/flow/player_requests.h"

namespace engine {

// The request step of the running state: 0 when no request is pending, else 1.
int req_process(Duel& duel);

// For the card-list dialog while a discard request is open: the discards
// still to make, and one frame of the human's discards (1 when finished).
int req_dialog_count(const Duel& duel);
int req_dialog_discard_step(Duel& duel);

// The LAN messages of requests: a peer's request to answer here, and the
// peer's answer; 1 when the received message was one of them.
int req_net_message(Duel& duel);

}  // namespace engine
