// The chain: effects wait in the pending list until the driver moves them
// onto a new chain; each link is built (activation shown, cost paid, targets
// chosen through the card's rule slots), both players are offered a
// response, and the links resolve from the top down. The card rules are
// reached only through RulesPort. In a LAN duel the chain lives on the turn
// player's machine; the steps of the peer's links are handed to the peer.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "engine/actions/board_words.h"
#include "engine/state/duel.h"

namespace engine {

struct FlowSteps;

// Reading a packed trigger word into a link's source word.
u16 chain_source_from_word(PackedTriggerWord word);
// A link for the effect a packed word names, with the card's handle.
ChainLink chain_link_from_word(PackedTriggerWord word, CardHandle handle, u32 data);
// The packed word of a link (the inverse of the above).
PackedTriggerWord chain_word_from_link(const ChainLink& link);

// Adds the effect onto the chain (to_chain) or the pending list. Nothing for
// a word without card, or when the list is full; on the LAN peer's turn the
// request goes to the turn player's machine. 1 when added or sent.
int chain_add_link_record(Duel& duel, bool to_chain, PackedTriggerWord word, CardHandle handle, u32 data);
// Stores the link only (the NET_CHAIN_ADD of the peer, who marked the zone);
// 0 when the list is full.
int chain_store_link_record(Duel& duel, bool to_chain, PackedTriggerWord word, CardHandle handle, u32 data);
int chain_queue_effect(Duel& duel, PackedTriggerWord word, CardHandle handle);
// Adds a triggered effect to the pending list when the card's rules allow
// it (the FlowSteps entry behind chain_add_triggered); 1 when added.
int chain_queue_triggered(Duel& duel, PackedTriggerWord word, CardHandle handle, u32 data);
// Gives the link the type and data of the first collected trigger its
// condition accepts (with no trigger collected: none, tested once); false
// when it accepts none.
bool chain_answer_first_trigger(Duel& duel, ChainLink& link, int mode);
// Tries the effect against each collected trigger in order and adds it to
// the pending list with the first that its condition accepts.
int chain_add_triggered_from_list(Duel& duel, PackedTriggerWord word, CardHandle handle, int mode);
// Adds a response to `below` onto the chain when its condition accepts it.
int chain_add_response(Duel& duel, PackedTriggerWord word, CardHandle handle, ChainLink& below, int mode);
// The same test; the link goes to the turn player's machine.
int chain_send_response_link(Duel& duel, ChainLink& link, ChainLink* below, int mode);
// The link of a response to `below` (its trigger type and data those of
// `below`), as chain_add_response makes it.
ChainLink chain_response_link(PackedTriggerWord word, CardHandle handle, const ChainLink& below);
// A link received from the peer, onto the chain or the pending list.
int chain_add_received_link(Duel& duel, bool to_chain, const ChainLink& link);

bool chain_link_is_remote(const Duel& duel, const ChainLink& link);
void chain_post_markers(Duel& duel, bool resolving);
bool chain_markers_idle(const Duel& duel);
// Whether the link's card is sent to the graveyard once the chain resolved.
bool chain_goes_to_grave(const Duel& duel, const ChainLink& link);
// Marks the link below the top negated (and for the graveyard when asked).
void chain_negate_below_top(Duel& duel, bool to_grave);

// The machines; each answers nonzero while it has work.
int chain_run(Duel& duel);
int chain_build_link(Duel& duel);
// Asks `player` for a response to `below`; 1 when done (response word bit
// 14 tells whether a link was added).
int chain_response_step(Duel& duel, ChainLink& below, int player);
// The packed word of the response the player chose (the chosen-action
// words) when it is a card in a zone, which is turned face up first (its
// event posted); none for another place.
std::optional<PackedTriggerWord> chain_turn_up_chosen_response(Duel& duel, int player);
int chain_resolve(Duel& duel);
int chain_collect_triggers(Duel& duel);

// LAN: the chain's messages in the receive buffer, whose length the receive
// step has checked (1 when handled, 0 for a code that is not the chain's or
// values that do not fit: a link naming no card or no place, a count past
// its list), and the driver of the peer's turn on this machine: the cost,
// target, response and resolve steps of the links handed over (1 when it ran
// one).
int chain_net_message(Duel& duel);
int phase_run_remote(Duel& duel);

// The chain's entries of the flow's step table.
void chain_fill_steps(FlowSteps& steps);

// Sends the collected triggers to the peer (NET_TRIGGER_LIST).
void chain_send_trigger_list(Duel& duel);

// The 20 bytes of a link as LAN messages carry them.
inline constexpr std::size_t kChainLinkBytes = 20;
std::array<u8, kChainLinkBytes> chain_link_bytes(const ChainLink& link);
ChainLink chain_link_from_bytes(std::span<const u8> bytes);
// Sends the link and the one below it when present, after a u16 count when
// one is given.
void chain_send_links(Duel& duel, u16 code, const ChainLink& link, const ChainLink* below,
                      std::optional<u16> count = std::nullopt);

}  // namespace engine
