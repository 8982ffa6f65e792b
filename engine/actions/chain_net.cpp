// The chain's LAN messages: received links, trigger lists and step results,
// and the cost, target, response and resolve steps run here for the links
// the turn player's machine hands over.
#include <algorithm>

#include "engine/actions/action_menu.h"
#include "engine/actions/chain.h"
#include "engine/flow/net.h"
#include "engine/flow/rules_port.h"

namespace engine {

namespace {

u32& net_flags(Duel& duel) { return duel.rec.net.flags; }

// The link and the one below it handed over for a step (the second emptied
// when absent).
void take_remote_links(Duel& duel, std::span<const u8> payload) {
  auto& links = duel.rec.net.remote_links;
  links[1] = ChainLink{};
  links[0] = chain_link_from_bytes(payload.subspan(0, kChainLinkBytes));
  if (payload.size() >= 2 * kChainLinkBytes) links[1] = chain_link_from_bytes(payload.subspan(kChainLinkBytes));
}

ChainLink* remote_below(Duel& duel, bool present) {
  ChainLink& below = duel.rec.net.remote_links[1];
  return present && below.card != 0 ? &below : nullptr;
}

// Remote step words: the cost step in the high byte of step word 1, the
// target step in the low byte and the resolve step in the high byte of step
// word 2.
u8 high(u16 w) { return static_cast<u8>(w >> 8); }
u8 low(u16 w) { return static_cast<u8>(w & 0xFF); }
void set_high(u16& w, int v) { w = static_cast<u16>((w & 0x00FF) | (v & 0xFF) << 8); }
void set_low(u16& w, int v) { w = static_cast<u16>((w & 0xFF00) | (v & 0xFF)); }

// The result of a step of the link being built replaces it.
bool take_built_link(Duel& duel, std::span<const u8> payload) {
  ChainState& c = duel.rec.chain;
  const int i = (c.build_step & chain_build::kIndexMask) >> chain_build::kIndexShift;
  if (i >= c.link_count) return true;  // the link is gone: nothing to replace
  c.links[i] = chain_link_from_bytes(payload);
  return true;
}

void take_trigger_list(Duel& duel, std::span<const u8> payload, int count) {
  TriggerList& list = duel.rec.triggers;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 1 + 5 * static_cast<std::size_t>(i);
    list.types[i] = payload[at];
    list.data[i] = LoadLe32(payload, at + 1);
  }
  list.header = static_cast<u16>((list.header & ~trigger_list_bits::kCountMask) |
                                 (count << trigger_list_bits::kCountShift));
}

// A link from the peer: a card of the database, a place a link can have and
// no more target entries than fit.
bool link_fits(const Duel& duel, std::span<const u8> bytes) {
  const ChainLink link = chain_link_from_bytes(bytes);
  return names_card_index(duel.cards(), LoadLe16(bytes, 0)) && is_link_place(link_location(link)) &&
         ((LoadLe16(bytes, 4) & chain_info::kTargetCountMask) >> chain_info::kTargetCountShift) <=
             kChainTargetCapacity;
}

// Every link of a payload of whole links.
bool links_fit(const Duel& duel, std::span<const u8> payload) {
  for (std::size_t at = 0; at + kChainLinkBytes <= payload.size(); at += kChainLinkBytes)
    if (!link_fits(duel, payload.subspan(at, kChainLinkBytes))) return false;
  return true;
}

}  // namespace

