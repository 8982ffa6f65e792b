// The program's one connection to the other player of a LAN duel.
//
// The session owns a transport peer for a session of at most two players,
// keeps track of both players (id and name; index 0 local, 1 remote), frames
// every outgoing message as a LanPacket and queues every received payload
// until the game thread takes it. The engine and the scenes reach it through
// the plain functions at the end.
//
// LanPacket, little-endian, no padding:
//   offset 0  u8   tag, always 2
//   offset 1  u32  sender's player id
//   offset 5  u16  payload length n
//   offset 7  n    payload
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lan/lan_helper.h"
#include "lan/lan_result.h"
#include "platform/os/net.h"

inline constexpr std::uint8_t kLanPacketTag = 2;
inline constexpr std::size_t kLanPacketHeaderBytes = 7;
inline constexpr std::size_t kLanMaxPayloadBytes = 0xFFFF;
// Received payloads waiting for the game; more than this breaks the link.
inline constexpr std::size_t kLanMaxQueuedPayloads = 4096;
// Bytes of a player name kept from the network, the terminator included.
inline constexpr int kLanPlayerNameBytes = 256;
inline constexpr std::uint32_t kLanMaxPlayers = 2;

// Every copy of the program uses this id; hosts of other programs are not seen.
inline constexpr os::NetGuid kLanApplicationId = {0x5a, 0x61, 0x6e, 0x74, 0x72, 0x69, 0x4c, 0x41,
                                                  0x4e, 0x9c, 0x3e, 0x71, 0x0b, 0xd4, 0x58, 0x26};

struct LanConfig {
  os::NetConfig net = DefaultNet();
  // Makes the transport; empty means the TCP/UDP peer with `net`.
  os::NetPeerFactory factory;

  static os::NetConfig DefaultNet() {
    os::NetConfig net;
    net.application = kLanApplicationId;
    return net;
  }
};

class CLanSession final : private os::NetEvents {
 public:
  explicit CLanSession(LanConfig config = {});
  ~CLanSession();
  CLanSession(const CLanSession&) = delete;
  CLanSession& operator=(const CLanSession&) = delete;

  // Drops any earlier session and starts a new transport with a new helper.
  LanResult Open();
  LanResult Host(std::string_view playerName, std::uint32_t port);
  LanResult Search(std::string_view hostName, std::uint32_t port);
  LanResult CancelSearch();
  // The host list with its lock held until UnlockHostList; null without a
  // search under way.
  const LanHostList* LockHostList();
  void UnlockHostList();
  LanResult Connect(std::string_view playerName, int entryId);
  // Why the connection begun with the last Connect ended before the host
  // welcomed it; empty while it has not (or after Open).
  std::optional<os::NetConnectFailure> JoinFailure() const;
  // Releases the helper and the transport and discards queued payloads.
  LanResult Close();
  LanResult CloseQuiet() { return Close(); }

  std::string GetPlayerName(int index) const;
  // Frames and sends one payload to the remote player (to every player until
  // the remote player is known). False when it could not be sent; the link
  // then counts as broken.
  bool Send(const void* payload, int length);
  // Takes the oldest payload; false when none is queued.
  bool PopReceived(std::vector<std::uint8_t>& payload);
  // The oldest payload copied into `destination`: its length, or 0 when none
  // is queued (the destination untouched). A payload longer than `capacity`
  // is a protocol error: it is discarded and the link to its sender broken.
  unsigned Receive(void* destination, unsigned capacity);

  // Drops the remote player's link (a peer that broke the protocol); a host
  // goes on hosting, and the next joiner is present again.
  void DropRemotePlayer() { BreakLink(playerIds_[1]); }
  // True once after the remote player's link was dropped because what it
  // sent is not this game's (a packet whose length does not match its bytes,
  // a payload too long for its reader, a flood): it did not simply leave.
  bool TakeRemoteProtocolBreak();

  bool IsHost() const { return isHost_; }
  // The remote player reported since Open has gone again.
  bool RemoteLeft() const { return remoteLeft_.load(); }
  // It went because nothing came from it any more (it stopped answering),
  // not because its link was closed.
  bool RemoteFellSilent() const { return remoteSilent_.load(); }
  int PlayerCount() const { return playerCount_.load(); }
  // Exactly two players counted and the link to the remote player not
  // broken. A broken link is the remote player's: once that player has gone
  // and another joins, both are present again.
  bool BothPlayersPresent() const {
    return playerCount_.load() == 2 && brokenPlayer_.load() != playerIds_[1].load();
  }

 private:
  void OnPlayerCreated(os::NetPlayerId id, bool local, const std::u16string& name) override;
  void OnPlayerDestroyed(os::NetPlayerId id, os::NetLeave why) override;
  void OnReceive(os::NetPlayerId from, const std::uint8_t* data, std::size_t size) override;
  void OnHostAnswer(const os::NetHostAnswer& answer) override;
  void OnSearchDone() override;
  void OnConnectFailed(os::NetConnectFailure why) override;

  // One received payload and the player it came from.
  struct Received {
    os::NetPlayerId from;
    std::vector<std::uint8_t> payload;
  };

  void ReleaseHelper();
  // Drops the player's link; the player stays counted until the transport
  // reports it gone.
  void BreakLink(os::NetPlayerId player);
  // BreakLink for a player that broke the protocol.
  void BreakProtocolLink(os::NetPlayerId player);
  void ClearQueue();
  bool PopReceived(Received& received);

  const LanConfig config_;
  std::unique_ptr<os::NetPeer> peer_;
  // Written only by the game thread; the network thread reads it under
  // helperLock_, so releasing it waits for a forwarding in progress.
  std::unique_ptr<CLanHelper> helper_;
  std::mutex helperLock_;

  std::deque<Received> received_;
  std::atomic<std::size_t> receivedCount_{0};
  mutable std::mutex receiveLock_;

  bool isHost_ = false;
  std::atomic<int> playerCount_{0};
  // The remote player whose link was broken; kNetAllPlayers for none.
  std::atomic<os::NetPlayerId> brokenPlayer_{os::kNetAllPlayers};
  // The remote player whose link was broken for a protocol error; kNetAllPlayers for none.
  std::atomic<os::NetPlayerId> protocolBreaker_{os::kNetAllPlayers};
  static constexpr int kNoJoinFailure = -1;
  std::atomic<int> joinFailure_{kNoJoinFailure};
  std::atomic<bool> remoteLeft_{false};
  std::atomic<bool> remoteSilent_{false};
  std::array<std::atomic<os::NetPlayerId>, 2> playerIds_{};
  std::array<std::string, 2> playerNames_;
  mutable std::mutex namesLock_;
};

// The session the plain functions act on: the last one constructed.
extern CLanSession* g_LanSession;

// Sends one payload to the peer: 1 when it was queued for sending, else 0.
int LanSend(const void* payload, int length);
// See CLanSession::Receive.
unsigned LanReceive(void* destination, unsigned capacity);
int LanIsHost();
int LanBothPlayersPresent();
void LanClose();
