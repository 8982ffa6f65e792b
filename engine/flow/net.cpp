#include "engine/flow/net.h"

#include <algorithm>
#include <array>

#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/lan_port.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"
#include "engine/state/flags.h"

namespace engine {

namespace {

// The received message's length (code included) is kept in the last two
// bytes of the receive buffer, past the longest message.
constexpr std::size_t kLengthSlot = 510;

bool is_counted(u16 code) {
  switch (code) {
    case 0xF002: case 0xF003: case 0xF041: case 0xF042:
    case 0xF051: case 0xF052: case 0xF053: case 0xF054: case 0xF055: case 0xF056:
    case 0xF05A: case 0xF05B: case 0xF071: case 0xF073: case 0xF081: case 0xF082:
    case 0xF091: case 0xF092: case 0xF0A1: case 0xF0A2:
      return true;
    default:
      return false;
  }
}

int abort_link(Duel& duel) {
  net_send3(duel, NET_ABORT, 0, 0, 0);
  net_set_link_broken(duel);
  return 0;
}

void on_duel_end(Duel& duel, u16 sender_result) {
  auto& rec = duel.rec;
  rec.net.flags |= net_flag::kEndExchanged;
  const u16 result = sender_result < 3 ? static_cast<u16>(3 - sender_result) : 3;
  rec.state.turn_word = static_cast<u16>((rec.state.turn_word & ~turn_word::kResultMask) |
                                         (result << turn_word::kResultShift));
  duel.io.screen->record_round_result(result);
  net_send3(duel, NET_DUEL_END_ACK, 0, 0, 0);
}

}  // namespace

void net_count_pending(Duel& duel, u16 code, bool sending) {
  if (!is_counted(code)) return;
  u32& flags = duel.rec.net.flags;
  const u32 count = (((flags & net_flag::kPendingMask) >> net_flag::kPendingShift) + (sending ? 1 : 15)) & 0xF;
  flags = (flags & ~net_flag::kPendingMask) | (count << net_flag::kPendingShift);
}

int net_pending(const Duel& duel) {
  const int raw = static_cast<int>((duel.rec.net.flags & net_flag::kPendingMask) >> net_flag::kPendingShift);
  return raw >= 8 ? raw - 16 : raw;
}

void net_send(Duel& duel, u16 code, std::span<const u8> data) {
  std::array<u8, kNetMessageMax> message{};
  const std::size_t length = std::min<std::size_t>(data.size(), kNetMessageMax - 2);
  StoreLe16(message, 0, code);
  std::copy_n(data.begin(), length, message.begin() + 2);
  net_count_pending(duel, code, true);
  if (duel.io.lan) duel.io.lan->send(std::span<const u8>(message.data(), length + 2));
}

void net_send3(Duel& duel, u16 code, u16 a, u16 b, u16 c) {
  std::array<u8, 6> data{};
  StoreLe16(data, 0, a);
  StoreLe16(data, 2, b);
  StoreLe16(data, 4, c);
  net_send(duel, code, data);
}

u16 net_received_code(const Duel& duel) { return LoadLe16(duel.rec.net.receive_buffer, 0); }

std::span<const u8> net_received_payload(const Duel& duel) {
  const auto& buffer = duel.rec.net.receive_buffer;
  const std::size_t length = LoadLe16(buffer, kLengthSlot);
  return std::span<const u8>(buffer.data() + 2, length >= 2 ? length - 2 : 0);
}

int net_receive(Duel& duel) {
  auto& net = duel.rec.net;
  LanPort* lan = duel.io.lan;
  if (net.flags & net_flag::kEndExchanged) {
    if (lan) lan->close();
    return 1;
  }
  net.receive_buffer.fill(0);
  StoreLe16(net.receive_buffer, 0, NET_NONE);
  const std::size_t length = lan ? lan->receive(std::span<u8>(net.receive_buffer.data(), kNetMessageMax)) : 0;
  if (length == 0) {
    if (!lan || !lan->both_players_present() || net_link_broken(duel)) {
      net_set_link_broken(duel);
      return 0;
    }
    return 1;
  }
  if (length < 2 || length > kNetMessageMax) return abort_link(duel);  // not a message of ours
  StoreLe16(net.receive_buffer, kLengthSlot, static_cast<u16>(length));

  const u16 code = net_received_code(duel);
  const auto payload = net_received_payload(duel);
  net_count_pending(duel, code, false);
  switch (code) {
    case NET_NONE:
      return 1;
    case NET_ABORT:
      net_set_link_broken(duel);
      return 0;
    case NET_DUEL_END:
      if (payload.size() < 2) return abort_link(duel);
      on_duel_end(duel, LoadLe16(payload, 0));
      return 1;
    case NET_DUEL_END_ACK:
      net.flags |= net_flag::kEndExchanged;
      return 1;
    case NET_EVENT:
      if (payload.size() < sizeof(DuelEvent)) return abort_link(duel);
      evt_set_received(duel, event_from_bytes(payload));
      return 1;
    case NET_EVENT_DONE:
      net.flags |= net_flag::kEventAcknowledged;
      return 1;
    case NET_MESSAGE:
      if (payload.size() < 2) return abort_link(duel);
      net_show_quick_message(duel, 1, read_u16(payload, 0));
      return 1;
    default:
      if (run_step(duel.io.steps ? duel.io.steps->net_message : nullptr, duel)) return 1;
      return abort_link(duel);
  }
}

void net_show_quick_message(Duel& duel, int side, int n) {
  if (n < 0 || n >= kQuickMessageCount) return;
  duel.io.shell->show_lan_quick_message(side, duel.cards().dlg_text(kQuickMessageText + static_cast<u32>(n)));
}

void net_reset(Duel& duel) {
  duel.rec.net = NetDuelState{};
  duel.rec.state.turn_word &= ~turn_word::kLanBroken;
}

void net_set_link_broken(Duel& duel) { duel.rec.state.turn_word |= turn_word::kLanBroken; }

bool net_link_broken(const Duel& duel) { return duel.rec.state.turn_word & turn_word::kLanBroken; }

}  // namespace engine