int chain_net_message(Duel& duel) {
  const u16 code = net_received_code(duel);
  const auto payload = net_received_payload(duel);
  ChainState& c = duel.rec.chain;
  u32& flags = net_flags(duel);
  switch (code) {
    case NET_RESPONSE_ASK:
      c.remote_answer &= 0xFF00;
      flags |= net_flag::kRemoteResponseAsk;
      return 1;
    case NET_PASS_ALT:
    case NET_RESPONSE_PASS:
      flags |= net_flag::kResponseAnswered;
      return 1;
    case NET_RESPONSE_LINK:
    case NET_RESPONSE_LINK_ALT:
      if (!links_fit(duel, payload)) return 0;
      chain_add_received_link(duel, code == NET_RESPONSE_LINK_ALT, chain_link_from_bytes(payload));
      duel.rec.triggers.response_word |= response_bits::kResponseAdded;
      flags |= net_flag::kResponseAnswered;
      return 1;
    case NET_RESPONSE_CHOICE:
      if (!links_fit(duel, payload)) return 0;
      c.spare = chain_link_from_bytes(payload);
      c.remote_answer = static_cast<u16>((c.remote_answer & ~remote_answer_bits::kStepMask) |
                                         remote_answer_bits::kAnswersLink);
      flags |= net_flag::kRemoteResponseAsk;
      return 1;
    case NET_TRIGGER_LIST: {
      const int count = payload[0] & 0x7F;
      if (count > kTriggerListCapacity) return 0;
      for (int i = 0; i < count; ++i)
        if (!trigger_type_fits(payload[1 + 5 * static_cast<std::size_t>(i)])) return 0;
      take_trigger_list(duel, payload, count);
      return 1;
    }
    case NET_CHAIN_ADD: {
      const u16 to_chain = LoadLe16(payload, 0);
      const PackedTriggerWord word = LoadLe32(payload, 2);
      const u16 handle = LoadLe16(payload, 10);
      const ChainLink link = chain_link_from_word(word, 0, 0);
      // The chain lives on the turn player's machine: on the peer's turn the
      // link would only go back.
      const bool peer_turn = duel.rec.turn_player() != duel.rec.local_player();
      if (peer_turn || to_chain > 1 || handle > 0xFF || !names_card_index(duel.cards(), link.card) || !is_link_place(link_location(link)))
        return 0;
      chain_store_link_record(duel, to_chain != 0, word, static_cast<CardHandle>(handle), LoadLe32(payload, 6));
      return 1;
    }
    case NET_RESOLVE_STATE: {
      const int count = LoadLe16(payload, 0);
      if (count < 1 || count > kChainCapacity || !links_fit(duel, payload.subspan(2))) return 0;
      take_remote_links(duel, payload.subspan(2));
      duel.rec.net.remote_resolve = static_cast<u16>(count << 1 | (count >= 2 ? 1 : 0));
      set_high(duel.rec.net.step_word2, 0);
      flags |= net_flag::kRemoteResolve;
      return 1;
    }
    case NET_RESOLVE_RESULT:
      if (!links_fit(duel, payload)) return 0;
      if (c.link_count >= 1) c.links[c.link_count - 1] = chain_link_from_bytes(payload);
      if (c.link_count >= 2 && payload.size() >= 2 * kChainLinkBytes)
        c.links[c.link_count - 2] = chain_link_from_bytes(payload.subspan(kChainLinkBytes));
      flags |= net_flag::kResolveResult;
      return 1;
    case NET_TARGET_STATE:
    case NET_COST_STATE:
      if (!links_fit(duel, payload)) return 0;
      take_remote_links(duel, payload);
      if (code == NET_TARGET_STATE) {
        set_low(duel.rec.net.step_word2, 0);
        flags |= net_flag::kRemoteTarget;
      } else {
        set_high(duel.rec.net.step_word1, 0);
        flags |= net_flag::kRemoteCost;
      }
      return 1;
    case NET_TARGET_RESULT:
    case NET_COST_RESULT:
      if (!links_fit(duel, payload)) return 0;
      take_built_link(duel, payload);
      flags |= code == NET_TARGET_RESULT ? net_flag::kTargetResult : net_flag::kCostResult;
      return 1;
    default:
      return 0;
  }
}

