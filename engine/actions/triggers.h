// Trigger batches, posted triggers and queued effects: how the board
// operations tell the chain what happened.
#pragma once

#include "engine/actions/board_words.h"
#include "engine/state/duel.h"

namespace engine {

// Batches nest; only the outermost start empties the trigger list. On the
// LAN peer's turn both only forward the request to the peer.
void chain_begin_trigger_batch(Duel& duel);
void chain_end_trigger_batch(Duel& duel);

// Records a trigger for the trigger checks: at depth 0 it replaces the list,
// inside a batch it is appended; then the response window is requested for
// the side. On the LAN peer's turn it is forwarded instead. Returns the side.
int chain_post_trigger(Duel& duel, int side, int code, u32 data);
// chain_post_trigger on behalf of the turn player, as every board operation
// posts its triggers.
void post_turn_trigger(Duel& duel, int code, u32 data);

// Queues a triggered effect when the card's rules allow it; 1 when added.
int chain_add_triggered(Duel& duel, PackedTriggerWord word, CardHandle handle, u32 data);
// Queues the effect of `card` (its index and handle) with a trigger word.
int queue_card_effect(Duel& duel, CardWord card, int location, int source_kind, int code, int player, u32 data);

// LAN: the peer's NET_TRIGGER and NET_TRIGGER_BATCH, posted here as the
// peer's board operations asked (1 when handled, 0 for another code or a
// side, type or batch value that does not fit).
int trigger_net_message(Duel& duel);

// Opens a trigger batch for the life of a scope.
class TriggerBatch {
 public:
  explicit TriggerBatch(Duel& duel) : duel_(duel) { chain_begin_trigger_batch(duel_); }
  ~TriggerBatch() { chain_end_trigger_batch(duel_); }
  TriggerBatch(const TriggerBatch&) = delete;
  TriggerBatch& operator=(const TriggerBatch&) = delete;

 private:
  Duel& duel_;
};

}  // namespace engine