namespace {

// One tick of a step the turn player's machine handed over, on its step
// byte: 0 prepares the machine, 1 runs it until `run` reports it finished, 2
// sends the link (and the one below, when given) back and drops the flag.
template <class Prepare, class Run>
void run_handed_step(Duel& duel, u32 flag, u16& word, bool high_byte, Prepare prepare, Run run, u16 result_code,
                     const ChainLink* below_sent) {
  const int step = high_byte ? high(word) : low(word);
  const auto next = [&](int s) { high_byte ? set_high(word, s) : set_low(word, s); };
  if (step == 0) {
    prepare();
    next(1);
  } else if (step == 1) {
    if (run()) next(2);
  } else {
    chain_send_links(duel, result_code, duel.rec.net.remote_links[0], below_sent);
    duel.rec.net.flags &= ~flag;
  }
}

// A local CPU side answers the peer's question: to a chain link with the
// card its CPU hook chooses (turned face up first; the link goes once that
// event has been played), to the trigger list by passing. True when done.
bool cpu_answers_peer(Duel& duel) {
  ChainState& c = duel.rec.chain;
  ChainLink& candidate = duel.rec.net.remote_links[0];
  const int local = duel.rec.local_player();
  const bool answers_link = c.remote_answer & remote_answer_bits::kAnswersLink;
  const auto set_step = [&c](int step) {
    c.remote_answer = static_cast<u16>((c.remote_answer & ~remote_answer_bits::kStepMask) | step);
  };
  if ((c.remote_answer & remote_answer_bits::kStepMask) == 0) {
    if (answers_link && duel.io.rules->cpu_respond_to_link(duel, local, c.spare)) {
      if (const auto word = chain_turn_up_chosen_response(duel, local)) {
        candidate = chain_response_link(*word, chosen_action(duel).handle, c.spare);
        set_step(1);
        return false;
      }
    }
  } else if (chain_send_response_link(duel, candidate, &c.spare, 0)) {
    return true;
  }
  net_send3(duel, NET_RESPONSE_PASS, 0, 0, 0);
  return true;
}

}  // namespace

int phase_run_remote(Duel& duel) {
  NetDuelState& net = duel.rec.net;
  ChainState& c = duel.rec.chain;
  RulesPort& rules = *duel.io.rules;
  ChainLink& link = net.remote_links[0];
  ChainLink* below = remote_below(duel, true);
  if (net.flags & net_flag::kRemoteCost) {
    run_handed_step(
        duel, net_flag::kRemoteCost, net.step_word1, true,
        [&] {
          chain_set_cost_step(c, 0);
          c.activation_step = 0;
        },
        [&] {
          const int r = rules.run_cost_step(duel, link, below);
          if (r != 0) link_set_bit(link.source, chain_source::kCostPaid, r > 0);
          return r != 0;
        },
        NET_COST_RESULT, nullptr);
    return 1;
  }
  if (net.flags & net_flag::kRemoteTarget) {
    run_handed_step(
        duel, net_flag::kRemoteTarget, net.step_word2, false, [&] { c.activation_step = 0; },
        [&] {
          const int r = rules.run_target_step(duel, link, below);
          if (r != 0) link_set_bit(link.info, chain_info::kTargetsChosen, r > 0);
          return r != 0;
        },
        NET_TARGET_RESULT, nullptr);
    return 1;
  }
  if (net.flags & net_flag::kRemoteResponseAsk) {
    const bool cpu = duel.rec.is_cpu(duel.rec.local_player());
    if (cpu ? cpu_answers_peer(duel) : rules.remote_response_ask(duel)) net.flags &= ~net_flag::kRemoteResponseAsk;
    return 1;
  }
  if (net.flags & net_flag::kRemoteResolve) {
    ChainLink* resolve_below = remote_below(duel, net.remote_resolve & 1);
    run_handed_step(
        duel, net_flag::kRemoteResolve, net.step_word2, true, [&] { c.effect_step = kEffectStepStart; },
        [&] {
          const u16 next = static_cast<u16>(rules.run_resolve_step(duel, link, resolve_below)) & 0xFF;
          c.effect_step = static_cast<u16>((c.effect_step & 0xFF00) | next);
          return next == 0;
        },
        NET_RESOLVE_RESULT, resolve_below);
    return 1;
  }
  return 0;
}

}  // namespace engine
